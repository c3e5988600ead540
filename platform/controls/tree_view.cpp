// The tree view ("SysTreeView32"): items in a hierarchy with lines, buttons
// and images; selection, expansion, label editing, drag start, hit testing
// and drag images, with the TVN_ notifications a parent relies on.
//
// The parent may delete items or the tree itself while a notification is
// being answered, so no item or state reference is held across SendNotify:
// everything is found again by handle afterwards.
#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "platform/commctrl.h"
#include "platform/controls/common_control_draw.h"
#include "platform/controls/control_common.h"
#include "platform/scroll.h"
#include "platform/text_case.h"

namespace pl3::controls {

namespace {

using ItemId = std::uintptr_t;  // a handle's value; 0 is none

constexpr int kNotSet = -2;  // cChildren never given: follows the item's real children
// WM_TIMER tells the two timers apart by these ids, so they must differ.
constexpr UINT kEditTimer = 0x7E11;
constexpr UINT kTipTimer = 0x7E12;
constexpr UINT kHoverTime = 400;  // milliseconds of rest before an item's tip shows


// Items refer to one another by handle and are looked up in TreeState::items. An item's handle
// stands in its parent's children, or in the roots when parent is 0, and the order there is the
// order on screen. Insert and DeleteSubtree keep the list and the map in step.
struct TreeItem {
  ItemId parent = 0;
  std::vector<ItemId> children;
  std::string text;
  bool textCallback = false;
  int image = 0;
  int selectedImage = 0;
  // Besides kNotSet this can hold I_CHILDRENCALLBACK, which makes ItemHasChildren ask the parent
  // window, or a plain count. A non-zero count gives the item a button even before it has
  // children, so they can be inserted when it is first expanded.
  int childCount = kNotSet;
  // The TVIS_SELECTED and TVIS_DROPHILITED bits mirror TreeState's selected and dropHilite. Insert
  // and SetItem mask them out so that the two records cannot part.
  UINT state = 0;
  LPARAM param = 0;
  int labelWidth = -1;  // measured when last laid out; -1 when not known
};

// The window record owns this state. The map matters for the references held in the code below:
// adding an item leaves references to the others valid, and erasing one affects references to that
// item alone.
struct TreeState : user::WindowState {
  std::map<ItemId, TreeItem> items;
  std::vector<ItemId> roots;
  ItemId selected = 0;
  ItemId dropHilite = 0;
  int top = 0;  // the first visible row shown
  int left = 0;  // pixels scrolled to the right
  int shownCount = 0;    // visible rows and the widest label's right end, as the
  int contentWidth = 0;  // bars were last set from them
  HIMAGELIST images = nullptr;
  HIMAGELIST stateImages = nullptr;
  int indent = 19;
  HFONT font = nullptr;
  bool focused = false;
  HWND edit = nullptr;
  ItemId editing = 0;
  ItemId pressed = 0;  // left button down on it, not yet dragged
  POINT pressAt{};
  ItemId editOnClick = 0;  // a click on the selected label: edit unless a double click follows
  ItemId hovered = 0;  // under the resting pointer, its tip pending or shown
  HWND tip = nullptr;
  std::string typed;  // letters typed in quick succession, sought as a label's start
  std::uint64_t typedAt = 0;
};

WNDPROC gEditProc = nullptr;  // the EDIT class procedure under the label edits

// Handles count up over every tree, so one tree's handle never names another's item.
ItemId gNextItem = 0x10000;

// Gives null once the window is gone or has no tree state, which is why callers ask again after a
// notification instead of keeping the old pointer.
TreeState* StateOf(HWND hwnd) {
  user::WindowRecord* w = user::Find(hwnd);
  return w ? dynamic_cast<TreeState*>(w->state.get()) : nullptr;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }
ItemId IdOf(HTREEITEM item) { return reinterpret_cast<ItemId>(item); }
HTREEITEM HandleOf(ItemId id) { return reinterpret_cast<HTREEITEM>(id); }

// Since handles count up, the handle of a deleted item finds nothing here rather than a newer
// item. This is the test to make after a notification before touching an item.
TreeItem* ItemOf(HWND hwnd, ItemId id) {
  TreeState* st = StateOf(hwnd);
  if (!st || !id) return nullptr;
  auto it = st->items.find(id);
  return it == st->items.end() ? nullptr : &it->second;
}

// The parent must exist or be 0: indexing the map with an unknown handle would add an empty item
// to the tree. The same holds for the other helpers that index st.items directly.
std::vector<ItemId>& Siblings(TreeState& st, ItemId parent) {
  return parent ? st.items[parent].children : st.roots;
}

bool HasChildren(const TreeItem& item) {
  return item.childCount == kNotSet ? !item.children.empty() : item.childCount != 0;
}

// The walk starts at the item itself, so an item counts as its own ancestor. DeleteItem relies on
// that to cover the deleted item along with what lies under it.
bool IsAncestor(TreeState& st, ItemId ancestor, ItemId item) {
  for (ItemId p = item; p; p = st.items[p].parent)
    if (p == ancestor) return true;
  return false;
}

int Depth(TreeState& st, ItemId id) {
  int depth = 0;
  for (ItemId p = st.items[id].parent; p; p = st.items[p].parent) ++depth;
  return depth;
}

void AppendVisible(TreeState& st, const std::vector<ItemId>& level, std::vector<ItemId>& out) {
  for (ItemId id : level) {
    out.push_back(id);
    const TreeItem& item = st.items[id];
    // A collapsed item hides its whole subtree, but the items in it keep their own TVIS_EXPANDED
    // bits, so opening it again shows them as they were.
    if (item.state & TVIS_EXPANDED) AppendVisible(st, item.children, out);
  }
}

// The items a user can reach by scrolling, top to bottom.
std::vector<ItemId> VisibleItems(TreeState& st) {
  // An item's index in this list is its row, the unit of TreeState::top, RowOf and the vertical
  // bar. The list is built anew on each call and goes stale as soon as an item is added, deleted,
  // expanded or collapsed.
  std::vector<ItemId> out;
  AppendVisible(st, st.roots, out);
  return out;
}

// Gives -1 for an item under a collapsed ancestor as well as for an unknown handle. A row scrolled
// out of the window still has its number.
int RowOf(TreeState& st, ItemId id) {
  const std::vector<ItemId> rows = VisibleItems(st);
  auto it = std::find(rows.begin(), rows.end(), id);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

HFONT TreeFont(TreeState& st) {
  return st.font ? st.font : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int RowHeight(HWND hwnd, TreeState& st) {
  return std::max(FontHeight(hwnd) + 3, ImageListSize(st.images, true) + 1);
}

int PageRows(HWND hwnd, TreeState& st) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Only rows that fit whole are counted: 100 pixels at a row height of 17 make 5. The minimum of
  // 1 keeps paging and scrolling working in a window lower than one row.
  return std::max(1, (rc.bottom - rc.top) / RowHeight(hwnd, st));
}

// The left edge of an item's image (or label when there is no image list).
int ItemLeft(HWND hwnd, TreeState& st, ItemId id) {
  const DWORD style = StyleOf(hwnd);
  const bool rootColumn = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
  // Measured before horizontal scrolling, which BoxOf takes off. With an indent of 19, an item at
  // depth 2 starts at 2 * 19 + 3 = 41, or at 60 when the root items have a column for lines and
  // buttons.
  return (Depth(st, id) + (rootColumn ? 1 : 0)) * st.indent + 3;
}

std::string ItemText(HWND hwnd, ItemId id);

int LabelWidth(HWND hwnd, TreeState& st, const std::string& text) {
  HDC dc = GetDC(hwnd);
  // The text is measured in the font it is painted in. The old font goes back before the DC is
  // released, and the 4 extra pixels leave two on either side of the centred text.
  auto old = SelectObject(dc, TreeFont(st));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return size.cx + 4;
}

struct ItemBox {
  RECT row;
  int buttonCentre;  // x of the lines and button column
  int imageLeft;
  RECT label;
};

// The state must exist. The item need not be on screen: the row alone sets the height at which the
// box lies, and a row above the top gives negative coordinates. A label the parent supplies is
// fetched by notification here.
ItemBox BoxOf(HWND hwnd, ItemId id, int row) {
  TreeState& st = *StateOf(hwnd);
  const int h = RowHeight(hwnd, st);
  RECT rc;
  GetClientRect(hwnd, &rc);
  ItemBox box{};
  const int y = (row - st.top) * h;
  box.row = RECT{0, y, rc.right, y + h};
  box.imageLeft = ItemLeft(hwnd, st, id) - st.left;
  // The column's centre is half an indent left of the image: with the image at 60 and an indent of
  // 19 it is 60 - 9 - 1 = 50.
  box.buttonCentre = box.imageLeft - st.indent / 2 - 1;
  const int labelLeft = box.imageLeft + (st.images ? ImageListSize(st.images, false) + 3 : 0);
  const int width = LabelWidth(hwnd, st, ItemText(hwnd, id));
  // ItemText may have notified the parent, so the item is looked up again. Storing the width here
  // is what lets ContentWidth count a label the parent supplies without asking for it.
  if (TreeItem* item = ItemOf(hwnd, id)) item->labelWidth = width;
  box.label = RECT{labelLeft, y, labelLeft + width, y + h};
  return box;
}

// The width of everything that can be scrolled to: the right end of the
// widest label. Labels the parent gives count once they were drawn.
int ContentWidth(HWND hwnd, TreeState& st) {
  const int imageWidth = st.images ? ImageListSize(st.images, false) + 3 : 0;
  int widest = 0;
  for (ItemId id : VisibleItems(st)) {
    TreeItem& item = st.items[id];
    // Labels are measured once and remembered; -1 marks those whose text or font has changed. A
    // callback label that has not been laid out counts as zero wide for now.
    if (item.labelWidth < 0 && !item.textCallback) item.labelWidth = LabelWidth(hwnd, st, item.text);
    widest = std::max(widest, ItemLeft(hwnd, st, id) + imageWidth + std::max(item.labelWidth, 0));
  }
  return widest;
}

// ---- Notifications ----

void FillItem(HWND hwnd, ItemId id, TVITEM& out) {
  out = TVITEM{};
  TreeItem* item = ItemOf(hwnd, id);
  out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  out.hItem = HandleOf(id);
  // Handle 0 and a deleted item leave the rest zeroed, so a notification about a single item can
  // pass 0 for the other one.
  if (!item) return;
  out.state = item->state;
  out.stateMask = 0xFFFF;
  out.lParam = item->param;
  out.iImage = item->image;
  out.iSelectedImage = item->selectedImage;
}

// The parent gets copies of the item's fields, not references into the tree. Its answer is
// returned: for TVN_ITEMEXPANDING and TVN_SELCHANGING the callers take non-zero as a refusal.
LRESULT NotifyTree(HWND hwnd, UINT code, UINT action, ItemId oldItem, ItemId newItem, POINT pt = POINT{}) {
  NMTREEVIEW nm{};
  nm.action = action;
  FillItem(hwnd, oldItem, nm.itemOld);
  FillItem(hwnd, newItem, nm.itemNew);
  nm.ptDrag = pt;
  return SendNotify(hwnd, code, &nm.hdr);
}

// Asks the parent for the parts of an item it keeps itself.
void AskDisplayInfo(HWND hwnd, ItemId id, UINT mask, TVITEM& out, char* buffer, int size) {
  NMTVDISPINFO nm{};
  FillItem(hwnd, id, nm.item);
  nm.item.mask = mask;
  nm.item.pszText = buffer;
  nm.item.cchTextMax = size;
  // A parent that does not answer thus leaves an empty text.
  if (buffer && size > 0) buffer[0] = '\0';
  SendNotify(hwnd, TVN_GETDISPINFO, &nm.hdr);
  out = nm.item;
}

std::string ItemText(HWND hwnd, ItemId id) {
  TreeItem* item = ItemOf(hwnd, id);
  if (!item) return {};
  if (!item->textCallback) return item->text;
  char buffer[260];
  TVITEM answer{};
  AskDisplayInfo(hwnd, id, TVIF_TEXT, answer, buffer, sizeof buffer);
  if (!answer.pszText) return {};
  // The parent may fill the buffer or point pszText at a string of its own. Only the buffer is
  // terminated here, and either text is copied into the returned string before the buffer goes out
  // of scope.
  if (answer.pszText == buffer) buffer[sizeof buffer - 1] = '\0';
  return answer.pszText;
}

int ItemImage(HWND hwnd, ItemId id, bool selected) {
  TreeItem* item = ItemOf(hwnd, id);
  if (!item) return 0;
  const int image = selected ? item->selectedImage : item->image;
  if (image != I_IMAGECALLBACK) return image;
  TVITEM answer{};
  AskDisplayInfo(hwnd, id, selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE, answer, nullptr, 0);
  return selected ? answer.iSelectedImage : answer.iImage;
}

bool ItemHasChildren(HWND hwnd, ItemId id) {
  TreeItem* item = ItemOf(hwnd, id);
  if (!item) return false;
  // The callback value has to be caught before HasChildren, which would take it for a non-zero
  // count and answer yes without asking.
  if (item->childCount != I_CHILDRENCALLBACK) return HasChildren(*item);
  TVITEM answer{};
  AskDisplayInfo(hwnd, id, TVIF_CHILDREN, answer, nullptr, 0);
  return answer.cChildren != 0;
}

// ---- Scrolling and redrawing ----

// Sets both bars from the counted rows and width.
void ApplyScrollBars(HWND hwnd) {
  TreeState* st = StateOf(hwnd);
  if (!st) return;
  const int count = st->shownCount;
  const int page = PageRows(hwnd, *st);
  // The top row stops where the last page is full: with 20 rows and 5 to a page it is at most 15.
  // That agrees with the bar, whose range 0 to 19 and page of 5 also end at position 15.
  st->top = std::clamp(st->top, 0, std::max(0, count - page));
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1), static_cast<UINT>(page), st->top, 0};
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  // Setting the bar can show or hide it, which resizes the client area and can bring WM_SIZE back
  // into this code. So the state is found again, and the width is read only now, after the
  // vertical bar has taken its space.
  st = StateOf(hwnd);
  if (!st) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  const int width = st->contentWidth;
  st->left = std::clamp(st->left, 0, std::max(0, width - rc.right));
  SCROLLINFO h{sizeof h, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, width - 1), static_cast<UINT>(rc.right), st->left, 0};
  SetScrollInfo(hwnd, SB_HORZ, &h, TRUE);
}

