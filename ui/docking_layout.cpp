// The arrangement of the docking panes in "dockingwindows.xml": one "root"
// element holding nested "pane" elements, first the docking tree, then one
// per floating window; every attribute a decimal integer. The file comes
// from the user's folder, so whatever it holds loads safely: an element
// that names no pane is skipped, a tree the framework cannot build falls
// back to the default arrangement, and no pane ends up where the user
// cannot reach it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/xml_document.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "ui/desktop_fit.h"
#include "ui/docking_panes.h"

namespace {

// Deeper nesting than this is no arrangement the framework wrote.
constexpr int kDeepestNesting = 64;

struct Xml {
  XmlHandle* h = nullptr;
  Xml() = default;
  explicit Xml(XmlHandle* handle) : h(handle) {}
  Xml(const Xml&) = delete;
  Xml& operator=(const Xml&) = delete;
  Xml(Xml&& o) noexcept : h(o.h) { o.h = nullptr; }
  Xml& operator=(Xml&& o) noexcept {
    std::swap(h, o.h);
    return *this;
  }
  ~Xml() { FreeXmlHandle(h); }
};

bool NameIs(XmlHandle* node, const char* name) {
  char* text = GetXmlNodeName(node);
  const bool same = text && std::strcmp(text, name) == 0;
  std::free(text);
  return same;
}

bool IsElement(XmlHandle* node) {
  char* text = GetXmlNodeName(node);
  const bool element = text && text[0] != '#';
  std::free(text);
  return element;
}

// The element children of a node, in order.
std::vector<Xml> Elements(XmlHandle* node) {
  std::vector<Xml> out;
  XmlHandle* child = GetXmlFirstChild(node);
  while (child) {
    XmlHandle* next = GetXmlNextSibling(child);
    if (IsElement(child)) out.emplace_back(child);
    else FreeXmlHandle(child);
    child = next;
  }
  return out;
}

// True when no element lies deeper below the node than the limit.
bool NestingWithin(XmlHandle* node, int depth) {
  if (depth > kDeepestNesting) return false;
  for (const Xml& child : Elements(node))
    if (!NestingWithin(child.h, depth + 1)) return false;
  return true;
}

std::int32_t Int(XmlHandle* node, const char* name) { return GetXmlAttributeInt(node, name, nullptr); }

// ---- Saving -------------------------------------------------------------------------------------

struct Writer {
  XmlHandle* document;
  bool ok = true;

  void Set(XmlHandle* e, const char* name, std::int32_t value) {
    if (ok && !SetXmlAttributeInt(e, name, value)) ok = false;
  }

  void Placement(XmlHandle* e, const DockingPane* p) {
    Set(e, "lph", p->paneHeight);
    Set(e, "lpw", p->paneWidth);
    Set(e, "pl", static_cast<std::int32_t>(p->placement));
  }

  void Floating(XmlHandle* e, const DockingPane* p) {
    Set(e, "fx", p->floatRect.left);
    Set(e, "fy", p->floatRect.top);
    Set(e, "fw", p->floatRect.right - p->floatRect.left);
    Set(e, "fh", p->floatRect.bottom - p->floatRect.top);
  }

  void Append(XmlHandle* parent, const DockingPane* node, int depth) {
    if (!ok || !node) return;
    if (depth > kDeepestNesting) {
      ok = false;
      return;
    }
    Xml e(CreateXmlElement(document, "pane"));
    if (!e.h || !AppendXmlChildChecked(parent, e.h)) {
      ok = false;
      return;
    }
    Set(e.h, "type", static_cast<std::int32_t>(node->kind));
    Set(e.h, "state", static_cast<std::int32_t>(node->state));
    switch (node->kind) {
      case kPaneGeneric:
        Placement(e.h, node);
        Set(e.h, "id", static_cast<std::int32_t>(node->paneId));
        Floating(e.h, node);
        return;
      case kPaneSplitter:
        Set(e.h, "flags", static_cast<std::int32_t>(node->side));
        Set(e.h, "size", node->size);
        Set(e.h, "rcleft", node->splitRect.left);
        Set(e.h, "rctop", node->splitRect.top);
        Set(e.h, "rcright", node->splitRect.right);
        Set(e.h, "rcbottom", node->splitRect.bottom);
        Append(e.h, node->first, depth + 1);
        Append(e.h, node->second, depth + 1);
        return;
      case kPaneTabGroup:
        Placement(e.h, node);
        Set(e.h, "at", node->members.empty() ? -1 : node->current);
        Floating(e.h, node);
        for (const DockingPane* m : node->members) Append(e.h, m, depth + 1);
        return;
      default:
        return;
    }
  }
};

// ---- Loading ------------------------------------------------------------------------------------

struct Loader {
  std::vector<DockingPane*> placed;  // panes and the document area the file has given a place

  bool Placed(const DockingPane* p) const { return std::find(placed.begin(), placed.end(), p) != placed.end(); }

