/*
 * Fills the header of a working record, writes looked-up sizes into payloads and answers questions
 * about layers. Functions ending in "In" work on the table they are given; their short forms pass
 * the active window's table. Sizes of a whole record go through ResolveRecordSizes, which picks
 * the type code and hands the payload down to ResolveEntitySizesIn, where each type's layout is
 * known. The only state kept here is the configuration source, which InitialiseEntityRecord
 * consults on every call.
 */
#include "objects/entity_record.h"

#include <cstring>

#include "objects/active_window.h"
#include "objects/real_size.h"
#include "objects/type_codes.h"
#include "platform/reset_hooks.h"
#include "store/seams.h"

namespace {

// Null until the setter is called and again after a global reset; InitialiseEntityRecord then
// skips the configuration step.
ConfigurationWordSource g_configurationWords = nullptr;
void ResetConfigurationWordSource() { g_configurationWords = nullptr; }
// Exists for its initialiser, which registers the reset during static initialisation; the value
// itself is not read.
const bool g_registered = pl3::RegisterGlobalReset(&ResetConfigurationWordSource);

// Copied byte by byte because a field at an arbitrary payload offset need not be aligned for a
// direct read.
std::uint32_t LoadU32(const std::uint8_t* p, std::size_t offset) {
  std::uint32_t v;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}
std::uint16_t LoadU16(const std::uint8_t* p, std::size_t offset) {
  std::uint16_t v;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}
void StoreI32(std::uint8_t* p, std::size_t offset, std::int32_t v) { std::memcpy(p + offset, &v, sizeof v); }

// World coordinates wrap modulo 2^32, as everywhere in the geometry.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The centre is the fixed point and the corners run round from (-, -) through (+, -) and (+, +) to
// (-, +). A width of 7 halves to 3, so the corners end up 6 apart.
void RebuildRectangleCorners(pl3::RectangleLayout& r, std::int32_t width, std::int32_t height) {
  // Arithmetic halving: an odd width loses its odd unit toward minus infinity.
  const std::int32_t hw = width >> 1;
  const std::int32_t hh = height >> 1;
  r.corners[0] = {WrapAdd(r.centreX, -hw), WrapAdd(r.centreY, -hh)};
  r.corners[1] = {WrapAdd(r.centreX, hw), WrapAdd(r.centreY, -hh)};
  r.corners[2] = {WrapAdd(r.centreX, hw), WrapAdd(r.centreY, hh)};
  r.corners[3] = {WrapAdd(r.centreX, -hw), WrapAdd(r.centreY, hh)};
}

// Label (202): size flags at 2, index at 4, the size at 16.
constexpr std::size_t kLabelSizeOffset = 16;
// Designator Info (233) and displayed attribute copies (310): u16 flags at 0,
// index at 4, explicit size at 12.
constexpr std::size_t kDesignatorIndexOffset = 4;
constexpr std::size_t kDesignatorSizeOffset = 12;

}  // namespace

void SetConfigurationWordSource(ConfigurationWordSource source) { g_configurationWords = source; }

EntityRecord* InitialiseEntityRecord(EntityRecord* record, std::uint16_t type, const Transform* transform,
                                     std::uint8_t layer) {
  if (g_configurationWords && type != Type_Text) {
    // The source hands out a pointer to the word itself, so the change below lands in the
    // configuration and not in a local copy.
    std::uint32_t* setting = g_configurationWords(kConfigTextLayerSetting);
    if (setting && *setting == 255) *setting = 6;
  }
  record->header.recordType = type;
  record->header.state = 0;
  // The header layer follows the active window, while the payload layer below is the caller's
  // argument; the two may differ.
  record->header.headerLayer = ActiveCurrentLayer();
  record->header.transform = transform ? *transform : pl3::kIdentityTransform;
  GraphicHead& head = record->head();
  head.layer = layer;
  head.netIds[0] = 0;
  head.netIds[1] = 0;
  head.marks[0] = 0;            // byte 16
  // Byte 19 is read but not set here, so the payload must already hold its value when this is
  // called.
  head.marks[1] = head.marks[3];  // bytes 17 and 18 take byte 19
  head.marks[2] = head.marks[3];
  head.reserved = 0;            // word 20
  // The caller's transform is kept in the record header only; whatever transform the payload
  // brought with it is discarded.
  head.transform = pl3::kIdentityTransform;
  return record;
}

