// The "Spice Console" window and the plot windows: typing, history and the
// command line's limits, output split into lines, the scroll bar and
// scrolling, painting with the prompt and caret, a real simulation typed into
// the console with its plot window, and a console without a simulator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "app/open_requests.h"
#include "app/pane_clients.h"
#include "app/schematic_window_seams.h"
#include "app/settings_block.h"
#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "platform/gdi.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/scroll.h"
#include "platform/sync.h"
#include "platform/user.h"
#include "schematic/spice_binding.h"
#include "schematic/spice_console.h"
#include "schematic/spice_plot.h"
#include "schematic/spice_start.h"
#include "schematic/spice_window_seams.h"
#include "store/container_store.h"
#include "store/filing_seams.h"
#include "store/tower.h"
#include "tests/schematic/schematic_frame_support.h"
#include "tests/schematic/spice_decks.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_windows.h"

namespace {

// What the console's parent heard of Escape.
std::vector<WPARAM> escapes;

// Keeps the wParam of each Escape message, then lets DefWindowProcA handle it like the rest, so
// the parent still behaves as an ordinary window.
LRESULT CALLBACK RecordingParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSpiceConsoleEscape) escapes.push_back(wParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

// The class is registered on each call because the fixture's TearDown unregisters it. A failed
// registration is not checked here; it shows up as a null window, which SetUp asserts against.
HWND MakeRecordingParent() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &RecordingParentProc;
  wc.lpszClassName = "SpiceConsoleTestParent";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "SpiceConsoleTestParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                         nullptr, nullptr);
}

// Sends one WM_CHAR per byte. The cast to unsigned char keeps a byte above 127 from being
// sign-extended into a huge WPARAM. SendMessageA returns only after the console has handled the
// character, so a test may read the state right away.
void Type(HWND console, const std::string& text) {
  for (char c : text) SendMessageA(console, WM_CHAR, static_cast<unsigned char>(c), 0);
}
// Sends only the key-down; no WM_CHAR follows from it as it would from a real keyboard. Backspace
// and Enter are therefore sent as characters 8 and 13 instead.
void Key(HWND console, WPARAM key) { SendMessageA(console, WM_KEYDOWN, key, 0); }
void Enter(HWND console, const std::string& line) {
  Type(console, line);
  SendMessageA(console, WM_CHAR, 13, 0);
}

// The state is looked up afresh on each call and the pointer is dereferenced unchecked, so the
// window must hold a state. After a WM_DESTROY and WM_CREATE pair, call it again rather than keep
// an old reference.
SpiceConsoleState& State(HWND console) { return *SpiceConsoleOf(console); }

