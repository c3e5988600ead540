// The symbol under the cursor: the nearest-hit search over placed symbols
// alone, the window's previous pick kept against one only as near. Kept apart
// from the other picks so that a test can stand in for it.
#include <vector>

#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "objects/design_helpers.h"
#include "objects/frame_seams.h"
#include "objects/item_helper_seams.h"
#include "objects/item_picking.h"
#include "objects/type_codes.h"
#include "objects/walker.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

constexpr std::uint32_t kFilterIncludeSelected = 0x40;  // walk filter bit 6
constexpr std::uint32_t kFilterBit8 = 0x100;
constexpr std::uint32_t kFilterSymbolSearch = 0x4000000;  // bit 26: a symbol's items all drawn

bool IsPlacedSymbolCode(std::uint16_t code) {
  return code == kTypeSchematicSymbol || code == Type_SymbolInstance || code == Type_Pl2Symbol;
}

// The placed symbols of the design (its schematic symbols, symbol instances
// and earlier-generation symbols), each a Tower standing on it; the
// selected ones only when asked.
std::vector<Tower*> PlacedSymbols(const Tower* design, std::uint8_t includeSelected) {
  std::vector<Tower*> symbols;
  Tower* all = GetAllChildrenTower(design);
  while (all && FindNextEntity(all)) {
    const Entity* e = TowerEntity(all);
    if (!IsPlacedSymbolCode(e->typeCode)) continue;
    if (!includeSelected && (e->flags & kEntitySelected)) continue;
    Tower* one = DuplicateTower(all);
    LastLevel(one).flags = kLevelLast | kLevelPositioned;
    symbols.push_back(one);
  }
  ReleaseTower(&all);
  return symbols;
}

}  // namespace

// A placed symbol draws its lines, pads and pins through its definition, so
// the hit the drawing reports is an item of the definition that every symbol
// of the kind shares, or an item of no symbol at all: each placed symbol of
// the design is drawn whole in the nearest-hit mode instead, and the one
// whose drawing came nearest is the symbol at the point. The window's
// previous pick, while it still stands, is drawn first: a symbol only as
// near as it (one whose text hangs over its body, say) does not take its
// place, so that the commands given one after another at a point all act
// on the same symbol; a nearer one does. A pick that no longer stands is
// dropped.
Tower* FindClosestSymbol(std::int32_t x, std::int32_t y, std::uint8_t includeSelected) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || !WalkHandlers.drawWalkedEntity) return nullptr;
  const std::uint32_t savedFilter = w->ViewFlags;
  const std::uint32_t savedDrawing = w->WalkFlags;
  w->ViewFlags = (w->ViewFlags & ~kFilterIncludeSelected) | kFilterSymbolSearch;
  if (!includeSelected) w->ViewFlags |= kFilterBit8;
  std::vector<Tower*> symbols = PlacedSymbols(w->design, includeSelected);
  if (w->PreviousPick && !IsTowerValid(w->PreviousPick, 0)) ReleaseTower(&w->PreviousPick);
  std::size_t start = 0;
  for (std::size_t i = 0; i < symbols.size(); ++i)
    if (w->PreviousPick && TowerEntity(w->PreviousPick) == TowerEntity(symbols[i])) start = i;

  const NearestHitSearch search = BeginNearestHitSearch(x, y);
  FillNetFlagTable(1);
  pl3::RasterState& kernel = pl3::g_raster;
  const pl3::TowerRef callers = kernel.currentEntity;
  Tower* best = nullptr;
  for (std::size_t n = 0; n < symbols.size(); ++n) {
    Tower* symbol = symbols[(start + n) % symbols.size()];
    const bool found = kernel.hitFound != 0;
    const std::uint32_t before = kernel.bestDistanceSquared;
    kernel.currentEntity = symbol;
    pl3::Box box = search.box;
    std::int32_t drawn = 0;
    WalkHandlers.drawWalkedEntity(&pl3::kIdentityTransform, symbol, &box, 0, WalkAction_Draw, &drawn);
    if (kernel.hitFound && (!found || kernel.bestDistanceSquared < before)) best = symbol;
  }
  kernel.currentEntity = callers;
  Tower* hit = EndNearestHitSearch(search);
  ReleaseTower(&hit);
  Tower* picked = best ? DuplicateTower(best) : nullptr;
  for (Tower*& t : symbols) ReleaseTower(&t);
  if (picked) {
    ReleaseTower(&w->PreviousPick);
    w->PreviousPick = DuplicateTower(picked);
  }
  w->ViewFlags = savedFilter;
  w->WalkFlags = savedDrawing;
  return picked;
}
