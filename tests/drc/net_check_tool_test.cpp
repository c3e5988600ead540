// The per-net check tool over a PCB window 200 x 120 pixels at 1,000 world
// units per pixel: a click, the copper groups under it, the popup that
// chooses among them, and the net's checks with their lines and markers.
#include "drc/net_check_tool.h"

#include <gtest/gtest.h>

#include <memory>

#include "draw/raster_callbacks.h"
#include "drc/drc_bins.h"
#include "edit/pick_hits.h"
#include "edit/picking.h"
#include "geometry/view_mapping.h"
#include "objects/info_boxes.h"
#include "pcb/net_editing_seams.h"
#include "platform/user.h"
#include "tests/drc/board_fixture.h"
#include "tests/edit/pick_window.h"

// The ratsnest the tool brings up to date, recorded.
namespace drctest {
std::vector<std::uint32_t> RatsnestRebuilt;
}
void RebuildNetRatsnest(std::uint32_t netId) { drctest::RatsnestRebuilt.push_back(netId); }
void ShowNetRatsnest(std::uint32_t, int) {}

namespace {

using namespace drctest;

constexpr std::int32_t kZoom = 1000;  // world units per pixel

class NetCheckTool : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    RatsnestRebuilt.clear();
    pick.Open(*window, kZoom, 200, 120, "NetCheckOwner");
  }
  void TearDown() override {
    pick.Close();
    BoardTest::TearDown();
  }
  // Clicks at the world point; returns the beeps it gave.
  int Click(std::int32_t x, std::int32_t y) {
    const int beeps = pl3::BeepCount();
    CheckSelectedNet(pick.owner, pl3::Point{x, y});
    return pl3::BeepCount() - beeps;
  }
  // Chooses line `index` of the next popup (past its end: dismissed).
  void ChooseLine(UINT index) { pick.ChooseLine(index); }
  // A pad of the net and node at `from` with a track on the layer to `to`.
  void PadAndTrack(std::uint8_t layer, pl3::Point from, pl3::Point to, std::uint32_t net, std::uint32_t node) {
    PutPad(layer, from.x, from.y, 5000, net, node);
    PutTrack(layer, from.x, from.y, to.x, to.y, 2000);
  }
  int MarkersWith(const char* text) {
    int n = 0;
    for (const Marker& m : Markers()) n += m.text == text;
    return n;
  }

  edittest::PickWindow pick;
  std::vector<std::string>& shown = pick.shown;
};

TEST_F(NetCheckTool, EmptyBoardBeepsAndChangesNothing) {
  PutTrack(1, 20000, 20000, 60000, 20000, 2000);
  EXPECT_EQ(Click(150000, 100000), 1);
  EXPECT_EQ(pl3::LastBeepType(), static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(Markers().empty());
}

TEST_F(NetCheckTool, AClickOnARoutedNetPassesIt) {
  AddNet("GND", 7, 2);
  InitNetConnectivity(design);
  PutPad(1, 30000, 50000, 5000, 7, 1);
  PutPad(1, 120000, 50000, 5000, 7, 2);
  PutTrack(1, 30000, 50000, 120000, 50000, 2000);
  // A marker of an earlier check goes; one of another kind stays.
  Tower* old = Own(CreateInfoBox(design, "Too close", 1));
  Tower* kept = Own(CreateInfoBox(design, "Pin flag", 4));
  ASSERT_TRUE(old && kept);
  EXPECT_EQ(Click(80000, 50000), 0);
  const std::vector<LogLine> log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, "Net 'GND' passed DRC.");
  EXPECT_EQ(log[0].kind, 1u);
  EXPECT_EQ(log[0].flags, 0u);
  const auto markers = Markers();
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0].text, "Pin flag");
  EXPECT_FALSE(RatsnestRebuilt.empty());
  EXPECT_EQ(RatsnestRebuilt.back(), 7u);
}

TEST_F(NetCheckTool, ANetWithoutANameStillPasses) {
  AddNet(nullptr, 7, 2);
  InitNetConnectivity(design);
  PutPad(1, 30000, 50000, 5000, 7, 1);
  PutPad(1, 120000, 50000, 5000, 7, 2);
  PutTrack(1, 30000, 50000, 120000, 50000, 2000);
  EXPECT_EQ(Click(80000, 50000), 0);
  EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Net passed DRC."}));
}

TEST_F(NetCheckTool, ATrackJoiningTwoNetsIsAConflictAndNothingMoreRuns) {
  AddNet("GND", 7, 1);
  AddNet("VCC", 8, 1);
  InitNetConnectivity(design);
  const DisplayItem* gnd = PutPad(1, 30000, 50000, 5000, 7, 1);
  PutPad(1, 120000, 50000, 5000, 8, 1);
  PutTrack(1, 30000, 50000, 120000, 50000, 2000);
  EXPECT_EQ(Click(80000, 50000), 1);
  const std::vector<LogLine> log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, "Net conflict between GND and VCC.");
  EXPECT_EQ(log[0].flags, 257u);
  EXPECT_EQ(log[0].at.x, (gnd->box.xmin + gnd->box.xmax) / 2);
  EXPECT_EQ(log[0].attached, 2);
  const auto markers = Markers();
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0].text, "Net Conflict");
  EXPECT_EQ(markers[0].points.size(), 2u);
  EXPECT_TRUE(RatsnestRebuilt.empty());  // no connection check ran
}

