// The Configuration sheet driven as a user would: pages shown through their
// tabs, texts typed, boxes ticked, OK or Cancel pressed; then the settings
// block, the directory buffers, the registry, the store's backup settings and
// the key bindings file are read back.
#include "ui/configuration_sheet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/accelerator_edit.h"
#include "app/command_table.h"
#include "app/core_utilities.h"
#include "app/frame_menus.h"
#include "app/settings_block.h"
#include "app/start_values.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/filing_settings.h"
#include "store/netfs_format.h"
#include "tests/app/settings_test_support.h"
#include "tests/support/test_paths.h"

namespace {

// The values are sent as the zero-based index of PSM_SETCURSEL, so they must stand in the order of
// the tabs. The first test compares the tab titles with that same order.
enum PageIndex { Sizes, Directories, Backups, Console, Editing, Keyboard };

using Steps = std::function<void(HWND sheet)>;
// The steps of the current run. The dialog hook is installed once per test and looks here, so each
// run can bring its own steps without another hook.
Steps gSteps;

// Selects the page before asking for its window, because PSM_GETCURRENTPAGEHWND answers for
// whichever page is current at that moment. A page that is never selected this way may not exist
// yet, and then it takes no part in Apply.
HWND ShowPage(HWND sheet, int index) {
  SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
  return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Reads at most 511 characters; a longer text comes back cut. The zeroed buffer makes a missing
// control read as an empty text.
std::string Text(HWND page, int id) {
  char text[512] = {};
  GetDlgItemTextA(page, id, text, sizeof text);
  return text;
}

// Keeps a null path apart from an empty one in comparisons. The difference matters: an unvisited
// page leaves a null path null, while a visited page with an empty edit stores "".
std::string Str(const char* text) { return text ? text : "<null>"; }

// Fills the handler argument of AddCommand; the keyboard tests look only at captions, contexts and
// keys.
std::uint32_t Handler(HWND, void*, void*, std::uint32_t) { return 1; }

// Gives each test a settings block of its own, published through the global Settings, and a hook
// that runs the test's steps once the sheet is up. A test passes its steps to Run or RunPage,
// which return when the sheet has closed; the results are then read from the block, the directory
// buffers, the registry and the configuration folder.
class ConfigurationSheet : public testing::Test {
 protected:
  void SetUp() override {
    gSteps = nullptr;
    ASSERT_NE(RegisterAcceleratorEditClass(nullptr), 0);
    // The folder is made from the test's name, so the accelerators.txt of one test is not read by
    // another. It is kept in the program's path form, since that is what the block stores.
    configFolder = pl3::ProgramPath(pl3test::MakeTempDir(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Zeroed memory leaves every path not set below null, among them OutputPath and NetPath. The
    // tests on null folders and on empty edits start from that.
    block = static_cast<SettingsBlock*>(std::calloc(1, sizeof(SettingsBlock)));
    block->ConfigurationPath = DuplicateString(configFolder.c_str());
    block->ProjectPath = DuplicateString("C:\\old\\projects");
    block->LibraryPath = DuplicateString("C:\\old\\libraries");
    block->PCBSizeFile = DuplicateString("C:\\old\\board.p3s");
    block->AutoBackupEnabled = 1;
    block->AutoBackupTime = 20;
    block->NumberOfBackups = 4;
    block->QuasiTrackEnabled = 1;
    block->QuasiTrackGap = 8;
    block->QuasiTrackUnits = 2;
    // The global and the fixture share one block. The fixture keeps its own pointer because a test
    // may set the global to null.
    Settings = block;
    // The program's key holds both subkeys once it has run; saving creates none.
    pl3test::CreateProgramSubkey("Directories");
    pl3test::CreateProgramSubkey("Initialisation");
    // These texts differ from the block's paths, so a test can tell whether a buffer was
    // overwritten on OK or left alone.
    std::strcpy(DirectoryBuffer(ProjectFolder), "C:\\buffer\\projects");
    std::strcpy(DirectoryBuffer(NetFolder), "C:\\buffer\\nets");
    // The hook goes by the caption, so a sheet with another caption would never run the steps and
    // nothing would press its buttons.
    pl3::SetDialogHookByCaption("Configuration", [](HWND sheet) {
      if (gSteps) gSteps(sheet);
    });
  }
  // Settings is cleared before the block is freed, so the global never points at freed memory. The
  // block is freed through the fixture's pointer, which also covers the test that clears Settings
  // itself.
  void TearDown() override {
    pl3::ClearDialogHooks();
    Settings = nullptr;
    FreeSettings(block);
    FreeCommandTables();
    DestroyFrameMenus();  // the bar OK rebuilt
  }
  // Returns the sheet's own result: 1 after OK, 0 after Cancel or when no sheet was shown. The
  // steps must press one of the two buttons themselves. They run inside this call, so they may
  // capture the caller's locals by reference, but must not be used after it returns.
  int Run(Steps steps) {
    gSteps = std::move(steps);
    // Only the records of earlier dialogs are dropped, so that counts belong to this run. Answers
    // queued before Run stay in place, which the browse test needs.
    pl3::ClearResponderRecords();
    return ShowConfigurationSheet();
  }
  // Shows one page, lets `act` work on it, presses OK.
  int RunPage(int index, std::function<void(HWND page)> act) {
    // Capturing by reference works because Run returns only after the steps have finished, while
    // `act` and `index` still exist.
    return Run([&](HWND sheet) {
      act(ShowPage(sheet, index));
      pl3::ClickDialogButton(sheet, IDOK);
    });
  }
  // The folder is held in the program's form, so the joined path is turned into the host's form
  // before the file is opened.
  std::string AcceleratorsFile() {
    return pl3test::ReadFileBytes(pl3::HostPath(configFolder + "\\accelerators.txt"));
  }
  SettingsBlock* block = nullptr;
  std::string configFolder;
};

TEST_F(ConfigurationSheet, SixPagesInOrderUnderItsCaption) {
  // Statics can be used by a lambda without captures. They outlive the test, so they are emptied
  // first in case it is repeated in the same process.
  static std::vector<std::string> titles;
  static std::string caption;
  titles.clear();
  EXPECT_EQ(Run([](HWND sheet) {
              char text[64] = {};
              GetWindowTextA(sheet, text, sizeof text);
              caption = text;
              HWND tabs = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
              const int n = static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
              for (int i = 0; i < n; ++i) {
                char title[32] = {};
                TCITEMA item{};
                // The tab control fills only the fields named in the mask, and it writes the title
                // into the buffer given here, up to cchTextMax.
                item.mask = TCIF_TEXT;
                item.pszText = title;
                item.cchTextMax = sizeof title;
                SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
                titles.push_back(title);
              }
              pl3::ClickDialogButton(sheet, IDCANCEL);
            }),
            0);
  EXPECT_EQ(caption, "Configuration");
  EXPECT_EQ(titles, (std::vector<std::string>{"Sizes", "Directories", "Backups", "Console", "Editing", "Keyboard"}));
}

TEST_F(ConfigurationSheet, NoSettingsBlockShowsNothing) {
  Settings = nullptr;
  // A result of 0 also follows Cancel, so this flag is what proves that no sheet opened at all.
  bool shown = false;
  EXPECT_EQ(Run([&](HWND) { shown = true; }), 0);
  EXPECT_FALSE(shown);
}

// ---- Backups ----------------------------------------------------------------------

TEST_F(ConfigurationSheet, BackupEntriesAreClampedAndShownAsStored) {
  // A whole number is clamped, minutes to 5..120 and backups to at most 9: "3" gives 5, "200"
  // gives 120, "15" gives 9, while "0" backups is kept. Text that is no plain number leaves the
  // stored value: "abc" and "" keep 20, "4x" keeps 4, and "-1" also keeps 4 instead of becoming 0.
  struct Case {
    const char* minutes;
    const char* backups;
    std::uint32_t storedMinutes, storedBackups;
    const char* shownMinutes;  // the page after Apply
  } cases[] = {
      {"3", "15", 5, 9, "5"},      {"200", "9", 120, 9, "120"}, {"5", "0", 5, 0, "5"},
      {"120", "4", 120, 4, "120"}, {"45", "2", 45, 2, "45"},    {"abc", "-1", 20, 4, "20"},
      {"", "4x", 20, 4, "20"},
  };
  for (const Case& c : cases) {
    // Each round starts from 20 and 4 again, so a rejected entry shows the starting values and not
    // those of the round before.
    block->AutoBackupTime = 20;
    block->NumberOfBackups = 4;
    static std::string shown;
    const Case* current = &c;
    // The lambda has no captures and reaches the case through this static. It points into the
    // local array and is set anew for each round.
    static const Case* gCase;
    gCase = current;
    EXPECT_EQ(Run([](HWND sheet) {
                HWND page = ShowPage(sheet, Backups);
                pl3::TypeDialogText(page, kBackupMinutesEdit, gCase->minutes);
                pl3::TypeDialogText(page, kBackupCountEdit, gCase->backups);
                // Apply leaves the sheet open, so the edit can be read back with the value that
                // was really stored. After OK the page is gone.
                pl3::ClickDialogButton(sheet, ID_APPLY_NOW);
                shown = Text(page, kBackupMinutesEdit);
                pl3::ClickDialogButton(sheet, IDOK);
              }),
              1)
        << c.minutes;
    EXPECT_EQ(block->AutoBackupTime, c.storedMinutes) << c.minutes;
    EXPECT_EQ(block->NumberOfBackups, c.storedBackups) << c.backups;
    EXPECT_EQ(shown, c.shownMinutes) << c.minutes;
    EXPECT_EQ(GetAutoBackup().interval, c.storedMinutes) << "filing hears the interval after OK";
    EXPECT_EQ(NumberOfBackups(), static_cast<int>(c.storedBackups));
  }
  // The registry is read once after the loop and so holds the last round, whose two entries were
  // both rejected: 20 and 4.
  EXPECT_EQ(pl3test::GetStored("Initialisation", "AutoBackupTime").Dword(), 20u);
  EXPECT_EQ(pl3test::GetStored("Initialisation", "NumberOfBackups").Dword(), 4u);
}

TEST_F(ConfigurationSheet, TheBackupBoxEnablesTheMinutes) {
  block->AutoBackupEnabled = 0;
  static bool disabledAtStart = false, enabledAfterTick = false;
  EXPECT_EQ(RunPage(Backups,
                    [](HWND page) {
                      disabledAtStart = !IsWindowEnabled(GetDlgItem(page, kBackupMinutesEdit));
                      pl3::SetDialogCheck(page, kBackupEnabledBox, true);
                      // Read straight after the tick and before OK, so the page has to react to
                      // the box itself and not to applying.
                      enabledAfterTick = IsWindowEnabled(GetDlgItem(page, kBackupMinutesEdit)) != FALSE;
                    }),
            1);
  EXPECT_TRUE(disabledAtStart);
  EXPECT_TRUE(enabledAfterTick);
  EXPECT_EQ(block->AutoBackupEnabled, 1u);
  EXPECT_TRUE(GetAutoBackup().enabled);
  EXPECT_EQ(pl3test::GetStored("Initialisation", "AutoBackupEnabled").Dword(), 1u);
}

// ---- Editing ----------------------------------------------------------------------

TEST_F(ConfigurationSheet, AGapIsStoredOnlyWhenTheWholeTextIsANumber) {
  // "2.5x" is refused although it starts with a number, and "1e400" because it is too large for a
  // double; both keep 8. A leading blank is allowed, so " 3" stores 3.
  struct Case {
    const char* typed;
    double stored;
  } cases[] = {{"2.5x", 8}, {"2.5", 2.5}, {"", 8}, {"x", 8}, {" 3", 3}, {"1e400", 8}, {"12", 12}};
  for (const Case& c : cases) {
    // Put back to 8 each time, so that 8 afterwards means the typed text was refused.
    block->QuasiTrackGap = 8;
    static const char* typed;
    typed = c.typed;
    EXPECT_EQ(RunPage(Editing, [](HWND page) { pl3::TypeDialogText(page, kQuasiGapEdit, typed); }), 1);
    EXPECT_EQ(block->QuasiTrackGap, c.stored) << '"' << c.typed << '"';
  }
}

TEST_F(ConfigurationSheet, UnitsAreListedOnceAndTheChosenValueIsStored) {
  block->QuasiTrackUnits = 7;  // no such unit: the first is shown
  static std::string shownFirst;
  static int countAfterApply = 0;
  EXPECT_EQ(Run([](HWND sheet) {
              HWND page = ShowPage(sheet, Editing);
              shownFirst = Text(page, kQuasiUnitsList);
              pl3::PickDialogListText(page, kQuasiUnitsList, "cm");
              pl3::ClickDialogButton(sheet, ID_APPLY_NOW);
              // Counted after Apply, when the page has shown its values again. Filling the list a
              // second time without emptying it would give eight entries, not four.
              countAfterApply = static_cast<int>(SendDlgItemMessageA(page, kQuasiUnitsList, CB_GETCOUNT, 0, 0));
              pl3::ClickDialogButton(sheet, IDOK);
            }),
            1);
  EXPECT_EQ(shownFirst, "Thou");
  EXPECT_EQ(countAfterApply, 4);
  // The list shows texts but the block holds a number: "cm" is stored as 3.
  EXPECT_EQ(block->QuasiTrackUnits, 3);
  EXPECT_EQ(pl3test::GetStored("Initialisation", "QuasiTrackUnits").Dword(), 3u);
}

// One box governs both the gap edit and the units list, and they follow it at once, before
// anything is applied.
TEST_F(ConfigurationSheet, QuasiLinesOffDisablesGapAndUnits) {
  block->QuasiTrackEnabled = 0;
  static bool gapOff = false, unitsOff = false, gapOnAfterTick = false;
  static int beeps = 0;
  EXPECT_EQ(RunPage(Editing,
                    [](HWND page) {
                      gapOff = !IsWindowEnabled(GetDlgItem(page, kQuasiGapEdit));
                      unitsOff = !IsWindowEnabled(GetDlgItem(page, kQuasiUnitsList));
                      pl3::SetDialogCheck(page, kQuasiEnabledBox, true);
                      gapOnAfterTick = IsWindowEnabled(GetDlgItem(page, kQuasiGapEdit)) != FALSE;
                      // Without the datasheet library its configuration does nothing, not even a beep.
                      const int before = pl3::BeepCount();
                      pl3::ClickDialogButton(page, kConfigureDatasheetsButton);
                      beeps = pl3::BeepCount() - before;
                    }),
            1);
  EXPECT_TRUE(gapOff);
  EXPECT_TRUE(unitsOff);
  EXPECT_TRUE(gapOnAfterTick);
  EXPECT_EQ(block->QuasiTrackEnabled, 1);
  EXPECT_EQ(beeps, 0);
}

// ---- Console ----------------------------------------------------------------------

TEST_F(ConfigurationSheet, ConsoleBoxesSetTheVisibleFlagsOnly) {
  // The saved flags get distinct values (0, 7, 14 and so on), so a write to any of them shows in
  // the comparison below.
  for (int kind = 0; kind < kConsoleKindSlots; ++kind) block->ConsoleSaved[kind] = static_cast<std::uint8_t>(kind * 7);
  block->ConsoleVisible[1] = 1;  // DRC
  block->ConsoleVisible[9] = 1;  // User
  // A shallow copy: its path pointers are those of the live block and may no longer be valid after
  // OK. Only the ConsoleSaved array, which is held in the block itself, is used from it.
  const SettingsBlock before = *block;
  static bool drcShown = false;
  EXPECT_EQ(RunPage(Console,
                    [](HWND page) {
                      drcShown = IsDlgButtonChecked(page, kConsoleBoxes) == BST_CHECKED;
                      // For these boxes the kind is the box offset plus one: box 0 is kind 1 and
                      // box 6 is kind 7. The rule cannot run on past kind 7, since kind 8 has no
                      // box.
                      pl3::SetDialogCheck(page, kConsoleBoxes + 0, false);  // DRC off
                      pl3::SetDialogCheck(page, kConsoleBoxes + 6, true);   // NC Export (kind 7) on
                    }),
            1);
  EXPECT_TRUE(drcShown);
  EXPECT_EQ(block->ConsoleVisible[1], 0);
  EXPECT_EQ(block->ConsoleVisible[7], 1);
  // This box was ticked on opening and not touched, so applying the page must write back the same
  // flag.
  EXPECT_EQ(block->ConsoleVisible[9], 1);
  EXPECT_EQ(block->ConsoleVisible[8], 0) << "kind 8 has no box";
  EXPECT_EQ(std::memcmp(block->ConsoleSaved, before.ConsoleSaved, sizeof before.ConsoleSaved), 0);
  EXPECT_EQ(pl3test::GetStored("Initialisation", "ConsoleVisible_NCExport").Dword(), 1u);
  EXPECT_EQ(pl3test::GetStored("Initialisation", "ConsoleVisible_DRC").Dword(), 0u);
}

// ---- Sizes and directories --------------------------------------------------------------

TEST_F(ConfigurationSheet, TypedFoldersReachTheBlockTheBuffersAndTheRegistry) {
  EXPECT_EQ(RunPage(Directories,
                    [](HWND page) {
                      // The offsets pick the folder: 0 project, 2 output, 3 net, 5 datasheet, 6
                      // model. Offset 1, the library, is left as shown to prove that an untouched
                      // edit keeps its path.
                      pl3::TypeDialogText(page, kFolderEdits + 0, "C:\\new\\projects");
                      pl3::TypeDialogText(page, kFolderEdits + 2, "C:\\new\\output");
                      pl3::TypeDialogText(page, kFolderEdits + 3, "C:\\new\\nets");
                      pl3::TypeDialogText(page, kFolderEdits + 5, "C:\\new\\sheets");
                      pl3::TypeDialogText(page, kFolderEdits + 6, "C:\\new\\models");
                    }),
            1);
  EXPECT_EQ(Str(block->ProjectPath), "C:\\new\\projects");
  EXPECT_EQ(Str(block->OutputPath), "C:\\new\\output");
  EXPECT_EQ(Str(block->DatasheetPath), "C:\\new\\sheets");
  EXPECT_EQ(Str(block->ModelPath3D), "C:\\new\\models");
  EXPECT_EQ(Str(block->LibraryPath), "C:\\old\\libraries") << "shown and kept";
  EXPECT_STREQ(DirectoryBuffer(ProjectFolder), "C:\\new\\projects");
  EXPECT_STREQ(DirectoryBuffer(OutputFolder), "C:\\new\\output");
  EXPECT_STREQ(DirectoryBuffer(NetFolder), "C:\\new\\nets");
  EXPECT_STREQ(DirectoryBuffer(LibraryFolder), "C:\\old\\libraries");
  // The configuration folder was never put in its buffer by the fixture, so this text can only
  // come from the block on OK.
  EXPECT_STREQ(DirectoryBuffer(ConfigurationFolder), configFolder.c_str());
  EXPECT_EQ(pl3test::GetStored("Directories", "ProjectPath").Text(), "C:\\new\\projects");
  // The registry name differs from the field's: ModelPath3D is saved as "3DModelPath".
  EXPECT_EQ(pl3test::GetStored("Directories", "3DModelPath").Text(), "C:\\new\\models");
}

TEST_F(ConfigurationSheet, OkFromAnotherPageCopiesTheBlocksFoldersAndLeavesNullOnes) {
  std::strcpy(DirectoryBuffer(OutputFolder), "C:\\buffer\\output");
  // Drive, colon and backslash plus kDirectoryBufferSize letters make the path three characters
  // longer than the whole buffer, before its terminating zero. The buffer must then keep its old
  // text.
  block->OutputPath = DuplicateString(("C:\\" + std::string(kDirectoryBufferSize, 'o')).c_str());
  // The Directories page is never shown here, so the buffers have to be filled from the block and
  // not from the page's edits.
  EXPECT_EQ(RunPage(Sizes, [](HWND) {}), 1);
  EXPECT_STREQ(DirectoryBuffer(ProjectFolder), "C:\\old\\projects");
  EXPECT_STREQ(DirectoryBuffer(OutputFolder), "C:\\buffer\\output") << "too long for its buffer: not cut";
  EXPECT_STREQ(DirectoryBuffer(LibraryFolder), "C:\\old\\libraries");
  EXPECT_STREQ(DirectoryBuffer(NetFolder), "C:\\buffer\\nets") << "no net folder in the block";
  EXPECT_EQ(Str(block->NetPath), "<null>") << "an unvisited page applies nothing";
}

TEST_F(ConfigurationSheet, CancelSavesNothingAndKeepsTheBuffers) {
  EXPECT_EQ(Run([](HWND sheet) {
              HWND page = ShowPage(sheet, Directories);
              pl3::TypeDialogText(page, kFolderEdits + 0, "C:\\typed");
              pl3::ClickDialogButton(sheet, IDCANCEL);
            }),
            0);
  EXPECT_EQ(Str(block->ProjectPath), "C:\\old\\projects");
  EXPECT_STREQ(DirectoryBuffer(ProjectFolder), "C:\\buffer\\projects");
  // Type 0 means that no value was found: Cancel must not write the registry.
  EXPECT_EQ(pl3test::GetStored("Directories", "ProjectPath").type, 0u);
}

// The sheet returns 0 here although the block has changed, so a result of 0 does not mean that the
// settings are as before. The block follows Apply, while the directory buffers wait for OK.
TEST_F(ConfigurationSheet, ApplyThenCancelKeepsWhatWasApplied) {
  EXPECT_EQ(Run([](HWND sheet) {
              HWND page = ShowPage(sheet, Directories);
              pl3::TypeDialogText(page, kFolderEdits + 0, "C:\\applied");
              pl3::ClickDialogButton(sheet, ID_APPLY_NOW);
              pl3::ClickDialogButton(sheet, IDCANCEL);
            }),
            0);
  EXPECT_EQ(Str(block->ProjectPath), "C:\\applied");
  EXPECT_STREQ(DirectoryBuffer(ProjectFolder), "C:\\buffer\\projects") << "the buffers follow only OK";
}

TEST_F(ConfigurationSheet, BrowseButtonsFillTheirEditsAndACancelKeepsThem) {
  // The answers are used up in this order, one per dialog, so they must match the three browse
  // clicks below: a file, a cancel, a folder.
  pl3::PushPathAnswer("C:\\chosen\\shape.p3s");
  pl3::PushCancelAnswer();
  pl3::PushPathAnswer("C:\\chosen\\folder");
  static std::string shapeShown, pcbShown;
  EXPECT_EQ(Run([](HWND sheet) {
              HWND sizes = ShowPage(sheet, Sizes);
              // Offset 3 of the size files is the PCB file. It is read before browsing, so this is
              // the path as first shown.
              pcbShown = Text(sizes, kSizeFileEdits + 3);
              pl3::ClickDialogButton(sizes, kSizeFileBrowse + 0);
              pl3::ClickDialogButton(sizes, kSizeFileBrowse + 3);  // cancelled
              shapeShown = Text(sizes, kSizeFileEdits + 0);
              HWND folders = ShowPage(sheet, Directories);
              pl3::ClickDialogButton(folders, kFolderBrowse + 1);
              pl3::ClickDialogButton(sheet, IDOK);
            }),
            1);
  EXPECT_EQ(pcbShown, "/old/board.p3s") << "as a person writes the path";
  EXPECT_EQ(shapeShown, "/chosen/shape.p3s");
  EXPECT_EQ(Str(block->ShapeSizeFile), "C:\\chosen\\shape.p3s");
  EXPECT_EQ(Str(block->PCBSizeFile), "C:\\old\\board.p3s");
  // This path was null before. Showing the Sizes page and pressing OK turns it into an empty text,
  // whereas the path of an unvisited page stays null.
  EXPECT_EQ(Str(block->PadStackSizeFile), "") << "an empty edit stores an empty text";
  EXPECT_EQ(Str(block->LibraryPath), "C:\\chosen\\folder");
  const auto& records = pl3::ResponderRecords();
  // The cancelled dialog is recorded too, hence three. The assertion stops the test before the
  // indexing below could run past the end.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].kind, pl3::ResponderKind::OpenFile);
  EXPECT_EQ(records[0].caption, "Select Sizes File");
  EXPECT_EQ(records[0].text, "Sizes File (*.P3S)|*.P3S");
  // The shape file had no path yet, so its dialog starts in the configuration folder. Only the
  // leading part is compared.
  EXPECT_EQ(records[0].initial.substr(0, configFolder.size()), configFolder);
  EXPECT_EQ(records[2].kind, pl3::ResponderKind::BrowseFolder);
  EXPECT_EQ(records[2].text, "Select Directory...");
}

// The pages show every path as a person writes it; what is typed, in either
// form, is stored in the program's form, and a path left as shown keeps its
// stored text.
TEST_F(ConfigurationSheet, PathsAreShownInTheHostsFormAndTypedInEitherForm) {
  // The small drive letter is the telling detail. Typed host paths are stored with "C:", so had
  // the shown "/Old/Output/" been converted back, the stored text would no longer begin with "c:".
  block->OutputPath = DuplicateString("c:\\Old\\Output\\");
  static std::vector<std::string> opened, applied;
  opened.clear();
  applied.clear();
  EXPECT_EQ(Run([](HWND sheet) {
              HWND folders = ShowPage(sheet, Directories);
              for (int i : {0, 1, 2}) opened.push_back(Text(folders, kFolderEdits + i));
              pl3::TypeDialogText(folders, kFolderEdits + 0, "/home/ann/Boards");
              pl3::TypeDialogText(folders, kFolderEdits + 1, "C:\\home\\ann\\Libraries");
              pl3::TypeDialogText(folders, kFolderEdits + 3, "nets/local");
              pl3::ClickDialogButton(sheet, ID_APPLY_NOW);
              // Read after Apply, when the page shows the stored paths again; the one typed with a
              // drive and backslashes now appears in the host's form.
              for (int i : {0, 1, 3}) applied.push_back(Text(folders, kFolderEdits + i));
              HWND sizes = ShowPage(sheet, Sizes);
              // Added to the same vector as the three folders, so it is the fourth text in the
              // comparison below.
              opened.push_back(Text(sizes, kSizeFileEdits + 3));
              pl3::TypeDialogText(sizes, kSizeFileEdits + 0, "/home/ann/shape.p3s");
              pl3::ClickDialogButton(sheet, IDOK);
            }),
            1);
  EXPECT_EQ(opened, (std::vector<std::string>{"/old/projects", "/old/libraries", "/Old/Output/", "/old/board.p3s"}));
  EXPECT_EQ(applied, (std::vector<std::string>{"/home/ann/Boards", "/home/ann/Libraries", "nets/local"}))
      << "shown back in the host's form";
  EXPECT_EQ(Str(block->ProjectPath), "C:\\home\\ann\\Boards");
  EXPECT_EQ(Str(block->LibraryPath), "C:\\home\\ann\\Libraries");
  EXPECT_EQ(Str(block->NetPath), "nets\\local") << "a relative path stays relative";
  EXPECT_EQ(Str(block->OutputPath), "c:\\Old\\Output\\") << "left as shown: stored as it was";
  EXPECT_EQ(Str(block->ShapeSizeFile), "C:\\home\\ann\\shape.p3s");
  EXPECT_EQ(Str(block->PCBSizeFile), "C:\\old\\board.p3s");
  EXPECT_STREQ(DirectoryBuffer(ProjectFolder), "C:\\home\\ann\\Boards");
  EXPECT_EQ(pl3test::GetStored("Directories", "ProjectPath").Text(), "C:\\home\\ann\\Boards");
  EXPECT_EQ(pl3test::GetStored("Directories", "LibraryPath").Text(), "C:\\home\\ann\\Libraries");
}

// ---- Applying through the sibling query -------------------------------------------------

TEST_F(ConfigurationSheet, OnePagesApplyMakesEveryOtherPageApply) {
  static std::uint32_t minutesAfterQuery = 0;
  static std::string projectAfterQuery;
  EXPECT_EQ(Run([](HWND sheet) {
              // Both pages must be shown before the notification, since a page that was never
              // visited applies nothing.
              HWND backups = ShowPage(sheet, Backups);
              pl3::TypeDialogText(backups, kBackupMinutesEdit, "30");
              HWND folders = ShowPage(sheet, Directories);
              pl3::TypeDialogText(folders, kFolderEdits + 0, "C:\\queried");
              // The sheet tells only the Directories page.
              PSHNOTIFY note{};
              note.hdr.hwndFrom = sheet;
              note.hdr.code = PSN_APPLY;
              // Sent straight to one page, past the sheet, so the Backups page hears nothing from
              // the sheet. Its 30 minutes can reach the block only if the Directories page gets
              // its siblings to apply.
              SendMessageA(folders, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
              // Read before the sheet closes, so that closing it cannot have any part in the
              // result.
              minutesAfterQuery = Settings->AutoBackupTime;
              projectAfterQuery = Str(Settings->ProjectPath);
              pl3::ClickDialogButton(sheet, IDCANCEL);
            }),
            0);
  EXPECT_EQ(projectAfterQuery, "C:\\queried");
  EXPECT_EQ(minutesAfterQuery, 30u);
}

// ---- Centring ---------------------------------------------------------------------------

TEST_F(ConfigurationSheet, TheFirstPageCentresTheSheetOnTheFrameOnce) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "ConfigurationFrame";
  // The result is not needed: if the test is repeated in the same process the class is already
  // registered, and the window can still be made from it.
  RegisterClassA(&wc);
  FrameWindow = CreateWindowExA(0, "ConfigurationFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 700, 500,
                                nullptr, nullptr, nullptr, nullptr);
  static RECT first{}, later{}, frame{};
  EXPECT_EQ(Run([](HWND sheet) {
              // Taken before any other page is shown, so it holds the place the first page gave
              // the sheet.
              GetWindowRect(sheet, &first);
              // Moved away, the sheet stays where it is when further pages are made.
              SetWindowPos(sheet, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
              ShowPage(sheet, Keyboard);
              ShowPage(sheet, Backups);
              GetWindowRect(sheet, &later);
              GetWindowRect(FrameWindow, &frame);
              pl3::ClickDialogButton(sheet, IDCANCEL);
            }),
            0);
  DestroyWindow(FrameWindow);
  // The sheet centres on this global, so it must not keep the handle of a destroyed window for
  // later tests.
  FrameWindow = nullptr;
  // Halving an odd sum drops a half, so the centres may differ by one pixel.
  EXPECT_NEAR((first.left + first.right) / 2, (frame.left + frame.right) / 2, 1);
  EXPECT_NEAR((first.top + first.bottom) / 2, (frame.top + frame.bottom) / 2, 1);
  EXPECT_EQ(later.left, 5);
  EXPECT_EQ(later.top, 5);
  EXPECT_EQ(later.right - later.left, first.right - first.left) << "the size is kept";
}

// ---- Keyboard ---------------------------------------------------------------------------

class KeyboardPage : public ConfigurationSheet {
 protected:
  // The third argument is a set of context bits, and the table holds one record per bit:
  // "edit.undo" with 1 | 2 | 32 has three. The base set-up comes first, and its tear-down frees
  // the tables.
  void SetUp() override {
    ConfigurationSheet::SetUp();
    AddCommand("view.item10", "Item 10", 1 | 32, kToolModeIdle, &Handler, 0);
    AddCommand("view.item2", "Item 2", 1, kToolModeIdle, &Handler, 0);
    AddCommand("edit.undo", "Undo", 1 | 2 | 32, kToolModeAny, &Handler, 0);
    AddCommand("tools.abc", "abc", 1, kToolModeIdle, &Handler, 0);
    AddCommand("edit.again", "Again", 2, kToolModeIdle, &Handler, 0);
    // Key 17 is Ctrl. Both commands get Ctrl+Z so that the page has a shared binding to report.
    SetCommandKeys2("edit.undo", 17, 'Z');
    SetCommandKeys2("edit.again", 17, 'Z');
    SetCommandKey(&LiveCommandTable, "view.item2", 'K');
    // The order matters: the menu index points at records, so the table must be sorted before the
    // index is built from it, and the index is sorted last.
    SortCommandTable();
    BuildCommandMenuIndex();
    SortCommandMenuIndex();
  }
};

std::vector<std::string> ListTexts(HWND page) {
  std::vector<std::string> texts;
  const int n = static_cast<int>(SendDlgItemMessageA(page, kCommandList, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[128] = {};
    // LB_GETTEXT takes no buffer size, so captions must stay below 128 characters.
    SendDlgItemMessageA(page, kCommandList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    texts.push_back(text);
  }
  return texts;
}

// Name and context are both needed, because one command can have several records. The pointer
// leads into the live table, so look the record up again after OK, which may have replaced or
// moved it.
const CommandRecord* LiveRecord(const char* name, std::uint32_t context) {
  for (std::uint32_t i = 0; i < LiveCommandTable.count; ++i)
    if (std::strcmp(LiveCommandTable.records[i].name, name) == 0 && LiveCommandTable.records[i].contextBit == context)
      return &LiveCommandTable.records[i];
  return nullptr;
}

TEST_F(KeyboardPage, ListsEachCommandOnceInNaturalCaptionOrderAndShowsItsKeys) {
  static std::vector<std::string> texts;
  static std::string firstKey, undoKey, undoShared, item2Shared;
  EXPECT_EQ(Run([](HWND sheet) {
              HWND page = ShowPage(sheet, Keyboard);
              texts = ListTexts(page);
              firstKey = Text(page, kCurrentKeyText);
              pl3::PickDialogListText(page, kCommandList, "Undo");
              undoKey = Text(page, kCurrentKeyText);
              undoShared = Text(page, kSharedWithText);
              pl3::PickDialogListText(page, kCommandList, "Item 2");
              item2Shared = Text(page, kSharedWithText);
              pl3::ClickDialogButton(sheet, IDCANCEL);
            }),
            0);
  // Numbers in captions count by value, so "Item 2" comes before "Item 10", and capitals come
  // before small letters, which puts "abc" last. "Undo" appears once in spite of its three
  // records.
  EXPECT_EQ(texts, (std::vector<std::string>{"Again", "Item 2", "Item 10", "Undo", "abc"}));
  EXPECT_EQ(firstKey, "Ctrl+Z") << "the first item is selected and shown";
  EXPECT_EQ(undoKey, "Ctrl+Z");
  EXPECT_EQ(undoShared, "edit.again");
  EXPECT_EQ(item2Shared, "");
}

TEST_F(KeyboardPage, ClearThenOkWritesTheCommandWithoutKeys) {
  EXPECT_EQ(RunPage(Keyboard,
                    [](HWND page) {
                      pl3::PickDialogListText(page, kCommandList, "Undo");
                      pl3::ClickDialogButton(page, kClearKeysButton);
                    }),
            1);
  const std::string file = AcceleratorsFile();
  // A command without keys still gets its line, with nothing after the equals sign. "edit.again"
  // keeps its own binding, written as hexadecimal key codes: 0x0011 is 17 and 0x005a is 'Z'.
  EXPECT_NE(file.find("edit.undo=\n"), std::string::npos) << file;
  EXPECT_NE(file.find("edit.again=0x0011,0x005a\n"), std::string::npos) << file;
  // Clearing acts on the command, so its record in every context must have lost the keys.
  for (std::uint32_t context : {1u, 2u, 32u}) {
    const CommandRecord* undo = LiveRecord("edit.undo", context);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->keyCount, 0u);
    EXPECT_EQ(undo->keyText, nullptr);
  }
}

TEST_F(KeyboardPage, ACapturedKeyIsBoundInTheCopyAndGoesLiveOnOk) {
  static std::string shown, shared;
  static const CommandRecord* liveWhileOpen = nullptr;
  // 99 cannot be mistaken for the expected 0 if the steps never ran or the record was not found.
  static std::uint32_t liveKeysWhileOpen = 99;
  EXPECT_EQ(RunPage(Keyboard,
                    [](HWND page) {
                      pl3::PickDialogListText(page, kCommandList, "Item 10");
                      HWND edit = GetDlgItem(page, kNewKeyEdit);
                      // The messages go to the edit in the order of a real key press. Ctrl has to
                      // be down before Z for the two to be taken as one combination.
                      SendMessageA(edit, WM_KEYDOWN, VK_CONTROL, 0);
                      SendMessageA(edit, WM_KEYDOWN, 'Z', 0);
                      SendMessageA(edit, WM_KEYUP, 'Z', 0);
                      SendMessageA(edit, WM_KEYUP, VK_CONTROL, 0);
                      shown = Text(page, kCurrentKeyText);
                      shared = Text(page, kSharedWithText);
                      liveWhileOpen = LiveRecord("view.item10", 1);
                      liveKeysWhileOpen = liveWhileOpen ? liveWhileOpen->keyCount : 99;
                    }),
            1);
  EXPECT_EQ(shown, "Ctrl+Z");
  EXPECT_EQ(shared, "edit.undo, edit.again") << "in table order";
  EXPECT_EQ(liveKeysWhileOpen, 0u) << "the live table waits for OK";
  // The list shows one entry for the command, yet its record for context 32 must have the new keys
  // as well, not only the one for context 1 read above.
  const CommandRecord* item10 = LiveRecord("view.item10", 32);
  ASSERT_NE(item10, nullptr);
  ASSERT_EQ(item10->keyCount, 2u);
  EXPECT_EQ(item10->keyCodes[1], 'Z');
  EXPECT_EQ(Str(item10->keyText), "Ctrl+Z");
  EXPECT_NE(AcceleratorsFile().find("view.item10=0x0011,0x005a\n"), std::string::npos);
  // The live table is in dispatch order again and its menu index is rebuilt.
  for (std::uint32_t i = 1; i < LiveCommandTable.count; ++i)
    EXPECT_LE(CompareCommandRecords(&LiveCommandTable.records[i - 1], &LiveCommandTable.records[i]), 0);
  // Each index entry holds a pointer to a record, so after OK has changed and sorted the table the
  // old pointers are of no use.
  for (std::uint32_t i = 0; i < CommandMenuIndexCount; ++i)
    EXPECT_GE(CommandMenuIndex[i].record, LiveCommandTable.records);
}

TEST_F(KeyboardPage, CancelLeavesTheLiveBindings) {
  EXPECT_EQ(Run([](HWND sheet) {
              HWND page = ShowPage(sheet, Keyboard);
              pl3::PickDialogListText(page, kCommandList, "Item 2");
              pl3::ClickDialogButton(page, kClearKeysButton);
              pl3::ClickDialogButton(sheet, IDCANCEL);
            }),
            0);
  const CommandRecord* item2 = LiveRecord("view.item2", 1);
  ASSERT_NE(item2, nullptr);
  // The clearing touched only the page's copy, which Cancel drops, so the live record still has
  // its key.
  EXPECT_EQ(Str(item2->keyText), "K");
}

}  // namespace
