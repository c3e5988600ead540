/*
 * Keeps the recently-used items in a fixed table of texts, newest first, and moves them between
 * the registry, the table and the menu. A text is a path, usually followed by "?" and the name of
 * the item's type. Loading fills the table, adding moves or puts an item at the front, and saving
 * and menu building walk it from the front. They all rely on the filled entries standing together:
 * the first empty text ends the list, so a gap would hide what follows it.
 */
#include "app/recent_projects.h"

#include <cstdio>
#include <cstring>

#include "app/core_utilities.h"
#include "app/owner_drawn_menus.h"
#include "app/registry_values.h"
#include "platform/gdi.h"
#include "platform/kernel_files.h"
#include "platform/reset_hooks.h"
#include "platform/system_info.h"
#include "store/document_filing.h"

namespace {

char gEntries[kRecentEntries][kRecentEntrySize];

void ResetRecent() { ClearMRUList(); }
const bool gRegistered = pl3::RegisterGlobalReset(&ResetRecent);

int EntryCount() {
  int n = 0;
  while (n < kRecentEntries && gEntries[n][0]) ++n;
  return n;
}

// The image of an item type by its name after the "?".
std::uint32_t ImageOfType(const char* type) {
  switch (ItemTypeCodeFromName(type)) {
    case 25: return 1041;
    case 102: return 162;
    case 103: return 1044;
    case 105: return 164;
    case 109: return 163;
    case 115: return 1021;
    case 11006: return 1043;
    default: return 0;
  }
}

// An entry keeps its text in the menu as well as in its record: the menu
// finds the "&1" of a pressed 1 there, as it does for the other items.
void InsertOwnerDrawn(HMENU popup, UINT id, OwnerDrawnMenuRecord* record, UINT type, const char* text = nullptr) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  // The separator passes no text, so the string member is marked valid only for real entries.
  info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_STATE | (text ? MIIM_STRING : 0);
  info.dwTypeData = const_cast<char*>(text);
  info.fType = type | MFT_OWNERDRAW;
  info.fState = MFS_ENABLED;
  info.wID = id;
  info.dwItemData = reinterpret_cast<ULONG_PTR>(record);
  record->info = info;
  record->info.dwTypeData = nullptr;  // the text is the caller's; the menu keeps its own copy
  // FALSE makes kExitId a command id, not a position: the item goes in just before Exit, so
  // successive calls appear in call order. When the insertion fails the menu has not taken the
  // record, so it is freed here.
  if (!InsertMenuItemA(popup, kExitId, FALSE, &info)) FreeOwnerDrawnItem(record);
}

}  // namespace

const char* RecentEntry(int index) { return index >= 0 && index < kRecentEntries ? gEntries[index] : ""; }

void ClearMRUList() { std::memset(gEntries, 0, sizeof gEntries); }

// Expects an empty table, since slots past the last value taken keep what they held.
void LoadMRUList(HKEY initialisation) {
  int next = 0;
  for (int n = 1; n <= kRecentEntries; ++n) {
    char name[32], value[1024];
    std::snprintf(name, sizeof name, "MRUProject%d", n);
    if (!ReadRegistryText(initialisation, name, value, sizeof value)) continue;
    // A value passed over does not advance next, so no gap arises: with MRUProject2 missing,
    // values 1, 3 and 4 land in slots 0, 1 and 2.
    if (!std::strchr(value, '?')) continue;
    std::snprintf(gEntries[next++], kRecentEntrySize, "%s", value);
  }
}

void SaveMRUList() {
  HKEY key = nullptr;
  if (CreateProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                               nullptr, &key, nullptr) != static_cast<LONG>(ERROR_SUCCESS))
    return;
  for (int n = 0; n < kRecentEntries && gEntries[n][0]; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "MRUProject%d", n + 1);
    WriteRegistryTextWithNul(key, name, gEntries[n]);
  }
  RegCloseKey(key);
}

bool AddToMRUList(const char* folder, const char* fileName, const char* itemType) {
  char text[kRecentEntrySize];
  const int length = itemType ? std::snprintf(text, sizeof text, "%s%s?%s", folder ? folder : "", fileName ? fileName : "",
                                              itemType)
                              : std::snprintf(text, sizeof text, "%s%s", folder ? folder : "", fileName ? fileName : "");
  // A text cut to the entry would name another item: it is not kept.
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof text) return false;
  const int count = EntryCount();
  int found = -1;
  // The comparison is exact, so the same path in different letter case counts as another item.
  for (int i = 0; i < count; ++i)
    if (std::strcmp(gEntries[i], text) == 0) found = i;
  // The slot that may be overwritten: the item's old place, else the first free one, else the
  // last. With A B C D, adding C gives last = 2 and C A B D; adding E gives last = 3 and E A B C,
  // and D drops out.
  const int last = found >= 0 ? found : (count < kRecentEntries ? count : kRecentEntries - 1);
  // Runs from the back, so each entry is copied before its slot is overwritten.
  for (int i = last; i > 0; --i) std::memcpy(gEntries[i], gEntries[i - 1], kRecentEntrySize);
  std::memcpy(gEntries[0], text, static_cast<std::size_t>(length) + 1);
  return true;
}

// Only adds items; entries from an earlier call on the same pop-up stay in it.
void BuildMRUMenu(HMENU filePopup) {
  HFONT measureFont = CreateMenuFont();
  HDC dc = CreateMeasuringDC();
  auto old = SelectObject(dc, measureFont);
  int inserted = 0;
  for (int n = 0; n < kRecentEntries && gEntries[n][0]; ++n) {
    char path[kRecentEntrySize];
    std::memcpy(path, gEntries[n], kRecentEntrySize);
    path[kRecentEntrySize - 1] = '\0';
    // A Windows file name cannot contain "?", so the first one ends the path.
    char* question = std::strchr(path, '?');
    const char* type = "";
    if (question) {
      *question = '\0';
      // The copy in path is cut at the "?", so the type is read from the untouched entry at the
      // same offset, one character further on.
      type = gEntries[n] + (question - path) + 1;
    }
    // Shown as a person writes the path, shortened in that form.
    char compact[64];
    // The limit of 50 includes the NUL, so at most 49 characters come back; with "&4 " before them
    // they fit text easily.
    PathCompactPathExA(compact, pl3::DisplayPath(path).c_str(), 50, 0);
    char text[96];
    std::snprintf(text, sizeof text, "&%d %s", n + 1, compact);
    OwnerDrawnMenuRecord* record = NewOwnerDrawnRecord(text, ImageOfType(type), static_cast<std::uint32_t>(n + 1));
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    record->width = size.cx;
    record->height = size.cy;
    InsertOwnerDrawn(filePopup, kRecentFirstId + static_cast<UINT>(n), record, MFT_STRING, text);
    ++inserted;
  }
  // Inserted last, so it stands between the entries and Exit; an empty list gets no separator.
  if (inserted > 0) InsertOwnerDrawn(filePopup, 0, NewOwnerDrawnRecord("X", 0, 0), MFT_SEPARATOR);
  // The font has to leave the context before it is deleted, as GDI does not delete a selected
  // font.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(measureFont);
}
