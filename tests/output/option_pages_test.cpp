// The Gerber and print option pages in a property sheet driven as a user
// would, their design records and settings, the save-name cleaning and the
// page-range parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <forward_list>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "library/pad_stack_seams.h"
#include "output/gerber_pages.h"
#include "output/print_pages.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"
#include "ui/property_sheet.h"

namespace {

// The script for the next sheet. Run stores it here, the caption hook set in SetUp calls it with
// the sheet's handle, and TearDown empties it. The scripts capture nothing, so values pass in and
// out of them through static locals or the global option records.
std::function<void(HWND)> gSteps;

// The page is selected before its handle is asked for, because the second message answers with
// whichever page is current at that moment. The index counts from 0 in the order of the page array
// given to Run.
HWND ShowPage(HWND sheet, int index) {
  SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
  return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}
// Reads at most 511 characters; a longer text would come back cut. A control without text gives an
// empty string.
std::string Text(HWND page, int id) {
  char text[512] = {};
  GetDlgItemTextA(page, id, text, sizeof text);
  return text;
}
bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
// Item is a row of the list, not a layer number. LB_SETSEL changes a multiple-selection list
// without notifying its parent, so the LBN_SELCHANGE a real click would cause is sent by hand;
// without it the page would not refresh its On and Off buttons.
void Select(HWND page, int item, bool on) {
  SendDlgItemMessageA(page, kLayerListId, LB_SETSEL, on ? TRUE : FALSE, item);
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(kLayerListId, LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(page, kLayerListId)));
}

// Gives each test a PCB window with three present layers, a design entity and default output
// settings. The settings are reached through functions that return references to shared records,
// so a value left by one test would otherwise show up in the next.
class OptionPagesTest : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    window = std::make_unique<CurrentWindowData>(kEditorPcb);
    // With layers 1, 5 and 9 present, the layer list has rows 0, 1 and 2. A mix-up of row and
    // layer number therefore shows: row 2 is layer 9.
    for (int layer : {1, 5, 9}) {
      LayerRecord& r = window->layerTable.layers[layer];
      r.flags = kLayerPresent | kLayerVisible;
      std::snprintf(r.name, sizeof r.name, "Layer %d", layer);
    }
    design = towertest::NewTopLevelEntity(Type_PCB);
    window->design = design;
    ActiveWindowData = window.get();
    OutputLayers() = OutputLayerFlags{};
    GerberOptions() = GerberSettings{};
    PrintOptions() = PrintSettings{};
    // The caption must match the one Run passes to ShowPropertySheet, or the script is not
    // reached.
    pl3::SetDialogHookByCaption("Options", [](HWND sheet) {
      if (gSteps) gSteps(sheet);
    });
    // Tests read the first responder record by index, so records of earlier tests must be gone.
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    gSteps = nullptr;
    // The global pointer is cleared while the window it points to still lives; the unique_ptr
    // frees the window later, when the fixture itself is destroyed.
    ActiveWindowData = nullptr;
    ReleaseTower(&design);
  }
  // Callers read the results as soon as this returns, so a script has to end by pressing OK or
  // Cancel on the sheet. The returned value is that of ShowPropertySheet.
  INT_PTR Run(const PropertySheetPage* pages, std::function<void(HWND)> steps) {
    gSteps = std::move(steps);
    return ShowPropertySheet(nullptr, "Options", pages);
  }
  std::unique_ptr<CurrentWindowData> window;
  Tower* design = nullptr;
};

// ---- Gerber pages --------------------------------------------------------------------

