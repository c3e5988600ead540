/*
 * Measures the items of the store as boxes and keeps the boxes and origins stored with
 * definitions. GetBox chooses by type code: primitives are measured from their payload,
 * definitions answer with a stored box, and placed items carry the box of what they refer to
 * through their own transform, often by way of GetBox again. The contents walks unite the boxes of
 * children, and the storing functions write the result back as the child that GetBox later reads.
 * Mirroring and the choice of children depend on the active window, so the same item can measure
 * differently in another editor.
 */
#include "edit/item_boxes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/entity_geometry.h"
#include "draw/display_list.h"
#include "draw/layer_drawing.h"
#include "edit/item_box_seams.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "geometry/transform.h"
#include "objects/dimensioners.h"
#include "objects/graphic_boxes.h"
#include "objects/graphic_records.h"
#include "objects/info_boxes.h"
#include "objects/io_ports.h"
#include "objects/item_layers.h"
#include "objects/locator_dispatch.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/symbol_mirror.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "store/seams.h"
#include "platform/responder.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypeSchematicRecord = 25;
constexpr std::uint16_t kTypeSchematicSymbol = 30;
constexpr std::uint16_t kTypePinText = 27;
constexpr std::uint16_t kTypeAttributeDisplay = 309;
constexpr std::uint16_t kTypeAttributeGroup = 306;
constexpr std::uint16_t kTypeOriginOverride = 11028;
constexpr std::uint8_t kLinkMirrored = 0x1;             // first byte of the 32 record
constexpr std::uint8_t kPl2LinkMirrored = 0x2;          // fifth byte of the 164 record
constexpr std::uint32_t kPl2LinkDefinition = 0;         // u32 reference to the 162 definition
constexpr std::uint32_t kViewOriginStored = 0x2;        // ViewFlags bit 1

// A code listed here is measured by GetGraphicBox and counted by both contents walks, so
// GraphicLayoutSize has to know it as well.
bool IsGraphicPrimitive(std::uint16_t t) {
  return (t >= 1 && t <= 11) || t == 18 || t == 19 || t == 23 || t == 24 || t == 28 || t == 29 || t == 34 ||
         t == 35 || (t >= 37 && t <= 39) || (t >= 41 && t <= 47) || t == 49;
}

// A real box that has shrunk to the point (0, 0) cannot be told from no box, so the unions pass
// over it too.
bool IsEmpty(const pl3::Box& b) { return b.xmin == 0 && b.ymin == 0 && b.xmax == 0 && b.ymax == 0; }

// Unites two boxes; the all-zero box adds nothing.
void Unite(pl3::Box* box, const pl3::Box& other) {
  if (IsEmpty(other)) return;
  // An all-zero target means that nothing has been united yet. Without this case a first box {10,
  // 10, 20, 20} would come out as {0, 0, 20, 20}.
  if (IsEmpty(*box)) {
    *box = other;
    return;
  }
  box->xmin = std::min(box->xmin, other.xmin);
  box->ymin = std::min(box->ymin, other.ymin);
  box->xmax = std::max(box->xmax, other.xmax);
  box->ymax = std::max(box->ymax, other.ymax);
}

// Unsigned union, as the contents box compares.
void UniteUnsigned(pl3::Box* box, const pl3::Box& other) {
  // Made for the start box {-1, -1, 0, 0}: unsigned, its minimums are the largest value and its
  // maximums the smallest, so uniting {100, 200, 300, 400} gives exactly that box. If nothing is
  // united, xmin stays above xmax, which is how the storing functions recognise an empty result.
  auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  if (u(other.xmin) < u(box->xmin)) box->xmin = other.xmin;
  if (u(other.ymin) < u(box->ymin)) box->ymin = other.ymin;
  if (u(other.xmax) > u(box->xmax)) box->xmax = other.xmax;
  if (u(other.ymax) > u(box->ymax)) box->ymax = other.ymax;
}

std::uint16_t CodeOf(const Tower* t) { return LastLevel(t).typeCode; }

