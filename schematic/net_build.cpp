/*
 * Keeps the in-memory list of nets and answers the geometric questions that decide which page
 * items join. Nets sit on a singly linked list that owns them: new ones enter at the head, and
 * removal relinks the predecessor before deleting, so pointers to a removed net die with the call.
 * The contact tests reduce items to points and segments, and a slanted segment can be touched at
 * its ends only. The flood walk applies that same rule to its blockers and leaves its result as
 * marks in the caller's array.
 */
#include "schematic/net_build.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory_resource>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/text_case.h"
#include "schematic/gate_lists.h"
#include "schematic/net_nodes.h"

namespace {

std::string AutoName(std::uint32_t number) {
  char text[16];
  // Pads to at least six digits, so 42 gives "N000042"; even a ten-digit number with the N and the
  // terminator fits in the 16 bytes.
  std::snprintf(text, sizeof text, "N%.6u", number);
  return text;
}

SchematicNet* Link(SchematicNetList* list, SchematicNet* net) {
  net->next = list->first;
  list->first = net;
  return net;
}

}  // namespace

// ---- The list --------------------------------------------------------------------------

SchematicNet* NewAutoNamedNet(std::uint32_t owner, SchematicNetList* list) {
  auto* net = new SchematicNet;
  net->id = list->nextNumber++;
  net->name = AutoName(net->id);
  net->flags = kNetAutoNamed;
  net->owner = owner;
  return Link(list, net);
}

// Leaves nextNumber alone, so named nets use up no automatic numbers. A null name becomes the
// empty name.
SchematicNet* NewNamedNet(SchematicNetList* list, const char* name) {
  auto* net = new SchematicNet;
  net->name = name ? name : "";
  return Link(list, net);
}

void AppendNetMembers(SchematicNet* target, const SchematicNet* source) {
  // Appending a net to itself is refused because the loop would grow the very vector it iterates
  // over.
  if (!target || !source || target == source) return;
  target->members.reserve(target->members.size() + source->members.size());
  for (const SchematicNetMember& m : source->members) {
    SchematicNetMember copy;
    copy.designator = m.designator;
    copy.pin = m.pin;
    copy.value1 = m.value1;
    copy.value2 = m.value2;
    // A member owns its page tower, so the copy needs a duplicate of its own; members of global
    // nets stay without a page.
    copy.page.reset(m.page ? DuplicateTower(m.page.get()) : nullptr);
    copy.x = m.x;
    copy.y = m.y;
    target->members.push_back(std::move(copy));
  }
}

// A net that is not in the list is left alone, and the result is then the list's last net.
SchematicNet* UnlinkNet(SchematicNet* net, SchematicNetList* list) {
  SchematicNet* before = nullptr;
  for (SchematicNet* n = list->first; n; before = n, n = n->next) {
    if (n != net) continue;
    (before ? before->next : list->first) = n->next;
    // The loop must end after this, since its step would read the freed net.
    delete n;
    break;
  }
  return before;
}

SchematicNet* RemoveNet(SchematicNet* net, SchematicNetList* list) {
  UnlinkNet(net, list);
  return list->first;
}

SchematicNet* FindNetByName(const SchematicNetList* list, const char* name) {
  const std::string_view wanted = name ? name : "";
  // Searches from the head, where new nets are linked, so of several equal names the one linked
  // last is found.
  for (SchematicNet* n = list ? list->first : nullptr; n; n = n->next)
    if (pl3::EqualsNoCase(n->name, wanted)) return n;
  return nullptr;
}

void RemoveDuplicateMembers(SchematicNetList* list) {
  for (SchematicNet* n = list->first; n; n = n->next) {
    std::unordered_set<std::string> seen;
    auto& members = n->members;
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [&seen](const SchematicNetMember& m) {
                                   std::string key = m.designator;
                                   // The zero byte keeps the two parts apart: without it,
                                   // designator "U1" with pin "23" and "U12" with pin "3" would
                                   // both give "U123".
                                   key.push_back('\0');
                                   key += m.pin;
                                   return !seen.insert(std::move(key)).second;
                                 }),
                  members.end());
  }
}

// Changes names alone: ids and the list's nextNumber stay, so a net made afterwards still takes
// its number from the old counter.
void RenumberAutoNets(SchematicNetList* list) {
  std::uint32_t number = 1;
  for (SchematicNet* n = list->first; n; n = n->next)
    if (n->flags & kNetAutoNamed) n->name = AutoName(number++);
}

