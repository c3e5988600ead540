/*
 * Orders grid entries, writes their cell texts and paints them as rows of a report list. Sorting
 * works on indexes, so the set's own order is left alone and an index still tells an entry's
 * place. Painting goes from DrawGridRow to FillListRow, which lays the background and sets the
 * text colour, and then to DrawCells, which walks the columns and gets each text from
 * GridCellText. The same texts answer display requests through FillGridCellInfo, so both ways of
 * filling a list agree.
 */
#include "app/grid_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "draw/ui_colours.h"
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/user_constants.h"

namespace {

constexpr int kSelectedRowSlot = 18;
constexpr int kSortColumnSlot = 19;

// The numerator is made a double before dividing, so 1/10 gives 0.1 times the unit's size and not
// an integer 0. A zero denominator counts as size 0 and such axes sort first in ascending order.
double AxisSize(const GridAxis& axis, std::uint32_t unit) {
  if (axis.denominator == 0) return 0;
  return static_cast<double>(axis.numerator) / axis.denominator * GridUnitSize(unit);
}

template <typename T>
int ThreeWay(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The comparison chain of a column: the first key that differs decides.
int CompareAscending(const GridEntry& a, std::uint32_t aPlace, const GridEntry& b, std::uint32_t bPlace, int column) {
  const double ax = AxisSize(a.x, a.unit), bx = AxisSize(b.x, b.unit);
  const double ay = AxisSize(a.y, a.unit), by = AxisSize(b.y, b.unit);
  const std::uint32_t au = GridUnitSize(a.unit), bu = GridUnitSize(b.unit);
  // Yields the first nonzero key. In column X, two grids with equal x sizes but y sizes 2 and 5
  // give 0, -1, ..., so the result is -1.
  const auto chain = [](std::initializer_list<int> keys) {
    for (const int k : keys)
      if (k) return k;
    return 0;
  };
  switch (column) {
    case GridColumn_X: return chain({ThreeWay(ax, bx), ThreeWay(ay, by), ThreeWay(au, bu)});
    case GridColumn_Y: return chain({ThreeWay(ay, by), ThreeWay(ax, bx), ThreeWay(au, bu)});
    case GridColumn_Unit: return chain({ThreeWay(au, bu), ThreeWay(ay, by), ThreeWay(ax, bx)});
    case GridColumn_Key:
      return chain({ThreeWay(a.keyStroke, b.keyStroke), ThreeWay(au, bu), ThreeWay(ay, by), ThreeWay(ax, bx)});
    case GridColumn_Position: return ThreeWay(aPlace, bPlace);
    default: return 0;
  }
}

// A cell's rectangle within the row, column by column in display order.
void DrawCells(const DRAWITEMSTRUCT& item, const GridRowLook& look, const GridEntry& entry, std::uint32_t place,
               bool selected) {
  int order[kGridColumnCount] = {};
  const int count = std::min(look.columnCount, kGridColumnCount);
  // When the list does not report a display order, the columns are taken in index order. The count
  // is capped at kGridColumnCount because order has no more room than that.
  if (!SendMessage(item.hwndItem, LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)))
    for (int c = 0; c < count; ++c) order[c] = c;
  int x = item.rcItem.left;
  for (int at = 0; at < count; ++at) {
    const int column = order[at];
    // An index outside the known columns would read past look.cells, so it is passed over and
    // takes no width.
    if (column < 0 || column >= count) continue;
    const int width = static_cast<int>(SendMessage(item.hwndItem, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    RECT cell{x, item.rcItem.top, x + width, item.rcItem.bottom};
    // Cells are laid side by side in display order. With order 2, 0, 1 and widths 70 for column 2
    // and 50 for column 0, column 2 starts at the row's left edge and column 0 starts 70 further
    // right.
    x += width;
    const int shows = look.cells[column];
    // The test uses the GridColumn shown, not the list's column index, because sortColumn holds a
    // GridColumn. A selected row is not tinted, as that would paint over its selection fill.
    if (!selected && ThemeActive && shows == look.sortColumn) {
      HBRUSH tint = GetUIColourBrush(kSortColumnSlot);
      FillRect(item.hDC, &cell, tint ? tint : GetSysColorBrush(COLOR_WINDOW));
    }
    char text[kGridTextSize];
    GridCellText(text, entry, place, shows);
    RECT inside{cell.left + 4, cell.top, cell.right - 2, cell.bottom};
    DrawText(item.hDC, text, -1, &inside, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
}

}  // namespace

int CompareGridEntries(const GridEntry& a, std::uint32_t aPlace, const GridEntry& b, std::uint32_t bPlace, int column,
                       int descending) {
  const int order = CompareAscending(a, aPlace, b, bPlace, column);
  // Negating keeps a tie at 0, so equal entries stay equal in either direction.
  return descending ? -order : order;
}

void SortGridIndexes(const GridSet* set, std::vector<std::uint32_t>& indexes, int column, int descending) {
  if (!set) return;
  // The place passed for each entry is its index in the set, not its position in the vector. An
  // index at or past the count is never used to fetch an entry.
  std::stable_sort(indexes.begin(), indexes.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (a >= set->count || b >= set->count) return false;
    return CompareGridEntries(*GridSetEntry(set, a), a, *GridSetEntry(set, b), b, column, descending) < 0;
  });
}

void GridCellText(char* text, const GridEntry& entry, std::uint32_t place, int column) {
  switch (column) {
    case GridColumn_X: FormatGridStep(text, 0, &entry); break;
    case GridColumn_Y: FormatGridStep(text, 1, &entry); break;
    case GridColumn_Unit: GetGridUnitName(text, &entry); break;
    case GridColumn_Type: std::snprintf(text, kGridTextSize, "%s", entry.kind == kGridCartesian ? "Cartesian" : "Polar"); break;
    case GridColumn_Key: std::snprintf(text, kGridTextSize, "%c", static_cast<char>(entry.keyStroke)); break;
    // Places count from 0 and are shown from 1, so the first grid reads "1".
    case GridColumn_Position: std::snprintf(text, kGridTextSize, "%d", static_cast<int>(place + 1)); break;
    default: text[0] = '\0'; break;
  }
}

void AddGridColumns(HWND list, const GridColumnHead* heads, int count) {
  for (int c = 0; c < count; ++c) {
    LVCOLUMN column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = heads[c].width;
    // The structure wants a writable pointer, but inserting a column only reads the title.
    column.pszText = const_cast<char*>(heads[c].title);
    column.iSubItem = c;
    SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
}

void FillGridCellInfo(NMLVDISPINFO& info, const GridEntry& entry, std::uint32_t place, int column) {
  if (!(info.item.mask & LVIF_TEXT) || !info.item.pszText || info.item.cchTextMax <= 0) return;
  char text[kGridTextSize];
  GridCellText(text, entry, place, column);
  // The text is cut to the list's buffer and still terminated: with cchTextMax 8, at most 7
  // characters arrive.
  std::snprintf(info.item.pszText, static_cast<std::size_t>(info.item.cchTextMax), "%s", text);
}

void FillListRow(const DRAWITEMSTRUCT& item, bool selected) {
  HDC dc = item.hDC;
  RECT row = item.rcItem;
  if (selected) {
    HBRUSH fill = GetUIColourBrush(kSelectedRowSlot);
    FillRect(dc, &row, fill ? fill : GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(ThemeActive ? COLOR_WINDOWTEXT : COLOR_HIGHLIGHTTEXT));
  } else {
    FillRect(dc, &row, GetSysColorBrush(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  }
  // Without this the text would paint its own background over the selection fill or the sort tint.
  SetBkMode(dc, TRANSPARENT);
}

void DrawGridRow(const DRAWITEMSTRUCT& item, const GridRowLook& look, const GridEntry& entry, std::uint32_t place,
                 bool current) {
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  HDC dc = item.hDC;
  RECT row = item.rcItem;
  FillListRow(item, selected);
  // A null bold font falls back to the normal one, so a failed CreateBoldFont costs only the
  // emphasis.
  HFONT oldFont = SelectObject(dc, current && look.bold ? look.bold : look.normal);
  DrawCells(item, look, entry, place, selected);
  // The old font goes back so that the list's device context does not keep a font whose owner may
  // delete it.
  SelectObject(dc, oldFont);
  if (item.itemState & ODS_FOCUS) {
    if (ThemeActive)
      FrameRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    else
      DrawFocusRect(dc, &row);
  }
}

bool IsCurrentGrid(const GridSet* set, const GridEntry& entry) {
  // Compares the raw bytes of the whole entry, so a grid differing only in its key stroke is not
  // the current one.
  return set && std::memcmp(&set->current, &entry, sizeof(GridEntry)) == 0;
}

HFONT CreateBoldFont(HFONT font) {
  LOGFONT lf{};
  if (!GetObject(font, sizeof lf, &lf)) return nullptr;
  lf.lfWeight = 700;
  return CreateFontIndirect(&lf);
}
