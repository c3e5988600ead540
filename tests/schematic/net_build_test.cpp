/*
 * Checks the steps that turn a schematic's items into a net list and report its problems. The
 * first tests work on the list alone: naming, unlinking, merging and removing repeats. The next
 * group runs the checks on real pages and compares the markers left there, the log entries and the
 * report texts. The last group tests the geometry underneath: when two items touch, and how a
 * flood spreads along wires from a point.
 */
#include "schematic/net_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "net_fixture.h"
#include "schematic/net_nodes.h"

namespace {

using nettest::AddMember;
using nettest::Logged;
using nettest::Names;
using nettest::Reported;

// Keeps the order of logging, so that a whole run can be compared with one expected list.
std::vector<std::string> LogTexts() {
  std::vector<std::string> out;
  for (const auto& l : Logged()) out.push_back(l.text);
  return out;
}

// ---- The list ---------------------------------------------------------------------------

TEST(NetList, AutoNamesCountUpAndNetsGoAtTheHead) {
  // Only automatic names use up numbers: the first net takes 1, VCC takes none, the third net
  // takes 2, and nextNumber is left at 3.
  SchematicNetList list;
  SchematicNet* a = NewAutoNamedNet(7, &list);
  SchematicNet* b = NewNamedNet(&list, "VCC");
  SchematicNet* c = NewAutoNamedNet(8, &list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"N000002", "VCC", "N000001"}));
  EXPECT_EQ(a->flags, kNetAutoNamed);
  EXPECT_EQ(a->id, 1u);
  EXPECT_EQ(a->owner, 7u);
  EXPECT_EQ(a->word, -1);
  EXPECT_EQ(b->flags, 0u);
  EXPECT_EQ(c->id, 2u);
  EXPECT_EQ(list.nextNumber, 3u);
  // Unlinking hands back the net before; removing the new head.
  EXPECT_EQ(UnlinkNet(b, &list), c);
  // The head has no net before it, so the net that becomes the new head is returned instead.
  EXPECT_EQ(RemoveNet(c, &list), a);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"N000001"}));
  // Once the last net is unlinked there is neither a net before nor a new head, so the result is
  // null and the list is empty.
  EXPECT_EQ(UnlinkNet(a, &list), nullptr);
  EXPECT_EQ(list.first, nullptr);
  FreeSchematicNetList(&list);
}

TEST(NetList, AppendedMembersAreDeepCopies) {
  towertest::EnsureStoreStarted();
  Tower* design = towertest::NewTopLevelEntity(Type_Page);
  SchematicNetList list;
  SchematicNet* from = NewNamedNet(&list, "A");
  SchematicNet* to = NewNamedNet(&list, "B");
  AddMember(from, "U1", "1", design, 5, 6);
  AppendNetMembers(to, from);
  RemoveNet(from, &list);  // the copy outlives its source
  ASSERT_EQ(to->members.size(), 1u);
  EXPECT_EQ(to->members[0].designator, "U1");
  EXPECT_EQ(to->members[0].x, 5);
  ASSERT_NE(to->members[0].page, nullptr);
  // The copied member has a page tower of its own, which stands at the same entity as the source's
  // did.
  EXPECT_EQ(TowerEntity(to->members[0].page.get()), TowerEntity(design));
  // The list is freed before the page is deleted, because its member still holds a tower on that
  // page.
  FreeSchematicNetList(&list);
  DeleteEntity(design);
  ReleaseTower(&design);
}

TEST(NetList, DuplicateMembersGoKeepingTheFirst) {
  SchematicNetList list;
  SchematicNet* n = NewNamedNet(&list, "A");
  // Members are equal when designator and pin number are, whatever their position. The third one
  // below repeats this one at x 2 and goes, so x 1 in the result shows that the first was kept.
  AddMember(n, "U1", "1", nullptr, 1, 0);
  AddMember(n, "U1", "2");
  AddMember(n, "U1", "1", nullptr, 2, 0);
  AddMember(n, "U2", "1");
  // Joined together, "U" with "11" and "U1" with "1" read the same, so the two fields have to be
  // compared separately.
  AddMember(n, "U", "11");  // not "U1" "1"
  SchematicNet* other = NewNamedNet(&list, "B");
  AddMember(other, "U1", "1");  // another net keeps its own
  RemoveDuplicateMembers(&list);
  ASSERT_EQ(n->members.size(), 4u);
  EXPECT_EQ(n->members[0].x, 1);
  EXPECT_EQ(n->members[3].designator, "U");
  EXPECT_EQ(other->members.size(), 1u);
  FreeSchematicNetList(&list);
}

