// Rip-up on a generated board of 100,000 tracks and 10,000 vias over four
// copper layers, its display list built as a board window holds it:
// - RipUpTrack of the segment just drawn (a new top-layer track ending where
//   the drawn track starts, as the last placed segment is), one undo step
//   "Rip Up Track" with its via scan, its display items removed and the
//   drawn track's start moved;
// - against deleting the same kind of segment through the store: the same
//   search of the tracks in store order for the first with an end at the
//   point, its payload copied aside (as an undo entry keeps it) and the
//   entity deleted.
// Both sides take away one track from an identical board in each iteration;
// the segments are made outside the timing, and each side's board is
// checked to have lost exactly its segment. Counter rip_vs_store: the
// rip-up's time over the store road's; rip_us and store_us per iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "edit/key_command_seams.h"
#include "edit/window_data.h"
#include "objects/display_list_seams.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "store/tower.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

constexpr std::uint64_t kTracks = 100'000;
constexpr std::uint64_t kVias = 10'000;
// Left of the generated square: no generated track ends there.
constexpr std::int32_t kFreeX = 36'576'000;
constexpr std::int32_t kStepY = 1'440'000;

CurrentWindowData* TheBoard() {
  static CurrentWindowData* board = [] {
    InitialiseApplication();
    RegisterProgramWalkHandlers();
    CurrentWindowData* block = NewGeneratedBoard(4);
    if (!block) std::abort();
    BoardRequest request;
    request.tracks = kTracks;
    request.vias = kVias;
    request.layers = 4;
    std::string error;
    if (!GenerateBoardItems(*block, request, &error)) {
      std::fprintf(stderr, "rip_up_bench: %s\n", error.c_str());
      std::abort();
    }
    ActiveWindowData = block;
    block->Display = RebuildDisplayList(block->design, nullptr);
    return block;
  }();
  ActiveWindowData = board;
  return board;
}

pl3::TrackLayout Segment(pl3::Point from, pl3::Point to) {
  pl3::TrackLayout t{};
  t.head.layer = Layer_Top;
  t.head.transform = pl3::kIdentityTransform;
  t.width = 36'576;
  t.x1 = from.x, t.y1 = from.y, t.x2 = to.x, t.y2 = to.y;
  return t;
}

// Stores the segment and lists it, as an accepted segment is.
void Store(CurrentWindowData& w, const pl3::TrackLayout& t) {
  Tower* stored = InsertEntity(w.design, sizeof t, Type_Track, &t);
  PutEntityOnDisplayList(w.Display, stored);
  ReleaseTower(&stored);
}

std::uint64_t CountTracks(const Tower* design) {
  std::uint64_t n = 0;
  Tower* all = GetChildTower(design, Type_Track);
  while (all && FindNextEntity(all)) ++n;
  ReleaseTower(&all);
  return n;
}

// The store road: the first track in store order with an end at the point,
// its payload copied aside, the entity deleted.
bool DeleteThroughStore(const Tower* design, pl3::Point at, std::vector<std::uint8_t>* aside) {
  Tower* tracks = GetChildTower(design, Type_Track);
  bool deleted = false;
  while (!deleted && tracks) {
    const Entity* e = FindNextEntity(tracks);
    if (!e) break;
    if (e->payloadSize < sizeof(pl3::TrackLayout)) continue;
    pl3::TrackLayout t;
    std::memcpy(&t, EntityPayload(const_cast<Entity*>(e)), sizeof t);
    if (!((t.x1 == at.x && t.y1 == at.y) || (t.x2 == at.x && t.y2 == at.y))) continue;
    aside->assign(EntityPayload(const_cast<Entity*>(e)), EntityPayload(const_cast<Entity*>(e)) + e->payloadSize);
    Tower* found = DuplicateTower(tracks);
    LastLevel(found).flags = kLevelLast | kLevelPositioned;
    DeleteEntity(found);
    ReleaseTower(&found);
    deleted = true;
  }
  ReleaseTower(&tracks);
  return deleted;
}

void RipUpLastSegment(benchmark::State& state) {
  CurrentWindowData& w = *TheBoard();
  std::unique_ptr<EntityRecord> drawn = NewEntityRecord();
  std::vector<std::uint8_t> aside;
  aside.reserve(256);
  Clock::duration rip{}, store{};
  std::int32_t row = 0;
  for (auto _ : state) {
    // Two fresh segments, one for each road, ending at points no other track reaches.
    const pl3::Point ripAt{kFreeX, kFreeX + row * kStepY}, storeAt{kFreeX + kStepY, kFreeX + row * kStepY};
    const pl3::Point ripFrom{ripAt.x - kStepY, ripAt.y}, storeFrom{storeAt.x + kStepY, storeAt.y};
    ++row;
    Store(w, Segment(ripFrom, ripAt));
    Store(w, Segment(storeFrom, storeAt));
    InitialiseEntityRecord(drawn.get(), Type_Track, &pl3::kIdentityTransform, Layer_Top);
    drawn->as<pl3::TrackLayout>() = Segment(ripAt, {ripAt.x, ripAt.y + kStepY});
    const std::uint64_t before = CountTracks(w.design);

    auto start = Clock::now();
    RipUpTrack(drawn.get());
    rip += Clock::now() - start;
    start = Clock::now();
    const bool deleted = DeleteThroughStore(w.design, storeAt, &aside);
    store += Clock::now() - start;

    const pl3::TrackLayout& now = drawn->as<pl3::TrackLayout>();
    if (!deleted || now.x1 != ripFrom.x || now.y1 != ripFrom.y || CountTracks(w.design) != before - 2) {
      state.SkipWithError("a road did not take away its segment");
      break;
    }
    benchmark::DoNotOptimize(aside.data());
  }
  const double ratio = Seconds(rip) / Seconds(store);
  state.counters["rip_vs_store"] = ratio;
  state.counters["rip_us"] = 1e6 * Seconds(rip) / static_cast<double>(state.iterations());
  state.counters["store_us"] = 1e6 * Seconds(store) / static_cast<double>(state.iterations());
  std::printf("RipUpTrack / store delete on %llu tracks = %.1f\n", static_cast<unsigned long long>(kTracks), ratio);
}
BENCHMARK(RipUpLastSegment)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
