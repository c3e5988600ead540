// The program's stand-ins for the 3D view, the contour view and the DXF and
// bitmap imports until their owners land (output/output_commands.h,
// app/command_seams.h): a beep, and nothing runs.
#include "app/command_seams.h"
#include "output/output_commands.h"
#include "platform/user.h"

int OpenView3DCommand(HWND) {
  MessageBeep(0);
  return 0;
}
int SetView3DModeCommand(UINT, HWND) {
  MessageBeep(0);
  return 0;
}
int OpenContourViewCommand(HWND) {
  MessageBeep(0);
  return 0;
}
void ResetView3DOffsets(HWND) { MessageBeep(0); }
