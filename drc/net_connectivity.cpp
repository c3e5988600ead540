#include "drc/net_connectivity.h"

#include <algorithm>
#include <vector>

#include "app/startup_seams.h"
#include "draw/display_list.h"
#include "drc/copper_flood.h"
#include "drc/drc_bins.h"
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

// What a flood needs of one net: its number and checked Sub Net list.
struct FloodNet {
  std::uint32_t number = 0;
  SubNetList list;
};

// What the merge of one net's pads carries through a flood.
struct MergeFlood {
  FloodNet* net;
  std::uint32_t node;                // the node of the pad the flood started from
  int joins;
  std::vector<DRCMember*>* entered;  // every member the net's floods entered
};

// Copper that does not conduct (keepouts, text outlines, unplated holes)
// is reached but carries nothing further.
bool EnterConducting(DRCMember* m, void* context) {
  static_cast<MergeFlood*>(context)->entered->push_back(m);
  return !(m->item->flags & (kItemKeepout | kItemTextOutline | kItemNonPlated));
}

// A touched pad of the flood's net joins the start pad's group.
void JoinTouchedPad(DRCMember*, DRCMember* x, void* context) {
  auto* flood = static_cast<MergeFlood*>(context);
  if (!IsPadItem(x->item)) return;
  std::uint32_t net = 0, node = 0;
  GetItemNetNode(x->item, &net, &node);
  if (net == flood->net->number && node) flood->joins += UniteNodes(flood->net->list, flood->node, node);
}

// A pad member of the index where a flood may start.
struct StartPad {
  DRCMember* member;
  std::uint32_t net;
  std::uint32_t node;
};

// The pads of the index that carry a net and a node (within the box, when
// given), in index order, sorted by net.
std::vector<StartPad> CollectStartPads(const pl3::Box* box) {
  std::vector<StartPad> pads;
  for (int layer = 1; layer <= 32; ++layer) {
    for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next) {
      if (box && !BoxesOverlapWithMargin(cell->box, *box, 0)) continue;
      for (DRCMember* m = cell->first; m; m = m->next) {
        if (!IsPadItem(m->item) || (box && !BoxesOverlapWithMargin(m->item->box, *box, 0))) continue;
        StartPad pad{m, 0, 0};
        GetItemNetNode(m->item, &pad.net, &pad.node);
        if (pad.net && pad.node) pads.push_back(pad);
      }
    }
  }
  std::stable_sort(pads.begin(), pads.end(), [](const StartPad& a, const StartPad& b) { return a.net < b.net; });
  return pads;
}

// Floods from every pad of the net in `pads` not reached yet, joining the
// groups of the net's pads that the copper connects; then clears the marks
// the floods left, so that the next net walks the same copper afresh.
int MergeCopperOfNet(FloodNet& net, const std::vector<StartPad>& pads) {
  std::vector<DRCMember*> entered;
  MergeFlood flood{&net, 0, 0, &entered};
  CopperFloodHooks hooks;
  hooks.enter = EnterConducting;
  hooks.touch = JoinTouchedPad;
  hooks.context = &flood;
  auto pad = std::lower_bound(pads.begin(), pads.end(), net.number,
                              [](const StartPad& p, std::uint32_t number) { return p.net < number; });
  for (; pad != pads.end() && pad->net == net.number; ++pad) {
    if (pad->member->visited) continue;
    flood.node = pad->node;
    FloodCopper(pad->member, hooks);
  }
  for (DRCMember* m : entered) m->visited = 0;
  return flood.joins;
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
  if (!w) return -1;
  std::vector<FloodNet> nets;
  ForEachNet(w->design, netNumber, [&](const Tower* t) {
    const std::uint8_t* info = ChildPayloadOfAtLeast(t, Type_NetInfo, 4);
    FloodNet net;
    net.number = info ? ReadU32(info, 0) : 0;
    if (net.number && EnsureSubNetList(t, &net.list)) nets.push_back(net);
  });
  if (netNumber && nets.empty()) return -1;
  ClearDRCBins();
  BuildDRCBins(static_cast<const DisplayList*>(w->Display), &w->layerTable);
  const std::vector<StartPad> pads = CollectStartPads(box);
  int joins = 0;
  for (FloodNet& net : nets) {
    joins += MergeCopperOfNet(net, pads);
    FlattenSubNets(net.list);
  }
  FreeDRCBins();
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

int IsPadItem(const DisplayItem* item) { return item && (item->flags & kItemPinPart) ? 1 : 0; }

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

