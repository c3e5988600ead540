/*
 * Checks the grid description text and the append, delete and move routines on small sets built in
 * memory. The numbered sets give each grid an X size equal to its original position, so a whole
 * set reads as a digit string such as "1234" and one comparison shows which grids stayed, went or
 * changed places. A set is a single heap block, a head followed by its entries, owned here through
 * SetPtr.
 */
#include "app/grid_set_routines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The formatted text is heap memory that the caller owns, so it is copied and then freed; free
// accepts the null case.
std::string Describe(const GridEntry& g) {
  char* text = FormatGridDescription(&g);
  std::string copy = text ? text : "(null)";
  std::free(text);
  return copy;
}

GridEntry Grid(std::uint32_t unit, GridAxis x, GridAxis y) {
  GridEntry g{};
  g.unit = unit;
  g.kind = kGridCartesian;
  g.x = x;
  g.y = y;
  return g;
}

TEST(FormatGridDescription, EachFormOfTheStepAndTheUnitName) {
  struct Case {
    GridEntry grid;
    const char* text;
  } cases[] = {
      {Grid(kGridUnitThou, {1, 1, 1, 10, 10}, {1, 1, 1, 10, 10}), "1 Thou"},
      {Grid(kGridUnitMm, {1, 10, 1, 10, 10}, {1, 10, 1, 10, 10}), "1 / 10 Millimetre"},
      {Grid(kGridUnitMm, {1, 10, 1, 10, 10}, {1, 2, 1, 10, 10}), "1/10 : X , 1/2 : Y Millimetre"},
      // Only the Y divisor decides the short form: the X divisor is not shown.
      {Grid(kGridUnitInch, {1, 20, 1, 10, 10}, {5, 1, 1, 10, 10}), "1 : X , 5 : Y Inch"},
      {Grid(kGridUnitCm, {2, 1, 1, 10, 10}, {3, 1, 1, 10, 10}), "2 : X , 3 : Y Centimetre"},
      // Equal steps that differ in the display fields still count as equal.
      {Grid(kGridUnitThou, {25, 1, 1, 8, 10}, {25, 1, 4, 40, 2}), "25 Thou"},
      // Damaged records: a divisor of 0 and an unknown unit describe without failing.
      {Grid(kGridUnitMm, {1, 0, 1, 10, 10}, {1, 0, 1, 10, 10}), "1 / 0 Millimetre"},
      {Grid(9, {1, 1, 1, 10, 10}, {1, 1, 1, 10, 10}), "1 "},
      {Grid(0xFFFFFFFF, {4294967295u, 4294967295u, 0, 0, 0}, {1, 4294967295u, 0, 0, 0}),
       "4294967295/4294967295 : X , 1/4294967295 : Y "},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(c.grid), c.text);
  // Compared directly, since Describe would turn the null into "(null)".
  EXPECT_EQ(FormatGridDescription(nullptr), nullptr);
}

struct FreeSet {
  void operator()(GridSet* s) const { std::free(s); }
};
using SetPtr = std::unique_ptr<GridSet, FreeSet>;

// A set of n grids whose X sizes are 1..n (the grid's number), current grid 0.
SetPtr NumberedSet(std::uint32_t n) {
  // calloc leaves the rest of the head zero, so current starts with X size 0, which the move test
  // reads as "unchanged".
  SetPtr set(static_cast<GridSet*>(std::calloc(1, GetGridSize(n))));
  set->flags = kGridDisplayed;
  set->count = n;
  for (std::uint32_t i = 0; i < n; ++i) {
    const GridEntry g = Grid(kGridUnitThou, {i + 1, 1, 1, 10, 10}, {i + 1, 1, 1, 10, 10});
    std::memcpy(GridSetEntry(set.get(), i), &g, sizeof g);
  }
  return set;
}

// Joins the numerators without a separator, so there is one digit per grid only while the sizes
// stay below 10.
std::string Order(const GridSet* set) {
  std::string order;
  for (std::uint32_t i = 0; i < set->count; ++i) order += std::to_string(GridSetEntry(set, i)->x.numerator);
  return order;
}

TEST(GridSetOperations, TheBlockSizeFollowsTheCount) {
  EXPECT_EQ(GetGridSize(0), sizeof(GridSet));
  EXPECT_EQ(GetGridSize(3), sizeof(GridSet) + 3 * sizeof(GridEntry));
  SetPtr set = NumberedSet(3);
  // Entry 1 has X size 2, so "123" becomes "1232". The entry passed in lies inside the old block,
  // which must stay alive during the call.
  SetPtr longer(AppendGrid(set.get(), GridSetEntry(set.get(), 1)));
  ASSERT_NE(longer, nullptr);
  // The unary plus passes a copy of the value, so the macro binds no reference to the field
  // itself.
  EXPECT_EQ(+longer->count, 4u);
  EXPECT_EQ(GetGridSetSize(longer.get()), GetGridSize(4));
  EXPECT_EQ(Order(longer.get()), "1232");
  EXPECT_EQ(Order(set.get()), "123") << "the old block is left as it was";
  EXPECT_EQ(+longer->flags, +kGridDisplayed) << "the head is copied";

  SetPtr first(AppendGrid(nullptr, GridSetEntry(set.get(), 2)));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Order(first.get()), "3");
  EXPECT_EQ(GetGridSetSize(first.get()), GetGridSize(1));
}

TEST(GridSetOperations, DeleteMovesTheLaterGridsDown) {
  struct Case {
    std::uint32_t index;
    const char* order;
  } cases[] = {{0, "234"}, {2, "124"}, {3, "123"}, {4, "1234"}, {0xFFFFFFFF, "1234"}};
  // With four grids, index 2 removes size 3 and leaves "124"; index 4 is the first past the end
  // and removes nothing. The count must equal the string length because each size is one digit.
  for (const Case& c : cases) {
    SetPtr set = NumberedSet(4);
    DeleteGrid(set.get(), c.index);
    EXPECT_EQ(Order(set.get()), c.order) << c.index;
    EXPECT_EQ(+set->count, std::strlen(c.order));
  }
  SetPtr empty = NumberedSet(0);
  DeleteGrid(empty.get(), 0);
  EXPECT_EQ(+empty->count, 0u);
}

TEST(GridSetOperations, MovingSwapsWithTheNeighbourWhichBecomesCurrent) {
  struct Case {
    bool up;
    std::uint32_t index;
    const char* order;
    std::uint32_t current;  // the current grid's X size; 0 when unchanged
  } cases[] = {
      {true, 2, "1324", 3}, {true, 3, "1243", 4}, {false, 0, "2134", 1}, {false, 2, "1243", 3},
      // Ends and indexes past the end change nothing.
      {true, 0, "1234", 0}, {false, 3, "1234", 0}, {true, 4, "1234", 0}, {false, 9, "1234", 0},
  };
  for (const Case& c : cases) {
    // The moved grid itself ends up in current: up from index 2 carries size 3 to index 1, giving
    // "1324" and current 3.
    SetPtr set = NumberedSet(4);
    (c.up ? MoveGridUp : MoveGridDown)(set.get(), c.index);
    EXPECT_EQ(Order(set.get()), c.order) << c.up << " " << c.index;
    EXPECT_EQ(+set->current.x.numerator, c.current) << c.up << " " << c.index;
  }
  // An unsigned count - 1 would wrap at a count of 0, so both directions are tried on an empty
  // set.
  SetPtr empty = NumberedSet(0);
  MoveGridDown(empty.get(), 0);
  MoveGridUp(empty.get(), 0);
  EXPECT_EQ(+empty->count, 0u);
}

}  // namespace
