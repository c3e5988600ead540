/*
 * Tests the dialogs for layer colours, option bits, pin insertion, global nets, designator choice
 * and body height, with the default palette and the start of idle operations beside them.
 * StartOperation and PlacePinAtCursor are defined here to record their calls in file-level
 * variables and return a preset answer. The store fixtures build a small design, make a window
 * active and leave the test to register a hook; the hook answers the dialog from static fields and
 * leaves its readings there. Those fields must therefore be set before the call that opens the
 * dialog, and checked after it returns.
 */
#include "app/option_dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/configuration_options.h"
#include "app/dialog_routines.h"
#include "app/frame_operation_seams.h"
#include "edit/picking_tools.h"
#include "app/small_dialogs.h"
#include "app/global_nets_dialog.h"
#include "app/insert_pin_dialog.h"
#include "app/select_designator_dialog.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/colours.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/locator_kinds.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/dialog_hooks.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "tests/pcb/fake_cell_box.h"
#include "tests/store/tower_test_support.h"

// The library editor's pin placement, as the dialog calls it.
namespace {
std::vector<std::uint32_t> gPlacedPins;
// PlacePinAtCursor returns this; 0 plays a placement that fails. StoreDialogs::SetUp puts it back
// to 1 and empties gPlacedPins.
int gPlaceAnswer = 1;
pl3::Point gPlacedAt{};
}  // namespace

// The editing engine's start of an operation.
namespace {
int gStartAnswer = 1;
std::vector<int> gStarted;
}  // namespace
// Defined outside the anonymous namespace so that the code under test links to it. The kind is
// recorded before the answer is given, so gStarted also holds attempts that failed.
int StartOperation(HWND, int kind) {
  gStarted.push_back(kind);
  return gStartAnswer;
}

// Identifies the pin by its reference number, 0 when it has none, and records it even when
// gPlaceAnswer is 0, which lets a test tell a failed placement from one not tried.
int PlacePinAtCursor(HWND, const pl3::Point* cursor, const Tower* pin) {
  std::uint32_t number = 0;
  if (const void* xref = GetEntityData(pin, Type_Xref)) std::memcpy(&number, xref, sizeof number);
  gPlacedPins.push_back(number);
  gPlacedAt = *cursor;
  return gPlaceAnswer;
}