// The first console line holding the text, or -1; with `output` only the
// simulator's lines count, not the echoed commands.
int FindLine(HWND console, const std::string& text, bool output = false) {
  const auto& lines = State(console).lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    // rfind with position 0 is a "starts with" test. It drops echoes such as "Spice 1>op", and
    // would also drop an output line that began with "Spice ". The match is case-sensitive, so
    // "SPICE simulator not available" still counts as output.
    if (output && lines[i].rfind("Spice ", 0) == 0) continue;
    if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

// The spiceplot items under the store's root.
int CountSpicePlotItems() {
  // Builds a search tower whose last level carries the spiceplot type, then steps through the
  // matches until FindNextEntity finds no more. Tests compare the count before and after an action
  // instead of relying on an absolute number.
  Tower* t = NewTower(0);
  LastLevel(t).typeCode = Type_SpicePlot;
  ResetTowerSearch(t, kSearchMatch);
  int n = 0;
  while (FindNextEntity(t)) ++n;
  ReleaseTower(&t);
  return n;
}


// ---- The console alone, under a parent that records Escape -----------------------------------

class SpiceConsoleTest : public testing::Test {
 protected:
  // Each test gets a new parent and console with an empty simulator table. The old table is saved
  // before it is blanked, and the class must be registered before the window can be created.
  void SetUp() override {
    escapes.clear();
    saved = SpiceEntries;
    SpiceEntries = SpiceEntryPoints{};  // no simulator: nothing is sent
    ASSERT_NE(RegisterSpiceConsoleClass(nullptr), 0);
    parent = MakeRecordingParent();
    ASSERT_NE(parent, nullptr);
    // A child counts as visible only when its ancestors are too, so the scroll bar's
    // IsWindowVisible checks need the parent shown.
    ShowWindow(parent, SW_SHOW);
    console = CreateWindowExA(0, "SPICECONSOLECLASS", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(console, nullptr);
  }
  // Destroying the parent destroys the console with it. The classes go afterwards, because a class
  // cannot be unregistered while a window of it exists.
  void TearDown() override {
    DestroyWindow(parent);
    UnregisterClassA("SPICECONSOLECLASS", nullptr);
    UnregisterClassA("SpiceConsoleTestParent", nullptr);
    SpiceEntries = saved;
  }
  // Copies the command into a std::string, so that comparisons look at the text and not at a
  // pointer, and the copy outlives later changes to the line.
  std::string Command() { return State(console).command; }
  HWND parent = nullptr;
  HWND console = nullptr;
  SpiceEntryPoints saved{};
};

// Each case starts from "abc" with the caret at 3 and insert mode on. For "home, overwrite", Home
// moves the caret to 0, Insert switches to overwrite, and X replaces the a: "Xbc" with the caret
// at 1.
TEST_F(SpiceConsoleTest, EditingKeysAndCharacters) {
  struct Case {
    const char* name;
    std::vector<WPARAM> keys;  // after typing "abc"; 0 means type "X"
    const char* line;
    int caret;
  } cases[] = {
      {"typing", {}, "abc", 3},
      {"home then insert", {VK_HOME, 0}, "Xabc", 1},
      {"home, overwrite", {VK_HOME, VK_INSERT, 0}, "Xbc", 1},
      {"overwrite at the end appends", {VK_INSERT, 0}, "abcX", 4},
      {"left stops at 0", {VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, 0}, "Xabc", 1},
      {"right stops at the end", {VK_HOME, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, 0}, "abcX", 4},
      {"delete at the caret", {VK_HOME, VK_DELETE}, "bc", 0},
      {"delete at the end does nothing", {VK_DELETE}, "abc", 3},
      {"backspace", {VK_LEFT, 8}, "ac", 1},
      {"backspace at 0 does nothing", {VK_HOME, 8}, "abc", 0},
      {"end", {VK_HOME, VK_END, 0}, "abcX", 4},
  };
  for (const Case& c : cases) {
    // Sent straight to the window procedure, these rebuild the state while the window itself
    // stays. Without them the overwrite mode of one case would leak into the next: "left stops at
    // 0" would then give "Xbc" instead of "Xabc".
    SendMessageA(console, WM_DESTROY, 0, 0);  // a fresh state each case
    SendMessageA(console, WM_CREATE, 0, 0);
    Type(console, "abc");
    for (WPARAM k : c.keys) {
      // The list mixes three kinds of step: 0 types an X, 8 goes as a character because that is
      // how the console takes a backspace, and anything else is a virtual key sent as a key-down.
      if (k == 0)
        Type(console, "X");
      else if (k == 8)
        SendMessageA(console, WM_CHAR, 8, 0);
      else
        Key(console, k);
    }
    EXPECT_EQ(Command(), c.line) << c.name;
    EXPECT_EQ(State(console).caret, c.caret) << c.name;
  }
}

TEST_F(SpiceConsoleTest, InsertTogglesTheModeAndControlCharactersAreNotText) {
  EXPECT_EQ(State(console).insertMode, 1);
  Key(console, VK_INSERT);
  EXPECT_EQ(State(console).insertMode, 0);
  Key(console, VK_INSERT);
  EXPECT_EQ(State(console).insertMode, 1);
  // Tab, Escape and code 1 arrive as characters and must leave the line empty. Escape acts through
  // its key-down instead, as EscapeTellsTheParent checks.
  for (WPARAM c : {9, 27, 1}) SendMessageA(console, WM_CHAR, c, 0);
  EXPECT_EQ(Command(), "");
}

TEST_F(SpiceConsoleTest, TheCommandLineStopsAt4095Characters) {
  // Five characters more than fit: the last five are dropped without moving the caret or
  // disturbing the text already there.
  Type(console, std::string(4100, 'a'));
  EXPECT_EQ(Command().size(), 4095u);
  EXPECT_EQ(State(console).caret, 4095);
  // Full in overwrite mode too: the end takes nothing, the middle is replaced.
  Key(console, VK_INSERT);
  // The caret stands at 4095, past the last character, so overwriting has nothing to replace and
  // would have to lengthen the line.
  Type(console, "b");
  EXPECT_EQ(Command().size(), 4095u);
  Key(console, VK_HOME);
  // Here there is a character under the caret, so the length stays the same: the first a becomes c
  // and the line starts "ca".
  Type(console, "c");
  EXPECT_EQ(Command().substr(0, 2), "ca");
  EXPECT_EQ(Command().size(), 4095u);
  // Back in insert mode with the caret at 1. An insertion in the middle would push the length to
  // 4096, so it is refused just as at the end.
  Key(console, VK_INSERT);
  Type(console, "d");
  EXPECT_EQ(Command().size(), 4095u);
}

TEST_F(SpiceConsoleTest, EnterEchoesKeepsHistoryAndCountsOnlyRealLines) {
  Enter(console, "");
  // Blanks and tabs alone count as an empty line: the command is cleared, but nothing is echoed,
  // remembered or numbered.
  Enter(console, "  \t ");
  EXPECT_TRUE(State(console).lines.empty());
  EXPECT_TRUE(State(console).history.empty());
  EXPECT_EQ(State(console).promptNumber, 1);
  EXPECT_EQ(Command(), "");
  Enter(console, "op");
  // Only the echo is there: with the blank simulator table of this fixture, no refusal line is
  // added.
  ASSERT_EQ(State(console).lines.size(), 1u);
  // The echo carries the number the prompt had while the line was typed. The number goes up only
  // for the next prompt, so command 1 is followed by "Spice 2>".
  EXPECT_EQ(State(console).lines[0], "Spice 1>op");
  EXPECT_EQ(State(console).history, std::vector<std::string>{"op"});
  EXPECT_EQ(State(console).promptNumber, 2);
  EXPECT_EQ(SpiceConsolePrompt(State(console)), "Spice 2>");
  EXPECT_EQ(Command(), "");
  EXPECT_EQ(State(console).caret, 0);
  // A line feed ends a line as Enter does.
  Type(console, "tran 1 2");
  SendMessageA(console, WM_CHAR, 10, 0);
  EXPECT_EQ(State(console).lines.back(), "Spice 2>tran 1 2");
}

// While a command is with the simulator (its host answering late), the
// console shows the line once: echoed, under the next prompt, the command
// line already empty.
HWND gWaitingConsole = nullptr;
// Holds three strings in order: the last console line, the prompt with the command line behind it,
// and the text the simulator was given.
std::vector<std::string> gSeenWhileWaiting;
// Runs inside Enter, at the moment the console hands the command over, so it sees the state a slow
// simulator would leave on screen. The table takes a plain function, which is why the console and
// the result are passed through globals.
int LookWhileWaiting(const char* line) {
  const SpiceConsoleState& s = State(gWaitingConsole);
  gSeenWhileWaiting = {s.lines.empty() ? std::string() : s.lines.back(), SpiceConsolePrompt(s) + s.command, line};
  return 0;
}
TEST_F(SpiceConsoleTest, WhileACommandWaitsItsLineIsShownOnce) {
  gWaitingConsole = console;
  SpiceEntries.ExecuteCommand = &LookWhileWaiting;
  Enter(console, "echo two");
  // Unhooked before the checks, so that nothing sent later can overwrite what was seen.
  SpiceEntries.ExecuteCommand = nullptr;
  // The echo has number 1 while the prompt already shows 2 with nothing after it. Had the line
  // been cleared only after the call, the second string would read "Spice 2>echo two".
  const std::vector<std::string> seen = {"Spice 1>echo two", "Spice 2>", "echo two"};
  EXPECT_EQ(gSeenWhileWaiting, seen);
  EXPECT_EQ(State(console).promptNumber, 2);
  EXPECT_EQ(State(console).history, std::vector<std::string>{"echo two"});
}

// The walk stops at both ends. From the blank line Up gives "second", then "first", and stays
// there; Down gives "second", then the blank line below the newest entry, and stays there; a
// further Up starts again at "second".
TEST_F(SpiceConsoleTest, UpAndDownWalkTheHistory) {
  Key(console, VK_UP);  // empty history: nothing happens
  EXPECT_EQ(Command(), "");
  Enter(console, "first");
  Enter(console, "second");
  struct Step {
    WPARAM key;
    const char* line;
  } steps[] = {{VK_UP, "second"}, {VK_UP, "first"},  {VK_UP, "first"},
               {VK_DOWN, "second"}, {VK_DOWN, ""},   {VK_DOWN, ""}, {VK_UP, "second"}};
  for (const Step& s : steps) {
    Key(console, s.key);
    EXPECT_EQ(Command(), s.line);
    // A recalled line puts the caret at its end, so typing appends to it.
    EXPECT_EQ(State(console).caret, static_cast<int>(std::strlen(s.line)));
  }
}

TEST_F(SpiceConsoleTest, EscapeTellsTheParent) {
  // The key is answered with 1 and passed on to the parent with its own code, 27, as the wParam.
  EXPECT_EQ(SendMessageA(console, WM_KEYDOWN, VK_ESCAPE, 0), 1);
  EXPECT_EQ(escapes, std::vector<WPARAM>{27});
}

// A line feed ends a line and does not open another, so "one\n" gives one line and "\n\n" gives
// two empty ones. Text without a line feed is a line of its own: "a" followed by "b\n" is not
// joined into "ab". A carriage return is kept as it came.
TEST_F(SpiceConsoleTest, OutputBecomesOneLinePerLineFeedOrFragment) {
  struct Case {
    std::vector<const char*> texts;
    std::vector<std::string> lines;
  } cases[] = {
      {{"a\nb"}, {"a", "b"}},
      {{"a", "b\n"}, {"a", "b"}},
      {{""}, {}},
      {{"one\n"}, {"one"}},
      {{"\n\n"}, {"", ""}},
      {{"cr\r\n"}, {"cr\r"}},
  };
  for (const Case& c : cases) {
    SendMessageA(console, WM_DESTROY, 0, 0);
    SendMessageA(console, WM_CREATE, 0, 0);
    // Goes through the window message, with the text pointer in the lParam; the long line below
    // takes the direct function instead, so both ways in are covered.
    for (const char* t : c.texts) SendMessageA(console, kSpiceConsoleAddText, 0, reinterpret_cast<LPARAM>(t));
    EXPECT_EQ(State(console).lines, c.lines) << c.texts[0];
  }
  // One line far longer than the command limit must arrive whole, neither cut nor wrapped into
  // several.
  const std::string longLine(100000, 'x');
  AddSpiceConsoleText(console, longLine.c_str());
  EXPECT_EQ(State(console).lines.back(), longLine);
}

TEST_F(SpiceConsoleTest, TheLineTableGrowsBy250AndTheContentCountsThePromptLine) {
  const int lh = State(console).lineHeight;
  // The first line takes one slot of a block of 250, leaving 249. The height is two lines: this
  // one and the prompt.
  AddSpiceConsoleText(console, "1");
  EXPECT_EQ(State(console).freeSlots, 249);
  EXPECT_EQ(State(console).contentHeight, 2 * lh);
  std::string many;
  // 250 more lines make 251, one beyond the first block. A second block brings the table to 500
  // slots, of which 500 - 251 = 249 are free; with the prompt the content is 252 lines high.
  for (int i = 0; i < 250; ++i) many += "line\n";
  AddSpiceConsoleText(console, many.c_str());
  EXPECT_EQ(State(console).lines.size(), 251u);
  EXPECT_EQ(State(console).freeSlots, 249);
  EXPECT_GE(State(console).lines.capacity(), 500u);
  EXPECT_EQ(State(console).contentHeight, 252 * lh);
}

TEST_F(SpiceConsoleTest, SizeScrollBarAndScrolling) {
  MoveWindow(console, 0, 0, 300, 200, TRUE);
  // A reference to the live state, so the checks below see each change without fetching it again.
  // That holds because this test does not recreate the state.
  const SpiceConsoleState& s = State(console);
  EXPECT_EQ(s.textRect.left, 1);
  EXPECT_EQ(s.textRect.top, 1);
  EXPECT_EQ(s.textRect.right, 298);
  EXPECT_EQ(s.textRect.bottom, 197);
  // The height shown is the rectangle's bottom less its top: 197 - 1 = 196 of the window's 200
  // pixels.
  EXPECT_EQ(s.visibleHeight, 196);
  AddSpiceConsoleText(console, "a\nb");
  EXPECT_FALSE(IsWindowVisible(s.scrollBar));
  EXPECT_EQ(s.scrollPosition, 0);
  std::string many;
  for (int i = 0; i < 60; ++i) many += "line " + std::to_string(i) + "\n";
  AddSpiceConsoleText(console, many.c_str());
  const int lh = s.lineHeight;
  // The furthest the view can scroll, at which the prompt line touches the bottom edge. The steps
  // below must not pass it.
  const int largest = s.contentHeight - s.visibleHeight;
  EXPECT_TRUE(IsWindowVisible(s.scrollBar));
  EXPECT_EQ(s.scrollPosition, largest);  // output jumps to the end
  RECT bar{};
  GetWindowRect(s.scrollBar, &bar);
  // Turns the bar's screen rectangle into console coordinates; the count is 2 because a RECT is
  // treated as its two corner points.
  MapWindowPoints(nullptr, console, reinterpret_cast<POINT*>(&bar), 2);
  EXPECT_EQ(bar.right, s.textRect.right);
  EXPECT_EQ(bar.bottom - bar.top, s.visibleHeight);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(s.scrollBar, SB_CTL, &info);
  EXPECT_EQ(info.nMax, s.contentHeight);
  EXPECT_EQ(static_cast<int>(info.nPage), s.visibleHeight);
  // The positions are pixels. A line up from a position between lines goes to the line start just
  // above it, so lh + 3 gives lh, while a line down adds a full line without aligning: 5 gives 5 +
  // lh. A page is the visible height less one line, which keeps one line in view across the jump.
  // Results are held between 0 and largest.
  struct Step {
    WPARAM request;
    int from, to;
  } steps[] = {
      {SB_TOP, 50, 0},
      {SB_LINEUP, 0, 0},
      {SB_LINEUP, lh + 3, lh},
      {SB_LINEUP, 2 * lh, lh},
      {SB_LINEDOWN, 5, 5 + lh},
      {SB_LINEDOWN, largest - 1, largest},
      {SB_PAGEUP, 10, 0},
      {SB_PAGEUP, 300, 300 - (s.visibleHeight - lh)},
      {SB_PAGEDOWN, 0, s.visibleHeight - lh},
      {SB_PAGEDOWN, largest - 2, largest},
      {SB_BOTTOM, 0, largest},
      {MAKELONG(SB_THUMBTRACK, 77), 0, 77},
      {MAKELONG(SB_THUMBPOSITION, 78), 0, 78},
  };
  for (const Step& step : steps) {
    // Sets the start directly, so each step is independent of where the one before it ended.
    State(console).scrollPosition = step.from;
    SendMessageA(console, WM_VSCROLL, step.request, 0);
    EXPECT_EQ(s.scrollPosition, step.to) << LOWORD(step.request) << " from " << step.from;
  }
  // The wheel: forward a line up, backward a line down.
  State(console).scrollPosition = 3 * lh;
  SendMessageA(console, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(s.scrollPosition, 2 * lh);
  // The wheel distance is a signed 16-bit value in the high word; the cast to WORD keeps the bits
  // of -120 without spilling into the rest of the wParam.
  SendMessageA(console, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(s.scrollPosition, 3 * lh);
  // Made taller than the content: back to the top, no bar.
  MoveWindow(console, 0, 0, 300, 5000, TRUE);
  EXPECT_EQ(s.scrollPosition, 0);
  EXPECT_FALSE(IsWindowVisible(s.scrollBar));
}

// Whether any pixel of the rectangle differs from the colour.
bool AnyPixelOtherThan(HDC dc, const RECT& r, COLORREF colour) {
  // The right and bottom edges are excluded, as usual for a RECT, so neighbouring text cells can
  // be checked without overlap. The scan stops at the first differing pixel.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (GetPixel(dc, x, y) != colour) return true;
  return false;
}

TEST_F(SpiceConsoleTest, PaintsLinesThePromptAndPlacesTheCaretInTheConsoleFont) {
  const SpiceConsoleState& s = State(console);
  // The character width is that of the console's own font.
  HDC measure = CreateCompatibleDC(nullptr);
  // Measures four characters and compares with four times the width, so no division can hide a
  // rounding error.
  SelectObject(measure, s.font);
  SIZE four{};
  GetTextExtentPoint32A(measure, "XXXX", 4, &four);
  DeleteDC(measure);
  EXPECT_EQ(s.charWidth * 4, four.cx);
  EXPECT_EQ(s.lineHeight, four.cy);

  AddSpiceConsoleText(console, "output");
  Type(console, "abc");
  // Moves the caret between b and c, which lets the caret check further down tell its position
  // from the end of the text.
  Key(console, VK_LEFT);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 300, 200);
  HBITMAP old = SelectObject(dc, bitmap);
  // WM_PRINTCLIENT makes the console draw into the given context, so its pixels can be read from a
  // bitmap, independent of what is on screen.
  SendMessageA(console, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  const int left = s.textRect.left, top = s.textRect.top, lh = s.lineHeight, cw = s.charWidth;
  // "output" on the first line, the prompt and command on the second, nothing below.
  EXPECT_TRUE(AnyPixelOtherThan(dc, {left, top, left + 6 * cw, top + lh}, window));
  // The prompt "Spice 1>" fills columns 0 to 7, so the command "abc" stands in columns 8 to 10 of
  // the second line.
  EXPECT_TRUE(AnyPixelOtherThan(dc, {left + 8 * cw, top + lh, left + 11 * cw, top + 2 * lh}, window));
  EXPECT_FALSE(AnyPixelOtherThan(dc, {left + 12 * cw, top + lh, left + 30 * cw, top + 2 * lh}, window));
  EXPECT_FALSE(AnyPixelOtherThan(dc, {left, top + 2 * lh + 2, left + 30 * cw, top + 4 * lh}, window));
  // The frame in the button-shadow colour.
  EXPECT_EQ(GetPixel(dc, 0, 50), GetSysColor(COLOR_BTNSHADOW));
  // A bitmap still selected into a context cannot be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);

  // The caret: shown with the focus, after "Spice 1>ab".
  SetFocus(console);
  // Runs the pending paint at once, so the caret can be checked without a message loop.
  UpdateWindow(console);
  EXPECT_EQ(s.caretShown, 1);
  POINT caret{};
  GetCaretPos(&caret);
  // Eight columns of prompt and the two characters before the caret make ten.
  EXPECT_EQ(caret.x, left + (2 + 8) * cw);
  EXPECT_EQ(caret.y, top + lh);
  // Scrolled so that the prompt line is out of view: hidden.
  std::string many;
  for (int i = 0; i < 40; ++i) many += "more\n";
  AddSpiceConsoleText(console, many.c_str());
  // The new output has jumped to the end, where the prompt is in view. Going back to the top
  // leaves the prompt below the visible part.
  SendMessageA(console, WM_VSCROLL, SB_TOP, 0);
  UpdateWindow(console);
  EXPECT_EQ(s.caretShown, 0);
  SetFocus(parent);
  EXPECT_EQ(s.caretShown, 0);
}

// The size the console asks for when its pane first floats: every line and
// the prompt shown uncut beside the scroll bar, within 64 to 132 characters
// and 8 to 24 lines.
TEST_F(SpiceConsoleTest, TheFitSizeShowsEveryLineUncutWithinItsBounds) {
  const SpiceConsoleState& s = State(console);
  // Each request starts from a zeroed size, so a console that answered without filling it in would
  // fail the checks. The size travels by pointer in the lParam.
  auto ask = [&] {
    SIZE fit{};
    EXPECT_EQ(SendMessageA(console, kPaneFitSizeMessage, 0, reinterpret_cast<LPARAM>(&fit)), 1);
    return fit;
  };
  // Reverses the console's margins: a 300 by 200 window has a text rectangle from 1 to 298 and 196
  // visible pixels, hence 3 off the width and 4 off the height. The scroll bar's width is taken
  // off too, as room for it is always included.
  auto columns = [&](SIZE fit) { return (fit.cx - 3 - s.scrollBarWidth) / s.charWidth; };
  auto rows = [&](SIZE fit) { return (fit.cy - 4) / s.lineHeight; };
  SIZE fit = ask();
  EXPECT_EQ(columns(fit), 64) << "an empty console";
  EXPECT_EQ(rows(fit), 8);
  // A banner of three lines, one of 90 characters.
  AddSpiceConsoleText(console, ("******\n" + std::string(90, 'b') + "\n******\n").c_str());
  fit = ask();
  EXPECT_EQ(columns(fit), 90);
  // Three banner lines and the prompt need four rows, so the lower bound of 8 still decides the
  // height; the 90 columns lie within the bounds and are taken as they are.
  EXPECT_EQ(rows(fit), 8);
  // Applies the answer to the real window, to show that the layout done on resizing agrees with
  // the size that was asked for.
  MoveWindow(console, 0, 0, fit.cx, fit.cy, TRUE);
  EXPECT_GE(s.textRect.right - s.scrollBarWidth - s.textRect.left, 90 * s.charWidth) << "the widest line fits";
  EXPECT_GE(s.visibleHeight, s.contentHeight) << "the lines and the prompt fit";
  // A typed command longer than any line widens it too.
  Type(console, std::string(100, 'c').c_str());
  // The prompt has 8 characters, so the width is 8 + 100 + 1 = 109 columns, more than the 90 of
  // the banner.
  EXPECT_EQ(columns(ask()), static_cast<int>(SpiceConsolePrompt(s).size()) + 100 + 1);
  // Past the bounds the console scrolls.
  AddSpiceConsoleText(console, (std::string(300, 'w') + "\n").c_str());
  std::string many;
  for (int i = 0; i < 40; ++i) many += "line\n";
  AddSpiceConsoleText(console, many.c_str());
  fit = ask();
  EXPECT_EQ(columns(fit), 132);
  EXPECT_EQ(rows(fit), 24);
  EXPECT_EQ(SendMessageA(console, kPaneFitSizeMessage, 0, 0), 0) << "no size to fill";
}

// ---- The console in a frame with the simulator -----------------------------------------------

class SpiceConsoleSimulation : public testing::Test {
 protected:
  // Builds what the console needs in a real program: store, settings, frame and windows. The store
  // and settings come before the frame, and the window classes before their windows. The
  // simulator's host and library path are process-wide, so they are set again for each test.
  void SetUp() override {
    InitTowerStore();
    Settings = ReadSettings();
    install = pl3test::MakeTempDir("spice_console");
    // The settings own this string and FreeSettings runs on them at the end, so the old one is
    // freed and its successor is allocated with strdup, which matches free.
    std::free(Settings->InstallPath);
    Settings->InstallPath = strdup(pl3::ProgramPath(install).c_str());
    frame = OpenSchematicTestFrame("SpiceConsoleTestFrame");
    ASSERT_NE(frame, nullptr);
    RegisterConsoleClass(nullptr);
    DiagramConsoleWindow =
        CreateWindowExA(0, "CONSOLECLASS", "", WS_CHILD, 0, 0, 300, 100, frame, nullptr, nullptr, nullptr);
    ASSERT_NE(RegisterSpiceConsoleClass(nullptr), 0);
    ASSERT_NE(RegisterSpicePlotClass(nullptr), 0);
    console = CreateWindowExA(0, "SPICECONSOLECLASS", "", WS_CHILD | WS_VISIBLE, 0, 400, 600, 200, frame, nullptr,
                              nullptr, nullptr);
    // Registers the console as the client of pane 8. The entry must be cleared before the window
    // is destroyed, as TearDown does, or it would keep a dead handle.
    SetPaneClientWindow(8, console);
    pl3::SetSpiceHostProgram(PL3_SPICE_HOST);
    pl3::SetSpiceSimulatorPath(nullptr);
  }
  void TearDown() override {
    // Fetches the first child anew each time, since destroying a window changes the list being
    // walked. The document windows go while their frame, store and settings still exist.
    while (HWND child = GetWindow(MDIClientWindow, GW_CHILD))
      SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    SetPaneClientWindow(8, nullptr);
    DestroyWindow(console);
    CloseSchematicTestFrame(frame);
    UnregisterClassA("SPICECONSOLECLASS", nullptr);
    UnregisterClassA("SPICEPLOT_CHILD", nullptr);
    SpiceEntries = SpiceEntryPoints{};
    pl3::SetSpiceSimulatorPath(nullptr);
    pl3::RegisterSpiceBinding();
    FreeSettings(Settings);
    Settings = nullptr;
    std::filesystem::remove_all(install);
  }
  // The plot windows of the MDI client.
  std::vector<HWND> PlotWindows() {
    std::vector<HWND> found;
    // The MDI client can hold other document windows, so the class name picks out the plots.
    for (HWND w = GetWindow(MDIClientWindow, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      char name[64] = {};
      GetClassNameA(w, name, sizeof name);
      if (std::string(name) == "SPICEPLOT_CHILD") found.push_back(w);
    }
    return found;
  }
  std::string RcDeckFile() {
    const std::string path = install + "/rc.cir";
    // The unnamed stream is closed at the end of the statement, so the deck is completely written
    // before a command names the file.
    std::ofstream(path) << kRcDeck;
    return path;
  }
  HWND frame = nullptr;
  HWND console = nullptr;
  std::string install;
};

// The number after "=" on the console line holding the name, NaN without one.
double MeasuredValue(HWND console, const std::string& name) {
  // Looks at output only, since the echoed command contains the name as well. FindLine gives the
  // first match, so a name measured twice yields the earlier line.
  const int i = FindLine(console, name, true);
  if (i < 0) return NAN;
  const std::string& line = State(console).lines[i];
  const size_t eq = line.find('=');
  // strtod skips the blanks after the sign and stops at the first character that is not part of
  // the number, so trailing text does no harm.
  return eq == std::string::npos ? NAN : std::strtod(line.c_str() + eq + 1, nullptr);
}

// Follows one simulation from typed commands to drawn pixels: the measured value proves the output
// path, the plot window proves the way back from the simulator, and the last part checks that the
// trace goes through the same point that was measured.
TEST_F(SpiceConsoleSimulation, ARcStepTypedIntoTheConsoleMeasuresAndPlots) {
  StartSpice();
  // StartSpice only begins the start; the command entry is filled once this has completed it.
  FinishStartingSpice();
  ASSERT_TRUE(SpiceEntries.ExecuteCommand);
  Enter(console, "source " + RcDeckFile());
  Enter(console, "tran 10u 5m");
  Enter(console, "meas tran vtau find v(2) at=1m");
  // The echo is there as soon as Enter returns, before the measurement itself has come back. It is
  // number 3 because two commands went before.
  EXPECT_GE(FindLine(console, "Spice 3>meas tran vtau"), 0);
  // The simulator's thread runs the commands in turn; the loop hands over
  // their output.
  EXPECT_TRUE(PumpMessagesUntil([&] { return !std::isnan(MeasuredValue(console, "vtau")); }));
  // The response of a unit step after one time constant, 1 - 1/e, about 0.632; a deviation of 1 %
  // is allowed for the numeric integration.
  const double expected = 1 - std::exp(-1.0);
  EXPECT_NEAR(MeasuredValue(console, "vtau"), expected, expected * 0.01);
  EXPECT_EQ(State(console).promptNumber, 4);

  // Gives the console the focus beforehand, so that the later check can tell that opening the plot
  // did not leave it elsewhere.
  SetFocus(console);
  Enter(console, "plot v(2)");
  // The plot comes from the simulator's thread through the message loop.
  ASSERT_TRUE(PumpMessagesUntil([&] { return !PlotWindows().empty(); }));
  const std::vector<HWND> plots = PlotWindows();
  ASSERT_EQ(plots.size(), 1u);
  HWND plot = plots[0];
  char title[64] = {};
  GetWindowTextA(plot, title, sizeof title);
  EXPECT_STREQ(title, "New SpicePlot");
  // The focus goes back to the console, so that typing goes on there.
  EXPECT_EQ(GetFocus(), console);
  auto* block = reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(plot, GWLP_USERDATA));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->editorKind, kEditorSpicePlot);
  EXPECT_EQ(LastLevel(block->design).typeCode, Type_SpicePlot);
  HWND stored = nullptr;
  Tower* record = OpenChildTower(block->design, 6004);
  ASSERT_NE(record, nullptr);
  // The record's payload is the window handle as raw bytes; copying it out makes no assumption
  // about its alignment.
  std::memcpy(&stored, TowerPayload(record), sizeof stored);
  ReleaseTower(&record);
  EXPECT_EQ(stored, plot);
  // A plot made by a command is marked as changed, unlike one opened from a stored item.
  EXPECT_TRUE(GetEntityData(block->design, Type_ModifiedNote));
  // The only document window opens maximised.
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement needs the length filled in before the call.
  placement.length = sizeof placement;
  GetWindowPlacement(plot, &placement);
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));

  // The simulator draws the trace through (1 ms, 0.632 V).
  auto* view = static_cast<SpiceViewport*>(block->SpiceViewport);
  ASSERT_NE(view, nullptr);
  RECT client{};
  GetClientRect(plot, &client);
  EXPECT_EQ(view->width, client.right);
  EXPECT_EQ(view->height, client.bottom);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  HBITMAP old = SelectObject(dc, bitmap);
  SpiceEntries.Redraw(dc, view);
  int left, top, right, bottom;
  pl3::SpicePlotArea(*view, &left, &top, &right, &bottom);
  // Maps the value linearly from the view's range to the plot area: view->left falls on the left
  // edge and view->right on the right one. The vertical mapping below starts from the bottom edge
  // and subtracts, because pixel rows count downwards.
  const int x = static_cast<int>(std::lround(left + (1e-3 - view->left) / (view->right - view->left) * (right - left)));
  const int y = static_cast<int>(std::lround(bottom - (expected - view->bottom) / (view->top - view->bottom) * (bottom - top)));
  bool traced = false;
  // Accepts the trace colour within two pixels each way, which absorbs rounding and the
  // simulator's line drawing.
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) traced |= GetPixel(dc, x + dx, y + dy) == RGB(0, 0, 255);
  EXPECT_TRUE(traced) << x << "," << y;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(SpiceConsoleSimulation, ThePlotWindowHandsSizeZoomAndResetToTheSimulator) {
  StartSpice();
  FinishStartingSpice();
  ASSERT_TRUE(SpiceEntries.ExecuteCommand);
  Enter(console, "source " + RcDeckFile());
  Enter(console, "tran 10u 5m");
  Enter(console, "plot v(2)");
  // The plot waits for the analysis.
  ASSERT_TRUE(PumpMessagesUntil([&] { return !PlotWindows().empty(); }));
  ASSERT_EQ(PlotWindows().size(), 1u);
  HWND plot = PlotWindows()[0];
  auto* block = reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(plot, GWLP_USERDATA));
  auto* view = static_cast<SpiceViewport*>(block->SpiceViewport);
  // The only plot opens maximised, so it is restored first to make the size given next the one it
  // really has.
  SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(plot), 0);
  MoveWindow(plot, 0, 0, 420, 330, TRUE);
  RECT client{};
  GetClientRect(plot, &client);
  EXPECT_EQ(view->width, client.right);
  EXPECT_EQ(view->height, client.bottom);
  EXPECT_NE(client.right, 0);

  const double width = view->right - view->left, height = view->top - view->bottom;
  int left, top, right, bottom;
  pl3::SpicePlotArea(*view, &left, &top, &right, &bottom);
  // A point a quarter across and a third down, away from the middle on purpose: zooming about the
  // centre would move the value found here.
  POINT at{left + (right - left) / 4, top + (bottom - top) / 3};
  const double valueX = view->left + (at.x - left) * width / (right - left);
  POINT screen = at;
  ClientToScreen(plot, &screen);
  // Puts the pointer where the wheel message also says it is. Both use screen coordinates, while
  // the calculations here use the plot's own.
  SetCursorPos(screen.x, screen.y);
  struct Case {
    short delta;
    // One notch forward halves the visible range, which magnifies, and one notch back doubles it.
    double factor;
  } cases[] = {{120, 0.5}, {-120, 2.0}};
  for (const Case& c : cases) {
    // Without the reset the second case would start from the halved range, and doubling that would
    // only give the original width.
    SendMessageA(plot, WM_RBUTTONUP, 0, 0);  // reset first
    EXPECT_NEAR(view->right - view->left, width, 1e-12);
    SendMessageA(plot, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), MAKELPARAM(screen.x, screen.y));
    EXPECT_NEAR(view->right - view->left, width * c.factor, 1e-12) << c.delta;
    EXPECT_NEAR(view->top - view->bottom, height * c.factor, 1e-12) << c.delta;
    // The value under the mouse stays under it.
    const double after = view->left + (at.x - left) * (view->right - view->left) / (right - left);
    // The tolerance is the value of one pixel at the unzoomed scale, since the pointer's position
    // is a whole number of pixels.
    EXPECT_NEAR(after, valueX, width / (right - left)) << c.delta;
  }
  SendMessageA(plot, WM_RBUTTONUP, 0, 0);
  EXPECT_NEAR(view->right - view->left, width, 1e-12);

  // Closing deletes the spiceplot item.
  const int items = CountSpicePlotItems();
  EXPECT_GE(items, 1);
  SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(plot), 0);
  EXPECT_TRUE(PlotWindows().empty());
  EXPECT_EQ(CountSpicePlotItems(), items - 1);
}

