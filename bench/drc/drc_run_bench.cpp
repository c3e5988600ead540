// The design rule check on real display lists.
//
//   IndexVsAllPairs  the 10,000-item board of the clearance benchmark
//                    (bench/drc/clearance_board.h) entered as entities of a
//                    PCB design with its display list: the copper index built
//                    and the run's clearance check (markers capped by answering
//                    No), against every pair of each layer's items measured
//                    with the same gaps and held to the same rules. Both must
//                    find the same violating pairs (an untimed run places
//                    every marker and its point pairs are compared).
//   WholeRun         RunDesignRuleCheck headless on the same board: the
//                    dialog made, the checks run, markers capped by No, Close
//                    pressed by a timer. Goal: under 1 s on one core.
//   SerpentineFlood  the connection check over one net of 200,000 chained
//                    track segments: it must finish (the flood's frames live
//                    on the heap).
//   RealisticRun     RunDesignRuleCheck headless on realistic boards of 1,000,
//                    10,000 and 100,000 items (bench/drc/realistic_board.h:
//                    tracks, vias, pads in placed symbols, two planes, nets):
//                    processor time of the first run on each board (a later
//                    run first removes the markers of the one before: that
//                    is RealisticRerun), and the growth from 10,000
//                    to 100,000 items (goal: 100,000 under 3 s and within 12
//                    times 10,000). Take the least of several program runs.
//   DenseBlockRun    RunDesignRuleCheck headless on the realistic 10,000-item
//                    board with a dense block beside it (a grid array of 768,
//                    3,072 or 12,288 small pads, each 8 thou, the clearance,
//                    from its neighbours: about 1,500, 6,000 and 24,000 pairs
//                    at the clearance limit): processor time of each and its
//                    growth from block to block (4 times the pads each step;
//                    a search near linear grows about 4 times, one that
//                    crowds the dense cells about 16 times). Each line ends
//                    with a digest of the markers the run left (texts and
//                    points, in order), to compare before and after a change.
//   DenseBlockOnSparseBoard  the copper index and the clearance check alone
//                    (least of three) on a board sparse but for its dense
//                    block: 4,000 short top-layer tracks scattered over ten
//                    inches square beside a block of 768, 3,072 or 12,288
//                    pads at the clearance limit, no netlist; the growth from
//                    block to block, and the count of members a question was
//                    answered from over those it kept, shows whether the
//                    search crowds the dense region.
//   RealisticRerun   a second run on each realistic board after an untimed
//                    first one: it starts by removing the first run's
//                    markers from the design and the display list, so its
//                    processor time shows what that removal costs beside the
//                    checks themselves; the removal is also timed alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/application_globals.h"
#include "bench/drc/clearance_board.h"
#include "bench/drc/realistic_board.h"
#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "draw/walk_actions.h"
#include "drc/clearance_check.h"
#include "drc/connection_check.h"
#include "drc/design_rule_check.h"
#include "drc/drc_bins.h"
#include "drc/drc_options.h"
#include "drc/drc_progress_dialog.h"
#include "drc/primitive_gap.h"
#include "objects/display_list_seams.h"
#include "objects/graphic_records.h"
#include "objects/info_boxes.h"
#include "objects/layer_table.h"
#include "objects/pad_stacks.h"
#include "pcb/pcb_command_seams.h"
#include "platform/controls.h"
#include "platform/responder.h"
#include "platform/user.h"

namespace {

using namespace clearanceboard;
using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

constexpr std::uint8_t kBoardLayer[kLayers + 1] = {0, 1, 2, 3, 32};

void Release(Tower* t) { ReleaseTower(&t); }

// The board's items as entities of the rule design, on its display list.
struct BoardDesign {
  RuleDesign rules;
  DisplayList* list = nullptr;

  template <typename T>
  void Put(std::uint16_t code, const T* payload, std::uint32_t size) {
    Tower* e = InsertEntity(rules.design, size, code, payload);
    PutEntityOnDisplayList(list, e);
    Release(e);
  }
  static void Head(pl3::GraphicLayoutHead& head, std::uint8_t layer, std::uint32_t net) {
    head.layer = layer;
    head.transform = pl3::kIdentityTransform;
    head.netIds[0] = net;
  }

