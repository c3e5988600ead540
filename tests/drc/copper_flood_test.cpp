// The flood over touching copper and the neighbour question it asks of the
// copper index, on random boards of tracks, pads, vias, planes and long edges
// over three copper layers, against the plain walk of the layer's cells from
// its head: the same members in the same order, and a flood that enters and
// touches the same members in the same order.
#include "drc/copper_flood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "drc/drc_bins.h"
#include "drc/primitive_gap.h"
#include "platform/session_end.h"
#include "platform/user.h"
#include "tests/drc/drc_fixture.h"

namespace {

using namespace drctest;

// ---- The plain walk -------------------------------------------------------------------------
// The members near a box as a walk of the layer's cells from the head meets
// them.
std::vector<DRCMember*> WalkNear(int layer, const pl3::Box& box) {
  std::vector<DRCMember*> out;
  for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next) {
    if (!BoxesOverlapWithMargin(cell->box, box, kDRCSearchMargin)) continue;
    for (DRCMember* m = cell->first; m; m = m->next)
      if (BoxesOverlapWithMargin(m->item->box, box, kDRCSearchMargin)) out.push_back(m);
  }
  return out;
}

// The flood as it was when it walked the layer's cells from the head for
// every member it entered: the reference the flood must follow step by step.
struct WalkFrame {
  DRCMember* m;
  DRCCell* cell;
  DRCMember* x;
  DRCMember* ringOf;
  DRCMember* ring;
};

DRCCell* WalkNearCell(DRCCell* cell, const pl3::Box& box) {
  while (cell && !BoxesOverlapWithMargin(cell->box, box, kDRCSearchMargin)) cell = cell->next;
  return cell;
}

DRCMember* WalkNextTouching(WalkFrame& f) {
  const DisplayItem* item = f.m->item;
  while (f.cell) {
    DRCMember* x = f.x ? f.x->next : f.cell->first;
    for (; x; x = x->next) {
      if (x->visited || x == f.m || !BoxesOverlapWithMargin(x->item->box, item->box, kDRCSearchMargin)) continue;
      if (GetPrimitiveGap(item, x->item) != 0) continue;
      f.x = x;
      return x;
    }
    f.cell = WalkNearCell(f.cell->next, item->box);
    f.x = nullptr;
  }
  return nullptr;
}

void WalkFlood(DRCMember* start, const CopperFloodHooks& hooks) {
  std::vector<WalkFrame> frames;
  const auto enter = [&](DRCMember* m) {
    m->visited = 1;
    if (hooks.enter && !hooks.enter(m, hooks.context)) return;
    frames.push_back({m, WalkNearCell(DRCBins.layers[m->layer], m->item->box), nullptr, nullptr, nullptr});
  };
  enter(start);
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
        enter(r);
        continue;
      }
      frames[top].ringOf = nullptr;
    }
    DRCMember* x = WalkNextTouching(frames[top]);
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

// ---- What a flood did --------------------------------------------------------------------------

struct Events {
  std::vector<std::string> seen;
  bool stopAtPads = false;
};

std::string Name(const DRCMember* m) {
  return std::to_string(m->item->box.xmin) + "," + std::to_string(m->item->box.ymin) + "/" +
         std::to_string(m->layer) + "k" + std::to_string(m->item->kind);
}

bool Enter(DRCMember* m, void* context) {
  auto* e = static_cast<Events*>(context);
  e->seen.push_back("enter " + Name(m));
  return !(e->stopAtPads && (m->item->flags & kItemPinPart));
}

void Touch(DRCMember* m, DRCMember* x, void* context) {
  static_cast<Events*>(context)->seen.push_back("touch " + Name(m) + " " + Name(x));
}

class CopperFlood : public DrcTest {
 protected:
  void TearDown() override {
    FreeDRCBins();
    DrcTest::TearDown();
  }
  // A board of about `items` pieces of copper over a square `side` wide:
  // short tracks on the three layers, pads, vias, a plane on the bottom layer,
  // and board-long tracks on the inner layer.
  void RandomBoard(std::uint64_t seed, int items, std::int32_t side) {
    Numbers n{seed};
    const auto at = [&] { return static_cast<std::int32_t>(M + n.Below(static_cast<std::uint32_t>(side))); };
    const std::uint8_t layers[3] = {1, 2, 32};
    for (int k = 0; k < items; ++k) {
      const std::uint32_t what = n.Below(20);
      const std::int32_t x = at(), y = at();
      if (what < 14) {
        const std::int32_t length = 50000 + static_cast<std::int32_t>(n.Below(1500000));
        const bool across = n.Below(2) != 0;
        PutTrack(layers[n.Below(3)], x, y, across ? x + length : x, across ? y : y + length,
                 2000 + static_cast<std::int32_t>(n.Below(8000)), n.Below(5), 0);
      } else if (what < 17) {
        PutPad(n.Below(2) ? 1 : 32, x, y, 15000 + static_cast<std::int32_t>(n.Below(20000)), 1 + n.Below(6),
               1 + n.Below(4));
      } else if (what < 19) {
        PutVia(x, y, 12000, 25000);
      } else {
        PutCircle(layers[n.Below(3)], x, y, 5000 + static_cast<std::int32_t>(n.Below(30000)));
      }
    }
    PutPolygon(Type_Plane, 32, {{M, M}, {M + side, M}, {M + side, M + side / 2}, {M, M + side / 2}});
    for (int k = 0; k < 3; ++k) PutTrack(2, M, M + k * side / 3, M + side, M + k * side / 3, 4000);
    FreeDRCBins();
    BuildDRCBins(List(), &window->layerTable);
  }
  std::vector<DRCMember*> AllMembers() {
    std::vector<DRCMember*> all;
    for (int layer = 1; layer <= 32; ++layer)
      for (DRCCell* c = DRCBins.layers[layer]; c; c = c->next)
        for (DRCMember* m = c->first; m; m = m->next) all.push_back(m);
    return all;
  }
  // Every member flooded from in turn when not yet visited, as the checks do,
  // by the flood or by the walk.
  std::vector<std::string> FloodAll(bool reference, bool followRings, bool stopAtPads) {
    ClearDRCVisitedMarks();
    Events events;
    events.stopAtPads = stopAtPads;
    CopperFloodHooks hooks{&Enter, &Touch, &events, followRings};
    for (DRCMember* m : AllMembers()) {
      if (m->visited) continue;
      events.seen.push_back("start " + Name(m));
      if (reference) WalkFlood(m, hooks);
      else FloodCopper(m, hooks);
    }
    return events.seen;
  }
};

