/*
 * Exercises creating, attaching, clearing, blitting and freeing bitmap surfaces on a GDI memory
 * DC. A test sizes a PlaneBitmap, creates it with CreatePlaneBitmap or, on a plane shared between
 * surfaces, with CreatePlaneDIBSection, checks its fields and frees it. The attach tests hand the
 * surface to the global g_raster, which then holds addresses of their locals, so they reset it
 * before those go out of scope. The shared plane outlives its surfaces, so its size can carry over
 * from one test to the next.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "geometry/layer_colours.h"
#include "geometry/plane_bitmaps.h"
#include "geometry/raster_state.h"

namespace {

using pl3::PlaneBitmap;

// Value-initialised, so each pointer and handle starts null and a creation that fails early still
// satisfies AllNull.
PlaneBitmap Sized(std::uint32_t width, std::uint32_t height) {
  PlaneBitmap s{};
  s.width = width;
  s.height = height;
  return s;
}

// Looks at the six resources only; width and height may keep their values after a free or a failed
// creation.
bool AllNull(const PlaneBitmap& s) {
  return !s.colourBuffer && !s.plane && !s.header && !s.bitmap && !s.memoryDC && !s.previousObject;
}

class PlaneBitmaps : public testing::Test {
 protected:
  void SetUp() override {
    pl3::BuildLayerColourTable();
    screen_ = CreateCompatibleDC(nullptr);
  }
  void TearDown() override { DeleteDC(screen_); }
  HDC screen_ = nullptr;
};

// An alignment of 0 or 1 leaves 101 as it is, 4 lifts it to 104, and 128 is already a multiple of
// 32. The 2 extra columns show up in the header's width but not in s.width.
TEST_F(PlaneBitmaps, WidthRoundsUpToTheAlignment) {
  const struct {
    std::uint32_t width, alignment, expected;
  } cases[] = {{101, 4, 104}, {101, 0, 101}, {101, 1, 101}, {128, 32, 128}, {1, 8, 8}};
  for (const auto& c : cases) {
    PlaneBitmap s = Sized(c.width, 3);
    ASSERT_EQ(pl3::CreatePlaneBitmap(screen_, &s, 2, 32, c.alignment), 1);
    EXPECT_EQ(s.width, c.expected);
    EXPECT_EQ(s.header->bmiHeader.biWidth, static_cast<LONG>(c.expected + 2)) << "the extra width is in the header";
    EXPECT_EQ(s.header->bmiHeader.biHeight, 3);
    // For width 101 aligned to 4 a row is 104 + 2 = 106 words, so the last of 3 rows ends at index
    // 317.
    s.plane[(c.expected + 2) * 3 - 1] = 1;  // the last plane word exists
    pl3::FreePlaneBitmap(&s);
    EXPECT_TRUE(AllNull(s));
  }
}

TEST_F(PlaneBitmaps, HeaderColours) {
  PlaneBitmap mono = Sized(8, 8);
  ASSERT_EQ(pl3::CreatePlaneBitmap(screen_, &mono, 0, 1, 0), 1);
  const RGBQUAD* c = mono.header->bmiColors;
  EXPECT_EQ(std::memcmp(&c[0], "\0\0\0\0", 4), 0);
  EXPECT_EQ(c[1].rgbRed, 255);
  EXPECT_EQ(c[1].rgbGreen, 255);
  EXPECT_EQ(c[1].rgbBlue, 255);
  pl3::FreePlaneBitmap(&mono);

  PlaneBitmap indexed = Sized(8, 8);
  ASSERT_EQ(pl3::CreatePlaneBitmap(screen_, &indexed, 0, 8, 0), 1);
  const RGBQUAD* q = indexed.header->bmiColors;
  EXPECT_EQ(q[3].rgbRed, 127);
  EXPECT_EQ(q[3].rgbBlue, 127);
  // Compared with the live table, which SetUp has built, so this entry follows a palette change;
  // the 127s above are fixed.
  EXPECT_EQ(q[235].rgbGreen, pl3::LayerColourTable[235].green);
  for (int i = 236; i < 256; ++i) EXPECT_EQ(std::memcmp(&q[i], "\0\0\0\0", 4), 0) << i;
  pl3::FreePlaneBitmap(&indexed);
}

TEST_F(PlaneBitmaps, SharedPlaneOutlivesItsSurfacesAndGrowsForLargerViews) {
  PlaneBitmap first = Sized(16, 8);
  ASSERT_EQ(pl3::CreatePlaneDIBSection(screen_, &first, 0, 32, 0), 1);
  ASSERT_NE(first.colourBuffer, nullptr);
  // 16 x 8 words. The exact count relies on no larger shared plane having been made earlier in the
  // process.
  EXPECT_EQ(pl3::SharedPlaneWords(), 128u);
  // Kept only to compare addresses later; it is not read through after the free.
  std::uint32_t* shared = first.plane;
  pl3::FreePlaneBitmap(&first);
  EXPECT_EQ(pl3::SharedPlaneWords(), 128u);

  PlaneBitmap again = Sized(16, 8);
  ASSERT_EQ(pl3::CreatePlaneDIBSection(screen_, &again, 0, 32, 0), 1);
  EXPECT_EQ(again.plane, shared);

  PlaneBitmap larger = Sized(40, 30);
  ASSERT_EQ(pl3::CreatePlaneDIBSection(screen_, &larger, 0, 32, 0), 1);
  EXPECT_GE(pl3::SharedPlaneWords(), 1200u);
  // Creating one surface can move the plane of another, so code must reread s.plane after a
  // creation instead of keeping a copy.
  EXPECT_EQ(again.plane, larger.plane) << "the first surface is bound to the grown plane";
  larger.plane[1199] = 7;  // the whole view fits
  again.plane[127] = 7;
  pl3::FreePlaneBitmap(&larger);
  pl3::FreePlaneBitmap(&again);
}

TEST_F(PlaneBitmaps, AttachSetsTheKernelAndClearsToTheBackground) {
  PlaneBitmap s = Sized(10, 4);
  ASSERT_EQ(pl3::CreatePlaneBitmap(screen_, &s, 0, 32, 0), 1);
  for (int i = 0; i < 40; ++i) s.plane[i] = 0xFFFF;
  const std::uint32_t background = 0x20;
  pl3::g_raster.background = &background;
  // Two non-zero values tell the outcomes apart: the attach leaves the raster operation at 0 but
  // puts the fill value back.
  pl3::g_raster.rasterOp = 3;
  pl3::g_raster.fillValue = 9;
  pl3::ViewClip clip{};
  EXPECT_EQ(pl3::AttachRasterToBitmap(&s, &clip), 1);
  // The clip's maxima are inclusive: 10 x 4 pixels give 9 and 3, while width stays a count.
  EXPECT_EQ(clip.xmax, 9);
  EXPECT_EQ(clip.ymax, 3);
  EXPECT_EQ(clip.width, 10);
  EXPECT_EQ(pl3::g_raster.clip, &clip);
  EXPECT_EQ(pl3::g_raster.plane, s.plane);
  EXPECT_EQ(pl3::g_raster.width, 10u);
  EXPECT_EQ(pl3::g_raster.rasterOp, 0);
  EXPECT_EQ(pl3::g_raster.fillValue, 9u) << "the fill value is restored after the clear";
  for (int i = 0; i < 40; ++i) EXPECT_EQ(s.plane[i], 0x20u) << i;
  pl3::g_raster = pl3::RasterState{};
  pl3::FreePlaneBitmap(&s);
}

// The shared plane is cleared on every attach but the first one after it was
// made (it is zero then), unless the background is not zero: what one view
// drew never shows in the next.
TEST_F(PlaneBitmaps, TheSharedPlaneIsClearedWheneverItMayHoldADrawing) {
  struct Row {
    const char* what;
    std::uint32_t background;
  };
  for (const Row row : {Row{"zero background", 0}, Row{"background 0x20", 0x20}}) {
    // The raster state keeps this address, not the value, so row must live until g_raster is reset
    // at the end of the pass.
    pl3::g_raster.background = &row.background;
    PlaneBitmap first = Sized(16, 8);
    ASSERT_EQ(pl3::CreatePlaneDIBSection(screen_, &first, 0, 32, 0), 1) << row.what;
    pl3::ViewClip clip{};
    ASSERT_EQ(pl3::AttachRasterToBitmap(&first, &clip), 1);
    for (int i = 0; i < 16 * 8; ++i) ASSERT_EQ(first.plane[i], row.background) << row.what << " " << i;
    // 0x77 differs from both backgrounds, so a skipped clear shows up on the next attach.
    for (int i = 0; i < 16 * 8; ++i) first.plane[i] = 0x77;  // drawn
    // The same surface attached again, then a second one on the same plane,
    // then a larger one for which the plane grows under the first two.
    PlaneBitmap second = Sized(16, 8), larger = Sized(32, 16);
    for (PlaneBitmap* s : {&first, &second, &larger}) {
      // The first surface already exists; its pass tests a repeated attach alone.
      if (s != &first) {
        ASSERT_EQ(pl3::CreatePlaneDIBSection(screen_, s, 0, 32, 0), 1) << row.what;
      }
      ASSERT_EQ(pl3::AttachRasterToBitmap(s, &clip), 1);
      const int words = static_cast<int>(s->width * s->height);
      for (int i = 0; i < words; ++i) ASSERT_EQ(s->plane[i], row.background) << row.what << " " << i;
      for (int i = 0; i < words; ++i) s->plane[i] = 0x77;
    }
    pl3::FreePlaneBitmap(&larger);
    pl3::FreePlaneBitmap(&second);
    pl3::FreePlaneBitmap(&first);
    pl3::g_raster = pl3::RasterState{};
  }
}

TEST_F(PlaneBitmaps, BlitCopiesTheColourBuffer) {
  PlaneBitmap s = Sized(4, 2);
  ASSERT_EQ(pl3::CreatePlaneDIBSection(screen_, &s, 0, 32, 0), 1);
  for (int i = 0; i < 8; ++i) s.colourBuffer[i] = 0x00FF0000;  // red, 0x00RRGGBB
  PlaneBitmap target = Sized(4, 2);
  ASSERT_EQ(pl3::CreatePlaneDIBSection(screen_, &target, 0, 32, 0), 1);
  pl3::BlitPlaneBitmap(target.memoryDC, &s);
  // GetPixel returns 0x00BBGGRR, whereas the buffer holds 0x00RRGGBB, so the same red is written
  // differently on the two sides.
  EXPECT_EQ(GetPixel(target.memoryDC, 1, 1), RGB(255, 0, 0));
  pl3::FreePlaneBitmap(&target);
  pl3::FreePlaneBitmap(&s);
}

TEST_F(PlaneBitmaps, SizeComesFromTheScreenAndFillsTheSharedPlane) {
  pl3::SetScreenSize(640, 480);
  // 7 x 7 is there to be overwritten by the screen size.
  PlaneBitmap s = Sized(7, 7);
  pl3::SetPlaneBitmapSize(&s);
  EXPECT_EQ(s.width, 640u);
  EXPECT_EQ(s.height, 480u);
  ASSERT_EQ(pl3::CreatePlaneDIBSection(screen_, &s, 0, 32, 0), 1);
  // At least, not exactly: the plane may still be larger from an earlier view.
  EXPECT_GE(pl3::SharedPlaneWords(), 640u * 480u);
  pl3::FreePlaneBitmap(&s);
}

TEST_F(PlaneBitmaps, FailedCreationLeavesNothingHalfMade) {
  PlaneBitmap s = Sized(0, 0);
  EXPECT_EQ(pl3::CreatePlaneDIBSection(screen_, &s, 0, 32, 0), 0);
  EXPECT_TRUE(AllNull(s));
  // The true product is near 2^62 words, but in 32 bits it would wrap to 1 and pass for a tiny
  // request.
  PlaneBitmap p = Sized(0x7FFFFFFF, 0x7FFFFFFF);
  EXPECT_EQ(pl3::CreatePlaneBitmap(screen_, &p, 0, 32, 0), 0);
  EXPECT_TRUE(AllNull(p));
}

}  // namespace
