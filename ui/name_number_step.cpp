// StepFirstNameNumber: the editing engine's copy-with-step of a net-name
// locator, and the grid's numbering share one tokenising. A file of its own:
// the engine's tests answer it themselves.
#include <cstdlib>
#include <cstring>

#include "edit/status_seams.h"
#include "geometry/natural_order.h"
#include "ui/name_tokens_joined.h"

char* StepFirstNameNumber(const char* text, int up) {
  std::vector<pl3::NameToken> tokens = pl3::SplitNameTokens(text ? text : "");
  for (pl3::NameToken& token : tokens) {
    if (token.kind != pl3::NameToken::Number) continue;
    if (up && token.number < 0x7FFFFFFF) token.number++;
    else if (!up && token.number > 0) token.number--;
    return JoinNameTokens(tokens);
  }
  return strdup(text ? text : "");
}
