/*
 * Finds the points of a schematic page where wire ends, bus ends, symbol pins and net labels meet,
 * and uses them to report problems and to draw the marks on the page. CollectConnectionPoints
 * builds a linked list of points, each with the items found there; the orphan check, the bus check
 * and the drawing walk that list and then free it. Another group works on a finished net list
 * instead: it reports doubtful pins and nets, or joins nets by name by moving members into an
 * earlier net and taking the emptied one out. Small tests of single net items against a point
 * stand beside both.
 */
#include "schematic/connection_points.h"

#include <algorithm>
#include <cstring>
#include <memory_resource>
#include <unordered_map>

#include "edit/schematic_pins.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "geometry/rasterise.h"
#include "objects/size_table.h"
#include "objects/console_seams.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "platform/text_case.h"
#include "schematic/gate_lists.h"
#include "schematic/net_build.h"
#include "schematic/net_nodes.h"
#include "schematic/package_records.h"
#include "app/check_progress.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

// The edges belong to the box, so a point exactly on xmax or ymax is inside.
bool InBox(const pl3::Box& b, std::int32_t x, std::int32_t y) {
  return x >= b.xmin && x <= b.xmax && y >= b.ymin && y <= b.ymax;
}

// On a horizontal or vertical segment, ends included.
bool OnStraightSpan(const LinePayload& l, std::int32_t x, std::int32_t y) {
  // A segment from (0,5) to (10,5) holds (10,5) but not (11,5). A slanted segment holds nothing,
  // not even its own ends, so callers that need those must compare them separately.
  if (l.y1 == l.y2 && y == l.y1) return x >= std::min(l.x1, l.x2) && x <= std::max(l.x1, l.x2);
  if (l.x1 == l.x2 && x == l.x1) return y >= std::min(l.y1, l.y2) && y <= std::max(l.y1, l.y2);
  return false;
}

// IO ports do not count here, although the collector records them as locators too.
bool IsNetLabel(const ConnectionItem& i) {
  return i.type == Type_AttributeLocator &&
         (i.subKind == LocatorKind_NetName || i.subKind == LocatorKind_GraphicNetName);
}

// The points found so far, by place, in the order they were made.
struct Collector {
  pl3::Box area;
  // Finds the point of a place without walking the list. It does not own the points: they outlive
  // the collector and belong to whoever takes `head`.
  std::unordered_map<std::uint64_t, PageConnectionPoint*> at;
  // Each new point goes in front, so the list runs from the newest point to the oldest.
  PageConnectionPoint* head = nullptr;

  // Both coordinates pass through uint32_t first. Otherwise a negative y would be sign-extended
  // over the half that holds x. With x = 1 and y = -1 the key is 0x00000001FFFFFFFF.
  static std::uint64_t Key(std::int32_t x, std::int32_t y) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
  }
  void Add(std::int32_t x, std::int32_t y, ConnectionItem item) {
    if (!InBox(area, x, y)) return;
    // Looking up an unknown place creates a null entry, and the reference lets the next line fill
    // it. Items at the same coordinates therefore share one point.
    PageConnectionPoint*& p = at[Key(x, y)];
    if (!p) head = p = new PageConnectionPoint{x, y, {}, head};
    p->items.push_back(item);
  }
};

bool ReadLine(const Entity* e, LinePayload* l) {
  // A payload too short for a line is refused, and the caller then ignores the entity.
  if (e->payloadSize < sizeof(LinePayload)) return false;
  std::memcpy(l, EntityPayload(e), sizeof *l);
  return true;
}

}  // namespace