TEST(NetList, SameNameAndOwnerMerge) {
  SchematicNetList list;
  SchematicNet* first = NewNamedNet(&list, "D0");
  AddMember(first, "U1", "1");
  SchematicNet* other = NewNamedNet(&list, "D0");
  // Set before the merge, since the owner is part of what makes two nets the same.
  other->owner = 2;  // another owner: stays apart
  SchematicNet* second = NewNamedNet(&list, "D0");
  AddMember(second, "U2", "5");
  second->flags |= kNetIoPort;
  NewNamedNet(&list, "d0");  // another name
  MergeSameNamedNets(&list);
  // The list was d0, D0 (second), D0 (owner 2), D0 (first): the head D0 takes the last.
  ASSERT_EQ(Names(list), (std::vector<std::string>{"d0", "D0", "D0"}));
  SchematicNet* kept = list.first->next;
  EXPECT_EQ(kept, second);
  EXPECT_TRUE(kept->flags & kNetIoPort);
  // The kept net's own member U2 stays first and the members of the net merged into it follow, so
  // U1 is at index 1.
  ASSERT_EQ(kept->members.size(), 2u);
  EXPECT_EQ(kept->members[1].designator, "U1");
  EXPECT_EQ(kept->next, other);
  FreeSchematicNetList(&list);
}

// A null text and an empty set both count as no match.
TEST(NetList, ContainsAnyChar) {
  struct Case {
    const char* text;
    const char* set;
    int result;
  } cases[] = {{"VCC", ",=", 0}, {"VCC,", ",=", 1}, {"a=b", ",=", 1}, {"", ",=", 0}, {nullptr, ",=", 0}, {"a", "", 0}};
  for (const Case& c : cases) EXPECT_EQ(ContainsAnyChar(c.text, c.set), c.result) << (c.text ? c.text : "null");
}

// ---- Naming and the checks -------------------------------------------------------------

class NetChecks : public nettest::NetFixture {};

