/*
 * Looks up, rebuilds and stores the per-layer clearances, kept as a head followed by packed
 * entries. Lookups start at FindPlaneClearanceTable, which returns a pointer into the stored
 * payload together with its size, and that size bounds the walks over the entries.
 * BuildPlaneClearanceTable and StorePlaneClearanceTable work through a byte vector: the first
 * fills it from the active window's layers and the clearances already stored, the second puts such
 * a vector in place of the design's tables. The pointer refers to the record itself, so it must
 * not be used after that replacement.
 */
#include "objects/plane_clearances.h"

#include <algorithm>
#include <cstring>

#include "edit/window_data.h"
#include "store/tower.h"

const PlaneClearanceTable* FindPlaneClearanceTable(const Tower* design, std::uint32_t* size) {
  if (!design) return nullptr;
  Tower* child = GetChildTower(design, kTypePlaneClearanceTable);
  const Entity* e = child ? FindNextEntity(child) : nullptr;
  ReleaseTower(&child);
  // A payload shorter than the head counts as no table; size is left untouched then, which is why
  // callers start it at 0.
  if (!e || e->payloadSize < sizeof(PlaneClearanceTable)) return nullptr;
  *size = e->payloadSize;
  return reinterpret_cast<const PlaneClearanceTable*>(EntityPayload(e));
}

namespace {

// How many entries the table really holds within its stored bytes.
std::uint32_t StoredEntryCount(const PlaneClearanceTable* table, std::uint32_t size) {
  // The size must cover the head, or the unsigned subtraction wraps. With 30 bytes, (30 - 8) / 8
  // gives 2 whole entries, so a count of 5 is cut to 2.
  const std::uint32_t room = (size - sizeof(PlaneClearanceTable)) / sizeof(PlaneClearanceEntry);
  return std::min(table->count, room);
}

const PlaneClearanceEntry* Entries(const PlaneClearanceTable* table) {
  return reinterpret_cast<const PlaneClearanceEntry*>(table + 1);
}

}  // namespace

std::int32_t PlaneClearanceValue(const PlaneClearanceEntry* entry) {
  std::int32_t value = 0;
  // Copying the bytes reads the packed field at any alignment.
  std::memcpy(&value, &entry->clearance, sizeof value);
  return std::max(value, 0);
}

const PlaneClearanceEntry* FindPlaneClearance(const PlaneClearanceTable* table, std::uint32_t size,
                                              std::uint8_t layer) {
  if (!table || size < sizeof(PlaneClearanceTable)) return nullptr;
  const std::uint32_t n = StoredEntryCount(table, size);
  for (std::uint32_t i = 0; i < n; ++i) {
    // With duplicate entries for a layer the first one wins.
    if (Entries(table)[i].layer == layer) return &Entries(table)[i];
  }
  return nullptr;
}

std::int32_t GetMaxPlaneClearance(const Tower* design) {
  std::uint32_t size = 0;
  const PlaneClearanceTable* table = FindPlaneClearanceTable(design, &size);
  if (!table) return kDefaultPlaneClearance;
  std::int32_t largest = 0;
  const std::uint32_t n = StoredEntryCount(table, size);
  for (std::uint32_t i = 0; i < n; ++i) largest = std::max(largest, PlaneClearanceValue(&Entries(table)[i]));
  return largest;
}

std::vector<std::uint8_t> BuildPlaneClearanceTable() {
  const CurrentWindowData* w = ActiveWindowData;
  std::vector<std::uint8_t> bytes(sizeof(PlaneClearanceTable), 0);
  if (!w) return bytes;
  std::uint32_t size = 0;
  const PlaneClearanceTable* current = FindPlaneClearanceTable(w->design, &size);
  std::uint32_t count = 0;
  for (std::size_t layer = 0; layer < kLayerCount; ++layer) {
    // Both bits are required: flags 4 or 8 alone are skipped, 12 and 13 pass.
    if ((w->layerTable.layers[layer].flags & kPlaneLayerFlags) != kPlaneLayerFlags) continue;
    PlaneClearanceEntry entry{static_cast<std::uint8_t>(layer), {0, 0, 0}, kDefaultPlaneClearance};
    // The stored bytes are carried over as they are; the clamp to 0 happens on reading, in
    // PlaneClearanceValue.
    if (const PlaneClearanceEntry* stored = FindPlaneClearance(current, size, entry.layer))
      std::memcpy(&entry.clearance, &stored->clearance, sizeof entry.clearance);
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&entry);
    bytes.insert(bytes.end(), raw, raw + sizeof entry);
    ++count;
  }
  // Written after the loop, when the count is final; data() is taken here because the inserts may
  // have moved the buffer.
  std::memcpy(bytes.data() + offsetof(PlaneClearanceTable, count), &count, sizeof count);
  return bytes;
}

void StorePlaneClearanceTable(const std::vector<std::uint8_t>& table) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || table.size() < sizeof(PlaneClearanceTable)) return;
  std::uint32_t count = 0;
  std::memcpy(&count, table.data() + offsetof(PlaneClearanceTable, count), sizeof count);
  const std::uint64_t room = (table.size() - sizeof(PlaneClearanceTable)) / sizeof(PlaneClearanceEntry);
  // A count of 3 in 24 bytes has room for (24 - 8) / 8 = 2 entries, so 24 bytes are stored with
  // the count 2.
  const std::uint64_t n = std::min<std::uint64_t>(count, room);
  std::vector<std::uint8_t> stored(table.begin(), table.begin() + sizeof(PlaneClearanceTable) +
                                                      static_cast<std::size_t>(n) * sizeof(PlaneClearanceEntry));
  const auto storedCount = static_cast<std::uint32_t>(n);
  std::memcpy(stored.data() + offsetof(PlaneClearanceTable, count), &storedCount, sizeof storedCount);
  // Deleted before the insert, since the new record has the same type and would be removed with
  // the old ones.
  DeleteChildEntities(w->design, kTypePlaneClearanceTable);
  Tower* record = InsertEntity(w->design, static_cast<std::uint32_t>(stored.size()), kTypePlaneClearanceTable,
                               stored.data());
  ReleaseTower(&record);
}
