/*
 * Measures the gap between two DRC objects of any supported kind, with 0 for touching and NoGap
 * when the pair is not comparable. GetObjectGap chooses the measure by the first object's type.
 * Plain shapes are copied, placed in world coordinates and compared in ShapeGap's pair table,
 * while texts, spirals and pads are first broken into polygons, arcs or layer shapes that are
 * measured one by one, the least value winning. Transforms must be applied once: a part already
 * placed is passed on with an identity transform.
 */
#include "drc/item_gaps.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "draw/spiral_geometry.h"
#include "draw/text_render.h"
#include "drc/drc_objects.h"
#include "drc/object_gaps.h"
#include "geometry/arcs.h"
#include "geometry/record_view.h"
#include "geometry/transform.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "store/scratch_entity.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

using pl3::Transform;

// Room for the largest record measured: a glyph polygon (2,868 bytes) also
// holds a text (2,152) and a hole (604).
constexpr std::uint32_t kShapeRoom = kCollectedPolygonSize;

// A working copy of one shape in world coordinates with its layer span.
struct GapShape {
  std::uint16_t type = 0;
  std::uint8_t first = 0, last = 0;
  std::uint32_t size = 0;
  // Aligned so the raw record can be viewed as any of the layouts below. An accessor is meaningful
  // only when it fits the type field.
  alignas(8) std::uint8_t bytes[kShapeRoom] = {};

  const pl3::TrackLayout& track() const { return *reinterpret_cast<const pl3::TrackLayout*>(bytes); }
  const pl3::ArcLayout& arc() const { return *reinterpret_cast<const pl3::ArcLayout*>(bytes); }
  const pl3::CircleLayout& circle() const { return *reinterpret_cast<const pl3::CircleLayout*>(bytes); }
  const pl3::HoleLayout& hole() const { return *reinterpret_cast<const pl3::HoleLayout*>(bytes); }
  const pl3::RectangleLayout& rect() const { return *reinterpret_cast<const pl3::RectangleLayout*>(bytes); }
  PolygonRecord polygon() const { return {reinterpret_cast<const pl3::PolygonLayout*>(bytes), size}; }
};

bool IsTrackLike(std::uint16_t t) {
  return t == Type_Track || t == Type_ThermalBreak || t == Type_RoutedLine || t == Type_StarEarthTrack;
}
// Slots share the track layout but follow other layer rules in ShapeGap, so they are kept apart
// from IsTrackLike.
bool IsSlot(std::uint16_t t) { return t == Type_PlatedSlot || t == Type_NonPlatedSlot; }
bool IsPad(std::uint16_t t) { return t == Type_PadStackInstanceInfo || t == Type_PadStackInstanceHier; }

// The least stored size a record of the type is measured from.
std::uint32_t MinimumSize(std::uint16_t type) {
  if (IsTrackLike(type) || IsSlot(type)) return sizeof(pl3::TrackLayout);
  switch (type) {
    // An arc may be stored without the fields from startMajor on; the cleared buffer supplies
    // zeros for them.
    case Type_Arc: return offsetof(pl3::ArcLayout, startMajor);
    case Type_Circle: return sizeof(pl3::CircleLayout);
    case Type_Hole: return sizeof(pl3::HoleLayout);
    case Type_Rectangle: return sizeof(pl3::RectangleLayout);
    case Type_Polygon: return sizeof(pl3::PolygonLayout);
    // Zero marks a type that cannot be measured as a plain shape, and PrepareObject refuses it.
    default: return 0;
  }
}

Entity* ObjectEntity(const DRCObject& o) { return TowerEntity(DRCObjectTower(o)); }
// An object whose entity is gone has type 0, which no pair in the table accepts.
std::uint16_t ObjectType(const DRCObject& o) {
  const Entity* e = ObjectEntity(o);
  return e ? e->typeCode : 0;
}

// A null given transform counts as identity. The object's own transform is composed onto a copy,
// so the caller's stays unchanged.
Transform Compose(const Transform* given, const Transform& own) {
  Transform t = given ? *given : pl3::kIdentityTransform;
  pl3::ComposeTransform(&t, &own);
  return t;
}

// Places a copy already in `s` by the transform, after its sizes are resolved.
void PlaceShape(GapShape* s, const Transform& t) {
  ResolveEntitySizes(s->bytes, s->type);
  auto* b = s->bytes;
  if (IsTrackLike(s->type) || IsSlot(s->type)) {
    pl3::TransformLineSigned(reinterpret_cast<pl3::TrackLayout*>(b), &t);
  } else if (s->type == Type_Arc) {
    auto* arc = reinterpret_cast<pl3::ArcLayout*>(b);
    pl3::TransformArcSigned(arc, &t);
    // Comes after the transform, so that the prepared ends belong to the placed arc.
    pl3::PrepareArcEnds(arc);
  } else if (s->type == Type_Circle) {
    pl3::TransformCircleSigned(reinterpret_cast<pl3::CircleLayout*>(b), &t);
  } else if (s->type == Type_Hole) {
    pl3::TransformHoleSigned(reinterpret_cast<pl3::HoleLayout*>(b), &t);
  } else if (s->type == Type_Rectangle) {
    auto* r = reinterpret_cast<pl3::RectangleLayout*>(b);
    // The rectangle's stored transform works about its centre in record coordinates, so it has to
    // be applied before corners and centre are moved to the world.
    ApplyRectangleTransform(r);
    for (pl3::Point& c : r->corners) pl3::TransformSignedPoint(&t, c.x, c.y);
    pl3::TransformSignedPoint(&t, r->centreX, r->centreY);
  } else if (s->type == Type_Polygon) {
    pl3::TransformPolygonSigned(reinterpret_cast<pl3::PolygonLayout*>(b), &t);
  }
}

