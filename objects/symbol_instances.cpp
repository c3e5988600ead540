/*
 * Resolves placed symbols, shapes and pins to what they are drawn from, and answers where they
 * lie, how large they are and which options they have. A placed item holds just a reference;
 * GetInfoSymbolDef and GetShapeDefinitionTower turn it into a tower on the definition, which the
 * origin, option, box and walking functions use and release. Definition coordinates become placed
 * ones through the item's Type_Transform child. A function that returns a Tower* leaves its
 * release to the caller. Symbol look-ups depend on the active window, since its design is where
 * the search for the definition starts.
 */
#include "objects/symbol_instances.h"

#include <cstring>

#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "geometry/raster_state.h"
#include "geometry/transform.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/design_helpers.h"
#include "objects/io_ports.h"
#include "objects/dimensioner_seams.h"
#include "objects/drawing_seams.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "objects/walker.h"
#include "store/child_references.h"
#include "store/filing_seams.h"
#include "store/seams.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

constexpr std::int32_t kPinHalfSquare = 365760;  // 10 thou

// The own transform of the item, or false when it has none.
bool OwnTransform(const Tower* item, pl3::Transform* own) {
  Entity* e = TowerEntity(item);
  if (!e) return false;
  const std::uint8_t* p = nullptr;
  // The records hold their transform at different offsets, and each literal minimum size is the
  // offset plus 24 bytes: 4 + 24 = 28, 12 + 24 = 36, 20 + 24 = 44. If pl3::Transform changes size,
  // these numbers must change with it.
  switch (e->typeCode) {
    case Type_SymbolDefinition:
      p = ChildPayloadOfAtLeast(item, Type_SymbolDefinitionInfo, 28);
      if (p) p += 4;
      break;
    case Type_SymbolInstance:
    case kTypeSchematicSymbol:  // a placed schematic symbol (30)
    case Type_Shape:
    case Type_ShapeDefinition:
      p = ChildPayloadOfAtLeast(item, Type_Transform, sizeof(pl3::Transform));
      break;
    case Type_PadStackLayerInfo:
      p = PayloadOfAtLeast(e, 44);
      if (p) p += 20;
      break;
    case Type_SymbolDefinitionInfo:
    case Type_PadStackDefinitionInfo:
      p = PayloadOfAtLeast(e, 28);
      if (p) p += 4;
      break;
    case Type_PadStackInfo:
      p = PayloadOfAtLeast(e, 36);
      if (p) p += 12;
      break;
    // This record takes the transform of the symbol instance it belongs to. The call back into
    // GetOwnTransform goes no deeper, because a symbol instance reads its own child record. An
    // instance without a transform still counts as found and yields the identity.
    case Type_PadStackInstanceInfo: {
      Tower* instance = GetAncestorTower(item, Type_SymbolInstance);
      const bool found = LastLevel(instance).typeCode == Type_SymbolInstance;
      if (found) GetOwnTransform(own, instance);
      ReleaseTower(&instance);
      return found;
    }
    case Type_PadStackInstanceHier:
      p = ChildPayloadOfAtLeast(item, Type_PadStackInfo, 36);
      if (p) p += 12;
      break;
    case Type_SymbolInstanceInfo:
      ShowMessage(nullptr, "Searching for Type_SymbolInstanceInfo", "GetTransform");
      return false;
    default:
      return false;
  }
  if (!p) return false;
  // A copy, because GetTransform composes the parent into it and the stored record must not
  // change.
  std::memcpy(own, p, sizeof *own);
  return true;
}

}  // namespace

// A null parent stands for the identity, and an item without a transform yields the parent
// unchanged. The parent is copied first and the result written last, so both may be the same
// object.
pl3::Transform* GetTransform(pl3::Transform* result, const Tower* item, const pl3::Transform* parent) {
  const pl3::Transform base = parent ? *parent : pl3::kIdentityTransform;
  pl3::Transform own;
  if (OwnTransform(item, &own)) {
    pl3::ComposeTransform(&own, &base);
    *result = own;
  } else {
    *result = base;
  }
  return result;
}

