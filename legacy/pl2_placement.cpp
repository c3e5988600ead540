// The placement of an earlier-generation board's components: a Symbol
// Instance of a generated definition, with its designator, pad references,
// pin-label boxes and the discrete objects its definition could not hold.
#include <cstring>
#include <string>

#include "app/consoles.h"
#include "edit/placed_symbol_parts.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "legacy/pl2_conversion.h"
#include "legacy/pl2_sizes.h"
#include "geometry/box_margins.h"
#include "legacy/pl2_symbols.h"
#include "objects/console_seams.h"
#include "objects/designators.h"
#include "objects/entity_record.h"
#include "objects/info_boxes.h"
#include "objects/layer_table.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "objects/version_records.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

// Puts one component on the active window's design. PlaceGeneratedSymbol looks up the component's
// generated definition, builds a placement that carries the definition's centre onto the
// component's position, then stores a symbol instance, loose objects or both. Which of these it
// does depends on whether the component has a designator and whether the file has nets. The same
// placement then maps the pin labels and the discrete entries, so everything stays aligned. The
// definitions must already be in the context, since nothing here generates them.
constexpr std::uint32_t kImportMessageKind = 2;
constexpr std::uint32_t kConsoleInformationAtPoint = 0x104;
constexpr std::uint32_t kPinLabelInfoBox = 1;
constexpr std::uint16_t kLeftJustified = 4;
constexpr std::uint32_t kLegacyFont = 3;
constexpr std::uint8_t kPlacementMirrored = 0x04;
constexpr std::uint8_t kDesignatorShown = 0x01;
constexpr std::uint8_t kDiscreteWhenUndesignated = 0x04;  // flag bit 2 of a discrete-pad entry
constexpr std::uint8_t kDiscreteLinkedCut = 0x20;          // flag bit 5

ConsolePane* Pane() { return ActiveWindowData ? static_cast<ConsolePane*>(ActiveWindowData->Console) : nullptr; }

// Component entries number symbols from 1 and the generated entries from 0, so symbol 3 finds the
// entry with index 2. Zero means no symbol, and an entry without a tower counts as not found.
const GeneratedSymbolEntry* FindEntry(const Pl2ImportContext& context, std::uint32_t symbol) {
  if (symbol == 0) return nullptr;
  for (const GeneratedSymbolEntry& e : context.generatedSymbols)
    if (e.index == symbol - 1 && e.tower) return &e;
  return nullptr;
}

// Both ends of the code range are included, so passing the same code twice tests a single type.
// The child tower is released before the result is returned, on the found path too.
bool HasChildOf(const Tower* t, std::uint16_t from, std::uint16_t to) {
  for (std::uint16_t code = from; code <= to; ++code) {
    Tower* children = GetChildTower(t, code);
    const bool found = children && FindNextEntity(children);
    ReleaseTower(&children);
    if (found) return true;
  }
  return false;
}

// The transform undoing a placement: quarter turns and mirrors are their
// own transposes.
pl3::Transform Inverse(const pl3::Transform& t) {
  // If a point is placed as Rp + t, its inverse is R'q - R't, with R' the transpose. The offset is
  // cleared first so that the negated offset goes through the transposed part alone. For a half
  // turn with offset (100, 50) the inverse offset is again (100, 50).
  pl3::Transform inverse = t;
  inverse.b = t.c;
  inverse.c = t.b;
  inverse.tx = 0;
  inverse.ty = 0;
  std::int32_t x = pl3::WrappedAdd(0, -t.tx), y = pl3::WrappedAdd(0, -t.ty);
  pl3::TransformVector(&inverse, x, y);
  inverse.tx = x;
  inverse.ty = y;
  return inverse;
}

