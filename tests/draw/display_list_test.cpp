/*
 * Checks how design entities become display-list items, and how those items are removed, rebuilt
 * and measured. Most cases build a record, store it in the design with Add or AddBytes, pass it to
 * Put and read a sub-list back through Items, newest item first, so index 0 is the last one put.
 * Others set the current list and entity by hand and call the adding functions directly. Window
 * fields and globals steer what is built, so a case sets them before the call. A rebuild takes the
 * old list and returns the one to keep, so its result goes back into window->Display.
 */
#include <gtest/gtest.h>

#include "objects/display_list_seams.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "objects/datums.h"
#include "objects/dimensioners.h"
#include "objects/size_table.h"
#include "objects/item_helpers.h"
#include "objects/plane_clearances.h"
#include "tests/draw/display_fixture.h"
#include "tests/support/session_end_at_tick.h"

// The font-record table of geometry/glyph_fonts.h, whose type-code constants
// clash with objects/type_codes.h.
void SetFontRecord(std::uint32_t number, TowerNode* font);

namespace {

using namespace displaytest;
constexpr std::uint16_t kTypeGlyph = 400;  // 400 + the character

class DisplayList_ : public DisplayTest {};

// ---- Vias and holes ---------------------------------------------------------------------

TEST_F(DisplayList_, ViaGivesTheViaAndItsDrillInTheHolesListAndBothGoWithIt) {
  // The third and fourth numbers are the drill and the land, both measured from the centre: a land
  // of 40000 gives a box from 1960000 to 2040000 in x.
  Tower* via = Add(design, Type_Hole, Hole(2000000, 3000000, 20000, 40000, kHolePlated | kHoleVia));
  Tower* track = Add(design, Type_Track, Track(Layer_Top, 1000000, 1000000, 2000000, 1000000, 5000));
  Put(via);
  Put(track);
  // The track was put last but goes to the general list, so it doesn't shift the indices here. One
  // via yields two items, and the drill is added after the via itself.
  const auto holes = Items(DisplayList_Holes);
  ASSERT_EQ(holes.size(), 2u);
  const DisplayItem* drill = holes[0];  // newest first
  const DisplayItem* item = holes[1];
  EXPECT_EQ(item->kind, 17);
  EXPECT_EQ(item->checkClass, 2u);
  EXPECT_EQ(item->box.xmin, 2000000 - 40000);  // the via's box is its land
  EXPECT_EQ(item->box.ymax, 3000000 + 40000);
  // Layers 1, 2 and 32 are used and visible, all with the default clearance: one group.
  const HoleItem& v = *ItemAs<HoleItem>(item);
  ASSERT_EQ(v.groupCount, 1u);
  EXPECT_EQ(v.groups[0].colourBits, kTopBit | kInnerBit | kBottomBit);
  EXPECT_EQ(v.groups[0].clearance, kDefaultClearance);
  // The clearance box is the item's box grown by the clearance of its group, not by a fixed
  // margin, so it moves when the plane clearance table changes.
  EXPECT_EQ(item->clearanceBox.xmin, 2000000 - 40000 - kDefaultClearance);

  EXPECT_EQ(drill->kind, 7);
  EXPECT_TRUE(drill->flags & kItemViaDrill);
  EXPECT_EQ(drill->checkClass, 5u);
  // The drill carries no layer groups at all: code that walks an item's groups must go by
  // groupCount, as the pointer is null here.
  EXPECT_EQ(ItemAs<HoleItem>(drill)->groups, nullptr);
  EXPECT_EQ(ItemAs<HoleItem>(drill)->groupCount, 0u);
  EXPECT_EQ(drill->owner, nullptr);
  // The two items hold different raw entity values that resolve to the same entity. Compare owners
  // through TowerEntity, since comparing the fields directly would treat the drill as belonging to
  // something else.
  EXPECT_NE(drill->entity, item->entity);
  EXPECT_EQ(TowerEntity(drill->entity), TowerEntity(via));

  EXPECT_EQ(RemoveFromDisplayList(List(), via), List());
  EXPECT_TRUE(Items(DisplayList_Holes).empty());
  EXPECT_EQ(Items(DisplayList_General).size(), 1u);  // the track stays
}

TEST_F(DisplayList_, NonPlatedHoleHasNoRingAndItsOwnClass) {
  Tower* hole = Add(design, Type_Hole, Hole(2000000, 2000000, 30000, 50000, 0));
  Tower* plated = Add(design, Type_Hole, Hole(4000000, 2000000, 30000, 50000, kHolePlated));
  Put(hole);
  Put(plated);
  const auto holes = Items(DisplayList_Holes);
  ASSERT_EQ(holes.size(), 2u);
  const HoleItem& np = *ItemAs<HoleItem>(holes[1]);
  EXPECT_TRUE(np.head.flags & kItemNonPlated);
  // An unplated hole has no land, so the second size given (50000) is replaced in the item's copy
  // by the drill size (30000). The box then reaches 2030000 and not 2050000.
  EXPECT_EQ(np.record.hole.size2, np.record.hole.size1);
  EXPECT_EQ(np.head.checkClass, 6u);
  EXPECT_EQ(np.head.box.xmax, 2000000 + 30000);
  // The plated hole that is no via shares check class 5 with a via's drill, while the unplated one
  // has class 6 to itself.
  EXPECT_EQ(holes[0]->checkClass, 5u);
  EXPECT_EQ(ItemAs<HoleItem>(holes[0])->record.hole.size2, 50000);
}

// 17 is the kind a via's item carries, yet it isn't accepted as an input code. Each unknown code
// leaves the lists untouched and raises one message, so three codes give three records in the
// order they were tried.
TEST_F(DisplayList_, DlCode17HasNoCaseAndAnUnknownCodeAddsNothing) {
  pl3::ClearResponderRecords();
  const HolePayload via = Hole(2000000, 2000000, 20000, 40000, kHolePlated | kHoleVia);
  Tower* entity = Add(design, Type_Hole, via);
  // AddEntityToDisplayList is called directly here, so the list to add to and the entity being
  // drawn have to be set by hand first.
  CurrentDisplayList = List();
  CurrentDisplayEntity = entity;
  for (std::uint16_t code : {17, 11, 500}) {
    AddEntityToDisplayList(&via, sizeof via, code, &pl3::kIdentityTransform, 37);
  }
  // Both globals are cleared again so that no later add goes to this list or is credited to this
  // entity.
  CurrentDisplayList = nullptr;
  CurrentDisplayEntity = nullptr;
  EXPECT_EQ(TotalItems(), 0u);
  const auto& boxes = pl3::ResponderRecords();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "Unknown DL(17), please notify Corvane.");
  EXPECT_EQ(boxes[0].caption, "PL3");
  EXPECT_EQ(boxes[2].text, "Unknown DL(500), please notify Corvane.");
}