pl3::Transform* GetOwnTransform(pl3::Transform* result, const Tower* item) {
  return GetTransform(result, item, &pl3::kIdentityTransform);
}

// Changes the item's stored transform and returns a pointer to it, or null when there is none. The
// sums are made unsigned so that overflow wraps instead of being undefined: 2147483647 + 1 becomes
// -2147483648.
pl3::Transform* OffsetTransform(const Tower* item, std::int32_t dx, std::int32_t dy) {
  std::uint8_t* p = ChildPayloadOfAtLeast(item, Type_Transform, sizeof(pl3::Transform));
  if (!p) return nullptr;
  auto* t = reinterpret_cast<pl3::Transform*>(p);
  t->tx = static_cast<std::int32_t>(static_cast<std::uint32_t>(t->tx) + static_cast<std::uint32_t>(dx));
  t->ty = static_cast<std::int32_t>(static_cast<std::uint32_t>(t->ty) + static_cast<std::uint32_t>(dy));
  return t;
}

pl3::Transform* OffsetTransform(const Tower* item, pl3::Point delta) { return OffsetTransform(item, delta.x, delta.y); }

Tower* ResolveReferenceUnder(const Tower* parent, std::uint32_t reference) {
  // The reference must name a child of the parent: a stale or foreign one
  // from a damaged file is never followed. The store's index of children
  // answers without walking the parent's children again for every look-up
  // (two for each placed pad as the display list is built).
  return ChildTowerByReference(parent, reference);
}

// The reference is read from bytes 4 to 7, so a payload that is not null must have at least 8
// bytes; callers ensure this with their minimum size of 8. Null is accepted, so the result of a
// failed payload look-up can be passed straight in.
Tower* GetInfoSymbolDef(const std::uint8_t* symbolInstanceInfo) {
  if (!symbolInstanceInfo || !ActiveWindowData) return nullptr;
  const Tower* design = ActiveWindowData->design;
  if (!design || !TowerEntity(design) || LastLevel(design).typeCode != Type_Page)
    return ResolveReferenceUnder(design, ReadU32(symbolInstanceInfo, 4));
  // A schematic window shows a Page; the definitions its symbols name lie
  // under the Schematic above it. Only a definition is followed: a link
  // naming the page itself would walk it again without end.
  Tower* schematic = GetAncestorTower(design, Type_Schematic);
  const std::uint32_t reference = ReadU32(symbolInstanceInfo, 4);
  Tower* definition = schematic && LastLevel(schematic).typeCode == Type_Schematic
                          ? FindChildByReference(schematic, kTypeSchematicSymbolDefinition, reference)
                          : nullptr;
  ReleaseTower(&schematic);
  return definition;
}

Tower* GetInstanceSymbolDef(const Tower* instance) {
  return GetInfoSymbolDef(ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, 8));
}

// Parents are tried from the nearest up to the top, so the closest match wins. A shape at level 3
// is looked up under levels 2, 1 and 0; one at level 0 has no parent and gives null. Each trial
// parent is a duplicate and is released before the next is made.
Tower* GetShapeDefinitionTower(const Tower* shape) {
  const std::uint8_t* info = ChildPayloadOfAtLeast(shape, Type_ShapeInfo, 4);
  if (!info) return nullptr;
  // The definition lies beside the Shape or beside one of its ancestors.
  for (int level = shape->lastLevel - 1; level >= 0; --level) {
    Tower* parent = DuplicateTowerToLevel(shape, static_cast<std::uint8_t>(level));
    Tower* found = ResolveReferenceUnder(parent, ReadU32(info, 0));
    ReleaseTower(&parent);
    if (found) return found;
  }
  return nullptr;
}

// ---- Origins ------------------------------------------------------------------

