// Unique designators: renames with the first free suffix, compared with
// case, and one console line at the component's position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/legacy/pl2_symbol_fixture.h"

namespace pl2symboltest {

class Designators : public SymbolTest {
 protected:
  std::vector<std::string> Run(const std::vector<std::string>& designators) {
    std::vector<Pl2Component> components(designators.size());
    for (std::size_t i = 0; i < designators.size(); ++i) {
      std::snprintf(components[i].designator, sizeof components[i].designator, "%s", designators[i].c_str());
      components[i].x = static_cast<std::uint16_t>(10 * i + 7);
      components[i].y = static_cast<std::uint16_t>(20 * i + 3);
    }
    for (std::size_t i = 0; i < components.size(); ++i) MakeDesignatorUnique(components, i);
    std::vector<std::string> out;
    for (const Pl2Component& c : components) out.push_back(c.designator);
    return out;
  }
};

TEST_F(Designators, EachDuplicateTakesTheFirstFreeSuffix) {
  struct Case {
    std::vector<std::string> in, out;
  } cases[] = {
      {{"R1", "R1", "R1"}, {"R1", "R1_1", "R1_2"}},
      {{"R1_1", "R1", "R1"}, {"R1_1", "R1", "R1_2"}},
      {{"R1", "r1"}, {"R1", "r1"}},
      {{"C1", "C2", "C1", "C2", "C1_1"}, {"C1", "C2", "C1_1", "C2_1", "C1_1_1"}},
      {{"U1"}, {"U1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.in), c.out) << "from " << c.in.size() << " designators";
}

TEST_F(Designators, ARenameWritesOneImportLineAtTheComponent) {
  Run({"R1", "R2", "R1"});
  const std::vector<LogLine> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, 2u);
  EXPECT_EQ(lines[0].text, "Duplicate designator \"R1\", renamed symbol to \"R1_1\".");
  // The third component stands at file (27, 43).
  EXPECT_EQ(lines[0].x, kOriginX + 27 * 76200);
  EXPECT_EQ(lines[0].y, kOriginY - 43 * 76200);
}

TEST_F(Designators, NoRenameWritesNothing) {
  Run({"R1", "r1", "R2"});
  EXPECT_TRUE(Lines().empty());
}

TEST(Pl2Units, TheFloatingFormFallsShortWhereTheEarlierGenerationDid) {
  // v x (1/480) x 1000 x 36,576 truncated: most values give v x 76,200,
  // some one less; the half size (2c + 1) x 38,100 likewise.
  EXPECT_EQ(Pl2Length(0), 0);
  EXPECT_EQ(Pl2Length(1), 76200);
  EXPECT_EQ(Pl2Length(-1), -76200);
  int shortBy1 = 0;
  // Within the lengths a 32-bit coordinate holds.
  for (std::int32_t v = -28000; v <= 28000; ++v) {
    const std::int64_t exact = std::int64_t{v} * 76200;
    const std::int64_t got = Pl2Length(v);
    ASSERT_LE(std::llabs(got - exact), 1) << v;
    ASSERT_LE(std::llabs(got), std::llabs(exact)) << "truncated toward zero at " << v;
    shortBy1 += got != exact;
  }
  EXPECT_GT(shortBy1, 0);
  EXPECT_EQ(Pl2HalfSize(0), 38100);
  EXPECT_EQ(Pl2HalfSize(5), 11 * 38100 - 1);
  EXPECT_EQ(Pl2HalfSize(4), 9 * 38100);
}

}  // namespace pl2symboltest
