// The program's stand-in for starting an editor operation until the editing
// engine defines it: a beep, and nothing starts.
#include "app/idle_operation_seams.h"
#include "platform/user.h"

int StartOperation(HWND, int) {
  MessageBeep(0);
  return 0;
}