// The frame of a text and the leaders of an info box: tracks a design
// object's drawer hands over for the entity it draws, listed as that
// entity's and moved by the placement.
TEST_F(DisplayList_, AnOwnedTrackIsListedForItsOwnerOnItsOwnLayer) {
  Tower* owner = Add(design, Type_Track, Track(Layer_Top, 1000000, 1000000, 2000000, 1000000, 5000));
  // The piece has its own layer, 255, while its owner lies on the top layer. The item must keep
  // the piece's layer and take only its ownership from the owner.
  pl3::TrackLayout side = Track(255, 3000000, 3000000, 4000000, 3000000, 1000);
  pl3::Transform placement = pl3::kIdentityTransform;
  placement.tx = 500000;
  CurrentDisplayList = List();
  // The owner is passed as an argument, so only the current list is set beforehand, not the
  // current entity.
  AddTrackToDisplayList(&side, &placement, 0, owner, 0);
  CurrentDisplayList = nullptr;
  const auto general = Items(DisplayList_General);
  ASSERT_EQ(general.size(), 1u);
  EXPECT_EQ(general[0]->kind, 1);
  EXPECT_EQ(TowerEntity(general[0]->entity), TowerEntity(owner)) << "removed with its owner";
  EXPECT_EQ(general[0]->layer, 255) << "shown whatever layers are shown";
  // The placement is applied to the stored copy: 3000000 + 500000 = 3500000.
  EXPECT_EQ(ItemAs<LineItem>(general[0])->record.x1, 3500000);
  RemoveFromDisplayList(List(), owner);
  EXPECT_EQ(TotalItems(), 0u);
}

// ---- Tracks ---------------------------------------------------------------------------------

TEST_F(DisplayList_, TrackBoxIsItsEndsGrownByTheWidthAndItsClearanceBoxStaysAtOrAboveZero) {
  // The ends are given with x falling and y rising, so the box has to sort each axis by itself.
  // The width counts in full on both sides: 100000 - 50000 = 50000 at the left, 3000000 + 50000 =
  // 3050000 at the right.
  Tower* track = Add(design, Type_Track, Track(Layer_Top, 3000000, 200000, 100000, 900000, 50000));
  Put(track);
  const auto general = Items(DisplayList_General);
  ASSERT_EQ(general.size(), 1u);
  const DisplayItem* item = general[0];
  EXPECT_EQ(item->kind, 1);
  EXPECT_EQ(item->box.xmin, 50000);
  EXPECT_EQ(item->box.ymin, 150000);
  EXPECT_EQ(item->box.xmax, 3050000);
  EXPECT_EQ(item->box.ymax, 950000);
  // Taking the default clearance from 50000 and from 150000 would pass below zero, so both
  // minimums stop at 0. The maximum isn't held back in this way.
  EXPECT_EQ(item->clearanceBox.xmin, 0);
  EXPECT_EQ(item->clearanceBox.ymin, 0);
  EXPECT_EQ(item->clearanceBox.xmax, 3050000 + kDefaultClearance);
  EXPECT_EQ(item->checkClass, 1u);
  const LineItem& line = *ItemAs<LineItem>(item);
  EXPECT_EQ(line.clearance, kDefaultClearance);
  EXPECT_EQ(line.savedColour, kTopBit);
  EXPECT_EQ(line.currentColour, kTopBit);
  EXPECT_EQ(line.record.head.sizeFlags, 2);
  // End marks one thou from each end, pointing into the segment.
  EXPECT_EQ(line.endMarks[0].x, 3000000);
  // The segment runs from x 3000000 down to 100000. Marks at its first end therefore have a
  // smaller x than that end, and the mark at the second end has a larger one.
  EXPECT_LT(line.endMarks[1].x, 3000000);
  EXPECT_LT(line.endMarks[2].x, 3000000);
  EXPECT_GT(line.endMarks[4].x, 100000);
}

TEST_F(DisplayList_, TrackBoxTakesTheLayersPlaneClearance) {
  // The struct lays the table head and its entry out back to back, as the stored record has them.
  // The second number of the head is the count of entries that follow and must match them.
  struct {
    PlaneClearanceTable head{0, 1};
    PlaneClearanceEntry entry{Layer_Top, {}, 1000000};
  } table;
  Add(design, kTypePlaneClearanceTable, table);
  Tower* track = Add(design, Type_Track, Track(Layer_Top, 3000000, 3000000, 4000000, 3000000, 10000));
  Put(track);
  const DisplayItem* item = Items(DisplayList_General).at(0);
  // The width and the layer's own clearance add up: 3000000 - 10000 - 1000000 = 1990000. The
  // default clearance plays no part once the table has an entry for the layer.
  EXPECT_EQ(item->clearanceBox.xmin, 3000000 - 10000 - 1000000);
  EXPECT_EQ(ItemAs<LineItem>(item)->clearance, 1000000);
}

TEST_F(DisplayList_, TrackInsideAMarkerGoesToTheMarkersList) {
  // Both tracks use the same record and differ only in their parent, so the choice of list can't
  // come from the record. It comes from where the current entity sits in the design.
  Tower* marker = Own(InsertEmptyEntity(design, Type_InfoBoxHier));
  const pl3::TrackLayout leader = Track(Layer_Top, 1000000, 1000000, 2000000, 1000000, 0);
  Tower* inside = Add(marker, Type_Track, leader);
  Tower* outside = Add(design, Type_Track, leader);
  CurrentDisplayList = List();
  for (const Tower* t : {inside, outside}) {
    // This is what tells the two calls apart. Left at the first track, it would send both items to
    // the markers list.
    CurrentDisplayEntity = t;
    AddEntityToDisplayList(&leader, sizeof leader, Type_Track, &pl3::kIdentityTransform, 37);
  }
  CurrentDisplayList = nullptr;
  CurrentDisplayEntity = nullptr;
  ASSERT_EQ(Items(DisplayList_Markers).size(), 1u);
  EXPECT_TRUE(Items(DisplayList_Markers)[0]->flags & kItemFixedColour);
  EXPECT_EQ(Items(DisplayList_General).size(), 1u);
  EXPECT_FALSE(Items(DisplayList_General)[0]->flags & kItemFixedColour);
  // Removing the marker removes its items only.
  RemoveFromDisplayList(List(), marker);
  EXPECT_TRUE(Items(DisplayList_Markers).empty());
  EXPECT_EQ(Items(DisplayList_General).size(), 1u);
}

