// Net highlighting in a board window: pads of placed symbols and tracks on
// the display list, the copper index built from it, and what the user sees
// change (item colours, the one highlight entry, "Net Conflict" markers).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "drc/drc_bins.h"
#include "drc/primitive_gap.h"
#include "edit/edit_modes.h"
#include "edit/tool_commands.h"
#include "edit/window_data.h"
#include "objects/display_list_seams.h"
#include "objects/info_boxes.h"
#include "objects/net_ids.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/net_highlight.h"
#include "app/frame_command_hub.h"
#include "app/frame_hub_seams.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/pcb/board_road_fixture.h"
#include "tests/pcb/netlist_records.h"

namespace {

template <typename T>
void AddRecord(const Tower* parent, std::uint16_t code, const T& payload) {
  Tower* t = InsertEntity(parent, sizeof payload, code, &payload);
  ReleaseTower(&t);
}

// A board whose symbol has one surface pad: a short top-layer copper bar
// half a grid step long either side of the pad's centre.
class NetHighlight : public pcbtest::BoardRoadTest {
 protected:
  void SetUp() override {
    BoardRoadTest::SetUp();
    if (HasFatalFailure()) return;
    design = b->design;
    definition = netlisttest::AddOnePadDefinition(design, step);
    for (const char* name : {"GND", "VCC", "CLK"}) {
      Tower* net = netlisttest::AddNet(design, name, ++netCount);
      ReleaseTower(&net);
    }
  }
  void TearDown() override {
    for (Tower*& t : held) ReleaseTower(&t);
    ReleaseTower(&definition);
    BoardRoadTest::TearDown();
  }

  // A placed symbol whose pad, at grid point (x, y), is node `node` of net `net`.
  Tower* Pad(int x, int y, std::uint32_t net, std::uint32_t node) {
    Tower* instance = netlisttest::PlacePadAt(design, definition, World(x, y), net, node);
    PutEntityOnDisplayList(b->Display, instance);
    held.push_back(instance);
    return instance;
  }
  // A track between grid points on a layer, put on the display list.
  Tower* Line(int x1, int y1, int x2, int y2, std::uint8_t layer = Layer_Top) {
    const pl3::TrackLayout track = MakeTrackRecord(layer, World(x1, y1), World(x2, y2), step / 8);
    Tower* t = InsertEntity(design, sizeof track, Type_Track, &track);
    PutEntityOnDisplayList(b->Display, t);
    held.push_back(t);
    return t;
  }
  void CursorAt(int x, int y) { b->Cursor = World(x, y); }
  // Net 1's connection groups: nodes 1 and 2 joined by copper, node 3 on its own.
  void JoinNodesOneAndTwo() {
    Tower* net = GetNetTower(design, 1);
    ASSERT_NE(net, nullptr);
    const std::uint32_t groups[] = {3, 0, 1, 1, 3};
    AddRecord(net, Type_SubNetList, groups);
    ReleaseTower(&net);
  }

  // The display items of an entity (of a placed symbol: its pad's).
  std::vector<LineItem*> ItemsOf(const Tower* entity) const {
    std::vector<LineItem*> items;
    const auto* list = static_cast<DisplayList*>(b->Display);
    for (DisplayNode* n = list->lists[DisplayList_General]; n; n = n->next) {
      Tower* cut = GetAncestorTower(n->item->entity, TowerEntity(entity)->typeCode);
      if (TowerEntity(cut) == TowerEntity(entity) && n->item->kind == Type_Track)
        items.push_back(reinterpret_cast<LineItem*>(n->item));
      ReleaseTower(&cut);
    }
    return items;
  }
  bool Lit(const Tower* entity) const {
    const auto items = ItemsOf(entity);
    EXPECT_FALSE(items.empty());
    for (const LineItem* item : items)
      if (item->currentColour != kHighlightColour) return false;
    return true;
  }
  bool Plain(const Tower* entity) const {
    const auto items = ItemsOf(entity);
    EXPECT_FALSE(items.empty());
    for (const LineItem* item : items)
      if (item->currentColour != item->savedColour || item->currentColour == kHighlightColour) return false;
    return true;
  }
  std::vector<NetHighlightEntry> Entries() const {
    std::vector<NetHighlightEntry> entries;
    Tower* t = GetChildTower(design, kTypeNetHighlightEntry);
    while (Entity* e = t ? FindNextEntity(t) : nullptr) {
      NetHighlightEntry entry{};
      EXPECT_GE(e->payloadSize, sizeof entry);
      std::memcpy(&entry, EntityPayload(e), sizeof entry);
      entries.push_back(entry);
    }
    ReleaseTower(&t);
    return entries;
  }
  int ConflictBoxes() const {
    int n = 0;
    Tower* boxes = GetChildTower(design, Type_InfoBoxHier);
    while (boxes && FindNextEntity(boxes)) {
      LastLevel(boxes).flags |= kLevelPositioned;
      n += InfoBoxText(boxes) == "Net Conflict" && InfoBoxKind(boxes) == 1;
    }
    ReleaseTower(&boxes);
    return n;
  }

