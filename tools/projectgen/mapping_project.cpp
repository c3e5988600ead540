// pl3_projectgen mapping <board.p3p> <item> <library.p3l>: the two files of
// the symbol-mapping window check.
//   - The project holds one board whose imported netlist names the
//     components C1, R1, R2, R3, R10 and U1 (two pins each, U1 four); R1 is
//     mapped to the board's two-pad symbol "RES", R3 is placed with it, and
//     net "SIG" joins pin 1 of R2 and of R3.
//   - The library holds the PCB symbols "RES" (pads 1 and 2) and "SOT23"
//     (pads 1 to 3), both with a passed symbol check.
// Prints "view <zoom> <origin x> <origin y>" and "pad R3 <x> <y>" for the
// placed pad on net "SIG".
#include "tools/projectgen/mapping_project.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "draw/display_builders.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "geometry/raster_state.h"
#include "library/library_export.h"
#include "objects/version_records.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/pcb_save.h"
#include "platform/kernel_files.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "store/safe_file.h"
#include "store/scratch_entity.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace {

// 1/400 inch a pixel about the middle of the world, as the other boards.
constexpr std::int32_t kPixel = 91440;
constexpr std::int32_t kCentre = 384048000;
// The pads of a symbol stand this far apart.
constexpr std::int32_t kPadPitch = 40 * kPixel;

void Add(const Tower* parent, std::uint16_t code, const void* data, std::uint32_t size) {
  Tower* t = InsertEntity(parent, size, code, data);
  ReleaseTower(&t);
}
void AddText(const Tower* parent, std::uint16_t code, const char* text) {
  Add(parent, code, text, static_cast<std::uint32_t>(std::strlen(text) + 1));
}
std::uint32_t RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

}  // namespace

