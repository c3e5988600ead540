// The editing commands the frame's hub performs on the active editor window
// before it forwards them: the frame-menu settings, undo and redo, the
// rotations, the centroid angle, fixing a symbol, pad names, highlights, the
// origin and the print zone, and the pick modes of the Edit menu.
#include "app/frame_editing_commands.h"

#include "app/command_seams.h"
#include "app/datum_dialogs.h"
#include "app/frame_hub_seams.h"
#include "app/frame_menus.h"
#include "edit/item_key_commands.h"
#include "edit/rotate_commands.h"
#include "app/settings_block.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "draw/grids.h"
#include "edit/edit_modes.h"
#include "edit/drag_geometry.h"
#include "edit/engine_seams.h"
#include "edit/insertion_array.h"
#include "edit/mouse_road.h"
#include "edit/pad_naming.h"
#include "edit/selection_actions.h"
#include "edit/status_seams.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/cursor_zoom.h"
#include "objects/datums.h"
#include "objects/design_walks.h"
#include "objects/editor_input.h"
#include "objects/editor_seams.h"
#include "objects/frame_seams.h"
#include "objects/indexed_sizes.h"
#include "objects/item_helpers.h"
#include "objects/pad_names.h"
#include "objects/selection_seams.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

// The entity node flag of a fixed symbol.

ButtonRecord* Button(CurrentWindowData& w) { return reinterpret_cast<ButtonRecord*>(&w.MousePixel); }

// Commits the edit in progress with the window's own button record and pending record. The
// handlers below call it after changing the item, so the change has to be complete before this
// runs.
void Accept(HWND child, CurrentWindowData& w) { AcceptCurrentEdit(child, Button(w), &w.PendingRecord); }

// Prefers the working copy, which carries the state being edited, over the stored original.
// Returns null for an empty selection.
const Tower* FirstItem(const CurrentWindowData& w) {
  const SelectionInfo* s = w.SelectionList;
  if (!s) return nullptr;
  return s->workingCopy ? s->workingCopy : s->original;
}

// Gives 0 unless CountSelections reports exactly one item, so a caller that compares the result
// with a real type code rejects empty and multiple selections in the same test. A match also
// proves that SelectionList is not null.
std::uint16_t OnlyPrimaryType(const CurrentWindowData& w) {
  const Tower* item = FirstItem(w);
  if (!item || CountSelections(w.SelectionList, 1) != 1) return 0;
  return LastLevel(item).typeCode;
}

// The modes in which Rotate turns the pending insertion; in any other mode it turns the selection.
bool IsInsertionMode(std::uint8_t mode) {
  switch (mode) {
    case 24: case 25: case 26: case 27: case 28: case 29: case 33: case 59: case 61: case 78: case 82: case 110:
      return true;
    default:
      return false;
  }
}

// RotateInsertion takes its direction as 0 for anticlockwise and 1 for clockwise, while
// RotateSelection takes a quarter-turn constant. The view DC is held during the turn, so an early
// return added here would have to release it.
void Rotate(HWND child, CurrentWindowData& w, bool anticlockwise) {
  HDC dc = GetViewDC(child);
  if (IsInsertionMode(w.EditMode))
    RotateInsertion(child, &w.PendingRecord, w.Cursor, anticlockwise ? 0 : 1);
  else
    RotateSelection(child, anticlockwise ? kAnticlockwiseQuarterTurn : kClockwiseQuarterTurn);
  ReleaseViewDC(child, dc);
}

// Undo and Redo replay a step of the history under the hourglass; an empty
// history leaves the view alone.
void UndoOrRedo(HWND child, bool redo) {
  // Argument 1 counts the redo entries and 0 the undo entries. Leaving here on a zero count skips
  // the hourglass as well as the redraw.
  if (CountUndoStepEntries(redo ? 1 : 0) == 0) return;
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  if (redo)
    RedoNextStep();
  else
    UndoLastStep();
  SetCursor(previous);
  RedrawView(child);
}

