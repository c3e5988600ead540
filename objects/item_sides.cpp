/*
 * Moves items between layers and board sides, and stores a working graphic record in the design.
 * Items with a layer byte get a new byte, and text may also be mirrored; symbols carry a side flag
 * instead and are turned through the active window's insertion transform. Whether two layers are
 * on different sides is judged from the window's layer table, so without an active window no
 * crossing is seen. Several of the functions also set the window's current layer, so that it
 * follows the item.
 */
#include "objects/item_sides.h"

#include <cstring>
#include <utility>

#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/datums.h"
#include "objects/editor_seams.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kInstanceOnBottom = 0x2;  // Symbol Instance Info flags

// Text is not listed, since callers test for it separately: it may need mirroring as well as a new
// layer byte.
bool TakesLayerByte(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 3: case 4: case 6: case 8: case 9: case 10: case 11: case 19:
    case 21: case 22: case 35: case 37: case 38: case 39:
      return true;
    default:
      return false;
  }
}

// The types a flip sends to the opposite-side layer; arcs swap their ends first.
bool FlipsByOppositeLayer(std::uint16_t type) {
  switch (type) {
    case 1: case 3: case 4: case 6: case 8: case 9: case 10: case 11: case 35: case 37: case 39:
      return true;
    default:
      return false;
  }
}

// A layer without a link, or a call without a window, gives the same layer back, so a flip leaves
// such an item where it is. The number indexes the table directly and must be a valid layer.
std::uint8_t OppositeLayer(std::uint8_t layer) {
  const LayerTable* t = ActiveWindowData ? &ActiveWindowData->layerTable : nullptr;
  if (!t || t->layers[layer].oppositeLayer == kNoOppositeLayer) return layer;
  return t->layers[layer].oppositeLayer;
}

void MirrorLinear(pl3::Transform& t) { pl3::ComposeLinearTransform(&t, &kMirrorTransform); }

// Takes the new layer; a text crossing sides is mirrored.
void MoveToLayer(std::uint8_t* payload, std::uint16_t type, std::uint8_t layer) {
  auto& head = *reinterpret_cast<GraphicHead*>(payload);
  // The old layer is kept before the overwrite because the crossing test needs both.
  const std::uint8_t old = head.layer;
  head.layer = layer;
  if (type == Type_Text && LayersOnOppositeSides(old, layer))
    MirrorLinear(reinterpret_cast<TextPayload*>(payload)->textTransform);
}

std::uint32_t* InstanceFlags(const Tower* instance) {
  return static_cast<std::uint32_t*>(GetEntityData(instance, Type_SymbolInstanceInfo));
}

void RecomputePlacementBox(const std::uint8_t* payload, std::uint16_t type, const pl3::Transform& transform) {
  if (ActiveWindowData) GetEntityDataBox(payload, type, &ActiveWindowData->PlacementBox, &transform);
}

// A mirror image runs round in the opposite sense, so the start and end trade places to cover the
// same sweep. The points, axis values, octants and lattice points must change together or the
// record would disagree with itself.
void SwapArcEnds(ArcPayload& arc) {
  std::swap(arc.startX, arc.endX);
  std::swap(arc.startY, arc.endY);
  std::swap(arc.startMajor, arc.endMajor);
  std::swap(arc.startMinor, arc.endMinor);
  std::swap(arc.startOctant, arc.endOctant);
  std::swap(arc.latticeStartX, arc.latticeEndX);
  std::swap(arc.latticeStartY, arc.latticeEndY);
}

// Bytes of a designator or attribute copy's info record (233, 310).
constexpr std::size_t kInfoRecordLayer = 8;

// A designator or attribute copy in hand goes to the next layer of the ring;
// crossing sides mirrors its Transform record.
int FlipCopyToNextLayer(const Tower* copy, std::uint16_t infoCode) {
  auto* info = static_cast<std::uint8_t*>(GetEntityData(copy, infoCode));
  if (!info) return 0;
  // A reference into the stored record, so the assignment below changes the copy itself.
  std::uint8_t& layer = info[kInfoRecordLayer];
  const std::uint8_t old = layer;
  layer = GetNextLayerOfKind(old, 0);
  // A copy without a Transform record still changes layer and still counts as handled.
  if (LayersOnOppositeSides(old, layer))
    if (auto* placed = static_cast<pl3::Transform*>(GetEntityData(copy, Type_Transform))) MirrorLinear(*placed);
  return 1;
}
}  // namespace

