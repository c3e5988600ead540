// The contour view's build, each part against a minimal program doing the
// same work.
// - Copper groups of a generated two-layer board of 5,000 tracks and 500
//   vias: the copper index built and BuildCopperGroups run for both sides,
//   against the same outlines made directly with the clipper (each track's
//   centre line offset by its half width with round ends, each via's land
//   as a point offset by its radius, then one union a side) with no store,
//   display list or index. Before timing, both sides are checked to give the
//   same number of outer contours and areas within 1%. Counter vs_clipper:
//   the build's time over the direct run's (the goal is 3 or less).
// - Drilling order of 2,000 drills: the ten passes of OrderDrillGroup the
//   build runs against one spanning tree made by a plain O(n^2) Prim loop.
//   Counter vs_prim: the ten passes' time over the one tree's.
#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "drc/drc_bins.h"
#include "edit/window_data.h"
#include "objects/layer_sets.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "output/contour_state.h"
#include "output/copper_groups.h"
#include "output/drill_order.h"
#include "pcb/board_generator.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

CurrentWindowData* Board() {
  static CurrentWindowData* block = nullptr;
  if (!block) {
    InitialiseApplication();
    block = NewGeneratedBoard(2);
    if (!block) std::abort();
    BoardRequest request;
    request.layers = 2;
    request.tracks = 5000;
    request.vias = 500;
    request.seed = 71;
    std::string error;
    if (!GenerateBoardItems(*block, request, &error)) std::abort();
  }
  ActiveWindowData = block;
  block->Display = RebuildDisplayList(block->design, static_cast<DisplayList*>(block->Display));
  return block;
}

struct Side {
  std::size_t outer = 0;
  double area = 0;
};

// The build's way: the index, then the groups of both sides.
std::vector<Side> BuildGroups(const DisplayList* list, const LayerTable& table) {
  ClearDRCBins();
  BuildDRCBins(list, &table);
  std::vector<Side> sides;
  for (int layer : {1, 32}) {
    pl3::Box box = pl3::kEmptyBox;
    CopperGroup* groups = BuildCopperGroups(layer, &box);
    Side side;
    for (const CopperGroup* g = groups; g; g = g->next) {
      for (const pl3::ClipContour& c : g->copper.contours) side.outer += c.hole ? 0 : 1;
      side.area += pl3::PolygonArea(g->copper);
    }
    FreeCopperGroupList(groups);
    sides.push_back(side);
  }
  FreeDRCBins();
  return sides;
}

// One centre line (a single point for a via) and its half width.
struct Stroke {
  ClipperLib::Path line;
  double half;
};

// The strokes of each side, read from the list once, outside the timing.
std::vector<std::vector<Stroke>> Strokes(const DisplayList* list) {
  std::vector<std::vector<Stroke>> sides(2);
  for (int index : {DisplayList_Holes, DisplayList_General}) {
    for (DisplayNode* n = list->lists[index]; n; n = n->next) {
      const DisplayItem* item = n->item;
      if (item->kind == Type_Track && (item->layer == 1 || item->layer == 32)) {
        const pl3::TrackLayout& t = ItemAs<LineItem>(item)->record;
        sides[item->layer == 1 ? 0 : 1].push_back(
            {{ClipperLib::IntPoint(t.x1, t.y1), ClipperLib::IntPoint(t.x2, t.y2)}, double(t.width)});
      } else if (item->kind == Type_Via) {
        const pl3::HoleLayout& h = ItemAs<HoleItem>(item)->record.hole;
        for (auto& side : sides) side.push_back({{ClipperLib::IntPoint(h.centreX, h.centreY)}, double(h.size2)});
      }
    }
  }
  return sides;
}

// The direct way: each stroke offset with round ends (about 20 steps a
// round, as the build's outlines), then one union a side.
std::vector<Side> DirectGroups(const std::vector<std::vector<Stroke>>& strokes) {
  std::vector<Side> sides;
  for (const std::vector<Stroke>& side : strokes) {
    ClipperLib::Clipper clipper;
    for (const Stroke& s : side) {
      ClipperLib::ClipperOffset offset;
      offset.ArcTolerance = s.half * (1 - std::cos(3.14159265358979323846 / 20));
      offset.AddPath(s.line, ClipperLib::jtRound, ClipperLib::etOpenRound);
      ClipperLib::Paths outline;
      offset.Execute(outline, s.half);
      clipper.AddPaths(outline, ClipperLib::ptSubject, true);
    }
    ClipperLib::Paths merged;
    clipper.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    Side result;
    for (const ClipperLib::Path& p : merged) {
      const double a = ClipperLib::Area(p);
      result.outer += a > 0 ? 1 : 0;
      result.area += a;
    }
    sides.push_back(result);
  }
  return sides;
}

