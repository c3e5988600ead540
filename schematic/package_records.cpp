// Reading the package records of a schematic: a symbol's package instance,
// the instance's definition and the gates a symbol carries.
#include "schematic/package_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/io_ports.h"
#include "objects/locator_dispatch.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "schematic/packaging.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

// Turns the records stored under a schematic into strings, references and pin tables, and writes
// net names back onto package pins. Links between records are stored as 32-bit references, so a
// symbol leads to its instance and an instance to its definition by reading the reference and
// looking it up among the schematic's children. Walks over children run newest first, and the
// readers whose order matters turn their result round to oldest first. Towers returned from here
// belong to the caller, who releases them; the small readers give an empty string or 0 for a
// missing record.
std::string EntityText(const Tower* t) {
  const Entity* e = TowerEntity(t);
  if (!e || e->payloadSize == 0) return {};
  const auto* p = reinterpret_cast<const char*>(EntityPayload(e));
  // The length is bounded by the payload size, so text stored without a terminating null is not
  // read past its end: the three bytes of "U1" with its null give "U1", and so do the two bytes
  // without it.
  return std::string(p, strnlen(p, e->payloadSize));
}

// Returns 0 for no entity, no such child and a payload shorter than four bytes alike, so callers
// cannot tell these cases apart.
std::uint32_t ReadChildReference(const Tower* t, std::uint16_t code) {
  if (!TowerEntity(t)) return 0;
  const std::uint8_t* p = ChildPayloadOfAtLeast(t, code, sizeof(std::uint32_t));
  return p ? ReadU32(p, 0) : 0;
}

// Takes the first child the walk reaches. A missing child and an empty text both come back as an
// empty string.
std::string ReadChildText(const Tower* t, std::uint16_t code) {
  Tower* child = TowerEntity(t) ? GetChildTower(t, code) : nullptr;
  std::string text;
  if (child && FindNextEntity(child)) text = EntityText(child);
  ReleaseTower(&child);
  return text;
}

// An attribute of the right kind without a value still adds an empty string, so the result counts
// attributes, not values.
std::vector<std::string> ReadAttributeTexts(const Tower* item, std::uint32_t kind) {
  std::vector<std::string> texts;
  Tower* attributes = TowerEntity(item) ? GetChildTower(item, Type_Attribute) : nullptr;
  while (attributes && FindNextEntity(attributes)) {
    const std::uint8_t* a = PayloadOfAtLeast(TowerEntity(attributes), sizeof(AttributePayload));
    if (!a || ReadU32(a, 0) != kind) continue;
    texts.push_back(ReadChildText(attributes, Type_AttributeValue));
  }
  ReleaseTower(&attributes);
  // The walk gave the newest first; after this, front() is the oldest attribute, which
  // FirstAttributeText relies on.
  std::reverse(texts.begin(), texts.end());
  return texts;
}

// Tests only that the reference record exists. The instance it names may still not be found, so
// GetSymbolGateNames checks the lookup result as well.
int IsSymbolPackaged(const Tower* symbol) {
  return TowerEntity(symbol) && GetEntityData(symbol, Type_SymbolPackageRef) ? 1 : 0;
}

// A symbol that has no schematic of its own is resolved against the design of the active window,
// so the answer can then change with the active window. Null when neither gives one; otherwise the
// caller releases the result.
Tower* PackageSchematicOf(const Tower* symbol) {
  if (Tower* own = SchematicOf(symbol)) return own;
  return ActiveWindowData ? SchematicOf(ActiveWindowData->design) : nullptr;
}

Tower* FindSymbolPackageInstance(const Tower* symbol, const Tower* schematic) {
  if (!TowerEntity(schematic)) return nullptr;
  return FindChildByReference(schematic, Type_PackageInstance, ReadChildReference(symbol, Type_SymbolPackageRef));
}

Tower* GetPackageDefinition(const Tower* packageInstance) {
  Tower* schematic = SchematicOf(packageInstance);
  Tower* definition =
      schematic ? FindChildByReference(schematic, Type_PackageDefinition,
                                       ReadChildReference(packageInstance, Type_PackageDefinitionRef))
                : nullptr;
  ReleaseTower(&schematic);
  return definition;
}

