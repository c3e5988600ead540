// The trailing number of a numbered name (pin names, designators), in a
// file of its own so that name orders link without the pad records.
#include <cctype>
#include <cstdint>
#include <cstring>

#include "objects/pad_names.h"

// Length of the text without its trailing decimal digits.
std::size_t PrefixLength(const char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0 && std::isdigit(static_cast<unsigned char>(text[n - 1]))) --n;
  return n;
}

// A run of decimal digits as a number, saturating instead of overflowing.
std::uint64_t ReadClamped(const char* digits, std::uint64_t limit) {
  std::uint64_t n = 0;
  for (const char* p = digits; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    const std::uint64_t digit = static_cast<std::uint64_t>(*p - '0');
    if (n > (limit - digit) / 10) return limit;
    n = n * 10 + digit;
  }
  return n;
}
