/*
 * Runs the whole net check over small schematics drawn in the store and compares what it leaves
 * behind: the result, the markers on the pages, the report and log lines, the dialog's controls
 * and the list of nets. A typical test draws pages with the helpers, calls Run and then reads the
 * recorders. Those recorders are global, so SetUp empties them, and tests that loop over cases
 * call TearDown and SetUp themselves to give every case an empty schematic. The last test needs no
 * store: it checks the passing on of port flags with lists made by hand.
 */
#include "schematic/net_generate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "net_fixture.h"
#include "package_net_fakes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "schematic/net_build.h"

namespace {

using nettest::Logged;
using nettest::Names;
using nettest::Reported;

// Adds to the store fixture a net list that outlives a single run, so a test can look at the nets
// afterwards or run again over the same list. The case loops use the list again after TearDown has
// freed it, so freeing must leave it empty and usable.
class NetRun : public nettest::NetFixture {
 public:
  void SetUp() override {
    NetFixture::SetUp();
    // The package fakes keep their settings and counters between tests. Without this reset, an
    // unused count of 2 set by one test would add a report line in the next.
    nettest::PackageNets() = {};
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    // Net members can hold duplicated towers of their pages, so the nets go before the base class
    // deletes the schematic.
    FreeSchematicNetList(&nets);
    NetFixture::TearDown();
  }
  // A packaged one-pin symbol whose pin ends at (x, y).
  void PinAt(const Tower* page, const char* designator, std::int32_t x, std::int32_t y, const char* number = "1") {
    // The symbol is placed with the identity transform, so the pin's origin in the definition is
    // also its position on the page. Each call makes a new package instance, even for a designator
    // used before.
    Symbol(page, {{x, y, number}}, Package(designator));
  }
  // Two packaged pins at (0, y) and (100, y) joined by a wire.
  void WiredPins(const Tower* page, const char* d1, const char* d2, std::int32_t y = 0) {
    // The wire's ends fall exactly on the two pins, which gives one net of two members and no
    // loose end. Tests use such a pair as the faultless part of a page.
    PinAt(page, d1, 0, y);
    PinAt(page, d2, 100, y);
    Segment(page, Type_Wire, 0, y, 100, y);
  }
  // A label of the kind with its text at (x, y).
  void Label(const Tower* page, std::uint16_t kind, const char* text, std::int32_t x, std::int32_t y) {
    // The attribute holds the text and the locator the position; the shared id ties them together.
    // The counter isn't reset by SetUp, so ids stay unique through the case loops: the first label
    // gets 101, the next 102.
    const std::uint32_t id = ++labelId;
    Attribute(page, kind, text, id);
    Locator(page, kind, x, y, id);
  }
  int Run(std::uint32_t mode = kNetCheckMode, HWND dialog = nullptr, int* stopped = nullptr) {
    return RunNetChecks(schematic, mode, dialog, stopped, &nets);
  }
  // Collects the marker texts of all pages, duplicates included. Sorting makes the result
  // independent of page and drawing order, but expected lists must then be written in sorted order
  // too.
  std::vector<std::string> AllMarkers() {
    std::vector<std::string> out;
    Tower* pages = GetChildTower(schematic, Type_Page);
    while (pages && FindNextEntity(pages))
      for (const Marker& m : Markers(pages)) out.push_back(m.text);
    ReleaseTower(&pages);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Needs at least one logged line, as back() on an empty vector is undefined. The reference is
  // good only until the next line is logged or the list is cleared.
  const nettest::LogLine& LastLog() { return Logged().back(); }

  SchematicNetList nets;
  std::uint32_t labelId = 100;
};

std::string StatusOf(HWND dialog) {
  char text[128] = {};
  GetDlgItemTextA(dialog, kNetRunStatus, text, sizeof text);
  return text;
}

// The symbol at (0, 0) has no package, so the run ends before any net is built: the list stays
// empty and the global package check is never called. Even after such an early end NetBuildIdle
// must read 1.
TEST_F(NetRun, AnUnpackagedSymbolStopsTheRunAfterTheFirstCheck) {
  Tower* page = Page();
  Symbol(page, {{0, 0, "1"}}, nullptr);
  PinAt(page, "U2", 100, 0);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Reported(), (std::vector<std::string>{"Not all symbols have been packaged yet",
                                                   "Couldn't recover from previous error."}));
  EXPECT_EQ(AllMarkers(), (std::vector<std::string>{"Unpackaged Symbol"}));
  EXPECT_EQ(LastLog().flags, 1025u);
  EXPECT_EQ(LastLog().text, "At least one problem was encountered generating the netlist.");
  EXPECT_EQ(nets.first, nullptr);  // no nets were built
  EXPECT_EQ(nettest::PackageNets().globalChecks, 0);
  EXPECT_EQ(NetBuildIdle, 1);
}

TEST_F(NetRun, ACleanSchematicPassesInEitherModeWithItsOwnLastLine) {
  Tower* page = Page();
  WiredPins(page, "U1", "U2");
  struct Case {
    std::uint32_t mode;
    const char* line;
  } cases[] = {{kNetCheckMode, "Schematic DRC passed."}, {kNetSimulationMode, "Netlist successfully generated."}};
  // Both modes run over the same schematic and the same net list without a new SetUp. Finding one
  // net of two pins each time shows that a second run replaces the nets and doesn't add to them.
  for (const Case& c : cases) {
    Reported().clear();
    Logged().clear();
    EXPECT_EQ(Run(c.mode), 1) << c.line;
    EXPECT_EQ(Reported(), (std::vector<std::string>{c.line}));
    ASSERT_EQ(Logged().size(), 2u);
    EXPECT_EQ(Logged()[0].text, "Generating netlist.");
    EXPECT_EQ(Logged()[0].flags, 1024u);
    EXPECT_EQ(LastLog().text, "Netlist generated ok.");
    EXPECT_EQ(LastLog().flags, 1024u);
    EXPECT_EQ(Names(nets), (std::vector<std::string>{"N000001"}));
    ASSERT_NE(nets.first, nullptr);
    EXPECT_EQ(nets.first->members.size(), 2u);
    EXPECT_TRUE(AllMarkers().empty());
  }
}

// With the widows-and-orphans option on, what is left loose on a page is
// reported beside the wired pins: a pin alone is a widow (the run fails), a
// wire end that meets nothing an orphan, and what no pin reaches goes
// nowhere (a name on no wire, a closed run of wires, a bus joined to
// nothing); an orphan or a goes-nowhere does not fail the run. With the
// option off none of them is reported and the page passes.
TEST_F(NetRun, LooseEndsAreReportedWithTheWidowsAndOrphansOption) {
  struct Case {
    const char* what;
    std::function<void(NetRun&, const Tower*)> draw;
    std::vector<std::string> markers;  // sorted
    int passes;
  } cases[] = {
      {"a pin alone", [](NetRun& t, const Tower* p) { t.PinAt(p, "U3", 500, 500); }, {"Widow"}, 0},
      {"a wire with both ends loose",
       [](NetRun& t, const Tower* p) { t.Segment(p, Type_Wire, 500, 500, 700, 500); }, {"Orphan", "Orphan"}, 1},
      {"a net name on no wire", [](NetRun& t, const Tower* p) { t.Label(p, LocatorKind_NetName, "LOOSE", 500, 500); },
       {"Goes nowhere"}, 1},
      {"a net name on a slanted wire's middle",
       [](NetRun& t, const Tower* p) {
         // The name lies exactly on the diagonal, halfway between (500, 500) and (700, 700), and
         // still counts as being on no wire. The wire's two free ends add the two orphans.
         t.Segment(p, Type_Wire, 500, 500, 700, 700);
         t.Label(p, LocatorKind_NetName, "ASIDE", 600, 600);
       },
       {"Goes nowhere", "Orphan", "Orphan"}, 1},
      {"a closed run of wires meeting no pin",
       [](NetRun& t, const Tower* p) {
         // Each wire starts where the one before it ends, and the fourth returns to (500, 500). No
         // end is loose, so there is no orphan, just one marker for the whole ring.
         t.Segment(p, Type_Wire, 500, 500, 700, 500);
         t.Segment(p, Type_Wire, 700, 500, 700, 700);
         t.Segment(p, Type_Wire, 700, 700, 500, 700);
         t.Segment(p, Type_Wire, 500, 700, 500, 500);
       },
       {"Goes nowhere"}, 1},
      {"a bus joined to nothing", [](NetRun& t, const Tower* p) { t.Segment(p, Type_Bus, 500, 500, 900, 500); },
       {"Goes nowhere"}, 1},
      {"a name on the wired pins' wire",
       [](NetRun& t, const Tower* p) { t.Label(p, LocatorKind_NetName, "SIG", 50, 0); }, {}, 1},
  };
  for (const Case& c : cases) {
    for (const std::uint8_t option : {1, 0}) {
      SCOPED_TRACE(std::string(c.what) + (option ? ", option on" : ", option off"));
      // gtest has already called SetUp once and will call TearDown once after the body, so tearing
      // down first keeps the calls paired.
      TearDown();
      SetUp();
      // SetUp doesn't touch this option, so it would carry over from the pass before if it weren't
      // set each time.
      window.WidowsCheck = option;
      Tower* page = Page();
      WiredPins(page, "U1", "U2");
      c.draw(*this, page);
      const int passed = Run();
      EXPECT_EQ(AllMarkers(), option ? c.markers : std::vector<std::string>{});
      EXPECT_EQ(passed, option ? c.passes : 1);
      const std::vector<std::string> lines = Reported();
      // Every marker of this text must have its own report line. The other texts aren't compared
      // here, because the report may word them differently.
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "Goes nowhere"),
                option ? std::count(c.markers.begin(), c.markers.end(), "Goes nowhere") : 0);
    }
  }
}

