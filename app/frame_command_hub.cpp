/*
 * Carries out the menu commands of the frame window. DoFrameCommand gathers the active child and
 * its window block into a Command, RunCase finds the group that owns the id, and the Ending that
 * comes back decides whether the same message is then sent on to the child. The groups are tried
 * in a fixed order, from tools and locators down to the document, editing and operation tables, so
 * an id claimed early never reaches a later group. The cases share the window block: edit mode,
 * selection list, pending record and display list. A case that starts something new cancels the
 * running operation first, and reads whatever it still needs from the selection before that.
 */
#include "app/frame_command_hub.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/about_box.h"
#include "app/core_utilities.h"
#include "app/document_open.h"
#include "app/enter_text_dialog.h"
#include "app/frame_editing_commands.h"
#include "app/frame_hub_seams.h"
#include "app/frame_operation_seams.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/grid_dialogs.h"
#include "edit/locator_insertion.h"
#include "edit/rotate_commands.h"
#include "edit/width_stepping.h"
#include "draw/crosshair.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "edit/engine_seams.h"
#include "edit/key_command_seams.h"
#include "edit/mouse_road.h"
#include "edit/tool_commands.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "objects/attribute_locators.h"
#include "objects/attribute_services.h"
#include "objects/command_workers.h"
#include "objects/cursor_zoom.h"
#include "objects/design_walks.h"
#include "objects/editor_input.h"
#include "objects/editor_seams.h"
#include "objects/graphic_records.h"
#include "objects/locator_dispatch.h"
#include "objects/selection_seams.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/dialogs.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/tower.h"

// The style last chosen through SetCursorStyle; each window block also holds a CursorStyle of its
// own, which is the one compared there.
std::uint32_t ProgramCursorStyle = 1;
// Lowered to 0 only while operations 2336, 2337 and 2356 run, then put back to what it was.
std::uint8_t EditorDialogOpenFlag = 1;