// Recounts rows and width by walking the visible items. Insert avoids this walk by adjusting the
// two counts itself; other changes to the rows come here through Redraw.
void SyncScrollBar(HWND hwnd) {
  TreeState* st = StateOf(hwnd);
  if (!st) return;
  st->shownCount = static_cast<int>(VisibleItems(*st).size());
  st->contentWidth = ContentWidth(hwnd, *st);
  ApplyScrollBars(hwnd);
}

void Redraw(HWND hwnd) {
  SyncScrollBar(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void ScrollTo(HWND hwnd, int top) {
  TreeState* st = StateOf(hwnd);
  if (!st) return;
  // An out-of-range row may be passed in, as the mouse wheel does at either end; Redraw leads to
  // ApplyScrollBars, which clamps it.
  st->top = top;
  Redraw(hwnd);
}

void ExpandAncestors(HWND hwnd, ItemId id);

void EnsureVisible(HWND hwnd, ItemId id) {
  // The ancestors are opened first because an item has no row until they are. If the parent
  // refuses one of them, RowOf gives -1 and nothing scrolls.
  ExpandAncestors(hwnd, id);
  TreeState* st = StateOf(hwnd);
  if (!st) return;
  const int row = RowOf(*st, id);
  if (row < 0) return;
  const int page = PageRows(hwnd, *st);
  // The view moves as little as needed: with top 0 and a page of 5, row 7 scrolls to top 7 - 5 + 1
  // = 3, which puts it on the last whole line.
  if (row < st->top) ScrollTo(hwnd, row);
  else if (row >= st->top + page) ScrollTo(hwnd, row - page + 1);
}

// ---- Expansion ----

BOOL Expand(HWND hwnd, ItemId id, UINT code);

void ExpandAncestors(HWND hwnd, ItemId id) {
  // The chain of handles is gathered before the first Expand, as its notifications may change the
  // tree. It is then opened from the root inwards, with each item looked up again.
  std::vector<ItemId> chain;
  for (TreeItem* item = ItemOf(hwnd, id); item && item->parent; item = ItemOf(hwnd, item->parent))
    chain.push_back(item->parent);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    TreeItem* item = ItemOf(hwnd, *it);
    if (item && !(item->state & TVIS_EXPANDED)) Expand(hwnd, *it, TVE_EXPAND);
  }
}

bool SelectCaret(HWND hwnd, ItemId id, UINT action);
void DeleteItem(HWND hwnd, ItemId id);

BOOL Expand(HWND hwnd, ItemId id, UINT code) {
  TreeItem* item = ItemOf(hwnd, id);
  if (!item) return FALSE;
  const bool reset = (code & TVE_COLLAPSERESET) != 0;
  // TVE_TOGGLE is the collapse and expand bits together, so it also serves as the mask that strips
  // flags such as TVE_COLLAPSERESET from the action.
  UINT action = code & TVE_TOGGLE;
  if (action == TVE_TOGGLE) action = (item->state & TVIS_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND;
  if (action != TVE_EXPAND && action != TVE_COLLAPSE) return FALSE;
  const bool expanded = (item->state & TVIS_EXPANDED) != 0;
  if (action == TVE_EXPAND) {
    // An item already in the wanted state succeeds without notifying the parent. A collapse with
    // reset goes on even when the item is collapsed, since its children are still to be deleted.
    if (expanded) return TRUE;
    if (!ItemHasChildren(hwnd, id)) return FALSE;
  } else if (!expanded && !reset) {
    return TRUE;
  }
  // The parent may refuse here, and it may also insert or delete items while answering, so the
  // item is found again before its state changes.
  if (NotifyTree(hwnd, TVN_ITEMEXPANDING, action, 0, id)) return FALSE;
  item = ItemOf(hwnd, id);
  if (!item) return FALSE;
  if (action == TVE_EXPAND) {
    item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    item->state &= ~TVIS_EXPANDED;
    TreeState* st = StateOf(hwnd);
    // A selection inside the collapsed item would sit on a hidden row, so it moves up to the item
    // itself. The expanded bit is already cleared by then, so the rows counted during the
    // selection change match the collapsed tree.
    if (st->selected && st->selected != id && IsAncestor(*st, id, st->selected)) SelectCaret(hwnd, id, TVC_UNKNOWN);
    if (reset) {
      item = ItemOf(hwnd, id);
      if (item) {
        item->state &= ~TVIS_EXPANDEDONCE;
        // The list is copied because DeleteItem removes handles from item->children while the loop
        // runs.
        const std::vector<ItemId> children = item->children;
        for (ItemId child : children) DeleteItem(hwnd, child);
      }
    }
  }
  // The selection change and the deletions above notify the parent, which may have removed the
  // item. TVN_ITEMEXPANDED goes out last, once the rows and bars fit the new state.
  if (!ItemOf(hwnd, id)) return FALSE;
  Redraw(hwnd);
  NotifyTree(hwnd, TVN_ITEMEXPANDED, action, 0, id);
  return TRUE;
}

// ---- Selection ----

bool SelectCaret(HWND hwnd, ItemId id, UINT action) {
  TreeState* st = StateOf(hwnd);
  if (!st || (id && !ItemOf(hwnd, id))) return false;
  const ItemId old = st->selected;
  // Selecting the selected item again succeeds without notifications but still scrolls it into
  // view. Handle 0 clears the selection.
  if (old == id) {
    if (id) EnsureVisible(hwnd, id);
    return true;
  }
  if (NotifyTree(hwnd, TVN_SELCHANGING, action, old, id)) return false;
  st = StateOf(hwnd);
  if (!st || (id && !ItemOf(hwnd, id))) return false;
  // The bit is cleared on the item selected now, not on old: the parent may have changed the
  // selection while answering TVN_SELCHANGING.
  if (TreeItem* previous = ItemOf(hwnd, st->selected)) previous->state &= ~TVIS_SELECTED;
  st->selected = id;
  if (TreeItem* item = ItemOf(hwnd, id)) item->state |= TVIS_SELECTED;
  if (id) EnsureVisible(hwnd, id);
  Redraw(hwnd);
  // The old item is reported as 0 if it was deleted in the meantime.
  NotifyTree(hwnd, TVN_SELCHANGED, action, ItemOf(hwnd, old) ? old : 0, id);
  return true;
}

// ---- Insertion and deletion ----

HTREEITEM Insert(HWND hwnd, const TVINSERTSTRUCT* is) {
  TreeState* st = StateOf(hwnd);
  if (!st || !is) return nullptr;
  const ItemId parent = (is->hParent == TVI_ROOT || !is->hParent) ? 0 : IdOf(is->hParent);
  if (parent && !ItemOf(hwnd, parent)) return nullptr;
  const HTREEITEM after = is->hInsertAfter;
  std::vector<ItemId>& siblings = Siblings(*st, parent);
  // The end of the list serves TVI_LAST, a null hInsertAfter, and TVI_SORT for an item whose text
  // the parent keeps, as there is nothing to compare.
  std::size_t place = siblings.size();
  const TVITEM& in = is->item;
  // LPSTR_TEXTCALLBACK is a marker and not a string, so it has to be recognised before pszText is
  // read.
  const bool callbackText = (in.mask & TVIF_TEXT) && in.pszText == LPSTR_TEXTCALLBACK;
  const std::string text = (in.mask & TVIF_TEXT) && in.pszText && !callbackText ? in.pszText : "";
  if (after == TVI_FIRST) {
    place = 0;
  } else if (after == TVI_SORT) {
    // After the last sibling whose text sorts at or before the new one.
    if (!callbackText) {
      // The siblings are taken to be sorted already, and the first greater text ends the search:
      // "melon" goes between "apple" and "pear", at place 1. Equal texts keep their order of
      // insertion, and callback siblings are passed over.
      place = 0;
      for (std::size_t i = 0; i < siblings.size(); ++i) {
        const TreeItem& s = st->items[siblings[i]];
        if (!s.textCallback && CompareNoCase(s.text, text) > 0) break;
        place = i + 1;
      }
    }
  } else if (after && after != TVI_LAST) {
    auto it = std::find(siblings.begin(), siblings.end(), IdOf(after));
    // An item to insert after must be a child of the same parent; otherwise the insertion fails
    // before the tree has been touched.
    if (it == siblings.end()) return nullptr;
    place = static_cast<std::size_t>(it - siblings.begin()) + 1;
  }
  const ItemId id = gNextItem++;
  TreeItem item;
  item.parent = parent;
  item.text = text;
  item.textCallback = callbackText;
  if (in.mask & TVIF_IMAGE) item.image = in.iImage;
  if (in.mask & TVIF_SELECTEDIMAGE) item.selectedImage = in.iSelectedImage;
  if (in.mask & TVIF_CHILDREN) item.childCount = in.cChildren;
  if (in.mask & TVIF_PARAM) item.param = in.lParam;
  // Selection and the drop target are set by their own messages only.
  if (in.mask & TVIF_STATE) item.state = in.state & in.stateMask & ~(TVIS_SELECTED | TVIS_DROPHILITED);
  // siblings refers either to the roots or to a vector inside the parent's map entry. Adding the
  // new item to the map does not move that entry.
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(place), id);
  st->items.emplace(id, std::move(item));
  // Only an item that shows adds to the bars: counted alone, so filling a
  // tree costs no walk of it per item.
  bool shown = true;
  // One collapsed ancestor is enough to hide the new item, in which case the bars stay as they
  // are. A root item skips the loop and shows.
  for (ItemId p = parent; p && shown; p = st->items[p].parent) shown = (st->items[p].state & TVIS_EXPANDED) != 0;
  if (shown) {
    TreeItem& added = st->items[id];
    if (!added.textCallback) added.labelWidth = LabelWidth(hwnd, *st, added.text);
    const int imageWidth = st->images ? ImageListSize(st->images, false) + 3 : 0;
    st->shownCount += 1;
    // An insertion can only widen the content, so the larger of the old width and the new label's
    // right end will do.
    st->contentWidth = std::max(st->contentWidth, ItemLeft(hwnd, *st, id) + imageWidth + std::max(added.labelWidth, 0));
    ApplyScrollBars(hwnd);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return HandleOf(id);
}

void EndLabelEdit(HWND hwnd, bool cancel);
void HideTip(HWND hwnd);

// Deletes an item and everything under it, one TVN_DELETEITEM per item, the
// item before its children.
void DeleteSubtree(HWND hwnd, ItemId id) {
  TreeState* st = StateOf(hwnd);
  if (!st || !ItemOf(hwnd, id)) return;
  // The links to the item are dropped before the parent hears of the deletion, so code it runs
  // meanwhile does not find a selection or press on a dying item. An open label edit is not
  // handled here; DeleteItem and DeleteAll end it first.
  if (st->selected == id) st->selected = 0;
  if (st->dropHilite == id) st->dropHilite = 0;
  if (st->pressed == id) st->pressed = 0;
  if (st->hovered == id) HideTip(hwnd);
  if (st->editOnClick == id) st->editOnClick = 0;
  // The item is still in the map during this notification, so the parent can read it and release
  // what its param refers to.
  NotifyTree(hwnd, TVN_DELETEITEM, 0, id, 0);
  TreeItem* item = ItemOf(hwnd, id);
  if (!item) return;
  // A copy again, as the recursive calls take the children out of item->children. The item itself
  // goes last, so that each child still finds its parent's list.
  const std::vector<ItemId> children = item->children;
  for (ItemId child : children) DeleteSubtree(hwnd, child);
  st = StateOf(hwnd);
  item = st ? ItemOf(hwnd, id) : nullptr;
  if (!item) return;
  std::vector<ItemId>& siblings = Siblings(*st, item->parent);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
  st->items.erase(id);
}

void DeleteItem(HWND hwnd, ItemId id) {
  TreeState* st = StateOf(hwnd);
  TreeItem* item = ItemOf(hwnd, id);
  if (!st || !item) return;
  // An edit on the item or below it is cancelled while its item still exists. That notifies the
  // parent, hence the second lookup.
  if (st->editing && IsAncestor(*st, id, st->editing)) EndLabelEdit(hwnd, true);
  st = StateOf(hwnd);
  item = ItemOf(hwnd, id);
  if (!st || !item) return;
  // A selection inside the subtree moves to the next sibling, else the
  // previous one, else the parent.
  ItemId successor = 0;
  const bool selectionGoes = st->selected && IsAncestor(*st, id, st->selected);
  if (selectionGoes) {
    const std::vector<ItemId>& siblings = Siblings(*st, item->parent);
    auto it = std::find(siblings.begin(), siblings.end(), id);
    // With siblings A, B and C, deleting B passes the selection to C, and deleting C passes it to
    // B. An only child passes it to its parent, which is 0 at the root.
    if (it + 1 != siblings.end()) successor = *(it + 1);
    else if (it != siblings.begin()) successor = *(it - 1);
    else successor = item->parent;
    if (TreeItem* selected = ItemOf(hwnd, st->selected)) selected->state &= ~TVIS_SELECTED;
  }
  DeleteSubtree(hwnd, id);
  if (!StateOf(hwnd)) return;
  Redraw(hwnd);
  // The new selection waits until the subtree is gone and the rows are recounted. DeleteSubtree
  // has set selected to 0 by then, so the parent is told of a change from no item.
  if (selectionGoes && successor && ItemOf(hwnd, successor)) SelectCaret(hwnd, successor, TVC_UNKNOWN);
}

void DeleteAll(HWND hwnd) {
  TreeState* st = StateOf(hwnd);
  if (!st) return;
  // Handles are copied up front since the roots shrink during the loop; DeleteSubtree ignores one
  // that is already gone. No successor is selected, so the selection just ends, without
  // TVN_SELCHANGED.
  const std::vector<ItemId> roots = st->roots;
  if (st->editing) EndLabelEdit(hwnd, true);
  for (ItemId root : roots) DeleteSubtree(hwnd, root);
  if (StateOf(hwnd)) {
    StateOf(hwnd)->top = 0;
    Redraw(hwnd);
  }
}

// ---- Items as TVITEM ----

BOOL GetItem(HWND hwnd, TVITEM* out) {
  if (!out) return FALSE;
  const ItemId id = IdOf(out->hItem);
  TreeItem* item = ItemOf(hwnd, id);
  if (!item) return FALSE;
  if (out->mask & TVIF_STATE) out->state = item->state & out->stateMask;
  if (out->mask & TVIF_PARAM) out->lParam = item->param;
  if (out->mask & TVIF_IMAGE) out->iImage = item->image;
  if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = item->selectedImage;
  // An I_CHILDRENCALLBACK count is handed back as it is; the parent is not asked here.
  if (out->mask & TVIF_CHILDREN) out->cChildren = item->childCount == kNotSet ? (item->children.empty() ? 0 : 1) : item->childCount;
  if (out->mask & TVIF_TEXT) {
    if (!out->pszText || out->cchTextMax <= 0) return FALSE;
    // Cut to the caller's buffer, always terminated.
    const std::string text = ItemText(hwnd, id);
    // One byte is kept for the terminator: "folders" in a buffer of 5 comes back as "fold".
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(out->cchTextMax - 1));
    std::memcpy(out->pszText, text.data(), n);
    out->pszText[n] = '\0';
  }
  return TRUE;
}

BOOL SetItem(HWND hwnd, const TVITEM* in) {
  if (!in) return FALSE;
  TreeItem* item = ItemOf(hwnd, IdOf(in->hItem));
  if (!item) return FALSE;
  if (in->mask & TVIF_TEXT) {
    // Forgetting the width makes the Redraw below measure the new text, or wait for the next
    // layout if the parent supplies it.
    item->labelWidth = -1;
    item->textCallback = in->pszText == LPSTR_TEXTCALLBACK;
    item->text = in->pszText && !item->textCallback ? in->pszText : "";
  }
  if (in->mask & TVIF_IMAGE) item->image = in->iImage;
  if (in->mask & TVIF_SELECTEDIMAGE) item->selectedImage = in->iSelectedImage;
  if (in->mask & TVIF_CHILDREN) item->childCount = in->cChildren;
  if (in->mask & TVIF_PARAM) item->param = in->lParam;
  if (in->mask & TVIF_STATE) {
    // Selection and the drop target move only through TVM_SELECTITEM.
    const UINT mask = in->stateMask & ~(TVIS_SELECTED | TVIS_DROPHILITED);
    // Bits outside the mask keep their value. Setting TVIS_EXPANDED this way opens or closes the
    // item without the expansion notifications; the Redraw then recounts the rows.
    item->state = (item->state & ~mask) | (in->state & mask);
  }
  Redraw(hwnd);
  return TRUE;
}

HTREEITEM NextItem(HWND hwnd, UINT code, ItemId id) {
  TreeState* st = StateOf(hwnd);
  if (!st) return nullptr;
  auto result = [](ItemId v) { return HandleOf(v); };
  // The codes in this first switch ask about the tree as a whole and ignore id. Those further down
  // need an existing item, apart from TVGN_CHILD, which takes 0 or TVI_ROOT to mean the first root
  // item.
  switch (code) {
    case TVGN_ROOT: return result(st->roots.empty() ? 0 : st->roots.front());
    case TVGN_CARET: return result(st->selected);
    case TVGN_DROPHILITE: return result(st->dropHilite);
    case TVGN_FIRSTVISIBLE: {
      const std::vector<ItemId> rows = VisibleItems(*st);
      return result(st->top < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(st->top)] : 0);
    }
    // This is the last row that can be scrolled to, not the last one now in the window.
    case TVGN_LASTVISIBLE: {
      const std::vector<ItemId> rows = VisibleItems(*st);
      return result(rows.empty() ? 0 : rows.back());
    }
    default: break;
  }
  TreeItem* item = ItemOf(hwnd, id);
  if (code == TVGN_CHILD && (!id || reinterpret_cast<HTREEITEM>(id) == TVI_ROOT))
    return result(st->roots.empty() ? 0 : st->roots.front());
  if (!item) return nullptr;
  switch (code) {
    case TVGN_PARENT: return result(item->parent);
    case TVGN_CHILD: return result(item->children.empty() ? 0 : item->children.front());
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      const std::vector<ItemId>& siblings = Siblings(*st, item->parent);
      auto it = std::find(siblings.begin(), siblings.end(), id);
      if (code == TVGN_NEXT) return result(it + 1 != siblings.end() ? *(it + 1) : 0);
      return result(it != siblings.begin() ? *(it - 1) : 0);
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      // The neighbours are taken by row, so the step crosses levels: after an expanded item comes
      // its first child, and after a last child the next item further up.
      const std::vector<ItemId> rows = VisibleItems(*st);
      auto it = std::find(rows.begin(), rows.end(), id);
      if (it == rows.end()) return nullptr;
      if (code == TVGN_NEXTVISIBLE) return result(it + 1 != rows.end() ? *(it + 1) : 0);
      return result(it != rows.begin() ? *(it - 1) : 0);
    }
    default: return nullptr;
  }
}

