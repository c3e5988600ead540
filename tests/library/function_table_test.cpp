/*
 * Checks how function names and pin groups are parsed from text, then how that data is stored on
 * pins and in a symbol's function table. The early tests pass plain strings to the parsers and
 * compare the results. The later ones build pins through a shared fixture, run one operation and
 * read the records back through fresh lookups, so a change made through one handle must show in
 * the store itself. Message boxes are answered from a queue filled beforehand and then inspected
 * as records. Handles a test obtains are released before its fixture is torn down.
 */
#include "library/function_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "library/column_widths.h"
#include "library/pin_dialogs.h"
#include "objects/editor_modes.h"
#include "platform/user.h"
#include "tests/library/pin_symbol_fixture.h"

namespace {

using pintest::kFineStep;
using Names = std::vector<std::string>;

// ---- The name-range parser --------------------------------------------------------------

struct RangeCase {
  // A row with parsed false can still list names: the parser hands over each name as it goes, so
  // those before the error have already reached the callback.
  const char* text;
  bool parsed;
  Names names;
};

// Bounds may come in either order and the names still ascend, so "X[3-1]" gives X1, X2, X3. An
// oversized range yields none of its own names, but a list item before it does: "N[1,0-99999999]"
// delivers N1 and then fails.
const RangeCase kRangeCases[] = {
    {"D[0..3]", true, {"D0", "D1", "D2", "D3"}},
    {"A[1,3-4]", true, {"A1", "A3", "A4"}},
    {"X[3-1]", true, {"X1", "X2", "X3"}},
    {"X[]", false, {}},
    {"CLK", true, {"CLK"}},
    {" C L K ", true, {"CLK"}},
    {"B[1:3]", true, {"B1", "B2", "B3"}},
    {"R-.[2]", true, {"R-.2"}},
    {"Q[ 1 , 2 ]", true, {"Q1", "Q2"}},
    {"E[1.2]", true, {"E12"}},                  // a single "." is skipped
    {"C[1-3-5]", true, {"C3", "C4", "C5"}},     // a repeated "-" moves the lower bound
    {"A[1,]", false, {"A1"}},                   // names before the error stay
    {"A[1,,2]", false, {"A1"}},
    {"F[1-.2]", false, {}},
    {"G[1..-2]", false, {}},
    {"H[1...3]", false, {}},
    {"K[1..3..5]", false, {}},
    {"P,Q[1]", false, {}},
    {"P]", false, {}},
    {"M[1]N", false, {"M1"}},
    {"M[1][2]", true, {"M1", "M2"}},
    {"Z[1", false, {}},
    {"Z[1a]", false, {}},
    {"Z[-3]", false, {}},
    {"W[2147483648]", false, {}},
    {"N[0..10000]", false, {}},                 // 10,001 names are refused whole
    {"N[1,0-99999999]", false, {"N1"}},
};

TEST(ExpandFunctionNames, ExpandsRangesAndStopsAtErrors) {
  for (const RangeCase& c : kRangeCases) {
    Names names;
    // The callback collects into a vector made afresh for each case, and the names are compared
    // after failures too, since callers see those partial results.
    const bool parsed = ExpandFunctionNames(c.text, [&](const std::string& name) { names.push_back(name); });
    EXPECT_EQ(parsed, c.parsed) << c.text;
    EXPECT_EQ(names, c.names) << c.text;
  }
}

TEST(ExpandFunctionNames, TheLargestRangeAllowedIsTenThousandNames) {
  std::size_t count = 0;
  std::string last;
  // Both ends count, so 10000..1 is 10000 - 1 + 1 = 10,000 names, exactly the limit. One more, as
  // in N[0..10000] above, is refused. The last name is N10000 because the reversed bounds are put
  // in ascending order.
  EXPECT_TRUE(ExpandFunctionNames("N[10000..1]", [&](const std::string& name) {
    ++count;
    last = name;
  }));
  EXPECT_EQ(count, 10000u);
  EXPECT_EQ(last, "N10000");
}

// ---- Group names --------------------------------------------------------------------------

TEST(ComparePinGroupNames, PrefixesFirstThenTrailingNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // Trailing digits compare as a number, so b2 comes before b10, b02 equals b2, and a missing
  // number counts as zero. Digits inside a name are plain text: x9y sorts after x10y because '9'
  // is greater than '1'. The G row has a number too large for 32 bits, which must still rank above
  // 1.
  const Case cases[] = {
      {"a1", "b2", -1}, {"b2", "b10", -1}, {"b10", "b2", 1}, {"b02", "b2", 0}, {"b", "b0", 0},
      {"b", "b1", -1},  {"a", "ab", -1},   {"A1", "a1", -1}, {"x9y", "x10y", 1}, {"U1A", "U1B", -1},
      {"G99999999999", "G1", 1},
  };
  for (const Case& c : cases) {
    const int result = ComparePinGroupNames(c.a, c.b);
    // The result is reduced to -1, 0 or 1, because just its sign matters and the function may
    // return any magnitude.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(SplitPinGroups, CommasSeparateAndBlanksGo) {
  EXPECT_EQ(SplitPinGroups("b2 , b10, a1"), (Names{"b2", "b10", "a1"}));
  // Blanks are dropped inside a name as well, so "x y" becomes "xy", and pieces left empty between
  // commas yield no group.
  EXPECT_EQ(SplitPinGroups(" , ,x y,"), (Names{"xy"}));
  EXPECT_TRUE(SplitPinGroups("").empty());
  EXPECT_TRUE(SplitPinGroups(nullptr).empty());
}

TEST(NumberColumnPairs, NumbersEachPairByItsPosition) {
  // Every entry starts with the same column word, 7, so the numbers 0, 1 and 2 found afterwards
  // can only come from the call. The widths must survive it.
  ColumnWidthEntry table[3] = {{7, 10}, {7, 20}, {7, 30}};
  NumberColumnPairs(3, table);
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(table[i].columnWord, i);
  EXPECT_EQ(table[2].width, 30);
  NumberColumnPairs(3, nullptr);  // left alone
}

// ---- Pins and the table in the store ------------------------------------------------------

class PinRecords : public pintest::SymbolFixture {};

TEST_F(PinRecords, GroupsTextIsSortedAndJoinedWithoutBlanks) {
  // The groups go in unsorted with b2 and b10 among them: a plain text sort would put b10 first,
  // while the expected text has b2 first.
  Tower* pin = AddPin(1, nullptr, nullptr, {"b2", "b10", "a1"});
  char* text = GetPinGroupsText(pin);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "a1,b2,b10");
  // The text is allocated with the C allocator and belongs to the caller, hence free. A pin
  // without groups gives null, not an empty string.
  std::free(text);
  Tower* bare = AddPin(2, "F", "N");
  EXPECT_EQ(GetPinGroupsText(bare), nullptr);
  ReleaseTower(&pin);
  ReleaseTower(&bare);
}

TEST_F(PinRecords, NextPinNumberStartsAtOneAndSteps) {
  EXPECT_EQ(NextPinNumber(design), 1u);
  EXPECT_EQ(NextPinNumber(design), 2u);
  // The high-water mark equals the last number handed out, so the next call would give 3.
  EXPECT_EQ(HighWaterMark(), 2u);
}

TEST_F(PinRecords, FunctionsInUseAreThoseOfPins) {
  EXPECT_FALSE(SymbolUsesFunctions(design));
  Tower* a = AddPin(1, nullptr, "CLK");  // a pin name is not a function
  EXPECT_FALSE(SymbolUsesFunctions(design));
  EXPECT_FALSE(IsFunctionInUse("CLK", design));
  Tower* b = AddPin(2, "D0", nullptr);
  EXPECT_TRUE(SymbolUsesFunctions(design));
  EXPECT_TRUE(IsFunctionInUse("D0", design));
  // Function names match by case and in full: neither "d0" nor the prefix "D" counts as D0.
  EXPECT_FALSE(IsFunctionInUse("d0", design));
  EXPECT_FALSE(IsFunctionInUse("D", design));
  ReleaseTower(&a);
  ReleaseTower(&b);
}

TEST_F(PinRecords, AddFunctionsFromTextRefusesDuplicatesAndBeepsAtErrors) {
  Tower* table = MakeTable({"D1"});
  // D1 is already in the table, so of D0, D1 and D2 the middle one is refused with a message, and
  // the loop goes on to add D2.
  AddFunctionsFromText(nullptr, nullptr, table, "D[0..2]");
  EXPECT_EQ(TableNames(), (Names{"D0", "D1", "D2"}));
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Error - function 'D1' already exists");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Add New Function");
  // The beep count runs on across calls, so it is taken as a baseline and each faulty text must
  // raise it by one.
  const int beeps = pl3::BeepCount();
  AddFunctionsFromText(nullptr, nullptr, table, "X[]");
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(TableNames().size(), 3u);
  AddFunctionsFromText(nullptr, nullptr, table, "Y[0..20000]");
  EXPECT_EQ(pl3::BeepCount(), beeps + 2);
  EXPECT_EQ(TableNames().size(), 3u);
  ReleaseTower(&table);
}

