// Auto Thermal Break on small boards: which pads and vias get prongs, where
// and how many, what refuses the run, and Delete Auto Thermal Breaks.
#include <gtest/gtest.h>

#include <cctype>

#include "draw/display_list.h"
#include "drc/drc_rules.h"
#include "objects/type_codes.h"
#include "edit/window_data.h"
#include "objects/display_list_seams.h"
#include "platform/controls.h"
#include "objects/info_boxes.h"
#include "objects/pad_names.h"
#include "objects/payload_access.h"
#include "pcb/pcb_command_seams.h"
#include "platform/user.h"
#include "tests/legacy/console_lines.h"
#include "tests/pcb/thermal_fixture.h"
#include "tests/support/session_end_at_tick.h"

namespace {

using namespace thermaltest;

constexpr std::int32_t kProngLength = kPadRadius + kClearance;

std::vector<Break> Expected(pl3::Point centre, std::uint8_t layer, std::uint32_t net, std::uint32_t node,
                            std::initializer_list<int> angles) {
  std::vector<Break> out;
  for (int k : angles)
    out.push_back({layer, centre, End(centre.x, centre.y, kProngLength, k), net, node, true, 4 * T, 0});
  return out;
}

std::vector<Break> Sorted(std::vector<Break> b) {
  std::sort(b.begin(), b.end(), [](const Break& x, const Break& y) {
    return std::tie(x.layer, x.from.x, x.from.y, x.to.x, x.to.y) < std::tie(y.layer, y.from.x, y.from.y, y.to.x, y.to.y);
  });
  return b;
}

class AutoThermal : public ThermalTest {
 protected:
  void Text(const Tower* parent, std::uint16_t code, const std::string& text) {
    AddBytes(parent, code, std::vector<std::uint8_t>(text.c_str(), text.c_str() + text.size() + 1));
  }
  // An active rule (by default tried before the board's own) asking `thou`
  // between any copper of different nets.
  Tower* PlainRule(const char* name, std::uint32_t thou, std::uint32_t order = 0) {
    Tower* set = OpenChildTower(design, Type_DRCRuleSet);
    EXPECT_NE(set, nullptr);
    const DRCRule rule{order, kRuleDifferentNets, 1, kRuleUnitThou};
    Tower* added = Add(set, Type_DRCRule, rule);
    Add(added, Type_DRCRuleClearance, thou * T);
    Text(added, Type_Name, name);
    ReleaseTower(&set);
    return added;
  }
  // The same between the copper of two nets named on its sides.
  Tower* NetsRule(const char* name, const char* source, const char* target, std::uint32_t thou,
                  std::uint32_t order = 0) {
    Tower* added = PlainRule(name, thou, order);
    Text(Own(InsertEmptyEntity(added, Type_DRCRuleSources)), Type_DRCRuleNet, source);
    Text(Own(InsertEmptyEntity(added, Type_DRCRuleTargets)), Type_DRCRuleNet, target);
    return added;
  }
};

TEST_F(AutoThermal, APadUnderItsNetsPlaneGetsFourProngsAtTheRightAngles) {
  Net(1, "GND", 1);
  Pad(1, 1, C, C);
  PlaneAbout(Layer_Top, 400 * T, 1);
  Run();
  EXPECT_TRUE(dialogShown);
  EXPECT_EQ(Breaks(), Sorted(Expected({C, C}, Layer_Top, 1, 1, {0, 6, 12, 18})));
  EXPECT_TRUE(ratstest::g_messages.empty());
  EXPECT_TRUE(InfoBoxes().empty());
}

TEST_F(AutoThermal, WithoutAPlaneThatHasANetNothingIsAskedOrPlaced) {
  Net(1, "GND", 1);
  Pad(1, 1, C, C);
  PlaneAbout(Layer_Top, 400 * T, 0);
  Run();
  EXPECT_FALSE(dialogShown);
  EXPECT_EQ(ratstest::g_messages, std::vector<std::string>{"Pelmora3: No planes with nets assigned"});
  EXPECT_TRUE(Breaks().empty());
}

TEST_F(AutoThermal, CancelPlacesNothingAndKeepsTheSettings) {
  Net(1, "GND", 1);
  Pad(1, 1, C, C);
  PlaneAbout(Layer_Top, 400 * T, 1);
  Run([](HWND d) {
    pl3::SetDialogCheck(d, 3326, true);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_TRUE(dialogShown);
  EXPECT_TRUE(Breaks().empty());
  EXPECT_EQ(Settings().acceptableStep, 3u);
}

// Copper of another net too close to the pad: the check refuses the run and
// marks where.
TEST_F(AutoThermal, AViolationRefusesTheRunAndMarksIt) {
  const struct {
    const char* what;
    std::int32_t gap;  // from the pad's edge to the track's, thou
    const char* marker;
    bool netRule;  // a rule asking 20 thou between GND and SIG by name
  } cases[] = {{"touching", 0, "Net Conflict", false},
               {"closer than 8 thou", 5, "Too close (Default Rule)", false},
               {"12 thou, under a rule naming both nets", 12, "Too close (GND to SIG)", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tower* rule = c.netRule ? NetsRule("GND to SIG", "GND", "SIG", 20) : nullptr;
    Tower* net = Net(1, "GND", 1);
    Tower* other = Net(2, "SIG", 1);
    Tower* pad = Pad(1, 1, C, C);
    Tower* otherPad = Pad(2, 1, C + 200 * T, C);
    Tower* plane = PlaneAbout(Layer_Top, 400 * T, 1);
    const std::int32_t x = C + kPadRadius + c.gap * T + 2 * T;
    Tower* track = TrackOf(Layer_Top, {x, C}, {C + 200 * T, C}, 2 * T, 2, 1);
    ratstest::g_messages.clear();
    Run();
    EXPECT_EQ(ratstest::g_messages,
              std::vector<std::string>{"Pelmora3: Cannot auto place thermal breaks, design rule violations are present"});
    EXPECT_TRUE(Breaks().empty());
    EXPECT_EQ(InfoBoxes(), std::vector<std::string>{c.marker});
    for (Tower* t : {net, other, pad, otherPad, plane, track}) {
      RemoveFromDisplayList(List(), t);
      DeleteEntity(t);
    }
    if (rule) DeleteEntity(rule);
    RemoveCheckInfoBoxes(design);
  }
}

// A track 14 thou off the pad keeps the 10 thou a rule naming both nets
// asks: the prongs are placed.
TEST_F(AutoThermal, CopperTheRulesAllowLetsTheRunGoOn) {
  Net(1, "GND", 1);
  Net(2, "SIG", 1);
  Pad(1, 1, C, C);
  Pad(2, 1, C + 200 * T, C);
  PlaneAbout(Layer_Top, 400 * T, 1);
  TrackOf(Layer_Top, {C + kPadRadius + 14 * T, C}, {C + 200 * T, C}, 2 * T, 2, 1);
  NetsRule("GND to SIG", "GND", "SIG", 10);
  Run();
  EXPECT_TRUE(ratstest::g_messages.empty());
  EXPECT_FALSE(Breaks().empty());
  EXPECT_EQ(InfoBoxes(), std::vector<std::string>{});
}

// The direction 0 degrees is blocked by a track of another net that the pad
// itself keeps clear of.
class BlockedRight : public AutoThermal {
 protected:
  void SetUp() override {
    AutoThermal::SetUp();
    Net(1, "GND", 1);
    Net(2, "SIG", 2);
    Pad(1, 1, C, C);
    Pad(2, 1, C + 44 * T, C + 120 * T);
    Pad(2, 2, C + 44 * T, C - 120 * T);
    PlaneAbout(Layer_Top, 400 * T, 1);
    TrackOf(Layer_Top, {C + 44 * T, C - 120 * T}, {C + 44 * T, C + 120 * T}, 2 * T, 2, 1);
  }
  void RunWith(std::uint32_t acceptable, std::uint32_t minimum) {
    Settings().acceptableStep = acceptable;
    Settings().preferredStep = 6;
    Settings().minimumAngle = acceptable == 6 ? 6 : 3;
    Settings().minimumProngs = minimum;
    Run();
  }
};

TEST_F(BlockedRight, AcceptableNinetyTriesOnlyTheFourRightAngles) {
  RunWith(6, 3);
  EXPECT_EQ(Breaks(), Sorted(Expected({C, C}, Layer_Top, 1, 1, {6, 12, 18})));
}

TEST_F(BlockedRight, ThreeOfFourProngsWithMinimumFourGiveNoneAndAMarker) {
  RunWith(6, 4);
  EXPECT_TRUE(Breaks().empty());
  EXPECT_EQ(InfoBoxes(), std::vector<std::string>{"No Access To Plane"});
  EXPECT_TRUE(ratstest::g_messages.empty());
}

TEST_F(BlockedRight, AcceptableFortyFiveTurnsTheSetByFortyFiveDegrees) {
  RunWith(3, 4);
  EXPECT_EQ(Breaks(), Sorted(Expected({C, C}, Layer_Top, 1, 1, {3, 9, 15, 21})));
}

// Pad and via joined by a track: the pad at the plane's edge takes two
// prongs, the via three, so only the via gets them.
TEST_F(AutoThermal, AViaAndAPadOfOneGroupGiveProngsOnlyToTheOneTakingMost) {
  Net(1, "GND", 1);
  Pad(1, 1, C, C);
  const std::int32_t land = 25 * T;
  const pl3::Point via{C + 200 * T, C};
  ViaOf(via, land, 1, 0);
  TrackOf(Layer_Top, {C, C}, via, 2 * T, 1, 0);
  Plane(Layer_Top, {C - 35 * T, C - 400 * T, C + 400 * T, C + 400 * T}, 1);
  Settings() = {6, 6, 6, 2, 0};
  Run();
  std::vector<Break> expected;
  for (int k : {0, 6, 18}) expected.push_back({Layer_Top, via, End(via.x, via.y, land + kClearance, k), 1, 1, true, 4 * T, 0});
  EXPECT_EQ(Breaks(), Sorted(expected));
}

// Pad and via joined by a track, each losing the direction of the track:
// both take four prongs at 45 degrees, and the pad, found first, gets them.
TEST_F(AutoThermal, OnATieTheFirstObjectOfTheGroupGetsTheProngs) {
  Net(1, "GND", 1);
  Pad(1, 1, C, C);
  const pl3::Point via{C + 200 * T, C};
  ViaOf(via, kPadRadius, 1, 0);
  TrackOf(Layer_Top, {C, C}, via, 2 * T, 1, 0);
  PlaneAbout(Layer_Top, 400 * T, 1);
  Run();
  EXPECT_EQ(Breaks(), Sorted(Expected({C, C}, Layer_Top, 1, 1, {3, 9, 15, 21})));
}

TEST_F(AutoThermal, APlaneOnAnInnerLayerGivesProngsThere) {
  Net(1, "GND", 1);
  Pad(1, 1, C, C);
  PlaneAbout(2, 400 * T, 1);
  Run();
  EXPECT_EQ(Breaks(), Sorted(Expected({C, C}, 2, 1, 1, {0, 6, 12, 18})));
}

TEST_F(AutoThermal, APadThatNoPlaneOfItsNetReachesIsMarked) {
  Net(1, "GND", 1);
  Pad(1, 1, C, C);
  Plane(Layer_Top, {C + 300 * T, C + 300 * T, C + 600 * T, C + 600 * T}, 1);
  Run();
  EXPECT_TRUE(Breaks().empty());
  EXPECT_EQ(InfoBoxes(), std::vector<std::string>{"No Access To Plane"});
}

TEST_F(AutoThermal, OnlyTheNetsLeftSelectedGetProngs) {
  Net(1, "GND", 1);
  Net(2, "VCC", 1);
  Pad(1, 1, C, C);
  Pad(2, 1, C + 200 * T, C);
  PlaneAbout(Layer_Top, 400 * T, 1);
  PlaneAbout(Layer_Bottom, 400 * T, 2);
  Run([](HWND d) {
    // The list holds GND then VCC, both selected: VCC is taken out.
    SendMessageA(GetDlgItem(d, 281), LB_SETSEL, FALSE, 1);
    pl3::ClickDialogButton(d, kRun);
  });
  EXPECT_EQ(Breaks(), Sorted(Expected({C, C}, Layer_Top, 1, 1, {0, 6, 12, 18})));
}

TEST_F(AutoThermal, DeleteTakesOnlyTheAutomaticBreaksAndARerunPlacesTheSameAgain) {
  Net(1, "GND", 2);
  Pad(1, 1, C, C);
  Pad(1, 2, C + 150 * T, C - 100 * T);
  PlaneAbout(Layer_Top, 400 * T, 1);
  pl3::TrackLayout hand = MakeTrackRecord(Layer_Top, {C - 200 * T, C + 200 * T}, {C - 180 * T, C + 200 * T}, 4 * T);
  Put(Add(design, Type_ThermalBreak, hand));
  Run();
  const std::vector<Break> first = Breaks();
  ASSERT_EQ(first.size(), 9u);
  DeleteAutoThermalBreaks(design);
  const std::vector<Break> left = Breaks();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FALSE(left[0].automatic);
  Run();
  EXPECT_EQ(Breaks(), first);
}

TEST_F(AutoThermal, ARerunLeavesGroupsThatReachThePlaneAlready) {
  Net(1, "GND", 1);
  Pad(1, 1, C, C);
  PlaneAbout(Layer_Top, 400 * T, 1);
  Run();
  const std::vector<Break> first = Breaks();
  ASSERT_EQ(first.size(), 4u);
  Run();
  EXPECT_EQ(Breaks(), first);
}

// The session's end (SIGTERM) while a run works: it stops after the node
// group it was at, keeps that group's breaks whole and asks nothing; a later
// run gives the other group its breaks.
TEST_F(AutoThermal, TheSessionsEndStopsTheRunAfterTheGroupItWasAt) {
  Net(1, "GND", 2);
  Pad(1, 1, C, C);
  Pad(1, 2, C + 150 * T, C - 100 * T);
  PlaneAbout(Layer_Top, 400 * T, 1);
  {
    pl3test::SessionEndAtTick end;  // the first group's tick hears it
    Run();
    EXPECT_EQ(end.calls, 1);
  }
  const std::vector<Break> first = Breaks();
  ASSERT_EQ(first.size(), 4u) << "the first group's four prongs and no more";
  EXPECT_EQ(first[0].node, first[3].node);
  EXPECT_TRUE(ratstest::g_messages.empty());
  Run();
  EXPECT_EQ(Breaks().size(), 8u);
}

TEST_F(AutoThermal, TheSettingsRecordIsMadeWhenMissingOrShort) {
  Net(1, "GND", 1);
  Pad(1, 1, C, C);
  PlaneAbout(Layer_Top, 400 * T, 1);
  const std::uint32_t shortRecord[4] = {1, 1, 6, 2};
  Add(design, Type_ThermalSettings, shortRecord);
  Run();
  const ThermalSettings& s = Settings();
  EXPECT_EQ(std::vector<std::uint32_t>({s.preferredStep, s.acceptableStep, s.minimumAngle, s.minimumProngs, s.widthIndex}),
            std::vector<std::uint32_t>({6, 3, 3, 4, 0}));
  EXPECT_EQ(Breaks().size(), 4u);
}

// Values no dialog gives, from a file: steps outside their choices take the
// defaults, a width past the line sizes the first size.
TEST_F(AutoThermal, SettingsOutsideTheirChoicesAreTakenAsTheDefaults) {
  Net(1, "GND", 1);
  Pad(1, 1, C, C);
  PlaneAbout(Layer_Top, 400 * T, 1);
  Settings() = {0, 0, 99, 0, 7};
  Run();
  EXPECT_EQ(Breaks(), Sorted(Expected({C, C}, Layer_Top, 1, 1, {0, 6, 12, 18})));
}

TEST_F(AutoThermal, TheChosenWidthIsTheProngsIndexedSize) {
  Net(1, "GND", 1);
  Pad(1, 1, C, C);
  PlaneAbout(Layer_Top, 400 * T, 1);
  Run([](HWND d) {
    pl3::PickDialogListItem(d, 3342, 1);
    pl3::ClickDialogButton(d, kRun);
  });
  const std::vector<Break> breaks = Breaks();
  ASSERT_EQ(breaks.size(), 4u);
  for (const Break& b : breaks) {
    EXPECT_EQ(b.halfWidth, 5 * T);
    EXPECT_EQ(b.sizeIndex, 1u);
  }
  EXPECT_EQ(Settings().widthIndex, 1u);
}

// A rule of the board asking 20 thou between nets: the track to the right
// leaves the plane copper there but holds the 0-degree prong back.
TEST_F(AutoThermal, TheBoardsClearanceRulesHoldProngsBack) {
  PlainRule("Wide", 20);
  Net(1, "GND", 1);
  Net(2, "SIG", 2);
  Pad(1, 1, C, C);
  Pad(2, 1, C + 61 * T, C + 120 * T);
  Pad(2, 2, C + 61 * T, C - 120 * T);
  PlaneAbout(Layer_Top, 400 * T, 1);
  TrackOf(Layer_Top, {C + 61 * T, C - 120 * T}, {C + 61 * T, C + 120 * T}, 2 * T, 2, 1);
  Settings() = {6, 6, 6, 3, 0};
  Run();
  EXPECT_EQ(Breaks(), Sorted(Expected({C, C}, Layer_Top, 1, 1, {6, 12, 18})));
}

// The prongs are held to the rules as the rule checker reads them: a rule
// whose sides name nets takes part, matched by the nets of the prong (the
// pad's) and of the copper it nears, in its order among the others. The
// track to the right is 15 thou from the 0-degree prong, 29 from the pad.
TEST_F(AutoThermal, RulesNamingNetsHoldProngsBackOrLetThemThrough) {
  Net(1, "GND", 1);
  Net(2, "SIG", 2);
  Net(3, "VCC", 1);
  Pad(1, 1, C, C);
  Pad(2, 1, C + 61 * T, C + 120 * T);
  Pad(2, 2, C + 61 * T, C - 120 * T);
  Pad(3, 1, C - 300 * T, C + 300 * T);
  PlaneAbout(Layer_Top, 400 * T, 1);
  TrackOf(Layer_Top, {C + 61 * T, C - 120 * T}, {C + 61 * T, C + 120 * T}, 2 * T, 2, 1);
  Settings() = {6, 6, 6, 3, 0};
  const std::vector<Break> all = Sorted(Expected({C, C}, Layer_Top, 1, 1, {0, 6, 12, 18}));
  const std::vector<Break> heldBack = Sorted(Expected({C, C}, Layer_Top, 1, 1, {6, 12, 18}));
  const struct {
    const char* what;
    std::uint32_t netRule;  // thou between the named nets, order 0; 0: none
    const char* source;
    std::uint32_t plainRule;  // thou between any two nets, order 1; 0: none
    const std::vector<Break>& breaks;
  } cases[] = {
      {"GND to SIG asks 20 where the default asks 8", 20, "GND", 0, heldBack},
      {"VCC to SIG asks 20 but the prong is on GND", 20, "VCC", 0, all},
      {"GND to SIG asks 10 before a plain rule asking 20", 10, "GND", 20, all},
      {"a plain rule asking 20, no net named", 0, "GND", 20, heldBack},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tower* netRule = c.netRule ? NetsRule("Named", c.source, "SIG", c.netRule, 0) : nullptr;
    Tower* plainRule = c.plainRule ? PlainRule("Wide", c.plainRule, 1) : nullptr;
    ratstest::g_messages.clear();
    Run();
    EXPECT_TRUE(ratstest::g_messages.empty());
    EXPECT_EQ(Breaks(), c.breaks);
    DeleteAutoThermalBreaks(design);
    for (Tower* rule : {netRule, plainRule})
      if (rule) DeleteEntity(rule);
  }
}

// The prongs placed for one net are copper of that net when the next net's
// are tested: GND's 0-degree prong and SIG's 180-degree one would end 12 thou
// apart, which the default rule allows and a rule naming both nets does not.
TEST_F(AutoThermal, ProngsOfAnEarlierNetAreHeldToTheRulesNamingIt) {
  Net(1, "GND", 1);
  Net(2, "SIG", 1);
  Pad(1, 1, C, C);
  Pad(2, 1, C + 100 * T, C);
  Plane(Layer_Top, {C - 400 * T, C - 400 * T, C + 48 * T, C + 400 * T}, 1);
  Plane(Layer_Top, {C + 52 * T, C - 400 * T, C + 500 * T, C + 400 * T}, 2);
  Settings() = {6, 6, 6, 2, 0};
  const pl3::Point sig{C + 100 * T, C};
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "GND to SIG asks 20" : "the default rule alone");
    Tower* rule = named ? NetsRule("GND to SIG", "GND", "SIG", 20) : nullptr;
    Run();
    EXPECT_TRUE(ratstest::g_messages.empty());
    std::vector<Break> expected = Expected({C, C}, Layer_Top, 1, 1, {0, 6, 12, 18});
    for (int k : named ? std::vector<int>{0, 6, 18} : std::vector<int>{0, 6, 12, 18})
      expected.push_back({Layer_Top, sig, End(sig.x, sig.y, kProngLength, k), 2, 1, true, 4 * T, 0});
    EXPECT_EQ(Breaks(), Sorted(expected));
    DeleteAutoThermalBreaks(design);
    if (rule) DeleteEntity(rule);
  }
}

// ---- The pads left without thermal breaks are named in the board's log ---------------------------

// The first design's board: R1 and C1 with their pads 1 on GND and pads 2
// on VIN, GND routed on the top copper from R1.1 down and across to a via
// one grid step (50 thou) left of C1.1 and on into C1.1, a GND plane on
// layer 2 (where Space puts a plane being drawn on a new four-layer board)
// under them all.
class FirstDesign : public AutoThermal {
 protected:
  static constexpr std::int32_t kRadius = 20 * T;
  static constexpr std::int32_t kLand = 15 * T;
  const pl3::Point r11{C - 200 * T, C - 100 * T};
  const pl3::Point c11{C, C + 100 * T};
  const pl3::Point via{C - 50 * T, C + 100 * T};
  const pl3::Point corner{C - 200 * T, C + 100 * T};

  void SetUp() override {
    AutoThermal::SetUp();
    Net(1, "GND", 2);
    Net(2, "VIN", 2);
    Part("R1", r11.x, r11.y, {{1, 1}, {2, 1}}, kRadius);
    Part("C1", c11.x, c11.y, {{1, 2}, {2, 2}}, kRadius);
    TrackOf(Layer_Top, r11, corner, 4 * T, 1, 1);
    TrackOf(Layer_Top, corner, via, 4 * T, 1, 1);
    TrackOf(Layer_Top, via, c11, 4 * T, 1, 2);
    ViaOf(via, kLand, 1, 2);
    PlaneAbout(2, 400 * T, 1);
  }
  // Four prongs of GND's node about the pad on layer 2 at the right angles.
  std::vector<Break> Prongs(pl3::Point at, std::uint32_t node) {
    std::vector<Break> out;
    for (int k : {0, 6, 12, 18})
      out.push_back({2, at, End(at.x, at.y, kRadius + kClearance, k), 1, node, true, 4 * T, 0});
    return Sorted(out);
  }
};

// R1.1, the via and C1.1 are one piece of copper: it is joined to the plane
// once, by the first of them in the display list (C1.1, the last placed),
// and the log names the pad left without prongs and the pad that has them.
// VIN's pads get none and no line: their net has no plane.
TEST_F(FirstDesign, OnePadOfTheRoutedGroupGetsTheBreaksAndTheLogNamesTheOther) {
  Run();
  EXPECT_EQ(Breaks(), Prongs(c11, 1));
  EXPECT_EQ(LogLines(), std::vector<std::string>{"No thermal break on \"R1\" pin \"1\" (net \"GND\"): joined by "
                                                 "copper to \"C1\" pin \"1\", which has them."});
  // A general line at R1.1's centre: a double click there finds the pad.
  const std::vector<pl2test::LogLine> lines = pl2test::ReadConsoleLines(pane);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, kConsoleGeneral);
  EXPECT_EQ(std::make_pair(lines[0].x, lines[0].y), std::make_pair(r11.x, r11.y));
  EXPECT_TRUE(InfoBoxes().empty());
}

// Unrouted, C1.1 and its via are a piece of copper of their own: it gets its
// own breaks (the first object of the piece, C1.1), and no pad is left out.
TEST_F(FirstDesign, ApartFromR1EachPieceOfCopperGetsItsBreaks) {
  Tower* tracks = GetChildTower(design, Type_Track);
  std::vector<Tower*> gone;
  while (tracks && FindNextEntity(tracks)) {
    const auto* t = reinterpret_cast<const pl3::TrackLayout*>(PayloadOfAtLeast(TowerEntity(tracks), sizeof(pl3::TrackLayout)));
    if (t && t->x1 == r11.x) gone.push_back(DuplicateTower(tracks));
  }
  ReleaseTower(&tracks);
  ASSERT_EQ(gone.size(), 2u);
  for (Tower*& t : gone) {
    RemoveFromDisplayList(List(), t);
    DeleteEntity(t);
    ReleaseTower(&t);
  }
  Run();
  std::vector<Break> expected = Prongs(r11, 1);
  for (const Break& b : Prongs(c11, 2)) expected.push_back(b);
  EXPECT_EQ(Breaks(), Sorted(expected));
  EXPECT_TRUE(LogLines().empty());
}

// A second run leaves the piece as it is, joined already: both its pads are
// named, the one with prongs too, as neither gets new ones.
TEST_F(FirstDesign, ASecondRunNamesThePadsJoinedAlready) {
  Run();
  const std::size_t first = LogLines().size();
  Run();
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), first + 2);
  const std::string reason = "(net \"GND\"): its copper reaches the plane through a thermal break already there.";
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(first), lines.end()),
            (std::vector<std::string>{"No thermal break on \"C1\" pin \"1\" " + reason,
                                      "No thermal break on \"R1\" pin \"1\" " + reason}));
  EXPECT_EQ(Breaks(), Prongs(c11, 1));
}

