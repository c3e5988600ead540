// The package link of a placed symbol: the link to its instance (11015), the
// gates it takes (11014 under the instance, 11016 under the symbol), the pin
// numbers its pins take from the package, and its designator.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "objects/io_ports.h"
#include "objects/locator_dispatch.h"
#include "objects/payload_access.h"
#include "platform/text_case.h"
#include "schematic/gate_lists.h"
#include "schematic/package_attributes.h"
#include "schematic/package_records.h"
#include "schematic/package_values.h"
#include "schematic/packaging.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

// One gate name of a definition pin, with where the pin stands.
struct PinGateEntry {
  std::uint32_t pin;  // the definition pin (26)
  std::int32_t x, y;  // its Origin (112)
  std::string gate;
};

std::vector<std::uint32_t> ChildReferencesOldestFirst(const Tower* t, std::uint16_t code) {
  std::vector<std::uint32_t> references;
  Tower* children = TowerEntity(t) ? GetChildTower(t, code) : nullptr;
  while (children && FindNextEntity(children)) references.push_back(NodeRefOf(TowerEntity(children)));
  ReleaseTower(&children);
  std::reverse(references.begin(), references.end());  // oldest first
  return references;
}

// The pin's Gate Names; a pin without one belongs to the gate "", as the
// gate lists have it, so a symbol of one unnamed gate is numbered too.
std::vector<std::string> GateNamesOf(const Tower* pin) {
  std::vector<std::string> names = ReadAttributeTexts(pin, LocatorKind_GateName);
  if (names.empty()) names.emplace_back();
  return names;
}

std::vector<PinGateEntry> DefinitionPinGates(const Tower* definition) {
  std::vector<PinGateEntry> entries;
  for (std::uint32_t reference : ChildReferencesOldestFirst(definition, Type_SymbolPin)) {
    Tower* pin = FindChildByReference(definition, Type_SymbolPin, reference);
    std::int32_t x = 0, y = 0;
    if (const std::uint8_t* origin = ChildPayloadOfAtLeast(pin, Type_Origin, 8)) {
      x = static_cast<std::int32_t>(ReadU32(origin, 0));
      y = static_cast<std::int32_t>(ReadU32(origin, 4));
    }
    for (std::string& gate : GateNamesOf(pin)) entries.push_back({reference, x, y, std::move(gate)});
    ReleaseTower(&pin);
  }
  return entries;
}

