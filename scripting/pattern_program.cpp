#include "scripting/pattern_program.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lauxlib.h"
#include "scripting/script_patterns.h"
#include "scripting/script_watchdog.h"

namespace {

constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);

// ---- Classes ---------------------------------------------------------------

// The class letters after '%' and what each tests. Their sets follow the C
// library's character types, which depend on the locale a script may change
// (os.setlocale), so they are built again when the locale's name changes.
constexpr char kClassLetters[] = "acdlpsuwxz";

bool InLetterClass(char letter, int c) {
  switch (letter) {
    case 'a': return std::isalpha(c);
    case 'c': return std::iscntrl(c);
    case 'd': return std::isdigit(c);
    case 'l': return std::islower(c);
    case 'p': return std::ispunct(c);
    case 's': return std::isspace(c);
    case 'u': return std::isupper(c);
    case 'w': return std::isalnum(c);
    case 'x': return std::isxdigit(c);
    default: return c == 0;  // 'z'
  }
}

// What "%c" stands for, for every byte c: a letter class, its complement
// for the capital, or c itself.
struct LetterClasses {
  std::string locale;
  std::uint32_t generation;  // counts the locales the table was built for
  ByteSet escaped[256];
};

const LetterClasses& CurrentLetterClasses() {
  static LetterClasses classes{"\x01", 0, {}};
  const char* locale = std::setlocale(LC_CTYPE, nullptr);
  if (!locale) locale = "";
  if (classes.locale == locale) return classes;
  classes.locale = locale;
  ++classes.generation;
  for (int c = 0; c < 256; ++c) {
    ByteSet& set = classes.escaped[c];
    set = ByteSet{};
    const int lower = std::tolower(c);
    const char* letter = lower > 0 && lower < 128 ? std::strchr(kClassLetters, lower) : nullptr;
    if (!letter) {
      set.Add(static_cast<unsigned char>(c));
      continue;
    }
    for (int b = 0; b < 256; ++b)
      if (InLetterClass(*letter, b) != (lower != c)) set.Add(static_cast<unsigned char>(b));
  }
  return classes;
}

void AddEscaped(ByteSet& set, unsigned char c, const LetterClasses& classes) {
  for (int w = 0; w < 4; ++w) set.words[w] |= classes.escaped[c].words[w];
}

ByteSet OneByte(unsigned char c) {
  ByteSet set{};
  set.Add(c);
  return set;
}

ByteSet EveryByte() {
  ByteSet set;
  for (std::uint64_t& w : set.words) w = ~std::uint64_t{0};
  return set;
}

// ---- Compiling ---------------------------------------------------------------

struct Compiler {
  const unsigned char* text;
  std::size_t length;
  std::size_t at;
  PatternItem* room;
  std::size_t roomCount;
  PatternItem spare;  // where items past the room go, to be thrown away
  bool faulted;
  PatternProgram program;
  std::uint32_t openCaptures;  // bit i: capture i is open at this point
  const LetterClasses* classes;  // those of the locale, when the pattern has a '%'
};

PatternItem& Append(Compiler& c, PatternItemKind kind) {
  PatternItem& item = c.program.count < c.roomCount ? c.room[c.program.count] : c.spare;
  ++c.program.count;
  item = PatternItem{};
  item.kind = kind;
  return item;
}

// Ends the row with a fault: nothing after it is ever reached.
void AppendFault(Compiler& c, PatternFault fault) {
  Append(c, PatternItemKind::kFault).fault = fault;
  c.faulted = true;
  c.at = c.length;
}

