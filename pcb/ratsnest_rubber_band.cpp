// The rubber band: while symbols move or a symbol is placed, lines join
// their pins to the rest of their nets, recomputed on every mouse move. Each
// net with a moving pin keeps a work record of its points; moving points
// name the pin's point in it and how the pin is placed.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "draw/display_list.h"
#include "draw/grids.h"
#include "edit/edit_modes.h"
#include "edit/key_command_seams.h"
#include "edit/placing_seams.h"
#include "edit/ratsnest_seams.h"
#include "edit/selection.h"
#include "edit/symbol_by_name.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/net_ids.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/ratsnest.h"
#include "pcb/ratsnest_work.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

// Finds the symbol instance above the item and compares entities by identity, not by content. The
// type of the last level is checked as well, so an ancestor Tower that ends at another type never
// matches. While a new symbol is inserted, `entity` is a symbol definition, so no pad is left out.
bool BelongsTo(const DisplayItem* item, const Entity* entity) {
  if (!entity) return false;
  Tower* symbol = GetAncestorTower(item->entity, Type_SymbolInstance);
  const bool mine = symbol && LastLevel(symbol).typeCode == Type_SymbolInstance && TowerEntity(symbol) == entity;
  ReleaseTower(&symbol);
  return mine;
}

// Label and group start equal. The walk overwrites labels as it joins groups, while the group
// stays as the value to reset them from.
RatsWorkPoint PointOf(const std::vector<std::uint32_t>& groups, std::uint32_t node, pl3::Point at, std::uint32_t flags) {
  const std::uint32_t group = GroupOfNode(groups, node);
  return {group, group, node, at.x, at.y, 0, flags};
}

// A new work record for the net: the net's pads on the display list that
// are not the moving entity's, then the moving pin last.
RatsNetWork* NewWork(const CurrentWindowData& w, Tower* net, std::uint32_t netId, std::uint32_t node, pl3::Point at,
                     const Entity* entity) {
  auto* work = new RatsNetWork();
  work->netId = netId;
  work->net = net;
  work->groups = ReadNetGroups(net);
  std::vector<const PinLabelItem*> pads;
  if (const auto* list = static_cast<const DisplayList*>(w.Display)) {
    for (const DisplayNode* n = list->lists[DisplayList_PinLabels]; n; n = n->next) {
      if (n->item->kind != Type_PadStackInstanceInfo) continue;
      const auto* pad = ItemAs<PinLabelItem>(n->item);
      // The moving entity's own pads are left out because their displayed origins are where it
      // stood before the move. Its pins enter one by one through AddMovingPoint.
      if (pad->netName && pad->pinWords[0] == netId && !BelongsTo(n->item, entity)) pads.push_back(pad);
    }
  }
  // Room for the larger of the net's node count and the points known now, so that pins added later
  // seldom reallocate. It is at least 1, which keeps the unsigned `capacity - 1` from wrapping.
  const std::size_t capacity = std::max(work->groups.size(), pads.size() + 1);
  work->points.reserve(capacity);
  work->edges.reserve(capacity * (capacity - 1) / 2);
  // Starts at one less than the number of points, as if each were its own group.
  work->joinsNeeded = static_cast<std::int32_t>(pads.size());
  for (const PinLabelItem* pad : pads) work->points.push_back(PointOf(work->groups, pad->pinWords[1], pad->origin, 0));
  work->points.push_back(PointOf(work->groups, node, at, kRatsPointMoving));
  // Each point that isn't its group's root is already connected, so it needs no join. Nodes 1 to 5
  // with groups 1, 1, 3, 3, 5 start at 4 and lose one each for nodes 2 and 4. That leaves 2 joins
  // for three groups.
  for (const RatsWorkPoint& p : work->points) work->joinsNeeded -= p.group != p.node;
  return work;
}

// The pins of a placed symbol that have a net: {net id, node id, pin Tower}.
struct NetPin {
  std::uint32_t net;
  std::uint32_t node;
  Tower* pin;
};

// A text child, bounded by its payload; empty when missing.
std::string TextOf(const Tower* t, std::uint16_t code) {
  Tower* child = t ? OpenChildTower(t, code) : nullptr;
  const Entity* e = TowerEntity(child);
  std::string text;
  if (e && e->payloadSize) {
    const auto* p = reinterpret_cast<const char*>(EntityPayload(e));
    // The payload may fill its size without a terminating zero, so the length is bounded by both.
    text.assign(p, strnlen(p, e->payloadSize));
  }
  ReleaseTower(&child);
  return text;
}

