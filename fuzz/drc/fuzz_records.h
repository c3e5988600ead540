// Records the rule checker's fuzzers put into a design from their bytes.
#pragma once
#include <cstdint>
#include <cstring>

#include "store/tower.h"

// Inserts a record of the given payload; one of up to 12 bytes keeps its
// exact size in the smallest chunk, which its size also names, as a file
// may hold it.
inline Tower* InsertFuzzRecord(const Tower* parent, std::uint16_t code, const std::uint8_t* bytes,
                               std::uint32_t length) {
  if (!parent) return nullptr;
  if (length > 12) return InsertEntity(parent, length, code, bytes);
  Tower* t = InsertEmptyEntity(parent, code);
  Entity* e = TowerEntity(t);
  std::memcpy(EntityPayload(e), bytes, length);
  e->payloadSize = length;
  return t;
}
