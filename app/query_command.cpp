// 448 Query of the frame's menu: the active window waits in the query mode
// for the click on the object to describe. In a file of its own so that the
// hub's tests can record the call instead.
#include "app/frame_operation_seams.h"
#include "app/object_information.h"

int RunObjectInformationCommand(UINT, HWND) {
  EnterQueryMode();
  return 0;
}
