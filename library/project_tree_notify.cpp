// What the project window does with the tree view's notifications:
// selection, tips, keys, label edits, deleting items, dragging, expanding,
// focus, double clicks and the context menu.
#include <cstdio>

#include "library/project_tree_internal.h"
#include "objects/item_helper_seams.h"
#include "platform/commctrl.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/user.h"
#include "store/document_filing.h"

namespace {

// Turns the tree view's notifications into actions on the tree. ProjectTreeNotify takes them from
// the project window's WM_NOTIFY and picks a handler by code; its return value is the answer the
// tree view acts on, so 0 and 1 are not interchangeable. Handlers reach an item's data through its
// TreeItemRecord, and the deletion handler is where that record and a root's hold on its container
// end.
constexpr UINT kEscapeToPane = WM_USER + 4;  // 1028 with 27: Escape in a pane's body

// Roots, which have no entry name, and typed items keep the image they were inserted with.
void FolderImage(HWND tree, HTREEITEM item, bool open) {
  const TreeItemRecord* record = TreeItemRecordOf(tree, item);
  if (!record || !record->entryName || !EntryTypeOf(record->entryName).empty()) return;
  TVITEM tv{};
  tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  tv.hItem = item;
  tv.iImage = tv.iSelectedImage = open ? kTreeImageOpenFolder : kTreeImageFolder;
  TreeView_SetItem(tree, &tv);
}

void ItemDeleted(HWND tree, const NMTREEVIEW* info) {
  auto* record = reinterpret_cast<TreeItemRecord*>(info->itemOld.lParam);
  if (!record) return;
  // The container and the root test are read out first, because the record is gone after the next
  // call.
  ContainerRecord* container = record->container;
  const bool root = record->entryName == nullptr;
  FreeTreeItemRecord(record);
  (void)tree;
  if (!root || !container) return;
  // Gives back the use AddFileToWorkspace counted for the root, before the container is closed.
  if (container->useCount) --container->useCount;
  FilingSystem_CloseContainer(container);
}

void ShowContextMenu(HWND window, HWND tree) {
  POINT screen{};
  GetCursorPos(&screen);
  TVHITTESTINFO hit{};
  hit.pt = screen;
  ScreenToClient(tree, &hit.pt);
  HTREEITEM item = TreeView_HitTest(tree, &hit);
  // A click beside or below the items counts as a click on none.
  if (!(hit.flags & TVHT_ONITEM)) item = nullptr;
  // Picks the submenu: 0 for empty space, 1 for a root, 2 for an item below one.
  int which = 0;
  if (item) which = TreeView_GetParent(tree, item) ? 2 : 1;
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), "WORKSPACE_MENU");
  if (!menu) return;
  HMENU popup = GetSubMenu(menu, which);
  if (popup) {
    if (!TreeView_GetRoot(tree)) EnableMenuItem(popup, 2473, MF_BYCOMMAND | MF_GRAYED);
    const UINT chosen = static_cast<UINT>(
        TrackOwnerDrawnPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, window));
    // The command comes back as a return value, so it can be run on the item that was hit, which
    // need not be the selected one. Zero means nothing was chosen.
    if (chosen) RunProjectTreeCommand(window, chosen, item);
  }
  DestroyMenu(menu);
}

LRESULT EndLabelEdit(HWND tree, const NMTVDISPINFO* info) {
  if (!info->item.pszText) return FALSE;  // cancelled
  return RenameTreeItem(tree, info->item.hItem, info->item.pszText) ? TRUE : FALSE;
}

void DoubleClick(HWND tree) {
  HTREEITEM item = TreeView_GetSelection(tree);
  const TreeItemRecord* record = TreeItemRecordOf(tree, item);
  // Roots and folders are left to the tree view, which opens or closes them on a double click.
  if (!record || !record->entryName || EntryTypeOf(record->entryName).empty()) return;
  OpenTreeItem(tree, item);
}

}  // namespace

LRESULT ProjectTreeNotify(HWND window, NMHDR* header) {
  HWND tree = gProjectTree.tree;
  if (!header || !tree || header->hwndFrom != tree) return 0;
  switch (header->code) {
    case TVN_SELCHANGED:
      ShowTreeItemDescription(reinterpret_cast<NMTREEVIEW*>(header)->itemNew.hItem);
      return 0;
    case TVN_GETINFOTIP: {
      auto* tip = reinterpret_cast<NMTVGETINFOTIP*>(header);
      const TreeItemRecord* record = TreeItemRecordOf(tree, tip->hItem);
      if (record && record->displayName && tip->pszText && tip->cchTextMax > 0)
        std::snprintf(tip->pszText, static_cast<std::size_t>(tip->cchTextMax), "%s", record->displayName);
      return 0;
    }
    case TVN_KEYDOWN:
      if (reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey == VK_ESCAPE)
        SendMessageA(GetParent(window), kEscapeToPane, 27, 0);
      return 0;
    case TVN_BEGINLABELEDIT: {
      const TreeItemRecord* record = TreeItemRecordOf(tree, reinterpret_cast<NMTVDISPINFO*>(header)->item.hItem);
      // TRUE refuses the edit, so a root's label cannot be changed.
      return (!record || !record->entryName) ? TRUE : FALSE;
    }
    case TVN_ENDLABELEDIT:
      return EndLabelEdit(tree, reinterpret_cast<NMTVDISPINFO*>(header));
    case TVN_DELETEITEM:
      ItemDeleted(tree, reinterpret_cast<NMTREEVIEW*>(header));
      return 0;
    case TVN_BEGINDRAG:
      BeginTreeItemDrag(window, reinterpret_cast<NMTREEVIEW*>(header));
      return 0;
    case TVN_ITEMEXPANDING: {
      auto* info = reinterpret_cast<NMTREEVIEW*>(header);
      // The mask drops extra flags from the action: expand is 2, collapse 1, and a partial expand
      // (0x4002) still gives 2.
      FolderImage(tree, info->itemNew.hItem, (info->action & TVE_TOGGLE) == TVE_EXPAND);
      return 0;
    }
    case NM_SETFOCUS:
      if (gProjectTree.openedWindow) {
        HWND opened = gProjectTree.openedWindow;
        // Cleared before SetFocus so that the focus is handed over only once; the window may have
        // been closed since, hence the IsWindow test.
        gProjectTree.openedWindow = nullptr;
        if (IsWindow(opened)) SetFocus(opened);
      }
      return 0;
    case NM_DBLCLK:
      DoubleClick(tree);
      return 0;
    case NM_RCLICK:
      ShowContextMenu(window, tree);
      // Nonzero tells the tree view that the right click has been dealt with.
      return 1;
    default:
      return 0;
  }
}
