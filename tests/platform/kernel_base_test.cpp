/*
 * Holds MulDiv and SetEnvironmentVariable to their Win32 rules, including how they report failure.
 * The arithmetic is compared with fixed numbers, while the environment test changes this process
 * and reads the variable back with getenv.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/kernel_base.h"

namespace {

TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero) {
  struct Case {
    int number, numerator, denominator, expected;
  };
  const Case cases[] = {
      {10, 3, 4, 8},           // 7.5 rounds up
      {-10, 3, 4, -8},         // -7.5 rounds away from zero
      {10, -3, 4, -8},
      {10, 3, -4, -8},
      {-10, -3, -4, -8},
      {10, 1, 3, 3},           // 3.33 rounds down
      {11, 1, 3, 4},           // 3.67 rounds up
      {-11, 1, 3, -4},
      {7, 5, 5, 7},
      {0x40000000, 4, 8, 0x20000000},  // the product needs 64 bits
      {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
      {-0x7FFFFFFF - 1, 1, 1, -0x7FFFFFFF - 1},  // the smallest int still fits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
}

// -1 is also an ordinary result, as for -1 * 1 / 1, so the value alone does not tell a caller that
// the call failed.
TEST(MulDiv, ZeroDivisorAndOverflowGiveMinusOne) {
  EXPECT_EQ(MulDiv(5, 6, 0), -1);
  EXPECT_EQ(MulDiv(0x7FFFFFFF, 2, 1), -1);
  EXPECT_EQ(MulDiv(-0x7FFFFFFF - 1, -1, 1), -1);  // +2^31 does not fit
  EXPECT_EQ(MulDiv(0x7FFFFFFF, 0x7FFFFFFF, 1), -1);
}

TEST(Environment, SetAndRemoveAVariable) {
  EXPECT_TRUE(SetEnvironmentVariable("PL3_TEST_VARIABLE", "a value"));
  EXPECT_STREQ(std::getenv("PL3_TEST_VARIABLE"), "a value");
  // A null value removes the variable, which is not the same as setting it to empty text.
  EXPECT_TRUE(SetEnvironmentVariable("PL3_TEST_VARIABLE", nullptr));
  EXPECT_EQ(std::getenv("PL3_TEST_VARIABLE"), nullptr);
  for (const char* bad : {"", "A=B"}) {
    EXPECT_FALSE(SetEnvironmentVariable(bad, "x")) << bad;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_FALSE(SetEnvironmentVariable(nullptr, "x"));
}

}  // namespace
