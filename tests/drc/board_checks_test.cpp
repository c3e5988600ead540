// Pad masks, keepouts, via layer pairs, placement outlines and star-earth
// joins, over a PCB window's real display list.
#include <gtest/gtest.h>

#include <algorithm>

#include "drc/board_checks.h"
#include "platform/kernel_files.h"
#include "store/item_stream.h"
#include "store/netfs_format.h"
#include "tests/support/test_paths.h"
#include "tests/drc/board_fixture.h"

namespace {

using namespace drctest;

// Builds small boards by hand through the fixture, runs a board check on them and compares what
// the check leaves behind: a return value, report lines, markers in the design and console lines.
// Not every check uses every channel, so tests also assert that the unused ones stay empty. The
// mask tests place symbols in the design alone, while the others put items in the display list.
// The star-earth tests must also call BuildIndex after the last item is put and before the check,
// because the index is built from the list as it then stands. Keepouts and via pairs run one test
// body over a table of cases.
std::vector<pl3::Point> Square(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

class BoardChecks : public BoardTest {
 protected:
  // Stores each pair as a two-byte 13202 record under 13200 > 13201, in the order given, so {2, 1}
  // stays 2 then 1. The via table relies on that order being kept.
  void LayerPairs(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& pairs) {
    Tower* setup = Own(InsertEmptyEntity(design, 13200));
    Tower* list = Own(InsertEmptyEntity(setup, 13201));
    for (const auto& [first, second] : pairs) {
      const std::uint8_t entry[2] = {first, second};
      Add(list, 13202, entry);
    }
  }
  // Takes any layer span, not just blind ones: the table also passes 1 to 32. The item is returned
  // so that a test can read its box.
  DisplayItem* PutBlindVia(std::int32_t x, std::int32_t y, std::uint8_t first, std::uint8_t last) {
    return PutRecord(Type_Hole, Hole(x, y, 10000, 30000, kHolePlated | kHoleVia, first, last));
  }
  // Compares the whole text, case included, so "Object In Keepout" would not count as "Object in
  // keepout".
  int MarkersWith(const char* text) {
    const auto markers = Markers();
    return static_cast<int>(std::count_if(markers.begin(), markers.end(), [&](const Marker& m) { return m.text == text; }));
  }
};

// ---- Masks ----------------------------------------------------------------------------------

TEST_F(BoardChecks, MissingMasksAreWarnedByPadAndSurface) {
  // Pad 1 has both resists and gives nothing, pad 2 lacks both and gives two warnings, and the
  // unnamed pad has 35 but not 34, so it gives only the top resist warning.
  const Tower* throughHole = Definition({{"1", 0, 0, 20000, {1, 34, 35}},   // complete
                                         {"2", 100000, 0, 20000, {1}},      // no resists
                                         {nullptr, 200000, 0, 20000, {1, 35}}});  // unnamed, no top resist
  // Pad A lacks layer 36 and is warned for paste. Pad B has 34 and 36 but not 35, and must stay
  // silent: a surface pad is not asked for a bottom resist.
  const Tower* surface = Definition({{"A", 0, 0, 20000, {1, 34}}, {"B", 100000, 0, 20000, {1, 34, 36}}}, true);
  // Copper only, like J1 pin 2, yet no warning is expected, because the definition carries the
  // mechanical option.
  const Tower* mechanical = Definition({{"M", 0, 0, 20000, {1}}}, false, true);
  Place(throughHole, "J1", M, M, {}, false);
  Place(surface, "U4", 2 * M, M, {}, false);
  Place(mechanical, "MH1", 3 * M, M, {}, false);
  ReportMissingMasks(kDialog, design);
  std::vector<std::string> lines = ReportTexts();
  // Sorted so that the test does not depend on the order in which symbols and pads are visited.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "WARNING: No Bottom Resist on J1 pin 2",
                       "WARNING: No Paste Mask on U4 pin A",
                       "WARNING: No Top Resist on J1 pin 2",
                       "WARNING: No Top Resist on J1 unnamed pin",
                   }));
  for (const ReportLine& line : ReportLines) EXPECT_EQ(line.dialog, kDialog);
  EXPECT_TRUE(Log().empty());
}

