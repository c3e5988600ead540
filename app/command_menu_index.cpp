// The menu index of the command table: which command a menu item runs and
// the key text its menu line shows. Kept apart from the table's dispatch so
// that drawing a menu line does not bring in every command handler.
#include <algorithm>
#include <utility>

#include "app/command_table.h"

CommandMenuIndexEntry* CommandMenuIndex = nullptr;
std::uint32_t CommandMenuIndexCount = 0;

namespace {

// The first entry of the item in the sorted index, or the end.
const CommandMenuIndexEntry* FirstEntry(std::uint32_t contextBit, std::uint32_t menuId) {
  const CommandMenuIndexEntry* end = CommandMenuIndex + CommandMenuIndexCount;
  return std::lower_bound(static_cast<const CommandMenuIndexEntry*>(CommandMenuIndex), end,
                          std::pair{contextBit, menuId},
                          [](const CommandMenuIndexEntry& e, const std::pair<std::uint32_t, std::uint32_t>& key) {
                            return e.contextBit != key.first ? e.contextBit < key.first : e.menuId < key.second;
                          });
}

bool IsEntryOf(const CommandMenuIndexEntry* e, std::uint32_t contextBit, std::uint32_t menuId) {
  return e != CommandMenuIndex + CommandMenuIndexCount && e->contextBit == contextBit && e->menuId == menuId;
}

}  // namespace

const char* GetCommandKeyText(std::uint32_t contextBit, std::uint32_t menuId) {
  const CommandMenuIndexEntry* found = FirstEntry(contextBit, menuId);
  return IsEntryOf(found, contextBit, menuId) ? found->record->keyText : nullptr;
}

const char* GetCommandKeyTextInMode(std::uint32_t contextBit, std::uint32_t editMode, std::uint32_t menuId) {
  for (const CommandMenuIndexEntry* e = FirstEntry(contextBit, menuId); IsEntryOf(e, contextBit, menuId); ++e) {
    const CommandRecord* record = e->record;
    if (record->keyText && ToolModeFits(record->toolMode, editMode))
      return record->keyText;
  }
  return nullptr;
}
