// The component list (58) that dialogs 1199 and MAPSYMBOLDEFDLG share: its
// header of remembered widths, its items, the "Map..." road through loading a
// definition, the type-ahead of the owner-drawn lists and their painters.
#include <cctype>
#include <cstring>

#include "app/core_utilities.h"
#include "app/dialog_header.h"
#include "app/start_values.h"
#include "edit/placing_seams.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/symbol_definitions.h"
#include "pcb/symbol_mapping.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

// The titles, the width shares and the cells of DrawSymbolListItem are all arrays of this size, so
// a new column needs an entry in each.
constexpr int kColumnCount = 4;
constexpr int kRowHeight = 16;
// The header shows its titles in reverse: designator, "NAME", "VALUE", the mapped symbol.
const char* const kColumnTitles[kColumnCount] = {"PCB Symbol", "Value", "Name", "Designator"};
const float kColumnFractions[kColumnCount] = {0.3f, 0.2f, 0.25f, 0.25f};

HWND List(HWND dialog, int id) { return GetDlgItem(dialog, id); }
int Count(HWND list) { return static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); }
// LB_ERR, the answer for an index outside the list, becomes 0, so callers have only a null entry
// to test for.
ULONG_PTR DataAt(HWND list, int index) {
  const LRESULT data = SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? 0 : static_cast<ULONG_PTR>(data);
}

// The text an item of list 58 or 3455 is found by in the type-ahead.
const std::string* KeyText(int listId, ULONG_PTR data) {
  if (!data) return nullptr;
  if (listId == kComponentListId) return &reinterpret_cast<const ComponentListItem*>(data)->designator;
  if (listId == kDefinitionListId) return &reinterpret_cast<const DefinitionListItem*>(data)->fileName;
  return nullptr;
}

// The row's background and text colours by its selection.
void BeginRow(const DRAWITEMSTRUCT& item) {
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
}

// The rectangle is taken by value, so the inset does not move the caller's columns. DT_NOPREFIX
// draws an ampersand in a name as it is instead of underlining the next letter.
void DrawCell(HDC dc, RECT cell, const std::string& text) {
  cell.left += 2;
  DrawTextA(dc, text.c_str(), -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void EndRow(const DRAWITEMSTRUCT& item) {
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}

// Windows sends item -1 to draw the focus of an empty list. An entry whose data FreeListEntries
// has set to 0 is not drawn either, since its record is gone.
bool Drawable(const DRAWITEMSTRUCT& item) {
  return item.itemID != static_cast<UINT>(-1) && item.itemData &&
         (item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS));
}

// The width of header column `column`; a share of the row without a header.
int ColumnWidth(HWND header, int column, const RECT& row) {
  HDITEM hd{};
  hd.mask = HDI_WIDTH;
  if (header && SendMessageA(header, HDM_GETITEM, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd)))
    return hd.cxy;
  // Without a header the row is split evenly: a row 400 wide gives each column 100.
  return (row.right - row.left) / kColumnCount;
}

}  // namespace

void SetUpComponentList(HWND dialog, const Tower* design, bool unplacedOnly) {
  SetUpHeaderColumns(dialog, kComponentListId, kComponentHeaderId, ColumnWidthSet(kComponentColumnSet), kColumnCount,
                     kColumnTitles, kColumnFractions);
  // The list must be owner-drawn without strings: then the pointer passed to LB_ADDSTRING becomes
  // the item's data, which DataAt reads back. From here the list's entries own the items, and
  // FreeListEntry frees them.
  HWND list = List(dialog, kComponentListId);
  for (ComponentListItem* item : CollectComponents(design, unplacedOnly))
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
}

ComponentListItem* ComponentAt(HWND dialog, int index) {
  // This also covers LB_GETCURSEL's answer of -1 when nothing is selected.
  if (index < 0) return nullptr;
  return reinterpret_cast<ComponentListItem*>(DataAt(List(dialog, kComponentListId), index));
}

// Maps one listed component to the loaded definition and returns 0 if it can't. The definition is
// checked against the component before the netlist is touched, so a refused footprint changes
// nothing.
int MapListedSymbol(HWND dialog, const LoadedSymbolDefinition* loaded, const Tower* netlist, int index) {
  ComponentListItem* item = ComponentAt(dialog, index);
  if (!item || !loaded || !TowerEntity(loaded->definition) || !TowerEntity(netlist) || netlist->lastLevel < 1)
    return 0;
  if (!VerifySymbolCanBeAssigned(loaded->definition, item->importedSymbol)) {
    ShowIncompatibleFootprint(dialog, loaded->definition, item->importedSymbol);
    return 0;
  }
  // The design is reached by copying the netlist's tower one level short: a netlist at level 1
  // gives a tower that ends at level 0. That is why a lastLevel below 1 is turned away above.
  Tower* design = DuplicateTowerToLevel(netlist, static_cast<std::uint8_t>(netlist->lastLevel - 1));
  const int mapped = MapComponentToDefinition(design, item->importedSymbol, loaded->definition, loaded->fileName,
                                              loaded->libraryName);
  ReleaseTower(&design);
  if (mapped) {
    // The list item keeps its own record of the mapping, so it is updated along with the netlist;
    // otherwise the row would go on showing the old file name.
    item->definition = NodeRefOf(TowerEntity(loaded->definition));
    item->fileName = FileNameWithoutFolders(loaded->fileName);
    InvalidateRect(List(dialog, kComponentListId), nullptr, TRUE);
  }
  return mapped;
}