// Set Angle of the centroid being placed or of the one selected.
void SetCentroidAngle(HWND child, CurrentWindowData& w) {
  // Modes 59 and 61 set the angle and leave the placing open, while mode 60 also accepts the edit.
  // Modes 39 and 45 work on a selected centroid instead.
  switch (w.EditMode) {
    case 59: case 61:
      SetPlacedCentroidAngle(child);
      return;
    case 60:
      SetPlacedCentroidAngle(child);
      Accept(child, w);
      return;
    case 39: case 45:
      // A match here guarantees a selection list, which the grabbedPart read two lines down
      // depends on.
      if (OnlyPrimaryType(w) != Type_Centroid) return;
      SetSelectedCentroidAngle(child);
      if (w.SelectionList->grabbedPart == 6) Accept(child, w);
      return;
    default:
      return;
  }
}

// The type test looks at the working copy first, but the flag goes to the stored original when
// there is one, so it does not depend on the working copy being kept. The cancel comes last
// because it ends the operation the selection belongs to.
void FixSymbol(HWND child, CurrentWindowData& w) {
  if (OnlyPrimaryType(w) != Type_SymbolInstance) return;
  const SelectionInfo* s = w.SelectionList;
  if (const Tower* original = s->original ? s->original : s->workingCopy) TowerEntity(original)->flags |= kEntityFixed;
  CancelCurrentOperation(child, &w);
}

// Clear Print Zone: the zone records go and the command is greyed.
void ClearPrintZone(HWND frame, HWND child, CurrentWindowData& w) {
  if (w.design) DeleteChildEntities(w.design, kPrintZoneRecord);
  // The window block holds the zone's box separately from the design's records, so both are
  // cleared before the redraw.
  w.PrintZone = pl3::Box{-1, -1, -1, -1};
  RedrawView(child);
  RecordDesignChange();
  EnablePrintZoneCommand(0);
}

// The origin marker follows the cursor from its grid point.
void SetOriginMode(HWND child, CurrentWindowData& w) {
  w.EditMode = Mode_MoveOrigin;
  SetEditCursor(0);
  // Editor kinds above kEditorPackage get the mode and the cursor but no anchor or ghost. The snap
  // works on a copy, so w.Cursor keeps its unsnapped position.
  if (w.editorKind <= kEditorPackage) {
    pl3::Point at = w.Cursor;
    SnapXYIn(w, &at.x, &at.y, 0);
    w.AnchorPoint = at;
    GhostSelectionAndMode(child, w.PendingRecord);
  }
}

// Symbol Origin: the cursor on the nearest twentieth of an inch.
void SetSymbolOriginMode(HWND child, CurrentWindowData& w) {
  // One step is 1,828,800 units. Division truncates towards zero, so half a step is added with the
  // sign of the value: 1,000,000 becomes 1,914,400, which holds one step, and gives 1,828,800;
  // -1,000,000 gives -1,828,800, and 900,000 gives 0. The sum is 64-bit because adding half a step
  // near the 32-bit limit would overflow.
  constexpr std::int64_t kStep = 36576000 / 20;
  auto snap = [](std::int32_t v) {
    const std::int64_t half = v < 0 ? -kStep / 2 : kStep / 2;
    return static_cast<std::int32_t>((v + half) / kStep * kStep);
  };
  w.EditMode = Mode_MoveSymbolOrigin;
  // Unlike SetOriginMode, this moves the cursor itself to the grid, and the anchor then starts
  // from the same point.
  w.Cursor = {snap(w.Cursor.x), snap(w.Cursor.y)};
  w.AnchorPoint = w.Cursor;
  GhostSelectionAndMode(child, w.PendingRecord);
}

