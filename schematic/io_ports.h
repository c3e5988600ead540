// The names that reach an IO port and the text its locator shows: the walk
// from a port over wires (and the bus the port itself touches) that gathers
// the net names met on the way, the compact range text of those names
// ("CLK, D[0..3,5, 6,9]"), and the refresh of a page's IO-port locators.
// Also the contact test of two net items that every tracing walk uses.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/types.h"

struct NetItem;
struct Tower;

// 1 when the two net items touch, by the first item's kind: a label (3, 13)
// on a wire or bus or at another item's point; a port (9, 15) or a pin at a
// wire's or bus's end or at another item's point; a wire or bus touching
// another (ItemsTouch) or ending at a pin, port or label point, or carrying a
// net name. Any other first kind: 0.
int NetItemsInContact(const NetItem* item, const NetItem* other);

// Spot flags of an IO-port walk.
constexpr std::uint32_t kIoPortWireSpot = 0x1;
constexpr std::uint32_t kIoPortBusSpot = 0x2;

// The working record of an IO-port walk: the names met (no two equal without
// regard to case), the spot flags and the port the walk started from.
struct IoPortNameCollection {
  std::uint32_t spots = 0;
  const NetItem* port = nullptr;
  std::vector<std::string> names;
};

// Walks from the item over the list's unvisited items, marking what it
// visits: names touching the walk are gathered, wires are followed (not
// across a wire junction on a bus), a bus only when the starting port touches
// one. A second wire or bus at the starting port gives "IO Port touching
// multiple \"active\" spots" and is not followed. Works on an explicit stack.
void CollectIoPortNames(const NetItem* item, NetItem* items, IoPortNameCollection* collection);

// The names as range text: "NULL" for none; groups of one prefix joined by
// ", " ("A[1, 2]", "D[0..3,5, 6,9]", "D4"), a '~' closing a group whose
// prefix holds an odd number of them. A heap text of any length (the caller
// frees it).
char* FormatNetNameRanges(const IoPortNameCollection* collection);

// The text of the IO port(s) at (x, y) of the page; a heap text.
char* GetIoPortText(const Tower* page, std::int32_t x, std::int32_t y);

// The names an IO port placed at (x, y) of the design's page would gather, as
// range text: "" when no named net reaches the point (or the design is no
// page). A heap text, never null unless memory ran out; the caller frees it.
// The schematic window's answer to GetNetNameAtPoint.
char* IoPortNameAtPoint(const Tower* design, std::int32_t x, std::int32_t y);
