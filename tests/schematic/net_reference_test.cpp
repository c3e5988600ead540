// The net check run against a plain union-find description of the same
// pages: on a hand-made schematic, on cases of what touches and what does
// not, and on the large schematic the benchmark times.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "net_bench_schematic.h"
#include "net_fixture.h"
#include "net_reference.h"
#include "schematic/net_build.h"
#include "schematic/net_generate.h"
#include "schematic/package_records.h"

namespace {

using netbench::NamedNet;
using netbench::NetPins;
using netbench::NetSets;
using nettest::Logged;
using nettest::Reported;

// The first difference of two net descriptions, for a readable failure.
std::string FirstDifference(const NetSets& run, const NetSets& reference) {
  const auto pins = [](const NetPins& p) {
    std::string s;
    for (std::size_t i = 0; i < p.size() && i < 12; ++i) s += p[i].first + "/" + p[i].second + " ";
    return p.size() > 12 ? s + "... (" + std::to_string(p.size()) + " pins)" : s;
  };
  for (std::size_t i = 0; i < std::max(run.named.size(), reference.named.size()); ++i) {
    if (i >= run.named.size()) return "reference only: " + reference.named[i].first;
    if (i >= reference.named.size()) return "run only: " + run.named[i].first;
    if (run.named[i] != reference.named[i])
      return "run " + run.named[i].first + ": " + pins(run.named[i].second) + "; reference " +
             reference.named[i].first + ": " + pins(reference.named[i].second);
  }
  for (std::size_t i = 0; i < std::max(run.unnamed.size(), reference.unnamed.size()); ++i) {
    if (i >= run.unnamed.size()) return "reference only: " + pins(reference.unnamed[i]);
    if (i >= reference.unnamed.size()) return "run only: " + pins(run.unnamed[i]);
    if (run.unnamed[i] != reference.unnamed[i])
      return "run: " + pins(run.unnamed[i]) + "; reference: " + pins(reference.unnamed[i]);
  }
  return "none";
}

class NetReference : public nettest::NetFixture {
 public:
  void TearDown() override {
    FreeSchematicNetList(&nets);
    NetFixture::TearDown();
  }
  // A packaged one-pin symbol whose pin ends at (x, y), its package in use.
  void PinAt(const Tower* page, const char* designator, std::int32_t x, std::int32_t y, const char* number = "1") {
    Tower* package = Package(designator);
    Tower* gate = InsertEntity(package, 2, Type_GateInUse, "A");
    ReleaseTower(&gate);
    Symbol(page, {{x, y, number}}, package);
  }
  void Label(const Tower* page, std::uint16_t kind, const char* text, std::int32_t x, std::int32_t y) {
    const std::uint32_t id = ++labelId;
    if (text) Attribute(page, kind, text, id);
    Locator(page, kind, x, y, text ? id : 0);
  }
  // Two pins joined by a wire, out of the way of the rest.
  void WiredPair(const Tower* page, const char* d1, const char* d2) {
    PinAt(page, d1, 5000, 7000);
    PinAt(page, d2, 6000, 7000);
    Segment(page, Type_Wire, 5000, 7000, 6000, 7000);
  }
  // The run on the schematic, headless; its nets kept.
  int Run(const Tower* on) {
    int stopped = 0;
    return RunNetChecks(on, kNetCheckMode, nullptr, &stopped, &nets);
  }
  // Every marker of every page of the schematic.
  static std::vector<std::string> AllMarkers(const Tower* on) {
    std::vector<std::string> out;
    Tower* pages = GetChildTower(on, Type_Page);
    while (pages && FindNextEntity(pages))
      for (const Marker& m : Markers(pages)) out.push_back(m.text);
    ReleaseTower(&pages);
    return out;
  }
  // The run passes with no problem anywhere and its nets are the reference's.
  void ExpectCleanAndSameAsReference(const Tower* on) {
    Logged().clear();
    Reported().clear();
    EXPECT_EQ(Run(on), 1);
    EXPECT_EQ(AllMarkers(on), std::vector<std::string>{});
    EXPECT_EQ(Reported(), std::vector<std::string>{"Schematic DRC passed."});
    std::vector<std::string> logged;
    for (const nettest::LogLine& l : Logged()) logged.push_back(l.text);
    EXPECT_EQ(logged, (std::vector<std::string>{"Generating netlist.", "Netlist generated ok."}));
    run = netbench::NetSetsOfList(nets);
    reference = netbench::ReferenceNetSets(on);
    EXPECT_EQ(run.named.size(), reference.named.size());
    EXPECT_EQ(run.unnamed.size(), reference.unnamed.size());
    EXPECT_TRUE(run == reference) << FirstDifference(run, reference);
    EXPECT_EQ(reference.conflicts, 0);
  }