namespace {

// Must give the same values as the initialisers above, so that a reset and a fresh start agree.
void ResetHubGlobals() {
  AutoNamePads = 0;
  ProgramCursorStyle = 1;
  EditorDialogOpenFlag = 1;
}
// The constant exists for its initialiser, which registers the reset before any command can run.
const bool g_resetRegistered = pl3::RegisterGlobalReset(&ResetHubGlobals);

// What a case tells the common tail.
enum class Ending { Forward, Return0, Return1, ReturnResult };

// Built afresh for each command by DoFrameCommand. The block is looked up only when there is a
// child, so a non-null w implies a non-null child, but a child may still come without a block;
// cases that touch the block test for both.
struct Command {
  HWND frame;
  HWND child;  // the active child at the start, or null
  UINT id;
  WPARAM wParam;
  LPARAM lParam;
  HINSTANCE instance;
  CurrentWindowData* w;  // the active window's block when there is a child
  LRESULT result;        // the answer of a case that ends with ReturnResult
};

// Harmless without a window, so cases may call it unconditionally. Pointers into the selection
// should not be used after it.
void Cancel(const Command& c) {
  if (c.child && c.w) CancelCurrentOperation(c.child, c.w);
}
void Redraw(const Command& c) {
  if (c.child) RedrawView(c.child);
}

// ---- Window commands -----------------------------------------------------------------

// Closes every child in turn; stops at the first whose close is declined.
Ending CloseAll() {
  if (!MDIClientWindow) return Ending::Return1;
  // Asks for the first child again on each round instead of walking the siblings, because every
  // close changes the list.
  for (;;) {
    HWND child = GetWindow(MDIClientWindow, GW_CHILD);
    if (!child) break;
    // An answer of 0 counts as declined only if the window still exists, since a child that really
    // closed may also answer 0.
    if (!SendMessageA(child, WM_CLOSE, 0, 0) && IsWindow(child)) return Ending::Return0;
    // A child that answers non-zero but stays in first place would be asked for ever, so this ends
    // the loop too.
    if (IsWindow(child) && GetWindow(MDIClientWindow, GW_CHILD) == child) return Ending::Return0;
  }
  // Reached only when no child is left.
  ChangeMenu(0);
  return Ending::Return1;
}

void ToggleShowState(const Command& c, HWND target) {
  if (!target) return;
  // The ghosts belong to the child's view even when the frame is the target. This call and the one
  // after the change form a pair, so an early return between them would leave the ghosts out of
  // step.
  if (c.w) GhostSelectionAndMode(c.child, c.w->PendingRecord);
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement needs the length filled in beforehand.
  placement.length = sizeof placement;
  if (GetWindowPlacement(target, &placement)) {
    // Only a maximised window goes back to normal; any other state, minimised included, becomes
    // maximised.
    placement.showCmd = placement.showCmd == SW_SHOWMAXIMIZED ? SW_SHOWNORMAL : SW_SHOWMAXIMIZED;
    SetWindowPlacement(target, &placement);
  }
  if (c.w) GhostSelectionAndMode(c.child, c.w->PendingRecord);
}

// ---- Zoom, unzoom and pan -------------------------------------------------------------

// Takes the cross-hair lines off the view; the next cursor update draws
// them afresh.
void EraseCrosshair(CurrentWindowData& w) {
  if (w.Window) EraseCrosshair(static_cast<HWND>(w.Window), &w.Crosshair);
}

// The modes that commands 260, 261 and 262 enter.
bool IsViewMode(std::uint8_t mode) { return mode == 35 || mode == 36 || mode == 37; }

// A view mode may start from idle or replace another view mode, but never interrupts an edit. With
// mode 35 active, a request for 36 switches over; with mode 1 active it is ignored, and a request
// for the mode already active changes nothing.
void EnterViewMode(const Command& c, std::uint8_t mode, std::uint32_t cursor) {
  if (!c.w) return;
  const std::uint8_t now = c.w->EditMode;
  if (now == mode || (now != 0 && !IsViewMode(now))) return;
  EraseCrosshair(*c.w);
  c.w->EditMode = mode;
  SetEditCursor(cursor);
}

// ---- Copy selection --------------------------------------------------------------------

bool HoldsType(const SelectionInfo* list, std::uint16_t type) {
  for (const SelectionInfo* s = list; s; s = s->next) {
    // The working copy stands for the item when there is one, and the original is only the
    // fallback. The type is that of the Tower's last level.
    const Tower* item = s->workingCopy ? s->workingCopy : s->original;
    if (item && LastLevel(item).typeCode == type) return true;
  }
  return false;
}

bool HoldsSchematicAttribute(const CurrentWindowData& w) {
  return w.editorKind == kEditorSchematic && HoldsType(w.SelectionList, Type_Attribute);
}

// One refused kind: false when the command ends.
bool RefuseKind(const Command& c, const char* single, const char* question) {
  constexpr const char* kCaption = "Copy Selection";
  // With one item selected nothing would remain after dropping it, so the user is only told. With
  // more, OK means go on without that kind; nothing is dropped here, as CopySelection does that
  // once all the questions are answered.
  if (CountSelections(c.w->SelectionList, 1) == 1) {
    ShowMessage(c.frame, single, kCaption);
    return false;
  }
  return MessageBox(c.frame, question, kCaption, MB_OKCANCEL | MB_SYSTEMMODAL | MB_ICONEXCLAMATION) == IDOK;
}

// The copy command (429): refuses what cannot be copied, then makes copies
// that follow the cursor. Never forwarded.
Ending CopySelection(const Command& c) {
  if (!c.w) return Ending::Return0;
  CurrentWindowData& w = *c.w;
  // The checks run in turn and leave the selection untouched, so Cancel at any question keeps it
  // whole. A selection with both centroids and pins brings up two questions.
  if (HoldsType(w.SelectionList, Type_Centroid) &&
      !RefuseKind(c, "Can't copy centroids.", "Can't copy centroids. Drop centroids and continue?"))
    return Ending::Return0;
  // Unlike the kinds that can be dropped, one datum refuses the whole copy.
  if (HoldsType(w.SelectionList, Type_Datum)) {
    ShowMessage(c.frame, "Can't copy datums.", "Copy Selection");
    return Ending::Return0;
  }
  if ((SelectionHasUncopyableSymbols(w.SelectionList) || HoldsType(w.SelectionList, 163)) &&
      !RefuseKind(c, "Can't copy symbols.", "Can't copy symbols. Drop symbols and continue?"))
    return Ending::Return0;
  if (HoldsType(w.SelectionList, Type_InfoBoxHier) &&
      !RefuseKind(c, "Can't copy info boxes.", "Can't copy info boxes. Drop info boxes and continue?"))
    return Ending::Return0;
  if (HoldsType(w.SelectionList, Type_SymbolPin) &&
      !RefuseKind(c, "Can't copy pins.", "Can't copy pins. Drop pins and continue?"))
    return Ending::Return0;
  // Also a refusal of the whole copy, but in the schematic editor alone; in other editors
  // attributes pass this check.
  if (HoldsSchematicAttribute(w)) {
    ShowMessage(c.frame, "Can't copy symbol attributes in schematic editor.", "Copy Selection");
    return Ending::Return0;
  }
  // Takes the address of the list head, as the first entry may be among those dropped.
  DropUncopyableItems(c.child, &w.SelectionList);
  // Everything selected was of a refused kind, so there is nothing left to copy.
  if (!w.SelectionList) {
    Cancel(c);
    return Ending::Return0;
  }
  // A failure here ends the command before any copy is made and without a cancel.
  if (!RevertSelectionArray(w.SelectionList)) return Ending::Return0;
  // The copies become the window's selection, which is what then follows the cursor. Without
  // copies the operation is cancelled.
  if (SelectionInfo* copies = CopySelectionInPlace(c.child))
    w.SelectionList = copies;
  else
    Cancel(c);
  return Ending::Return0;
}

// ---- Insertions and tools ------------------------------------------------------------

// Begins the armed insertion at the cursor with a device context of the view.
void BeginAtCursor(const Command& c) {
  HDC dc = GetViewDC(c.child);
  // The block's fields from MousePixel onwards are read as a ButtonRecord, so their order and
  // sizes must keep matching that type. The caller must have checked both the child and the block.
  ButtonRecord* button = reinterpret_cast<ButtonRecord*>(&c.w->MousePixel);
  BeginInsertion(c.child, button, &c.w->PendingRecord);
  ReleaseViewDC(c.child, dc);
}

// The tools that begin their item at the cursor at once.
bool BeginsAtOnce(UINT id) {
  // All of these are also in IsToolId except 2263, which reaches SelectTool through
  // InsertCentroid.
  switch (id) {
    case 256: case 258: case 265: case 457: case 458: case 2605: case 492: case 2263: return true;
    default: return false;
  }
}

// A tool of the Insert menu: cancel, arm, cursor 6 (not for 494), and begin
// the item when the tool does so at once. Nothing without a window.
Ending SelectTool(const Command& c) {
  if (!c.child || !c.w) return Ending::Return0;
  // The old operation has to end before the new tool is armed, as BeginAtCursor hands the same
  // pending record slot to the new insertion.
  Cancel(c);
  ArmInsertTool(c.id);
  if (c.id != 494) SetEditCursor(6);
  if (BeginsAtOnce(c.id)) BeginAtCursor(c);
  return Ending::Forward;
}

bool DesignHasChild(const Tower* design, std::uint16_t code) {
  if (!design) return false;
  // The Tower is opened only to learn whether such a child exists, and is released at once.
  Tower* child = GetChildTower(design, code);
  const bool found = child != nullptr;
  ReleaseTower(&child);
  return found;
}

bool SymbolHasCentroid(const CurrentWindowData& w) {
  return DesignHasChild(w.design, Type_Centroid);
}

Ending InsertCentroid(const Command& c) {
  if (!c.child || !c.w) return Ending::Return0;
  // A symbol holds one centroid, so a second is refused before SelectTool cancels anything. The
  // command is still forwarded.
  if (SymbolHasCentroid(*c.w)) {
    ShowMessage(c.frame, "A centroid has already been placed for this symbol.", "Insert Centroid");
    return Ending::Forward;
  }
  return SelectTool(c);
}

// ---- Attribute locators ---------------------------------------------------------------

std::uint16_t LocatorKindOf(UINT id) {
  // Kind 0 means that the id is no locator command, and IsLocatorId depends on that, so no locator
  // may be given kind 0. Ids 2349 and 2350 share kind 14; they differ in that 2350 also points the
  // locator at a selected symbol.
  switch (id) {
    case 2299: return 1;
    case 2291: return 3;
    case 2306: return 4;
    case 2300: return 6;
    case 2292: return 9;
    case 2307: return 10;
    case 2332: return 13;
    case 2349: case 2350: return 14;
    case 2333: return 15;
    case 2397: return 16;
    case 2398: return 17;
    default: return 0;
  }
}

// Asks for the global net of a Global Net locator; false when cancelled.
bool AskGlobalNetLocatorName() {
  char* name = AskGlobalNetName("Insert Global Net Locator", "Enter net or click 'All'", 0);
  if (!name) return false;
  // The name is handed over before the locator is started, because InsertLocator calls
  // StartLocatorAt only after this returns true. The text returned by the dialog is freed here.
  SetPendingLocatorName(name);
  std::free(name);
  return true;
}

Ending InsertLocator(const Command& c) {
  if (!c.child || !c.w) return Ending::Return0;
  const std::uint16_t kind = LocatorKindOf(c.id);
  // Without a child of type 11032 in the design the locator is not started and the running
  // operation is left alone.
  if (c.id == 2397 && !(c.w->design && DesignHasChild(c.w->design, 11032))) return Ending::Forward;
  // A symbol attribute locator points at the first selected symbol, taken
  // before the cancel drops the selection.
  Tower* symbol = nullptr;
  if (c.id == 2350 && c.w->SelectionList) {
    const SelectionInfo* first = c.w->SelectionList;
    // A duplicate is taken because the selection's own Tower may not outlive the cancel. This
    // function owns it and releases it at the end.
    if (const Tower* item = first->original ? first->original : first->workingCopy) symbol = DuplicateTower(item);
  }
  Cancel(c);
  bool start = true;
  if (c.id == 2349 || c.id == 2350) {
    start = AskAttributeLocatorName();
    // If the name is declined, 2350 cancels once more and no locator is started.
    if (!start && c.id == 2350) Cancel(c);
  } else if (c.id == 2398) {
    start = AskGlobalNetLocatorName();
  } else if (c.id == 2332) {
    char name[kGraphicNetNameRoom] = {};
    // The dialog fills in both the name and the symbol. The locator must be started before it can
    // be named, so the steps below keep that order.
    if (!AskGraphicNetName(c.frame, c.w->design, name, sizeof name, &symbol)) return Ending::Forward;
    StartLocatorAt(c.child, *c.w, kind, c.w->Cursor);
    NameGraphicNetNameLocator(c.child, *c.w, name, symbol);
    ReleaseTower(&symbol);
    return Ending::Forward;
  }
  if (start) {
    StartLocatorAt(c.child, *c.w, kind, c.w->Cursor);
    // The target can be set only when starting the locator left a pending record to hold it.
    if (symbol && c.w->PendingRecord) SetLocatorTarget(c.w->PendingRecord, symbol);
  }
  ReleaseTower(&symbol);
  return Ending::Forward;
}

// ---- Freehand rotation -----------------------------------------------------------------

bool GrabsAPoint(std::uint16_t part) {
  // The grabbed parts for which RotateByTypedAngle beeps and gives up.
  switch (part) {
    case 1: case 2: case 4: case 5: case 8: case 9: case 10: return true;
    default: return false;
  }
}

// Gives 0 when the entry has neither a working copy nor an original.
std::uint16_t SelectionType(const SelectionInfo* s) {
  const Tower* item = s->workingCopy ? s->workingCopy : s->original;
  return item ? LastLevel(item).typeCode : 0;
}

// 455: rotates by a typed angle what the edit mode works on; false when the
// command ends without forwarding.
bool RotateByTypedAngle(const Command& c, FreehandRotationRequest* request) {
  (void)request;
  CurrentWindowData* w = c.w;
  // With no window there is nothing to rotate, but the answer is still true, so the command takes
  // the normal way out.
  if (!w || !c.child) return true;
  const std::uint8_t mode = w->EditMode;
  // The edit mode decides what the angle applies to: the item being placed, a centroid, the
  // selection or the current item.
  switch (mode) {
    case 24: case 25: case 26: case 27: case 33: case 78: case 82: case 110:
    case 28: case 29:
      FreehandRotateModeItem(c.child, false);
      return true;
    case 59: case 61:
      SetPlacedCentroidAngle(c.child);
      return true;
    // Like 59 and 61, but the edit is also accepted at once instead of staying open.
    case 60:
      SetPlacedCentroidAngle(c.child);
      AcceptCurrentEdit(c.child, reinterpret_cast<ButtonRecord*>(&w->MousePixel), &w->PendingRecord);
      return true;
    case 39: case 45: {
      const SelectionInfo* first = w->SelectionList;
      // One PL2 symbol anywhere in the selection refuses the rotation for all of it.
      if (SelectionHasPl2Symbols(first)) {
        ShowMessage(c.frame, "PL2 symbols may only be rotated by multiples of 90 degrees", "Freehand Rotate");
        return true;
      }
      if (!first) return true;
      // Only the first entry's grabbed part is looked at. This is the one road that returns false,
      // which keeps 455 from being forwarded.
      if (GrabsAPoint(first->grabbedPart)) {
        MessageBeep(0);
        return false;
      }
      const std::uint16_t type = SelectionType(first);
      // A centroid selected alone has its angle set instead of being rotated, and with grabbed
      // part 6 the edit is accepted too. A centroid heading a larger selection goes on to the
      // ordinary rotation below.
      if (CountSelections(first, 1) == 1 && type == Type_Centroid) {
        SetSelectedCentroidAngle(c.child);
        if (first->grabbedPart == 6) AcceptCurrentEdit(c.child, reinterpret_cast<ButtonRecord*>(&w->MousePixel), &w->PendingRecord);
        return true;
      }
      // The first entry's type speaks for the whole selection: when it is one of these, nothing is
      // turned and no message appears.
      if (type == Type_Circle || type == Type_Hole || type == Type_Via || type == Type_InfoBoxHier) return true;
      FreehandRotateSelection(c.child, false);
      return true;
    }
    case 113:
      RotateCurrentItemSelection(c.child);
      return true;
    case 0:
      return true;
    default:
      // In the remaining modes only a pending rectangle can be turned.
      if (w->PendingRecord && w->PendingRecord->header.recordType == Type_Rectangle) FreehandRotateModeItem(c.child, false);
      return true;
  }
}

Ending FreehandRotation(const Command& c) {
  if (!c.child || !c.w) return Ending::Forward;
  auto* request = static_cast<FreehandRotationRequest*>(std::malloc(sizeof(FreehandRotationRequest)));
  if (!request) return Ending::Forward;
  *request = {c.child, c.w, c.w->PendingRecord};
  // Sends 455 back through the frame. SendMessageA returns only when that command is finished,
  // including any forwarding to the child with the same lParam, so the request can be freed
  // straight afterwards.
  SendMessageA(c.frame, WM_COMMAND, 455, reinterpret_cast<LPARAM>(request));
  std::free(request);
  return Ending::Forward;
}

// ---- Fit To Window and off-angle tracks ---------------------------------------------

Ending FitToWindow(const Command& c) {
  if (!c.child || !c.w) return Ending::Forward;
  pl3::Box box{};
  // A board takes its extent from the display list, so it needs one to exist; other editors
  // measure the design itself.
  if (c.w->editorKind == kEditorPcb) {
    if (!c.w->Display) return Ending::Forward;
    GetDisplayListBox(static_cast<DisplayList*>(c.w->Display), &box);
  } else if (!GetDesignExtent(c.w->design, c.w, 0, &box)) {
    return Ending::Forward;
  }
  RECT client{};
  GetClientRect(c.child, &client);
  std::uint32_t zoom = 0, scale = 0;
  pl3::Point centre{};
  // Fails when the client area has no width or height, as in a minimised window, and the view then
  // stays as it was.
  if (!FitZoomToBox(box, static_cast<std::uint32_t>(client.right - client.left),
                    static_cast<std::uint32_t>(client.bottom - client.top), &zoom, &scale, &centre))
    return Ending::Forward;
  // The zoom goes in first, then the view globals are brought up to date, and only then is the
  // view centred, so that centring works with the new zoom.
  c.w->Zoom = zoom;
  UpdateViewGlobals();
  CentreViewOnPoint(c.child, centre);
  MoveCursorToPoint(c.child, centre);
  return Ending::Forward;
}

// ---- Cursor style ------------------------------------------------------------------------

Ending SetCursorStyle(const Command& c, std::uint32_t style) {
  // Choosing the current style again does nothing, which also leaves the program-wide style as it
  // is.
  if (!c.child || !c.w || c.w->CursorStyle == style) return Ending::Forward;
  ProgramCursorStyle = style;
  c.w->CursorStyle = style;
  EraseCrosshair(*c.w);
  // Cursor 6 while any edit mode is active, cursor 0 when idle.
  SetEditCursor(c.w->EditMode ? 6 : 0);
  // Replays the last mouse position, so the erased cross-hair comes back in the new style without
  // waiting for the mouse to move.
  SendMessageA(c.child, WM_MOUSEMOVE, 0, static_cast<LPARAM>(c.w->LastMouseLParam));
  UpdateCursorMenu(c.frame);
  return Ending::Forward;
}

Ending FlipAutoNamePads(const Command& c) {
  // A program-wide switch that works without a child. The menu mark is set from the new value, so
  // the two stay in step.
  AutoNamePads = AutoNamePads ? 0 : 1;
  if (HMENU menu = GetMenu(c.frame))
    CheckMenuItem(menu, 341, MF_BYCOMMAND | (AutoNamePads ? MF_CHECKED : MF_UNCHECKED));
  return Ending::Forward;
}

// ---- Highlight net ----------------------------------------------------------------------

Ending HighlightNet(const Command& c, bool destination) {
  if (!c.child || !c.w) return Ending::Forward;
  CurrentWindowData& w = *c.w;
  // In a schematic the plain highlight always arms a tool; the immediate highlight further down is
  // for boards and for the destination command.
  if (!destination && w.editorKind == kEditorSchematic) {
    Cancel(c);
    SetHighlightNetTool(c.child);
    return Ending::Forward;
  }
  if (!destination && w.editorKind != kEditorPcb) return Ending::Forward;
  // A net can be highlighted at once only when the track in hand identifies it: one being placed
  // (modes 1 and 104), or the single selected track in mode 39.
  const bool placingTrack = w.EditMode == 1 || w.EditMode == 104;
  const bool oneTrack = w.EditMode == 39 && CountSelections(w.SelectionList, 1) == 1 && w.SelectionList &&
                        SelectionType(w.SelectionList) == Type_Track;
  // A highlight made at once changes the design; an armed tool does not yet
  // (its click records the highlight it makes).
  if (placingTrack || oneTrack) {
    // The change is recorded only if a highlight was really made.
    if (HighlightNetAtCursor(c.child, destination ? 0 : 1)) RecordDesignChange();
  } else {
    Cancel(c);
    if (destination)
      SetHighlightDestinationTool(c.child);
    else
      SetHighlightNetTool(c.child);
  }
  return Ending::Forward;
}

// ---- Mode entry ---------------------------------------------------------------------------

struct ModeRow {
  // One command that does no more than cancel, set an edit mode and perhaps change the cursor.
  UINT id;
  std::uint8_t mode;
  std::int32_t cursor;  // -1: unchanged
};
// For example, 2392 sets mode 109 with cursor 40, while 2445 sets mode 97 and leaves the cursor
// alone.
constexpr ModeRow kModeRows[] = {
    {2392, 109, 40}, {2474, 105, 38}, {2446, 103, 24}, {2438, 99, 34}, {2439, 100, 35},
    {2441, 101, 36}, {2445, 97, -1},  {2478, 106, -1},
};

bool EnterMode(const Command& c) {
  for (const ModeRow& row : kModeRows) {
    if (row.id != c.id) continue;
    // True means that the id belongs here, even with no window to act on, so RunCase stops
    // looking.
    if (!c.child || !c.w) return true;
    // The cancel works on the mode still in force, so it has to come before the new mode is
    // written.
    Cancel(c);
    c.w->EditMode = row.mode;
    if (row.cursor >= 0) SetEditCursor(static_cast<std::uint32_t>(row.cursor));
    return true;
  }
  return false;
}

// ---- Width and size steps --------------------------------------------------------------

bool StepWidth(const Command& c) {
  // Without a child the id is not claimed and falls through to the later groups of RunCase.
  if (!c.child) return false;
  switch (c.id) {
    // Each width step answers to two ids. The angle assist and direction commands share this
    // switch because they too need only the child.
    case 430: case 2315: IncreaseWidth(c.child, c.w); return true;
    case 431: case 2316: DecreaseWidth(c.child, c.w); return true;
    case 2027: case 2317: MinimiseWidth(c.child, c.w); return true;
    case 2028: case 2318: MaximiseWidth(c.child, c.w); return true;
    case 295: CycleAngleAssist(c.child); return true;
    case 297: FlipDirection(c.child); return true;
    default: return false;
  }
}

// ---- Operations of the editors ------------------------------------------------------

void RunOperationRow(const Command& c, const FrameOperationRow& row) {
  // The row's flags choose the steps, but their order is fixed: cancel, operate, rebuild, redraw,
  // record.
  if ((row.steps & kRowNeedsWindow) && (!c.child || !c.w)) return;
  if (row.steps & kRowCancel) Cancel(c);
  // An operation that reports 0 ends the row here, so nothing is redrawn and no change is
  // recorded.
  if (!PerformFrameCommandOperation(row.id, c.child)) return;
  // Comes before the redraw so that the view is painted from the new list. The old list is passed
  // in, and the result must replace it in the block.
  if ((row.steps & kRowRebuild) && c.w && c.w->editorKind == kEditorPcb && c.w->design)
    c.w->Display = RebuildDisplayList(c.w->design, static_cast<DisplayList*>(c.w->Display));
  if (row.steps & kRowRedraw) Redraw(c);
  if (row.steps & kRowRecord) RecordDesignChange();
}

// Wire, bus and the dimension tools: the pending insertion type of an idle
// window. Like every insert tool, they make the next click begin an
// insertion: a click state left by the Package Symbol or Copy tools would
// otherwise take the first click of the new tool.
bool SelectTypeTool(const Command& c) {
  std::uint8_t type = 0;
  switch (c.id) {
    case 2275: type = 28; break;
    case 2276: type = 29; break;
    case 2304: type = Type_Dimensioner; break;
    case 2681: type = Type_AngleDimensioner; break;
    default: return false;
  }
  // The id is claimed even without a window; RunCase then answers 0 if there is no child.
  if (!c.child || !c.w) return true;
  Cancel(c);
  // Wire and bus have their own setters and do not use the type found above. The dimension tools
  // write it to the block, and only if the cancel left the window idle.
  if (c.id == 2275) {
    SetWireTool();
  } else if (c.id == 2276) {
    SetBusTool();
  } else if (c.w->EditMode == 0) {
    c.w->InsertType = type;
    c.w->ClickState = 0;
  }
  SetEditCursor(6);
  return true;
}

// ---- The switch ---------------------------------------------------------------------------

bool IsToolId(UINT id) {
  // These ids go straight to SelectTool ahead of the main switch, so a case added there for one of
  // them would never run. 2263 is left out because InsertCentroid has to check the symbol first.
  switch (id) {
    case 251: case 254: case 2552: case 2550: case 2549: case 2551: case 2483: case 257: case 215:
    case 201: case 359: case 2386: case 2578: case 2587: case 2588: case 2645: case 2591: case 2593:
    case 2607: case 2611: case 2023: case 2025: case 256: case 258: case 265: case 457: case 458:
    case 2605: case 492: case 494:
      return true;
    default:
      return false;
  }
}

bool IsLocatorId(UINT id) { return LocatorKindOf(id) != 0; }

Ending RunCase(Command& c) {
  const UINT id = c.id;
  if (id >= kFirstWindowListId && id < kWindowListMoreId) {
    // The command id less 2455 is the child's control id within the MDI client. A missing child is
    // ignored.
    if (HWND w = GetDlgItem(MDIClientWindow, static_cast<int>(id) - 2455))
      SendMessageA(MDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
    return Ending::Forward;
  }
  if (IsToolId(id)) return SelectTool(c);
  if (IsLocatorId(id)) return InsertLocator(c);
  if (SelectTypeTool(c)) return c.child ? Ending::Forward : Ending::Return0;
  if (EnterMode(c)) return c.child ? Ending::Forward : Ending::Return0;
  if (StepWidth(c)) return Ending::Forward;
  switch (id) {
    case 283:
      // Posted, not sent, so this command can finish before the frame begins to close.
      PostMessageA(c.frame, WM_CLOSE, 0, 0);
      return Ending::Forward;
    case 327:
      // The child may be gone when this returns, which is why DoFrameCommand tests the handle
      // again before forwarding.
      if (c.child) SendMessageA(c.child, WM_CLOSE, 0, 0);
      return Ending::Forward;
    case 291:
      return CloseAll();
    case 287:
      SendMessageA(MDIClientWindow, WM_MDITILE, MDITILE_HORIZONTAL, 0);
      return Ending::Return0;
    case 2365:
      SendMessageA(MDIClientWindow, WM_MDITILE, MDITILE_VERTICAL, 0);
      return Ending::Return0;
    case 288:
      SendMessageA(MDIClientWindow, WM_MDICASCADE, 0, 0);
      return Ending::Return0;
    case 318:
    case 320:
      // WM_MDINEXT takes a non-zero lParam as the previous child and zero as the next, so 318 goes
      // back and 320 forward.
      if (c.child) SendMessageA(MDIClientWindow, WM_MDINEXT, reinterpret_cast<WPARAM>(c.child), id == 318 ? 1 : 0);
      return Ending::Forward;
    case 343:
      ToggleShowState(c, c.child);
      return Ending::Forward;
    case 317:
      ToggleShowState(c, c.frame);
      return Ending::Forward;
    case kWindowListMoreId: {
      // The dialog's result is the chosen child's handle, and 0 means that none was chosen.
      const INT_PTR chosen = DialogBoxParamA(c.instance, MAKEINTRESOURCE(1217), c.frame, &WindowListDlgProc, 0);
      if (chosen) {
        SendMessageA(MDIClientWindow, WM_MDIACTIVATE, static_cast<WPARAM>(chosen), 0);
        // Asks which child is active now instead of relying on the chosen handle.
        SetFocus(reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)));
      }
      return Ending::Forward;
    }
    case 417:
      DialogBoxParamA(c.instance, "ABOUTDLG", c.frame, &AboutDlgProc, 0);
      return Ending::Forward;
    case 2043:
      ShowHelp();
      return Ending::Forward;
    case 260:
      EnterViewMode(c, 35, 15);
      return Ending::Forward;
    case 261:
      EnterViewMode(c, 36, 16);
      return Ending::Forward;
    case 262:
      EnterViewMode(c, 37, 12);
      return Ending::Forward;
    case 429:
      return CopySelection(c);
    case 2263:
      return InsertCentroid(c);
    case 2041:
      return FreehandRotation(c);
    case 455:
      return RotateByTypedAngle(c, reinterpret_cast<FreehandRotationRequest*>(c.lParam)) ? Ending::Forward
                                                                                          : Ending::Return0;
    case 2506:
      return FitToWindow(c);
    case 2499:
      // Boards only, as the tracks are found in the display list. The redraw shows the marks just
      // set.
      if (c.child && c.w && c.w->editorKind == kEditorPcb) {
        Cancel(c);
        HighlightOffAngleTracks(c.w);
        Redraw(c);
      }
      return Ending::Forward;
    case 2267:
      return HighlightNet(c, false);
    case 2266:
      return HighlightNet(c, true);
    case 2015:
      return SetCursorStyle(c, 1);
    case 2016:
      return SetCursorStyle(c, 0);
    case 341:
      return FlipAutoNamePads(c);
    case 298:
      if (c.child) {
        ShowSelectGridDialog(c.frame);
        Redraw(c);
      }
      return Ending::Forward;
    case 462:
      // A second id for command 498, sent through the frame so that it takes the whole road of its
      // own.
      SendMessageA(c.frame, WM_COMMAND, 498, 0);
      return Ending::Forward;
    case 2336:
    case 2337:
    case 2356: {
      // The old value is kept and put back instead of assuming 1, so a nested use leaves the flag
      // as it found it.
      const std::uint8_t saved = EditorDialogOpenFlag;
      EditorDialogOpenFlag = 0;
      PerformFrameCommandOperation(id, c.child);
      EditorDialogOpenFlag = saved;
      return Ending::Forward;
    }
    case 2582: case 2583: case 2584: case 2661: case 2663: case 2664:
      // These cancel first and then run whatever the operation reports, with no redraw or record
      // step here, unlike the rows of the operation table.
      Cancel(c);
      PerformFrameCommandOperation(id, c.child);
      return Ending::Forward;
    default:
      break;
  }
  // Ids not handled so far are offered to the document commands, then the editing commands, then
  // the operation table. One that nobody claims is still forwarded to the child.
  HWND made = nullptr;
  switch (RunDocumentCommand(c.frame, c.child, id, c.instance, &made)) {
    case DocumentEnding::NotMine: break;
    case DocumentEnding::Forward: return Ending::Forward;
    case DocumentEnding::Return0: return Ending::Return0;
    case DocumentEnding::ReturnWindow:
      // The handle of the window made becomes the answer to the message, by way of ReturnResult.
      c.result = reinterpret_cast<LRESULT>(made);
      return Ending::ReturnResult;
  }
  if (RunFrameEditingCommand(c.frame, c.child, c.w, id)) return Ending::Forward;
  if (const FrameOperationRow* row = FindFrameOperationRow(id)) RunOperationRow(c, *row);
  return Ending::Forward;
}

}  // namespace

