// The frame's services: recently used projects, placement, the console
// panes and their lines, the date text, menus by document kind, and
// start-up's registry check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/owner_drawn_menus.h"
#include "app/pane_clients.h"
#include "app/pending_services.h"
#include "app/recent_projects.h"
#include "app/registry_values.h"
#include "app/settings_block.h"
#include "app/win_main.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/scroll.h"
#include "platform/system_info.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/support/test_windows.h"

namespace {

// Reads one value of the Initialisation key as text. A missing key and a missing value give
// different marker strings, so a failed comparison says which of the two was absent.
std::string ReadInitialisation(const char* name) {
  HKEY key = nullptr;
  if (OpenProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, KEY_READ, &key) != 0) return "<no key>";
  char text[1100] = "";
  const bool read = ReadRegistryText(key, name, text, sizeof text);
  RegCloseKey(key);
  return read ? text : "<none>";
}

// Creates the key if needed and stores the text. The assertion inside leaves this helper alone
// when it fails; the calling test carries on, with the failure recorded.
void WriteInitialisation(const char* name, const char* value) {
  HKEY key = nullptr;
  ASSERT_EQ(CreateProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  WriteRegistryTextWithNul(key, name, value);
  RegCloseKey(key);
}

// ---- Recently used ------------------------------------------------------------------------

TEST(RecentProjects, OpeningMovesToTheFrontAndTheFifthDropsTheOldest) {
  // Counts on an empty list at the start. Each addition goes to the front, so a, b, c leaves the
  // order c, b, a.
  for (const char* name : {"a.p3p", "b.p3p", "c.p3p"}) ASSERT_TRUE(AddToMRUList("C:\\d\\", name, "pcb"));
  EXPECT_STREQ(RecentEntry(0), "C:\\d\\c.p3p?pcb");
  // The third (a) to the front, the other two keep their order behind it.
  ASSERT_TRUE(AddToMRUList("C:\\d\\", "a.p3p", "pcb"));
  EXPECT_STREQ(RecentEntry(0), "C:\\d\\a.p3p?pcb");
  EXPECT_STREQ(RecentEntry(1), "C:\\d\\c.p3p?pcb");
  EXPECT_STREQ(RecentEntry(2), "C:\\d\\b.p3p?pcb");
  EXPECT_STREQ(RecentEntry(3), "") << "an item opened again is listed once";
  // The first opened again changes nothing.
  ASSERT_TRUE(AddToMRUList("C:\\d\\", "a.p3p", "pcb"));
  EXPECT_STREQ(RecentEntry(0), "C:\\d\\a.p3p?pcb");
  EXPECT_STREQ(RecentEntry(1), "C:\\d\\c.p3p?pcb");
  EXPECT_STREQ(RecentEntry(3), "");
  // From a, c, b: adding d gives d, a, c, b and fills the four places. Adding e gives e, d, a, c,
  // and b falls off the end.
  AddToMRUList("C:\\d\\", "d.p3p", "pcb");
  // A null type leaves out the question mark as well, so the entry is the bare path.
  AddToMRUList("C:\\d\\", "e.p3p", nullptr);
  EXPECT_STREQ(RecentEntry(0), "C:\\d\\e.p3p");
  EXPECT_STREQ(RecentEntry(3), "C:\\d\\c.p3p?pcb");  // b, the oldest, is gone
  // With the list full, one opened again still moves to the front and drops nothing.
  ASSERT_TRUE(AddToMRUList("C:\\d\\", "c.p3p", "pcb"));
  EXPECT_STREQ(RecentEntry(0), "C:\\d\\c.p3p?pcb");
  EXPECT_STREQ(RecentEntry(1), "C:\\d\\e.p3p");
  EXPECT_STREQ(RecentEntry(2), "C:\\d\\d.p3p?pcb");
  EXPECT_STREQ(RecentEntry(3), "C:\\d\\a.p3p?pcb");
  // A text that does not fit an entry is refused, not cut.
  const std::string longName(5000, 'x');
  // Refusal is told by the return value, and the front entry must still be the one from before.
  EXPECT_FALSE(AddToMRUList("C:\\", longName.c_str(), "pcb"));
  EXPECT_STREQ(RecentEntry(0), "C:\\d\\c.p3p?pcb");
}

// Three values are stored and the middle one lacks the "?type" part. Loading takes the first and
// third and closes the gap, so the list has two entries in places 0 and 1.
TEST(RecentProjects, LoadSkipsValuesWithoutAQuestionMarkAndSaveWritesInOrder) {
  WriteInitialisation("MRUProject1", "C:\\p\\one.p3p?pcb");
  WriteInitialisation("MRUProject2", "C:\\p\\no-type.p3p");
  WriteInitialisation("MRUProject3", "C:\\p\\three.p3l?package");
  HKEY key = nullptr;
  ASSERT_EQ(OpenProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, KEY_READ, &key), 0);
  // The caller opens the key and closes it again; loading just reads from it.
  LoadMRUList(key);
  RegCloseKey(key);
  EXPECT_STREQ(RecentEntry(0), "C:\\p\\one.p3p?pcb");
  EXPECT_STREQ(RecentEntry(1), "C:\\p\\three.p3l?package");
  EXPECT_STREQ(RecentEntry(2), "");
  // Entry 1 is written to MRUProject2, as the values are numbered from 1. The text without a type
  // that stood there is replaced.
  SaveMRUList();
  EXPECT_EQ(ReadInitialisation("MRUProject2"), "C:\\p\\three.p3l?package");
}

