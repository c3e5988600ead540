// What the project tree does for its user: opening an item in its editor,
// the context commands, renaming, new folders and deleting entries.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core_utilities.h"
#include "app/document_open.h"
#include "library/entry_names.h"
#include "library/project_tree_internal.h"
#include "library/workspace_file.h"
#include "platform/commctrl.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"

namespace {

// Carries out the tree's commands, with RunProjectTreeCommand choosing the helper by command
// number. Opening, renaming, deleting and creating share one path: the item's record leads to its
// container's handle, and GetTreeItemPath gives the entry's path inside it. The store is changed
// first, and the tree follows only once that has succeeded. Roots have no entryName, which is how
// open, rename and delete tell them apart and refuse them. The tree, description box and project
// window are taken from the shared gProjectTree.
constexpr const char* kNoNewFolder = "Unable to create a directory named New Folder (1..100)\n";

void Warn(const char* text) {
  MessageBox(gProjectTree.window, text, "Pelmora3", MB_OK | MB_ICONEXCLAMATION);
}

// Null for a missing record as well as for one without a container, so callers can test the handle
// alone before using the store.
NetFSHandle* HandleOf(const TreeItemRecord* record) {
  return record && record->container ? record->container->handle : nullptr;
}

// The folder path ("\" or "\a\b\") that holds an item's children.
std::string FolderPathOf(HWND tree, HTREEITEM item) { return GetTreeItemPath(tree, item) + "\\"; }

// The message a store result of a rename shows; null for none.
const char* RenameFailureText(std::uint32_t error) {
  switch (error) {
    case kNetfsPathNotFound: return "Source file could not be found";
    case kNetfsAccessDenied: return kNoFolderRights;
    case kNetfsPathBusy: return "Source file is open, you cannot rename open files";
    case kNetfsNameExists: return "Target filename already exists";
    default: return nullptr;
  }
}

// The open-file dialog for containers, with the filter preselected (2
// projects, 3 libraries); the container opened and added.
void AddContainerByDialog(HWND window, DWORD filterIndex) {
  // Must start out empty, because the dialog reads this buffer as the initial file name before
  // writing the choice into it.
  char file[kOpenPathSize] = {};
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = window;
  // Labels and patterns alternate, each ended by a NUL. The literal's own terminator supplies the
  // second NUL that closes the list.
  ofn.lpstrFilter =
      "PL3 Files (*.P3P, *.P3L)\0*.P3P;*.P3L\0PL3 Projects (*.P3P)\0*.P3P\0PL3 Libraries (*.P3L)\0*.P3L\0";
  ofn.nFilterIndex = filterIndex;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  // Cancelling ends here without a message.
  if (!GetOpenFileName(&ofn)) return;
  ContainerRecord* container = FilingSystem_OpenContainer(file, "Administrator", "");
  if (!container) {
    Warn(FileFailureText("Unable to open file", file, NetFS_GetLastErrorText()).c_str());
    return;
  }
  int found = 0;
  AddFileToWorkspace(container, &found, 1);
}

// "Load workspace..." (open) and "Save workspace..." (save) ask for a
// "*.p3w" with the frame disabled; true with the path in `file`.
bool AskWorkspaceFile(HWND window, bool save, char* file, DWORD size) {
  // The buffer in `file` is input as well as output, so it must hold a terminated string on entry;
  // both callers pass it zeroed.
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = window;
  ofn.lpstrFilter = "PL3 Workspace (*.P3W)\0*.P3W\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = size;
  // Only saving completes a bare name: "job" becomes "job.p3w". Opening demands an existing file
  // instead, and saving asks before it overwrites one.
  ofn.lpstrDefExt = save ? "p3w" : nullptr;
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  if (FrameWindow) EnableWindow(FrameWindow, FALSE);
  const BOOL chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
  // The frame is enabled again whatever the answer was; an early return before this line would
  // leave it locked.
  if (FrameWindow) EnableWindow(FrameWindow, TRUE);
  return chosen != FALSE;
}

void LoadWorkspaceByDialog(HWND window) {
  char file[kOpenPathSize] = {};
  if (!AskWorkspaceFile(window, false, file, sizeof file)) return;
  // A file that is no workspace would leave an empty tree: the tree stays
  // as it is, and the box says which file and why.
  const std::string refusal = WorkspaceFileRefusal(file);
  if (!refusal.empty()) {
    Warn(refusal.c_str());
    return;
  }
  ClearProjectTree();
  LoadWorkspace(window, file);
}

void SaveWorkspaceByDialog(HWND window) {
  char file[kOpenPathSize] = {};
  if (AskWorkspaceFile(window, true, file, sizeof file)) SaveWorkspace(window, file);
}

void RemoveFromWorkspace(HWND tree, HTREEITEM item) {
  // Any item of a container will do: the climb to the root takes the whole container out of the
  // tree. No entry is deleted from the store here.
  HTREEITEM root = TreeRootOf(tree, item);
  if (!root) return;
  TreeView_DeleteItem(tree, root);
  // While another container remains, the description and preview are left alone. They are cleared
  // only when the last root has gone.
  if (TreeView_GetRoot(tree)) return;
  if (gProjectTree.description) {
    SetWindowTextA(gProjectTree.description, "");
    EnableWindow(gProjectTree.description, FALSE);
  }
  DropTreePreview();
  InvalidateRect(gProjectTree.window, nullptr, TRUE);
}

}  // namespace

