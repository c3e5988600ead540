// pl3_projectgen listing <file.p3p> <item>: the listing of the schematic or
// the board of that name in a saved project (tools/projectgen/design_listing.h),
// printed line by line. Status 1 after a message when the file or the item
// cannot be read.
#include <cstdio>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "edit/window_data.h"
#include "store/document_filing.h"
#include "store/netfs_format.h"
#include "store/tower.h"
#include "tools/projectgen/design_listing.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

namespace {

void PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
}

int ListSchematicDesign(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* schematic = ReadSavedItem(file, item, kItemSchematic, &parent);
  if (!schematic) return 1;
  // The texts are the ones a schematic window shows: read with a window of
  // the schematic's kind whose design is the page being listed.
  CurrentWindowData block(kEditorSchematic);
  ActiveWindowData = &block;
  PrintLines(SchematicListing(schematic, block));
  ActiveWindowData = nullptr;
  ReleaseTower(&schematic);
  ReleaseTower(&parent);
  return 0;
}

int ListBoardDesign(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* design = ReadSavedBoard(file, item, &parent);
  if (!design) return 1;
  CurrentWindowData block(kEditorPcb, design);
  ActiveWindowData = &block;
  PrintLines(BoardListing(design));
  ActiveWindowData = nullptr;
  block.design = nullptr;
  ReleaseTower(&design);
  ReleaseTower(&parent);
  return 0;
}

}  // namespace

int ListDesign(const char* file, const char* item) {
  InitialiseApplication();
  // The item's type is the one the project holds it under.
  std::vector<std::uint8_t> image;
  NetfsVolume volume;
  DirectoryListing root;
  if (!OpenContainer(file, image, volume, root)) return 1;
  for (const std::string& folder : ItemFolders(root)) {
    if (folder == std::string(item) + "?" + ItemTypeName(kItemSchematic)) return ListSchematicDesign(file, item);
    if (folder == std::string(item) + "?" + ItemTypeName(kItemPcb)) return ListBoardDesign(file, item);
  }
  std::fprintf(stderr, "pl3_projectgen: %s holds no schematic or board %s\n", file, item);
  return 1;
}

}  // namespace projectgen
