// The workspace file's records, and saving and loading the project tree
// through them.
#include "library/workspace_file.h"

#include <cstring>

#include "platform/text_case.h"

namespace {

constexpr char kWorkspaceTag[kWorkspaceTagBytes] = "PL3WORKSPACE";

// Takes fields off the front of the file's bytes; every read says whether the
// bytes were there, and a failed read takes nothing.
struct WorkspaceReader {
  const std::uint8_t* data;
  std::size_t left;

  bool U32(std::uint32_t* out) {
    if (left < 4) return false;
    *out = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
           static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    data += 4;
    left -= 4;
    return true;
  }
  // A length-prefixed text; false for a length of 0, one past the bytes left
  // or over the cap, and for a text not ending in its NUL.
  bool Text(std::string* out) {
    std::uint32_t length = 0;
    if (!U32(&length)) return false;
    if (length == 0 || length > kWorkspaceTextCap || length > left) return false;
    if (data[length - 1] != 0) return false;
    const char* text = reinterpret_cast<const char*>(data);
    out->assign(text, std::strlen(text));
    data += length;
    left -= length;
    return true;
  }
};

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
  const std::size_t length = std::strlen(text.c_str());
  PutU32(out, static_cast<std::uint32_t>(length + 1));
  out.insert(out.end(), text.c_str(), text.c_str() + length + 1);
}

}  // namespace

std::vector<WorkspaceRoot> ParseWorkspace(const std::uint8_t* data, std::size_t size) {
  std::vector<WorkspaceRoot> roots;
  if (!data || size < kWorkspaceTagBytes) return roots;
  if (data[kWorkspaceTagBytes - 1] != 0 ||
      !pl3::EqualsNoCase(std::string_view(reinterpret_cast<const char*>(data), kWorkspaceTagBytes - 1),
                         std::string_view(kWorkspaceTag, kWorkspaceTagBytes - 1)))
    return roots;
  WorkspaceReader reader{data + kWorkspaceTagBytes, size - kWorkspaceTagBytes};
  while (reader.left > 0) {
    WorkspaceRoot root;
    std::uint32_t count = 0;
    if (!reader.Text(&root.path) || !reader.U32(&count)) break;
    bool whole = true;
    for (std::uint32_t i = 0; i < count && whole; ++i) {
      std::string item;
      whole = reader.Text(&item);
      if (whole) root.expanded.push_back(std::move(item));
    }
    if (!whole) break;
    roots.push_back(std::move(root));
  }
  return roots;
}

std::vector<std::uint8_t> FormatWorkspace(const std::vector<WorkspaceRoot>& roots) {
  std::vector<std::uint8_t> out(kWorkspaceTag, kWorkspaceTag + kWorkspaceTagBytes);
  for (const WorkspaceRoot& root : roots) {
    PutText(out, root.path);
    PutU32(out, static_cast<std::uint32_t>(root.expanded.size()));
    for (const std::string& item : root.expanded) PutText(out, item);
  }
  return out;
}
