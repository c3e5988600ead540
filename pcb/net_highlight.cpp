#include "pcb/net_highlight.h"

#include <algorithm>
#include <cstdlib>

#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "draw/raster_callbacks.h"
#include "drc/copper_flood.h"
#include "drc/drc_bins.h"
#include "drc/net_connectivity.h"
#include "drc/net_names.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "objects/candidate_menu.h"
#include "objects/info_boxes.h"
#include "objects/item_helper_seams.h"
#include "objects/net_ids.h"
#include "objects/payload_access.h"
#include "objects/view_seams.h"
#include "platform/commctrl.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

// Items that never carry current: kept out of every flood.
constexpr std::uint32_t kItemNoFlood = 0x200;
constexpr std::uint32_t kItemNotConducting = 0x84;
// The window state bit that Clear Highlights drops with the highlight.
constexpr std::uint32_t kStateHighlightWalk = 0x4;
// Half the side of the square of view pixels that a cursor hit covers.
constexpr std::int32_t kHitHalfSide = 2;
constexpr std::uint32_t kConflictInfoBoxKind = 1;
constexpr int kStatusNetPart = 3;

CurrentWindowData* Window() { return ActiveWindowData; }
DisplayList* ListOf(const CurrentWindowData* w) { return w ? static_cast<DisplayList*>(w->Display) : nullptr; }

HWND ActiveDocumentWindow() {
  return MDIClientWindow ? reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

void Beep() { MessageBeep(MB_ICONEXCLAMATION); }

// A pin the flood reaches: a conflict when it belongs to another net than
// the one held, marked where the pin lies; with recording its net and node
// become the held ones.
void MeetPin(const DisplayItem* item, CopperFlood& flood) {
  std::uint32_t net = 0;
  std::uint32_t node = 0;
  GetItemNetNode(item, &net, &node);
  if (flood.netId && net != flood.netId) {
    const CurrentWindowData* w = Window();
    if (Tower* box = w ? CreateInfoBox(w->design, "Net Conflict", kConflictInfoBoxKind) : nullptr) {
      AddInfoBoxBoxCentre(box, &item->box);
      PlaceCheckMarkerLabel(box);
      ReleaseTower(&box);
    }
    flood.conflict = true;
  }
  if (flood.record) {
    flood.netId = net;
    flood.nodeId = node;
  }
}

// The first steps on reaching a member: 1 when the flood goes on from it.
bool Enter(DRCMember* member, CopperFlood& flood) {
  member->visited = 1;
  DisplayItem* item = member->item;
  if (!item || (item->flags & (kItemNoFlood | kItemNotConducting))) return false;
  if (item->flags & kItemPinPart) MeetPin(item, flood);
  if (flood.highlight) {
    HighlightDisplayItem(item);
    if (Entity* e = TowerEntity(item->entity)) e->flags |= kEntityHighlighted;
    if (CurrentWindowData* w = Window()) w->StateFlags |= kStateNetItemsHighlighted;
  }
  return true;
}

bool EnterHook(DRCMember* member, void* context) { return Enter(member, *static_cast<CopperFlood*>(context)); }

// The highlight entries of the design.
void DeleteHighlightEntries(const Tower* design) { DeleteChildEntities(design, kTypeNetHighlightEntry); }

void SetHighlightEntry(const Tower* design, std::uint32_t netId, std::uint32_t nodeId) {
  DeleteHighlightEntries(design);
  const NetHighlightEntry entry{0, 0, 0xFFFF, 0, netId, nodeId};
  Tower* t = InsertEntity(design, sizeof entry, kTypeNetHighlightEntry, &entry);
  ReleaseTower(&t);
}

void RestoreColours() { UnhighlightNetItems(ListOf(Window())); }

// Builds the copper index of the active board; false without a display list.
bool BuildIndex() {
  CurrentWindowData* w = Window();
  if (!ListOf(w)) return false;
  ClearDRCBins();
  BuildDRCBins(ListOf(w), &w->layerTable);
  return true;
}

void ShowNetName(std::uint32_t netId) {
  if (!StatusBarWindow) return;
  const char* name = GetNetNameFromId(netId);
  SendMessageA(StatusBarWindow, SB_SETTEXT, kStatusNetPart, reinterpret_cast<LPARAM>(name ? name : ""));
}

// The connection group of a node in a sound Sub Net list; a node outside the
// list stands alone.
std::uint32_t GroupOf(const SubNetList& list, std::uint32_t node) {
  return list.parent && node >= 1 && node <= list.count ? FindSubNetRoot(list, node) : node;
}

bool IsPinOfNet(const DisplayItem* item, std::uint32_t netId, std::uint32_t* node) {
  if (!item || !(item->flags & kItemPinPart)) return false;
  std::uint32_t net = 0;
  GetItemNetNode(item, &net, node);
  return net == netId;
}

// Floods with highlighting from every pin of the net the earlier floods did
// not reach (for a destination, only from pins outside the found group).
// false when one of them ran into another net.
bool FloodPinsOfNet(std::uint32_t netId, const SubNetList* groups, std::uint32_t foundGroup) {
  bool conflict = false;
  for (int layer = 1; layer < kDRCLayerHeads; ++layer) {
    for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next) {
      for (DRCMember* m = cell->first; m; m = m->next) {
        std::uint32_t node = 0;
        if (m->visited || !IsPinOfNet(m->item, netId, &node)) continue;
        if (groups && GroupOf(*groups, node) == foundGroup) continue;
        CopperFlood flood{netId, node, true, true, false};
        FloodConnectedCopper(m, flood);
        conflict = conflict || flood.conflict;
      }
    }
  }
  return !conflict;
}

