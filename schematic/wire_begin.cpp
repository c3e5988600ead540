/*
 * Puts the active window into the state for drawing a wire or bus. SetLineTool records the chosen
 * type while the window is idle; BeginLineSegment then replaces the record in the caller's slot
 * with a new segment, switches the edit mode and cursor, and draws the ghost. The slot owns the
 * record from then on.
 */
#include "schematic/wire_begin.h"

#include "draw/ghosts.h"
#include "draw/grids.h"
#include "edit/edit_modes.h"
#include "edit/key_command_seams.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/colours.h"
#include "objects/editor_seams.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/selection_menus.h"
#include "objects/type_codes.h"
#include "platform/user.h"
#include "schematic/wire_begin.h"

namespace {

constexpr std::uint32_t kStateToolChosen = 0x40;
constexpr std::uint32_t kCursorWire = 27, kCursorBus = 28;

}  // namespace

void SetLineTool(std::uint8_t type) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->EditMode != Mode_Idle) return;
  w->StateFlags &= ~kStateToolChosen;
  w->InsertType = type;
  w->ClickState = 0;
}

int BeginLineSegment(HWND window, EntityRecord** slot, ButtonRecord* cursor, std::uint16_t type) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !slot || !cursor || !w->design) return 0;
  // Must run before the point is read, so that the segment starts at the snapped place.
  SnapDragPoint(window, cursor);
  const pl3::Point at = cursor->Cursor;
  // The slot keeps a stale pointer until the new record is stored below, so nothing between may
  // read it.
  delete *slot;
  EntityRecord* r = NewEntityRecord().release();
  InitialiseEntityRecord(r, type, &pl3::kIdentityTransform, static_cast<std::uint8_t>(GetTypeColour(type)));
  r->header.headerLayer = 0;  // the leg-order flags: horizontal first, straight leg first
  auto& l = r->as<LinePayload>();
  l.head.sizeFlags = kSizeByIndex;
  l.head.sizeIndex = GetCurrentSizeIndex(type, 0);
  // Both ends start on the click, giving a segment of zero length.
  l.x1 = l.x2 = at.x;
  l.y1 = l.y2 = at.y;
  ResolveEntitySizes(r->payload, type);
  *slot = r;
  w->EditMode = type == Type_Wire ? Mode_AddNewWire : Mode_AddNewBus;
  w->SubMode = 0;
  SetInsertionType(type);
  w->InsertType = static_cast<std::uint8_t>(type);
  SetEditCursor(type == Type_Wire ? kCursorWire : kCursorBus);
  HDC dc = GetDC(window);
  GhostEntity(dc, r, 0);
  ReleaseDC(window, dc);
  return 1;
}
