/*
 * Turns an item's old font records into a current size table. The order record decides which old
 * entries survive and in what sequence; the conversion builds an old-to-new index map from it,
 * re-indexes the design's items through that map and then stores the new table in the group.
 */
#include "objects/old_size_records.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "objects/payload_access.h"
#include "objects/size_files.h"
#include "objects/size_remap.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "store/tower.h"

namespace {

// The payload and size of the newest child of a code, or null.
const std::uint8_t* NewestPayload(const Tower* group, std::uint16_t code, std::uint32_t* size) {
  // The returned pointer leads into the entity's own payload, so it outlives the released Tower
  // but not the record itself.
  Tower* child = GetChildTower(group, code);
  Entity* e = child ? FindNextEntity(child) : nullptr;
  ReleaseTower(&child);
  *size = e ? e->payloadSize : 0;
  return e ? EntityPayload(e) : nullptr;
}

SizeEntry OldFontEntry(const std::uint8_t* entry, std::uint32_t position) {
  SizeEntry e{};
  e.index = position;
  e.flags = kSizeEntryOn;
  // Only the low byte of the old key word is kept.
  e.key = static_cast<std::uint8_t>(ReadU32(entry, 4));
  e.unit = kSizeUnitNone;
  e.value1 = ReadI32(entry, 12);
  // The name may fill its field without a terminator; a quote would end its
  // field in the size text, so it goes.
  const char* name = reinterpret_cast<const char*>(entry + kFontEntryNameOffset);
  std::string text(name, strnlen(name, kFontEntryNameSize));
  std::erase(text, '"');
  SetSizeEntryName(e, text.c_str());
  return e;
}

}  // namespace

std::uint32_t OldFontSizeCount(const std::uint8_t* fonts, std::uint32_t size) {
  if (!fonts || size < 8) return 0;
  // A 258-byte payload has room for (258 - 8) / 100 = 2 whole entries, so a count word of 5 is cut
  // to 2.
  const std::uint32_t whole = (std::min(size, kFontSizesBytes) - 8) / kFontSizeEntryBytes;
  return std::min({ReadU32(fonts, 4), whole, kFontSizeEntryCount});
}

bool ConvertOldSizeRecords(const Tower* design, const Tower* group, const SizeTable& base) {
  std::uint32_t fontsSize = 0, orderSize = 0;
  const std::uint8_t* fonts = NewestPayload(group, Type_FontSizes, &fontsSize);
  const std::uint8_t* order = NewestPayload(group, kTypeFontSizeOrder, &orderSize);
  if (!fonts || fontsSize < 8 || !order || orderSize < kFontSizeOrderBytes) return false;
  const std::uint32_t count = OldFontSizeCount(fonts, fontsSize);
  std::unique_ptr<SizeTable> table = CopySizeTable(base);
  SizeList carried;
  std::vector<std::uint32_t> newOfOld(count, kNewSizeEntry);
  for (std::uint32_t slot = 0; slot < kFontSizeEntryCount; ++slot) {
    const std::uint32_t old = ReadU32(order, kFontSlotsOffset + slot * 4);
    // Free slots hold 0xFFFFFFFF and fail the range test; a repeated slot keeps its first
    // position. With three entries and slots 2, free, 0, 2, old entry 2 becomes 0, old 0 becomes
    // 1, and old 1 stays unmapped.
    if (old >= count || newOfOld[old] != kNewSizeEntry) continue;
    newOfOld[old] = carried.count();
    carried.entries.push_back(OldFontEntry(fonts + 8 + old * kFontSizeEntryBytes, carried.count()));
  }
  if (carried.count()) (*table)[SizeKind_Fonts] = std::move(carried);
  if (RemapDesignSizeList(design, SizeKind_Fonts, newOfOld))
    MessageBox(nullptr, "Problem importing old size, offending size has been moved to first size entry", "Error",
               MB_OK);
  StoreSizeTable(group, *table);
  return true;
}
