// The frame's output commands: each goes to the editor that owns it. Gerber,
// NC drill, print, page setup, DXF, IDF and BMP output have their settings
// pages but no writer in this system, so their menu items refuse with a beep
// and say why in the status bar.
#include "output/output_commands.h"

#include "app/command_refusals.h"
#include "app/frame_operation_seams.h"
#include "platform/user.h"

const char* OutputRefusalText(UINT id) {
  switch (id) {
    case 236: return "Gerber output is not available in this system";
    case 446: return "NC drill output is not available in this system";
    case 336:
    case 338: return "Printing is not available in this system";
    case 2372: return "DXF output is not available in this system";
    case 2601: return "IDF output is not available in this system";
    case 2641: return "BMP output is not available in this system";
    default: return nullptr;
  }
}

int RunOutputCommand(UINT id, HWND child) {
  switch (id) {
    case 2571: return OpenView3DCommand(child);
    case 2599: case 2617: case 2619: case 2621: return SetView3DModeCommand(id, child);
    case 2690: return OpenContourViewCommand(child);
    case 2658: return InsertVectorisedBitmapCommand(child);
    default: break;
  }
  if (const char* reason = OutputRefusalText(id))
    RefuseCommand(reason);
  else
    MessageBeep(0);
  return 0;
}
