// The program's stand-in for the bitmap import until its owner lands
// (output/output_commands.h): a beep, and nothing runs.
#include "output/output_commands.h"
#include "platform/user.h"

int InsertVectorisedBitmapCommand(HWND) {
  MessageBeep(0);
  return 0;
}
