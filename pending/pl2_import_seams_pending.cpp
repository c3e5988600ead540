// The program's stand-ins for the import of earlier-generation boards until
// it lands: the file dialog beeps and chooses nothing, and so does the import.
#include "app/frame_hub_seams.h"
#include "platform/user.h"

char* AskPl2PcbFile(HWND) {
  MessageBeep(0);
  return nullptr;
}
void ImportPl2Pcb(const char*, UINT) { MessageBeep(0); }
