#include "scripting/script_patterns.h"

#include <cstring>
#include <memory>

#include "lauxlib.h"
#include "scripting/pattern_program.h"

namespace {

// A pattern's items, and the choices of a search with it, stay on the C++
// stack while they fit there. A larger pattern's go in a Lua userdata, so
// that they count against the run's memory limit: they may take forty
// times the pattern's bytes and more.
constexpr std::size_t kItemsOnStack = 32;

// A pattern compiled for one call, and the search over the subject.
struct CallPattern {
  PatternItem itemsOnStack[kItemsOnStack];
  PatternChoice choicesOnStack[kItemsOnStack];
  PatternProgram program;
  PatternSearch search;
};

// Short patterns compiled lately, so that a script calling find, match or
// gsub in a loop has its pattern compiled once. A slot is chosen by the
// pattern's bytes and holds a copy of its items, copied out again on a hit:
// a call never keeps a slot, so a call made inside another (from gsub's
// function) may take the slot over. Sets built from letter classes are
// used only under the locale they were built for. One cache a thread.
constexpr std::size_t kCachedPatterns = 16;
constexpr std::size_t kCachedPatternBytes = 48;

struct CachedPattern {
  bool used;
  std::uint32_t length;
  std::uint32_t generation;  // LetterClassesGeneration() when built, 0 without a '%'
  char text[kCachedPatternBytes];
  PatternProgram program;
  PatternItem items[kItemsOnStack];
};

CachedPattern& CacheSlot(const char* pattern, std::size_t n) {
  thread_local std::unique_ptr<CachedPattern[]> cache;
  if (!cache) cache = std::make_unique<CachedPattern[]>(kCachedPatterns);
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < n; ++i) hash = (hash ^ static_cast<unsigned char>(pattern[i])) * 16777619u;
  return cache[hash % kCachedPatterns];
}

// Compiles a short pattern into the call's own room, through the cache.
void CompileShort(CallPattern& call, const char* pattern, std::size_t n) {
  if (n > kCachedPatternBytes) {
    call.program = CompilePattern(pattern, n, true, call.itemsOnStack, kItemsOnStack);
    return;
  }
  CachedPattern& slot = CacheSlot(pattern, n);
  const std::uint32_t generation = std::memchr(pattern, '%', n) ? LetterClassesGeneration() : 0;
  if (slot.used && slot.length == n && slot.generation == generation && std::memcmp(slot.text, pattern, n) == 0) {
    call.program = slot.program;
    std::memcpy(call.itemsOnStack, slot.items, slot.program.count * sizeof(PatternItem));
    call.program.items = call.itemsOnStack;
    return;
  }
  call.program = CompilePattern(pattern, n, true, call.itemsOnStack, kItemsOnStack);
  if (!call.program.items) return;
  slot.used = true;
  slot.length = static_cast<std::uint32_t>(n);
  slot.generation = generation;
  std::memcpy(slot.text, pattern, n);
  slot.program = call.program;
  std::memcpy(slot.items, call.itemsOnStack, call.program.count * sizeof(PatternItem));
}

void CompileForCall(lua_State* L, CallPattern& call, const char* pattern, std::size_t patternLength,
                    const char* subject, std::size_t length) {
  const std::size_t n = PatternLength(pattern, patternLength);
  CompileShort(call, pattern, n);
  if (!call.program.items) {
    void* room = lua_newuserdata(L, call.program.count * sizeof(PatternItem));
    call.program = CompilePattern(pattern, n, true, static_cast<PatternItem*>(room), call.program.count);
  }
  const std::size_t choices = PatternChoicesFor(call.program.repetitions);
  PatternChoice* choiceRoom = call.choicesOnStack;
  if (choices > kItemsOnStack)
    choiceRoom = static_cast<PatternChoice*>(lua_newuserdata(L, choices * sizeof(PatternChoice)));
  StartPatternSearch(call.search, L, &call.program, subject, length, choiceRoom, choices);
}

// The 0-based place a search starts at, from the 1-based `init` that may
// count from the end (negative): before the subject it is its start, past
// it its end.
std::size_t StartPlace(lua_Integer init, std::size_t length) {
  if (init < 0) init += static_cast<lua_Integer>(length) + 1;
  if (init <= 1) return 0;
  return static_cast<std::size_t>(init - 1) > length ? length : static_cast<std::size_t>(init - 1);
}