// The designator of a designated component: its group, its string and one
// shown copy standing where the file puts it on the board.
void AddComponentDesignator(const Tower* instance, const Pl2Component& c, const pl3::Transform& placement) {
  Tower* group = InsertEmptyEntity(instance, Type_Designator);
  if (!group) return;
  AddPlacedText(group, Type_DesignatorString, c.designator);
  // The attribute byte packs the size code in bits 0-2, the quarter turns in bits 3-4 and the
  // mirror in bit 5. For example 0x2B gives size 3, one turn, mirrored.
  const std::uint32_t size = c.designatorAttributes & 7u, turns = (c.designatorAttributes >> 3) & 3u;
  const bool mirror = (c.designatorAttributes & 0x20) != 0;
  const pl3::Point at = Pl2ComponentPosition(c.x, c.y);
  // The designator's offset is relative to the component. Its y is subtracted because file y runs
  // opposite to world y, as in Pl2ToWorld.
  std::int32_t x = pl3::WrappedAdd(at.x, Pl2Length(c.designatorX)), y = pl3::WrappedSub(at.y, Pl2Length(c.designatorY));
  if (c.designator[0]) AdjustTextOrigin(&x, &y, static_cast<unsigned char>(c.designator[0]), size, turns, mirror);
  // The copy's transform is in the definition's frame, under the placement.
  pl3::Transform transform = Pl2TextTransform(turns, mirror, x, y);
  // The instance carries the placement in its own transform record, so the board position worked
  // out above is taken back through the inverse. Without this the text would be turned and shifted
  // twice.
  const pl3::Transform undo = Inverse(placement);
  pl3::ComposeTransform(&transform, &undo);
  char sizeName[32];
  // The size name is numbered from 1 while the size code starts at 0, so code 0 is formatted as 1.
  FormatPl2SizeName(sizeName, size + 1);
  DesignatorInfo info{};
  info.flags = kDesignatorSizeIndexed;
  // A designator whose shown bit is clear is still stored, only with the hidden flag added, so its
  // text and position are kept.
  info.display = static_cast<std::uint16_t>(kLeftJustified | ((c.designatorFlags & kDesignatorShown) ? 0 : kDesignatorHidden));
  info.sizeIndex = FindOrAppendTextSize(size, sizeName);
  info.layer = c.designatorLayer == 9 ? 33 : 0;
  info.font = kLegacyFont;
  AddShownCopyRecords(group, Type_DesignatorData, Type_DesignatorInfo, &transform, &info);
  ReleaseTower(&group);
}

// The instance refers to its definition by node reference. The caller owns the returned tower and
// must release it; null means that the entity could not be inserted and no records were written.
Tower* InsertInstance(const Tower* design, const Tower* definition, const pl3::Transform& placement, bool mirrored) {
  Tower* instance = InsertEmptyEntity(design, Type_SymbolInstance);
  if (!instance) return nullptr;
  AddVersionRecord(instance, kSymbolInstanceVersion);
  const SymbolInstanceInfo info{mirrored ? kSymbolInstanceOtherSide : 0u, NodeRefOf(TowerEntity(definition))};
  AddPlacedRecord(instance, Type_SymbolInstanceInfo, info);
  AddPlacedRecord(instance, Type_Transform, placement);
  return instance;
}

// An undesignated symbol's pads become discrete objects and leave its definition.
void PadsToDiscreteObjects(const GeneratedSymbolEntry& entry, const Pl2Component& c, const pl3::Transform& placement,
                           bool mirrored) {
  const pl3::Point at = Pl2ComponentPosition(c.x, c.y);
  // One message stands for the whole symbol, and its line is handed to each pad made below.
  ConsoleLine* line = AddConsoleMessage(Pane(), kImportMessageKind, at.x, at.y, 0, kConsoleInformationAtPoint, "%s",
                                        "Undesignated symbol, pads have been imported as discrete objects.");
  // The loop below works from the entry's own pad list, so removing the pad entities from the
  // definition first takes nothing away from it.
  DeleteChildEntities(entry.tower.get(), Type_PadStackDefinition);
  DeleteChildEntities(entry.tower.get(), Type_PadStackInstanceHier);
  // Pad coordinates are relative to the symbol's centre, while the placement expects the
  // definition's frame. A pad at (0, 0) therefore becomes the centre point, which the placement
  // puts exactly on the component's position.
  for (const Pl2SymbolPad& pad : entry.pads)
    MakeDiscretePadObjects(line, pl3::WrappedAdd(pad.x, kPl2SymbolCentre), pl3::WrappedAdd(pad.y, kPl2SymbolCentre),
                           pad.halfSize1, pad.halfSize2, pad.layer, pad.attributes, mirrored, placement, true);
}

// Label points are in the definition's frame and are mapped here because the boxes belong to the
// design, not to the instance. A box that cannot be created is skipped and the rest go on. The
// point is added before the label is placed.
void AddPinLabels(const Tower* design, const GeneratedSymbolEntry& entry, const pl3::Transform& placement) {
  for (const Pl2PinLabel& label : entry.pinLabels) {
    std::int32_t x = label.x, y = label.y;
    pl3::TransformPoint(&placement, x, y);
    Tower* box = CreateInfoBox(design, label.text, kPinLabelInfoBox);
    if (!box) continue;
    AddInfoBoxPoint(box, x, y);
    PlaceInfoBoxLabel(box);
    ReleaseTower(&box);
  }
}

