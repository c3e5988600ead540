// "dockingwindows.xml": saving the arrangement, loading it back, and files
// the framework never wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/ui/docking_fixture.h"

namespace {

using dockingtest::DockingHost;

// Reads in binary, so two saved files compare byte for byte. A file that can't be opened gives an
// empty string, which a caller has to check for itself.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The tree as text: kinds, states, placements, ids, sides and sizes, current tabs.
std::string Shape(const DockingPane* p) {
  // A missing child prints as "-", so a half-built splitter shows up in a comparison instead of
  // crashing the recursion.
  if (!p) return "-";
  std::ostringstream o;
  switch (p->kind) {
    // "P4/1/1" is pane 4 in state 1 with placement 1.
    case kPaneGeneric:
      o << "P" << p->paneId << "/" << p->state << "/" << p->placement;
      break;
    case kPaneSplitter:
      // The side and size come first, then both children in order: "S8:300(D1,P4/1/1)" is a
      // splitter on side 8, size 300, with the documents first and pane 4 second.
      o << "S" << p->side << ":" << p->size << "(" << Shape(p->first) << "," << Shape(p->second) << ")";
      break;
    case kPaneTabGroup:
      // The number after "@" is the index of the current tab. A space follows each member, the
      // last one too, so expected strings need the blank before "]".
      o << "T" << p->state << "/" << p->placement << "@" << p->current << "[";
      for (const DockingPane* m : p->members) o << Shape(m) << " ";
      o << "]";
      break;
    default:
      // Any other kind prints only its state. The expected strings rely on this for the document
      // area, "D1".
      o << "D" << p->state;
  }
  return o.str();
}

// Gives each test a folder of its own for the layout file. Load goes from XML text to a laid-out
// host in one call, after which the tests read the tree through Shape and the panes through Pane.
class DockingLayoutFile : public DockingHost {
 protected:
  void SetUp() override {
    DockingHost::SetUp();
    // The test's name is part of the folder name, which keeps the tests of this fixture from
    // sharing a file. The path is then fixed until TearDown removes the folder.
    folder = std::filesystem::temp_directory_path() /
             ("docking_layout_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    path = (folder / "dockingwindows.xml").string();
  }
  void TearDown() override {
    DockingHost::TearDown();
    std::filesystem::remove_all(folder);
  }
  // Returns what Docking_LoadLayout returned. Only a successful load is followed by the layout and
  // dock area calls, so after a 0 the panes can be inspected exactly as the loader left them.
  int Load(const std::string& text) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it. A named stream would still be holding the text in its
    // buffer.
    std::ofstream(path, std::ios::binary) << text;
    const int loaded = Docking_LoadLayout(path.c_str());
    if (loaded) {
      Docking_InitLayout(&area);
      Docking_SetDockArea(&area);
    }
    return loaded;
  }

  std::filesystem::path folder;
  std::string path;
};

// Two panes and the document area in one splitter row.
const char kPlain[] = R"(<root>
  <pane type="2" state="1" flags="8" size="300" rcleft="0" rctop="0" rcright="1000" rcbottom="600">
    <pane type="4" state="1"/>
    %s
  </pane>
</root>)";

// Replaces only the first "%s", and plain text search means other percent signs have no effect.
// The pattern must contain the marker, because otherwise find returns npos and replace throws
// std::out_of_range.
std::string With(const char* pattern, const std::string& inner) {
  std::string s = pattern;
  return s.replace(s.find("%s"), 2, inner);
}

