// Reading the Attribute records (31) of an item straight from the store: the
// kind word of each and the value text of its Type_AttributeValue child,
// bounded by the payloads. The frame's pin and global net dialogs use these.
#pragma once
#include <cstdint>
#include <string>

struct Tower;

// A Tower on the item's first Attribute of the kind (the caller releases it), or null.
Tower* FindAttributeOfKind(const Tower* item, std::uint32_t kind);
// The value text of the Attribute a Tower stands on; false when it has none.
bool ReadAttributeValue(const Tower* attribute, std::string* text);
// The value text of the item's first Attribute of the kind; empty when none.
std::string AttributeValueOfKind(const Tower* item, std::uint32_t kind);
// The kind word of the Attribute a Tower stands on; 0 when its payload is short.
std::uint32_t AttributeKindOf(const Tower* attribute);
