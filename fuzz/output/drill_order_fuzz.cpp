// Drill sets from bytes through the drilling order: whatever the positions
// (repeated spots, points in a line, coordinates at the ends of the range),
// the ordered list holds exactly the drills it was given, each once, with
// indexes 0 to n - 1 and boxes around their centres.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "output/drill_order.h"

namespace {

// Up to 256 drills: a byte of kind (0 a new spot from 8 bytes, 1 the last
// drill's spot again, 2 the next point on the line through the last two,
// 3 a spot from one byte each, clustered) and 2 bytes of radius.
std::vector<DrillNode> ReadDrills(FuzzInput& r) {
  std::vector<DrillNode> drills;
  const std::size_t count = r.Byte();
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t kind = 0;
    if (!r.Take(&kind, 1)) break;
    std::uint16_t radius = 0;
    r.Take(&radius, 2);
    std::int32_t x = 0, y = 0;
    const std::size_t n = drills.size();
    switch (kind % 4) {
      case 0:
        if (!r.Take(&x, 4) || !r.Take(&y, 4)) return drills;
        break;
      case 1:
        if (n) std::tie(x, y) = std::tie(drills[n - 1].x, drills[n - 1].y);
        break;
      case 2:
        if (n >= 2) {
          x = static_cast<std::int32_t>(2u * static_cast<std::uint32_t>(drills[n - 1].x) -
                                        static_cast<std::uint32_t>(drills[n - 2].x));
          y = static_cast<std::int32_t>(2u * static_cast<std::uint32_t>(drills[n - 1].y) -
                                        static_cast<std::uint32_t>(drills[n - 2].y));
        }
        break;
      default:
        x = r.Byte();
        y = r.Byte();
        break;
    }
    drills.push_back({0, x, y, radius, {}, nullptr});
  }
  return drills;
}

using Key = std::tuple<std::int32_t, std::int32_t, std::uint32_t>;

std::vector<Key> Keys(const DrillNode* list) {
  std::vector<Key> keys;
  for (; list; list = list->next) keys.emplace_back(list->x, list->y, list->radius);
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput r{data, size};
  const std::vector<DrillNode> drills = ReadDrills(r);
  DrillNode* list = nullptr;
  for (auto it = drills.rbegin(); it != drills.rend(); ++it) {
    auto* node = new DrillNode(*it);
    node->next = list;
    list = node;
  }
  const std::vector<Key> given = Keys(list);
  const int passes = 1 + r.Byte() % 3;
  for (int pass = 0; pass < passes; ++pass) list = OrderDrillGroup(list);
  if (Keys(list) != given) std::abort();
  std::uint32_t k = 0;
  for (const DrillNode* n = list; n; n = n->next, ++k) {
    if (n->index != k) std::abort();
    const pl3::Box b = DrillBox(n->x, n->y, n->radius);
    if (n->box.xmin != b.xmin || n->box.ymin != b.ymin || n->box.xmax != b.xmax || n->box.ymax != b.ymax)
      std::abort();
  }
  FreeDrillNodeList(list);
  return 0;
}
