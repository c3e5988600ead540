// The pattern matcher: items read as they are reached, backtracking on the
// search's own stack of choice points (pattern_matcher.h).
#include "scripting/pattern_matcher.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "lauxlib.h"
#include "scripting/script_patterns.h"
#include "scripting/script_watchdog.h"

namespace {

constexpr char kEscape = '%';
// The bytes a plain search compares at once before it counts them.
constexpr std::size_t kCompareChunk = 64;

int Byte(char c) { return static_cast<unsigned char>(c); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::uint32_t Bit(int capture) { return std::uint32_t{1} << capture; }

[[noreturn]] void Raise(PatternSearch& search, const char* text) {
  luaL_error(search.L, "%s", text);
  std::abort();  // luaL_error does not return
}

// The running script's check, as often as the steps spent call for it
// (it may raise).
[[gnu::noinline]] void CheckAfterSteps(PatternSearch& search) {
  while (search.budget <= 0) {
    search.budget += kPatternCheckSteps;
    CheckRunningScript(search.L);
  }
}

// Counts `steps` steps of the search; every kPatternCheckSteps of them the
// running script's check runs.
inline void Spend(PatternSearch& search, std::ptrdiff_t steps) {
  search.budget -= steps;
  if (search.budget <= 0) CheckAfterSteps(search);
}

// One step: an item tried at one place.
inline void Step(PatternSearch& search) { Spend(search, 1); }

// Whether c is in the class named by the letter after a '%': a letter of
// the classes (its upper case the complement), else the character itself.
// The classes' letters are ASCII, so setting the case bit finds the class
// (no other byte lands on one) without a call per character.
bool ClassMatch(int c, int letter) {
  bool in;
  switch (letter | 0x20) {
    case 'a': in = std::isalpha(c); break;
    case 'c': in = std::iscntrl(c); break;
    case 'd': in = std::isdigit(c); break;
    case 'l': in = std::islower(c); break;
    case 'p': in = std::ispunct(c); break;
    case 's': in = std::isspace(c); break;
    case 'u': in = std::isupper(c); break;
    case 'w': in = std::isalnum(c); break;
    case 'x': in = std::isxdigit(c); break;
    case 'z': in = c == 0; break;
    default: return letter == c;
  }
  return (letter & 0x20) ? in : !in;
}

// Whether c is in the set from `open` (its '[') to `close` (its ']'). The
// elements are read from the left: "%x" a class or an escaped character,
// "x-y" a range when y comes before the closing bracket, else one
// character.
bool SetMatch(int c, const char* open, const char* close) {
  bool in = true;
  const char* p = open + 1;
  if (*p == '^') {
    in = false;
    ++p;
  }
  for (; p < close; ++p) {
    if (*p == kEscape) {
      ++p;
      if (ClassMatch(c, Byte(*p))) return in;
    } else if (p[1] == '-' && p + 2 < close) {
      p += 2;
      if (Byte(p[-2]) <= c && c <= Byte(*p)) return in;
    } else if (Byte(*p) == c) {
      return in;
    }
  }
  return !in;
}

// The end of the single-character class at p: one character, "%x", or a
// set whose first character (after a '^') is taken as it is, ']' too.
[[gnu::always_inline]] inline const char* ClassEnd(PatternSearch& search, const char* p) {
  const char c = *p++;
  if (c == kEscape) {
    if (*p == '\0') Raise(search, "malformed pattern (ends with '%')");
    return p + 1;
  }
  if (c == '[') {
    if (*p == '^') ++p;
    do {
      if (*p == '\0') Raise(search, "malformed pattern (missing ']')");
      if (*p++ == kEscape && *p != '\0') ++p;
    } while (*p != ']');
    return p + 1;
  }
  return p;
}

// Whether c is in the class from p to its end. (This and ClassEnd run at
// every item and every retry of a repetition: inlined, backtracking costs
// what the library's does.)
[[gnu::always_inline]] inline bool SingleMatch(int c, const char* p, const char* end) {
  switch (*p) {
    case '.': return true;
    case kEscape: return ClassMatch(c, Byte(p[1]));
    case '[': return SetMatch(c, p, end - 1);
    default: return Byte(*p) == c;
  }
}

// A repetition passed: one level deeper on the path.
void Deepen(PatternSearch& search) {
  if (++search.depth > kPatternMaxDepth) Raise(search, kPatternTooComplexText);
}

// Makes room for more choice points, up to the most a path can need.
[[gnu::noinline]] void GrowChoices(PatternSearch& search) {
  const int capacity = std::min(search.choiceCapacity * 4, kPatternMaxDepth);
  auto grown = std::make_unique<PatternChoice[]>(static_cast<std::size_t>(capacity));
  std::copy(search.choices, search.choices + search.choiceCount, grown.get());
  search.heapChoices = std::move(grown);
  search.choices = search.heapChoices.get();
  search.choiceCapacity = capacity;
}

// A choice point for the repetition just passed. There are never more than
// the path's depth.
inline void PushChoice(PatternSearch& search, PatternResume resume, const char* item, const char* rest,
                       const char* at, std::ptrdiff_t count) {
  if (search.choiceCount == search.choiceCapacity) GrowChoices(search);
  PatternChoice& choice = search.choices[search.choiceCount++];
  choice.item = item;
  choice.rest = rest;
  choice.at = at;
  choice.count = count;
  choice.closed = search.closed;
  choice.depth = search.depth;
  choice.level = static_cast<std::uint8_t>(search.level);
  choice.resume = resume;
}

// The characters from `at` on, up to `limit`, that `match` takes, counted
// as steps a budget's worth at a time (a count kept in a register, not
// the search's, keeps the loop short).
template <typename Match>
const char* Scan(PatternSearch& search, const char* at, const char* limit, Match match) {
  for (;;) {
    const char* stop = at + std::min(limit - at, std::max<std::ptrdiff_t>(search.budget, 1));
    const char* from = at;
    while (at < stop && match(*at)) ++at;
    Spend(search, at - from);
    if (at < stop || at == limit) return at;
  }
}

// How many characters from `at` on are in the class from p to its end.
std::ptrdiff_t Run(PatternSearch& search, const char* at, const char* p, const char* end) {
  return Scan(search, at, search.subjectEnd, [&](char c) { return SingleMatch(Byte(c), p, end); }) - at;
}

void BeginCapture(PatternSearch& search, const char* at, const char*& p) {
  if (search.level >= kPatternMaxCaptures) Raise(search, "too many captures");
  PatternCapture& capture = search.captures[search.level];
  capture.start = at;
  if (p[1] == ')') {
    capture.length = kCapturePosition;
    search.closed |= Bit(search.level);
    p += 2;
  } else {
    capture.length = kCaptureOpen;
    p += 1;
  }
  ++search.level;
}

// A ')' closes the last capture still open.
void CloseCapture(PatternSearch& search, const char* at) {
  for (int i = search.level - 1; i >= 0; --i) {
    if (search.captures[i].length != kCaptureOpen) continue;
    search.captures[i].length = at - search.captures[i].start;
    search.closed |= Bit(i);
    return;
  }
  Raise(search, "invalid pattern capture");
}

// %bxy at p: from an x to the first y that balances it.
bool MatchBalance(PatternSearch& search, const char*& at, const char*& p) {
  const char open = p[2];
  if (open == '\0' || p[3] == '\0') Raise(search, "unbalanced pattern");
  const char close = p[3];
  if (at >= search.subjectEnd || *at != open) return false;
  int depth = 1;
  const char* q = Scan(search, at + 1, search.subjectEnd, [&](char c) {
    if (c == close) return --depth != 0;
    if (c == open) ++depth;
    return true;
  });
  if (q == search.subjectEnd) return false;
  at = q + 1;
  p += 4;
  return true;
}

// %f[set] at p: an empty match where the character before is not in the
// set and the one after is; the subject's ends count as the character 0.
bool MatchFrontier(PatternSearch& search, const char* at, const char*& p) {
  p += 2;
  if (*p != '[') Raise(search, "missing '[' after '%f' in pattern");
  const char* end = ClassEnd(search, p);
  const int before = at == search.subject ? 0 : Byte(at[-1]);
  const int after = at < search.subjectEnd ? Byte(*at) : 0;
  if (SetMatch(before, p, end - 1) || !SetMatch(after, p, end - 1)) return false;
  p = end;
  return true;
}

// %1 .. %9 at p: the text of a closed capture again. A position capture
// has no text and never matches.
bool MatchBackReference(PatternSearch& search, const char*& at, const char*& p) {
  const int i = p[1] - '1';
  if (i < 0 || i >= search.level || search.captures[i].length == kCaptureOpen)
    Raise(search, "invalid capture index");
  const PatternCapture& capture = search.captures[i];
  if (capture.length < 0 || search.subjectEnd - at < capture.length) return false;
  Spend(search, capture.length);
  if (std::memcmp(capture.start, at, static_cast<std::size_t>(capture.length)) != 0) return false;
  at += capture.length;
  p += 2;
  return true;
}

// A single-character class at p, with its repetition if one follows.
bool MatchItem(PatternSearch& search, const char*& at, const char*& p) {
  const char* end = ClassEnd(search, p);
  const bool one = at < search.subjectEnd && SingleMatch(Byte(*at), p, end);
  if (*end == '?' || *end == '*' || *end == '+' || *end == '-') Deepen(search);
  switch (*end) {
    case '?':
      if (one) {
        PushChoice(search, PatternResume::kSkip, p, end + 1, at, 0);
        ++at;
      }
      p = end + 1;
      return true;
    case '*':
    case '+': {
      if (*end == '+') {
        if (!one) return false;
        ++at;
      }
      const std::ptrdiff_t count = Run(search, at, p, end);
      if (count > 0) PushChoice(search, PatternResume::kGiveBack, p, end + 1, at, count);
      at += count;
      p = end + 1;
      return true;
    }
    case '-':
      PushChoice(search, PatternResume::kTakeMore, p, end + 1, at, 0);
      p = end + 1;
      return true;
    default:
      if (!one) return false;
      ++at;
      p = end;
      return true;
  }
}

// Goes forward from (at, p) until the pattern ends (true, `at` the end of
// the match) or an item fails (false).
bool Forward(PatternSearch& search, const char*& at, const char*& p) {
  for (;;) {
    Step(search);
    switch (*p) {
      case '\0':
        return true;
      case '(':
        BeginCapture(search, at, p);
        continue;
      case ')':
        CloseCapture(search, at);
        ++p;
        continue;
      case '$':
        if (p[1] == '\0') return at == search.subjectEnd;
        break;
      case kEscape:
        if (p[1] == 'b') {
          if (!MatchBalance(search, at, p)) return false;
          continue;
        }
        if (p[1] == 'f') {
          if (!MatchFrontier(search, at, p)) return false;
          continue;
        }
        if (IsDigit(p[1])) {
          if (!MatchBackReference(search, at, p)) return false;
          continue;
        }
        break;
      default:
        break;
    }
    if (!MatchItem(search, at, p)) return false;
  }
}

// The captures as they were when the choice was made: those begun since
// are dropped, those closed since are open again.
void RestoreCaptures(PatternSearch& search, const PatternChoice& choice) {
  std::uint32_t reopened = search.closed & ~choice.closed;
  for (int i = 0; reopened != 0 && i < choice.level; ++i) {
    if (reopened & Bit(i)) search.captures[i].length = kCaptureOpen;
    reopened &= ~Bit(i);
  }
  search.closed = choice.closed;
  search.level = choice.level;
}

// Goes back to the last choice point that has a way left, and sets (at, p)
// to it; false when none has.
bool Backtrack(PatternSearch& search, const char*& at, const char*& p) {
  while (search.choiceCount > 0) {
    PatternChoice& choice = search.choices[search.choiceCount - 1];
    RestoreCaptures(search, choice);
    search.depth = choice.depth;
    switch (choice.resume) {
      case PatternResume::kGiveBack:
        --choice.count;
        at = choice.at + choice.count;
        p = choice.rest;
        if (choice.count == 0) --search.choiceCount;
        return true;
      case PatternResume::kTakeMore:
        if (choice.at < search.subjectEnd && SingleMatch(Byte(*choice.at), choice.item, choice.rest - 1)) {
          at = ++choice.at;
          p = choice.rest;
          return true;
        }
        --search.choiceCount;
        continue;
      case PatternResume::kSkip:
        at = choice.at;
        p = choice.rest;
        --search.choiceCount;
        return true;
    }
  }
  return false;
}

}  // namespace

PatternSearch::PatternSearch(lua_State* state, const char* text, std::size_t length)
    : L(state),
      subject(text),
      subjectEnd(text + length),
      budget(kPatternCheckSteps),
      choices(localChoices),
      choiceCapacity(static_cast<int>(std::size(localChoices))) {}

const char* MatchPatternAt(PatternSearch& search, const char* at, const char* pattern) {
  search.depth = 0;
  search.level = 0;
  search.closed = 0;
  search.choiceCount = 0;
  const char* p = pattern;
  for (;;) {
    if (Forward(search, at, p)) return at;
    if (!Backtrack(search, at, p)) return nullptr;
  }
}

const char* FindPlainText(PatternSearch& search, const char* from, const char* needle, std::size_t needleLength) {
  if (needleLength == 0) return from;
  if (needleLength > static_cast<std::size_t>(search.subjectEnd - from)) return nullptr;
  // The steps left are kept here while the search runs (the loop is short,
  // one memchr and one memcmp a place) and given back at its end.
  std::ptrdiff_t left = search.budget;
  const auto spend = [&](std::ptrdiff_t steps) {
    left -= steps;
    if (left > 0) return;
    search.budget = left;
    CheckAfterSteps(search);
    left = search.budget;
  };
  // The rest of the needle against the subject, counted a chunk at a time.
  const auto sameRest = [&](const char* at) {
    for (std::size_t done = 1; done < needleLength;) {
      const std::size_t chunk = std::min(needleLength - done, kCompareChunk);
      spend(static_cast<std::ptrdiff_t>(chunk));
      if (std::memcmp(at + done, needle + done, chunk) != 0) return false;
      done += chunk;
    }
    return true;
  };
  const char* last = search.subjectEnd - needleLength;  // the last place it may start
  const char* found = nullptr;
  for (const char* q = from; q <= last;) {
    const std::size_t span = std::min(static_cast<std::size_t>(last - q) + 1, static_cast<std::size_t>(left));
    const char* first = static_cast<const char*>(std::memchr(q, needle[0], span));
    spend(first ? first - q + 1 : static_cast<std::ptrdiff_t>(span));
    if (!first) {
      q += span;
    } else if (sameRest(first)) {
      found = first;
      break;
    } else {
      q = first + 1;
    }
  }
  search.budget = left;
  return found;
}

void PushPatternCapture(PatternSearch& search, int i, const char* start, const char* end) {
  if (i >= search.level) {
    if (i != 0) Raise(search, "invalid capture index");
    lua_pushlstring(search.L, start, static_cast<std::size_t>(end - start));
    return;
  }
  const PatternCapture& capture = search.captures[i];
  if (capture.length == kCaptureOpen) Raise(search, "unfinished capture");
  if (capture.length == kCapturePosition)
    lua_pushinteger(search.L, capture.start - search.subject + 1);
  else
    lua_pushlstring(search.L, capture.start, static_cast<std::size_t>(capture.length));
}

int PushPatternCaptures(PatternSearch& search, const char* start, const char* end) {
  const int count = search.level == 0 && start ? 1 : search.level;
  luaL_checkstack(search.L, count, "too many captures");
  for (int i = 0; i < count; ++i) PushPatternCapture(search, i, start, end);
  return count;
}
