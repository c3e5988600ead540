/*
 * Reads ghost symbol records through the design's Towers to settle which definitions are in use
 * and how far a symbol's items extend. Use is decided by gathering the references held in the
 * placed symbols' info records and looking for a definition's node reference among them; the query
 * and the clean-up share that list. Extents come from one recursive walk that hands a running
 * count down, so the box is started once and afterwards only grows.
 */
#include "objects/pl2_ghost_records.h"

#include <algorithm>
#include <vector>

#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/tower.h"

void ExtendBoxByTwoPoints(pl3::Box* box, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                          int start) {
  if (start) {
    *box = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    return;
  }
  // The old limits take part here, so without start the box must already hold valid values.
  box->xmin = std::min({box->xmin, x1, x2});
  box->ymin = std::min({box->ymin, y1, y2});
  box->xmax = std::max({box->xmax, x1, x2});
  box->ymax = std::max({box->ymax, y1, y2});
}

namespace {

// The references the design's placed ghost symbols make.
std::vector<std::uint32_t> PlacedReferences(const Tower* design) {
  // Repeated references stay in the list, which is only searched; a null design gives an empty
  // one.
  std::vector<std::uint32_t> references;
  Tower* symbols = design ? GetChildTower(design, Type_Pl2Symbol) : nullptr;
  while (symbols && FindNextEntity(symbols)) {
    Tower* infos = GetChildTower(symbols, Type_Pl2SymbolInfo);
    while (infos && FindNextEntity(infos))
      if (const std::uint8_t* info = PayloadOfAtLeast(TowerEntity(infos), 4)) references.push_back(ReadU32(info, 0));
    ReleaseTower(&infos);
  }
  ReleaseTower(&symbols);
  return references;
}

// Widens the box by `d` on every side (saturating) around two points.
void ExtendByPoints(pl3::Box* box, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, std::int64_t d,
                    int* count, int first) {
  auto clamp = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  // The arithmetic is done in 64 bits, so widening near the int32 limits clamps instead of
  // wrapping. A circle at (100, 50) with size 20 gives 80, 30, 120, 70.
  ExtendBoxByTwoPoints(box, clamp(std::min(x1, x2) - d), clamp(std::min(y1, y2) - d), clamp(std::max(x1, x2) + d),
                       clamp(std::max(y1, y2) + d), first && *count == 0);
  ++*count;
}

void UniteItems(const Tower* tower, pl3::Box* box, int first, int* count) {
  Tower* children = GetAllChildrenTower(tower);
  while (Entity* e = children ? FindNextEntity(children) : nullptr) {
    const std::uint8_t* p = EntityPayload(e);
    switch (e->typeCode) {
      case Type_Track:
        if (e->payloadSize >= sizeof(LinePayload)) {
          const auto& t = *reinterpret_cast<const LinePayload*>(p);
          ExtendByPoints(box, t.x1, t.y1, t.x2, t.y2, t.width, count, first);
        }
        break;
      case Type_Circle:
        if (e->payloadSize >= sizeof(CirclePayload)) {
          const auto& c = *reinterpret_cast<const CirclePayload*>(p);
          ExtendByPoints(box, c.centreX, c.centreY, c.centreX, c.centreY, c.size, count, first);
        }
        break;
      case Type_Rectangle:
        if (e->payloadSize >= sizeof(pl3::RectangleLayout)) {
          const auto& r = *reinterpret_cast<const pl3::RectangleLayout*>(p);
          // Both diagonals are needed for a turned rectangle: corners (0,5), (5,0), (10,5), (5,10)
          // give y 5 to 5 from the first pair, and 0 to 10 with the second.
          ExtendByPoints(box, r.corners[0].x, r.corners[0].y, r.corners[2].x, r.corners[2].y, 0, count, first);
          ExtendByPoints(box, r.corners[1].x, r.corners[1].y, r.corners[3].x, r.corners[3].y, 0, count, first);
        }
        break;
      case Type_Hole:
        if (e->payloadSize >= sizeof(pl3::HoleLayout)) {
          const auto& h = *reinterpret_cast<const pl3::HoleLayout*>(p);
          ExtendByPoints(box, h.centreX, h.centreY, h.centreX, h.centreY, std::max(h.size1, h.size2), count, first);
        }
        break;
      case Type_Pl2PadGroup: {
        Tower* group = EntityToTower(children, e, children->lastLevel);
        // Sharing count keeps a nested group from restarting a box that earlier items have begun.
        UniteItems(group, box, first, count);
        ReleaseTower(&group);
        break;
      }
      default:
        SkipToNextType(children);
        break;
    }
  }
  ReleaseTower(&children);
}

}  // namespace

int IsPl2DefinitionPlaced(const Tower* design, std::uint32_t reference, std::uint16_t typeCode) {
  if (typeCode != Type_Pl2SymbolDefinition) return 0;
  const std::vector<std::uint32_t> placed = PlacedReferences(design);
  return std::find(placed.begin(), placed.end(), reference) != placed.end() ? 1 : 0;
}

int DeleteUnreferencedPl2Symbols(const Tower* design) {
  if (!design) return 0;
  // One reading is enough, as the loop deletes definitions and not placed symbols. With nothing
  // placed, every definition goes.
  const std::vector<std::uint32_t> placed = PlacedReferences(design);
  int deleted = 0;
  Tower* definitions = GetChildTower(design, Type_Pl2SymbolDefinition);
  bool again = definitions != nullptr;
  while (again) {
    again = false;
    ResetTowerSearch(definitions, kSearchMatch);
    // Each deletion ends the pass and the search starts afresh, so it never continues from a
    // deleted entity. Two unreferenced definitions take three passes, the last deleting nothing.
    while (Entity* e = FindNextEntity(definitions)) {
      if (std::find(placed.begin(), placed.end(), NodeRefOf(e)) != placed.end()) continue;
      DeleteEntity(definitions);
      ++deleted;
      again = true;
      break;
    }
  }
  ReleaseTower(&definitions);
  return deleted;
}

int GetPl2SymbolItemsBox(const Tower* tower, pl3::Box* box, int first) {
  int count = 0;
  // A result of 0 means the box was left untouched, even with first set.
  if (tower && box) UniteItems(tower, box, first, &count);
  return count;
}
