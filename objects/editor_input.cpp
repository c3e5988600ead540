/*
 * Carries out the small input steps of an editor window: placing a rectangle or spiral, ending a
 * pick, toggling designators and following a changed selection. The state lives in
 * CurrentWindowData, which some functions receive as a parameter and others take from
 * ActiveWindowData, doing nothing when that is null. Placing steps snap the point, draw the XOR
 * ghost to erase it, change the record in hand and draw the ghost again, so each change must sit
 * between two matching draws. EditMode links the steps: a click advances it, GhostSelectionAndMode
 * chooses the ghost from it, and finishing returns it to idle.
 */
#include "objects/editor_input.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "edit/window_data.h"
#include "objects/editor_modes.h"
#include "objects/editor_seams.h"
#include "objects/graphic_records.h"
#include "objects/selection_menus.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "platform/user_constants.h"
#include "store/tower.h"

std::uint8_t CtrlKeyHeld = 0;

namespace {

void ResetEditorInput() { CtrlKeyHeld = 0; }
// The constant exists for its initialiser, which registers the reset during static initialisation.
const bool gRegistered = pl3::RegisterGlobalReset(&ResetEditorInput);

// Changes only the mode fields and the status bar. Callers deal with the ghost, the record in hand
// and the picked item themselves before they come here.
void ReturnToIdle(void* window, CurrentWindowData& state) {
  state.EditMode = Mode_Idle;
  state.SubMode = 0;
  UpdateStatusBar(window);
}

// Grows box by other; the empty box {-1, -1, 0, 0} is neutral because the
// corners compare as unsigned.
void JoinBox(pl3::Box& box, const pl3::Box& other) {
  // As unsigned, -1 is 4294967295, so any other minimum is lower, and 0 is the lowest maximum.
  // Joining {100, 200, 300, 400} to the empty box therefore gives exactly that box, and joining
  // the empty box to it changes nothing.
  auto lower = [](std::int32_t a, std::int32_t b) { return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b); };
  if (lower(other.xmin, box.xmin)) box.xmin = other.xmin;
  if (lower(other.ymin, box.ymin)) box.ymin = other.ymin;
  if (lower(box.xmax, other.xmax)) box.xmax = other.xmax;
  if (lower(box.ymax, other.ymax)) box.ymax = other.ymax;
}

void GhostRecord(void* window, const EntityRecord& record) {
  GhostEntityData(window, record.header.recordType, record.payload, 0, &record.header.transform);
}

bool SamePoint(pl3::Point a, pl3::Point b) { return a.x == b.x && a.y == b.y; }

pl3::Point Snapped(pl3::Point p) {
  SnapXY(&p.x, &p.y, 0);
  return p;
}

// The centre is stored apart from the corners, so it has to move by the same offset or the two
// would disagree.
void ShiftRectangle(pl3::RectangleLayout& r, std::int32_t dx, std::int32_t dy) {
  for (pl3::Point& c : r.corners) {
    c.x += dx;
    c.y += dy;
  }
  r.centreX += dx;
  r.centreY += dy;
}

// Moves the rectangle in hand so that its first corner lies on the point;
// false when it was already there.
bool PlaceFirstCorner(void* window, EntityRecord& record, pl3::Point point) {
  auto& rect = record.as<RectanglePayload>().rect;
  // Without a move both draws are skipped, so the ghost on screen stays as it is.
  if (SamePoint(rect.corners[0], point)) return false;
  GhostRecord(window, record);
  // Both offsets are computed from corner 0 before the call starts moving it. With corner 0 at
  // (100, 100) and the point at (150, 80), every corner and the centre shift by (50, -20).
  ShiftRectangle(rect, point.x - rect.corners[0].x, point.y - rect.corners[0].y);
  GhostRecord(window, record);
  return true;
}

// Works in doubles because the difference of two 32-bit coordinates, and still more its square,
// can overflow an integer. The root is truncated: (0, 0) to (300, 400) gives 500, (0, 0) to (1, 1)
// gives 1.
std::int32_t DistanceBetween(pl3::Point a, pl3::Point b) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  return static_cast<std::int32_t>(std::sqrt(dx * dx + dy * dy));
}

// The selection's primaries: how many, their common type (0xFFFF when mixed)
// and the first of them.
struct Primaries {
  int count = 0;
  std::uint16_t type = 0xFFFF;
  const SelectionInfo* first = nullptr;
};

// Each primary is compared with the first one, and records without the primary flag are ignored.
// Two primaries of one type and a third of another give count 3 and type 0xFFFF, with first still
// on the first primary. An empty list leaves count 0 and first null.
Primaries CollectPrimaries(const SelectionInfo* list) {
  Primaries p;
  bool mixed = false;
  for (const SelectionInfo* s = list; s; s = s->next) {
    if (!(s->flags & kSelectionPrimary)) continue;
    const std::uint16_t type = ItemTypeCode(SelectionItem(*s));
    if (p.count++ == 0) {
      p.first = s;
      p.type = type;
    } else if (type != p.type) {
      mixed = true;
    }
  }
  if (mixed) p.type = 0xFFFF;
  return p;
}