void MergeSameNamedNets(SchematicNetList* list) {
  // Nets are keyed by name and owner; the first of each key takes the rest.
  // The keys look at the names of the firsts, which stay in the list.
  struct Key {
    std::string_view name;
    std::uint32_t owner;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::string_view>()(k.name) ^ (k.owner * 0x9E3779B9u);
    }
  };
  // Called for every page over the whole list: the table's nodes come from
  // one buffer rather than one allocation each.
  std::size_t count = 0;
  for (const SchematicNet* n = list->first; n; n = n->next) ++count;
  std::pmr::monotonic_buffer_resource buffer;
  std::pmr::unordered_map<Key, SchematicNet*, KeyHash> firsts(&buffer);
  // Room for the case where no two nets match, so the table does not rehash and leave discarded
  // bucket arrays in the buffer, which frees nothing before it is destroyed.
  firsts.reserve(count);
  SchematicNet* before = nullptr;
  for (SchematicNet* n = list->first; n;) {
    // Names must match exactly here, case included, unlike in FindNetByName.
    auto [at, isNew] = firsts.try_emplace(Key{n->name, n->owner}, n);
    if (isNew) {
      before = n;
      n = n->next;
      continue;
    }
    SchematicNet* first = at->second;
    first->members.reserve(first->members.size() + n->members.size());
    std::move(n->members.begin(), n->members.end(), std::back_inserter(first->members));
    // Members and this flag are what the first net takes over; the later net's marker points and
    // other flags are freed with it.
    first->flags |= n->flags & kNetIoPort;
    SchematicNet* next = n->next;
    (before ? before->next : list->first) = next;
    // The key viewing this net's name was not inserted, so freeing the name leaves no dangling
    // view in the table. The predecessor stays the same for the next round.
    delete n;
    n = next;
  }
}

std::uint32_t RemoveWidows(SchematicNetList* list) {
  std::uint32_t removed = 0;
  SchematicNet* before = nullptr;
  for (SchematicNet* n = list->first; n;) {
    SchematicNet* next = n->next;
    // An automatic net with no members goes too, while a net given a name stays however few
    // members it has.
    if ((n->flags & kNetAutoNamed) && n->members.size() <= 1) {
      (before ? before->next : list->first) = next;
      delete n;
      ++removed;
    } else {
      before = n;
    }
    n = next;
  }
  return removed;
}

// Empties the list but does not free the list object, and nextNumber keeps its value.
void FreeSchematicNetList(SchematicNetList* list) {
  if (!list) return;
  while (SchematicNet* n = list->first) {
    list->first = n->next;
    delete n;
  }
  FreeNamePairMap(list->preRoutes);
  list->preRoutes = nullptr;
}

int ContainsAnyChar(const char* text, const char* set) {
  return text && set && *set && std::strpbrk(text, set) ? 1 : 0;
}

// ---- Connectivity of net items -----------------------------------------------------------

namespace {

struct Seg {
  std::int32_t x1, y1, x2, y2;
};

// The item must be a wire or bus; callers check the kind first.
Seg SegOf(const NetItem* item) {
  const NetSegmentData& d = *SegmentOf(item);
  return {d.x1, d.y1, d.x2, d.y2};
}

bool IsEnd(const Seg& s, std::int32_t x, std::int32_t y) {
  return (s.x1 == x && s.y1 == y) || (s.x2 == x && s.y2 == y);
}

// On a horizontal or vertical segment, ends included; on any other only at its ends.
bool PointOnSeg(const Seg& s, std::int32_t x, std::int32_t y) {
  // On (0,0)-(10,0) the point (4,0) counts; on the slanted (0,0)-(10,10) the point (5,5) does not,
  // because the last line accepts ends alone.
  if (s.y1 == s.y2 && y == s.y1) return x >= std::min(s.x1, s.x2) && x <= std::max(s.x1, s.x2);
  if (s.x1 == s.x2 && x == s.x1) return y >= std::min(s.y1, s.y2) && y <= std::max(s.y1, s.y2);
  return IsEnd(s, x, y);
}

}  // namespace

int ItemsTouch(const NetItem* a, const NetItem* b) {
  if (!a || !b || !IsSegmentItem(a) || !IsSegmentItem(b)) return 0;
  const Seg p = SegOf(a), q = SegOf(b);
  // Some end must lie on the other segment, so a plain crossing is no contact: (0,5)-(10,5) and
  // (5,0)-(5,10) do not touch, but (5,5)-(5,10) does touch the first.
  return PointOnSeg(q, p.x1, p.y1) || PointOnSeg(q, p.x2, p.y2) || PointOnSeg(p, q.x1, q.y1) ||
                 PointOnSeg(p, q.x2, q.y2)
             ? 1
             : 0;
}

int ItemEndOnWire(const NetItem* wire, const NetItem* item) {
  if (!wire || !item || !IsSegmentItem(wire)) return 0;
  const Seg w = SegOf(wire);
  switch (item->kind) {
    case kNetItemPin: return IsEnd(w, PinOf(item)->x, PinOf(item)->y) ? 1 : 0;
    case kNetItemWire:
    case kNetItemBus: {
      const Seg s = SegOf(item);
      return IsEnd(w, s.x1, s.y1) || IsEnd(w, s.x2, s.y2) ? 1 : 0;
    }
    // A net name may sit anywhere along a straight wire, whereas pins, ports and other segments
    // have to meet one of its ends.
    case kNetItemNetName: return PointOnSeg(w, LabelOf(item)->x, LabelOf(item)->y) ? 1 : 0;
    case kNetItemIoPort:
    case kNetItemNamedIoPort: return IsEnd(w, LabelOf(item)->x, LabelOf(item)->y) ? 1 : 0;
    default: return 0;
  }
}