// A refused file must leave no root, no parent links and the panes' windows still in place. That
// is what lets the default arrangement be built afterwards on the same panes.
TEST_F(DockingLayoutFile, FilesThatAreNoArrangementLoadNothingAndLeaveThePanesAsTheyWere) {
  // Seventy nested groups exceed the limit of 64. Two known panes sit at the bottom, so a loader
  // without the limit would have something to build a tree from.
  std::string deep = "<root>";
  for (int i = 0; i < 70; ++i) deep += R"(<pane type="3" state="1">)";
  deep += R"(<pane type="1" id="4" state="1" pl="1"/><pane type="1" id="6" state="1" pl="1"/>)";
  // Closing every level keeps the text well formed, which leaves the depth as the one reason to
  // refuse it.
  for (int i = 0; i < 70; ++i) deep += "</pane>";
  deep += "</root>";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"unparsable", "<root><pane type=\"1\" id=\"4\""},
      {"empty", ""},
      {"another document element", R"(<layout><pane type="4" state="1"/></layout>)"},
      {"nested deeper than 64", deep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Load(c.text), 0);
    EXPECT_EQ(Docking_Root(), nullptr);
    for (const auto& [id, caption] : dockingtest::kFramePanes) {
      EXPECT_EQ(Pane(id)->parent, nullptr) << caption;
      EXPECT_TRUE(Pane(id)->window != nullptr) << caption;
    }
  }
  // Called directly, because Load would first create the file it is meant to miss.
  EXPECT_EQ(Docking_LoadLayout((folder / "missing.xml").string().c_str()), 0);
  // The frame then builds its default arrangement over the same panes.
  BuildDefault();
  // Read from the outside in: a right-hand column 260 wide, then pane 2 at the left with 200, the
  // console group below the documents with 150, and in the right column pane 6 on top with 230
  // above the group of panes 3, 4 and 5.
  EXPECT_EQ(Shape(Docking_Root()),
            "S8:260(S2:200(P2/1/1,S4:150(D1,T1/1@1[P0/4/1 P1/4/1 ])),S1:230(P6/1/1,T1/1@2[P3/4/1 P4/4/1 P5/4/1 ]))");
}

// Each shape follows from one rule: an element that yields no pane leaves its splitter with a
// single child, and that child takes the splitter's place.
TEST_F(DockingLayoutFile, ElementsThatNameNoPaneAreSkippedAndASplitterLosingOneChildBecomesTheOther) {
  struct Case {
    const char* what;
    std::string text;
    const char* shape;
  };
  // The pattern alone is a side 8 splitter of size 300 with the documents as first child. If the
  // inner element is dropped the result is "D1", otherwise the pane stands second. For the pane
  // named twice the rule applies to the inner splitter: it keeps the first mention, has one child
  // left and turns into "P4/1/1".
  const Case cases[] = {
      {"unknown id", With(kPlain, R"(<pane type="1" state="1" id="77" pl="1"/>)"), "D1"},
      {"unknown type", With(kPlain, R"(<pane type="9" state="1" id="4" pl="1"/>)"), "D1"},
      {"not a pane", With(kPlain, R"(<panel type="1" state="1" id="4" pl="1"/>)"), "D1"},
      {"a known pane", With(kPlain, R"(<pane type="1" state="1" id="4" pl="1" lpw="90" lph="80"/>)"),
       "S8:300(D1,P4/1/1)"},
      {"non-numeric and missing attributes read as 0",
       With(kPlain, R"(<pane type="1" state="one" id="4" pl="x"/>)"), "S8:300(D1,P4/0/0)"},
      {"a splitter with three children", With(kPlain, R"(<pane type="2" flags="1" size="9">
           <pane type="1" id="4" pl="1"/><pane type="1" id="5" pl="1"/><pane type="1" id="6" pl="1"/></pane>)"),
       "D1"},
      {"a pane named twice stands once", With(kPlain, R"(<pane type="2" state="1" flags="1" size="90">
           <pane type="1" id="4" state="1" pl="1"/><pane type="1" id="4" state="1" pl="1"/></pane>)"),
       "S8:300(D1,P4/1/1)"},
      {"an unknown side docks at the right", With(kPlain, R"(<pane type="2" state="1" flags="5" size="90">
           <pane type="1" id="4" state="1" pl="1"/><pane type="1" id="6" state="1" pl="1"/></pane>)"),
       "S8:300(D1,S8:90(P4/1/1,P6/1/1))"},
      {"no pane at all leaves the documents alone", R"(<root><pane type="1" id="99"/><x/></root>)", "D1"},
      {"a tree without the documents gets them beside it", R"(<root><pane type="1" id="4" state="1" pl="1"/></root>)",
       "S2:250(P4/1/1,D1)"},
      {"documents named twice", R"(<root><pane type="2" flags="2" size="50"><pane type="4" state="1"/>
           <pane type="4" state="1"/></pane></root>)", "D1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Even a file without a single usable pane counts as loaded. What separates it from a refused
    // file is the document element and the nesting, not the number of panes found.
    ASSERT_EQ(Load(c.text), 1);
    EXPECT_EQ(Shape(Docking_Root()), c.shape);
  }
  // Panes the file does not mention stay hidden, without windows.
  EXPECT_EQ(Pane(6)->state, kPaneHidden);
  // This looks at the state after the last case, which names no pane but the documents. Pane 6 was
  // docked by the unknown side case, so a later load has to take it down again. A case appended to
  // the table that mentions pane 6 would break these checks.
  EXPECT_EQ(Pane(6)->window, nullptr);
  EXPECT_FALSE(IsWindowVisible(Pane(6)->client));
}