std::uint32_t SelectionMenuKind(const Primaries& p) {
  if (p.count == 0 || p.type == 0xFFFF) return kMixedSelectionMenuKind;
  // The item itself is passed only for a single primary; several of one type get a kind from the
  // type code alone.
  return GetSelectionMenuKind(p.type, p.count == 1 ? SelectionItem(*p.first) : nullptr);
}

}  // namespace

std::uint32_t GetSelectionListMenuKind(const SelectionInfo* list) { return SelectionMenuKind(CollectPrimaries(list)); }

namespace {

// Covers every record whose box can be found, primary or not. If there is none, the result is
// still the empty box, which JoinBox treats as neutral.
pl3::Box SelectionBox(const SelectionInfo* list) {
  pl3::Box box{-1, -1, 0, 0};
  for (const SelectionInfo* s = list; s; s = s->next) {
    pl3::Box item{-1, -1, 0, 0};
    if (const Tower* t = SelectionItem(*s); t && GetItemBox(t, &item)) JoinBox(box, item);
  }
  return box;
}

std::uint16_t* FirstDesignatorDisplayWord(const Tower* instance) {
  Tower* group = OpenChildTower(instance, Type_Designator);
  Tower* copy = group ? OpenChildTower(group, Type_DesignatorData) : nullptr;
  auto* info = copy ? static_cast<std::uint8_t*>(GetEntityData(copy, Type_DesignatorInfo)) : nullptr;
  ReleaseTower(&copy);
  ReleaseTower(&group);
  // The pointer leads into the entity's data and is used after both Towers are released, so it
  // relies on that data outliving them.
  return info ? reinterpret_cast<std::uint16_t*>(info + 2) : nullptr;  // the display word at bytes 2-3
}

ModeGhost GhostOfMode(std::uint8_t mode, bool* none) {
  *none = false;
  switch (mode) {
    case Mode_NewSymbol: case Mode_EditSymbol: case Mode_AddNewShape: case Mode_PlaceShape:
      return ModeGhost::Insertion;
    case Mode_PlaceDesignator: case Mode_PlaceAttributeLocator:
      return ModeGhost::Designator;
    case Mode_MoveOrigin: case Mode_SetBlockOrigin:
      return ModeGhost::OriginMarker;
    case Mode_NewPin:
      return ModeGhost::Locator;
    case Mode_EditSelection: case Mode_AddNewPad: case Mode_AddNewSymbol:
      return ModeGhost::Selection;
    case Mode_PlacePadName: case Mode_MovePadName:
      return ModeGhost::PadName;
    case Mode_Idle:
      *none = true;
      // The Item value is only a filler here; the caller must test none first, which tells idle
      // from the unlisted modes that really draw an item ghost.
      return ModeGhost::Item;
    default:
      return ModeGhost::Item;
  }
}

}  // namespace

const Tower* SelectionItem(const SelectionInfo& record) {
  return record.workingCopy ? record.workingCopy : record.original;
}

std::uint16_t ItemTypeCode(const Tower* item) {
  const Entity* e = item ? TowerEntity(item) : nullptr;
  return e ? e->typeCode : 0xFFFF;
}

void WarningBeep() { MessageBeep(MB_ICONEXCLAMATION); }

void EditorKeyUp(void* window, std::uint32_t key) {
  if (key == static_cast<std::uint32_t>(VK_SHIFT))
    EndSelectionDragFeedback(window);
  else if (key == static_cast<std::uint32_t>(VK_CONTROL))
    CtrlKeyHeld = 0;
}

void EndSelectionDragFeedback(void* window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  // A set feedback flag uses up this release: it is cleared, and the mode and ghost stay
  // untouched.
  if (w->StateFlags & kStateDragFeedback) {
    w->StateFlags &= ~kStateDragFeedback;
    return;
  }
  if (w->EditMode != Mode_EditSelection && w->EditMode != Mode_AddNewPad) return;
  if (!w->SelectionList) {
    w->ShiftGhostShown = 0;
    ReturnToIdle(window, *w);
    return;
  }
  // The ghost shown while Shift was held was drawn without the angle assist;
  // the one the mouse moves again takes it. Without a Shift ghost (Shift
  // pressed while the view had not the keyboard) the ghost stays as it is.
  if (!w->ShiftGhostShown) return;
  // This draw must come while ShiftGhostShown is still set, so that it repeats the lines drawn
  // without the assist and erases them. Clearing the flag first would leave the old ghost on
  // screen.
  GhostSelectionAndMode(window, w->PendingRecord);
  w->ShiftGhostShown = 0;
  GhostSelectionAndMode(window, w->PendingRecord);
}

