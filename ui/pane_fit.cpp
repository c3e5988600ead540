/*
 * Works out the size at which a list view shows its columns, its header and a bounded number of
 * rows, by asking the controls for their own layout. A temporary list, when given, gets one item,
 * is measured and is destroyed before the size is summed; otherwise the pane's own list is
 * measured unchanged.
 */
#include "ui/pane_fit.h"

#include <algorithm>

#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

// The list's columns side by side, and its header's height as the list lays
// it out (none without column heads).
SIZE ColumnsSize(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(SendMessage(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  int width = 0;
  for (int c = 0; c < columns; ++c)
    width += std::max(0, static_cast<int>(SendMessage(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0)));
  int height = 0;
  if (header && !(GetWindowLongPtr(list, GWL_STYLE) & LVS_NOCOLUMNHEADER)) {
    RECT area{0, 0, width, 0x7FFF};
    // HDM_LAYOUT fills this with the header's wanted place, of which the height is used.
    WINDOWPOS place{};
    HDLAYOUT layout{&area, &place};
    if (SendMessage(header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout))) height = place.cy;
  }
  return SIZE{width, height};
}

int FirstRowHeight(HWND list) {
  // The message reads the wanted part of the item from `left`, hence the constant there; an empty
  // list fails it and gives 0.
  RECT first{LVIR_BOUNDS, 0, 0, 0};
  if (!SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first))) return 0;
  return std::max(0, static_cast<int>(first.bottom - first.top));
}

}  // namespace

SIZE ListViewFitSize(HWND list, HWND made, int rows) {
  HWND measured = made ? made : list;
  if (!measured) return SIZE{0, 0};
  if (made) {
    if (GetWindowLongPtr(made, GWL_STYLE) & LVS_OWNERDATA) {
      SendMessage(made, LVM_SETITEMCOUNT, 1, 0);
    } else {
      LVITEM item{};
      SendMessage(made, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
    }
  }
  const SIZE columns = ColumnsSize(measured);
  const int rowHeight = FirstRowHeight(measured);
  if (made) DestroyWindow(made);
  const int shown = std::clamp(rows, kPaneFitRowsLeast, kPaneFitRowsMost);
  return SIZE{columns.cx + GetSystemMetrics(SM_CXVSCROLL), columns.cy + shown * rowHeight};
}
