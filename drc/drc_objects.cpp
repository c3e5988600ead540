/*
 * Flattens the copper, holes, slots and pads below a design into temporary records, each with a
 * box, a layer span and a transform. CollectDRCObjects walks the design's children, and the case
 * for each type boxes the shape, pins a Tower on its source entity and inserts a record under the
 * same design. Pads and pad-stack shapes have their boxes carried through their placing transforms
 * first, while an unset box passes through unchanged. The records own Towers and pad refs in the
 * node arena, so FreeDRCObjects must follow the check to release them; DeleteDRCObjects drops only
 * the records.
 */
#include "drc/drc_objects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "drc/item_gaps.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "geometry/graphic_layouts.h"
#include "geometry/transform.h"
#include "objects/dimensioner_seams.h"
#include "objects/entity_record.h"
#include "objects/item_layers.h"
#include "objects/net_ids.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

constexpr pl3::Box kUnsetBox{-1, -1, 0, 0};

// Pad and pad-stack shapes lie about 0, so boxes here compare signed and
// "unset" is the one value {-1, -1, 0, 0}.
bool IsSet(const pl3::Box& b) {
  // The order tests also turn away inverted boxes. A box of no width or height, such as a single
  // corner point, still counts as set, which the rectangle code relies on.
  return std::memcmp(&b, &kUnsetBox, sizeof b) != 0 && b.xmin <= b.xmax && b.ymin <= b.ymax;
}

// Grows the box to hold the part: {0, 0, 10, 10} and {5, -3, 20, 4} give {0, -3, 20, 10}. The
// first set part replaces an unset box whole, because taking minimum and maximum with -1 and 0
// would stretch the result towards the origin.
void MergeBox(pl3::Box* box, const pl3::Box& part) {
  if (!IsSet(part)) return;
  if (!IsSet(*box)) {
    *box = part;
    return;
  }
  *box = {std::min(box->xmin, part.xmin), std::min(box->ymin, part.ymin), std::max(box->xmax, part.xmax),
          std::max(box->ymax, part.ymax)};
}

// The box of the four corners under t; an unset box stays unset.
void MapBox(pl3::Box* box, const pl3::Transform* t) {
  // Mapping the unset value would turn it into an ordinary-looking box that later merges could not
  // tell from real copper.
  if (IsSet(*box) && std::memcmp(t, &pl3::kIdentityTransform, sizeof *t) != 0) GetRectangleBox(box, t);
}

// A Tower standing on the entity a walk has reached.
Tower* PinTower(const Tower* walk) {
  // The walk moves on and is released, so a record needs a copy of its own. The caller owns the
  // copy; once stored in a record, it is released by FreeDRCObjects.
  Tower* t = DuplicateTower(walk);
  if (t) LastLevel(t).flags = kLevelLast | kLevelPositioned;
  return t;
}

// Copied out rather than cast, so the read makes no demand on alignment. The caller must already
// have checked that the payload reaches past the transform.
pl3::Transform ReadTransform(const std::uint8_t* p, std::uint32_t offset) {
  pl3::Transform t;
  std::memcpy(&t, p + offset, sizeof t);
  return t;
}

// A negative layer becomes 0; a bare cast would turn -1 into 255.
std::uint8_t LayerByte(int layer) { return layer < 0 ? 0 : static_cast<std::uint8_t>(layer); }

// The returned Tower is only a handle on the new record and is let go at once. The references
// inside the object now belong to the record, so callers must not release them.
void InsertObject(const Tower* design, DRCObject& object) {
  Tower* inserted = InsertEntity(design, sizeof object, Type_DRCObject, &object);
  ReleaseTower(&inserted);
}