// The bytes of "[set]" whose '[' is at `open`; false when its ']' is
// missing. The first byte after '[' (after "[^") belongs to the set even
// when it is ']', and "%x" inside takes the x as escaped. `next` is the
// place after the closing ']'.
bool ParseSet(const Compiler& c, std::size_t open, ByteSet& set, std::size_t& next) {
  const unsigned char* t = c.text;
  std::size_t first = open + 1;
  const bool complement = first < c.length && t[first] == '^';
  if (complement) ++first;
  // The closing ']' first: it decides where a range may end.
  std::size_t close = first;
  do {
    if (close >= c.length) return false;
    close += t[close] == '%' ? 2 : 1;
    if (close >= c.length) return false;
  } while (t[close] != ']');
  set = ByteSet{};
  for (std::size_t i = first; i < close;) {
    if (t[i] == '%') {
      AddEscaped(set, t[i + 1], *c.classes);
      i += 2;
    } else if (t[i + 1] == '-' && i + 2 < close) {
      for (unsigned b = t[i]; b <= t[i + 2]; ++b) set.Add(static_cast<unsigned char>(b));
      i += 3;
    } else {
      set.Add(t[i]);
      i += 1;
    }
  }
  if (complement)
    for (std::uint64_t& w : set.words) w = ~w;
  next = close + 1;
  return true;
}

// A single-character class at c.at and the repetition after it.
void CompileClass(Compiler& c) {
  const unsigned char* t = c.text;
  ByteSet set{};
  std::size_t next = c.at + 1;
  switch (t[c.at]) {
    case '.':
      set = EveryByte();
      break;
    case '%':
      if (c.at + 1 >= c.length) return AppendFault(c, PatternFault::kEndsWithPercent);
      AddEscaped(set, t[c.at + 1], *c.classes);
      next = c.at + 2;
      break;
    case '[':
      if (!ParseSet(c, c.at, set, next)) return AppendFault(c, PatternFault::kMissingBracket);
      break;
    default:
      set = OneByte(t[c.at]);
  }
  PatternRepeat repeat = PatternRepeat::kOnce;
  if (next < c.length) {
    switch (t[next]) {
      case '*': repeat = PatternRepeat::kMost; break;
      case '+': repeat = PatternRepeat::kMostOne; break;
      case '-': repeat = PatternRepeat::kFewest; break;
      case '?': repeat = PatternRepeat::kMaybe; break;
      default: break;
    }
  }
  PatternItem& item = Append(c, PatternItemKind::kClass);
  item.set = set;
  item.repeat = repeat;
  if (repeat != PatternRepeat::kOnce) ++c.program.repetitions;
  c.at = repeat == PatternRepeat::kOnce ? next : next + 1;
}

void CompileOpen(Compiler& c) {
  if (c.program.captures >= kPatternMaxCaptures) return AppendFault(c, PatternFault::kTooManyCaptures);
  const std::uint8_t number = c.program.captures++;
  const bool position = c.at + 1 < c.length && c.text[c.at + 1] == ')';
  Append(c, position ? PatternItemKind::kPositionCapture : PatternItemKind::kOpenCapture).capture = number;
  if (position) {
    c.program.positionCaptures |= 1u << number;
    c.program.closedCaptures |= 1u << number;
    c.at += 2;
  } else {
    c.openCaptures |= 1u << number;
    c.at += 1;
  }
}

// ')' closes the capture opened last among those still open.
void CompileClose(Compiler& c) {
  if (!c.openCaptures) return AppendFault(c, PatternFault::kStrayClose);
  const int number = std::bit_width(c.openCaptures) - 1;
  c.openCaptures &= ~(1u << number);
  c.program.closedCaptures |= 1u << number;
  Append(c, PatternItemKind::kCloseCapture).capture = static_cast<std::uint8_t>(number);
  c.at += 1;
}

// "%b", "%f" and "%1".."%9"; any other "%x" is a class.
void CompilePercent(Compiler& c) {
  const unsigned char* t = c.text;
  const unsigned char what = c.at + 1 < c.length ? t[c.at + 1] : 0;
  if (what == 'b') {
    if (c.at + 3 >= c.length) return AppendFault(c, PatternFault::kUnbalanced);
    PatternItem& item = Append(c, PatternItemKind::kBalance);
    item.open = t[c.at + 2];
    item.close = t[c.at + 3];
    c.at += 4;
  } else if (what == 'f') {
    ByteSet set{};
    std::size_t next = 0;
    if (c.at + 2 >= c.length || t[c.at + 2] != '[') return AppendFault(c, PatternFault::kFrontierWithoutSet);
    if (!ParseSet(c, c.at + 2, set, next)) return AppendFault(c, PatternFault::kMissingBracket);
    Append(c, PatternItemKind::kFrontier).set = set;
    c.at = next;
  } else if (what >= '0' && what <= '9') {
    // Only a capture already closed here may be referred to.
    const int number = what - '1';
    if (number < 0 || number >= c.program.captures || !(c.program.closedCaptures & (1u << number)))
      return AppendFault(c, PatternFault::kBadCaptureIndex);
    Append(c, PatternItemKind::kBackReference).capture = static_cast<std::uint8_t>(number);
    c.at += 2;
  } else {
    CompileClass(c);
  }
}

