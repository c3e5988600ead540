// Delete Auto Thermal Breaks (2284): every thermal break the automatic
// placement made. A file of its own for the command tests that fake it.
#include "draw/display_paint.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/type_codes.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/thermal_breaks.h"
#include "store/tower.h"

void DeleteAutoThermalBreaks(const Tower* design) {
  if (!design) return;
  const std::uint32_t removed = DeleteMarkedChildren(design, Type_ThermalBreak, kEntityAutoThermal);
  CurrentWindowData* w = ActiveWindowData;
  if (w && w->design && TowerEntity(w->design) == TowerEntity(design) && w->editorKind == kEditorPcb)
    w->Display = RebuildDisplayList(design, static_cast<DisplayList*>(w->Display));
  if (removed) RecordDesignChange();
}