namespace {

// ---- The default palette and the colour grid ---------------------------------------------

TEST(DefaultPalette, FillsTheSixteenEntriesAfterTheTwoLeadingWords) {
  std::uint32_t block[19];
  // The marker shows which words were not written: the 16 colours belong in words 2 to 17, bit i
  // in word 2 + i, and words 0, 1 and 18 must keep it.
  for (std::uint32_t& word : block) word = 0xDEADBEEF;
  UnpackDefaultPalette(block);
  EXPECT_EQ(block[0], 0xDEADBEEFu);
  EXPECT_EQ(block[1], 0xDEADBEEFu);
  EXPECT_EQ(block[18], 0xDEADBEEFu);
  EXPECT_EQ(block[2], 0xFF0000u);   // bit 0
  EXPECT_EQ(block[8], 0x7A5891u);   // bit 6
  EXPECT_EQ(block[17], 0xF8E2AAu);  // bit 15
  // The same colours as the layer colour mix starts with.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(block[2 + i], kDefaultLayerColours[i]) << i;
}

TEST(PaletteGrid, CellsGoRowByRowAndOutsideIsNone) {
  const RECT grid{10, 20, 90, 100};  // cells of 20 x 20
  struct Case {
    POINT at;
    int cell;
  };
  // A cell's number is its row times 4 plus its column: (89, 99) is 79 right and 79 down, so row
  // 3, column 3, cell 15. The right and bottom edges are outside, hence -1 at x 90 and at y 100.
  for (const Case c : {Case{{10, 20}, 0}, Case{{29, 39}, 0}, Case{{30, 20}, 1}, Case{{10, 40}, 4},
                       Case{{89, 99}, 15}, Case{{90, 50}, -1}, Case{{50, 100}, -1}, Case{{9, 50}, -1}}) {
    EXPECT_EQ(PaletteCellAt(grid, c.at), c.cell) << c.at.x << "," << c.at.y;
  }
  // 3 / 4 is 0 in whole pixels, a cell size that nothing can be divided by.
  EXPECT_EQ(PaletteCellAt(RECT{0, 0, 3, 3}, POINT{1, 1}), -1) << "a grid too small for cells";
}

// ---- Configure Colours -------------------------------------------------------------------------

struct Chooser {
  COLORREF startedAt;
  DWORD flags;
  COLORREF firstCustom;
};
std::vector<Chooser> gChooser;
// Taken from the front, one for a chooser opening; once empty, the chooser acts as closed without
// a choice.
std::vector<COLORREF> gChooserAnswers;

BOOL RecordingChooser(LPCHOOSECOLOR cc) {
  gChooser.push_back({cc->rgbResult, cc->Flags, cc->lpCustColors ? cc->lpCustColors[0] : 0});
  if (gChooserAnswers.empty()) return FALSE;
  cc->rgbResult = gChooserAnswers.front();
  if (cc->lpCustColors) cc->lpCustColors[0] = RGB(9, 9, 9);  // the user kept a custom colour
  gChooserAnswers.erase(gChooserAnswers.begin());
  return TRUE;
}

class ConfigureColours : public testing::Test {
 protected:
  // Rebuilds the global mix with a black background and its complement, 0xFFFFFFFF, at index
  // 65535. Custom colour 0 starts black so that the chooser's RGB(9, 9, 9) shows whether it was
  // kept.
  void SetUp() override {
    FreeLayerColourMixTable();
    LayerColourMix = BuildDefaultLayerColourMix();
    LayerColourMix[0] = 0x000000;
    LayerColourMix[65535] = 0xFFFFFFFF;
    for (int i = 0; i < 16; ++i) CustomColours[i] = RGB(static_cast<BYTE>(i), 0, 0);
    gChooser.clear();
    gChooserAnswers.clear();
    pl3::SetColourDialogBackend(&RecordingChooser);
  }
  void TearDown() override {
    pl3::SetColourDialogBackend(nullptr);
    pl3::ClearDialogHooks();
    FreeLayerColourMixTable();
  }
  // Double-clicks the centre of a grid cell, the grid lying where the
  // dialog's placeholder was.
  static void DoubleClickCell(HWND dialog, int cell) {
    // Dialog units, turned into pixels by MapDialogRect; the 4 x 4 cells are then measured in
    // pixels. Cell 5 is column 1, row 1, so its click lands at left + w + w / 2.
    RECT grid{7, 7, 167, 107};
    MapDialogRect(dialog, &grid);
    const int w = (grid.right - grid.left) / 4;
    const int h = (grid.bottom - grid.top) / 4;
    const int x = grid.left + (cell % 4) * w + w / 2;
    const int y = grid.top + (cell / 4) * h + h / 2;
    SendMessageA(dialog, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
  }
  static inline int answer = IDOK;
  static inline bool placeholderGone = false;
  // The cell is edited before the background, so the first of gChooserAnswers goes to cell 5 and
  // the second to the background.
  static void Edit(HWND dialog) {
    placeholderGone = GetDlgItem(dialog, kColourGridPlaceholder) == nullptr;
    DoubleClickCell(dialog, 5);
    pl3::ClickDialogButton(dialog, kChangeBackgroundButton);
    pl3::ClickDialogButton(dialog, answer);
  }
};

TEST_F(ConfigureColours, OkRebuildsTheMixWithTheEditedCellAndBackground) {
  const std::uint32_t bit0 = LayerColourMix[1];
  // COLORREF keeps red in its lowest byte while the mix keeps blue there, so RGB(0x10, 0x20,
  // 0x30), which is 0x302010, has to be stored as 0x102030.
  gChooserAnswers = {RGB(0x10, 0x20, 0x30), RGB(0x40, 0x50, 0x60)};
  answer = IDOK;
  pl3::SetDialogHook(kConfigureColoursDialogId, &Edit);
  EXPECT_EQ(ShowConfigureLayerColoursDialog(nullptr), 1);
  EXPECT_TRUE(placeholderGone);
  ASSERT_EQ(gChooser.size(), 2u);
  // The chooser opened full on the cell's colour (red and blue exchanged
  // into its order) with the program's custom colours.
  EXPECT_EQ(gChooser[0].startedAt, RGB(0x00, 0xFF, 0xFF)) << "bit 5's default 0x00FFFF";
  EXPECT_TRUE(gChooser[0].flags & CC_FULLOPEN);
  EXPECT_EQ(gChooser[0].firstCustom, RGB(0, 0, 0));
  EXPECT_EQ(gChooser[1].startedAt, RGB(0, 0, 0)) << "the background";
  // The index is a set of bits: 1 << 5 is layer colour 5 alone, 0 is the background and 65535 has
  // the sixteen bits set.
  EXPECT_EQ(LayerColourMix[1u << 5], 0x102030u);
  EXPECT_EQ(LayerColourMix[1], bit0);
  EXPECT_EQ(LayerColourMix[0], 0x405060u);
  EXPECT_EQ(LayerColourMix[65535], ~0x405060u);
  std::uint32_t expected[65536];
  std::uint32_t colours[16];
  // Takes the 16 single-bit colours back out of the mix and rebuilds a whole table from them, so
  // the entry for bits 5 and 0 together, index 33, can be compared with a freshly computed one.
  GetLayerColours(LayerColourMix, colours);
  FillLayerColourMix(expected, colours);
  EXPECT_EQ(LayerColourMix[(1u << 5) | 1u], expected[(1u << 5) | 1u]) << "mixes follow the new colour";
  EXPECT_EQ(CustomColours[0], RGB(9, 9, 9));
}

TEST_F(ConfigureColours, CancelChangesNoColourNoCustomColourAndNoBackground) {
  std::vector<std::uint32_t> before(LayerColourMix, LayerColourMix + 65536);
  gChooserAnswers = {RGB(0x10, 0x20, 0x30), RGB(0x40, 0x50, 0x60)};
  answer = IDCANCEL;
  pl3::SetDialogHook(kConfigureColoursDialogId, &Edit);
  EXPECT_EQ(ShowConfigureLayerColoursDialog(nullptr), 0);
  // Both choosers were answered, so there were real edits for Cancel to drop, including the custom
  // colour the chooser overwrote.
  EXPECT_EQ(gChooser.size(), 2u);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), LayerColourMix));
  EXPECT_EQ(CustomColours[0], RGB(0, 0, 0));
}

