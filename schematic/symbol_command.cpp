// "Symbol..." (2274): the Component Bin dialog over the schematic's
// definitions, or the item chooser when it holds none, and the chosen
// symbol's insertion on the shown page.
#include "edit/window_data.h"
#include "schematic/schematic_records.h"
#include "schematic/schematic_window.h"
#include "schematic/schematic_window_seams.h"
#include "schematic/symbol_loading.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

bool HoldsPlaceableDefinition(const Tower* schematic) {
  Tower* definitions = GetChildTower(schematic, Type_SchematicSymbolDefinition);
  bool any = false;
  while (!any && definitions && FindNextEntity(definitions)) any = !IsNetNameGraphicSymbol(definitions);
  ReleaseTower(&definitions);
  return any;
}

}  // namespace

std::uint32_t ChooseAndInsertSchematicSymbol(HWND window, CurrentWindowData& block) {
  Tower* schematic = SchematicOfBlock(block);
  if (!schematic) return 0;
  // With no definition to list the library's item chooser loads one.
  Tower* chosen = HoldsPlaceableDefinition(schematic) ? RunComponentBinDialog(window, schematic)
                                                      : ChooseSymbolDefinition(window, schematic);
  ReleaseTower(&schematic);
  if (!chosen) return 0;
  // The chooser's windows may have made another block and view current.
  ActiveWindowData = &block;
  UpdateViewGlobals();
  std::uint32_t kind = 0;
  if (LoadAndInsertSymbol(window, block.design, chosen))
    kind = IsSpecialFunctionSymbol(chosen) || IsNetNameGraphicSymbol(chosen) ? kSpecialSymbolMenuKind : kSymbolMenuKind;
  ReleaseTower(&chosen);
  return kind;
}
