// The packagesymbol mode: a new project holding one schematic whose page 1
// shows one unpackaged symbol (a box-shaped one-gate inverter, gate "A" with
// functions "IN" and "OUT") and whose loaded package definitions hold "DUAL",
// a checked package of two such gates. Given a library file too, "DUAL" is
// also written there as a library package, and the symbol's
// "DEFAULT_PACKAGE" attribute names it (for "Package All"); "noconnect"
// after the library gives the library's "DUAL" a fifth pin with neither a
// function nor a global net; "twogates" there places a second such symbol
// below the first instead, and prints "second <x> <y>", the middle of its
// top edge. Prints "view
// <zoom> <origin x> <origin y>" and "symbol <x> <y>", the middle of the box's
// top edge. The packagemanager mode adds package instances of "DUAL": U1,
// which the symbol is packaged into (gate "A", value "74HC04"), and the idle
// U2 and U3.
//
// The pinswap mode: a schematic whose page 1 shows one symbol packaged as U1
// of "NAND" (gate "A": pins 1 and 2 "IN", 3 "OUT"), its pins showing their
// numbers. Prints the view line and "pin <x> <y>" for each "IN" pin end.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/application_globals.h"
#include "edit/window_data.h"
#include "objects/version_records.h"
#include "objects/attribute_services.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/item_sides.h"
#include "objects/payload_access.h"
#include "objects/size_files.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "schematic/auto_package.h"
#include "schematic/new_schematic.h"
#include "schematic/package_records.h"
#include "schematic/packaging.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_save.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_window.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/scratch_entity.h"
#include "store/tower.h"
#include "tests/schematic/schematic_fixture_records.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