// Copies the object's record (within its payload and the room) and places
// it; false when the record is too short for its type.
bool PrepareObject(const DRCObject& o, const Transform* given, GapShape* s) {
  // The shape passed in must be freshly cleared, because only the bytes present in the payload are
  // copied and a short record would otherwise keep the tail of an earlier one. The stored record
  // itself is not changed.
  const Entity* e = ObjectEntity(o);
  if (!e) return false;
  s->type = e->typeCode;
  s->first = o.firstLayer;
  s->last = o.lastLayer;
  const std::uint32_t need = MinimumSize(s->type);
  if (need == 0 || e->payloadSize < need) return false;
  s->size = std::min(e->payloadSize, kShapeRoom);
  std::memcpy(s->bytes, EntityPayload(e), s->size);
  PlaceShape(s, Compose(given, o.transform));
  return true;
}

// Splits along the diagonal from corner 0 to corner 2. Corners (0,0), (10,0), (10,4), (0,4) give
// the triangles (0,0), (10,0), (10,4) and (0,0), (0,4), (10,4), which together cover the rectangle
// if the corners are in order around it.
void RectangleTriangles(const pl3::RectangleLayout& r, DrcTriangle out[2]) {
  const pl3::Point* c = r.corners;
  out[0] = {c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y};
  out[1] = {c[0].x, c[0].y, c[3].x, c[3].y, c[2].x, c[2].y};
}

std::uint32_t HoleRadius(const GapShape& s) { return static_cast<std::uint32_t>(s.hole().size2); }

// Made for shapes on a single layer, where first and last are equal; it compares the first layer
// of one with the last of the other.
bool SameLayer(const GapShape& a, const GapShape& b) { return a.first == b.last; }
// A track on layer 5 lies in the span of a hole from 1 to 32, but not in that of one from 1 to 4.
// Only the first layer of the single shape is looked at.
bool InSpan(const GapShape& one, const GapShape& span) { return one.first >= span.first && one.first <= span.last; }
bool OnCopper(const GapShape& s) { return s.first >= 1 && s.first <= 32; }

// A round (centre and radius) of a circle or hole shape.
struct Round {
  std::int32_t x, y;
  std::uint32_t r;
};
// For anything other than a circle the bytes are read as a hole, so callers must pass one of these
// two types.
Round RoundOf(const GapShape& s) {
  if (s.type == Type_Circle) return {s.circle().centreX, s.circle().centreY, static_cast<std::uint32_t>(s.circle().size)};
  return {s.hole().centreX, s.hole().centreY, HoleRadius(s)};
}

// The rectangle's two triangles against something, the lesser value; with
// stopAtTouch a 0 from the first triangle ends the search.
template <typename Measure>
std::uint32_t BothTriangles(const pl3::RectangleLayout& r, Measure measure, bool stopAtTouch) {
  DrcTriangle t[2];
  RectangleTriangles(r, t);
  const std::uint32_t first = measure(t[0]);
  if (stopAtTouch && first == 0) return 0;
  return std::min(first, measure(t[1]));
}

// A round or track-like second shape against a polygon or rectangle row.
std::uint32_t RoundToTrack(const GapShape& round, const GapShape& track) {
  // The second shape may also be a slot, since it is read through the same track layout. Callers
  // whose first object is the track pass the two in swapped order.
  const Round r = RoundOf(round);
  return PointToTrackGap(r.x, r.y, r.r, track.track());
}