PageConnectionPoint* CollectConnectionPoints(const Tower* page, const pl3::Box* area, int skipBuses) {
  Collector c;
  // Without an area the box runs from 0,0 to kWholePageExtent in both directions. Points outside
  // the box are dropped in Collector::Add.
  c.area = area ? *area : pl3::Box{0, 0, kWholePageExtent, kWholePageExtent};
  std::vector<std::pair<std::uint32_t, LinePayload>> wires, buses;
  Tower* children = page && TowerEntity(page) ? GetAllChildrenTower(page) : nullptr;
  while (children && FindNextEntity(children)) {
    const Entity* e = TowerEntity(children);
    // Selected entities are passed over entirely, so they neither make points nor touch those of
    // others.
    if (e->flags & kEntitySelected) continue;
    const std::uint32_t node = NodeRefOf(e);
    if (e->typeCode == Type_AttributeLocator && e->payloadSize >= sizeof(LocatorPayload)) {
      LocatorPayload l{};
      std::memcpy(&l, EntityPayload(e), sizeof l);
      if (l.kind == LocatorKind_NetName || l.kind == LocatorKind_IOPort || l.kind == LocatorKind_GraphicNetName ||
          l.kind == LocatorKind_NamedIOPort)
        c.Add(l.x, l.y, {Type_AttributeLocator, l.kind, node, {0, 0}});
    } else if (e->typeCode == Type_Wire || e->typeCode == Type_Bus) {
      LinePayload l{};
      if (!ReadLine(e, &l)) continue;
      // A bus is remembered even when its ends are to be skipped, because the second pass needs
      // its course.
      const bool bus = e->typeCode == Type_Bus;
      (bus ? buses : wires).emplace_back(node, l);
      if (bus && skipBuses) continue;
      // Each end is an item of its own, so a wire with both ends at one place gives that point two
      // items.
      c.Add(l.x1, l.y1, {e->typeCode, 0, node, {0, 0}});
      c.Add(l.x2, l.y2, {e->typeCode, 0, node, {0, 0}});
    } else if (e->typeCode == Type_PlacedSchematicSymbol) {
      Tower* definition = GetSymbolDefinition(children);
      // A symbol whose definition is not found is treated like one without pins and adds no
      // points.
      const bool pinless = !definition || IsPinlessSymbolDefinition(definition);
      ReleaseTower(&definition);
      // Pins are asked for by rising index until there is no further one. The index is stored in
      // the item, so the pin can be told from others of the same symbol.
      pl3::Point p{};
      for (int i = 0; !pinless && GetSchematicSymbolPinPoint(children, i, &p); ++i)
        c.Add(p.x, p.y, {Type_SymbolPin, 0, node, {static_cast<std::uint32_t>(i), 0}});
    }
  }
  ReleaseTower(&children);
  // This pass has to wait until all entities are read, as a label may come before the wire it lies
  // on. It only adds items to points that exist: a bus that passes no point makes none. The ends
  // of a bus are compared separately because OnStraightSpan refuses slanted lines.
  for (PageConnectionPoint* p = c.head; p; p = p->next) {
    const auto has = [p](std::uint32_t type) {
      return std::any_of(p->items.begin(), p->items.end(), [type](const ConnectionItem& i) { return i.type == type; });
    };
    // A label on the middle of a wire touches it.
    if (!has(Type_Wire) && std::any_of(p->items.begin(), p->items.end(), IsNetLabel))
      for (const auto& [node, l] : wires)
        if (OnStraightSpan(l, p->x, p->y)) p->items.push_back({Type_Wire, 0, node, {0, 0}});
    // Skipped buses join every point along them.
    if (skipBuses)
      for (const auto& [node, l] : buses)
        if (OnStraightSpan(l, p->x, p->y) || (l.x1 == p->x && l.y1 == p->y) || (l.x2 == p->x && l.y2 == p->y))
          p->items.push_back({Type_Bus, 0, node, {0, 0}});
  }
  return c.head;
}

void FreePageConnectionPoints(PageConnectionPoint* points) {
  while (points) {
    PageConnectionPoint* next = points->next;
    delete points;
    points = next;
  }
}

// ---- Checks -----------------------------------------------------------------------------------

namespace {

// A wire end that meets nothing.
bool IsOrphan(const PageConnectionPoint& p) { return p.items.size() == 1 && p.items[0].type == Type_Wire; }

// The problem is logged with its place on the page even when there is no report window to write
// to.
void ReportOrphan(HWND report, const Tower* page, const PageConnectionPoint& p) {
  if (report) SendReportLine(report, "Orphan present");
  ReportNetProblem(page, p.x, p.y, "Orphan", "Orphan.", kWidowLogFlags);
}

}  // namespace

