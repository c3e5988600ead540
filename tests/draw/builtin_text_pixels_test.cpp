// The program's two built-in fonts drawn into a view plane as a person would
// read them: upright, left to right, each character after the one before.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "draw/text_layout.h"
#include "draw/text_render.h"
#include "edit/window_data.h"
#include "geometry/glyph_fonts.h"
#include "geometry/view_mapping.h"
#include "objects/builtin_fonts.h"
#include "objects/graphic_records.h"
#include "store/tower.h"
#include "tests/geometry/raster_fixture.h"

namespace {

// 200,000 world units a pixel; a height of 64 makes the em (576,000,000 font
// units) 9,000,000 world units, 45 pixels.
constexpr std::int32_t kZoom = 200000;
constexpr std::uint32_t kHeight = 64;
constexpr std::uint8_t kLayer = 7;
constexpr int kAnchorX = 40;
constexpr int kAnchorY = 60;

struct Ink {
  geomtest::PixelSet pixels;
  int xmin = INT_MAX, xmax = INT_MIN, ymin = INT_MAX, ymax = INT_MIN;
  explicit Ink(geomtest::PixelSet s) : pixels(std::move(s)) {
    for (const auto& [x, y] : pixels) {
      xmin = std::min(xmin, x);
      xmax = std::max(xmax, x);
      ymin = std::min(ymin, y);
      ymax = std::max(ymax, y);
    }
  }
  int Width() const { return pixels.empty() ? 0 : xmax - xmin + 1; }
  int Height() const { return pixels.empty() ? 0 : ymax - ymin + 1; }
  // Lit pixels whose row (or column) lies in the given share of the extent,
  // measured from its top (or left) edge: [from, to) in quarters.
  int InRows(int from, int to) const { return Count(true, from, to); }
  int InColumns(int from, int to) const { return Count(false, from, to); }
  // The mean column of the pixels in the upper half of the extent.
  double UpperHalfCentre() const {
    double sum = 0;
    int n = 0;
    for (const auto& [x, y] : pixels)
      if (4 * (y - ymin) < 2 * Height()) {
        sum += x;
        ++n;
      }
    return n ? sum / n : 0;
  }

 private:
  int Count(bool rows, int from, int to) const {
    int n = 0;
    const int extent = rows ? Height() : Width();
    for (const auto& [x, y] : pixels) {
      const int at = 4 * (rows ? y - ymin : x - xmin);
      if (at >= from * extent && at < to * extent) ++n;
    }
    return n;
  }
};

// Font number and window kind.
using Case = std::tuple<std::uint32_t, std::uint32_t>;

class BuiltInTextPixels : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    fonts_ = NewTower(0);
    LastLevel(fonts_).typeCode = 305;
    InsertAtLastLevel(fonts_, 0);
    LoadBuiltInFonts(fonts_);
    ASSERT_NE(FontRecordOf(std::get<0>(GetParam())), nullptr);
    for (auto& layer : window_.layerTable.layers) layer.planeBit = 1;
    ActiveWindowData = &window_;
    plane_.view.zoom = kZoom;
    pl3::g_raster.viewFactor = pl3::ViewFactorForZoom(kZoom);
  }
  void TearDown() override {
    ActiveWindowData = nullptr;
    SetFontRecord(2, nullptr);
    SetFontRecord(3, nullptr);
    DeleteEntity(fonts_);
    ReleaseTower(&fonts_);
  }

  // Draws a text left- and top-justified at the anchor, its own transform's
  // linear part `linear` (the identity when null), into the plane.
  Ink Draw(const std::string& s, const pl3::Transform* linear = nullptr) {
    std::vector<std::uint8_t> bytes(offsetof(TextPayload, text) + s.size() + 1, 0);
    auto* t = reinterpret_cast<TextPayload*>(bytes.data());
    t->head.layer = kLayer;
    t->size = kHeight;
    const std::uint32_t font = std::get<0>(GetParam());
    std::memcpy(t->bytes52, &font, sizeof font);
    t->justification = kTextLeft | kTextTop;
    t->textTransform = linear ? *linear : pl3::kIdentityTransform;
    t->textTransform.tx = kAnchorX * kZoom;
    t->textTransform.ty = kAnchorY * kZoom;
    std::memcpy(t->text, s.c_str(), s.size() + 1);
    SetStringBox(t);
    plane_.Clear();
    RenderTextEntity(nullptr, t, 1, &pl3::kIdentityTransform);
    Ink ink(plane_.Lit());
    EXPECT_FALSE(ink.pixels.empty()) << s << " drew nothing";
    return ink;
  }

  Tower* fonts_ = nullptr;
  CurrentWindowData window_{std::get<1>(GetParam())};
  geomtest::Plane plane_{640, 140};
};

