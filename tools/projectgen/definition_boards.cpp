/*
 * Builds a board design in memory through towers, the handles by which the store's entities are
 * reached, and writes it to one container file, then builds a library symbol in a tree of its own
 * and writes that to a second. WriteDefinitionBoards drives the run: definitions come first, then
 * the placed symbols and the netlist that refer to them, and last the two streams. Both halves
 * share OnePadDefinition and AddSilk. Each insertion hands back a tower that the code releases
 * once nothing more is to be put under it. The positions go to standard output only after both
 * files are written.
 */
#include "tools/projectgen/definition_boards.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/application_globals.h"
#include "draw/display_builders.h"
#include "edit/window_data.h"
#include "objects/version_records.h"
#include "objects/item_helpers.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/pcb_save.h"
#include "platform/kernel_files.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "store/safe_file.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace {

// The view of the other generated boards: 1/400 inch a pixel about the
// middle of the world, 300 by 340 pixels.
constexpr std::int32_t kPixel = 91440;
// 4200 pixels of kPixel exactly, so dividing by the zoom leaves no remainder.
constexpr std::int32_t kCentre = 384048000;
constexpr std::uint32_t kMappingNowhere = 0xFFFFFFFFu;

// For records that get no children: the handle is released at once and the entity stays under its
// parent.
void Add(const Tower* parent, std::uint16_t code, const void* data, std::uint32_t size) {
  Tower* t = InsertEntity(parent, size, code, data);
  ReleaseTower(&t);
}
void AddText(const Tower* parent, std::uint16_t code, const char* text) {
  // strlen leaves out the terminating zero; the added one stores it with the text.
  Add(parent, code, text, static_cast<std::uint32_t>(std::strlen(text) + 1));
}
void AddSilk(const Tower* definition, pl3::Point from, pl3::Point to) {
  const pl3::TrackLayout line = MakeTrackRecord(Layer_TopSilkscreen, from, to, kPixel);
  Add(definition, Type_Track, &line, sizeof line);
}

// A definition of one pad "1" at `at` drawn by a bar of the half length and
// width; its origin at the pad when `origin` is set.
Tower* OnePadDefinition(const Tower* parent, pl3::Point at, std::int32_t halfLength, std::int32_t width, bool origin) {
  Tower* definition = InsertEmptyEntity(parent, Type_SymbolDefinition);
  AddVersionRecord(definition, kPcbSymbolDesignVersion);
  if (origin) {
    const std::int32_t record[3] = {at.x, at.y, 0};
    Add(definition, Type_Origin, record, sizeof record);
  }
  Tower* stack = GeneratePadStack(definition, halfLength, width);
  Tower* pad = GeneratePad(definition, stack, 1, at);
  // The same text that AddNetlist stores as the pad name of its nodes and pins.
  SetPadLabel(pad, "1");
  ReleaseTower(&pad);
  ReleaseTower(&stack);
  return definition;
}

// The netlist: "SIG" joins pin "1" of each designator, every component is
// mapped as given (0 or kMappingNowhere: a mapping that names nothing).
void AddNetlist(const Tower* design, const std::vector<std::pair<const char*, std::uint32_t>>& components,
                const std::vector<const char*>& joined) {
  Tower* netlist = InsertEmptyEntity(design, Type_NetHierGroup);
  // Net number 1 is the one the placed symbols name in their {1, k + 1} pairs.
  Tower* net = GenerateNet(netlist, 1, "SIG", static_cast<std::uint32_t>(joined.size()), 0);
  Tower* nodes = GetChildTower(net, Type_SubNetHier);
  while (nodes && FindNextEntity(nodes)) {
    const std::uint8_t* xref = ChildPayloadOfAtLeast(nodes, Type_Xref, 4);
    const std::uint32_t node = xref ? ReadU32(xref, 0) : 0;
    // Node numbers count from 1, so node 2 takes joined[1], "R2". A missing or short Xref reads as
    // 0 and is skipped here; otherwise node - 1 would wrap round and index far outside the list.
    if (node < 1 || node > joined.size()) continue;
    Tower* imported = InsertEmptyEntity(nodes, Type_ImportedNetNodeHier);
    AddText(imported, Type_ImportedDesignator, joined[node - 1]);
    AddText(imported, Type_ImportedPadName, "1");
    ReleaseTower(&imported);
  }
  ReleaseTower(&nodes);
  for (const auto& [designator, mapped] : components) {
    Tower* symbol = InsertEmptyEntity(netlist, Type_ImportedSymbol);
    AddText(symbol, Type_ImportedDesignator, designator);
    Tower* pin = InsertEmptyEntity(symbol, Type_ImportedNetNodeHier);
    AddText(pin, Type_NetName, "SIG");
    AddText(pin, Type_ImportedPadName, "1");
    // The mapping is stored as a bare four-byte reference, so 0 and kMappingNowhere go in the same
    // way as a real definition's.
    Add(symbol, 283, &mapped, sizeof mapped);
    ReleaseTower(&pin);
    ReleaseTower(&symbol);
  }
  ReleaseTower(&net);
  ReleaseTower(&netlist);
}


