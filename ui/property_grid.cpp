/*
 * Runs a two-column property list as a window whose rows come from a tree of items. Adding,
 * folding and restoring change the tree; a rebuild then flattens the expanded part into a vector
 * indexed by list box row, which drawing, clicks and the outside row queries read. A click on a
 * value lays one editor over its row, an edit control or a choice box with its own pop-up list,
 * and a changed value is sent through the grid to its parent. User data holds the state from
 * WM_CREATE to WM_NCDESTROY, when the remaining items are freed.
 */
#include "ui/property_grid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "draw/ui_colours.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/frame_drawing.h"
#include "platform/gdi.h"
#include "platform/kernel_base.h"
#include "platform/resources.h"
#include "platform/user.h"
#include "platform/user_constants.h"
#include "ui/themed_drawing.h"

namespace {

// Measured from the right edge of the glyph column, not from the row's left edge; ValueLeft adds
// the glyph width.
constexpr int kInitialSplitter = 100;
constexpr int kSplitterZoneFrom = 10;  // the drag zone, right of the splitter position (exclusive)
constexpr int kSplitterZoneTo = 18;
constexpr int kFitRowsMost = 24;     // a taller grid asks for this many rows and its scroll bar
constexpr int kFitValueMargin = 8;  // right of the widest value
constexpr int kResizeCursor = 1219;
constexpr int kPopupMaxHeight = 200;
constexpr const char* kPopupOwnerProperty = "PropertyGrid.hWndParent";
// Theme parts and states of the tree view's glyph and the combo box's button.
constexpr int kGlyphPart = 2, kGlyphClosed = 1, kGlyphOpened = 2;
constexpr int kDropPart = 1, kDropNormal = 1, kDropHot = 2;

// One per grid window. The row list stores no row data, so a row number has a meaning only as an
// index into `visible`.
struct GridState {
  HWND list = nullptr;
  // Counts added items whether or not they have a row, until the grid is cleared.
  int itemCount = 0;
  // Kept equal to visible.size(), as an int for the row checks.
  int visibleCount = 0;
  HFONT normal = nullptr;
  HFONT bold = nullptr;
  HTHEME treeTheme = nullptr;
  HTHEME comboTheme = nullptr;
  int splitter = kInitialSplitter;
  bool dragging = false;
  int lastX = 0;
  // Set and cleared together with `edited`; a grid has at most one editor open.
  HWND editor = nullptr;
  PropertyItem* edited = nullptr;
  PropertyItem* first = nullptr;
  // Borrowed pointers: the tree under `first` owns the items. A change to the tree or its folding
  // makes this stale until RebuildRows runs.
  std::vector<PropertyItem*> visible;
};

// One per choice box window. The item is borrowed from the grid, so the box has to go before the
// items are freed; Clear and the grid's destruction keep that order.
struct ChoiceBoxState {
  HTHEME theme = nullptr;
  bool hot = false;
  bool wasHot = false;
  // Null while no list is open. The pop-up's handlers compare themselves with it to tell whether
  // they are still the current one.
  HWND popup = nullptr;
  RECT whole{};
  RECT text{};
  RECT button{};
  PropertyItem* item = nullptr;
};

// The class procedures of the subclassed row list, editor and pop-up list.
WNDPROC ListBoxProc = nullptr;
// Edit controls start out with the same class procedure, so one pointer serves each editor opened
// in turn.
WNDPROC EditProc = nullptr;
WNDPROC PopupProc = nullptr;

// Null until WM_CREATE has stored the state and again after WM_NCDESTROY, so callers have to test
// the result.
GridState* StateOf(HWND grid) { return reinterpret_cast<GridState*>(GetWindowLongPtr(grid, GWLP_USERDATA)); }
ChoiceBoxState* BoxOf(HWND box) { return reinterpret_cast<ChoiceBoxState*>(GetWindowLongPtr(box, GWLP_USERDATA)); }

// Null is an ordinary result: the drawing functions then fall back to the classic system look.
HTHEME OpenTheme(HWND window, const wchar_t* name) {
  return ThemeActive && Themes.OpenThemeData ? Themes.OpenThemeData(window, name) : nullptr;
}
// Takes the handle by reference to null it, which makes a second call do nothing.
void CloseTheme(HTHEME& theme) {
  if (theme && Themes.CloseThemeData) Themes.CloseThemeData(theme);
  theme = nullptr;
}

// ---- Items ------------------------------------------------------------------------------------

void FreeItems(PropertyItem* item) {
  // Frees the item, its later siblings and everything below them. Siblings go by the loop and
  // children by recursion, so the stack depth follows the nesting, not the number of rows.
  while (item) {
    PropertyItem* next = item->next;
    FreeItems(item->firstChild);
    std::free(item->name);
    std::free(item->fullName);
    std::free(item->value);
    for (std::uint32_t i = 0; i < item->choiceCount; ++i) std::free(item->choices[i].text);
    delete[] item->choices;
    delete item;
    item = next;
  }
}

// Looks at the ancestors alone: an item's own expanded flag governs its children's rows, not its
// own.
bool IsShown(const PropertyItem* item) {
  for (const PropertyItem* p = item->parent; p; p = p->parent)
    if (!(p->flags & kPropertyExpanded)) return false;
  return true;
}

// An item that has lost its row keeps its old visibleIndex, so the index is checked against the
// size and the slot is compared with the item itself.
bool IsOnRow(const GridState& st, const PropertyItem* item) {
  return item && item->visibleIndex < st.visible.size() && st.visible[item->visibleIndex] == item;
}

// Puts a parent before its children and these before its next sibling. With an expanded A holding
// B, and C after A, the rows are A 0, B 1 and C 2.
void Walk(GridState& st, PropertyItem* item) {
  for (; item; item = item->next) {
    item->visibleIndex = static_cast<std::uint32_t>(st.visible.size());
    st.visible.push_back(item);
    if (item->flags & kPropertyExpanded) Walk(st, item->firstChild);
  }
}

void PlaceEditor(GridState& st);

// The shown rows: a walk into expanded items only; the row list holds their
// count and nothing else.
void RebuildRows(GridState& st) {
  st.visible.clear();
  Walk(st, st.first);
  st.visibleCount = static_cast<int>(st.visible.size());
  // Read before the count is set, and put back by number: the selection stays on the same row,
  // which may now hold a different item.
  const LRESULT selected = SendMessage(st.list, LB_GETCURSEL, 0, 0);
  SendMessage(st.list, LB_SETCOUNT, static_cast<WPARAM>(st.visibleCount), 0);
  if (selected >= 0 && selected < st.visibleCount) SendMessage(st.list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  // Has to follow the new count, because it asks the list for the item's rectangle; it also closes
  // an editor whose item has no row any more.
  PlaceEditor(st);
  InvalidateRect(st.list, nullptr, TRUE);
}

// Appends the item as the last child of its parent, or as the last top-level item, and returns 1
// once the tree holds it. The parent must have been added before, since its level and full name
// are built upon: "Font" under "Text" gets the full name "Text.Font".
LRESULT AddItem(GridState& st, PropertyItem* item) {
  if (!item) return 0;
  PropertyItem* parent = item->parent;
  item->level = parent ? parent->level + 1 : 0;
  std::free(item->fullName);
  item->fullName = parent ? DuplicateText((std::string(parent->fullName) + "." + item->name).c_str()) : DuplicateText(item->name);
  // An item joins without children; these are added afterwards, each by its own call.
  item->next = item->firstChild = nullptr;
  // Points at the pointer to be filled, so an empty list and the end of a long one take the same
  // assignment below.
  PropertyItem** link = parent ? &parent->firstChild : &st.first;
  PropertyItem* last = nullptr;
  while (*link) {
    last = *link;
    link = &last->next;
  }
  *link = item;
  item->previous = last;
  ++st.itemCount;
  // An item under a folded parent changes no row.
  if (IsShown(item)) RebuildRows(st);
  return 1;
}

// An empty list has no tail, so its first node becomes the head; later nodes are hung behind the
// tail.
void AppendNode(PropertyFoldNode*& head, PropertyFoldNode*& tail, std::uint32_t identifier) {
  auto* node = new PropertyFoldNode{nullptr, tail, identifier};
  (tail ? tail->next : head) = node;
  tail = node;
}

// Children are saved before their parent, which does no harm because restoring sorts the
// identifiers. An expanded flag on an item without children is not saved.
void SaveFolding(const PropertyItem* item, PropertyFoldNode*& head, PropertyFoldNode*& tail) {
  for (; item; item = item->next) {
    SaveFolding(item->firstChild, head, tail);
    if (item->firstChild && (item->flags & kPropertyExpanded)) AppendNode(head, tail, item->identifier);
  }
}

// `expanded` holds the saved identifiers, sorted: one look-up per item.
void RestoreFolding(PropertyItem* item, const std::vector<std::uint32_t>& expanded) {
  for (; item; item = item->next) {
    // Flags are set here and never cleared, so an item that is already expanded stays so. Items
    // sharing a saved identifier are all expanded.
    if (std::binary_search(expanded.begin(), expanded.end(), item->identifier)) item->flags |= kPropertyExpanded;
    RestoreFolding(item->firstChild, expanded);
  }
}

// The order is what the binary search in RestoreFolding relies on. A null list gives an empty
// vector, which expands nothing.
std::vector<std::uint32_t> SortedIdentifiers(const PropertyFoldNode* list) {
  std::vector<std::uint32_t> identifiers;
  for (const PropertyFoldNode* n = list; n; n = n->next) identifiers.push_back(n->identifier);
  std::sort(identifiers.begin(), identifiers.end());
  return identifiers;
}

// Clears the flag at every depth, so a parent opened again later shows its children folded.
void FoldAll(PropertyItem* item) {
  for (; item; item = item->next) {
    item->flags &= ~kPropertyExpanded;
    FoldAll(item->firstChild);
  }
}

// ---- Drawing ----------------------------------------------------------------------------------

int ValueLeft(const GridState& st) { return kPropertyGlyphWidth + st.splitter; }

// In the list's client coordinates and dependent on its scroll position, so it is asked for anew
// each time and not kept.
RECT RowRect(const GridState& st, int row) {
  RECT r{};
  SendMessage(st.list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  return r;
}

// The fold glyph in the first 14 pixels: themed, or a small boxed plus or minus.
void DrawGlyph(const GridState& st, HDC dc, const RECT& row, bool open) {
  RECT box{row.left, row.top, row.left + kPropertyGlyphWidth, row.bottom};
  if (st.treeTheme && Themes.DrawThemeBackground) {
    Themes.DrawThemeBackground(st.treeTheme, dc, kGlyphPart, open ? kGlyphOpened : kGlyphClosed, &box, nullptr);
    return;
  }
  // A box of 9 by 9 pixels around the centre with a bar 5 pixels wide. In a 14-pixel column
  // starting at 0, cx is 7 and the box covers 3 to 11. The stem turns the minus into the plus of a
  // folded item.
  const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  RECT frame{cx - 4, cy - 4, cx + 5, cy + 5};
  FillRect(dc, &frame, GetSysColorBrush(COLOR_WINDOW));
  FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
  RECT bar{cx - 2, cy, cx + 3, cy + 1};
  FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
  if (!open) {
    RECT stem{cx, cy - 2, cx + 1, cy + 3};
    FillRect(dc, &stem, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
}

void DrawDropButton(HTHEME theme, HDC dc, const RECT& button, bool hot) {
  // A copy, because DrawFrameControl takes a writable rectangle.
  RECT r = button;
  if (theme && Themes.DrawThemeBackground) {
    Themes.DrawThemeBackground(theme, dc, kDropPart, hot ? kDropHot : kDropNormal, &r, nullptr);
    return;
  }
  DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (hot ? DFCS_HOT : 0u));
}

// Gives an empty text when there are no choices, the index is out of range or the chosen text is
// null, so callers can draw or measure the result without tests.
const char* ChoiceText(const PropertyItem& item) {
  return item.choices && item.currentChoice < item.choiceCount && item.choices[item.currentChoice].text
             ? item.choices[item.currentChoice].text
             : "";
}

// DT_NOPREFIX keeps an ampersand in a name or value as a character instead of underlining the next
// one; text that is too wide ends in an ellipsis.
void DrawTextIn(HDC dc, const char* text, RECT r) {
  DrawTextA(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

// The name may run across both columns, since a category shows no value, and the row looks the
// same whether selected or not.
void DrawCategory(const GridState& st, HDC dc, const PropertyItem& item, const RECT& row) {
  FillRect(dc, &row, GetUIColourBrush(20));
  HFONT old = SelectObject(dc, st.bold);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawTextIn(dc, item.name, RECT{row.left + kPropertyGlyphWidth, row.top, row.right, row.bottom});
  SelectObject(dc, old);
}

// Fills the glyph, name and value parts separately, so that the selection colour covers the name
// alone.
void DrawProperty(const GridState& st, HDC dc, const PropertyItem& item, const RECT& row, bool selected) {
  const int valueLeft = row.left + ValueLeft(st);
  RECT glyph{row.left, row.top, row.left + kPropertyGlyphWidth, row.bottom};
  FillRect(dc, &glyph, GetUIColourBrush(20));
  RECT name{glyph.right, row.top, valueLeft, row.bottom};
  FillRect(dc, &name, selected ? GetUIColourBrush(18) : GetSysColorBrush(COLOR_WINDOW));
  RECT value{valueLeft, row.top, row.right, row.bottom};
  FillRect(dc, &value, GetSysColorBrush(COLOR_WINDOW));
  HFONT old = SelectObject(dc, st.normal);
  // Levels 0 and 1 share the smallest indent of 2 pixels; with the 14-pixel glyph column, level 2
  // gets 14 + 2 = 16.
  const int indent = kPropertyGlyphWidth * std::max(0, static_cast<int>(item.level) - 1) + 2;
  SetTextColor(dc, GetSysColor(item.flags & kPropertyGreyName ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  DrawTextIn(dc, item.name, RECT{name.left + indent, row.top, name.right, row.bottom});
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  if (item.kind == kPropertyChoice) {
    // The button is a square as high as the row, as in LayOutBox, so a choice box opened over the
    // row shows its button in the same place.
    const int side = row.bottom - row.top;
    RECT button{row.right - side, row.top, row.right, row.bottom};
    DrawTextIn(dc, ChoiceText(item), RECT{valueLeft + 2, row.top, button.left, row.bottom});
    DrawDropButton(st.comboTheme, dc, button, false);
  } else if (item.value) {
    DrawTextIn(dc, item.value, RECT{valueLeft + 2, row.top, row.right, row.bottom});
  }
  SelectObject(dc, old);
}

void DrawRow(GridState& st, const DRAWITEMSTRUCT& dis) {
  // An empty list box can ask for item -1, which is huge as an unsigned number and so ends here
  // too.
  if (dis.itemID >= st.visible.size()) return;
  const PropertyItem& item = *st.visible[dis.itemID];
  HDC dc = dis.hDC;
  const RECT& row = dis.rcItem;
  const int mode = SetBkMode(dc, TRANSPARENT);
  if (item.kind == kPropertyCategory)
    DrawCategory(st, dc, item, row);
  else
    DrawProperty(st, dc, item, row, dis.itemState & ODS_SELECTED);
  // The lines and the glyph come after the backgrounds, whose fills would otherwise cover them.
  HPEN oldPen = SelectObject(dc, GetUIColourPen(20));
  MoveToEx(dc, row.left, row.bottom - 1, nullptr);
  LineTo(dc, row.right, row.bottom - 1);
  MoveToEx(dc, row.left + ValueLeft(st), row.top, nullptr);
  LineTo(dc, row.left + ValueLeft(st), row.bottom);
  SelectObject(dc, oldPen);
  if (item.firstChild) DrawGlyph(st, dc, row, item.flags & kPropertyExpanded);
  SetBkMode(dc, mode);
}

// ---- The editors ------------------------------------------------------------------------------

HWND GridOfList(HWND list) { return GetParent(list); }

// Sent, not posted: the owner has dealt with the change before this returns and may have altered
// the grid meanwhile, so a caller has to check its row numbers again afterwards.
void NotifyChanged(HWND grid, PropertyItem* item) {
  SendMessage(grid, kPropertyGridChanged, reinterpret_cast<WPARAM>(item), 0);
}

// Enter in the editor, or a click on another row: the text replaces the
// value only when it differs, and only then is the owner told.
void CommitText(HWND grid, GridState& st) {
  // A choice box has nothing to commit here, since Choose stores its choice as soon as it is made.
  if (!st.editor || !st.edited || st.edited->kind != kPropertyText) return;
  const int length = GetWindowTextLengthA(st.editor);
  // One byte more than the text, for the terminator: 5 characters need 6 bytes, and the resize
  // below cuts the string back to 5.
  std::string text(static_cast<std::size_t>(std::max(0, length)) + 1, '\0');
  GetWindowTextA(st.editor, text.data(), length + 1);
  text.resize(std::strlen(text.c_str()));
  if (st.edited->value && text == st.edited->value) return;
  std::free(st.edited->value);
  st.edited->value = DuplicateText(text.c_str());
  NotifyChanged(grid, st.edited);
}

void DestroyEditor(GridState& st) {
  // The fields are cleared before the window is destroyed, because destroying it sends messages
  // that can come back here; they then find no editor.
  HWND editor = st.editor;
  st.editor = nullptr;
  st.edited = nullptr;
  if (editor) DestroyWindow(editor);
}

// A text editor starts 2 pixels in, where the drawn value starts, and stays a pixel inside the row
// at top and bottom, which leaves the grid lines visible. A choice box covers the whole value
// part.
RECT EditorRect(const GridState& st, const PropertyItem& item) {
  const RECT row = RowRect(st, static_cast<int>(item.visibleIndex));
  if (item.kind == kPropertyChoice) return RECT{row.left + ValueLeft(st), row.top, row.right, row.bottom};
  return RECT{row.left + ValueLeft(st) + 2, row.top + 1, row.right, row.bottom - 1};
}

void PlaceEditor(GridState& st) {
  if (!st.editor) return;
  // Folding a parent can take the item's row away. The editor is then closed without its text
  // being stored.
  if (!IsOnRow(st, st.edited)) {
    DestroyEditor(st);
    return;
  }
  const RECT r = EditorRect(st, *st.edited);
  // The splitter can be dragged beyond the right edge, which would make the width negative without
  // the limit.
  MoveWindow(st.editor, r.left, r.top, std::max(0, r.right - r.left), r.bottom - r.top, TRUE);
}

// Reports each key press to the row list before the edit control acts on it; the list commits the
// text on Enter.
LRESULT CALLBACK EditorSubclassProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) {
    NMKEY key{{edit, static_cast<UINT_PTR>(GetDlgCtrlID(edit)), NM_KEYDOWN}, static_cast<UINT>(wParam),
              static_cast<UINT>(HIWORD(lParam))};
    SendMessage(GetParent(edit), WM_NOTIFY, key.hdr.idFrom, reinterpret_cast<LPARAM>(&key));
    // The receiver may have destroyed the editor while handling the key, and the message must not
    // go on to a window that no longer exists.
    if (wParam == VK_RETURN || !IsWindow(edit)) return 0;
  }
  // Enter also arrives as a character, which a single-line edit control would answer with a beep.
  if (message == WM_CHAR && wParam == '\r') return 0;
  return CallWindowProc(EditProc, edit, message, wParam, lParam);
}

void OpenTextEditor(HWND list, GridState& st, PropertyItem* item, POINT click, bool doubleClick) {
  const RECT r = EditorRect(st, *item);
  HWND edit = CreateWindowExA(0, "EDIT", item->value ? item->value : "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                              r.left, r.top, std::max(0, r.right - r.left), r.bottom - r.top, list,
                              nullptr, nullptr, nullptr);
  if (!edit) return;
  SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(st.normal), FALSE);
  EditProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditorSubclassProc)));
  st.editor = edit;
  st.edited = item;
  SetFocus(edit);
  // A click on the value is replayed to the new control, so the caret lands under the pointer. A
  // click on the name opens the editor as well: a double click selects the whole text, a single
  // one puts the caret at its end.
  if (PtInRect(&r, click)) {
    const LPARAM at = MAKELPARAM(click.x - r.left, click.y - r.top);
    SendMessage(edit, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessage(edit, WM_LBUTTONUP, 0, at);
  } else if (doubleClick) {
    SendMessage(edit, EM_SETSEL, 0, -1);
  } else {
    const int end = GetWindowTextLengthA(edit);
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
  }
}

void OpenChoiceBox(HWND list, GridState& st, PropertyItem* item, POINT click) {
  const RECT r = EditorRect(st, *item);
  // The item travels as the creation parameter, and the box takes it up in WM_CREATE.
  HWND box = CreateWindowExA(0, "PROPERTYGRIDCOMBOBOX", "", WS_CHILD | WS_VISIBLE, r.left, r.top,
                             std::max(0, r.right - r.left), r.bottom - r.top, list, nullptr,
                             nullptr, item);
  if (!box) return;
  st.editor = box;
  st.edited = item;
  // Replaying the click lets a single click on the drop button open the list at once. A click on
  // the name gives a negative x, which misses the button.
  SendMessage(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(click.x - r.left, click.y - r.top));
}

// ---- The row list -----------------------------------------------------------------------------

bool InSplitterZone(const GridState& st, int x) {
  // Both ends are exclusive: with the splitter at 100 the zone is x 111 to 117, around the column
  // line at 114.
  return x > st.splitter + kSplitterZoneFrom && x < st.splitter + kSplitterZoneTo;
}

void ToggleFold(GridState& st, PropertyItem* item, int row) {
  item->flags ^= kPropertyExpanded;
  RebuildRows(st);
  // The toggled item is still on this row, because only rows below it come or go.
  SendMessage(st.list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  InvalidateRect(st.list, nullptr, TRUE);
}

// Selects the row, ends the open editor and then acts on the part that was hit. Committing the old
// text can make the owner clear or refill the grid, so the row is checked against the count after
// the commit and only then looked up.
void Click(HWND list, GridState& st, POINT p, bool doubleClick) {
  HWND grid = GridOfList(list);
  SetFocus(list);
  const LRESULT hit = SendMessage(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
  // A nonzero high word means the point lies outside the items; the low word would still name the
  // nearest one.
  const int row = HIWORD(hit) ? -1 : LOWORD(hit);
  if (row >= 0) SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  CommitText(grid, st);
  DestroyEditor(st);
  if (row < 0 || row >= st.visibleCount) return;
  PropertyItem* item = st.visible[static_cast<std::size_t>(row)];
  const bool inGlyph = p.x < kPropertyGlyphWidth;
  const bool inName = !inGlyph && p.x < ValueLeft(st);
  // An item with children folds on a click on its glyph or a double click on its name. Other hits
  // go on to the action or editor of its kind.
  if (item->firstChild && (inGlyph || (doubleClick && inName))) {
    ToggleFold(st, item, row);
    return;
  }
  switch (item->kind) {
    case kPropertyAction:
      // Goes straight to the grid's parent, whereas a changed value passes through the grid's own
      // procedure.
      if (doubleClick) SendMessage(GetParent(grid), kPropertyGridActionNotify, reinterpret_cast<WPARAM>(item), 0);
      break;
    case kPropertyText: OpenTextEditor(list, st, item, p, doubleClick); break;
    case kPropertyChoice: OpenChoiceBox(list, st, item, p); break;
    default: break;
  }
}

void SetPointer(HWND list, const GridState& st) {
  // WM_SETCURSOR carries no position, so the pointer's place is asked for and converted to the
  // list's coordinates.
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(list, &p);
  HCURSOR cursor = nullptr;
  if (InSplitterZone(st, p.x)) {
    cursor = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(kResizeCursor));
  } else {
    const LRESULT hit = SendMessage(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
    const int row = HIWORD(hit) ? -1 : LOWORD(hit);
    if (row >= 0 && row < st.visibleCount && st.visible[static_cast<std::size_t>(row)]->kind == kPropertyText &&
        p.x >= ValueLeft(st))
      cursor = LoadCursorA(nullptr, IDC_IBEAM);
  }
  // The arrow also stands in when the chosen cursor could not be loaded.
  SetCursor(cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW));
}

LRESULT CALLBACK RowListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  GridState* st = StateOf(GridOfList(list));
  // Without a grid state the list behaves as a plain list box.
  if (!st) return CallWindowProc(ListBoxProc, list, message, wParam, lParam);
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_SETCURSOR:
      // Another window here means that the pointer is over the open editor, whose cursor is not
      // the list's to set.
      if (reinterpret_cast<HWND>(wParam) != list) break;
      SetPointer(list, *st);
      return TRUE;
    case WM_LBUTTONDOWN:
      // Tested before the click is handled, because the zone reaches into both the name and the
      // value column. The capture keeps the moves coming when the pointer leaves the list.
      if (InSplitterZone(*st, p.x)) {
        st->dragging = true;
        st->lastX = p.x;
        SetCapture(list);
        return 0;
      }
      Click(list, *st, p, false);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (InSplitterZone(*st, p.x)) return 0;
      Click(list, *st, p, true);
      return 0;
    case WM_MOUSEMOVE:
      // Mouse moves and button messages are kept from the list box's own procedure, which leaves
      // selecting by mouse to Click.
      if (!st->dragging) return 0;
      // Each move adds the distance since the previous one: going from 112 to 115 and back to 113
      // adds 3 and then -2.
      st->splitter += p.x - st->lastX;
      st->lastX = p.x;
      PlaceEditor(*st);
      InvalidateRect(list, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP:
      if (st->dragging) {
        // Cleared before the release, which sends WM_CAPTURECHANGED back into this procedure.
        st->dragging = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // When another window takes the capture, no button-up arrives here, so the drag has to end
      // now.
      st->dragging = false;
      break;
    case WM_NOTIFY: {
      const auto* key = reinterpret_cast<const NMKEY*>(lParam);
      // Enter counts only when it comes from the current editor, which stays open after the
      // commit.
      if (key && key->hdr.code == NM_KEYDOWN && key->hdr.hwndFrom == st->editor && key->nVKey == VK_RETURN)
        CommitText(GridOfList(list), *st);
      return 0;
    }
    case WM_VSCROLL:
    case WM_MOUSEWHEEL: {
      // The list scrolls first, so that the editor can then be moved to the row's new rectangle.
      const LRESULT result = CallWindowProc(ListBoxProc, list, message, wParam, lParam);
      if ((st = StateOf(GridOfList(list))) != nullptr) PlaceEditor(*st);
      return result;
    }
    default: break;
  }
  return CallWindowProc(ListBoxProc, list, message, wParam, lParam);
}

// ---- The grid window --------------------------------------------------------------------------

bool CreateGrid(HWND grid) {
  auto* st = new GridState;
  // Stored before the list is made, since creating a child already sends messages to this window.
  SetWindowLongPtr(grid, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(st));
  LOGFONTA font{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  st->normal = CreateFontIndirectA(&font);
  // The bold font differs from the normal one in its weight alone.
  font.lfWeight = FW_BOLD;
  st->bold = CreateFontIndirectA(&font);
  st->treeTheme = OpenTheme(grid, L"TREEVIEW");
  st->comboTheme = OpenTheme(grid, L"COMBOBOX");
  RECT client;
  GetClientRect(grid, &client);
  // LBS_NODATA is what permits LB_SETCOUNT: the list box keeps a number of rows and no texts, and
  // has them painted through WM_DRAWITEM.
  st->list = CreateWindowExA(
      0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NODATA | LBS_NOINTEGRALHEIGHT, 0,
      0, client.right, client.bottom, grid, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kPropertyListId)),
      nullptr, nullptr);
  // Makes WM_CREATE return -1. The system then destroys the window, and the destroy messages
  // release what was made so far.
  if (!st->list) return false;
  SendMessage(st->list, WM_SETFONT, reinterpret_cast<WPARAM>(st->normal), FALSE);
  ListBoxProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(st->list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RowListProc)));
  return true;
}

// The editor goes first, because it points at an item, and the list is emptied before the items
// are freed, so that no row is left to ask for them.
void Clear(GridState& st) {
  DestroyEditor(st);
  SendMessage(st.list, LB_SETCOUNT, 0, 0);
  FreeItems(st.first);
  st.first = nullptr;
  st.visible.clear();
  st.itemCount = st.visibleCount = 0;
  InvalidateRect(st.list, nullptr, TRUE);
}

LRESULT CALLBACK PropertyGridProc(HWND grid, UINT message, WPARAM wParam, LPARAM lParam) {
  GridState* st = StateOf(grid);
  switch (message) {
    case WM_CREATE: return CreateGrid(grid) ? 0 : -1;
    case WM_MEASUREITEM:
      // A list box with fixed row height asks once, while it is being created; PropertyGridFitSize
      // counts on the same constant.
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kPropertyRowHeight;
      return TRUE;
    case WM_DRAWITEM:
      if (st) DrawRow(*st, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_SIZE:
      if (st && st->list) MoveWindow(st->list, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETREDRAW:
      // Passed to the list, which does the painting, so a caller can switch drawing off at the
      // grid around many additions.
      if (st && st->list) SendMessage(st->list, WM_SETREDRAW, wParam, lParam);
      return 0;
    case WM_CLOSE: DestroyWindow(grid); return 0;
    case WM_DESTROY:
      if (st) {
        // Closed here, while its item still exists; the items are freed in WM_NCDESTROY.
        DestroyEditor(*st);
        CloseTheme(st->treeTheme);
        CloseTheme(st->comboTheme);
      }
      return 0;
    case WM_NCDESTROY:
      if (st) {
        // The child windows are gone by now, so nothing can draw from the items any more.
        FreeItems(st->first);
        DeleteObject(st->normal);
        DeleteObject(st->bold);
        delete st;
        SetWindowLongPtr(grid, GWLP_USERDATA, 0);
      }
      return 0;
    case kPropertyGridAdd: return st ? AddItem(*st, reinterpret_cast<PropertyItem*>(wParam)) : 0;
    case kPropertyGridClear:
      if (st) Clear(*st);
      return 0;
    case kPropertyGridSaveFolding: {
      PropertyFoldNode *head = nullptr, *tail = nullptr;
      if (st) SaveFolding(st->first, head, tail);
      // The list now belongs to the caller, who releases it with FreePropertyFoldList; it is null
      // when nothing was expanded.
      return reinterpret_cast<LRESULT>(head);
    }
    case kPropertyGridRestoreFolding:
      if (!st) return 0;
      // The caller's list is only read and stays the caller's to free.
      RestoreFolding(st->first, SortedIdentifiers(reinterpret_cast<const PropertyFoldNode*>(wParam)));
      RebuildRows(*st);
      return 0;
    case kPropertyGridFoldAll:
      if (!st) return 0;
      FoldAll(st->first);
      RebuildRows(*st);
      return 0;
    case kPropertyGridRepaint:
      if (st) InvalidateRect(st->list, nullptr, TRUE);
      return 0;
    // Passed on with its item, so the grid's parent hears of a typed text and a new choice by the
    // same message.
    case kPropertyGridChanged: return SendMessage(GetParent(grid), message, wParam, lParam);
    default: break;
  }
  return DefWindowProcA(grid, message, wParam, lParam);
}

// ---- The choice box ---------------------------------------------------------------------------

HWND GridOfBox(HWND box) { return GetParent(GetParent(box)); }

void ClosePopup(ChoiceBoxState& box) {
  HWND popup = box.popup;
  // Cleared first, because destroying the pop-up takes the focus from it, and its WM_KILLFOCUS
  // handler would otherwise close it a second time.
  box.popup = nullptr;
  if (popup) DestroyWindow(popup);
}

// Closes the pop-up, then stores the choice if it is valid and new. With nothing selected the
// index is -1, which changes nothing and tells nobody.
void Choose(HWND box, int index) {
  ChoiceBoxState* state = BoxOf(box);
  if (!state) return;
  ClosePopup(*state);
  InvalidateRect(box, nullptr, TRUE);
  PropertyItem* item = state->item;
  if (!item || index < 0 || static_cast<std::uint32_t>(index) >= item->choiceCount ||
      static_cast<std::uint32_t>(index) == item->currentChoice)
    return;
  item->currentChoice = static_cast<std::uint32_t>(index);
  // The row list draws the same choice under the box, so it is repainted as well.
  InvalidateRect(GetParent(box), nullptr, TRUE);
  // Comes last, since the owner may close this very box in answer.
  NotifyChanged(GridOfBox(box), item);
}

LRESULT CALLBACK PopupSubclassProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until OpenPopup has set the property, so each use is tested.
  HWND box = static_cast<HWND>(GetPropA(popup, kPopupOwnerProperty));
  switch (message) {
    case WM_KEYDOWN:
      if (box && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        NMKEY key{{popup, 0, NM_KEYDOWN}, static_cast<UINT>(wParam), static_cast<UINT>(HIWORD(lParam))};
        // The box may destroy this pop-up while it handles the key, so the message is not passed
        // to the old procedure afterwards.
        SendMessage(box, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&key));
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK:
      if (box) {
        Choose(box, static_cast<int>(SendMessage(popup, LB_GETCURSEL, 0, 0)));
        return 0;
      }
      break;
    case WM_KILLFOCUS: {
      const LRESULT result = CallWindowProc(PopupProc, popup, message, wParam, lParam);
      POINT p;
      GetCursorPos(&p);
      RECT r{};
      if (box) GetWindowRect(box, &r);
      ChoiceBoxState* state = box ? BoxOf(box) : nullptr;
      // With the pointer over the box the pop-up is left open for the box's own WM_LBUTTONDOWN to
      // close. Closed here already, it would be opened again by that same click on the button.
      if (state && state->popup == popup && !PtInRect(&r, p)) ClosePopup(*state);
      return result;
    }
    case WM_DESTROY:
      RemovePropA(popup, kPopupOwnerProperty);
      // Covers a pop-up destroyed from elsewhere, for instance together with its owner window, so
      // that the box does not keep a dead handle.
      if (ChoiceBoxState* state = box ? BoxOf(box) : nullptr; state && state->popup == popup) state->popup = nullptr;
      break;
    default: break;
  }
  return CallWindowProc(PopupProc, popup, message, wParam, lParam);
}

void OpenPopup(HWND box, ChoiceBoxState& state) {
  const PropertyItem* item = state.item;
  if (!item) return;
  POINT below{state.whole.left, state.whole.bottom};
  // A pop-up window is placed in screen coordinates.
  ClientToScreen(box, &below);
  const int width = state.whole.right - state.whole.left;
  // Owned by the top-level window and kept in front of it: a click into the
  // list activates the owner, which must not come up over its own pop-up.
  HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ListBox", "", WS_POPUP | WS_BORDER | WS_VSCROLL,
                               below.x, below.y, width, kPopupMaxHeight, GetAncestor(box, GA_ROOT), nullptr, nullptr,
                               nullptr);
  if (!popup) return;
  // The list is unsorted, so a row number in the pop-up is the index into the item's choices that
  // Choose expects.
  for (std::uint32_t i = 0; i < item->choiceCount; ++i)
    SendMessage(popup, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item->choices[i].text ? item->choices[i].text : ""));
  SendMessage(popup, LB_SETCURSEL, item->currentChoice, 0);
  const int rowHeight = static_cast<int>(SendMessage(popup, LB_GETITEMHEIGHT, 0, 0));
  // Room for one row more than the choices, up to the limit. With rows of 13 pixels, 3 choices
  // give 52, while 15 would give 208 and stay at 200 with the scroll bar.
  const int wanted = (static_cast<int>(item->choiceCount) + 1) * rowHeight;
  if (wanted < kPopupMaxHeight) SetWindowPos(popup, nullptr, 0, 0, width, wanted, SWP_NOMOVE | SWP_NOZORDER);
  // Set before the procedure is replaced, so that the new one can find the box from its first
  // message on.
  SetPropA(popup, kPopupOwnerProperty, box);
  PopupProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(popup, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PopupSubclassProc)));
  // Recorded before the pop-up is shown and focused, since its handlers compare themselves with
  // this handle.
  state.popup = popup;
  ShowWindow(popup, SW_SHOW);
  SetFocus(popup);
}

