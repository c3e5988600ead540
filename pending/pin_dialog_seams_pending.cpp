// The program's stand-ins for the symbol window's pin and function table
// dialogs (library/pin_dialog_seams.h) until they land: a beep, nothing opens.
#include "library/pin_dialog_seams.h"
#include "platform/user.h"

int RunPinEditor(HWND, const Tower*) {
  MessageBeep(0);
  return 0;
}
int RunFunctionTableEditor(HWND, const Tower*) {
  MessageBeep(0);
  return 0;
}
