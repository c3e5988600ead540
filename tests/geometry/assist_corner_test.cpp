// The corner of a line bent by the angle assist, the one rule that the
// ghost and the stored legs share.
#include "geometry/assist_corner.h"

#include <gtest/gtest.h>

namespace {

using pl3::Point;

// One bend to check. The corner is compared only when bent is true, so the one-leg cases leave it
// empty.
struct Case {
  const char* what;
  Point a, b;
  std::uint8_t assist;
  std::uint32_t bend;
  bool bent;
  Point corner;
};

TEST(AssistCorner, BendsByTheAssistAndTheBendFlags) {
  const Point a{1000, 2000};
  // Assist 1 looks at bit 0 of bend, and assist 2 or more at bit 1. From (1000, 2000) to (1500,
  // 2300) the offsets are 500 and 300: straight first runs 500 - 300 = 200 to (1200, 2000), and
  // diagonal first runs 300 on both axes to (1300, 2300).
  const Case cases[] = {
      {"free angle: one leg", a, {1500, 2300}, 0, 3, false, {}},
      {"horizontal: one leg", a, {1500, 2000}, 2, 0, false, {}},
      {"vertical: one leg", a, {1000, 1500}, 1, 1, false, {}},
      {"orthogonal, horizontal first", a, {1500, 2300}, 1, 0, true, {1500, 2000}},
      {"orthogonal, vertical first", a, {1500, 2300}, 1, 1, true, {1000, 2300}},
      {"45, wide, straight first", a, {1500, 2300}, 2, 0, true, {1200, 2000}},
      {"45, wide, diagonal first", a, {1500, 2300}, 2, 2, true, {1300, 2300}},
      {"45, tall, straight first", a, {1300, 2500}, 2, 0, true, {1000, 2200}},
      {"45, tall, diagonal first", a, {1300, 2500}, 2, 2, true, {1300, 2300}},
      {"45 up and left, straight first", a, {500, 1700}, 2, 0, true, {800, 2000}},
      {"45 up and left, diagonal first", a, {500, 1700}, 2, 2, true, {700, 1700}},
      {"45, bit 0 alone does not turn it", a, {1500, 2300}, 2, 1, true, {1200, 2000}},
      {"assist above 2 bends at 45", a, {1500, 2300}, 3, 0, true, {1200, 2000}},
      {"exactly 45, straight first: the corner is the start", a, {1400, 1600}, 2, 0, true, a},
      {"exactly 45, diagonal first: the corner is the end", a, {1400, 1600}, 2, 2, true, {1400, 1600}},
  };
  for (const Case& c : cases) {
    Point corner{-1, -1};
    EXPECT_EQ(pl3::AssistCorner(c.a, c.b, c.assist, c.bend, &corner), c.bent) << c.what;
    if (!c.bent) continue;
    EXPECT_EQ(corner.x, c.corner.x) << c.what;
    EXPECT_EQ(corner.y, c.corner.y) << c.what;
  }
}

// The x distance of 4000000000 exceeds a signed 32-bit integer, so the difference needs a wider
// type. The straight leg is 4000000000 - 1000 = 3999999000 long, which puts the corner at x
// 1999999000, back within 32 bits.
TEST(AssistCorner, FarApartPointsDoNotOverflow) {
  Point corner{};
  ASSERT_TRUE(pl3::AssistCorner({-2000000000, 0}, {2000000000, 1000}, 2, 0, &corner));
  EXPECT_EQ(corner.x, 1999999000);
  EXPECT_EQ(corner.y, 0);
}

}  // namespace