// In a box of 120 by 16 pixels the button takes x 104 to 120 and the text 2 to 104.
void LayOutBox(HWND box, ChoiceBoxState& state) {
  GetClientRect(box, &state.whole);
  const int side = state.whole.bottom - state.whole.top;
  state.button = RECT{state.whole.right - side, state.whole.top, state.whole.right, state.whole.bottom};
  state.text = RECT{state.whole.left + 2, state.whole.top, state.button.left, state.whole.bottom};
}

void PaintBox(HWND box, ChoiceBoxState& state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(box, &ps);
  FillRect(dc, &state.whole, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // The grid's normal font is made from this stock font, so the text looks the same with the box
  // open or closed.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  const int mode = SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  if (state.item) DrawTextIn(dc, ChoiceText(*state.item), state.text);
  DrawDropButton(state.theme, dc, state.button, state.hot);
  SetBkMode(dc, mode);
  SelectObject(dc, old);
  EndPaint(box, &ps);
}

LRESULT CALLBACK ChoiceBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  ChoiceBoxState* state = BoxOf(box);
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_CREATE: {
      auto* created = new ChoiceBoxState;
      created->item = static_cast<PropertyItem*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
      created->theme = OpenTheme(box, L"COMBOBOX");
      SetWindowLongPtr(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
      LayOutBox(box, *created);
      return 0;
    }
    case WM_SIZE:
      if (state) LayOutBox(box, *state);
      return 0;
    // PaintBox fills the whole client area, so erasing it first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      if (!state) break;
      PaintBox(box, *state);
      return 0;
    case WM_MOUSEMOVE:
      if (!state) return 0;
      state->wasHot = state->hot;
      state->hot = PtInRect(&state->button, p);
      if (state->hot != state->wasHot) {
        // No move message arrives once the pointer has left the box, so WM_MOUSELEAVE is
        // requested. A request serves for one leave and is made again at the next crossing of the
        // button's edge.
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, box, 0};
        TrackMouseEvent(&track);
        InvalidateRect(box, nullptr, FALSE);
      }
      return 0;
    case WM_MOUSELEAVE:
      if (state && state->hot) {
        state->hot = false;
        InvalidateRect(box, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (!state) return 0;
      // A click anywhere in the box closes an open list; opening one takes a click on the button.
      if (state->popup)
        ClosePopup(*state);
      else if (PtInRect(&state->button, p))
        OpenPopup(box, *state);
      return 0;
    case WM_NOTIFY: {
      const auto* key = reinterpret_cast<const NMKEY*>(lParam);
      if (!state || !key || key->hdr.code != NM_KEYDOWN || key->hdr.hwndFrom != state->popup) return 0;
      if (key->nVKey == VK_RETURN) Choose(box, static_cast<int>(SendMessage(state->popup, LB_GETCURSEL, 0, 0)));
      if (key->nVKey == VK_ESCAPE) ClosePopup(*state);
      return 0;
    }
    case WM_DESTROY:
      if (state) {
        // The pop-up is owned by the top-level window and is no child of the box, so it would
        // outlive the box if it were not closed here.
        ClosePopup(*state);
        CloseTheme(state->theme);
      }
      return 0;
    case WM_NCDESTROY:
      delete state;
      SetWindowLongPtr(box, GWLP_USERDATA, 0);
      return 0;
    default: break;
  }
  return DefWindowProcA(box, message, wParam, lParam);
}

// Makes an item and hands it to the grid. On success the returned pointer is borrowed from the
// grid; if the grid does not take the item, it is freed here and null is returned.
PropertyItem* AddWithValue(HWND grid, std::uint32_t kind, PropertyItem* parent, const char* name, const char* value,
                           std::uint32_t identifier, std::uint32_t flags) {
  PropertyItem* item = NewPropertyItem(kind, parent, name, identifier, flags);
  if (kind != kPropertyCategory) item->value = DuplicateText(value);
  if (!SendMessage(grid, kPropertyGridAdd, reinterpret_cast<WPARAM>(item), 0)) {
    FreeItems(item);
    return nullptr;
  }
  return item;
}

}  // namespace