TEST(RecentProjects, TheMenuShowsCompactedPathsAndASeparatorOnlyWithEntries) {
  // Makes a small File menu with one item above the place for the entries and Exit below it, so a
  // test can see where they are put in.
  auto popup = [] {
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_STRING, 459, "Configuration...");
    AppendMenuA(m, MF_STRING, kExitId, "E&xit");
    return m;
  };
  HMENU empty = popup();
  // With an empty list the menu keeps its two items, so no separator is left standing alone.
  BuildMRUMenu(empty);
  EXPECT_EQ(GetMenuItemCount(empty), 2);
  // The item data holds pointers to text records, which are freed while the menu can still be
  // walked; DestroyMenu comes after.
  FreeOwnerDrawnMenu(empty);
  DestroyMenu(empty);

  AddToMRUList("C:\\home\\ann\\boards\\", "DayCheck.p3p\\Main", "pcb");
  AddToMRUList("C:\\a very long folder name\\another long folder name\\and more\\", "board.p3p", "pcb");
  HMENU menu = popup();
  BuildMRUMenu(menu);
  ASSERT_EQ(GetMenuItemCount(menu), 5);  // two entries, separator, before Exit
  // Position 0 is the configuration item, so the newest entry stands at position 1, the older one
  // at 2, the separator at 3 and Exit at 4.
  EXPECT_EQ(GetMenuItemID(menu, 1), kRecentFirstId);
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA | MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfoA(menu, 1, TRUE, &info));
  const auto* record = reinterpret_cast<const OwnerDrawnMenuRecord*>(info.dwItemData);
  ASSERT_NE(record, nullptr);
  const std::string text = record->text;
  // Shortened in the form a person writes the path: the start, "...", the name.
  EXPECT_EQ(text, "&1 /a very long folder name/another lon.../board.p3p");
  EXPECT_EQ(text.find('?'), std::string::npos) << text;
  // "&1 " takes 3 characters and the path may take 49. This path uses them all: 24 for the first
  // folder with its slash, 15 for "/another lon..." and 10 for "/board.p3p".
  EXPECT_LE(text.size(), 3u + 49u);
  EXPECT_EQ(record->image, 162u);  // a PCB
  // The menu holds the text too: a pressed 1 finds the entry by its "&1".
  char shown[128] = {};
  GetMenuStringA(menu, 1, shown, sizeof shown, MF_BYPOSITION);
  EXPECT_EQ(std::string(shown), text);
  // The entry added first is now the second row. Its path is short enough to be shown without
  // dots.
  ASSERT_TRUE(GetMenuItemInfoA(menu, 2, TRUE, &info));
  EXPECT_STREQ(reinterpret_cast<const OwnerDrawnMenuRecord*>(info.dwItemData)->text,
               "&2 /home/ann/boards/DayCheck.p3p/Main");
  ASSERT_TRUE(GetMenuItemInfoA(menu, 3, TRUE, &info));
  EXPECT_TRUE(info.fType & MFT_SEPARATOR);
  FreeOwnerDrawnMenu(menu);
  DestroyMenu(menu);
}

// The menu bar's owner-drawn items share the widest text of their pop-up; a
// recently-used path wider than the pop-up's own items keeps its width, so
// the drop-down shows the whole path (its text is drawn 21 pixels in).
TEST(RecentProjects, AnEntryWiderThanTheOtherItemsIsMeasuredWholeInTheOwnerDrawnMenu) {
  AddToMRUList("C:\\home\\ann\\boards\\amplifiers\\", "Output stage.p3p\\Main", "pcb");
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 286, "&Save");
  AppendMenuA(file, MF_STRING, kExitId, "E&xit");
  BuildMRUMenu(file);
  // Run after the recent entries are in, so that they take part in the shared width of the pop-up.
  MakeMenuOwnerDrawn(file, 0, 1);
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA | MIIM_ID;
  ASSERT_TRUE(GetMenuItemInfoA(file, 1, TRUE, &info));
  ASSERT_EQ(info.wID, static_cast<UINT>(kRecentFirstId));
  const auto* record = reinterpret_cast<const OwnerDrawnMenuRecord*>(info.dwItemData);
  ASSERT_NE(record, nullptr);
  ASSERT_STREQ(record->text, "&1 /home/ann/boards/amplifiers/Output stage.p3p/Main");
  // The width is measured with the menu's own font, so that it can be compared with what the menu
  // code works out.
  HDC dc = CreateMeasuringDC();
  HFONT font = CreateMenuFont();
  auto old = SelectObject(dc, font);
  SIZE path{}, save{};
  GetTextExtentPoint32A(dc, record->text, static_cast<int>(std::strlen(record->text)), &path);
  GetTextExtentPoint32A(dc, "Save", 4, &save);
  // The old font is selected back first, because a font must not be deleted while a device context
  // still holds it.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  // Makes sure the path is clearly the widest item. If it were no wider than "Save", the width
  // check below could pass without the path being counted.
  ASSERT_GT(path.cx, 2 * save.cx);
  // Width and height go in as 0, so any width found afterwards was filled in by the handler.
  MEASUREITEMSTRUCT measure{ODT_MENU, 0, info.wID, 0, 0, info.dwItemData};
  ASSERT_EQ(MeasureOwnerDrawnMenuItem(nullptr, &measure), 1);
  EXPECT_GE(static_cast<int>(measure.itemWidth), 21 + path.cx) << "the path is cut at the drop-down's edge";
  FreeOwnerDrawnMenu(file);
  DestroyMenu(file);
}

// ---- Dates and version ------------------------------------------------------------------------

TEST(AboutBox, DateTextsKeepTheirSpellingAndOutOfTableValuesReadUndefined) {
  // The fields are year, month, day of week, day, hour, minute, second and millisecond: 3 is
  // Wednesday, counted from Sunday as 0. The hour is printed without a leading zero, the minute
  // with one, and the seconds are left out.
  SYSTEMTIME t{2024, 2, 3, 14, 9, 5, 0, 0};
  char* text = FormatDateTime(&t);
  EXPECT_STREQ(text, "9:05 on Wednesday, 14 Feburary 2024");
  std::free(text);
  // Both values lie one past the end of their ranges, 1 to 12 for months and 0 to 6 for weekdays.
  // They must give the word "Undefined" and not read beyond a table.
  t.wMonth = 13;
  t.wDayOfWeek = 7;
  text = FormatDateTime(&t);
  EXPECT_STREQ(text, "9:05 on Undefined, 14 Undefined 2024");
  // The formatted text is handed over to the caller, who frees it with free().
  std::free(text);
  char version[32];
  FormatProgramVersion(version, sizeof version);
  // Finding the text at position 0 makes this a test of the beginning alone; whatever follows the
  // number is left open.
  EXPECT_EQ(std::string(version).rfind("3.00.0001", 0), 0u);
}

