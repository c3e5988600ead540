// The "Component Bin" pane: the window, its list view over the entries
// (ui/component_bin_order.cpp keeps their order), the messages of the
// editors, the preview under the list and the row drawing. Dragging an entry
// onto the document is ui/component_bin_drag.cpp.
#include "ui/component_bin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/pane_clients.h"
#include "draw/display_list.h"
#include "draw/display_preview.h"
#include "draw/ui_colours.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/display_list_seams.h"
#include "objects/io_ports.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/user_constants.h"
#include "store/node_pool.h"
#include "store/seams.h"
#include "store/tower.h"
#include "ui/component_bin_internal.h"
#include "ui/bin_editor_seams.h"
#include "ui/pane_fit.h"
#include "ui/sort_arrows.h"

namespace {

// Lists a board's netlist components or a schematic's symbol definitions in a virtual, owner-drawn
// list view, with a preview of the selected one below. The pane's state hangs on its window user
// data from WM_CREATE to WM_DESTROY. kBinRebuild fills the sorted row order from the current
// document and makes a new list; the placed, add and remove messages then edit that order by row.
// The list holds no text and asks by row index, so a message that changes the order ends in
// ShowRows, which resends count, selection, arrow and preview. The selection is kept as an entry
// pointer, which survives sorting where a row index would not.
constexpr UINT kBinClassStyle = CS_VREDRAW | CS_HREDRAW | CS_BYTEALIGNCLIENT;
// An Imported Symbol's mapping to the Symbol Definition it is placed with.
constexpr std::uint16_t kTypeDefinitionMapping = 283;
// A schematic symbol definition under its Schematic.
constexpr std::uint16_t kTypeSchematicSymbolDefinition = 25;
constexpr int kSelectedRowSlot = 18;
constexpr int kSortColumnTintSlot = 19;
constexpr int kTextMargin = 2;
constexpr int kSortArrowWidth = 8;
constexpr int kSortArrowHeight = 7;

struct ColumnHead {
  const char* title;
  int width;
};
// The position in this table is the column number used for sorting, for header clicks and for
// BinEntryText, so the order here has to agree with the BinColumn values.
constexpr ColumnHead kBoardColumns[kBinColumnCount] = {{"Designator", 80}, {"Value", 50}, {"Name", 50}};

// ---- The entries of a window ------------------------------------------------------------------

// A Tower standing on the entity a search has just found, for an entry to keep.
Tower* PositionedCopy(const Tower* search) {
  // The caller's search moves on with the next FindNextEntity and is released after the loop, so
  // an entry that pointed at it would lose its component.
  Tower* copy = DuplicateTower(search);
  // The flags copied from the search are replaced, not added to: the copy stands on one found
  // entity and carries no search state along.
  LastLevel(copy).flags = kLevelLast | kLevelPositioned;
  MarkTowerPathPositioned(copy);
  return copy;
}

std::string Field(const Tower* component, const char* name) {
  // The field comes back as heap text that this function has to free. A missing field is null,
  // which becomes an empty string, and free accepts null.
  char* text = GetImportedSymbolField(component, name);
  std::string copy = text ? text : "";
  std::free(text);
  return copy;
}

// A board's entry for one of its netlist's components.
BinEntry* BoardEntry(const Tower* design, const Tower* component, std::uint32_t placed) {
  // The design is consulted just for kBinPlacedFromDesign; another value of placed is stored as
  // given, which is why AddedEntry can pass a null design together with 1.
  const std::string designator = Field(component, "DESIGNATOR");
  const std::string value = Field(component, "VALUE");
  const std::string name = Field(component, "NAME");
  return NewBinEntry(designator.c_str(), value.c_str(), name.c_str(),
                     placed == kBinPlacedFromDesign ? IsDesignatorPlaced(design, designator.c_str()) : placed, nullptr);
}

void AddBoardEntries(BinOrder& order, const Tower* design) {
  Tower* netlist = NewestChildTower(design, Type_NetHierGroup);
  Tower* components = netlist ? GetChildTower(netlist, Type_ImportedSymbol) : nullptr;
  // FindNextEntity moves the same Tower from one component to the next. A board without a netlist
  // leaves it null, so the loop is skipped and the list stays empty.
  while (components && FindNextEntity(components)) {
    BinEntry* entry = BoardEntry(design, components, kBinPlacedFromDesign);
    if (entry) entry->component = PositionedCopy(components);
    InsertBinEntry(order, entry);
  }
  ReleaseTower(&components);
  ReleaseTower(&netlist);
}

BinEntry* DefinitionEntry(const Tower* definition) {
  // The name goes into the designator slot, since a schematic's single column is column 0 and
  // Rebuild sorts it by BinColumn_Designator.
  const char* name = GetNewestChildText(definition, Type_FileName);
  return NewBinEntry(name, "", "", 0, nullptr);
}

void AddSchematicEntries(BinOrder& order, const Tower* page) {
  // The open document may lie below its schematic, while the definitions are children of the
  // schematic itself, so the search starts from there.
  Tower* schematic = SchematicAtOrAbove(page);
  Tower* definitions = schematic ? GetChildTower(schematic, kTypeSchematicSymbolDefinition) : nullptr;
  while (definitions && FindNextEntity(definitions)) {
    // AddedEntry leaves out the same symbols, so a rebuild and a later kBinAdd agree on what the
    // list may hold.
    if (IsNetNameGraphicSymbol(definitions)) continue;
    BinEntry* entry = DefinitionEntry(definitions);
    if (entry) entry->component = PositionedCopy(definitions);
    InsertBinEntry(order, entry);
  }
  ReleaseTower(&definitions);
  ReleaseTower(&schematic);
}

// ---- The list view ------------------------------------------------------------------------------

// The list of a document of that kind: a board's three columns with their
// heads, a schematic's one without.
HWND CreateList(HWND pane, const ComponentBinState& st, std::uint32_t kind) {
  // LVS_OWNERDATA makes the list ask for text through LVN_GETDISPINFO, and LVS_OWNERDRAWFIXED
  // sends WM_MEASUREITEM and WM_DRAWITEM to the pane. Both rely on the pane's state, so the pane
  // must have it before a list is created.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_OWNERDRAWFIXED |
                LVS_SHOWSELALWAYS | LVS_SINGLESEL;
  if (kind == kEditorSchematic) style |= LVS_NOCOLUMNHEADER;
  HWND list = CreateWindowEx(0, WC_LISTVIEW, "", style, 0, 0, 0, 0, pane,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBinListId)), nullptr, nullptr);
  if (!list) return nullptr;
  SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(st.normal), FALSE);
  SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
  SendMessage(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(st.sortArrows));
  const int columns = kind == kEditorPcb ? kBinColumnCount : 1;
  for (int c = 0; c < columns; ++c) {
    LVCOLUMN column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = kind == kEditorPcb ? kBoardColumns[c].width : 100;
    column.pszText = const_cast<char*>(kind == kEditorPcb ? kBoardColumns[c].title : "");
    // LVN_COLUMNCLICK reports this number, so a click still names the right field after the user
    // has dragged the headers into another order.
    column.iSubItem = c;
    SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  return list;
}

