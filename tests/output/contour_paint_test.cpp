// The contour view's painting, headless: each side's background, copper,
// isolation strokes and drills in its bitmap, the drilling path with its
// arrows, the two sides ORed together, and pixel coordinates held within the
// platform's range at any zoom.
#include <gtest/gtest.h>

#include <cmath>

#include "output/contour_view.h"
#include "platform/gdi.h"
#include "tests/output/contour_test_support.h"

namespace {

using namespace contourtest;

constexpr int kSize = 200;
constexpr RECT kRect{0, 0, kSize, kSize};
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

class ContourPaint : public testing::Test {
 protected:
  void SetUp() override {
    ShowAll(state, 10000.0);  // 1 pixel = 10,000 units
    MakeSides(state, kSize, kSize);
  }
  void TearDown() override { FreeContourBitmaps(&state); }
  HDC Top() { return state.sideDC[ContourSide_Top]; }
  HDC Bottom() { return state.sideDC[ContourSide_Bottom]; }
  void DrawTopSide() {
    DrawContourSide(Top(), &state, kRect, state.topGroups, kRed, ContourLayer_TopCopper, ContourLayer_TraceTop,
                    ContourLayer_IsolationTop, ContourLayer_IsolationPathTop);
  }
  ContourState state;
};

// Pixels 20..60 on both axes.
ClipPolygon CopperSquare() { return Square(200000, 200000, 400000); }

TEST_F(ContourPaint, TheBackgroundIsTheSideColourOrBlackAndCopperMergesBlueIntoIt) {
  struct Case {
    std::uint32_t fill;
    std::uint32_t backgroundVisible;
    std::uint32_t traceVisible;
    COLORREF background;
    COLORREF copper;
  } cases[] = {
      {1, 1, 1, kRed, kMagenta},
      {1, 0, 1, kBlack, kBlue},  // "Top Copper" hidden: black under the copper
      {0, 1, 1, kGreen, RGB(0, 255, 255)},  // no fill: what the bitmap held stays
      {1, 1, 0, kRed, kRed},  // "Trace Top Layer" hidden: no copper
  };
  state.topGroups = Group(CopperSquare());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fill << c.backgroundVisible << c.traceVisible);
    Fill(Top(), kRect, kGreen);
    state.viewFlags[2] = c.fill;
    state.layers[ContourLayer_TopCopper].visible = c.backgroundVisible;
    state.layers[ContourLayer_TraceTop].visible = c.traceVisible;
    DrawTopSide();
    EXPECT_EQ(GetPixel(Top(), 5, 5), c.background);
    EXPECT_EQ(GetPixel(Top(), 100, 100), c.background);
    EXPECT_EQ(GetPixel(Top(), 40, 40), c.copper);
    EXPECT_EQ(GetPixel(Top(), 22, 58), c.copper);
  }
}

TEST_F(ContourPaint, IsolationStrokesComeOutBlackAndThePathDotted) {
  // The isolation path around pixels 80..120; the isolation pen is the gap wide.
  state.topGroups = Group(Square(800000, 800000, 1), nullptr, Square(800000, 800000, 400000));
  state.isolationGap = {40000.0 / 36576.0, pl3::Unit_Thou};  // 4 pixels
  state.layers[ContourLayer_IsolationPathTop].visible = 0;
  DrawTopSide();
  EXPECT_EQ(GetPixel(Top(), 100, 82), kBlack);  // on the top edge, under the gap's width
  EXPECT_EQ(GetPixel(Top(), 100, 100), kRed);
  state.layers[ContourLayer_IsolationTop].visible = 0;
  DrawTopSide();
  EXPECT_EQ(CountOther(Top(), kRect, kRed), 0);
  // The path layer alone: red dots on the outline, over a black background.
  state.layers[ContourLayer_TopCopper].visible = 0;
  state.layers[ContourLayer_IsolationPathTop].visible = 1;
  DrawTopSide();
  const int dots = CountColour(Top(), RECT{70, 70, 130, 130}, kRed);
  EXPECT_GT(dots, 20);
  EXPECT_LT(dots, 4 * 40);  // dotted: not every pixel of the outline
}

TEST_F(ContourPaint, DrillsAreBlackCirclesOfTheirToolsDiameter) {
  state.scale = 1e-5;  // 1 mm = 14.4 pixels
  AddDrillGroup(state, Drills({{10000000, 10000000}}, 1), 1.0);  // at pixel (100, 100), radius 7
  Fill(Top(), kRect, kRed);
  state.viewFlags[2] = 0;
  DrawDrills(Top(), &state, kRect);
  EXPECT_EQ(GetPixel(Top(), 100, 100), kBlack);
  EXPECT_EQ(GetPixel(Top(), 105, 100), kBlack);
  EXPECT_EQ(GetPixel(Top(), 111, 100), kRed);
  // The circle follows the tool, not the hole's own radius.
  state.drillTools[0].diameter = {2.0, pl3::Unit_Millimetre};
  DrawDrills(Top(), &state, kRect);
  EXPECT_EQ(GetPixel(Top(), 111, 100), kBlack);
  EXPECT_EQ(GetPixel(Top(), 118, 100), kRed);
  // "Drills" hidden: nothing.
  Fill(Top(), kRect, kRed);
  state.layers[ContourLayer_Drills].visible = 0;
  DrawDrills(Top(), &state, kRect);
  EXPECT_EQ(CountOther(Top(), kRect, kRed), 0);
}

