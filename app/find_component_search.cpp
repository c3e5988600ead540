// The searches of Find Component: placed symbols of a board by designator,
// schematic symbols by their Designator attribute, and the designator a
// packaged schematic symbol takes from its package instance.
#include <cstring>
#include <string_view>

#include "app/command_seams.h"
#include "app/find_component.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/io_ports.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "platform/text_case.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypeSchematicSymbolHier = 30;
constexpr std::uint16_t kTypePackageInstance = 11008;
constexpr std::uint16_t kTypeSymbolPackageRef = 11015;
constexpr std::uint32_t kAttributeDesignatorName = 2;  // on a package instance
constexpr std::uint32_t kAttributeDesignator = 6;      // on a schematic symbol

// The kind word of the Attribute a Tower stands on; 0 when its payload is short.
std::uint32_t AttributeKind(const Tower* attribute) {
  const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(attribute), sizeof(std::uint32_t));
  return p ? ReadU32(p, 0) : 0;
}

bool AttributeHasValue(const Tower* attribute, std::string_view text) {
  const char* value = GetNewestChildText(attribute, Type_AttributeValue);
  return value && pl3::EqualsNoCase(value, text);
}

// The newest child entity of a code under an entity, read from the node
// links: the board search looks at every placed part, and a Tower per record
// would cost more than the comparison.
const Entity* NewestChildOf(const Entity* parent, std::uint16_t code) {
  for (const TypeGroup* g = parent ? NodeAt<TypeGroup>(parent->firstChild) : nullptr; g; g = NodeAt<TypeGroup>(g->next))
    if (g->typeCode == code) return NodeAt<Entity>(g->firstChild);
  return nullptr;
}

// The placed part's designator (its newest group's newest string) is the
// text; a string without its terminator within the payload names nothing.
bool PlacedAs(const Entity* instance, std::string_view text) {
  const Entity* string = NewestChildOf(NewestChildOf(instance, Type_Designator), Type_DesignatorString);
  if (!string) return false;
  const auto* p = reinterpret_cast<const char*>(EntityPayload(string));
  const std::size_t length = strnlen(p, string->payloadSize);
  return length < string->payloadSize && pl3::EqualsNoCase(std::string_view(p, length), text);
}

bool CarriesDesignator(const Tower* symbol, std::string_view text) {
  bool found = false;
  Tower* attributes = GetChildTower(symbol, Type_Attribute);
  while (!found && attributes && FindNextEntity(attributes))
    found = AttributeKind(attributes) == kAttributeDesignator && AttributeHasValue(attributes, text);
  ReleaseTower(&attributes);
  return found;
}

}  // namespace

Tower* FindPlacedSymbolByDesignator(char* text) {
  if (!text) return nullptr;
  for (char* c = text; *c; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  const CurrentWindowData* w = ActiveWindowData;
  Tower* symbols = w && TowerEntity(w->design) ? GetChildTower(w->design, Type_SymbolInstance) : nullptr;
  Tower* found = nullptr;
  while (!found && symbols && FindNextEntity(symbols)) {
    if (!PlacedAs(TowerEntity(symbols), text)) continue;
    found = DuplicateTower(symbols);
    LastLevel(found).flags = kLevelLast | kLevelPositioned;
  }
  ReleaseTower(&symbols);
  return found;
}

Tower* SchematicOfDesign(const Tower* design) {
  return TowerEntity(design) ? GetEnclosingTower(design, Type_Schematic) : nullptr;
}

Tower* FindSchematicSymbolByDesignator(const char* text) {
  if (!text || !ActiveWindowData) return nullptr;
  Tower* schematic = SchematicOfDesign(ActiveWindowData->design);
  Tower* found = nullptr;
  Tower* pages = schematic ? GetChildTower(schematic, Type_Page) : nullptr;
  while (!found && pages && FindNextEntity(pages)) {
    Tower* symbols = GetChildTower(pages, kTypeSchematicSymbolHier);
    while (!found && symbols && FindNextEntity(symbols))
      if (CarriesDesignator(symbols, text)) found = DuplicateTower(symbols);
    ReleaseTower(&symbols);
  }
  ReleaseTower(&pages);
  ReleaseTower(&schematic);
  return found;
}

bool GetPackagedDesignator(const Tower* symbol, const Tower* schematic, std::string* designator) {
  const std::uint8_t* link = ChildPayloadOfAtLeast(symbol, kTypeSymbolPackageRef, sizeof(std::uint32_t));
  Tower* instance = link && schematic ? FindChildByReference(schematic, kTypePackageInstance, ReadU32(link, 0))
                                      : nullptr;
  bool found = false;
  Tower* attributes = instance ? GetChildTower(instance, Type_Attribute) : nullptr;
  while (attributes && FindNextEntity(attributes)) {
    if (AttributeKind(attributes) != kAttributeDesignatorName) continue;
    // A name record without its terminator names nothing.
    if (const char* value = GetNewestChildText(attributes, Type_AttributeValue)) {
      *designator = value;
      found = true;
    }
  }
  ReleaseTower(&attributes);
  ReleaseTower(&instance);
  return found;
}

int HasPackagedSymbols(const Tower* design) {
  Tower* schematic = SchematicOfDesign(design);
  const int has = schematic && GetEntityData(schematic, kTypePackageInstance) ? 1 : 0;
  ReleaseTower(&schematic);
  return has;
}
