/*
 * Loads shared libraries through the host's dynamic linker and, beside them, serves built-in
 * modules that live in the program itself. LoadLibrary tries the built-in table first, then the
 * host, and enters each handle in one locked map from which GetProcAddress and FreeLibrary later
 * tell the two kinds apart. A built-in handle is the address of its table entry, a host handle is
 * what dlopen gave. The reason for a failure is kept per thread, so it must be read on the thread
 * that made the call.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/first_use_library.h"
#include "platform/kernel_base.h"
#include "platform/kernel_files.h"
#include "platform/text_case.h"

namespace pl3::controls {
void RegisterRichEditClass();
}  // namespace pl3::controls

namespace {

thread_local std::string lastError;

// The loaded libraries: the name asked for (for the reasons of failed symbol
// look-ups) and how often each is loaded, as the host counts it too.
struct Library {
  // Taken from the first load of the handle; later loads under another spelling only raise the
  // count.
  std::string name;
  int loads = 0;
  // Set for a handle that points at a BuiltInModule; such a handle must never reach dlsym or
  // dlclose.
  bool builtIn = false;
};
struct Loaded {
  std::mutex lock;
  std::map<void*, Library> names;
};

// A function-local static is built on first call, so a load made while other files' statics are
// being initialised still finds the map ready.
Loaded& Libraries() {
  static Loaded loaded;
  return loaded;
}

std::string DlError() {
  // dlerror hands out its text once and then forgets it, so the result must be taken right after
  // the failing call; a second call gives null, hence the fallback.
  const char* reason = dlerror();
  return reason ? reason : "unknown reason";
}

// The folder of the running program, where a bare name is looked for first.
std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // An empty result makes Open skip the look in the program's folder.
  return error ? std::string() : exe.parent_path().string();
}

void* Open(const std::string& name) {
  if (name.find_first_of("\\/") != std::string::npos) return dlopen(pl3::HostPath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
  // A bare name: the program's own folder first, then the host's usual search.
  const std::string folder = ProgramFolder();
  if (!folder.empty()) {
    const std::string local = folder + "/" + name;
    std::error_code error;
    if (std::filesystem::is_regular_file(local, error))
      if (void* handle = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  // Reached too when a file in the program's folder exists but does not load; the reason reported
  // is then that of this last attempt.
  return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Libraries the program provides itself. Each entry keeps its address for
// the life of the program: it is the library's handle.
struct BuiltInModule {
  pl3::BuiltInLibrary library;
};
bool OpenRichEdit() {
  pl3::controls::RegisterRichEditClass();
  return true;
}
struct BuiltIns {
  std::mutex lock;
  // A deque, because push_back leaves the existing elements where they are: their addresses are
  // handles already given out, which a growing vector would invalidate.
  std::deque<BuiltInModule> modules{{{"riched20.dll", nullptr, 0, &OpenRichEdit}}};
};
BuiltIns& BuiltInModules() {
  static BuiltIns builtIns;
  return builtIns;
}

// Compares only the part after the last slash of either kind, so "C:\lib\RICHED20.DLL" finds
// "riched20.dll". The lock is released on return, while the pointer stays good because entries are
// never removed.
BuiltInModule* FindBuiltIn(const std::string& asked) {
  const size_t slash = asked.find_last_of("\\/");
  const std::string base = slash == std::string::npos ? asked : asked.substr(slash + 1);
  std::lock_guard<std::mutex> guard(BuiltInModules().lock);
  for (BuiltInModule& module : BuiltInModules().modules)
    if (pl3::EqualsNoCase(base, module.library.name)) return &module;
  return nullptr;
}

// GetProcAddress calls this while holding the Libraries() lock, so that lock comes before the
// BuiltInModules() one. Taking them the other way round anywhere could deadlock.
FARPROC FindBuiltInSymbol(void* handle, const char* name) {
  std::lock_guard<std::mutex> guard(BuiltInModules().lock);
  for (BuiltInModule& module : BuiltInModules().modules) {
    if (&module != handle) continue;
    for (int i = 0; i < module.library.symbolCount; ++i)
      if (std::strcmp(module.library.symbols[i].name, name) == 0) return module.library.symbols[i].address;
  }
  return nullptr;
}

bool EndsWithDll(const std::string& name) {
  return name.size() >= 4 && pl3::EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".dll");
}

// A load that failed, for the reason given.
HMODULE LoadFailed(const std::string& name, const std::string& reason) {
  lastError = "cannot load library " + pl3::DisplayPath(name) + ": " + reason;
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

// A host library loaded under the name asked for, counted for FreeLibrary.
HMODULE LoadSucceeded(void* handle, const std::string& name) {
  {
    std::lock_guard<std::mutex> guard(Libraries().lock);
    // Creates an entry with a count of 0 when the handle is new. dlopen gives the same handle for
    // a library already loaded, so repeated loads meet in one entry.
    Library& entry = Libraries().names[handle];
    if (entry.loads++ == 0) entry.name = name;
  }
  lastError.clear();
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HMODULE>(handle);
}

}  // namespace

HMODULE LoadLibrary(LPCSTR name) {
  if (!name || !*name) {
    lastError = "cannot load library: no name given";
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string asked = name;
  if (BuiltInModule* module = FindBuiltIn(asked)) {
    // Runs with neither lock held, so open may itself load or register libraries. It runs on every
    // load, not just the first, and must bear being called again.
    bool (*open)() = module->library.open;
    // Emptied first so that a text found after a failed open can only have come from open itself.
    lastError.clear();
    // A library of the program's own that cannot open says why itself (the
    // simulator's host that cannot run): its reason is the whole message.
    if (open && !open()) {
      if (lastError.empty()) return LoadFailed(asked, "unknown reason");
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    std::lock_guard<std::mutex> guard(Libraries().lock);
    Library& entry = Libraries().names[module];
    if (entry.loads++ == 0) entry.name = module->library.name, entry.builtIn = true;
    lastError.clear();
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HMODULE>(module);
  }
  void* handle = Open(asked);
  std::string reason;
  if (!handle) {
    reason = DlError();
    if (EndsWithDll(asked)) {
      // "ngspice.dll" has 11 characters; the first 7 are kept, giving "ngspice.so".
      handle = Open(asked.substr(0, asked.size() - 4) + ".so");
      if (!handle) DlError();  // keep the first reason, which names the file asked for
    }
  }
  if (!handle) return LoadFailed(asked, reason);
  return LoadSucceeded(handle, asked);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  std::string library;
  {
    std::lock_guard<std::mutex> guard(Libraries().lock);
    auto it = Libraries().names.find(module);
    if (it != Libraries().names.end()) library = it->second.name;
    // Answered under the lock and before dlsym, which knows nothing of a built-in module's
    // address.
    if (it != Libraries().names.end() && it->second.builtIn) {
      FARPROC symbol = name ? FindBuiltInSymbol(module, name) : nullptr;
      if (symbol) {
        lastError.clear();
        return symbol;
      }
      lastError = std::string("symbol ") + (name ? name : "(none)") + " not found in " + pl3::DisplayPath(library) +
                  ": not exported";
      SetLastError(ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
  }
  // An unknown handle leaves the library name empty, so a handle already freed for the last time
  // is refused here instead of being passed to dlsym.
  if (!module || library.empty() || !name) {
    lastError = std::string("symbol ") + (name ? name : "(none)") + " not found: not a loaded library";
    SetLastError(module ? ERROR_INVALID_HANDLE : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Clears any older error, so that the text read after a failed dlsym belongs to this look-up.
  dlerror();
  void* symbol = dlsym(module, name);
  if (!symbol) {
    lastError = std::string("symbol ") + name + " not found in " + pl3::DisplayPath(library) + ": " + DlError();
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  lastError.clear();
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
  {
    std::lock_guard<std::mutex> guard(Libraries().lock);
    auto it = Libraries().names.find(module);
    if (!module || it == Libraries().names.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Copied out because the erase below ends the life of the entry.
    const bool builtIn = it->second.builtIn;
    // The entry goes before dlclose runs: once the library is closed, another thread's load could
    // receive the same handle value, and its fresh count must not be erased.
    if (--it->second.loads == 0) Libraries().names.erase(it);
    if (builtIn) return TRUE;
  }
  return dlclose(module) == 0 ? TRUE : FALSE;
}

namespace pl3 {
const std::string& LastDynlibError() { return lastError; }

void SetLastDynlibError(const std::string& reason) { lastError = reason; }

#if defined(__SANITIZE_ADDRESS__)
// Leak checking is switched off and on per thread and the calls nest, so each constructor needs
// its destructor on the same thread. In a build without the address sanitizer these bodies are
// empty.
UntrackedAllocations::UntrackedAllocations() { __lsan_disable(); }
UntrackedAllocations::~UntrackedAllocations() { __lsan_enable(); }
void UntrackThisThread() { __lsan_disable(); }
#else
UntrackedAllocations::UntrackedAllocations() {}
UntrackedAllocations::~UntrackedAllocations() {}
void UntrackThisThread() {}
#endif

// Loads the library normally to learn its file from the linker's link map, then copies that file
// under a unique name and loads the copy. The linker sees a different file and so maps it anew,
// with its own variables.
HMODULE LoadLibraryCopy(LPCSTR name) {
  // The file the name stands for, from a load of it that is let go again.
  HMODULE probe = LoadLibrary(name);
  if (!probe) return nullptr;
  std::string file;
  link_map* map = nullptr;
  // The path is copied into a string before the probe is freed, since the link map belongs to the
  // loaded library.
  if (!FindBuiltIn(name) && dlinfo(probe, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) file = map->l_name;
  FreeLibrary(probe);
  if (file.empty()) return LoadFailed(name, "no file of its own to copy");
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  std::string copy = (folder / "pl3-library-XXXXXX").string();
  const int fd = error ? -1 : mkstemp(copy.data());
  // mkstemp has filled in the X's and created the file, which reserves the name; the copy opens it
  // by name, so the descriptor is not needed, and overwriting must be allowed.
  if (fd >= 0) close(fd);
  if (fd < 0 || !std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, error)) {
    if (fd >= 0) std::filesystem::remove(copy, error);
    return LoadFailed(name, "no copy could be made in the temporary folder");
  }
  void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  const std::string reason = handle ? std::string() : DlError();
  std::filesystem::remove(copy, error);  // the loaded copy stays mapped
  if (!handle) return LoadFailed(name, reason);
  return LoadSucceeded(handle, name);
}

void RegisterBuiltInLibrary(const BuiltInLibrary& library) {
  std::lock_guard<std::mutex> guard(BuiltInModules().lock);
  for (BuiltInModule& module : BuiltInModules().modules) {
    if (EqualsNoCase(std::string_view(library.name), module.library.name)) {
      // Assigned in place, so handles given out earlier see the new symbols.
      module.library = library;
      return;
    }
  }
  BuiltInModules().modules.push_back({library});
}

bool LoadOnFirstUse(LibraryOnFirstUse& library, bool (*bind)(void* library)) {
  if (library.tried) return library.loaded;
  // Set before the attempt, so a failure is final: later calls return false at once and the first
  // reason stays in `why`.
  library.tried = true;
  HMODULE module = LoadLibrary(library.name.c_str());
  if (!module) {
    library.why = LastDynlibError();
    return false;
  }
  if (!bind(module)) {
    // A failed symbol look-up inside bind leaves its text in the thread's last error, which
    // becomes the second half of this message.
    library.why = "cannot load library " + DisplayPath(library.name) + ": " + LastDynlibError();
    FreeLibrary(module);
    return false;
  }
  library.loaded = true;
  return true;
}

void* FindLibrarySymbol(void* library, const char* symbol) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), symbol));
}

}  // namespace pl3