TEST_F(ConfigureColours, AChooserClosedWithoutAChoiceKeepsTheCell) {
  answer = IDOK;
  // gChooserAnswers is empty here, so both choosers return FALSE and OK rebuilds the mix from
  // unchanged colours.
  pl3::SetDialogHook(kConfigureColoursDialogId, &Edit);
  const std::uint32_t cell = LayerColourMix[1u << 5];
  EXPECT_EQ(ShowConfigureLayerColoursDialog(nullptr), 1);
  EXPECT_EQ(LayerColourMix[1u << 5], cell);
  EXPECT_EQ(LayerColourMix[0], 0u);
}

// ---- Option switches -----------------------------------------------------------------------

class OptionSwitches : public testing::Test {
 protected:
  void TearDown() override { pl3::ClearDialogHooks(); }
  static inline bool first = false, second = false;
};

TEST_F(OptionSwitches, AutoLabelShowsAndWritesBothBits) {
  // 0x100 belongs to neither check box; it is there to show that OK changes only the two label
  // bits.
  AutoLabelOptions() = kAutoLabelPinName | 0x100;
  pl3::SetDialogHook(kAutoLabelOptionsDialogId, [](HWND dialog) {
    first = IsDlgButtonChecked(dialog, kAutoPlacePinName) == BST_CHECKED;
    second = IsDlgButtonChecked(dialog, kAutoPlacePinNumber) == BST_CHECKED;
    pl3::SetDialogCheck(dialog, kAutoPlacePinName, false);
    pl3::SetDialogCheck(dialog, kAutoPlacePinNumber, true);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(ShowAutoLabelOptionsDialog(nullptr), 1);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(AutoLabelOptions(), kAutoLabelPinNumber | 0x100u) << "other bits kept";
  // The name box is now ticked and then cancelled, so the value stored by the first run must stay.
  pl3::SetDialogHook(kAutoLabelOptionsDialogId, [](HWND dialog) {
    pl3::SetDialogCheck(dialog, kAutoPlacePinName, true);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(ShowAutoLabelOptionsDialog(nullptr), 0);
  EXPECT_EQ(AutoLabelOptions(), kAutoLabelPinNumber | 0x100u);
}

TEST_F(OptionSwitches, ShapeCheckWritesItsBitOnly) {
  ShapeCheckOptions() = 0x1;
  pl3::SetDialogHook(kShapeDRCOptionsDialogId, [](HWND dialog) {
    first = IsDlgButtonChecked(dialog, kCheckShapeContiguous) == BST_CHECKED;
    pl3::SetDialogCheck(dialog, kCheckShapeContiguous, true);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(ShowShapeDRCOptionsDialog(nullptr), 1);
  EXPECT_FALSE(first);
  EXPECT_EQ(ShapeCheckOptions(), 0x800001u);
  // The second run starts from what the first stored, 0x1 | 0x800000 = 0x800001, so it must show
  // the box ticked; unticking it brings back 0x1.
  pl3::SetDialogHook(kShapeDRCOptionsDialogId, [](HWND dialog) {
    first = IsDlgButtonChecked(dialog, kCheckShapeContiguous) == BST_CHECKED;
    pl3::SetDialogCheck(dialog, kCheckShapeContiguous, false);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(ShowShapeDRCOptionsDialog(nullptr), 1);
  EXPECT_TRUE(first);
  EXPECT_EQ(ShapeCheckOptions(), 0x1u);
}

// ---- The store fixtures ------------------------------------------------------------------------

// Adds an Attribute of the kind with its value under the item.
void AddAttribute(const Tower* item, std::uint32_t kind, const char* value) {
  // Releasing the returned tower gives up the handle only; the attribute stays under the item.
  Tower* attribute = InsertAttributeWithId(item, kind, value, 0, 0);
  ReleaseTower(&attribute);
}

class StoreDialogs : public testing::Test {
 protected:
  // The store must be running before the design is made in it. The window then becomes the active
  // one, from which GetPinSortText, given only a number, has to find the design. The cursor's
  // (1000, 2000) is what the pin placement test expects to see in gPlacedAt.
  void SetUp() override {
    towertest::EnsureStoreStarted();
    design = towertest::NewTopLevelEntity(103);
    window = std::make_unique<CurrentWindowData>();
    window->design = design;
    window->editorKind = kEditorSchematicSymbol;
    window->Cursor = {1000, 2000};
    ActiveWindowData = window.get();
    gPlacedPins.clear();
    gPlaceAnswer = 1;
    pl3::ClearResponderRecords();
  }
  // The design is deleted through its tower before that tower is released, and the active window
  // is cleared first so that it no longer leads to the deleted design.
  void TearDown() override {
    pl3::ClearDialogHooks();
    ActiveWindowData = nullptr;
    DeleteEntity(design);
    ReleaseTower(&design);
  }
  // A pin with a reference number, a function (kind 5, what the list is
  // sorted by), a name (kind 4) and gates; placed pins have an Origin.
  void AddPin(std::uint32_t number, const char* function, const char* name, std::vector<const char*> gates,
              bool placed) {
    Tower* pin = InsertEmptyEntity(design, Type_SymbolPin);
    Tower* xref = InsertEntity(pin, sizeof number, Type_Xref, &number);
    ReleaseTower(&xref);
    // A null function or name leaves the attribute out altogether, which is how a test gets a
    // nameless pin.
    if (function) AddAttribute(pin, 5, function);
    if (name) AddAttribute(pin, 4, name);
    for (const char* gate : gates) AddAttribute(pin, 7, gate);
    // Having an Origin at all is what counts as placed; its position at (0, 0) means nothing here.
    if (placed) {
      const std::int32_t origin[2] = {0, 0};
      Tower* o = InsertEntity(pin, sizeof origin, Type_Origin, origin);
      ReleaseTower(&o);
    }
    ReleaseTower(&pin);
  }
  Tower* design = nullptr;
  std::unique_ptr<CurrentWindowData> window;
};

// ---- Insert Pin ----------------------------------------------------------------------------

class InsertPin : public StoreDialogs {
 protected:
  static inline std::vector<std::uint32_t> listed;
  // -1 presses OK with nothing selected; otherwise this is a row index in the list, not a pin
  // number.
  static inline int pick = -1;
  static inline bool doubleClick = false;
  static void ReadAndPick(HWND dialog) {
    listed.clear();
    HWND list = GetDlgItem(dialog, kInsertPinList);
    const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    // The item data points at the row's InsertPinRow, so the pin numbers can be read in list order
    // while the dialog is open.
    for (int i = 0; i < count; ++i)
      listed.push_back(reinterpret_cast<const InsertPinRow*>(SendMessageA(list, LB_GETITEMDATA, i, 0))->number);
    if (pick >= 0 && doubleClick) {
      pl3::DoubleClickDialogListItem(dialog, kInsertPinList, pick);
    } else {
      if (pick >= 0) pl3::PickDialogListItem(dialog, kInsertPinList, pick);
      pl3::ClickDialogButton(dialog, IDOK);
    }
    // A refused OK or a failed placement leaves the dialog up; without this Cancel the modal call
    // would not return.
    if (IsWindowVisible(dialog)) pl3::ClickDialogButton(dialog, IDCANCEL);
  }
};

TEST_F(InsertPin, ListsOnlyUnplacedPinsInDesignatorOrderNamelessLast) {
  AddPin(1, "R10", "IN", {}, false);
  AddPin(2, nullptr, nullptr, {}, false);
  AddPin(3, "R2", "OUT", {}, false);
  AddPin(4, "R1", "OUT", {}, true);
  AddPin(5, "Q", nullptr, {}, false);
  pick = -1;
  pl3::SetDialogHook(kInsertPinDialogId, &ReadAndPick);
  EXPECT_EQ(RunInsertPinDialog(nullptr, design), 0);
  // Q, R2, R10, then the pin without a function. Digits compare as numbers: as plain text R10
  // would come before R2. Pin 4 is missing because it has an Origin.
  EXPECT_EQ(listed, (std::vector<std::uint32_t>{5, 3, 1, 2}));
  EXPECT_TRUE(HasUnplacedPins(design));
}

TEST_F(InsertPin, OkOrADoubleClickPlacesTheChosenPinAtTheCursor) {
  AddPin(7, "A", nullptr, {}, false);
  AddPin(8, "B", nullptr, {}, false);
  pick = 1;
  doubleClick = false;
  pl3::SetDialogHook(kInsertPinDialogId, &ReadAndPick);
  EXPECT_EQ(RunInsertPinDialog(nullptr, design), 1);
  // Rows are sorted A, B, so index 1 is pin 8; the double-click on index 0 below then places pin 7
  // without OK.
  EXPECT_EQ(gPlacedPins, (std::vector<std::uint32_t>{8}));
  EXPECT_EQ(gPlacedAt.x, 1000);
  EXPECT_EQ(gPlacedAt.y, 2000);
  doubleClick = true;
  pick = 0;
  EXPECT_EQ(RunInsertPinDialog(nullptr, design), 1);
  EXPECT_EQ(gPlacedPins, (std::vector<std::uint32_t>{8, 7}));
  doubleClick = false;
}

TEST_F(InsertPin, NoSelectionOrAFailedPlacementBeepsAndStays) {
  AddPin(7, "A", nullptr, {}, false);
  pick = -1;
  pl3::SetDialogHook(kInsertPinDialogId, &ReadAndPick);
  int beeps = pl3::BeepCount();
  EXPECT_EQ(RunInsertPinDialog(nullptr, design), 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(pl3::LastBeepType(), static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_TRUE(gPlacedPins.empty());
  // The second run has a selection, so the beep now comes from the placement answering 0. The pin
  // is still recorded once, as it was tried.
  gPlaceAnswer = 0;
  pick = 0;
  beeps = pl3::BeepCount();
  EXPECT_EQ(RunInsertPinDialog(nullptr, design), 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(gPlacedPins.size(), 1u);
}

TEST_F(InsertPin, EveryPinPlacedGivesAnEmptyListAndOkOnlyBeeps) {
  AddPin(1, "A", nullptr, {}, true);
  AddPin(2, "B", nullptr, {}, true);
  AddPin(0, "C", nullptr, {}, true);
  EXPECT_FALSE(HasUnplacedPins(design));
  pick = -1;
  pl3::SetDialogHook(kInsertPinDialogId, &ReadAndPick);
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(RunInsertPinDialog(nullptr, design), 0);
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_FALSE(HasUnplacedPins(nullptr));
}

TEST_F(InsertPin, APinWithoutReferenceNumberIsNotListed) {
  // There is no Xref child and no Origin either: the missing number alone keeps the pin out, not a
  // placement.
  Tower* pin = InsertEmptyEntity(design, Type_SymbolPin);
  ReleaseTower(&pin);
  EXPECT_FALSE(HasUnplacedPins(design));
}

TEST_F(InsertPin, GateNamesAreSortedAndJoinedAndSortTextsComeFromTheDesign) {
  // The gates go in unsorted. CLK is the function and clock the name, so GetPinSortText giving CLK
  // shows that it reads kind 5.
  AddPin(4, "CLK", "clock", {"U1B", "U1A", "U1C"}, false);
  AddPin(5, "D", nullptr, {}, false);
  // Each pin by its reference number.
  const auto gatesOf = [&](std::uint32_t number) {
    Tower* pins = GetChildTower(design, Type_SymbolPin);
    std::string joined = "(none)";
    // The tower doubles as the iterator: FindNextEntity moves it from pin to pin. The Xref is read
    // without a null check because AddPin always writes one.
    while (pins && FindNextEntity(pins)) {
      std::uint32_t own = 0;
      std::memcpy(&own, GetEntityData(pins, Type_Xref), sizeof own);
      if (own != number) continue;
      char* gates = JoinGateNames(pins);
      joined = gates ? gates : "(null)";
      // JoinGateNames hands over malloc memory, and null for a pin without gates; freeing null
      // does nothing.
      std::free(gates);
    }
    ReleaseTower(&pins);
    return joined;
  };
  EXPECT_EQ(gatesOf(4), "U1A, U1B, U1C");
  EXPECT_EQ(gatesOf(5), "(null)");
  char* text = GetPinSortText(4);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "CLK");
  std::free(text);
  EXPECT_EQ(GetPinSortText(99), nullptr);
}

// A row drawn as the list draws it: the ink under each header title.
std::map<std::string, int> InkUnderTitles(HWND dialog) {
  std::map<std::string, int> ink;
  HWND list = GetDlgItem(dialog, kInsertPinList);
  HWND header = GetDlgItem(dialog, kInsertPinHeader);
  constexpr int kWidth = 400, kHeight = 16;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
  HBITMAP old = SelectObject(dc, bitmap);
  // Filled in by hand for row 0, so that DrawInsertPinItem can paint into a bitmap whose pixels
  // can be read back.
  DRAWITEMSTRUCT item{};
  item.CtlID = kInsertPinList;
  item.hwndItem = list;
  item.hDC = dc;
  item.rcItem = RECT{0, 0, kWidth, kHeight};
  item.itemData = static_cast<ULONG_PTR>(SendMessageA(list, LB_GETITEMDATA, 0, 0));
  DrawInsertPinItem(dialog, &item);
  // The bottom right corner is taken as background, so this relies on the drawn text not reaching
  // it.
  const COLORREF ground = GetPixel(dc, kWidth - 1, kHeight - 1);
  int left = 0;
  for (int column = 0; column < 3; ++column) {
    char title[32] = {};
    HDITEM asked{HDI_TEXT, 0, title, nullptr, sizeof title, 0, 0, 0, 0};
    SendMessageA(header, HDM_GETITEM, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&asked));
    const int width = GetHeaderColumnWidth(dialog, kInsertPinHeader, column);
    int n = 0;
    // Counts pixels unlike the background within the column, stopping at the bitmap's edge if the
    // columns are wider than its 400 pixels.
    for (int x = left; x < std::min(left + width, kWidth); ++x)
      for (int y = 0; y < kHeight; ++y) n += GetPixel(dc, x, y) != ground;
    ink[title] = n;
    left += width;
  }
  // GDI does not delete a bitmap that is selected into a device context, so the old one goes back
  // first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return ink;
}

// "Function" holds the pin's function (kind 5) and "Name" its name (kind 4),
// as the Pin Editor's columns of those titles do.
TEST_F(InsertPin, TheFunctionAndTheNameStandUnderTheirOwnTitles) {
  AddPin(1, "IN", "LONGPINNAME", {"A"}, false);
  static std::map<std::string, int> ink;
  ink.clear();
  pl3::SetDialogHook(kInsertPinDialogId, [](HWND dialog) {
    ink = InkUnderTitles(dialog);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(RunInsertPinDialog(nullptr, design), 0);
  ASSERT_EQ(ink.size(), 3u);
  EXPECT_GT(ink["Function"], 0);
  EXPECT_GT(ink["Gates"], 0);
  // Eleven letters against two: with the attributes exchanged the ink would lie the other way
  // round.
  EXPECT_GT(ink["Name"], 2 * ink["Function"]) << "LONGPINNAME under Name, IN under Function";
}

TEST_F(InsertPin, WithoutItsSymbolItSaysSo) {
  // A zero parameter makes the procedure end the dialog itself with 0, so no hook is needed to
  // click a button.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(kInsertPinDialogId), nullptr, &InsertPinDlgProc, 0), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "InsertPinDlgProc called without LParam");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
}

// ---- Edit Global Nets ----------------------------------------------------------------------

class GlobalNets : public StoreDialogs {
 protected:
  void SetUp() override {
    StoreDialogs::SetUp();
    registered = cellboxtest::RegisterFakeCellBox();
    package = InsertEmptyEntity(design, 11008);
    // The dialog gets the symbol and has to follow this reference to the package instance, whose
    // 11007 children hold the pins' numbers and nets.
    const std::uint32_t reference = NodeRefOf(TowerEntity(package));
    symbol = InsertEmptyEntity(design, 30);
    Tower* link = InsertEntity(symbol, sizeof reference, 11015, &reference);
    ReleaseTower(&link);
  }
  void TearDown() override {
    ReleaseTower(&symbol);
    ReleaseTower(&package);
    if (registered) cellboxtest::UnregisterFakeCellBox();
    StoreDialogs::TearDown();
  }
  void AddGlobalPin(const char* number, const char* net) {
    Tower* record = InsertEmptyEntity(package, 11007);
    AddAttribute(record, kAttributePinNumber, number);
    if (net) AddAttribute(record, kAttributeGlobalNet, net);
    ReleaseTower(&record);
  }
  // The global net of each package pin by its number ("-" for none).
  std::vector<std::string> Nets() {
    std::map<std::string, std::string> byPin;
    Tower* records = GetChildTower(package, 11007);
    while (records && FindNextEntity(records)) {
      const char* pin = GetAttributeValue(records, kAttributePinNumber);
      const char* net = GetAttributeValue(records, kAttributeGlobalNet);
      byPin[pin ? pin : "?"] = net ? net : "-";
    }
    ReleaseTower(&records);
    std::vector<std::string> nets;
    // A fixed order of pins makes the result independent of the order in the store. A missing pin
    // would give an empty text, not the "-" of a pin without a net.
    for (const char* pin : {"1", "A1", "3"}) nets.push_back(byPin[pin]);
    return nets;
  }
  static inline std::string caption;
  static inline std::vector<std::string> titles;
  static inline std::vector<std::pair<std::string, std::string>> rows;
  static inline int found = -2;
  static inline std::string foundRow;
  static inline int button = IDOK;
  static void EditRows(HWND dialog) {
    char text[64] = {};
    GetWindowTextA(dialog, text, sizeof text);
    caption = text;
    HWND grid = GetDlgItem(dialog, kGlobalNetsGrid);
    cellboxtest::FakeGrid& g = cellboxtest::GridOf(grid);
    titles = g.titles;
    rows.clear();
    for (const auto& row : g.rows) rows.emplace_back(row.cells.at(0), row.cells.at(1));
    // Sorted as text, so the expected order is 1, 3, A1 whatever order the grid used.
    std::sort(rows.begin(), rows.end());
    found = FindGlobalNetCell(dialog, "a1");
    foundRow = found >= 0 ? g.rows[static_cast<std::size_t>(found)].cells.at(0) : "";
    // The three edits cover a change of case only, a different net and a first net. Rows are
    // looked up by pin name, so the grid's order does not matter.
    cellboxtest::EditCell(grid, 1, FindGlobalNetCell(dialog, "1"), "vcc");  // case alone: kept as it was
    cellboxtest::EditCell(grid, 1, FindGlobalNetCell(dialog, "A1"), "AGND");
    cellboxtest::EditCell(grid, 1, FindGlobalNetCell(dialog, "3"), "VREF");  // a pin without a net gets one
    pl3::ClickDialogButton(dialog, button);
  }
  bool registered = false;
  Tower* package = nullptr;
  Tower* symbol = nullptr;
};

TEST_F(GlobalNets, OkStoresChangedNetsButNotACaseChangeAlone) {
  AddGlobalPin("1", "VCC");
  AddGlobalPin("A1", "GND");
  AddGlobalPin("3", nullptr);
  button = kGlobalNetsOk;
  pl3::SetDialogHook(kGlobalNetsDialogId, &EditRows);
  EXPECT_EQ(ShowEditGlobalNetsDialog(nullptr, "Global Pin Editor", symbol), 1);
  EXPECT_EQ(caption, "Global Pin Editor");
  EXPECT_EQ(titles, (std::vector<std::string>{"pin name", "global net"}));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"1", "VCC"}));
  EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"3", ""}));
  EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"A1", "GND"}));
  EXPECT_EQ(foundRow, "A1") << "a pin name in another case finds its row";
  EXPECT_EQ(Nets(), (std::vector<std::string>{"VCC", "AGND", "VREF"}));
}

TEST_F(GlobalNets, CancelChangesNothing) {
  AddGlobalPin("1", "VCC");
  AddGlobalPin("A1", "GND");
  AddGlobalPin("3", nullptr);
  button = IDCANCEL;
  pl3::SetDialogHook(kGlobalNetsDialogId, &EditRows);
  EXPECT_EQ(ShowEditGlobalNetsDialog(nullptr, "Edit Global Nets", symbol), 0);
  // The "-" shows that Cancel did not even create an attribute for pin 3.
  EXPECT_EQ(Nets(), (std::vector<std::string>{"VCC", "GND", "-"}));
}

TEST_F(GlobalNets, WithoutItsBlockItSaysSo) {
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(kGlobalNetsDialogId), nullptr, &EditGlobalNetsDlgProc, 0), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "EditGlobalNetsDlgProc called without LParam");
}

