/*
 * Turns pads and placed pins into positions, boxes and layer ranges, and carries the walker from a
 * placed pin down to the shapes of its pad stack. A placed pin leads through its instance to the
 * symbol definition and there to the pad with the same cross reference; the pad's 116 record then
 * names the stack definition and holds the pad's transform. The walk takes the same path, and its
 * handlers pass state down through the active window's data and a few globals, putting most of it
 * back on the way out. Towers returned by the look-ups belong to the caller, who releases them.
 * The walker reaches the four handlers through the table that the registration function fills, so
 * that call has to come before a walk.
 */
#include "objects/pad_stacks.h"

#include <algorithm>
#include <cstring>

#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "geometry/transform.h"
#include "objects/designators.h"
#include "objects/drawing_seams.h"
#include "objects/pad_names.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/symbol_seams.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "objects/walker.h"
#include "objects/walker_actions.h"
#include "platform/reset_hooks.h"
#include "platform/text_case.h"
#include "store/child_references.h"
#include "store/filing_seams.h"
#include "store/seams.h"
#include "store/tower.h"

// Net ids of the placed pin walked last, set before its pad is walked so that code further down
// can read them. They are not cleared afterwards, so outside such a walk they are left over from
// an earlier pin.
std::uint32_t WalkNetIds[2] = {0, 0};

namespace {

void ResetPadStackGlobals() {
  WalkNetIds[0] = 0;
  WalkNetIds[1] = 0;
}
// The constant exists for its initializer, which registers the reset function during static
// initialization.
const bool g_registered = pl3::RegisterGlobalReset(&ResetPadStackGlobals);

// Both sizes reach just past the record's 24-byte transform: it starts at 20 in a layer entry (20
// + 24 = 44) and at 12 in a pad record (12 + 24 = 36). A payload that passes the size check can
// therefore have its transform read.
constexpr std::uint32_t kLayerInfoSize = 44;
constexpr std::uint32_t kPadInfoSize = 36;
constexpr std::uint8_t kModeInPadLayer = 0x08;
// The inner layers run from 2 to 31 with both ends included, which makes 30 passes when an
// all-inner entry is walked layer by layer.
constexpr std::uint8_t kFirstInnerLayer = 2;
constexpr std::uint8_t kLastInnerLayer = 31;

// The 116 payload of a pad: the record itself or the 141's child.
const std::uint8_t* PadInfoOf(const Tower* pad) {
  // Accepting either record lets the same helpers serve a 141 from a pad list and a 116 met in a
  // walk. A payload shorter than 36 bytes counts as absent, so callers test one null for both
  // cases.
  Entity* e = TowerEntity(pad);
  if (!e) return nullptr;
  if (e->typeCode == Type_PadStackInfo) return PayloadOfAtLeast(e, kPadInfoSize);
  return ChildPayloadOfAtLeast(pad, Type_PadStackInfo, kPadInfoSize);
}

// Copied byte by byte because a payload is raw storage with no promise of type or alignment. The
// caller must have checked that 24 bytes follow the offset.
pl3::Transform TransformAt(const std::uint8_t* p, std::uint32_t offset) {
  pl3::Transform t;
  std::memcpy(&t, p + offset, sizeof t);
  return t;
}

// The layer entries (111) of a pad's definition, each taken to the opposite
// side for a pad on the other side; calls visit(layer) for each.
template <typename Visit>
void ForEachPadLayer(const Tower* pad, Visit visit) {
  // Entries are visited in stored order and may repeat a layer. A pad without a record or a
  // definition gives no visit at all, so each caller has to choose its result for that case.
  const std::uint8_t* info = PadInfoOf(pad);
  Tower* stack = GetPadStackDef(pad);
  Tower* entries = stack ? GetChildTower(stack, Type_PadStackLayerInfo) : nullptr;
  while (entries && info) {
    Entity* e = FindNextEntity(entries);
    if (!e) break;
    const std::uint8_t* entry = PayloadOfAtLeast(e, 5);
    if (!entry) continue;
    std::uint8_t layer = entry[4];
    // Bit 0 of the pad's flags puts it on the other side. If the table gives layer 3 the opposite
    // 9, the visitor sees 9; an opposite of 255 means there is none and the layer stays 3. Without
    // an active window there is no table and the stored layers are passed on.
    if ((ReadU32(info, 0) & 1) && ActiveWindowData) {
      const std::uint8_t opposite = ActiveWindowData->layerTable.layers[layer].oppositeLayer;
      if (opposite != 255) layer = opposite;
    }
    visit(layer);
  }
  ReleaseTower(&entries);
  ReleaseTower(&stack);
}

}  // namespace