// Reflects a box about the vertical line x = sum / 2: each x becomes sum - x.
void MirrorBoxBySum(pl3::Box* box, std::int64_t sum) {
  // Both new sides are worked out before either is written, because each comes from the opposite
  // old side. With a sum of 100, a box from 10 to 30 becomes 70 to 90, so xmin stays the smaller.
  const auto x1 = static_cast<std::int32_t>(sum - box->xmax), x2 = static_cast<std::int32_t>(sum - box->xmin);
  box->xmin = x1;
  box->xmax = x2;
}

// Reflects a box about the vertical line x = axis.
void MirrorBoxAbout(pl3::Box* box, std::int32_t axis) { MirrorBoxBySum(box, 2 * std::int64_t{axis}); }

// While a mirrored symbol is drawn, its primitives are measured mirrored about its origin.
void MirrorForDrawnSymbol(pl3::Box* box) {
  const CurrentWindowData* w = ActiveWindowData;
  std::int32_t axis = 0;
  // The axis comes from the entity being displayed, not from the item measured. When the flag is
  // clear or no containing symbol is found, the box stays as it is.
  if (w && (w->StateFlags & kStateSymbolMirrored) && ContainingSymbolOriginX(CurrentDisplayEntity, &axis))
    MirrorBoxAbout(box, axis);
}

// Leaves the box untouched when there is no stored child of full size, so a caller can go on to
// another source.
bool StoredBox(const Tower* item, pl3::Box* box) {
  const std::uint8_t* stored = ChildPayloadOfAtLeast(item, Type_BoundingBox, sizeof(pl3::Box));
  if (!stored) return false;
  std::memcpy(box, stored, sizeof *box);
  return true;
}

// Leaves the transform untouched on failure. Callers that ignore the result therefore set the
// identity first.
bool OwnTransform(const Tower* item, pl3::Transform* t) {
  const std::uint8_t* stored = ChildPayloadOfAtLeast(item, Type_Transform, sizeof(pl3::Transform));
  if (!stored) return false;
  std::memcpy(t, stored, sizeof *t);
  return true;
}

// The Transform of the nearest enclosing symbol instance (identity without one).
pl3::Transform OwningInstanceTransform(const Tower* item) {
  pl3::Transform t = pl3::kIdentityTransform;
  Tower* owner = GetEnclosingTower(item, Type_SymbolInstance);
  if (owner) OwnTransform(owner, &t);
  ReleaseTower(&owner);
  return t;
}

// The union of the boxes of the children of the code that have one.
void UniteChildBoxes(const Tower* item, std::uint16_t code, const pl3::Transform* t, pl3::Box* box) {
  Tower* children = GetChildTower(item, code);
  while (children && FindNextEntity(children)) {
    pl3::Box child{};
    if (!GetBox(children, &child) || IsEmpty(child)) continue;
    // Only the child is transformed. The box it joins must already be in the frame that t leads
    // to.
    if (t) GetRectangleBox(&child, t);
    Unite(box, child);
  }
  ReleaseTower(&children);
}

// Answers 1 even when the info record is absent, with the box as the caller left it. The union
// walks cope with that by starting each child from a zero box and testing it for empty.
int SymbolInstanceBox(const Tower* item, pl3::Box* box) {
  const std::uint8_t* info = ChildPayloadOfAtLeast(item, Type_SymbolInstanceInfo, 8);
  if (!info || !GetSymbolInstanceInfoBox(info, box)) return 1;
  pl3::Transform t{};
  const bool placed = OwnTransform(item, &t);
  if (placed)
    GetRectangleBox(box, &t);
  else
    ShowAndLogError(nullptr, "Unable to Retrieve transform", "GetBox - Type_SymbolInstance", 1);
  // The designator and attribute boxes are in the symbol's own frame, so they take the same
  // transform as the body. Without a transform all the parts stay unplaced and still fit one
  // another.
  UniteChildBoxes(item, Type_DesignatorData, placed ? &t : nullptr, box);
  UniteChildBoxes(item, kTypeAttributeDisplay, placed ? &t : nullptr, box);
  return 1;
}