void MarkOrphans(HWND report, const Tower* page) {
  // With buses not skipped, a bus counts only at its two ends here. A wire end that meets a bus
  // end is no orphan.
  PageConnectionPoint* points = CollectConnectionPoints(page, nullptr, 0);
  for (const PageConnectionPoint* p = points; p; p = p->next)
    if (IsOrphan(*p)) ReportOrphan(report, page, *p);
  FreePageConnectionPoints(points);
}

// Returns 1 when a pin or a net label touches a bus end. Orphans are reported too when the active
// window asks for them, but they do not change the result.
int CheckBusContacts(HWND report, const Tower*, const Tower* page) {
  const bool orphans = ActiveWindowData && ActiveWindowData->WidowsCheck;
  int found = 0;
  PageConnectionPoint* points = CollectConnectionPoints(page, nullptr, 0);
  for (const PageConnectionPoint* p = points; p; p = p->next) {
    if (orphans && IsOrphan(*p)) {
      ReportOrphan(report, page, *p);
      continue;
    }
    const bool bus = std::any_of(p->items.begin(), p->items.end(), [](const ConnectionItem& i) { return i.type == Type_Bus; });
    if (!bus) continue;
    if (std::any_of(p->items.begin(), p->items.end(), [](const ConnectionItem& i) { return i.type == Type_SymbolPin; })) {
      found = 1;
      if (report) SendReportLine(report, "Pin touching bus");
      ReportNetProblem(page, p->x, p->y, "Pin touching bus", "Pin touching bus.", kNetCheckLogFlags);
    }
    for (const ConnectionItem& i : p->items) {
      if (i.type != Type_AttributeLocator) continue;
      // A plain IO port on a bus has no text here and is accepted without a message.
      const char* text = i.subKind == LocatorKind_NetName          ? "Net name touching bus"
                         : i.subKind == LocatorKind_GraphicNetName ? "Graphic net name touching bus"
                         : i.subKind == LocatorKind_NamedIOPort    ? "Named IO port touching bus"
                                                                   : nullptr;
      if (!text) continue;
      found = 1;
      if (report) SendReportLine(report, "%s", text);
      const std::string line = std::string(text) + ".";
      ReportNetProblem(page, p->x, p->y, text, line.c_str(), kNetCheckLogFlags);
    }
  }
  FreePageConnectionPoints(points);
  return found;
}

namespace {

// The key ignores case. The NUL keeps designator and pin apart: without it pin 12 of U1 and pin 2
// of U11 would both give "u112".
std::string PinKey(const SchematicNetMember& m) {
  std::string key = pl3::LowerCopy(m.designator);
  key.push_back('\0');
  key += pl3::LowerCopy(m.pin);
  return key;
}

}  // namespace

int CheckCommonPins(HWND report, const SchematicNetList* list) {
  // Every member by its designator and pin, in list order and member order:
  // walking one key's entries is walking the other nets' members in order.
  // Each member's entries are found once, in the order the check below
  // walks the members again.
  std::pmr::monotonic_buffer_resource buffer;
  using Entries = std::pmr::vector<std::pair<const SchematicNet*, const SchematicNetMember*>>;
  // The pointers kept in entriesOf stay valid while the map grows, because an unordered_map does
  // not move its elements when it rehashes. The buffer is declared first so that it outlives the
  // map using it.
  std::pmr::unordered_map<std::string, Entries> byPin(&buffer);
  std::vector<const Entries*> entriesOf;
  for (const SchematicNet* n = list ? list->first : nullptr; n; n = n->next)
    for (const SchematicNetMember& m : n->members) {
      Entries& entries = byPin.try_emplace(PinKey(m)).first->second;
      entries.emplace_back(n, &m);
      entriesOf.push_back(&entries);
    }
  // Counts members over all nets together. It must advance once for each member, in the order of
  // the loop that filled entriesOf, so no member may be skipped below.
  std::size_t next = 0;
  int found = 0;
  for (const SchematicNet* a = list ? list->first : nullptr; a; a = a->next) {
    // Two cases are told apart. When both nets have several members, the pin joins nets that
    // should be separate, and this is reported from either side. When this net and all others with
    // the pin have a single member, the pin is shared but leads nowhere. One larger net among them
    // is enough to count as connected.
    bool matched = false, connected = a->members.size() > 1;
    const SchematicNetMember* last = nullptr;
    for (std::size_t k = 0; k < a->members.size(); ++k) {
      for (const auto& [b, mb] : *entriesOf[next++]) {
        if (b == a) continue;
        matched = true;
        last = mb;
        if (b->members.size() >= 2) connected = true;
        if (a->members.size() > 1 && b->members.size() > 1) {
          found = 1;
          if (report) SendReportLine(report, "Common pin on multiple nets");
          ReportNetProblem(mb->page.get(), mb->x, mb->y, "Common pin on multiple nets", "Common pin on multiple nets.",
                           kNetCheckLogFlags);
        }
      }
    }
    if (matched && !connected && last) {
      found = 1;
      if (report) SendReportLine(report, "Common pin without net");
      ReportNetProblem(last->page.get(), last->x, last->y, "Common pin without net", "Common pin without net.",
                       kNetCheckLogFlags);
    }
  }
  return found;
}

