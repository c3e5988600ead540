/*
 * Checks the life of an info box, a text marker with a kind and a list of points: creation,
 * placing of its label, drawing, selection, navigation and removal. The text, kind, points and
 * label are child entities of the box; tests add points first and call PlaceInfoBoxLabel after,
 * since the label's place comes from them. The code under test works on the active window that
 * InfoBoxFixture sets up, and its calls to the display list and selection are read from Recorded.
 * Towers returned by a call are released by the test, even after the entity itself is deleted.
 */
#include "objects/info_boxes.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/raster_state.h"
#include "objects/entity_copy.h"
#include "objects/payload_access.h"
#include "platform/user.h"
#include "tests/objects/info_box_fakes.h"
#include "tests/objects/info_box_fixture.h"

namespace {

using infoboxtest::Recorded;

class InfoBoxTest : public InfoBoxFixture {
 protected:
  // A new info box with its points; the caller releases it.
  Tower* Box(const char* text, std::uint32_t kind, std::vector<pl3::Point> points = {}) {
    Tower* box = CreateInfoBox(design, text, kind);
    for (pl3::Point p : points) AddInfoBoxPoint(box, p.x, p.y);
    return box;
  }
  // Lists the design's info boxes in search order, newest first, so boxes made as c4 then c6 come
  // back as c6, c4.
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    Tower* all = GetChildTower(design, Type_InfoBoxHier);
    while (Entity* e = FindNextEntity(all)) {
      Tower* t = EntityToTower(design, e, -1);
      texts.push_back(InfoBoxText(t));
      ReleaseTower(&t);
    }
    ReleaseTower(&all);
    return texts;
  }
  static const TextPayload* Label(const Tower* box) {
    // Null when the box has no label; 104 is the least payload size accepted.
    return reinterpret_cast<const TextPayload*>(ChildPayloadOfAtLeast(box, kInfoBoxLabelCode, 104));
  }
  static std::vector<pl3::Point> Points(const Tower* box) {
    std::vector<pl3::Point> points(kInfoBoxPointRoom);
    // The returned count cuts the full-size buffer down to the points that were written.
    points.resize(GetInfoBoxPoints(box, points.data(), kInfoBoxPointRoom));
    return points;
  }
};

// Filter 0 takes a box whatever its kind, and kind 0 passes positive and negative filters alike.
// Otherwise a positive filter takes its own kind and a negative one all but its own. The kind
// counts by its low byte, signed: 0x103 is 3, 0x100 is 0, and 0xFB is -5, which filter -5 takes
// because it leaves out 5.
TEST(InfoBoxKinds, FilterRules) {
  struct Case {
    int filter;
    std::uint32_t kind;
    bool taken;
  } cases[] = {
      {0, 4, true},   {3, 0, true},   {-3, 0, true},  {3, 3, true},    {3, 4, false},
      {-3, 3, false}, {-3, 4, true},  {-3, 1, true},  {3, 0x103, true}, {-1, 0x100, true},
      {5, 0xFB, false}, {-5, 0xFB, true},  // 0xFB reads as -5
  };
  for (const Case& c : cases) EXPECT_EQ(InfoBoxKindMatches(c.filter, c.kind), c.taken) << c.filter << " " << c.kind;
}

TEST_F(InfoBoxTest, CreationStoresTextAndKind) {
  Tower* box = Box("Clearance", 2);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(LastLevel(box).typeCode, Type_InfoBoxHier);
  // The box has no payload of its own; text and kind sit in child entities.
  EXPECT_EQ(TowerEntity(box)->payloadSize, 0u);
  EXPECT_EQ(InfoBoxText(box), "Clearance");
  EXPECT_EQ(InfoBoxKind(box), 2u);
  Tower* text = NewestChildTower(box, Type_InfoBox);
  EXPECT_GE(TowerEntity(text)->payloadSize, 10u);
  ReleaseTower(&text);
  EXPECT_EQ(CreateInfoBox(nullptr, "x", 1), nullptr);
  ReleaseTower(&box);
}

