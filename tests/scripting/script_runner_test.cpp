// The runner and the module's frame: print to the console, errors, fresh
// states, the two types' metatables, the stop of a runaway script and the
// refusals of os.exit and newproxy.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>

#include "app/consoles.h"
#include "app/script_seams.h"
#include "geometry/graphic_layouts.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/user.h"
#include "platform/file_checks.h"
#include "schematic/bom_fields_dialog.h"
#include "scripting/script_guards.h"
#include "scripting/script_module.h"
#include "scripting/script_patterns.h"
#include "scripting/script_run.h"
#include "scripting/script_watchdog.h"
#include "store/tower.h"
#include "tests/scripting/script_fixture.h"
#include "tests/support/bad_files.h"
#include "tests/support/child_process.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_limits.h"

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

// The runner's own path: a FIFO, a device, a folder or a file past the
// limit is one error line naming it and why, and nothing waits on it.
TEST_F(ScriptRunner, APathThatIsNoScriptFileIsOneErrorLineNamingItAndWhy) {
  const pl3test::HangGuard guard;
  for (const pl3test::BadFile& bad : pl3test::MakeBadFiles("scripts", kScriptFileLimit + 1)) {
    RunScript(pl3::ProgramPath(bad.path).c_str());
    const char* reason = bad.problem == pl3::FileProblem::kTooLarge ? kFileTooLargeText : kNotRegularFileText;
    ASSERT_FALSE(Lines().empty()) << bad.what;
    EXPECT_EQ(Lines().back().text, bad.path + ": " + reason) << bad.what;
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

// An error whose value has no text still ends the run with one error line,
// which names the value's type; one with text keeps it.
TEST_F(ScriptRunner, AnErrorOfAnyValueWritesOneErrorLine) {
  const struct {
    const char* script;
    const char* line;
  } cases[] = {
      {"error({})", "(error object is a table value)"},
      {"error(nil)", "(error object is a nil value)"},
      {"error()", "(error object is a nil value)"},
      {"error(print)", "(error object is a function value)"},
      {"error(pl.allgraphics())", "(error object is a function value)"},
      {"error(coroutine.create(function() end))", "(error object is a thread value)"},
      {"error(12, 0)", "12"},
      {"error(false)", "false"},
      {"error('plain', 0)", "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const std::size_t before = Lines().size();
    Run(c.script);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back().text, c.line);
    EXPECT_EQ(lines.back().flags, kScriptErrorLineFlags);
  }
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

// os.exit would end the program unasked, and a finaliser of the script's own
// (newproxy's) would run with the hooks off, where neither Stop nor the time
// limit reaches one that loops: each is refused, and only the script ends.
TEST_F(ScriptRunner, OsExitAndNewproxyEndOnlyTheScript) {
  const struct {
    const char* call;
    const char* refusal;
  } cases[] = {
      {"os.exit(3)", kOsExitText},
      {"local p = newproxy(true)\ngetmetatable(p).__gc = function() while true do end end", kNewproxyText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    const std::size_t before = Lines().size();
    Run(std::string("print('a')\n") + c.call + "\nprint('b')");
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_EQ(lines[before].text, "a");
    EXPECT_NE(lines[before + 1].text.find(c.refusal), std::string::npos) << lines[before + 1].text;
    EXPECT_EQ(lines[before + 1].flags, kScriptErrorLineFlags);
  }
}

// Lua runs a file handle's __gc with the hooks off, at a collection during
// the run and when the state closes after it: a loop a script put there
// would hold the program past Stop and the time limit. No road leads a
// script to that metatable, and the handles still work as files.
TEST_F(ScriptRunner, AScriptCannotPutAFinaliserOnTheFileHandles) {
  const pl3test::HangGuard guard(30);
  const scripttest::ShortScriptLimit limit(2000);
  const std::string file = pl3::HostPath(InstallFolder()) + "/handle.txt";
  const std::string loop = " = function() while true do end end\n";
  const char* const roads[] = {
      // At the state's close after the run.
      "getmetatable(io.stdout).__gc",
      // At a collection during the run.
      "getmetatable(io.open([[FILE]], 'w')).__gc",
      "io.stdout.__index.__gc",
  };
  for (const char* road : roads) {
    SCOPED_TRACE(road);
    std::string script = std::string(road) + loop + "io.open([[FILE]], 'w') collectgarbage() collectgarbage()\n"
                         "print('reached')";
    for (std::size_t at; (at = script.find("FILE")) != std::string::npos;) script.replace(at, 4, file);
    pl3test::WriteFileBytes(file, "x\n");
    const std::size_t before = Lines().size();
    Run(script);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back().flags, kScriptErrorLineFlags) << lines.back().text;
  }
  Run("print(getmetatable(io.stdout), ' ', io.type(io.stdout), ' ', io.stdout.__index == nil)\n"
      "local f = assert(io.open([[" + file + "]], 'w')) f:write('a', 1) f:close()\n"
      "for line in io.lines([[" + file + "]]) do print(line) end\n"
      "local g = assert(io.open([[" + file + "]])) print(g:read('*a'), ' ', tostring(g):sub(1, 4)) g:close()\n"
      "print(io.type(g), ' ', (pcall(g.read, g)))");
  const std::vector<std::string> texts = Texts();
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(texts.end() - 4, texts.end()),
            (std::vector<std::string>{"locked file true", "a1", "a1 file", "closed file false"}));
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

// ---- Scripts that try to outlive their stop -------------------------------------

// Each first changes the design (its one track to an indexed size) and
// prints "start", then holds the program where an error raised at it would
// be caught or would run a handler again: loops inside xpcall's handler (Lua
// runs the handler for an error raised at the loop, and with the hooks off
// when that error comes from the hook), an xpcall inside such a handler,
// pcalls that swallow every error, handlers that raise again, coroutines,
// the pattern functions' replacement functions, iterators and searches, and
// a metamethod.
const char* const kHostileScripts[] = {
    "print(xpcall(function() error('x') end, function(e) while true do end end))",
    "print(xpcall(function() error('x') end, function(e)\n"
    "  return xpcall(function() error('y') end, function(f) while true do end end) end))",
    "xpcall(function() error('x') end, function(e)\n"
    "  xpcall(function() while true do end end, function(f) while true do end end) while true do end end)",
    "xpcall(function() while true do end end, function(e) while true do end end)",
    "while true do pcall(function() while true do end end) end",
    "xpcall(function() error('x') end, function(e) while true do pcall(function() while true do end end) end end)",
    "while true do xpcall(function() while true do end end, function(e) error(e, 0) end) end",
    "xpcall(function() error('x') end, function(e) while true do pcall(error, e) end end)",
    "local co = coroutine.wrap(function() while true do end end) while true do pcall(co) end",
    "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
    "xpcall(function() error('x') end, function(e)\n"
    "  while true do pcall(coroutine.wrap(function() while true do end end)) end end)",
    "xpcall(function() error('x') end, function(e)\n"
    "  while true do pcall(string.gsub, 'abc', '%w', function() while true do end end) end end)",
    "xpcall(function() error('x') end, function(e) for w in ('abc'):gmatch('%w') do while true do end end end)",
    "xpcall(function() error('x') end, function(e)\n"
    "  local s = string.rep('a', 20000) while true do pcall(string.find, s, '.-.-.-.-.-b') end end)",
    "local t = setmetatable({}, {__index = function() while true do end end})\n"
    "xpcall(function() error('x') end, function(e) while true do pcall(function() return t.x end) end end)",
    "xpcall(function() error('x') end, function(e) while true do pcall(load, function() while true do end end) end end)",
};

// Runs every hostile script on a design of one track, `arm` called before
// each run to set up its stop: each ends with "start" and one error line
// holding `reason`, the track keeps the change made before the stop, and no
// box is left. A run the stop does not reach fails the test by the guard's
// alarm instead of hanging it; with `runSeconds` each run has a limit of its
// own, that long on an idle machine: it must end within it, and the guard's
// alarm ends one still running then.
void ExpectEachHostileScriptStopped(scripttest::ScriptBoard& board, const char* reason,
                                    const std::function<void()>& arm, unsigned runSeconds = 0) {
  std::optional<pl3test::HangGuard> guard;
  if (!runSeconds) guard.emplace(120);
  for (const char* hold : kHostileScripts) {
    SCOPED_TRACE(hold);
    scripttest::ClearDesign(board);
    Tower* track = board.AddTrack(182880);
    const std::size_t before = board.Lines().size();
    arm();
    std::optional<pl3test::HangGuard> runGuard;
    if (runSeconds) runGuard.emplace(runSeconds);
    const auto started = std::chrono::steady_clock::now();
    board.Run(std::string("for g in pl.allgraphics() do g:setproperties({sizetype = 'indexed'}) end\n"
                          "print('start')\n") + hold);
    if (runSeconds) {
      EXPECT_LT(std::chrono::steady_clock::now() - started, pl3test::WaitLimit(std::chrono::seconds(runSeconds)));
    }
    runGuard.reset();
    const std::vector<Line> lines = board.Lines();
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_EQ(lines[before].text, "start");
    EXPECT_NE(lines.back().text.find(reason), std::string::npos) << lines.back().text;
    EXPECT_EQ(lines.back().flags, kScriptErrorLineFlags);
    EXPECT_EQ(reinterpret_cast<const LinePayload*>(TowerPayload(track))->head.sizeFlags & 3, 1);
    EXPECT_EQ(FindWindowA(nullptr, kScriptRunningCaption), nullptr);
  }
  board.Run("print('next')");
  EXPECT_EQ(board.Texts().back(), "next");
}

// ---- What a script may load and read ---------------------------------------------

class ScriptGuards : public ScriptRunner {
 protected:
  // A file of the install folder by its host path, in Lua's long brackets.
  std::string HostFile(const std::string& name) const { return pl3::HostPath(InstallFolder()) + "/" + name; }
  std::string Quoted(const std::string& name) const { return "[[" + HostFile(name) + "]]"; }
  // Writes the bytecode of a function that prints "compiled ran" to the file.
  void WriteCompiledChunk(const std::string& name) {
    Run("local f = assert(io.open(" + Quoted(name) + ", 'wb'))\n"
        "f:write(string.dump(function() print('compiled ran') end)) f:close()");
    ASSERT_TRUE(Lines().empty()) << Lines()[0].text;
  }
  // Runs each search: each must be stopped inside its one call, before the
  // line after it.
  void ExpectEachSearchStopped(std::initializer_list<const char*> searches) {
    for (const char* search : searches) {
      SCOPED_TRACE(search);
      const std::size_t before = Lines().size();
      Run(std::string("local found = ") + search + " print('after the search')");
      const std::vector<Line> lines = Lines();
      ASSERT_EQ(lines.size(), before + 1);
      EXPECT_NE(lines.back().text.find(kScriptStoppedText), std::string::npos) << lines.back().text;
      EXPECT_EQ(lines.back().flags, kScriptErrorLineFlags);
    }
  }
};

// The check's limit of calls set to five for a test.
struct FiveChecks {
  FiveChecks() { ScriptHookCallLimit = 5; }
  ~FiveChecks() { ScriptHookCallLimit = 0; }
};

TEST_F(ScriptGuards, APrecompiledScriptFileIsRefusedWithAMessage) {
  WriteCompiledChunk("compiled.lua");
  const std::string compiled = pl3test::ReadFileBytes(HostFile("compiled.lua"));
  ASSERT_EQ(compiled.rfind("\x1bLua", 0), 0u);
  // Behind a "#!" line too: the loader skips that line before it looks.
  WriteInstallFile("Scripts\\pcb\\shebang.lua", "#!/usr/bin/lua\n" + compiled);
  for (const char* name : {"compiled.lua", "shebang.lua"}) {
    SCOPED_TRACE(name);
    const std::string path = name == std::string("compiled.lua") ? InstallFolder() + "\\compiled.lua"
                                                                  : InstallFolder() + "\\Scripts\\pcb\\shebang.lua";
    const std::size_t before = Lines().size();
    RunScript(path.c_str());
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().text.find(kPrecompiledChunkText), std::string::npos) << lines.back().text;
    EXPECT_EQ(lines.back().flags, kScriptErrorLineFlags);
  }
  // The same source, as text, runs.
  WriteInstallFile("Scripts\\pcb\\source.lua", "#!/usr/bin/lua\nprint('source ran')");
  RunScript((InstallFolder() + "\\Scripts\\pcb\\source.lua").c_str());
  EXPECT_EQ(Texts().back(), "source ran");
}

TEST_F(ScriptGuards, EveryLoaderRefusesBytecodeAndTakesSourceText) {
  WriteCompiledChunk("compiled.lua");
  WriteInstallFile("source.lua", "return 'file source'");
  struct Case {
    const char* what;
    std::string loads;  // an expression giving the loader's answers: the chunk, or nil and a message
  };
  const std::string pieces =
      "local function pieces(s) local at = 1 return function() local p = s:sub(at, at + 2) at = at + 3 "
      "if p ~= '' then return p end end end\n";
  const std::string dumped = "string.dump(function() print('compiled ran') end)";
  const Case refused[] = {
      {"loadstring", "loadstring(" + dumped + ")"},
      {"loadstring with a name", "loadstring(" + dumped + ", 'named')"},
      {"load by pieces", "load(pieces(" + dumped + "))"},
      {"loadfile", "loadfile(" + Quoted("compiled.lua") + ")"},
      {"dofile", "pcall(dofile, " + Quoted("compiled.lua") + ")"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    const std::size_t before = Lines().size();
    Run(pieces + "local f, m = " + c.loads + "\nprint(f == nil or f == false, ' ', m)\n"
        "if f then f() end");
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), before + 1);
    EXPECT_EQ(texts.back().rfind("true ", 0), 0u) << texts.back();
    EXPECT_NE(texts.back().find(kPrecompiledChunkText), std::string::npos) << texts.back();
  }
  Run(pieces + "print(loadstring('return 1 + 1')(), ' ', load(pieces('return \"by pieces\"'))(), ' ', "
      "loadfile(" + Quoted("source.lua") + ")(), ' ', dofile(" + Quoted("source.lua") + "))\n"
      "print(load(function() return {} end))\n"
      "print(type(require), ' ', type(package))");
  const std::vector<std::string> texts = Texts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[texts.size() - 3], "2 by pieces file source file source");
  EXPECT_NE(texts[texts.size() - 2].find("reader function must return a string"), std::string::npos);
  // No module loader to reach a library or a chunk by another way.
  EXPECT_EQ(texts.back(), "nil nil");
}

