// Benchmarks of picking with the mouse in a PCB window whose display list
// holds a grid of 100,000 tracks:
//   PickAtPoint       the finding step of a click on one track, as
//                     PickObjectAtCursor takes it for a select: the found
//                     marks cleared, the area pick over the display list
//                     (CollectHitsAt) and the hits a select may act on
//                     (CountSelectableHits), against a bare walk over the
//                     design's tracks testing every track's box against the
//                     click's square (counter walk_over_pick).
//   SelectRectangle   the same step for a drag rectangle holding 10,000 of
//                     the tracks (CollectDisplayHitsInArea), against a bare
//                     walk testing every track's box against the same
//                     rectangle (counter walk_over_rectangle).
// Both sides of each pair run in turn and must find the same tracks' count.
// What a pick then hands its hits to, the selection, is not timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/edit/track_grid_board.h"
#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "draw/walk_actions.h"
#include "edit/pick_hits.h"
#include "edit/picking.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "objects/display_list_seams.h"
#include "objects/graphic_records.h"
#include "objects/layer_table.h"
#include "objects/pad_stacks.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

constexpr std::int32_t kZoom = 10000;  // world units per pixel: 20 pixels between tracks, 10 long, 2 wide
constexpr std::int32_t kColumns = 100;
using benchboard::kLength;
using benchboard::kPitch;

// A PCB window over a board of `count` horizontal tracks in rows of 100.
struct Board : benchboard::TrackGridBoard {
  explicit Board(std::uint32_t count) : TrackGridBoard(count, kColumns, kZoom) {}
};

// The tracks of the design whose body meets the world box: the box widened
// by half the width, against the track's extent.
std::uint32_t WalkTracksMeeting(const Tower* root, const pl3::Box& box) {
  std::uint32_t found = 0;
  Tower* all = GetChildTower(root, Type_Track);
  while (all && FindNextEntity(all)) {
    pl3::TrackLayout t;
    std::memcpy(&t, TowerPayload(all), sizeof t);
    const std::int32_t half = t.width / 2;
    if (std::max(t.x1, t.x2) + half >= box.xmin && std::min(t.x1, t.x2) - half <= box.xmax &&
        std::max(t.y1, t.y2) + half >= box.ymin && std::min(t.y1, t.y2) - half <= box.ymax)
      ++found;
  }
  ReleaseTower(&all);
  return found;
}

// The world box of a pixel box of the window.
pl3::Box WorldOf(pl3::Box pixels) {
  pl3::ViewBoxToWorld(&pixels);
  return pixels;
}

// The program's finding step against the bare walk over the same box, the
// two in turn (the first swapped every iteration); both must find `expected`
// tracks every time.
template <class Find>
void FindAgainstWalk(benchmark::State& state, const char* name, Find find, const Tower* root, const pl3::Box& box,
                     std::uint32_t expected, const char* counter) {
  using Clock = std::chrono::steady_clock;
  double findSeconds = 0, walkSeconds = 0;
  bool findFirst = true;
  for (auto _ : state) {
    std::uint32_t found = 0, walked = 0;
    const auto timeFind = [&] {
      const auto start = Clock::now();
      found = find();
      findSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto timeWalk = [&] {
      const auto start = Clock::now();
      walked = WalkTracksMeeting(root, box);
      walkSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    };
    if (findFirst) {
      timeFind();
      timeWalk();
    } else {
      timeWalk();
      timeFind();
    }
    findFirst = !findFirst;
    if (found != expected || walked != expected) {
      state.SkipWithError("the program and the walk found different tracks");
      return;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters[counter] = walkSeconds / findSeconds;
  std::printf("%s: %u track(s); the program %.2f us, bare walk %.2f us, walk / program %.2f\n", name, expected,
              1e6 * findSeconds / n, 1e6 * walkSeconds / n, walkSeconds / findSeconds);
}

// The hits a select may act on, counted; the list freed as the pick frees it.
std::uint32_t CountOffered(HitEntry* hits) {
  int count = 0;
  hits = CountSelectableHits(hits, &count);
  FreeHitList(hits);
  return static_cast<std::uint32_t>(count);
}

void PickAtPoint(benchmark::State& state) {
  Board board(100000);
  // A pixel on the track of row 40, column 50.
  const std::int32_t px = (50 * kPitch + kPitch + kLength / 2) / kZoom;
  const std::int32_t py = (40 * kPitch + kPitch) / kZoom;
  const pl3::Box square = WorldOf({px - kPickHalfSide, py - kPickHalfSide, px + kPickHalfSide, py + kPickHalfSide});
  FindAgainstWalk(
      state, "PickAtPoint",
      [&] {
        ClearFoundFlags(board.root);
        return CountOffered(CollectHitsAt(px, py));
      },
      board.root, square, 1, "walk_over_pick");
}
BENCHMARK(PickAtPoint)->Unit(benchmark::kMicrosecond);

void SelectRectangle(benchmark::State& state) {
  Board board(100000);
  // Rows 0 to 99, every column: 10,000 tracks wholly inside, within the plane.
  const pl3::Box pixels{kPitch / kZoom - 2, kPitch / kZoom - 5, (kColumns * kPitch + kPitch) / kZoom,
                        (99 * kPitch + kPitch) / kZoom + 5};
  FindAgainstWalk(
      state, "SelectRectangle", [&] { return CountOffered(CollectDisplayHitsInArea(pixels, nullptr)); }, board.root,
      WorldOf(pixels), 10000, "walk_over_rectangle");
}
BENCHMARK(SelectRectangle)->Unit(benchmark::kMillisecond);

}  // namespace
