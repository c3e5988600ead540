// The stored ratsnest: collecting the pads, building each net's spanning
// tree into Rats Nest Info records, and the changed-net list that limits a
// rebuild to the nets an edit touched.
#include <algorithm>
#include <cstring>
#include <numeric>

#include "draw/display_list.h"
#include "drc/net_connectivity.h"
#include "edit/ratsnest_seams.h"
#include "edit/window_data.h"
#include "draw/grids.h"
#include "edit/edit_modes.h"
#include "geometry/transform.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/ratsnest.h"
#include "pcb/ratsnest_work.h"
#include "platform/user.h"
#include "store/tower.h"
#include "store/tower_queries.h"

// ---- Connection groups and pairs -------------------------------------------------------------------

std::vector<std::uint32_t> ReadNetGroups(const Tower* net) {
  // The result is indexed by node id and holds the root of the node's connection group, so two
  // nodes are already joined by copper exactly when their entries are equal. It is empty when the
  // net yields no sub-net list.
  std::vector<std::uint32_t> groups;
  SubNetList list;
  if (!EnsureSubNetList(net, &list)) return groups;
  // One entry more than the count, because node ids 0 up to and including list.count are looked
  // up.
  groups.resize(static_cast<std::size_t>(list.count) + 1);
  for (std::uint32_t k = 0; k <= list.count; ++k) groups[k] = FindSubNetRoot(list, k);
  return groups;
}

// A node beyond the table counts as a group of its own: with four entries, node 2 gives groups[2],
// while node 7 gives 7. With an empty table every pad therefore starts out unconnected.
std::uint32_t GroupOfNode(const std::vector<std::uint32_t>& groups, std::uint32_t node) {
  return node < groups.size() ? groups[node] : node;
}

// The distances are squared, which leaves their order unchanged and needs no square root. Pairs of
// equal length come out in no particular order.
void SortPairs(std::vector<RatsEdge>* edges) {
  std::sort(edges->begin(), edges->end(), [](const RatsEdge& a, const RatsEdge& b) { return a.distance < b.distance; });
}

// ---- The window's state -------------------------------------------------------------------------

namespace {
// The moving points' placers and the work records' nets are held Towers that the vectors would not
// release by themselves, so they go before the state does.
void DeleteRatsnestState(RatsnestState* s) {
  for (RatsMovingPoint& m : s->moving) ReleaseTower(&m.placer);
  for (RatsNetWork* work : s->nets) {
    ReleaseTower(&work->net);
    delete work;
  }
  delete s;
}
}  // namespace

RatsnestState* RatsnestOf(CurrentWindowData* block) {
  if (!block) return nullptr;
  // The deleter is stored beside the pointer, so the block can free the state without knowing its
  // type.
  if (!block->Ratsnest.state) block->Ratsnest = {new RatsnestState(), &DeleteRatsnestState};
  return block->Ratsnest.state;
}

void FreeRatsnestState(CurrentWindowData* block) {
  if (!block) return;
  // The line list hangs on the block and not in the state, so resetting the state would not free
  // it. The pointer is cleared because DrawRatsnestLines walks whatever it finds there.
  FreeRatsnestLines(block->RatsnestLines);
  block->RatsnestLines = nullptr;
  block->Ratsnest.Reset();
}

void FreeRatsnestLines(void* lines) {
  auto* line = static_cast<RatsnestLine*>(lines);
  while (line) {
    RatsnestLine* next = line->next;
    delete line;
    line = next;
  }
}

// ---- The net table and the pad points ------------------------------------------------------------

