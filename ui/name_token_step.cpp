// StepLastNameToken: the numbering of the grid's keypad fill-down.
#include <cstdlib>
#include <cstring>
#include <string>

#include "geometry/natural_order.h"
#include "ui/cell_box.h"
#include "ui/name_tokens_joined.h"

// Steps just the final token, so the tokens "R" and 9 become "R10" going up.
char* StepLastNameToken(const char* text, int up) {
  std::vector<pl3::NameToken> tokens = pl3::SplitNameTokens(text ? text : "");
  if (tokens.empty()) return strdup(text ? text : "");
  pl3::NameToken& last = tokens.back();
  if (last.kind == pl3::NameToken::Number) {
    if (up && last.number < 0x7FFFFFFF) last.number++;
    else if (!up && last.number > 0) last.number--;
  } else if (!last.text.empty()) {
    char& c = last.text.back();
    // The ranges stop at Y, so Z stays Z instead of running into the next character code; digits
    // and signs do not move.
    if (up && ((c >= 'A' && c <= 'Y') || (c >= 'a' && c <= 'y'))) ++c;
    else if (!up && ((c >= 'B' && c <= 'Z') || (c >= 'b' && c <= 'z'))) --c;
  }
  return JoinNameTokens(tokens);
}
