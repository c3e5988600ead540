/*
 * Checks the copper under a click for net conflicts, missing connections and clearances.
 * CheckSelectedNet collects the hits and builds the copper index, PickNetUnderCursor floods from
 * the hits to form groups, and the chosen group goes to CheckPadGroup or, without netted pads,
 * straight to a clearance check. These steps share the index and the visited marks on its members.
 * A group holds plain pointers into that index, so it is usable only until FreeDRCBins runs.
 */
#include "drc/net_check_tool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/consoles.h"
#include "draw/display_list.h"
#include "drc/clearance_check.h"
#include "drc/connection_check.h"
#include "drc/copper_flood.h"
#include "drc/design_rule_check.h"
#include "drc/drc_bins.h"
#include "drc/drc_markers.h"
#include "drc/drc_options.h"
#include "drc/net_connectivity.h"
#include "drc/net_names.h"
#include "edit/drag_frames.h"
#include "edit/pick_hits.h"
#include "edit/picking.h"
#include "edit/picking_tool_seams.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/frame_seams.h"
#include "objects/info_boxes.h"
#include "objects/item_helper_seams.h"
#include "objects/selection_seams.h"
#include "objects/view_seams.h"
#include "pcb/net_editing_seams.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kOptionClearanceCheck = 1007;
// Starts at 1 because a Windows popup menu with TPM_RETURNCMD yields 0 when nothing is chosen, so
// 0 must not name a group.
constexpr UINT kFirstGroupId = 1;

std::uint32_t NetOf(const DRCMember* m) {
  std::uint32_t net = 0, node = 0;
  GetItemNetNode(m->item, &net, &node);
  return net;
}

// The flood's enter hook; false stops the flood from spreading past this member. Keepouts, text
// outlines and unplated holes return before the pad test, so they never join a group. The group is
// null when a flood is wanted for its visited marks alone.
bool EnterCopper(DRCMember* m, void* context) {
  auto* group = static_cast<CopperGroup*>(context);
  const DisplayItem* item = m->item;
  if (item->flags & (kItemKeepout | kItemTextOutline | kItemNonPlated)) return false;
  if (group && IsPadItem(item) && NetOf(m)) {
    group->pads.push_back(m);
    group->hasPads = 1;
  }
  return true;
}

void Beep() { MessageBeep(MB_ICONEXCLAMATION); }

// Ends a check that has run. The index is freed here, so the group's members must not be read
// afterwards.
void FinishCheck(HWND view) {
  RecordDesignChange();
  FreeDRCBins();
  RedrawView(view);
}

// Two pads of different nets in one copper group: marked and logged.
void ReportNetConflict(const DRCMember* first, const DRCMember* other) {
  char text[600];
  // Two names cut to 280 characters plus 27 of fixed text make 587, which fits the 600-byte buffer
  // with its terminator.
  std::snprintf(text, sizeof text, "Net conflict between %.280s and %.280s.", GetNetNameOrUnknown(NetOf(first)),
                GetNetNameOrUnknown(NetOf(other)));
  const DisplayItem* both[] = {first->item, other->item};
  MarkCheckFinding("Net Conflict", both, 2, ViolationMidpoint(both, 1), kFailureAtPosition, text);
}

// The checks of a group with pads: the connections of its net, then the
// clearances of the copper the check's flood reached.
void CheckPadGroup(HWND view, CopperGroup& group) {
  // Sorting brings the lowest net to the front and the highest to the back, so comparing the two
  // ends detects any mix. For nets 5, 5, 9 the ends differ and the search below stops at the 9.
  // The group must hold at least one pad.
  std::stable_sort(group.pads.begin(), group.pads.end(), ComparePadsByNet);
  const std::uint32_t net = NetOf(group.pads.front());
  if (NetOf(group.pads.back()) != net) {
    const auto other = std::find_if(group.pads.begin(), group.pads.end(),
                                    [net](const DRCMember* m) { return NetOf(m) != net; });
    ReportNetConflict(group.pads.front(), *other);
    FinishCheck(view);
    Beep();
    return;
  }
  // Groups left from earlier work are reset first, so that they do not count as connections in the
  // check below.
  InitNetConnectivityOfNet(net);
  RebuildNetRatsnest(net);
  if (!CheckNetConnections(net)) {
    Beep();
    FinishCheck(view);
    return;
  }
  const CurrentWindowData* w = ActiveWindowData;
  // With the clearance option off, the net passes on its connections alone.
  const int clear = w && IsDRCOptionOn(w->design, kOptionClearanceCheck) ? CheckVisitedClearances() : 1;
  RebuildNetRatsnest(net);
  if (!clear) {
    Beep();
    FinishCheck(view);
    return;
  }
  if (const char* name = GetNetNameFromId(net)) {
    AddConsoleMessage(ActiveConsolePane(), kConsoleDRC, 0, 0, 0, 0, "Net '%s' passed DRC.", name);
  } else {
    AddConsoleMessage(ActiveConsolePane(), kConsoleDRC, 0, 0, 0, 0, "Net passed DRC.");
  }
  FinishCheck(view);
}

}  // namespace

