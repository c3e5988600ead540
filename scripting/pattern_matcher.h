// The matcher under the scripts' string.find, match, gmatch and gsub
// (script_patterns.cpp): one search of a pattern over one subject, with its
// captures, its backtracking and its step count.
//
// The pattern is read as it is matched, item by item, so that a malformed
// piece raises its error only when the search reaches it, and the pattern
// ends at its first zero byte. Backtracking lives on the search's own stack
// of choice points (a repetition that may give back or take one more
// character, an optional item that may be skipped), never on the C stack:
// a pattern has no loops, so one path through it holds at most one choice
// point per item. A path through more than kPatternMaxDepth repetitions
// (each '*', '+', '-' or '?' item passed, whether or not it still has a
// choice) raises kPatternTooComplexText. Captures are not choice points:
// each choice point notes how many captures were open and which were
// closed when it was made, and going back to it restores that.
//
// Errors are raised with luaL_error on the search's state. The Lua library
// the project links is built as C++ and throws, so the heap part of the
// stack is freed as the error passes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "lua.h"

inline constexpr int kPatternMaxCaptures = 32;
// A capture's length while its ')' has not been met, and that of a
// position capture "()".
inline constexpr std::ptrdiff_t kCaptureOpen = -1;
inline constexpr std::ptrdiff_t kCapturePosition = -2;

struct PatternCapture {
  const char* start;
  std::ptrdiff_t length;  // or kCaptureOpen, kCapturePosition
};

// How the search goes on when it comes back to a choice point.
enum class PatternResume : std::uint8_t {
  kGiveBack,  // a greedy repetition: the rest after one character fewer
  kTakeMore,  // a lazy repetition: one character more, then the rest
  kSkip,      // an optional item that matched: the rest without it
};

struct PatternChoice {
  const char* item;  // kTakeMore: the repeated class; its end is rest - 1
  const char* rest;  // the pattern after the item
  const char* at;    // kGiveBack: where the repetition began; else where to go on
  std::ptrdiff_t count;  // kGiveBack: characters the repetition holds now
  std::uint32_t closed;  // the captures closed when the choice was made
  int depth;             // the repetitions on the path up to this one
  std::uint8_t level;    // the captures begun when the choice was made
  PatternResume resume;
};

struct PatternSearch {
  PatternSearch(lua_State* state, const char* text, std::size_t length);
  PatternSearch(const PatternSearch&) = delete;
  PatternSearch& operator=(const PatternSearch&) = delete;

  lua_State* L;
  const char* subject;
  const char* subjectEnd;
  std::ptrdiff_t budget;  // steps left until the running script's next check
  int depth = 0;  // the repetitions on the path so far
  int level = 0;
  std::uint32_t closed = 0;  // bit i: capture i has its length
  PatternCapture captures[kPatternMaxCaptures];

  // The choice points: a few in place, the rest on the heap when a
  // pattern has many repetitions.
  PatternChoice* choices;
  int choiceCount = 0;
  int choiceCapacity;
  std::unique_ptr<PatternChoice[]> heapChoices;
  PatternChoice localChoices[16];
};

// The end of the match of `pattern` (zero-terminated) starting exactly at
// `at`, or null; the captures are left in the search.
const char* MatchPatternAt(PatternSearch& search, const char* at, const char* pattern);

// The first place at or after `from` where `needle` occurs byte for byte,
// or null; its steps are the bytes it looks at.
const char* FindPlainText(PatternSearch& search, const char* from, const char* needle, std::size_t needleLength);

// Pushes capture i of the last match from `start` to `end`: with no
// captures, capture 0 is the whole match. Raises for an index past the
// captures and for a capture left open.
void PushPatternCapture(PatternSearch& search, int i, const char* start, const char* end);
// Pushes every capture, or the whole match when there are none and `start`
// is given; returns how many.
int PushPatternCaptures(PatternSearch& search, const char* start, const char* end);
