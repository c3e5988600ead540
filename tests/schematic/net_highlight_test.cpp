// "Highlight Net" in a schematic window: the nearest wire, the colour pop-up,
// the net coloured on its page and on the pages an IO port carries it to,
// the log lines; and the name an IO port placed at a point takes.
#include "schematic/net_highlight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "edit/engine_seams.h"
#include "net_fixture.h"
#include "objects/attribute_services.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "schematic/io_ports.h"
#include "schematic/net_generate.h"
#include "schematic/net_nodes.h"
#include "schematic/schematic_frame_handlers.h"
#include "schematic/wire_colours.h"
#include "tests/support/test_windows.h"

namespace {

using nettest::Logged;

constexpr std::int32_t kZoom = 100;  // world units per view pixel

LRESULT CALLBACK ColourMenuOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM && MeasureWireColourItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
  if (message == WM_DRAWITEM && DrawWireColourItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
  return DefWindowProcA(window, message, wParam, lParam);
}

class NetHighlight : public nettest::NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    owner = MakeTestParentWindow("NetHighlightOwner");
    ASSERT_NE(owner, nullptr);
    SetWindowLongPtrA(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ColourMenuOwnerProc));
    page = Page();
    window.design = page;
    window.Window = owner;
    window.Zoom = kZoom;
    SchematicHandlers.showNetAtCursor = &HighlightSchematicNetAtCursor;
  }
  void TearDown() override {
    pl3::ClearMenuHook();
    SchematicHandlers = {};
    DestroyWindow(owner);
    NetFixture::TearDown();
  }
  // A packaged one-pin symbol whose pin ends at (x, y).
  void PinAt(const Tower* on, const char* designator, std::int32_t x, std::int32_t y, const char* number = "1") {
    Symbol(on, {{x, y, number}}, Package(designator));
  }
  // A wire, with the half width its record holds.
  void Wire(const Tower* on, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
            std::int32_t width = 0) {
    LinePayload l{};
    l.width = width;
    l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
    Tower* t = InsertEntity(on, sizeof l, Type_Wire, &l);
    ReleaseTower(&t);
  }
  // A label (net name 3, named IO port 15) or an IO port (9, no text).
  void Label(const Tower* on, std::uint16_t kind, const char* text, std::int32_t x, std::int32_t y) {
    if (text) Attribute(on, kind, text, ++labelId);
    Locator(on, kind, x, y, text ? labelId : 0);
  }
  // The colour class of each wire of the page, in the order they were made
  // (the store keeps the newest first).
  static std::vector<int> WireClasses(const Tower* on) {
    std::vector<int> out;
    ForEachChildRecord(on, Type_Wire, [&](const Tower* t) { out.push_back(EntityPayload(TowerEntity(t))[0]); });
    std::reverse(out.begin(), out.end());
    return out;
  }
  // The next pop-up gets item `index` chosen (-1: dismissed); its ids are kept.
  void Choose(int index) {
    pl3::SetMenuHook([this, index](HMENU menu, HWND shownOwner) {
      for (int i = 0; i < GetMenuItemCount(menu); ++i) menuIds.push_back(GetMenuItemID(menu, i));
      if (index < 0) {
        pl3::InjectKeyStroke(VK_ESCAPE);
        return;
      }
      RECT r{};
      ASSERT_TRUE(GetMenuItemRect(shownOwner, menu, static_cast<UINT>(index), &r));
      const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      pl3::InjectMouseMove(p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, true, p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, false, p);
    });
  }
  // The command with the cursor at the world point, through the engine's seam.
  void HighlightAt(std::int32_t x, std::int32_t y) {
    window.Cursor = {x, y};
    ShowSchematicNetAtCursor();
  }
  // The pin lines of the log, sorted: "page designator pin (x, y)".
  static std::vector<std::string> PinLines() {
    std::vector<std::string> out;
    for (const nettest::LogLine& l : Logged()) {
      if (l.flags != kNetHighlightPinFlags) continue;
      EXPECT_EQ(l.kind, kNetHighlightLogKind);
      out.push_back(std::to_string(l.page) + " " + l.text + " (" + std::to_string(l.x) + ", " + std::to_string(l.y) +
                    ")");
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  HWND owner = nullptr;
  Tower* page = nullptr;
  std::uint32_t labelId = 100;
  std::vector<UINT> menuIds;
};

TEST_F(NetHighlight, TheNetOfTwoWiresAndItsNamesakeLabelTakeTheChosenColour) {
  PinAt(page, "U1", 0, 0);
  PinAt(page, "U2", 200, 0, "2,3");
  Wire(page, 0, 0, 100, 0);
  Wire(page, 100, 0, 200, 0);
  Label(page, LocatorKind_NetName, "CLK", 50, 0);
  // Apart from the first wires, but named alike: the same net.
  Wire(page, 0, 3000, 100, 3000);
  Label(page, LocatorKind_NetName, "clk", 100, 3000);
  PinAt(page, "R7", 0, 3000, "1");
  Wire(page, 0, 6000, 100, 6000);  // another net
  Wire(page, 200, 0, 200, 1000);  // meets the second at U2's pin

  Choose(2);
  HighlightAt(50, 150);

  EXPECT_EQ(menuIds, (std::vector<UINT>{1, 2, 3, 4, 5}));
  EXPECT_EQ(WireClasses(page), (std::vector<int>{18, 18, 18, 0, 18}));
  ASSERT_FALSE(Logged().empty());
  const nettest::LogLine& head = Logged().front();
  EXPECT_EQ(head.text, "Net \"CLK\" connects the following pins");
  EXPECT_EQ(head.kind, kNetHighlightLogKind);
  EXPECT_EQ(head.flags, kNetHighlightHeadingFlags);
  EXPECT_EQ(head.x, 0);
  EXPECT_EQ(head.y, 0);
  EXPECT_EQ(head.page, 0);
  EXPECT_EQ(PinLines(), (std::vector<std::string>{"1 \"R7\" Pin \"1\" (0, 3000)", "1 \"U1\" Pin \"1\" (0, 0)",
                                                  "1 \"U2\" Pin \"2\" (200, 0)", "1 \"U2\" Pin \"3\" (200, 0)"}));
  EXPECT_EQ(Logged().size(), 5u);
}

TEST_F(NetHighlight, ReachIsTwentyPixelsFromTheWiresEdge) {
  struct Case {
    std::int32_t cursorY;
    std::int32_t width;
    bool highlighted;
  } cases[] = {
      {0, 0, true},
      {20 * kZoom - 1, 0, true},
      {20 * kZoom, 0, false},
      {-20 * kZoom, 0, false},
      {20 * kZoom + 499, 500, true},  // the wire's width counts
      {20 * kZoom + 500, 500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursorY);
    DeleteChildEntities(page, Type_Wire);
    Wire(page, 0, 0, 10000, 0, c.width);
    Logged().clear();
    menuIds.clear();
    const int beeps = pl3::BeepCount();
    Choose(0);
    HighlightAt(5000, c.cursorY);
    EXPECT_EQ(WireClasses(page), std::vector<int>{c.highlighted ? 16 : 0});
    EXPECT_EQ(menuIds.empty(), !c.highlighted);
    EXPECT_EQ(Logged().size(), c.highlighted ? 1u : 0u);
    EXPECT_EQ(pl3::BeepCount(), beeps + (c.highlighted ? 0 : 1));
    if (!c.highlighted) {
      EXPECT_EQ(pl3::LastBeepType(), static_cast<UINT>(MB_ICONEXCLAMATION));
    }
  }
}

TEST_F(NetHighlight, TheNearestWireIsTakenAndNoChoiceChangesNothing) {
  Wire(page, 0, 0, 1000, 0);
  Wire(page, 0, 500, 1000, 500);
  Choose(-1);
  HighlightAt(500, 400);
  EXPECT_EQ(menuIds.size(), 5u) << "the pop-up was shown";
  EXPECT_EQ(WireClasses(page), (std::vector<int>{0, 0}));
  EXPECT_TRUE(Logged().empty());
  const auto changed = [&] {
    Tower* notes = GetChildTower(schematic, Type_ModifiedNote);
    int count = 0;
    while (notes && FindNextEntity(notes)) ++count;
    ReleaseTower(&notes);
    return count;
  };
  EXPECT_EQ(changed(), 0) << "nothing chosen, nothing to save";
  menuIds.clear();
  Choose(4);
  HighlightAt(500, 400);
  EXPECT_EQ(WireClasses(page), (std::vector<int>{0, 20}));
  EXPECT_EQ(changed(), 1) << "the colours are a change the user may save";
  // An unnamed net: its generated name, no pin lines.
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].text, "Net \"N000001\" connects the following pins");
}

