// The scripts' patterns (string.find, match, gmatch, gsub): a pattern is
// compiled once into a row of items, then matched over the items' indices
// with a backtracking stack of choice points kept in a vector, never on the
// C stack.
//
// Compiling never fails: a malformed piece becomes a kFault item at its
// place, and the row ends there. The search raises its message only when it
// reaches that item, so a pattern whose faulty end no match attempt gets to
// gives its result like any other (string.find("abc", "x%") is nil, while
// string.find("xabc", "x%") raises).
//
// A pattern has no alternation, and repetition applies to one character
// class only, so every path through it passes the items in their order.
// That is why a choice point needs no copy of the captures: every capture
// written after the item it returns to is written again before anything
// reads it.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "lua.h"
#include "scripting/script_patterns.h"

// The bytes a single-character class accepts, one bit per byte value.
struct ByteSet {
  std::uint64_t words[4];

  bool Has(unsigned char c) const { return (words[c >> 6] >> (c & 63)) & 1u; }
  void Add(unsigned char c) { words[c >> 6] |= std::uint64_t{1} << (c & 63); }
};
static_assert(sizeof(ByteSet) == 32);

enum class PatternItemKind : std::uint8_t {
  kClass,            // one byte of `set`, as often as `repeat` says
  kOpenCapture,      // capture `capture` begins here
  kCloseCapture,     // capture `capture` ends here
  kPositionCapture,  // "()": capture `capture` is this place
  kBalance,          // "%bxy": `open` .. `close`, nested ones balanced
  kFrontier,         // "%f[set]": the byte before is not in `set`, the one here is
  kBackReference,    // "%1".."%9": the same bytes as capture `capture`
  kEndAnchor,        // '$' as the pattern's last character: the subject's end
  kFault,            // a malformed piece: the search raises `fault` here
  kEnd,              // the whole pattern matched
};

enum class PatternRepeat : std::uint8_t {
  kOnce,      // the class alone
  kMost,      // '*': as many as there are, giving back one at a time
  kMostOne,   // '+': the same, at least one
  kFewest,    // '-': none first, taking one more at a time
  kMaybe,     // '?': one if it is there, else none
};

enum class PatternFault : std::uint8_t {
  kNone,
  kEndsWithPercent,
  kMissingBracket,
  kFrontierWithoutSet,
  kUnbalanced,
  kStrayClose,
  kBadCaptureIndex,
  kTooManyCaptures,
};

// The message the library gives for each fault, word for word.
const char* PatternFaultText(PatternFault fault);

struct PatternItem {
  ByteSet set;
  PatternItemKind kind;
  PatternRepeat repeat;
  PatternFault fault;
  std::uint8_t capture;
  unsigned char open;
  unsigned char close;
  std::uint8_t unused[2];
};
static_assert(sizeof(PatternItem) == 40);

// Captures one match may hold; opening one more raises "too many captures".
inline constexpr int kPatternMaxCaptures = 32;

// The compiled pattern. Its items live where the caller put them.
struct PatternProgram {
  const PatternItem* items;          // null when the room given was too small
  std::uint32_t count;
  std::uint32_t repetitions;         // the items that repeat: the choices a path may need
  bool anchored;                     // '^' first (find, match, gsub): one attempt only
  std::uint8_t captures;             // captures the items open
  std::uint32_t positionCaptures;    // bit i: capture i is a place, "()"
  std::uint32_t closedCaptures;      // bit i: capture i is closed by the end of the pattern
};

// Bytes of a pattern the matcher reads: up to the first zero byte, which
// ends a pattern as its end does.
std::size_t PatternLength(const char* pattern, std::size_t length);

// Room for the choices of a search: a path passes each repetition item once
// at the most, and never more than kPatternMaxDepth of them.
inline std::size_t PatternChoicesFor(std::uint32_t repetitions) {
  return std::min<std::size_t>(repetitions, static_cast<std::size_t>(kPatternMaxDepth));
}

// Compiles the first `length` bytes (PatternLength's) into `room`, which
// holds `roomCount` items: with fewer than the pattern needs the program's
// `items` is null and its `count` says how many it needs. A leading '^'
// anchors the pattern when `anchorAllowed` (gmatch takes it as itself).
PatternProgram CompilePattern(const char* pattern, std::size_t length, bool anchorAllowed, PatternItem* room,
                              std::size_t roomCount);

// Changes whenever the locale, which decides what "%a" and the other letter
// classes hold, is not the one their sets were last built for (it is never 0).
std::uint32_t LetterClassesGeneration();

// True when find may look for the pattern as plain bytes: none of the
// characters that make a pattern special come before its first zero byte.
bool PatternIsPlain(const char* pattern, std::size_t length);

struct PatternCapture {
  std::size_t start;
  std::size_t end;
};

// One backtracking choice: repetition item `item` began at `start` and now
// takes `taken` bytes.
struct PatternChoice {
  std::uint32_t item;
  std::size_t start;
  std::size_t taken;
};

// One search of a compiled pattern over a subject. The steps it takes are
// counted, and every kPatternCheckSteps of them the running script's check
// is called (it raises when the script is to stop). The captures are
// written before they are read, and need no first value.
struct PatternSearch {
  lua_State* L;  // whose running script is checked, and where errors are raised
  const PatternProgram* program;
  const unsigned char* subject;
  std::size_t length;
  std::int64_t stepsLeft;
  PatternChoice* choices;  // room for PatternChoicesFor(the program's repetitions)
  std::size_t choiceRoom;
  std::size_t choiceCount;
  PatternCapture captures[kPatternMaxCaptures];
};

// A search of `program` over the subject, its choices kept in `choices`; a
// plain search (FindPlainBytes) needs neither.
void StartPatternSearch(PatternSearch& search, lua_State* L, const PatternProgram* program, const char* subject,
                        std::size_t length, PatternChoice* choices, std::size_t choiceRoom);

// Calls the check once for every kPatternCheckSteps steps spent, the
// budget left counting down to zero and below.
void CheckPatternSearch(PatternSearch& search);

// Counts `steps`, and calls the check for every kPatternCheckSteps passed.
inline void SpendPatternSteps(PatternSearch& search, std::size_t steps) {
  search.stepsLeft -= static_cast<std::int64_t>(steps);
  if (search.stepsLeft <= 0) CheckPatternSearch(search);
}

// The first match starting at `from` or after it (at `from` only when the
// pattern is anchored or `once`): true with its bounds, the captures filled.
bool FindPatternMatch(PatternSearch& search, std::size_t from, bool once, std::size_t& start, std::size_t& end);

// The first place at or after `from` where `needle` occurs as plain bytes,
// or `length` + 1 when none; every byte looked at is counted as a step.
std::size_t FindPlainBytes(PatternSearch& search, std::size_t from, const char* needle, std::size_t needleLength);