int CheckOneNodeNets(HWND report, const SchematicNetList* list) {
  Tower* schematic = CurrentSchematic();
  int found = 0;
  for (const SchematicNet* n = list ? list->first : nullptr; n; n = n->next) {
    // Nets with automatic names and nets of two or more members are in order.
    if ((n->flags & kNetAutoNamed) || n->members.size() >= 2) continue;
    // Global nets are tested first and get a console message without a place on the page. The
    // exception for "@NC" below thus applies only when that name is not global.
    if (schematic && IsGlobalNetName(schematic, n->name.c_str())) {
      found = 1;
      AddConsoleMessage(ActiveWindowData ? static_cast<ConsolePane*>(ActiveWindowData->Console) : nullptr,
                        kNetCheckLogKind, 0, 0, 0, 1, "Global net \"%s\" contains one or less nodes.", n->name.c_str());
      if (report) SendReportLine(report, "Global net %s contains one or less nodes.", n->name.c_str());
      continue;
    }
    if (n->name == "@NC") continue;
    found = 1;
    if (report) SendReportLine(report, "Net %s contains only one node.", n->name.c_str());
    // A net can be empty as well; it is then reported without a page, at 0,0.
    const SchematicNetMember* m = n->members.empty() ? nullptr : &n->members.front();
    ReportNetProblem(m ? m->page.get() : nullptr, m ? m->x : 0, m ? m->y : 0, "Net contains only one node",
                     "Net contains only one node.", kNetCheckLogFlags);
  }
  ReleaseTower(&schematic);
  return found;
}

// ---- Merges -----------------------------------------------------------------------------------

int MergeNetGroup(SchematicNetList* list, NetMergeName* names, std::uint32_t count) {
  // The first name's net receives the members of the nets with the other names. The result is 2
  // when an automatically named net stops the merge, else 1, even with names missing. The states
  // in `names` tell which, and must be kMergeNameMissing on entry, as only other outcomes are
  // written. A null list or an empty group is accepted as nothing to do.
  if (!list || !names || count == 0) return 1;
  SchematicNet* first = FindNetByName(list, names[0].name.c_str());
  if (!first) {
    // Every name is tested on its own, so that only the missing are listed.
    for (std::uint32_t i = 1; i < count; ++i)
      if (FindNetByName(list, names[i].name.c_str())) names[i].state = kMergeNameFound;
    return 1;
  }
  if (first->flags & kNetAutoNamed) {
    names[0].state = kMergeNameSystem;
    return 2;
  }
  names[0].state = kMergeNameFound;
  for (SchematicNet* n = list->first; n;) {
    // Read before UnlinkNet takes the net out of the list.
    SchematicNet* next = n->next;
    std::uint32_t j = 1;
    while (n != first && j < count && !pl3::EqualsNoCase(n->name, names[j].name)) ++j;
    if (n != first && j < count) {
      // The merge stops here, but nets joined earlier in the walk stay joined.
      if (n->flags & kNetAutoNamed) {
        names[j].state = kMergeNameSystem;
        return 2;
      }
      AppendNetMembers(first, n);
      UnlinkNet(n, list);
      names[j].state = kMergeNameFound;
    }
    n = next;
  }
  return 1;
}

