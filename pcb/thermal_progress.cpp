// The progress of Auto Thermal Break (dialog 1037): the net being processed
// and the node group within it.
#include <cstdio>

#include "app/dialog_routines.h"
#include "pcb/thermal_breaks.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/session_end.h"
#include "platform/user.h"

namespace {

const DialogControl kControls[] = {
    {"STATIC", -1, "Processing net:", 7, 8, 60, 10, SS_LEFT},
    {"STATIC", kThermalProgressNet, "", 70, 8, 130, 10, SS_LEFT},
    {"STATIC", -1, "Node:", 7, 24, 60, 10, SS_LEFT},
    {"STATIC", kThermalProgressNode, "", 70, 24, 130, 10, SS_LEFT},
};
const DialogTemplate kTemplate{nullptr, kThermalProgressDialogId, "Auto Thermal Break", 0, 0, 210, 42,
                               WS_POPUP | WS_CAPTION | WS_VISIBLE, kControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

INT_PTR CALLBACK ThermalProgressDlgProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The run's messages are handed out while it works, but once the session has
// ended nothing is: the end it posted is left to the program's own loop,
// which writes the backups after the run stopped.
void PumpUnlessSessionEnded(HWND dialog) {
  if (!pl3::SessionEndRequested()) PumpWaitingMessages(dialog);
}

}  // namespace

HWND OpenThermalProgress(HWND owner) {
  (void)kRegistered;
  HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCE(kThermalProgressDialogId), owner, &ThermalProgressDlgProc, 0);
  if (!dialog) return nullptr;
  SetDlgItemTextA(dialog, kThermalProgressNet, "Initialising...");
  ShowWindow(dialog, SW_SHOW);
  PumpUnlessSessionEnded(dialog);
  return dialog;
}

void ShowThermalProgress(HWND dialog, const char* net, std::uint32_t group, std::uint32_t count) {
  if (!dialog) return;
  if (net) SetDlgItemTextA(dialog, kThermalProgressNet, net);
  char text[48] = "";
  if (count) std::snprintf(text, sizeof text, "%u of %u", group, count);
  SetDlgItemTextA(dialog, kThermalProgressNode, text);
  PumpUnlessSessionEnded(dialog);
}

void CloseThermalProgress(HWND dialog) {
  if (dialog) DestroyWindow(dialog);
}
