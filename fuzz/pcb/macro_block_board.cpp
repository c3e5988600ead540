/*
 * Sets up a PCB window block by hand, without creating a window, and makes it the active one.
 * NewMacroBlockBoard fills in layers, design and display list, then generates a two-pad
 * definition, labels its pads and records the item path and library on it. The store is started
 * once per process but every board is new, so each needs its own FreeMacroBlockBoard.
 */
#include "fuzz/pcb/macro_block_board.h"

#include "draw/display_list.h"
#include "edit/placed_symbol_parts.h"
#include "edit/window_data.h"
#include "objects/layer_table.h"
#include "objects/pad_names.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "app/application_globals.h"
#include "pcb/board_generator.h"
#include "platform/gdi.h"
#include "store/document_filing.h"
#include "store/node_pool.h"
#include "store/scratch_entity.h"
#include "store/tower.h"

namespace {

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  pl3::SetScreenSize(320, 240);
  InitTowerStore();
  RegisterProgramWalkHandlers();
}

void SetLayer(CurrentWindowData& w, std::uint8_t layer, std::uint16_t kind, std::uint32_t bit, std::uint8_t opposite) {
  LayerRecord& r = w.layerTable.layers[layer];
  r.flags = kLayerPresent | kLayerVisible;
  r.kind = kind;
  r.planeBit = bit;
  r.oppositeLayer = opposite;
}

}  // namespace

CurrentWindowData* NewMacroBlockBoard() {
  StartOnce();
  auto* w = new CurrentWindowData(kEditorPcb);
  // No layer has an opposite at first; only the four set below are paired, top with bottom.
  for (auto& r : w->layerTable.layers) r.oppositeLayer = kNoOppositeLayer;
  SetLayer(*w, Layer_Top, LayerKind_Copper, 0x1, Layer_Bottom);
  SetLayer(*w, Layer_Bottom, LayerKind_Copper, 0x2, Layer_Top);
  SetLayer(*w, Layer_TopSilkscreen, LayerKind_Silkscreen, 0x8, Layer_BottomSilkscreen);
  SetLayer(*w, Layer_BottomSilkscreen, LayerKind_Silkscreen, 0x80, Layer_TopSilkscreen);
  w->Zoom = 1;
  w->design = NewTopLevelEntity(Type_PCB);
  w->Display = NewDisplayList();
  ActiveWindowData = w;
  Tower* definition = GeneratePadDefinition(w->design, {{0, 0}, {3657600, 0}});
  Tower* pads = GetChildTower(definition, Type_PadStackInstanceHier);
  // Labels go out in the order the walk finds the pads: the first found becomes "2" and the next
  // "1", so the older pad is number 1.
  const char* labels[] = {"2", "1"};  // newest first
  for (const char* label : labels) {
    if (!pads || !FindNextEntity(pads)) break;
    // The flags are written to a duplicate, so the Tower that the walk continues from keeps its
    // own.
    Tower* pad = DuplicateTower(pads);
    LastLevel(pad).flags = kLevelLast | kLevelPositioned;
    SetPadLabel(pad, label);
    ReleaseTower(&pad);
  }
  ReleaseTower(&pads);
  AddPlacedText(definition, kRecordItemPath, kFuzzSymbolItem);
  AddPlacedText(definition, kRecordLibraryName, kFuzzSymbolLibrary);
  ReleaseTower(&definition);
  return w;
}

// Newest means that after another definition is inserted, this returns that one instead.
Tower* BoardDefinition(const CurrentWindowData& block) { return NewestChildTower(block.design, Type_SymbolDefinition); }

void FreeMacroBlockBoard(CurrentWindowData* block) {
  if (!block) return;
  if (ActiveWindowData == block) ActiveWindowData = nullptr;
  FreeDisplayList(static_cast<DisplayList*>(block->Display));
  // Cleared so that FreeWindowData below cannot reach the list just freed.
  block->Display = nullptr;
  DeleteTopLevelEntity(&block->design);
  FreeWindowData(*block);  // the drawing kernel lets go of the block's view too
  delete block;
}
