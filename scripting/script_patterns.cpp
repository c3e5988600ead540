// The scripts' string.find, match, gmatch and gsub over the matcher of
// pattern_program.h. Each call first settles its arguments into a
// PatternCall record, gets its pattern compiled (from the recent-pattern
// slots when it was compiled lately), runs the search, and turns the match
// found into Lua values in one place (PushMatchValue / PushMatchValues).
#include "scripting/script_patterns.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lauxlib.h"
#include "scripting/pattern_program.h"

namespace {

// Items and choices a search keeps on the C++ stack; a pattern that needs
// more gets them in a userdata, which the run's memory limit counts.
constexpr std::size_t kInlineItems = 32;
constexpr std::size_t kInlineChoices = 32;

// Patterns up to this many bytes are kept compiled in the recent slots.
constexpr std::size_t kRecentPatternBytes = 64;
constexpr std::size_t kRecentSlots = 16;

enum class ReplacementKind : std::uint8_t { kNone, kText, kTable, kFunction };

// What one call of find, match or gsub asks for, its arguments checked.
struct PatternCall {
  const char* subject;
  std::size_t subjectLength;
  const char* pattern;
  std::size_t patternLength;  // the whole string, zero bytes and all
  std::size_t from;           // where the search begins, 0-based, at most subjectLength
  bool plain;                 // find only: look for the pattern's bytes as they are
  ReplacementKind replacement;
  const char* replacementText;  // kText: the string (a number converted)
  std::size_t replacementLength;
  lua_Integer maxReplacements;
};

constexpr int kSubjectArg = 1;
constexpr int kPatternArg = 2;
constexpr int kInitArg = 3;
constexpr int kPlainArg = 4;
constexpr int kReplacementArg = 3;
constexpr int kCountArg = 4;

// The 0-based place a 1-based start names: negative ones count back from
// the end, and the result is held within 0 .. length.
std::size_t StartPlace(lua_Integer init, std::size_t length) {
  if (init > 0) {
    const auto place = static_cast<std::size_t>(init - 1);
    return place < length ? place : length;
  }
  if (init == 0) return 0;
  const std::size_t back = static_cast<std::size_t>(-(init + 1)) + 1;
  return back < length ? length - back : 0;
}

PatternCall ReadSearchCall(lua_State* L, bool find) {
  PatternCall call{};
  call.subject = luaL_checklstring(L, kSubjectArg, &call.subjectLength);
  call.pattern = luaL_checklstring(L, kPatternArg, &call.patternLength);
  call.from = StartPlace(luaL_optinteger(L, kInitArg, 1), call.subjectLength);
  call.plain = find && (lua_toboolean(L, kPlainArg) || PatternIsPlain(call.pattern, call.patternLength));
  return call;
}

PatternCall ReadGsubCall(lua_State* L) {
  PatternCall call{};
  call.subject = luaL_checklstring(L, kSubjectArg, &call.subjectLength);
  call.pattern = luaL_checklstring(L, kPatternArg, &call.patternLength);
  // The count is checked before the replacement's kind, and it is taken as
  // a C int (2^32 replaces nothing), both as the library does.
  call.maxReplacements =
      static_cast<int>(luaL_optinteger(L, kCountArg, static_cast<lua_Integer>(call.subjectLength) + 1));
  switch (lua_type(L, kReplacementArg)) {
    case LUA_TSTRING:
    case LUA_TNUMBER:
      call.replacement = ReplacementKind::kText;
      call.replacementText = lua_tolstring(L, kReplacementArg, &call.replacementLength);
      break;
    case LUA_TTABLE: call.replacement = ReplacementKind::kTable; break;
    case LUA_TFUNCTION: call.replacement = ReplacementKind::kFunction; break;
    default: luaL_argerror(L, kReplacementArg, "string/function/table expected");
  }
  return call;
}

// ---- compiled patterns ---------------------------------------------------

// A pattern compiled lately by this thread, keyed by its bytes.
struct RecentPattern {
  std::uint32_t generation;  // LetterClassesGeneration() for a pattern with '%', else 0
  std::uint8_t length;
  bool anchorAllowed;
  bool used;
  char text[kRecentPatternBytes];
  PatternProgram program;
  PatternItem items[kInlineItems];
};

thread_local RecentPattern RecentPatterns[kRecentSlots];

std::size_t RecentSlot(const char* pattern, std::size_t length, bool anchorAllowed) {
  std::uint32_t h = anchorAllowed ? 0x9e3779b9u : 0x85ebca6bu;
  for (std::size_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(pattern[i])) * 0x01000193u;
  return (h ^ (h >> 15)) % kRecentSlots;
}

// A compiled pattern ready for one search: its items and the room for its
// choices, here when they fit, else in userdata left on the Lua stack.
struct PreparedPattern {
  PatternProgram program;
  PatternChoice* choices;
  std::size_t choiceRoom;
  PatternItem items[kInlineItems];
  PatternChoice inlineChoices[kInlineChoices];
};

void CopyProgram(const PatternProgram& from, PatternItem* room, PatternProgram& to) {
  std::memcpy(room, from.items, from.count * sizeof(PatternItem));
  to = from;
  to.items = room;
}

bool TakeRecent(const char* pattern, std::size_t length, bool anchorAllowed, std::uint32_t generation,
                PreparedPattern& out) {
  if (length > kRecentPatternBytes) return false;
  const RecentPattern& slot = RecentPatterns[RecentSlot(pattern, length, anchorAllowed)];
  if (!slot.used || slot.length != length || slot.anchorAllowed != anchorAllowed || slot.generation != generation ||
      std::memcmp(slot.text, pattern, length) != 0)
    return false;
  CopyProgram(slot.program, out.items, out.program);
  return true;
}

void KeepRecent(const char* pattern, std::size_t length, bool anchorAllowed, std::uint32_t generation,
                const PatternProgram& program) {
  if (length > kRecentPatternBytes || !program.items || program.count > kInlineItems) return;
  RecentPattern& slot = RecentPatterns[RecentSlot(pattern, length, anchorAllowed)];
  slot.used = true;
  slot.length = static_cast<std::uint8_t>(length);
  slot.anchorAllowed = anchorAllowed;
  slot.generation = generation;
  std::memcpy(slot.text, pattern, length);
  CopyProgram(program, slot.items, slot.program);
}

// Compiles `pattern` (up to its first zero byte) into `out`, pushing a
// userdata for the items and one for the choices where they do not fit.
void PreparePattern(lua_State* L, const char* pattern, std::size_t fullLength, bool anchorAllowed,
                    PreparedPattern& out) {
  const std::size_t length = PatternLength(pattern, fullLength);
  const std::uint32_t generation = std::memchr(pattern, '%', length) ? LetterClassesGeneration() : 0;
  if (!TakeRecent(pattern, length, anchorAllowed, generation, out)) {
    out.program = CompilePattern(pattern, length, anchorAllowed, out.items, kInlineItems);
    if (out.program.items) {
      KeepRecent(pattern, length, anchorAllowed, generation, out.program);
    } else {
      const std::size_t needed = out.program.count;
      auto* room = static_cast<PatternItem*>(lua_newuserdata(L, needed * sizeof(PatternItem)));
      out.program = CompilePattern(pattern, length, anchorAllowed, room, needed);
    }
  }
  out.choiceRoom = PatternChoicesFor(out.program.repetitions);
  out.choices = out.choiceRoom <= kInlineChoices
                    ? out.inlineChoices
                    : static_cast<PatternChoice*>(lua_newuserdata(L, out.choiceRoom * sizeof(PatternChoice)));
}

// ---- matches into values -------------------------------------------------

// One match found: its bounds and the search whose captures it holds.
struct MatchFound {
  const PatternSearch* search;  // null for a plain search, which has no captures
  std::size_t start;
  std::size_t end;
};

int CaptureCount(const MatchFound& m) { return m.search ? m.search->program->captures : 0; }

// Pushes value `index` of a match: capture `index` (a place as a 1-based
// number, a text as a string), or the whole match where the pattern has no
// captures and the index is 0. Raises for a capture the pattern does not
// have or does not close.
void PushMatchValue(lua_State* L, const MatchFound& m, int index) {
  const char* subject = reinterpret_cast<const char*>(m.search ? m.search->subject : nullptr);
  if (index >= CaptureCount(m)) {
    if (index != 0) luaL_error(L, "invalid capture index");
    lua_pushlstring(L, subject + m.start, m.end - m.start);
    return;
  }
  const PatternProgram& program = *m.search->program;
  const PatternCapture& capture = m.search->captures[index];
  const std::uint32_t bit = std::uint32_t{1} << index;
  if (program.positionCaptures & bit) {
    lua_pushinteger(L, static_cast<lua_Integer>(capture.start) + 1);
  } else if (!(program.closedCaptures & bit)) {
    luaL_error(L, "unfinished capture");
  } else {
    lua_pushlstring(L, subject + capture.start, capture.end - capture.start);
  }
}

// Pushes every capture of a match, or the whole match when it has none and
// `wholeWhenNone`; returns how many values it pushed.
int PushMatchValues(lua_State* L, const MatchFound& m, bool wholeWhenNone) {
  const int count = CaptureCount(m);
  if (count == 0 && !wholeWhenNone) return 0;
  if (!lua_checkstack(L, count + 1)) luaL_error(L, "stack overflow");
  if (count == 0) {
    PushMatchValue(L, m, 0);
    return 1;
  }
  for (int i = 0; i < count; ++i) PushMatchValue(L, m, i);
  return count;
}

// ---- find and match ------------------------------------------------------

int SearchAndReport(lua_State* L, bool find) {
  const PatternCall call = ReadSearchCall(L, find);
  PatternSearch search;
  if (call.plain) {
    StartPatternSearch(search, L, nullptr, call.subject, call.subjectLength, nullptr, 0);
    const std::size_t at = FindPlainBytes(search, call.from, call.pattern, call.patternLength);
    if (at > call.subjectLength) {
      lua_pushnil(L);
      return 1;
    }
    lua_pushinteger(L, static_cast<lua_Integer>(at) + 1);
    lua_pushinteger(L, static_cast<lua_Integer>(at + call.patternLength));
    return 2;
  }
  PreparedPattern prepared;
  PreparePattern(L, call.pattern, call.patternLength, true, prepared);
  StartPatternSearch(search, L, &prepared.program, call.subject, call.subjectLength, prepared.choices,
                     prepared.choiceRoom);
  MatchFound m{&search, 0, 0};
  if (!FindPatternMatch(search, call.from, false, m.start, m.end)) {
    lua_pushnil(L);
    return 1;
  }
  if (!find) return PushMatchValues(L, m, true);
  lua_pushinteger(L, static_cast<lua_Integer>(m.start) + 1);
  lua_pushinteger(L, static_cast<lua_Integer>(m.end));
  return 2 + PushMatchValues(L, m, false);
}

// ---- gmatch ----------------------------------------------------------------

// The iterator's own record, its second upvalue (the first is the subject):
// the compiled pattern, where the next search begins, and after the record
// the items and the room for the choices.
struct alignas(8) GmatchRecord {
  PatternProgram program;
  std::size_t next;  // past the subject's end once the matches are spent
  std::size_t choiceRoom;
};

PatternItem* GmatchItems(GmatchRecord* record) { return reinterpret_cast<PatternItem*>(record + 1); }

PatternChoice* GmatchChoices(GmatchRecord* record) {
  return reinterpret_cast<PatternChoice*>(GmatchItems(record) + record->program.count);
}

int NextGmatchMatch(lua_State* L) {
  std::size_t length = 0;
  const char* subject = lua_tolstring(L, lua_upvalueindex(1), &length);
  auto* record = static_cast<GmatchRecord*>(lua_touserdata(L, lua_upvalueindex(2)));
  if (record->next > length) return 0;
  record->program.items = GmatchItems(record);
  PatternSearch search;
  StartPatternSearch(search, L, &record->program, subject, length, GmatchChoices(record), record->choiceRoom);
  MatchFound m{&search, 0, 0};
  if (!FindPatternMatch(search, record->next, false, m.start, m.end)) {
    record->next = length + 1;
    return 0;
  }
  // An empty match moves the next search on by one, so it finds a new place.
  record->next = m.end > m.start ? m.end : m.end + 1;
  return PushMatchValues(L, m, true);
}

}  // namespace