void SetRectangleFirstCorner(void* window, CurrentWindowData& state, pl3::Point point) {
  if (!state.PendingRecord) return;
  PlaceFirstCorner(window, *state.PendingRecord, Snapped(point));
  // The mode changes even when the rectangle already lay on the point and nothing was redrawn.
  state.EditMode = Mode_RectangleFirstCorner;
}

void MoveRectangleFirstCorner(void* window, CurrentWindowData& state, pl3::Point point) {
  if (state.PendingRecord) PlaceFirstCorner(window, *state.PendingRecord, Snapped(point));
}

void MoveRectangleOppositeCorner(void* window, CurrentWindowData& state, pl3::Point point) {
  EntityRecord* record = state.PendingRecord;
  if (!record) return;
  point = Snapped(point);
  auto& rect = record->as<RectanglePayload>().rect;
  if (SamePoint(rect.corners[2], point)) return;
  GhostRecord(window, *record);
  const pl3::Point first = rect.corners[0];
  // Corners run round the rectangle, with 0 fixed and 2 opposite. From (100, 100) to the point
  // (300, 200), corner 1 is (300, 100), corner 3 is (100, 200) and the centre is (200, 150).
  rect.corners[1] = {point.x, first.y};
  rect.corners[2] = point;
  rect.corners[3] = {first.x, point.y};
  // The sum is taken in 64 bits because two large coordinates, such as 2000000000 each, exceed the
  // 32-bit range before the halving.
  rect.centreX = static_cast<std::int32_t>((std::int64_t{first.x} + point.x) / 2);
  rect.centreY = static_cast<std::int32_t>((std::int64_t{first.y} + point.y) / 2);
  GhostRecord(window, *record);
}

void SpiralPlacementStep(void* window, CurrentWindowData& state, pl3::Point point) {
  EntityRecord* record = state.PendingRecord;
  const std::uint8_t mode = state.EditMode;
  const bool known = mode == Mode_AddNewSpiral || mode == Mode_SetSpiralStartPoint || mode == Mode_SetSpiralPitch;
  if (!record || !known) {
    WarningBeep();
    return;
  }
  auto& spiral = record->as<SpiralPayload>();
  // Tests the pitch already in the record, not the one this click would set. It comes before the
  // first DrawSpiral, so a refusal leaves the ghost intact.
  if (mode == Mode_SetSpiralPitch && spiral.pitch == 0) {
    WarningBeep();
    return;
  }
  point = Snapped(point);
  DrawSpiral(window, record);
  if (mode == Mode_AddNewSpiral) {
    spiral.centre = point;
    state.EditMode = Mode_SetSpiralStartPoint;
  } else if (mode == Mode_SetSpiralStartPoint) {
    spiral.start = point;
    state.EditMode = Mode_SetSpiralPitch;
  } else {
    spiral.pitch = DistanceBetween(spiral.start, point);
    state.EditMode = Mode_SetSpiralEndPoint;
  }
  DrawSpiral(window, record);
}

void FinishSpiral(void* window, CurrentWindowData& state) {
  EntityRecord* record = state.PendingRecord;
  if (record) {
    // The sweep must exceed the quadrant number: with quadrant 2, a sweep of 2 is refused and 3 is
    // accepted. A refusal keeps the record and the mode, so the user can go on.
    if (GetArcSweepQuadrants(record) <= GetArcQuadrant(record)) {
      WarningBeep();
      return;
    }
    DrawSpiral(window, record);
    Tower* stored = InsertEntityWithUndo(record, state.design);
    if (!stored) {
      // Nothing was stored: the spiral stays in hand, its ghost back on screen.
      DrawSpiral(window, record);
      return;
    }
    ReleaseTower(&stored);
    // Takes ownership so that the record is deleted at the end of this block, while PendingRecord
    // is cleared to leave no pointer to it.
    std::unique_ptr<EntityRecord> freed(record);
    state.PendingRecord = nullptr;
  } else {
    MessageBox(nullptr, "Error : Attempt to delete non-existent graphic.", "Delete Graphic Error.",
               MB_OK | MB_ICONEXCLAMATION);
  }
  state.InsertionTypeCode = 0;  // the spiral is no longer being inserted
  SetSelectionAndOptionsMenus(0);
  SetEditCursor(0);
  ReturnToIdle(window, state);
}