  // A floating rectangle with no width or height floats where the pane menu
  // would put it; any other is brought wholly onto the desktop, moved in
  // from where it stood off it and cut to the desktop's size where larger
  // (a frame of the file's size would ask for a surface of gigabytes).
  static void Float(DockingPane* pane, XmlHandle* e) {
    const std::int64_t x = Int(e, "fx"), y = Int(e, "fy"), w = Int(e, "fw"), h = Int(e, "fh");
    const bool usable = w > 0 && h > 0 && x + w <= INT32_MAX && y + h <= INT32_MAX;
    const RECT r = usable ? WhollyOnDesktop(RECT{static_cast<LONG>(x), static_cast<LONG>(y),
                                                 static_cast<LONG>(x + w), static_cast<LONG>(y + h)})
                          : Docking_FirstFloatRect(pane);
    Docking_FloatPane(pane, &r);
  }

  // Auto-hide bits and floating, for a pane or tab group that is no member.
  static void Arrange(DockingPane* pane, XmlHandle* e) {
    const std::uint32_t pl = pane->placement;
    const std::uint32_t order[4] = {kPlacementLeft, kPlacementTop, kPlacementRight, kPlacementBottom};
    const int bars[4] = {kBarLeft, kBarTop, kBarRight, kBarBottom};
    for (int i = 0; i < 4; ++i) {
      if (!(pl & order[i])) continue;
      if (HWND bar = Docking.channelBars[bars[i]])
        SendMessageA(bar, kDockAutoHide, reinterpret_cast<WPARAM>(pane), 0);
      break;
    }
    if (pane->state == kPaneFloating) Float(pane, e);
  }

  static void Sizes(DockingPane* pane, XmlHandle* e) {
    pane->paneHeight = Int(e, "lph");
    pane->paneWidth = Int(e, "lpw");
    pane->state = static_cast<std::uint32_t>(Int(e, "state"));
    pane->placement = static_cast<std::uint32_t>(Int(e, "pl"));
  }

  // A pane that floats has no place in the tree.
  static DockingPane* Docked(DockingPane* pane) { return pane && pane->state != kPaneFloating ? pane : nullptr; }

  DockingPane* Generic(XmlHandle* e, bool member) {
    const int id = Int(e, "id");
    DockingPane* pane = id >= 0 ? Docking_FindPaneById(static_cast<std::uint32_t>(id)) : nullptr;
    if (!pane || Placed(pane)) return nullptr;
    placed.push_back(pane);
    Sizes(pane, e);
    if (member) return pane;
    // A member saved alone stands as a plain docked pane.
    if (pane->state == kPaneTabbed) pane->state = kPaneDocked;
    if (!pane->window) Docking_CreatePaneWindow(pane, true);
    Arrange(pane, e);
    return pane;
  }

  DockingPane* Splitter(XmlHandle* e, int depth) {
    std::vector<Xml> children = Elements(e);
    if (children.size() != 2) return nullptr;
    DockingPane* first = Docked(Load(children[0].h, depth + 1, false));
    DockingPane* second = Docked(Load(children[1].h, depth + 1, false));
    if (!first || !second) return first ? first : second;
    std::uint32_t side = static_cast<std::uint32_t>(Int(e, "flags"));
    if (side != kSideTop && side != kSideLeft && side != kSideBottom && side != kSideRight) side = kSideRight;
    DockingPane* split = Docking_CreateSplitter(Docking.host, side, static_cast<std::uint32_t>(Int(e, "size")), first,
                                                second, 0);
    split->splitRect = {Int(e, "rcleft"), Int(e, "rctop"), Int(e, "rcright"), Int(e, "rcbottom")};
    return split;
  }

  DockingPane* TabGroup(XmlHandle* e, int depth) {
    std::vector<Xml> children = Elements(e);
    if (children.empty()) return nullptr;
    if (children.size() == 1) return Load(children[0].h, depth + 1, false);
    std::vector<DockingPane*> members;
    for (const Xml& child : children) {
      if (!NameIs(child.h, "pane") || Int(child.h, "type") != static_cast<std::int32_t>(kPaneGeneric)) continue;
      if (DockingPane* m = Generic(child.h, true)) members.push_back(m);
    }
    if (members.empty()) return nullptr;
    if (members.size() == 1) {
      // The one member that loaded stands for the group, as a plain pane.
      DockingPane* only = members.front();
      Sizes(only, e);
      Arrange(only, e);
      return only;
    }
    DockingPane* group = Docking_CreateTabbedPane(Docking.host);
    for (DockingPane* m : members) {
      m->state = kPaneHidden;
      Docking_AddToTabGroup(group, m);
    }
    Sizes(group, e);
    const int at = Int(e, "at");
    Docking_SelectTab(group, at >= 0 && at < static_cast<int>(members.size()) ? at : 0);
    Arrange(group, e);
    return group;
  }

