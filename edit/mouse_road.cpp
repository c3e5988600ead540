/*
 * Routes mouse presses, moves and releases to the editing tools, by the edit mode of the active
 * window. A left press starts a rectangle or picks up text, a move refreshes the cursor and then
 * the mode's ghost, and a release picks what to do, directly or through the button action tables
 * that PerformMouseAction carries out. AcceptCurrentEdit commits the running edit, by the tool's
 * own commit or the general graphic record path. Rectangles and ghosts are toggles, so code that
 * moves or ends one has to toggle it off with the coordinates it was drawn with before changing
 * them.
 */
#include "edit/mouse_road.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "edit/edit_modes.h"
#include "edit/drag_frames.h"
#include "edit/stacked_pin_seams.h"
#include "edit/symbol_origin_seams.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "objects/cursor_zoom.h"
#include "objects/design_helpers.h"
#include "objects/design_walks.h"
#include "objects/editor_seams.h"
#include "objects/graphic_records.h"
#include "objects/polygon_entry.h"
#include "objects/polygon_entry_seams.h"
#include "objects/view_seams.h"
#include "platform/gdi.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/tower.h"

ButtonActionSet LeftButtonActions = {5, 4, 8, 250};
ButtonActionSet RightButtonActions = {1, 2, 9, 250};
std::uint8_t ButtonDownFlag = 0;
int DrawingDepth = 0;
std::uint8_t SuppressGhostUpdates = 0;

namespace {

// These values repeat the initialisers above, so a new default has to be changed in both places.
void ResetMouseRoad() {
  LeftButtonActions = {5, 4, 8, 250};
  RightButtonActions = {1, 2, 9, 250};
  ButtonDownFlag = 0;
  DrawingDepth = 0;
  SuppressGhostUpdates = 0;
}
const bool gRegistered = pl3::RegisterGlobalReset(&ResetMouseRoad);

constexpr std::uint8_t kGrabbedAddPolygonPoint = 5;
constexpr std::uint32_t kViewSnapOff = 0x400;
constexpr std::uint32_t kViewShiftGhosts = 0x2000;

void RunMouseAction(std::uint32_t action, HWND window, ButtonRecord* button, EntityRecord** slot);

// GetKeyState sets the top bit of its 16-bit result while the key is down, which makes the value
// negative.
bool ShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }
bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }
bool IsSelectionMode(std::uint8_t mode) { return mode == Mode_EditSelection || mode == Mode_AddNewPad; }
bool IsPolygonMode(std::uint8_t mode) { return mode == Mode_AddNewPolygon || mode == Mode_EditPolygon; }
// Polygons, planes, cut-outs, keepouts and outlines: what Accept Polygon
// finishes, being entered or the one item selected.
bool IsPolygonLikeType(std::uint16_t type) {
  return type == 4 || type == 8 || type == 9 || (type >= 41 && type <= 45) || type == 49;
}

// The selection's record count, and its first record.
int SelectionCount(const CurrentWindowData& b) {
  int n = 0;
  for (const SelectionInfo* s = b.SelectionList; s; s = s->next) ++n;
  return n;
}
bool FirstGrabsPolygonPoint(const CurrentWindowData& b) {
  return b.SelectionList && b.SelectionList->grabbedPart == kGrabbedAddPolygonPoint;
}
bool SingleGrabsPolygonPoint(const CurrentWindowData& b) { return SelectionCount(b) == 1 && FirstGrabsPolygonPoint(b); }

