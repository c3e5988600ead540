/*
 * Lists a symbol's pins that have a number but no origin yet, and places the chosen one at the
 * active window's cursor. FillUnplacedPinList gathers the pins, sorts them by function text and
 * gives the list box one heap row per pin, each with its own duplicate of the pin. From then on
 * the list box owns the rows, and FreeRow releases them as items are deleted. Column widths come
 * from a header control above the list, and drawing reads them afresh for each line.
 * HasUnplacedPins applies the same test for a pin without opening the dialog.
 */
#include "app/insert_pin_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/attribute_values.h"
#include "app/designator_order_seams.h"
#include "app/dialog_header.h"
#include "app/dialog_routines.h"
#include "app/start_values.h"
#include "edit/window_data.h"
#include "geometry/natural_order.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "store/tower.h"

namespace {

// The pin's name and its function, as the Pin Editor writes them.
constexpr std::uint32_t kPinNameKind = 4;
constexpr std::uint32_t kPinFunctionKind = 5;
constexpr std::uint32_t kGateNameKind = 7;
constexpr int kRowHeight = 16;

// The list is owner-drawn without LBS_HASSTRINGS, so it stores the row pointer given to
// LB_ADDSTRING as the item's data. It has no LBS_SORT either, so rows stay in the order they are
// added.
const DialogControl kControls[] = {
    {"LISTBOX", kInsertPinList, "", 7, 7, 240, 120,
     LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT | WS_VSCROLL | WS_BORDER |
         WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 70, 134, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 134, 134, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kInsertPinDialogId, "Insert Pin", 0, 0, 254, 154,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// The columns in the order the header is given them (it shows them in
// reverse: Function, Gates, Name, the last taking the rest of the width).
constexpr int kColumnCount = 3;
const char* const kColumnTitles[kColumnCount] = {"Name", "Gates", "Function"};
const float kColumnFractions[kColumnCount] = {1.0f, 0.3f, 0.3f};

// Allocated with malloc, so the receiver must use std::free; null when memory runs out.
char* HeapCopy(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The reference number of a pin, and whether it has one.
bool PinNumber(const Tower* pin, std::uint32_t* number) {
  // A payload shorter than 4 bytes counts as no number, and *number is then left as it was.
  const std::uint8_t* xref = ChildPayloadOfAtLeast(pin, Type_Xref, 4);
  if (!xref) return false;
  *number = ReadU32(xref, 0);
  return true;
}

// A pin counts as placed when at least one origin entity can be found among its children. Both the
// child tower and the search are local, and the tower is released on either outcome.
bool IsPlaced(const Tower* pin) {
  Tower* origin = GetChildTower(pin, Type_Origin);
  const bool placed = origin && FindNextEntity(origin);
  ReleaseTower(&origin);
  return placed;
}

// A row while it is being sorted. The sort text is a separate heap string, freed before the row
// goes to the list; it may be null.
struct SortedRow {
  InsertPinRow row;
  char* sortText;
};

// Rows with a sort text come before rows without one. Two rows without a text compare as equal, so
// the stable sort keeps them in the order the pins were found.
bool RowBefore(const SortedRow& a, const SortedRow& b) {
  if (!a.sortText || !b.sortText) return a.sortText && !b.sortText;
  return CompareDesignatorNames(a.sortText, b.sortText) < 0;
}

// The row still belongs to the list box, so callers must not free it. Null when nothing is
// selected, as the index is then negative.
InsertPinRow* SelectedRow(HWND dialog) {
  HWND list = GetDlgItem(dialog, kInsertPinList);
  const LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (index < 0) return nullptr;
  return reinterpret_cast<InsertPinRow*>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// OK or a double click: the chosen pin at the window's cursor.
void PlaceChosenPin(HWND dialog) {
  const InsertPinRow* row = SelectedRow(dialog);
  CurrentWindowData* w = ActiveWindowData;
  // The dialog closes only once the pin has been placed. With no selection, no active window or a
  // failed placement it beeps and stays open for another try.
  if (row && w && PlacePinAtCursor(static_cast<HWND>(w->Window), &w->Cursor, row->pin)) {
    EndDialog(dialog, 1);
    return;
  }
  MessageBeep(MB_ICONEXCLAMATION);
}

// The cell rectangles of a line, from the header's widths.
void ColumnCells(HWND dialog, const RECT& line, RECT (&cells)[kColumnCount]) {
  int left = line.left;
  for (int column = 0; column < kColumnCount; ++column) {
    int width = GetHeaderColumnWidth(dialog, kInsertPinHeader, column);
    if (width <= 0)
      width = static_cast<int>(static_cast<float>(line.right - line.left) * kColumnFractions[kColumnCount - 1 - column]);
    cells[column] = RECT{left + 2, line.top, left + width - 2, line.bottom};
    left += width;
  }
}

BOOL Initialise(HWND dialog, LPARAM parameter) {
  if (!parameter) {
    MessageBox(dialog, "InsertPinDlgProc called without LParam", "Error", MB_OK);
    EndDialog(dialog, 0);
    return TRUE;
  }
  SetWindowLongPtrA(dialog, DWLP_USER, parameter);
  CreatePinListHeader(dialog);
  FillUnplacedPinList(dialog, reinterpret_cast<const Tower*>(parameter));
  SetFocus(GetDlgItem(dialog, kInsertPinList));
  // FALSE tells the dialog manager that the focus has been set here; TRUE would move it to the
  // default control.
  return FALSE;
}

BOOL OnHeaderNotify(HWND dialog, const NMHDR* note) {
  if (!note || static_cast<int>(note->idFrom) != kInsertPinHeader) return FALSE;
  if (note->code != HDN_ITEMCHANGED && note->code != HDN_ENDTRACK) return FALSE;
  // Widths are stored as soon as a column changes, and the list is repainted because its cells are
  // cut from the header's widths.
  StoreHeaderColumnWidths(dialog, kInsertPinHeader, ColumnWidthSet(kInsertPinColumnSet));
  InvalidateRect(GetDlgItem(dialog, kInsertPinList), nullptr, TRUE);
  return TRUE;
}

// Runs for WM_DELETEITEM, which the list box sends when it is reset or destroyed. The pin must be
// released before the row that holds its pointer.
void FreeRow(const DELETEITEMSTRUCT* deleted) {
  if (!deleted || deleted->CtlID != static_cast<UINT>(kInsertPinList)) return;
  auto* row = reinterpret_cast<InsertPinRow*>(deleted->itemData);
  if (!row) return;
  ReleaseTower(&row->pin);
  std::free(row);
}

}  // namespace

// Stops at the first pin that has a number and is not placed. A pin without a number does not
// count, just as FillUnplacedPinList leaves it out.
int HasUnplacedPins(const Tower* symbol) {
  if (!symbol) return 0;
  Tower* pins = GetChildTower(symbol, Type_SymbolPin);
  int found = 0;
  std::uint32_t number = 0;
  while (!found && pins && FindNextEntity(pins)) found = PinNumber(pins, &number) && !IsPlaced(pins);
  ReleaseTower(&pins);
  return found;
}

// Looks the number up among the pins of the active window's design, not in the symbol given to the
// dialog. The result is the pin's function text on the heap, or null without a window, a design, a
// matching pin or a readable function.
char* GetPinSortText(std::uint32_t number) {
  const CurrentWindowData* w = ActiveWindowData;
  Tower* pins = w && w->design ? GetChildTower(w->design, Type_SymbolPin) : nullptr;
  char* text = nullptr;
  std::uint32_t own = 0;
  while (!text && pins && FindNextEntity(pins)) {
    if (!PinNumber(pins, &own) || own != number) continue;
    std::string function;
    Tower* attribute = FindAttributeOfKind(pins, kPinFunctionKind);
    if (ReadAttributeValue(attribute, &function)) text = HeapCopy(function);
    ReleaseTower(&attribute);
    // The first pin with the number decides, even when it has no function text; later pins with
    // the same number are not tried.
    break;
  }
  ReleaseTower(&pins);
  return text;
}

// Collects the pin's gate name attributes, sorts them and joins them with a comma and a space:
// gates A and B give "A, B". Null when the pin has none, so callers must allow for that and free
// any text they get.
char* JoinGateNames(const Tower* pin) {
  std::vector<std::string> gates;
  Tower* attributes = pin ? GetChildTower(pin, Type_Attribute) : nullptr;
  while (attributes && FindNextEntity(attributes)) {
    std::string value;
    if (AttributeKindOf(attributes) == kGateNameKind && ReadAttributeValue(attributes, &value))
      gates.push_back(value);
  }
  ReleaseTower(&attributes);
  if (gates.empty()) return nullptr;
  pl3::SortNamesNatural(gates);
  std::string joined = gates[0];
  for (std::size_t i = 1; i < gates.size(); ++i) joined += ", " + gates[i];
  return HeapCopy(joined);
}

int FillUnplacedPinList(HWND dialog, const Tower* symbol) {
  HWND list = GetDlgItem(dialog, kInsertPinList);
  if (!list) return 0;
  // Emptying the list sends WM_DELETEITEM for the old rows, which frees them before new ones are
  // made.
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  std::vector<SortedRow> rows;
  Tower* pins = symbol ? GetChildTower(symbol, Type_SymbolPin) : nullptr;
  while (pins && FindNextEntity(pins)) {
    std::uint32_t number = 0;
    if (!PinNumber(pins, &number) || IsPlaced(pins)) continue;
    // The row needs its own duplicate because the tower being walked moves on to the next pin and
    // is released after the loop.
    rows.push_back({{DuplicateTower(pins), number, 0}, GetPinSortText(number)});
  }
  ReleaseTower(&pins);
  std::stable_sort(rows.begin(), rows.end(), RowBefore);
  int added = 0;
  for (SortedRow& r : rows) {
    std::free(r.sortText);
    // The rows in the vector die with this function, so each is copied to the heap for the list
    // box to keep. The copy shares the pin pointer, which must then have a single owner.
    auto* row = static_cast<InsertPinRow*>(std::malloc(sizeof(InsertPinRow)));
    if (row) *row = r.row;
    // A negative answer means the list box did not take the row, so the pin and the row are
    // released here and the count is not raised.
    if (!row || SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row)) < 0) {
      ReleaseTower(&r.row.pin);
      std::free(row);
      continue;
    }
    ++added;
  }
  return added;
}

bool CreatePinListHeader(HWND dialog) {
  return SetUpHeaderColumns(dialog, kInsertPinList, kInsertPinHeader, ColumnWidthSet(kInsertPinColumnSet), kColumnCount,
                            kColumnTitles, kColumnFractions);
}

void DrawInsertPinItem(HWND dialog, const DRAWITEMSTRUCT* item) {
  // An item ID of -1 is sent when an empty list has the focus, and there is no row to draw.
  if (!item || item->itemID == static_cast<UINT>(-1)) return;
  const auto* row = reinterpret_cast<const InsertPinRow*>(item->itemData);
  if (!row) return;
  HDC dc = item->hDC;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  FillRect(dc, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  RECT cells[kColumnCount];
  ColumnCells(dialog, item->rcItem, cells);
  const int colour = selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
  constexpr UINT kFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  const std::string function = AttributeValueOfKind(row->pin, kPinFunctionKind);
  const std::string name = AttributeValueOfKind(row->pin, kPinNameKind);
  // Built anew for each paint and freed below once drawn; null is drawn as an empty cell.
  char* gates = JoinGateNames(row->pin);
  // Under the header's titles as it shows them: Function, Gates, Name.
  DrawListItemText(dc, function.c_str(), &cells[0], colour, 0, nullptr, kFormat);
  DrawListItemText(dc, gates ? gates : "", &cells[1], colour, 0, nullptr, kFormat);
  DrawListItemText(dc, name.c_str(), &cells[2], colour, 0, nullptr, kFormat);
  std::free(gates);
  // Drawn last so that the background fill and the texts do not cover it.
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &item->rcItem);
}

INT_PTR CALLBACK InsertPinDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return Initialise(dialog, lParam);
    case WM_MEASUREITEM:
      // A fixed-height owner-drawn list asks for this once, before WM_INITDIALOG, so it must not
      // rely on anything set up there.
      if (auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) m->itemHeight = kRowHeight;
      return TRUE;
    case WM_DRAWITEM: DrawInsertPinItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_DELETEITEM: FreeRow(reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)); return TRUE;
    case WM_NOTIFY: return OnHeaderNotify(dialog, reinterpret_cast<const NMHDR*>(lParam));
    case WM_VKEYTOITEM:
      // The answer must be returned directly, because the list box reads it to decide whether to
      // handle the key itself.
      return HandleListBoxKey(reinterpret_cast<HWND>(lParam), LOWORD(wParam), 0, dialog);
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == kInsertPinList && HIWORD(wParam) == LBN_DBLCLK)) {
        PlaceChosenPin(dialog);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

// Gives 1 when a pin was placed and 0 on Cancel. A null symbol makes the dialog report the missing
// parameter and end with 0, so callers need one before opening it.
int RunInsertPinDialog(HWND owner, const Tower* symbol) {
  (void)kRegistered;
  return static_cast<int>(DialogBoxParamA(nullptr, MAKEINTRESOURCE(kInsertPinDialogId), owner, &InsertPinDlgProc,
                                          reinterpret_cast<LPARAM>(symbol)));
}