// ---- Edit Designator ------------------------------------------------------------------------

class SelectDesignator : public StoreDialogs {
 protected:
  void SetUp() override {
    StoreDialogs::SetUp();
    // The list shows copies by layer name, so the layers 0 and 33 used by the tests need distinct
    // names.
    std::strcpy(window->layerTable.layers[0].name, "Top Silkscreen");
    std::strcpy(window->layerTable.layers[33].name, "Bottom Silkscreen");
    symbol = InsertEmptyEntity(design, Type_SymbolInstance);
  }
  void TearDown() override {
    ReleaseTower(&symbol);
    StoreDialogs::TearDown();
  }
  // A designator copy on the layer; its entity.
  Entity* AddCopy(const Tower* designator, std::uint8_t layer) {
    Tower* copy = InsertEmptyEntity(designator, Type_DesignatorData);
    DesignatorInfo info{};
    info.layer = layer;
    Tower* infoTower = InsertEntity(copy, sizeof info, Type_DesignatorInfo, &info);
    ReleaseTower(&infoTower);
    // The entity is still usable after its tower is released, because the store holds it.
    Entity* e = TowerEntity(copy);
    ReleaseTower(&copy);
    return e;
  }
  static inline std::vector<std::string> lines;
  // 0 picks the top copy, 1 the bottom one, -1 none.
  static inline int pick = -1;
  static inline int button = IDOK;
  static void ReadAndAnswer(HWND dialog) {
    lines.clear();
    HWND list = GetDlgItem(dialog, kSelectDesignatorList);
    const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[80] = {};
      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      lines.push_back(text);
    }
    // This OK comes before a selection is made, so it must be refused with "Nothing is selected";
    // the click at the end is the one that counts. Picking goes by text because the order of the
    // lines is not fixed.
    if (button == IDOK) pl3::ClickDialogButton(dialog, IDOK);  // nothing picked: refused
    if (pick >= 0) pl3::PickDialogListText(dialog, kSelectDesignatorList, pick == 0 ? "Top Silkscreen" : "Bottom Silkscreen");
    pl3::ClickDialogButton(dialog, button);
  }
  Tower* symbol = nullptr;
};