  Tower* design = nullptr;
  Tower* definition = nullptr;
  std::uint32_t netCount = 0;
  std::vector<Tower*> held;
};

void ExpectEntry(const NetHighlightEntry& e, std::uint32_t net, std::uint32_t node) {
  EXPECT_EQ(e.flags, 0);
  EXPECT_EQ(e.padding, 0);
  EXPECT_EQ(e.marker, 0xFFFFu);
  EXPECT_EQ(e.reserved, 0u);
  EXPECT_EQ(e.netId, net);
  EXPECT_EQ(e.nodeId, node);
}

TEST_F(NetHighlight, HighlightNetColoursTheWholeNetAndAgainSwitchesItOff) {
  Tower* a = Pad(0, 0, 1, 1);
  Tower* trackAB = Line(0, 0, 6, 0);
  Tower* bPad = Pad(6, 0, 1, 2);
  Tower* c = Pad(6, 6, 1, 3);      // same net, not routed yet
  Tower* other = Pad(0, 6, 2, 1);  // another net
  Tower* island = Line(10, 0, 14, 0);
  CursorAt(3, 0);

  EXPECT_EQ(HighlightNetAtCursor(window, 1), 1);

  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].netId, 1u);
  for (const Tower* t : {a, trackAB, bPad, c}) EXPECT_TRUE(Lit(t));
  for (const Tower* t : {other, island}) EXPECT_TRUE(Plain(t));
  EXPECT_TRUE(b->StateFlags & kStateNetItemsHighlighted);
  EXPECT_NE(FindNetHighlight(1), nullptr);
  EXPECT_EQ(FindNetHighlight(2), nullptr);
  EXPECT_EQ(ConflictBoxes(), 0);

  EXPECT_EQ(HighlightNetAtCursor(window, 1), 1);
  EXPECT_TRUE(Entries().empty());
  for (const Tower* t : {a, trackAB, bPad, c, other, island}) EXPECT_TRUE(Plain(t));
}

TEST_F(NetHighlight, AnotherNetReplacesTheHighlight) {
  Pad(0, 0, 1, 1);
  Line(0, 0, 4, 0);
  Tower* vcc = Pad(0, 6, 2, 1);
  Tower* vccTrack = Line(0, 6, 4, 6);
  CursorAt(2, 0);
  HighlightNetAtCursor(window, 1);
  CursorAt(2, 6);
  HighlightNetAtCursor(window, 1);

  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  ExpectEntry(entries[0], 2, 1);
  EXPECT_TRUE(Lit(vcc));
  EXPECT_TRUE(Lit(vccTrack));
}

TEST_F(NetHighlight, CopperWithoutAPinFindsNoNet) {
  Tower* island = Line(0, 0, 4, 0);
  CursorAt(2, 0);
  const int beeps = pl3::BeepCount();

  EXPECT_EQ(HighlightNetAtCursor(window, 1), 0);

  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_TRUE(Entries().empty());
  EXPECT_TRUE(Plain(island));
}

TEST_F(NetHighlight, NothingUnderTheCursorBeeps) {
  Pad(0, 0, 1, 1);
  CursorAt(8, 8);
  for (int copper : {0, 1}) {
    const int beeps = pl3::BeepCount();
    EXPECT_EQ(copper ? HighlightCopperAt(window) : HighlightNetAtCursor(window, 1), 0);
    EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  }
  EXPECT_TRUE(Entries().empty());
}

