// Moving the rubber band's points with what moves them. Kept in a file of
// its own so that a test of the key commands links its own.
#include "edit/key_command_seams.h"
#include "edit/window_data.h"
#include "pcb/ratsnest.h"
#include "pcb/ratsnest_work.h"

void UpdateMovingPoints() {
  CurrentWindowData* w = RatsnestWindow();
  if (!w || !w->Ratsnest.state) return;
  RatsnestState& s = *w->Ratsnest.state;
  for (const RatsMovingPoint& m : s.moving) {
    RatsNetWork* work = FindNetWork(s, m.netId);
    if (!work || m.point >= work->points.size()) continue;
    const pl3::Point at = PlaceMovingPoint(*w, m);
    work->points[m.point].x = at.x;
    work->points[m.point].y = at.y;
  }
}