TEST_F(InfoBoxTest, RemovalByFilterTakesKindZeroAlways) {
  for (std::uint32_t kind : {0u, 1u, 3u, 5u}) {
    Tower* b = Box(("k" + std::to_string(kind)).c_str(), kind);
    ReleaseTower(&b);
  }
  // Filter -3 spares kind 3 alone, so k0, k1 and k5 go; the last argument 1 asks for them to be
  // taken off the display list.
  RemoveInfoBoxes(design, -3, 1);
  EXPECT_EQ(Texts(), std::vector<std::string>{"k3"});
  EXPECT_EQ(Recorded().removed.size(), 3u);

  for (std::uint32_t kind : {0u, 1u, 2u, 4u, 5u, 6u}) {
    Tower* b = Box(("c" + std::to_string(kind)).c_str(), kind);
    ReleaseTower(&b);
  }
  // Kinds 0, 1, 2, 3 and 5 go, k3 from above among them, while 4 and 6 stay.
  RemoveCheckInfoBoxes(design);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"c6", "c4"}));
}

// The filters of the marker removal a check runs first, over one design
// holding an untyped box (no type record at all) and boxes of kinds 1, 4, 6.
TEST_F(InfoBoxTest, DeleteInfoBoxesByFilter) {
  // The untyped box counts as kind 0 and goes with every filter here: filter 1 deletes it and k1,
  // filter -4 deletes it with k1 and k6. Filter -9 names a kind that is not present and so deletes
  // all four.
  struct Case {
    int filter;
    int deleted;
    std::vector<std::string> left;
  } cases[] = {
      {0, 4, {}},
      {1, 2, {"k6", "k4"}},
      {-4, 3, {"k4"}},
      {6, 2, {"k4", "k1"}},
      {-9, 4, {}},
  };
  for (const Case& c : cases) {
    Tower* untyped = Box("none", 0);
    DeleteChildEntities(untyped, Type_InfoBoxType);
    ReleaseTower(&untyped);
    for (std::uint32_t kind : {1u, 4u, 6u}) {
      Tower* b = Box(("k" + std::to_string(kind)).c_str(), kind);
      ReleaseTower(&b);
    }
    // The emptying at the end of the loop body also records removals, which must not count here.
    Recorded().removed.clear();
    EXPECT_EQ(DeleteInfoBoxes(design, c.filter), c.deleted) << c.filter;
    EXPECT_EQ(Texts(), c.left) << c.filter;
    EXPECT_EQ(Recorded().removed.size(), static_cast<std::size_t>(c.deleted)) << "each left the display list";
    DeleteInfoBoxes(design, 0);
  }
  EXPECT_EQ(DeleteInfoBoxes(design, 0), 0) << "nothing left to delete";
}

TEST_F(InfoBoxTest, RemovalInEditSelectionEndsTheSelectionFirst) {
  Tower* box = Box("selected", 2, {{100, 100}});
  Tower* other = Box("other", 4, {{100, 100}});
  window->EditMode = 39;
  window->SelectionList = static_cast<SelectionInfo*>(std::calloc(1, sizeof(SelectionInfo)));  // the engine frees it
  window->SelectionList->original = DuplicateTower(box);
  const int beeps = pl3::BeepCount();
  RemoveInfoBoxes(design, 4, 0);  // does not take the selected one
  EXPECT_EQ(pl3::BeepCount(), beeps);
  // This one takes kind 2, the selected box. Its last argument is 0, so the display list is left
  // alone though the box is deleted.
  RemoveInfoBoxes(design, 2, 0);
  EXPECT_EQ(window->SelectionList, nullptr) << "the selection was cancelled first";
  EXPECT_TRUE(Texts().empty());
  EXPECT_TRUE(Recorded().removed.empty()) << "no undisplay asked";
  ReleaseTower(&box);
  ReleaseTower(&other);
}

