/*
 * Finds the design item nearest a point by drawing items with the raster kernel switched to a mode
 * that measures distance. A search is opened on the kernel, the window's previous pick and then
 * the design are walked, and closing the search hands back the best hit as a new Tower. The kernel
 * state in g_raster is shared, so an opened search has to be closed before ordinary drawing
 * resumes, and the walk's flags are saved and put back around it. The candidates of an area pick
 * can also be offered in a menu.
 */
#include "objects/item_picking.h"

#include <cmath>
#include <vector>

#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "objects/area_pick_seams.h"
#include "objects/candidate_menu.h"
#include "objects/design_helpers.h"
#include "objects/frame_seams.h"
#include "objects/item_helper_seams.h"
#include "objects/selection_seams.h"
#include "objects/type_codes.h"
#include "objects/walker.h"
#include "platform/user.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

constexpr std::uint32_t kFilterIncludeSelected = 0x40;  // bit 6
constexpr std::uint32_t kFilterBit8 = 0x100;
constexpr std::uint32_t kFilterStopAfterStopTower = 0x20;  // bit 5
constexpr std::uint32_t kFilterSymbolSearch = 0x4000000;   // bit 26
// Earlier-generation symbols.
// The largest squared view distance the nearest-hit search accepts; the
// aperture, the best distance it starts from, bounds a pick.
constexpr std::uint32_t kLargestHitDistanceSquared = 0xFFFFFFFFu;

// Goes through 64 bits and keeps the low 32, because converting an out-of-range double straight to
// a 32-bit integer is undefined. A bound of 3000000000 becomes -1294967296, the same bits as the
// unsigned coordinate, and -15 stays -15.
std::int32_t RoundedBound(double v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(std::llround(v))));
}

}  // namespace

std::int32_t MeasureClosestEntity(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t mode,
                                  std::uint8_t, std::int32_t* result) {
  const pl3::RasterState& kernel = pl3::g_raster;
  if (kernel.spanTarget != pl3::kTargetNearestHit || !WalkHandlers.drawWalkedEntity) return *result;
  // Drawn in the nearest-hit mode, each run of the item is measured against
  // the pick point and the nearest so far kept with its entity.
  std::int32_t drawn = 0;
  // The draw reports into a local, so its own result cannot be mistaken for a distance.
  WalkHandlers.drawWalkedEntity(transform, entity, param, mode, WalkAction_Draw, &drawn);
  // The kernel's best covers the search so far, not this entity alone. It is unsigned, so it is
  // held at 0x7FFFFFFF; 0xFFFFFFFF would otherwise turn into -1 and read as kNothingMeasured.
  if (!kernel.hitFound) {
    *result = kNothingMeasured;
  } else {
    *result = kernel.bestDistanceSquared > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(kernel.bestDistanceSquared);
  }
  return *result;
}

void RegisterPickingWalkHandlers() { WalkHandlers.measureClosestEntity = &MeasureClosestEntity; }

// Needs an active window, which is not tested here, and must be matched by EndNearestHitSearch.
NearestHitSearch BeginNearestHitSearch(std::int32_t x, std::int32_t y) {
  NearestHitSearch search;
  // The aperture is in view pixels and Zoom scales it to world units: 5 pixels at a Zoom of 100
  // reach 500 units each way, so a point at 1000 gives the bounds 500 and 1500.
  const double reach = static_cast<double>(PickDistance) * static_cast<double>(ActiveWindowData->Zoom);
  const double px = static_cast<std::uint32_t>(x), py = static_cast<std::uint32_t>(y);
  search.box = {RoundedBound(px - reach), RoundedBound(py - reach), RoundedBound(px + reach), RoundedBound(py + reach)};
  pl3::RasterState& kernel = pl3::g_raster;
  search.savedTarget = kernel.spanTarget;
  // WorldToView changes its arguments in place, so it works on copies.
  std::int32_t hx = x, hy = y;
  pl3::WorldToView(hx, hy);
  kernel.spanTarget = pl3::kTargetNearestHit;
  kernel.hitX = hx;
  kernel.hitY = hy;
  kernel.maxDistanceSquared = kLargestHitDistanceSquared;
  // Squared in 64 bits because a distance of 65536 or more would overflow 32. A PickDistance of 5
  // starts the best at 25, and a hit has to beat that.
  const std::uint64_t aperture = static_cast<std::uint64_t>(PickDistance) * PickDistance;
  kernel.bestDistanceSquared = aperture > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(aperture);
  kernel.hitFound = 0;
  // Drops an entity left from an earlier search, so that the reference held at the end belongs to
  // this one.
  pl3::ReleaseTowerRef(kernel.bestEntity);
  return search;
}

