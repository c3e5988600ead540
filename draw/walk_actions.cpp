/*
 * Acts on the entities a tower walk hands over: draws them, adds them to the display list, finds
 * the pad nearest the cursor, deletes graphics or moves them to another layer. The action number
 * selects the work: DrawWalkedEntity goes through DrawForPass and DrawPrimitive, and types with no
 * drawing of their own end in WalkContainerEntity, which walks on into what they hold. Much
 * context travels in globals, such as the active window's flags, WalkTypeFlags, WalkNetIds and
 * DisplayPadInstance, so code that changes one for a nested walk mostly has to put it back.
 * RegisterDrawWalkHandlers connects the functions to the walker.
 */
#include "draw/walk_actions.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "draw/display_list_seams.h"
#include "draw/display_painters.h"
#include "draw/entity_drawing.h"
#include "draw/layer_drawing.h"
#include "draw/marker_list.h"
#include "draw/symbol_drawing.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "geometry/transform.h"
#include "objects/design_helpers.h"
#include "objects/designators.h"
#include "objects/dimensioner_seams.h"
#include "objects/item_layers.h"
#include "objects/net_ids.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/symbol_mirror.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/walker.h"
#include "objects/walker_actions.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"

std::uint8_t WalkDrawPass = 0;
std::uint32_t WalkPassFlags = 0;
// The distance starts at DBL_MAX so that the first pad considered is nearer than no pad. The
// instance is a tower owned by this record; ResetNearestPad or a nearer pad releases it.
NearestPad NearestPadResult{DBL_MAX, nullptr, 0, {0, 0}};

