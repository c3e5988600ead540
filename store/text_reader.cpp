#include "store/text_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/file_checks.h"
#include "platform/kernel_base.h"
#include "platform/kernel_files.h"

namespace {

constexpr char CR = 13;
constexpr char LF = 10;

bool IsLineEnd(char c) { return c == CR || c == LF; }

}  // namespace

TextReader::~TextReader() {
  if (file && file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

TextReaderPtr OpenTextReader(const char* path, std::uint64_t maxBytes, std::string* why) {
  if (!path) return nullptr;
  maxBytes = std::min<std::uint64_t>(maxBytes, 0xFFFFFFFEu);
  const pl3::FileCheck check = pl3::CheckRegularFile(path, maxBytes);
  if (!check) {
    if (why) *why = pl3::FileProblemText(check);
    return nullptr;
  }
  HANDLE file = CreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  auto reader = std::make_unique<TextReader>();
  reader->file = file;
  // Looked at again once open, whole: a file grown past the bound since is
  // refused, never read as its first bytes.
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  const std::uint64_t whole = (std::uint64_t{high} << 32) | low;
  if (low == INVALID_FILE_SIZE && high == 0) return nullptr;
  if (whole > maxBytes) {
    if (why) *why = pl3::FileProblemText({pl3::FileProblem::kTooLarge, whole, maxBytes});
    return nullptr;
  }
  const DWORD size = low;
  reader->data.resize(size);
  DWORD read = 0;
  if (size > 0 && (!ReadFile(file, reader->data.data(), size, &read, nullptr) || read != size)) return nullptr;
  reader->size = size;
  return reader;
}

TextReaderPtr OpenTextReaderFromMemory(const void* block, std::size_t size) {
  auto reader = std::make_unique<TextReader>();
  if (size > 0xFFFFFFFFu) return nullptr;
  if (block && size > 0) reader->data.assign(static_cast<const char*>(block), size);
  reader->size = static_cast<std::uint32_t>(reader->data.size());
  return reader;
}

bool ReadTextLine(TextReader& reader, bool keepEmptyLines) {
  const std::string& data = reader.data;
  std::uint32_t& pos = reader.position;
  if (!keepEmptyLines) {
    // Line ends before the first character of a line belong to no line.
    while (pos < reader.size && (IsLineEnd(data[pos]) || data[pos] == 0)) ++pos;
  }
  if (pos >= reader.size) return false;
  std::string& line = reader.line;
  line.clear();
  reader.hasLine = true;
  bool ended = false;
  while (pos < reader.size) {
    const char c = data[pos];
    if (c == 0) {
      ++pos;
      continue;
    }
    if (!IsLineEnd(c)) {
      if (ended) break;  // the next line starts here
      line.push_back(c);
      ++pos;
      continue;
    }
    // Every carriage return and line feed of the run is consumed, except that
    // with kept empty lines the line ends right after its first line feed: a
    // following line feed is an empty line of its own, while carriage returns
    // before the line feed (CR LF, CR CR LF) belong to this line's end.
    ended = true;
    ++pos;
    if (keepEmptyLines && c == LF) break;
  }
  return true;
}

void CloseTextReader(TextReaderPtr& reader) { reader.reset(); }
