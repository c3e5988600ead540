// What the text layout asks of the schematic editor, which lies above draw/.
// The program links schematic/title_block_fields.cpp; tests link fakes.
#pragma once
#include <cstdint>

struct Tower;

// A new heap copy of the text (freed with free()) with its field references
// expanded in library and schematic windows, elsewhere a plain copy; null
// when it cannot be made.
char* ExpandTextFields(const Tower* design, const char* text);