TEST_F(ContourPaint, TheDrillPathIsDashedBlueAndNeedsTwoDrillsAndItsLayer) {
  struct Case {
    int drills;
    std::uint32_t pathsVisible;
    bool drawn;
  } cases[] = {{3, 1, true}, {2, 1, true}, {3, 0, false}, {1, 1, false}};
  state.layers[ContourLayer_Drills].visible = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.drills << " drills, paths " << c.pathsVisible);
    for (DrillNode* head : state.drillGroups) FreeDrillNodeList(head);
    state.drillGroups.clear();
    state.drillTools.clear();
    // Pixels (20, 100), (180, 100), (100, 20).
    DrillNode* nodes = c.drills == 1   ? Drills({{200000, 1000000}}, 1000)
                       : c.drills == 2 ? Drills({{200000, 1000000}, {1800000, 1000000}}, 1000)
                                       : Drills({{200000, 1000000}, {1800000, 1000000}, {1000000, 200000}}, 1000);
    AddDrillGroup(state, nodes, 0.5);
    state.layers[ContourLayer_DrillPaths].visible = c.pathsVisible;
    Fill(Top(), kRect, kBlack);
    DrawDrills(Top(), &state, kRect);
    const int onLine = CountColour(Top(), RECT{30, 100, 90, 101}, kBlue);
    if (c.drawn) {
      EXPECT_GT(onLine, 10);
      EXPECT_LT(onLine, 60);  // dashes leave gaps
    } else {
      EXPECT_EQ(CountOther(Top(), kRect, kBlack), 0);
    }
  }
}

TEST_F(ContourPaint, TheFinalPictureIsTheOrOfBothSides) {
  state.viewFlags[2] = 0;
  Fill(Top(), kRect, RGB(0x10, 0x20, 0x00));
  Fill(Bottom(), kRect, RGB(0x01, 0x02, 0x40));
  ComposeContourSides(&state, kRect);
  EXPECT_EQ(GetPixel(Bottom(), 50, 50), RGB(0x11, 0x22, 0x40));
  // With both backgrounds: top copper blue on black, bottom background blue.
  state.viewFlags[2] = 1;
  state.layers[ContourLayer_TopCopper].visible = 0;
  state.layers[ContourLayer_BottomCopper].visible = 0;
  state.topGroups = Group(CopperSquare());
  ComposeContourSides(&state, kRect);
  EXPECT_EQ(GetPixel(Bottom(), 40, 40), kBlue);
  EXPECT_EQ(GetPixel(Bottom(), 100, 100), kBlack);
  state.layers[ContourLayer_TopCopper].visible = 1;
  ComposeContourSides(&state, kRect);
  EXPECT_EQ(GetPixel(Bottom(), 40, 40), kMagenta);
  EXPECT_EQ(GetPixel(Bottom(), 100, 100), kRed);
}

TEST(ContourGeometry, SegmentAngleInDegreesZeroTo360) {
  struct Case {
    double x2, y2, degrees;
  } cases[] = {{1, 0, 0}, {0, -1, 90}, {-1, 0, 180}, {0, 1, 270}, {1, 1, 315}, {-1, -1, 135}};
  for (const Case& c : cases)
    EXPECT_NEAR(SegmentAngle(10, 10, 10 + c.x2, 10 + c.y2), c.degrees, 1e-6) << c.x2 << "," << c.y2;
  EXPECT_EQ(SegmentAngle(5, 5, 5, 5), 0.0);
}

TEST(ContourGeometry, MappingTakesTheCornerScaleHalfGapAndScroll) {
  ContourState state;
  state.boardBox = {1000, 2000, 5000, 6000};
  state.scale = 0.5;
  state.isolationGap = {8.0, pl3::Unit_Thou};  // 292,608 units: half = 73,152 pixels
  state.scrollX = 10;
  state.scrollY = -4;
  const ContourMapping map = ContourMappingOf(state);
  const POINT p = ContourPixel(map, 3000, 2001);
  EXPECT_EQ(p.x, 1000 + 73152 - 10);
  EXPECT_EQ(p.y, 0 + 73152 + 4);  // 0.5 truncated
  // Far outside: held at +-2^27, never wrapped.
  state.scale = kContourMaxScale;
  state.isolationGap = {0, 0};
  const ContourMapping far = ContourMappingOf(state);
  EXPECT_EQ(ContourPixel(far, 4294967295.0, 0).x, 134217728);
  EXPECT_EQ(ContourPixel(far, 4294967295.0, 0).y, -134217728);
  // The corner read as unsigned: a board starting at 0xFFFFFFFF lies left of everything.
  state.boardBox = {-1, -1, 0, 0};
  state.scale = 1;
  state.isolationGap = {0, 0};
  state.scrollX = state.scrollY = 0;
  EXPECT_EQ(ContourPixel(ContourMappingOf(state), 4294967295.0 + 7, 4294967295.0).x, 7);
}