// ---- Matching ------------------------------------------------------------------

[[noreturn]] void Raise(lua_State* L, const char* text) {
  luaL_error(L, "%s", text);
  std::abort();  // luaL_error does not return
}

void Step(PatternSearch& s) { SpendPatternSteps(s, 1); }

void PushChoice(PatternSearch& s, std::uint32_t item, std::size_t start, std::size_t taken) {
  // The room holds a choice for every repetition item up to the bound.
  if (s.choiceCount >= static_cast<std::size_t>(kPatternMaxDepth) || s.choiceCount >= s.choiceRoom)
    Raise(s.L, kPatternTooComplexText);
  s.choices[s.choiceCount++] = PatternChoice{item, start, taken};
}

// How many bytes from `at` on are in `set`, `most` at most.
std::size_t CountRun(PatternSearch& s, const ByteSet& set, std::size_t at, std::size_t most) {
  std::size_t n = 0;
  while (n < most && at + n < s.length && set.Has(s.subject[at + n])) {
    ++n;
    Step(s);
  }
  return n;
}

// The end of a balanced run at `at`, or kNoMatch.
std::size_t MatchBalance(PatternSearch& s, const PatternItem& item, std::size_t at) {
  if (at >= s.length || s.subject[at] != item.open) return kNoMatch;
  std::size_t depth = 1;
  for (std::size_t i = at + 1; i < s.length; ++i) {
    Step(s);
    const unsigned char b = s.subject[i];
    if (b == item.close) {
      if (--depth == 0) return i + 1;
    } else if (b == item.open) {
      ++depth;
    }
  }
  return kNoMatch;
}

std::size_t MatchBackReference(PatternSearch& s, const PatternItem& item, std::size_t at) {
  // A place has no bytes to compare, and never matches.
  if (s.program->positionCaptures & (1u << item.capture)) return kNoMatch;
  const PatternCapture& capture = s.captures[item.capture];
  const std::size_t n = capture.end - capture.start;
  if (s.length - at < n) return kNoMatch;
  SpendPatternSteps(s, n);
  return std::memcmp(s.subject + capture.start, s.subject + at, n) == 0 ? at + n : kNoMatch;
}

bool MatchFrontier(const PatternSearch& s, const PatternItem& item, std::size_t at) {
  // Before the subject and after it stands a zero byte.
  const unsigned char before = at > 0 ? s.subject[at - 1] : 0;
  const unsigned char here = at < s.length ? s.subject[at] : 0;
  return !item.set.Has(before) && item.set.Has(here);
}

// Goes back to the latest choice with another way left: sets `item` and
// `at` to where the match goes on. False when no choice is left.
bool Backtrack(PatternSearch& s, std::uint32_t& item, std::size_t& at) {
  while (s.choiceCount > 0) {
    PatternChoice& choice = s.choices[s.choiceCount - 1];
    const PatternItem& repeated = s.program->items[choice.item];
    Step(s);
    if (repeated.repeat == PatternRepeat::kFewest) {
      const std::size_t next = choice.start + choice.taken;
      if (next < s.length && repeated.set.Has(s.subject[next])) {
        ++choice.taken;
        item = choice.item + 1;
        at = next + 1;
        return true;
      }
    } else {
      const std::size_t least = repeated.repeat == PatternRepeat::kMostOne ? 1 : 0;
      if (choice.taken > least) {
        --choice.taken;
        item = choice.item + 1;
        at = choice.start + choice.taken;
        return true;
      }
    }
    --s.choiceCount;
  }
  return false;
}