// Each case builds a list, runs the checks and naming steps in a fixed order, and compares what is
// left of the list with the markers, log and report produced on the way.
TEST_F(NetChecks, Naming) {
  struct Case {
    const char* what;
    // Goes into window.WidowsCheck. It governs only whether widows are reported; they are removed
    // from the list either way.
    int widowsShown;
    std::function<void(SchematicNetList&, Tower* page1, Tower* page2)> build;
    std::vector<std::string> names;      // after the run's naming steps
    std::vector<std::string> markers1;   // on page 1
    std::vector<std::string> markers2;   // on page 2
    std::vector<std::string> log;
    std::vector<std::string> report;
  };
  const Case cases[] = {
      {"the second of three unnamed nets is a widow", 1,
       [](SchematicNetList& l, Tower* p, Tower*) {
         // Nets go in at the head, so the list runs a, widow, c with the names N000003, N000002,
         // N000001. Once the widow is gone the two left are renumbered from the head, and a
         // becomes N000001.
         SchematicNet* c = NewAutoNamedNet(0, &l);
         AddMember(c, "U3", "1", p), AddMember(c, "U4", "1", p);
         SchematicNet* widow = NewAutoNamedNet(0, &l);
         AddMember(widow, "U2", "1", p, 40, 50);
         SchematicNet* a = NewAutoNamedNet(0, &l);
         AddMember(a, "U1", "1", p), AddMember(a, "U1", "2", p);
       },
       {"N000001", "N000002"}, {"Widow"}, {}, {"Widow."}, {"Widow present"}},
      {"widows go unreported with the option off", 0,
       [](SchematicNetList& l, Tower* p, Tower*) {
         // The net with one member and the net with none both vanish without a marker, log entry
         // or report line. The net a, made third, ends up as N000001.
         AddMember(NewAutoNamedNet(0, &l), "U2", "1", p);
         NewAutoNamedNet(0, &l);  // no member at all
         SchematicNet* a = NewAutoNamedNet(0, &l);
         AddMember(a, "U1", "1", p), AddMember(a, "U1", "2", p);
       },
       {"N000001"}, {}, {}, {}, {}},
      {"two @NC nets", 1,
       [](SchematicNetList& l, Tower* p, Tower*) {
         SchematicNet* a = NewNamedNet(&l, "@NC");
         // The different owner keeps the two nets from merging. Unlike the VCC nets in the next
         // case, they are not reported as defined twice, since many pins may carry "@NC" without
         // being joined.
         a->owner = 1;
         AddMember(a, "U1", "1", p);
         AddMember(NewNamedNet(&l, "@NC"), "U2", "1", p);
       },
       {"@NC", "@NC"}, {}, {}, {}, {}},
      {"two VCC nets", 1,
       [](SchematicNetList& l, Tower* p, Tower* q) {
         SchematicNet* a = NewNamedNet(&l, "VCC");
         // With owners 1 and 2 the nets cannot merge, so both remain and each is marked on its own
         // page. Each has a single member, yet neither is a widow: these nets were named, not
         // numbered automatically.
         a->owner = 1;
         AddMember(a, "U1", "1", p, 10, 10);
         SchematicNet* b = NewNamedNet(&l, "VCC");
         b->owner = 2;
         AddMember(b, "U2", "1", q, 20, 20);
       },
       {"VCC", "VCC"}, {"Net defined multiple times"}, {"Net defined multiple times"},
       {"Net defined multiple times.", "Net defined multiple times."}, {}},
      {"a lone IO port", 1,
       [](SchematicNetList& l, Tower* p, Tower*) {
         SchematicNet* n = NewNamedNet(&l, "DATA");
         // The net has two members at one point, but the problem is marked and logged once for the
         // net, not once for each member.
         n->flags |= kNetIoPort;
         AddMember(n, "U1", "1", p, 3, 4);
         AddMember(n, "U1", "2", p, 3, 4);
       },
       {"DATA"}, {"Unmatched port"}, {}, {"Unmatched IO port."}, {}},
      {"an IO port on each of two pages", 1,
       [](SchematicNetList& l, Tower* p, Tower* q) {
         // Two port nets of the same name on different pages match each other, so nothing is
         // reported, and the merge then leaves a single DATA.
         SchematicNet* a = NewNamedNet(&l, "DATA");
         a->flags |= kNetIoPort;
         AddMember(a, "U1", "1", p);
         SchematicNet* b = NewNamedNet(&l, "DATA");
         b->flags |= kNetIoPort;
         AddMember(b, "U2", "1", q);
       },
       {"DATA"}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tower* p1 = Page();
    Tower* p2 = Page();
    window.WidowsCheck = static_cast<std::uint8_t>(c.widowsShown);
    // The log and report are shared by all cases and must be emptied for each one. Markers need no
    // clearing because every case gets new pages.
    Logged().clear();
    Reported().clear();
    SchematicNetList list;
    c.build(list, p1, p2);
    // A made-up handle that is merely not null; the report texts are read back through Reported().
    const HWND report = reinterpret_cast<HWND>(1);
    ReportNetNameConflicts(report, &list);
    // Has to run before the merge. Afterwards the two DATA nets would be one, and a matched port
    // would look like a lone one.
    ReportUnmatchedPorts(report, &list);
    MergeSameNamedNets(&list);
    ReportDuplicateNets(&list);
    // A merge can bring the same pin in twice. Repeats go before the widow check, so that a pin
    // listed twice does not pass for two members.
    RemoveDuplicateMembers(&list);
    ReportWidows(report, &list);
    // Comes last, so that nets removed by the steps before leave no gaps in the numbers.
    RenumberAutoNets(&list);
    EXPECT_EQ(Names(list), c.names);
    std::vector<std::string> m1, m2;
    for (const auto& m : Markers(p1)) m1.push_back(m.text);
    for (const auto& m : Markers(p2)) m2.push_back(m.text);
    EXPECT_EQ(m1, c.markers1);
    EXPECT_EQ(m2, c.markers2);
    EXPECT_EQ(LogTexts(), c.log);
    EXPECT_EQ(Reported(), c.report);
    for (const auto& l : Logged()) {
      EXPECT_EQ(l.kind, 5u);
      EXPECT_EQ(l.flags, l.text == "Widow." ? 770u : 769u);
    }
    FreeSchematicNetList(&list);
  }
}

TEST_F(NetChecks, ProblemsAreMarkedAndLoggedWhereTheyAre) {
  Tower* p1 = Page();
  Tower* p2 = Page();
  window.WidowsCheck = 1;
  SchematicNetList list;
  SchematicNet* widow = NewAutoNamedNet(0, &list);
  AddMember(widow, "U1", "1", p2, 400, 500);
  SchematicNet* port = NewNamedNet(&list, "CLK");
  port->flags |= kNetIoPort;
  AddMember(port, "U1", "2", p2, 70, 80);
  // The report handle is null here, and markers and log entries are still made. Ports are checked
  // first, which puts the port's entry at index 0 of the log and the widow's at 1.
  EXPECT_EQ(ReportUnmatchedPorts(nullptr, &list), 1);
  EXPECT_EQ(ReportWidows(nullptr, &list), 1);
  EXPECT_EQ(Markers(p1).size(), 0u);
  const auto marked = Markers(p2);
  ASSERT_EQ(marked.size(), 2u);
  ASSERT_EQ(Logged().size(), 2u);
  EXPECT_EQ(Logged()[0].x, 70);
  EXPECT_EQ(Logged()[0].y, 80);
  // Both problems lie on the second page, so 2 is expected although the first page exists and
  // stays unmarked.
  EXPECT_EQ(Logged()[0].page, 2);
  EXPECT_EQ(Logged()[1].x, 400);
  EXPECT_EQ(Logged()[1].page, 2);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"CLK"}));
  // The first run took the widow out of the list, so a second run finds nothing.
  EXPECT_EQ(ReportWidows(nullptr, &list), 0);
  FreeSchematicNetList(&list);
}