// A device, the standard input or a pipe could keep a read waiting inside
// one C call, where the watchdog never runs: they are refused before
// anything is read, and the script ends with the reason (or, for io.open,
// gets it as the failure to open).
TEST_F(ScriptGuards, ReadsOfDevicesTheStandardInputAndHugeFilesAreRefused) {
  // A sparse file one byte past the limit costs no disk.
  pl3test::WriteFileBytes(HostFile("huge.txt"), "");
  std::filesystem::resize_file(HostFile("huge.txt"), kScriptFileLimit + 1);
  struct Case {
    const char* what;
    std::string script;
    const char* reason;  // in the one line written
    bool error;          // the script ended with it
  };
  const Case cases[] = {
      {"io.open on /dev/zero", "local f, m = io.open('/dev/zero') print(m) if f then f:read('*a') end",
       kNotRegularFileText, false},
      {"io.open on /dev/zero to write", "local f, m = io.open('/dev/zero', 'w') print(m)", kNotRegularFileText, false},
      {"io.lines on /dev/zero", "for l in io.lines('/dev/zero') do end", kNotRegularFileText, true},
      {"io.input on /dev/zero", "io.input('/dev/zero') print(io.read('*a'))", kNotRegularFileText, true},
      {"io.output on /dev/zero", "io.output('/dev/zero')", kNotRegularFileText, true},
      {"a folder", "local f, m = io.open(" + Quoted("") + ") print(m)", kNotRegularFileText, false},
      {"dofile on /dev/zero", "dofile('/dev/zero')", kNotRegularFileText, true},
      {"a file past the limit", "local f, m = io.open(" + Quoted("huge.txt") + ") print(m)", kFileTooLargeText, false},
      {"a file past the limit, by io.lines", "for l in io.lines(" + Quoted("huge.txt") + ") do end",
       kFileTooLargeText, true},
      {"io.read of the standard input", "print(io.read('*a'))", kStandardInputText, true},
      {"io.lines of the standard input", "for l in io.lines() do end", kStandardInputText, true},
      {"the standard input's own read", "print(io.stdin:read(2^40))", kStandardInputText, true},
      {"io.popen", "io.popen('cat /dev/zero'):read('*a')", kPopenText, true},
      {"dofile without a name", "dofile()", kStandardInputText, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = Lines().size();
    Run(c.script);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().text.find(c.reason), std::string::npos) << lines.back().text;
    EXPECT_EQ(lines.back().flags, c.error ? kScriptErrorLineFlags : 0u);
  }
  // A file the script may write opens for writing when it is there, and
  // when it is not; the huge file may be written without being read.
  Run("local f = assert(io.open(" + Quoted("huge.txt") + ", 'a')) f:close()\n"
      "f = assert(io.open(" + Quoted("new.txt") + ", 'w')) f:write('x') f:close()\n"
      "for l in io.lines(" + Quoted("new.txt") + ") do print('read ', l) end");
  EXPECT_EQ(Texts().back(), "read x");
}

