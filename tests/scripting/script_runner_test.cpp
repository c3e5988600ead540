// The runner and the module's frame: print to the console, errors, fresh
// states, the two types' metatables, the stop of a runaway script and the
// refusal of os.exit.
#include <gtest/gtest.h>

#include "app/consoles.h"
#include "app/script_seams.h"
#include "objects/graphic_records.h"
#include "platform/controls.h"
#include "platform/kernel_files.h"
#include "platform/user.h"
#include "platform/file_checks.h"
#include "scripting/script_module.h"
#include "scripting/script_run.h"
#include "scripting/script_watchdog.h"
#include "tests/scripting/script_fixture.h"
#include "tests/support/bad_files.h"

namespace {

using scripttest::Line;

class ScriptRunner : public scripttest::ScriptBoard {};

TEST_F(ScriptRunner, PrintRunsNumbersStringsAndBooleansTogetherAsOneGeneralLine) {
  Run("print(1, 'a', true, nil, {})\nprint()\nprint('')\npl.writeconsole(false, 2.5)");
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "1atrue");
  EXPECT_EQ(lines[0].kind, kConsoleGeneral);
  EXPECT_EQ(lines[0].flags, 0u);
  // An empty string contributes: an empty line. print() wrote nothing.
  EXPECT_EQ(lines[1].text, "");
  EXPECT_EQ(lines[2].text, "false2.5");
}

TEST_F(ScriptRunner, TheTextIsNeverUsedAsAFormat) {
  Run("print('%s%n%d 100%')");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"%s%n%d 100%"}));
}

TEST_F(ScriptRunner, ASyntaxErrorWritesOneErrorLineAndRunsNothing) {
  Run("print('ran')\nlocal x = = 1");
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FALSE(lines[0].text.empty());  // Lua's own message, whatever its words
  EXPECT_EQ(lines[0].flags, kScriptErrorLineFlags);
  EXPECT_EQ(block->Display, nullptr);  // a load error redraws nothing of the design
}

// Messages name the script file and the line as it stands in the file; a
// first line starting with '#' is skipped but still counted.
TEST_F(ScriptRunner, ErrorsNameTheFileAndItsLineAndAnInterpreterLineIsSkipped) {
  const struct {
    const char* script;
    const char* where;
  } cases[] = {
      {"print('a')\nprint('b')\nerror('stop')\n", "lines.lua:3: stop"},
      {"#!/usr/bin/lua\nprint('a')\nprint('b')\nerror('stop')\n", "lines.lua:4: stop"},
      {"# a comment\r\nprint('a')\nprint('b')\nlocal x = = 1\n", "lines.lua:4:"},
  };
  for (const auto& c : cases) {
    Run(c.script, "lines.lua");
    const std::vector<Line> lines = Lines();
    ASSERT_FALSE(lines.empty()) << c.script;
    EXPECT_EQ(lines.back().flags, kScriptErrorLineFlags) << c.script;
    EXPECT_NE(lines.back().text.find(c.where), std::string::npos) << lines.back().text;
  }
}

TEST_F(ScriptRunner, AMissingFileIsOneErrorLine) {
  RunScript((InstallFolder() + "\\Scripts\\pcb\\absent.lua").c_str());
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0].flags, kScriptErrorLineFlags);
}

TEST_F(ScriptRunner, APathThatIsNoScriptFileIsOneErrorLineNamingItAndWhy) {
  const pl3test::HangGuard guard;
  for (const pl3test::BadFile& bad : pl3test::MakeBadFiles("scripts", kScriptMaxFileBytes + 1)) {
    RunScript(pl3::ProgramPath(bad.path).c_str());
    const std::string reason = pl3::FileProblemText({bad.problem, kScriptMaxFileBytes + 1, kScriptMaxFileBytes});
    ASSERT_FALSE(Lines().empty()) << bad.what;
    EXPECT_EQ(Lines().back().text, bad.path + " cannot be read: " + reason) << bad.what;
    EXPECT_EQ(Lines().back().flags, kScriptErrorLineFlags) << bad.what;
  }
  EXPECT_EQ(Lines().size(), 4u);
}

