// string.find, match, gmatch (gfind) and gsub for scripts, over the
// matcher of pattern_matcher.cpp: arguments, start positions, the plain
// search and the replacements.
#include "scripting/script_patterns.h"

#include <algorithm>
#include <cstring>

#include "lauxlib.h"
#include "scripting/pattern_matcher.h"

namespace {

// A pattern with none of these is searched for as plain text by find. As
// in the library, the look stops at the pattern's first zero byte.
constexpr const char* kPatternSpecials = "^$*+?.([%-";

// The offset where a search starts: `init` counts from 1, from the end
// when negative, and is held within the subject (its end included).
std::size_t StartOffset(lua_Integer init, std::size_t length) {
  if (init < 0) init += static_cast<lua_Integer>(length) + 1;
  if (init <= 0) return 0;
  return std::min(static_cast<std::size_t>(init - 1), length);
}

// A leading '^' anchors the pattern at the start; it is taken off.
bool TakeAnchor(const char*& pattern) {
  if (*pattern != '^') return false;
  ++pattern;
  return true;
}

int FindOrMatch(lua_State* L, bool find) {
  std::size_t length = 0, patternLength = 0;
  const char* subject = luaL_checklstring(L, 1, &length);
  const char* pattern = luaL_checklstring(L, 2, &patternLength);
  const std::size_t start = StartOffset(luaL_optinteger(L, 3, 1), length);
  PatternSearch search(L, subject, length);
  if (find && (lua_toboolean(L, 4) || !std::strpbrk(pattern, kPatternSpecials))) {
    if (const char* found = FindPlainText(search, subject + start, pattern, patternLength)) {
      lua_pushinteger(L, found - subject + 1);
      lua_pushinteger(L, static_cast<lua_Integer>(found - subject + patternLength));
      return 2;
    }
    lua_pushnil(L);
    return 1;
  }
  const bool anchored = TakeAnchor(pattern);
  const char* at = subject + start;
  do {
    if (const char* end = MatchPatternAt(search, at, pattern)) {
      if (!find) return PushPatternCaptures(search, at, end);
      lua_pushinteger(L, at - subject + 1);
      lua_pushinteger(L, end - subject);
      return PushPatternCaptures(search, nullptr, nullptr) + 2;
    }
  } while (at++ < search.subjectEnd && !anchored);
  lua_pushnil(L);
  return 1;
}

// The iterator gmatch returns; its upvalues are the subject, the pattern
// and the offset where the next search starts. A '^' is an ordinary
// character here. After an empty match the next search starts one further.
int GmatchNext(lua_State* L) {
  std::size_t length = 0;
  const char* subject = lua_tolstring(L, lua_upvalueindex(1), &length);
  const char* pattern = lua_tostring(L, lua_upvalueindex(2));
  PatternSearch search(L, subject, length);
  for (lua_Integer offset = lua_tointeger(L, lua_upvalueindex(3)); offset <= static_cast<lua_Integer>(length);
       ++offset) {
    const char* at = subject + offset;
    const char* end = MatchPatternAt(search, at, pattern);
    if (!end) continue;
    lua_pushinteger(L, end == at ? offset + 1 : end - subject);
    lua_replace(L, lua_upvalueindex(3));
    return PushPatternCaptures(search, at, end);
  }
  return 0;
}

// The replacement string: %0 the whole match, %1 .. %9 a capture, '%'
// before anything else that character.
void AddReplacementText(PatternSearch& search, luaL_Buffer* buffer, const char* start, const char* end) {
  std::size_t length = 0;
  const char* text = lua_tolstring(search.L, 3, &length);
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] != '%') {
      luaL_addchar(buffer, text[i]);
      continue;
    }
    const char c = text[++i];  // the string's terminating zero after a final '%'
    if (c < '0' || c > '9') {
      luaL_addchar(buffer, c);
    } else if (c == '0') {
      luaL_addlstring(buffer, start, static_cast<std::size_t>(end - start));
    } else {
      PushPatternCapture(search, c - '1', start, end);
      luaL_addvalue(buffer);
    }
  }
}

// One match's replacement: from the string, the function called with the
// captures, or the table indexed by the first capture. False or nil keeps
// the match as it was.
void AddReplacement(PatternSearch& search, luaL_Buffer* buffer, const char* start, const char* end) {
  lua_State* L = search.L;
  switch (lua_type(L, 3)) {
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      const int count = PushPatternCaptures(search, start, end);
      lua_call(L, count, 1);
      break;
    }
    case LUA_TTABLE:
      PushPatternCapture(search, 0, start, end);
      lua_gettable(L, 3);
      break;
    default:
      AddReplacementText(search, buffer, start, end);
      return;
  }
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    luaL_addlstring(buffer, start, static_cast<std::size_t>(end - start));
  } else if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  } else {
    luaL_addvalue(buffer);
  }
}

}  // namespace

int ScriptStringFind(lua_State* L) { return FindOrMatch(L, true); }

int ScriptStringMatch(lua_State* L) { return FindOrMatch(L, false); }

int ScriptStringGmatch(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  lua_settop(L, 2);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, &GmatchNext, 3);
  return 1;
}

// Every match from the left, or the first `n` (4th argument); after an
// empty match, and where nothing matches, one character is copied and the
// search goes on after it.
int ScriptStringGsub(lua_State* L) {
  std::size_t length = 0;
  const char* subject = luaL_checklstring(L, 1, &length);
  const char* pattern = luaL_checkstring(L, 2);
  const int kind = lua_type(L, 3);
  const int most = luaL_optint(L, 4, static_cast<int>(length + 1));
  luaL_argcheck(L, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE, 3,
                "string/function/table expected");
  const bool anchored = TakeAnchor(pattern);
  PatternSearch search(L, subject, length);
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  const char* at = subject;
  int count = 0;
  while (count < most) {
    const char* end = MatchPatternAt(search, at, pattern);
    if (end) {
      ++count;
      AddReplacement(search, &buffer, at, end);
    }
    if (end && end > at)
      at = end;
    else if (at < search.subjectEnd)
      luaL_addchar(&buffer, *at++);
    else
      break;
    if (anchored) break;
  }
  luaL_addlstring(&buffer, at, static_cast<std::size_t>(search.subjectEnd - at));
  luaL_pushresult(&buffer);
  lua_pushinteger(L, count);
  return 2;
}

void OpenScriptPatterns(lua_State* L) {
  lua_getglobal(L, "string");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, &ScriptStringFind);
    lua_setfield(L, -2, "find");
    lua_pushcfunction(L, &ScriptStringMatch);
    lua_setfield(L, -2, "match");
    lua_pushcfunction(L, &ScriptStringGmatch);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "gmatch");
    lua_setfield(L, -2, "gfind");
    lua_pushcfunction(L, &ScriptStringGsub);
    lua_setfield(L, -2, "gsub");
  }
  lua_pop(L, 1);
}