// Takes the box of the pad-stack instance found in the definition and moves it by the enclosing
// symbol instance's transform. With no such owner that transform is the identity, and the box
// stays where the definition has it.
int PlacedPadBox(const Tower* item, pl3::Box* box) {
  Tower* pad = FindDefinitionPadStackInstance(item);
  const bool found = pad && GetPadStackInstanceBox(pad, box);
  ReleaseTower(&pad);
  if (!found) return 0;
  const pl3::Transform t = OwningInstanceTransform(item);
  GetRectangleBox(box, &t);
  return 1;
}

int OffsetStoredBox(const Tower* item, pl3::Box* box) {
  if (!StoredBox(item, box)) return 0;
  // The offset is added before the item's own Transform, so a turn carries the offset round with
  // the text. A box {0, 0, 10, 4} with the offset (100, 20) enters the Transform as {100, 20, 110,
  // 24}.
  if (const std::uint8_t* offset = ChildPayloadOfAtLeast(item, Type_Offset, 8)) {
    const std::int32_t dx = ReadI32(offset, 0), dy = ReadI32(offset, 4);
    box->xmin += dx;
    box->xmax += dx;
    box->ymin += dy;
    box->ymax += dy;
  }
  pl3::Transform t{};
  if (OwnTransform(item, &t)) GetRectangleBox(box, &t);
  return 1;
}

// The schematic record (25) a schematic symbol's link (32) names.
Tower* SchematicRecordOf(const Tower* symbol, bool* mirrored) {
  // Without a link the mirrored flag is not written, so callers set it to false first. The caller
  // also releases the Tower returned.
  const std::uint8_t* link = ChildPayloadOfAtLeast(symbol, Type_SchematicSymbol, 8);
  if (!link) return nullptr;
  *mirrored = (link[0] & kLinkMirrored) != 0;
  return ReferencedSymbolDefinition(symbol);
}

int SchematicSymbolBox(const Tower* item, pl3::Box* box) {
  const CurrentWindowData* w = ActiveWindowData;
  // The state flags are put back at the end, so that measuring a symbol leaves the window's
  // drawing state as it was.
  const std::uint32_t savedState = w ? w->StateFlags : 0;
  bool mirrored = false;
  Tower* record = SchematicRecordOf(item, &mirrored);
  pl3::Box body{};
  const bool found = record && GetBox(record, &body);
  // Mirrored as the symbol shows its definition (objects/symbol_mirror.h).
  const std::int32_t sum = mirrored ? SymbolMirrorSum(record) : 0;
  // The mirror sum is read from the record, so it has to be taken before this release.
  ReleaseTower(&record);
  if (!found) return 0;
  pl3::Transform t{};
  const bool placed = OwnTransform(item, &t);
  auto place = [&](pl3::Box* b) {
    // The sum belongs to the definition's frame, so the reflection must come before the placement.
    // The symbol's own texts go through the same two steps as the body.
    if (mirrored) MirrorBoxBySum(b, sum);
    if (placed) GetRectangleBox(b, &t);
  };
  place(&body);
  Tower* texts = GetChildTower(item, Type_Text);
  while (texts && FindNextEntity(texts)) {
    pl3::Box text{};
    if (!GetBox(texts, &text) || IsEmpty(text)) continue;
    place(&text);
    Unite(&body, text);
  }
  ReleaseTower(&texts);
  *box = body;
  if (ActiveWindowData) ActiveWindowData->StateFlags = savedState;
  return 1;
}