void EndItemPick(void* window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  if (Entity* picked = w->Selection ? TowerEntity(w->Selection) : nullptr) {
    // The mark is cleared before the redraw, so that the item is repainted unselected.
    picked->flags &= static_cast<std::uint16_t>(~kEntitySelected);
    pl3::Box box{-1, -1, 0, 0};
    if (GetItemBox(w->Selection, &box)) RedrawViewRect(window, &box, 1);
  }
  ReleaseTower(&w->Selection);
  ReturnToIdle(window, *w);
}

void ToggleDesignatorVisibility(void* window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  const Primaries primaries = CollectPrimaries(w->SelectionList);
  if (primaries.count == 0 || primaries.type != Type_SymbolInstance) return;
  for (const SelectionInfo* s = w->SelectionList; s; s = s->next) {
    if (!(s->flags & kSelectionPrimary) || !s->workingCopy) continue;
    // Each designator flips on its own, so in a mixed selection the hidden ones appear and the
    // shown ones vanish. Only working copies are changed.
    if (std::uint16_t* display = FirstDesignatorDisplayWord(s->workingCopy)) *display ^= kDesignatorHidden;
  }
  RedrawView(window);
}

namespace {

// A pad name (42), or a designator or attribute copy of a placed symbol (33,
// 110), just taken up is in hand, not in the selection: it stays on the
// cursor until a click puts it down or Escape drops it.
bool TakenUpInHand(const CurrentWindowData& w) {
  switch (w.EditMode) {
    case Mode_MovePadName: return w.PadLabelInHand != nullptr;
    case Mode_PlaceDesignator: case Mode_PlaceAttributeLocator: return w.TemporaryEntity != nullptr;
    default: return false;
  }
}

}  // namespace

void UpdateAfterSelectionChange(void* window, const pl3::Box* box, int redraw) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  if (w->SelectionList) {
    w->EditMode = Mode_EditSelection;
    const Primaries primaries = CollectPrimaries(w->SelectionList);
    // An origin already kept is not replaced, so later selection changes leave the block origin
    // alone. The point comes from malloc and must be released with free.
    if (!w->OriginalBlockOrigin && primaries.first) {
      auto* origin = static_cast<pl3::Point*>(std::malloc(sizeof(pl3::Point)));
      if (origin) {
        *origin = primaries.first->currentPoint;
        w->OriginalBlockOrigin = origin;
        w->BlockOrigin = *origin;
      }
    }
    SetSelectionAndOptionsMenus(SelectionMenuKind(primaries));
    UpdateStatusBar(window);
    if (redraw) {
      pl3::Box area = SelectionBox(w->SelectionList);
      if (box) JoinBox(area, *box);
      RedrawViewRect(window, &area, 1);
    }
  } else if (!TakenUpInHand(*w)) {
    w->EditMode = Mode_Idle;
    w->SubMode = 0;
  }
  // The status bar follows: nothing selected, or the name in hand.
  if (!w->SelectionList) UpdateStatusBar(window);
  // Sent whether or not anything is selected, and only after the mode is settled, because
  // SendMessage runs the handler before it returns.
  SendMessage(static_cast<HWND>(window), WM_COMMAND, kRefreshSelectionToolsCommand, 0);
}

void GhostSelectionAndMode(void* window, const EntityRecord* item) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !window || w->Window != window) return;
  // The drag rectangles depend on DragFlags alone, so they are drawn even in idle mode, before the
  // return below.
  if (w->DragFlags & kDragActive) DrawModeGhost(window, ModeGhost::DragRectangle, item);
  if (w->DragFlags & kDragPrintZone) DrawModeGhost(window, ModeGhost::SecondDragRectangle, item);
  bool none = false;
  const ModeGhost ghost = GhostOfMode(w->EditMode, &none);
  if (none) return;
  if (ghost == ModeGhost::Selection && w->ShiftGhostShown) {
    // Held by Shift: the ghost without any angle assist.
    const std::uint8_t assist = w->AngleAssist, selectionAssist = w->SelectionAngleAssist;
    // The assists are switched off in the shared window state just for this draw and then
    // restored. The erasing call must find ShiftGhostShown unchanged to repeat the same lines.
    w->AngleAssist = w->SelectionAngleAssist = 0;
    DrawModeGhost(window, ghost, item);
    w->AngleAssist = assist;
    w->SelectionAngleAssist = selectionAssist;
    return;
  }
  const bool plainItem = ghost == ModeGhost::Item && w->EditMode != Mode_Measure && w->EditMode != Mode_EditNet &&
                         w->EditMode != Mode_PlaceMacroBlock;
  if (!plainItem || !w->Selection) {
    DrawModeGhost(window, ghost, item);
    return;
  }
  const std::uint8_t assist = w->AngleAssist;
  // Only AngleAssist is suspended for a plain item ghost with a picked item; SelectionAngleAssist
  // keeps its value.
  w->AngleAssist = 0;
  DrawModeGhost(window, ghost, item);
  w->AngleAssist = assist;
}
