/*
 * Places a symbol's centroid marker, either at the mean of its pad centres in one command or by
 * hand in two steps. By hand, the marker follows the snapped cursor until its position is fixed;
 * after that, cursor moves turn its arrow about that point. Both ways work on the window's pending
 * centroid record, and the ghost on screen must match that record before each change, because XOR
 * drawing erases by repeating the same shape.
 */
#include "edit/centroids.h"

#include <cstdint>

#include "edit/drawn_item_accepts.h"
#include "edit/edit_modes.h"
#include "edit/insertion.h"
#include "edit/tool_commands.h"
#include "edit/window_data.h"
#include "draw/ghosts.h"
#include "objects/editor_seams.h"
#include "platform/user.h"
#include "geometry/transform.h"
#include "objects/design_walks.h"
#include "objects/entity_record.h"
#include "objects/frame_seams.h"
#include "objects/graphic_records.h"
#include "objects/pad_stacks.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/responder.h"
#include "store/tower.h"

namespace {

constexpr const char* kCaption = "Auto Place Centroid";
// The flag of a centroid placed from the pads.
constexpr std::uint16_t kCentroidFromPads = 0x4000;

// Reads the coordinate's 32 bits as unsigned, so -1 becomes 4294967295.
double Unsigned(std::int32_t v) { return static_cast<double>(static_cast<std::uint32_t>(v)); }

std::int32_t Truncated(double v) {
  // The 64-bit step holds results of 2^31 and above, which then wrap to negative: 3000000000.7
  // gives -1294967296. Fractions are dropped, not rounded.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(v)));
}

bool HasCentroid(const Tower* design) {
  Tower* centroids = GetChildTower(design, Type_Centroid);
  const bool found = centroids && FindNextEntity(centroids);
  ReleaseTower(&centroids);
  return found;
}

}  // namespace

// Averages offsets from the coordinate origin, then adds the origin back. With the origin at x
// 1000 and pads at 1010 and 1021, the offsets sum to 31, the mean is 15.5 and the result is 1015.
// On a 0 return the output point is untouched.
int CentroidFromPads(pl3::Point* centroid) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || !centroid) return 0;
  const pl3::Point origin = w->CoordinateOrigin;
  double sumX = 0, sumY = 0;
  std::uint32_t count = 0;
  Tower* pads = GetChildTower(w->design, Type_PadStackInstanceHier);
  while (pads && FindNextEntity(pads)) {
    pl3::Point centre{};
    // A pad without a centre counts in neither sum nor divisor; if no pad yields one, the message
    // below appears.
    if (!GetPadCentre(pads, &centre)) continue;
    sumX += Unsigned(centre.x) - Unsigned(origin.x);
    sumY += Unsigned(centre.y) - Unsigned(origin.y);
    ++count;
  }
  ReleaseTower(&pads);
  if (count == 0) {
    MessageBox(nullptr, "No pads have placed for this symbol - centroid position cannot be calculated.", kCaption,
               MB_OK);
    return 0;
  }
  *centroid = {Truncated(sumX / count + Unsigned(origin.x)), Truncated(sumY / count + Unsigned(origin.y))};
  return 1;
}

void AutoPlaceCentroid(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  if (HasCentroid(w->design)) {
    MessageBox(nullptr, "A centroid has already been placed for this symbol.", kCaption, MB_OK);
    return;
  }
  pl3::Point position{};
  if (!CentroidFromPads(&position) || w->EditMode != Mode_Idle) return;
  SetCentroidTool();
  HDC dc = GetViewDC(window);
  BeginInsertCentroid({window, dc}, &w->PendingRecord, &w->Button);
  ReleaseViewDC(window, dc);
  if (!w->PendingRecord) return;
  auto& c = w->PendingRecord->as<CentroidPayload>();
  c.position = position;
  // Up: (0, -2 x size) turned by the centroid's own transform.
  std::int32_t dx = 0, dy = -2 * static_cast<std::int32_t>(c.head.sizeIndex);
  pl3::Transform turn = c.head.transform;
  // The direction is an offset, not a place, so the transform's translation must not be added to
  // it.
  turn.tx = turn.ty = 0;
  pl3::TransformSignedPoint(&turn, dx, dy);
  c.direction = {dx, dy};
  AcceptCentroid(&w->PendingRecord);
  RecordDesignChange();
  RedrawView(window);
  Tower* centroids = GetChildTower(w->design, Type_Centroid);
  // The design held no centroid on entry, so the first one found now is the one just accepted.
  if (Entity* stored = centroids ? FindNextEntity(centroids) : nullptr) stored->flags |= kCentroidFromPads;
  ReleaseTower(&centroids);
}

namespace {

pl3::Point SnappedCursor(pl3::Point cursor) {
  SnapXY(&cursor.x, &cursor.y, 0);
  return cursor;
}

}  // namespace

// Returns 0 only for modes that are not the centroid's; 1 means the mode was handled, even if
// nothing was redrawn.
int UpdateCentroidGhost(std::uint8_t mode, HDC dc, EntityRecord* record, pl3::Point cursor) {
  if (mode != Mode_AddNewCentroid && mode != Mode_SetCentroidAngle && mode != Mode_AddNewCentroidB) return 0;
  if (!record || record->header.recordType != Type_Centroid) return 1;
  auto& c = record->as<CentroidPayload>();
  const pl3::Point at = SnappedCursor(cursor);
  if (mode == Mode_SetCentroidAngle) {
    const pl3::Point direction{at.x - c.position.x, at.y - c.position.y};
    if (direction.x == c.direction.x && direction.y == c.direction.y) return 1;
    // Erases with the old direction still in the record; changing it first would leave the old
    // arrow on screen.
    GhostEntity(dc, record, 0);
    c.direction = direction;
    GhostEntity(dc, record, 0);
    return 1;
  }
  if (at.x == c.position.x && at.y == c.position.y) return 1;
  GhostEntity(dc, record, 0);
  c.position = at;
  GhostEntity(dc, record, 0);
  return 1;
}

void FixCentroidPosition(HWND window, EntityRecord* record) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !record || record->header.recordType != Type_Centroid) return;
  auto& c = record->as<CentroidPayload>();
  const pl3::Point at = SnappedCursor(w->Cursor);
  HDC dc = GetDC(window);
  GhostEntity(dc, record, 0);
  c.position = at;
  // No direction yet: the next move gives it, and a click before one is refused.
  c.direction = {0, 0};
  // With a zero direction the marker is drawn as circle and cross alone, without an arrow.
  GhostEntity(dc, record, 0);
  ReleaseDC(window, dc);
  // From here the ghost update changes the direction, measured from the position just fixed.
  w->EditMode = Mode_SetCentroidAngle;
  UpdateStatusBar(window);
}
