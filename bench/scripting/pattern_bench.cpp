// The scripts' pattern functions against the string library's own on
// ordinary searches, like with like: both run in one Lua state from the
// same Lua loop, over the same subject and pattern. Counter vs_library: the
// scripts' time over the library's (the goal is under 1.5: the step count
// may cost a little, not several times).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "scripting/script_patterns.h"

namespace {

struct Search {
  const char* name;
  const char* call;  // a Lua expression of f (the function), s (the subject) and the pattern
};

// A configuration line, a bill-of-materials row, a paragraph of words.
constexpr const char* kSubjects = R"lua(
line = '  track_width   =   0.254 mm   '
row = 'R12,10k,0603,Resistor thick film 1% 0.1W,Yageo,RC0603FR-0710KL'
text = string.rep('The quick brown fox jumps over the lazy dog near pad 42 of U7. ', 40)
)lua";

const Search kSearches[] = {
    {"find_digits", "f(row, '%d+')"},
    {"find_plain", "f(text, 'U7. The', 1, true)"},
    {"find_literal_late", "f(text, 'dog near pad 99')"},
    {"match_key_value", "f(line, '^%s*(%w+)%s*=%s*(.-)%s*$')"},
    {"match_fields", "f(row, '^([^,]*),([^,]*),([^,]*)')"},
    {"match_frontier", "f(text, '%f[%a]lazy%f[%A]')"},
    {"gmatch_words", "(function() local n = 0 for w in f(text, '%a+') do n = n + 1 end return n end)()"},
    {"gsub_spaces", "f(text, '%s+', ' ')"},
    {"gsub_captures", "f(row, '(%w+),(%w+)', '%2;%1')"},
};

lua_State* State() {
  static lua_State* L = [] {
    lua_State* s = luaL_newstate();
    if (!s) std::abort();
    luaL_openlibs(s);
    if (luaL_dostring(s, kSubjects) != 0) std::abort();
    if (luaL_dostring(s, "lib = {find = string.find, match = string.match, gmatch = string.gmatch, "
                         "gsub = string.gsub}") != 0)
      std::abort();
    OpenScriptPatterns(s);
    return s;
  }();
  return L;
}

// Pushes a Lua function(n) that makes the call n times with f the library's
// function of that name (library) or the scripts'.
void PushLoop(lua_State* L, const Search& search, bool library) {
  const std::string name = std::string(search.name).substr(0, std::string(search.name).find('_'));
  const std::string code = "local f = " + (library ? "lib." + name : "string." + name) +
                           "\nreturn function(n) local r for i = 1, n do r = " + search.call + " end return r end";
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) std::abort();
}

double Seconds(lua_State* L, int loop, int calls) {
  const auto started = std::chrono::steady_clock::now();
  lua_pushvalue(L, loop);
  lua_pushinteger(L, calls);
  if (lua_pcall(L, 1, 1, 0) != 0) std::abort();
  benchmark::DoNotOptimize(lua_toboolean(L, -1));
  lua_pop(L, 1);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void BM_PatternAgainstLibrary(benchmark::State& state) {
  const Search& search = kSearches[state.range(0)];
  lua_State* L = State();
  const int top = lua_gettop(L);
  PushLoop(L, search, true);
  PushLoop(L, search, false);
  constexpr int kCalls = 200;
  double librarySeconds = 0, scriptSeconds = 0;
  for (auto _ : state) {
    librarySeconds += Seconds(L, top + 1, kCalls);
    scriptSeconds += Seconds(L, top + 2, kCalls);
  }
  lua_settop(L, top);
  state.SetLabel(search.name);
  state.counters["vs_library"] = librarySeconds > 0 ? scriptSeconds / librarySeconds : 0;
}
BENCHMARK(BM_PatternAgainstLibrary)->DenseRange(0, std::size(kSearches) - 1);

}  // namespace
