// The scripts' loadstring, load, loadfile and dofile against the base
// library's own, run in one Lua state: every case runs once with the
// library's loaders and once with the scripts', and the two must give the
// same values, or the same error with the same text. Source text only: a
// precompiled chunk, which the scripts' loaders refuse, is the runner's
// tests' business.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "scripting/script_guards.h"

namespace {

// `lib` and `ours` hold the two sets; use(impl) makes one set the globals,
// so that a case calls them by their own names (which error messages name).
// run(label) runs case `label` with each set, protected, and records a
// mismatch. A chunk a case loads is not compared itself (functions differ
// by identity): the case calls it and returns what it gives.
constexpr const char* kLoaderHarness = R"lua(
local names = {'loadstring', 'load', 'loadfile', 'dofile'}
lib = {}
for _, n in ipairs(names) do lib[n] = _G[n] end
)lua";

// Must run after GuardScriptLoaders, since `ours` is filled from whatever the globals hold at that
// moment. pack keeps the count in n, because # is not reliable for a list with nils in it, so a
// missing value and a trailing nil stay different. show turns a result into text: strings are
// quoted, so "2" differs from 2, and tables and functions appear only as their type, since their
// addresses would never agree. run looks `cases` up when it is called, which lets that table be
// defined by a later chunk, and keeps the library's answer in `results`.
constexpr const char* kLoaderCompare = R"lua(
ours = {}
for _, n in ipairs({'loadstring', 'load', 'loadfile', 'dofile'}) do ours[n] = _G[n] end
function use(impl) for n, f in pairs(impl) do _G[n] = f end end
function pack(...) return {n = select('#', ...), ...} end
function show(r)
  local t = {}
  for i = 1, r.n do
    local v = r[i]
    t[#t + 1] = type(v) == 'string' and string.format('%q', v) or
                (type(v) == 'table' or type(v) == 'function') and type(v) or tostring(v)
  end
  return table.concat(t, ', ')
end
mismatches, compared, results = {}, 0, {}
function run(label)
  local f = cases[label]
  use(lib)
  local a = show(pack(pcall(f)))
  use(ours)
  local b = show(pack(pcall(f)))
  compared = compared + 1
  results[label] = a
  if a ~= b then
    mismatches[#mismatches + 1] = label .. '\n  library: ' .. a .. '\n  scripts: ' .. b
  end
end
)lua";

// Each case is a function of its own; `dir` is a folder of script files.
constexpr const char* kLoaderCases = R"lua(
-- A function that gives the text in pieces of `size` bytes, each a new
-- string, collecting garbage before each, and counts its calls in calls[1].
local function pieces(text, size, calls)
  local at = 1
  return function()
    if calls then calls[1] = calls[1] + 1 end
    collectgarbage('collect')
    local piece = text:sub(at, at + size - 1)
    at = at + size
    if piece ~= '' then return piece end
  end
end
local function list(t, calls)
  local i = 0
  return function()
    if calls then calls[1] = calls[1] + 1 end
    i = i + 1
    return t[i]
  end
end
local function file(name) return dir .. '/' .. name end
local function run(f, ...) if type(f) ~= 'function' then return f, ... end return pcall(f, ...) end

cases = {
  -- loadstring
  ['loadstring: a chunk'] = function() return run(loadstring('return 1 + 1')) end,
  ['loadstring: arguments'] = function() return run(loadstring('return ...', 'named'), 3, 4) end,
  ['loadstring: a syntax error named by the text'] = function() return loadstring('x = = 1') end,
  ['loadstring: a syntax error, a name given'] = function() return loadstring('x = = 1', '=custom') end,
  ['loadstring: a syntax error, a file name'] = function() return loadstring('x = = 1', '@file.lua') end,
  ['loadstring: a long text as its name'] = function()
    return loadstring(string.rep('x', 200) .. ' = = 1')
  end,
  ['loadstring: a run-time error'] = function() return run(loadstring('error("inside")')) end,
  ['loadstring: a number'] = function() return loadstring(12) end,
  ['loadstring: no text'] = function() return loadstring() end,
  ['loadstring: a table for the name'] = function() return loadstring('return 1', {}) end,
  ['loadstring: empty'] = function() return run(loadstring('')) end,
  ['loadstring: a late line'] = function() return loadstring(string.rep('\n', 100) .. 'x = = 1') end,
  ['loadstring: zero bytes'] = function() return run(loadstring('return "a\\0b", #"\0"')) end,
  ['loadstring: a zero byte outside a string'] = function() return loadstring('return 1\0 + 2') end,
  ['loadstring: a first line of "#"'] = function() return loadstring('#!shebang\nreturn 1') end,
  ['loadstring: an unfinished string'] = function() return loadstring('return "abc') end,
  ['loadstring: an unfinished block'] = function() return loadstring('if x then') end,
  -- load
  ['load: pieces'] = function() return run(load(pieces('return 1 + 1', 3))) end,
  ['load: one byte at a time'] = function()
    return run(load(pieces('local t = {} for i = 1, 10 do t[i] = i * i end return t[10], "s\\tr"', 1)))
  end,
  ['load: a number as a piece'] = function() return run(load(list({'return ', 12, ' + 1'}))) end,
  ['load: a table as a piece'] = function() return load(function() return {} end) end,
  ['load: true as a piece'] = function() return load(list({'return 1', true})) end,
  ['load: an error in the function'] = function() return load(function() error('boom') end) end,
  ['load: an error value of a table'] = function() return load(function() error({}) end) end,
  ['load: an error without a value'] = function() return load(function() error() end) end,
  ['load: an empty chunk'] = function()
    local calls = {0}
    local f = load(list({}, calls))
    return calls[1], run(f)
  end,
  ['load: a chunk in one piece'] = function()
    local calls = {0}
    local f = load(list({'return "one"'}, calls))
    return calls[1], run(f)
  end,
  ['load: an empty first piece'] = function()
    local calls = {0}
    local f = load(list({'', 'return 1'}, calls))
    return calls[1], run(f)
  end,
  ['load: a syntax error before the last piece'] = function()
    local calls = {0}
    local f, m = load(list({'x = = 1 ', 'y = 2', ' z = 3'}, calls))
    return calls[1], f, m
  end,
  ['load: a name'] = function() return load(pieces('x = = 1', 2), 'name') end,
  ['load: a name with "="'] = function() return load(pieces('x = = 1', 2), '=name') end,
  ['load: the default name'] = function() return load(pieces('x = = 1', 2)) end,
  ['load: a run-time error named'] = function() return run(load(pieces('\n\nerror("late")', 4), '=named')) end,
  ['load: no function'] = function() return load() end,
  ['load: a string'] = function() return load('return 1') end,
  ['load: both arguments wrong'] = function() return load(1, {}) end,
  ['load: a load inside the function'] = function()
    local inner, i = 0, 0
    local parts = {'return ', '40 + 2'}
    local f = load(function()
      i = i + 1
      local g = load(pieces('return ' .. i, 1))
      inner = inner + g()
      return parts[i]
    end)
    return inner, run(f)
  end,
  -- The collector running at every allocation while the parser reads: a
  -- piece must stay alive until the next is asked for.
  ['load: pieces under a busy collector'] = function()
    local names = {}
    for i = 1, 400 do names[i] = 't.v' .. i .. ' = "s' .. i .. '"' end
    local pause = collectgarbage('setpause', 0)
    local stepmul = collectgarbage('setstepmul', 100000)
    local ok, f, m = pcall(load, pieces('local t = {}\n' .. table.concat(names, '\n') .. '\nreturn t.v400, t.v1', 97))
    collectgarbage('setpause', pause)
    collectgarbage('setstepmul', stepmul)
    return ok, run(f, m)
  end,
  ['load: long pieces'] = function()
    return run(load(pieces('return ' .. string.rep('1 + ', 3000) .. '1', 1000)))
  end,
  -- loadfile and dofile
  ['loadfile: a file'] = function() return run(loadfile(file('source.lua')), 'x') end,
  ['loadfile: a syntax error'] = function() return loadfile(file('syntax.lua')) end,
  ['loadfile: line numbers behind a "#!" line'] = function() return run(loadfile(file('shebang.lua'))) end,
  ['loadfile: a missing file'] = function() return loadfile(file('missing.lua')) end,
  ['loadfile: a file of one "#!" line'] = function() return run(loadfile(file('only_shebang.lua'))) end,
  ['loadfile: an empty file'] = function() return run(loadfile(file('empty.lua'))) end,
  ['loadfile: carriage returns'] = function() return run(loadfile(file('crlf.lua'))) end,
  ['loadfile: a table'] = function() return loadfile({}) end,
  ['dofile: every result'] = function() return dofile(file('multiple.lua')) end,
  ['dofile: arguments are not passed'] = function() return dofile(file('source.lua'), 'ignored') end,
  ['dofile: a syntax error'] = function() return dofile(file('syntax.lua')) end,
  ['dofile: a run-time error'] = function() return dofile(file('shebang.lua')) end,
  ['dofile: a missing file'] = function() return dofile(file('missing.lua')) end,
  ['dofile: a table'] = function() return dofile({}) end,
}
)lua";