// The footprints of the parts library the program ships (the install
// folder's Libraries/Parts.p3l, as the build stages it) have a resist
// opening on both sides of each through pad, as a designer makes them: a
// board of them draws no mask warning.
TEST_F(BoardChecks, TheShippedFootprintsWantNoMask) {
  const std::string file = pl3::DataFolder() + "/Libraries/Parts.p3l";
  const std::string image = pl3test::ReadFileBytes(file);
  NetfsVolume volume = NetfsVolumeFromMemory(reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
  std::string error;
  ASSERT_TRUE(NetfsOpenVolume(volume, &error)) << file << ": " << error;
  std::int32_t x = M;
  for (const char* part : {"RES", "CAP"}) {
    SCOPED_TRACE(part);
    ByteBuffer content;
    // For RES the path comes out as \RES?pcbsymbol\data.
    ASSERT_EQ(NetfsReadFileContent(volume, std::string("\\") + part + "?pcbsymbol\\data", content, &error),
              NetfsResult::Ok)
        << error;
    const Tower* footprint = Own(ParseRecordStream(content.data(), content.size(), design, &error));
    ASSERT_NE(footprint, nullptr) << error;
    Tower* pads = GetChildTower(footprint, Type_PadStackInstanceHier);
    int count = 0;
    while (pads && FindNextEntity(pads)) ++count;
    ReleaseTower(&pads);
    // Without this count the test could pass for the wrong reason: a footprint whose pads were not
    // read would draw no mask warning either.
    EXPECT_EQ(count, 2);
    Place(footprint, part, x, M, {}, false);
    x += M;
  }
  ReportMissingMasks(kDialog, design);
  EXPECT_EQ(ReportTexts(), std::vector<std::string>{});
}

// ---- Keepouts -------------------------------------------------------------------------------

struct KeepoutCase {
  const char* what;
  std::uint16_t keepout;
  int (*check)(HWND);
  const char* marker;
  // Null when the console line has the same text as the marker. Only the object case differs, in
  // its capitals.
  const char* console;
  // Their sum is the expected number of markers and also of console lines, for example 1 + 1 + 0 =
  // 2 for the object keepout.
  int tracks, vias, outlines;  // which of the three objects inside it are marked
};

class Keepouts : public BoardChecks, public testing::WithParamInterface<KeepoutCase> {};

// The scene is the same for every case: a square keepout from M to 3 * M, one track, one via and
// one outline inside it, and a track and a via well outside. Only the keepout's type and the check
// change, so the counts show which kinds of object each check looks at.
TEST_P(Keepouts, MarkWhatTouchesThemAndPass) {
  const KeepoutCase& c = GetParam();
  const DisplayItem* keepout = PutPolygon(c.keepout, 1, Square(M, M, 3 * M, 3 * M));
  ASSERT_TRUE(keepout);
  PutTrack(1, 2 * M, 2 * M, 2 * M + 100000, 2 * M, 10000);                       // inside
  PutVia(2 * M + 300000, 2 * M + 300000, 10000, 30000);                           // inside
  PutPolygon(Type_ComponentPlacementOutline, 1, Square(M + 10000, M + 10000, M + 90000, M + 90000));  // inside
  PutTrack(1, 5 * M, 5 * M, 6 * M, 5 * M, 10000);                                 // far away
  PutVia(8 * M, 8 * M, 10000, 30000);                                             // far away
  // The result is 1 although objects were marked, unlike the via pair and placement conflict
  // checks, which return 0 on a finding.
  EXPECT_EQ(c.check(kDialog), 1);
  const int expected = c.tracks + c.vias + c.outlines;
  EXPECT_EQ(MarkersWith(c.marker), expected);
  const std::vector<LogLine> log = Log();
  ASSERT_EQ(static_cast<int>(log.size()), expected);
  // Console lines point at the middle of the keepout, (M + 3 * M) / 2 on both axes, while markers
  // sit on the offending object.
  const pl3::Point centre{2 * M, 2 * M};
  for (const LogLine& line : log) {
    EXPECT_EQ(line.text, c.console ? c.console : c.marker);
    EXPECT_EQ(line.flags, 258u);
    EXPECT_EQ(line.kind, 1u);
    EXPECT_EQ(line.at.x, centre.x);
    EXPECT_EQ(line.at.y, centre.y);
    EXPECT_EQ(line.attached, 1);
  }
  for (const Marker& m : Markers()) {
    ASSERT_EQ(m.points.size(), 1u);
    EXPECT_EQ(m.kind, 1u);
    // Only x can tell the two apart: the inside track runs along y = 2 * M, the keepout's own
    // centre line, but its middle is at x = 2 * M + 50000.
    EXPECT_NE(m.points[0].x, centre.x);  // the object's centre, not the keepout's
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllFour, Keepouts,
    testing::Values(KeepoutCase{"object", Type_PolygonKeepout, CheckObjectKeepouts, "Object in keepout",
                                "Object In Keepout", 1, 1, 0},
                    KeepoutCase{"via", Type_PolygonViaKeepout, CheckViaKeepouts, "Via in via keepout", nullptr, 0, 1,
                                0},
                    KeepoutCase{"wiring", Type_PolygonWiringKeepout, CheckWiringKeepouts, "Object in wiring keepout",
                                nullptr, 1, 0, 0},
                    KeepoutCase{"placement", Type_PolygonPlacementKeepout, CheckPlacementKeepouts,
                                "Symbol in placement keepout", nullptr, 0, 0, 1}),
    [](const testing::TestParamInfo<KeepoutCase>& info) { return std::string(info.param.what); });

// ---- Via layer pairs ------------------------------------------------------------------------

struct ViaCase {
  std::vector<std::pair<std::uint8_t, std::uint8_t>> pairs;
  std::uint8_t first, last;
  // The expected return value, 1 or 0. The expected number of markers and of console lines is 1 -
  // passes.
  int passes;
};

class ViaLayerPairs : public BoardChecks, public testing::WithParamInterface<ViaCase> {};

TEST_P(ViaLayerPairs, AViaMustSpanAListedPair) {
  const ViaCase& c = GetParam();
  LayerPairs(c.pairs);
  const DisplayItem* via = PutBlindVia(2 * M, 3 * M, c.first, c.last);
  // Must not be marked, or the count would exceed 1 - passes.
  PutTrack(1, 5 * M, 5 * M, 6 * M, 5 * M, 10000);  // not a via
  EXPECT_EQ(CheckViaLayerPairs(kDialog), c.passes);
  EXPECT_EQ(MarkersWith("Illegal Layer Pairs"), 1 - c.passes);
  const std::vector<LogLine> log = Log();
  ASSERT_EQ(static_cast<int>(log.size()), 1 - c.passes);
  if (!c.passes) {
    EXPECT_EQ(log[0].text, "Illegal Layer Pairs");
    EXPECT_EQ(log[0].flags, 258u);
    EXPECT_EQ(log[0].at.x, (via->box.xmin + via->box.xmax) / 2);
    EXPECT_EQ(log[0].at.y, 3 * M);
    EXPECT_EQ(log[0].attached, 1);
  }
}

// A pair has to match exactly and in order: listing {1, 2} does not allow a via from 1 to 32, and
// listing {2, 1} does not allow one from 1 to 2.
INSTANTIATE_TEST_SUITE_P(Table, ViaLayerPairs,
                         testing::Values(ViaCase{{{1, 32}}, 1, 32, 1},          // a new design's through via
                                         ViaCase{{{1, 32}}, 1, 2, 0},           // blind, not listed
                                         ViaCase{{{1, 32}, {1, 2}}, 1, 2, 1},   // blind, listed
                                         ViaCase{{{1, 2}}, 1, 32, 0},
                                         ViaCase{{{2, 1}}, 1, 2, 0}));          // first layer first

// A result of 0 does not imply a marker. Both a design with no 13200 record and one whose 13200
// has no 13201 child fail this way, with nothing to point at.
TEST_F(BoardChecks, WithoutALayerPairListTheViaCheckFailsWithoutAMarker) {
  PutVia(2 * M, 2 * M, 10000, 30000);
  EXPECT_EQ(CheckViaLayerPairs(kDialog), 0);
  EXPECT_TRUE(Markers().empty());
  Own(InsertEmptyEntity(design, 13200));  // a Board Setup without its list
  EXPECT_EQ(CheckViaLayerPairs(kDialog), 0);
  EXPECT_TRUE(Markers().empty());
}

// ---- Placement outlines ------------------------------------------------------------------------

TEST_F(BoardChecks, OutlinesConflictOnlyOnOneLayerAndWhenTheyTouch) {
  // The first two squares share the area from 1.5 * M to 2 * M on layer 1. The third covers the
  // first exactly but lies on layer 32, so a single conflict is expected, with two points and two
  // attached entities.
  PutPolygon(Type_ComponentPlacementOutline, 1, Square(M, M, 2 * M, 2 * M));
  PutPolygon(Type_ComponentPlacementOutline, 1, Square(M + M / 2, M + M / 2, 3 * M, 3 * M));  // overlaps
  PutPolygon(Type_ComponentPlacementOutline, 32, Square(M, M, 2 * M, 2 * M));                 // other side
  PutPolygon(Type_ComponentPlacementOutline, 1, Square(5 * M, 5 * M, 6 * M, 6 * M));          // apart
  EXPECT_EQ(CheckPlacementConflicts(kDialog), 0);
  EXPECT_EQ(ReportTexts(), (std::vector<std::string>{"Placement conflict."}));
  const auto markers = Markers();
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0].text, "Placement Conflict");
  EXPECT_EQ(markers[0].points.size(), 2u);
  const std::vector<LogLine> log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, "Placement Conflict");
  EXPECT_EQ(log[0].flags, 258u);
  EXPECT_EQ(log[0].attached, 2);
}

