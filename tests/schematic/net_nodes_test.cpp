/*
 * Checks the pieces that turn schematic content into net data: splitting pin texts into net
 * members and pre-route pairs, joining listed pins to a named net, grouping numbers under names,
 * and building the item list of a page. The first tests need no page; they build pin items by hand
 * and pass no page tower. The item list tests lay objects on a fixture page, call BuildNetItemList
 * and compare a flattened copy of the list. Lists and maps are plain linked structures that the
 * caller frees, so each test releases what it was given once its checks are done.
 */
#include "schematic/net_nodes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "net_fixture.h"
#include "schematic/gate_lists.h"
#include "schematic/net_build.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Keeps the order of the members, so comparisons also check that new pins are appended.
std::vector<std::string> Pins(const SchematicNet& net) {
  std::vector<std::string> out;
  for (const SchematicNetMember& m : net.members) out.push_back(m.pin);
  return out;
}

// Gathers pairs from each map node whose key matches, so it works whether a designator has one
// node or several. The key comparison here is case-sensitive.
Pairs PairsOf(const NamePairMap* map, const char* key) {
  Pairs out;
  for (; map; map = map->next) {
    if (std::string(map->key) != key) continue;
    for (std::uint32_t i = 0; i < map->count; ++i) out.emplace_back(map->pairs[i].first, map->pairs[i].second);
  }
  return out;
}

// Makes a single unvisited item with no successor. It only points at the caller's data, which must
// outlive it, and neither may be given to FreeNetItems.
NetItem PinItem(PinItemData* data) { return NetItem{kNetItemPin, 0, data, nullptr}; }

// ---- Pin labels -----------------------------------------------------------------------