  DockingPane* Load(XmlHandle* e, int depth, bool member) {
    if (!NameIs(e, "pane")) return nullptr;
    switch (Int(e, "type")) {
      case kPaneGeneric:
        return Generic(e, member);
      case kPaneSplitter:
        return Splitter(e, depth);
      case kPaneTabGroup:
        return TabGroup(e, depth);
      case kPaneDocument: {
        DockingPane* document = Docking.document;
        if (!document || Placed(document)) return nullptr;
        placed.push_back(document);
        document->state = static_cast<std::uint32_t>(Int(e, "state"));
        return document;
      }
      default:
        return nullptr;
    }
  }
};

// Hides a pane the file gave no place: no window, its client parked.
void LeaveHidden(DockingPane* pane) {
  pane->state = kPaneHidden;
  pane->parent = nullptr;
  Docking_ParkClient(pane->client);
  if (pane->window && IsWindow(pane->window)) DestroyWindow(pane->window);
  pane->window = nullptr;
}

// The panes a discarded subtree held go back to hidden; its splitters and
// tab groups are freed.
void Discard(DockingPane* node, std::vector<DockingPane*>* placed) {
  if (!node) return;
  switch (node->kind) {
    case kPaneGeneric:
      if (node->placement & kPlacementAutoHide)
        for (HWND bar : Docking.channelBars)
          if (bar) SendMessageA(bar, kDockGiveBack, reinterpret_cast<WPARAM>(node), 0);
      std::erase(*placed, node);
      return;
    case kPaneSplitter: {
      DockingPane* first = node->first;
      DockingPane* second = node->second;
      node->first = node->second = nullptr;
      Discard(first, placed);
      Discard(second, placed);
      Docking_FreeRecord(node);
      return;
    }
    case kPaneTabGroup:
      for (HWND bar : Docking.channelBars)
        if (bar) SendMessageA(bar, kDockGiveBack, reinterpret_cast<WPARAM>(node), 0);
      for (DockingPane* m : node->members) {
        Docking_ParkClient(m->client);
        m->parent = nullptr;
        std::erase(*placed, m);
      }
      node->members.clear();
      Docking_FreeRecord(node);
      return;
    default:
      std::erase(*placed, node);
      return;
  }
}

// Takes down an arrangement already built, so a file read into a running
// frame starts from panes that stand nowhere.
void ResetArrangement() {
  std::vector<DockingPane*> ignored;
  DockingPane* root = Docking.root;
  Docking.root = nullptr;
  Discard(root, &ignored);
  const std::vector<DockingPane*> floating = Docking.floating;
  // A floating frame goes before its record: freeing a tab group leaves its
  // frame alone, and the frame would then speak of a record that is gone.
  for (DockingPane* pane : floating) {
    if (pane->kind == kPaneTabGroup)
      for (DockingPane* m : pane->members) Docking_ParkClient(m->client);
    else
      Docking_ParkClient(pane->client);
    if (pane->window && IsWindow(pane->window)) DestroyWindow(pane->window);
    pane->window = nullptr;
    if (pane->kind == kPaneTabGroup) Discard(pane, &ignored);
    else pane->state = kPaneHidden;
  }
  Docking.floating.clear();
  if (Docking.document) Docking.document->parent = nullptr;
  for (DockingPane* pane : Docking.panes) {
    pane->parent = nullptr;
    if (pane->state == kPaneTabbed) pane->state = kPaneHidden;
  }
}

}  // namespace

void Docking_SaveLayout(const char* path) {
  if (!path) return;
  XmlHandle* raw = nullptr;
  CreateXmlDocument(&raw);
  Xml document(raw);
  if (!document.h) return;
  Xml root(CreateXmlElement(document.h, "root"));
  if (!root.h || !AppendXmlChildChecked(document.h, root.h)) return;
  Writer writer{document.h};
  writer.Append(root.h, Docking.root, 0);
  for (const DockingPane* pane : Docking.floating) writer.Append(root.h, pane, 0);
  if (writer.ok) SaveXmlDocument(document.h, path);
}

int Docking_LoadLayout(const char* path) {
  if (!path) return 0;
  XmlHandle* raw = nullptr;
  CreateXmlDocument(&raw);
  Xml document(raw);
  if (!document.h || !LoadXmlDocument(document.h, path)) return 0;
  Xml top(GetXmlDocumentElement(document.h));
  // Another document element, or nesting no arrangement has, is no layout:
  // the default arrangement is built instead.
  if (!top.h || !NameIs(top.h, "root") || !NestingWithin(top.h, 0)) return 0;
  ResetArrangement();
  Loader loader;
  DockingPane* root = nullptr;
  for (const Xml& e : Elements(top.h)) {
    DockingPane* loaded = Loader::Docked(loader.Load(e.h, 1, false));
    if (!loaded) continue;
    if (!root) root = loaded;
    else Discard(loaded, &loader.placed);
  }
  if (!root) {
    root = Docking.document;
    if (root) loader.placed.push_back(root);
  }
  // The documents stay reachable: a tree without them gets them beside it.
  if (root && Docking.document && !Docking_HoldsDocument(root)) {
    root = Docking_CreateSplitter(Docking.host, kSideLeft, kDefaultPaneSize, root, Docking.document, 0);
    Docking.document->state = kPaneDocked;
  }
  Docking_SetRoot(root);
  for (DockingPane* pane : Docking.panes)
    if (!loader.Placed(pane)) LeaveHidden(pane);
  return 1;
}