int ScriptStringFind(lua_State* L) { return SearchAndReport(L, true); }

int ScriptStringMatch(lua_State* L) { return SearchAndReport(L, false); }

int ScriptStringGmatch(lua_State* L) {
  luaL_checkstring(L, kSubjectArg);
  std::size_t fullLength = 0;
  const char* pattern = luaL_checklstring(L, kPatternArg, &fullLength);
  const std::size_t length = PatternLength(pattern, fullLength);
  // A '^' is an ordinary character to gmatch.
  PatternItem trial[kInlineItems];
  PatternProgram program = CompilePattern(pattern, length, false, trial, kInlineItems);
  const std::size_t itemCount = program.count;
  const std::size_t choiceRoom = PatternChoicesFor(program.repetitions);
  lua_pushvalue(L, kSubjectArg);
  auto* record = static_cast<GmatchRecord*>(lua_newuserdata(
      L, sizeof(GmatchRecord) + itemCount * sizeof(PatternItem) + choiceRoom * sizeof(PatternChoice)));
  if (program.items) {
    CopyProgram(program, GmatchItems(record), record->program);
  } else {
    record->program = CompilePattern(pattern, length, false, GmatchItems(record), itemCount);
  }
  record->next = 0;
  record->choiceRoom = choiceRoom;
  lua_pushcclosure(L, &NextGmatchMatch, 2);
  return 1;
}

