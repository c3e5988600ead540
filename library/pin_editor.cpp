// The Pin Editor (dialog 192): the symbol's pins as rows of a CELLBOX grid,
// with their function, groups, name and whether they are placed; and "Add
// New Pins" (dialog 1053), which asks how many pins to add.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>


#include "app/attribute_values.h"
#include "app/cell_box_seams.h"
#include "app/start_values.h"
#include "edit/window_data.h"
#include "library/column_widths.h"
#include "library/function_table.h"
#include "library/pin_dialogs.h"
#include "objects/design_walks.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "store/tower.h"

namespace {

// Runs one modal dialog over a PinEditorState that lives on RunPinEditor's stack; WM_INITDIALOG
// stores its address in DWLP_USER, and later messages fetch it from there. A grid row holds a pin
// number as its row data, and RecordOfNumber turns that number back into the row's record, so rows
// and records need not share an index. AddPins and DeletePin work on the grid and the record list,
// while ApplyGrid reads the cells back and hands them to ApplyPinRows. The records stay owned by
// the state until DeletePin or the end of RunPinEditor frees them.
constexpr int kColumnCount = 4;
// Shares of the grid's client width for Function, Group, Name and Placed, in that order. They add
// up to 1, so a changed share has to be balanced by another.
const float kColumnFractions[kColumnCount] = {0.3f, 0.2f, 0.3f, 0.2f};
// The most pins one "Add Pins..." adds.
constexpr long kAddPinsLimit = 10000;

const DialogControl kEditorControls[] = {
    {"CELLBOX", kPinEditorGrid, "", 7, 7, 300, 160, WS_BORDER | WS_TABSTOP},
    {"BUTTON", kPinEditorAddPins, "Add Pins...", 7, 174, 56, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kPinEditorDeletePin, "Delete Pin", 68, 174, 56, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kPinEditorOk, "OK", 143, 174, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kPinEditorCancel, "Cancel", 200, 174, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kPinEditorApply, "Apply", 257, 174, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kEditorTemplate{nullptr, kPinEditorDialogId, "Pin Editor", 0, 0, 314, 195,
                                     DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kEditorControls};

const DialogControl kAddPinsControls[] = {
    {"STATIC", -1, "Number Of Pins", 7, 7, 80, 9, SS_LEFT},
    {"EDIT", kAddPinsCount, "", 7, 18, 80, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 100, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 100, 25, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kAddPinsTemplate{nullptr, kAddPinsDialogId, "Add New Pins", 0, 0, 157, 46,
                                      DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kAddPinsControls};

// Registered during static initialisation, because DialogBoxParamA below names both dialogs by id
// alone. The second template is registered only if the first one was.
const bool kPinDialogsRegistered = pl3::RegisterDialogTemplate(&kEditorTemplate) && pl3::RegisterDialogTemplate(&kAddPinsTemplate);

// What the dialog keeps: the design and the records of its rows, by number.
struct PinEditorState {
  // Borrowed from the caller of RunPinEditor; it is not released here.
  const Tower* design = nullptr;
  // Null until Initialise has looked the control up.
  HWND grid = nullptr;
  // Owned. DeletePin leaves null slots behind, so a loop over the list must allow for null, and
  // its size is not the number of rows.
  std::vector<PinRowRecord*> records;
};

// Null for messages that reach the dialog before WM_INITDIALOG has stored the state.
PinEditorState* PinEditorStateOf(HWND dialog) {
  return reinterpret_cast<PinEditorState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// The row count is the high word of the packed size: 0x00050004 gives 5.
int RowCount(HWND grid) { return static_cast<int>(CellBoxGetSize(grid) >> 16); }

// Null when no record has the number. If two had the same one, the earlier in the list would be
// found.
PinRowRecord* RecordOfNumber(const PinEditorState& state, std::uint32_t number) {
  for (PinRowRecord* record : state.records)
    if (record && record->number == number) return record;
  return nullptr;
}

// Gives up the record's own hold on its pin before the record goes. Null is accepted, which lets
// RunPinEditor pass the emptied slots as they are.
void FreeRecord(PinRowRecord* record) {
  if (!record) return;
  ReleaseTower(&record->pin);
  delete record;
}

// Counts grid rows rather than records, since the record list keeps null slots. AddPins and
// DeletePin must call this again after they change the grid.
void UpdateCaption(HWND dialog, HWND grid) {
  char caption[64];
  std::snprintf(caption, sizeof caption, "Pin Editor (%d Pins)", RowCount(grid));
  SetWindowTextA(dialog, caption);
}

// Takes ownership of the record in either outcome: it joins state.records, or it is freed here
// when the grid refuses the row. The caller must not touch it after a negative result.
int AppendRow(PinEditorState& state, PinRowRecord* record, const std::string& function, const std::string& group,
              const std::string& name, bool placed) {
  const int row = CellBoxAddRow(state.grid);
  if (row < 0) {
    FreeRecord(record);
    return row;
  }
  state.records.push_back(record);
  // This number is the row's sole link to its record; without it ApplyGrid would skip the row.
  CellBoxSetRowData(state.grid, row, record->number);
  CellBoxSetCellText(state.grid, kPinFunctionColumn, row, function.c_str());
  CellBoxSetCellText(state.grid, kPinGroupColumn, row, group.c_str());
  CellBoxSetCellText(state.grid, kPinNameColumn, row, name.c_str());
  CellBoxSetCellText(state.grid, kPinPlacedColumn, row, placed ? "Yes" : "No");
  return row;
}

void SetUpColumns(const PinEditorState& state) {
  ColumnWidthEntry** set = ColumnWidthSet(kPinEditorColumnSet);
  // The widths are worked out from the grid's client area only when the set has none yet. Later
  // openings find the widths SaveColumns put there.
  if (set && !*set) {
    RECT area{};
    GetClientRect(state.grid, &area);
    *set = ScaleColumnWidths(kColumnCount, kColumnFractions, area.right - area.left);
  }
  ColumnWidthEntry* widths = set ? *set : nullptr;
  NumberColumnPairs(kColumnCount, widths);
  // With no width set at hand, a column falls back to a width of 80.
  const auto width = [&](int column) { return widths ? widths[column].width : 80; };
  CellBoxInitialise(state.grid, 0);
  CellBoxAddColumn(state.grid, {kPinFunctionColumn, width(0), kCellChoice, kCellChoice, "Function"});
  CellBoxAddColumn(state.grid, {kPinGroupColumn, width(1), kCellUpperCase, kCellUpperCase, "Group"});
  CellBoxAddColumn(state.grid, {kPinNameColumn, width(2), kCellText, kCellText, "Name"});
  CellBoxAddColumn(state.grid, {kPinPlacedColumn, width(3), kCellFixed, kCellFixed, "Placed"});
}

// The rows come in the pins' order, by their numbers: the order in which
// they were added, whatever moving or placing a pin did to the order the
// store holds them in, so that a row read is the row of the same pin the
// next time the dialog opens.
void FillRows(PinEditorState& state) {
  std::vector<std::pair<std::uint32_t, Tower*>> numbered;
  Tower* pins = GetChildTower(state.design, Type_SymbolPin);
  // One tower serves as the cursor of the walk and moves on with each step, so a pin that is to be
  // kept needs its own duplicate.
  while (pins && FindNextEntity(pins)) {
    std::uint32_t number = 0;
    // A pin without a number gets no row, as nothing could lead from the row back to it.
    if (GetPinNumber(pins, &number)) numbered.emplace_back(number, DuplicateTower(pins));
  }
  ReleaseTower(&pins);
  // Pins stored as 3, 1, 2 become rows 1, 2, 3; pins with equal numbers keep their stored order.
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [number, pin] : numbered) {
    char* groups = GetPinGroupsText(pin);
    std::int32_t x = 0, y = 0;
    // The record takes over the duplicate, which FreeRecord releases later. GetPinOrigin is called
    // for its result alone, which decides between "Yes" and "No"; x and y are not used.
    AppendRow(state, new PinRowRecord{pin, number, 0}, AttributeValueOfKind(pin, kFunctionNameKind),
              groups ? groups : "", AttributeValueOfKind(pin, kPinNameKind), GetPinOrigin(pin, &x, &y));
    // The text was copied into AppendRow's std::string argument, so the buffer can go now.
    std::free(groups);
  }
  Tower* table = FindFunctionTable(state.design);
  for (const std::string& name : FunctionNames(table)) CellBoxAddColumnOption(state.grid, kPinFunctionColumn, name.c_str());
  ReleaseTower(&table);
}

BOOL Initialise(HWND dialog, LPARAM parameter) {
  auto* state = reinterpret_cast<PinEditorState*>(parameter);
  // Stored before the grid is filled, so that a notification sent meanwhile already finds the
  // state. The columns must exist before FillRows writes cells into them.
  SetWindowLongPtrA(dialog, DWLP_USER, parameter);
  if (!state) return TRUE;
  state->grid = GetDlgItem(dialog, kPinEditorGrid);
  SetUpColumns(*state);
  FillRows(*state);
  UpdateCaption(dialog, state->grid);
  return TRUE;
}

void SaveColumns(const PinEditorState& state) {
  ColumnWidthEntry** set = ColumnWidthSet(kPinEditorColumnSet);
  if (!set || !*set) return;
  for (int column = 0; column < kColumnCount; ++column) {
    // Starts from the stored width, so a column the grid gives no answer for keeps it. A width of
    // 0 or less is not stored either.
    CellBoxColumnWidth width{column, (*set)[column].width};
    CellBoxGetColumnWidth(state.grid, &width);
    if (width.width > 0) (*set)[column] = {static_cast<std::uint32_t>(column), width.width};
  }
  SaveColumnWidths(kPinEditorColumnSet);
}

// Copies at most kPinTextLimit bytes of the cell, and turns a null text into an empty string.
std::string CellText(HWND grid, int column, int row) {
  const char* text = CellBoxGetCellText(grid, column, row);
  return std::string(text ? text : "", text ? strnlen(text, kPinTextLimit) : 0);
}

void ApplyGrid(PinEditorState& state) {
  // An edit still open in a cell is ended first, so that the texts are read after it has closed.
  CellBoxEndEdit(state.grid);
  std::vector<PinEditorRow> rows;
  const int count = RowCount(state.grid);
  for (int row = 0; row < count; ++row) {
    PinRowRecord* record = RecordOfNumber(state, CellBoxGetRowData(state.grid, row));
    // A row whose number leads to no record is left out of what is applied.
    if (!record) continue;
    rows.push_back({record, CellText(state.grid, kPinFunctionColumn, row), CellText(state.grid, kPinGroupColumn, row),
                    CellText(state.grid, kPinNameColumn, row)});
  }
  ApplyPinRows(state.design, rows);
  RecordDesignChange();
}

void AddPins(HWND dialog, PinEditorState& state) {
  CellBoxEndEdit(state.grid);
  const int count = AskNumberOfPins(dialog);
  // A cancelled question gives 0, and the loop then adds nothing. The new records start with a
  // null pin.
  for (int i = 0; i < count; ++i)
    AppendRow(state, new PinRowRecord{nullptr, NextPinNumber(state.design), kPinRowNew}, "", "", "", false);
  UpdateCaption(dialog, state.grid);
}

void DeletePin(HWND dialog, PinEditorState& state) {
  CellBoxEndEdit(state.grid);
  const int current = CellBoxGetCurrentCell(state.grid);
  // The current cell packs the row in the high word and the column in the low word: 0x00030002 is
  // row 3, column 2. A negative value means no current cell.
  const int row = current < 0 ? -1 : current >> 16;
  if (row < 0 || row >= RowCount(state.grid)) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // Looked up before the row is deleted, because the number is read from the row.
  PinRowRecord* record = RecordOfNumber(state, CellBoxGetRowData(state.grid, row));
  CellBoxDeleteRow(state.grid, row);
  // The slot is emptied rather than erased; a pointer left here would be freed a second time when
  // RunPinEditor ends.
  for (PinRowRecord*& kept : state.records)
    if (kept == record) kept = nullptr;
  FreeRecord(record);
  UpdateCaption(dialog, state.grid);
}

// A double click on a row: the grid applied, then the row's pin follows the cursor.
void PlaceRowPin(HWND dialog, PinEditorState& state) {
  // Applied first because a successful placement closes the dialog, and the edits would be lost
  // with it. When placement is refused, the grid has been applied all the same and the dialog
  // stays open.
  ApplyGrid(state);
  const int current = CellBoxGetCurrentCell(state.grid);
  const int row = current < 0 ? -1 : current >> 16;
  PinRowRecord* record = row < 0 ? nullptr : RecordOfNumber(state, CellBoxGetRowData(state.grid, row));
  CurrentWindowData* w = ActiveWindowData;
  // Fails without a current row or an active window, and for a pin that already has an origin,
  // which BeginPinPlacement turns down.
  if (record && w && BeginPinPlacement(static_cast<HWND>(w->Window), &w->Cursor, record->pin)) {
    SaveColumns(state);
    EndDialog(dialog, 1);
    return;
  }
  MessageBeep(MB_ICONEXCLAMATION);
}

// Ctrl+Insert in a Name cell: the row's function as its text.
BOOL OnNotify(HWND dialog, const NMHDR* note) {
  PinEditorState* state = PinEditorStateOf(dialog);
  if (!state || !note || note->code != kCellDefaultText || static_cast<int>(note->idFrom) != kPinEditorGrid) return FALSE;
  const int current = CellBoxGetCurrentCell(state->grid);
  if (current < 0 || (current & 0xFFFF) != kPinNameColumn) return TRUE;
  // The answer travels back in the notification's own structure, hence the cast. The text set
  // there is the grid's pointer, not a copy.
  auto* request = const_cast<NMCELLBOXTEXT*>(reinterpret_cast<const NMCELLBOXTEXT*>(note));
  request->text = CellBoxGetCellText(state->grid, kPinFunctionColumn, current >> 16);
  return TRUE;
}

void End(HWND dialog, PinEditorState& state, INT_PTR result) {
  SaveColumns(state);
  EndDialog(dialog, result);
}

INT_PTR CALLBACK PinEditorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return Initialise(dialog, lParam);
  PinEditorState* state = PinEditorStateOf(dialog);
  if (!state) return FALSE;
  switch (message) {
    case WM_NOTIFY: return OnNotify(dialog, reinterpret_cast<const NMHDR*>(lParam));
    case WM_CLOSE: End(dialog, *state, -1); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kPinEditorGrid:
          if (HIWORD(wParam) == 2) PlaceRowPin(dialog, *state);
          return TRUE;
        case kPinEditorAddPins: AddPins(dialog, *state); return TRUE;
        case kPinEditorDeletePin: DeletePin(dialog, *state); return TRUE;
        case kPinEditorApply: ApplyGrid(*state); return TRUE;
        case IDOK:
        case kPinEditorOk:
          SaveColumns(*state);
          ApplyGrid(*state);
          EndDialog(dialog, -1);
          return TRUE;
        case kPinEditorCancel: End(dialog, *state, 0); return TRUE;
        // Escape arrives as IDCANCEL and ends with -1, while the Cancel button ends with 0.
        // Neither applies the grid.
        case IDCANCEL: End(dialog, *state, -1); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

INT_PTR CALLBACK AddPinsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextA(dialog, kAddPinsCount, "1");
      SendDlgItemMessageA(dialog, kAddPinsCount, EM_SETSEL, 0, -1);
      SetFocus(GetDlgItem(dialog, kAddPinsCount));
      // FALSE keeps the focus just set on the count; TRUE would let the dialog manager choose the
      // focus itself.
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        char text[32] = "";
        GetDlgItemTextA(dialog, kAddPinsCount, text, sizeof text);
        char* end = nullptr;
        errno = 0;
        const long count = std::strtol(text, &end, 10);
        // The whole text must be a number: "12" passes, but "12a", an empty field or a value too
        // large for long does not, and the dialog then ends with 0.
        const bool number = end != text && *end == '\0' && errno == 0;
        // 10000 is still accepted; 10001 beeps and leaves the dialog open for another try.
        if (number && count > kAddPinsLimit) {
          MessageBeep(MB_ICONEXCLAMATION);
          return TRUE;
        }
        EndDialog(dialog, number && count > 0 ? count : 0);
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

}  // namespace

int AskNumberOfPins(HWND owner) {
  (void)kPinDialogsRegistered;
  const INT_PTR count = DialogBoxParamA(nullptr, MAKEINTRESOURCE(kAddPinsDialogId), owner, &AddPinsDlgProc, 0);
  // Cancelling and a failed dialog both come out as 0, so callers can use the result as a loop
  // count.
  return count > 0 ? static_cast<int>(count) : 0;
}

// Returns 1 when a placement was started, 0 for the Cancel button or a null design, and -1 for OK,
// Escape and closing the window; -1 is also DialogBoxParamA's failure value.
int RunPinEditor(HWND owner, const Tower* design) {
  (void)kPinDialogsRegistered;
  if (!design) return 0;
  PinEditorState state;
  state.design = design;
  const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCE(kPinEditorDialogId), owner, &PinEditorDlgProc,
                                         reinterpret_cast<LPARAM>(&state));
  // The modal call has returned, so no message can reach the state or its records any more.
  for (PinRowRecord* record : state.records) FreeRecord(record);
  return static_cast<int>(result);
}
