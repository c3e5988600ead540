// A placed symbol built from a macro block's symbol record, and the macro
// block tool.
#include "edit/placed_symbol_parts.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "pcb/macro_blocks.h"
#include "store/tower.h"

namespace {

// The macro block tool's insert type, and the window flag it clears.
constexpr std::uint8_t kMacroBlockInsertType = 64;
constexpr std::uint32_t kMacroBlockToolClearedFlag = 0x40;

// The attribute groups of the source whose values the design's netlist has
// for the designator.
void AddNetlistAttributes(const Tower* instance, const Tower* source, const char* designator, pl3::Box& running) {
  const CurrentWindowData* w = ActiveWindowData;
  Tower* netlist = w && w->design ? NewestChildTower(w->design, Type_NetHierGroup) : nullptr;
  Tower* imported = netlist ? FindImportedSymbol(netlist, designator) : nullptr;
  if (imported && source) AddImportedAttributeGroups(instance, source, imported, running);
  ReleaseTower(&imported);
  ReleaseTower(&netlist);
}

}  // namespace

Tower* InsertBlockSymbol(const Tower* target, pl3::Point position, const char* designator,
                         const MacroBlockSymbolInfo& info, const Tower* source) {
  Tower* instance = TowerEntity(target) ? InsertEmptyEntity(target, Type_SymbolInstance) : nullptr;
  if (!instance) return nullptr;
  AddVersionRecord(instance, kSymbolInstanceVersion);
  const SymbolInstanceInfo own{info.flags, info.definition};
  AddPlacedRecord(instance, Type_SymbolInstanceInfo, own);
  pl3::Box running{};
  // A definition that is gone has no box (and no message: the block's
  // clean-up tells the user of such symbols).
  if (Tower* definition = GetInfoSymbolDef(reinterpret_cast<const std::uint8_t*>(&own))) {
    GetItemBox(definition, &running);
    ReleaseTower(&definition);
  }
  pl3::Transform placed = info.transform;
  placed.tx += position.x;
  placed.ty += position.y;
  AddPlacedRecord(instance, Type_Transform, placed);
  AddPadStackInstanceInfos(instance);
  if (!designator || !*designator) return instance;

  Tower* group = InsertEmptyEntity(instance, Type_Designator);
  AddPlacedText(group, Type_DesignatorString, designator);
  DesignatorInfo shown = info.designatorInfo;
  shown.flags &= static_cast<std::uint16_t>(~kDesignatorSizeIndexed);
  GrowPlacedBox(running, AddShownCopyRecords(group, Type_DesignatorData, Type_DesignatorInfo,
                                             &info.designatorTransform, &shown));
  AddPlacedRecord(group, Type_BoundingBox, running);
  ReleaseTower(&group);
  AddNetlistAttributes(instance, source, designator, running);
  return instance;
}

void SelectMacroBlockTool() {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->EditMode != 0) return;
  w->ViewFlags &= ~kMacroBlockToolClearedFlag;
  w->InsertType = kMacroBlockInsertType;
  w->ClickState = 0;
}
