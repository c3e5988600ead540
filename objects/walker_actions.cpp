/*
 * Carries out the walker actions that need no slot: moving an item, detaching it from the size
 * table, marking the size entries in use, and noting that a layer holds something.
 * DispatchWalkedEntity calls these with a Tower standing on the item and sets or adds the returned
 * count. The two size actions find an item's flag and index through SizeFieldOf, and MarkUsedSizes
 * goes back into the walk for items whose sizes lie in their children. ProcessFoundShapeInfo
 * starts a nested walk of a shape's definition under the combined transform.
 */
#include "objects/walker_actions.h"

#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/size_table.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/walker.h"
#include "platform/reset_hooks.h"
#include "store/seams.h"
#include "store/tower.h"

// While nonzero, ProcessFoundShapeInfo leaves the window's DrawingLayer as it is.
std::uint8_t WalkModeByte = 0;

namespace {

void ResetWalkModeByte() { WalkModeByte = 0; }
const bool g_registered = pl3::RegisterGlobalReset(&ResetWalkModeByte);

std::uint32_t WindowKind() { return ActiveWindowData ? ActiveWindowData->editorKind : 0; }

bool IsMovedGraphic(std::uint16_t code) {
  return (code >= 1 && code <= 4) || (code >= 6 && code <= 11) || (code >= 37 && code <= 39) ||
         (code >= 41 && code <= 47) || code == 49;
}

void AddToWord(std::uint8_t* p, std::uint32_t offset, std::int32_t delta) {
  // Adding as unsigned makes a negative delta work by wrapping: 100 with -30 is 100 + 0xFFFFFFE2,
  // which gives 70. Overflow wraps as well and is not undefined.
  WriteU32(p, offset, ReadU32(p, offset) + static_cast<std::uint32_t>(delta));
}

// Where an item keeps its size-from-table flag and index.
struct SizeField {
  // Points into the entity's payload, so a write through it changes the stored item. When it is
  // null the index is a mere 0 and must not be used.
  std::uint8_t* flags;   // the flags word (u16, or u32 for dimensioners); null when none
  std::uint32_t index;
};

SizeField GraphicSizeField(Entity* e) {
  // The flags stand at byte 2 and the index at bytes 4 to 7, hence the minimum of 8.
  std::uint8_t* p = PayloadOfAtLeast(e, 8);
  if (!p) return {nullptr, 0};
  return {p + 2, ReadU32(p, 4)};
}

SizeField DimensionerSizeField(Entity* e) {
  // The index at byte 80 comes before the flags at byte 88, whose four bytes end at 92.
  std::uint8_t* p = PayloadOfAtLeast(e, 92);
  if (!p) return {nullptr, 0};
  return {p + 88, ReadU32(p, 80)};
}

SizeField InfoSizeField(const Tower* item, std::uint16_t infoCode) {
  // These items keep the field in an info child, so an item without that child, or with a short
  // one, has no size field.
  std::uint8_t* p = ChildPayloadOfAtLeast(item, infoCode, 8);
  if (!p) return {nullptr, 0};
  return {p, ReadU32(p, 4)};
}

SizeField SizeFieldOf(const Tower* item) {
  Entity* e = TowerEntity(item);
  switch (e->typeCode) {
    case Type_AngleDimensioner:
    case Type_Dimensioner:
      return DimensionerSizeField(e);
    case Type_DesignatorData:
      return InfoSizeField(item, Type_DesignatorInfo);
    case 309:
      return InfoSizeField(item, 310);
    default:
      return GraphicSizeField(e);
  }
}

std::uint32_t SizeListOf(const Entity* e) {
  switch (e->typeCode) {
    case 1: case 2: case 10: case 11: case 19: case 28: case 29: case 35: case 37:
      return SizeKind_Lines;
    case Type_Circle:
      return SizeKind_Circles;
    case Type_Rectangle:
      return SizeKind_Rectangles;
    case Type_Hole: {
      const std::uint8_t* p = PayloadOfAtLeast(const_cast<Entity*>(e), 50);
      // One type code serves two lists: bit kHoleIsVia of byte 49 picks vias. A payload too short
      // to hold that byte counts as a plain hole.
      return p && (p[49] & kHoleIsVia) ? SizeKind_Vias : SizeKind_Holes;
    }
    case Type_PlatedSlot:
    case Type_NonPlatedSlot:
      return SizeKind_Holes;
    case 5: case 20: case 21: case 22: case 34: case 202:
      return SizeKind_Fonts;
    default:
      return kNoSizeKind;
  }
}

std::int32_t WalkBelow(const Tower* t, std::uint8_t action) {
  // Starting from 0 makes the return value the count of the children alone, ready to be added by
  // the caller.
  return PerformTowerAction(&pl3::kIdentityTransform, t, nullptr, 0, action, 0);
}

}  // namespace