// R1.1 at the plane's edge and a surface pad U1.1 are routed to a via: the
// via takes the most prongs and gets them. R1.1, on the plane's layer, is
// named; U1.1 is not (only a via can join it to a plane on another layer).
TEST_F(AutoThermal, APadWhoseViaGetsTheBreaksIsNamedAndASurfacePadIsNot) {
  Net(1, "GND", 2);
  Part("R1", C, C, {{1, 1}, {0, 0}});
  FlatPart("U1", C + 200 * T, C + 200 * T, {1, 2}, true);
  const std::int32_t land = 25 * T;
  const pl3::Point via{C, C + 200 * T};
  ViaOf(via, land, 1, 0);
  TrackOf(Layer_Top, {C, C}, via, 2 * T, 1, 0);
  TrackOf(Layer_Top, via, {C + 200 * T, C + 200 * T}, 2 * T, 1, 0);
  Plane(2, {C - 35 * T, C - 400 * T, C + 400 * T, C + 400 * T}, 1);
  Settings() = {6, 6, 6, 2, 0};
  Run();
  std::vector<Break> expected;
  for (int k : {0, 6, 12, 18}) expected.push_back({2, via, End(via.x, via.y, land + kClearance, k), 1, 1, true, 4 * T, 0});
  EXPECT_EQ(Breaks(), Sorted(expected));
  EXPECT_EQ(LogLines(), std::vector<std::string>{"No thermal break on \"R1\" pin \"1\" (net \"GND\"): joined by "
                                                 "copper to a via, which has them."});
}