NetTable::NetTable(const Tower* design) {
  // Collects a positioned Tower for each net, sorts by id and keeps one per id. ids_ and nets_
  // stay parallel and ascending, which the binary search in Find relies on.
  Tower* nets = design ? GetAllNetsTower(design) : nullptr;
  std::vector<std::pair<std::uint32_t, Tower*>> found;
  while (nets && FindNextEntity(nets)) {
    // The net id is the first word of the Net Info payload; a net without that record, or with one
    // under 8 bytes, is left out of the table.
    const std::uint8_t* info = ChildPayloadOfAtLeast(nets, Type_NetInfo, 8);
    if (!info) continue;
    Tower* net = DuplicateTower(nets);
    // The copy is taken in the middle of the walk, so the flags of its last level are replaced by
    // just these two, whatever the walk had set there.
    LastLevel(net).flags = kLevelLast | kLevelPositioned;
    found.emplace_back(ReadU32(info, 0), net);
  }
  ReleaseTower(&nets);
  // The first net of an id in store order answers for it.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [id, net] : found) {
    if (!ids_.empty() && ids_.back() == id) {
      // A later net with the same id does not enter the table, so the destructor would never
      // release it. Ids 5, 3, 5 sort to 3, 5, 5; the second 5 is dropped here.
      ReleaseTower(&net);
      continue;
    }
    ids_.push_back(id);
    nets_.push_back(net);
  }
}

NetTable::~NetTable() {
  // The pointers handed out by Find and All, and those CollectPadPoints puts in runNets, are
  // borrowed from this table and must not be used after it.
  for (Tower*& net : nets_) ReleaseTower(&net);
}

Tower* NetTable::Find(std::uint32_t netId) const {
  const auto it = std::lower_bound(ids_.begin(), ids_.end(), netId);
  return it != ids_.end() && *it == netId ? nets_[static_cast<std::size_t>(it - ids_.begin())] : nullptr;
}

std::vector<CollectedPadPoint> CollectPadPoints(const DisplayList* list, const NetTable& table,
                                                std::vector<Tower*>* runNets,
                                                const std::vector<RatsChangedNet>* only) {
  std::vector<CollectedPadPoint> points;
  runNets->clear();
  if (!list) return points;
  // Both passes below use this one test, so the reserved count matches what is stored. The binary
  // search needs `only` ascending by net id and compares nothing but that id.
  const auto wanted = [only](const DisplayItem* item) {
    if (item->kind != Type_PadStackInstanceInfo) return false;
    const auto* pad = ItemAs<PinLabelItem>(item);
    if (!pad->netName) return false;
    return !only || std::binary_search(only->begin(), only->end(), RatsChangedNet{pad->pinWords[0], 0},
                                       [](const RatsChangedNet& a, const RatsChangedNet& b) { return a.netId < b.netId; });
  };
  std::size_t count = 0;
  for (const DisplayNode* n = list->lists[DisplayList_PinLabels]; n; n = n->next) count += wanted(n->item);
  points.reserve(count);
  for (const DisplayNode* n = list->lists[DisplayList_PinLabels]; n; n = n->next) {
    if (!wanted(n->item)) continue;
    const auto* pad = ItemAs<PinLabelItem>(n->item);
    points.push_back({pad->origin.x, pad->origin.y, pad->side & 7, pad->pinWords[0], pad->pinWords[1], kNoNetIndex});
  }
  // By net id; within a net by node id, so that the lines of a net do not
  // depend on the order the display list holds its pads in (an undone move
  // puts a symbol back elsewhere in it) and end A is the lower node.
  std::sort(points.begin(), points.end(), [](const CollectedPadPoint& a, const CollectedPadPoint& b) {
    return a.net != b.net ? a.net < b.net : a.node < b.node;
  });
  for (std::size_t i = 0; i < points.size();) {
    std::size_t end = i;
    while (end < points.size() && points[end].net == points[i].net) ++end;
    Tower* net = table.Find(points[i].net);
    // Only nets that exist take a place in runNets. If the pads belong to nets 3, 9 and 12 and no
    // Net has id 9, their points get index 0, kNoNetIndex and 1.
    const std::uint32_t index = net ? static_cast<std::uint32_t>(runNets->size()) : kNoNetIndex;
    if (net) runNets->push_back(net);
    for (std::size_t k = i; k < end; ++k) points[k].netIndex = index;
    i = end;
  }
  return points;
}