// ---- Hit testing ----

HTREEITEM HitTest(HWND hwnd, TVHITTESTINFO* info) {
  TreeState* st = StateOf(hwnd);
  if (!st || !info) return nullptr;
  RECT rc;
  GetClientRect(hwnd, &rc);
  info->hItem = nullptr;
  info->flags = 0;
  const POINT p = info->pt;
  // A point outside can set two flags, such as TVHT_TOLEFT with TVHT_ABOVE. Past this block p.y is
  // not negative, so the row division below is sound.
  if (p.x < 0) info->flags |= TVHT_TOLEFT;
  if (p.x >= rc.right) info->flags |= TVHT_TORIGHT;
  if (p.y < 0) info->flags |= TVHT_ABOVE;
  if (p.y >= rc.bottom) info->flags |= TVHT_BELOW;
  if (info->flags) return nullptr;
  const std::vector<ItemId> rows = VisibleItems(*st);
  // With top at 3 and rows of 17 pixels, y = 40 falls on row 3 + 2 = 5.
  const int row = st->top + p.y / RowHeight(hwnd, *st);
  if (row >= static_cast<int>(rows.size())) {
    info->flags = TVHT_NOWHERE;
    return nullptr;
  }
  const ItemId id = rows[static_cast<std::size_t>(row)];
  const ItemBox box = BoxOf(hwnd, id, row);
  // The areas are tried from right to left, so each test needs just a left edge. A button reaches
  // 5 pixels to either side of its centre, and a root item has one only with TVS_LINESATROOT.
  // Whether there are children is tested last, as that may ask the parent.
  if (p.x >= box.label.right) info->flags = TVHT_ONITEMRIGHT;
  else if (p.x >= box.label.left) info->flags = TVHT_ONITEMLABEL;
  else if (p.x >= box.imageLeft) info->flags = TVHT_ONITEMICON;
  else if ((StyleOf(hwnd) & TVS_HASBUTTONS) && std::abs(p.x - box.buttonCentre) <= 5 &&
           (Depth(*st, id) > 0 || (StyleOf(hwnd) & TVS_LINESATROOT)) && ItemHasChildren(hwnd, id))
    info->flags = TVHT_ONITEMBUTTON;
  else info->flags = TVHT_ONITEMINDENT;
  info->hItem = HandleOf(id);
  return info->hItem;
}