// A group needs two members to stay a group. With one left, the member moves up and turns from
// tabbed (4) to docked (1), which is why the file's state 4 comes back as "P4/1/1".
TEST_F(DockingLayoutFile, ATabGroupOfOneIsThatPaneAndItsCurrentTabFallsBackToTheFirst) {
  struct Case {
    const char* what;
    const char* inner;
    const char* shape;
  };
  // The "at" index counts the members that were loaded, not the elements in the file. In the last
  // case an empty splitter sits between panes 4 and 5, yet index 2 means pane 6, the third member
  // that remains. An index outside the members, 7 or -1 here, becomes 0.
  const Case cases[] = {
      {"one member", R"(<pane type="3" state="1" at="0" pl="1"><pane type="1" id="4" state="4" pl="1"/></pane>)",
       "S8:300(D1,P4/1/1)"},
      {"one member that loads", R"(<pane type="3" state="1" at="1" pl="1"><pane type="1" id="4" state="4" pl="1"/>
         <pane type="1" id="42" state="4" pl="1"/></pane>)",
       "S8:300(D1,P4/1/1)"},
      {"no member", R"(<pane type="3" state="1" at="0" pl="1"/>)", "D1"},
      {"at out of range", R"(<pane type="3" state="1" at="7" pl="1"><pane type="1" id="4" state="4" pl="1"/>
         <pane type="1" id="5" state="4" pl="1"/></pane>)",
       "S8:300(D1,T1/1@0[P4/4/1 P5/4/1 ])"},
      {"at none", R"(<pane type="3" state="1" at="-1" pl="1"><pane type="1" id="4" state="4" pl="1"/>
         <pane type="1" id="5" state="4" pl="1"/><pane type="1" id="6" state="4" pl="1"/></pane>)",
       "S8:300(D1,T1/1@0[P4/4/1 P5/4/1 P6/4/1 ])"},
      {"at the last", R"(<pane type="3" state="1" at="2" pl="1"><pane type="1" id="4" state="4" pl="1"/>
         <pane type="2" flags="1" size="5"/><pane type="1" id="5" state="4" pl="1"/>
         <pane type="1" id="6" state="4" pl="1"/></pane>)",
       "S8:300(D1,T1/1@2[P4/4/1 P5/4/1 P6/4/1 ])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Load(With(kPlain, c.inner)), 1);
    EXPECT_EQ(Shape(Docking_Root()), c.shape);
  }
  // Only the current member's client shows.
  DockingPane* group = Pane(6)->parent;
  // The group is the one from the last case, where pane 6 is current, so these checks depend on
  // that case staying last.
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(IsWindowVisible(Pane(6)->client));
  EXPECT_FALSE(IsWindowVisible(Pane(4)->client));
  // A member that is not current is hidden but still a child of the group's window.
  EXPECT_EQ(GetParent(Pane(4)->client), group->window);
}

