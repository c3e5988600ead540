// Read-back of the polygon-like items of a saved board, for the window
// checks of Accept Polygon:
//   pl3_projectgen polygons <file.p3p> <item>  "<type> <layer> <x> <y>..."
//       for each polygon (4), plane (8), plane cut-out (9), keepout (41, 42,
//       43, 49) and component outline (44, 45) of a board, every corner, in
//       type order and within a type in store order.
#include <cstdio>
#include <cstring>

#include "geometry/graphic_layouts.h"
#include "objects/type_codes.h"
#include "projectgen_boards.h"
#include "store/tower.h"

namespace projectgen {

int ListPolygons(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* design = ReadSavedBoard(file, item, &parent);
  if (!design) return 1;
  for (const std::uint16_t code : {Type_Polygon, Type_Plane, Type_PlaneCutout, Type_PolygonKeepout,
                                   Type_PolygonViaKeepout, Type_PolygonPlacementKeepout,
                                   Type_ComponentPlacementOutline, Type_ComponentBodyOutline,
                                   Type_PolygonWiringKeepout}) {
    Tower* all = GetChildTower(design, code);
    while (all && FindNextEntity(all)) {
      const Entity* e = TowerEntity(all);
      if (e->payloadSize < sizeof(pl3::PolygonLayout)) continue;
      const std::uint8_t* p = EntityPayload(e);
      pl3::PolygonLayout polygon;
      std::memcpy(&polygon, p, sizeof polygon);
      std::printf("%u %u", code, polygon.head.layer);
      for (std::uint32_t k = 0; k < polygon.count && sizeof polygon + (k + 1) * sizeof(pl3::Point) <= e->payloadSize;
           ++k) {
        pl3::Point corner;
        std::memcpy(&corner, p + sizeof polygon + k * sizeof corner, sizeof corner);
        std::printf(" %d %d", corner.x, corner.y);
      }
      std::printf("\n");
    }
    ReleaseTower(&all);
  }
  ReleaseTower(&design);
  ReleaseTower(&parent);
  return 0;
}

}  // namespace projectgen