namespace {

// The record is handed to the store as raw bytes, so its layout is the stored layout: 4 + 4 + 2 +
// 2 = 12. The padding is spelled out so that those two bytes are written as zeros and not left
// undefined.
struct OriginRecord {
  std::int32_t x;
  std::int32_t y;
  std::uint16_t flags;
  std::uint8_t padding[2];
};
static_assert(sizeof(OriginRecord) == 12);

}  // namespace

void SetTowerOrigin(const Tower* item, std::int32_t x, std::int32_t y) {
  if (!TowerEntity(item)) return;
  // The old origin goes first, so that the item ends up with one origin and readers cannot find a
  // stale one.
  DeleteChildEntities(item, Type_Origin);
  const OriginRecord origin{x, y, 0, {0, 0}};
  Tower* inserted = InsertEntity(item, sizeof origin, Type_Origin, &origin);
  ReleaseTower(&inserted);
}

// A nonzero flag turns the call into a no-op, and an item without an origin is not given one.
void OffsetOrigin(const Tower* item, pl3::Point delta, std::uint16_t flag) {
  if (flag != 0) return;
  std::uint8_t* p = ChildPayloadOfAtLeast(item, Type_Origin, 8);
  if (!p) return;
  WriteI32(p, 0, static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadI32(p, 0)) + static_cast<std::uint32_t>(delta.x)));
  WriteI32(p, 4, static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadI32(p, 4)) + static_cast<std::uint32_t>(delta.y)));
}

void DragOrigin(void* dc, const Tower* item, OriginDrag* mouse) {
  if (!mouse) return;
  // Taking off the grab offset keeps the origin at the same distance from the pointer: a pointer
  // at x = 500 with an offset of 20 gives 480 before snapping.
  std::int32_t x = mouse->currentPoint.x - mouse->grabOffset.x;
  std::int32_t y = mouse->currentPoint.y - mouse->grabOffset.y;
  SnapXYFine(&x, &y);
  // The drawing call is given the item and no coordinates, so it has to run once before the stored
  // origin is replaced and once after.
  DrawOriginSquare(dc, item);
  SetTowerOrigin(item, x, y);
  DrawOriginSquare(dc, item);
  mouse->previousPoint = mouse->currentPoint;
}

// The outputs are written only on success. An instance without a transform reports the origin in
// the definition's own coordinates.
bool GetSymbolInstanceOrigin(const Tower* instance, std::int32_t* x, std::int32_t* y) {
  Tower* definition = GetInstanceSymbolDef(instance);
  const std::uint8_t* origin = ChildPayloadOfAtLeast(definition, Type_Origin, 8);
  ReleaseTower(&definition);
  if (!origin) return false;
  std::int32_t px = ReadI32(origin, 0);
  std::int32_t py = ReadI32(origin, 4);
  if (const std::uint8_t* placed = ChildPayloadOfAtLeast(instance, Type_Transform, sizeof(pl3::Transform))) {
    pl3::Transform t;
    std::memcpy(&t, placed, sizeof t);
    pl3::TransformSignedPoint(&t, px, py);
  }
  *x = px;
  *y = py;
  return true;
}

// ---- Options ------------------------------------------------------------------

std::uint32_t GetSymbolOptions(const Tower* definition) {
  // A missing options record reads as 0, the same as a record with no option set.
  const std::uint8_t* p = ChildPayloadOfAtLeast(definition, Type_SymbolOptions, 4);
  return p ? ReadU32(p, 0) : 0;
}

std::uint32_t GetInstanceDefinitionFlag(const Tower* instance) {
  Tower* definition = GetInstanceSymbolDef(instance);
  if (!definition) return 0;
  const std::uint32_t flag = GetSymbolOptions(definition) & 1;
  ReleaseTower(&definition);
  return flag;
}