// Checks the two ways a stored frame is corrected. A size that is not positive, or a right edge
// that does not fit in an int, gives the fallback rectangle. Any other frame is cut to the size of
// the desktop and moved inside it.
TEST_F(DockingLayoutFile, AFloatingPaneReopensWhollyOnTheDesktopOrWhereThePaneMenuPutsItWithoutASize) {
  RECT frame{};
  GetWindowRect(host, &frame);
  // A square of 150 pixels whose corner lies 30 pixels in from the host window's corner, in screen
  // coordinates.
  const RECT fallback{frame.left + 30, frame.top + 30, frame.left + 180, frame.top + 180};
  // The virtual screen spans all monitors and can start at negative coordinates, so its right and
  // bottom edges are origin plus extent, not the extent alone.
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const RECT desktop{vx, vy, vx + GetSystemMetrics(SM_CXVIRTUALSCREEN), vy + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  struct Case {
    const char* what;
    std::string attributes;
    RECT expected;
  };
  // Starting 100 pixels before the right edge, a frame 300 wide sticks out by 200 and has to move
  // left by that much. Starting 50 above the bottom, one 200 high has to move up by 150.
  const std::string nearRight = std::to_string(desktop.right - 100), nearBottom = std::to_string(desktop.bottom - 50);
  // 2147483000 + 2147483000 exceeds the largest int, so that frame falls back. -2147483000 +
  // 2147483647 is 647, which fits, so that one is cut to the desktop instead. The cases with plain
  // numbers need a desktop that contains 120,140 to 420,340.
  const Case cases[] = {
      {"on the screen", R"(fx="120" fy="140" fw="300" fh="200")", {120, 140, 420, 340}},
      {"no width", R"(fx="120" fy="140" fw="0" fh="200")", fallback},
      {"negative height", R"(fx="120" fy="140" fw="300" fh="-20")", fallback},
      {"overflowing", R"(fx="2147483000" fy="0" fw="2147483000" fh="200")", fallback},
      // Off the desktop, wholly or in part: moved in to the nearest edges.
      {"far off the screen", R"(fx="90000" fy="140" fw="300" fh="200")",
       {desktop.right - 300, 140, desktop.right, 340}},
      {"left of the screen", R"(fx="-5000" fy="140" fw="300" fh="200")", {desktop.left, 140, desktop.left + 300, 340}},
      {"partly past the right", "fx=\"" + nearRight + R"(" fy="140" fw="300" fh="200")",
       {desktop.right - 300, 140, desktop.right, 340}},
      {"partly above and left", R"(fx="-40" fy="-60" fw="300" fh="200")",
       {desktop.left, desktop.top, desktop.left + 300, desktop.top + 200}},
      {"partly below", R"(fx="120" fy=")" + nearBottom + R"(" fw="300" fh="200")",
       {120, desktop.bottom - 200, 420, desktop.bottom}},
      // A frame larger than the desktop is cut to it.
      {"larger than the desktop", R"(fx="-2147483000" fy="-1" fw="2147483647" fh="2147483647")", desktop},
      {"wider than the desktop", R"(fx="-1" fy="140" fw="2147483647" fh="200")",
       {desktop.left, 140, desktop.right, 340}},
      // A width of more digits than a number holds reads as the largest one.
      {"a width past every number", R"(fx="-5000" fy="140" fw="303333333333333333333330" fh="200")",
       {desktop.left, 140, desktop.right, 340}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // State 2 marks the pane as floating. It stands beside the document pane under the root, not
    // inside a splitter.
    const std::string floating = std::string(R"(<pane type="1" state="2" id="8" pl="1" )") + c.attributes + "/>";
    const std::string text = std::string(R"(<root><pane type="4" state="1"/>)") + floating + "</root>";
    ASSERT_EQ(Load(text), 1);
    DockingPane* spice = Pane(8);
    EXPECT_EQ(spice->state, kPaneFloating);
    EXPECT_EQ(spice->parent, nullptr);
    EXPECT_EQ(spice->floatRect.left, c.expected.left);
    EXPECT_EQ(spice->floatRect.top, c.expected.top);
    EXPECT_EQ(spice->floatRect.right, c.expected.right);
    EXPECT_EQ(spice->floatRect.bottom, c.expected.bottom);
    // The window here is the floating frame itself, and the pane's client must have been moved
    // into it.
    ASSERT_NE(spice->window, nullptr);
    EXPECT_TRUE(IsWindowVisible(spice->window));
    EXPECT_EQ(GetParent(spice->client), spice->window);
    EXPECT_EQ(Shape(Docking_Root()), "D1") << "a floating pane is no tree root";
  }
}

TEST_F(DockingLayoutFile, AnAutoHiddenPaneReopensAsAButtonOnTheBarOfItsFirstEdge) {
  // The placement bits are 2 for left, 4 for right, 8 for top and 16 for bottom. Where two are
  // set, the order of the edges decides, not the size of the bit: 4 | 8 goes to the top although 4
  // is the lower bit.
  struct Case {
    std::uint32_t pl;
    int bar;
  };
  // Left, then top, then right, then bottom.
  const Case cases[] = {{2, kBarLeft}, {8, kBarTop}, {4, kBarRight}, {16, kBarBottom}, {2 | 16, kBarLeft},
                        {4 | 8, kBarTop}, {4 | 16, kBarRight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pl);
    const std::string inner = R"(<pane type="1" state="1" id="4" pl=")" + std::to_string(c.pl) + R"("/>)";
    ASSERT_EQ(Load(With(kPlain, inner)), 1);
    // Each channel bar window keeps a pointer to its ChannelBar in its user data, and the list of
    // buttons starts at first.
    const ChannelBar* bar =
        reinterpret_cast<const ChannelBar*>(GetWindowLongPtrA(Docking.channelBars[c.bar], GWLP_USERDATA));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->first, nullptr);
    EXPECT_EQ(bar->first->pane, Pane(4));
    EXPECT_EQ(Pane(4)->placement & kPlacementShown, 0u);
    EXPECT_FALSE(IsWindowVisible(Pane(4)->window));
    EXPECT_TRUE(IsWindowVisible(Docking.channelBars[c.bar]));
    // A bar is 20 pixels thick and takes them from the width or from the height, depending on the
    // edge. The sum of both is 1580 either way, so one check serves all four edges. A bar left
    // standing from an earlier case would take another 20.
    EXPECT_EQ(document->rect.right - document->rect.left + document->rect.bottom - document->rect.top, 1000 + 600 - 20)
        << "the documents take the pane's room";
  }
}