TEST_F(NetRun, TheDialogShowsCaptionStatusProgressAndTheFinalButton) {
  Tower* page = Page();
  WiredPins(page, "U1", "U2");
  struct Case {
    std::uint32_t mode;
    const char* caption;
    int stopped;
    const char* status;
    int result;
    std::uint32_t logFlags;
  } cases[] = {{kNetCheckMode, "Check DRC", 0, "Done.", 1, 1024},
               {kNetSimulationMode, "Generate Netlist", 0, "Done.", 1, 1024},
               {kNetCheckMode, "Check DRC", 1, "Cancelled by user.", 0, 1026}};
  // A new dialog for each case ensures that caption, status and button text come from this run. In
  // the third case the stop flag is set before the run starts: a faultless schematic then gives 0
  // and log flags 1026, yet the bar still ends at 10 and the button reads OK.
  for (const Case& c : cases) {
    HWND dialog = OpenOutputNetlistDialog(nullptr);
    ASSERT_NE(dialog, nullptr);
    int stopped = c.stopped;
    EXPECT_EQ(Run(c.mode, dialog, &stopped), c.result) << c.status;
    char text[64] = {};
    GetWindowTextA(dialog, text, sizeof text);
    EXPECT_STREQ(text, c.caption);
    EXPECT_EQ(StatusOf(dialog), c.status);
    GetDlgItemTextA(dialog, kNetRunButton, text, sizeof text);
    EXPECT_STREQ(text, "OK");
    EXPECT_EQ(SendDlgItemMessageA(dialog, kNetRunProgress, PBM_GETPOS, 0, 0), 10);
    EXPECT_EQ(LastLog().flags, c.logFlags);
    // The stop flag came from the test's own variable and not from a click, so the dialog must not
    // report its button as pressed.
    EXPECT_FALSE(OutputNetlistButtonPressed(dialog));
    DestroyWindow(dialog);
  }
}

