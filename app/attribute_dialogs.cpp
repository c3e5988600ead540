/*
 * Runs three modal dialogs: a grid editor for an item's user attributes, a form that asks for a
 * new attribute's name and value with type-ahead, and a one-line text prompt. Editing in the grid
 * leaves the item alone; Apply and OK call ApplyAttributeRows, which compares grid and item and
 * writes the differences. A grid row carries a one-based number into the state's rows, and that
 * entry leads to the attribute it shows. The dialogs keep their state or block pointer in
 * DWLP_USER, so handlers find it from the window handle.
 */
#include "app/attribute_dialogs.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/cell_box_seams.h"
#include "app/core_utilities.h"
#include "app/library_seams.h"
#include "app/start_values.h"
#include "app/type_ahead.h"
#include "edit/window_data.h"
#include "objects/attribute_names.h"
#include "objects/attribute_services.h"
#include "objects/locator_kinds.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/ok_cancel_dialog.h"
#include "platform/responder.h"
#include "platform/text_case.h"
#include "store/document_titles.h"
#include "store/file_dialogs.h"
#include "store/filing_settings.h"
#include "store/tower.h"

namespace {

// Uses malloc because the copies leave the dialogs and are released with std::free. Null when
// memory runs out.
char* HeapCopy(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// A missing control reads as an empty text.
std::string DialogText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  const int length = control ? GetWindowTextLength(control) : 0;
  // One character more than the length leaves room for the terminator that GetDlgItemText writes.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  if (length > 0) GetDlgItemText(dialog, id, text.data(), length + 1);
  // Cuts the text at its terminator, since the reported length may exceed what was really copied.
  text.resize(std::strlen(text.c_str()));
  return text;
}

// ---- Edit Attributes -----------------------------------------------------------------------

const DialogControl kEditAttributesControls[] = {
    {"CELLBOX", kAttributeGrid, "", 7, 7, 260, 140, WS_BORDER | WS_TABSTOP},
    {"BUTTON", kNewAttributeButton, "New Attribute", 7, 154, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kDeleteAttributeButton, "Delete Attribute", 72, 154, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kApplyAttributesButton, "Apply", 137, 154, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kAttributesOk, "OK", 182, 154, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kAttributesCancel, "Cancel", 227, 154, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kEditAttributesDlg{nullptr, kEditAttributesDialogId, "Edit Attributes", 0, 0, 274, 175,
                                        DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kEditAttributesControls};

constexpr std::uint32_t kRowNew = 0x2;  // created at the next apply
constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;

// What a grid row stands for. The grid keeps the row's number in this
// dialog's table (plus one) as the row's value.
struct AttributeRow {
  Tower* attribute = nullptr;  // the Attribute the row shows, null until applied
  std::uint32_t flags = 0;
  std::uint32_t kind = kAttributeUser;
};

// Created in WM_INITDIALOG and deleted in WM_DESTROY, together with the towers its rows hold.
struct EditAttributesState {
  EditAttributesBlock* block = nullptr;
  HWND grid = nullptr;
  // Entries are appended and never erased: the grid stores their numbers, and erasing one would
  // make the later rows point at the wrong entry.
  std::vector<AttributeRow> rows;
};

// Null until WM_INITDIALOG has stored the state and again after WM_DESTROY, so messages outside
// that span must be expected to find none.
EditAttributesState* StateOf(HWND dialog) {
  return reinterpret_cast<EditAttributesState*>(GetWindowLongPtr(dialog, DWLP_USER));
}

// The row count sits in the upper 16 bits of the size: 0x00030002 means 3 rows.
int RowCount(HWND grid) { return grid ? static_cast<int>(CellBoxGetSize(grid) >> 16) : 0; }

// Row value 1 stands for rows[0]; 0 or a number past the end gives null. The pointer is good until
// the next AddRow, which may move the vector's storage.
AttributeRow* RowOf(EditAttributesState& state, int row) {
  const std::uint32_t data = CellBoxGetRowData(state.grid, row);
  return data >= 1 && data <= state.rows.size() ? &state.rows[data - 1] : nullptr;
}

std::string CellText(HWND grid, int column, int row) {
  const char* text = CellBoxGetCellText(grid, column, row);
  return text ? text : "";
}

// "value" shows as "Value".
std::string ShownName(const char* name) {
  std::string shown = name ? name : "";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // The cast keeps toupper and tolower within their defined range, as a plain char may be
    // negative. Bytes from 128 up stay as they are.
    const auto c = static_cast<unsigned char>(shown[i]);
    if (c < 128) shown[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
  }
  return shown;
}

// ButtonCell handles the same three names; a name added here without a branch there would get a
// button that just beeps.
bool HasButtonCell(const std::string& name) {
  return pl3::EqualsNoCase(name, "footprint") || pl3::EqualsNoCase(name, "default_package") ||
         pl3::EqualsNoCase(name, "3dmodel");
}

// Takes over the attribute tower: the row's entry releases it on deletion, on replacement or when
// the dialog is destroyed. A null attribute goes with kRowNew.
int AddRow(EditAttributesState& state, const char* name, const char* value, Tower* attribute, std::uint32_t flags) {
  const int row = CellBoxAddRow(state.grid);
  state.rows.push_back({attribute, flags, kAttributeUser});
  // Read after the push, so the size is the new entry's one-based number: the first row gets 1.
  CellBoxSetRowData(state.grid, row, static_cast<std::uint32_t>(state.rows.size()));
  CellBoxSetCellText(state.grid, kNameColumn, row, ShownName(name).c_str());
  CellBoxSetCellText(state.grid, kValueColumn, row, value ? value : "");
  if (HasButtonCell(name ? name : "")) CellBoxSetCellType(state.grid, kValueColumn, row, kCellText | kCellButton);
  return row;
}

// The name and value of a user attribute, read within its value record.
void ReadUserAttribute(const Tower* attribute, std::string* name, std::string* value) {
  Tower* text = GetChildTower(attribute, Type_AttributeValue);
  Entity* e = text ? FindNextEntity(text) : nullptr;
  const char* storedName = "";
  const char* storedValue = "";
  if (e) SplitNameValuePair(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize, &storedName, &storedValue);
  // Copied while the tower is still held, since the split strings may point into its payload.
  if (name) *name = storedName;
  if (value) *value = storedValue;
  ReleaseTower(&text);
}

// Rows that show an attribute about to be deleted no longer stand on it.
void ForgetAttribute(EditAttributesState& state, const Entity* attribute) {
  // Compares entities and not towers, because a row holds its own duplicate and never the tower
  // the caller is walking with.
  for (AttributeRow& row : state.rows)
    if (row.attribute && TowerEntity(row.attribute) == attribute) ReleaseTower(&row.attribute);
}

// A payload too short to hold an AttributePayload counts as not being a user attribute, so its
// kind is not read.
bool IsUserAttribute(const Tower* attribute) {
  const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(attribute), sizeof(AttributePayload));
  return p && reinterpret_cast<const AttributePayload*>(p)->kind == kAttributeUser;
}

void SetUpColumns(EditAttributesState& state) { SetUpNameValueColumns(state.grid, kAttributeColumnSet); }

void SaveColumns(const EditAttributesState& state) { SaveNameValueColumns(state.grid, kAttributeColumnSet); }

void FillRows(EditAttributesState& state) {
  Tower* attributes = GetChildTower(state.block->item, Type_Attribute);
  while (attributes && FindNextEntity(attributes)) {
    if (!IsUserAttribute(attributes)) continue;
    std::string name, value;
    ReadUserAttribute(attributes, &name, &value);
    // The row needs a tower of its own that stays on this attribute, because the walking tower
    // moves on to the next one.
    AddRow(state, name.c_str(), value.c_str(), DuplicateTower(attributes), 0);
  }
  ReleaseTower(&attributes);
}

void EnableApply(HWND dialog, bool enable) { EnableWindow(GetDlgItem(dialog, kApplyAttributesButton), enable); }

// The grid's row of an attribute name, compared without regard to case; -1
// for none.
int RowNamed(HWND grid, const char* name) {
  for (int row = 0; row < RowCount(grid); ++row)
    if (pl3::EqualsNoCase(CellText(grid, kNameColumn, row), name)) return row;
  return -1;
}

// Nothing reaches the item here. A name already shown, say "VALUE" for the row "Value", changes
// that row's text, and the next apply sees the difference; another name becomes a kRowNew row. The
// name list must live until the dialog has returned, because the block points into it. After
// Cancel the name and value are still null, which std::free accepts.
void NewAttribute(HWND dialog, EditAttributesState& state) {
  AttributeNameList* names = CollectUserAttributeNames(state.block->item);
  NewAttributeBlock block{names, nullptr, nullptr};
  if (ShowEnterNewAttributeDialog(dialog, &block) == 1 && block.name) {
    // An item holds one attribute of a name: a name the grid already shows
    // gives that row the new value.
    const int shown = RowNamed(state.grid, block.name);
    if (shown >= 0) {
      CellBoxSetCellText(state.grid, kValueColumn, shown, block.value ? block.value : "");
    } else {
      AddRow(state, block.name, block.value, nullptr, kRowNew);
    }
    EnableApply(dialog, true);
  }
  std::free(block.name);
  std::free(block.value);
  FreeNameList(names);
  InvalidateRect(state.grid, nullptr, TRUE);
}

void DeleteAttribute(HWND dialog, EditAttributesState& state) {
  CellBoxEndEdit(state.grid);
  const int current = CellBoxGetCurrentCell(state.grid);
  if (current < 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // The current cell packs its row in the upper 16 bits: 0x00020001 is row 2.
  const int row = current >> 16;
  if (AttributeRow* data = RowOf(state, row)) {
    // Drops the row's hold on the attribute, not the attribute itself. The item keeps it until the
    // next apply, which finds no row for it and deletes it. A new row deleted before an apply is
    // never created.
    ReleaseTower(&data->attribute);
    *data = AttributeRow{nullptr, 0, 0};
  }
  CellBoxDeleteRow(state.grid, row);
  EnableApply(dialog, true);
}

// Ending the edit first brings text still being typed into its cell before the comparison. The
// changed mark is set and never cleared, so an Apply followed by Cancel is still reported to the
// caller.
void Apply(HWND dialog, EditAttributesState& state) {
  CellBoxEndEdit(state.grid);
  if (ApplyAttributeRows(dialog, state.block->item)) state.block->changed = 1;
  EnableApply(dialog, false);
}

// The 3D model folder (the "3DModelPath" setting, handed to the file
// dialogs at start-up) with a backslash.
std::string ModelFolder() { return DialogStartFolders().modelPath3D + "\\"; }

std::optional<std::string> ChooseModel(HWND dialog) {
  const std::string folder = ModelFolder();
  SetupOpenFileName(dialog, "AC3D Model (*.ac)\0*.ac\0", "AC", folder.c_str());
  SharedOpenFileName.lpstrTitle = "Select A Model";
  const std::optional<std::string> path = ShowOpenFileDialog(dialog, nullptr);
  if (!path) return std::nullopt;
  return GetRelativePath(folder.c_str(), path->c_str());  // none for a file outside the folder
}

std::optional<std::string> ChooseLibraryItem(HWND dialog, const char* type) {
  StoreItemChoice* choice = ChooseStoreItem(dialog, type, 1, 1);
  if (!choice) return std::nullopt;
  // A container outside the library folder has no relative path and is stored with its full one.
  // The item name is appended with no separator added here. The choice is freed after the text has
  // been built from it.
  const std::optional<std::string> relative =
      GetRelativePath(DialogStartFolders().libraryPath.c_str(), choice->containerPath.c_str());
  std::string text = (relative ? *relative : choice->containerPath) + choice->name;
  FreeStoreItemChoice(choice);
  return text;
}

void ButtonCell(HWND dialog, EditAttributesState& state, int row) {
  const std::string name = CellText(state.grid, kNameColumn, row);
  std::optional<std::string> text;
  // Keeps the dialog from taking input while a chooser is open. It is enabled again before the
  // early return below, otherwise cancelling the chooser would leave it dead.
  EnableWindow(dialog, FALSE);
  if (pl3::EqualsNoCase(name, "3dmodel")) text = ChooseModel(dialog);
  else if (pl3::EqualsNoCase(name, "footprint")) text = ChooseLibraryItem(dialog, "pcbsymbol");
  else if (pl3::EqualsNoCase(name, "default_package")) text = ChooseLibraryItem(dialog, "package");
  else MessageBeep(0);
  EnableWindow(dialog, TRUE);
  if (!text) return;
  CellBoxSetCellText(state.grid, kValueColumn, row, text->c_str());
  EnableApply(dialog, true);
}

// The widths are read from the grid, so they are saved before EndDialog lets the window go. This
// runs for Cancel too: column widths are kept even when the edits are not.
void Close(HWND dialog, EditAttributesState& state, INT_PTR result) {
  SaveColumns(state);
  EndDialog(dialog, result);
}

// Accepts the standard IDOK and IDCANCEL beside the dialog's own button ids, as the keyboard can
// produce the standard ones. Cancel goes through WM_CLOSE, so that the button, Escape and the
// title bar share one way out with result 0.
void OnCommand(HWND dialog, EditAttributesState& state, int id) {
  switch (id) {
    case kNewAttributeButton: NewAttribute(dialog, state); break;
    case kDeleteAttributeButton: DeleteAttribute(dialog, state); break;
    case kApplyAttributesButton: Apply(dialog, state); break;
    case kAttributesOk:
    case IDOK:
      Apply(dialog, state);
      Close(dialog, state, 1);
      break;
    case kAttributesCancel:
    case IDCANCEL:
      SendMessageA(dialog, WM_CLOSE, 0, 0);
      break;
    default: break;
  }
}

// ---- Enter New Attribute ---------------------------------------------------------------------

const DialogControl kNewAttributeControls[] = {
    {"STATIC", -1, "Name", 7, 9, 30, 8, SS_LEFT},
    {"COMBOBOX", kNewAttributeName, "", 40, 7, 140, 80, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP},
    {"STATIC", -1, "Value", 7, 27, 30, 8, SS_LEFT},
    {"EDIT", kNewAttributeValue, "", 40, 25, 140, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 45, 46, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 105, 46, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kNewAttributeDlg{nullptr, kEnterNewAttributeDialogId, "Enter New Attribute", 0, 0, 188, 67,
                                      DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kNewAttributeControls};

NewAttributeBlock* NewBlockOf(HWND dialog) {
  return reinterpret_cast<NewAttributeBlock*>(GetWindowLongPtr(dialog, DWLP_USER));
}

// The characters the completion has beyond the typed text.
std::string CompletionRest(HWND dialog) {
  const NewAttributeBlock* block = NewBlockOf(dialog);
  const char* name = block ? FindCompletionName(dialog, block->names) : nullptr;
  if (!name) return {};
  // With "fo" typed and "footprint" found, the rest is "otprint". A name typed in full leaves
  // nothing.
  const std::size_t typed = DialogText(dialog, kNewAttributeName).size();
  return std::strlen(name) > typed ? std::string(name + typed) : std::string();
}

void AcceptNewAttribute(HWND dialog) {
  NewAttributeBlock* block = NewBlockOf(dialog);
  const std::string name = DialogText(dialog, kNewAttributeName);
  // An empty name keeps the dialog open; an empty value is accepted and handed on as null, which
  // NewAttribute turns back into an empty text.
  if (name.empty()) {
    ShowMessageEx(dialog, "Error - you cannot enter an empty attribute name", "Add new attribute",
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (block) {
    const std::string value = DialogText(dialog, kNewAttributeValue);
    block->name = HeapCopy(name);
    block->value = value.empty() ? nullptr : HeapCopy(value);
  }
  EndDialog(dialog, 1);
}

// ---- Enter Text ---------------------------------------------------------------------------------

const DialogControl kEnterTextControls[] = {
    {"STATIC", kEnterTextPrompt, "", 7, 7, 180, 10, SS_LEFT},
    {"EDIT", kEnterTextField, "", 7, 20, 180, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 17, 40, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kEnterTextAll, "All", 72, 40, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 127, 40, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kAskTextDlg{nullptr, kEnterTextDialogId, "Enter Text", 0, 0, 194, 62,
                                 DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kEnterTextControls};

// The first three pointers are borrowed from AskText's caller. The answer is a heap string, null
// as long as the user has not confirmed.
struct AskTextBlock {
  const char* caption;
  const char* prompt;
  const char* initial;
  char* answer;
};

AskTextBlock* AskTextOf(HWND dialog) { return reinterpret_cast<AskTextBlock*>(GetWindowLongPtr(dialog, DWLP_USER)); }

INT_PTR InitialiseAskText(HWND dialog, LPARAM parameter) {
  auto* block = reinterpret_cast<AskTextBlock*>(parameter);
  SetWindowLongPtr(dialog, DWLP_USER, parameter);
  // Without a block there is nowhere to put an answer, so the dialog ends with 0, the same as no
  // answer.
  if (!block) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  if (block->caption) SetWindowText(dialog, block->caption);
  SetDlgItemText(dialog, kEnterTextPrompt, block->prompt ? block->prompt : "");
  SetDlgItemText(dialog, kEnterTextField, block->initial ? block->initial : "");
  // Selects the whole initial text, so that typing replaces it.
  SendDlgItemMessage(dialog, kEnterTextField, EM_SETSEL, 0, -1);
  SetFocus(GetDlgItem(dialog, kEnterTextField));
  // FALSE tells the dialog manager that the focus has been set here; TRUE would let it choose the
  // control itself.
  return FALSE;
}

void AcceptAskText(HWND dialog) {
  if (AskTextBlock* block = AskTextOf(dialog)) block->answer = HeapCopy(DialogText(dialog, kEnterTextField));
  EndDialog(dialog, 1);
}

constexpr pl3::OkCancelSteps kAskTextSteps{&InitialiseAskText, &AcceptAskText};

INT_PTR CALLBACK AskTextDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // "All" answers with an empty text.
  if (message == WM_COMMAND && LOWORD(wParam) == kEnterTextAll) {
    // An allocated empty string and not null: AskText takes null for no answer and would return
    // the initial text. OK with an empty field gives the same result.
    if (AskTextBlock* block = AskTextOf(dialog)) block->answer = HeapCopy(std::string());
    EndDialog(dialog, 1);
    return TRUE;
  }
  return pl3::OkCancelDialogProc(kAskTextSteps, dialog, message, wParam, lParam);
}

// Registers the three templates during static initialisation. The chain stops at the first
// registration that fails.
const bool kRegistered = pl3::RegisterDialogTemplate(&kEditAttributesDlg) &&
                         pl3::RegisterDialogTemplate(&kNewAttributeDlg) && pl3::RegisterDialogTemplate(&kAskTextDlg);

}  // namespace

// Three cases: a set with saved widths uses them; a set still empty is filled with two equal
// shares of the grid's client width, which later openings then reuse; an unknown set gives each
// column 100. The grid must already have its final size, since the shares are measured from it.
void SetUpNameValueColumns(HWND grid, int columnSet) {
  ColumnWidthEntry** set = ColumnWidthSet(columnSet);
  if (set && !*set) {
    RECT area{};
    GetClientRect(grid, &area);
    static const float kHalves[2] = {0.5f, 0.5f};
    *set = ScaleColumnWidths(2, kHalves, area.right - area.left);
  }
  const ColumnWidthEntry* widths = set ? *set : nullptr;
  CellBoxAddColumn(grid, {kNameColumn, widths ? widths[0].width : 100, kCellFixed, kCellFixed, "Name"});
  CellBoxAddColumn(grid, {kValueColumn, widths ? widths[1].width : 100, kCellText, kCellText, "Value"});
}

void SaveNameValueColumns(HWND grid, int columnSet) {
  ColumnWidthEntry** set = ColumnWidthSet(columnSet);
  if (!set || !*set || !grid) return;
  for (int column = 0; column < 2; ++column) {
    // Starts from the stored width, so a grid that leaves the structure untouched changes nothing.
    // A width of zero or less is not stored, as it would hide the column the next time.
    CellBoxColumnWidth width{column, (*set)[column].width};
    CellBoxGetColumnWidth(grid, &width);
    if (width.width > 0) (*set)[column] = {static_cast<std::uint32_t>(column), width.width};
  }
  SaveColumnWidths(columnSet);
}

INT_PTR CALLBACK EditAttributesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  EditAttributesState* state = StateOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      auto* block = reinterpret_cast<EditAttributesBlock*>(lParam);
      if (!block) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      state = new EditAttributesState{block, GetDlgItem(dialog, kAttributeGrid), {}};
      SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
      SetWindowText(dialog, block->caption);
      CellBoxInitialise(state->grid, 0);
      SetUpColumns(*state);
      FillRows(*state);
      // Comes after the rows are filled, so that a change notice sent while filling cannot leave
      // Apply enabled.
      EnableApply(dialog, false);
      SetFocus(state->grid);
      return FALSE;
    }
    case WM_NOTIFY: {
      const auto* note = reinterpret_cast<const NMCELLBOX*>(lParam);
      // Notices can arrive before the state exists or from another control; those are passed over.
      if (!state || !note || static_cast<int>(note->hdr.idFrom) != kAttributeGrid) return FALSE;
      if (note->hdr.code == kCellChanged) EnableApply(dialog, true);
      if (note->hdr.code == kCellButtonClicked) ButtonCell(dialog, *state, note->row);
      return TRUE;
    }
    case WM_COMMAND:
      if (!state) return FALSE;
      OnCommand(dialog, *state, LOWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      if (state) Close(dialog, *state, 0);
      else EndDialog(dialog, 0);
      return TRUE;
    case WM_KEYDOWN:
      // Escape in the grid with no cell being edited (the grid keeps every
      // key and hands this one on): Cancel, as anywhere else in the dialog.
      if (wParam != VK_ESCAPE) return FALSE;
      SendMessageA(dialog, WM_CLOSE, 0, 0);
      return TRUE;
    case WM_DESTROY:
      if (state) {
        for (AttributeRow& row : state->rows) ReleaseTower(&row.attribute);
        delete state;
        // Messages that still follow WM_DESTROY then find a null state and not the deleted one.
        SetWindowLongPtr(dialog, DWLP_USER, 0);
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// Brings the item in line with the grid in two phases and returns 1 if anything changed. First, a
// user attribute without a row is deleted, and one whose value differs from its row is deleted and
// made again. Then the rows marked new are created. Example: the item has A=1 and B=2, the grid
// A=1, B=3 and a new C=4. Pass one keeps A and replaces B, pass two finds nothing to do, and then
// C is added.
int ApplyAttributeRows(HWND dialog, const Tower* item) {
  EditAttributesState* state = StateOf(dialog);
  if (!state || !item) return 0;
  int changed = 0;
  // Each deletion starts the search over the item's attributes again. Every
  // pass removes an attribute or gives one its row's value, so the passes are
  // bounded; the bound only guards against names that clash.
  std::size_t passes = 0;
  // With 3 rows the bound is 4 * 4 + 64 = 80 passes.
  for (bool again = true; again && passes++ < 4 * (state->rows.size() + 1) + 64;) {
    again = false;
    Tower* attributes = GetChildTower(item, Type_Attribute);
    while (attributes && FindNextEntity(attributes)) {
      if (!IsUserAttribute(attributes)) continue;
      const Entity* attribute = TowerEntity(attributes);
      int shownIn = -1;
      for (int row = 0; row < RowCount(state->grid) && shownIn < 0; ++row) {
        const AttributeRow* data = RowOf(*state, row);
        if (data && data->attribute && TowerEntity(data->attribute) == attribute) shownIn = row;
      }
      std::string name, value;
      ReadUserAttribute(attributes, &name, &value);
      const std::string shown = shownIn < 0 ? std::string() : CellText(state->grid, kValueColumn, shownIn);
      // An unchanged value leaves the attribute alone. This also ends the passes, because a
      // replaced attribute now matches its row.
      if (shownIn >= 0 && shown == value) continue;
      // Must come before the deletion, while the row's tower still stands on an existing entity.
      // It also leaves the row's attribute null, so the assignment below loses no tower.
      ForgetAttribute(*state, attribute);
      DeleteEntity(attributes);
      // Uses the stored name and not the cell's, whose letter case ShownName has changed. Name and
      // value were copied earlier, so they survive the deletion.
      if (shownIn >= 0) RowOf(*state, shownIn)->attribute = SetUserAttribute(item, name.c_str(), shown.c_str());
      changed = 1;
      again = true;
      break;
    }
    ReleaseTower(&attributes);
  }
  for (int row = 0; row < RowCount(state->grid); ++row) {
    AttributeRow* data = RowOf(*state, row);
    if (!data || !(data->flags & kRowNew)) continue;
    // Cleared so that a second Apply does not create the attribute again; from then on the row is
    // compared like the others through its attribute.
    data->flags &= ~kRowNew;
    ReleaseTower(&data->attribute);
    // The name comes from the cell and so in its shown form: "partNo" is passed on as "Partno".
    data->attribute = SetUserAttribute(item, CellText(state->grid, kNameColumn, row).c_str(),
                                       CellText(state->grid, kValueColumn, row).c_str());
    changed = 1;
  }
  return changed;
}

std::uint32_t ShowEditAttributesDialog(HWND owner, const Tower* item, const char* caption) {
  (void)kRegistered;
  EditAttributesBlock block{};
  // The block starts zeroed and at most size - 1 characters are copied, so a long caption is cut
  // but stays terminated.
  std::strncpy(block.caption, caption ? caption : "", sizeof block.caption - 1);
  block.item = item;
  const INT_PTR result = DialogBoxParam(nullptr, MAKEINTRESOURCE(kEditAttributesDialogId), owner,
                                        &EditAttributesDlgProc, reinterpret_cast<LPARAM>(&block));
  // A negative result means that the dialog could not be run. Otherwise the changed mark counts
  // and not the way the dialog was closed, because Apply may have written before a Cancel.
  return result < 0 ? 0 : block.changed;
}

// The first match in list order wins. The returned pointer belongs to the list and must not be
// freed or used after it.
const char* FindCompletionName(HWND dialog, const AttributeNameList* list) {
  const std::string typed = DialogText(dialog, kNewAttributeName);
  for (const AttributeNameList* node = list; node; node = node->next)
    if (MatchesTypedPrefix(typed.c_str(), node->name)) return node->name;
  return nullptr;
}

INT_PTR InitialiseNewAttribute(HWND dialog, LPARAM parameter) {
  const auto* block = reinterpret_cast<const NewAttributeBlock*>(parameter);
  SetWindowLongPtr(dialog, DWLP_USER, parameter);
  SubclassTypeAheadBox(dialog, kNewAttributeName);
  for (const AttributeNameList* node = block ? block->names : nullptr; node; node = node->next)
    SendDlgItemMessage(dialog, kNewAttributeName, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node->name));
  SetFocus(GetDlgItem(dialog, kNewAttributeName));
  return FALSE;
}

// The type-ahead box's questions about the completion of what was typed.
INT_PTR AnswerTypeAhead(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kTypeAheadHasCompletion: {
      const NewAttributeBlock* block = NewBlockOf(dialog);
      // A dialog procedure's return value just says whether the message was handled; the answer
      // itself travels in DWLP_MSGRESULT.
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, block && FindCompletionName(dialog, block->names) ? 1 : 0);
      return TRUE;
    }
    case kTypeAheadCompletionLength:
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, static_cast<LONG_PTR>(CompletionRest(dialog).size()));
      return TRUE;
    case kTypeAheadCopyCompletion: {
      auto* buffer = reinterpret_cast<char*>(lParam);
      const std::string rest = CompletionRest(dialog);
      if (buffer && wParam > 0) {
        // wParam is the buffer size with its terminator: a size of 4 and the rest "otprint" give
        // "otp" and a zero. The answer is still 1 when the text was cut.
        const std::size_t n = std::min(rest.size(), static_cast<std::size_t>(wParam - 1));
        std::memcpy(buffer, rest.data(), n);
        buffer[n] = '\0';
      }
      SetWindowLongPtr(dialog, DWLP_MSGRESULT, rest.empty() ? 0 : 1);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

constexpr pl3::OkCancelSteps kNewAttributeSteps{&InitialiseNewAttribute, &AcceptNewAttribute, &AnswerTypeAhead};

INT_PTR CALLBACK EnterNewAttributeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kNewAttributeSteps, dialog, message, wParam, lParam);
}

// After a result of 1 the block's name and value are heap strings that the caller frees, as
// NewAttribute does; the value may be null.
INT_PTR ShowEnterNewAttributeDialog(HWND owner, NewAttributeBlock* block) {
  (void)kRegistered;
  return DialogBoxParam(nullptr, MAKEINTRESOURCE(kEnterNewAttributeDialogId), owner, &EnterNewAttributeDlgProc,
                        reinterpret_cast<LPARAM>(block));
}

// Returns a new heap string after OK or "All", even if the text was not changed, and otherwise the
// initial pointer itself. A caller that frees the result has to compare the two pointers to know
// which it holds.
char* AskText(const char* caption, const char* prompt, char* initial) {
  (void)kRegistered;
  AskTextBlock block{caption, prompt, initial, nullptr};
  HWND owner = ActiveWindowData && ActiveWindowData->Window ? static_cast<HWND>(ActiveWindowData->Window) : FrameWindow;
  const INT_PTR result =
      DialogBoxParam(nullptr, MAKEINTRESOURCE(kEnterTextDialogId), owner, &AskTextDlgProc, reinterpret_cast<LPARAM>(&block));
  if (result == 1 && block.answer) return block.answer;
  std::free(block.answer);
  return initial;
}
