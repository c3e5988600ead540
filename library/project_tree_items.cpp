// The project tree's items: their records, the images by type, filling a
// root from its container's directory, the paths of items and the lookups
// by container and entry name.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "library/project_tree_internal.h"
#include "platform/text_case.h"
#include "store/container_store.h"
#include "store/document_filing.h"

// Builds the project tree's items and finds them again. Each item's lParam holds a heap
// TreeItemRecord: a root stands for a container and has a null entryName, while the items below it
// keep the entry name from the container's directory. AddFileToWorkspace inserts a root, counts a
// use of its container and fills in the directory below; the lookups then go from item to path or
// from path to item by comparing entry names. They depend on gProjectTree.tree, which
// CreateProjectWindow sets. Records are given up when the tree view reports an item's deletion, so
// removing items through the tree view is enough.
ProjectTreeGlobals gProjectTree;

namespace {

// Types and extensions by image index; index 2 and 3 are the folders.
struct TypeImage {
  const char* type;
  int image;
};
// Names without a dot are matched against entry types, those with a dot against file extensions.
// The numbers are positions in the image list MakeTreeImages builds from kTreeIcons, so the two
// tables must change together.
constexpr TypeImage kTypeImages[] = {
    {"pcb", 0},     {"schematic", 1},  {".p3p", 4},         {"shape", 5},          {"padstack", 6},
    {"pcbsymbol", 7}, {"schematicsymbol", 8}, {"package", 9}, {"functiontable", 10}, {".p3l", 11},
};

std::string NamePartOf(const char* entryName) {
  std::string name, type;
  SplitNameAndType(entryName ? entryName : "", &name, &type);
  return name;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Keeps the dot, as the extensions in kTypeImages have it: "board.p3p" gives ".p3p", and a name
// without a dot gives an empty string.
std::string ExtensionOf(const std::string& fileName) {
  const std::size_t dot = fileName.find_last_of('.');
  return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

// Inserts the record's item sorted under the parent; the record is freed
// when that fails.
HTREEITEM InsertRecordItem(HWND tree, HTREEITEM parent, TreeItemRecord* record, int image) {
  // A record that could not be allocated ends here, so callers may pass the result of
  // NewTreeItemRecord on unchecked.
  if (!record) return nullptr;
  TVINSERTSTRUCT insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_SORT;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = record->displayName;
  insert.item.iImage = insert.item.iSelectedImage = image;
  // From here the item owns the record, and ItemDeleted frees it on TVN_DELETEITEM. A failed
  // insert brings no such notification, hence the release below.
  insert.item.lParam = reinterpret_cast<LPARAM>(record);
  HTREEITEM item = TreeView_InsertItem(tree, &insert);
  if (!item) FreeTreeItemRecord(record);
  return item;
}

}  // namespace

// Both names are copied, so the caller keeps its own strings. A null entryName marks a root, and
// the rest of the tree code tells roots by it.
TreeItemRecord* NewTreeItemRecord(const char* entryName, const char* displayName, ContainerRecord* container,
                                  std::uint32_t flags) {
  auto* record = static_cast<TreeItemRecord*>(std::calloc(1, sizeof(TreeItemRecord)));
  if (!record) return nullptr;
  record->entryName = DuplicateString(entryName);
  record->displayName = DuplicateString(displayName);
  record->container = container;
  record->flags = flags;
  return record;
}

// Leaves the container alone: the use a root holds on it is given back in ItemDeleted.
void FreeTreeItemRecord(TreeItemRecord* record) {
  if (!record) return;
  std::free(record->entryName);
  std::free(record->displayName);
  std::free(record);
}

std::string EntryTypeOf(const char* entryName) {
  std::string name, type;
  SplitNameAndType(entryName ? entryName : "", &name, &type);
  return type;
}

// Case is ignored. A null or unknown name gets image 0, the same one as "pcb".
int TreeImageForType(const char* typeOrExtension) {
  if (!typeOrExtension) return 0;
  for (const TypeImage& t : kTypeImages)
    if (pl3::EqualsNoCase(t.type, typeOrExtension)) return t.image;
  return 0;
}

HWND ProjectTreeView() { return gProjectTree.tree; }

// Gives null for a null tree or item, so lookups can be chained without checks between them. The
// record still belongs to the item and must not be kept past its deletion.
TreeItemRecord* TreeItemRecordOf(HWND tree, HTREEITEM item) {
  if (!tree || !item) return nullptr;
  TVITEM tv{};
  tv.mask = TVIF_PARAM | TVIF_HANDLE;
  tv.hItem = item;
  if (!TreeView_GetItem(tree, &tv)) return nullptr;
  return reinterpret_cast<TreeItemRecord*>(tv.lParam);
}

void SetTreeItemChildren(HWND tree, HTREEITEM item, bool children) {
  TVITEM tv{};
  tv.mask = TVIF_CHILDREN | TVIF_HANDLE;
  tv.hItem = item;
  tv.cChildren = children ? 1 : 0;
  TreeView_SetItem(tree, &tv);
}

namespace {

// An entry's item, its parent's children flag left to the caller.
HTREEITEM InsertEntryItemOnly(HWND tree, HTREEITEM parent, ContainerRecord* container, const char* entryName,
                              std::uint32_t flags) {
  std::string display, type;
  SplitNameAndType(entryName ? entryName : "", &display, &type);
  // Only a directory without a type is a folder. "amp?schematic" is labelled "amp" and gets image
  // 1, even when its directory flag is set.
  const bool folder = (flags & 1) && type.empty();
  TreeItemRecord* record = NewTreeItemRecord(entryName, display.c_str(), container, flags & 1);
  return InsertRecordItem(tree, parent, record, folder ? kTreeImageFolder : TreeImageForType(type.c_str()));
}

}  // namespace

HTREEITEM InsertEntryItem(HWND tree, HTREEITEM parent, ContainerRecord* container, const char* entryName,
                          std::uint32_t flags) {
  HTREEITEM item = InsertEntryItemOnly(tree, parent, container, entryName, flags);
  if (item) SetTreeItemChildren(tree, parent, true);
  return item;
}

// The path must end in a backslash, because child paths are made by appending to it: "\" and "lib"
// give "\lib\" for the next level down.
void FillTreeFromDirectory(HWND tree, HTREEITEM parent, ContainerRecord* container, const char* path) {
  if (!tree || !parent || !container || !container->handle || !path) return;
  auto listing = NetFS_ListDirectory(container->handle, path);
  if (!listing || listing->content.size() < 4) return;
  const std::uint32_t count = listing->Count();
  // Handed to the sorted insert last name first: each then goes in at the
  // front after one comparison instead of after all its siblings.
  std::vector<const DirectoryEntry*> entries;
  entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) entries.push_back(&listing->Entry(i));
  // Compares only the part before the question mark, which is the label TVI_SORT orders by. The
  // pointers are borrowed from the listing, which stays alive until the loop below is done.
  std::stable_sort(entries.begin(), entries.end(), [](const DirectoryEntry* a, const DirectoryEntry* b) {
    const std::string_view x = EntryName(*a), y = EntryName(*b);
    return pl3::CompareNoCase(x.substr(0, x.find('?')), y.substr(0, y.find('?'))) > 0;
  });
  bool any = false;
  for (const DirectoryEntry* e : entries) {
    const DirectoryEntry& entry = *e;
    const std::string name(EntryName(entry));
    if (name.empty() || pl3::EqualsNoCase(EntryTypeOf(name.c_str()), "system")) continue;
    HTREEITEM item = InsertEntryItemOnly(tree, parent, container, name.c_str(), entry.flags);
    any = any || item;
    // Goes down into plain folders only. A typed directory such as "amp?schematic" is an item, and
    // the streams inside it are not shown.
    if (item && (entry.flags & 1) && name.find('?') == std::string::npos) FillTreeFromDirectory(tree, item, container, (path + name + "\\").c_str());
  }
  // Marked once for the whole folder: a message per entry costs more than the entries.
  if (any) SetTreeItemChildren(tree, parent, true);
}

HTREEITEM TreeRootOf(HWND tree, HTREEITEM item) {
  while (item) {
    HTREEITEM parent = TreeView_GetParent(tree, item);
    if (!parent) return item;
    item = parent;
  }
  return nullptr;
}

// Collects names from the item upwards and joins them in reverse, so "amp?schematic" in the folder
// "lib" gives "\lib\amp?schematic". A root gives an empty path.
std::string GetTreeItemPath(HWND tree, HTREEITEM item) {
  std::vector<std::string> names;
  for (; item; item = TreeView_GetParent(tree, item)) {
    const TreeItemRecord* record = TreeItemRecordOf(tree, item);
    if (!record || !record->entryName) break;  // the root
    names.emplace_back(record->entryName);
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += "\\" + *it;
  return path;
}

// Compares record pointers, not file paths, and looks at the top level only.
HTREEITEM FindContainerRoot(HWND tree, const ContainerRecord* container) {
  if (!tree || !container) return nullptr;
  for (HTREEITEM root = TreeView_GetRoot(tree); root; root = TreeView_GetNextSibling(tree, root)) {
    const TreeItemRecord* record = TreeItemRecordOf(tree, root);
    if (record && record->container == container) return root;
  }
  return nullptr;
}

// Looks at direct children only and compares the whole entry name, type included: "amp?pcb" and
// "amp?schematic" are different entries though both show as "amp".
HTREEITEM FindChildByEntryName(HWND tree, HTREEITEM parent, const char* entryName) {
  if (!tree || !parent || !entryName) return nullptr;
  for (HTREEITEM child = TreeView_GetChild(tree, parent); child; child = TreeView_GetNextSibling(tree, child)) {
    const TreeItemRecord* record = TreeItemRecordOf(tree, child);
    if (record && record->entryName && pl3::EqualsNoCase(record->entryName, entryName)) return child;
  }
  return nullptr;
}

HTREEITEM AddFileToWorkspace(ContainerRecord* container, int* found, int expand) {
  if (found) *found = 0;
  HWND tree = gProjectTree.tree;
  if (!tree || !container || !container->handle) return nullptr;
  // A container already in the tree keeps its one root. It is neither filled again, expanded nor
  // selected, and its use count stays as it is.
  if (HTREEITEM root = FindContainerRoot(tree, container)) {
    if (found) *found = 1;
    return root;
  }
  const std::string fileName = FileNameOf(container->handle->fullPath);
  TreeItemRecord* record = NewTreeItemRecord(nullptr, fileName.c_str(), container, 1);
  HTREEITEM root = InsertRecordItem(tree, TVI_ROOT, record, TreeImageForType(ExtensionOf(fileName).c_str()));
  if (!root) return nullptr;
  // The root's own use of the container, taken only once the item exists. ItemDeleted takes it off
  // again, so the two must stay paired.
  ++container->useCount;
  FillTreeFromDirectory(tree, root, container, "\\");
  if (expand) TreeView_Expand(tree, root, TVE_EXPAND);
  // Selecting sends TVN_SELCHANGED, which saves a pending description before the box is cleared
  // and disabled for the root.
  TreeView_SelectItem(tree, root);
  return root;
}

// The record itself stays in place, so the item's lParam remains valid. Items below need no
// change, since GetTreeItemPath reads the names afresh each time.
void RenameTreeItemRecord(HWND tree, HTREEITEM item, const char* entryName) {
  TreeItemRecord* record = TreeItemRecordOf(tree, item);
  if (!record || !entryName) return;
  std::free(record->entryName);
  std::free(record->displayName);
  record->entryName = DuplicateString(entryName);
  record->displayName = DuplicateString(NamePartOf(entryName).c_str());
  TVITEM tv{};
  tv.mask = TVIF_TEXT | TVIF_HANDLE;
  tv.hItem = item;
  tv.pszText = record->displayName;
  TreeView_SetItem(tree, &tv);
}

// Walks one component at a time: in "\lib\amp?schematic" it takes "lib" from position 1 up to the
// backslash at 4, then the rest. An empty path selects the root; a component that is not found
// returns null and leaves the selection as it was.
HTREEITEM SelectTreeItemForPath(ContainerRecord* container, const char* itemPath) {
  HWND tree = gProjectTree.tree;
  HTREEITEM item = FindContainerRoot(tree, container);
  if (!item || !itemPath) return nullptr;
  const std::string path = itemPath;
  std::size_t at = 0;
  while (item && at < path.size()) {
    if (path[at] == '\\') {
      ++at;
      continue;
    }
    const std::size_t end = path.find('\\', at);
    const std::string name = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
    item = FindChildByEntryName(tree, item, name.c_str());
    at = end == std::string::npos ? path.size() : end;
  }
  if (item) TreeView_SelectItem(tree, item);
  return item;
}

// The tree view sends TVN_DELETEITEM for the items it drops, and that is where their records are
// freed and the containers closed.
void ClearProjectTree() {
  if (gProjectTree.tree) TreeView_DeleteAllItems(gProjectTree.tree);
}

// The pointer must be a ContainerRecord, as the cast checks nothing. A newly added root is shown
// expanded.
void AddContainerToProjectTree(void* container) {
  int found = 0;
  AddFileToWorkspace(static_cast<ContainerRecord*>(container), &found, 1);
}
