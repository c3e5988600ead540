// The netlist rebuilt from copper: groups of named pads joined by touching
// copper, their numbers and names, the records written and the pins logged.
#include "drc/copper_netlist.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "drc/net_names.h"
#include "edit/undo_history.h"
#include "objects/net_ids.h"
#include "pcb/pcb_command_seams.h"
#include "tests/drc/board_fixture.h"

namespace {

using namespace drctest;

class CopperNetlist : public BoardTest {
 protected:
  // A two-pad part, pads "1" and "2" 1,000,000 apart on layer 1.
  const Tower* Part() {
    if (!part) part = Definition({{"1", 0, 0, 20000, {1}}, {"2", M, 0, 20000, {1}}});
    return part;
  }
  Tower* PlacePart(const char* designator, std::int32_t x, std::int32_t y,
                   const std::vector<std::pair<std::uint32_t, std::uint32_t>>& nets = {}) {
    return Place(Part(), designator, x, y, nets);
  }
  // U1 at (M, M) and U2 at (M, 3M), each with a track joining its two pads.
  void TwoJoinedParts(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& u1,
                      const std::vector<std::pair<std::uint32_t, std::uint32_t>>& u2) {
    PlacePart("U1", M, M, u1);
    PutTrack(1, M, M, 2 * M, M, 10000);
    PlacePart("U2", M, 3 * M, u2);
    PutTrack(1, M, 3 * M, 2 * M, 3 * M, 10000);
  }
  void Generate() {
    GenerateNetsFromCopper(nullptr);
    netlist = OpenChildTower(design, Type_NetHierGroup);
  }
  void TearDown() override {
    ReleaseTower(&netlist);
    BoardTest::TearDown();
  }
  std::vector<std::uint32_t> PinNets(const Tower* instance) {
    std::vector<std::uint32_t> out;
    Tower* pins = GetChildTower(instance, Type_PadStackInstanceInfo);
    while (pins && FindNextEntity(pins)) {
      out.insert(out.begin(), GetEntityNetId(pins, kNetIdFirst));
      out.insert(out.begin() + 1, GetEntityNetId(pins, kNetIdSecond));
    }
    ReleaseTower(&pins);
    return out;  // {net, node} per pin, oldest first
  }
  // The Net children of the new netlist: name -> its net number.
  std::vector<std::pair<std::string, std::uint32_t>> Nets() {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    Tower* nets = netlist ? GetChildTower(netlist, Type_Net) : nullptr;
    while (nets && FindNextEntity(nets)) {
      const char* name = GetNewestChildText(nets, Type_NetName);
      const std::uint8_t* info = ChildPayloadOfAtLeast(nets, Type_NetInfo, 8);
      out.push_back({name ? name : "", info ? ReadU32(info, 0) : 0});
    }
    ReleaseTower(&nets);
    std::sort(out.begin(), out.end());
    return out;
  }

