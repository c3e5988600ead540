// What the Graphic and Package methods are built from: type texts, lengths
// in their best unit, the user attributes of packages, and the setters of
// the graphic properties (script_property_setters.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Tower;

// "line", "circle", ..., "via" for a hole with the via flag, "unknown" for
// any other type.
const char* GraphicTypeName(std::uint16_t type, const std::uint8_t* payload, std::uint32_t size);

// A length in world units in the unit ("thou", "inch", "mm", "cm") whose
// "%g" text is strictly shortest, the earlier unit winning a tie.
struct BestLength {
  double value;
  const char* unit;
};
BestLength FormatLengthBestUnit(double length);

// Adds the item's user attributes (31 of kind 14) to the list, sorted by
// name: names "Value"-style (first letter upper, the rest lower), a name
// already listed taking the new value.
void CollectUserAttributes(std::vector<std::pair<std::string, std::string>>& list, const Tower* item);

// The face name of a font number, and the number of a face in the document.
std::string ScriptFontName(std::uint32_t font);
std::uint32_t ScriptFontNumber(const Tower* document, const char* name);

// Each false when the graphic's type does not take the property or the
// value is unusable; the entity is left as it was then.
bool SetGraphicFont(const Tower* entity, const char* name);
bool SetGraphicLayer(const Tower* entity, const char* name);
// Never fails: an index past the entity's list, or a type without one,
// changes nothing.
void SetGraphicSizeIndex(const Tower* entity, std::int64_t index);
bool SetGraphicSizeType(const Tower* entity, const char* text);
bool SetGraphicVisible(const Tower* entity, const char* text);
