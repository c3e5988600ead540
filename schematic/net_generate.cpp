// The net check run: every page's nets built from its items, the checks run
// in order, each problem reported (a line in the run's dialog, a marker on its
// page, a line in the window's log), the result summed up and the nets freed.
// Once a check fails the later building steps are skipped; the widow check,
// the marker upkeep and the final report always run.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/command_seams.h"
#include "app/core_utilities.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/console_seams.h"
#include "objects/info_boxes.h"
#include "platform/dialogs.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "schematic/connection_points.h"
#include "schematic/net_build.h"
#include "schematic/net_generate.h"
#include "schematic/net_nodes.h"
#include "schematic/package_net_seams.h"
#include "schematic/package_records.h"
#include "schematic/packaging.h"
#include "app/check_progress.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

int NetBuildIdle = 1;

namespace {

constexpr std::uint32_t kRunLogOk = 1024;
constexpr std::uint32_t kRunLogProblem = 1025;
constexpr std::uint32_t kRunLogStopped = 1026;
constexpr std::uint32_t kFreeGatesLogFlags = 2;
constexpr std::uint32_t kProgressSteps = 10;

ConsolePane* Log() { return ActiveWindowData ? static_cast<ConsolePane*>(ActiveWindowData->Console) : nullptr; }

struct Run {
  const Tower* schematic;
  HWND dialog;
  int* stopped;
  int error = 0;
  SchematicNetList list;
  // The pages whose orphans, and whose runs that go nowhere, were marked
  // while they were built: a page the run stopped before gets them at its end.
  std::unordered_set<std::uint32_t> orphansMarked, nowhereMarked;
};

bool Stopped(const Run& run) { return run.stopped && *run.stopped; }

void Status(Run& run, const char* text) {
  if (!run.dialog) return;
  SendMessageA(run.dialog, kNetRunSetStatus, 0, reinterpret_cast<LPARAM>(text));
  PumpDialogMessages(run.dialog);
}
void Progress(Run& run, std::uint32_t position) {
  if (!run.dialog) return;
  SendMessageA(run.dialog, kNetRunSetProgress, kNetRunProgress, static_cast<LPARAM>(position));
  PumpDialogMessages(run.dialog);
}
void Report(Run& run, const char* text) {
  SendReportLine(run.dialog, "%s", text);
  if (run.dialog) PumpDialogMessages(run.dialog);
}
// A problem of the page at a point: the line, the marker and the log line.
void Problem(Run& run, const Tower* page, std::int32_t x, std::int32_t y, const char* text, const char* logText) {
  Report(run, text);
  ReportNetProblem(page, x, y, text, logText, kNetCheckLogFlags);
  run.error = 1;
}

// ---- Touching items ------------------------------------------------------------------------

bool NamesNet(const NetItem* item) {
  return item->kind == kNetItemNetName || item->kind == kNetItemGraphicNetName || item->kind == kNetItemNamedIoPort;
}

// Where the items of a page lie, so that a trace asks only the items near
// the one it stands on instead of the whole page. Buses are left out. Points
// on a vertical or horizontal line are kept in order along it, and straight
// wires by where they start along their line, so that a wire asks only for
// the points on its span and a point only for the wires through it.
struct PointAlong {
  std::int32_t at;  // y on a vertical line, x on a horizontal one
  std::uint32_t slot;
};
struct SpanAlong {
  std::int32_t from, to;  // from <= to
  std::uint32_t slot;
};
struct SpansOnLine {
  std::vector<SpanAlong> spans;  // by `from`
  std::int64_t longest = 0;
};
struct NetItemIndex {
  std::vector<NetItem*> items;  // in list order: an item's slot is its order
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> atPoint;  // pins, labels, wire ends
  std::unordered_map<std::int32_t, std::vector<PointAlong>> pointsByX, pointsByY;
  std::unordered_map<std::int32_t, SpansOnLine> verticalByX, horizontalByY;
  std::vector<std::uint32_t> slanted;
};

std::uint64_t PointKey(std::int32_t x, std::int32_t y) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
}

void IndexPoint(NetItemIndex& index, std::uint32_t slot, std::int32_t x, std::int32_t y) {
  index.atPoint[PointKey(x, y)].push_back(slot);
  index.pointsByX[x].push_back({y, slot});
  index.pointsByY[y].push_back({x, slot});
}

