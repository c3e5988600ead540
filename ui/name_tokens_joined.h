// Joining name tokens back into a heap text (free()): text tokens as they
// are, numbers in decimal without leading zeros.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/natural_order.h"

inline char* JoinNameTokens(const std::vector<pl3::NameToken>& tokens) {
  std::string joined;
  for (const pl3::NameToken& token : tokens)
    joined += token.kind == pl3::NameToken::Number ? std::to_string(token.number) : token.text;
  return strdup(joined.c_str());
}
