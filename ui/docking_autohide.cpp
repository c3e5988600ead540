// Auto-hiding panes to the channel bars along the frame's edges: the bars'
// buttons and their painting, and the slide-out window that shows a hidden
// pane while the pointer rests on its button.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "draw/ui_colours.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/user.h"
#include "ui/docking_panes.h"
#include "ui/docking_targets.h"

namespace {

// Belongs to the bar windows, while kCloseTimer belongs to the slide-out window. Setting a timer
// again under the same id restarts its count, and the slide-out relies on this to postpone its
// closing.
constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverMs = 500;
constexpr UINT_PTR kCloseTimer = 2;
constexpr UINT kCloseMs = 1000;
constexpr DWORD kSlideMs = 200;
// Width of the strip of the slide-out that the pane leaves uncovered, which is where the mouse can
// grab it to resize. slide->size includes this strip; paneWidth and paneHeight do not.
constexpr int kBorder = 4;
constexpr int kButtonMargin = 15;  // before and after a button's text

// The pointer is stored in WM_CREATE and cleared in WM_DESTROY, so it is null for messages outside
// that span.
ChannelBar* BarOf(HWND window) { return reinterpret_cast<ChannelBar*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

// True for the bars that run vertically, where a pane's width is what slides and captions are
// turned.
bool Across(std::uint32_t edge) { return edge == kPlacementLeft || edge == kPlacementRight; }

// An index out of range, including the -1 of a button without a member, gives null rather than an
// error.
DockingPane* Member(const DockingPane* group, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < group->members.size()
             ? group->members[static_cast<std::size_t>(index)]
             : nullptr;
}

DockingPane* CurrentMember(const DockingPane* group) { return Member(group, group->current); }

HWND BarWindow(std::uint32_t edge) {
  switch (edge) {
    case kPlacementLeft: return Docking.channelBars[kBarLeft];
    case kPlacementRight: return Docking.channelBars[kBarRight];
    case kPlacementTop: return Docking.channelBars[kBarTop];
    case kPlacementBottom: return Docking.channelBars[kBarBottom];
    default: return nullptr;
  }
}

// ---- Buttons --------------------------------------------------------------------------------------

const char* ButtonCaption(const ChannelButton* b) {
  const DockingPane* shown = b->pane->kind == kPaneTabGroup ? Member(b->pane, b->member) : b->pane;
  // ReplaceButtons leaves member at -1, so a group's button can lack a member of its own and then
  // shows the current one's caption.
  if (!shown && b->pane->kind == kPaneTabGroup) shown = CurrentMember(b->pane);
  return shown && shown->caption ? shown->caption : "";
}

// The caller owns the font and must delete it. The angle counts tenths of a degree
// counterclockwise, so 2700 is a quarter turn clockwise.
HFONT BarFont(std::uint32_t edge) {
  LOGFONTA lf{};
  lf.lfHeight = -11;
  lf.lfEscapement = lf.lfOrientation = Across(edge) ? 2700 : 0;
  std::strcpy(lf.lfFaceName, "Tahoma");
  return CreateFontIndirectA(&lf);
}

// Lays the buttons along the bar, each as long as its caption plus the margins.
void PlaceButtons(HWND window, ChannelBar* bar) {
  RECT client{};
  GetClientRect(window, &client);
  HDC dc = GetDC(window);
  // Measured with the unturned font even for vertical bars, so size.cx is the length of the text
  // along the bar in both cases. A caption 40 pixels wide makes a button of 40 + 2 * 15 = 70, and
  // the next button starts at 70.
  HFONT font = BarFont(0);
  HFONT old = SelectObject(dc, font);
  int at = 0;
  for (ChannelButton* b = bar->first; b; b = b->next) {
    const char* text = ButtonCaption(b);
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    const int length = size.cx + 2 * kButtonMargin;
    b->rect = Across(bar->edge) ? RECT{0, at, client.right, at + length} : RECT{at, 0, at + length, client.bottom};
    at += length;
  }
  // The font has to be out of the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(window, dc);
}

// Walks the links themselves rather than the nodes, so an empty bar needs no special case. The new
// button's rectangle stays empty, and so cannot be hit, until PlaceButtons runs.
void AppendButton(ChannelBar* bar, DockingPane* pane, int member) {
  auto* b = new ChannelButton{pane, RECT{}, member, nullptr, nullptr};
  ChannelButton** at = &bar->first;
  ChannelButton* previous = nullptr;
  while (*at) {
    previous = *at;
    at = &(*at)->next;
  }
  b->previous = previous;
  *at = b;
}

// Frees the button as well, so a caller walking the list must read b->next beforehand.
void Unlink(ChannelBar* bar, ChannelButton* b) {
  if (b->previous) b->previous->next = b->next;
  else bar->first = b->next;
  if (b->next) b->next->previous = b->previous;
  delete b;
}

// Removes the pane's buttons: every one (member < 0) or only that member's.
bool RemoveButtons(ChannelBar* bar, const DockingPane* pane, int member) {
  bool removed = false;
  for (ChannelButton* b = bar->first; b;) {
    ChannelButton* next = b->next;
    if (b->pane == pane && (member < 0 || b->member == member)) {
      Unlink(bar, b);
      removed = true;
    }
    b = next;
  }
  return removed;
}

// Tests the rectangles from the last PlaceButtons. PtInRect leaves out the right and bottom edges,
// so a point on the seam between two buttons belongs to the later one.
ChannelButton* ButtonAt(ChannelBar* bar, POINT at) {
  for (ChannelButton* b = bar->first; b; b = b->next)
    if (PtInRect(&b->rect, at)) return b;
  return nullptr;
}

// Reads the cursor's present position, because the timer and the pane's query message carry none.
ChannelButton* ButtonUnderCursor(HWND window, ChannelBar* bar) {
  POINT at{};
  GetCursorPos(&at);
  ScreenToClient(window, &at);
  return ButtonAt(bar, at);
}

// The outline is open towards the frame's edge.
void OutlineButton(HDC dc, const RECT& r, std::uint32_t edge) {
  // A rectangle's right and bottom lie just outside it, hence the - 1 to keep the outline within
  // the button.
  const POINT lt{r.left, r.top}, rt{r.right - 1, r.top}, rb{r.right - 1, r.bottom - 1}, lb{r.left, r.bottom - 1};
  POINT line[4];
  switch (edge) {
    case kPlacementLeft: line[0] = lt; line[1] = rt; line[2] = rb; line[3] = lb; break;   // top, right, bottom
    case kPlacementRight: line[0] = rt; line[1] = lt; line[2] = lb; line[3] = rb; break;  // top, left, bottom
    case kPlacementTop: line[0] = lt; line[1] = lb; line[2] = rb; line[3] = rt; break;    // left, bottom, right
    default: line[0] = lb; line[1] = lt; line[2] = rt; line[3] = rb; break;               // left, top, right
  }
  Polyline(dc, line, 4);
  // Polyline stops before its last point.
  SetPixel(dc, line[3].x, line[3].y, GetUIColour(8));
}

void PaintBar(HWND window, ChannelBar* bar) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, GetUIColourBrush(2));
  // Laying out again before each drawing picks up captions and bar sizes that changed since the
  // last placement, and keeps hit testing in step with what is drawn.
  PlaceButtons(window, bar);
  HFONT font = BarFont(bar->edge);
  HFONT oldFont = SelectObject(dc, font);
  HPEN oldPen = SelectObject(dc, GetUIColourPen(8));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetUIColour(4));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  for (ChannelButton* b = bar->first; b; b = b->next) {
    const RECT r = b->rect;
    FillRect(dc, &r, GetUIColourBrush(5));
    OutlineButton(dc, r, bar->edge);
    const char* text = ButtonCaption(b);
    const int n = static_cast<int>(std::strlen(text));
    // Turned a quarter clockwise the text runs down, its top towards the right.
    const int across = Across(bar->edge) ? r.right - r.left : r.bottom - r.top;
    // Centres the text across the bar: 22 pixels across with a text height of 14 gives (22 - 14) /
    // 2 = 4. Text taller than the bar starts at the edge instead of at a negative inset.
    const int inset = std::max(0, (across - static_cast<int>(tm.tmHeight)) / 2);
    if (Across(bar->edge)) TextOutA(dc, r.right - inset, r.top + kButtonMargin, text, n);
    else TextOutA(dc, r.left + kButtonMargin, r.top + inset, text, n);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  EndPaint(window, &ps);
}