// Edit, Copy and Delete of the Edit menu: idle, the pick mode of the action.
void EnterPickMode(HWND child, CurrentWindowData& w, UINT id) {
  struct Row {
    UINT id;
    std::uint8_t mode;
    std::uint32_t cursor;
  };
  // Each row holds the command, the edit mode it enters and the cursor shown; 2256, for example,
  // enters mode 56 with cursor 3.
  static constexpr Row kRows[] = {{2256, 56, 3}, {2257, 57, 6}, {2258, 58, 17}};
  for (const Row& row : kRows) {
    if (row.id != id) continue;
    // Mode 0 is idle. In any other mode the command acts at once through
    // PerformFrameCommandOperation and the edit mode is not set here.
    if (w.EditMode == 0) {
      w.EditMode = row.mode;
      SetEditCursor(row.cursor);
    } else {
      PerformFrameCommandOperation(id, child);
    }
  }
}

// The frame-menu settings: each sets its value and the check marks follow.
bool SetFrameMenuState(HWND frame, HWND child, CurrentWindowData* w, UINT id) {
  // A setting that lives in the window block still returns true without a window, so the command
  // counts as handled although nothing changes. The program-wide settings work with no window
  // open.
  switch (id) {
    case 2034: case 2036:
      if (!w) return true;
      w->ChevronDisplay = id == 2034 ? 1 : 0;
      UpdateChevronsMenu(frame);
      RedrawView(child);
      RecordDesignChange();
      return true;
    case 2038: case 2039:
      // Codes 5 and 4 belong to the metric and imperial groups that UpdateUnitsMenu tests, so the
      // check mark follows even if another code of the group was set before.
      DisplayUnitsCode = id == 2038 ? 5 : 4;
      UpdateUnitsMenu(frame);
      RecordDesignChange();
      if (child) UpdateStatusBar(child);
      return true;
    case 2407: case 2408:
      RubberbandMode = id == 2407 ? 1 : 0;
      UpdateRubberbandMenu(frame);
      return true;
    case 2428: case 2429:
      if (!w) return true;
      w->HoleMarkers = id == 2428 ? 1 : 0;
      UpdateHoleMarkersMenu(frame);
      RedrawView(child);
      return true;
    case 2375: case 2376:
      IOPortUpdateMode = id == 2375 ? 1 : 0;
      UpdateIOPortMenu(frame);
      return true;
    case 2435: case 2436:
      AnnotationMode = id == 2435 ? 1 : 0;
      UpdateAnnotationMenu(frame);
      return true;
    case 2501: case 2502:
      if (!w) return true;
      w->WidowsCheck = id == 2501 ? 1 : 0;
      UpdateWidowsMenu(frame);
      return true;
    case 2494:
      // Any value other than 1 turns into 1. Without a settings block nothing is stored, and the
      // updater then shows the item unchecked.
      if (Settings) Settings->AutoInheritMode = Settings->AutoInheritMode == 1 ? 0 : 1;
      UpdateAutoInheritMenu(frame);
      return true;
    case 2672:
      if (Settings) Settings->AutoAnnotateSymbols = Settings->AutoAnnotateSymbols == 1 ? 0 : 1;
      UpdateAutoAnnotateMenu(frame);
      return true;
    case 2623:
      if (!w) return true;
      w->PaintOptions.HatchKeepouts = w->PaintOptions.HatchKeepouts ? 0 : 1;
      UpdateHatchKeepoutsMenu(frame);
      RedrawView(child);
      return true;
    default:
      return false;
  }
}

}  // namespace

