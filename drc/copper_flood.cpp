#include "drc/copper_flood.h"

#include <vector>

#include "draw/display_list.h"
#include "drc/drc_bins.h"
#include "drc/primitive_gap.h"

namespace {

// One level of the walk: the member being spread from, where its scan of the
// nearby cells stands, and the ring being walked after a touching member.
struct Frame {
  DRCMember* m;
  DRCCell* cell;       // the cell being scanned
  DRCMember* x;        // the last candidate taken in it, null before the first
  DRCMember* ringOf;   // the touching member whose other layers are being walked
  DRCMember* ring;     // the next of them to try
};

bool Near(const DRCMember* m, const pl3::Box& box) {
  return BoxesOverlapWithMargin(m->item->box, box, kDRCSearchMargin) != 0;
}

DRCCell* NextNearCell(DRCCell* cell, const pl3::Box& box) {
  while (cell && !BoxesOverlapWithMargin(cell->box, box, kDRCSearchMargin)) cell = cell->next;
  return cell;
}

// The next member of the frame's scan that is not visited, not m, near m and
// touching it; null when the scan is done.
DRCMember* NextTouching(Frame& f) {
  const DisplayItem* item = f.m->item;
  while (f.cell) {
    DRCMember* x = f.x ? f.x->next : f.cell->first;
    for (; x; x = x->next) {
      if (x->visited || x == f.m || !Near(x, item->box)) continue;
      if (GetPrimitiveGap(item, x->item) != 0) continue;
      f.x = x;
      return x;
    }
    f.cell = NextNearCell(f.cell->next, item->box);
    f.x = nullptr;
  }
  return nullptr;
}

}  // namespace

void FloodCopper(DRCMember* start, const CopperFloodHooks& hooks) {
  std::vector<Frame> frames;
  const auto enter = [&](DRCMember* m) {
    m->visited = 1;
    if (hooks.enter && !hooks.enter(m, hooks.context)) return;
    frames.push_back({m, NextNearCell(DRCBins.layers[m->layer], m->item->box), nullptr, nullptr, nullptr});
  };
  enter(start);
  // The start's own other layers are walked first, as a touching member's are.
  if (!frames.empty() && hooks.followRings) {
    frames[0].ringOf = start;
    frames[0].ring = start->ring;
  }
  while (!frames.empty()) {
    const std::size_t top = frames.size() - 1;
    if (DRCMember* ringOf = frames[top].ringOf) {
      DRCMember* r = frames[top].ring;
      while (r && r != ringOf && r->visited) r = r->ring;
      if (r && r != ringOf) {
        frames[top].ring = r->ring;
        enter(r);  // may grow the vector: frames[top] is not held across it
        continue;
      }
      frames[top].ringOf = nullptr;
    }
    DRCMember* x = NextTouching(frames[top]);
    if (!x) {
      frames.pop_back();
      continue;
    }
    if (hooks.touch) hooks.touch(frames[top].m, x, hooks.context);
    frames[top].ringOf = hooks.followRings ? x : nullptr;
    frames[top].ring = hooks.followRings ? x->ring : nullptr;
    if (!x->visited) enter(x);
  }
}
