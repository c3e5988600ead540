// Picking one design item at a clicked point: the item nearest to the point,
// repeated picks stepping through overlapping items, and a pop-up menu that
// lets the user choose among the candidates of the last area pick.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "geometry/types.h"
#include "objects/candidate_menu.h"
#include "platform/win_types.h"

struct Tower;
struct CurrentWindowData;

// The first command id of the overlap menu; entry i of the candidate list
// has id 2050 + i.
constexpr std::uint32_t kOverlapMenuFirstId = kCandidateMenuFirstId;

// Walk action 15, the hit test of PickClosestItem: the item is drawn in the
// raster kernel's nearest-hit mode, which measures its runs against the pick
// point and keeps it when nearer than the best so far. The walk's result
// becomes the best squared distance in view pixels (held at 0x7FFFFFFF), or
// kNothingMeasured while nothing has come within the aperture; a walk with a
// non-zero mode stops once it is 0, as nothing can come nearer. Outside a
// nearest-hit search it measures nothing and leaves the result as it was.
constexpr std::int32_t kNothingMeasured = -1;
std::int32_t MeasureClosestEntity(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t mode,
                                  std::uint8_t action, std::int32_t* result);
// Fills the walk's slot of action 15, at start-up.
void RegisterPickingWalkHandlers();

// A new Tower on the item of the active window's design nearest to the world
// point within the pick aperture, or null. A pick after the window's previous
// pick looks after that item first, so that picks at one point step through
// overlapping items; a successful pick replaces the previous pick. With
// keepFilter 0 the walk also sets filter bit 0x100. The caller releases the result.
Tower* PickClosestItem(std::int32_t x, std::int32_t y, int keepFilter);
// The placed symbol nearest the point within the aperture: a symbol instance
// (106), schematic symbol (30) or earlier-generation symbol (163) of the
// window's design, each drawn whole in the nearest-hit mode (walk filter bit
// 26 set and, with includeSelected 0, bit 8; selected symbols left out).
// The window's previous pick, while it stands, is drawn first and keeps its
// place against a symbol only as near; the symbol found replaces it. The
// caller releases the result (objects/symbol_search.cpp).
Tower* FindClosestSymbol(std::int32_t x, std::int32_t y, std::uint8_t includeSelected);

// The search of FindClosestSymbol over the given type codes alone: the item
// of those codes nearest the world point within the aperture, the window's
// previous pick walked first and replaced by a hit; the walk filter and
// ghost flags come back. FindClosestTrack asks for tracks (1).
Tower* FindClosestOfCodes(std::int32_t x, std::int32_t y, std::uint8_t includeSelected,
                          std::initializer_list<std::uint16_t> codes);

// The nearest-hit state of the raster kernel around a world point of the
// active window: the pick box (the point +/- aperture x Zoom, rounded from
// doubles), the hit point in view pixels and the squared aperture. The caller
// fills the walk's type table and draws; the end restores the span target and
// returns a new Tower on the best hit, or null.
struct NearestHitSearch {
  pl3::Box box{};
  std::uint8_t savedTarget = 0;
};
NearestHitSearch BeginNearestHitSearch(std::int32_t x, std::int32_t y);
Tower* EndNearestHitSearch(const NearestHitSearch& search);
// The walk of PickClosestItem (with action 15) and FindClosestSymbol (with
// action 0, drawing in the nearest-hit mode): the window's previous pick
// leads when it still stands, else it is dropped; a hit replaces it.
Tower* WalkFromPreviousPick(CurrentWindowData* w, const NearestHitSearch& search, std::uint8_t action);
// Offers the candidates of the last area pick in a pop-up menu at the mouse,
// each with its description (a candidate without one is left out but keeps
// its id). A new Tower on the chosen candidate, or null when none was chosen.
Tower* ChooseOverlappingItem(HWND owner);