void BM_CopperGroupsAgainstClipper(benchmark::State& state) {
  CurrentWindowData* block = Board();
  const auto* list = static_cast<const DisplayList*>(block->Display);
  auto table = std::make_unique<LayerTable>();
  BuildDefaultLayerTable(*table, kEditorPcb);
  const auto strokes = Strokes(list);
  const std::vector<Side> built = BuildGroups(list, *table), direct = DirectGroups(strokes);
  for (std::size_t k = 0; k < 2; ++k) {
    if (built[k].outer != direct[k].outer || std::fabs(built[k].area - direct[k].area) > 0.01 * direct[k].area) {
      std::fprintf(stderr, "side %zu: %zu outer contours, area %.0f; directly %zu, %.0f\n", k, built[k].outer,
                   built[k].area, direct[k].outer, direct[k].area);
      std::abort();
    }
  }
  double build = 0, clipper = 0;
  std::size_t sink = 0;
  for (auto _ : state) {
    Clock::time_point t = Clock::now();
    sink += BuildGroups(list, *table)[0].outer;
    build += Seconds(t);
    t = Clock::now();
    sink += DirectGroups(strokes)[0].outer;
    clipper += Seconds(t);
  }
  benchmark::DoNotOptimize(sink);
  const auto runs = static_cast<double>(state.iterations());
  state.counters["vs_clipper"] = build / clipper;
  state.counters["build_ms"] = 1000 * build / runs;
  state.counters["clipper_ms"] = 1000 * clipper / runs;
  state.counters["top_contours"] = static_cast<double>(built[0].outer);
  state.counters["bottom_contours"] = static_cast<double>(built[1].outer);
}
BENCHMARK(BM_CopperGroupsAgainstClipper)->Unit(benchmark::kMillisecond)->Iterations(3);

// 2,000 drills scattered over a 50 mm square, some on the same spot.
std::vector<DrillNode> Drills() {
  std::mt19937 random(71);
  std::uniform_int_distribution<std::int32_t> at(100000000, 100000000 + 72000000);
  std::vector<DrillNode> nodes(2000);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const DrillNode* same = i % 50 == 49 ? &nodes[i - 1] : nullptr;
    const std::int32_t x = same ? same->x : at(random), y = same ? same->y : at(random);
    nodes[i] = {0, x, y, 20000, DrillBox(x, y, 20000), nullptr};
  }
  return nodes;
}

// One Prim tree by the plain loop: distances computed as needed.
double PlainPrim(const std::vector<DrillNode>& nodes, std::vector<std::uint32_t>* parent) {
  const std::size_t n = nodes.size();
  std::vector<double> key(n, 4294967295.0);
  std::vector<char> in(n, 0);
  parent->assign(n, kNoDrillParent);
  double total = 0;
  std::size_t u = 0;
  in[0] = 1;
  for (std::size_t k = 1; k <= n; ++k) {
    for (std::size_t v = 0; v < n; ++v) {
      if (in[v]) continue;
      const double dx = double(std::uint32_t(nodes[u].x)) - double(std::uint32_t(nodes[v].x));
      const double dy = double(std::uint32_t(nodes[u].y)) - double(std::uint32_t(nodes[v].y));
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d != 0 && key[v] > d) {
        key[v] = d;
        (*parent)[v] = static_cast<std::uint32_t>(u);
      }
    }
    if (k == n) break;
    std::size_t best = n;
    for (std::size_t v = 0; v < n; ++v)
      if (!in[v] && (best == n || key[v] < key[best])) best = v;
    in[best] = 1;
    if (key[best] < 4294967295.0) total += key[best];
    u = best;
  }
  return total;
}

void BM_DrillOrderAgainstOneTree(benchmark::State& state) {
  const std::vector<DrillNode> drills = Drills();
  std::vector<std::uint32_t> parent;
  double ordered = 0, prim = 0, sink = 0;
  for (auto _ : state) {
    // The list is made outside the timing.
    DrillNode* list = nullptr;
    for (auto it = drills.rbegin(); it != drills.rend(); ++it)
      list = new DrillNode{0, it->x, it->y, it->radius, it->box, list};
    Clock::time_point t = Clock::now();
    for (int pass = 0; pass < 10; ++pass) list = OrderDrillGroup(list);
    ordered += Seconds(t);
    sink += list->x;
    FreeDrillNodeList(list);
    t = Clock::now();
    sink += PlainPrim(drills, &parent);
    prim += Seconds(t);
  }
  benchmark::DoNotOptimize(sink);
  const auto runs = static_cast<double>(state.iterations());
  state.counters["vs_prim"] = ordered / prim;
  state.counters["ten_passes_ms"] = 1000 * ordered / runs;
  state.counters["prim_ms"] = 1000 * prim / runs;
}
BENCHMARK(BM_DrillOrderAgainstOneTree)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
