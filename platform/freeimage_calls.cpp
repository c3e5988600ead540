/*
 * Looks up the image library's calls by name through the caller's `find` into one shared table,
 * stopping at the first absent symbol and then clearing the table, so that after a bind it is
 * either complete or all null.
 */
#include "platform/freeimage_calls.h"

namespace pl3 {

FreeImageCalls gFreeImageCalls;

bool BindFreeImageCalls(void* library, void* (*find)(void* library, const char* symbol), const char** missing) {
  const char* absent = nullptr;
#define PL3_BIND(name)                                                                          \
  if (!absent) {                                                                                \
    gFreeImageCalls.name = reinterpret_cast<decltype(gFreeImageCalls.name)>(find(library, "FreeImage_" #name)); \
    if (!gFreeImageCalls.name) absent = "FreeImage_" #name;                                    \
  }
  PL3_FREEIMAGE_CALLS(PL3_BIND)
#undef PL3_BIND
  if (missing) *missing = absent;
  if (absent) gFreeImageCalls = FreeImageCalls{};
  return absent == nullptr;
}

}  // namespace pl3