void IndexSpan(SpansOnLine& line, std::int32_t a, std::int32_t b, std::uint32_t slot) {
  line.spans.push_back({std::min(a, b), std::max(a, b), slot});
  line.longest = std::max(line.longest, static_cast<std::int64_t>(std::max(a, b)) - std::min(a, b));
}

NetItemIndex IndexNetItems(NetItem* items) {
  NetItemIndex index;
  for (NetItem* i = items; i; i = i->next) {
    if (i->kind == kNetItemBus) continue;
    const auto slot = static_cast<std::uint32_t>(index.items.size());
    index.items.push_back(i);
    std::int32_t x, y;
    if (NetItemPoint(i, &x, &y)) {
      IndexPoint(index, slot, x, y);
    } else if (i->kind == kNetItemWire) {
      const NetSegmentData& w = *SegmentOf(i);
      IndexPoint(index, slot, w.x1, w.y1);
      if (w.x2 != w.x1 || w.y2 != w.y1) IndexPoint(index, slot, w.x2, w.y2);
      if (w.x1 == w.x2) IndexSpan(index.verticalByX[w.x1], w.y1, w.y2, slot);
      else if (w.y1 == w.y2) IndexSpan(index.horizontalByY[w.y1], w.x1, w.x2, slot);
      else index.slanted.push_back(slot);
    }
  }
  for (auto* points : {&index.pointsByX, &index.pointsByY})
    for (auto& [line, along] : *points)
      std::sort(along.begin(), along.end(), [](const PointAlong& a, const PointAlong& b) { return a.at < b.at; });
  for (auto* spans : {&index.verticalByX, &index.horizontalByY})
    for (auto& [line, on] : *spans)
      std::sort(on.spans.begin(), on.spans.end(), [](const SpanAlong& a, const SpanAlong& b) { return a.from < b.from; });
  return index;
}

void AddFrom(const std::unordered_map<std::uint64_t, std::vector<std::uint32_t>>& map, std::uint64_t key,
             std::vector<std::uint32_t>& out) {
  const auto found = map.find(key);
  if (found != map.end()) out.insert(out.end(), found->second.begin(), found->second.end());
}

// The points of the line from `low` to `high` along it.
void AddPointsWithin(const std::unordered_map<std::int32_t, std::vector<PointAlong>>& map, std::int32_t line,
                     std::int32_t low, std::int32_t high, std::vector<std::uint32_t>& out) {
  const auto found = map.find(line);
  if (found == map.end()) return;
  const std::vector<PointAlong>& along = found->second;
  auto p = std::lower_bound(along.begin(), along.end(), low, [](const PointAlong& a, std::int32_t v) { return a.at < v; });
  for (; p != along.end() && p->at <= high; ++p) out.push_back(p->slot);
}

// The straight wires of the line that pass through `at` along it.
void AddSpansThrough(const std::unordered_map<std::int32_t, SpansOnLine>& map, std::int32_t line, std::int32_t at,
                     std::vector<std::uint32_t>& out) {
  const auto found = map.find(line);
  if (found == map.end()) return;
  const SpansOnLine& on = found->second;
  const std::int64_t earliest = static_cast<std::int64_t>(at) - on.longest;
  auto s = std::lower_bound(on.spans.begin(), on.spans.end(), earliest,
                            [](const SpanAlong& a, std::int64_t v) { return a.from < v; });
  for (; s != on.spans.end() && s->from <= at; ++s)
    if (s->to >= at) out.push_back(s->slot);
}

// The items that may touch something standing at (x, y).
void CandidatesAt(const NetItemIndex& index, std::int32_t x, std::int32_t y, std::vector<std::uint32_t>& out) {
  AddFrom(index.atPoint, PointKey(x, y), out);
  AddSpansThrough(index.verticalByX, x, y, out);
  AddSpansThrough(index.horizontalByY, y, x, out);
  out.insert(out.end(), index.slanted.begin(), index.slanted.end());
}

