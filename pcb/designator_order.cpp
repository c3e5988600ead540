// The order of designator names, in a file of its own: the frame's dialogs
// sort by it without linking the rest of the symbol definitions.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "objects/pad_names.h"
#include "pcb/symbol_definitions.h"

namespace {

int CompareBytes(const char* a, std::size_t na, const char* b, std::size_t nb) {
  const int c = std::memcmp(a, b, std::min(na, nb));
  if (c != 0) return c;
  return na < nb ? -1 : (na > nb ? 1 : 0);
}

}  // namespace

int CompareDesignatorNames(const char* a, const char* b) {
  a = a ? a : "";
  b = b ? b : "";
  const std::size_t pa = PrefixLength(a), pb = PrefixLength(b);
  if (const int c = CompareBytes(a, pa, b, pb)) return c;
  const std::uint64_t na = ReadClamped(a + pa, UINT64_MAX), nb = ReadClamped(b + pb, UINT64_MAX);
  return na < nb ? -1 : (na > nb ? 1 : 0);
}