// The state's allocator overwrites a block before it frees it, so that a
// loader handing the parser a piece the collector has freed shows in the
// chunk's text instead of passing unseen.
void* ScribblingAllocator(void*, void* block, std::size_t oldSize, std::size_t newSize) {
  // Lua frees a block by asking for the size zero and passes the block's old size, which is what
  // makes the overwriting possible.
  if (newSize == 0) {
    // '!' begins no Lua token, so a freed piece read as code gives a syntax error, and one read
    // inside a string gives wrong text; either differs from the library's answer.
    if (block) std::memset(block, '!', oldSize);
    std::free(block);
    return nullptr;
  }
  // Covers new blocks too, as realloc of a null pointer allocates. On failure it returns null and
  // leaves the old block alone, which is what Lua expects of an allocator.
  return std::realloc(block, newSize);
}

// Gives each test a fresh Lua state that holds both sets of loaders, and a folder of small script
// files for loadfile and dofile. The steps of SetUp depend on their order: the library's functions
// are saved, then replaced, and only then are the replacements collected for comparison.
class ScriptLoaders : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side from writing into, or removing,
    // each other's folder.
    folder_ = std::filesystem::path(testing::TempDir()) / ("pl3_loaders_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    // Returns its arguments, so the 'x' passed to the loaded chunk must show in the result, while
    // the 'ignored' given to dofile must not.
    Write("source.lua", "return 'file', ...\n");
    Write("syntax.lua", "x = = 1\n");
    Write("shebang.lua", "#!/usr/bin/lua\nlocal a = ...\nerror('line three')\n");
    // No line end follows, so skipping the first line runs straight into the end of the file and
    // must leave an empty chunk.
    Write("only_shebang.lua", "#!/usr/bin/lua");
    Write("empty.lua", "");
    // A carriage return with its line feed is one line end to Lua. The chunk gives 3 and 0: 1 + 2,
    // and then 0 because `debug` is open and 0 counts as true in Lua.
    Write("crlf.lua", "local a = 1\r\nlocal b = 2\r\nreturn a + b, debug and 0 or 1\r\n");
    Write("multiple.lua", "return 1, 2, 3\n");
    // luaL_newstate would bring its own allocator, so the state is made with lua_newstate to have
    // the overwriting one from its first block on.
    L = lua_newstate(&ScribblingAllocator, nullptr);
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    // Has to come before GuardScriptLoaders, which replaces these globals; afterwards the
    // library's loaders could no longer be reached by name.
    Do(kLoaderHarness);
    GuardScriptLoaders(L);
    Do(kLoaderCompare);
    // The cases build their paths from this global when they are called, so it must be set before
    // any case runs.
    lua_pushstring(L, folder_.string().c_str());
    lua_setglobal(L, "dir");
    Do(kLoaderCases);
  }
  void TearDown() override {
    lua_close(L);
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail a test.
    std::filesystem::remove_all(folder_, ignored);
  }

  void Write(const char* name, const std::string& bytes) {
    // Binary mode keeps the carriage returns and line feeds exactly as given. The stream is a
    // temporary, closed at the end of the statement, so the file is complete before a loader opens
    // it.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  void Do(const std::string& code) {
    // The chunk is called only if it compiled, and either failure leaves its message on top of the
    // stack for the check below. The "=" makes the chunk's name plain `test` in error messages,
    // which an expected text further down relies on.
    const int status = luaL_loadbuffer(L, code.data(), code.size(), "=test") || lua_pcall(L, 0, 0, 0);
    ASSERT_EQ(status, 0) << lua_tostring(L, -1);
  }
  // Works for any Lua expression, not just a name: the value goes through tostring into a global,
  // so nil and numbers arrive as text as well.
  std::string Global(const std::string& expression) {
    Do("value_text = tostring(" + expression + ")");
    lua_getglobal(L, "value_text");
    // Copied before the pop, because Lua's pointer is only good while the string is kept alive by
    // the stack or another reference.
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
  }

  std::filesystem::path folder_;
  lua_State* L = nullptr;
};