// The frame-menu settings are tried first because several of them need no window. The remaining
// commands need both the child and its data, and return false without them. Once an id is matched
// the result is true, even when the mode or editor kind makes the command do nothing.
bool RunFrameEditingCommand(HWND frame, HWND child, CurrentWindowData* state, UINT id) {
  if (SetFrameMenuState(frame, child, state, id)) return true;
  if (!child || !state) return false;
  CurrentWindowData& w = *state;
  switch (id) {
    case 2271:
    case 2273:
      UndoOrRedo(child, id == 2273);
      return true;
    case 424:
      CancelCurrentOperation(child, &w);
      return true;
    case 425:
      Accept(child, w);
      return true;
    case 2003:
      ToggleDesignatorVisibility(child);
      return true;
    case 2029:
      SetCurrentItemSize(child, nullptr, &w);
      return true;
    case 2032:
      if (w.editorKind == kEditorPcb) SetCurrentItemLayer(child, &w.PendingRecord, w.Cursor);
      return true;
    case 2005: case 433:
      Rotate(child, w, false);
      return true;
    case 2006:
      Rotate(child, w, true);
      return true;
    case 2261:
      SetCentroidAngle(child, w);
      return true;
    case 2042:
      FixSymbol(child, w);
      return true;
    case 439:
      // The labels are removed from the selection first, and the accept then commits that state.
      DeleteSelectedPadLabels(w.SelectionList);
      Accept(child, w);
      return true;
    case 498:
      // The names are given before the ghost is made and the edit accepted, so both work on the
      // renamed pads.
      NameSelectedPads(child);
      GhostSelectionAndMode(child, w.PendingRecord);
      Accept(child, w);
      return true;
    case 450:
      if (w.editorKind == kEditorPcb) ClearHighlights(child);
      if (w.design) {
        ClearNetHighlight(w.design);
        ClearHighlightFlags(w.design);
      }
      // -1 means that no net is highlighted. It is set before the redraw, together with the flags
      // cleared in the design.
      w.HighlightedNet = -1;
      RedrawView(child);
      RecordDesignChange();
      return true;
    case 2380:
      ShowGotoPointDialog(child);
      return true;
    case 461:
      // A 3D view has no coordinate origin of its own: its pan goes back.
      if (w.editorKind == kEditorView3D)
        ResetView3DOffsets(child);
      else if (w.editorKind == kEditorPcb)
        ResetOriginToMaster(child);
      else
        ResetCoordinateOrigin(child);
      return true;
    case 2656:
      if (w.design) ConvertToIndexedSizes(w.design);
      // A board window paints from a display list, which must be rebuilt from the converted sizes
      // before the redraw. The returned pointer replaces the old one in the window.
      if (w.editorKind == kEditorPcb && w.design)
        w.Display = RebuildDisplayList(w.design, static_cast<DisplayList*>(w.Display));
      RedrawView(child);
      return true;
    case 2475:
      ClearPrintZone(frame, child, w);
      return true;
    case 2498:
      CancelCurrentOperation(child, &w);
      return true;
    case 2256: case 2257: case 2258:
      EnterPickMode(child, w, id);
      return true;
    case 2281:
      // The running operation is cancelled before the spiral tool is chosen, so the insertion does
      // not start on top of it.
      CancelCurrentOperation(child, &w);
      SetSpiralTool();
      SetEditCursor(6);
      {
        HDC dc = GetViewDC(child);
        BeginInsertion(child, Button(w), &w.PendingRecord);
        ReleaseViewDC(child, dc);
      }
      return true;
    case 2378:
      CancelCurrentOperation(child, &w);
      // The mode is tested after the cancel: the datum starts only if the cancel really left the
      // window idle.
      if (w.EditMode == 0) {
        w.InsertType = Type_Datum;
        SetEditCursor(6);
        StartNewDatum(child, &w.PendingRecord, w.Cursor);
      }
      return true;
    case 259:
      // Outside the idle mode the command is swallowed: it returns true with nothing changed.
      // Command 2368 below does the same.
      if (w.EditMode == 0) SetOriginMode(child, w);
      return true;
    case 2368:
      if (w.EditMode == 0) SetSymbolOriginMode(child, w);
      return true;
    case 437:
      // There is no idle test here, so the command can interrupt a running edit; the selection's
      // working copies are therefore put back before the view is redrawn.
      w.EditMode = Mode_SetBlockOrigin;
      RevertSelectionArray(w.SelectionList);
      w.AnchorPoint = w.BlockOrigin;  // the marker the mouse moves starts at the block origin
      RedrawView(child);
      return true;
    default:
      return false;
  }
}