TEST(PinLabels, EachTextGivesItsMembersAndPreRoutePairs) {
  struct Case {
    const char* text;
    std::vector<std::string> members;
    Pairs pairs;
  } cases[] = {
      {"7", {"7"}, {}},
      {"", {""}, {}},  // a text without separators is one member, even empty
      {"1,2=3", {"1", "2", "3"}, {{"2", "3"}}},
      {"a=b=c", {"a", "b", "c"}, {{"a", "b"}, {"b", "c"}}},
      {"=5", {"5"}, {{"", "5"}}},
      {"1,2,3", {"1", "2", "3"}, {}},
      {"4=5", {"4", "5"}, {{"4", "5"}}},
      // Bad input: no empty member, no read past the text.
      {"=", {}, {{"", ""}}},
      {"1,,2", {"1", "2"}, {}},
      {"a=b=", {"a", "b"}, {{"a", "b"}, {"b", ""}}},
      {",=,", {}, {{"", ""}}},
      {"x,=y", {"x", "y"}, {{"", "y"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The first two numbers differ so that a mix-up would show: 33, the second, must come back as
    // value1.
    PinItemData data{30, 33, 100, -200, "U7", c.text, -1};
    const NetItem item = PinItem(&data);
    SchematicNet net;
    NamePairMap* map = nullptr;
    AddPinNetMembers(nullptr, &net, &item, &map);
    EXPECT_EQ(Pins(net), c.members);
    // An empty side of "=" stays in the pair but makes no member. "a=b=" gives members a and b,
    // yet pairs (a, b) and (b, empty); the middle text serves as the right side of one pair and
    // the left side of the next.
    EXPECT_EQ(PairsOf(map, "U7"), c.pairs);
    for (const SchematicNetMember& m : net.members) {
      EXPECT_EQ(m.designator, "U7");
      EXPECT_EQ(m.value1, 33u);
      EXPECT_EQ(m.x, 100);
      EXPECT_EQ(m.y, -200);
    }
    FreeNamePairMap(map);
  }
}

TEST(PinLabels, MembersAppendAndPairsCollectUnderEachDesignator) {
  PinItemData u1{1, 2, 0, 0, "U1", "1=2", -1}, u2{3, 4, 5, 5, "U2", "8=9,10", -1};
  const NetItem a = PinItem(&u1), b = PinItem(&u2);
  SchematicNet net;
  // The net starts with a member already in it, to show that adding pins leaves earlier ones in
  // place and in front.
  net.members.push_back({});
  net.members.back().pin = "old";
  NamePairMap* map = nullptr;
  AddPinNetMembers(nullptr, &net, &a, &map);
  AddPinNetMembers(nullptr, &net, &b, &map);
  EXPECT_EQ(Pins(net), (std::vector<std::string>{"old", "1", "2", "8", "9", "10"}));
  EXPECT_EQ(PairsOf(map, "U1"), (Pairs{{"1", "2"}}));
  // In "8=9,10" the comma ends the chain, so 10 becomes a member without a pair.
  EXPECT_EQ(PairsOf(map, "U2"), (Pairs{{"8", "9"}}));
  FreeNamePairMap(map);
}

TEST(GlobalNetPins, EntriesJoinTheNetOfTheNameMadeWhenMissing) {
  SchematicNetList list;
  AddGlobalNetPinMembers(&list, "VCC", "U1", "7,14");
  ASSERT_NE(list.first, nullptr);
  EXPECT_EQ(list.first->name, "VCC");
  EXPECT_EQ(list.first->flags, 0u);
  EXPECT_EQ(list.first->next, nullptr);
  ASSERT_EQ(list.first->members.size(), 2u);
  EXPECT_EQ(list.first->members[0].designator, "U1");
  EXPECT_EQ(list.first->members[0].pin, "7");
  EXPECT_EQ(list.first->members[1].pin, "14");
  // Members made from a list of entries have no pin item behind them, hence no page and a zero
  // value1.
  EXPECT_EQ(list.first->members[1].page, nullptr);
  EXPECT_EQ(list.first->members[1].value1, 0u);
  // The name is found without regard to case; a list without entries adds nothing.
  AddGlobalNetPinMembers(&list, "vcc", "U2", "=3");
  AddGlobalNetPinMembers(&list, "GND", "U2", ",=,");
  AddGlobalNetPinMembers(&list, "GND", "U2", "");
  // Neither GND call yields a member, so no GND net may appear. Together with the pins check
  // below, which finds VCC still first, this covers both ends of the list.
  EXPECT_EQ(list.first->next, nullptr);
  EXPECT_EQ(Pins(*list.first), (std::vector<std::string>{"7", "14", "3"}));
  FreeSchematicNetList(&list);
}

// ---- Named number sets --------------------------------------------------------------------

std::vector<std::pair<std::string, std::vector<std::int32_t>>> Groups(const NamedNumberSet* list) {
  std::vector<std::pair<std::string, std::vector<std::int32_t>>> out;
  for (; list; list = list->next) out.emplace_back(list->name, list->numbers);
  return out;
}

// Names match without regard to case and keep their first spelling; groups are sorted by name and
// numbers ascend within each. A number already in all groups of its name opens a new group ahead
// of them. Adding 1, 1, 2, 1 gives {1}; {1}{1}; {1,2}{1}; then {1}{1,2}{1}.
TEST(NamedNumberSets, NumbersGoInOrderIntoTheFirstGroupWithoutThem) {
  using G = std::vector<std::pair<std::string, std::vector<std::int32_t>>>;
  struct Case {
    std::vector<std::pair<const char*, std::int32_t>> adds;
    G groups;
  } cases[] = {
      {{{"D", 5}, {"D", 5}}, {{"D", {5}}, {"D", {5}}}},
      {{{"D", 3}, {"D", 1}, {"D", 2}, {"D", 9}}, {{"D", {1, 2, 3, 9}}}},
      {{{"D", 1}, {"d", 0}, {"A", 4}}, {{"A", {4}}, {"D", {0, 1}}}},
      {{{"D", 1}, {"D", 1}, {"D", 2}, {"D", 1}}, {{"D", {1}}, {"D", {1, 2}}, {"D", {1}}}},
      {{{"D", -1}, {"D", -7}}, {{"D", {-7, -1}}}},
  };
  for (const Case& c : cases) {
    NamedNumberSet* list = nullptr;
    // The returned head must replace the old one, since a new group can go in at the front.
    for (const auto& [name, number] : c.adds) list = AddToNamedIntSet(list, name, number);
    EXPECT_EQ(Groups(list), c.groups);
    FreeNamedNumberSets(list);
  }
}

// ---- Item lists ---------------------------------------------------------------------------

class NetItems : public nettest::NetFixture {
 protected:
  // A flat copy of one item that stays valid after the list is freed.
  struct Seen {
    std::uint32_t kind;
    std::int32_t x, y;
    std::string text;
    bool operator==(const Seen&) const = default;
  };
  static std::vector<Seen> Describe(const NetItem* items) {
    std::vector<Seen> out;
    for (const NetItem* i = items; i; i = i->next) {
      EXPECT_EQ(i->visited, 0u);
      switch (i->kind) {
        case kNetItemWire:
        // Segments are reduced to x1 and y2, a mix of both ends, so the page tests give their
        // segments distinct values there.
        case kNetItemBus: out.push_back({i->kind, SegmentOf(i)->x1, SegmentOf(i)->y2, ""}); break;
        case kNetItemPin: out.push_back({i->kind, PinOf(i)->x, PinOf(i)->y, PinOf(i)->designator + ":" + PinOf(i)->pinText}); break;
        default: out.push_back({i->kind, LabelOf(i)->x, LabelOf(i)->y, LabelOf(i)->text}); break;
      }
    }
    return out;
  }
};

// A null page is accepted and gives the same null list as an empty one.
TEST_F(NetItems, EmptyPageGivesNoList) {
  Tower* page = Page();
  EXPECT_EQ(BuildNetItemList(page, 1), nullptr);
  EXPECT_EQ(BuildNetItemList(nullptr, 1), nullptr);
}

TEST_F(NetItems, LabelsPortsAndSegmentsComeInReverseStoreOrder) {
  Tower* page = Page();
  Attribute(page, LocatorKind_NetName, "CLK", 41);
  Attribute(page, LocatorKind_NetName, "RESET", 42);
  Attribute(page, LocatorKind_NamedIOPort, "PORTNAME", 43);
  // The last argument is the id of the attribute that supplies the text; the IO port below passes
  // 0 and ends up with empty text.
  Locator(page, LocatorKind_NetName, 10, 20, 41);
  Locator(page, LocatorKind_GraphicNetName, 30, 40, 42);  // shows the Net Name it names
  Locator(page, LocatorKind_IOPort, 50, 60, 0);
  Locator(page, LocatorKind_NamedIOPort, 70, 80, 43);
  Locator(page, LocatorKind_Value, 1, 1, 0);  // no item
  Segment(page, Type_Wire, 0, 0, 0, 100);
  Segment(page, Type_Wire, 5, 0, 5, 105);
  Segment(page, Type_Bus, 9, 0, 9, 109);
  NetItem* items = BuildNetItemList(page, 1);
  // The store lists codes ascending, each code newest first; the list is the reverse.
  const std::vector<Seen> expected = {
      {kNetItemBus, 9, 109, ""},
      {kNetItemWire, 0, 100, ""},
      {kNetItemWire, 5, 105, ""},
      {kNetItemNetName, 10, 20, "CLK"},
      {kNetItemNetName, 30, 40, "RESET"},
      {kNetItemIoPort, 50, 60, ""},
      {kNetItemNamedIoPort, 70, 80, "PORTNAME"},
  };
  EXPECT_EQ(Describe(items), expected);
  FreeNetItems(items);
}

TEST_F(NetItems, PinsOfPackagedSymbolsAtTheirWorldPoints) {
  Tower* page = Page();
  Tower* u1 = Package("U1");
  Tower* u2 = Package("U2");
  pl3::Transform shifted = pl3::kIdentityTransform;
  shifted.tx = 1000;
  shifted.ty = 2000;
  // The shift takes (10, 20) to (1010, 2020). The third pin, flagged false, gives no item.
  Symbol(page, {{10, 20, "1"}, {30, 40, "2,3=4"}, {50, 60, "9", false}}, u1, false, shifted);
  // Mirrored about the middle of its pins (x -> 7 - x), then turned a
  // quarter: (x, y) -> (7 - x, y) -> (y, x - 7) + (500, 0).
  pl3::Transform turned{0, -pl3::kFixedOne, pl3::kFixedOne, 0, 500, 0};
  // Pin A at (7, 3) mirrors to (0, 3) and lands at (503, 0); the pin at (0, 0) mirrors to (7, 0)
  // and lands at (500, -7). A null number gives an empty pin text, not a missing pin.
  Symbol(page, {{7, 3, "A"}, {0, 0, nullptr}}, u2, true, turned);
  Symbol(page, {{1, 1, "X"}}, nullptr);                                              // unpackaged
  // These two carry a package, but their symbol types are passed over when pins are collected.
  Symbol(page, {{2, 2, "Y"}}, u1, false, pl3::kIdentityTransform, Type_SpecialFunctionSymbol);
  Symbol(page, {{3, 3, "Z"}}, u1, false, pl3::kIdentityTransform, Type_NetNameGraphicSymbol);
  // Leaves one item for the build without pins below, so that its list is not simply empty.
  Segment(page, Type_Wire, 0, 0, 10, 0);
  NetItem* items = BuildNetItemList(page, 1);
  std::vector<Seen> pins;
  for (const Seen& s : Describe(items))
    if (s.kind == kNetItemPin) pins.push_back(s);
  // Symbols and their pins newest first in the store: reversed in the list.
  const std::vector<Seen> expected = {
      {kNetItemPin, 1010, 2020, "U1:1"},
      {kNetItemPin, 1030, 2040, "U1:2,3=4"},
      {kNetItemPin, 503, 0, "U2:A"},
      {kNetItemPin, 500, -7, "U2:"},
  };
  EXPECT_EQ(pins, expected);
  FreeNetItems(items);
  // Without pins wanted the symbols give nothing.
  items = BuildNetItemList(page, 0);
  const std::vector<Seen> bare = Describe(items);
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_EQ(bare[0].kind, kNetItemWire);
  FreeNetItems(items);
}

TEST_F(NetItems, UnpackagedSymbolAndTwoWiresGiveTheTwoWires) {
  Tower* page = Page();
  Symbol(page, {{1, 1, "1"}, {2, 2, "2"}}, nullptr);
  Segment(page, Type_Wire, 0, 0, 10, 0);
  Segment(page, Type_Wire, 10, 0, 10, 10);
  NetItem* items = BuildNetItemList(page, 1);
  std::size_t n = 0;
  for (const NetItem* i = items; i; i = i->next, ++n) EXPECT_EQ(i->kind, kNetItemWire);
  EXPECT_EQ(n, 2u);
  FreeNetItems(items);
}

TEST_F(NetItems, PinMembersCarryTheirPage) {
  Tower* page = Page();
  Symbol(page, {{4, 5, "3=4"}}, Package("U9"));
  NetItem* items = BuildNetItemList(page, 1);
  ASSERT_NE(items, nullptr);
  SchematicNetList list;
  SchematicNet* net = NewAutoNamedNet(0, &list);
  // The pairs go into the list's own map, so there is no separate FreeNamePairMap call here.
  AddPinNetMembers(page, net, items, &list.preRoutes);
  ASSERT_EQ(net->members.size(), 2u);
  for (const SchematicNetMember& m : net->members) {
    ASSERT_NE(m.page, nullptr);
    EXPECT_EQ(GetPageNumber(m.page.get()), 1u);
    EXPECT_EQ(m.designator, "U9");
    // Relies on the symbol's single pin being the head item, as nothing else is on the page, and
    // must run before the items are freed.
    EXPECT_EQ(m.value1, PinOf(items)->pin);
  }
  EXPECT_EQ(PairsOf(list.preRoutes, "U9"), (Pairs{{"3", "4"}}));
  FreeSchematicNetList(&list);
  FreeNetItems(items);
}

}  // namespace