TEST_F(PinRecords, RenamingAFunctionReachesEveryPin) {
  Tower* table = MakeTable({"CLK", "EN"});
  Tower* a = AddPin(1, "CLK", "A");
  Tower* b = AddPin(2, "EN", "B");
  Tower* c = AddPin(3, "CLK", "C");
  // The rename reaches the pins and leaves the table alone: the table still holds CLK afterwards,
  // which is why the first deletion below succeeds and the second finds nothing.
  RenamePinFunctions(design, "CLK", "CLOCK");
  EXPECT_EQ(Values(a, kFunctionNameKind), (Names{"CLOCK"}));
  EXPECT_EQ(Values(b, kFunctionNameKind), (Names{"EN"}));
  EXPECT_EQ(Values(c, kFunctionNameKind), (Names{"CLOCK"}));
  EXPECT_TRUE(DeleteFunction(table, "CLK"));
  EXPECT_FALSE(DeleteFunction(table, "CLK"));
  EXPECT_EQ(TableNames(), (Names{"EN"}));
  for (Tower** t : {&a, &b, &c, &table}) ReleaseTower(t);
}

// ---- Applying the Pin Editor's rows -------------------------------------------------------

TEST_F(PinRecords, ARowlessPlacedPinGoesWithExactlyItsNameAndNumberLocators) {
  Tower* kept = AddPin(1, nullptr, nullptr, {}, true, 100, 200);
  Tower* gone = AddPin(2, nullptr, nullptr, {}, true, 500, 600);
  AddLocator(kPinNameKind, 500, 600);
  AddLocator(kPinNumberKind, 500, 600);
  AddLocator(2, 500, 600);                // a designator locator there stays
  AddLocator(kPinNameKind, 500, 601);     // a name locator elsewhere stays
  AddLocator(kPinNumberKind, 100, 200);   // the kept pin's number stays
  Tower* unnumbered = InsertEmptyEntity(design, Type_SymbolPin);  // no row can name it: it stays
  ReleaseTower(&unnumbered);
  // The record gets a duplicate handle on the same pin, released separately from the test's own.
  // Pin 2 has no record in the list, and that absence is what removes it.
  PinRowRecord record{DuplicateTower(kept), 1, 0};
  ApplyPinRows(design, {{&record, "", "", ""}});
  EXPECT_EQ(PinNumbers(), (std::vector<std::uint32_t>{1}));
  Tower* pins = GetChildTower(design, Type_SymbolPin);
  int left = 0;
  while (pins && FindNextEntity(pins)) ++left;
  ReleaseTower(&pins);
  // Two pins remain although PinNumbers lists one: the kept pin 1 and the pin without a number,
  // which has nothing to list.
  EXPECT_EQ(left, 2);
  EXPECT_EQ(Locators(), (Names{"1@100,200", "2@500,600", "4@500,601"}));
  ReleaseTower(&record.pin);
  ReleaseTower(&kept);
  ReleaseTower(&gone);
}