void OpenTreeItem(HWND tree, HTREEITEM item) {
  const TreeItemRecord* record = TreeItemRecordOf(tree, item);
  NetFSHandle* handle = HandleOf(record);
  if (!record || !record->entryName || !handle) return;
  const std::uint16_t code = ItemTypeCodeFromName(EntryTypeOf(record->entryName).c_str());
  // An entry type that has no open command is passed over without a message.
  if (!OpenCommandOfType(code)) return;
  // A copy of its own, so the text stays valid even if the open command changes the handle.
  const std::string container = handle->fullPath;
  const std::string path = GetTreeItemPath(tree, item);
  HWND made = reinterpret_cast<HWND>(SendOpenCommand(FrameWindow, container.c_str(), path.c_str(), code));
  // When the command returns no window, the active MDI child is remembered instead; openedWindow
  // can still be null if there is none.
  if (!made && MDIClientWindow)
    made = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
  gProjectTree.openedWindow = made;
}

bool RenameTreeItem(HWND tree, HTREEITEM item, const char* newText) {
  TreeItemRecord* record = TreeItemRecordOf(tree, item);
  NetFSHandle* handle = HandleOf(record);
  // A label edit that was cancelled comes with a null text and is refused without a message.
  if (!record || !record->entryName || !handle || !newText) return false;
  if (std::strpbrk(newText, kBadNameCharacters)) {
    Warn(kBadNameMessage);
    return false;
  }
  const std::string type = EntryTypeOf(record->entryName);
  // The user edits the name without its type, so the type is put back: "Main" typed over "Old?pcb"
  // gives "Main?pcb". An entry without a type takes the text as it is.
  const std::string entryName = type.empty() ? std::string(newText) : std::string(newText) + "?" + type;
  // The limit includes the terminating NUL, so the longest name accepted has kEntryNameSize - 1
  // characters, type included.
  if (entryName.size() >= kEntryNameSize) {
    MessageBeep(MB_ICONEXCLAMATION);
    return false;
  }
  const std::string oldPath = GetTreeItemPath(tree, item);
  if (ContainsLinkFile(handle, oldPath.c_str())) {
    Warn("This file or this directory has a linked file, you cannot rename it.");
    return false;
  }
  NetFS_Rename(handle, oldPath.c_str(), entryName.c_str());
  // Success is judged by the last error and not by the return value, so no other store call may
  // come between these two lines.
  const std::uint32_t error = NetFS_GetLastError();
  if (error == kNetfsOk) {
    // The record changes only after the store has accepted the name; otherwise GetTreeItemPath
    // would build a path to an entry that does not exist.
    RenameTreeItemRecord(tree, item, entryName.c_str());
    return true;
  }
  if (const char* text = RenameFailureText(error)) Warn(text);
  return false;
}