// print and pl.writeconsole lines past the run's bound: the script is stopped
// with a line that says why, and a pcall does not keep it writing.
TEST_F(ScriptGuards, AnEndlessPrintIsStoppedPastTheOutputBound) {
  struct Case {
    const char* what;
    const char* script;
    std::size_t written;  // lines before the one that says why
  };
  // Should the bound fail, the hook's own limit ends the loop: a failure, not a hang.
  struct HookLimit {
    HookLimit() { ScriptHookCallLimit = 50; }
    ~HookLimit() { ScriptHookCallLimit = 0; }
  } limit;
  const Case cases[] = {
      {"short lines", "local n = 0 while true do n = n + 1 print(n) end", kScriptConsoleLineLimit},
      {"empty lines", "while true do pl.writeconsole('') end", kScriptConsoleLineLimit},
      {"caught in a pcall", "while true do pcall(print, 'x') end", kScriptConsoleLineLimit},
      {"long lines", "local s = string.rep('y', 4000) while true do print(s) end", kScriptConsoleByteLimit / 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = Lines().size();
    Run(c.script);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), before + c.written + 1);
    EXPECT_EQ(lines[lines.size() - 2].flags, 0u);
    EXPECT_NE(lines.back().text.find(kScriptConsoleFullText), std::string::npos) << lines.back().text;
    EXPECT_EQ(lines.back().flags, kScriptErrorLineFlags);
  }
  // The next run has its whole bound again.
  Run("for i = 1, 3 do print(i) end");
  const std::vector<std::string> texts = Texts();
  EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()), (std::vector<std::string>{"1", "2", "3"}));
}

