// The texts a report list view shows, read back as a user would see them
// (LVM_GETITEMTEXT, which an owner-data list asks its owner for).
#pragma once
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/user.h"

namespace listtest {

inline std::string CellText(HWND list, int row, int column) {
  char text[64] = {};
  LVITEM item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

// Every row's text of one column, top first.
inline std::vector<std::string> ColumnTexts(HWND list, int column) {
  std::vector<std::string> out;
  const int n = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < n; ++r) out.push_back(CellText(list, r, column));
  return out;
}

}  // namespace listtest