// Maps the listed components that share the selected one's name; a selected component without a
// name is mapped alone. The first failure ends the run with 0, and the components mapped before it
// stay mapped.
int MapAllOfType(HWND dialog, const LoadedSymbolDefinition* loaded, const Tower* netlist) {
  HWND list = List(dialog, kComponentListId);
  const int selected = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
  const ComponentListItem* chosen = ComponentAt(dialog, selected);
  if (!chosen) return 0;
  if (!chosen->name) return MapListedSymbol(dialog, loaded, netlist, selected);
  const std::string name = *chosen->name;
  for (int i = 0, n = Count(list); i < n; ++i) {
    const ComponentListItem* item = ComponentAt(dialog, i);
    // An item without a name compares unequal to every string, so it is passed over here.
    if (!item || item->name != name) continue;
    if (!MapListedSymbol(dialog, loaded, netlist, i)) return 0;
  }
  return 1;
}

// Returns 1 once a definition was loaded, even if the mapping was then refused, and 0 when nothing
// was selected or loaded.
int MapSelectedComponent(HWND dialog, const Tower* design) {
  HWND list = List(dialog, kComponentListId);
  const int index = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
  const ComponentListItem* item = ComponentAt(dialog, index);
  if (!item) {
    ShowMessage(dialog, "Nothing Selected.", "Symbol Assignation");
    return 0;
  }
  LoadedSymbolDefinition* loaded = LoadAndInsertSymbolDefinition(dialog);
  if (!loaded) return 0;
  bool others = false;
  // The test of item->name matters because two absent names compare equal: without it, components
  // with no name would count as being of one type.
  for (int i = 0, n = Count(list); item->name && !others && i < n; ++i) {
    const ComponentListItem* other = ComponentAt(dialog, i);
    others = i != index && other && other->name == item->name;
  }
  Tower* netlist = NewestChildTower(design, Type_NetHierGroup);
  if (others && ShowMessageEx(dialog, "Map all unplaced symbols of this type?", "Symbol Assignation",
                              MB_YESNO | MB_ICONQUESTION) == IDYES)
    MapAllOfType(dialog, loaded, netlist);
  else
    MapListedSymbol(dialog, loaded, netlist, index);
  ReleaseTower(&netlist);
  // A definition no component took is not kept.
  DeleteSymbolDefinitionIfUnused(design, loaded->definition);
  // The clean-up before this still reads loaded->definition, so the record is freed after it.
  FreeLoadedSymbolDefinition(loaded);
  InvalidateRect(list, nullptr, TRUE);
  return 1;
}

// Answers WM_CHARTOITEM by its rules: an index of 0 or more is the item the list selects, -1
// leaves the key to the list's own handling, and -2 says it has been dealt with.
LRESULT TypeAheadInList(HWND dialog, WPARAM wParam, LPARAM listParam) {
  HWND list = reinterpret_cast<HWND>(listParam);
  const int typed = LOWORD(wParam) & 0xFF;
  if (typed < ' ' || !list || GetParent(list) != dialog) return -1;
  const int id = GetDlgCtrlID(list);
  const int n = Count(list);
  const int from = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
  for (int k = 1; k <= n; ++k) {
    // The search starts after the selected item, wraps and ends on the selected item itself, so
    // repeating a letter steps through its matches. With 4 items and item 2 selected it tries 3,
    // 0, 1, 2; with none selected it starts at 0.
    const int i = ((from < 0 ? -1 : from) + k) % n;
    const std::string* text = KeyText(id, DataAt(list, i));
    if (text && !text->empty() &&
        std::tolower(static_cast<unsigned char>((*text)[0])) == std::tolower(static_cast<unsigned char>(typed)))
      return i;
  }
  MessageBeep(MB_ICONEXCLAMATION);
  return -2;
}

