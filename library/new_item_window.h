// The frame's "new library item" commands (new schematic symbol, shape, pad
// stack, PCB symbol) share one road: the new-object description dialog, then
// an MDI child of the item's class with the dialog's answer as its creation
// parameter.
#pragma once

#include "platform/win_types.h"

struct NewObjectInfo;

// What WM_MDICREATE carries to the new window: the dialog's answer, or null
// when no dialog was shown. The window takes it with TakeNewItemInfo; what it
// leaves is freed once the window exists (or failed).
struct NewItemRequest {
  NewObjectInfo* info;
};

// Unless a stored item is being opened (the open request's take-the-item bit)
// and while the "ShowInitialiseWindow" setting is on, asks the new-object
// dialog under `caption`; Cancel creates nothing and gives null. Then sends
// WM_MDICREATE to the MDI client: class `className`, title `title`, default
// position and size, WS_MAXIMIZE when the active child is maximised. Returns
// the new window, or null.
HWND NewLibraryItemWindow(HINSTANCE instance, const char* className, const char* caption, const char* title);

// For a library window's WM_CREATE (lParam the CREATESTRUCTA): the dialog's
// answer, now the caller's (the Create...Data builders take it and free it);
// null when there is none.
NewObjectInfo* TakeNewItemInfo(LPARAM createParams);
