// What the library editor windows (schematic symbols, shapes, pad stacks,
// PCB symbols) share: creation on a new or an opened item, teardown,
// activation, the mouse rows, the resize, commands and drops handed to the
// kind, and the redraw of a window that is not the active one (481) with the
// active window's globals put back around it (482, 483).
#pragma once
#include <cstdint>

#include "platform/user.h"

struct CurrentWindowData;
struct LibraryItemKind;
struct NewObjectInfo;
struct Tower;

// The commands the editor windows exchange to redraw one that is not the
// active child: 481 asks for the redraw, 482 goes to the active window
// before it and 483 after it, so that the active window takes its drawing
// globals back.
constexpr UINT kLibraryRedrawInactiveCommand = 481;
constexpr UINT kLibrarySaveActiveStateCommand = 482;
constexpr UINT kLibraryTakeGlobalsCommand = 483;

// What the project tree hands a library window on a drop (WM_USER + 3).
constexpr UINT kLibraryDropMessage = 0x0400 + 3;
struct LibraryItemDrop {
  const char* itemPath;       // name '?' type
  const char* containerFile;
  std::int32_t x, y;          // client pixels
};

// How one library window kind differs. Hooks marked "may be null" are
// skipped when null, and null unless the kind names them.
struct LibraryWindowKind {
  std::uint32_t editorKind;
  CurrentWindowData* (*createNew)(void* window, NewObjectInfo* info);  // takes info
  CurrentWindowData* (*retrieve)(void* window, Tower* design);         // takes design
  void (*makeCurrent)(CurrentWindowData* block);
  void (*afterCreate)(CurrentWindowData& block) = nullptr;    // may be null
  void (*beforeDestroy)(CurrentWindowData& block) = nullptr;  // may be null
  const LibraryItemKind* item;                                // what saving and the close question name
  // The window's command function (WM_COMMAND), after the shared rows have
  // answered 481 and 483; DefMDIChildProc follows it.
  LRESULT (*command)(HWND window, WPARAM wParam, LPARAM lParam);
  // A library item dropped on the view (kLibraryDropMessage); null: the
  // window takes no item and beeps.
  void (*drop)(HWND window, CurrentWindowData* block, const LibraryItemDrop* drop) = nullptr;
  // The kind's own look at a message before the shared rows: 1 when it took
  // the message (its result 0). May be null.
  int (*takeMessage)(HWND window, CurrentWindowData* block, UINT message) = nullptr;
  // Activation also refreshes the status bar's texts.
  bool refreshStatusOnActivate = true;
};

// Registers a library window class: 4 bytes of window extra, the 16 x 16
// icon resource, the background brush (none by default), no cursor or menu.
ATOM RegisterLibraryWindowClass(HINSTANCE instance, const char* name, WNDPROC proc, UINT style, int icon,
                                HBRUSH background = nullptr);

// The window's block (GWLP_USERDATA), or null.
CurrentWindowData* LibraryWindowData(HWND window);

// A library window procedure: every message fed to the entropy pool, the
// rows every kind shares, and the kind's hooks for its commands, drops and
// the messages it looks at first. Returns the message's result.
LRESULT LibraryWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const LibraryWindowKind& kind);