// The netlist node {net id, node id} of each pad name of the designator,
// the first in store order for a name named twice.
std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> NodesOfDesignator(const Tower* design,
                                                                                const char* designator) {
  std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> nodes;
  Tower* nets = GetAllNetsTower(design);
  while (nets && FindNextEntity(nets)) {
    const std::uint8_t* info = ChildPayloadOfAtLeast(nets, Type_NetInfo, 8);
    if (!info) continue;
    Tower* hiers = GetChildTower(nets, Type_SubNetHier);
    while (hiers && FindNextEntity(hiers)) {
      const std::uint8_t* xref = ChildPayloadOfAtLeast(hiers, Type_Xref, 4);
      Tower* imported = OpenChildTower(hiers, Type_ImportedNetNodeHier);
      const std::string des = TextOf(imported, Type_ImportedDesignator);
      const std::string pad = TextOf(imported, Type_ImportedPadName);
      // The designator is matched without regard to case, but pad names are map keys and stay
      // case-sensitive.
      if (xref && !pad.empty() && pl3::EqualsNoCase(des, designator)) {
        // emplace leaves an existing key alone, which is what keeps the first node for a repeated
        // pad name.
        nodes.emplace(pad, std::make_pair(ReadU32(info, 0), ReadU32(xref, 0)));
      }
      ReleaseTower(&imported);
    }
    ReleaseTower(&hiers);
  }
  ReleaseTower(&nets);
  return nodes;
}

}  // namespace

// Registers one pin as moving, either in the net's existing work record or in a new one. `unmoved`
// is the pad centre before placing, and `placer` is duplicated, so the caller keeps its own Tower.
// A null placer is used for a symbol still being inserted.
void AddMovingPoint(std::uint32_t netId, std::uint32_t node, pl3::Point unmoved, const Tower* placer,
                    const Entity* entity) {
  CurrentWindowData* w = RatsnestWindow();
  if (!w || !netId) return;
  RatsnestState& s = *RatsnestOf(w);
  RatsMovingPoint m{unmoved, placer ? DuplicateTower(placer) : nullptr, entity, 0, netId};
  if (m.placer) LastLevel(m.placer).flags = kLevelLast | kLevelPositioned;
  const pl3::Point at = PlaceMovingPoint(*w, m);
  if (RatsNetWork* work = FindNetWork(s, netId)) {
    // The node may be a point already, for instance when another moving symbol on this net made
    // the record and this pin was read from the display list. It is then only flagged, and the
    // joins needed don't change.
    auto same = std::find_if(work->points.begin(), work->points.end(), [&](const RatsWorkPoint& p) { return p.node == node; });
    if (same != work->points.end()) {
      same->flags |= kRatsPointMoving;
      // Kept as an index, since a later push_back may move the points in memory. Points must
      // therefore not be reordered or erased while moving points refer to them.
      m.point = static_cast<std::uint32_t>(same - work->points.begin());
    } else {
      work->points.push_back(PointOf(work->groups, node, at, kRatsPointMoving));
      // Only a group's root node adds a group to be joined. A node 8 in group 3 is covered by the
      // count for node 3.
      if (work->points.back().group == node) ++work->joinsNeeded;
      m.point = static_cast<std::uint32_t>(work->points.size() - 1);
    }
    // One use for each moving point. RemoveMovingPoints takes them back one at a time and frees
    // the record at zero.
    ++work->useCount;
    const auto n = static_cast<std::uint32_t>(work->points.size());
    work->edgeCount = n * (n - 1) / 2;
  } else {
    Tower* net = GetNetTower(w->design, netId);
    if (!net) {
      // The point never reaches the state's list, so its duplicated placer has to be released
      // here.
      ReleaseTower(&m.placer);
      return;
    }
    RatsNetWork* created = NewWork(*w, net, netId, node, at, entity);
    created->useCount = 1;
    const auto n = static_cast<std::uint32_t>(created->points.size());
    created->edgeCount = n * (n - 1) / 2;
    // NewWork puts the moving pin last.
    m.point = n - 1;
    s.nets.push_back(created);
  }
  s.moving.push_back(m);
}


