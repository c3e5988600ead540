// The mapping of a netlist's components to the board's symbol definitions,
// and the components as the mapping dialogs list them.
#include "pcb/symbol_mapping.h"

#include <algorithm>
#include <cstring>

#include "edit/status_seams.h"
#include "objects/designators.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "pcb/symbol_definitions.h"
#include "store/tower.h"

namespace {

NodeRef RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

void AddText(const Tower* parent, std::uint16_t code, const char* text) {
  text = text ? text : "";
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
  ReleaseTower(&t);
}

// A Tower positioned on the entity a search has just found.
Tower* PositionedCopy(const Tower* search) {
  Tower* copy = DuplicateTower(search);
  LastLevel(copy).flags = kLevelLast | kLevelPositioned;
  MarkTowerPathPositioned(copy);
  return copy;
}

// The reference of a mapping record, 0 when it is too short to hold one.
std::uint32_t MappingReference(Entity* mapping) {
  const std::uint8_t* p = PayloadOfAtLeast(mapping, 4);
  return p ? ReadU32(p, 0) : 0;
}

// Deletes every mapping of the component; the references they held.
std::vector<std::uint32_t> DeleteMappings(const Tower* importedSymbol) {
  std::vector<std::uint32_t> earlier;
  std::vector<Tower*> doomed;
  Tower* mappings = GetChildTower(importedSymbol, kTypeDefinitionMapping);
  while (mappings) {
    Entity* e = FindNextEntity(mappings);
    if (!e) break;
    earlier.push_back(MappingReference(e));
    doomed.push_back(PositionedCopy(mappings));
  }
  ReleaseTower(&mappings);
  for (Tower*& t : doomed) {
    DeleteEntity(t);
    ReleaseTower(&t);
  }
  return earlier;
}

// Deletes each earlier definition but `keep` that nothing uses any more.
void DeleteUnusedEarlier(const Tower* design, const std::vector<std::uint32_t>& earlier, std::uint32_t keep) {
  for (const std::uint32_t old : earlier) {
    if (old == keep) continue;
    Tower* previous = ResolveReferenceUnder(design, old);
    if (previous && TowerEntity(previous)->typeCode == Type_SymbolDefinition)
      DeleteSymbolDefinitionIfUnused(design, previous);
    ReleaseTower(&previous);
  }
}

bool HasMapping(const Tower* importedSymbol) {
  Tower* mapping = NewestChildTower(importedSymbol, kTypeDefinitionMapping);
  const bool has = mapping != nullptr;
  ReleaseTower(&mapping);
  return has;
}

// The text of a mapping's child, or null.
const char* MappingText(const Tower* importedSymbol, std::uint16_t code) {
  Tower* mapping = NewestChildTower(importedSymbol, kTypeDefinitionMapping);
  const char* text = mapping ? GetNewestChildText(mapping, code) : nullptr;
  ReleaseTower(&mapping);
  return text;
}

bool SameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// The references of the design's Symbol Definitions, sorted.
std::vector<std::uint32_t> DefinitionReferences(const Tower* design) {
  std::vector<std::uint32_t> refs;
  Tower* definitions = GetChildTower(design, Type_SymbolDefinition);
  while (definitions) {
    Entity* e = FindNextEntity(definitions);
    if (!e) break;
    refs.push_back(NodeRefOf(e));
  }
  ReleaseTower(&definitions);
  std::sort(refs.begin(), refs.end());
  return refs;
}

ComponentListItem* NewComponentItem(const Tower* symbol, const char* designator,
                                    const std::vector<std::uint32_t>& definitions) {
  auto* item = new ComponentListItem;
  item->designator = designator;
  if (const char* name = GetImportedSymbolValue(symbol, "NAME")) item->name = name;
  if (const char* value = GetImportedSymbolValue(symbol, "VALUE")) item->value = value;
  const std::uint8_t* mapping = ChildPayloadOfAtLeast(symbol, kTypeDefinitionMapping, 4);
  const std::uint32_t reference = mapping ? ReadU32(mapping, 0) : 0;
  // A mapping whose definition the board no longer holds maps nothing.
  if (reference && std::binary_search(definitions.begin(), definitions.end(), reference)) {
    item->definition = reference;
    item->fileName = FileNameWithoutFolders(MappingText(symbol, Type_FileName));
  }
  item->importedSymbol = PositionedCopy(symbol);
  return item;
}

}  // namespace

