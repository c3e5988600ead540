// The design rule check run over a PCB window's real display list: its order,
// its outcomes, the progress dialog's report and status, the markers and
// their limit, cancelling and quitting. The board checks that follow the
// clearance check are the program's own; these tests hold to the run's steps.
#include "drc/design_rule_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/check_progress.h"
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "drc/clearance_check.h"
#include "drc/connection_check.h"
#include "drc/drc_bins.h"
#include "drc/drc_options.h"
#include "drc/drc_progress_dialog.h"
#include "drc/drc_rule_lookup.h"
#include "drc/drc_rules.h"
#include "objects/info_boxes.h"
#include "objects/net_ids.h"
#include "objects/payload_access.h"
#include "pcb/pcb_command_seams.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/responder.h"
#include "platform/sync.h"
#include "platform/user.h"
#include "store/node_pool.h"
#include "tests/drc/drc_fixture.h"
#include "tests/support/test_windows.h"

namespace runtest {

using namespace drctest;

constexpr std::int32_t kThou = 36576;
constexpr std::int32_t kPairY = 10 * drctest::M;
const char kDialogCaption[] = "Design rule check progress";

struct LogLine {
  std::string text;
  std::uint32_t kind, flags;
  std::int32_t x, y;
  int attached;
};

// What the dialog showed when its Close was pressed.
struct DialogSeen {
  bool shown = false;
  std::vector<std::string> report;
  std::string status, button;
  bool frameEnabled = true;
  long long bars[3][2] = {};  // connections, planes, clearances: position and top of the range
};
DialogSeen* g_seen = nullptr;

std::string ItemText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Reads the dialog, then presses its button (the run's final wait).
void CALLBACK PressClose(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND dialog = FindWindowA(nullptr, kDialogCaption);
  if (!dialog || !g_seen) return;
  g_seen->shown = true;
  g_seen->report = TestListBoxTexts(GetDlgItem(dialog, kDRCReportList));
  g_seen->status = ItemText(dialog, kDRCStatusText);
  g_seen->button = ItemText(dialog, kDRCButton);
  g_seen->frameEnabled = FrameWindow && IsWindowEnabled(FrameWindow);
  const int bars[3] = {kDRCConnectionsBar, kDRCPlanesBar, kDRCClearancesBar};
  for (int k = 0; k < 3; ++k) {
    g_seen->bars[k][0] = SendDlgItemMessageA(dialog, bars[k], PBM_GETPOS, 0, 0);
    g_seen->bars[k][1] = SendDlgItemMessageA(dialog, bars[k], PBM_GETRANGE, FALSE, 0);
  }
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kDRCButton, BN_CLICKED), 0);
}

