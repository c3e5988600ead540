// "Select Net" (dialog 1212): a net of the active design picked by name from
// an owner-drawn combo box kept in natural order (N2 before N10).
#pragma once
#include <cstdint>

#include "platform/user.h"

constexpr int kSelectNetDialogId = 1212;
constexpr int kSelectNetCombo = 3098;

// One row of the combo: a heap copy of the net's name and the net's id. The
// dialog frees both when the combo deletes the row.
struct SelectNetItem {
  char* name;
  std::uint32_t netId;
};

// Fills the combo with one row per named net of the active window's design
// (the id from its Net Info, made when missing) and selects the first row.
void FillNetList(HWND dialog, int comboId);
// Paints one row: highlight or window background, the name 2 pixels in, a
// focus rectangle when focused.
void DrawSelectNetItem(HWND dialog, const DRAWITEMSTRUCT* item, bool selected, bool focused);
// The parameter is the u32 that OK fills with the chosen net's id (1); with
// no row selected OK does nothing. Cancel and closing end with 0.
INT_PTR CALLBACK SelectNetDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog; 1 with the chosen id in netId, 0 when cancelled.
int ShowSelectNetDialog(HWND owner, std::uint32_t* netId);
