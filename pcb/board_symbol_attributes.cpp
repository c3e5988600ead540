// "Edit Symbol Attributes" on a board (F7, or the Symbols menu's tool and a
// click): the attributes of the placed symbol nearest the cursor in the
// "Edit Symbol Attributes" dialog, an OK one undo step; the netlist's
// component of the symbol's designator then takes the values the symbol
// now carries.
#include <utility>

#include "app/symbol_attribute_commands.h"
#include "edit/picking_tool_seams.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/item_picking.h"
#include "objects/pad_names.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/user.h"
#include "store/tower.h"

void EditBoardSymbolAttributes(HWND window, ButtonRecord* click) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !click) return;
  Tower* found = FindClosestSymbol(click->MouseWorld.x, click->MouseWorld.y, 1);
  Tower* instance = nullptr;
  if (found && TowerEntity(found)->typeCode == Type_SymbolInstance)
    std::swap(instance, found);
  else if (found)
    instance = GetAncestorTower(found, Type_SymbolInstance);
  ReleaseTower(&found);
  if (!instance) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  if (EditSymbolAttributesWithUndo(window, w, instance, "Edit Symbol Attributes")) {
    SyncImportedSymbolAttributes(instance);
    RecordDesignChange();
  }
  ReleaseTower(&instance);
}