// The answer starts as yes and is withdrawn by option bit 0 of the definition or by the first pad
// whose stack info has bit 0 of its first byte clear. A symbol without pads therefore gives 1, and
// a pad whose info is not found does not change the answer.
int IsSurfaceMountSymbol(const Tower* instance) {
  Tower* definition = GetInstanceSymbolDef(instance);
  if (!definition) return 0;
  int answer = (GetSymbolOptions(definition) & 1) ? 0 : 1;
  Tower* pads = answer ? GetChildTower(definition, Type_PadStackInstanceHier) : nullptr;
  while (pads && FindNextEntity(pads)) {
    Tower* stack = GetPadStackDef(pads);
    const std::uint8_t* info = ChildPayloadOfAtLeast(stack, Type_PadStackDefinitionInfo, 1);
    ReleaseTower(&stack);
    if (info && !(info[0] & 1)) {
      answer = 0;
      break;
    }
  }
  ReleaseTower(&pads);
  ReleaseTower(&definition);
  return answer;
}

// The search starts at the tower's own last level and goes outwards, so an item that has the code
// itself is its own answer, and the innermost match wins. The result is a separate tower, and the
// one passed in is left as it was.
Tower* GetEnclosingTower(const Tower* t, std::uint16_t code) {
  if (!t) return nullptr;
  for (int k = t->lastLevel; k >= 0; --k) {
    if (t->levels[k].typeCode == code) {
      Tower* cut = DuplicateTowerToLevel(t, static_cast<std::uint8_t>(k));
      MarkTowerPathPositioned(cut);
      // The cut level may have been an inner one, so its flags are set afresh to mark it as the
      // last level, standing on its entity.
      LastLevel(cut).flags = kLevelLast | kLevelPositioned;
      return cut;
    }
  }
  return nullptr;
}

Tower* GetOwningSymbolTower(const Tower* item) {
  // Without an active window the search is for a definition, as in every editor but the PCB one.
  const bool pcb = ActiveWindowData && ActiveWindowData->editorKind == kEditorPcb;
  return GetEnclosingTower(item, pcb ? Type_SymbolInstance : Type_SymbolDefinition);
}

// ---- Boxes --------------------------------------------------------------------

namespace {

// Grows a box by another, comparing as unsigned so that the empty box
// {-1, -1, 0, 0} is neutral.
void UnionBox(pl3::Box* box, const pl3::Box& other) {
  // Read as unsigned, -1 is 4294967295, so the lower of -1 and 500 is 500, and the higher of 0 and
  // 900 is 900: the first real box replaces the empty one. A signed comparison would keep the -1.
  auto lower = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::uint32_t>(b) < static_cast<std::uint32_t>(a) ? b : a;
  };
  auto higher = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::uint32_t>(b) > static_cast<std::uint32_t>(a) ? b : a;
  };
  box->xmin = lower(box->xmin, other.xmin);
  box->ymin = lower(box->ymin, other.ymin);
  box->xmax = higher(box->xmax, other.xmax);
  box->ymax = higher(box->ymax, other.ymax);
}

}  // namespace

int GetItemBox(const Tower* item, pl3::Box* box) {
  pl3::Box found = pl3::kEmptyBox;
  if (item) GetBox(item, &found);
  // The caller's box is written only when the result is valid, so a value set beforehand survives
  // a failure.
  if (!IsBoxValid(&found)) return 0;
  *box = found;
  return 1;
}

void GetRectangleBox(pl3::Box* box, const pl3::Transform* t) {
  // All four corners are mapped because a rotation can make any of them the extreme one. A box
  // from (0, 0) to (10, 4) turned a quarter counterclockwise about (0, 0) becomes x from -4 to 0
  // and y from 0 to 10. The comparisons are signed here, unlike those in UnionBox.
  const pl3::Point corners[4] = {
      {box->xmin, box->ymin}, {box->xmax, box->ymin}, {box->xmin, box->ymax}, {box->xmax, box->ymax}};
  pl3::Box mapped{};
  for (int k = 0; k < 4; ++k) {
    std::int32_t x = corners[k].x;
    std::int32_t y = corners[k].y;
    pl3::TransformSignedPoint(t, x, y);
    if (k == 0 || x < mapped.xmin) mapped.xmin = x;
    if (k == 0 || x > mapped.xmax) mapped.xmax = x;
    if (k == 0 || y < mapped.ymin) mapped.ymin = y;
    if (k == 0 || y > mapped.ymax) mapped.ymax = y;
  }
  *box = mapped;
}

