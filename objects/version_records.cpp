/*
 * Stamps a record with its layout version by inserting a small child entity under it.
 */
#include "objects/version_records.h"

#include "objects/type_codes.h"
#include "store/tower.h"

void AddVersionRecord(const Tower* t, std::uint32_t version) {
  if (!TowerEntity(t)) return;
  Tower* record = InsertEntity(t, sizeof version, Type_DesignVersion, &version);
  ReleaseTower(&record);
}
