/*
 * Reads attribute kinds and value texts by walking child Towers, releasing each walker that is not
 * handed to the caller.
 */
#include "app/attribute_values.h"

#include <algorithm>

#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/tower.h"

std::uint32_t AttributeKindOf(const Tower* attribute) {
  const std::uint8_t* payload = attribute ? PayloadOfAtLeast(TowerEntity(attribute), 4) : nullptr;
  return payload ? ReadU32(payload, 0) : 0;
}

Tower* FindAttributeOfKind(const Tower* item, std::uint32_t kind) {
  // On a match the Tower is returned still standing on the attribute, unreleased; only a walk
  // without a match releases it.
  Tower* attributes = item ? GetChildTower(item, Type_Attribute) : nullptr;
  while (attributes && FindNextEntity(attributes))
    if (AttributeKindOf(attributes) == kind) return attributes;
  ReleaseTower(&attributes);
  return nullptr;
}

bool ReadAttributeValue(const Tower* attribute, std::string* text) {
  Tower* values = attribute ? GetChildTower(attribute, Type_AttributeValue) : nullptr;
  const Entity* value = values ? FindNextEntity(values) : nullptr;
  if (value && text) {
    // A text from a file need not be terminated within its payload.
    const auto* bytes = reinterpret_cast<const char*>(EntityPayload(value));
    // The copy stops at the first zero byte or at payloadSize, whichever comes first: "10k" in an
    // 8-byte zero-filled payload gives 3 characters.
    text->assign(bytes, std::find(bytes, bytes + value->payloadSize, '\0'));
  }
  ReleaseTower(&values);
  return value != nullptr;
}

std::string AttributeValueOfKind(const Tower* item, std::uint32_t kind) {
  std::string text;
  Tower* attribute = FindAttributeOfKind(item, kind);
  ReadAttributeValue(attribute, &text);
  ReleaseTower(&attribute);
  return text;
}
