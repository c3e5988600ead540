// The makers that insert one entity of a pad shape, and the shape table
// made directly as entities. The PCB editor inserts linked cuts through
// AddLinkedCutLine too.
#include <cstdlib>
#include <cstring>

#include "edit/polygon_points.h"
#include "edit/window_data.h"
#include "legacy/import_primitives.h"
#include "legacy/pl2_conversion.h"
#include "objects/entity_record.h"
#include "objects/item_sides.h"
#include "objects/polygon_entry_seams.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

// Inserts the primitive and gives up the returned handle at once, for makers whose callers have no
// use for the new entity.
void Store(const Tower* tower, const ImportPrimitive& primitive, std::uint8_t state = 0) {
  Tower* stored = StoreImportPrimitive(tower, primitive, state);
  ReleaseTower(&stored);
}

}  // namespace

Tower* StoreImportPrimitive(const Tower* tower, const ImportPrimitive& primitive, std::uint8_t state) {
  if (!tower) return nullptr;
  auto record = NewEntityRecord();
  // With no active window there is no placement to record, so the entity gets the identity
  // transform.
  const pl3::Transform placement = ActiveWindowData ? ActiveWindowData->PlacementTransform : pl3::kIdentityTransform;
  InitialiseEntityRecord(record.get(), primitive.kind, &placement, primitive.payload[0]);
  // The payload is copied after InitialiseEntityRecord, so the primitive's own bytes are what gets
  // stored; the state is likewise set on the initialised header. The returned Tower belongs to the
  // caller.
  std::memcpy(record->payload, primitive.payload, kImportPayloadSize);
  record->header.state = state;
  return StoreGraphicRecord(tower, record.get(), 0);
}

void AddPadCircle(const Tower* tower, std::int32_t x, std::int32_t y, std::int32_t size, std::uint8_t layer) {
  Store(tower, MakeImportCircle(x, y, size, layer, 0, 0, 0, 0));
}

void AddPadHole(const Tower* tower, std::int32_t x, std::int32_t y, std::int32_t size) {
  ImportPrimitive hole = MakeImportHole(x, y, size, 0, 0, 0, 0);
  // Without an active window the hole keeps the layer 0 and the style that MakeImportHole gave it.
  if (const CurrentWindowData* w = ActiveWindowData) {
    hole.as<HolePayload>().hole.head.layer = w->TopLayer;
    hole.as<HolePayload>().hole.style = w->HoleStyle;
  }
  Store(tower, hole);
}

void AddPadRectangle(const Tower* tower, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                     std::uint8_t layer) {
  Store(tower, MakeImportRectangle(x1, y1, x2, y2, layer, 0, 0, 0, 0));
}

void AddPadLine(const Tower* tower, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::int32_t width, std::uint8_t layer) {
  Store(tower, MakeImportLine(x1, y1, x2, y2, width, layer, 0, 0, 0, 0));
}

void AddLinkedCutLine(const Tower* tower, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      std::int32_t width, std::uint8_t layer) {
  // Differs from AddPadLine in the state alone: kStateLinkedCut marks the line as a linked cut.
  Store(tower, MakeImportLine(x1, y1, x2, y2, width, layer, 0, 0, 0, 0), kStateLinkedCut);
}

void AddSquarePolygon(const Tower* tower, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                      std::uint8_t layer) {
  if (!tower) return;
  auto record = NewEntityRecord();
  const pl3::Transform placement = ActiveWindowData ? ActiveWindowData->PlacementTransform : pl3::kIdentityTransform;
  InitialiseEntityRecord(record.get(), Type_Polygon, &placement, layer);
  auto& polygon = record->as<PolygonHead>();
  polygon.count = 4;
  pl3::Point* points = pl3::PolygonPoints(&polygon);
  // The corners run round the box: (0, 0) to (10, 20) gives (0, 0), (10, 0), (10, 20), (0, 20).
  points[0] = {x1, y1};
  points[1] = {x2, y1};
  points[2] = {x2, y2};
  points[3] = {x1, y2};
  // The box is derived from the points, so this must follow the four assignments and precede the
  // insertion. The returned block is not needed and is freed here.
  std::free(RecomputePolygonBox(&polygon));
  Tower* stored = InsertPolygonRecord(record.get(), tower);
  ReleaseTower(&stored);
}

void MakePadShapeEntities(const Tower* tower, std::uint32_t code, std::int32_t x, std::int32_t y, std::int32_t r,
                          std::int32_t h, std::uint8_t layer) {
  ImportPrimitiveArray shape;
  // Expanding the shape must not use up pad numbers, so the counter is put back to its value from
  // before the call.
  const std::uint32_t counter = ImportPadCounter;
  ExpandPadShape(shape, code, x, y, r, h, layer, 0, 0, 0, 0);
  ImportPadCounter = counter;
  for (const ImportPrimitive& p : shape) {
    // A hole is made afresh at the pad's centre with size h, which gives it the active window's
    // top layer and hole style instead of `layer`.
    if (p.kind == kImportHole) {
      AddPadHole(tower, x, y, h);
      continue;
    }
    ImportPrimitive copy = p;
    // The first payload byte is the layer, the same byte StoreImportPrimitive hands to
    // InitialiseEntityRecord.
    copy.payload[0] = layer;
    Store(tower, copy);
  }
}