TEST_F(NetHighlight, ATrackJoiningTwoNetsIsAConflict) {
  Tower* gnd = Pad(0, 0, 1, 1);
  Tower* joint = Line(0, 0, 6, 0);
  Tower* vcc = Pad(6, 0, 2, 1);
  CursorAt(3, 0);

  // Highlight Net marks the conflict and keeps no highlight.
  const int beeps = pl3::BeepCount();
  HighlightNetAtCursor(window, 1);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(ConflictBoxes(), 1);
  for (const Tower* t : {gnd, joint, vcc}) EXPECT_TRUE(Plain(t));

  // Highlight Copper marks it too and keeps what it reached.
  EXPECT_EQ(HighlightCopperAt(window), 1);
  EXPECT_EQ(ConflictBoxes(), 2);
  EXPECT_EQ(Entries().size(), 1u);
  for (const Tower* t : {gnd, joint, vcc}) EXPECT_TRUE(Lit(t));
}

TEST_F(NetHighlight, DestinationShowsOnlyThePinsNotYetJoined) {
  ASSERT_NO_FATAL_FAILURE(JoinNodesOneAndTwo());
  Tower* a = Pad(0, 0, 1, 1);
  Tower* joint = Line(0, 0, 6, 0);
  Tower* bPad = Pad(6, 0, 1, 2);
  Tower* c = Pad(6, 6, 1, 3);
  CursorAt(3, 0);

  EXPECT_EQ(HighlightNetAtCursor(window, 0), 1);

  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].netId, 1u);
  for (const Tower* t : {a, joint, bPad}) EXPECT_TRUE(Plain(t));
  EXPECT_TRUE(Lit(c));
}

TEST_F(NetHighlight, ByIdHighlightsEveryPinOfTheNet) {
  Tower* a = Pad(0, 0, 3, 1);
  Tower* trackA = Line(0, 0, 4, 0);
  Tower* bPad = Pad(8, 8, 3, 2);
  Tower* other = Pad(0, 8, 1, 1);

  EXPECT_EQ(HighlightNetById(3), 1);

  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].netId, 3u);
  for (const Tower* t : {a, trackA, bPad}) EXPECT_TRUE(Lit(t));
  EXPECT_TRUE(Plain(other));

  const int beeps = pl3::BeepCount();
  EXPECT_EQ(HighlightNetById(0), 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(HighlightNetById(3), 1) << "again: switched off";
  EXPECT_TRUE(Entries().empty());
  EXPECT_TRUE(Plain(a));
}

TEST_F(NetHighlight, ClearHighlightsDropsEntriesAndColours) {
  Tower* a = Pad(0, 0, 1, 1);
  CursorAt(0, 0);
  HighlightNetAtCursor(window, 1);
  ASSERT_TRUE(Lit(a));

  ClearHighlights(window);

  EXPECT_TRUE(Entries().empty());
  EXPECT_TRUE(Plain(a));
  EXPECT_FALSE(b->StateFlags & kStateNetItemsHighlighted);
}

// "Tools", "Highlight Net" (and "Highlight Destination") from the menu arm
// a tool: each click then highlights the net of the copper under it, and
// the tool stays in hand for the next click.
TEST_F(NetHighlight, TheMenusToolHighlightsTheNetOfEachClickedCopper) {
  ASSERT_NO_FATAL_FAILURE(JoinNodesOneAndTwo());
  Tower* a = Pad(0, 0, 1, 1);
  Tower* joint = Line(0, 0, 6, 0);
  Tower* bPad = Pad(6, 0, 1, 2);
  Tower* c = Pad(6, 6, 1, 3);
  Tower* vcc = Pad(0, 6, 2, 1);
  struct Case {
    UINT command;
    std::uint8_t mode;
    std::vector<const Tower*> lit, plain;
  };
  const Case cases[] = {
      {2267, Mode_HighlightNet, {a, joint, bPad, c}, {vcc}},
      {2266, Mode_HighlightDestination, {c}, {a, joint, bPad, vcc}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    DoFrameCommand(frame, MAKEWPARAM(k.command, 0), 0, nullptr);
    Settle();
    ASSERT_EQ(b->EditMode, k.mode);

    Click(3, 0);  // on the track
    Settle();
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].netId, 1u);
    for (const Tower* t : k.lit) EXPECT_TRUE(Lit(t));
    for (const Tower* t : k.plain) EXPECT_TRUE(Plain(t));
    EXPECT_EQ(b->EditMode, k.mode) << "the tool stays in hand";

    // A click on another net's pad moves the highlight there.
    Click(0, 6);
    Settle();
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].netId, 2u);
    EXPECT_TRUE(Plain(joint));

    // A click on nothing beeps and keeps the highlight.
    const int beeps = pl3::BeepCount();
    Click(12, 12);
    Settle();
    EXPECT_EQ(pl3::BeepCount(), beeps + 1);
    EXPECT_EQ(Entries().size(), 1u);

    // The same net again switches it off.
    Click(0, 6);
    Settle();
    EXPECT_TRUE(Entries().empty());
    for (const Tower* t : {a, joint, bPad, c, vcc}) EXPECT_TRUE(Plain(t));
    CancelCurrentOperation(window, b);
    Settle();
  }
}

