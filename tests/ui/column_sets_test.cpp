/*
 * Checks how the columns of a list's header are laid out: computed as fractions of a width the
 * first time, then restored from remembered entries. The tests fill a real header control in a
 * parent window and read it back as pairs of title and width. The size list tests go through
 * SetUpSizeListColumns, which keeps one layout per kind in slots that outlive the dialogs, so what
 * one opening stores the next one finds. Object types that share a kind share its widths.
 */
#include "ui/column_sets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/user.h"
#include "tests/support/test_windows.h"

namespace {

constexpr int kHeaderId = 3288;
const char* const kTitles[] = {"Key", "Active", "Unit", "Width", "Name"};
// The fractions add up to 1.9, so the columns together are wider than the width they are cut from;
// "Key" alone takes the whole of it.
const float kFractions[] = {1.0f, 0.2f, 0.2f, 0.2f, 0.3f};

using Column = TestHeaderColumn;

std::vector<Column> HeaderColumns(HWND header) { return TestHeaderColumns(header); }

class ColumnSetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = MakeTestParentWindow("ColumnSetsParent");
    ASSERT_NE(dialog, nullptr);
    // The functions under test take the dialog and a control number, so the header has to be a
    // child carrying that number.
    header = CreateWindowExA(0, WC_HEADER, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 24, dialog,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHeaderId)), nullptr, nullptr);
    ASSERT_NE(header, nullptr);
  }

  std::vector<Column> Columns() const { return HeaderColumns(header); }

  HWND dialog = nullptr;
  HWND header = nullptr;
};

TEST_F(ColumnSetsTest, ProportionalColumnsShowInReverseWithTruncatedWidths) {
  ColumnWidthEntry* layout = InsertProportionalColumns(dialog, kHeaderId, 333, 5, kTitles, kFractions);
  ASSERT_NE(layout, nullptr);
  // 333 x 0.2 = 66.6 and 333 x 0.3 = 99.9 are cut, not rounded.
  const std::vector<Column> want = {{"Name", 99}, {"Width", 66}, {"Unit", 66}, {"Active", 66}, {"Key", 333}};
  EXPECT_EQ(Columns(), want);
  for (int i = 0; i < 5; ++i) {
    // The layout runs in the order shown, left to right: entry 0 belongs to "Name", the last title
    // passed, and entry 4 to "Key", the first.
    EXPECT_EQ(layout[i].columnWord, static_cast<std::uint32_t>(i));
    EXPECT_EQ(layout[i].width, want[static_cast<std::size_t>(i)].width);
  }
  // The layout returned belongs to the caller, who releases it with free.
  std::free(layout);
}

TEST_F(ColumnSetsTest, RestoreGivesEachTitleItsOwnWidthBack) {
  // The user widened "Name" and narrowed "Key" since the layout was computed.
  const ColumnWidthEntry layout[] = {{0, 150}, {1, 40}, {2, 41}, {3, 42}, {4, 200}};
  // With five titles, entry i gives its width to title 4 - i: the 150 of entry 0 goes to "Name".
  ASSERT_TRUE(RestoreHeaderColumns(dialog, kHeaderId, 5, kTitles, layout));
  const std::vector<Column> want = {{"Name", 150}, {"Width", 40}, {"Unit", 41}, {"Active", 42}, {"Key", 200}};
  EXPECT_EQ(Columns(), want);
}

TEST_F(ColumnSetsTest, ComputedLayoutRestoresToTheSameHeader) {
  ColumnWidthEntry* layout = InsertProportionalColumns(dialog, kHeaderId, 250, 5, kTitles, kFractions);
  ASSERT_NE(layout, nullptr);
  const std::vector<Column> first = Columns();
  // Deleting item 0 five times empties the header, since the remaining items move down after each
  // deletion.
  for (int i = 0; i < 5; ++i) SendMessageA(header, HDM_DELETEITEM, 0, 0);
  ASSERT_TRUE(RestoreHeaderColumns(dialog, kHeaderId, 5, kTitles, layout));
  EXPECT_EQ(Columns(), first);
  std::free(layout);
}