// The pair table on two placed shapes; `a` is the first object.
std::uint32_t ShapeGap(const GapShape& a, const GapShape& b) {
  // One block per type of the first shape, each choosing by the type of the second. The layer rule
  // is tested before the geometry, so shapes on unrelated layers cost nothing and give NoGap.
  // Where a helper takes its arguments the other way round, a and b are swapped in the call; the
  // gap is the same either way.
  const std::uint16_t ta = a.type, tb = b.type;
  const bool bTrack = IsTrackLike(tb), bSlot = IsSlot(tb);
  if (IsTrackLike(ta)) {
    const pl3::TrackLayout& t = a.track();
    if (bTrack) return SameLayer(a, b) ? TrackToTrackGap(t, b.track()) : NoGap;
    if (bSlot) return OnCopper(a) ? TrackToTrackGap(t, b.track()) : NoGap;
    switch (tb) {
      case Type_Arc: return SameLayer(a, b) ? ArcToTrackGap(b.arc(), t) : NoGap;
      case Type_Circle: return SameLayer(a, b) ? RoundToTrack(b, a) : NoGap;
      // Passes Type_Track for all four track-like types, which share one layout.
      case Type_Polygon: return SameLayer(a, b) ? PolygonToEntityGap(b.polygon(), a.bytes, a.size, Type_Track) : NoGap;
      case Type_Rectangle:
        if (!SameLayer(a, b)) return NoGap;
        return BothTriangles(b.rect(), [&](const DrcTriangle& tri) { return TriangleToTrackGap(tri, t); }, false);
      // A hole may cross several layers, so the track must lie within its span rather than on one
      // equal layer.
      case Type_Hole: return InSpan(a, b) ? RoundToTrack(b, a) : NoGap;
      default: return NoGap;
    }
  }
  if (ta == Type_Arc) {
    const pl3::ArcLayout& arc = a.arc();
    if (bTrack) return SameLayer(a, b) ? ArcToTrackGap(arc, b.track()) : NoGap;
    if (bSlot) return ArcToTrackGap(arc, b.track());
    switch (tb) {
      case Type_Arc: return SameLayer(a, b) ? ArcToArcGap(arc, b.arc()) : NoGap;
      case Type_Circle:
        return SameLayer(a, b) ? PointToArcGap(b.circle().centreX, b.circle().centreY, b.circle().size, arc) : NoGap;
      case Type_Polygon: return SameLayer(a, b) ? PolygonToEntityGap(b.polygon(), a.bytes, a.size, Type_Arc) : NoGap;
      case Type_Rectangle:
        if (!SameLayer(a, b)) return NoGap;
        return BothTriangles(b.rect(), [&](const DrcTriangle& tri) { return TriangleToArcGap(tri, arc); }, false);
      case Type_Hole: {
        if (!InSpan(a, b)) return NoGap;
        const Round r = RoundOf(b);
        return PointToArcGap(r.x, r.y, r.r, arc);
      }
      default: return NoGap;
    }
  }
  if (ta == Type_Circle || ta == Type_Hole) {
    const bool hole = ta == Type_Hole;
    const Round r = RoundOf(a);
    // A circle needs the second on its layer; a hole needs it within its span
    // (another hole is always compared).
    const bool layered = hole ? (tb == Type_Hole || InSpan(b, a)) : SameLayer(a, b);
    if (bTrack) return layered ? PointToTrackGap(r.x, r.y, r.r, b.track()) : NoGap;
    // For a circle this pair has no layer condition. A hole needs the slot's first layer within
    // its own span.
    if (bSlot) return (!hole || InSpan(b, a)) ? PointToTrackGap(r.x, r.y, r.r, b.track()) : NoGap;
    switch (tb) {
      case Type_Arc: return layered ? PointToArcGap(r.x, r.y, r.r, b.arc()) : NoGap;
      case Type_Circle: {
        if (!layered) return NoGap;
        const Round o = RoundOf(b);
        return CircleToCircleGap(r.x, r.y, r.r, o.x, o.y, o.r);
      }
      case Type_Polygon:
        return layered ? PolygonToEntityGap(b.polygon(), a.bytes, a.size, ta) : NoGap;
      case Type_Rectangle:
        if (!layered) return NoGap;
        return BothTriangles(b.rect(), [&](const DrcTriangle& tri) { return PointToTriangleGap(tri, r.x, r.y, r.r); },
                             false);
      case Type_Hole: {
        // Here the roles depend on a: a circle must lie within the hole's span, while two holes
        // are compared whatever their spans.
        if (!hole && !InSpan(a, b)) return NoGap;
        const Round o = RoundOf(b);
        return CircleToCircleGap(r.x, r.y, r.r, o.x, o.y, o.r);
      }
      default: return NoGap;
    }
  }
  if (ta == Type_Rectangle) {
    const pl3::RectangleLayout& rect = a.rect();
    if (bTrack) {
      if (!SameLayer(a, b)) return NoGap;
      return BothTriangles(rect, [&](const DrcTriangle& tri) { return TriangleToTrackGap(tri, b.track()); }, true);
    }
    if (bSlot)
      return BothTriangles(rect, [&](const DrcTriangle& tri) { return TriangleToTrackGap(tri, b.track()); }, false);
    switch (tb) {
      case Type_Arc:
        if (!SameLayer(a, b)) return NoGap;
        return BothTriangles(rect, [&](const DrcTriangle& tri) { return TriangleToArcGap(tri, b.arc()); }, true);
      case Type_Circle:
      case Type_Hole: {
        // A circle sits on one layer and must share the rectangle's; a hole only has to pass
        // through it.
        if (tb == Type_Circle ? !SameLayer(a, b) : !InSpan(a, b)) return NoGap;
        const Round r = RoundOf(b);
        return BothTriangles(rect, [&](const DrcTriangle& tri) { return PointToTriangleGap(tri, r.x, r.y, r.r); },
                             false);
      }
      case Type_Polygon: return SameLayer(a, b) ? PolygonToRectangleDistance(b.polygon(), rect.corners) : NoGap;
      case Type_Rectangle: {
        if (!SameLayer(a, b)) return NoGap;
        DrcTriangle x[2], y[2];
        RectangleTriangles(rect, x);
        RectangleTriangles(b.rect(), y);
        std::uint32_t least = NoGap;
        for (const DrcTriangle& p : x)
          for (const DrcTriangle& q : y)
            least = std::min(least, TrianglePairDistance(&p.ax, &q.ax));
        return least;
      }
      default: return NoGap;
    }
  }
  if (ta == Type_Polygon) {
    const PolygonRecord poly = a.polygon();
    if (bTrack || tb == Type_Arc || tb == Type_Circle)
      return SameLayer(a, b) ? PolygonToEntityGap(poly, b.bytes, b.size, tb) : NoGap;
    if (bSlot) return PolygonToEntityGap(poly, b.bytes, b.size, tb);
    switch (tb) {
      case Type_Hole: return InSpan(a, b) ? PolygonToEntityGap(poly, b.bytes, b.size, tb) : NoGap;
      case Type_Polygon: return SameLayer(a, b) ? PolygonToPolygonDistance(poly, b.polygon()) : NoGap;
      case Type_Rectangle: return SameLayer(a, b) ? PolygonToRectangleDistance(poly, b.rect().corners) : NoGap;
      default: return NoGap;
    }
  }
  if (IsSlot(ta)) {
    const pl3::TrackLayout& slot = a.track();
    // A slot is not tied to one layer: a track, arc, circle, polygon or rectangle counts against
    // it when its first layer is from 1 to 32.
    if (bTrack) return OnCopper(b) ? TrackToTrackGap(slot, b.track()) : NoGap;
    if (bSlot) return TrackToTrackGap(slot, b.track());
    switch (tb) {
      case Type_Arc: return OnCopper(b) ? ArcToTrackGap(b.arc(), slot) : NoGap;
      case Type_Circle: return OnCopper(b) ? RoundToTrack(b, a) : NoGap;
      case Type_Polygon:
        return OnCopper(b) ? PolygonToEntityGap(b.polygon(), a.bytes, a.size,
                                                ta == Type_PlatedSlot ? Type_PlatedSlot : Type_Track)
                           : NoGap;
      case Type_Rectangle:
        if (!OnCopper(b)) return NoGap;
        return BothTriangles(b.rect(), [&](const DrcTriangle& tri) { return TriangleToTrackGap(tri, slot); }, false);
      case Type_Hole: return RoundToTrack(b, a);
      default: return NoGap;
    }
  }
  return NoGap;
}

}  // namespace