// The names of a pin-label text: split at "," and "=", compared without case.
std::set<std::string> NameSet(const std::string& text) {
  std::set<std::string> names;
  std::string current;
  for (char c : text) {
    if (c == ',' || c == '=') {
      names.insert(pl3::LowerCopy(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  names.insert(pl3::LowerCopy(current));
  return names;
}

// The placed pin (33) of the symbol whose link (11002) names the definition
// pin, or null. The caller releases it.
Tower* PlacedPinOf(const Tower* symbol, std::uint32_t definitionPin) {
  Tower* pins = TowerEntity(symbol) ? GetChildTower(symbol, Type_PlacedSymbolPin) : nullptr;
  while (pins && FindNextEntity(pins)) {
    const std::uint8_t* link = ChildPayloadOfAtLeast(pins, Type_PlacedPinLink, sizeof(PlacedPinLinkRecord));
    if (link && ReadU32(link, 0) == definitionPin) {
      LastLevel(pins).flags = kLevelLast | kLevelPositioned;
      return pins;
    }
  }
  ReleaseTower(&pins);
  return nullptr;
}

// The Pin Number text of another symbol packaged into the instance that
// holds the same set of numbers as `number`; empty when none does.
std::string SharedPinText(const Tower* symbol, const Tower* packageInstance, const std::string& number) {
  Tower* schematic = SchematicOf(packageInstance);
  const std::uint32_t instanceRef = NodeRefOf(TowerEntity(packageInstance));
  const Entity* self = TowerEntity(symbol);
  const std::set<std::string> wanted = NameSet(number);
  std::string found;
  Tower* pages = schematic ? GetChildTower(schematic, Type_Page) : nullptr;
  while (found.empty() && pages && FindNextEntity(pages)) {
    Tower* symbols = GetChildTower(pages, Type_PlacedSchematicSymbol);
    while (found.empty() && symbols && FindNextEntity(symbols)) {
      if (TowerEntity(symbols) == self || ReadChildReference(symbols, Type_SymbolPackageRef) != instanceRef) continue;
      Tower* pins = GetChildTower(symbols, Type_PlacedSymbolPin);
      while (found.empty() && pins && FindNextEntity(pins)) {
        const char* text = GetAttributeValue(pins, LocatorKind_PinNumber);
        if (text && NameSet(text) == wanted) found = text;
      }
      ReleaseTower(&pins);
    }
    ReleaseTower(&symbols);
  }
  ReleaseTower(&pages);
  ReleaseTower(&schematic);
  return found;
}

// Writes the link, the gates and the designator; the gates are already known
// to suit.
int LinkSymbol(const Tower* symbol, const Tower* packageInstance, std::uint32_t inheritMode, const StringEntry* gates) {
  if (!MergeSymbolAndPackageAttributes(symbol, packageInstance, inheritMode)) return 0;
  DeleteChildEntities(symbol, Type_SymbolPackageRef);
  DeleteChildEntities(symbol, Type_SymbolGateRecord);
  const SymbolPackageRefRecord link{NodeRefOf(TowerEntity(packageInstance))};
  Tower* record = InsertEntity(symbol, sizeof link, Type_SymbolPackageRef, &link);
  ReleaseTower(&record);
  for (const StringEntry* g = gates; g; g = g->next) {
    Tower* inUse =
        InsertEntity(packageInstance, static_cast<std::uint32_t>(std::strlen(g->text) + 1), Type_GateInUse, g->text);
    const SymbolGateRecord gate{NodeRefOf(TowerEntity(inUse))};
    Tower* gateRecord = inUse ? InsertEntity(symbol, sizeof gate, Type_SymbolGateRecord, &gate) : nullptr;
    ReleaseTower(&gateRecord);
    ReleaseTower(&inUse);
    AssignGatePinNumbers(symbol, packageInstance, g->text);
  }
  DeleteAttributesOfKind(symbol, LocatorKind_Designator);
  const std::string designator = BuildDesignatorString(symbol);
  Tower* attribute = InsertAttributeWithId(symbol, LocatorKind_Designator, designator.c_str(), 0, NewAttributeId());
  ReleaseTower(&attribute);
  // One value per part: whatever the merge kept, the symbol now holds the
  // values it draws, and the instance's other gates hold what it took.
  SymbolTakesPackageValues(symbol, packageInstance);
  SymbolsTakePackageValues(packageInstance, {symbol}, FollowMode::Unrecorded);
  RecordDesignChange();
  return 1;
}

}  // namespace

int UpdateSymbolDesignator(const Tower* symbol, const Tower* package, const Tower* packageInstance,
                           std::uint32_t inheritMode) {
  StringEntry* gates = nullptr;
  if (!TowerEntity(symbol) || !TowerEntity(packageInstance)) return 0;
  if (!ShowPackagingProblems(symbol, package, packageInstance, 1, &gates)) return 0;
  const int linked = LinkSymbol(symbol, packageInstance, inheritMode, gates);
  FreeStringList(gates);
  return linked;
}

int SetSymbolDesignator(const Tower* symbol, const Tower* package, const Tower* packageInstance,
                        std::uint32_t inheritMode, const StringEntry* gates) {
  (void)package;  // the instance names its package
  if (!TowerEntity(symbol) || !TowerEntity(packageInstance)) return 0;
  // A gate another symbol carries already is not given twice.
  for (const StringEntry* g = gates; g; g = g->next)
    if (!IsGateUnused(packageInstance, g->text)) return 0;
  return LinkSymbol(symbol, packageInstance, inheritMode, gates);
}

void AssignGatePinNumbers(const Tower* symbol, const Tower* packageInstance, const char* packageGate) {
  if (!packageGate) return;
  Tower* definition = GetSymbolDefinition(symbol);
  Tower* package = GetPackageDefinition(packageInstance);
  std::vector<PinGateEntry> entries = definition && package ? DefinitionPinGates(definition) : std::vector<PinGateEntry>{};
  std::stable_sort(entries.begin(), entries.end(), [](const PinGateEntry& a, const PinGateEntry& b) {
    const int byName = pl3::CompareNoCase(a.gate.c_str(), b.gate.c_str());
    if (byName != 0) return byName < 0;
    if (a.x != b.x) return a.x > b.x;
    return a.y > b.y;
  });
  // The package pins in record order: {function, number, gate names}.
  struct PackagePin {
    std::string function, number;
    std::vector<std::string> gates;
  };
  std::vector<PackagePin> packagePins;
  if (!entries.empty()) {
    for (std::uint32_t reference : ChildReferencesOldestFirst(package, Type_PackagePin)) {
      Tower* pin = FindChildByReference(package, Type_PackagePin, reference);
      const std::vector<std::string> functions = ReadAttributeTexts(pin, LocatorKind_FunctionName);
      const std::vector<std::string> numbers = ReadAttributeTexts(pin, LocatorKind_PinNumber);
      if (!functions.empty() && !numbers.empty())
        packagePins.push_back({functions.front(), numbers.front(), GateNamesOf(pin)});
      ReleaseTower(&pin);
    }
  }
  std::vector<std::pair<std::string, int>> matches;  // symbol gate name, match
  for (const PinGateEntry& entry : entries) {
    auto known = std::find_if(matches.begin(), matches.end(), [&](const auto& m) { return m.first == entry.gate; });
    if (known == matches.end()) {
      matches.emplace_back(entry.gate,
                           SymbolGateMatchesPackageGate(symbol, packageInstance, entry.gate.c_str(), packageGate));
      known = matches.end() - 1;
    }
    if (!known->second) continue;
    Tower* definitionPin = FindChildByReference(definition, Type_SymbolPin, entry.pin);
    const std::vector<std::string> functions = ReadAttributeTexts(definitionPin, LocatorKind_FunctionName);
    if (!functions.empty()) {
      for (const PackagePin& p : packagePins) {
        if (!pl3::EqualsNoCase(p.function.c_str(), functions.front().c_str())) continue;
        for (const std::string& gate : p.gates) {
          if (!pl3::EqualsNoCase(gate.c_str(), packageGate)) continue;
          Tower* placed = PlacedPinOf(symbol, entry.pin);
          const bool unnumbered = placed && !GetAttributeValue(placed, LocatorKind_PinNumber);
          ReleaseTower(&placed);
          if (unnumbered && IsPinNumberFree(symbol, p.number.c_str()))
            AssignPinNumber(symbol, packageInstance, definitionPin, p.number.c_str());
        }
      }
    }
    ReleaseTower(&definitionPin);
  }
  ReleaseTower(&package);
  ReleaseTower(&definition);
}

void AssignPinNumber(const Tower* symbol, const Tower* packageInstance, const Tower* definitionPin,
                     const char* number) {
  if (!number || !TowerEntity(definitionPin)) return;
  Tower* placed = PlacedPinOf(symbol, NodeRefOf(TowerEntity(definitionPin)));
  if (!placed) return;
  std::string text = SharedPinText(symbol, packageInstance, number);
  if (text.empty()) text = number;
  Tower* attribute = InsertAttribute(placed, LocatorKind_PinNumber, text.c_str(), 0);
  ReleaseTower(&attribute);
  ReleaseTower(&placed);
}
