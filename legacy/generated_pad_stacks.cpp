// The generated shapes and pad stacks of a converted symbol definition: one
// pad stack per pad id of the grouped primitives, one shape per used layer
// slot, the pad's instance with its label, and the discrete-pad list for
// what a pad stack cannot hold.
#include <cmath>
#include <cstring>
#include <vector>

#include "edit/placed_symbol_parts.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "legacy/pl2_symbols.h"
#include "objects/entity_copy.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/placed_item_records.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/version_records.h"
#include "store/tower.h"

namespace {

constexpr char kGeneratedShapeName[] = "PL2 Generated Shape";
constexpr char kGeneratedPadStackName[] = "PL2 Generated PadStack";
constexpr std::uint8_t kSlotLayers[kPadStackSlotCount] = {1, 2, 32, 34, 35, 36, 37};
constexpr std::size_t kTopSlot = 0, kInnerSlot = 1, kBottomSlot = 2;
constexpr std::uint8_t kInnerLayers = 2;
constexpr pl3::Box kNoBox = {-1, -1, 0, 0};

std::uint32_t RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

pl3::Transform Translation(std::int32_t x, std::int32_t y) {
  pl3::Transform t = pl3::kIdentityTransform;
  t.tx = x;
  t.ty = y;
  return t;
}

// The pad being built: its slots, holes, the layer primitives a holed pad
// also leaves as discrete copies, and the shapes' boxes.
struct PadBuild {
  PadStackLayerSlots slots;
  pl3::Box shapeBoxes[kPadStackSlotCount];
  OwnedTower stack;
  std::vector<ImportPrimitive> holePrimitives;
  std::vector<ImportPrimitive> layerCopies;
  pl3::Point position{};  // the pad's position: its first primitive's first two values
};

// The move from the pad's position onto the stack's origin. It wraps as the
// coordinates do, so that the instance's move back lands exactly on the
// position even for a pad at the bottom of the range.
pl3::Point ToStackOrigin(const PadBuild& pad) {
  return {pl3::WrappedSub(0, pad.position.x), pl3::WrappedSub(0, pad.position.y)};
}

// A new Shape Definition under the pad stack, its origin at `origin`.
OwnedTower NewGeneratedShape(const Tower* stack, pl3::Point origin) {
  OwnedTower shape(InsertEmptyEntity(stack, Type_ShapeDefinition));
  if (!shape) return shape;
  AddPlacedText(shape.get(), Type_FileName, kGeneratedShapeName);
  AddPlacedText(shape.get(), Type_LibraryName, kGeneratedShapeName);
  AddVersionRecord(shape.get(), kShapeDesignVersion);
  SetTowerOrigin(shape.get(), origin.x, origin.y);
  return shape;
}

void PlaceInSlot(PadBuild& pad, std::size_t slot, const ImportPrimitive& primitive) {
  PadStackLayerSlot& s = pad.slots[slot];
  if (!s.shape) {
    pl3::Point origin{};
    PrimitiveCentre(primitive, &origin);
    s.shape = NewGeneratedShape(pad.stack.get(), origin);
    pad.shapeBoxes[slot] = kNoBox;
    if (!s.shape) return;
  }
  InsertPrimitiveEntity(s.shape.get(), primitive, &pad.shapeBoxes[slot]);
}

// A layer record of the stack naming the slot's shape. Shapes keep the
// symbol's coordinates, so the record moves the pad's position onto the
// stack's origin (the centre); the pad's instance moves it back.
void AddLayerRecord(PadBuild& pad, std::uint8_t layer, std::size_t shapeSlot, pl3::Box* stackBox) {
  const Tower* shape = pad.slots[shapeSlot].shape.get();
  if (!shape) return;
  PadStackLayerRecord record{};
  record.word = 1;
  record.layer = layer;
  record.padKind = layer == kInnerLayers ? kPadKindInner : kPadKindPlain;
  record.flags = layer == kInnerLayers ? kPadLayerAllInner : 0;
  record.shape = RefOf(shape);
  const pl3::Point back = ToStackOrigin(pad);
  record.transform = Translation(back.x, back.y);
  AddPlacedRecord(pad.stack.get(), Type_PadStackLayerInfo, record);
  pl3::Box box = pad.shapeBoxes[shapeSlot];
  if (box.xmin <= box.xmax) {
    pl3::TransformBox(&record.transform, &box);
    pl3::UnionBox(stackBox, &box);
  }
}

void FinishShapes(PadBuild& pad) {
  for (std::size_t s = 0; s < kPadStackSlotCount; ++s)
    if (pad.slots[s].shape) AddPlacedRecord(pad.slots[s].shape.get(), Type_BoundingBox, pad.shapeBoxes[s]);
}

// The pad's instance: a Pad Stack Instance Hier with its Pad-Stack Info
// and, for a named pad, its label.
void AddPadInstance(const Tower* definition, const Tower* design, const PadBuild& pad, const char* name) {
  OwnedTower instance(InsertEmptyEntity(definition, Type_PadStackInstanceHier));
  if (!instance) return;
  PadStackInfoRecord info{};
  info.xref = NextXrefNumber(design);
  info.definition = RefOf(pad.stack.get());
  info.transform = Translation(pad.position.x, pad.position.y);
  AddPlacedRecord(instance.get(), Type_PadStackInfo, info);
  if (name) SetPadLabel(instance.get(), name);
}

bool HasShape(const PadBuild& pad, std::size_t slot) { return pad.slots[slot].shape != nullptr; }

// Turns one run of primitives of one pad id into a pad stack.
void GeneratePad(Pl2ImportContext* context, const GeneratedSymbolEntry& entry, const Tower* definition,
                 const Tower* design, const ImportPrimitive* run, std::size_t count) {
  const NodeRef owner = NodeRefOf(TowerEntity(definition));
  PadBuild pad;
  ResetPadStackLayerSlots(pad.slots);
  pad.position = {static_cast<std::int32_t>(run[0].value1), static_cast<std::int32_t>(run[0].value2)};
  pad.stack.reset(InsertEmptyEntity(definition, Type_PadStackDefinition));
  if (!pad.stack) return;
  std::int32_t nameIndex = -1;

  for (std::size_t i = 0; i < count; ++i) {
    const ImportPrimitive& p = run[i];
    if (nameIndex < 0 && p.nameIndex >= 0) nameIndex = p.nameIndex;
    if (p.kind == kImportHole) {
      InsertPrimitiveEntity(pad.stack.get(), p, nullptr);
      pad.holePrimitives.push_back(p);
      continue;
    }
    if (!(p.flags & kImportOnPadLayer)) {
      for (std::size_t s : {kTopSlot, kInnerSlot, kBottomSlot}) PlaceInSlot(pad, s, p);
      continue;
    }
    ImportPrimitive copy = p;
    copy.flags |= kImportPlaced;
    pad.layerCopies.push_back(copy);
    if (p.layer == 0)
      PlaceInSlot(pad, kTopSlot, p);
    else if (p.layer == 7)
      PlaceInSlot(pad, kBottomSlot, p);
    else
      context->discretePads.push_back(Pl2DiscretePad{p, owner});
  }

  // Holes sit relative to the pad; their boxes join the stack's.
  pl3::Box stackBox = kNoBox;
  Tower* holes = GetChildTower(pad.stack.get(), Type_Hole);
  const pl3::Point back = ToStackOrigin(pad);
  while (holes && FindNextEntity(holes)) {
    auto* h = reinterpret_cast<HolePayload*>(TowerPayload(holes));
    h->hole.centreX = pl3::WrappedAdd(h->hole.centreX, back.x);
    h->hole.centreY = pl3::WrappedAdd(h->hole.centreY, back.y);
    ImportPrimitive moved{};
    moved.kind = kImportHole;
    std::memcpy(moved.payload, h, sizeof *h);
    pl3::Box box{};
    ImportPrimitiveBox(moved, &box);
    pl3::UnionBox(&stackBox, &box);
  }
  ReleaseTower(&holes);
  const bool holed = !pad.holePrimitives.empty();
  if (holed)
    for (const ImportPrimitive& p : pad.layerCopies) context->discretePads.push_back(Pl2DiscretePad{p, owner});

  if (!HasShape(pad, kTopSlot) && !HasShape(pad, kBottomSlot)) {
    // Nothing on an outer layer: no pad stack, the holes become discrete.
    for (PadStackLayerSlot& s : pad.slots) s.shape.reset();
    DeleteEntity(pad.stack.get());
    for (ImportPrimitive p : pad.holePrimitives) {
      p.flags |= kImportPlaced;
      context->discretePads.push_back(Pl2DiscretePad{p, owner});
    }
    return;
  }

  AddPlacedText(pad.stack.get(), Type_FileName, kGeneratedPadStackName);
  AddPlacedText(pad.stack.get(), Type_LibraryName, kGeneratedPadStackName);
  AddVersionRecord(pad.stack.get(), kPadStackDesignVersion);
  if (!holed) {
    const std::size_t outer = HasShape(pad, kTopSlot) ? kTopSlot : kBottomSlot;
    AddLayerRecord(pad, kSlotLayers[outer], outer, &stackBox);
    AddLayerRecord(pad, 36, outer, &stackBox);
    AddLayerRecord(pad, 34, outer, &stackBox);
  } else {
    // Copper slots without a shape take the pad ring: a circle at the first
    // hole's centre of the hole's first size.
    const auto& first = pad.holePrimitives.front().as<HolePayload>().hole;
    for (std::size_t s : {kTopSlot, kInnerSlot, kBottomSlot})
      if (!HasShape(pad, s))
        PlaceInSlot(pad, s, MakeImportCircle(first.centreX, first.centreY, first.size1, 0, 0, 0, 0, 0));
    for (std::size_t s : {kTopSlot, kInnerSlot, kBottomSlot}) AddLayerRecord(pad, kSlotLayers[s], s, &stackBox);
    AddLayerRecord(pad, 34, kTopSlot, &stackBox);
    AddLayerRecord(pad, 35, kBottomSlot, &stackBox);
  }
  FinishShapes(pad);
  std::uint8_t definitionInfo[28] = {};
  const pl3::Transform placement = ActiveWindowData ? ActiveWindowData->PlacementTransform : pl3::kIdentityTransform;
  std::memcpy(definitionInfo + 4, &placement, sizeof placement);
  AddPlacedRecord(pad.stack.get(), Type_PadStackDefinitionInfo, definitionInfo);
  AddPlacedRecord(pad.stack.get(), Type_BoundingBox, stackBox);
  SetTowerOrigin(pad.stack.get(), kPl2SymbolCentre, kPl2SymbolCentre);

  const char* name = nameIndex >= 0 && static_cast<std::size_t>(nameIndex) < entry.pins.size()
                         ? entry.pins[static_cast<std::size_t>(nameIndex)].name
                         : nullptr;
  AddPadInstance(definition, design, pad, name);
}

const GeneratedSymbolEntry* EntryOf(const Pl2ImportContext& context, std::uint32_t n) {
  for (const GeneratedSymbolEntry& e : context.generatedSymbols)
    if (e.index == n) return &e;
  return nullptr;
}

}  // namespace

