// The net names a moved schematic selection carries. A net name stands on a
// wire when its point is an end of the wire, or lies on the wire's span when
// the wire is horizontal or vertical (as the net builder joins them). A name
// that stands on a wire of the selection, and on no wire that stays, rides
// along as a secondary record: after every move and turn it is put where its
// wire still carries it, so that no move leaves a name on no wire.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "edit/selection.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/locator_dispatch.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

const LinePayload* LineOf(const Tower* t) {
  const Entity* e = TowerEntity(t);
  if (!e || e->typeCode != Type_Wire || e->payloadSize < sizeof(LinePayload)) return nullptr;
  return reinterpret_cast<const LinePayload*>(EntityPayload(e));
}

LocatorPayload* NetNameOf(const Tower* t) {
  Entity* e = TowerEntity(t);
  if (!e || e->typeCode != Type_AttributeLocator || e->payloadSize < sizeof(LocatorPayload)) return nullptr;
  auto* l = reinterpret_cast<LocatorPayload*>(EntityPayload(e));
  return l->kind == kLocatorNetName ? l : nullptr;
}

bool Between(std::int32_t v, std::int32_t a, std::int32_t b) { return v >= std::min(a, b) && v <= std::max(a, b); }

std::int64_t SquaredDistance(pl3::Point a, pl3::Point b) {
  const std::int64_t dx = std::int64_t{a.x} - b.x, dy = std::int64_t{a.y} - b.y;
  return dx * dx + dy * dy;
}

// The wire records of a selection by where their wires stood before the
// move (their originals): the first record, in list order, whose wire
// carried a name at a point is found by the point's ends and lines instead
// of a walk of the whole list for every name (a rectangle may hold
// thousands of records).
class CarryingWires {
 public:
  explicit CarryingWires(const SelectionInfo* list) {
    std::uint32_t order = 0;
    for (const SelectionInfo* s = list; s; s = s->next, ++order) {
      const LinePayload* l = LineOf(s->original);
      if (!l || !LineOf(s->workingCopy)) continue;
      const Entry e{order, s, *l};
      ends_[Key(l->x1, l->y1)].push_back(e);
      ends_[Key(l->x2, l->y2)].push_back(e);
      if (l->x1 == l->x2) across_[Key(0, l->x1)].push_back(e);
      else if (l->y1 == l->y2) across_[Key(1, l->y1)].push_back(e);
    }
  }
  // The record whose wire carried the point, or null.
  const SelectionInfo* At(pl3::Point p) const {
    const Entry* best = nullptr;
    const auto consider = [&](std::uint64_t key) {
      const auto found = across_.find(key);
      if (found == across_.end()) return;
      for (const Entry& e : found->second)
        if ((!best || e.order < best->order) && WireCarriesNetName(e.before, p)) best = &e;
    };
    if (const auto found = ends_.find(Key(p.x, p.y)); found != ends_.end())
      for (const Entry& e : found->second)
        if (!best || e.order < best->order) best = &e;
    consider(Key(0, p.x));
    consider(Key(1, p.y));
    return best ? best->record : nullptr;
  }

 private:
  struct Entry {
    std::uint32_t order;
    const SelectionInfo* record;
    LinePayload before;
  };
  static std::uint64_t Key(std::int32_t a, std::int32_t b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
  }
  std::unordered_map<std::uint64_t, std::vector<Entry>> ends_;    // by each end
  std::unordered_map<std::uint64_t, std::vector<Entry>> across_;  // straight wires by (0, x) or (1, y)
};

// True when a wire of the page that the selection leaves where it is
// carries the point.
bool StaysOnAFixedWire(const Tower* page, pl3::Point p) {
  Tower* wires = GetChildTower(page, Type_Wire);
  bool carried = false;
  while (!carried && wires && FindNextEntity(wires)) {
    if (TowerEntity(wires)->flags & (kEntitySelected | kEntityWorkingCopy)) continue;
    const LinePayload* l = LineOf(wires);
    carried = l && WireCarriesNetName(*l, p);
  }
  ReleaseTower(&wires);
  return carried;
}

}  // namespace

bool WireCarriesNetName(const LinePayload& wire, pl3::Point p) {
  if ((p.x == wire.x1 && p.y == wire.y1) || (p.x == wire.x2 && p.y == wire.y2)) return true;
  if (wire.x1 == wire.x2) return p.x == wire.x1 && Between(p.y, wire.y1, wire.y2);
  if (wire.y1 == wire.y2) return p.y == wire.y1 && Between(p.x, wire.x1, wire.x2);
  return false;
}