// Matches the pads of the definition being inserted by name to the netlist nodes of the design's
// pending designator, then registers each match as a moving point. Without a designator or any
// matching pad, nothing changes.
void AddInsertionMovingPoints() {
  CurrentWindowData* w = RatsnestWindow();
  if (!w || !TowerEntity(w->Selection) || LastLevel(w->Selection).typeCode != Type_SymbolDefinition) return;
  const std::string designator = TextOf(w->design, kTypePendingDesignator);
  if (designator.empty()) return;
  const auto nodes = NodesOfDesignator(w->design, designator.c_str());
  struct Mapped {
    std::uint32_t net, node;
    pl3::Point centre;
  };
  std::vector<Mapped> mapped;
  Tower* pads = GetChildTower(w->Selection, Type_PadStackInstanceHier);
  while (pads && FindNextEntity(pads)) {
    const char* name = GetPadLabelName(pads);
    if (!name) continue;
    const auto node = nodes.find(name);
    if (node == nodes.end()) continue;
    pl3::Point centre{0, 0};
    GetPadCentre(pads, &centre);
    mapped.push_back({node->second.first, node->second.second, centre});
  }
  ReleaseTower(&pads);
  if (mapped.empty()) return;
  RatsnestState& s = *RatsnestOf(w);
  // The matches are collected first so that this limit is tested before any state is touched. Past
  // it, no point is added and a full rebuild is requested instead.
  if (mapped.size() > w->RatsnestDisplay[kRatsPinLimit]) {
    s.fullRebuild = 1;
    return;
  }
  ++s.movingSymbols;
  for (const Mapped& m : mapped) AddMovingPoint(m.net, m.node, m.centre, nullptr, TowerEntity(w->Selection));
}


// Rebuilds the whole line list from the points' current positions, so moved points must be updated
// first.
void RefreshRatsnestLines() {
  CurrentWindowData* w = RatsnestWindow();
  if (!w) return;
  FreeRatsnestLines(w->RatsnestLines);
  // Cleared at once, because the early return below would otherwise leave the window pointing at
  // freed lines.
  w->RatsnestLines = nullptr;
  RatsnestState* s = w->Ratsnest.state;
  if (!s || s->movingSymbols > w->RatsnestDisplay[kRatsSymbolLimit]) return;
  const bool multiple = (w->RatsnestDisplay[kRatsFlags] & kRatsMultipleLines) != 0;
  auto* head = static_cast<RatsnestLine*>(nullptr);
  for (RatsNetWork* work : s->nets) {
    const auto n = static_cast<std::uint32_t>(work->points.size());
    // The node limit itself is excluded: with a limit of 100, a net of 99 points is drawn and one
    // of 100 is not. The symbol limit above still allows its own value.
    if (n >= w->RatsnestDisplay[kRatsNodeLimit] || n == 0 || work->joinsNeeded <= 0) continue;
    // Undoes what the previous refresh left in the labels and line flags. Without this, groups
    // would look joined already.
    for (RatsWorkPoint& p : work->points) {
      p.label = p.group;
      p.flags &= ~kRatsPointHasLine;
    }
    MakeSortedPairs(work->points.data(), n, &work->edges);
    RatsWorkPoint* pts = work->points.data();
    WalkPairs(pts, n, work->edges, work->joinsNeeded, [&](std::uint32_t i, std::uint32_t j) {
      const bool iMoving = pts[i].flags & kRatsPointMoving, jMoving = pts[j].flags & kRatsPointMoving;
      if (!iMoving && !jMoving) return;
      // Skips only the drawing, as WalkPairs has already merged the groups and counted the join.
      // Pairs come shortest first, so with multiple lines off a moving pin keeps its nearest join
      // and shows no later ones.
      if (!multiple && ((pts[i].flags | pts[j].flags) & kRatsPointHasLine)) return;
      head = new RatsnestLine{{pts[i].x, pts[i].y}, {pts[j].x, pts[j].y}, head};
      // Only moving ends are marked, so a fixed pad can take lines from several moving pins.
      if (iMoving) pts[i].flags |= kRatsPointHasLine;
      if (jMoving) pts[j].flags |= kRatsPointHasLine;
    });
  }
  w->RatsnestLines = head;
}

// Replaces whatever was queued with the nets that have a work record.
void CollectMovingPointNets() {
  CurrentWindowData* w = RatsnestWindow();
  if (!w) return;
  RatsnestState& s = *RatsnestOf(w);
  s.changed.clear();
  for (const RatsNetWork* work : s.nets) s.changed.push_back({work->netId, 0});
  // MarkSymbolNetsChanged finds its place in this list by binary search, so it must stay sorted by
  // net id, with no id twice.
  std::sort(s.changed.begin(), s.changed.end(), [](const RatsChangedNet& a, const RatsChangedNet& b) { return a.netId < b.netId; });
  s.changed.erase(std::unique(s.changed.begin(), s.changed.end(),
                              [](const RatsChangedNet& a, const RatsChangedNet& b) { return a.netId == b.netId; }),
                  s.changed.end());
}

