// Small bounded helpers over the records the layout upgrade rewrites. Every
// payload comes from a file of any age, so each rewrite checks the stored
// size first and passes a short record over.
#pragma once
#include <cstdint>
#include <vector>

#include "store/tower.h"

// Every child of the code under the parent (every child when code is 0),
// newest first, each a positioned Tower of its own: the caller may delete or
// grow them as it goes.
std::vector<OwnedTower> OwnedChildTowers(const Tower* parent, std::uint16_t code);
std::vector<OwnedTower> AllOwnedChildTowers(const Tower* parent);
// The type code of the entity the Tower stands on, 0 for none.
std::uint16_t EntityCode(const Tower* t);
// Sets the 32-bit word at the offset of the entity's payload when the payload
// reaches past it; false for a short record.
bool SetPayloadWord(const Tower* t, std::uint32_t offset, std::uint32_t value);
// Sets the word at the offset of every child of the code under the parent.
void SetChildWords(const Tower* parent, std::uint16_t code, std::uint32_t offset, std::uint32_t value);
// Replaces every child of the code under the parent by the payloads given,
// oldest first, so that the store keeps their order (newest first).
void ReplaceChildRecords(const Tower* parent, std::uint16_t code, const std::vector<std::vector<std::uint8_t>>& newestFirst);
// A copy of the entity's payload.
std::vector<std::uint8_t> PayloadCopy(const Tower* t);
// The NUL-terminated text the entity holds within its payload, or null when
// it holds no terminator.
char* PayloadText(const Tower* t);