// A plain entry uses the copper numbering: code 2 gives layer 3 and code 7 gives 32. Flagged
// entries go to 34 to 37 instead, code 7 taking 35 or 37 and the other codes 34 or 36; when both
// flags are set the placed one decides. Mirroring swaps in the opposite layer, and a layer without
// an opposite is kept.
std::uint8_t DiscreteLayer(const ImportPrimitive& p, bool mirrored) {
  std::uint8_t layer = 0;
  if (!(p.flags & (kImportPlaced | kImportResistCopy)))
    layer = p.layer == 7 ? 32 : static_cast<std::uint8_t>(p.layer + 1);
  else if (p.layer == 7)
    layer = (p.flags & kImportPlaced) ? 37 : 35;
  else
    layer = (p.flags & kImportPlaced) ? 36 : 34;
  if (!mirrored) return layer;
  const std::uint8_t opposite = GetMirrorLayer(layer);
  return opposite == kNoOppositeLayer ? layer : opposite;
}

void MapPoint(const pl3::Transform& t, std::int32_t& x, std::int32_t& y) { pl3::TransformPoint(&t, x, y); }

// One discrete-pad entry as an entity of the design, mapped by the placement.
Tower* StoreDiscrete(const Tower* design, ImportPrimitive p, const pl3::Transform& placement, bool mirrored) {
  // The primitive is taken by value, so mapping its coordinates leaves the context's entry in the
  // definition's frame, ready for another component using the same symbol.
  const bool linkedCut = (p.flags & kDiscreteLinkedCut) != 0;
  // A hole keeps the layer byte already in its payload; the other kinds get theirs from the flags
  // and the mirroring.
  const std::uint8_t layer = p.kind == kImportHole ? p.payload[0] : DiscreteLayer(p, mirrored);
  switch (p.kind) {
    case kImportLine: {
      auto& l = p.as<LinePayload>();
      MapPoint(placement, l.x1, l.y1);
      MapPoint(placement, l.x2, l.y2);
      p.payload[0] = layer;
      return StoreImportPrimitive(design, p, linkedCut ? kStateLinkedCut : 0);
    }
    case kImportCircle: {
      auto& c = p.as<CirclePayload>();
      MapPoint(placement, c.centreX, c.centreY);
      // A linked cut made from a circle is stored as a line of no length at the centre, as wide as
      // the circle's size.
      if (linkedCut) {
        const ImportPrimitive cut = MakeImportLine(c.centreX, c.centreY, c.centreX, c.centreY, c.size, layer, 0, 0, 0, 0);
        return StoreImportPrimitive(design, cut, kStateLinkedCut);
      }
      p.payload[0] = layer;
      return StoreImportPrimitive(design, p, 0);
    }
    case kImportText: {
      auto& t = p.as<TextPayload>();
      pl3::ComposeTransform(&t.head.transform, &placement);
      p.payload[0] = layer;
      return StoreImportPrimitive(design, p, 0);
    }
    case kImportRectangle: {
      auto& r = p.as<RectanglePayload>().rect;
      // The corners and the centre are stored separately, so each has to be mapped; missing one
      // would leave the rectangle inconsistent.
      for (pl3::Point& corner : r.corners) MapPoint(placement, corner.x, corner.y);
      MapPoint(placement, r.centreX, r.centreY);
      // Opposite corners 0 and 2 are enough to describe the polygon. Null is returned although
      // something was added, so the caller attaches no object to its message for this case.
      if (linkedCut) {
        AddSquarePolygon(design, r.corners[0].x, r.corners[0].y, r.corners[2].x, r.corners[2].y, layer);
        return nullptr;
      }
      p.payload[0] = layer;
      return StoreImportPrimitive(design, p, 0);
    }
    case kImportHole: {
      auto& h = p.as<HolePayload>().hole;
      MapPoint(placement, h.centreX, h.centreY);
      return StoreImportPrimitive(design, p, 0);
    }
    default: return nullptr;
  }
}