TEST_F(OptionPagesTest, TheLayerListShowsPresentLayersAndOnOffFollowTheSelection) {
  // One layer is on and two are off, so a selection can hold both kinds at once.
  OutputLayers().flags[5] = 1;
  static std::vector<std::string> names;
  static std::vector<std::pair<bool, bool>> buttons;  // (On, Off) enabled
  names.clear();
  buttons.clear();
  Run(kGerberPages, [](HWND sheet) {
    HWND page = ShowPage(sheet, 1);
    const int n = static_cast<int>(SendDlgItemMessageA(page, kLayerListId, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char name[64] = {};
      SendDlgItemMessageA(page, kLayerListId, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
      names.push_back(name);
    }
    // Records the pair (On enabled, Off enabled) at this point of the script, to be compared in
    // order once the sheet has closed.
    auto state = [&] { buttons.emplace_back(Enabled(page, kLayersOnId), Enabled(page, kLayersOffId)); };
    state();                 // nothing selected
    Select(page, 0, true);   // layer 1: off
    state();
    Select(page, 1, true);   // and layer 5: on
    state();
    Select(page, 0, false);  // layer 5 alone
    state();
    pl3::ClickDialogButton(sheet, IDCANCEL);
  });
  EXPECT_EQ(names, (std::vector<std::string>{"Layer 1", "Layer 5", "Layer 9"}));
  // On is enabled while some selected layer is off, and Off while some selected layer is on.
  // Nothing selected gives neither; layer 1, which is off, gives On; layers 1 and 5 give both;
  // layer 5 alone, which is on, gives Off.
  EXPECT_EQ(buttons, (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}, {true, true}, {false, true}}));
}

TEST_F(OptionPagesTest, OnAndOffSetTheSelectedLayersAndCancelRestoresThem) {
  OutputLayers().flags[9] = 1;
  // Cancel is tried first, then OK. Both flags are set again at the start of each pass, so neither
  // result depends on what the pass before left behind.
  for (bool ok : {false, true}) {
    OutputLayers().flags[1] = 0;
    OutputLayers().flags[9] = 1;
    static bool changedWhileOpen;
    changedWhileOpen = false;
    static bool pressOk;
    pressOk = ok;
    Run(kGerberPages, [](HWND sheet) {
      HWND page = ShowPage(sheet, 1);
      Select(page, 0, true);
      EXPECT_TRUE(pl3::ClickDialogButton(page, kLayersOnId));
      // Pressing On cleared the selection, so layer 9 is now selected alone. Were row 0 still
      // selected, Off would turn layer 1 off again and changedWhileOpen would be false.
      Select(page, 2, true);
      EXPECT_TRUE(pl3::ClickDialogButton(page, kLayersOffId));
      // The buttons write straight into the shared flags while the sheet is still open. Cancel
      // therefore has to put the earlier flags back, rather than merely skip a final store.
      changedWhileOpen = OutputLayers().flags[1] == 1 && OutputLayers().flags[9] == 0;
      // The selection was cleared: both buttons rest.
      EXPECT_FALSE(Enabled(page, kLayersOnId));
      pl3::ClickDialogButton(sheet, pressOk ? IDOK : IDCANCEL);
    });
    EXPECT_TRUE(changedWhileOpen) << ok;
    EXPECT_EQ(OutputLayers().flags[1], ok ? 1u : 0u) << ok;
    EXPECT_EQ(OutputLayers().flags[9], ok ? 0u : 1u) << ok;
  }
}

// Three double clicks on row 2 take layer 9 from 0 to 1, 0 and 1, and OK keeps the last state.
// Layer 1 is checked at the end to show that the toggle leaves other rows alone.
TEST_F(OptionPagesTest, ADoubleClickTogglesTheLayerUnderTheCaret) {
  Run(kGerberPages, [](HWND sheet) {
    HWND page = ShowPage(sheet, 1);
    EXPECT_TRUE(pl3::DoubleClickDialogListItem(page, kLayerListId, 2));
    EXPECT_EQ(OutputLayers().flags[9], 1u);
    EXPECT_TRUE(pl3::DoubleClickDialogListItem(page, kLayerListId, 2));
    EXPECT_EQ(OutputLayers().flags[9], 0u);
    EXPECT_TRUE(pl3::DoubleClickDialogListItem(page, kLayerListId, 2));
    pl3::ClickDialogButton(sheet, IDOK);
  });
  EXPECT_EQ(OutputLayers().flags[9], 1u);
  EXPECT_EQ(OutputLayers().flags[1], 0u);
}

