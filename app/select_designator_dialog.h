// "Edit Designator" ("SELECTDESIGNATORDLG"): one of a placed symbol's
// displayed designator copies, chosen by the layer it shows on, or the choice
// to make a new one.
#pragma once
#include "platform/user.h"

struct Tower;

constexpr int kSelectDesignatorList = 49;
constexpr int kCreateNewDesignator = 69;

// The dialog's parameter: the symbol and the chosen copy (a new Tower one
// level below the symbol's, on the Designator Data, that the caller
// releases; null for "Create New Designator" and Cancel).
struct SelectDesignatorBlock {
  const Tower* symbol;
  Tower* result;
};

// Without a parameter: "SelectDesignator called without LParam" under
// "Error", ending with 0.
INT_PTR CALLBACK SelectDesignatorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The chosen copy of the symbol's designator; kNoDesignatorChosen (0) when it
// has none to choose or "Create New Designator" was pressed,
// kDesignatorChoiceCancelled (-1) on Cancel.
constexpr INT_PTR kNoDesignatorChosen = 0;
constexpr INT_PTR kDesignatorChoiceCancelled = -1;
INT_PTR ShowSelectDesignatorDlg(HWND owner, const Tower* symbol);
