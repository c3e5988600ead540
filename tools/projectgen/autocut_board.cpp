// The board of the Autocut screen check: a top-layer plane under two pairs
// of vias and a track with a via above it, shown at half a thou a pixel.
// With the plane's clearance of 10 thou, the strip of plane left between the
// first pair is 5 thou wide (narrower than a 10-thou gap: cut), the strip
// between the second pair 15 thou (kept), and the strip between the track
// and the via above it 5 thou (cut).
//   pl3_projectgen autocut <file.p3p> <item> prints "view <zoom> <origin x>
//   <origin y>", then "narrow <x> <y>", "wide <x> <y>" and "track <x> <y>":
//   the middle of each strip in world units.
#include <cstdio>
#include <vector>

#include "draw/display_builders.h"
#include "edit/via_insertion.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

namespace {

constexpr std::int32_t kThou = 36576;
constexpr std::int32_t kAutocutZoom = kThou / 2;

}  // namespace

bool InsertBoardVia(const CurrentWindowData& block, pl3::Point at, std::int32_t radius, std::uint32_t net) {
  HolePayload via;
  if (!MakeRoutingVia(block, at, &via)) return false;
  via.hole.head.sizeFlags = 0;
  via.hole.head.netIds[0] = net;
  via.hole.size1 = radius / 2;
  via.hole.size2 = radius;
  Tower* stored = InsertEntity(block.design, sizeof via, Type_Hole, &via);
  const bool done = stored != nullptr;
  ReleaseTower(&stored);
  return done;
}

int WriteAutocutBoard(const char* file, const char* item) {
  CurrentWindowData* block = NewBoard(2);
  if (!block) return 1;
  block->Zoom = kAutocutZoom;
  block->ViewOriginX = kCentreX / kAutocutZoom - 150;
  block->ViewOriginY = kCentreY / kAutocutZoom - 170;
  const auto at = [](std::int32_t dx, std::int32_t dy) { return pl3::Point{kCentreX + dx * kThou, kCentreY + dy * kThou}; };
  // Vias of 10 thou radius: 45 thou apart leave 5 thou of plane, 55 thou 15.
  const pl3::Point narrow[2] = {at(-60, -50), at(-15, -50)};
  const pl3::Point wide[2] = {at(10, -50), at(65, -50)};
  // A track of half width 5 thou and a via whose edge stands 30 thou above
  // the track's edge: 5 thou of plane between their clearances.
  const pl3::Point from = at(-60, 40), to = at(60, 40), above = at(0, 80);
  const pl3::Point low = at(-400, -400), high = at(400, 400);
  Tower* plane = GeneratePlane(block->design, Layer_Top, {low.x, low.y, high.x, high.y}, 0);
  bool done = plane != nullptr;
  ReleaseTower(&plane);
  for (const pl3::Point& p : {narrow[0], narrow[1], wide[0], wide[1], above})
    done = done && InsertBoardVia(*block, p, 10 * kThou);
  if (!done) {
    std::fprintf(stderr, "pl3_projectgen: the board's vias could not be made\n");
    return 1;
  }
  InsertTrack(*block, MakeTrackRecord(Layer_Top, from, to, 5 * kThou));
  if (const int failed = SaveBoard(*block, file, item, false)) return failed;
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  std::printf("narrow %d %d\n", (narrow[0].x + narrow[1].x) / 2, narrow[0].y);
  std::printf("wide %d %d\n", (wide[0].x + wide[1].x) / 2, wide[0].y);
  std::printf("track %d %d\n", above.x, kCentreY + 57 * kThou + kThou / 2);
  return 0;
}

}  // namespace projectgen