void FloodCopper(DRCMember* member, CopperGroup* group) {
  FloodCopper(member, CopperFloodHooks{EnterCopper, nullptr, group});
}

// Two unconnected pieces of one net give a single entry, which is enough because the connection
// check goes by net number. Pads are still in flood order here, as sorting waits until a group is
// chosen.
int IsNewPadGroup(const CopperGroup& group, const std::vector<std::unique_ptr<CopperGroup>>& groups) {
  if (group.pads.empty()) return 1;
  const std::uint32_t net = NetOf(group.pads.front());
  for (const auto& taken : groups)
    if (!taken->pads.empty() && NetOf(taken->pads.front()) == net) return 0;
  return 1;
}

bool ComparePadsByNet(const DRCMember* a, const DRCMember* b) { return NetOf(a) < NetOf(b); }

std::unique_ptr<CopperGroup> PickNetUnderCursor(HWND view, const HitEntry* hits,
                                                const std::vector<DisplayItem*>& items) {
  POINT cursor{};
  GetCursorPos(&cursor);
  HMENU menu = CreatePopupMenu();
  std::vector<std::unique_ptr<CopperGroup>> groups;
  std::size_t index = 0;
  // The index advances in the loop header so that a skipped hit still keeps hits and items in
  // step.
  for (const HitEntry* hit = hits; hit; hit = hit->next, ++index) {
    DRCMember* m = index < items.size() ? FindInDRCBins(items[index]) : nullptr;
    // A visited member was reached by the flood of an earlier hit, so its copper has already been
    // considered.
    if (!m || m->visited) continue;
    auto group = std::make_unique<CopperGroup>();
    group->start = m;
    FloodCopper(m, group.get());
    if (!IsNewPadGroup(*group, groups)) continue;
    char* description = DescribeObject(hit->item);
    const char* what = description ? description : "";
    std::string label;
    if (group->pads.empty()) {
      label = std::string(what) + " (No net)";
    } else {
      label = std::string(what) + " (" + GetNetNameOrUnknown(NetOf(group->pads.front())) + ")";
    }
    // The label has copied the text by now; `what` points into the description and is dead after
    // this.
    std::free(description);
    // The id is taken before the group is stored, so id 3 belongs to groups[2]; dropped groups
    // leave no gap.
    if (menu) AppendMenuA(menu, MF_STRING, kFirstGroupId + groups.size(), label.c_str());
    groups.push_back(std::move(group));
  }
  // The floods above left their marks; a later flood from the chosen start needs them cleared.
  ClearDRCVisitedMarks();
  std::unique_ptr<CopperGroup> chosen;
  if (groups.size() == 1) {
    chosen = std::move(groups.front());
  } else if (groups.size() > 1 && menu) {
    const auto id = static_cast<UINT>(TrackOwnerDrawnPopupMenu(menu, TPM_RETURNCMD, cursor.x, cursor.y, view));
    if (id >= kFirstGroupId && id < kFirstGroupId + groups.size()) chosen = std::move(groups[id - kFirstGroupId]);
  }
  if (menu) DestroyOwnerDrawnMenu(menu);
  return chosen;
}

void CheckSelectedNet(HWND view, pl3::Point point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  SetViolationMarkersUnlimited();
  CurrentHitList = FreeHitList(CurrentHitList);
  ClearFoundFlags(w->design);
  const POINT pixel = WorldToClientPixel(*w, point);
  const std::int32_t x = pixel.x, y = pixel.y;
  std::vector<DisplayItem*> items;
  HitEntry* hits = CollectDisplayHitsInArea({x, y, x, y}, &items);
  FillNetFlagTable(1);
  if (!hits) {
    Beep();
    return;
  }
  FreeDRCBins();
  ClearDRCBins();
  BuildDRCBins(static_cast<const DisplayList*>(w->Display), &w->layerTable);
  std::unique_ptr<CopperGroup> group = PickNetUnderCursor(view, hits, items);
  FreeHitList(hits);
  if (!group) {
    Beep();
    FreeDRCBins();
    return;
  }
  // Reached only once a group is chosen, so a dismissed menu leaves the existing info boxes alone.
  DeleteInfoBoxes(w->design, 1);
  if (group->hasPads) {
    CheckPadGroup(view, *group);
    return;
  }
  // Picking cleared the marks, so the group's copper is flooded again to mark what the clearance
  // check covers.
  FloodCopper(group->start, nullptr);
  if (!CheckVisitedClearances()) Beep();
  FinishCheck(view);
}

// Without a button record the click position comes from the active window, so one of the two must
// exist.
void CheckSelectedNet(HWND window, ButtonRecord* button) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!button && !w) return;
  CheckSelectedNet(window, button ? button->MouseWorld : w->Button.MouseWorld);
}
