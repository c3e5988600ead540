// The Function Table Editor (dialog 190) with New Function (1171) and Edit
// Function Name (1170), and the command table's way in.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_seams.h"
#include "app/core_utilities.h"
#include "app/dialog_routines.h"
#include "edit/window_data.h"
#include "geometry/natural_order.h"
#include "library/function_table.h"
#include "library/pin_dialogs.h"
#include "objects/design_walks.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/responder.h"
#include "store/document_filing.h"
#include "store/document_titles.h"
#include "store/tower.h"

namespace {

constexpr int kRowHeight = 16;
// The edit mode of a window while a modal library dialog runs over it.
constexpr std::uint8_t kModeLibraryDialog = 89;
constexpr const char kNoTable[] = "Unable to locate FunctionDefTower";

// The list is owner-drawn without LBS_HASSTRINGS, so each item is a bare pointer to a heap copy of
// a name. That is why the dialog procedure has to compare, draw and free the items itself.
// LBS_NOTIFY brings the double click and LBS_WANTKEYBOARDINPUT the Delete key.
const DialogControl kTableControls[] = {
    {"LISTBOX", kFunctionList, "", 7, 7, 150, 150,
     LBS_OWNERDRAWFIXED | LBS_SORT | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT | LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
         WS_BORDER | WS_TABSTOP},
    {"BUTTON", kFunctionNew, "New...", 165, 7, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kFunctionEdit, "Edit...", 165, 25, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kFunctionDelete, "Delete", 165, 43, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kFunctionImport, "Import...", 165, 67, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kFunctionExport, "Export...", 165, 85, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kFunctionClose, "Close", 165, 143, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTableTemplate{nullptr, kFunctionTableDialogId, "Function Table Editor", 0, 0, 222, 164,
                                    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kTableControls};

// There is no default and no Cancel button here; Enter and Escape are handled by
// NewFunctionEditProc on the edit box.
const DialogControl kNewControls[] = {
    {"STATIC", -1, "New", 7, 9, 20, 9, SS_LEFT},
    {"EDIT", kFunctionNewName, "", 30, 7, 120, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kFunctionAdd, "Add", 157, 7, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kNewTemplate{nullptr, kNewFunctionDialogId, "New Function", 0, 0, 204, 28,
                                  DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kNewControls};

const DialogControl kEditControls[] = {
    {"STATIC", -1, "Previous", 7, 9, 36, 9, SS_LEFT},
    {"STATIC", kFunctionPrevious, "", 46, 9, 120, 9, SS_LEFT},
    {"STATIC", -1, "New", 7, 27, 36, 9, SS_LEFT},
    {"EDIT", kFunctionNewName, "", 46, 25, 120, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 60, 46, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 116, 46, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kEditTemplate{nullptr, kEditFunctionDialogId, "Edit Function Name", 0, 0, 174, 67,
                                   DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kEditControls};

// Runs during static initialisation, before a dialog can ask for its template. The && chain stops
// at the first failure, so later templates are then not registered.
const bool kTableDialogsRegistered = pl3::RegisterDialogTemplate(&kTableTemplate) && pl3::RegisterDialogTemplate(&kNewTemplate) &&
                         pl3::RegisterDialogTemplate(&kEditTemplate);

// Lives on the stack of RunFunctionTableEditor for the whole modal run. The table dialog and the
// New Function dialog both keep a pointer to it in DWLP_USER. The design is borrowed; the table
// Tower is owned and released after the dialog ends.
struct TableState {
  const Tower* design = nullptr;
  Tower* table = nullptr;
  HWND dialog = nullptr;
  // The names the table held when the dialog opened: the dialog's result
  // says whether they changed, so that a table only looked at (or made
  // empty by the opening) leaves its design unchanged.
  std::vector<std::string> namesAtOpening;
};

// The dialog's result: 1 when the table's functions changed while it ran.
void EndTableDialog(HWND dialog, const TableState& state) {
  // Compares the names in store order, so adding X and deleting it again gives 0, while deleting a
  // name and adding it back at another position gives 1.
  EndDialog(dialog, FunctionNames(state.table) != state.namesAtOpening ? 1 : 0);
}

// What Edit Function Name takes and gives.
struct FunctionRename {
  // Borrowed from the string in EditSelected, which outlives the dialog.
  const char* previous;
  char name[kFunctionNameLimit + 1];
};

// Null until WM_INITDIALOG has stored the pointer, so messages that arrive earlier must allow for
// that.
TableState* TableStateOf(HWND dialog) { return reinterpret_cast<TableState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }
HWND ListOf(HWND dialog) { return GetDlgItem(dialog, kFunctionList); }

void FillList(HWND dialog, const TableState& state) {
  HWND list = ListOf(dialog);
  // Clearing the list sends WM_DELETEITEM for its items, which frees the old copies before new
  // ones go in.
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& name : FunctionNames(state.table)) {
    char* copy = DuplicateString(name.c_str());
    if (SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(copy)) < 0) std::free(copy);
  }
}

// The name still belongs to the list: it is gone once its item is deleted, so copy it if it is
// needed longer. Without a selection the index is negative and the result null.
const char* SelectedName(HWND dialog, LRESULT* index) {
  HWND list = ListOf(dialog);
  *index = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (*index < 0) return nullptr;
  return reinterpret_cast<const char*>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(*index), 0));
}

void DrawItem(const TableState& state, const DRAWITEMSTRUCT* item) {
  // An item number of -1 means the list is empty and only the focus changed, so there is no name
  // to draw.
  if (!item || item->itemID == static_cast<UINT>(-1)) return;
  const char* name = reinterpret_cast<const char*>(item->itemData);
  HDC dc = item->hDC;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  FillRect(dc, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  RECT text = item->rcItem;
  text.left += 2;
  const COLORREF inUse = kFunctionInUseColour;
  // Looked up in the design at each paint and not cached, so a repaint is enough to show a change.
  // A selected row keeps the highlight text colour even if its function is in use.
  const bool used = name && IsFunctionInUse(name, state.design);
  constexpr UINT kFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  DrawListItemText(dc, name, &text, selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT,
                   used && !selected ? kListTextGivenColour : 0, &inUse, kFormat);
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &item->rcItem);
}

// ---- New Function (1171) ------------------------------------------------------------------

LRESULT CALLBACK NewFunctionEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_USERDATA));
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    SendMessageA(GetParent(edit), WM_COMMAND, wParam == VK_RETURN ? kFunctionAdd : IDCANCEL, 0);
    return 0;
  }
  // The key press was already handled as WM_KEYDOWN; its character must not reach the single-line
  // edit, which would beep.
  if (message == WM_CHAR && (wParam == '\r' || wParam == 27)) return 0;
  return previous ? CallWindowProcA(previous, edit, message, wParam, lParam) : 0;
}

