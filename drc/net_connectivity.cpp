#include "drc/net_connectivity.h"

#include <vector>

#include "draw/display_list.h"
#include "drc/drc_bins.h"
#include "drc/primitive_gap.h"
#include "app/startup_seams.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/net_ids.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

// 1 when every parent entry names a node of the list and following parents
// from any node reaches a root (a node that is its own parent): a list that
// loops would send every walk round for ever.
bool ParentsReachRoots(const std::uint32_t* parent, std::uint32_t count) {
  for (std::uint32_t i = 0; i <= count; ++i)
    if (parent[i] > count) return false;
  enum : std::uint8_t { kUnseen, kOnPath, kDone };
  std::vector<std::uint8_t> state(count + 1, kUnseen);
  std::vector<std::uint32_t> path;
  for (std::uint32_t i = 0; i <= count; ++i) {
    std::uint32_t k = i;
    path.clear();
    while (state[k] == kUnseen && parent[k] != k) {
      state[k] = kOnPath;
      path.push_back(k);
      k = parent[k];
    }
    if (state[k] == kOnPath) return false;
    state[k] = kDone;
    for (std::uint32_t p : path) state[p] = kDone;
  }
  return true;
}

// The net's newest Sub Net list set back to the identity over its count.
void ResetToIdentity(SubNetList& list) {
  for (std::uint32_t i = 0; i <= list.count; ++i) list.parent[i] = i;
}

// Walks the nets of the design (or the one net numbered `only`, 0 for all).
template <typename Visit>
void ForEachNet(const Tower* design, std::uint32_t only, Visit visit) {
  Tower* nets = design ? GetAllNetsTower(design) : nullptr;
  while (nets && FindNextEntity(nets)) {
    if (only) {
      const std::uint8_t* info = ChildPayloadOfAtLeast(nets, Type_NetInfo, 4);
      if (!info || ReadU32(info, 0) != only) continue;
    }
    visit(nets);
    if (only) break;
  }
  ReleaseTower(&nets);
}

void ResetNetConnectivity(const Tower* net) {
  DeleteChildEntities(net, Type_RatsNestInfo);
  SubNetList list;
  if (!EnsureSubNetList(net, &list)) return;
  ResetToIdentity(list);
  Tower* joins = GetChildTower(net, kTypeNetConnection);
  while (Entity* e = joins ? FindNextEntity(joins) : nullptr) {
    const std::uint8_t* p = PayloadOfAtLeast(e, 8);
    if (p) UniteNodes(list, ReadU32(p, 0), ReadU32(p, 4));
  }
  ReleaseTower(&joins);
}

const CurrentWindowData* BoardWindow() {
  const CurrentWindowData* w = ActiveWindowData;
  return w && w->design && w->Display ? w : nullptr;
}

bool IsPad(const DisplayItem* item) { return (item->flags & kItemPinPart) != 0; }

// What a flood needs of one net: its number and checked Sub Net list.
struct FloodNet {
  std::uint32_t number = 0;
  SubNetList list;
};

// Floods the copper that touches `start` (an explicit stack rather than
// recursion, so a large board cannot exhaust the machine stack) and joins the
// groups of every pad of the start pad's net it reaches. Returns the joins.
int FloodFromPad(DRCMember* start, FloodNet& net, std::uint32_t node) {
  int joins = 0;
  std::vector<DRCMember*> stack;
  const auto push = [&stack](DRCMember* member) {
    // The member, then the same item on its other layers.
    DRCMember* r = member;
    do {
      if (!r->visited) {
        r->visited = 1;
        stack.push_back(r);
      }
      r = r->ring;
    } while (r && r != member);
  };
  push(start);
  while (!stack.empty()) {
    DRCMember* m = stack.back();
    stack.pop_back();
    const DisplayItem* item = m->item;
    if (item->flags & (kItemKeepout | kItemTextOutline | kItemNonPlated)) continue;
    for (DRCCell* cell = DRCBins.layers[m->layer]; cell; cell = cell->next) {
      if (!BoxesOverlapWithMargin(cell->box, item->box, kDRCSearchMargin)) continue;
      for (DRCMember* x = cell->first; x; x = x->next) {
        if (x->visited || x == m || !BoxesOverlapWithMargin(x->item->box, item->box, kDRCSearchMargin)) continue;
        if (GetPrimitiveGap(item, x->item) != 0) continue;
        if (IsPad(x->item)) {
          std::uint32_t otherNet = 0, otherNode = 0;
          GetItemNetNode(x->item, &otherNet, &otherNode);
          if (otherNet == net.number && otherNode) joins += UniteNodes(net.list, node, otherNode);
        }
        push(x);
      }
    }
  }
  return joins;
}

