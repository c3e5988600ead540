// Dialog 1052 "Output Netlist": the net check run's report list, status line
// and progress bar. It lives while the run does, modeless over the disabled
// frame; the run talks to it by messages and drains the queue after each so
// that its Cancel button stays live.
#include <cstring>

#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "schematic/net_generate.h"

namespace {

const DialogControl kControls[] = {
    {"LISTBOX", kNetRunReportList, "", 7, 7, 260, 110, LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", kNetRunStatus, "", 7, 122, 260, 10, SS_LEFT},
    {PROGRESS_CLASS, kNetRunProgress, "", 7, 136, 260, 10, WS_BORDER},
    {"BUTTON", kNetRunButton, "Cancel", 110, 152, 54, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kOutputNetlistDialogId, "Output Netlist", 0, 0, 274, 172,
                               WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
const bool kOutputNetlistRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// What the dialog keeps: the run's stopped flag and whether its button was pressed.
struct RunDialogState {
  int* stopped = nullptr;
  int pressed = 0;
};
RunDialogState* StateOf(HWND dialog) {
  return reinterpret_cast<RunDialogState*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

void Press(HWND dialog) {
  RunDialogState* s = StateOf(dialog);
  if (!s) return;
  s->pressed = 1;
  if (s->stopped) *s->stopped = 1;
}

INT_PTR CALLBACK OutputNetlistDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new RunDialogState));
      return TRUE;
    case WM_DESTROY:
      delete StateOf(dialog);
      SetWindowLongPtrA(dialog, GWLP_USERDATA, 0);
      return FALSE;
    case kNetRunAddLine:
      if (wParam) {
        HWND list = GetDlgItem(dialog, kNetRunReportList);
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(wParam));
        if (at >= 0) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
      }
      return TRUE;
    case kNetRunSetProgress:
      SendDlgItemMessageA(dialog, static_cast<int>(wParam), PBM_SETPOS, static_cast<WPARAM>(lParam), 0);
      return TRUE;
    case kNetRunSetRange:
      SendDlgItemMessageA(dialog, static_cast<int>(wParam), PBM_SETRANGE, 0, MAKELPARAM(0, lParam));
      return TRUE;
    case kNetRunSetStatus:
      SetDlgItemTextA(dialog, kNetRunStatus, reinterpret_cast<const char*>(lParam));
      return TRUE;
    case kNetRunStoppedFlag:
      if (RunDialogState* s = StateOf(dialog)) s->stopped = reinterpret_cast<int*>(lParam);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kNetRunButton) Press(dialog);
      return TRUE;
    case WM_CLOSE:
      Press(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

HWND OpenOutputNetlistDialog(HWND owner) {
  (void)kOutputNetlistRegistered;
  return CreateDialogParamA(nullptr, MAKEINTRESOURCE(kOutputNetlistDialogId), owner, &OutputNetlistDlgProc, 0);
}

int OutputNetlistButtonPressed(HWND dialog) {
  if (!dialog || !IsWindow(dialog)) return 1;
  RunDialogState* s = StateOf(dialog);
  return s ? s->pressed : 1;
}