TEST_F(NetHighlight, FindEntityNetHighlightFollowsTheEntitysFirstNet) {
  Tower* a = Pad(0, 0, 2, 1);
  Tower* track = Line(0, 0, 4, 0);
  Tower* placedPad = GetChildTower(a, Type_PadStackInstanceInfo);
  ASSERT_TRUE(placedPad && FindNextEntity(placedPad));
  LastLevel(placedPad).flags |= kLevelPositioned;
  CursorAt(2, 0);
  HighlightNetAtCursor(window, 1);

  EXPECT_NE(FindEntityNetHighlight(placedPad), nullptr);
  EXPECT_EQ(FindEntityNetHighlight(track), nullptr) << "a track without net ids is net 0";
  ReleaseTower(&placedPad);
}

// The popup at the cursor offers each connected group once: two touching
// top tracks are one line, a bottom track crossing the same point another.
TEST_F(NetHighlight, TouchingCopperUnderTheCursorIsOfferedOnce) {
  Pad(0, 0, 1, 1);
  Tower* top1 = Line(0, 0, 4, 0);
  Tower* top2 = Line(2, -2, 2, 2);
  Tower* bottom = Line(2, -3, 2, 3, Layer_Bottom);
  CursorAt(2, 0);
  // Each line of the pop-up in turn: one lights the two top tracks together,
  // the other the bottom one alone.
  std::vector<std::vector<bool>> lit;
  for (int line : {0, 1}) {
    int lines = -1;
    pl3::SetMenuHook([&lines, line](HMENU menu, HWND owner) {
      lines = GetMenuItemCount(menu);
      RECT r{};
      ASSERT_TRUE(GetMenuItemRect(owner, menu, static_cast<UINT>(line), &r));
      const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      pl3::InjectMouseMove(p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, true, p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, false, p);
    });
    EXPECT_EQ(HighlightCopperAt(window), 1);
    pl3::ClearMenuHook();
    EXPECT_EQ(lines, 2);
    lit.push_back({Lit(top1), Lit(top2), Lit(bottom)});
    ClearHighlights(window);
  }
  const std::vector<bool> tops{true, true, false}, lower{false, false, true};
  EXPECT_TRUE((lit[0] == tops && lit[1] == lower) || (lit[0] == lower && lit[1] == tops));
}

// A long run of touching copper floods without running out of stack.
TEST_F(NetHighlight, ALongRunOfCopperFloodsWhole) {
  Pad(0, 0, 1, 1);
  std::vector<Tower*> run;
  constexpr int kSegments = 3000;
  for (int k = 0; k < kSegments; ++k) {
    const pl3::TrackLayout track = MakeTrackRecord(Layer_Top, {World(0, 0).x + k * 10, World(0, 0).y},
                                                   {World(0, 0).x + (k + 1) * 10, World(0, 0).y}, step / 8);
    Tower* t = InsertEntity(design, sizeof track, Type_Track, &track);
    PutEntityOnDisplayList(b->Display, t);
    held.push_back(t);
    run.push_back(t);
  }
  CursorAt(0, 0);
  EXPECT_EQ(HighlightNetAtCursor(window, 1), 1);
  EXPECT_TRUE(Lit(run.back()));
}

}  // namespace