// The limit holds for any request: the growth is measured against the room
// left, so a request near the largest size cannot wrap the sum round.
TEST(ScriptMemoryLimit, AGrowthPastTheLimitFailsHoweverLargeAndShrinkingFreesRoom) {
  ScriptMemory memory;
  void* block = AllocateForScript(&memory, nullptr, 0, 64);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(memory.used, 64u);
  // New blocks: one byte past the room, and sizes whose sum with what is
  // held passes the largest size.
  for (std::size_t huge : {kScriptMemoryLimit - 63, SIZE_MAX - 10, SIZE_MAX})
    EXPECT_EQ(AllocateForScript(&memory, nullptr, 0, huge), nullptr) << huge;
  EXPECT_EQ(AllocateForScript(&memory, block, 64, kScriptMemoryLimit + 1), nullptr);
  EXPECT_EQ(memory.used, 64u) << "a refused growth changes nothing";
  // Up to the limit exactly, then not one byte more.
  void* whole = AllocateForScript(&memory, nullptr, 0, kScriptMemoryLimit - 64);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(AllocateForScript(&memory, nullptr, 0, 1), nullptr);
  block = AllocateForScript(&memory, block, 64, 32);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(memory.used, kScriptMemoryLimit - 32);
  EXPECT_EQ(AllocateForScript(&memory, whole, kScriptMemoryLimit - 64, 0), nullptr);
  EXPECT_EQ(AllocateForScript(&memory, block, 32, 0), nullptr);
  EXPECT_EQ(memory.used, 0u);
}

TEST_F(ScriptRunner, ARunTimeErrorAfterAChangeKeepsTheChangeAndRebuildsTheView) {
  Tower* track = AddTrack(182880);
  Run("for g in pl.allgraphics() do g:setproperties({sizetype = 'indexed'}) end\n"
      "print('before')\nerror('broken here')\nprint('after')");
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "before");
  EXPECT_NE(lines[1].text.find("broken here"), std::string::npos);
  EXPECT_EQ(lines[1].flags, kScriptErrorLineFlags);
  EXPECT_EQ(reinterpret_cast<const LinePayload*>(TowerPayload(track))->head.sizeFlags & 3, 1);
  EXPECT_NE(block->Display, nullptr);
}

TEST_F(ScriptRunner, AnErrorWithATableAsItsValueWritesNothing) {
  Run("error({})");
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ScriptRunner, EachRunStartsWithFreshGlobals) {
  Run("print(tostring(counter))\ncounter = 5");
  Run("print(tostring(counter))");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"nil", "nil"}));
}

TEST_F(ScriptRunner, TheModuleHoldsEighteenFunctionsAndPi) {
  Run("local n = 0\nfor k, v in pairs(pl) do if type(v) == 'function' then n = n + 1 end end\n"
      "print(n, ' ', pl.pi == 3.14, ' ', pl.pi == math.pi)\n"
      "print(type(string.rep), type(table.insert), type(math.floor), type(io.open), type(os.time))");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"18 true false", "functionfunctionfunctionfunctionfunction"}));
}

TEST_F(ScriptRunner, TheTypesHideTheirMetatablesAndNameThemselves) {
  AddTrack(1000);
  Run("local g = pl.allgraphics()()\n"
      "print(getmetatable(g) == Graphic, ' ', tostring(g), ' ', type(Graphic.getproperties))\n"
      "print(pcall(setmetatable, g, {}))\n"
      "print(pcall(setmetatable, {}, getmetatable(g)))\n");
  const std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "true graphic function");
  EXPECT_EQ(texts[1].rfind("false", 0), 0u) << texts[1];
  // A table may take the methods table as its metatable: no harm, it has no __gc.
  EXPECT_EQ(texts[2].rfind("true", 0), 0u) << texts[2];
}

TEST_F(ScriptRunner, OsExitEndsOnlyTheScript) {
  Run("print('a')\nos.exit(3)\nprint('b')");
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "a");
  EXPECT_NE(lines[1].text.find(kOsExitText), std::string::npos);
  EXPECT_EQ(lines[1].flags, kScriptErrorLineFlags);
}