TEST_F(NetChecks, NameConflictsMarkAllTheirPointsOnTheFirstPointsPage) {
  Tower* page = Page();
  SchematicNetList list;
  SchematicNet* n = NewNamedNet(&list, "A");
  // Without the conflict flag the net is passed over and the result is 0.
  EXPECT_EQ(ReportNetNameConflicts(nullptr, &list), 0);
  n->flags |= kNetNameConflict;
  for (std::int32_t x : {10, 20, 30}) {
    NetMarkerPoint p;
    p.x = x;
    p.y = 5;
    // Every point owns its own duplicate of the page tower, which is why the point is moved into
    // the list below and not copied.
    p.page.reset(DuplicateTower(page));
    n->points.push_back(std::move(p));
  }
  EXPECT_EQ(ReportNetNameConflicts(reinterpret_cast<HWND>(1), &list), 1);
  const auto marked = Markers(page);
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked[0].text, "Net Name Conflict");
  Tower* box = GetChildTower(page, Type_InfoBoxHier);
  // The child tower must be stepped to its first box before the points can be read.
  ASSERT_TRUE(FindNextEntity(box));
  pl3::Point points[4]{};
  // There is room for four points, so a count of 3 shows that no extra point was added.
  EXPECT_EQ(GetInfoBoxPoints(box, points, 4), 3u);
  EXPECT_EQ(points[2].x, 30);
  ReleaseTower(&box);
  EXPECT_EQ(Reported(), (std::vector<std::string>{"Net Name Conflict"}));
  // A name conflict goes to the report and the marker only, unlike the port and widow problems,
  // which are logged too.
  EXPECT_TRUE(Logged().empty());
  FreeSchematicNetList(&list);
}