// Switches the net's highlight off when it is shown (true), else makes it the
// one highlighted net (false).
bool ToggledOff(const Tower* design, std::uint32_t netId, std::uint32_t nodeId) {
  if (FindNetHighlight(netId)) {
    DeleteHighlightEntries(design);
    RestoreColours();
    return true;
  }
  SetHighlightEntry(design, netId, nodeId);
  return false;
}

// A conflict met while a net was being highlighted leaves no highlight.
void DropConflictingHighlight(const Tower* design) {
  DeleteHighlightEntries(design);
  RestoreColours();
  Beep();
}

// Builds the copper index and lets the user pick among the hits: the picked
// member with the index standing, or null after a beep with the index freed.
DRCMember* IndexAndPick(HWND window, const std::vector<DisplayItem*>& hits) {
  if (hits.empty() || !BuildIndex()) {
    Beep();
    return nullptr;
  }
  DRCMember* picked = ChooseCopperAtCursor(window, hits);
  if (!picked) {
    Beep();
    FreeDRCBins();
  }
  return picked;
}

}  // namespace

void RedrawActiveView() {
  if (HWND active = ActiveDocumentWindow()) RedrawView(active);
}

void FloodConnectedCopper(DRCMember* start, CopperFlood& flood) {
  if (!start || start->visited) return;
  CopperFloodHooks hooks;
  hooks.enter = &EnterHook;
  hooks.context = &flood;
  FloodCopper(start, hooks);
}

std::vector<DisplayItem*> CopperHitsAtCursor() {
  CurrentWindowData* w = Window();
  return w ? DisplayHitsAt(w->Cursor) : std::vector<DisplayItem*>{};
}

std::vector<DisplayItem*> DisplayHitsAt(pl3::Point point) {
  std::vector<DisplayItem*> hits;
  CurrentWindowData* w = Window();
  DisplayList* list = ListOf(w);
  if (!list) return hits;
  UpdateViewGlobals();
  pl3::Point at = point;
  pl3::WorldToView(at.x, at.y);
  const pl3::Box area{at.x - kHitHalfSide, at.y - kHitHalfSide, at.x + kHitHalfSide, at.y + kHitHalfSide};
  pl3::Box world = area;
  pl3::ViewBoxToWorld(&world);
  pl3::RasterState& kernel = pl3::g_raster;
  const std::uint8_t savedTarget = kernel.spanTarget;
  pl3::FreePickList();
  pl3::BeginAreaPick(area);
  kernel.spanTarget = pl3::kTargetAreaPick;
  PaintDisplayList(&world, list);
  kernel.spanTarget = savedTarget;
  // The pick list is newest first: drawing order is the reverse.
  for (const pl3::PickListNode* n = pl3::PickList(); n; n = n->next) {
    auto* item = static_cast<DisplayItem*>(n->context[0]);
    if (item && std::find(hits.begin(), hits.end(), item) == hits.end()) hits.insert(hits.begin(), item);
  }
  pl3::FreePickList();
  return hits;
}

