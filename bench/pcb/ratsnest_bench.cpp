// The ratsnest of a generated board of 10,000 pads: 1,250 placed symbols of
// eight pads each, the pads dealt at random to nets of 2 to 200 pads, no pad
// joined by copper (every pad its own connection group, the most work).
// - RebuildNetMembers against a plain Kruskal with union-find over the same
//   pairs: both collect the same pads from the display list, make and sort
//   every pair of each net and write the same Rats Nest Info records; only
//   the joining differs (relabelling every point of a group against
//   union-find). Counter vs_kruskal: the rebuild's time over Kruskal's; the
//   total tree lengths must agree.
// - One symbol moved: MarkSymbolNetsChanged and UpdateChangedNetMembers
//   against a full RebuildNetMembers of the same board, both after the same
//   move. Counter full_vs_changed: the full rebuild's time over the
//   incremental one's (the goal is 10 or more); the records must agree.
// - One net of 911 and of 9,109 pads that no copper joins (a board whose
//   copper the check could not give nets): RebuildNetMembers, its lines
//   (one less than the pads) and the growth from the smaller net, which is
//   about linear where the walk over all pairs grew with the square (and
//   took 772 MB for the larger).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "bench/empty_board.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "draw/walk_actions.h"
#include "edit/ratsnest_seams.h"
#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/ratsnest.h"
#include "pcb/ratsnest_work.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

constexpr std::int32_t kInch = 36576000;
constexpr int kPads = 10000;
constexpr int kPadsPerSymbol = 8;

struct Board {
  CurrentWindowData window{kEditorPcb};
  Tower* design = nullptr;
  std::vector<Tower*> symbols;
};

// A small fixed generator, the same board on every machine.
struct Lcg {
  std::uint64_t state;
  std::uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  }
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }
};

// Each board starts from a reset of the program's global state, which takes
// every board made before it with it: a board is used only while it is the
// newest.
int g_boardsMade = 0;

// A board design with forty copper layers and nothing on them, the active
// window's.
std::unique_ptr<Board> EmptyBoard() {
  pl3::ResetGlobalStateForTests();
  ++g_boardsMade;
  auto b = std::make_unique<Board>();
  b->window.Zoom = 10000;
  b->design = OpenEmptyBoard(b->window, 40);
  RegisterProgramWalkHandlers();
  return b;
}

// The pins in symbols of eight of the definition, in their order, each
// symbol placed at random in a 20-inch square; the definition is released
// and the display list built.
void PlaceSymbolsAtRandom(Board& b, Tower* definition, const std::vector<GeneratedPin>& pins, Lcg& random) {
  for (std::size_t first = 0; first < pins.size(); first += kPadsPerSymbol) {
    const std::vector<GeneratedPin> own(pins.begin() + static_cast<std::ptrdiff_t>(first),
                                        pins.begin() + static_cast<std::ptrdiff_t>(std::min(pins.size(), first + kPadsPerSymbol)));
    const auto x = static_cast<std::int32_t>(kInch + random.Below(20 * 1000) * (kInch / 1000));
    const auto y = static_cast<std::int32_t>(kInch + random.Below(20 * 1000) * (kInch / 1000));
    b.symbols.push_back(GeneratePlacedSymbol(b.design, definition, x, y, own));
  }
  ReleaseTower(&definition);
  b.window.Display = RebuildDisplayList(b.design, nullptr);
}

// The board of 10,000 pads, made again when another board was made after it.
Board& TheBoard() {
  static std::unique_ptr<Board> board;
  static int made = 0;
  if (board && made == g_boardsMade) {
    ActiveWindowData = &board->window;
    return *board;
  }
  board.reset();
  board = [] {
    auto b = EmptyBoard();
    Tower* top = b->design;

    // Nets of 2 to 200 pads until the pads run out.
    Lcg random{7};
    std::vector<GeneratedPin> pins;
    Tower* netlist = InsertEntity(top, 0, Type_NetHierGroup, nullptr);
    for (std::uint32_t id = 1; pins.size() < static_cast<std::size_t>(kPads); ++id) {
      const auto left = static_cast<std::uint32_t>(kPads - pins.size());
      std::uint32_t size = std::min(2 + random.Below(199), left);
      if (left - size < 2) size = left;  // no net of one pad at the end
      std::string name = "N";
      name += std::to_string(id);
      Tower* net = GenerateNet(netlist, id, name.c_str(), size);
      ReleaseTower(&net);
      for (std::uint32_t node = 1; node <= size; ++node) pins.push_back({id, node});
    }
    ReleaseTower(&netlist);
    for (std::size_t k = pins.size(); k > 1; --k) std::swap(pins[k - 1], pins[random.Below(static_cast<std::uint32_t>(k))]);

    std::vector<pl3::Point> row;
    for (int k = 0; k < kPadsPerSymbol; ++k) row.push_back({k * kInch / 10, 0});
    Tower* definition = GeneratePadDefinition(top, row);
    PlaceSymbolsAtRandom(*b, definition, pins, random);
    return b;
  }();
  made = g_boardsMade;
  ActiveWindowData = &board->window;
  return *board;
}