// Passes a class item at `at`: false when it cannot match there.
bool PassClass(PatternSearch& s, std::uint32_t index, std::size_t& at) {
  const PatternItem& item = s.program->items[index];
  switch (item.repeat) {
    case PatternRepeat::kOnce:
      if (at >= s.length || !item.set.Has(s.subject[at])) return false;
      ++at;
      return true;
    case PatternRepeat::kFewest:
      PushChoice(s, index, at, 0);
      return true;
    default: {
      const std::size_t most = item.repeat == PatternRepeat::kMaybe ? 1 : s.length;
      const std::size_t taken = CountRun(s, item.set, at, most);
      if (item.repeat == PatternRepeat::kMostOne && taken == 0) return false;
      PushChoice(s, index, at, taken);
      at += taken;
      return true;
    }
  }
}

// Passes one item at `at`: false when it cannot match there.
bool PassItem(PatternSearch& s, std::uint32_t index, std::size_t& at) {
  const PatternItem& item = s.program->items[index];
  switch (item.kind) {
    case PatternItemKind::kClass:
      return PassClass(s, index, at);
    case PatternItemKind::kOpenCapture:
      s.captures[item.capture].start = at;
      return true;
    case PatternItemKind::kCloseCapture:
      s.captures[item.capture].end = at;
      return true;
    case PatternItemKind::kPositionCapture:
      s.captures[item.capture] = PatternCapture{at, at};
      return true;
    case PatternItemKind::kBalance:
    case PatternItemKind::kBackReference: {
      const std::size_t end =
          item.kind == PatternItemKind::kBalance ? MatchBalance(s, item, at) : MatchBackReference(s, item, at);
      if (end == kNoMatch) return false;
      at = end;
      return true;
    }
    case PatternItemKind::kFrontier:
      return MatchFrontier(s, item, at);
    case PatternItemKind::kEndAnchor:
      return at == s.length;
    case PatternItemKind::kFault:
      Raise(s.L, PatternFaultText(item.fault));
    case PatternItemKind::kEnd:
      return true;
  }
  return false;
}

// The end of a match that begins at `start`, or kNoMatch.
std::size_t MatchAt(PatternSearch& s, std::size_t start) {
  s.choiceCount = 0;
  std::uint32_t item = 0;
  std::size_t at = start;
  for (;;) {
    Step(s);
    if (s.program->items[item].kind == PatternItemKind::kEnd) return at;
    if (PassItem(s, item, at))
      ++item;
    else if (!Backtrack(s, item, at))
      return kNoMatch;
  }
}

// Where the first item lets a match begin, at or after `from`; past the
// subject's end when nowhere. Only a class that takes at least one byte
// narrows the places down; the bytes skipped are counted as steps.
std::size_t NextStart(PatternSearch& s, std::size_t from) {
  const PatternItem& first = s.program->items[0];
  if (first.kind != PatternItemKind::kClass ||
      (first.repeat != PatternRepeat::kOnce && first.repeat != PatternRepeat::kMostOne))
    return from;
  while (from < s.length && !first.set.Has(s.subject[from])) {
    ++from;
    Step(s);
  }
  return from < s.length ? from : s.length + 1;
}

}  // namespace

std::uint32_t LetterClassesGeneration() { return CurrentLetterClasses().generation; }

const char* PatternFaultText(PatternFault fault) {
  switch (fault) {
    case PatternFault::kEndsWithPercent: return "malformed pattern (ends with '%')";
    case PatternFault::kMissingBracket: return "malformed pattern (missing ']')";
    case PatternFault::kFrontierWithoutSet: return "missing '[' after '%f' in pattern";
    case PatternFault::kUnbalanced: return "unbalanced pattern";
    case PatternFault::kStrayClose: return "invalid pattern capture";
    case PatternFault::kBadCaptureIndex: return "invalid capture index";
    case PatternFault::kTooManyCaptures: return "too many captures";
    case PatternFault::kNone: break;
  }
  return "";
}