// The track lies on layer 2, which a flip leaves as it is. With both settings on, overriding first
// gives top and then bottom, while flipping first would give 2 and then top, so the last case
// tells the two orders apart.
TEST_F(DisplayList_, OverrideLayerComesBeforeTheFlip) {
  struct Case {
    const char* name;
    std::uint32_t state;
    std::uint32_t view;
    std::uint8_t expectedLayer;
    std::uint32_t expectedColour;
  };
  const Case cases[] = {
      {"own layer", 0, 0, 2, kInnerBit},
      {"flipped", 0, kViewOtherSide, 2, kInnerBit},  // layer 2 is its own opposite
      {"override", kStateLayerOverride, 0, Layer_Top, kTopBit},
      {"override then flip", kStateLayerOverride, kViewOtherSide, Layer_Bottom, kBottomBit},
  };
  Tower* track = Add(design, Type_Track, Track(2, 1000000, 1000000, 2000000, 1000000, 1000));
  for (const Case& c : cases) {
    // The state is read while the item is built, so it has to be in place before Put. An item
    // already listed keeps the layer and colour it was given.
    window->StateFlags = c.state;
    window->ViewFlags = c.view;
    window->OverrideLayer = Layer_Top;
    Put(track);
    const DisplayItem* item = Items(DisplayList_General).at(0);
    EXPECT_EQ(item->layer, c.expectedLayer) << c.name;
    EXPECT_EQ(ItemAs<LineItem>(item)->currentColour, c.expectedColour) << c.name;
    // The same track is put again in the next round, so its item goes first, or index 0 would no
    // longer be the only item.
    RemoveFromDisplayList(List(), track);
  }
}

// These codes all store the same record as a track and differ in the list they go to and in their
// check class. The item keeps the code as its kind, so drawing and checking can still tell them
// apart.
TEST_F(DisplayList_, LineFamilyKindsTakeTheirListsAndClasses) {
  struct Case {
    std::uint16_t code;
    DisplayListIndex list;
    std::uint32_t checkClass;
  };
  const Case cases[] = {{10, DisplayList_General, 1}, {35, DisplayList_Cutouts, 0}, {37, DisplayList_General, 1},
                        {39, DisplayList_General, 7}, {46, DisplayList_Slots, 8},   {47, DisplayList_Slots, 9}};
  for (const Case& c : cases) {
    Tower* t = Add(design, c.code, Track(Layer_Top, 1000000, 1000000, 2000000, 1000000, 1000));
    Put(t);
    const auto items = Items(c.list);
    ASSERT_EQ(items.size(), 1u) << c.code;
    EXPECT_EQ(items[0]->kind, c.code);
    EXPECT_EQ(items[0]->checkClass, c.checkClass) << c.code;
    // Only code 46 is expected to have a layer group here; the other codes are not asked about
    // theirs.
    if (c.code == 46) {
      EXPECT_EQ(ItemAs<LineItem>(items[0])->groupCount, 1u);
    }
    RemoveFromDisplayList(List(), t);
    EXPECT_EQ(TotalItems(), 0u) << c.code;
  }
}

// ---- Lists ----------------------------------------------------------------------------------

TEST_F(DisplayList_, EmptyListBoxAndTheListsThatCount) {
  // The box starts with other values to show that all four are written for an empty list. The
  // empty result is -1, -1, 0, 0, so a caller can tell it by a minimum of -1.
  pl3::Box box{1, 2, 3, 4};
  GetDisplayListBox(List(), &box);
  EXPECT_EQ(box.xmin, -1);
  EXPECT_EQ(box.ymin, -1);
  EXPECT_EQ(box.xmax, 0);
  EXPECT_EQ(box.ymax, 0);

  Put(Add(design, Type_Track, Track(Layer_Top, 1000000, 1000000, 2000000, 1500000, 1000)));
  Put(Add(design, Type_Hole, Hole(5000000, 5000000, 20000, 20000, kHolePlated)));
  GetDisplayListBox(List(), &box);
  // The box joins items of different lists: the minimums come from the track (1000000 - 1000 =
  // 999000), the maximums from the hole (5000000 + 20000 = 5020000).
  EXPECT_EQ(box.xmin, 1000000 - 1000);
  EXPECT_EQ(box.ymin, 1000000 - 1000);
  EXPECT_EQ(box.xmax, 5000000 + 20000);
  EXPECT_EQ(box.ymax, 5000000 + 20000);
}

// The board outline's extent: its lines and arcs, nothing else on the board.
TEST_F(DisplayList_, BoardOutlineBoxTakesOnlyTheOutlinesLinesAndArcs) {
  pl3::Box box{1, 2, 3, 4};
  // The return value says whether an outline was found. The box is filled with the empty values
  // even when the answer is 0.
  EXPECT_EQ(GetBoardOutlineBox(List(), &box), 0);
  EXPECT_EQ(box.xmin, -1);
  EXPECT_EQ(box.ymin, -1);
  EXPECT_EQ(box.xmax, 0);
  EXPECT_EQ(box.ymax, 0);
  // This track reaches further than the outline on every side, so any leak of it into the result
  // would show in all four values.
  Put(Add(design, Type_Track, Track(Layer_Top, 100000, 100000, 9000000, 9500000, 1000)));
  EXPECT_EQ(GetBoardOutlineBox(List(), &box), 0) << "a track is no outline";

  Put(Add(design, Type_BoardOutlineLine, Track(Layer_Top, 2000000, 3000000, 6000000, 3000000, 2000)));
  pl3::ArcLayout arc{};
  arc.head.layer = Layer_Top;
  arc.head.transform = pl3::kIdentityTransform;
  arc.width = 2000;
  arc.radius = 1000000;
  // The start and end of an arc count from its centre, so the equal ends below leave it no
  // direction to sweep but all the way round.
  arc.centreX = 5000000;
  arc.centreY = 5000000;
  arc.startX = arc.endX = 1;  // a whole circle
  Put(Add(design, Type_BoardOutlineArc, arc));
  ASSERT_EQ(GetBoardOutlineBox(List(), &box), 1);
  pl3::Box expected{-1, -1, 0, 0};
  int outlines = 0;
  for (const DisplayItem* item : Items(DisplayList_General)) {
    if (item->kind != Type_BoardOutlineLine && item->kind != Type_BoardOutlineArc) continue;
    ++outlines;
    // -1 marks a minimum not yet found. It is swapped for INT_MAX before the comparison, as -1
    // would otherwise beat every real coordinate and stay.
    expected.xmin = std::min(expected.xmin == -1 ? INT_MAX : expected.xmin, item->box.xmin);
    expected.ymin = std::min(expected.ymin == -1 ? INT_MAX : expected.ymin, item->box.ymin);
    expected.xmax = std::max(expected.xmax, item->box.xmax);
    expected.ymax = std::max(expected.ymax, item->box.ymax);
  }
  ASSERT_EQ(outlines, 2);
  EXPECT_EQ(box.xmin, expected.xmin);
  EXPECT_EQ(box.ymin, expected.ymin);
  EXPECT_EQ(box.xmax, expected.xmax);
  EXPECT_EQ(box.ymax, expected.ymax);
  EXPECT_LE(box.xmin, 2000000);
  // The circle's centre at 5000000 plus its radius of 1000000 gives 6000000, while the line stays
  // near 3000000.
  EXPECT_GE(box.ymax, 6000000) << "the arc's circle reaches below the line";
  EXPECT_LT(box.xmax, 9000000) << "the track is left out";
}