TEST_F(SpiceConsoleSimulation, QuitResetsTheSimulatorAndTheConsoleGoesOn) {
  StartSpice();
  FinishStartingSpice();
  ASSERT_TRUE(SpiceEntries.ExecuteCommand);
  Enter(console, "source " + RcDeckFile());
  // The quit must neither close the console nor end its service: the commands after it load
  // another deck into the simulator and get an answer.
  Enter(console, "quit");
  EXPECT_TRUE(IsWindow(console));
  const std::string divider = install + "/divider.cir";
  std::ofstream(divider) << kDividerDeck;
  Enter(console, "source " + divider);
  Enter(console, "op");
  Enter(console, "print v(2)");
  EXPECT_TRUE(PumpMessagesUntil([&] { return !std::isnan(MeasuredValue(console, "v(2)")); }));
  EXPECT_NEAR(MeasuredValue(console, "v(2)"), 2.0, 1e-6);
  // Five commands were entered, so the prompt shows 6. Had quit restarted the numbering, it would
  // be lower.
  EXPECT_EQ(State(console).promptNumber, 6);
}

TEST_F(SpiceConsoleSimulation, OutputOfTheSimulatorsThreadReachesTheConsoleThroughTheMessageLoop) {
  StartSpice();
  FinishStartingSpice();
  ASSERT_TRUE(SpiceEntries.ExecuteCommand);
  Enter(console, "echo from-the-background");
  // Printed on the simulator's thread, the line waits for the loop.
  EXPECT_EQ(FindLine(console, "from-the-background", true), -1);
  EXPECT_TRUE(PumpMessagesUntil([&] { return FindLine(console, "from-the-background", true) >= 0; }));
}