// The box is in the definition's coordinates, as the info record alone carries no placement to
// this function; a caller that needs the placed box must map it.
int GetSymbolInstanceInfoBox(const std::uint8_t* symbolInstanceInfo, pl3::Box* box) {
  Tower* definition = GetInfoSymbolDef(symbolInstanceInfo);
  if (!definition) {
    ShowMessage(FrameWindow, "Unable to retrieve Symbol Def", "GetSymbolInstanceInfoBox");
    return 0;
  }
  const int found = GetItemBox(definition, box);
  ReleaseTower(&definition);
  return found;
}

int GetShapeInstanceBox(const Tower* shape, pl3::Box* box) {
  Tower* definition = GetShapeDefinitionTower(shape);
  if (!definition) return 0;
  // Worked on as a local copy, so that the caller's box changes only once the definition has been
  // found and measured.
  pl3::Box found = *box;
  const int ok = GetItemBox(definition, &found);
  ReleaseTower(&definition);
  if (!ok) return 0;
  if (const std::uint8_t* placed = ChildPayloadOfAtLeast(shape, Type_Transform, sizeof(pl3::Transform))) {
    pl3::Transform t;
    std::memcpy(&t, placed, sizeof t);
    GetRectangleBox(&found, &t);
  }
  *box = found;
  return 1;
}

int GetSymbolPinBox(const Tower* pin, pl3::Box* box) {
  const std::uint8_t* origin = ChildPayloadOfAtLeast(pin, Type_Origin, 8);
  if (!origin) return 0;
  const std::int32_t x = ReadI32(origin, 0);
  const std::int32_t y = ReadI32(origin, 4);
  // An origin at (1000000, 1000000) gives a square from 634240 to 1365760 on both axes. The square
  // alone is the answer when there is no label or the label has no valid box.
  pl3::Box square{pl3::WrappedSub(x, kPinHalfSquare), pl3::WrappedSub(y, kPinHalfSquare),
                  pl3::WrappedAdd(x, kPinHalfSquare), pl3::WrappedAdd(y, kPinHalfSquare)};
  Tower* label = GetChildTower(pin, 27);
  // Just the first child of this type is taken into the box.
  if (label && FindNextEntity(label)) {
    LastLevel(label).flags = kLevelLast | kLevelPositioned;
    pl3::Box labelBox{-1, -1, 0, 0};
    if (GetItemBox(label, &labelBox)) UnionBox(&square, labelBox);
  }
  ReleaseTower(&label);
  *box = square;
  return 1;
}

// ---- Walking ------------------------------------------------------------------

std::int32_t ProcessFoundSymbolInstanceInfo(std::uint8_t action, const Tower* info, const pl3::Transform* transform,
                                            void* argument) {
  Tower* definition = GetInfoSymbolDef(PayloadOfAtLeast(TowerEntity(info), 8));
  if (!definition) return 0;
  // DisplayOptions is shared state, so attributes are hidden only while the definition is walked.
  // Any return added between here and the restoring line would leave them hidden for whatever is
  // drawn next.
  const std::uint32_t savedOptions = DisplayOptions;
  DisplayOptions |= kDisplayHideAttributes;
  // A placed schematic symbol's drawing is its definition's, shared by every
  // symbol of the kind: a search that meets it names the symbol (its record,
  // which the walk stands on), never the definition's items, which a pick
  // would otherwise take out of every symbol of the kind.
  const std::uint8_t target = pl3::g_raster.spanTarget;
  const bool searching = target == pl3::kTargetNearestHit || target == pl3::kTargetAreaPick;
  const std::uint8_t mode = searching && TowerEntity(info)->typeCode == Type_SchematicSymbol ? 1 : 0;
  const std::int32_t result = PerformTowerAction(transform, definition, argument, mode, action, 0);
  DisplayOptions = savedOptions;
  ReleaseTower(&definition);
  return result;
}