TEST_F(NetChecks, UnpackagedSymbolsAreMarkedButNotNetNameGraphics) {
  Tower* page = Page();
  Tower* u1 = Package("U1");
  // This symbol has a package. The two after it have none, but their types are exempt, so the
  // check still returns 1.
  Symbol(page, {{0, 0, "1"}}, u1);
  Symbol(page, {{0, 0, "1"}}, nullptr, false, pl3::kIdentityTransform, Type_NetNameGraphicSymbol);
  Symbol(page, {{0, 0, "1"}}, nullptr, false, pl3::kIdentityTransform, Type_SpecialFunctionSymbol);
  EXPECT_EQ(CheckAllSymbolsPackaged(schematic), 1);
  EXPECT_TRUE(Markers(page).empty());
  pl3::Transform at = pl3::kIdentityTransform;
  at.tx = 9000;
  at.ty = 8000;
  Symbol(page, {{0, 0, "1"}}, nullptr, false, at);
  // The result drops to 0 as soon as one ordinary symbol has no package.
  EXPECT_EQ(CheckAllSymbolsPackaged(schematic), 0);
  const auto marked = Markers(page);
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked[0].text, "Unpackaged Symbol");
  // The marker stands at the symbol's placement: the transform moves its pin from (0, 0) to (9000,
  // 8000).
  EXPECT_EQ(marked[0].at.x, 9000);
  EXPECT_EQ(marked[0].at.y, 8000);
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].text, "Unpackaged symbol.");
  EXPECT_EQ(Logged()[0].page, 1);
}

TEST_F(NetChecks, SingletonsOnSharedSupplyPinsAreDropped) {
  Tower* definition = Hold(InsertEmptyEntity(schematic, Type_PackageDefinition));
  const auto pin = [&](const char* number, int gates) {
    Tower* p = InsertEmptyEntity(definition, Type_PackagePin);
    Attribute(p, 1, number, 0);
    // One gate-name attribute is added for each gate that uses the pin. Pin 14 gets A and B and so
    // is shared; pin 1 gets only A.
    for (int g = 0; g < gates; ++g) Attribute(p, kAttributeGateName, g ? "B" : "A", 0);
    ReleaseTower(&p);
  };
  pin("14", 2);
  pin("1", 1);
  Tower* instance = Package("U1");
  // Links the placed package U1 to the definition, through which its pins can be looked up.
  const PackageDefinitionRefRecord ref{schematictest::Ref(definition)};
  Tower* r = InsertEntity(instance, sizeof ref, Type_PackageDefinitionRef, &ref);
  ReleaseTower(&r);
  SchematicNetList list;
  AddMember(NewAutoNamedNet(0, &list), "U1", "1");   // a widow
  // The designator is in lower case on purpose: it must still match the package U1.
  AddMember(NewAutoNamedNet(0, &list), "u1", "14");  // a shared pin alone: dropped
  SchematicNet* two = NewAutoNamedNet(0, &list);      // not alone: kept
  AddMember(two, "U1", "14"), AddMember(two, "U2", "3");
  // The schematic has no package U2, so nothing says that its pin 14 is shared, and the net stays.
  AddMember(NewAutoNamedNet(0, &list), "U2", "14");  // another package
  DropSharedPinSingletons(schematic, &list);
  // Only the second net is gone. The rest keep their original numbers, newest first, because no
  // renumbering is done here.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"N000004", "N000003", "N000001"}));
  FreeSchematicNetList(&list);
}

