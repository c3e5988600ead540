// The record tree of a schematic: the Schematic (103) with its counters,
// settings and lists, its Pages (104), the definitions its pages use and the
// package instances; placed symbols (30) with their symbol record (32),
// pins (33) and links. The package codes are in schematic/package_records.h.
//
// Every stored pointer is a node reference, followed only to a child of the
// expected code under the Schematic; every payload is read within its size.
#pragma once
#include <cstdint>

#include "geometry/types.h"
#include "objects/type_codes.h"
#include "schematic/package_records.h"
#include "store/tower.h"

// Calls visit(child) for every child of `code` under t, in the store's order.
template <typename Visit>
void ForEachChildRecord(const Tower* t, std::uint16_t code, Visit visit) {
  Tower* children = TowerEntity(t) ? GetChildTower(t, code) : nullptr;
  while (children && FindNextEntity(children)) visit(static_cast<const Tower*>(children));
  ReleaseTower(&children);
}

// Record codes of a schematic beside those of objects/type_codes.h.
constexpr std::uint16_t Type_SchematicSymbolDefinition = 25;
constexpr std::uint16_t Type_PlacedSchematicSymbol = 30;
constexpr std::uint16_t Type_PlacedSymbolPin = 33;
constexpr std::uint16_t Type_PlacedPinLink = 11002;        // {definition pin 26, its Xref number}
constexpr std::uint16_t Type_SymbolSerialCounter = 11004;  // the next placed symbol's serial (-1 when new)
constexpr std::uint16_t Type_GlobalNetList = 11017;
constexpr std::uint16_t Type_GlobalNetName = 11018;        // a net name text, with its 11019 value
constexpr std::uint16_t Type_GlobalNetValue = 11019;
constexpr std::uint16_t Type_SpecialFunctionSymbol = 11022;
constexpr std::uint16_t Type_SchematicCurrentSizes = 11025;
constexpr std::uint16_t Type_SymbolOrigin = 11028;
constexpr std::uint16_t Type_BomFieldList = 11030;
constexpr std::uint16_t Type_BomField = 11031;
constexpr std::uint16_t Type_NetNameGraphicSymbol = 11032;
constexpr std::uint16_t Type_NetMergeList = 11034;
constexpr std::uint16_t Type_NetMergeGroup = 11035;
constexpr std::uint16_t Type_NetMergeName = 11036;
constexpr std::uint16_t Type_PinNumberVisibility = 11037;
constexpr std::uint16_t Type_StrictAttributeList = 12055;   // names compared without the "?" leniency
constexpr std::uint16_t Type_InheritName = 12056;           // one name text of an inheritance list
constexpr std::uint16_t Type_PackageInheritList = 12057;    // names a package does not pass on
constexpr std::uint16_t Type_SymbolInheritList = 12058;     // names a placed symbol does not pass on
constexpr std::uint16_t Type_SpiceConfiguration = 13204;
constexpr std::uint16_t Type_SpiceAnalysisOption = 13205;
constexpr std::uint16_t Type_SpicePlotOption = 13206;
constexpr std::uint16_t Type_ItemFileName = 20037;

// Locator kinds of attributes (31) and attribute locators (20).
enum LocatorKindCode : std::uint32_t {
  LocatorKind_User0 = 0,
  LocatorKind_PinNumber = 1,
  LocatorKind_DesignatorName = 2,
  LocatorKind_NetName = 3,
  LocatorKind_PinName = 4,
  LocatorKind_FunctionName = 5,
  LocatorKind_Designator = 6,
  LocatorKind_GateName = 7,
  LocatorKind_GlobalNet = 8,
  LocatorKind_IOPort = 9,
  LocatorKind_Value = 10,
  LocatorKind_Name = 11,
  LocatorKind_Footprint = 12,
  LocatorKind_GraphicNetName = 13,
  LocatorKind_User = 14,
  LocatorKind_NamedIOPort = 15,
  LocatorKind_DisplayNetName = 16,
  LocatorKind_DisplayGlobalNets = 17,
};

#pragma pack(push, 1)
// 32 under a placed symbol.
struct SchematicSymbolRecord {
  std::uint32_t flags;       // bit 0 mirrored, bit 1 pin numbers hidden
  std::uint32_t definition;  // the 25 under the Schematic
  std::uint32_t serial;
};
// 11002 under a placed pin.
struct PlacedPinLinkRecord {
  std::uint32_t definitionPin;  // the 26 under the symbol's definition
  std::uint32_t xref;           // that pin's Xref (270) number
};
#pragma pack(pop)
static_assert(sizeof(SchematicSymbolRecord) == 12);
static_assert(sizeof(PlacedPinLinkRecord) == 8);
constexpr std::uint32_t kSymbolMirrored = 0x1;
constexpr std::uint32_t kSymbolPinNumbersHidden = 0x2;

// Bit 4 of SchematicStateFlags: NewPage hands back the last page instead of
// adding one (set by callers that rebuild a schematic's pages in place).
constexpr std::uint8_t kSchematicReuseLastPage = 0x10;
extern std::uint8_t SchematicStateFlags;

// A Tower on t when it stands on an entity of the code, else on its nearest
// ancestor of the code; null when there is none. The caller releases it.
Tower* SelfOrAncestor(const Tower* t, std::uint16_t code);
// The Schematic (103) above t, or t itself when it is one; null otherwise.
// The caller releases it.
Tower* SchematicOf(const Tower* t);
// The Schematic of the active window's design, or null. The caller releases it.
Tower* CurrentSchematic();

// The page counter (11001) of the Schematic: the number the next page gets;
// 0 when missing.
std::uint32_t GetPageCounter(const Tower* schematic);
// Inserts a Page (104) numbered with the counter and increments the counter;
// with kSchematicReuseLastPage set, the existing page numbered counter - 1
// instead (null when none). The caller releases the page.
Tower* NewPage(const Tower* schematic);
// The page whose 11001 is the number, or null. The caller releases it.
Tower* FindPage(const Tower* schematic, std::uint32_t number);
// The number (11001) of a page; 0 when it has none.
std::uint32_t GetPageNumber(const Tower* page);

// The child of the current design's Schematic that a stored reference names
// (a definition, package definition or package instance); null when none.
// Without a Schematic: "Unable to find schematic tower" (caption "Error").
// The caller releases it.
Tower* FindSchematicRecord(std::uint32_t reference);
// The definition (25) a placed symbol's 32 record names, under the
// Schematic above it; null when the record is short or names nothing.
Tower* GetSymbolDefinition(const Tower* symbol);
// Where a placed symbol stands for a marker or a message: its definition's
// origin through the symbol's transform; without an origin, the
// transform's own point.
pl3::Point PlacedSymbolSpot(const Tower* symbol, const Tower* definition);

// Copies each definition pin's Xref number into its placed pins' 11002.
void RefreshPlacedPinXrefs(const Tower* schematic);
// Deletes every package definition (11006) no package instance names.
void RemoveUnusedPackageDefinitions(const Tower* schematic);
// Clears the undo history of every page of the current schematic.
void ClearSchematicUndoHistory();
