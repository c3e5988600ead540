// The Find Symbol command of a board window, on its own so that the PCB
// command handler's tests can watch the call.
#include "app/command_seams.h"
#include "app/find_component.h"
#include "platform/dialogs.h"

void ShowFindComponentDialog(HWND window) {
  DialogBoxParamA(nullptr, MAKEINTRESOURCE(kFindSymbolDialog), window, &FindComponentDlgProc, 0);
}
