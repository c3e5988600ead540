/*
 * Runs the "Select Grid" dialog and the polar grid editor, and chooses, loads and saves grid list
 * files. ShowSelectGridDialog gives the dialog a duplicate of the active window's GridSet; the
 * buttons work on that duplicate, and it reaches the window and DefaultGridSet only after OK. The
 * list view is virtual and owner drawn: it keeps no rows, so it asks OnListNotify and OnDrawItem
 * for their content and must be told by RefreshRows when the count changes. File choices travel in
 * GridFileRecord values, which own their strings.
 */
#include "app/grid_dialogs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core_utilities.h"
#include "app/grid_rows.h"
#include "app/key_fields.h"
#include "app/new_grid_dialog.h"
#include "app/start_values.h"
#include "draw/grid_files.h"
#include "edit/status_bar.h"
#include "edit/status_seams.h"
#include "edit/window_data.h"
#include "geometry/length_units.h"
#include "objects/design_walks.h"
#include "objects/view_seams.h"
#include "objects/window_state.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/kernel_files.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/reset_hooks.h"
#include "platform/user_constants.h"
#include "store/file_dialogs.h"
#include "store/path_helpers.h"

// GridFileChoice serves callers that pass a null record, while DialogGridFile belongs to the
// "Select Grid" dialog and keeps its file from one run to the next. Change both through SetRecord
// or FreeRecord, since their strings come from the heap.
GridFileRecord GridFileChoice = {};
GridFileRecord DialogGridFile = {};

