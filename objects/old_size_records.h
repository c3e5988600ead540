// The size records of earlier releases that an item may still keep in its
// Don't Reload Group (242), and their conversion into the current size table
// (record 288) when the item is brought up to the current layout.
//
// Font Sizes (239): a u32 (unused here), a u32 entry count, then up to 256
// entries of 100 bytes: u32 size kind (5), u32 key (0 for none), u32 unit
// (255, none), i32 point size, i32 second size, an 80-byte name.
// Size order (284): 6,144 bytes, six lists of 256 u32 slots in size-kind
// order (Lines .. Fonts); a slot names an entry of that kind's record, or
// holds 0xFFFFFFFF when free. A list shows its named entries in slot order.
#pragma once
#include <cstdint>

#include "objects/size_table.h"

struct Tower;

constexpr std::uint16_t kTypeFontSizeOrder = 284;
constexpr std::uint32_t kFontSizeOrderBytes = 6144;
constexpr std::uint32_t kFontSizesBytes = 25608;
constexpr std::uint32_t kFontSizeEntryBytes = 100;
constexpr std::uint32_t kFontSizeEntryCount = 256;
constexpr std::uint32_t kFontSlotsOffset = kFontSizeOrderBytes - kFontSizeEntryCount * 4;
constexpr std::uint32_t kFontEntryNameOffset = 20;
constexpr std::uint32_t kFontEntryNameSize = kFontSizeEntryBytes - kFontEntryNameOffset;

// The number of whole entries a Font Sizes payload holds: its count word,
// cut to what the payload and the 256 entries hold.
std::uint32_t OldFontSizeCount(const std::uint8_t* fonts, std::uint32_t size);

// When the group holds a Font Sizes record (239) and a whole order record
// (284): makes `base` with its Fonts list replaced by the old entries that
// the order's Fonts slots name, in slot order (each on, no default), stores
// it as a new size record (288) in the group, and re-indexes the fonts of the
// design's items onto it. Items on an old entry that is not carried over
// take entry 0, after the message box "Problem importing old size, offending
// size has been moved to first size entry" (caption "Error"). When no entry
// carries over, the base's Fonts list stays. False, with nothing changed,
// when either record is missing or short.
bool ConvertOldSizeRecords(const Tower* design, const Tower* group, const SizeTable& base);