// ---- Finding things ------------------------------------------------------------

Tower* GetPadStackDef(const Tower* pad) {
  // The stack reference at offset 8 is resolved below the symbol definition that encloses the pad,
  // so a tower that does not run through a symbol definition gives a message and null.
  const std::uint8_t* info = PadInfoOf(pad);
  if (!info) return nullptr;
  Tower* symbol = GetEnclosingTower(pad, Type_SymbolDefinition);
  if (!symbol) {
    ShowMessage(nullptr, "Unable to locate parent symbol", "GetPadStackDef");
    return nullptr;
  }
  Tower* stack = ResolveReferenceUnder(symbol, ReadU32(info, 8));
  ReleaseTower(&symbol);
  return stack;
}

// The stack's origin is a point in the stack's own coordinates; the pad's transform takes it to
// those of the symbol. With origin (10, 0) and a pure shift of (100, 50) the centre is (110, 50).
// On 0 the caller's point is untouched.
int GetPadCentre(const Tower* pad, pl3::Point* centre) {
  const std::uint8_t* info = PadInfoOf(pad);
  Tower* stack = info ? GetPadStackDef(pad) : nullptr;
  const std::uint8_t* origin = ChildPayloadOfAtLeast(stack, Type_Origin, 8);
  int found = 0;
  if (origin) {
    const pl3::Transform t = TransformAt(info, 12);
    std::int32_t x = ReadI32(origin, 0), y = ReadI32(origin, 4);
    pl3::TransformSignedPoint(&t, x, y);
    *centre = {x, y};
    found = 1;
  }
  ReleaseTower(&stack);
  return found;
}

// The reference at offset 8 is resolved under the design when one is given, otherwise under the
// record's own parent. For a layer entry that parent is the pad stack, which is where its shape is
// looked for.
Tower* GetInfoTargetTower(const Tower* record, const Tower* design) {
  const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(record), 12);
  if (!p) return nullptr;
  if (design) return ResolveReferenceUnder(design, ReadU32(p, 8));
  // A record at level 0 has no parent to search under; this also keeps the subtraction below from
  // wrapping round to 255.
  if (record->lastLevel < 1) return nullptr;
  Tower* parent = DuplicateTowerToLevel(record, static_cast<std::uint8_t>(record->lastLevel - 1));
  MarkTowerPathPositioned(parent);
  LastLevel(parent).flags = kLevelLast | kLevelPositioned;
  Tower* target = ResolveReferenceUnder(parent, ReadU32(p, 8));
  ReleaseTower(&parent);
  return target;
}

// Two references are followed: offset 4 of the instance's info names the symbol definition, and
// offset 4 of the pin's info is the cross reference compared with each pad's. The first pad that
// matches wins.
Tower* FindDefinitionPadStackInstance(const Tower* padStackInstanceInfo, const Tower* design) {
  const std::uint8_t* info = PayloadOfAtLeast(TowerEntity(padStackInstanceInfo), 8);
  if (!info || !design) return nullptr;
  Tower* instance = GetEnclosingTower(padStackInstanceInfo, Type_SymbolInstance);
  const std::uint8_t* symbolInfo = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, 8);
  // Only the design's symbol definitions are searched: the look-up stays
  // short however many tracks and vias the design holds, also while a load
  // upgrades placed symbols one by one and every change drops the store's
  // index of children.
  Tower* definition = symbolInfo ? ChildTowerByReference(design, Type_SymbolDefinition, ReadU32(symbolInfo, 4)) : nullptr;
  ReleaseTower(&instance);
  if (!definition) return nullptr;
  const std::uint32_t xref = ReadU32(info, 4);
  Tower* pads = GetChildTower(definition, Type_PadStackInstanceHier);
  ReleaseTower(&definition);
  while (pads && FindNextEntity(pads)) {
    const std::uint8_t* padInfo = ChildPayloadOfAtLeast(pads, Type_PadStackInfo, 8);
    if (padInfo && ReadU32(padInfo, 4) == xref) {
      // The search cursor itself is handed out, so its last level is marked as standing on this
      // pad; the caller releases it.
      LastLevel(pads).flags = kLevelLast | kLevelPositioned;
      return pads;
    }
  }
  ReleaseTower(&pads);
  return nullptr;
}

