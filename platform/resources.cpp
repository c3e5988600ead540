// The resource tables of loaded modules and the look-ups over them.
#include "platform/resources.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/kernel_base.h"
#include "platform/text_case.h"

namespace {

// Ties one compiled table to the module whose memory holds it. The span doesn't own its entries,
// so a Table may stay listed only while that module is loaded.
struct Table {
  HMODULE module;
  std::span<const ResourceEntry> entries;
};

std::vector<Table>& Tables() {
  // Built on first use, because registrations run from static initialisers whose order across
  // source files isn't fixed.
  static std::vector<Table> tables;
  return tables;
}

// Resources made for registered dialog templates, kept so that an HRSRC
// stays valid; one per template.
std::deque<ResourceEntry>& DialogEntries() {
  // A deque, because push_back leaves existing elements where they are; a vector could move them
  // and break an HRSRC already handed out.
  static std::deque<ResourceEntry> entries;
  return entries;
}

bool IsNumber(LPCSTR p) { return IS_INTRESOURCE(p); }
unsigned NumberOf(LPCSTR p) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)); }

// "#123" asks for the number 123.
LPCSTR Canonical(LPCSTR p) {
  // Null, numbers and plain strings pass through unchanged. So do malformed or too large ones:
  // "#32512" becomes the number 32512, while "#", "#12a" and "#70000" stay ordinary names.
  if (!p || IsNumber(p) || p[0] != '#') return p;
  char* end = nullptr;
  unsigned long n = std::strtoul(p + 1, &end, 10);
  if (end == p + 1 || *end || n > 0xFFFF) return p;
  return MAKEINTRESOURCE(n);
}

bool SameId(LPCSTR a, LPCSTR b) {
  // A number never equals a string, so the name "5" doesn't match the number 5. This test must
  // come first: a number is no readable address and can't go to the string comparison.
  if (IsNumber(a) || IsNumber(b)) return IsNumber(a) && IsNumber(b) && NumberOf(a) == NumberOf(b);
  return pl3::EqualsNoCase(a, b);
}

// Names before numbers; names in case-free order, numbers ascending.
bool IdLess(LPCSTR a, LPCSTR b) {
  if (IsNumber(a) != IsNumber(b)) return !IsNumber(a);
  if (IsNumber(a)) return NumberOf(a) < NumberOf(b);
  return pl3::CompareNoCase(a, b) < 0;
}

const ResourceEntry* DialogEntry(const DialogTemplate* tpl, LPCSTR name) {
  // Looks for an entry made earlier, so repeated look-ups return the same HRSRC. The key is the
  // template's address plus the name pointer, so a template with both a name and an id gets an
  // entry for each.
  for (const ResourceEntry& e : DialogEntries())
    if (e.data == reinterpret_cast<const BYTE*>(tpl) && e.name == name) return &e;  // never read: may be stale
  DialogEntries().push_back(ResourceEntry{RT_DIALOG, name, reinterpret_cast<const BYTE*>(tpl), sizeof(DialogTemplate)});
  return &DialogEntries().back();
}

// Every resource of one type in a module, the dialog templates included.
std::vector<const ResourceEntry*> EntriesOfType(HMODULE module, LPCSTR type) {
  std::vector<const ResourceEntry*> out;
  for (const Table& t : Tables())
    if (t.module == module)
      for (const ResourceEntry& e : t.entries)
        if (SameId(e.type, type)) out.push_back(&e);
  if (IsNumber(type) && NumberOf(type) == NumberOf(RT_DIALOG)) {
    // A later registration of the same name replaces an earlier one.
    const auto& all = pl3::RegisteredDialogTemplates();
    // Walks from the newest registration back, so the first match is the latest. Entries of the
    // module's own tables are already in the list and shadow templates too. Name and id are tested
    // separately: a template whose name is taken can still be found by its id.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      const DialogTemplate* tpl = *it;
      if (pl3::ModuleOfAddress(tpl) != module) continue;
      for (LPCSTR name : {tpl->name, tpl->id ? MAKEINTRESOURCE(tpl->id) : nullptr}) {
        if (!name) continue;
        bool shadowed = std::any_of(out.begin(), out.end(), [&](const ResourceEntry* e) { return SameId(e->name, name); });
        if (!shadowed) out.push_back(DialogEntry(tpl, name));
      }
    }
  }
  return out;
}

}  // namespace