TEST_F(OptionPagesTest, FormatMiscRoundTripsTheWordWithTheTrianglesBoxInverted) {
  // Bit 3 of the format word is the inverse of the triangles box: 5 has it clear, so the box is
  // ticked, while 0x1D (16 + 8 + 4 + 1) has it set, so the box is clear. The other bits have to
  // survive an OK unchanged. Units 1 is imperial and 0 is metric.
  struct Case { std::uint32_t word, units; } cases[] = {{5, 0}, {0x1D, 1}, {0x12, 0}, {0x08, 1}};
  for (const Case& c : cases) {
    GerberOptions().format = c.word;
    GerberOptions().units = c.units;
    static bool triangles, imperial;
    Run(kGerberPages, [](HWND sheet) {
      HWND page = ShowPage(sheet, 2);
      triangles = Checked(page, 3391);
      imperial = Checked(page, 3257);
      pl3::ClickDialogButton(sheet, IDOK);
    });
    EXPECT_EQ(triangles, (c.word & 8) == 0) << c.word;
    EXPECT_EQ(imperial, c.units == 1) << c.word;
    EXPECT_EQ(GerberOptions().format, c.word) << c.word;
    EXPECT_EQ(GerberOptions().units, c.units) << c.word;
  }
  // The last case left the word at 0x08 and the units at 1. The triangles box thus opens clear,
  // the click ticks it, and bit 3 is taken out, which turns 0x08 into 0.
  Run(kGerberPages, [](HWND sheet) {
    HWND page = ShowPage(sheet, 2);
    pl3::ClickDialogButton(page, 3391);  // triangles off: bit 3 set
    pl3::ClickDialogButton(page, 3258);  // metric
    pl3::ClickDialogButton(sheet, IDOK);
  });
  EXPECT_EQ(GerberOptions().format, 0u);  // 0x08 with the triangles box ticked
  EXPECT_EQ(GerberOptions().units, 0u);
}

TEST_F(OptionPagesTest, ExtraClearanceRoundTripsItsRecord) {
  // The values are the flags, the paste amount and unit, then the resist amount and unit. In the
  // flags, bit 0 is the expand box (3169) and bit 1 the contract box (3170), so 3 opens with both
  // ticked.
  StoreExtraClearance(design, {3, 7, 2, 11, 0});
  static std::string resist, paste;
  static bool expand, contract;
  Run(kGerberPages, [](HWND sheet) {
    HWND page = ShowPage(sheet, 3);
    resist = Text(page, 3173);
    paste = Text(page, 3175);
    expand = Checked(page, 3169);
    contract = Checked(page, 3170);
    pl3::TypeDialogText(page, 3173, "25");
    pl3::PickDialogListItem(page, 3172, 3);  // Centimetre
    pl3::ClickDialogButton(page, 3170);      // contract off
    pl3::ClickDialogButton(sheet, IDOK);
  });
  EXPECT_EQ(resist, "11");
  EXPECT_EQ(paste, "7");
  EXPECT_TRUE(expand);
  EXPECT_TRUE(contract);
  const ExtraClearance r = ReadExtraClearance(design);
  // Clearing the contract box takes bit 1 out of 3 and leaves 1. The picked row number, 3, is
  // stored as the resist unit, and the paste values, which the script did not touch, stay at 7 and
  // 2.
  EXPECT_EQ(r.flags, 1u);
  EXPECT_EQ(r.resistAmount, 25u);
  EXPECT_EQ(r.resistUnit, 3u);
  EXPECT_EQ(r.pasteAmount, 7u);
  EXPECT_EQ(r.pasteUnit, 2u);
  // Reading returns one record whether or not older ones remain beside it, so the children are
  // counted to prove that storing does not pile them up.
  Tower* records = GetChildTower(design, Type_ExtraClearance);
  int count = 0;
  while (records && FindNextEntity(records)) ++count;
  ReleaseTower(&records);
  EXPECT_EQ(count, 1);  // the old record was replaced
}

