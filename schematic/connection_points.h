// Where items meet on a schematic page, and the checks on those points and
// on the built net list: orphaned wire ends, pins and labels on buses,
// common pins, nets with one node, and the schematic's requested net merges.
// Problems are marked, reported and logged as the other net checks do
// (schematic/net_build.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/types.h"
#include "platform/win_types.h"

struct Tower;
struct SchematicNetList;

// One item at a point: its type code (20 locator, 26 pin, 28 wire, 29 bus),
// the locator kind for a locator (else 0), and the node of the item.
struct ConnectionItem {
  std::uint32_t type;
  std::uint32_t subKind;
  std::uint32_t entity;
  std::uint32_t spare[2];
};

// One distinct point of a page with what meets there. (The selection's own
// connection points, edit/selection.h, are another record.)
struct PageConnectionPoint {
  std::int32_t x, y;
  std::vector<ConnectionItem> items;
  PageConnectionPoint* next;
};

// The area a collection without one covers: 40 inches square from (0, 0).
constexpr std::int32_t kWholePageExtent = 1463040000;

// The points of the page's unselected items in the area (the whole page when
// null): label and port locators, wire ends, bus ends (with skipBuses, each
// bus joins instead every point on its span), the pins of symbols that stand
// for package pins. A point with a net-name label and no wire end gets every
// straight wire it lies on.
PageConnectionPoint* CollectConnectionPoints(const Tower* page, const pl3::Box* area, int skipBuses);
void FreePageConnectionPoints(PageConnectionPoint* points);

// Orphans (with the window's widows-and-orphans check on) and pins or labels
// touching a bus; 1 when a bus contact was reported.
int CheckBusContacts(HWND report, const Tower* schematic, const Tower* page);
// The orphans alone: a marker, a log line and a report line at every wire end
// of the page that meets nothing (for a page the run did not build).
void MarkOrphans(HWND report, const Tower* page);
// A pin (designator and pin, without regard to case) on more than one net
// that has other members, or on nets that all stand alone; 1 when reported.
int CheckCommonPins(HWND report, const SchematicNetList* list);
// Named nets with fewer than two members (global nets logged only, "@NC"
// left alone); 1 when one was reported.
int CheckOneNodeNets(HWND report, const SchematicNetList* list);

// One name of a merge group and what became of it.
enum NetMergeState : int { kMergeNameMissing = 0, kMergeNameFound = 1, kMergeNameSystem = 2 };
struct NetMergeName {
  std::string name;
  int state = kMergeNameMissing;
};
// Merges the nets of the other names into the net of the first: 1 when done
// or the first name is no net, 2 when a name is a generated net (the merge
// stops there).
int MergeNetGroup(SchematicNetList* list, NetMergeName* names, std::uint32_t count);
// The outcome line of one group: "Merge of \"A, B\" ok." and the like.
std::string NetMergeMessage(const std::vector<NetMergeName>& names, int result);
// Runs every merge group of the Schematic (11034 > 11035 > 11036); 1 when one failed.
int ApplyNetMerges(HWND report, const Tower* schematic, SchematicNetList* list);
// Dialog 1184 ("Nets:"), captioned by the caller, over the owner: the
// 1,024-byte text is offered and, on OK, replaced by the entry without its
// trailing "~"s (an empty entry is refused and the dialog stays). 1 on OK.
// Defined with the net name dialog (schematic/net_name_dialog.cpp).
int AskNetList(HWND owner, const char* caption, char* text);
// Fold nets of one name together: IO port nets, and nets of a global net name
// whose builder word agrees.
void MergeIoPortNets(SchematicNetList* list);
void MergeGlobalNets(const Tower* schematic, SchematicNetList* list);

// Items at a point, for tracing a net from it: a pin item whose end is the
// point or a wire through it; also a bus through it; a net-name or named
// IO port label at the point, a pin there or a wire through it.
struct NetItem;
int PinOrWireAtPoint(const NetItem* item, std::int32_t x, std::int32_t y);
int PinWireOrBusAtPoint(const NetItem* item, std::int32_t x, std::int32_t y);
int ConnectableAtPoint(const NetItem* item, std::int32_t x, std::int32_t y);

// ---- Connection marks -------------------------------------------------------------------

// What a point shows: a hot-spot square on a loose end (one net-carrying
// label, pin or wire alone) and on a pin at a bus; a junction dot where a
// bus meets other items, or where three or more items that are not labels meet.
enum ConnectionMarkKind : int { kNoConnectionMark = 0, kHotSpotMark = 1, kJunctionMark = 2, kBusJunctionMark = 3 };
ConnectionMarkKind ConnectionMarkOf(const PageConnectionPoint& point);
// The junction dot at a bus: 5 thou.
constexpr std::int32_t kBusJunctionDotSize = 182880;
// Draws the marks of the page's points in the area into the view's plane
// (raster SET, fill 24, both restored after): squares of half size Dots
// entry 0, dots of size Dots entry 1 of the active window's size table.
void DrawConnectionMarks(const pl3::Box* area, const Tower* page, int drawCode);
// A filled disc of the size at the point.
void DrawJunctionDot(int drawCode, pl3::Point at, std::int32_t size);
// The four one-pixel sides of the square (x - h, y - h) to (x + h, y + h);
// nothing while a new pin is being placed (edit mode 51).
void DrawHotSpotSquare(int drawCode, pl3::Point at, std::int32_t half);