// ---- The slide-out window ---------------------------------------------------------------------------

DWORD SlideFlags(std::uint32_t edge) {
  // The window opens away from its bar, so the left bar's slides rightwards. HideFlags has to
  // mirror each case.
  switch (edge) {
    case kPlacementLeft: return AW_SLIDE | AW_HOR_POSITIVE;
    case kPlacementRight: return AW_SLIDE | AW_HOR_NEGATIVE;
    case kPlacementTop: return AW_SLIDE | AW_VER_POSITIVE;
    default: return AW_SLIDE | AW_VER_NEGATIVE;
  }
}

// The hide animation runs back towards the edge.
DWORD HideFlags(std::uint32_t edge) {
  switch (edge) {
    case kPlacementLeft: return AW_HIDE | AW_SLIDE | AW_HOR_NEGATIVE;
    case kPlacementRight: return AW_HIDE | AW_SLIDE | AW_HOR_POSITIVE;
    case kPlacementTop: return AW_HIDE | AW_SLIDE | AW_VER_NEGATIVE;
    default: return AW_HIDE | AW_SLIDE | AW_VER_POSITIVE;
  }
}

// The dock area less the channel bars shown.
RECT SlideArea() {
  RECT area = Docking.dockArea;
  // The order must match the kBar indices, since i picks both the bar window and the edge it
  // trims.
  const std::uint32_t edges[4] = {kPlacementLeft, kPlacementRight, kPlacementTop, kPlacementBottom};
  for (int i = 0; i < 4; ++i) {
    if (!Docking.channelBars[i] || !IsWindowVisible(Docking.channelBars[i])) continue;
    switch (edges[i]) {
      case kPlacementLeft: area.left += kChannelBarWidth; break;
      case kPlacementRight: area.right -= kChannelBarWidth; break;
      case kPlacementTop: area.top += kChannelBarWidth; break;
      default: area.bottom -= kChannelBarWidth; break;
    }
  }
  return area;
}

