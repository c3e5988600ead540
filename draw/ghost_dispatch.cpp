// GhostEntity over working records, the per-kind wrappers, and the ghosts
// of the insertion array and of a placed symbol's contents.
#include <cstring>
#include <utility>

#include "draw/ghost_seams.h"
#include "draw/ghosts.h"
#include "edit/window_data.h"
#include "geometry/arcs.h"
#include "geometry/transform.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/seams.h"

namespace {

// Kinds whose type GhostEntity replaces with the answer of StoredCodeOfRecord, besides giving them
// the bend byte.
bool IsLineLike(std::uint16_t type) {
  switch (type) {
    case Type_Track: case Type_ThermalBreak: case Type_LinkedCut: case Type_StarEarthTrack:
    case Type_BoardOutlineLine: case Type_PlatedSlot: case Type_NonPlatedSlot:
      return true;
    default:
      return false;
  }
}

// Kinds that get the bend byte but keep their recordType. The polygon drawer reads it to choose
// which neighbour of the edited vertex is emphasised, the track drawer to find the corner between
// two legs.
bool TakesBendByte(std::uint16_t type) {
  switch (type) {
    case Type_Polygon: case Type_Plane: case Type_PlaneCutout: case Type_RoutedLine: case Type_Wire:
    case Type_Bus: case Type_PolygonKeepout: case Type_PolygonViaKeepout: case Type_PolygonPlacementKeepout:
    case Type_ComponentPlacementOutline: case Type_ComponentBodyOutline: case Type_PolygonWiringKeepout:
      return true;
    default:
      return false;
  }
}

// Replaces the low byte of the flags and keeps the rest: flags 0x1203 with a headerLayer of 5 give
// 0x1205.
std::uint32_t WithBendByte(std::uint32_t flags, const EntityRecord* record) {
  return (flags & ~0xFFu) | record->header.headerLayer;
}

}  // namespace

// The transform comes from the record's own header, so a caller that wants the ghost elsewhere
// must change that header first, as GhostInsertionArrayOffset does.
void GhostEntity(void* dc, const EntityRecord* record, std::uint32_t flags) {
  if (!record) {
    ShowMessage(nullptr, "Internal error - Graphic is NULL", "GhostEntity");
    return;
  }
  std::uint16_t type = record->header.recordType;
  if (IsLineLike(type)) {
    flags = WithBendByte(flags, record);
    type = StoredCodeOfRecord(*record);
  } else if (type == Type_Arc || type == Type_BoardOutlineArc) {
    // Only in kModePlacingSymbol does an arc fall through to GhostEntityData, which exchanges its
    // ends by the view flags; otherwise GhostArcItem exchanges them by headerLayer.
    const CurrentWindowData* w = ActiveWindowData;
    if (!w || w->EditMode != kModePlacingSymbol) {
      GhostArcItem(dc, record);
      return;
    }
  } else if (TakesBendByte(type)) {
    flags = WithBendByte(flags, record);
  }
  GhostEntityData(dc, type, record->payload, flags, &record->header.transform);
}

void GhostArcItem(void* dc, const EntityRecord* record) {
  if (!record) return;
  // The state bit, not recordType, decides whether the arc is ghosted as a board outline.
  const std::uint16_t type = (record->header.state & kStateOutlineArc) ? Type_BoardOutlineArc : Type_Arc;
  pl3::ArcLayout arc;
  std::memcpy(&arc, record->payload, sizeof arc);
  // Either of the two low bits exchanges the ends of the copy: a headerLayer of 2 does, 4 does
  // not. As this settles the byte's effect, GhostArcData is given flags of 0.
  if (record->header.headerLayer & 3) {
    std::swap(arc.startX, arc.endX);
    std::swap(arc.startY, arc.endY);
  }
  GhostArcData(dc, arc, 0, &record->header.transform, type);
}

// A null record draws nothing. The caller's transform is used and the one in the header ignored,
// unlike in GhostFilledPolygonItem.
void GhostThinLineItem(void* dc, const EntityRecord* record, const pl3::Transform* transform) {
  if (record) GhostThinLineData(dc, record->payload, transform);
}
void GhostThinArcItem(void* dc, const EntityRecord* record, const pl3::Transform* transform) {
  if (record) GhostThinArcData(dc, record->payload, transform);
}
void GhostCircleItem(void* dc, const EntityRecord* record, const pl3::Transform* transform) {
  if (record) GhostCircleData(dc, record->payload, transform);
}
void GhostHoleItem(void* dc, const EntityRecord* record, const pl3::Transform* transform) {
  if (record) GhostHoleData(dc, record->payload, transform);
}
void GhostPolygonItem(void* dc, const EntityRecord* record, const pl3::Transform* transform) {
  if (record) GhostPolygonData(dc, record->payload, record->header.headerLayer, transform);
}
void GhostFilledPolygonItem(void* dc, const EntityRecord* record) {
  if (record) GhostFilledPolygonData(dc, record->payload, &record->header.transform);
}
void GhostRectangleItem(void* dc, const EntityRecord* record, const pl3::Transform* transform) {
  if (record) GhostRectangleData(dc, record->payload, transform);
}

// Moves each record by changing its header for the length of one GhostEntity call. A null
// transform counts as identity, so that dx and dy alone apply.
void GhostInsertionArrayOffset(void* dc, const pl3::Transform* transform, std::int32_t dx, std::int32_t dy) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  pl3::Transform moved = transform ? *transform : pl3::kIdentityTransform;
  moved.tx += dx;
  moved.ty += dy;
  // Keeps the loop within kInsertionCapacity even if InsertionCount is larger.
  const std::uint32_t count = w->InsertionCount < kInsertionCapacity ? w->InsertionCount : kInsertionCapacity;
  for (std::uint32_t i = 0; i < count; ++i) {
    auto* record = static_cast<EntityRecord*>(w->Insertion[i]);
    if (!record) continue;
    // Without this saved copy the offset would stay in the working record and add up with each
    // redraw.
    const pl3::Transform own = record->header.transform;
    pl3::ComposeTransform(&record->header.transform, &moved);
    GhostEntity(dc, record, 0);
    record->header.transform = own;
  }
  DrawRatsnestLines(dc);
}
