/*
 * Copies the children of one Tower position to another and unpacks a stored polygon into a working
 * record. Both copy functions first check that each Tower stands on an entity, then share one walk
 * that passes every child to CopyAndInsertEntity under the same transform; the group form inserts
 * an empty entity first and walks into that. The polygon expansion stands apart: it copies the
 * bytes, fills the header, marks the kind and moves the triangles, in that order, since each step
 * writes over part of the one before.
 */
#include "objects/entity_group_copy.h"

#include <algorithm>
#include <cstring>

#include "edit/window_data.h"
#include "objects/entity_copy.h"
#include "objects/entity_record.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

const pl3::Transform* CopyTransform() {
  return ActiveWindowData ? &ActiveWindowData->PlacementTransform : &pl3::kIdentityTransform;
}

// Walks every child of `source`, any code, through a Tower one level deeper,
// copying each under `target`.
void CopyEveryChild(const Tower* source, const Tower* target) {
  // Children sit one level below the source, so a source on the deepest level a Tower can hold
  // copies nothing.
  if (!source || source->lastLevel + 1 >= kTowerMaxLevels) return;
  Tower* child = DuplicateTowerToLevel(source, static_cast<std::uint8_t>(source->lastLevel + 1));
  if (!child) return;
  ResetTowerSearch(child, kSearchAny);
  while (FindNextEntity(child)) {
    Tower* copy = CopyAndInsertEntity(target, child, CopyTransform());
    ReleaseTower(&copy);
  }
  ReleaseTower(&child);
}

}  // namespace

Tower* CopyEntityGroupTransformed(const Tower* target, const Tower* source) {
  if (!TowerEntity(target) || !TowerEntity(source)) return nullptr;
  Tower* group = InsertEmptyEntity(target, LastLevel(source).typeCode);
  if (group) CopyEveryChild(source, group);
  return group;
}

int CopyChildrenTransformed(const Tower* source, const Tower* target) {
  if (TowerEntity(target) && TowerEntity(source)) CopyEveryChild(source, target);
  return 0;
}

std::unique_ptr<EntityRecord> ExpandPolygonRecord(const void* payload, std::uint32_t storedSize,
                                                  const pl3::Transform* transform, std::uint8_t layer,
                                                  std::uint16_t type) {
  if (!payload) return nullptr;
  const auto* stored = static_cast<const std::uint8_t*>(payload);
  std::unique_ptr<EntityRecord> record = NewEntityRecord();
  const std::uint32_t size = std::min({PolygonEntitySize(payload), storedSize, kPolygonRoom});
  std::memcpy(record->payload, stored, size);
  // Comes after the copy, as it overwrites the copied layer, net ids, marks and transform, and
  // before the switch, as it sets the state to 0 and would wipe the kind bits.
  InitialiseEntityRecord(record.get(), Type_Polygon, transform, layer);
  switch (type) {
    case Type_Plane:
      record->header.state |= kStatePlane;
      // Filling the header cleared the plane's second net word.
      if (size >= 12) std::memcpy(record->payload + 8, stored + 8, 4);
      break;
    case Type_PlaneCutout: record->header.state |= kStatePlaneCutout; break;
    case 41: case 42: case 43: case 44: case 45: case 49:
      record->header.state |= kStateKeepout;
      // Keepouts carry their own code as record type too; planes and cutouts stay Type_Polygon and
      // differ by a state bit alone.
      record->header.recordType = type;
      break;
    default: break;
  }
  const std::uint32_t count = stored[offsetof(PolygonHead, count)];
  if (count > 2) {
    const std::uint32_t from = sizeof(PolygonHead) + 8 * count;
    // Three bytes for each of count - 2 triangles: 4 points give 6 bytes, and 255 points give 759,
    // exactly the room of the buffer.
    const std::uint32_t bytes = 3 * count - 6;
    std::uint8_t triangles[kExpandedTriangleRoom] = {};
    std::memcpy(triangles, record->payload + from, bytes);
    // Old and new places can overlap, hence the buffer and clearing before the write: with points
    // from byte 68, 200 points put the triangles at 1668 to 2261, across the fixed place at 2108.
    std::memset(record->payload + from, 0, bytes);
    std::memcpy(record->payload + kExpandedTriangleOffset, triangles, bytes);
  }
  return record;
}

std::unique_ptr<EntityRecord> ExpandPolygonRecord(const void* payload, const pl3::Transform* transform,
                                                  std::uint8_t layer, std::uint16_t type) {
  return payload ? ExpandPolygonRecord(payload, PolygonEntitySize(payload), transform, layer, type) : nullptr;
}
