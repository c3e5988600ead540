// The CELLBOX grid: an editable table for dialogs. A header row of titled
// columns over a list of rows of text cells, with in-place editors (a
// one-line edit, a drop-down list of choices, a check box, a "..." button
// cell) and keyboard fill-down with automatic numbering. Dialogs drive it
// through its messages 1025-1050 (the wrappers of app/cell_box_seams.h and
// the few more below) and hear about edits through WM_NOTIFY codes
// 20002-20007.
#pragma once
#include <cstdint>

#include "app/cell_box_seams.h"
#include "platform/commctrl.h"
#include "platform/user.h"

// The messages app/cell_box_seams.h does not name.
constexpr UINT kCellBoxSetRowCount = 1043;
constexpr UINT kCellBoxScrolled = 1044;
constexpr UINT kCellBoxSetRowHeight = 1046;
constexpr UINT kCellBoxGetSelectedCount = 1047;
constexpr UINT kCellBoxGetSelectedRows = 1048;
constexpr UINT kCellBoxClearCellOptions = 1049;
constexpr UINT kCellBoxAddCellOption = 1050;

// Cell types app/cell_box_seams.h does not name.
constexpr std::uint32_t kCellChoiceInOrder = 0x40;  // choices keep their order, no empty entry

// Style flags of message 1025.
constexpr std::uint32_t kCellBoxMultipleRows = 0x1;
constexpr std::uint32_t kCellBoxWholeRowHighlight = 0x2;

// The control ids of the grid's children.
constexpr int kCellBoxHeaderId = 4096;
constexpr int kCellBoxRowListId = 4097;

// Notification codes app/cell_box_seams.h does not name, and their records.
constexpr UINT kCellValidate = 20005;
constexpr UINT kColumnClick = 20007;

// 20005: the owner clears accept to keep the editor open.
struct NMCELLBOXVALIDATE {
  NMHDR hdr;
  int column;
  int row;
  int accept;
  const char* text;
};
// 20007: the header item clicked.
struct NMCELLBOXCOLUMN {
  NMHDR hdr;
  int item;
};

// Registers "CELLBOX" (CS_BYTEALIGNCLIENT, no background); 0 on failure.
ATOM RegisterCellBoxClass(HINSTANCE instance);

// The wrappers of the messages above.
void CellBoxCancelEdit(HWND grid);
void CellBoxSetRowCount(HWND grid, int count);
void CellBoxAddCellOption(HWND grid, int column, int row, const char* option);

// The check-box helpers by dialog and control id.
void CellBoxSetCheckCell(HWND dialog, int id, int column, int row, std::uint32_t bits);
std::uint32_t CellBoxGetCheckCell(HWND dialog, int id, int column, int row);

// Frames a dialog control with a list-box border: a child STATIC over the
// control's rectangle draws the border, and the control moves inside it.
// The frame window, or null when the control is not there.
HWND FrameControlWithBorder(HWND dialog, HWND control);

// A new heap text (free()) with the name's last token stepped: a number up
// by one, or down by one but not below 0; a text token's last letter up
// ("A"-"Y") or down ("B"-"Z") in either case. Numbers come back without
// leading zeros. A name without tokens comes back as an unchanged copy.
char* StepLastNameToken(const char* text, int up);