TEST(ContourGeometry, TheVisibleBoxStartsAtTheScrolledCorner) {
  ContourState state;
  state.boardBox = {1000, 3000, 9000, 9000};
  state.scale = 0.5;
  state.scrollX = 100;
  state.scrollY = 7;
  const pl3::Box box = ContourVisibleBox(state, RECT{0, 0, 300, 40});
  EXPECT_EQ(box.xmin, 1200);
  EXPECT_EQ(box.ymin, 3014);
  EXPECT_EQ(box.xmax, 1800);
  EXPECT_EQ(box.ymax, 3094);
}

class PathArrow : public testing::Test {
 protected:
  void SetUp() override {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 100, 100);
    old = static_cast<HBITMAP>(SelectObject(dc, bitmap));
    ReleaseDC(nullptr, screen);
    Fill(dc, RECT{0, 0, 100, 100}, kBlack);
    pen = CreatePen(PS_SOLID, 0, kBlue);
    oldPen = SelectObject(dc, pen);
    MoveToEx(dc, 3, 4, nullptr);
  }
  void TearDown() override {
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  POINT Position() {
    POINT p{};
    GetCurrentPositionEx(dc, &p);
    return p;
  }
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HBITMAP old = nullptr;
  HPEN pen = nullptr;
  HPEN oldPen = nullptr;
};

TEST_F(PathArrow, TwoStrokesMeetAtTheMiddleAndThePenGoesBack) {
  const double scale = 10.0 / 720000.0;  // strokes 10 pixels long
  DrawPathArrow(dc, 20, 50, 80, 50, scale);
  // Rightwards: angle 360, strokes from 315 and 45 degrees into the middle.
  EXPECT_EQ(GetPixel(dc, 50, 50), kBlue);
  EXPECT_GE(CountColour(dc, RECT{51, 40, 59, 50}, kBlue), 5);  // the wing from 315 degrees
  EXPECT_GE(CountColour(dc, RECT{51, 51, 59, 60}, kBlue), 5);  // and from 45
  EXPECT_EQ(CountColour(dc, RECT{40, 40, 50, 60}, kBlue), 0);  // nothing behind the middle
  EXPECT_EQ(CountColour(dc, RECT{0, 49, 100, 52}, kBlue), CountColour(dc, RECT{50, 49, 59, 52}, kBlue));
  EXPECT_EQ(Position().x, 3);
  EXPECT_EQ(Position().y, 4);
}

TEST_F(PathArrow, NothingForPointsThatTruncateToTheSamePixel) {
  DrawPathArrow(dc, 40.2, 40.9, 40.8, 40.1, 1.0);
  EXPECT_EQ(CountOther(dc, RECT{0, 0, 100, 100}, kBlack), 0);
  EXPECT_EQ(Position().x, 3);
}

TEST_F(ContourPaint, AnyZoomPaintsWithoutOverflow) {
  state.topGroups = Group(Square(4294000000.0, 100, 900000));
  state.bottomGroups = Group(Square(0, 0, 4294967295.0));
  AddDrillGroup(state, Drills({{2147483647, 5}, {-2147483647 - 1, 7}, {1000000, 1000000}}, 100), 25.0);
  for (const double scale : {kContourMaxScale, 1.0, 1e-9}) {
    for (const std::int32_t scroll : {0, 2147483647, -2147483647 - 1}) {
      state.scale = scale;
      state.scrollX = state.scrollY = scroll;
      state.boardBox = {0, 0, -1, -1};
      ComposeContourSides(&state, kRect);
    }
  }
  // Back at 1 pixel per 10,000 units the picture is whole again: the 25 mm
  // drill at pixel (100, 100) covers the view (but for its path, dashed
  // through the centre), the rest is both sides ORed.
  state.scale = 1e-4;
  state.scrollX = state.scrollY = 0;
  ComposeContourSides(&state, kRect);
  EXPECT_EQ(GetPixel(Bottom(), 100, 150), kBlack);
  EXPECT_EQ(GetPixel(Bottom(), 0, 0), kBlack);
  state.layers[ContourLayer_Drills].visible = 0;
  ComposeContourSides(&state, kRect);
  EXPECT_EQ(GetPixel(Bottom(), 100, 150), kMagenta);
}

}  // namespace
