// The nets of a schematic as a run builds them in memory to check them: the
// net list with its auto-name counter, each net with its members (one per
// package pin it reaches) and marker points, the operations that name, merge
// and prune nets, and the checks that mark problems on the pages (info boxes,
// report lines of the run's report window, log lines of kind 5).
//
// The connectivity tests of the builder work on a page's net items
// (schematic/net_nodes.h): labels, IO ports, pins, wires and buses.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "store/tower.h"

struct NamePairMap;
struct NetItem;

// One package pin of a net: who (designator, pin), two values the builder
// fills (the first is the placed pin's node for a pin on a page), the page
// and the position where it was met.
struct SchematicNetMember {
  std::string designator;
  std::string pin;
  std::uint32_t value1 = 0;
  std::uint32_t value2 = 0;
  OwnedTower page;  // null for members of global nets
  std::int32_t x = 0, y = 0;
};

// A marker point of a net: where a name conflict is shown.
struct NetMarkerPoint {
  std::int32_t x = 0, y = 0;
  OwnedTower page;
};

// Net flags.
constexpr std::uint32_t kNetAutoNamed = 0x1;
constexpr std::uint32_t kNetNameConflict = 0x2;
constexpr std::uint32_t kNetIoPort = 0x4;

struct SchematicNet {
  std::string name;
  std::uint32_t flags = 0;
  std::int32_t word = -1;  // filled by the builder
  std::vector<SchematicNetMember> members;
  std::vector<NetMarkerPoint> points;
  std::uint32_t owner = 0;
  SchematicNet* next = nullptr;
  std::uint32_t id = 0;  // the auto-name number it was made with
};

struct SchematicNetList {
  std::uint32_t nextNumber = 1;
  SchematicNet* first = nullptr;
  NamePairMap* preRoutes = nullptr;  // designator -> pairs of pins routed together
};

// ---- The list ------------------------------------------------------------------------

// A net "N%.6d" with the list's next number (flags 1, id that number) at the
// head of the list; the number goes up by one.
SchematicNet* NewAutoNamedNet(std::uint32_t owner, SchematicNetList* list);
// A net of the name (flags 0) at the head of the list.
SchematicNet* NewNamedNet(SchematicNetList* list, const char* name);
// Appends deep copies of the source's members (page Towers duplicated).
void AppendNetMembers(SchematicNet* target, const SchematicNet* source);
// Take the net out of the list and free it: UnlinkNet returns the net before
// it (null when it was the first), RemoveNet the list's new head.
SchematicNet* UnlinkNet(SchematicNet* net, SchematicNetList* list);
SchematicNet* RemoveNet(SchematicNet* net, SchematicNetList* list);
// The first net whose name equals the text without regard to case, or null.
SchematicNet* FindNetByName(const SchematicNetList* list, const char* name);
// In each net, drops a member whose designator and pin equal an earlier one's.
void RemoveDuplicateMembers(SchematicNetList* list);
// Renames the auto-named nets, in list order, "N000001", "N000002", ...
void RenumberAutoNets(SchematicNetList* list);
// Joins each later net of the same name and owner into the first (its
// members appended, the IO port flag carried over); the later one is freed.
void MergeSameNamedNets(SchematicNetList* list);
// Removes every auto-named net with at most one member; returns how many.
std::uint32_t RemoveWidows(SchematicNetList* list);
// Frees every net with its members and points, and the pre-route map.
void FreeSchematicNetList(SchematicNetList* list);
// 1 when the text holds any character of the set (null texts hold none).
int ContainsAnyChar(const char* text, const char* set);

// ---- Checks (schematic/net_checks.cpp) ----------------------------------------------

// Each returns 1 when it found a problem; CheckAllSymbolsPackaged returns 1
// when every placed symbol is packaged. Markers are info boxes of kind 1,
// log lines go to the active window's log (kind 5, flags 769; widows 770).
// One problem: an error marker over (x, y) on the page (none without a page)
// and its log line with the point and the page's number.
void ReportNetProblem(const Tower* page, std::int32_t x, std::int32_t y, const char* marker, const char* logText,
                      std::uint32_t flags);
int ReportNetNameConflicts(HWND report, const SchematicNetList* list);
int ReportDuplicateNets(const SchematicNetList* list);
int CheckAllSymbolsPackaged(const Tower* schematic);
int ReportUnmatchedPorts(HWND report, const SchematicNetList* list);
// Reports (when the active window's widow option is on) and removes every
// widow, so that the remaining auto-named nets are numbered without gaps.
int ReportWidows(HWND report, SchematicNetList* list);
// Removes a single-member net on a pin shared by several gates of its
// package (a supply pin shared by several gates is not a widow).
void DropSharedPinSingletons(const Tower* schematic, SchematicNetList* list);
// On each page, deletes a "Goes nowhere" marker that stands where an
// "Orphan" or "Widow" marker does.
void PruneGoesNowhereMarkers(const Tower* schematic);
// Numbers the error markers (kind 1) of every page by page, then label y,
// then label x, in their record 287.
void NumberDrcMarkers(const Tower* schematic);
constexpr std::uint16_t Type_DrcMarkerNumber = 287;
constexpr std::uint32_t kDrcMarkerKind = 1;
constexpr std::uint32_t kNetCheckLogKind = 5;
constexpr std::uint32_t kNetCheckLogFlags = 769;
constexpr std::uint32_t kWidowLogFlags = 770;

// ---- Connectivity of net items --------------------------------------------------------

// 1 when two wires (or a wire and a bus) share an end, or an end of one lies
// on the other (horizontal and vertical segments, ends inclusive).
int ItemsTouch(const NetItem* a, const NetItem* b);
// 1 when the item's point (a pin's end, either end of a wire or bus) is an
// end of the wire, or, for a net name, lies on the horizontal or vertical wire.
int ItemEndOnWire(const NetItem* wire, const NetItem* item);
// The contact test of a net's trace, for two items other than buses: two
// wires as ItemsTouch says, a wire and another item as ItemEndOnWire says,
// other items when they stand on one point.
int NetItemsTouch(const NetItem* a, const NetItem* b);
// The point of a pin or label item; false for wires and buses.
bool NetItemPoint(const NetItem* item, std::int32_t* x, std::int32_t* y);
// 1 when (x, y) is an end of the wire or bus item, or lies along it when it is
// horizontal or vertical.
int PointOnNetSegment(const NetItem* segment, std::int32_t x, std::int32_t y);
// 1 when the end the two wires share lies on a bus of the item list.
int WireEndOnBus(const NetItem* wire, const NetItem* other, const NetItem* items);

// A segment of FloodConnectSegments: its ends and its mark.
struct FloodSegment {
  std::int32_t x1, y1, x2, y2;
  std::int32_t marked;
};
// Marks every unmarked segment with an end at (x, y) and goes on from both its
// ends, in the order a depth-first walk would; a point that is an end of a
// blocker, or lies on a horizontal or vertical blocker, stops the flood there.
// Works on an explicit stack: chains of any length are safe.
void FloodConnectSegments(std::int32_t x, std::int32_t y, FloodSegment* segments, std::uint32_t count,
                          const FloodSegment* blockers, std::uint32_t blockerCount);