// A marker: its label's box and every point it marks, grown by the label's
// margin on all sides.
int MarkerBox(const Tower* item, pl3::Box* box) {
  pl3::Box label{};
  std::int32_t margin = 0;
  const bool labelled = GetInfoBoxLabelExtent(item, &label, &margin) != 0;
  pl3::Box united = labelled ? label : pl3::kEmptyBox;
  std::vector<pl3::Point> points(kInfoBoxPointRoom);
  const std::uint32_t n = GetInfoBoxPoints(item, points.data(), kInfoBoxPointRoom);
  if (!labelled && n == 0) return 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const pl3::Box at{points[i].x, points[i].y, points[i].x, points[i].y};
    // Without a label the first point starts the box, so the empty box never takes part in the
    // minimums. Points (10, 20) and (40, 5) give {10, 20, 10, 20} and then {10, 5, 40, 20}.
    if (!labelled && i == 0) {
      united = at;
      continue;
    }
    united.xmin = std::min(united.xmin, at.xmin);
    united.ymin = std::min(united.ymin, at.ymin);
    united.xmax = std::max(united.xmax, at.xmax);
    united.ymax = std::max(united.ymax, at.ymax);
  }
  *box = {united.xmin - margin, united.ymin - margin, united.xmax + margin, united.ymax + margin};
  return 1;
}

}  // namespace

int GetPl2SymbolBox(const Tower* item, pl3::Box* box) {
  pl3::Transform t = pl3::kIdentityTransform;
  OwnTransform(item, &t);
  if (const std::uint8_t* origin = ChildPayloadOfAtLeast(item, Type_Origin, 8)) {
    // The origin adds to the translation of the item's Transform, or stands alone as the
    // translation when there is no Transform.
    t.tx += ReadI32(origin, 0);
    t.ty += ReadI32(origin, 4);
  }
  const std::uint8_t* link = ChildPayloadOfAtLeast(item, Type_Pl2SymbolInfo, 5);
  if (link && (link[4] & kPl2LinkMirrored)) {
    // Negating a and c reverses x after the turn but before the translation. With an otherwise
    // identity transform and tx = 500, a local x of 30 lands at 470.
    t.a = -t.a;
    t.c = -t.c;
  }
  // The definition the link names gives the box; a symbol whose definition
  // is gone falls back on the box it stored itself.
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  Tower* definition = link && design ? FindChildByReference(design, Type_Pl2SymbolDefinition, ReadU32(link, kPl2LinkDefinition))
                                     : nullptr;
  const bool fromDefinition = definition && StoredBox(definition, box);
  ReleaseTower(&definition);
  if (!fromDefinition && !StoredBox(item, box)) return 0;
  GetRectangleBox(box, &t);
  // The texts are united last, because this call transforms only the text boxes and needs the
  // symbol's box already placed.
  UniteChildBoxes(item, Type_Text, &t, box);
  return 1;
}