TEST_F(DisplayList_, OnlyPcbWindowsKeepAList) {
  window->editorKind = kEditorSchematic;
  Tower* track = Add(design, Type_Track, Track(Layer_Top, 1000000, 1000000, 2000000, 1000000, 1000));
  Put(track);
  EXPECT_EQ(TotalItems(), 0u);
  // The null returned is the list the caller should hold from now on, in line with the rebuild,
  // which also returns null for such a window.
  EXPECT_EQ(RemoveFromDisplayList(List(), track), nullptr);
  EXPECT_EQ(RebuildDisplayList(design, nullptr), nullptr);
  // A list handed in is freed all the same: its caller keeps the null (the
  // leak sanitizer of the dev build sees one that is not).
  EXPECT_EQ(RebuildDisplayList(design, NewDisplayList()), nullptr);
}

TEST_F(DisplayList_, HoldKeepsItemsOnRemoval) {
  Tower* track = Add(design, Type_Track, Track(Layer_Top, 1000000, 1000000, 2000000, 1000000, 1000));
  Put(track);
  // While the hold is set, removal is a no-op that still returns the list, so the caller can store
  // the result without checking for the hold.
  DisplayListHold = 1;
  EXPECT_EQ(RemoveFromDisplayList(List(), track), List());
  EXPECT_EQ(TotalItems(), 1u);
}

// ---- The session's end ------------------------------------------------------------------------

// The open of a board holds the build's stop over its view's first build:
// once the session ends, that build lists nothing more. The hold gone, a
// build lists every item, the session ended or not: its list may be read to
// change a design. Each later build here meets the handler at its first
// item, where the handler says the session has ended.
TEST_F(DisplayList_, OnlyTheBuildHeldToStopStopsAtTheSessionsEnd) {
  constexpr std::size_t kTracks = 6;
  for (std::int32_t k = 0; k < static_cast<std::int32_t>(kTracks); ++k)
    Add(design, Type_Track, Track(Layer_Top, 1000000, 1000000 + k * 100000, 2000000, 1000000 + k * 100000, 1000));
  // The count of 3 leaves two items listed: the third item hears the end before it is added, and
  // tracks four to six are never reached.
  const pl3test::SessionEndAtTick end(3);  // the held build's third item hears it
  {
    // The hold lasts as long as this object, so the block ends it before the rebuilds below.
    // Without the block they would run under it too and come out short.
    const DisplayBuildStopsAtSessionEnd stops(true);
    // The old list is handed over to the rebuild, so the result must replace it in the window at
    // once.
    window->Display = RebuildDisplayList(design, List());
  }
  ASSERT_TRUE(pl3::SessionEndRequested());
  EXPECT_EQ(end.calls, 1);
  EXPECT_EQ(TotalItems(), 2u) << "the held build went on past the item that heard the end";
  for (int build = 1; build <= 2; ++build) {
    SCOPED_TRACE(build);
    // A countdown of 1 makes the handler run at the very first item, so a build that still
    // listened would list none of the six tracks.
    pl3::gLongWorkCountdown = 1;
    window->Display = RebuildDisplayList(design, List());
    EXPECT_EQ(TotalItems(), kTracks);
  }
}

// ---- Other kinds ------------------------------------------------------------------------------

TEST_F(DisplayList_, CircleRectangleAndPolygonBoxes) {
  pl3::CircleLayout circle{};
  circle.head.layer = Layer_Top;
  circle.head.transform = pl3::kIdentityTransform;
  // The size reaches from the centre to the edge, as with holes: 1000000 - 100000 = 900000 in x
  // and 2000000 + 100000 = 2100000 in y.
  circle.size = 100000;
  circle.centreX = 1000000;
  circle.centreY = 2000000;
  Put(Add(design, Type_Circle, circle));

  RectanglePayload rect{};
  rect.rect.head.layer = Layer_Top;
  rect.rect.head.transform = pl3::kIdentityTransform;
  rect.rect.corners[0] = {900000, 800000};
  rect.rect.corners[1] = {1100000, 800000};
  rect.rect.corners[2] = {1100000, 1200000};
  rect.rect.corners[3] = {900000, 1200000};
  rect.rect.centreX = 1000000;
  rect.rect.centreY = 1000000;
  Put(Add(design, Type_Rectangle, rect));

  Put(AddBytes(design, Type_PolygonViaKeepout,
               Polygon(Layer_Top, {{100000, 100000}, {500000, 100000}, {300000, 400000}})));

  const auto general = Items(DisplayList_General);
  ASSERT_EQ(general.size(), 3u);
  // Newest first, the keepout is at 0, the rectangle at 1 and the circle at 2. The checks below
  // depend on the order of the three Put calls.
  const DisplayItem* keepout = general[0];
  EXPECT_EQ(keepout->kind, 42);
  EXPECT_TRUE(keepout->flags & kItemKeepout);
  EXPECT_EQ(keepout->box.xmin, 100000);
  EXPECT_EQ(keepout->box.ymax, 400000);  // not grown by a width
  const RectangleItem& r = *ItemAs<RectangleItem>(general[1]);
  EXPECT_EQ(r.head.box.xmin, 900000);
  EXPECT_EQ(r.head.box.ymax, 1200000);
  EXPECT_EQ(r.u.x, 100000);
  EXPECT_EQ(r.u.y, 200000);
  EXPECT_EQ(general[2]->box.xmin, 900000);
  EXPECT_EQ(general[2]->box.ymax, 2100000);
}

