/*
 * Changes one property of a placed graphic in place from a script's text or number: font, layer,
 * size index, size type or visibility. Each setter branches on the entity's type code. Plain
 * graphics are edited through their own payload, while designators, and for font and layer
 * attribute groups too, are edited through the info record of their newest displayed copy. Names
 * and indices are resolved against the active window's design, layer table and size table before
 * anything is written. Where text extents may change, the box is recomputed after the write.
 */
#include <cstring>

#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "geometry/transform.h"
#include "objects/active_window.h"
#include "objects/designators.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/item_sides.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/size_table.h"
#include "objects/text_item_services.h"
#include "objects/type_codes.h"
#include "platform/text_case.h"
#include "scripting/script_design.h"
#include "scripting/script_properties.h"
#include "store/tower.h"

namespace {

// The low two bits of the size flags hold the size type, 1 for indexed and 2 for fixed; the
// setters clear both before setting one and keep the higher bits.
constexpr std::uint16_t kSizeTypeBits = 0x3;

// Gives 0 when the entity has no record, so callers can switch on the result without a null test.
std::uint16_t TypeOf(const Tower* entity) {
  const Entity* e = TowerEntity(entity);
  return e ? e->typeCode : 0;
}

// The payload when the record holds at least `size` bytes.
std::uint8_t* Payload(const Tower* entity, std::uint32_t size) { return PayloadOfAtLeast(TowerEntity(entity), size); }

// The info (233 or 310) of the newest displayed copy of a designator or
// attribute group.
DesignatorInfo* CopyInfo(const Tower* group) {
  const bool designator = TypeOf(group) == Type_Designator;
  // The kind of child depends on the group: designators keep their copies as designator data,
  // anything else is looked up as an attribute locator group. Callers must test the result for
  // null.
  OwnedTower copy(NewestChildTower(group, designator ? std::uint16_t{Type_DesignatorData} : kTypeAttributeLocatorGroup));
  return reinterpret_cast<DesignatorInfo*>(ChildPayloadOfAtLeast(
      copy.get(), designator ? std::uint16_t{Type_DesignatorInfo} : kTypeAttributeLocatorInfo, sizeof(DesignatorInfo)));
}

void UpdateCopyBoxes(const Tower* group) {
  if (TypeOf(group) == Type_Designator) UpdateDesignatorBoxes(group);
  else UpdateAttributeLocatorBoxes(group);
}

// False also when the group has no symbol instance above it or that instance's info is too short,
// so a free-standing group keeps the layer it is given.
bool InstanceOnOtherSide(const Tower* group) {
  OwnedTower instance(AncestorOfType(group, Type_SymbolInstance));
  const std::uint8_t* info = ChildPayloadOfAtLeast(instance.get(), Type_SymbolInstanceInfo, sizeof(SymbolInstanceInfo));
  return info && (ReadU32(info, 0) & kSymbolInstanceOtherSide) != 0;
}

bool IsCopyGroup(std::uint16_t type) { return type == Type_Designator || type == kTypeAttributeGroup; }

bool HasSizeFlags(std::uint16_t type) {
  switch (type) {
    case Type_Track: case Type_Arc: case Type_Circle: case Type_Text: case Type_Rectangle: case Type_Hole:
    case Type_ThermalBreak: case Type_LinkedCut: case Type_StarEarthTrack: case Type_PlatedSlot:
    case Type_NonPlatedSlot:
      return true;
    default:
      return false;
  }
}

// The size list of a record's index, kNoSizeKind for a type without one.
std::uint32_t SizeListOf(std::uint16_t type, const std::uint8_t* payload) {
  // The payload is read only for holes, whose via flag picks the list, so a caller must have
  // checked the full HoleLayout size for that type.
  switch (type) {
    case Type_Track: case Type_Arc: case Type_ThermalBreak: case Type_LinkedCut: case Type_StarEarthTrack:
      return SizeKind_Lines;
    case Type_Circle: return SizeKind_Circles;
    case Type_Rectangle: return SizeKind_Rectangles;
    case Type_Hole:
      return payload[offsetof(pl3::HoleLayout, flags)] & kHoleIsVia ? SizeKind_Vias : SizeKind_Holes;
    case Type_PlatedSlot: case Type_NonPlatedSlot: return SizeKind_Holes;
    case Type_Text: return SizeKind_Fonts;
    default: return kNoSizeKind;
  }
}

// Zero without a size table or for a kind outside it, which makes every index out of range for the
// callers.
std::uint32_t ListCount(std::uint32_t kind) {
  const SizeTable* table = ActiveSizeTable();
  return table && kind < kSizeKindCount ? (*table)[kind].count() : 0;
}

}  // namespace