// What a run tells its dialog of the progress bar: "range N" and each position.
std::vector<std::string> progressSteps;
// Stands in for the dialog's window procedure and notes the progress messages meant for the
// progress bar, with the value taken from lParam. A window procedure has no parameter for test
// data, which is why the steps go to a variable outside it.
LRESULT CALLBACK RecordProgress(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == kNetRunSetProgress || message == kNetRunSetRange) && wParam == kNetRunProgress)
    progressSteps.push_back((message == kNetRunSetRange ? "range " : "") + std::to_string(lParam));
  return DefWindowProcA(window, message, wParam, lParam);
}

// The recorder window has no controls, so what is compared is the exact sequence of messages sent.
// A clean run sends the range, then 1 to 5 and 7 to 10. An unpackaged symbol leads straight from
// the range to 10, and a run stopped from the start sends 1 and 2 before jumping to 10.
TEST_F(NetRun, ProgressRunsOneToTenWithoutSixAndAnEarlyErrorJumpsToTen) {
  WNDCLASSA type{};
  type.lpfnWndProc = &RecordProgress;
  type.lpszClassName = "NetRunProgressRecorder";
  ASSERT_NE(RegisterClassA(&type), 0);
  struct Case {
    const char* what;
    bool packaged;
    int stopped;
    std::vector<std::string> steps;
  } cases[] = {
      {"a clean run", true, 0, {"range 10", "1", "2", "3", "4", "5", "7", "8", "9", "10"}},
      {"an unpackaged symbol", false, 0, {"range 10", "10"}},
      {"stopped from the start", true, 1, {"range 10", "1", "2", "10"}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Tower* page = Page();
    WiredPins(page, "U1", "U2");
    if (!c.packaged) Symbol(page, {{0, 500, "1"}}, nullptr);
    HWND dialog = CreateWindowExA(0, "NetRunProgressRecorder", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    progressSteps.clear();
    int stopped = c.stopped;
    Run(kNetCheckMode, dialog, &stopped);
    EXPECT_EQ(progressSteps, c.steps) << c.what;
    DestroyWindow(dialog);
  }
  // The class can be removed only when no window of it is left, so this follows the last
  // DestroyWindow.
  UnregisterClassA("NetRunProgressRecorder", nullptr);
}

TEST_F(NetRun, TheButtonStopsTheRunThroughTheFlagAndReportLinesReachTheList) {
  HWND dialog = OpenOutputNetlistDialog(nullptr);
  ASSERT_NE(dialog, nullptr);
  int stopped = 0;
  // The dialog is given the address of the flag and writes through it on a click, so this message
  // must come before the click and the variable must outlive both.
  SendMessageA(dialog, kNetRunStoppedFlag, 0, reinterpret_cast<LPARAM>(&stopped));
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kNetRunButton, BN_CLICKED), 0);
  EXPECT_EQ(stopped, 1);
  EXPECT_TRUE(OutputNetlistButtonPressed(dialog));
  SendMessageA(dialog, kNetRunAddLine, reinterpret_cast<WPARAM>("Widow present"), 0);
  HWND list = GetDlgItem(dialog, kNetRunReportList);
  ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
  char line[64] = {};
  SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
  EXPECT_STREQ(line, "Widow present");
  DestroyWindow(dialog);
}

