// pl3_projectgen firstschematic <file.p3p> <item> <library.p3l>: the README's
// first schematic as the program leaves it after its steps 1 to 4, made with
// the program's own loading, placing and packaging from the parts library
// (the installed Parts.p3l, or one the parts mode writes): R1 and R2 ("RES")
// in a row, R2's left pin four steps of 1/20 inch right of R1's right pin,
// C1 ("CAP") below between them; the wires VIN (R1.2 to R2.1), VOUT (R2.2
// down and across to C1.2) and GND (C1.1 across and up to R1.1), one leg a
// segment; each symbol packaged (R1, R2 of "RES", C1 of "CAP"), so that it
// shows its designator over it and its value under it; and the net names
// VIN, VOUT and GND, each on its wire. Page 1 is shown at 1/20 inch 15
// pixels, the circuit in the middle of a view of 300 by 340 pixels.
// Prints "view <zoom> <origin x> <origin y>", then "part <designator> <x>
// <y>" for each symbol's origin (its pin 1 end; pin 2 is 0.3 inch to its
// right), "body <designator> <x> <y>" a point on the middle of its body's
// top line (R1, R2) or of its left plate (C1), and "net <name> <x> <y>" each
// net name's point on its wire.
//
// pl3_projectgen threepages <file.p3p> <item> <library.p3l> [fault]: R3 and
// R4 on page 1, whose nets D0 and D1 enter a bus an IO port takes on to
// page 2, where R5 and R6 meet them on a bus of their own; page 3 holds R7 and R8 wired together, a wire whose two
// ends meet nothing and the net name SPARE on no wire. With "fault" page 1's
// bus has no port, so that its names do not leave it. Prints the view and
// "loose <x1> <y1> <x2> <y2>", the loose wire's ends on page 3.
//
// pl3_projectgen walkschematic <file.p3p> <item> <library.p3l>: the first
// schematic on page 1 with R9 a quarter turn (pin 1 end 12 steps right of
// the middle), R10 mirrored (pin 1 end 20 steps right, its body running
// back towards R9), a capacitor dropped below C1 and left unpackaged, and
// threepages' bus pair R3 and R4 below; page 2 and page 3 as threepages
// writes them. Page 1 is shown at 1/20 inch 7.5 pixels, its middle a
// little right of and below the circuit's.
//
// pl3_projectgen turnedschematic <file.p3p> <item> <library.p3l>: the same
// three parts, unwired, each placed turned with its pin 1 end at the same
// point: R1 a quarter turn (the placement 0 1 -1 0), R2 three quarters and
// mirrored, C1 a half turn; printed as the first schematic prints them.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/attribute_services.h"
#include "objects/colours.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/item_sides.h"
#include "objects/payload_access.h"
#include "objects/symbol_mirror.h"
#include "objects/type_codes.h"
#include "schematic/packaging.h"
#include "schematic/schematic_records.h"
#include "schematic/symbol_loading.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/tower.h"
#include "tools/projectgen/projectgen_boards.h"

