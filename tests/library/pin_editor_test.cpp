// The Pin Editor driven headless on the real CELLBOX grid.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/cell_box_seams.h"
#include "app/start_values.h"
#include "library/function_table.h"
#include "library/pin_dialogs.h"
#include "objects/editor_modes.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/registry.h"
#include "platform/user.h"
#include "tests/library/pin_symbol_fixture.h"
#include "ui/cell_box.h"
#include "ui/cell_box_state.h"
#include "app/core_utilities.h"

namespace {

using Names = std::vector<std::string>;

// What a test does in the open Pin Editor.
std::function<void(HWND)> gSteps;
// What Add New Pins gets typed, and whether OK is pressed.
std::string gPinCountText = "3";
bool gPinCountOk = true;
std::string gAddPinsStartText;

class PinEditor : public pintest::SymbolFixture {
 protected:
  void SetUp() override {
    SymbolFixture::SetUp();
    RegisterCellBoxClass(nullptr);
    gPinCountText = "3";
    gPinCountOk = true;
    pl3::SetDialogHook(kPinEditorDialogId, [](HWND dialog) {
      if (gSteps) gSteps(dialog);
      if (IsWindowVisible(dialog)) pl3::ClickDialogButton(dialog, kPinEditorCancel);
    });
    pl3::SetDialogHook(kAddPinsDialogId, [](HWND dialog) {
      char text[32] = "";
      GetDlgItemTextA(dialog, kAddPinsCount, text, sizeof text);
      gAddPinsStartText = text;
      pl3::TypeDialogText(dialog, kAddPinsCount, gPinCountText.c_str());
      pl3::ClickDialogButton(dialog, gPinCountOk ? IDOK : IDCANCEL);
    });
  }
  void TearDown() override {
    gSteps = nullptr;
    SymbolFixture::TearDown();
  }
  int Run(std::function<void(HWND)> steps) {
    gSteps = std::move(steps);
    return RunPinEditor(nullptr, design);
  }
};

HWND Grid(HWND dialog) { return GetDlgItem(dialog, kPinEditorGrid); }
int Rows(HWND dialog) { return static_cast<int>(CellBoxGetSize(Grid(dialog)) >> 16); }
std::string Cell(HWND dialog, int column, int row) {
  const char* text = CellBoxGetCellText(Grid(dialog), column, row);
  return text ? text : "<null>";
}
// The row of the pin number.
int RowOf(HWND dialog, std::uint32_t number) {
  for (int r = 0; r < Rows(dialog); ++r)
    if (CellBoxGetRowData(Grid(dialog), r) == number) return r;
  return -1;
}
std::string Caption(HWND dialog) {
  char text[64] = "";
  GetWindowTextA(dialog, text, sizeof text);
  return text;
}

TEST_F(PinEditor, RowsShowEachNumberedPinAndTheCaptionCountsThem) {
  Tower* a = AddPin(1, "CLK", "CK", {"b10", "a1"}, true);
  Tower* b = AddPin(2, nullptr, nullptr);
  Tower* unnumbered = InsertEmptyEntity(design, Type_SymbolPin);
  static std::vector<Names> rows;
  static std::string caption;
  static int count = 0;
  rows.clear();
  EXPECT_EQ(Run([](HWND dialog) {
              caption = Caption(dialog);
              count = Rows(dialog);
              for (std::uint32_t number : {1u, 2u}) {
                const int r = RowOf(dialog, number);
                rows.push_back({Cell(dialog, 0, r), Cell(dialog, 1, r), Cell(dialog, 2, r), Cell(dialog, 3, r)});
              }
              pl3::ClickDialogButton(dialog, kPinEditorCancel);
            }),
            0);
  EXPECT_EQ(caption, "Pin Editor (2 Pins)");
  EXPECT_EQ(count, 2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (Names{"CLK", "a1,b10", "CK", "Yes"}));
  EXPECT_EQ(rows[1], (Names{"", "", "", "No"}));
  for (Tower** t : {&a, &b, &unnumbered}) ReleaseTower(t);
}

// The rows come in the pins' order, by their numbers, however the store
// holds them (a pin moved in the view is stored again, as the newest).
TEST_F(PinEditor, RowsComeInThePinsOrder) {
  std::vector<Tower*> pins;
  for (std::uint32_t number : {3u, 1u, 4u, 2u}) pins.push_back(AddPin(number, nullptr, nullptr));
  static std::vector<std::uint32_t> order;
  order.clear();
  Run([](HWND dialog) {
    for (int r = 0; r < Rows(dialog); ++r) order.push_back(static_cast<std::uint32_t>(CellBoxGetRowData(Grid(dialog), r)));
    pl3::ClickDialogButton(dialog, kPinEditorCancel);
  });
  EXPECT_EQ(order, (std::vector<std::uint32_t>{1, 2, 3, 4}));
  for (Tower*& t : pins) ReleaseTower(&t);
}

TEST_F(PinEditor, AddPinsTakesNumbersAfterTheHighWaterMark) {
  SetHighWaterMark(5);
  Tower* a = AddPin(1, nullptr, "A", {}, true);
  Tower* b = AddPin(2, nullptr, "B");
  static std::vector<Names> added;
  static std::vector<std::uint32_t> numbers;
  static std::string caption;
  added.clear();
  numbers.clear();
  EXPECT_EQ(Run([](HWND dialog) {
              pl3::ClickDialogButton(dialog, kPinEditorAddPins);
              caption = Caption(dialog);
              for (int r = 2; r < Rows(dialog); ++r) {
                added.push_back({Cell(dialog, 0, r), Cell(dialog, 2, r), Cell(dialog, 3, r)});
                numbers.push_back(CellBoxGetRowData(Grid(dialog), r));
              }
              pl3::ClickDialogButton(dialog, kPinEditorOk);
            }),
            -1);
  EXPECT_EQ(gAddPinsStartText, "1");
  EXPECT_EQ(caption, "Pin Editor (5 Pins)");
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{6, 7, 8}));
  ASSERT_EQ(added.size(), 3u);
  for (const Names& row : added) EXPECT_EQ(row, (Names{"", "", "No"}));
  EXPECT_EQ(PinNumbers(), (std::vector<std::uint32_t>{1, 2, 6, 7, 8}));
  EXPECT_EQ(HighWaterMark(), 8u);
  ReleaseTower(&a);
  ReleaseTower(&b);
}

