#include "objects/size_files.h"

#include <cstring>
#include <string>
#include <vector>

#include "objects/size_text.h"
#include "objects/type_codes.h"
#include "platform/file_checks.h"
#include "platform/kernel_base.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "store/safe_file.h"
#include "store/tower.h"

namespace {

std::unique_ptr<SizeTable> ParseBuiltInText(std::uint32_t editorKind) {
  const char* text = DefaultSizeText(editorKind);
  if (!text) return nullptr;
  return ParseSizeText(text, std::strlen(text));
}

}  // namespace

std::unique_ptr<SizeTable> LoadSizeFile(const char* path, pl3::FileCheck* check) {
  pl3::FileCheck found;
  if (!check) check = &found;
  *check = {};
  if (!path) return nullptr;
  // A size file is a few kilobytes of text; a larger file, a folder, a device
  // or a FIFO in its place is refused before anything is read.
  std::string data;
  *check = pl3::ReadRegularFile(path, kMaxSizeFileBytes, data);
  if (!*check) return nullptr;
  return ParseSizeText(data.data(), data.size());
}

int SaveSizeFile(const SizeTable& table, const char* path) {
  if (!path) return 0;
  const std::string text = WriteSizeText(table);
  // The terminating NUL is part of the file. A failed write keeps the old file.
  const auto write = [&text](HANDLE file) {
    const DWORD length = static_cast<DWORD>(text.size() + 1);
    DWORD written = 0;
    return WriteFile(file, text.c_str(), length, &written, nullptr) && written == length;
  };
  return WriteFileSafely(path, write, nullptr) ? 1 : 0;
}

std::unique_ptr<SizeTable> LoadStoredSizeTable(const Tower* design) {
  if (!design) return nullptr;
  Tower* child = GetChildTower(design, Type_SizeTableRecord);
  Entity* record = child ? FindNextEntity(child) : nullptr;
  std::unique_ptr<SizeTable> table;
  if (record) {
    const char* text = reinterpret_cast<const char*>(EntityPayload(record));
    // The text ends at its NUL, or at the end of the record if a damaged
    // record has none.
    const void* end = std::memchr(text, 0, record->payloadSize);
    const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : record->payloadSize;
    table = ParseSizeText(text, length);
  }
  ReleaseTower(&child);
  return table;
}

void StoreSizeTable(const Tower* design, const SizeTable& table) {
  if (!design) return;
  const std::string text = WriteSizeText(table);
  Tower* stored = InsertEntity(design, static_cast<std::uint32_t>(text.size() + 1), Type_SizeTableRecord,
                               text.c_str());
  ReleaseTower(&stored);
}

std::unique_ptr<SizeTable> LoadSizeTableForEditor(std::uint32_t editorKind, const char* sizeFilePath) {
  if (!sizeFilePath) return nullptr;
  pl3::FileCheck check;
  std::unique_ptr<SizeTable> table = LoadSizeFile(sizeFilePath, &check);
  if (!table) {
    // A file that is not there or cannot be opened leaves the window on the
    // built-in sizes without a word; one that is there but no size file
    // (too large, a folder, a device) is named with the reason.
    if (check.problem != pl3::FileProblem::kMissing && check.problem != pl3::FileProblem::kUnreachable)
      MessageBox(nullptr, pl3::FileRefusal(sizeFilePath, check).c_str(), "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
    return ParseBuiltInText(editorKind);
  }
  const std::vector<std::uint32_t> missing = MissingSizeSections(*table, editorKind);
  if (missing.empty()) return table;
  MessageBox(nullptr, MissingSizeSectionsMessage(missing).c_str(), "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
  return ParseBuiltInText(editorKind);
}

void FillMissingSizeSections(SizeTable& table, std::uint32_t editorKind) {
  const std::vector<std::uint32_t> missing = MissingSizeSections(table, editorKind);
  if (missing.empty()) return;
  const std::unique_ptr<SizeTable> builtIn = ParseBuiltInText(editorKind);
  if (!builtIn) return;
  for (std::uint32_t kind : missing) table[kind] = (*builtIn)[kind];
}