// Brings docked, tabbed, auto-hidden and floating panes into one arrangement, then compares the
// tree after a reload with the one before. The floating pane and the stored width are not part of
// the Shape text and are checked separately.
TEST_F(DockingLayoutFile, AnArrangementSavesAndReloadsToTheSameTreeStatesPlacementsAndTabs) {
  BuildDefault();
  // "Grids" current in the bin; the consoles auto-hidden; "Tools" floating;
  // "Spice Console" joins the bin as a fourth member.
  DockingPane* bin = Pane(3)->parent;
  Docking_AddToTabGroup(bin, Pane(8));
  // The members are now panes 3, 4, 5 and 8, so index 2 is pane 5.
  Docking_SelectTab(bin, 2);
  DockingPane* consoles = Pane(0)->parent;
  SendMessageA(Docking.channelBars[Docking_AutoHideBar(consoles)], kDockAutoHide, reinterpret_cast<WPARAM>(consoles),
               1);
  const RECT toolsAt{140, 160, 440, 520};
  Docking_FloatPane(Pane(10), &toolsAt);
  // A width unlike the 250 a pane otherwise has, so it can only come back through the file.
  Pane(2)->paneWidth = 321;
  const std::string before = Shape(Docking_Root());
  Docking_SaveLayout(path.c_str());
  const std::string first = Slurp(path);
  ASSERT_FALSE(first.empty());

  // Load can't be used here, because it would overwrite the saved file with its own text. The two
  // calls after this one repeat what Load does on success.
  ASSERT_EQ(Docking_LoadLayout(path.c_str()), 1);
  Docking_InitLayout(&area);
  Docking_SetDockArea(&area);
  EXPECT_EQ(Shape(Docking_Root()), before);
  EXPECT_EQ(Pane(10)->state, kPaneFloating);
  EXPECT_EQ(Pane(10)->floatRect.left, 140);
  EXPECT_EQ(Pane(10)->floatRect.bottom, 520);
  EXPECT_EQ(Pane(2)->paneWidth, 321);
  EXPECT_TRUE(IsWindowVisible(Pane(5)->client));
  EXPECT_FALSE(IsWindowVisible(Pane(8)->client));
  // The consoles are buttons on the bottom bar, one per member.
  const ChannelBar* bottom =
      reinterpret_cast<const ChannelBar*>(GetWindowLongPtrA(Docking.channelBars[kBarBottom], GWLP_USERDATA));
  ASSERT_NE(bottom->first, nullptr);
  ASSERT_NE(bottom->first->next, nullptr);
  // The member index ties a button to its tab in the group. The two consoles are members 0 and 1.
  EXPECT_EQ(bottom->first->member, 0);
  EXPECT_EQ(bottom->first->next->member, 1);
  // Saving the reloaded tree must reproduce the file byte for byte, so a value that is lost or
  // altered on the way shows even if no check above names it.
  Docking_SaveLayout(path.c_str());
  EXPECT_EQ(Slurp(path), first) << "a second round writes the same file";
}