// ---- Painting ----

void DottedLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  // Every other pixel, on the even grid so that crossing lines meet.
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (((x + y) & 1) == 0) SetPixel(dc, x, y, colour);
}

void PaintButton(HDC dc, int cx, int cy, bool expanded) {
  // RECTs exclude their right and bottom edges, so this is a 9 by 9 box with (cx, cy) in its
  // middle. The dash and the bar are 5 pixels long, and without the bar the plus becomes a minus.
  RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
  FillRect(dc, &box, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  // This brush is created here and must be deleted; a system colour index plus one, as in the
  // other fills, is not a brush to delete.
  HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  FrameRect(dc, &box, frame);
  DeleteObject(frame);
  RECT dash{cx - 2, cy, cx + 3, cy + 1};
  FillRect(dc, &dash, reinterpret_cast<HBRUSH>(COLOR_WINDOWTEXT + 1));
  if (!expanded) {
    RECT bar{cx, cy - 2, cx + 1, cy + 3};
    FillRect(dc, &bar, reinterpret_cast<HBRUSH>(COLOR_WINDOWTEXT + 1));
  }
}

bool HasNextSibling(TreeState& st, ItemId id) {
  const std::vector<ItemId>& siblings = Siblings(st, st.items[id].parent);
  return !siblings.empty() && siblings.back() != id;
}

void PaintLines(HWND hwnd, TreeState& st, HDC dc, ItemId id, const ItemBox& box, bool firstRow) {
  const DWORD style = StyleOf(hwnd);
  const bool rootColumn = (style & TVS_LINESATROOT) != 0;
  const int mid = (box.row.top + box.row.bottom) / 2;
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  const bool column = st.items[id].parent || rootColumn;
  if ((style & TVS_HASLINES) && column) {
    // Lines of the ancestors that still have siblings below.
    int x = box.buttonCentre;
    // Going up one level moves one indent to the left: from a centre of 50 with an indent of 19 to
    // 31, then 12. An ancestor that is the last among its siblings leaves its column empty.
    for (ItemId p = st.items[id].parent; p; p = st.items[p].parent) {
      x -= st.indent;
      if ((st.items[p].parent || rootColumn) && HasNextSibling(st, p))
        DottedLine(dc, x, box.row.top, x, box.row.bottom - 1, grey);
    }
    // The vertical line starts at mid-height just for the first root item, which has nothing above
    // it. It ends at mid-height for a last sibling, which makes the corner, and the button drawn
    // afterwards covers the crossing.
    const int top = firstRow && !st.items[id].parent && st.roots.front() == id ? mid : box.row.top;
    const int bottom = HasNextSibling(st, id) ? box.row.bottom - 1 : mid;
    DottedLine(dc, box.buttonCentre, top, box.buttonCentre, bottom, grey);
    DottedLine(dc, box.buttonCentre, mid, box.imageLeft - 2, mid, grey);
  }
  if ((style & TVS_HASBUTTONS) && column && ItemHasChildren(hwnd, id))
    PaintButton(dc, box.buttonCentre, mid, (st.items[id].state & TVIS_EXPANDED) != 0);
}

void PaintItem(HWND hwnd, HDC dc, ItemId id, int row) {
  TreeState& st = *StateOf(hwnd);
  const ItemBox box = BoxOf(hwnd, id, row);
  const TreeItem& item = st.items[id];
  PaintLines(hwnd, st, dc, id, box, row == 0);
  const bool selected = id == st.selected;
  if (st.images) {
    const int image = ItemImage(hwnd, id, selected);
    const int y = box.row.top + (box.row.bottom - box.row.top - ImageListSize(st.images, true)) / 2;
    ImageList_Draw(st.images, image, dc, box.imageLeft, y, ILD_TRANSPARENT | ((item.state & TVIS_CUT) ? ILD_BLEND50 : 0));
  }
  // The edit control stands over the label, so the text is not painted under it.
  if (st.editing == id) return;
  // While there is a drop target it alone is highlighted, and the selected item looks plain.
  // Without one, the selection shows when the tree has the focus, or in the weaker face colour
  // with TVS_SHOWSELALWAYS.
  const bool dropTarget = st.dropHilite != 0;
  const bool highlighted = dropTarget ? id == st.dropHilite
                                      : selected && (st.focused || (StyleOf(hwnd) & TVS_SHOWSELALWAYS));
  const bool strong = dropTarget || st.focused;
  if (highlighted) {
    FillRect(dc, &box.label, reinterpret_cast<HBRUSH>((strong ? COLOR_HIGHLIGHT : COLOR_BTNFACE) + 1));
    SetTextColor(dc, GetSysColor(strong ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  } else {
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  }
  const std::string text = ItemText(hwnd, id);
  RECT label = box.label;
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (selected && st.focused && !dropTarget) DrawFocusRect(dc, &box.label);
}

void Paint(HWND hwnd, HDC dc) {
  TreeState* st = StateOf(hwnd);
  if (!st) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The whole client area is filled here because WM_ERASEBKGND reports it as erased without doing
  // anything.
  FillRect(dc, &rc, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  auto oldFont = SelectObject(dc, TreeFont(*st));
  SetBkMode(dc, TRANSPARENT);
  const std::vector<ItemId> rows = VisibleItems(*st);
  const int h = RowHeight(hwnd, *st);
  // A row cut off by the bottom edge is still painted; the loop ends at the first one that starts
  // below it.
  for (int row = st->top; row < static_cast<int>(rows.size()) && (row - st->top) * h < rc.bottom; ++row)
    PaintItem(hwnd, dc, rows[static_cast<std::size_t>(row)], row);
  SelectObject(dc, oldFont);
}

// ---- Label editing ----

LRESULT CALLBACK LabelEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND tree = GetParent(edit);
  const WNDPROC base = gEditProc;
  if (!base) return DefWindowProcA(edit, message, wParam, lParam);
  switch (message) {
    // Claiming all keys keeps a dialog from taking Enter and Escape as its default and cancel
    // buttons before the edit sees them.
    case WM_GETDLGCODE: return CallWindowProcA(base, edit, message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        // Enter keeps the text and Escape drops it. EndLabelEdit destroys this very window, so the
        // key is not passed on to the base procedure.
        EndLabelEdit(tree, wParam == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == '\r' || wParam == 27) return 0;
      break;
    case WM_KILLFOCUS: {
      // The base procedure handles the loss of focus while the window still exists, as
      // EndLabelEdit destroys it. If Enter or Escape is already ending the edit, the state holds
      // no edit any more and that call returns at once.
      const LRESULT r = CallWindowProcA(base, edit, message, wParam, lParam);
      EndLabelEdit(tree, false);
      return r;
    }
    default: break;
  }
  return CallWindowProcA(base, edit, message, wParam, lParam);
}

HWND BeginLabelEdit(HWND hwnd, ItemId id) {
  if (!ItemOf(hwnd, id)) return nullptr;
  if (StateOf(hwnd)->editing) EndLabelEdit(hwnd, false);
  std::string text = ItemText(hwnd, id);
  NMTVDISPINFO nm{};
  FillItem(hwnd, id, nm.item);
  nm.item.mask |= TVIF_TEXT;
  nm.item.pszText = text.data();
  nm.item.cchTextMax = static_cast<int>(text.size()) + 1;
  // The parent refuses the edit with a non-zero answer. It may also delete the item, hence the
  // lookup that follows.
  if (SendNotify(hwnd, TVN_BEGINLABELEDIT, &nm.hdr)) return nullptr;
  if (!ItemOf(hwnd, id)) return nullptr;
  EnsureVisible(hwnd, id);
  TreeState* st = StateOf(hwnd);
  if (!st) return nullptr;
  const int row = RowOf(*st, id);
  if (row < 0) return nullptr;
  const ItemBox box = BoxOf(hwnd, id, row);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The edit reaches 40 pixels past the label, or to 120 from its left if the window has room. A
  // label from 60 to 100 in a 300 pixel window gives max(140, min(300, 180)) = 180.
  const int right = std::max<int>(box.label.right + 40, std::min<int>(rc.right, box.label.left + 120));
  HWND edit = CreateWindowExA(0, WC_EDIT, text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                              box.label.left - 1, box.label.top, right - box.label.left + 1,
                              box.label.bottom - box.label.top, hwnd, nullptr, nullptr, nullptr);
  st = StateOf(hwnd);
  if (!edit || !st) return nullptr;
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(TreeFont(*st)), FALSE);
  // Both fields are set before the edit gets the focus, since EndLabelEdit does nothing while
  // st->edit is null.
  st->editing = id;
  st->edit = edit;
  // Every EDIT has the one class procedure, so the label edits share it.
  gEditProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelEditProc)));
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  InvalidateRect(hwnd, nullptr, TRUE);
  return edit;
}

