// The trace length report on a generated net of 200 pads and 3,000 track
// segments zig-zagging between neighbouring pads over four copper layers,
// with a via halfway along most joins (GenerateRoutedNet).
// - ReportTraceLengths from the first pad, whole: the copper highlighted,
//   the segments cut and made planar, the graph, the search and the 200
//   lines in the board's log. Counter report_ms, the goal under 100 ms;
//   report_vs_dijkstra: its time over a plain binary-heap Dijkstra's on the
//   graph it builds.
// - The search alone: SearchRoutes against the same plain Dijkstra (a
//   priority queue of {distance, node}, no tie rule) over the same nodes and
//   edges, both from the first pad and both giving distances and
//   predecessors. Counter search_vs_dijkstra; the distances must agree.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "app/application_globals.h"
#include "app/command_seams.h"
#include "app/consoles.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "draw/walk_actions.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/board_generator.h"
#include "pcb/layer_counts.h"
#include "pcb/net_highlight.h"
#include "pcb/trace_length.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

constexpr std::uint32_t kPads = 200;
constexpr std::uint32_t kSegments = 3000;
constexpr std::uint8_t kCopper[] = {1, 2, 3, 32};

struct Board {
  CurrentWindowData window{kEditorPcb};
  ConsolePane pane{};
  RoutedNet net;
};

Board* TheBoard() {
  static std::unique_ptr<Board> board = [] {
    pl3::ResetGlobalStateForTests();
    auto b = std::make_unique<Board>();
    CurrentWindowData& w = b->window;
    for (LayerRecord& r : w.layerTable.layers) r.oppositeLayer = kNoOppositeLayer;
    std::uint32_t bit = 1;
    for (std::uint8_t layer : kCopper) {
      LayerRecord& r = w.layerTable.layers[layer];
      r.flags = kLayerPresent | kLayerVisible;
      r.kind = LayerKind_Copper;
      r.planeBit = bit;
      bit <<= 1;
    }
    Tower* top = NewTower(0);
    LastLevel(top).typeCode = Type_PCB;
    InsertAtLastLevel(top, 0);
    w.design = top;
    ActiveWindowData = &w;
    RegisterProgramWalkHandlers();
    std::string error;
    if (!GenerateRoutedNet(w, {kPads, kSegments, 1}, &b->net, &error)) return std::unique_ptr<Board>();
    w.Display = RebuildDisplayList(top, nullptr);
    b->pane.lines = InsertEmptyEntity(top, Type_ConsoleLines);
    w.Console = &b->pane;
    // The view at 1/400 inch a pixel with the first pad in it, where the
    // click picks.
    w.Zoom = 91440;
    w.ViewOriginX = b->net.pads[0].x / 91440 - 100;
    w.ViewOriginY = b->net.pads[0].y / 91440 - 100;
    w.Cursor = b->net.pads[0];
    UpdateViewGlobals();
    // A view of 640 by 480 pixels for the click's pick (no window draws here).
    static pl3::ViewClip clip{0, 0, 639, 479, 640, 480};
    pl3::g_raster.clip = &clip;
    return b;
  }();
  if (board) ActiveWindowData = &board->window;
  return board.get();
}

// The lines the report left in the log.
std::size_t LogLines(const Board& b) {
  std::size_t n = 0;
  Tower* lines = GetChildTower(b.pane.lines, Type_ConsoleLine);
  while (lines && FindNextEntity(lines)) ++n;
  ReleaseTower(&lines);
  return n;
}

// A plain Dijkstra over its own adjacency lists: a heap of {distance, node},
// stale entries passed over.
struct PlainSearch {
  std::vector<double> distance;
  std::vector<std::uint32_t> predecessor;
};
using Adjacency = std::vector<std::vector<std::pair<std::uint32_t, double>>>;

Adjacency AdjacencyOf(const RouteGraph& g) {
  Adjacency lists(g.first.size() - 1);
  for (std::size_t n = 0; n + 1 < g.first.size(); ++n) {
    for (std::uint32_t k = g.first[n]; k < g.first[n + 1]; ++k) lists[n].emplace_back(g.arcs[k].to, g.arcs[k].length);
  }
  return lists;
}