// The box of a copper record's own extent (its ends or rim widened by its
// width), read within the record after its sizes are resolved. Shapes of
// pads and pad stacks lie about 0, where the editors' item boxes stop, so
// the checks box the copper themselves; other types take the item box.
bool CopperBox(const Tower* item, pl3::Box* box) {
  const Entity* e = TowerEntity(item);
  alignas(8) std::uint8_t r[sizeof(pl3::ArcLayout)] = {};
  const std::uint16_t type = e->typeCode;
  std::uint32_t need = 0;
  switch (type) {
    case Type_Track: case Type_ThermalBreak: case Type_RoutedLine: case Type_StarEarthTrack:
    case Type_PlatedSlot: case Type_NonPlatedSlot: need = sizeof(pl3::TrackLayout); break;
    // An arc record may end before startMajor, since only its centre, radius and width are used
    // here; whatever is missing stays zero in the buffer.
    case Type_Arc: need = offsetof(pl3::ArcLayout, startMajor); break;
    case Type_Circle: need = sizeof(pl3::CircleLayout); break;
    case Type_Hole: need = sizeof(pl3::HoleLayout); break;
    case Type_Rectangle: need = sizeof(pl3::RectangleLayout); break;
    default: return GetBox(item, box) != 0;
  }
  // On a short record the caller's box is left as it was, so callers set it to unset beforehand.
  if (e->payloadSize < need) return false;
  std::memcpy(r, EntityPayload(e), std::min<std::uint32_t>(e->payloadSize, sizeof r));
  // Sizes are resolved in the local copy, which leaves the stored record unchanged.
  ResolveEntitySizes(r, type);
  pl3::Box b = kUnsetBox;
  auto around = [&](std::int32_t x, std::int32_t y, std::int64_t reach) {
    const std::int64_t lo[2] = {std::int64_t{x} - reach, std::int64_t{y} - reach};
    const std::int64_t hi[2] = {std::int64_t{x} + reach, std::int64_t{y} + reach};
    const pl3::Box part{static_cast<std::int32_t>(lo[0]), static_cast<std::int32_t>(lo[1]),
                        static_cast<std::int32_t>(hi[0]), static_cast<std::int32_t>(hi[1])};
    MergeBox(&b, part);
  };
  if (type == Type_Arc) {
    const auto* a = reinterpret_cast<const pl3::ArcLayout*>(r);
    // The start and end of the arc are ignored: it gets the box of its whole circle, which can be
    // larger than the arc itself.
    around(a->centreX, a->centreY, std::int64_t{std::abs(a->radius)} + std::abs(a->width));
  } else if (type == Type_Circle) {
    const auto* c = reinterpret_cast<const pl3::CircleLayout*>(r);
    around(c->centreX, c->centreY, std::abs(c->size));
  } else if (type == Type_Hole) {
    const auto* h = reinterpret_cast<const pl3::HoleLayout*>(r);
    // The larger of the two sizes reaches out in both directions, so an oblong hole gets a square
    // box that holds it at any rotation.
    around(h->centreX, h->centreY, std::max(std::abs(h->size1), std::abs(h->size2)));
  } else if (type == Type_Rectangle) {
    auto* q = reinterpret_cast<pl3::RectangleLayout*>(r);
    // The corners are read only after the rectangle's own transform has been applied to them.
    ApplyRectangleTransform(q);
    for (const pl3::Point& c : q->corners) around(c.x, c.y, 0);
  } else {
    const auto* t = reinterpret_cast<const pl3::TrackLayout*>(r);
    // The resolved width is added whole on each side of both ends: a track from (0, 0) to (100, 0)
    // with width 10 gives {-10, -10, 110, 10}.
    around(t->x1, t->y1, std::abs(t->width));
    around(t->x2, t->y2, std::abs(t->width));
  }
  *box = b;
  return true;
}