int LayersOnOppositeSides(std::uint8_t a, std::uint8_t b) {
  if (a == b || !ActiveWindowData) return 0;
  const LayerTable& t = ActiveWindowData->layerTable;
  // A layer counts as top when its number is below that of its opposite. With 1 linked to 32 and 2
  // to 31, layers 1 and 2 are on one side, 1 and 31 on different sides. A layer that is its own
  // opposite counts as bottom.
  const bool aTop = a < t.layers[a].oppositeLayer;
  const bool bTop = b < t.layers[b].oppositeLayer;
  return aTop != bTop ? 1 : 0;
}

int SetEntityLayer(Tower* item, std::uint8_t layer) {
  Entity* e = TowerEntity(item);
  if (!e) return 0;
  const std::uint16_t type = e->typeCode;
  if (TakesLayerByte(type) || type == Type_Text) {
    MoveToLayer(EntityPayload(e), type, layer);
    return 1;
  }
  if (type == Type_SymbolInstance) {
    std::uint32_t* flags = InstanceFlags(item);
    if (!flags || !ActiveWindowData) return 0;
    const bool onBottom = (*flags & kInstanceOnBottom) != 0;
    const bool toTop = layer == ActiveWindowData->TopLayer;
    // Flips only when the wanted side differs from the present one: top wanted while on the
    // bottom, or not top while on the top. Any layer other than TopLayer is taken as the bottom
    // side here.
    if (toTop == onBottom) {
      *flags ^= kInstanceOnBottom;
      // For an instance this mirrors the window's insertion transform; the side flag on the item
      // was changed just before.
      FlipInsertionToOtherSide(item);
    }
  }
  return 0;
}

void ReplaceEntityLayer(Tower* item, std::uint8_t newLayer, std::uint8_t oldLayer) {
  // Set before the item is examined, so the current layer changes even when the item is not on
  // oldLayer and stays as it is.
  if (ActiveWindowData) ActiveWindowData->CurrentLayer = newLayer;
  Entity* e = TowerEntity(item);
  if (!e) return;
  const std::uint16_t type = e->typeCode;
  // Types 21, 22 and 35 have a layer byte, and SetEntityLayer moves them, but a replacement passes
  // them over.
  const bool graphic = TakesLayerByte(type) && type != 21 && type != 22 && type != 35;
  if (graphic || type == Type_Text) {
    // Byte 0 of the payload is the layer that MoveToLayer then rewrites through the graphic head.
    if (EntityPayload(e)[0] == oldLayer) MoveToLayer(EntityPayload(e), type, newLayer);
    return;
  }
  if (type == Type_SymbolInstance && ActiveWindowData) {
    std::uint32_t* flags = InstanceFlags(item);
    if (!flags) return;
    const bool onBottom = (*flags & kInstanceOnBottom) != 0;
    // Here oldLayer plays no part, and only the window's top or bottom layer can turn a symbol; an
    // inner layer leaves it alone, unlike in SetEntityLayer.
    if ((newLayer == ActiveWindowData->TopLayer && onBottom) ||
        (newLayer == ActiveWindowData->BottomLayer && !onBottom)) {
      *flags ^= kInstanceOnBottom;
      FlipInsertionToOtherSide(item);
    }
  }
}