void EndLabelEdit(HWND hwnd, bool cancel) {
  TreeState* st = StateOf(hwnd);
  if (!st || !st->edit) return;
  // Taken out of the state first: the notification and the edit's
  // destruction come back here.
  const HWND edit = std::exchange(st->edit, nullptr);
  const ItemId id = std::exchange(st->editing, 0);
  // Asked before the edit is destroyed. The tree takes the focus back only if the edit still had
  // it, so an edit ended by a click in another window does not pull the focus away from there.
  const bool hadFocus = GetFocus() == edit;
  const int length = GetWindowTextLengthA(edit);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  GetWindowTextA(edit, text.data(), length + 1);
  if (ItemOf(hwnd, id)) {
    NMTVDISPINFO nm{};
    FillItem(hwnd, id, nm.item);
    nm.item.mask |= TVIF_TEXT;
    // A null text tells the parent that the edit was cancelled.
    nm.item.pszText = cancel ? nullptr : text.data();
    nm.item.cchTextMax = cancel ? 0 : length + 1;
    const LRESULT keep = SendNotify(hwnd, TVN_ENDLABELEDIT, &nm.hdr);
    TreeItem* item = ItemOf(hwnd, id);
    // The new text is stored if the parent answers non-zero. An item with callback text stores
    // nothing, as its parent keeps the label.
    if (!cancel && keep && item && !item->textCallback) {
      // Going through c_str() ends the label at the terminator; the string is one character longer
      // than the text.
      item->text = text.c_str();
      item->labelWidth = -1;
    }
  }
  if (IsWindow(edit)) DestroyWindow(edit);
  if (!StateOf(hwnd)) return;
  if (hadFocus) SetFocus(hwnd);
  Redraw(hwnd);
}