// The first object must be a plain shape. If the second is a text, spiral or pad, the call is
// turned round, transforms included, so that the composite one is broken up by its own measure.
// The rest is placed and goes through the pair table; a record that is too short gives NoGap.
std::uint32_t GetPlainShapeGap(const DRCObject& first, const DRCObject& second, const Transform* t1,
                               const Transform* t2) {
  const std::uint16_t tb = ObjectType(second);
  if (tb == Type_Text) return GetTextGap(second, first, t2, t1);
  if (tb == Type_Spiral) return GetSpiralGap(second, first, t2, t1);
  if (IsPad(tb)) return GetPadGap(second, first, t2, t1);
  static GapShape a, b;  // the checks run on one thread and never re-enter a plain measure
  // The static buffers still hold the shapes of the previous call, and PrepareObject relies on
  // cleared ones.
  a = GapShape{};
  b = GapShape{};
  if (!PrepareObject(first, t1, &a) || !PrepareObject(second, t2, &b)) return NoGap;
  return ShapeGap(a, b);
}

namespace {

// A temporary entity under the program's scratch root, deleted with the holder.
struct TemporaryEntity {
  // The measures take objects that refer to stored entities, so a shape that exists only in memory
  // has to be inserted for the time of the measure. tower stays null when there is no scratch
  // root, and callers test it before use. Copying is forbidden because the destructor deletes the
  // entity, which two holders would do twice.
  Tower* tower = nullptr;
  TemporaryEntity(const void* record, std::uint32_t size, std::uint16_t type) {
    if (Tower* root = GetTemporaryCopyRoot()) tower = InsertEntity(root, size, type, record);
  }
  ~TemporaryEntity() {
    if (tower) {
      DeleteEntity(tower);
      ReleaseTower(&tower);
    }
  }
  TemporaryEntity(const TemporaryEntity&) = delete;
  TemporaryEntity& operator=(const TemporaryEntity&) = delete;
};

// An object wrapping an entity for one measure.
DRCObject WrapObject(const Tower* tower, std::uint8_t layer) {
  // The object refers to the tower's node without owning it, so the entity must outlive the
  // measure. The transform is identity; a placement is passed separately.
  DRCObject o{};
  o.kind = kDRCObjectPad;
  o.tower = NodeRefOf(tower);
  o.firstLayer = o.lastLayer = layer;
  o.transform = pl3::kIdentityTransform;
  return o;
}

// ---- Pads -----------------------------------------------------------------------------

struct PadSource {
  OwnedTower definition;
  Transform placement = pl3::kIdentityTransform;  // the pad's 116
  Transform instance = pl3::kIdentityTransform;   // the symbol instance's
  Transform definitionInfo = pl3::kIdentityTransform;  // the 118's
  bool padOtherSide = false;
  bool instanceOtherSide = false;
  bool surfaceMount = false;
};

Transform ReadTransformAt(const std::uint8_t* p, std::uint32_t offset) {
  Transform t;
  std::memcpy(&t, p + offset, sizeof t);
  return t;
}

// Finds the pad's pad-stack definition and how it is placed; false (with the
// message) when its stack cannot be resolved.
bool ResolvePad(const DRCObject& pad, PadSource* out) {
  const Tower* tower = DRCObjectTower(pad);
  const Entity* e = TowerEntity(tower);
  if (!e) return false;
  OwnedTower hier;
  const Tower* padTower = tower;
  // An instance info is only a reference to a pad of a symbol definition. The side bit, placement
  // and stack are read from that pad, whose tower is owned by hier until the function returns.
  if (e->typeCode == Type_PadStackInstanceInfo) {
    hier.reset(FindDefinitionPadStackInstance(tower));
    padTower = hier.get();
  }
  const std::uint8_t* info =
      padTower ? ChildPayloadOfAtLeast(padTower, Type_PadStackInfo, sizeof(PadStackInfoRecord)) : nullptr;
  if (info) out->definition.reset(GetPadStackDef(padTower));
  if (!info || !out->definition) {
    ShowAndLogError(nullptr, "Unable to retrieve pad stack def", "GetPadGap", 1);
    return false;
  }
  out->padOtherSide = (ReadU16(info, 0) & kPadStackOtherSide) != 0;
  out->placement = ReadTransformAt(info, 12);
  // Only an object with a pad reference has a symbol instance around it; for others the instance
  // transform stays identity and its side bit false.
  if (const DRCPadRef* ref = DRCObjectPadRef(pad)) {
    out->instance = ref->instance;
    if (const auto* sii = NodeAt<std::uint8_t>(ref->symbolInstanceInfo))
      out->instanceOtherSide = (ReadU32(sii, 0) & kSymbolInstanceOtherSide) != 0;
  }
  // Without a definition info record the pad counts as through-hole with an identity transform;
  // this is not an error.
  if (const std::uint8_t* di = ChildPayloadOfAtLeast(out->definition.get(), Type_PadStackDefinitionInfo, 28)) {
    out->surfaceMount = (di[0] & 1) != 0;
    out->definitionInfo = ReadTransformAt(di, 4);
  }
  return true;
}

// The layer a pad-stack layer entry stands on for this pad, and whether the
// pad's mirrorings turned it over. Code 2 (inner layers) keeps 2.
std::uint8_t EffectiveLayer(const PadSource& pad, std::uint8_t layer, bool* flipped) {
  *flipped = false;
  // Only the outer layers 1 and 32 change sides. Each of the two side flags mirrors the layer and
  // toggles flipped, so a pad turned over in a symbol that is itself turned over ends with flipped
  // false.
  if (layer != 1 && layer != 32) return layer;
  if (pad.padOtherSide) {
    layer = GetMirrorLayer(layer);
    *flipped = !*flipped;
  }
  if (pad.instanceOtherSide) {
    layer = GetMirrorLayer(layer);
    *flipped = !*flipped;
  }
  return layer;
}

bool IsCopperLayerCode(std::uint8_t layer) { return layer == 1 || layer == 32 || layer == 2; }

// Type_Hole is not in the list, so ForEachLayerShape leaves out holes found among the shapes of a
// layer.
bool IsPadShapeType(std::uint16_t t) {
  return IsTrackLike(t) || IsSlot(t) || t == Type_Arc || t == Type_Circle || t == Type_Polygon || t == Type_Rectangle;
}

// Whether a layer entry of the pad applies against an object on `layer`;
// gives the entry's effective layer.
bool EntryApplies(const PadSource& pad, const std::uint8_t* entry, std::uint8_t layer, std::uint8_t* effective,
                  bool* flipped) {
  const std::uint8_t code = entry[4];
  if (!IsCopperLayerCode(code)) return false;
  *effective = code == 2 ? layer : EffectiveLayer(pad, code, flipped);
  if (code == 2) *flipped = false;
  // A surface-mount pad has copper on one outer layer, so an entry standing elsewhere is dropped
  // before the inner-layer flag is looked at.
  if (pad.surfaceMount && *effective != layer) return false;
  // With the flag set, the entry stands for the layers between the outer two: an object on layer 5
  // is measured against it, one on layer 1 or 32 is not.
  if (entry[6] & kPadLayerAllInner) return layer != 1 && layer != 32;
  return layer == *effective;
}

// Calls measure(shapeObject, composedTransform) for each shape of a layer
// entry; arcs are measured through a copy, turned over when flipped.
template <typename Measure>
std::uint32_t ForEachLayerShape(const Tower* entry, const Transform& composed, std::uint8_t layer, bool flipped,
                                Measure measure) {
  std::uint32_t least = NoGap;
  // The shapes are children of the entity the entry points to, not of the entry itself. A missing
  // target leaves the result at NoGap.
  OwnedTower shape(GetInfoTargetTower(entry, nullptr));
  Tower* children = shape ? GetAllChildrenTower(shape.get()) : nullptr;
  while (children && FindNextEntity(children)) {
    Entity* e = TowerEntity(children);
    if (!IsPadShapeType(e->typeCode)) continue;
    // The measure gets its own duplicate of the tower, fixed on the current child, while children
    // goes on walking.
    OwnedTower pinned(DuplicateTower(children));
    LastLevel(pinned.get()).flags = kLevelLast | kLevelPositioned;
    // An arc is measured through a copy, so that the stored record stays as it is when the ends
    // are exchanged. One stored shorter than the full layout takes the ordinary path below.
    if (e->typeCode == Type_Arc && e->payloadSize >= sizeof(pl3::ArcLayout)) {
      pl3::ArcLayout copy;
      std::memcpy(&copy, EntityPayload(e), sizeof copy);
      if (flipped) {
        // Mirroring reverses the direction in which an arc runs, so its ends are exchanged to keep
        // the same part of the circle.
        std::swap(copy.startX, copy.endX);
        std::swap(copy.startY, copy.endY);
      }
      TemporaryEntity arc(&copy, sizeof copy, Type_Arc);
      if (!arc.tower) continue;
      least = std::min(least, measure(WrapObject(arc.tower, layer), composed));
    } else {
      least = std::min(least, measure(WrapObject(pinned.get(), layer), composed));
    }
  }
  ReleaseTower(&children);
  return least;
}

// The transform of a pad's layer shapes: the entry's, the definition info's
// (when asked), the placement, the instance's, the caller's, the object's.
Transform PadShapeTransform(const PadSource& pad, const std::uint8_t* entry, bool withDefinitionInfo,
                            const Transform* caller, const Transform& object) {
  // The order goes outwards from the shape: the layer entry, the pad in its symbol, the symbol in
  // the design, then the caller and the object. Composing does not commute, so exchanging two
  // steps would move any pad that is both turned and shifted.
  Transform t = ReadTransformAt(entry, 20);
  if (withDefinitionInfo) pl3::ComposeTransform(&t, &pad.definitionInfo);
  pl3::ComposeTransform(&t, &pad.placement);
  pl3::ComposeTransform(&t, &pad.instance);
  if (caller) pl3::ComposeTransform(&t, caller);
  pl3::ComposeTransform(&t, &object);
  return t;
}

// The least measure(shape, transform) over the shapes of the pad's layer
// entries that apply against something on `layer` (only the first such
// entry when asked); NoGap when the pad cannot be resolved, and for a
// surface-mount pad against an inner layer.
template <typename Measure>
std::uint32_t PadLayersGap(const DRCObject& pad, std::uint8_t layer, const Transform* t, bool firstEntryOnly,
                           Measure measure) {
  PadSource source;
  if (!ResolvePad(pad, &source)) return NoGap;
  // Leaves before the entries are walked, as no copper of such a pad is on an inner layer.
  if (source.surfaceMount && layer != 1 && layer != 32) return NoGap;
  std::uint32_t least = NoGap;
  Tower* entries = GetChildTower(source.definition.get(), Type_PadStackLayerInfo);
  while (entries && FindNextEntity(entries)) {
    const std::uint8_t* entry = PayloadOfAtLeast(TowerEntity(entries), sizeof(PadStackLayerRecord));
    std::uint8_t effective = 0;
    bool flipped = false;
    if (!entry || !EntryApplies(source, entry, layer, &effective, &flipped)) continue;
    // The result already includes the caller's transform and the pad's own, so measure must not
    // apply either again.
    const Transform composed = PadShapeTransform(source, entry, false, t, pad.transform);
    least = std::min(least, ForEachLayerShape(entries, composed, effective, flipped, measure));
    if (firstEntryOnly) break;
  }
  ReleaseTower(&entries);
  return least;
}

// ---- Spirals ---------------------------------------------------------------------------

struct SpiralArcs {
  pl3::ArcLayout base;
  Transform placed;
  std::vector<pl3::ArcLayout> arcs;
};

void CollectQuarter(const SpiralQuarter& q, void* context) {
  // Called once per quarter by ForEachSpiralQuarter, with the SpiralArcs being filled as its
  // context.
  auto* s = static_cast<SpiralArcs*>(context);
  // A quarter whose ends coincide has no length and is dropped.
  if (q.from.x == q.to.x && q.from.y == q.to.y) return;
  pl3::ArcLayout arc = SpiralQuarterArc(q, s->base);
  // The arcs are collected in world coordinates with their ends prepared, ready for ArcToArcGap
  // without another transform.
  pl3::TransformArcSigned(&arc, &s->placed);
  pl3::PrepareArcEnds(&arc);
  s->arcs.push_back(arc);
}

// The quarter arcs of a spiral record placed by the transform; none for a
// record shorter than a spiral.
std::vector<pl3::ArcLayout> SpiralQuarterArcs(const void* record, std::uint32_t size, const Transform& placed) {
  if (!record || size < sizeof(SpiralPayload)) return {};
  SpiralPayload spiral;
  std::memcpy(&spiral, record, sizeof spiral);
  // Works on a local copy, so the stored spiral is not altered.
  PrepareSpiralForDrawing(&spiral);
  SpiralArcs s{};
  s.base.head = spiral.head;
  // The placement is applied to each quarter from s.placed, and the width is set to the drawn
  // width below, so the head carries no transform or size flags of its own that could be applied a
  // second time.
  s.base.head.transform = pl3::kIdentityTransform;
  s.base.head.sizeFlags = 0;
  s.base.width = SpiralDrawnWidth(spiral);
  s.placed = placed;
  ForEachSpiralQuarter(spiral, &CollectQuarter, &s);
  // The vector is a member of s, so it would be copied without the move.
  return std::move(s.arcs);
}

}  // namespace

