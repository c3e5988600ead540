#include "schematic/symbol_under_pointer.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "edit/schematic_pins.h"
#include "edit/window_data.h"
#include "objects/dimensioner_seams.h"
#include "objects/frame_seams.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "schematic/auto_package.h"
#include "schematic/package_tool.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

// How near the mouse, in pixels, stands on a pin's end.
constexpr std::int32_t kPinEndPixels = 2;

bool PathHasCode(const Tower* t, std::uint16_t code) {
  for (int k = 0; k <= t->lastLevel; ++k)
    if (t->levels[k].typeCode == code) return true;
  return false;
}

// How far the point lies outside the box on either axis (0 inside it).
std::int64_t DistanceOutside(const pl3::Box& b, pl3::Point at) {
  const std::int64_t dx = at.x < b.xmin ? b.xmin - at.x : (at.x > b.xmax ? at.x - b.xmax : 0);
  const std::int64_t dy = at.y < b.ymin ? b.ymin - at.y : (at.y > b.ymax ? at.y - b.ymax : 0);
  return dx > dy ? dx : dy;
}

std::int32_t PickReach() {
  const CurrentWindowData* w = ActiveWindowData;
  return static_cast<std::int32_t>(PickDistance * (w && w->Zoom ? w->Zoom : 1));
}

void FreeAll(const std::vector<Tower*>& towers) {
  for (Tower* t : towers) FreeTower(t);
}

}  // namespace

Tower* SymbolRecordOfDrawnItem(const Tower* page, const Tower* drawn, pl3::Point at, std::int32_t reach) {
  pl3::Box own{};
  Tower* definition = SelfOrAncestor(drawn, Type_SchematicSymbolDefinition);
  const std::uint32_t ref = definition ? NodeRefOf(TowerEntity(definition)) : 0;
  ReleaseTower(&definition);
  if (!ref || !GetItemBox(drawn, &own)) return nullptr;
  const std::vector<Tower*> symbols = ChildTowersOfCode(page, Type_PlacedSchematicSymbol);
  const Tower* best = nullptr;
  std::int64_t bestDistance = 0;
  for (const Tower* symbol : symbols) {
    const std::uint8_t* link = ChildPayloadOfAtLeast(symbol, Type_SchematicSymbol, 8);
    if (!link || ReadU32(link, offsetof(SchematicSymbolRecord, definition)) != ref) continue;
    pl3::Transform t{};
    pl3::Box placed = own;
    GetRectangleBox(&placed, GetTransform(&t, symbol, &pl3::kIdentityTransform));
    const std::int64_t distance = DistanceOutside(placed, at);
    if (distance > reach || (best && distance >= bestDistance)) continue;
    best = symbol;
    bestDistance = distance;
  }
  Tower* record = best ? GetChildTower(best, Type_SchematicSymbol) : nullptr;
  if (record && !FindNextEntity(record)) ReleaseTower(&record);
  FreeAll(symbols);
  return record;
}

Tower* SymbolWithPinEndNear(const Tower* page, pl3::Point at, std::int32_t reach) {
  const std::vector<Tower*> symbols = ChildTowersOfCode(page, Type_PlacedSchematicSymbol);
  const Tower* best = nullptr;
  std::int64_t bestDistance = 0;
  for (const Tower* symbol : symbols) {
    pl3::Point end{};
    for (int i = 0; GetSchematicSymbolPinPoint(symbol, i, &end); ++i) {
      const std::int64_t dx = std::llabs(static_cast<std::int64_t>(end.x) - at.x);
      const std::int64_t dy = std::llabs(static_cast<std::int64_t>(end.y) - at.y);
      const std::int64_t distance = dx > dy ? dx : dy;
      if (distance > reach || (best && distance >= bestDistance)) continue;
      best = symbol;
      bestDistance = distance;
    }
  }
  Tower* found = best ? DuplicateTower(best) : nullptr;
  FreeAll(symbols);
  return found;
}

SymbolUnderPointerResult FindSymbolUnderPointer(pl3::Point at, pl3::Point snapped) {
  SymbolUnderPointerResult result;
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return result;
  Tower* hit = FindItemsNearPoint(at.x, at.y, 1, 1);
  if (!hit) return result;
  const std::int32_t reach = PickReach();
  if (PathHasCode(hit, Type_SchematicSymbolDefinition)) {
    // The search reports the item of the definition that every symbol of
    // the kind draws: the symbol it was drawn for is the one nearest.
    Tower* drawn = hit;
    hit = SymbolRecordOfDrawnItem(w->design, drawn, at, reach);
    ReleaseTower(&drawn);
  }
  int plainBeep = 0;
  Tower* record = hit ? PackageTargetOfHit(hit, &plainBeep) : nullptr;
  // Any other item of a placed symbol (a pin of its own) is that symbol's.
  Tower* symbol = hit && !record && !plainBeep ? SelfOrAncestor(hit, Type_PlacedSchematicSymbol) : nullptr;
  const bool reachedSomething = hit != nullptr;
  ReleaseTower(&hit);
  result.plainBeep = plainBeep != 0;
  if (record) {
    result.symbol = SelfOrAncestor(record, Type_PlacedSchematicSymbol);
    ReleaseTower(&record);
    ReleaseTower(&symbol);
    return result;
  }
  if (symbol) {
    result.symbol = symbol;
    return result;
  }
  // A wire or a net name that ends on a pin's end is as near as the pin:
  // only there, where the cursor snaps to the end or the mouse all but
  // touches it, does the pin's symbol stand under the pointer.
  if (!reachedSomething || result.plainBeep) return result;
  result.symbol = SymbolWithPinEndNear(w->design, snapped, 0);
  const auto touch = static_cast<std::int32_t>(kPinEndPixels * (w->Zoom ? w->Zoom : 1));
  if (!result.symbol) result.symbol = SymbolWithPinEndNear(w->design, at, touch);
  return result;
}