TEST_F(PinRecords, RowsRewriteAttributesAndNewRowsBecomePins) {
  Tower* pin = AddPin(4, "OLD", "OLDNAME", {"G1"});
  AddAttribute(pin, 14, "user\0kept");
  PinRowRecord existing{DuplicateTower(pin), 4, 0};
  PinRowRecord added{nullptr, 9, kPinRowNew};
  // Each row gives the function, the groups and the pin name in that order. An empty function
  // removes OLD, the three groups replace G1, and IN replaces OLDNAME.
  ApplyPinRows(design, {{&existing, "", "b2 , b10, a1", "IN"}, {&added, "CLK", "", "CK"}});
  EXPECT_TRUE(Values(pin, kFunctionNameKind).empty());
  EXPECT_EQ(Values(pin, kPinNameKind), (Names{"IN"}));
  EXPECT_EQ(Values(pin, kGateNameKind).size(), 3u);
  char* groups = GetPinGroupsText(pin);
  EXPECT_STREQ(groups, "a1,b2,b10");
  std::free(groups);
  EXPECT_EQ(Values(pin, 14).size(), 1u) << "other attributes stay";
  EXPECT_EQ(PinNumbers(), (std::vector<std::uint32_t>{4, 9}));
  // Applying a new row creates its pin, stores the handle in the record and clears the new flag.
  // The caller then owns that handle and must release it.
  ASSERT_NE(added.pin, nullptr);
  EXPECT_EQ(added.flags & kPinRowNew, 0u);
  std::uint32_t number = 0;
  EXPECT_TRUE(GetPinNumber(added.pin, &number));
  EXPECT_EQ(number, 9u);
  EXPECT_EQ(Values(added.pin, kFunctionNameKind), (Names{"CLK"}));
  EXPECT_EQ(Values(added.pin, kPinNameKind), (Names{"CK"}));
  // Applied again, the row is no longer new: no second pin 9.
  ApplyPinRows(design, {{&existing, "", "", "IN"}, {&added, "CLK", "", "CK"}});
  EXPECT_EQ(PinNumbers(), (std::vector<std::uint32_t>{4, 9}));
  ReleaseTower(&existing.pin);
  ReleaseTower(&added.pin);
  ReleaseTower(&pin);
}

