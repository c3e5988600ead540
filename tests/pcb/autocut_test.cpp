// Autocut as a user runs it on a board: the question and dialog 1378, the
// gap pass through the merge and the island pass, repeated runs, "Remove
// Auto Placed Cuts", cut-outs drawn by hand, a clipper out of memory and
// boards from damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numbers>
#include <set>
#include <tuple>

#include "pcb/autocut.h"
#include "pcb/pcb_command_seams.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "tests/pcb/autocut_fixture.h"
#include "tests/support/session_end_at_tick.h"

namespace autocuttest {
namespace {

using PointSet = std::set<std::pair<std::int32_t, std::int32_t>>;
// The points go into a set, so two outlines compare equal whichever vertex they start from and
// whichever way round they run. A repeated vertex counts once, so a cut with both ends on the same
// spot gives a set of size one.
PointSet PointsOf(const StoredItem& s) {
  PointSet out;
  for (const pl3::Point& p : s.points) out.insert({p.x, p.y});
  return out;
}

// Everything of codes 9 and 35 as comparable values, in no particular order.
using Snapshot = std::multiset<std::tuple<std::uint16_t, bool, PointSet, std::int32_t>>;

// The helpers read the stored records afresh through StoredOf on each call, so a test can take a
// state before a run and compare it with the state after. The mark on a record is what tells
// Autocut's own cuts from those drawn by hand.
class Autocut : public AutocutTest {
 protected:
  // Marked and unmarked records both go in, so equal snapshots also mean the hand-drawn cut-outs
  // did not change. The multiset keeps duplicates, so a cut stored twice shows up as a difference.
  // Layer and size flags are not part of the comparison.
  Snapshot Take() {
    Snapshot s;
    for (std::uint16_t code : {Type_PlaneCutout, Type_LinkedCut})
      for (const StoredItem& item : StoredOf(code)) s.insert({item.code, item.marked, PointsOf(item), item.width});
    return s;
  }
  // Two vias of 20 thou radius whose strip is 5 thou wide.
  void NarrowViaPair() {
    // The strip is what remains after a clearance of 10 thou round each via: 65 between the
    // centres, less 20 + 10 on either side, leaves 5. That is below the default gap of 10 thou and
    // above the 4 thou another test types.
    Add(design, Type_Hole, displaytest::Hole(O.x, O.y, 10 * T, 20 * T, kHolePlated | kHoleVia));
    Add(design, Type_Hole, displaytest::Hole(O.x + 65 * T, O.y, 10 * T, 20 * T, kHolePlated | kHoleVia));
  }
  // Four hand-drawn cut-outs framing a square island of the plane of side
  // `side` whose low corner is `at`.
  void IslandFrame(pl3::Point at, std::int32_t side) {
    // The left and right bars run 50 thou past the island at both ends and so fill the corners;
    // the bottom and top bars only span the island's own side. Together they close a ring without
    // overlapping, and the plane left inside is exactly side by side.
    const std::int32_t x = at.x, y = at.y, w = 50 * T;
    Store(Type_PlaneCutout, 1, Square({x - w, y - w}, {x, y + side + w}));
    Store(Type_PlaneCutout, 1, Square({x + side, y - w}, {x + side + w, y + side + w}));
    Store(Type_PlaneCutout, 1, Square({x, y - w}, {x + side, y}));
    Store(Type_PlaneCutout, 1, Square({x, y + side}, {x + side, y + side + w}));
  }
  std::vector<StoredItem> Marked(std::uint16_t code) {
    std::vector<StoredItem> out;
    for (const StoredItem& s : StoredOf(code))
      if (s.marked) out.push_back(s);
    return out;
  }
  // Marked picks from the same records that StoredOf returns, so the subtraction cannot go below
  // zero.
  std::size_t Unmarked(std::uint16_t code) { return StoredOf(code).size() - Marked(code).size(); }
};

// ---- The dialog and the question -------------------------------------------------------------------

TEST_F(Autocut, TheDialogStartsAtTenAndFiveThouAndOkStaysGreyedWhileAFieldDoesNotRead) {
  AutocutParameters parameters;
  char gap[64] = {}, island[64] = {};
  bool okWithText = true, okAgain = false;
  // The hook works the dialog while AskAutocutParameters is still waiting for it, so what it sees
  // is kept in the locals above and checked after the call returns.
  pl3::SetDialogHook(kAutoCutDialog, [&](HWND d) {
    GetDlgItemTextA(d, kAutoCutGapField, gap, sizeof gap);
    GetDlgItemTextA(d, kAutoCutIslandField, island, sizeof island);
    pl3::TypeDialogText(d, kAutoCutGapField, "ten thou");
    okWithText = IsWindowEnabled(GetDlgItem(d, IDOK)) != FALSE;
    // With OK greyed the click must be refused, otherwise the dialog would close here and the
    // later steps would have no window to type into.
    EXPECT_FALSE(pl3::ClickDialogButton(d, IDOK));
    pl3::TypeDialogText(d, kAutoCutGapField, "0.5 mm");
    pl3::TypeDialogText(d, kAutoCutIslandField, "2");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDOK))) << "a number without its unit does not read";
    pl3::TypeDialogText(d, kAutoCutIslandField, "2 cm");
    okAgain = IsWindowEnabled(GetDlgItem(d, IDOK)) != FALSE;
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(AskAutocutParameters(nullptr, &parameters), 1);
  EXPECT_STREQ(gap, "10 thou");
  EXPECT_STREQ(island, "5 thou");
  EXPECT_FALSE(okWithText);
  EXPECT_TRUE(okAgain);
  // Value and unit come back as typed: 0.5 with millimetres, not converted to thou or to board
  // units.
  EXPECT_EQ(parameters.MinimumGap.value, 0.5);
  EXPECT_EQ(parameters.MinimumGap.unit, pl3::Unit_Millimetre);
  EXPECT_EQ(parameters.MinimumIslandArea.value, 2);
  EXPECT_EQ(parameters.MinimumIslandArea.unit, pl3::Unit_Centimetre);
}

TEST_F(Autocut, CancelKeepsTheParametersAndADialogWithoutItsBlockSaysSo) {
  AutocutParameters parameters;
  pl3::SetDialogHook(kAutoCutDialog, [](HWND d) {
    // The typed text reads as a valid length, so only the Cancel button can be the reason the
    // parameters stay at 10 thou.
    pl3::TypeDialogText(d, kAutoCutGapField, "3 mm");
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(AskAutocutParameters(nullptr, &parameters), 0);
  EXPECT_EQ(parameters.MinimumGap.value, 10);
  EXPECT_EQ(parameters.MinimumGap.unit, pl3::Unit_Thou);

  // The hook from the first half is dropped, and the records are emptied so that the count of one
  // below covers only the message from the call without a parameter block.
  pl3::ClearDialogHooks();
  pl3::ClearResponderRecords();
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(kAutoCutDialog), nullptr, &AutoCutDlg, 0), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "AutoCutDlg called without LParam");
}

TEST_F(Autocut, NoToTheQuestionOrCancelInTheDialogChangesNothing) {
  PlaneAboutMiddle();
  NarrowViaPair();
  // A run takes out marked cut-outs before it places new ones, so this one still being there
  // afterwards shows that no run began.
  Store(Type_PlaneCutout, 1, Square(At(500 * T, 0), At(600 * T, 100 * T)), true);  // an earlier run's
  Rebuild();
  const Snapshot before = Take();
  bool dialogShown = false;
  pl3::SetDialogHook(kAutoCutDialog, [&](HWND d) {
    dialogShown = true;
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  pl3::ClearResponderRecords();
  // The answer is queued before the call because the question is asked, and answered, inside
  // RunAutocut.
  pl3::PushButtonAnswer(IDNO);
  RunAutocut();
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "This operation may take a long time to run, do you want to continue?");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Autocut");
  EXPECT_FALSE(dialogShown);
  EXPECT_EQ(Take(), before);

  // Second half: the question is now answered with yes, so the dialog does appear, and its Cancel
  // has to stop the run just as No did.
  pl3::PushButtonAnswer(IDYES);
  RunAutocut();
  EXPECT_TRUE(dialogShown);
  EXPECT_EQ(Take(), before);
}

TEST_F(Autocut, YesAndOkRunWithTheLengthsTyped) {
  PlaneAboutMiddle();
  NarrowViaPair();
  // OK is pressed without typing, so the run uses the starting lengths of 10 and 5 thou, and the 5
  // thou strip between the vias falls below the gap.
  pl3::SetDialogHook(kAutoCutDialog, [](HWND d) { pl3::ClickDialogButton(d, IDOK); });
  pl3::PushButtonAnswer(IDYES);
  pl3::ClearResponderRecords();
  RunAutocut();
  EXPECT_EQ(Marked(Type_PlaneCutout).size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords().size(), 1u) << "a run that cuts says nothing after the question";

  // A gap of 4 thou leaves the 5-thou strip: the run removes the earlier cut.
  pl3::SetDialogHook(kAutoCutDialog, [](HWND d) {
    pl3::TypeDialogText(d, kAutoCutGapField, "4 thou");
    pl3::ClickDialogButton(d, IDOK);
  });
  pl3::PushButtonAnswer(IDYES);
  pl3::ClearResponderRecords();
  RunAutocut();
  EXPECT_TRUE(Marked(Type_PlaneCutout).empty());
  // Nothing cut: the designer is told so.
  ASSERT_EQ(pl3::ResponderRecords().size(), 2u);
  EXPECT_EQ(pl3::ResponderRecords()[1].text,
            "Autocut found nothing to cut: no plane strip is narrower than the minimum gap and no plane island is "
            "smaller than the minimum area.");
  EXPECT_EQ(pl3::ResponderRecords()[1].caption, "Autocut");
}

// ---- A run ---------------------------------------------------------------------------------------------

TEST_F(Autocut, ARunCutsTheStripBetweenTwoViasAndASecondRunGivesTheSame) {
  PlaneAboutMiddle();
  NarrowViaPair();
  Run();
  const std::vector<StoredItem> cuts = Marked(Type_PlaneCutout);
  ASSERT_EQ(cuts.size(), 1u);
  // Each end of the cut reaches the via's radius plus the clearance, 20 + 10 = 30 thou, past the
  // via's centre: 30 to the left of the first, and 65 + 30 = 95 to the right of the second.
  EXPECT_EQ(cuts[0].box.xmin, O.x - 30 * T);
  EXPECT_EQ(cuts[0].box.xmax, O.x + 95 * T);
  EXPECT_TRUE(LinkedCuts().empty()) << "no island is left beside the cut";
  const Snapshot first = Take();
  Run();
  // The second run starts with the first run's cut still stored. Equal snapshots show that it
  // replaces that cut instead of adding another or cutting around it.
  EXPECT_EQ(Take(), first);
  // The display list shows what was stored.
  int listed = 0;
  // The cut-outs list holds linked cuts as well, so the kind has to be checked before an item is
  // counted.
  for (const DisplayItem* item : Items(DisplayList_Cutouts)) listed += item->kind == Type_PlaneCutout;
  EXPECT_EQ(listed, 1);
}

TEST_F(Autocut, ABoardWithoutPlanesGetsNothingAndKeepsItsHandDrawnCutouts) {
  NarrowViaPair();
  Store(Type_PlaneCutout, 1, Square(At(0, 0), At(100 * T, 100 * T)));
  Store(Type_PlaneCutout, 1, Square(At(500 * T, 0), At(600 * T, 100 * T)), true);
  Rebuild();
  Run();
  EXPECT_TRUE(Marked(Type_PlaneCutout).empty()) << "an earlier run's cut-out out of reach of any plane goes";
  EXPECT_EQ(Unmarked(Type_PlaneCutout), 1u);
}

TEST_F(Autocut, OnlyAPlanesLayerIsCut) {
  PlaneAboutMiddle(2);  // an inner layer; the vias pass through every layer
  NarrowViaPair();
  Run();
  const std::vector<StoredItem> cuts = Marked(Type_PlaneCutout);
  ASSERT_EQ(cuts.size(), 1u);
  // The tower works as a cursor over the design's cut-outs: FindNextEntity moves it onto the
  // first, which is the only one here, and the first byte of that payload is the layer.
  Tower* t = GetChildTower(design, Type_PlaneCutout);
  ASSERT_TRUE(FindNextEntity(t));
  EXPECT_EQ(TowerPayload(t)[0], 2) << "on the plane's layer";
  ReleaseTower(&t);
}

// ---- Merging --------------------------------------------------------------------------------------------

TEST_F(Autocut, TouchingMarkedCutoutsMergeIntoOneAndHandDrawnOnesStayApart) {
  PlaneAboutMiddle();
  // The first three squares form a chain: the first and second share the edge x = 100 from y = 50
  // to 100, and the second and third overlap from x = 150 to 200 and y = 140 to 150. The first and
  // third never meet, so a single union needs the merge to carry on through the second.
  Store(Type_PlaneCutout, 1, Square(At(0, 0), At(100 * T, 100 * T)), true);
  Store(Type_PlaneCutout, 1, Square(At(100 * T, 50 * T), At(200 * T, 150 * T)), true);  // touches along an edge
  Store(Type_PlaneCutout, 1, Square(At(150 * T, 140 * T), At(250 * T, 250 * T)), true);  // overlaps the second
  Store(Type_PlaneCutout, 1, Square(At(900 * T, 0), At(950 * T, 50 * T)), true);          // alone
  Store(Type_PlaneCutout, 1, Square(At(50 * T, 50 * T), At(120 * T, 300 * T)));             // by hand, across them
  Rebuild();
  MergeCutouts();
  const std::vector<StoredItem> marked = Marked(Type_PlaneCutout);
  ASSERT_EQ(marked.size(), 2u);
  // The union of the chain is stepped and has more than four corners, while the lone square keeps
  // its four. This finds the merged one without relying on the order in which they are stored.
  const StoredItem& merged = marked[0].points.size() > 4 ? marked[0] : marked[1];
  EXPECT_EQ(merged.box.xmin, O.x);
  EXPECT_EQ(merged.box.ymax, O.y + 250 * T);
  EXPECT_EQ(merged.box.xmax, O.x + 250 * T);
  EXPECT_EQ(Unmarked(Type_PlaneCutout), 1u);
  for (const StoredItem& s : StoredOf(Type_PlaneCutout)) {
    if (s.marked) continue;
    EXPECT_EQ(PointsOf(s), PointsOf({0, false, Square(At(50 * T, 50 * T), At(120 * T, 300 * T))}));
  }
}

TEST_F(Autocut, AUnionThatWouldPass253VerticesStartsANewGroup) {
  PlaneAboutMiddle();
  const auto disc = [](pl3::Point c, int n) {
    std::vector<pl3::Point> points;
    for (int k = 0; k < n; ++k) {
      const double a = 2 * std::numbers::pi * k / n;
      points.push_back({c.x + static_cast<std::int32_t>(300 * T * std::cos(a)),
                        c.y + static_cast<std::int32_t>(300 * T * std::sin(a))});
    }
    return points;
  };
  // The discs have a radius of 300 and centres 400 thou apart, so each loses about 27% of its rim
  // inside the other. With 100 points each the union has about 73 + 73 + 2 crossings = 148
  // vertices and fits; with 200 each it has about 295, so the two discs have to stay separate.
  const struct {
    int points;
    std::size_t groups;
  } cases[] = {{100, 1}, {200, 2}};
  for (const auto& c : cases) {
    // Every cut-out goes, marked or not, so the discs of the case before cannot join this case's
    // groups.
    DeleteChildEntities(design, Type_PlaneCutout);
    Store(Type_PlaneCutout, 1, disc(O, c.points), true);
    Store(Type_PlaneCutout, 1, disc(At(400 * T, 0), c.points), true);
    Rebuild();
    MergeCutouts();
    const std::vector<StoredItem> marked = Marked(Type_PlaneCutout);
    EXPECT_EQ(marked.size(), c.groups) << c.points << " points each";
    for (const StoredItem& s : marked) EXPECT_LT(s.points.size(), kAutocutVertexLimit);
  }
}

// ---- Islands ---------------------------------------------------------------------------------------------

TEST_F(Autocut, AnIslandBelowTheAreaGetsACutoutAndLinkedCutsAlongItsEdges) {
  // The area is typed as a length and its number of millimetres is read as square millimetres. The
  // third case takes the island of the second, 0.508 mm square or 0.258 mm2, which is below 1 mm2
  // and is therefore cut.
  const struct {
    std::int32_t side;
    pl3::LengthValue area;
    bool cut;
  } cases[] = {
      {10 * T, {5, pl3::Unit_Thou}, true},    // 0.0645 mm2 below 5 thou read as 0.127 mm2
      {20 * T, {5, pl3::Unit_Thou}, false},   // 0.258 mm2
      {20 * T, {1, pl3::Unit_Millimetre}, true},
  };
  PlaneAboutMiddle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side / T);
    // Only the cut-outs are deleted here. Linked cuts from the case before are still stored when
    // Run starts, so the second case also shows that a run clears them even when it places nothing
    // itself.
    DeleteChildEntities(design, Type_PlaneCutout);
    IslandFrame(O, c.side);
    Rebuild();
    Run({10, pl3::Unit_Thou}, c.area);
    EXPECT_EQ(Unmarked(Type_PlaneCutout), 4u) << "the frame drawn by hand stays";
    const std::vector<StoredItem> cuts = Marked(Type_PlaneCutout);
    const std::vector<StoredItem> links = LinkedCuts();
    if (!c.cut) {
      EXPECT_TRUE(cuts.empty());
      EXPECT_TRUE(links.empty());
      continue;
    }
    ASSERT_EQ(cuts.size(), 1u);
    const PointSet island = PointsOf({0, false, Square(O, At(c.side, c.side))});
    EXPECT_EQ(PointsOf(cuts[0]), island);
    ASSERT_EQ(links.size(), 4u);
    for (const StoredItem& l : links) {
      EXPECT_TRUE(l.marked);
      EXPECT_EQ(l.width, kIslandCutWidth);
      // The width is given in the record itself and not looked up through an index, so the custom
      // flag must be set and the index flag clear for the width checked above to count.
      EXPECT_TRUE(l.sizeFlags & kSizeCustom);
      EXPECT_FALSE(l.sizeFlags & kSizeByIndex);
      // Both ends have to be corners of the island, and the next check rules out a cut that starts
      // and ends on the same corner.
      EXPECT_TRUE(island.count({l.points[0].x, l.points[0].y}) && island.count({l.points[1].x, l.points[1].y}));
      EXPECT_NE(PointsOf(l).size(), 1u);
    }
  }
}

