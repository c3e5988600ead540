// The records of a macro block read and written within their payloads.
#include <cstring>

#include "edit/placed_symbol_parts.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "pcb/macro_blocks.h"
#include "store/tower.h"

// Gives typed access to the records under a macro block and its symbols, going from a Tower on the
// parent to the child's payload. The checks on type and length sit here, so callers get null, 0 or
// no change for a record that does not fit. This function copies a search's Tower and overwrites
// the flags of its last level, so the copy stands on the found entity while the search moves on.
Tower* FoundItemTower(const Tower* search) {
  Tower* copy = DuplicateTower(search);
  if (!copy) return nullptr;
  LastLevel(copy).flags = kLevelLast | kLevelPositioned;
  MarkTowerPathPositioned(copy);
  return copy;
}

// One search Tower moves along all the children, so each find is copied before the next step. An
// entry is null where that copy failed.
std::vector<Tower*> ChildItems(const Tower* t) {
  std::vector<Tower*> children;
  Tower* search = TowerEntity(t) ? GetAllChildrenTower(t) : nullptr;
  while (search && FindNextEntity(search)) children.push_back(FoundItemTower(search));
  ReleaseTower(&search);
  return children;
}

bool IsMacroBlockGraphicType(std::uint16_t type) {
  return (type >= 1 && type <= 10) || type == 19 || type == 35 || (type >= 41 && type <= 45) || type == 49;
}

void MarkExplicitSize(const Tower* item) {
  Entity* e = TowerEntity(item);
  if (!e || !IsMacroBlockGraphicType(e->typeCode)) return;
  if (auto* head = reinterpret_cast<GraphicHead*>(PayloadOfAtLeast(e, sizeof(GraphicHead))))
    head->sizeFlags = static_cast<std::uint16_t>((head->sizeFlags & ~kSizeByIndex) | kSizeCustom);
}

std::string MacroBlockName(const Tower* block) { return PlacedChildText(block, kTypeMacroBlockName); }

void SetMacroBlockName(const Tower* block, const char* name) {
  // Existing names go first, so the block ends with one name record; a null name is stored as "".
  DeleteChildEntities(block, kTypeMacroBlockName);
  AddPlacedText(block, kTypeMacroBlockName, name ? name : "");
}

const char* BlockSymbolDesignator(const Tower* blockSymbol) {
  return GetNewestChildText(blockSymbol, Type_DesignatorString);
}

int ReadBlockSymbolInfo(const Tower* blockSymbol, MacroBlockSymbolInfo* info) {
  // On 0 *info keeps what it held.
  const std::uint8_t* p = ChildPayloadOfAtLeast(blockSymbol, kTypeMacroBlockSymbolInfo, sizeof *info);
  if (!p) return 0;
  std::memcpy(info, p, sizeof *info);
  return 1;
}

Tower* BlockSymbolDefinition(const Tower* design, const Tower* blockSymbol) {
  MacroBlockSymbolInfo info{};
  if (!ReadBlockSymbolInfo(blockSymbol, &info) || !info.definition) return nullptr;
  Tower* definition = ResolveReferenceUnder(design, info.definition);
  // A reference that leads to another type of entity counts as no definition; the return relies on
  // ReleaseTower setting the pointer to null.
  if (definition && TowerEntity(definition)->typeCode != Type_SymbolDefinition) ReleaseTower(&definition);
  return definition;
}
