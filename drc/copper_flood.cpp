#include "drc/copper_flood.h"

#include <vector>

#include "draw/display_list.h"
#include "drc/drc_bins.h"
#include "drc/primitive_gap.h"
#include "platform/session_end.h"

namespace {

// One level of the walk: the member being spread from, its candidates (the
// members near it in the order a walk of its layer's cells meets them, kept
// in the flood's shared stack of candidates) and how far they are tried, and
// the ring being walked after a touching member.
struct Frame {
  DRCMember* m;
  std::size_t next;    // the next candidate to try
  std::size_t end;     // one past its last candidate
  std::size_t begin;   // its first candidate: the stack is cut back to it when the frame ends
  DRCMember* ringOf;   // the touching member whose other layers are being walked
  DRCMember* ring;     // the next of them to try
};

// The next candidate of the frame that is not visited, not m and touching
// it; null when they are all tried.
DRCMember* NextTouching(Frame& f, const std::vector<DRCMember*>& candidates) {
  const DisplayItem* item = f.m->item;
  while (f.next < f.end) {
    DRCMember* x = candidates[f.next++];
    if (x->visited || x == f.m) continue;
    if (GetPrimitiveGap(item, x->item) != 0) continue;
    return x;
  }
  return nullptr;
}

}  // namespace

void FloodCopper(DRCMember* start, const CopperFloodHooks& hooks) {
  std::vector<Frame> frames;
  std::vector<DRCMember*> candidates;
  // One conductor of a large board can take seconds to walk: the session's
  // end leaves it part-way, the work that asked for it being stopped too.
  bool ending = false;
  const auto enter = [&](DRCMember* m) {
    m->visited = 1;
    // A look costs a read; listing the neighbours of one member can take
    // long on a dense board.
    if (pl3::SessionEndRequested()) ending = true;
    if (ending) return;
    if (hooks.enter && !hooks.enter(m, hooks.context)) return;
    const std::size_t begin = candidates.size();
    AppendNearDRCMembers(m->layer, m->item->box, &candidates);
    frames.push_back({m, begin, candidates.size(), begin, nullptr, nullptr});
  };
  enter(start);
  // The start's own other layers are walked first, as a touching member's are.
  if (!frames.empty() && hooks.followRings) {
    frames[0].ringOf = start;
    frames[0].ring = start->ring;
  }
  while (!frames.empty() && !ending) {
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
    DRCMember* x = NextTouching(frames[top], candidates);
    if (!x) {
      candidates.resize(frames[top].begin);
      frames.pop_back();
      continue;
    }
    if (hooks.touch) hooks.touch(frames[top].m, x, hooks.context);
    frames[top].ringOf = hooks.followRings ? x : nullptr;
    frames[top].ring = hooks.followRings ? x->ring : nullptr;
    if (!x->visited) enter(x);
  }
}