// The two corners may come in any order, and pixel axes need not run the way world axes do, so the
// minimum and maximum are taken after the conversion.
RECT ClientRect(const CurrentWindowData& b, pl3::Point a, pl3::Point c) {
  const POINT p = WorldToClientPixel(b, a);
  const POINT q = WorldToClientPixel(b, c);
  return RECT{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

// For commands that take a mouse record but should act at the window's cursor and not at the raw
// mouse point. Both world points are the same, so the record shows no movement.
MouseRecord AtCursor(const CurrentWindowData& b) {
  MouseRecord r{};
  r.hasWorldPoint = 1;
  r.world = b.Cursor;
  r.previousWorld = b.Cursor;
  return r;
}

// The cursor update of a mouse move: the world point of the mouse, kept in
// the area, and the cursor the tools snap.
void UpdateCursorFromMouse(HWND window, CurrentWindowData& b) {
  MouseRecord r{};
  r.hasWorldPoint = 1;
  // The message packs x in the low word and y in the high word, both signed. While the mouse is
  // captured it can lie left of or above the client area: a word of 0xFFFB has to become -5, not
  // 65531.
  r.mouseView = {static_cast<std::int16_t>(b.LastMouseLParam & 0xFFFF),
                 static_cast<std::int16_t>(b.LastMouseLParam >> 16)};
  r.view = b.MousePixel;
  r.world = b.MouseWorld;
  TrackMouseCursor(window, r);
  // The tracking call gets the record to work on, so its points are read back only afterwards.
  // Cursor is copied last, from DisplayedCursor, so that the tools work with the position the
  // window shows.
  b.MouseWorld = r.world;
  b.MousePixel = r.mouseView;
  b.Cursor = b.DisplayedCursor;
}

bool ForcesAssistOff(GhostKind kind) {
  return kind == GhostKind::PolygonEdge || kind == GhostKind::InsertionArray || kind == GhostKind::PadNameMoving;
}

// The modes whose accept row belongs to their tool.
bool CommitBelongsToTool(std::uint8_t m) {
  switch (m) {
    case 1: case 104: case 2: case 3: case 108: case 8: case 11: case 22: case 13: case 14: case 15: case 38:
    case 18: case 20: case 24: case 25: case 26: case 27: case 28: case 29: case 31: case 33: case 110:
    case 39: case 45: case 70: case 40: case 41: case 42: case 48: case 68: case 69: case 49: case 50: case 59:
    case 51: case 60: case 61: case 64: case 65: case 66: case 67: case 71: case 74: case 75: case 76: case 77:
    case 78: case 79: case 80: case 81: case 82: case 86: case 87: case 107: case 111: case 113:
      return true;
    default:
      return false;
  }
}

// Consulted in the default branch of DoLButtonUp. A mode that is neither listed here nor has a
// case there gets the left button's action for other modes.
bool IsPickingTool(std::uint8_t m) {
  switch (m) {
    case 43: case 47: case 44: case 52: case 53: case 54: case 72: case 88: case 90: case 91: case 92:
    case 93: case 94: case 95: case 96: case 97: case 99: case 100: case 101: case 106: case 112:
      return true;
    default:
      return false;
  }
}

// Selects, adds to the selection, or zooms after a drag (idle, 39 and 45).
void RectangleRule(HWND window, CurrentWindowData& b, ButtonRecord* button, EntityRecord** slot) {
  // The tolerance is tested before the rectangle is erased and before an action can change the
  // drag points.
  const bool dragged = DragBoxExceedsTolerance() != 0;
  if (b.DragFlags & kDragActive) {
    HDC dc = GetDC(window);
    ToggleDragRectangle(dc, b);
    ReleaseDC(window, dc);
  }
  const bool shift = ShiftHeld();
  // A plain click runs the configured action and Ctrl+Shift with a drag zooms. The rest selects: a
  // drag without Shift, a drag with Shift alone, and a Shift click. A click on a grabbed polygon
  // point uses the polygon action, although the window is not in a polygon mode.
  if (!shift && !dragged) {
    if (FirstGrabsPolygonPoint(b))
      PerformMouseAction(LeftButtonActions.polygonModes, window, button, slot);
    else
      PerformMouseAction(b.EditMode ? LeftButtonActions.otherModes : LeftButtonActions.idle, window, button, slot);
  } else if (shift && CtrlHeld() && dragged) {
    ZoomToDragRectangle(window);
  } else {
    DoSelect(window, button, slot);
  }
}

// The hand moved the text it carried beyond the drag tolerance.
bool HandCarried(const CurrentWindowData& b) {
  // The subtraction is done in 64 bits, since two 32-bit coordinates of opposite sign can lie
  // further apart than 32 bits hold. The larger axis is compared with the pixel tolerance times
  // the zoom, which makes it a world distance.
  const std::int64_t dx = std::llabs(static_cast<std::int64_t>(b.Cursor.x) - b.DragStart.x);
  const std::int64_t dy = std::llabs(static_cast<std::int64_t>(b.Cursor.y) - b.DragStart.y);
  return std::max(dx, dy) > std::int64_t{kDragTolerancePixels} * b.Zoom;
}

void StartMeasuring(HWND window, ButtonRecord* button) {
  BeginMeasure(window, button);
  ShowMeasuringTooltip(window);
  SetMeasureTool(window);
  UpdateStatusBar(window);
}

void FinishPrintZone(HWND window, CurrentWindowData& b) {
  if (!(b.DragFlags & kDragPrintZone)) return;
  HDC dc = GetDC(window);
  // The rectangle is erased while the zone still holds the corners it was drawn with.
  TogglePrintZoneRectangle(dc, b);
  ReleaseDC(window, dc);
  pl3::Box& z = b.PrintZone;
  // The drag may have run in any direction. A press at (500, 300) and a release at (200, 900)
  // become 200, 300, 500, 900.
  z = {std::min(z.xmin, z.xmax), std::min(z.ymin, z.ymax), std::max(z.xmin, z.xmax), std::max(z.ymin, z.ymax)};
  // The design's earlier zone record goes in either case, so a click without a drag, or a drag
  // along one axis, removes the print zone.
  if (b.design) DeleteChildEntities(b.design, kPrintZoneRecord);
  if (z.xmin == z.xmax || z.ymin == z.ymax) {
    // Four times -1 stands for no print zone.
    z = {-1, -1, -1, -1};
    EnablePrintZoneCommand(0);
  } else {
    if (b.design) {
      Tower* t = InsertEntity(b.design, sizeof z, kPrintZoneRecord, &z);
      ReleaseTower(&t);
    }
    const RECT r = ClientRect(b, {z.xmin, z.ymin}, {z.xmax, z.ymax});
    InvalidateRect(window, &r, FALSE);
    EnablePrintZoneCommand(1);
  }
  RecordDesignChange();
  CancelCurrentOperation(window, &b);
}

void HighlightRow(HWND window, std::uint8_t mode, ButtonRecord* button) {
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const CurrentWindowData* b = ActiveWindowData;
  if (mode == Mode_HighlightNet && b && b->editorKind != kEditorPcb)
    ShowSchematicNetAtCursor();
  else
    RunHighlightTool(mode, window, button);
  SetCursor(previous);
  RedrawView(window);
}

// The symbol origin tool (85), by its click or the Accept command: the
// tool ends with its marker, and the symbol's origin goes to the cursor. A
// window whose symbol cannot take it beeps, its design unchanged.
void AcceptSymbolOrigin(HWND window, CurrentWindowData& b) {
  // The point is read before the cancel, which is handed the same window and could change its
  // cursor.
  const pl3::Point at = b.Cursor;
  CancelCurrentOperation(window, &b);
  if (!SetSchematicSymbolOriginAt(window, at)) MessageBeep(MB_ICONEXCLAMATION);
}

void CentreOnPad(HWND window, CurrentWindowData& b, ButtonRecord* button) {
  // When no pad is found the tool stays armed, so the user can click again.
  if (!GotoPadCentre(window, button)) {
    MessageBeep(0);
    return;
  }
  POINT mouse{};
  // The mouse is read afresh after the jump and turned from screen to client coordinates, so that
  // the crosshair is drawn where the pointer now is.
  GetCursorPos(&mouse);
  ScreenToClient(window, &mouse);
  b.CrosshairPos = {mouse.x, mouse.y};
  ClearToolMode(window);
  MoveCrosshair(window, &b.Crosshair, b.CrosshairPos.x, b.CrosshairPos.y);
}

}  // namespace

// Keeps a configured button usable: an idle window has nothing to cancel or accept and should not
// delete on a click, so those become Select. While an operation runs, an action that starts
// something else or deletes becomes Cancel. For example, idle = Accept with otherModes = Delete
// turns into Select and Cancel. The polygon action is left as it is.
void ApplyButtonActionRule(ButtonActionSet& set) {
  if (set.idle == Action_Cancel || set.idle == Action_Accept || set.idle == Action_Delete) set.idle = Action_Select;
  if (set.otherModes == Action_ByClickState || set.otherModes == Action_BeginInsertion ||
      set.otherModes == Action_Delete)
    set.otherModes = Action_Cancel;
}

GhostKind GhostKindOfMode(std::uint8_t m) {
  switch (m) {
    case 1: case 6: case 68: case 69: case 104: return GhostKind::RubberBandLine;
    case 4: case 17: return GhostKind::PolygonEdge;
    case 2: case 3: case 28: case 29: case 38: case 49: case 50: case 107: case 108: return GhostKind::DragShape;
    case 7: return GhostKind::DragStep;
    case 31: case 41: return GhostKind::PadNamePicking;
    case 32: case 42: return GhostKind::PadNameMoving;
    case 33: case 51: case 110: return GhostKind::TemporaryEntity;
    case 34: case 40: case 85: return GhostKind::OriginMarker;
    case 39: case 45: case 70: return GhostKind::SelectionMove;
    case 86: return GhostKind::Datum;
    case 87: return GhostKind::MeasuringLine;
    case 111: return GhostKind::NetEditing;
    case 113: return GhostKind::MacroBlock;
    default: break;
  }
  // The ranges share no mode with the single cases above; 17, for example, lies between two of
  // them and has its own case. A mode in neither, such as 0 or 5, has no ghost.
  if ((m >= 8 && m <= 16) || (m >= 18 && m <= 23)) return GhostKind::DragShape;
  if (m >= 24 && m <= 27) return GhostKind::InsertionArray;
  if (m >= 59 && m <= 61) return GhostKind::Centroid;
  if (m >= 64 && m <= 67) return GhostKind::Spiral;
  if (m == 71 || m == 74) return GhostKind::Locator;
  if (m >= 75 && m <= 82) return GhostKind::Dimensioner;
  return GhostKind::None;
}

void PerformMouseAction(std::uint32_t action, HWND window, ButtonRecord* button, EntityRecord** slot) {
  CurrentWindowData* b = ActiveWindowData;
  if (!b) return;
  if (b->ClickState == 0) SetEditCursor(0);
  RunMouseAction(action, window, button, slot);
}

namespace {

// Uses the active window without a test, because PerformMouseAction has made it.
// Action_ByClickState calls back into this function, so the cursor reset in PerformMouseAction
// happens once per click.
void RunMouseAction(std::uint32_t action, HWND window, ButtonRecord* button, EntityRecord** slot) {
  CurrentWindowData* b = ActiveWindowData;
  // A number beyond the last known action counts as beginning an insertion; it is not ignored.
  if (action > Action_FinishPolygon) action = Action_BeginInsertion;
  const std::uint8_t mode = b->EditMode;
  switch (action) {
    case Action_Nothing:
      break;
    case Action_CentreView:
      // The ghost is toggled off under the old view and on again under the new one; moving the
      // view in between would otherwise leave the old ghost behind.
      GhostCurrentMode(window);
      CentreViewOnCursor(window);
      GhostCurrentMode(window);
      break;
    case Action_Cancel:
      CancelCurrentOperation(window, b);
      break;
    case Action_Select:
      if (mode) {
        // With Shift held the selection is still being built, so it is neither cancelled nor
        // replaced.
        if (IsSelectionMode(mode) && ShiftHeld()) return;
        CancelCurrentOperation(window, b);
      }
      DoSelect(window, button, slot);
      InvalidateRect(window, nullptr, FALSE);
      break;
    case Action_Accept:
      if (!mode) return;
      // Shift turns the accept into one more pick for the selection, and the edit stays open.
      if (IsSelectionMode(mode) && ShiftHeld()) {
        DoSelect(window, button, slot);
        InvalidateRect(window, nullptr, FALSE);
      } else {
        AcceptCurrentEdit(window, button, slot);
      }
      break;
    case Action_ByClickState:
      // The click state says what a click is armed for: 0 inserts and 1 selects. A state without a
      // case, such as 2, does nothing.
      switch (b->ClickState) {
        case 0: RunMouseAction(Action_BeginInsertion, window, button, slot); break;
        case 1: RunMouseAction(Action_Select, window, button, slot); break;
        case 3: CopyAtCursor(window, button); break;
        case 4: PackageSymbolAtCursor(window, button, slot); break;
        case 5: PlaceFromSchematic(window, button); break;
        default: break;
      }
      break;
    case Action_BeginInsertion:
      // An insertion starts from a clean window: the running operation is cancelled first, then
      // the selection is dropped.
      if (mode) CancelCurrentOperation(window, b);
      ClearSelectionArray(window);
      BeginInsertion(window, button, slot);
      break;
    case Action_Delete:
      DoDelete(window, button, slot);
      break;
    case Action_AddPolygonPoint:
      if (mode == Mode_EditSelection) {
        AddPolygonPointCommand(window);  // a point on the selected polygon's working copy
      } else if (slot && *slot) {
        HDC dc = GetDC(window);
        SetPolygonPoint(dc, *slot);
        ReleaseDC(window, dc);
      }
      break;
    case Action_FinishPolygon: {
      // Without a pending record the polygon is one being edited, and the normal accept commits
      // it. A pending entry with fewer than three corners is thrown away here, unlike in
      // FinishOrCancel, where two corners are enough to go to AcceptPolygonEntry.
      EntityRecord* pending = slot ? *slot : nullptr;
      if (!pending)
        AcceptCurrentEdit(window, button, slot);
      else if (!PolygonEntryHasThreeCorners(pending))
        CancelCurrentOperation(window, b);
      else
        AcceptPolygonEntry(window, pending);
      break;
    }
    default:
      break;
  }
}

}  // namespace

void DoLButtonDown(HWND window, ButtonRecord* button, EntityRecord** slot) {
  // Capture brings the release to this window even when the mouse has left it; DoLButtonUp gives
  // it back.
  SetCapture(window);
  SetFocus(window);
  CurrentWindowData* b = ActiveWindowData;
  if (!b) return;
  const std::uint8_t mode = b->EditMode;
  // A press that takes hold of a text ends here, so no selection rectangle starts with it.
  if ((mode == Mode_Idle || mode == Mode_Edit) && !ShiftHeld() && TakeTextAtPress(window, button)) return;
  if (mode == Mode_Idle || (IsSelectionMode(mode) && ShiftHeld())) {
    b->DragFlags |= kDragActive;
    b->DragStart = b->DragCurrent = b->Cursor;
  } else if (mode == Mode_SetPrintZone) {
    b->DragFlags |= kDragPrintZone;
    InvalidateRect(window, nullptr, FALSE);
    // Both corners start at the press. Moves change just xmax and ymax, so a maximum can be below
    // its minimum until FinishPrintZone sorts them.
    b->PrintZone = {b->Cursor.x, b->Cursor.y, b->Cursor.x, b->Cursor.y};
  }
}

int DoMouseMove(HWND window, ButtonRecord* button, EntityRecord** slot, int keepCursor) {
  CurrentWindowData* b = ActiveWindowData;
  if (!b) return 0;
  ++DrawingDepth;
  HDC dc = GetDC(window);
  b->ViewFlags &= ~kViewSnapOff;
  // Both rectangles are erased before the cursor changes and drawn again further down from the new
  // position.
  if (b->DragFlags & kDragActive) ToggleDragRectangle(dc, *b);
  if (b->DragFlags & kDragPrintZone) TogglePrintZoneRectangle(dc, *b);
  const pl3::Point before = b->Cursor;
  if (!keepCursor) UpdateCursorFromMouse(window, *b);
  MoveCrosshair(window, &b->Crosshair, b->MousePixel.x, b->MousePixel.y);
  if (b->DragFlags & kDragActive) {
    b->DragCurrent = b->Cursor;
    ToggleDragRectangle(dc, *b);
  }
  if (b->DragFlags & kDragPrintZone) {
    b->PrintZone.xmax = b->Cursor.x;
    b->PrintZone.ymax = b->Cursor.y;
    TogglePrintZoneRectangle(dc, *b);
  }
  // With Shift held in a selection mode the carried items stay put while the user drags a
  // rectangle, unless the view flag lets the ghosts follow.
  const bool shiftStops = IsSelectionMode(b->EditMode) && ShiftHeld() && !(b->ViewFlags & kViewShiftGhosts);
  if (!shiftStops && SuppressGhostUpdates != 1) {
    const GhostKind kind = GhostKindOfMode(b->EditMode);
    // With the cursor kept, the caller has just put it where the mode is to
    // follow (an arrow key, a jump to a pad or the origin).
    const bool moved = keepCursor || b->Cursor.x != before.x || b->Cursor.y != before.y;
    // A selection ghost is redrawn only when the cursor has really moved, so mouse moves within
    // one snap step cost nothing. Other ghosts are updated on each move.
    if (kind != GhostKind::None && (kind != GhostKind::SelectionMove || moved)) {
      const std::uint8_t assist = b->AngleAssist;
      // The angle assist is switched off for this one update and the window's own setting put back
      // after it.
      if (ForcesAssistOff(kind)) b->AngleAssist = 0;
      UpdateModeGhost(kind, dc, button, slot);
      b->AngleAssist = assist;
    }
  }
  --DrawingDepth;
  return ReleaseDC(window, dc);
}

void DoLButtonUp(HWND window, ButtonRecord* button, EntityRecord** slot) {
  ReleaseCapture();
  CurrentWindowData* b = ActiveWindowData;
  if (!b) return;
  if (b->DragFlags & kDragCarriesPick) {
    // The flag is cleared before anything else, so the carry ends with this release. If the text
    // went beyond the tolerance it is put down here; after a mere click it stays in hand and a
    // later click places it.
    b->DragFlags &= static_cast<std::uint8_t>(~kDragCarriesPick);
    if (HandCarried(*b)) AcceptCurrentEdit(window, button, slot);
    return;
  }
  const std::uint8_t mode = b->EditMode;
  switch (mode) {
    case Mode_Idle:
      ClearSelectionArray(window);
      if (DragBoxExceedsTolerance())
        RectangleRule(window, *b, button, slot);
      else
        PerformMouseAction(LeftButtonActions.idle, window, button, slot);
      break;
    case Mode_EditSelection:
    case Mode_AddNewPad:
      RectangleRule(window, *b, button, slot);
      break;
    case Mode_AddNewPolygon:
    case Mode_EditPolygon:
      PerformMouseAction(LeftButtonActions.polygonModes, window, button, slot);
      break;
    case 31: case 34: case 35: case 36: case 37: case 41: case 85:
      AcceptCurrentEdit(window, button, slot);
      break;
    case Mode_SetBlockOrigin:
      SnapXY(&b->Cursor.x, &b->Cursor.y, 0);
      AcceptCurrentEdit(window, button, slot);
      RebuildSelectionMenu(window);
      break;
    case Mode_StartInsert:
      ClearSelectionArray(window);
      if (DragBoxExceedsTolerance())
        StartMeasuring(window, button);
      else
        PerformMouseAction(Action_ByClickState, window, button, slot);
      break;
    case Mode_SetMeasuringStartPoint:
      StartMeasuring(window, button);
      break;
    case Mode_CentreOnPad:
      CentreOnPad(window, *b, button);
      break;
    case Mode_Edit:
      // This tool and the ones below end before their action runs, so a mode that the action sets
      // is not wiped afterwards.
      ClearToolMode(window);
      EditAtCursor(window, button);
      break;
    case Mode_Copy:
      ClearToolMode(window);
      CopyAtCursor(window, button);
      break;
    case Mode_Delete:
      ClearToolMode(window);
      DoDelete(window, button, slot);
      break;
    case Mode_AssignPlaneNet:
      ClearToolMode(window);
      SetPlaneNetAtPoint(window, button);
      break;
    case Mode_PackageSchematicSymbol:
    case Mode_PackageSchematicSymbolInGate:
      ClearToolMode(window);
      // The tool mode has just been cleared, so the copy taken at the top tells RunPickingTool
      // which tool was meant.
      RunPickingTool(mode, window, button, slot);
      break;
    case Mode_HighlightNet:
    case Mode_HighlightDestination:
    case Mode_HighlightCopper:
    case Mode_TraceLength:
      HighlightRow(window, mode, button);
      break;
    case Mode_SetPrintZone:
      FinishPrintZone(window, *b);
      break;
    default:
      if (IsPickingTool(mode))
        RunPickingTool(mode, window, button, slot);
      else
        PerformMouseAction(LeftButtonActions.otherModes, window, button, slot);
      break;
  }
  // The active window is read again, because the action may have closed or switched it and b could
  // then be stale.
  if (ActiveWindowData) ActiveWindowData->DragFlags &= static_cast<std::uint8_t>(~(kDragActive | kDragPrintZone));
}

void RightButtonUp(HWND window, ButtonRecord* button, EntityRecord** slot) {
  CurrentWindowData* b = ActiveWindowData;
  if (!b || (b->ButtonFlags & kButtonHoldMenuOpen)) return;
  const std::uint8_t mode = b->EditMode;
  std::uint32_t action = RightButtonActions.otherModes;
  // One selected item held by a polygon point counts as polygon editing, so a right click there
  // gets the polygon action. With two items selected it gets the action for other modes.
  if (mode == Mode_Idle)
    action = RightButtonActions.idle;
  else if (IsPolygonMode(mode) || (mode == Mode_EditSelection && SingleGrabsPolygonPoint(*b)))
    action = RightButtonActions.polygonModes;
  PerformMouseAction(action, window, button, slot);
}

void AcceptCurrentEdit(HWND window, ButtonRecord* button, EntityRecord** slot) {
  CurrentWindowData* b = ActiveWindowData;
  if (!b) return;
  const std::uint8_t mode = b->EditMode;
  // The modes up to Mode_CentreView act at the cursor and return; none of them goes through the
  // commit calls below.
  switch (mode) {
    case Mode_Idle:
      return;
    case Mode_MoveOrigin:
      SetCoordinateOrigin(window, AtCursor(*b));
      return;
    case Mode_ZoomIn:
      ZoomInAtPoint(window, AtCursor(*b));
      return;
    case Mode_ZoomOut:
      ZoomOutAtPoint(window, AtCursor(*b));
      return;
    case Mode_CentreView:
      CentreViewOnPoint(window, b->Cursor);
      return;
    case Mode_MoveSymbolOrigin:
      AcceptSymbolOrigin(window, *b);
      return;
    case Mode_StartInsert:
      if (DragBoxExceedsTolerance())
        CommitModeItem(mode, window, button, slot);  // the net-editing tool takes the step
      else
        PerformMouseAction(Action_ByClickState, window, button, slot);
      return;
    default:
      break;
  }
  if (mode == Mode_EditSelection && SelectionHasStackedPin(b->SelectionList)) {
    MessageBeep(MB_ICONEXCLAMATION);  // a pin may not be put down on another
    return;
  }
  if (CommitBelongsToTool(mode)) {
    CommitModeItem(mode, window, button, slot);
    return;
  }
  // The ghost is toggled off while the mode and the pending record it is drawn from are still
  // there; after the accept it could no longer be erased.
  GhostCurrentMode(window);
  AcceptGraphicRecord(window, slot);
  SetEditCursor(0);
  UpdateStatusBar(window);
}

// Finishes a polygon-like item, whether it is being entered or is the single one selected, and
// cancels in the other cases. Several selected items are cancelled even when they are all
// polygons.
void FinishOrCancel(HWND window, ButtonRecord* button, EntityRecord** slot) {
  CurrentWindowData* b = ActiveWindowData;
  if (!b) return;
  EntityRecord* pending = slot ? *slot : nullptr;
  if (b->EditMode != Mode_EditSelection) {
    // From two corners on the command finishes the entry: with only two
    // (and the point at the mouse) it says a polygon needs three and the
    // entry goes on. One corner is nothing to keep, and goes.
    if (pending) {
      const std::uint16_t type = pending->header.recordType;
      if (IsPolygonLikeType(type) && PolygonEntryHasTwoCorners(pending)) {
        AcceptPolygonEntry(window, pending);
        return;
      }
    }
  } else if (SelectionCount(*b) == 1) {
    const SelectionInfo* s = b->SelectionList;
    // The working copy comes first because it is what the user is editing; the original serves
    // when there is none.
    const Entity* e = TowerEntity(s->workingCopy ? s->workingCopy : s->original);
    const std::uint16_t type = e ? e->typeCode : 0;
    if (IsPolygonLikeType(type)) {
      AcceptCurrentEdit(window, button, slot);
      return;
    }
  }
  CancelCurrentOperation(window, b);
}

void ZoomToDragRectangle(HWND window) {
  CurrentWindowData* b = ActiveWindowData;
  if (!b) return;
  const pl3::Point a = b->DragStart;
  const pl3::Point c = b->DragCurrent;
  // The corners are added in 64 bits, since the sum of two large 32-bit coordinates could
  // overflow.
  const pl3::Point centre{static_cast<std::int32_t>((std::int64_t{a.x} + c.x) / 2),
                          static_cast<std::int32_t>((std::int64_t{a.y} + c.y) / 2)};
  const double dx = std::fabs(static_cast<double>(c.x) - a.x);
  const double dy = std::fabs(static_cast<double>(c.y) - a.y);
  RECT client{};
  GetClientRect(window, &client);
  // The longer world side is fitted to the same side of the client. A rectangle of 30000 by 10000
  // in a client 800 wide gives 30000 / 800 = 37.5, cut to 37 world units per pixel.
  const double extent = dx > dy ? dx : dy;
  const double pixels = dx > dy ? client.right - client.left : client.bottom - client.top;
  // Truncated, and held within the zoom limits so that a tiny rectangle or an
  // empty client cannot give a zoom of 0 (the scale divides by it).
  const double wanted = pixels > 0 ? std::trunc(extent / pixels) : kZoomFarthest;
  b->Zoom = static_cast<std::uint32_t>(std::clamp(wanted, double{kZoomClosest}, double{kZoomFarthest}));
  // The factor is a fixed-point reciprocal of the zoom, 116080197 for a zoom of 37. It has to
  // change together with Zoom, before the calls below place anything in the view.
  pl3::g_raster.viewFactor = 4294967295u / b->Zoom;
  CentreViewOnPoint(window, centre);
  MoveCursorToPoint(window, centre);
  POINT mouse = WorldToClientPixel(*b, b->Cursor);
  ClientToScreen(window, &mouse);
  // The pointer is moved to the new cursor position; left where it was, the next mouse move would
  // pull the cursor back to the old pixel.
  SetCursorPos(mouse.x, mouse.y);
}

namespace {

void EndDragRectanglesOf(HWND window, CurrentWindowData& b) {
  if (!(b.DragFlags & (kDragActive | kDragPrintZone))) return;
  HDC dc = GetDC(window);
  if (b.DragFlags & kDragActive) ToggleDragRectangle(dc, b);
  if (b.DragFlags & kDragPrintZone) TogglePrintZoneRectangle(dc, b);
  ReleaseDC(window, dc);
  // With the flags cleared, later moves and the release do not toggle rectangles that are already
  // gone.
  b.DragFlags &= static_cast<std::uint8_t>(~(kDragActive | kDragPrintZone));
}

}  // namespace

void EndDragRectangles(HWND window) {
  if (ActiveWindowData) EndDragRectanglesOf(window, *ActiveWindowData);
}

// Gives up a rectangle while the button is still down and returns true. Without a pressed button
// or a rectangle it changes nothing and returns false, so the caller can tell whether there was a
// drag to end.
bool DropDragBand(HWND window, CurrentWindowData& b) {
  if (!ButtonDownFlag || !(b.DragFlags & (kDragActive | kDragPrintZone))) return false;
  EndDragRectanglesOf(window, b);
  // The press counts as over from here on, and the capture taken in DoLButtonDown goes with it.
  ButtonDownFlag = 0;
  ReleaseCapture();
  return true;
}