TEST_F(BoardChecks, OutlinesApartPass) {
  PutPolygon(Type_ComponentPlacementOutline, 1, Square(M, M, 2 * M, 2 * M));
  PutPolygon(Type_ComponentPlacementOutline, 32, Square(M, M, 2 * M, 2 * M));
  // Leaves a gap of 50000 to the first outline on the same layer.
  PutPolygon(Type_ComponentPlacementOutline, 1, Square(2 * M + 50000, M, 3 * M, 2 * M));
  EXPECT_EQ(CheckPlacementConflicts(kDialog), 1);
  EXPECT_TRUE(ReportLines.empty());
  EXPECT_TRUE(Markers().empty());
}

// ---- Star earths ------------------------------------------------------------------------------

TEST_F(BoardChecks, AStarEarthJoiningTwoNetsNamesBoth) {
  AddNet("GND", 3, 1);
  AddNet("AGND", 4, 1);
  pl3::TrackLayout star = displaytest::Track(1, 2 * M, M, 3 * M, M, 10000);
  PutRecord(Type_StarEarthTrack, star);
  PutTrack(1, M, M, 2 * M, M, 10000, 3, 1);
  PutTrack(1, 3 * M, M, 4 * M, M, 10000, 4, 1);
  PutTrack(1, 4 * M, M, 5 * M, M, 10000, 4, 1);  // AGND again: named once
  BuildIndex();
  ReportStarEarthNets(kDialog);
  std::vector<std::string> lines = ReportTexts();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Star earth connection:");
  // The heading must stay first, so only the net names after it are sorted; their order is not
  // part of the test.
  std::sort(lines.begin() + 1, lines.end());
  EXPECT_EQ(lines[1], "   AGND");
  EXPECT_EQ(lines[2], "   GND");
}