int ColumnCount(const ComponentBinState& st) { return st.kind == kEditorPcb ? kBinColumnCount : 1; }

// Fits the list into the area above the preview. The single column of a schematic is set to the
// list's width less 4, so 200 pixels give 196. The floor of 0 matters in a very narrow pane:
// LVM_SETCOLUMNWIDTH reads -1 and -2 as requests to size the column automatically.
void PlaceList(HWND pane, const ComponentBinState& st) {
  if (!st.list) return;
  const RECT area = BinListArea(pane);
  MoveWindow(st.list, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
  // A schematic's one column fills the list's width.
  if (st.kind == kEditorSchematic)
    SendMessage(st.list, LVM_SETCOLUMNWIDTH, 0, std::max(0, static_cast<int>(area.right - area.left) - 4));
}

// Finds the row of the selected entry by its pointer, as sorting, adding and removing shift the
// rows. The result is -1 when nothing is selected.
int SelectedRow(const ComponentBinState& st) {
  if (!st.selected) return -1;
  const auto& rows = st.order.rows;
  const auto at = std::find(rows.begin(), rows.end(), st.selected);
  return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

// The list shows the rows anew: their count, the selected entry at its row,
// the header's arrow, and the preview of the selected entry.
void ShowRows(HWND pane, ComponentBinState& st) {
  // Without a document there is no list; Rebuild has already dropped the selection and the preview
  // by then.
  if (!st.list) return;
  SendMessage(st.list, LVM_SETITEMCOUNT, st.order.rows.size(), 0);
  const int row = SelectedRow(st);
  // A row of -1 must not reach LVM_SETITEMSTATE, which takes it to mean all items.
  if (row >= 0) {
    LVITEM item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    // The list answers LVM_SETITEMSTATE with LVN_ITEMCHANGED before the call returns. The flag
    // makes Select ignore it, so setting the selection from here does not change st.selected or
    // build the preview twice.
    st.settingSelection = true;
    SendMessage(st.list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    st.settingSelection = false;
  }
  if (st.kind == kEditorPcb) ShowHeaderSortArrow(st.list, kBinColumnCount, st.order.sortColumn, st.order.descending);
  RefreshBinPreview(st);
  InvalidateRect(st.list, nullptr, TRUE);
  InvalidateRect(pane, nullptr, FALSE);
}

// Replaces the whole content for a new document, or empties the pane when window is null or of
// another kind. The old drag, selection and preview go first, since they refer to the old entries.
// Rows are filled in before the list is created, so that ShowRows can give it the final count.
void Rebuild(HWND pane, ComponentBinState& st, CurrentWindowData* window) {
  // A drag under way loses its entry with the list.
  EndBinDrag(pane, st, true);
  // Keeps the pane from painting half-built content; the matching TRUE below is followed by
  // InvalidateRect, because what was invalidated in between is not painted by itself.
  SendMessage(pane, WM_SETREDRAW, FALSE, 0);
  ClearBinOrder(st.order);
  st.selected = nullptr;
  FreeDisplayList(st.preview);
  st.preview = nullptr;
  // The rows are already gone while the old list still exists. Should it ask for text or drawing
  // now, the range checks in FillCellText and DrawRow answer with nothing.
  if (st.list) DestroyWindow(st.list);
  st.list = nullptr;
  st.window = window;
  // Kind 0 stands for no usable document: no list is made, and Paint fills the background without
  // a preview.
  st.kind = window && (window->editorKind == kEditorPcb || window->editorKind == kEditorSchematic) ? window->editorKind : 0;
  if (st.kind) {
    // A schematic's list has the one column it sorts by; a board's sort
    // column comes back with the next board.
    st.order.sortColumn = st.kind == kEditorPcb ? st.boardSortColumn : BinColumn_Designator;
    if (st.kind == kEditorPcb) {
      AddBoardEntries(st.order, window->design);
    } else {
      AddSchematicEntries(st.order, window->design);
    }
    st.list = CreateList(pane, st, st.kind);
    PlaceList(pane, st);
  }
  ShowRows(pane, st);
  SendMessage(pane, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(pane, nullptr, TRUE);
}

// ---- The editors' messages ---------------------------------------------------------------------

void SetPlaced(HWND pane, ComponentBinState& st, const char* designator, LPARAM placed) {
  // A designator the bin does not list is ignored rather than added; adding is left to kBinAdd.
  const int row = FindBinDesignator(st.order, designator);
  if (row < 0) return;
  SetBinEntryPlaced(st.order, row, placed ? 1 : 0);
  ShowRows(pane, st);
}

// Matches by the entity the Towers stand on, not by name, so two definitions of the same name
// remain distinct.
int DefinitionRow(const ComponentBinState& st, const Tower* definition) {
  const Entity* wanted = TowerEntity(definition);
  // Without this test a definition standing on nothing would match the first row whose own
  // component has no entity either.
  if (!wanted) return -1;
  for (std::size_t r = 0; r < st.order.rows.size(); ++r)
    if (TowerEntity(st.order.rows[r]->component) == wanted) return static_cast<int>(r);
  return -1;
}

// An added component matches the list shown: Imported Symbols join a
// board's, definitions a schematic's.
BinEntry* AddedEntry(const ComponentBinState& st, const ComponentBinAddition& addition) {
  // An addition without a component is described by its texts alone. It needs a board and a
  // designator, the key by which later messages find the row, and counts as placed.
  if (!addition.component) {
    if (st.kind != kEditorPcb || !addition.designator) return nullptr;
    return NewBinEntry(addition.designator, addition.value, addition.name, 1, nullptr);
  }
  const Entity* e = TowerEntity(addition.component);
  if (!e) return nullptr;
  BinEntry* entry = nullptr;
  if (st.kind == kEditorPcb && e->typeCode == Type_ImportedSymbol) {
    entry = BoardEntry(nullptr, addition.component, 1);
  } else if (st.kind == kEditorSchematic && e->typeCode == kTypeSchematicSymbolDefinition &&
             !IsNetNameGraphicSymbol(addition.component)) {
    entry = DefinitionEntry(addition.component);
  }
  // The entry gets a Tower of its own; the one in the addition stays the sender's.
  if (entry) entry->component = DuplicateTower(addition.component);
  return entry;
}

// Builds the entry first and then looks for a row it would duplicate, so each path below has to
// either insert the new entry or free it. Additions that do not fit the document's kind yield no
// entry and change nothing.
void Add(HWND pane, ComponentBinState& st, const ComponentBinAddition* addition) {
  if (!addition) return;
  BinEntry* entry = AddedEntry(st, *addition);
  if (!entry) return;
  // A definition the bin lists already stays one row.
  if (st.kind == kEditorSchematic && DefinitionRow(st, addition->component) >= 0) {
    FreeBinEntry(entry);
    return;
  }
  // A designator the bin already lists is that entry placed, never a second row.
  const int row = st.kind == kEditorPcb ? FindBinDesignator(st.order, entry->designator) : -1;
  if (row >= 0) {
    SetBinEntryPlaced(st.order, row, 1);
    // The row already listed keeps its own texts and component. Adding R5 to a board that lists R5
    // as unplaced marks that row placed and leaves the row count as it was.
    FreeBinEntry(entry);
  } else {
    InsertBinEntry(st.order, entry);
  }
  ShowRows(pane, st);
}

// The meaning of what depends on form: a Tower for kBinRemoveByDefinition, otherwise a
// designator's text. A sender that mixes them up has its pointer read as the wrong type.
void Remove(HWND pane, ComponentBinState& st, WPARAM what, LPARAM form) {
  if (!what) return;
  const int row = form == kBinRemoveByDefinition ? DefinitionRow(st, reinterpret_cast<const Tower*>(what))
                                                  : FindBinDesignator(st.order, reinterpret_cast<const char*>(what));
  if (row < 0) return;
  // The selection is dropped before the row goes, or st.selected would point at a removed entry.
  if (st.order.rows[static_cast<std::size_t>(row)] == st.selected) {
    st.selected = nullptr;
    // Row -1 addresses all items. The list remembers selection by index: if selected row 3 were
    // removed without this, the highlight would stay on index 3, which is now the former row 4,
    // although nothing is selected here.
    if (st.list) SendMessage(st.list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&kNoSelection));
  }
  RemoveBinRow(st.order, row);
  ShowRows(pane, st);
}

// ---- What the list tells ----------------------------------------------------------------------

void Select(HWND pane, ComponentBinState& st, int row) {
  // ShowRows is setting the list's own selection to match st.selected; there is nothing to take
  // over from it.
  if (st.settingSelection) return;
  const auto& rows = st.order.rows;
  // A row outside the list, such as the -1 of a click on empty space, selects nothing.
  st.selected = row >= 0 && static_cast<std::size_t>(row) < rows.size() ? rows[static_cast<std::size_t>(row)] : nullptr;
  RefreshBinPreview(st);
  InvalidateRect(pane, nullptr, FALSE);
}

void FillCellText(const ComponentBinState& st, NMLVDISPINFO& info) {
  if (!(info.item.mask & LVIF_TEXT) || !info.item.pszText || info.item.cchTextMax <= 0) return;
  const auto& rows = st.order.rows;
  const int row = info.item.iItem;
  // The empty default also serves a request for a row or column that does not exist, as may come
  // while the rows are being replaced.
  const char* text = "";
  if (row >= 0 && static_cast<std::size_t>(row) < rows.size() && info.item.iSubItem < ColumnCount(st))
    text = BinEntryText(*rows[static_cast<std::size_t>(row)], info.item.iSubItem);
  // Long text is cut to the list's buffer with its terminating zero: a cchTextMax of 8 leaves 7
  // characters.
  std::snprintf(info.item.pszText, static_cast<std::size_t>(info.item.cchTextMax), "%s", text);
}

LRESULT OnNotify(HWND pane, ComponentBinState& st, const NMHDR& note) {
  // While CreateList runs, the new window is not yet in st.list, and a list made for measuring
  // never gets there, so their notifications are dropped here.
  if (!st.list || note.hwndFrom != st.list) return 0;
  switch (note.code) {
    case LVN_GETDISPINFO:
      FillCellText(st, const_cast<NMLVDISPINFO&>(reinterpret_cast<const NMLVDISPINFO&>(note)));
      return 0;
    case LVN_COLUMNCLICK: {
      const int column = reinterpret_cast<const NMLISTVIEW&>(note).iSubItem;
      if (column < 0 || column >= ColumnCount(st)) return 0;
      // A second click on the sorted column reverses it, and another column starts ascending. With
      // column 0 sorted, clicking column 1 gives ascending, clicking it again descending.
      st.order.descending = column == st.order.sortColumn ? !st.order.descending : 0;
      st.order.sortColumn = column;
      // Rebuild resets the sort column for a schematic, so the board's choice is remembered apart
      // from the order.
      if (st.kind == kEditorPcb) st.boardSortColumn = column;
      SortBinOrder(st.order);
      ShowRows(pane, st);
      return 0;
    }
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(note);
      if (!(change.uChanged & LVIF_STATE)) return 0;
      // Moving the selection from row 2 to row 5 brings one notice for each row. If the notice for
      // 5 comes first, the later loss of row 2 no longer matches SelectedRow and is ignored; in
      // the other order the selection is briefly empty and then set to 5.
      if (change.uNewState & LVIS_SELECTED) {
        Select(pane, st, change.iItem);
      } else if ((change.uOldState & LVIS_SELECTED) && (change.iItem < 0 || change.iItem == SelectedRow(st))) {
        // A click on no row leaves nothing selected, and nothing to preview.
        Select(pane, st, -1);
      }
      return 0;
    }
    case NM_CLICK:
      Select(pane, st, reinterpret_cast<const NMITEMACTIVATE&>(note).iItem);
      return 0;
    case LVN_BEGINDRAG: {
      const auto& drag = reinterpret_cast<const NMLISTVIEW&>(note);
      // The dragged entry becomes the selected one first, so the preview shows what is being
      // dragged.
      Select(pane, st, drag.iItem);
      BeginBinDrag(pane, st, drag.iItem, drag.ptAction);
      return 0;
    }
    case LVN_KEYDOWN:
      // WM_SETFOCUS hands the focus to the list, so Escape normally arrives here rather than as
      // the pane's own WM_KEYDOWN; both send the parent the same message.
      if (reinterpret_cast<const NMLVKEYDOWN&>(note).wVKey == VK_ESCAPE)
        SendMessage(GetParent(pane), kBinEscape, VK_ESCAPE, 0);
      return 0;
    default:
      return 0;
  }
}

// ---- Drawing -------------------------------------------------------------------------------------

void DrawCell(HDC dc, RECT cell, const char* text) {
  cell.left += kTextMargin;
  cell.right -= kTextMargin;
  // A column dragged to 4 pixels or less has no room between its margins. One of 50 leaves 46 for
  // the text.
  if (cell.right <= cell.left) return;
  DrawText(dc, text, -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_LEFT);
}

void DrawRow(const ComponentBinState& st, const DRAWITEMSTRUCT& item) {
  const auto& rows = st.order.rows;
  // itemID is unsigned, so the -1 that stands for no item becomes a huge number and is turned away
  // here as well.
  if (item.itemID >= rows.size()) return;
  const BinEntry& entry = *rows[item.itemID];
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  HDC dc = item.hDC;
  const RECT row = item.rcItem;
  if (selected) {
    HBRUSH fill = GetUIColourBrush(kSelectedRowSlot);
    // The slot may have no brush, in which case the system's highlight colour fills the row.
    FillRect(dc, &row, fill ? fill : GetSysColorBrush(COLOR_HIGHLIGHT));
  } else {
    FillRect(dc, &row, GetSysColorBrush(COLOR_WINDOW));
  }
  COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
  if (selected && !ThemeActive) ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
  // Placed entries are greyed unless selected, where the fill sets the ink; the italic font marks
  // them in both cases.
  if (entry.placed && !selected) ink = GetSysColor(COLOR_GRAYTEXT);
  SetTextColor(dc, ink);
  SetBkMode(dc, TRANSPARENT);
  HFONT old = SelectObject(dc, entry.placed && st.placedFont ? st.placedFont : st.normal);
  // The columns in the order the user dragged them into.
  const int count = ColumnCount(st);
  int order[kBinColumnCount] = {0, 1, 2};
  // The list writes its column numbers from left to right. If it can't, the columns are drawn in
  // their natural order.
  if (count > 1 && !SendMessage(st.list, LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)))
    for (int c = 0; c < count; ++c) order[c] = c;
  int x = row.left;
  for (int at = 0; at < count; ++at) {
    const int column = order[at];
    if (column < 0 || column >= count) continue;
    const int width = count == 1 ? static_cast<int>(row.right - row.left)
                                 : static_cast<int>(SendMessage(st.list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    // Cells are laid end to end from the row's left edge. With Value dragged to the front the
    // order is 1, 0, 2, and widths of 50, 80 and 50 put the cells at 0, 50 and 130.
    RECT cell{x, row.top, x + width, row.bottom};
    x += width;
    // The tint marks the sorted column under a theme. A selected row goes without, as the tint
    // would cover its fill, and so does a single column, where it would tell nothing.
    HBRUSH tint = ThemeActive && !selected && column == st.order.sortColumn && count > 1
                      ? GetUIColourBrush(kSortColumnTintSlot)
                      : nullptr;
    if (tint) FillRect(dc, &cell, tint);
    DrawCell(dc, cell, BinEntryText(entry, column));
  }
  // The device context is the list's and has to get its own font back.
  SelectObject(dc, old);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = row;
    if (ThemeActive)
      FrameRect(dc, &focus, GetSysColorBrush(COLOR_HIGHLIGHT));
    else
      DrawFocusRect(dc, &focus);
  }
}

void Paint(HWND pane, const ComponentBinState& st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(pane, &ps);
  RECT client{};
  GetClientRect(pane, &client);
  // The window class has no background brush, so nothing else clears the pane before the preview
  // is drawn.
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  if (st.kind) {
    const RECT frame = BinPreviewArea(pane);
    PaintBlockPreview(dc, frame, st.preview, FitBlockPreview(st.preview, frame));
  }
  EndPaint(pane, &ps);
}

// The client size that shows the list's columns whole and its entries
// above the preview. Without a document (measured as a board's), or an
// entry, a list made for the purpose is measured.
SIZE ComponentBinFitSize(HWND pane, const ComponentBinState& st) {
  const int rows = static_cast<int>(st.order.rows.size());
  const SIZE fit =
      ListViewFitSize(st.list, st.list && rows ? nullptr : CreateList(pane, st, st.kind ? st.kind : kEditorPcb), rows);
  // Adds back what BinListArea takes off, so a pane whose client area has this height gives its
  // list exactly fit.cy.
  return SIZE{fit.cx, fit.cy + kBinPreviewGap + kBinPreviewHeight};
}

// ---- The state ----------------------------------------------------------------------------------

ComponentBinState* CreateState(HWND pane) {
  auto* st = new ComponentBinState();
  st->normal = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONT lf{};
  // If the font can't be described, placedFont stays null and DrawRow uses the normal font for
  // placed entries too.
  if (GetObject(st->normal, sizeof lf, &lf)) {
    lf.lfItalic = 1;
    st->placedFont = CreateFontIndirect(&lf);
  }
  st->sortArrows = MakeSortArrowImages(kSortArrowWidth, kSortArrowHeight);
  HDC dc = GetDC(pane);
  HFONT old = SelectObject(dc, st->normal);
  SIZE x{};
  GetTextExtentPoint32(dc, "X", 1, &x);
  SelectObject(dc, old);
  ReleaseDC(pane, dc);
  // The text height plus 2 pixels: a font 13 high gives rows of 15. WM_MEASUREITEM hands this out
  // when a list is created.
  st->rowHeight = x.cy + 2;
  return st;
}

void DestroyState(HWND pane) {
  ComponentBinState* st = BinStateOf(pane);
  if (!st) return;
  // Cleared first, so that messages sent during the teardown, or by the child list destroyed after
  // the pane's WM_DESTROY, find no state and go to DefWindowProc.
  SetWindowLongPtr(pane, GWLP_USERDATA, 0);
  EndBinDrag(pane, *st, false);
  // Past the store's end its Towers went with it: nothing is given back.
  if (!RootGroup()) {
    // With the components set to null, ClearBinOrder can still free the entries without touching
    // Towers that no longer exist.
    for (BinEntry* entry : st->order.rows) entry->component = nullptr;
    st->preview = nullptr;
  }
  ClearBinOrder(st->order);
  FreeDisplayList(st->preview);
  if (st->sortArrows) ImageList_Destroy(st->sortArrows);
  // The italic font was created by CreateState and is deleted here; the normal one is a stock
  // object and is left alone.
  if (st->placedFont) DeleteObject(st->placedFont);
  delete st;
}

LRESULT CALLBACK ComponentBinProc(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    SetWindowLongPtr(pane, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(CreateState(pane)));
    return 0;
  }
  ComponentBinState* st = BinStateOf(pane);
  // Windows sends some messages before WM_CREATE, when there is no state yet; they take the
  // default path.
  if (!st) return DefWindowProc(pane, message, wParam, lParam);
  switch (message) {
    case kBinRebuild:
      Rebuild(pane, *st, reinterpret_cast<CurrentWindowData*>(wParam));
      return 0;
    case kBinSetPlaced:
      SetPlaced(pane, *st, reinterpret_cast<const char*>(wParam), lParam);
      return 0;
    case kBinAdd:
      Add(pane, *st, reinterpret_cast<const ComponentBinAddition*>(wParam));
      return 0;
    case kBinRemove:
      Remove(pane, *st, wParam, lParam);
      return 0;
    case WM_NOTIFY:
      return OnNotify(pane, *st, *reinterpret_cast<const NMHDR*>(lParam));
    case WM_DRAWITEM:
      // A list made for measuring also has the pane as its parent, but its rows are not drawn.
      if (reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem == st->list)
        DrawRow(*st, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(st->rowHeight);
      return TRUE;
    case WM_MOUSEMOVE:
      // The coordinates are read as signed numbers, since during a drag the pointer may be left of
      // or above the pane: a low word of 0xFFFB means -5.
      if (st->dragging) MoveBinDrag(pane, *st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      if (st->dragging) DropBinDrag(pane, *st, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_CAPTURECHANGED:
      // Another window has taken the mouse, so the button's release may never reach the pane; the
      // drag ends now.
      if (st->dragging && reinterpret_cast<HWND>(lParam) != pane) EndBinDrag(pane, *st, false);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) SendMessage(GetParent(pane), kBinEscape, VK_ESCAPE, 0);
      return 0;
    case WM_SETFOCUS:
      if (st->list) SetFocus(st->list);
      return 0;
    case WM_SIZE:
      PlaceList(pane, *st);
      InvalidateRect(pane, nullptr, FALSE);
      return 0;
    case kPaneFitSizeMessage:
      // Returns 1 when the size has been written, and 0 when the sender gave no place for it.
      if (!lParam) return 0;
      *reinterpret_cast<SIZE*>(lParam) = ComponentBinFitSize(pane, *st);
      return 1;
    case WM_PAINT:
      Paint(pane, *st);
      return 0;
    case WM_DESTROY:
      DestroyState(pane);
      return 0;
    default:
      return DefWindowProc(pane, message, wParam, lParam);
  }
}

}  // namespace

// The state is 0 under a mask of selected and focused, so sending it clears these two bits and
// leaves the others.
const LVITEM kNoSelection{LVIF_STATE, 0, 0, 0, LVIS_SELECTED | LVIS_FOCUSED, nullptr, 0, 0, 0, 0};

// Null before WM_CREATE has stored the state and again once DestroyState has begun; callers have
// to check.
ComponentBinState* BinStateOf(HWND pane) {
  return reinterpret_cast<ComponentBinState*>(GetWindowLongPtr(pane, GWLP_USERDATA));
}

RECT BinListArea(HWND pane) {
  RECT client{};
  GetClientRect(pane, &client);
  // The preview keeps its height and the list takes the rest. In a pane too low for both, the list
  // shrinks to 0 and the preview runs past the bottom edge.
  const int bottom = std::max(0, static_cast<int>(client.bottom) - kBinPreviewHeight - kBinPreviewGap);
  return RECT{0, 0, client.right, bottom};
}

RECT BinPreviewArea(HWND pane) {
  RECT client{};
  GetClientRect(pane, &client);
  const RECT list = BinListArea(pane);
  return RECT{0, list.bottom + kBinPreviewGap, client.right, list.bottom + kBinPreviewGap + kBinPreviewHeight};
}

// Follows a component's mapping to its Symbol Definition. The caller owns the Tower returned and
// must release it; null means there is no usable mapping.
Tower* MappedDefinition(const Tower* design, const Tower* component) {
  // At least 4 bytes are required because the reference is read as a 32-bit value from the start
  // of the payload.
  const std::uint8_t* mapping = component ? ChildPayloadOfAtLeast(component, kTypeDefinitionMapping, 4) : nullptr;
  const std::uint32_t reference = mapping ? ReadU32(mapping, 0) : 0;
  // Both 0 and 0xFFFFFFFF count as no reference and are not looked up.
  if (!design || !reference || reference == 0xFFFFFFFFu) return nullptr;
  Tower* definition = ResolveReferenceUnder(design, reference);
  if (TowerEntity(definition) && TowerEntity(definition)->typeCode == Type_SymbolDefinition) return definition;
  // The reference may lead to something other than a Symbol Definition; that Tower is not handed
  // out, so it is released here.
  ReleaseTower(&definition);
  return nullptr;
}

ATOM RegisterComponentBin(HINSTANCE instance) {
  // Registers the common controls' window classes, without which CreateList could not create its
  // list view.
  InitCommonControls();
  WNDCLASS wc{};
  wc.style = kBinClassStyle;
  wc.lpfnWndProc = &ComponentBinProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // Without a brush the system does not erase the pane before WM_PAINT; Paint fills the whole
  // client area itself, which avoids flicker.
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kComponentBinClass;
  return RegisterClass(&wc);
}

// The order still belongs to the pane: the pointer is good until the pane is destroyed, and its
// rows change with the next message that edits them.
const BinOrder* ComponentBinRows(HWND pane) {
  const ComponentBinState* st = BinStateOf(pane);
  return st ? &st->order : nullptr;
}

std::uint32_t ComponentBinKind(HWND pane) {
  const ComponentBinState* st = BinStateOf(pane);
  return st ? st->kind : 0;
}

// The preview is lent, not given. A rebuild frees it, so callers should ask again rather than keep
// the pointer.
const DisplayList* ComponentBinPreview(HWND pane) {
  const ComponentBinState* st = BinStateOf(pane);
  return st ? st->preview : nullptr;
}