// ---- One net's stored lines --------------------------------------------------------------------------

namespace {

struct TreePoint {
  std::uint32_t label;
  std::uint32_t node;
  std::int32_t x;
  std::int32_t y;
  std::uint32_t side;
};

// Both ends are stored with clear flags, so a new line starts out not hidden, even where the line
// it replaces was hidden.
void StoreLine(const Tower* net, const TreePoint& a, const TreePoint& b) {
  RatsNestInfo line{};
  line.a = {a.x, a.y, 0, static_cast<std::uint8_t>(a.side), {0, 0, 0}, a.node};
  line.b = {b.x, b.y, 0, static_cast<std::uint8_t>(b.side), {0, 0, 0}, b.node};
  Tower* t = InsertEntity(net, sizeof line, Type_RatsNestInfo, &line);
  ReleaseTower(&t);
}

// Relies on the points being sorted by net. For `first` at or past the end it returns `first`,
// which BuildNetMembers treats as an empty run.
std::size_t RunEnd(const std::vector<CollectedPadPoint>& points, std::size_t first) {
  std::size_t end = first;
  while (end < points.size() && points[end].net == points[first].net) ++end;
  return end;
}

}  // namespace

std::size_t BuildNetMembers(const std::vector<CollectedPadPoint>& points, std::size_t first,
                            const std::vector<Tower*>& nets) {
  const std::size_t end = RunEnd(points, first);
  // kNoNetIndex is larger than any real index, so this also skips the run of a net id that has no
  // Net.
  if (first >= end || points[first].netIndex >= nets.size()) return end;
  const Tower* net = nets[points[first].netIndex];
  // The old lines go before the early returns below, so a net that has shrunk to one pad or is now
  // fully connected keeps no stale ones.
  DeleteChildEntities(net, Type_RatsNestInfo);
  const std::vector<std::uint32_t> groups = ReadNetGroups(net);
  const auto n = static_cast<std::uint32_t>(end - first);
  if (n < 2) return end;
  std::vector<TreePoint> work(n);
  // A tree over n separate points needs n - 1 lines, and each point whose group root is another
  // node saves one. Nodes 1, 2, 3, 4 with groups 1, 1, 3, 4 start at 3, and node 2 brings that
  // down to 2.
  std::int32_t joinsNeeded = static_cast<std::int32_t>(n) - 1;
  for (std::uint32_t k = 0; k < n; ++k) {
    const CollectedPadPoint& p = points[first + k];
    work[k] = {GroupOfNode(groups, p.node), p.node, p.x, p.y, p.side};
    if (work[k].label != p.node) --joinsNeeded;
  }
  // With two points there is only one possible line, so no pairs are built or sorted.
  if (n == 2) {
    if (work[0].label != work[1].label) StoreLine(net, work[0], work[1]);
    return end;
  }
  if (joinsNeeded <= 0) return end;
  std::vector<RatsEdge> edges;
  // The number of all pairs grows as n(n-1)/2, for example 1,999,000 for 2,000 points, so a large
  // net works from candidate pairs instead. The sites keep the order of `work`, so that the
  // indexes handed back name the same points.
  if (n > kAllPairsMostPoints) {
    std::vector<TreeSite> sites(n);
    for (std::uint32_t k = 0; k < n; ++k) sites[k] = {work[k].x, work[k].y, work[k].label};
    MakeTreeCandidatePairs(sites, &edges);
    JoinTreeGroups(sites, edges, joinsNeeded, [&](std::uint32_t i, std::uint32_t j) { StoreLine(net, work[i], work[j]); });
    return end;
  }
  MakeSortedPairs(work.data(), n, &edges);
  WalkPairs(work.data(), n, edges, joinsNeeded, [&](std::uint32_t i, std::uint32_t j) { StoreLine(net, work[i], work[j]); });
  return end;
}

// ---- Rebuilds ----------------------------------------------------------------------------------------------

