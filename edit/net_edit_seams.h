// What the editing engine calls of the board editor's net-editing tool while
// it runs (edit mode 111, the tool record of type 168 in the window's pending
// record). The tool fills the table when it starts (BeginNetEdit, pcb/), so
// that the engine links nothing of the board editor; an empty slot is passed
// over.
#pragma once
#include "geometry/types.h"
#include "platform/win_types.h"

struct ButtonRecord;
struct EntityRecord;

struct NetEditHandlers {
  // Draws the tool's ghost in XOR; drawing it again erases it.
  void (*ghost)(HDC dc, const EntityRecord* record) = nullptr;
  // The cursor moved: the end point snaps to the nearest named pad and the
  // ghost follows.
  void (*mouseMove)(HDC dc, EntityRecord* record, pl3::Point cursor) = nullptr;
  // The click: 1 when it was taken, 0 when no pad was under the cursor.
  int (*accept)(HDC dc, EntityRecord* record) = nullptr;
  // Starts the tool at the click with an operation (1 add, 3 remove, 4
  // rename): a click of the armed tool in an idle window starts it again.
  void (*begin)(ButtonRecord* click, int operation) = nullptr;
  // The operation the tool last started with (2: an add under way).
  int operation = 0;
};
// The one table (edit/net_edit_handlers.cpp).
extern NetEditHandlers NetEditTool;