// An empty list has several meanings: the symbol is unpackaged, its instance was not found, none
// of its gate records resolved, or it carries all gates of the package. The designator is written
// only when the instance is found, so a caller should clear it beforehand.
std::vector<std::string> GetSymbolGateNames(const Tower* symbol, std::string* designator) {
  std::vector<std::string> names;
  Tower* schematic = IsSymbolPackaged(symbol) ? PackageSchematicOf(symbol) : nullptr;
  Tower* instance = FindSymbolPackageInstance(symbol, schematic);
  if (instance) {
    if (designator) {
      const char* name = GetAttributeValue(instance, kAttributeDesignatorName);
      *designator = name ? name : "";
    }
    if (!SymbolCarriesAllGates(instance, symbol, schematic)) {
      Tower* records = GetChildTower(symbol, Type_SymbolGateRecord);
      while (records && FindNextEntity(records)) {
        const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(records), sizeof(SymbolGateRecord));
        // The record holds a reference to a gate in use under the instance, and the name is that
        // gate's text. A record whose gate is not found adds no name.
        Tower* gate = p ? FindChildByReference(instance, Type_GateInUse, ReadU32(p, 0)) : nullptr;
        if (gate) names.push_back(EntityText(gate));
        ReleaseTower(&gate);
      }
      ReleaseTower(&records);
      // Entities of one code run newest first; the gates read in the order given.
      std::reverse(names.begin(), names.end());
    }
  }
  ReleaseTower(&instance);
  ReleaseTower(&schematic);
  return names;
}

// ---- Package pins ------------------------------------------------------------------

namespace {

// The first text of the kind on the pin, empty when it has none.
std::string FirstAttributeText(const Tower* pin, std::uint32_t kind) {
  const std::vector<std::string> texts = ReadAttributeTexts(pin, kind);
  return texts.empty() ? std::string() : texts.front();
}

// Calls visit(pin) for each package pin (11007) under the owner, oldest first.
template <typename Visit>
void ForEachPackagePin(const Tower* owner, Visit visit) {
  // References are gathered and the walk released before the first visit, so a visitor may edit a
  // pin while no walk over the pins is open. Each pin is then looked up afresh, skipped if not
  // found, and released after the visit, so a visitor must not keep it.
  std::vector<std::uint32_t> order;
  Tower* pins = TowerEntity(owner) ? GetChildTower(owner, Type_PackagePin) : nullptr;
  while (pins && FindNextEntity(pins)) order.push_back(NodeRefOf(TowerEntity(pins)));
  ReleaseTower(&pins);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Tower* pin = FindChildByReference(owner, Type_PackagePin, *it);
    if (pin) visit(pin);
    ReleaseTower(&pin);
  }
}

}  // namespace

std::vector<PackagePinEntry> ReadPackagePinTable(const Tower* package) {
  std::vector<PackagePinEntry> table;
  ForEachPackagePin(package, [&](const Tower* pin) {
    PackagePinEntry entry;
    entry.gate = FirstAttributeText(pin, LocatorKind_GateName);
    entry.function = FirstAttributeText(pin, LocatorKind_FunctionName);
    entry.globalNet = FirstAttributeText(pin, LocatorKind_GlobalNet);
    entry.number = FirstAttributeText(pin, LocatorKind_PinNumber);
    table.push_back(std::move(entry));
  });
  return table;
}