class DesignRuleCheck : public NetlistTest {
 protected:
  void SetUp() override {
    NetlistTest::SetUp();
    pane.lines = InsertEmptyEntity(design, Type_ConsoleLines);
    window->Console = &pane;
    frame = MakeTestParentWindow("DRCFrame");
    FrameWindow = frame;
    g_seen = &seen;
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    g_seen = nullptr;
    FrameWindow = nullptr;
    DestroyWindow(frame);
    window->Console = nullptr;
    ReleaseTower(&pane.lines);
    FreeDRCBins();
    FreeNetNodeTable();
    MSG m{};
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    NetlistTest::TearDown();
  }
  void Rules() {
    CreateDefaultDRCRules(design);
    WriteDefaultDRCOptions(design);
  }
  void SetOption(std::uint16_t code, std::uint32_t value) {
    DeleteChildEntities(design, code);
    AddWords(design, code, {value});
  }
  // The run, its Close pressed when it waits for it.
  void Run() {
    SetTimer(nullptr, 0, 10, &PressClose);
    RunDesignRuleCheck(nullptr);
  }
  std::vector<LogLine> Log() {
    std::vector<LogLine> out;
    Tower* lines = GetChildTower(pane.lines, Type_ConsoleLine);
    while (lines && FindNextEntity(lines)) {
      const auto* text = reinterpret_cast<const char*>(ChildPayloadOfAtLeast(lines, Type_ConsoleLineText, 1));
      const std::uint8_t* kind = ChildPayloadOfAtLeast(lines, Type_ConsoleLineKind, 4);
      const std::uint8_t* flags = ChildPayloadOfAtLeast(lines, Type_ConsoleLineFlags, 4);
      const std::uint8_t* point = ChildPayloadOfAtLeast(lines, Type_ConsoleLinePoint, 8);
      out.insert(out.begin(), LogLine{text ? text : "", kind ? ReadU32(kind, 0) : 0, flags ? ReadU32(flags, 0) : 0,
                                      point ? static_cast<std::int32_t>(ReadU32(point, 0)) : 0,
                                      point ? static_cast<std::int32_t>(ReadU32(point, 4)) : 0,
                                      static_cast<int>(Count(lines, Type_ConsoleLineReference))});
    }
    ReleaseTower(&lines);
    return out;
  }
  std::vector<std::string> LogTexts() {
    std::vector<std::string> texts;
    for (const LogLine& l : Log()) texts.push_back(l.text);
    return texts;
  }
  // The flags of the first line with the text, or -1.
  long long FlagsOf(const std::string& text) {
    for (const LogLine& l : Log())
      if (l.text == text) return l.flags;
    return -1;
  }
  int InfoBoxes(const std::string& text) {
    int n = 0;
    Tower* hiers = GetChildTower(design, Type_InfoBoxHier);
    while (hiers && FindNextEntity(hiers)) n += InfoBoxText(hiers) == text;
    ReleaseTower(&hiers);
    return n;
  }
  // A pad of a placed symbol: a round land under a symbol instance (the run
  // clears the nets of the design's own copper, never those of pads).
  DisplayItem* PutPad(std::uint8_t layer, std::int32_t cx, std::int32_t cy, std::int32_t r, std::uint32_t net,
                      std::uint32_t node) {
    if (!symbol) symbol = Own(InsertEmptyEntity(design, Type_SymbolInstance));
    pl3::CircleLayout c = Circle(layer, cx, cy, r);
    SetNet(c.head, net, node);
    DisplayItem* item = PutItem(Add(symbol, Type_Circle, c));
    item->flags |= kItemPinPart;
    return item;
  }
  // A net with two pads joined by a track: a board that connects as it should.
  void CleanBoard() {
    AddNet("SIG", 7, 2);
    PutPad(1, M, M, 20000, 7, 1);
    PutPad(1, 3 * M, M, 20000, 7, 2);
    PutTrack(1, M, M, 3 * M, M, 5000);
  }
  // Two nets' copper 7 thou apart at (x, kPairY): a vertical track of net a
  // down from there to its pad, and one of net b up from 7 thou above to its
  // pad.
  void TooClosePair(std::int32_t x, std::uint32_t a, std::uint32_t b) {
    PutTrack(1, x, kPairY, x, kPairY - 100 * kThou, 0);
    PutPad(1, x, kPairY - 100 * kThou, 20000, a, 1);
    PutTrack(1, x, kPairY + 7 * kThou, x, kPairY + 107 * kThou, 0);
    PutPad(1, x, kPairY + 107 * kThou, 20000, b, 1);
  }
  // In order, each text found after the one before.
  static ::testing::AssertionResult InOrder(const std::vector<std::string>& all, const std::vector<std::string>& wanted) {
    auto at = all.begin();
    for (const std::string& w : wanted) {
      at = std::find(at, all.end(), w);
      if (at == all.end()) return ::testing::AssertionFailure() << "\"" << w << "\" missing or out of order";
      ++at;
    }
    return ::testing::AssertionSuccess();
  }

  ConsolePane pane{};
  HWND frame = nullptr;
  Tower* symbol = nullptr;
  DialogSeen seen;
};

TEST_F(DesignRuleCheck, WithoutANetlistTheRunBeepsAndLogsOnlyThatItStopped) {
  for (bool emptyGroup : {false, true}) {
    if (emptyGroup) Group();
    const int beeps = pl3::BeepCount();
    Run();
    EXPECT_EQ(pl3::BeepCount(), beeps + 1);
    ASSERT_EQ(Log().size(), emptyGroup ? 2u : 1u);
    EXPECT_EQ(Log().back().text, "No netlist, DRC aborted.");
    EXPECT_EQ(Log().back().flags, 1028u);
    EXPECT_FALSE(seen.shown) << "no dialog";
    KillTimer(nullptr, 0);
  }
}

TEST_F(DesignRuleCheck, ACleanBoardRunsEveryStepAndEndsIncompleteForThePlanes) {
  Rules();
  CleanBoard();
  Run();
  const std::vector<std::string> log = LogTexts();
  EXPECT_TRUE(InOrder(log, {"Design rule check started.", "Connection check passed.", "Plane check skipped.",
                            "Clearance check passed.", "Design rule check was incomplete."}));
  EXPECT_EQ(log.back(), "Design rule check was incomplete.");
  EXPECT_EQ(FlagsOf("Design rule check started."), 1028);
  EXPECT_EQ(FlagsOf("Connection check passed."), 4);
  EXPECT_EQ(FlagsOf("Plane check skipped."), 2);
  EXPECT_EQ(FlagsOf("Clearance check passed."), 4);
  EXPECT_EQ(FlagsOf("Design rule check was incomplete."), 1026);
  for (const LogLine& l : Log()) EXPECT_EQ(l.kind, kConsoleDRC) << l.text;
  ASSERT_TRUE(seen.shown);
  EXPECT_TRUE(InOrder(seen.report, {"Connection check passed.", "Plane check skipped.", "Clearance check passed."}));
  EXPECT_EQ(seen.status, "DRC Incomplete");
  EXPECT_EQ(seen.button, "Close");
  // The connection bar counts the members of layers 1 and 32 (two pads and
  // a track), the clearance bar those of every layer; both end full.
  EXPECT_EQ(seen.bars[0][1], 3);
  EXPECT_EQ(seen.bars[0][0], 3);
  EXPECT_EQ(seen.bars[2][1], 3);
  EXPECT_EQ(seen.bars[2][0], 3);
  EXPECT_EQ(seen.bars[1][0], 0) << "planes are not checked";
  EXPECT_FALSE(seen.frameEnabled) << "the frame is disabled while the report is up";
  EXPECT_TRUE(IsWindowEnabled(frame)) << "and enabled again after Close";
  EXPECT_EQ(FindWindowA(nullptr, kDialogCaption), nullptr) << "the dialog is gone";
}

