// Writes and reads the small projects that the program's window tests open.
// A mode that writes a project or a library refuses a file that stands
// there already, unless "--replace" comes before the mode
// ("pl3_projectgen --replace ratsnest a.p3p Main"); the listers only read.
//
//   pl3_projectgen write <file.p3p> <item>    a new project holding one board
//       item made as New PCB makes it (two copper layers), with three tracks
//       and a view that shows them; prints the view and the tracks.
//   pl3_projectgen board <file.p3p> <item> --tracks N [--vias N]
//       [--layers L] [--seed S] [--pads N [--symbols N] [--nets N]]
//       [--planes N] [--dense N] [--conflicts]
//                                             a new project holding one board
//       item of N tracks and N vias spread over L copper layers (2 unless
//       given), N top-layer pads in placed symbols (rows of eight, each a
//       symbol, or shared over --symbols N), dealt to the --nets N nets of a
//       netlist, and N planes over the board; the same bytes for the same
//       seed; for trying large boards (pcb/board_generator.h). With nets,
//       each pad's tracks and vias lie about it and carry its net, so that
//       the design rule check runs every step; --conflicts scatters them
//       with no net instead, crossing pads of different nets. The pads open
//       the solder resist on both sides, but for --conflicts. --dense N
//       adds a grid array of N small pads right of the board, each 8 thou
//       (the default clearance) from its neighbours, dealt to the nets after
//       the other pads: copper dense in one region, sparse elsewhere.
//       With --layout-version V (1 to 36) the board carries that layout
//       version, as a board saved by an earlier release does.
//   pl3_projectgen netboard <file.p3p> <item> a new project holding one board
//       of four placed symbols R1 to R4 of one named
//       through-hole pad "1" each; R3 and R4 are the two nodes of net "GND".
//       Prints the view, then "pad <designator> <x> <y>" for each pad centre.
//   pl3_projectgen ratsnest <file.p3p> <item> a new project holding one board
//       item whose netlist has one net, "SIG", shown with its ratsnest, and
//       two placed symbols of one pad each on it, apart across the view;
//       prints the view and "pad <x> <y>" for each pad.
//   pl3_projectgen innerplanes <file.p3p> <item> a new project holding one
//       four-layer board whose inner layers are planes of VCC and GND under
//       parts on both sides, VIN routed over every layer
//       (tools/projectgen/inner_planes_board.cpp).
//   pl3_projectgen editwalk <file.p3p> <item> the same board with parts of no
//       net turned 45, 90 and 135 degrees on both sides, a turned designator,
//       a text and a keepout: the edit walk's board.
//   pl3_projectgen drc <file.p3p> <item> a new project holding one board of
//       nets "SIG" and "GND", two pads each joined by tracks, GND's track
//       passing 7.5 thou under SIG's (tools/projectgen/drc_board.cpp).
//   pl3_projectgen coppernet <file.p3p> <item> a new project holding one board
//       whose track joins R1 and R2 of net "SIG" through R3 of net "GND"
//       (tools/projectgen/copper_netlist_board.cpp).
//   pl3_projectgen macroblock <file.p3p> <item> a new project holding one
//       board of two placed symbols R1 and R2 (the net board's symbol), the
//       two nodes of net "SIG", joined by a top-layer track, with a second
//       track below them; prints the view, "pad <designator> <x> <y>" and the
//       tracks (tools/projectgen/macro_block_board.cpp).
//   pl3_projectgen pinswap <file.p3p> <item> a new project holding one
//       schematic of one symbol packaged as U1 of a NAND gate's package, its
//       pins showing their numbers (tools/projectgen/package_schematic.cpp);
//       prints the view and "pin <x> <y>" for each input pin's end.
//   pl3_projectgen packagesymbol <file.p3p> <item> [<lib.p3l> [noconnect|twogates]] a new project
//       holding one schematic of one unpackaged symbol and a loaded package
//       it fits, with the package in the library too when one is named and
//       the symbol's "DEFAULT_PACKAGE" naming it
//       (tools/projectgen/package_schematic.cpp); prints the view and
//       "symbol <x> <y>", a point on its drawing.
//   pl3_projectgen packagemanager <file.p3p> <item>   the same schematic with
//       package instances U1 (the symbol's, value "74HC04"), U2 and U3.
//   pl3_projectgen parts <lib.p3l>            a new library of the parts
//       "RES" and "CAP": schematic symbol, package and PCB symbol of each
//       (tools/projectgen/package_schematic.cpp).
//   pl3_projectgen firstschematic <file.p3p> <item> <library.p3l> a new
//       project holding the README's first schematic (R1, R2, C1 of the parts
//       library, wired, packaged, net names VIN, VOUT, GND;
//       tools/projectgen/first_schematic.cpp).
//   pl3_projectgen threepages <file.p3p> <item> <library.p3l> [fault] three
//       pages whose bus an IO port takes from page 1 to page 2, and loose
//       ends on page 3 (tools/projectgen/first_schematic.cpp).
//   pl3_projectgen walkschematic <file.p3p> <item> <library.p3l> the first
//       schematic grown to three pages for the edit walk: a quarter-turned R9
//       beside a mirrored R10, a capacitor left unpackaged, the bus pairs of
//       threepages on pages 1 and 2 (D0 and D1 named on both) and page 3's
//       loose ends (tools/projectgen/first_schematic.cpp).
//   pl3_projectgen turnedschematic <file.p3p> <item> <library.p3l> its three
//       parts alone, turned a quarter (R1), three quarters and mirrored (R2)
//       and a half (C1), so that the listing can be held to fixed lines.
//   pl3_projectgen listing <file.p3p> <item>  every placed symbol of a saved
//       schematic or board with its place, turn, mirror, definition, texts
//       and pins, the wires, buses and labels, and the lines of each symbol
//       definition used (tools/projectgen/design_listing.cpp).
//   pl3_projectgen netlist <file.p3p> <item>  the netlist components of a
//       saved board with their attributes, and its fixed symbols
//       (tools/projectgen/netlist_listing.cpp).
//   pl3_projectgen schematic <file.p3p> <item> lists a saved schematic's
//       placed symbols ("symbol <designator> <page>") and wires ("wires
//       <count> <page>").
//   pl3_projectgen tracks <file.p3p> <item>   lists the tracks of a board item
//       read from the container file by our reader alone, its plated
//       ("platedslot") and unplated ("slot") slots as tracks are, then its arcs.
//   pl3_projectgen items <file>               lists a container's items and
//       the records each parses into; symbols <file.p3p> <item> lists a
//       board's placed symbols (placed <file.p3p> <item> with their places); planes <file.p3p> <item> its planes (layer,
//       net, box) and thermal breaks; nets <file.p3p> <item> its nets and
//       the placed pins carrying them; merge <out.p3p> <in.p3p>... puts the items
//       of several projects into one; link <file.p3p> <name?type> <linked>
//       gives an item the "linkfile" of a linked design
//       (tools/projectgen/project_items.cpp).
//   pl3_projectgen padlibrary <lib.p3l> <item> a new library holding one
//       checked round through-hole pad stack (tools/projectgen/pad_library.cpp).
//   pl3_projectgen footprint|pads|padstack|footprintbox|pins|package <lib.p3l> <item>   a
//       footprint library, and the saved items of the library editors listed
//       item by item (tools/projectgen/library_item_lists.h).
//   pl3_projectgen statusboard <file.p3p> <item> [<layers>] the board of the
//       status bar window check: R1 and R2 of a netlist placed, two tracks
//       and two vias apart (tools/projectgen/status_board.cpp).
//   pl3_projectgen statusbar <out.png> <width> board|schematic <text>...
//       draws a board's or a schematic's status bar holding the texts, one
//       a part (tools/projectgen/status_bar_image.cpp).
//
// Track lines read "track <layer> <x1> <y1> <x2> <y2> <half-width>" in world
// units; the write mode first prints "view <zoom> <origin x> <origin y>" and
// "colour <layer> <RRGGBB>" for each copper layer that holds a track.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "draw/display_builders.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/version_records.h"
#include "objects/graphic_records.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "draw/display_paint.h"
#include "pcb/pcb_save.h"
#include "pcb/ratsnest.h"
#include "platform/kernel_files.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/netfs_format.h"
#include "store/netfs_writer.h"
#include "store/safe_file.h"
#include "store/tower.h"
#include "tools/projectgen/definition_boards.h"
#include "tools/projectgen/library_item_lists.h"
#include "tools/projectgen/mapping_project.h"
#include "tools/projectgen/pad_library.h"
#include "tools/projectgen/schematic_symbol_library.h"
#include "tools/projectgen/projectgen_boards.h"
#include "tools/projectgen/rip_up_board.h"
#include "tools/projectgen/status_bar_image.h"