namespace projectgen {

namespace {

constexpr std::int32_t kStep = 1828800;       // 1/20 inch
constexpr std::int32_t kMiddle = 1005840000;  // 27.5 inches, the page's coordinate origin
constexpr std::int32_t kFirstZoom = 121920;   // 1/20 inch 15 pixels
constexpr std::int32_t kPartLength = 6 * kStep;
constexpr std::int32_t kBodyHalf = 720000;    // half the body's height, 0.5 mm
constexpr std::int32_t kPlateOffset = kPartLength / 2 - 1440000 / 4;  // C1's left plate from pin 1

// The program's default AutoInheritMode: the symbol and its package take
// each other's attributes without asking.
constexpr std::uint32_t kDefaultInheritMode = 1;

pl3::Point At(std::int32_t steps, std::int32_t down) { return {kMiddle + steps * kStep, kMiddle + down * kStep}; }

struct Part {
  const char* designator;
  const char* library;  // its schematic symbol and package in the library
  pl3::Point at;        // its pin 1 end
  pl3::Transform turn = pl3::kIdentityTransform;  // the placement's linear part
  bool mirrored = false;
};
constexpr const char* kDesignatorPrefixes = "RC";

// A library item loaded under the schematic, as a drop or the item chooser
// loads one; null after a message.
Tower* LoadLibraryItem(const char* library, const char* name, std::uint16_t type, const Tower* schematic) {
  ContainerRecord* record = FilingSystem_OpenContainer(library, "Administrator", "");
  Tower* item = record ? FilingSystem_LoadItem(record, ItemDataPath(name, type).c_str(), schematic) : nullptr;
  if (record) FilingSystem_CloseContainer(record);
  if (!item)
    std::fprintf(stderr, "pl3_projectgen: %s holds no %s %s: %s\n", library, ItemTypeName(type), name,
                 NetFS_GetLastErrorText().c_str());
  return item;
}

// The definition of the part, loaded once under the schematic and made
// ready to place as the program makes a loaded one.
Tower* Definition(const char* library, const char* name, const Tower* schematic) {
  Tower* found = nullptr;
  ForEachChildRecord(schematic, Type_SchematicSymbolDefinition, [&](const Tower* d) {
    const char* text = GetNewestChildText(d, Type_FileName);
    if (!found && text && std::strcmp(text, name) == 0) found = DuplicateTower(d);
  });
  if (found) return found;
  Tower* loaded = LoadLibraryItem(library, name, kItemSchematicSymbol, schematic);
  if (!loaded) return nullptr;
  FreezeTowerSizes(loaded);
  DeleteChildEntities(loaded, Type_DontReloadGroup);
  return loaded;
}

// The library's package, loaded once under the schematic: a second part of
// it gets its instance from the loaded one, as the program's "New from
// loaded definition" gives it.
Tower* Package(const char* library, const char* name, const Tower* schematic) {
  Tower* found = nullptr;
  ForEachChildRecord(schematic, Type_PackageDefinition, [&](const Tower* d) {
    const char* text = GetNewestChildText(d, Type_FileName);
    if (!found && text && std::strcmp(text, name) == 0) found = DuplicateTower(d);
  });
  return found ? found : LoadLibraryItem(library, name, kItemPackage, schematic);
}

// The part placed with its pin 1 end at its point and packaged under its
// designator into a new instance of the library's package.
bool PlaceAndPackage(const char* library, const Tower* schematic, const Tower* page, const Part& part) {
  Tower* definition = Definition(library, part.library, schematic);
  Tower* symbol = definition ? BuildPlacedSymbol(schematic, page, definition) : nullptr;
  std::int32_t ox = 0, oy = 0;
  if (definition) FindOrCreateSymbolOrigin(definition, &ox, &oy);
  ReleaseTower(&definition);
  if (!symbol) return false;
  if (part.mirrored) {
    if (std::uint8_t* record = ChildPayloadOfAtLeast(symbol, Type_SchematicSymbol, 4))
      record[0] = static_cast<std::uint8_t>(record[0] | kSymbolMirrored);
  }
  // As a click puts it down: the cursor added to minus the origin, as the
  // symbol shows it (turned over, then turned).
  if (std::uint8_t* t = ChildPayloadOfAtLeast(symbol, Type_Transform, sizeof(pl3::Transform))) {
    auto* placed = reinterpret_cast<pl3::Transform*>(t);
    *placed = part.turn;
    placed->tx = placed->ty = 0;
    std::int32_t x = MirroredSymbolX(symbol, ox), y = oy;
    pl3::TransformSignedPoint(placed, x, y);
    placed->tx = part.at.x - x;
    placed->ty = part.at.y - y;
  }
  // A part of no designator stays unpackaged, as a drop leaves it.
  if (!part.designator) {
    ReleaseTower(&symbol);
    return true;
  }
  Tower* package = Package(library, part.library, schematic);
  Tower* instance = package ? InsertPackageInstance(package, part.designator) : nullptr;
  const bool packaged = instance && UpdateSymbolDesignator(symbol, package, instance, kDefaultInheritMode);
  if (!packaged) std::fprintf(stderr, "pl3_projectgen: %s could not be packaged\n", part.designator);
  for (Tower** t : {&instance, &package, &symbol}) ReleaseTower(t);
  return packaged;
}

// A wire (or, of Type_Bus, a bus) from one point to the other.
void AddWire(const Tower* page, pl3::Point from, pl3::Point to, std::uint16_t type = Type_Wire) {
  EntityRecord record{};
  InitialiseEntityRecord(&record, type, &pl3::kIdentityTransform, static_cast<std::uint8_t>(GetTypeColour(type)));
  auto& l = record.as<LinePayload>();
  l.head.sizeFlags = kSizeByIndex;
  l.head.sizeIndex = GetCurrentSizeIndex(type, 0);
  l.x1 = from.x;
  l.y1 = from.y;
  l.x2 = to.x;
  l.y2 = to.y;
  // A wire or a bus takes its half-width from the lines list, as a track
  // does: the program writes it so when it puts one down.
  ResolveEntitySizes(record.payload, Type_Track);
  Tower* stored = StoreGraphicRecord(page, &record, 0);
  ReleaseTower(&stored);
}

// A net name (or a label of another kind, an IO port say) at a point of its
// wire, its text a step above and right of it, with the attribute it shows
// on the page.
void AddNetName(const Tower* page, const char* name, pl3::Point at, std::uint8_t kind = LocatorKind_NetName) {
  EntityRecord record{};
  InitialiseEntityRecord(&record, Type_AttributeLocator, &pl3::kIdentityTransform,
                         static_cast<std::uint8_t>(GetTypeColour(Type_AttributeLocator)));
  auto& l = record.as<LocatorPayload>();
  l.kind = kind;
  l.x = at.x;
  l.y = at.y;
  l.textX = at.x + kStep;
  l.textY = at.y - kStep;
  l.head.sizeFlags = kSizeByIndex;
  l.head.sizeIndex = GetCurrentSizeIndex(Type_AttributeLocator, kind);
  l.attributeId = NewAttributeId();
  Tower* attribute = InsertAttributeWithId(page, kind, name, 0, l.attributeId);
  ReleaseTower(&attribute);
  Tower* stored = StoreGraphicRecord(page, &record, 0);
  ReleaseTower(&stored);
}

// The first schematic's net names, each on its wire.
struct NetName {
  const char* name;
  pl3::Point at;
};
const NetName kFirstNets[] = {{"VIN", At(0, -4)}, {"VOUT", At(8, 0)}, {"GND", At(-8, 0)}};

// The first schematic's wires (R1 R2 C1 as WriteFirstSchematic places them),
// one leg of VOUT and of GND a segment, and their net names.
void AddFirstWiring(const Tower* page) {
  const pl3::Point legs[][2] = {{At(-2, -4), At(2, -4)},                         // VIN
                                {At(8, -4), At(8, 4)}, {At(8, 4), At(3, 4)},     // VOUT
                                {At(-3, 4), At(-8, 4)}, {At(-8, 4), At(-8, -4)}};  // GND
  for (const auto& leg : legs) AddWire(page, leg[0], leg[1]);
  for (const auto& net : kFirstNets) AddNetName(page, net.name, net.at);
}

}  // namespace

namespace {

// The parts placed and packaged on page 1, then, when `wired`, the wires and
// net names of the first schematic; saved, the view printed, then what the
// header names.
int WriteSchematicOfParts(const char* file, const char* item, const char* library, const std::vector<Part>& parts,
                          bool wired) {
  Tower* schematic = nullptr;
  CurrentWindowData* block = BeginSchematic(&schematic);
  if (!block) return 1;
  ActiveWindowData = block;
  NetFS_Initialise();  // the library is read through the program's container store
  const Tower* page = block->design;
  for (const Part& part : parts) {
    if (!PlaceAndPackage(library, schematic, page, part)) return 1;
  }
  if (wired) AddFirstWiring(page);
  const int failed = FinishSchematic(file, item, schematic, block, kFirstZoom, At(0, 0));
  ActiveWindowData = nullptr;
  if (failed) return failed;
  for (const Part& part : parts) {
    std::printf("part %s %d %d\n", part.designator, part.at.x, part.at.y);
    if (!wired) continue;
    const bool capacitor = part.designator[0] == kDesignatorPrefixes[1];
    const pl3::Point body = capacitor ? pl3::Point{part.at.x + kPlateOffset, part.at.y}
                                      : pl3::Point{part.at.x + kPartLength / 2, part.at.y - kBodyHalf};
    std::printf("body %s %d %d\n", part.designator, body.x, body.y);
  }
  if (wired)
    for (const auto& net : kFirstNets) std::printf("net %s %d %d\n", net.name, net.at.x, net.at.y);
  return 0;
}

// Two resistors below the circuit whose pin 1 ends run left on wires named
// by the names into a bus (each wire ends where a leg of the bus does), their
// pin 2 ends joined; with `port`, an IO port at the bus's foot takes the bus
// on to the other pages.
bool AddBusPair(const char* library, const Tower* schematic, const Tower* page, const char* first,
                const char* second, const char* names[2], bool port, bool asEdited = false) {
  for (int i = 0; i < 2; ++i) {
    const Part part{i ? second : first, "RES", At(-6, 12 + 5 * i)};
    if (!PlaceAndPackage(library, schematic, page, part)) return false;
    AddWire(page, At(-14, 12 + 5 * i), part.at);
    AddNetName(page, names[i], At(-10, 12 + 5 * i));
  }
  AddWire(page, At(0, 12), At(0, 17));
  // As the program leaves the bus after any step on its page: its legs
  // joined into one, the port naming the members it takes.
  if (asEdited) {
    AddWire(page, At(-14, 12), At(-14, 20), Type_Bus);
    const std::string members = std::string(1, names[0][0]) + "[" + (names[0] + 1) + ", " + (names[1] + 1) + "]";
    if (port) AddNetName(page, members.c_str(), At(-14, 20), LocatorKind_IOPort);
    return true;
  }
  AddWire(page, At(-14, 12), At(-14, 17), Type_Bus);
  AddWire(page, At(-14, 17), At(-14, 20), Type_Bus);
  if (port) AddNetName(page, "", At(-14, 20), LocatorKind_IOPort);
  return true;
}

// Page 3 of the three pages: a pair wired, a wire whose two ends meet
// nothing and a net name on no wire.
bool AddLoosePage(const char* library, const Tower* schematic, const Tower* page) {
  const Part pair[2] = {{"R7", "RES", At(-8, -4)}, {"R8", "RES", At(-8, 4)}};
  for (const Part& part : pair)
    if (!PlaceAndPackage(library, schematic, page, part)) return false;
  AddWire(page, At(-8, -4), At(-8, 4));
  AddWire(page, At(-2, -4), At(-2, 4));
  AddWire(page, At(6, -4), At(14, -4));
  AddNetName(page, "SPARE", At(10, 8));
  return true;
}

}  // namespace

int WriteFirstSchematic(const char* file, const char* item, const char* library) {
  return WriteSchematicOfParts(file, item, library,
                               {{"R1", "RES", At(-8, -4)}, {"R2", "RES", At(2, -4)}, {"C1", "CAP", At(-3, 4)}}, true);
}

int WriteTurnedSchematic(const char* file, const char* item, const char* library) {
  return WriteSchematicOfParts(file, item, library,
                               {{"R1", "RES", At(-8, -4), pl3::R90},
                                {"R2", "RES", At(2, -4), pl3::R270, true},
                                {"C1", "CAP", At(-3, 4), pl3::R180}},
                               false);
}

namespace {

// A new schematic of three pages, filled by `fill` (the schematic and its
// pages), written with page 1 shown at the zoom about the point. 0, or 1
// after a message.
int WriteThreePages(const char* file, const char* item,
                    const std::function<bool(const Tower* schematic, const Tower* const pages[3])>& fill,
                    std::int32_t zoom, pl3::Point centre) {
  Tower* schematic = nullptr;
  CurrentWindowData* block = BeginSchematic(&schematic);
  if (!block) return 1;
  ActiveWindowData = block;
  NetFS_Initialise();
  Tower* second = NewPage(schematic);
  Tower* third = NewPage(schematic);
  const Tower* const pages[3] = {block->design, second, third};
  const bool built = second && third && fill(schematic, pages);
  for (Tower** t : {&second, &third}) ReleaseTower(t);
  if (!built) return 1;
  const int failed = FinishSchematic(file, item, schematic, block, zoom, centre);
  ActiveWindowData = nullptr;
  return failed;
}

}  // namespace

int WriteThreePageSchematic(const char* file, const char* item, const char* library, bool fault) {
  const int failed = WriteThreePages(
      file, item,
      [&](const Tower* schematic, const Tower* const pages[3]) {
        const char* names[2] = {"D0", "D1"};
        return AddBusPair(library, schematic, pages[0], "R3", "R4", names, !fault) &&
               AddBusPair(library, schematic, pages[1], "R5", "R6", names, true) &&
               AddLoosePage(library, schematic, pages[2]);
      },
      kFirstZoom, At(0, 0));
  if (failed) return failed;
  std::printf("loose %d %d %d %d\n", At(6, -4).x, At(6, -4).y, At(14, -4).x, At(14, -4).y);
  return 0;
}

int WriteWalkSchematic(const char* file, const char* item, const char* library) {
  // Page 1: the first schematic, R9 a quarter turn with R10 mirrored two
  // steps right of it, a capacitor dropped and not packaged below C1, and a
  // bus pair whose port takes D0 and D1 to page 2.
  const Part parts[] = {{"R1", "RES", At(-8, -4)},
                        {"R2", "RES", At(2, -4)},
                        {"C1", "CAP", At(-3, 4)},
                        {"R9", "RES", At(12, 0), pl3::R90},
                        {"R10", "RES", At(20, 0), pl3::kIdentityTransform, true},
                        {nullptr, "CAP", At(-3, 9)}};
  return WriteThreePages(
      file, item,
      [&](const Tower* schematic, const Tower* const pages[3]) {
        for (const Part& part : parts)
          if (!PlaceAndPackage(library, schematic, pages[0], part)) return false;
        AddFirstWiring(pages[0]);
        const char* names[2] = {"D0", "D1"};
        return AddBusPair(library, schematic, pages[0], "R3", "R4", names, true, true) &&
               AddBusPair(library, schematic, pages[1], "R5", "R6", names, true, true) &&
               AddLoosePage(library, schematic, pages[2]);
      },
      2 * kFirstZoom, At(3, 7));
}

}  // namespace projectgen