// The steps after the clearance check: routing, vias, placement and the
// netlist against the placed symbols, each with its console and report lines.
struct LaterStepsCase {
  const char* what;
  bool routed, layerPairs, placedInNetlist;
  std::vector<std::pair<std::string, long long>> log;  // in order, with their flags
  std::vector<std::string> report;                     // in order
  std::vector<std::string> absent;                     // in neither
};
void PrintTo(const LaterStepsCase& c, std::ostream* out) { *out << c.what; }

class LaterSteps : public DesignRuleCheck, public testing::WithParamInterface<LaterStepsCase> {};

TEST_P(LaterSteps, EachReportsItsVerdict) {
  const LaterStepsCase& c = GetParam();
  Rules();
  if (c.layerPairs) {
    Tower* setup = Own(InsertEmptyEntity(design, 13200));
    const std::uint8_t pair[2] = {1, 32};
    Add(Own(InsertEmptyEntity(setup, 13201)), 13202, pair);
  }
  AddNet("SIG", 7, 2);
  PutPad(1, M, M, 20000, 7, 1);
  PutPad(1, 3 * M, M, 20000, 7, 2);
  if (c.routed) PutTrack(1, M, M, 3 * M, M, 5000);
  AddText(Own(InsertEmptyEntity(symbol, Type_Designator)), Type_DesignatorString, c.placedInNetlist ? "R1" : "R2");
  AddText(Own(InsertEmptyEntity(Group(), Type_ImportedSymbol)), Type_ImportedDesignator, "R1");
  Run();
  const std::vector<std::string> log = LogTexts();
  std::vector<std::string> texts;
  for (const auto& [text, flags] : c.log) {
    texts.push_back(text);
    EXPECT_EQ(FlagsOf(text), flags) << text;
  }
  EXPECT_TRUE(InOrder(log, texts)) << testing::PrintToString(log);
  EXPECT_TRUE(InOrder(seen.report, c.report)) << testing::PrintToString(seen.report);
  for (const std::string& text : c.absent) {
    EXPECT_EQ(std::count(log.begin(), log.end(), text), 0) << text;
    EXPECT_EQ(std::count(seen.report.begin(), seen.report.end(), text), 0) << text;
  }
  EXPECT_EQ(seen.status, "DRC Incomplete");
}

INSTANTIATE_TEST_SUITE_P(
    Table, LaterSteps,
    testing::Values(
        LaterStepsCase{"everything as it should be", true, true, true,
                       {{"All nets have been routed.", 4}, {"Via check passed.", 4}, {"Placement check passed.", 4}},
                       {"All nets routed", "Via check passed", "Placement  passed"},
                       {"Not all routes have been completed.", "Via check failed.", "Via check failed",
                        "Not all symbols in the netlist have been placed.",
                        "Symbols have been placed which do not appear in the netlist."}},
        LaterStepsCase{"a net not routed", false, true, true,
                       {{"Net \"SIG\" not fully routed.", 0},
                        {"Not all routes have been completed.", 1},
                        {"Via check passed.", 4}},
                       {"Net SIG not fully routed", "Via check passed", "Placement  passed"},
                       {"All nets have been routed.", "All nets routed"}},
        LaterStepsCase{"no layer-pair list: the via check fails", true, false, true,
                       {{"All nets have been routed.", 4}, {"Via check failed.", 1}, {"Placement check passed.", 4}},
                       {"All nets routed", "Via check failed", "Placement  passed"},
                       {"Via check passed.", "Via check passed"}},
        LaterStepsCase{"R1 of the netlist not placed, R2 placed but not in it", true, true, false,
                       {{"All nets have been routed.", 4},
                        {"\"R1\" has not been placed.", 1},
                        {"\"R2\" has been placed but does not exist in the netlist.", 257}},
                       {"All nets routed", "Placement  passed", "Not all symbols in the netlist have been placed.",
                        "Symbols have been placed which do not appear in the netlist."},
                       {}}));