Tower* FindDefinitionPadStackInstance(const Tower* padStackInstanceInfo) {
  return FindDefinitionPadStackInstance(padStackInstanceInfo, ActiveWindowData ? ActiveWindowData->design : nullptr);
}

namespace {

// A linear search that stops at the first match. It runs anew for each pad, so records added a
// moment ago are seen as well.
bool InstanceHasXref(const Tower* instance, std::uint32_t xref) {
  Tower* infos = GetChildTower(instance, Type_PadStackInstanceInfo);
  bool found = false;
  while (!found && infos) {
    Entity* e = FindNextEntity(infos);
    if (!e) break;
    const std::uint8_t* p = PayloadOfAtLeast(e, 8);
    found = p && ReadU32(p, 4) == xref;
  }
  ReleaseTower(&infos);
  return found;
}

}  // namespace

// Brings a placed symbol up to its definition: with pads 1, 2 and 3 in the definition and a record
// for 2 in the instance, records for 1 and 3 are added. Existing records stay as they are, so a
// second call adds nothing. The result is 1 even when no definition is found.
int AddPadStackInstanceInfos(const Tower* instance) {
  Tower* definition = GetInstanceSymbolDef(instance);
  if (!definition) return 1;
  Tower* pads = GetChildTower(definition, Type_PadStackInstanceHier);
  ReleaseTower(&definition);
  while (pads) {
    Entity* pad = FindNextEntity(pads);
    if (!pad) break;
    const std::uint8_t* padInfo = ChildPayloadOfAtLeast(pads, Type_PadStackInfo, 8);
    if (!padInfo) continue;
    const std::uint32_t xref = ReadU32(padInfo, 4);
    if (InstanceHasXref(instance, xref)) continue;
    PadStackInstanceInfo record{};  // the text field starts zeroed
    record.flags = kPadInstanceReferenceSet;
    record.xref = xref;
    record.padReference = NodeRefOf(pad);
    Tower* inserted = InsertEntity(instance, sizeof record, Type_PadStackInstanceInfo, &record);
    ReleaseTower(&inserted);
  }
  ReleaseTower(&pads);
  return 1;
}

// The pin gives the pad and its stack, the instance gives the placement. The point is in design
// coordinates and is written only when 1 is returned.
int GetPlacedPinPosition(const Tower* pin, const Tower* instance, const Tower* design, pl3::Point* at) {
  Tower* pad = FindDefinitionPadStackInstance(pin, design);
  Tower* stack = pad ? GetPadStackDef(pad) : nullptr;
  const std::uint8_t* origin = ChildPayloadOfAtLeast(stack, Type_Origin, 8);
  const std::uint8_t* padInfo = PadInfoOf(pad);
  int found = 0;
  if (origin && padInfo) {
    pl3::Transform t = TransformAt(padInfo, 12);
    pl3::Transform placement;
    GetOwnTransform(&placement, instance);
    // The order matters: the pad's transform acts first, then the placement. A pad at (100, 0)
    // with its origin at (0, 0), in a symbol shifted by (1000, 500), lands on (1100, 500); with a
    // rotated symbol the reverse order would give another point.
    pl3::ComposeTransform(&t, &placement);
    std::int32_t px = ReadI32(origin, 0);
    std::int32_t py = ReadI32(origin, 4);
    pl3::TransformSignedPoint(&t, px, py);
    *at = {px, py};
    found = 1;
  }
  ReleaseTower(&stack);
  ReleaseTower(&pad);
  return found;
}

