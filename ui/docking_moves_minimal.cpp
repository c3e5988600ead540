// The plainest form of the ways panes move, enough for the tree and the
// layout file to work end to end: a channel bar keeps the buttons of its
// auto-hidden panes (without painting them or sliding panes out), a floating
// pane sits in a captioned tool window of its own, and a press in a caption
// starts no drag.
#include <algorithm>

#include "platform/gdi.h"
#include "platform/user.h"
#include "ui/docking_panes.h"

namespace {

// Null until WM_CREATE has stored the record and again after WM_DESTROY, so the window procedure
// tests it before use.
ChannelBar* BarOf(HWND window) { return reinterpret_cast<ChannelBar*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

// Appends at the tail by walking the address of each link, which makes an empty bar no special
// case. `member` is the index in a tab group, or -1 for a plain pane. The button belongs to the
// bar until Unlink deletes it.
void AddButton(ChannelBar* bar, DockingPane* pane, int member) {
  auto* button = new ChannelButton{pane, {}, member, nullptr, nullptr};
  ChannelButton** at = &bar->first;
  ChannelButton* previous = nullptr;
  while (*at) {
    previous = *at;
    at = &(*at)->next;
  }
  button->previous = previous;
  *at = button;
}

// Deletes the button as well as unhooking it, so a loop must read `next` before calling this.
void Unlink(ChannelBar* bar, ChannelButton* b) {
  if (b->previous) b->previous->next = b->next;
  else bar->first = b->next;
  if (b->next) b->next->previous = b->previous;
  delete b;
}

void AutoHide(ChannelBar* bar, DockingPane* pane, bool layOut) {
  if (!pane) return;
  // The low five bits give way to the bar's edge, which TreePlacement collects so that the layout
  // makes room for the bar.
  pane->placement = (pane->placement & ~0x1Fu) | bar->edge;
  pane->active = 0;
  if (pane->kind == kPaneTabGroup) {
    for (std::size_t i = 0; i < pane->members.size(); ++i) AddButton(bar, pane, static_cast<int>(i));
  } else {
    AddButton(bar, pane, -1);
  }
  if (pane->window) ShowWindow(pane->window, SW_HIDE);
  // The layout file's loader passes lParam 0 to skip this, as its tree is still being built and is
  // not yet the root.
  if (layOut) Docking_LayoutAll();
}

// `which` 0 takes away all the pane's buttons and restores the pane; otherwise it is a member
// index plus one, so 3 removes just the button of member 2 and the pane stays auto-hidden.
void GiveBack(ChannelBar* bar, DockingPane* pane, LPARAM which) {
  bool found = false;
  for (ChannelButton* b = bar->first; b;) {
    ChannelButton* next = b->next;
    if (b->pane == pane && (which == 0 || b->member == static_cast<int>(which) - 1)) {
      Unlink(bar, b);
      found = true;
    }
    b = next;
  }
  // Discarding a tree sends this message to every bar, so one that held no button of the pane must
  // leave its placement alone.
  if (which != 0 || !found) return;
  // The placement changes before the layout runs, because Docking_IsVisible decides from it
  // whether the pane gets any room.
  pane->placement = (pane->placement & ~bar->edge) | kPlacementShown;
  if (pane->window) ShowWindow(pane->window, SW_SHOW);
  Docking_LayoutAll();
  if (Docking.host) SendMessageA(Docking.host, kDockFocusBack, 0, 0);
}

}  // namespace

LRESULT CALLBACK Docking_ChannelBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ChannelBar* bar = BarOf(window);
  switch (message) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      const auto* edge = cs ? static_cast<const std::uint32_t*>(cs->lpCreateParams) : nullptr;
      // The edge is copied here, so the value the creator points to need not outlive the creation
      // call.
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new ChannelBar{0, edge ? *edge : 0, nullptr}));
      return 0;
    }
    case WM_DESTROY:
      if (bar) {
        while (bar->first) Unlink(bar, bar->first);
        delete bar;
        // Messages still arrive after WM_DESTROY; clearing the pointer keeps them from reaching
        // the deleted record.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      }
      return 0;
    case kDockAutoHide:
      if (bar) AutoHide(bar, reinterpret_cast<DockingPane*>(wParam), lParam != 0);
      return 0;
    case kDockGiveBack:
      if (bar) GiveBack(bar, reinterpret_cast<DockingPane*>(wParam), lParam);
      return 0;
    // Points every button of the pane in wParam at the one in lParam, as a plain pane's button,
    // and answers whether this bar held any.
    case kDockReplaceButton: {
      bool found = false;
      for (ChannelButton* b = bar ? bar->first : nullptr; b; b = b->next)
        if (b->pane == reinterpret_cast<DockingPane*>(wParam)) {
          b->pane = reinterpret_cast<DockingPane*>(lParam);
          b->member = -1;
          found = true;
        }
      return found ? 1 : 0;
    }
    // Keeps member indices in step with the tab group: when member 1 of four goes, its button is
    // deleted, 2 and 3 become 1 and 2, and 0 stays.
    case kDockMemberRemoved:
      for (ChannelButton* b = bar ? bar->first : nullptr; b;) {
        ChannelButton* next = b->next;
        if (b->pane == reinterpret_cast<DockingPane*>(wParam)) {
          if (b->member == static_cast<int>(lParam)) Unlink(bar, b);
          else if (b->member > static_cast<int>(lParam)) --b->member;
        }
        b = next;
      }
      return 0;
    case kDockButtonUnderCursor:
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK Docking_AutoHideProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

void Docking_DestroySlideOut() {
  if (!Docking.slideOut) return;
  // The window goes first, since DestroyWindow sends its messages before returning and the record
  // is still whole then.
  if (Docking.slideOut->window && IsWindow(Docking.slideOut->window)) DestroyWindow(Docking.slideOut->window);
  if (DockingPane* pane = Docking.slideOut->pane) pane->placement &= ~kPlacementSlidOut;
  delete Docking.slideOut;
  Docking.slideOut = nullptr;
}

// Climbs to the nearest splitter that has the document area under either child; its side names the
// bar. A pane split off from another tool pane, both inside a left split beside the documents,
// thus gets the left bar. Without such a splitter the answer is -1.
int Docking_AutoHideBar(const DockingPane* pane) {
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
  return -1;
}

LRESULT CALLBACK Docking_FloatingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* pane = reinterpret_cast<DockingPane*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      pane = cs ? static_cast<DockingPane*>(cs->lpCreateParams) : nullptr;
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pane));
      // A pane floated a second time is still listed from its first window, so it is not added
      // twice.
      if (pane && std::find(Docking.floating.begin(), Docking.floating.end(), pane) == Docking.floating.end())
        Docking.floating.push_back(pane);
      return 0;
    }
    case WM_SIZE:
    case kDockRelayClient:
      if (pane) {
        RECT c{};
        GetClientRect(window, &c);
        HWND client = pane->client;
        // A tab group shows its current member's client; an index out of range falls back to the
        // group's own client, and nothing moves if that is null.
        if (pane->kind == kPaneTabGroup && pane->current >= 0 &&
            static_cast<std::size_t>(pane->current) < pane->members.size())
          client = pane->members[static_cast<std::size_t>(pane->current)]->client;
        if (client) MoveWindow(client, 0, 0, c.right, c.bottom, TRUE);
      }
      return 0;
    case WM_MOVE:
      // Screen coordinates including the frame, the same form that Docking_FloatPane takes and the
      // layout file saves.
      if (pane) GetWindowRect(window, &pane->floatRect);
      return 0;
    case WM_CLOSE:
      // The message is not passed on, since DefWindowProcA would destroy the window itself.
      if (pane) Docking_ClosePane(pane);
      return 0;
    case WM_DESTROY:
      // A pane floated again has a new window already.
      if (pane && pane->window == window) std::erase(Docking.floating, pane);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void Docking_FloatPane(DockingPane* pane, const RECT* rect) {
  if (!pane || !rect) return;
  pane->floatRect = *rect;
  const char* caption = pane->caption;
  if (pane->kind == kPaneTabGroup && pane->current >= 0 &&
      static_cast<std::size_t>(pane->current) < pane->members.size())
    caption = pane->members[static_cast<std::size_t>(pane->current)]->caption;
  // The old window is remembered because the clients are still its children, and destroying a
  // parent window destroys its children too.
  HWND old = pane->window;
  pane->window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kFloatingPaneClass, caption ? caption : "",
                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect->left, rect->top, rect->right - rect->left,
                                 rect->bottom - rect->top, Docking.host, nullptr, nullptr, pane);
  pane->state = kPaneFloating;
  // Clears only the pane's own link; a splitter that still points at the pane is for the caller to
  // mend.
  pane->parent = nullptr;
  if (pane->kind == kPaneTabGroup) {
    // Every member's client moves, not just the current one, or the others would go down with the
    // old window.
    for (DockingPane* m : pane->members)
      if (m->client) SetParent(m->client, pane->window);
    Docking_SelectTab(pane, pane->current);
  } else if (pane->client) {
    SetParent(pane->client, pane->window);
    ShowWindow(pane->client, SW_SHOW);
  }
  // The clients have moved out of the pane's old window before it goes.
  if (old && old != pane->window && IsWindow(old)) DestroyWindow(old);
  // The WM_SIZE sent during creation came before the clients moved in, so the fitting is asked for
  // again.
  if (pane->window) SendMessageA(pane->window, kDockRelayClient, 0, 0);
}

bool Docking_PaneDragPress(DockingPane*, POINT, TabStripTab*) { return false; }
bool Docking_PaneDragMessage(DockingPane*, UINT, WPARAM, LPARAM) { return false; }
bool Docking_Dragging() { return false; }
