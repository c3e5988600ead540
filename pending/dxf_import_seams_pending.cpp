// The program's stand-in for the DXF import until its owner lands
// (app/command_seams.h): a beep, and nothing is read. Apart from the output
// commands' stand-ins, which the frame's tests replace with their own.
#include "app/command_seams.h"
#include "platform/user.h"

int ImportDXF(HWND) {
  MessageBeep(0);
  return 0;
}