// A run past its time is stopped with a line that says why, whether it spins
// in Lua, hides in a pcall or waits in a command it started; and the next run
// has its whole time again.
TEST_F(ScriptGuards, ARunPastItsTimeIsStoppedWithALineSayingWhy) {
  const scripttest::ShortScriptLimit limit(300);
  // A search the check does not reach would run for hours: the alarm fails the run instead.
  const pl3test::HangGuard guard(120);
  const char* const scripts[] = {
      "print('start') while true do end",
      "print('start') while true do pcall(function() while true do end end) end",
      "print('start') os.execute('sleep 30') print('after the command')",
      "print('start') while true do pcall(os.execute, 'sleep 30') end",
      // Inside one pattern search that backtracks for minutes, through
      // each of the four functions, as a method, and caught by a pcall.
      "print('start') return string.rep('a', 20000):find('.-.-.-.-.-b')",
      "print('start') return string.match(string.rep('a', 20000), '.-.-.-.-.-b')",
      "print('start') for x in string.gmatch(string.rep('a', 20000), '.-.-.-.-.-b') do end",
      "print('start') return (string.rep('a', 20000)):gsub('.-.-.-.-.-b', 'x')",
      "print('start') local s = string.rep('a', 20000) while true do pcall(string.find, s, '.-.-.-.-.-b') end",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    const std::size_t before = Lines().size();
    const auto started = std::chrono::steady_clock::now();
    Run(script);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_EQ(lines[before].text, "start");
    EXPECT_NE(lines.back().text.find(kScriptTimeUpText), std::string::npos) << lines.back().text;
    EXPECT_EQ(lines.back().flags, kScriptErrorLineFlags);
  }
  // A command that ends in time gives its status, and the run goes on.
  Run("print(os.execute('exit 3'), os.execute() ~= 0)");
  EXPECT_EQ(Texts().back(), "768true");
}