TEST_F(Autocut, RemoveDeletesOnlyMarkedCutoutsAndLinkedCuts) {
  PlaneAboutMiddle();
  Store(Type_PlaneCutout, 1, Square(At(0, 0), At(10 * T, 10 * T)), true);
  Store(Type_PlaneCutout, 1, Square(At(20 * T, 0), At(30 * T, 10 * T)));
  // Each pass stores a linked cut and a track, with the mark set in the first pass only. The two
  // linked cuts have the same shape and differ in nothing but the mark, so the mark alone decides
  // which one goes.
  for (bool marked : {true, false}) {
    Tower* cut = Add(design, Type_LinkedCut, displaytest::Track(1, O.x, O.y, O.x + T, O.y, T));
    Tower* track = Add(design, Type_Track, displaytest::Track(1, O.x, O.y + T, O.x + T, O.y + T, T));
    if (marked) {
      // The mark is a flag on the entity and not part of the payload, so it is set after the
      // record has been added.
      TowerEntity(cut)->flags |= kAutocutMark;
      TowerEntity(track)->flags |= kAutocutMark;
    }
  }
  Rebuild();
  RemoveAutoCuts(design);
  EXPECT_TRUE(Marked(Type_PlaneCutout).empty());
  EXPECT_TRUE(Marked(Type_LinkedCut).empty());
  EXPECT_EQ(Unmarked(Type_PlaneCutout), 1u);
  EXPECT_EQ(Unmarked(Type_LinkedCut), 1u);
  EXPECT_EQ(StoredOf(Type_Track).size(), 2u) << "a track is never Autocut's, mark or not";
  // One cut-out and one linked cut remain. The test does not rebuild the list after the removal,
  // so RemoveAutoCuts itself has to bring it up to date.
  EXPECT_EQ(Items(DisplayList_Cutouts).size(), 2u) << "the display list follows";
}

