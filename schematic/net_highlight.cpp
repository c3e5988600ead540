/*
 * Colours the net of the wire nearest the cursor. The command builds the page's item list, picks
 * the wire, asks for a colour class and traces the net. Tracing leaves its result as visited marks
 * on the items, and both the colouring and the IO-port test read those marks, so a list serves one
 * net and must be traced first. When a named net has an IO port, every other page gets its own
 * list and trace, started from the name instead of a wire.
 */
#include "schematic/net_highlight.h"

#include <algorithm>
#include <vector>

#include "edit/window_data.h"
#include "objects/console_seams.h"
#include "objects/design_walks.h"
#include "objects/drc_seams.h"
#include "objects/graphic_records.h"
#include "objects/view_seams.h"
#include "platform/menus.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "schematic/net_build.h"
#include "schematic/net_generate.h"
#include "schematic/net_nodes.h"
#include "schematic/schematic_records.h"
#include "schematic/wire_colours.h"
#include "store/node_pool.h"
#include "store/tower.h"

namespace {

ConsolePane* Log() { return ActiveWindowData ? static_cast<ConsolePane*>(ActiveWindowData->Console) : nullptr; }

// The width the wire's record holds, 0 when it has none.
std::int32_t WireWidth(const NetItem* wire) {
  const Entity* e = NodeAt<Entity>(SegmentOf(wire)->entity);
  // A record too short for a line payload counts as having none, so the cast below stays inside
  // the record.
  if (!e || e->payloadSize < sizeof(LinePayload)) return 0;
  // A negative width becomes 0; NearestWireItem converts the result to unsigned, where it would
  // turn huge.
  return std::max(reinterpret_cast<const LinePayload*>(EntityPayload(e))->width, 0);
}

bool IsIoPortAt(const NetItem* item, const NetItem* segment) {
  return item->kind == kNetItemIoPort && PointOnNetSegment(segment, LabelOf(item)->x, LabelOf(item)->y);
}

// Exact match with either end: a port midway along a wire does not count, while IsIoPortAt tests
// the whole segment of a bus. The caller has checked both kinds.
bool IsPortEndOfWire(const NetItem* port, const NetItem* wire) {
  const NetSegmentData& w = *SegmentOf(wire);
  const NetLabelData& p = *LabelOf(port);
  return (p.x == w.x1 && p.y == w.y1) || (p.x == w.x2 && p.y == w.y2);
}

// Does the net reach an IO port: a named IO port on it, or one of its wires
// (in list order) touching a port.
bool IsIoPortNet(const SchematicNet* net, const NetItem* items) {
  if (net->flags & kNetIoPort) return true;
  // Only visited wires belong to the net, so it must have been traced in this same list.
  for (const NetItem* i = items; i; i = i->next)
    if (i->kind == kNetItemWire && i->visited && WireReachesIoPort(i, items)) return true;
  return false;
}

void LogMembers(const SchematicNet* net, std::uint32_t pageNumber) {
  for (const SchematicNetMember& m : net->members)
    AddConsoleMessage(Log(), kNetHighlightLogKind, m.x, m.y, static_cast<std::int32_t>(pageNumber),
                      kNetHighlightPinFlags, "\"%s\" Pin \"%s\"", m.designator.c_str(), m.pin.c_str());
}

// Traces into the net from every unvisited net name and named IO port of the
// list that carries the name.
void TraceNamedLabels(const Tower* page, NetItem* items, const std::string& name, SchematicNet* net,
                      SchematicNetList* list) {
  for (NetItem* i = items; i; i = i->next) {
    // Skipping visited labels means that, after a trace from a wire, only separate pieces sharing
    // the name are added. The mark is read anew at each item because the trace below may set it on
    // later ones.
    if (i->visited || (i->kind != kNetItemNetName && i->kind != kNetItemNamedIoPort)) continue;
    if (pl3::CompareNoCase(LabelOf(i)->text, name) != 0) continue;
    TraceWireNet(page, items, i, net, list);
  }
}

// Writes the class into the visited wires of the list alone.
void ColourVisitedWires(const NetItem* items, std::uint32_t colourClass) {
  std::vector<NetItem> wires;
  for (const NetItem* i = items; i; i = i->next)
    if (i->kind == kNetItemWire && i->visited) wires.push_back(*i);
  // Linked only once the vector is complete, since growth moves its elements and would leave
  // earlier pointers dangling. Three wires become 0 > 1 > 2 > null; the page's own list keeps its
  // links.
  for (std::size_t n = 0; n < wires.size(); ++n) wires[n].next = n + 1 < wires.size() ? &wires[n + 1] : nullptr;
  if (!wires.empty()) SetWireItemsColour(wires.data(), colourClass);
}

// The name's net on another page: coloured and listed when it is an IO-port net there.
void ColourOtherPage(const Tower* page, const std::string& name, std::uint32_t colourClass) {
  NetItem* items = BuildNetItemList(page, 1);
  SchematicNetList list;
  SchematicNet* net = NewAutoNamedNet(GetPageNumber(page), &list);
  TraceNamedLabels(page, items, name, net, &list);
  // A net of the same name without an IO port is local to that page and stays as it is.
  if (IsIoPortNet(net, items)) {
    LogMembers(net, GetPageNumber(page));
    ColourVisitedWires(items, colourClass);
  }
  FreeSchematicNetList(&list);
  FreeNetItems(items);
}

void ColourOtherPages(const Tower* page, const std::string& name, std::uint32_t colourClass) {
  Tower* schematic = SchematicOf(page);
  const Entity* current = TowerEntity(page);
  ForEachChildRecord(schematic, Type_Page, [&](const Tower* other) {
    // The starting page is recognised by its entity and skipped: ColourWireNet colours it itself.
    if (TowerEntity(other) != current) ColourOtherPage(other, name, colourClass);
  });
  ReleaseTower(&schematic);
}

// The colour class the user picks from the wire colour pop-up at the screen
// point; 0 when none was picked.
std::uint32_t AskWireColourClass(HWND owner, POINT at) {
  UINT firstId = 1;
  HMENU menu = BuildWireColourMenu(&firstId);
  if (!menu) return 0;
  // TPM_RETURNCMD returns the chosen item's id, or 0 when the menu is dismissed.
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, owner, nullptr));
  DestroyMenu(menu);
  if (chosen < 1 || chosen > static_cast<UINT>(kWireColourCount)) return 0;
  // Ids count from 1, so item 1 gives kFirstWireColourClass and item 3 the class two above it.
  return chosen + kFirstWireColourClass - 1;
}

}  // namespace