int ResolveEntitySizesIn(const SizeTable* table, void* payload, std::uint16_t type) {
  auto* bytes = static_cast<std::uint8_t*>(payload);
  const GraphicHead& head = *static_cast<const GraphicHead*>(payload);
  // Worked out before the type is known. Dimensioners, designator info and 310 keep their flags
  // elsewhere, so their cases ignore this value and test their own.
  const bool indexed = (head.sizeFlags & kSizeByIndex) != 0;
  switch (type) {
    case Type_Track: case Type_Arc: case Type_ThermalBreak: case Type_RoutedLine: case Type_StarEarthTrack:
      if (!indexed) return 0;
      // Arcs, thermal breaks, routed lines and star earth tracks share the track list, so the
      // lookup uses Type_Track and not the item's own code.
      StoreI32(bytes, 48, ReturnRealSizeIn(table, Type_Track, head.sizeIndex));
      return 1;
    case Type_Circle:
      if (!indexed) return 0;
      StoreI32(bytes, 48, ReturnRealSizeIn(table, Type_Circle, head.sizeIndex));
      return 1;
    case Type_Text:
      if (!indexed) return 0;
      StoreI32(bytes, 48, ReturnRealSizeIn(table, Type_Text, head.sizeIndex));
      return 1;
    case Type_Rectangle: {
      if (!indexed) return 0;
      auto& r = static_cast<RectanglePayload*>(payload)->rect;
      RebuildRectangleCorners(r, ReturnRealSizeIn(table, Type_Rectangle, head.sizeIndex, 0),
                              ReturnRealSizeIn(table, Type_Rectangle, head.sizeIndex, 1));
      return 1;
    }
    case Type_Hole: {
      if (!indexed) return 0;
      auto& h = static_cast<HolePayload*>(payload)->hole;
      // Vias and holes share one payload type; the flag alone decides which list the index refers
      // to, and the same index may mean different sizes in each.
      const std::uint16_t list = (h.flags & kHoleIsVia) ? Type_Via : Type_Hole;
      h.size1 = ReturnRealSizeIn(table, list, head.sizeIndex, 0);
      h.size2 = ReturnRealSizeIn(table, list, head.sizeIndex, 1);
      return 0;  // callers have always been told nothing was written
    }
    case Type_AttributeLocator:
      if (!indexed) return 0;
      StoreI32(bytes, 84, ReturnRealSizeIn(table, Type_Text, head.sizeIndex));
      return 1;
    case Type_AngleDimensioner:
    case Type_Dimensioner: {
      auto& d = *static_cast<DimensionerPayload*>(payload);
      if (!(d.flags & kDimensionerTextByIndex)) return 0;
      d.textSize = ReturnRealSizeIn(table, Type_Text, d.textSizeIndex);
      return 1;
    }
    case Type_PlatedSlot:
    case Type_NonPlatedSlot:
      if (!indexed) return 0;
      // Slots have no list of their own here: the index points into the hole list, and only its
      // first size is used.
      StoreI32(bytes, 48, ReturnRealSizeIn(table, Type_Hole, head.sizeIndex));
      return 1;
    case Type_Label:
      if (!indexed) return 0;
      StoreI32(bytes, kLabelSizeOffset, ReturnRealSizeIn(table, Type_Text, head.sizeIndex));
      return 1;
    case Type_DesignatorInfo:
    case 310: {
      const std::uint16_t flags = LoadU16(bytes, 0);
      // A custom size wins over the index: with both bits set the explicit size at byte 12 is left
      // alone.
      if (!(flags & kSizeByIndex) || (flags & kSizeCustom)) return 0;
      StoreI32(bytes, kDesignatorSizeOffset,
               ReturnRealSizeIn(table, Type_Text, LoadU32(bytes, kDesignatorIndexOffset)));
      return 1;
    }
    default:
      return 0;
  }
}

int ResolveEntitySizes(void* payload, std::uint16_t type) {
  return ResolveEntitySizesIn(ActiveSizeTable(), payload, type);
}

int ResolveRecordSizes(EntityRecord& record) { return ResolveEntitySizes(record.payload, StoredCodeOfRecord(record)); }

std::uint8_t GetMirrorLayerIn(const LayerTable* table, std::uint8_t layer) {
  return table ? table->layers[layer].oppositeLayer : layer;
}

std::uint8_t GetMirrorLayer(std::uint8_t layer) { return GetMirrorLayerIn(ActiveLayerTable(), layer); }

// The kind is taken from the layer asked about, then searched from both ends. With present layers
// 1, 2 and 16 of one kind, 1 matches in the upward scan, 16 in the downward one, and 2 gives 0. A
// layer that is the only one of its kind gives 1, and one not present gives 0, since it can never
// match.
int IsOuterLayerOfKindIn(const LayerTable* table, std::uint8_t layer) {
  if (!table) return 0;
  const std::uint16_t kind = table->layers[layer].kind;
  auto matches = [&](std::size_t n) {
    const LayerRecord& r = table->layers[n];
    return (r.flags & kLayerPresent) && r.kind == kind;
  };
  for (std::size_t n = 0; n < kLayerCount; ++n)
    if (matches(n)) {
      // Only the first match counts; when it is another layer, this one can still be the last,
      // which the next loop decides.
      if (n == layer) return 1;
      break;
    }
  // The index is unsigned, so it is tested before being decremented: the body sees kLayerCount - 1
  // down to 0 without wrapping.
  for (std::size_t n = kLayerCount; n-- > 0;)
    if (matches(n)) return n == layer ? 1 : 0;
  return 0;
}

int IsOuterLayerOfKind(std::uint8_t layer) { return IsOuterLayerOfKindIn(ActiveLayerTable(), layer); }