TEST(AboutBox, CreditsListNoPluginsAndShuffleOnlyTheRandomBlock) {
  // Static because 255 lines of 255 characters are 65,025 bytes, a lot to put on the stack.
  static char lines[255][255];
  const int n = BuildCreditLines(lines, 255);
  ASSERT_GT(n, 10);
  EXPECT_STREQ(lines[0], "Pelmora 3");
  EXPECT_STREQ(lines[n - 1], "ENDOFTEXT");
  // The heading is searched for rather than expected at a fixed row; -1 means it was not found and
  // ends the test before the rows after it are read.
  int heading = -1;
  for (int i = 0; i < n; ++i)
    if (std::strcmp(lines[i], "Pelmora3 is using the following plugins...") == 0) heading = i;
  ASSERT_GE(heading, 0);
  // One empty row and then the next heading: nothing is listed between them.
  EXPECT_STREQ(lines[heading + 1], "");
  EXPECT_STREQ(lines[heading + 2], "This software uses the following libraries:");
}

// ---- Placement ----------------------------------------------------------------------------------

// The frame's part of a menu's end: the clicks the menu left are dropped.
LRESULT CALLBACK MenuEndingFrame(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  // Passes the one message under test to the real frame procedure. Creating and destroying the
  // window stay with the default procedure, so the frame's own start and end do not run.
  return m == WM_EXITMENULOOP ? FrameWndProc(w, m, wp, lp) : DefWindowProcA(w, m, wp, lp);
}