TEST_F(DisplayList_, PlanesAndCutoutsTakeTheirLists) {
  Put(AddBytes(design, Type_Plane, Polygon(Layer_Top, {{0, 0}, {10, 0}, {10, 10}})));
  // The cutouts list takes polygons as well as lines of code 35, so code that walks it must look
  // at an item's kind before choosing its layout.
  Put(AddBytes(design, Type_PlaneCutout, Polygon(Layer_Top, {{0, 0}, {10, 0}, {10, 10}})));
  EXPECT_EQ(Items(DisplayList_Planes).size(), 1u);
  EXPECT_EQ(Items(DisplayList_Cutouts).size(), 1u);
}

TEST_F(DisplayList_, DimensionerPiecesComeBackAsTracksOfTheDimensioner) {
  DimensionerPayload d{};
  d.head.layer = Layer_TopSilkscreen;
  d.head.transform = pl3::kIdentityTransform;
  d.a = {10000000, 10000000};
  d.b = {20000000, 10000000};
  d.c = {15000000, 12000000};
  d.labelTransform = pl3::kIdentityTransform;
  Tower* dimensioner = Add(design, Type_Dimensioner, d);
  Put(dimensioner);
  const auto general = Items(DisplayList_General);
  // The loop below would pass on an empty list, so this makes sure there are pieces. Their number
  // is left open.
  ASSERT_FALSE(general.empty());
  for (const DisplayItem* item : general) {
    EXPECT_EQ(item->kind, 1);
    EXPECT_EQ(item->layer, Layer_TopSilkscreen);
    EXPECT_TRUE(item->flags & kItemInSymbol);
    EXPECT_EQ(TowerEntity(item->entity), TowerEntity(dimensioner));
  }
  // The pieces have no entities of their own. They are found by the dimensioner they name as
  // theirs, so one removal takes them all.
  RemoveFromDisplayList(List(), dimensioner);
  EXPECT_EQ(TotalItems(), 0u);
}

// ---- Bad input ---------------------------------------------------------------------------------

TEST_F(DisplayList_, RecordsShorterThanTheirLayoutAreSkipped) {
  // 20 bytes are too few for any of these layouts. The record must be turned away by its size
  // before a field past its end is read.
  const std::uint8_t shortRecord[20] = {Layer_Top};
  for (std::uint16_t code : {1, 2, 3, 6, 7, 36}) {
    Put(Own(InsertEntity(design, sizeof shortRecord, code, shortRecord)));
  }
  EXPECT_EQ(TotalItems(), 0u);
  // A known code with a short record is dropped without a message, unlike an unknown code, which
  // raises one.
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(DisplayList_, PolygonCountPastItsPayloadKeepsThePointsThatFit) {
  auto bytes = Polygon(Layer_Top, {{100, 100}, {900, 100}, {900, 900}, {100, 900}});
  // The points start at byte 68 and take 8 bytes each, so 94 bytes hold three points and 2 bytes
  // left over. The count is cut to what fits, and the partial fourth point is never read.
  bytes.resize(68 + 3 * 8 + 2);  // room for three points, the count says four
  Put(AddBytes(design, Type_Polygon, bytes));
  const auto general = Items(DisplayList_General);
  ASSERT_EQ(general.size(), 1u);
  const PolygonItem& p = *ItemAs<PolygonItem>(general[0]);
  EXPECT_EQ(PolygonItemRecord(&p)->count, 3);
  EXPECT_EQ(p.recordSize, PolygonStoredSize(3));
  // The three points kept, (100, 100), (900, 100) and (900, 900), already give these limits.
  EXPECT_EQ(p.head.box.ymax, 900);
  EXPECT_EQ(p.head.box.xmin, 100);

  // 60 bytes end before the points would start at 68, so there is nothing to keep and no item is
  // added: the list stays at one.
  std::vector<std::uint8_t> noPoint(60, 0);
  noPoint[48] = 200;
  Put(AddBytes(design, Type_Polygon, noPoint));
  EXPECT_EQ(Items(DisplayList_General).size(), 1u);
}

TEST_F(DisplayList_, DatumWithoutTerminatorIsReadWithinItsRecord) {
  // The fixed part takes 64 bytes and the name fills the last 6 exactly. A reader looking for a
  // NUL would run past the record.
  std::vector<std::uint8_t> bytes(64 + 6, 0);
  auto* d = reinterpret_cast<DatumPayload*>(bytes.data());
  d->x = 2000000;
  d->y = 2000000;
  std::memcpy(bytes.data() + 64, "ABCDEF", 6);  // no NUL
  Tower* datum = AddBytes(design, Type_Datum, bytes);
  Put(datum);
  const auto datums = Items(DisplayList_Datums);
  ASSERT_FALSE(datums.empty());
  const DisplayItem* item = datums.back();  // the datum itself comes first
  EXPECT_EQ(item->kind, Type_Datum);
  EXPECT_TRUE(item->flags & kItemDatum);
  // The item carries its own copy of the record right behind its fixed part, with the name 64
  // bytes into it. strnlen returning 6 shows that the copy has a zero after the name, though the
  // record had none.
  const auto* copy = reinterpret_cast<const char*>(item) + sizeof(DatumItem) + 64;
  EXPECT_EQ(std::string(copy, strnlen(copy, 16)), "ABCDEF");
  RemoveFromDisplayList(List(), datum);
  EXPECT_TRUE(Items(DisplayList_Datums).empty());
}

// ---- Datum names ------------------------------------------------------------------------------------

class DatumNames : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    sizes = NewSizeTable();
    SizeEntry entry{};
    entry.flags = kSizeEntryOn;
    entry.unit = kSizeUnitNone;
    entry.value1 = 1;
    (*sizes)[SizeKind_Fonts].entries.push_back(entry);
    // The window only borrows the table, and the fixture owns it, so TearDown has to take the
    // pointer back before the table goes.
    window->sizeTable = sizes.get();
    window->CurrentFont = 3;
    // Font 3: every character of the names is one triangle.
    font = towertest::NewTopLevelEntity(Type_Font);
    SetFontRecord(3, TowerEntity(font));
    // The string holds each distinct character of the two names used, UPPER_RIGHT and aaa. A new
    // name with other characters needs them added here.
    for (const char c : std::string("UPER_IGHTa")) {
      // The entity's type is what ties it to a character: 'U' is 85, so its glyph has type 485.
      Tower* glyph = Own(InsertEmptyEntity(font, static_cast<std::uint16_t>(kTypeGlyph + c)));
      const std::int32_t box[4] = {0, 0, 100000000, 100000000};
      Own(InsertEntity(glyph, sizeof box, Type_BoundingBox, box));
      const std::uint32_t info[2] = {1, 0};
      Own(InsertEntity(glyph, sizeof info, Type_CharacterInfo, info));
      AddBytes(glyph, Type_Polygon, Polygon(0, {{0, 0}, {50000000, 0}, {0, 50000000}}));
    }
  }
  void TearDown() override {
    // The font record and the window's pointer are cleared first, so nothing still refers to the
    // font when it is deleted. The base fixture is torn down last, as it owns the window.
    SetFontRecord(3, nullptr);
    window->sizeTable = nullptr;
    DeleteEntity(font);
    ReleaseTower(&font);
    DisplayTest::TearDown();
  }
  // The smallest and largest x of the name's polygons, placed at (x, y).
  std::pair<std::int32_t, std::int32_t> NameSpan(const char* name) {
    // The extra zero byte ends the name, as the copy below leaves out the terminator.
    std::vector<std::uint8_t> bytes(64 + std::strlen(name) + 1, 0);
    auto* d = reinterpret_cast<DatumPayload*>(bytes.data());
    d->head.layer = Layer_Top;
    d->x = kX;
    d->y = kX;
    std::memcpy(bytes.data() + 64, name, std::strlen(name));
    Put(AddBytes(design, Type_Datum, bytes));
    // If the name gave no polygon, the span keeps these start values. Callers check for INT32_MAX
    // first, since a comparison with kX could otherwise pass for want of any polygon.
    std::pair<std::int32_t, std::int32_t> span{INT32_MAX, INT32_MIN};
    for (const DisplayItem* item : Items(DisplayList_Datums)) {
      // The datum's own item is in the same list and straddles the point, so counting it would
      // spoil the span on both sides.
      if (item->kind != Type_Polygon) continue;
      EXPECT_EQ(ItemAs<PolygonItem>(item)->currentColour, 0x820000u);
      span.first = std::min(span.first, item->box.xmin);
      span.second = std::max(span.second, item->box.xmax);
    }
    return span;
  }
  static constexpr std::int32_t kX = 50000000;
  std::unique_ptr<SizeTable> sizes;
  Tower* font = nullptr;
};

