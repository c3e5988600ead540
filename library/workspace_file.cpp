// The workspace file's records, and saving and loading the project tree
// through them.
#include "library/workspace_file.h"

#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "app/core_utilities.h"
#include "app/document_save.h"
#include "app/ui_seams.h"
#include "library/project_tree.h"
#include "platform/commctrl.h"
#include "platform/file_checks.h"
#include "platform/kernel_files.h"
#include "platform/reset_hooks.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/path_helpers.h"
#include "store/safe_file.h"

namespace {

constexpr char kWorkspaceTag[kWorkspaceTagBytes] = "PL3WORKSPACE";

// Workspace files refused at load in this run: the exit's save would put an
// empty tree over what the user was told about.
std::vector<std::string>& RefusedWorkspaceFiles() {
  static std::vector<std::string> files;
  return files;
}
const bool gRefusedReset = pl3::RegisterGlobalReset([] { RefusedWorkspaceFiles().clear(); });
bool RefusedAtLoad(const char* path) {
  for (const std::string& refused : RefusedWorkspaceFiles())
    if (pl3::EqualsNoCase(refused, path)) return true;
  return false;
}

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

// The file begins with the tag and its NUL (letter case aside).
bool HasWorkspaceTag(const std::uint8_t* data, std::size_t size) {
  if (!data || size < kWorkspaceTagBytes || data[kWorkspaceTagBytes - 1] != 0) return false;
  return pl3::EqualsNoCase(std::string_view(reinterpret_cast<const char*>(data), kWorkspaceTagBytes - 1),
                           std::string_view(kWorkspaceTag, kWorkspaceTagBytes - 1));
}

}  // namespace

std::vector<WorkspaceRoot> ParseWorkspace(const std::uint8_t* data, std::size_t size) {
  std::vector<WorkspaceRoot> roots;
  if (!HasWorkspaceTag(data, size)) return roots;
  WorkspaceReader reader{data + kWorkspaceTagBytes, size - kWorkspaceTagBytes};
  // A container named again (in any spelling of a path to its file) joins
  // its first root: each is opened once, however often named. Host file
  // names are case-sensitive, so names that differ in case alone are two
  // containers when both files exist.
  std::unordered_map<std::string, std::size_t> rootOf;        // by the file's host path
  std::unordered_map<std::string, std::size_t> rootOfSpelling;  // by the path as written
  std::vector<std::unordered_set<std::string>> listed;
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
    auto spelling = rootOfSpelling.find(root.path);
    if (spelling == rootOfSpelling.end()) {
      const auto found = rootOf.try_emplace(pl3::HostPath(NetFS_FullPath(root.path.c_str())), roots.size()).first;
      spelling = rootOfSpelling.emplace(root.path, found->second).first;
      if (found->second == roots.size()) {
        roots.push_back({std::move(root.path), {}});
        listed.emplace_back();
      }
    }
    const std::size_t at = spelling->second;
    for (std::string& item : root.expanded)
      if (listed[at].insert(pl3::LowerCopy(item)).second) roots[at].expanded.push_back(std::move(item));
  }
  return roots;
}

std::vector<std::uint8_t> FormatWorkspace(const std::vector<WorkspaceRoot>& roots) {
  std::vector<std::uint8_t> out(kWorkspaceTag, kWorkspaceTag + kWorkspaceTagBytes);
  // A text over the cap would end the reading there and lose every root
  // after it: such a root, or such an item, is left out.
  auto fits = [](const std::string& text) { return std::strlen(text.c_str()) < kWorkspaceTextCap; };
  for (const WorkspaceRoot& root : roots) {
    if (!fits(root.path)) continue;
    std::vector<const std::string*> items;
    for (const std::string& item : root.expanded)
      if (fits(item)) items.push_back(&item);
    PutText(out, root.path);
    PutU32(out, static_cast<std::uint32_t>(items.size()));
    for (const std::string* item : items) PutText(out, *item);
  }
  return out;
}

// ---- The project tree ---------------------------------------------------------------------------