// Returns 0 for a null argument, a payload too short for its type or a code without a rule. A
// result of 1 does not promise a useful box: a group with no measurable child gives the all-zero
// box, and some cases leave the caller's box unwritten. Callers should therefore pass a zeroed box
// and test it for empty.
int GetBox(const Tower* item, pl3::Box* box) {
  Entity* e = item ? TowerEntity(item) : nullptr;
  if (!e || !box) return 0;
  const std::uint16_t type = CodeOf(item);
  std::uint8_t* payload = EntityPayload(e);
  if (IsGraphicPrimitive(type)) {
    if (e->payloadSize < sizeof(pl3::GraphicLayoutHead)) return 0;
    // The box routines resolve sizes in place: a record cut short (from a
    // damaged file) is measured on a zero-filled copy of its whole layout,
    // so nothing is written past its payload.
    alignas(8) std::uint8_t whole[kWholeGraphicLayout] = {};
    if (e->payloadSize < GraphicLayoutSize(type)) {
      std::memcpy(whole, payload, e->payloadSize);
      payload = whole;
    }
    GetGraphicBox(payload, type, box);
    MirrorForDrawnSymbol(box);
    return 1;
  }
  switch (type) {
    case Type_AttributeLocator: {
      const int found = GetLocatorBox(item, box);
      MirrorForDrawnSymbol(box);
      return found;
    }
    case Type_AngleDimensioner:
    case Type_Dimensioner:
      if (e->payloadSize < sizeof(DimensionerPayload)) return 0;
      if (type == Type_AngleDimensioner)
        GetAngleDimensionerBox(reinterpret_cast<const DimensionerPayload*>(payload), box, item);
      else
        GetDimensionerBox(reinterpret_cast<const DimensionerPayload*>(payload), box, item);
      return 1;
    case Type_SymbolPin: return GetSymbolPinBox(item, box);
    case kTypePinText: return GetPinTextBox(item, box);
    case kTypeSchematicSymbol: return SchematicSymbolBox(item, box);
    case Type_PreRoute: {
      if (e->payloadSize < kPreRoutePayloadSize) return 0;
      const pl3::Transform t = OwningInstanceTransform(item);
      // The two ends are stored in the frame of the symbol. A turn or mirror can swap which end is
      // lower, so the minimum and maximum are taken only after both are transformed.
      pl3::Point a{ReadI32(payload, 48), ReadI32(payload, 52)}, b{ReadI32(payload, 56), ReadI32(payload, 60)};
      pl3::TransformSignedPoint(&t, a.x, a.y);
      pl3::TransformSignedPoint(&t, b.x, b.y);
      *box = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
      return 1;
    }
    case Type_SymbolDefinition: case Type_ShapeDefinition: case Type_PadStackDefinition: case Type_Pl2SymbolDefinition:
    case kTypeSchematicRecord:
      // Definitions are not measured from their contents here. Until a box has been stored, as
      // StoreSymbolDefinitionBox does for a symbol, the answer is 0.
      return StoredBox(item, box) ? 1 : 0;
    case Type_SymbolInstance: return SymbolInstanceBox(item, box);
    case Type_Shape:
      if (ActiveWindowData && ActiveWindowData->editorKind == kEditorPcb) return GetShapeInstanceBox(item, box);
      // Outside the PCB editor a shape is not measured: the box stays as the caller passed it,
      // although the answer is 1.
      return 1;
    case Type_PadStackLayerInfo: return GetPadStackLayerBox(item, box);
    case Type_SymbolInstanceInfo:
      return e->payloadSize >= 8 ? GetSymbolInstanceInfoBox(payload, box) : 0;
    case Type_PadStackInstanceInfo: return PlacedPadBox(item, box);
    case Type_Designator: {
      // The union starts from a local zero box, because Unite would treat old contents of the
      // caller's box as a box already found.
      pl3::Box united{};
      UniteChildBoxes(item, Type_DesignatorData, nullptr, &united);
      *box = united;
      return 1;
    }
    case Type_PadStackInstanceHier: return GetPadStackInstanceBox(item, box) ? 1 : 0;
    case Type_Pl2Symbol: return GetPl2SymbolBox(item, box);
    case Type_DesignatorData:
    case kTypeAttributeDisplay:
      return OffsetStoredBox(item, box);
    case Type_InfoBoxHier: return MarkerBox(item, box);
    case kTypeAttributeGroup: {
      pl3::Box united{};
      UniteChildBoxes(item, kTypeAttributeDisplay, nullptr, &united);
      *box = united;
      return 1;
    }
    default:
      return 0;
  }
}

std::uint8_t GetItemLayer(const Tower* item) { return static_cast<std::uint8_t>(GetFirstLayer(item, 0)); }

