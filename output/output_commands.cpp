// The frame's output commands: each goes to the editor that owns it. Gerber,
// NC drill, print, page setup, DXF, IDF and BMP output have their settings
// pages but no writer in this system, so their menu items refuse with a beep.
#include "output/output_commands.h"

#include "app/frame_operation_seams.h"
#include "platform/user.h"

int RunOutputCommand(UINT id, HWND child) {
  switch (id) {
    case 2571: return OpenView3DCommand(child);
    case 2599: case 2617: case 2619: case 2621: return SetView3DModeCommand(id, child);
    case 2690: return OpenContourViewCommand(child);
    case 2658: return InsertVectorisedBitmapCommand(child);
    default: break;
  }
  MessageBeep(0);
  return 0;
}
