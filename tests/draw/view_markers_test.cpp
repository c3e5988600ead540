/*
 * Checks the marker figures and the clipped circle and line by reading back the pixels they
 * change. Most tests draw on a Surface, a block of memory filled with kPaper behind an XOR pen, so
 * a second identical draw must bring the paper back. Surface also points g_raster at its own clip
 * and view, which the drawing code maps through, so the tests rely on those pointers staying set
 * while they draw. The last test goes through a real window and compares its framebuffer with a
 * copy taken beforehand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "draw/gdi_shapes.h"
#include "draw/view_markers.h"
#include "app/core_utilities.h"
#include "objects/cursor_zoom.h"
#include "platform/user.h"
#include "tests/support/test_windows.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "platform/gdi.h"
#include "platform/surface.h"

namespace {

using pl3::g_raster;

constexpr std::uint32_t kPaper = 0x123456;

// A surface under an XOR pen, and a view of zoom 1 with its origin at
// (originX, originY): world x lands on pixel x - 1 - originX.
struct Surface {
  // The surface and its context draw straight into this memory, so it must not be resized while
  // they exist.
  std::vector<std::uint32_t> pixels;
  pl3::PixelSurface surface;
  HDC dc;
  HPEN pen;
  pl3::ViewClip clip;
  pl3::ViewMapping view;
  // g_raster borrows the addresses of the clip and view members, and the destructor sets both
  // pointers to null. Two live instances would therefore disturb each other.
  Surface(int w, int h, int originX = 0, int originY = 0) : pixels(static_cast<std::size_t>(w) * h, kPaper) {
    surface = {pixels.data(), w, h, w};
    dc = pl3::CreateSurfaceDC(&surface, POINT{0, 0}, RECT{0, 0, w, h});
    pen = CreatePen(PS_SOLID, 1, 0xFFFFFF);
    SelectObject(dc, pen);
    SetROP2(dc, R2_XORPEN);
    // The edges are inclusive: a width of 90 gives a right edge of 89, followed by the full size
    // of 90.
    clip = {0, 0, w - 1, h - 1, w, h};
    view = {originX, originY, 1};
    g_raster.clip = &clip;
    g_raster.view = &view;
  }
  ~Surface() {
    // The context goes first because the pen is still selected into it, and GDI does not delete a
    // selected pen properly.
    pl3::DeleteSurfaceDC(dc);
    DeleteObject(pen);
    g_raster.view = nullptr;
    g_raster.clip = nullptr;
  }
  // A pixel crossed an even number of times by the XOR pen is back to kPaper and counts as
  // unmarked. There is no bounds check, so x and y must lie on the surface.
  bool Marked(int x, int y) const { return pixels[static_cast<std::size_t>(y) * surface.stride + x] != kPaper; }
  int MarkedCount() const {
    int n = 0;
    for (std::uint32_t p : pixels) n += p != kPaper;
    return n;
  }
};

TEST(ViewMarkers, EachMarkerDrawnTwiceRestoresTheWindow) {
  const std::pair<const char*, std::function<void(HDC)>> markers[] = {
      {"datum", [](HDC dc) { DrawDatumMarker(dc, 41, 41); }},
      {"origin", [](HDC dc) { DrawOriginMarker(dc, 41, 41); }},
      {"sized origin", [](HDC dc) { DrawSizedOriginMarker(dc, 41, 41, 31); }},
  };
  for (const auto& [name, draw] : markers) {
    Surface s(90, 90);
    draw(s.dc);
    // Without this, a marker that drew nothing would also pass the restore check below.
    EXPECT_GT(s.MarkedCount(), 40) << name;
    EXPECT_TRUE(s.Marked(40, 40)) << name << ": the point is drawn once";
    draw(s.dc);
    EXPECT_EQ(s.MarkedCount(), 0) << name;
  }
}

TEST(ViewMarkers, NothingLeftOfOrAboveTheViewOrigin) {
  // With the origin at 20, world 14 lands on pixel 14 - 1 - 20 = -7. One coordinate before the
  // origin is enough to drop the whole marker, even where its arms would reach into view.
  const std::pair<int, int> points[] = {{14, 41}, {41, 14}, {5, 5}};
  for (const auto& [x, y] : points) {
    Surface s(90, 90, 20, 20);
    DrawDatumMarker(s.dc, x, y);
    DrawOriginMarker(s.dc, x, y);
    GhostOriginMarkerOnDC(s.dc, x, y);
    DrawSizedOriginMarker(s.dc, x, y, 31);
    EXPECT_EQ(s.MarkedCount(), 0) << x << "," << y;
  }
  // Made after the loop, since each surface destroyed there clears the g_raster pointers that this
  // one sets.
  Surface s(90, 90, 20, 20);
  DrawDatumMarker(s.dc, 41, 41);  // lands on pixel (20, 20)
  EXPECT_TRUE(s.Marked(20, 20));
  EXPECT_TRUE(s.Marked(5, 20)) << "the arm reaches left of the point";
}

// The block-origin marker brings its own XOR pen: over a context holding a
// black copy pen (a fresh window context's) it inverts what lies under it
// instead of painting it black, a second call puts every pixel back, and the
// context's pen and raster operation are as they were.
TEST(ViewMarkers, TheBlockOriginMarkerIsXorDrawnWhateverPenTheContextHolds) {
  Surface s(90, 90);
  HPEN black = CreatePen(PS_SOLID, 1, 0x000000);
  HPEN xorPen = SelectObject(s.dc, black);
  SetROP2(s.dc, R2_COPYPEN);
  GhostOriginMarkerOnDC(s.dc, 41, 41);
  int inverted = 0, other = 0;
  for (std::uint32_t p : s.pixels) {
    // Paper 0x123456 inverted is 0xEDCBA9. A black copy pen would leave 0 instead and be counted
    // in other.
    if (p == (kPaper ^ 0xFFFFFFu)) ++inverted;
    else if (p != kPaper) ++other;
  }
  EXPECT_GT(inverted, 40);
  EXPECT_EQ(other, 0) << "every marker pixel is the paper inverted";
  EXPECT_TRUE(s.Marked(40, 40));
  EXPECT_EQ(GetROP2(s.dc), R2_COPYPEN);
  EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), reinterpret_cast<HGDIOBJ>(black));
  GhostOriginMarkerOnDC(s.dc, 41, 41);
  EXPECT_EQ(s.MarkedCount(), 0);
  // Puts the surface's own pen back so that the black one is no longer selected when it is
  // deleted.
  SelectObject(s.dc, xorPen);
  DeleteObject(black);
}

TEST(ViewMarkers, DatumIsACrossAndACircleOfTwentyPixels) {
  Surface s(90, 90);
  DrawDatumMarker(s.dc, 41, 41);
  for (int d : {-15, -1, 1, 15}) {  // the outermost arm pixels meet the circle
    EXPECT_TRUE(s.Marked(40 + d, 40)) << d;
    EXPECT_TRUE(s.Marked(40, 40 + d)) << d;
  }
  // Columns and rows 22 pixels from the centre lie just outside the radius of 20.
  EXPECT_FALSE(s.Marked(18, 40));
  EXPECT_FALSE(s.Marked(40, 62));
  EXPECT_FALSE(s.Marked(50, 50)) << "the circle is not filled";
  int onRing = 0;  // pixels of the circle away from the cross
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 90; ++x)
      if (x != 40 && y != 40 && s.Marked(x, y)) {
        const int dx = x - 40, dy = y - 40;
        // Squared distances from 340 to 460 allow a radius of about 18.4 to 21.4, which leaves
        // room for pixel rounding.
        EXPECT_NEAR(dx * dx + dy * dy, 400, 60) << x << "," << y;
        ++onRing;
      }
  EXPECT_GT(onRing, 60);
}

TEST(ViewMarkers, OriginArrowsAndTheSizedFigure) {
  struct Case {
    int length;  // world length for the sized figure, 0 for the plain marker
    int arrow;
    // How far each line runs back past the point, and also the size of the head's barbs. It is a
    // quarter of the plain arrow (20 gives 5) and a third of the sized one (9 gives 3).
    int tail;
  };
  // At zoom 1 the world length 31 scales to 30 pixels: a tail and head of 10.
  for (const Case c : {Case{0, 20, 5}, Case{31, 30, 10}, Case{10, 9, 3}}) {
    Surface s(90, 90);
    if (c.length) {
      DrawSizedOriginMarker(s.dc, 41, 41, c.length);
    } else {
      DrawOriginMarker(s.dc, 41, 41);
    }
    EXPECT_TRUE(s.Marked(40 - c.tail, 40)) << c.arrow;
    EXPECT_FALSE(s.Marked(40 - c.tail - 1, 40)) << c.arrow;
    EXPECT_TRUE(s.Marked(40 + c.arrow, 40)) << c.arrow;
    EXPECT_FALSE(s.Marked(40 + c.arrow + 1, 40)) << c.arrow;
    // Pixel rows count downwards, so the vertical arrow has its tip at 40 - arrow and its tail at
    // 40 + tail.
    EXPECT_TRUE(s.Marked(40, 40 + c.tail)) << c.arrow;
    EXPECT_FALSE(s.Marked(40, 40 + c.tail + 1)) << c.arrow;
    EXPECT_TRUE(s.Marked(40, 40 - c.arrow)) << c.arrow;
    EXPECT_FALSE(s.Marked(40, 40 - c.arrow - 1)) << c.arrow;
    // The heads: barbs a tail's length back from each tip.
    EXPECT_TRUE(s.Marked(40 + c.arrow - c.tail, 40 - c.tail)) << c.arrow;
    EXPECT_TRUE(s.Marked(40 + c.arrow - c.tail, 40 + c.tail)) << c.arrow;
    EXPECT_TRUE(s.Marked(40 - c.tail, 40 - c.arrow + c.tail)) << c.arrow;
    EXPECT_TRUE(s.Marked(40 + c.tail, 40 - c.arrow + c.tail)) << c.arrow;
    EXPECT_FALSE(s.Marked(40 - c.tail, 40 + c.tail)) << "no head behind the point";
  }
}

TEST(ClippedGdiShapes, CircleSkippedAtTheCoordinateLimit) {
  Surface s(40, 40);
  // A filling brush would change the inside as well as the outline.
  SelectObject(s.dc, GetStockObject(HOLLOW_BRUSH));
  EXPECT_EQ(DrawCircle(s.dc, 20, 20, 10), 1);
  EXPECT_TRUE(s.Marked(30, 20) || s.Marked(29, 20));
  EXPECT_EQ(DrawCircle(s.dc, 16383, 10, 5), 1);  // 16378 + 16388 = 32766
  // One further right, the sum is 16379 + 16389 = 32768, past the largest signed 16-bit value. The
  // accepted circle above lies off this small surface too, so the result does not say whether
  // pixels changed.
  EXPECT_EQ(DrawCircle(s.dc, 16384, 10, 5), 0);
  EXPECT_EQ(DrawCircle(s.dc, 10, 16384, 5), 0);
}

TEST(ClippedGdiShapes, SegmentLineClipsToTheView) {
  Surface s(40, 40);
  EXPECT_EQ(DrawSegmentLine(s.dc, pl3::ViewSegment{50, 5, 80, 5}), 0);
  EXPECT_EQ(DrawSegmentLine(s.dc, pl3::ViewSegment{5, -10, 5, -2}), 0);
  EXPECT_EQ(s.MarkedCount(), 0);
  // Segment ends are already view pixels, so y 10 marks row 10 without the one-pixel shift of
  // world coordinates.
  EXPECT_EQ(DrawSegmentLine(s.dc, pl3::ViewSegment{-100, 10, 100, 10}), 1);
  EXPECT_TRUE(s.Marked(0, 10));
  EXPECT_TRUE(s.Marked(38, 10));
  EXPECT_FALSE(s.Marked(5, 11));
}

}  // namespace

namespace {

// The pixels of the window's framebuffer that differ from a copy taken
// before, and the XOR of the first one that does.
int ChangedPixels(const pl3::PixelSurface* surface, const std::vector<std::uint32_t>& before, std::uint32_t* firstXor) {
  int n = 0;
  for (int y = 0; y < surface->height; ++y)
    for (int x = 0; x < surface->width; ++x) {
      // The copy is packed at the surface's width while the live rows lie a stride apart, so each
      // side needs its own index. Both must have the same size.
      const std::size_t i = static_cast<std::size_t>(y) * surface->width + x;
      const std::uint32_t now = surface->pixels[static_cast<std::size_t>(y) * surface->stride + x];
      if (now != before[i]) {
        // Written only when some pixel differs, so the caller sets a starting value. The top byte
        // is masked off here, though the comparison above covers the whole word.
        if (n++ == 0 && firstXor) *firstXor = (now ^ before[i]) & 0xFFFFFF;
      }
    }
  return n;
}

std::vector<std::uint32_t> Copy(const pl3::PixelSurface* surface) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < surface->height; ++y)
    for (int x = 0; x < surface->width; ++x)
      out.push_back(surface->pixels[static_cast<std::size_t>(y) * surface->stride + x]);
  return out;
}

}  // namespace

TEST(ViewMarkers, GhostsAreGreenXorOnACountedContextAndUndoThemselves) {
  HWND window = MakeTestParentWindow("GhostMarkerTest");
  ASSERT_NE(window, nullptr);
  // Drawing through a hidden window's context changes nothing, so the window is shown first.
  ShowWindow(window, SW_SHOW);
  pl3::ViewClip clip{0, 0, 399, 299, 400, 300};
  pl3::ViewMapping view{0, 0, 1};
  g_raster.clip = &clip;
  g_raster.view = &view;
  const MarkerDrag record{{61, 61}, {0, 0}};
  const struct {
    const char* name;
    void (*ghost)(void*, const MarkerDrag&);
    int pixels;  // 0: more than 40
  } ghosts[] = {{"cross", &GhostCrossMarker, 81}, {"origin", &GhostOriginMarker, 0}};
  for (const auto& g : ghosts) {
    const pl3::PixelSurface* surface = pl3::WindowSurface(window);
    ASSERT_NE(surface, nullptr);
    const std::vector<std::uint32_t> before = Copy(surface);
    const std::uint32_t counted = ViewDCCount;
    g.ghost(window, record);
    EXPECT_EQ(ViewDCCount, counted) << g.name << ": the context is released";
    std::uint32_t xorred = 0;
    const int changed = ChangedPixels(pl3::WindowSurface(window), before, &xorred);
    if (g.pixels)
      EXPECT_EQ(changed, g.pixels) << g.name;
    else
      EXPECT_GT(changed, 40) << g.name;
    // Green sits in the middle byte, so this value is the same in either red-blue channel order.
    EXPECT_EQ(xorred, 0x00FF00u) << g.name;
    g.ghost(window, record);
    EXPECT_EQ(ChangedPixels(pl3::WindowSurface(window), before, nullptr), 0) << g.name;
  }
  // The clip and view are locals of this test, so g_raster must let go of them before they
  // disappear.
  g_raster.view = nullptr;
  g_raster.clip = nullptr;
  DestroyWindow(window);
}
