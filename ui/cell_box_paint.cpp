// Painting the CELLBOX grid: each row is drawn off-screen and copied to its
// place, so only the rows the list shows cost anything; the list's empty
// part gets the workspace colour.
#include <algorithm>

#include "platform/frame_drawing.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/scroll.h"
#include "platform/text_case.h"
#include "platform/user_constants.h"
#include "ui/cell_box_state.h"

namespace {

// Takes the button's strip off the right end of text, so what the caller draws next stops at the
// button. With text from 0 to 100 and a width of 22, the button covers 78 to 100 and text ends at
// 78.
void DrawButton(HDC dc, RECT& text, int buttonWidth) {
  RECT button{text.right - buttonWidth, text.top, text.right, text.bottom};
  FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &button, EDGE_RAISED, BF_RECT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawTextA(dc, "...", -1, &button, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  text.right = button.left;
}

// The cell's text is its state, compared without case: "X" ticks the box, "D" greys it, "DX" does
// both, and other text leaves it empty. A 15-pixel box in a 20-pixel cell starts 2 pixels down.
void DrawCheckBox(HDC dc, const RECT& cell, const char* text) {
  const int size = GetSystemMetrics(SM_CXMENUCHECK);
  const int top = cell.top + (cell.bottom - cell.top - size) / 2;
  RECT box{cell.left + 2, top, cell.left + 2 + size, top + size};
  UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
  if (pl3::EqualsNoCase(text, "X") || pl3::EqualsNoCase(text, "DX")) state |= DFCS_CHECKED;
  if (pl3::EqualsNoCase(text, "D") || pl3::EqualsNoCase(text, "DX")) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &box, DFC_BUTTON, state);
}

void DrawCell(HDC dc, const CellBoxState& st, CellBoxCell& cell, const RECT& rc, bool highlighted, int buttonWidth) {
  FillRect(dc, &rc, GetSysColorBrush(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  RECT text = rc;
  if (cell.type & kCellButton) DrawButton(dc, text, buttonWidth);
  // Returns before the text is drawn, because here the text holds the box's state and is not meant
  // to be read.
  if (cell.type & kCellCheckBox) {
    DrawCheckBox(dc, rc, cell.text);
    return;
  }
  SetBkMode(dc, TRANSPARENT);
  // Set after the button, since DrawButton leaves its own text colour in the DC.
  SetTextColor(dc, GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  text.left += 2;
  DrawTextA(dc, cell.text, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS | DT_NOPREFIX);
  (void)st;
}

}  // namespace

// Painting and CellBoxPlaceEditor both take the width from here, so the editor ends where the
// painted button begins.
int CellBoxButtonWidth(HWND grid) {
  HDC dc = GetDC(grid);
  SIZE size{};
  GetTextExtentPoint32A(dc, "...", 3, &size);
  ReleaseDC(grid, dc);
  return size.cx + 10;
}

void CellBoxDrawRow(HWND grid, CellBoxState& st, const DRAWITEMSTRUCT& item) {
  if (!(item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS))) return;
  auto* row = reinterpret_cast<CellBoxRow*>(item.itemData);
  // An empty list box can ask for item -1 to show focus, and there is no row to draw then.
  if (static_cast<int>(item.itemID) < 0 || !row) return;
  const int total = CellBoxTotalWidth(st);
  const int height = item.rcItem.bottom - item.rcItem.top;
  if (total <= 0 || height <= 0) return;
  const bool selected = item.itemState & ODS_SELECTED;
  const int buttonWidth = CellBoxButtonWidth(grid);
  HDC memory = CreateCompatibleDC(item.hDC);
  HBITMAP bitmap = CreateCompatibleBitmap(item.hDC, total, height);
  auto oldBitmap = SelectObject(memory, bitmap);
  // A new memory DC starts with the system font, not the list's. The font stays the state's own
  // and is not deleted here.
  auto oldFont = SelectObject(memory, st.font);
  int x = 0;
  RECT focus{};
  for (int c = 0; c < st.columnCount; ++c) {
    // A negative width counts as 0 here and in CellBoxPlaceEditor, so both find the same column
    // edges.
    const int width = std::max(0, st.columns[c].width);
    CellBoxCell& cell = row->cells[c];
    // The same cell in two systems: cell.rect in the list, local in the bitmap. With rcItem.left
    // at -30, x at 80 and a width of 50, they run from 50 to 100 and from 80 to 130.
    cell.rect = RECT{item.rcItem.left + x, item.rcItem.top, item.rcItem.left + x + width, item.rcItem.bottom};
    RECT local{x, 0, x + width, height};
    const bool highlighted = selected && (c == st.currentColumn || (st.style & kCellBoxWholeRowHighlight));
    DrawCell(memory, st, cell, local, highlighted, buttonWidth);
    if (c == st.currentColumn) {
      focus = local;
      if (cell.type & kCellButton) focus.right -= buttonWidth;
    }
    x += width;
  }
  // Drawn after the cells, whose fills would cover it. It leaves out the current cell's button.
  if (item.itemState & ODS_FOCUS) DrawFocusRect(memory, &focus);
  BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, total, height, memory, 0, 0, SRCCOPY);
  // The old objects go back first, because a bitmap cannot be deleted while a DC holds it.
  SelectObject(memory, oldFont);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
  // A repainted row may have moved, so an editor open on it is placed again.
  if (st.editor && st.editRow == static_cast<int>(item.itemID)) CellBoxPlaceEditor(grid, st);
}

void CellBoxPaintBackground(HWND rowList, const CellBoxState& st) {
  RECT client;
  GetClientRect(rowList, &client);
  // The columns' right edge as now scrolled: widths of 300 scrolled by 40 end at 260.
  const int total = CellBoxTotalWidth(st) - GetScrollPos(rowList, SB_HORZ);
  const int count = static_cast<int>(SendMessageA(rowList, LB_GETCOUNT, 0, 0));
  // Stays 0 for an empty list or a failed query, so the fill below then starts at the top.
  int bottom = 0;
  RECT last;
  if (count > 0 && SendMessageA(rowList, LB_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&last)) != LB_ERR)
    bottom = std::max(0, last.bottom);
  HDC dc = GetDC(rowList);
  RECT right{std::max(0, total), 0, client.right, client.bottom};
  if (right.left < right.right) FillRect(dc, &right, st.background);
  // Stops at the columns' edge, as the strip to the right was filled over the full height.
  RECT below{0, bottom, std::max(0, total), client.bottom};
  if (below.top < below.bottom && below.left < below.right) FillRect(dc, &below, st.background);
  auto oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  if (total > 0) {
    MoveToEx(dc, total, 0, nullptr);
    LineTo(dc, total, std::min(bottom, static_cast<int>(client.bottom)));
    MoveToEx(dc, 0, bottom, nullptr);
    LineTo(dc, total, bottom);
  }
  SelectObject(dc, oldPen);
  ReleaseDC(rowList, dc);
}