// A marker held in Edit Selection has its working copy beside it under the
// design, an info box too, which cancelling the selection deletes. Every
// road that removes markers (the command, a check's removal before it
// reports, the removal of a check's kinds) ends the selection first and then
// removes every box it takes, the copy no longer among them.
TEST_F(InfoBoxTest, RemovalWithAMarkerHeldEndsTheSelectionAndRemovesEveryBoxItTakes) {
  // The lambdas capture nothing and so convert to plain function pointers. Expected counts leave
  // out the working copy: the first road counts held, other and kept, the second the two boxes of
  // kind 1.
  const struct Road {
    const char* name;
    int (*remove)(const Tower*);
    int removed;  // -1: the road does not count
    std::vector<std::string> left;
  } roads[] = {
      {"Remove Info Boxes", [](const Tower* d) { return RemoveInfoBoxes(d, 0, 1); }, 3, {}},
      {"a check's markers", [](const Tower* d) { return DeleteInfoBoxes(d, 1); }, 2, {"kept"}},
      {"the check kinds", [](const Tower* d) {
         RemoveCheckInfoBoxes(d);
         return -1;
       }, -1, {"kept"}},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    Tower* held = Box("held", 1, {{100, 100}});
    Tower* other = Box("other", 1, {{200, 200}});
    Tower* kept = Box("kept", 4, {{300, 300}});
    window->EditMode = 39;
    auto* s = static_cast<SelectionInfo*>(std::calloc(1, sizeof(SelectionInfo)));  // the engine frees it
    s->original = DuplicateTower(held);
    // Set by hand, as SelectInfoBox would mark a selected box.
    TowerEntity(held)->flags |= kEntitySelected;
    s->workingCopy = CopyAndInsertEntity(design, held, &pl3::kIdentityTransform);
    ASSERT_NE(s->workingCopy, nullptr);
    window->SelectionList = s;
    ASSERT_EQ(Texts().size(), 4u) << "the held copy is an info box of the design";
    EXPECT_EQ(road.remove(design), road.removed);
    EXPECT_EQ(window->SelectionList, nullptr) << "the selection was ended";
    EXPECT_EQ(Texts(), road.left);
    for (Tower* t : {held, other, kept}) ReleaseTower(&t);
    // The second and third roads leave kept behind; a following road needs an empty design for its
    // count of four.
    DeleteInfoBoxes(design, 0);
  }
}

// The 256th point is dropped: a record is 8 bytes of header and 255 points of 8 bytes, 2048 in
// all, with the count at offset 4.
TEST_F(InfoBoxTest, PointsAreAppendedAndTheRecordNeverOverflows) {
  Tower* box = Box("many", 1);
  for (int i = 0; i < 256; ++i) AddInfoBoxPoint(box, i, 2 * i);
  const std::vector<pl3::Point> points = Points(box);
  ASSERT_EQ(points.size(), 255u);
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points[254].x, 254);
  EXPECT_EQ(points[254].y, 508);
  Tower* list = NewestChildTower(box, Type_InfoBoxPoints);
  EXPECT_EQ(TowerEntity(list)->payloadSize, 2048u);
  EXPECT_EQ(ReadU32(TowerPayload(list), 4), 255u);
  ReleaseTower(&list);

  AddInfoBoxPosition(box, nullptr);
  AddInfoBoxBoxCentre(box, nullptr);
  EXPECT_EQ(Points(box).size(), 255u);
  ReleaseTower(&box);
}

TEST_F(InfoBoxTest, DamagedPointListsAreReadWithinTheirRecord) {
  // A full-size list whose count runs past the record.
  Tower* box = Box("damaged", 1);
  InfoBoxPoints bad{};
  bad.count = 100000;
  bad.points[254] = {7, 8};
  Tower* t = InsertEntity(box, sizeof bad, Type_InfoBoxPoints, &bad);
  ReleaseTower(&t);
  std::vector<pl3::Point> points = Points(box);
  // The count of 100000 is cut to the 255 points the record has room for.
  ASSERT_EQ(points.size(), 255u);
  EXPECT_EQ(points[254].x, 7);
  AddInfoBoxPoint(box, 1, 1);  // no room: dropped
  EXPECT_EQ(Points(box).size(), 255u);
  ReleaseTower(&box);

  // A short list: three points' room, count 50.
  box = Box("short", 1);
  // Eight words are 32 bytes; less the 8-byte header that leaves 24, room for three points, the
  // last being (5, 6).
  std::uint32_t shortList[2 + 6] = {0, 50, 1, 2, 3, 4, 5, 6};
  t = InsertEntity(box, sizeof shortList, Type_InfoBoxPoints, shortList);
  ReleaseTower(&t);
  points = Points(box);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[2].y, 6);
  AddInfoBoxPoint(box, 9, 9);
  EXPECT_EQ(Points(box).size(), 3u);
  ReleaseTower(&box);
}