DRCMember* ChooseCopperAtCursor(HWND window, const std::vector<DisplayItem*>& hits) {
  std::vector<const Tower*> offered;
  std::vector<DRCMember*> members;
  for (DisplayItem* item : hits) {
    DRCMember* member = FindInDRCBins(item);
    if (!member || member->visited) continue;
    offered.push_back(item->entity);
    members.push_back(member);
    // Everything joined to it is the same group: offered once.
    CopperFlood survey;
    FloodConnectedCopper(member, survey);
  }
  ClearDRCVisitedMarks();
  DRCMember* chosen = nullptr;
  if (members.size() == 1) {
    chosen = members.front();
  } else if (members.size() > 1) {
    const int index = ChooseCandidate(window, offered);
    if (index >= 0) chosen = members[static_cast<std::size_t>(index)];
  }
  return chosen;
}

int HighlightCopperAt(HWND window, std::uint32_t* netId) {
  CurrentWindowData* w = Window();
  DRCMember* picked = w ? IndexAndPick(window, CopperHitsAtCursor()) : nullptr;
  if (!picked) return 0;
  RestoreColours();
  CopperFlood flood{0, 0, true, true, false};
  FloodConnectedCopper(picked, flood);
  if (netId) *netId = flood.netId;
  ToggledOff(w->design, flood.netId, flood.nodeId);
  FreeDRCBins();
  RedrawActiveView();
  return 1;
}

int HighlightNetFromItem(HWND window, const std::vector<DisplayItem*>& hits, int wholeNet) {
  CurrentWindowData* w = Window();
  DRCMember* picked = w ? IndexAndPick(window, hits) : nullptr;
  if (!picked) return 0;
  RestoreColours();
  CopperFlood flood{0, 0, true, wholeNet != 0, false};
  FloodConnectedCopper(picked, flood);
  if (flood.conflict) {
    RestoreColours();
    FreeDRCBins();
    RedrawActiveView();
    Beep();
    return 0;
  }
  if (!flood.netId) {
    Beep();
    RestoreColours();
    FreeDRCBins();
    return 0;
  }
  ShowNetName(flood.netId);
  SubNetList groups;
  Tower* net = GetNetTower(w->design, flood.netId);
  const bool haveGroups = net && EnsureSubNetList(net, &groups);
  ReleaseTower(&net);
  if (ToggledOff(w->design, flood.netId, flood.nodeId)) {
    FreeDRCBins();
    RedrawActiveView();
    return 1;
  }
  // A destination leaves out the pins already joined to the found one; a
  // net without a sound list has every pin standing alone.
  if (!haveGroups) groups = SubNetList{};
  const std::uint32_t foundGroup = GroupOf(groups, flood.nodeId);
  if (!FloodPinsOfNet(flood.netId, wholeNet ? nullptr : &groups, foundGroup)) DropConflictingHighlight(w->design);
  FreeDRCBins();
  return 1;
}

int HighlightNetById(std::uint32_t netId) {
  CurrentWindowData* w = Window();
  if (!w || !BuildIndex()) {
    Beep();
    return 0;
  }
  RestoreColours();
  if (!netId) {
    Beep();
    FreeDRCBins();
    return 0;
  }
  ShowNetName(netId);
  Tower* net = GetNetTower(w->design, netId);
  SubNetList groups;
  if (net) EnsureSubNetList(net, &groups);
  ReleaseTower(&net);
  if (ToggledOff(w->design, netId, 0)) {
    FreeDRCBins();
    RedrawActiveView();
    return 1;
  }
  if (!FloodPinsOfNet(netId, nullptr, 0)) DropConflictingHighlight(w->design);
  FreeDRCBins();
  RedrawActiveView();
  return 1;
}

NetHighlightEntry* FindNetHighlight(std::uint32_t netId) {
  const CurrentWindowData* w = Window();
  if (!w || !w->design) return nullptr;
  Tower* entries = GetChildTower(w->design, kTypeNetHighlightEntry);
  NetHighlightEntry* found = nullptr;
  while (!found && entries) {
    Entity* e = FindNextEntity(entries);
    if (!e) break;
    auto* entry = reinterpret_cast<NetHighlightEntry*>(PayloadOfAtLeast(e, sizeof(NetHighlightEntry)));
    if (entry && entry->netId == netId) found = entry;
  }
  ReleaseTower(&entries);
  return found;
}

NetHighlightEntry* FindEntityNetHighlight(const Tower* entity) {
  return FindNetHighlight(GetEntityNetId(entity, kNetIdFirst));
}

void ClearHighlights(HWND window) {
  CurrentWindowData* w = Window();
  if (!w) return;
  if (w->design) DeleteHighlightEntries(w->design);
  w->StateFlags &= ~kStateNetItemsHighlighted;
  UnhighlightNetItems(ListOf(w));
  w->StateFlags &= ~kStateHighlightWalk;
  if (window) RedrawView(window);
}
