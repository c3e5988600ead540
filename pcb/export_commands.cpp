// The File menu's Export entries of a board: 2265 Centroids... runs the
// centroid export plug-in (pcb/centroid_export.h); 2370 Net List... and 2678
// Net List (Tango)... have no writer, since netlists only come into a board
// (through Import Net), so each beeps and says so, changing nothing. A file
// of its own: the command handler's tests fake RunExportCommand.
#include "pcb/centroid_export.h"
#include "pcb/pcb_command_seams.h"
#include "platform/user.h"

const char* ExportRefusalText(UINT id) {
  switch (id) {
    case 2370:
    case 2678: return "Pelmora3 writes no netlist files: netlists come into a board through Import Net.";
    default: return nullptr;
  }
}

void RunExportCommand(UINT id, HWND window, const Tower* design) {
  if (id == 2265) {
    RunCentroidExport(window, design);
    return;
  }
  MessageBeep(0);
  if (const char* text = ExportRefusalText(id)) MessageBox(window, text, "Export", MB_OK | MB_ICONINFORMATION);
}
