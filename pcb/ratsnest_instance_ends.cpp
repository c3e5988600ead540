// The ends of the rubber band at the pins of a placed symbol whose selection
// ghost is drawn: a cross in XOR at each of its moving pins, where the
// rubber-band lines of its nets meet it, drawn and erased with the ghost.
// They follow the ratsnest's "show crosses" setting. Kept in a file of its
// own so that a test recording ghosts links its own.
#include "draw/ghost_pens.h"
#include "draw/ghost_seams.h"
#include "edit/window_data.h"
#include "geometry/view_mapping.h"
#include "pcb/ratsnest.h"
#include "pcb/ratsnest_work.h"
#include "platform/gdi.h"

namespace {

constexpr std::int32_t kCrossHalf = 292608;  // 8 thou each way

void Stroke(HDC dc, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  pl3::WorldToView(x0, y0);
  pl3::WorldToView(x1, y1);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// A moving point belongs to the instance when the instance is the symbol
// that started moving or the working copy that places it.
bool BelongsTo(const RatsMovingPoint& m, const Entity* instance) {
  return m.entity == instance || (m.placer && TowerEntity(m.placer) == instance);
}

}  // namespace

void DrawInstanceRatsnestEnds(void* dc, const Tower* instance, pl3::Point) {
  CurrentWindowData* w = RatsnestWindow();
  const Entity* entity = TowerEntity(instance);
  if (!w || !dc || !entity || !w->Ratsnest.state) return;
  if (!(w->RatsnestDisplay[kRatsFlags] & kRatsShowCrosses)) return;
  RatsnestState& s = *w->Ratsnest.state;
  HDC hdc = static_cast<HDC>(dc);
  SetXorPen(dc, 0, kGhostYellow);
  for (const RatsMovingPoint& m : s.moving) {
    if (!BelongsTo(m, entity)) continue;
    const RatsNetWork* work = FindNetWork(s, m.netId);
    if (!work || m.point >= work->points.size()) continue;
    const RatsWorkPoint& p = work->points[m.point];
    Stroke(hdc, p.x - kCrossHalf, p.y - kCrossHalf, p.x + kCrossHalf, p.y + kCrossHalf);
    Stroke(hdc, p.x - kCrossHalf, p.y + kCrossHalf, p.x + kCrossHalf, p.y - kCrossHalf);
  }
  RestoreXorPen(dc);
}
