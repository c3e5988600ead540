/*
 * Runs the connection check for one net over small hand-placed boards, then tests how flags spread
 * between joined nodes. A board test adds nets, calls InitNetConnectivity, places pads and tracks,
 * and only then calls Check, which floods the copper. The verdict is read from the return value,
 * the info boxes left in the design and the net ids written to the tracks.
 */
#include "drc/connection_check.h"

#include <gtest/gtest.h>

#include "drc/drc_bins.h"
#include "objects/info_boxes.h"
#include "objects/net_ids.h"
#include "tests/drc/drc_fixture.h"

namespace {

using namespace drctest;

class ConnectionCheck : public NetlistTest {
 protected:
  void TearDown() override {
    // The bins are global and their members point at display items, so they go before the base
    // fixture is torn down.
    FreeDRCBins();
    FreeNetNodeTable();
    NetlistTest::TearDown();
  }
  // Indexes the display list as it stands at the call, so copper placed later is not seen until
  // the next Check.
  int Check(std::uint32_t net) {
    ClearDRCBins();
    BuildDRCBins(List(), &window->layerTable);
    return CheckNetConnections(net);
  }
  int InfoBoxes(const char* text) {
    int n = 0;
    Tower* hiers = GetChildTower(design, Type_InfoBoxHier);
    while (hiers && FindNextEntity(hiers)) n += InfoBoxText(hiers) == text;
    ReleaseTower(&hiers);
    return n;
  }
  std::uint32_t NetOf(const DisplayItem* item) { return GetEntityNetId(item->entity, kNetIdFirst); }
  void SetOption1016(std::uint32_t value) { AddWords(design, 1016, {value}); }
};

TEST_F(ConnectionCheck, PadsJoinedByATrackPassAndTheTrackTakesTheNet) {
  Tower* net = AddNet("SIG", 7, 3);
  InitNetConnectivity(design);
  PutPad(1, M, M, 20000, 7, 1);
  PutPad(1, 2 * M, M, 20000, 7, 2);
  PutPad(1, 4 * M, M, 20000, 7, 3);
  DisplayItem* track = PutTrack(1, M, M, 2 * M, M, 5000);
  EXPECT_EQ(Check(7), 1);
  // Three nodes with 1 and 2 joined leave two groups, so one connection is still missing although
  // the check passes.
  EXPECT_EQ(CountUnroutedConnections(net), 1);
  EXPECT_EQ(NetOf(track), 7u);
  EXPECT_EQ(GetEntityNetId(track->entity, kNetIdSecond), 1u);
}

TEST_F(ConnectionCheck, ATrackOnPadsOfTwoNetsIsOneConflictAndTheFloodGoesOn) {
  AddNet("SIG", 7, 1);
  AddNet("GND", 8, 1);
  InitNetConnectivity(design);
  PutPad(1, M, M, 20000, 7, 1);
  PutPad(1, 2 * M, M, 20000, 8, 1);
  PutTrack(1, M, M, 2 * M, M, 5000);
  DisplayItem* beyond = PutTrack(1, 2 * M, M, 3 * M, M, 5000);  // reached only through the GND pad
  EXPECT_EQ(Check(7), 0);
  EXPECT_EQ(InfoBoxes("Net Conflict"), 1);
  EXPECT_EQ(NetOf(beyond), 7u);
}

TEST_F(ConnectionCheck, APadWithoutANetIsAnExtraConnectionUnlessTheOptionCarriesTheNet) {
  AddNet("SIG", 7, 2);
  InitNetConnectivity(design);
  PutPad(1, M, M, 20000, 7, 1);
  PutPad(1, 2 * M, M, 20000, 0, 0);
  PutTrack(1, M, M, 2 * M, M, 5000);
  EXPECT_EQ(Check(7), 0);
  EXPECT_EQ(InfoBoxes("Extra Connection"), 1);
}

TEST_F(ConnectionCheck, WithTheOptionOnAPadWithoutANetPassesTheNetOn) {
  Tower* net = AddNet("SIG", 7, 2);
  InitNetConnectivity(design);
  SetOption1016(2);
  PutPad(1, M, M, 20000, 7, 1);
  PutPad(1, 2 * M, M, 20000, 0, 0);
  PutTrack(1, M, M, 2 * M, M, 5000);
  DisplayItem* onward = PutTrack(1, 2 * M, M, 3 * M, M, 5000);
  // Pad 2 is reachable only through the pad without a net, so zero unrouted connections proves the
  // flood crossed it.
  PutPad(1, 3 * M, M, 20000, 7, 2);
  EXPECT_EQ(Check(7), 1);
  EXPECT_EQ(InfoBoxes("Extra Connection"), 0);
  EXPECT_EQ(NetOf(onward), 7u);
  EXPECT_EQ(CountUnroutedConnections(net), 0);
}

TEST_F(ConnectionCheck, NodeFlagsSpreadThroughEachGroup) {
  Tower* net = AddNet("SIG", 7, 4);
  // The first word is the node count and the rest are parents from index 0: 3 points to 2, 2 to 1,
  // and 4 to itself.
  AddWords(net, Type_SubNetList, {4, 0, 1, 1, 2, 4});  // {1, 2, 3} and {4}
  BuildNetNodeTable();
  NetNodeEntry* entry = FindNetNodeEntry(7);
  ASSERT_NE(entry, nullptr);
  // Nodes count from 1, so four nodes need five slots.
  ASSERT_EQ(entry->nodeFlags.size(), 5u);
  entry->nodeFlags[3] = 1;
  PropagateNodeFlags();
  EXPECT_EQ(entry->nodeFlags[1], 1);
  EXPECT_EQ(entry->nodeFlags[2], 1);
  EXPECT_EQ(entry->nodeFlags[3], 1);
  EXPECT_EQ(entry->nodeFlags[4], 0);
  FlattenAllSubNets();
  // Flattening points each node straight at its root: 3 went through 2 before and now names 1.
  EXPECT_EQ(entry->list.parent[3], 1u);
  EXPECT_EQ(FindNetNodeEntry(99), nullptr);
}

}  // namespace