void FreePropertyFoldList(PropertyFoldNode* list) {
  while (list) {
    PropertyFoldNode* next = list->next;
    delete list;
    list = next;
  }
}

// Has to succeed before a grid is created, as the windows are made by these class names. The
// second class is not tried when the first fails.
bool RegisterPropertyGridClasses(HINSTANCE instance) {
  WNDCLASSA grid{};
  grid.style = CS_BYTEALIGNCLIENT;
  grid.lpfnWndProc = &PropertyGridProc;
  grid.hInstance = instance;
  grid.lpszClassName = "PROPERTYGRID";
  WNDCLASSA box{};
  box.style = CS_BYTEALIGNCLIENT;
  box.lpfnWndProc = &ChoiceBoxProc;
  box.hInstance = instance;
  box.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  box.lpszClassName = "PROPERTYGRIDCOMBOBOX";
  return RegisterClassA(&box) && RegisterClassA(&grid);
}

PropertyItem* NewPropertyItem(std::uint32_t kind, PropertyItem* parent, const char* name, std::uint32_t identifier,
                              std::uint32_t flags) {
  // The braces zero the remaining members, so that links, value and choices start as null. Until
  // it is added to a grid, the item belongs to the caller.
  auto* item = new PropertyItem{};
  item->name = DuplicateText(name);
  item->kind = kind;
  item->flags = flags;
  item->identifier = identifier;
  item->parent = parent;
  return item;
}

