// Copies of a group entity with its children, of the children alone, and the
// expansion of a stored polygon-kind payload into a full working record whose
// fill triangles sit in a fixed place after all 255 point slots.
#pragma once
#include <cstdint>
#include <memory>

#include "objects/graphic_records.h"

struct Tower;

// A new empty entity under `target` of the code of the source's last level,
// with every child of the source copied into it (CopyAndInsertEntity) under
// the active window's placement transform. Returns a Tower on the new group
// (the caller releases it), or null when the target or source stands on
// nothing. A source without children still gives the empty group.
Tower* CopyEntityGroupTransformed(const Tower* target, const Tower* source);
// The same copy of every child of `source` directly under `target`, without a
// new group. Returns 0.
int CopyChildrenTransformed(const Tower* source, const Tower* target);

// Where an expanded polygon keeps its triangle list: after 255 point slots
// from payload byte 68, with room for the 253 triangles of 255 points.
constexpr std::uint32_t kExpandedTriangleOffset = 68 + 8 * kPolygonMaxPoints;
constexpr std::uint32_t kExpandedTriangleRoom = 3 * (kPolygonMaxPoints - 2);
static_assert(kExpandedTriangleOffset + kExpandedTriangleRoom <= kPolygonRoom);

// A new working record of a stored polygon-kind payload (4, 8, 9, 41 to 45,
// 49): the payload copied (PolygonEntitySize bytes, no more than
// `storedSize`), the header filled as a polygon with the transform and layer,
// the state bits and record type of the requested kind, and, with more than
// 2 points, the 3 x count - 6 triangle bytes moved to kExpandedTriangleOffset.
// A code of no polygon kind leaves a plain polygon. Null for a null payload.
std::unique_ptr<EntityRecord> ExpandPolygonRecord(const void* payload, std::uint32_t storedSize,
                                                  const pl3::Transform* transform, std::uint8_t layer,
                                                  std::uint16_t type);
// The same for a payload known to hold its whole stored size.
std::unique_ptr<EntityRecord> ExpandPolygonRecord(const void* payload, const pl3::Transform* transform,
                                                  std::uint8_t layer, std::uint16_t type);
