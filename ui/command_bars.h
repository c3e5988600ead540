// Command bars: the movable frames the toolbars sit in. A bar is docked in a
// row of one of four dock strips along the edges of the frame's client area,
// or floats in a small tool window with a caption. The user drags a bar by its
// gripper (docked) or its caption (floating); an inverted outline follows the
// pointer, thin in the docked shape, thick in the floating one; Ctrl keeps it
// floating.
#pragma once
#include <cstdint>

#include "platform/gdi.h"
#include "platform/user_constants.h"

// Edges of the frame.
constexpr int kEdgeLeft = 1;
constexpr int kEdgeRight = 2;
constexpr int kEdgeTop = 4;
constexpr int kEdgeBottom = 8;

// Bar states.
constexpr std::int32_t kBarDockedVertical = 1;
constexpr std::int32_t kBarDockedHorizontal = 2;
constexpr std::int32_t kBarFloating = 4;
constexpr std::int32_t kBarHidden = 8;

constexpr int kRowThickness = 24;  // a dock row
constexpr int kGripperLength = 12;  // the bar's start, before its client
// Sent to a bar's client: the hosted toolbar's length in its current state.
constexpr UINT kAskBarLength = WM_USER + 1;

struct CommandBarRow;

struct CommandBar {
  std::int32_t offset;  // along the row, pixels from the strip's start (docked)
  std::int32_t length;  // the hosted toolbar's length (kAskBarLength)
  std::int32_t state;   // kBar...
  bool dragging;
  HWND window;  // "COMMANDBAR"
  HWND client;  // "COMMANDBARCLIENT"
  char* name;   // heap copy; the floating window's caption
  // While dragging, all in screen coordinates: the dock rectangles by edge
  // index (left, right, top, bottom), the two shapes of the bar, the outline
  // drawn, the grab point (in the bar window) and the pointer.
  RECT dockRects[4];
  RECT floatingRect;
  RECT dockedRect;
  RECT outline;
  POINT grab;
  POINT pointer;
  int thickness;  // 2 docked shape, 5 floating shape
  int dropEdge;   // the edge under the pointer, 0 for none
  CommandBar* next;
  CommandBar* previous;
  CommandBarRow* row;
};

struct CommandBarRow {
  CommandBarRow* next;
  CommandBarRow* previous;
  CommandBar* first;
};

struct CommandBarDock {
  HWND window;  // the strip, or null
  CommandBarRow* first;  // rows from the frame edge inwards
};

// Registers "COMMANDBARDOCK", "COMMANDBAR" and "COMMANDBARCLIENT"; true only
// when all three were registered.
bool RegisterCommandBarClasses(HINSTANCE instance);
// Clears the dock table and creates the shared tooltip window; the frame
// given is the one the strips and bars belong to.
HWND InitCommandBars(HWND frame);
// The shared tooltip window of the bars.
HWND CommandBarTooltip();

// The dock of an edge (1, 2, 4 or 8); null for any other value.
CommandBarDock* CommandBarDockOf(int edge);
// Creates the strip of the edge (24 x 24, a child of the frame) and records it.
HWND CreateCommandBarDock(int edge);
// A floating bar, hidden or shown by the show command.
CommandBar* CreateFloatingCommandBar(const char* name, int x, int y, int length, int showCommand);
// Puts a bar into a row of an edge's strip; rows count from 1 at the frame
// edge; 0 or less makes a new row at the frame edge, beyond the last a new
// row after the last.
void DockCommandBar(CommandBar* bar, int edge, int row, int offset);
// A docked bar leaves its dock and floats at (x, y) of the screen, shown or not.
void FloatCommandBar(CommandBar* bar, int x, int y, int showCommand);
// rows x 24; 0 without a strip.
int GetCommandBarDockThickness(int edge);
// Places the strips and their bars in the frame's client rectangle.
void LayoutCommandBarDocks(const RECT* client);
// Removes empty rows, re-places every bar and strip and lets the frame lay
// out its client area again.
void RelayoutCommandBars();
// The bar a "COMMANDBAR" or "COMMANDBARCLIENT" window belongs to.
CommandBar* CommandBarOf(HWND window);
// The edge and 1-based row a docked bar sits in; false when it is not docked.
bool FindCommandBarPlace(const CommandBar* bar, int* edge, int* row);
// Destroys every bar's window and frees the bars, rows and strips.
void FreeCommandBars();

// The drag, one step at a time (the window procedures call these; tests too).
// Points are in screen coordinates.
void BeginCommandBarDrag(CommandBar* bar, POINT screen);
void MoveCommandBarDrag(CommandBar* bar, POINT screen, bool control);
void EndCommandBarDrag(CommandBar* bar, POINT screen, bool control);

// The toolbars' pop-up menu of bars and panes, at a screen point (ui/toolbars.cpp).
void ShowToolbarsMenu(HWND owner, POINT screen);