std::int32_t OffsetWalkedItem(Tower* item) {
  Entity* e = TowerEntity(item);
  const pl3::Point d = WalkMoveOffset;
  const std::uint16_t code = e->typeCode;
  if (IsMovedGraphic(code)) {
    // Returning 0 with an empty slot keeps the result from claiming a move that did not happen.
    if (!WalkHandlers.offsetEntity) return 0;
    WalkHandlers.offsetEntity(EntityPayload(e), code, d.x, d.y, 1);
    return 1;
  }
  switch (code) {
    case Type_Shape:
      return OffsetTransform(item, d) ? 1 : 0;
    case Type_SymbolInstanceInfo: {
      // The placement transform is the instance's, one level up.
      if (item->lastLevel == 0) return 0;
      Tower* instance = DuplicateTowerToLevel(item, static_cast<std::uint8_t>(item->lastLevel - 1));
      const bool moved = OffsetTransform(instance, d) != nullptr;
      ReleaseTower(&instance);
      return moved ? 1 : 0;
    }
    case Type_PadStackLayerInfo: {
      std::uint8_t* p = PayloadOfAtLeast(e, 44);
      // The offset lies in two words at bytes 36 and 40, hence the 44 bytes. In other windows the
      // item stays put and 0 is returned.
      if (WindowKind() != kEditorPadStack || !p) return 0;
      AddToWord(p, 36, d.x);
      AddToWord(p, 40, d.y);
      return 1;
    }
    case Type_PadStackInfo: {
      std::uint8_t* p = PayloadOfAtLeast(e, 36);
      const std::uint32_t kind = WindowKind();
      // Pad-stack information moves in two kinds of window, the symbol and the pad-stack editor;
      // its words are at bytes 28 and 32.
      if ((kind != kEditorPcbSymbol && kind != kEditorPadStack) || !p) return 0;
      AddToWord(p, 28, d.x);
      AddToWord(p, 32, d.y);
      return 1;
    }
    default:
      return 0;
  }
}

namespace {

// A locator stored with its size index alone (no explicit size beside it)
// would lose its text once detached from the size table: it takes the size
// its index gives before the index goes.
void KeepLocatorTextSize(Entity* e) {
  auto* locator = reinterpret_cast<LocatorPayload*>(PayloadOfAtLeast(e, sizeof(LocatorPayload)));
  const SizeTable* table = ActiveWindowData ? ActiveWindowData->sizeTable : nullptr;
  if (locator && locator->textSize == 0 && table) ResolveEntitySizesIn(table, locator, Type_AttributeLocator);
}

}  // namespace

std::int32_t ClearIndexedSizeFlag(Tower* item) {
  Entity* e = TowerEntity(item);
  switch (e->typeCode) {
    case 1: case 2: case 3: case 5: case 6: case 7: case 10: case 11: case 20: case 37: case 46: case 47:
    case Type_Label:
    case Type_DesignatorData:
    case 309: {
      const SizeField field = SizeFieldOf(item);
      // Bit 0 says the size comes from the table. An item without it is already detached and is
      // not counted, so a second pass over the same items returns 0.
      if (!field.flags || !(ReadU16(field.flags, 0) & 1)) return 0;
      if (e->typeCode == Type_AttributeLocator) KeepLocatorTextSize(e);
      // Just bit 0 goes: a flags word of 0x0003 becomes 0x0002.
      WriteU16(field.flags, 0, static_cast<std::uint16_t>(ReadU16(field.flags, 0) & ~1u));
      return 1;
    }
    case Type_Designator:
    case Type_NetConflicts:
      return FreezeTowerSizes(item);
    default:
      return 0;
  }
}