// The library's symbol: its pad away from its own zero, the origin on it,
// inside a silkscreen box; passed its check.
std::vector<std::uint8_t> LibrarySymbolStream(pl3::Point pad, pl3::Box box) {
  // A parent outside any board, so that the symbol can be built with the same helpers and leaves
  // nothing behind in the design.
  Tower* scratch = NewTower(0);
  LastLevel(scratch).typeCode = 790;
  InsertAtLastLevel(scratch, 0);
  Tower* definition = OnePadDefinition(scratch, pad, 10 * kPixel, 16 * kPixel, true);
  AddSilk(definition, {box.xmin, box.ymin}, {box.xmax, box.ymin});
  AddSilk(definition, {box.xmax, box.ymin}, {box.xmax, box.ymax});
  AddSilk(definition, {box.xmax, box.ymax}, {box.xmin, box.ymax});
  AddSilk(definition, {box.xmin, box.ymax}, {box.xmin, box.ymin});
  const CompletionInfoRecord passed{Type_SymbolDefinition, 0, 0, 0, 0};
  Add(definition, 212, &passed, sizeof passed);
  // The bytes are copied out before the scratch tree is deleted; the definition's handle is
  // released first, as its entity goes with that tree.
  const std::vector<std::uint8_t> stream = projectgen::LibraryItemStream(definition);
  ReleaseTower(&definition);
  DeleteEntity(scratch);
  ReleaseTower(&scratch);
  return stream;
}

}  // namespace

int WriteDefinitionBoards(const char* boardFile, const char* item, const char* libraryFile, const char* symbol,
                          bool taller) {
  InitialiseApplication();
  CurrentWindowData* block = NewGeneratedBoard(2);
  if (!block) {
    std::fprintf(stderr, "pl3_projectgen: no board made\n");
    return 1;
  }
  block->Zoom = kPixel;
  // The view origin counts in pixels, not world units: 4200 - 150 = 4050 across and 4200 - 170 =
  // 4030 down, which puts the world's middle at the middle of the view.
  block->ViewOriginX = kCentre / kPixel - 150;
  block->ViewOriginY = kCentre / kPixel - 170;
  const Tower* design = block->design;

  // The pad lies at the definition's zero, so the point a symbol is placed at is also its pad's
  // position, and pads[] can be printed as it stands.
  Tower* small = OnePadDefinition(design, {0, 0}, 2 * kPixel, 12 * kPixel, false);
  AddSilk(small, {-20 * kPixel, -15 * kPixel}, {20 * kPixel, -15 * kPixel});
  // Neither placed nor mapped: it stays in the design as the unused definition once its handle is
  // released.
  Tower* spare = OnePadDefinition(design, {0, 0}, kPixel, kPixel, false);
  Tower* mapped = OnePadDefinition(design, {0, 0}, kPixel, kPixel, false);
  const pl3::Point pads[2] = {{kCentre - 70 * kPixel, kCentre + 20 * kPixel},
                              {kCentre + 70 * kPixel, kCentre + 20 * kPixel}};
  const char* designators[2] = {"R1", "R2"};
  for (std::uint32_t k = 0; k < 2; ++k) {
    // Pad 1 of the k-th symbol becomes node k + 1 of net 1, the order in which AddNetlist is given
    // "R1" and "R2".
    Tower* placed = GeneratePlacedSymbol(design, small, pads[k].x, pads[k].y, {{1, k + 1}});
    Tower* group = InsertEmptyEntity(placed, Type_Designator);
    AddText(group, Type_DesignatorString, designators[k]);
    ReleaseTower(&group);
    ReleaseTower(&placed);
  }
  // The references are read while the towers are still held, as the loop below releases them.
  const std::uint32_t smallRef = NodeRefOf(TowerEntity(small)), mappedRef = NodeRefOf(TowerEntity(mapped));
  // R7 maps to a definition that no placed symbol uses; R7, R8 and R9 have no symbol on the board.
  AddNetlist(design, {{"R1", smallRef}, {"R2", smallRef}, {"R7", mappedRef}, {"R8", kMappingNowhere}, {"R9", 0}},
             {"R1", "R2"});
  for (Tower** t : {&small, &spare, &mapped}) ReleaseTower(t);

  // The library symbol's pad 40 by 10 pixels from its zero, its box 60 by 40
  // pixels about the pad.
  const pl3::Point libraryPad{40 * kPixel, 10 * kPixel};
  // In pixels the box runs from (10, -10) to (70, 30); with taller its upper edge moves to -30 and
  // the other three sides stay.
  const pl3::Box box{libraryPad.x - 30 * kPixel, libraryPad.y - (taller ? 40 : 20) * kPixel, libraryPad.x + 30 * kPixel,
                     libraryPad.y + 20 * kPixel};
  // Has to precede the serialising, so that the zoom and origin set above are in the design when
  // it is written.
  StoreViewState(*block);
  const std::vector<std::uint8_t> board = WriteRecordStream(TowerEntity(design), RecordsOfTheRun());
  // The board goes first: if it fails, the library is not attempted, and if the library fails, the
  // board file is already there. Either way the status is 1 and no positions are printed.
  if (!projectgen::WriteContainerItems(boardFile, {{projectgen::ItemDataPath(item, kItemPcb), board}}) ||
      !projectgen::WriteContainerItems(
          libraryFile, {{projectgen::ItemDataPath(symbol, kItemPcbSymbol), LibrarySymbolStream(libraryPad, box)}}))
    return 1;
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  for (std::uint32_t k = 0; k < 2; ++k) std::printf("pad %s %d %d\n", designators[k], pads[k].x, pads[k].y);
  // Taken relative to the pad, where the symbol's origin is: -30 -20 30 20 in pixels, printed as
  // -2743200 -1828800 2743200 1828800.
  std::printf("box %d %d %d %d\n", box.xmin - libraryPad.x, box.ymin - libraryPad.y, box.xmax - libraryPad.x,
              box.ymax - libraryPad.y);
  return 0;
}
