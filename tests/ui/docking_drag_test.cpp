#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "draw/image_cache.h"
#include "platform/gdi.h"
#include "platform/surface.h"
#include "ui/docking_drag_paint.h"
#include "ui/docking_targets.h"

namespace {

// A cache with the six target images at their sizes, fully opaque but for
// the top-left pixel of each.
struct TargetImages {
  ImageCache* cache = NewImageCache();
  TargetImages() {
    const int sizes[kDockImageCount][2] = {{43, 30}, {30, 43}, {43, 30}, {30, 43}, {33, 33}, {43, 43}};
    const std::uint32_t ids[kDockImageCount] = {1229, 1227, 1230, 1225, 1232, 1223};
    for (int i = 0; i < kDockImageCount; ++i) {
      ImageCacheEntry e{};
      e.resourceId = ids[i];
      e.width = static_cast<std::uint32_t>(sizes[i][0]);
      e.height = static_cast<std::uint32_t>(sizes[i][1]);
      e.bitDepth = 32;
      const std::size_t n = e.width * e.height;
      e.alpha.assign(n, 255);
      e.alpha[(e.height - 1) * e.width] = 0;  // rows are kept bottom row first
      e.normal.assign(n * 3, static_cast<std::uint8_t>(40 * i));
      e.disabled = e.normal;
      e.highlighted.assign(n * 3, 250);
      cache->entries.push_back(e);
    }
    PrepareImageCache(cache);
  }
  ~TargetImages() { DestroyImageCache(cache); }
};

constexpr RECT kArea{0, 0, 1000, 600};
constexpr RECT kPane{200, 100, 400, 300};  // centre (300, 200)

TEST(DockTargets, HitTestFindsEachTargetOnItsOpaquePixels) {
  TargetImages images;
  struct Case {
    POINT at;
    bool documentArea;
    int code;
  } cases[] = {
      {{300 - 45 + 5, 200}, false, 5},   // left arrow
      {{300 + 15 + 5, 200}, false, 7},   // right arrow
      {{300, 200 - 45 + 5}, false, 4},   // top arrow
      {{300, 200 + 15 + 5}, false, 6},   // bottom arrow
      {{300, 200}, false, 8},            // centre
      {{300, 200}, true, kNoDockTarget}, // the middle square is never a target
      {{300 - 45 + 5, 200}, true, 5},    // the arrows stay over the document area
      {{300 - 45, 200 - 21}, false, kNoDockTarget},  // the transparent corner of the left arrow
      {{300 - 15, 200 - 16}, false, 8},  // the centre's opaque pixels win over the left arrow's
      {{300 - 16, 200 - 16}, false, 4},  // the centre's transparent corner leaves the top arrow's corner
      {{500, 15}, false, 0},             // outer top
      {{500, 580}, false, 2},            // outer bottom
      {{15, 300}, false, 1},             // outer left
      {{985, 300}, false, 3},            // outer right
      {{600, 400}, false, kNoDockTarget},
  };
  for (const Case& c : cases) {
    const DockTargetLayout layout = PlaceDockTargets(kArea, &kPane, c.documentArea);
    EXPECT_EQ(HitDockTarget(images.cache, layout, c.at), c.code) << c.at.x << "," << c.at.y;
  }
}

TEST(DockTargets, WithoutAPaneOnlyTheOuterArrowsCount) {
  TargetImages images;
  const DockTargetLayout layout = PlaceDockTargets(kArea, nullptr, false);
  EXPECT_EQ(HitDockTarget(images.cache, layout, POINT{15, 300}), 1);
  EXPECT_EQ(HitDockTarget(images.cache, layout, POINT{0 - 45 + 5, 0}), kNoDockTarget);
  EXPECT_EQ(HitDockTarget(images.cache, layout, POINT{0, 0}), kNoDockTarget);
}

TEST(DockTargets, AnOuterArrowOverTheCompassWins) {
  TargetImages images;
  // A pane in the top-left corner puts its top arrow under the outer left one.
  const RECT corner{0, 250, 60, 350};  // centre (30, 300)
  const DockTargetLayout layout = PlaceDockTargets(kArea, &corner, false);
  EXPECT_EQ(HitDockTarget(images.cache, layout, POINT{15, 300}), 1);
}

TEST(DockTargets, TheProgramsPicturesAreHitWhereTheyLie) {
  ImageCache* cache = NewImageCache();
  const std::uint32_t ids[kDockImageCount] = {1229, 1227, 1230, 1225, 1232, 1223};
  const int sizes[kDockImageCount][2] = {{43, 30}, {30, 43}, {43, 30}, {30, 43}, {33, 33}, {43, 43}};
  for (int i = 0; i < kDockImageCount; ++i)
    ASSERT_EQ(AddBitmapToImageCache(cache, ids[i], sizes[i][0], sizes[i][1], 0x00FF00, 2.0), 1) << ids[i];
  PrepareImageCache(cache);
  const DockTargetLayout layout = PlaceDockTargets(kArea, &kPane, false);
  EXPECT_EQ(HitDockTarget(cache, layout, POINT{300 - 30, 200}), 5);
  EXPECT_EQ(HitDockTarget(cache, layout, POINT{300 - 46, 200}), kNoDockTarget);  // just left of the left arrow
  EXPECT_EQ(HitDockTarget(cache, layout, POINT{300, 200}), 8);
  EXPECT_EQ(HitDockTarget(cache, layout, POINT{20, 300}), 1);
  DestroyImageCache(cache);
}

TEST(DockTargets, CodesGiveSidesPreviewsAndSizes) {
  const RECT pane{100, 50, 433, 250};  // 333 x 200
  struct Case {
    int code;
    std::uint32_t mask;
    RECT preview;
    int size;
  } cases[] = {
      {0, 1, {0, 0, 1000, 180}, 180},        {1, 2, {0, 0, 300, 600}, 300},
      {2, 4, {0, 420, 1000, 600}, 180},      {3, 8, {700, 0, 1000, 600}, 300},
      {4, 1, {100, 50, 433, 110}, 60},       {5, 2, {100, 50, 199, 250}, 99},
      {6, 4, {100, 190, 433, 250}, 60},      {7, 8, {334, 50, 433, 250}, 99},
      {8, 16, {100, 50, 433, 250}, 100},     {kNoDockTarget, 0, {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DockSideMask(c.code), c.mask) << c.code;
    int size = -5;
    const RECT r = DockPreviewRect(c.code, kArea, pane, &size);
    EXPECT_EQ(r.left, c.preview.left) << c.code;
    EXPECT_EQ(r.top, c.preview.top) << c.code;
    EXPECT_EQ(r.right, c.preview.right) << c.code;
    EXPECT_EQ(r.bottom, c.preview.bottom) << c.code;
    EXPECT_EQ(size, c.size) << c.code;
  }
  EXPECT_TRUE(DraggedPaneFirst(1));
  EXPECT_TRUE(DraggedPaneFirst(2));
  EXPECT_FALSE(DraggedPaneFirst(4));
  EXPECT_FALSE(DraggedPaneFirst(8));
}

TEST(DockTargets, SlideOutLiesAlongItsEdge) {
  const RECT area{20, 20, 980, 580};
  struct Case {
    std::uint32_t edge;
    RECT r;
  } cases[] = {
      {2, {20, 20, 274, 580}},  {4, {726, 20, 980, 580}}, {8, {20, 20, 980, 124}},
      {16, {20, 476, 980, 580}}, {0, {20, 20, 980, 580}},
  };
  for (const Case& c : cases) {
    const RECT r = SlideOutRect(c.edge, area, 250, 100);
    EXPECT_EQ(r.left, c.r.left) << c.edge;
    EXPECT_EQ(r.top, c.r.top) << c.edge;
    EXPECT_EQ(r.right, c.r.right) << c.edge;
    EXPECT_EQ(r.bottom, c.r.bottom) << c.edge;
  }
}

// ---- Drawing a drag --------------------------------------------------------------------------------

// A memory context standing for the screen, filled with a pattern that
// tells every pixel from its neighbours.
struct FakeScreen {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 400, 300);
  HBITMAP previous = SelectObject(dc, bitmap);
  FakeScreen() {
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) SetPixel(dc, x, y, RGB(x % 256, y % 256, (x + y) % 256));
  }
  ~FakeScreen() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Read from the bitmap itself: the drag moves the context's origin.
  COLORREF At(int x, int y) const {
    const std::uint32_t v = pl3::GetBitmapSurface(bitmap)->pixels[y * 400 + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
};

COLORREF Pattern(int x, int y) { return RGB(x % 256, y % 256, (x + y) % 256); }

// The translucent fill over a colour, channel by channel, rounded.
COLORREF Filled(COLORREF under) {
  auto mix = [](int s, int d) { return (s * kDockPreviewAlpha + d * (255 - kDockPreviewAlpha) + 127) / 255; };
  return RGB(mix(0, GetRValue(under)), mix(84, GetGValue(under)), mix(227, GetBValue(under)));
}

TEST(DockDragScreenTest, TheImageFollowsAndTheScreenComesBack) {
  FakeScreen screen;
  const POINT origin{50, 40};  // the host's client corner on the screen
  DockDragScreen drag{};
  ASSERT_TRUE(BeginDockDragScreen(&drag, screen.dc, origin, SIZE{300, 200}, RECT{10, 20, 70, 60}));
  const DockTargetLayout layout = PlaceDockTargets(RECT{0, 0, 300, 200}, nullptr, false);
  ShowDockDragImage(&drag, nullptr, POINT{10, 20}, layout, kNoDockTarget);
  ShowDockDragImage(&drag, nullptr, POINT{40, 30}, layout, kNoDockTarget);
  // The pane's old pixel (10, 20) now lies at (40, 30), under the fill.
  EXPECT_EQ(screen.At(origin.x + 40, origin.y + 30), Filled(Pattern(origin.x + 10, origin.y + 20)));
  EXPECT_EQ(screen.At(origin.x + 99, origin.y + 69), Filled(Pattern(origin.x + 69, origin.y + 59)));
  // Uncovered strips show the host again; nothing outside the host was drawn.
  EXPECT_EQ(screen.At(origin.x + 15, origin.y + 25), Pattern(origin.x + 15, origin.y + 25));
  EXPECT_EQ(screen.At(origin.x + 45, origin.y + 22), Pattern(origin.x + 45, origin.y + 22));
  EXPECT_EQ(screen.At(origin.x + 100, origin.y + 30), Pattern(origin.x + 100, origin.y + 30));
  EXPECT_EQ(screen.At(origin.x + 15, origin.y + 45), Pattern(origin.x + 15, origin.y + 45));  // the strip at the left
  // Back up and to the left: the strips at the right and below come back.
  ShowDockDragImage(&drag, nullptr, POINT{30, 25}, layout, kNoDockTarget);
  EXPECT_EQ(screen.At(origin.x + 95, origin.y + 40), Pattern(origin.x + 95, origin.y + 40));
  EXPECT_EQ(screen.At(origin.x + 50, origin.y + 67), Pattern(origin.x + 50, origin.y + 67));
  EXPECT_EQ(screen.At(origin.x + 89, origin.y + 64), Filled(Pattern(origin.x + 69, origin.y + 59)));
  // Past the host's right edge nothing is drawn.
  ShowDockDragImage(&drag, nullptr, POINT{280, 30}, layout, kNoDockTarget);
  EXPECT_EQ(screen.At(origin.x + 305, origin.y + 40), Pattern(origin.x + 305, origin.y + 40));
  EXPECT_EQ(screen.At(origin.x + 290, origin.y + 40), Filled(Pattern(origin.x + 20, origin.y + 30)));
  RestoreDockDragScreen(&drag);
  EndDockDragScreen(&drag);
  for (int y = 0; y < 300; y += 7)
    for (int x = 0; x < 400; x += 3) ASSERT_EQ(screen.At(x, y), Pattern(x, y)) << x << "," << y;
}

TEST(DockDragScreenTest, APreviewTintsItsRectangleAndTheCompassSitsOnThePane) {
  FakeScreen screen;
  TargetImages images;
  DockDragScreen drag{};
  ASSERT_TRUE(BeginDockDragScreen(&drag, screen.dc, POINT{0, 0}, SIZE{400, 300}, RECT{0, 0, 50, 50}));
  const RECT pane{100, 60, 300, 260};  // centre (200, 160)
  const DockTargetLayout layout = PlaceDockTargets(RECT{0, 0, 400, 300}, &pane, false);
  ShowDockDragImage(&drag, images.cache, POINT{0, 0}, layout, kNoDockTarget);
  int size = 0;
  const RECT preview = DockPreviewRect(5, RECT{0, 0, 400, 300}, pane, &size);
  ShowDockPreview(&drag, images.cache, preview, layout, 5);
  EXPECT_EQ(screen.At(110, 70), Filled(Pattern(110, 70)));     // in the preview
  EXPECT_EQ(screen.At(170, 70), Pattern(170, 70));             // beside it
  EXPECT_EQ(screen.At(5, 5), Pattern(5, 5));                   // the dragged image is gone
  EXPECT_EQ(screen.At(200 - 45 + 10, 160), RGB(250, 250, 250));  // the left arrow, hot
  EXPECT_EQ(screen.At(200 + 15 + 10, 160), RGB(40, 40, 40));     // the right arrow, normal
  EXPECT_EQ(screen.At(200, 160), RGB(160, 160, 160));            // the centre target
  // Back to the image: the compass and preview leave no trace.
  ShowDockDragImage(&drag, images.cache, POINT{0, 0}, layout, kNoDockTarget);
  EXPECT_EQ(screen.At(200, 160), Pattern(200, 160));
  EXPECT_EQ(screen.At(110, 70), Pattern(110, 70));
  EXPECT_EQ(screen.At(15, 150), RGB(120, 120, 120));  // the outer left arrow stays
  EndDockDragScreen(&drag);
}

}  // namespace