TEST_F(NetChecks, MarkersAreNumberedByPageThenLabelYThenX) {
  Tower* p1 = Page();
  Tower* p2 = Page();
  const auto box = [](const Tower* page, const char* text, std::uint32_t kind, std::int32_t x, std::int32_t y) {
    Tower* b = CreateInfoBox(page, text, kind);
    AddInfoBoxPoint(b, x, y);
    // The order depends on where the labels are, so each box has its label placed before the
    // numbering.
    PlaceInfoBoxLabel(b);
    ReleaseTower(&b);
  };
  box(p2, "a", 1, 0, 0);
  box(p1, "b", 1, 50, 10);
  box(p1, "c", 1, 10, 10);
  box(p1, "d", 1, 99, 5);
  box(p1, "e", 2, 0, 0);  // not an error marker
  NumberDrcMarkers(schematic);
  NumberDrcMarkers(schematic);  // again: the numbers are replaced, not added
  std::map<std::string, std::uint32_t> numbers;
  for (const Tower* p : {p1, p2})
    for (const auto& m : Markers(p)) numbers[m.text] = m.number;
  // Page 1 comes first: d has the smallest y (5), then c and b share y 10 and are ordered by x, 10
  // before 50. Marker a was made first but lies on page 2, so it gets 4. The 0 for e means that it
  // has no number.
  EXPECT_EQ(numbers, (std::map<std::string, std::uint32_t>{{"a", 4}, {"b", 3}, {"c", 2}, {"d", 1}, {"e", 0}}));
  Tower* boxes = GetChildTower(p1, Type_InfoBoxHier);
  while (boxes && FindNextEntity(boxes)) {
    Tower* n = GetChildTower(boxes, Type_DrcMarkerNumber);
    int count = 0;
    while (n && FindNextEntity(n)) ++count;
    ReleaseTower(&n);
    // Two numbering runs must not leave two number entities on one box. The box e has none, hence
    // "at most one".
    EXPECT_LE(count, 1);
  }
  ReleaseTower(&boxes);
}

TEST_F(NetChecks, GoesNowhereUnderAnOrphanOrWidowIsPruned) {
  Tower* page = Page();
  const auto box = [&](const char* text, std::int32_t x) {
    Tower* b = CreateInfoBox(page, text, 1);
    AddInfoBoxPoint(b, x, 0);
    ReleaseTower(&b);
  };
  // The boxes pair up by position: at x 10 and 20 the "Goes nowhere" marker shares its point with
  // an Orphan or a Widow and is removed, while the other marker stays.
  box("Goes nowhere", 10);
  box("Orphan", 10);
  box("Goes nowhere", 20);
  box("Widow", 20);
  box("Goes nowhere", 30);  // alone: stays
  box("Goes nowhere", 40);
  box("Unmatched port", 40);  // not a reason
  PruneGoesNowhereMarkers(schematic);
  std::vector<std::pair<std::string, std::int32_t>> left;
  for (const auto& m : Markers(page)) left.emplace_back(m.text, m.at.x);
  // Sorted by text and then x, so that the result does not depend on the order of the boxes on the
  // page.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::pair<std::string, std::int32_t>>{
                      {"Goes nowhere", 30}, {"Goes nowhere", 40}, {"Orphan", 10}, {"Unmatched port", 40}, {"Widow", 20}}));
}

// ---- Connectivity -------------------------------------------------------------------------

NetItem* Seg(std::uint32_t kind, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
             NetItem* next = nullptr) {
  // Both the item and its segment data are allocated here, and FreeNetItems releases them along
  // with any items chained through next. An item belongs to one list only.
  return new NetItem{kind, 0, new NetSegmentData{0, x1, y1, x2, y2}, next};
}

