// The board of the trace length screen check: two placed symbols R1 and R2
// of the net board's symbol, the nodes of net "SIG", joined by a top-layer
// track to a via, a bottom-layer track to a second via and a top-layer track
// on to R2.
#include <cstdio>

#include "draw/display_builders.h"
#include "edit/via_insertion.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

int WriteTraceLengthBoard(const char* file, const char* item) {
  CurrentWindowData* block = NewBoard(2);
  if (!block) return 1;
  Tower* definition = PadSymbolDefinition(block->design);
  const pl3::Point r1{kCentreX - 100 * kPixel, kCentreY - 80 * kPixel};
  const pl3::Point r2{kCentreX + 100 * kPixel, kCentreY - 80 * kPixel};
  const pl3::Point v1{kCentreX - 40 * kPixel, kCentreY - 80 * kPixel};
  const pl3::Point v2{kCentreX + 40 * kPixel, kCentreY - 80 * kPixel};
  PlaceSymbol(block->design, definition, "R1", r1, 1, 1);
  PlaceSymbol(block->design, definition, "R2", r2, 1, 2);
  InsertNet(block->design, "SIG", "R1", "R2");
  ReleaseTower(&definition);
  const pl3::TrackLayout tracks[] = {
      MakeTrackRecord(Layer_Top, r1, v1, 3 * kPixel),
      MakeTrackRecord(Layer_Bottom, v1, v2, 3 * kPixel),
      MakeTrackRecord(Layer_Top, v2, r2, 3 * kPixel),
  };
  for (const pl3::TrackLayout& t : tracks) InsertTrack(*block, t);
  for (const pl3::Point& at : {v1, v2}) {
    HolePayload via;
    if (!MakeRoutingVia(*block, at, &via)) {
      std::fprintf(stderr, "pl3_projectgen: the board has no via size\n");
      return 1;
    }
    Tower* stored = InsertEntity(block->design, sizeof via, Type_Hole, &via);
    ReleaseTower(&stored);
  }
  if (const int failed = SaveBoard(*block, file, item, false)) return failed;
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  std::printf("pad R1 %d %d\npad R2 %d %d\n", r1.x, r1.y, r2.x, r2.y);
  std::printf("via %d %d\nvia %d %d\n", v1.x, v1.y, v2.x, v2.y);
  for (const pl3::TrackLayout& t : tracks) PrintTrack(t);
  return 0;
}

}  // namespace projectgen
