/*
 * Applies one numbered action to the child entities below a Tower. PerformTowerActionRecursive
 * runs the search loop, drops entities by selection and type word, then passes each survivor to
 * WalkEntity, which applies the tests of its type code and either walks its children or calls
 * DispatchWalkedEntity to pick the action's handler. Nested walks come back through the same loop,
 * so place, highlighting and current entity travel in globals (WalkStateFlags, the window's
 * WalkFlags, g_raster.currentEntity) that a walk saves on entry and puts back on exit. A handler
 * may delete the entity it is given; the loop resumes from links noted beforehand.
 */
#include "objects/walker.h"

#include <cstring>

#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "objects/design_helpers.h"
#include "objects/graphic_records.h"
#include "objects/item_layers.h"
#include "objects/locator_dispatch.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/walker_actions.h"
#include "store/tower.h"

namespace {

std::uint32_t WindowKind() { return ActiveWindowData ? ActiveWindowData->editorKind : 0; }
// Without an active window no view flag is set, so SkippedBySelection then passes over selected
// entities and lets the others through.
std::uint32_t FilterWordA() { return ActiveWindowData ? ActiveWindowData->ViewFlags : 0; }

// The bound keeps a large code from reading past the table: 999 is the last code with a word, and
// 1000 or more reads as 0, so the loop skips it as unwanted.
std::uint16_t TypeFlagsOf(std::uint16_t code) { return code < kWalkTypeCount ? WalkTypeFlags[code] : 0; }

// A code accepted here is settled in the first block of WalkEntity and never reaches its switch.
bool IsWalkedGraphic(std::uint16_t code) {
  return (code >= 1 && code <= 11) || code == 23 || code == 24 || code == 28 || code == 29 ||
         (code >= 35 && code <= 37) || (code >= 41 && code <= 47) || code == 49;
}

bool IsSchematicKind(std::uint32_t kind) { return kind == kEditorSchematicSymbol || kind == kEditorSchematic; }

bool PassesBoxTest(Tower* entity, const pl3::Transform* transform, void* param) {
  if (!WalkHandlers.testBoundingBox) return true;
  return WalkHandlers.testBoundingBox(entity, transform, static_cast<const pl3::Box*>(param)) != 0;
}

// Bit 3 of the type word: the item's layer must be of kind 2, 5, 6, 7 or 11.
bool PassesLayerKind(const Entity* e) {
  if (!(TypeFlagsOf(e->typeCode) & kWalkTypeLayerKind)) return true;
  // The first payload byte is the index into the window's layer table, so an item with an empty
  // payload, or a walk with no window, fails the test rather than passing it.
  if (!ActiveWindowData || e->payloadSize < 1) return false;
  const std::uint16_t kind = ActiveWindowData->layerTable.layers[EntityPayload(e)[0]].kind;
  return kind == 2 || kind == 5 || kind == 6 || kind == 7 || kind == 11;
}

// The texts a placed schematic symbol carries copies of as its own (its
// designator, value, user attributes and global nets): walked through the
// symbol's link into its definition, the definition's are not drawn or hit
// a second time where the symbol's own stand, nor left standing there when
// the symbol's own are moved.
bool IsCopiedToPlacedSymbols(Entity* e) {
  const auto* locator = reinterpret_cast<const LocatorPayload*>(PayloadOfAtLeast(e, sizeof(LocatorPayload)));
  if (!locator) return false;
  switch (locator->kind) {
    case kLocatorDesignator: case kLocatorValue: case kLocatorUserAttribute: case kLocatorDisplayGlobalNets:
      return true;
    default:
      return false;
  }
}

bool InSelectionList(const Entity* e) {
  if (!ActiveWindowData) return false;
  for (const SelectionInfo* s = ActiveWindowData->SelectionList; s; s = s->next) {
    // Either Tower of a list entry counts, so an entity matches both as the original and as the
    // working copy.
    if ((s->original && TowerEntity(s->original) == e) || (s->workingCopy && TowerEntity(s->workingCopy) == e)) {
      return true;
    }
  }
  return false;
}

// Step 4: the selection filters. True when the entity is passed over.
bool SkippedBySelection(const Entity* e) {
  const std::uint32_t wordA = FilterWordA();
  if (!(wordA & kViewSelectionListOnly)) {
    // An unselected entity always goes on from here. A selected one goes on if the window asks for
    // selected entities and the entity is not marked kEntitySelectedPart.
    if (!(e->flags & kEntitySelected)) return false;
    return !((wordA & kViewIncludeSelected) && !(e->flags & kEntitySelectedPart));
  }
  if (ActiveWindowData && ActiveWindowData->SelectionListUnrestricted) return false;
  return !InSelectionList(e);
}

bool PathHasCode(const Tower* t, std::uint16_t code) {
  for (int k = 0; k <= t->lastLevel; ++k) {
    if (t->levels[k].typeCode == code) return true;
  }
  return false;
}

// Walks the children of the entity the walking Tower stands on.
std::int32_t WalkChildren(const pl3::Transform* transform, const Tower* walking, void* param, std::uint8_t mode,
                          std::uint8_t action, std::int32_t result) {
  // The children need one more level. With the Tower already at its deepest, the result goes back
  // unchanged instead of indexing past the levels.
  if (walking->lastLevel + 1 >= kTowerMaxLevels) return result;
  // One level is added to a copy, so the child search runs below the current entity and the
  // caller's Tower keeps its place.
  Tower* below = DuplicateTowerToLevel(walking, static_cast<std::uint8_t>(walking->lastLevel + 1));
  result = PerformTowerActionRecursive(transform, below, param, mode, action, result, 1);
  FreeTower(below);
  return result;
}

// Next goes on to the following entity. SkipCode leaves the rest of the type group: through
// SkipToNextType, or, if the entity was deleted, by resuming at the next group.
enum class Step { Next, SkipCode };

// Makes `t` (as deep as `from`) stand on from's entities: every level fixed
// and positioned, as a Tower that names one item.
void StandOn(Tower* t, const Tower* from) {
  for (int k = 0; k <= from->lastLevel; ++k) {
    t->levels[k] = from->levels[k];
    // Overwriting the flags drops search bits such as kLevelAdvance copied from the walking Tower.
    // On the last level, kLevelPositioned is also the mark the loop reads after the handler to
    // learn whether the entity still exists.
    t->levels[k].flags = kLevelPositioned;
  }
  LastLevel(t).flags |= kLevelLast;
}

// Duplicating first gives the copy the depth StandOn relies on. The caller owns the new Tower.
Tower* NewStandingTower(const Tower* from) {
  Tower* t = DuplicateTower(from);
  StandOn(t, from);
  return t;
}

// Where the walk goes on after its entity was deleted: the entity's older
// sibling, else the first entity of the next group (both taken before the
// handler ran). The next search returns that entity without advancing.
struct ResumePoint {
  NodeRef older;
  NodeRef group;
  NodeRef nextGroup;
};

// Reads the entity's own next link, so it has to run while the entity still exists. With no group
// node, nextGroup is 0, which ends the walk once no older sibling is left.
ResumePoint ResumePointOf(const Tower* walking) {
  const TowerLevel& last = LastLevel(walking);
  const TypeGroup* group = NodeAt<TypeGroup>(last.group);
  return {NodeAt<Entity>(last.entity)->next, last.group, group ? group->next : 0};
}

// False when there is nothing left to walk.
bool ResumeAfterDelete(Tower* walking, const ResumePoint& at, bool skipCode) {
  TowerLevel& last = LastLevel(walking);
  // Say group 2 holds A then B, and group 4 follows with C. Deleting A resumes at B, and deleting
  // B, which has no older sibling, resumes at C. Deleting A with skipCode set also resumes at C.
  if (at.older && !skipCode) {
    last.entity = at.older;
    last.group = at.group;
  } else if (at.nextGroup) {
    const TypeGroup* group = NodeAt<TypeGroup>(at.nextGroup);
    last.group = at.nextGroup;
    // The type code has to change together with the group, or the level would name a code its
    // group does not hold.
    last.typeCode = group->typeCode;
    last.entity = group->firstChild;
  } else {
    return false;
  }
  // Clearing kLevelAdvance makes the next search return this very entity; left set, the search
  // would step over it. The loop sets the flag again once the entity has been returned.
  last.flags = static_cast<std::uint16_t>((last.flags | kLevelPositioned) & ~(kLevelAdvance | kLevelSkip));
  return true;
}

// Step 8: the per-code filters and the dispatch of one entity.
Step WalkEntity(const pl3::Transform* transform, Tower* walking, void* param, std::uint8_t mode,
                std::uint8_t action, std::int32_t* result) {
  Entity* e = TowerEntity(walking);
  const std::uint16_t code = e->typeCode;
  const std::uint32_t wordB = ActiveWindowData ? ActiveWindowData->WalkFlags : 0;
  const std::uint32_t kind = WindowKind();
  if (IsWalkedGraphic(code)) {
    if ((wordB & kWalkOnlyInSymbols) && !(WalkStateFlags & kWalkStateInSymbol)) return Step::SkipCode;
    if ((wordB & kWalkOnlyInPadStacks) && !(WalkStateFlags & kWalkStateInPadStack)) {
      const bool viaSizedHole = code == Type_Hole && e->payloadSize > 49 && (EntityPayload(e)[49] & 0x08);
      if (!viaSizedHole) return Step::SkipCode;
    }
    // Layer, layer kind and box depend on the single item, so a failure here moves on to the next
    // entity and keeps the group.
    if (!IsItemLayerEnabled(walking, action)) return Step::Next;
    if (!PassesLayerKind(e)) return Step::Next;
    if (!PassesBoxTest(walking, transform, param)) return Step::Next;
    DispatchWalkedEntity(transform, action, walking, param, mode, result);
    return Step::Next;
  }
  switch (code) {
    // A page is not dispatched itself. Its children are walked with the same mode and carry on the
    // running result.
    case Type_Page:
      *result = WalkChildren(transform, walking, param, mode, action, *result);
      return Step::Next;
    case Type_Centroid:
    case Type_BoardOutlineArc:
    case Type_BoardOutlineLine:
      // Neither the layer filter nor the box test applies to these three codes.
      DispatchWalkedEntity(transform, action, walking, param, mode, result);
      return Step::Next;
    case Type_Spiral:
    case Type_AngleDimensioner:
    case Type_Dimensioner:
      if (IsItemLayerEnabled(walking, action)) DispatchWalkedEntity(transform, action, walking, param, mode, result);
      return Step::Next;
    case Type_AttributeLocator:
      if (kind == kEditorSchematic) {
        // Dispatched ahead of the filters, so that a locator that is hidden or outside the box
        // loses its indexed size too. If it passes the filters and is dispatched again below, the
        // flag is already clear and adds 0 to the count.
        if (action == WalkAction_ClearIndexedSize) {
          DispatchWalkedEntity(transform, action, walking, param, mode, result);
        }
        // In a schematic window, a locator outside a symbol must be shown and pass the box test,
        // while one inside a symbol is dropped if the placed symbol carries its own copy. A symbol
        // window applies the box test alone, and other windows apply neither.
        if (!(WalkStateFlags & kWalkStateInSymbol)) {
          if (WalkHandlers.isLocatorShown && !WalkHandlers.isLocatorShown(walking)) return Step::Next;
          if (!PassesBoxTest(walking, transform, param)) return Step::Next;
        } else if (IsCopiedToPlacedSymbols(e)) {
          return Step::Next;
        }
      } else if (kind == kEditorSchematicSymbol) {
        if (!PassesBoxTest(walking, transform, param)) return Step::Next;
      }
      DispatchWalkedEntity(transform, action, walking, param, mode, result);
      return Step::Next;
    case 25:
    case 26:
    case 30:
    case 33:
    case Type_Datum:
    case Type_PadStackInstance:
    case Type_PadStackLayerInfo:
    case Type_InfoBoxHier:
      DispatchWalkedEntity(transform, action, walking, param, mode, result);
      return Step::Next;
    case Type_SchematicSymbol:
      // Set before the dispatch so that walks the handler starts below this entity see it. The
      // loop restores WalkStateFlags when WalkEntity returns, so siblings are not affected.
      WalkStateFlags |= kWalkStateInSymbol;
      DispatchWalkedEntity(transform, action, walking, param, mode, result);
      return Step::Next;
    case Type_SymbolInstance:
    case Type_Shape:
    case Type_SymbolInstanceInfo:
      if (!PassesBoxTest(walking, transform, param)) return Step::Next;
      if (code == Type_Shape) WalkStateFlags |= kWalkStateInShape;
      if (code == Type_SymbolInstanceInfo) WalkStateFlags |= kWalkStateInSymbol;
      DispatchWalkedEntity(transform, action, walking, param, mode, result);
      return Step::Next;
    case Type_PadStackInfo:
      // Pad-stack information counts only on a path that runs through a symbol definition;
      // elsewhere it is passed over for every action.
      if (PathHasCode(walking, Type_SymbolDefinition)) {
        DispatchWalkedEntity(transform, action, walking, param, mode, result);
      }
      return Step::Next;
    case Type_PadStackInstanceInfo:
      WalkStateFlags |= kWalkStateInPadStack;
      // The handler gets mode 0 whatever the walk's mode is. A walk run in mode 0 publishes its
      // own entities and does not stop on a zero result.
      DispatchWalkedEntity(transform, action, walking, param, 0, result);
      return Step::Next;
    case Type_Designator:
    case Type_DesignatorData:
    case Type_NetConflicts:
    case 309:
      if (DisplayOptions & kDisplayHideAttributes) return Step::Next;
      if (!PassesBoxTest(walking, transform, param)) return Step::Next;
      if (!IsItemLayerEnabled(walking, action)) return Step::Next;
      DispatchWalkedEntity(transform, action, walking, param, mode, result);
      return Step::Next;
    case Type_PadStackInstanceHier: {
      if (!PassesBoxTest(walking, transform, param)) return Step::Next;
      const std::uint8_t target = pl3::g_raster.spanTarget;
      // Mode 1 keeps the nested walk from publishing its children in g_raster.currentEntity, so a
      // nearest-hit or area pick sees the entity the outer walk published. The result starts at -1
      // because a walk with a nonzero mode stops at 0 for actions 8 and 15.
      const std::uint8_t hitMode = (target == pl3::kTargetNearestHit || target == pl3::kTargetAreaPick) ? 1 : 0;
      *result = WalkChildren(transform, walking, param, hitMode, action, -1);
      return Step::Next;
    }
    case Type_LabelHier:
      if (kind != kEditorPcbSymbol || action == WalkAction_ResolveSizes) return Step::Next;
      // The nested walk saves WalkFlags as it finds them, so the bit is cleared first to keep the
      // label's highlighting from passing to its children. The outer loop rebuilds the word for
      // the next entity.
      if (ActiveWindowData) ActiveWindowData->WalkFlags &= ~kWalkHighlighting;
      *result = WalkChildren(transform, walking, param, 0, action, -1);
      return Step::Next;
    case 163: {
      // This code bypasses DispatchWalkedEntity: action 18 takes one slot and every other action
      // the other. The returned value replaces the result and is not added to it.
      const WalkHandler handler =
          action == WalkAction_MarkUsedSizes ? WalkHandlers.walkContainerEntity : WalkHandlers.drawPl2Symbol;
      if (handler) *result = handler(transform, walking, param, mode, action, result);
      return Step::Next;
    }
    case Type_Label:
      // The display option hides labels outside symbols only; inside one they go on to the next
      // test.
      if ((DisplayOptions & kDisplayHideLabels) && !(WalkStateFlags & kWalkStateInSymbol)) return Step::Next;
      if (kind == kEditorPcbSymbol && !(ActiveWindowData && ActiveWindowData->ShowLabels)) return Step::Next;
      DispatchWalkedEntity(transform, action, walking, param, mode, result);
      return Step::Next;
    default:
      // A code with no case is skipped as a whole group, even if its type word marks it as wanted.
      return Step::SkipCode;
  }
}

}  // namespace