TEST_F(ColumnSetsTest, RestoreRefusesWidthsOutOfRangeAndInsertsNothing) {
  // Zero, a negative width and one above the maximum. The bad entry stands in the middle, so a
  // check made while inserting would leave columns behind.
  for (int bad : {0, -12, kMaxColumnWidth + 1}) {
    SCOPED_TRACE(bad);
    const ColumnWidthEntry layout[] = {{0, 150}, {1, 40}, {2, bad}, {3, 42}, {4, 200}};
    EXPECT_FALSE(RestoreHeaderColumns(dialog, kHeaderId, 5, kTitles, layout));
    EXPECT_TRUE(Columns().empty());
  }
  EXPECT_FALSE(RestoreHeaderColumns(dialog, kHeaderId, 5, kTitles, nullptr));
}

TEST_F(ColumnSetsTest, MissingHeaderInsertsNothing) {
  const ColumnWidthEntry layout[] = {{0, 10}};
  EXPECT_EQ(InsertProportionalColumns(dialog, kHeaderId + 1, 300, 5, kTitles, kFractions), nullptr);
  EXPECT_FALSE(RestoreHeaderColumns(dialog, kHeaderId + 1, 1, kTitles, layout));
  EXPECT_TRUE(Columns().empty());
}

// ---- Size lists ------------------------------------------------------------------------

constexpr int kListId = 3154;
constexpr int kSizeHeaderId = 3155;

class SizeListColumnsTest : public ::testing::Test {
 protected:
  // A parent window without the list, then one with it.
  HWND NewParent() {
    // The first call in a test makes the window class as well; later calls create further windows
    // of that class directly.
    if (!registered_) {
      registered_ = true;
      return MakeTestParentWindow("SizeListParent");
    }
    return CreateWindowExA(0, "SizeListParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 500, 300, nullptr, nullptr, nullptr,
                           nullptr);
  }
  HWND NewDialog() {
    HWND parent = NewParent();
    // The list is 400 pixels wide, the base of the computed widths. No header is created here: the
    // call under test adds it.
    CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE, 10, 10, 400, 200, parent,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
    return parent;
  }
  static std::vector<Column> ColumnsOf(HWND dialog) { return HeaderColumns(GetDlgItem(dialog, kSizeHeaderId)); }
  bool registered_ = false;
};

TEST_F(SizeListColumnsTest, FirstShowComputesThenTheRememberedWidthsComeBack) {
  HWND first = NewDialog();
  ASSERT_TRUE(SetUpSizeListColumns(first, kListId, kSizeHeaderId, 28));
  // Of 400 pixels, 0.3 is 120, 0.2 is 80 and 1.0 is 400.
  const std::vector<Column> computed = {{"Name", 120}, {"Width", 80}, {"Unit", 80}, {"Active", 80}, {"Key", 400}};
  EXPECT_EQ(ColumnsOf(first), computed);
  // Wires, tracks and arcs share one remembered set (kind 1); the user
  // dragged "Name" wider while the list was shown.
  ColumnWidthEntry** slot = ColumnLayoutSlot(1);
  ASSERT_NE(slot, nullptr);
  // A known kind has a slot from the start; the layout it points to is there once a first showing
  // has computed it.
  ASSERT_NE(*slot, nullptr);
  (*slot)[0].width = 170;
  HWND second = NewDialog();
  // Type 2 follows type 28 here, and the changed 170 still comes back because both use kind 1.
  ASSERT_TRUE(SetUpSizeListColumns(second, kListId, kSizeHeaderId, 2));
  const std::vector<Column> restored = {{"Name", 170}, {"Width", 80}, {"Unit", 80}, {"Active", 80}, {"Key", 400}};
  EXPECT_EQ(ColumnsOf(second), restored);
  // Another kind keeps its own set.
  HWND third = NewDialog();
  ASSERT_TRUE(SetUpSizeListColumns(third, kListId, kSizeHeaderId, 17));
  const std::vector<Column> vias = {{"Name", 120}, {"Outer", 60}, {"Inner", 60}, {"Unit", 60}, {"Active", 60},
                                    {"Key", 400}};
  EXPECT_EQ(ColumnsOf(third), vias);
}

