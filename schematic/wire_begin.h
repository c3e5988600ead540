// The start of a wire or bus: the tool chosen, and the working segment made
// at the first click (schematic/wire_begin.cpp); the two tools' entry points
// sit in files of their own, as tests fake the wire's.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

struct ButtonRecord;
struct EntityRecord;

// Selects the tool of the type (28 or 29) when no operation is in progress.
void SetLineTool(std::uint8_t type);
// The working segment of the type at the snapped click, the edit mode 'D'
// (wire) or 'E' (bus), its cursor and insertion type; 1, or 0 without a window.
int BeginLineSegment(HWND window, EntityRecord** slot, ButtonRecord* cursor, std::uint16_t type);