void ApplyRectangleTransform(pl3::RectangleLayout* r) {
  const Transform& t = r->head.transform;
  // An all-zero matrix would pull the four corners onto the centre, so it is taken to mean that
  // none is stored.
  if (t.a == 0 && t.b == 0 && t.c == 0 && t.d == 0) return;  // no transform stored
  for (pl3::Point& c : r->corners) {
    // Coordinates wrap modulo 2^32, as a damaged record may ask.
    auto wrap = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
    std::int32_t dx = wrap(static_cast<std::uint32_t>(c.x) - static_cast<std::uint32_t>(r->centreX));
    std::int32_t dy = wrap(static_cast<std::uint32_t>(c.y) - static_cast<std::uint32_t>(r->centreY));
    // Only the offset from the centre is transformed. With centre (100,100), corner (110,100) and
    // a half turn, the offset (10,0) becomes (-10,0) and the corner lands on (90,100).
    pl3::TransformVector(&t, dx, dy);
    c = {wrap(static_cast<std::uint32_t>(r->centreX) + static_cast<std::uint32_t>(dx)),
         wrap(static_cast<std::uint32_t>(r->centreY) + static_cast<std::uint32_t>(dy))};
  }
}

// Renders the text into polygons without a device context and measures each as if it were a copper
// object. A payload that ends before the first character gives NoGap, and so does a text that
// yields no polygon.
std::uint32_t GetTextGap(const DRCObject& text, const DRCObject& second, const Transform* t1, const Transform* t2) {
  const Entity* e = ObjectEntity(text);
  if (!e || e->payloadSize <= offsetof(TextPayload, text)) return NoGap;
  // The extra zero byte ends a text that fills the whole room.
  alignas(8) std::uint8_t copy[kTextRoom + 1] = {};
  std::memcpy(copy, EntityPayload(e), std::min(e->payloadSize, kTextRoom));
  const std::uint8_t layer = copy[0];
  const Transform placed = Compose(t1, text.transform);
  // The collected polygons are shared by all rendering, so leftovers must go first or they would
  // be measured as part of this text.
  FreeCollectedTextPolygons();
  RenderTextEntity(nullptr, reinterpret_cast<const TextPayload*>(copy), 10, &placed);
  // Kept apart: measuring a stroke may render another text.
  std::vector<std::uint8_t> strokes(CollectedTextPolygons.records,
                                    CollectedTextPolygons.records + std::size_t{CollectedTextPolygons.count} *
                                                                        kCollectedPolygonSize);
  FreeCollectedTextPolygons();
  std::uint32_t least = NoGap;
  for (std::size_t at = 0; at + kCollectedPolygonSize <= strokes.size(); at += kCollectedPolygonSize) {
    TemporaryEntity stroke(strokes.data() + at, kCollectedPolygonSize, Type_Polygon);
    if (!stroke.tower) continue;
    DRCObject o = WrapObject(stroke.tower, layer);
    o.kind = kDRCObjectCopper;
    // The strokes were rendered through placed, which already holds t1 and the text's transform;
    // only the second object still needs its own.
    least = std::min(least, GetObjectGap(o, second, &pl3::kIdentityTransform, t2));
  }
  return least;
}

