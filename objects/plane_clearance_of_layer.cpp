// The clearance of one layer, in a file of its own so that a test giving its
// own clearances still links the table code.
#include "objects/plane_clearances.h"

#include "store/tower.h"

namespace {

// The innermost live scope, or null; the constructor links a new one in front and the destructor
// restores the one before.
const PlaneClearanceScope* g_scope = nullptr;

std::int32_t ClearanceInTable(const PlaneClearanceTable* table, std::uint32_t size, std::uint8_t layer) {
  const PlaneClearanceEntry* entry = FindPlaneClearance(table, size, layer);
  return entry ? PlaneClearanceValue(entry) : kDefaultPlaneClearance;
}

}  // namespace

std::int32_t GetPlaneClearance(const Tower* design, std::uint8_t layer) {
  std::int32_t clearance = 0;
  // A scope declines any design but its own, and then the table is looked up afresh.
  if (g_scope && g_scope->Answer(design, layer, &clearance)) return clearance;
  std::uint32_t size = 0;
  const PlaneClearanceTable* table = FindPlaneClearanceTable(design, &size);
  return ClearanceInTable(table, size, layer);
}

PlaneClearanceScope::PlaneClearanceScope(const Tower* design)
    : designEntity_(design ? TowerEntity(design) : nullptr), previous_(g_scope) {
  std::uint32_t size = 0;
  const PlaneClearanceTable* table = FindPlaneClearanceTable(design, &size);
  // The counter is wider than a byte: a uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (unsigned layer = 0; layer < 256; ++layer)
    byLayer_[layer] = ClearanceInTable(table, size, static_cast<std::uint8_t>(layer));
  g_scope = this;
}

// Scopes must end in reverse order of construction, or g_scope would point at one already gone.
PlaneClearanceScope::~PlaneClearanceScope() { g_scope = previous_; }

bool PlaneClearanceScope::Answer(const Tower* design, std::uint8_t layer, std::int32_t* clearance) const {
  // Entities are compared, not Tower pointers, so another Tower on the same entity matches too.
  if (!design || !designEntity_ || TowerEntity(design) != designEntity_) return false;
  *clearance = byLayer_[layer];
  return true;
}