namespace projectgen {

void PrintTrack(const pl3::TrackLayout& t) {
  std::printf("track %u %d %d %d %d %d\n", t.head.layer, t.x1, t.y1, t.x2, t.y2, t.width);
}

}  // namespace projectgen

namespace {

using namespace projectgen;

std::string DataPath(const char* item) { return std::string("\\") + item + "?" + ItemTypeName(kItemPcb) + "\\data"; }

void FixTimes(NetfsTreeNode& node) {
  node.modified = NetfsTime{};
  node.modified.year = 2000;
  node.modified.month = 1;
  node.modified.day = 1;
  for (NetfsTreeNode& child : node.children) FixTimes(child);
}

}  // namespace

namespace projectgen {

// A new board as the generator makes it, with a view about the middle of the
// world; null when none could be made.
CurrentWindowData* NewBoard(std::uint32_t layers) {
  InitialiseApplication();
  CurrentWindowData* block = NewGeneratedBoard(layers);
  if (!block) {
    std::fprintf(stderr, "pl3_projectgen: no board made\n");
    return nullptr;
  }
  block->Zoom = kZoom;
  block->ViewOriginX = kCentreX / kZoom - 150;
  block->ViewOriginY = kCentreY / kZoom - 170;
  return block;
}

void InsertTrack(const CurrentWindowData& block, const pl3::TrackLayout& t) {
  Tower* stored = InsertEntity(block.design, sizeof t, Type_Track, &t);
  ReleaseTower(&stored);
}

// Writes the board as the only item of a new project.
int SaveBoard(CurrentWindowData& block, const char* file, const char* item, bool fixedTimes) {
  StoreViewState(block);
  NetfsTreeNode tree = NetfsNewTreeForUser("Administrator", "");
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(block.design), RecordsOfTheRun());
  std::string error;
  if (!NetfsTreePutContent(tree, DataPath(item), stream.data(), stream.size())) {
    std::fprintf(stderr, "pl3_projectgen: cannot write %s: the item name %s is not valid\n", file, item);
    return 1;
  }
  if (fixedTimes) FixTimes(tree);
  if (!WriteBytesSafely(pl3::HostPath(file), NetfsBuildImage(tree), &error)) {
    std::fprintf(stderr, "pl3_projectgen: cannot write %s: %s\n", file, error.c_str());
    return 1;
  }
  return 0;
}

