/*
 * Turns a chosen file into the name to store, and a stored name back into the path to open. A file
 * inside the datasheet folder loses the folder part, after both paths are brought to their long
 * forms so that a short 8.3 spelling still matches. Joining the folder and the name again gives
 * the file back.
 */
#include <cctype>
#include <vector>

#include "dalvery/datasheet_library.h"
#include "platform/kernel_files.h"
#include "platform/text_case.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The long form of a path, or the path as given when it does not exist.
std::string LongForm(const std::string& path) {
  const DWORD needed = GetLongPathNameA(path.c_str(), nullptr, 0);
  if (needed == 0) return path;
  std::vector<char> buffer(needed);
  const DWORD length = GetLongPathNameA(path.c_str(), buffer.data(), needed);
  // `needed` counts the NUL, but a successful call returns the length without it, so a result this
  // large means the path did not fit.
  if (length == 0 || length >= needed) return path;
  return std::string(buffer.data(), length);
}

}  // namespace

std::optional<std::string> MakeRelativeToFolder(const std::string& folder, const std::string& chosen) {
  const std::string base = LongForm(folder);
  const std::string path = LongForm(chosen);
  if (base.empty() || path.size() <= base.size()) return std::nullopt;
  if (!pl3::StartsWithNoCase(path, base)) return std::nullopt;
  // "D:\Sheets" holds "D:\Sheets\a.pdf", not "D:\Sheets2\a.pdf".
  if (!IsSeparator(base.back()) && !IsSeparator(path[base.size()])) return std::nullopt;
  std::size_t start = base.size();
  while (start < path.size() && IsSeparator(path[start])) ++start;
  return path.substr(start);
}

std::string DatasheetPathToOpen(const std::string& folder, const std::string& name) {
  // The cast matters: isalpha is undefined for a negative char.
  const bool drive = name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
  if (drive || (!name.empty() && IsSeparator(name[0]))) return name;
  return folder + "\\" + name;
}