TEST_P(BuiltInTextPixels, LettersStandUpright) {
  // T's bar is at its top, L's foot at its bottom.
  const Ink t = Draw("T");
  EXPECT_GT(t.InRows(0, 1), 2 * t.InRows(3, 4)) << "T drawn with its bar at the bottom\n" << plane_.Picture();
  const Ink l = Draw("L");
  EXPECT_GT(l.InRows(3, 4), 2 * l.InRows(0, 1)) << "L drawn with its foot at the top\n" << plane_.Picture();
  // Capitals about two thirds of the em (45 pixels) high.
  EXPECT_GT(t.Height(), 20);
  EXPECT_LT(t.Height(), 40);
}

TEST_P(BuiltInTextPixels, LettersAreNotMirrored) {
  // L's stem is at its left.
  const Ink l = Draw("L");
  EXPECT_GT(l.InColumns(0, 1), 2 * l.InColumns(3, 4)) << plane_.Picture();
  // The text starts at its anchor and runs to the right of it.
  EXPECT_GE(l.xmin, kAnchorX - 5);
}

TEST_P(BuiltInTextPixels, CharactersRunLeftToRight) {
  // Only the I reaches the upper half of these strings.
  const Ink first = Draw("I__");
  const Ink last = Draw("__I");
  const double middleFirst = (first.xmin + first.xmax) / 2.0, middleLast = (last.xmin + last.xmax) / 2.0;
  EXPECT_LT(first.UpperHalfCentre(), middleFirst) << plane_.Picture();
  EXPECT_GT(last.UpperHalfCentre(), middleLast);
}

TEST_P(BuiltInTextPixels, EachCharacterStandsAfterTheLast) {
  // Widths of 1, 2, 4, 8 and 16 H: every further H adds one same advance,
  // wider than an H's own ink, however long the string (16 em of font units
  // run far past 32 bits).
  const int w1 = Draw("H").Width(), w2 = Draw("HH").Width(), w4 = Draw("HHHH").Width(),
            w8 = Draw("HHHHHHHH").Width(), w16 = Draw(std::string(16, 'H')).Width();
  const double step = (w16 - w8) / 8.0;
  EXPECT_NEAR((w8 - w4) / 4.0, step, 1.5);
  EXPECT_GT(step, w1) << "characters overlap";
  EXPECT_NEAR((w4 - w2) / 2.0, step, 1.5);
  EXPECT_NEAR(w2 - w1, step, 1.5);
  // A space separates words.
  const int spaced = Draw("H H").Width();
  EXPECT_GT(spaced - w2, step / 4) << "the space took no room";
}

TEST_P(BuiltInTextPixels, ATurnedOrMirroredTextFollowsItsTransform) {
  const Ink plain = Draw("L");
  // Mirrored left to right: the stem at the right, still upright.
  const pl3::Transform mirror{-pl3::kFixedOne, 0, 0, pl3::kFixedOne, 0, 0};
  const Ink mirrored = Draw("L", &mirror);
  EXPECT_GT(mirrored.InColumns(3, 4), 2 * mirrored.InColumns(0, 1)) << plane_.Picture();
  EXPECT_GT(mirrored.InRows(3, 4), 2 * mirrored.InRows(0, 1));
  // A quarter turn that brings +x to +y on the screen: the text runs down
  // the view, the L's foot (its bottom, now at its left) and its stem (its
  // left, now at its top).
  const pl3::Transform turn{0, pl3::kFixedOne, -pl3::kFixedOne, 0, 0, 0};
  const Ink turned = Draw("L", &turn);
  EXPECT_NEAR(turned.Width(), plain.Height(), 2);
  EXPECT_NEAR(turned.Height(), plain.Width(), 2);
  EXPECT_GT(turned.InColumns(0, 1), 2 * turned.InColumns(3, 4)) << plane_.Picture();
  EXPECT_GT(turned.InRows(0, 1), 2 * turned.InRows(3, 4));
}

INSTANTIATE_TEST_SUITE_P(FontsAndWindows, BuiltInTextPixels,
                         ::testing::Combine(::testing::Values(2u, 3u),
                                            ::testing::Values(kEditorSchematic, kEditorPcb)));

}  // namespace