TEST(NetConnectivity, ItemsTouchAtEndsAndAlongStraightSegments) {
  struct Case {
    std::int32_t a[4], b[4];
    int touch;
  } cases[] = {
      {{0, 0, 10, 0}, {10, 0, 10, 10}, 1},   // shared end
      {{0, 0, 10, 0}, {5, 0, 5, 10}, 1},     // T on the horizontal
      {{0, 0, 0, 10}, {0, 10, 0, 20}, 1},    // vertical, end to end
      {{0, 0, 0, 10}, {-5, 4, 0, 4}, 1},     // end on the vertical
      {{0, 0, 10, 0}, {5, -5, 5, 5}, 0},     // crossing without an end on the other
      {{0, 0, 10, 0}, {11, 0, 20, 0}, 0},    // a gap
      {{0, 0, 10, 10}, {5, 5, 5, 20}, 0},    // on a slanted wire but not an end
      {{0, 0, 10, 10}, {10, 10, 5, 20}, 1},  // slanted, shared end
      {{3, 3, 3, 3}, {0, 3, 9, 3}, 1},       // zero length on a wire
  };
  for (const Case& c : cases) {
    // One item is a wire and the other a bus, so the cases also show that touching is decided by
    // position and not by equal kinds.
    NetItem* a = Seg(kNetItemWire, c.a[0], c.a[1], c.a[2], c.a[3]);
    NetItem* b = Seg(kNetItemBus, c.b[0], c.b[1], c.b[2], c.b[3]);
    EXPECT_EQ(ItemsTouch(a, b), c.touch) << c.a[0] << "," << c.a[1] << " " << c.b[0] << "," << c.b[1];
    // Each case is tried both ways round, since the end that makes the contact may belong to
    // either item.
    EXPECT_EQ(ItemsTouch(b, a), c.touch);
    FreeNetItems(a);
    FreeNetItems(b);
  }
}

TEST(NetConnectivity, ItemEndOnWire) {
  NetItem* wire = Seg(kNetItemWire, 0, 0, 10, 0);
  PinItemData* pin = new PinItemData{0, 0, 10, 0, "U1", "1", -1};
  // The item lives on the stack and only borrows its data, so the pin is deleted by hand and
  // FreeNetItems is not used on it.
  NetItem pinItem{kNetItemPin, 0, pin, nullptr};
  EXPECT_EQ(ItemEndOnWire(wire, &pinItem), 1);
  pin->x = 5;  // a pin along the wire is no end
  EXPECT_EQ(ItemEndOnWire(wire, &pinItem), 0);
  delete pin;
  NetLabelData label{5, 0, "CLK"};
  NetItem labelItem{kNetItemNetName, 0, &label, nullptr};
  EXPECT_EQ(ItemEndOnWire(wire, &labelItem), 1);  // a net name anywhere along it
  label.y = 1;
  EXPECT_EQ(ItemEndOnWire(wire, &labelItem), 0);
  // An IO port follows the rule for pins and not the one for net names: halfway along the wire, at
  // x 5, it does not count, while at the end, x 0, it does.
  NetLabelData port{5, 0, ""};
  NetItem portItem{kNetItemIoPort, 0, &port, nullptr};
  EXPECT_EQ(ItemEndOnWire(wire, &portItem), 0);
  port.x = 0;
  EXPECT_EQ(ItemEndOnWire(wire, &portItem), 1);
  NetItem* other = Seg(kNetItemWire, 5, 5, 10, 0);
  EXPECT_EQ(ItemEndOnWire(wire, other), 1);
  // Its end (5, 0) lies in the middle of the wire. ItemsTouch accepts such a T, but here two wires
  // must share an end.
  NetItem* crossing = Seg(kNetItemWire, 5, 5, 5, 0);
  EXPECT_EQ(ItemEndOnWire(wire, crossing), 0);
  FreeNetItems(wire);
  FreeNetItems(other);
  FreeNetItems(crossing);
}

TEST(NetConnectivity, WireEndOnBus) {
  // The list holds a bus along x 0 and a wire that none of the others meets; only the bus can make
  // the result 1.
  NetItem* items = Seg(kNetItemBus, 0, 0, 0, 100, Seg(kNetItemWire, 50, 50, 60, 50));
  // The ends of a and b meet at (0, 40), on the bus. Those of b and c meet at (10, 40), ten units
  // off it, and a and c share no end.
  NetItem* a = Seg(kNetItemWire, -10, 40, 0, 40);
  NetItem* b = Seg(kNetItemWire, 0, 40, 10, 40);
  NetItem* c = Seg(kNetItemWire, 10, 40, 10, 60);
  EXPECT_EQ(WireEndOnBus(a, b, items), 1);  // they meet on the bus
  EXPECT_EQ(WireEndOnBus(b, c, items), 0);  // they meet off it
  EXPECT_EQ(WireEndOnBus(a, c, items), 0);  // they do not meet
  FreeNetItems(items);
  FreeNetItems(a);
  FreeNetItems(b);
  FreeNetItems(c);
}

