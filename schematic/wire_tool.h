// The wire (28) and bus (29) tools of a schematic window: the first click
// begins a working segment, each later click commits one leg of the route in
// the window's routing mode (its angle-assist byte: 0 any angle, 1
// orthogonal, else 45 degrees), and a wire that reaches a pin end or a net
// label ends the tool. SetWireTool, BeginInsertWire, SetBusTool,
// BeginInsertBus and CommitWireClick are declared in edit/key_command_seams.h.
#pragma once
#include <cstdint>

#include "geometry/types.h"

struct EntityRecord;

// Flag bits of the working segment's flag byte (its header layer byte).
constexpr std::uint8_t kWireVerticalFirst = 0x1;  // orthogonal routing: the vertical leg comes first
constexpr std::uint8_t kWireDiagonalFirst = 0x2;  // 45-degree routing: the diagonal leg comes first

// One click of the tool on the working segment in the slot: 1 with the box of
// the segment as it was before the click in `before`, or 0 when the click was
// refused (a click on the start point beeps). The segment is dropped and the
// tool ends when the route reaches a pin end or a net label.
int AcceptWireSegment(std::uint16_t type, EntityRecord** slot, pl3::Box* before);
// Adds the segment to the active window's page as a wire or bus with the
// record's size, layer and flags, with undo; 1, or 0 for a zero-length segment.
int CommitWireSegment(std::uint16_t type, const EntityRecord& segment);
// 1 when the point is exactly the end of a pin of a placed symbol of the
// active window's page, or the point of a Net Name (3) or Graphic Net Name
// (13) locator there.
int IsPinEndOrNetLabelAt(std::int32_t x, std::int32_t y);