// Replaces the choices without repainting or telling the owner. The old texts are freed before the
// new ones are read, so `texts` must not point into them. A current index out of range is kept and
// shows as an empty text.
void SetPropertyChoices(PropertyItem* item, const char* const* texts, std::uint32_t count, std::uint32_t current) {
  if (!item) return;
  for (std::uint32_t i = 0; i < item->choiceCount; ++i) std::free(item->choices[i].text);
  delete[] item->choices;
  item->choices = count ? new PropertyChoice[count] : nullptr;
  for (std::uint32_t i = 0; i < count; ++i) item->choices[i] = PropertyChoice{DuplicateText(texts ? texts[i] : ""), 0};
  item->choiceCount = count;
  item->currentChoice = current;
}

PropertyItem* AddPropertyCategory(HWND grid, PropertyItem* parent, const char* name, std::uint32_t identifier,
                                  std::uint32_t flags) {
  return AddWithValue(grid, kPropertyCategory, parent, name, nullptr, identifier, flags);
}

PropertyItem* AddPropertyAction(HWND grid, PropertyItem* parent, const char* name, const char* value,
                                std::uint32_t identifier, std::uint32_t flags) {
  // An action always gets the grey name, whatever flags the caller passes.
  return AddWithValue(grid, kPropertyAction, parent, name, value, identifier, flags | kPropertyGreyName);
}

