// Dragging a tree item onto an editor view: the drag image follows the
// mouse, the cursor tells whether the window below takes drops, and the
// release hands the view the drop record (message 1027).
#include <cstring>
#include <string>

#include "app/window_at_point.h"
#include "library/library_window.h"
#include "library/project_tree_internal.h"
#include "platform/commctrl.h"
#include "platform/user.h"
#include "store/document_filing.h"

namespace {

// Runs a drag from BeginTreeItemDrag through MoveTreeItemDrag to EndTreeItemDrag, which share its
// image, item and flag in gProjectTree. The mouse capture brings moves and the release to the
// project window even over other windows. The end clears all of this before it looks for a view
// and sends the drop.
constexpr UINT kDropItem = WM_USER + 3;

// Compared exactly, letter case included; a new kind of view takes drops only once its class is
// listed here.
constexpr const char* kEditorViewClasses[] = {"PCB_CHILD",     "SHAPE_CHILD",      "PAD_STACK_CHILD", "SYMBOL_CHILD",
                                              "PACKAGE_CHILD", "SCHEMATIC_CHILD", "LIBRARY_CHILD"};

bool IsEditorViewClass(HWND window) {
  // Zeroed, so a failed GetClassNameA leaves an empty name that matches no class.
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  for (const char* c : kEditorViewClasses)
    if (std::strcmp(name, c) == 0) return true;
  return false;
}

// The editor view under a screen point, with the point inside its client
// area; null elsewhere.
HWND EditorViewAt(POINT screen) { return AcceptingWindowAt(screen, &IsEditorViewClass); }

POINT ToScreen(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

}  // namespace

void BeginTreeItemDrag(HWND window, const NMTREEVIEW* info) {
  HWND tree = gProjectTree.tree;
  if (!tree || !info || !info->itemNew.hItem) return;
  const TreeItemRecord* record = TreeItemRecordOf(tree, info->itemNew.hItem);
  if (!record || !record->entryName) return;  // roots are not dragged
  gProjectTree.dragImage = TreeView_CreateDragImage(tree, info->itemNew.hItem);
  // Without an image the drag still goes on, with just the cursor to show it.
  if (gProjectTree.dragImage) {
    ImageList_BeginDrag(gProjectTree.dragImage, 0, 0, 0);
    POINT screen = info->ptDrag;
    ClientToScreen(tree, &screen);
    // A null window means the image is placed in screen coordinates, hence the conversion above.
    ImageList_DragEnter(nullptr, screen.x, screen.y);
  }
  gProjectTree.dragging = true;
  gProjectTree.dragItem = info->itemNew.hItem;
  SetCapture(window);
}

void MoveTreeItemDrag(HWND window, POINT client) {
  const POINT screen = ToScreen(window, client);
  if (gProjectTree.dragImage) ImageList_DragMove(screen.x, screen.y);
  SetCursor(LoadCursorA(nullptr, EditorViewAt(screen) ? IDC_HAND : IDC_NO));
}

void EndTreeItemDrag(HWND window, POINT client) {
  HWND tree = gProjectTree.tree;
  HTREEITEM item = gProjectTree.dragItem;
  // Cleared before ReleaseCapture and the drop message, so that code they run no longer finds a
  // drag in progress.
  gProjectTree.dragging = false;
  gProjectTree.dragItem = nullptr;
  if (gProjectTree.dragImage) {
    ImageList_DragLeave(nullptr);
    ImageList_EndDrag();
    ImageList_Destroy(gProjectTree.dragImage);
    gProjectTree.dragImage = nullptr;
  }
  ReleaseCapture();
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  if (tree) TreeView_SelectDropTarget(tree, nullptr);
  const POINT screen = ToScreen(window, client);
  HWND view = EditorViewAt(screen);
  const TreeItemRecord* record = TreeItemRecordOf(tree, item);
  if (!view || !record || !record->container || !record->container->handle) return;
  const std::string path = GetTreeItemPath(tree, item);
  const std::string container = record->container->handle->fullPath;
  POINT at = screen;
  ScreenToClient(view, &at);
  // The record points into the two local strings. SendMessageA returns only after the view has
  // handled it, so a receiver that wants to keep the texts must copy them.
  LibraryItemDrop drop{path.c_str(), container.c_str(), at.x, at.y};
  SendMessageA(view, kDropItem, reinterpret_cast<WPARAM>(&drop), 0);
}
