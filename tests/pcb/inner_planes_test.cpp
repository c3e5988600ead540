// A four-layer board whose inner layers are planes, with parts on both sides
// over them: Auto Thermal Break reaches every through pad of a plane's net on
// that plane's layer, the rule check gives the prongs their pads' nets back
// and passes them, and a track on either inner layer through a pad of
// another net is too close to it, whichever side the pad's part stands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "drc/clearance_check.h"
#include "drc/connection_check.h"
#include "drc/design_rule_check.h"
#include "drc/drc_bins.h"
#include "drc/net_connectivity.h"
#include "edit/window_data.h"
#include "objects/info_boxes.h"
#include "objects/pad_names.h"
#include "objects/type_codes.h"
#include "store/tower.h"
#include "tests/pcb/thermal_fixture.h"

namespace {

using namespace thermaltest;

constexpr std::uint32_t kVcc = 1, kGnd = 2, kVin = 3;
constexpr std::uint8_t kInner1 = 2, kInner2 = 3;

struct PadAt {
  const char* name;
  pl3::Point at;
  std::uint32_t net, node;
};

// Layers 1, 2, 3 and 32 in use, the two inner layers each other's opposite:
// VCC's plane on Inner 1, GND's on Inner 2. R1 and R2 stand on the top, C1
// and C2 are turned over onto the bottom (pad "1" right of the origin). Each
// part has two round through pads 100 thou apart with copper on every layer
// and solder resist openings, and no drill in its stack: the parts
// library's footprint.
class InnerPlanes : public ThermalTest {
 protected:
  void SetUp() override {
    ThermalTest::SetUp();
    LayerTable& t = window->layerTable;
    t.layers[kInner2] = t.layers[kInner1];
    t.layers[kInner2].planeBit = 0x40;
    t.layers[kInner1].oppositeLayer = kInner2;
    t.layers[kInner2].oppositeLayer = kInner1;
    Net(kVcc, "VCC", 3);
    Net(kGnd, "GND", 3);
    Net(kVin, "VIN", 2);
    definition = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
    Tower* stack = Own(GenerateResistedRoundPadStack(definition, kPadRadius, kPadRadius + 2 * T));
    SetPadLabel(Own(GeneratePad(definition, stack, 1, {-50 * T, 0})), "1");
    SetPadLabel(Own(GeneratePad(definition, stack, 2, {50 * T, 0})), "2");
    Placed("R1", {C - 150 * T, C - 100 * T}, false, {{kVcc, 1}, {kVin, 1}});
    Placed("R2", {C + 150 * T, C - 100 * T}, false, {{kVin, 2}, {kGnd, 1}});
    Placed("C1", {C - 150 * T, C + 100 * T}, true, {{kGnd, 2}, {kVcc, 2}});
    Placed("C2", {C + 150 * T, C + 100 * T}, true, {{kVcc, 3}, {kGnd, 3}});
    PlaneAbout(kInner1, 400 * T, kVcc);
    PlaneAbout(kInner2, 400 * T, kGnd);
  }
  void TearDown() override {
    FreeDRCBins();
    ThermalTest::TearDown();
  }

  void Placed(const char* designator, pl3::Point at, bool bottom, const std::vector<ratstest::Pin>& pins) {
    Tower* instance = Place(definition, at.x, at.y, pins, false);
    const std::int32_t one = bottom ? 50 * T : -50 * T;
    if (bottom) {
      static_cast<std::uint32_t*>(GetEntityData(instance, Type_SymbolInstanceInfo))[0] |= 0x2;
      auto* placed = static_cast<pl3::Transform*>(GetEntityData(instance, Type_Transform));
      placed->a = -placed->a;
    }
    pads.push_back({designator, {at.x + one, at.y}, pins[0].net, pins[0].node});
    pads.push_back({designator, {at.x - one, at.y}, pins[1].net, pins[1].node});
    Designated(instance, designator);
  }

  // The copper index of the board as it stands.
  void Index() {
    FreeDRCBins();
    ClearDRCBins();
    BuildDRCBins(List(), &window->layerTable);
  }

  // The points of every marker, each with its text.
  std::vector<std::pair<std::string, std::vector<pl3::Point>>> Markers() {
    std::vector<std::pair<std::string, std::vector<pl3::Point>>> out;
    Tower* all = GetChildTower(design, Type_InfoBoxHier);
    while (all && FindNextEntity(all)) {
      pl3::Point points[kInfoBoxPointRoom];
      const std::uint32_t n = GetInfoBoxPoints(all, points, kInfoBoxPointRoom);
      out.emplace_back(InfoBoxText(all), std::vector<pl3::Point>(points, points + n));
    }
    ReleaseTower(&all);
    return out;
  }