// Pairs pins of the same number one to one, whatever their order in the two packages. Pin 1 as
// function "IN" of gate "A" matches only the same function and gate; the global net is not
// compared when both sides have a function. A pin with only a function against one with only a net
// never matches, and one unmatched pin makes the result 0.
int ArePackagePinsCompatible(const Tower* oldPackage, const Tower* newPackage) {
  std::vector<PackagePinEntry> before = ReadPackagePinTable(oldPackage);
  std::vector<PackagePinEntry> after = ReadPackagePinTable(newPackage);
  if (before.size() != after.size()) return 0;
  for (PackagePinEntry& a : before) {
    for (PackagePinEntry& b : after) {
      if (a.matched || b.matched || a.number != b.number) continue;
      bool match = false;
      if (!a.function.empty() && !b.function.empty()) {
        match = a.function == b.function && a.gate == b.gate;
      } else if (!a.globalNet.empty() && !b.globalNet.empty()) {
        match = a.globalNet == b.globalNet;
      } else if (a.function.empty() && b.function.empty() && a.globalNet.empty() && b.globalNet.empty()) {
        // A no-connect pin on both sides: the same pin, unless its gate moved.
        match = a.gate == b.gate;
      }
      if (match) a.matched = b.matched = 1;
    }
  }
  for (const PackagePinEntry& e : before)
    if (!e.matched) return 0;
  for (const PackagePinEntry& e : after)
    if (!e.matched) return 0;
  return 1;
}

// With pins naming gates A, A, B and C, and A, A and X in use, the sets hold three gates and one
// carried gate, giving 2. X is ignored because no pin names it, which also keeps the result from
// going negative.
int CountUnplacedPackageGates(const Tower* packageInstance, const Tower* package) {
  std::set<std::string> gates;
  ForEachPackagePin(package, [&](const Tower* pin) {
    for (std::string& name : ReadAttributeTexts(pin, LocatorKind_GateName)) gates.insert(std::move(name));
  });
  // Each carried gate counts once, even were it recorded twice.
  std::set<std::string> carried;
  Tower* inUse = TowerEntity(packageInstance) ? GetChildTower(packageInstance, Type_GateInUse) : nullptr;
  while (inUse && FindNextEntity(inUse)) {
    std::string name = EntityText(inUse);
    if (gates.count(name)) carried.insert(std::move(name));
  }
  ReleaseTower(&inUse);
  return static_cast<int>(gates.size() - carried.size());
}

// Prepends copies of both strings, with null stored as "", and returns the new head, which the
// caller must keep. If the pair cannot be allocated, the list comes back unchanged.
PinNetPair* PushPinNetPair(PinNetPair* list, const char* pin, const char* net) {
  auto* pair = static_cast<PinNetPair*>(std::calloc(1, sizeof(PinNetPair)));
  if (!pair) return list;
  pair->pin = strdup(pin ? pin : "");
  pair->net = strdup(net ? net : "");
  pair->next = list;
  return pair;
}

void FreePinNetMap(PinNetPair* list) {
  while (list) {
    PinNetPair* next = list->next;
    std::free(list->pin);
    std::free(list->net);
    std::free(list);
    list = next;
  }
}

void SetPinNetsFromMap(const Tower* pinOwner, const PinNetPair* map) {
  if (!map) return;
  ForEachPackagePin(pinOwner, [&](const Tower* pin) {
    const std::string number = FirstAttributeText(pin, LocatorKind_PinNumber);
    // The first pair with this number wins, which is the one pushed last. Pins without a pair keep
    // their net.
    const PinNetPair* pair = map;
    while (pair && number != pair->pin) pair = pair->next;
    if (!pair) return;
    // Only the value text of the pin's own Global Net attribute changes.
    Tower* attributes = GetChildTower(pin, Type_Attribute);
    while (attributes && FindNextEntity(attributes)) {
      const std::uint8_t* a = PayloadOfAtLeast(TowerEntity(attributes), sizeof(AttributePayload));
      if (!a || ReadU32(a, 0) != LocatorKind_GlobalNet) continue;
      LastLevel(attributes).flags = kLevelLast | kLevelPositioned;
      DeleteChildEntities(attributes, Type_AttributeValue);
      // The length includes the terminating null, so "GND" is stored as four bytes.
      Tower* text = InsertEntity(attributes, static_cast<std::uint32_t>(std::strlen(pair->net) + 1),
                                 Type_AttributeValue, pair->net);
      ReleaseTower(&text);
      break;
    }
    ReleaseTower(&attributes);
  });
}
