/*
 * Checks how a net's nodes are tracked as joined or still apart, and how nets and designators are
 * looked up by text or number. Each net holds a list of parents, one per node, and nodes that
 * reach the same root count as connected. The early tests write such lists word by word and read
 * back the parents or the unrouted count. The copper tests first give the nets a fresh list, since
 * AddNet alone leaves them without one, then lay pads, tracks and vias and let a flood from the
 * pads join nodes. The last tests cover the name lookups, before and after a netlist exists.
 */
#include "drc/net_connectivity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/frame_hub_seams.h"
#include "app/startup_seams.h"
#include "drc/net_names.h"
#include "edit/placing_seams.h"
#include "objects/payload_access.h"
#include "tests/drc/drc_fixture.h"

namespace {

using namespace drctest;

class NetConnectivity : public NetlistTest {};

// ---- Sub Net lists ------------------------------------------------------------------------

TEST_F(NetConnectivity, InitResetsTheGroupsDropsRatsnestLinesAndJoinsConnectionRecords) {
  Tower* net = AddNet("N1", 1, 5);
  // The payload is the node count, then one parent per slot from 0 to that count, so 5 nodes take
  // 7 words. Here nodes 1 to 5 all have parent 1. If initialising kept this list, the unrouted
  // count below would be 0 instead of 2.
  AddWords(net, Type_SubNetList, {5, 0, 1, 1, 1, 1, 1});  // all joined before
  AddWords(net, Type_RatsNestInfo, {1, 2, 3, 4});
  AddWords(net, Type_RatsNestInfo, {5, 6, 7, 8});
  AddWords(net, kTypeNetConnection, {5, 2});
  AddWords(net, kTypeNetConnection, {5, 3});   // a second record on node 5 keeps the first join
  AddWords(net, kTypeNetConnection, {9, 1});   // a node the net does not have: ignored
  InitNetConnectivity(design);

  EXPECT_EQ(Count(net, Type_RatsNestInfo), 0u);
  const auto parents = Parents(net);
  // Six entries for five nodes: slot 0 belongs to no node, which lets a node number index the list
  // directly.
  ASSERT_EQ(parents.size(), 6u);
  EXPECT_EQ(parents[5], 2u);  // the record joining 5 and 2 makes 2 the parent of 5
  EXPECT_EQ(parents[1], 1u);
  EXPECT_EQ(parents[4], 4u);
  // Three groups need two more connections. Node 3 shares a group with 2 although no record names
  // that pair; both were joined to 5.
  EXPECT_EQ(CountUnroutedConnections(net), 2);  // {1}, {2, 3, 5}, {4}
}

TEST_F(NetConnectivity, InitGivesAMissingOrDamagedListTheIdentityOverTheNodes) {
  Tower* missing = AddNet("A", 1, 3);
  Tower* damaged = AddNet("B", 2, 2);
  // A count of 900 would need 902 words and the payload has 4, so the list must be rejected before
  // any parent is read.
  AddWords(damaged, Type_SubNetList, {900, 0, 1, 2});  // its count runs past the payload
  InitNetConnectivity(design);
  EXPECT_EQ(Parents(missing), (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(Parents(damaged), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(Count(damaged, Type_SubNetList), 1u);  // the damaged list is gone, not shadowed
}

TEST_F(NetConnectivity, InitOfOneNetLeavesTheOthers) {
  Tower* a = AddNet("A", 1, 2);
  Tower* b = AddNet("B", 2, 2);
  AddWords(a, Type_SubNetList, {2, 0, 1, 1});
  AddWords(b, Type_SubNetList, {2, 0, 1, 1});
  InitNetConnectivityOfNet(2);
  // Net 1 keeps its joined list, hence 0, while net 2 is back to two separate nodes, hence 1.
  EXPECT_EQ(CountUnroutedConnections(a), 0);
  EXPECT_EQ(CountUnroutedConnections(b), 1);
}

TEST_F(NetConnectivity, UnroutedCountsAndDamagedListsCountAsMissing) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> list;  // empty: no list at all
    // Groups minus one, or -1 for a list that can't be used. In the chain case node 3 leads to 2
    // and then 1, and node 4 is its own root: two groups, so 1. For the largest count, count + 2
    // wraps to 1 in 32 bits, so a length check added up in that width would let it through.
    int unrouted;
  } cases[] = {
      {"three separate nodes", {3, 0, 1, 2, 3}, 2},
      {"all joined", {3, 0, 1, 1, 1}, 0},
      {"joined through a chain of parents", {4, 0, 1, 1, 2, 4}, 1},
      {"one node", {1, 0, 1}, 0},
      {"no nodes", {0, 0}, 0},
      {"no list", {}, -1},
      {"count past the payload", {1000, 0, 1, 2}, -1},
      {"the largest count", {0xFFFFFFFFu, 0, 1}, -1},
      {"a parent above the count", {3, 0, 1, 7, 3}, -1},
      {"parents in a loop", {3, 0, 2, 1, 3}, -1},
  };
  std::uint32_t number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tower* net = AddNet(c.name, number++, 3);
    if (!c.list.empty()) AddWords(net, Type_SubNetList, c.list);
    EXPECT_EQ(CountUnroutedConnections(net), c.unrouted);
    // A result of -1 must not read as routed: a net with a missing or damaged list gives 0 here,
    // the same as one with open connections.
    EXPECT_EQ(IsNetFullyRouted(net), c.unrouted == 0 ? 1 : 0);
  }
}

TEST_F(NetConnectivity, UniteMakesTheSmallerRootTheRootOfBoth) {
  Tower* net = AddNet("N", 1, 6);
  AddWords(net, Type_SubNetList, {6, 0, 1, 2, 3, 4, 5, 6});
  SubNetList list;
  ASSERT_TRUE(ReadSubNetList(net, &list));
  EXPECT_EQ(UniteNodes(list, 6, 4), 1);
  // Node 4 is already the root of 6, so this leaves the chain 6 to 4 to 2. Flattening later points
  // 6 straight at 2, which is why slots 4 and 6 both hold 2 at the end.
  EXPECT_EQ(UniteNodes(list, 4, 2), 1);
  EXPECT_EQ(UniteNodes(list, 6, 2), 0);  // already together
  EXPECT_EQ(UniteNodes(list, 7, 1), 0);  // no node 7
  EXPECT_EQ(FindSubNetRoot(list, 6), 2u);
  FlattenSubNets(list);
  // The parents are read from the net itself, so the changes made through the list must have
  // reached its payload without a separate store step.
  EXPECT_EQ(Parents(net), (std::vector<std::uint32_t>{0, 1, 2, 3, 2, 5, 2}));
}

TEST_F(NetConnectivity, PreparingALoadedBoardMendsListsAndKeepsSoundOnes) {
  Tower* sound = AddNet("A", 1, 3);
  AddWords(sound, Type_SubNetList, {3, 0, 1, 1, 3});
  Tower* looped = AddNet("B", 2, 2);
  // Nodes 1 and 2 name each other as parent, so following them never reaches a root. The list is
  // replaced by the identity, while the sound one above keeps its join of 1 and 2.
  AddWords(looped, Type_SubNetList, {2, 0, 2, 1});
  Tower* missing = AddNet("C", 3, 2);
  PrepareDesignConnectivity(design);
  EXPECT_EQ(Parents(sound), (std::vector<std::uint32_t>{0, 1, 1, 3}));
  EXPECT_EQ(Parents(looped), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(Parents(missing), (std::vector<std::uint32_t>{0, 1, 2}));
}

// ---- Copper ---------------------------------------------------------------------------------

TEST_F(NetConnectivity, CopperJoinsPadsOfTheNetThroughTracksAndVias) {
  Tower* net = AddNet("SIG", 7, 4);
  Tower* other = AddNet("GND", 8, 4);
  InitNetConnectivity(design);
  PutPad(1, M, M, 20000, 7, 1);
  PutPad(1, 2 * M, M, 20000, 7, 2);
  PutTrack(1, M, M, 2 * M, M, 5000);  // pads 1 and 2 on top
  PutTrack(1, 2 * M, M, 2 * M, 2 * M, 5000);
  PutVia(2 * M, 2 * M, 10000, 20000);
  PutTrack(32, 2 * M, 2 * M, 3 * M, 2 * M, 5000);
  PutPad(32, 3 * M, 2 * M, 20000, 7, 3);  // pad 3 on the bottom, through the via
  PutPad(1, 5 * M, 5 * M, 20000, 7, 4);   // pad 4 on its own
  PutPad(1, M + 500000, M, 20000, 8, 4);  // a pad of another net on the track
  PutPad(1, 6 * M, 6 * M, 20000, 8, 3);

  // The result counts joins made, not groups: four separate nodes, less the joins that bring 2 and
  // 3 to node 1, leave two groups and so one unrouted connection.
  EXPECT_EQ(UpdateNetConnectivity(7, nullptr), 2);
  EXPECT_EQ(Parents(net), (std::vector<std::uint32_t>{0, 1, 1, 1, 4}));
  EXPECT_EQ(CountUnroutedConnections(net), 1);
  EXPECT_EQ(CountUnroutedConnections(other), 3);  // untouched
  EXPECT_EQ(UpdateNetConnectivity(7, nullptr), 0);  // nothing more to join
  for (DRCCell* head : DRCBins.layers) EXPECT_EQ(head, nullptr);  // the index is freed
}

TEST_F(NetConnectivity, OnlyPadsWithinTheBoxStartAFlood) {
  Tower* net = AddNet("SIG", 7, 2);
  InitNetConnectivity(design);
  PutPad(1, M, M, 20000, 7, 1);
  PutPad(1, 2 * M, M, 20000, 7, 2);
  PutTrack(1, M, M, 2 * M, M, 5000);
  const pl3::Box far{5 * M, 5 * M, 6 * M, 6 * M};
  EXPECT_EQ(UpdateNetConnectivity(7, &far), 0);
  EXPECT_EQ(CountUnroutedConnections(net), 1);
  // The box holds pad 2's centre but not pad 1's. Pad 1 is joined all the same, because the box
  // limits where a flood starts and not how far it runs.
  const pl3::Box aroundPad2{2 * M - 10, M - 10, 2 * M + 10, M + 10};
  EXPECT_EQ(UpdateNetConnectivity(7, &aroundPad2), 1);
  EXPECT_EQ(CountUnroutedConnections(net), 0);
}

TEST_F(NetConnectivity, CopperThatDoesNotConductJoinsNothing) {
  Tower* net = AddNet("SIG", 7, 4);
  InitNetConnectivity(design);
  // Pads 1 and 2 both touch only an unplated hole; pads 3 and 4 only a keepout.
  PutPad(1, M, M, 20000, 7, 1);
  PutPad(1, M + 100000, M, 20000, 7, 2);
  PutRecord(Type_Hole, Hole(M + 50000, M, 40000, 40000, 0));
  PutPad(1, 3 * M, M, 20000, 7, 3);
  PutPad(1, 3 * M + 100000, M, 20000, 7, 4);
  PutPolygon(Type_PolygonViaKeepout, 1, {{3 * M, M - 50000}, {3 * M + 100000, M - 50000}, {3 * M + 50000, M + 50000}});
  EXPECT_EQ(UpdateNetConnectivity(7, nullptr), 0);
  // Four nodes still form four groups. The pads of each pair are 100000 apart, so a join here
  // could come from nothing but the hole or the keepout.
  EXPECT_EQ(CountUnroutedConnections(net), 3);
}

TEST_F(NetConnectivity, UpdateNeedsTheNetAndTheDisplayList) {
  AddNet("SIG", 7, 2);
  EXPECT_EQ(UpdateNetConnectivity(99, nullptr), -1);
  void* display = window->Display;
  window->Display = nullptr;
  // Net 7 exists, so the missing display list alone causes this -1. That value keeps an update
  // that could not run apart from 0, which means nothing was left to join.
  EXPECT_EQ(UpdateNetConnectivity(7, nullptr), -1);
  window->Display = display;
}

TEST_F(NetConnectivity, NetZeroRecomputesEveryNetFromCopper) {
  Tower* a = AddNet("A", 1, 3);
  Tower* b = AddNet("B", 2, 2);
  InitNetConnectivity(design);
  // One track joins A's first two pads and B's first (copper joining two
  // nets); a second joins B's pads. Each net floods that copper for itself.
  PutPad(1, M, M, 20000, 1, 1);
  PutPad(1, 2 * M, M, 20000, 1, 2);
  PutPad(1, M + 500000, M, 20000, 2, 1);
  PutTrack(1, M, M, 2 * M, M, 5000);
  PutPad(1, M + 500000, 2 * M, 20000, 2, 2);
  PutTrack(1, M + 500000, M, M + 500000, 2 * M, 5000);
  PutPad(1, 5 * M, 5 * M, 20000, 1, 3);
  // Net number 0 stands for all nets, and the result is the total over them: one join in A (1 with
  // 2) and one in B (1 with 2). A's third pad touches no copper, so A keeps one unrouted
  // connection.
  EXPECT_EQ(UpdateNetConnectivity(0, nullptr), 2);
  EXPECT_EQ(CountUnroutedConnections(a), 1);
  EXPECT_EQ(CountUnroutedConnections(b), 0);
  EXPECT_EQ(Parents(a), (std::vector<std::uint32_t>{0, 1, 1, 3}));
}

// ---- Names ----------------------------------------------------------------------------------

TEST_F(NetConnectivity, NetNamesByNumberAndNumbersByName) {
  // These three checks have to come before the first AddNet, after which the design has a netlist
  // group.
  EXPECT_EQ(GetNetNameFromId(3), nullptr);  // no netlist
  EXPECT_STREQ(GetNetNameOrUnknown(3), "Unknown net");
  EXPECT_EQ(HasNetHierGroup(design), 0);
  // Added ahead of GND under the same number, so the lookup of 3 has to go on past an entry
  // without a name.
  AddNet(nullptr, 3, 0);   // a number without a name is passed over
  AddNet("GND", 3, 0);
  AddNet("VCC", 4, 0);
  AddNet("NEW", 0, 0);     // a name without a number
  EXPECT_EQ(HasNetHierGroup(design), 1);
  EXPECT_STREQ(GetNetNameFromId(3), "GND");
  EXPECT_STREQ(GetNetNameFromId(4), "VCC");
  EXPECT_EQ(GetNetNameFromId(99), nullptr);
  EXPECT_STREQ(GetNetNameOrUnknown(99), "Unknown net");
  EXPECT_STREQ(GetNetNameFromIdInTower(4, Group()), "VCC");

  EXPECT_EQ(GetNetIdFromName("VCC", Group()), 4u);
  EXPECT_EQ(GetNetIdFromName("vcc", Group()), 0u);  // case matters
  EXPECT_EQ(GetNetIdFromName("MISSING", Group()), 0u);
  // Sets the number the next unnumbered net will get. The first lookup of NEW gives it 40, and the
  // second returns 40 again because the number stays with the net. MISSING gave 0 above, so a
  // lookup numbers existing nets but adds none.
  window->NextNetId = 40;
  EXPECT_EQ(GetNetIdFromName("NEW", Group()), 40u);  // numbered on the way
  EXPECT_EQ(GetNetIdFromName("NEW", Group()), 40u);
  EXPECT_STREQ(GetNetNameFromId(40), "NEW");
}

TEST_F(NetConnectivity, DesignatorsOfTheNetlistByExactText) {
  EXPECT_EQ(IsDesignatorImported("R1"), 0);  // no netlist
  Tower* symbol = Own(InsertEmptyEntity(Group(), Type_ImportedSymbol));
  AddText(symbol, Type_ImportedDesignator, "R1");
  EXPECT_EQ(IsDesignatorImported("R1"), 1);
  EXPECT_EQ(IsDesignatorImported("r1"), 0);
  // A leading part of a designator is no match, so R does not find R1.
  EXPECT_EQ(IsDesignatorImported("R"), 0);
  EXPECT_EQ(IsDesignatorImported(nullptr), 0);
}

}  // namespace
