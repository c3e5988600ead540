// The net at a point of the board (draw/draw_seams.h): the copper of the
// active window's display list under the point, measured as the rule checker
// measures touching copper, with the point as a circle of no size.
#include "draw/display_list.h"
#include "draw/draw_seams.h"
#include "drc/net_connectivity.h"
#include "drc/primitive_gap.h"
#include "edit/window_data.h"
#include "objects/type_codes.h"

namespace {

// Items that carry no current: keepouts, unplated holes and text outlines.
constexpr std::uint32_t kItemNotCopper = kItemKeepout | kItemNonPlated | kItemTextOutline;

bool OnCopperLayer(const DisplayItem& item) { return item.layer >= Layer_Top && item.layer <= Layer_Bottom; }

bool BoxHolds(const pl3::Box& box, pl3::Point p) {
  return p.x >= box.xmin && p.x <= box.xmax && p.y >= box.ymin && p.y <= box.ymax;
}

}  // namespace

std::uint32_t GetNetAtPoint(pl3::Point point) {
  const CurrentWindowData* w = ActiveWindowData;
  const auto* list = w ? static_cast<const DisplayList*>(w->Display) : nullptr;
  if (!list) return 0;
  CircleItem probe{};
  probe.head.kind = Type_Circle;
  probe.head.box = {point.x, point.y, point.x, point.y};
  probe.record.centreX = point.x;
  probe.record.centreY = point.y;
  for (const DisplayListIndex index : {DisplayList_General, DisplayList_Holes}) {
    for (const DisplayNode* n = list->lists[index]; n; n = n->next) {
      const DisplayItem* item = n->item;
      if (!item || (item->flags & kItemNotCopper) || !OnCopperLayer(*item) || !BoxHolds(item->box, point)) continue;
      if (GetPrimitiveGap(&probe.head, item) != 0) continue;
      std::uint32_t net = 0, node = 0;
      GetItemNetNode(item, &net, &node);
      if (net) return net;
    }
  }
  return 0;
}
