// The project tree: the "Workspace" pane's window (class "PROJECTCLASS")
// with a tree view over the open project (.p3p) and library (.p3l)
// containers, a description box and a preview below it. Each container is a
// root item; its folders and items follow the container's directory.
#pragma once
#include <cstdint>
#include <string>

#include "platform/commctrl.h"
#include "platform/win_types.h"

struct ContainerRecord;

// One per tree item, in the item's lParam; freed when the item is deleted.
struct TreeItemRecord {
  char* entryName;             // "name?type" (a folder: the name); null for a root
  char* displayName;           // the name part; a root: the file name with its extension
  ContainerRecord* container;  // the container the item lives in
  std::uint32_t flags;         // bit 0: a directory (folders and items)
};

extern HWND ProjectWindow;  // the "PROJECTCLASS" window (app/win_main.cpp)

// The tree-view control of the project window, or null.
HWND ProjectTreeView();
ATOM RegisterProjectWindowClass(HINSTANCE instance);
// Creates the project window under the frame (declared in app/ui_seams.h).
HWND CreateProjectWindow();

// The root item of the container, adding it (filled from the container's
// directory, expanded when asked, selected) when there is none; `found` gets
// 1 when the root was there already. Null without a tree.
HTREEITEM AddFileToWorkspace(ContainerRecord* container, int* found, int expand);
// Image index of an entry type ("pcb") or a file extension (".p3p"), any
// letter case; 0 for unknown types.
int TreeImageForType(const char* typeOrExtension);
// Adds the entries of the container's folder `path` ("\" or "\sub\") under
// `parent`, folders recursively; "system" entries are left out.
void FillTreeFromDirectory(HWND tree, HTREEITEM parent, ContainerRecord* container, const char* path);
// "\folder\name?type" of an item inside its container; "" for a root.
std::string GetTreeItemPath(HWND tree, HTREEITEM item);
TreeItemRecord* TreeItemRecordOf(HWND tree, HTREEITEM item);
// Opens the item in its editor through the frame's open command.
void OpenTreeItem(HWND tree, HTREEITEM item);
// Replaces an item's entry name and display name with those of `entryName`.
void RenameTreeItemRecord(HWND tree, HTREEITEM item, const char* entryName);
// Selects the item of an item path ("\folder\name?type") of the container.
HTREEITEM SelectTreeItemForPath(ContainerRecord* container, const char* itemPath);
// The root item of a container, or null.
HTREEITEM FindContainerRoot(HWND tree, const ContainerRecord* container);
// The child of `parent` whose entry name is `entryName` (any case), or null.
HTREEITEM FindChildByEntryName(HWND tree, HTREEITEM parent, const char* entryName);

// Deletes every item of the tree (declared in app/ui_seams.h).
void ClearProjectTree();
// Adds an opened container (a ContainerRecord) to the tree (app/ui_seams.h).
void AddContainerToProjectTree(void* container);