void ResetPadStackLayerSlots(PadStackLayerSlots& slots) {
  for (std::size_t s = 0; s < kPadStackSlotCount; ++s) {
    slots[s].shape.reset();
    slots[s].layer = kSlotLayers[s];
    slots[s].values[0] = slots[s].values[1] = -1;
    slots[s].counts[0] = slots[s].counts[1] = 0;
  }
}

bool InsertPrimitiveEntity(const Tower* tower, const ImportPrimitive& primitive, pl3::Box* box) {
  std::uint32_t size = 0;
  switch (primitive.kind) {
    case kImportLine: size = sizeof(LinePayload); break;
    case kImportCircle: size = sizeof(CirclePayload); break;
    case kImportRectangle: size = sizeof(RectanglePayload); break;
    case kImportHole: size = sizeof(HolePayload); break;
    default: return false;
  }
  std::uint8_t payload[sizeof(HolePayload)];
  std::memcpy(payload, primitive.payload, size);
  if (primitive.kind != kImportHole) payload[0] = 1;
  Tower* stored = InsertEntity(tower, size, primitive.kind, payload);
  const bool inserted = stored != nullptr;
  ReleaseTower(&stored);
  if (inserted && box) {
    pl3::Box own{};
    ImportPrimitiveBox(primitive, &own);
    pl3::UnionBox(box, &own);
  }
  return inserted;
}