bool SetGraphicFont(const Tower* entity, const char* name) {
  const std::uint16_t type = TypeOf(entity);
  if (type != Type_Text && !IsCopyGroup(type)) return false;
  if (!ActiveWindowData || !ActiveWindowData->design) return false;
  const std::uint32_t font = ScriptFontNumber(ActiveWindowData->design, name);
  if (type == Type_Text) {
    // The minimum size reaches one byte into the text, so a record cut off before its string is
    // refused.
    auto* text = reinterpret_cast<TextPayload*>(Payload(entity, offsetof(TextPayload, text) + 1));
    if (!text) return false;
    // The font number is copied as raw bytes because the field is a byte array; the box is then
    // recomputed from the updated record.
    std::memcpy(text->bytes52, &font, sizeof font);
    SetStringBox(text);
    return true;
  }
  DesignatorInfo* info = CopyInfo(entity);
  if (!info) return false;
  info->font = font;
  UpdateCopyBoxes(entity);
  return true;
}

bool SetGraphicLayer(const Tower* entity, const char* name) {
  const LayerTable* table = ActiveLayerTable();
  if (!table) return false;
  int found = -1;
  // Absent layers are skipped even if their name matches, and among present layers sharing a name
  // the lowest index wins.
  for (int i = 0; i < static_cast<int>(kLayerCount) && found < 0; ++i)
    if ((table->layers[i].flags & kLayerPresent) && pl3::EqualsNoCase(table->layers[i].name, name)) found = i;
  if (found < 0) return false;
  auto layer = static_cast<std::uint8_t>(found);
  const std::uint16_t type = TypeOf(entity);
  switch (type) {
    case Type_Track: case Type_Arc: case Type_Circle: case Type_Text: case Type_Rectangle: case Type_StarEarthTrack: {
      OwnedTower item(DuplicateTower(entity));
      SetEntityLayer(item.get(), layer);
      return true;
    }
    case Type_ThermalBreak: case Type_LinkedCut: {
      // These two types take only layers from Layer_Top to Layer_Bottom, both ends included.
      if (layer < Layer_Top || layer > Layer_Bottom) return false;
      OwnedTower item(DuplicateTower(entity));
      SetEntityLayer(item.get(), layer);
      return true;
    }
    case Type_Designator: case kTypeAttributeGroup: {
      if (layer != Layer_TopSilkscreen && layer != Layer_BottomSilkscreen) return false;
      // The stored layer is relative to the symbol instance, so for an instance on the other side
      // the requested layer is turned into its mirror before it is compared or stored.
      if (InstanceOnOtherSide(entity)) layer = GetMirrorLayer(layer);
      OwnedTower copy(NewestChildTower(entity, type == Type_Designator ? std::uint16_t{Type_DesignatorData} : kTypeAttributeLocatorGroup));
      DesignatorInfo* info = CopyInfo(entity);
      if (!info || !copy) return false;
      // Compared before the old layer is overwritten: the copy is mirrored only when it changes
      // sides, so setting the same layer twice does not flip the text back.
      if (LayersOnOppositeSides(info->layer, layer)) {
        if (auto* transform = reinterpret_cast<pl3::Transform*>(
                ChildPayloadOfAtLeast(copy.get(), Type_Transform, sizeof(pl3::Transform))))
          ComposeLinearTransform(transform, &kMirrorTransform);
      }
      info->layer = layer;
      UpdateCopyBoxes(entity);
      return true;
    }
    default:
      return false;
  }
}

