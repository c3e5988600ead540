// Lua's pattern matching with a step counter. The matcher and the four
// functions over it are those of lstrlib.c of Lua 5.1.5 (the version the
// program links), turned into this file's style without changing what they
// do; what is new is the step count that calls the running script's check,
// and the depth bound.
//
// Copyright (C) 1994-2012 Lua.org, PUC-Rio.  All rights reserved.
//
// Permission is hereby granted, free of charge, to any person obtaining
// a copy of this software and associated documentation files (the
// "Software"), to deal in the Software without restriction, including
// without limitation the rights to use, copy, modify, merge, publish,
// distribute, sublicense, and/or sell copies of the Software, and to
// permit persons to whom the Software is furnished to do so, subject to
// the following conditions:
//
// The above copyright notice and this permission notice shall be
// included in all copies or substantial portions of the Software.
//
// THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
// EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
// MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.
// IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY
// CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,
// TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE
// SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.
#include "scripting/script_patterns.h"

#include <cctype>
#include <cstddef>
#include <cstring>

#include "lauxlib.h"
#include "scripting/script_watchdog.h"

namespace {

constexpr std::ptrdiff_t kCaptureUnfinished = -1;
constexpr std::ptrdiff_t kCapturePosition = -2;
constexpr char kEscape = '%';
constexpr const char* kSpecials = "^$*+?.([%-";

// A plain search's candidate compares up to the whole needle; it counts one
// step for each kBytesPerStep bytes of it.
constexpr std::size_t kBytesPerStep = 64;

struct Capture {
  const char* init;
  std::ptrdiff_t len;
};

struct MatchState {
  const char* srcInit;  // the subject
  const char* srcEnd;   // its end (a '\0' is there)
  lua_State* L;
  int level;  // captures, finished or not
  int depth;  // nested calls of Match
  std::ptrdiff_t stepsLeft;
  Capture capture[LUA_MAXCAPTURES];
};

unsigned char Uchar(char c) { return static_cast<unsigned char>(c); }

void StartState(MatchState& ms, lua_State* L, const char* subject, std::size_t length) {
  ms.L = L;
  ms.srcInit = subject;
  ms.srcEnd = subject + length;
  ms.level = 0;
  ms.depth = 0;
  ms.stepsLeft = kPatternCheckSteps;
}

// Counts steps; once a check's worth have gone by, the running script's
// check pumps the messages and may end the script (it raises).
void CountSteps(MatchState& ms, std::ptrdiff_t steps) {
  ms.stepsLeft -= steps;
  if (ms.stepsLeft > 0) return;
  ms.stepsLeft = kPatternCheckSteps;
  CheckRunningScript(ms.L);
}

// Held by each call of Match: the depth bound keeps a huge pattern from
// running the stack out.
class Nested {
 public:
  explicit Nested(MatchState& ms) : ms_(ms) {
    if (++ms_.depth > kPatternMaxDepth) luaL_error(ms_.L, "%s", kPatternTooComplexText);
  }
  ~Nested() { --ms_.depth; }
  Nested(const Nested&) = delete;
  Nested& operator=(const Nested&) = delete;

 private:
  MatchState& ms_;
};

int CheckCapture(MatchState& ms, int l) {
  l -= '1';
  if (l < 0 || l >= ms.level || ms.capture[l].len == kCaptureUnfinished)
    return luaL_error(ms.L, "invalid capture index");
  return l;
}

int CaptureToClose(MatchState& ms) {
  for (int level = ms.level - 1; level >= 0; level--)
    if (ms.capture[level].len == kCaptureUnfinished) return level;
  return luaL_error(ms.L, "invalid pattern capture");
}

// The end of the single-character class at p.
const char* ClassEnd(MatchState& ms, const char* p) {
  switch (*p++) {
    case kEscape:
      if (*p == '\0') luaL_error(ms.L, "malformed pattern (ends with '%%')");
      return p + 1;
    case '[':
      if (*p == '^') p++;
      do {  // look for a ']'
        if (*p == '\0') luaL_error(ms.L, "malformed pattern (missing ']')");
        if (*(p++) == kEscape && *p != '\0') p++;  // skip escapes (e.g. '%]')
      } while (*p != ']');
      return p + 1;
    default: return p;
  }
}

bool MatchClass(int c, int cl) {
  int res;
  switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = (c == 0); break;
    default: return cl == c;
  }
  return std::islower(cl) ? res != 0 : res == 0;
}

