// The trace length report's segment lists from bytes: segments appended and
// cut at lines and circles in the order the bytes give, then made planar,
// the short ones dropped, the nodes built, the graph searched and every
// route measured. Boards come from files, so tracks of no length, segments
// on top of each other, empty layer ranges, cuts of no size and coordinates
// near the ends of the world must neither crash nor leave a kept segment
// without its two nodes.
//
// Input: a first byte whose low four bits shift the 16-bit coordinates up,
// then records, each a selector byte (low two bits):
//   0 a segment: layer, x1, y1, x2, y2 (16 bits each), anchors byte (low
//     three bits its start's anchor, the next three its end's, 0 for none);
//   1 a line cut: from layer, to layer, anchor, x1, y1, x2, y2;
//   2 a circle cut: from layer, to layer, anchor, cx, cy, radius;
//   3 a segment in whole world coordinates: layer, x1, y1, x2, y2 (32 bits).
// Layer bytes choose among 1, 2, 3 and 32; anchor bytes among four pads.
// Seeds under corpus/trace_segments_fuzz hold the segment tests' boards.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "geometry/point_distance.h"
#include "pcb/trace_length.h"
#include "store/tower.h"

namespace {

// Bounds the work of one input: splits can multiply segments.
constexpr std::size_t kMostAppended = 64;
constexpr std::size_t kMostCuts = 16;
constexpr std::size_t kMostBeforePlanar = 128;
constexpr std::uint32_t kLayers[4] = {1, 2, 3, 32};
constexpr int kAnchors = 4;

// Four entities standing for pads, made once.
Tower* const* Anchors() {
  static Tower* anchors[kAnchors] = {};
  if (!anchors[0]) {
    if (!RootGroup()) InitTowerStore();
    Tower* root = NewTower(0);
    LastLevel(root).typeCode = 100;
    InsertAtLastLevel(root, 0);
    for (Tower*& a : anchors) a = InsertEntity(root, 0, 117, nullptr);
    ReleaseTower(&root);
  }
  return anchors;
}

const Tower* AnchorOf(std::uint8_t b) {
  const int k = b % (kAnchors + 1);
  return k ? Anchors()[k - 1] : nullptr;
}

void Check(bool sound) {
  if (!sound) std::abort();
}

void CheckLinks(const RouteSegmentList& list) {
  std::size_t n = 0;
  const RouteSegment* previous = nullptr;
  for (const RouteSegment* s = list.first; s; s = s->next) {
    Check(s->prev == previous);
    previous = s;
    ++n;
  }
  Check(list.last == previous && n == list.count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Tower* const* anchors = Anchors();
  FuzzInput r{data, size};
  const int shift = r.Byte() & 15;
  const auto coordinate = [&] {
    std::uint16_t v = 0;
    r.Take(&v, 2);
    return static_cast<double>(static_cast<std::uint32_t>(v) << shift);
  };
  RouteSegmentList list;
  std::size_t appended = 0, cuts = 0;
  while (r.size > 0) {
    const std::uint8_t selector = r.Byte();
    switch (selector & 3) {
      case 0: {
        if (appended++ >= kMostAppended) break;
        const std::uint32_t layer = kLayers[r.Byte() % 4];
        const double x1 = coordinate(), y1 = coordinate(), x2 = coordinate(), y2 = coordinate();
        RouteSegment* s = AppendRouteSegment(list, {x1, y1}, {x2, y2}, layer);
        const std::uint8_t ends = r.Byte();
        if (const Tower* a = AnchorOf(ends & 7)) s->startAnchor = DuplicateTower(a);
        if (const Tower* a = AnchorOf((ends >> 3) & 7)) s->endAnchor = DuplicateTower(a);
        break;
      }
      case 1:
      case 2: {
        if (cuts++ >= kMostCuts) break;
        const LayerRange range{kLayers[r.Byte() % 4], kLayers[r.Byte() % 4], AnchorOf(r.Byte())};
        const double x = coordinate(), y = coordinate(), third = coordinate();
        if (selector & 1)
          SplitSegmentsAtLine(list, range, x, y, third, coordinate());
        else
          SplitSegmentsAtCircle(list, range, x, y, third);
        break;
      }
      default: {
        if (appended++ >= kMostAppended) break;
        const std::uint32_t layer = kLayers[r.Byte() % 4];
        std::int32_t c[4] = {};
        for (std::int32_t& v : c) r.Take(&v, 4);
        AppendRouteSegment(list, {UnsignedCoordinate(c[0]), UnsignedCoordinate(c[1])},
                           {UnsignedCoordinate(c[2]), UnsignedCoordinate(c[3])}, layer);
        break;
      }
    }
    CheckLinks(list);
  }
  while (list.count > kMostBeforePlanar) RemoveRouteSegment(list, list.last);

  SplitCrossingSegments(list);
  CheckLinks(list);
  DropShortSegments(list);
  CheckLinks(list);
  const std::vector<RouteNode> nodes = BuildRouteNodes(list, [&](const Tower* anchor) {
    for (int k = 0; k < kAnchors; ++k)
      if (TowerEntity(anchor) == TowerEntity(anchors[k])) return pl3::Point{k * 1000, 500};
    return pl3::Point{-1, -1};
  });

  // Every kept segment: longer than a unit, numbered in order, with its two
  // nodes, plain ones on its own layer.
  std::uint32_t number = 0;
  for (const RouteSegment* s = list.first; s; s = s->next) {
    Check(RouteSegmentLength(*s) > 1);
    Check(s->number == ++number);
    Check(s->startNode < nodes.size() && s->endNode < nodes.size());
    for (const std::uint32_t n : {s->startNode, s->endNode}) Check(!nodes[n].anchor && nodes[n].layer == s->layer);
  }
  std::set<const Entity*> seen;
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    Check(nodes[k].index == k);
    if (nodes[k].anchor) Check(nodes[k].layer == 0 && seen.insert(TowerEntity(nodes[k].anchor)).second);
  }

  const RouteGraph graph = BuildRouteGraph(list, nodes);
  Check(graph.first.size() == nodes.size() + 1 && graph.first.back() == graph.arcs.size());
  for (const RouteArc& arc : graph.arcs) Check(arc.to < nodes.size() && arc.length > 0 && std::isfinite(arc.length));
  if (nodes.empty()) return 0;
  const RouteSearch search = SearchRoutes(graph, 0);
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const double length = RouteLength(search, nodes, static_cast<std::uint32_t>(k),
                                      [](std::uint32_t a, std::uint32_t b) { return a < b ? 1.0 : std::nan(""); });
    Check(length >= 0 && std::isfinite(length));
    Check(search.predecessor[k] == kNoRouteNode || search.predecessor[k] < nodes.size());
  }
  return 0;
}