namespace {

constexpr std::int32_t kMil = 36576;
constexpr std::int32_t kBoxWidth = 200 * kMil, kBoxHeight = 100 * kMil;
// A colour index of the schematic palette that shows on the black view.
constexpr std::uint8_t kBodyColour = 7;

using schematictest::AddRecord;
using schematictest::PinOrigin;

void AddAttribute(const Tower* owner, std::uint32_t kind, const char* value) {
  Tower* a = InsertAttribute(owner, kind, value, 0);
  ReleaseTower(&a);
}

// A body line of the definition, as the symbol editor stores one.
void AddBodyLine(const Tower* definition, pl3::Point from, pl3::Point to) {
  schematictest::AddLine(definition, Type_Track, from, to, 2 * kMil, kBodyColour);
}

// One pin of a box-shaped one-gate symbol: its function and its end.
struct BoxPin {
  const char* function;
  pl3::Point at;
};
// The inverter: input on the left, output on the right.
constexpr BoxPin kInverterPins[] = {{"IN", {0, kBoxHeight / 2}}, {"OUT", {kBoxWidth, kBoxHeight / 2}}};
// The NAND gate: two inputs on the left, the output on the right.
constexpr BoxPin kNandPins[] = {
    {"IN", {0, kBoxHeight / 4}}, {"IN", {0, 3 * kBoxHeight / 4}}, {"OUT", {kBoxWidth, kBoxHeight / 2}}};

// A box-shaped definition of gate "A" under the Schematic with the pins.
template <std::size_t N>
Tower* BoxDefinition(const Tower* schematic, const BoxPin (&pins)[N]) {
  Tower* definition = InsertEmptyEntity(schematic, Type_SchematicSymbolDefinition);
  AddVersionRecord(definition, kSchematicSymbolVersion);
  const std::int32_t w = kBoxWidth, h = kBoxHeight;
  AddBodyLine(definition, {0, 0}, {w, 0});
  AddBodyLine(definition, {w, 0}, {w, h});
  AddBodyLine(definition, {w, h}, {0, h});
  AddBodyLine(definition, {0, h}, {0, 0});
  std::uint32_t xref = 1;
  for (const BoxPin& p : pins) {
    Tower* pin = InsertEmptyEntity(definition, Type_SymbolPin);
    AddRecord(pin, Type_Origin, PinOrigin{p.at.x, p.at.y, 0, 0});
    AddRecord(pin, Type_Xref, xref++);
    AddAttribute(pin, LocatorKind_FunctionName, p.function);
    AddAttribute(pin, LocatorKind_GateName, "A");
    ReleaseTower(&pin);
  }
  return definition;
}

// A checked package named `name` of one such gate per gate name, its pins
// numbered from 1 in order.
template <std::size_t N>
Tower* GatePackage(const Tower* parent, const char* name, std::initializer_list<const char*> gates,
                   const BoxPin (&pins)[N], const char* designator = "U") {
  Tower* package = InsertEmptyEntity(parent, Type_PackageDefinition);
  AddVersionRecord(package, kPackageDefinitionVersion);
  int number = 1;
  for (const char* gate : gates) {
    for (const BoxPin& p : pins) {
      Tower* pin = InsertEmptyEntity(package, Type_PackagePin);
      AddAttribute(pin, LocatorKind_PinNumber, std::to_string(number++).c_str());
      AddAttribute(pin, LocatorKind_FunctionName, p.function);
      AddAttribute(pin, LocatorKind_GateName, gate);
      ReleaseTower(&pin);
    }
  }
  AddAttribute(package, LocatorKind_DesignatorName, designator);
  Tower* named = SetUserAttribute(package, "NAME", name);
  ReleaseTower(&named);
  AddRecord(package, Type_CompletionInfo, CompletionInfoRecord{Type_PackageDefinition, 0, 0, 0, 0});
  return package;
}

Tower* DualPackage(const Tower* parent) { return GatePackage(parent, "DUAL", {"A", "B"}, kInverterPins); }

// A library file holding "DUAL" as a package item; with `noConnect`, its
// pin 5 has neither a function nor a global net.
bool WriteDualLibrary(const char* library, bool noConnect) {
  Tower* scratch = NewScratchEntity();
  Tower* package = DualPackage(scratch);
  if (noConnect) {
    Tower* pin = InsertEmptyEntity(package, Type_PackagePin);
    AddAttribute(pin, LocatorKind_PinNumber, "5");
    ReleaseTower(&pin);
  }
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> items = {
      {ItemDataPath("DUAL", kItemPackage), WriteRecordStream(TowerEntity(package))}};
  ReleaseTower(&package);
  DeleteTopLevelEntity(&scratch);
  return WriteContainerItems(library, items);
}

// The program's form of a host path: drive C: for the root, backslashes.
std::string ProgramPath(const char* hostPath) {
  std::string path = std::string("C:") + hostPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// The symbol of the definition at `at`, a placed pin per definition pin;
// with `numbersShown` each placed pin shows its number through a Pin Number
// locator whose text is inside the box.
Tower* PlaceBoxSymbol(const Tower* page, const Tower* definition, pl3::Point at, bool numbersShown) {
  return schematictest::PlaceSymbolWithPins(page, definition, at, [&](const Tower* placed, const PinOrigin* origin) {
    if (!numbersShown || !origin) return;
    const pl3::Point end{origin->x, origin->y};
    schematictest::AddPinNumberLocator(placed, end, end.x + (end.x == 0 ? 20 * kMil : -70 * kMil));
  });
}

// U1 carrying the symbol's gate "A", and the idle U2 and U3.
void AddInstances(const Tower* package, const Tower* symbol) {
  for (const char* designator : {"U1", "U2", "U3"}) {
    Tower* instance = InsertPackageInstance(package, designator);
    if (instance && std::strcmp(designator, "U1") == 0) {
      Tower* value = SetUserAttribute(instance, "VALUE", "74HC04");
      ReleaseTower(&value);
      Tower* gate = InsertEntity(instance, 2, Type_GateInUse, "A");
      AddRecord(symbol, Type_SymbolPackageRef, SymbolPackageRefRecord{NodeRefOf(TowerEntity(instance))});
      AddRecord(symbol, Type_SymbolGateRecord, SymbolGateRecord{NodeRefOf(TowerEntity(gate))});
      ReleaseTower(&gate);
    }
    ReleaseTower(&instance);
  }
}

// A two-pin part of the parts library: its schematic symbol's body lines
// (relative to the pin 1 end), the package's designator letter, the value
// the symbol carries.
struct LibraryPart {
  const char* name;
  const char* designator;
  const char* value;
  std::vector<std::pair<pl3::Point, pl3::Point>> body;
};
// Pin "1" at the left end, pin "2" 0.3 inch to its right (both on a grid of
// 1/20 inch, where the wires can meet them), one gate "A".
constexpr std::int32_t kMm = 1440000;
constexpr std::int32_t kPartLength = 300 * kMil;
constexpr BoxPin kTwoPins[] = {{"1", {0, 0}}, {"2", {kPartLength, 0}}};
constexpr std::int32_t kLibraryOrigin = 1005840000;  // 27.5 inches, as the library symbols stand
// Where a placed part shows its designator (above the body) and its value
// (below it), centred over the part: a distance from the pin line, the
// vertical justification (text bottom or top at the point), and the size of
// the symbol editor's "Designator" and "Value" fonts (indexes 2 and 3 of the
// schematic font sizes), resolved as a saved library item holds it.
constexpr std::int32_t kLabelDistance = 70 * kMil;
constexpr std::uint32_t kTextBottom = 32, kTextTop = 16;
constexpr std::uint32_t kDesignatorFont = 2, kValueFont = 3;
constexpr std::int32_t kLabelTextSize = 32;
constexpr std::uint8_t kLocatorColour = 6;

// A Designator or Value locator of a library symbol at `at`.
void AddLabelLocator(const Tower* symbol, std::uint16_t kind, pl3::Point at, std::uint32_t vertical,
                     std::uint32_t font) {
  EntityRecord record{};
  InitialiseEntityRecord(&record, Type_AttributeLocator, &pl3::kIdentityTransform, kLocatorColour);
  auto& l = record.as<LocatorPayload>();
  l.kind = kind;
  l.x = at.x;
  l.y = at.y;
  l.style1 = vertical;
  l.head.sizeFlags = kSizeByIndex;
  l.head.sizeIndex = font;
  l.textSize = kLabelTextSize;
  Tower* stored = StoreGraphicRecord(symbol, &record, 0);
  ReleaseTower(&stored);
}

// The library item of a schematic symbol of the part: body, two pins, its
// origin at pin 1's end, its Designator and Value locators, its VALUE and
// its check passed.
Tower* LibrarySchematicSymbol(const Tower* parent, const LibraryPart& part) {
  Tower* symbol = InsertEmptyEntity(parent, kItemSchematicSymbol);
  AddVersionRecord(symbol, kSchematicSymbolVersion);
  AddRecord(symbol, Type_CompletionInfo, CompletionInfoRecord{kItemSchematicSymbol, 0, 0, 0, 0});
  const std::int32_t o = kLibraryOrigin;
  const std::int32_t origin[3] = {o, o, 0};
  AddRecord(symbol, kTypeSchematicSymbolOrigin, origin);
  for (const auto& [from, to] : part.body) AddBodyLine(symbol, {o + from.x, o + from.y}, {o + to.x, o + to.y});
  const std::int32_t reach = kMm + 2 * kMil;
  AddRecord(symbol, Type_BoundingBox, pl3::Box{o - 2 * kMil, o - reach, o + kPartLength + 2 * kMil, o + reach});
  AddLabelLocator(symbol, LocatorKind_Designator, {o + kPartLength / 2, o - kLabelDistance}, kTextBottom,
                  kDesignatorFont);
  AddLabelLocator(symbol, LocatorKind_Value, {o + kPartLength / 2, o + kLabelDistance}, kTextTop, kValueFont);
  Tower* value = SetUserAttribute(symbol, "VALUE", part.value);
  ReleaseTower(&value);
  std::uint32_t xref = 1;
  for (const BoxPin& p : kTwoPins) {
    Tower* pin = InsertEmptyEntity(symbol, Type_SymbolPin);
    AddRecord(pin, Type_Xref, xref++);
    const std::int32_t at[3] = {o + p.at.x, o + p.at.y, 0};
    AddRecord(pin, Type_Origin, at);
    AddAttribute(pin, LocatorKind_FunctionName, p.function);
    AddAttribute(pin, LocatorKind_GateName, "A");
    ReleaseTower(&pin);
  }
  return symbol;
}

}  // namespace

// A new schematic with its window block, as the program makes one; null
// (with a note) when none could be made.
CurrentWindowData* BeginSchematic(Tower** schematic) {
  InitialiseApplication();
  *schematic = CreateSchematicRecord(nullptr);
  CurrentWindowData* block = *schematic ? NewSchematicWindowData(nullptr, *schematic) : nullptr;
  if (!block) {
    std::fprintf(stderr, "pl3_projectgen: no schematic made\n");
    return nullptr;
  }
  // Without its window's size lists a schematic opens with "Could not load
  // new size table!".
  if (!block->sizeTable) {
    const char* sizes = EditorSizeFilePath(block->editorKind);  // none here: the built-in sizes
    block->sizeTable = LoadSizeTableForEditor(block->editorKind, sizes ? sizes : "").release();
  }
  return block;
}

int FinishSchematic(const char* file, const char* item, Tower* schematic, CurrentWindowData* block,
                    std::int32_t zoom, pl3::Point centre) {
  block->Zoom = zoom;
  block->ViewOriginX = centre.x / zoom - 150;
  block->ViewOriginY = centre.y / zoom - 170;
  StoreSchematicView(*block);
  std::printf("view %d %d %d\n", zoom, block->ViewOriginX, block->ViewOriginY);
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> items = {
      {ItemDataPath(item, kItemSchematic), WriteRecordStream(TowerEntity(schematic), RecordsOfTheRun())}};
  FreeWindowData(*block);
  ReleaseTower(&block->design);
  delete block;
  DeleteEntity(schematic);
  ReleaseTower(&schematic);
  return WriteContainerItems(file, items) ? 0 : 1;
}

int WritePartsLibrary(const char* file) {
  InitialiseApplication();
  const std::int32_t w = kPartLength, h = kMm, m = kMm;
  // A resistor's box between its leads; a capacitor's two plates.
  const LibraryPart parts[] = {
      {"RES", "R", "10k", {{{0, 0}, {m, 0}}, {{m, -h / 2}, {w - m, -h / 2}}, {{w - m, -h / 2}, {w - m, h / 2}},
                    {{w - m, h / 2}, {m, h / 2}}, {{m, h / 2}, {m, -h / 2}}, {{w - m, 0}, {w, 0}}}},
      {"CAP", "C", "100n", {{{0, 0}, {w / 2 - m / 4, 0}}, {{w / 2 - m / 4, -h}, {w / 2 - m / 4, h}},
                    {{w / 2 + m / 4, -h}, {w / 2 + m / 4, h}}, {{w / 2 + m / 4, 0}, {w, 0}}}},
  };
  Tower* scratch = NewScratchEntity();
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> items;
  for (const LibraryPart& part : parts) {
    Tower* symbol = LibrarySchematicSymbol(scratch, part);
    items.emplace_back(ItemDataPath(part.name, kItemSchematicSymbol), LibraryItemStream(symbol));
    ReleaseTower(&symbol);
    Tower* package = GatePackage(scratch, part.name, {"A"}, kTwoPins, part.designator);
    items.emplace_back(ItemDataPath(part.name, kItemPackage), WriteRecordStream(TowerEntity(package)));
    ReleaseTower(&package);
    // Through pads: a plane on either side reaches them.
    Tower* footprint = PadRowSymbol(scratch, {"1", "2"}, true);
    items.emplace_back(ItemDataPath(part.name, kItemPcbSymbol), LibraryItemStream(footprint));
    ReleaseTower(&footprint);
  }
  DeleteTopLevelEntity(&scratch);
  return WriteContainerItems(file, items) ? 0 : 1;
}

int ListSchematic(const char* file, const char* item) {
  InitialiseApplication();
  Tower* parent = nullptr;
  Tower* schematic = ReadSavedItem(file, item, kItemSchematic, &parent);
  if (!schematic) return 1;
  int page = 0;
  for (Tower* p : ChildTowersOfCode(schematic, Type_Page)) {
    ++page;
    for (Tower* symbol : ChildTowersOfCode(p, Type_PlacedSchematicSymbol)) {
      std::string designator = "-";
      GetSymbolGateNames(symbol, &designator);
      std::printf("symbol %s %d\n", designator.empty() ? "-" : designator.c_str(), page);
      FreeTower(symbol);
    }
    const std::vector<Tower*> wires = ChildTowersOfCode(p, Type_Wire);
    std::printf("wires %zu %d\n", wires.size(), page);
    for (Tower* wire : wires) {
      pl3::TrackLayout t{};
      if (TowerEntity(wire)->payloadSize >= sizeof t) std::memcpy(&t, TowerPayload(wire), sizeof t);
      std::printf("wire %d %d %d %d\n", t.x1, t.y1, t.x2, t.y2);
      FreeTower(wire);
    }
    FreeTower(p);
  }
  ReleaseTower(&schematic);
  ReleaseTower(&parent);
  return 0;
}

int WritePackageSchematic(const char* file, const char* item, const char* library, bool instances, bool noConnect,
                          bool twoSymbols) {
  Tower* schematic = nullptr;
  CurrentWindowData* block = BeginSchematic(&schematic);
  if (!block) return 1;
  Tower* definition = BoxDefinition(schematic, kInverterPins);
  Tower* loaded = DualPackage(schematic);
  Tower* symbol = PlaceBoxSymbol(block->design, definition, {kCentreX, kCentreY}, false);
  if (twoSymbols) {
    // A second one below the first, for the package's second gate.
    const std::int32_t below = kCentreY + 3 * kBoxHeight;
    Tower* second = PlaceBoxSymbol(block->design, definition, {kCentreX, below}, false);
    ReleaseTower(&second);
    std::printf("second %d %d\n", kCentreX + kBoxWidth / 2, below);
  }
  ReleaseTower(&definition);
  if (instances) AddInstances(loaded, symbol);
  ReleaseTower(&loaded);
  if (library) {
    if (!WriteDualLibrary(library, noConnect)) {
      std::fprintf(stderr, "pl3_projectgen: the library %s could not be written\n", library);
      return 1;
    }
    Tower* named = SetUserAttribute(symbol, "DEFAULT_PACKAGE", (ProgramPath(library) + "\\DUAL").c_str());
    ReleaseTower(&named);
  }
  ReleaseTower(&symbol);
  std::printf("symbol %d %d\n", kCentreX + kBoxWidth / 2, kCentreY);
  return FinishSchematic(file, item, schematic, block);
}

int WritePinSwapSchematic(const char* file, const char* item) {
  Tower* schematic = nullptr;
  CurrentWindowData* block = BeginSchematic(&schematic);
  if (!block) return 1;
  Tower* definition = BoxDefinition(schematic, kNandPins);
  Tower* package = GatePackage(schematic, "NAND", {"A"}, kNandPins);
  Tower* symbol = PlaceBoxSymbol(block->design, definition, {kCentreX, kCentreY}, true);
  Tower* instance = InsertPackageInstance(package, "U1");
  const int packaged = instance && UpdateSymbolDesignator(symbol, package, instance, PackagingInheritMode());
  ReleaseTower(&instance);
  ReleaseTower(&symbol);
  ReleaseTower(&package);
  ReleaseTower(&definition);
  if (!packaged) {
    std::fprintf(stderr, "pl3_projectgen: the symbol could not be packaged\n");
    return 1;
  }
  for (const BoxPin& p : kNandPins)
    if (std::string(p.function) == "IN") std::printf("pin %d %d\n", kCentreX + p.at.x, kCentreY + p.at.y);
  return FinishSchematic(file, item, schematic, block);
}

}  // namespace projectgen
