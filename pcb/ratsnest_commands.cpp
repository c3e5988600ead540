// Showing and hiding the stored ratsnest: every line (Show All Ratsnests,
// Hide All Ratsnests) and the shown bit of one net.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "app/frame_operation_seams.h"
#include "drc/net_connectivity.h"
#include "edit/pick_hits.h"
#include "edit/picking.h"
#include "edit/picking_tool_seams.h"
#include "edit/placing_seams.h"
#include "edit/window_data.h"
#include "objects/item_helper_seams.h"
#include "objects/net_ids.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/net_info.h"
#include "pcb/ratsnest.h"
#include "pcb/ratsnest_work.h"
#include "platform/user.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

// Walks the nets by moving one tower forward in place, so the same tower serves as the argument
// for each net's line walk. Both ends of a line get the flag here. The nets' own shown bit is left
// alone, so this changes line flags and not what ShowNetRatsnest stores in a net.
void SetAllLinesHidden(bool hidden) {
  CurrentWindowData* w = RatsnestWindow();
  if (!w) return;
  Tower* nets = GetAllNetsTower(w->design);
  while (nets && FindNextEntity(nets)) {
    ForEachLine(nets, [&](RatsNestInfo& line) {
      SetHidden(line.a, hidden);
      SetHidden(line.b, hidden);
    });
  }
  ReleaseTower(&nets);
}

}  // namespace

// ---- Shown nets and hidden lines ------------------------------------------------------------------

void ShowNetRatsnest(std::uint32_t netId, int show) {
  CurrentWindowData* w = RatsnestWindow();
  if (!w) return;
  Tower* net = GetNetTower(w->design, netId);
  if (!net) return;
  // The shown bit lives in the second word of the net's info, and the word's other bits are kept.
  if (std::uint32_t* info = GetNetInfo(net)) info[1] = show ? (info[1] | kNetRatsnestShown) : (info[1] & ~kNetRatsnestShown);
  // Line flags are cleared for either value of show, which leaves no single line hidden from an
  // earlier command.
  ForEachLine(net, [](RatsNestInfo& line) { SetHidden(line.a, false); });
  ReleaseTower(&net);
}

void ShowAllRatsnests() { SetAllLinesHidden(false); }
void HideAllRatsnests() { SetAllLinesHidden(true); }

// Returns 1 when the command was carried out, and 0 for another id or when there is no ratsnest
// window.
int RunRatsnestCommand(UINT id, HWND) {
  if (!RatsnestWindow()) return 0;
  if (id == 2553) ShowAllRatsnests();
  else if (id == 2554) HideAllRatsnests();
  else return 0;
  return 1;
}