TEST_F(PinRecords, OverlongCellTextsAreCut) {
  PinRowRecord added{nullptr, 1, kPinRowNew};
  const std::string longName(5000, 'N');
  ApplyPinRows(design, {{&added, "", "", longName}});
  ASSERT_EQ(Values(added.pin, kPinNameKind).size(), 1u);
  // The stored name has exactly the limit's length, so an overlong text is shortened rather than
  // refused.
  EXPECT_EQ(Values(added.pin, kPinNameKind)[0].size(), kPinTextLimit);
  ReleaseTower(&added.pin);
}

// ---- Importing a table --------------------------------------------------------------------

class ImportTable : public pintest::SymbolFixture {
 protected:
  void SetUp() override {
    SymbolFixture::SetUp();
    imported = towertest::NewTopLevelEntity(Type_FunctionTable);
    AddAttribute(imported, kFunctionNameKind, "B");
    AddAttribute(imported, kFunctionNameKind, "C");
  }
  // The handles go before the base fixture is torn down. The imported table is a top-level entity
  // of its own, so it is deleted explicitly and its handle released afterwards.
  void TearDown() override {
    ReleaseTower(&table);
    DeleteEntity(imported);
    ReleaseTower(&imported);
    SymbolFixture::TearDown();
  }
  Tower* imported = nullptr;
  // Passed by address, as the import may be called while this is still null. Whatever handle it
  // holds at the end is released in TearDown.
  Tower* table = nullptr;
};

