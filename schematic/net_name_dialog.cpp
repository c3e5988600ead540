// Dialog 1030 "Net Name": asks for the name of the net a Net Name or Named
// IO Port locator shows, starting from a proposed text. A name keeps no
// trailing "~" and is never empty.
#include <cstring>

#include "app/core_utilities.h"
#include "objects/attribute_services.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/ok_cancel_dialog.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"

namespace {

constexpr int kNetNameDialogId = 1030;
constexpr int kPromptId = 1031;
constexpr int kNameEditId = 1032;

const DialogControl kNetNameControls[] = {
    {"STATIC", kPromptId, "Net Name", 7, 7, 180, 10, SS_LEFT},
    {"EDIT", kNameEditId, "", 7, 20, 180, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 40, 40, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 100, 40, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kNetNameDialog{nullptr, kNetNameDialogId, "Net Name", 0, 0, 194, 62,
                                    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kNetNameControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kNetNameDialog);

// Dialog 1184: the same procedure over a list of nets, captioned by its caller.
constexpr int kNetListDialogId = 1184;
const DialogControl kNetListControls[] = {
    {"STATIC", kPromptId, "Nets:", 7, 7, 240, 10, SS_LEFT},
    {"EDIT", kNameEditId, "", 7, 20, 240, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 70, 40, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 130, 40, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kNetListDialog{nullptr, kNetListDialogId, "Nets", 0, 0, 254, 62,
                                    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kNetListControls};
const bool kListRegistered = pl3::RegisterDialogTemplate(&kNetListDialog);

// The caller's buffer while the dialog runs.
char* g_buffer = nullptr;
void ResetNetNameDialog() { g_buffer = nullptr; }
const bool g_resetRegistered = pl3::RegisterGlobalReset(&ResetNetNameDialog);

// The parameter, when given, is the caption.
INT_PTR Initialise(HWND dialog, LPARAM caption) {
  if (caption) SetWindowText(dialog, reinterpret_cast<const char*>(caption));
  SendDlgItemMessage(dialog, kNameEditId, EM_LIMITTEXT, kNetNameBufferSize - 1, 0);
  SetDlgItemText(dialog, kNameEditId, g_buffer ? g_buffer : "");
  SetFocus(GetDlgItem(dialog, kNameEditId));
  SendDlgItemMessage(dialog, kNameEditId, EM_SETSEL, 0, -1);
  return FALSE;
}

// OK: the name without its trailing "~"s; an empty name keeps the dialog open.
void Accept(HWND dialog) {
  char entered[kNetNameBufferSize] = {};
  GetDlgItemText(dialog, kNameEditId, entered, static_cast<int>(sizeof entered));
  std::size_t length = strnlen(entered, sizeof entered - 1);
  while (length > 0 && entered[length - 1] == '~') entered[--length] = '\0';
  if (length == 0) {
    ShowMessageEx(dialog, "You must enter a net name", "Error", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (g_buffer) std::memcpy(g_buffer, entered, length + 1);
  EndDialog(dialog, 1);
}

constexpr pl3::OkCancelSteps kSteps{&Initialise, &Accept};

INT_PTR CALLBACK NetNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kSteps, dialog, message, wParam, lParam);
}

}  // namespace

namespace {

int RunNameDialog(int id, HWND owner, const char* caption, char* buffer) {
  (void)kRegistered;
  (void)kListRegistered;
  if (!buffer) return 0;
  buffer[kNetNameBufferSize - 1] = '\0';
  g_buffer = buffer;
  const INT_PTR result =
      DialogBoxParam(nullptr, MAKEINTRESOURCE(id), owner, &NetNameDlgProc, reinterpret_cast<LPARAM>(caption));
  g_buffer = nullptr;
  return result == 1 ? 1 : 0;
}

}  // namespace

int ShowNetNameDialog(char* buffer) { return RunNameDialog(kNetNameDialogId, FrameWindow, nullptr, buffer); }

int AskNetList(HWND owner, const char* caption, char* text) {
  return RunNameDialog(kNetListDialogId, owner, caption, text);
}