TEST_F(Autocut, AHandDrawnCutoutSurvivesRunsAndRemove) {
  PlaneAboutMiddle();
  NarrowViaPair();
  IslandFrame(At(300 * T, 300 * T), 10 * T);
  // One more by hand over the vias' strip: it touches the cut Autocut makes there.
  Store(Type_PlaneCutout, 1, Square(At(30 * T, -5 * T), At(40 * T, 5 * T)));
  Rebuild();
  Run();
  // The second run works on a board that already holds the first run's cuts, where a hand-drawn
  // cut-out touching a marked one could be lost by mistake.
  Run();
  // The cut-out list a run leaves is the one a full rebuild makes.
  const auto order = [&] {
    std::vector<std::pair<const Entity*, std::uint16_t>> out;
    // Entities are compared by address as well as by kind. A rebuild of the list leaves the
    // design's entities where they are, so equal sequences mean the same records in the same
    // order.
    for (const DisplayItem* item : Items(DisplayList_Cutouts)) out.push_back({TowerEntity(item->entity), item->kind});
    return out;
  };
  const auto afterRun = order();
  // Five cut-outs drawn by hand, two placed by Autocut (the vias' strip and the island) and the
  // island's four linked cuts make 11.
  EXPECT_EQ(afterRun.size(), 11u);
  Rebuild();
  EXPECT_EQ(order(), afterRun);
  EXPECT_EQ(Unmarked(Type_PlaneCutout), 5u);
  EXPECT_EQ(Marked(Type_PlaneCutout).size(), 2u);
  RemoveAutoCuts(design);
  EXPECT_EQ(Unmarked(Type_PlaneCutout), 5u);
  EXPECT_EQ(MarkedCount(), 0);
}