TEST_F(SelectDesignator, OkGivesATowerOnTheChosenCopy) {
  Tower* designator = InsertEmptyEntity(symbol, Type_Designator);
  AddCopy(designator, 0);
  Entity* bottom = AddCopy(designator, 33);
  ReleaseTower(&designator);
  pick = 1;
  button = IDOK;
  pl3::SetDialogHook("SELECTDESIGNATORDLG", &ReadAndAnswer);
  // The result is either a code, 0 for none and -1 for cancelled, or a Tower pointer, which is
  // then the caller's to release.
  const INT_PTR result = ShowSelectDesignatorDlg(nullptr, symbol);
  ASSERT_GT(result, 0);
  Tower* chosen = reinterpret_cast<Tower*>(result);
  EXPECT_EQ(TowerEntity(chosen), bottom);
  // One level down to the designator and one more to its copy.
  EXPECT_EQ(chosen->lastLevel, symbol->lastLevel + 2);
  ReleaseTower(&chosen);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"Bottom Silkscreen", "Top Silkscreen"}));
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Nothing is selected");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Select Designator");
}

TEST_F(SelectDesignator, CreateNewGivesZeroCancelMinusOneNothingToChooseZero) {
  // No hook is registered yet: with nothing to choose from, the function returns without a dialog
  // to answer.
  EXPECT_EQ(ShowSelectDesignatorDlg(nullptr, symbol), kNoDesignatorChosen) << "no designator";
  Tower* designator = InsertEmptyEntity(symbol, Type_Designator);
  EXPECT_EQ(ShowSelectDesignatorDlg(nullptr, symbol), kNoDesignatorChosen) << "no copy";
  AddCopy(designator, 0);
  ReleaseTower(&designator);
  pl3::SetDialogHook("SELECTDESIGNATORDLG", &ReadAndAnswer);
  pick = 0;
  button = kCreateNewDesignator;
  EXPECT_EQ(ShowSelectDesignatorDlg(nullptr, symbol), kNoDesignatorChosen);
  button = IDCANCEL;
  EXPECT_EQ(ShowSelectDesignatorDlg(nullptr, symbol), kDesignatorChoiceCancelled);
  EXPECT_EQ(DialogBoxParamA(nullptr, "SELECTDESIGNATORDLG", nullptr, &SelectDesignatorDlgProc, 0), 0);
  EXPECT_EQ(pl3::ResponderRecords().back().text, "SelectDesignator called without LParam");
}