TEST_F(InfoBoxTest, BoxCentresHalveTheUnsignedSum) {
  Tower* box = Box("centre", 1);
  // The x edges add up to 4100000000, too much for a signed 32-bit sum but within an unsigned one,
  // and half is 2050000000. The y sum 401 halves to 200.
  const pl3::Box big{2000000000, 100, 2100000000, 301};
  AddInfoBoxBoxCentre(box, &big);
  const pl3::Point p{5, 6};
  AddInfoBoxPosition(box, &p);
  const std::vector<pl3::Point> points = Points(box);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].x, 2050000000);
  EXPECT_EQ(points[0].y, 200);
  EXPECT_EQ(points[1].x, 5);
  ReleaseTower(&box);
}

TEST_F(InfoBoxTest, TheLabelStandsAnEighthInchFromTheMeanPoint) {
  Tower* single = Box("one", 1, {{200000000, 300000000}});
  PlaceInfoBoxLabel(single);
  const TextPayload* label = Label(single);
  ASSERT_NE(label, nullptr);
  // An eighth of 36576000 units to the inch is 4572000, added on both axes.
  EXPECT_EQ(label->textTransform.tx, 200000000 + 4572000);
  EXPECT_EQ(label->textTransform.ty, 300000000 + 4572000);
  EXPECT_EQ(label->size, 16);
  EXPECT_EQ(std::string(label->text), "one");
  ASSERT_EQ(Recorded().put.size(), 1u);
  // The display list is given the info box, not its label.
  EXPECT_EQ(Recorded().put[0], TowerEntity(single));
  const pl3::Point grab = InfoBoxGrabPoint(label);
  EXPECT_EQ(grab.x, 204572000);

  Tower* two = Box("two", 1, {{0, 0}, {1000001, 3}});
  PlaceInfoBoxLabel(two);
  // 1000001 / 2 gives 500000 and 3 / 2 gives 1 before the offset is added.
  EXPECT_EQ(Label(two)->textTransform.tx, 500000 + 4572000);  // the mean truncated
  EXPECT_EQ(Label(two)->textTransform.ty, 1 + 4572000);
  PlaceInfoBoxLabel(two);  // placed again: still one label
  Tower* labels = GetChildTower(two, kInfoBoxLabelCode);
  int count = 0;
  while (FindNextEntity(labels)) ++count;
  ReleaseTower(&labels);
  EXPECT_EQ(count, 1);

  Tower* none = Box("none", 1);
  PlaceInfoBoxLabel(none);
  EXPECT_EQ(Label(none), nullptr);
  ReleaseTower(&single);
  ReleaseTower(&two);
  ReleaseTower(&none);
}

// Points near the top of the coordinate range: the label stays at the range's
// end instead of overflowing (the sanitizer build stops at an overflow), and
// one below it still stands its eighth inch away.
TEST_F(InfoBoxTest, TheLabelOfPointsNearTheRangesEndStaysAtTheEnd) {
  Tower* box = Box("edge", 1, {{INT32_MAX - 10, 2147000000}, {INT32_MAX, INT32_MIN + 5}});
  PlaceInfoBoxLabel(box);
  const TextPayload* label = Label(box);
  ASSERT_NE(label, nullptr);
  // The mean x is five below INT32_MAX, so the offset would run past the range and the label is
  // held at its end.
  EXPECT_EQ(label->textTransform.tx, INT32_MAX);
  // The y values nearly cancel: their sum is -483643, half of it -241821, and the offset brings
  // 4330179, well in range.
  EXPECT_EQ(label->textTransform.ty, (2147000000 + (INT32_MIN + 5)) / 2 + 4572000);
  Tower* top = Box("top", 1, {{5, 2147000000}});
  PlaceInfoBoxLabel(top);
  ASSERT_NE(Label(top), nullptr);
  EXPECT_EQ(Label(top)->textTransform.tx, 5 + 4572000);
  EXPECT_EQ(Label(top)->textTransform.ty, INT32_MAX);
  ReleaseTower(&box);
  ReleaseTower(&top);
}

