// "Highlight Net" of a schematic window: the wire nearest the cursor, the
// wire colour chosen from a pop-up, and that colour written into every wire
// of the wire's net on the page, and, when the net leaves the page through
// an IO port, into its continuation on every other page; the net's pins are
// listed in the window's log.
#pragma once
#include <cstdint>

struct NetItem;
struct Tower;

// Log lines: the heading (position 0, 0, page 0) and one per pin of a named net.
constexpr std::uint32_t kNetHighlightLogKind = 1;
constexpr std::uint32_t kNetHighlightHeadingFlags = 4;
constexpr std::uint32_t kNetHighlightPinFlags = 772;
// A cursor this many view pixels or more from every wire highlights nothing.
constexpr std::uint32_t kNetHighlightReachPixels = 20;

// The wire of the list nearest to (x, y), the first one on a tie; the
// distance (world units, to the segment less the wire's width, at least 0)
// in *distance. Null when the list has no wire.
NetItem* NearestWireItem(NetItem* items, std::int32_t x, std::int32_t y, std::uint32_t* distance);

// 1 when the wire touches an IO port (kind 9) of the list, at one of its
// ends or on a bus it touches or one reached from such a bus.
int WireReachesIoPort(const NetItem* wire, const NetItem* items);

// The colour class written into the wire's net: on the page of the list (its
// items fresh, none visited), and, for a named net that an IO port carries
// off the page, on each other page of the schematic where the name is an
// IO-port net too. The log gets the heading and the pins of a named net.
void ColourWireNet(const Tower* page, NetItem* items, NetItem* wire, std::uint32_t colourClass);

// The whole command on the active schematic window (its page, its cursor):
// beeps when no wire lies within reach, asks the colour, colours the net and
// redraws the window. What ShowSchematicNetAtCursor reaches in a schematic window.
void HighlightSchematicNetAtCursor();