// Unites the boxes of the children that count in the active editor; a pin, for example, counts
// only in the schematic symbol editor. The transform is applied to designators alone. If nothing
// is measured the result stays {-1, -1, 0, 0}, which callers detect by comparing xmin with xmax as
// unsigned values.
void GetItemContentsBox(const Tower* item, int withDesignators, const pl3::Transform* transform, pl3::Box* box) {
  *box = pl3::Box{-1, -1, 0, 0};
  const CurrentWindowData* w = ActiveWindowData;
  const std::uint32_t kind = w ? w->editorKind : 0;
  Tower* children = GetAllChildrenTower(item);
  while (children && FindNextEntity(children)) {
    const std::uint16_t code = CodeOf(children);
    pl3::Box child{};
    const bool boxed = IsGraphicPrimitive(code) || (code >= 20 && code <= 24) || code == 29 || code == 30 ||
                       code == Type_SymbolInstance || (code == Type_Shape && kind == kEditorPcb);
    const bool united = (code == Type_PadStackLayerInfo && kind == kEditorPadStack) ||
                        ((code == Type_PadStackInfo || code == Type_PadStackInstanceHier) && kind == kEditorPcbSymbol) ||
                        (code == Type_Pl2Symbol && kind == kEditorPcb) ||
                        (code == Type_SymbolPin && kind == kEditorSchematicSymbol) || code == kTypeAttributeGroup;
    if (boxed || united) {
      if (GetBox(children, &child) && !IsEmpty(child)) UniteUnsigned(box, child);
    } else if (code == Type_Designator) {
      if (withDesignators && GetBox(children, &child) && !IsEmpty(child)) {
        if (transform) GetRectangleBox(&child, transform);
        UniteUnsigned(box, child);
      }
    } else if (code != Type_Label && code != Type_DesignatorData) {
      // Whether a child counts depends only on its code and the editor kind, so when one child is
      // passed over, the others of its type can be skipped with it.
      SkipToNextType(children);
    }
  }
  ReleaseTower(&children);
}

int StorePadStackBox(const Tower* stack) {
  pl3::Box whole{-1, -1, 0, 0};
  Tower* children = stack ? GetAllChildrenTower(stack) : nullptr;
  while (children && FindNextEntity(children)) {
    const std::uint16_t code = CodeOf(children);
    const bool entry = code == Type_PadStackLayerInfo;
    if (!entry && !IsGraphicPrimitive(code)) {
      SkipToNextType(children);
      continue;
    }
    // A layer entry is measured by its shape whatever window is active (the
    // rule of GetItemContentsBox holds in the pad-stack editor only).
    pl3::Box child{};
    const bool boxed = entry ? GetPadStackLayerBox(children, &child) != 0 : GetBox(children, &child) != 0;
    if (boxed && !IsEmpty(child)) UniteUnsigned(&whole, child);
  }
  ReleaseTower(&children);
  // With no child measured, xmin is still the largest unsigned value and xmax is 0. The function
  // then stops before the deletion, and a box stored earlier survives.
  if (static_cast<std::uint32_t>(whole.xmin) > static_cast<std::uint32_t>(whole.xmax)) return 0;
  // The old box goes before the new one is inserted, so the stack keeps a single stored box for
  // StoredBox to find.
  DeleteChildEntities(stack, Type_BoundingBox);
  Tower* stored = InsertEntity(stack, sizeof whole, Type_BoundingBox, &whole);
  ReleaseTower(&stored);
  return 1;
}

int EnsurePadStackBox(const Tower* stack) {
  if (!stack) return 0;
  pl3::Box box{};
  // A box already stored is accepted without measuring. After a change to the stack's contents,
  // StorePadStackBox has to be called instead.
  return StoredBox(stack, &box) ? 1 : StorePadStackBox(stack);
}

// Designators are left out of the stored box. The active window must be the editor that suits the
// symbol, since pad stacks count only while the PCB symbol editor is active.
int StoreSymbolDefinitionBox(const Tower* symbol) {
  if (!symbol) return 0;
  pl3::Box contents{};
  GetItemContentsBox(symbol, 0, &pl3::kIdentityTransform, &contents);
  if (static_cast<std::uint32_t>(contents.xmin) > static_cast<std::uint32_t>(contents.xmax)) return 0;
  DeleteChildEntities(symbol, Type_BoundingBox);
  Tower* stored = InsertEntity(symbol, sizeof contents, Type_BoundingBox, &contents);
  ReleaseTower(&stored);
  return 1;
}

