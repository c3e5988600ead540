// "Symbol..." (2274): the Component Bin dialog over the schematic's
// definitions, or the item chooser when it holds none, and the chosen
// symbol's insertion on the shown page.
#include "edit/window_data.h"
#include "schematic/schematic_window.h"
#include "schematic/schematic_window_seams.h"
#include "schematic/symbol_loading.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypeDefinition = 25;
constexpr std::uint32_t kMenuSymbol = 12;
constexpr std::uint32_t kMenuSpecialSymbol = 34;

bool HoldsPlaceableDefinition(const Tower* schematic) {
  Tower* definitions = GetChildTower(schematic, kTypeDefinition);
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
  std::uint32_t kind = 0;
  if (LoadAndInsertSymbol(window, block.design, chosen))
    kind = IsSpecialFunctionSymbol(chosen) || IsNetNameGraphicSymbol(chosen) ? kMenuSpecialSymbol : kMenuSymbol;
  ReleaseTower(&chosen);
  return kind;
}
