// The font look-ups of the graphic properties, kept apart: the glyph font
// header names record codes of its own beside objects/type_codes.h.
#include "geometry/glyph_fonts.h"
#include "scripting/script_properties.h"

std::string ScriptFontName(std::uint32_t font) {
  char name[128] = {};
  GetFontName(font, name, sizeof name);
  return name;
}

std::uint32_t ScriptFontNumber(const Tower* document, const char* name) { return GetFontNumber(document, name, 0); }