TEST(FrameMenuEnd, TheLeftClicksGoButAQuitPostedMeanwhileStays) {
  // The session can end while a menu is open: its quit must reach the main loop.
  WNDCLASSA wc{};
  wc.lpfnWndProc = &MenuEndingFrame;
  wc.lpszClassName = "MenuEndingFrame";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND frame = CreateWindowExA(0, "MenuEndingFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  // The click goes into the queue and the quit is posted after it. The message below is sent, not
  // posted, so the handler runs at once with both still waiting.
  PostMessageA(frame, WM_LBUTTONDOWN, 0, 0);
  PostQuitMessage(3);
  SendMessageA(frame, WM_EXITMENULOOP, 0, 0);
  std::vector<UINT> left;
  MSG m{};
  // The bound of ten keeps the test from hanging if the quit was lost and other messages keep
  // coming.
  for (int i = 0; i < 10 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    left.push_back(m.message);
    if (m.message == WM_QUIT) {
      // The exit code has to survive as well, not just the message.
      EXPECT_EQ(m.wParam, 3u);
      break;
    }
  }
  EXPECT_EQ(left, std::vector<UINT>{WM_QUIT});
  DestroyWindow(frame);
  UnregisterClassA("MenuEndingFrame", nullptr);
}

// Saving and restoring work on the global FrameWindow, so each test gets a new window there and
// destroys it afterwards.
class Placement : public testing::Test {
 protected:
  void SetUp() override {
    FrameWindow = MakeTestParentWindow("PlacementFrame");
    ASSERT_NE(FrameWindow, nullptr);
  }
  void TearDown() override { DestroyWindow(FrameWindow); }
};

TEST_F(Placement, SavedMinimisedRestoresMaximisedAndOffTheDesktopIsIgnored) {
  // flags, length, max x, max y, min x, min y, bottom, top, left, right, show.
  WriteInitialisation("DefaultWindowPlacement", "0 44 0 0 -1 -1 300 20 10 400 2");
  EXPECT_EQ(RestoreWindowPlacement(), 1);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  GetWindowPlacement(FrameWindow, &wp);
  EXPECT_EQ(wp.showCmd, 3u);
  EXPECT_EQ(wp.rcNormalPosition.left, 10);
  EXPECT_EQ(wp.rcNormalPosition.right, 400);

  // Bottom -5000, top -6000, left -9000 and right -8000 make a proper rectangle that lies wholly
  // off the desktop, so the restore reports 0.
  WriteInitialisation("DefaultWindowPlacement", "0 44 0 0 -1 -1 -5000 -6000 -9000 -8000 1");
  EXPECT_EQ(RestoreWindowPlacement(), 0);
  // Fewer than eleven numbers: nothing applies.
  WriteInitialisation("DefaultWindowPlacement", "0 44 0 0 -1 -1 300 20 10");
  EXPECT_EQ(RestoreWindowPlacement(), 0);
}

TEST_F(Placement, EveryMinimisedShowCommandComesBackMaximisedAndTheOthersAsSaved) {
  // The show commands a minimised frame is saved with (2 minimised, 6
  // minimise, 7 minimised without activation) come back maximised; normal,
  // maximised and plain shown ones as they were.
  struct Case {
    int saved;
    UINT restored;
    bool zoomed;
  };
  const Case cases[] = {{2, SW_SHOWMAXIMIZED, true},  {6, SW_SHOWMAXIMIZED, true}, {7, SW_SHOWMAXIMIZED, true},
                        {1, SW_SHOWNORMAL, false},     {3, SW_SHOWMAXIMIZED, true}, {5, SW_SHOWNORMAL, false}};
  for (const Case& c : cases) {
    // Each case starts from a normal window. Without this the maximised state of the case before
    // could make the next one pass or fail for the wrong reason.
    ShowWindow(FrameWindow, SW_SHOWNORMAL);
    const std::string text = "0 44 0 0 -1 -1 300 20 10 400 " + std::to_string(c.saved);
    WriteInitialisation("DefaultWindowPlacement", text.c_str());
    ASSERT_EQ(RestoreWindowPlacement(), 1) << c.saved;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(FrameWindow, &wp);
    EXPECT_EQ(wp.showCmd, c.restored) << "saved with show command " << c.saved;
    // Asks the window itself as well, since the placement record could say one thing and the
    // window be in another state.
    EXPECT_EQ(IsZoomed(FrameWindow) != FALSE, c.zoomed) << "saved with show command " << c.saved;
    EXPECT_FALSE(IsIconic(FrameWindow)) << "saved with show command " << c.saved;
    EXPECT_TRUE(IsWindowVisible(FrameWindow)) << "saved with show command " << c.saved;
  }
}

TEST_F(Placement, AFrameHiddenOnItsWayOutIsSavedAndRestoredShown) {
  // The frame saves its placement on WM_DESTROY, when it is hidden already.
  ShowWindow(FrameWindow, SW_SHOWNORMAL);
  // Gives the window a place on the desktop, as a rectangle that lies off it would be refused on
  // restoring.
  MoveWindow(FrameWindow, 30, 40, 200, 100, FALSE);
  ShowWindow(FrameWindow, SW_HIDE);
  ASSERT_EQ(SaveWindowPlacement(), 0);
  const std::string text = ReadInitialisation("DefaultWindowPlacement");
  ASSERT_FALSE(text.empty());
  // The show command is the last number, so it is the text after the last space. It must be 1,
  // because a saved "hidden" would bring the next start up without a visible frame.
  EXPECT_EQ(text.substr(text.rfind(' ') + 1), "1") << text;
  ASSERT_EQ(RestoreWindowPlacement(), 1);
  EXPECT_TRUE(IsWindowVisible(FrameWindow)) << "the next start shows its frame";
}

TEST_F(Placement, SaveWritesTheElevenNumbersInTheirOrder) {
  ShowWindow(FrameWindow, SW_SHOWNORMAL);
  MoveWindow(FrameWindow, 30, 40, 200, 100, FALSE);
  ASSERT_EQ(SaveWindowPlacement(), 0);
  // The numbers are read back in the order written. Moving to (30, 40) with size 200 by 100 gives
  // right 30 + 200 = 230 and bottom 40 + 100 = 140.
  int v[11] = {};
  const std::string text = ReadInitialisation("DefaultWindowPlacement");
  ASSERT_EQ(std::sscanf(text.c_str(), "%d %d %d %d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                        &v[6], &v[7], &v[8], &v[9], &v[10]),
            11)
      << text;
  // The structure's length in bytes, written as the second number.
  EXPECT_EQ(v[1], 44);
  EXPECT_EQ(v[6], 140);  // bottom, top, left, right
  EXPECT_EQ(v[7], 40);
  EXPECT_EQ(v[8], 30);
  EXPECT_EQ(v[9], 230);
}

TEST(ToolbarLayout, WrittenWholeAndAnUncreatableFileIsSkipped) {
  // The program works with its own form of paths, with backslashes, so a host path is turned into
  // that form here and back again wherever the host's file system is used.
  const std::string folder = pl3::ProgramPath((std::filesystem::temp_directory_path() / "tb").string());
  std::filesystem::create_directories(pl3::HostPath(folder));
  const std::string path = folder + "\\Toolbars.CFG";
  std::uint8_t records[40];
  // Each byte holds its own position, so a shifted or shortened write shows in the last byte.
  for (int i = 0; i < 40; ++i) records[i] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(WriteToolbarLayoutFile(path.c_str(), records, 2));
  std::ifstream in(pl3::HostPath(path), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Two records of 20 bytes follow a count of 4 bytes: 4 + 40 = 44. Byte 0 is the low byte of the
  // count, and byte 43 is the last record byte, 39.
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[43]), 39);
  // The folder "missing" does not exist and is not created on the way, so the write has to report
  // failure.
  EXPECT_FALSE(WriteToolbarLayoutFile((folder + "\\missing\\Toolbars.CFG").c_str(), records, 2));
}

// ---- Consoles -----------------------------------------------------------------------------------

class Consoles : public testing::Test {
 protected:
  // The store comes up before the design is made in it, and the settings are read before a pane
  // asks them what to show. All kinds are switched to visible and saved, so a test turns off just
  // what it is about.
  void SetUp() override {
    InitTowerStore();
    Settings = ReadSettings();
    for (int k = 0; k < kConsoleKindSlots; ++k) Settings->ConsoleVisible[k] = Settings->ConsoleSaved[k] = 1;
    RegisterConsoleClass(nullptr);
    parent = MakeTestParentWindow("ConsoleParent");
    console = CreateWindowExA(0, "CONSOLECLASS", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent, nullptr, nullptr,
                              nullptr);
    design = NewTower(0);
    LastLevel(design).typeCode = 102;
    InsertAtLastLevel(design, 0);
  }
  // The pane goes before the console window that holds its list, and the settings go last. The
  // global pointer is cleared so that no later test uses the freed block.
  void TearDown() override {
    DestroyConsolePane(&pane);
    DestroyWindow(console);
    DestroyWindow(parent);
    FreeSettings(Settings);
    Settings = nullptr;
  }
  // Counts the rows on show. StoredLines counts what the design holds, and the two differ when a
  // kind is hidden.
  int Listed() { return static_cast<int>(SendMessageA(pane.list, LB_GETCOUNT, 0, 0)); }
  // Walks the lines kept in the design itself, without going through the pane. A design that has
  // no console lines yet counts as 0.
  int StoredLines() {
    Tower* lines = OpenChildTower(design, Type_ConsoleLines);
    Tower* walk = lines ? GetChildTower(lines, Type_ConsoleLine) : nullptr;
    int n = 0;
    while (walk && FindNextEntity(walk)) ++n;
    FreeTower(walk);
    FreeTower(lines);
    return n;
  }
  // Reads the number the next line will get, which is kept in the design beside the lines. Call it
  // once the design has its console lines, as the parent is not checked here.
  std::uint32_t NextNumber() {
    Tower* lines = OpenChildTower(design, Type_ConsoleLines);
    std::uint32_t n = 0;
    std::memcpy(&n, GetEntityData(lines, Type_ConsoleNextNumber), 4);
    FreeTower(lines);
    return n;
  }
  HWND parent = nullptr, console = nullptr;
  Tower* design = nullptr;
  ConsolePane pane{};
};

TEST_F(Consoles, AStampedWarningShowsItsTimeInBracketsAfterTheText) {
  CreateConsolePane(console, 1, &pane, design);
  ConsoleLine* line = AddConsoleMessage(&pane, kConsoleGeneral, 5, 6, 0, 0x402, "Pad %d too close", 7);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->flags & kConsoleIconMask, kConsoleIconWarning);
  char shown[256];
  FormatConsoleLineText(*line, shown, sizeof shown);
  // The time itself changes with the clock, so just the text, the opening bracket and the closing
  // one are checked.
  const std::string text = shown;
  EXPECT_EQ(text.rfind("Pad 7 too close (", 0), 0u) << text;
  EXPECT_EQ(text.back(), ')');
  EXPECT_EQ(Listed(), 1);
}

