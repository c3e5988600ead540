// How a check shows what it found on the board: an info box (marker) of kind
// 1 over the offending items and a console line of kind 1 in the active
// design's log pane with the items' entities attached.
#pragma once
#include <cstdint>

#include "geometry/types.h"

struct ConsolePane;
struct DisplayItem;

// The console flags of a failure line that carries a board position: 257
// for the connection checks, 258 for the clearance and board checks.
constexpr std::uint32_t kFailureAtPosition = 257;
constexpr std::uint32_t kFailureAtPositionLine = 258;

// The log pane of the active window, or null.
ConsolePane* ActiveConsolePane();

// An info box of kind 1 with the marker text under the active design,
// holding the centre of each item's box, its label placed; then the console
// line (kind 1, the flags, at the position) with every item's entity
// attached. A null console text writes the marker text.
void MarkCheckFinding(const char* marker, const DisplayItem* const* items, int count, pl3::Point at,
                      std::uint32_t flags, const char* consoleText = nullptr);
