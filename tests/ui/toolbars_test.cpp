/*
 * Runs the toolbars in a frame window and checks where they end up, which buttons are enabled and
 * what pressing or dragging does. The fixture makes the frame and the bars anew for each test that
 * uses it. Layout tests pass records through Apply or a written file, then read the result from
 * the bar objects, the dock strips or Saved. FrameProc stores the area left after each WM_SIZE in
 * gLeft, so a strip can be checked against the room it takes. Drag tests call begin, often move,
 * then end, with points in screen coordinates.
 */
#include "ui/toolbars.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include <cstring>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "app/ui_seams.h"
#include "edit/window_data.h"
#include "objects/grid_sets.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "tests/support/test_paths.h"
#include "ui/command_bars.h"

namespace {

constexpr char kFrameClass[] = "BarsTestFrame";

// The frame's client area left after the docks, as its last WM_SIZE saw it.
RECT gLeft{};

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    RECT area{0, 0, LOWORD(lParam), HIWORD(lParam)};
    // The call cuts the docked strips from the rectangle it is given, so the copy into gLeft must
    // come after it.
    CommandBars_LayOut(window, &area);
    gLeft = area;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A frame of 1000 x 700 with the ten bars, all floating and hidden.
class Bars : public ::testing::Test {
 protected:
  HWND frame = nullptr;

  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &FrameProc;
    wc.lpszClassName = kFrameClass;
    RegisterClassA(&wc);
    ASSERT_TRUE(RegisterCommandBarClasses(nullptr));
    frame = CreateWindowExA(0, kFrameClass, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 700, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    InitCommandBars(frame);
    // Creation order becomes the order of ToolbarList, which the saved layout follows for floating
    // and hidden bars. Id 0 therefore comes last, not first.
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0})
      ASSERT_NE(CreateToolbar(id, ToolbarCaption(id), ToolbarButtons(id), ToolbarIcons(id)), nullptr);
  }
  void TearDown() override {
    FreeToolbars();
    // TearDown also runs after a failed SetUp, when the frame may still be null.
    if (frame) DestroyWindow(frame);
  }

  // Gives null when the holder has no record. ToolbarOf has no such check and needs the id of a
  // created bar.
  static CommandBar* BarOfId(int id) {
    ToolbarRecord* r = ToolbarRecordOf(ToolbarHolder(id));
    return r ? r->bar : nullptr;
  }
  static HWND ToolbarOf(int id) { return ToolbarRecordOf(ToolbarHolder(id))->toolbar; }
  // Returns the edge, or 0 for a bar that is docked nowhere, so no edge constant may be 0. Rows
  // count from 1.
  static int Place(int id, int* row = nullptr) {
    int edge = 0;
    return FindCommandBarPlace(BarOfId(id), &edge, row) ? edge : 0;
  }
  // Builds the file image: a four-byte count, then records of 20 bytes each. The count is a
  // separate argument so that a test can make it disagree with the records that follow.
  static std::string Bytes(const std::vector<ToolbarLayoutRecord>& records, std::uint32_t count) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &count, 4);
    s.append(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(ToolbarLayoutRecord));
    return s;
  }
  // GetToolbarLayout hands over a block that the caller must release with free, so the records are
  // copied out first.
  static std::vector<ToolbarLayoutRecord> Saved() {
    std::uint32_t count = 0;
    ToolbarLayoutRecord* records = GetToolbarLayout(&count);
    std::vector<ToolbarLayoutRecord> out(records, records + count);
    std::free(records);
    return out;
  }
  void Apply(const std::vector<ToolbarLayoutRecord>& records) {
    ApplyToolbarLayout(records.data(), static_cast<std::uint32_t>(records.size()));
  }
  POINT ScreenOf(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(frame, &p);
    return p;
  }
};

// ---- "Toolbars.CFG" -----------------------------------------------------------------------

