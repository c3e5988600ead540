// The netlist components' fields, and the attribute values the placed
// symbols take from them.
#include "pcb/netlist_fields.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "edit/placing_seams.h"
#include "edit/status_seams.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/imported_netlist.h"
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

bool HasChild(const Tower* t, std::uint16_t code) {
  Tower* child = OpenChildTower(t, code);
  const bool found = child != nullptr;
  ReleaseTower(&child);
  return found;
}

}  // namespace

std::vector<ImportedAttribute> GetImportedAttributes(const Tower* importedSymbol) {
  std::vector<ImportedAttribute> attributes;
  ForEachChild(importedSymbol, kTypeImportedAttributeList, [&](const Tower* list) {
    ForEachChild(list, kTypeImportedAttribute, [&](const Tower* entry) {
      const char* name = GetNewestChildText(entry, kTypeImportedAttributeName);
      const char* value = GetNewestChildText(entry, kTypeImportedAttributeValue);
      if (name) attributes.push_back({name, value ? value : ""});
    });
  });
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
  Tower* netlist = NewestChildTower(design, Type_NetHierGroup);
  if (!netlist) return;
  const ImportedSymbolIndex symbols(netlist);
  ForEachChild(design, Type_SymbolInstance, [&](const Tower* instance) {
    const char* designator = GetInstanceDesignatorText(instance);
    Tower* imported = symbols.Find(designator);
    if (!imported) return;
    ForEachChild(instance, kTypeAttributeGroup, [&](const Tower* group) {
      const char* name = GetNewestChildText(group, kTypeAttributeName);
      if (!name) return;
      char* field = GetImportedSymbolField(imported, name);
      const char* value = GetNewestChildText(group, kTypeAttributeValue);
      if (field && (!value || std::strcmp(field, value) != 0)) SetValueText(group, field);
      std::free(field);
    });
    ReleaseTower(&imported);
  });
  ReleaseTower(&netlist);
}

void RefreshSymbolsFromNetlist(const Tower* design, const Tower* netlist) {
  Tower* own = netlist ? DuplicateTower(netlist) : NewestChildTower(design, Type_NetHierGroup);
  if (!own) return;
  const ImportedSymbolIndex symbols(own);
  ForEachChild(design, Type_SymbolInstance, [&](const Tower* instance) {
    if (!HasChild(instance, kTypeAttributeGroup)) return;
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