// Returns a newly allocated record that the caller must release with free, or null when no origin
// is found. The point is in the definition's own frame, except for a Type_PadStackInstanceInfo
// item, whose origin is carried through the pad's placement.
OriginRecord* GetItemOrigin(const Tower* item) {
  const Entity* e = item ? TowerEntity(item) : nullptr;
  if (!e) return nullptr;
  const std::uint8_t* found = nullptr;
  Tower* other = nullptr;
  pl3::Transform placement = pl3::kIdentityTransform;
  bool placed = false;
  switch (CodeOf(item)) {
    case kTypeSchematicSymbol: {
      bool mirrored = false;
      other = SchematicRecordOf(item, &mirrored);
      // An origin override on the schematic record takes precedence over its ordinary Origin.
      if (other) found = ChildPayloadOfAtLeast(other, kTypeOriginOverride, 8);
      if (!found && other) found = ChildPayloadOfAtLeast(other, Type_Origin, 8);
      break;
    }
    case Type_SymbolDefinition: case Type_ShapeDefinition: case Type_PadStackDefinition:
      found = ChildPayloadOfAtLeast(item, Type_Origin, 8);
      break;
    case Type_SymbolInstance: other = GetInstanceSymbolDef(item); break;
    case Type_SymbolInstanceInfo: other = GetInfoSymbolDef(EntityPayload(const_cast<Entity*>(e))); break;
    case Type_Shape: other = GetShapeDefinitionTower(item); break;
    case Type_PadStackInfo: case Type_PadStackInstanceHier: other = GetPadStackDef(item); break;
    case Type_PadStackInstanceInfo: {
      Tower* pad = FindDefinitionPadStackInstance(item);
      other = pad ? GetPadStackDef(pad) : nullptr;
      if (pad) {
        const pl3::Transform owner = OwningInstanceTransform(item);
        // The placement is built from the pad and its owner's transform while the pad is still
        // held, and is applied later, once the origin has been read.
        GetTransform(&placement, pad, &owner);
        placed = true;
      }
      ReleaseTower(&pad);
      break;
    }
    default:
      return nullptr;
  }
  if (!found && other) found = ChildPayloadOfAtLeast(other, Type_Origin, 8);
  OriginRecord* origin = nullptr;
  if (found) {
    origin = static_cast<OriginRecord*>(std::calloc(1, sizeof(OriginRecord)));
    if (origin) {
      origin->x = ReadI32(found, 0);
      origin->y = ReadI32(found, 4);
      if (placed) pl3::TransformSignedPoint(&placement, origin->x, origin->y);
    }
  }
  // The origin found may lie inside this Tower's payload, so it is released only after the
  // coordinates have been copied.
  ReleaseTower(&other);
  return origin;
}

void StoreWindowOriginOnce(const Tower* item) {
  CurrentWindowData* w = ActiveWindowData;
  // The flag belongs to the window, not to the item. Once it is set, a call with a different item
  // stores nothing either.
  if (!w || (w->ViewFlags & kViewOriginStored)) return;
  SetTowerOrigin(item, w->CoordinateOrigin.x, w->CoordinateOrigin.y);
  w->ViewFlags |= kViewOriginStored;
}