bool OnComponentHeaderNotify(HWND dialog, const NMHDR* note) {
  if (!note || static_cast<int>(note->idFrom) != kComponentHeaderId) return false;
  if (note->code != HDN_ITEMCHANGED && note->code != HDN_ENDTRACK) return false;
  StoreHeaderColumnWidths(dialog, kComponentHeaderId, ColumnWidthSet(kComponentColumnSet));
  // The rows take their column widths from the header each time they are painted, so they must be
  // redrawn when it changes.
  InvalidateRect(List(dialog, kComponentListId), nullptr, TRUE);
  return true;
}

// The list's id is the only clue to what type the data points to, so a new list with allocated
// entries needs a case here. Data of an unlisted id is left alone.
void FreeListEntry(int listId, ULONG_PTR data) {
  if (!data) return;
  switch (listId) {
    case kComponentListId:
      FreeComponentItem(reinterpret_cast<ComponentListItem*>(data));
      break;
    case kDefinitionListId: {
      auto* item = reinterpret_cast<DefinitionListItem*>(data);
      // The item owns its tower, and deleting the item alone does not go through ReleaseTower.
      ReleaseTower(&item->definition);
      delete item;
      break;
    }
    case kFootprintPadListId:
    case kNetlistPinListId:
      delete reinterpret_cast<ColouredListItem*>(data);
      break;
    default:
      break;
  }
}

void FreeListEntries(HWND dialog, int listId) {
  HWND list = List(dialog, listId);
  for (int i = 0, n = list ? Count(list) : 0; i < n; ++i) {
    FreeListEntry(listId, DataAt(list, i));
    // Clearing the data keeps the WM_DELETEITEM that follows when the list is emptied or destroyed
    // from freeing the same entry again.
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(i), 0);
  }
}

void DrawSymbolListItem(HWND dialog, const DRAWITEMSTRUCT& item) {
  if (!Drawable(item)) return;
  const auto* component = reinterpret_cast<const ComponentListItem*>(item.itemData);
  BeginRow(item);
  // The cells stand in drawing order, left to right. A component without a name gets a null cell,
  // which is left blank but still takes up its column's width.
  const std::string* cells[kColumnCount] = {&component->designator, component->name ? &*component->name : nullptr,
                                            &component->value, &component->fileName};
  HWND header = GetDlgItem(dialog, kComponentHeaderId);
  RECT cell = item.rcItem;
  for (int column = 0; column < kColumnCount; ++column) {
    cell.right = cell.left + ColumnWidth(header, column, item.rcItem);
    if (cells[column]) DrawCell(item.hDC, cell, *cells[column]);
    cell.left = cell.right;
  }
  EndRow(item);
}

void DrawColouredListItem(const DRAWITEMSTRUCT& item) {
  if (!Drawable(item)) return;
  const auto* entry = reinterpret_cast<const ColouredListItem*>(item.itemData);
  BeginRow(item);
  // Set after BeginRow, so the entry's own colour also replaces the highlight text colour on a
  // selected row.
  SetTextColor(item.hDC, entry->colour);
  DrawCell(item.hDC, item.rcItem, entry->name);
  EndRow(item);
}

void DrawDefinitionListItem(const DRAWITEMSTRUCT& item) {
  if (!Drawable(item)) return;
  const auto* entry = reinterpret_cast<const DefinitionListItem*>(item.itemData);
  BeginRow(item);
  DrawCell(item.hDC, item.rcItem, entry->fileName);
  EndRow(item);
}

// False means the dialog has already been told to end, so the caller must not go on setting it up.
// Otherwise the parameter is kept as the window's user data.
bool AttachDialogBlock(HWND dialog, LPARAM parameter, const char* procedure) {
  if (!parameter) {
    const std::string text = std::string(procedure) + " called without LParam";
    MessageBox(dialog, text.c_str(), "Error", MB_OK);
    EndDialog(dialog, 0);
    return false;
  }
  SetWindowLongPtrA(dialog, GWLP_USERDATA, parameter);
  return true;
}

// True means the message was dealt with and *result is the dialog procedure's answer. *result is
// set to TRUE for other messages too, so it counts only when true is returned.
bool HandleSymbolListMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  *result = TRUE;
  switch (message) {
    case WM_MEASUREITEM:
      if (lParam) reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kRowHeight;
      return true;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!item) return true;
      switch (static_cast<int>(item->CtlID)) {
        case kComponentListId: DrawSymbolListItem(dialog, *item); break;
        case kDefinitionListId: DrawDefinitionListItem(*item); break;
        case kFootprintPadListId:
        case kNetlistPinListId: DrawColouredListItem(*item); break;
        default: break;
      }
      return true;
    }
    case WM_CHARTOITEM:
      *result = TypeAheadInList(dialog, wParam, lParam);
      return true;
    case WM_DELETEITEM:
      if (const auto* d = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam))
        FreeListEntry(static_cast<int>(d->CtlID), d->itemData);
      return true;
    default:
      return false;
  }
}