TEST_F(PinEditor, NumbersHandedOutAreNotReusedAfterCancel) {
  SetHighWaterMark(5);
  EXPECT_EQ(Run([](HWND dialog) { pl3::ClickDialogButton(dialog, kPinEditorAddPins); }), 0);
  EXPECT_TRUE(PinNumbers().empty());
  EXPECT_EQ(HighWaterMark(), 8u);
}

TEST_F(PinEditor, ZeroANonNumberOrACancelAddsNothing) {
  for (const char* text : {"0", "abc", "-2", "3x", ""}) {
    gPinCountText = text;
    static int rows = -1;
    Run([](HWND dialog) {
      pl3::ClickDialogButton(dialog, kPinEditorAddPins);
      rows = Rows(dialog);
    });
    EXPECT_EQ(rows, 0) << text;
  }
  gPinCountText = "4";
  gPinCountOk = false;
  static int rows = -1;
  Run([](HWND dialog) {
    pl3::ClickDialogButton(dialog, kPinEditorAddPins);
    rows = Rows(dialog);
  });
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(HighWaterMark(), 0u) << "no number was taken";
}

TEST_F(PinEditor, AGroupTextIsWrittenAsGroupsAndShownBackSorted) {
  Tower* pin = AddPin(1, nullptr, nullptr);
  Tower* table = MakeTable({"CLK", "EN"});
  static std::string groupShown;
  Run([](HWND dialog) {
    CellBoxSetCellText(Grid(dialog), kPinGroupColumn, 0, "b2 , b10, a1");
    CellBoxSetCellText(Grid(dialog), kPinFunctionColumn, 0, "EN");
    CellBoxSetCellText(Grid(dialog), kPinNameColumn, 0, "ENABLE");
    pl3::ClickDialogButton(dialog, kPinEditorApply);
    pl3::ClickDialogButton(dialog, kPinEditorCancel);
  });
  EXPECT_EQ(Values(pin, kGateNameKind).size(), 3u);
  EXPECT_EQ(Values(pin, kFunctionNameKind), (Names{"EN"}));
  EXPECT_EQ(Values(pin, kPinNameKind), (Names{"ENABLE"}));
  Run([](HWND dialog) { groupShown = Cell(dialog, kPinGroupColumn, 0); });
  EXPECT_EQ(groupShown, "a1,b2,b10");
  ReleaseTower(&pin);
  ReleaseTower(&table);
}