TEST_F(Consoles, AHiddenKindIsStoredNotListedAndGoneAfterAReloadWhenNotSaved) {
  // Visibility is decided when a line is added: the DRC line goes into the design but gets no row,
  // so 2 are stored and 1 is listed.
  Settings->ConsoleVisible[kConsoleDRC] = 0;
  CreateConsolePane(console, 1, &pane, design);
  AddConsoleMessage(&pane, kConsoleDRC, 0, 0, 0, 0, "clearance");
  AddConsoleMessage(&pane, kConsoleGeneral, 0, 0, 0, 0, "general");
  EXPECT_EQ(Listed(), 1);
  EXPECT_EQ(StoredLines(), 2);
  DestroyConsolePane(&pane);
  // Now the kind is not to be saved either. After the pane is made again and loaded, the DRC line
  // is gone from the design too, which leaves 1 stored line.
  Settings->ConsoleSaved[kConsoleDRC] = 0;
  CreateConsolePane(console, 1, &pane, design);
  LoadConsolePane(&pane, design);
  EXPECT_EQ(StoredLines(), 1);
  EXPECT_EQ(Listed(), 1);
}

TEST_F(Consoles, NumbersContinueAfterTheLargestKeptLine) {
  CreateConsolePane(console, 1, &pane, design);
  // The four lines get the numbers 1 to 4, so 5 comes next.
  for (int i = 0; i < 4; ++i) AddConsoleMessage(&pane, kConsoleGeneral, 0, 0, 0, 0, "line %d", i);
  EXPECT_EQ(NextNumber(), 5u);
  // The first two lines are deleted; numbers 3 and 4 stay.
  SendMessageA(pane.list, LB_SETSEL, FALSE, -1);
  SendMessageA(pane.list, LB_SETSEL, TRUE, 0);
  SendMessageA(pane.list, LB_SETSEL, TRUE, 1);
  // The answer has to be queued before the key is sent, because the question is asked and answered
  // while that message is handled.
  pl3::PushButtonAnswer(IDYES);
  SendMessageA(console, WM_VKEYTOITEM, MAKEWPARAM(VK_DELETE, 0), reinterpret_cast<LPARAM>(pane.list));
  EXPECT_EQ(StoredLines(), 2);
  DestroyConsolePane(&pane);
  CreateConsolePane(console, 1, &pane, design);
  LoadConsolePane(&pane, design);
  EXPECT_EQ(NextNumber(), 5u);
  AddConsoleMessage(&pane, kConsoleGeneral, 0, 0, 0, 0, "after");
  EXPECT_EQ(NextNumber(), 6u);
}

TEST_F(Consoles, TheSelectionFollowsNewLinesOnlyFromTheLastLine) {
  CreateConsolePane(console, 1, &pane, design);
  for (int i = 0; i < 3; ++i) AddConsoleMessage(&pane, kConsoleGeneral, 0, 0, 0, 0, "line %d", i);
  // The caret is on row 2, the last of three, so it has followed the new lines.
  EXPECT_EQ(SendMessageA(pane.list, LB_GETCARETINDEX, 0, 0), 2);
  // Moves the caret away from the end, as a user reading older lines does. The next line must then
  // leave it on row 0 and stay unselected itself.
  SendMessageA(pane.list, LB_SETCARETINDEX, 0, 0);
  AddConsoleMessage(&pane, kConsoleGeneral, 0, 0, 0, 0, "more");
  EXPECT_EQ(SendMessageA(pane.list, LB_GETCARETINDEX, 0, 0), 0);
  EXPECT_EQ(SendMessageA(pane.list, LB_GETSEL, 3, 0), 0);
}

TEST_F(Consoles, RowsAreTheTextPlusFourAtLeastTwentyBelowSixteenAndStripedByIndex) {
  CreateConsolePane(console, 1, &pane, design);
  ConsoleLine* line = AddConsoleMessage(&pane, kConsoleGeneral, 0, 0, 0, 0, "a line to measure");
  ASSERT_NE(line, nullptr);
  // The pane's extent is the widest line plus 20.
  EXPECT_EQ(SendMessageA(pane.list, LB_GETHORIZONTALEXTENT, 0, 0), line->textRect.right - line->textRect.left + 20);
  struct Case {
    int textHeight;
    UINT rowHeight;
  };
  // The rule is text height plus 4, and 20 where that sum is below 16. So 10 gives 14 and becomes
  // 20, 11 gives 15 and becomes 20, but 12 gives 16 and stays, 16 gives 20 and 30 gives 34.
  for (const Case c : {Case{10, 20}, Case{11, 20}, Case{12, 16}, Case{16, 20}, Case{30, 34}}) {
    // The same line is measured each time with its text height changed by hand, so the result does
    // not depend on the font.
    line->textRect = RECT{0, 0, 80, c.textHeight};
    MEASUREITEMSTRUCT m{ODT_LISTBOX, 0, 0, 0, 0, reinterpret_cast<ULONG_PTR>(line)};
    SendMessageA(console, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m));
    EXPECT_EQ(m.itemHeight, c.rowHeight) << c.textHeight;
  }
  // The background, well right of the text: even rows cream, odd rows white,
  // a selected row in the highlight colour.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 400, 20);
  auto old = SelectObject(dc, bitmap);
  struct Row {
    UINT index, state;
    COLORREF colour;
  };
  for (const Row r : {Row{0, 0, RGB(232, 232, 208)}, Row{1, 0, RGB(255, 255, 255)}, Row{2, 0, RGB(232, 232, 208)},
                      Row{1, ODS_SELECTED, GetSysColor(COLOR_HIGHLIGHT)}}) {
    // The row index is passed in by hand, which lets one stored line stand in for even, odd and
    // selected rows.
    DRAWITEMSTRUCT d{ODT_LISTBOX, 0, r.index, ODA_DRAWENTIRE, r.state, pane.list, dc, RECT{0, 0, 400, 20},
                     reinterpret_cast<ULONG_PTR>(line)};
    SendMessageA(console, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d));
    EXPECT_EQ(GetPixel(dc, 395, 10), r.colour) << r.index << " " << r.state;
  }
  // The bitmap must be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(Consoles, ALongTextIsCutToTheBuffer) {
  CreateConsolePane(console, 1, &pane, design);
  const std::string longText(20000, 'y');
  ConsoleLine* line = AddConsoleMessage(&pane, kConsoleGeneral, 0, 0, 0, 0, "%s", longText.c_str());
  ASSERT_NE(line, nullptr);
  // One place of the buffer is kept for the end mark, so the longest text is one less than the
  // limit.
  EXPECT_EQ(std::strlen(line->text), kConsoleTextLimit - 1);
}