NetItem* NearestWireItem(NetItem* items, std::int32_t x, std::int32_t y, std::uint32_t* distance) {
  NetItem* nearest = nullptr;
  std::uint32_t best = 0;
  for (NetItem* i = items; i; i = i->next) {
    if (i->kind != kNetItemWire) continue;
    const NetSegmentData& w = *SegmentOf(i);
    const std::uint32_t toSegment = PointToSegmentDistance(x, y, w.x1, w.y1, w.x2, w.y2);
    const auto width = static_cast<std::uint32_t>(WireWidth(i));
    // A distance of 12 to a wire of width 5 gives 7, a distance of 3 gives 0; the test keeps the
    // unsigned subtraction from wrapping.
    const std::uint32_t d = toSegment > width ? toSegment - width : 0;
    if (!nearest || d < best) nearest = i, best = d;
  }
  // Also 0 when there is no wire, so callers must test the returned item first.
  if (distance) *distance = best;
  return nearest;
}

int WireReachesIoPort(const NetItem* wire, const NetItem* items) {
  std::vector<const NetItem*> buses;
  for (const NetItem* i = items; i; i = i->next) {
    if (i->kind == kNetItemIoPort && IsPortEndOfWire(i, wire)) return 1;
    if (i->kind == kNetItemBus && ItemsTouch(wire, i)) buses.push_back(i);
  }
  // The buses the wire meets and every bus they reach, each looked at once.
  std::vector<const NetItem*> seen = buses;
  while (!buses.empty()) {
    const NetItem* bus = buses.back();
    buses.pop_back();
    for (const NetItem* i = items; i; i = i->next) {
      if (IsIoPortAt(i, bus)) return 1;
      if (i->kind != kNetItemBus || std::find(seen.begin(), seen.end(), i) != seen.end()) continue;
      if (!ItemsTouch(bus, i)) continue;
      // Marked when pushed, so buses touching in a ring cannot feed each other forever.
      seen.push_back(i);
      buses.push_back(i);
    }
  }
  return 0;
}

void ColourWireNet(const Tower* page, NetItem* items, NetItem* wire, std::uint32_t colourClass) {
  if (!wire) return;
  const std::uint32_t pageNumber = GetPageNumber(page);
  SchematicNetList list;
  SchematicNet* net = NewAutoNamedNet(pageNumber, &list);
  TraceWireNet(page, items, wire, net, &list);
  AddConsoleMessage(Log(), kNetHighlightLogKind, 0, 0, 0, kNetHighlightHeadingFlags,
                    "Net \"%s\" connects the following pins", net->name.c_str());
  // An auto-named net has no name to look up, so its traced wires are coloured without a pin list
  // or a visit to other pages.
  if (!(net->flags & kNetAutoNamed)) {
    // Copied because further traces may rename the net.
    const std::string name = net->name;
    TraceNamedLabels(page, items, name, net, &list);
    LogMembers(net, pageNumber);
    // Tested after the named pieces are traced, as the port may lie on one of those.
    if (IsIoPortNet(net, items)) ColourOtherPages(page, name, colourClass);
  }
  ColourVisitedWires(items, colourClass);
  FreeSchematicNetList(&list);
}

void HighlightSchematicNetAtCursor() {
  POINT screen{};
  GetCursorPos(&screen);
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  Tower* page = SelfOrAncestor(w->design, Type_Page);
  NetItem* items = page ? BuildNetItemList(page, 1) : nullptr;
  std::uint32_t distance = 0;
  NetItem* wire = NearestWireItem(items, w->Cursor.x, w->Cursor.y, &distance);
  if (wire) {
    // At zoom 50 the reach is 1000 world units: a distance of 999 passes, 1000 beeps. Zoom 0
    // counts as 1, and 64 bits keep the product from overflowing.
    const std::uint64_t reach = static_cast<std::uint64_t>(kNetHighlightReachPixels) * std::max(w->Zoom, 1u);
    if (distance >= reach) {
      MessageBeep(MB_ICONEXCLAMATION);
    } else if (const std::uint32_t colourClass = AskWireColourClass(static_cast<HWND>(w->Window), screen)) {
      ColourWireNet(page, items, wire, colourClass);
      // The colours are kept with the design: closing asks to save them.
      RecordDesignChange();
      if (w->Window) RedrawView(w->Window);
    }
  }
  FreeNetItems(items);
  ReleaseTower(&page);
}
