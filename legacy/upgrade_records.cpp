/*
 * Reads and rewrites child records through Towers. The two listing functions open a search and
 * hand it to Collect, which turns it into independent owned copies; SetChildWords builds on that
 * list and on SetPayloadWord. TowerEntity is tested before a payload is touched, so a Tower with
 * no entity yields an empty result, 0, null or false.
 */
#include "legacy/upgrade_records.h"

#include <cstring>

namespace {

Tower* Positioned(Tower* t) {
  if (t) LastLevel(t).flags = kLevelLast | kLevelPositioned;
  return t;
}

// The search Tower moves from match to match, so each match is duplicated before the next step,
// and the search itself is released at the end.
std::vector<OwnedTower> Collect(Tower* search) {
  std::vector<OwnedTower> out;
  while (search && FindNextEntity(search)) out.emplace_back(Positioned(DuplicateTower(search)));
  ReleaseTower(&search);
  return out;
}

}  // namespace

std::vector<OwnedTower> OwnedChildTowers(const Tower* parent, std::uint16_t code) {
  return Collect(TowerEntity(parent) ? GetChildTower(parent, code) : nullptr);
}

std::vector<OwnedTower> AllOwnedChildTowers(const Tower* parent) {
  return Collect(TowerEntity(parent) ? GetAllChildrenTower(parent) : nullptr);
}

std::uint16_t EntityCode(const Tower* t) {
  const Entity* e = TowerEntity(t);
  return e ? e->typeCode : 0;
}

bool SetPayloadWord(const Tower* t, std::uint32_t offset, std::uint32_t value) {
  Entity* e = TowerEntity(t);
  // A 20-byte payload takes a word at offset 16, since 16 + 4 = 20, but refuses one at 17.
  if (!e || e->payloadSize < offset + 4) return false;
  std::memcpy(EntityPayload(e) + offset, &value, 4);
  return true;
}

void SetChildWords(const Tower* parent, std::uint16_t code, std::uint32_t offset, std::uint32_t value) {
  for (const OwnedTower& child : OwnedChildTowers(parent, code)) SetPayloadWord(child.get(), offset, value);
}

char* PayloadText(const Tower* t) {
  Entity* e = TowerEntity(t);
  if (!e || !std::memchr(EntityPayload(e), 0, e->payloadSize)) return nullptr;
  // Points into the entity's own payload, not a copy.
  return reinterpret_cast<char*>(EntityPayload(e));
}

void ReplaceChildRecords(const Tower* parent, std::uint16_t code,
                         const std::vector<std::vector<std::uint8_t>>& newestFirst) {
  DeleteChildEntities(parent, code);
  for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
    Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(it->size()), code, it->data());
    ReleaseTower(&t);
  }
}

std::vector<std::uint8_t> PayloadCopy(const Tower* t) {
  const Entity* e = TowerEntity(t);
  if (!e) return {};
  const std::uint8_t* p = EntityPayload(e);
  return std::vector<std::uint8_t>(p, p + e->payloadSize);
}