// ---- Out of memory and damaged boards --------------------------------------------------------------------

TEST_F(Autocut, AClipperOutOfMemoryEndsTheRunWithNothingStoredAndOneLogLine) {
  PlaneAboutMiddle();
  NarrowViaPair();
  IslandFrame(At(300 * T, 300 * T), 10 * T);
  Rebuild();
  Run();
  ASSERT_GT(MarkedCount(), 0);
  const long calls = ClipCalls;
  // With more than three calls, the first, the middle and the last call are three different points
  // of failure.
  ASSERT_GT(calls, 3);
  for (long failAt : {1L, calls / 2, calls}) {
    SCOPED_TRACE(failAt);
    const std::size_t lines = LogLines().size();
    // The count starts again at zero so that failAt is a position within this run and not within
    // all the runs so far.
    ClipCalls = 0;
    FailAtCall = failAt;
    Run();
    FailAtCall = 0;
    // The first failing run starts with the earlier run's cuts in place, so those have to go too.
    // Failing at the last call shows that cuts worked out before the failure are not kept either.
    EXPECT_EQ(MarkedCount(), 0);
    EXPECT_EQ(Unmarked(Type_PlaneCutout), 4u);
    ASSERT_EQ(LogLines().size(), lines + 1);
    EXPECT_EQ(LogLines().back(), "Autocut ran out of memory: no cut-outs were placed.");
  }
  Run();
  EXPECT_GT(MarkedCount(), 0) << "the next run works again";
}