int OriginWithinBox(const Tower* item) {
  // This has to come before the origin is read, because a new definition may have no Origin child
  // until the window's origin is stored.
  StoreWindowOriginOnce(item);
  OriginRecord* origin = GetItemOrigin(item);
  if (!origin) {
    MessageBox(nullptr, "Error - Couldn't locate Origin", "OriginWithinBox", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  pl3::Box contents{};
  GetItemContentsBox(item, 0, &pl3::kIdentityTransform, &contents);
  // The stored box is replaced before GetBox is called below, because for a definition GetBox
  // reads that child and would otherwise test against the old contents.
  DeleteChildEntities(item, Type_BoundingBox);
  Tower* stored = InsertEntity(item, sizeof contents, Type_BoundingBox, &contents);
  ReleaseTower(&stored);
  pl3::Box box{};
  int inside = 0;
  if (!GetBox(item, &box)) {
    MessageBox(nullptr, "Error - Couldn't create bounding box", "OriginWithinBox", MB_OK | MB_ICONEXCLAMATION);
  } else {
    // The edges count as inside: with a box from 10 to 50, an origin at 50 passes.
    inside = box.xmin <= origin->x && origin->x <= box.xmax && box.ymin <= origin->y && origin->y <= box.ymax;
  }
  std::free(origin);
  return inside;
}

int GetSchematicSymbolBodyBox(const Tower* symbol, pl3::Box* box) {
  bool mirrored = false;
  Tower* record = SchematicRecordOf(symbol, &mirrored);
  if (!record) return 0;
  pl3::Box body{0x7FFFFFFF, 0x7FFFFFFF, 0, 0};
  Tower* children = GetAllChildrenTower(record);
  while (children && FindNextEntity(children)) {
    pl3::Box child{};
    // Attribute locators are left out, so the box covers the body without its labels.
    // SchematicSymbolBox differs: it starts from the record's stored box and adds the symbol's
    // texts.
    if (CodeOf(children) == Type_AttributeLocator || !GetBox(children, &child) || IsEmpty(child)) continue;
    body = {std::min(body.xmin, child.xmin), std::min(body.ymin, child.ymin), std::max(body.xmax, child.xmax),
            std::max(body.ymax, child.ymax)};
  }
  ReleaseTower(&children);
  // The reflection uses the definition's frame, so it precedes the symbol's Transform, and the
  // record must still be held for its mirror sum.
  if (mirrored) MirrorBoxBySum(&body, SymbolMirrorSum(record));
  ReleaseTower(&record);
  pl3::Transform t{};
  if (OwnTransform(symbol, &t)) GetRectangleBox(&body, &t);
  *box = body;
  return 1;
}

bool PlacedSymbolBodyHolds(const Tower* instance, pl3::Point world) {
  const std::uint8_t* info = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, 8);
  pl3::Transform t{};
  if (!info || !OwnTransform(instance, &t)) return false;
  Tower* definition = GetInfoSymbolDef(info);
  pl3::Box body{};
  const bool found = definition && GetItemBox(definition, &body) && !IsEmpty(body);
  ReleaseTower(&definition);
  if (!found) return false;
  // The point taken back into the definition's own frame: a part turned to
  // any angle, or mirrored onto the other side, holds only what its turned
  // body covers, not the square round it.
  const double a = t.a, b = t.b, c = t.c, d = t.d;
  const double determinant = a * d - b * c;
  // A transform with a zero determinant has no inverse, so no point can be taken back and the
  // answer is false.
  if (determinant == 0) return false;
  const double dx = static_cast<double>(world.x) - t.tx, dy = static_cast<double>(world.y) - t.ty;
  // The linear part is scaled so that 16777216 stands for 1. For a quarter turn with a = d = 0, b
  // = 16777216 and c = -16777216, a point at dx = 0, dy = 50 goes back to x = 50, y = 0. Doubles
  // are used because the products exceed 32 bits.
  const double scale = 16777216.0 / determinant;
  const double x = (d * dx - c * dy) * scale, y = (a * dy - b * dx) * scale;
  return x >= body.xmin && x <= body.xmax && y >= body.ymin && y <= body.ymax;
}

int LocatorWithinReach(const SelectionInfo* selection, pl3::Point point) {
  const SelectionInfo* primary = nullptr;
  int primaries = 0;
  for (const SelectionInfo* s = selection; s; s = s->next)
    if (s->flags & kSelectionPrimary) {
      primary = s;
      ++primaries;
    }
  // The limit applies to a lone primary locator. With no primary, several of them or an item of
  // another type, every point is accepted.
  if (primaries != 1 || !primary->original || CodeOf(primary->original) != Type_AttributeLocator) return 1;
  Tower* symbol = GetEnclosingTower(primary->original, kTypeSchematicSymbol);
  pl3::Box body{};
  // The locator must lie directly under the symbol: with the symbol at level 3, it has to be at
  // level 4. A deeper one is not limited.
  const bool measured = symbol && symbol->lastLevel < primary->original->lastLevel &&
                        symbol->lastLevel + 1 == primary->original->lastLevel && GetSchematicSymbolBodyBox(symbol, &body);
  ReleaseTower(&symbol);
  if (!measured) return 1;
  // A distance equal to kLocatorReach is still accepted; only a greater one gives 0.
  return GetDistanceToBox(body, point.x, point.y) > kLocatorReach ? 0 : 1;
}