std::uint32_t GetSpiralGap(const DRCObject& spiral, const DRCObject& second, const Transform* t1,
                           const Transform* t2) {
  return WalkSpiralGap(spiral, second, t1, t2);
}

std::uint32_t WalkSpiralGap(const DRCObject& spiral, const DRCObject& second, const Transform* t1,
                            const Transform* t2) {
  const Entity* e = ObjectEntity(spiral);
  if (!e) return NoGap;
  std::uint32_t least = NoGap;
  // t1 and the spiral's own transform go into the quarters here, so that only t2 is left for the
  // second object.
  for (const pl3::ArcLayout& arc : SpiralQuarterArcs(EntityPayload(e), e->payloadSize, Compose(t1, spiral.transform)))
    least = std::min(least, GetArcRecordGap(arc, second, t2));
  return least;
}

std::uint32_t WalkSpiralArcGap(const void* record, std::uint32_t size, const pl3::ArcLayout& arc,
                               const Transform* t) {
  std::uint32_t least = NoGap;
  for (const pl3::ArcLayout& quarter : SpiralQuarterArcs(record, size, t ? *t : pl3::kIdentityTransform)) {
    least = std::min(least, ArcToArcGap(quarter, arc));
    // Nothing can be less than 0, so the first touching quarter ends the walk.
    if (least == 0) break;
  }
  return least;
}