// The index stays 64 bits wide until it has passed the range check, so 4294967296 is refused
// instead of being cut down to 0.
void SetGraphicSizeIndex(const Tower* entity, std::int64_t index) {
  const std::uint16_t type = TypeOf(entity);
  if (index < 0) return;
  if (type == Type_Designator) {
    DesignatorInfo* info = CopyInfo(entity);
    if (!info || index >= ListCount(SizeKind_Fonts)) return;
    // Choosing an index for a designator also switches it to the indexed size type; the other
    // types below keep their size flags as they are.
    info->flags = static_cast<std::uint16_t>((info->flags & ~kSizeTypeBits) | 1);
    info->sizeIndex = static_cast<std::uint32_t>(index);
    UpdateDesignatorBoxes(entity);
    return;
  }
  const std::uint32_t minimum = type == Type_Text ? offsetof(TextPayload, text) + 1 : sizeof(pl3::HoleLayout);
  // Holes need their whole layout because the list lookup reads their flags; other types need only
  // the head and four bytes more. Text is checked again for its longer minimum, since its box is
  // recomputed at the end.
  std::uint8_t* payload = Payload(entity, type == Type_Hole ? minimum : sizeof(GraphicHead) + 4);
  if (!payload || (type == Type_Text && !Payload(entity, minimum))) return;
  const std::uint32_t kind = SizeListOf(type, payload);
  if (kind == kNoSizeKind || index >= ListCount(kind)) return;
  auto& head = *reinterpret_cast<GraphicHead*>(payload);
  head.sizeIndex = static_cast<std::uint32_t>(index);
  if (type == Type_Text) SetStringBox(reinterpret_cast<TextPayload*>(payload));
}

// The word is checked before the entity is touched, and anything but "indexed" or "fixed", in any
// letter case, returns false.
bool SetGraphicSizeType(const Tower* entity, const char* text) {
  std::uint16_t bits = 0;
  if (pl3::EqualsNoCase(text, "indexed")) bits = 1;
  else if (pl3::EqualsNoCase(text, "fixed")) bits = 2;
  else return false;
  const std::uint16_t type = TypeOf(entity);
  if (type == Type_Designator) {
    DesignatorInfo* info = CopyInfo(entity);
    if (!info) return false;
    info->flags = static_cast<std::uint16_t>((info->flags & ~kSizeTypeBits) | bits);
    UpdateDesignatorBoxes(entity);
    return true;
  }
  if (!HasSizeFlags(type)) return false;
  auto* head = reinterpret_cast<GraphicHead*>(Payload(entity, sizeof(GraphicHead)));
  if (!head) return false;
  // For example, flags of 0x6 set to "indexed" become 0x4 once the two bits are cleared, then 0x5.
  head->sizeFlags = static_cast<std::uint16_t>((head->sizeFlags & ~kSizeTypeBits) | bits);
  return true;
}

// Works on designators alone; attribute groups and plain graphics return false.
bool SetGraphicVisible(const Tower* entity, const char* text) {
  if (TypeOf(entity) != Type_Designator) return false;
  DesignatorInfo* info = CopyInfo(entity);
  if (!info) return false;
  // Only "no", in any letter case, hides the designator; every other text shows it. The remaining
  // display bits are kept either way.
  const bool hide = pl3::EqualsNoCase(text, "no");
  info->display = static_cast<std::uint16_t>(hide ? info->display | kDesignatorHidden : info->display & ~kDesignatorHidden);
  return true;
}