std::size_t PadPoints(const Board& b) {
  std::size_t n = 0;
  for (const DisplayNode* node = static_cast<DisplayList*>(b.window.Display)->lists[DisplayList_PinLabels]; node;
       node = node->next)
    n += ItemAs<PinLabelItem>(node->item)->netName != nullptr;
  return n;
}

// Every stored line of the design: its count and total length.
struct Trees {
  std::size_t lines = 0;
  double length = 0;
  std::string bytes;
};
Trees ReadTrees(const Tower* design) {
  Trees t;
  Tower* nets = GetAllNetsTower(design);
  while (nets && FindNextEntity(nets)) {
    Tower* lines = GetChildTower(nets, Type_RatsNestInfo);
    while (lines && FindNextEntity(lines)) {
      RatsNestInfo l;
      std::memcpy(&l, TowerPayload(lines), sizeof l);
      ++t.lines;
      t.length += std::sqrt(SquaredWorldDistance(l.a.x, l.a.y, l.b.x, l.b.y));
      t.bytes.append(reinterpret_cast<const char*>(&l), sizeof l);
    }
    ReleaseTower(&lines);
  }
  ReleaseTower(&nets);
  return t;
}

// The same records by Kruskal's joining with union-find, over the same pads,
// pairs and sort.
struct UnionFind {
  std::vector<std::uint32_t> parent;
  std::uint32_t Find(std::uint32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
};

void KruskalNetMembers(const Board& b) {
  const NetTable table(b.design);
  std::vector<Tower*> runNets;
  const std::vector<CollectedPadPoint> points = CollectPadPoints(static_cast<DisplayList*>(b.window.Display), table, &runNets);
  for (Tower* net : table.All()) DeleteChildEntities(net, Type_RatsNestInfo);
  std::vector<RatsEdge> edges;
  UnionFind sets;
  for (std::size_t first = 0; first < points.size();) {
    std::size_t end = first;
    while (end < points.size() && points[end].net == points[first].net) ++end;
    const Tower* net = runNets[points[first].netIndex];
    const std::vector<std::uint32_t> groups = ReadNetGroups(net);
    const auto n = static_cast<std::uint32_t>(end - first);
    sets.parent.resize(n);
    std::iota(sets.parent.begin(), sets.parent.end(), 0u);
    // Pads copper joins start in one set.
    for (std::uint32_t i = 0; i < n; ++i) {
      for (std::uint32_t j = 0; j < i; ++j) {
        if (GroupOfNode(groups, points[first + i].node) == GroupOfNode(groups, points[first + j].node))
          sets.parent[sets.Find(i)] = sets.Find(j);
      }
    }
    MakeSortedPairs(points.data() + first, n, &edges);
    for (const RatsEdge& e : edges) {
      const std::uint32_t a = sets.Find(e.i), c = sets.Find(e.j);
      if (a == c) continue;
      sets.parent[a] = c;
      const CollectedPadPoint& p = points[first + e.i];
      const CollectedPadPoint& q = points[first + e.j];
      RatsNestInfo line{};
      line.a = {p.x, p.y, 0, static_cast<std::uint8_t>(p.side), {}, p.node};
      line.b = {q.x, q.y, 0, static_cast<std::uint8_t>(q.side), {}, q.node};
      Tower* t = InsertEntity(net, sizeof line, Type_RatsNestInfo, &line);
      ReleaseTower(&t);
    }
    first = end;
  }
}

void BM_RebuildAgainstKruskal(benchmark::State& state) {
  Board& b = TheBoard();
  if (PadPoints(b) != static_cast<std::size_t>(kPads)) {
    state.SkipWithError("the display list does not hold every pad");
    return;
  }
  double rebuild = 0, kruskal = 0;
  Trees ours, theirs;
  for (auto _ : state) {
    auto start = Clock::now();
    RebuildNetMembers();
    rebuild += Seconds(start);
    ours = ReadTrees(b.design);
    start = Clock::now();
    KruskalNetMembers(b);
    kruskal += Seconds(start);
    theirs = ReadTrees(b.design);
    benchmark::DoNotOptimize(ours.length + theirs.length);
  }
  if (ours.lines != theirs.lines || std::abs(ours.length - theirs.length) > 1e-6 * theirs.length)
    state.SkipWithError("the two trees differ in length");
  state.counters["vs_kruskal"] = rebuild / kruskal;
  state.counters["rebuild_ms"] = 1000 * rebuild / static_cast<double>(state.iterations());
  state.counters["kruskal_ms"] = 1000 * kruskal / static_cast<double>(state.iterations());
  state.counters["lines"] = static_cast<double>(ours.lines);
}
BENCHMARK(BM_RebuildAgainstKruskal)->Unit(benchmark::kMillisecond);

// A board of one net of `pads` pads in symbols of eight placed at random,
// no two joined by copper.
std::unique_ptr<Board> OneNetBoard(std::uint32_t pads) {
  auto b = EmptyBoard();
  Tower* top = b->design;
  Tower* netlist = InsertEntity(top, 0, Type_NetHierGroup, nullptr);
  Tower* net = GenerateNet(netlist, 1, "GND", pads);
  ReleaseTower(&net);
  ReleaseTower(&netlist);
  std::vector<pl3::Point> row;
  for (int k = 0; k < kPadsPerSymbol; ++k) row.push_back({k * kInch / 10, 0});
  Tower* definition = GeneratePadDefinition(top, row);
  std::vector<GeneratedPin> pins;
  for (std::uint32_t node = 1; node <= pads; ++node) pins.push_back({1, node});
  Lcg random{11};
  PlaceSymbolsAtRandom(*b, definition, pins, random);
  return b;
}

double g_oneNetSmaller = 0;

void BM_OneLargeUnconnectedNet(benchmark::State& state) {
  const auto pads = static_cast<std::uint32_t>(state.range(0));
  std::unique_ptr<Board> b = OneNetBoard(pads);
  double least = 1e300;
  Trees trees;
  for (auto _ : state) {
    const auto start = Clock::now();
    RebuildNetMembers();
    least = std::min(least, Seconds(start));
    trees = ReadTrees(b->design);
  }
  if (trees.lines + 1 != PadPoints(*b) || PadPoints(*b) != pads) {
    state.SkipWithError("the net's tree does not join every pad");
    return;
  }
  state.counters["rebuild_ms"] = 1000 * least;
  state.counters["lines"] = static_cast<double>(trees.lines);
  std::printf("one unconnected net of %u pads: ratsnest rebuilt in %.1f ms\n", pads, 1000 * least);
  if (g_oneNetSmaller > 0)
    std::printf("growth from a tenth of the pads: x%.1f (linear is x10)\n", least / g_oneNetSmaller);
  g_oneNetSmaller = least;
  ActiveWindowData = nullptr;
}
BENCHMARK(BM_OneLargeUnconnectedNet)->Arg(911)->Arg(9109)->Iterations(3)->Unit(benchmark::kMillisecond);

// Moves the symbol to the other of its two places and puts it back on the
// display list, as the end of a move leaves it.
void MoveSymbol(Board& b, const Tower* symbol, bool away) {
  auto* list = static_cast<DisplayList*>(b.window.Display);
  RemoveFromDisplayList(list, symbol);
  auto* t = reinterpret_cast<pl3::Transform*>(ChildPayloadOfAtLeast(symbol, Type_Transform, sizeof(pl3::Transform)));
  t->tx += away ? kInch : -kInch;
  PutEntityOnDisplayList(list, symbol);
}

void BM_MovedSymbolChangedAgainstFull(benchmark::State& state) {
  Board& b = TheBoard();
  const Tower* symbol = b.symbols[b.symbols.size() / 2];
  double changed = 0, full = 0;
  bool away = true, same = true;
  RebuildNetMembers();
  for (auto _ : state) {
    MoveSymbol(b, symbol, away);
    away = !away;
    auto start = Clock::now();
    MarkSymbolNetsChanged(symbol);
    UpdateChangedNetMembers(0);
    changed += Seconds(start);
    const Trees incremental = ReadTrees(b.design);
    start = Clock::now();
    RebuildNetMembers();
    full += Seconds(start);
    same = same && ReadTrees(b.design).bytes == incremental.bytes;
  }
  if (!same) state.SkipWithError("the changed nets' rebuild differs from the full one");
  state.counters["full_vs_changed"] = full / changed;
  state.counters["changed_ms"] = 1000 * changed / static_cast<double>(state.iterations());
  state.counters["full_ms"] = 1000 * full / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MovedSymbolChangedAgainstFull)->Unit(benchmark::kMillisecond);

}  // namespace