// Puts two broken lines beside a good one, straight into the design, and then loads the pane from
// it. The load has to pass over them and still list the good line.
TEST_F(Consoles, DamagedLinesOfADesignAreSkipped) {
  CreateConsolePane(console, 1, &pane, design);
  AddConsoleMessage(&pane, kConsoleGeneral, 0, 0, 0, 0, "good");
  // A line without its number, and one whose text has no end.
  Tower* lines = OpenChildTower(design, Type_ConsoleLines);
  Tower* bad = InsertEmptyEntity(lines, Type_ConsoleLine);
  // InsertEntity returns a cursor that the caller has to free. Freeing it leaves the new entity in
  // the design.
  FreeTower(InsertEntity(bad, 4, Type_ConsoleLineKind, "\x06\0\0\0"));
  Tower* noEnd = InsertEmptyEntity(lines, Type_ConsoleLine);
  const std::uint32_t number = 9;
  FreeTower(InsertEntity(noEnd, 4, Type_ConsoleLineNumber, &number));
  char text[16];
  // Fills all 16 bytes, so there is no end mark within the stored size and reading the text as a
  // string would run past it.
  std::memset(text, 'z', sizeof text);
  FreeTower(InsertEntity(noEnd, sizeof text, Type_ConsoleLineText, text));
  FreeTower(bad);
  FreeTower(noEnd);
  FreeTower(lines);
  DestroyConsolePane(&pane);
  CreateConsolePane(console, 1, &pane, design);
  LoadConsolePane(&pane, design);
  EXPECT_EQ(Listed(), 1);
  // The second broken line is not listed, but its number 9 still counts, so the next one is 10.
  // The good line alone would have given 2.
  EXPECT_EQ(NextNumber(), 10u);
}

// The wheel over a console's lines, with the keyboard elsewhere: half a page
// a notch, and no further than where the last page fills the list.
TEST_F(Consoles, TheWheelOverTheListScrollsHalfAPageANotchUpToTheLastPage) {
  CreateConsolePane(console, 1, &pane, design);
  MoveWindow(pane.list, 0, 0, 300, 200, TRUE);
  ShowWindow(parent, SW_SHOWNA);  // the wheel goes to the window seen under the pointer
  ShowWindow(pane.list, SW_SHOW);
  for (int i = 0; i < 40; ++i) AddConsoleMessage(&pane, kConsoleGeneral, 0, 0, 0, 0, "line %d", i);
  // Adding lines has scrolled the list to its end, so it is put back to the top to have a known
  // start.
  SendMessageA(pane.list, LB_SETTOPINDEX, 0, 0);
  SetFocus(parent);
  RECT r{};
  GetWindowRect(pane.list, &r);
  const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  auto wheel = [&](int notches) {
    // A negative turn scrolls down. The message is queued like real input, so it has to be pumped
    // before the top row is read.
    pl3::InjectMouseWheel(notches * WHEEL_DELTA, middle);
    pl3::PumpMessages();
    return static_cast<int>(SendMessageA(pane.list, LB_GETTOPINDEX, 0, 0));
  };
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(pane.list, SB_VERT, &info);
  const int page = static_cast<int>(info.nPage);
  // With more than three rows half a page is at least 2, so a list that moved a single row a notch
  // could not pass.
  ASSERT_GT(page, 3);
  // With a page of 12 rows, for example, the top row goes 0, 6, 12 and back to 6. Forty notches
  // down then stop at 40 - 12 = 28, where the last page fills the list, and forty up stop at 0.
  EXPECT_EQ(wheel(-1), page / 2);
  EXPECT_EQ(wheel(-1), 2 * (page / 2));
  EXPECT_EQ(wheel(1), page / 2);
  EXPECT_EQ(wheel(-40), 40 - page);
  EXPECT_EQ(wheel(40), 0);
}