// Gives one number per segment in the order of the input, so that expected floods can be written
// as a row of 0 and 1.
std::vector<int> Marks(const std::vector<FloodSegment>& s) {
  std::vector<int> out;
  for (const FloodSegment& f : s) out.push_back(f.marked);
  return out;
}

TEST(NetConnectivity, FloodFollowsEndsAndStopsAtBlockers) {
  // A cross of four arms at (10, 0), a tail beyond the right arm, a loose wire.
  std::vector<FloodSegment> segments = {
      {0, 0, 10, 0, 0}, {10, 0, 20, 0, 0}, {10, -10, 10, 0, 0}, {10, 0, 10, 10, 0},
      {20, 0, 30, 0, 0}, {40, 0, 50, 0, 0}, {30, 0, 30, 0, 0},
  };
  // All but the loose wire at index 5 are reached, including the last segment, which has no length
  // and sits at the end of the tail.
  FloodConnectSegments(0, 0, segments.data(), segments.size(), nullptr, 0);
  EXPECT_EQ(Marks(segments), (std::vector<int>{1, 1, 1, 1, 1, 0, 1}));
  // The marks are both input and output, so they are cleared between floods.
  for (auto& s : segments) s.marked = 0;
  // A blocker along the line through x = 20 stops the flood at (20, 0).
  const FloodSegment wall{20, -50, 20, 50, 0};
  FloodConnectSegments(0, 0, segments.data(), segments.size(), &wall, 1);
  // The right arm (index 1) is still marked, because the flood enters it at (10, 0) and is stopped
  // only at its far end. The tail behind that point is not reached.
  EXPECT_EQ(Marks(segments), (std::vector<int>{1, 1, 1, 1, 0, 0, 0}));
  for (auto& s : segments) s.marked = 0;
  // A blocker's end stops it too; starting on a blocker marks nothing.
  const FloodSegment stub{10, 10, 99, 99, 0};
  FloodConnectSegments(0, 0, segments.data(), segments.size(), &stub, 1);
  // The blocker's end is at (10, 10), the outer end of the last arm. Nothing lies beyond it, so
  // the marks equal those of the flood without blockers.
  EXPECT_EQ(Marks(segments), (std::vector<int>{1, 1, 1, 1, 1, 0, 1}));
  for (auto& s : segments) s.marked = 0;
  FloodConnectSegments(20, 0, segments.data(), segments.size(), &wall, 1);
  EXPECT_EQ(Marks(segments), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
  // Marked segments are not walked again.
  segments[1].marked = 1;
  FloodConnectSegments(0, 0, segments.data(), segments.size(), nullptr, 0);
  // The right arm was marked beforehand and so is not crossed, which leaves the tail at indices 4
  // and 6 unmarked; its own 1 is the one set by the test.
  EXPECT_EQ(Marks(segments), (std::vector<int>{1, 1, 1, 1, 0, 0, 0}));
}

TEST(NetConnectivity, AHundredThousandWireChainFloodsWithoutOverflow) {
  constexpr std::uint32_t n = 100000;
  std::vector<FloodSegment> chain;
  chain.reserve(n);
  // Listed backwards, so that every step finds its next wire at the far end.
  for (std::uint32_t i = 0; i < n; ++i) {
    // The first wire listed starts at x 999990 and the last one at x 0, where the flood begins.
    const std::int32_t x = static_cast<std::int32_t>(n - 1 - i) * 10;
    chain.push_back({x, 0, x + 10, 0, 0});
  }
  // A flood that called itself once for every wire would be 100,000 calls deep here, so this
  // guards the stack as well as the result.
  FloodConnectSegments(0, 0, chain.data(), n, nullptr, 0);
  std::uint32_t marked = 0;
  // Each mark is 0 or 1, so the sum is the number of wires reached.
  for (const FloodSegment& s : chain) marked += s.marked;
  EXPECT_EQ(marked, n);
}

}  // namespace