Tower* projectgen::PadRowSymbol(const Tower* parent, const std::vector<const char*>& names, bool through) {
  Tower* definition = InsertEmptyEntity(parent, Type_SymbolDefinition);
  AddVersionRecord(definition, kPcbSymbolDesignVersion);
  const std::int32_t half = static_cast<std::int32_t>(names.size() - 1) * kPadPitch / 2;
  const std::int32_t x0 = -half - 15 * kPixel, x1 = half + 15 * kPixel, y0 = -15 * kPixel, y1 = 15 * kPixel;
  const pl3::Point corners[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  for (int k = 0; k < 4; ++k) {
    const pl3::TrackLayout line = MakeTrackRecord(Layer_TopSilkscreen, corners[k], corners[k + 1], kPixel);
    Add(definition, Type_Track, &line, sizeof line);
  }
  // Through pads open the solder resist on both sides a little wider than
  // their copper.
  Tower* stack = through ? GenerateResistedRoundPadStack(definition, 8 * kPixel, 9 * kPixel)
                         : GeneratePadStack(definition, 3 * kPixel, 12 * kPixel);
  std::uint32_t xref = 0;
  for (const char* name : names) {
    const pl3::Point at{-half + static_cast<std::int32_t>(xref) * kPadPitch, 0};
    Tower* pad = GeneratePad(definition, stack, ++xref, at);
    SetPadLabel(pad, name);
    ReleaseTower(&pad);
  }
  ReleaseTower(&stack);
  const std::int32_t origin[3] = {0, 0, 0};
  Add(definition, Type_Origin, origin, sizeof origin);
  const pl3::Box box{x0, y0, x1, y1};
  Add(definition, Type_BoundingBox, &box, sizeof box);
  const CompletionInfoRecord passed{Type_SymbolDefinition, 0, 0, 0, 0};
  Add(definition, Type_CompletionInfo, &passed, sizeof passed);
  return definition;
}

namespace {

// A component of the netlist with its pins and its name, mapped to the
// definition when given.
void Component(const Tower* netlist, const char* designator, const char* name, std::initializer_list<const char*> pins,
               const char* net, const Tower* mappedTo) {
  Tower* symbol = InsertEmptyEntity(netlist, Type_ImportedSymbol);
  AddText(symbol, Type_ImportedDesignator, designator);
  projectgen::AddNetlistAttributes(symbol, name, designator[0] == 'R' ? "10k" : "1");
  for (const char* pin : pins) {
    Tower* node = InsertEmptyEntity(symbol, Type_ImportedNetNodeHier);
    AddText(node, Type_NetName, std::strcmp(pin, "1") == 0 && net ? net : "");
    AddText(node, Type_ImportedPadName, pin);
    ReleaseTower(&node);
  }
  if (mappedTo) {
    const std::uint32_t reference = RefOf(mappedTo);
    Tower* mapping = InsertEntity(symbol, sizeof reference, 283, &reference);
    AddText(mapping, Type_FileName, "RES");
    AddText(mapping, Type_LibraryName, "Parts.p3l");
    ReleaseTower(&mapping);
  }
  ReleaseTower(&symbol);
}

// Net "SIG" of two nodes: pin 1 of R2 (node 1) and of R3 (node 2).
void SignalNet(const Tower* netlist) {
  Tower* net = GenerateNet(netlist, 1, "SIG", 0);
  std::uint32_t node = 0;
  for (const char* designator : {"R2", "R3"}) {
    Tower* hier = InsertEmptyEntity(net, Type_SubNetHier);
    ++node;
    Add(hier, Type_Xref, &node, sizeof node);
    Tower* imported = InsertEmptyEntity(hier, Type_ImportedNetNodeHier);
    AddText(imported, Type_ImportedDesignator, designator);
    AddText(imported, Type_ImportedPadName, "1");
    ReleaseTower(&imported);
    ReleaseTower(&hier);
  }
  const std::uint32_t groups[4] = {2, 0, 1, 2};  // each node a group of its own
  Add(net, Type_SubNetList, groups, sizeof groups);
  Add(net, Type_SubNetXrefHWM, &node, sizeof node);
  ReleaseTower(&net);
}

int WriteLibrary(const char* file) {
  Tower* scratch = NewScratchEntity();
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> items;
  const std::vector<std::pair<const char*, std::vector<const char*>>> symbols = {{"RES", {"1", "2"}},
                                                                                 {"SOT23", {"1", "2", "3"}}};
  for (const auto& [name, pads] : symbols) {
    Tower* symbol = projectgen::PadRowSymbol(scratch, pads);
    items.emplace_back(projectgen::ItemDataPath(name, kItemPcbSymbol), projectgen::LibraryItemStream(symbol));
    ReleaseTower(&symbol);
  }
  DeleteTopLevelEntity(&scratch);
  return projectgen::WriteContainerItems(file, items) ? 0 : 1;
}

}  // namespace

int WriteMappingProjects(const char* boardFile, const char* item, const char* libraryFile) {
  InitialiseApplication();
  CurrentWindowData* block = NewGeneratedBoard(2);
  if (!block) {
    std::fprintf(stderr, "pl3_projectgen: no board made\n");
    return 1;
  }
  block->Zoom = kPixel;
  block->ViewOriginX = kCentre / kPixel - 150;
  block->ViewOriginY = kCentre / kPixel - 170;
  Tower* res = projectgen::PadRowSymbol(block->design, {"1", "2"});
  AddText(res, Type_FileName, "RES");
  const pl3::Point r3{kCentre + 80 * kPixel, kCentre - 100 * kPixel};
  Tower* placed = GeneratePlacedSymbol(block->design, res, r3.x, r3.y, {{1, 2}, {0, 0}});
  Tower* designator = InsertEmptyEntity(placed, Type_Designator);
  AddText(designator, Type_DesignatorString, "R3");
  Tower* netlist = InsertEmptyEntity(block->design, Type_NetHierGroup);
  SignalNet(netlist);
  Component(netlist, "R10", "RES", {"1", "2"}, nullptr, nullptr);
  Component(netlist, "U1", "OPAMP", {"1", "2", "3", "4"}, nullptr, nullptr);
  Component(netlist, "R2", "RES", {"1", "2"}, "SIG", nullptr);
  Component(netlist, "R1", "RES", {"1", "2"}, nullptr, res);
  Component(netlist, "R3", "RES", {"1", "2"}, "SIG", res);
  Component(netlist, "C1", "CAP", {"1", "2"}, nullptr, nullptr);
  for (Tower** t : {&netlist, &designator, &placed, &res}) ReleaseTower(t);

  StoreViewState(*block);
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(block->design), RecordsOfTheRun());
  if (!projectgen::WriteContainerItems(boardFile, {{projectgen::ItemDataPath(item, kItemPcb), stream}})) return 1;
  if (const int failed = WriteLibrary(libraryFile)) return failed;
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  std::printf("pad R3 %d %d\n", r3.x - kPadPitch / 2, r3.y);
  return 0;
}

namespace projectgen {

bool WriteContainerItems(const char* file,
                         const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& items) {
  NetfsTreeNode tree = NetfsNewTreeForUser("Administrator", "");
  for (const auto& [path, stream] : items) {
    if (!NetfsTreePutContent(tree, path, stream.data(), stream.size())) {
      std::fprintf(stderr, "pl3_projectgen: cannot write %s: the item path %s is not valid\n", file, path.c_str());
      return false;
    }
  }
  std::string error;
  if (!WriteBytesSafely(pl3::HostPath(file), NetfsBuildImage(tree), &error)) {
    std::fprintf(stderr, "pl3_projectgen: cannot write %s: %s\n", file, error.c_str());
    return false;
  }
  return true;
}

std::string ItemDataPath(const char* item, std::uint16_t type) {
  return std::string("\\") + item + "?" + ItemTypeName(type) + "\\data";
}

std::vector<std::uint8_t> LibraryItemStream(const Tower* item) {
  const std::uint16_t type = TowerEntity(item)->typeCode;
  const std::uint32_t kind = type == kItemPadStack          ? kEditorPadStack
                             : type == kItemSchematicSymbol ? kEditorSchematicSymbol
                                                            : kEditorPcbSymbol;
  Tower* windowData = SeedDefaultSizes(item);
  // The seeding binds the drawing kernel to a window of its own, which it
  // frees: the kernel goes back to the board the mode may be drawing.
  const pl3::RasterState raster = pl3::g_raster;
  SeedDefaultViewState(nullptr, windowData, kind);
  pl3::g_raster = raster;
  std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(item));
  DeleteEntity(windowData);
  ReleaseTower(&windowData);
  return stream;
}

}  // namespace projectgen