TEST_F(PinEditor, DeletingAPlacedPinsRowDeletesItsLocatorsOnApply) {
  Tower* kept = AddPin(1, nullptr, "K", {}, true, 0, 0);
  Tower* gone = AddPin(2, nullptr, "G", {}, true, 900, 900);
  AddLocator(kPinNameKind, 900, 900);
  AddLocator(kPinNumberKind, 900, 900);
  AddLocator(kPinNumberKind, 0, 0);
  AddLocator(6, 900, 900);
  static std::string caption;
  Run([](HWND dialog) {
    CellBoxSetCurrentCell(Grid(dialog), 0, RowOf(dialog, 2));
    pl3::ClickDialogButton(dialog, kPinEditorDeletePin);
    caption = Caption(dialog);
    pl3::ClickDialogButton(dialog, kPinEditorOk);
  });
  EXPECT_EQ(caption, "Pin Editor (1 Pins)");
  EXPECT_EQ(PinNumbers(), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(Locators(), (Names{"1@0,0", "6@900,900"}));
  ReleaseTower(&kept);
  ReleaseTower(&gone);
}

TEST_F(PinEditor, DeleteWithoutARowBeepsAndTheDesignKeepsItsPins) {
  Tower* pin = AddPin(1, nullptr, "K");
  static int beeps = 0;
  Run([](HWND dialog) {
    pl3::ClickDialogButton(dialog, kPinEditorDeletePin);  // removes row 0 when it is current
    const int before = pl3::BeepCount();
    pl3::ClickDialogButton(dialog, kPinEditorDeletePin);
    beeps = pl3::BeepCount() - before;
    pl3::ClickDialogButton(dialog, kPinEditorCancel);
  });
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(pl3::LastBeepType(), static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(PinNumbers(), (std::vector<std::uint32_t>{1})) << "Cancel applies nothing";
  ReleaseTower(&pin);
}

TEST_F(PinEditor, ADoubleClickOnAnUnplacedRowStartsItsPlacement) {
  Tower* placed = AddPin(1, nullptr, "P", {}, true, 5, 5);
  Tower* loose = AddPin(2, nullptr, "L");
  static int beepsOnPlaced = 0;
  static bool stayed = false;
  const int result = Run([](HWND dialog) {
    CellBoxSetCurrentCell(Grid(dialog), kPinPlacedColumn, RowOf(dialog, 1));
    const int before = pl3::BeepCount();
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kPinEditorGrid, 2), reinterpret_cast<LPARAM>(Grid(dialog)));
    beepsOnPlaced = pl3::BeepCount() - before;
    stayed = IsWindowVisible(dialog) != FALSE;
    CellBoxSetCurrentCell(Grid(dialog), kPinPlacedColumn, RowOf(dialog, 2));
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kPinEditorGrid, 2), reinterpret_cast<LPARAM>(Grid(dialog)));
  });
  EXPECT_EQ(beepsOnPlaced, 1);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(window->EditMode, Mode_NewPin);
  std::int32_t x = 0, y = 0;
  EXPECT_TRUE(GetPinOrigin(loose, &x, &y));
  ASSERT_NE(window->TemporaryEntity, nullptr);
  EXPECT_EQ(TowerEntity(window->TemporaryEntity), TowerEntity(loose));
  ReleaseTower(&placed);
  ReleaseTower(&loose);
}

TEST_F(PinEditor, ANewRowDoubleClickedIsAppliedAndPlaced) {
  static int result = 0;
  result = Run([](HWND dialog) {
    gPinCountText = "1";
    pl3::ClickDialogButton(dialog, kPinEditorAddPins);
    CellBoxSetCellText(Grid(dialog), kPinNameColumn, 0, "NEW");
    CellBoxSetCurrentCell(Grid(dialog), kPinPlacedColumn, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kPinEditorGrid, 2), reinterpret_cast<LPARAM>(Grid(dialog)));
  });
  EXPECT_EQ(result, 1);
  Tower* pin = PinOfNumber(1);
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(Values(pin, kPinNameKind), (Names{"NEW"}));
  std::int32_t x = 0, y = 0;
  EXPECT_TRUE(GetPinOrigin(pin, &x, &y));
  ReleaseTower(&pin);
}