std::size_t PatternLength(const char* pattern, std::size_t length) {
  const void* zero = std::memchr(pattern, 0, length);
  return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - pattern) : length;
}

bool PatternIsPlain(const char* pattern, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    switch (pattern[i]) {
      case '\0': return true;  // the matcher would read no further
      // The pattern characters of the manual's list, less ')' and ']': neither
      // means anything without the '(' or '[' before it, and find takes a
      // pattern holding only those as plain bytes.
      case '^': case '$': case '(': case '%': case '.': case '[': case '*': case '+': case '-': case '?':
        return false;
      default: break;
    }
  }
  return true;
}

PatternProgram CompilePattern(const char* pattern, std::size_t length, bool anchorAllowed, PatternItem* room,
                              std::size_t roomCount) {
  Compiler c{reinterpret_cast<const unsigned char*>(pattern), length, 0, room, roomCount, PatternItem{}, false,
             PatternProgram{}, 0, nullptr};
  c.program.items = room;
  if (std::memchr(pattern, '%', length)) c.classes = &CurrentLetterClasses();
  if (anchorAllowed && length > 0 && pattern[0] == '^') {
    c.program.anchored = true;
    c.at = 1;
  }
  while (c.at < c.length) {
    switch (c.text[c.at]) {
      case '(':
        CompileOpen(c);
        break;
      case ')':
        CompileClose(c);
        break;
      case '%':
        CompilePercent(c);
        break;
      case '$':
        if (c.at + 1 == c.length) {
          Append(c, PatternItemKind::kEndAnchor);
          c.at += 1;
        } else {
          CompileClass(c);
        }
        break;
      default:
        CompileClass(c);
    }
  }
  if (!c.faulted) Append(c, PatternItemKind::kEnd);
  if (c.program.count > roomCount) c.program.items = nullptr;
  return c.program;
}

void StartPatternSearch(PatternSearch& search, lua_State* L, const PatternProgram* program, const char* subject,
                        std::size_t length, PatternChoice* choices, std::size_t choiceRoom) {
  search.L = L;
  search.program = program;
  search.subject = reinterpret_cast<const unsigned char*>(subject);
  search.length = length;
  search.stepsLeft = kPatternCheckSteps;
  search.choices = choices;
  search.choiceRoom = choiceRoom;
  search.choiceCount = 0;
}

void CheckPatternSearch(PatternSearch& search) {
  while (search.stepsLeft <= 0) {
    CheckRunningScript(search.L);
    search.stepsLeft += kPatternCheckSteps;
  }
}

bool FindPatternMatch(PatternSearch& search, std::size_t from, bool once, std::size_t& start, std::size_t& end) {
  once = once || search.program->anchored;
  for (std::size_t at = from; at <= search.length; ++at) {
    if (!once) at = NextStart(search, at);
    if (at > search.length) break;
    const std::size_t matched = MatchAt(search, at);
    if (matched != kNoMatch) {
      start = at;
      end = matched;
      return true;
    }
    if (once) break;
  }
  return false;
}

std::size_t FindPlainBytes(PatternSearch& search, std::size_t from, const char* needle, std::size_t needleLength) {
  const std::size_t none = search.length + 1;
  if (from > search.length || needleLength > search.length - from) return none;
  if (needleLength == 0) return from;
  const std::size_t last = search.length - needleLength;  // the last place the needle fits
  const char* bytes = reinterpret_cast<const char*>(search.subject);
  std::size_t at = from;
  while (at <= last) {
    // Look for the first byte a budget's worth at a time, so that the
    // check comes between two pieces of a long scan.
    const std::size_t piece = std::min<std::size_t>(last - at + 1, static_cast<std::size_t>(search.stepsLeft));
    const void* hit = std::memchr(bytes + at, needle[0], piece);
    if (!hit) {
      SpendPatternSteps(search, piece);
      at += piece;
      continue;
    }
    const std::size_t place = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes);
    SpendPatternSteps(search, place - at + needleLength);
    if (std::memcmp(bytes + place + 1, needle + 1, needleLength - 1) == 0) return place;
    at = place + 1;
  }
  return none;
}