TEST_F(BoardChecks, AStarEarthOnOneNetOrThroughNonConductorsReportsNothing) {
  AddNet("GND", 3, 1);
  AddNet("AGND", 4, 1);
  PutRecord(Type_StarEarthTrack, displaytest::Track(1, 2 * M, M, 3 * M, M, 10000));
  PutTrack(1, M, M, 2 * M, M, 10000, 3, 1);
  PutTrack(1, 3 * M, M, 4 * M, M, 10000, 3, 1);
  // A second star earth whose far end meets AGND only through a non-plated hole.
  PutRecord(Type_StarEarthTrack, displaytest::Track(1, 2 * M, 5 * M, 3 * M, 5 * M, 10000));
  PutTrack(1, M, 5 * M, 2 * M, 5 * M, 10000, 3, 1);
  // Flags of 0 make it neither plated nor a via. It lies midway in the 40000 gap between the star
  // earth's end and the AGND track, so net 4 could be reached only through it.
  PutRecord(Type_Hole, displaytest::Hole(3 * M + 20000, 5 * M, 30000, 30000, 0));
  PutTrack(1, 3 * M + 40000, 5 * M, 4 * M, 5 * M, 10000, 4, 1);
  BuildIndex();
  ReportStarEarthNets(kDialog);
  EXPECT_TRUE(ReportLines.empty());
}

TEST_F(BoardChecks, CollectTouchingNetsWalksALongChainWithoutDeepRecursion) {
  constexpr int kSegments = 20000;
  // Each segment starts where the one before ends, and only the last carries a net, 9. The walk
  // must therefore pass all 20000 segments, where one nested call per segment could exhaust the
  // stack.
  for (int k = 0; k < kSegments; ++k) PutTrack(1, M + k * 1000, M, M + (k + 1) * 1000, M, 500, k == kSegments - 1 ? 9 : 0);
  PutRecord(Type_StarEarthTrack, displaytest::Track(1, M - 1000, M, M, M, 500));
  BuildIndex();
  DRCMember* start = nullptr;
  // The walk starts from an index member, not a display item, so the star earth is looked up in
  // the cells of layer 1.
  for (DRCCell* cell = DRCBins.layers[1]; cell && !start; cell = cell->next)
    for (DRCMember* m = cell->first; m; m = m->next)
      if (m->item->kind == Type_StarEarthTrack) start = m;
  ASSERT_TRUE(start);
  std::vector<std::uint32_t> nets;
  CollectTouchingNets(start, &nets);
  // The segments with net 0 add nothing to the list.
  EXPECT_EQ(nets, (std::vector<std::uint32_t>{9}));
}

}  // namespace
