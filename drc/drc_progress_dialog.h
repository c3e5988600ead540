// Dialog 1014 "Design rule check progress": the modeless dialog of a design
// rule check run, with a progress bar per long check, the report list, a
// status line and a Cancel button that becomes "Close" when the run ends. The
// run talks to it by messages and pumps the queue after each, so that Cancel
// and repainting stay live.
#pragma once
#include "app/check_progress.h"
#include "platform/user_constants.h"
#include "platform/dialogs.h"
#include "platform/win_types.h"

constexpr int kDRCProgressDialogId = 1014;
constexpr int kDRCConnectionsBar = 3344;
constexpr int kDRCPlanesBar = 3345;
constexpr int kDRCClearancesBar = 3346;
constexpr int kDRCReportList = 281;
constexpr int kDRCStatusText = 3061;
constexpr int kDRCButton = 2;  // "Cancel" while the run works, "Close" at its end

// Messages the dialog understands besides WM_COMMAND of button 2, which sets
// the stored cancel flag to 1.
// kReportLineMessage (WM_USER+1): wParam a text appended to the report list.
// kProgressSetPosition (WM_USER+2): wParam the bar's id, lParam the position.
constexpr UINT kProgressSetStatus = WM_USER + 5;    // wParam the status text
constexpr UINT kProgressSetCancelFlag = WM_USER + 6;  // wParam the address of a std::uint32_t
constexpr UINT kProgressSetRange = WM_USER + 7;     // wParam the bar's id, lParam the maximum

INT_PTR CALLBACK DRCProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Dialog 1014 made modeless over the owner, hidden until shown; null when it
// cannot be made.
HWND CreateDRCProgressDialog(HWND owner);
