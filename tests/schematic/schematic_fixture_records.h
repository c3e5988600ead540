// Records the schematic tests, the page benchmark and the schematic fuzz
// seeds build their fixtures from: a payload stored under a parent, a pin's
// Origin, and a line (a definition's body line, a wire or a bus) as the wire
// tool stores one.
#pragma once
#include <cstdint>

#include "geometry/types.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/item_sides.h"
#include "store/tower.h"

namespace schematictest {

// The Origin (112) of a definition pin.
struct PinOrigin {
  std::int32_t x, y;
  std::uint16_t flags, pad;
};

template <typename T>
void AddRecord(const Tower* parent, std::uint16_t code, const T& payload) {
  Tower* t = InsertEntity(parent, sizeof payload, code, &payload);
  ReleaseTower(&t);
}

// A line of the type from `from` to `to`, `width` wide, in the colour
// (GetTypeColour(type) as the wire tool gives it), stored under the parent.
inline void AddLine(const Tower* parent, std::uint16_t type, pl3::Point from, pl3::Point to, std::int32_t width,
                    std::uint32_t colour) {
  EntityRecord record{};
  InitialiseEntityRecord(&record, type, &pl3::kIdentityTransform, static_cast<std::uint8_t>(colour));
  auto& l = record.as<LinePayload>();
  l.width = width;
  l.x1 = from.x;
  l.y1 = from.y;
  l.x2 = to.x;
  l.y2 = to.y;
  Tower* stored = StoreGraphicRecord(parent, &record, 0);
  ReleaseTower(&stored);
}

}  // namespace schematictest