TEST_F(DesignRuleCheck, WithTheClearanceOptionOffTheCheckIsSkipped) {
  Rules();
  SetOption(1007, 1);
  AddNet("SIG", 7, 1);
  AddNet("GND", 8, 1);
  TooClosePair(M, 7, 8);
  Run();
  const std::vector<std::string> log = LogTexts();
  EXPECT_TRUE(InOrder(log, {"Plane check skipped.", "Clearance check skipped.", "Design rule check was incomplete."}));
  EXPECT_EQ(FlagsOf("Clearance check skipped."), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Clearance check passed."), 0);
  EXPECT_EQ(InfoBoxes("Too close (Default Rule)"), 0);
}

TEST_F(DesignRuleCheck, AFailedConnectionCheckSkipsEveryLaterCheck) {
  Rules();
  AddNet("A", 7, 1);
  AddNet("B", 8, 1);
  PutPad(1, M, M, 20000, 7, 1);
  PutPad(1, 3 * M, M, 20000, 8, 1);
  PutTrack(1, M, M, 3 * M, M, 5000);
  Run();
  const std::vector<std::string> log = LogTexts();
  EXPECT_TRUE(InOrder(log, {"Design rule check started.", "Net conflict (A, B)", "Connection check failed.",
                            "Design rule check has failed."}));
  EXPECT_EQ(FlagsOf("Connection check failed."), 1);
  EXPECT_EQ(FlagsOf("Design rule check has failed."), 1028);
  for (const char* later : {"Plane check skipped.", "Clearance check passed.", "Clearance check failed."})
    EXPECT_EQ(std::count(log.begin(), log.end(), later), 0) << later;
  EXPECT_TRUE(InOrder(seen.report, {"Net conflict (A, B)", "Connection check failed."}));
  EXPECT_EQ(seen.status, "DRC Failed");
}

// With option 1016 a pad without a net that the copper of a net reaches is
// of that net for the clearance check: touching it is no fault; without the
// option it is an extra connection.
TEST_F(DesignRuleCheck, APadWithoutANetTakesTheNetOfTheCopperUnderOption1016) {
  struct Case {
    std::uint32_t option;
    const char* connection;
    int tooClose;
  } cases[] = {{2, "Connection check passed.", 0}, {1, "Connection check failed.", 0}};
  Rules();
  CleanBoard();
  PutPad(1, 3 * M + 200000, M, 20000, 0, 0);  // on the track's far side, beyond SIG's pad
  PutTrack(1, 3 * M, M, 3 * M + 200000, M, 5000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    SetOption(1016, c.option);
    DeleteChildEntities(pane.lines, Type_ConsoleLine);
    Run();
    const std::vector<std::string> log = LogTexts();
    EXPECT_EQ(std::count(log.begin(), log.end(), c.connection), 1);
    EXPECT_EQ(InfoBoxes("Too close (Default Rule)"), c.tooClose);
    if (c.option == 2) {
      EXPECT_EQ(std::count(log.begin(), log.end(), "Clearance check passed."), 1);
    }
  }
}

TEST_F(DesignRuleCheck, ARunRemovesTheMarkersOfTheLastAndKeepsOtherInfoBoxes) {
  Rules();
  CleanBoard();
  for (std::uint32_t kind : {1u, 4u, 6u}) {
    Tower* box = CreateInfoBox(design, ("old " + std::to_string(kind)).c_str(), kind);
    ReleaseTower(&box);
  }
  Run();
  EXPECT_EQ(InfoBoxes("old 1"), 0);
  EXPECT_EQ(InfoBoxes("old 4"), 1);
  EXPECT_EQ(InfoBoxes("old 6"), 1);
}

TEST_F(DesignRuleCheck, TooCloseTracksAreReportedMarkedAndLogged) {
  Rules();
  AddNet("SIG", 7, 1);
  AddNet("GND", 8, 1);
  TooClosePair(M, 7, 8);
  DisplayItem* alone = PutTrack(1, 5 * M, M, 6 * M, M, 5000, 9, 1);
  Run();
  EXPECT_TRUE(InOrder(LogTexts(), {"Clearance check failed.", "Design rule check was incomplete."}));
  EXPECT_EQ(FlagsOf("Clearance check failed."), 1);
  EXPECT_EQ(std::count(seen.report.begin(), seen.report.end(), "Too close (Default Rule)"), 1);
  EXPECT_EQ(InfoBoxes("Too close (Default Rule)"), 1);
  int lines = 0;
  for (const LogLine& l : Log()) {
    if (l.text != "Too close \"Default Rule\" (Nets SIG and GND)" && l.text != "Too close \"Default Rule\" (Nets GND and SIG)")
      continue;
    ++lines;
    EXPECT_EQ(l.flags, 258u);
    EXPECT_EQ(l.x, M);
    EXPECT_EQ(l.y, kPairY + 7 * kThou / 2) << "the midpoint of the two box centres";
    EXPECT_EQ(l.attached, 2);
  }
  EXPECT_EQ(lines, 1) << "each pair once";
  EXPECT_EQ(GetEntityNetId(alone->entity, kNetIdFirst), 0u) << "copper no pad reaches has no net after the run";
}

// More violations than markers: the 101st asks; No places it and no more,
// Yes places every one; the report lists them all either way.
TEST_F(DesignRuleCheck, TheHundredAndFirstViolationAsksBeforeMoreMarkers) {
  struct Case {
    int answer;
    int markers;
  } cases[] = {{IDNO, 101}, {IDYES, 103}};
  Rules();
  AddNet("A", 7, 1);
  AddNet("B", 8, 1);
  for (int k = 0; k < 103; ++k) TooClosePair(M + k * 40 * kThou, 7, 8);
  for (const Case& c : cases) {
    seen = DialogSeen{};
    pl3::ClearResponderRecords();
    pl3::PushButtonAnswer(c.answer);
    Run();
    EXPECT_EQ(InfoBoxes("Too close (Default Rule)"), c.markers) << c.answer;
    EXPECT_EQ(std::count(seen.report.begin(), seen.report.end(), "Too close (Default Rule)"), 103) << c.answer;
    int asked = 0;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) {
      if (r.text.find("more that one hundred") == std::string::npos) continue;
      ++asked;
      EXPECT_EQ(r.text,
                "There have been more that one hundred rule violations, do you want to continue to display them on "
                "the PCB?");
      EXPECT_EQ(r.caption, "Pelmora3");
    }
    EXPECT_EQ(asked, 1) << c.answer;
  }
}