  const Tower* part = nullptr;
  Tower* netlist = nullptr;
};

TEST_F(CopperNetlist, TwoPadsJoinedByATrackBecomeNetOne) {
  Tower* u1 = PlacePart("U1", M, M);
  PutTrack(1, M, M, 2 * M, M, 10000);
  Generate();
  ASSERT_TRUE(netlist);
  EXPECT_EQ(Nets(), (std::vector<std::pair<std::string, std::uint32_t>>{{"N000001", 1}}));
  const std::vector<std::uint32_t> pins = PinNets(u1);
  ASSERT_EQ(pins.size(), 4u);
  EXPECT_EQ(pins[0], 1u);
  EXPECT_EQ(pins[2], 1u);
  EXPECT_EQ(std::min(pins[1], pins[3]), 1u);  // nodes 1 and 2 in flood order
  EXPECT_EQ(std::max(pins[1], pins[3]), 2u);

  Tower* net = OpenChildTower(netlist, Type_Net);
  EXPECT_EQ(Parents(net), (std::vector<std::uint32_t>{0, 1, 2}));
  const std::uint8_t* hwm = ChildPayloadOfAtLeast(net, Type_SubNetXrefHWM, 4);
  ASSERT_TRUE(hwm);
  EXPECT_EQ(ReadU32(hwm, 0), 2u);
  // Each node names its pin: designator and pad name.
  std::vector<std::string> nodes;
  Tower* hiers = GetChildTower(net, Type_SubNetHier);
  while (hiers && FindNextEntity(hiers)) {
    const std::uint8_t* xref = ChildPayloadOfAtLeast(hiers, Type_Xref, 4);
    Tower* pin = OpenChildTower(hiers, Type_ImportedNetNodeHier);
    nodes.push_back(std::to_string(xref ? ReadU32(xref, 0) : 0) + ":" +
                    GetNewestChildText(pin, Type_ImportedDesignator) + "." +
                    GetNewestChildText(pin, Type_ImportedPadName));
    ReleaseTower(&pin);
  }
  ReleaseTower(&hiers);
  ReleaseTower(&net);
  std::sort(nodes.begin(), nodes.end());
  const std::string first = pins[1] == 1 ? "1" : "2";
  EXPECT_EQ(nodes, (std::vector<std::string>{"1:U1." + first, "2:U1." + std::string(first == "1" ? "2" : "1")}));
  // The netlist's symbol carries both pins with the net's name.
  Tower* symbol = OpenChildTower(netlist, Type_ImportedSymbol);
  ASSERT_TRUE(symbol);
  EXPECT_STREQ(GetNewestChildText(symbol, Type_ImportedDesignator), "U1");
  std::vector<std::string> symbolPins;
  Tower* pinsOf = GetChildTower(symbol, Type_ImportedNetNodeHier);
  while (pinsOf && FindNextEntity(pinsOf))
    symbolPins.push_back(std::string(GetNewestChildText(pinsOf, Type_NetName)) + "/" +
                         GetNewestChildText(pinsOf, Type_ImportedPadName));
  ReleaseTower(&pinsOf);
  ReleaseTower(&symbol);
  std::sort(symbolPins.begin(), symbolPins.end());
  EXPECT_EQ(symbolPins, (std::vector<std::string>{"N000001/1", "N000001/2"}));
}

TEST_F(CopperNetlist, AnOldNetNumberPastTwoToThe31StillJoins) {
  // Negated, 0x80000005 turns positive; the pin must not pass for one this
  // run has numbered.
  Tower* u1 = PlacePart("U1", M, M, {{0x80000005u, 1}, {0, 0}});
  PutTrack(1, M, M, 2 * M, M, 10000);
  Generate();
  EXPECT_EQ(Nets(), (std::vector<std::pair<std::string, std::uint32_t>>{{"N000001", 1}}));
  const std::vector<std::uint32_t> pins = PinNets(u1);
  EXPECT_EQ(pins[0], 1u);
  EXPECT_EQ(pins[2], 1u);
}

TEST_F(CopperNetlist, TheUndoHistoryIsCleared) {
  PlacePart("U1", M, M);
  const DisplayItem* track = PutTrack(1, M, M, 2 * M, M, 10000);
  RecordUndoInsert(NodeRefOf(TowerEntity(track->entity)), NewUndoStepNumber());
  ASSERT_GT(CountUndoStepEntries(0), 0u);
  Generate();
  EXPECT_EQ(CountUndoStepEntries(0), 0u);
}

TEST_F(CopperNetlist, ALonePadGetsNoNetAndUsesNoNumber) {
  Tower* lone = PlacePart("R9", 5 * M, 5 * M, {{7, 1}, {7, 2}});  // both pads alone on their copper
  Tower* joined = PlacePart("U1", M, M);
  PutTrack(1, M, M, 2 * M, M, 10000);
  Generate();
  EXPECT_EQ(PinNets(lone), (std::vector<std::uint32_t>{0, 0, 0, 0}));
  EXPECT_EQ(Nets(), (std::vector<std::pair<std::string, std::uint32_t>>{{"N000001", 1}}));
  EXPECT_EQ(PinNets(joined)[0], 1u);
}

TEST_F(CopperNetlist, TheOldNetlistIsReplacedAndItsNamesKept) {
  AddNet("GND", 5, 2);
  AddNet("N000777", 6, 2);
  Tower* oldGroup = Group();
  TwoJoinedParts({{5, 1}, {5, 2}}, {{6, 1}, {6, 2}});  // U2's "N0" name is not kept
  const Entity* old = TowerEntity(oldGroup);
  Generate();
  ASSERT_TRUE(netlist);
  EXPECT_NE(TowerEntity(netlist), old);
  Tower* groups = GetChildTower(design, Type_NetHierGroup);
  int count = 0;
  while (groups && FindNextEntity(groups)) ++count;
  ReleaseTower(&groups);
  EXPECT_EQ(count, 1);
  const auto nets = Nets();
  ASSERT_EQ(nets.size(), 2u);
  EXPECT_EQ(nets[0].first, "GND");
  EXPECT_EQ(nets[1].first.substr(0, 2), "N0");
  EXPECT_NE(nets[1].first, "N000777");
  EXPECT_TRUE(Log().empty());  // no pin changed its net
}

TEST_F(CopperNetlist, ASecondClaimOnANameTakesItsOwnNumber) {
  AddNet("GND", 5, 4);
  TwoJoinedParts({{5, 1}, {5, 2}}, {{5, 3}, {5, 4}});
  Generate();
  const auto nets = Nets();
  ASSERT_EQ(nets.size(), 2u);
  EXPECT_EQ(nets[0].first, "GND");
  const std::string other = "N00000" + std::to_string(nets[0].second == 1 ? 2 : 1);
  EXPECT_EQ(nets[1].first, other);
}

TEST_F(CopperNetlist, AnN0CandidateStaysAndTheGroupIsNumbered) {
  AddNet("N000004", 4, 2);
  AddNet("VCC", 5, 2);
  // Met first, N000004 stays the candidate; met after VCC it replaces VCC,
  // whose name does not begin with "N0". U1 and U2 hold the two old nets on
  // opposite pads, so one of them meets each order.
  TwoJoinedParts({{4, 1}, {5, 1}}, {{5, 2}, {4, 2}});
  Generate();
  EXPECT_EQ(Nets(), (std::vector<std::pair<std::string, std::uint32_t>>{{"N000001", 1}, {"N000002", 2}}));
  EXPECT_TRUE(Log().empty());  // no name taken: no pin is logged
}

TEST_F(CopperNetlist, PinsMovedToAKeptNameAreLogged) {
  AddNet("SIG", 5, 1);
  AddNet("DATA", 6, 1);
  Tower* u1 = PlacePart("U1", M, M, {{5, 1}, {6, 1}});
  PutTrack(1, M, M, 2 * M, M, 10000);
  Generate();
  const auto nets = Nets();
  ASSERT_EQ(nets.size(), 1u);
  // The candidate is the last pad's old net; the other pad is logged.
  const std::vector<std::uint32_t> pins = PinNets(u1);
  const bool firstIsPad1 = pins[1] == 1;
  const std::string kept = firstIsPad1 ? "DATA" : "SIG";
  EXPECT_EQ(nets[0].first, kept);
  const std::vector<LogLine> log = Log();
  ASSERT_EQ(log.size(), 1u);
  const std::string moved = firstIsPad1 ? "\"U1\" pin \"1\" has changed from net \"SIG\" to \"DATA\"."
                                        : "\"U1\" pin \"2\" has changed from net \"DATA\" to \"SIG\".";
  EXPECT_EQ(log[0].text, moved);
  EXPECT_EQ(log[0].at.x, firstIsPad1 ? M : 2 * M);
}

TEST_F(CopperNetlist, UnnamedPadsMakeNoNet) {
  const Tower* mixed = Definition({{"1", 0, 0, 20000, {1}}, {nullptr, M, 0, 20000, {1}}});
  Tower* u1 = Place(mixed, "U1", M, M);
  PutTrack(1, M, M, 2 * M, M, 10000);  // to the unnamed pad only
  Generate();
  EXPECT_TRUE(Nets().empty());
  EXPECT_EQ(PinNets(u1)[0], 0u);
}

TEST_F(CopperNetlist, DescriptionsAndNamesLookUp) {
  PlacePart("Q3", 2 * M, 3 * M);
  BuildIndex();
  const DisplayItem* pad2 = nullptr;
  for (DisplayNode* n = List()->lists[DisplayList_General]; n; n = n->next)
    if (IsPadItem(n->item) && n->item->box.xmin > 2 * M + M / 2) pad2 = n->item;
  ASSERT_TRUE(pad2);
  EXPECT_EQ(IsNamedPad(pad2), 1);
  std::string designator, padName;
  pl3::Point at{};
  EXPECT_EQ(GetPadDescription(pad2, &designator, &padName, &at), 1);
  EXPECT_EQ(designator, "Q3");
  EXPECT_EQ(padName, "2");
  EXPECT_EQ(at.x, 3 * M);
  EXPECT_EQ(at.y, 3 * M);
  AddNet("GND", 1, 1);
  EXPECT_EQ(HasNetNamed(Group(), "GND"), 1);
  EXPECT_EQ(HasNetNamed(Group(), "gnd"), 0);
  EXPECT_EQ(HasNetNamed(nullptr, "GND"), 0);
}

}  // namespace