PropertyItem* AddPropertyText(HWND grid, PropertyItem* parent, const char* name, const char* value,
                              std::uint32_t identifier, std::uint32_t flags) {
  return AddWithValue(grid, kPropertyText, parent, name, value, identifier, flags);
}

// Item pointers obtained from the grid before this call are no longer valid after it.
void ClearPropertyGrid(HWND grid) { SendMessage(grid, kPropertyGridClear, 0, 0); }
void RepaintPropertyGrid(HWND grid) { SendMessage(grid, kPropertyGridRepaint, 0, 0); }

int PropertyGridItemCount(HWND grid) {
  const GridState* st = StateOf(grid);
  return st ? st->itemCount : 0;
}

// The size at which the shown rows fit; items under folded parents are not measured. With the
// splitter at 100 and a widest value of 60, the width is 14 + 100 + 2 + 60 + 8 = 184, plus a
// scroll bar when rows are left over.
SIZE PropertyGridFitSize(HWND grid, const char* leastValue, int leastRows) {
  const GridState* st = StateOf(grid);
  if (!st || !st->list) return SIZE{0, 0};
  HDC dc = GetDC(st->list);
  if (!dc) return SIZE{0, 0};
  HFONT old = SelectObject(dc, st->normal);
  auto textWidth = [dc](const char* text) {
    SIZE extent{};
    // A missing text counts as 0 wide.
    if (text) GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &extent);
    return static_cast<int>(extent.cx);
  };
  int widest = textWidth(leastValue);
  for (const PropertyItem* item : st->visible) {
    if (item->kind == kPropertyChoice)
      widest = std::max(widest, textWidth(ChoiceText(*item)) + kPropertyRowHeight);  // and its drop button
    else if (item->kind != kPropertyCategory)
      widest = std::max(widest, textWidth(item->value));
  }
  SelectObject(dc, old);
  ReleaseDC(st->list, dc);
  // With at least 5 rows asked for, 2 shown rows give 5 and 40 give 24. The inner minimum keeps
  // the lower bound from exceeding the upper one, which std::clamp requires.
  const int rows = std::clamp(st->visibleCount, std::min(leastRows, kFitRowsMost), kFitRowsMost);
  const int scrollBar = st->visibleCount > rows ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  // The value's text starts 2 pixels right of the column line; as much again and a little air end it.
  return SIZE{ValueLeft(*st) + 2 + widest + kFitValueMargin + scrollBar, rows * kPropertyRowHeight};
}

int PropertyGridRowCount(HWND grid) {
  const GridState* st = StateOf(grid);
  return st ? st->visibleCount : 0;
}

// Null for a row out of range. The item stays the grid's, and its row number holds only until the
// next rebuild.
PropertyItem* PropertyGridRowItem(HWND grid, int row) {
  const GridState* st = StateOf(grid);
  return st && row >= 0 && row < st->visibleCount ? st->visible[static_cast<std::size_t>(row)] : nullptr;
}

// Either an edit control or a choice box, depending on the edited item's kind; null when none is
// open.
HWND PropertyGridEditor(HWND grid) {
  const GridState* st = StateOf(grid);
  return st ? st->editor : nullptr;
}

// Must be given a choice box, because the window's user data is read as that box's state.
HWND PropertyChoicePopup(HWND box) {
  const ChoiceBoxState* state = BoxOf(box);
  return state ? state->popup : nullptr;
}