std::int32_t PerformTowerAction(const pl3::Transform* transform, const Tower* t, void* param, std::uint8_t mode,
                                std::uint8_t action, std::int32_t result) {
  Tower* children = GetAllChildrenTower(t);
  // With no children Tower there is nothing to walk, and the result comes back as it was given.
  if (!children) return result;
  result = PerformTowerActionRecursive(transform, children, param, mode, action, result, 1);
  ReleaseTower(&children);
  return result;
}

std::int32_t PerformTowerActionRecursive(const pl3::Transform* transform, const Tower* w, void* param,
                                         std::uint8_t mode, std::uint8_t action, std::int32_t result,
                                         std::uint8_t allChildren) {
  // The search moves the Tower along, so it works on a copy and the caller's stays where it was.
  Tower* walking = DuplicateTower(w);
  constexpr std::uint16_t kSearchFlags = kLevelMatch | kLevelAny | kLevelAdvance | kLevelPositioned | kLevelLast;
  for (int k = 0; k < walking->lastLevel; ++k) {
    // For all children the upper levels lose their search bits. Otherwise they are fixed on the
    // entities w stands on, which keeps the search in that one list.
    if (allChildren) {
      walking->levels[k].flags &= ~kSearchFlags;
    } else {
      walking->levels[k].flags |= kLevelPositioned;
    }
  }
  TowerLevel& last = LastLevel(walking);
  last.flags &= ~kSearchFlags;
  // With allChildren the last level gets Any, Advance and Last. Without it, Positioned takes the
  // place of Last, so the search starts from w's entity and advances past it.
  last.flags |= kLevelAny | kLevelAdvance | (allChildren ? kLevelLast : kLevelPositioned);

  // A handler or a nested walk may change these globals. They are saved here, before the first
  // entity, and put back after the loop.
  const std::uint8_t savedState = WalkStateFlags;
  const std::uint32_t savedWordB = ActiveWindowData ? ActiveWindowData->WalkFlags : 0;
  pl3::TowerRef callersEntity = pl3::g_raster.currentEntity;
  pl3::TowerRef published = nullptr;
  // Handlers get a Tower of their own on the entity: one that deletes the
  // entity through it leaves the walking Tower able to go on.
  Tower* handed = DuplicateTower(walking);
  bool resumed = false;

  while (Entity* e = FindNextEntity(walking)) {
    if (resumed) {
      // The entity after a deletion was returned without advancing. From here the search has to
      // advance again, or it would return the same entity for ever.
      LastLevel(walking).flags |= kLevelAdvance;
      resumed = false;
    }
    // Decided before the handler runs, because the handler may delete the entity. The walk ends at
    // the stop entity even if the filters pass over it.
    const bool isLast = (FilterWordA() & kViewStopAfterStopTower) && ActiveWindowData &&
                        ActiveWindowData->StopTower && TowerEntity(ActiveWindowData->StopTower) == e;
    if (!SkippedBySelection(e)) {
      if (ActiveWindowData) {
        // Starting from the saved word for each entity keeps one entity's highlighting off the
        // next. A nested walk saves the word with the bit set, so children of a highlighted entity
        // inherit it.
        ActiveWindowData->WalkFlags = savedWordB;
        if (e->flags & kEntityHighlighted) {
          ActiveWindowData->WalkFlags |= kWalkHighlighting;
          pl3::g_raster.fillValue = HighlightFillColour;
        }
      }
      if (!(TypeFlagsOf(e->typeCode) & kWalkTypeWanted)) {
        SkipToNextType(walking);
      } else {
        if (mode != 1) {
          // The Tower published for the previous entity is released before its replacement is
          // made. In mode 1 nothing is published and currentEntity stays as the caller set it.
          pl3::ReleaseTowerRef(published);
          published = NewStandingTower(walking);
          pl3::g_raster.currentEntity = published;
          pl3::g_raster.pickPending = 1;
        }
        // Taken just before the handler gets its chance to delete the entity; afterwards the links
        // could no longer be read from it.
        const ResumePoint resume = ResumePointOf(walking);
        StandOn(handed, walking);
        const Step step = WalkEntity(transform, handed, param, mode, action, &result);
        WalkStateFlags = savedState;
        // A handler that deletes through the handed Tower leaves its last level without
        // kLevelPositioned. The walking Tower still names the deleted entity and must be moved
        // before the next search.
        if (!(LastLevel(handed).flags & kLevelPositioned)) {
          if (!ResumeAfterDelete(walking, resume, step == Step::SkipCode)) break;
          resumed = true;
        } else if (step == Step::SkipCode) {
          SkipToNextType(walking);
        }
        // For these two actions a result of 0 ends a walk with a nonzero mode. The check also
        // follows a wanted entity that WalkEntity passed over, so a walk entered with 0 stops
        // after its first wanted entity.
        const bool stopsOnZero = action == 8 || action == WalkAction_MeasureClosest;
        if (stopsOnZero && mode != 0 && result == 0) break;
      }
    }
    if (isLast) break;
  }

  FreeTower(handed);
  FreeTower(walking);
  pl3::ReleaseTowerRef(published);
  // Until here currentEntity may still name this walk's published Tower, which has just been
  // released.
  pl3::g_raster.currentEntity = callersEntity;
  WalkStateFlags = savedState;
  if (ActiveWindowData) ActiveWindowData->WalkFlags = savedWordB;
  return result;
}