// The time limit ends every hostile script too, whatever its handlers do:
// each run within ten seconds of its 0.3 (on an idle machine), a run the
// limit does not end failing by its own alarm then, not hanging the test.
TEST_F(ScriptGuards, TheTimeLimitEndsAScriptWhateverItsErrorHandlersDo) {
  const scripttest::ShortScriptLimit limit(300);
  ExpectEachHostileScriptStopped(*this, kScriptTimeUpText, [] {}, 10);
}

// The pattern functions count every loop of their search towards the
// check the hook makes: each search below takes about a million steps in
// one loop kind (scanning a balanced string, a repetition, a literal run,
// a plain search's candidates, the end of the subject for gmatch and gsub),
// so that with the check's own limit set to five it is stopped inside that
// one call; a search of twenty thousand steps is not.
TEST_F(ScriptGuards, EveryLoopOfAPatternSearchCountsTowardsTheCheck) {
  const FiveChecks limit;
  const pl3test::HangGuard guard(120);
  ExpectEachSearchStopped({
      "string.rep('(', 1000000):find('^%b()')",
      "string.rep('a', 1000000):find('^a*$')",
      "string.rep('a', 1000000):match('^a-$')",
      "string.rep('a', 3000):match(string.rep('a', 2000) .. 'b')",
      "string.rep('a', 200000):find(string.rep('a', 1000) .. 'b')",
      "string.rep('a', 200000):find(string.rep('a', 1000) .. '.', 1, true)",
      "string.gmatch(string.rep('a', 1000000), 'a*$')()",
      "string.gsub(string.rep('a', 1000000), '^a+', '')",
  });
  Run("print(string.rep('a', 20000):find('^a*$'))");
  EXPECT_EQ(Texts().back(), "120000");
}