namespace {

// The tree-view control: the window itself, or the project window's tree.
HWND TreeControl(HWND treeWindow) {
  if (!treeWindow) return nullptr;
  char name[64] = {};
  GetClassNameA(treeWindow, name, sizeof name);
  if (pl3::EqualsNoCase(name, WC_TREEVIEWA)) return treeWindow;
  return ProjectTreeView();
}

// Every item below `parent` in tree order, depth first.
void CollectDescendants(HWND tree, HTREEITEM parent, std::vector<HTREEITEM>* out) {
  for (HTREEITEM child = TreeView_GetChild(tree, parent); child; child = TreeView_GetNextSibling(tree, child)) {
    out->push_back(child);
    CollectDescendants(tree, child, out);
  }
}

bool IsExpanded(HWND tree, HTREEITEM item) {
  TVITEM query{};
  query.mask = TVIF_STATE;
  query.hItem = item;
  query.stateMask = TVIS_EXPANDED;
  return TreeView_GetItem(tree, &query) && (query.state & TVIS_EXPANDED) != 0;
}

// Opens one root's container and adds it to the tree with the listed items
// expanded. A missing file or a refused open leaves the tree as it was.
void LoadWorkspaceRoot(HWND tree, const WorkspaceRoot& root) {
  if (root.path.empty() || !FileExists(root.path.c_str())) return;
  const std::vector<ContainerRecord*> before = FilingContainerRecords();
  ContainerRecord* container = FilingSystem_OpenContainer(root.path.c_str(), "Administrator", "");
  if (!container) return;
  // The store opens a container whose log-on it refused; such a root would
  // show a tree it cannot read.
  HTREEITEM item = nullptr;
  int found = 0;
  if (container->handle && container->handle->loggedIn) item = AddFileToWorkspace(container, &found, 0);
  if (!item) {
    CloseIfOpenedHere(container, before);
    return;
  }
  std::unordered_set<std::string> listed;
  for (const std::string& path : root.expanded) listed.insert(pl3::LowerCopy(path));
  std::vector<HTREEITEM> items{item};
  CollectDescendants(tree, item, &items);
  for (HTREEITEM each : items)
    if (listed.count(pl3::LowerCopy(GetTreeItemPath(tree, each)))) TreeView_Expand(tree, each, TVE_EXPAND);
}

}  // namespace

void SaveWorkspace(HWND treeWindow, const char* path) {
  HWND tree = TreeControl(treeWindow);
  if (!tree || !path || !*path || RefusedAtLoad(path)) return;
  std::vector<WorkspaceRoot> roots;
  for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item)) {
    const TreeItemRecord* record = TreeItemRecordOf(tree, item);
    if (!record || !record->container || !record->container->handle) continue;
    WorkspaceRoot root{record->container->handle->fullPath, {}};
    std::vector<HTREEITEM> items{item};
    CollectDescendants(tree, item, &items);
    for (HTREEITEM each : items)
      if (IsExpanded(tree, each)) root.expanded.push_back(GetTreeItemPath(tree, each));
    roots.push_back(std::move(root));
  }
  // The file is replaced only once the new one is whole: a failure keeps the
  // workspace saved before, and says which file and why.
  std::string error;
  if (!WriteBytesSafely(path, FormatWorkspace(roots), &error)) {
    const std::string text = FileFailureText("Unable to create file", path, WriteFailureText(GetLastError()));
    MessageBox(FrameWindow, text.c_str(), "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
  }
}

void LoadWorkspace(HWND treeWindow, const char* path) {
  HWND tree = TreeControl(treeWindow);
  if (!tree || !path || !*path) return;
  // Read only when it is a regular file within the bound; a missing one (the
  // first start) is no news, any other refusal names the file and why.
  std::string bytes;
  const pl3::FileCheck check = pl3::ReadRegularFile(path, kWorkspaceMaxFileBytes, bytes);
  if (!check) {
    if (check.problem != pl3::FileProblem::kMissing) {
      RefusedWorkspaceFiles().push_back(path);
      const std::string text = pl3::FileRefusal(path, check) + ". The workspace will not be saved over it.";
      MessageBox(FrameWindow, text.c_str(), "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
    }
    return;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  for (const WorkspaceRoot& root : ParseWorkspace(data, bytes.size())) LoadWorkspaceRoot(tree, root);
}

std::string WorkspaceFileRefusal(const char* path) {
  std::string bytes;
  const pl3::FileCheck check = pl3::ReadRegularFile(path ? path : "", kWorkspaceMaxFileBytes, bytes);
  if (!check) return pl3::FileRefusal(path ? path : "", check) + ".";
  if (HasWorkspaceTag(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) return {};
  return pl3::DisplayPath(path) +
         " is not a workspace file: it does not begin with \"PL3WORKSPACE\". A library or a project is added "
         "with \"Add library to workspace...\" or \"Add project to workspace...\".";
}

void LoadWorkspace(const char* path) { LoadWorkspace(ProjectTreeView(), path); }
void SaveWorkspace(const char* path) { SaveWorkspace(ProjectTreeView(), path); }
