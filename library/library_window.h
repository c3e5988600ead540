// What the shape and pad-stack editor windows share: creation on a new or
// an opened item, teardown, activation, the mouse rows, the resize and the
// redraw of a window that is not the active one (481) with the active
// window's globals put back around it (482, 483).
#pragma once
#include <cstdint>

#include "platform/user.h"

struct CurrentWindowData;
struct LibraryItemKind;
struct NewObjectInfo;
struct Tower;

// What the project tree hands a library window on a drop (WM_USER + 3).
constexpr UINT kLibraryDropMessage = 0x0400 + 3;
struct LibraryItemDrop {
  const char* itemPath;       // name '?' type
  const char* containerFile;
  std::int32_t x, y;          // client pixels
};

// How one library window kind differs.
struct LibraryWindowKind {
  std::uint32_t editorKind;
  CurrentWindowData* (*createNew)(void* window, NewObjectInfo* info);  // takes info
  CurrentWindowData* (*retrieve)(void* window, Tower* design);         // keeps design
  void (*makeCurrent)(CurrentWindowData* block);
  void (*afterCreate)(CurrentWindowData& block);  // may be null
  void (*beforeDestroy)(CurrentWindowData& block);  // may be null
  const LibraryItemKind* item;                        // what saving and the close question name
};

// Registers a library window class: 4 bytes of window extra, the 16 x 16
// icon resource, no cursor, background brush or menu.
ATOM RegisterLibraryWindowClass(HINSTANCE instance, const char* name, WNDPROC proc, UINT style, int icon);

// The window's block (GWLP_USERDATA), or null.
CurrentWindowData* LibraryWindowData(HWND window);

// The rows of a library window procedure that every kind shares; the
// window's own procedure handles WM_COMMAND and drops first. Returns the
// message's result.
LRESULT LibraryWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const LibraryWindowKind& kind);

// 481: the view of a window that is not the active child redrawn with its
// own globals; the active child saves its drawing state first (482) and
// takes its globals back afterwards (483), and the block active before is
// active again.
void RedrawInactiveLibraryWindow(HWND window, const LibraryWindowKind& kind);
// 483: the block current, its view values in the drawing globals, the
// cursor's world position read, the window invalidated.
void TakeLibraryWindowGlobals(HWND window, const LibraryWindowKind& kind);
