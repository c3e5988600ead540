// The scripts' string.find, match, gmatch and gsub against the Lua
// library's own, on a pattern, subject, start, plain flag, replacement and
// count read from the bytes: one state keeps the library's functions, the
// other has OpenScriptPatterns' over them, the same Lua probe runs in both
// and any difference in the values or in an error's text aborts.
//
// The input: a byte of the function (0 find, 1 match, 2 gmatch, 3 gsub)
// and of whether a start, a plain flag and a count are given; the start; the
// replacement's kind (string, table, function, number: the byte modulo 4)
// and a mode that varies what the table holds and the function returns (the
// byte over 4); the count; the lengths of the pattern and of the
// replacement; the pattern; the replacement; the rest is the subject.
//
// The work of one input is bounded by construction. The pattern is at most
// 255 bytes, so the library's recursion stays shallow and the scripts'
// matcher, whose backtracking holds one choice per repetition item passed,
// stays far below kPatternMaxDepth ("pattern too complex" is never the
// answer). The scripts' functions run first, and this file's own
// CheckRunningScript (the watchdog is not linked) stops them after a
// number of checks: an input whose search is that long is left out
// before the library, whose search takes the same steps, runs it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "scripting/script_patterns.h"
#include "scripting/script_watchdog.h"

namespace {

constexpr std::size_t kLongestSubject = 256;
constexpr int kChecksPerInput = 20;
constexpr const char* kTooLongText = "pattern_fuzz: search too long";
int ChecksLeft = 0;

// What each state runs: probe(...) gives the results of one call, or its
// error, as one text.
constexpr const char* kProbe = R"lua(
local format, concat, select, type, tostring, pcall = string.format, table.concat, select, type, tostring, pcall
local function show(ok, ...)
  local t = {ok and 'ok' or 'error'}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    t[#t + 1] = type(v) == 'string' and format('%q', v) or type(v) == 'number' and format('%.17g', v) or type(v)
  end
  return concat(t, ', ')
end
local calls = 0
local function replacement(kind, mode, text)
  if kind == 0 then return text end
  if kind == 3 then return mode % 2 == 0 and #text or #text + mode / 8 end
  if kind == 1 then
    local t = {[1] = 'one', [3] = 7.5, [''] = 'empty'}
    for i = 1, #text do
      local m = (mode + i) % 4
      t[text:sub(i, i)] = m == 0 and false or m == 1 and text:sub(i) or m == 2 and i or nil
    end
    if mode % 5 == 0 then t[text:sub(1, 1)] = {} end
    return t
  end
  return function(...)
    calls = calls + 1
    local a = ...
    local m = (mode + calls) % 8
    if m == 0 then return a
    elseif m == 1 then return nil
    elseif m == 2 then return false
    elseif m == 3 then return select('#', ...)
    elseif m == 4 and mode % 3 == 0 then return {}
    elseif m == 5 then return text .. tostring(a) .. tostring(select(2, ...))
    elseif m == 6 and mode % 7 == 0 then return true
    end
    return concat({tostring(a), tostring(select(2, ...)), tostring(select(3, ...))}, '|')
  end
end
local function each(s, p)
  local f = string.gmatch(s, p)
  local out = {}
  for _ = 1, 2 * #s + 4 do
    local line = show(true, f())
    out[#out + 1] = line
    if line == 'ok' then break end
  end
  return concat(out, ' | ')
end
function probe(op, s, p, init, plain, kind, mode, text, n)
  calls = 0
  if op == 0 then
    if plain ~= nil then return show(pcall(string.find, s, p, init or 1, plain)) end
    return show(pcall(string.find, s, p, init))
  elseif op == 1 then
    return show(pcall(string.match, s, p, init))
  elseif op == 2 then
    return show(pcall(each, s, p))
  end
  return show(pcall(string.gsub, s, p, replacement(kind, mode, text), n))
end
)lua";

lua_State* NewState(bool scripts) {
  lua_State* L = luaL_newstate();
  if (!L) std::abort();
  luaL_openlibs(L);
  if (scripts) OpenScriptPatterns(L);
  if (luaL_dostring(L, kProbe) != 0) {
    std::fprintf(stderr, "pattern_fuzz: %s\n", lua_tostring(L, -1));
    std::abort();
  }
  return L;
}

struct Call {
  int op;
  std::string subject, pattern, replacement;
  bool hasInit, hasPlain, hasCount;
  int init, plain, kind, mode, count;
};

bool Decode(const std::uint8_t* data, std::size_t size, Call& call) {
  FuzzInput in{data, size};
  const std::uint8_t what = in.Byte();
  call.op = what & 3;
  call.hasInit = what & 4;
  call.hasPlain = what & 8;
  call.hasCount = what & 16;
  call.plain = (what >> 5) & 3;  // nil, false, true, 1
  call.init = static_cast<std::int8_t>(in.Byte());
  const std::uint8_t kind = in.Byte();
  call.kind = kind % 4;
  call.mode = kind / 4;
  call.count = static_cast<std::int8_t>(in.Byte());
  const std::size_t patternLength = in.Byte(), replacementLength = in.Byte();
  if (in.size < patternLength + replacementLength) return false;
  call.pattern.assign(reinterpret_cast<const char*>(in.data), patternLength);
  call.replacement.assign(reinterpret_cast<const char*>(in.data) + patternLength, replacementLength);
  in.data += patternLength + replacementLength;
  in.size -= patternLength + replacementLength;
  if (in.size > kLongestSubject) return false;
  call.subject.assign(reinterpret_cast<const char*>(in.data), in.size);
  return true;
}

std::string Probe(lua_State* L, const Call& call) {
  lua_getglobal(L, "probe");
  lua_pushinteger(L, call.op);
  lua_pushlstring(L, call.subject.data(), call.subject.size());
  lua_pushlstring(L, call.pattern.data(), call.pattern.size());
  if (call.hasInit)
    lua_pushinteger(L, call.init);
  else
    lua_pushnil(L);
  if (!call.hasPlain || call.plain == 0)
    lua_pushnil(L);
  else if (call.plain == 3)
    lua_pushinteger(L, 1);
  else
    lua_pushboolean(L, call.plain == 2);
  lua_pushinteger(L, call.kind);
  lua_pushinteger(L, call.mode);
  lua_pushlstring(L, call.replacement.data(), call.replacement.size());
  if (call.hasCount)
    lua_pushinteger(L, call.count);
  else
    lua_pushnil(L);
  if (lua_pcall(L, 9, 1, 0) != 0) {
    std::fprintf(stderr, "pattern_fuzz: the probe failed: %s\n", lua_tostring(L, -1));
    std::abort();
  }
  std::string text = lua_tostring(L, -1);
  lua_pop(L, 1);
  return text;
}

std::string Quoted(const std::string& bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, c >= 32 && c < 127 && c != '\\' ? "%c" : "\\x%02x", c);
    out += hex;
  }
  return out;
}

}  // namespace