// Every item that may touch `at`, in list order, once each.
void Candidates(const NetItemIndex& index, const NetItem* at, std::vector<std::uint32_t>& out) {
  out.clear();
  std::int32_t x, y;
  if (NetItemPoint(at, &x, &y)) {
    CandidatesAt(index, x, y, out);
  } else {
    const NetSegmentData& w = *SegmentOf(at);
    CandidatesAt(index, w.x1, w.y1, out);
    CandidatesAt(index, w.x2, w.y2, out);
    if (w.x1 == w.x2) AddPointsWithin(index.pointsByX, w.x1, std::min(w.y1, w.y2), std::max(w.y1, w.y2), out);
    else if (w.y1 == w.y2) AddPointsWithin(index.pointsByY, w.y1, std::min(w.x1, w.x2), std::max(w.x1, w.x2), out);
    else for (std::uint32_t slot = 0; slot < index.items.size(); ++slot) out.push_back(slot);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Marks and hands over, in the order a depth-first walk over the list meets
// them, every item (buses aside) that the start reaches by contact.
template <typename Visit>
void TraceContacts(const NetItemIndex& index, NetItem* start, Visit visit) {
  std::vector<NetItem*> stack{start};
  std::vector<std::uint32_t> near;
  while (!stack.empty()) {
    NetItem* at = stack.back();
    stack.pop_back();
    Candidates(index, at, near);
    for (std::uint32_t slot : near) {
      NetItem* i = index.items[slot];
      if (i->visited || !NetItemsTouch(at, i)) continue;
      i->visited = 1;
      visit(i);
      stack.push_back(i);
    }
  }
}

// A label met by a net's trace: the first names an automatically named net,
// a different one marks a conflict; each is a marker point of the net.
void NameNet(SchematicNet* net, const Tower* page, const NetItem* label) {
  const NetLabelData& l = *LabelOf(label);
  if (label->kind == kNetItemNamedIoPort) net->flags |= kNetIoPort;
  if (l.text.empty()) return;
  if (net->flags & kNetAutoNamed) {
    net->name = l.text;
    net->flags &= ~kNetAutoNamed;
  } else if (pl3::CompareNoCase(net->name, l.text) != 0) {
    net->flags |= kNetNameConflict;
  }
  NetMarkerPoint p;
  p.x = l.x, p.y = l.y;
  p.page.reset(page ? DuplicateTower(page) : nullptr);
  net->points.push_back(std::move(p));
}

// An item a net's trace reaches: a pin gives the net its members, a label its name.
void JoinNet(const Tower* page, SchematicNet* net, NetItem* item, SchematicNetList* list) {
  if (item->kind == kNetItemPin) AddPinNetMembers(page, net, item, &list->preRoutes);
  if (NamesNet(item)) NameNet(net, page, item);
}

// Every unvisited wire, pin and label the start reaches joins the net.
void TraceNet(const Tower* page, const NetItemIndex& index, NetItem* start, SchematicNet* net,
              SchematicNetList* list) {
  TraceContacts(index, start, [&](NetItem* i) { JoinNet(page, net, i, list); });
}

// Step 4: one net per pin not yet reached, with every wire, pin and label it reaches.
void BuildPinNets(SchematicNetList& list, const Tower* page, NetItem* items, const NetItemIndex& index,
                  std::uint32_t owner) {
  for (NetItem* pin = items; pin; pin = pin->next) {
    if (pin->kind != kNetItemPin || pin->visited) continue;
    pin->visited = 1;
    SchematicNet* net = NewAutoNamedNet(owner, &list);
    AddPinNetMembers(page, net, pin, &list.preRoutes);
    TraceNet(page, index, pin, net, &list);
  }
}

// ---- What goes nowhere ----------------------------------------------------------------------

bool IsPort(const NetItem* i) { return i->kind == kNetItemIoPort || i->kind == kNetItemNamedIoPort; }

// A "Goes nowhere" marker (the widows-and-orphans option): a line in the
// run's dialog, the marker and the log line, as an orphan's; like an
// orphan's it does not fail the run.
void GoesNowhere(Run& run, const Tower* page, std::int32_t x, std::int32_t y) {
  Report(run, "Goes nowhere");
  ReportNetProblem(page, x, y, "Goes nowhere", "Goes nowhere.", kWidowLogFlags);
}

// The buses joined to the first, itself among them, and whether any of them
// meets a wire or a port.
bool BusGroupMeetsAnything(NetItem* items, NetItem* first, std::unordered_set<const NetItem*>& seen) {
  bool meets = false;
  std::vector<NetItem*> buses{first};
  seen.insert(first);
  while (!buses.empty()) {
    NetItem* bus = buses.back();
    buses.pop_back();
    for (NetItem* i = items; i; i = i->next) {
      if (i->kind == kNetItemWire && ItemsTouch(bus, i)) meets = true;
      if (IsPort(i) && PointOnNetSegment(bus, LabelOf(i)->x, LabelOf(i)->y)) meets = true;
      if (i->kind == kNetItemBus && !seen.count(i) && ItemsTouch(bus, i)) {
        seen.insert(i);
        buses.push_back(i);
      }
    }
  }
  return meets;
}

// The wire ends of the page that meet nothing: the orphans' points.
std::unordered_set<std::uint64_t> LooseWireEnds(const Tower* page) {
  std::unordered_set<std::uint64_t> loose;
  PageConnectionPoint* points = CollectConnectionPoints(page, nullptr, 0);
  for (const PageConnectionPoint* p = points; p; p = p->next)
    if (p->items.size() == 1 && p->items[0].type == Type_Wire) loose.insert(PointKey(p->x, p->y));
  FreePageConnectionPoints(points);
  return loose;
}

// After the pins' nets are traced, what no pin reaches: a group of joined
// wires (with the names on them) that meets no bus and no port, marked at
// its first wire's first end; a net name on no wire and no pin, at its
// point; buses joined to nothing, at the first one's first end. A group
// with a loose end is left to the orphan's marker there.
void CheckGoesNowhere(Run& run, const Tower* page, NetItem* items, const NetItemIndex& index) {
  const std::unordered_set<std::uint64_t> loose = LooseWireEnds(page);
  for (NetItem* i = items; i; i = i->next) {
    if (i->visited || (i->kind != kNetItemWire && !NamesNet(i)) || IsPort(i)) continue;
    i->visited = 1;
    const auto meets = [&](const NetItem* item) {
      if (IsPort(item)) return true;
      if (item->kind != kNetItemWire) return false;
      const NetSegmentData& w = *SegmentOf(item);
      if (loose.count(PointKey(w.x1, w.y1)) || loose.count(PointKey(w.x2, w.y2))) return true;
      for (const NetItem* b = items; b; b = b->next)
        if (b->kind == kNetItemBus && ItemsTouch(b, item)) return true;
      return false;
    };
    bool joined = meets(i);
    TraceContacts(index, i, [&](NetItem* reached) { joined = joined || meets(reached); });
    if (joined) continue;  // a bus, a port or an orphan's marker takes it on
    std::int32_t x = 0, y = 0;
    if (!NetItemPoint(i, &x, &y)) x = SegmentOf(i)->x1, y = SegmentOf(i)->y1;
    GoesNowhere(run, page, x, y);
  }
  std::unordered_set<const NetItem*> seen;
  for (NetItem* bus = items; bus; bus = bus->next) {
    if (bus->kind != kNetItemBus || seen.count(bus)) continue;
    if (!BusGroupMeetsAnything(items, bus, seen)) GoesNowhere(run, page, SegmentOf(bus)->x1, SegmentOf(bus)->y1);
  }
}

// ---- Buses ------------------------------------------------------------------------------------

// The bus point where the wire meets it.
void MeetingPoint(const NetItem* bus, const NetItem* wire, std::int32_t* x, std::int32_t* y) {
  const NetSegmentData& w = *SegmentOf(wire);
  const NetSegmentData& b = *SegmentOf(bus);
  if (PointOnNetSegment(bus, w.x1, w.y1)) *x = w.x1, *y = w.y1;
  else if (PointOnNetSegment(bus, w.x2, w.y2)) *x = w.x2, *y = w.y2;
  else if (PointOnNetSegment(wire, b.x1, b.y1)) *x = b.x1, *y = b.y1;
  else *x = b.x2, *y = b.y2;
}

// A member for the wire met on the bus, with the pins and the name its net reaches.
void AddBusMember(NetGroup* group, const NetItemIndex& index, const NetItem* bus, NetItem* wire) {
  NetGroupMember m;
  m.pageEntity = group->owner;
  MeetingPoint(bus, wire, &m.x, &m.y);
  TraceContacts(index, wire, [&](NetItem* i) {
    if (i->kind == kNetItemPin) {
      if (m.nodeCount++ == 0) m.nodeX = PinOf(i)->x, m.nodeY = PinOf(i)->y;
    } else if (NamesNet(i) && (m.flags & kBusMemberUnnamed) && !LabelOf(i)->text.empty()) {
      m.name = LabelOf(i)->text;
      m.flags &= ~kBusMemberUnnamed;
    }
  });
  group->members.push_back(std::move(m));
}

// The bus and every bus it reaches: ports mark the group, wires become members.
void CollectBus(NetGroup* group, NetItem* items, const NetItemIndex& index, NetItem* first) {
  std::vector<NetItem*> buses{first};
  while (!buses.empty()) {
    NetItem* bus = buses.back();
    buses.pop_back();
    for (NetItem* i = items; i; i = i->next) {
      if (i->visited) continue;
      if (i->kind == kNetItemIoPort || i->kind == kNetItemNamedIoPort) {
        if (!PointOnNetSegment(bus, LabelOf(i)->x, LabelOf(i)->y)) continue;
        i->visited = 1;
        group->flags |= kNetGroupIoPort;
      } else if (i->kind == kNetItemBus && ItemsTouch(bus, i)) {
        i->visited = 1;
        buses.push_back(i);
      } else if (i->kind == kNetItemWire && ItemsTouch(bus, i)) {
        i->visited = 1;
        AddBusMember(group, index, bus, i);
      }
    }
  }
}

// Steps 6 and 7 for one group: names that go nowhere else, unnamed nets. A
// group that an IO port touches carries its names on to another page: a
// name met once there leaves the bus by the port (the port check holds it
// to a partner).
void CheckBusMembers(Run& run, const Tower* page, const NetGroup& group) {
  const std::vector<NetGroupMember>& m = group.members;
  for (std::size_t i = 0; i < m.size(); ++i) {
    if ((m[i].flags & kBusMemberUnnamed) || (group.flags & kNetGroupIoPort)) continue;
    bool earlier = false, later = false;
    for (std::size_t j = 0; j < m.size(); ++j)
      if (j != i && !(m[j].flags & kBusMemberUnnamed) && pl3::CompareNoCase(m[i].name, m[j].name) == 0)
        (j < i ? earlier : later) = true;
    if (earlier || later) continue;
    const bool atNode = m[i].nodeCount > 0;
    Problem(run, page, atNode ? m[i].nodeX : m[i].x, atNode ? m[i].nodeY : m[i].y, "Net does not leave bus",
            "Net does not leave bus.");
  }
  for (const NetGroupMember& member : m)
    if ((member.flags & kBusMemberUnnamed) && member.nodeCount)
      Problem(run, page, member.nodeX, member.nodeY, "Unnamed net entering bus", "Unnamed net entering bus.");
}

void BuildBusGroups(Run& run, const Tower* page, NetItem* items, const NetItemIndex& index, std::uint32_t owner) {
  for (NetItem* i = items; i; i = i->next)
    if (i->kind != kNetItemBus) i->visited = 0;
  NetGroup* groups = nullptr;
  for (NetItem* bus = items; bus; bus = bus->next) {
    if (bus->kind != kNetItemBus || bus->visited) continue;
    bus->visited = 1;
    NetGroup* group = new NetGroup;
    group->owner = owner;
    group->next = groups;
    groups = group;
    CollectBus(group, items, index, bus);
    CheckBusMembers(run, page, *group);
  }
  PropagatePortFlags(groups, &run.list);
  FreeNetGroups(groups);
}

// ---- Unconnected IO ports --------------------------------------------------------------------

// Where two touching wires meet, a third wire makes a junction.
bool Junction(const NetItem* items, const NetItem* a, const NetItem* b) {
  const NetSegmentData& s = *SegmentOf(a);
  const NetSegmentData& t = *SegmentOf(b);
  const std::int32_t points[4][2] = {{s.x1, s.y1}, {s.x2, s.y2}, {t.x1, t.y1}, {t.x2, t.y2}};
  for (int k = 0; k < 4; ++k) {
    const std::int32_t x = points[k][0], y = points[k][1];
    if (!PointOnNetSegment(a, x, y) || !PointOnNetSegment(b, x, y)) continue;
    for (const NetItem* i = items; i; i = i->next)
      if (i != a && i != b && i->kind == kNetItemWire && PointOnNetSegment(i, x, y)) return true;
  }
  return false;
}

bool PortConnected(NetItem* items, const NetItem* port) {
  if (port->kind == kNetItemIoPort)
    for (const NetItem* i = items; i; i = i->next)
      if (i->kind == kNetItemBus) return true;
  std::vector<NetItem*> wires;
  for (NetItem* i = items; i; i = i->next) {
    if (i->kind == kNetItemPin && NetItemsTouch(port, i)) return true;
    if (i->kind == kNetItemWire && !i->visited && NetItemsTouch(port, i)) i->visited = 1, wires.push_back(i);
  }
  while (!wires.empty()) {
    NetItem* w = wires.back();
    wires.pop_back();
    for (NetItem* i = items; i; i = i->next) {
      if (i->kind == kNetItemPin && NetItemsTouch(w, i)) return true;
      if (i->kind != kNetItemWire || i->visited || !NetItemsTouch(w, i)) continue;
      if (Junction(items, w, i)) return true;
      i->visited = 1;
      wires.push_back(i);
    }
  }
  return false;
}

void CheckUnconnectedPorts(Run& run, const Tower* page, NetItem* items) {
  for (NetItem* i = items; i; i = i->next) i->visited = 0;
  for (NetItem* port = items; port; port = port->next) {
    if (port->kind != kNetItemIoPort && port->kind != kNetItemNamedIoPort) continue;
    port->visited = 1;
    if (!PortConnected(items, port))
      Problem(run, page, LabelOf(port)->x, LabelOf(port)->y, "Unconnected IO Port", "Unconnected IO port.");
  }
}

// ---- Steps ----------------------------------------------------------------------------------

void BuildPage(Run& run, const Tower* page, std::uint32_t number) {
  char status[64];
  std::snprintf(status, sizeof status, "Building nets for page %u...", number);
  Status(run, status);
  const int busContacts = CheckBusContacts(run.dialog, run.schematic, page);
  run.orphansMarked.insert(number);
  if (busContacts) {
    run.error = 1;
    return;
  }
  NetItem* items = BuildNetItemList(page, 1);
  const NetItemIndex index = IndexNetItems(items);
  BuildPinNets(run.list, page, items, index, number);
  if (ActiveWindowData && ActiveWindowData->WidowsCheck) CheckGoesNowhere(run, page, items, index);
  run.nowhereMarked.insert(number);
  if (ReportNetNameConflicts(run.dialog, &run.list)) run.error = 1;
  if (!run.error) {
    BuildBusGroups(run, page, items, index, number);
    MergeSameNamedNets(&run.list);
    CheckUnconnectedPorts(run, page, items);
  }
  FreeNetItems(items);
}

void BuildPages(Run& run) {
  const std::uint32_t counter = GetPageCounter(run.schematic);
  for (std::uint32_t n = 1; n < counter && !run.error && !Stopped(run); ++n) {
    Tower* page = FindPage(run.schematic, n);
    if (!page) {
      // A counter past the real pages: the number is skipped, the run fails.
      MessageBox(run.dialog ? run.dialog : FrameWindow, "Unable to find page for drc", "Error", MB_OK);
      run.error = 1;
      continue;
    }
    BuildPage(run, page, n);
    ReleaseTower(&page);
  }
}

// What is left loose is marked on every page whatever stopped the run: a
// page the run did not build, or left before its loose ends were looked
// at, gets its orphans and what goes nowhere now. Its nets are traced
// for that alone and dropped.
void MarkLooseEndsOfPagesLeft(Run& run) {
  if (!ActiveWindowData || !ActiveWindowData->WidowsCheck) return;
  const std::uint32_t counter = GetPageCounter(run.schematic);
  for (std::uint32_t n = 1; n < counter; ++n) {
    if (run.orphansMarked.count(n) && run.nowhereMarked.count(n)) continue;
    Tower* page = FindPage(run.schematic, n);
    if (!page) continue;
    if (!run.orphansMarked.count(n)) MarkOrphans(run.dialog, page);
    if (!run.nowhereMarked.count(n)) {
      NetItem* items = BuildNetItemList(page, 1);
      const NetItemIndex index = IndexNetItems(items);
      SchematicNetList traced;
      BuildPinNets(traced, page, items, index, n);
      CheckGoesNowhere(run, page, items, index);
      FreeSchematicNetList(&traced);
      FreeNetItems(items);
    }
    ReleaseTower(&page);
  }
}

void LogFreeGates(const Tower* schematic) {
  Tower* instances = GetChildTower(schematic, Type_PackageInstance);
  while (instances && FindNextEntity(instances)) {
    Tower* package = GetPackageDefinition(instances);
    const int free = package ? CountUnplacedPackageGates(instances, package) : 0;
    if (free > 0) {
      const char* name = GetAttributeValue(instances, kAttributeDesignatorName);
      AddConsoleMessage(Log(), kNetCheckLogKind, 0, 0, 0, kFreeGatesLogFlags, "Package \"%s\" contains %d unused gates.",
                        name ? name : "", free);
    }
    ReleaseTower(&package);
  }
  ReleaseTower(&instances);
}

void RemoveRunMarkers(const Tower* schematic) {
  Tower* pages = GetChildTower(schematic, Type_Page);
  while (pages && FindNextEntity(pages)) RemoveCheckInfoBoxes(pages);
  ReleaseTower(&pages);
}

void BuildAndCheck(Run& run) {
  Status(run, "Checking all symbols packaged...");
  if (!CheckAllSymbolsPackaged(run.schematic)) {
    Report(run, "Not all symbols have been packaged yet");
    run.error = 1;
  }
  if (!run.error) {
    Status(run, "Initialising...");
    Progress(run, 1);
    BuildPages(run);
    Progress(run, 2);
  }
  if (!run.error && !Stopped(run)) {
    Status(run, "Merging named nets...");
    if (ReportUnmatchedPorts(run.dialog, &run.list)) {
      Report(run, "Unmatched port");
      run.error = 1;
    } else {
      MergeIoPortNets(&run.list);
      MergeGlobalNets(run.schematic, &run.list);
    }
    Progress(run, 3);
  }
  if (!run.error && !Stopped(run)) {
    Status(run, "Checking for duplicates...");
    if (ReportDuplicateNets(&run.list)) {
      Report(run, "Net defined multiple times");
      run.error = 1;
    }
    Progress(run, 4);
  }
  if (!run.error && !Stopped(run)) {
    Status(run, "Checking for conflicts...");
    if (CheckCommonPins(run.dialog, &run.list)) run.error = 1;
    Progress(run, 5);
  }
  if (!run.error && !Stopped(run)) {
    Status(run, "Adding global nets...");
    if (!CheckPackageGlobalNets(run.dialog, &run.list, run.schematic)) run.error = 1;
    Progress(run, 7);
  }
  if (!run.error && !Stopped(run)) {
    if (CheckOneNodeNets(run.dialog, &run.list)) run.error = 1;
    Status(run, "Checking for free gates...");
    LogFreeGates(run.schematic);
    Progress(run, 8);
  }
  if (!run.error && !Stopped(run)) {
    Status(run, "Cleaning up...");
    RemoveDuplicateMembers(&run.list);
    DropSharedPinSingletons(run.schematic, &run.list);
    Progress(run, 9);
  }
  if (ReportWidows(run.dialog, &run.list)) run.error = 1;
  if (!run.error && !Stopped(run)) {
    RenumberAutoNets(&run.list);
    // The user's merges name nets by their final names, so they run once the
    // generated names are given: a generated name is a system net there.
    if (ApplyNetMerges(run.dialog, run.schematic, &run.list)) run.error = 1;
  }
}

}  // namespace

int RunNetChecks(const Tower* schematic, std::uint32_t mode, HWND dialog, int* stopped, SchematicNetList* keep) {
  if (!schematic) return 0;
  NetBuildIdle = 0;
  RemoveRunMarkers(schematic);
  Run run{schematic, dialog, stopped, 0, {}, {}, {}};
  if (dialog) {
    SetWindowTextA(dialog, mode == kNetCheckMode ? "Check DRC" : "Generate Netlist");
    SendMessageA(dialog, kNetRunStoppedFlag, 0, reinterpret_cast<LPARAM>(stopped));
    SendMessageA(dialog, kNetRunSetRange, kNetRunProgress, kProgressSteps);
  }
  AddConsoleMessage(Log(), kNetCheckLogKind, 0, 0, 0, kRunLogOk, "Generating netlist.");
  BuildAndCheck(run);
  MarkLooseEndsOfPagesLeft(run);

  PruneGoesNowhereMarkers(schematic);
  NumberDrcMarkers(schematic);
  Progress(run, 10);
  if (run.error) {
    Report(run, "Couldn't recover from previous error.");
    Status(run, "Aborted.");
  } else if (Stopped(run)) {
    Status(run, "Cancelled by user.");
  } else {
    Report(run, mode == kNetCheckMode ? "Schematic DRC passed." : "Netlist successfully generated.");
    Status(run, "Done.");
  }
  if (ReportUnusedPackages(schematic) > 0) Report(run, "At least 1 package exists which is not used");
  if (dialog) SetDlgItemTextA(dialog, kNetRunButton, "OK");
  if (Stopped(run))
    AddConsoleMessage(Log(), kNetCheckLogKind, 0, 0, 0, kRunLogStopped, "Netlist generated was stopped.");
  else if (run.error)
    AddConsoleMessage(Log(), kNetCheckLogKind, 0, 0, 0, kRunLogProblem,
                      "At least one problem was encountered generating the netlist.");
  else
    AddConsoleMessage(Log(), kNetCheckLogKind, 0, 0, 0, kRunLogOk, "Netlist generated ok.");

  const int passed = !run.error && !Stopped(run);
  if (keep) {
    FreeSchematicNetList(keep);
    *keep = run.list;
    run.list = SchematicNetList{};
  }
  FreeSchematicNetList(&run.list);
  NetBuildIdle = 1;
  return passed;
}

void RunNetChecksWithDialog(const Tower* schematic, std::uint32_t mode) {
  HWND dialog = OpenOutputNetlistDialog(FrameWindow);
  if (FrameWindow) EnableWindow(FrameWindow, FALSE);
  int stopped = 0;
  if (dialog) ShowWindow(dialog, SW_SHOW);
  RunNetChecks(schematic, mode, dialog, &stopped, nullptr);
  // The report stays up until the user has read it, unless the run was stopped.
  while (!stopped && dialog && !OutputNetlistButtonPressed(dialog)) {
    MSG message{};
    if (GetMessageA(&message, nullptr, 0, 0) <= 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (IsDialogMessageA(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  if (FrameWindow) EnableWindow(FrameWindow, TRUE);
  if (dialog) DestroyWindow(dialog);
}

void TraceWireNet(const Tower* page, NetItem* items, NetItem* start, SchematicNet* net, SchematicNetList* list) {
  if (!start || !net || !list) return;
  start->visited = 1;
  if (start->kind == kNetItemBus) return;  // a bus carries many nets, not one
  JoinNet(page, net, start, list);
  const NetItemIndex index = IndexNetItems(items);
  TraceNet(page, index, start, net, list);
}

void PropagatePortFlags(const NetGroup* groups, SchematicNetList* list) {
  if (!list) return;
  // The lower-cased names each owner's ported groups carry: one look-up per
  // net of those owners instead of a walk of the whole list per member.
  std::unordered_map<std::uint32_t, std::unordered_set<std::string>> ported;
  for (const NetGroup* g = groups; g; g = g->next) {
    if (!(g->flags & kNetGroupIoPort)) continue;
    std::unordered_set<std::string>& names = ported[g->owner];
    for (const NetGroupMember& m : g->members)
      if (!(m.flags & kBusMemberUnnamed)) names.insert(pl3::LowerCopy(m.name));
  }
  if (ported.empty()) return;
  for (SchematicNet* n = list->first; n; n = n->next) {
    const auto names = ported.find(n->owner);
    if (names != ported.end() && names->second.count(pl3::LowerCopy(n->name))) n->flags |= kNetIoPort;
  }
}

void FreeNetGroups(NetGroup* groups) {
  while (groups) {
    NetGroup* next = groups->next;
    delete groups;
    groups = next;
  }
}