pl3::Point NetNamePointOnMovedWire(pl3::Point p, const LinePayload& before, const LinePayload& after) {
  // Where the move takes it: with the end it stands on, with the wire when
  // the wire moves whole, else where it was.
  pl3::Point moved = p;
  const pl3::Point d1{after.x1 - before.x1, after.y1 - before.y1}, d2{after.x2 - before.x2, after.y2 - before.y2};
  if (p.x == before.x1 && p.y == before.y1) moved = {after.x1, after.y1};
  else if (p.x == before.x2 && p.y == before.y2) moved = {after.x2, after.y2};
  else if (d1.x == d2.x && d1.y == d2.y) moved = {p.x + d1.x, p.y + d1.y};
  if (WireCarriesNetName(after, moved)) return moved;
  // The nearest point the wire still carries it at: along a straight wire
  // the nearest point of its span, on a slanted one the nearer end.
  if (after.x1 == after.x2 && after.y1 != after.y2)
    return {after.x1, std::clamp(moved.y, std::min(after.y1, after.y2), std::max(after.y1, after.y2))};
  if (after.y1 == after.y2 && after.x1 != after.x2)
    return {std::clamp(moved.x, std::min(after.x1, after.x2), std::max(after.x1, after.x2)), after.y1};
  const pl3::Point first{after.x1, after.y1}, second{after.x2, after.y2};
  return SquaredDistance(moved, second) < SquaredDistance(moved, first) ? second : first;
}

bool IsRidingNetName(const SelectionInfo* s) {
  return s && s->grabbedPart == kGrabRidesWire && NetNameOf(s->workingCopy);
}

void CollectRidingNetNames(SelectionInfo** list) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kEditorSchematic || !list || !*list || !w->design) return;
  std::vector<Tower*> riders;
  const CarryingWires wires(*list);
  Tower* names = GetChildTower(w->design, Type_AttributeLocator);
  while (names && FindNextEntity(names)) {
    if (TowerEntity(names)->flags & (kEntitySelected | kEntityWorkingCopy)) continue;
    const LocatorPayload* l = NetNameOf(names);
    if (!l || !wires.At({l->x, l->y}) || StaysOnAFixedWire(w->design, {l->x, l->y})) continue;
    riders.push_back(DuplicateTower(names));
  }
  ReleaseTower(&names);
  // Added once the walk is over: each addition puts a working copy beside it.
  for (Tower*& rider : riders) {
    const LocatorPayload* l = NetNameOf(rider);
    AppendSecondarySelection(rider, list, kGrabRidesWire, l->x, l->y);
    ReleaseTower(&rider);
  }
  PlaceRidingNetNames(*list);
}

void LetTakenNetNamesRideTheirWires(SelectionInfo* list) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kEditorSchematic) return;
  const CarryingWires wires(list);
  for (SelectionInfo* s = list; s; s = s->next) {
    const LocatorPayload* l = (s->flags & kSelectionPrimary) ? NetNameOf(s->original) : nullptr;
    if (l && NetNameOf(s->workingCopy) && wires.At({l->x, l->y})) s->grabbedPart = kGrabRidesWire;
  }
  PlaceRidingNetNames(list);
}

void PlaceRidingNetNames(SelectionInfo* list) {
  // Most selections carry no name: nothing to index then.
  bool any = false;
  for (const SelectionInfo* s = list; s && !any; s = s->next) any = IsRidingNetName(s);
  if (!any) return;
  const CarryingWires wires(list);
  for (SelectionInfo* s = list; s; s = s->next) {
    if (!IsRidingNetName(s)) continue;
    const LocatorPayload* was = NetNameOf(s->original);
    LocatorPayload* now = NetNameOf(s->workingCopy);
    if (!was) continue;
    const pl3::Point p{was->x, was->y};
    const SelectionInfo* wire = wires.At(p);
    const pl3::Point to = wire ? NetNamePointOnMovedWire(p, *LineOf(wire->original), *LineOf(wire->workingCopy)) : p;
    now->x = to.x;
    now->y = to.y;
    // Its text keeps its place beside it; (0, 0) stays "no text point".
    const bool textPoint = was->textX != 0 || was->textY != 0;
    now->textX = textPoint ? was->textX + (to.x - p.x) : 0;
    now->textY = textPoint ? was->textY + (to.y - p.y) : 0;
  }
}
