// The box search: the design walked over a world box in the drawing order
// of the view, one pass per group of types, each pass with the walk's
// per-type table set for it. Drawing, hit tests and box collection all go
// through it.
#include <cstdint>

#include "draw/item_search_seams.h"
#include "edit/box_walk_seams.h"
#include "edit/item_search_options.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/frame_seams.h"
#include "objects/type_codes.h"
#include "objects/walker.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"

// FindItemsInBox turns a mode into an action number and takes one of three routes: the schematic
// passes in schematic editors, a single walk for modes 0, 3 and 4, and background then foreground
// passes for modes 1 and 2. The passes steer the walker through the shared WalkTypeFlags table:
// each refills it, sets its exceptions and only then walks, so a pass inherits no wanted types
// from the one before. The table is left as the last pass set it.
std::uint32_t BoxWalkPlaneHitOption = 1;
std::uint32_t BoxWalkCutOption = 1;
std::uint32_t BoxWalkDatumOption = 1;
void (*BoxWalkInfoBoxPass)(const pl3::Box* box, const Tower* container, int drawMode) = nullptr;

namespace {

// Leaves BoxWalkInfoBoxPass alone, so an installed pass survives a reset.
void ResetOptions() {
  BoxWalkPlaneHitOption = 1;
  BoxWalkCutOption = 1;
  BoxWalkDatumOption = 1;
}
// The bool exists only so that its initializer registers the reset at program start.
[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset(&ResetOptions);

constexpr std::uint32_t kGhostNoPlanes = 0x100000;  // ghost flags bit 20
constexpr std::uint16_t kTypePadName = 142;

struct BoxWalk {
  const pl3::Box* box;
  const Tower* design;
  const pl3::Transform* transform;
  std::uint8_t action;

  void Walk() const { PerformTowerAction(transform, design, const_cast<pl3::Box*>(box), 0, action, 0); }
  void HolePasses() const { DrawBoxWalkHolePasses(box, design, transform, action); }
};

void Set(std::uint16_t code, std::uint16_t value) { WalkTypeFlags[code] = value; }

// A child list that exists but holds no entity counts as no plane.
bool HoldsPlane(const Tower* design) {
  Tower* planes = GetChildTower(design, Type_Plane);
  const bool found = planes && FindNextEntity(planes);
  ReleaseTower(&planes);
  return found;
}

// Draw mode 4 holds for all the walks here and must go back to 0 at the end. The draw state is
// read only after the first walk.
void SchematicPasses(const BoxWalk& b, const CurrentWindowData* w) {
  SetSchematicDrawMode(4);
  FillNetFlagTable(1);
  b.Walk();
  const std::uint32_t state = SchematicDrawState();
  if (state != 1 && state != 4) DrawSchematicExtraItems(b.box, b.design, b.transform, b.action);
  if (w->HitMode) {
    FillNetFlagTable(0);
    // 65 is 64 + 1: tracks are walked a second time, alone, with bit 6 added to the visit bit.
    Set(Type_Track, 65);
    b.Walk();
  }
  SetSchematicDrawMode(0);
}

// Passes 1 and 2: the items that are not graphics, then the planes.
void BackgroundPasses(const BoxWalk& b, CurrentWindowData* w, std::uint32_t mode) {
  FillNetFlagTable(1);
  for (std::uint16_t code = 1; code <= 50; ++code) Set(code, 0);
  Set(Type_SymbolInstance, 0);
  Set(Type_Label, 0);
  Set(Type_Hole, 129);
  // Saved around the walk so that a change made to ViewFlags during it doesn't reach the later
  // passes.
  const std::uint32_t savedFilter = w->ViewFlags;
  b.Walk();
  w->ViewFlags = savedFilter;

  // Mode 2 goes by the option alone; mode 1 goes by bit 20 of WalkFlags, so 0x100000 there turns
  // the plane passes off.
  const bool planesWanted = mode == 2 ? BoxWalkPlaneHitOption != 0 : (w->WalkFlags & kGhostNoPlanes) == 0;
  // Returning here also skips the hole passes at the end, which belong to the plane work.
  if (w->editorKind != kEditorPcb || !planesWanted || !HoldsPlane(b.design)) return;
  PrepareBoxWalkPlaneFills(b.design);
  FillNetFlagTable(0);
  Set(Type_Plane, 1);
  Set(Type_PCB, 1);
  b.Walk();
  FillNetFlagTable(9);
  // Planes were walked just above, so this pass takes every other type, with 9 (8 + 1).
  Set(Type_Plane, 0);
  b.Walk();
  FillNetFlagTable(0);
  Set(Type_Hole, 13);
  b.HolePasses();
}

void ForegroundPasses(const BoxWalk& b, const CurrentWindowData* w, std::uint32_t mode) {
  // The cut option must be exactly 1, unlike the plane option, where any non-zero value will do.
  if (mode == 2 ? BoxWalkCutOption == 1 : w->HighlightWord != 0) {
    FillNetFlagTable(0);
    Set(Type_PlaneCutout, 65);
    Set(Type_LinkedCut, 65);
    b.Walk();
  }
  FillNetFlagTable(257);
  for (std::uint16_t code : {Type_Hole, Type_Plane, Type_PlaneCutout, Type_LinkedCut, Type_RoutedLine}) Set(code, 0);
  Set(kTypePadName, 0);
  Set(Type_ThermalBreak, 5);
  // Datums drop out only in mode 2 with the option at 0; mode 1 ignores the option.
  Set(Type_Datum, mode == 2 && !BoxWalkDatumOption ? 0 : 1);
  b.Walk();
  if (w->HitMode) {
    FillNetFlagTable(0);
    Set(Type_Track, 65);
    b.Walk();
  }
  // Slots get two full walks, first with bits 0 and 1 (3), then with bits 0 and 2 (5).
  for (std::uint16_t slots : {3, 5}) {
    FillNetFlagTable(0);
    Set(Type_PlatedSlot, slots);
    Set(Type_NonPlatedSlot, slots);
    Set(Type_PadStackInstanceHier, 1);
    Set(Type_PadStackInfo, 1);
    b.Walk();
  }
  for (std::uint16_t holes : {5, 3, 65}) {
    FillNetFlagTable(0);
    Set(Type_Hole, holes);
    b.HolePasses();
  }
  if (w->editorKind == kEditorPcbSymbol && w->ShowLabels) {
    FillNetFlagTable(0);
    Set(Type_Label, 1);
    Set(kTypePadName, 1);
    Set(Type_PadStackInstanceHier, 1);
    b.Walk();
    if (BoxWalkInfoBoxPass) BoxWalkInfoBoxPass(b.box, b.design, b.action);
  }
}

}  // namespace

void FindItemsInBox(const pl3::Box* box, const Tower* design, const pl3::Transform* transform, std::uint32_t mode) {
  // Indexed by mode: 2 gives 24, 3 gives 6, 4 gives 37. Entries are single bytes, so sizeof is
  // also the count, and mode 5 or above does nothing.
  static constexpr std::uint8_t kActions[] = {0, 0, 24, 6, 37};
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !design || !TowerEntity(design) || mode >= sizeof kActions) return;
  const BoxWalk b{box, design, transform, kActions[mode]};
  // Markers met while drawing wait for the end of every pass.
  struct MarkersOpen {
    int action;
    MarkersOpen(int a) : action(a) { OpenBoxWalkMarkers(); }
    ~MarkersOpen() { DrawBoxWalkMarkers(action); }
  } const markers{b.action};
  if (w->editorKind == kEditorSchematicSymbol || w->editorKind == kEditorSchematic) {
    SchematicPasses(b, w);
  } else if (mode == 0 || mode == 3 || mode == 4) {
    FillNetFlagTable(1);
    // 7 combines the bits of 3 and 5, which the foreground passes give to slots in separate walks.
    Set(Type_Hole, 7);
    Set(Type_PlatedSlot, 7);
    Set(Type_NonPlatedSlot, 7);
    b.Walk();
  } else {
    BackgroundPasses(b, w, mode);
    ForegroundPasses(b, w, mode);
    FreeTemporaryTowers();  // what the passes collected (pad points and the like)
  }
}