namespace {

bool HasNetlist(const Tower* design) {
  Tower* group = OpenChildTower(design, Type_NetHierGroup);
  const bool has = group != nullptr;
  ReleaseTower(&group);
  return has;
}

void VisibleArea(const CurrentWindowData& w, pl3::Box* box) {
  RECT client{};
  if (w.Window) GetClientRect(static_cast<HWND>(w.Window), &client);
  // The view origin and the client size are both scaled by the zoom: origin 100, width 800 and
  // zoom 500 give x from 50,000 to 450,000. Without a window the client size stays zero and the
  // box shrinks to the origin.
  const auto zoom = static_cast<std::int32_t>(w.Zoom);
  box->xmin = w.ViewOriginX * zoom;
  box->ymin = w.ViewOriginY * zoom;
  box->xmax = box->xmin + client.right * zoom;
  box->ymax = box->ymin + client.bottom * zoom;
}

void UniteAllNetLineBoxes(const CurrentWindowData& w, pl3::Box* area) {
  const NetTable table(w.design);
  for (const Tower* net : table.All()) UniteNetLineBoxes(w, net, area);
}

}  // namespace

void RebuildNetMembers() {
  CurrentWindowData* w = RatsnestWindow();
  if (!w || !HasNetlist(w->design)) return;
  const NetTable table(w->design);
  std::vector<Tower*> runNets;
  const std::vector<CollectedPadPoint> points = CollectPadPoints(static_cast<DisplayList*>(w->Display), table, &runNets);
  // Every net is cleared here, since BuildNetMembers visits only nets that have pads in the
  // display list; one that lost its last pad would otherwise keep its lines.
  for (Tower* net : table.All()) DeleteChildEntities(net, Type_RatsNestInfo);
  for (std::size_t i = 0; i < points.size();) i = BuildNetMembers(points, i, runNets);
  EmptyChangedNets();
}

void UpdateChangedNetMembersInto(pl3::Box* visible, pl3::Box* redraw) {
  CurrentWindowData* w = RatsnestWindow();
  if (!w) return;
  RatsnestState* s = RatsnestOf(w);
  if (s->fullRebuild) {
    // A full rebuild takes precedence over the changed-net list, which RebuildNetMembers empties
    // when there is a netlist.
    s->fullRebuild = 0;
    // Every net's lines may change: the old ones and the new ones are redrawn.
    const bool any = redraw && HasNetlist(w->design);
    if (any) UniteAllNetLineBoxes(*w, redraw);
    RebuildNetMembers();
    if (any) UniteAllNetLineBoxes(*w, redraw);
  } else if (!s->changed.empty()) {
    if (HasNetlist(w->design)) {
      const NetTable table(w->design);
      std::vector<Tower*> runNets;
      const std::vector<CollectedPadPoint> points =
          CollectPadPoints(static_cast<DisplayList*>(w->Display), table, &runNets, &s->changed);
      for (const RatsChangedNet& c : s->changed) {
        Tower* net = table.Find(c.netId);
        if (!net) continue;
        // The area is read from the stored lines, so it must be taken before they are deleted; the
        // second pass below adds the new ones.
        if (redraw) UniteNetLineBoxes(*w, net, redraw);
        DeleteChildEntities(net, Type_RatsNestInfo);
      }
      // Both lists ascend by net id: walk them together.
      std::size_t i = 0;
      // With changed nets 3, 5 and 9 and points of nets 3, 3, 9, the first step builds net 3 and
      // moves i to 2, net 5 finds no run, and net 9 builds the last.
      for (const RatsChangedNet& c : s->changed) {
        while (i < points.size() && points[i].net < c.netId) i = RunEnd(points, i);
        if (i < points.size() && points[i].net == c.netId) i = BuildNetMembers(points, i, runNets);
      }
      if (redraw) {
        for (const RatsChangedNet& c : s->changed) {
          if (const Tower* net = table.Find(c.netId)) UniteNetLineBoxes(*w, net, redraw);
        }
      }
    }
    s->changed.clear();
    FreeRatsnestLines(w->RatsnestLines);
    w->RatsnestLines = nullptr;
  }
  // Filled in whether or not anything was rebuilt, but left untouched when there is no PCB window
  // with a design.
  if (visible) VisibleArea(*w, visible);
}

