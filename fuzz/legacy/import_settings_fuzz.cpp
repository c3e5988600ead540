// "PL2 Import Settings.txt" from bytes: every line that scans is kept with a
// terminated name of at most 19 characters, the list ends sorted by key,
// and the search finds every key the list holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "legacy/pl2_reader.h"
#include "legacy/pl2_symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Pl2ImportContext context;
  ParseImportSettings(&context, data, size);
  const auto& list = context.importSettings;
  for (const ImportSettingEntry& e : list)
    if (strnlen(e.name, sizeof e.name) >= sizeof e.name || e.name[0] == '\0') std::abort();
  if (!std::is_sorted(list.begin(), list.end(),
                      [](const ImportSettingEntry& a, const ImportSettingEntry& b) { return a.key < b.key; }))
    std::abort();
  for (const ImportSettingEntry& e : list) {
    const ImportSettingEntry* found = FindImportSetting(context, e.key);
    if (!found || found->key != e.key) std::abort();
  }
  // An answer added later keeps the order.
  char name[32] = {};
  std::memcpy(name, data, std::min(size, sizeof name - 1));
  AddImportSetting(&context, name, size > 0 ? data[0] * 0x01010101u : 0u, 2);
  if (strnlen(list.back().name, sizeof list.back().name) >= sizeof list.back().name) std::abort();
  if (!std::is_sorted(list.begin(), list.end(),
                      [](const ImportSettingEntry& a, const ImportSettingEntry& b) { return a.key < b.key; }))
    std::abort();
  return 0;
}