// Floods from every unvisited pad of the net (within the box, when given).
int MergeCopperOfNet(FloodNet& net, const pl3::Box* box) {
  int joins = 0;
  for (int layer = 1; layer <= 32; ++layer) {
    for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next) {
      if (box && !BoxesOverlapWithMargin(cell->box, *box, 0)) continue;
      for (DRCMember* m = cell->first; m; m = m->next) {
        if (m->visited || !IsPad(m->item)) continue;
        if (box && !BoxesOverlapWithMargin(m->item->box, *box, 0)) continue;
        std::uint32_t padNet = 0, node = 0;
        GetItemNetNode(m->item, &padNet, &node);
        if (padNet != net.number || !node) continue;
        joins += FloodFromPad(m, net, node);
      }
    }
  }
  return joins;
}

}  // namespace

int ReadSubNetList(const Tower* net, SubNetList* list) {
  *list = SubNetList{};
  Tower* child = net ? NewestChildTower(net, Type_SubNetList) : nullptr;
  Entity* e = TowerEntity(child);
  ReleaseTower(&child);
  std::uint8_t* p = PayloadOfAtLeast(e, 8);
  if (!p) return 0;
  const std::uint32_t count = ReadU32(p, 0);
  // The count and n + 1 parent entries must lie within the payload.
  if ((static_cast<std::uint64_t>(count) + 2) * 4 > e->payloadSize) return 0;
  auto* parent = reinterpret_cast<std::uint32_t*>(p + 4);
  if (!ParentsReachRoots(parent, count)) return 0;
  list->count = count;
  list->parent = parent;
  return 1;
}

int EnsureSubNetList(const Tower* net, SubNetList* list) {
  if (ReadSubNetList(net, list)) return 1;
  if (!TowerEntity(net)) return 0;
  // A damaged list is dropped so that it can never be read again.
  DeleteChildEntities(net, Type_SubNetList);
  Tower* created = CreateSubNetList(net);
  ReleaseTower(&created);
  return ReadSubNetList(net, list);
}

std::uint32_t FindSubNetRoot(const SubNetList& list, std::uint32_t i) {
  while (list.parent[i] != i) i = list.parent[i];
  return i;
}

void FlattenSubNets(SubNetList& list) {
  for (std::uint32_t i = list.count; i >= 1; --i) {
    const std::uint32_t root = FindSubNetRoot(list, i);
    for (std::uint32_t k = i; list.parent[k] != k;) {
      const std::uint32_t next = list.parent[k];
      list.parent[k] = root;
      k = next;
    }
  }
}

int UniteNodes(SubNetList& list, std::uint32_t i, std::uint32_t j) {
  if (!list.parent || i > list.count || j > list.count) return 0;
  const std::uint32_t ri = FindSubNetRoot(list, i), rj = FindSubNetRoot(list, j);
  const std::uint32_t root = ri < rj ? ri : rj;
  for (std::uint32_t k : {i, j}) {
    while (list.parent[k] != k) {
      const std::uint32_t next = list.parent[k];
      list.parent[k] = root;
      k = next;
    }
    list.parent[k] = root;
  }
  return ri != rj ? 1 : 0;
}

void InitNetConnectivity(const Tower* design) { ForEachNet(design, 0, ResetNetConnectivity); }

void InitNetConnectivityOfNet(std::uint32_t netNumber) {
  const CurrentWindowData* w = ActiveWindowData;
  if (netNumber && w && w->design) ForEachNet(w->design, netNumber, ResetNetConnectivity);
}

int UpdateNetConnectivity(std::uint32_t netNumber, const pl3::Box* box) {
  const CurrentWindowData* w = BoardWindow();
  if (!w || !netNumber) return -1;
  FloodNet net;
  net.number = netNumber;
  bool found = false;
  ForEachNet(w->design, netNumber, [&](const Tower* t) { found = EnsureSubNetList(t, &net.list) != 0; });
  if (!found) return -1;
  ClearDRCBins();
  BuildDRCBins(static_cast<const DisplayList*>(w->Display), &w->layerTable);
  const int joins = MergeCopperOfNet(net, box);
  FreeDRCBins();
  FlattenSubNets(net.list);
  return joins;
}

int CountUnroutedConnections(const Tower* net) {
  SubNetList list;
  if (!ReadSubNetList(net, &list)) return -1;
  if (list.count <= 1) return 0;
  std::vector<std::uint8_t> seen(list.count + 1, 0);
  int groups = 0;
  for (std::uint32_t i = 1; i <= list.count; ++i) {
    const std::uint32_t root = FindSubNetRoot(list, i);
    if (!seen[root]) {
      seen[root] = 1;
      ++groups;
    }
  }
  return groups - 1;
}

int IsNetFullyRouted(const Tower* net) { return CountUnroutedConnections(net) == 0 ? 1 : 0; }

void GetItemNetNode(const DisplayItem* item, std::uint32_t* net, std::uint32_t* node) {
  *net = *node = 0;
  if (!item || !item->entity) return;
  *net = GetEntityNetId(item->entity, kNetIdFirst);
  *node = GetEntityNetId(item->entity, kNetIdSecond);
}

int HasNetHierGroup(const Tower* design) {
  Tower* group = design ? OpenChildTower(design, Type_NetHierGroup) : nullptr;
  const int has = group ? 1 : 0;
  ReleaseTower(&group);
  return has;
}

