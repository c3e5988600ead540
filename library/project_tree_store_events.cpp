// What the project tree does when the store tells its clients of a change
// in a container: an entry made, removed or renamed by another window.
#include <cstring>
#include <string>
#include <vector>

#include "library/project_tree_internal.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "platform/text_case.h"

namespace {

// The notification: the request header (client identity at 8, handle at 24),
// the kind at 28, the entry path at 32 and, when renamed, the new path after
// the path field.
constexpr std::size_t kIdentityAt = 8;
constexpr std::size_t kHandleAt = 24;
constexpr std::size_t kPathAt = 32;
constexpr std::size_t kNewPathAt = kPathAt + kRequestPathSize;
constexpr std::size_t kNewPathSize = 256;

std::string TextAt(const std::vector<std::uint8_t>& request, std::size_t at, std::size_t size) {
  if (request.size() <= at) return {};
  const std::size_t room = std::min(size, request.size() - at);
  const char* text = reinterpret_cast<const char*>(request.data() + at);
  return std::string(text, strnlen(text, room));
}

// The root item of the container the notification names.
HTREEITEM RootOf(HWND tree, const std::vector<std::uint8_t>& request) {
  if (!tree || request.size() < kPathAt) return nullptr;
  std::uint32_t handleNumber = 0;
  std::memcpy(&handleNumber, request.data() + kHandleAt, 4);
  for (HTREEITEM root = TreeView_GetRoot(tree); root; root = TreeView_GetNextSibling(tree, root)) {
    const TreeItemRecord* record = TreeItemRecordOf(tree, root);
    const NetFSHandle* handle = record && record->container ? record->container->handle : nullptr;
    if (handle && handle->handleNumber == handleNumber &&
        std::memcmp(&handle->serverIdentity, request.data() + kIdentityAt, sizeof(UUID)) == 0)
      return root;
  }
  return nullptr;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t end = path.find('\\', at);
    const std::size_t stop = end == std::string::npos ? path.size() : end;
    if (stop > at) names.push_back(path.substr(at, stop - at));
    at = stop + 1;
  }
  return names;
}

// The item of the first `count` components under the root, or null.
HTREEITEM Walk(HWND tree, HTREEITEM root, const std::vector<std::string>& names, std::size_t count) {
  HTREEITEM item = root;
  for (std::size_t i = 0; i < count && item; ++i) item = FindChildByEntryName(tree, item, names[i].c_str());
  return item;
}

// An entry made: an item under its parent unless one of that name is there.
// The streams inside an item are not shown.
void AddEntry(const std::vector<std::uint8_t>& request) {
  HWND tree = ProjectTreeView();
  HTREEITEM root = RootOf(tree, request);
  const std::vector<std::string> names = Components(TextAt(request, kPathAt, kRequestPathSize));
  if (!root || names.empty()) return;
  HTREEITEM parent = Walk(tree, root, names, names.size() - 1);
  const TreeItemRecord* parentRecord = TreeItemRecordOf(tree, parent);
  if (!parentRecord || (parentRecord->entryName && !EntryTypeOf(parentRecord->entryName).empty())) return;
  if (FindChildByEntryName(tree, parent, names.back().c_str())) return;
  if (pl3::EqualsNoCase(EntryTypeOf(names.back().c_str()), "system")) return;
  InsertEntryItem(tree, parent, parentRecord->container, names.back().c_str(), 1);
}

}  // namespace

void ProjectTreeNotifyKind1(const std::vector<std::uint8_t>& request) { AddEntry(request); }

void ProjectTreeNotifyKind2(const std::vector<std::uint8_t>& request) {
  HWND tree = ProjectTreeView();
  HTREEITEM root = RootOf(tree, request);
  const std::vector<std::string> names = Components(TextAt(request, kPathAt, kRequestPathSize));
  if (!root || names.empty()) return;
  HTREEITEM item = Walk(tree, root, names, names.size());
  if (!item) return;
  HTREEITEM parent = TreeView_GetParent(tree, item);
  TreeView_DeleteItem(tree, item);
  if (parent && !TreeView_GetChild(tree, parent)) SetTreeItemChildren(tree, parent, false);
}

void ProjectTreeNotifyKind3(const std::vector<std::uint8_t>& request) { AddEntry(request); }

void ProjectTreeNotifyKind4(const std::vector<std::uint8_t>& request) {
  HWND tree = ProjectTreeView();
  HTREEITEM root = RootOf(tree, request);
  const std::vector<std::string> names = Components(TextAt(request, kPathAt, kRequestPathSize));
  const std::vector<std::string> newNames = Components(TextAt(request, kNewPathAt, kNewPathSize));
  if (!root || names.empty() || newNames.empty()) return;
  if (HTREEITEM item = Walk(tree, root, names, names.size()))
    RenameTreeItemRecord(tree, item, newNames.back().c_str());
}