// browseforfile and splitpath give paths in the program's own form: the
// file functions open them as they open host paths.
TEST_F(ScriptRunner, TheFileFunctionsTakeTheProgramsPathsAsWellAsTheHosts) {
  const std::string folder = InstallFolder();  // "C:\tmp\...": the program's form
  ASSERT_EQ(folder.rfind("C:\\", 0), 0u) << folder;
  std::string lua = folder;
  for (std::size_t at = 0; (at = lua.find('\\', at)) != std::string::npos; at += 2) lua.insert(at, "\\");
  Run("local f = assert(io.open('" + lua + "\\\\bom.csv', 'w'))\n"
      "f:write('R1,10k\\n') f:close()\n"
      "for line in io.lines('" + lua + "\\\\bom.csv') do print('read ' .. line) end\n"
      "assert(os.rename('" + lua + "\\\\bom.csv', '" + lua + "\\\\kept.csv'))\n"
      "print(io.open('" + pl3::HostPath(folder) + "/kept.csv') ~= nil)\n"
      "assert(os.remove('" + lua + "\\\\kept.csv'))\n"
      "print(io.open('" + lua + "\\\\kept.csv') == nil)");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"read R1,10k", "true", "true"}));
}

TEST_F(ScriptRunner, DeepRecursionAndHugeStringsEndWithAnErrorLine) {
  Run("local function f(n) return f(n + 1) + 1 end\nf(1)");
  Run("local s = string.rep('x', 2^30)\nprint(#s)");
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].flags, kScriptErrorLineFlags);
  EXPECT_EQ(lines[1].flags, kScriptErrorLineFlags);
}

// A window that plays the user: it moves the clock past the box's delay,
// then, on a timer of its own (timers wait behind posted messages), looks
// for the box and presses Stop, or Escape on the button.
int StopPresses = 0;
bool PressEscape = false;
LRESULT CALLBACK UserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) {
    SetTimer(window, 1, 10, nullptr);
    pl3::AdvanceTestClock(kScriptBoxDelayMs + 10);
    return 0;
  }
  if (message == WM_TIMER) {
    pl3::AdvanceTestClock(20);
    HWND box = FindWindowA(nullptr, kScriptRunningCaption);
    if (!box) return 0;
    KillTimer(window, 1);
    ++StopPresses;
    HWND stop = GetDlgItem(box, kScriptStopButton);
    if (PressEscape) PostMessageA(stop, WM_KEYDOWN, VK_ESCAPE, 0);
    else SendMessageA(stop, BM_CLICK, 0, 0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class ScriptRunaway : public ScriptRunner {
 protected:
  void SetUp() override {
    ScriptRunner::SetUp();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &UserProc;
    wc.lpszClassName = "ScriptUser";
    RegisterClassA(&wc);
    user = CreateWindowExA(0, "ScriptUser", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    StopPresses = 0;
    PostMessageA(user, WM_USER, 0, 0);
  }
  void TearDown() override {
    DestroyWindow(user);
    ScriptRunner::TearDown();
  }
  HWND user = nullptr;
};

TEST_F(ScriptRunaway, AnEndlessLoopIsStoppedFromTheBoxAndTheProgramGoesOn) {
  PressEscape = false;
  // The pcall inside does not keep the script alive once Stop is pressed.
  Run("print('start')\nwhile true do pcall(function() while true do end end) end");
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "start");
  EXPECT_NE(lines[1].text.find(kScriptStoppedText), std::string::npos) << lines[1].text;
  EXPECT_EQ(lines[1].flags, kScriptErrorLineFlags);
  EXPECT_EQ(StopPresses, 1);
  EXPECT_EQ(FindWindowA(nullptr, kScriptRunningCaption), nullptr);
  Run("print('next')");
  EXPECT_EQ(Texts().back(), "next");
}

TEST_F(ScriptRunaway, EscapeInTheBoxStopsTheScriptToo) {
  PressEscape = true;
  Run("while true do end");
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_NE(Lines()[0].text.find(kScriptStoppedText), std::string::npos);
  EXPECT_EQ(StopPresses, 1);
}

}  // namespace