// Reduces the saved file to element names with their attribute names in order, one entry per
// element, and compares that with the order in which the tree is written.
TEST_F(DockingLayoutFile, EachKindWritesItsAttributesInItsOrder) {
  BuildDefault();
  const RECT at{10, 20, 110, 220};
  // The pane is made to float first, then gets its exact frame: 10,20 to 110,220 is saved as fx
  // 10, fy 20, fw 100 and fh 200.
  Docking_ShowPaneFloating(Pane(10));
  Docking_FloatPane(Pane(10), &at);
  Docking_SaveLayout(path.c_str());
  const std::string text = Slurp(path);
  std::vector<std::string> orders;
  // Matches opening and self-closing elements. A closing tag doesn't match, because a slash
  // follows its bracket where the pattern wants a word character, so each element counts once.
  const std::regex element(R"(<(\w+)((?:\s+\w+="[^"]*")*)\s*/?>)");
  const std::regex attribute(R"((\w+)=")");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), element); it != std::sregex_iterator(); ++it) {
    std::string names = (*it)[1].str() + ":";
    // The string needs a name of its own, since the iterator below keeps pointing into it.
    // Iterating over a temporary would leave it dangling.
    const std::string attrs = (*it)[2].str();
    for (auto a = std::sregex_iterator(attrs.begin(), attrs.end(), attribute); a != std::sregex_iterator(); ++a)
      names += " " + (*a)[1].str();
    orders.push_back(names);
  }
  const std::string splitter = "pane: type state flags size rcleft rctop rcright rcbottom";
  const std::string generic = "pane: type state lph lpw pl id fx fy fw fh";
  // A group writes "at" where a single pane writes "id"; otherwise the two lists are the same.
  const std::string group = "pane: type state lph lpw pl at fx fy fw fh";
  const std::string documents = "pane: type state";
  // Parents come before their children: root splitter, left splitter, pane 2, the splitter with
  // the documents and the two consoles, then the right column with pane 6 and the group of three.
  // The last entry is the floating pane 10, written after the tree.
  const std::vector<std::string> expected = {
      "root:", splitter, splitter, generic, splitter, documents, group, generic, generic, splitter, generic,
      group, generic, generic, generic, generic};
  EXPECT_EQ(orders, expected);
  EXPECT_NE(text.find(R"(type="1" state="2" lph="250" lpw="250" pl="1" id="10" fx="10" fy="20" fw="100" fh="200")"),
            std::string::npos);
  EXPECT_NE(text.find(R"(type="2" state="1" flags="8" size="260" rcleft="0" rctop="0" rcright="1000" rcbottom="600")"),
            std::string::npos);
}

}  // namespace

