/*
 * Edits three name lists of a Schematic in one modal dialog. The list boxes hold the working copy:
 * they are filled at the start, Add and Delete change the boxes alone, and OK writes all three
 * back, so Cancel has nothing to undo. One table ties each list box to its buttons and record
 * code, and drives filling, saving and button handling. The dialog procedures reach the Schematic
 * and the name being entered through two globals, set just before the modal call and cleared after
 * it.
 */
#include "schematic/inheritance_dialog.h"

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/ok_cancel_dialog.h"
#include "platform/reset_hooks.h"
#include "schematic/package_attributes.h"
#include "schematic/schematic_records.h"

namespace {

struct ListColumn {
  int list;
  int add;
  int remove;
  std::uint16_t code;
};
// A further column needs a row here and its controls in the template below; the loops over this
// table do the rest.
const ListColumn kColumns[] = {
    {kStrictNamesList, kAddStrictName, kDeleteStrictName, Type_StrictAttributeList},
    {kSymbolNamesList, kAddSymbolName, kDeleteSymbolName, Type_SymbolInheritList},
    {kPackageNamesList, kAddPackageName, kDeletePackageName, Type_PackageInheritList},
};

const DialogControl kControls[] = {
    {"STATIC", -1, "Strict attributes", 7, 7, 110, 10, SS_LEFT},
    {"STATIC", -1, "Not inherited from symbols", 124, 7, 110, 10, SS_LEFT},
    {"STATIC", -1, "Not inherited from packages", 241, 7, 110, 10, SS_LEFT},
    {"LISTBOX", kStrictNamesList, "", 7, 19, 110, 110, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"LISTBOX", kSymbolNamesList, "", 124, 19, 110, 110, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"LISTBOX", kPackageNamesList, "", 241, 19, 110, 110, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kAddStrictName, "Add...", 7, 133, 52, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kDeleteStrictName, "Delete", 65, 133, 52, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kAddSymbolName, "Add...", 124, 133, 52, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kDeleteSymbolName, "Delete", 182, 133, 52, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kAddPackageName, "Add...", 241, 133, 52, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kDeletePackageName, "Delete", 299, 133, 52, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 241, 155, 52, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 299, 155, 52, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{"ATTRIBUTEINHERITDLG", 0, "Attribute Inheritance", 0, 0, 358, 176,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
// Runs during static initialisation, so the template is registered under its name before the
// dialog is opened.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

const DialogControl kNameControls[] = {
    {"STATIC", -1, "Attribute name", 7, 7, 180, 10, SS_LEFT},
    {"EDIT", kInheritNameEdit, "", 7, 20, 180, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 40, 40, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 100, 40, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kNameTemplate{"INHERITNAMEDLG", 0, "Attribute Name", 0, 0, 194, 62,
                                   DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kNameControls};
const bool kNameRegistered = pl3::RegisterDialogTemplate(&kNameTemplate);

// Both pointers are borrowed: the Schematic is the caller's and the string is a local of AddName,
// so neither may outlive its modal call.
const Tower* g_schematic = nullptr;
std::string* g_name = nullptr;
void ResetInheritanceDialog() {
  g_schematic = nullptr;
  g_name = nullptr;
}
const bool g_resetRegistered = pl3::RegisterGlobalReset(&ResetInheritanceDialog);

// ---- The name entry ----------------------------------------------------------------

INT_PTR InitialiseName(HWND dialog, LPARAM) {
  // One byte of the 4,096 is kept for the terminating NUL, which leaves 4,095 to type.
  SendDlgItemMessage(dialog, kInheritNameEdit, EM_LIMITTEXT, kInheritNameSize - 1, 0);
  SetFocus(GetDlgItem(dialog, kInheritNameEdit));
  // FALSE keeps the focus just set; TRUE would let the dialog manager choose the control.
  return FALSE;
}

void AcceptName(HWND dialog) {
  std::vector<char> text(kInheritNameSize, '\0');
  GetDlgItemText(dialog, kInheritNameEdit, text.data(), kInheritNameSize);
  // An empty entry leaves the dialog open for another try.
  if (!text[0]) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  if (g_name) *g_name = text.data();
  EndDialog(dialog, 1);
}

constexpr pl3::OkCancelSteps kNameSteps{&InitialiseName, &AcceptName};

INT_PTR CALLBACK InheritNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kNameSteps, dialog, message, wParam, lParam);
}

// ---- The lists ---------------------------------------------------------------------

std::vector<std::string> ListEntries(HWND list) {
  std::vector<std::string> names;
  const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const auto length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // LB_GETTEXTLEN answers a negative LB_ERR on failure, and such an entry is left out.
    if (length < 0) continue;
    // The reported length leaves out the NUL: "Value" reports 5 and gets a buffer of 6.
    std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    names.emplace_back(text.data());
  }
  return names;
}

void Initialise(HWND dialog) {
  for (const ListColumn& column : kColumns) {
    HWND list = GetDlgItem(dialog, column.list);
    for (const std::string& name : ReadInheritList(g_schematic, column.code)) {
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
  }
}

// Each list is written from what its box now holds, including lists the user did not touch.
void Accept(HWND dialog) {
  for (const ListColumn& column : kColumns) {
    WriteInheritList(g_schematic, column.code, ListEntries(GetDlgItem(dialog, column.list)));
  }
  EndDialog(dialog, 1);
}

void AddName(HWND dialog, const ListColumn& column) {
  std::string name;
  g_name = &name;
  // Blocks until the name dialog closes; by then AcceptName has filled the local string through
  // g_name.
  const INT_PTR result = DialogBoxParam(nullptr, "INHERITNAMEDLG", dialog, &InheritNameDlgProc, 0);
  g_name = nullptr;
  if (result == 1) SendDlgItemMessage(dialog, column.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

void DeleteName(HWND dialog, const ListColumn& column) {
  // LB_GETCURSEL answers LB_ERR, a negative value, when nothing is selected.
  const auto selected = SendDlgItemMessage(dialog, column.list, LB_GETCURSEL, 0, 0);
  if (selected < 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  SendDlgItemMessage(dialog, column.list, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
}

INT_PTR CALLBACK InheritanceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    Initialise(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  if (id == IDOK) {
    Accept(dialog);
    return TRUE;
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  // Notifications from the list boxes also arrive as WM_COMMAND; their ids match no button in the
  // table, so they fall through to FALSE.
  for (const ListColumn& column : kColumns) {
    if (id == column.add) {
      AddName(dialog, column);
      return TRUE;
    }
    if (id == column.remove) {
      DeleteName(dialog, column);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

int ShowAttributeInheritanceDialog(HWND owner, const Tower* schematic) {
  (void)kRegistered;
  (void)kNameRegistered;
  if (!schematic) return 0;
  g_schematic = schematic;
  const INT_PTR result = DialogBoxParam(nullptr, "ATTRIBUTEINHERITDLG", owner, &InheritanceDlgProc, 0);
  g_schematic = nullptr;
  // DialogBoxParam answers -1 when the dialog cannot be created, so the result is compared with
  // the 1 from Accept and not just with zero.
  return result == 1 ? 1 : 0;
}