void AddTypedFunctions(HWND dialog) {
  auto* state = reinterpret_cast<TableState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  char text[kFunctionNameLimit + 1] = "";
  GetDlgItemTextA(dialog, kFunctionNewName, text, sizeof text);
  if (!state || !state->table) {
    MessageBox(dialog, kNoTable, "Error", MB_OK);
    return;
  }
  // Add with an empty box closes the dialog. After a real name the box is only cleared below, so
  // several names can be typed one after another.
  if (!text[0]) {
    EndDialog(dialog, 0);
    return;
  }
  // Names go into the table dialog's list, reached through state->dialog, while messages are owned
  // by this dialog. One text can make several names, such as D0 to D3 from "D[0..3]".
  AddFunctionsFromText(dialog, ListOf(state->dialog), state->table, text);
  SetDlgItemTextA(dialog, kFunctionNewName, "");
}

INT_PTR CALLBACK NewFunctionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      HWND edit = GetDlgItem(dialog, kFunctionNewName);
      SendMessageA(edit, EM_LIMITTEXT, kFunctionNameLimit, 0);
      // The inner call installs the new procedure and returns the old one, which the outer call
      // keeps in the edit's user data. A message arriving between the two finds no old procedure,
      // hence the null test in NewFunctionEditProc.
      SetWindowLongPtrA(edit, GWLP_USERDATA,
                        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NewFunctionEditProc)));
      SetFocus(edit);
      // FALSE tells the dialog manager to leave the focus set by hand.
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        // No button has this id, but the dialog manager sends IDOK for Enter when a dialog has no
        // default button.
        case IDOK:
        case kFunctionAdd: AddTypedFunctions(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

// ---- Edit Function Name (1170) ------------------------------------------------------------

INT_PTR CALLBACK EditFunctionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* rename = reinterpret_cast<FunctionRename*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      rename = reinterpret_cast<FunctionRename*>(lParam);
      SetDlgItemTextA(dialog, kFunctionPrevious, rename ? rename->previous : "");
      SendDlgItemMessageA(dialog, kFunctionNewName, EM_LIMITTEXT, kFunctionNameLimit, 0);
      SetDlgItemTextA(dialog, kFunctionNewName, rename ? rename->previous : "");
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && rename) {
        GetDlgItemTextA(dialog, kFunctionNewName, rename->name, sizeof rename->name);
        // An empty name is refused with a beep and the dialog stays open, so a result of 1 always
        // comes with some text in rename->name.
        if (!rename->name[0]) {
          MessageBeep(0);
          return TRUE;
        }
        EndDialog(dialog, 1);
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

// ---- The editor's commands ---------------------------------------------------------------

void EditSelected(HWND dialog, TableState& state) {
  LRESULT index = -1;
  const char* selected = SelectedName(dialog, &index);
  if (!selected) {
    MessageBeep(0);
    return;
  }
  // A copy is needed because the list's own string is freed by LB_DELETESTRING below, while the
  // old name serves the dialog and the comparison.
  const std::string previous = selected;
  FunctionRename rename{previous.c_str(), ""};
  if (DialogBoxParamA(nullptr, MAKEINTRESOURCE(kEditFunctionDialogId), dialog, &EditFunctionDlgProc,
                      reinterpret_cast<LPARAM>(&rename)) != 1 ||
      previous == rename.name)
    return;
  // Renaming CLK to CK first gives the pins CK, then takes CLK out of the table and the list, and
  // last adds CK. The index is still right at the deletion because nothing has changed the list
  // since it was read. AddFunctionsFromText also records the design change and repaints.
  RenamePinFunctions(state.design, previous.c_str(), rename.name);
  DeleteFunction(state.table, previous.c_str());
  SendMessageA(ListOf(dialog), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  AddFunctionsFromText(dialog, ListOf(dialog), state.table, rename.name);
}

void DeleteSelected(HWND dialog, TableState& state) {
  LRESULT index = -1;
  const char* selected = SelectedName(dialog, &index);
  if (!state.table) {
    MessageBox(dialog, kNoTable, "Delete Function", MB_OK);
    return;
  }
  if (!selected) {
    MessageBox(dialog, "Nothing is selected.", "Delete Function", MB_OK);
    return;
  }
  if (IsFunctionInUse(selected, state.design)) {
    MessageBox(dialog, "Function is in use.", "Delete Function", MB_OK);
    return;
  }
  // The table record goes before the list item, because selected points to the item's string and
  // is freed with it.
  DeleteFunction(state.table, selected);
  RecordDesignChange();
  SendMessageA(ListOf(dialog), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void Import(HWND dialog, TableState& state) {
  EnableWindow(dialog, FALSE);
  StoreItemChoice* choice = ChooseAndOpenStoreItem(dialog, "functiontable", 1, state.design);
  // Enabled again before the null test, so that cancelling the choice does not leave the dialog
  // dead to input.
  EnableWindow(dialog, TRUE);
  if (!choice) return;
  const bool alreadyOpen = FilingAlreadyOpen();
  Tower* imported = choice->document;
  // Takes the document out of the choice before the choice is freed, so the Tower stays usable for
  // the import.
  choice->document = nullptr;
  FreeStoreItemChoice(choice);
  if (ImportFunctionTable(dialog, state.design, &state.table, imported)) RecordDesignChange();
  // Only after the names have been read may the loaded document be deleted, and not when
  // FilingAlreadyOpen reported true. The Tower is released in both cases.
  if (!alreadyOpen && imported) DeleteEntity(imported);
  ReleaseTower(&imported);
  if (!state.table) {
    MessageBox(dialog, kNoTable, "Error", MB_OK);
    return;
  }
  FillList(dialog, state);
}

BOOL OnCommand(HWND dialog, TableState& state, WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case kFunctionNew:
      DialogBoxParamA(nullptr, MAKEINTRESOURCE(kNewFunctionDialogId), dialog, &NewFunctionDlgProc,
                      reinterpret_cast<LPARAM>(&state));
      return TRUE;
    case kFunctionList:
      if (HIWORD(wParam) == LBN_DBLCLK) EditSelected(dialog, state);
      return TRUE;
    case kFunctionEdit: EditSelected(dialog, state); return TRUE;
    case kFunctionDelete: DeleteSelected(dialog, state); return TRUE;
    case kFunctionImport: Import(dialog, state); return TRUE;
    case kFunctionClose:
    // Close, Escape and WM_CLOSE all end through EndTableDialog, so the result tells of a change
    // whichever way the user leaves.
    case IDCANCEL: EndTableDialog(dialog, state); return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK FunctionTableDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    auto* state = reinterpret_cast<TableState*>(lParam);
    if (!state) return TRUE;
    state->dialog = dialog;
    // Must come before the names are noted and the list is filled, since both read this table. A
    // table made here starts empty.
    state->table = GetOrCreateFunctionTable(state->design);
    state->namesAtOpening = FunctionNames(state->table);
    FillList(dialog, *state);
    EnableWindow(GetDlgItem(dialog, kFunctionExport), FALSE);
    return TRUE;
  }
  TableState* state = TableStateOf(dialog);
  if (!state) return FALSE;
  switch (message) {
    case WM_MEASUREITEM:
      if (auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) m->itemHeight = kRowHeight;
      return TRUE;
    case WM_COMPAREITEM: {
      const auto* c = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
      const char* a = c ? reinterpret_cast<const char*>(c->itemData1) : nullptr;
      const char* b = c ? reinterpret_cast<const char*>(c->itemData2) : nullptr;
      // A missing name sorts before a present one and two missing names are equal. The order below
      // is reduced to -1, 0 or 1, the values WM_COMPAREITEM expects.
      if (!a || !b) return a ? 1 : (b ? -1 : 0);
      const int order = pl3::CompareNamesNatural(a, b);
      return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    case WM_DRAWITEM: DrawItem(*state, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_DELETEITEM:
      // The one place where names held by the list are freed, whether an item is deleted, the list
      // is refilled or the dialog is destroyed. Every item must therefore be a heap copy of its
      // own.
      if (const auto* deleted = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam))
        std::free(reinterpret_cast<char*>(deleted->itemData));
      return TRUE;
    case WM_VKEYTOITEM:
      if (LOWORD(wParam) == VK_DELETE) {
        DeleteSelected(dialog, *state);
        // Tells the list box that the key is fully handled and that it should do nothing more with
        // it.
        return -2;
      }
      return static_cast<BOOL>(HandleListBoxKey(reinterpret_cast<HWND>(lParam), LOWORD(wParam), 0, dialog));
    case WM_CLOSE: EndTableDialog(dialog, *state); return TRUE;
    case WM_COMMAND: return OnCommand(dialog, *state, wParam);
    default: return FALSE;
  }
}

}  // namespace

int RunFunctionTableEditor(HWND owner, const Tower* design) {
  (void)kTableDialogsRegistered;
  if (!design) return 0;
  TableState state;
  state.design = design;
  const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCE(kFunctionTableDialogId), owner,
                                         &FunctionTableDlgProc, reinterpret_cast<LPARAM>(&state));
  // The dialog has closed by now, so its last messages no longer need the state.
  ReleaseTower(&state.table);
  return static_cast<int>(result);
}

void OpenFunctionEditor(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  // Set around the modal run, whose message loop can still deliver messages to this window.
  // Afterwards the mode is 0, whatever it was before.
  w->EditMode = kModeLibraryDialog;
  if (RunFunctionTableEditor(window, w->design)) RecordDesignChange();
  w->EditMode = 0;
}