// The lone pin U3 is drawn between the two pairs. If it still counted when numbers are given out,
// the numbering would have a gap or run to N000003. The widows option is off here, so dropping U3
// doesn't fail the run.
TEST_F(NetRun, UnnamedNetsAreNumberedInListOrderAfterTheWidowGoes) {
  Tower* page = Page();
  WiredPins(page, "U1", "U2");
  PinAt(page, "U3", 0, 500);  // alone: a widow
  WiredPins(page, "U4", "U5", 1000);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Names(nets), (std::vector<std::string>{"N000001", "N000002"}));
  for (const SchematicNet* n = nets.first; n; n = n->next) {
    ASSERT_EQ(n->members.size(), 2u);
    EXPECT_NE(n->members[0].designator, "U3");
  }
  // A second run names them the same: the names are not stored.
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Names(nets), (std::vector<std::string>{"N000001", "N000002"}));
}

TEST_F(NetRun, UserMergesSeeTheFinalNetNames) {
  // A widow first, then an unnamed pair and a pair named VCC: while the
  // pages are built the pair is N000002; once the widow is gone it is N000001.
  struct Case {
    const char* other;
    int result;
    const char* line;
  } cases[] = {{"N000001", 0, "Merge of \"VCC, N000001\" failed, N000001 is a system net."},
               {"N000002", 0, "Merge of \"VCC, N000002\" failed, N000002 does not exist."},
               {"VDD", 1, "Merge of \"VCC, VDD\" ok."}};
  // The checks after the loop read the nets of the last case, so the VDD case has to stay last.
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Tower* page = Page();
    PinAt(page, "U9", 0, 2000);
    WiredPins(page, "U1", "U2");
    WiredPins(page, "U3", "U4", 500);
    Label(page, LocatorKind_NetName, "VCC", 50, 500);
    WiredPins(page, "U5", "U6", 1000);
    Label(page, LocatorKind_NetName, "VDD", 50, 1000);
    Tower* merges = InsertEmptyEntity(schematic, Type_NetMergeList);
    // The size of 4 covers the three letters of VCC and the terminator; another name here needs
    // another size. The merged name below gets its size from strlen plus one for the same reason.
    Tower* group = InsertEntity(merges, 4, Type_NetMergeGroup, "VCC");
    Tower* name = InsertEntity(group, static_cast<std::uint32_t>(std::strlen(c.other) + 1), Type_NetMergeName, c.other);
    ReleaseTower(&name);
    ReleaseTower(&group);
    ReleaseTower(&merges);
    EXPECT_EQ(Run(), c.result) << c.other;
    const auto& log = Logged();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const nettest::LogLine& l) { return l.text == c.line; }))
        << c.other;
  }
  // The ok merge left one VCC net of four pins beside N000001.
  std::vector<std::string> names = Names(nets);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"N000001", "VCC"}));
  for (const SchematicNet* n = nets.first; n; n = n->next)
    EXPECT_EQ(n->members.size(), std::string(n->name) == "VCC" ? 4u : 2u);
}

