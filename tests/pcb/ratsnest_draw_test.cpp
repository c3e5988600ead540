// A net's stored lines drawn into the view's layer plane: the line in every
// layer's colour, and the crosses at its ends by side and settings.
#include <gtest/gtest.h>

#include <climits>

#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "pcb/ratsnest.h"
#include "tests/geometry/raster_fixture.h"
#include "tests/pcb/ratsnest_fixture.h"

namespace {

constexpr std::int32_t kThou = 36576;  // world units per pixel here

struct Extent {
  int xmin = INT_MAX, ymin = INT_MAX, xmax = INT_MIN, ymax = INT_MIN, count = 0;
};

class RatsnestDrawing : public ratstest::RatsnestTest {
 protected:
  void SetUp() override {
    RatsnestTest::SetUp();
    plane = std::make_unique<geomtest::Plane>(200, 120);
    plane->view.zoom = kThou;
    pl3::g_raster.viewFactor = pl3::ViewFactorForZoom(kThou);
    net = Net(1, "SIG", 2);
    RatsNestInfo line{};
    line.a = {50 * kThou, 60 * kThou, 0, 1, {}, 1};   // first-side surface pad
    line.b = {150 * kThou, 60 * kThou, 0, 2, {}, 2};  // other-side surface pad
    AddLine(net, line);
    a = Pixel(50, 60);
    b = Pixel(150, 60);
    mid = Pixel(100, 60);
  }
  void TearDown() override {
    plane.reset();
    pl3::g_raster = pl3::RasterState{};
    RatsnestTest::TearDown();
  }
  // The pixels of exactly the value within `half` pixels of (x, y), off the line's row.
  Extent Around(int x, int y, int half, std::uint32_t value) {
    Extent e;
    for (int py = y - half; py <= y + half; ++py) {
      for (int px = x - half; px <= x + half; ++px) {
        if (py == y || plane->At(px, py) != value) continue;
        e = {std::min(e.xmin, px), std::min(e.ymin, py), std::max(e.xmax, px), std::max(e.ymax, py), e.count + 1};
      }
    }
    return e;
  }
  void Draw(std::uint32_t flags) {
    plane->Clear();
    window->RatsnestDisplay[kRatsFlags] = flags;
    pl3::g_raster.fillValue = 0x1234;
    DrawNetRatsnest(net);
    EXPECT_EQ(pl3::g_raster.fillValue, 0x1234u) << "the colour in force comes back";
  }
  // The view pixel of a world point given in thou.
  static pl3::Point Pixel(std::int32_t x, std::int32_t y) {
    pl3::Point p{x * kThou, y * kThou};
    pl3::WorldToViewCurrent(p.x, p.y);
    return p;
  }
  std::unique_ptr<geomtest::Plane> plane;
  Tower* net = nullptr;
  pl3::Point a, b, mid;
};

TEST_F(RatsnestDrawing, TheLineTakesEveryLayerAndTheCrossesTheirSidesColourAndShape) {
  Draw(kRatsShowCrosses | kRatsColouredCrosses | kRatsLayerCrossStyles);
  EXPECT_EQ(plane->At(mid.x, mid.y), 0xFFFFu) << "the line in every layer's colour";
  const Extent top = Around(a.x, a.y, 20, displaytest::kTopBit);
  const Extent bottom = Around(b.x, b.y, 20, displaytest::kBottomBit);
  ASSERT_GT(top.count, 0) << "end A's cross in the top layer's colour";
  ASSERT_GT(bottom.count, 0) << "end B's cross in the bottom layer's colour";
  // 4 thou across and 11 thou up and down on the first side, turned on the other.
  EXPECT_NEAR(top.ymax - top.ymin, 22, 2);
  EXPECT_NEAR(top.xmax - top.xmin, 8, 3);
  EXPECT_NEAR(bottom.xmax - bottom.xmin, 22, 2);
  EXPECT_NEAR(bottom.ymax - bottom.ymin, 8, 3);
}

TEST_F(RatsnestDrawing, PlainCrossesAreEightThouEverywayInEveryLayersColour) {
  Draw(kRatsShowCrosses);
  EXPECT_EQ(Around(a.x, a.y, 20, displaytest::kTopBit).count, 0);
  for (const pl3::Point& end : {a, b}) {
    const Extent cross = Around(end.x, end.y, 20, 0xFFFF);
    EXPECT_NEAR(cross.xmax - cross.xmin, 16, 1) << end.x;
    EXPECT_NEAR(cross.ymax - cross.ymin, 16, 1) << end.x;
  }
}

TEST_F(RatsnestDrawing, NoCrossesHiddenLinesAndNoLines) {
  Draw(0);
  EXPECT_EQ(plane->At(mid.x, mid.y), 0xFFFFu);
  EXPECT_EQ(Around(a.x, a.y, 20, 0xFFFF).count, 0) << "no cross without Show crosses";
  auto* line = reinterpret_cast<RatsNestInfo*>(ChildPayloadOfAtLeast(net, Type_RatsNestInfo, sizeof(RatsNestInfo)));
  line->a.flags = kRatsEndHidden;
  Draw(kRatsShowCrosses);
  EXPECT_TRUE(plane->Lit().empty()) << "a hidden line draws nothing";
}

}  // namespace