int FlipInsertionToOtherSide(Tower* item) {
  Entity* e = TowerEntity(item);
  if (!e) return 0;
  const std::uint16_t type = e->typeCode;
  std::uint8_t* payload = EntityPayload(e);
  // Formed for every type but used only in the graphic branch below; other payloads do not begin
  // with a graphic head.
  auto& head = *reinterpret_cast<GraphicHead*>(payload);
  if (type == Type_Arc || type == Type_BoardOutlineArc) SwapArcEnds(*reinterpret_cast<ArcPayload*>(payload));
  if (FlipsByOppositeLayer(type) || type == Type_Arc || type == Type_BoardOutlineArc || type == Type_Text) {
    const std::uint8_t old = head.layer;
    head.layer = OppositeLayer(old);
    if (ActiveWindowData) ActiveWindowData->CurrentLayer = head.layer;
    if (type != Type_Text) {
      RecomputePlacementBox(payload, type, pl3::kIdentityTransform);
      return 1;
    }
    // The text's own transform is not changed here, unlike in MoveToLayer; the mirror is applied
    // only in measuring the placement box, and only when the sides differ.
    if (LayersOnOppositeSides(old, head.layer)) RecomputePlacementBox(payload, type, kMirrorTransform);
    return 0;
  }
  switch (type) {
    // A hole has no layer to change, so only its box is brought up to date.
    case Type_Hole:
      RecomputePlacementBox(payload, type, pl3::kIdentityTransform);
      return 1;
    case Type_SymbolDefinition:
    case Type_SymbolInstance:
    case Type_PadStackInfo:
      if (!ActiveWindowData) return 0;
      // These are placed as a whole through the window's transform, so mirroring it turns the item
      // without touching the stored entity.
      MirrorLinear(ActiveWindowData->InsertionTransform);
      return 1;
    case Type_DesignatorData:
      return FlipCopyToNextLayer(item, Type_DesignatorInfo);
    case kTypeAttributeLocatorGroup:
      return FlipCopyToNextLayer(item, kTypeAttributeLocatorInfo);
    default:
      return 0;
  }
}

int FlipGraphicRecordSide(EntityRecord* record, std::uint16_t type) {
  const bool plain = TakesLayerByte(type) && type != 11 && type != 21 && type != 22;
  if (!plain && type != Type_Text) return 0;
  GraphicHead& head = record->head();
  const std::uint8_t old = head.layer;
  // Steps through the ring of layers rather than jumping to the opposite, so a step may stay on
  // the same side; text is mirrored below only when it does not.
  head.layer = GetNextLayerOfKind(old, 0);
  if (ActiveWindowData) ActiveWindowData->CurrentLayer = head.layer;
  if (type == Type_Text && LayersOnOppositeSides(old, head.layer))
    MirrorLinear(record->as<TextPayload>().textTransform);
  return 1;
}

std::uint32_t StoredRecordLength(const EntityRecord& record) {
  // The record's typed accessor is not const; nothing is written through this reference.
  auto& r = const_cast<EntityRecord&>(record);
  switch (StoredCodeOfRecord(record)) {
    case 1: case 10: case 11: case 35: case 37: case 39: case 46: case 47:
      return sizeof(LinePayload);
    case 2: case 38:
      return sizeof(ArcPayload);
    case 3:
      return sizeof(CirclePayload);
    case 4: case 8: case 9: case 41: case 42: case 43: case 44: case 45: case 49:
      return PolygonEntitySize(record.payload);
    case 5:
      // Text takes only the room its characters need. The bounded length keeps the scan inside the
      // buffer even when no terminator is found.
      return TextStoredSize(static_cast<std::uint32_t>(strnlen(r.as<TextPayload>().text, kTextMaxBytes - 1)));
    case 6:
      return sizeof(RectanglePayload);
    case 7:
      return sizeof(HolePayload);
    case 20:
      return sizeof(LocatorPayload);
    case 21: case 22:
      return sizeof(DimensionerPayload);
    case 23: case 28: case 29:
      return sizeof(ThinLinePayload);
    case 24:
      return sizeof(ThinArcPayload);
    case 34:
      return GetDatumRecordSize(record);
    default:
      // A code with no row is stored with the full payload room, so nothing of it is cut off.
      return kLargestPayloadRoom;
  }
}

Tower* StoreGraphicRecord(const Tower* parent, const EntityRecord* record, int notify) {
  // Length and code are both derived from the record, so its header must be right before it is
  // stored. A failed insertion gives null and sends no notice.
  Tower* stored = InsertEntity(parent, StoredRecordLength(*record), StoredCodeOfRecord(*record), record->payload);
  if (notify && stored) NotifyEntityStored(stored);
  return stored;
}