HMODULE pl3::ModuleOfAddress(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  // The dynamic linker's link_map address serves as the module handle. GetModuleHandleA yields the
  // same pointer, so handles from either can be compared directly.
  if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return nullptr;
  return reinterpret_cast<HMODULE>(map);
}

HMODULE pl3::ResolveModule(HMODULE module) { return module ? module : GetModuleHandleA(nullptr); }

HMODULE GetModuleHandleA(LPCSTR name) {
  // RTLD_NOLOAD finds only a library that is already loaded, and a null name gives the main
  // program.
  void* handle = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  link_map* map = nullptr;
  dlinfo(handle, RTLD_DI_LINKMAP, &map);
  dlclose(handle);  // the module stays loaded: NOLOAD only counted one more use
  return reinterpret_cast<HMODULE>(map);
}

pl3::ResourceRegistration::ResourceRegistration(std::span<const ResourceEntry> entries) : entries_(entries) {
  // The address of the table itself tells which module it was compiled into, so the generated code
  // needs no handle.
  Tables().push_back(Table{ModuleOfAddress(entries.data()), entries});
}

pl3::ResourceRegistration::~ResourceRegistration() {
  auto& tables = Tables();
  // Matches by the table's address, not its contents. After this, each HRSRC that pointed into the
  // table must no longer be used.
  tables.erase(std::remove_if(tables.begin(), tables.end(),
                              [&](const Table& t) { return t.entries.data() == entries_.data(); }),
               tables.end());
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  name = Canonical(name);
  const auto entries = EntriesOfType(pl3::ResolveModule(module), Canonical(type));
  // The first match wins. The result points at the lasting entry, not into the temporary vector,
  // so it outlives this call.
  for (const ResourceEntry* e : entries)
    if (SameId(e->name, name)) return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(e));
  SetLastError(entries.empty() ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HRSRC pl3::FindResourceBeside(HMODULE module, HRSRC beside, LPCSTR name, LPCSTR type) {
  // An HRSRC is the address of a ResourceEntry, so a range check tells which table holds it. If
  // two descriptions in one module both have an image 1, the one in the same table as `beside` is
  // chosen. A null `beside`, or a dialog entry, lies in no table and leads to the module-wide
  // search.
  const auto* near = reinterpret_cast<const ResourceEntry*>(beside);
  name = Canonical(name);
  type = Canonical(type);
  for (const Table& t : Tables()) {
    if (!near || near < t.entries.data() || near >= t.entries.data() + t.entries.size()) continue;
    for (const ResourceEntry& e : t.entries)
      if (SameId(e.type, type) && SameId(e.name, name)) return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(&e));
  }
  return FindResourceA(module, name, type);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // The bytes already lie in the module's memory, so nothing is copied and the caller must not
  // free or write to them.
  return const_cast<BYTE*>(reinterpret_cast<const ResourceEntry*>(resource)->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return reinterpret_cast<const ResourceEntry*>(resource)->size;
}

// Nothing was allocated by LoadResource; FALSE is the Win32 value for success here.
BOOL FreeResource(HGLOBAL) { return FALSE; }

BOOL EnumResourceNamesA(HMODULE module, LPCSTR type, ENUMRESNAMEPROCA proc, LONG_PTR param) {
  if (!type || !proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto entries = EntriesOfType(pl3::ResolveModule(module), Canonical(type));
  if (entries.empty()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ResourceEntry* a, const ResourceEntry* b) { return IdLess(a->name, b->name); });
  // A numbered resource passes its number as the name pointer, so the callback must test
  // IS_INTRESOURCE before reading it as text. The result is TRUE even when the callback stops
  // early.
  for (const ResourceEntry* e : entries)
    if (!proc(module, type, const_cast<LPSTR>(e->name), param)) break;
  return TRUE;
}