namespace {

using pl3::g_raster;

[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset([] {
  WalkDrawPass = 0;
  WalkPassFlags = 0;
  NearestPadResult = NearestPad{DBL_MAX, nullptr, 0, {0, 0}};
});

constexpr std::uint16_t kTypeAttributeDisplay = 309;
constexpr std::uint32_t kViewFilledAsBlocks = 0x100;       // ViewFlags bit 8
constexpr std::uint32_t kViewPrimitivesInPadsOnly = 0x200;  // ViewFlags bit 9
constexpr std::uint32_t kViewFillNetFlags = 0x4000000;     // ViewFlags bit 26
constexpr std::uint32_t kStateNetHighlight = 0x2;          // StateFlags bit 1
constexpr std::uint16_t kEntityFilled = 0x1000;           // bit 4 of a node's second flag byte
constexpr std::uint16_t kHoleOptionCopyList = 0x8000;     // TypeDrawOptions[7]: holes go on the copy list
constexpr std::uint16_t kHoleOptionHidden = 0x1000;       // TypeDrawOptions[7]: holes are not drawn
constexpr std::uint32_t kDisplayHideMarkers = 0x4;
constexpr std::uint16_t kAttributeHidden = 0x40;           // display word of a 310
constexpr std::uint32_t kSymbolOtherSide = 0x2;
constexpr std::uint32_t kPadOtherSide = 0x1;

CurrentWindowData* Window() { return ActiveWindowData; }
std::uint16_t CodeOf(const Tower* t) { return LastLevel(t).typeCode; }

bool InList(std::uint16_t code, std::initializer_list<std::uint16_t> codes) {
  for (std::uint16_t c : codes)
    if (c == code) return true;
  return false;
}

// Types that reach the display list as they are.
bool IsListedType(std::uint16_t t) {
  return (t >= 1 && t <= 10) || t == 17 || t == 19 || t == 21 || t == 22 || (t >= 34 && t <= 39) ||
         (t >= 41 && t <= 47) || t == 49 || t == Type_InfoBoxHier;
}

// The primitives ViewFlags bit 9 holds back outside pad stacks.
bool IsPadPrimitive(std::uint16_t t) {
  return (t >= 1 && t <= 15) || t == 22 || t == 35 || (t >= 37 && t <= 39) || (t >= 41 && t <= 47) || t == 49;
}

std::int32_t WalkChildren(const pl3::Transform* transform, const Tower* parent, void* param, std::uint8_t mode,
                          std::uint8_t action) {
  return PerformTowerAction(transform, parent, param, mode, action, 0);
}

// Puts the window's state flags and the raster fill value back after an entity.
struct EntityGuard {
  // Both values are read when the guard is made. SetHighlightColour changes exactly these two for
  // one entity, and without the guard the entities drawn after it would take on the highlight
  // colour as well.
  std::uint32_t state = ActiveWindowData ? ActiveWindowData->StateFlags : 0;
  std::uint32_t fill = g_raster.fillValue;
  ~EntityGuard() {
    if (ActiveWindowData) ActiveWindowData->StateFlags = state;
    g_raster.fillValue = fill;
  }
};

void DrawByType(Tower* entity, const pl3::Transform* transform, std::uint8_t action) {
  const Entity* e = TowerEntity(entity);
  // A payload too short for the common layout head is passed over without a sign to the caller, so
  // the drawing code can read the head without checking the size.
  if (!e || e->payloadSize < sizeof(pl3::GraphicLayoutHead)) return;
  DrawEntityByType(EntityPayload(e), e->typeCode, transform, action);
}

std::int32_t AddToDisplayList(const pl3::Transform* transform, Tower* entity, std::uint8_t action) {
  const Entity* e = TowerEntity(entity);
  const Tower* saved = CurrentDisplayEntity;
  // The builder receives only a payload and a type code, so this global tells it which tower they
  // belong to. The former value is put back because one build can run inside another.
  CurrentDisplayEntity = entity;
  AddEntityToDisplayList(EntityPayload(e), e->payloadSize, e->typeCode, transform, action);
  CurrentDisplayEntity = saved;
  return 1;
}

// Draws an entity or hands it on to WalkContainerEntity. A result of 1 means the type was dealt
// with, not that pixels changed: a line on a layer that fails its test or a hidden hole also gives
// 1. The window and the entity are used unchecked here, as DrawWalkedEntity has already tested
// both.
std::int32_t DrawPrimitive(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t mode,
                           std::uint8_t action, std::int32_t* result) {
  CurrentWindowData& w = *Window();
  Entity* e = TowerEntity(entity);
  const std::uint16_t type = e->typeCode;
  switch (type) {
    case 1: case 11:
      if (e->payloadSize >= 1 && TestLineLayer(EntityPayload(e)[0]) == 0) DrawByType(entity, transform, action);
      return 1;
    case 7: {
      const std::uint16_t options = TypeDrawOptionsOf(Type_Hole);
      // The copy list is tested first and wins. Options of 0x9000 push the hole whatever the
      // action, 0x1000 alone draws it in action 24 only, and 0 draws it at once.
      if (options & kHoleOptionCopyList) {
        PushTransformedEntityCopy(entity, transform);
      } else if (!(options & kHoleOptionHidden) || action == 24) {
        SetHighlightColour(w);
        DrawByType(entity, transform, action);
      }
      return 1;
    }
    case 8:
      if ((w.ViewFlags & kViewFilledAsBlocks) && (e->flags & kEntityFilled)) return 1;
      // In passes 1 and 4 this type is left out while the window shows plane outlines; in other
      // passes the flag has no effect on it.
      if ((WalkDrawPass == 1 || WalkDrawPass == 4) && (w.StateFlags & kStatePlaneOutlines)) return 1;
      DrawByType(entity, transform, action);
      return 1;
    case 9:
      DrawByType(entity, transform, action);
      return 1;
    case 18: case 19: case 20: case 21: case 22: case 23: case 24: case 28: case 29: case 34: case 35: case 38:
    case 39:
      DrawByType(entity, transform, action);
      return 1;
    case 44: case 45:
      if (e->payloadSize >= sizeof(pl3::PolygonLayout)) {
        DrawPolygonOutline(reinterpret_cast<const pl3::PolygonLayout*>(EntityPayload(e)), transform);
      }
      return 1;
    case 26:
      // A symbol's pin is drawn as its box in the symbol's own editor, where
      // it is picked by it; a schematic draws its pins through the placed
      // symbols.
      if (w.editorKind != kEditorSchematic) DrawPinBox(entity, transform);
      return 1;
    default:
      // Reached by the pad primitives without a case above, namely 2 to 6, 10, 12 to 15, 37, 41 to
      // 43, 46, 47 and 49. They can take the highlight colour, which the types with a case of
      // their own do not, apart from 7.
      if (IsPadPrimitive(type)) {
        SetHighlightColour(w);
        DrawByType(entity, transform, action);
        return 1;
      }
      return WalkContainerEntity(transform, entity, param, mode, action, result);
  }
}

std::int32_t DrawForPass(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t mode,
                         std::uint8_t action, std::int32_t* result) {
  CurrentWindowData& w = *Window();
  Entity* e = TowerEntity(entity);
  const std::uint16_t type = e->typeCode;
  // With bit 9 set, a primitive counts only while the walk is inside a pad stack: a type 3 entity
  // met directly in the design returns 0 here, and the same type within a stack goes on to be
  // drawn.
  if ((w.ViewFlags & kViewPrimitivesInPadsOnly) && IsPadPrimitive(type) && !(w.WalkFlags & kWalkInPadStack)) return 0;
  switch (type) {
    case Type_SymbolInstance:
      // A flagged symbol is shown as the outline of its bounding box, and its contents are not
      // walked at all.
      if ((w.ViewFlags & kViewFilledAsBlocks) && (e->flags & kEntityFilled)) {
        pl3::Box box = pl3::kEmptyBox;
        GetBox(entity, &box);
        DrawBoxOutline(box);
        return 1;
      }
      // A region render draws the symbol through DrawSymbolInstance, which sets the net numbers of
      // its placed pads. Other walks expand the symbol as a container instead.
      if (w.ViewFlags & kViewRegionRender) {
        SetHighlightColour(w);
        return DrawSymbolInstance(transform, entity, param, mode, action, result);
      }
      return WalkContainerEntity(transform, entity, param, mode, action, result);
    case Type_Pl2Symbol:
      if (WalkDrawPass == 3 || ((w.ViewFlags & kViewFilledAsBlocks) && (e->flags & kEntityFilled))) return 0;
      return WalkContainerEntity(transform, entity, param, mode, action, result);
    case Type_InfoBoxHier:
      if (WalkDrawPass == 3 || (w.ViewFlags & kViewRegionRender) || (DisplayOptions & kDisplayHideMarkers)) return 0;
      // The last argument is true when the marker is met without a placement, that is with a null
      // or identity transform. The marker is drawn here only if PutMarkerAside answers false.
      if (!PutMarkerAside(entity, action, !transform || pl3::IsIdentityTransform(*transform)))
        DrawMarkerEntity(entity, transform, action);
      return 1;
    default:
      return DrawPrimitive(transform, entity, param, mode, action, result);
  }
}

}  // namespace

// Needs two things at once: a highlight state on the window and kWalkHighlighting on the walk. If
// either is missing, the fill value stays as it was. Nothing is put back here; in the drawing
// actions the EntityGuard in DrawWalkedEntity does that once the entity is done.
void SetHighlightColour(CurrentWindowData& w) {
  if (!(w.StateFlags & (kStateNetHighlight | kStateNetItemsHighlighted))) return;
  if (!(w.WalkFlags & kWalkHighlighting)) return;
  g_raster.fillValue = HighlightFillColour;
  w.StateFlags |= kStateSingleColour;
}

// Sorts by action before type: 37 builds the display list, 0, 24 and 27 draw, and other numbers
// return 0. In action 37 a type that is not listed is walked as a container, so that the listed
// items inside it are reached by the walk below it.
std::int32_t DrawWalkedEntity(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t mode,
                              std::uint8_t action, std::int32_t* result) {
  CurrentWindowData* w = Window();
  if (!w || !TowerEntity(entity)) return 0;
  const std::uint16_t type = CodeOf(entity);
  switch (action) {
    case 10: case 17: case 21: case 22: case 32: case 33:
      return 0;
    case 37:
      // A placed pad (117) has its label added by its container walk.
      if (IsListedType(type)) return AddToDisplayList(transform, entity, action);
      return WalkContainerEntity(transform, entity, param, mode, action, result);
    case 0: case 24: case 27: {
      // Must be made before the pass colour is set, or it would save that colour and put it back
      // as if it were the old one.
      const EntityGuard guard;
      if (action == 27) SetEntityPassColour(entity, transform, action);
      return DrawForPass(transform, entity, param, mode, action, result);
    }
    default:
      return 0;
  }
}

// ---- Containers --------------------------------------------------------------------------------

namespace {

// The pad walk of a placed pad (117): in action 37 its label goes on the list
// first, and what its stack draws takes the pad as its entity.
std::int32_t WalkPlacedPad(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t action) {
  if (action != 37) return ProcessFoundPadStackInstanceInfo(param, entity, transform, action);
  AddPinLabelToDisplayList(entity, transform);
  // WalkPadStackInfoSlot takes a null DisplayPadInstance to mean that a stack was not reached
  // through a placed pad. The value must therefore be set before the stack is walked and put back
  // straight after, or later definition pads would pass that test and be listed twice.
  const Tower* saved = DisplayPadInstance;
  DisplayPadInstance = entity;
  const std::int32_t value = ProcessFoundPadStackInstanceInfo(param, entity, transform, action);
  DisplayPadInstance = saved;
  return value;
}

std::int32_t WalkPlacedPadSlot(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t,
                               std::uint8_t action, std::int32_t*) {
  return WalkPlacedPad(transform, entity, param, action);
}

// In the list build a placed symbol's pads are drawn from its placed pads
// (117), which carry the placement's nets; the definition's own pads are not
// drawn a second time.
std::int32_t WalkPadStackInfoSlot(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t mode,
                                  std::uint8_t action, std::int32_t*) {
  const CurrentWindowData* w = Window();
  // A set WalkParent says the walk is inside a placed symbol, and a null DisplayPadInstance says
  // it came here by the definition. Both together mark the duplicate; a pad with no symbol around
  // it has no WalkParent and goes on.
  if (action == 37 && w && w->editorKind == kEditorPcb && w->WalkParent && !DisplayPadInstance) return -1;
  return ProcessFoundPadStackInfo(param, entity, transform, action, mode);
}

std::int32_t DrawPl2SymbolSlot(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t,
                               std::uint8_t action, std::int32_t*) {
  const Tower* saved = DisplayPl2Symbol;
  // Set only for the list build, but put back in every case, which changes nothing for the other
  // actions.
  if (action == 37) DisplayPl2Symbol = entity;
  if (Window() && (Window()->ViewFlags & kViewFillNetFlags)) FillNetFlagTable(1);
  const std::int32_t value = DrawPl2Symbol(entity, param, transform, action);
  DisplayPl2Symbol = saved;
  return value;
}

bool InSymbolEditor() { return Window() && Window()->editorKind == kEditorPcbSymbol; }

// The text of a designator (234) or attribute display (309). In action 37 it
// goes on the list as the copy's own items.
struct CopyText {
  const Tower* copy;
  const pl3::Transform* transform;
  std::uint8_t action;
  bool attribute;
  std::int32_t result;
};

// Has the shape RunDisplayBuild calls, a function with one untyped pointer, so the result travels
// back inside the CopyText record.
void DrawCopyText(void* context) {
  auto* c = static_cast<CopyText*>(context);
  c->result = c->attribute ? ProcessAttributeDisplay(c->copy, c->transform, c->action)
                           : ProcessDesignatorData(c->copy, c->transform, c->action);
}

std::int32_t ProcessCopyText(const Tower* copy, const pl3::Transform* transform, std::uint8_t action, bool attribute) {
  // Lives on this function's stack and is read again after RunDisplayBuild. The result starts at
  // 0, so that is what the caller gets if the drawing function is not called.
  CopyText text{copy, transform, action, attribute, 0};
  if (action != 37) {
    DrawCopyText(&text);
    return text.result;
  }
  // Byte 8 of the info payload is passed to the build, hence the minimum of 9 bytes. With no such
  // child, or a shorter one, 0 is passed instead.
  const std::uint8_t* info = ChildPayloadOfAtLeast(copy, attribute ? 310 : Type_DesignatorInfo, 9);
  RunDisplayBuild(copy, info ? info[8] : 0, transform, action, &DrawCopyText, &text);
  return text.result;
}

// A placed schematic symbol's record (32) walks its definition: turned over
// first when the symbol is mirrored, then placed.
std::int32_t WalkSymbolDefinition(const Tower* record, const pl3::Transform* transform, void* param,
                                  std::uint8_t action) {
  // The order matters: if the mirroring came after the placement, the placement's offset would be
  // turned over too, and a symbol placed at x = 100 could land at -100. A null transform counts as
  // the identity.
  pl3::Transform shown = SymbolMirrorTransform(record);
  pl3::ComposeTransform(&shown, transform ? transform : &pl3::kIdentityTransform);
  return ProcessFoundSymbolInstanceInfo(action, record, &shown, param);
}

// The drawing of a placed schematic symbol (30) alone, its record's: every
// item of the definition drawn, whatever codes the walk around it visits.
std::int32_t WalkSymbolDrawing(const Tower* symbol, const pl3::Transform* placed, void* param, std::uint8_t action) {
  Tower* record = GetChildTower(symbol, Type_SchematicSymbol);
  std::int32_t result = 0;
  if (record && FindNextEntity(record)) {
    LastLevel(record).flags = kLevelLast | kLevelPositioned;
    std::uint16_t visited[kWalkTypeCount];
    // FillNetFlagTable(1) changes which type codes are visited. The walk around this one still
    // needs its own choice when it goes on to the next symbol, so the table is copied before and
    // written back after.
    std::memcpy(visited, WalkTypeFlags, sizeof visited);
    FillNetFlagTable(1);
    result = WalkSymbolDefinition(record, placed, param, action);
    std::memcpy(WalkTypeFlags, visited, sizeof visited);
  }
  ReleaseTower(&record);
  return result;
}

}  // namespace

// Chooses how to walk into an entity by its type code and returns 0 for a code it does not know.
// Children may come back through the same handlers, so calls nest as deep as the design does. The
// transform handed on is the one that applies to the children: case 30 adds the symbol's own
// placement first, while most others pass theirs through for the called function to complete.
std::int32_t WalkContainerEntity(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t mode,
                                 std::uint8_t action, std::int32_t* result) {
  CurrentWindowData* w = Window();
  if (!w || !TowerEntity(entity)) return 0;
  switch (CodeOf(entity)) {
    case Type_Designator: case Type_NetConflicts:
      // The search for the symbol at a point meets a part by its body and
      // pads: a designator or value moved away over another part must not
      // make its own part the nearer one.
      if (w->ViewFlags & kViewFillNetFlags) return 0;
      return WalkChildren(transform, entity, param, mode, action);
    case 25: case 33:
      return WalkChildren(transform, entity, param, mode, action);
    case 30: {
      pl3::Transform composed;
      GetTransform(&composed, entity, transform);
      // The search for the symbol under the cursor visits the placed symbols
      // alone: each is met by its drawing, its definition's, as itself.
      if (w->ViewFlags & kViewFillNetFlags) return WalkSymbolDrawing(entity, &composed, param, action);
      return WalkChildren(&composed, entity, param, mode, action);
    }
    case Type_SchematicSymbol:
      return WalkSymbolDefinition(entity, transform, param, action);
    case Type_SymbolInstance:
      // Actions 10 and 22 keep the table of visited codes as the caller set it, even during a
      // symbol search.
      if ((w->ViewFlags & kViewFillNetFlags) && action != 10 && action != 22) FillNetFlagTable(1);
      return ExpandSymbol(action, entity, transform, param);
    case Type_Shape:
      return ProcessFoundShapeInfo(param, entity, transform, action);
    case Type_PadStackLayerInfo:
      return DrawPadStackLayer(param, entity, transform, action, mode);
    case Type_SymbolInstanceInfo:
      return ProcessFoundSymbolInstanceInfo(action, entity, transform, param);
    case Type_PadStackInfo:
      // Outside the symbol editor, a stack met while already inside a pad stack is not entered,
      // unless the walk asks for the layer set.
      if (!InSymbolEditor() && (w->WalkFlags & kWalkInPadStack) && !(w->WalkFlags & kWalkUseLayerSet)) return -1;
      return ProcessFoundPadStackInfo(param, entity, transform, action, mode);
    case Type_PadStackInstanceInfo:
      return WalkPlacedPad(transform, entity, param, action);
    case Type_PadStackInstanceHier:
      return InSymbolEditor() ? WalkChildren(transform, entity, param, mode, action) : 0;
    case Type_Pl2Symbol:
      // Marking the used sizes draws nothing, so it walks the children directly, with the table
      // filled first, and does not go through DrawPl2Symbol.
      if (action == WalkAction_MarkUsedSizes) {
        FillNetFlagTable(1);
        return WalkChildren(transform, entity, param, mode, action);
      }
      return DrawPl2SymbolSlot(transform, entity, param, mode, action, result);
    case Type_Label:
      // The walk's parameter is its box, not a drawing context: the name
      // goes into the view's plane (none in a hit test).
      return DrawPadLabel(AcquirePlaneDC(), entity);
    case Type_DesignatorData:
      return ProcessCopyText(entity, transform, action, false);
    case kTypeAttributeDisplay:
      return ProcessCopyText(entity, transform, action, true);
    default:
      return 0;
  }
}

// ---- Symbols and attribute displays ----------------------------------------------------------------

std::int32_t ProcessAttributeDisplay(const Tower* display, const pl3::Transform* transform, std::uint8_t action) {
  if (!IsItemLayerEnabled(display, action)) return 0;
  const std::uint8_t* info = ChildPayloadOfAtLeast(display, 310, 4);
  // The display word sits in bytes 2 and 3, so a value of 0x0041 hides the text and 0x0001 does
  // not. A display without a 310 child of at least 4 bytes has no word to hide it and is shown.
  if (info && (ReadU16(info, 2) & kAttributeHidden)) return 0;
  return ProcessAttributeLocatorData(display, transform, action);
}

namespace {

// Reads the entity's flags without a null test, so the tower must already stand on an entity.
// Selected texts are left out of an instance's drawing by the two functions below.
bool Selected(const Tower* t) { return (TowerEntity(t)->flags & kEntitySelected) != 0; }

// The first Designator Data of the instance's Designator.
void DrawInstanceDesignator(const Tower* instance, const pl3::Transform* placement, std::uint8_t action) {
  Tower* group = OpenChildTower(instance, Type_Designator);
  Tower* copy = group ? OpenChildTower(group, Type_DesignatorData) : nullptr;
  if (copy && IsItemLayerEnabled(copy, action) && !Selected(copy)) ProcessDesignatorData(copy, placement, action);
  ReleaseTower(&copy);
  ReleaseTower(&group);
}

// Walks two levels, since an instance can have several groups and a group several displays. The
// inner tower is opened anew for each group and has to be released before the next one.
void DrawInstanceAttributes(const Tower* instance, const pl3::Transform* placement, std::uint8_t action) {
  Tower* groups = GetChildTower(instance, Type_NetConflicts);
  while (groups && FindNextEntity(groups)) {
    Tower* displays = GetChildTower(groups, kTypeAttributeDisplay);
    while (displays && FindNextEntity(displays)) {
      if (!Selected(displays)) ProcessAttributeDisplay(displays, placement, action);
    }
    ReleaseTower(&displays);
  }
  ReleaseTower(&groups);
}

// The definition's own graphics: holes go on the copy list drawn after the copper.
void DrawDefinitionGraphics(const Tower* instance, const pl3::Transform* placement, void* param, std::uint8_t mode,
                            std::uint8_t action, std::int32_t* result) {
  Tower* definition = GetInstanceSymbolDef(instance);
  Tower* children = definition ? GetAllChildrenTower(definition) : nullptr;
  while (children && FindNextEntity(children)) {
    // Holes are pushed without a layer test, whereas the listed graphics need their layer enabled.
    // Pads of the definition fall through both branches on purpose of the code's split:
    // DrawInstancePads draws them from the placed pads, which know their nets.
    const std::uint16_t code = CodeOf(children);
    if (code == Type_Hole) {
      PushTransformedEntityCopy(children, placement);
    } else if (((code >= 1 && code <= 6) || InList(code, {21, 22, 38, 39})) && IsItemLayerEnabled(children, action)) {
      DrawWalkedEntity(placement, children, param, mode, action, result);
    }
  }
  ReleaseTower(&children);
  ReleaseTower(&definition);
}

void DrawPadStack(const Tower* stack, const pl3::Transform* padTransform, void* param, std::uint8_t mode,
                  std::uint8_t action, std::int32_t* result) {
  Tower* children = GetAllChildrenTower(stack);
  while (children && FindNextEntity(children)) {
    const std::uint16_t code = CodeOf(children);
    if (code == Type_Hole) {
      // The list build gives the hole to DrawWalkedEntity so that it can become an item of the
      // list. Actions that draw put it on the copy list instead.
      if (action == 37) {
        DrawWalkedEntity(padTransform, children, param, mode, action, result);
      } else {
        PushTransformedEntityCopy(children, padTransform);
      }
    } else if (code == Type_PadStackLayerInfo) {
      DrawPadStackLayer(param, children, padTransform, action, mode);
    }
  }
  ReleaseTower(&children);
}

// Joins two sources for each pad: the net numbers come from the placed pad, while the position and
// the stack come from the matching pad of the definition. A placed pad with fewer than 16 bytes is
// skipped, as its second number fills bytes 12 to 15; one whose definition pad or stack is not
// found draws nothing.
void DrawInstancePads(const Tower* instance, const pl3::Transform* placement, void* param, std::uint8_t mode,
                      std::uint8_t action, std::int32_t* result) {
  CurrentWindowData& w = *Window();
  Tower* pads = GetChildTower(instance, Type_PadStackInstanceInfo);
  while (pads && FindNextEntity(pads)) {
    const std::uint8_t* info = PayloadOfAtLeast(TowerEntity(pads), 16);
    if (!info) continue;
    WalkNetIds[0] = ReadU32(info, 8);
    WalkNetIds[1] = ReadU32(info, 12);
    const std::uint32_t savedView = w.ViewFlags;
    Tower* pad = FindDefinitionPadStackInstance(pads);
    const std::uint8_t* padInfo = pad ? ChildPayloadOfAtLeast(pad, Type_PadStackInfo, 4) : nullptr;
    // Flipped, not set, because DrawSymbolInstance may already have flipped the same bit for the
    // whole symbol. A pad on the other side of a symbol that is itself on the other side flips
    // twice, so it ends on the side the view started with.
    if (padInfo && (ReadU32(padInfo, 0) & kPadOtherSide)) w.ViewFlags ^= kViewOtherSide;
    Tower* stack = pad ? GetPadStackDef(pad) : nullptr;
    if (stack) {
      pl3::Transform padTransform;
      GetTransform(&padTransform, pad, placement);
      DrawPadStack(stack, &padTransform, param, mode, action, result);
    }
    ReleaseTower(&stack);
    ReleaseTower(&pad);
    // Undone after each pad, or one flipped pad would turn the side of all that follow.
    w.ViewFlags = savedView;
  }
  ReleaseTower(&pads);
}

}  // namespace

// Draws a placed symbol in a fixed order: texts, the definition's graphics, then pads. The walk
// parameter must be the box being drawn, and a symbol outside it returns 0. The side flip lasts
// for this symbol only, as the view flags are put back at the end.
std::int32_t DrawSymbolInstance(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t mode,
                                std::uint8_t action, std::int32_t* result) {
  CurrentWindowData* w = Window();
  // Cleared first so that the texts and graphics do not carry the nets of the pad drawn last.
  // DrawInstancePads then sets the numbers pad by pad.
  WalkNetIds[0] = WalkNetIds[1] = 0;
  if (!w || WalkPassFlags == 0) return 0;
  if (!TestBoundingBox(entity, static_cast<const pl3::Box*>(param), transform)) return 0;
  const std::uint32_t savedView = w->ViewFlags;
  pl3::Transform placement;
  GetTransform(&placement, entity, transform);
  const std::uint8_t* info = ChildPayloadOfAtLeast(entity, Type_SymbolInstanceInfo, 4);
  if (info && (ReadU32(info, 0) & kSymbolOtherSide)) w->ViewFlags ^= kViewOtherSide;
  // With bit 0x8 set, only the pads are drawn. Flags of 0 have already returned above, so any
  // other value without that bit draws the whole symbol.
  if (!(WalkPassFlags & 0x8)) {
    // The symbol search meets a part by its body and pads, not its texts
    // (as WalkContainerEntity passes them over).
    const bool texts = !(w->ViewFlags & kViewFillNetFlags);
    if (texts && !(DisplayOptions & kDisplayHideAttributes)) DrawInstanceDesignator(entity, &placement, action);
    if (texts) DrawInstanceAttributes(entity, &placement, action);
    DrawDefinitionGraphics(entity, &placement, param, mode, action, result);
  }
  DrawInstancePads(entity, &placement, param, mode, action, result);
  w->ViewFlags = savedView;
  return 1;
}

// ---- Nearest pad, deleting and moving graphics ---------------------------------------------------------

void ResetNearestPad() {
  ReleaseTower(&NearestPadResult.instance);
  NearestPadResult = NearestPad{DBL_MAX, nullptr, 0, {0, 0}};
}

namespace {

// A pad at its stack's origin under the transform: kept when strictly nearer
// the cursor than the best so far.
void ConsiderPad(const Tower* stack, const pl3::Transform& padTransform, const Tower* instance, std::uint32_t xref,
                 const Tower* netSource) {
  const CurrentWindowData& w = *Window();
  pl3::Point origin{0, 0};
  if (const std::uint8_t* o = ChildPayloadOfAtLeast(stack, Type_Origin, 8)) origin = {ReadI32(o, 0), ReadI32(o, 4)};
  pl3::TransformSignedPoint(&padTransform, origin.x, origin.y);
  // The coordinates are taken as unsigned and subtracted in 64 bits, so the difference cannot
  // wrap: 10 less 30 gives -20 and so 20, where 32-bit unsigned arithmetic would give 4294967276.
  const double dx = std::fabs(static_cast<double>(static_cast<std::int64_t>(static_cast<std::uint32_t>(origin.x)) -
                                                  static_cast<std::uint32_t>(w.Cursor.x)));
  const double dy = std::fabs(static_cast<double>(static_cast<std::int64_t>(static_cast<std::uint32_t>(origin.y)) -
                                                  static_cast<std::uint32_t>(w.Cursor.y)));
  // The sum of both differences, not the straight line, scaled by the zoom: 30 across and 20 down
  // at zoom 10 give 5. A zoom of 0 is taken as 1 to avoid dividing by zero.
  const double distance = (dx + dy) / (w.Zoom ? w.Zoom : 1);
  if (!(distance < NearestPadResult.distance)) return;
  ReleaseTower(&NearestPadResult.instance);
  NearestPadResult.distance = distance;
  // A copy is kept because the tower passed in belongs to the caller, and FindNearestPadAction
  // releases its own right after this call. Windows of other kinds than the board editor keep
  // null.
  NearestPadResult.instance = instance && w.editorKind == kEditorPcb ? DuplicateTower(instance) : nullptr;
  NearestPadResult.xref = xref;
  NearestPadResult.netIds[0] = GetEntityNetId(netSource, kNetIdFirst);
  NearestPadResult.netIds[1] = GetEntityNetId(netSource, kNetIdSecond);
}

}  // namespace

// Measures pads reached in two ways: a Type_PadStackInfo, standing alone or inside a symbol's
// definition, and a Type_PadStackInstanceInfo, the placed pad of a symbol. Symbols are only passed
// through. The result is left in NearestPadResult, and the return value does not tell whether a
// pad became the nearest.
std::int32_t FindNearestPadAction(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t,
                                  std::uint8_t action, std::int32_t*) {
  if (!Window() || !TowerEntity(entity)) return 0;
  const pl3::Transform& walk = transform ? *transform : pl3::kIdentityTransform;
  switch (CodeOf(entity)) {
    case Type_SymbolInstance: {
      pl3::Transform placement;
      GetTransform(&placement, entity, &walk);
      Tower* info = OpenChildTower(entity, Type_SymbolInstanceInfo);
      Tower* const savedParent = Window()->WalkParent;
      // Pads found in the definition cannot tell which placed symbol they were reached from, so
      // the symbol is left here for the Type_PadStackInfo case to pick up. The former parent is
      // put back for symbols met later.
      Window()->WalkParent = entity;
      const std::int32_t value = info ? ProcessFoundSymbolInstanceInfo(action, info, &placement, param) : 0;
      Window()->WalkParent = savedParent;
      ReleaseTower(&info);
      return value;
    }
    case Type_PadStackInfo: {
      const std::uint8_t* info = PayloadOfAtLeast(TowerEntity(entity), 8);
      Tower* stack = info ? GetPadStackDef(entity) : nullptr;
      if (stack) {
        pl3::Transform padTransform;
        GetTransform(&padTransform, entity, &walk);
        ConsiderPad(stack, padTransform, Window()->WalkParent, ReadU32(info, 4), entity);
      }
      ReleaseTower(&stack);
      return 1;
    }
    case Type_PadStackInstanceInfo: {
      const std::uint8_t* info = PayloadOfAtLeast(TowerEntity(entity), 8);
      Tower* pad = info ? FindDefinitionPadStackInstance(entity) : nullptr;
      Tower* stack = pad ? GetPadStackDef(pad) : nullptr;
      if (stack) {
        Tower* instance = GetEnclosingTower(entity, Type_SymbolInstance);
        pl3::Transform placement, padTransform;
        GetTransform(&placement, instance, &walk);
        // Two steps are needed, since the pad's position is relative to its symbol: a pad at (5,
        // 0) in an unturned symbol placed at (100, 50) is measured at (105, 50).
        GetTransform(&padTransform, pad, &placement);
        ConsiderPad(stack, padTransform, instance, ReadU32(info, 4), entity);
        ReleaseTower(&instance);
      }
      ReleaseTower(&stack);
      ReleaseTower(&pad);
      return 1;
    }
    default:
      return 0;
  }
}

namespace {

bool IsDeletableGraphic(std::uint16_t t) {
  return (t >= 1 && t <= 6) || (t >= 8 && t <= 10) || (t >= 37 && t <= 39) || (t >= 41 && t <= 47);
}
// Narrower than the set for deleting: types 41 to 47 can be deleted, but their layer is not
// changed here. Both sets leave out 7.
bool IsMovableGraphic(std::uint16_t t) { return (t >= 1 && t <= 6) || (t >= 8 && t <= 10) || (t >= 37 && t <= 39); }

// The descent of the delete and move actions into placed symbols and pads.
std::int32_t Descend(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t mode,
                     std::uint8_t action) {
  // Types that are neither graphics nor one of these containers return 0 and stay untouched, so
  // texts and other records survive a delete or a layer move.
  switch (CodeOf(entity)) {
    case Type_SymbolInstance: return WalkChildren(transform, entity, param, mode, action);
    case Type_PadStackLayerInfo: return DrawPadStackLayer(param, entity, transform, action, mode);
    case Type_SymbolInstanceInfo: return ProcessFoundSymbolInstanceInfo(action, entity, transform, param);
    case Type_PadStackInfo: return ProcessFoundPadStackInfo(param, entity, transform, action, mode);
    default: return 0;
  }
}

}  // namespace

std::int32_t DeleteGraphicsAction(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t mode,
                                  std::uint8_t action, std::int32_t*) {
  if (!TowerEntity(entity)) return 0;
  if (!IsDeletableGraphic(CodeOf(entity))) return Descend(transform, entity, param, mode, action);
  CurrentWindowData* w = Window();
  // The list must not keep items of what goes.
  if (w && w->editorKind == kEditorPcb && w->Display) {
    // Done while the entity still exists, because the list is searched by its tower. The returned
    // pointer must be stored, since the head of the list may be among the items removed.
    w->Display = RemoveFromDisplayList(w->Display, entity);
  }
  DeleteEntity(entity);
  return 1;
}

std::int32_t MoveLayerAction(const pl3::Transform* transform, Tower* entity, void* param, std::uint8_t mode,
                             std::uint8_t action, std::int32_t*) {
  Entity* e = TowerEntity(entity);
  if (!e) return 0;
  if (!IsMovableGraphic(e->typeCode)) return Descend(transform, entity, param, mode, action);
  // Byte 0 of the payload is the layer. With a source of 3 and a target of 5, a line on layer 3
  // moves to 5 and returns 1, while one on layer 4 is left alone and returns 0. An empty payload
  // has no layer byte and also gives 0.
  if (e->payloadSize < 1 || EntityPayload(e)[0] != WalkSourceLayer) return 0;
  EntityPayload(e)[0] = WalkTargetLayer;
  return 1;
}

// Must run before a walk that is to use these handlers. All slots take the same six parameters,
// which is why some functions are registered through a Slot wrapper that drops or reorders them.
// FindNearestPadAction is not among them and has to be passed to a walk by other means.
void RegisterDrawWalkHandlers() {
  WalkHandlers.drawWalkedEntity = &DrawWalkedEntity;
  WalkHandlers.walkContainerEntity = &WalkContainerEntity;
  WalkHandlers.drawPl2Symbol = &DrawPl2SymbolSlot;
  WalkHandlers.padStackInstanceInfo = &WalkPlacedPadSlot;
  WalkHandlers.padStackInfo = &WalkPadStackInfoSlot;
  WalkHandlers.deleteWalkedEntity = &DeleteGraphicsAction;
  WalkHandlers.changeWalkedLayer = &MoveLayerAction;
}