std::int32_t MarkUsedSizes(Tower* item) {
  Entity* e = TowerEntity(item);
  const std::uint16_t code = e->typeCode;
  switch (code) {
    case 30:  // a schematic symbol
    case Type_Designator:
      return WalkBelow(item, WalkAction_MarkUsedSizes);
    case Type_SymbolInstance: {
      std::int32_t count = 0;
      // A symbol instance is searched for its designators alone, and the counts found below each
      // of them are summed.
      Tower* designators = GetChildTower(item, Type_Designator);
      while (designators && FindNextEntity(designators)) count += WalkBelow(designators, WalkAction_MarkUsedSizes);
      ReleaseTower(&designators);
      return count;
    }
    case Type_DesignatorData: {
      const SizeField field = SizeFieldOf(item);
      // Bit 0 must be set and bit 1 clear: 1 is marked and counted, 3 is not.
      if (!field.flags || (ReadU16(field.flags, 0) & 3) != 1) return 0;
      MarkActiveSizeEntry(SizeKind_Fonts, field.index, false);
      return 1;
    }
    default:
      break;
  }
  const std::uint32_t list = SizeListOf(e);
  if (list == kNoSizeKind) return 0;
  const SizeField field = SizeFieldOf(item);
  const bool textLike = code == 5 || code == 20 || code == 34 || code == 202;
  if (field.flags && (ReadU16(field.flags, 0) & 1)) MarkActiveSizeEntry(list, field.index, false);
  // The count covers text codes and ignores whether an entry was marked. A line with an indexed
  // size marks its entry and returns 0, while a text of code 5 with an explicit size marks nothing
  // and returns 1.
  return textLike ? 1 : 0;
}

void MarkLayerPresence(Tower* item, std::uint8_t action) {
  if (action != WalkAction_LayerPresence) return;
  const std::uint16_t code = TowerEntity(item)->typeCode;
  // A hole alone does not make a layer count as in use.
  if (code == Type_Hole) return;
  if (code == Type_SymbolInstance) {
    const CurrentWindowData* w = ActiveWindowData;
    // A symbol instance counts if the first layer of the window's set is the top layer; an empty
    // set is ruled out before that entry is read.
    if (!w || w->LayerSetCount == 0 || w->LayerSet[0] != w->TopLayer) return;
  }
  DisplayOptions |= kDisplayLayerInUse;
}

std::int32_t ProcessFoundShapeInfo(void* dc, const Tower* shape, const pl3::Transform* transform,
                                   std::uint8_t action) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  if (!WalkModeByte) {
    // The layer is byte 6 of the shape's info child, hence the 7 bytes. Without such a child the
    // current drawing layer stays.
    if (const std::uint8_t* info = ChildPayloadOfAtLeast(shape, Type_ShapeInfo, 7)) w->DrawingLayer = info[6];
  }
  pl3::Transform composed;
  GetTransform(&composed, shape, transform);
  Tower* definition = GetShapeDefinitionTower(shape);
  if (!definition) return 0;
  const std::uint32_t savedWalkFlags = w->WalkFlags;
  // The flag holds for the nested walk alone. The whole saved word is put back afterwards, so the
  // caller's walk goes on with its own filters.
  w->WalkFlags |= kWalkInPadStack;
  const std::int32_t result = PerformTowerAction(&composed, definition, dc, 0, action, 0);
  w->WalkFlags = savedWalkFlags;
  ReleaseTower(&definition);
  return result;
}
