// The choice of prong angles once the allowed directions are known: the
// four orders of starts, the steps and the spacing kept around the circle.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "pcb/thermal_breaks.h"

namespace {

// One flag for each direction around the circle in steps of 15 degrees, so index 6 is 90 degrees
// and 23 is the last. The listed angles index the array directly and must stay within 0 to 23.
struct Allowed {
  bool at[24] = {};
  Allowed(std::initializer_list<int> angles) {
    for (int k : angles) at[k] = true;
  }
  // Every(3) allows 0, 3, 6 and so on to 21, the eight directions 45 degrees apart.
  static Allowed Every(int step) {
    Allowed a{};
    for (int k = 0; k < 24; k += step) a.at[k] = true;
    return a;
  }
};

// Returns just the angles chosen, in the order they were found. A count of 0 gives an empty
// vector, which is how the table below writes "no set".
std::vector<int> Choose(const Allowed& allowed, const ProngRules& rules) {
  std::uint8_t angles[4] = {};
  const int n = ChooseProngAngles(allowed.at, rules, angles);
  return std::vector<int>(angles, angles + n);
}

TEST(ProngAngles, TheOrdersOfStartsAndStepsChooseTheSet) {
  const struct {
    const char* what;
    Allowed allowed;
    // The acceptable step comes first here, while ThermalSettings starts with the preferred one.
    // {3, 6, 3, 4} therefore reads as acceptable 45, preferred 90, minimum 45 degrees and four
    // prongs.
    ProngRules rules;  // acceptable, preferred, minimum angle, minimum prongs
    // The spacing also counts across the end of the circle: with 0, 6, 12 and 22 allowed, 22 is
    // only 2 steps short of 24, which is 0 again. That is under the minimum of 3, so 22 is left
    // out.
    std::vector<int> expected;
  } cases[] = {
      {"every direction: the right angles", Allowed::Every(3), {3, 6, 3, 4}, {0, 6, 12, 18}},
      {"0 blocked: three steps on", {3, 6, 9, 12, 15, 18, 21}, {3, 6, 3, 4}, {3, 9, 15, 21}},
      {"preferred 45 degrees", Allowed::Every(3), {3, 3, 3, 4}, {0, 3, 6, 9}},
      {"the minimum angle wins over a smaller preferred step", Allowed::Every(1), {1, 1, 5, 4}, {0, 5, 10, 15}},
      {"a start of the second order", {1, 7, 13, 19}, {1, 6, 3, 4}, {1, 7, 13, 19}},
      {"any step when the preferred one finds none", {0, 5, 10, 15}, {1, 6, 5, 4}, {0, 5, 10, 15}},
      {"the last prong keeps the minimum angle to the first", {0, 6, 12, 22}, {1, 6, 3, 3}, {0, 6, 12}},
      {"three of four allowed, minimum four: none", {6, 12, 18}, {6, 6, 6, 4}, {}},
      {"three of four allowed, minimum three", {6, 12, 18}, {6, 6, 6, 3}, {6, 12, 18}},
      {"two opposite, minimum two", {0, 12}, {6, 6, 6, 2}, {0, 12}},
      {"two at 90 degrees, minimum two", {6, 18}, {6, 6, 6, 2}, {6, 18}},
      {"fewer allowed than the minimum", {0}, {6, 6, 6, 2}, {}},
      {"nothing allowed", {}, {3, 6, 3, 2}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Choose(c.allowed, c.rules), c.expected) << c.what;
}

TEST(ProngAngles, FindProngSetStartsOnlyFromAnAllowedAngle) {
  const Allowed allowed{6, 12, 18};
  std::uint8_t angles[4] = {};
  const ProngRules rules{6, 6, 6, 3};
  // Angle 0 is not allowed, so the search fails at once instead of moving on to 6. The result only
  // tells whether a set was found, 1 or 0, and is not the number of prongs.
  EXPECT_EQ(FindProngSet(allowed.at, rules, 0, 3, true, angles), 0);
  EXPECT_EQ(FindProngSet(allowed.at, rules, 6, 3, false, angles), 1);
  EXPECT_EQ(std::vector<int>(angles, angles + 3), (std::vector<int>{6, 12, 18}));
  // 24 and -1 lie just outside the table on either side; such a start has to be refused without
  // reading it.
  EXPECT_EQ(FindProngSet(allowed.at, rules, 24, 1, true, angles), 0);
  EXPECT_EQ(FindProngSet(allowed.at, rules, -1, 1, true, angles), 0);
}

TEST(ProngAngles, APreferredStepAloneFindsNoSetThatNeedsAnotherStep) {
  // 0 and 8 and 16: spaced 8, which is neither the preferred 6 nor reachable
  // without another step.
  const Allowed allowed{0, 8, 16};
  std::uint8_t angles[4] = {};
  const ProngRules rules{1, 6, 3, 3};
  // The flag is the only difference between the two calls. Without other steps the search needs 6
  // after 0, which is not allowed. With them it reaches 8 and 16, and the last gap from 16 round
  // to 24 is 8 again, above the minimum of 3.
  EXPECT_EQ(FindProngSet(allowed.at, rules, 0, 3, false, angles), 0);
  EXPECT_EQ(FindProngSet(allowed.at, rules, 0, 3, true, angles), 1);
  EXPECT_EQ(std::vector<int>(angles, angles + 3), (std::vector<int>{0, 8, 16}));
}

TEST(ProngAngles, SettingsOutsideTheirChoicesTakeTheDefaults) {
  // Each of the first four values is just outside its choices and falls back on its own: no step
  // of 2 or 0 is offered, the minimum angle ends at 6 and the prongs at 4.
  const ThermalSettings checked = CheckedThermalSettings({2, 0, 7, 5, 9});
  EXPECT_EQ(checked.preferredStep, 6u);
  EXPECT_EQ(checked.acceptableStep, 3u);
  EXPECT_EQ(checked.minimumAngle, 3u);
  EXPECT_EQ(checked.minimumProngs, 4u);
  EXPECT_EQ(checked.widthIndex, 9u);  // checked against the sizes by the run
  // All of these are valid choices, several at the end of their range, and must come back
  // unchanged.
  const ThermalSettings kept = CheckedThermalSettings({1, 6, 6, 2, 1});
  EXPECT_EQ(kept.preferredStep, 1u);
  EXPECT_EQ(kept.acceptableStep, 6u);
  EXPECT_EQ(kept.minimumAngle, 6u);
  EXPECT_EQ(kept.minimumProngs, 2u);
}

TEST(ProngAngles, AProngRunsFromTheCentreRadiusPlusClearanceOut) {
  ThermalLayerEntry entry;
  entry.layer = 2;
  entry.x = 1000000;
  entry.y = 2000000;
  entry.radius = 30000;
  // The prong is 30000 + 10000 = 40000 long, measured from the pad's centre. Its box spans centre
  // to end, widened by the half width of 500 on every side, so x runs from 999500 to 1040500.
  const Prong right = MakeProng(entry, 10000, 500, 0);
  EXPECT_EQ(right.layer, 2);
  EXPECT_EQ(right.to.x, 1040000);
  EXPECT_EQ(right.to.y, 2000000);
  EXPECT_EQ(right.box.xmin, 999500);
  EXPECT_EQ(right.box.xmax, 1040500);
  EXPECT_EQ(right.box.ymin, 1999500);
  EXPECT_EQ(right.box.ymax, 2000500);
  // Index 18 points towards smaller y, so the end lies 40000 below the centre and the box now
  // reaches from the end up to 500 past the centre.
  const Prong down = MakeProng(entry, 10000, 500, 18);  // 270 degrees
  EXPECT_EQ(down.to.x, 1000000);  // cos 270 degrees is a hair below 0, lost in the sum
  EXPECT_EQ(down.to.y, 1960000);
  EXPECT_EQ(down.box.ymin, 1959500);
  EXPECT_EQ(down.box.ymax, 2000500);
}

}  // namespace
