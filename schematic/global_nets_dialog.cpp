// Dialog 1050 "Global Nets" and its name prompt 1051 "New".
#include "schematic/global_nets_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "objects/design_walks.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/user.h"
#include "schematic/package_records.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_window_seams.h"
#include "store/tower.h"

namespace {

constexpr int kNamePrompt = 3108;
// Shared by the prompt and the buffer of AddNewName, which must agree because the prompt copies
// this many bytes.
constexpr std::size_t kNameBufferSize = 4096;

// The list box has no LBS_SORT style, so names keep the order in which they were added, and that
// is the order OK stores.
const DialogControl kListControls[] = {
    {"LISTBOX", kGlobalNetListBox, "", 7, 7, 130, 110, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kGlobalNetNewButton, "New...", 145, 7, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kGlobalNetDeleteButton, "Delete", 145, 25, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 145, 85, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 145, 103, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kListTemplate{nullptr, kGlobalNetListDialogId, "Global Nets", 0, 0, 202, 124,
                                   DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kListControls};
// The template is registered while the program's statics are set up; the dialog is later opened by
// its id alone.
const bool kListRegistered = pl3::RegisterDialogTemplate(&kListTemplate);

const DialogControl kNewControls[] = {
    {"STATIC", kNamePrompt, "Name:", 7, 9, 30, 10, SS_LEFT},
    {"EDIT", kGlobalNetNameEdit, "", 40, 7, 140, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 40, 26, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 100, 26, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kNewTemplate{nullptr, kGlobalNetNewDialogId, "New", 0, 0, 188, 47,
                                  DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kNewControls};
const bool kNewRegistered = pl3::RegisterDialogTemplate(&kNewTemplate);


// The names in stored order (a child walk meets the newest first).
std::vector<std::string> ReadGlobalNetNames(const Tower* list) {
  std::vector<std::string> names;
  Tower* t = list ? GetChildTower(list, Type_GlobalNetName) : nullptr;
  while (t && FindNextEntity(t)) names.insert(names.begin(), EntityText(t));
  ReleaseTower(&t);
  return names;
}

// "New": the name goes into the caller's buffer; an empty one beeps and the
// prompt stays. Cancel leaves the buffer empty.
INT_PTR CALLBACK NewGlobalNetDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Keeps the address of the caller's buffer with the dialog, where the OK branch fetches it.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      // Typing stops at 4095 characters, which leaves the last byte of the buffer for the
      // terminator.
      SendDlgItemMessage(dialog, kGlobalNetNameEdit, EM_LIMITTEXT, kNameBufferSize - 1, 0);
      SetFocus(GetDlgItem(dialog, kGlobalNetNameEdit));
      // FALSE tells the dialog manager that the focus has been set here; with TRUE it would set
      // the focus itself.
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          auto* buffer = reinterpret_cast<char*>(GetWindowLongPtrA(dialog, DWLP_USER));
          char entered[kNameBufferSize] = {};
          GetDlgItemText(dialog, kGlobalNetNameEdit, entered, static_cast<int>(sizeof entered));
          if (entered[0] == '\0') {
            MessageBeep(MB_ICONEXCLAMATION);
            return TRUE;
          }
          // Copies the full 4096 bytes whatever the length of the name, so the caller's buffer
          // must be at least that large.
          if (buffer) std::memcpy(buffer, entered, sizeof entered);
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

void AddNewName(HWND dialog) {
  (void)kNewRegistered;
  // The zeroed buffer is what tells Cancel from OK: the result of the dialog isn't looked at, and
  // an empty name adds nothing.
  char name[kNameBufferSize] = {};
  DialogBoxParam(nullptr, MAKEINTRESOURCE(kGlobalNetNewDialogId), dialog, &NewGlobalNetDlgProc,
                 reinterpret_cast<LPARAM>(name));
  name[sizeof name - 1] = '\0';
  // The name goes to the end of the list box, even when it is there already. The schematic isn't
  // touched until OK.
  if (name[0]) SendDlgItemMessage(dialog, kGlobalNetListBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
}

void DeleteSelected(HWND dialog) {
  const LRESULT selected = SendDlgItemMessage(dialog, kGlobalNetListBox, LB_GETCURSEL, 0, 0);
  // With nothing selected LB_GETCURSEL gives LB_ERR and the button does nothing.
  if (selected != LB_ERR) SendDlgItemMessage(dialog, kGlobalNetListBox, LB_DELETESTRING, selected, 0);
}

std::vector<std::string> ListBoxTexts(HWND dialog, int id) {
  std::vector<std::string> texts;
  const LRESULT count = SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, i, 0);
    // An error comes back as a negative length, which must not be turned into a string size.
    if (length < 0) continue;
    // LB_GETTEXT also writes a terminator, hence the extra character: "GND" needs 4. The text is
    // then cut at its first zero, because LB_GETTEXTLEN may report more than the real length.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendDlgItemMessage(dialog, id, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(strnlen(text.c_str(), text.size()));
    texts.push_back(text);
  }
  return texts;
}

// OK: the list is written anew in list-box order. A schematic without the
// list gets one, so the names are not lost.
void WriteNames(HWND dialog, const Tower* schematic) {
  Tower* list = TowerEntity(schematic) ? OpenChildTower(schematic, Type_GlobalNetList) : nullptr;
  if (!list && TowerEntity(schematic)) list = InsertEmptyEntity(schematic, Type_GlobalNetList);
  if (!list) return;
  // The old names go first, so that the list box replaces them instead of adding to them.
  // Inserting from top to bottom makes the last name the newest, the order that ReadGlobalNetNames
  // turns back when the dialog opens again.
  DeleteChildEntities(list, Type_GlobalNetName);
  for (const std::string& name : ListBoxTexts(dialog, kGlobalNetListBox)) {
    Tower* t = InsertEntity(list, static_cast<std::uint32_t>(name.size() + 1), Type_GlobalNetName, name.c_str());
    ReleaseTower(&t);
  }
  ReleaseTower(&list);
}

INT_PTR CALLBACK GlobalNetsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The schematic's address is kept for OK, so the tower must stay valid for as long as the
      // dialog runs.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      const auto* schematic = reinterpret_cast<const Tower*>(lParam);
      // A schematic without the list simply shows an empty box; the list is made only when OK
      // writes.
      Tower* list = TowerEntity(schematic) ? OpenChildTower(schematic, Type_GlobalNetList) : nullptr;
      for (const std::string& name : ReadGlobalNetNames(list))
        SendDlgItemMessage(dialog, kGlobalNetListBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
      ReleaseTower(&list);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kGlobalNetNewButton: AddNewName(dialog); return TRUE;
        case kGlobalNetDeleteButton: DeleteSelected(dialog); return TRUE;
        case IDOK:
          // The names are read out of the list box, so they are written while the dialog still
          // exists.
          WriteNames(dialog, reinterpret_cast<const Tower*>(GetWindowLongPtrA(dialog, DWLP_USER)));
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

int EditGlobalNetList(HWND owner, const Tower* schematic) {
  (void)kListRegistered;
  // The call returns only when the dialog has ended. Only OK ends it with 1, so a dialog that
  // couldn't be opened counts as cancelled too.
  const INT_PTR result = DialogBoxParam(nullptr, MAKEINTRESOURCE(kGlobalNetListDialogId), owner, &GlobalNetsDlgProc,
                                        reinterpret_cast<LPARAM>(schematic));
  return result == 1 ? 1 : 0;
}

void ShowGlobalNetsDialog(HWND window, const Tower* schematic) {
  // OK counts as a design change even when the names are the same as before, since the records
  // were written anew.
  if (EditGlobalNetList(window, schematic)) RecordDesignChange();
}