TEST_F(DatumNames, UpperRightNameLiesRightOfThePointAnyOtherLeft) {
  const auto right = NameSpan("UPPER_RIGHT");
  ASSERT_NE(right.first, INT32_MAX);
  EXPECT_GT(right.first, kX);
  const DisplayItem* datum = Items(DisplayList_Datums).back();
  ASSERT_EQ(datum->kind, Type_Datum);
  // The symbol isn't centred on its point: it reaches 131072 right and toward smaller y, but only
  // 131072 / 3 = 43690 the other two ways.
  const std::int32_t s = 131072, t = s / 3;  // one point
  EXPECT_EQ(datum->box.xmin, kX - t);
  EXPECT_EQ(datum->box.ymin, kX - s);
  EXPECT_EQ(datum->box.xmax, kX + s);
  EXPECT_EQ(datum->box.ymax, kX + t);

  // The datum was the last entity NameSpan added, so it is at the back of owned. Adding anything
  // in between would make this remove the wrong one.
  RemoveFromDisplayList(List(), owned.back());
  EXPECT_TRUE(Items(DisplayList_Datums).empty());  // the name goes with its datum
  const auto left = NameSpan("aaa");
  ASSERT_NE(left.first, INT32_MAX);
  EXPECT_LT(left.second, kX);
}

// ---- Spirals ------------------------------------------------------------------------------------

SpiralPayload Spiral(std::int32_t pitch, pl3::Point start, pl3::Point end) {
  SpiralPayload s{};
  s.head.layer = Layer_Top;
  s.head.transform = pl3::kIdentityTransform;
  s.width = 1000;
  s.centre = {10000000, 10000000};
  s.start = start;
  s.end = end;
  s.pitch = pitch;
  return s;
}

TEST_F(DisplayList_, SpiralBecomesQuarterArcsThatJoin) {
  // From the left of the centre, one and a half turns out.
  const SpiralPayload s = Spiral(400000, {9000000, 10000000}, {11800000, 10000001});
  Put(Add(design, Type_Spiral, s));
  const auto arcs = Items(DisplayList_General);
  ASSERT_GE(arcs.size(), 4u);
  // Newest first: walk from the last item (the first quarter).
  for (std::size_t k = arcs.size() - 1; k > 0; --k) {
    const ArcItem& a = *ItemAs<ArcItem>(arcs[k]);
    const ArcItem& b = *ItemAs<ArcItem>(arcs[k - 1]);
    EXPECT_EQ(a.head.kind, 2);
    // Ends are stored relative to each arc's centre, and the quarters need not share one, so
    // centre and offset are added before comparing. The match must be exact, as a difference of
    // one unit would leave a gap in the line.
    EXPECT_EQ(a.record.centreX + a.record.endX, b.record.centreX + b.record.startX) << k;
    EXPECT_EQ(a.record.centreY + a.record.endY, b.record.centreY + b.record.startY) << k;
  }
  const ArcItem& first = *ItemAs<ArcItem>(arcs.back());
  EXPECT_EQ(first.record.centreX + first.record.startX, 9000000);
  // The first radius is the distance from the centre to the start: 10000000 - 9000000 = 1000000.
  EXPECT_EQ(first.record.radius, 1000000);
}

TEST_F(DisplayList_, SpiralWithoutPitchOrEndIsDrawnWithTheDefaults) {
  // Pitch 0 and the end on the centre: the default pitch, the end five pitches out.
  const SpiralPayload s = Spiral(0, {9000000, 10000000}, {10000000, 10000000});
  Put(Add(design, Type_Spiral, s));
  // Start quadrant 0, end quadrant 1: the last quarter is index 13, so
  // fourteen quarters, the last at three and a quarter pitches out.
  const auto arcs = Items(DisplayList_General);
  ASSERT_EQ(arcs.size(), 14u);
  const ArcItem& last = *ItemAs<ArcItem>(arcs.front());
  // The radius grows by a quarter of the pitch with each quarter, from index 0 at 1000000. Index
  // 13 is 3 pitches and a quarter further out: 1000000 + 3291840 + 274320 = 4566160.
  EXPECT_EQ(last.record.radius, 1000000 + 3 * 1097280 + 1097280 / 4);
}

