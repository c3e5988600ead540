// The program's stand-in for the pad stack's extra clearance dialog
// (library/pad_stack_seams.h) until its owner lands: a beep, nothing changed.
#include "library/pad_stack_seams.h"
#include "platform/user.h"

INT_PTR RunExtraClearanceDialog(HWND, const Tower*) {
  MessageBeep(0);
  return 0;
}
