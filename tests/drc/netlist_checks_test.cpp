// The board against its netlist: routing (with the unrouted pins), symbols
// of the netlist not placed, and placed symbols the netlist lacks.
#include <gtest/gtest.h>

#include "drc/board_checks.h"
#include "tests/drc/board_fixture.h"

namespace {

using namespace drctest;

// Puts nets, a placed part and a netlist on the BoardTest board. A Sub Net list names a parent for
// each node, counted from 1; a node that is its own parent heads a group, and a net is routed when
// its nodes form one group.
class NetlistChecks : public BoardTest {
 protected:
  // A net whose Sub Net list holds the parents of nodes 1 to n.
  Tower* NetWithGroups(const char* name, std::uint32_t number, const std::vector<std::uint32_t>& parents) {
    Tower* net = AddNet(name, number, static_cast<std::uint32_t>(parents.size()));
    // The count and a zero word come before the parents; the check must find as many parents as
    // the count claims.
    std::vector<std::uint32_t> words{static_cast<std::uint32_t>(parents.size()), 0};
    words.insert(words.end(), parents.begin(), parents.end());
    AddWords(net, Type_SubNetList, words);
    return net;
  }
  // U1 with pads "1" and "2" at +100,000 and +200,000 on x, placed at (M, M).
  void PlaceU1() {
    const Tower* definition = Definition({{"1", 100000, 0, 20000, {1}}, {"2", 200000, 0, 20000, {1}}});
    Place(definition, "U1", M, M, {}, false);
  }
};

TEST_F(NetlistChecks, RoutedNetsPassWithoutALine) {
  NetWithGroups("ONE", 1, {1});
  NetWithGroups("JOINED", 2, {1, 1, 1});
  NetWithGroups("FLATTENED_LATER", 3, {1, 1, 2});  // 3 -> 2 -> 1: one group
  EXPECT_EQ(CheckNetsFullyRouted(kDialog, nullptr), 1);
  EXPECT_TRUE(ReportLines.empty());
  EXPECT_TRUE(Log().empty());
}

TEST_F(NetlistChecks, WithoutANetlistEveryNetIsRouted) {
  EXPECT_EQ(CheckNetsFullyRouted(kDialog, nullptr), 1);
  EXPECT_EQ(CheckAllSymbolsPlaced(), 1);
}

TEST_F(NetlistChecks, AnUnroutedNetReportsItselfAndThePinsOfItsOtherGroups) {
  PlaceU1();
  Tower* net = NetWithGroups("SIG", 4, {1, 1, 3, 4});  // groups {1, 2}, {3}, {4}
  // Nodes 1 and 2 are in the first group, so their pin is not reported; nodes 3 and 4 each give a
  // line.
  NamePin(net, 1, "U1", "1");
  NamePin(net, 2, "U1", "1");
  NamePin(net, 3, "U1", "2");
  NamePin(net, 4, "Q9", "1");  // Q9 is not placed
  EXPECT_EQ(CheckNetsFullyRouted(kDialog, nullptr), 0);
  ASSERT_EQ(ReportLines.size(), 1u);
  EXPECT_EQ(ReportLines[0].text, "Net SIG not fully routed");
  EXPECT_EQ(ReportLines[0].dialog, kDialog);
  const std::vector<LogLine> log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].text, "Net \"SIG\" not fully routed.");
  EXPECT_EQ(log[0].kind, 1u);
  EXPECT_EQ(log[0].flags, 0u);
  EXPECT_EQ(log[1].text, "Component \"U1\" Pin \"2\" has not been routed.");
  // The placed pin's line carries its pad's position and 260; the unplaced one's carries 4, which
  // is 256 less.
  EXPECT_EQ(log[1].flags, 260u);
  EXPECT_EQ(log[1].at.x, M + 200000);
  EXPECT_EQ(log[1].at.y, M);
  EXPECT_EQ(log[2].text, "Component \"Q9\" Pin \"1\" has not been routed. (Symbol has not been placed)");
  EXPECT_EQ(log[2].flags, 4u);
}

TEST_F(NetlistChecks, AnUnnamedNetFailsSilently) {
  NetWithGroups(nullptr, 5, {1, 2});
  EXPECT_EQ(CheckNetsFullyRouted(kDialog, nullptr), 0);
  EXPECT_TRUE(ReportLines.empty());
  EXPECT_TRUE(Log().empty());
}

