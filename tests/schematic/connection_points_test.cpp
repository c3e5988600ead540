/*
 * Tests the schematic's connectivity checks on small hand-built pages and net lists: gathering
 * items into connection points, choosing their marks, reporting orphan ends, bus contacts, stray
 * pins and one-node nets, and merging nets. The page tests place geometry through the fixture, run
 * a check and compare its result with the markers on the page, the Logged() entries or the
 * Reported() lines. Those two records are shared, so tests that compare them over several runs
 * clear them in between. Point lists and net lists belong to the test, which frees them after use.
 */
#include "schematic/connection_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "net_fixture.h"
#include "objects/builtin_fonts.h"
#include "objects/info_boxes.h"
#include "schematic/gate_lists.h"
#include "schematic/net_build.h"
#include "schematic/net_nodes.h"

// The font-record table of geometry/glyph_fonts.h, whose type-code constants
// clash with objects/type_codes.h.
void SetFontRecord(std::uint32_t number, TowerNode* font);

namespace {

using nettest::AddMember;
using nettest::Logged;
using nettest::Names;
using nettest::Reported;

// Both helpers sort what they return, so the expectations do not depend on the order in which
// points, items or markers are stored.
class ConnectionPoints : public nettest::NetFixture {
 protected:
  // The item types at (x, y), sorted; empty when there is no point there.
  static std::vector<std::uint32_t> TypesAt(const PageConnectionPoint* points, std::int32_t x, std::int32_t y) {
    std::vector<std::uint32_t> types;
    // The walk goes on after a match, so that a second point at the same place finds types already
    // filled and fails the test.
    for (const PageConnectionPoint* p = points; p; p = p->next) {
      if (p->x != x || p->y != y) continue;
      EXPECT_TRUE(types.empty()) << "one point per place";
      for (const ConnectionItem& i : p->items) types.push_back(i.type);
    }
    std::sort(types.begin(), types.end());
    return types;
  }
  // Duplicates are kept: a wire with two loose ends gives "Orphan" twice.
  std::vector<std::string> MarkerTexts(const Tower* page) {
    std::vector<std::string> out;
    for (const auto& m : Markers(page)) out.push_back(m.text);
    std::sort(out.begin(), out.end());
    return out;
  }
};

// One page is collected three times: with bus ends, with buses joined along their length, and cut
// down to an area.
TEST_F(ConnectionPoints, ItemsMeetAtTheirPoints) {
  Tower* page = Page();
  Segment(page, Type_Wire, 0, 0, 100, 0);
  Segment(page, Type_Wire, 100, 0, 100, 100);
  Segment(page, Type_Wire, 100, 0, 200, 0);     // three wires at (100, 0)
  Segment(page, Type_Wire, 300, 0, 300, 50);    // lone
  Segment(page, Type_Wire, 400, 0, 600, 0);     // a label on its middle
  Locator(page, LocatorKind_NetName, 500, 0, 0);
  Locator(page, LocatorKind_Value, 0, 0, 0);    // carries no net
  Segment(page, Type_Bus, 0, 1000, 0, 2000);
  // The pin lies at (7, 0) inside the symbol; the shift by (-7, 1500) brings it to (0, 1500),
  // halfway along the bus.
  Symbol(page, {{7, 0, "1"}}, Package("U1"), false, [] {
    pl3::Transform t = pl3::kIdentityTransform;
    t.ty = 1500;
    t.tx = -7;
    return t;
  }());                                         // a pin on the middle of the bus
  // A pin of a net-name graphic must give no point here, which the empty result at (5, 5) checks.
  Symbol(page, {{5, 5, "1"}}, nullptr, false, pl3::kIdentityTransform, Type_NetNameGraphicSymbol);
  PageConnectionPoint* points = CollectConnectionPoints(page, nullptr, 0);
  // TypesAt() sorts by type code, so the expected lists have to be written in that order too: L
  // before W, and P before B.
  const std::uint32_t W = Type_Wire, B = Type_Bus, L = Type_AttributeLocator, P = Type_SymbolPin;
  EXPECT_EQ(TypesAt(points, 100, 0), (std::vector<std::uint32_t>{W, W, W}));
  EXPECT_EQ(TypesAt(points, 0, 0), (std::vector<std::uint32_t>{W}));
  EXPECT_EQ(TypesAt(points, 300, 50), (std::vector<std::uint32_t>{W}));
  // The wire joins the label's point although its own ends lie at x 400 and 600.
  EXPECT_EQ(TypesAt(points, 500, 0), (std::vector<std::uint32_t>{L, W}));
  EXPECT_EQ(TypesAt(points, 0, 1000), (std::vector<std::uint32_t>{B}));
  EXPECT_EQ(TypesAt(points, 0, 1500), (std::vector<std::uint32_t>{P}));  // bus ends only
  EXPECT_TRUE(TypesAt(points, 5, 5).empty());
  FreePageConnectionPoints(points);
  // With buses skipped, a bus joins every point along it instead.
  points = CollectConnectionPoints(page, nullptr, 1);
  EXPECT_EQ(TypesAt(points, 0, 1500), (std::vector<std::uint32_t>{P, B}));
  // Only the bus ends at this place, so without bus ends there is no point at all.
  EXPECT_TRUE(TypesAt(points, 0, 1000).empty());
  EXPECT_EQ(TypesAt(points, 0, 0), (std::vector<std::uint32_t>{W}));  // off the bus
  FreePageConnectionPoints(points);
  // An area keeps what lies in it.
  const pl3::Box area{90, -10, 310, 10};
  points = CollectConnectionPoints(page, &area, 0);
  std::size_t n = 0;
  for (const PageConnectionPoint* p = points; p; p = p->next) ++n;
  EXPECT_EQ(n, 3u);  // (100, 0), (200, 0) and (300, 0)
  FreePageConnectionPoints(points);
}

// Orphans follow the WidowsCheck setting and leave the result at 0. Bus contacts are found with
// the setting off and turn the result into 1.
TEST_F(ConnectionPoints, OrphansAndBusContacts) {
  struct Case {
    const char* what;
    int orphanCheck;
    std::function<void(ConnectionPoints&, Tower*)> build;
    // Both lists are compared after sorting, so they must be written in alphabetical order.
    std::vector<std::string> markers;
    std::vector<std::string> report;
    int result;
  };
  const Case cases[] = {
      {"a lone wire end with the check on", 1,
       [](ConnectionPoints& f, Tower* p) { f.Segment(p, Type_Wire, 0, 0, 0, 50); },
       {"Orphan", "Orphan"}, {"Orphan present", "Orphan present"}, 0},
      {"a lone wire end with the check off", 0,
       [](ConnectionPoints& f, Tower* p) { f.Segment(p, Type_Wire, 0, 0, 0, 50); }, {}, {}, 0},
      {"wires meeting end to end", 1,
       [](ConnectionPoints& f, Tower* p) {
         // The wires share y 50, and the port and the label occupy the outer ends at y 0 and y
         // 100, so no wire end is left alone.
         f.Segment(p, Type_Wire, 0, 0, 0, 50);
         f.Segment(p, Type_Wire, 0, 50, 0, 100);
         f.Locator(p, LocatorKind_IOPort, 0, 0, 0);
         f.Locator(p, LocatorKind_NetName, 0, 100, 0);
       },
       {}, {}, 0},
      {"labels on a bus end", 0,
       [](ConnectionPoints& f, Tower* p) {
         // Three labels share the end at y 50, and both of the unwelcome ones are named: the count
         // goes by item, not by point.
         f.Segment(p, Type_Bus, 0, 0, 0, 50);
         f.Locator(p, LocatorKind_NetName, 0, 0, 0);
         f.Locator(p, LocatorKind_GraphicNetName, 0, 50, 0);
         f.Locator(p, LocatorKind_NamedIOPort, 0, 50, 0);
         f.Locator(p, LocatorKind_IOPort, 0, 50, 0);  // a port may sit on a bus
       },
       {"Graphic net name touching bus", "Named IO port touching bus", "Net name touching bus"},
       {"Graphic net name touching bus", "Named IO port touching bus", "Net name touching bus"}, 1},
      {"a pin on a bus end", 0,
       [](ConnectionPoints& f, Tower* p) {
         f.Segment(p, Type_Bus, 0, 0, 0, 50);
         f.Symbol(p, {{0, 50, "1"}}, f.Package("U1"));
       },
       {"Pin touching bus"}, {"Pin touching bus"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new page keeps the markers of earlier cases out of MarkerTexts(). The loop does not remove
    // the earlier pages, so the page number expected in the log is asked from the page itself.
    Tower* page = Page();
    window.WidowsCheck = static_cast<std::uint8_t>(c.orphanCheck);
    Logged().clear();
    Reported().clear();
    c.build(*this, page);
    // The handle is merely a non-null value; there is no real window behind it.
    EXPECT_EQ(CheckBusContacts(reinterpret_cast<HWND>(1), schematic, page), c.result);
    EXPECT_EQ(MarkerTexts(page), c.markers);
    std::vector<std::string> report = Reported();
    std::sort(report.begin(), report.end());
    EXPECT_EQ(report, c.report);
    // Each marker has one log entry. This is an assertion because the loop below would pass
    // without checking anything if the log were empty.
    ASSERT_EQ(Logged().size(), c.markers.size());
    for (const auto& l : Logged()) {
      // An orphan is logged with 770 and a bus contact with 769. The logged text ends in a period
      // that the marker's text does not have.
      EXPECT_EQ(l.flags, l.text == "Orphan." ? 770u : 769u) << l.text;
      EXPECT_EQ(l.page, static_cast<std::int32_t>(GetPageNumber(page)));
    }
  }
}

// A short wire's two loose ends each get an orphan marker; their labels,
// far wider than the wire is long, stand clear of each other and each
// marker's leader ends at its own label.
TEST_F(ConnectionPoints, OrphanLabelsOfAShortWireStandApart) {
  // The labels measured in the program's own font.
  Tower* fonts = towertest::NewTopLevelEntity(305);
  LoadBuiltInFonts(fonts);
  // A destructor does the cleanup, so it also runs when an ASSERT leaves the test early. The font
  // table entries are cleared before the entity is deleted, so that they cannot go on referring to
  // it.
  struct FontsGone {
    Tower*& fonts;
    ~FontsGone() {
      SetFontRecord(2, nullptr);
      SetFontRecord(3, nullptr);
      DeleteEntity(fonts);
      ReleaseTower(&fonts);
    }
  } gone{fonts};
  Tower* page = Page();
  window.WidowsCheck = 1;
  // At this scale an inch is 20 * 1828800 = 36576000 units. Both ends are loose, so two labels
  // compete for the space around a very short wire.
  Segment(page, Type_Wire, 0, 0, 1828800, 0);  // a twentieth of an inch
  CheckBusContacts(reinterpret_cast<HWND>(1), schematic, page);
  std::vector<pl3::Box> labels;
  Tower* boxes = GetChildTower(page, Type_InfoBoxHier);
  // Each label's box is computed from the label stored in the info box, so the comparison uses the
  // placement that the check really made.
  while (boxes && FindNextEntity(boxes)) {
    pl3::Box b{};
    ASSERT_TRUE(GetInfoBoxLabelBox(InfoBoxLabel(boxes), &b));
    labels.push_back(b);
  }
  ReleaseTower(&boxes);
  ASSERT_EQ(labels.size(), 2u);
  const pl3::Box& a = labels[0];
  const pl3::Box& b = labels[1];
  // Two boxes overlap only if their ranges cross in both x and y. The strict comparisons let
  // labels share an edge.
  const bool overlap = a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
  EXPECT_FALSE(overlap) << "labels " << a.xmin << "," << a.ymin << " " << a.xmax << "," << a.ymax << " and "
                        << b.xmin << "," << b.ymin << " " << b.xmax << "," << b.ymax;
}

// A pin is the same pin when part and number agree, whichever nets hold it. The message depends on
// whether its nets have other members.
TEST_F(ConnectionPoints, CommonPins) {
  Tower* page = Page();
  struct Case {
    const char* what;
    std::function<void(SchematicNetList&)> build;
    std::vector<std::string> log;
    int result;
  };
  const Case cases[] = {
      {"a supply pin on two nets", [&](SchematicNetList& l) {
         SchematicNet* a = NewNamedNet(&l, "VCC");
         // Pin 14 of U1 is on VCC here and on VDD below, where the part is spelled "u1": the match
         // must ignore case. Both nets have a second member, so each is a real net, and each copy
         // of the pin is logged.
         AddMember(a, "U1", "14", page, 1, 1), AddMember(a, "U2", "1", page);
         SchematicNet* b = NewNamedNet(&l, "VDD");
         AddMember(b, "u1", "14", page, 2, 2), AddMember(b, "U3", "1", page);
       },
       {"Common pin on multiple nets.", "Common pin on multiple nets."}, 1},
      {"a pin alone on each of two nets", [&](SchematicNetList& l) {
         // Both nets hold nothing but this pin, so the complaint is that the pin has no net, again
         // once for each copy.
         AddMember(NewAutoNamedNet(0, &l), "U1", "7", page, 3, 3);
         AddMember(NewAutoNamedNet(0, &l), "U1", "7", page, 4, 4);
       },
       {"Common pin without net.", "Common pin without net."}, 1},
      {"a lone copy of a pin that is on a net", [&](SchematicNetList& l) {
         SchematicNet* a = NewNamedNet(&l, "GND");
         // GND joins the pin to another part, and the lone copy on the generated net is then
         // accepted without a message.
         AddMember(a, "U1", "7", page), AddMember(a, "U2", "7", page);
         AddMember(NewAutoNamedNet(0, &l), "U1", "7", page);
       },
       {}, 0},
      {"different pins", [&](SchematicNetList& l) {
         AddMember(NewAutoNamedNet(0, &l), "U1", "7", page);
         AddMember(NewAutoNamedNet(0, &l), "U1", "8", page);
       },
       {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Logged().clear();
    // The list is built anew for each case, so pins of one case cannot collide with those of the
    // next.
    SchematicNetList list;
    c.build(list);
    EXPECT_EQ(CheckCommonPins(nullptr, &list), c.result);
    std::vector<std::string> log;
    // Only the texts are compared, in the order in which they were logged.
    for (const auto& l : Logged()) log.push_back(l.text);
    EXPECT_EQ(log, c.log);
    FreeSchematicNetList(&list);
  }
}

// Five nets cover the choices: a global name, a name starting with "@", an ordinary name, a
// generated name, and a net with two members that must stay silent.
TEST_F(ConnectionPoints, NetsWithOneNode) {
  Tower* page = Page();
  Tower* globals = Hold(InsertEmptyEntity(schematic, Type_GlobalNetList));
  // Registering VCC as global is what gives its one-node net the "one or less nodes" wording
  // instead of the ordinary one.
  Tower* vcc = AddGlobalNetName(globals, "VCC", 0);
  ReleaseTower(&vcc);
  SchematicNetList list;
  AddMember(NewNamedNet(&list, "VCC"), "U1", "14", page);
  // This net also has a single member, yet no message for it is expected.
  AddMember(NewNamedNet(&list, "@NC"), "U1", "3", page);
  // The position 30, 40 given here must come back in the log entry, so that the message leads to
  // the pin.
  AddMember(NewNamedNet(&list, "CLK"), "U1", "2", page, 30, 40);
  AddMember(NewAutoNamedNet(0, &list), "U1", "5", page);  // generated names are the widow check's
  SchematicNet* two = NewNamedNet(&list, "DATA");
  AddMember(two, "U1", "6", page), AddMember(two, "U2", "6", page);
  EXPECT_EQ(CheckOneNodeNets(reinterpret_cast<HWND>(1), &list), 1);
  // The reported line names the net, while the log entry and the marker for CLK leave the name
  // out.
  EXPECT_EQ(Reported(), (std::vector<std::string>{"Net CLK contains only one node.",
                                                  "Global net VCC contains one or less nodes."}));
  ASSERT_EQ(Logged().size(), 2u);
  EXPECT_EQ(Logged()[0].text, "Net contains only one node.");
  EXPECT_EQ(Logged()[0].x, 30);
  EXPECT_EQ(Logged()[0].flags, 769u);
  EXPECT_EQ(Logged()[1].text, "Global net \"VCC\" contains one or less nodes.");
  // The global net's entry differs in kind: flags 1 instead of 769, page 0, and no marker on the
  // page, so CLK's marker is the only one.
  EXPECT_EQ(Logged()[1].flags, 1u);
  EXPECT_EQ(Logged()[1].page, 0);
  const auto marked = Markers(page);
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked[0].text, "Net contains only one node");
  FreeSchematicNetList(&list);
}

// The mark depends on how many items meet and of which kinds; every place built here stands for
// one combination.
TEST_F(ConnectionPoints, MarksOfThePoints) {
  Tower* page = Page();
  Segment(page, Type_Wire, 0, 0, 100, 0);
  Segment(page, Type_Wire, 100, 0, 100, 100);
  Segment(page, Type_Wire, 100, 0, 200, 0);      // three at (100, 0); (200, 0) loose
  Segment(page, Type_Wire, 200, 100, 300, 100);
  Segment(page, Type_Wire, 300, 100, 400, 100);  // end to end at (300, 100)
  Locator(page, LocatorKind_NetName, 400, 100, 0);  // a label on a wire end
  Segment(page, Type_Wire, 500, 0, 600, 0);
  Segment(page, Type_Wire, 600, 0, 600, 50);
  Locator(page, LocatorKind_NetName, 600, 0, 0);   // two wires and a label: two joined
  Locator(page, LocatorKind_NamedIOPort, 700, 700, 0);  // alone
  Locator(page, LocatorKind_Value, 750, 750, 0);        // no point at all
  Segment(page, Type_Bus, 1000, 0, 1000, 500);
  Segment(page, Type_Wire, 900, 200, 1000, 200);   // a wire on the bus
  Symbol(page, {{1000, 300, "1"}}, Package("U1"));  // a pin on the bus
  Symbol(page, {{1200, 300, "1"}}, Package("U2"));  // a pin alone
  // The last argument makes the bus join points along its length. The wire end at (1000, 200) and
  // the pin at (1000, 300) lie between the bus's ends and would not meet it otherwise.
  PageConnectionPoint* points = CollectConnectionPoints(page, nullptr, 1);
  // Answers -1 when no point exists, which keeps "no point" apart from a point whose mark is
  // kNoConnectionMark.
  const auto markAt = [points](std::int32_t x, std::int32_t y) {
    for (const PageConnectionPoint* p = points; p; p = p->next)
      if (p->x == x && p->y == y) return static_cast<int>(ConnectionMarkOf(*p));
    return -1;
  };
  // Three wires make a junction at (100, 0), but two wires and a label at (600, 0) do not. A wire
  // on the bus gets the bus junction mark, while a pin on the bus keeps its hot spot like a pin
  // alone.
  struct Case {
    std::int32_t x, y;
    int mark;
  } cases[] = {
      {100, 0, kJunctionMark},   {200, 0, kHotSpotMark},      {0, 0, kHotSpotMark},
      {300, 100, kNoConnectionMark}, {400, 100, kNoConnectionMark}, {600, 0, kNoConnectionMark},
      {700, 700, kHotSpotMark},  {750, 750, -1},              {1000, 200, kBusJunctionMark},
      {1000, 300, kHotSpotMark}, {1200, 300, kHotSpotMark},   {900, 200, kHotSpotMark},
  };
  for (const Case& c : cases) EXPECT_EQ(markAt(c.x, c.y), c.mark) << c.x << "," << c.y;
  FreePageConnectionPoints(points);
}

// Each predicate is tried on one item of each kind at four places, without any page or list.
TEST(ItemsAtAPoint, EachPredicateTakesItsKinds) {
  // The pin connects at (10, 0), and the segments run from (0, 0) to (20, 0), so (10, 0) is in
  // their middle.
  PinItemData pin{0, 0, 10, 0, "U1", "1", -1};
  NetSegmentData wire{0, 0, 0, 20, 0}, bus{0, 0, 0, 20, 0};
  NetLabelData label{10, 0, "CLK"}, named{10, 0, "P"}, port{10, 0, ""};
  const NetItem items[] = {{kNetItemPin, 0, &pin, nullptr},       {kNetItemWire, 0, &wire, nullptr},
                           {kNetItemBus, 0, &bus, nullptr},       {kNetItemNetName, 0, &label, nullptr},
                           {kNetItemNamedIoPort, 0, &named, nullptr}, {kNetItemIoPort, 0, &port, nullptr}};
  // The six columns follow the order of items: pin, wire, bus, net name, named port, plain port.
  // Segments count along their whole length, end included. At (30, 0), beyond the end, and at (10,
  // 1), one unit aside, nothing counts, so there is no tolerance.
  struct Case {
    std::int32_t x, y;
    int pinOrWire[6], withBus[6], connectable[6];
  } cases[] = {
      {10, 0, {1, 1, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0}, {1, 1, 0, 1, 1, 0}},  // on everything
      {20, 0, {0, 1, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0}, {0, 1, 0, 0, 0, 0}},  // the segments' end
      {30, 0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {10, 1, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(PinOrWireAtPoint(&items[i], c.x, c.y), c.pinOrWire[i]) << c.x << "," << c.y << " item " << i;
      EXPECT_EQ(PinWireOrBusAtPoint(&items[i], c.x, c.y), c.withBus[i]) << c.x << "," << c.y << " item " << i;
      EXPECT_EQ(ConnectableAtPoint(&items[i], c.x, c.y), c.connectable[i]) << c.x << "," << c.y << " item " << i;
    }
}

// ---- Merges -----------------------------------------------------------------------------

TEST_F(ConnectionPoints, NetMergeGroups) {
  // The first name is the net that survives. Missing later names do not stop the rest: with A, X,
  // B, Y, net B still goes into A. A missing first name or a system net anywhere in these groups
  // leaves every net in place.
  struct Case {
    std::vector<std::string> names;
    std::string message;
    std::vector<std::string> left;  // the nets after the merge
  };
  // The nets: A (2 members), B, C, and a generated N000001.
  const Case cases[] = {
      {{"A", "B", "C"}, "Merge of \"A, B, C\" ok.", {"A", "N000001"}},
      {{"A", "X"}, "Merge of \"A, X\" failed, X does not exist.", {"A", "B", "C", "N000001"}},
      {{"A", "X", "B", "Y"}, "Merge of \"A, X, B, Y\" failed, X, Y do not exist.", {"A", "C", "N000001"}},
      // The first has no net: only the names without a net are listed.
      {{"Z", "B", "C"}, "Merge of \"Z, B, C\" failed, Z does not exist.", {"A", "B", "C", "N000001"}},
      {{"N000001", "A"}, "Merge of \"N000001, A\" failed, N000001 is a system net.", {"A", "B", "C", "N000001"}},
      {{"A", "N000001"}, "Merge of \"A, N000001\" failed, N000001 is a system net.", {"A", "B", "C", "N000001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Numbering of generated names starts afresh with the list, which is why every case can count
    // on N000001.
    SchematicNetList list;
    AddMember(NewAutoNamedNet(0, &list), "U9", "1");
    AddMember(NewNamedNet(&list, "C"), "U3", "1");
    AddMember(NewNamedNet(&list, "B"), "U2", "1");
    SchematicNet* a = NewNamedNet(&list, "A");
    AddMember(a, "U1", "1"), AddMember(a, "U1", "2");
    std::vector<NetMergeName> names;
    for (const std::string& n : c.names) names.push_back({n});
    // The same names array goes into the merge and then, together with the result, into the
    // message.
    const int result = MergeNetGroup(&list, names.data(), static_cast<std::uint32_t>(names.size()));
    EXPECT_EQ(NetMergeMessage(names, result), c.message);
    std::vector<std::string> left = Names(list);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left);
    FreeSchematicNetList(&list);
  }
}

TEST_F(ConnectionPoints, MergeListOfTheSchematicIsAppliedAndLogged) {
  Tower* merges = Hold(InsertEmptyEntity(schematic, Type_NetMergeList));
  // The group's own payload carries the first name, and the others become child entities. The
  // lengths include the terminating zero, hence strlen + 1.
  const auto group = [&](std::vector<const char*> names) {
    Tower* g = InsertEntity(merges, static_cast<std::uint32_t>(std::strlen(names[0]) + 1), Type_NetMergeGroup, names[0]);
    for (std::size_t i = 1; i < names.size(); ++i) {
      Tower* n = InsertEntity(g, static_cast<std::uint32_t>(std::strlen(names[i]) + 1), Type_NetMergeName, names[i]);
      ReleaseTower(&n);
    }
    ReleaseTower(&g);
  };
  group({"A", "B"});
  SchematicNetList list;
  AddMember(NewNamedNet(&list, "B"), "U2", "1");
  AddMember(NewNamedNet(&list, "A"), "U1", "1");
  // A result of 0 means that every group went through; one failed group is enough for 1, as the
  // second call shows.
  EXPECT_EQ(ApplyNetMerges(reinterpret_cast<HWND>(1), schematic, &list), 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A"}));
  // A now holds U1 pin 1 and U2 pin 1: the members move over with the merge.
  EXPECT_EQ(list.first->members.size(), 2u);
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].text, "Merge of \"A, B\" ok.");
  EXPECT_EQ(Logged()[0].flags, 0u);
  EXPECT_EQ(Reported(), (std::vector<std::string>{"Merge of \"A, B\" ok."}));
  group({"A", "Q"});
  Logged().clear();
  // Both stored groups run again on the same, already merged list, so the group that succeeded
  // before now fails too.
  EXPECT_EQ(ApplyNetMerges(nullptr, schematic, &list), 1);
  // B went into A the first time; the groups run in the store's order, newest first.
  ASSERT_EQ(Logged().size(), 2u);
  EXPECT_EQ(Logged()[0].text, "Merge of \"A, Q\" failed, Q does not exist.");
  EXPECT_EQ(Logged()[1].text, "Merge of \"A, B\" failed, B does not exist.");
  EXPECT_EQ(Logged()[0].flags, 1u);
  EXPECT_EQ(Logged()[1].flags, 1u);
  FreeSchematicNetList(&list);
}

// Nets of equal name fold in two separate steps, each with its own condition: the port flag for
// the first, the global name and an equal word for the second.
TEST_F(ConnectionPoints, IoPortAndGlobalNetsFold) {
  Tower* globals = Hold(InsertEmptyEntity(schematic, Type_GlobalNetList));
  Tower* vcc = AddGlobalNetName(globals, "VCC", 0);
  ReleaseTower(&vcc);
  SchematicNetList list;
  // Each pin is numbered after its net, so nets of one name carry identical members.
  for (const char* name : {"D0", "D0", "VCC", "VCC", "VCC", "X", "X"}) AddMember(NewNamedNet(&list, name), "U1", name);
  // List (head first): X, X, VCC, VCC, VCC, D0, D0.
  SchematicNet* n = list.first;
  // The pointers are kept to address nets by position: 0 and 1 are X, 2 to 4 are VCC, 5 and 6 are
  // D0.
  std::vector<SchematicNet*> nets;
  for (; n; n = n->next) nets.push_back(n);
  nets[5]->flags |= kNetIoPort, nets[6]->flags |= kNetIoPort;
  nets[0]->flags |= kNetIoPort;  // only one X is a port
  // Two VCC nets share word 4 and may fold; the third has word 5 and must stay separate.
  nets[2]->word = 4, nets[3]->word = 4, nets[4]->word = 5;
  MergeIoPortNets(&list);
  // Only the D0 pair folds, since both carry the flag. The VCC nets have equal names but no flag,
  // and one flagged X is not enough.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"X", "X", "VCC", "VCC", "VCC", "D0"}));
  MergeGlobalNets(schematic, &list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"X", "X", "VCC", "VCC", "D0"}));
  // The earlier net of each pair survives with both members, although they name the same pin:
  // folding does not drop duplicates. Only survivors are looked at, since the other nets have left
  // the list.
  EXPECT_EQ(nets[2]->members.size(), 2u);
  EXPECT_EQ(nets[5]->members.size(), 2u);
  FreeSchematicNetList(&list);
}

}  // namespace