// Lists only the names that explain the failure. For VCC and VDD with VDD absent the text is:
// Merge of "VCC, VDD" failed, VDD does not exist. If no name is in the state looked for, the text
// ends in " ok.".
std::string NetMergeMessage(const std::vector<NetMergeName>& names, int result) {
  std::string message = "Merge of \"";
  for (std::size_t i = 0; i < names.size(); ++i) message += (i ? ", " : "") + names[i].name;
  message += "\"";
  const int listed = result == 2 ? kMergeNameSystem : kMergeNameMissing;
  int count = 0;
  for (const NetMergeName& n : names) {
    if (n.state != listed) continue;
    message += (count++ ? ", " : " failed, ") + n.name;
  }
  if (count == 0) return message + " ok.";
  if (result == 2) return message + (count == 1 ? " is a system net." : " are system nets.");
  return message + (count == 1 ? " does not exist." : " do not exist.");
}

int ApplyNetMerges(HWND report, const Tower* schematic, SchematicNetList* list) {
  int failed = 0;
  // Only the newest merge list of the schematic is applied.
  Tower* merges = schematic ? NewestChildTower(schematic, Type_NetMergeList) : nullptr;
  Tower* groups = merges ? GetChildTower(merges, Type_NetMergeGroup) : nullptr;
  // Groups and names in the store's order.
  std::vector<std::vector<NetMergeName>> all;
  while (groups && FindNextEntity(groups)) {
    // The group's own text is the first name, the net that takes the others; its children give the
    // rest. All start as missing, and MergeNetGroup changes those it finds.
    std::vector<NetMergeName> names{{EntityText(groups), kMergeNameMissing}};
    Tower* others = GetChildTower(groups, Type_NetMergeName);
    while (others && FindNextEntity(others)) names.push_back({EntityText(others), kMergeNameMissing});
    ReleaseTower(&others);
    all.push_back(std::move(names));
  }
  ReleaseTower(&groups);
  ReleaseTower(&merges);
  // Groups work on the same list one after the other, so a net taken over by one group is no
  // longer found under its old name by the next.
  for (auto g = all.begin(); g != all.end(); ++g) {
    const int result = MergeNetGroup(list, g->data(), static_cast<std::uint32_t>(g->size()));
    const std::string message = NetMergeMessage(*g, result);
    // Success is read from the text, because MergeNetGroup returns 1 for missing names too. The
    // ending in NetMergeMessage and this test must change together.
    const bool ok = message.ends_with(" ok.");
    failed |= ok ? 0 : 1;
    if (report) SendReportLine(report, "%s", message.c_str());
    AddConsoleMessage(ActiveWindowData ? static_cast<ConsolePane*>(ActiveWindowData->Console) : nullptr,
                      kNetCheckLogKind, 0, 0, 0, ok ? 0 : 1, "%s", message.c_str());
  }
  return failed;
}

namespace {

// Joins every later net into the first net of its key: `keyOf` gives a net's
// key (false: the net joins nothing), `joins` whether nets of the key join at
// all, asked once per key when its second net comes. Nets of one key all pair
// with each other, so one pass in list order with the first net of each key
// at hand joins the same nets, in the same order, as pairing every net with
// every later one.
template <typename KeyOf, typename Joins>
void FoldNets(SchematicNetList* list, KeyOf keyOf, Joins joins) {
  struct First {
    SchematicNet* net;
    int joins;  // -1 until asked
  };
  std::unordered_map<std::string, First> firsts;
  std::string key;
  // The last net that was kept. The list is singly linked, so this is the net whose link must be
  // changed to take the next one out.
  SchematicNet* before = nullptr;
  for (SchematicNet* n = list ? list->first : nullptr; n;) {
    SchematicNet* next = n->next;
    First* first = nullptr;
    if (keyOf(*n, &key)) {
      // The first net of a key is stored and stays in the list. Only later nets are deleted, so
      // the pointers in `firsts` remain valid through the walk.
      auto [at, isNew] = firsts.try_emplace(key, First{n, -1});
      if (!isNew) first = &at->second;
    }
    if (first && first->joins < 0) first->joins = joins(*first->net) ? 1 : 0;
    // A net that is the first of its key, has no key or may not join stays where it is and becomes
    // `before`.
    if (!first || !first->joins) {
      before = n;
      n = next;
      continue;
    }
    SchematicNet* a = first->net;
    a->members.reserve(a->members.size() + n->members.size());
    // With nets A, B and a second A, the members of the second A go behind those of the first, and
    // B is then linked to whatever followed.
    std::move(n->members.begin(), n->members.end(), std::back_inserter(a->members));
    (before ? before->next : list->first) = next;
    delete n;
    n = next;
  }
}

}  // namespace