void PlainDijkstra(const Adjacency& lists, std::uint32_t start, PlainSearch* out) {
  out->distance.assign(lists.size(), kUnreachedDistance);
  out->predecessor.assign(lists.size(), kNoRouteNode);
  using Entry = std::pair<double, std::uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
  out->distance[start] = 0;
  heap.emplace(0.0, start);
  while (!heap.empty()) {
    const auto [d, u] = heap.top();
    heap.pop();
    if (d > out->distance[u]) continue;
    for (const auto& [v, w] : lists[u]) {
      if (d + w < out->distance[v]) {
        out->distance[v] = d + w;
        out->predecessor[v] = u;
        heap.emplace(d + w, v);
      }
    }
  }
}

// The graph the report builds, with the net highlighted as the report leaves
// it when it builds it, and the plain search's lists of it.
struct Built {
  TraceRoutes routes;
  std::uint32_t start = kNoRouteNode;
  Adjacency lists;
};
// The board and its graph, or null after the state is told why not.
Board* Prepare(benchmark::State& state, Built* built) {
  Board* b = TheBoard();
  if (!b || b->net.pads.size() != kPads) {
    state.SkipWithError("the routed net could not be generated");
    return nullptr;
  }
  auto* list = static_cast<DisplayList*>(b->window.Display);
  ClearHighlights(nullptr);
  HighlightCopperAt(nullptr);
  BuildTraceRoutes(list, CountCopperLayers(), &built->routes);
  built->start = FindStartNode(list, built->routes.nodes, b->window.Cursor);
  UnhighlightNetItems(list);
  if (built->start == kNoRouteNode) {
    state.SkipWithError("no start node at the first pad");
    return nullptr;
  }
  built->lists = AdjacencyOf(built->routes.graph);
  return b;
}

bool SameDistances(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (std::abs(a[k] - b[k]) > 1e-9 * std::max(1.0, std::abs(b[k]))) return false;
  }
  return true;
}

void BM_ReportAgainstPlainDijkstra(benchmark::State& state) {
  Built built;
  Board* board = Prepare(state, &built);
  if (!board) return;
  const Adjacency& lists = built.lists;
  PlainSearch plain;
  double report = 0, dijkstra = 0;
  std::size_t lines = 0;
  for (auto _ : state) {
    DeleteChildEntities(board->pane.lines, Type_ConsoleLine);
    auto from = Clock::now();
    ReportTraceLengths();
    report += Seconds(from);
    lines = LogLines(*board);
    from = Clock::now();
    PlainDijkstra(lists, built.start, &plain);
    dijkstra += Seconds(from);
    benchmark::DoNotOptimize(plain.distance.data());
  }
  if (lines != kPads) state.SkipWithError("the report did not log a line for every pad");
  state.counters["report_vs_dijkstra"] = report / dijkstra;
  state.counters["report_ms"] = 1000 * report / static_cast<double>(state.iterations());
  state.counters["dijkstra_ms"] = 1000 * dijkstra / static_cast<double>(state.iterations());
  state.counters["nodes"] = static_cast<double>(built.routes.nodes.size());
  state.counters["segments"] = static_cast<double>(built.routes.segments.count);
}
BENCHMARK(BM_ReportAgainstPlainDijkstra)->Unit(benchmark::kMillisecond);

void BM_SearchAgainstPlainDijkstra(benchmark::State& state) {
  Built built;
  Board* board = Prepare(state, &built);
  if (!board) return;
  const Adjacency& lists = built.lists;
  PlainSearch plain;
  RouteSearch ours;
  double search = 0, dijkstra = 0;
  for (auto _ : state) {
    auto from = Clock::now();
    ours = SearchRoutes(built.routes.graph, built.start);
    search += Seconds(from);
    from = Clock::now();
    PlainDijkstra(lists, built.start, &plain);
    dijkstra += Seconds(from);
    benchmark::DoNotOptimize(ours.distance.data());
    benchmark::DoNotOptimize(plain.distance.data());
  }
  if (!SameDistances(ours.distance, plain.distance)) state.SkipWithError("the two searches' distances differ");
  state.counters["search_vs_dijkstra"] = search / dijkstra;
  state.counters["search_ms"] = 1000 * search / static_cast<double>(state.iterations());
  state.counters["dijkstra_ms"] = 1000 * dijkstra / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SearchAgainstPlainDijkstra)->Unit(benchmark::kMillisecond);

}  // namespace
