// The program's stand-ins for the output commands, the 3D view and the DXF
// import until their owners land (app/frame_operation_seams.h,
// app/command_seams.h): a beep, and nothing runs.
#include "app/command_seams.h"
#include "app/frame_operation_seams.h"
#include "platform/user.h"

int RunOutputCommand(UINT, HWND) {
  MessageBeep(0);
  return 0;
}
int ImportDXF(HWND) {
  MessageBeep(0);
  return 0;
}
void ResetView3DOffsets(HWND) { MessageBeep(0); }
