// Field references ("%CURRENT_PAGE", "%REV", ...) in the texts of
// schematics. ExpandTextFields (draw/text_layout_seams.h) is defined in
// schematic/title_block_fields.cpp with these.
#pragma once
#include <cstddef>
#include <string>

#include "draw/text_layout_seams.h"

struct Tower;

// The size of the buffer an expanded text is returned in, its NUL included;
// a longer expansion is cut at its end.
constexpr std::size_t kExpandedTextSize = 2000;

// Appends the value of one token (with its leading "%") to the output,
// within kExpandedTextSize - 1 bytes.
void ExpandTextField(const Tower* item, std::string* output, const std::string& token);
// The text with every field reference expanded, cut at kExpandedTextSize - 1
// bytes, whatever the window kind.
std::string ExpandTextFieldsOf(const Tower* item, const char* text);