  SchematicNetList nets;
  NetSets run, reference;
  std::uint32_t labelId = 100;
};

NetPins Pins(std::initializer_list<std::pair<const char*, const char*>> list) {
  NetPins out;
  for (const auto& [d, p] : list) out.emplace_back(d, p);
  std::sort(out.begin(), out.end());
  return out;
}

// How many symbols the net reaches.
std::size_t Symbols(const NetPins& pins) {
  std::set<std::string> designators;
  for (const auto& [designator, pin] : pins) designators.insert(designator);
  return designators.size();
}

// Two pages, each with a bus an IO port sends on, two wires into it named D0
// and a pair of pins on a named port CLK; an unnamed pair; a lone pin.
TEST_F(NetReference, BusesAndPortsJoinPagesAsTheReferenceJoinsThem) {
  const char* designators[2][6] = {{"U1", "U2", "U3", "U4", "U5", "U6"}, {"U7", "U8", "U9", "U10", "U11", "U12"}};
  for (const auto& d : designators) {
    Tower* page = Page();
    Segment(page, Type_Bus, 0, 0, 0, 5000);
    Label(page, LocatorKind_IOPort, nullptr, 0, 0);
    for (int k = 0; k < 2; ++k) {
      const std::int32_t y = 1000 + 2000 * k;
      Segment(page, Type_Wire, 0, y, 1000, y);
      Label(page, LocatorKind_NetName, "D0", 500, y);
      PinAt(page, d[k], 1000, y);
    }
    Segment(page, Type_Wire, 2000, 1000, 2000, 2000);
    PinAt(page, d[2], 2000, 1000);
    Label(page, LocatorKind_NamedIOPort, "CLK", 2000, 2000);
    WiredPair(page, d[3], d[4]);
    PinAt(page, d[5], 9000, 9000);
  }
  ExpectCleanAndSameAsReference(schematic);
  EXPECT_EQ(NamedNet(reference, "D0"), Pins({{"U1", "1"}, {"U2", "1"}, {"U7", "1"}, {"U8", "1"}}));
  EXPECT_EQ(NamedNet(reference, "CLK"), Pins({{"U3", "1"}, {"U9", "1"}}));
  EXPECT_EQ(reference.unnamed, (std::vector<NetPins>{Pins({{"U10", "1"}, {"U11", "1"}}), Pins({{"U4", "1"}, {"U5", "1"}})}));
}

// What touches and what does not: the run and the reference make the same
// nets, and as many as the drawing means. Each drawing: wires {x1, y1, x2,
// y2}, pins {designator, x, y, pin text}, net-name labels {text, x, y}.
TEST_F(NetReference, TouchCasesGiveTheSameNets) {
  struct PinSpot {
    const char* designator;
    std::int32_t x, y;
    const char* number = "1";
  };
  struct LabelSpot {
    const char* text;
    std::int32_t x, y;
  };
  struct Case {
    const char* what;
    std::vector<std::array<std::int32_t, 4>> wires;
    std::vector<PinSpot> pins;
    std::vector<LabelSpot> labels;
    std::size_t unnamed, unnamedPins, named;  // unnamed nets, their pins, named nets
  };
  const Case cases[] = {
      {"crossing wires do not join", {{0, 500, 1000, 500}, {500, 0, 500, 1000}},
       {{"U1", 0, 500}, {"U2", 1000, 500}, {"U3", 500, 0}, {"U4", 500, 1000}}, {}, 2, 4, 0},
      {"a wire ending on another's middle joins it", {{0, 500, 1000, 500}, {500, 500, 500, 1000}},
       {{"U1", 0, 500}, {"U2", 1000, 500}, {"U3", 500, 1000}}, {}, 1, 3, 0},
      {"a wire ending on another's middle, traced from either side",
       {{500, 500, 500, 1000}, {1500, 1000, 1500, 500}, {0, 500, 2000, 500}},
       {{"U3", 500, 1000}, {"U4", 1500, 1000}, {"U1", 0, 500}, {"U2", 2000, 500}}, {}, 1, 4, 0},
      {"a label on a wire's middle, met before the wire", {{0, 0, 1000, 0}},
       {{"U1", 500, 0}, {"U2", 0, 0}, {"U3", 1000, 0}}, {{"A", 500, 0}}, 0, 0, 1},
      {"a pin on a wire's middle does not join it", {{0, 0, 1000, 0}},
       {{"U1", 0, 0}, {"U2", 1000, 0}, {"U3", 500, 0}}, {}, 1, 2, 0},
      {"a slanted wire joins only at its ends", {{0, 0, 1000, 1000}, {500, 500, 500, 2000}, {500, 2000, 2000, 2000}},
       {{"U1", 0, 0}, {"U2", 1000, 1000}, {"U3", 500, 2000}, {"U4", 2000, 2000}}, {}, 2, 4, 0},
      {"pins on one point join without a wire", {}, {{"U1", 300, 300}, {"U2", 300, 300}}, {}, 1, 2, 0},
      {"wires on top of each other and a zero-length wire", {{0, 0, 1000, 0}, {0, 0, 1000, 0}, {1000, 0, 1000, 0}},
       {{"U1", 0, 0}, {"U2", 1000, 0}}, {}, 1, 2, 0},
      {"a label on a wire's middle and one on a pin name their nets", {{5000, 7000, 6000, 7000}},
       {{"U1", 5000, 7000}, {"U2", 6000, 7000}, {"U3", 0, 0, "1,2"}}, {{"A", 5500, 7000}, {"B", 0, 0}}, 0, 0, 2},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Tower* page = Page();
    for (const PinSpot& p : c.pins) PinAt(page, p.designator, p.x, p.y, p.number);
    for (const auto& w : c.wires) Segment(page, Type_Wire, w[0], w[1], w[2], w[3]);
    for (const LabelSpot& l : c.labels) Label(page, LocatorKind_NetName, l.text, l.x, l.y);
    ExpectCleanAndSameAsReference(schematic);
    std::size_t pins = 0;
    for (const NetPins& n : reference.unnamed) pins += n.size();
    EXPECT_EQ(reference.unnamed.size(), c.unnamed) << c.what;
    EXPECT_EQ(pins, c.unnamedPins) << c.what;
    EXPECT_EQ(reference.named.size(), c.named) << c.what;
  }
}

// The index the run traces through finds what a walk over the whole list
// finds, in the same order: each unnamed net's members come in the order of
// that walk, and the nets in the order of their first pins.
TEST_F(NetReference, UnnamedNetsKeepTheOrderOfAWalkOverTheWholeList) {
  Tower* two = netbench::MakeNetBenchSchematic({2, 25, 10});
  EXPECT_EQ(Run(two), 1);
  std::vector<NetPins> walked;
  for (std::uint32_t number : {1u, 2u}) {
    Tower* page = FindPage(two, number);
    for (NetPins& n : netbench::TracedUnnamedNets(page)) walked.push_back(std::move(n));
    ReleaseTower(&page);
  }
  std::vector<NetPins> traced;  // the run's list is newest first
  for (const SchematicNet* n = nets.first; n; n = n->next) {
    if (!(n->flags & kNetAutoNamed)) continue;
    NetPins members;
    for (const SchematicNetMember& m : n->members) members.emplace_back(m.designator, m.pin);
    traced.insert(traced.begin(), std::move(members));
  }
  EXPECT_GT(walked.size(), 400u);
  ASSERT_EQ(traced.size(), walked.size());
  for (std::size_t i = 0; i < walked.size(); ++i) ASSERT_EQ(traced[i], walked[i]) << "net " << i;
  DeleteEntity(two);
  ReleaseTower(&two);
}

// The schematic the benchmark times: 20 pages, 5,060 symbols.
TEST_F(NetReference, TheBenchSchematicPassesAndItsNetsAreTheReferences) {
  netbench::Counts counts;
  Tower* big = netbench::MakeNetBenchSchematic(netbench::kBenchShape, &counts);
  EXPECT_EQ(counts.pins, 20 * 253 * 4);
  EXPECT_GT(counts.wires, 14000);
  EXPECT_LT(counts.wires, 17000);
  EXPECT_EQ(counts.buses, 40);
  ExpectCleanAndSameAsReference(big);
  // What the drawing means, whatever both sides say.
  EXPECT_EQ(Symbols(NamedNet(reference, "D0")), 40u);   // two pins a page on the ported bus
  EXPECT_EQ(Symbols(NamedNet(reference, "CLK")), 20u);  // one port a page
  EXPECT_EQ(Symbols(NamedNet(reference, "S1_3")), 2u);  // pages 1 and 2
  EXPECT_EQ(std::count_if(reference.named.begin(), reference.named.end(),
                          [](const auto& n) { return n.first == "@NC"; }),
            20);
  EXPECT_GT(reference.unnamed.size(), 3000u);
  DeleteEntity(big);
  ReleaseTower(&big);
}

}  // namespace