bool NetItemPoint(const NetItem* item, std::int32_t* x, std::int32_t* y) {
  switch (item->kind) {
    case kNetItemPin: *x = PinOf(item)->x, *y = PinOf(item)->y; return true;
    case kNetItemNetName:
    case kNetItemIoPort:
    case kNetItemGraphicNetName:
    case kNetItemNamedIoPort: *x = LabelOf(item)->x, *y = LabelOf(item)->y; return true;
    default: return false;
  }
}

int NetItemsTouch(const NetItem* a, const NetItem* b) {
  if (a->kind == kNetItemWire && b->kind == kNetItemWire) return ItemsTouch(a, b);
  if (a->kind == kNetItemWire) return ItemEndOnWire(a, b);
  if (b->kind == kNetItemWire) return ItemEndOnWire(b, a);
  std::int32_t ax, ay, bx, by;
  // The coordinates are compared only after both calls have filled them; a bus has no single point
  // and so gives 0.
  return NetItemPoint(a, &ax, &ay) && NetItemPoint(b, &bx, &by) && ax == bx && ay == by ? 1 : 0;
}

int PointOnNetSegment(const NetItem* segment, std::int32_t x, std::int32_t y) {
  return segment && IsSegmentItem(segment) && PointOnSeg(SegOf(segment), x, y) ? 1 : 0;
}

// The wires must share an end; one ending partway along the other gives 0. If the first wire's
// first end is shared, that point alone is tested against the buses.
int WireEndOnBus(const NetItem* wire, const NetItem* other, const NetItem* items) {
  if (!wire || !other || !IsSegmentItem(wire) || !IsSegmentItem(other)) return 0;
  const Seg a = SegOf(wire), b = SegOf(other);
  std::int32_t x = 0, y = 0;
  if (IsEnd(b, a.x1, a.y1)) x = a.x1, y = a.y1;
  else if (IsEnd(b, a.x2, a.y2)) x = a.x2, y = a.y2;
  else return 0;
  for (const NetItem* i = items; i; i = i->next)
    if (i->kind == kNetItemBus && PointOnSeg(SegOf(i), x, y)) return 1;
  return 0;
}

void FloodConnectSegments(std::int32_t x, std::int32_t y, FloodSegment* segments, std::uint32_t count,
                          const FloodSegment* blockers, std::uint32_t blockerCount) {
  if (!segments || !count) return;
  const auto key = [](std::int32_t px, std::int32_t py) {
    // The casts to unsigned keep a negative y from spilling its sign into the x half: (1,-1) packs
    // to 0x00000001FFFFFFFF.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(px)) << 32) | static_cast<std::uint32_t>(py);
  };
  // The segments ending at each point, in ascending order: scanning them is
  // scanning the whole array in order, without the cost.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> ends;
  for (std::uint32_t i = 0; i < count; ++i) {
    const FloodSegment& s = segments[i];
    ends[key(s.x1, s.y1)].push_back(i);
    // A segment of zero length is listed once at its point, not twice.
    if (s.x1 != s.x2 || s.y1 != s.y2) ends[key(s.x2, s.y2)].push_back(i);
  }
  const auto blocked = [&](std::int32_t px, std::int32_t py) {
    for (std::uint32_t i = 0; blockers && i < blockerCount; ++i) {
      const FloodSegment& b = blockers[i];
      if (PointOnSeg({b.x1, b.y1, b.x2, b.y2}, px, py)) return true;
    }
    return false;
  };
  // One frame per point being flooded from, as a recursive walk would hold:
  // `next` is where its scan of the point's segments resumes.
  struct Frame {
    const std::vector<std::uint32_t>* at;
    std::size_t next;
    bool started;
    std::int32_t x, y;
  };
  std::vector<Frame> stack;
  stack.push_back({nullptr, 0, false, x, y});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (!f.started) {
      f.started = true;
      auto found = ends.find(key(f.x, f.y));
      // A blocked start marks nothing. A blocked point later on ends that branch, though the
      // segment leading to it is already marked.
      if (found == ends.end() || blocked(f.x, f.y)) {
        stack.pop_back();
        continue;
      }
      f.at = &found->second;
    }
    while (f.next < f.at->size() && segments[(*f.at)[f.next]].marked) ++f.next;
    // Marks are read afresh when a frame resumes, because the flood from deeper points may have
    // taken segments listed here.
    if (f.next == f.at->size()) {
      stack.pop_back();
      continue;
    }
    // The position must advance before the pushes below, which may move the stack's storage and
    // leave f dangling.
    FloodSegment& s = segments[(*f.at)[f.next++]];
    // Marking before the ends are pushed makes loops of segments terminate, as a marked segment is
    // not taken again.
    s.marked = 1;
    // The second end waits below the first, as the second call after the first.
    const Frame second{nullptr, 0, false, s.x2, s.y2}, first{nullptr, 0, false, s.x1, s.y1};
    stack.push_back(second);
    stack.push_back(first);
  }
}