// ---- gsub ------------------------------------------------------------------

namespace {

// A gsub in progress: its call, its search and the output it builds.
struct GsubRun {
  lua_State* L;
  const PatternCall* call;
  luaL_Buffer* out;
};

// Adds the replacement text for match `m`: "%0" the whole match, "%1".."%9"
// a capture, '%' before any other byte that byte (a '%' at the very end
// stands before the string's closing zero byte, which it adds).
void AddExpandedText(const GsubRun& run, const MatchFound& m) {
  const char* text = run.call->replacementText;
  const char* const end = text + run.call->replacementLength;
  while (text < end) {
    const auto* percent = static_cast<const char*>(std::memchr(text, '%', static_cast<std::size_t>(end - text)));
    if (!percent) {
      luaL_addlstring(run.out, text, static_cast<std::size_t>(end - text));
      return;
    }
    luaL_addlstring(run.out, text, static_cast<std::size_t>(percent - text));
    const char escaped = percent + 1 < end ? percent[1] : '\0';
    text = percent + 2;
    if (escaped == '0') {
      luaL_addlstring(run.out, reinterpret_cast<const char*>(m.search->subject) + m.start, m.end - m.start);
    } else if (escaped >= '1' && escaped <= '9') {
      PushMatchValue(run.L, m, escaped - '1');
      luaL_addvalue(run.out);
    } else {
      luaL_addchar(run.out, escaped);
    }
  }
}

// Adds what replaces match `m`, by the replacement's kind. A table's value
// or a function's result that is false or nil keeps the match as it was.
void AddReplacementFor(const GsubRun& run, const MatchFound& m) {
  lua_State* L = run.L;
  switch (run.call->replacement) {
    case ReplacementKind::kText: AddExpandedText(run, m); return;
    case ReplacementKind::kTable:
      PushMatchValue(L, m, 0);
      lua_gettable(L, kReplacementArg);
      break;
    case ReplacementKind::kFunction: {
      lua_pushvalue(L, kReplacementArg);
      const int arguments = PushMatchValues(L, m, true);
      lua_call(L, arguments, 1);
      break;
    }
    case ReplacementKind::kNone: return;
  }
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    luaL_addlstring(run.out, reinterpret_cast<const char*>(m.search->subject) + m.start, m.end - m.start);
  } else if (lua_isstring(L, -1)) {
    luaL_addvalue(run.out);
  } else {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
}

}  // namespace

