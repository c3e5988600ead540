// The PCB symbol check on a generated 40 x 40 grid-array symbol: 1,600 pads
// (round and square pad stacks in turn) with a silkscreen outline and a
// designator, a few pads pushed onto their neighbours.
//
//   CheckVsAllPairs  the check as "Perform DRC" runs it (object list, box
//                    test, pad gaps through the pad stacks' layer shapes)
//                    against a plain all-pairs pass over the same pad shapes
//                    with this file's own circle and square distances and no
//                    pre-filter. Both must find the same touching pads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/configuration_options.h"
#include "drc/library_item_checks.h"
#include "edit/item_boxes.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/graphic_records.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "store/node_pool.h"
#include "store/tower.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

constexpr int kSide = 40;
// At 36,576 units per thou, side-by-side pads in the regular grid keep a gap of 50 - 17.5 - 15 =
// 17.5 thou, so only the pushed pads can touch.
constexpr std::int32_t kPitch = 1'828'800;  // 50 thou
constexpr std::int32_t kRadius = 640'080;   // round pads: 35 thou across
constexpr std::int32_t kHalf = 548'640;     // square pads: 30 thou across
constexpr std::int32_t kOrigin = 100'000'000;

// The plain pass works from this copy of the geometry and does not read the store. The entity
// pointer identifies the pad in both result sets and gives access to its highlight flag.
struct Pad {
  bool square;
  std::int32_t x, y;
  Entity* entity;
};

// Takes the pointer by value so that an insert's result can be passed straight in; a caller's own
// variable keeps its old value and must not be used afterwards.
void Release(Tower* t) { ReleaseTower(&t); }

// A pad stack under the symbol with one shape (a circle or a square) on
// layers 1, 2 and 32.
Tower* AddPadStack(const Tower* symbol, bool square) {
  // Returned still held: the caller releases it once no more pads need a reference to it.
  Tower* stack = InsertEmptyEntity(symbol, Type_PadStackDefinition);
  std::uint8_t info[28] = {};
  std::memcpy(info + 4, &pl3::kIdentityTransform, sizeof(pl3::Transform));
  Release(InsertEntity(stack, sizeof info, Type_PadStackDefinitionInfo, info));
  Tower* shape = InsertEmptyEntity(stack, Type_ShapeDefinition);
  if (square) {
    pl3::RectangleLayout r{};
    r.head.layer = 1;
    r.corners[0] = {-kHalf, -kHalf};
    r.corners[1] = {kHalf, -kHalf};
    r.corners[2] = {kHalf, kHalf};
    r.corners[3] = {-kHalf, kHalf};
    Release(InsertEntity(shape, sizeof r, Type_Rectangle, &r));
  } else {
    pl3::CircleLayout c{};
    c.head.layer = 1;
    c.head.transform = pl3::kIdentityTransform;
    c.size = kRadius;
    Release(InsertEntity(shape, sizeof c, Type_Circle, &c));
  }
  // The three layer entries refer to the same shape entity, so the shape is stored once per stack
  // and its tower is released only after the loop.
  for (std::uint8_t layer : {1, 2, 32}) {
    PadStackLayerRecord entry{};
    entry.word = 1;
    entry.layer = layer;
    entry.shape = NodeRefOf(TowerEntity(shape));
    entry.transform = pl3::kIdentityTransform;
    Release(InsertEntity(stack, sizeof entry, Type_PadStackLayerInfo, &entry));
  }
  Release(shape);
  return stack;
}

std::vector<Pad> MakeSymbol(const Tower* symbol) {
  Tower* round = AddPadStack(symbol, false);
  Tower* square = AddPadStack(symbol, true);
  std::vector<Pad> pads;
  std::uint32_t xref = 0;
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      // Neighbours along a row or column always differ in shape, so a pushed pad meets its right
      // neighbour as a round and square pair.
      const bool isSquare = (row + column) % 2 == 1;
      std::int32_t x = kOrigin + column * kPitch, y = kOrigin + row * kPitch;
      // Rows 4, 13, 22 and 31 and columns 3, 10, 17, 24, 31 and 38 match, giving 24 pushed pads.
      // Each is 25 thou from its right neighbour's centre, a gap of 25 - 15 - 17.5 = -7.5 thou, so
      // 48 pads touch. Column 38 still has a neighbour in column 39.
      if (row % 9 == 4 && column % 7 == 3) x += kPitch / 2;  // pushed onto its right neighbour
      Tower* pad = InsertEmptyEntity(symbol, Type_PadStackInstanceHier);
      PadStackInfoRecord info{};
      info.xref = ++xref;
      info.definition = NodeRefOf(TowerEntity(isSquare ? square : round));
      info.transform = pl3::kIdentityTransform;
      info.transform.tx = x;
      info.transform.ty = y;
      Release(InsertEntity(pad, sizeof info, Type_PadStackInfo, &info));
      // The entity is taken from the tower before the tower is released.
      pads.push_back({isSquare, x, y, TowerEntity(pad)});
      Release(pad);
    }
  }
  Release(round);
  Release(square);
  // The silkscreen outline and the designator.
  const std::int32_t lo = kOrigin - kPitch, hi = kOrigin + kSide * kPitch;
  // The first corner is repeated at the end so that line k can run from corner k to corner k + 1.
  // The outline lies one pitch outside the outer pad centres.
  const std::int32_t corners[5][2] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}};
  for (int k = 0; k < 4; ++k) {
    LinePayload line{};
    line.head.layer = 40;
    line.head.transform = pl3::kIdentityTransform;
    line.width = 50'000;
    line.x1 = corners[k][0];
    line.y1 = corners[k][1];
    line.x2 = corners[k + 1][0];
    line.y2 = corners[k + 1][1];
    Release(InsertEntity(symbol, sizeof line, Type_Track, &line));
  }
  Tower* designator = InsertEmptyEntity(symbol, Type_Designator);
  Release(InsertEmptyEntity(designator, Type_DesignatorData));
  Release(designator);
  OriginRecord origin{kOrigin, kOrigin, 0};
  Release(InsertEntity(symbol, sizeof origin, Type_Origin, &origin));
  return pads;
}