Tower* ReadSavedItem(const char* file, const char* item, std::uint16_t type, Tower** parent) {
  std::FILE* f = std::fopen(pl3::HostPath(file).c_str(), "rb");
  if (!f) {
    std::fprintf(stderr, "pl3_projectgen: cannot read %s\n", file);
    return nullptr;
  }
  std::vector<std::uint8_t> image;
  std::uint8_t chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) image.insert(image.end(), chunk, chunk + n);
  std::fclose(f);
  NetfsVolume volume = NetfsVolumeFromMemory(image.data(), image.size());
  ByteBuffer content;
  std::string error;
  const std::string path = std::string("\\") + item + "?" + ItemTypeName(type) + "\\data";
  if (!NetfsOpenVolume(volume, &error) || NetfsReadFileContent(volume, path, content, &error) != NetfsResult::Ok) {
    std::fprintf(stderr, "pl3_projectgen: %s holds no %s %s%s%s\n", file, ItemTypeName(type), item,
                 error.empty() ? "" : ": ", error.c_str());
    return nullptr;
  }
  InitTowerStore();
  *parent = NewTower(0);
  LastLevel(*parent).typeCode = 800;
  InsertAtLastLevel(*parent, 0);
  Tower* design = ParseRecordStream(content.data(), content.size(), *parent, &error);
  if (!design) {
    std::fprintf(stderr, "pl3_projectgen: the %s %s is damaged: %s\n", ItemTypeName(type), item, error.c_str());
    ReleaseTower(parent);
  }
  return design;
}

Tower* ReadSavedBoard(const char* file, const char* item, Tower** parent) {
  return ReadSavedItem(file, item, kItemPcb, parent);
}

}  // namespace projectgen

namespace {

int Write(const char* file, const char* item) {
  CurrentWindowData* block = NewBoard(2);
  if (!block) return 1;
  // A wide band across the view's middle and a cross-piece on the top layer,
  // a thin track on the bottom layer below them.
  const std::vector<pl3::TrackLayout> tracks = {
      MakeTrackRecord(Layer_Top, {kCentreX - 300 * kPixel, kCentreY}, {kCentreX + 300 * kPixel, kCentreY}, 12 * kPixel),
      MakeTrackRecord(Layer_Top, {kCentreX, kCentreY - 120 * kPixel}, {kCentreX, kCentreY + 120 * kPixel}, 6 * kPixel),
      MakeTrackRecord(Layer_Bottom, {kCentreX - 100 * kPixel, kCentreY + 100 * kPixel},
                      {kCentreX + 100 * kPixel, kCentreY + 100 * kPixel}, 3 * kPixel),
  };
  for (const pl3::TrackLayout& t : tracks) InsertTrack(*block, t);
  if (const int failed = SaveBoard(*block, file, item, false)) return failed;
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  for (const pl3::TrackLayout& t : tracks) PrintTrack(t);
  return 0;
}

// ---- A board with symbols and a net -------------------------------------------------

}  // namespace