// What the simulator says on its error stream reaches the console as its
// standard output does: its own complaint, and the binding's of a plot.
TEST_F(SpiceConsoleSimulation, TheSimulatorsErrorStreamReachesTheConsole) {
  StartSpice();
  FinishStartingSpice();
  ASSERT_TRUE(SpiceEntries.ExecuteCommand);
  struct Case {
    const char* command;
    const char* said;
  } cases[] = {{"no_such_command_here", "no_such_command_here"},
               {"plot no_such_vector", "plot: no such vector no_such_vector"}};
  for (const Case& c : cases) {
    Enter(console, c.command);
    // Both commands contain words of the expected answer, so the echo has to be left out of the
    // search or it would satisfy the check by itself.
    EXPECT_TRUE(PumpMessagesUntil([&] { return FindLine(console, c.said, true) >= 0; })) << c.command;
  }
}

TEST_F(SpiceConsoleSimulation, EscapeHaltsARunAndTheConsoleGoesOn) {
  StartSpice();
  FinishStartingSpice();
  ASSERT_TRUE(SpiceEntries.ExecuteCommand);
  const std::string deck = install + "/endless.cir";
  std::ofstream(deck) << kEndlessTranDeck;
  Enter(console, "source " + deck);
  Enter(console, "run");
  // Waits for output of the run itself, so that Escape is pressed while there is something to
  // halt.
  ASSERT_TRUE(PumpMessagesUntil([&] { return FindLine(console, "Initial Transient Solution", true) >= 0; }));
  // Moves the test clock forward instead of sleeping, to bring on the notice that a simulation is
  // running.
  pl3::AdvanceTestClock(400);
  ASSERT_TRUE(PumpMessagesUntil([&] { return FindLine(console, "Simulation running... (Escape halts it)") >= 0; }));
  // Typing goes on meanwhile.
  Type(console, "echo after");
  EXPECT_STREQ(State(console).command, "echo after");
  Key(console, VK_ESCAPE);
  // Checked without pumping messages: the halt must be reported by the time the key message
  // returns.
  EXPECT_GE(FindLine(console, "Simulation halted."), 0);
  // Escape halts the run but leaves the half-typed command alone, so the Enter that follows sends
  // it as it stands.
  EXPECT_STREQ(State(console).command, "echo after");
  SendMessageA(console, WM_CHAR, 13, 0);
  EXPECT_TRUE(PumpMessagesUntil([&] { return FindLine(console, "after", true) >= 0; }));
}

