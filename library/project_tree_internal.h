// The project tree's own state and the helpers its files share.
#pragma once
#include <string>

#include "library/project_tree.h"
#include "platform/gdi.h"
#include "platform/image_files.h"

struct ContainerRecord;

// Image indexes of folders.
constexpr int kTreeImageFolder = 2;
constexpr int kTreeImageOpenFolder = 3;

struct ProjectTreeGlobals {
  HWND window = nullptr;
  HWND tree = nullptr;
  HWND description = nullptr;
  HIMAGELIST images = nullptr;
  // The selected item's "bitmap" stream, decoded; empty when none.
  pl3::DecodedPng preview;
  // The description as read for the selected item, and what the box showed
  // when it took the focus, with the item it belongs to.
  std::string descriptionText;
  std::string rememberedPath;
  ContainerRecord* rememberedContainer = nullptr;
  std::string rememberedText;
  bool rememberedValid = false;
  // Dragging an item, or the band above the description box.
  bool dragging = false;
  HTREEITEM dragItem = nullptr;
  HIMAGELIST dragImage = nullptr;
  bool bandDragging = false;
  POINT dragStart{};
  int bandStartSize = 0;
  int quickViewSize = 200;
  // The window an item was opened into: it gets the focus back once.
  HWND openedWindow = nullptr;
};
extern ProjectTreeGlobals gProjectTree;

// A new heap record; FreeTreeItemRecord releases it.
TreeItemRecord* NewTreeItemRecord(const char* entryName, const char* displayName, ContainerRecord* container,
                                  std::uint32_t flags);
void FreeTreeItemRecord(TreeItemRecord* record);
// Inserts an item for a directory entry under `parent` (sorted) and marks the
// parent as having children.
HTREEITEM InsertEntryItem(HWND tree, HTREEITEM parent, ContainerRecord* container, const char* entryName,
                          std::uint32_t flags);
// The type after the question mark of an entry name, "" for a folder.
std::string EntryTypeOf(const char* entryName);
// The root item an item sits under (the item itself for a root).
HTREEITEM TreeRootOf(HWND tree, HTREEITEM item);
// Sets or clears an item's children flag.
void SetTreeItemChildren(HWND tree, HTREEITEM item, bool children);

// WM_NOTIFY from the tree view.
LRESULT ProjectTreeNotify(HWND window, NMHDR* header);
// The context commands of the tree menu, for the item they were chosen on.
void RunProjectTreeCommand(HWND window, UINT command, HTREEITEM item);
// Rename at the end of a label edit; true accepts the new label.
bool RenameTreeItem(HWND tree, HTREEITEM item, const char* newText);
// A new folder at the top of the item's container; the new item or null.
HTREEITEM CreateTreeFolder(HWND tree, HTREEITEM root);
// Delete of an inner item after the question; true when it went.
bool DeleteTreeItemEntry(HWND tree, HTREEITEM item);

// Dragging items onto editor views (mouse messages of the project window).
void BeginTreeItemDrag(HWND window, const NMTREEVIEW* info);
void MoveTreeItemDrag(HWND window, POINT client);
void EndTreeItemDrag(HWND window, POINT client);

// The description box and the preview.
void ShowTreeItemDescription(HTREEITEM item);
void RememberTreeDescription();
void SaveTreeDescription();
// SaveTreeDescription for the information dialogs, which open while the box
// may keep the focus: the box stays armed for what is typed next.
void SaveTreeDescriptionUnderWay();
void DropTreePreview();
void PaintTreePreview(HWND window, HDC dc);
// The preview area of the window, and where a picture of that size goes in
// it: scaled by one factor (aspect kept) and centred.
RECT TreePreviewArea(HWND window);
RECT ScaledPreviewRect(const RECT& area, int width, int height);