// Designators must match in case, pad names need not. A match whose position cannot be worked out
// does not end the search, so a later pin or a later instance with the same designator can still
// answer.
int FindPinPosition(const Tower* design, const char* designator, const char* padName, pl3::Point* at) {
  if (!design || !designator || !padName) return 0;
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  int found = 0;
  while (!found && instances && FindNextEntity(instances)) {
    const char* text = GetInstanceDesignatorText(instances);
    if (!text || std::strcmp(text, designator) != 0) continue;
    LastLevel(instances).flags |= kLevelPositioned;
    Tower* pins = GetChildTower(instances, Type_PadStackInstanceInfo);
    while (!found && pins && FindNextEntity(pins)) {
      LastLevel(pins).flags |= kLevelPositioned;
      Tower* pad = FindDefinitionPadStackInstance(pins, design);
      const char* name = pad ? GetPadLabelName(pad) : nullptr;
      ReleaseTower(&pad);
      if (name && pl3::EqualsNoCase(name, padName)) found = GetPlacedPinPosition(pins, instances, design, at);
    }
    ReleaseTower(&pins);
  }
  ReleaseTower(&instances);
  return found;
}

// Both ids, at offsets 8 and 12 of the pin's record, have to match. The first such pin with a
// position wins, and x and y keep their values when the result is 0.
int GetPadPositionByNetIds(const std::uint32_t netIds[2], std::int32_t* x, std::int32_t* y) {
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  if (!design) return 0;
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  int found = 0;
  while (!found && instances && FindNextEntity(instances)) {
    LastLevel(instances).flags |= kLevelPositioned;
    Tower* infos = GetChildTower(instances, Type_PadStackInstanceInfo);
    while (!found && infos) {
      Entity* e = FindNextEntity(infos);
      if (!e) break;
      const std::uint8_t* p = PayloadOfAtLeast(e, 16);
      if (!p || ReadU32(p, 8) != netIds[0] || ReadU32(p, 12) != netIds[1]) continue;
      LastLevel(infos).flags = kLevelLast | kLevelPositioned;
      pl3::Point at{};
      found = GetPlacedPinPosition(infos, instances, design, &at);
      if (found) {
        *x = at.x;
        *y = at.y;
      }
    }
    ReleaseTower(&infos);
  }
  ReleaseTower(&instances);
  return found;
}

// ---- Layer range ---------------------------------------------------------------

std::uint8_t GetPadLowestLayer(const Tower* pad) {
  // Starts at 255, which is also the answer for a pad without layer entries. The stored numbers
  // are compared as they are, so the codes for top, bottom and all are not translated here.
  std::uint8_t lowest = 255;
  ForEachPadLayer(pad, [&](std::uint8_t layer) {
    if (layer < lowest) lowest = layer;
  });
  return lowest;
}

std::uint8_t GetPadHighestLayer(const Tower* pad) {
  // The answer for a pad without entries is 0, which cannot be told from a pad whose only layer is
  // 0.
  std::uint8_t highest = 0;
  ForEachPadLayer(pad, [&](std::uint8_t layer) {
    if (layer > highest) highest = layer;
  });
  return highest;
}

int GetPadStackLayerRange(const Tower* pad, std::uint8_t top, std::uint8_t bottom, std::uint8_t* low,
                          std::uint8_t* high) {
  // Unlike the two functions above, this one translates the codes for top, bottom and all into the
  // caller's layers. With top 0 and bottom 31, a top entry plus an ordinary entry on 5 give 0 to
  // 5, while one entry for all gives 0 to 31. The swap to the other side has already been made
  // when the codes are compared.
  std::uint8_t lowest = 255, highest = 0;
  bool any = false;
  ForEachPadLayer(pad, [&](std::uint8_t layer) {
    std::uint8_t from = layer, to = layer;
    if (layer == kPadStackLayerTop) from = to = top;
    else if (layer == kPadStackLayerBottom) from = to = bottom;
    else if (layer == kPadStackLayerAll) from = top, to = bottom;
    // Both ends go into both comparisons, so the range comes out right even if the caller's top
    // has the higher number.
    lowest = std::min({lowest, from, to});
    highest = std::max({highest, from, to});
    any = true;
  });
  if (!any) return 0;
  *low = lowest;
  *high = highest;
  return 1;
}

