// The name-range parser of new functions: "D[0..3]" makes D0 to D3.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "library/function_table.h"

namespace {

// The parser's state inside one pair of brackets.
struct RangeState {
  std::int64_t number = 0;
  bool digits = false;
  std::int64_t lower = 0;
  bool range = false;
  bool dashed = false;  // the range was opened by "-" or ":"
  int dots = 0;
};

// Hands on the number or the range that a "," or "]" ends.
bool EndNumber(const std::string& prefix, RangeState& s, const std::function<void(const std::string&)>& add) {
  if (!s.digits) return false;
  std::int64_t from = s.range ? std::min(s.lower, s.number) : s.number;
  std::int64_t to = s.range ? std::max(s.lower, s.number) : s.number;
  if (to - from + 1 > kFunctionRangeLimit) return false;
  for (std::int64_t i = from; i <= to; ++i) {
    char number[24];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(i));
    add(prefix + number);
  }
  s = RangeState{};
  return true;
}

// One character inside brackets; false at a parse error.
bool ReadBracketCharacter(char c, const std::string& prefix, RangeState& s, bool* closed,
                          const std::function<void(const std::string&)>& add) {
  if (std::isdigit(static_cast<unsigned char>(c))) {
    if (s.dots == 1) s.dots = 0;  // a single "." is skipped
    s.number = s.number * 10 + (c - '0');
    s.digits = true;
    return s.number <= INT32_MAX;
  }
  switch (c) {
    case ',': return EndNumber(prefix, s, add);
    case ']': *closed = true; return EndNumber(prefix, s, add);
    case '-':
    case ':':
      if (s.dots >= 2 || !s.digits) return false;
      s.dots = 0;
      s.lower = s.number;
      s.range = s.dashed = true;
      s.number = 0;
      s.digits = false;
      return true;
    case '.':
      if (s.dashed || ++s.dots > 2) return false;
      if (s.dots == 2) {
        if (!s.digits) return false;
        s.lower = s.number;
        s.range = true;
        s.number = 0;
        s.digits = false;
      }
      return true;
    default: return false;
  }
}

}  // namespace

bool ExpandFunctionNames(const char* text, const std::function<void(const std::string&)>& add) {
  std::string prefix;
  bool opened = false;
  bool inside = false;
  RangeState state;
  for (const char* p = text ? text : ""; *p; ++p) {
    const char c = *p;
    if (c == ' ' || c == '\t') continue;
    if (!opened) {
      if (c == ',' || c == ']') return false;
      if (c == '[')
        opened = inside = true;
      else
        prefix += c;
    } else if (!inside) {
      if (c != '[') return false;
      inside = true;
    } else {
      bool closed = false;
      if (!ReadBracketCharacter(c, prefix, state, &closed, add)) return false;
      if (closed) inside = false;
    }
  }
  if (inside) return false;  // a bracket left open
  if (!opened && !prefix.empty()) add(prefix);
  return true;
}
