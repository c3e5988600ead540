// Delete Netlist, after the command has checked the option and asked: in a
// file of its own, since the command handler's tests bring their own.
#include "draw/display_list.h"
#include "edit/window_data.h"
#include "objects/console_seams.h"
#include "objects/net_ids.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/netlist_edits.h"
#include "pcb/pcb_command_seams.h"
#include "store/tower.h"

// Empties the netlist but keeps its holders: the netlist group stays without nets, and each
// imported symbol stays without nodes. The pad items and the placed pins are then cleared of net
// and node ids, and the items of their net name too, so that none refers to a deleted net. The
// redraw comes after these steps, when the items already show the new state.
void DeleteNetlist() {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  if (Tower* netlist = OpenNetlist(w->design)) {
    DeleteChildEntities(netlist, Type_Net);
    Tower* symbols = GetChildTower(netlist, Type_ImportedSymbol);
    while (symbols && FindNextEntity(symbols)) {
      // The walk's own Tower serves as the parent of the delete, so its last level is first marked
      // as positioned.
      LastLevel(symbols).flags |= kLevelPositioned;
      DeleteChildEntities(symbols, Type_ImportedNetNodeHier);
    }
    ReleaseTower(&symbols);
    ReleaseTower(&netlist);
  }
  if (auto* list = static_cast<DisplayList*>(w->Display))
    for (DisplayNode* n = list->lists[DisplayList_PinLabels]; n; n = n->next)
      if (n->item && n->item->kind == Type_PadStackInstanceInfo) SetPadItemNet(ItemAs<PinLabelItem>(n->item), 0, 0, nullptr);
  Tower* instances = GetChildTower(w->design, Type_SymbolInstance);
  while (instances && FindNextEntity(instances)) {
    LastLevel(instances).flags |= kLevelPositioned;
    Tower* pins = GetChildTower(instances, Type_PadStackInstanceInfo);
    while (pins && FindNextEntity(pins)) SetPinNet(pins, 0, 0);
    ReleaseTower(&pins);
  }
  ReleaseTower(&instances);
  RedrawView(w->Window);
  AddConsoleMessage(static_cast<ConsolePane*>(w->Console), 5, 0, 0, 0, 4, "Netlist has been deleted.");
}