TEST_F(SizeListColumnsTest, TrackWidthsAreCutFromTheListWidthAndComeBackInTheSameRun) {
  // Object type 1 over a list 500 pixels wide: 0.3, 0.2, 0.2, 0.2 and 1.0 of it.
  HWND first = NewParent();
  CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE, 0, 0, 500, 200, first,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
  // Needs the slot of kind 1 to be empty at this point, or remembered widths would be shown in
  // place of these.
  ASSERT_TRUE(SetUpSizeListColumns(first, kListId, kSizeHeaderId, 1));
  const std::vector<Column> shown = {{"Name", 150}, {"Width", 100}, {"Unit", 100}, {"Active", 100}, {"Key", 500}};
  EXPECT_EQ(ColumnsOf(first), shown);
  // A second opening in the run, over a narrower list, shows the widths last
  // shown, not widths computed from the new list.
  HWND second = NewDialog();
  // This list is 400 wide, so a fresh computation would give "Name" 120 and not 150.
  ASSERT_TRUE(SetUpSizeListColumns(second, kListId, kSizeHeaderId, 1));
  EXPECT_EQ(ColumnsOf(second), shown);
}

TEST_F(SizeListColumnsTest, UnusableRememberedWidthsAreComputedAfresh) {
  ColumnWidthEntry** slot = ColumnLayoutSlot(5);
  ASSERT_NE(slot, nullptr);
  *slot = static_cast<ColumnWidthEntry*>(std::calloc(4, sizeof(ColumnWidthEntry)));  // widths 0
  HWND dialog = NewDialog();
  // Widths of 0 are out of range, so the restore refuses them and the layout is computed again:
  // 0.5 of 400 is 200 and 0.2 is 80.
  ASSERT_TRUE(SetUpSizeListColumns(dialog, kListId, kSizeHeaderId, 5));
  const std::vector<Column> want = {{"Name", 200}, {"Size", 80}, {"Active", 80}, {"Key", 400}};
  EXPECT_EQ(ColumnsOf(dialog), want);
  // The new layout replaces the unusable one in the slot, ready for the next opening.
  EXPECT_EQ((*slot)[0].width, 200);
}

TEST_F(SizeListColumnsTest, TypesWithoutASizeListGetNoColumns) {
  for (int type : {0, 4, 8, 20, 46 + 2}) {
    SCOPED_TRACE(type);
    HWND dialog = NewDialog();
    EXPECT_FALSE(SetUpSizeListColumns(dialog, kListId, kSizeHeaderId, type));
    EXPECT_TRUE(ColumnsOf(dialog).empty());
  }
  HWND noList = NewParent();
  ASSERT_NE(noList, nullptr);
  // Type 1 does have columns, so here it is the absent list that makes the call fail.
  EXPECT_FALSE(SetUpSizeListColumns(noList, kListId, kSizeHeaderId, 1));
}

TEST_F(SizeListColumnsTest, FreeingClearsOneSlotOrEvery) {
  for (int kind : {1, 4, 12, 275, 30010, 30013}) {
    ColumnWidthEntry** slot = ColumnLayoutSlot(kind);
    ASSERT_NE(slot, nullptr) << kind;
    *slot = static_cast<ColumnWidthEntry*>(std::calloc(6, sizeof(ColumnWidthEntry)));
  }
  // A kind without a slot gives null, so a caller has to test the result before reading through
  // it.
  EXPECT_EQ(ColumnLayoutSlot(18), nullptr);
  EXPECT_EQ(ColumnLayoutSlot(30015), nullptr);
  FreeColumnLayout(4);
  // Freeing sets the slot's pointer to null and leaves the slot itself in place.
  EXPECT_EQ(*ColumnLayoutSlot(4), nullptr);
  EXPECT_NE(*ColumnLayoutSlot(12), nullptr);
  FreeAllColumnLayouts();
  for (int kind : {1, 12, 275, 30010, 30013}) EXPECT_EQ(*ColumnLayoutSlot(kind), nullptr) << kind;
}

}  // namespace
