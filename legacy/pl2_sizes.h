// The named size entries an earlier-generation import adds to the receiving
// window's size table: track widths, via sizes and text heights, appended in
// place to the Lines, Vias and Fonts lists. Names are "PL2 Size %d" from 1.
#pragma once
#include <cstdint>

// The whole number of thou nearest to (2c + 1) file units: 2, 6, 10, 15 for
// codes 0 to 3.
std::uint32_t Pl2CodeToThou(std::uint32_t code);
// The height of a text size index 0-7 (12 ... 144); 0 above 7.
std::int32_t Pl2TextHeight(std::uint32_t index);

// Each appends one entry (own index = the list's count before, on, unit
// thou) and returns its index; the list's default is left alone. 0 and
// nothing appended without a size table.
std::uint32_t AppendLineSize(std::uint32_t code, const char* name);
std::uint32_t AppendViaSize(std::uint32_t holeCode, std::uint32_t padCode, const char* name);
// Returns 0 and appends nothing for an index above 7.
std::uint32_t AppendTextSize(std::uint32_t index, const char* name);
// The position of the first Fonts entry named exactly `name`, else
// AppendTextSize(index, name).
std::uint32_t FindOrAppendTextSize(std::uint32_t index, const char* name);

// "PL2 Size %d" of n into the buffer.
void FormatPl2SizeName(char (&name)[32], std::uint32_t n);