namespace projectgen {

Tower* Insert(const Tower* parent, std::uint16_t code, const void* data, std::uint32_t size) {
  return InsertEntity(parent, size, code, data);
}
void InsertAndRelease(const Tower* parent, std::uint16_t code, const void* data, std::uint32_t size) {
  Tower* t = Insert(parent, code, data, size);
  ReleaseTower(&t);
}
void InsertText(const Tower* parent, std::uint16_t code, const char* text) {
  InsertAndRelease(parent, code, text, static_cast<std::uint32_t>(std::strlen(text) + 1));
}
std::uint32_t RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

// A symbol definition: a silkscreen line and one through-hole pad "1" (Xref
// 1) at its origin, whose stack draws a round-ended copper track.
Tower* PadSymbolDefinition(const Tower* design) {
  Tower* definition = InsertEmptyEntity(design, Type_SymbolDefinition);
  AddVersionRecord(definition, kPcbSymbolDesignVersion);
  const pl3::TrackLayout silk =
      MakeTrackRecord(Layer_TopSilkscreen, {-20 * kPixel, -15 * kPixel}, {20 * kPixel, -15 * kPixel}, kPixel);
  InsertAndRelease(definition, Type_Track, &silk, sizeof silk);
  Tower* stack = GeneratePadStack(definition, 2 * kPixel, 12 * kPixel);
  Tower* pad = GeneratePad(definition, stack, 1, {0, 0});
  SetPadLabel(pad, "1");
  for (Tower** t : {&pad, &stack}) ReleaseTower(t);
  // The box of its contents (the line and the pad of 12 pixels), as a
  // definition saved by the symbol editor keeps it: a placed symbol's box
  // (what a move redraws) is measured by it.
  const pl3::Box box{-21 * kPixel, -16 * kPixel, 21 * kPixel, 7 * kPixel};
  InsertAndRelease(definition, Type_BoundingBox, &box, sizeof box);
  return definition;
}

void PlaceSymbol(const Tower* design, const Tower* definition, const char* designator, pl3::Point at,
                 std::uint32_t net, std::uint32_t node) {
  Tower* instance = InsertEmptyEntity(design, Type_SymbolInstance);
  AddVersionRecord(instance, kSymbolInstanceVersion);
  const std::uint32_t info[2] = {0, RefOf(definition)};
  InsertAndRelease(instance, Type_SymbolInstanceInfo, info, sizeof info);
  pl3::Transform placed = pl3::kIdentityTransform;
  placed.tx = at.x;
  placed.ty = at.y;
  InsertAndRelease(instance, Type_Transform, &placed, sizeof placed);
  Tower* group = InsertEmptyEntity(instance, Type_Designator);
  InsertText(group, Type_DesignatorString, designator);
  PadStackInstanceInfo pin{};
  pin.xref = 1;
  pin.netIds[0] = net;
  pin.netIds[1] = node;
  InsertAndRelease(instance, Type_PadStackInstanceInfo, &pin, sizeof pin);
  ReleaseTower(&group);
  ReleaseTower(&instance);
}

// The net of the two nodes {designator, "1"}, with id 1.
void InsertNet(const Tower* design, const char* name, const char* first, const char* second) {
  Tower* netlist = InsertEmptyEntity(design, Type_NetHierGroup);
  Tower* net = InsertEmptyEntity(netlist, Type_Net);
  const std::uint32_t info[2] = {1, 0};
  InsertAndRelease(net, Type_NetInfo, info, sizeof info);
  InsertText(net, Type_NetName, name);
  const std::uint32_t groups[4] = {2, 0, 1, 2};
  InsertAndRelease(net, Type_SubNetList, groups, sizeof groups);
  const std::uint32_t count = 2;
  InsertAndRelease(net, Type_SubNetXrefHWM, &count, 4);
  std::uint32_t node = 1;
  for (const char* designator : {first, second}) {
    Tower* hier = InsertEmptyEntity(net, Type_SubNetHier);
    Tower* imported = InsertEmptyEntity(hier, Type_ImportedNetNodeHier);
    InsertText(imported, Type_ImportedDesignator, designator);
    InsertText(imported, Type_ImportedPadName, "1");
    InsertAndRelease(hier, Type_Xref, &node, 4);
    Tower* symbol = InsertEmptyEntity(netlist, Type_ImportedSymbol);
    InsertText(symbol, Type_ImportedDesignator, designator);
    Tower* pin = InsertEmptyEntity(symbol, Type_ImportedNetNodeHier);
    InsertText(pin, Type_NetName, name);
    InsertText(pin, Type_ImportedPadName, "1");
    for (Tower** t : {&pin, &symbol, &imported, &hier}) ReleaseTower(t);
    ++node;
  }
  ReleaseTower(&net);
  ReleaseTower(&netlist);
}

}  // namespace projectgen