// ---- Boxes and moves ------------------------------------------------------------

pl3::Box* GetPadStackInstanceBox(const Tower* pad, pl3::Box* box) {
  // The box comes from the one stored with the definition, not from its shapes, so it is only as
  // current as that record. The pad's transform takes it into the symbol's coordinates.
  Tower* stack = GetPadStackDef(pad);
  if (!stack) {
    ShowAndLogError(FrameWindow, "Unable to get pad def", "GetPadStackInstanceBox", 1);
    return nullptr;
  }
  const std::uint8_t* stored = ChildPayloadOfAtLeast(stack, Type_BoundingBox, sizeof(pl3::Box));
  ReleaseTower(&stack);
  const std::uint8_t* info = PadInfoOf(pad);
  if (!stored || !info) return nullptr;
  std::memcpy(box, stored, sizeof *box);
  const pl3::Transform t = TransformAt(info, 12);
  GetRectangleBox(box, &t);
  return box;
}

int GetPadStackLayerBox(const Tower* layerEntry, pl3::Box* box) {
  const std::uint8_t* entry = PayloadOfAtLeast(TowerEntity(layerEntry), kLayerInfoSize);
  if (!entry) return 0;
  Tower* shape = GetInfoTargetTower(layerEntry, nullptr);
  if (!shape) return 0;
  // The work is done on a copy, so the caller's box changes only on success. The copy starts with
  // the caller's values because the item-box call is handed it as input too.
  pl3::Box found = *box;
  const int ok = GetItemBox(shape, &found);
  ReleaseTower(&shape);
  if (!ok) return 0;
  const pl3::Transform t = TransformAt(entry, 20);
  GetRectangleBox(&found, &t);
  *box = found;
  return 1;
}

// Moves the pad by changing the stored record in place, and records no undo step itself. Offsets
// 28 and 32 are the last eight bytes of the transform that starts at 12, its translation.
std::uint8_t* OffsetPadStackInfo(const Tower* pad, pl3::Point delta) {
  std::uint8_t* info = ChildPayloadOfAtLeast(pad, Type_PadStackInfo, kPadInfoSize);
  if (!info) return nullptr;
  // Adding as unsigned makes an overflow wrap instead of being undefined, and negative steps still
  // work: 100 plus -150 gives -50.
  WriteI32(info, 28, static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadI32(info, 28)) +
                                               static_cast<std::uint32_t>(delta.x)));
  WriteI32(info, 32, static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadI32(info, 32)) +
                                               static_cast<std::uint32_t>(delta.y)));
  return info;
}

// ---- Walker handlers ---------------------------------------------------------------