// An object on the walk's entity with its own box and layers.
DRCObject PlainObject(const Tower* walk, std::uint32_t kind) {
  DRCObject o{};
  o.kind = kind;
  o.box = kUnsetBox;
  // The result is not tested: if no box can be read, the object is still made and keeps the unset
  // box.
  CopperBox(walk, &o.box);
  o.tower = NodeRefOf(PinTower(walk));
  o.firstLayer = LayerByte(GetFirstLayer(walk, 0));
  o.lastLayer = LayerByte(GetLastLayer(walk, 0));
  o.transform = pl3::kIdentityTransform;
  return o;
}

bool OnCopperLayer(const Entity* e) {
  // The first payload byte is the layer, and 1 to 32 pass. An empty payload counts as not on
  // copper.
  const std::uint8_t* p = PayloadOfAtLeast(const_cast<Entity*>(e), 1);
  return p && p[0] >= 1 && p[0] <= 32;
}

// The flags sit in byte 49, hence the minimum of 50 bytes; a shorter record reads as no flags and
// becomes an other hole. The via list bit is tested first, so it wins when both bits are set.
std::uint32_t HoleKind(const Entity* e) {
  const std::uint8_t* p = PayloadOfAtLeast(const_cast<Entity*>(e), 50);
  const std::uint8_t flags = p ? p[49] : 0;
  if (flags & pl3::kHoleFromViaList) return kDRCObjectViaListHole;
  if (flags & pl3::kHoleShortCross) return kDRCObjectHole;
  return kDRCObjectOtherHole;
}

// The shapes of a pad-stack layer entry (111) of the edited pad stack.
void CollectLayerShapes(const Tower* design, const Tower* layerEntry) {
  const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(layerEntry), sizeof(PadStackLayerRecord));
  if (!p) return;
  const std::uint8_t layer = p[4];
  // Entries on any layer other than 1, 2 or 32 add no objects.
  if (layer != 1 && layer != 32 && layer != 2) return;
  pl3::Transform placed = pl3::kIdentityTransform;
  const pl3::Transform own = ReadTransform(p, 20);
  pl3::ComposeTransform(&placed, &own);
  Tower* shape = GetInfoTargetTower(layerEntry, nullptr);
  Tower* children = shape ? GetAllChildrenTower(shape) : nullptr;
  while (children && FindNextEntity(children)) {
    const std::uint16_t code = TowerEntity(children)->typeCode;
    if (code < Type_Track || code > Type_Rectangle || code == Type_Text) continue;
    DRCObject o{};
    o.kind = kDRCObjectCopper;
    o.box = kUnsetBox;
    CopperBox(children, &o.box);
    MapBox(&o.box, &placed);
    o.tower = NodeRefOf(PinTower(children));
    // The layer comes from the pad-stack entry, not from the shape, whose own layer is not
    // consulted.
    o.firstLayer = o.lastLayer = layer;
    o.transform = placed;
    InsertObject(design, o);
  }
  ReleaseTower(&children);
  ReleaseTower(&shape);
}

// A pad of the edited PCB symbol (141).
void CollectOwnPad(const Tower* design, const Tower* pad) {
  const std::uint8_t* info = ChildPayloadOfAtLeast(pad, Type_PadStackInfo, sizeof(PadStackInfoRecord));
  if (!info) return;
  Tower* def = GetPadStackDef(pad);
  // Without a definition the pad is left out, unlike a pad of an instance, which is kept with an
  // unset box.
  if (!def) return;
  DRCObject o{};
  o.kind = kDRCObjectPad;
  const pl3::Transform placement = ReadTransform(info, 12);
  GetSymbolPadShapes(def, &o.box, &placement);
  ReleaseTower(&def);
  auto* ref = static_cast<DRCPadRef*>(AllocNode(sizeof(DRCPadRef)));
  *ref = DRCPadRef{};
  // The pad belongs to the edited symbol itself, so the design's top stands in as its definition,
  // and the instance and net fields stay 0.
  ref->symbolDefinition = LastLevel(design).entity;
  ref->padStackDef = ReadU32(info, 8);
  ref->instance = pl3::kIdentityTransform;
  o.padRef = NodeRefOf(ref);
  o.tower = NodeRefOf(PinTower(pad));
  o.firstLayer = LayerByte(GetFirstLayer(pad, 0));
  o.lastLayer = LayerByte(GetLastLayer(pad, 0));
  o.transform = pl3::kIdentityTransform;
  InsertObject(design, o);
}