namespace {

int WriteNetBoard(const char* file, const char* item) {
  CurrentWindowData* block = NewBoard(2);
  if (!block) return 1;
  Tower* definition = PadSymbolDefinition(block->design);
  const struct {
    const char* designator;
    pl3::Point at;
    std::uint32_t net, node;
  } symbols[] = {
      {"R1", {kCentreX - 90 * kPixel, kCentreY - 60 * kPixel}, 0, 0},
      {"R2", {kCentreX + 90 * kPixel, kCentreY - 60 * kPixel}, 0, 0},
      {"R3", {kCentreX - 90 * kPixel, kCentreY + 80 * kPixel}, 1, 1},
      {"R4", {kCentreX + 90 * kPixel, kCentreY + 80 * kPixel}, 1, 2},
  };
  for (const auto& s : symbols) PlaceSymbol(block->design, definition, s.designator, s.at, s.net, s.node);
  InsertNet(block->design, "GND", "R3", "R4");
  ReleaseTower(&definition);
  if (const int failed = SaveBoard(*block, file, item, false)) return failed;
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  for (const auto& s : symbols) std::printf("pad %s %d %d\n", s.designator, s.at.x, s.at.y);
  return 0;
}

// A board whose one net joins two pads across the view, its ratsnest built
// as an import leaves it.
int Ratsnest(const char* file, const char* item) {
  CurrentWindowData* block = NewBoard(2);
  if (!block) return 1;
  Tower* netlist = InsertEntity(block->design, 0, Type_NetHierGroup, nullptr);
  Tower* net = GenerateNet(netlist, 1, "SIG", 2);
  Tower* definition = PadSymbolDefinition(block->design);  // pads a user can see and pick
  const pl3::Point pads[2] = {{kCentreX - 100 * kPixel, kCentreY + 60 * kPixel},
                              {kCentreX + 100 * kPixel, kCentreY + 60 * kPixel}};
  for (std::uint32_t node = 1; node <= 2; ++node) {
    Tower* symbol = GeneratePlacedSymbol(block->design, definition, pads[node - 1].x, pads[node - 1].y, {{1, node}});
    ReleaseTower(&symbol);
  }
  for (Tower** t : {&netlist, &net, &definition}) ReleaseTower(t);
  ActiveWindowData = block;
  block->Display = RebuildDisplayList(block->design, static_cast<DisplayList*>(block->Display));
  RebuildNetMembers();
  if (const int failed = SaveBoard(*block, file, item, false)) return failed;
  std::printf("view %d %d %d\n", block->Zoom, block->ViewOriginX, block->ViewOriginY);
  for (const pl3::Point& p : pads) std::printf("pad %d %d\n", p.x, p.y);
  return 0;
}

// ---- Generated boards ---------------------------------------------------------------

// A whole decimal number of at most `limit`, or nothing.
std::optional<std::uint64_t> ReadCount(const char* text, std::uint64_t limit) {
  if (!text || !*text) return std::nullopt;
  std::uint64_t value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(*p - '0');
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

struct BoardOption {
  const char* name;
  std::uint64_t BoardRequest::*field;
  std::uint64_t least, most;
};

constexpr BoardOption kBoardOptions[] = {
    {"--tracks", &BoardRequest::tracks, 0, kMaxGeneratedTracks},
    {"--vias", &BoardRequest::vias, 0, kMaxGeneratedVias},
    {"--layers", &BoardRequest::layers, 1, kMaxGeneratedLayers},
    {"--seed", &BoardRequest::seed, 0, UINT64_MAX},
    {"--pads", &BoardRequest::pads, 0, kMaxGeneratedPads},
    {"--symbols", &BoardRequest::symbols, 1, kMaxGeneratedPads},
    {"--planes", &BoardRequest::planes, 0, kMaxGeneratedLayers},
    {"--nets", &BoardRequest::nets, 1, kMaxGeneratedNets},
    {"--dense", &BoardRequest::dense, 0, kMaxGeneratedDensePads},
};

// The options after the item; a message on the error stream and nothing
// when one is unknown, lacks its value or is out of range.
std::optional<BoardRequest> ReadBoardRequest(int argc, char** argv) {
  BoardRequest request;
  bool tracksGiven = false;
  for (int i = 0; i < argc; i += 2) {
    if (std::strcmp(argv[i], "--conflicts") == 0) {
      request.conflicts = true;
      --i;  // a flag without a value
      continue;
    }
    const BoardOption* option = nullptr;
    for (const BoardOption& o : kBoardOptions)
      if (std::strcmp(argv[i], o.name) == 0) option = &o;
    if (!option) {
      std::fprintf(stderr, "pl3_projectgen: unknown option %s\n", argv[i]);
      return std::nullopt;
    }
    const char* text = i + 1 < argc ? argv[i + 1] : nullptr;
    const std::optional<std::uint64_t> value = ReadCount(text, option->most);
    if (!value || *value < option->least) {
      std::fprintf(stderr, "pl3_projectgen: %s needs a whole number from %llu to %llu, not %s\n", option->name,
                   static_cast<unsigned long long>(option->least), static_cast<unsigned long long>(option->most),
                   text ? text : "nothing");
      return std::nullopt;
    }
    request.*(option->field) = *value;
    if (option->field == &BoardRequest::tracks) tracksGiven = true;
  }
  if (!tracksGiven) {
    std::fprintf(stderr, "pl3_projectgen: board needs --tracks N\n");
    return std::nullopt;
  }
  if (const std::string problem = BoardRequestProblem(request); !problem.empty()) {
    std::fprintf(stderr, "pl3_projectgen: %s\n", problem.c_str());
    return std::nullopt;
  }
  return request;
}

// `layoutVersion` (0: the current one) is the Version record the board is
// saved with: an earlier one makes a board of an earlier release, upgraded
// when it is opened.
int WriteGeneratedBoard(const char* file, const char* item, const BoardRequest& request,
                        std::uint32_t layoutVersion) {
  CurrentWindowData* block = NewBoard(static_cast<std::uint32_t>(request.layers));
  if (!block) return 1;
  std::string error;
  if (!GenerateBoardItems(*block, request, &error)) {
    std::fprintf(stderr, "pl3_projectgen: %s\n", error.c_str());
    return 1;
  }
  if (layoutVersion) {
    DeleteChildEntities(block->design, Type_DesignVersion);
    AddVersionRecord(block->design, layoutVersion);
  }
  return SaveBoard(*block, file, item, true);
}

// board <file> <item> [--layout-version V] options...: the version is taken
// out before the generator's own options are read.
int Board(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::uint32_t layoutVersion = 0;
  // Looked for at every place: --conflicts takes no value.
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (std::strcmp(args[i], "--layout-version") != 0) continue;
    const std::optional<std::uint64_t> value =
        ReadCount(i + 1 < args.size() ? args[i + 1] : nullptr, kPcbDesignVersion);
    if (!value || *value < 1) {
      std::fprintf(stderr, "pl3_projectgen: --layout-version needs a whole number from 1 to %u\n",
                   kPcbDesignVersion);
      return 2;
    }
    layoutVersion = static_cast<std::uint32_t>(*value);
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i + 2));
    break;
  }
  const std::optional<BoardRequest> request =
      ReadBoardRequest(static_cast<int>(args.size()) - 2, args.data() + 2);
  return request ? WriteGeneratedBoard(args[0], args[1], *request, layoutVersion) : 2;
}

