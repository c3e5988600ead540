// The program's stand-in for the package editor's window, until it lands: it
// beeps and creates nothing.
#include "app/frame_hub_seams.h"
#include "platform/user.h"

HWND CreatePackageWindow(HINSTANCE) {
  MessageBeep(0);
  return nullptr;
}