bool FitZoomToBox(const pl3::Box& box, std::uint32_t clientWidth, std::uint32_t clientHeight, std::uint32_t* zoom,
                  std::uint32_t* scale, pl3::Point* centre) {
  // Guards the divisions below; the outputs are left unwritten.
  if (clientWidth == 0 || clientHeight == 0) return false;
  // Coordinates are treated as unsigned 32-bit values. Two of them can add up to more than 32 bits
  // hold, as 3,000,000,000 and 4,000,000,000 do, so the midpoints are worked out in 64 bits.
  const auto x1 = static_cast<std::uint32_t>(box.xmin), x2 = static_cast<std::uint32_t>(box.xmax);
  const auto y1 = static_cast<std::uint32_t>(box.ymin), y2 = static_cast<std::uint32_t>(box.ymax);
  centre->x = static_cast<std::int32_t>((static_cast<std::uint64_t>(x1) + x2) / 2);
  centre->y = static_cast<std::int32_t>((static_cast<std::uint64_t>(y1) + y2) / 2);
  // Subtracts the smaller from the larger, so swapped edges do not wrap round to a huge size.
  const std::uint32_t width = x1 > x2 ? x1 - x2 : x2 - x1;
  const std::uint32_t height = y1 > y2 ? y1 - y2 : y2 - y1;
  // The axis that needs more units per pixel decides. A box of 100,000 by 30,000 in a client area
  // of 800 by 600 gives 125 and 50, so the zoom is 125 and the scale 34,359,738.
  std::uint32_t z = std::max(width / clientWidth, height / clientHeight);
  constexpr std::uint32_t kMostZoom = 1024000;
  // A box smaller than the client area divides to 0; raising it to 1 also keeps the scale's
  // division valid.
  z = std::clamp<std::uint32_t>(z, 1, kMostZoom);
  *zoom = z;
  *scale = static_cast<std::uint32_t>(4294967295.0 / z);
  return true;
}