// The fuzzer's stand-in for the watchdog's check: a search past a few
// checks is too long for one input.
void CheckRunningScript(lua_State* L) {
  if (--ChecksLeft < 0) luaL_error(L, "%s", kTooLongText);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static lua_State* const library = NewState(false);
  static lua_State* const scripts = NewState(true);
  Call call;
  if (!Decode(data, size, call)) return -1;
  ChecksLeft = kChecksPerInput;
  const std::string ours = Probe(scripts, call);
  if (ours.find(kTooLongText) != std::string::npos) return 0;
  const std::string theirs = Probe(library, call);
  if (ours == theirs) return 0;
  std::fprintf(stderr,
               "pattern_fuzz: the results differ\n  function %d, pattern \"%s\", subject \"%s\", replacement \"%s\"\n"
               "  init %s%d, plain %s%d, kind %d, mode %d, count %s%d\n  library: %s\n  scripts: %s\n",
               call.op, Quoted(call.pattern).c_str(), Quoted(call.subject).c_str(), Quoted(call.replacement).c_str(),
               call.hasInit ? "" : "(none) ", call.init, call.hasPlain ? "" : "(none) ", call.plain, call.kind,
               call.mode, call.hasCount ? "" : "(none) ", call.count, theirs.c_str(), ours.c_str());
  std::abort();
}