// Capture `index` of the match [start, end): a string, or a number for a
// place. A pattern without captures has the whole match as capture 0.
void PushCapture(lua_State* L, const PatternSearch& s, int index, std::size_t start, std::size_t end) {
  const PatternProgram& program = *s.program;
  const char* subject = reinterpret_cast<const char*>(s.subject);
  if (index >= program.captures) {
    if (index != 0) luaL_error(L, "invalid capture index");
    lua_pushlstring(L, subject + start, end - start);
    return;
  }
  const std::uint32_t bit = 1u << index;
  if (!(program.closedCaptures & bit)) luaL_error(L, "unfinished capture");
  const PatternCapture& capture = s.captures[index];
  if (program.positionCaptures & bit)
    lua_pushinteger(L, static_cast<lua_Integer>(capture.start) + 1);
  else
    lua_pushlstring(L, subject + capture.start, capture.end - capture.start);
}

// Every capture of the match; with none, the whole match when `wholeIfNone`.
int PushCaptures(lua_State* L, const PatternSearch& s, std::size_t start, std::size_t end, bool wholeIfNone) {
  const int count = s.program->captures == 0 && wholeIfNone ? 1 : s.program->captures;
  if (!lua_checkstack(L, count)) luaL_error(L, "no room on the stack for %d captures", count);
  for (int i = 0; i < count; ++i) PushCapture(L, s, i, start, end);
  return count;
}

int FindOrMatch(lua_State* L, bool find) {
  std::size_t length = 0, patternLength = 0;
  const char* subject = luaL_checklstring(L, 1, &length);
  const char* pattern = luaL_checklstring(L, 2, &patternLength);
  const std::size_t from = StartPlace(luaL_optinteger(L, 3, 1), length);
  if (find && (lua_toboolean(L, 4) || PatternIsPlain(pattern, patternLength))) {
    PatternSearch search;
    StartPatternSearch(search, L, nullptr, subject, length, nullptr, 0);
    const std::size_t at = FindPlainBytes(search, from, pattern, patternLength);
    if (at > length) {
      lua_pushnil(L);
      return 1;
    }
    lua_pushinteger(L, static_cast<lua_Integer>(at) + 1);
    lua_pushinteger(L, static_cast<lua_Integer>(at + patternLength));
    return 2;
  }
  CallPattern call;
  CompileForCall(L, call, pattern, patternLength, subject, length);
  PatternSearch& search = call.search;
  std::size_t start = 0, end = 0;
  if (!FindPatternMatch(search, from, false, start, end)) {
    lua_pushnil(L);
    return 1;
  }
  if (!find) return PushCaptures(L, search, start, end, true);
  lua_pushinteger(L, static_cast<lua_Integer>(start) + 1);
  lua_pushinteger(L, static_cast<lua_Integer>(end));
  return 2 + PushCaptures(L, search, start, end, false);
}

// The iterator's state, its compiled items and its choices right behind it
// in the same userdata (which never moves, so the pointers into it stay
// good).
struct GmatchState {
  PatternProgram program;
  PatternChoice* choices;
  std::size_t choiceRoom;
  std::size_t next;  // where the next search starts
};
static_assert(sizeof(GmatchState) % alignof(PatternItem) == 0 && sizeof(PatternItem) % alignof(PatternChoice) == 0);

// Upvalues: the subject and the GmatchState.
int GmatchNext(lua_State* L) {
  std::size_t length = 0;
  const char* subject = lua_tolstring(L, lua_upvalueindex(1), &length);
  auto* state = static_cast<GmatchState*>(lua_touserdata(L, lua_upvalueindex(2)));
  if (state->next > length) return 0;
  PatternSearch search;
  StartPatternSearch(search, L, &state->program, subject, length, state->choices, state->choiceRoom);
  std::size_t start = 0, end = 0;
  if (!FindPatternMatch(search, state->next, false, start, end)) return 0;
  // After an empty match the next search starts one further on.
  state->next = end > start ? end : end + 1;
  return PushCaptures(L, search, start, end, true);
}

// Replacement text with "%0".."%9" for the match and its captures, "%x"
// for x itself (a '%' at the very end stands for a zero byte).
void AddReplacementText(lua_State* L, luaL_Buffer& out, const PatternSearch& s, std::size_t start,
                        std::size_t end) {
  std::size_t n = 0;
  const char* text = lua_tolstring(L, 3, &n);
  std::size_t i = 0;
  while (i < n) {
    const void* percent = std::memchr(text + i, '%', n - i);
    const std::size_t at = percent ? static_cast<std::size_t>(static_cast<const char*>(percent) - text) : n;
    luaL_addlstring(&out, text + i, at - i);
    if (at == n) break;
    const char c = at + 1 < n ? text[at + 1] : '\0';
    if (c == '0') {
      luaL_addlstring(&out, reinterpret_cast<const char*>(s.subject) + start, end - start);
    } else if (c >= '1' && c <= '9') {
      PushCapture(L, s, c - '1', start, end);
      luaL_addvalue(&out);
    } else {
      luaL_addchar(&out, c);
    }
    i = at + 2;
  }
}

