// The scripts' pattern functions against the string library's own, run in
// one Lua state: every case runs once with the library's functions and once
// with the scripts', and the two must give the same values, or the same
// error with the same text. Outside a run the step counter's check does
// nothing, so these are the plain functions.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "scripting/script_patterns.h"
#include "tests/support/test_paths.h"

namespace {

// Keeps the library's functions as lib.find, lib.match, lib.gmatch,
// lib.gfind and lib.gsub, puts the scripts' over them, and keeps those as
// ours.*; `use(impl)` puts one set into the table `string`, which the
// strings' methods reach too.
// run(f, label) calls f with each set, protected, and records a mismatch.
constexpr const char* kHarness = R"lua(
local names = {'find', 'match', 'gmatch', 'gfind', 'gsub'}
lib = {}
for _, n in ipairs(names) do lib[n] = string[n] end
)lua";

constexpr const char* kCompare = R"lua(
ours = {}
for _, n in ipairs({'find', 'match', 'gmatch', 'gfind', 'gsub'}) do ours[n] = string[n] end
function use(impl) for n, f in pairs(impl) do string[n] = f end end
local format = string.format
function pack(...) return {n = select('#', ...), ...} end
function show(r)
  local t = {}
  for i = 1, r.n do
    local v = r[i]
    t[#t + 1] = type(v) == 'string' and format('%q', v) or (type(v) == 'number' and format('%.17g', v)) or tostring(v)
  end
  return table.concat(t, ', ')
end
mismatches, compared = {}, 0
function run(f, label)
  use(lib)
  local a = pack(pcall(f))
  use(ours)
  local b = pack(pcall(f))
  compared = compared + 1
  local same = a.n == b.n
  -- Tables (an error value of the script's own) are alike by their type.
  for i = 1, a.n do same = same and type(a[i]) == type(b[i]) and (a[i] == b[i] or type(a[i]) == 'table') end
  if not same and #mismatches < 20 then
    mismatches[#mismatches + 1] = label() .. '\n  library: ' .. show(a) .. '\n  scripts: ' .. show(b)
  end
end
-- Every value a generic for gives, each call's values shown.
function collect(iterator, limit)
  local out = {}
  for a, b, c in iterator do
    out[#out + 1] = show(pack(a, b, c))
    if #out >= limit then break end
  end
  return table.concat(out, ' | ')
end
)lua";

class ScriptPatterns : public testing::Test {
 protected:
  void SetUp() override {
    L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    Do(kHarness);
    OpenScriptPatterns(L);
    Do(kCompare);
  }
  void TearDown() override { lua_close(L); }

  void Do(const std::string& code) {
    const int status = luaL_loadbuffer(L, code.data(), code.size(), "=test") || lua_pcall(L, 0, 0, 0);
    ASSERT_EQ(status, 0) << lua_tostring(L, -1);
  }
  std::string Global(const char* name) {
    lua_getglobal(L, name);
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
  }
  // The mismatches found so far, one text; and how many cases ran.
  std::string Mismatches() {
    Do("mismatch_text = table.concat(mismatches, '\\n')");
    return Global("mismatch_text");
  }
  int Compared() { return std::stoi(Global("compared")); }

  lua_State* L = nullptr;
};

TEST_F(ScriptPatterns, TheScriptsFunctionsStandInTheStringTableAndTheStringsMethods) {
  Do("assert(string.find ~= lib.find and string.match ~= lib.match and string.gmatch ~= lib.gmatch\n"
     "  and string.gsub ~= lib.gsub, 'the library functions are still there')\n"
     "assert(string.gfind == string.gmatch, 'gfind is not the scripts gmatch')\n"
     "local methods = getmetatable('').__index\n"
     "assert(methods.find == ours.find and ('x').gsub == ours.gsub, 'the methods reach other functions')\n"
     "local a, b = ('key = value'):find('(%w+)%s*=')\n"
     "assert(a == 1 and b == 5, 'a method call found ' .. tostring(a) .. ', ' .. tostring(b))");
}

// Every pattern on every subject through the four functions and their
// arguments: positions, plain searches, every kind of replacement and
// replacement count, errors of the pattern and of the arguments.
TEST_F(ScriptPatterns, EveryPatternOnEverySubjectGivesWhatTheLibraryGives) {
  Do(R"lua(
local patterns = {
  '', 'a', 'b', 'ab', '^a', 'a$', '^$', '$', '^', '^^a', 'a$b', '$$', '.', '..', 'a*', 'a+', 'a-', 'a?', '.-b',
  '.*b', '.-', '.+$', 'a*a', 'a-a', 'a+?', '[ab]', '[^ab]', '[a-c]+', '[c-a]', '[%a]+', '[%d%s]', '[%]]', '[]]',
  '[^]]', '[]', '[a-]', '[-a]', '[a-%%]', '[%a-z]', '[^%s]+', '%d+', '%D', '%w+', '%W', '%s*', '%S+', '%p',
  '%l+', '%u', '%x+', '%c', '%z', '%Z', '%g', '%.', '%%', '%(', '(a)', '(a)(b)', '()', '()a()', '(a*(.)%w(%s*))',
  '(.)%1', '(%a+)%s*=%s*(%a+)', '^(.-)%s*$', '((a)(b))', '()%1', '(a)%0', '%1', '(a)%2', '(a)%1?',
  '%b()', '%b', '%bx', '%b((', '%f[%a]%a+', '%f[%A]', '%f[%w]%w+%f[%W]', '%f[]', '%fa', '%f', '%f[a',
  '%', 'a%', '[a', '[a%', '[%', '(', ')', '(a', 'a)', '(()', '())', '%bxy', 'a\0b', '%z+', '[\0-\31]',
  '\255', '[\128-\255]+', 'x*$', '.-$', string.rep('(a?)', 32), string.rep('(a?)', 33), string.rep('a?', 40),
  '%baa', '%b%%', '%b))', '%f[%z]', '%f[^%z]', '%f[%a]%f[%A]', '(a%1)', 'a\0.', '\0', '[^%a%d]+', '[%%-]+',
  '[a-]+$', '(()a)', '(a)(b)%2%1', '(.)(.)%2%1', '.-%b()', '%w-%f[%s]', '(%w-)%s', '^(a?)(a?)%1$', '()()%2',
  '[]-a]+', '[^]-a]+', '[%]-a]', '(a)*', '(a)+', '%(a%)-', '^$$', 'a-$b', '(.-)(%b())', '[%w_]+', '[0-7%l%-]+',
}
local subjects = {
  '', 'a', 'b', 'ab', 'aaa', 'abc', 'ba', 'hello world', '  key = value  ', '(foo(bar))baz', 'x(y', 'xyx)(',
  'THE (quick) fox', 'a\0b\0c', '123abc456', 'aaab', '\195\161\195\169', '\n\t ', '[]]%', 'a.b-c+d*e?f',
  string.rep('a', 40),
}
local replacements = {
  '<%0>', '%1%2', '%%', '%9', '%', 'x%a', 7, '',
  function(...) return select('#', ...) > 1 and (...) or nil end,
  function(a) return a == 'a' and false or a .. '!' end,
  function() return {} end,
  function(a) return #a end,
  {a = 'A', ab = 1, [''] = 'E', b = false, ['1'] = 'one'},
}
local counts = {nil, 0, 1, 2, -1, 2.7, 'x'}
for pi, p in ipairs(patterns) do
  for si, s in ipairs(subjects) do
    local where = function() return string.format('pattern %d %q on subject %d %q', pi, p, si, s) end
    for _, init in ipairs({1, 2, -1, -100, 0, 100}) do
      run(function() return string.find(s, p, init) end, function() return where() .. ' find from ' .. init end)
      run(function() return s:match(p, init) end, function() return where() .. ' match from ' .. init end)
    end
    run(function() return string.find(s, p) end, function() return where() .. ' find' end)
    run(function() return string.find(s, p, 1, true) end, function() return where() .. ' plain find' end)
    run(function() return string.find(s, p, 2, 1) end, function() return where() .. ' plain find from 2' end)
    run(function() return string.match(s, p) end, function() return where() .. ' match' end)
    run(function() return collect(string.gmatch(s, p), 100) end, function() return where() .. ' gmatch' end)
    run(function() return collect(s:gfind(p), 100) end, function() return where() .. ' gfind' end)
    for ri, r in ipairs(replacements) do
      run(function() return string.gsub(s, p, r) end, function() return where() .. ' gsub with ' .. ri end)
    end
    for ci = 1, 7 do
      run(function() return s:gsub(p, '[%0]', counts[ci]) end, function() return where() .. ' gsub count ' .. ci end)
    end
  end
end
)lua");
  EXPECT_EQ(Mismatches(), "");
  EXPECT_GT(Compared(), 80000);
}

// The reference manual's examples of the four functions and of patterns,
// each with the result the manual gives for it, from the library's
// functions and from the scripts'.
TEST_F(ScriptPatterns, TheManualsExamplesGiveTheResultsItGives) {
  Do(R"lua(
local env = {HOME = '/home/roberto', USER = 'roberto'}
local function words(s, p)
  local out = {}
  for a, b in string.gmatch(s, p) do out[#out + 1] = b and a .. '=' .. b or a end
  return table.concat(out, ' ')
end
local cases = {
  {function() return words('hello world from Lua', '%a+') end, '"hello world from Lua"'},
  {function() return words('from=world, to=Lua', '(%w+)=(%w+)') end, '"from=world to=Lua"'},
  {function() return string.gsub('hello world', '(%w+)', '%1 %1') end, '"hello hello world world", 2'},
  {function() return string.gsub('hello world', '%w+', '%0 %0', 1) end, '"hello hello world", 1'},
  {function() return string.gsub('hello world from Lua', '(%w+)%s*(%w+)', '%2 %1') end, '"world hello Lua from", 2'},
  {function() return string.gsub('home = $HOME, user = $USER', '%$(%w+)', function(n) return env[n] end) end,
   '"home = /home/roberto, user = roberto", 2'},
  {function() return string.gsub('4+5 = $return 4+5$', '%$(.-)%$', function(s) return loadstring(s)() end) end,
   '"4+5 = 9", 1'},
  {function() return string.gsub('$name-$version.tar.gz', '%$(%w+)', {name = 'lua', version = '5.1'}) end,
   '"lua-5.1.tar.gz", 2'},
  {function() return string.match('flaaap', '()aa()') end, '3, 5'},
  {function() return string.match('aaxb  c', '(a*(.)%w(%s*))') end, '"aaxb  ", "x", "  "'},
  {function() return string.find('f(a(b)c) (d)', '%b()') end, '2, 8'},
  {function() return string.match('x = my_var1;', '[%w_]+', 4) end, '"my_var1"'},
  {function() return string.match('9 0755-x', '[0-7%l%-]+') end, '"0755-x"'},
  {function() return string.match('  key  ', '%S+') end, '"key"'},
  {function() return string.find('a+b', '+', 1, true) end, '2, 2'},
  {function() return string.find('to be', 'be', -2) end, '4, 5'},
  {function() return string.find('a\0b', '%z') end, '2, 2'},
  {function() return string.match('THE (quick) fox', '%f[%a]%a+%f[%A]', 2) end, '"quick"'},
}
for i, case in ipairs(cases) do
  for name, impl in pairs({library = lib, scripts = ours}) do
    use(impl)
    local got = show(pack(case[1]()))
    if got ~= case[2] then
      mismatches[#mismatches + 1] = 'example ' .. i .. ' from the ' .. name .. ': ' .. got .. ', not ' .. case[2]
    end
  end
end
)lua");
  EXPECT_EQ(Mismatches(), "");
}

// Arguments of the wrong kind, numbers in place of strings, and the names
// the messages give for the function (as a field, as a method, through pcall).
TEST_F(ScriptPatterns, BadArgumentsRaiseTheLibrarysMessages) {
  Do(R"lua(
local cases = {
  function() return string.find() end,
  function() return string.find('a') end,
  function() return string.find(nil, 'a') end,
  function() return string.find('a', {}) end,
  function() return string.find('abc', 'b', 'x') end,
  function() return string.find('abc', 'b', '2') end,
  function() return string.find(12345, 34) end,
  function() return string.find('a.c', '.', 1, nil) end,
  function() return string.find('a.c', '.', 1, false) end,
  function() return string.find('a.c', '.', 2, {}) end,
  function() return ('abc'):find({}) end,
  function() return ('abc'):match() end,
  function() return string.match(true, 'a') end,
  function() return string.match('abc', 'b', 2.9) end,
  function() return string.gmatch('abc') end,
  function() return string.gmatch(nil, 'a') end,
  function() return collect(string.gmatch(12321, 2), 10) end,
  function() return string.gsub('abc', 'b') end,
  function() return string.gsub('abc', 'b', true) end,
  function() return string.gsub('abc', 'b', nil) end,
  function() return string.gsub('abc', 'b', 'x', {}) end,
  function() return string.gsub(1234, 2, 9) end,
  function() return ('abc'):gsub('%w', function() error('inside') end) end,
  function() return ('abc'):gsub('%w', function() error({}) end) end,
  function() return ('abc'):gsub('(%w)', {a = {}}) end,
  function() return ('abc'):gsub('', '-') end,
  function() return pcall(string.find, 'a', '%') end,
  function() local f = string.gsub return f('aaa', 'a', 'b', 2) end,
  -- The count is checked before the replacement's kind.
  function() return string.gsub('abc', 'b', true, {}) end,
  function() return string.gsub('abc', {}, true, {}) end,
  function() return string.gsub('abc', 'b', 'x', '2') end,
  function() return string.find('abc', 'b', 1, true, 'extra') end,
}
for i, f in ipairs(cases) do run(f, function() return 'case ' .. i end) end
)lua");
  EXPECT_EQ(Mismatches(), "");
  EXPECT_EQ(Compared(), 32);
}

// What a replacement may be and return, the starts and counts at and past
// their edges, the captures a replacement asks for that the pattern does
// not have or does not close, and an iterator called again after its end.
TEST_F(ScriptPatterns, ReplacementsStartsAndIteratorsAtTheirEdgesGiveWhatTheLibraryGives) {
  Do(R"lua(
local replacements = {
  '%0%0', '%1', '%2', '%0%1%%', 'a%', '%z%', '%10', '[%1|%0]',
  function() return nil end,
  function() return false end,
  function(a) return a end,
  function(...) return select('#', ...) end,
  function(a, b) return b end,
  function() return 2.5, 'second' end,
  function() return true end,
  function() return print end,
  {},
  {b = false, a = 1.25, [2] = 'two', [3] = 'three', bc = {}},
  setmetatable({}, {__index = function(t, k) return type(k) == 'number' and k * 10 or nil end}),
}
local cases = {
  {'abcabc', 'b'}, {'abcabc', '(b)(c)'}, {'abcabc', '()b()'}, {'abcabc', '(b)()'}, {'abcabc', '()'},
  {'abcabc', ''}, {'abcabc', '(b'}, {'abcabc', 'b)'}, {'abcabc', '^(a)'}, {'abcabc', 'c$'}, {'', ''},
  {'abcabc', '(b)%1'}, {'a)b]c', 'a)'}, {'a)b]c', ']c'}, {'a)b]c', ')b]'}, {'a)b]c', '%)'},
}
for ci, case in ipairs(cases) do
  local s, p = case[1], case[2]
  local where = function() return string.format('%q on %q', p, s) end
  for ri, r in ipairs(replacements) do
    run(function() return string.gsub(s, p, r) end, function() return where() .. ' gsub with ' .. ri end)
    run(function() return string.gsub(s, p, r, 1) end, function() return where() .. ' one gsub with ' .. ri end)
  end
  for _, n in ipairs({0, 1, 3, -5, 1e300, -1e300, '1', 2^53}) do
    run(function() return string.gsub(s, p, '<%0>', n) end, function() return where() .. ' gsub count ' .. n end)
  end
  for _, init in ipairs({-7, -6, -1, 0, 1, 6, 7, 8, 2^31, -2^31, 2^53, -2^53, '3', 1.5, -1.5}) do
    run(function() return string.find(s, p, init) end, function() return where() .. ' find from ' .. init end)
    run(function() return string.find(s, p, init, true) end, function() return where() .. ' plain from ' .. init end)
    run(function() return string.match(s, p, init) end, function() return where() .. ' match from ' .. init end)
  end
  run(function()
    local next = string.gmatch(s, p)
    local out = {}
    for i = 1, 12 do out[i] = show(pack(next())) end
    return table.concat(out, ' | ')
  end, function() return where() .. ' gmatch called past its end' end)
end
)lua");
  EXPECT_EQ(Mismatches(), "");
  EXPECT_GT(Compared(), 1000);
}

// A function of gsub's that searches with many other patterns while the
// outer search goes on: neither disturbs the other's compiled pattern.
TEST_F(ScriptPatterns, SearchesInsideAReplacementFunctionLeaveTheOuterSearchAlone) {
  Do(R"lua(
local inner = {}
for i = 1, 60 do inner[i] = '[' .. string.char(97 + i % 26) .. '-z]' .. string.rep('.', i % 3) .. '()' end
local function replace(first, rest)
  local out = {}
  for _, p in ipairs(inner) do out[#out + 1] = tostring((select(3, string.find(first .. tostring(rest), p)))) end
  return table.concat(out, ',')
end
for _, outer in ipairs({'(%a)(%a*)', '%f[%w](%w)%w-%f[%W]', '[a-z]+()'}) do
  -- The outer pattern used just before, so that it is one compiled already.
  run(function()
    string.find('', outer)
    return string.gsub('abc def ghi jkl', outer, replace)
  end, function() return 'nested searches inside ' .. outer end)
end
)lua");
  EXPECT_EQ(Mismatches(), "");
  EXPECT_EQ(Compared(), 3);
}

// Random patterns built of every kind of item on random subjects: what a
// table of chosen cases may miss.
TEST_F(ScriptPatterns, RandomPatternsGiveWhatTheLibraryGives) {
  Do(R"lua(
local pieces = {'a', 'b', '1', ' ', '.', '%a', '%d', '%s', '%w', '%A', '[ab]', '[^a]', '[a-b1]', '*', '+', '-', '?',
  '(', ')', '()', '%1', '%2', '^', '$', '%b()', '%f[%a]', '%f[%s]', '%', '[', ']', '%b', '%f'}
local letters = {'a', 'b', '1', ' ', '(', ')', 'A', '\0'}
math.randomseed(20250520)
for i = 1, 6000 do
  local p, s = {}, {}
  for _ = 1, math.random(1, 7) do p[#p + 1] = pieces[math.random(#pieces)] end
  for _ = 1, math.random(0, 12) do s[#s + 1] = letters[math.random(#letters)] end
  p, s = table.concat(p), table.concat(s)
  local where = function() return string.format('random case %d: pattern %q on %q', i, p, s) end
  run(function() return string.find(s, p) end, where)
  run(function() return collect(string.gmatch(s, p), 30) end, where)
  run(function() return string.gsub(s, p, '<%1>') end, where)
end
)lua");
  EXPECT_EQ(Mismatches(), "");
  EXPECT_EQ(Compared(), 18000);
}

// Subjects longer than the steps between two checks: the matcher scans and
// the plain search looks a budget's worth at a time, and no place at the
// seams between those pieces may be skipped or looked at twice.
TEST_F(ScriptPatterns, LongSubjectsGiveWhatTheLibraryGives) {
  Do(R"lua(
math.randomseed(7)
local letters = {'a', 'b', '(', ')', ' ', 'x'}
local t = {}
for i = 1, 40000 do t[i] = letters[math.random(#letters)] end
local s = table.concat(t)
local runs = string.rep('a', 25000) .. 'b' .. string.rep('(', 12000) .. string.rep(')', 12000)
local searches = {}
for _, at in ipairs({1, 9990, 9999, 10000, 10001, 19998, 20003, 39990}) do
  searches[#searches + 1] = s:sub(at, at + 9)
  searches[#searches + 1] = s:sub(at, at + 9) .. 'b('
end
for i, needle in ipairs(searches) do
  local label = function() return 'plain search ' .. i end
  run(function() return string.find(s, needle, 1, true) end, label)
  run(function() return string.find(s, needle, 5000, true) end, label)
  run(function() return string.find(s, '()' .. needle:gsub('%p', '%%%0') .. '()') end, label)
end
-- A needle whose first byte comes first just before or after a seam.
for _, k in ipairs({9998, 9999, 10000, 10001, 19999, 20000}) do
  local subject = string.rep('a', k) .. 'bc' .. string.rep('a', k)
  local label = function() return 'needle after ' .. k .. ' bytes' end
  run(function() return string.find(subject, 'bc', 1, true) end, label)
  run(function() return string.find(subject, 'bca', 3) end, label)
  run(function() return string.find(subject, 'b[c]') end, label)
  run(function() return string.find(subject, 'a*()b') end, label)
end
-- Each of these finds its matches in time linear in the subject.
for _, case in ipairs({{s, {'%b()', 'a+b', '[ab]*x', 'x%s*%(', '%f[%(]%(+%)', 'a-b', '$'}},
                       {runs, {'%b()', 'a+b', '^a*b', '(a)%1%1%1', 'a-b', '%(+%)'}}}) do
  local subject = case[1]
  for _, p in ipairs(case[2]) do
    local label = function() return 'pattern ' .. p .. ' on a subject of ' .. #subject end
    run(function() return string.find(subject, p, 9000) end, label)
    run(function() return string.find(subject, p) end, label)
    run(function() return select(2, string.gsub(subject, p, '%0')) end, label)
    run(function() local n = 0 for _ in string.gmatch(subject, p) do n = n + 1 end return n end, label)
  end
end
)lua");
  EXPECT_EQ(Mismatches(), "");
}

// A path through a pattern may pass kPatternMaxDepth repetition items
// ('*', '+', '-', '?'), however many ways each has left: at the bound the
// scripts' functions give what the library's give, one item more raises
// "pattern too complex" (where the library's matcher, recursing on the C
// stack, gets through a few thousand and runs the stack out on some hundred
// thousand). Captures do not count, and the bound is one path's, not the
// whole search's: a path given up gives its items back.
TEST_F(ScriptPatterns, APathMayPassTheBoundsRepetitionsAndOneMoreRaises) {
  Do("bound = " + std::to_string(kPatternMaxDepth));
  Do(R"lua(
local function patterns(n)
  return {
    {string.rep('a?', n), string.rep('a', n)},
    {string.rep('a*', n), string.rep('a', n)},
    {string.rep('a-', n) .. '$', string.rep('a', n)},
    {'a+' .. string.rep('a?', n - 1), string.rep('a', n)},
    {string.rep('(a?)', 30) .. string.rep('a?', n - 30), string.rep('a', n)},
    -- Every place of the subject tried, each path passing all n and failing.
    {string.rep('a?', n) .. 'b', 'ccc'},
  }
end
for i, case in ipairs(patterns(bound)) do
  local p, s = case[1], case[2]
  local label = function() return 'at the bound, case ' .. i end
  run(function() return string.find(s, p) end, label)
  run(function() return select('#', string.match(s, p)) end, label)
  run(function() return string.gsub(s, p, '<%0>') end, label)
  run(function() return collect(string.gmatch(s, p), 3) end, label)
end
for i, case in ipairs(patterns(bound + 1)) do
  local p, s = case[1], case[2]
  for name, f in pairs({find = ours.find, match = ours.match, gsub = function(s, p) return ours.gsub(s, p, '') end,
                        gmatch = function(s, p) return ours.gmatch(s, p)() end}) do
    local ok, message = pcall(f, s, p)
    -- Raised inside a Lua function, the message begins with its place.
    local text = tostring(message)
    if ok or (text ~= 'pattern too complex' and text:sub(-21) ~= ': pattern too complex') then
      mismatches[#mismatches + 1] = 'one past the bound, case ' .. i .. ', ' .. name .. ': ' .. tostring(message)
    end
  end
end
)lua");
  EXPECT_EQ(Mismatches(), "");
  EXPECT_EQ(Compared(), 24);
  // Far past it the state goes on.
  Do("local s = string.rep('a', 300000)\n"
     "for _, p in ipairs({string.rep('a?', 300000), string.rep('a*', 300000)}) do\n"
     "  local ok, message = pcall(string.gsub, s, p, 'x')\n"
     "  assert(not ok and message == 'pattern too complex', tostring(message))\n"
     "end\n"
     "assert(string.find(s, 'a?a?b?$') == 299999)");
}

// ---- The locale --------------------------------------------------------------

// A locale whose letters reach past ASCII, made for these tests since none
// need be installed: French in Latin-1, where 0xE9 is a lower-case letter
// and 0xC9 its capital, whereas "C" has no letter past 127. Its folder is
// LOCPATH while a test runs.
class ScriptPatternsUnderLocales : public ScriptPatterns {
 protected:
  static void SetUpTestSuite() {
    Folder = new std::string(pl3test::MakeTempDir("locales"));
    const std::string command =
        "localedef -c -i fr_FR -f ISO-8859-1 '" + *Folder + "/" + kLatin1 + "' >/dev/null 2>&1";
    Made = std::system(command.c_str()) >= 0 && std::filesystem::exists(*Folder + "/" + kLatin1 + "/LC_CTYPE");
  }
  static void TearDownTestSuite() {
    delete Folder;
    Folder = nullptr;
  }
  void SetUp() override {
    ScriptPatterns::SetUp();
    ASSERT_TRUE(Made) << "localedef made no " << kLatin1 << " in " << *Folder
                      << " (its sources come with the locales package)";
    setenv("LOCPATH", Folder->c_str(), 1);
  }
  void TearDown() override {
    std::setlocale(LC_CTYPE, "C");
    unsetenv("LOCPATH");
    ScriptPatterns::TearDown();
  }

  static constexpr const char* kLatin1 = "fr_FR.ISO-8859-1";
  static inline std::string* Folder = nullptr;
  static inline bool Made = false;
};

// The letter classes follow the locale a script sets, as the library's do
// when they match: a pattern compiled and kept under one locale is compiled
// again under another, and again when the first comes back.
TEST_F(ScriptPatternsUnderLocales, AKeptPatternIsCompiledAgainWhenTheLocaleChanges) {
  Do(R"lua(
subject = 'caf\233 na\239ve \201T\201 12'
local patterns = {'%a+', '[%a]+', '%A+', '%l+', '%u+', '%w+', '[^%a ]+', '%f[%a]%a+', '[%l%d]+'}
local function compare(locale)
  assert(os.setlocale(locale, 'ctype') == locale, 'no locale ' .. locale)
  for _, p in ipairs(patterns) do
    local label = function() return locale .. ' ' .. p end
    run(function() return string.find(subject, p) end, label)
    run(function() return string.match(subject, p) end, label)
    run(function() return string.gsub(subject, p, '<%0>') end, label)
    run(function() return collect(string.gmatch(subject, p), 10) end, label)
  end
end
for _, locale in ipairs({'C', 'fr_FR.ISO-8859-1', 'C', 'fr_FR.ISO-8859-1'}) do compare(locale) end
-- The two locales do class the bytes apart.
os.setlocale('C', 'ctype')
in_c = lib.match(subject, '%a+')
os.setlocale('fr_FR.ISO-8859-1', 'ctype')
in_latin1 = lib.match(subject, '%a+')
)lua");
  EXPECT_EQ(Mismatches(), "");
  EXPECT_EQ(Compared(), 4 * 9 * 4);
  EXPECT_EQ(Global("in_c"), "caf");
  EXPECT_EQ(Global("in_latin1"), "caf\xe9");
}

}  // namespace