TEST_F(SpiceConsoleSimulation, ClosingTheConsoleHaltsItsRun) {
  StartSpice();
  FinishStartingSpice();
  ASSERT_TRUE(SpiceEntries.ExecuteCommand);
  const std::string deck = install + "/loop.cir";
  std::ofstream(deck) << kEndlessLoopDeck;
  Enter(console, "source " + deck);
  // The circuit's title in the output shows that the simulator has taken the deck before the
  // console is closed on it.
  ASSERT_TRUE(PumpMessagesUntil([&] { return FindLine(console, "Circuit: endless loop", true) >= 0; }));
  const ULONGLONG start = GetTickCount64();
  SetPaneClientWindow(8, nullptr);
  DestroyWindow(console);
  // Keeps TearDown from destroying the same handle a second time.
  console = nullptr;
  EXPECT_LT(GetTickCount64() - start, 4000u) << "closing waited on the simulator";
  // A non-zero answer means there was no run to halt, so the closing itself must have ended it.
  // The command entry is still usable although the console is gone.
  EXPECT_NE(SpiceEntries.ExecuteCommand("bg_halt"), 0) << "a run went on";
}

// A command typed before the simulator's host has answered (a stand-in
// here starts the real one late) waits for the start, and runs.
TEST_F(SpiceConsoleSimulation, ACommandTypedWhileTheSimulatorStartsWaitsForItAndRuns) {
  const std::string late = install + "/late_host";
  // The script waits half a second, then exec replaces the shell with the real host under the same
  // process, with its arguments and open descriptors passed on.
  std::ofstream(late) << "#!/bin/sh\nsleep 0.5\nexec '" << PL3_SPICE_HOST << "' \"$@\"\n";
  std::filesystem::permissions(late, std::filesystem::perms(0755));
  pl3::SetSpiceHostProgram(late.c_str());
  StartSpice();
  // FinishStartingSpice is left out here, so the command below really is typed during the start.
  EXPECT_FALSE(SpiceEntries.ExecuteCommand);
  Enter(console, "echo typed-at-once");
  // The echo is the last line: the command is held back silently, with neither a refusal nor a
  // notice after it.
  EXPECT_EQ(FindLine(console, "Spice 1>echo typed-at-once"), static_cast<int>(State(console).lines.size()) - 1);
  EXPECT_TRUE(PumpMessagesUntil([&] { return FindLine(console, "typed-at-once", true) >= 0; }));
  EXPECT_EQ(SpiceConsolePrompt(State(console)), "Spice 2>");
}

