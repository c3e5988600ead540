// Conversion of track polylines and texts.
#include <cstdlib>
#include <cstring>

#include "draw/text_layout.h"
#include "edit/window_data.h"
#include "legacy/import_primitives.h"
#include "legacy/pl2_conversion.h"
#include "legacy/pl2_sizes.h"
#include "objects/entity_record.h"
#include "objects/item_sides.h"
#include "objects/text_item_services.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

// Turns the track polylines and texts held in an import buffer into track and text records of the
// active window's design. Both converters first register eight named sizes, then walk two cursors
// through the buffer in step: one gives the counts or fixed entries, the other the points or
// characters. Polyline segments are stored by StoreTrack, while a text has its origin shifted by
// AdjustTextOrigin before MakeGhostText builds and stores it. The sizes are registered before the
// design is checked, so that happens even when there is nothing to store into.
constexpr std::uint32_t kTextSizeMultipliers[8] = {1, 2, 3, 4, 6, 8, 12, 16};
constexpr std::uint32_t kLeftJustified = 4;
constexpr std::uint32_t kLegacyFont = 3;

pl3::Transform PlacementTransform() {
  return ActiveWindowData ? ActiveWindowData->PlacementTransform : pl3::kIdentityTransform;
}

// Stores one segment as a track record. The size is given as an index, so sizeFlags and sizeIndex
// must be set before ResolveEntitySizes works on the payload.
void StoreTrack(const Tower* design, pl3::Point a, pl3::Point b, std::uint32_t sizeIndex, std::uint8_t layer,
                bool thermal) {
  auto record = NewEntityRecord();
  const pl3::Transform placement = PlacementTransform();
  InitialiseEntityRecord(record.get(), Type_Track, &placement, layer);
  auto& t = record->as<LinePayload>();
  t.head.sizeFlags = kSizeByIndex;
  t.head.sizeIndex = sizeIndex;
  t.x1 = a.x;
  t.y1 = a.y;
  t.x2 = b.x;
  t.y2 = b.y;
  if (thermal) record->header.state |= kStateThermalBreak;
  ResolveEntitySizes(record->payload, Type_Track);
  Tower* stored = StoreGraphicRecord(design, record.get(), 0);
  ReleaseTower(&stored);
}

}  // namespace

void ConvertPl2Tracks(Pl2ImportContext* context) {
  Pl2ImportContext& x = *context;
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  Pl2Cursor codes = MakePl2Cursor(x.buffer, x.sizeBlockOffset);
  std::uint32_t sizes[8] = {};
  for (std::uint32_t n = 1; n <= 8; ++n) {
    std::uint8_t code = 0;
    codes.U8(&code);
    char name[32];
    FormatPl2SizeName(name, n);
    sizes[n - 1] = AppendLineSize(code, name);
  }
  if (!design) return;
  Pl2Cursor counts = MakePl2Cursor(x.buffer, x.polylineCountsOffset);
  Pl2Cursor points = MakePl2Cursor(x.buffer, x.pointsOffset);
  for (std::int32_t line = 0; line < x.polylineCount; ++line) {
    std::uint8_t count = 0;
    // A failed read ends the whole conversion, not just this polyline, because the two cursors
    // could no longer be matched up. Tracks already stored stay in the design.
    if (!counts.U8(&count)) return;
    pl3::Point previous{};
    std::uint8_t attributes = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!Pl2ImportGoesOn(context)) return;
      std::uint16_t px = 0, py = 0;
      std::uint8_t next = 0;
      if (!points.U16(&px) || !points.U16(&py) || !points.U8(&next)) return;
      const pl3::Point at = Pl2ToWorld(px, py);
      // The attribute byte read with a point describes the segment that leaves it, so the segment
      // ending here uses the byte saved from the previous point. Bits 0-2 are the size index, bit
      // 3 the thermal flag and bits 4-7 the layer code: 0x2B gives size 3, thermal, layer code 2.
      // Repeated points store nothing, but their attributes still take over.
      if (i > 0 && (at.x != previous.x || at.y != previous.y))
        StoreTrack(design, previous, at, sizes[attributes & 7], Pl2FileLayer(attributes >> 4),
                   (attributes & 0x08) != 0);
      previous = at;
      attributes = next;
    }
  }
}

