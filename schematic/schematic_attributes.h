// The attribute calls of schematics beside those the design objects use
// (objects/attribute_services.h): inserting, testing and deleting attributes
// by kind, locator look-ups, fresh ids for copies, the combined user
// attribute text and the user attributes of packaged symbols. Defined in
// schematic/attributes.cpp.
#pragma once
#include <cstdint>

#include "objects/attribute_services.h"

struct Tower;
struct LocatorPayload;

// InsertAttributeWithId with id 0. The caller releases the result.
Tower* InsertAttribute(const Tower* parent, std::uint32_t kind, const char* value, std::uint32_t second);
// The stored record of the item's first attribute locator (20) of the kind,
// or null (a record shorter than a locator is none).
LocatorPayload* FindLocatorOfKind(const Tower* item, std::uint32_t kind);
// 1 when the item has an attribute of the kind.
int HasAttributeOfKind(const Tower* item, std::uint32_t kind);
// The owner's attribute of the kind whose id is also the locator's, or null.
Tower* FindOwnerAttributeOfKindAndId(const Tower* locator, std::uint32_t kind);
// The locator kind of the attribute locator t stands on (of a stored
// locator record); 0 when it is none or too short.
std::uint32_t GetLocatorKind(const Tower* t);
std::uint32_t GetRecordLocatorKind(const LocatorPayload* record);
// Gives every attribute with an id in the item (and in everything below it)
// a fresh id from NewAttributeId, and points the locators of each owner at
// the new ids, so that a copy shares no ids with its original.
void RenumberAttributeIds(const Tower* item);
// A zero-filled heap buffer holding the name, a NUL and the value; *length
// receives the two text lengths plus 3. The caller frees it.
char* JoinNameValuePair(const char* name, const char* value, std::uint32_t* length);
// 1 when the item has a user attribute of the name (compared exactly).
int HasUserAttribute(const Tower* item, const char* name);
// 1 when a user attribute of the name has a non-empty value.
int HasUserAttributeValue(const Tower* item, const char* name);