TEST_F(SpiceConsoleSimulation, WithoutTheLibraryCommandsAreEchoedAndKeptButNotSent) {
  // The directory "none" is not created, so loading the library must fail while the host itself
  // can run.
  pl3::SetSpiceSimulatorPath((install + "/none/libngspice.so.0").c_str());
  StartSpice();
  FinishStartingSpice();
  EXPECT_FALSE(SpiceEntries.ExecuteCommand);
  // The failed start leaves exactly one line, ahead of anything typed. The echoes and refusals
  // then follow in pairs, 1 + 2 * 2 = 5 lines in all.
  ASSERT_EQ(State(console).lines.size(), 1u);
  const std::string& line = State(console).lines[0];
  EXPECT_EQ(line.rfind("SPICE simulator not available: ", 0), 0u) << line;
  EXPECT_EQ(line.back(), '.');
  Enter(console, "op");
  Enter(console, "plot v(2)");
  // Each is echoed and answered with the refusal.
  ASSERT_EQ(State(console).lines.size(), 5u);
  EXPECT_EQ(State(console).lines[1], "Spice 1>op");
  // Only the start of the line is compared, as the reason after it is not fixed by this test.
  EXPECT_EQ(State(console).lines[2].rfind("The command \"op\" cannot be run: ", 0), 0u) << State(console).lines[2];
  EXPECT_EQ(State(console).lines[3], "Spice 2>plot v(2)");
  EXPECT_EQ(State(console).lines[4].rfind("The command \"plot v(2)\" cannot be run: ", 0), 0u);
  EXPECT_EQ(State(console).history, (std::vector<std::string>{"op", "plot v(2)"}));
  EXPECT_EQ(SpiceConsolePrompt(State(console)), "Spice 3>");
  EXPECT_TRUE(PlotWindows().empty());
}