// Distance from a point to an axis-aligned square, 0 when the point is on or inside it.
double PointToSquare(double px, double py, const Pad& s) {
  const double dx = std::max(0.0, std::fabs(px - s.x) - kHalf);
  const double dy = std::max(0.0, std::fabs(py - s.y) - kHalf);
  return std::sqrt(dx * dx + dy * dy);
}

// Round pairs and mixed pairs give a negative gap when they overlap, but two overlapping squares
// give exactly 0, so callers must test for <= 0.
double PlainGap(const Pad& a, const Pad& b) {
  if (!a.square && !b.square) return std::hypot(double(a.x - b.x), double(a.y - b.y)) - 2.0 * kRadius;
  if (a.square && b.square) {
    // Two equal squares are compared as a point against one square of twice the half width.
    const double dx = std::max(0.0, std::fabs(double(a.x - b.x)) - 2.0 * kHalf);
    const double dy = std::max(0.0, std::fabs(double(a.y - b.y)) - 2.0 * kHalf);
    return std::sqrt(dx * dx + dy * dy);
  }
  // Exactly one pad is square here, so the two selections always pick different pads.
  const Pad& round = a.square ? b : a;
  const Pad& square = a.square ? a : b;
  return PointToSquare(round.x, round.y, square) - kRadius;
}

// The pads that touch another, by the plain all-pairs pass.
std::set<const Entity*> PlainPass(const std::vector<Pad>& pads) {
  std::set<const Entity*> touching;
  // Starting j after i visits each pair once: 1600 * 1599 / 2 = 1,279,200 gaps.
  for (std::size_t i = 0; i < pads.size(); ++i)
    for (std::size_t j = i + 1; j < pads.size(); ++j)
      if (PlainGap(pads[i], pads[j]) <= 0.0) {
        touching.insert(pads[i].entity);
        touching.insert(pads[j].entity);
      }
  return touching;
}

// Reads the check's result back from the flags it leaves on the pad entities.
std::set<const Entity*> Highlighted(const std::vector<Pad>& pads) {
  std::set<const Entity*> marked;
  for (const Pad& p : pads)
    if (p.entity->flags & kEntityHighlighted) marked.insert(p.entity);
  return marked;
}

void CheckVsAllPairs(benchmark::State& state) {
  if (!RootGroup()) InitTowerStore();
  Tower* symbol = NewTower(0);
  LastLevel(symbol).typeCode = Type_SymbolDefinition;
  InsertAtLastLevel(symbol, 0);
  CurrentWindowData block(kEditorPcbSymbol, symbol, 0);
  for (int layer = 0; layer < 40; ++layer) block.layerTable.layers[layer].flags = 0x7;
  // CheckPCBSymbolItem takes no arguments, so the symbol reaches it through this global. It points
  // at a local and is cleared before the function returns.
  ActiveWindowData = &block;
  const std::vector<Pad> pads = MakeSymbol(symbol);
  Clock::duration check{}, plain{};
  std::uint32_t bits = 0;
  std::set<const Entity*> byPlain;
  for (auto _ : state) {
    // Clears the marks of the previous iteration, which would otherwise count as results of this
    // one. It is done before t0, so the check_ms counter leaves it out.
    for (const Pad& p : pads) p.entity->flags &= static_cast<std::uint16_t>(~kEntityHighlighted);
    const auto t0 = Clock::now();
    bits = CheckPCBSymbolItem();
    const auto t1 = Clock::now();
    byPlain = PlainPass(pads);
    const auto t2 = Clock::now();
    check += t1 - t0;
    plain += t2 - t1;
    benchmark::DoNotOptimize(bits);
  }
  // The flags must be read before the symbol is deleted. After that the entity pointers are only
  // compared, not followed.
  const std::set<const Entity*> byCheck = Highlighted(pads);
  ActiveWindowData = nullptr;
  DeleteEntity(symbol);
  ReleaseTower(&symbol);
  // Two empty sets would also be equal, so the plain pass must have found something and the check
  // must have reported pad contact. The message gives only the set sizes, which can match even
  // when this test fails.
  if (byCheck != byPlain || byPlain.empty() || !(bits & kItemCheckPadContact)) {
    state.SkipWithError(("the check marks " + std::to_string(byCheck.size()) + " pads, the plain pass " +
                         std::to_string(byPlain.size()))
                            .c_str());
    return;
  }
  // The times are sums over all iterations, so the counters divide by the count; the sets compared
  // come from the last iteration.
  const double n = static_cast<double>(state.iterations());
  state.counters["pads"] = static_cast<double>(pads.size());
  state.counters["touching_pads"] = static_cast<double>(byPlain.size());
  state.counters["check_ms"] = Seconds(check) * 1e3 / n;
  state.counters["plain_ms"] = Seconds(plain) * 1e3 / n;
  // A ratio below 1 means the check was faster than the plain pass.
  std::printf("item check: CheckPCBSymbolItem %.1f ms, plain all pairs %.1f ms, ratio %.2f; %zu pads, %zu touching\n",
              Seconds(check) * 1e3 / n, Seconds(plain) * 1e3 / n, Seconds(check) / Seconds(plain), pads.size(),
              byPlain.size());
}
BENCHMARK(CheckVsAllPairs)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