std::uint32_t GetSpiralToArcGap(const DRCObject& spiral, const pl3::ArcLayout& arc, const Transform* t) {
  const Entity* e = ObjectEntity(spiral);
  if (!e) return NoGap;
  // WalkSpiralArcGap knows nothing of the object, so its transform is composed with the caller's
  // here.
  const Transform placed = Compose(t, spiral.transform);
  return WalkSpiralArcGap(EntityPayload(e), e->payloadSize, arc, &placed);
}

// The arc must already be in world coordinates with its ends prepared; t belongs to the second
// object alone. Texts, spirals and pads go to their own measures, the rest through the pair table.
std::uint32_t GetArcRecordGap(const pl3::ArcLayout& arc, const DRCObject& second, const Transform* t) {
  const std::uint16_t tb = ObjectType(second);
  if (tb == Type_Text) {
    // GetTextGap needs an object with a stored entity, so the bare arc is inserted for the length
    // of the call.
    TemporaryEntity entity(&arc, sizeof arc, Type_Arc);
    if (!entity.tower) return NoGap;
    const DRCObject o = WrapObject(entity.tower, arc.head.layer);
    return GetTextGap(second, o, t, &pl3::kIdentityTransform);
  }
  if (tb == Type_Spiral) return GetSpiralToArcGap(second, arc, t);
  if (IsPad(tb)) return GetArcRecordToPadGap(arc, second, t);
  // Reached again for each shape of a pad, but the pad branch above returns before these buffers
  // are filled, so no outer call still depends on them.
  static GapShape a, b;
  a = GapShape{};
  b = GapShape{};
  if (!PrepareObject(second, t, &b)) return NoGap;
  // The arc is copied in by hand rather than by PrepareObject, which would place it a second time.
  a.type = Type_Arc;
  a.first = a.last = arc.head.layer;
  a.size = sizeof arc;
  std::memcpy(a.bytes, &arc, sizeof arc);
  if (IsSlot(tb)) return a.first == b.last ? ArcToTrackGap(arc, b.track()) : NoGap;
  return ShapeGap(a, b);
}

