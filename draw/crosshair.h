// The XOR crosshair of an editor view, the cursor kinds of the tools with
// their cursor resources, and the three window operations that sit with
// them (a new schematic window, the sub-net point lists, the designator
// display bits). MoveCrosshair and DrawCrosshair are declared in edit/engine_seams.h and
// SetEditCursor in objects/editor_seams.h, where the engine reaches them.
#pragma once
#include <cstdint>

#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "objects/editor_seams.h"
#include "platform/win_types.h"

// Edit modes in which no crosshair lines are drawn (the zoom modes and 55).
bool CrosshairHiddenInMode(std::uint8_t mode);

// DrawCrosshair (edit/engine_seams.h) toggles the crosshair lines at the
// record's position: a white one-pixel XOR pen, a horizontal line across the
// client area and a vertical one down it. Nothing in modes 35, 36, 37 and 55
// of the active window, or with style 1. Tests fake it, so it sits in
// draw/crosshair_draw.cpp, a file of its own.

// True when no lines are drawn for the record: a mode of
// CrosshairHiddenInMode in the active window, or style 1.
bool CrosshairSuppressed(const CrosshairRecord* record);
// Toggles the XOR lines through client point (x, y), whatever the mode.
void DrawCrosshairLines(HWND window, std::int32_t x, std::int32_t y);

// Takes the crosshair lines off the view (the mouse left it, the tool or the
// style changed): they are drawn once more at the record's position, which
// then lies outside the view, so that the next move only draws new lines.
void EraseCrosshair(HWND window, CrosshairRecord* record);
// The record's position while its lines are off the view.
inline constexpr pl3::Point kCrosshairOffView{-1, -1};
// 1 when the lines were taken off the view by EraseCrosshair and no move
// has drawn them since: SetEditCursor (objects/editor_seams.h) then leaves
// them off, and the next mouse move over the view draws them.
bool IsCrosshairOffView(const CrosshairRecord& record);

// The cursor resources of a kind: the name used with style 1 (target mark)
// and the one used with crosshair lines (null: no cursor image).
struct CursorNames {
  const char* withTarget;
  const char* withLines;
};
CursorNames CursorNamesOfKind(std::uint32_t kind);
// Loads the cursor of the record's kind and style into the active window's
// CursorHandle (null when the kind has no image with crosshair lines);
// returns it.
HCURSOR LoadEditCursor(const CrosshairRecord* record);

// Opens an MDI child of class "SCHEMATIC_CHILD" titled "Schematic Window",
// maximised when the active child is; returns it, or null.
HWND CreateSchematicWindow(void* parameter);

struct Tower;
// Deletes every Sub Net Points List Info (268) under every Sub Net Hier
// (269) of every net of the design.
void ClearSubNetPointLists(const Tower* design);
// Sets (on non-zero) or clears bits in the display word of the Designator
// Info of every symbol instance of the active window's design, each taken
// off the display list first and put back after.
void SetDesignatorInfoBits(std::uint16_t bits, int on);