namespace {

// A label and a pattern, each closed by a null. The literal's own terminator supplies the second
// null in a row that ends the whole filter list.
constexpr char kGridFileFilter[] = "PL3 Grid List (*.GRD)\0*.GRD\0";
constexpr char kGridExtension[] = "grd";
constexpr char kGridDefaultExtension[] = "GRD";

void FreeRecord(GridFileRecord& record) {
  std::free(record.path);
  std::free(record.name);
  // Clearing the pointers lets the record be freed again without harm, which both SetRecord and
  // the global reset rely on.
  record = {};
}

void SetRecord(GridFileRecord& record, const std::string& path) {
  char* newPath = DuplicateString(path.c_str());
  char* newName = DuplicateString(GetFileNamePart(path).c_str());
  FreeRecord(record);
  record = {newPath, newName};
}

void ResetGridFileRecords() {
  FreeRecord(GridFileChoice);
  FreeRecord(DialogGridFile);
}
const bool gRegistered = pl3::RegisterGlobalReset(&ResetGridFileRecords);

void SetUpGridFileDialog(HWND owner) {
  SetupOpenFileName(owner, kGridFileFilter, kGridDefaultExtension, DialogStartFolders().configurationPath.c_str());
}

// The format must hold one %s, which receives the path in its display form. The formatted text is
// a heap string that is freed here once the message box has closed.
void ReportFile(HWND owner, const char* format, const char* path, const char* caption) {
  char* text = FormatNewString(format, pl3::DisplayPath(path ? path : "").c_str());
  ShowMessage(owner, text ? text : "", caption);
  std::free(text);
}

// ---- "Edit Polar Grid" -------------------------------------------------------------------

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr int kStyleEveryDegrees = 0;   // combo index of "Every n degrees"
constexpr int kStyleEveryFraction = 1;  // "Every 360/n degrees"

const DialogControl kEditPolarControls[] = {
    {"STATIC", -1, "Step Angle:", 7, 9, 50, 10, SS_LEFT},
    {"EDIT", kPolarAngleField, "", 60, 7, 80, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Radius:", 7, 27, 50, 10, SS_LEFT},
    {"EDIT", kPolarRadiusField, "", 60, 25, 80, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Style:", 7, 45, 50, 10, SS_LEFT},
    {"COMBOBOX", kPolarStyleCombo, "", 60, 43, 100, 40, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"STATIC", -1, "Keystroke:", 7, 63, 50, 10, SS_LEFT},
    {"EDIT", kPolarKeyField, "", 60, 61, 40, 12, WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 35, 82, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 95, 82, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kEditPolarDlg{nullptr, kEditPolarGridDialogId, "Edit Polar Grid", 0, 0, 180, 104, kDialogStyle,
                                   kEditPolarControls};
// The initialiser registers the template during static initialisation, so that EditPolarGrid can
// later name it by its id alone.
const bool kEditPolarRegistered = pl3::RegisterDialogTemplate(&kEditPolarDlg);

std::string ItemText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// The step angle typed, read as a number; 0 for none (text that is no
// number, or an infinite one).
double ReadStepAngle(HWND dialog) {
  const std::string text = ItemText(dialog, kPolarAngleField);
  // strtod reads as far as the text is a number, so "15 deg" gives 15 and "abc" gives 0. Callers
  // take 0 as "no usable angle".
  const double angle = std::strtod(text.c_str(), nullptr);
  return std::isfinite(angle) ? angle : 0;
}

bool ReadRadius(HWND dialog, double* value, std::uint32_t* unit) {
  double v = 0;
  std::uint32_t u = 0;
  // A radius of zero is refused along with unreadable or infinite text. The outputs are written
  // only on success, so a caller's values survive a refusal.
  if (!pl3::ParseLengthWithUnits(ItemText(dialog, kPolarRadiusField), v, u) || v == 0 || !std::isfinite(v)) return false;
  *value = v;
  *unit = u;
  return true;
}

// OK is enabled by the same two tests that AcceptPolar makes, so a change to what counts as valid
// belongs in ReadRadius or ReadStepAngle, where both callers see it.
void UpdatePolarOk(HWND dialog) {
  double radius = 0;
  std::uint32_t unit = 0;
  EnableWindow(GetDlgItem(dialog, IDOK), ReadRadius(dialog, &radius, &unit) && ReadStepAngle(dialog) != 0);
}

void InitialisePolar(HWND dialog, const GridEntry& e) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", e.angleValue);
  SetDlgItemText(dialog, kPolarAngleField, text);
  SetDlgItemText(dialog, kPolarRadiusField, pl3::FormatLengthWithUnits({e.ringSpacing, e.unit}).c_str());
  // The combo box is not sorted, so the order of these two calls fixes the indexes: 0 must stay
  // kStyleEveryDegrees and 1 kStyleEveryFraction.
  SendDlgItemMessage(dialog, kPolarStyleCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Every n degrees"));
  SendDlgItemMessage(dialog, kPolarStyleCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Every 360/n degrees"));
  // An angle style that is neither of the two gives -1, which leaves the combo box without a
  // selection. AcceptPolar then reads CB_ERR, matches neither index and keeps the entry's style as
  // it was.
  const int style = e.angleStyle == kAngleEveryFraction ? kStyleEveryFraction
                    : e.angleStyle == kAngleEveryDegrees ? kStyleEveryDegrees
                                                        : -1;
  SendDlgItemMessage(dialog, kPolarStyleCombo, CB_SETCURSEL, static_cast<WPARAM>(style), 0);
  SetDlgItemKeyChar(dialog, kPolarKeyField, e.keyStroke);
  MakeKeyCharField(dialog, kPolarKeyField);
  // Filling the edit fields has already sent EN_CHANGE, at first with the radius still empty; this
  // last call settles the button on the complete values.
  UpdatePolarOk(dialog);
}

void AcceptPolar(HWND dialog, GridEntry& e) {
  double radius = 0;
  std::uint32_t unit = 0;
  const double angle = ReadStepAngle(dialog);
  // Both readings are checked before the first field is written, so the entry is changed as a
  // whole or not at all. On a refusal the dialog stays open.
  if (!ReadRadius(dialog, &radius, &unit) || angle == 0) return;
  const LRESULT style = SendDlgItemMessage(dialog, kPolarStyleCombo, CB_GETCURSEL, 0, 0);
  if (style == kStyleEveryDegrees) e.angleStyle = kAngleEveryDegrees;
  if (style == kStyleEveryFraction) e.angleStyle = kAngleEveryFraction;
  e.ringSpacing = radius;
  e.unit = unit;
  e.angleValue = angle;
  e.keyStroke = GetDlgItemKeyChar(dialog, kPolarKeyField);
  EndDialog(dialog, 1);
}

INT_PTR CALLBACK EditPolarGridProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtr(dialog, DWLP_USER, lParam);
    InitialisePolar(dialog, *reinterpret_cast<const GridEntry*>(lParam));
    return TRUE;
  }
  if (message == WM_CLOSE) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  auto* entry = reinterpret_cast<GridEntry*>(GetWindowLongPtr(dialog, DWLP_USER));
  switch (LOWORD(wParam)) {
    case IDOK:
      if (entry) AcceptPolar(dialog, *entry);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    case kPolarRadiusField:
    case kPolarAngleField:
      if (HIWORD(wParam) == EN_CHANGE) UpdatePolarOk(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- "Select Grid" -----------------------------------------------------------------------

const DialogControl kSelectGridControls[] = {
    {WC_LISTVIEW, kGridListId, "", 7, 7, 230, 130,
     LVS_REPORT | LVS_OWNERDATA | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kGridMoveUpButton, "Move Up", 245, 7, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kGridMoveDownButton, "Move Down", 245, 25, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kGridNewButton, "New...", 245, 49, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kGridEditButton, "Edit...", 245, 67, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kGridDeleteButton, "Delete", 245, 85, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kGridDisplayedCheck, "Grid Is Displayed", 7, 143, 90, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", kGridSnapCheck, "Snap To Grid", 105, 143, 80, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"EDIT", kGridFilePathField, "", 7, 159, 298, 12, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kGridLoadButton, "Load Grids...", 7, 177, 70, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kGridSaveButton, "Save Grids...", 83, 177, 70, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kGridSaveDefaultButton, "Save As Default", 159, 177, 70, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 190, 199, 55, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 250, 199, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kSelectGridDlg{nullptr, kSelectGridDialogId, "Select Grid", 0, 0, 312, 220, kDialogStyle,
                                    kSelectGridControls};
const bool kSelectGridRegistered = pl3::RegisterDialogTemplate(&kSelectGridDlg);

// The list's columns and the cell each shows.
constexpr GridColumnHead kListColumns[] = {{"X", 60}, {"Y", 60}, {"Unit", 50}, {"Type", 80}, {"Key", 60}};
constexpr int kListColumnCount = sizeof kListColumns / sizeof kListColumns[0];
// Runs parallel to kListColumns: the subitem number of a column picks the cell drawn there. A
// column added or moved in one array needs the same change in the other. Dragging a header changes
// only the display order, not the subitem numbers.
constexpr int kListCells[kListColumnCount] = {GridColumn_X, GridColumn_Y, GridColumn_Unit, GridColumn_Type,
                                              GridColumn_Key};

// What the dialog works on.
struct SelectGridState {
  // Points to the owner's pointer because Append frees the set and stores a larger one in its
  // place. A GridSet pointer taken from SetOf before such a call is stale afterwards and must be
  // fetched again.
  GridSet** set;
  // Made by SetUpList and deleted by RunSelectGridDialog once the dialog has ended.
  HFONT bold;
};

SelectGridState* StateOf(HWND dialog) { return reinterpret_cast<SelectGridState*>(GetWindowLongPtr(dialog, DWLP_USER)); }
GridSet* SetOf(HWND dialog) {
  SelectGridState* st = StateOf(dialog);
  // Null until WM_INITDIALOG has stored the state, so handlers that run earlier see an empty list.
  return st && st->set ? *st->set : nullptr;
}
HWND List(HWND dialog) { return GetDlgItem(dialog, kGridListId); }
int RowCount(HWND dialog) {
  const GridSet* set = SetOf(dialog);
  return set ? static_cast<int>(set->count) : 0;
}

int FirstSelected(HWND dialog) {
  // Starting from -1 searches from the first row; the result is -1 when nothing is selected.
  return static_cast<int>(SendMessage(List(dialog), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// "Move Up" needs a row above the selection, "Move Down" one below it.
void UpdateMoveButtons(HWND dialog) {
  const int row = FirstSelected(dialog);
  EnableWindow(GetDlgItem(dialog, kGridMoveUpButton), row > 0);
  // With three rows, row 0 enables only "Move Down", row 2 only "Move Up" and row 1 both. With no
  // selection (-1) neither is enabled.
  EnableWindow(GetDlgItem(dialog, kGridMoveDownButton), row >= 0 && row + 1 < RowCount(dialog));
}

void SelectRow(HWND dialog, int row) {
  HWND list = List(dialog);
  LVITEM none{};
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // Item -1 means every row, so the old selection is cleared before the new one is set. A row out
  // of range, such as -1, therefore leaves the list with nothing selected.
  SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  if (row >= 0 && row < RowCount(dialog)) {
    LVITEM one{};
    one.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    one.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&one));
    SendMessage(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
  }
  UpdateMoveButtons(dialog);
}

// The rows follow the set: its count, then a repaint.
void RefreshRows(HWND dialog) {
  SendMessage(List(dialog), LVM_SETITEMCOUNT, static_cast<WPARAM>(RowCount(dialog)), 0);
  InvalidateRect(List(dialog), nullptr, TRUE);
  UpdateMoveButtons(dialog);
}

// The set keeps its current grid as a copy, not as an index, so the row is found by comparison and
// the first match wins. Without a match the result is -1, and OK does nothing until a row is
// selected.
int CurrentRow(const GridSet* set) {
  for (std::uint32_t i = 0; set && i < set->count; ++i)
    if (IsCurrentGrid(set, *GridSetEntry(set, i))) return static_cast<int>(i);
  return -1;
}

// The grid file's path as a person writes it, the caret at its end.
void ShowPathField(HWND dialog) {
  // Until a file has been chosen in the dialog, the field shows the default grids file, the same
  // fallback that SaveAsDefault uses.
  const char* file = DialogGridFile.path ? DialogGridFile.path : DefaultGridsFile;
  const std::string path = pl3::DisplayPath(file ? file : "");
  SetDlgItemText(dialog, kGridFilePathField, path.c_str());
  const auto end = static_cast<WPARAM>(path.size());
  SendDlgItemMessage(dialog, kGridFilePathField, EM_SETSEL, end, static_cast<LPARAM>(end));
}

// The set's flags in the check boxes, its rows in the list, its current grid selected.
void ShowSet(HWND dialog) {
  const GridSet* set = SetOf(dialog);
  const std::uint16_t flags = set ? set->flags : 0;
  CheckDlgButton(dialog, kGridDisplayedCheck, (flags & kGridDisplayed) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kGridSnapCheck, (flags & kGridSnap) ? BST_CHECKED : BST_UNCHECKED);
  // The list must know its new count before a row is selected, because SelectRow addresses rows by
  // their index in the list.
  RefreshRows(dialog);
  SelectRow(dialog, CurrentRow(set));
}

void SetUpList(HWND dialog, SelectGridState& st) {
  HWND list = List(dialog);
  // A mask of 0 applies every style given in lParam.
  SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  AddGridColumns(list, kListColumns, kListColumnCount);
  st.bold = CreateBoldFont(reinterpret_cast<HFONT>(SendMessage(list, WM_GETFONT, 0, 0)));
}

// Replaces the dialog's set by a grown one.
void Append(HWND dialog, const GridEntry& entry, bool makeCurrent) {
  GridSet** set = StateOf(dialog)->set;
  // The grown set is a separate block. When none is returned the old set stays in use; otherwise
  // the old one is freed and the owner's pointer replaced before anything redraws from it.
  GridSet* grown = AppendGridEntry(*set, entry);
  if (!grown) return;
  std::free(*set);
  *set = grown;
  if (makeCurrent) grown->current = entry;
  RefreshRows(dialog);
  // The new entry is the last one: with a count of 5 it is row 4. Selecting it means that OK
  // straight afterwards takes the new grid.
  SelectRow(dialog, static_cast<int>(grown->count) - 1);
}

void NewCartesian(HWND dialog) {
  NewGridBlock block{kNewGridFillDefaults, "New Cartesian Grid", {}};
  if (NewGridDlg(dialog, &block)) Append(dialog, block.grid, true);
}

void NewPolar(HWND dialog) {
  // The editor opens on rings 2 mm apart and the style "Every 360/n degrees" with n = 10, that is
  // a line every 36 degrees. Nothing is added to the set unless that editor ends with OK.
  GridEntry e{};
  e.unit = kGridUnitMm;
  e.kind = kGridPolar;
  e.ringSpacing = 2.0;
  e.angleStyle = kAngleEveryFraction;
  e.polarWord = 1;
  e.angleValue = 10.0;
  if (EditPolarGrid(dialog, &e)) Append(dialog, e, false);
}

void ChooseNewGrid(HWND dialog) {
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, kNewCartesianItem, "Cartesian");
  AppendMenu(menu, MF_STRING, kNewPolarItem, "Polar");
  RECT button{};
  GetWindowRect(GetDlgItem(dialog, kGridNewButton), &button);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND to the dialog.
  // Dismissing the menu returns 0, which matches neither item, so nothing opens.
  const auto chosen =
      static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, button.left, button.bottom, 0,
                                       dialog, nullptr));
  DestroyMenu(menu);
  if (chosen == kNewCartesianItem) NewCartesian(dialog);
  if (chosen == kNewPolarItem) NewPolar(dialog);
}

// A cartesian grid is edited on a copy and also becomes the current grid; a
// polar one is edited in place and leaves the current grid as it was.
void EditSelected(HWND dialog) {
  GridSet* set = SetOf(dialog);
  if (!set) return;
  HWND list = List(dialog);
  // The list allows several selected rows, and each is edited in turn, searching on from the row
  // just done. A cancelled editor skips only its own row. When several cartesian grids are
  // accepted, the last one ends up as the current grid.
  for (int row = FirstSelected(dialog); row >= 0 && static_cast<std::uint32_t>(row) < set->count;
       row = static_cast<int>(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) {
    GridEntry* entry = GridSetEntry(set, static_cast<std::uint32_t>(row));
    if (entry->kind == kGridPolar) {
      EditPolarGrid(dialog, entry);
      continue;
    }
    NewGridBlock block{0, "Edit Cartesian Grid", *entry};
    if (!NewGridDlg(dialog, &block)) continue;
    *entry = block.grid;
    set->current = block.grid;
  }
  InvalidateRect(list, nullptr, TRUE);
}

void DeleteSelected(HWND dialog) {
  GridSet* set = SetOf(dialog);
  const int row = FirstSelected(dialog);
  if (!set || row < 0 || static_cast<std::uint32_t>(row) >= set->count) return;
  RemoveGridEntry(set, static_cast<std::uint32_t>(row));
  RefreshRows(dialog);
  // The selection stays at the same index, or moves to the new last row: deleting row 4 of five
  // selects row 3. Deleting the only row gives -1, which selects nothing.
  SelectRow(dialog, std::min(row, static_cast<int>(set->count) - 1));
}

void MoveSelected(HWND dialog, int step) {
  GridSet* set = SetOf(dialog);
  const int row = FirstSelected(dialog);
  const int to = row + step;
  // A move past either end is refused: in a set of three, row 2 with step 1 would go to 3. The row
  // test is needed as well, since no selection (-1) with step 1 would give 0.
  if (!set || row < 0 || to < 0 || to >= static_cast<int>(set->count)) return;
  if (step < 0)
    MoveGridEntryUp(set, static_cast<std::uint32_t>(row));
  else
    MoveGridEntryDown(set, static_cast<std::uint32_t>(row));
  InvalidateRect(List(dialog), nullptr, TRUE);
  // The selection follows the moved grid, so pressing the button again carries the same grid
  // further.
  SelectRow(dialog, to);
}

void LoadGrids(HWND dialog) {
  // The loader receives the owner's pointer and may replace the set behind it, so ShowSet fetches
  // the set afresh instead of using one taken before the call.
  if (!LoadGridFileDialog(dialog, StateOf(dialog)->set, &DialogGridFile)) return;
  ShowSet(dialog);
  ShowPathField(dialog);
}

void SaveGrids(HWND dialog) {
  SaveGridFileDialog(dialog, SetOf(dialog), &DialogGridFile);
  ShowPathField(dialog);
}

void SaveAsDefault(HWND dialog) {
  // The path is copied into a string of its own because DefaultGridsFile, one of its sources, is
  // about to be set anew.
  const std::string path = DialogGridFile.path ? DialogGridFile.path : (DefaultGridsFile ? DefaultGridsFile : "");
  if (path.empty()) return;
  if (!SaveGridList(path.c_str(), SetOf(dialog))) {
    ReportFile(dialog, "The grid file \"%s\" could not be written.", path.c_str(), "Save As Default");
    return;
  }
  // The default changes only after the file has been written. This takes effect at once, so a
  // later Cancel in the dialog does not undo it.
  SetDefaultGridsFile(path.c_str());
  SetRecord(GridFileChoice, path);
}

void Accept(HWND dialog) {
  GridSet* set = SetOf(dialog);
  const int row = FirstSelected(dialog);
  if (!set || row < 0 || static_cast<std::uint32_t>(row) >= set->count) return;
  // The selected row decides the current grid, replacing whatever Append or EditSelected had put
  // there. With no selection the function has already returned and the dialog stays open.
  set->current = *GridSetEntry(set, static_cast<std::uint32_t>(row));
  // Only the two check box bits are cleared and set again; the other flags of the set pass through
  // unchanged.
  std::uint16_t flags = set->flags & static_cast<std::uint16_t>(~(kGridDisplayed | kGridSnap));
  if (IsDlgButtonChecked(dialog, kGridDisplayedCheck) == BST_CHECKED) flags |= kGridDisplayed;
  if (IsDlgButtonChecked(dialog, kGridSnapCheck) == BST_CHECKED) flags |= kGridSnap;
  set->flags = flags;
  EndDialog(dialog, 1);
}

LRESULT OnListNotify(HWND dialog, const NMHDR& note) {
  GridSet* set = SetOf(dialog);
  switch (note.code) {
    case LVN_GETDISPINFO: {
      // The list view reads the answer from the structure it sent, so the notification has to be
      // written to although it arrives as const.
      auto& info = const_cast<NMLVDISPINFO&>(reinterpret_cast<const NMLVDISPINFO&>(note));
      const int row = info.item.iItem, column = info.item.iSubItem;
      if (set && row >= 0 && static_cast<std::uint32_t>(row) < set->count && column >= 0 && column < kListColumnCount)
        FillGridCellInfo(info, *GridSetEntry(set, static_cast<std::uint32_t>(row)), static_cast<std::uint32_t>(row),
                         kListCells[column]);
      return 0;
    }
    case LVN_ITEMCHANGED:
      UpdateMoveButtons(dialog);
      return 0;
    default:
      return 0;
  }
}

void OnDrawItem(HWND dialog, const DRAWITEMSTRUCT& item) {
  const GridSet* set = SetOf(dialog);
  // itemID is unsigned, so the value -1 for an empty list becomes the largest number and is turned
  // away by the count test.
  if (!set || item.CtlID != kGridListId || item.itemID >= set->count) return;
  const GridEntry& entry = *GridSetEntry(set, item.itemID);
  const auto normal = reinterpret_cast<HFONT>(SendMessage(item.hwndItem, WM_GETFONT, 0, 0));
  const GridRowLook look{normal, StateOf(dialog)->bold, -1, kListCells, kListColumnCount};
  DrawGridRow(item, look, entry, item.itemID, IsCurrentGrid(set, entry));
}

bool OnCommand(HWND dialog, int id) {
  switch (id) {
    case IDOK: Accept(dialog); return true;
    case IDCANCEL: EndDialog(dialog, 0); return true;
    case kGridMoveUpButton: MoveSelected(dialog, -1); return true;
    case kGridMoveDownButton: MoveSelected(dialog, 1); return true;
    case kGridNewButton: ChooseNewGrid(dialog); return true;
    case kGridEditButton: EditSelected(dialog); return true;
    case kGridDeleteButton: DeleteSelected(dialog); return true;
    case kGridLoadButton: LoadGrids(dialog); return true;
    case kGridSaveButton: SaveGrids(dialog); return true;
    case kGridSaveDefaultButton: SaveAsDefault(dialog); return true;
    // The check boxes end up here: they toggle themselves, and Accept reads their state on OK.
    default: return false;
  }
}

INT_PTR CALLBACK SelectGridProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      SetUpList(dialog, *reinterpret_cast<SelectGridState*>(lParam));
      ShowSet(dialog);
      ShowPathField(dialog);
      SetFocus(List(dialog));
      // FALSE tells the dialog manager to leave the focus on the list, where it was just set.
      return FALSE;
    }
    case WM_NOTIFY: {
      const auto& note = *reinterpret_cast<const NMHDR*>(lParam);
      if (static_cast<int>(note.idFrom) != kGridListId) return FALSE;
      // A dialog procedure's return value says only whether the message was handled; the result
      // for the list view goes through DWLP_MSGRESULT.
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, OnListNotify(dialog, note));
      return TRUE;
    }
    case WM_DRAWITEM:
      OnDrawItem(dialog, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      return OnCommand(dialog, LOWORD(wParam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int SelectGridFileToOpen(HWND owner, int mustExist, GridFileRecord* record) {
  if (!record) record = &GridFileChoice;
  SetUpGridFileDialog(owner);
  // The title must follow the set-up call, which prepares the shared structure for this dialog.
  SharedOpenFileName.lpstrTitle = "Select Size List";
  const std::optional<std::string> chosen = ShowOpenFileDialog(owner, nullptr);
  if (!chosen) return 0;
  // The extension is replaced before the existence test, so "a.txt" is looked for and recorded as
  // "a.grd". On Cancel or a missing file the record keeps its earlier choice.
  const std::string path = ReplaceExtension(*chosen, kGridExtension);
  if (mustExist && !FileExists(path.c_str())) {
    ReportFile(owner, "File \"%s\" does not exist.", path.c_str(), "Open Sizes Error");
    return 0;
  }
  SetRecord(*record, path);
  return 1;
}

int SelectGridFileToSave(HWND owner, GridFileRecord* record) {
  if (!record) record = &GridFileChoice;
  SetUpGridFileDialog(owner);
  const std::optional<std::string> chosen = ShowSaveFileDialog(owner, record->name ? record->name : "");
  if (!chosen) return 0;
  SetRecord(*record, ReplaceExtension(*chosen, kGridExtension));
  return 1;
}

int LoadGridFileDialog(HWND owner, GridSet** set, GridFileRecord* record) {
  if (!record) record = &GridFileChoice;
  // A null record is resolved above so that the choice made here and the path read below come from
  // the same record. The choice is recorded before the file is read.
  if (!SelectGridFileToOpen(owner, 1, record)) return 0;
  std::string reason;
  if (LoadGridList(record->path, set, &reason)) return 1;
  const std::string format = "The grid file \"%s\" could not be read: " + reason + ".";
  ReportFile(owner, format.c_str(), record->path, "Load Grids");
  return 0;
}

int SaveGridFileDialog(HWND owner, const GridSet* set, GridFileRecord* record) {
  if (!record) record = &GridFileChoice;
  if (!SelectGridFileToSave(owner, record)) return 0;
  if (SaveGridList(record->path, set)) return 1;
  ReportFile(owner, "The grid file \"%s\" could not be written.", record->path, "Save Grids");
  return 0;
}

int EditPolarGrid(HWND owner, GridEntry* entry) {
  (void)kEditPolarRegistered;
  if (!entry) return 0;
  // The dialog writes to a copy, so the caller's entry changes only on a result of 1. Cancel gives
  // 0 and a failed creation gives 0 or -1, and both leave it alone.
  GridEntry copy = *entry;
  const INT_PTR result = DialogBoxParam(nullptr, MAKEINTRESOURCE(kEditPolarGridDialogId), owner, &EditPolarGridProc,
                                        reinterpret_cast<LPARAM>(&copy));
  if (result != 1) return 0;
  *entry = copy;
  return 1;
}

int RunSelectGridDialog(HWND owner, GridSet** set) {
  (void)kSelectGridRegistered;
  if (!set || !*set) return 0;
  InitCommonControls();  // the list view of the template
  SelectGridState st{set, nullptr};
  const INT_PTR result = DialogBoxParam(nullptr, MAKEINTRESOURCE(kSelectGridDialogId), owner, &SelectGridProc,
                                        reinterpret_cast<LPARAM>(&st));
  if (st.bold) DeleteObject(st.bold);
  return result == 1 ? 1 : 0;
}

int ShowSelectGridDialog(HWND owner) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  // The duplicate is owned here until OK. The dialog may swap it for another block through the
  // pointer, so what is freed on Cancel is the current value of `edited`, not the first one.
  GridSet* edited = DuplicateGridSet(WindowGridSet(*w));
  if (!edited || !RunSelectGridDialog(owner, &edited)) {
    std::free(edited);
    return 0;
  }
  // The window and the default each need a set of their own, since each is freed separately: the
  // window takes a second duplicate and DefaultGridSet takes over `edited`. If duplication fails,
  // the window keeps its old grids.
  if (GridSet* copy = DuplicateGridSet(edited)) {
    FreeGridInfo(w->Grids);
    w->Grids = copy;
  }
  std::free(DefaultGridSet);
  DefaultGridSet = edited;
  // The refreshes come after both sets are in place, so that the status bar, view, toolbar and
  // grids pane can read the new grids.
  UpdateStatusBar(w->Window);
  RedrawView(w->Window);
  RecordDesignChange();
  UpdateToolbarStates(w->editorKind);
  Docking_SendToPaneClient(Pane_Grids, kPaneRefreshMessage, 0, reinterpret_cast<LPARAM>(w));
  return 1;
}