void AddDiscreteObjects(const Pl2ImportContext& context, const Tower* design, const GeneratedSymbolEntry& entry,
                        const Pl2Component& c, const pl3::Transform& placement, bool mirrored, bool placedFully) {
  // The context keeps the discrete entries of all definitions in one list, and this reference
  // picks out those belonging to the symbol being placed.
  const NodeRef owner = NodeRefOf(TowerEntity(entry.tower.get()));
  const bool designated = c.hasFields && c.designator[0];
  ConsoleLine* line = nullptr;
  bool written = false;
  for (const Pl2DiscretePad& d : context.discretePads) {
    if (d.owner != owner) continue;
    // Entries with flag bit 2 are wanted only when the component is not placed in full, that is,
    // when it has no designator and the file has nets.
    if (placedFully && (d.primitive.flags & kDiscreteWhenUndesignated)) continue;
    // The message is written at the first entry that passes both tests, so a component without
    // such entries leaves none. Later objects are attached to the same line.
    if (!written) {
      const pl3::Point at = Pl2ComponentPosition(c.x, c.y);
      line = designated
                 ? AddConsoleMessage(Pane(), kImportMessageKind, at.x, at.y, 0, kConsoleInformationAtPoint,
                                     "\"%s\" contained items which have been imported as discrete objects.",
                                     c.designator)
                 : AddConsoleMessage(Pane(), kImportMessageKind, at.x, at.y, 0, kConsoleInformationAtPoint, "%s",
                                     "Undesignated symbol contained items which have been imported as discrete "
                                     "objects.");
      written = true;
    }
    Tower* stored = StoreDiscrete(design, d.primitive, placement, mirrored);
    // There may be no stored object, as for a linked-cut rectangle, or no console; the object then
    // stays in the design without a link from the message.
    if (stored && line && Pane()) AttachConsoleMessageData(Pane(), line, stored);
    ReleaseTower(&stored);
  }
}

}  // namespace

// Bits 0-1 count quarter turns and bit 2 mirrors, so a placement of 5 is one turn, mirrored.
pl3::Transform Pl2PlacementTransform(std::uint8_t placement, std::int32_t dx, std::int32_t dy) {
  return Pl2TextTransform(placement & 3u, (placement & kPlacementMirrored) != 0, dx, dy);
}

// The caller owns the returned instance. Null is not always a failure: an undesignated component
// in a file with nets gets no instance when its definition has no children in the track-to-hole
// range, yet its pads, labels and discrete entries are still imported.
Tower* PlaceGeneratedSymbol(Pl2ImportContext* context, const Pl2Component& component) {
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  const GeneratedSymbolEntry* entry = context ? FindEntry(*context, component.symbol) : nullptr;
  if (!entry) {
    MessageBox(ActiveWindowData ? static_cast<HWND>(ActiveWindowData->Window) : nullptr, "ERROR!", "Eek", MB_OK);
    return nullptr;
  }
  if (!design) return nullptr;

  // The definition's centre lands on the component's position.
  const bool mirrored = (component.placement & kPlacementMirrored) != 0;
  // The transform starts without an offset so that the centre can be turned first and the offset
  // chosen to fit. With a half turn the centre (C, C) becomes (-C, -C), the offset becomes the
  // position plus C, and the centre lands on the position.
  pl3::Transform placement = Pl2PlacementTransform(component.placement, 0, 0);
  std::int32_t cx = kPl2SymbolCentre, cy = kPl2SymbolCentre;
  pl3::TransformVector(&placement, cx, cy);
  const pl3::Point at = Pl2ComponentPosition(component.x, component.y);
  placement.tx = pl3::WrappedAdd(at.x, -cx);
  placement.ty = pl3::WrappedAdd(at.y, -cy);

  const bool designated = component.hasFields && component.designator[0];
  Tower* instance = nullptr;
  const Tower* definition = entry->tower.get();
  // A designated component, or any component of a file without nets, is placed whole. Otherwise
  // the artwork may still become an instance, while the pads are split off as discrete objects.
  if (designated || context->netCount == 0) {
    instance = InsertInstance(design, definition, placement, mirrored);
    if (instance && designated) AddComponentDesignator(instance, component, placement);
    if (instance) AddPadStackInstanceInfos(instance);
  } else {
    if (HasChildOf(definition, Type_Track, Type_Hole)) {
      instance = InsertInstance(design, definition, placement, mirrored);
      // This changes the definition itself, so it holds for every instance of it. Only bit 0 of
      // the first four bytes is set, the other bits being kept, and a shorter record is left
      // alone.
      if (std::uint8_t* options = ChildPayloadOfAtLeast(definition, Type_SymbolOptions, 4))
        WriteU32(options, 0, ReadU32(options, 0) | 1u);
    }
    if (HasChildOf(definition, Type_PadStackDefinition, Type_PadStackDefinition) ||
        HasChildOf(definition, Type_PadStackInstanceHier, Type_PadStackInstanceHier))
      PadsToDiscreteObjects(*entry, component, placement, mirrored);
  }
  // Labels and discrete entries are handled in both branches, even when no instance was made.
  AddPinLabels(design, *entry, placement);
  AddDiscreteObjects(*context, design, *entry, component, placement, mirrored,
                     designated || context->netCount == 0);
  return instance;
}