int ListTracks(const char* file, const char* item) {
  Tower* parent = nullptr;
  Tower* design = projectgen::ReadSavedBoard(file, item, &parent);
  if (!design) return 1;
  for (NodeRef g = TowerEntity(design)->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
    const std::uint16_t code = NodeAt<TypeGroup>(g)->typeCode;
    const char* word = code == Type_Track ? "track" : code == Type_PlatedSlot ? "platedslot"
                       : code == Type_NonPlatedSlot ? "slot" : nullptr;
    if (!word) continue;
    for (NodeRef e = NodeAt<TypeGroup>(g)->firstChild; e; e = NodeAt<Entity>(e)->next) {
      const Entity* entity = NodeAt<Entity>(e);
      if (entity->payloadSize < sizeof(pl3::TrackLayout)) continue;
      pl3::TrackLayout t;
      std::memcpy(&t, EntityPayload(entity), sizeof t);
      if (code == Type_Track) PrintTrack(t);
      else std::printf("%s %u %d %d %d %d %d\n", word, t.head.layer, t.x1, t.y1, t.x2, t.y2, t.width);
    }
  }
  PrintItemArcs(design);
  ReleaseTower(&design);
  ReleaseTower(&parent);
  return 0;
}

}  // namespace

// The modes that write a project, a library or both, and which of their
// arguments name the files written (the first always; the third too where
// noted), so that a file there already is not written over unasked.
struct WriterMode {
  const char* name;
  bool writesThird;  // the library after the item
};
constexpr WriterMode kWriterModes[] = {
    {"write", false},         {"netboard", false},      {"ratsnest", false},     {"macroblock", false},
    {"groupmove", false},     {"firstdesign", false},   {"thermal", false},      {"drc", false},
    {"coppernet", false},     {"autocut", false},       {"tracelength", false},  {"ripup", false},
    {"pinswap", false},       {"packagemanager", false}, {"statusboard", false}, {"board", false},
    {"parts", false},         {"padlibrary", false},    {"schsymbol", false},    {"footprint", false},
    {"symbol", false},        {"firstschematic", false}, {"turnedschematic", false}, {"threepages", false},
    {"walkschematic", false},
    {"innerplanes", false},   {"editwalk", false},      {"merge", false},         {"packagesymbol", true},  {"definitions", true},
    {"mapping", true},
};