  Tower* definition = nullptr;
  std::vector<PadAt> pads;
};

// Four prongs about each pad of VCC on Inner 1 and of GND on Inner 2, at the
// right angles, top and bottom parts alike; none about VIN's pads, whose
// net has no plane, and no pad named in the log or marked.
TEST_F(InnerPlanes, EveryThroughPadOfAPlanesNetGetsItsProngsOnThatPlanesLayer) {
  Run();
  std::vector<Break> expected;
  for (const PadAt& pad : pads) {
    if (pad.net == kVin) continue;
    const std::uint8_t layer = pad.net == kVcc ? kInner1 : kInner2;
    for (int k : {0, 6, 12, 18})
      expected.push_back({layer, pad.at, End(pad.at.x, pad.at.y, kPadRadius + kClearance, k), pad.net, pad.node, true,
                          4 * T, 0});
  }
  const auto key = [](const Break& b) { return std::tie(b.layer, b.from.x, b.from.y, b.to.x, b.to.y); };
  std::sort(expected.begin(), expected.end(), [&](const Break& a, const Break& b) { return key(a) < key(b); });
  EXPECT_EQ(Breaks(), expected);
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  EXPECT_EQ(InfoBoxes(), std::vector<std::string>{});
}

// The rule check forgets every copper item's net and gives it back from the
// floods of the pads of the outer layers: each prong, which touches only
// its pad's copper on an inner layer, is reached through the pad and passes
// the clearance check as copper of the pad's own net.
TEST_F(InnerPlanes, TheRuleCheckGivesTheProngsTheirPadsNetsAndPassesThem) {
  Run();
  ASSERT_EQ(Breaks().size(), 24u);
  ClearCopperNets(design);
  InitNetConnectivity(design);
  Index();
  BuildNetNodeTable();
  ResetViolationMarkers();
  EXPECT_EQ(CheckConnections(nullptr, nullptr), 1);
  FreeNetNodeTable();
  for (const Break& b : Breaks())
    EXPECT_EQ(b.net, b.layer == kInner1 ? kVcc : kGnd) << "a prong on layer " << int(b.layer);
  EXPECT_EQ(CheckClearances(nullptr, nullptr), 1);
  EXPECT_EQ(InfoBoxes(), std::vector<std::string>{});
}

// A VIN track on an inner layer through pad "1" of a part (VCC on R1 at the
// top, GND on C1 at the bottom): too close under the default rule, the
// marker holding the pad's centre.
struct CrossingCase {
  const char* part;
  std::uint8_t layer;
};

void PrintTo(const CrossingCase& c, std::ostream* out) { *out << c.part << " on layer " << int(c.layer); }

class InnerTrack : public InnerPlanes, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(InnerTrack, ThroughAPadOfAnotherNetIsTooCloseToIt) {
  const CrossingCase& c = GetParam();
  const PadAt* pad = nullptr;
  for (const PadAt& p : pads)
    if (std::string(p.name) == c.part && !pad) pad = &p;
  ASSERT_NE(pad, nullptr);
  TrackOf(c.layer, {pad->at.x, pad->at.y - 60 * T}, {pad->at.x, pad->at.y + 60 * T}, 2 * T, kVin);
  Index();
  ResetViolationMarkers();
  EXPECT_EQ(CheckClearances(nullptr, nullptr), 0);
  const auto markers = Markers();
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0].first, "Too close (Default Rule)");
  const std::vector<pl3::Point>& points = markers[0].second;
  EXPECT_TRUE(std::any_of(points.begin(), points.end(),
                          [&](const pl3::Point& p) { return p.x == pad->at.x && p.y == pad->at.y; }));
}

INSTANTIATE_TEST_SUITE_P(EachSideAndInnerLayer, InnerTrack,
                         ::testing::Values(CrossingCase{"R1", kInner1}, CrossingCase{"R1", kInner2},
                                           CrossingCase{"C1", kInner1}, CrossingCase{"C1", kInner2}),
                         [](const auto& info) {
                           return std::string(info.param.part) + "OnInner" + std::to_string(info.param.layer - 1);
                         });

}  // namespace