TEST_F(NetCheckTool, AnUnroutedNetFailsItsConnectionCheck) {
  AddNet("SIG", 7, 3);
  InitNetConnectivity(design);
  PutPad(1, 30000, 50000, 5000, 7, 1);
  PutPad(1, 120000, 50000, 5000, 7, 2);
  PutPad(1, 160000, 90000, 5000, 0, 0);  // a pad without a net on the same copper
  PutTrack(1, 30000, 50000, 120000, 50000, 2000);
  PutTrack(1, 120000, 50000, 160000, 90000, 2000);
  EXPECT_EQ(Click(80000, 50000), 1);
  EXPECT_EQ(MarkersWith("Extra Connection"), 1);
  for (const std::string& text : LogTexts()) EXPECT_EQ(text.find("passed DRC"), std::string::npos);
}

TEST_F(NetCheckTool, ATrackCrossingAPadOfAnotherNetOffersBothGroups) {
  AddNet("GND", 7, 1);
  AddNet("VCC", 8, 1);
  InitNetConnectivity(design);
  // A GND track on the bottom layer passes over a VCC pad on the top layer.
  PadAndTrack(32, {20000, 80000}, {140000, 80000}, 7, 1);
  PutPad(1, 80000, 80000, 5000, 8, 1);
  ChooseLine(5);  // dismissed: nothing is checked
  EXPECT_EQ(Click(80000, 80000), 1);
  ASSERT_EQ(shown.size(), 2u);
  std::sort(shown.begin(), shown.end(), [](const std::string& a, const std::string& b) {
    return a.find("(GND)") != std::string::npos && b.find("(GND)") == std::string::npos;
  });
  EXPECT_NE(shown[0].find("(GND)"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("(VCC)"), std::string::npos) << shown[1];
  EXPECT_TRUE(Log().empty());
}

TEST_F(NetCheckTool, TwoPiecesOfOneNetUnderTheCursorNeedNoChoice) {
  AddNet("GND", 7, 2);
  InitNetConnectivity(design);
  PadAndTrack(1, {20000, 80000}, {140000, 80000}, 7, 1);
  PadAndTrack(32, {80000, 20000}, {80000, 110000}, 7, 2);
  ChooseLine(0);
  Click(80000, 80000);
  EXPECT_TRUE(shown.empty());  // no popup
  EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Net 'GND' passed DRC."}));
}

TEST_F(NetCheckTool, CopperOnNoNetIsOfferedAsNoNet) {
  AddNet("GND", 7, 1);
  InitNetConnectivity(design);
  PadAndTrack(32, {20000, 80000}, {140000, 80000}, 7, 1);
  PutTrack(1, 80000, 20000, 80000, 110000, 2000);  // on no net, crossing on the other layer
  ChooseLine(5);
  Click(80000, 80000);
  ASSERT_EQ(shown.size(), 2u);
  const bool noNetFirst = shown[0].find("(No net)") != std::string::npos;
  EXPECT_NE(shown[noNetFirst ? 0 : 1].find("(No net)"), std::string::npos);
  EXPECT_NE(shown[noNetFirst ? 1 : 0].find("(GND)"), std::string::npos);
}

TEST_F(NetCheckTool, IsNewPadGroupComparesTheFirstPadsNets) {
  AddNet("A", 1, 1);
  AddNet("B", 2, 1);
  PutPad(1, 30000, 50000, 5000, 1, 1);
  PutPad(1, 60000, 50000, 5000, 2, 1);
  PutPad(1, 90000, 50000, 5000, 1, 1);
  BuildIndex();
  std::vector<DRCMember*> pads;
  for (DRCCell* cell = DRCBins.layers[1]; cell; cell = cell->next)
    for (DRCMember* m = cell->first; m; m = m->next) pads.push_back(m);
  ASSERT_EQ(pads.size(), 3u);
  std::sort(pads.begin(), pads.end(), [](const DRCMember* a, const DRCMember* b) { return a->item->box.xmin < b->item->box.xmin; });
  std::vector<std::unique_ptr<CopperGroup>> taken;
  CopperGroup bare;
  EXPECT_EQ(IsNewPadGroup(bare, taken), 1);
  auto first = std::make_unique<CopperGroup>();
  FloodCopper(pads[0], first.get());
  ASSERT_EQ(first->pads.size(), 1u);
  EXPECT_EQ(IsNewPadGroup(*first, taken), 1);
  taken.push_back(std::move(first));
  CopperGroup other, same;
  FloodCopper(pads[1], &other);
  FloodCopper(pads[2], &same);
  EXPECT_EQ(IsNewPadGroup(other, taken), 1);
  EXPECT_EQ(IsNewPadGroup(same, taken), 0);
  EXPECT_TRUE(ComparePadsByNet(pads[0], pads[1]));
  EXPECT_FALSE(ComparePadsByNet(pads[1], pads[2]));
}

}  // namespace