  explicit BoardDesign(const Board& board) {
    static const bool registered = [] {
      RegisterSymbolWalkHandlers();
      RegisterDrawWalkHandlers();
      return true;
    }();
    (void)registered;
    CurrentWindowData& w = rules.window;
    for (auto& r : w.layerTable.layers) r.oppositeLayer = kNoOppositeLayer;
    for (int k = 1; k <= kLayers; ++k) {
      LayerRecord& r = w.layerTable.layers[kBoardLayer[k]];
      r.flags = kLayerPresent | kLayerVisible;
      r.kind = LayerKind_Copper;
    }
    w.Zoom = 1;
    list = NewDisplayList();
    w.Display = list;
    WriteDefaultDRCOptions(rules.design);
    for (const Item& it : board.items) Enter(board, it);
  }
  ~BoardDesign() {
    FreeDRCBins();
    FreeDisplayList(list);
    rules.window.Display = nullptr;
  }

  void Enter(const Board& board, const Item& it) {
    const std::uint8_t layer = kBoardLayer[it.layer];
    switch (it.kind) {
      case Kind::Track: {
        pl3::TrackLayout t = board.tracks[it.index];
        Head(t.head, it.layer ? layer : 1, it.rule.net);
        Put(it.layer ? Type_Track : Type_BoardOutlineLine, &t, sizeof t);
        break;
      }
      case Kind::Arc: {
        pl3::ArcLayout a = board.arcs[it.index];
        Head(a.head, layer, it.rule.net);
        Put(Type_Arc, &a, sizeof a);
        break;
      }
      case Kind::Round: {
        const Round& r = board.rounds[it.index];
        if (it.layer) {
          pl3::CircleLayout c{};
          Head(c.head, layer, it.rule.net);
          c.size = static_cast<std::int32_t>(r.r);
          c.centreX = r.x;
          c.centreY = r.y;
          Put(Type_Circle, &c, sizeof c);
        } else {
          HolePayload h{};
          Head(h.hole.head, 1, it.rule.net);
          h.hole.head.spare = 32;
          h.hole.flags = it.rule.objectClass == DRCClass_NonPlatedHole ? 0 : kHolePlated | kHoleVia;
          h.hole.size1 = h.hole.size2 = static_cast<std::int32_t>(r.r);
          h.hole.centreX = r.x;
          h.hole.centreY = r.y;
          Put(Type_Hole, &h, sizeof h);
        }
        break;
      }
      case Kind::Polygon: {
        std::vector<std::uint8_t> record = board.polygons[it.index];
        auto* p = reinterpret_cast<pl3::PolygonLayout*>(record.data());
        Head(p->head, layer, it.rule.net);
        Put(Type_Polygon, record.data(), static_cast<std::uint32_t>(record.size()));
        break;
      }
    }
  }
};

// A violating pair as its marker holds it: the two box centres, in order.
using CentrePair = std::pair<std::pair<std::int32_t, std::int32_t>, std::pair<std::int32_t, std::int32_t>>;

std::pair<std::int32_t, std::int32_t> Centre(const pl3::Box& b) {
  const auto half = [](std::int32_t a, std::int32_t c) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(c)) >> 1);
  };
  return {half(b.xmin, b.xmax), half(b.ymin, b.ymax)};
}
CentrePair Ordered(std::pair<std::int32_t, std::int32_t> a, std::pair<std::int32_t, std::int32_t> b) {
  return a < b ? CentrePair{a, b} : CentrePair{b, a};
}

// Every pair of each layer's items, measured with the kernel's gaps and held
// to the compiled rules. The layers' items are gathered before timing.
std::size_t AllPairs(const std::vector<std::vector<DisplayItem*>>& layers, std::multiset<CentrePair>* found) {
  std::size_t violations = 0;
  for (std::size_t layer = 1; layer < layers.size(); ++layer) {
    const std::vector<DisplayItem*>& items = layers[layer];
    for (std::size_t m = 0; m < items.size(); ++m)
      for (std::size_t n = m + 1; n < items.size(); ++n) {
        const DisplayItem* a = items[m];
        const DisplayItem* b = items[n];
        const std::uint32_t gap = GetPrimitiveGap(a, b);
        const std::uint32_t required = FindClearanceRule(static_cast<std::uint32_t>(layer), {a->work[0], a->checkOwner, a->checkClass},
                                                         {b->work[0], b->checkOwner, b->checkClass});
        if (gap >= required) continue;
        ++violations;
        if (found) found->insert(Ordered(Centre(a->box), Centre(b->box)));
      }
  }
  return violations;
}