TEST_F(DisplayList_, APolygonOfOnePointIsCopiedWithRoomForItsPoint) {
  // The stored size counts count - 2 triangles, three bytes short of one point.
  ASSERT_LT(PolygonStoredSize(1), sizeof(pl3::PolygonLayout) + sizeof(pl3::Point));
  std::vector<std::uint8_t> bytes(sizeof(pl3::PolygonLayout) + sizeof(pl3::Point), 0);
  auto* p = reinterpret_cast<pl3::PolygonLayout*>(bytes.data());
  p->head.layer = Layer_Top;
  p->head.transform = pl3::kIdentityTransform;
  p->count = 1;
  pl3::PolygonPoints(p)[0] = {5000, 6000};
  std::uint32_t copySize = 0;
  std::unique_ptr<std::uint8_t[]> copy = CopyPolygonRecord(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &copySize);
  ASSERT_NE(copy, nullptr);
  // A copy sized by the stored size alone would cut into the point's last bytes, so the room must
  // be at least the header plus one whole point.
  EXPECT_GE(copySize, sizeof(pl3::PolygonLayout) + sizeof(pl3::Point));
  EXPECT_EQ(pl3::PolygonPoints(reinterpret_cast<pl3::PolygonLayout*>(copy.get()))[0].y, 6000);
  Put(AddBytes(design, Type_Polygon, bytes));  // its point is turned and placed within the copy
}

TEST_F(DisplayList_, SpiralQuarterWithCoincidingEndsAddsNoItem) {
  // The end sits exactly where the first quarter would end.
  const SpiralPayload s = Spiral(400000, {9000000, 10000000}, {10000000, 9000000});
  Put(Add(design, Type_Spiral, s));
  for (const DisplayItem* item : Items(DisplayList_General)) {
    const ArcItem& a = *ItemAs<ArcItem>(item);
    // An arc whose start and end are the same stands for a whole circle, so a quarter of no length
    // must be left out or it would show as a full ring.
    EXPECT_FALSE(a.record.startX == a.record.endX && a.record.startY == a.record.endY);
  }
}

// ---- Span colours -----------------------------------------------------------------------------------

TEST_F(DisplayList_, SpanAndViaColours) {
  // The third argument adds the silkscreen layers of the outer sides the span reaches. Copper and
  // resist are there without it.
  EXPECT_EQ(GetLayerSpanColour(1, 32, 0), kTopBit | kInnerBit | kBottomBit | kTopResistBit | kBottomResistBit);
  EXPECT_EQ(GetLayerSpanColour(1, 32, 1),
            kTopBit | kInnerBit | kBottomBit | kTopResistBit | kBottomResistBit | kTopSilkBit | kBottomSilkBit);
  // Single-layer view narrows the result to that one layer, dropping resist and silkscreen too. -1
  // switches it off again for the cases below.
  window->SingleLayer = Layer_Top;
  EXPECT_EQ(GetLayerSpanColour(1, 32, 1), kTopBit);
  window->SingleLayer = -1;

  struct Case {
    std::uint32_t options;
    std::uint32_t padResist;
    std::uint32_t expected;
  };
  const std::uint32_t copper = kTopBit | kInnerBit | kBottomBit;
  const Case cases[] = {
      {0, 0, copper | kTopResistBit | kBottomResistBit},  // neither tented: both openings
      {0, 5, copper},                                      // the pad resist options tent both
      {2 | 8, 5, copper | kTopResistBit | kBottomResistBit},  // never tented wins
      {1, 0, copper | kBottomResistBit},                   // top always tented
  };
  for (const Case& c : cases) {
    // GetViaColour reads this global as well as the via's own options, and the via's options win:
    // 2 | 8 keeps both openings even with 5 set here. It is put back to 0 after the loop.
    PadResistOptions = c.padResist;
    EXPECT_EQ(GetViaColour(1, 32, c.options, 0), c.expected) << c.options << " " << c.padResist;
  }
  PadResistOptions = 0;
  EXPECT_EQ(GetViaColour(1, 32, 0, 1), copper | kTopResistBit | kBottomResistBit | kTopSilkBit | kBottomSilkBit);
  // A blind via from an inner layer reaches neither outer side's layers.
  EXPECT_EQ(GetViaColour(2, 32, 0, 1), kInnerBit | kBottomBit | kBottomResistBit | kBottomSilkBit);
}

TEST_F(DisplayList_, LayerGroupsSplitByClearance) {
  struct {
    PlaneClearanceTable head{0, 1};
    // Only layer 2 has a clearance of its own. Layers 1 and 32 still share a group although layer
    // 2 lies between them, so groups form by value, not by runs of neighbouring layers.
    PlaneClearanceEntry entry{2, {}, 500000};
  } table;
  Add(design, kTypePlaneClearanceTable, table);
  std::uint32_t count = 0;
  LayerGroup* groups = BuildItemLayerGroups(1, 32, &count);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(groups[0].colourBits, kTopBit | kBottomBit);
  EXPECT_EQ(groups[0].clearance, kDefaultClearance);
  EXPECT_EQ(groups[1].colourBits, kInnerBit);
  EXPECT_EQ(groups[1].clearance, 500000);
  // The array belongs to the caller and must be released with free, not delete.
  std::free(groups);
  // With layer 2 hidden, its group has no member left and disappears, leaving the one shared by
  // top and bottom.
  window->layerTable.layers[2].flags &= ~kLayerVisible;
  groups = BuildItemLayerGroups(1, 32, &count);
  EXPECT_EQ(count, 1u);
  std::free(groups);
}

// ---- The list's memory and the rebuild ----------------------------------------------------

