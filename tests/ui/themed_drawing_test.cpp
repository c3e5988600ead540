/*
 * Draws with the blending, button, list border and check box functions onto a small memory bitmap
 * and reads single pixels back to compare. A fresh Surface for each drawing case keeps one result
 * from showing through in the next. The classic tests need ThemeActive at 0, while the themed one
 * puts the fake functions into Themes, sets the flag to 1 for its calls and returns it to 0. The
 * fakes draw nothing; they record part and state in gCalls and count open themes in gOpen.
 */
#include "ui/themed_drawing.h"

#include <gtest/gtest.h>

#include <vector>

#include "draw/image_cache.h"
#include "draw/ui_colours.h"
#include "platform/commctrl.h"

namespace {

constexpr COLORREF kBackground = RGB(0x40, 0x60, 0x80);

// A 40 x 40 drawing surface filled with the background colour.
struct Surface {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HBITMAP old = nullptr;
  // The bitmap must be selected before the fill, because a new memory DC holds only a one-pixel
  // monochrome bitmap.
  Surface() {
    void* bits = nullptr;
    CreateDIB32(dc, 40, 40, &bitmap, &bits);
    old = SelectObject(dc, bitmap);
    Fill(RECT{0, 0, 40, 40}, kBackground);
  }
  // Puts the first bitmap back before deleting this one, since a bitmap must not be deleted while
  // it is selected into a DC.
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // FillRect leaves out the right and bottom edges: {5, 5, 15, 12} fills x 5 to 14 and y 5 to 11.
  void Fill(RECT r, COLORREF c) {
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

// Alpha weighs the pixel already there: 255 keeps it, 0 gives the pure colour. For 64, 255 and 128
// the terms are 8192 / 255 = 32 and 32385 / 255 = 127, so 159.
int Term(int pixel, int colour, int alpha) { return pixel * alpha / 255 + colour * (255 - alpha) / 255; }

TEST(BlendRect, EachChannelTruncatesBothTermsAndLeavesTheOutsideAlone) {
  struct Case {
    COLORREF pixel, colour;
    int alpha;
  };
  const Case cases[] = {{RGB(0x40, 0x60, 0x80), RGB(0xFF, 0x01, 0x7F), 128},
                        {RGB(1, 1, 1), RGB(1, 1, 1), 128},  // 0 + 0: each term truncated apart
                        {RGB(200, 13, 255), RGB(0, 255, 3), 0},
                        {RGB(200, 13, 255), RGB(0, 255, 3), 255},
                        {RGB(9, 99, 199), RGB(250, 5, 77), 77}};
  for (const Case& c : cases) {
    Surface s;
    s.Fill(RECT{5, 5, 15, 12}, c.pixel);
    const RECT r{5, 5, 15, 12};
    BlendRect(s.dc, c.colour, &r, c.alpha);
    const COLORREF want = RGB(Term(GetRValue(c.pixel), GetRValue(c.colour), c.alpha),
                              Term(GetGValue(c.pixel), GetGValue(c.colour), c.alpha),
                              Term(GetBValue(c.pixel), GetBValue(c.colour), c.alpha));
    EXPECT_EQ(s.At(5, 5), want) << c.alpha;
    EXPECT_EQ(s.At(14, 11), want) << c.alpha;
    EXPECT_EQ(s.At(4, 5), kBackground);
    EXPECT_EQ(s.At(15, 11), kBackground);
    EXPECT_EQ(s.At(14, 12), kBackground);
  }
}

TEST(BlendRect, AnEmptyRectangleDrawsNothing) {
  Surface s;
  // Left equals right, so the width is zero. With white at alpha 0 a stray pixel would show at
  // full strength.
  const RECT r{10, 10, 10, 20};
  BlendRect(s.dc, RGB(255, 255, 255), &r, 0);
  EXPECT_EQ(s.At(10, 10), kBackground);
}

TEST(DrawToolbarButtonBackground, HotCheckedAndPressedTakeTheirSlotAndFrame) {
  InitUIColours();
  const COLORREF frame = GetSysColor(COLOR_HIGHLIGHT);
  struct Case {
    UINT state;
    int slot;  // 0: nothing drawn
  };
  const Case cases[] = {{0, 0}, {CDIS_HOT, 16}, {CDIS_CHECKED, 16}, {CDIS_HOT | CDIS_CHECKED, 17},
                        {CDIS_SELECTED, 17}, {CDIS_DISABLED, 0}};
  for (const Case& c : cases) {
    Surface s;
    const RECT r{2, 2, 26, 24};
    DrawToolbarButtonBackground(s.dc, &r, c.state, BTNS_BUTTON);
    if (!c.slot) {
      EXPECT_EQ(s.At(2, 2), kBackground) << c.state;
      EXPECT_EQ(s.At(10, 10), kBackground) << c.state;
      continue;
    }
    EXPECT_EQ(s.At(2, 2), frame) << c.state;
    // The right and bottom edges are exclusive, so the frame's last corner is at 26 - 1 and 24 -
    // 1.
    EXPECT_EQ(s.At(25, 23), frame) << c.state;
    EXPECT_EQ(s.At(10, 10), BlendColours(kBackground, GetUIColour(c.slot), 128)) << c.state;
    EXPECT_EQ(s.At(26, 10), kBackground) << c.state;
  }
}

TEST(DrawToolbarButtonBackground, ADropDownButtonGetsItsLineFourteenPixelsFromTheRight) {
  InitUIColours();
  Surface s;
  const RECT r{0, 0, 36, 22};
  DrawToolbarButtonBackground(s.dc, &r, CDIS_HOT, BTNS_DROPDOWN);
  // 36 - 14 = 22, and the neighbours at 21 and 23 show that the line is one pixel wide.
  EXPECT_EQ(s.At(22, 10), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_NE(s.At(21, 10), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_NE(s.At(23, 10), GetSysColor(COLOR_HIGHLIGHT));
}

TEST(ClassicDrawing, ListBorderIsOneBlackPixelAndTheInsideShrinksByOne) {
  LoadThemeFunctions();  // no visual-styles library here: classic drawing
  EXPECT_EQ(ThemeActive, 0);
  Surface s;
  const RECT r{3, 4, 30, 20};
  DrawThemedListBorder(nullptr, s.dc, &r);
  EXPECT_EQ(s.At(3, 4), RGB(0, 0, 0));
  EXPECT_EQ(s.At(29, 19), RGB(0, 0, 0));
  EXPECT_EQ(s.At(4, 5), kBackground);
  RECT inner{};
  GetThemedInnerRect(nullptr, &r, &inner);
  EXPECT_EQ(inner.left, 4);
  EXPECT_EQ(inner.top, 5);
  EXPECT_EQ(inner.right, 29);
  EXPECT_EQ(inner.bottom, 19);
}

TEST(ClassicDrawing, CheckBoxShowsItsCheckMarkOnlyWhenChecked) {
  // Counts pixels in the 7 x 7 middle that match neither the pixel at (6, 1) nor the window or
  // button face colour; an empty box gives 0.
  auto dark = [](bool inactive, bool checked) {
    Surface s;
    const RECT r{0, 0, 13, 13};
    DrawButtonControl(nullptr, s.dc, &r, inactive, checked);
    int count = 0;
    for (int y = 3; y < 10; ++y)
      for (int x = 3; x < 10; ++x) count += s.At(x, y) != s.At(6, 1) && s.At(x, y) != GetSysColor(COLOR_WINDOW) &&
                                            s.At(x, y) != GetSysColor(COLOR_BTNFACE);
    return count;
  };
  EXPECT_EQ(dark(false, false), 0);
  EXPECT_GT(dark(false, true), 0);
  EXPECT_GT(dark(true, true), 0);
}

// The themed branch, through functions of the test's own.
struct ThemeCall {
  int part, state;
};
std::vector<ThemeCall> gCalls;
int gOpen = 0;
HTHEME FakeOpen(HWND, const wchar_t*) {
  ++gOpen;
  return reinterpret_cast<HTHEME>(0x10);
}
HRESULT FakeClose(HTHEME) {
  --gOpen;
  return 0;
}
HRESULT FakeBackground(HTHEME, HDC, int part, int state, const RECT*, const RECT*) {
  gCalls.push_back({part, state});
  return 0;
}
// Insets by 2 where the classic path insets by 1, so inner.left tells which path ran.
HRESULT FakeContent(HTHEME, HDC, int, int, const RECT* r, RECT* out) {
  *out = RECT{r->left + 2, r->top + 2, r->right - 2, r->bottom - 2};
  return 0;
}

TEST(ThemedDrawing, WithThemesTheListBorderAndCheckBoxPartsAreDrawnAndEveryThemeClosed) {
  Themes.OpenThemeData = &FakeOpen;
  Themes.CloseThemeData = &FakeClose;
  Themes.DrawThemeBackground = &FakeBackground;
  Themes.GetThemeBackgroundContentRect = &FakeContent;
  ThemeActive = 1;
  gCalls.clear();
  Surface s;
  const RECT r{0, 0, 20, 20};
  DrawThemedListBorder(nullptr, s.dc, &r);
  DrawButtonControl(nullptr, s.dc, &r, false, true);
  DrawButtonControl(nullptr, s.dc, &r, true, false);
  RECT inner{};
  GetThemedInnerRect(nullptr, &r, &inner);
  // Reset before the ASSERT, which leaves the test on failure and would otherwise keep later tests
  // on the themed path.
  ThemeActive = 0;
  ASSERT_EQ(gCalls.size(), 3u);
  EXPECT_EQ(gCalls[0].part, 3);
  EXPECT_EQ(gCalls[0].state, 0);
  // Checked and active gives state 5, unchecked and inactive gives 4.
  EXPECT_EQ(gCalls[1].state, 5);
  EXPECT_EQ(gCalls[2].state, 4);
  EXPECT_EQ(inner.left, 2);
  EXPECT_EQ(gOpen, 0);
  EXPECT_EQ(s.At(0, 0), kBackground);  // no classic frame under the theme
}

}  // namespace
