// The "Spice Console" pane's window (class "SPICECONSOLECLASS"): the
// simulator's output as lines of text and one command line under a numbered
// prompt "Spice %d>", with a history and insert or overwrite typing. Enter
// echoes the line and hands it to the simulator's Spice_ExecuteCommand when
// that entry is bound; without it the line is still echoed and kept. Escape
// halts a simulation under way ("bg_halt"); with none it goes to the parent.
// Destroying the console halts a simulation under way.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/user.h"
#include "platform/win_types.h"

// WM_USER+1: lParam a NUL-terminated text added as AddSpiceConsoleText adds it.
constexpr UINT kSpiceConsoleAddText = 0x0400 + 1;
// WM_USER+4 with 27, sent to the parent when Escape is pressed in the console.
constexpr UINT kSpiceConsoleEscape = 0x0400 + 4;
// The longest command line; further characters are ignored.
constexpr int kSpiceCommandLimit = 4095;
// The line table grows by this many slots when it is full.
constexpr int kSpiceLineTableGrowth = 250;

// One console window's state, in its user data.
struct SpiceConsoleState {
  std::vector<std::string> lines;  // whole lines, however long
  int freeSlots = 0;               // slots of the table not yet used
  int lineHeight = 1;
  int contentHeight = 0;           // (lines + 1) x lineHeight: the prompt line is the extra one
  int scrollBarWidth = 0;
  int scrollPosition = 0;          // pixels from the top of the content
  int visibleHeight = 0;
  RECT textRect{};
  HFONT font = nullptr;
  HWND scrollBar = nullptr;
  int charWidth = 1;
  char command[kSpiceCommandLimit + 1] = {};
  int caret = 0;                   // index into command
  std::vector<std::string> history;
  int historyIndex = 0;
  int insertMode = 1;              // 1 insert, 0 overwrite
  int caretShown = 0;
  int promptNumber = 1;
};

// Registers "SPICECONSOLECLASS"; its atom, or 0.
ATOM RegisterSpiceConsoleClass(HINSTANCE instance);
LRESULT CALLBACK SpiceConsoleWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The state of a console window, or null.
SpiceConsoleState* SpiceConsoleOf(HWND window);
// Adds output to the console: one line for each piece ending in a line feed
// and one for a last piece without one; an empty text adds nothing. The view
// then jumps to the end.
void AddSpiceConsoleText(HWND window, const char* text);
// The prompt text of the state, "Spice %d>".
std::string SpiceConsolePrompt(const SpiceConsoleState& state);
// The client size that shows the console's text uncut: as wide as its
// widest line or the prompt line (at least 64 and at most 132 characters),
// as tall as its lines and the prompt line (at least 8 and at most 24
// lines), with the scroll bar beside them. The "Spice Console" pane floats
// at this size when it is first shown (the pane client's fit-size message).
SIZE SpiceConsoleFitSize(const SpiceConsoleState& state);