// ---- Set Height of a body outline, and idle operations ----------------------------------------

class BodyOutlineHeight : public StoreDialogs {
 protected:
  void SetUp() override {
    StoreDialogs::SetUp();
    view = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The height sits in head.head.reserved, at 1440000 units to the millimetre. Both outlines
    // start equal, so a change to the wrong one shows.
    PolygonHead head{};
    head.head.reserved = 1440000;  // 1 mm
    outline = InsertEntity(design, sizeof head, Type_ComponentBodyOutline, &head);
    other = InsertEntity(design, sizeof head, Type_ComponentBodyOutline, &head);
    first.flags = kSelectionPrimary;
    first.workingCopy = outline;
    window->SelectionList = &first;
  }
  // The selection list points at a member that refers to a tower released below, so it is detached
  // first.
  void TearDown() override {
    window->SelectionList = nullptr;
    ReleaseTower(&outline);
    ReleaseTower(&other);
    DestroyWindow(view);
    StoreDialogs::TearDown();
  }
  std::uint32_t Height(const Tower* t) {
    return reinterpret_cast<const PolygonHead*>(EntityPayload(TowerEntity(t)))->head.reserved;
  }
  static inline std::string shown;
  HWND view = nullptr;
  Tower* outline = nullptr;
  Tower* other = nullptr;
  SelectionInfo first{};
  SelectionInfo second{};
};

