/*
 * Builds the progress dialog of a check run and handles the messages the run sends it. Report
 * lines go into a list whose painting is held until a timer fires, while positions, ranges and
 * status text go straight to their controls. Cancelling works through a shared flag: the run hands
 * over its address, and the button or a close request writes 1 there. The dialog procedure never
 * destroys the window.
 */
#include "drc/drc_progress_dialog.h"

#include <cstdint>

#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/user.h"

namespace {

const DialogControl kControls[] = {
    {"STATIC", -1, "Connections", 7, 9, 50, 8, SS_LEFT},
    {PROGRESS_CLASS, kDRCConnectionsBar, "", 60, 7, 207, 10, WS_BORDER},
    {"STATIC", -1, "Planes", 7, 23, 50, 8, SS_LEFT},
    {PROGRESS_CLASS, kDRCPlanesBar, "", 60, 21, 207, 10, WS_BORDER},
    {"STATIC", -1, "Clearances", 7, 37, 50, 8, SS_LEFT},
    {PROGRESS_CLASS, kDRCClearancesBar, "", 60, 35, 207, 10, WS_BORDER},
    {"LISTBOX", kDRCReportList, "", 7, 51, 260, 100, LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", kDRCStatusText, "", 7, 156, 260, 10, SS_LEFT},
    {"BUTTON", kDRCButton, "Cancel", 110, 170, 54, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kDRCProgressDialogId, "Design rule check progress", 0, 0, 274, 190,
                               WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
// Runs during static initialization, so the template is registered before the dialog is created by
// its number.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// Report lines come by the thousand: each would repaint the list and its
// bar at once. The list holds its painting from the first line of a burst
// and shows them all when the timer comes, which the run's pumps (a few
// times a second) and its wait for Close let through.
constexpr UINT_PTR kShowReportTimer = 1;
constexpr char kReportHeldProp[] = "DRCReportHeld";

void HoldReportList(HWND dialog, HWND list) {
  // Only the first line of a burst starts the timer. Setting it again for each line would restart
  // the wait, and a steady stream could keep the list from ever being shown.
  if (!list || GetPropA(dialog, kReportHeldProp)) return;
  SetPropA(dialog, kReportHeldProp, reinterpret_cast<HANDLE>(1));
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SetTimer(dialog, kShowReportTimer, kProgressRepaintInterval, nullptr);
}

void ShowReportList(HWND list) {
  if (!list) return;
  RemovePropA(GetParent(list), kReportHeldProp);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  // Turning redraw back on does not paint what was added meanwhile, so the list and its frame,
  // with the scroll bar, are invalidated here.
  RedrawWindow(list, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE);
}

// The run's cancel flag, kept in the dialog's user data.
volatile std::uint32_t* CancelFlagOf(HWND dialog) {
  // Null until the run has sent kProgressSetCancelFlag, so callers test it before writing.
  return reinterpret_cast<volatile std::uint32_t*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

}  // namespace

INT_PTR CALLBACK DRCProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, GWLP_USERDATA, 0);
      return TRUE;
    case kReportLineMessage:
      if (wParam) {
        HWND list = GetDlgItem(dialog, kDRCReportList);
        HoldReportList(dialog, list);
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(wParam));
        // Selecting the new line scrolls it into view; a negative result means it was not added.
        if (at >= 0) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
      }
      return TRUE;
    case WM_TIMER:
      if (wParam != kShowReportTimer) return FALSE;
      // Windows timers repeat, so this one is stopped after its first tick; the next report line
      // starts another.
      KillTimer(dialog, kShowReportTimer);
      ShowReportList(GetDlgItem(dialog, kDRCReportList));
      return TRUE;
    case kProgressSetPosition:
      SendDlgItemMessageA(dialog, static_cast<int>(wParam), PBM_SETPOS, static_cast<WPARAM>(lParam), 0);
      return TRUE;
    case kProgressSetRange:
      SendDlgItemMessageA(dialog, static_cast<int>(wParam), PBM_SETRANGE32, 0, lParam);
      return TRUE;
    case kProgressSetStatus:
      SetDlgItemTextA(dialog, kDRCStatusText, reinterpret_cast<const char*>(wParam));
      return TRUE;
    case kProgressSetCancelFlag:
      SetWindowLongPtrA(dialog, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != kDRCButton) return FALSE;
      if (volatile std::uint32_t* cancel = CancelFlagOf(dialog)) *cancel = 1;
      return TRUE;
    case WM_CLOSE:
      // A close request only raises the flag, leaving the window alive for a run that may still
      // send it messages.
      if (volatile std::uint32_t* cancel = CancelFlagOf(dialog)) *cancel = 1;
      return TRUE;
    default:
      return FALSE;
  }
}

HWND CreateDRCProgressDialog(HWND owner) {
  (void)kRegistered;
  return CreateDialogParamA(nullptr, MAKEINTRESOURCE(kDRCProgressDialogId), owner, &DRCProgressDlgProc, 0);
}