// ---- Shared by the ratsnest's files ----------------------------------------------------------------------

CurrentWindowData* RatsnestWindow() {
  CurrentWindowData* w = ActiveWindowData;
  return w && w->editorKind == kEditorPcb && w->design ? w : nullptr;
}

RatsNetWork* FindNetWork(RatsnestState& s, std::uint32_t netId) {
  for (RatsNetWork* work : s.nets) {
    if (work->netId == netId) return work;
  }
  return nullptr;
}

// Moving points refer to their work record by net id and point index, not by pointer, but a
// caller's own pointer to `work` is dead after this.
void FreeNetWork(RatsnestState& s, RatsNetWork* work) {
  s.nets.erase(std::remove(s.nets.begin(), s.nets.end(), work), s.nets.end());
  ReleaseTower(&work->net);
  delete work;
}

pl3::Point PlaceMovingPoint(const CurrentWindowData& w, const RatsMovingPoint& m) {
  pl3::Transform t = w.InsertionTransform;
  if (m.placer) {
    const std::uint8_t* p = ChildPayloadOfAtLeast(m.placer, Type_Transform, sizeof t);
    // A placer without a usable Transform record leaves the point where it is, rather than falling
    // back to the window's insertion.
    t = p ? *reinterpret_cast<const pl3::Transform*>(p) : pl3::kIdentityTransform;
  }
  pl3::Point at = m.unmoved;
  pl3::TransformSignedPoint(&t, at.x, at.y);
  // While a new symbol is placed, the snapped cursor is added as an offset: a point transformed to
  // (100, 0) with the cursor at (5000, 2000) lands at (5100, 2000). The sums are unsigned so that
  // an overflow wraps instead of being undefined.
  if (w.EditMode == Mode_NewSymbol) {
    pl3::Point cursor = w.Cursor;
    SnapXY(&cursor.x, &cursor.y, 0);
    at.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(at.x) + static_cast<std::uint32_t>(cursor.x));
    at.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(at.y) + static_cast<std::uint32_t>(cursor.y));
  }
  return at;
}

// Lists the symbol's pins that have a net; net id 0 means none. Each entry owns its Tower, so the
// caller must pass the list to ReleasePins.
std::vector<NetPin> NetPinsOf(const Tower* symbol) {
  std::vector<NetPin> pins;
  Tower* all = GetChildTower(symbol, Type_PadStackInstanceInfo);
  while (all && FindNextEntity(all)) {
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(all), offsetof(PadStackInstanceInfo, netIds) + 8);
    if (!p || !ReadU32(p, offsetof(PadStackInstanceInfo, netIds))) continue;
    Tower* pin = DuplicateTower(all);
    LastLevel(pin).flags = kLevelLast | kLevelPositioned;
    pins.push_back({ReadU32(p, offsetof(PadStackInstanceInfo, netIds)), ReadU32(p, offsetof(PadStackInstanceInfo, netIds) + 4), pin});
  }
  ReleaseTower(&all);
  return pins;
}

void ReleasePins(std::vector<NetPin>* pins) {
  for (NetPin& p : *pins) ReleaseTower(&p.pin);
}

// Returns 0 for a Tower that is not on a pad, a payload too short, or a pad without a net. `node`
// is written only once the payload proves long enough, so in the first two cases it keeps its old
// value.
std::uint32_t PinNet(const Tower* pin, std::uint32_t* node) {
  if (!TowerEntity(pin) || LastLevel(pin).typeCode != Type_PadStackInstanceInfo) return 0;
  const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(pin), offsetof(PadStackInstanceInfo, netIds) + 8);
  if (!p) return 0;
  if (node) *node = ReadU32(p, offsetof(PadStackInstanceInfo, netIds) + 4);
  return ReadU32(p, offsetof(PadStackInstanceInfo, netIds));
}