namespace {

// The actions whose handlers meet a symbol or pad stack by walking into its
// definition: drawing, insertion and ghost copies, picking and hit tests.
bool WalksIntoDefinition(std::uint8_t action) {
  switch (action) {
    case 0: case 1: case 8: case 10: case 15: case 17: case 21: case 22:
    case 24: case 27: case 30: case 32: case 33: case 37:
      return true;
    default:
      return false;
  }
}

// Null, for another code or an empty slot, sends the entity to the action's own handler: action 0
// on a pad-stack info with an empty padStackInfo slot goes to drawWalkedEntity.
WalkHandler DefinitionWalkOf(std::uint16_t code) {
  switch (code) {
    case Type_SymbolInstanceInfo: return WalkHandlers.symbolInstanceInfo;
    case Type_PadStackInfo: return WalkHandlers.padStackInfo;
    case Type_PadStackLayerInfo: return WalkHandlers.padStackLayer;
    case Type_PadStackInstanceInfo: return WalkHandlers.padStackInstanceInfo;
    default: return nullptr;
  }
}

}  // namespace

void DispatchWalkedEntity(const pl3::Transform* transform, std::uint8_t action, Tower* entity, void* param,
                          std::uint8_t mode, std::int32_t* result) {
  if (WalksIntoDefinition(action)) {
    if (const WalkHandler walk = DefinitionWalkOf(LastLevel(entity).typeCode)) {
      *result = walk(transform, entity, param, mode, action, result);
      return;
    }
  }
  // With add the value joins a running count: three items returning 1, 0 and 1 from a start of 0
  // give 2. Without it the last value stands. An empty slot leaves the result alone.
  const auto call = [&](WalkHandler handler, bool add) {
    if (!handler) return;
    const std::int32_t value = handler(transform, entity, param, mode, action, result);
    *result = add ? *result + value : value;
  };
  switch (action) {
    case 0:
    case 10:
    case 17:
    case 21:
    case 22:
    case 24:
    case 27:
    case 32:
    case 33:
    case 37:
      call(WalkHandlers.drawWalkedEntity, false);
      return;
    case 1:
    case 30:
      call(WalkHandlers.addEntityToInsertion, false);
      return;
    case 3:
      *result = OffsetWalkedItem(entity);
      return;
    case 4: {
      Entity* e = TowerEntity(entity);
      // With flags 0x05, set-mask 0x02 and keep-mask 0xFFFFFFFE, the OR gives 0x07 and the AND
      // 0x06. A bit that is set but not kept ends up clear.
      e->flags = static_cast<std::uint16_t>((e->flags | WalkFlagSetMask) & WalkFlagKeepMask);
      *result = 1;
      return;
    }
    case 6:
      call(WalkHandlers.extendBoxByEntity, false);
      // The handler's own value is overwritten: 1 records that an entity was offered to the box.
      if (WalkHandlers.extendBoxByEntity) *result = 1;
      return;
    case 11:
      call(WalkHandlers.changeWalkedLayer, true);
      return;
    case 12:
      call(WalkHandlers.deleteWalkedEntity, true);
      return;
    case 13:
      *result += ClearIndexedSizeFlag(entity);
      return;
    case 14:
      call(WalkHandlers.resolveItemSizes, true);
      return;
    case 15:
      if (WalkHandlers.measureClosestEntity) {
        // The return value is dropped; this handler reports by writing through result.
        WalkHandlers.measureClosestEntity(transform, entity, param, mode, action, result);
      }
      return;
    case 16:
      // The view filter can let selected entities through, and those must not be collected a
      // second time.
      if (TowerEntity(entity)->flags & kEntitySelected) return;
      call(IsSchematicKind(WindowKind()) ? WalkHandlers.addAttachedWiresToSelection
                                         : WalkHandlers.collectRubberbandEntity,
           true);
      return;
    case 18:
      *result += MarkUsedSizes(entity);
      return;
    case 26:
      MarkLayerPresence(entity, action);
      return;
    case 28:
      // For this action the caller's param has to be a JoinContext. Codes other than tracks are
      // ignored.
      if (LastLevel(entity).typeCode == Type_Track) CollectJoinableTrack(entity, static_cast<JoinContext*>(param));
      return;
    default:
      return;
  }
}

void ClearSelection() {
  if (WalkHandlers.freeWindowBlockList) WalkHandlers.freeWindowBlockList();
  CurrentWindowData* window = ActiveWindowData;
  if (!window) return;
  if (Entity* selected = TowerEntity(window->Selection)) {
    // The flags are cleared while the Selection Tower still leads to the entity; once it is
    // released there is no way to find it from here.
    selected->flags &= static_cast<std::uint16_t>(~(kEntitySelected | kEntitySelectedPart));
  }
  ReleaseTower(&window->Selection);
  if (window->TemporaryEntity) {
    // The temporary entity itself is deleted before its Tower is released, since the deletion goes
    // through that Tower.
    if (TowerEntity(window->TemporaryEntity)) DeleteEntity(window->TemporaryEntity);
    ReleaseTower(&window->TemporaryEntity);
  }
}