// A pad (R1.1) that can get no prongs, each way it can fail: the board's
// log gives the reason, and the "No Access To Plane" marker stands by it.
struct NoAccessCase {
  const char* what;
  const char* reason;
};

class PadWithoutAccess : public AutoThermal, public ::testing::WithParamInterface<NoAccessCase> {};

TEST_P(PadWithoutAccess, TheLogNamesItAndSaysWhy) {
  const std::string what = GetParam().what;
  Net(1, "GND", 1);
  Net(2, "SIG", 2);
  if (what == "surface pad" || what == "oblong pad") {
    FlatPart("R1", C, C, {1, 1}, what == "surface pad");
    PlaneAbout(what == "surface pad" ? Layer_Bottom : Layer_Top, 400 * T, 1);
  } else {
    Part("R1", C, C, {{1, 1}, {0, 0}});
    if (what == "outside the plane") {
      Plane(Layer_Top, {C + 300 * T, C + 300 * T, C + 600 * T, C + 600 * T}, 1);
    } else if (what == "at the plane's corner") {
      // Only the prongs at 0 and 90 degrees reach past the pad's void
      // onto the plane.
      Plane(Layer_Top, {C, C, C + 400 * T, C + 400 * T}, 1);
      Settings() = {6, 6, 6, 4, 0};
    } else {
      PlaneAbout(Layer_Top, 400 * T, 1);
      // SIG's track 14 thou right of R1.1's copper, across it: the prong
      // to the right cannot keep its clearance.
      Pad(2, 1, C + 44 * T, C + 120 * T);
      Pad(2, 2, C + 44 * T, C - 120 * T);
      TrackOf(Layer_Top, {C + 44 * T, C - 120 * T}, {C + 44 * T, C + 120 * T}, 2 * T, 2, 1);
      Settings() = {6, 6, 6, 4, 0};
    }
  }
  Run();
  EXPECT_TRUE(Breaks().empty());
  EXPECT_EQ(InfoBoxes(), std::vector<std::string>{"No Access To Plane"});
  EXPECT_EQ(LogLines(), std::vector<std::string>{std::string("No thermal break on \"R1\" pin \"1\" (net \"GND\"): ") +
                                                 GetParam().reason + "."});
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, PadWithoutAccess,
    ::testing::Values(
        NoAccessCase{"outside the plane", "the plane does not reach it"},
        NoAccessCase{"at the plane's corner",
                     "4 prongs are needed and only 2 of the 4 directions tried keep their clearances and land on "
                     "the plane"},
        NoAccessCase{"blocked to the right",
                     "4 prongs are needed and only 3 of the 4 directions tried keep their clearances and land on "
                     "the plane"},
        NoAccessCase{"surface pad", "no plane of its net is on its layers"},
        NoAccessCase{"oblong pad", "its pad on the plane's layer is not round"}),
    [](const ::testing::TestParamInfo<NoAccessCase>& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
