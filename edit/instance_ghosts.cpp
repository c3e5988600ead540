// The ghost copies through which a selected placed symbol, schematic symbol
// or pad stack is drawn while the selection moves: each is a Temporary node
// under TemporaryCopyRoot holding the item's primitives with its placement
// applied and its origin at 0, built as the insertion array builds one. The
// ghost is drawn with the window marked for a symbol ghost, on the other
// side's layers for an item placed there, with the item's ratsnest ends.
#include <cstddef>
#include <cstring>
#include <string>

#include "draw/ghost_seams.h"
#include "draw/ghosts.h"
#include "edit/insertion_array.h"
#include "edit/schematic_copy_seams.h"
#include "edit/selection_services.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/graphic_records.h"
#include "objects/locator_kinds.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {
constexpr std::uint16_t kTypeSchematicSymbol = 30;

std::uint16_t CodeAt(const Tower* t) {
  const Entity* e = TowerEntity(t);
  return e ? e->typeCode : 0;
}
}  // namespace

Tower* BuildInstanceGhost(const Tower* instance, const SelectionInfo* selection) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w) return nullptr;
  switch (CodeAt(instance)) {
    case kTypeSchematicSymbol:
      return CopySelectedSymbolToInsertion(instance, selection);
    case Type_SymbolInstance:
    case Type_PadStackInstanceHier: {
      // The copy stands where the item is placed now: after a move or a
      // turn the record's grab point no longer says where that is.
      pl3::Point at = selection ? selection->grabPoint : w->Cursor;
      PlacedItemReferencePoint(instance, &at);
      return CopySymbolToInsertion(instance, at);
    }
    default:
      return nullptr;
  }
}

void FreeInstanceGhost(Tower** ghost) {
  if (*ghost && TowerEntity(*ghost)) DeleteEntity(*ghost);
  ReleaseTower(ghost);
}

namespace {

// A placed symbol (other-side bit of its info) or pad stack (bit 0 of its
// Pad-Stack Info) that lies on the other side of the board.
bool PlacedOnOtherSide(const Tower* item) {
  switch (CodeAt(item)) {
    case Type_SymbolInstance: {
      const std::uint8_t* info = ChildPayloadOfAtLeast(item, Type_SymbolInstanceInfo, sizeof(SymbolInstanceInfo));
      return info && (ReadU32(info, offsetof(SymbolInstanceInfo, flags)) & kSymbolInstanceOtherSide);
    }
    case Type_PadStackInstanceHier: {
      const std::uint8_t* info = ChildPayloadOfAtLeast(item, Type_PadStackInfo, sizeof(PadStackInfoRecord));
      return info && (ReadU16(info, offsetof(PadStackInfoRecord, flags)) & kPadStackOtherSide);
    }
    default:
      return false;
  }
}

// The texts a placed schematic symbol shows beside itself (designator,
// value, user attributes), XOR-drawn where its working copy's placement
// puts them and turned with it: they move, turn and mirror with the symbol.
void GhostSymbolTexts(HDC dc, const Tower* symbol) {
  pl3::Transform placement = pl3::kIdentityTransform;
  if (const std::uint8_t* t = ChildPayloadOfAtLeast(symbol, Type_Transform, sizeof placement))
    std::memcpy(&placement, t, sizeof placement);
  Tower* locators = GetChildTower(symbol, Type_AttributeLocator);
  while (locators && FindNextEntity(locators)) {
    LocatorPayload p = ReadLocatorPayload(locators);
    std::string text;
    if (!IsTextKindWithSmallDot(p.kind) || !GetLocatorKindText(locators, &text) || text.empty()) continue;
    DragStatus at{};
    if (!GetLocatorKindHandlePoint(locators, &at)) continue;
    pl3::ComposeLinearTransform(&p.head.transform, &placement);
    GhostLocatorText(dc, MakeLocatorText(p, text, {at.x, at.y}));
  }
  ReleaseTower(&locators);
}

}  // namespace

void GhostInstanceSelection(HDC dc, const SelectionInfo* record, pl3::Point at) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !record || !record->copyInstanceInfo) return;
  const Tower* item = record->workingCopy ? record->workingCopy : record->original;
  const std::uint32_t savedState = w->StateFlags;
  const std::uint32_t savedView = w->ViewFlags;
  const std::uint8_t savedAssist = w->AngleAssist;
  // The item's lines are drawn as they stand, never bent by the angle assist
  // of the line tool: a symbol's slanted edges stay slanted in its ghost.
  w->AngleAssist = 0;
  // The copy holds the definition's own layers: the pens take the opposite
  // side's for an item placed on the other side.
  w->StateFlags |= kStateSymbolGhost;
  if (PlacedOnOtherSide(item)) w->ViewFlags ^= kViewDrawOtherSide;
  GhostCopiedItems(dc, record->copyInstanceInfo, at);
  const std::uint16_t code = CodeAt(item);
  if (code == kTypeSchematicSymbol && record->workingCopy) GhostSymbolTexts(dc, record->workingCopy);
  if (code == Type_SymbolInstance || code == Type_PadStackInstanceHier) DrawInstanceRatsnestEnds(dc, item, at);
  w->StateFlags = savedState;
  w->ViewFlags = savedView;
  w->AngleAssist = savedAssist;
}
