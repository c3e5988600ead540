// The docking framework's tree: creating the panes, splitters, tab groups
// and the document area, taking panes out and closing them, messages to the
// pane clients, and the one global state of the docking host.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/pane_clients.h"
#include "draw/image_cache.h"
#include "platform/gdi.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "ui/desktop_fit.h"
#include "ui/docking_panes.h"

// Holds the dock layout as a tree of splitters whose leaves are panes, tab groups and the document
// area, with floating panes and groups in a list beside it. Creating a node makes its record and
// its window but does not place it; the caller links it through a splitter, a tab group or the
// root. Closing runs the other way: the client is parked on the host, the node is unlinked,
// emptied splitters and groups are freed, and the layout is redone. Generic pane records last
// until shutdown, so a closed pane can be shown again. The window classes must be registered
// before any pane or channel bar is created.
DockingState Docking{};

namespace {

// Splitters and tab groups the framework holds (generic panes live in
// `Docking.panes`, the document area in `Docking.document`).
std::vector<DockingPane*> gRecords;

void ForgetDocking() {
  // Tests own their windows; the records are dropped with the run.
  Docking = DockingState{};
  gRecords.clear();
}
// Initialising this constant is what registers the reset hook, before any docking call runs.
const bool gRegistered = pl3::RegisterGlobalReset(&ForgetDocking);

// The new record starts with no tab selected (-1), no parent and no window. Nothing here links it
// into the tree.
DockingPane* NewRecord(std::uint32_t kind, std::uint32_t state) {
  auto* pane = new DockingPane{};
  pane->kind = kind;
  pane->state = state;
  pane->paneHeight = kDefaultPaneSize;
  pane->paneWidth = kDefaultPaneSize;
  pane->placement = kPlacementShown;
  pane->current = -1;
  // Splitters and tab groups are owned through gRecords, and Docking_FreeRecord deletes them after
  // finding them there. The creators of generic panes and of the document area store those records
  // elsewhere.
  if (kind == kPaneSplitter || kind == kPaneTabGroup) gRecords.push_back(pane);
  return pane;
}

void RegisterOne(const char* name, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

// DestroyWindow takes the child windows with it, so a client that has to survive must be given
// another parent first. The IsWindow test covers a window that already went with its own parent.
void DestroyPaneWindow(DockingPane* pane) {
  if (pane->window && IsWindow(pane->window)) DestroyWindow(pane->window);
  pane->window = nullptr;
}

// Sends to every channel bar.
void TellChannelBars(UINT message, WPARAM wParam, LPARAM lParam) {
  for (HWND bar : Docking.channelBars)
    if (bar) SendMessageA(bar, message, wParam, lParam);
}

// The edges are tested in the order left, right, top, bottom, and the first bit found decides. A
// placement without an edge bit has no bar, so callers must expect null.
HWND ChannelBarOf(std::uint32_t placement) {
  if (placement & kPlacementLeft) return Docking.channelBars[kBarLeft];
  if (placement & kPlacementRight) return Docking.channelBars[kBarRight];
  if (placement & kPlacementTop) return Docking.channelBars[kBarTop];
  if (placement & kPlacementBottom) return Docking.channelBars[kBarBottom];
  return nullptr;
}

// Walks down through splitters and stops at panes and tab groups; the document area is left as it
// is. The flag is cleared even where there is no window to repaint.
void Deactivate(DockingPane* node) {
  if (!node) return;
  if (node->kind == kPaneSplitter) {
    Deactivate(node->first);
    Deactivate(node->second);
    return;
  }
  if (node->kind != kPaneGeneric && node->kind != kPaneTabGroup) return;
  if (node->active && node->window) {
    RECT caption{};
    GetClientRect(node->window, &caption);
    // Cutting the client rectangle to the caption's height repaints the caption strip alone and
    // spares the client below it.
    caption.bottom = kPaneCaption;
    InvalidateRect(node->window, &caption, FALSE);
  }
  node->active = 0;
}

// The member that stays when a tab group is down to one: it takes the
// group's place (docked) or its floating window.
void CollapseTabGroup(DockingPane* group) {
  // The group must have exactly one member left, as front() on an empty list is undefined. The
  // member copies state, sizes and rectangles first, because the group's record is deleted at the
  // end.
  DockingPane* member = group->members.front();
  member->state = group->state;
  member->placement = group->placement;
  member->paneWidth = group->paneWidth;
  member->paneHeight = group->paneHeight;
  member->rect = group->rect;
  member->floatRect = group->floatRect;
  member->parent = nullptr;
  TabStrip_Destroy(group->tabs);
  // Cleared because Docking_FreeRecord passes this pointer to TabStrip_Destroy again.
  group->tabs = nullptr;
  group->members.clear();
  if (group->state == kPaneFloating) {
    // The floating window changes owner instead of being recreated, so it stays where it is on the
    // screen. The group's pointer is cleared to leave one owner, and the list entry is replaced in
    // place, which keeps the order of the floating panes.
    member->window = group->window;
    group->window = nullptr;
    std::replace(Docking.floating.begin(), Docking.floating.end(), group, member);
    // The window's user data has to name the member from here on, since the group's record is
    // about to be deleted.
    SetWindowLongPtrA(member->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(member));
    SetWindowTextA(member->window, member->caption);
    if (member->client) {
      SetParent(member->client, member->window);
      ShowWindow(member->client, SW_SHOW);
    }
    SendMessageA(member->window, kDockRelayClient, 0, 0);
  } else {
    Docking_ReplaceInParent(group, member);
    if (group->state == kPaneDocked) {
      // Creating the member's own window also moves its client into it. That must come before the
      // group is freed, because freeing a docked group destroys its window and every child still
      // in it.
      Docking_CreatePaneWindow(member, (group->placement & kPlacementShown) != 0);
      const RECT& r = group->rect;
      MoveWindow(member->window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
      SendMessageA(member->window, kDockRelayClient, 0, 0);
    } else if (member->client) {
      // A group that is neither floating nor docked gives its member no window, so the client goes
      // to the host to outlive the group's window.
      Docking_ParkClient(member->client);
    }
  }
  if (group->placement & kPlacementAutoHide) {
    HWND bar = ChannelBarOf(group->placement);
    // The group's button on the bar is handed to the member. If the bar answers 0, the member is
    // sent to it as a new auto-hidden pane instead.
    if (bar && !SendMessageA(bar, kDockReplaceButton, reinterpret_cast<WPARAM>(group), reinterpret_cast<LPARAM>(member)))
      SendMessageA(bar, kDockAutoHide, reinterpret_cast<WPARAM>(member), 0);
  }
  Docking_FreeRecord(group);
}

// Where a generic pane about to be closed stands on the screen: its own
// window, or the window of the tab group it is a member of. A pane not seen
// there (auto-hidden to a channel bar) keeps the place it had.
void RememberPlace(DockingPane* pane) {
  // This must run while the window still exists. GetWindowRect gives screen coordinates, which
  // Docking_ShowAgainRect later uses unchanged.
  const DockingPane* placed = pane->state == kPaneTabbed && pane->parent ? pane->parent : pane;
  RECT r{};
  if (!placed->window || !IsWindowVisible(placed->window) || !GetWindowRect(placed->window, &r) || IsRectEmpty(&r))
    return;
  pane->lastPlace = r;
  // Decides what is reused later: a floating place is taken whole, a docked one gives just its
  // top-left corner.
  pane->lastFloating = placed->state == kPaneFloating;
}

// A floating pane's window has its corner within a cascade step of the rectangle's.
bool CornerTaken(const RECT& r) {
  // Both the left and the top distance must be below the step. A window with the same left edge
  // but far lower down does not count, nor does a hidden one.
  for (const DockingPane* other : Docking.floating) {
    RECT stands{};
    if (!other->window || !IsWindowVisible(other->window) || !GetWindowRect(other->window, &stands)) continue;
    if (std::abs(stands.left - r.left) < kPaneCascadeStep && std::abs(stands.top - r.top) < kPaneCascadeStep)
      return true;
  }
  return false;
}

}  // namespace

DockingPane* Docking_Root() { return Docking.root; }

// A client leaving its pane stays a hidden child of the host, so it lives
// as long as the frame and can be docked again.
void Docking_ParkClient(HWND client) {
  // Call this before destroying the pane's window, or the client is destroyed as its child.
  // Without a host the client is hidden but keeps its present parent.
  if (!client || !IsWindow(client)) return;
  ShowWindow(client, SW_HIDE);
  if (Docking.host) SetParent(client, Docking.host);
}

void Docking_RegisterClasses() {
  // Docking_Shutdown clears this flag along with the rest of the state, so the classes can be
  // registered again afterwards.
  if (Docking.classesRegistered) return;
  RegisterOne(kGenericPaneClass, &Docking_PaneProc);
  RegisterOne(kTabbedPaneClass, &Docking_PaneProc);
  RegisterOne(kSplitterClass, &Docking_SplitterProc);
  RegisterOne(kFloatingPaneClass, &Docking_FloatingProc);
  RegisterOne(kAutoHideClass, &Docking_AutoHideProc);
  RegisterOne(kChannelBarClass, &Docking_ChannelBarProc);
  Docking.classesRegistered = true;
}

void Docking_CreateChannelBars(HWND host) {
  // Panes created later become children of this window, and parked clients return to it.
  Docking.host = host;
  const std::uint32_t edges[4] = {kPlacementLeft, kPlacementRight, kPlacementTop, kPlacementBottom};
  for (int i = 0; i < 4; ++i) {
    // The window procedure gets the address of this local as its creation parameter. It is valid
    // just while CreateWindowExA runs, so the value has to be copied during the creation messages.
    // The order of the edges must match the bar indexes ChannelBarOf uses.
    std::uint32_t edge = edges[i];
    Docking.channelBars[i] = CreateWindowExA(0, kChannelBarClass, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, host,
                                             nullptr, nullptr, &edge);
  }
  // A second call replaces the image cache rather than leaking the first.
  if (Docking.targetImages) DestroyImageCache(Docking.targetImages);
  Docking.targetImages = NewImageCache();
  struct Target {
    std::uint32_t id;
    int width, height;
  };
  static constexpr Target kTargets[6] = {{kImageArrowTop, 43, 30},    {kImageArrowRight, 30, 43},
                                         {kImageArrowBottom, 43, 30}, {kImageArrowLeft, 30, 43},
                                         {kImageCentre, 33, 33},      {kImageCompass, 43, 43}};
  for (const Target& t : kTargets)
    AddBitmapToImageCache(Docking.targetImages, t.id, t.width, t.height, 0x00FF00, 0.7);
  PrepareImageCache(Docking.targetImages);
}

// Wraps the existing MDI client window and creates none. An earlier document record is freed, but
// its window is not destroyed.
DockingPane* Docking_CreateDocumentArea(HWND, HWND mdiClient) {
  DockingPane* pane = NewRecord(kPaneDocument, kPaneDocked);
  pane->window = mdiClient;
  if (Docking.document) Docking_FreeRecord(Docking.document);
  Docking.document = pane;
  return pane;
}

// The window starts with zero size and gets its place from a later layout or MoveWindow. The
// record is passed as the creation parameter, so caption and client must be set before the call.
HWND Docking_CreatePaneWindow(DockingPane* pane, bool visible) {
  const bool group = pane->kind == kPaneTabGroup;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0u);
  pane->window = CreateWindowExA(0, group ? kTabbedPaneClass : kGenericPaneClass,
                                 group ? "Tabbed" : pane->caption, style, 0, 0, 0, 0, Docking.host, nullptr,
                                 nullptr, pane);
  // On failure the clients have not been moved and stay with their present parent.
  if (!pane->window) return nullptr;
  if (!group) {
    if (pane->client) {
      SetParent(pane->client, pane->window);
      ShowWindow(pane->client, SW_SHOW);
    }
  } else {
    for (DockingPane* m : pane->members)
      if (m->client) SetParent(m->client, pane->window);
    // Selecting again hides every client but the current one. A current of -1 falls back to tab 0,
    // and a group without members is left untouched.
    Docking_SelectTab(pane, pane->current);
  }
  return pane->window;
}

DockingPane* Docking_CreateGenericPane(HWND host, std::uint32_t paneId, const char* caption, HWND client) {
  if (!Docking.host) Docking.host = host;
  DockingPane* pane = NewRecord(kPaneGeneric, kPaneHidden);
  pane->paneId = paneId;
  // The pane owns this copy, and it must be released with std::free because strdup allocated it. A
  // null caption becomes an empty one.
  pane->caption = strdup(caption ? caption : "");
  if (!client)
    client = CreateWindowExA(0, "EDIT", "Hi!", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, host, nullptr, nullptr, nullptr);
  pane->client = client;
  // The state stays hidden although the window exists; docking or floating the pane is a separate
  // step.
  Docking_CreatePaneWindow(pane, true);
  Docking.panes.push_back(pane);
  // The client is published under the pane's id; Docking_Shutdown withdraws it by passing null for
  // the same id.
  SetPaneClientWindow(paneId, client);
  return pane;
}

// The group starts empty and outside the tree. Docking_AddToTabGroup fills it, and removing its
// last member frees it.
DockingPane* Docking_CreateTabbedPane(HWND host) {
  if (!Docking.host) Docking.host = host;
  DockingPane* pane = NewRecord(kPaneTabGroup, kPaneHidden);
  pane->tabs = TabStrip_Create(2);
  Docking_CreatePaneWindow(pane, true);
  return pane;
}

void Docking_SelectTab(DockingPane* group, int index) {
  if (!group || group->kind != kPaneTabGroup || group->members.empty()) return;
  // An index out of range selects the first tab: 5 in a group of three becomes 0.
  if (index < 0 || index >= static_cast<int>(group->members.size())) index = 0;
  group->current = index;
  // The strip keeps its own pointer to the current tab beside the group's index, so both have to
  // change together.
  if (group->tabs) group->tabs->current = TabStrip_TabAt(group->tabs, index);
  for (int i = 0; i < static_cast<int>(group->members.size()); ++i) {
    HWND client = group->members[static_cast<std::size_t>(i)]->client;
    if (client && i != index) ShowWindow(client, SW_HIDE);
  }
  if (HWND client = group->members[static_cast<std::size_t>(index)]->client) ShowWindow(client, SW_SHOW);
  if (group->window) {
    SendMessageA(group->window, kDockRelayClient, 0, 0);
    InvalidateRect(group->window, nullptr, FALSE);
    // A floating group's title bar shows the caption of its current member.
    if (group->state == kPaneFloating) SetWindowTextA(group->window, group->members[static_cast<std::size_t>(index)]->caption);
  }
}

// The pane's parent is overwritten here, so a pane still held by a splitter must be detached
// first, or the splitter keeps pointing at it.
void Docking_AddToTabGroup(DockingPane* group, DockingPane* pane) {
  if (!group || !pane || group->kind != kPaneTabGroup || pane->kind != kPaneGeneric) return;
  // A pane belongs to one group at a time.
  if ((pane->parent && pane->parent->kind == kPaneTabGroup) ||
      std::find(group->members.begin(), group->members.end(), pane) != group->members.end())
    return;
  for (DockingPane* m : group->members)
    if (m->client) ShowWindow(m->client, SW_HIDE);
  // The tab and the member are appended together because tab index and member index must stay
  // equal; Docking_RemoveFromTabGroup uses one as the other. The pane's address is the key by
  // which its tab is found again.
  TabStrip_AddTab(group->tabs, pane->caption, pane);
  group->members.push_back(pane);
  if (pane->client && group->window) {
    SetParent(pane->client, group->window);
    ShowWindow(pane->client, SW_SHOW);
  }
  pane->state = kPaneTabbed;
  pane->parent = group;
  // By now the client has moved to the group's window, where there is one, so it does not go down
  // with the pane's own window.
  DestroyPaneWindow(pane);
  Docking_SelectTab(group, static_cast<int>(group->members.size()) - 1);
}

// The group may be freed before this returns, either because it is empty or because it collapsed
// into its last member. Callers must not touch it afterwards.
void Docking_RemoveFromTabGroup(DockingPane* group, TabStripTab* tab) {
  if (!group || group->kind != kPaneTabGroup || !tab) return;
  // The index is read before the tab is removed, since the tab can't be looked up after that. A
  // tab from another strip gives no valid index and changes nothing.
  const int index = TabStrip_IndexOf(group->tabs, tab);
  if (index < 0 || index >= static_cast<int>(group->members.size())) return;
  DockingPane* pane = group->members[static_cast<std::size_t>(index)];
  Docking_ParkClient(pane->client);
  pane->state = kPaneHidden;
  pane->parent = nullptr;
  TabStrip_RemoveTab(group->tabs, tab);
  group->members.erase(group->members.begin() + index);
  if (group->members.empty()) {
    // Nothing is left to show: the group goes from the tree.
    if (group->state == kPaneDocked) Docking_DetachFromTree(group);
    Docking_FreeRecord(group);
    return;
  }
  // The next tab, or the previous one when the last went.
  Docking_SelectTab(group, std::min(index, static_cast<int>(group->members.size()) - 1));
  if (group->members.size() > 1) {
    // The index sent is the position the member had before removal. A group without an edge bit
    // has no bar to tell.
    if (HWND bar = ChannelBarOf(group->placement))
      SendMessageA(bar, kDockMemberRemoved, reinterpret_cast<WPARAM>(group), index);
    return;
  }
  CollapseTabGroup(group);
}

// The splitter takes over the children's parent links but gets no parent itself. To wrap a node
// already in the tree, the caller has to deal with the node's old slot before this call, while its
// parent link still names it. Either child may be null.
DockingPane* Docking_CreateSplitter(HWND host, std::uint32_t side, std::uint32_t size, DockingPane* first,
                                    DockingPane* second, int markDocked) {
  if (!Docking.host) Docking.host = host;
  DockingPane* pane = NewRecord(kPaneSplitter, kPaneDocked);
  pane->side = side;
  pane->size = static_cast<std::int32_t>(size);
  pane->first = first;
  pane->second = second;
  pane->window = CreateWindowExA(0, kSplitterClass, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, Docking.host, nullptr,
                                 nullptr, pane);
  for (DockingPane* child : {first, second}) {
    if (!child) continue;
    child->parent = pane;
    if (markDocked) child->state = kPaneDocked;
  }
  return pane;
}

// The previous root is neither freed nor unlinked. A root has no parent, which is how the detach
// and replace functions recognise it.
void Docking_SetRoot(DockingPane* root) {
  Docking.root = root;
  if (root) root->parent = nullptr;
}

// The old node is unlinked but not freed. A null replacement leaves the slot empty. Any other slot
// that still names the replacement is the caller's to clear.
void Docking_ReplaceInParent(DockingPane* old, DockingPane* replacement) {
  DockingPane* parent = old->parent;
  if (replacement) replacement->parent = parent;
  old->parent = nullptr;
  if (!parent) {
    if (Docking.root == old) Docking.root = replacement;
    return;
  }
  if (parent->kind == kPaneSplitter) {
    if (parent->first == old) parent->first = replacement;
    else if (parent->second == old) parent->second = replacement;
  }
}

// The pane leaves the tree and keeps its record and window. Its splitter has no purpose with one
// child, so it goes too: in a splitter S over A and B, detaching A puts B in S's slot and frees S.
void Docking_DetachFromTree(DockingPane* pane) {
  if (!pane) return;
  DockingPane* parent = pane->parent;
  if (!parent) {
    if (Docking.root == pane) Docking.root = nullptr;
    return;
  }
  if (parent->kind == kPaneTabGroup) {
    // A tab member leaves through its group, which may then collapse or be freed.
    if (pane->kind == kPaneGeneric) Docking_RemoveFromTabGroup(parent, TabStrip_FindByKey(parent->tabs, pane));
    return;
  }
  DockingPane* sibling = parent->first == pane ? parent->second : parent->first;
  pane->parent = nullptr;
  parent->first = parent->second = nullptr;
  Docking_ReplaceInParent(parent, sibling);
  // Destroying the splitter's window does not harm the sibling's, because pane windows are
  // children of the host and not of the splitter.
  Docking_FreeRecord(parent);
}

void Docking_FreeRecord(DockingPane* pane) {
  if (!pane) return;
  if (pane->kind == kPaneGeneric) return;  // kept in the pane array until shutdown
  if (pane->kind == kPaneDocument) {
    if (Docking.document == pane) Docking.document = nullptr;
    delete pane;
    return;
  }
  auto at = std::find(gRecords.begin(), gRecords.end(), pane);
  // A splitter or group that gRecords does not list is left alone.
  if (at == gRecords.end()) return;
  gRecords.erase(at);
  // Root and floating list are cleared of the record before it is deleted, so neither keeps a
  // dangling pointer.
  if (Docking.root == pane) Docking.root = nullptr;
  std::erase(Docking.floating, pane);
  if (pane->kind == kPaneSplitter || pane->state != kPaneFloating) DestroyPaneWindow(pane);
  TabStrip_Destroy(pane->tabs);
  std::free(pane->caption);
  delete pane;
}

// Hidden panes are found too, as the array keeps each generic pane until shutdown.
DockingPane* Docking_FindPaneById(std::uint32_t paneId) {
  for (DockingPane* pane : Docking.panes)
    if (pane->paneId == paneId) return pane;
  return nullptr;
}

LRESULT Docking_SendPaneClient(DockingPane* pane, UINT message, WPARAM wParam, LPARAM lParam) {
  // A result of 0 can mean that there was no client or that the client answered 0; callers can't
  // tell the two apart.
  if (!pane || pane->kind != kPaneGeneric || !pane->client) return 0;
  return SendMessageA(pane->client, message, wParam, lParam);
}

void Docking_BroadcastToPanes(UINT message, WPARAM wParam, LPARAM lParam) {
  // Hidden panes get the message as well. The loop walks the live array, so a client must not
  // create a pane while handling it.
  for (DockingPane* pane : Docking.panes) {
    DockingPane* group = pane->parent;
    // Of a tab group, just the current member's client is raised and shown; doing so for the
    // others would cover it.
    if (pane->state == kPaneTabbed && group && group->kind == kPaneTabGroup && group->current >= 0 &&
        static_cast<std::size_t>(group->current) < group->members.size() &&
        group->members[static_cast<std::size_t>(group->current)] == pane && pane->client) {
      BringWindowToTop(pane->client);
      ShowWindow(pane->client, SW_SHOW);
    }
    Docking_SendPaneClient(pane, message, wParam, lParam);
  }
}

void Docking_DeactivatePane(DockingPane* node) {
  if (node) {
    Deactivate(node);
    return;
  }
  // Null stands for all: the docked tree first, then the floating panes, which are not part of it.
  Deactivate(Docking.root);
  for (DockingPane* pane : Docking.floating) Deactivate(pane);
}

void Docking_CloseAutoHideWindow(DockingPane* exceptPane) {
  if (!Docking.slideOut || Docking.slideOut->pane == exceptPane) return;
  Docking_DestroySlideOut();
  // The focus may have been inside the destroyed window, so it is given back to the host.
  if (Docking.host) SetFocus(Docking.host);
}

// The order matters: the place is noted while the window still stands, the slide-out goes before
// its pane does, and the client is parked before the pane's window is destroyed. Closing a hidden
// pane does nothing.
void Docking_ClosePane(DockingPane* pane) {
  if (!pane || pane->kind == kPaneDocument || pane->kind == kPaneSplitter || pane->state == kPaneHidden) return;
  if (pane->kind == kPaneGeneric) RememberPlace(pane);
  if (Docking.slideOut && (Docking.slideOut->pane == pane || Docking.slideOut->pane == pane->parent))
    Docking_DestroySlideOut();
  pane->active = 0;
  if (pane->kind == kPaneTabGroup) {
    // A group closes its current member.
    if (pane->current >= 0 && static_cast<std::size_t>(pane->current) < pane->members.size())
      Docking_ClosePane(pane->members[static_cast<std::size_t>(pane->current)]);
    return;
  }
  switch (pane->state) {
    case kPaneTabbed: {
      DockingPane* group = pane->parent;
      const int index = TabStrip_IndexOf(group->tabs, TabStrip_FindByKey(group->tabs, pane));
      // The bars are told before the removal, which may free the group. The tab number counts from
      // 1, so the first tab sends 1, while 0 is sent for a pane that is not in a group.
      TellChannelBars(kDockGiveBack, reinterpret_cast<WPARAM>(group), index + 1);
      Docking_RemoveFromTabGroup(group, TabStrip_FindByKey(group->tabs, pane));
      break;
    }
    case kPaneDocked:
      if (pane->placement & kPlacementAutoHide) TellChannelBars(kDockGiveBack, reinterpret_cast<WPARAM>(pane), 0);
      Docking_DetachFromTree(pane);
      Docking_ParkClient(pane->client);
      DestroyPaneWindow(pane);
      break;
    case kPaneFloating:
      Docking_ParkClient(pane->client);
      std::erase(Docking.floating, pane);
      DestroyPaneWindow(pane);
      break;
    default:
      break;
  }
  pane->state = kPaneHidden;
  // The auto-hide and slid-out bits are dropped and the shown bit set, while the edge bits remain.
  pane->placement = (pane->placement & ~(kPlacementAutoHide | kPlacementSlidOut)) | kPlacementShown;
  Docking_LayoutAll();
}

// The floating window of a pane shown by the pane menu: its client's own
// size when the client tells the size its content needs, else 150 x 150;
// 30 pixels in from the host's top-left corner, and all of it on the desktop.
RECT Docking_FirstFloatRect(const DockingPane* pane) {
  RECT host{};
  if (Docking.host) GetWindowRect(Docking.host, &host);
  RECT r{host.left + 30, host.top + 30, host.left + 180, host.top + 180};
  SIZE fit{};
  // The client's answer counts if it is non-zero and both sizes are positive; otherwise the
  // default square stays.
  if (pane->client && SendMessageA(pane->client, kPaneFitSizeMessage, 0, reinterpret_cast<LPARAM>(&fit)) &&
      fit.cx > 0 && fit.cy > 0) {
    RECT frame{0, 0, fit.cx, fit.cy};
    // The size told is that of the content, and the window needs its frame around it. The adjusted
    // rectangle may start below zero: -8, -31, 208, 108 gives a window of 216 by 139.
    AdjustWindowRectEx(&frame, kFloatingStyle, FALSE, kFloatingExStyle);
    r.right = r.left + (frame.right - frame.left);
    r.bottom = r.top + (frame.bottom - frame.top);
  }
  return WhollyOnDesktop(r);
}

RECT Docking_ShowAgainRect(const DockingPane* pane) {
  RECT base = Docking_FirstFloatRect(pane);
  if (!IsRectEmpty(&pane->lastPlace)) {
    // A pane last seen docked keeps the size from Docking_FirstFloatRect and moves to its old
    // corner, since a docked size depended on its neighbours.
    if (pane->lastFloating)
      base = pane->lastPlace;
    else
      OffsetRect(&base, pane->lastPlace.left - base.left, pane->lastPlace.top - base.top);
  }
  // Each floating pane takes one place of the cascade at most: one more step
  // than there are of them finds a free one, unless the desktop's edge
  // holds the steps back.
  const int steps = static_cast<int>(Docking.floating.size()) + 1;
  // With two floating panes, steps is 3 and offsets of 0 to 3 steps are tried, each measured from
  // the base. The first free one wins.
  for (int step = 0; step <= steps; ++step) {
    RECT r = base;
    OffsetRect(&r, step * kPaneCascadeStep, step * kPaneCascadeStep);
    // The rectangle is fitted before the test, because the corner to compare is the one the window
    // would really get.
    r = WhollyOnDesktop(r);
    if (!CornerTaken(r)) return r;
  }
  // Every try was taken, so the pane is allowed to overlap another at its base place.
  return WhollyOnDesktop(base);
}

void Docking_ShowPaneFloating(DockingPane* pane) {
  if (!pane || pane->state != kPaneHidden || pane->kind != kPaneGeneric) return;
  const RECT r = Docking_ShowAgainRect(pane);
  Docking_FloatPane(pane, &r);
}

void Docking_EnableFloatingPanes(BOOL enable) {
  // Docked panes need no call: they are child windows of the host and take no input while it is
  // disabled.
  for (DockingPane* pane : Docking.floating)
    if (pane->window) EnableWindow(pane->window, enable);
}

void Docking_ShowFloatingPanes(int showCommand) {
  for (DockingPane* pane : Docking.floating) {
    if (!pane->window) continue;
    ShowWindow(pane->window, showCommand);
    // Shown again (and so activated, or put on top by the desktop), a pane a
    // new document sent behind the host stays behind it.
    if (showCommand != SW_HIDE && !(GetWindowLongPtrA(pane->window, GWL_EXSTYLE) & WS_EX_TOPMOST))
      SetWindowPos(pane->window, Docking.host, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// Returns false, with the output untouched, for hidden, floating, invisible or empty panes. A
// tabbed pane reports its group's rectangle. The coordinates are those of the host's client area.
bool Docking_PaneRect(const DockingPane* pane, RECT* out) {
  if (!pane || !out || pane->state == kPaneHidden || pane->state == kPaneFloating) return false;
  const DockingPane* placed = pane->state == kPaneTabbed && pane->parent ? pane->parent : pane;
  if (!Docking_IsVisible(placed) || IsRectEmpty(&placed->rect)) return false;
  *out = placed->rect;
  return true;
}

void Docking_Shutdown() {
  if (Docking.slideOut) Docking_DestroySlideOut();
  if (Docking.classesRegistered) {
    for (const char* name : {kGenericPaneClass, kTabbedPaneClass, kSplitterClass, kFloatingPaneClass, kAutoHideClass,
                             kChannelBarClass})
      UnregisterClassA(name, nullptr);
  }
  if (Docking.targetImages) DestroyImageCache(Docking.targetImages);
  // All pane windows go before any record is deleted, because their procedures may still use the
  // record while handling the destroy messages. The IsWindow tests skip those already destroyed
  // with a parent.
  for (DockingPane* pane : Docking.panes) {
    SetPaneClientWindow(pane->paneId, nullptr);
    if (pane->client && IsWindow(pane->client)) DestroyWindow(pane->client);
    if (pane->window && IsWindow(pane->window)) DestroyWindow(pane->window);
  }
  while (!gRecords.empty()) Docking_FreeRecord(gRecords.back());
  // Docking_FreeRecord passes over generic panes, so they are deleted here, after the groups that
  // referred to them.
  for (DockingPane* pane : Docking.panes) {
    std::free(pane->caption);
    delete pane;
  }
  // Just the record is deleted; the MDI client window was supplied from outside.
  if (Docking.document) delete Docking.document;
  Docking = DockingState{};
}