// Cancel pressed during the clearance check (at the question after 100
// markers): the check fails, the run ends halted without waiting for Close.
// Cancel comes as the button's command or as Escape, which the dialog's own
// keyboard handling turns into it.
bool g_cancelByEscape = false;
int CancelAtQuestion(HWND, const char*, const char*, UINT) {
  HWND dialog = FindWindowA(nullptr, kDialogCaption);
  if (!dialog) return IDYES;
  if (g_cancelByEscape) {
    PostMessageA(GetDlgItem(dialog, kDRCReportList), WM_KEYDOWN, VK_ESCAPE, 0);
  } else {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kDRCButton, BN_CLICKED), 0);
  }
  return IDYES;
}

TEST_F(DesignRuleCheck, CancelDuringTheClearanceCheckHaltsTheRun) {
  Rules();
  AddNet("A", 7, 1);
  AddNet("B", 8, 1);
  for (int k = 0; k < 150; ++k) TooClosePair(M + k * 40 * kThou, 7, 8);
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel");
    DeleteChildEntities(pane.lines, Type_ConsoleLine);
    g_cancelByEscape = escape;
    pl3::SetMessageBoxBackend(&CancelAtQuestion);
    RunDesignRuleCheck(nullptr);  // no Close pressed: a run that waited would quit the loop
    pl3::SetMessageBoxBackend(nullptr);
    const std::vector<std::string> log = LogTexts();
    EXPECT_TRUE(InOrder(log, {"Clearance check failed.", "Design rule check was stopped."}));
    EXPECT_EQ(FlagsOf("Design rule check was stopped."), 1028);
    EXPECT_LT(InfoBoxes("Too close (Default Rule)"), 150) << "the check stopped early";
    EXPECT_EQ(std::count(log.begin(), log.end(), "Design rule check was incomplete."), 0);
    MSG m{};
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the run did not wait for Close";
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(FindWindowA(nullptr, kDialogCaption), nullptr);
  }
}

TEST_F(DesignRuleCheck, AQuitDuringTheRunStopsItAndSurvives) {
  Rules();
  CleanBoard();
  PostQuitMessage(3);
  RunDesignRuleCheck(nullptr);
  EXPECT_EQ(LogTexts().back(), "Design rule check was stopped.");
  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_TRUE(IsWindowEnabled(frame));
}

// ---- The markers' limit ---------------------------------------------------------------------

TEST(ViolationMarkers, UpToAHundredPassThenTheAnswerDecides) {
  struct Case {
    int answer;
    std::vector<bool> after;  // violations 101 to 104
  } cases[] = {{IDNO, {true, false, false, false}}, {IDYES, {true, true, true, true}}};
  for (const Case& c : cases) {
    ResetViolationMarkers();
    pl3::ClearResponderRecords();
    pl3::PushButtonAnswer(c.answer);
    for (int k = 1; k <= 100; ++k) ASSERT_TRUE(AllowViolationMarker(nullptr)) << k;
    EXPECT_TRUE(pl3::ResponderRecords().empty()) << "no question before the 101st";
    for (std::size_t k = 0; k < c.after.size(); ++k) EXPECT_EQ(AllowViolationMarker(nullptr), c.after[k]) << 101 + k;
    EXPECT_EQ(pl3::ResponderRecords().size(), 1u) << "asked once";
  }
  ResetViolationMarkers();
}