std::vector<std::vector<DisplayItem*>> GatherLayers() {
  std::vector<std::vector<DisplayItem*>> layers(33);
  for (int layer = 1; layer <= 32; ++layer)
    for (DRCCell* c = DRCBins.layers[layer]; c; c = c->next)
      for (DRCMember* m = c->first; m; m = m->next)
        if (!(m->item->flags & kItemKeepout)) layers[layer].push_back(m->item);
  return layers;
}

std::multiset<CentrePair> MarkerPairs(const Tower* design) {
  std::multiset<CentrePair> pairs;
  Tower* boxes = GetChildTower(design, Type_InfoBoxHier);
  while (boxes && FindNextEntity(boxes)) {
    pl3::Point p[2];
    if (GetInfoBoxPoints(boxes, p, 2) == 2) pairs.insert(Ordered({p[0].x, p[0].y}, {p[1].x, p[1].y}));
  }
  ReleaseTower(&boxes);
  return pairs;
}

// The markers a run left, texts and points in the design's order, as one number.
std::uint64_t MarkerDigest(const Tower* design) {
  std::uint64_t h = 14695981039346656037ull;
  const auto mix = [&h](const void* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) h = (h ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
  };
  Tower* boxes = GetChildTower(design, Type_InfoBoxHier);
  while (boxes && FindNextEntity(boxes)) {
    const std::string text = InfoBoxText(boxes);
    mix(text.data(), text.size() + 1);
    pl3::Point p[8];
    const std::uint32_t count = GetInfoBoxPoints(boxes, p, 8);
    mix(p, sizeof(pl3::Point) * std::min<std::uint32_t>(count, 8));
  }
  ReleaseTower(&boxes);
  return h;
}

int IndexedCheck() {
  ResetViolationMarkers();
  ClearDRCBins();
  BuildDRCBins(static_cast<const DisplayList*>(ActiveWindowData->Display), &ActiveWindowData->layerTable);
  const int passed = CheckClearances(nullptr, nullptr);
  FreeDRCBins();
  return passed;
}

void IndexVsAllPairs(benchmark::State& state) {
  const Board board = Generator{}.Make(0);
  BoardDesign d(board);
  // Untimed: every marker placed, compared with the reference's pairs.
  pl3::PushButtonAnswer(IDYES);
  IndexedCheck();
  const std::multiset<CentrePair> marked = MarkerPairs(d.rules.design);
  DeleteInfoBoxes(d.rules.design, 0);
  ClearDRCBins();
  BuildDRCBins(d.list, &d.rules.window.layerTable);
  PrepareDRCItems();
  const std::vector<std::vector<DisplayItem*>> layers = GatherLayers();
  CompileDRCRules();
  std::multiset<CentrePair> reference;
  AllPairs(layers, &reference);
  FreeCompiledDRCRules();
  if (marked != reference || marked.empty()) {
    state.SkipWithError(("the index found " + std::to_string(marked.size()) + " violations, all pairs " +
                         std::to_string(reference.size()))
                            .c_str());
    return;
  }
  std::size_t items = 0;
  for (const auto& l : layers) items += l.size();
  Clock::duration indexed{}, allPairs{};
  std::size_t found = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    found += static_cast<std::size_t>(IndexedCheck() == 0);
    const auto t1 = Clock::now();
    CompileDRCRules();
    found += AllPairs(layers, nullptr);
    FreeCompiledDRCRules();
    const auto t2 = Clock::now();
    indexed += t1 - t0;
    allPairs += t2 - t1;
    DeleteInfoBoxes(d.rules.design, 0);
  }
  benchmark::DoNotOptimize(found);
  const double n = static_cast<double>(state.iterations());
  state.counters["violations"] = static_cast<double>(reference.size());
  state.counters["layer_items"] = static_cast<double>(items);
  state.counters["index_ms"] = Seconds(indexed) * 1e3 / n;
  state.counters["all_pairs_ms"] = Seconds(allPairs) * 1e3 / n;
  state.counters["all_pairs_over_index"] = Seconds(allPairs) / Seconds(indexed);
  std::printf("clearance check: index %.1f ms, all pairs %.1f ms, ratio %.1f; %zu violating pairs on both sides\n",
              Seconds(indexed) * 1e3 / n, Seconds(allPairs) * 1e3 / n, Seconds(allPairs) / Seconds(indexed),
              reference.size());
}
BENCHMARK(IndexVsAllPairs)->Unit(benchmark::kMillisecond)->Iterations(3);

