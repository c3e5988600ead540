// Writes the board fuzz target's generated seeds: the item streams of a few
// small boards made by the board generator, as Save writes them, one file a
// board, into the folder named on the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "edit/window_data.h"
#include "pcb/board_generator.h"
#include "pcb/pcb_save.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/tower.h"

namespace {

// Small enough that the fuzzer runs thousands of them a minute, and between
// them one to eight copper layers, boards with and without vias, and an
// empty one.
constexpr BoardRequest kSeeds[] = {
    {0, 0, 2, 1},  {12, 0, 1, 2},  {20, 4, 2, 3},
    {60, 10, 4, 4}, {150, 20, 6, 5}, {40, 40, 8, 6},
};

bool WriteSeed(const std::string& folder, const BoardRequest& request) {
  CurrentWindowData* block = NewGeneratedBoard(static_cast<std::uint32_t>(request.layers));
  std::string error;
  if (!block || !GenerateBoardItems(*block, request, &error)) {
    std::fprintf(stderr, "pcb_fuzz_seeds: no board made %s\n", error.c_str());
    return false;
  }
  StoreViewState(*block);
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(block->design), RecordsOfTheRun());
  const std::string name = folder + "/generated_t" + std::to_string(request.tracks) + "_v" +
                           std::to_string(request.vias) + "_l" + std::to_string(request.layers);
  std::FILE* f = std::fopen(name.c_str(), "wb");
  const bool written = f && std::fwrite(stream.data(), 1, stream.size(), f) == stream.size();
  if (f && std::fclose(f) != 0) return false;
  if (!written) std::fprintf(stderr, "pcb_fuzz_seeds: cannot write %s\n", name.c_str());
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pcb_fuzz_seeds <folder>\n");
    return 2;
  }
  InitialiseApplication();
  for (const BoardRequest& request : kSeeds)
    if (!WriteSeed(argv[1], request)) return 1;
  return 0;
}