namespace {

// The flood as plain recursion, for comparison: the pins it meets in order.
void RecursiveFlood(DRCMember* node, std::vector<std::uint32_t>& pins) {
  node->visited = 1;
  const DisplayItem* item = node->item;
  if (item->flags & (0x200 | 0x84)) return;
  if (item->flags & kItemPinPart) {
    const auto* pad = static_cast<const PadStackInstanceInfo*>(static_cast<const void*>(TowerPayload(item->entity)));
    pins.push_back(pad->netIds[1]);
  }
  for (DRCCell* cell = DRCBins.layers[node->layer]; cell; cell = cell->next) {
    if (!BoxesOverlapWithMargin(cell->box, item->box, kDRCSearchMargin)) continue;
    for (DRCMember* m = cell->first; m; m = m->next) {
      if (m->visited || m == node) continue;
      if (!BoxesOverlapWithMargin(m->item->box, item->box, kDRCSearchMargin) || GetPrimitiveGap(item, m->item)) continue;
      RecursiveFlood(m, pins);
      for (DRCMember* r = m->ring; r && r != m; r = r->ring)
        if (!r->visited) RecursiveFlood(r, pins);
    }
  }
}

// On a tangle of pads (each its own node of net 1) and tracks, the flood
// meets the pins in the order the recursion would: the node it keeps is the
// last pin met, so the order decides what a highlight records.
TEST_F(NetHighlight, TheFloodMeetsPinsInTheRecursionsOrder) {
  std::uint32_t node = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) Pad(x * 3, y * 3, 1, ++node);
  unsigned seed = 7;
  auto next = [&seed](int n) { return static_cast<int>((seed = seed * 1103515245u + 12345u) >> 16) % n; };
  for (int k = 0; k < 30; ++k) {
    const int x = next(5) * 3, y = next(4) * 3;
    const bool across = next(2) != 0;
    Line(x, y, across ? std::min(x + 3, 12) : x, across ? y : std::min(y + 3, 9));
  }
  ClearDRCBins();
  BuildDRCBins(static_cast<DisplayList*>(b->Display), &b->layerTable);
  int compared = 0;
  for (int layer = 1; layer < kDRCLayerHeads; ++layer) {
    for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next) {
      for (DRCMember* start = cell->first; start; start = start->next) {
        ClearDRCVisitedMarks();
        std::vector<std::uint32_t> pins;
        RecursiveFlood(start, pins);
        ClearDRCVisitedMarks();
        CopperFlood flood{0, 0, true, false, false};
        FloodConnectedCopper(start, flood);
        EXPECT_EQ(flood.nodeId, pins.empty() ? 0u : pins.back());
        ++compared;
      }
    }
  }
  FreeDRCBins();
  EXPECT_GT(compared, 40);
}

}  // namespace

namespace {

int TracksIn(const Tower* design) {
  int n = 0;
  Tower* t = GetChildTower(design, Type_Track);
  while (t && FindNextEntity(t)) ++n;
  ReleaseTower(&t);
  return n;
}

// While a track is being drawn from a pad, Highlight Net takes the track in
// hand as the picked copper, and leaves nothing of it behind.
TEST_F(NetHighlight, TheTrackBeingDrawnFindsTheNetOfItsPad) {
  Tower* a = Pad(0, 0, 2, 1);
  Tower* other = Pad(8, 8, 2, 2);
  SetLineTool();
  Click(0, 0);
  Settle();
  MouseTo(4, 0);
  Settle();
  ASSERT_EQ(b->EditMode, Mode_AddNewTrack);
  const int tracks = TracksIn(design);

  EXPECT_EQ(HighlightNetAtCursor(window, 1), 1);

  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].netId, 2u);
  EXPECT_TRUE(Lit(a));
  EXPECT_TRUE(Lit(other));
  EXPECT_EQ(TracksIn(design), tracks) << "the track in hand was stored for the moment only";
  EXPECT_EQ(b->EditMode, Mode_AddNewTrack);
}

}  // namespace

