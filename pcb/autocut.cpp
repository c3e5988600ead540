// "Auto Cut Plane" (2687) and "Remove Auto Placed Cuts" (2688) of the PCB
// plane menu: the run of Autocut over the active board, and the removal of
// everything Autocut stored. A file of its own: the command handler's tests
// link recording fakes of both.
#include <algorithm>
#include <cmath>
#include <vector>

#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "drc/drc_bins.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "objects/console_seams.h"
#include "objects/design_walks.h"
#include "objects/display_list_seams.h"
#include "objects/item_helper_seams.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/autocut.h"
#include "pcb/autocut_items.h"
#include "pcb/pcb_command_seams.h"
#include "platform/responder.h"
#include "platform/session_end.h"
#include "platform/sync.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr const char* kQuestion = "This operation may take a long time to run, do you want to continue?";
constexpr const char* kNothingToCut =
    "Autocut found nothing to cut: no plane strip is narrower than the minimum gap and no plane island is smaller "
    "than the minimum area.";
constexpr std::uint32_t kAutocutLogKind = 6;
constexpr std::uint32_t kAutocutLogFlags = 1;

bool IsBoardWindow(const CurrentWindowData* w) { return w && w->editorKind == kEditorPcb && w->design; }

bool IsActiveDesign(const Tower* design) {
  const CurrentWindowData* w = ActiveWindowData;
  return IsBoardWindow(w) && TowerEntity(w->design) == TowerEntity(design);
}

void RebuildList(CurrentWindowData* w) {
  w->Display = RebuildDisplayList(w->design, static_cast<DisplayList*>(w->Display));
}

// The cut-out list as a full rebuild would leave it, the other lists being
// untouched by Autocut: the design's own cut-outs and linked cuts (codes 9,
// then 35, newest first, each pushed at the head) behind those of placed
// symbols, which the walk reaches later. Only this list changes between the
// passes, and a full rebuild walks every placed pad again.
void RefreshCutoutList(CurrentWindowData* w) {
  auto* list = static_cast<DisplayList*>(w->Display);
  if (!list) {
    RebuildList(w);
    return;
  }
  const int ownDepth = w->design->lastLevel + 1;
  std::vector<DisplayNode*> inSymbols;
  for (DisplayNode* n = list->lists[DisplayList_Cutouts]; n;) {
    DisplayNode* next = n->next;
    if (n->item && n->item->entity && n->item->entity->lastLevel == ownDepth)
      FreeDisplayNode(list, n);
    else
      inSymbols.push_back(n);
    n = next;
  }
  list->lists[DisplayList_Cutouts] = nullptr;
  for (std::uint16_t code : {Type_PlaneCutout, Type_LinkedCut}) {
    Tower* children = GetChildTower(w->design, code);
    while (children && FindNextEntity(children)) {
      Tower* own = DuplicateTower(children);
      LastLevel(own).flags = kLevelLast | kLevelPositioned;
      PutEntityOnDisplayList(list, own);
      ReleaseTower(&own);
    }
    ReleaseTower(&children);
  }
  for (auto n = inSymbols.rbegin(); n != inSymbols.rend(); ++n) {
    (*n)->next = list->lists[DisplayList_Cutouts];
    list->lists[DisplayList_Cutouts] = *n;
  }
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

namespace {

std::uint32_t CountAutoCuts(const Tower* design) {
  std::uint32_t count = 0;
  for (std::uint16_t code : {Type_PlaneCutout, Type_LinkedCut}) {
    Tower* children = GetChildTower(design, code);
    while (children && FindNextEntity(children)) count += (TowerEntity(children)->flags & kAutocutMark) != 0;
    ReleaseTower(&children);
  }
  return count;
}

std::uint32_t DeleteAutoCuts(const Tower* design) {
  return DeleteMarkedChildren(design, Type_PlaneCutout, kAutocutMark) +
         DeleteMarkedChildren(design, Type_LinkedCut, kAutocutMark);
}

}  // namespace

void RemoveAutoCuts(const Tower* design) {
  if (!design) return;
  const std::uint32_t removed = DeleteAutoCuts(design);
  if (!IsActiveDesign(design)) return;
  // Only the cut-out list holds what went: the rest of the list stays, and a
  // rebuild would walk every placed pad of the board again.
  RefreshCutoutList(ActiveWindowData);
  if (removed) RecordDesignChange();
}

void PerformAutocut(const AutocutParameters& parameters) {
  CurrentWindowData* w = ActiveWindowData;
  if (!IsBoardWindow(w)) return;
  AutocutOutOfMemory = 0;
  // The earlier runs' cuts go, and the list is rebuilt once, whole, so that
  // the passes read the board as it is; between the passes only cut-outs
  // change, so only the cut-out list is refreshed.
  if (DeleteAutoCuts(w->design)) RecordDesignChange();
  const DWORD started = GetTickCount();

  {
    // The list is read only to cut: a build the session's end stops is
    // never read, the run stopping below.
    const DisplayBuildStopsAtSessionEnd stops(true);
    RebuildList(w);
  }
  if (pl3::SessionEndRequested()) AutocutOutOfMemory = kAutocutSessionEnded;
  if (!AutocutOutOfMemory) BuildCopperIndex(w);
  if (!AutocutOutOfMemory) CutNarrowGaps(WholeWorldUnits(parameters.MinimumGap));
  FreeDRCBins();
  RefreshCutoutList(w);
  if (!AutocutOutOfMemory) MergeCutouts();
  RefreshCutoutList(w);

  if (!AutocutOutOfMemory) {
    BuildCopperIndex(w);
    CutSmallIslands(WholeWorldUnits(parameters.MinimumIslandArea));
    FreeDRCBins();
    RefreshCutoutList(w);
    if (!AutocutOutOfMemory) MergeCutouts();
    RefreshCutoutList(w);
  }
  if (AutocutOutOfMemory == kAutocutSessionEnded) {
    // Stopped part-way as the session ends: what this run stored goes again
    // and the board is left whole for its backup, changed only where the
    // earlier runs' cuts went (recorded above); nothing is drawn, the
    // program is ending.
    DeleteAutoCuts(w->design);
    RefreshCutoutList(w);
    return;
  }
  if (AutocutOutOfMemory) {
    // What this run stored goes again: the board is left as Remove Auto
    // Placed Cuts leaves it.
    RemoveAutoCuts(w->design);
    AddConsoleMessage(static_cast<ConsolePane*>(w->Console), kAutocutLogKind, 0, 0, 0, kAutocutLogFlags,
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
  // A run that stores nothing would leave the board as it was without a
  // sign that it ran: the designer is told.
  if (!AutocutOutOfMemory && IsBoardWindow(ActiveWindowData) && !CountAutoCuts(ActiveWindowData->design))
    MessageBox(FrameWindow, kNothingToCut, "Autocut", MB_OK | MB_ICONINFORMATION);
}
