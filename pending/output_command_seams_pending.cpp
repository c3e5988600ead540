// The program's stand-ins for the contour view and the bitmap import until
// their owners land (output/output_commands.h): a beep, and nothing runs.
#include "output/output_commands.h"
#include "platform/user.h"

int OpenContourViewCommand(HWND) {
  MessageBeep(0);
  return 0;
}
int InsertVectorisedBitmapCommand(HWND) {
  MessageBeep(0);
  return 0;
}