bool IsOffAngleTrack(pl3::Point a, pl3::Point b) {
  // Taken as doubles, so that the difference of two far-apart coordinates cannot overflow.
  const double dx = std::fabs(static_cast<double>(a.x) - b.x);
  const double dy = std::fabs(static_cast<double>(a.y) - b.y);
  const double diagonal = std::fabs(dx - dy);
  // Within 2 units of horizontal, vertical or the exact diagonal a track counts as on angle, which
  // absorbs rounding in short tracks. It also keeps the divisors below from being 0.
  if (dx <= 2 || dy <= 2 || diagonal <= 2) return false;
  double ratio;
  // Compares the track with the nearest of the three directions: horizontal when it is more than
  // twice as wide as high, vertical in the opposite case, and the diagonal in between.
  if (dx > 2 * dy)
    ratio = dy / dx;
  else if (dy > 2 * dx)
    ratio = dx / dy;
  else
    ratio = diagonal / dy;
  // In effect the ratio must exceed about 0.008. With dx 1000, a dy of 5 gives 0.031 and passes as
  // straight, while a dy of 10 gives 0.063 and is off angle.
  return std::atan(ratio) * 6.283185307 > 0.05;
}

int HighlightOffAngleTracks(CurrentWindowData* state) {
  if (!state || !state->Display) return 0;
  int count = 0;
  auto* list = static_cast<DisplayList*>(state->Display);
  for (DisplayNode* node = list->lists[DisplayList_General]; node; node = node->next) {
    DisplayItem* item = node->item;
    // Takes only tracks on layers 1 to 32 whose flag bit 2 is clear. The kind test must come
    // before the cast to LineItem below.
    if (!item || item->kind != Type_Track || item->layer < 1 || item->layer > 32 || (item->flags & 2)) continue;
    const auto* line = reinterpret_cast<const LineItem*>(item);
    if (!IsOffAngleTrack({line->record.x1, line->record.y1}, {line->record.x2, line->record.y2})) continue;
    HighlightDisplayItem(item);
    // The design's own entity is marked along with the display item, when the item has one.
    if (item->entity) TowerEntity(item->entity)->flags |= kEntityHighlighted;
    ++count;
  }
  return count;
}

LRESULT DoFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam, HINSTANCE instance) {
  // The low word of wParam is the command id; the full wParam is kept for forwarding.
  Command c{frame, nullptr, LOWORD(wParam), wParam, lParam, instance, nullptr, 0};
  if (MDIClientWindow) {
    HWND active = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
    // With no active child the handle is null and fails this test, so the child stays null.
    if (IsWindow(active)) c.child = active;
  }
  if (c.child) c.w = ActiveWindowData;
  switch (RunCase(c)) {
    case Ending::Return0: return 0;
    case Ending::Return1: return 1;
    case Ending::ReturnResult: return c.result;
    case Ending::Forward: break;
  }
  // Forwards the original parameters. The case may have closed the child, so its handle is tested
  // again first.
  if (c.child && IsWindow(c.child)) SendMessageA(c.child, WM_COMMAND, wParam, lParam);
  return 0;
}
