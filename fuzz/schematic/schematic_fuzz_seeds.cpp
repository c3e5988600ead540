// Writes the schematic fuzz target's generated seeds: schematics made in a
// headless schematic window as the tests make them, each page's view saved,
// written as Save writes them, one file a schematic, into the folder named on
// the command line. Between them: a new schematic; two pages of wires and a
// bus; placed symbols of a two-pin definition with their placed pins, their
// attributes and locators, one of them packaged with its gates; and those
// damaged as files can be: a page without its window data (242) or saved
// state (20000), a symbol record (32) of one word, a placed pin naming no
// definition pin, package links naming nothing, attributes without text.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/console_action_seams.h"
#include "app/document_open.h"
#include "app/core_utilities.h"
#include "edit/saved_state.h"
#include "edit/window_data.h"
#include "fuzz/schematic/schematic_stream_window.h"
#include "objects/attribute_services.h"
#include "objects/colours.h"
#include "objects/type_codes.h"
#include "platform/mdi.h"
#include "platform/user.h"
#include "schematic/package_records.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_pages.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_window.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/item_stream.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/schematic/schematic_fixture_records.h"

namespace {

constexpr std::int32_t kMil = 36576;
constexpr std::int32_t kOrigin = 1005840000;

using schematictest::AddRecord;
using schematictest::PinOrigin;

void AddReference(const Tower* parent, std::uint16_t code, const Tower* target) {
  AddRecord(parent, code, NodeRefOf(TowerEntity(target)));
}

void AddLine(const Tower* parent, std::uint16_t type, std::int32_t x1, std::int32_t y1, std::int32_t x2,
             std::int32_t y2) {
  schematictest::AddLine(parent, type, {x1, y1}, {x2, y2}, 2 * kMil, GetTypeColour(type));
}

void Wires(const Tower* page, int count, bool bus) {
  for (int k = 0; k < count; ++k)
    AddLine(page, Type_Wire, kOrigin + k * 100 * kMil, kOrigin, kOrigin + k * 100 * kMil + 50 * kMil,
            kOrigin + 200 * kMil);
  if (bus) AddLine(page, Type_Bus, kOrigin, kOrigin - 100 * kMil, kOrigin + 500 * kMil, kOrigin - 100 * kMil);
}

// A definition of a body line and two pins with Xrefs 1 and 2, placed twice
// on the page with designators U1 and U2, the first packaged as gate A of
// a two-gate package.
void Symbols(const Tower* schematic, const Tower* page) {
  Tower* definition = InsertEmptyEntity(schematic, Type_SchematicSymbolDefinition);
  AddLine(definition, Type_Track, 0, 0, 200 * kMil, 0);
  std::uint32_t pins[2] = {};
  for (std::uint32_t p = 0; p < 2; ++p) {
    Tower* pin = InsertEmptyEntity(definition, Type_SymbolPin);
    AddRecord(pin, Type_Origin, PinOrigin{static_cast<std::int32_t>(p) * 200 * kMil, 0, 0, 0});
    AddRecord(pin, Type_Xref, p + 1);
    pins[p] = NodeRefOf(TowerEntity(pin));
    ReleaseTower(&pin);
  }
  Tower* package = InsertEmptyEntity(schematic, Type_PackageDefinition);
  for (const char* gate : {"A", "B"}) {
    Tower* pin = InsertEmptyEntity(package, Type_PackagePin);
    Tower* a = InsertAttribute(pin, kAttributeGateName, gate, 0);
    ReleaseTower(&a);
    ReleaseTower(&pin);
  }
  Tower* instance = InsertEmptyEntity(schematic, Type_PackageInstance);
  AddReference(instance, Type_PackageDefinitionRef, package);
  Tower* name = InsertAttribute(instance, kAttributeDesignatorName, "U1", 0);
  ReleaseTower(&name);
  Tower* inUse = InsertEntity(instance, 2, Type_GateInUse, "A");
  for (int k = 0; k < 2; ++k) {
    Tower* symbol = InsertEmptyEntity(page, Type_PlacedSchematicSymbol);
    AddRecord(symbol, Type_SchematicSymbol, SchematicSymbolRecord{0, NodeRefOf(TowerEntity(definition)),
                                                            static_cast<std::uint32_t>(k + 1)});
    pl3::Transform t = pl3::kIdentityTransform;
    t.tx = kOrigin + k * 400 * kMil;
    t.ty = kOrigin + 400 * kMil;
    AddRecord(symbol, Type_Transform, t);
    for (std::uint32_t p = 0; p < 2; ++p) {
      Tower* pin = InsertEmptyEntity(symbol, Type_PlacedSymbolPin);
      AddRecord(pin, Type_PlacedPinLink, PlacedPinLinkRecord{pins[p], p + 1});
      ReleaseTower(&pin);
    }
    Tower* designator = InsertAttribute(symbol, LocatorKind_Designator, k == 0 ? "U1" : "U2", 0);
    Tower* value = InsertAttribute(symbol, LocatorKind_Value, "10k", 0);
    Tower* user = SetUserAttribute(symbol, "Tolerance", "5%");
    LocatorPayload locator{};
    locator.kind = LocatorKind_Designator;
    locator.x = locator.textX = 0;
    locator.y = locator.textY = 50 * kMil;
    AddRecord(symbol, Type_AttributeLocator, locator);
    if (k == 0) {
      AddReference(symbol, Type_SymbolPackageRef, instance);
      AddReference(symbol, Type_SymbolGateRecord, inUse);
    }
    for (Tower** held : {&designator, &value, &user, &symbol}) ReleaseTower(held);
  }
  for (Tower** held : {&definition, &package, &instance, &inUse}) ReleaseTower(held);
}

using Fill = void (*)(const Tower* schematic, CurrentWindowData& block, HWND window);

void NothingMore(const Tower*, CurrentWindowData&, HWND) {}
void TwoPagesOfWires(const Tower*, CurrentWindowData& block, HWND window) {
  Wires(block.design, 3, true);
  DoSchematicCommand(window, 2289, 0);  // page 2 shown
  block.ViewOriginX += 40;
  Wires(block.design, 2, false);
}
void PlacedSymbols(const Tower* schematic, CurrentWindowData& block, HWND) {
  Symbols(schematic, block.design);
  Wires(block.design, 1, false);
}

// The damage of a stored schematic that opening must survive, done after
// the views are saved.
using Damage = void (*)(const Tower* schematic);

void Undamaged(const Tower*) {}

// The first placed symbol of page 1, or null.
Tower* FirstSymbol(const Tower* schematic) {
  Tower* page = FindPage(schematic, 1);
  Tower* symbol = page ? OpenChildTower(page, Type_PlacedSchematicSymbol) : nullptr;
  ReleaseTower(&page);
  return symbol;
}
void DeleteFromPage(const Tower* schematic, std::uint32_t number, std::uint16_t code) {
  Tower* page = FindPage(schematic, number);
  if (page) DeleteChildEntities(page, code);
  ReleaseTower(&page);
}
void PageTwoWithoutSavedState(const Tower* schematic) {
  Tower* page = FindPage(schematic, 2);
  Tower* group = page ? OpenChildTower(page, Type_DontReloadGroup) : nullptr;
  if (group) DeleteChildEntities(group, Type_SavedState);
  ReleaseTower(&group);
  ReleaseTower(&page);
}
void PageOneWithoutWindowData(const Tower* schematic) { DeleteFromPage(schematic, 1, Type_DontReloadGroup); }
void ShortSymbolRecord(const Tower* schematic) {
  Tower* symbol = FirstSymbol(schematic);
  if (symbol) DeleteChildEntities(symbol, Type_SchematicSymbol);
  if (symbol) AddRecord(symbol, Type_SchematicSymbol, std::uint32_t{0});
  ReleaseTower(&symbol);
}
void PinNamingNothing(const Tower* schematic) {
  Tower* symbol = FirstSymbol(schematic);
  Tower* pin = symbol ? OpenChildTower(symbol, Type_PlacedSymbolPin) : nullptr;
  if (pin) DeleteChildEntities(pin, Type_PlacedPinLink);
  if (pin) AddRecord(pin, Type_PlacedPinLink, PlacedPinLinkRecord{0x7FFFFFF0u, 1});
  ReleaseTower(&pin);
  ReleaseTower(&symbol);
}
// Every placed symbol of page 1 linked to a package instance that is not there.
void PackageLinkNowhere(const Tower* schematic) {
  Tower* page = FindPage(schematic, 1);
  Tower* all = page ? GetChildTower(page, Type_PlacedSchematicSymbol) : nullptr;
  while (all && FindNextEntity(all)) {
    LastLevel(all).flags |= kLevelPositioned;
    DeleteChildEntities(all, Type_SymbolPackageRef);
    AddRecord(all, Type_SymbolPackageRef, SymbolPackageRefRecord{0x7FFFFFF0u});
  }
  ReleaseTower(&all);
  ReleaseTower(&page);
}
void AttributesWithoutText(const Tower* schematic) {
  Tower* symbol = FirstSymbol(schematic);
  Tower* attributes = symbol ? GetChildTower(symbol, Type_Attribute) : nullptr;
  while (attributes && FindNextEntity(attributes)) {
    LastLevel(attributes).flags |= kLevelPositioned;
    DeleteChildEntities(attributes, Type_AttributeValue);
  }
  ReleaseTower(&attributes);
  ReleaseTower(&symbol);
}

bool WriteSeed(const std::string& folder, const char* name, Fill fill, Damage damage) {
  HWND made = nullptr;
  RunDocumentCommand(FrameWindow, nullptr, 285, nullptr, &made);
  HWND window = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
  CurrentWindowData* block = window ? SchematicWindowData(window) : nullptr;
  if (!block) {
    std::fprintf(stderr, "schematic_fuzz_seeds: no schematic window for %s\n", name);
    return false;
  }
  ActiveWindowData = block;
  Tower* schematic = SchematicOfBlock(*block);
  fill(schematic, *block, window);
  // Page 1 shown last, so that every page's view is saved.
  if (PageNumberOf(block->design) != 1) ShowSchematicPage(block, 1);
  SavePageView(*block, block->design);
  damage(schematic);
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(schematic), RecordsOfTheRun());
  ReleaseTower(&schematic);
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
  const std::string path = folder + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool written = f && std::fwrite(stream.data(), 1, stream.size(), f) == stream.size();
  if (f && std::fclose(f) != 0) return false;
  if (!written) std::fprintf(stderr, "schematic_fuzz_seeds: cannot write %s\n", path.c_str());
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: schematic_fuzz_seeds <folder>\n");
    return 2;
  }
  StartHeadlessSchematicFrame();
  struct Seed {
    const char* name;
    Fill fill;
    Damage damage;
  };
  const Seed seeds[] = {
      {"new_schematic", &NothingMore, &Undamaged},
      {"two_pages_of_wires", &TwoPagesOfWires, &Undamaged},
      {"placed_symbols", &PlacedSymbols, &Undamaged},
      {"page_one_without_window_data", &NothingMore, &PageOneWithoutWindowData},
      {"page_two_without_saved_state", &TwoPagesOfWires, &PageTwoWithoutSavedState},
      {"short_symbol_record", &PlacedSymbols, &ShortSymbolRecord},
      {"pin_naming_nothing", &PlacedSymbols, &PinNamingNothing},
      {"package_link_nowhere", &PlacedSymbols, &PackageLinkNowhere},
      {"attributes_without_text", &PlacedSymbols, &AttributesWithoutText},
  };
  for (const Seed& seed : seeds)
    if (!WriteSeed(argv[1], seed.name, seed.fill, seed.damage)) return 1;
  return 0;
}