void MergeIoPortNets(SchematicNetList* list) {
  // Only nets flagged as IO ports take part. Names must match exactly, including case, unlike in
  // MergeNetGroup.
  FoldNets(
      list,
      [](const SchematicNet& n, std::string* key) {
        *key = n.name;
        return (n.flags & kNetIoPort) != 0;
      },
      [](const SchematicNet&) { return true; });
}

void MergeGlobalNets(const Tower* schematic, SchematicNetList* list) {
  // The key is the name, a NUL and the net's `word`, so two global nets called VCC join only when
  // their words are equal too. Without a schematic no net counts as global and nothing is joined.
  FoldNets(
      list,
      [](const SchematicNet& n, std::string* key) {
        *key = n.name;
        key->push_back('\0');
        key->append(std::to_string(n.word));
        return true;
      },
      [schematic](const SchematicNet& n) { return schematic && IsGlobalNetName(schematic, n.name.c_str()); });
}

// ---- Items at a point ---------------------------------------------------------------------

int PinOrWireAtPoint(const NetItem* item, std::int32_t x, std::int32_t y) {
  if (!item) return 0;
  // A pin must lie exactly at the point, while a wire may pass through it. Items of other kinds
  // give 0.
  if (item->kind == kNetItemPin) return PinOf(item)->x == x && PinOf(item)->y == y ? 1 : 0;
  return item->kind == kNetItemWire ? PointOnNetSegment(item, x, y) : 0;
}

int PinWireOrBusAtPoint(const NetItem* item, std::int32_t x, std::int32_t y) {
  // Adds buses to what PinOrWireAtPoint accepts; a null item falls through to it and gives 0.
  if (item && item->kind == kNetItemBus) return PointOnNetSegment(item, x, y);
  return PinOrWireAtPoint(item, x, y);
}

int ConnectableAtPoint(const NetItem* item, std::int32_t x, std::int32_t y) {
  // Adds net names and named IO ports, which count only at their exact position. Buses are not
  // accepted here.
  if (item && (item->kind == kNetItemNetName || item->kind == kNetItemNamedIoPort))
    return LabelOf(item)->x == x && LabelOf(item)->y == y ? 1 : 0;
  return PinOrWireAtPoint(item, x, y);
}

// ---- Connection marks -------------------------------------------------------------------

namespace {

constexpr std::uint32_t kMarkFill = 24;
// While the active window is in this edit mode, hot-spot squares are not drawn.
constexpr std::uint8_t kPlacingPinMode = 51;

// The raster operation SET with the marks' fill for the life of the guard.
struct MarkRaster {
  // The member initialisers save the old raster state before the constructor body replaces it. The
  // destructor puts it back on every way out, and nested guards unwind in the right order.
  std::uint8_t op = pl3::g_raster.rasterOp;
  std::uint32_t fill = pl3::g_raster.fillValue;
  MarkRaster() {
    pl3::g_raster.rasterOp = pl3::kRasterSet;
    pl3::g_raster.fillValue = kMarkFill;
  }
  ~MarkRaster() {
    pl3::g_raster.rasterOp = op;
    pl3::g_raster.fillValue = fill;
  }
};

// Gives the size stored at the index in the active window's dots list, or 0 when there is no
// window, no table or no such entry.
std::int32_t DotsEntry(std::uint32_t index) {
  const SizeTable* table = ActiveWindowData ? ActiveWindowData->sizeTable : nullptr;
  const SizeList* dots = table ? &(*table)[SizeKind_Dots] : nullptr;
  return dots && index < dots->count() ? static_cast<std::int32_t>(dots->entries[index].value1) : 0;
}

}  // namespace

