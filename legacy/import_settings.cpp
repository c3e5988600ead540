// "PL2 Import Settings.txt": the answers to "Import PL2 Symbol" remembered
// per symbol, keyed by a checksum of the symbol's content.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/settings_block.h"
#include "legacy/pl2_symbols.h"
#include "platform/kernel_files.h"
#include "store/netfs_format.h"
#include "store/text_reader.h"

namespace {

// Keeps remembered import choices in the context's importSettings list and moves them to and from
// a text file with one "name key choice" line per entry. Loading and adding both append and then
// sort by key, and FindImportSetting relies on that order for its binary search. FormatChecksum
// folds formatted text into a running checksum, so a key can be built up over several calls.
constexpr std::size_t kChecksumTextSize = 2048;  // 2,047 characters and a NUL

bool ByKey(const ImportSettingEntry& a, const ImportSettingEntry& b) { return a.key < b.key; }

// Leaves the list unsorted, so the caller has to sort before the next lookup. A null name is
// stored as empty, and a long one is cut to the entry's room.
void Append(Pl2ImportContext* context, const char* name, std::uint32_t key, std::int32_t choice) {
  ImportSettingEntry entry;
  std::snprintf(entry.name, sizeof entry.name, "%s", name ? name : "");
  entry.key = key;
  entry.choice = choice;
  context->importSettings.push_back(entry);
}

// Name, key and choice of one line; false for a line that does not scan. A
// name longer than the entry's room does not scan: it is no name this
// program wrote.
bool ScanLine(const std::string& line, ImportSettingEntry* entry) {
  char name[kImportSettingNameSize] = {};
  unsigned key = 0;
  int choice = 0;
  int end = 0;
  if (std::sscanf(line.c_str(), "%19s%n", name, &end) != 1) return false;
  // Rejects overlong names: for one of 25 letters the scan stops after 19, and the next character
  // is a letter rather than a blank.
  if (line[end] != ' ' && line[end] != '\t') return false;
  if (std::sscanf(line.c_str() + end, " %8X %d", &key, &choice) != 2) return false;
  std::memcpy(entry->name, name, sizeof name);
  entry->key = key;
  entry->choice = choice;
  return true;
}

// Adds to what the list already holds, without clearing it. Lines that do not scan are skipped,
// and one sort at the end covers old and new entries.
void ReadEntries(Pl2ImportContext* context, TextReader& reader) {
  ImportSettingEntry entry;
  while (ReadTextLine(reader, false))
    if (ScanLine(reader.line, &entry)) context->importSettings.push_back(entry);
  std::stable_sort(context->importSettings.begin(), context->importSettings.end(), ByKey);
}

}  // namespace

std::string ImportSettingsPath() {
  const char* install = Settings && Settings->InstallPath ? Settings->InstallPath : "";
  return std::string(install) + "\\PL2 Import Settings.txt";
}

void LoadImportSettings(Pl2ImportContext* context) { LoadImportSettingsFrom(context, ImportSettingsPath().c_str()); }

void LoadImportSettingsFrom(Pl2ImportContext* context, const char* path) {
  TextReaderPtr reader = OpenTextReader(path);
  if (reader) ReadEntries(context, *reader);
}

void ParseImportSettings(Pl2ImportContext* context, const void* text, std::size_t size) {
  TextReaderPtr reader = OpenTextReaderFromMemory(text, size);
  if (reader) ReadEntries(context, *reader);
}

void SaveImportSettings(Pl2ImportContext* context) { SaveImportSettingsTo(context, ImportSettingsPath().c_str()); }

void SaveImportSettingsTo(Pl2ImportContext* context, const char* path) {
  std::string text;
  char line[kImportSettingNameSize + 40];
  for (const ImportSettingEntry& e : context->importSettings) {
    // Eight hexadecimal digits match what ScanLine reads back. Key, choice, blanks and line end
    // need at most 24 bytes with the NUL, within the 40 added to the name's room.
    std::snprintf(line, sizeof line, "%.*s %.8X %d\r\n", static_cast<int>(kImportSettingNameSize - 1), e.name, e.key,
                  e.choice);
    text += line;
  }
  HANDLE file = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // If the file cannot be opened, the choices stay in memory only and the caller is not told.
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

void AddImportSetting(Pl2ImportContext* context, const char* name, std::uint32_t key, std::int32_t choice) {
  Append(context, name, key, choice);
  std::stable_sort(context->importSettings.begin(), context->importSettings.end(), ByKey);
}

// The result points into the list, so it is valid only until an entry is added or loaded. It is
// null when the key is absent.
const ImportSettingEntry* FindImportSetting(const Pl2ImportContext& context, std::uint32_t key) {
  const auto& list = context.importSettings;
  std::size_t low = 0, high = list.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (list[middle].key == key) return &list[middle];
    if (list[middle].key < key)
      low = middle + 1;
    else
      high = middle;
  }
  return nullptr;
}

std::uint32_t FormatChecksum(std::uint32_t seed, const char* format, ...) {
  char text[kChecksumTextSize];
  va_list args;
  va_start(args, format);
  const int wanted = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (wanted < 0) return seed;
  // vsnprintf returns the full length even when it cuts the text, so 3,000 characters count as the
  // 2,047 actually stored. The NUL is left out of the checksum.
  const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(wanted), sizeof text - 1);
  return Crc32Update(seed, text, length);
}
