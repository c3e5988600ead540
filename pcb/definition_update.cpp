// "Update Definition..." (2482) on a selected placed symbol: the user loads a
// PCB symbol into the board and it takes the place of the symbol's
// definition; and the frame's entry for the board's symbol commands.
#include "app/frame_operation_seams.h"
#include "edit/engine_seams.h"
#include "edit/placing_seams.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "pcb/library_export_seams.h"
#include "pcb/symbol_definitions.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr UINT kUpdateDefinition = 2482;
constexpr UINT kExportAllSymbols = 2535;

// A copy of the placed symbol the window's selection stands for in the
// design, or null when its first primary item is none.
Tower* SelectedInstance(const CurrentWindowData& w) {
  const SelectionInfo* record = GetFirstPrimarySelection(w.SelectionList);
  const Entity* e = record ? TowerEntity(record->original) : nullptr;
  return e && e->typeCode == Type_SymbolInstance ? DuplicateTower(record->original) : nullptr;
}

}  // namespace

void UpdateSymbolDefinition(Tower* instance) {
  CurrentWindowData* w = ActiveWindowData;
  Tower* current = w && w->design ? GetInstanceSymbolDef(instance) : nullptr;
  if (!current) {
    MessageBeep(MB_ICONEXCLAMATION);
    ReleaseTower(&instance);
    return;
  }
  if (LoadedSymbolDefinition* loaded = LoadAndInsertSymbolDefinition(static_cast<HWND>(w->Window))) {
    ShowSymbolExchange(ExchangeSymbolDefinition(w->design, current, loaded->definition, instance));
    FreeLoadedSymbolDefinition(loaded);
  }
  ReleaseTower(&current);
  ReleaseTower(&instance);
}

int RunBoardSymbolCommand(UINT id, HWND child) {
  if (id == kExportAllSymbols) {
    ExportAllSymbols(child);
    return 0;
  }
  CurrentWindowData* w = ActiveWindowData;
  if (id != kUpdateDefinition || !child || !w || w->editorKind != kEditorPcb) return 0;
  // The selection goes with the operation the command ends: the symbol is
  // taken from it first.
  Tower* instance = SelectedInstance(*w);
  CancelCurrentOperation(child, w);
  if (!instance) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  UpdateSymbolDefinition(instance);
  return 1;
}