TEST_F(Bars, TheCreatedBarsFollowTheTableInCreationOrder) {
  std::vector<int> ids;
  for (ToolbarListEntry* e = ToolbarList; e; e = e->next) ids.push_back(e->id);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
  EXPECT_STREQ(ToolbarCaption(1), "Primatives");
  EXPECT_EQ(SendMessageA(ToolbarOf(4), TB_BUTTONCOUNT, 0, 0), 9);
  const ToolbarIcon* icons = ToolbarIcons(1);
  EXPECT_EQ(icons[0].iconId, 251u);
  EXPECT_EQ(icons[0].kinds, 0x37u);
  EXPECT_EQ(icons[6].kinds, 0x1u);
  EXPECT_EQ(icons[7].iconId, 0xFFFFFFFFu);
  EXPECT_EQ(ToolbarButtons(7)[7].idCommand, 2349);
  EXPECT_EQ(ToolbarIcons(7)[7].kinds, 0x30u);
  EXPECT_EQ(ToolbarButtons(4)[4].fsStyle, BTNS_DROPDOWN);
  EXPECT_EQ(ToolbarButtons(5)[1].fsStyle, BTNS_CHECK);
}

TEST_F(Bars, AHiddenRecordStartsTheBarHiddenAndItsMenuItemUnchecked) {
  // After the id and the placement come two numbers: row and offset for a docked bar, top and left
  // for a floating or hidden one. Here the top is 50 and the left 60.
  Apply({{4, kPlaceHidden, 50, 60, 0}});
  EXPECT_EQ(BarOfId(4)->state, kBarHidden);
  EXPECT_FALSE(IsWindowVisible(BarOfId(4)->window));
  EXPECT_TRUE(IsWindowVisible(BarOfId(5)->window));  // not named: shown where it was made
  HMENU menu = BuildToolbarsMenu();
  // "Navigation" is the fourth bar of the list.
  char text[64] = {};
  // The menu items use the bar ids as command ids, so 4 finds the item by id and not by position.
  GetMenuStringA(menu, 4, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Navigation");
  EXPECT_FALSE(GetMenuState(menu, 4, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(menu, 5, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(GetMenuItemCount(menu), 12);
  DestroyMenu(menu);
}

TEST_F(Bars, DockedRecordsDockAtTheirRowAndOffset) {
  Apply({{0, kPlaceTop, 1, 0, 0}, {4, kPlaceTop, 2, 30, 0}, {5, kPlaceTop, 1, 600, 0}, {9, kPlaceRight, 1, 5, 0}});
  int row = 0;
  EXPECT_EQ(Place(0, &row), kEdgeTop);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(Place(4, &row), kEdgeTop);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(BarOfId(4)->offset, 30);
  EXPECT_EQ(Place(5, &row), kEdgeTop);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(BarOfId(5)->offset, 600);
  EXPECT_EQ(Place(9), kEdgeRight);
  EXPECT_EQ(BarOfId(9)->state, kBarDockedVertical);
  // Each row or column is 24 thick: two rows at the top give 48, one column at the right 24.
  EXPECT_EQ(GetCommandBarDockThickness(kEdgeTop), 48);
  EXPECT_EQ(GetCommandBarDockThickness(kEdgeRight), 24);
  EXPECT_EQ(gLeft.top, 48);
  RECT client{};
  GetClientRect(frame, &client);
  EXPECT_EQ(gLeft.right, client.right - 24);
}

TEST_F(Bars, UnknownPlacementsBadIdsAndNegativePlacesAreSkipped) {
  // The first two records have placements that are not accepted, the next two have ids outside 0
  // to 9, and then come a negative row and a negative offset. Bar 6 stands last, so its docking
  // shows that a skipped record does not stop the ones after it.
  Apply({{4, 64, 1, 0, 0},
         {4, 3, 1, 0, 0},
         {10, kPlaceTop, 1, 0, 0},
         {-1, kPlaceTop, 1, 0, 0},
         {3, kPlaceTop, -2, 0, 0},
         {3, kPlaceLeft, 1, -5, 0},
         {6, kPlaceBottom, 1, 0, 0}});
  EXPECT_EQ(Place(4), 0);
  EXPECT_EQ(Place(3), 0);
  EXPECT_EQ(BarOfId(4)->state, kBarFloating);
  EXPECT_EQ(Place(6), kEdgeBottom);
  EXPECT_EQ(GetCommandBarDockThickness(kEdgeTop), 0);
  EXPECT_EQ(GetCommandBarDockThickness(kEdgeLeft), 0);
}

TEST_F(Bars, TheLaterRecordOfABarWins) {
  // The pairs go opposite ways: bar 4 is docked and then hidden, which must also take away the top
  // strip it made, while bar 5 is hidden and then docked.
  Apply({{4, kPlaceTop, 1, 0, 0}, {4, kPlaceHidden, 10, 10, 0}, {5, kPlaceHidden, 0, 0, 0}, {5, kPlaceLeft, 1, 0, 0}});
  EXPECT_EQ(BarOfId(4)->state, kBarHidden);
  EXPECT_EQ(GetCommandBarDockThickness(kEdgeTop), 0);
  EXPECT_EQ(Place(5), kEdgeLeft);
}

TEST_F(Bars, ShortOrOverCountedFilesApplyOnlyTheRecordsTheyHold) {
  const std::vector<ToolbarLayoutRecord> two{{4, kPlaceTop, 1, 0, 0}, {5, kPlaceLeft, 1, 0, 0}};
  struct Case {
    std::string bytes;
    std::size_t records;
  };
  const std::string whole = Bytes(two, 2);
  // The number kept is the smaller of the count and the whole records present. 4 + 20 + 19 = 43
  // bytes give (43 - 4) / 20 = 1 although the count says 2, and a count of 1 leaves the second
  // record out. Fewer than 4 bytes give none.
  const Case cases[] = {{"", 0},
                        {whole.substr(0, 3), 0},
                        {Bytes(two, 0xFFFFFFFFu), 2},
                        {Bytes(two, 7), 2},
                        {whole.substr(0, 4 + 20 + 19), 1},
                        {Bytes(two, 1), 1},
                        {whole, 2}};
  for (const Case& c : cases) {
    const auto records =
        ParseToolbarLayout(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(records.size(), c.records) << c.bytes.size();
  }
  const std::string dir = pl3test::MakeTempDir("short");
  // Cuts the second record after 7 of its 20 bytes. Used anyway, it would dock bar 5 at the left;
  // instead the bar must be shown undocked, like one that no record names.
  pl3test::WriteFileBytes(dir + "/Toolbars.CFG", Bytes(two, 0xFFFFFFFFu).substr(0, 4 + 20 + 7));
  LoadToolbarLayoutFile((dir + "/Toolbars.CFG").c_str());
  EXPECT_EQ(Place(4), kEdgeTop);
  EXPECT_EQ(Place(5), 0);
  EXPECT_TRUE(IsWindowVisible(BarOfId(5)->window));
}

TEST_F(Bars, AMissingFileShowsEveryBarFloating) {
  // Nothing is written into the folder first. The bars start hidden, so their being visible is the
  // work of the load.
  LoadToolbarLayoutFile((pl3test::MakeTempDir("none") + "/Toolbars.CFG").c_str());
  for (ToolbarListEntry* e = ToolbarList; e; e = e->next) {
    EXPECT_EQ(BarOfId(e->id)->state, kBarFloating);
    EXPECT_TRUE(IsWindowVisible(BarOfId(e->id)->window)) << e->id;
  }
}

TEST_F(Bars, AMixedLayoutRoundTripsToTheSameBytesInTheWriteOrder) {
  // In the file's order: top rows, bottom, left, right, then floating or hidden in list order.
  const std::vector<ToolbarLayoutRecord> mixed{{0, kPlaceTop, 1, 0, 0},      {6, kPlaceTop, 1, 500, 0},
                                               {4, kPlaceTop, 2, 40, 0},     {8, kPlaceBottom, 1, 10, 0},
                                               {9, kPlaceLeft, 1, 0, 0},     {5, kPlaceRight, 1, 20, 0},
                                               {1, kPlaceFloating, 120, 200, 0}, {2, kPlaceHidden, 130, 210, 0},
                                               {3, kPlaceFloating, 140, 220, 0}, {7, kPlaceFloating, 150, 230, 0}};
  Apply(mixed);
  const std::vector<ToolbarLayoutRecord> saved = Saved();
  EXPECT_EQ(Bytes(saved, static_cast<std::uint32_t>(saved.size())), Bytes(mixed, 10));
  // Read back from a file on a fresh set of bars, it gives the same records again.
  const std::string dir = pl3test::MakeTempDir("trip");
  pl3test::WriteFileBytes(dir + "/Toolbars.CFG", Bytes(saved, 10));
  // Moves four of the same bars elsewhere first, so that equal bytes afterwards must come from
  // what the load did.
  Apply({{0, kPlaceHidden, 0, 0, 0}, {4, kPlaceLeft, 1, 0, 0}, {5, kPlaceTop, 1, 0, 0}, {1, kPlaceBottom, 1, 0, 0}});
  LoadToolbarLayoutFile((dir + "/Toolbars.CFG").c_str());
  const std::vector<ToolbarLayoutRecord> again = Saved();
  EXPECT_EQ(Bytes(again, static_cast<std::uint32_t>(again.size())), Bytes(mixed, 10));
}

TEST_F(Bars, AFloatingBarOutsideTheScreenComesBackInside) {
  Apply({{4, kPlaceFloating, -5000, 90000, 0}});
  RECT r{};
  GetWindowRect(BarOfId(4)->window, &r);
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  EXPECT_GE(r.top, vy);
  EXPECT_GE(r.left, vx);
  // The right edge is tested as well as the left, so the bar's whole width must fit and not just
  // its corner.
  EXPECT_LE(r.right, vx + GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_TRUE(IsWindowVisible(BarOfId(4)->window));
}

// Positions at the ends of the range, floating, hidden or docked: every bar
// comes within the desktop, and nothing overflows on the way (the sanitizer
// build stops at the first overflow).
TEST_F(Bars, PositionsAtTheEndsOfTheRangeComeWithinTheDesktop) {
  const std::int32_t lo = INT32_MIN, hi = INT32_MAX;
  // An offset of INT32_MAX leaves no room to add a bar's length, so it has to be limited before
  // such a sum is made. INT32_MAX as a row does not make the record invalid: the bar must still
  // dock.
  const std::vector<ToolbarLayoutRecord> extreme{
      {1, kPlaceFloating, lo, hi, 0}, {2, kPlaceFloating, hi, lo, 0}, {3, kPlaceHidden, hi, hi, 0},
      {4, kPlaceHidden, lo, lo, 0},   {5, kPlaceTop, hi, hi, 0},      {6, kPlaceLeft, 1, hi, 0},
      {7, kPlaceBottom, 1, hi - 1, 0}, {8, kPlaceRight, hi, 0, 0}};
  const std::string dir = pl3test::MakeTempDir("extreme");
  pl3test::WriteFileBytes(dir + "/Toolbars.CFG", Bytes(extreme, static_cast<std::uint32_t>(extreme.size())));
  LoadToolbarLayoutFile((dir + "/Toolbars.CFG").c_str());
  const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  for (int id : {1, 2, 3, 4}) {
    RECT r{};
    GetWindowRect(BarOfId(id)->window, &r);
    EXPECT_GE(r.left, vx) << id;
    EXPECT_GE(r.top, vy) << id;
    EXPECT_LE(r.left, vx + vw) << id;
    EXPECT_LE(r.top, vy + vh) << id;
  }
  EXPECT_EQ(BarOfId(3)->state, kBarHidden);
  for (int id : {5, 6, 7, 8}) {
    EXPECT_NE(Place(id), 0) << id;
    EXPECT_GE(BarOfId(id)->offset, 0) << id;
    // Offsets run across the width at the top and bottom but down the height at the sides, so the
    // larger of the two bounds them all.
    EXPECT_LE(BarOfId(id)->offset, std::max(vw, vh)) << id;
  }
  // What is written back is within the desktop too.
  for (const ToolbarLayoutRecord& r : Saved()) {
    EXPECT_LE(r.rowOrTop, std::max(vh, 10) + vy) << r.id;
    EXPECT_LE(r.offsetOrLeft, std::max(vw, vh) + vx) << r.id;
  }
}

// ---- Button states --------------------------------------------------------------------------

TEST(ToolbarButtonState, FollowsTheKindMaskUnsavedChangesAndSnap) {
  struct Case {
    int command;
    std::uint32_t kinds, kind;
    bool activeUnsaved, anyUnsaved, snap;
    BYTE want;
  };
  constexpr BYTE E = TBSTATE_ENABLED, C = TBSTATE_CHECKED;
  // A masked button needs a bit in common with the kind: 0x37 & 32 is 32, but 0x37 & 64 is 0. Four
  // commands differ: 4013 is on with mask 0, 336 is off though its mask matches, 286 also needs
  // changes in the active window, and 4004 goes by changes in any window, even for kind 0. 1115
  // adds the check for snap, but not while it is off.
  const Case cases[] = {
      {4013, 0, 0, false, false, false, E},      // "Open" with no document
      {251, 0x37, 0, false, false, false, 0},    // no document: masked buttons off
      {251, 0x37, 64, false, false, false, 0},   // package
      {251, 0x37, 32, false, false, false, E},   // schematic
      {2349, 0x30, 16, false, false, false, E},
      {2349, 0x30, 1, false, false, false, 0},
      {336, 0x3f, 1, true, true, false, 0},      // "Print" never
      {286, 0x7f, 1, false, true, false, 0},     // "Save" without changes of its own
      {286, 0x7f, 1, true, true, false, E},
      {286, 0x7f, 0, true, true, false, 0},
      {4004, 0x7f, 0, false, true, false, E},    // "Save All": any window's changes
      {4004, 0x7f, 1, true, false, false, 0},
      {1115, 0x3f, 1, false, false, true, E | C},
      {1115, 0x3f, 1, false, false, false, E},
      {1115, 0x3f, 0, false, false, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToolbarButtonState(c.command, c.kinds, c.kind, c.activeUnsaved, c.anyUnsaved, c.snap), c.want)
        << c.command << " kind " << c.kind;
}

TEST_F(Bars, WithNoDocumentOnlyOpenIsEnabled) {
  ApplyToolbarStates(0);
  for (ToolbarListEntry* e = ToolbarList; e; e = e->next) {
    // The button table carries no length; an entry with iBitmap -1 ends it.
    for (const TBBUTTON* b = ToolbarButtons(e->id); b->iBitmap != -1; ++b) {
      const LRESULT state = SendMessageA(ToolbarOf(e->id), TB_GETSTATE, static_cast<WPARAM>(b->idCommand), 0);
      EXPECT_EQ((state & TBSTATE_ENABLED) != 0, b->idCommand == 4013) << b->idCommand;
    }
  }
  ApplyToolbarStates(32);
  EXPECT_TRUE(SendMessageA(ToolbarOf(1), TB_GETSTATE, 251, 0) & TBSTATE_ENABLED);
  EXPECT_FALSE(SendMessageA(ToolbarOf(1), TB_GETSTATE, 2281, 0) & TBSTATE_ENABLED);
  EXPECT_FALSE(SendMessageA(ToolbarOf(0), TB_GETSTATE, 336, 0) & TBSTATE_ENABLED);
}

TEST_F(Bars, ASideDockedBarHasNoDropDownArrowsAndItsLengthIsTheButtonHeights) {
  HWND holder = ToolbarHolder(4);
  const LRESULT across = SendMessageA(holder, kAskBarLength, 0, 0);
  RECT item{};
  SendMessageA(ToolbarOf(4), TB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&item));  // "Goto Datum"
  const int dropWidth = item.right - item.left;
  SendMessageA(ToolbarOf(4), TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  const int plainWidth = item.right - item.left, height = item.bottom - item.top;
  EXPECT_GT(dropWidth, plainWidth);
  // Two of the nine buttons have a drop-down arrow and are wider, so the length is seven plain
  // widths and two wide ones.
  EXPECT_EQ(across, 7 * plainWidth + 2 * dropWidth);
  Apply({{4, kPlaceLeft, 1, 0, 0}});
  // Down a side the buttons stand one above the other, so the length is made of heights only.
  EXPECT_EQ(SendMessageA(holder, kAskBarLength, 0, 0), 9 * height);
  EXPECT_EQ(BarOfId(4)->length, 9 * height);
  SendMessageA(ToolbarOf(4), TB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.right - item.left, plainWidth);
  // Docked across the top again, the arrows come back.
  Apply({{4, kPlaceTop, 1, 0, 0}});
  EXPECT_EQ(SendMessageA(holder, kAskBarLength, 0, 0), across);
}

// ---- Commands and tooltips -------------------------------------------------------------

std::vector<int> gFrameCommands;
// Notes the command id from the low word and still passes the message on, so that the layout on
// WM_SIZE goes on working.
LRESULT CALLBACK RecordingFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) gFrameCommands.push_back(LOWORD(wParam));
  return FrameProc(window, message, wParam, lParam);
}

// Presses a button as the toolbar does: WM_COMMAND to its holder.
void Press(int bar, int command) {
  HWND holder = ToolbarHolder(bar);
  SendMessageA(holder, WM_COMMAND, MAKEWPARAM(command, 0),
               reinterpret_cast<LPARAM>(ToolbarRecordOf(holder)->toolbar));
}

TEST_F(Bars, FindButtonsSendTheCommandOfTheActiveEditorsKind) {
  SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingFrameProc));
  FrameWindow = frame;
  struct Case {
    std::uint32_t kind;
    int button;
    std::vector<int> sent;
  };
  // Buttons 2293 and 2395 change their command with the editor: 2293 goes out as 2293 for a PCB
  // but as 2396 for a schematic, and 2395 as 2396 for a PCB but as 2395 for a schematic. In a
  // package neither sends anything. 260 and 448 pass through as they are.
  const Case cases[] = {{kEditorPcb, 2293, {2293}},       {kEditorPcb, 2395, {2396}},
                        {kEditorSchematic, 2293, {2396}}, {kEditorSchematic, 2395, {2395}},
                        {kEditorPackage, 2293, {}},       {kEditorPackage, 2395, {}},
                        {kEditorPcb, 260, {260}},         {kEditorSchematic, 448, {448}}};
  for (const Case& c : cases) {
    CurrentWindowData block(c.kind);
    ActiveWindowData = &block;
    gFrameCommands.clear();
    Press(c.button == 260 ? 4 : 6, c.button);
    EXPECT_EQ(gFrameCommands, c.sent) << c.kind << " " << c.button;
  }
  // The blocks were locals of the loop, so the global must not keep pointing at one.
  ActiveWindowData = nullptr;
  FrameWindow = nullptr;
}

TEST_F(Bars, SnapToGridTogglesTheEditorsSnapAndItsCheck) {
  CurrentWindowData block(kEditorPcb);
  ActiveWindowData = &block;
  // Sets the check from the block before the first comparison. The presses below must update flag
  // and check together without this call.
  ApplyToolbarStates(kEditorPcb);
  const bool snapping = WindowGridSet(block)->flags & kGridSnap;
  EXPECT_EQ((SendMessageA(ToolbarOf(5), TB_GETSTATE, 1115, 0) & TBSTATE_CHECKED) != 0, snapping);
  Press(5, 1115);
  EXPECT_EQ((WindowGridSet(block)->flags & kGridSnap) != 0, !snapping);
  EXPECT_EQ((SendMessageA(ToolbarOf(5), TB_GETSTATE, 1115, 0) & TBSTATE_CHECKED) != 0, !snapping);
  Press(5, 1115);
  EXPECT_EQ((SendMessageA(ToolbarOf(5), TB_GETSTATE, 1115, 0) & TBSTATE_CHECKED) != 0, snapping);
  ActiveWindowData = nullptr;
  // The test owns this memory and releases it once the global no longer points at the block.
  std::free(block.Grids);
}

TEST_F(Bars, TooltipsNameEnabledButtonsOnlyAndNotWhileTheBarIsDragged) {
  ApplyToolbarStates(kEditorSchematic);
  auto tip = [](int bar, int command) {
    // The starting text tells an answer from silence: a refused tooltip must overwrite it with an
    // empty string, not leave it.
    char text[64] = "unchanged";
    NMTBGETINFOTIPA info{};
    info.hdr.hwndFrom = ToolbarOf(bar);
    info.hdr.code = TBN_GETINFOTIPA;
    info.pszText = text;
    info.cchTextMax = sizeof text;
    info.iItem = command;
    SendMessageA(ToolbarHolder(bar), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    return std::string(text);
  };
  EXPECT_EQ(tip(7, 2275), "Insert Wire");
  EXPECT_EQ(tip(1, 251), "Insert Straight Track");
  EXPECT_EQ(tip(2, 215), "");  // disabled in a schematic
  EXPECT_EQ(tip(0, 336), "");
  BarOfId(7)->dragging = true;
  EXPECT_EQ(tip(7, 2275), "");
  BarOfId(7)->dragging = false;
}

// ---- Dragging -------------------------------------------------------------------------------

TEST_F(Bars, DraggingOntoAnEdgeWithoutAStripMakesItWithOneRow) {
  Apply({{4, kPlaceFloating, 200, 300, 0}});
  CommandBar* bar = BarOfId(4);
  RECT r{};
  GetWindowRect(bar->window, &r);
  // The bar is held 30 pixels from its left edge, so a drop at x = 400 gives the offset 400 - 30 =
  // 370.
  BeginCommandBarDrag(bar, POINT{r.left + 30, r.top + 5});
  const POINT target = ScreenOf(400, 5);
  MoveCommandBarDrag(bar, target, false);
  // thickness is 2 while an edge would take the bar and 5 while Control keeps it floating.
  EXPECT_EQ(bar->thickness, 2);
  EXPECT_EQ(bar->dropEdge, kEdgeTop);
  EndCommandBarDrag(bar, target, false);
  int row = 0;
  EXPECT_EQ(Place(4, &row), kEdgeTop);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(bar->offset, 400 - 30);
  EXPECT_EQ(GetCommandBarDockThickness(kEdgeTop), 24);
  EXPECT_EQ(gLeft.top, 24);
  EXPECT_EQ(GetParent(bar->window), CommandBarDockOf(kEdgeTop)->window);
}

TEST_F(Bars, WhereDocksMeetTheBottomWinsThenTheTopThenTheLeft) {
  Apply({{4, kPlaceFloating, 200, 300, 0}});
  CommandBar* bar = BarOfId(4);
  RECT client{};
  GetClientRect(frame, &client);
  RECT r{};
  GetWindowRect(bar->window, &r);
  BeginCommandBarDrag(bar, POINT{r.left + 30, r.top + 5});
  struct Case {
    POINT at;
    int edge;
  };
  // The first four points lie 4 pixels inside a corner, where two edges compete; the next two are
  // near one edge only, and the last is near none. dropEdge is worked out anew at each move, so
  // one drag serves them all.
  const Case cases[] = {{ScreenOf(4, client.bottom - 4), kEdgeBottom},
                        {ScreenOf(client.right - 4, client.bottom - 4), kEdgeBottom},
                        {ScreenOf(4, 4), kEdgeTop},
                        {ScreenOf(client.right - 4, 4), kEdgeTop},
                        {ScreenOf(4, 300), kEdgeLeft},
                        {ScreenOf(client.right - 4, 300), kEdgeRight},
                        {ScreenOf(500, 300), 0}};
  for (const Case& c : cases) {
    MoveCommandBarDrag(bar, c.at, false);
    EXPECT_EQ(bar->dropEdge, c.edge) << c.at.x << "," << c.at.y;
  }
  // Ends over the middle, so no drag is left open when the fixture frees the bars.
  EndCommandBarDrag(bar, ScreenOf(500, 300), false);
}

TEST_F(Bars, DraggingTheLastBarOutOfARowRemovesItAndTheEmptyStrip) {
  Apply({{4, kPlaceBottom, 1, 0, 0}, {5, kPlaceBottom, 2, 0, 0}});
  EXPECT_EQ(GetCommandBarDockThickness(kEdgeBottom), 48);
  const RECT before = gLeft;
  // Row 2 is emptied first and then row 1, which takes away the whole strip of 2 x 24 = 48.
  for (int id : {5, 4}) {
    CommandBar* bar = BarOfId(id);
    RECT r{};
    GetWindowRect(bar->window, &r);
    BeginCommandBarDrag(bar, POINT{r.left + 4, r.top + 4});
    // No move comes before it, so the end call must find the place from its own point.
    EndCommandBarDrag(bar, ScreenOf(500, 300), false);
    EXPECT_EQ(bar->state, kBarFloating);
    EXPECT_FALSE(GetWindowLongPtrA(bar->window, GWL_STYLE) & WS_CHILD);
  }
  EXPECT_EQ(CommandBarDockOf(kEdgeBottom)->window, nullptr);
  EXPECT_EQ(GetCommandBarDockThickness(kEdgeBottom), 0);
  EXPECT_EQ(gLeft.bottom, before.bottom + 48);
}

TEST_F(Bars, ControlOverAStripKeepsTheBarFloating) {
  Apply({{0, kPlaceTop, 1, 0, 0}, {4, kPlaceFloating, 200, 300, 0}});
  CommandBar* bar = BarOfId(4);
  RECT r{};
  GetWindowRect(bar->window, &r);
  BeginCommandBarDrag(bar, POINT{r.left + 30, r.top + 5});
  const POINT over = ScreenOf(600, 10);
  MoveCommandBarDrag(bar, over, true);
  EXPECT_EQ(bar->dropEdge, 0);
  EXPECT_EQ(bar->thickness, 5);
  MoveCommandBarDrag(bar, over, false);
  EXPECT_EQ(bar->dropEdge, kEdgeTop);
  // The last move left the top as the drop edge, but Control at the moment of release decides, and
  // the bar floats.
  EndCommandBarDrag(bar, over, true);
  EXPECT_EQ(bar->state, kBarFloating);
}

TEST_F(Bars, ADropOverASecondRowJoinsIt) {
  Apply({{0, kPlaceTop, 1, 0, 0}, {6, kPlaceTop, 2, 0, 0}, {4, kPlaceFloating, 300, 300, 0}});
  CommandBar* bar = BarOfId(4);
  RECT r{};
  GetWindowRect(bar->window, &r);
  BeginCommandBarDrag(bar, POINT{r.left + 10, r.top + 5});
  // Rows are 24 high, so y = 24 + 12 = 36 is the middle of the second row. The bar joins it and
  // the thickness stays 48.
  EndCommandBarDrag(bar, ScreenOf(700, 24 + 12), false);
  int row = 0;
  EXPECT_EQ(Place(4, &row), kEdgeTop);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(GetCommandBarDockThickness(kEdgeTop), 48);
  // Above the strip's frame edge: a new first row.
  bar = BarOfId(5);
  Apply({{5, kPlaceFloating, 300, 300, 0}});
  GetWindowRect(bar->window, &r);
  BeginCommandBarDrag(bar, POINT{r.left + 10, r.top + 5});
  // y = -6 is above the strip, so a row is put in front: bar 0 goes from row 1 to 2, and three
  // rows give 3 x 24 = 72.
  EndCommandBarDrag(bar, ScreenOf(100, -6), false);
  EXPECT_EQ(Place(5, &row), kEdgeTop);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(Place(0, &row), kEdgeTop);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(GetCommandBarDockThickness(kEdgeTop), 72);
}

TEST_F(Bars, ABarPushedPastTheEndOfItsRowStartsTheNext) {
  // Offset 10 lies within bar 0, which starts at 0, so bar 3 has to move to at least that bar's
  // length plus 15. Offset 2000 is beyond the 1000 pixels of the frame, so bar 4 gets row 2 and
  // starts at 0 in it.
  Apply({{0, kPlaceTop, 1, 0, 0}, {3, kPlaceTop, 1, 10, 0}, {4, kPlaceTop, 1, 2000, 0}});
  // Standard pushes Primatives' neighbour along; Navigation beyond the end goes down a row.
  EXPECT_GE(BarOfId(3)->offset, BarOfId(0)->length + 15);
  int row = 0;
  EXPECT_EQ(Place(4, &row), kEdgeTop);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(BarOfId(4)->offset, 0);
}

}  // namespace