TEST_F(NetRun, NamingChecksAcrossPages) {
  struct Case {
    const char* what;
    std::function<void(NetRun&)> build;
    int result;
    std::vector<std::string> markers;
  };
  // Two pins on a wire named at its middle.
  auto namedPair = [](NetRun& f, const Tower* page, const char* d1, const char* d2, std::uint16_t kind,
                      const char* name) {
    f.PinAt(page, d1, 0, 0);
    f.PinAt(page, d2, 200, 0);
    f.Segment(page, Type_Wire, 0, 0, 200, 0);
    // A named IO port goes to the wire's end at x = 200, where the second pin also sits; other
    // names go to the middle at x = 100.
    f.Label(page, kind, name, kind == LocatorKind_NamedIOPort ? 200 : 100, 0);
  };
  const Case cases[] = {
      {"two VCC on two pages", [&](NetRun& f) {
         // The same net name on two pages doesn't join the nets: it is an error, marked once for
         // each of the two. The next case shows that @NC is exempt and may appear on both pages.
         namedPair(f, f.Page(), "U1", "U2", LocatorKind_NetName, "VCC");
         namedPair(f, f.Page(), "U3", "U4", LocatorKind_NetName, "VCC");
       }, 0, {"Net defined multiple times", "Net defined multiple times"}},
      {"two @NC on two pages", [&](NetRun& f) {
         namedPair(f, f.Page(), "U1", "U2", LocatorKind_NetName, "@NC");
         namedPair(f, f.Page(), "U3", "U4", LocatorKind_NetName, "@NC");
       }, 1, {}},
      {"one name twice on one page", [&](NetRun& f) {
         Tower* page = f.Page();
         // The two wires are named A and a, differing just in case, and on a single page this
         // repetition is allowed.
         namedPair(f, page, "U1", "U2", LocatorKind_NetName, "A");
         f.PinAt(page, "U3", 0, 500);
         f.PinAt(page, "U4", 200, 500);
         f.Segment(page, Type_Wire, 0, 500, 200, 500);
         f.Label(page, LocatorKind_NetName, "a", 100, 500);
       }, 1, {}},
      {"two names on one wire", [&](NetRun& f) {
         Tower* page = f.Page();
         namedPair(f, page, "U1", "U2", LocatorKind_NetName, "A");
         f.Label(page, LocatorKind_NetName, "B", 50, 0);
       }, 0, {"Net Name Conflict"}},
      {"a lone IO port", [&](NetRun& f) {
         namedPair(f, f.Page(), "U1", "U2", LocatorKind_NamedIOPort, "CLK");
       }, 0, {"Unmatched port"}},
      {"an IO port on each of two pages", [&](NetRun& f) {
         // Each port finds its partner of the same name on the other page, so neither is unmatched
         // and the repeated name is no error, unlike the two VCC nets above.
         namedPair(f, f.Page(), "U1", "U2", LocatorKind_NamedIOPort, "CLK");
         namedPair(f, f.Page(), "U3", "U4", LocatorKind_NamedIOPort, "CLK");
       }, 1, {}},
      {"an IO port at the end of a loose wire", [&](NetRun& f) {
         // The port is on the second wire, at y = 500, which reaches no pin. That gives the marker
         // for an unconnected port and not the one for an unmatched port.
         Tower* page = f.Page();
         f.PinAt(page, "U1", 0, 0);
         f.PinAt(page, "U2", 200, 0);
         f.Segment(page, Type_Wire, 0, 0, 200, 0);
         f.Segment(page, Type_Wire, 0, 500, 200, 500);
         f.Label(page, LocatorKind_NamedIOPort, "CLK", 200, 500);
       }, 0, {"Unconnected IO Port"}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    c.build(*this);
    EXPECT_EQ(Run(), c.result) << c.what;
    EXPECT_EQ(AllMarkers(), c.markers) << c.what;
  }
}

TEST_F(NetRun, BusMembersMustLeaveTheBusAndBeNamed) {
  struct Case {
    const char* what;
    std::vector<const char*> names;  // one wire per entry into the bus; null: unnamed
    std::vector<std::string> markers;
  };
  const Case cases[] = {
      {"a name met twice", {"D0", "D0"}, {}},
      {"a name met once", {"D0", "D1", "D1"}, {"Net does not leave bus"}},
      {"an unnamed net with a pin", {"D0", "D0", nullptr}, {"Unnamed net entering bus"}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Tower* page = Page();
    // The bus runs up the line x = 0, so wires starting at (0, 1000), (0, 2000) and (0, 3000) meet
    // it along its length.
    Segment(page, Type_Bus, 0, 0, 0, 10000);
    std::int32_t y = 1000;
    int pin = 0;
    for (const char* name : c.names) {
      // A wire from the bus to a pin, and a second pin so that no net is a widow.
      const std::string d1 = "U" + std::to_string(++pin), d2 = "U" + std::to_string(++pin);
      Segment(page, Type_Wire, 0, y, 500, y);
      PinAt(page, d1.c_str(), 500, y);
      Segment(page, Type_Wire, 500, y, 900, y);
      PinAt(page, d2.c_str(), 900, y);
      // The name lies at x = 700, on the piece of wire between the two pins at 500 and 900, and so
      // names the whole net that enters the bus.
      if (name) Label(page, LocatorKind_NetName, name, 700, y);
      y += 1000;
    }
    EXPECT_EQ(Run(), c.markers.empty() ? 1 : 0) << c.what;
    EXPECT_EQ(AllMarkers(), c.markers) << c.what;
  }
}

// A bus that an IO port takes to another page carries its members there: a
// name met once on each page's bus leaves it by the port, and the two pages'
// nets meet through the ports.
TEST_F(NetRun, ANameMetOnceLeavesABusByItsPort) {
  for (int page = 0; page < 2; ++page) {
    Tower* p = Page();
    Segment(p, Type_Bus, 0, 0, 0, 10000);
    Label(p, LocatorKind_IOPort, "", 0, 10000);
    std::int32_t y = 1000;
    for (const char* name : {"D0", "D1"}) {
      // The page is part of the designator to keep the pins apart: the first page gets U1 and U2,
      // the second U11 and U12.
      const std::string d = "U" + std::to_string(page * 10 + y / 1000);
      Segment(p, Type_Wire, 0, y, 500, y);
      PinAt(p, d.c_str(), 500, y);
      Label(p, LocatorKind_NetName, name, 250, y);
      y += 1000;
    }
  }
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(AllMarkers(), std::vector<std::string>{});
  std::vector<std::string> names = Names(nets);
  std::sort(names.begin(), names.end());
  // Two nets and not four: D0 of the first page has become one net with D0 of the second, and D1
  // likewise. Each then has two pins, so none is dropped as a widow.
  EXPECT_EQ(names, (std::vector<std::string>{"D0", "D1"}));
}

// What is left loose is marked on every page, whatever fault stopped the
// run on an earlier one: a fault is reported, and so is each page's loose
// end beside it (with the widows-and-orphans option on).
TEST_F(NetRun, LooseEndsArePointedOutOnPagesAfterTheFault) {
  struct Case {
    const char* what;
    std::function<void(NetRun&, const Tower*)> fault;
    std::vector<std::string> markers;  // sorted
  } cases[] = {
      {"a bus member that does not leave it",
       [](NetRun& t, const Tower* p) {
         // The wire joins the bus's end at (0, 2000) to the pin at (500, 2000), so it adds no
         // orphan. The single fault is that D0 enters the bus just once.
         t.Segment(p, Type_Bus, 0, 2000, 0, 10000);
         t.Segment(p, Type_Wire, 0, 2000, 500, 2000);
         t.PinAt(p, "U7", 500, 2000);
         t.Label(p, LocatorKind_NetName, "D0", 250, 2000);
       },
       {"Goes nowhere", "Net does not leave bus", "Orphan", "Orphan"}},
      {"an unpackaged symbol", [](NetRun& t, const Tower* p) { t.Symbol(p, {{0, 3000, "1"}}, nullptr); },
       {"Goes nowhere", "Orphan", "Orphan", "Unpackaged Symbol"}},
      {"a pin on a bus",
       [](NetRun& t, const Tower* p) {
         t.Segment(p, Type_Bus, 0, 2000, 0, 10000);
         t.PinAt(p, "U7", 0, 2000);
       },
       {"Goes nowhere", "Goes nowhere", "Orphan", "Orphan", "Pin touching bus"}},  // the bus meets no wire
  };
  for (const Case& c : cases) {
    for (const std::uint8_t option : {1, 0}) {
      SCOPED_TRACE(std::string(c.what) + (option ? ", option on" : ", option off"));
      TearDown();
      SetUp();
      window.WidowsCheck = option;
      Tower* first = Page();
      WiredPins(first, "U1", "U2");
      c.fault(*this, first);
      Tower* second = Page();
      WiredPins(second, "U3", "U4");
      Label(second, LocatorKind_NetName, "LOOSE", 500, 500);  // on no wire
      Tower* third = Page();
      WiredPins(third, "U5", "U6");
      Segment(third, Type_Wire, 500, 500, 700, 500);  // both ends loose
      EXPECT_EQ(Run(), 0);
      std::vector<std::string> expected = c.markers;
      // With the option off the loose ends on the second and third pages go unmarked and only the
      // fault itself remains. For the unpackaged symbol, for example, the four expected markers
      // shrink to one.
      if (!option)
        expected.erase(std::remove_if(expected.begin(), expected.end(),
                                      [](const std::string& m) { return m == "Orphan" || m == "Goes nowhere"; }),
                       expected.end());
      EXPECT_EQ(AllMarkers(), expected);
      if (option) {
        // AllMarkers doesn't tell on which page a marker lies, so the third page is read by itself
        // to show that both orphans are there.
        std::vector<std::string> onThird;
        for (const Marker& m : Markers(third)) onThird.push_back(m.text);
        EXPECT_EQ(onThird, (std::vector<std::string>{"Orphan", "Orphan"}));
      }
    }
  }
}

TEST_F(NetRun, AMissingPageNumberIsSkippedWithTheBoxAndFailsTheRun) {
  Tower* page = Page();
  WiredPins(page, "U1", "U2");
  Tower* second = Page();
  PinAt(second, "U3", 0, 0);   // a widow the run never reaches
  // Deleting the page leaves a gap in the page numbers between the first and the third. The tower
  // in second is still held by the fixture, which releases it in TearDown.
  DeleteEntity(second);
  Tower* third = Page();
  WiredPins(third, "U4", "U5");
  EXPECT_EQ(Run(), 0);
  std::vector<std::string> boxes;
  // The records can hold other kinds of events, so only message boxes are picked out. Exactly one
  // is expected, for the one missing page.
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    if (r.kind == pl3::ResponderKind::MessageBox) boxes.push_back(r.caption + ": " + r.text);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error: Unable to find page for drc"}));
  EXPECT_EQ(Reported().back(), "Couldn't recover from previous error.");
  EXPECT_EQ(LastLog().flags, 1025u);
}

TEST_F(NetRun, UnusedPackagesAddTheirLineAndAFailedGlobalCheckFails) {
  Tower* page = Page();
  WiredPins(page, "U1", "U2");
  // Unused packages add a report line but don't fail the run. The line says "At least 1" although
  // the fake gives 2.
  nettest::PackageNets().unused = 2;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Reported().back(), "At least 1 package exists which is not used");
  nettest::PackageNets().globalResult = 0;
  EXPECT_EQ(Run(), 0);
  // The counter isn't reset between the two runs, so 2 means the global check was called once in
  // each.
  EXPECT_EQ(nettest::PackageNets().globalChecks, 2);
}

// All the wires form a single path between the two pins, so a search that recursed once per wire
// would go 100000 calls deep.
TEST_F(NetRun, AChainOfAHundredThousandWiresIsOneNet) {
  Tower* page = Page();
  constexpr std::int32_t kWires = 100000, kStep = 10;
  // A staircase: each step a horizontal and a vertical wire.
  for (std::int32_t i = 0; i < kWires / 2; ++i) {
    // Step 0 goes from (0, 0) over (10, 0) to (10, 10), where step 1 begins. After 50000 steps of
    // two wires the path ends at (500000, 500000), the place of U2.
    const std::int32_t x = i * kStep, y = i * kStep;
    Segment(page, Type_Wire, x, y, x + kStep, y);
    Segment(page, Type_Wire, x + kStep, y, x + kStep, y + kStep);
  }
  PinAt(page, "U1", 0, 0);
  PinAt(page, "U2", kWires / 2 * kStep, kWires / 2 * kStep);
  EXPECT_EQ(Run(), 1);
  ASSERT_EQ(Names(nets), (std::vector<std::string>{"N000001"}));
  EXPECT_EQ(nets.first->members.size(), 2u);
}

TEST(NetGroups, PortFlagsReachNetsOfTheSameOwnerAndName) {
  SchematicNetList list;
  NewNamedNet(&list, "D0")->owner = 1;
  NewNamedNet(&list, "D0")->owner = 2;
  NewNamedNet(&list, "D1")->owner = 1;
  // The groups are made with new because FreeNetGroups at the end takes over and frees the whole
  // chain.
  NetGroup* groups = new NetGroup;
  groups->owner = 1;
  groups->flags = kNetGroupIoPort;
  NetGroupMember named, unnamed;
  // Lower case on purpose: the group's d0 must still find the net D0 of owner 1.
  named.name = "d0";
  // A new member starts out flagged as unnamed, so the flags are cleared to make this one count as
  // named.
  named.flags = 0;
  unnamed.name = "D1";  // still flagged unnamed: not propagated
  groups->members = {named, unnamed};
  groups->next = new NetGroup;  // no port: nothing
  groups->next->owner = 2;
  // The same member in a group without a port: D0 of owner 2 must stay unflagged, although its
  // name matches in both groups.
  groups->next->members = {named};
  PropagatePortFlags(groups, &list);
  std::vector<std::uint32_t> flags;
  // Only the port bit is kept, so other flags a net may carry don't affect the comparison.
  for (const SchematicNet* n = list.first; n; n = n->next) flags.push_back(n->flags & kNetIoPort);
  EXPECT_EQ(flags, (std::vector<std::uint32_t>{0, 0, kNetIoPort}));  // head first: D1/1, D0/2, D0/1
  FreeNetGroups(groups);
  FreeSchematicNetList(&list);
}

}  // namespace
