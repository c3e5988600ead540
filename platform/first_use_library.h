// A library its feature loads when first used rather than the program at
// start (libcurl, FreeImage): tried once, by LoadLibrary (platform/dynlib.h)
// of its name; what a failed try gave is given again. Free of the Windows
// vocabulary, for files that include a library header declaring its own.
#pragma once
#include <string>
#include <utility>

namespace pl3 {

struct LibraryOnFirstUse {
  explicit LibraryOnFirstUse(std::string fileName) : name(std::move(fileName)) {}
  std::string name;  // a bare file name, "libcurl.so.4", or a path
  bool tried = false;
  bool loaded = false;
  std::string why;  // "cannot load library <name>: <reason>" once a try failed
};

// Loads the library, the first time, and has `bind` look up its symbols
// (BindSymbol each); a library whose symbols are not all found is freed and
// counts as not loaded. True when it is loaded.
bool LoadOnFirstUse(LibraryOnFirstUse& library, bool (*bind)(void* library));

// The address of the symbol, or null.
void* FindLibrarySymbol(void* library, const char* symbol);

// The symbol in *slot; false when the library has none of that name.
template <typename T>
bool BindSymbol(void* library, const char* symbol, T* slot) {
  *slot = reinterpret_cast<T>(FindLibrarySymbol(library, symbol));
  return *slot != nullptr;
}

}  // namespace pl3
