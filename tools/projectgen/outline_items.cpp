// The board outline lines (39) and arcs (38) of a saved board or PCB
// symbol, one line each, for the checks that import DXF drawings: first
// "origin X Y", the coordinate origin its window was saved with (when the
// saved view holds it), then "outline line x1 y1 x2 y2 width" and "outline
// arc cx cy radius sx sy ex ey width" (the arc's vectors run from its
// centre), then "outlines N".
#include <cstdio>
#include <cstring>

#include "geometry/graphic_layouts.h"
#include "objects/type_codes.h"
#include "store/document_filing.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

int ListOutlines(const char* file, const char* item, bool symbol) {
  Tower* parent = nullptr;
  Tower* design = ReadSavedItem(file, item, symbol ? kItemPcbSymbol : kItemPcb, &parent);
  if (!design) return 1;
  // The saved view: record 20015 of the view state (20000) in the design's
  // group of what is not reloaded (242).
  Tower* group = OpenChildTower(design, Type_DontReloadGroup);
  Tower* view = group ? OpenChildTower(group, 20000) : nullptr;
  if (const auto* origin = view ? static_cast<const std::uint8_t*>(GetEntityData(view, 20015)) : nullptr) {
    std::int32_t x = 0, y = 0;
    std::memcpy(&x, origin, sizeof x);
    std::memcpy(&y, origin + sizeof x, sizeof y);
    std::printf("origin %d %d\n", x, y);
  }
  FreeTower(view);
  FreeTower(group);
  unsigned count = 0;
  for (const std::uint16_t code : {Type_BoardOutlineLine, Type_BoardOutlineArc}) {
    Tower* all = GetChildTower(design, code);
    while (all && FindNextEntity(all)) {
      const Entity* e = TowerEntity(all);
      const std::uint8_t* p = EntityPayload(e);
      if (code == Type_BoardOutlineLine && e->payloadSize >= sizeof(pl3::TrackLayout)) {
        pl3::TrackLayout t;
        std::memcpy(&t, p, sizeof t);
        std::printf("outline line %d %d %d %d %d\n", t.x1, t.y1, t.x2, t.y2, t.width);
        ++count;
      } else if (code == Type_BoardOutlineArc && e->payloadSize >= sizeof(pl3::ArcLayout)) {
        pl3::ArcLayout a;
        std::memcpy(&a, p, sizeof a);
        std::printf("outline arc %d %d %d %d %d %d %d %d\n", a.centreX, a.centreY, a.radius, a.startX, a.startY,
                    a.endX, a.endY, a.width);
        ++count;
      }
    }
    ReleaseTower(&all);
  }
  std::printf("outlines %u\n", count);
  ReleaseTower(&design);
  ReleaseTower(&parent);
  return 0;
}

}  // namespace projectgen