// A plain search (the 4th argument true, or a pattern with no special
// character) counts the bytes it looks at: each search below looks at
// millions of bytes in one call and is stopped there, the check's limit set
// to five, though it tries only a few thousand places (a needle that fails
// at its last byte) or finds its first byte nowhere (a long skip). Counted
// once a call or once a place, it would end unseen. One that looks at
// twenty thousand bytes is not stopped.
TEST_F(ScriptGuards, APlainSearchCountsTheBytesItLooksAt) {
  const FiveChecks limit;
  const pl3test::HangGuard guard(120);
  ExpectEachSearchStopped({
      "string.rep('a', 10000):find(string.rep('a', 5000) .. 'b', 1, true)",
      "string.rep('a', 10000):find(string.rep('a', 5000) .. 'b')",
      "string.rep('b', 1000000):find('ab', 1, true)",
  });
  Run("print(tostring(string.rep('a', 20000):find('b', 1, true)))");
  EXPECT_EQ(Texts().back(), "nil");
}

// The check comes on the kPatternCheckSteps-th step of a search, neither
// sooner nor later: with the check's limit at one call, a search one step
// short of it ends as usual, and one of exactly that many steps is stopped.
// A plain search takes a step for each byte it looks at; "^a*$" over n
// bytes takes n + 3 (the repetition, the anchor and the pattern's end tried
// once each, and a step for each byte the repetition takes).
TEST_F(ScriptGuards, TheCheckComesOnTheStepThatSpendsTheBudget) {
  struct OneCheck {
    OneCheck() { ScriptHookCallLimit = 1; }
    ~OneCheck() { ScriptHookCallLimit = 0; }
  } limit;
  const std::string steps = std::to_string(kPatternCheckSteps);
  Run("print(tostring(string.rep('a', " + steps + " - 1):find('b', 1, true)))");
  EXPECT_EQ(Texts().back(), "nil");
  Run("print(select(2, string.rep('a', " + steps + " - 4):find('^a*$')))");
  EXPECT_EQ(Texts().back(), std::to_string(kPatternCheckSteps - 4));
  const std::string plain = "string.rep('a', " + steps + "):find('b', 1, true)";
  const std::string pattern = "string.rep('a', " + steps + " - 3):find('^a*$')";
  ExpectEachSearchStopped({plain.c_str(), pattern.c_str()});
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

// A script waiting for the user in one of the program's dialogs shows no
// box over it however long the user takes; once the script runs on, the box
// comes after its delay and stops it. The user starts playing (moving the
// clock on and looking for the box) only once the dialog is answered: a
// dialog waits for a quiet queue before its hook answers it.
TEST_F(ScriptRunaway, TheBoxWaitsWhileTheScriptWaitsInADialogThenComes) {
  PressEscape = false;
  MSG started;
  ASSERT_TRUE(PeekMessageA(&started, user, WM_USER, WM_USER, PM_REMOVE));
  bool boxOverTheDialog = true;
  pl3::SetDialogHook(kBomFieldsDialogId, [&](HWND dialog) {
    pl3::AdvanceTestClock(kScriptBoxDelayMs * 3);
    pl3::PumpMessages();
    boxOverTheDialog = FindWindowA(nullptr, kScriptRunningCaption) != nullptr;
    PostMessageA(user, WM_USER, 0, 0);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  Run("pl.getbomfields()\nwhile true do end");
  pl3::ClearDialogHooks();
  EXPECT_FALSE(boxOverTheDialog);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_NE(Lines()[0].text.find(kScriptStoppedText), std::string::npos) << Lines()[0].text;
  EXPECT_EQ(StopPresses, 1);
}

// An editor as far as input goes: every click, key or character it is given
// is an edit of the design (here a track more); a message of its own tells
// that the queue behind the input was pumped.
int gEditsApplied = 0;
bool gEditorHeard = false;
Tower* gEditedDesign = nullptr;
LRESULT CALLBACK EditorStandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool input = (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                     (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
  if (input && message != WM_MOUSEMOVE) {
    ++gEditsApplied;
    pl3::TrackLayout t{};
    t.head.transform = pl3::kIdentityTransform;
    t.x2 = 1000;
    Tower* track = InsertEntity(gEditedDesign, sizeof t, Type_Track, &t);
    ReleaseTower(&track);
    return 0;
  }
  if (message == WM_USER + 1) {
    gEditorHeard = true;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

std::size_t TracksOf(const Tower* design) {
  std::size_t count = 0;
  Tower* tracks = GetChildTower(design, Type_Track);
  while (tracks && FindNextEntity(tracks)) ++count;
  ReleaseTower(&tracks);
  return count;
}

// While a script runs, the clicks, keys and characters given to an editor
// are dropped: none reaches it behind the "Script running" box, and none is
// kept to reach it once the script has ended, while the editor's other
// messages go on.
TEST_F(ScriptRunaway, ClicksAndKeysGivenToAnEditorWhileAScriptRunsAreDropped) {
  PressEscape = false;
  WNDCLASSA wc{};
  wc.lpfnWndProc = &EditorStandInProc;
  wc.lpszClassName = "EditorStandIn";
  RegisterClassA(&wc);
  HWND editor = CreateWindowExA(0, "EditorStandIn", "Board", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(editor, nullptr);
  SetFocus(editor);
  gEditsApplied = 0;
  gEditorHeard = false;
  gEditedDesign = design;
  const std::size_t tracks = TracksOf(design);
  // Given while the script runs: its first check takes them from the queue.
  pl3::InjectClick(editor, POINT{50, 50});
  pl3::InjectClick(editor, POINT{60, 60}, pl3::MouseButton::Right);
  pl3::InjectKeyStroke(VK_DELETE);
  pl3::InjectText("x");
  PostMessageA(editor, WM_USER + 1, 0, 0);
  Run("print('start') while true do end");
  pl3::PumpMessages();  // anything kept back would arrive now
  EXPECT_TRUE(gEditorHeard) << "the editor's own messages stopped too";
  EXPECT_EQ(gEditsApplied, 0);
  EXPECT_EQ(TracksOf(design), tracks);
  EXPECT_EQ(StopPresses, 1);
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_NE(Lines()[1].text.find(kScriptStoppedText), std::string::npos) << Lines()[1].text;
  // Once the script has ended the editor takes input again.
  pl3::InjectClick(editor, POINT{50, 50});
  pl3::PumpMessages();
  EXPECT_EQ(gEditsApplied, 2) << "a press and a release";
  DestroyWindow(editor);
}

TEST_F(ScriptRunaway, EscapeInTheBoxStopsTheScriptToo) {
  PressEscape = true;
  Run("while true do end");
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_NE(Lines()[0].text.find(kScriptStoppedText), std::string::npos);
  EXPECT_EQ(StopPresses, 1);
}

// A script inside one pattern search that backtracks for minutes hears
// the box too: Escape ends the search, a pcall round it notwithstanding.
TEST_F(ScriptRunaway, EscapeInTheBoxStopsAPatternSearch) {
  PressEscape = true;
  const pl3test::HangGuard guard(120);
  const auto started = std::chrono::steady_clock::now();
  Run("print('start')\nlocal s = string.rep('a', 20000)\n"
      "while true do pcall(string.find, s, '.-.-.-.-.-b') end");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(StopPresses, 1);
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "start");
  EXPECT_NE(lines[1].text.find(kScriptStoppedText), std::string::npos) << lines[1].text;
  EXPECT_EQ(lines[1].flags, kScriptErrorLineFlags);
  EXPECT_EQ(FindWindowA(nullptr, kScriptRunningCaption), nullptr);
}

// A script waiting for a command it started still hears the box: the box
// shows, and Escape kills the command with what it started and stops the
// script, a pcall round it notwithstanding, long before the command would
// have ended. (This process takes in what the command's shell leaves, so
// that a sleep outliving it would show.)
TEST_F(ScriptRunaway, EscapeStopsAScriptWaitingForItsShellCommand) {
  PressEscape = true;
  const pl3test::TakeInOrphans takeIn;
  const auto started = std::chrono::steady_clock::now();
  Run("print('start')\nwhile true do pcall(os.execute, 'sleep 30; sleep 30') end");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(StopPresses, 1);
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "start");
  EXPECT_NE(lines[1].text.find(kScriptStoppedText), std::string::npos) << lines[1].text;
  EXPECT_EQ(lines[1].flags, kScriptErrorLineFlags);
  EXPECT_TRUE(pl3test::ChildProcessesLeft().empty()) << "the command still runs";
}

// Stop and Escape in the box end every hostile script, and the program goes
// on with the design as the script left it.
TEST_F(ScriptRunaway, StopAndEscapeEndAScriptWhateverItsErrorHandlersDo) {
  MSG started;
  ASSERT_TRUE(PeekMessageA(&started, user, WM_USER, WM_USER, PM_REMOVE));
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Stop");
    PressEscape = escape;
    StopPresses = 0;
    ExpectEachHostileScriptStopped(*this, kScriptStoppedText, [&] { PostMessageA(user, WM_USER, 0, 0); });
    EXPECT_EQ(StopPresses, static_cast<int>(std::size(kHostileScripts)));
  }
}

}  // namespace