// The 117 of an instance whose pad number equals the 116's.
Tower* FindInstancePin(const Tower* instance, std::uint32_t padNumber) {
  Tower* pins = GetChildTower(instance, Type_PadStackInstanceInfo);
  while (pins && FindNextEntity(pins)) {
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(pins), 16);
    if (p && ReadU32(p, 4) == padNumber) {
      // The search Tower itself is handed out, fixed on the entity it has reached, so the caller
      // owns it. On a miss it is released here and null is returned.
      LastLevel(pins).flags = kLevelLast | kLevelPositioned;
      return pins;
    }
  }
  ReleaseTower(&pins);
  return nullptr;
}

// The pads and holes of a symbol instance (106) placed in the item.
void CollectInstance(const Tower* design, const Tower* instance) {
  std::uint8_t* sii = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, sizeof(SymbolInstanceInfo));
  if (!sii) return;
  // An instance without a usable transform record is treated as placed by the identity.
  pl3::Transform placed = pl3::kIdentityTransform;
  if (const std::uint8_t* t = ChildPayloadOfAtLeast(instance, Type_Transform, sizeof(pl3::Transform))) {
    const pl3::Transform own = ReadTransform(t, 0);
    pl3::ComposeTransform(&placed, &own);
  }
  const bool otherSide = (sii[0] & kSymbolInstanceOtherSide) != 0;
  Tower* definition = GetInfoSymbolDef(sii);
  if (!definition) return;
  Tower* pads = GetChildTower(definition, Type_PadStackInstanceHier);
  while (pads && FindNextEntity(pads)) {
    const std::uint8_t* info = ChildPayloadOfAtLeast(pads, Type_PadStackInfo, sizeof(PadStackInfoRecord));
    if (!info) continue;
    Tower* pin = FindInstancePin(instance, ReadU32(info, 4));
    // A pad of the definition that has no matching pin in this instance gets no object.
    if (!pin) continue;
    Tower* def = GetPadStackDef(pads);
    DRCObject o{};
    o.kind = kDRCObjectPad;
    o.box = kUnsetBox;
    const pl3::Transform placement = ReadTransform(info, 12);
    if (def) GetSymbolPadShapes(def, &o.box, &placement);
    ReleaseTower(&def);
    // The pad's placement comes first and the instance's transform second. With plain shifts,
    // copper {-10, -10, 10, 10} on a pad at (100, 0) becomes {90, -10, 110, 10}, and an instance
    // at (1000, 500) moves that to {1090, 490, 1110, 510}.
    MapBox(&o.box, &placed);
    // No null test is needed, as FindInstancePin returns only pins whose payload has at least 16
    // bytes.
    const std::uint8_t* pinPayload = PayloadOfAtLeast(TowerEntity(pin), 16);
    o.pin[0] = ReadU32(pinPayload, 8);
    o.pin[1] = ReadU32(pinPayload, 12);
    auto* ref = static_cast<DRCPadRef*>(AllocNode(sizeof(DRCPadRef)));
    *ref = DRCPadRef{};
    ref->symbolDefinition = LastLevel(definition).entity;
    ref->padHier = LastLevel(pads).entity;
    ref->padInstanceInfo = LastLevel(pin).entity;
    ref->symbolInstance = LastLevel(instance).entity;
    ref->padStackDef = ReadU32(info, 8);
    ref->instance = placed;
    ref->netTower = NodeRefOf(GetNetTower(design, o.pin[0]));
    ref->symbolInstanceInfo = NodeRefOf(sii);
    o.padRef = NodeRefOf(ref);
    // Ownership of the pin Tower passes to the object, which is why this loop does not release it.
    o.tower = NodeRefOf(pin);
    o.firstLayer = LayerByte(GetFirstLayer(pads, 0));
    o.lastLayer = LayerByte(GetLastLayer(pads, 0));
    // The layers were read from the definition, so an instance on the other side needs both ends
    // of the span mirrored.
    if (otherSide) {
      o.firstLayer = GetMirrorLayer(o.firstLayer);
      o.lastLayer = GetMirrorLayer(o.lastLayer);
    }
    // The box is already in design coordinates, and the instance's transform is kept in the pad
    // ref.
    o.transform = pl3::kIdentityTransform;
    InsertObject(design, o);
  }
  ReleaseTower(&pads);
  Tower* holes = GetChildTower(definition, Type_Hole);
  while (holes && FindNextEntity(holes)) {
    // Holes of a definition all get this kind, whatever their flag bits say, and are not tested
    // for a copper layer.
    DRCObject o = PlainObject(holes, kDRCObjectOtherHole);
    MapBox(&o.box, &placed);
    o.transform = placed;
    InsertObject(design, o);
  }
  ReleaseTower(&holes);
  ReleaseTower(&definition);
}