// A simulator host that is missing, there but not runnable, crashing at its
// start or writing what is no answer is named on the console at the start,
// and again where the user looks when the first command needs it: in a
// "Spice Console" box naming the command and the cause. Every command typed
// gets that line on the console under its echo; only the first a box.
TEST_F(SpiceConsoleSimulation, AHostThatCannotServeIsSaidForEveryCommandAndInABoxAtTheFirst) {
  // Writes a small shell script into the test's directory, sets its permissions and returns its
  // path. The scripts are made while the table below is filled in, so all of them exist before the
  // first case runs.
  const auto script = [&](const std::string& name, const std::string& body, std::filesystem::perms perms) {
    const std::string path = install + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, perms);
    return path;
  };
  const auto runnable = std::filesystem::perms(0755);
  const struct {
    std::string host;
    std::string why;  // what follows "not available: "
  } cases[] = {
      {install + "/missing_host", "cannot run " + install + "/missing_host: No such file or directory"},
      {script("not_runnable_host", "", std::filesystem::perms(0644)),
       "cannot run " + install + "/not_runnable_host: Permission denied"},
      {script("crashing_host", "kill -SEGV $$\n", runnable),
       "the simulator host was killed by signal 11 (Segmentation fault)"},
      {script("garbage_host", "printf 'no frame of the simulator at all' >&3\nexit 3\n", runnable),
       "the simulator host exited with code 3"},
  };
  // The cases share one console, so its lines and prompt numbers run on from case to case: three
  // commands each, numbers 1 to 3, then 4 to 6.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    pl3::SetSpiceHostProgram(c.host.c_str());
    StartSpice();
    FinishStartingSpice();
    EXPECT_FALSE(SpiceEntries.ExecuteCommand);
    // Cleared after the start, so that the one box counted below can only come from the first
    // command. A new start makes the next first command show a box again.
    pl3::ClearResponderRecords();
    auto said = [&](const std::string& command) {
      // The real cause only: no library of another system's name before it.
      return "The command \"" + command + "\" cannot be run: the SPICE simulator is not available: " + c.why + ".";
    };
    Enter(console, "echo two");
    const auto& records = pl3::ResponderRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, pl3::ResponderKind::MessageBox);
    EXPECT_EQ(records[0].caption, "Spice Console");
    EXPECT_EQ(records[0].text, said("echo two"));
    // Enter has already moved the number on, so the echo carries one less. Including it in the
    // text keeps the search from finding the "echo two" of an earlier case.
    const int echoed = FindLine(console, "Spice " + std::to_string(State(console).promptNumber - 1) + ">echo two");
    ASSERT_GE(echoed, 0);
    EXPECT_EQ(FindLine(console, said("echo two")), echoed + 1);
    // The next commands: the line again under each echo, no box.
    for (const char* command : {"echo three", "op"}) {
      Enter(console, command);
      EXPECT_EQ(pl3::ResponderRecords().size(), 1u) << command;
      const std::vector<std::string>& lines = State(console).lines;
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[lines.size() - 2],
                "Spice " + std::to_string(State(console).promptNumber - 1) + ">" + command);
      EXPECT_EQ(lines.back(), said(command));
    }
  }
}