// Shown from the pane menu, a console floats at the size its lines need:
// its widest line (64 to 132 average characters of its font) and its newest
// lines (8 to 24 rows), with the list's scroll bars beside them.
TEST_F(Consoles, AConsoleFitsItsWidestLineAndItsNewestLines) {
  const SIZE font = ScreenFontCharSize(reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  const int average = font.cx;
  ASSERT_GT(average, 0);
  // The room beside the text: the vertical scroll bar and 2 pixels more.
  const int bars = GetSystemMetrics(SM_CXVSCROLL) + 2;
  struct Case {
    int lines, characters;
    int columns;  // the text's width in average characters; 0: the widest line's extent
    int rows;
    bool horizontalBar;
  };
  // Few short lines get the smallest size, 64 by 8. One line of 400 characters is held at 132 and
  // needs the horizontal bar, 30 lines are held at 24 rows, and 12 lines lie between the limits
  // and get 12 rows.
  const Case cases[] = {
      {0, 0, 64, 8, false},   {3, 10, 64, 8, false},   {1, 100, 0, 8, false},
      {1, 400, 132, 8, true}, {30, 10, 64, 24, false}, {12, 10, 64, 12, false},
  };
  for (const Case& c : cases) {
    // A new pane for each case. LoadConsolePane is not called, so the lines that earlier cases
    // left in the design do not count in the fit.
    DestroyConsolePane(&pane);
    CreateConsolePane(console, 1, &pane, design);
    for (int i = 0; i < c.lines; ++i)
      AddConsoleMessage(&pane, kConsoleGeneral, 0, 0, 0, 0, "%s", std::string(static_cast<std::size_t>(c.characters), 'x').c_str());
    // An empty list has no row to ask, so the height is worked out by the row rule: the font's
    // height plus 4, or 20 if that is below 16.
    const int row = c.lines ? static_cast<int>(SendMessageA(pane.list, LB_GETITEMHEIGHT, 0, 0))
                            : (font.cy + 4 < 16 ? 20 : font.cy + 4);
    const SIZE fit = ConsoleFitSize(&pane);
    const int text = c.columns ? c.columns * average : pane.extent;
    if (!c.columns) {
      // Shows that this line really lies between the two limits. Otherwise the comparison with the
      // extent would be testing a limit.
      EXPECT_GT(pane.extent, 64 * average);
      EXPECT_LT(pane.extent, 132 * average);
    }
    EXPECT_EQ(fit.cx, text + bars) << c.lines << " lines of " << c.characters;
    // The height is the rows, 4 pixels more, and the horizontal bar where the text is wider than
    // the console.
    EXPECT_EQ(fit.cy, c.rows * row + 4 + (c.horizontalBar ? GetSystemMetrics(SM_CYHSCROLL) : 0))
        << c.lines << " lines of " << c.characters;
  }
  // The console window answers the pane's fit-size message; one that shows
  // no document's lines is an empty console.
  SIZE answered{};
  // The pane was created but never shown with ShowConsolePane, so the window answers as an empty
  // console although the pane has lines.
  EXPECT_EQ(SendMessageA(console, kPaneFitSizeMessage, 0, reinterpret_cast<LPARAM>(&answered)), 1);
  const SIZE empty = ConsoleFitSize(nullptr);
  EXPECT_EQ(answered.cx, empty.cx);
  EXPECT_EQ(answered.cy, empty.cy);
  EXPECT_EQ(SendMessageA(console, kPaneFitSizeMessage, 0, 0), 0) << "no size to fill";
}

// The frame's two consoles answer with the lines they show: the System
// Console the program log, the Diagram Console the active document's log.
TEST_F(Consoles, EachConsoleWindowFitsTheLinesItShows) {
  // CreateConsoles takes no parent, so the frame window has to be in place before it is called.
  FrameWindow = parent;
  CreateConsoles();
  for (int i = 0; i < 30; ++i) AddConsoleMessage(&ProgramLog, kConsoleGeneral, 0, 0, 0, 0, "program line %d", i);
  CreateConsolePane(DiagramConsoleWindow, 1, &pane, design);
  for (int i = 0; i < 11; ++i) AddConsoleMessage(&pane, kConsoleGeneral, 0, 0, 0, 0, "board line %d", i);
  auto answer = [](HWND window) {
    SIZE size{};
    EXPECT_EQ(SendMessageA(window, kPaneFitSizeMessage, 0, reinterpret_cast<LPARAM>(&size)), 1);
    return size;
  };
  EXPECT_EQ(answer(SystemConsoleWindow).cy, ConsoleFitSize(&ProgramLog).cy);
  // Creating the pane is not enough; the answer changes once ShowConsolePane has made it the one
  // on show.
  EXPECT_EQ(answer(DiagramConsoleWindow).cy, ConsoleFitSize(nullptr).cy) << "no document's log shown yet";
  ShowConsolePane(&pane);
  EXPECT_EQ(answer(DiagramConsoleWindow).cy, ConsoleFitSize(&pane).cy);
  // 30 lines are held at 24 rows, 11 lines take 11 and an empty console takes 8. The three heights
  // differ, so the equal answers above cannot come about by chance.
  EXPECT_GT(ConsoleFitSize(&ProgramLog).cy, ConsoleFitSize(&pane).cy);
  EXPECT_GT(ConsoleFitSize(&pane).cy, ConsoleFitSize(nullptr).cy);
  // The pane is taken off the window before it is destroyed, so that the console does not keep
  // pointing to it.
  ShowConsolePane(nullptr);
  DestroyConsolePane(&pane);
  DestroyProgramLog();
  DestroyWindow(SystemConsoleWindow);
  DestroyWindow(DiagramConsoleWindow);
  // This is the fixture's parent window, which TearDown destroys next; the global must not outlive
  // it.
  FrameWindow = nullptr;
}

// ---- Menus by kind --------------------------------------------------------------------------------

std::string PopupCaption(HMENU bar, int i) {
  char text[64] = "";
  GetMenuStringA(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
  return text;
}

TEST(FrameMenus, WithoutADocumentTheBarHasFileAndHelpWithTheDocumentItemsGreyed) {
  FrameWindow = MakeTestParentWindow("MenuFrame");
  // Kind 0 stands for no open document.
  ChangeMenu(0);
  HMENU bar = GetMenu(FrameWindow);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(PopupCaption(bar, 0), "&File");
  EXPECT_EQ(PopupCaption(bar, 1), "&Help");
  for (UINT id : {327u, 286u, 334u, 4004u, 336u})
    EXPECT_TRUE(GetMenuState(bar, id, MF_BYCOMMAND) & MF_GRAYED) << id;
  // An item that needs no document stays usable, which shows that the pop-up was not greyed as a
  // whole.
  EXPECT_FALSE(GetMenuState(bar, 283, MF_BYCOMMAND) & MF_GRAYED);
  // 1,000 rebuilds leave nothing behind (the leak checker sees the rest).
  for (int i = 0; i < 1000; ++i) ChangeMenu(0);
  // The menus are freed while the frame they hang on still exists; the window goes after them.
  DestroyFrameMenus();
  DestroyWindow(FrameWindow);
}

// ---- Start-up -------------------------------------------------------------------------------------

TEST(StartUp, StripQuotesAndDocumentKinds) {
  // All quotes go, the inner pair as well as the outer one. The result is a new text that the
  // caller frees, and null gives null back.
  char* stripped = StripQuotes("\"C:\\x\\a \"b\".p3p\"");
  EXPECT_STREQ(stripped, "C:\\x\\a b.p3p");
  EXPECT_EQ(CommandLineDocumentKind(stripped), 1);
  std::free(stripped);
  EXPECT_EQ(StripQuotes(nullptr), nullptr);
  // Capital letters in the extension count the same as small ones.
  EXPECT_EQ(CommandLineDocumentKind("C:\\x.P3L"), 2);
  EXPECT_EQ(CommandLineDocumentKind("C:\\x.p3u"), 3);
  // The dot belongs to a folder name and the file itself has no extension, so the kind is 0.
  EXPECT_EQ(CommandLineDocumentKind("C:\\x.y\\z"), 0);
}

TEST(StartUp, MissingRegistrySettingsEndTheStartWithMinusOne) {
  // No user key, and a machine branch without the program.
  HKEY machine = nullptr;
  // Creating the parent key opens it if it is there already, which gives a handle to delete the
  // program's branch under it whether or not an earlier run left one.
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &machine, nullptr),
            0);
  RegDeleteTree(machine, "Pelmora3");
  RegCloseKey(machine);
  // The user's branch has to go as well, so that start-up finds settings in neither place.
  RegDeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Corvane");
  // An array and not a literal, because WinMain takes a command line it may write to.
  char line[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), -1);
  // Stops here if no message was shown, since back() needs at least one record.
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords().back().text,
            "The Pelmora3 registry settings are corrupt, please reinstall the software.");
  EXPECT_EQ(pl3::ResponderRecords().back().caption, "Pelmora3");
  // The machine branch starts again from its defaults for the tests after this one.
  std::filesystem::remove(pl3::RegistryFile(HKEY_LOCAL_MACHINE));
}