// One contribution of a layer shape to a pad stack's box.
void AddShapeBox(const Tower* child, pl3::Box* box) {
  Entity* e = TowerEntity(child);
  pl3::Box part = kUnsetBox;
  switch (e->typeCode) {
    case Type_Track:
    case Type_Arc:
    case Type_Circle:
      if (!CopperBox(child, &part)) return;
      break;
    case Type_Polygon: {
      const std::uint8_t* p = PayloadOfAtLeast(e, sizeof(pl3::PolygonLayout));
      if (!p) return;
      // A polygon's points are not visited: the box stored in its record is taken and mapped by
      // the transform at offset 24.
      std::memcpy(&part, p + 52, sizeof part);
      const pl3::Transform own = ReadTransform(p, 24);
      MapBox(&part, &own);
      break;
    }
    case Type_Rectangle: {
      const std::uint8_t* p = PayloadOfAtLeast(e, sizeof(pl3::RectangleLayout));
      if (!p) return;
      pl3::RectangleLayout r;
      std::memcpy(&r, p, sizeof r);
      ResolveEntitySizes(&r, Type_Rectangle);
      ApplyRectangleTransform(&r);
      for (const pl3::Point& c : r.corners) MergeBox(&part, {c.x, c.y, c.x, c.y});
      break;
    }
    default: return;
  }
  MergeBox(box, part);
}

}  // namespace

Tower* DRCObjectTower(const DRCObject& object) { return NodeAt<Tower>(object.tower); }
DRCPadRef* DRCObjectPadRef(const DRCObject& object) { return NodeAt<DRCPadRef>(object.padRef); }

DRCObject* DRCObjectOf(Entity* entity) {
  if (!entity || entity->typeCode != Type_DRCObject) return nullptr;
  return reinterpret_cast<DRCObject*>(PayloadOfAtLeast(entity, sizeof(DRCObject)));
}

// Merges the shapes of each layer, maps that box by the layer's own transform, then maps the total
// by the caller's. Since boxes rather than shapes are mapped, a rotation can leave the result
// larger than the copper. A null transform keeps the pad stack's own coordinates, and the output
// is written even when nothing was found.
void GetSymbolPadShapes(const Tower* padStackDef, pl3::Box* box, const pl3::Transform* transform) {
  pl3::Box result = kUnsetBox;
  Tower* layers = GetChildTower(padStackDef, Type_PadStackLayerInfo);
  while (layers && FindNextEntity(layers)) {
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(layers), sizeof(PadStackLayerRecord));
    if (!p) continue;
    pl3::Box layerBox = kUnsetBox;
    Tower* shape = GetInfoTargetTower(layers, nullptr);
    Tower* children = shape ? GetAllChildrenTower(shape) : nullptr;
    while (children && FindNextEntity(children)) AddShapeBox(children, &layerBox);
    ReleaseTower(&children);
    ReleaseTower(&shape);
    const pl3::Transform own = ReadTransform(p, 20);
    MapBox(&layerBox, &own);
    MergeBox(&result, layerBox);
  }
  ReleaseTower(&layers);
  if (transform) MapBox(&result, transform);
  *box = result;
}

