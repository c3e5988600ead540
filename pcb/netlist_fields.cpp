// The netlist components' fields, and the attribute values the placed
// symbols take from them.
#include "pcb/netlist_fields.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "edit/placing_seams.h"
#include "edit/status_seams.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/imported_netlist.h"
#include "store/child_records.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypeImportedAttributeList = 289;
constexpr std::uint16_t kTypeImportedAttribute = 290;
constexpr std::uint16_t kTypeImportedAttributeName = 291;
constexpr std::uint16_t kTypeImportedAttributeValue = 292;
constexpr char kDesignatorField[] = "DESIGNATOR";

char* HeapCopy(const char* text) {
  const std::size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

// Calls visit(tower) on every child of the code, the Tower standing on it.
template <typename Visit>
void ForEachChild(const Tower* t, std::uint16_t code, Visit&& visit) {
  Tower* search = t ? GetChildTower(t, code) : nullptr;
  while (search && FindNextEntity(search)) {
    LastLevel(search).flags |= kLevelPositioned;
    visit(static_cast<const Tower*>(search));
  }
  ReleaseTower(&search);
}

void SetValueText(const Tower* attributeGroup, const char* text) {
  DeleteChildEntities(attributeGroup, kTypeAttributeValue);
  Tower* value = InsertEntity(attributeGroup, static_cast<std::uint32_t>(std::strlen(text) + 1), kTypeAttributeValue,
                              text);
  ReleaseTower(&value);
}

// The netlist's components by their Imported Designator, read in place: the
// first of a repeated designator is kept, as ImportedSymbolIndex keeps it.
class RawComponentIndex {
 public:
  explicit RawComponentIndex(const Entity* netlist) {
    std::size_t count = 0;
    for (const Entity* c = NewestChildOf(netlist, Type_ImportedSymbol); c; c = OlderSibling(c)) ++count;
    components_.reserve(count);
    for (const Entity* c = NewestChildOf(netlist, Type_ImportedSymbol); c; c = OlderSibling(c))
      if (const char* designator = NewestChildText(c, Type_ImportedDesignator)) components_.try_emplace(designator, c);
  }
  const Entity* Find(const char* designator) const {
    if (!designator) return nullptr;
    const auto hit = components_.find(designator);
    return hit == components_.end() ? nullptr : hit->second;
  }

 private:
  std::unordered_map<std::string_view, const Entity*> components_;
};

// The component's imported attributes in store order, read in place into a
// vector the caller may keep between components.
void ReadImportedAttributes(const Entity* component, std::vector<ImportedAttribute>* attributes) {
  attributes->clear();
  for (const Entity* list = NewestChildOf(component, kTypeImportedAttributeList); list; list = OlderSibling(list))
    for (const Entity* entry = NewestChildOf(list, kTypeImportedAttribute); entry; entry = OlderSibling(entry)) {
      const char* name = NewestChildText(entry, kTypeImportedAttributeName);
      const char* value = NewestChildText(entry, kTypeImportedAttributeValue);
      if (name) attributes->push_back({name, value ? value : ""});
    }
}

// The component's field of that name (the rule of FindImportedField) read in
// place: "DESIGNATOR" its Imported Designator, else the value of its first
// imported attribute of exactly that name ("" without a value); null when
// it has none.
const char* ComponentField(const Entity* component, const char* name) {
  if (std::strcmp(name, kDesignatorField) == 0) return NewestChildText(component, Type_ImportedDesignator);
  for (const Entity* list = NewestChildOf(component, kTypeImportedAttributeList); list; list = OlderSibling(list))
    for (const Entity* entry = NewestChildOf(list, kTypeImportedAttribute); entry; entry = OlderSibling(entry)) {
      const char* entryName = NewestChildText(entry, kTypeImportedAttributeName);
      if (!entryName || std::strcmp(entryName, name) != 0) continue;
      const char* value = NewestChildText(entry, kTypeImportedAttributeValue);
      return value ? value : "";
    }
  return nullptr;
}

// Sets the value of one attribute group of the placed symbol the Tower
// stands on, found among its groups by a Tower made for it.
void SetGroupValueText(const Tower* instance, const Entity* group, const char* text) {
  ForEachChild(instance, kTypeAttributeGroup, [&](const Tower* g) {
    if (TowerEntity(g) == group) SetValueText(g, text);
  });
}

}  // namespace