TEST_F(NetlistChecks, ANetWithoutASoundSubNetListIsNotRouted) {
  AddNet("BARE", 6, 2);                                 // no list at all
  // One parent follows a count of 9, so the list must be refused before nine words are read.
  AddWords(AddNet("DAMAGED", 7, 2), Type_SubNetList, {9, 0, 1});  // count beyond the payload
  EXPECT_EQ(CheckNetsFullyRouted(kDialog, nullptr), 0);
  EXPECT_EQ(ReportLines.size(), 2u);
}

TEST_F(NetlistChecks, CancelStopsAfterTheNetInHand) {
  NetWithGroups("A", 1, {1, 2});
  NetWithGroups("B", 2, {1, 2});
  NetWithGroups("C", 3, {1, 2});
  // The flag is set before the call, yet one net is still reported: it is looked at after a net,
  // not before the first.
  const volatile std::uint32_t cancel = 1;
  EXPECT_EQ(CheckNetsFullyRouted(kDialog, &cancel), 0);
  EXPECT_EQ(ReportLines.size(), 1u);
  // Without this the second run's three lines would add up to four with the first.
  ReportLines.clear();
  const std::uint32_t goOn = 0;
  EXPECT_EQ(CheckNetsFullyRouted(kDialog, &goOn), 0);
  EXPECT_EQ(ReportLines.size(), 3u);
}

TEST_F(NetlistChecks, ReportUnroutedPinsCountsTheExtraGroups) {
  // With five nodes, parents {1, 2, 2, 4, 1} make the groups {1, 5}, {2, 3} and {4}, so two are
  // extra.
  struct Case {
    std::vector<std::uint32_t> parents;
    int extra;
  };
  const Case cases[] = {
      {{1}, 0},
      {{1, 1}, 0},
      {{1, 2}, 1},
      {{1, 2, 2, 4, 1}, 2},
      {{1, 2, 3, 4}, 3},
  };
  std::uint32_t number = 10;
  for (const Case& c : cases) {
    Tower* net = NetWithGroups("N", number++, c.parents);
    EXPECT_EQ(ReportUnroutedPins(net), c.extra) << c.parents.size();
  }
  // -1 tells a net without a list from a routed one, which gives 0.
  EXPECT_EQ(ReportUnroutedPins(AddNet("NOLIST", 99, 3)), -1);
}

// R1 and r1 count as different, so each is missing from the other side. CheckAllSymbolsPlaced
// answers 1 for success, while CheckPlacedSymbolsInNetlist counts strays and is best at 0.
TEST_F(NetlistChecks, DesignatorsCompareWithLetterCase) {
  const Tower* definition = Definition({{"1", 0, 0, 20000, {1}}});
  Place(definition, "r1", 3 * M, 4 * M, {}, false);
  Place(definition, "C7", M, M, {}, false);
  Place(definition, nullptr, 2 * M, 2 * M, {}, false);  // no designator: neither reported nor counted
  ImportSymbol("R1");
  ImportSymbol("C7");
  EXPECT_EQ(CheckAllSymbolsPlaced(), 0);
  EXPECT_EQ(CheckPlacedSymbolsInNetlist(), 1);
  const std::vector<LogLine> log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].text, "\"R1\" has not been placed.");
  EXPECT_EQ(log[0].flags, 1u);
  EXPECT_EQ(log[1].text, "\"r1\" has been placed but does not exist in the netlist.");
  EXPECT_EQ(log[1].flags, 257u);
  EXPECT_EQ(log[1].at.x, 3 * M);
  EXPECT_EQ(log[1].at.y, 4 * M);
}

TEST_F(NetlistChecks, AMatchingBoardAndNetlistFindNothing) {
  const Tower* definition = Definition({{"1", 0, 0, 20000, {1}}});
  // U1 is also the start of U10, so a match must cover the whole designator, and the list is not
  // in sorted order.
  for (const char* d : {"U10", "U2", "R1", "U1"}) {
    Place(definition, d, M, M, {}, false);
    ImportSymbol(d);
  }
  EXPECT_EQ(CheckAllSymbolsPlaced(), 1);
  EXPECT_EQ(CheckPlacedSymbolsInNetlist(), 0);
  EXPECT_TRUE(Log().empty());
}

}  // namespace
