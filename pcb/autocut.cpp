// "Auto Cut Plane" (2687) and "Remove Auto Placed Cuts" (2688) of the PCB
// plane menu: the run of Autocut over the active board, and the removal of
// everything Autocut stored. A file of its own: the command handler's tests
// link recording fakes of both.
#include <algorithm>
#include <cmath>

#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "drc/drc_bins.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "objects/console_seams.h"
#include "objects/design_walks.h"
#include "objects/item_helper_seams.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/autocut.h"
#include "pcb/autocut_items.h"
#include "pcb/pcb_command_seams.h"
#include "platform/responder.h"
#include "platform/sync.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr const char* kQuestion = "This operation may take a long time to run, do you want to continue?";
constexpr std::uint32_t kConsoleGeneral = 6;
constexpr std::uint32_t kLogRefusal = 1;

bool IsBoardWindow(const CurrentWindowData* w) { return w && w->editorKind == kEditorPcb && w->design; }

bool IsActiveDesign(const Tower* design) {
  const CurrentWindowData* w = ActiveWindowData;
  return IsBoardWindow(w) && TowerEntity(w->design) == TowerEntity(design);
}

void RebuildList(CurrentWindowData* w) {
  w->Display = RebuildDisplayList(w->design, static_cast<DisplayList*>(w->Display));
}

void BuildCopperIndex(CurrentWindowData* w) {
  ClearDRCBins();
  BuildDRCBins(static_cast<const DisplayList*>(w->Display), &w->layerTable);
}

// A length in whole world units, as an unsigned 32-bit value at most.
double WholeWorldUnits(const pl3::LengthValue& length) {
  const double units = std::trunc(pl3::LengthToWorldUnits(length));
  return std::clamp(units, 0.0, 4294967295.0);
}

}  // namespace

void RemoveAutoCuts(const Tower* design) {
  if (!design) return;
  const std::uint32_t removed = autocut::DeleteMarkedChildren(design, Type_PlaneCutout) +
                                autocut::DeleteMarkedChildren(design, Type_LinkedCut);
  if (!IsActiveDesign(design)) return;
  RebuildList(ActiveWindowData);
  if (removed) RecordDesignChange();
}

void PerformAutocut(const AutocutParameters& parameters) {
  CurrentWindowData* w = ActiveWindowData;
  if (!IsBoardWindow(w)) return;
  AutocutOutOfMemory = 0;
  RemoveAutoCuts(w->design);
  const DWORD started = GetTickCount();

  RebuildList(w);
  BuildCopperIndex(w);
  CutNarrowGaps(WholeWorldUnits(parameters.MinimumGap));
  FreeDRCBins();
  RebuildList(w);
  if (!AutocutOutOfMemory) MergeCutouts();
  RebuildList(w);

  if (!AutocutOutOfMemory) {
    BuildCopperIndex(w);
    CutSmallIslands(WholeWorldUnits(parameters.MinimumIslandArea));
    FreeDRCBins();
    RebuildList(w);
    if (!AutocutOutOfMemory) MergeCutouts();
    RebuildList(w);
  }
  if (AutocutOutOfMemory) {
    // What this run stored goes again: the board is left as Remove Auto
    // Placed Cuts leaves it.
    RemoveAutoCuts(w->design);
    AddConsoleMessage(static_cast<ConsolePane*>(w->Console), kConsoleGeneral, 0, 0, 0, kLogRefusal,
                      "Autocut ran out of memory: no cut-outs were placed.");
  }
  pl3::DebugTrace("operation took %d seconds", static_cast<int>((GetTickCount() - started) / 1000));
  RecordDesignChange();
  RedrawView(w->Window);
  InvalidateRect(static_cast<HWND>(w->Window), nullptr, FALSE);
}

void RunAutocut() {
  CurrentWindowData* w = ActiveWindowData;
  if (!IsBoardWindow(w)) return;
  if (MessageBox(FrameWindow, kQuestion, "Autocut", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  AutocutParameters parameters;
  if (!AskAutocutParameters(FrameWindow, &parameters)) return;
  PerformAutocut(parameters);
}
