// Size entries made by an import.
#include "legacy/pl2_sizes.h"

#include <cstdio>
#include <cstring>

#include "edit/window_data.h"
#include "objects/size_table.h"

namespace {

// Turns the earlier format's size codes and text indexes into entries of the active window's size
// table. Each appender picks its list through ActiveList, works out the values and hands them to
// Append, which fills in the rest of the entry. Without an active window or a table nothing
// changes.
constexpr std::int32_t kTextHeights[8] = {12, 21, 30, 36, 54, 72, 108, 144};
constexpr std::uint32_t kUnitsPerThou = 36576;
constexpr std::uint8_t kUnitThou = 0;

SizeList* ActiveList(std::uint32_t kind) {
  if (!ActiveWindowData || !ActiveWindowData->sizeTable) return nullptr;
  return &(*ActiveWindowData->sizeTable)[kind];
}

// The half of a code's size in world units, as an unsigned shift.
std::int32_t HalfSize(std::uint32_t code) {
  // Rounding to whole thou comes first: code 3 gives 15 thou, 548640 units, halved to 274320.
  // Shifting the unsigned product clears the top bit, so the result cannot turn negative.
  return static_cast<std::int32_t>((Pl2CodeToThou(code) * kUnitsPerThou) >> 1);
}

std::uint32_t Append(SizeList* list, std::int32_t value1, std::int32_t value2, const char* name) {
  SizeEntry entry{};
  // The count is taken before the push, so the index equals the entry's position.
  entry.index = list->count();
  entry.flags = kSizeEntryOn;
  entry.key = 0;
  entry.unit = kUnitThou;
  entry.value1 = value1;
  entry.value2 = value2;
  SetSizeEntryName(entry, name ? name : "");
  list->entries.push_back(entry);
  return entry.index;
}

}  // namespace

std::uint32_t Pl2CodeToThou(std::uint32_t code) {
  // Adding 0.5 before the truncating cast rounds to nearest: code 4 gives 18.75 + 0.5, cut to 19.
  return static_cast<std::uint32_t>((2.0 * code + 1.0) * 2.083333333333333 + 0.5);
}

std::int32_t Pl2TextHeight(std::uint32_t index) { return index < 8 ? kTextHeights[index] : 0; }

std::uint32_t AppendLineSize(std::uint32_t code, const char* name) {
  SizeList* list = ActiveList(SizeKind_Lines);
  return list ? Append(list, HalfSize(code), 0, name) : 0;
}

std::uint32_t AppendViaSize(std::uint32_t holeCode, std::uint32_t padCode, const char* name) {
  // The Vias list reads its first value as the drill and its second as the land.
  SizeList* list = ActiveList(SizeKind_Vias);
  return list ? Append(list, HalfSize(holeCode), HalfSize(padCode), name) : 0;
}

std::uint32_t AppendTextSize(std::uint32_t index, const char* name) {
  SizeList* list = ActiveList(SizeKind_Fonts);
  if (!list || index > 7) return 0;
  return Append(list, kTextHeights[index], 0, name);
}

std::uint32_t FindOrAppendTextSize(std::uint32_t index, const char* name) {
  if (SizeList* list = ActiveList(SizeKind_Fonts)) {
    // Only the name decides a match; the stored height is not compared.
    for (std::uint32_t i = 0; i < list->count(); ++i)
      if (std::strncmp(list->entries[i].name, name, sizeof list->entries[i].name) == 0) return i;
  }
  return AppendTextSize(index, name);
}

void FormatPl2SizeName(char (&name)[32], std::uint32_t n) { std::snprintf(name, sizeof name, "PL2 Size %u", n); }