HTREEITEM CreateTreeFolder(HWND tree, HTREEITEM parent) {
  TreeItemRecord* record = TreeItemRecordOf(tree, parent);
  NetFSHandle* handle = HandleOf(record);
  if (!handle) return nullptr;
  const std::string folder = FolderPathOf(tree, parent);
  std::string name;
  bool created = false;
  // Up to 101 names are tried: the plain one, then 1 to 100. With "New Folder" and "New Folder
  // (1)" taken, the third pass creates "New Folder (2)".
  for (int n = 0; n <= 100 && !created; ++n) {
    char text[64];
    if (n == 0) std::snprintf(text, sizeof text, "New Folder");
    else std::snprintf(text, sizeof text, "New Folder (%d)", n);
    name = text;
    created = NetFS_CreateDirectory(handle, (folder + name).c_str()) != 0;
    // Missing rights would stop the other names too, so this error ends the search, while other
    // errors move on to the next number.
    if (!created && NetFS_GetLastError() == kNetfsAccessDenied) {
      Warn(kNoFolderRights);
      return nullptr;
    }
  }
  if (!created) {
    Warn(kNoNewFolder);
    return nullptr;
  }
  // The store may already have told the tree of the new folder.
  HTREEITEM item = FindChildByEntryName(tree, parent, name.c_str());
  if (!item) item = InsertEntryItem(tree, parent, record->container, name.c_str(), 1);
  TreeView_Expand(tree, parent, TVE_EXPAND);
  return item;
}

bool DeleteTreeItemEntry(HWND tree, HTREEITEM item) {
  const TreeItemRecord* record = TreeItemRecordOf(tree, item);
  NetFSHandle* handle = HandleOf(record);
  if (!record || !record->entryName || !handle) return false;  // roots are removed, not deleted
  // The question names what goes: the item, or the folder with what it
  // holds, not the container's file, which stays.
  const std::string question = DeleteEntryQuestion("Do you really want to delete the file?", record->entryName,
                                                    (record->flags & 1) != 0);
  if (MessageBox(gProjectTree.window, question.c_str(), "Pelmora3", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  const std::string path = GetTreeItemPath(tree, item);
  if (ContainsLinkFile(handle, path.c_str())) {
    Warn("Linked objects below, unable to delete");
    return false;
  }
  // Copied now because the record may be freed with its item during the deletion, and the failure
  // message still needs the name. The parent is fetched early for the same reason.
  const std::string name = record->displayName ? record->displayName : "";
  HTREEITEM parent = TreeView_GetParent(tree, item);
  if (!NetFS_DeleteEntry(handle, path.c_str())) {
    // Read right after the failed call, before another store call can replace it.
    const std::uint32_t error = NetFS_GetLastError();
    if (error == kNetfsOpenForEditing || error == kNetfsPathBusy) {
      Warn("File is open, unable to delete");
    } else {
      char text[kEntryNameSize + 64];
      std::snprintf(text, sizeof text, "Unable to delete %s (error %u)", name.c_str(), static_cast<unsigned>(error));
      Warn(text);
    }
    return false;
  }
  // The store's notification may have taken the item out already.
  if (TreeItemRecordOf(tree, item)) TreeView_DeleteItem(tree, item);
  // Once the last child has gone, the parent is marked as having no children.
  if (parent && !TreeView_GetChild(tree, parent)) SetTreeItemChildren(tree, parent, false);
  return true;
}

void RunProjectTreeCommand(HWND window, UINT command, HTREEITEM item) {
  HWND tree = gProjectTree.tree;
  switch (command) {
    case 2468:
      RemoveFromWorkspace(tree, item);
      return;
    case 2469:
      // A root has no parent and is not deleted; taking a container out is the work of
      // RemoveFromWorkspace.
      if (item && TreeView_GetParent(tree, item)) DeleteTreeItemEntry(tree, item);
      return;
    case 2470:
      if (item) {
        // The tree must have the focus before a label edit can begin.
        SetFocus(tree);
        TreeView_EditLabel(tree, item);
      }
      return;
    case 2477:
      // The new folder goes directly under the container's root, even when the chosen item is a
      // folder deeper down.
      if (HTREEITEM root = TreeRootOf(tree, item)) CreateTreeFolder(tree, root);
      return;
    case 2472:
      LoadWorkspaceByDialog(window);
      return;
    case 2473:
      SaveWorkspaceByDialog(window);
      return;
    case 2488:
      AddContainerByDialog(window, 2);
      return;
    case 2489:
      AddContainerByDialog(window, 3);
      return;
    default:
      return;
  }
}