TEST_F(NetHighlight, AnIoPortNetIsColouredOnTheOtherPagesThatCarryItsName) {
  // Page 1: U1 - wire "DATA" - IO port.
  PinAt(page, "U1", 0, 0);
  Wire(page, 0, 0, 100, 0);
  Label(page, LocatorKind_NetName, "DATA", 50, 0);
  Label(page, LocatorKind_IOPort, nullptr, 100, 0);
  // Page 2: IO port - wire "data" - U2; another net left alone.
  Tower* second = Page();
  Label(second, LocatorKind_IOPort, nullptr, 0, 0);
  Wire(second, 0, 0, 100, 0);
  Label(second, LocatorKind_NetName, "data", 50, 0);
  PinAt(second, "U2", 100, 0, "4");
  Wire(second, 0, 800, 100, 800);
  // Page 3: the name with no port: another net of the same name.
  Tower* third = Page();
  Wire(third, 0, 0, 100, 0);
  Label(third, LocatorKind_NetName, "DATA", 50, 0);
  PinAt(third, "U3", 100, 0);
  // Page 4: the name on a named IO port.
  Tower* fourth = Page();
  Wire(fourth, 0, 0, 100, 0);
  Label(fourth, LocatorKind_NamedIOPort, "DATA", 0, 0);
  PinAt(fourth, "U4", 100, 0);

  Choose(1);
  HighlightAt(60, 10);

  EXPECT_EQ(WireClasses(page), std::vector<int>{17});
  EXPECT_EQ(WireClasses(second), (std::vector<int>{17, 0}));
  EXPECT_EQ(WireClasses(third), std::vector<int>{0});
  EXPECT_EQ(WireClasses(fourth), std::vector<int>{17});
  EXPECT_EQ(PinLines(), (std::vector<std::string>{"1 \"U1\" Pin \"1\" (0, 0)", "2 \"U2\" Pin \"4\" (100, 0)",
                                                  "4 \"U4\" Pin \"1\" (100, 0)"}));
}

