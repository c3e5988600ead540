// Auto Thermal Break (2684): the nets that own a plane, dialog 1153, then the
// run. A file of its own for the command tests that fake it.
#include "app/core_utilities.h"
#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/thermal_breaks.h"
#include "platform/dialogs.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

// The number of nets of the design's netlist (their ids run from 1 to it).
std::uint32_t CountNets(const Tower* design) {
  std::uint32_t count = 0;
  Tower* nets = GetAllNetsTower(design);
  while (nets && FindNextEntity(nets))
    if (ChildPayloadOfAtLeast(nets, Type_NetInfo, 4)) ++count;
  ReleaseTower(&nets);
  return count;
}

// Marks every net that a plane of the design names; 1 when there is one.
int MarkNetsWithPlanes(const Tower* design, ThermalDialogBlock& block) {
  int any = 0;
  Tower* planes = GetChildTower(design, Type_Plane);
  while (Entity* e = planes ? FindNextEntity(planes) : nullptr) {
    const std::uint8_t* head = PayloadOfAtLeast(e, 24);
    const std::uint32_t net = head ? ReadU32(head, 8) : 0;
    if (net == 0 || net > block.netCount) continue;
    block.nets[net].hasPlane = 1;
    any = 1;
  }
  ReleaseTower(&planes);
  return any;
}

}  // namespace

void AutoThermalBreak(HWND window, const Tower* design) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !design) return;
  ThermalDialogBlock block;
  block.netCount = CountNets(design);
  block.nets.resize(block.netCount + 1);
  if (!MarkNetsWithPlanes(design, block)) {
    ShowMessage(window, "No planes with nets assigned", "Pelmora3");
    return;
  }
  block.settings = GetThermalSettingsRecord(design);
  block.window = w;
  if (DialogBoxParam(nullptr, MAKEINTRESOURCE(kAutoThermalDialogId), window, &AutoThermalDlgProc,
                     reinterpret_cast<LPARAM>(&block)) != IDOK) {
    return;
  }
  RunAutoThermalBreak(window, block);
}
