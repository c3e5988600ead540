// The program's stand-ins for the document windows the frame creates, until
// the package editor lands: it beeps and creates nothing; the workspace tree
// is left as it is.
#include "app/frame_hub_seams.h"
#include "platform/user.h"

HWND CreatePackageWindow(HINSTANCE) {
  MessageBeep(0);
  return nullptr;
}