Tower* EndNearestHitSearch(const NearestHitSearch& search) {
  pl3::RasterState& kernel = pl3::g_raster;
  // When the kernel was already in nearest-hit mode at the start, going back to it would leave
  // later drawing measuring instead of painting, so the plane target is set instead.
  kernel.spanTarget = search.savedTarget == pl3::kTargetNearestHit ? std::uint8_t{pl3::kTargetPlane} : search.savedTarget;
  Tower* picked = nullptr;
  // The copy must be made before the kernel's own reference is released below.
  if (kernel.hitFound && kernel.bestEntity) picked = DuplicateTower(kernel.bestEntity);
  pl3::ReleaseTowerRef(kernel.bestEntity);
  return picked;
}

// The walk of PickClosestItem and FindClosestSymbol: the window's previous
// pick leads (bit 5) when it still stands, else it is dropped; a hit replaces it.
Tower* WalkFromPreviousPick(CurrentWindowData* w, const NearestHitSearch& search, std::uint8_t action) {
  // The walk takes a pointer to a box it may write to, while the search is const.
  pl3::Box box = search.box;
  if (w->PreviousPick && IsTowerValid(w->PreviousPick, 0)) {
    w->ViewFlags |= kFilterStopAfterStopTower;
    PerformTowerActionRecursive(&pl3::kIdentityTransform, w->PreviousPick, &box, 0, action, 0, 0);
    // The design is walked even after the previous pick was hit, since another item may be nearer.
    // The flag set above stays on for both walks.
    PerformTowerAction(&pl3::kIdentityTransform, w->design, &box, 0, action, 0);
    w->ViewFlags &= ~kFilterStopAfterStopTower;
  } else {
    ReleaseTower(&w->PreviousPick);
    PerformTowerAction(&pl3::kIdentityTransform, w->design, &box, 0, action, 0);
  }
  Tower* picked = EndNearestHitSearch(search);
  if (picked) {
    // The window and the caller each end up owning a Tower, so releasing one leaves the other
    // valid. Without a hit, a previous pick that still stands is kept.
    ReleaseTower(&w->PreviousPick);
    w->PreviousPick = DuplicateTower(picked);
  }
  return picked;
}

Tower* PickClosestItem(std::int32_t x, std::int32_t y, int keepFilter) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return nullptr;
  const std::uint32_t savedFilter = w->ViewFlags;
  const std::uint32_t savedDrawing = w->WalkFlags;
  w->ViewFlags &= ~kFilterIncludeSelected;
  if (!keepFilter) w->ViewFlags |= kFilterBit8;
  const NearestHitSearch search = BeginNearestHitSearch(x, y);
  FillNetFlagTable(0);
  WalkTypeFlags[Type_Plane] = 1;
  // Each item's distance is measured by the hit-test action.
  Tower* picked = WalkFromPreviousPick(w, search, WalkAction_MeasureClosest);
  // Only these two flag words are put back; the entry written in WalkTypeFlags stays for the next
  // walk to replace.
  w->ViewFlags = savedFilter;
  w->WalkFlags = savedDrawing;
  return picked;
}

Tower* FindClosestOfCodes(std::int32_t x, std::int32_t y, std::uint8_t includeSelected,
                          std::initializer_list<std::uint16_t> codes) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return nullptr;
  const std::uint32_t savedFilter = w->ViewFlags;
  const std::uint32_t savedDrawing = w->WalkFlags;
  // Bit 6 is cleared whatever includeSelected says; that argument decides only whether bit 8 is
  // added.
  w->ViewFlags = (w->ViewFlags & ~kFilterIncludeSelected) | kFilterSymbolSearch;
  if (!includeSelected) w->ViewFlags |= kFilterBit8;
  const NearestHitSearch search = BeginNearestHitSearch(x, y);
  FillNetFlagTable(0);
  for (std::uint16_t code : codes) WalkTypeFlags[code] = 1;
  // Drawn in the nearest-hit mode, as the box search of FindItemsNearPoint draws.
  Tower* picked = WalkFromPreviousPick(w, search, WalkAction_Draw);
  w->ViewFlags = savedFilter;
  w->WalkFlags = savedDrawing;
  return picked;
}

Tower* ChooseOverlappingItem(HWND owner) {
  std::vector<const Tower*> candidates;
  // The number collected so far is also the next index to ask for, and the first null ends the
  // list. The pointers are borrowed, so nothing is released.
  for (const Tower* candidate; (candidate = AreaPickCandidate(static_cast<std::uint32_t>(candidates.size())));)
    candidates.push_back(candidate);
  const int chosen = ChooseCandidate(owner, candidates);
  if (chosen < 0) return nullptr;
  // The list is read again: the pop-up's own loop may have changed it.
  const Tower* candidate = AreaPickCandidate(static_cast<std::uint32_t>(chosen));
  return candidate ? DuplicateTower(candidate) : nullptr;
}