TEST_F(NetHighlight, APortOnAnotherPageCountsThroughBusesOnly) {
  PinAt(page, "U1", 0, 0);
  Wire(page, 0, 0, 100, 0);
  Label(page, LocatorKind_NetName, "A", 50, 0);
  Label(page, LocatorKind_IOPort, nullptr, 100, 0);
  // Page 2: the wire ends on a bus that meets a bus holding the port.
  Tower* second = Page();
  Wire(second, 0, 0, 100, 0);
  Label(second, LocatorKind_NetName, "A", 50, 0);
  Segment(second, Type_Bus, 100, -500, 100, 500);
  Segment(second, Type_Bus, 100, 500, 900, 500);
  Label(second, LocatorKind_IOPort, nullptr, 600, 500);
  // Page 3: the port stands in the middle of the wire, not at an end.
  Tower* third = Page();
  Wire(third, 0, 0, 100, 0);
  Label(third, LocatorKind_NetName, "A", 50, 0);
  Label(third, LocatorKind_IOPort, nullptr, 70, 0);

  Choose(3);
  HighlightAt(50, 0);
  EXPECT_EQ(WireClasses(page), std::vector<int>{19});
  EXPECT_EQ(WireClasses(second), std::vector<int>{19});
  EXPECT_EQ(WireClasses(third), std::vector<int>{0});
}

TEST_F(NetHighlight, WithoutAPortTheNetStaysOnItsPage) {
  PinAt(page, "U1", 0, 0);
  Wire(page, 0, 0, 100, 0);
  Label(page, LocatorKind_NetName, "B", 50, 0);
  Tower* second = Page();
  Label(second, LocatorKind_IOPort, nullptr, 0, 0);
  Wire(second, 0, 0, 100, 0);
  Label(second, LocatorKind_NetName, "B", 50, 0);
  Choose(0);
  HighlightAt(50, 0);
  EXPECT_EQ(WireClasses(page), std::vector<int>{16});
  EXPECT_EQ(WireClasses(second), std::vector<int>{0});
}

