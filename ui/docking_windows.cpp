// The docking framework's own windows: a generic pane or tab group (caption
// strip with close and pin buttons over the client, a tab group's strip
// along the bottom) and the splitter bar with its drag.
#include <algorithm>

#include "draw/ui_colours.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/user.h"
#include "ui/docking_panes.h"

namespace {

// Null until WM_CREATE has stored the record, so both window procedures must cope with messages
// that come earlier.
DockingPane* PaneOf(HWND window) { return reinterpret_cast<DockingPane*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

// The creator passes the DockingPane as the create parameter. The window only borrows the pointer;
// it does not own the record.
void KeepCreateParam(HWND window, LPARAM lParam) {
  const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
  if (cs) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
}

// Measured from the pane's right edge.
RECT CloseButton(const RECT& c) { return {c.right - 15, c.top + 7, c.right - 7, c.top + 15}; }
// In a client area 200 wide the pin spans x 163 to 173 and the cross 185 to 193. Painting,
// hovering, pressing and releasing all take the buttons from these two functions, so what is drawn
// and what is hit stay the same.
RECT PinButton(const RECT& c) { return {c.right - 37, c.top + 7, c.right - 27, c.top + 16}; }

// Null when `current` is -1 or lies past the end of the members, so callers must test the result.
DockingPane* CurrentMember(const DockingPane* group) {
  if (group->current < 0 || static_cast<std::size_t>(group->current) >= group->members.size()) return nullptr;
  return group->members[static_cast<std::size_t>(group->current)];
}

const char* CaptionOf(const DockingPane* pane) {
  if (pane->kind == kPaneTabGroup) {
    const DockingPane* m = CurrentMember(pane);
    return m && m->caption ? m->caption : "";
  }
  return pane->caption ? pane->caption : "";
}

// In a window shorter than the strip, the strip shrinks to the client area instead of starting
// above it: a height of 10 gives top 0, not -14.
RECT StripRect(HWND window) {
  RECT c{};
  GetClientRect(window, &c);
  c.top = std::max(c.top, c.bottom - kTabStripHeight);
  return c;
}

// Fits the client between the caption and, for a tab group, the strip: in a window 300 high a
// group's client starts at 22 and is 254 high. Only the current member is sized here.
void RelayClient(HWND window, DockingPane* pane) {
  RECT c{};
  GetClientRect(window, &c);
  HWND client = nullptr;
  int bottom = c.bottom;
  if (pane->kind == kPaneTabGroup) {
    if (DockingPane* m = CurrentMember(pane)) client = m->client;
    bottom -= kTabStripHeight;
  } else {
    client = pane->client;
  }
  // A client may be parked on the host or sit in the slide-out window; it is then placed by others
  // and must not be moved with this window.
  if (client && GetParent(client) == window)
    MoveWindow(client, 0, kPaneCaption, c.right, std::max(0, bottom - kPaneCaption), TRUE);
}

// LineTo leaves out its end point, so each diagonal aims one pixel beyond the last one drawn. For
// a box from 0 to 8 they cover (0, 0) to (7, 7) and (7, 0) to (0, 7).
void DrawCross(HDC dc, const RECT& r) {
  MoveToEx(dc, r.left, r.top, nullptr);
  LineTo(dc, r.right, r.bottom);
  MoveToEx(dc, r.right - 1, r.top, nullptr);
  LineTo(dc, r.left - 1, r.bottom);
}

// A drawing pin: head, plate and point, upright while slid out and lying on
// its side otherwise.
void DrawPin(HDC dc, const RECT& r, bool upright) {
  if (upright) {
    const int x = r.left;
    const int y = r.top;
    Rectangle(dc, x + 1, y, x + 6, y + 5);
    MoveToEx(dc, x, y + 5, nullptr);
    LineTo(dc, x + 7, y + 5);
    MoveToEx(dc, x + 3, y + 5, nullptr);
    LineTo(dc, x + 3, y + 9);
  } else {
    const int x = r.left;
    const int y = r.top + 1;
    Rectangle(dc, x + 4, y + 1, x + 9, y + 6);
    MoveToEx(dc, x + 4, y, nullptr);
    LineTo(dc, x + 4, y + 7);
    MoveToEx(dc, x, y + 3, nullptr);
    LineTo(dc, x + 4, y + 3);
  }
}

// Draws two pixels outside the button. The second pen carries on from the point where the first
// stopped, the top right corner, so the order of the lines matters.
void RaisedEdge(HDC dc, const RECT& r) {
  RECT e{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
  HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, e.left, e.bottom, nullptr);
  LineTo(dc, e.left, e.top);
  LineTo(dc, e.right, e.top);
  SelectObject(dc, GetUIColourPen(8));
  LineTo(dc, e.right, e.bottom);
  LineTo(dc, e.left, e.bottom);
  SelectObject(dc, old);
}

void PaintPane(HWND window, DockingPane* pane) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  RECT c{};
  GetClientRect(window, &c);
  // Covers the whole client area, because WM_ERASEBKGND reports the background as done without
  // painting it.
  FillRect(dc, &c, GetUIColourBrush(7));
  const bool active = pane->active != 0;
  RECT box{c.left + 2, c.top + 2, c.right - 2, c.top + 20};
  HPEN oldPen = SelectObject(dc, GetUIColourPen(active ? 14 : 8));
  HBRUSH oldBrush = SelectObject(dc, GetUIColourBrush(active ? 6 : 11));
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  const COLORREF ink = GetUIColour(active ? 10 : 9);
  SelectObject(dc, GetUIColourPen(active ? 10 : 9));
  const RECT close = CloseButton(c);
  const RECT pin = PinButton(c);
  DrawCross(dc, close);
  // The hollow brush keeps the caption colour visible inside the pin's rectangular head.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  DrawPin(dc, pin, (pane->placement & kPlacementSlidOut) != 0);
  if (pane->closeHover) RaisedEdge(dc, close);
  if (pane->pinHover) RaisedEdge(dc, pin);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  HFONT font = CreateFontA(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  HFONT oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ink);
  // The text stops 4 pixels short of the pin, so a long caption ends in an ellipsis rather than
  // running under the buttons.
  RECT text{box.left + 4, box.top, pin.left - 4, box.bottom};
  DrawTextA(dc, CaptionOf(pane), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  // The font must be out of the device context before it is deleted.
  SelectObject(dc, oldFont);
  DeleteObject(font);
  if (pane->kind == kPaneTabGroup && pane->tabs) {
    const RECT strip = StripRect(window);
    TabStrip_Draw(dc, pane->tabs, &strip);
  }
  EndPaint(window, &ps);
}

// The focus moves first, so the host already has it when it handles the message.
void HandFocusToHost() {
  if (!Docking.host) return;
  SetFocus(Docking.host);
  SendMessageA(Docking.host, kDockFocusBack, 0, 0);
}

bool SlidOut(const DockingPane* pane) { return Docking.slideOut && Docking.slideOut->pane == pane; }

// The pane's own flag is set after the other panes have been dealt with. The focus is set even
// when the pane was already active; WM_SETFOCUS then passes it on to the client.
void Activate(HWND window, DockingPane* pane) {
  if (!pane->active) {
    Docking_DeactivatePane(nullptr);
    Docking_CloseAutoHideWindow(pane);
    pane->active = 1;
    InvalidateRect(window, nullptr, FALSE);
  }
  SetFocus(window);
}

// A slid-out pane is closed and nothing more is done; any other pane stays where it is, loses its
// active look and gives the focus to the host.
void Escape(HWND window, DockingPane* pane) {
  if (SlidOut(pane)) {
    Docking_CloseAutoHideWindow(nullptr);
    return;
  }
  pane->active = 0;
  InvalidateRect(window, nullptr, FALSE);
  HandFocusToHost();
}

// Switches between docked and auto-hidden. A slid-out pane is given back by the channel bar that
// holds it; any other pane is handed to the bar that Docking_AutoHideBar names, and nothing
// happens when there is none.
void Pin(DockingPane* pane) {
  if (SlidOut(pane)) {
    // The slide-out goes first, so the pane is back in its own window before the bar gives it
    // back.
    Docking_DestroySlideOut();
    // Same order as the channelBars array, so index i serves both.
    const std::uint32_t bits[4] = {kPlacementLeft, kPlacementRight, kPlacementTop, kPlacementBottom};
    for (int i = 0; i < 4; ++i)
      if ((pane->placement & bits[i]) && Docking.channelBars[i])
        SendMessageA(Docking.channelBars[i], kDockGiveBack, reinterpret_cast<WPARAM>(pane), 0);
    return;
  }
  const int bar = Docking_AutoHideBar(pane);
  if (bar < 0 || !Docking.channelBars[bar]) return;
  SendMessageA(Docking.channelBars[bar], kDockAutoHide, reinterpret_cast<WPARAM>(pane), 1);
  HandFocusToHost();
}

void TrackHover(HWND window, DockingPane* pane, POINT p) {
  RECT c{};
  GetClientRect(window, &c);
  const RECT close = CloseButton(c);
  const RECT pin = PinButton(c);
  const std::uint32_t overClose = PtInRect(&close, p) ? 1u : 0u;
  const std::uint32_t overPin = PtInRect(&pin, p) ? 1u : 0u;
  // Repaints only when a hover flag changes, and then only the caption strip, so that plain mouse
  // moves cost no painting.
  if (overClose != pane->closeHover || overPin != pane->pinHover) {
    pane->closeHover = overClose;
    pane->pinHover = overPin;
    RECT caption{c.left, c.top, c.right, c.top + kPaneCaption};
    InvalidateRect(window, &caption, FALSE);
  }
  if (overClose || overPin) {
    // A leave request is used up once WM_MOUSELEAVE is sent, so it is made again on each move over
    // a button. Without it a button would stay raised after the pointer left the window.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
    TrackMouseEvent(&track);
  }
}

LRESULT ButtonUp(HWND window, DockingPane* pane, POINT p) {
  RECT c{};
  GetClientRect(window, &c);
  const RECT close = CloseButton(c);
  const RECT pin = PinButton(c);
  if (PtInRect(&close, p)) {
    // The window may go with the pane: nothing of it is touched afterwards.
    Docking_ClosePane(pane);
    return 0;
  }
  if (PtInRect(&pin, p)) Pin(pane);
  return 0;
}

// Any mouse button activates the pane, but only the left one goes on to drag or pick a tab. A
// press on the cross or pin arms no drag; those act on release, in ButtonUp.
void ButtonDown(HWND window, DockingPane* pane, UINT message, POINT p) {
  Activate(window, pane);
  if (message != WM_LBUTTONDOWN) return;
  RECT c{};
  GetClientRect(window, &c);
  const RECT close = CloseButton(c);
  const RECT pin = PinButton(c);
  if (p.y < kPaneCaption) {
    if (!PtInRect(&close, p) && !PtInRect(&pin, p)) Docking_PaneDragPress(pane, p, nullptr);
    return;
  }
  if (pane->kind != kPaneTabGroup || !pane->tabs) return;
  const RECT strip = StripRect(window);
  if (!PtInRect(&strip, p)) return;
  TabStripTab* tab = TabStrip_HitTest(pane->tabs, p.x, p.y);
  if (!tab) return;
  // The tab is made current before the drag is armed, so a plain click, which never becomes a
  // drag, still switches tabs.
  Docking_SelectTab(pane, TabStrip_IndexOf(pane->tabs, tab));
  Docking_PaneDragPress(pane, p, tab);
}

}  // namespace

LRESULT CALLBACK Docking_PaneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    KeepCreateParam(window, lParam);
    return 0;
  }
  DockingPane* pane = PaneOf(window);
  if (!pane) return DefWindowProcA(window, message, wParam, lParam);
  // Meaningful for mouse messages only; for the others lParam holds something else and p is not
  // used.
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // The drag sees these messages first. A release that it takes never reaches ButtonUp, so
  // dropping a pane cannot also press its cross or pin.
  if ((message == WM_MOUSEMOVE || message == WM_LBUTTONUP || message == WM_KEYUP || message == WM_CAPTURECHANGED) &&
      Docking_PaneDragMessage(pane, message, wParam, lParam))
    return 0;
  switch (message) {
    case WM_SIZE:
    case kDockRelayClient:
      RelayClient(window, pane);
      if (message == kDockRelayClient) InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_PAINT:
      PaintPane(window, pane);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    // Windows also sends this to the parent when a child is clicked, so a click inside the client
    // activates its pane. MA_ACTIVATE lets the click itself go through.
    case WM_MOUSEACTIVATE:
      if (!pane->active) Activate(window, pane);
      return MA_ACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      ButtonDown(window, pane, message, p);
      return 0;
    case WM_LBUTTONUP:
      return ButtonUp(window, pane, p);
    case WM_MOUSEMOVE:
      TrackHover(window, pane, p);
      return 0;
    case WM_MOUSELEAVE:
      if (pane->closeHover || pane->pinHover) {
        pane->closeHover = pane->pinHover = 0;
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    case WM_SETFOCUS: {
      // During a drag the focus stays on the pane window, so key messages come here and not to the
      // client.
      if (Docking_Dragging()) return 0;
      HWND client = pane->kind == kPaneTabGroup ? (CurrentMember(pane) ? CurrentMember(pane)->client : nullptr)
                                                : pane->client;
      if (client && IsWindowVisible(client)) SetFocus(client);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE && !Docking_Dragging()) Escape(window, pane);
      return 0;
    case kDockEscape:
      if (wParam == VK_ESCAPE) Escape(window, pane);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// ---- The splitter bar ---------------------------------------------------------------------------

namespace {

// The one splitter drag in progress; a single record is enough because the mouse capture belongs
// to one window at a time. All zero means no drag.
struct BarDrag {
  bool dragging;
  POINT start;        // host client coordinates
  std::int32_t size;  // the size being dragged to
  RECT shown;         // the inverted bar on the host
};
BarDrag gBarDrag{};

// Host coordinates, because both the splitter's rectangle and the inverted bar are measured on the
// host.
POINT HostPoint(HWND window, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  MapWindowPoints(window, Docking.host, &p, 1);
  return p;
}

// Inverting the same rectangle twice restores the pixels, so each bar shown must be inverted once
// more, unchanged, to remove it.
void InvertBar(const RECT& r) {
  if (!Docking.host || IsRectEmpty(&r)) return;
  HDC dc = GetDC(Docking.host);
  InvertRect(dc, &r);
  ReleaseDC(Docking.host, dc);
}

// Measured from the press, with node->size left alone until the drop, so moves do not add up. For
// a right-hand child of size 250, moving the pointer 30 to the left gives a delta of -30 and a
// size of 280.
std::int32_t DraggedSize(const DockingPane* node, POINT p) {
  const bool across = node->side == kSideLeft || node->side == kSideRight;
  const long delta = across ? p.x - gBarDrag.start.x : p.y - gBarDrag.start.y;
  const bool grows = node->side == kSideTop || node->side == kSideLeft;
  return static_cast<std::int32_t>(node->size + (grows ? delta : -delta));
}

RECT BarFor(const DockingPane* node, std::int32_t size) {
  RECT first{}, bar{}, second{};
  std::int32_t barPos = 0;
  Docking_DivideSplit(node, node->rect, size, &first, &bar, &second, &barPos);
  return bar;
}

// The bar must be removed before the record is cleared, since the record holds its rectangle.
void EndBarDrag() {
  InvertBar(gBarDrag.shown);
  gBarDrag = BarDrag{};
}

// The dragged size is saved before EndBarDrag clears it, and the drag is ended before the capture
// is released: ReleaseCapture sends WM_CAPTURECHANGED straight back to the splitter, which must no
// longer find a drag to cancel.
void DropBar(HWND window, DockingPane* node) {
  const HWND previous = node->previousCapture;
  node->size = gBarDrag.size;
  EndBarDrag();
  ReleaseCapture();
  if (previous && IsWindow(previous)) SetCapture(previous);
  node->previousCapture = nullptr;
  RECT first{}, bar{}, second{};
  Docking_DivideSplit(node, node->rect, node->size, &first, &bar, &second, &node->barPos);
  // The side without the document area takes its nested sizes from the new bar positions; a side
  // that holds it is left to the full layout below.
  if (!Docking_HoldsDocument(node->first)) Docking_Layout(node->first, &first, kLayoutResize);
  if (!Docking_HoldsDocument(node->second)) Docking_Layout(node->second, &second, kLayoutResize);
  Docking_LayoutAll();
  if (Docking.host) UpdateWindow(Docking.host);
  (void)window;
}

}  // namespace

LRESULT CALLBACK Docking_SplitterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    KeepCreateParam(window, lParam);
    return 0;
  }
  DockingPane* node = PaneOf(window);
  if (!node) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_SETCURSOR: {
      const std::uint32_t id =
          node->side == kSideTop || node->side == kSideBottom ? kCursorResizeVertical : kCursorResizeHorizontal;
      // Falls back on the system's sizing cursors when the program has no such resource.
      HCURSOR cursor = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(id));
      SetCursor(cursor ? cursor : LoadCursorA(nullptr, id == kCursorResizeVertical ? IDC_SIZENS : IDC_SIZEWE));
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(window, &ps);
      RECT c{};
      GetClientRect(window, &c);
      FillRect(dc, &c, GetUIColourBrush(7));
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      node->previousCapture = GetCapture();
      SetCapture(window);
      // Stores the sizes as now laid out, before node->size is read as the drag's starting size;
      // otherwise the bar could jump away from where it is drawn.
      if (Docking.root) Docking_Layout(Docking.root, &Docking.dockArea, kLayoutCommit);
      gBarDrag = BarDrag{true, HostPoint(window, lParam), node->size, {}};
      gBarDrag.shown = BarFor(node, node->size);
      InvertBar(gBarDrag.shown);
      return 0;
    case WM_MOUSEMOVE:
      if (!gBarDrag.dragging) return 0;
      // The old bar is removed before the new one is drawn, while its exact rectangle is still
      // known.
      InvertBar(gBarDrag.shown);
      gBarDrag.size = DraggedSize(node, HostPoint(window, lParam));
      gBarDrag.shown = BarFor(node, gBarDrag.size);
      InvertBar(gBarDrag.shown);
      return 0;
    case WM_LBUTTONUP:
      if (gBarDrag.dragging) DropBar(window, node);
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window cancels the drag: the bar is removed and node->size
      // keeps its value from before the move.
      if (gBarDrag.dragging && reinterpret_cast<HWND>(lParam) != window) EndBarDrag();
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
