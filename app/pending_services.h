// Services of the editors' menus that the frame and the key dispatcher call:
// the right-button hold menu and the owner-drawn menus (app/hold_menu.cpp,
// app/owner_drawn_menus.cpp). Tests link recording fakes where they watch
// the calls.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

// Shows the active editor's right-button menu as an owner-drawn pop-up at a
// screen point, owned by `owner`; 0 when it could not be shown (none is
// loaded). Defined in app/hold_menu.cpp.
int ShowHoldMenu(HWND owner, int x, int y);
// The editors' right-button menu (null while none is loaded); the menu code
// that replaces it destroys the old one with its owner-drawn data.
extern HMENU RightButtonMenu;

// ---- Menus per document kind --------------------------------------------------------

// Turns every item of the menu (recursively into its pop-ups) into an
// owner-drawn item that keeps its text for drawing; a pop-up that is not top
// level is measured first; with extras the items take their images and key
// texts. Frees the owner-draw data of the menu and its pop-ups.
void MakeMenuOwnerDrawn(HMENU menu, int topLevel, int withExtras);
void FreeOwnerDrawnMenu(HMENU menu);