void CALLBACK PressClose(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (HWND dialog = FindWindowA(nullptr, "Design rule check progress"))
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kDRCButton, BN_CLICKED), 0);
}

void WholeRun(benchmark::State& state) {
  const Board board = Generator{}.Make(0);
  BoardDesign d(board);
  Clock::duration total{};
  std::clock_t cpu = 0;
  for (auto _ : state) {
    SetTimer(nullptr, 0, 1, &PressClose);
    const auto t0 = Clock::now();
    const std::clock_t c0 = std::clock();
    RunDesignRuleCheck(nullptr);  // the question after 100 markers answered No
    cpu += std::clock() - c0;
    total += Clock::now() - t0;
  }
  const double n = static_cast<double>(state.iterations());
  const double seconds = Seconds(total) / n;
  // One thread runs the check: its processor time is the time on one core,
  // whatever else the machine runs meanwhile.
  const double cpuSeconds = static_cast<double>(cpu) / CLOCKS_PER_SEC / n;
  state.counters["run_ms"] = seconds * 1e3;
  state.counters["run_cpu_ms"] = cpuSeconds * 1e3;
  // The copper of the design keeps no net (no pad gives it one), so the
  // markers come from the rules held between any nets: outline and drills.
  const std::size_t markers = MarkerPairs(d.rules.design).size();
  state.counters["markers"] = static_cast<double>(markers);
  std::printf("whole design rule check of %zu items: %.0f ms of processor time, %.0f ms elapsed (goal under 1000 ms), "
              "%zu markers\n",
              board.items.size(), cpuSeconds * 1e3, seconds * 1e3, markers);
  if (cpuSeconds >= 1.0) state.SkipWithError("the run took 1 s or more");
}
BENCHMARK(WholeRun)->Unit(benchmark::kMillisecond)->Iterations(3);