std::vector<ImportedAttribute> GetImportedAttributes(const Tower* importedSymbol) {
  std::vector<ImportedAttribute> attributes;
  ReadImportedAttributes(TowerEntity(importedSymbol), &attributes);
  return attributes;
}

const char* FindImportedField(const char* designator, const std::vector<ImportedAttribute>& attributes,
                              const char* name) {
  if (!name) return nullptr;
  if (std::strcmp(name, kDesignatorField) == 0) return designator;
  for (const ImportedAttribute& a : attributes)
    if (std::strcmp(a.name, name) == 0) return a.value;
  return nullptr;
}

char* GetImportedSymbolField(const Tower* importedSymbol, const char* name) {
  const char* found = importedSymbol ? FindImportedField(GetNewestChildText(importedSymbol, Type_ImportedDesignator),
                                                         GetImportedAttributes(importedSymbol), name)
                                     : nullptr;
  return HeapCopy(found ? found : "");
}

void UpdateInstanceAttributesFromNetlist(const Tower* design) {
  // Every load of a board runs this over every placed symbol, and nearly
  // always nothing differs: the records are read in place, without a Tower,
  // a copy or an allocation per symbol; a Tower is made only for a value
  // that changes.
  const Entity* netlist = NewestChildOf(TowerEntity(design), Type_NetHierGroup);
  if (!netlist) return;
  const RawComponentIndex components(netlist);
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  while (instances && FindNextEntity(instances)) {
    const Entity* instance = TowerEntity(instances);
    if (!NewestChildOf(instance, kTypeAttributeGroup)) continue;
    const char* designator = NewestChildText(NewestChildOf(instance, Type_Designator), Type_DesignatorString);
    const Entity* component = components.Find(designator);
    if (!component) continue;
    for (const Entity* group = NewestChildOf(instance, kTypeAttributeGroup); group; group = OlderSibling(group)) {
      const char* name = NewestChildText(group, kTypeAttributeName);
      if (!name) continue;
      const char* found = ComponentField(component, name);
      const char* field = found ? found : "";
      const char* value = NewestChildText(group, kTypeAttributeValue);
      if (!value || std::strcmp(field, value) != 0) SetGroupValueText(instances, group, field);
    }
  }
  ReleaseTower(&instances);
}

void RefreshSymbolsFromNetlist(const Tower* design, const Tower* netlist) {
  Tower* own = netlist ? DuplicateTower(netlist) : NewestChildTower(design, Type_NetHierGroup);
  if (!own) return;
  const ImportedSymbolIndex symbols(own);
  // Every placed symbol the netlist knows takes its component's attributes,
  // shown or not: the bill of materials reads them from the board.
  ForEachChild(design, Type_SymbolInstance, [&](const Tower* instance) {
    const char* designator = GetInstanceDesignatorText(instance);
    // A placed symbol whose component the netlist no longer holds keeps
    // what it has.
    Tower* imported = symbols.Find(designator);
    if (!imported) return;
    ForEachChild(instance, kTypeAttributeGroup, [&](const Tower* group) {
      const char* name = GetNewestChildText(group, kTypeAttributeName);
      const char* value = name ? GetImportedSymbolValue(imported, name) : nullptr;
      // Copied first: the value may be the record about to be replaced.
      if (value) SetValueText(group, std::string(value).c_str());
    });
    DeleteChildEntities(instance, Type_Attribute);
    CopyImportedAttributes(imported, instance);
    ReleaseTower(&imported);
  });
  ReleaseTower(&own);
}
