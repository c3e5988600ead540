// The preview of a macro block in dialogs 1208 and 1209: the display items of
// the block's items (drawn by draw/display_preview.h).
#include "draw/display_list.h"
#include "objects/display_list_seams.h"
#include "objects/type_codes.h"
#include "pcb/macro_blocks.h"
#include "store/scratch_entity.h"
#include "store/tower.h"

// Builds each item of the block in a scratch design just long enough to turn it into a display
// item: a graphic is copied from its payload, a block symbol is built by InsertBlockSymbol, and
// the result goes on the list and is deleted from the scratch again. Items of other types are
// passed over. A block without an entity gives an empty list.
DisplayList* BuildMacroBlockPreview(const Tower* design, const Tower* block, int* designated) {
  if (designated) *designated = 0;
  DisplayList* list = NewDisplayList();
  Tower* scratch = list && TowerEntity(block) ? NewScratchEntity() : nullptr;
  Tower* items = scratch ? GetAllChildrenTower(block) : nullptr;
  while (items) {
    const Entity* e = FindNextEntity(items);
    if (!e) break;
    Tower* built = nullptr;
    if (IsMacroBlockGraphicType(e->typeCode)) {
      built = InsertEntity(scratch, e->payloadSize, e->typeCode, EntityPayload(e));
    } else if (e->typeCode == kTypeMacroBlockSymbol) {
      MacroBlockSymbolInfo info{};
      Tower* definition = ReadBlockSymbolInfo(items, &info) ? BlockSymbolDefinition(design, items) : nullptr;
      const char* designator = BlockSymbolDesignator(items);
      // Counted before the definition is tested, so a symbol whose definition is gone still counts
      // though nothing is drawn for it.
      if (designated && designator && *designator) ++*designated;
      if (definition) built = InsertBlockSymbol(scratch, {0, 0}, designator, info, items);
      ReleaseTower(&definition);
    }
    if (!built) continue;
    PutEntityOnDisplayList(list, built);
    DeleteEntity(built);
    ReleaseTower(&built);
  }
  ReleaseTower(&items);
  DeleteTopLevelEntity(&scratch);
  return list;
}