// A file the mode would write that stands there already, or null: the mode
// then refuses, unless --replace came first.
const char* FileWrittenOver(int argc, char** argv) {
  if (argc < 3) return nullptr;
  for (const WriterMode& mode : kWriterModes) {
    if (std::strcmp(argv[1], mode.name) != 0) continue;
    for (int i : {2, mode.writesThird ? 4 : 0}) {
      if (i == 0 || i >= argc || argv[i][0] == '-') continue;
      std::error_code error;
      if (std::filesystem::exists(pl3::HostPath(argv[i]), error)) return argv[i];
    }
  }
  return nullptr;
}

int main(int argc, char** argv) {
  // "--replace" before the mode lets a writer write over a file there already.
  const bool replace = argc > 1 && std::strcmp(argv[1], "--replace") == 0;
  if (replace) {
    argv[1] = argv[0];
    ++argv;
    --argc;
  }
  if (const char* there = replace ? nullptr : FileWrittenOver(argc, argv)) {
    std::fprintf(stderr,
                 "pl3_projectgen: %s is there already: %s writes a new file, and replaces one only when "
                 "--replace comes before the mode\n",
                 there, argv[1]);
    return 2;
  }
  if (int status = 0; projectgen::RunLibraryItemMode(argc, argv, &status)) return status;
  if (argc == 4 && std::strcmp(argv[1], "write") == 0) return Write(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "tracks") == 0) return ListTracks(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "netboard") == 0) return WriteNetBoard(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "ratsnest") == 0) return Ratsnest(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "macroblock") == 0) return projectgen::WriteMacroBlockBoard(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "groupmove") == 0) return projectgen::WriteGroupMoveBoard(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "firstdesign") == 0)
    return projectgen::WriteFirstDesignBoard(argv[2], argv[3]);
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "packagesymbol") == 0)
    return projectgen::WritePackageSchematic(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
  if (argc == 6 && std::strcmp(argv[1], "packagesymbol") == 0 && std::strcmp(argv[5], "noconnect") == 0)
    return projectgen::WritePackageSchematic(argv[2], argv[3], argv[4], false, true);
  if (argc == 6 && std::strcmp(argv[1], "packagesymbol") == 0 && std::strcmp(argv[5], "twogates") == 0)
    return projectgen::WritePackageSchematic(argv[2], argv[3], argv[4], false, false, true);
  if (argc == 4 && std::strcmp(argv[1], "packagemanager") == 0)
    return projectgen::WritePackageSchematic(argv[2], argv[3], nullptr, true);
  if (argc == 4 && std::strcmp(argv[1], "pinswap") == 0) return projectgen::WritePinSwapSchematic(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "thermal") == 0) return projectgen::WriteThermalBoard(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "thermal") == 0 && std::strcmp(argv[4], "tight") == 0)
    return projectgen::WriteThermalBoard(argv[2], argv[3], true);
  if (argc == 4 && std::strcmp(argv[1], "innerplanes") == 0) return projectgen::WriteInnerPlanesBoard(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "editwalk") == 0) return projectgen::WriteEditWalkBoard(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "drc") == 0) return projectgen::WriteDRCBoard(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "coppernet") == 0) return projectgen::WriteCopperNetlistBoard(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "autocut") == 0) return projectgen::WriteAutocutBoard(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "tracelength") == 0) return projectgen::WriteTraceLengthBoard(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "loglines") == 0) return projectgen::ListLogLines(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "items") == 0) return projectgen::ListItems(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "symbols") == 0) return projectgen::ListSymbols(argv[2], argv[3], false);
  if (argc == 4 && std::strcmp(argv[1], "placed") == 0) return projectgen::ListSymbols(argv[2], argv[3], true);
  if (argc == 4 && std::strcmp(argv[1], "planes") == 0) return projectgen::ListPlanes(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "markers") == 0) return projectgen::ListMarkers(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "layers") == 0) return projectgen::ListLayers(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "points") == 0) return projectgen::ListPoints(argv[2], argv[3]);
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "outlines") == 0)
    return projectgen::ListOutlines(argv[2], argv[3], argc == 5 && std::strcmp(argv[4], "symbol") == 0);
  if (argc == 4 && std::strcmp(argv[1], "polygons") == 0) return projectgen::ListPolygons(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "nets") == 0) return projectgen::ListNets(argv[2], argv[3]);
  if (argc >= 4 && std::strcmp(argv[1], "merge") == 0) return projectgen::MergeProjects(argc - 2, argv + 2);
  if (argc == 5 && std::strcmp(argv[1], "link") == 0) return projectgen::LinkItem(argv[2], argv[3], argv[4]);
  if (argc == 4 && std::strcmp(argv[1], "ripup") == 0) return projectgen::WriteRipUpBoard(argv[2], argv[3]);
  if (argc >= 4 && std::strcmp(argv[1], "board") == 0) return Board(argc - 2, argv + 2);
  if ((argc == 6 || (argc == 7 && std::strcmp(argv[6], "taller") == 0)) && std::strcmp(argv[1], "definitions") == 0)
    return WriteDefinitionBoards(argv[2], argv[3], argv[4], argv[5], argc == 7);
  if (argc == 5 && std::strcmp(argv[1], "mapping") == 0) return WriteMappingProjects(argv[2], argv[3], argv[4]);
  if (argc == 4 && std::strcmp(argv[1], "padlibrary") == 0) return projectgen::WritePadLibrary(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "schematic") == 0) return projectgen::ListSchematic(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "listing") == 0) return projectgen::ListDesign(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "netlist") == 0) return projectgen::ListNetlist(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "firstschematic") == 0)
    return projectgen::WriteFirstSchematic(argv[2], argv[3], argv[4]);
  if ((argc == 5 || (argc == 6 && std::strcmp(argv[5], "fault") == 0)) && std::strcmp(argv[1], "threepages") == 0)
    return projectgen::WriteThreePageSchematic(argv[2], argv[3], argv[4], argc == 6);
  if (argc == 5 && std::strcmp(argv[1], "turnedschematic") == 0)
    return projectgen::WriteTurnedSchematic(argv[2], argv[3], argv[4]);
  if (argc == 5 && std::strcmp(argv[1], "walkschematic") == 0)
    return projectgen::WriteWalkSchematic(argv[2], argv[3], argv[4]);
  if (argc == 3 && std::strcmp(argv[1], "parts") == 0) return projectgen::WritePartsLibrary(argv[2]);
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "statusboard") == 0)
    return projectgen::WriteStatusBoard(argv[2], argv[3], argc == 5 ? static_cast<std::uint32_t>(std::atoi(argv[4])) : 2);
  if (argc >= 6 && std::strcmp(argv[1], "statusbar") == 0)
    return projectgen::WriteStatusBarImage(argv[2], std::atoi(argv[3]), argv[4], argc - 5, argv + 5);
  if (argc == 4 && std::strcmp(argv[1], "schsymbol") == 0)
    return projectgen::WriteSchematicSymbolLibrary(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: pl3_projectgen [--replace] <mode> <file> ...\n"
               "  Writers: each writes a new project or library, and refuses a file there already unless\n"
               "  --replace comes before the mode:\n"
               "       pl3_projectgen write|netboard|ratsnest|macroblock|groupmove|firstdesign|thermal|drc|coppernet\n"
               "                      |autocut|tracelength|ripup|pinswap|packagemanager|innerplanes|editwalk <file.p3p> <item>\n"
               "       pl3_projectgen board <file.p3p> <item> --tracks N [--vias N] [--layers L] [--seed S] [--conflicts]\n"
               "                            [--pads N [--symbols N] [--nets N]] [--planes N] [--dense N]\n"
               "                            [--layout-version V]\n"
               "       pl3_projectgen packagesymbol <file.p3p> <item> [<library.p3l> [noconnect|twogates]]\n"
               "       pl3_projectgen statusboard <file.p3p> <item> [<layers>]\n"
               "       pl3_projectgen firstschematic|turnedschematic <file.p3p> <item> <library.p3l>\n"
               "       pl3_projectgen threepages <file.p3p> <item> <library.p3l> [fault]\n"
               "       pl3_projectgen walkschematic <file.p3p> <item> <library.p3l>\n"
               "       pl3_projectgen definitions <file.p3p> <item> <library.p3l> <symbol> [taller]\n"
               "       pl3_projectgen mapping <file.p3p> <item> <library.p3l>\n"
               "       pl3_projectgen padlibrary|footprint|symbol|schsymbol <library.p3l> <item>\n"
               "       pl3_projectgen parts <library.p3l>\n"
               "       pl3_projectgen merge <out.p3p> <in.p3p>...\n"
               "  Listers: each reads a saved file and prints what it holds:\n"
               "       pl3_projectgen tracks|points|markers|layers|listing|netlist|loglines|symbols|placed|planes\n"
               "                      |polygons|nets|schematic <file.p3p> <item>\n"
               "       pl3_projectgen pads|padstack|footprintbox|pins|package <library.p3l> <item>\n"
               "       pl3_projectgen outlines <file> <item> [symbol]\n"
               "       pl3_projectgen items <file>\n"
               "  And: statusbar <out.png> <width> board|schematic <text>... draws a status bar into a picture;\n"
               "       link <file.p3p> <name?type> <linked item> gives an item of a project a linked design.\n");
  return 2;
}
