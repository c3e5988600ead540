// "Edit Symbol Attributes" on a board (F7, or the Symbols menu's tool and a
// click): the attributes of the placed symbol nearest the cursor in the
// "Edit Symbol Attributes - <designator>" dialog, an OK one undo step; the
// netlist's component of the symbol's designator then takes the values the
// symbol now carries. The dialog lists the values the netlist gives the part
// as well as the symbol's own, so that a part placed from the netlist, which
// carries none of its own, does not show an empty list.
#include <string>
#include <utility>
#include <vector>

#include "app/symbol_attribute_commands.h"
#include "edit/picking_tool_seams.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/entity_copy.h"
#include "objects/item_picking.h"
#include "objects/netlist_attributes.h"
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
  // The netlist's values the symbol lacks are shown as its own rows; a
  // dialog that changes nothing takes them away again, and Undo of one that
  // changes them gives back the symbol without them.
  Tower* asItWas = CopyAndInsertEntity(w->design, instance, nullptr);
  std::vector<Tower*> shown;
  for (const auto& [name, value] : NetlistAttributesNotOn(instance))
    if (Tower* attribute = SetUserAttribute(instance, name.c_str(), value.c_str())) shown.push_back(attribute);
  const char* designator = GetInstanceDesignatorText(instance);
  const std::string caption =
      std::string("Edit Symbol Attributes") + (designator && *designator ? std::string(" - ") + designator : "");
  // The netlist's component takes the values in the same undo step, so that
  // Undo gives it back its own.
  if (EditSymbolAttributesWithUndo(window, w, instance, caption.c_str(), asItWas,
                                   &SyncImportedSymbolAttributesInStep)) {
    RecordDesignChange();
  } else {
    for (Tower* attribute : shown) DeleteEntity(attribute);
  }
  for (Tower*& attribute : shown) ReleaseTower(&attribute);
  if (asItWas) DeleteEntity(asItWas);
  ReleaseTower(&asItWas);
  ReleaseTower(&instance);
}