TEST_F(NetHighlight, WithoutAWindowHandlerTheCommandBeeps) {
  Wire(page, 0, 0, 100, 0);
  SchematicHandlers.showNetAtCursor = nullptr;
  const int beeps = pl3::BeepCount();
  HighlightAt(50, 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(WireClasses(page), std::vector<int>{0});
}

// ---- The name a placed IO port takes -------------------------------------------------------

class NetNameAtPoint : public NetHighlight {
 protected:
  std::string NameAt(const Tower* design, std::int32_t x, std::int32_t y) {
    char* text = GetNetNameAtPoint(design, x, y);
    EXPECT_NE(text, nullptr);
    std::string out = text ? text : "(null)";
    std::free(text);
    return out;
  }
};

TEST_F(NetNameAtPoint, ThePortTakesTheNamesItsWireReaches) {
  SchematicHandlers.netNameAtPoint = &IoPortNameAtPoint;
  Wire(page, 0, 0, 100, 0);
  Wire(page, 100, 0, 100, 100);
  Label(page, LocatorKind_NetName, "D1", 50, 0);
  Label(page, LocatorKind_NetName, "D0", 100, 50);
  Wire(page, 0, 500, 100, 500);
  Label(page, LocatorKind_NetName, "CLK", 50, 500);
  Wire(page, 0, 900, 100, 900);  // unnamed
  Label(page, LocatorKind_IOPort, nullptr, 0, 500);  // a port already placed there changes nothing
  const struct {
    std::int32_t x, y;
    const char* name;
  } cases[] = {
      {0, 0, "D[0, 1]"}, {100, 100, "D[0, 1]"}, {100, 500, "CLK"}, {0, 500, "CLK"},
      {0, 900, ""},      {50, 50, ""},          {30, 0, ""},  // the middle of a wire is no wire end
  };
  for (const auto& c : cases) EXPECT_EQ(NameAt(page, c.x, c.y), c.name) << c.x << ", " << c.y;
  EXPECT_EQ(NameAt(schematic, 0, 0), "") << "not a page";
}

TEST_F(NetNameAtPoint, WithoutAWindowHandlerNoNameIsFound) {
  Wire(page, 0, 0, 100, 0);
  Label(page, LocatorKind_NetName, "D1", 50, 0);
  EXPECT_EQ(NameAt(page, 0, 0), "");
}

// ---- Pieces ---------------------------------------------------------------------------------

TEST_F(NetHighlight, WireReachesAPortAtItsEndsOrOverBuses) {
  Wire(page, 0, 0, 100, 0);                     // port at its end
  Label(page, LocatorKind_IOPort, nullptr, 0, 0);
  Wire(page, 0, 200, 100, 200);                 // on a bus with a port
  Segment(page, Type_Bus, 100, 200, 100, 400);
  Label(page, LocatorKind_IOPort, nullptr, 100, 300);
  Wire(page, 0, 600, 100, 600);                 // port on its middle only
  Label(page, LocatorKind_IOPort, nullptr, 50, 600);
  Wire(page, 0, 800, 100, 800);                 // a named port is no IO port here
  Label(page, LocatorKind_NamedIOPort, "X", 0, 800);
  NetItem* items = BuildNetItemList(page, 1);
  std::vector<std::pair<std::int32_t, int>> reached;
  for (const NetItem* i = items; i; i = i->next)
    if (i->kind == kNetItemWire) reached.emplace_back(SegmentOf(i)->y1, WireReachesIoPort(i, items));
  FreeNetItems(items);
  std::sort(reached.begin(), reached.end());
  EXPECT_EQ(reached, (std::vector<std::pair<std::int32_t, int>>{{0, 1}, {200, 1}, {600, 0}, {800, 0}}));
}

TEST_F(NetHighlight, TraceFromAWireFillsTheNetAndMarksWhatItReached) {
  PinAt(page, "U1", 0, 0);
  Wire(page, 0, 0, 100, 0);
  Wire(page, 100, 0, 100, 100);
  Label(page, LocatorKind_NetName, "SIG", 100, 50);
  Segment(page, Type_Bus, 100, 100, 300, 100);  // not crossed
  Wire(page, 300, 100, 400, 100);
  NetItem* items = BuildNetItemList(page, 1);
  NetItem* start = nullptr;
  for (NetItem* i = items; i; i = i->next)
    if (i->kind == kNetItemWire && SegmentOf(i)->y1 == 0) start = i;
  ASSERT_NE(start, nullptr);
  SchematicNetList list;
  SchematicNet* net = NewAutoNamedNet(1, &list);
  TraceWireNet(page, items, start, net, &list);
  EXPECT_EQ(net->name, "SIG");
  EXPECT_FALSE(net->flags & kNetAutoNamed);
  ASSERT_EQ(net->members.size(), 1u);
  EXPECT_EQ(net->members[0].designator, "U1");
  std::vector<std::uint32_t> visitedKinds;
  for (const NetItem* i = items; i; i = i->next)
    if (i->visited) visitedKinds.push_back(i->kind);
  std::sort(visitedKinds.begin(), visitedKinds.end());
  EXPECT_EQ(visitedKinds, (std::vector<std::uint32_t>{kNetItemNetName, kNetItemPin, kNetItemWire, kNetItemWire}));
  FreeSchematicNetList(&list);
  FreeNetItems(items);
}

}  // namespace