std::string FileNameWithoutFolders(const char* path) {
  if (!path) return "";
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return name;
}

int MapComponentToDefinition(const Tower* design, const Tower* importedSymbol, const Tower* definition,
                             const char* fileName, const char* libraryName) {
  if (!design || !TowerEntity(importedSymbol) || !TowerEntity(definition)) return 0;
  if (!VerifySymbolCanBeAssigned(definition, importedSymbol)) return 0;
  const std::vector<std::uint32_t> earlier = DeleteMappings(importedSymbol);
  const std::uint32_t reference = RefOf(definition);
  Tower* mapping = InsertEntity(importedSymbol, sizeof reference, kTypeDefinitionMapping, &reference);
  AddText(mapping, Type_FileName, fileName);
  AddText(mapping, Type_LibraryName, libraryName);
  ReleaseTower(&mapping);
  // The new mapping stands before the earlier definitions are weighed, so a
  // component mapped again to its own definition keeps it.
  DeleteUnusedEarlier(design, earlier, reference);
  return 1;
}

int MapImportedSymbol(const Tower* design, const char* libraryName, const char* fileName, const Tower* definition) {
  if (!design || !TowerEntity(definition)) return 0;
  int fits = 1;
  std::vector<Tower*> named;
  Tower* netlist = NewestChildTower(design, Type_NetHierGroup);
  Tower* symbols = netlist ? GetChildTower(netlist, Type_ImportedSymbol) : nullptr;
  while (symbols && FindNextEntity(symbols)) {
    if (HasMapping(symbols) && SameText(MappingText(symbols, Type_LibraryName), libraryName) &&
        SameText(MappingText(symbols, Type_FileName), fileName))
      named.push_back(PositionedCopy(symbols));
  }
  ReleaseTower(&symbols);
  ReleaseTower(&netlist);
  for (Tower*& symbol : named) {
    if (!MapComponentToDefinition(design, symbol, definition, fileName, libraryName)) {
      // A component whose pins the definition lacks is left unmapped.
      DeleteUnusedEarlier(design, DeleteMappings(symbol), RefOf(definition));
      fits = 0;
    }
    ReleaseTower(&symbol);
  }
  DeleteSymbolDefinitionIfUnused(design, definition);
  return fits;
}

std::vector<ComponentListItem*> CollectComponents(const Tower* design, bool unplacedOnly) {
  std::vector<ComponentListItem*> items;
  const std::vector<std::uint32_t> definitions = DefinitionReferences(design);
  Tower* netlist = design ? NewestChildTower(design, Type_NetHierGroup) : nullptr;
  Tower* symbols = netlist ? GetChildTower(netlist, Type_ImportedSymbol) : nullptr;
  while (symbols && FindNextEntity(symbols)) {
    const char* designator = GetNewestChildText(symbols, Type_ImportedDesignator);
    // A component without a designator cannot be placed or named.
    if (!designator || !*designator) continue;
    if (unplacedOnly && IsDesignatorPlaced(design, designator)) continue;
    items.push_back(NewComponentItem(symbols, designator, definitions));
  }
  ReleaseTower(&symbols);
  ReleaseTower(&netlist);
  std::stable_sort(items.begin(), items.end(), [](const ComponentListItem* a, const ComponentListItem* b) {
    return CompareDesignatorNames(a->designator.c_str(), b->designator.c_str()) < 0;
  });
  return items;
}

void FreeComponentItem(ComponentListItem* item) {
  if (!item) return;
  ReleaseTower(&item->importedSymbol);
  delete item;
}