// The session's end heard at each tick of a run in turn (the items of the
// gap pass, the merges, the copper of the island pass, and the rebuilds of
// the list between them, which leave the run going): a run that stops takes
// out every cut it stored, cut-outs and linked cuts alike, as well as the
// earlier run's, keeps the cut-outs drawn by hand and writes no line; one
// that went on places every cut. The run after places them all again.
TEST_F(Autocut, TheSessionsEndAtAnyTickOfARunLeavesNoCutOfIt) {
  PlaneAboutMiddle();
  NarrowViaPair();
  IslandFrame(At(300 * T, 300 * T), 10 * T);
  Store(Type_PlaneCutout, 1, Square(At(-1500 * T, -1500 * T), At(-1400 * T, -1400 * T)));
  Rebuild();
  Run();
  const Snapshot whole = Take();
  ASSERT_GT(MarkedCount(), 0);
  ASSERT_GT(StoredOf(Type_LinkedCut).size(), 0u) << "the island's linked cuts";
  const std::size_t hand = Unmarked(Type_PlaneCutout);
  const std::size_t lines = LogLines().size();
  int stopped = 0;
  // The loop has no upper bound of its own: it ends at the first tick number that a run does not
  // reach.
  for (std::uint32_t tick = 1;; ++tick) {
    SCOPED_TRACE(tick);
    // A complete run first puts all the cuts back, so each stopped run also has an earlier run's
    // cuts to take out.
    Run();
    bool heard = false;
    {
      // The inner block limits the hook's lifetime to the one run, so the complete run of the next
      // turn is not interrupted.
      const pl3test::SessionEndAtTick end(tick);
      Run();
      heard = end.calls == 1;
    }
    if (!heard) break;  // the run has fewer ticks
    // Despite its name this variable also tells how a run ended. When the end is heard during a
    // rebuild it does not hold this value, and the run must then have placed everything.
    if (AutocutOutOfMemory == kAutocutSessionEnded) {
      ++stopped;
      EXPECT_EQ(MarkedCount(), 0);
    } else {
      EXPECT_EQ(Take(), whole);
    }
    EXPECT_EQ(Unmarked(Type_PlaneCutout), hand);
    EXPECT_EQ(LogLines().size(), lines);
  }
  // Without this check the test would pass even if no run ever stopped, since the loop can end at
  // its first turn.
  EXPECT_GE(stopped, 10) << "the passes heard the end at too few ticks";
  Run();
  EXPECT_EQ(Take(), whole);
}