void CellBoxPlaceEditor(HWND grid, CellBoxState& st) {
  CellBoxCell* cell = CellBoxCellAt(st, st.editColumn, st.editRow);
  RECT row;
  if (!st.editor || !cell ||
      SendMessageA(st.rowList, LB_GETITEMRECT, static_cast<WPARAM>(st.editRow), reinterpret_cast<LPARAM>(&row)) == LB_ERR)
    return;
  int left = row.left - GetScrollPos(st.rowList, SB_HORZ);
  for (int c = 0; c < st.editColumn; ++c) left += std::max(0, st.columns[c].width);
  RECT rc{left, row.top, left + std::max(0, st.columns[st.editColumn].width), row.bottom};
  if (cell->type & kCellButton) rc.right -= CellBoxButtonWidth(grid);
  // Keeps a column that runs past the row's right edge from taking the editor with it.
  rc.right = std::min(rc.right, row.right);
  MapWindowPoints(st.rowList, grid, reinterpret_cast<POINT*>(&rc), 2);
  const bool isList = (cell->type & (kCellChoice | kCellChoiceInOrder)) && !(cell->type & (kCellText | kCellButton | kCellUpperCase));
  // A drop-down list keeps its own height, that of its selection field: the
  // 100 pixels it was made with are its list's, which drops below the cell.
  int height = rc.bottom - rc.top;
  if (isList) {
    RECT own;
    GetWindowRect(st.editor, &own);
    height = own.bottom - own.top;
  }
  // The width can fall below 0 when a cell is narrower than its button or starts beyond the row's
  // edge, hence the floor. This also runs during painting, so it must not activate the editor.
  SetWindowPos(st.editor, HWND_TOP, rc.left, rc.top, std::max(0, static_cast<int>(rc.right - rc.left)), height,
               SWP_NOACTIVATE);
}
