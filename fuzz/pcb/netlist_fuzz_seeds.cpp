// Writes the netlist fuzz target's seeds: small boards holding a netlist
// (nets with and without Net Info, sub nets naming their pins, a Sub Net
// list), a one-pad symbol definition, pads placed on those nets and a track
// joining two of them, as item streams into the folder named on the command
// line.
#include <cstdio>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "draw/display_builders.h"
#include "edit/window_data.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/pcb_save.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/tower.h"
#include "tests/pcb/netlist_records.h"

namespace {

using namespace netlisttest;

constexpr std::int32_t kPitch = 3657600;  // 100 thou

void Release(Tower* t) { ReleaseTower(&t); }

// nets: how many; joined: a track between the first two pads.
bool WriteSeed(const std::string& folder, int nets, bool joined) {
  CurrentWindowData* block = NewGeneratedBoard(2);
  if (!block) return false;
  ActiveWindowData = block;
  const Tower* design = block->design;
  Tower* definition = AddOnePadDefinition(design, kPitch / 2);
  const pl3::Point origin{kPitch * 10, kPitch * 10};
  for (int n = 1; n <= nets; ++n) {
    Tower* net = AddNet(design, ("N" + std::to_string(n)).c_str(), n % 3 ? static_cast<std::uint32_t>(n) : 0);
    for (std::uint32_t node = 1; node <= 2; ++node) {
      const std::string designator = "U" + std::to_string(2 * n + node);
      Release(AddSubNet(net, node, designator.c_str(), "1"));
      Release(AddImportedSymbol(design, designator.c_str(), {"1"}, 0));
      Release(PlaceInstance(design, definition, designator.c_str()));
      Release(PlacePadAt(design, definition, {origin.x + n * kPitch, origin.y + static_cast<std::int32_t>(node) * kPitch},
                         static_cast<std::uint32_t>(n), node));
    }
    const std::uint32_t groups[] = {2, 0, 1, 2};
    Release(InsertEntity(net, sizeof groups, Type_SubNetList, groups));
    ReleaseTower(&net);
  }
  if (joined) {
    const pl3::TrackLayout track =
        MakeTrackRecord(Layer_Top, {origin.x + kPitch, origin.y + kPitch}, {origin.x + 2 * kPitch, origin.y + kPitch}, kPitch / 16);
    Release(InsertEntity(design, sizeof track, Type_Track, &track));
  }
  ReleaseTower(&definition);
  // Saved as Save writes a board, with the view state the window opens with.
  StoreViewState(*block);
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(design), RecordsOfTheRun());
  const std::string name = folder + "/netlist_n" + std::to_string(nets) + (joined ? "_joined" : "");
  std::FILE* f = std::fopen(name.c_str(), "wb");
  const bool written = f && std::fwrite(stream.data(), 1, stream.size(), f) == stream.size();
  if (f && std::fclose(f) != 0) return false;
  if (!written) std::fprintf(stderr, "netlist_fuzz_seeds: cannot write %s\n", name.c_str());
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: netlist_fuzz_seeds <folder>\n");
    return 2;
  }
  InitialiseApplication();
  return WriteSeed(argv[1], 1, false) && WriteSeed(argv[1], 3, true) ? 0 : 1;
}
