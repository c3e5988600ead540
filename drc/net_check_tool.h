// The per-net check tool: the user clicks on copper; the copper connected to
// the clicked object is found (the user chooses when several connected
// groups lie under the cursor) and that net's connections and clearances are
// checked at once, with console lines and markers.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/types.h"
#include "platform/win_types.h"

struct DisplayItem;
struct DRCMember;
struct HitEntry;

// The copper one flood reached from a start member, with the pads that
// carry a net, in the order the flood met them.
struct CopperGroup {
  std::uint32_t hasPads = 0;
  DRCMember* start = nullptr;
  std::vector<DRCMember*> pads;
};

// The whole tool at a world point of the view (the seam of the picking
// tools, edit/picking_tool_seams.h, calls it with the click).
void CheckSelectedNet(HWND view, pl3::Point point);
// The copper group under the cursor among the display items just picked:
// one group when the picks lead to one, the user's choice from a popup at
// the cursor when they lead to several, null when none or dismissed.
// `items` holds the display item of each hit, in step with the hit list.
std::unique_ptr<CopperGroup> PickNetUnderCursor(HWND view, const HitEntry* hits, const std::vector<DisplayItem*>& items);
// Floods the touching copper from the member (marking what it reaches);
// pads with a net join the group when one is given.
void FloodCopper(DRCMember* member, CopperGroup* group);
// 1 when the group should be offered: it has no pad, or its first pad's net
// differs from the first pad's net of every group taken so far.
int IsNewPadGroup(const CopperGroup& group, const std::vector<std::unique_ptr<CopperGroup>>& groups);
// The order of pads by their net number.
bool ComparePadsByNet(const DRCMember* a, const DRCMember* b);
