// The ratsnest of one net rebuilt for the net-editing tool (a file of its own:
// the tool's tests answer it with a fake).
#include "edit/window_data.h"
#include "pcb/net_editing_seams.h"
#include "pcb/ratsnest.h"
#include "pcb/ratsnest_work.h"

// After net editing changed one net's nodes, only that net's lines are
// rebuilt, whatever the window had queued.
void RebuildNetRatsnest(std::uint32_t netId) {
  CurrentWindowData* w = RatsnestWindow();
  if (!w) return;
  RatsnestState* s = RatsnestOf(w);
  s->changed.assign(1, RatsChangedNet{netId, 0});
  s->fullRebuild = 0;
  UpdateChangedNetMembersInto(nullptr);
}