// The look-up compares kinds more strictly than removal does: a positive kind does not find a box
// of kind 0, which removal with the same filter would take.
TEST_F(InfoBoxTest, LookUpsByTextAndKind) {
  Tower* a = Box("Short circuit", 3);
  Tower* b = Box("Open", 0);
  EXPECT_EQ(FindInfoBox(design, 2, "Short circuit"), nullptr) << "the kind fails the filter";
  EXPECT_EQ(FindInfoBox(design, 3, "Short"), nullptr) << "the text must be equal";
  Tower* found = FindInfoBox(design, -2, "Short circuit");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(TowerEntity(found), TowerEntity(a));
  ReleaseTower(&found);
  EXPECT_EQ(FindInfoBox(design, 5, "Open"), nullptr) << "a positive kind takes only its own kind";
  found = FindInfoBox(design, 0, "Open");
  EXPECT_EQ(TowerEntity(found), TowerEntity(b)) << "kind 0 takes any";
  ReleaseTower(&found);
  found = FindInfoBox(design, -3, "Open");
  EXPECT_EQ(TowerEntity(found), TowerEntity(b)) << "a negative kind takes every other kind";
  ReleaseTower(&found);
  EXPECT_EQ(FindInfoBox(design, -3, "Short circuit"), nullptr);

  EXPECT_EQ(HasInfoBoxOfKind(design, 0), 1);
  EXPECT_EQ(HasInfoBoxOfKind(design, 3), 1);
  EXPECT_EQ(HasInfoBoxOfKind(design, 4), 0);
  Tower* empty = towertest::NewTopLevelEntity(Type_PCB);
  EXPECT_EQ(HasInfoBoxOfKind(empty, 0), 0);
  DeleteEntity(empty);
  ReleaseTower(&empty);
  ReleaseTower(&a);
  ReleaseTower(&b);
}

// The axes are settled separately. From x 1400 the edge at 1000 is 400 away and the centre 600, so
// the edge wins; from 1500 both are 500 away and the centre wins. From (9000, 3500) x goes to the
// right edge, while y ties and goes to 3000.
TEST(InfoBoxLeaders, EndAtTheNearestOfEdgeAndCentreTheCentreOnATie) {
  const pl3::Box box{1000, 2000, 3000, 4000};  // centre (2000, 3000)
  struct Case {
    pl3::Point from;
    pl3::Point end;
  } cases[] = {
      {{1400, 3000}, {1000, 3000}},  // in the left half, nearer the left edge
      {{1600, 3000}, {2000, 3000}},  // in the left half, nearer the centre
      {{1500, 3000}, {2000, 3000}},  // equally near: the centre
      {{-500, 1000}, {1000, 2000}},  // outside, low on both axes
      {{9000, 3500}, {3000, 3000}},  // right, level with the centre's half
      {{2600, 3600}, {3000, 4000}},
  };
  for (const Case& c : cases) {
    const pl3::Point end = InfoBoxLeaderEnd(box, c.from.x, c.from.y);
    EXPECT_EQ(end.x, c.end.x) << c.from.x << "," << c.from.y;
    EXPECT_EQ(end.y, c.end.y) << c.from.x << "," << c.from.y;
  }
}