namespace {

// A via carries the flood from the top layer to the bottom: the copper it
// reaches on its other layers is lit with the rest.
TEST_F(NetHighlight, AViaCarriesTheFloodToTheOtherSide) {
  Tower* top = Line(0, 0, 4, 0);
  HolePayload via{};
  via.hole.head.layer = Layer_Top;
  via.hole.head.spare = Layer_Bottom;
  via.hole.head.transform = pl3::kIdentityTransform;
  via.hole.flags = kHolePlated | kHoleVia;
  via.hole.size1 = step / 8;
  via.hole.size2 = step / 3;
  via.hole.centreX = World(4, 0).x;
  via.hole.centreY = World(4, 0).y;
  Tower* hole = InsertEntity(design, sizeof via, Type_Hole, &via);
  PutEntityOnDisplayList(b->Display, hole);
  held.push_back(hole);
  Tower* bottom = Line(4, 0, 4, 6, Layer_Bottom);
  Tower* apart = Line(8, 0, 8, 6, Layer_Bottom);
  CursorAt(2, 0);

  EXPECT_EQ(HighlightCopperAt(window), 1);

  EXPECT_TRUE(Lit(top));
  EXPECT_TRUE(Lit(bottom));
  EXPECT_TRUE(Plain(apart));
}

TEST_F(NetHighlight, AFloodStartedOnAPlatedHoleReachesBothSides) {
  // The click on the hole itself: its own other layers are walked too, so
  // the copper on both sides is one group, offered once and lit whole.
  Tower* top = Line(0, 0, 4, 0);
  HolePayload plated{};
  plated.hole.head.layer = Layer_Top;
  plated.hole.head.spare = Layer_Bottom;
  plated.hole.head.transform = pl3::kIdentityTransform;
  plated.hole.flags = kHolePlated;
  plated.hole.size1 = step / 3;
  plated.hole.size2 = step / 3;
  plated.hole.centreX = World(4, 0).x;
  plated.hole.centreY = World(4, 0).y;
  Tower* hole = InsertEntity(design, sizeof plated, Type_Hole, &plated);
  PutEntityOnDisplayList(b->Display, hole);
  held.push_back(hole);
  Tower* bottom = Line(4, 0, 4, 6, Layer_Bottom);
  CursorAt(4, 0);

  EXPECT_EQ(HighlightCopperAt(window), 1);

  EXPECT_TRUE(Lit(top));
  EXPECT_TRUE(Lit(bottom));
}

}  // namespace

namespace {

// A GND pad and track and a VCC track and pad in a row, the two tracks'
// ends 2 grid steps apart and both overlapped by a hole between them.
struct HoleBridge {
  Tower* gnd;
  Tower* gndTrack;
  Tower* vccTrack;
  Tower* vcc;
};

class NetHighlightAcrossAHole : public NetHighlight {
 protected:
  HoleBridge Bridge(std::uint32_t holeFlags) {
    HoleBridge row{Pad(0, 0, 1, 1), Line(0, 0, 3, 0), Line(5, 0, 8, 0), Pad(8, 0, 2, 1)};
    HolePayload bridge{};
    bridge.hole.head.layer = Layer_Top;
    bridge.hole.head.spare = Layer_Bottom;
    bridge.hole.head.transform = pl3::kIdentityTransform;
    bridge.hole.flags = holeFlags;
    bridge.hole.size1 = bridge.hole.size2 = 2 * step + step / 4;
    bridge.hole.centreX = World(4, 0).x;
    bridge.hole.centreY = World(4, 0).y;
    Tower* hole = InsertEntity(design, sizeof bridge, Type_Hole, &bridge);
    PutEntityOnDisplayList(b->Display, hole);
    held.push_back(hole);
    CursorAt(1, 0);
    return row;
  }
};

// A non-plated hole is no copper: the flood stops there, so Highlight Net
// lights GND alone, finds no conflict and leaves VCC untouched.
TEST_F(NetHighlightAcrossAHole, TheFloodStopsAtAHoleThatIsNotPlated) {
  const HoleBridge row = Bridge(0);
  const int beeps = pl3::BeepCount();

  EXPECT_EQ(HighlightNetAtCursor(window, 1), 1);

  EXPECT_EQ(pl3::BeepCount(), beeps);
  EXPECT_EQ(ConflictBoxes(), 0);
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  ExpectEntry(entries[0], 1, 1);
  EXPECT_TRUE(Lit(row.gnd));
  EXPECT_TRUE(Lit(row.gndTrack));
  EXPECT_TRUE(Plain(row.vccTrack));
  EXPECT_TRUE(Plain(row.vcc));
}

// The same row with the hole plated joins the nets: the fixture's hole does
// reach both tracks.
TEST_F(NetHighlightAcrossAHole, APlatedHoleJoinsTheNetsIntoAConflict) {
  Bridge(kHolePlated);
  const int beeps = pl3::BeepCount();

  HighlightNetAtCursor(window, 1);

  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(ConflictBoxes(), 1);
  EXPECT_TRUE(Entries().empty());
}

}  // namespace