TEST_F(ImportTable, AnEmptyTableTakesEveryFunctionWithoutAsking) {
  EXPECT_TRUE(ImportFunctionTable(nullptr, design, &table, imported));
  EXPECT_EQ(TableNames(), (Names{"B", "C"}));
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(ImportTable, YesMergesNoReplacesCancelKeeps) {
  table = MakeTable({"A", "B"});
  // The answer is queued before the call because the question is asked and answered inside it.
  pl3::PushButtonAnswer(IDCANCEL);
  EXPECT_FALSE(ImportFunctionTable(nullptr, design, &table, imported));
  EXPECT_EQ(TableNames(), (Names{"A", "B"}));
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Pelmora3");
  EXPECT_EQ(pl3::ResponderRecords()[0].flags, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
  pl3::PushButtonAnswer(IDYES);
  EXPECT_TRUE(ImportFunctionTable(nullptr, design, &table, imported));
  EXPECT_EQ(TableNames(), (Names{"A", "B", "C"}));
  pl3::PushButtonAnswer(IDNO);
  // D is added so that replacing can be told from merging: A disappears and the table becomes
  // exactly the imported B, C, D.
  AddAttribute(imported, kFunctionNameKind, "D");
  EXPECT_TRUE(ImportFunctionTable(nullptr, design, &table, imported));
  EXPECT_EQ(TableNames(), (Names{"B", "C", "D"}));
}

TEST_F(ImportTable, NoIsRefusedWhilePinsUseFunctions) {
  table = MakeTable({"A"});
  Tower* pin = AddPin(1, "A", nullptr);
  pl3::PushButtonAnswer(IDNO);
  EXPECT_FALSE(ImportFunctionTable(nullptr, design, &table, imported));
  EXPECT_EQ(TableNames(), (Names{"A"}));
  // Two records are expected: the question answered with No, then the refusal, because replacing
  // the table would drop function A while pin 1 uses it.
  ASSERT_EQ(pl3::ResponderRecords().size(), 2u);
  EXPECT_EQ(pl3::ResponderRecords()[1].text, "Some of the functions in the table are in use by pins, table not imported");
  // The mask isolates the icon bits, leaving the button style out of the comparison.
  EXPECT_EQ(pl3::ResponderRecords()[1].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  ReleaseTower(&pin);
}

// ---- Placing pins and stacked pins --------------------------------------------------------

class PinPlacement : public pintest::SymbolFixture {};

TEST_F(PinPlacement, AnUnplacedPinFollowsTheCursorFromAFineSnappedOrigin) {
  Tower* pin = AddPin(1, nullptr, nullptr);
  const pl3::Point cursor = window->Cursor;
  EXPECT_EQ(BeginPinPlacement(nullptr, &cursor, pin), 1);
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(GetPinOrigin(pin, &x, &y));
  // The origin is a whole number of fine steps on both axes, 3 and 2, which shows the snapping.
  EXPECT_EQ(x, 3 * kFineStep);
  EXPECT_EQ(y, 2 * kFineStep);
  EXPECT_EQ(window->EditMode, Mode_NewPin);
  ASSERT_NE(window->TemporaryEntity, nullptr);
  // Entities are compared rather than handles, since two handles can refer to one pin.
  EXPECT_EQ(TowerEntity(window->TemporaryEntity), TowerEntity(pin));
  ReleaseTower(&pin);
}

TEST_F(PinPlacement, APlacedPinIsNotPlacedAgain) {
  Tower* pin = AddPin(1, nullptr, nullptr, {}, true, 7, 8);
  const pl3::Point cursor = window->Cursor;
  EXPECT_EQ(BeginPinPlacement(nullptr, &cursor, pin), 0);
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(GetPinOrigin(pin, &x, &y));
  // A pin that has an origin keeps it, and the window enters no placement mode and holds no
  // temporary entity.
  EXPECT_EQ(x, 7);
  EXPECT_EQ(window->EditMode, 0);
  EXPECT_EQ(window->TemporaryEntity, nullptr);
  ReleaseTower(&pin);
}

TEST_F(PinPlacement, APinSharesAPositionOnlyWithAnotherUnselectedPin) {
  Tower* a = AddPin(1, nullptr, nullptr, {}, true, 10, 10);
  Tower* b = AddPin(2, nullptr, nullptr, {}, true, 10, 10);
  Tower* c = AddPin(3, nullptr, nullptr, {}, true, 10, 11);
  Tower* loose = AddPin(4, nullptr, nullptr);
  EXPECT_TRUE(PinSharesPosition(a));
  EXPECT_FALSE(PinSharesPosition(c));
  EXPECT_FALSE(PinSharesPosition(loose));
  // With b selected, a has no unselected neighbour left at 10,10, so the same question now gets
  // the answer no.
  TowerEntity(b)->flags |= kEntitySelected;
  EXPECT_FALSE(PinSharesPosition(a));
  for (Tower** t : {&a, &b, &c, &loose}) ReleaseTower(t);
}

TEST_F(PinPlacement, ASelectionWithOneStackedPinAnywhereIsStacked) {
  Tower* first = AddPin(1, nullptr, nullptr, {}, true, 0, 0);
  Tower* second = AddPin(2, nullptr, nullptr, {}, true, 50, 50);
  Tower* standing = AddPin(3, nullptr, nullptr, {}, true, 0, 0);
  // The list is built from its tail because each node points to the next. First shares 0,0 with
  // the standing pin while second is alone at 50,50, so the two orders below put the stacked pin
  // at the head and then at the tail.
  SelectionInfo two{};
  two.workingCopy = second;
  SelectionInfo one{};
  one.workingCopy = first;
  one.next = &two;
  EXPECT_TRUE(SelectionHasStackedPin(&one)) << "the first pin alone stands on another";
  SelectionInfo last{};
  last.workingCopy = first;
  SelectionInfo head{};
  head.workingCopy = second;
  head.next = &last;
  EXPECT_TRUE(SelectionHasStackedPin(&head)) << "the last pin alone stands on another";
  SelectionInfo onlySecond{};
  onlySecond.workingCopy = second;
  EXPECT_FALSE(SelectionHasStackedPin(&onlySecond));
  EXPECT_FALSE(SelectionHasStackedPin(nullptr));
  for (Tower** t : {&first, &second, &standing}) ReleaseTower(t);
}

}  // namespace