TEST_F(ScriptLoaders, TheScriptsLoadersStandInTheGlobals) {
  // Without this the comparison could prove nothing: a loader that was not replaced would be
  // compared with itself and match in every case.
  Do("for _, n in ipairs({'loadstring', 'load', 'loadfile', 'dofile'}) do\n"
     "  assert(ours[n] ~= lib[n], n .. ' is still the library one')\n"
     "end");
}

TEST_F(ScriptLoaders, EveryCaseGivesWhatTheLibraryGives) {
  // pairs gives the labels in no fixed order, so they are sorted to make the order of the cases,
  // and of the reported mismatches, the same on every run.
  Do("labels = {} for label in pairs(cases) do labels[#labels + 1] = label end\n"
     "table.sort(labels) for _, label in ipairs(labels) do run(label) end\n"
     "mismatch_text = table.concat(mismatches, '\\n')");
  EXPECT_EQ(Global("mismatch_text"), "");
  // Guards against an empty pass: no mismatch means something only if each label was really run.
  EXPECT_EQ(Global("compared"), Global("#labels"));
  // The cases reach what they are meant to: a few of the library's answers.
  EXPECT_EQ(Global("results['load: pieces']"), "true, true, 2");
  // The first true is the harness's own pcall; load itself returns nil and the message. The 52 is
  // the line of that case within kLoaderCases, counting the empty line after the opening of the
  // raw string, so adding or removing lines above the case changes this number.
  EXPECT_EQ(Global("results['load: a table as a piece']"),
            "true, nil, \"test:52: reader function must return a string\"");
  // The 2 is the number of calls to the reader: it is asked once more after its first nil. The
  // last true is the empty chunk running without giving a value.
  EXPECT_EQ(Global("results['load: an empty chunk']"), "true, 2, true");
  // The three trues come from the harness, from the case's own pcall around load, and from running
  // the chunk. The two strings are the last and the first of 400 assignments, so text damaged at
  // either end would show.
  EXPECT_EQ(Global("results['load: pieces under a busy collector']"), "true, true, true, \"s400\", \"s1\"");
  // The reader was called once: the error lies in the first piece, and the parser stops before
  // asking for the second. Only the start is compared, leaving out the message.
  EXPECT_EQ(Global("results['load: a syntax error before the last piece']").rfind("true, 1, nil, ", 0), 0u);
  // Searched for rather than compared whole, as the message also carries the path of the temporary
  // folder.
  EXPECT_NE(Global("results['loadfile: line numbers behind a \"#!\" line']").find("shebang.lua:3: line three"),
            std::string::npos);
  EXPECT_NE(Global("results['loadfile: a missing file']").find("missing.lua: No such file or directory"),
            std::string::npos);
}

}  // namespace
