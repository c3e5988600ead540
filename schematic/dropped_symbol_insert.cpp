// A schematic symbol definition dropped on a schematic window, already
// loaded, checked and frozen by the drop: an ordinary symbol joins the
// Component Bin pane and its insertion begins; a net-name graphic asks for
// the net name and starts placing a graphic net name that draws it. A file of
// its own: the window's tests record this call.
#include "edit/locator_insertion.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/locator_dispatch.h"
#include "objects/editor_seams.h"
#include "schematic/component_bin_seams.h"
#include "schematic/schematic_drop_seams.h"
#include "schematic/symbol_loading.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kMenuSymbol = 12;
constexpr std::uint32_t kMenuSpecialSymbol = 34;

int BeginGraphicNetName(HWND window, CurrentWindowData& block, const Tower* definition) {
  char name[kNetNameBufferSize] = {};
  if (!ShowNetNameDialog(name) || !name[0]) return 0;
  StartLocatorAt(window, block, kLocatorGraphicNetName, block.Cursor);
  NameGraphicNetNameLocator(window, block, name, definition);
  return 1;
}

}  // namespace

int InsertDroppedSchematicSymbol(HWND window, CurrentWindowData& block, Tower* definition) {
  if (!TowerEntity(definition)) return 0;
  if (IsNetNameGraphicSymbol(definition)) return BeginGraphicNetName(window, block, definition);
  ComponentBinAddDefinition(definition);
  if (!LoadAndInsertSymbol(window, block.design, definition)) return 0;
  SetSelectionAndOptionsMenus(IsSpecialFunctionSymbol(definition) ? kMenuSpecialSymbol : kMenuSymbol);
  return 1;
}