TEST_F(Autocut, DamagedRecordsAreReadWithinTheirPayloads) {
  PlaneAboutMiddle();
  // A plane whose count says 255 but which holds four points.
  std::vector<std::uint8_t> plane = Outline(1, Square(At(3000 * T, 3000 * T), At(3500 * T, 3500 * T)));
  // The payload keeps its size of four points and only the count is raised, so a reader that
  // trusted the count would run past the end of the bytes.
  reinterpret_cast<pl3::PolygonLayout*>(plane.data())->count = 255;
  AddBytes(design, Type_Plane, plane);
  // A marked cut-out whose count runs past its payload, and a polygon of two points.
  std::vector<std::uint8_t> cut = Outline(1, {At(700 * T, 0), At(710 * T, 0), At(700 * T, 10 * T)});
  reinterpret_cast<pl3::PolygonLayout*>(cut.data())->count = 200;
  // The mark makes this record one that the run has to remove, so the damaged cut-out passes
  // through the removal as well as the reading.
  TowerEntity(AddBytes(design, Type_PlaneCutout, cut))->flags |= kAutocutMark;
  AddBytes(design, Type_Polygon, displaytest::Polygon(1, {At(800 * T, 0), At(810 * T, 0)}));
  // A track of no length beside a via, and a via of no radius beside a track.
  Add(design, Type_Track, displaytest::Track(1, O.x, O.y, O.x, O.y, 5 * T));
  Add(design, Type_Hole, displaytest::Hole(O.x + 30 * T, O.y, 2 * T, 5 * T, kHolePlated | kHoleVia));
  Add(design, Type_Track, displaytest::Track(1, O.x + 200 * T, O.y, O.x + 300 * T, O.y, 5 * T));
  // This via sits halfway along the track, 20 thou above its centre line, and has neither a hole
  // nor a pad radius.
  Add(design, Type_Hole, displaytest::Hole(O.x + 250 * T, O.y + 20 * T, 0, 0, kHolePlated | kHoleVia));
  Rebuild();
  Run();
  bool nearTheLoneTrack = false, nearTheEmptyVia = false;
  for (const StoredItem& s : Marked(Type_PlaneCutout)) {
    // The test is whether a cut's box overlaps the span from the track's point to the via's
    // centre. The results are or-ed over all the marked cuts because their number and order are
    // not fixed here.
    nearTheLoneTrack |= s.box.xmin <= O.x + 30 * T && s.box.xmax >= O.x;
    nearTheEmptyVia |= s.box.xmin <= O.x + 250 * T && s.box.xmax >= O.x + 250 * T;
  }
  EXPECT_TRUE(nearTheLoneTrack) << "the track's end faces the via";
  EXPECT_TRUE(nearTheEmptyVia) << "the strip under a via of no radius is still narrow";
}

}  // namespace
}  // namespace autocuttest