// p is the '[' of a set, ec its ']'.
bool MatchBracketClass(int c, const char* p, const char* ec) {
  bool sig = true;
  if (*(p + 1) == '^') {
    sig = false;
    p++;  // skip the '^'
  }
  while (++p < ec) {
    if (*p == kEscape) {
      p++;
      if (MatchClass(c, Uchar(*p))) return sig;
    } else if (*(p + 1) == '-' && p + 2 < ec) {
      p += 2;
      if (Uchar(*(p - 2)) <= c && c <= Uchar(*p)) return sig;
    } else if (Uchar(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

bool SingleMatch(int c, const char* p, const char* ep) {
  switch (*p) {
    case '.': return true;  // any character
    case kEscape: return MatchClass(c, Uchar(*(p + 1)));
    case '[': return MatchBracketClass(c, p, ep - 1);
    default: return Uchar(*p) == c;
  }
}

const char* Match(MatchState& ms, const char* s, const char* p);

const char* MatchBalance(MatchState& ms, const char* s, const char* p) {
  if (*p == 0 || *(p + 1) == 0) luaL_error(ms.L, "unbalanced pattern");
  if (*s != *p) return nullptr;
  const int b = *p;
  const int e = *(p + 1);
  int cont = 1;
  while (++s < ms.srcEnd) {
    CountSteps(ms, 1);
    if (*s == e) {
      if (--cont == 0) return s + 1;
    } else if (*s == b) {
      cont++;
    }
  }
  return nullptr;  // the subject ends out of balance
}

const char* MaxExpand(MatchState& ms, const char* s, const char* p, const char* ep) {
  std::ptrdiff_t i = 0;  // the most repetitions of the item
  while (s + i < ms.srcEnd && SingleMatch(Uchar(*(s + i)), p, ep)) {
    CountSteps(ms, 1);
    i++;
  }
  // Try the rest with the most repetitions, then one fewer each time.
  while (i >= 0) {
    const char* res = Match(ms, s + i, ep + 1);
    if (res) return res;
    i--;
  }
  return nullptr;
}

const char* MinExpand(MatchState& ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    const char* res = Match(ms, s, ep + 1);
    if (res != nullptr) return res;
    if (s < ms.srcEnd && SingleMatch(Uchar(*s), p, ep)) s++;  // one more repetition
    else return nullptr;
  }
}

const char* StartCapture(MatchState& ms, const char* s, const char* p, std::ptrdiff_t what) {
  const int level = ms.level;
  if (level >= LUA_MAXCAPTURES) luaL_error(ms.L, "too many captures");
  ms.capture[level].init = s;
  ms.capture[level].len = what;
  ms.level = level + 1;
  const char* res = Match(ms, s, p);
  if (res == nullptr) ms.level--;  // undo the capture
  return res;
}

const char* EndCapture(MatchState& ms, const char* s, const char* p) {
  const int l = CaptureToClose(ms);
  ms.capture[l].len = s - ms.capture[l].init;  // close the capture
  const char* res = Match(ms, s, p);
  if (res == nullptr) ms.capture[l].len = kCaptureUnfinished;  // undo it
  return res;
}

const char* MatchCapture(MatchState& ms, const char* s, int l) {
  l = CheckCapture(ms, l);
  // A position capture's length (-2) is taken as a huge size, as the
  // library does: it never fits, so "%1" after "()" matches nothing.
  const std::size_t len = static_cast<std::size_t>(ms.capture[l].len);
  if (static_cast<std::size_t>(ms.srcEnd - s) < len) return nullptr;
  CountSteps(ms, static_cast<std::ptrdiff_t>(len / kBytesPerStep));
  return std::memcmp(ms.capture[l].init, s, len) == 0 ? s + len : nullptr;
}

// The end of the match of pattern p at s, or null. Tail calls are loops.
const char* Match(MatchState& ms, const char* s, const char* p) {
  const Nested nested(ms);
  for (;;) {
    CountSteps(ms, 1);
    switch (*p) {
      case '(':
        if (*(p + 1) == ')') return StartCapture(ms, s, p + 2, kCapturePosition);  // a position capture
        return StartCapture(ms, s, p + 1, kCaptureUnfinished);
      case ')': return EndCapture(ms, s, p + 1);
      case '\0': return s;  // the end of the pattern: a match
      case '$':
        if (*(p + 1) == '\0') return s == ms.srcEnd ? s : nullptr;  // '$' ends the pattern: the subject's end
        break;
      case kEscape:
        if (*(p + 1) == 'b') {  // a balanced string
          s = MatchBalance(ms, s, p + 2);
          if (s == nullptr) return nullptr;
          p += 4;
          continue;
        }
        if (*(p + 1) == 'f') {  // a frontier
          p += 2;
          if (*p != '[') luaL_error(ms.L, "missing '[' after '%%f' in pattern");
          const char* ep = ClassEnd(ms, p);  // what follows
          const char previous = s == ms.srcInit ? '\0' : *(s - 1);
          if (MatchBracketClass(Uchar(previous), p, ep - 1) || !MatchBracketClass(Uchar(*s), p, ep - 1))
            return nullptr;
          p = ep;
          continue;
        }
        if (std::isdigit(Uchar(*(p + 1)))) {  // a capture's text again (%0 to %9)
          s = MatchCapture(ms, s, Uchar(*(p + 1)));
          if (s == nullptr) return nullptr;
          p += 2;
          continue;
        }
        break;
      default: break;
    }
    // A single-character item, maybe with a repetition.
    const char* ep = ClassEnd(ms, p);  // what follows
    const bool m = s < ms.srcEnd && SingleMatch(Uchar(*s), p, ep);
    switch (*ep) {
      case '?': {  // optional
        const char* res;
        if (m && (res = Match(ms, s + 1, ep + 1)) != nullptr) return res;
        p = ep + 1;
        continue;
      }
      case '*': return MaxExpand(ms, s, p, ep);  // 0 or more repetitions
      case '+': return m ? MaxExpand(ms, s + 1, p, ep) : nullptr;  // 1 or more
      case '-': return MinExpand(ms, s, p, ep);  // 0 or more, fewest first
      default:
        if (!m) return nullptr;
        s++;
        p = ep;
        continue;
    }
  }
}

// The first place of s2 in s1, or null.
const char* FindPlain(MatchState& ms, const char* s1, std::size_t l1, const char* s2, std::size_t l2) {
  if (l2 == 0) return s1;  // the empty string is everywhere
  if (l2 > l1) return nullptr;
  const std::ptrdiff_t stepsPerCandidate = 1 + static_cast<std::ptrdiff_t>(l2 / kBytesPerStep);
  l2--;      // memchr checks the first character
  l1 -= l2;  // s2 cannot start after that
  const char* init;
  while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr) {
    CountSteps(ms, stepsPerCandidate);
    init++;  // the first character is checked
    if (std::memcmp(init, s2 + 1, l2) == 0) return init - 1;
    l1 -= static_cast<std::size_t>(init - s1);
    s1 = init;
  }
  return nullptr;
}

void PushOneCapture(MatchState& ms, int i, const char* s, const char* e) {
  if (i >= ms.level) {
    if (i == 0) lua_pushlstring(ms.L, s, static_cast<std::size_t>(e - s));  // the whole match
    else luaL_error(ms.L, "invalid capture index");
    return;
  }
  const std::ptrdiff_t l = ms.capture[i].len;
  if (l == kCaptureUnfinished) luaL_error(ms.L, "unfinished capture");
  if (l == kCapturePosition) lua_pushinteger(ms.L, ms.capture[i].init - ms.srcInit + 1);
  else lua_pushlstring(ms.L, ms.capture[i].init, static_cast<std::size_t>(l));
}

int PushCaptures(MatchState& ms, const char* s, const char* e) {
  const int levels = (ms.level == 0 && s) ? 1 : ms.level;
  luaL_checkstack(ms.L, levels, "too many captures");
  for (int i = 0; i < levels; i++) PushOneCapture(ms, i, s, e);
  return levels;
}

// A position counted from the end when negative.
std::ptrdiff_t RelativePosition(std::ptrdiff_t pos, std::size_t len) {
  if (pos < 0) pos += static_cast<std::ptrdiff_t>(len) + 1;
  return pos >= 0 ? pos : 0;
}

int FindOrMatch(lua_State* L, bool find) {
  std::size_t l1;
  std::size_t l2;
  const char* s = luaL_checklstring(L, 1, &l1);
  const char* p = luaL_checklstring(L, 2, &l2);
  std::ptrdiff_t init = RelativePosition(luaL_optinteger(L, 3, 1), l1) - 1;
  if (init < 0) init = 0;
  else if (static_cast<std::size_t>(init) > l1) init = static_cast<std::ptrdiff_t>(l1);
  MatchState ms;
  StartState(ms, L, s, l1);
  if (find && (lua_toboolean(L, 4) || std::strpbrk(p, kSpecials) == nullptr)) {
    // A plain search: asked for, or no special characters.
    const char* s2 = FindPlain(ms, s + init, l1 - static_cast<std::size_t>(init), p, l2);
    if (s2) {
      lua_pushinteger(L, s2 - s + 1);
      lua_pushinteger(L, s2 - s + static_cast<std::ptrdiff_t>(l2));
      return 2;
    }
  } else {
    const bool anchor = *p == '^';
    if (anchor) p++;
    const char* s1 = s + init;
    do {
      ms.level = 0;
      const char* res = Match(ms, s1, p);
      if (res != nullptr) {
        if (!find) return PushCaptures(ms, s1, res);
        lua_pushinteger(L, s1 - s + 1);  // start
        lua_pushinteger(L, res - s);     // end
        return PushCaptures(ms, nullptr, nullptr) + 2;
      }
    } while (s1++ < ms.srcEnd && !anchor);
  }
  lua_pushnil(L);  // not found
  return 1;
}

// The iterator of gmatch; its upvalues are the subject, the pattern and
// where the next search starts.
int GmatchNext(lua_State* L) {
  std::size_t ls;
  const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
  const char* p = lua_tostring(L, lua_upvalueindex(2));
  MatchState ms;
  StartState(ms, L, s, ls);
  for (const char* src = s + static_cast<std::size_t>(lua_tointeger(L, lua_upvalueindex(3))); src <= ms.srcEnd;
       src++) {
    ms.level = 0;
    const char* e = Match(ms, src, p);
    if (e != nullptr) {
      lua_Integer newStart = e - s;
      if (e == src) newStart++;  // an empty match: go on at least one place
      lua_pushinteger(L, newStart);
      lua_replace(L, lua_upvalueindex(3));
      return PushCaptures(ms, src, e);
    }
  }
  return 0;  // not found
}

// A replacement text: "%0" to "%9" stand for the captures, "%" before any
// other character for that character.
void AddText(MatchState& ms, luaL_Buffer* b, const char* s, const char* e) {
  std::size_t l;
  const char* news = lua_tolstring(ms.L, 3, &l);
  for (std::size_t i = 0; i < l; i++) {
    if (news[i] != kEscape) {
      luaL_addchar(b, news[i]);
      continue;
    }
    i++;  // skip the escape
    if (!std::isdigit(Uchar(news[i]))) {
      luaL_addchar(b, news[i]);
    } else if (news[i] == '0') {
      luaL_addlstring(b, s, static_cast<std::size_t>(e - s));
    } else {
      PushOneCapture(ms, news[i] - '1', s, e);
      luaL_addvalue(b);  // the capture onto the result
    }
  }
}

void AddValue(MatchState& ms, luaL_Buffer* b, const char* s, const char* e) {
  lua_State* L = ms.L;
  switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING: AddText(ms, b, s, e); return;
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      const int n = PushCaptures(ms, s, e);
      lua_call(L, n, 1);
      break;
    }
    case LUA_TTABLE:
      PushOneCapture(ms, 0, s, e);
      lua_gettable(L, 3);
      break;
    default: break;
  }
  if (!lua_toboolean(L, -1)) {  // nil or false
    lua_pop(L, 1);
    lua_pushlstring(L, s, static_cast<std::size_t>(e - s));  // keep the original text
  } else if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
  luaL_addvalue(b);  // the replacement onto the result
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

int ScriptStringGsub(lua_State* L) {
  std::size_t srcl;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checkstring(L, 2);
  const int tr = lua_type(L, 3);
  const int maxS = static_cast<int>(luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl + 1)));
  const bool anchor = *p == '^';
  if (anchor) p++;
  int n = 0;
  luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                "string/function/table expected");
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  MatchState ms;
  StartState(ms, L, src, srcl);
  while (n < maxS) {
    ms.level = 0;
    const char* e = Match(ms, src, p);
    if (e) {
      n++;
      AddValue(ms, &b, src, e);
    }
    if (e && e > src) src = e;  // a match that is not empty: skip it
    else if (src < ms.srcEnd) luaL_addchar(&b, *src++);
    else break;
    if (anchor) break;
  }
  luaL_addlstring(&b, src, static_cast<std::size_t>(ms.srcEnd - src));
  luaL_pushresult(&b);
  lua_pushinteger(L, n);  // the number of replacements
  return 2;
}

void OpenScriptPatterns(lua_State* L) {
  const struct {
    const char* name;
    lua_CFunction function;
  } kFunctions[] = {{"find", &ScriptStringFind},
                    {"match", &ScriptStringMatch},
                    {"gmatch", &ScriptStringGmatch},
                    {"gsub", &ScriptStringGsub}};
  lua_getglobal(L, "string");
  for (const auto& f : kFunctions) {
    lua_pushcfunction(L, f.function);
    lua_setfield(L, -2, f.name);
  }
  // The old name is the same function, as in the library.
  lua_getfield(L, -1, "gmatch");
  lua_setfield(L, -2, "gfind");
  lua_pop(L, 1);
}