// ---- Copper nets and unrouted copper ---------------------------------------------------------

TEST_F(DesignRuleCheck, ClearCopperNetsEmptiesTheNetsOfTopLevelCopper) {
  DisplayItem* track = PutTrack(1, M, M, 2 * M, M, 5000, 7, 3);
  DisplayItem* via = PutVia(2 * M, 2 * M, 10000, 20000);
  SetEntityNetIds(via->entity, kNetIdFirst | kNetIdSecond, 9, 2);
  ClearCopperNets(design);
  for (const DisplayItem* item : {track, via}) {
    EXPECT_EQ(GetEntityNetId(item->entity, kNetIdFirst), 0u);
    EXPECT_EQ(GetEntityNetId(item->entity, kNetIdSecond), 0u);
  }
}

TEST_F(DesignRuleCheck, UnroutedCopperIsHighlightedOnlyOnCopperLayersAndWithoutANet) {
  struct Case {
    DisplayItem* item;
    bool highlighted;
  } cases[] = {
      {PutTrack(1, M, M, 2 * M, M, 5000), true},
      {PutTrack(32, M, 2 * M, 2 * M, 2 * M, 5000), true},
      {PutTrack(1, M, 3 * M, 2 * M, 3 * M, 5000, 7, 1), false},
      {PutTrack(40, M, 4 * M, 2 * M, 4 * M, 5000), false},
      {PutVia(3 * M, 3 * M, 10000, 20000), true},
      {PutRecord(Type_Hole, displaytest::Hole(4 * M, 4 * M, 10000, 20000, kHolePlated)), false},
  };
  EXPECT_EQ(MarkUnroutedCopper(design, List()), 3);
  for (const Case& c : cases) {
    const Entity* e = TowerEntity(c.item->entity);
    EXPECT_EQ((e->flags & kEntityHighlighted) != 0, c.highlighted) << c.item->kind << " " << int(c.item->layer);
  }
}

}  // namespace runtest

namespace runtest {

// A whole run over a crowded random board (a fixed seed): pads of six nets
// under a placed symbol, tracks, vias, a plane and long inner tracks over
// three copper layers.
// Everything the run leaves is written out and compared with what the run
// left before its flood asked the copper index through a grid: every console
// line (text, kind, flags, place, entities attached), every marker (text and
// points), the report, and the net every item ends on.
class DesignRuleCheckRecorded : public DesignRuleCheck {
 protected:
  void RandomBoard(std::uint64_t seed, int items, std::int32_t side) {
    Numbers n{seed};
    for (std::uint32_t net = 1; net <= 6; ++net) AddNet(("N" + std::to_string(net)).c_str(), net, 40);
    const auto at = [&] { return static_cast<std::int32_t>(M + n.Below(static_cast<std::uint32_t>(side))); };
    const std::uint8_t layers[3] = {1, 2, 32};
    std::uint32_t node[7] = {};
    for (int k = 0; k < items; ++k) {
      const std::uint32_t what = n.Below(20);
      const std::int32_t x = at(), y = at();
      if (what < 14) {
        const std::int32_t length = 50000 + static_cast<std::int32_t>(n.Below(1500000));
        const bool across = n.Below(2) != 0;
        PutTrack(layers[n.Below(3)], x, y, across ? x + length : x, across ? y : y + length,
                 2000 + static_cast<std::int32_t>(n.Below(8000)));
      } else if (what < 17) {
        const std::uint32_t net = 1 + n.Below(6);
        PutPad(n.Below(2) ? 1 : 32, x, y, 15000 + static_cast<std::int32_t>(n.Below(20000)), net,
               ++node[net] > 40 ? 40 : node[net]);
      } else {
        PutVia(x, y, 12000, 25000);
      }
    }
    PutPolygon(Type_Plane, 32, {{M, M}, {M + side, M}, {M + side, M + side / 2}, {M, M + side / 2}});
    // Long inner-layer tracks across the board, joining what they cross.
    for (int k = 1; k <= 3; ++k) PutTrack(2, M, M + k * side / 4, M + side, M + k * side / 4, 20000);
  }
  // A grid array of round pads under one placed symbol, as copper under a
  // ball grid array lies: each pad 8 thou (the default rule's clearance)
  // from its neighbours across and down, on nets 7 to 10 in turn, so that
  // neighbours differ; every seventh pad a unit to the left, too close to
  // the pad before it.
  void DenseBlock(int across, int down, std::int32_t x0, std::int32_t y0) {
    const auto nodes = static_cast<std::uint32_t>(across * down / 4 + 1);
    for (std::uint32_t net = 7; net <= 10; ++net) AddNet(("D" + std::to_string(net)).c_str(), net, nodes);
    constexpr std::int32_t kRadius = 4 * kThou, kPitch = 16 * kThou;
    for (int k = 0; k < across * down; ++k) {
      const std::int32_t x = x0 + (k % across) * kPitch - (k % 7 == 6 ? 1 : 0);
      const std::int32_t y = y0 + (k / across) * kPitch;
      PutPad(1, x, y, kRadius, 7 + static_cast<std::uint32_t>(k % 4), static_cast<std::uint32_t>(k / 4 + 1));
    }
  }
  std::string Written() {
    std::string out;
    for (const LogLine& l : Log())
      out += "log " + l.text + " " + std::to_string(l.kind) + " " + std::to_string(l.flags) + " " +
             std::to_string(l.x) + "," + std::to_string(l.y) + " " + std::to_string(l.attached) + "\n";
    Tower* boxes = GetChildTower(design, Type_InfoBoxHier);
    while (boxes && FindNextEntity(boxes)) {
      out += "marker " + InfoBoxText(boxes);
      pl3::Point p[8];
      const std::uint32_t count = GetInfoBoxPoints(boxes, p, 8);
      for (std::uint32_t i = 0; i < count && i < 8; ++i) out += " " + std::to_string(p[i].x) + "," + std::to_string(p[i].y);
      out += "\n";
    }
    ReleaseTower(&boxes);
    for (const std::string& r : seen.report) out += "report " + r + "\n";
    for (int k : {DisplayList_Holes, DisplayList_Planes, DisplayList_General})
      for (DisplayNode* d = List()->lists[k]; d; d = d->next)
        if (d->item) out += "net " + std::to_string(d->item->work[0]) + "\n";
    return out;
  }
  static std::uint64_t Fnv(const std::string& s) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
  }
};