std::uint32_t GetArcRecordToPadGap(const pl3::ArcLayout& arc, const DRCObject& pad, const Transform* t) {
  return PadLayersGap(pad, arc.head.layer, t, true, [&](const DRCObject& shape, const Transform& c) {
    DRCObject placed = shape;
    // GetArcRecordGap composes its transform argument with the object's own, so the placement goes
    // into a copy of the object and the argument is identity.
    placed.transform = c;
    return GetArcRecordGap(arc, placed, &pl3::kIdentityTransform);
  });
}

std::uint32_t GetPadGap(const DRCObject& pad, const DRCObject& second, const Transform* t1, const Transform* t2) {
  const std::uint16_t tb = ObjectType(second);
  if (IsPad(tb)) return GetPadToPadGap(pad, second, t1, t2);
  // The spiral is broken up first; its arcs then come back to this pad through
  // GetArcRecordToPadGap.
  if (tb == Type_Spiral) return GetSpiralGap(second, pad, t2, t1);
  // Only entries that apply on the second object's first layer are measured. The composed
  // transform takes the place of t1, and GetObjectGap chooses again by the type of the pad shape.
  return PadLayersGap(pad, second.firstLayer, t1, false, [&](const DRCObject& shape, const Transform& c) {
    return GetObjectGap(shape, second, &c, t2);
  });
}

// Pairs each copper entry of the first pad with the first entry of the second that stands on the
// same layer once the mirrorings are applied, then measures every shape of one against every shape
// of the other. Entries without a partner add nothing, so pads with no common layer give NoGap.
std::uint32_t GetPadToPadGap(const DRCObject& first, const DRCObject& second, const Transform* t1,
                             const Transform* t2) {
  PadSource a, b;
  if (!ResolvePad(first, &a) || !ResolvePad(second, &b)) return NoGap;
  std::uint32_t least = NoGap;
  Tower* entries = GetChildTower(a.definition.get(), Type_PadStackLayerInfo);
  while (entries && FindNextEntity(entries)) {
    const std::uint8_t* entry = PayloadOfAtLeast(TowerEntity(entries), sizeof(PadStackLayerRecord));
    if (!entry || !IsCopperLayerCode(entry[4])) continue;
    bool flippedA = false, flippedB = false;
    const std::uint8_t layer = EffectiveLayer(a, entry[4], &flippedA);
    Tower* other = GetChildTower(b.definition.get(), Type_PadStackLayerInfo);
    const std::uint8_t* match = nullptr;
    // The loop stops with other still standing on the matching entry, and flippedB holding that
    // entry's value; both are used below, so other may be released only after the measuring.
    while (!match && other && FindNextEntity(other)) {
      const std::uint8_t* o = PayloadOfAtLeast(TowerEntity(other), sizeof(PadStackLayerRecord));
      if (o && IsCopperLayerCode(o[4]) && EffectiveLayer(b, o[4], &flippedB) == layer) match = o;
    }
    if (match) {
      const Transform ca = PadShapeTransform(a, entry, true, t1, first.transform);
      const Transform cb = PadShapeTransform(b, match, true, t2, second.transform);
      least = std::min(least, ForEachLayerShape(entries, ca, layer, flippedA, [&](const DRCObject& sa, const Transform& ta) {
        return ForEachLayerShape(other, cb, layer, flippedB, [&](const DRCObject& sb, const Transform& tb) {
          return GetObjectGap(sa, sb, &ta, &tb);
        });
      }));
    }
    ReleaseTower(&other);
  }
  ReleaseTower(&entries);
  return least;
}

// The common entry point, which the composite measures call again for each of their parts. The
// recursion ends because a text, spiral or pad is replaced by simpler shapes at each step.
std::uint32_t GetObjectGap(const DRCObject& first, const DRCObject& second, const Transform* t1,
                           const Transform* t2) {
  switch (ObjectType(first)) {
    case Type_Track:
    case Type_ThermalBreak:
    case Type_RoutedLine:
    case Type_StarEarthTrack: return GetTrackGap(first, second, t1, t2);
    case Type_Arc: return GetArcGap(first, second, t1, t2);
    case Type_Circle: return GetCircleGap(first, second, t1, t2);
    case Type_Polygon: return GetPolygonGap(first, second, t1, t2);
    case Type_Text: return GetTextGap(first, second, t1, t2);
    case Type_Rectangle: return GetRectangleGap(first, second, t1, t2);
    case Type_Hole: return GetHoleGap(first, second, t1, t2);
    case Type_Spiral: return GetSpiralGap(first, second, t1, t2);
    case Type_PlatedSlot: return GetPlatedSlotGap(first, second, t1, t2);
    case Type_NonPlatedSlot: return GetNonPlatedSlotGap(first, second, t1, t2);
    case Type_PadStackInstanceInfo:
    case Type_PadStackInstanceHier: return GetPadGap(first, second, t1, t2);
    default:
      // Also reached when the object's entity is gone, as its type is then 0. The value returned
      // is the largest 32-bit one, so it cannot be mistaken for touching.
      ShowMessage(nullptr, "Unknown type in call to DRC", "Error");
      return 0xFFFFFFFFu;
  }
}
