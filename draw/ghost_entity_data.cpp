// GhostEntityData's dispatch by type code. Tests fake it, so it sits in a
// file of its own and they link the rest of the ghosts (draw/ghost_dispatch.cpp).
#include <cstring>
#include <utility>

#include "draw/ghost_seams.h"
#include "draw/ghosts.h"
#include "edit/window_data.h"
#include "geometry/arcs.h"
#include "geometry/transform.h"
#include "objects/attribute_locators.h"
#include "objects/datums.h"
#include "objects/dimensioners.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/text_item_services.h"
#include "objects/type_codes.h"

namespace {

// The ghost state of a placed dimensioner: every point fixed, label included.
constexpr int kWholeConstruction = 3;

// DrawSpiral takes a whole record, so the bare payload is wrapped in one with the transform in its
// header; a null transform becomes identity.
void GhostSpiralPayload(void* dc, const void* payload, const pl3::Transform* transform) {
  static EntityRecord record;  // the user-interface thread alone ghosts
  record.header = {Type_Spiral, 0, 0, transform ? *transform : pl3::kIdentityTransform};
  // Payload bytes past kSpiralPayloadSize are not rewritten here. The next call overwrites the
  // same static record, so a pointer to it must not be kept.
  std::memcpy(record.payload, payload, kSpiralPayloadSize);
  DrawSpiral(dc, &record);
}

// Types 2 and 38 ghost a copy whose ends are exchanged when the item is
// mirrored relative to the view.
void GhostArcPayload(void* dc, std::uint16_t type, const void* payload, std::uint32_t flags,
                     const pl3::Transform* transform) {
  pl3::ArcLayout arc;
  std::memcpy(&arc, payload, sizeof arc);
  const CurrentWindowData* w = ActiveWindowData;
  // True when exactly one of the two flags is set; both set or both clear leave the ends alone.
  // The drawer behind GhostArcData then makes an exchange of its own, from kViewDrawOtherSide and
  // bit 0 of flags, so the two tests have to be changed with each other in mind.
  if (w && ((w->ViewFlags & kViewDrawOtherSide) != 0) != ((w->ViewFlags & kViewOtherSide) != 0)) {
    std::swap(arc.startX, arc.endX);
    std::swap(arc.startY, arc.endY);
    pl3::PrepareArcEnds(&arc);
  }
  GhostArcData(dc, arc, flags, transform, type);
}

}  // namespace

// Routes a bare payload to the drawer for its type. Only the track, arc and polygon drawers
// receive flags, and GhostEntity puts the bend byte there beforehand for the kinds that need it. A
// null dc or payload draws nothing, while a null transform is passed on as it is.
void GhostEntityData(void* dc, std::uint16_t type, const void* payload, std::uint32_t flags,
                     const pl3::Transform* transform) {
  if (!dc || !payload) return;
  switch (type) {
    case Type_Track: case Type_ThermalBreak: case Type_RoutedLine: case Type_LinkedCut:
    case Type_StarEarthTrack: case Type_PlatedSlot: case Type_NonPlatedSlot: case Type_BoardOutlineLine:
      // The real type goes along because the drawer varies by it: board outline lines get a fixed
      // width and colour, slots their own sizes, and linked cuts no quasi-track gap.
      GhostTrackData(dc, payload, flags, transform, type);
      break;
    case Type_Wire: case Type_Bus:
      // Passed as Type_Track, so that wires and buses are turned and drawn by the plain track
      // rules.
      GhostTrackData(dc, payload, flags, transform, Type_Track);
      break;
    case Type_Arc: case Type_BoardOutlineArc:
      GhostArcPayload(dc, type, payload, flags, transform);
      break;
    case Type_Circle: GhostCircleData(dc, payload, transform); break;
    case Type_Polygon: case Type_Plane: case Type_PlaneCutout: case Type_PolygonKeepout:
    case Type_PolygonViaKeepout: case Type_PolygonPlacementKeepout: case Type_ComponentPlacementOutline:
    case Type_ComponentBodyOutline: case Type_PolygonWiringKeepout:
      // With four points and vertex 0 being edited, a nonzero low byte in flags emphasises the
      // edge to vertex 3, a zero one the edge to vertex 1.
      GhostPolygonData(dc, payload, flags, transform);
      break;
    case Type_Text:
      RenderTextEntity(dc, static_cast<const TextPayload*>(payload), 0, transform);
      break;
    case Type_Rectangle: GhostRectangleData(dc, payload, transform); break;
    case Type_Hole: GhostHoleData(dc, payload, transform); break;
    case Type_Centroid: DrawCentroid(dc, payload, transform); break;
    case Type_Spiral: GhostSpiralPayload(dc, payload, transform); break;
    case Type_AttributeLocator:
      // Locators, both dimensioners and datums are drawn without the given transform, so moving it
      // does not move their ghosts.
      GhostLocatorRecord(dc, static_cast<const AttributeLocatorPayload*>(payload));
      break;
    case Type_AngleDimensioner:
      GhostAngleDimensioner(dc, static_cast<const DimensionerPayload*>(payload), kWholeConstruction);
      break;
    case Type_Dimensioner:
      GhostDimensioner(dc, static_cast<const DimensionerPayload*>(payload), kWholeConstruction);
      break;
    case Type_ThinLine: GhostThinLineData(dc, payload, transform); break;
    case Type_ThinArc: GhostThinArcData(dc, payload, transform); break;
    case Type_Datum: GhostDatum(dc, static_cast<const DatumPayload*>(payload)); break;
    // An unlisted type draws nothing and raises no message.
    default: break;
  }
}
