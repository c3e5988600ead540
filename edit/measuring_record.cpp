// The measuring record itself: its payload and the lengths worked out from
// its two points. A file of its own: the status bar reads the measurement
// without the tape's drawing and tooltip.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "edit/measure_tool.h"
#include "objects/graphic_records.h"

MeasuringPayload* MeasuringOf(EntityRecord* record) {
  if (!record || record->header.recordType != kMeasuringType) return nullptr;
  return reinterpret_cast<MeasuringPayload*>(record->payload);
}

void UpdateMeasurement(MeasuringPayload* m) {
  m->dx = static_cast<std::int32_t>(static_cast<std::uint32_t>(m->end.x) - static_cast<std::uint32_t>(m->start.x));
  m->dy = static_cast<std::int32_t>(static_cast<std::uint32_t>(m->start.y) - static_cast<std::uint32_t>(m->end.y));
  const double dx = m->dx, dy = m->dy;
  m->distance = static_cast<std::uint32_t>(std::sqrt(dx * dx + dy * dy));
  m->angle = m->distance == 0 ? 0.0 : std::asin(std::min(1.0, std::fabs(dy) / m->distance));
}