namespace {

// Numbers at the ends of the range in every attribute: the file loads, the
// panes are laid out inside the host and floating frames inside the
// desktop, and nothing overflows on the way (the sanitizer build stops at
// the first overflow).
TEST_F(DockingLayoutFile, NumbersAtTheEndsOfTheRangeLoadWithinTheHostAndTheDesktop) {
  // Both ends of a signed 32-bit number, the largest unsigned one, which doesn't fit a signed int,
  // and -1. Pairing them gives 16 files.
  const char* ends[] = {"2147483647", "-2147483648", "4294967295", "-1"};
  for (const char* lo : ends) {
    for (const char* hi : ends) {
      SCOPED_TRACE(std::string(lo) + " " + hi);
      auto a = [&](const char* name, const char* v) { return std::string(" ") + name + "=\"" + v + "\""; };
      // Positions take one extreme and floating extents the other, so sums such as left + width
      // are pushed over both ends.
      const std::string sizes = a("lph", lo) + a("lpw", hi) + a("fx", lo) + a("fy", lo) + a("fw", hi) + a("fh", hi);
      // The text covers the docked and floating forms together: documents beside a splitter
      // holding pane 4 and a tab group, then a floating pane and a floating group outside the
      // tree.
      const std::string text = "<root><pane type=\"2\" state=\"1\" flags=\"2\"" + a("size", hi) + a("rcleft", lo) +
                               a("rctop", lo) + a("rcright", hi) + a("rcbottom", hi) + "><pane type=\"4\" state=\"1\"/>" +
                               "<pane type=\"2\" state=\"1\" flags=\"4\"" + a("size", lo) + ">" +
                               "<pane type=\"1\" state=\"1\" id=\"4\" pl=\"1\"" + sizes + "/>" +
                               "<pane type=\"3\" state=\"1\" pl=\"1\"" + a("at", hi) + sizes +
                               "><pane type=\"1\" id=\"5\" pl=\"1\"/><pane type=\"1\" id=\"6\" pl=\"1\"/></pane>" +
                               "</pane></pane>" + "<pane type=\"1\" state=\"2\" id=\"8\" pl=\"1\"" + sizes + "/>" +
                               "<pane type=\"3\" state=\"2\" pl=\"1\"" + sizes +
                               "><pane type=\"1\" id=\"3\" pl=\"1\"/><pane type=\"1\" id=\"10\" pl=\"1\"/></pane></root>";
      ASSERT_EQ(Load(text), 1);
      for (const auto& [id, caption] : dockingtest::kFramePanes) {
        const DockingPane* p = Pane(id);
        // Only docked panes that own a window are measured against the dock area. Floating ones
        // are held to the desktop further down.
        if (p->state == kPaneDocked && p->window) {
          const RECT r = InHost(p->window);
          EXPECT_GE(r.left, area.left) << caption;
          EXPECT_GE(r.top, area.top) << caption;
          EXPECT_LE(r.right, area.right) << caption;
          EXPECT_LE(r.bottom, area.bottom) << caption;
        }
      }
      const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
      const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
      // The list holds the floating frames, whether of a single pane or of a whole group, so both
      // kinds are measured by this loop.
      for (const DockingPane* f : Docking.floating) {
        RECT r{};
        GetWindowRect(f->window, &r);
        EXPECT_GE(r.left, vx);
        EXPECT_GE(r.top, vy);
        EXPECT_LE(r.right, vx + vw);
        EXPECT_LE(r.bottom, vy + vh);
      }
      // What was read from extreme numbers must be written in a form the loader accepts again.
      Docking_SaveLayout(path.c_str());
      EXPECT_EQ(Docking_LoadLayout(path.c_str()), 1) << "what is saved back loads";
    }
  }
}

}  // namespace

namespace {

// Reading the file again while a tab group floats takes the old frame down
// with its group: one frame afterwards, holding the members.
TEST_F(DockingLayoutFile, AFloatingTabGroupReadTwiceLeavesOneFrameHoldingItsMembers) {
  const std::string text = R"(<root><pane type="4" state="1"/>
    <pane type="3" state="2" pl="1" at="1" fx="100" fy="120" fw="300" fh="200">
      <pane type="1" id="3" pl="1"/><pane type="1" id="10" pl="1"/></pane></root>)";
  // The second pass reads the file while the group from the first still floats, which is the case
  // where an old frame could be left behind.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_EQ(Load(text), 1);
    // Stops the test before front() is called on an empty list, and catches a second frame.
    ASSERT_EQ(Docking.floating.size(), 1u);
    const DockingPane* group = Docking.floating.front();
    EXPECT_EQ(group->kind, kPaneTabGroup);
    ASSERT_NE(group->window, nullptr);
    RECT r{};
    GetWindowRect(group->window, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(GetParent(Pane(3)->client), group->window);
    EXPECT_EQ(GetParent(Pane(10)->client), group->window);
  }
}

}  // namespace
