// What the project tool's board modes share: the view every board is shown
// with, a new board, its saving as the only item of a new project, and the
// net board's placed symbols and nets (tools/projectgen/projectgen.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "geometry/graphic_layouts.h"
#include "geometry/types.h"

struct CurrentWindowData;
struct DirectoryListing;
struct NetfsVolume;
struct Tower;

namespace projectgen {

// 1/400 inch a pixel; the tracks about the middle of a view of 300 by 340
// pixels (a maximised board beside the frame's panes at 1024 by 768).
inline constexpr std::int32_t kZoom = 91440;
inline constexpr std::int32_t kCentreX = 384048000;
inline constexpr std::int32_t kCentreY = 384048000;
inline constexpr std::int32_t kPixel = kZoom;
// The record of a library schematic symbol's origin.
inline constexpr std::uint16_t kTypeSchematicSymbolOrigin = 11028;

// Prints "track <layer> <x1> <y1> <x2> <y2> <half-width>".
void PrintTrack(const pl3::TrackLayout& t);
// A new board as the generator makes it, with a view about the middle of the
// world; null when none could be made.
CurrentWindowData* NewBoard(std::uint32_t layers);
void InsertTrack(const CurrentWindowData& block, const pl3::TrackLayout& t);
// Writes the board as the only item of a new project; 0, or 1 after a message.
int SaveBoard(CurrentWindowData& block, const char* file, const char* item, bool fixedTimes);
// The item of the type (kItemPcb, kItemPcbSymbol, ...) of a saved container,
// read into a new store under a new parent; null after a message when the
// file, the item or its records cannot be read. The caller releases both.
Tower* ReadSavedItem(const char* file, const char* item, std::uint16_t type, Tower** parent);
// Writes a new container holding the record streams under their item data
// paths ("\\name?type\\data"); false after a message.
bool WriteContainerItems(const char* file,
                         const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& items);
// The data path of the item of the type in a container.
std::string ItemDataPath(const char* item, std::uint16_t type);
// The record stream of a PCB symbol, pad stack or schematic symbol as the
// program's library export writes it: with its window data (242), the
// default sizes and the saved view state that its editor opens it with.
// The item itself is left as it was.
std::vector<std::uint8_t> LibraryItemStream(const Tower* item);
// ReadSavedItem of a board item.
Tower* ReadSavedBoard(const char* file, const char* item, Tower** parent);
// A symbol definition: a silkscreen line and one through-hole pad "1" (Xref
// 1) at its origin; a new Tower.
Tower* PadSymbolDefinition(const Tower* design);
// A placed symbol of the definition with its designator and its pad on
// {net, node}.
void PlaceSymbol(const Tower* design, const Tower* definition, const char* designator, pl3::Point at,
                 std::uint32_t net, std::uint32_t node);
// The netlist's net of id 1 joining pad "1" of the two designators, with
// their Imported Symbols.
void InsertNet(const Tower* design, const char* name, const char* first, const char* second);

// A PCB symbol of through pads named as given, in a row about its origin,
// inside a silkscreen frame; its symbol check passed. A new Tower. The pads
// are round with copper on every layer and a solder resist opening on either
// side when through (a plane on the bottom reaches them), else oblong on the
// top copper alone.
Tower* PadRowSymbol(const Tower* parent, const std::vector<const char*>& names, bool through = false);
// A netlist component's attribute list (289) with its "NAME" and "VALUE"
// entries (290, each a name 291 and a value 292), as the netlist import
// leaves them (tools/projectgen/first_design_board.cpp).
void AddNetlistAttributes(const Tower* component, const char* name, const char* value);
// A net of the netlist with one node (Xref 1, 2, ...) for each pin named
// "<designator>.<pad>", each node a group of its own, as the netlist import
// leaves it (tools/projectgen/first_design_board.cpp).
void AddNamedNet(const Tower* netlist, std::uint32_t id, const char* name, const std::vector<const char*>& pins);
// A netlist component (243) of two pins, "1" and "2" on the nets named, with
// its name and value.
void AddNetlistComponent(const Tower* netlist, const char* designator, const char* name, const char* value,
                         const std::pair<const char*, const char*>& nets);
// The statusboard mode (tools/projectgen/status_board.cpp).
int WriteStatusBoard(const char* file, const char* item, std::uint32_t layers);
// The parts mode (tools/projectgen/package_schematic.cpp): a new library of
// the parts "RES" and "CAP", each a two-pin schematic symbol (pins "1" and
// "2" of gate "A", a Designator locator above the body and a Value locator
// below it, VALUE "10k" and "100n"), a package of that gate (designators "R"
// and "C") and a PCB symbol of pads "1" and "2". 0, or 1 after a message.
int WritePartsLibrary(const char* file);
// A new schematic with its window block (page 1 its design), as the program
// makes one; null (with a note) when none could be made.
CurrentWindowData* BeginSchematic(Tower** schematic);
// The view of page 1 at the zoom, centred on the point of a view of 300 by
// 340 pixels, printed as "view <zoom> <origin x> <origin y>"; the schematic
// written as the project's item and freed with its block. 0, or 1 after a
// message.
int FinishSchematic(const char* file, const char* item, Tower* schematic, CurrentWindowData* block,
                    std::int32_t zoom = kZoom, pl3::Point centre = {kCentreX, kCentreY});
// The schematic mode: "symbol <designator> <page>" for each placed symbol
// ("-" unpackaged) and "wires <count> <page>" for each page of a saved
// schematic. 0, or 1 after a message.
int ListSchematic(const char* file, const char* item);

// The groupmove mode (tools/projectgen/group_move_board.cpp).
int WriteGroupMoveBoard(const char* file, const char* item);
// The firstdesign mode (tools/projectgen/first_design_board.cpp).
int WriteFirstDesignBoard(const char* file, const char* item);
// The macroblock mode (tools/projectgen/macro_block_board.cpp).
int WriteMacroBlockBoard(const char* file, const char* item);
// The packagesymbol mode (tools/projectgen/package_schematic.cpp).
// With `instances`, the packagemanager mode.
// With `twoSymbols`, a second unpackaged symbol of the same gate.
int WritePackageSchematic(const char* file, const char* item, const char* library, bool instances = false,
                          bool noConnect = false, bool twoSymbols = false);
// The pinswap mode (tools/projectgen/package_schematic.cpp).
int WritePinSwapSchematic(const char* file, const char* item);
// The drc mode (tools/projectgen/drc_board.cpp).
int WriteDRCBoard(const char* file, const char* item);
// The coppernet mode (tools/projectgen/copper_netlist_board.cpp).
int WriteCopperNetlistBoard(const char* file, const char* item);
// The thermal mode (tools/projectgen/thermal_board.cpp).
int WriteThermalBoard(const char* file, const char* item, bool tight = false);
// The innerplanes mode (tools/projectgen/inner_planes_board.cpp).
int WriteInnerPlanesBoard(const char* file, const char* item);
// The editwalk mode (tools/projectgen/inner_planes_board.cpp).
int WriteEditWalkBoard(const char* file, const char* item);

// The autocut mode (tools/projectgen/autocut_board.cpp).
int WriteAutocutBoard(const char* file, const char* item);
// A via of the net (0: none) at the point, from the top to the bottom layer,
// its land `radius` and its drill half that, stored directly under the
// board's design; false when the store is full.
bool InsertBoardVia(const CurrentWindowData& block, pl3::Point at, std::int32_t radius, std::uint32_t net = 0);
// The tracelength and loglines modes (tools/projectgen/trace_length_board.cpp):
// loglines lists the log of a saved board or schematic.
int WriteTraceLengthBoard(const char* file, const char* item);
int ListLogLines(const char* file, const char* item);
// The items and placed-symbol read-back modes (tools/projectgen/project_items.cpp).
int ListItems(const char* file);
// With `placed`, each symbol's line also gives the point it is placed at.
int ListSymbols(const char* file, const char* item, bool placed);
int ListPlanes(const char* file, const char* item);
int ListMarkers(const char* file, const char* item);
int ListLayers(const char* file, const char* item);
int ListPoints(const char* file, const char* item);
// The board outline lines and arcs of a saved board, or of a PCB symbol
// (tools/projectgen/outline_items.cpp).
int ListOutlines(const char* file, const char* item, bool symbol);
// The polygon-like items of a saved board (polygon_items.cpp).
int ListPolygons(const char* file, const char* item);
int ListNets(const char* file, const char* item);
// A container file read into IMAGE and opened as VOLUME with its root folder
// in ROOT; false after a message.
bool OpenContainer(const char* file, std::vector<std::uint8_t>& image, NetfsVolume& volume, DirectoryListing& root);
// The names of the root folder's item folders ("<name>?<type>").
std::vector<std::string> ItemFolders(const DirectoryListing& root);
// Whether the project holds the item as a schematic.
bool IsSavedSchematic(const char* file, const char* item);
// The listing mode (tools/projectgen/design_listing.cpp): every placed symbol
// with its texts, pins and definition, the wires, buses and labels of a
// schematic, or the placed symbols and their texts of a board.
int ListDesign(const char* file, const char* item);
// The netlist mode (tools/projectgen/netlist_listing.cpp): a board's netlist
// components with their attributes, and its fixed symbols.
int ListNetlist(const char* file, const char* item);
// The firstschematic mode (tools/projectgen/first_schematic.cpp).
int WriteFirstSchematic(const char* file, const char* item, const char* library);
// The turnedschematic mode: its parts turned and mirrored (the same file).
int WriteTurnedSchematic(const char* file, const char* item, const char* library);
// The threepages mode (tools/projectgen/first_schematic.cpp): three pages
// joined by a bus and its IO ports; with `fault` page 1's bus has no port.
int WriteThreePageSchematic(const char* file, const char* item, const char* library, bool fault);
// The walkschematic mode (tools/projectgen/first_schematic.cpp).
int WriteWalkSchematic(const char* file, const char* item, const char* library);
// FILES[0] written with the items of FILES[1..COUNT-1].
int MergeProjects(int count, char** files);
// The project written again with a "linkfile" of the text in the item's
// ("name?type") folder.
int LinkItem(const char* file, const char* item, const char* linked);

}  // namespace projectgen