// Shifts a text origin by the scaled width of its first character, along the axis the quarter
// turns select. Mirroring reverses the shift for turns 0 and 2 only. The origin is left alone when
// the font or the character box is unavailable.
void AdjustTextOrigin(std::int32_t* x, std::int32_t* y, unsigned char first, std::uint32_t sizeIndex,
                      std::uint32_t quarterTurns, bool mirror) {
  Tower* font = GetFontTower(kLegacyFont);
  std::int32_t* box = font ? GetCharacterBox(font, first) : nullptr;
  ReleaseTower(&font);
  if (!box) return;
  // The division comes first and truncates: a box 6000 wide at size index 4 gives 6000 / 1250 = 4,
  // times 6, so 24.
  const std::int32_t w = (box[2] - box[0]) / 1250 * static_cast<std::int32_t>(kTextSizeMultipliers[sizeIndex & 7]);
  std::free(box);
  switch (quarterTurns & 3) {
    case 0: *x += mirror ? w : -w; break;
    case 1: *y += w; break;
    case 2: *x += mirror ? -w : w; break;
    case 3: *y -= w; break;
  }
}

// Builds a text item, copies it into a fresh record and returns the stored tower, which the caller
// releases; null when there is no tower or no item. With sizeMode 1 the size goes to
// CreateTextItem unsigned; other modes use CreateTextItemEx and mark the size as custom.
Tower* MakeGhostText(const Tower* tower, std::int32_t x, std::int32_t y, std::int32_t size, std::uint8_t layer,
                     const char* text, std::uint32_t quarterTurns, bool mirror, std::uint32_t justification,
                     std::uint32_t sizeMode) {
  if (!tower) return nullptr;
  const pl3::Transform placing = Pl2TextTransform(quarterTurns, mirror, x, y);
  const auto j = static_cast<std::uint16_t>(justification);
  TextPayload* item = sizeMode == 1
                          ? CreateTextItem(text, static_cast<std::uint32_t>(size), layer, &placing, j, kLegacyFont)
                          : CreateTextItemEx(text, size, layer, &placing, j, kLegacyFont);
  if (!item) return nullptr;
  if (sizeMode != 1) item->head.sizeFlags = kSizeCustom;
  auto record = NewEntityRecord();
  const pl3::Transform placement = PlacementTransform();
  InitialiseEntityRecord(record.get(), Type_Text, &placement, layer);
  // The copy below overwrites the whole head, so the net ids set up by InitialiseEntityRecord are
  // saved here and put back afterwards, along with the placement transform.
  const GraphicHead head = record->head();
  std::memcpy(record->payload, item, TextStoredSize(item->word100));
  std::free(item);
  auto& t = record->as<TextPayload>();
  t.head.netIds[0] = head.netIds[0];
  t.head.netIds[1] = head.netIds[1];
  t.head.transform = placement;
  return StoreGraphicRecord(tower, record.get(), 0);
}

void ConvertPl2Texts(Pl2ImportContext* context) {
  Pl2ImportContext& x = *context;
  std::uint32_t sizes[8] = {};
  for (std::uint32_t n = 1; n <= 8; ++n) {
    char name[32];
    FormatPl2SizeName(name, n);
    sizes[n - 1] = FindOrAppendTextSize(n - 1, name);
  }
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  if (!design) return;
  Pl2Cursor entries = MakePl2Cursor(x.buffer, x.textsOffset);
  Pl2Cursor characters = MakePl2Cursor(x.buffer, x.textCharactersOffset);
  for (std::int32_t i = 0; i < x.textCount; ++i) {
    if (!Pl2ImportGoesOn(context)) return;
    std::uint16_t w0 = 0, w1 = 0;
    std::uint8_t length = 0, attributes = 0;
    if (!entries.U16(&w0) || !entries.U16(&w1) || !entries.U8(&length) || !entries.U8(&attributes)) return;
    // The length is one byte, at most 255, so the zero-filled buffer always keeps a terminator.
    char text[256] = {};
    if (!characters.Bytes(text, length)) return;
    // The layer code is split over both words: the top three bits of w0 are its high part and the
    // top bit of w1 its lowest bit. With w0 = 0x6000 and w1 = 0x8000 it is 3 * 2 + 1 = 7.
    const std::uint8_t layer = Pl2FileLayer(((w0 >> 13) & 7u) * 2u + (w1 >> 15));
    pl3::Point at = Pl2ToWorld(w0 & 0x1FFFu, w1 & 0x1FFFu);
    const std::uint32_t sizeIndex = attributes & 7u;
    const std::uint32_t turns = (attributes >> 3) & 3u;
    const bool mirror = (attributes & 0x20) != 0;
    if (text[0]) AdjustTextOrigin(&at.x, &at.y, static_cast<unsigned char>(text[0]), sizeIndex, turns, mirror);
    Tower* stored = MakeGhostText(design, at.x, at.y, static_cast<std::int32_t>(sizes[sizeIndex]), layer, text, turns,
                                  mirror, kLeftJustified, 1);
    ReleaseTower(&stored);
  }
}