// The pad stack's dialog (1055) shows the pad stack's own record and answers
// whether OK changed it: a design change is recorded only then.
TEST_F(OptionPagesTest, PadStackExtraClearanceDialogSaysWhetherItChangedTheRecord) {
  Tower* padStack = towertest::NewTopLevelEntity(Type_PadStackDefinition);
  StoreExtraClearance(padStack, {1, 4, 2, 9, 3});
  struct Case {
    const char* what;
    int button;
    const char* resist;  // typed into the resist amount, or null
    bool contractOn;     // tick "contract by"
    INT_PTR result;
    ExtraClearance after;
  };
  // The cases build on one another, since they share one pad stack. The third leaves the resist
  // amount at 40, so the fourth starts from 40 and changes the flags alone, from 1 to 3.
  const Case cases[] = {
      {"OK unchanged", IDOK, nullptr, false, 0, {1, 4, 2, 9, 3}},
      {"Cancel after typing", IDCANCEL, "40", true, 0, {1, 4, 2, 9, 3}},
      {"OK after typing", IDOK, "40", false, 1, {1, 4, 2, 40, 3}},
      {"OK after ticking", IDOK, nullptr, true, 1, {3, 4, 2, 40, 3}},
  };
  static const Case* current;
  static std::string shownResist;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    current = &c;
    pl3::SetDialogHook(1055, [](HWND dialog) {
      shownResist = Text(dialog, 3173);
      if (current->resist) pl3::TypeDialogText(dialog, 3173, current->resist);
      if (current->contractOn) pl3::ClickDialogButton(dialog, 3170);
      pl3::ClickDialogButton(dialog, current->button);
    });
    // Read before the dialog runs, because OK replaces the record and the shown text has to be
    // compared with the old amount.
    const ExtraClearance before = ReadExtraClearance(padStack);
    EXPECT_EQ(RunExtraClearanceDialog(nullptr, padStack), c.result);
    EXPECT_EQ(shownResist, std::to_string(before.resistAmount));
    const ExtraClearance r = ReadExtraClearance(padStack);
    EXPECT_EQ(r.flags, c.after.flags);
    EXPECT_EQ(r.pasteAmount, c.after.pasteAmount);
    EXPECT_EQ(r.pasteUnit, c.after.pasteUnit);
    EXPECT_EQ(r.resistAmount, c.after.resistAmount);
    EXPECT_EQ(r.resistUnit, c.after.resistUnit);
  }
  pl3::ClearDialogHooks();
  // The board's record is not the pad stack's.
  EXPECT_EQ(ReadExtraClearance(design).resistAmount, 0u);
  // A pad stack with no record yet: OK without a change stores nothing.
  Tower* fresh = towertest::NewTopLevelEntity(Type_PadStackDefinition);
  pl3::SetDialogHook(1055, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDOK); });
  EXPECT_EQ(RunExtraClearanceDialog(nullptr, fresh), 0);
  // ReadExtraClearance gives zeros for a missing record as well as for one full of zeros, so the
  // payload itself is looked up to show that none was created.
  EXPECT_EQ(GetEntityData(fresh, Type_ExtraClearance), nullptr);
  pl3::ClearDialogHooks();
  // A null owner is answered with 0, the same result as for no change.
  EXPECT_EQ(RunExtraClearanceDialog(nullptr, nullptr), 0);
}

TEST_F(OptionPagesTest, AShortExtraClearanceRecordReadsAsMissing) {
  // Four words where the record has five. The reader refuses the record as a whole instead of
  // taking the words that are there: the flags come back 0 although the first stored word is 3.
  const std::uint32_t words[4] = {3, 7, 2, 11};
  Tower* t = InsertEntity(design, sizeof words, Type_ExtraClearance, words);
  ReleaseTower(&t);
  const ExtraClearance r = ReadExtraClearance(design);
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(r.resistAmount, 0u);
}