TEST_F(SpiceConsoleSimulation, APlotWindowOpenedFromAStoredItemTakesThatItem) {
  Tower* stored = NewTower(0);
  LastLevel(stored).typeCode = Type_SpicePlot;
  ASSERT_TRUE(InsertAtLastLevel(stored, 0));
  // The window takes over the tower it is given, so a duplicate is kept for the comparison below;
  // only the duplicate is released here.
  Tower* kept = DuplicateTower(stored);
  PendingItemTower = stored;
  OpenRequestFlags = kOpenTakePendingItem;
  HWND plot = CreateSpicePlotWindow(nullptr, nullptr, nullptr);
  // The flags are global and would change how later windows open, so they are cleared right after
  // the call.
  OpenRequestFlags = 0;
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(PendingItemTower, nullptr);  // taken by the window
  auto* block = reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(plot, GWLP_USERDATA));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(TowerEntity(block->design), TowerEntity(kept));
  // No simulator drew this plot, so there is no viewport; code that reads one from a plot window
  // must allow for null.
  EXPECT_EQ(block->SpiceViewport, nullptr);
  // Opened, not made: no change mark.
  EXPECT_FALSE(GetEntityData(block->design, Type_ModifiedNote));
  ReleaseTower(&kept);
  // Nothing to open: no window, and a new item is made and left for none.
  const int items = CountSpicePlotItems();
  OpenRequestFlags = kOpenTakePendingItem;
  // The flag asks for a pending item but the first window has taken it. The call must fail without
  // leaving an extra item in the store or a window in the MDI client.
  EXPECT_EQ(CreateSpicePlotWindow(nullptr, nullptr, nullptr), nullptr);
  OpenRequestFlags = 0;
  EXPECT_EQ(CountSpicePlotItems(), items);
  EXPECT_EQ(PlotWindows().size(), 1u);
}

}  // namespace