TEST_F(DesignRuleCheckRecorded, ACrowdedBoardGivesTheMarkersLinesAndNetsItGaveBefore) {
  Rules();
  RandomBoard(97, 900, 14 * M);
  pl3::PushButtonAnswer(IDYES);  // every marker placed
  Run();
  const std::string written = Written();
  std::size_t markers = 0, lines = 0;
  for (std::size_t at = 0; (at = written.find("\nmarker ", at)) != std::string::npos; ++at) ++markers;
  for (std::size_t at = 0; (at = written.find("log ", at)) != std::string::npos; ++at) ++lines;
  std::printf("recorded run: %zu markers, %zu console lines, %zu bytes, digest %llu\n", markers, lines, written.size(),
              static_cast<unsigned long long>(Fnv(written)));
  // Recorded from the run whose flood walked each layer's cells from the head
  // and that orders each checked pair by the items' order of addition: the
  // same whatever ran before it and whichever allocator placed the items.
  EXPECT_EQ(markers, 489u);
  EXPECT_EQ(lines, 503u);
  EXPECT_EQ(written.size(), 98508u);
  EXPECT_EQ(Fnv(written), 4731913157419991054ull) << written.substr(0, 3000);
}

// A board dense in one region: a grid array of 1,600 pads at the clearance
// limit (some a unit inside it) beside 700 items spread over a board a
// hundred times its area. Recorded from the check whose neighbour search
// used one bucket size for the whole layer.
TEST_F(DesignRuleCheckRecorded, ADenseBlockGivesTheMarkersLinesAndNetsItGaveBefore) {
  Rules();
  RandomBoard(53, 700, 200 * M);
  DenseBlock(40, 40, 60 * M, 80 * M);
  pl3::PushButtonAnswer(IDYES);  // every marker placed
  Run();
  const std::string written = Written();
  std::size_t markers = 0, lines = 0;
  for (std::size_t at = 0; (at = written.find("\nmarker ", at)) != std::string::npos; ++at) ++markers;
  for (std::size_t at = 0; (at = written.find("log ", at)) != std::string::npos; ++at) ++lines;
  std::printf("recorded dense run: %zu markers, %zu console lines, %zu bytes, digest %llu\n", markers, lines,
              written.size(), static_cast<unsigned long long>(Fnv(written)));
  EXPECT_GT(markers, 200u) << "the block's pairs a unit too close are marked";
  EXPECT_EQ(markers, 243u);
  EXPECT_EQ(lines, 261u);
  EXPECT_EQ(written.size(), 58262u);
  EXPECT_EQ(Fnv(written), 17870566442599111712ull) << written.substr(0, 3000);
}

}  // namespace runtest

