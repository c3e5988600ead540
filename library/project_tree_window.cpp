// The project window ("PROJECTCLASS"): the tree view over the description
// box and the preview, the band between them that the left button drags
// (its height kept as "QuickViewSize"), the background and the messages it
// hands on to the tree's notifications, dragging and the description box.
#include <algorithm>
#include <cstring>

#include "app/core_utilities.h"
#include "app/document_information_seams.h"
#include "app/pane_clients.h"
#include "app/registry_values.h"
#include "library/project_tree_internal.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/resource_images.h"
#include "platform/user.h"

namespace {

constexpr const char* kProjectClass = "PROJECTCLASS";
constexpr const char* kQuickViewSizeValue = "Initialisation\\QuickViewSize";
constexpr int kBandCursor = 1218;
// The lower part never takes the whole pane, nor shrinks below the boxes.
constexpr int kMinimumQuickView = 112;

// Icons of the image list by index (TreeImageForType); a missing one is
// stood in for so that the indexes stay in step.
constexpr int kTreeIcons[] = {162, 1044, 1128, 1127, 1067, 163, 1021, 164, 1041, 1043, 1042, 1068};

HIMAGELIST MakeTreeImages() {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR4, 12, 5);
  if (!list) return nullptr;
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  for (int resource : kTreeIcons) {
    HICON icon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCE(resource), IMAGE_ICON, 16, 16, 0));
    const bool own = icon != nullptr;
    if (!icon) icon = LoadIconA(nullptr, IDI_APPLICATION);
    ImageList_AddIcon(list, icon);
    if (own) DestroyIcon(icon);
  }
  return list;
}

// The band between the tree and the description box.
bool OverBand(HWND window, POINT p) {
  RECT client{};
  GetClientRect(window, &client);
  const int top = client.bottom - gProjectTree.quickViewSize;
  return p.y >= top && p.y < top + 6;
}

void LayOut(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  const int width = client.right, height = client.bottom;
  const int q = gProjectTree.quickViewSize;
  if (gProjectTree.tree) MoveWindow(gProjectTree.tree, 1, 1, std::max(0, width - 3), std::max(0, height - q - 1), TRUE);
  if (gProjectTree.description)
    MoveWindow(gProjectTree.description, 1, height - q + 6, std::max(0, width - 3), 100, TRUE);
  InvalidateRect(window, nullptr, TRUE);
}

void EraseBackground(HWND window, HDC dc) {
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN old = SelectObject(dc, pen);
  const int top = client.bottom - gProjectTree.quickViewSize;
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, client.right - 1, 0);
  LineTo(dc, client.right - 1, client.bottom - 1);
  LineTo(dc, 0, client.bottom - 1);
  LineTo(dc, 0, 0);
  MoveToEx(dc, 0, top + 3, nullptr);
  LineTo(dc, client.right, top + 3);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void EndBandDrag(HWND window) {
  gProjectTree.bandDragging = false;
  ReleaseCapture();
  SetRegistryDword(kQuickViewSizeValue, static_cast<DWORD>(gProjectTree.quickViewSize));
  LayOut(window);
}

void MoveBand(HWND window, POINT p) {
  RECT client{};
  GetClientRect(window, &client);
  const int highest = std::max(kMinimumQuickView, static_cast<int>(client.bottom) - 20);
  // The band follows the pointer by as much as it moved since the press.
  const int size = gProjectTree.bandStartSize + static_cast<int>(gProjectTree.dragStart.y - p.y);
  gProjectTree.quickViewSize = std::clamp(size, kMinimumQuickView, highest);
  LayOut(window);
}

// The rows of a tree without items: the default font's height and 3, or the
// 16-pixel icons and 1, as the tree lays its rows out.
int EmptyTreeRowHeight() {
  const SIZE font = ScreenFontCharSize(reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  return std::max(static_cast<int>(font.cy) + 3, 17);
}

// TVM_GETITEMRECT takes the item in the rectangle it fills.
RECT ItemRectAsked(HTREEITEM item) {
  RECT asked{};
  std::memcpy(&asked, &item, sizeof item);
  return asked;
}

// The client size that shows the tree's open rows whole (its widest label,
// 8 to 24 rows, inside the tree's border) over the description box and the
// preview; never narrower than the 200 pixels the default arrangement gives
// the pane.
constexpr int kLeastFitWidth = 200;
SIZE ProjectWindowFitSize() {
  HWND tree = gProjectTree.tree;
  int rows = 0, widest = 0, rowHeight = 0;
  for (HTREEITEM item = tree ? TreeView_GetRoot(tree) : nullptr; item;
       item = TreeView_GetNextItem(tree, item, TVGN_NEXTVISIBLE)) {
    RECT label = ItemRectAsked(item), row = ItemRectAsked(item);
    if (SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)))
      widest = std::max(widest, static_cast<int>(label.right));
    if (SendMessageA(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row)))
      rowHeight = std::max(rowHeight, static_cast<int>(row.bottom - row.top));
    ++rows;
  }
  if (!rowHeight) rowHeight = EmptyTreeRowHeight();
  const int border = 2 * GetSystemMetrics(SM_CXBORDER);
  const int treeWidth = widest + GetSystemMetrics(SM_CXVSCROLL) + border;
  const int treeHeight = std::clamp(rows, kPaneFitRowsLeast, kPaneFitRowsMost) * rowHeight + border;
  // The tree sits 1 pixel in, 2 short of the right; the lower part below it.
  return SIZE{std::max(kLeastFitWidth, treeWidth + 3), treeHeight + 1 + gProjectTree.quickViewSize};
}

