/*
 * Drives the size dialogs as a user would: hooks receive the open dialog's window, type or click
 * in it and end it, and the tests then check the return value, the size table and the design's
 * tracks. The Size Options tests work on a single SizeEntry, while the sheet and Select Size tests
 * share a fixture that makes a design and a parsed size table the active window. Hooks and queued
 * prompt answers must be in place before a dialog opens, because the opening call returns only
 * after it has ended. Lengths count 36,576,000 to the inch, or 1,440,000 to the millimetre.
 */
#include "ui/size_dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/registry_values.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/size_files.h"
#include "objects/size_remap.h"
#include "objects/size_text.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/support/test_paths.h"

namespace {

// ---- Size Options ---------------------------------------------------------------------

struct OptionsRun {
  std::vector<std::string> typed;  // one text per value field (the second for two values)
  std::string unit;                // a unit to pick, or "" to keep it
  // The dialog's return value: 1 after an accepted OK, 0 after Cancel.
  int result = -1;
  std::vector<std::string> messages;
  // Read only when OK was refused, so it stays false for accepted values.
  bool focusOnField2 = false;
};

// Types the values, presses OK; when refused, notes the message and cancels.
OptionsRun RunOptions(SizeEntry& entry, std::uint32_t kind, std::vector<std::string> typed, std::string unit = "") {
  // Static so that the hook can reach it without a capture. It is reset on each call, and the
  // caller gets a copy that a later run does not overwrite.
  static OptionsRun run;
  run = OptionsRun{};
  run.typed = std::move(typed);
  run.unit = std::move(unit);
  // The hook takes any record as a refusal, so records left by an earlier run must go first.
  pl3::ClearResponderRecords();
  auto hook = [](HWND dialog) {
    // The unit is picked before the values are typed, so the numbers are meant in the new unit.
    if (!run.unit.empty()) pl3::PickDialogListText(dialog, kSizeOptionsUnit, run.unit.c_str());
    pl3::TypeDialogText(dialog, kSizeOptionsValue, run.typed[0].c_str());
    if (run.typed.size() > 1) pl3::TypeDialogText(dialog, kSizeOptionsValue2, run.typed[1].c_str());
    pl3::ClickDialogButton(dialog, IDOK);
    if (pl3::ResponderRecords().empty()) return;  // accepted: the dialog has ended
    // The focus has to be read before Cancel ends the dialog.
    run.focusOnField2 = GetFocus() == GetDlgItem(dialog, kSizeOptionsValue2);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  };
  // Kinds with one value and kinds with two open different templates. Hooking both lets one helper
  // serve every kind.
  pl3::SetDialogHook("SIZEOPTIONSDLG", hook);
  pl3::SetDialogHook("SIZEOPTIONSDLG2PARAMS", hook);
  run.result = ShowSizeOptionsDialog(nullptr, &entry, kind);
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) {
    EXPECT_EQ(r.caption, "Error");
    EXPECT_EQ(r.flags & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
    run.messages.push_back(r.text);
  }
  return run;
}

// Builds an entry that is switched on, with no name and no key. Unit 1 is inches, 2 millimetres
// and 0 thousandths of an inch. Values are given as the table stores them, so widths and diameters
// are halves.
SizeEntry Entry(std::int32_t value1, std::int32_t value2 = 0, std::uint8_t unit = 1) {
  SizeEntry entry{};
  entry.flags = kSizeEntryOn;
  entry.unit = unit;
  entry.value1 = value1;
  entry.value2 = value2;
  return entry;
}

class SizeOptions : public testing::Test {
 protected:
  // Hooks outlive the test that set them, so they are cleared here to keep them from acting on a
  // dialog opened by a later test.
  void TearDown() override { pl3::ClearDialogHooks(); }
};

// Both sides of several limits are tried: 16 inches, 4096 points and a copper equal to the hole
// pass, while the next step beyond is refused. For vias the first text is the hole and the second
// the copper. With 17 and 18 inches both are too large, and the hole's message is the one shown.
TEST_F(SizeOptions, EveryCheckRefusesWithItsMessage) {
  struct Case {
    std::uint32_t kind;
    std::vector<std::string> typed;  // in inches
    const char* message;             // null: accepted
  } cases[] = {
      {SizeKind_Lines, {"16"}, nullptr},  // a half-width of exactly 292,608,000
      {SizeKind_Lines, {"16.0001"}, "Width cannot be greater than 16 inches"},
      {SizeKind_Lines, {"0.0007"}, "Width is too small"},
      {SizeKind_Lines, {"-1"}, "Width is too small"},
      {SizeKind_Circles, {"17"}, "Diameter cannot be greater than 16 inches"},
      {SizeKind_Holes, {"0.0001"}, "Diameter is too small"},
      {SizeKind_Dots, {"20"}, "Diameter cannot be greater than 16 inches"},
      {SizeKind_Rectangles, {"16", "16"}, nullptr},
      {SizeKind_Rectangles, {"16.001", "1"}, "Width cannot be greater than 16 inches"},
      {SizeKind_Rectangles, {"0.0003", "1"}, "Width is too small"},
      {SizeKind_Rectangles, {"1", "16.001"}, "Length cannot be greater than 16 inches"},
      {SizeKind_Rectangles, {"1", "0"}, "Length is too small"},
      {SizeKind_Vias, {"0.1", "0.1"}, nullptr},  // copper equal to the hole
      {SizeKind_Vias, {"0.1", "0.09"}, "Hole diameter cannot be larger than the copper diameter"},
      {SizeKind_Vias, {"17", "18"}, "Hole diameter cannot be greater than 16 inches"},
      {SizeKind_Vias, {"0.0001", "1"}, "Diameter is too small"},
      {SizeKind_Vias, {"1", "17"}, "Copper diameter cannot be greater than 16 inches"},
      {SizeKind_Fonts, {"4096"}, nullptr},
      {SizeKind_Fonts, {"4097"}, "Font cannot be bigger than 4096 points"},
      {SizeKind_Fonts, {"0"}, "Font size cannot be set to 0"},
      {SizeKind_Fonts, {"abc"}, "Font size cannot be set to 0"},
  };
  for (const Case& c : cases) {
    // The starting values are valid, so a refusal can only come from the typed text. Fonts hold
    // points and have no unit; the other kinds start at 36576000 in inches.
    SizeEntry entry = Entry(c.kind == SizeKind_Fonts ? 10 : 36576000, 36576000, c.kind == SizeKind_Fonts ? kSizeUnitNone : 1);
    const SizeEntry before = entry;
    const OptionsRun run = RunOptions(entry, c.kind, c.typed);
    if (!c.message) {
      EXPECT_EQ(run.result, 1) << c.typed[0];
      EXPECT_TRUE(run.messages.empty()) << c.typed[0];
      continue;
    }
    EXPECT_EQ(run.result, 0) << c.message;
    // A refusal gives exactly one message, even when more than one value is out of range.
    ASSERT_EQ(run.messages.size(), 1u) << c.message;
    EXPECT_EQ(run.messages[0], c.message);
    EXPECT_EQ(std::memcmp(&entry, &before, sizeof entry), 0) << "Cancel keeps the entry: " << c.message;
  }
}

TEST_F(SizeOptions, AcceptedValuesAreStoredAsTheListKeepsThem) {
  // 16 inches are 585,216,000 units, and the list keeps half of that for a width or diameter.
  SizeEntry line = Entry(0);
  EXPECT_EQ(RunOptions(line, SizeKind_Lines, {"16"}).result, 1);
  EXPECT_EQ(line.value1, 292608000);  // the half
  SizeEntry rect = Entry(0);
  // The entry starts in inches. Picking Millimetre changes its unit to 2, and 0.3 then means 0.3 x
  // 1,440,000 = 432,000.
  EXPECT_EQ(RunOptions(rect, SizeKind_Rectangles, {"0.3", "0.5"}, "Millimetre").result, 1);
  EXPECT_EQ(rect.unit, 2);
  EXPECT_EQ(rect.value1, 432000);  // as typed: rectangles are not halved
  EXPECT_EQ(rect.value2, 720000);
  SizeEntry via = Entry(0);
  // Both via values are halved: 0.4 mm is 576,000 and is stored as 288,000, and 0.8 mm is
  // 1,152,000 and is stored as 576,000.
  EXPECT_EQ(RunOptions(via, SizeKind_Vias, {"0.4", "0.8"}, "Millimetre").result, 1);
  EXPECT_EQ(via.value1, 288000);
  EXPECT_EQ(via.value2, 576000);
  SizeEntry font = Entry(16, 0, kSizeUnitNone);
  // Font sizes are whole points. The fraction is cut off and not rounded, so 24.9 becomes 24.
  EXPECT_EQ(RunOptions(font, SizeKind_Fonts, {"24.9"}).result, 1);
  EXPECT_EQ(font.value1, 24);
  EXPECT_EQ(font.unit, kSizeUnitNone);
}

TEST_F(SizeOptions, ARefusedCopperTakesTheFocus) {
  SizeEntry via = Entry(0);
  // The copper is smaller than the hole. The hole value is valid by itself, so the focus goes to
  // the second field, where the mistake can be corrected.
  const OptionsRun run = RunOptions(via, SizeKind_Vias, {"0.2", "0.1"});
  EXPECT_TRUE(run.focusOnField2);
}

TEST_F(SizeOptions, TheDialogShowsTheEntryInItsUnit) {
  static std::string value, value2, unit, key, label, caption;
  static bool nameEnabled, unitEnabled, active;
  // Copies what the dialog shows into the statics above, because its controls are gone once it has
  // ended. Leaving by Cancel makes the call return 0.
  auto read = [](HWND dialog) {
    char text[64];
    GetDlgItemTextA(dialog, kSizeOptionsValue, text, sizeof text);
    value = text;
    GetDlgItemTextA(dialog, kSizeOptionsValue2, text, sizeof text);
    value2 = text;
    GetDlgItemTextA(dialog, kSizeOptionsUnit, text, sizeof text);
    unit = text;
    GetDlgItemTextA(dialog, kSizeOptionsKey, text, sizeof text);
    key = text;
    GetDlgItemTextA(dialog, kSizeOptionsLabel, text, sizeof text);
    label = text;
    GetWindowTextA(dialog, text, sizeof text);
    caption = text;
    nameEnabled = IsWindowEnabled(GetDlgItem(dialog, kSizeOptionsName));
    unitEnabled = IsWindowEnabled(GetDlgItem(dialog, kSizeOptionsUnit));
    active = IsDlgButtonChecked(dialog, kSizeOptionsActive) == BST_CHECKED;
    pl3::ClickDialogButton(dialog, IDCANCEL);
  };
  pl3::SetDialogHook("SIZEOPTIONSDLG", read);
  pl3::SetDialogHook("SIZEOPTIONSDLG2PARAMS", read);
  SizeEntry line = Entry(144000, 0, 2);  // a half-width of 0.1 mm
  line.key = 'A';
  EXPECT_EQ(ShowSizeOptionsDialog(nullptr, &line, SizeKind_Lines), 0);
  EXPECT_EQ(caption, "Size Options");
  // The stored half is doubled for display: 2 x 144,000 / 1,440,000 = 0.2.
  EXPECT_EQ(value, "0.2");
  EXPECT_EQ(unit, "Millimetre");
  EXPECT_EQ(key, "'A'");
  EXPECT_EQ(label, "Width");
  EXPECT_TRUE(active);
  EXPECT_TRUE(nameEnabled);

  SizeEntry via = Entry(288000, 576000, 2);
  ShowSizeOptionsDialog(nullptr, &via, SizeKind_Vias);
  EXPECT_EQ(value, "0.4");
  EXPECT_EQ(value2, "0.8");
  // An entry whose key is 0 shows the word None in place of a quoted letter.
  EXPECT_EQ(key, "None");
  EXPECT_EQ(label, "Diameter");

  SizeEntry font = Entry(32, 0, kSizeUnitNone);
  // Clearing the flags switches the entry off, which must show as an unticked Active box.
  font.flags = 0;
  ShowSizeOptionsDialog(nullptr, &font, SizeKind_Fonts);
  EXPECT_EQ(value, "32");
  EXPECT_EQ(label, "Font Size");
  EXPECT_FALSE(unitEnabled);
  EXPECT_FALSE(active);

  // In unit 0 the doubled value is 365,760, and at 36,576 to a thousandth of an inch this shows as
  // 10. Dots also have their name field disabled.
  SizeEntry dot = Entry(182880, 0, 0);
  ShowSizeOptionsDialog(nullptr, &dot, SizeKind_Dots);
  EXPECT_EQ(value, "10");
  EXPECT_FALSE(nameEnabled);
}

TEST_F(SizeOptions, NameKeyAndActiveAreTakenAtOk) {
  pl3::SetDialogHook("SIZEOPTIONSDLG", [](HWND dialog) {
    // The name is longer than the entry can hold. It is cut to 63 characters, and the stored text
    // must still end properly.
    pl3::TypeDialogText(dialog, kSizeOptionsName, std::string(80, 'n').c_str());
    SetDlgItemTextA(dialog, kSizeOptionsKey, "'Q'");
    pl3::SetDialogCheck(dialog, kSizeOptionsActive, false);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  SizeEntry line = Entry(144000, 0, 2);
  // The in-use flag is not the dialog's to change. Unticking Active must clear only the on flag,
  // so the in-use flag is all that is left afterwards.
  line.flags |= kSizeEntryInUse;
  ASSERT_EQ(ShowSizeOptionsDialog(nullptr, &line, SizeKind_Lines), 1);
  EXPECT_EQ(std::string(line.name), std::string(63, 'n'));
  EXPECT_EQ(line.key, 'Q');
  EXPECT_EQ(line.flags, kSizeEntryInUse);
  pl3::SetDialogHook("SIZEOPTIONSDLG", [](HWND dialog) {
    // The word removes the key even in capitals, although the dialog itself shows it as None.
    SetDlgItemTextA(dialog, kSizeOptionsKey, "NONE");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  ASSERT_EQ(ShowSizeOptionsDialog(nullptr, &line, SizeKind_Lines), 1);
  EXPECT_EQ(line.key, 0);
}

// ---- The Configure Sizes sheet -------------------------------------------------------------

// Lines 0.1, 0.2 (D), 0.3 mm; Circles 1 mm; Rectangles 1 x 1 mm; Holes 1, 2 mm;
// Vias 0.3/0.7, 0.4/0.8 mm; Fonts 16, 32.
const char kSizes[] =
    "[Lines]\r\n\"0.1\" \"mm\" \"\" \"Y\" \"\"\r\n\"0.2\" \"mm\" \"\" \"D\" \"\"\r\n\"0.3\" \"mm\" \"\" \"Y\" \"Wide\"\r\n"
    "[Circles]\r\n\"1\" \"mm\" \"\" \"Y\" \"\"\r\n"
    "[Rectangles]\r\n\"1\" \"1\" \"mm\" \"\" \"Y\" \"\"\r\n"
    "[Holes]\r\n\"1\" \"mm\" \"\" \"Y\" \"\"\r\n\"2\" \"mm\" \"\" \"Y\" \"\"\r\n"
    "[Vias]\r\n\"0.3\" \"0.7\" \"mm\" \"\" \"Y\" \"\"\r\n\"0.4\" \"0.8\" \"mm\" \"\" \"Y\" \"\"\r\n"
    "[Fonts]\r\n\"16\" \"\" \"Y\" \"\"\r\n\"32\" \"\" \"Y\" \"\"\r\n";

// Makes a design whose last level carries the given type code. The caller owns the tower and must
// release it, as the fixture does in TearDown.
Tower* NewDesign(std::uint16_t code) {
  Tower* t = NewTower(0);
  LastLevel(t).typeCode = code;
  InsertAtLastLevel(t, 0);
  return t;
}

// Adds a track whose size is a row number in the Lines list, so the sheet must rewrite that number
// whenever rows move. The returned entity belongs to the design: only the helper's own tower is
// released here, and the pointer stays usable while the design lives.
Entity* InsertTrack(const Tower* design, std::uint32_t index) {
  LinePayload line{};
  line.head.layer = 1;
  line.head.sizeFlags = kSizeByIndex;
  line.head.sizeIndex = index;
  Tower* t = InsertEntity(design, sizeof line, Type_Track, &line);
  Entity* e = TowerEntity(t);
  ReleaseTower(&t);
  return e;
}

std::uint32_t TrackIndex(const Entity* e) {
  // The cast only satisfies EntityPayload's parameter type; nothing is written through it.
  return reinterpret_cast<const LinePayload*>(EntityPayload(const_cast<Entity*>(e)))->head.sizeIndex;
}

// The names of a list's entries by their first value, for comparing orders.
std::vector<std::int32_t> Values(const SizeTable* table, std::uint32_t kind) {
  // A null table gives an empty vector, so a comparison fails cleanly and does not crash.
  std::vector<std::int32_t> out;
  if (table)
    for (const SizeEntry& e : (*table)[kind].entries) out.push_back(e.value1);
  return out;
}

// One run of the sheet: the test's steps get the sheet and its current page.
using SheetSteps = std::function<void(HWND sheet, HWND page)>;
// Global because the sheet's hook captures nothing. Run sets it just before the sheet opens.
SheetSteps gSteps;

HWND CurrentPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
// Switches the tab and returns the window of the page now shown. Each page is its own window, so a
// handle fetched before the switch still means the earlier page. Tabs are numbered in the order
// PagesFollowTheEditorKind lists, so 2 is Tracks for a PCB but Circles for a schematic.
HWND ShowPage(HWND sheet, int index) {
  SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
  return CurrentPage(sheet);
}
bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
void Select(HWND page, int row) { pl3::PickDialogListItem(page, kSizePageList, row); }

// Gives each test a fresh design and table in a window that is made the active one, which is where
// the dialogs find them. Tests may change the window's editor kind, current via or table before
// calling Run.
class ConfigureSizes : public testing::Test {
 protected:
  void SetUp() override {
    design = NewDesign(Type_PCB);
    window.design = design;
    // The length leaves out the literal's closing zero byte. The window takes ownership from the
    // unique_ptr, so TearDown has to free the table.
    window.sizeTable = ParseSizeText(kSizes, sizeof kSizes - 1).release();
    ActiveWindowData = &window;
    gSteps = nullptr;
    // The hook looks up gSteps only when the sheet opens, so it can be installed once here and
    // serve several runs in one test.
    pl3::SetDialogHookByCaption("Configure Sizes", [](HWND sheet) {
      if (gSteps) gSteps(sheet, CurrentPage(sheet));
    });
  }
  void TearDown() override {
    window.sizeTable = FreeSizeTable(window.sizeTable);
    ReleaseTower(&design);
    pl3::ClearDialogHooks();
  }
  // Returns the sheet's result, 1 for OK and 0 for Cancel. The steps must click one of the two, or
  // the sheet stays open and the call does not return.
  int Run(SheetSteps steps) {
    gSteps = std::move(steps);
    return ShowConfigureSizesDialog(nullptr);
  }
  Tower* design = nullptr;
  CurrentWindowData window{kEditorPcb, nullptr, 1};
};

TEST_F(ConfigureSizes, KindsWithoutSizeListsShowNothing) {
  window.editorKind = kEditorPackage;
  bool shown = false;
  // The steps would set the flag if the sheet opened, so a false flag proves that the 0 is not
  // from a cancelled sheet.
  EXPECT_EQ(Run([&](HWND, HWND) { shown = true; }), 0);
  EXPECT_FALSE(shown);
}

TEST_F(ConfigureSizes, PagesFollowTheEditorKind) {
  static std::vector<std::string> titles;
  auto readTitles = [](HWND sheet, HWND) {
    titles.clear();
    HWND tabs = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    const int n = static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[32] = {};
      // The tab control writes the title into the caller's buffer. The mask asks for the text, and
      // cchTextMax limits how much is copied.
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      titles.push_back(text);
    }
    pl3::ClickDialogButton(sheet, IDCANCEL);
  };
  Run(readTitles);
  // The page that edits the Lines list is titled Tracks for a PCB and Lines for a schematic.
  EXPECT_EQ(titles, (std::vector<std::string>{"Holes", "Vias", "Tracks", "Rectangles", "Circles", "Fonts"}));
  window.editorKind = kEditorSchematic;
  Run(readTitles);
  EXPECT_EQ(titles, (std::vector<std::string>{"Lines", "Rectangles", "Circles", "Fonts", "Dots"}));
  window.editorKind = kEditorPadStack;
  Run(readTitles);
  EXPECT_EQ(titles, (std::vector<std::string>{"Holes"}));
}

TEST_F(ConfigureSizes, MovesAreAppliedOnOkAndItemsFollowTheirEntries) {
  const Entity* thin = InsertTrack(design, 0);
  const Entity* wide = InsertTrack(design, 2);
  const int result = Run([](HWND sheet, HWND) {
    HWND page = ShowPage(sheet, 2);  // Tracks
    // Row 2 is the last of three, so it can move up but not down.
    Select(page, 2);
    EXPECT_TRUE(Enabled(page, kSizePageUp));
    EXPECT_FALSE(Enabled(page, kSizePageDown));
    EXPECT_FALSE(Enabled(page, kSizePageBottom));
    pl3::ClickDialogButton(page, kSizePageTop);  // 0.3, 0.1, 0.2
    // The selection follows the moved entry to its new row, so repeated clicks keep moving the
    // same entry.
    EXPECT_EQ(SendDlgItemMessageA(page, kSizePageList, LB_GETCURSEL, 0, 0), 0);
    Select(page, 1);
    pl3::ClickDialogButton(page, kSizePageDown);  // 0.3, 0.2, 0.1
    pl3::ClickDialogButton(sheet, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Values(window.sizeTable, SizeKind_Lines), (std::vector<std::int32_t>{216000, 144000, 72000}));
  // The tracks still have the widths they were drawn with: 0.1 mm went from row 0 to row 2, and
  // 0.3 mm from row 2 to row 0.
  EXPECT_EQ(TrackIndex(thin), 2u);
  EXPECT_EQ(TrackIndex(wide), 0u);
  // The default is tied to the entry, not to the row. The first move pushed 0.2 mm down to row 2,
  // and the second brought it back to row 1.
  EXPECT_EQ((*window.sizeTable)[SizeKind_Lines].defaultIndex, 1u);
  // The shared pointer to the table being edited is reset once the sheet has closed.
  EXPECT_EQ(EditedSizeTable, nullptr);
}

// The move is made in the sheet and then given up, so neither the order of the rows nor the
// track's index may change.
TEST_F(ConfigureSizes, CancelKeepsTheTableAndTheDesign) {
  const Entity* wide = InsertTrack(design, 2);
  EXPECT_EQ(Run([](HWND sheet, HWND) {
              HWND page = ShowPage(sheet, 2);
              Select(page, 2);
              pl3::ClickDialogButton(page, kSizePageTop);
              pl3::ClickDialogButton(sheet, IDCANCEL);
            }),
            0);
  EXPECT_EQ(Values(window.sizeTable, SizeKind_Lines), (std::vector<std::int32_t>{72000, 144000, 216000}));
  EXPECT_EQ(TrackIndex(wide), 2u);
}

// The window shows no layer at all: an item the view hides still counts as
// using its size.
TEST_F(ConfigureSizes, RemoveNeedsTwoEntriesAndAnEntryNotInUse) {
  // The track uses row 1, which is what blocks its removal below. Rows 0 and 2 have no user.
  InsertTrack(design, 1);
  Run([](HWND sheet, HWND) {
    HWND page = ShowPage(sheet, 2);  // Tracks: 0.2 mm is used
    Select(page, 1);
    EXPECT_FALSE(Enabled(page, kSizePageRemove));
    Select(page, 2);
    EXPECT_TRUE(Enabled(page, kSizePageRemove));
    pl3::ClickDialogButton(page, kSizePageRemove);
    EXPECT_EQ(SendDlgItemMessageA(page, kSizePageList, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessageA(page, kSizePageList, LB_GETCURSEL, 0, 0), 1);  // the row before it
    page = ShowPage(sheet, 4);  // Circles: one entry
    Select(page, 0);
    EXPECT_FALSE(Enabled(page, kSizePageRemove));
    EXPECT_FALSE(Enabled(page, kSizePageUp));
    page = ShowPage(sheet, 1);  // Vias: entry 1 is the window's current via
    Select(page, 1);
    EXPECT_FALSE(Enabled(page, kSizePageRemove));
    Select(page, 0);
    EXPECT_TRUE(Enabled(page, kSizePageRemove));
    pl3::ClickDialogButton(sheet, IDOK);
  });
  // Only the 0.3 mm row was removed. The Remove button for via 0 is checked but not clicked, so
  // that list is unchanged.
  EXPECT_EQ(Values(window.sizeTable, SizeKind_Lines), (std::vector<std::int32_t>{72000, 144000}));
}

TEST_F(ConfigureSizes, TheDotsPageOnlyEdits) {
  window.editorKind = kEditorSchematic;
  Run([](HWND sheet, HWND) {
    HWND page = ShowPage(sheet, 4);
    // The size text has no Dots section, yet the page has a row to select.
    Select(page, 0);
    for (int id : {kSizePageUp, kSizePageDown, kSizePageTop, kSizePageBottom, kSizePageRemove, kSizePageNew})
      EXPECT_FALSE(Enabled(page, id)) << id;
    EXPECT_TRUE(Enabled(page, kSizePageEdit));
    pl3::ClickDialogButton(sheet, IDCANCEL);
  });
}

TEST_F(ConfigureSizes, RulesMarkTheirLinesAndViasEntriesInsideTheLists) {
  // Builds a rule under the design by hand. Its four children are two index arrays, each followed
  // by a count that says how many of its indexes are valid.
  Tower* rules = InsertEmptyEntity(design, kTypeRoutingRules);
  Tower* rule = InsertEmptyEntity(rules, 13036);
  const std::uint32_t vias[2] = {0, 7};  // 7 is past the Vias list
  const std::uint32_t viaCount = 2;
  const std::uint32_t lines[2] = {2, 0};
  const std::uint32_t lineCount = 1;  // only the first index belongs to the list
  // The casts to const void* give the four tuples one type, which the braced list needs in order
  // to be looped over. The sizes are in bytes: two 4-byte indexes or one 4-byte count.
  for (auto [code, data, size] : {std::tuple{13040, static_cast<const void*>(vias), 8u},
                                  std::tuple{13041, static_cast<const void*>(&viaCount), 4u},
                                  std::tuple{13042, static_cast<const void*>(lines), 8u},
                                  std::tuple{13043, static_cast<const void*>(&lineCount), 4u}}) {
    Tower* t = InsertEntity(rule, size, static_cast<std::uint16_t>(code), data);
    ReleaseTower(&t);
  }
  // 5 is past the two vias of the list. The current via then holds no row, and row 1 is removable;
  // only the rule's index 0 blocks one.
  window.CurrentViaSize = 5;
  Run([](HWND sheet, HWND) {
    HWND page = ShowPage(sheet, 1);  // Vias
    Select(page, 0);
    EXPECT_FALSE(Enabled(page, kSizePageRemove));
    Select(page, 1);
    EXPECT_TRUE(Enabled(page, kSizePageRemove));
    page = ShowPage(sheet, 0);  // Holes: the rule's second list names no hole
    Select(page, 0);
    EXPECT_TRUE(Enabled(page, kSizePageRemove));
    page = ShowPage(sheet, 2);  // Tracks
    // Row 2 is the one index within the count of 1. Row 0 is also in the array but past the count,
    // so it stays removable.
    Select(page, 2);
    EXPECT_FALSE(Enabled(page, kSizePageRemove));
    Select(page, 0);
    EXPECT_TRUE(Enabled(page, kSizePageRemove));
    pl3::ClickDialogButton(sheet, IDCANCEL);
  });
  // The rule's tower was made from the rules' tower, so the two are released in reverse order.
  ReleaseTower(&rule);
  ReleaseTower(&rules);
}

TEST_F(ConfigureSizes, NewAndEditGoThroughTheOptionsDialog) {
  // New and Edit open the same dialog, so one hook answers both, each time with 0.5 mm.
  pl3::SetDialogHook("SIZEOPTIONSDLG", [](HWND dialog) {
    pl3::PickDialogListText(dialog, kSizeOptionsUnit, "Millimetre");
    pl3::TypeDialogText(dialog, kSizeOptionsValue, "0.5");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Run([](HWND sheet, HWND) {
    HWND page = ShowPage(sheet, 2);
    pl3::ClickDialogButton(page, kSizePageNew);
    EXPECT_EQ(SendDlgItemMessageA(page, kSizePageList, LB_GETCOUNT, 0, 0), 4);
    // A new entry is added at the end and selected: row 3 after the rows 0 to 2.
    EXPECT_EQ(SendDlgItemMessageA(page, kSizePageList, LB_GETCURSEL, 0, 0), 3);
    Select(page, 0);
    pl3::DoubleClickDialogListItem(page, kSizePageList, 0);  // edits 0.1 into 0.5
    pl3::ClickDialogButton(sheet, IDOK);
  });
  // 0.5 mm is 720,000 and is stored as 360,000. It appears twice, first from the edit and last
  // from New, so equal widths are allowed here.
  EXPECT_EQ(Values(window.sizeTable, SizeKind_Lines), (std::vector<std::int32_t>{360000, 144000, 216000, 360000}));
  EXPECT_EQ((*window.sizeTable)[SizeKind_Lines].entries[3].flags & kSizeEntryOn, kSizeEntryOn);
}

// Adds size files on disk to the sheet's fixture, for the tests of the Load and Save buttons.
class SizeFiles : public ConfigureSizes {
 protected:
  std::string Write(const char* name, const std::string& text) {
    const std::string path = pl3test::MakeTempDir("sizes") + "/" + name;
    pl3test::WriteFileBytes(path, text);
    return path;
  }
  // Every list a PCB needs, then nothing (a sparse file) up to 17 MB.
  std::string OversizedSizeFile() {
    const std::string path = Write("huge.p3s", DefaultSizeText(kEditorPcb));
    // 17u << 20 is 17,825,792 bytes, 1 MB over the limit. Growing the file fills it with zero
    // bytes after the valid text, so only its size can be the reason for a refusal.
    std::filesystem::resize_file(path, 17u << 20);
    return path;
  }
};

TEST_F(SizeFiles, LoadWithYesAddsOnlyWhatTheTableLacks) {
  // The same unnamed 0.1 mm line, a 0.1 mm line under a name, and a new 0.6 mm.
  const std::string path = Write("merge.p3s",
                                 "[Lines]\r\n\"0.1\" \"mm\" \"\" \"Y\" \"\"\r\n\"0.1\" \"mm\" \"\" \"Y\" \"Named\"\r\n"
                                 "\"0.3\" \"mm\" \"\" \"Y\" \"WIDE\"\r\n\"0.6\" \"mm\" \"\" \"Y\" \"\"\r\n"
                                 "[Circles]\r\n\"1\" \"mm\" \"\" \"Y\" \"\"\r\n[Rectangles]\r\n\"2\" \"2\" \"mm\" \"\" \"Y\" \"\"\r\n"
                                 "[Holes]\r\n\"1\" \"mm\" \"\" \"Y\" \"\"\r\n[Vias]\r\n\"0.3\" \"0.7\" \"mm\" \"\" \"Y\" \"\"\r\n"
                                 "[Fonts]\r\n\"16\" \"\" \"Y\" \"\"\r\n");
  // The answers are queued before the sheet opens, because Load asks for them while Run is still
  // busy.
  pl3::PushPathAnswer(path);
  pl3::PushButtonAnswer(IDYES);  // keep unused sizes
  Run([](HWND sheet, HWND page) {
    pl3::ClickDialogButton(page, kSizePageLoad);
    HWND tracks = ShowPage(sheet, 2);
    EXPECT_EQ(SendDlgItemMessageA(tracks, kSizePageList, LB_GETCOUNT, 0, 0), 5);
    pl3::ClickDialogButton(sheet, IDOK);
  });
  // Of the file's four lines two are added: the named 0.1 mm, since a name makes it a different
  // entry, and 0.6 mm, stored as 432,000. The unnamed 0.1 mm is already there, and WIDE matches
  // Wide because case does not count in names.
  EXPECT_EQ(Values(window.sizeTable, SizeKind_Lines), (std::vector<std::int32_t>{72000, 144000, 216000, 72000, 432000}));
  // 2 mm is stored whole as 2,880,000, because rectangles are not halved.
  EXPECT_EQ(Values(window.sizeTable, SizeKind_Rectangles), (std::vector<std::int32_t>{1440000, 2880000}));
  EXPECT_EQ(Values(window.sizeTable, SizeKind_Holes), (std::vector<std::int32_t>{720000, 1440000}));
  bool asked = false;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    if (r.text == "Do you want to keep unused sizes?") asked = true;
  EXPECT_TRUE(asked);
}

TEST_F(SizeFiles, LoadWithNoKeepsWhatIsUsedAndTheDots) {
  window.editorKind = kEditorSchematic;
  // The track uses the 0.3 mm line, the one entry that must outlive the load.
  const Entity* track = InsertTrack(design, 2);
  const std::string path = Write("replace.p3s",
                                 "[Lines]\r\n\"0.6\" \"mm\" \"\" \"Y\" \"\"\r\n[Circles]\r\n\"1\" \"mm\" \"\" \"Y\" \"\"\r\n"
                                 "[Rectangles]\r\n\"2\" \"2\" \"mm\" \"\" \"Y\" \"\"\r\n[Fonts]\r\n\"8\" \"\" \"Y\" \"\"\r\n");
  pl3::PushButtonAnswer(IDYES);  // continue although sizes are used
  pl3::PushPathAnswer(path);
  pl3::PushButtonAnswer(IDNO);  // drop unused sizes
  Run([](HWND sheet, HWND page) {
    pl3::ClickDialogButton(page, kSizePageLoad);
    pl3::ClickDialogButton(sheet, IDOK);
  });
  // The used 0.3 mm entry is kept and the file's 0.6 mm follows it; 0.1 and 0.2 mm are dropped.
  // The kept entry moved from row 2 to row 0, and the track's index moves with it.
  EXPECT_EQ(Values(window.sizeTable, SizeKind_Lines), (std::vector<std::int32_t>{216000, 432000}));
  EXPECT_EQ(TrackIndex(track), 0u);
  EXPECT_EQ(Values(window.sizeTable, SizeKind_Fonts), (std::vector<std::int32_t>{8}));
  // The file names no dots. The Dots list is left alone, whereas the unused fonts 16 and 32 are
  // replaced by the file's 8.
  EXPECT_EQ((*window.sizeTable)[SizeKind_Dots].count(), 2u);
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  // As the first record, this question comes before the prompt for a file and the one about unused
  // sizes.
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Some sizes in the table are used, do you want to continue?");
}

TEST_F(SizeFiles, LoadWithNoAndNothingUsedTakesTheFile) {
  // A pad stack needs only the Holes list, so a file with nothing else is accepted.
  window.editorKind = kEditorPadStack;
  const std::string path = Write("holes.p3s", "[Holes]\r\n\"3\" \"mm\" \"\" \"Y\" \"\"\r\n");
  pl3::PushPathAnswer(path);
  // One button answer is enough: no size is in use, so the question about used sizes is not asked.
  pl3::PushButtonAnswer(IDNO);
  Run([](HWND sheet, HWND page) {
    pl3::ClickDialogButton(page, kSizePageLoad);
    pl3::ClickDialogButton(sheet, IDOK);
  });
  EXPECT_EQ(Values(window.sizeTable, SizeKind_Holes), (std::vector<std::int32_t>{2160000}));
  // Lists that the file does not have end up empty; they do not keep their old rows.
  EXPECT_TRUE(Values(window.sizeTable, SizeKind_Lines).empty());
}

TEST_F(SizeFiles, AFileLackingNeededListsOrUnreadableIsRefused) {
  struct Case {
    std::string path;
    const char* message;
  } cases[] = {
      {Write("lines.p3s", "[Lines]\r\n\"0.6\" \"mm\" \"\" \"Y\" \"\"\r\n[Fonts]\r\n\"8\" \"\" \"Y\" \"\"\r\n"),
       "Size file is not valid for this editor, file is missing the following: Circles, Rectangles, Holes, Vias"},
      {pl3test::ScratchDir() + "/no such file.p3s",
       "Size file is not valid for this editor, file is missing the following: Lines, Circles, Rectangles, Holes, "
       "Vias, Fonts"},
      // A whole size text at its head would serve, were the file read at all.
      {OversizedSizeFile(), nullptr},
      {pl3test::MakeTempDir("sizes folder.p3s"), nullptr},
  };
  // These messages contain paths known only at run time, so the table starts with null and is
  // filled in here. The strings must outlive the loop, because the cases only point into them.
  const std::string refusals[] = {pl3::DisplayPath(cases[2].path) + " cannot be read: it is larger than 16 MB (17 MB)",
                                  pl3::DisplayPath(cases[3].path) + " cannot be read: it is a folder"};
  cases[2].message = refusals[0].c_str();
  cases[3].message = refusals[1].c_str();
  for (const Case& c : cases) {
    // Each case expects exactly one message, so records of the case before must not be counted.
    pl3::ClearResponderRecords();
    pl3::PushPathAnswer(c.path);
    Run([](HWND sheet, HWND page) {
      pl3::ClickDialogButton(page, kSizePageLoad);
      // OK is clicked after the refusal to show that the refused file left nothing behind to be
      // applied.
      pl3::ClickDialogButton(sheet, IDOK);
    });
    std::vector<std::string> texts;
    // The file prompt leaves a record too, so only message boxes are collected.
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      if (r.kind == pl3::ResponderKind::MessageBox) texts.push_back(r.text);
    ASSERT_EQ(texts.size(), 1u) << c.path;
    EXPECT_EQ(texts[0], c.message);
    EXPECT_EQ(Values(window.sizeTable, SizeKind_Lines), (std::vector<std::int32_t>{72000, 144000, 216000}));
  }
}

TEST_F(SizeFiles, SaveWritesTheEditedTable) {
  const std::string path = pl3test::MakeTempDir("saved") + "/out.p3s";
  pl3::PushPathAnswer(path);
  Run([](HWND sheet, HWND) {
    HWND page = ShowPage(sheet, 2);
    Select(page, 2);
    pl3::ClickDialogButton(page, kSizePageTop);
    pl3::ClickDialogButton(page, kSizePageSave);
    // Cancel drops the move from the window's table, but the file was already written from the
    // edited copy and keeps it.
    pl3::ClickDialogButton(sheet, IDCANCEL);
  });
  const std::unique_ptr<SizeTable> saved = LoadSizeFile(path.c_str());
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(Values(saved.get(), SizeKind_Lines), (std::vector<std::int32_t>{216000, 72000, 144000}));
  // The name moves with its entry to the new row.
  EXPECT_STREQ((*saved)[SizeKind_Lines].entries[0].name, "Wide");
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) {
    if (r.kind == pl3::ResponderKind::SaveFile) {
      EXPECT_EQ(r.caption, "Select Output Sizes File");
    }
  }
}

TEST_F(ConfigureSizes, WidthsAreSavedWhenAPageCloses) {
  Run([](HWND sheet, HWND) {
    // A page has to be shown for its window to exist, so both are visited. The column widths are
    // saved even though the sheet is cancelled.
    ShowPage(sheet, 2);  // Tracks
    ShowPage(sheet, 5);  // Fonts
    pl3::ClickDialogButton(sheet, IDCANCEL);
  });
  for (const char* value : {"Initialisation\\DefaultTrackHeader", "Initialisation\\DefaultFontHeader"}) {
    char* text = GetRegistryString(value);
    ASSERT_NE(text, nullptr) << value;
    int widths[6] = {};
    // Six numbers are tried although at most five are expected, so one column too many shows up in
    // the count.
    const int n = std::sscanf(text, "%d %d %d %d %d %d", &widths[0], &widths[1], &widths[2], &widths[3], &widths[4],
                              &widths[5]);
    EXPECT_EQ(n, std::strstr(value, "Font") ? 4 : 5) << text;
    for (int i = 0; i < n; ++i) EXPECT_GT(widths[i], 0);
    // The caller owns the returned text, which is released with free.
    std::free(text);
  }
}

// ---- Select Size --------------------------------------------------------------------------

class SelectSize : public ConfigureSizes {};

TEST_F(SelectSize, OnlyOnEntriesAreOfferedAndOkTakesTheSelection) {
  (*window.sizeTable)[SizeKind_Lines].entries[1].flags = 0;  // 0.2 mm off
  static int rows = 0;
  pl3::SetDialogHook("SELECTSIZEDLG", [](HWND dialog) {
    rows = static_cast<int>(SendDlgItemMessageA(dialog, kSelectSizeList, LB_GETCOUNT, 0, 0));
    pl3::PickDialogListItem(dialog, kSelectSizeList, 1);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  std::uint32_t index = 0;
  ASSERT_EQ(ShowSelectSizeDialog(nullptr, SizeKind_Lines, &index), 1);
  EXPECT_EQ(rows, 2);
  // The index handed back counts entries of the table, not rows shown. With entry 1 hidden, row 1
  // would otherwise be taken for the 0.2 mm entry.
  EXPECT_EQ(index, 2u);  // the second row shown is entry 2
  EXPECT_EQ(EditedSizeTable, nullptr);
  pl3::SetDialogHook("SELECTSIZEDLG", [](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  // After Cancel the caller's index must still hold what it had before the call.
  index = 2;
  EXPECT_EQ(ShowSelectSizeDialog(nullptr, SizeKind_Lines, &index), 0);
  EXPECT_EQ(index, 2u);
}

TEST_F(SelectSize, AKeyChoosesTheLastEntryWithIt) {
  auto& lines = (*window.sizeTable)[SizeKind_Lines].entries;
  // Entries 0 and 2 share the key, and the later one wins.
  lines[0].key = 'B';
  lines[2].key = 'B';
  lines[1].key = 'C';
  pl3::SetDialogHook("SELECTSIZEDLG", [](HWND dialog) {
    char caption[64] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Track width");
    // The key alone chooses the entry and closes the dialog with 1; OK is not clicked. For letters
    // the virtual key code equals the capital letter.
    SendDlgItemMessageA(dialog, kSelectSizeList, WM_KEYDOWN, 'B', 0);
  });
  std::uint32_t index = 1;
  ASSERT_EQ(ShowSelectSizeDialogWithCaption(nullptr, SizeKind_Lines, &index, "Track width"), 1);
  EXPECT_EQ(index, 2u);
}

TEST_F(SelectSize, AnEntityTakesTheChosenIndex) {
  const Entity* track = InsertTrack(design, 0);
  pl3::SetDialogHook("SELECTSIZEDLG", [](HWND dialog) {
    // The list opens with the entity's present size selected, here row 0.
    EXPECT_EQ(SendDlgItemMessageA(dialog, kSelectSizeList, LB_GETCURSEL, 0, 0), 0);
    pl3::PickDialogListItem(dialog, kSelectSizeList, 2);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Tower* t = GetChildTower(design, Type_Track);
  // Moves the tower onto the track, which is the entity that SelectEntitySize reads and changes.
  ASSERT_NE(FindNextEntity(t), nullptr);
  std::uint32_t index = 0;
  EXPECT_EQ(SelectEntitySize(nullptr, t, &index), 1);
  EXPECT_EQ(index, 2u);
  // The choice is written to the track itself as well as to the caller's index.
  EXPECT_EQ(TrackIndex(track), 2u);
  ReleaseTower(&t);
}

TEST(EntitySizeKind, ByTypeAndViaFlag) {
  // A zeroed payload has no via flag, so the hole takes its size from Holes. With the flag set,
  // the same type uses Vias.
  HolePayload hole{};
  EXPECT_EQ(EntitySizeKind(Type_Hole, &hole, sizeof hole), SizeKind_Holes);
  hole.hole.flags = kHoleIsVia;
  EXPECT_EQ(EntitySizeKind(Type_Hole, &hole, sizeof hole), SizeKind_Vias);
  EXPECT_EQ(EntitySizeKind(Type_Hole, &hole, 40), SizeKind_Holes);  // too short to hold the flag
  // For these types the code alone decides, so a null payload of size 0 is accepted.
  EXPECT_EQ(EntitySizeKind(Type_Datum, nullptr, 0), SizeKind_Fonts);
  EXPECT_EQ(EntitySizeKind(Type_NonPlatedSlot, nullptr, 0), SizeKind_Holes);
  EXPECT_EQ(EntitySizeKind(Type_BoardOutlineLine, nullptr, 0), SizeKind_Lines);
  EXPECT_EQ(EntitySizeKind(Type_Polygon, nullptr, 0), SizeKind_Lines);
}

}  // namespace