namespace runtest {

// The clearance check finds each member's neighbours through the index's
// grid: the pairs it marks, and their order, are those of the walk over
// every cell of the layer (taken here through a copy of the layer's cell
// list, which the check walks as it is), for the rules' margin and for a
// much wider one: on a crowded board and on one dense in one region.
class GridAgainstWalk : public DesignRuleCheckRecorded {
 protected:
  void ExpectGridFindsWhatTheWalkFinds();
};

TEST_F(GridAgainstWalk, OnACrowdedBoard) {
  Rules();
  RandomBoard(41, 700, 12 * M);
  ExpectGridFindsWhatTheWalkFinds();
}

TEST_F(GridAgainstWalk, OnABoardDenseInOneRegion) {
  Rules();
  RandomBoard(41, 700, 200 * M);
  DenseBlock(30, 30, 150 * M, 30 * M);
  ExpectGridFindsWhatTheWalkFinds();
}

void GridAgainstWalk::ExpectGridFindsWhatTheWalkFinds() {
  ClearDRCBins();
  BuildDRCBins(List(), &window->layerTable);
  const std::uint32_t rulesMargin = CompileDRCRules();
  PrepareDRCItems();
  // Copies of each layer's cells over the same members.
  std::vector<std::vector<DRCCell>> copies(kDRCLayerHeads);
  for (int layer = 1; layer <= 32; ++layer) {
    for (DRCCell* c = DRCBins.layers[layer]; c; c = c->next) copies[layer].push_back(*c);
    for (std::size_t k = 0; k < copies[layer].size(); ++k)
      copies[layer][k].next = k + 1 < copies[layer].size() ? &copies[layer][k + 1] : nullptr;
  }
  const auto marked = [&](bool throughGrid) {
    DeleteChildEntities(pane.lines, Type_ConsoleLine);
    DeleteInfoBoxes(design, 0);
    ResetViolationMarkers();
    int result = 1;
    for (int layer = 1; layer <= 32; ++layer) {
      DRCCell* cells = throughGrid ? DRCBins.layers[layer] : (copies[layer].empty() ? nullptr : &copies[layer][0]);
      for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next)
        for (DRCMember* m = cell->first; m; m = m->next) CheckClearancePairs(nullptr, cells, m, layer, &result, 1, 0, 1);
    }
    std::vector<std::string> out;
    for (const LogLine& l : Log())
      out.push_back(l.text + " " + std::to_string(l.x) + "," + std::to_string(l.y) + " " + std::to_string(l.attached));
    return out;
  };
  pl3::PushButtonAnswer(IDYES);
  for (const std::uint32_t margin : {rulesMargin, 40 * rulesMargin}) {
    SCOPED_TRACE(margin);
    SearchMargin = margin;
    const std::vector<std::string> grid = marked(true);
    pl3::PushButtonAnswer(IDYES);
    const std::vector<std::string> walk = marked(false);
    ASSERT_GT(walk.size(), 100u) << "a crowded board";
    EXPECT_TRUE(grid == walk);
    pl3::PushButtonAnswer(IDYES);
  }
  FreeCompiledDRCRules();
  pl3::ClearResponderRecords();
}

// The clearance bar moves a few times a second, not every ten members: the
// positions a check sends its dialog are bounded by the time it took.
int g_positions = 0;
LPARAM g_lastPosition = 0;
LRESULT CALLBACK CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kProgressSetPosition && w == kDRCClearancesBar) {
    ++g_positions;
    g_lastPosition = l;
  }
  return DefWindowProcA(h, m, w, l);
}

TEST_F(DesignRuleCheck, TheClearanceBarMovesOnAClock) {
  Rules();
  for (int k = 0; k < 3000; ++k) PutTrack(1, M + (k % 60) * 20 * kThou, M + (k / 60) * 20 * kThou,
                                          M + (k % 60) * 20 * kThou + 5 * kThou, M + (k / 60) * 20 * kThou, kThou);
  ClearDRCBins();
  BuildDRCBins(List(), &window->layerTable);
  WNDCLASSA wc{};
  wc.lpfnWndProc = &CountingProc;
  wc.lpszClassName = "CountingBars";
  RegisterClassA(&wc);
  HWND bars = CreateWindowExA(0, "CountingBars", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(bars, nullptr);
  g_positions = 0;
  std::uint32_t cancel = 0;
  const DWORD started = GetTickCount();
  EXPECT_EQ(CheckClearances(bars, &cancel), 1);
  const DWORD took = GetTickCount() - started;
  EXPECT_EQ(g_lastPosition, 3000) << "the bar ends full";
  // The first due position, one a clock interval, the last.
  EXPECT_LE(g_positions, 2 + static_cast<int>(took / kProgressRepaintInterval) + 1) << took << " ms";
  EXPECT_LT(g_positions, 300) << "fewer than one every ten members";
  DestroyWindow(bars);
}

}  // namespace runtest