std::int32_t ProcessFoundPadStackInfo(void* dc, const Tower* padInfo, const pl3::Transform* transform,
                                      std::uint8_t action, std::uint8_t mode) {
  CurrentWindowData* w = ActiveWindowData;
  const std::uint8_t* info = PayloadOfAtLeast(TowerEntity(padInfo), kPadInfoSize);
  if (!w || !info) return 0;
  // Everything saved here is shared with the rest of the walk, so each exit after the first change
  // has to call restore; otherwise the next item would be drawn with this pad's side and flags.
  const std::uint8_t* savedPadInfo = w->CurrentPadStackInfo;
  const std::uint32_t savedView = w->ViewFlags;
  const std::uint32_t savedWalk = w->WalkFlags;
  const std::uint8_t savedMode = WalkModeByte;
  const auto restore = [&] {
    w->CurrentPadStackInfo = savedPadInfo;
    WalkModeByte = savedMode;
    w->ViewFlags = savedView;
    w->WalkFlags = savedWalk;
  };

  pl3::Transform composed;
  GetTransform(&composed, padInfo, transform);
  // Toggled rather than set: a pad on the other side inside a symbol that is itself on the other
  // side comes back to the near side.
  if (ReadU32(info, 0) & 1) w->ViewFlags ^= kViewOtherSide;
  w->WalkFlags |= kWalkInPadStack;
  w->DrawingLayer = w->TopLayer;

  Tower* symbol = GetEnclosingTower(padInfo, Type_SymbolDefinition);
  if (!symbol) {
    ShowMessage(nullptr, "Internal Error - unable to get Symbol Def parent tower", "ProcessFoundPadStackInfo");
    restore();
    return 0;
  }
  Tower* stack = ResolveReferenceUnder(symbol, ReadU32(info, 8));
  ReleaseTower(&symbol);
  // Only a pad-stack definition is walked: a damaged reference to the pad
  // itself, or to another pad, would walk back into this one without end.
  if (stack && TowerEntity(stack)->typeCode != Type_PadStackDefinition) ReleaseTower(&stack);
  if (!stack) {
    restore();
    return 0;
  }
  if (action == 32 || action == 33) {
    if (const std::uint8_t* options = ChildPayloadOfAtLeast(stack, Type_PadStackOptions, 4)) {
      // The stack's options can only clear the two lowest walk flags, not set them, and restore
      // brings them back once this pad is done.
      const std::uint32_t word = ReadU32(options, 0);
      if (word & 1) w->WalkFlags &= ~0x1u;
      if (word & 2) w->WalkFlags &= ~0x2u;
    }
  }
  const std::uint8_t* stackInfo = ChildPayloadOfAtLeast(stack, Type_PadStackDefinitionInfo, 1);
  // Set before the walk so that the stack's items can consult it; a definition without an info
  // record counts as 0. It is not put back afterwards.
  SurfaceMountPadFlag = stackInfo ? (stackInfo[0] & 1) : 0;
  WalkModeByte |= kModeInPadStack;
  w->CurrentPadStackInfo = info;
  const std::int32_t result = PerformTowerAction(&composed, stack, dc, mode, action, 0);
  ReleaseTower(&stack);
  restore();
  return result;
}

std::int32_t DrawPadStackLayer(void* dc, const Tower* layerEntry, const pl3::Transform* transform,
                               std::uint8_t action, std::uint8_t mode) {
  CurrentWindowData* w = ActiveWindowData;
  const std::uint8_t* entry = PayloadOfAtLeast(TowerEntity(layerEntry), kLayerInfoSize);
  if (!w || !entry) return -1;
  const std::uint8_t savedMode = WalkModeByte;
  const std::uint32_t savedWalk = w->WalkFlags;
  const std::uint8_t savedLayer = w->DrawingLayer;

  pl3::Transform composed;
  GetTransform(&composed, layerEntry, transform);
  // The shape is looked up before any shared state is changed, so the failure exit has nothing to
  // put back.
  Tower* shape = GetInfoTargetTower(layerEntry, nullptr);
  if (!shape) {
    ShowMessage(FrameWindow, "Error - Shape not found", "DrawPadStackLayer");
    return -1;
  }
  w->WalkFlags |= kWalkInPadStack;
  WalkModeByte |= kModeInPadLayer;

  const std::uint8_t layer = entry[4];
  const bool allInner = (entry[6] & kPadLayerAllInner) != 0;
  // Stays -1 when no shape is walked, for example on a disabled layer or in an editor not listed
  // below.
  std::int32_t result = -1;
  const auto walk = [&] { return PerformTowerAction(&composed, shape, dc, mode, action, 0); };
  const auto walkOn = [&](std::uint8_t on) {
    w->DrawingLayer = on;
    return walk();
  };
  switch (w->editorKind) {
    case kEditorPcb:
      // An all-inner entry is walked once for each inner layer, and the last pass gives the
      // result. For the two actions tested in the loop, a result of 0 ends it early, so that later
      // layers cannot overwrite it.
      if (allInner && !(w->ViewFlags & kViewSingleInnerLayer)) {
        for (std::uint8_t inner = kFirstInnerLayer; inner <= kLastInnerLayer; ++inner) {
          result = walkOn(inner);
          if ((action == 8 || action == WalkAction_MeasureClosest) && result == 0) break;
        }
      } else if (allInner) {
        // With a single inner layer in view one pass stands for all of them, and the drawing layer
        // stays as it was. The walk may change the fill value and the flags, so both are put back
        // here.
        const std::uint32_t before = w->WalkFlags;
        const std::uint32_t savedFill = pl3::g_raster.fillValue;
        w->WalkFlags |= kWalkHighlighting | kWalkInnerLayersOnePass;
        const std::int32_t r = walk();
        if (action != WalkAction_AddToInsertion && action != WalkAction_CopyToGhostParent) result = r;
        pl3::g_raster.fillValue = savedFill;
        w->WalkFlags = before;
      } else if (action == WalkAction_CopyToGhostParent) {
        // Walked without asking whether the layer is enabled, so entries on hidden layers are
        // copied too. The result stays -1.
        walk();
      } else if (IsLayerEnabled(layer, action)) {
        const std::int32_t r = walkOn(layer);
        if (action != WalkAction_AddToInsertion) result = r;
      }
      break;
    case kEditorPcbSymbol:
      if (!allInner) {
        result = walkOn(layer);
      } else if (w->BottomLayer != kFirstInnerLayer) {
        result = walkOn(kFirstInnerLayer);
      }
      break;
    case kEditorPadStack:
      // Here an entry is walked on its own stored layer, whether or not it is marked all-inner.
      result = walkOn(layer);
      break;
    default:
      break;
  }
  ReleaseTower(&shape);
  WalkModeByte = savedMode;
  w->WalkFlags = savedWalk;
  w->DrawingLayer = savedLayer;
  return result;
}