void CollectDRCObjects(const Tower* design) {
  if (!design || !TowerEntity(design)) return;
  CurrentWindowData* w = ActiveWindowData;
  const std::uint32_t keptFlags = w ? w->ViewFlags : 0;
  // The flag is set only for the walk. Any new way out of this function must also restore the kept
  // flags, or the window stays changed.
  if (w) w->ViewFlags |= kViewSingleInnerLayer;
  Tower* walk = GetAllChildrenTower(design);
  while (walk && FindNextEntity(walk)) {
    const Entity* e = TowerEntity(walk);
    switch (e->typeCode) {
      case Type_Track:
      case Type_Arc:
      case Type_Circle:
      case Type_Polygon:
      case Type_Text:
      case Type_Rectangle:
      case Type_ThermalBreak:
      case Type_Spiral:
      case Type_StarEarthTrack:
        if (OnCopperLayer(e)) {
          DRCObject o = PlainObject(walk, kDRCObjectCopper);
          InsertObject(design, o);
        }
        break;
      case Type_Hole:
        if (OnCopperLayer(e)) {
          DRCObject o = PlainObject(walk, HoleKind(e));
          InsertObject(design, o);
        }
        break;
      case Type_PlatedSlot:
      case Type_NonPlatedSlot: {
        DRCObject o = PlainObject(walk, kDRCObjectOtherHole);
        // A slot is given the full span 1 to 32 in place of its own layers, and is taken without
        // the copper layer test.
        o.firstLayer = 1;
        o.lastLayer = 32;
        InsertObject(design, o);
        break;
      }
      case Type_SymbolInstance: CollectInstance(design, walk); break;
      case Type_PadStackLayerInfo: CollectLayerShapes(design, walk); break;
      case Type_PadStackInstanceHier: CollectOwnPad(design, walk); break;
      default: SkipToNextType(walk); break;
    }
  }
  ReleaseTower(&walk);
  if (w) w->ViewFlags = keptFlags;
}

void FreeDRCObjects(const Tower* design) {
  if (!design) return;
  // A fresh search for each record: deleting the last record of the code
  // takes its group with it, which a kept search would still stand on.
  while (Tower* objects = NewestChildTower(design, Type_DRCObject)) {
    // The handles go before the record, because their references are lost once it is deleted. The
    // pin Tower, the net Tower and the pad ref are owned; the other references in the pad ref are
    // borrowed and must not be released here.
    if (DRCObject* o = DRCObjectOf(TowerEntity(objects))) {
      Tower* t = DRCObjectTower(*o);
      ReleaseTower(&t);
      if (DRCPadRef* ref = DRCObjectPadRef(*o)) {
        Tower* net = NodeAt<Tower>(ref->netTower);
        ReleaseTower(&net);
        FreeNode(ref, sizeof(DRCPadRef));
      }
    }
    // This must happen for every record found, readable or not, since the loop ends only when the
    // search finds none.
    DeleteEntity(objects);
    ReleaseTower(&objects);
  }
}

void DeleteDRCObjects(const Tower* t) {
  if (t) DeleteChildEntities(t, Type_DRCObject);
}

std::uint32_t CountDRCObjects(const Tower* t) {
  std::uint32_t n = 0;
  Tower* objects = t ? GetChildTower(t, Type_DRCObject) : nullptr;
  while (objects && FindNextEntity(objects)) ++n;
  ReleaseTower(&objects);
  return n;
}