TEST_F(OptionPagesTest, GerberFlagsRoundTripThroughTheirDialog) {
  // Flag 2 is the second box (3170). Ticking the first box (3169) adds 1, so OK stores 3.
  StoreGerberFlags(design, 2);
  pl3::SetDialogHook(kGerberFlagsDialog, [](HWND dialog) {
    EXPECT_FALSE(Checked(dialog, 3169));
    EXPECT_TRUE(Checked(dialog, 3170));
    pl3::ClickDialogButton(dialog, 3169);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  // The dialog is given no design as a parameter; the design it edits is the one that SetUp put in
  // the active window.
  EXPECT_EQ(DialogBoxParam(nullptr, kGerberFlagsDialog, nullptr, &GerberFlagsDlgProc, 0), 1);
  EXPECT_EQ(ReadGerberFlags(design), 3u);
}

TEST_F(OptionPagesTest, ChooseSaveFileNameCleansTheNamePartOnly) {
  // The name part starts after the last backslash or slash. A colon is replaced there but kept in
  // the drive prefix, and the angle brackets of a folder stay. With no separator the whole text is
  // the name, so "a:b*?.gbx" becomes "a_b__.gbx", one underscore for each replaced character.
  struct Case { const char* in; const char* out; } cases[] = {
      {"a:b*?.gbx", "a_b__.gbx"},
      {"C:\\out\\a:b*?.gbx", "C:\\out\\a_b__.gbx"},
      {"C:\\o<u>t/x|y\".gbx", "C:\\o<u>t/x_y\".gbx"},
      {"C:\\plain\\board.gbx", "C:\\plain\\board.gbx"},
      {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(SanitiseProposedFileName(c.in), c.out) << c.in;
  // The answer is queued before the call, which takes it instead of waiting for a person, and so
  // returns false.
  pl3::PushCancelAnswer();
  EXPECT_FALSE(ChooseSaveFileName(nullptr, "C:\\out\\a:b*?.gbx", "Gerber File (*.GBX)\0*.GBX\0", "GBX",
                                  OFN_OVERWRITEPROMPT, "Select Gerber Output File"));
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  const pl3::ResponderRecord& r = pl3::ResponderRecords()[0];
  EXPECT_EQ(r.kind, pl3::ResponderKind::SaveFile);
  EXPECT_EQ(r.caption, "Select Gerber Output File");
  // Just the cleaned name is searched for, so the check does not depend on how the folder in front
  // of it is written.
  EXPECT_NE(r.initial.find("a_b__.gbx"), std::string::npos) << r.initial;
}

TEST_F(OptionPagesTest, TheOutputFileNameIsKeptOnApplyOnly) {
  GerberOptions().fileName = "C:\\old.gbx";
  // Cancel goes first and keeps the old name, so both passes open with "/old.gbx". The page shows
  // a stored "C:\old.gbx" without its drive and with slashes, and turns the typed "/new.gbx" back
  // into "C:\new.gbx" on OK.
  for (bool ok : {false, true}) {
    static bool pressOk;
    pressOk = ok;
    Run(kGerberPages, [](HWND sheet) {
      HWND page = ShowPage(sheet, 0);
      EXPECT_EQ(Text(page, 349), "/old.gbx") << "as a person writes the path";
      pl3::TypeDialogText(page, 349, "/new.gbx");
      pl3::ClickDialogButton(sheet, pressOk ? IDOK : IDCANCEL);
    });
    EXPECT_EQ(GerberOptions().fileName, ok ? "C:\\new.gbx" : "C:\\old.gbx");
  }
}

// ---- Print pages ---------------------------------------------------------------------

std::vector<std::uint32_t> Sorted(const std::forward_list<std::uint32_t>& list) {
  // The parser's list runs from the newest page to the oldest, so it is sorted for tests that care
  // about which pages were found and not about their order.
  std::vector<std::uint32_t> v(list.begin(), list.end());
  std::sort(v.begin(), v.end());
  return v;
}

TEST(PageRange, ParsesNumbersAndRanges) {
  // Spaces may surround numbers and dashes but not stand between two numbers. A trailing comma is
  // accepted and a leading one refused. "0" is valid while "07" is not, a range may not run
  // downwards, and it may span 10000 pages but not 10001. An empty text is valid and yields no
  // pages, which differs from the missing result of a bad text.
  struct Case { const char* text; bool valid; std::vector<std::uint32_t> pages; } cases[] = {
      {"2,4,7-11", true, {2, 4, 7, 8, 9, 10, 11}},
      {" 1 - 3 , 5 ", true, {1, 2, 3, 5}},
      {"4,4", true, {4}},
      {"3,", true, {3}},
      {"", true, {}},
      {"5-3", false, {}},
      {"1--2", false, {}},
      {"3x", false, {}},
      {"07", false, {}},
      {"0", true, {0}},
      {"-2", false, {}},
      {"2-", false, {}},
      {",2", false, {}},
      {"1 2", false, {}},
      {"99999999999", false, {}},
      {"1-10000", true, {}},
      {"1-10001", false, {}},
      {"2147483647", true, {2147483647u}},
  };
  for (const Case& c : cases) {
    const auto pages = ParsePageRange(c.text);
    EXPECT_EQ(pages.has_value(), c.valid) << c.text;
    // The table leaves the page list of "1-10000" empty because it would be too long to write out;
    // its length is checked after the loop instead.
    if (!pages || std::string(c.text) == "1-10000") continue;
    EXPECT_EQ(Sorted(*pages), c.pages) << c.text;
  }
  const auto many = ParsePageRange("1-10000");
  ASSERT_TRUE(many);
  EXPECT_EQ(std::distance(many->begin(), many->end()), 10000);
  // Newest first, each page once.
  const auto order = ParsePageRange("3,1,3,2");
  ASSERT_TRUE(order);
  // Each new page goes to the front: 3, then 1 3, then the second 3 is dropped, then 2 1 3.
  EXPECT_EQ(std::vector<std::uint32_t>(order->begin(), order->end()), (std::vector<std::uint32_t>{2, 1, 3}));
}

TEST_F(OptionPagesTest, AnEmptyPagesTextShowsTheWarning) {
  // The parser accepts the empty text, yet the page warns about it just as it does about "5-3":
  // the warning goes by whether any page came out. The mode and the text are stored even when it
  // warns. "2,4" comes last because the pages it leaves are checked after the loop.
  for (const char* text : {"", "5-3", "2,4"}) {
    pl3::ClearResponderRecords();
    static std::string typed;
    typed = text;
    Run(kPrintPagesWithPages, [](HWND sheet) {
      HWND page = ShowPage(sheet, 0);
      pl3::ClickDialogButton(page, 3150);
      pl3::TypeDialogText(page, 3151, typed.c_str());
      pl3::ClickDialogButton(sheet, IDOK);
    });
    const bool warned = !pl3::ResponderRecords().empty();
    EXPECT_EQ(warned, std::string(text) != "2,4") << text;
    if (warned) {
      EXPECT_EQ(pl3::ResponderRecords()[0].text, kInvalidPageRangeText);
      EXPECT_EQ(pl3::ResponderRecords()[0].caption, kInvalidPageRangeCaption);
    }
    EXPECT_EQ(PrintOptions().pageMode, 3u);
    // The "?" stands in for a text that was not stored, so a missing text is not taken for the
    // empty one.
    EXPECT_EQ(PrintOptions().pageText.value_or("?"), text);
  }
  EXPECT_EQ(Sorted(PrintOptions().pages), (std::vector<std::uint32_t>{2, 4}));
}

TEST_F(OptionPagesTest, ThePageTextStartsFromTheDesignsPageNumber) {
  const std::uint32_t number = 4;
  Tower* t = InsertEntity(design, sizeof number, Type_PageNumber, &number);
  ReleaseTower(&t);
  static std::string shown;
  Run(kPrintPagesWithPages, [](HWND sheet) {
    shown = Text(ShowPage(sheet, 0), 3151);
    pl3::ClickDialogButton(sheet, IDCANCEL);
  });
  EXPECT_EQ(shown, "4");
}

TEST_F(OptionPagesTest, MiscellaneousDisablesTheBoxesOfTheWindowKind) {
  struct Row { int id; bool schematic, board; };
  // Enabled for a schematic, for a board.
  const Row rows[] = {{3208, false, true}, {3224, false, true}, {347, false, true},
                      {3502, false, true}, {3617, true, false}, {345, true, true}};
  PrintOptions().misc = {1, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1, 1};
  for (std::uint32_t kind : {kEditorSchematic, kEditorPcb}) {
    // The same window serves both passes: the page looks at its kind when it opens.
    window->editorKind = kind;
    static std::vector<std::pair<bool, bool>> seen;  // enabled, checked
    seen.clear();
    Run(kPrintPagesWithoutLayers, [](HWND sheet) {
      HWND page = ShowPage(sheet, 2);
      for (int id : {3208, 3224, 347, 3502, 3617, 345}) seen.emplace_back(Enabled(page, id), Checked(page, id));
      pl3::ClickDialogButton(sheet, IDCANCEL);
    });
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      const bool enabled = kind == kEditorSchematic ? rows[i].schematic : rows[i].board;
      EXPECT_EQ(seen[i].first, enabled) << rows[i].id << " kind " << kind;
      // A disabled box must also show unticked, whatever its setting holds. For enabled boxes the
      // tick is not checked here.
      if (!enabled) {
        EXPECT_FALSE(seen[i].second) << rows[i].id << " kind " << kind;
      }
    }
  }
  EXPECT_TRUE(PrintOptions().misc.datums);  // a cancel keeps the settings
}

TEST_F(OptionPagesTest, TheInverseVideoLockHolds) {
  // The inverse box (3429) is enabled in monochrome alone, and there only while the lock is 0.
  // With lock 0 the states run false, true, false; with lock 1 the box stays disabled throughout.
  // The last click on 342 leaves colour mode 1 for OK to store.
  for (std::uint32_t lock : {0u, 1u}) {
    PrintOptions().misc = {};
    PrintOptions().misc.colourMode = 2;
    PrintOptions().misc.inverseLock = lock;
    static std::vector<bool> states;
    states.clear();
    Run(kPrintPagesWithoutLayers, [](HWND sheet) {
      HWND page = ShowPage(sheet, 2);
      states.push_back(Enabled(page, 3429));  // colour: disabled
      pl3::ClickDialogButton(page, 342);      // Monochrome
      states.push_back(Enabled(page, 3429));
      pl3::ClickDialogButton(page, 344);      // Colour / Grey Scale
      states.push_back(Enabled(page, 3429));
      pl3::ClickDialogButton(page, 342);
      pl3::ClickDialogButton(sheet, IDOK);
    });
    EXPECT_EQ(states, (std::vector<bool>{false, lock == 0, false})) << lock;
    EXPECT_EQ(PrintOptions().misc.colourMode, 1u);
  }
}

TEST_F(OptionPagesTest, PositionAndSizeAreReadOnApplyAndRestoredOnCancel) {
  // Horizontal 1 ticks 321 and vertical 3 ticks 326. Clicking 324 makes the horizontal value 2,
  // and clicking 316 makes the size mode 3, which is what enables the percentage box. The
  // cancelled pass comes first, so the OK pass opens with the same values.
  PrintOptions().horizontal = 1;
  PrintOptions().vertical = 3;
  PrintOptions().sizeMode = 2;
  PrintOptions().scale = 50;
  for (bool ok : {false, true}) {
    static bool pressOk, percentEnabled;
    pressOk = ok;
    Run(kPrintPagesWithoutLayers, [](HWND sheet) {
      HWND position = ShowPage(sheet, 0);
      EXPECT_TRUE(Checked(position, 321));
      EXPECT_TRUE(Checked(position, 326));
      pl3::ClickDialogButton(position, 324);
      HWND size = ShowPage(sheet, 1);
      EXPECT_FALSE(Enabled(size, 309));
      pl3::ClickDialogButton(size, 316);
      percentEnabled = Enabled(size, 309);
      pl3::TypeDialogText(size, 309, "75");
      pl3::ClickDialogButton(sheet, pressOk ? IDOK : IDCANCEL);
    });
    EXPECT_TRUE(percentEnabled);
    EXPECT_EQ(PrintOptions().horizontal, ok ? 2u : 1u);
    EXPECT_EQ(PrintOptions().vertical, 3u);
    EXPECT_EQ(PrintOptions().sizeMode, ok ? 3u : 2u);
    EXPECT_EQ(PrintOptions().scale, ok ? 75u : 50u);
  }
}

TEST_F(OptionPagesTest, ThePrintLayersPageKeepsItsMode) {
  // Mode 1 is the same-page button and mode 2 the separate-pages button.
  OutputLayers().mode = 1;
  Run(kPrintPages, [](HWND sheet) {
    HWND page = ShowPage(sheet, 0);
    EXPECT_TRUE(Checked(page, kSamePageId));
    pl3::ClickDialogButton(page, kSeparatePagesId);
    pl3::ClickDialogButton(sheet, IDOK);
  });
  EXPECT_EQ(OutputLayers().mode, 2u);
}

}  // namespace