void SerpentineFlood(benchmark::State& state) {
  BoardDesign d(Board{});
  constexpr int kSegments = 200'000;
  constexpr int kRow = 500;  // segments per row before the path turns
  const std::int32_t step = kMm / 4;
  std::int32_t x = kMm, y = kMm;
  pl3::CircleLayout pad{};
  BoardDesign::Head(pad.head, 1, 1);
  pad.head.netIds[1] = 1;
  pad.size = 20'000;
  pad.centreX = x;
  pad.centreY = y;
  d.Put(Type_Circle, &pad, sizeof pad);
  for (DisplayNode* n = d.list->lists[DisplayList_General]; n; n = n->next) n->item->flags |= kItemPinPart;
  for (int k = 0; k < kSegments; ++k) {
    const int row = k / (kRow + 1), at = k % (kRow + 1);
    std::int32_t nx = x, ny = y;
    if (at == kRow) ny += step;  // the turn to the next row
    else nx += row % 2 ? -step : step;
    pl3::TrackLayout t = MakeTrackRecord(1, {x, y}, {nx, ny}, 20'000);
    Tower* e = InsertEntity(d.rules.design, sizeof t, Type_Track, &t);
    PutEntityOnDisplayList(d.list, e);
    Release(e);
    x = nx, y = ny;
  }
  Clock::duration total{};
  std::uint32_t reached = 0;
  for (auto _ : state) {
    InitNetConnectivity(d.rules.design);
    const auto t0 = Clock::now();
    ClearDRCBins();
    BuildDRCBins(d.list, &d.rules.window.layerTable);
    BuildNetNodeTable();
    CheckConnections(nullptr, nullptr);
    total += Clock::now() - t0;
    reached = 0;
    for (DRCCell* c = DRCBins.layers[1]; c; c = c->next)
      for (DRCMember* m = c->first; m; m = m->next) reached += m->visited;
    FreeNetNodeTable();
    FreeDRCBins();
  }
  state.counters["segments_reached"] = reached;
  std::printf("serpentine flood: %u of %d segments and the pad reached in %.0f ms\n", reached, kSegments,
              Seconds(total) * 1e3 / static_cast<double>(state.iterations()));
  if (reached != kSegments + 1) state.SkipWithError("the flood did not reach the whole serpentine");
}
BENCHMARK(SerpentineFlood)->Unit(benchmark::kMillisecond)->Iterations(1);

// The processor time of a whole run at each size, for the growth line.
std::map<std::int64_t, double> g_realisticCpu;

// The processor time of the state's whole headless runs (the last one's).
double TimedRuns(benchmark::State& state) {
  double seconds = 0;
  for (auto _ : state) {
    SetTimer(nullptr, 0, 1, &PressClose);
    const std::clock_t c0 = std::clock();
    RunDesignRuleCheck(nullptr);
    seconds = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
  }
  return seconds;
}

void RealisticRun(benchmark::State& state) {
  static const bool started = (InitialiseApplication(), true);
  (void)started;
  const std::int64_t items = state.range(0);
  CurrentWindowData* block = realboard::Make(static_cast<std::uint64_t>(items));
  const double seconds = TimedRuns(state);
  const std::size_t markers = MarkerPairs(block->design).size();
  state.counters["run_cpu_ms"] = seconds * 1e3;
  state.counters["markers"] = static_cast<double>(markers);
  g_realisticCpu[items] = seconds;
  std::printf("design rule check of the realistic %lld-item board: %.0f ms of processor time, %zu markers, digest %llu\n",
              static_cast<long long>(items), seconds * 1e3, markers,
              static_cast<unsigned long long>(MarkerDigest(block->design)));
  if (g_realisticCpu.count(10000) && g_realisticCpu.count(100000))
    std::printf("growth from 10,000 to 100,000 items: %.1f times (goal at most 12; 100,000 under 3,000 ms)\n",
                g_realisticCpu[100000] / g_realisticCpu[10000]);
  ActiveWindowData = nullptr;
}
BENCHMARK(RealisticRun)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The copper index and the clearance check alone on the block's board, least
// of three: the part of a run that asks for each member's neighbours.
double LeastClearanceSeconds(const CurrentWindowData* block) {
  double least = 1e9;
  for (int k = 0; k < 3; ++k) {
    const std::clock_t c0 = std::clock();
    ClearDRCBins();
    BuildDRCBins(static_cast<const DisplayList*>(block->Display), &block->layerTable);
    CheckClearances(nullptr, nullptr);
    least = std::min(least, static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC);
    FreeDRCBins();
  }
  return least;
}

// Each block's run and clearance check, for the growth from block to block.
std::map<std::int64_t, std::pair<double, double>> g_denseCpu;

void DenseBlockRun(benchmark::State& state) {
  static const bool started = (InitialiseApplication(), true);
  (void)started;
  const std::int64_t dense = state.range(0);
  CurrentWindowData* block = realboard::Make(10000, 97, static_cast<std::uint64_t>(dense));
  pl3::PushButtonAnswer(IDYES);  // every marker placed
  const double seconds = TimedRuns(state);
  pl3::ClearResponderRecords();
  const std::size_t markers = MarkerPairs(block->design).size();
  const double clearance = LeastClearanceSeconds(block);
  state.counters["run_cpu_ms"] = seconds * 1e3;
  state.counters["clearance_cpu_ms"] = clearance * 1e3;
  state.counters["markers"] = static_cast<double>(markers);
  g_denseCpu[dense] = {seconds, clearance};
  char growth[160] = "";
  if (const auto quarter = g_denseCpu.find(dense / 4); quarter != g_denseCpu.end())
    std::snprintf(growth, sizeof growth, "; growth from the block of a quarter: run %.1f times, clearance %.1f times",
                  seconds / quarter->second.first, clearance / quarter->second.second);
  std::printf("design rule check of the realistic 10,000-item board with a dense block of %lld pads: %.0f ms of "
              "processor time, index and clearance check alone %.1f ms%s; %zu markers, digest %llu\n",
              static_cast<long long>(dense), seconds * 1e3, clearance * 1e3, growth, markers,
              static_cast<unsigned long long>(MarkerDigest(block->design)));
  ActiveWindowData = nullptr;
}
BENCHMARK(DenseBlockRun)->Arg(768)->Arg(3072)->Arg(12288)->Unit(benchmark::kMillisecond)->Iterations(1);

std::map<std::int64_t, double> g_sparseCpu;

void DenseBlockOnSparseBoard(benchmark::State& state) {
  static const bool started = (InitialiseApplication(), true);
  (void)started;
  const std::int64_t dense = state.range(0);
  CurrentWindowData* block = NewGeneratedBoard(4);
  if (!block) std::abort();
  BoardRequest request;
  request.layers = 4;
  request.dense = static_cast<std::uint64_t>(dense);
  std::string error;
  if (!GenerateBoardItems(*block, request, &error)) std::abort();
  // The sparse rest: short tracks at random over ten inches about the block.
  constexpr std::int32_t kInch = 1000 * realboard::kThou;
  constexpr std::int32_t kCentre = 384048000;
  std::uint64_t seed = 7;
  const auto below = [&seed](std::uint32_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::int32_t>((seed >> 33) % n);
  };
  for (int k = 0; k < 4000; ++k) {
    const std::int32_t x = kCentre - 5 * kInch + below(10 * kInch), y = kCentre - 5 * kInch + below(10 * kInch);
    const pl3::TrackLayout t = MakeTrackRecord(1, {x, y}, {x + 50 * realboard::kThou, y}, 4 * realboard::kThou);
    Release(InsertEntity(block->design, sizeof t, Type_Track, &t));
  }
  ActiveWindowData = block;
  block->Display = RebuildDisplayList(block->design, static_cast<DisplayList*>(block->Display));
  double seconds = 0;
  for (auto _ : state) seconds = LeastClearanceSeconds(block);
  state.counters["clearance_cpu_ms"] = seconds * 1e3;
  char growth[96] = "";
  if (const auto quarter = g_sparseCpu.find(dense / 4); quarter != g_sparseCpu.end())
    std::snprintf(growth, sizeof growth, "; growth from the block of a quarter %.1f times", seconds / quarter->second);
  g_sparseCpu[dense] = seconds;
  std::printf("index and clearance check on 4,000 sparse tracks beside a dense block of %lld pads: %.1f ms of "
              "processor time%s\n",
              static_cast<long long>(dense), seconds * 1e3, growth);
  ActiveWindowData = nullptr;
}
BENCHMARK(DenseBlockOnSparseBoard)->Arg(768)->Arg(3072)->Arg(12288)->Unit(benchmark::kMillisecond)->Iterations(1);

std::map<std::int64_t, double> g_rerunCpu;

double CpuSeconds(std::clock_t since) { return static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC; }

void RealisticRerun(benchmark::State& state) {
  static const bool started = (InitialiseApplication(), true);
  (void)started;
  const std::int64_t items = state.range(0);
  CurrentWindowData* block = realboard::Make(static_cast<std::uint64_t>(items));
  SetTimer(nullptr, 0, 1, &PressClose);
  std::clock_t c0 = std::clock();
  RunDesignRuleCheck(nullptr);  // untimed: leaves the markers the timed run removes
  const double first = CpuSeconds(c0);
  const std::size_t firstMarkers = MarkerPairs(block->design).size();
  double seconds = 0;
  for (auto _ : state) {
    SetTimer(nullptr, 0, 1, &PressClose);
    c0 = std::clock();
    RunDesignRuleCheck(nullptr);
    seconds = CpuSeconds(c0);
  }
  const std::size_t markers = MarkerPairs(block->design).size();
  // The removal alone, as the next run would start.
  c0 = std::clock();
  const int removed = RemoveInfoBoxes(block->design, -4, 1);
  const double removal = CpuSeconds(c0);
  state.counters["first_cpu_ms"] = first * 1e3;
  state.counters["rerun_cpu_ms"] = seconds * 1e3;
  state.counters["removal_cpu_ms"] = removal * 1e3;
  state.counters["markers"] = static_cast<double>(markers);
  g_rerunCpu[items] = seconds;
  std::printf("repeated design rule check of the realistic %lld-item board: first %.0f ms, second %.0f ms of processor "
              "time, removing its %d info boxes %.0f ms; %zu markers each time\n",
              static_cast<long long>(items), first * 1e3, seconds * 1e3, removed, removal * 1e3, markers);
  if (markers != firstMarkers) state.SkipWithError("the second run left other markers than the first");
  if (g_rerunCpu.count(10000) && g_rerunCpu.count(100000))
    std::printf("growth of the second run from 10,000 to 100,000 items: %.1f times\n",
                g_rerunCpu[100000] / g_rerunCpu[10000]);
  ActiveWindowData = nullptr;
}
BENCHMARK(RealisticRerun)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