TEST_F(InfoBoxTest, DrawingListsTheLeadersToTheLabelBoxAndPutsTheStateBack) {
  Tower* box = Box("DRC", 1, {{300000000, 300000000}, {320000000, 290000000}});
  PlaceInfoBoxLabel(box);
  pl3::Box label;
  ASSERT_EQ(GetInfoBoxLabelBox(Label(box), &label), 1);
  // The label's string box, moved by its extent and grown by 16 x 18,288.
  pl3::Box strings;
  // The string box sits behind the four-byte font number in bytes52 and is copied out bytewise, as
  // a byte array promises no alignment.
  std::memcpy(&strings, Label(box)->bytes52 + 4, sizeof strings);
  const std::int32_t tx = Label(box)->textTransform.tx;
  EXPECT_EQ(label.xmin, tx + strings.xmin - strings.xmax / 2 - 16 * 18288);
  EXPECT_EQ(label.xmax - label.xmin, strings.xmax - strings.xmin + 2 * 16 * 18288);
  // Marked values, so that a drawing that fails to restore them shows.
  pl3::g_raster.fillValue = 77;
  window->StateFlags = 0x100;
  DrawInfoBox(nullptr, box, 1);
  EXPECT_EQ(pl3::g_raster.fillValue, 77u);
  EXPECT_EQ(window->StateFlags, 0x100u);
  EXPECT_EQ(MarkerDisplayFlags, 0u);
  // One leader for each of the two points, running from the point to the label's edge or centre
  // with width 0.
  ASSERT_EQ(Recorded().tracks.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const LinePayload& l = Recorded().tracks[i].line;
    const pl3::Point end = InfoBoxLeaderEnd(label, l.x1, l.y1);
    EXPECT_EQ(l.width, 0);
    EXPECT_EQ(l.x2, end.x);
    EXPECT_EQ(l.y2, end.y);
    EXPECT_EQ(Recorded().tracks[i].owner, TowerEntity(box));
  }
  EXPECT_EQ(Recorded().tracks[0].line.x1, 300000000);

  // The info box's box takes in the label and every point.
  pl3::Box whole;
  ASSERT_EQ(GetInfoBoxBox(box, &whole), 1);
  EXPECT_EQ(whole.xmin, std::min(300000000, label.xmin));
  EXPECT_EQ(whole.ymin, std::min(290000000, label.ymin));
  EXPECT_EQ(whole.xmax, std::max(320000000, label.xmax));
  EXPECT_EQ(whole.ymax, std::max(300000000, label.ymax));
  ReleaseTower(&box);
}

TEST_F(InfoBoxTest, DrawingInABoxSkipsHiddenSelectedAndFarInfoBoxes) {
  Tower* near = Box("near", 1, {{300000000, 300000000}});
  Tower* far = Box("far", 1, {{900000000, 900000000}});
  Tower* picked = Box("picked", 1, {{300000000, 300000000}});
  for (Tower* t : {near, far, picked}) PlaceInfoBoxLabel(t);
  TowerEntity(picked)->flags |= kEntitySelected;
  const pl3::Box view{250000000, 250000000, 350000000, 350000000};
  // Each box has one point and so one leader; the number of tracks is the number of boxes drawn.
  const auto listed = [&](int mode) {
    Recorded().tracks.clear();
    DrawInfoBoxesInBox(&view, design, mode);
    return Recorded().tracks.size();
  };
  // The far box lies outside the view and picked is flagged as selected, which leaves near. Mode
  // 24 gives the same, mode 10 draws nothing.
  EXPECT_EQ(listed(0), 1u);
  EXPECT_EQ(Recorded().tracks[0].owner, TowerEntity(near));
  EXPECT_EQ(listed(24), 1u);
  EXPECT_EQ(listed(10), 0u);
  MarkerDisplayFlags = kMarkersHidden;
  EXPECT_EQ(listed(0), 0u);
  for (Tower* t : {near, far, picked}) ReleaseTower(&t);
}

TEST_F(InfoBoxTest, TranslationMovesTheLabelAndLeavesThePoints) {
  Tower* box = Box("move", 1, {{300000000, 300000000}});
  PlaceInfoBoxLabel(box);
  TranslateInfoBox(box, 1000, -2000);
  EXPECT_EQ(Label(box)->textTransform.tx, 304573000);
  EXPECT_EQ(Label(box)->textTransform.ty, 304570000);
  Tower* label = NewestChildTower(box, kInfoBoxLabelCode);
  // The label's own tower works as well as the box's, and the opposite step brings it back.
  TranslateInfoBox(label, -1000, 2000);
  ReleaseTower(&label);
  EXPECT_EQ(Label(box)->textTransform.tx, 304572000);
  EXPECT_EQ(Points(box)[0].x, 300000000);
  ReleaseTower(&box);
}