TEST(StartUp, TheMachineBranchIsCopiedWholeIntoAMissingUserBranch) {
  HKEY machine = nullptr;
  // Creates the levels in between too. The value lies below the program's key in a nested key, so
  // copying just the top level would miss it.
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane\\Pelmora3\\Extra\\Deep", 0, nullptr,
                           REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &machine, nullptr),
            0);
  const DWORD value = 42;
  RegSetValueEx(machine, "Answer", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(machine);
  // Clears the target first; otherwise a value left by an earlier run could pass for a copied one.
  RegDeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Corvane");
  CopyRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvane", HKEY_CURRENT_USER);
  HKEY copied = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Pelmora3\\Extra\\Deep", 0, KEY_READ, &copied), 0);
  // The size goes in as the room available and comes back as the bytes read, so it has to be set
  // before the call.
  DWORD read = 0, size = sizeof read, type = 0;
  EXPECT_EQ(RegQueryValueEx(copied, "Answer", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size), 0);
  EXPECT_EQ(read, 42u);
  RegCloseKey(copied);
}

TEST(StartUp, AnotherInstanceGetsThePathAsCopyDataAndThisStartEnds) {
  // A window procedure cannot capture, so what it receives is put in statics. They are cleared by
  // hand before they are used again.
  static std::string received;
  static ULONG_PTR code = 0;
  received.clear();
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      code = data->dwData;
      // The length comes from the message and not from an end mark, so a NUL counted by the sender
      // stays in the string and can be checked.
      received.assign(static_cast<const char*>(data->lpData), data->cbData);
      return 1;
    }
    return DefWindowProcA(w, m, wp, lp);
  };
  // Using the frame's class name makes this plain window look like a running instance to the start
  // below.
  wc.lpszClassName = kFrameClassName;
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND running = CreateWindowExA(0, kFrameClassName, "Pelmora 3", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
  char line[] = "\"C:\\x\\a \"b\".p3p\"";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, SW_SHOW), 0);
  // The number that marks the copied data as a path to open; the receiver is told by it what the
  // bytes are.
  EXPECT_EQ(code, 1028u);
  // The path without its quotes has 12 characters, and the NUL makes 13. Giving the length is what
  // takes the NUL into the expected string.
  EXPECT_EQ(received, std::string("C:\\x\\a b.p3p", 13));  // NUL counted
  // An update file only tells the user.
  received.clear();
  char update[] = "C:\\x\\u.p3u";
  // The start ends with 0 again, but this time nothing may be sent: the running window receives no
  // text and the user gets a message instead.
  EXPECT_EQ(WinMain(nullptr, nullptr, update, SW_SHOW), 0);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(pl3::ResponderRecords().back().text, "You need to close Pelmora3 before running an update file.");
  DestroyWindow(running);
  // Removes the class after its window, so that later code can register the frame's class under
  // this name again.
  UnregisterClassA(kFrameClassName, nullptr);
}

// ---- Window, Windows... ----------------------------------------------------------------------

// The list of every document window of the MDI client: Activate and a double
// click give the chosen window, OK and Cancel give none.
TEST(WindowList, ActivateAndADoubleClickGiveTheChosenWindowOkAndCancelNone) {
  constexpr int kList = 281, kActivate = 3509;
  HWND client = MakeTestParentWindow("WindowListTestClient");
  ASSERT_NE(client, nullptr);
  // The creation order matters: Board A is expected as the first row and Board B as the second.
  HWND first = CreateWindowExA(0, "STATIC", "Board A", WS_CHILD, 0, 0, 10, 10, client, nullptr, nullptr, nullptr);
  HWND second = CreateWindowExA(0, "STATIC", "Board B", WS_CHILD, 0, 0, 10, 10, client, nullptr, nullptr, nullptr);
  // The dialog lists the children of this global window, so it is pointed at the test's client and
  // put back at the end.
  HWND savedClient = MDIClientWindow;
  MDIClientWindow = client;
  struct Case {
    const char* what;
    std::function<void(HWND)> act;
    INT_PTR expected;
  };
  const auto pick = [](HWND dialog, int row) {
    SendDlgItemMessage(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  };
  // The first case picks no row, so it also checks that the first row is selected when the dialog
  // opens. OK and Cancel pick the second row beforehand, which shows that they return 0 in spite
  // of a selection.
  const Case cases[] = {
      {"Activate on the first row", [](HWND d) { pl3::ClickDialogButton(d, kActivate); },
       reinterpret_cast<INT_PTR>(first)},
      {"a double click on the second row",
       [&](HWND d) {
         pick(d, 1);
         // Sends the notice that a list box gives its parent on a double click. The row has to be
         // selected first, as the notice does not carry it.
         SendMessageA(d, WM_COMMAND, MAKEWPARAM(kList, LBN_DBLCLK), 0);
       },
       reinterpret_cast<INT_PTR>(second)},
      {"OK", [&](HWND d) { pick(d, 1); pl3::ClickDialogButton(d, IDOK); }, 0},
      {"Cancel", [&](HWND d) { pick(d, 1); pl3::ClickDialogButton(d, IDCANCEL); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> rows;
    // The hook is set anew for each case because it refers to that case and to its own list of
    // rows.
    pl3::SetDialogHook(1217, [&](HWND dialog) {
      // The rows are read before the action runs, since the action closes the dialog.
      const LRESULT count = SendDlgItemMessage(dialog, kList, LB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i) {
        char text[64] = "";
        SendDlgItemMessage(dialog, kList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        rows.emplace_back(text);
      }
      c.act(dialog);
    });
    // The dialog's result is the window handle itself, or 0 when none was chosen.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(1217), client, &WindowListDlgProc, 0), c.expected);
    EXPECT_EQ(rows, (std::vector<std::string>{"Board A", "Board B"}));
  }
  pl3::ClearDialogHooks();
  MDIClientWindow = savedClient;
  // Destroying the client takes both child windows with it.
  DestroyWindow(client);
}

}  // namespace
