// What the frame and the drawing engine ask of the schematic editor, reached
// through handlers the schematic window class sets when it registers
// (RegisterSchematicWindowClass): a program that links the frame or the
// engine without the schematic's views still links, and until a schematic
// window class exists the commands beep and nothing extra is drawn.
#pragma once
#include <cstdint>

#include "geometry/types.h"
#include "platform/win_types.h"

struct Tower;

struct SchematicFrameHandlers {
  // The frame's rows 2405/2406 (RunSchematicEditorCommand, app/frame_operation_seams.h).
  int (*editorCommand)(UINT id, HWND child);
  // "Perform DRC..." and "Run Simulation" (GenerateNetlist, app/command_seams.h).
  void (*generateNetlist)(const Tower* schematic, std::uint32_t mode);
  // The pass after the box walk draws a page (DrawSchematicExtraItems, edit/box_walk_seams.h).
  void (*drawExtraItems)(const pl3::Box* box, const Tower* design, const pl3::Transform* transform,
                         std::uint8_t action);
  // "Highlight Net" at the cursor (ShowSchematicNetAtCursor, edit/engine_seams.h).
  void (*showNetAtCursor)();
  // The name an IO port placed at the point takes (GetNetNameAtPoint, objects/attribute_services.h).
  char* (*netNameAtPoint)(const Tower* design, std::int32_t x, std::int32_t y);
  // The Swap Pins tool's click (SchematicPinSwapAtCursor) and the pre-route
  // click (ModifyPreRoutes) of edit/picking_tool_seams.h, at a world point.
  int (*pinSwapAtClick)(HWND view, pl3::Point point);
  int (*modifyPreRoutes)(HWND view, pl3::Point point);
  // The net name at a page's point (GetLocatorNetName, objects/attribute_services.h).
  char* (*locatorNetName)(const Tower* design, std::int32_t x, std::int32_t y);
};
extern SchematicFrameHandlers SchematicHandlers;

// The connection marks pass (schematic/connection_marks_pass.cpp).
void DrawConnectionMarksPass(const pl3::Box* box, const Tower* design, const pl3::Transform* transform,
                             std::uint8_t action);
