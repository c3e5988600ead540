// Dynamic libraries: load, find a symbol, free.
//
// A library is loaded with every symbol bound at once and kept private to
// the caller (no symbol of it serves another library). A name with a folder
// is a program path, turned into a host path; a bare name is looked for in
// the running program's folder first, then searched the host's usual way. A name ending in ".dll" that does not load is tried again
// with ".so" in its place. A missing library or symbol fails softly: null,
// GetLastError() ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND, and a readable
// reason from pl3::LastDynlibError(). "riched20.dll" (any case, any folder)
// is built in: loading it registers the "RichEdit20A" class
// (platform/richedit.h) and its handle has no symbols. A higher layer may
// build in a library of its own with named symbols
// (pl3::RegisterBuiltInLibrary).
#pragma once
#include <string>

#include "platform/win_types.h"

using FARPROC = void (*)();

HMODULE LoadLibrary(LPCSTR name);
// The address of an exported function or variable, or null.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);

namespace pl3 {

// Why the calling thread's last LoadLibrary or GetProcAddress failed, as
// "cannot load library <name>: <reason>" or "symbol <name> not found in
// <library>: <reason>"; "" after a success.
const std::string& LastDynlibError();
// Sets that reason: for a built-in library's open, which fails for a reason
// of its own.
void SetLastDynlibError(const std::string& reason);

// A library the program provides itself: LoadLibrary of its file name (any
// case, any folder) calls open, when given, and on true returns the
// library's handle, whose GetProcAddress finds the listed symbols by exact
// name. open reports a failure by returning false with the reason in
// LastDynlibError(); LoadLibrary then fails with "cannot load library
// <name>: <that reason>". FreeLibrary never closes a built-in library.
struct BuiltInSymbol {
  const char* name;
  FARPROC address;
};
struct BuiltInLibrary {
  const char* name;  // a bare file name, "ngspice.dll"
  const BuiltInSymbol* symbols;
  int symbolCount;
  bool (*open)();
};
// Registers the library, or replaces the one of the same name (its handle
// stays the same). The texts and the symbol table must outlive the program.
void RegisterBuiltInLibrary(const BuiltInLibrary& library);

// While one lives on a thread, what is allocated there is no leak to the
// leak checker: for calls into a library that keeps its memory past its own
// unloading (the simulator), where the checker can no longer tell whose it is.
struct UntrackedAllocations {
  UntrackedAllocations();
  ~UntrackedAllocations();
  UntrackedAllocations(const UntrackedAllocations&) = delete;
  UntrackedAllocations& operator=(const UntrackedAllocations&) = delete;
};
// The same for the rest of the calling thread's life: for a library's own
// worker thread, called from the library's first callback on it.
void UntrackThisThread();

// Loads a copy of the library with state of its own, apart from every load
// of it made before (LoadLibrary of the same name gives the one loaded
// already): its file, found as LoadLibrary finds it, is copied to the
// temporary folder, loaded from there and the copy removed again. For a
// library whose state is lost to a thread of its own that never ends (the
// simulator's). Null on failure, with the reason as for LoadLibrary; not for
// built-in libraries. FreeLibrary frees it as any other.
HMODULE LoadLibraryCopy(LPCSTR name);

}  // namespace pl3
