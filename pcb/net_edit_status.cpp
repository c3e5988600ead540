// The net-editing tool's record and the status bar's text of its step, in a
// file of their own: the status bar's source at start-up reads the text
// without the tool's editing of the netlist.
#include <cstdio>

#include "draw/display_list.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "pcb/net_edit_tool.h"
#include "store/tower.h"

// Checks and describes the state of the net-editing tool for the tool itself and for the status
// bar. A record is read as a net edit only when its type says so, so another tool's pending record
// gives an empty status text. The record holds plain pointers to display items, which is why a pad
// is looked up with IsLivePadItem before its name is used.
NetEditPayload* NetEditOf(EntityRecord* record) {
  if (!record || record->header.recordType != kNetEditToolType) return nullptr;
  return reinterpret_cast<NetEditPayload*>(record->payload);
}
const NetEditPayload* NetEditOf(const EntityRecord* record) { return NetEditOf(const_cast<EntityRecord*>(record)); }

// Climbs from the pad to its symbol instance and takes the newest designator there; null when a
// step fails. The caller does not own the text.
const char* PadDesignator(const PinLabelItem* pad) {
  if (!pad || !pad->head.entity) return nullptr;
  Tower* instance = GetEnclosingTower(pad->head.entity, Type_SymbolInstance);
  Tower* group = instance ? NewestChildTower(instance, Type_Designator) : nullptr;
  const char* text = group ? GetDesignatorText(group) : nullptr;
  ReleaseTower(&group);
  ReleaseTower(&instance);
  return text;
}

// Compares addresses without reading the pad, so a pointer to an item that has since been freed
// may be passed.
int IsLivePadItem(const PinLabelItem* pad) {
  DisplayList* list = ActiveWindowData ? static_cast<DisplayList*>(ActiveWindowData->Display) : nullptr;
  if (!pad || !list) return 0;
  for (DisplayNode* n = list->lists[DisplayList_PinLabels]; n; n = n->next)
    if (n->item == &pad->head) return 1;
  return 0;
}

const char* NetEditStatusText() {
  const CurrentWindowData* w = ActiveWindowData;
  const NetEditPayload* e = w ? NetEditOf(w->PendingRecord) : nullptr;
  // Each call that names a pad overwrites this buffer. Two names of 255 characters and 31 fixed
  // ones make 541, which fits with the terminator.
  static char text[600];
  if (!e) return "";
  const PinLabelItem* first = IsLivePadItem(e->firstPad) ? e->firstPad : nullptr;
  switch (e->operation) {
    case NetEdit_AddFirst: return "Select node to start adding from";
    case NetEdit_AddNext:
      if (!first) return "Select node to add";
      std::snprintf(text, sizeof text, "Select node to add to \"%.255s\" pin \"%.255s\"",
                    PadDesignator(first) ? PadDesignator(first) : "", first->labelText);
      return text;
    case NetEdit_Remove: return "Select node to remove";
    case NetEdit_Rename: return "Select net to rename";
    default: return "";
  }
}