std::int32_t ProcessFoundPadStackInstanceInfo(void* dc, const Tower* padInstanceInfo,
                                              const pl3::Transform* transform, std::uint8_t action) {
  const std::uint8_t* info = PayloadOfAtLeast(TowerEntity(padInstanceInfo), 16);
  if (!info) return -1;
  // Set before the pad is looked up, so they already belong to this pin even if its pad is not
  // found.
  WalkNetIds[0] = ReadU32(info, 8);
  WalkNetIds[1] = ReadU32(info, 12);
  Tower* pad = FindDefinitionPadStackInstance(padInstanceInfo);
  if (!pad) return -1;
  const pl3::TowerRef callers = pl3::g_raster.currentEntity;
  pl3::TowerRef published = nullptr;
  if (ActiveWindowData && (ActiveWindowData->WalkFlags & kWalkPublishPadInstance)) {
    // The walk goes on inside the definition's pad, which does not say which placed symbol it was
    // reached through. Publishing a copy of the pin's tower as the current entity keeps that
    // known.
    published = DuplicateTower(padInstanceInfo);
    pl3::g_raster.currentEntity = published;
  }
  // The pad is walked as the walker walks a 141: without publishing during hit tests.
  const std::uint8_t target = pl3::g_raster.spanTarget;
  const std::uint8_t hitMode = (target == pl3::kTargetNearestHit || target == pl3::kTargetAreaPick) ? 1 : 0;
  const std::int32_t result = PerformTowerAction(transform, pad, dc, hitMode, action, -1);
  if (published) {
    // The caller's entity is put back before the copy is released, so the global does not refer to
    // a released tower.
    pl3::g_raster.currentEntity = callers;
    pl3::ReleaseTowerRef(published);
  }
  ReleaseTower(&pad);
  return result;
}

namespace {

// These four adapters give the handlers the one signature the walker's table expects; param
// carries the drawing context. The symbol and placed-pin handlers take no mode, so it is dropped
// for them.
std::int32_t WalkSymbolInstanceInfo(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t,
                                    std::uint8_t action, std::int32_t*) {
  return ProcessFoundSymbolInstanceInfo(action, entity, transform, param);
}
std::int32_t WalkPadStackInfo(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t mode,
                              std::uint8_t action, std::int32_t*) {
  return ProcessFoundPadStackInfo(param, entity, transform, action, mode);
}
std::int32_t WalkPadStackLayer(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t mode,
                               std::uint8_t action, std::int32_t*) {
  return DrawPadStackLayer(param, entity, transform, action, mode);
}
std::int32_t WalkPadStackInstanceInfo(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t,
                                      std::uint8_t action, std::int32_t*) {
  return ProcessFoundPadStackInstanceInfo(param, entity, transform, action);
}

}  // namespace