TEST_F(InfoBoxTest, SelectingMarksAddsAndUndisplays) {
  Tower* box = Box("sel", 1, {{300000000, 300000000}});
  window->Cursor = {5, 6};
  window->InsertType = 1;
  // The cursor becomes the grab point, and insertion type 1 changes to 11.
  ASSERT_EQ(SelectInfoBox(box), 1);
  EXPECT_EQ(window->InsertType, 11);
  EXPECT_TRUE(TowerEntity(box)->flags & kEntitySelected);
  ASSERT_NE(window->SelectionList, nullptr);
  EXPECT_EQ(window->SelectionList->flags & 1, 1);
  EXPECT_EQ(window->SelectionList->grabPoint.x, 5);
  EXPECT_EQ(Recorded().removed, std::vector<const TowerNode*>{TowerEntity(box)});
  // The selection queries look at the working copy, which the fake leaves unset, so the original
  // is lent to it. The alias is cleared below because the node owns the tower once, through
  // original.
  window->SelectionList->workingCopy = window->SelectionList->original;
  EXPECT_EQ(SelectionHasInfoBox(window->SelectionList), 1);
  EXPECT_EQ(SelectionHasSymbolPin(window->SelectionList), 0);
  window->SelectionList->workingCopy = nullptr;

  // A second one keeps the insertion type; a refused one stays unmarked.
  Tower* second = Box("second", 1);
  window->InsertType = 3;
  ASSERT_EQ(SelectInfoBox(second), 1);
  EXPECT_EQ(window->InsertType, 3);
  Tower* refused = Box("refused", 1);
  // The fake now returns null, and SelectInfoBox must report 0 without leaving the box marked.
  Recorded().refuseSelection = true;
  EXPECT_EQ(SelectInfoBox(refused), 0);
  EXPECT_FALSE(TowerEntity(refused)->flags & kEntitySelected);
  for (Tower* t : {box, second, refused}) ReleaseTower(&t);
}

TEST_F(InfoBoxTest, NavigationStepsThroughLabelsAndBeepsAtTheEnds) {
  // Search order is newest first: c, b, a.
  Tower* a = Box("a", 1, {{200000000, 200000000}});
  Tower* b = Box("b", 1, {{300000000, 300000000}});
  Tower* c = Box("c", 1, {{400000000, 400000000}});
  for (Tower* t : {a, b, c}) PlaceInfoBoxLabel(t);
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(GotoPreviousInfoBox(nullptr), 0) << "nothing before the start";
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);

  // The labels stand 4572000 beyond their points, so the cursor reads 404572000 at c, then
  // 304572000 at b and 204572000 at a.
  ASSERT_EQ(GotoNextInfoBox(nullptr), 1);
  EXPECT_EQ(LastVisitedInfoBox(), TowerEntity(c));
  EXPECT_EQ(window->Cursor.x, 404572000);
  ASSERT_EQ(GotoNextInfoBox(nullptr), 1);
  ASSERT_EQ(GotoNextInfoBox(nullptr), 1);
  EXPECT_EQ(window->Cursor.x, 204572000);
  // A failed step beeps and leaves both the cursor and the remembered box at a.
  EXPECT_EQ(GotoNextInfoBox(nullptr), 0) << "past the last";
  EXPECT_EQ(LastVisitedInfoBox(), TowerEntity(a));
  EXPECT_EQ(window->Cursor.x, 204572000);
  ASSERT_EQ(GotoPreviousInfoBox(nullptr), 1);
  EXPECT_EQ(window->Cursor.x, 304572000);
  ASSERT_EQ(GotoPreviousInfoBox(nullptr), 1);
  EXPECT_EQ(GotoPreviousInfoBox(nullptr), 0) << "at the first";
  EXPECT_EQ(LastVisitedInfoBox(), TowerEntity(c));
  // Three steps failed: before the start, past the last and before the first.
  EXPECT_EQ(pl3::BeepCount(), beeps + 3);

  // An info box without a label beeps and is not remembered; a removed one is forgotten.
  Tower* bare = Box("bare", 1);
  // Deletes the remembered c too; the memory must be dropped with it, or the next step would start
  // from a dead entity.
  RemoveInfoBoxes(design, 0, 0);
  EXPECT_EQ(LastVisitedInfoBox(), nullptr);
  ReleaseTower(&bare);
  bare = Box("bare", 1);
  EXPECT_EQ(GotoNextInfoBox(nullptr), 0);
  EXPECT_EQ(LastVisitedInfoBox(), nullptr);
  for (Tower* t : {a, b, c, bare}) ReleaseTower(&t);
}

}  // namespace