// What replaces the match [start, end): the text, or what the function
// returns for the captures or the table holds for the first; false or nil
// keeps the match as it was.
void AddReplacement(lua_State* L, luaL_Buffer& out, const PatternSearch& s, std::size_t start, std::size_t end) {
  const int kind = lua_type(L, 3);
  if (kind == LUA_TSTRING || kind == LUA_TNUMBER) return AddReplacementText(L, out, s, start, end);
  if (kind == LUA_TFUNCTION) {
    lua_pushvalue(L, 3);
    const int n = PushCaptures(L, s, start, end, true);
    lua_call(L, n, 1);
  } else {
    PushCapture(L, s, 0, start, end);
    lua_gettable(L, 3);
  }
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    luaL_addlstring(&out, reinterpret_cast<const char*>(s.subject) + start, end - start);
    return;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  luaL_addvalue(&out);
}

}  // namespace

int ScriptStringFind(lua_State* L) { return FindOrMatch(L, true); }

int ScriptStringMatch(lua_State* L) { return FindOrMatch(L, false); }

int ScriptStringGmatch(lua_State* L) {
  std::size_t patternLength = 0;
  luaL_checkstring(L, 1);
  const char* pattern = luaL_checklstring(L, 2, &patternLength);
  lua_settop(L, 2);
  const std::size_t n = PatternLength(pattern, patternLength);
  // In gmatch a leading '^' is the character itself: an anchor would stop
  // the iteration. The first compiling only counts what the pattern needs.
  const PatternProgram needs = CompilePattern(pattern, n, false, nullptr, 0);
  const std::size_t choices = PatternChoicesFor(needs.repetitions);
  auto* state = static_cast<GmatchState*>(
      lua_newuserdata(L, sizeof(GmatchState) + needs.count * sizeof(PatternItem) + choices * sizeof(PatternChoice)));
  auto* items = reinterpret_cast<PatternItem*>(state + 1);
  state->program = CompilePattern(pattern, n, false, items, needs.count);
  state->choices = reinterpret_cast<PatternChoice*>(items + needs.count);
  state->choiceRoom = choices;
  state->next = 0;
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 3);
  lua_pushcclosure(L, &GmatchNext, 2);
  return 1;
}

int ScriptStringGsub(lua_State* L) {
  std::size_t length = 0, patternLength = 0;
  const char* subject = luaL_checklstring(L, 1, &length);
  const char* pattern = luaL_checklstring(L, 2, &patternLength);
  const int most = luaL_optint(L, 4, static_cast<int>(length + 1));
  const int kind = lua_type(L, 3);
  luaL_argcheck(L, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE, 3,
                "string/function/table expected");
  CallPattern call;
  CompileForCall(L, call, pattern, patternLength, subject, length);
  PatternSearch& search = call.search;
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  std::size_t from = 0;
  int count = 0;
  while (count < most) {
    std::size_t start = 0, end = 0;
    if (!FindPatternMatch(search, from, false, start, end)) break;
    ++count;
    luaL_addlstring(&out, subject + from, start - from);
    AddReplacement(L, out, search, start, end);
    if (end > start) {
      from = end;
    } else {
      // An empty match: the byte after it is kept, and the search goes on behind it.
      if (start < length) luaL_addchar(&out, subject[start]);
      from = start + 1;
    }
    if (call.program.anchored || from > length) break;
  }
  if (from < length) luaL_addlstring(&out, subject + from, length - from);
  luaL_pushresult(&out);
  lua_pushinteger(L, count);
  return 2;
}

void OpenScriptPatterns(lua_State* L) {
  lua_getglobal(L, "string");
  lua_pushcfunction(L, &ScriptStringFind);
  lua_setfield(L, -2, "find");
  lua_pushcfunction(L, &ScriptStringMatch);
  lua_setfield(L, -2, "match");
  lua_pushcfunction(L, &ScriptStringGsub);
  lua_setfield(L, -2, "gsub");
  // gfind is gmatch's old name: the same function.
  lua_pushcfunction(L, &ScriptStringGmatch);
  lua_pushvalue(L, -1);
  lua_setfield(L, -3, "gmatch");
  lua_setfield(L, -2, "gfind");
  lua_pop(L, 1);
}