void RegisterSymbolWalkHandlers() {
  WalkHandlers.symbolInstanceInfo = &WalkSymbolInstanceInfo;
  WalkHandlers.padStackInfo = &WalkPadStackInfo;
  WalkHandlers.padStackLayer = &WalkPadStackLayer;
  WalkHandlers.padStackInstanceInfo = &WalkPadStackInstanceInfo;
}

// ---- Editing ----------------------------------------------------------------------

namespace {

// Compares the stored references, so two separate shapes with equal outlines count as different.
bool NamesShape(const std::uint8_t* entry, const std::uint8_t* other) {
  return ReadU32(entry, 8) == ReadU32(other, 8);
}

// True when a child of t other than `self` is a 111 naming the same shape;
// with `deep`, any descendant (an undo entry keeps its copies below its item
// node and redo slot).
bool SubtreeNamesShape(const Tower* t, const Entity* self, const std::uint8_t* entry, bool deep) {
  Tower* children = GetAllChildrenTower(t);
  bool found = false;
  while (!found && children) {
    Entity* e = FindNextEntity(children);
    if (!e) break;
    // Skipped by identity, not by content: another entry naming the same shape, even an exact
    // copy, still counts.
    if (e == self) continue;
    if (e->typeCode == Type_PadStackLayerInfo) {
      const std::uint8_t* other = PayloadOfAtLeast(e, 12);
      if (other && NamesShape(entry, other)) found = true;
    } else if (deep && e->firstChild) {
      LastLevel(children).flags |= kLevelPositioned;
      found = SubtreeNamesShape(children, self, entry, true);
    }
  }
  ReleaseTower(&children);
  return found;
}

}  // namespace

int IsShapeStillReferenced(const Tower* design, const Tower* layerEntry) {
  // Asks whether the shape would still be needed once this entry is gone. If top and bottom name
  // the same shape, asking for top gives 1 because of bottom. Copies held in the undo history
  // count too, since undoing would bring back an entry that needs the shape.
  Entity* self = TowerEntity(layerEntry);
  const std::uint8_t* entry = PayloadOfAtLeast(self, 12);
  if (!design || !entry) return 0;
  // Layer entries live under the edited pad stack, which is the design.
  if (SubtreeNamesShape(design, self, entry, false)) return 1;
  Tower* history = GetChildTower(design, 10500);
  int kept = 0;
  while (!kept && history && FindNextEntity(history)) {
    LastLevel(history).flags |= kLevelPositioned;
    Tower* steps = GetChildTower(history, 10501);
    while (!kept && steps && FindNextEntity(steps)) {
      LastLevel(steps).flags |= kLevelPositioned;
      if (SubtreeNamesShape(steps, self, entry, true)) kept = 1;
    }
    ReleaseTower(&steps);
  }
  ReleaseTower(&history);
  return kept;
}

// Bit 1 of the flags deletes the shape and bit 0 the layer entry. The shape goes first because it
// is found through the entry, and because the entry's own undo copy does not exist yet and so
// cannot count as a reference.
int DeletePadStackLayerShape(std::uint8_t layer, std::uint8_t flags) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return 0;
  Tower* entry = FindPadStackLayer(w->design, layer);
  if (!entry) return 0;
  int done = 1;
  if (flags & 2) {
    Tower* shape = GetInfoTargetTower(entry, nullptr);
    if (!shape) {
      // A missing shape makes the result 0, but the entry is still removed when bit 0 asks for it.
      // A shape kept because something else names it counts as success.
      done = 0;
    } else if (!IsShapeStillReferenced(w->design, entry)) {
      // The window may hold a tower on this very shape; it is released first so that it does not
      // outlive the entity.
      if (w->ShapeTower && TowerEntity(w->ShapeTower) == TowerEntity(shape)) ReleaseTower(&w->ShapeTower);
      DeleteEntity(shape);
    }
    ReleaseTower(&shape);
  }
  if (flags & 1) {
    // The removal is recorded while the entry still exists, and the step is closed after the
    // deletion so that it can be undone as one.
    Tower* undo = RecordUndoRemove(entry, w->UndoStep);
    ReleaseTower(&undo);
    DeleteEntity(entry);
    CloseUndoStep(*w, "Delete shape");
  }
  ReleaseTower(&entry);
  return done;
}
