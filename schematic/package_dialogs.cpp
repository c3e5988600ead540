// The two small dialogs of packaging: "Enter Package Name" (1143), which
// names a new package instance when automatic annotation is off, and "Edit
// Attributes" (1189), which asks for the user attributes of a symbol whose
// values still start with "?".
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/core_utilities.h"
#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/ok_cancel_dialog.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "schematic/package_attributes.h"
#include "schematic/packaging.h"
#include "store/tower.h"

namespace {

std::string FieldText(HWND dialog, int id) {
  const int length = GetWindowTextLength(GetDlgItem(dialog, id));
  // One character more than the reported length leaves room for the NUL. The string is cut at the
  // NUL afterwards, because the reported length may be larger than the text that is copied.
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  GetDlgItemText(dialog, id, text.data(), static_cast<int>(text.size()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// ---- Enter Package Name ------------------------------------------------------------

const DialogControl kNameControls[] = {
    {"STATIC", -1, "Package name:", 7, 9, 60, 10, SS_LEFT},
    {"EDIT", kPackageNameField, "", 70, 7, 100, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 34, 28, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 94, 28, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kNameTemplate{nullptr, kPackageNameDialogId, "Enter Package Name", 0, 0, 178, 50,
                                   DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kNameControls};

// Shared by AskPackageName and the steps of its dialog: initial goes in, and only AcceptName fills
// result.
struct NameDialog {
  std::string initial;
  std::string result;
};
// Points to the state on AskPackageName's stack while the modal dialog runs and is null otherwise;
// the dialog's steps use it without a check.
NameDialog* g_name = nullptr;

INT_PTR InitialiseName(HWND dialog, LPARAM) {
  SetDlgItemText(dialog, kPackageNameField, g_name->initial.c_str());
  SetFocus(GetDlgItem(dialog, kPackageNameField));
  // A selection from the end of the text to -1 is empty, so the caret stands after the proposed
  // name and typing adds to it.
  SendDlgItemMessage(dialog, kPackageNameField, EM_SETSEL, g_name->initial.size(), -1);
  // As the answer to WM_INITDIALOG, FALSE says that the focus has been set already; TRUE would let
  // the dialog manager give it to a control of its own choice.
  return FALSE;
}

void AcceptName(HWND dialog) {
  g_name->result = FieldText(dialog, kPackageNameField);
  EndDialog(dialog, 1);
}

constexpr pl3::OkCancelSteps kNameSteps{&InitialiseName, &AcceptName};

INT_PTR CALLBACK PackageNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kNameSteps, dialog, message, wParam, lParam);
}

// ---- Edit Attributes (unset values) --------------------------------------------------

const DialogControl kUnsetControls[] = {
    {"STATIC", -1, "Attributes still to be given a value:", 7, 7, 200, 10, SS_LEFT},
    {"LISTBOX", kUnsetAttributeList, "", 7, 19, 200, 70, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Value:", 7, 95, 30, 10, SS_LEFT},
    {"EDIT", kUnsetAttributeValue, "", 40, 93, 167, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 47, 113, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 117, 113, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kUnsetTemplate{nullptr, kUnsetAttributesDialogId, "Edit Attributes", 0, 0, 214, 135,
                                    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kUnsetControls};

struct UnsetRow {
  std::string name;
  std::string value;
};
struct UnsetDialog {
  std::vector<UnsetRow> rows;
  int current = -1;  // the row the value field shows
};
UnsetDialog* g_unset = nullptr;

void ResetPackageDialogs() {
  g_name = nullptr;
  g_unset = nullptr;
}
const bool g_resetRegistered = pl3::RegisterGlobalReset(&ResetPackageDialogs);
const bool kRegistered = pl3::RegisterDialogTemplate(&kNameTemplate) && pl3::RegisterDialogTemplate(&kUnsetTemplate);

// The value field goes back to the row it shows.
void KeepCurrentValue(HWND dialog) {
  if (g_unset->current >= 0 && g_unset->current < static_cast<int>(g_unset->rows.size()))
    g_unset->rows[static_cast<std::size_t>(g_unset->current)].value = FieldText(dialog, kUnsetAttributeValue);
}

void ShowRow(HWND dialog, int row) {
  // The row is stored even when it is not valid: -1, which LB_GETCURSEL gives without a selection,
  // empties the field and makes KeepCurrentValue store nothing.
  g_unset->current = row;
  const bool valid = row >= 0 && row < static_cast<int>(g_unset->rows.size());
  SetDlgItemText(dialog, kUnsetAttributeValue, valid ? g_unset->rows[static_cast<std::size_t>(row)].value.c_str() : "");
}

INT_PTR InitialiseUnset(HWND dialog, LPARAM) {
  // The list box has no LBS_SORT style, so the position of a name in the list equals its index in
  // rows. ShowRow depends on this; a sorted list would pair names with the values of other rows.
  for (const UnsetRow& row : g_unset->rows)
    SendDlgItemMessage(dialog, kUnsetAttributeList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.name.c_str()));
  SendDlgItemMessage(dialog, kUnsetAttributeList, LB_SETCURSEL, 0, 0);
  ShowRow(dialog, 0);
  SetFocus(GetDlgItem(dialog, kUnsetAttributeValue));
  return FALSE;
}

void AcceptUnset(HWND dialog) {
  // The value last typed is still only in the field; those of other rows were stored when the
  // selection left them.
  KeepCurrentValue(dialog);
  EndDialog(dialog, 1);
}

INT_PTR CALLBACK UnsetAttributesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // LBN_SELCHANGE, sent because the list has LBS_NOTIFY, arrives when the selection has moved but
  // current still names the old row. The old row's value must be kept before ShowRow overwrites
  // the field.
  if (message == WM_COMMAND && LOWORD(wParam) == kUnsetAttributeList && HIWORD(wParam) == LBN_SELCHANGE) {
    KeepCurrentValue(dialog);
    ShowRow(dialog, static_cast<int>(SendDlgItemMessage(dialog, kUnsetAttributeList, LB_GETCURSEL, 0, 0)));
    return TRUE;
  }
  static constexpr pl3::OkCancelSteps kSteps{&InitialiseUnset, &AcceptUnset};
  return pl3::OkCancelDialogProc(kSteps, dialog, message, wParam, lParam);
}

}  // namespace

// The result comes from strdup and the caller frees it. Null means that the dialog did not end
// with OK or that the name was left empty.
char* AskPackageName(HWND owner, const char* initial) {
  (void)kRegistered;
  NameDialog state;
  state.initial = initial ? initial : "";
  g_name = &state;
  const INT_PTR result =
      DialogBoxParam(nullptr, MAKEINTRESOURCE(kPackageNameDialogId), owner, &PackageNameDlgProc, 0);
  g_name = nullptr;
  if (result != 1 || state.result.empty()) return nullptr;
  return strdup(state.result.c_str());
}

void AskUnsetAttributeValues(const Tower* symbol) {
  (void)kRegistered;
  UnsetDialog state;
  std::vector<std::pair<std::string, std::string>> users = ReadUserAttributes(symbol);
  // ReadUserAttributes gives the newest first, so walking it backwards lists the attributes oldest
  // first.
  for (auto it = users.rbegin(); it != users.rend(); ++it) {
    if (!it->second.empty() && it->second[0] == '?') state.rows.push_back({it->first, it->second});
  }
  if (state.rows.empty()) return;
  // The values as they were: after OK, only rows that differ from them are written. A value left
  // as it was stays unset, and one emptied in the dialog is written as empty.
  const std::vector<UnsetRow> before = state.rows;
  g_unset = &state;
  const INT_PTR result =
      DialogBoxParam(nullptr, MAKEINTRESOURCE(kUnsetAttributesDialogId), FrameWindow, &UnsetAttributesDlgProc, 0);
  g_unset = nullptr;
  if (result != 1) return;
  bool changed = false;
  for (std::size_t i = 0; i < state.rows.size(); ++i) {
    if (state.rows[i].value == before[i].value) continue;
    Tower* a = SetUserAttribute(symbol, state.rows[i].name.c_str(), state.rows[i].value.c_str());
    ReleaseTower(&a);
    changed = true;
  }
  // However many values changed, the design change is recorded once.
  if (changed) RecordDesignChange();
}