TEST_F(PinEditor, CtrlInsertInANameCellOffersTheRowsFunction) {
  Tower* pin = AddPin(1, "CLK", "X");
  static std::string offeredInName;
  static bool offeredInGroup = true;
  Run([](HWND dialog) {
    NMCELLBOXTEXT ask{{Grid(dialog), static_cast<UINT_PTR>(kPinEditorGrid), kCellDefaultText}, {0, 0}, nullptr};
    CellBoxSetCurrentCell(Grid(dialog), kPinNameColumn, 0);
    SendMessageA(dialog, WM_NOTIFY, kPinEditorGrid, reinterpret_cast<LPARAM>(&ask));
    offeredInName = ask.text ? ask.text : "<null>";
    ask.text = nullptr;
    CellBoxSetCurrentCell(Grid(dialog), kPinGroupColumn, 0);
    SendMessageA(dialog, WM_NOTIFY, kPinEditorGrid, reinterpret_cast<LPARAM>(&ask));
    offeredInGroup = ask.text != nullptr;
  });
  EXPECT_EQ(offeredInName, "CLK");
  EXPECT_FALSE(offeredInGroup);
  ReleaseTower(&pin);
}

TEST_F(PinEditor, TheColumnsAreTypedAndTheFunctionColumnOffersTheTable) {
  Tower* pin = AddPin(1, nullptr, nullptr);
  Tower* table = MakeTable({"D1", "CLK"});
  static Names choices, titles;
  static std::vector<std::uint32_t> types;
  choices.clear();
  titles.clear();
  types.clear();
  Run([](HWND dialog) {
    const CellBoxState* st = CellBoxStateOf(Grid(dialog));
    ASSERT_NE(st, nullptr);
    ASSERT_EQ(st->columnCount, 4);
    for (int c = 0; c < 4; ++c) {
      titles.push_back(st->columns[c].title);
      types.push_back(st->columns[c].cellType);
    }
    const CellBoxOptions& options = st->columns[kPinFunctionColumn].options;
    for (std::uint32_t i = 0; i < options.count; ++i) choices.push_back(options.items[i]);
  });
  EXPECT_EQ(titles, (Names{"Function", "Group", "Name", "Placed"}));
  EXPECT_EQ(types, (std::vector<std::uint32_t>{4, 16, 2, 1}));
  std::sort(choices.begin(), choices.end());
  EXPECT_EQ(choices, (Names{"CLK", "D1"}));
  ReleaseTower(&pin);
  ReleaseTower(&table);
}

TEST_F(PinEditor, ColumnWidthsAreKeptAfterCancel) {
  ColumnWidthEntry** set = ColumnWidthSet(kPinEditorColumnSet);
  ASSERT_NE(set, nullptr);
  std::free(*set);
  *set = nullptr;
  Run([](HWND) {});
  ASSERT_NE(*set, nullptr);
  int total = 0;
  for (int i = 0; i < 4; ++i) {
    EXPECT_GT((*set)[i].width, 0);
    EXPECT_EQ((*set)[i].columnWord, static_cast<std::uint32_t>(i));
    total += (*set)[i].width;
  }
  EXPECT_EQ((*set)[0].width, (*set)[2].width) << "0.3 and 0.3 of the grid";
  EXPECT_EQ((*set)[1].width, (*set)[3].width) << "0.2 and 0.2 of the grid";
  EXPECT_GT((*set)[0].width, (*set)[1].width);
  FreeColumnWidths();
  HKEY key = nullptr;
  ASSERT_EQ(OpenProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, KEY_QUERY_VALUE, &key), static_cast<LONG>(ERROR_SUCCESS));
  LoadColumnWidths(key);
  RegCloseKey(key);
  ASSERT_NE(*ColumnWidthSet(kPinEditorColumnSet), nullptr) << "saved to the registry";
  int reloaded = 0;
  for (int i = 0; i < 4; ++i) reloaded += (*ColumnWidthSet(kPinEditorColumnSet))[i].width;
  EXPECT_EQ(reloaded, total);
}

}  // namespace