int ScriptStringGsub(lua_State* L) {
  const PatternCall call = ReadGsubCall(L);
  PreparedPattern prepared;
  PreparePattern(L, call.pattern, call.patternLength, true, prepared);
  PatternSearch search;
  StartPatternSearch(search, L, &prepared.program, call.subject, call.subjectLength, prepared.choices,
                     prepared.choiceRoom);
  luaL_Buffer out;
  luaL_buffinit(L, &out);
  const GsubRun run{L, &call, &out};
  std::size_t copied = 0;  // the subject before this is in the output
  std::size_t from = 0;    // where the next search begins
  lua_Integer replaced = 0;
  while (replaced < call.maxReplacements && from <= call.subjectLength) {
    MatchFound m{&search, 0, 0};
    const bool found = FindPatternMatch(search, from, false, m.start, m.end);
    if (found) {
      luaL_addlstring(&out, call.subject + copied, m.start - copied);
      AddReplacementFor(run, m);
      copied = m.end;
      ++replaced;
      // After an empty match the next search begins one byte on, the byte kept.
      from = m.end > m.start ? m.end : m.end + 1;
    }
    if (!found || prepared.program.anchored) break;
  }
  if (copied < call.subjectLength) luaL_addlstring(&out, call.subject + copied, call.subjectLength - copied);
  luaL_pushresult(&out);
  lua_pushinteger(L, replaced);
  return 2;
}

void OpenScriptPatterns(lua_State* L) {
  lua_getglobal(L, "string");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushcfunction(L, &ScriptStringFind);
  lua_setfield(L, -2, "find");
  lua_pushcfunction(L, &ScriptStringMatch);
  lua_setfield(L, -2, "match");
  lua_pushcfunction(L, &ScriptStringGmatch);
  lua_setfield(L, -2, "gmatch");
  lua_getfield(L, -1, "gmatch");
  lua_setfield(L, -2, "gfind");
  lua_pushcfunction(L, &ScriptStringGsub);
  lua_setfield(L, -2, "gsub");
  lua_pop(L, 1);
}