// A removed item's memory serves the next item of its size; an item larger
// than the arena's chunks has memory of its own, and both kinds are freed
// with the list (the sanitizers watch the frees).
TEST_F(DisplayList_, RemovedItemsMemoryIsReusedAndLargeItemsLiveApart) {
  Tower* first = Add(design, Type_Track, Track(Layer_Top, 1000000, 1000000, 2000000, 1000000, 1000));
  Put(first);
  DisplayItem* before = Items(DisplayList_General).at(0);
  // A size class other than 0 marks an item whose memory came from the arena; 0 marks one with
  // memory of its own. The free path has to respect the difference.
  EXPECT_NE(before->sizeClass, 0u);
  before->work[0] = 7;  // as the rule checker leaves it
  RemoveFromDisplayList(List(), first);
  ASSERT_EQ(TotalItems(), 0u);
  Tower* second = Add(design, Type_Track, Track(Layer_Bottom, 3000000, 3000000, 4000000, 3000000, 2000));
  Put(second);
  // Only the addresses are compared. The old pointer's contents now belong to the new item, so it
  // must not be read as the first track any more.
  const DisplayItem* after = Items(DisplayList_General).at(0);
  EXPECT_EQ(after, before) << "the freed chunk is handed out again";
  EXPECT_EQ(after->layer, Layer_Bottom);
  EXPECT_EQ(ItemAs<LineItem>(after)->endMarks[0].x, 3000000) << "a reused chunk starts zeroed and is filled anew";
  EXPECT_EQ(after->work[0], 0u);

  std::vector<pl3::Point> ring;
  // 200 points of 8 bytes are 1600 bytes before any other part of the item. The first point has
  // angle 0 and lies at exactly 5000000 + 1000000 = 6000000, the xmax checked below.
  for (int k = 0; k < 200; ++k) {
    const double a = 6.283185307179586 * k / 200;
    ring.push_back({5000000 + static_cast<std::int32_t>(1000000 * std::cos(a)),
                    5000000 + static_cast<std::int32_t>(1000000 * std::sin(a))});
  }
  Put(AddBytes(design, Type_Polygon, Polygon(Layer_Top, ring)));
  const DisplayItem* polygon = Items(DisplayList_General).at(0);
  ASSERT_EQ(polygon->kind, Type_Polygon);
  EXPECT_EQ(polygon->sizeClass, 0u) << "larger than an arena chunk";
  EXPECT_EQ(PolygonItemRecord(ItemAs<PolygonItem>(polygon))->count, 200);
  EXPECT_EQ(polygon->box.xmax, 6000000);
  EXPECT_EQ(TotalItems(), 2u);
}

// Freeing one list gives its nodes and items back to the arena and leaves
// the other lists as they were.
TEST_F(DisplayList_, FreeingOneListGivesItsMemoryBackAndKeepsTheOthers) {
  Put(Add(design, Type_Track, Track(Layer_Top, 1000000, 1000000, 2000000, 1000000, 1000)));
  Put(Add(design, Type_Track, Track(Layer_Top, 1000000, 2000000, 2000000, 2000000, 1000)));
  Put(AddBytes(design, Type_Polygon, Polygon(Layer_Top, {{0, 0}, {4000000, 0}, {0, 4000000}})));
  const std::vector<DisplayItem*> general = Items(DisplayList_General);
  ASSERT_EQ(general.size(), 3u);
  // Counted before the free, so the check below holds whatever the other lists contain.
  const std::size_t others = TotalItems() - general.size();
  FreeDisplayNodes(List(), List()->lists[DisplayList_General]);
  // The call takes the nodes but not the pointer to them, so the head is cleared here. Otherwise
  // the next walk or add would start from freed nodes.
  List()->lists[DisplayList_General] = nullptr;
  EXPECT_EQ(TotalItems(), others);
  // An empty list has a null head, which must be accepted as nothing to free.
  FreeDisplayNodes(List(), nullptr);
  Put(Add(design, Type_Track, Track(Layer_Bottom, 3000000, 3000000, 4000000, 3000000, 2000)));
  const DisplayItem* reused = Items(DisplayList_General).at(0);
  // Which of the three chunks comes back isn't fixed here, only that it is one of them. The saved
  // pointers serve as addresses and are not followed.
  EXPECT_NE(std::find(general.begin(), general.end(), reused), general.end()) << "a freed chunk is handed out again";
}

// A rebuild reads the clearance table once for all its items and still
// gives each layer its own value; a table changed between rebuilds is seen
// by the next one, and asks about another design inside a rebuild get that
// design's values.
TEST_F(DisplayList_, RebuildGivesEachLayerItsClearanceFromTheTableAsItStands) {
  struct {
    PlaneClearanceTable head{0, 2};
    PlaneClearanceEntry top{Layer_Top, {}, 1000000};
    PlaneClearanceEntry bottom{Layer_Bottom, {}, 200000};
  } table;
  Tower* stored = Add(design, kTypePlaneClearanceTable, table);
  // These tracks are only added to the design, not put in the list: the rebuild has to find them
  // by walking the design.
  Add(design, Type_Track, Track(Layer_Top, 3000000, 3000000, 4000000, 3000000, 10000));
  Add(design, Type_Track, Track(Layer_Bottom, 3000000, 5000000, 4000000, 5000000, 10000));
  Add(design, Type_Track, Track(2, 3000000, 7000000, 4000000, 7000000, 10000));
  auto clearances = [&] {
    // -1 marks a layer with no item, and 64 slots leave room for each layer used here.
    std::vector<std::int32_t> byLayer(64, -1);
    for (const DisplayItem* item : Items(DisplayList_General))
      byLayer[item->layer] = ItemAs<LineItem>(item)->clearance;
    return byLayer;
  };
  window->Display = RebuildDisplayList(design, List());
  ASSERT_EQ(TotalItems(), 3u);
  EXPECT_EQ(clearances()[Layer_Top], 1000000);
  EXPECT_EQ(clearances()[Layer_Bottom], 200000);
  EXPECT_EQ(clearances()[2], kDefaultClearance);

  table.bottom.clearance = 300000;
  // The stored payload is overwritten in place, so the entity stays the same and only its bytes
  // change. A rebuild that recognised the table by its entity and kept the old values would still
  // give 200000.
  std::memcpy(TowerPayload(stored), &table, sizeof table);
  window->Display = RebuildDisplayList(design, List());
  EXPECT_EQ(clearances()[Layer_Bottom], 300000);

  Tower* other = towertest::NewTopLevelEntity(Type_PCB);
  struct {
    PlaneClearanceTable head{0, 1};
    PlaneClearanceEntry top{Layer_Top, {}, 700000};
  } otherTable;
  Tower* otherStored = InsertEntity(other, sizeof otherTable, kTypePlaneClearanceTable, &otherTable);
  {
    // While the scope lives, questions about this design may be answered from one reading of its
    // table. The other design must still get 700000 from its own, and a null design gets the
    // default.
    const PlaneClearanceScope scope(design);
    EXPECT_EQ(GetPlaneClearance(design, Layer_Top), 1000000);
    EXPECT_EQ(GetPlaneClearance(other, Layer_Top), 700000);
    EXPECT_EQ(GetPlaneClearance(nullptr, Layer_Top), kDefaultClearance);
  }
  table.top.clearance = 50000;
  std::memcpy(TowerPayload(stored), &table, sizeof table);
  EXPECT_EQ(GetPlaneClearance(design, Layer_Top), 50000) << "no scope outlives its walk";
  // The second design isn't handed to the fixture, so it is cleaned up here: first the handle on
  // its table, then the design, then the handle on that.
  ReleaseTower(&otherStored);
  DeleteEntity(other);
  ReleaseTower(&other);
}

}  // namespace