void PrimitiveCentre(const ImportPrimitive& primitive, pl3::Point* point) {
  switch (primitive.kind) {
    case kImportLine: {
      const auto& l = primitive.as<LinePayload>();
      point->x = static_cast<std::int32_t>(std::trunc((static_cast<double>(l.x1) + l.x2) / 2.0));
      point->y = static_cast<std::int32_t>(std::trunc((static_cast<double>(l.y1) + l.y2) / 2.0));
      return;
    }
    case kImportCircle: {
      const auto& c = primitive.as<CirclePayload>();
      *point = {c.centreX, c.centreY};
      return;
    }
    case kImportRectangle: {
      const auto& r = primitive.as<RectanglePayload>().rect;
      *point = {r.centreX, r.centreY};
      return;
    }
    default: return;
  }
}

void GeneratePadStacks(Pl2ImportContext* context, std::uint32_t n, const Tower* definition,
                       ImportPrimitiveArray& primitives) {
  const GeneratedSymbolEntry* entry = EntryOf(*context, n);
  if (!entry || !definition) return;
  // The design at the top of the definition's path keeps the Xref numbers.
  OwnedTower design(DuplicateTowerToLevel(definition, 0));
  MarkTowerPathPositioned(design.get());
  LastLevel(design.get()).flags = kLevelLast | kLevelPositioned;
  for (std::size_t start = 0; start < primitives.size();) {
    std::size_t end = start + 1;
    while (end < primitives.size() && primitives[end].padId == primitives[start].padId) ++end;
    GeneratePad(context, *entry, definition, design.get(), &primitives[start], end - start);
    start = end;
  }
}
