// The program's stand-in for the locator net look-up
// (objects/attribute_services.h) until it lands: no point lies on a net.
#include <cstdlib>
#include <cstring>

#include "objects/attribute_services.h"

namespace {
char* HeapText(const char* text) {
  const std::size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}
}  // namespace

char* GetLocatorNetName(const Tower*, std::int32_t, std::int32_t) { return HeapText("None"); }