// ---- Drag images ----

HIMAGELIST CreateDragImage(HWND hwnd, ItemId id) {
  TreeState* st = StateOf(hwnd);
  const int row = st ? RowOf(*st, id) : -1;
  if (!ItemOf(hwnd, id)) return nullptr;
  // An item under a collapsed one has no row, so the top row stands in. That does no harm, because
  // just the width and height of the box are used.
  const ItemBox box = BoxOf(hwnd, id, std::max(row, 0) + (row < 0 ? st->top : 0));
  return MakeDragImage(st->images, ItemImage(hwnd, id, false), TreeFont(*st), ItemText(hwnd, id),
                       box.label.right - box.label.left, box.row.bottom - box.row.top);
}

// ---- Info tips ----
// With TVS_INFOTIP an item under the resting pointer shows the text its
// parent gives for it (TVN_GETINFOTIP) in a top-most pop-up below the
// pointer, kept on the screen.

// The tree is the one tracked tool of its own tooltip control.
TOOLINFOA TipTool(HWND hwnd) {
  // The tooltip knows a tool by hwnd and uId together, so adding it, changing its text and showing
  // it must all use this same pair. TTF_TRACK means the tip appears and moves by message and not
  // by itself.
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = hwnd;
  ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
  return ti;
}

void HideTip(HWND hwnd) {
  TreeState* st = StateOf(hwnd);
  if (!st) return;
  KillTimer(hwnd, kTipTimer);
  // Cleared even when no tip window exists yet, so a tip that was still pending is dropped as
  // well.
  st->hovered = 0;
  if (!st->tip) return;
  TOOLINFOA ti = TipTool(hwnd);
  SendMessageA(st->tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
}

void ShowTip(HWND hwnd, const std::string& text) {
  TreeState* st = StateOf(hwnd);
  if (!st || text.empty()) return;
  // The tooltip window is made for the first tip, kept for later ones and destroyed in WM_DESTROY.
  if (!st->tip) {
    st->tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, hwnd, nullptr, nullptr,
                              nullptr);
    if (!st->tip) return;
    SendMessageA(st->tip, TTM_SETMAXTIPWIDTH, 0, 400);
    TOOLINFOA ti = TipTool(hwnd);
    ti.lpszText = const_cast<char*>("");
    SendMessageA(st->tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  }
  // Sent each time because the tree's font may have changed since the last tip. Text and position
  // follow before the activation, so the tip appears complete and in place.
  SendMessageA(st->tip, WM_SETFONT, reinterpret_cast<WPARAM>(TreeFont(*st)), FALSE);
  TOOLINFOA ti = TipTool(hwnd);
  ti.lpszText = const_cast<char*>(text.c_str());
  SendMessageA(st->tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  // Below the pointer; the tooltip keeps itself on the screen.
  POINT at{};
  GetCursorPos(&at);
  SendMessageA(st->tip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y + 20));
  SendMessageA(st->tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

void OnTipTimer(HWND hwnd) {
  // Timers repeat until they are killed; this one is wanted once.
  KillTimer(hwnd, kTipTimer);
  TreeState* st = StateOf(hwnd);
  const DWORD style = StyleOf(hwnd);
  if (!st || st->editing || !(style & TVS_INFOTIP) || (style & TVS_NOTOOLTIPS)) return;
  const ItemId id = st->hovered;
  TreeItem* item = ItemOf(hwnd, id);
  if (!item) return;
  char buffer[1024];
  const std::string label = ItemText(hwnd, id);
  // The label is put in first, so a parent that leaves the buffer alone gets the label as the tip.
  // An emptied buffer shows no tip, as ShowTip ignores empty text.
  std::snprintf(buffer, sizeof buffer, "%s", label.c_str());
  NMTVGETINFOTIP nm{};
  nm.pszText = buffer;
  nm.cchTextMax = sizeof buffer;
  nm.hItem = HandleOf(id);
  nm.lParam = item->param;
  SendNotify(hwnd, TVN_GETINFOTIP, &nm.hdr);
  buffer[sizeof buffer - 1] = '\0';
  // The parent may have deleted the item or the tree, or the hover may have ended, while it
  // answered.
  if (ItemOf(hwnd, id) && StateOf(hwnd)->hovered == id) ShowTip(hwnd, buffer);
}

void OnHover(HWND hwnd, POINT p) {
  TreeState* st = StateOf(hwnd);
  if (!st) return;
  TVHITTESTINFO hit{p, 0, nullptr};
  const ItemId id = HitTest(hwnd, &hit) && (hit.flags & TVHT_ONITEM) ? IdOf(hit.hItem) : 0;
  // The wait runs from the moment the pointer enters an item; moves within the same item end here
  // and do not restart it.
  if (id == st->hovered) return;
  HideTip(hwnd);
  if (!id) return;
  StateOf(hwnd)->hovered = id;
  // Without this request no WM_MOUSELEAVE would come, and the tip would stay when the pointer
  // leaves the tree.
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
  TrackMouseEvent(&track);
  SetTimer(hwnd, kTipTimer, kHoverTime, nullptr);
}

// ---- Keyboard and mouse ----

void OnKey(HWND hwnd, WPARAM key) {
  NMTVKEYDOWN nm{};
  nm.wVKey = static_cast<WORD>(key);
  // The parent hears of the key first and may change the tree, so the state, rows and selection
  // are read afterwards.
  SendNotify(hwnd, TVN_KEYDOWN, &nm.hdr);
  TreeState* st = StateOf(hwnd);
  if (!st) return;
  const std::vector<ItemId> rows = VisibleItems(*st);
  if (rows.empty()) return;
  const ItemId current = st->selected;
  const int row = current ? RowOf(*st, current) : -1;
  const int last = static_cast<int>(rows.size()) - 1;
  // Rows are clamped, so moving up from the first item stays there. The handler calls this at most
  // once for a key, as the selection change may make rows out of date.
  auto go = [&](int r) { SelectCaret(hwnd, rows[static_cast<std::size_t>(std::clamp(r, 0, last))], TVC_BYKEYBOARD); };
  const int page = PageRows(hwnd, *st);
  switch (key) {
    case VK_UP: go(row < 0 ? 0 : row - 1); break;
    // With nothing selected row is -1, so this goes to the first item.
    case VK_DOWN: go(row + 1); break;
    case VK_HOME: go(0); break;
    case VK_END: go(last); break;
    // A page moves one row less than fits, which keeps a row in common: with 5 to a page, row 7
    // goes up to 3 or down to 11.
    case VK_PRIOR: go(row - page + 1); break;
    case VK_NEXT: go(row + page - 1); break;
    // The first press closes an open item, the next goes to its parent. VK_RIGHT mirrors this: it
    // opens the item, then steps to its first child.
    case VK_LEFT:
      if (!current) go(0);
      else if (st->items[current].state & TVIS_EXPANDED) Expand(hwnd, current, TVE_COLLAPSE);
      else if (st->items[current].parent) SelectCaret(hwnd, st->items[current].parent, TVC_BYKEYBOARD);
      break;
    case VK_RIGHT:
      if (!current) go(0);
      else if (!(st->items[current].state & TVIS_EXPANDED)) Expand(hwnd, current, TVE_EXPAND);
      else if (!st->items[current].children.empty()) SelectCaret(hwnd, st->items[current].children.front(), TVC_BYKEYBOARD);
      break;
    case VK_ADD:
      if (current) Expand(hwnd, current, TVE_EXPAND);
      break;
    case VK_SUBTRACT:
      if (current) Expand(hwnd, current, TVE_COLLAPSE);
      break;
    case VK_F2:
      if (current && (StyleOf(hwnd) & TVS_EDITLABELS)) BeginLabelEdit(hwnd, current);
      break;
    case VK_RETURN: {
      NMHDR hdr{};
      SendNotify(hwnd, NM_RETURN, &hdr);
      break;
    }
    default: break;
  }
}

// Typed letters select the next visible item whose label starts with them;
// a pause longer than a second starts a new search, and repeating one letter
// steps through the items starting with it.
void OnChar(HWND hwnd, WPARAM ch) {
  TreeState* st = StateOf(hwnd);
  if (!st || ch < ' ' || ch > 255) return;
  constexpr std::uint64_t kTypingPause = 1000;
  const std::uint64_t now = pl3::MessageClockNow();
  if (now - st->typedAt > kTypingPause) st->typed.clear();
  st->typedAt = now;
  st->typed.push_back(static_cast<char>(ch));
  // Typing "s" twice seeks "s" again and steps to the next such item, not to a label starting with
  // "ss". Typing "s" and then "t" seeks "st".
  const bool repeated = st->typed.size() > 1 && st->typed.find_first_not_of(st->typed[0]) == std::string::npos;
  const std::string sought = repeated ? st->typed.substr(0, 1) : st->typed;
  const std::vector<ItemId> rows = VisibleItems(*st);
  if (rows.empty()) return;
  const int current = st->selected ? RowOf(*st, st->selected) : -1;
  // A longer search may stay on the current item; a new letter moves on.
  const int first = sought.size() > 1 && current >= 0 ? current : current + 1;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // The search wraps around: of 5 rows, starting at 4 tries 4, 0, 1, 2, 3. When it starts after
    // the current item, that item comes last, so a sole match is found again instead of beeping.
    const ItemId id = rows[(static_cast<std::size_t>(std::max(first, 0)) + k) % rows.size()];
    if (StartsWithNoCase(ItemText(hwnd, id), sought)) {
      SelectCaret(hwnd, id, TVC_BYKEYBOARD);
      return;
    }
  }
  MessageBeep(0);
}

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void OnLeftDown(HWND hwnd, LPARAM lParam) {
  // A click in the tree keeps the edited text, as Enter would.
  if (TreeState* st = StateOf(hwnd); st && st->editing) EndLabelEdit(hwnd, false);
  SetFocus(hwnd);
  TVHITTESTINFO hit{PointOf(lParam), 0, nullptr};
  if (!HitTest(hwnd, &hit)) return;
  const ItemId id = IdOf(hit.hItem);
  // A click on the button leaves the selection alone, unless collapsing hides it.
  if (hit.flags & TVHT_ONITEMBUTTON) {
    Expand(hwnd, id, TVE_TOGGLE);
    return;
  }
  TreeState* st = StateOf(hwnd);
  if (!st) return;
  // Noted before the selection changes: the click that selects an item must not also start editing
  // it.
  const bool wasSelected = st->selected == id;
  if (!SelectCaret(hwnd, id, TVC_BYMOUSE)) return;
  st = StateOf(hwnd);
  if (!st || !ItemOf(hwnd, id)) return;
  st->pressed = id;
  st->pressAt = hit.pt;
  // With the capture, a drag that leaves the window and a release outside it still reach the tree.
  SetCapture(hwnd);
  if (wasSelected && (hit.flags & TVHT_ONITEMLABEL) && (StyleOf(hwnd) & TVS_EDITLABELS)) {
    // Editing waits for the double-click time, so a double click opens instead.
    st->editOnClick = id;
    SetTimer(hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
  }
}

void OnMouseMove(HWND hwnd, WPARAM buttons, LPARAM lParam) {
  TreeState* st = StateOf(hwnd);
  // Tips are for a pointer moving with no button down. OnHover may notify the parent, so the state
  // is fetched again for the drag test.
  if (st && !(buttons & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) OnHover(hwnd, PointOf(lParam));
  st = StateOf(hwnd);
  if (!st || !st->pressed) return;
  const POINT p = PointOf(lParam);
  // Movement inside the system's drag limits on both axes still counts as a click.
  if (std::abs(p.x - st->pressAt.x) < GetSystemMetrics(SM_CXDRAG) &&
      std::abs(p.y - st->pressAt.y) < GetSystemMetrics(SM_CYDRAG))
    return;
  // Clearing the press before ReleaseCapture makes this the single TVN_BEGINDRAG for the press,
  // and OnLeftUp then sends no NM_CLICK. A pending label edit is dropped too.
  const ItemId id = std::exchange(st->pressed, 0);
  st->editOnClick = 0;
  KillTimer(hwnd, kEditTimer);
  ReleaseCapture();
  // The parent gets the point where the button went down, not where the pointer is now.
  if (!(StyleOf(hwnd) & TVS_DISABLEDRAGDROP)) NotifyTree(hwnd, TVN_BEGINDRAG, 0, 0, id, st->pressAt);
}

void OnLeftUp(HWND hwnd) {
  TreeState* st = StateOf(hwnd);
  if (!st || !st->pressed) return;
  st->pressed = 0;
  ReleaseCapture();
  NMHDR hdr{};
  SendNotify(hwnd, NM_CLICK, &hdr);
}

void OnDoubleClick(HWND hwnd, LPARAM lParam) {
  TreeState* st = StateOf(hwnd);
  if (!st) return;
  // The first click of the pair may have scheduled a label edit, which must not open now.
  st->editOnClick = 0;
  KillTimer(hwnd, kEditTimer);
  TVHITTESTINFO hit{PointOf(lParam), 0, nullptr};
  HitTest(hwnd, &hit);
  // The second of two quick clicks arrives as a double click, so the button has to toggle here as
  // well.
  if (hit.flags & TVHT_ONITEMBUTTON) {
    Expand(hwnd, IdOf(hit.hItem), TVE_TOGGLE);
    return;
  }
  NMHDR hdr{};
  // A non-zero answer means the parent has dealt with the double click, and the item is not
  // toggled.
  if (SendNotify(hwnd, NM_DBLCLK, &hdr)) return;
  if (hit.hItem && (hit.flags & TVHT_ONITEM)) Expand(hwnd, IdOf(hit.hItem), TVE_TOGGLE);
}

void OnRightUp(HWND hwnd, LPARAM lParam) {
  NMHDR hdr{};
  if (SendNotify(hwnd, NM_RCLICK, &hdr) || !IsWindow(hwnd)) return;
  POINT p = PointOf(lParam);
  // WM_CONTEXTMENU carries screen coordinates, while the mouse message gave client ones.
  ClientToScreen(hwnd, &p);
  SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
}

// A scroll bar's code: rows on the vertical bar, pixels on the horizontal one.
void OnScroll(HWND hwnd, int bar, WORD code) {
  TreeState* st = StateOf(hwnd);
  if (!st) return;
  const bool vertical = bar == SB_VERT;
  RECT rc;
  GetClientRect(hwnd, &rc);
  const int line = vertical ? 1 : 8;
  // A horizontal page is the client width less one line, so 200 pixels move by 192 and 8 stay in
  // view.
  const int page = vertical ? PageRows(hwnd, *st) : std::max<int>(line, rc.right - line);
  int& pos = vertical ? st->top : st->left;
  if (ScrollCodePosition(hwnd, bar, code, line, page, pos)) Redraw(hwnd);
}

void OnFocus(HWND hwnd, bool gained) {
  TreeState* st = StateOf(hwnd);
  if (!st) return;
  st->focused = gained;
  InvalidateRect(hwnd, nullptr, TRUE);
  NMHDR hdr{};
  SendNotify(hwnd, gained ? NM_SETFOCUS : NM_KILLFOCUS, &hdr);
}

LRESULT SelectMessage(HWND hwnd, WPARAM code, ItemId id) {
  TreeState* st = StateOf(hwnd);
  // Handle 0 passes this test, which is how the selection or the drop target is cleared.
  if (id && !ItemOf(hwnd, id)) return FALSE;
  switch (code) {
    case TVGN_CARET: return SelectCaret(hwnd, id, TVC_UNKNOWN) ? TRUE : FALSE;
    case TVGN_DROPHILITE:
      if (TreeItem* old = ItemOf(hwnd, st->dropHilite)) old->state &= ~TVIS_DROPHILITED;
      st->dropHilite = id;
      if (TreeItem* item = ItemOf(hwnd, id)) item->state |= TVIS_DROPHILITED;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    // EnsureVisible opens the ancestors, then the row is moved to the top. Near the end of the
    // tree it may stay lower, as the top row is clamped to leave the last page full.
    case TVGN_FIRSTVISIBLE: {
      EnsureVisible(hwnd, id);
      const int row = RowOf(*StateOf(hwnd), id);
      if (row >= 0) ScrollTo(hwnd, row);
      return TRUE;
    }
    default: return FALSE;
  }
}

LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TreeState* st = StateOf(hwnd);
  switch (message) {
    case WM_NCCREATE:
      if (user::WindowRecord* w = user::Find(hwnd)) w->state = std::make_unique<TreeState>();
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_DESTROY:
      if (st) {
        // The tip and the edit go first, then the items, while the state still exists. The parent
        // thus gets its TVN_DELETEITEM for the items and can free what it attached to them.
        HideTip(hwnd);
        if (st->tip) DestroyWindow(std::exchange(st->tip, nullptr));
        if (st->edit) EndLabelEdit(hwnd, true);
        DeleteAll(hwnd);
      }
      return 0;
    case WM_PAINT: return PaintControl(hwnd, &Paint);
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: SyncScrollBar(hwnd); return 0;
    case WM_SETFONT:
      if (st) {
        st->font = reinterpret_cast<HFONT>(wParam);
        // The stored widths belong to the old font.
        for (auto& entry : st->items) entry.second.labelWidth = -1;
      }
      if (lParam) Redraw(hwnd);
      return 0;
    case WM_GETFONT: return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: OnFocus(hwnd, true); return 0;
    case WM_KILLFOCUS: OnFocus(hwnd, false); return 0;
    case WM_KEYDOWN: OnKey(hwnd, wParam); return 0;
    case WM_CHAR: OnChar(hwnd, wParam); return 0;
    case WM_LBUTTONDOWN:
      HideTip(hwnd);
      OnLeftDown(hwnd, lParam);
      return 0;
    case WM_MOUSEMOVE: OnMouseMove(hwnd, wParam, lParam); return 0;
    case WM_MOUSELEAVE: HideTip(hwnd); return 0;
    case WM_LBUTTONUP: OnLeftUp(hwnd); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(hwnd, lParam); return 0;
    case WM_RBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_RBUTTONUP: OnRightUp(hwnd, lParam); return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture gives up the press, so a later release sends no NM_CLICK and no drag
      // begins.
      if (st) st->pressed = 0;
      return 0;
    case WM_TIMER:
      if (wParam == kTipTimer) {
        OnTipTimer(hwnd);
        return 0;
      }
      if (wParam == kEditTimer && st) {
        KillTimer(hwnd, kEditTimer);
        const ItemId id = std::exchange(st->editOnClick, 0);
        // Editing starts only if the clicked item is still the selected one after the double-click
        // time.
        if (id && id == st->selected) BeginLabelEdit(hwnd, id);
        return 0;
      }
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_VSCROLL: OnScroll(hwnd, SB_VERT, LOWORD(wParam)); return 0;
    case WM_HSCROLL: OnScroll(hwnd, SB_HORZ, LOWORD(wParam)); return 0;
    case WM_MOUSEWHEEL:
      if (st) ScrollTo(hwnd, st->top + WheelLines(wParam));
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case TVM_INSERTITEM: return reinterpret_cast<LRESULT>(Insert(hwnd, reinterpret_cast<const TVINSERTSTRUCT*>(lParam)));
    case TVM_DELETEITEM: {
      const auto item = reinterpret_cast<HTREEITEM>(lParam);
      if (!item || item == TVI_ROOT) {
        DeleteAll(hwnd);
        return TRUE;
      }
      if (!ItemOf(hwnd, IdOf(item))) return FALSE;
      DeleteItem(hwnd, IdOf(item));
      return TRUE;
    }
    case TVM_EXPAND: return Expand(hwnd, IdOf(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam));
    case TVM_GETITEMRECT: {
      auto* rc = reinterpret_cast<RECT*>(lParam);
      if (!st || !rc) return FALSE;
      ItemId id = 0;
      // By the message's convention the caller puts the item's handle in the first bytes of the
      // RECT that receives the answer, so it has to be read before the RECT is written.
      std::memcpy(&id, rc, sizeof id);
      const int row = ItemOf(hwnd, id) ? RowOf(*st, id) : -1;
      if (row < 0) return FALSE;
      const ItemBox box = BoxOf(hwnd, id, row);
      *rc = wParam ? box.label : box.row;
      return TRUE;
    }
    case TVM_GETCOUNT: return st ? static_cast<LRESULT>(st->items.size()) : 0;
    case TVM_GETINDENT: return st ? st->indent : 0;
    case TVM_SETINDENT:
      if (st) st->indent = std::max(static_cast<int>(wParam), 8);
      Redraw(hwnd);
      return TRUE;
    case TVM_GETIMAGELIST:
      if (!st) return 0;
      return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? st->stateImages : st->images);
    case TVM_SETIMAGELIST: {
      if (!st || (wParam != TVSIL_NORMAL && wParam != TVSIL_STATE)) return 0;
      HIMAGELIST& slot = wParam == TVSIL_STATE ? st->stateImages : st->images;
      const HIMAGELIST old = std::exchange(slot, reinterpret_cast<HIMAGELIST>(lParam));
      // The indent grows to fit the image and a 3 pixel gap, but does not shrink again for a
      // smaller list.
      if (wParam == TVSIL_NORMAL) st->indent = std::max(st->indent, ImageListSize(st->images, false) + 3);
      Redraw(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(NextItem(hwnd, static_cast<UINT>(wParam), IdOf(reinterpret_cast<HTREEITEM>(lParam))));
    case TVM_SELECTITEM: return SelectMessage(hwnd, wParam, IdOf(reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_GETITEM: return GetItem(hwnd, reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEM: return SetItem(hwnd, reinterpret_cast<const TVITEM*>(lParam));
    case TVM_EDITLABEL: return reinterpret_cast<LRESULT>(BeginLabelEdit(hwnd, IdOf(reinterpret_cast<HTREEITEM>(lParam))));
    case TVM_GETEDITCONTROL: return st ? reinterpret_cast<LRESULT>(st->edit) : 0;
    case TVM_ENDEDITLABELNOW:
      if (!st || !st->edit) return FALSE;
      EndLabelEdit(hwnd, wParam != 0);
      return TRUE;
    // This is the number of whole rows that fit in the window, whether or not there are items to
    // fill them.
    case TVM_GETVISIBLECOUNT: return st ? PageRows(hwnd, *st) : 0;
    case TVM_HITTEST: return reinterpret_cast<LRESULT>(HitTest(hwnd, reinterpret_cast<TVHITTESTINFO*>(lParam)));
    case TVM_CREATEDRAGIMAGE:
      return reinterpret_cast<LRESULT>(CreateDragImage(hwnd, IdOf(reinterpret_cast<HTREEITEM>(lParam))));
    case TVM_ENSUREVISIBLE: {
      const ItemId id = IdOf(reinterpret_cast<HTREEITEM>(lParam));
      if (!ItemOf(hwnd, id)) return FALSE;
      EnsureVisible(hwnd, id);
      return TRUE;
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterTreeViewClass() {
  // Without CS_DBLCLKS Windows sends no WM_LBUTTONDBLCLK, and OnDoubleClick would not run.
  user::AddSystemClass(WC_TREEVIEW, CS_DBLCLKS, &TreeViewProc, 0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

}  // namespace pl3::controls