// The pane window fills the slide-out less the border on its inner edge.
void PlaceSlidPane(DockingSlideOut* slide) {
  RECT r{};
  GetClientRect(slide->window, &r);
  switch (slide->edge) {
    case kPlacementLeft: r.right -= kBorder; break;
    case kPlacementRight: r.left += kBorder; break;
    case kPlacementTop: r.bottom -= kBorder; break;
    default: r.top += kBorder; break;
  }
  // At the smallest slide size, kBorder, nothing is left for the pane, and the clamp keeps the
  // extents from going negative in a smaller client area.
  MoveWindow(slide->pane->window, r.left, r.top, std::max(0, static_cast<int>(r.right - r.left)),
             std::max(0, static_cast<int>(r.bottom - r.top)), TRUE);
  // Sent after the move, so that the pane window handles it at its new size.
  SendMessageA(slide->pane->window, kDockRelayClient, 0, 0);
}

void PlaceSlideOut(DockingSlideOut* slide) {
  // The same extent is passed twice because slide->size holds only the one dimension that runs
  // away from the edge.
  const int extent = slide->size - kBorder;
  const RECT r = SlideOutRect(slide->edge, SlideArea(), extent, extent);
  SetWindowPos(slide->window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
  PlaceSlidPane(slide);
}

// A tab group's member clients keep their rectangles and visibility while
// the group is slid out.
void KeepClients(DockingPane* pane) {
  if (pane->kind != kPaneTabGroup) return;
  for (DockingPane* m : pane->members) {
    if (!m->client) continue;
    GetWindowRect(m->client, &m->savedClientRect);
    // The rectangle goes from screen to parent coordinates, which is what MoveWindow expects for a
    // child window in RestoreClients.
    MapWindowPoints(nullptr, GetParent(m->client), reinterpret_cast<POINT*>(&m->savedClientRect), 2);
    m->savedClientVisible = IsWindowVisible(m->client) ? 1u : 0u;
  }
}

void RestoreClients(DockingPane* pane) {
  if (pane->kind != kPaneTabGroup) return;
  for (DockingPane* m : pane->members) {
    // A client may have been destroyed while the group was slid out, so its handle is tested again
    // here.
    if (!m->client || !IsWindow(m->client)) continue;
    const RECT& r = m->savedClientRect;
    MoveWindow(m->client, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    ShowWindow(m->client, m->savedClientVisible ? SW_SHOWNA : SW_HIDE);
  }
}

// Climbs from the window under the cursor through its parents, so a control deep inside the pane
// counts as being over the slide-out.
bool CursorOverSlideOut(const DockingSlideOut* slide) {
  POINT at{};
  GetCursorPos(&at);
  for (HWND w = WindowFromPoint(at); w; w = GetParent(w))
    if (w == slide->window) return true;
  return false;
}

// Asks the bar by message and compares panes, not buttons, so resting on the button of another
// member of the same group also keeps the slide-out open.
bool CursorOnOwnButton(const DockingSlideOut* slide) {
  HWND bar = BarWindow(slide->edge);
  return bar && reinterpret_cast<DockingPane*>(SendMessageA(bar, kDockButtonUnderCursor, 0, 0)) == slide->pane;
}

// Runs on each tick of the close timer. The timer repeats, so a refusal only puts the decision off
// to the next tick: dragging the border, an active pane, or a pointer on the pane or its button
// keeps the window open.
void CloseWhenLeft(DockingSlideOut* slide) {
  if (slide->resizing || CursorOverSlideOut(slide) || slide->pane->active || CursorOnOwnButton(slide)) return;
  Docking_DestroySlideOut();
}

// Positive when the pointer moves away from the bar, which makes the pane larger. On the right
// edge a move from x 900 to 880 gives 900 - 880 = 20.
int BorderDelta(const DockingSlideOut* slide, POINT at) {
  switch (slide->edge) {
    case kPlacementLeft: return at.x - slide->lastCursor.x;
    case kPlacementRight: return slide->lastCursor.x - at.x;
    case kPlacementTop: return at.y - slide->lastCursor.y;
    default: return slide->lastCursor.y - at.y;
  }
}

// Slides the pane out from the bar of `edge`; a member button first makes
// that member current.
void SlideOut(DockingPane* pane, std::uint32_t edge, int member) {
  if (!pane || !pane->window || !Docking.host) return;
  // Comes before the test for an open slide-out, so choosing another member of a group already
  // shown just switches the tab.
  if (pane->kind == kPaneTabGroup && member >= 0 && member != pane->current) Docking_SelectTab(pane, member);
  if (Docking.slideOut && Docking.slideOut->pane == pane) return;
  // Docking.slideOut holds one slide-out at a time. The old one must be closed and its size stored
  // before the new one takes that place.
  Docking_DestroySlideOut();
  // Read after the tab selection, so a group opens at the size of the member just chosen.
  // Docking_DestroySlideOut writes the size back by the same rule.
  const DockingPane* sized = pane->kind == kPaneTabGroup && CurrentMember(pane) ? CurrentMember(pane) : pane;
  auto* slide = new DockingSlideOut{};
  slide->pane = pane;
  slide->edge = edge;
  slide->size = (Across(edge) ? sized->paneWidth : sized->paneHeight) + kBorder;
  // Must be read before SetParent below, since closing returns the pane to this window.
  slide->previousParent = GetParent(pane->window);
  slide->hideFlags = HideFlags(edge);
  // Created without WS_VISIBLE and with no size, so that it first appears through AnimateWindow,
  // already placed and filled.
  slide->window = CreateWindowExA(WS_EX_TOPMOST, kAutoHideClass, "", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                                  0, 0, 0, 0, Docking.host, nullptr, nullptr, nullptr);
  if (!slide->window) {
    delete slide;
    return;
  }
  // Set before anything is placed, because Docking_AutoHideProc handles messages itself only for
  // the window recorded here.
  Docking.slideOut = slide;
  // Has to precede the change of parent and the resizing, or the rectangles saved would be those
  // of the slid-out layout.
  KeepClients(pane);
  SetParent(pane->window, slide->window);
  pane->placement |= kPlacementSlidOut;
  PlaceSlideOut(slide);
  ShowWindow(pane->window, SW_SHOWNA);
  AnimateWindow(slide->window, kSlideMs, SlideFlags(edge));
  // Started once the animation has finished, so the pane is fully out before the countdown begins.
  SetTimer(slide->window, kCloseTimer, kCloseMs, nullptr);
}

void LayOutAndRepaint() {
  Docking_LayoutAll();
  if (Docking.host) RedrawWindow(Docking.host, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
}

// 1025: the pane goes to this bar's edge.
void AutoHide(HWND window, ChannelBar* bar, DockingPane* pane, bool layOut) {
  // Swaps the shown state for the bar's edge bit, which GiveBack later takes out again.
  pane->placement = (pane->placement & ~(kPlacementShown | kPlacementAutoHide)) | bar->edge;
  // CloseWhenLeft never closes an active pane, so a stale flag would hold the slide-out open.
  pane->active = 0;
  if (pane->kind == kPaneTabGroup) {
    // A group gets one button for each member, numbered by its index, while a single pane gets one
    // button with -1.
    for (std::size_t i = 0; i < pane->members.size(); ++i) AppendButton(bar, pane, static_cast<int>(i));
  } else {
    AppendButton(bar, pane, -1);
  }
  if (pane->window) ShowWindow(pane->window, SW_HIDE);
  if (layOut) LayOutAndRepaint();
  // Follows the layout, which can change the client size that the button rectangles are taken
  // from.
  PlaceButtons(window, bar);
  InvalidateRect(window, nullptr, TRUE);
}

// 1026: every button of the pane goes and the pane comes back into the tree
// (lParam 0), or only member lParam - 1's button goes.
void GiveBack(HWND window, ChannelBar* bar, DockingPane* pane, LPARAM which) {
  // which 0 becomes -1 and matches every button; which 3 becomes member 2. A bar that holds no
  // matching button leaves the pane alone.
  if (!RemoveButtons(bar, pane, which == 0 ? -1 : static_cast<int>(which) - 1)) return;
  PlaceButtons(window, bar);
  InvalidateRect(window, nullptr, TRUE);
  if (which != 0) return;
  // Closing hides the pane's window and returns it to its former parent, so it must come before
  // the ShowWindow below.
  if (Docking.slideOut && Docking.slideOut->pane == pane) Docking_DestroySlideOut();
  pane->placement = (pane->placement & ~bar->edge) | kPlacementShown;
  if (pane->window) ShowWindow(pane->window, SW_SHOW);
  if (pane->kind == kPaneTabGroup) Docking_SelectTab(pane, pane->current);
  LayOutAndRepaint();
  if (Docking.host) {
    SetFocus(Docking.host);
    SendMessageA(Docking.host, kDockFocusBack, 0, 0);
  }
}

// The result tells the sender whether this bar held the old pane.
LRESULT ReplaceButtons(HWND window, ChannelBar* bar, const DockingPane* old, DockingPane* replacement) {
  LRESULT found = 0;
  for (ChannelButton* b = bar->first; b; b = b->next)
    if (b->pane == old) {
      b->pane = replacement;
      // The old member index means nothing for the replacement. With -1, SlideOut leaves the
      // current tab as it is.
      b->member = -1;
      found = 1;
    }
  if (found) InvalidateRect(window, nullptr, TRUE);
  return found;
}

// Later members move down by one: when member 1 goes, buttons 2 and 3 become 1 and 2. The removed
// member's own button must go first, through kDockGiveBack, or two buttons would share its index.
void MemberRemoved(HWND window, ChannelBar* bar, const DockingPane* group, int index) {
  for (ChannelButton* b = bar->first; b; b = b->next)
    if (b->pane == group && b->member > index) b->member--;
  InvalidateRect(window, nullptr, TRUE);
}

}  // namespace

LRESULT CALLBACK Docking_ChannelBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ChannelBar* bar = BarOf(window);
  auto* pane = reinterpret_cast<DockingPane*>(wParam);
  // Windows sends some messages before WM_CREATE and after WM_DESTROY, when there is no bar to
  // work on.
  if (!bar && message != WM_CREATE) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      const auto* edge = cs ? static_cast<const std::uint32_t*>(cs->lpCreateParams) : nullptr;
      // The creator passes a pointer to the edge and the value is copied here, so that variable
      // need not outlive the call.
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new ChannelBar{0, edge ? *edge : 0, nullptr}));
      return 0;
    }
    case WM_DESTROY:
      while (bar->first) Unlink(bar, bar->first);
      delete bar;
      // Later messages such as WM_NCDESTROY then find no bar and take the default path.
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      return 0;
    case kDockAutoHide:
      if (pane) AutoHide(window, bar, pane, lParam != 0);
      return 0;
    case kDockGiveBack:
      if (pane) GiveBack(window, bar, pane, lParam);
      return 0;
    case kDockReplaceButton:
      return ReplaceButtons(window, bar, pane, reinterpret_cast<DockingPane*>(lParam));
    case kDockMemberRemoved:
      MemberRemoved(window, bar, pane, static_cast<int>(lParam));
      return 0;
    case kDockButtonUnderCursor: {
      ChannelButton* b = ButtonUnderCursor(window, bar);
      return b ? reinterpret_cast<LRESULT>(b->pane) : 0;
    }
    case WM_MOUSEMOVE:
      // The first move over a button arms the rest timer.
      if (!bar->hoverTimer && ButtonAt(bar, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
        // While set, further moves do not restart the timer, so it fires kHoverMs after the first
        // move over a button, however much the pointer moves.
        bar->hoverTimer = 1;
        SetTimer(window, kHoverTimer, kHoverMs, nullptr);
      }
      return 0;
    case WM_TIMER:
      if (wParam == kHoverTimer) {
        KillTimer(window, kHoverTimer);
        bar->hoverTimer = 0;
        // The button is looked up afresh, since the pointer may by now be on another button or
        // have left the bar.
        if (ChannelButton* b = ButtonUnderCursor(window, bar)) SlideOut(b->pane, bar->edge, b->member);
      }
      return 0;
    // A click opens the pane without the wait. If the hover timer fires afterwards on the same
    // button, SlideOut finds the pane already open and returns.
    case WM_LBUTTONDOWN:
      if (ChannelButton* b = ButtonAt(bar, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
        SlideOut(b->pane, bar->edge, b->member);
      return 0;
    // PaintBar fills the whole client area, so erasing first would only cause flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintBar(window, bar);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK Docking_AutoHideProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null while the window is still being created and again once closing has begun, so messages
  // sent in those phases get default handling.
  DockingSlideOut* slide = Docking.slideOut && Docking.slideOut->window == window ? Docking.slideOut : nullptr;
  if (!slide) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_TIMER:
      if (wParam == kCloseTimer) CloseWhenLeft(slide);
      return 0;
    case kDockRelayClient:
      // Restarts the countdown, giving the pane a full kCloseMs from here before the next test.
      SetTimer(window, kCloseTimer, kCloseMs, nullptr);
      PlaceSlidPane(slide);
      return 0;
    case WM_SETCURSOR:
      // Child windows pass this message up to their parent, so the test limits the resize cursor
      // to the uncovered border.
      if (reinterpret_cast<HWND>(wParam) == window && LOWORD(lParam) == HTCLIENT) {
        const auto id = Across(slide->edge) ? kCursorResizeHorizontal : kCursorResizeVertical;
        HCURSOR cursor = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(id));
        // Falls back to the system's sizing cursors when the module has no such resource.
        SetCursor(cursor ? cursor : LoadCursorA(nullptr, id == kCursorResizeVertical ? IDC_SIZENS : IDC_SIZEWE));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      slide->resizing = 1;
      // Screen coordinates are needed because on the right and bottom edges the window's own
      // origin moves during the drag.
      GetCursorPos(&slide->lastCursor);
      // Keeps the mouse messages coming when the pointer leaves the narrow border.
      SetCapture(window);
      return 0;
    case WM_MOUSEMOVE:
      SetTimer(window, kCloseTimer, kCloseMs, nullptr);
      if (slide->resizing) {
        POINT at{};
        GetCursorPos(&at);
        // At the lower limit the pane has no extent left but the border remains, so it can still
        // be pulled open.
        slide->size = std::max(kBorder, slide->size + BorderDelta(slide, at));
        slide->lastCursor = at;
        PlaceSlideOut(slide);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (slide->resizing) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this procedure at
        // once; that message then finds nothing to do.
        slide->resizing = 0;
        if (message == WM_LBUTTONUP) ReleaseCapture();
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(window, &ps);
      RECT r{};
      GetClientRect(window, &r);
      // WS_CLIPCHILDREN keeps the fill off the pane, so only the border takes this colour.
      FillRect(dc, &r, GetUIColourBrush(7));
      EndPaint(window, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void Docking_DestroySlideOut() {
  DockingSlideOut* slide = Docking.slideOut;
  if (!slide) return;
  // Cleared first, so that a nested call made while the window is torn down returns at once
  // instead of freeing the slide twice.
  Docking.slideOut = nullptr;
  DockingPane* pane = slide->pane;
  if (slide->window && IsWindow(slide->window)) {
    KillTimer(slide->window, kCloseTimer);
    if (GetCapture() == slide->window) ReleaseCapture();
  }
  // The size goes back where it came from: a group's current member.
  const int extent = std::max(0, static_cast<int>(slide->size) - kBorder);
  DockingPane* sized = pane->kind == kPaneTabGroup && CurrentMember(pane) ? CurrentMember(pane) : pane;
  if (Across(slide->edge)) sized->paneWidth = extent;
  else sized->paneHeight = extent;
  // Runs while the pane is still inside, so its contents slide away with the window.
  if (slide->window && IsWindow(slide->window)) AnimateWindow(slide->window, kSlideMs, slide->hideFlags);
  if (pane->window && IsWindow(pane->window)) {
    ShowWindow(pane->window, SW_HIDE);
    // Must happen before DestroyWindow, which would destroy the pane's window along with its
    // parent.
    SetParent(pane->window, slide->previousParent);
  }
  // Follows the return to the old parent, so the saved rectangles are applied last and undo the
  // slid-out layout.
  RestoreClients(pane);
  pane->placement &= ~kPlacementSlidOut;
  if (slide->window && IsWindow(slide->window)) DestroyWindow(slide->window);
  delete slide;
}

int Docking_AutoHideBar(const DockingPane* pane) {
  // Climbs from the pane to the nearest splitter with a document in either half and takes the bar
  // on that splitter's side. A pane under a kSideLeft splitter beside the documents gets the left
  // bar, even when other splitters without documents lie between.
  for (const DockingPane* node = pane; node && node->parent; node = node->parent) {
    const DockingPane* split = node->parent;
    if (split->kind != kPaneSplitter) continue;
    if (!Docking_HoldsDocument(split->first) && !Docking_HoldsDocument(split->second)) continue;
    switch (split->side) {
      case kSideTop: return kBarTop;
      case kSideLeft: return kBarLeft;
      case kSideBottom: return kBarBottom;
      default: return kBarRight;
    }
  }
  // No splitter above the pane holds a document, or the pane is null or has no parent. Callers
  // must test for this before using the result as an index.
  return -1;
}