ConnectionMarkKind ConnectionMarkOf(const PageConnectionPoint& point) {
  const auto& items = point.items;
  const auto any = [&items](std::uint32_t type) {
    return std::any_of(items.begin(), items.end(), [type](const ConnectionItem& i) { return i.type == type; });
  };
  // A lone net locator, pin or wire end is an open connection and gets the square.
  if (items.size() == 1) {
    const ConnectionItem& only = items[0];
    const bool netLocator = only.type == Type_AttributeLocator &&
                            (only.subKind == LocatorKind_NetName || only.subKind == LocatorKind_IOPort ||
                             only.subKind == LocatorKind_GraphicNetName || only.subKind == LocatorKind_NamedIOPort);
    if (netLocator || only.type == Type_SymbolPin || only.type == Type_Wire) return kHotSpotMark;
  }
  // A bus decides the mark whatever else is there: a pin on it gives the square, anything else the
  // bus dot.
  if (any(Type_Bus)) return any(Type_SymbolPin) ? kHotSpotMark : kBusJunctionMark;
  // Labels do not count as joined. Three wire ends give a dot, but two wire ends with a net name
  // make three items of which only two join, so there is no mark.
  const auto joined = std::count_if(items.begin(), items.end(),
                                    [](const ConnectionItem& i) { return i.type != Type_AttributeLocator; });
  return items.size() >= 3 && joined >= 3 ? kJunctionMark : kNoConnectionMark;
}

// Sets no raster state of its own; the caller must hold a MarkRaster, as DrawConnectionMarks does.
void DrawJunctionDot(int, pl3::Point at, std::int32_t size) {
  pl3::CircleLayout disc{};
  disc.size = size;
  disc.centreX = at.x;
  disc.centreY = at.y;
  pl3::TransformAndFillCircle(&disc, &pl3::kIdentityTransform);
}

// `half` is half the side: at (100,100) with 5 the square runs from 95 to 105 both ways. It sets
// the raster state itself, so it can be called alone.
void DrawHotSpotSquare(int, pl3::Point at, std::int32_t half) {
  if (ActiveWindowData && ActiveWindowData->EditMode == kPlacingPinMode) return;
  MarkRaster raster;
  const std::int32_t x1 = at.x - half, y1 = at.y - half, x2 = at.x + half, y2 = at.y + half;
  pl3::DrawWorldLine(x1, y1, x2, y1);
  pl3::DrawWorldLine(x2, y1, x2, y2);
  pl3::DrawWorldLine(x2, y2, x1, y2);
  pl3::DrawWorldLine(x1, y2, x1, y1);
}

void DrawConnectionMarks(const pl3::Box* area, const Tower* page, int drawCode) {
  MarkRaster raster;
  // Buses are skipped, so their ends make no points and get no marks by themselves. They still
  // join the points that wires, pins and labels make along them.
  PageConnectionPoint* points = CollectConnectionPoints(page, area, 1);
  for (const PageConnectionPoint* p = points; p; p = p->next) {
    switch (ConnectionMarkOf(*p)) {
      // Entry 0 of the dots list is half the side of the square and entry 1 the size of the
      // junction dot. The bus dot has a fixed size.
      case kHotSpotMark: DrawHotSpotSquare(drawCode, {p->x, p->y}, DotsEntry(0)); break;
      case kBusJunctionMark: DrawJunctionDot(drawCode, {p->x, p->y}, kBusJunctionDotSize); break;
      case kJunctionMark: DrawJunctionDot(drawCode, {p->x, p->y}, DotsEntry(1)); break;
      case kNoConnectionMark: break;
    }
  }
  FreePageConnectionPoints(points);
}
