// The board of the macro block screen check: two placed symbols R1 and R2 of
// the net board's symbol, the nodes of net "SIG", joined by a top-layer track,
// with a second top-layer track below them.
#include <cstdio>

#include "draw/display_builders.h"
#include "edit/window_data.h"
#include "objects/layer_table.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

int WriteMacroBlockBoard(const char* file, const char* item) {
  CurrentWindowData* block = NewBoard(2);
  if (!block) return 1;
  Tower* definition = PadSymbolDefinition(block->design);
  const pl3::Point r1{kCentreX - 60 * kPixel, kCentreY - 100 * kPixel};
  const pl3::Point r2{kCentreX + 20 * kPixel, kCentreY - 100 * kPixel};
  PlaceSymbol(block->design, definition, "R1", r1, 1, 1);
  PlaceSymbol(block->design, definition, "R2", r2, 1, 2);
  InsertNet(block->design, "SIG", "R1", "R2");
  ReleaseTower(&definition);
  const pl3::TrackLayout tracks[] = {
      MakeTrackRecord(Layer_Top, r1, r2, 3 * kPixel),
      MakeTrackRecord(Layer_Top, {r1.x, r1.y + 40 * kPixel}, {r2.x, r2.y + 40 * kPixel}, 5 * kPixel),
  };
  for (const pl3::TrackLayout& t : tracks) InsertTrack(*block, t);
  if (const int failed = SaveBoard(*block, file, item, false)) return failed;
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  std::printf("pad R1 %d %d\npad R2 %d %d\n", r1.x, r1.y, r2.x, r2.y);
  for (const pl3::TrackLayout& t : tracks) PrintTrack(t);
  return 0;
}

}  // namespace projectgen
