// Placing a 40 x 40 pad matrix in a PCB symbol: PlacePadMatrix (positions,
// transforms and one pad-stack instance per pad through AddPadStackInstance)
// against inserting the same 1,600 instances (141) with their Pad-Stack Info
// (116) directly through the store from transforms computed beforehand. Each
// iteration places into an empty symbol on both sides; the pads are taken out
// again outside the timed parts. The two symbols must end with the same
// records. Counter vs_direct: the matrix's time over the direct one's (the
// goal is below 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "library/pad_matrix.h"
#include "objects/entity_copy.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

constexpr std::int32_t kCentre = 1005840000;
constexpr pl3::Point kOrigin{180000, -60000};

struct Symbol {
  CurrentWindowData window{kEditorPcbSymbol};
  Tower* design = nullptr;
  Tower* padStack = nullptr;
};

std::unique_ptr<Symbol> MakeSymbol() {
  auto s = std::make_unique<Symbol>();
  s->design = NewTower(0);
  LastLevel(s->design).typeCode = Type_SymbolDefinition;
  InsertAtLastLevel(s->design, 0);
  s->window.design = s->design;
  s->window.Cursor = {kCentre, kCentre};
  s->padStack = InsertEntity(s->design, 0, Type_PadStackDefinition, nullptr);
  Tower* origin = InsertEntity(s->padStack, sizeof kOrigin, Type_Origin, &kOrigin);
  ReleaseTower(&origin);
  return s;
}

PadMatrixLayout FortyByForty() {
  PadMatrixLayout m;
  m.columnTotal = 40;
  m.totalColumns = 40;
  m.padPitch = 1.27 * 1440000.0;
  m.columnPitch = 1.27 * 1440000.0;
  return m;
}

// What the matrix does for each pad, with the transform already known.
void DirectInsert(const Symbol& s, const std::vector<pl3::Transform>& transforms) {
  const std::uint32_t definition = NodeRefOf(TowerEntity(s.padStack));
  for (const pl3::Transform& t : transforms) {
    Tower* pad = InsertEmptyEntity(s.design, Type_PadStackInstanceHier);
    PadStackInfoRecord info{};
    info.xref = NextXrefNumber(s.design);
    info.definition = definition;
    info.transform = t;
    Tower* stored = InsertEntity(pad, sizeof info, Type_PadStackInfo, &info);
    ReleaseTower(&stored);
    ReleaseTower(&pad);
  }
}

// The pads' info records in cross-reference order, the definition reference
// left out (the two symbols' definitions are different nodes).
std::string Digest(const Symbol& s) {
  std::vector<PadStackInfoRecord> infos;
  Tower* pads = GetChildTower(s.design, Type_PadStackInstanceHier);
  while (pads && FindNextEntity(pads)) {
    Tower* info = NewestChildTower(pads, Type_PadStackInfo);
    PadStackInfoRecord r{};
    if (info) std::memcpy(&r, EntityPayload(TowerEntity(info)), sizeof r);
    r.definition = 0;
    infos.push_back(r);
    ReleaseTower(&info);
  }
  ReleaseTower(&pads);
  std::sort(infos.begin(), infos.end(),
            [](const PadStackInfoRecord& a, const PadStackInfoRecord& b) { return a.xref < b.xref; });
  return std::string(reinterpret_cast<const char*>(infos.data()), infos.size() * sizeof(PadStackInfoRecord));
}

void BM_PadMatrixAgainstDirectStore(benchmark::State& state) {
  pl3::ResetGlobalStateForTests();
  const std::unique_ptr<Symbol> ours = MakeSymbol();
  const std::unique_ptr<Symbol> direct = MakeSymbol();
  const PadMatrixLayout layout = FortyByForty();
  const std::vector<pl3::Transform> transforms = PadMatrixTransforms(layout, {kCentre, kCentre}, kOrigin);
  double matrix = 0, plain = 0;
  int placed = 0;
  bool same = true;
  for (auto _ : state) {
    ActiveWindowData = &ours->window;
    auto start = Clock::now();
    placed = PlacePadMatrix(ours->design, ours->padStack, layout, {kCentre, kCentre});
    matrix += Seconds(start);
    ActiveWindowData = &direct->window;
    start = Clock::now();
    DirectInsert(*direct, transforms);
    plain += Seconds(start);
    same = same && Digest(*ours) == Digest(*direct);
    DeleteChildEntities(ours->design, Type_PadStackInstanceHier);
    DeleteChildEntities(direct->design, Type_PadStackInstanceHier);
  }
  ActiveWindowData = nullptr;
  if (placed != 1600 || transforms.size() != 1600u) state.SkipWithError("the matrix did not place 1,600 pads");
  else if (!same) state.SkipWithError("the two symbols differ");
  state.counters["vs_direct"] = matrix / plain;
  state.counters["matrix_ms"] = 1000 * matrix / static_cast<double>(state.iterations());
  state.counters["direct_ms"] = 1000 * plain / static_cast<double>(state.iterations());
  ReleaseTower(&ours->padStack);
  ReleaseTower(&direct->padStack);
  DeleteEntity(ours->design);
  DeleteEntity(direct->design);
  ReleaseTower(&ours->design);
  ReleaseTower(&direct->design);
}
BENCHMARK(BM_PadMatrixAgainstDirectStore)->Unit(benchmark::kMillisecond);

}  // namespace
