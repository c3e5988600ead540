// The texts a report list view shows, read back as a user would see them
// (LVM_GETITEMTEXT, which an owner-data list asks its owner for), and what a
// pane's list shows at the size the pane answers to the fit-size message.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/pane_clients.h"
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

// A pane's client resized to the client size it answers to the fit-size
// message, as the floating pane gives it; false when it does not answer.
inline bool ResizeToFit(HWND client) {
  SIZE fit{};
  if (SendMessage(client, kPaneFitSizeMessage, 0, reinterpret_cast<LPARAM>(&fit)) != 1) return false;
  SetWindowPos(client, nullptr, 0, 0, fit.cx, fit.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

// The list shows every column within its client's width, and `page` whole
// rows a page: by default as many as it holds, but 8 at least and 24 at the
// most.
inline void ExpectShowsWhole(HWND list, int page = -1) {
  HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(SendMessage(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  int width = 0;
  for (int c = 0; c < columns; ++c) width += static_cast<int>(SendMessage(list, LVM_GETCOLUMNWIDTH, c, 0));
  RECT client{};
  GetClientRect(list, &client);
  EXPECT_LE(width, client.right) << "a column runs past the list's right edge";
  EXPECT_GT(width, client.right - 40) << "the list is much wider than its columns";
  const int rows = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
  EXPECT_EQ(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0),
            page >= 0 ? page : std::clamp(rows, kPaneFitRowsLeast, kPaneFitRowsMost))
      << rows << " rows";
}

// Without a document the pane's client answers for its columns and 8 rows
// and keeps no list; a document listed at that size then shows its columns
// whole, 8 rows a page. `show(bool)` tells the client of a document or of
// none; `list()` is its list.
template <typename Show, typename List>
void ExpectFitWithoutADocument(HWND client, Show show, List list) {
  show(false);
  ASSERT_TRUE(ResizeToFit(client));
  EXPECT_EQ(list(), nullptr) << "the list measured without a document is not kept";
  show(true);
  ExpectShowsWhole(list(), kPaneFitRowsLeast);
}

}  // namespace listtest