LRESULT CALLBACK ProjectWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_SIZE:
      LayOut(window);
      return 0;
    case WM_ERASEBKGND:
      EraseBackground(window, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(window, &ps);
      PaintTreePreview(window, dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_PRINT:
    case WM_PRINTCLIENT:
      PaintTreePreview(window, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_NOTIFY:
      return ProjectTreeNotify(window, reinterpret_cast<NMHDR*>(lParam));
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == gProjectTree.description && gProjectTree.description) {
        if (HIWORD(wParam) == EN_SETFOCUS) RememberTreeDescription();
        else if (HIWORD(wParam) == EN_KILLFOCUS) SaveTreeDescription();
      }
      return 0;
    case WM_SETCURSOR: {
      if (LOWORD(lParam) != HTCLIENT || reinterpret_cast<HWND>(wParam) != window) break;
      POINT at{};
      GetCursorPos(&at);
      ScreenToClient(window, &at);
      SetCursor(OverBand(window, at) ? LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(kBandCursor))
                                     : LoadCursorA(nullptr, IDC_ARROW));
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      if (OverBand(window, p)) {
        gProjectTree.bandDragging = true;
        gProjectTree.dragStart = p;
        gProjectTree.bandStartSize = gProjectTree.quickViewSize;
        SetCapture(window);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (gProjectTree.bandDragging) MoveBand(window, p);
      else if (gProjectTree.dragging) MoveTreeItemDrag(window, p);
      return 0;
    case WM_LBUTTONUP:
      if (gProjectTree.bandDragging) EndBandDrag(window);
      else if (gProjectTree.dragging) EndTreeItemDrag(window, p);
      return 0;
    case kPaneFitSizeMessage:
      if (!lParam) return 0;
      *reinterpret_cast<SIZE*>(lParam) = ProjectWindowFitSize();
      return 1;
    case WM_DESTROY:
      SaveTreeDescription();
      PendingDescriptionSaver = nullptr;
      if (gProjectTree.tree) TreeView_DeleteAllItems(gProjectTree.tree);
      DropTreePreview();
      if (gProjectTree.images) ImageList_Destroy(gProjectTree.images);
      gProjectTree = ProjectTreeGlobals{};
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

ATOM RegisterProjectWindowClass(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_BYTEALIGNCLIENT;
  wc.lpfnWndProc = &ProjectWndProc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kProjectClass;
  return RegisterClassA(&wc);
}

HWND CreateProjectWindow() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA known{};
  if (!GetClassInfoA(instance, kProjectClass, &known)) RegisterProjectWindowClass(instance);
  HWND window = CreateWindowExA(0, kProjectClass, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, FrameWindow, nullptr,
                                instance, nullptr);
  if (!window) return nullptr;
  gProjectTree.window = window;
  PendingDescriptionSaver = &SaveTreeDescriptionUnderWay;
  gProjectTree.quickViewSize = static_cast<int>(GetRegistryDword(kQuickViewSizeValue, 200));
  if (gProjectTree.quickViewSize < kMinimumQuickView) gProjectTree.quickViewSize = kMinimumQuickView;
  gProjectTree.tree = CreateWindowExA(0, WC_TREEVIEW, "Tree View",
                                      WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                                          TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS | TVS_INFOTIP,
                                      0, 0, 0, 0, window, nullptr, instance, nullptr);
  gProjectTree.description =
      CreateWindowExA(0, "EDIT", "",
                      WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                          ES_AUTOHSCROLL | WS_DISABLED,
                      0, 0, 0, 0, window, nullptr, instance, nullptr);
  if (gProjectTree.description)
    SendMessageA(gProjectTree.description, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  gProjectTree.images = MakeTreeImages();
  if (gProjectTree.tree) TreeView_SetImageList(gProjectTree.tree, gProjectTree.images, TVSIL_NORMAL);
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(gProjectTree.tree));
  return window;
}