TEST_F(CopperFlood, NeighboursComeInTheOrderOfTheWalkOverTheCells) {
  RandomBoard(11, 1500, 30 * M);
  Numbers n{5};
  int asked = 0, found = 0;
  // Every member's own box, then boxes of every size, empty and odd ones, in
  // and beyond the board.
  for (DRCMember* m : AllMembers()) {
    std::vector<DRCMember*> near;
    AppendNearDRCMembers(m->layer, m->item->box, &near);
    ASSERT_EQ(near, WalkNear(m->layer, m->item->box)) << Name(m);
    ++asked;
    found += static_cast<int>(near.size());
  }
  for (int k = 0; k < 400; ++k) {
    const std::int32_t x = M - 2 * M + static_cast<std::int32_t>(n.Below(34 * M));
    const std::int32_t y = M - 2 * M + static_cast<std::int32_t>(n.Below(34 * M));
    const std::int32_t w = static_cast<std::int32_t>(n.Below(k % 4 == 0 ? 30 * M : 300000));
    const std::int32_t h = static_cast<std::int32_t>(n.Below(k % 4 == 0 ? 30 * M : 300000));
    pl3::Box box{x, y, x + w, y + h};
    if (k % 10 == 7) box = {x + w, y + h, x, y};  // upside down
    if (k % 10 == 8) box = pl3::kEmptyBox;
    for (int layer : {1, 2, 32, 5}) {
      std::vector<DRCMember*> near;
      AppendNearDRCMembers(layer, box, &near);
      ASSERT_EQ(near, WalkNear(layer, box)) << "box " << k << " layer " << layer;
      found += static_cast<int>(near.size());
    }
  }
  EXPECT_GT(found, 2 * asked) << "the board is crowded enough for members to meet";
}

TEST_F(CopperFlood, FloodsEnterAndTouchTheSameMembersInTheSameOrderAsTheWalk) {
  for (std::uint64_t seed : {3u, 4u}) {
    RandomBoard(seed, 1200, 20 * M);
    for (bool followRings : {true, false})
      for (bool stopAtPads : {false, true}) {
        const std::vector<std::string> walked = FloodAll(true, followRings, stopAtPads);
        const std::vector<std::string> flooded = FloodAll(false, followRings, stopAtPads);
        ASSERT_EQ(flooded.size(), walked.size()) << "rings " << followRings << " pads stop " << stopAtPads;
        for (std::size_t i = 0; i < walked.size(); ++i)
          ASSERT_EQ(flooded[i], walked[i]) << "step " << i << ", rings " << followRings << ", pads stop " << stopAtPads;
        std::size_t largest = 0, run = 0;
        for (const std::string& s : walked) {
          run = s.rfind("start", 0) == 0 ? 0 : run + 1;
          largest = std::max(largest, run);
        }
        EXPECT_GT(largest, 30u) << "a flood that spreads far";
      }
  }
}

TEST_F(CopperFlood, TheIndexBuiltAgainIsAskedAfresh) {
  RandomBoard(21, 300, 10 * M);
  const std::vector<std::string> first = FloodAll(false, true, false);
  // More copper: the grid of the old index must not answer for the new one.
  PutPolygon(Type_Plane, 1, {{M, M}, {M + 10 * M, M}, {M + 10 * M, M + 10 * M}, {M, M + 10 * M}});
  FreeDRCBins();
  BuildDRCBins(List(), &window->layerTable);
  EXPECT_EQ(FloodAll(false, true, false), FloodAll(true, true, false));
  EXPECT_NE(FloodAll(false, true, false), first);
}

// The session's end stops a flood where it stands: the program is ending,
// and one conductor of a large board can take seconds to walk.
TEST_F(CopperFlood, TheSessionsEndStopsTheWalk) {
  for (int i = 0; i < 40; ++i) PutTrack(1, i * M, M, (i + 1) * M, M, M / 10);
  FreeDRCBins();
  BuildDRCBins(List(), &window->layerTable);
  const auto flood = [] {
    for (int layer = 1; layer <= 32; ++layer)
      for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next)
        for (DRCMember* m = cell->first; m; m = m->next) m->visited = 0;
    Events events;
    CopperFloodHooks hooks;
    hooks.enter = Enter;
    hooks.context = &events;
    FloodCopper(DRCBins.layers[1]->first, hooks);
    return events.seen.size();
  };
  ASSERT_EQ(flood(), 40u) << "the chain is one conductor";
  HWND frame = CreateWindowA("STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  pl3::CloseWindowOnSignals(frame);
  raise(SIGTERM);
  ASSERT_TRUE(pl3::SessionEndRequested());
  const std::size_t entered = flood();
  // The default action back, and with it no watchdog and no session's end.
  pl3::CloseWindowOnSignals(nullptr);
  DestroyWindow(frame);
  EXPECT_EQ(entered, 0u) << "the walk went on after the session ended";
  EXPECT_EQ(flood(), 40u);
}

}  // namespace