TEST_F(BodyOutlineHeight, SetHeightStoresTheEnteredHeightInTheSelectedOutline) {
  pl3::SetDialogHook(kBodyHeightDialogId, [](HWND dialog) {
    char text[64] = {};
    GetDlgItemTextA(dialog, kBodyHeightEdit, text, sizeof text);
    shown = text;
    pl3::TypeDialogText(dialog, kBodyHeightEdit, "2 mm");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  // "2 mm" is 2 x 1440000 = 2880000. The outline is found through the primary selection, so the
  // unselected one keeps its height.
  EXPECT_EQ(RunSmallDialogCommand(2594, view), 1);
  EXPECT_EQ(shown, "1 mm");
  EXPECT_EQ(Height(outline), 2880000u);
  EXPECT_EQ(Height(other), 1440000u);
}

TEST_F(BodyOutlineHeight, TwoPrimarySelectionsOrAnotherItemOnlyBeep) {
  second.flags = kSelectionPrimary;
  second.workingCopy = other;
  // Two primary selections make the target ambiguous; the second half tries a single selection
  // that is a pin, not an outline.
  first.next = &second;
  bool opened = false;
  static bool* seen = &opened;
  pl3::SetDialogHook(kBodyHeightDialogId, [](HWND dialog) {
    *seen = true;
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  int beeps = pl3::BeepCount();
  EXPECT_EQ(RunSmallDialogCommand(2594, view), 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  first.next = nullptr;
  Tower* pin = InsertEmptyEntity(design, Type_SymbolPin);
  first.workingCopy = pin;
  beeps = pl3::BeepCount();
  EXPECT_EQ(RunSmallDialogCommand(2594, view), 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  first.workingCopy = outline;
  ReleaseTower(&pin);
  EXPECT_FALSE(opened);
}

TEST_F(BodyOutlineHeight, IdleOperationsStartOnlyInAnIdleWindow) {
  // The window data is attached to the view handle that StartIdleOperation is given, and taken off
  // again at the end, before TearDown destroys the view.
  SetWindowLongPtrA(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window.get()));
  gStarted.clear();
  gStartAnswer = 1;
  window->EditMode = 0;
  EXPECT_EQ(StartIdleOperation(view, 12), 1);
  EXPECT_EQ(window->CursorKind, 8u);
  gStartAnswer = 0;
  // Set back to 0 so that a failed start can be seen to leave the cursor alone.
  window->CursorKind = 0;
  EXPECT_EQ(StartIdleOperation(view, 13), 0);
  EXPECT_EQ(window->CursorKind, 0u);
  gStartAnswer = 1;
  window->EditMode = 5;
  EXPECT_EQ(StartIdleOperation(view, 14), 0);
  // 14 is missing: in edit mode 5 the engine was not even asked, while the failed 13 was.
  EXPECT_EQ(gStarted, (std::vector<int>{12, 13}));
  window->EditMode = 0;
  SetWindowLongPtrA(view, GWLP_USERDATA, 0);
}

}  // namespace
