/*
 * Carries out single-key edits on the active window: choosing a layer, starting a spiral, stepping
 * back, returning a moved selection to its start and turning it. Each public function reads
 * ActiveWindowData and does nothing without one, then picks its action from the editor kind, the
 * edit mode, and the selection or pending record. Where these functions change a ghosted item
 * themselves, they call the same ghost drawing before and after: the first call erases the old
 * picture, the second draws the new one. A return between the two calls would leave the ghost
 * wrong on screen.
 */
#include "edit/item_key_commands.h"

#include <cstring>
#include <initializer_list>
#include <memory>

#include "draw/ghost_seams.h"
#include "edit/dialog_mouse.h"
#include "edit/engine_seams.h"
#include "edit/frame_seams.h"
#include "edit/key_command_seams.h"
#include "edit/selection_actions.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/editor_input.h"
#include "objects/editor_modes.h"
#include "objects/editor_seams.h"
#include "objects/graphic_records.h"
#include "objects/locator_dispatch.h"
#include "objects/selection_seams.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kStateToolChosen = 0x40;
constexpr UINT kDeleteVertexCommand = 422;
constexpr std::uint8_t kModeDrawPolygon = 13;
constexpr std::uint8_t kModeDrawTrack = 1;
constexpr std::uint8_t kModeContinueTrack = 104;

// The result points into the given list, so it is valid only as long as that list. Null when the
// list is empty or no entry carries the primary flag.
const SelectionInfo* FirstPrimary(const SelectionInfo* list) {
  for (const SelectionInfo* s = list; s; s = s->next)
    if (s->flags & kSelectionPrimary) return s;
  return nullptr;
}

// The edit code of the selection: what part of its first primary item is held.
std::uint16_t SelectionEditCode(const SelectionInfo* list) {
  // With no primary item the code is 0, which RotateSelection lets through as an ordinary
  // selection.
  const SelectionInfo* first = FirstPrimary(list);
  return first ? first->grabbedPart : 0;
}

bool IsPolygonLike(std::uint16_t type) {
  switch (type) {
    case 4: case 8: case 9: case 41: case 42: case 43: case 44: case 45: case 49: return true;
    default: return false;
  }
}

bool BackspaceKind(std::uint32_t kind) {
  return kind == kEditorPcb || kind == kEditorShape || kind == kEditorPcbSymbol || kind == kEditorPadStack ||
         kind == kEditorSchematicSymbol || kind == kEditorSchematic;
}

// SendMessage returns only after the frame window has handled the command, so the deletion has
// been dealt with when this returns.
void DeleteVertex() { SendMessage(FrameWindow, WM_COMMAND, kDeleteVertexCommand, 0); }

void UndoWithWaitCursor(HWND view, CurrentWindowData& w) {
  // Cancelling comes first, so the entries are counted and undone with no operation still in
  // progress.
  CancelCurrentOperation(view, &w);
  HCURSOR previous = nullptr;
  // The wait cursor appears only for longer steps: 10 entries leave the cursor alone, 11 change
  // it.
  const bool wait = CountUndoStepEntries(0) > 10;
  if (wait) previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  UndoLastStep();
  if (wait) SetCursor(previous);
  if (w.editorKind == kEditorSchematic) UpdateNetNameLocators(w.design, 0);
  RedrawView(view);
  MoveCrosshair(view, &w.Crosshair, w.CrosshairPos.x, w.CrosshairPos.y);
  SetEditCursor(w.CursorKind);
}

// Erases (or draws) the selection ghost and the ratsnest lines together.
void ToggleSelectionAndRatsnest(HWND view, const CurrentWindowData& w) {
  // The list must be in the same state for the erasing call as when it was drawn, so callers
  // change the selection only after the first call.
  HDC dc = GetDC(view);
  GhostSelectionArray(dc, w.SelectionList);
  DrawRatsnestLines(dc);
  ReleaseDC(view, dc);
}

bool SelectionHolds(const SelectionInfo* list, std::initializer_list<std::uint16_t> types) {
  // Looks at all entries, primary or not; one match is enough. An empty list gives false.
  for (const SelectionInfo* s = list; s; s = s->next) {
    const std::uint16_t type = ItemTypeCode(SelectionItem(*s));
    for (const std::uint16_t t : types)
      if (type == t) return true;
  }
  return false;
}

bool PlacesGraphicItem(std::uint8_t mode) {
  return (mode >= 1 && mode <= 18) || (mode >= 20 && mode <= 22) || mode == 28 || mode == 29 || mode == 38 ||
         (mode >= 64 && mode <= 67) || mode == 104 || mode == 107 || mode == 108;
}

// A hole, a board outline line or arc, or a slot: Set Layer leaves it as it
// is. A slot is drilled, not etched: it stays on its own drill layer.
bool KeepsItsLayer(const EntityRecord& r) {
  switch (r.header.recordType) {
    case Type_Hole: return true;
    case Type_Track:
      return (r.header.state & (kStateBoardOutline | kStatePlatedSlot | kStateNonPlatedSlot)) != 0;
    case Type_Arc: return (r.header.state & kStateOutlineArc) != 0;
    default: return false;
  }
}

// Runs the dialog over the window's table; on OK takes the edited table and
// the chosen layer as the routing layer. The chosen layer, or -1 on Cancel.
int ChooseLayer(HWND view, CurrentWindowData& w, std::uint16_t mode) {
  auto block = std::make_unique<SelectLayerBlock>();
  // The dialog works on the block's copy of the layer table, so Cancel leaves the window's table
  // and routing layer as they were.
  PrepareSelectLayerBlock(block.get(), w.layerTable, w.RoutingLayer, mode);
  if (!ShowSelectLayerDialog(view, block.get())) return -1;
  // The view is redrawn only when the table's bytes differ; picking a layer alone causes no full
  // redraw.
  if (std::memcmp(&block->table, &w.layerTable, sizeof(LayerTable)) != 0) {
    w.layerTable = block->table;
    RedrawView(view);
  }
  // This happens before the caller decides about the item. A caller that then rejects the layer,
  // for example because validation fails, still leaves it as the routing layer.
  w.RoutingLayer = block->chosenLayer;
  return block->chosenLayer;
}

// The layer byte of the locator being placed.
std::uint8_t* PlacedLocatorLayer(CurrentWindowData& w) {
  // The pending record wins over the temporary entity. The pointer leads into the live payload, so
  // writing through it changes the locator itself; null when neither holds a layer byte.
  if (w.PendingRecord) return &w.PendingRecord->payload[0];
  Entity* e = TowerEntity(w.TemporaryEntity);
  return e && e->payloadSize > 0 ? EntityPayload(e) : nullptr;
}

void StartSpiralInstead(HWND view, CurrentWindowData& w, EntityRecord** slot) {
  // Must come before SetSpiralTool, which does nothing unless the edit mode is 0.
  CancelCurrentOperation(view, &w);
  SetSpiralTool();
  BeginInsertSpiral(view, slot, &w.Button);
}

}  // namespace

void SetCurrentItemLayer(HWND view, EntityRecord** slot, pl3::Point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  if (w->editorKind == kEditorPadStack) {
    if (w->ViewFlags & 0x4) SendMessage(view, WM_COMMAND, 241, 0);
    return;
  }
  if (w->editorKind != kEditorPcb && w->editorKind != kEditorPcbSymbol) return;
  EntityRecord* pending = slot ? *slot : nullptr;
  const std::uint8_t mode = w->EditMode;
  // A named object, so it lasts until the function returns and spans the dialog on every path
  // below.
  const MouseHeldThroughDialog held(view);
  if (mode == 33 || mode == 110) {
    GhostCurrentMode(view);
    const int layer = ChooseLayer(view, *w, 1);
    std::uint8_t* locatorLayer = PlacedLocatorLayer(*w);
    // The locator moves only between layers of one kind.
    if (layer >= 0 && locatorLayer && w->layerTable.layers[*locatorLayer].kind == w->layerTable.layers[layer].kind)
      *locatorLayer = static_cast<std::uint8_t>(layer);
    GhostCurrentMode(view);
    UpdateStatusBar(view);
    return;
  }
  if (mode == Mode_EditSelection || mode == Mode_AddNewPad) {
    // Checked before the dialog opens, so a selection holding one of these types is refused
    // without asking for a layer.
    if (SelectionHolds(w->SelectionList, {38, 39, 44, 45, 46, 47, 106, 163})) {
      MessageBeep(MB_ICONEXCLAMATION);
      return;
    }
    const bool planes = SelectionHolds(w->SelectionList, {8, 9, 10, 35, 37, 41, 42, 43, 44, 45, 49});
    const int layer = ChooseLayer(view, *w, planes ? 2 : 0);
    if (layer < 0) return;
    // One symbol instance anywhere in the selection makes it action 3 for the whole selection. The
    // same action number is validated and then performed, so the two calls must stay in step.
    const std::uint32_t action = SelectionHolds(w->SelectionList, {Type_SymbolInstance}) ? 3 : 4;
    if (!ValidateSelectionForAction(action, static_cast<std::uint32_t>(layer))) return;
    ToggleSelectionAndRatsnest(view, *w);
    PerformSelectionArrayAction(action, static_cast<std::uint32_t>(layer));
    ToggleSelectionAndRatsnest(view, *w);
    UpdateStatusBar(view);
    return;
  }
  if (PlacesGraphicItem(mode) && pending) {
    if (KeepsItsLayer(*pending)) return;  // the drawing goes on unchanged
    GhostCurrentMode(view);
    const int layer = ChooseLayer(view, *w, 0);
    // The first payload byte is the layer. On Cancel it is kept, but the ghost is still drawn
    // again below.
    if (layer >= 0) pending->payload[0] = static_cast<std::uint8_t>(layer);
    GhostCurrentMode(view);
    // The bar names the layer chosen now, not at the next move of the mouse.
    UpdateStatusBar(view);
    return;
  }
  if ((mode == 24 || mode == 25) && (ItemTypeCode(w->design) == 107 || ItemTypeCode(w->design) == 109)) {
    GhostCurrentMode(view);
    const int layer = ChooseLayer(view, *w, 0);
    if (layer >= 0) w->CurrentLayer = static_cast<std::uint8_t>(layer);
    GhostCurrentMode(view);
    UpdateStatusBar(view);
    return;
  }
  // Also reached by a placing mode without a pending record, and by modes 24 and 25 in a design of
  // another type.
  StartSpiralInstead(view, *w, slot);
}

void SetSpiralTool() {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->EditMode != 0) return;
  w->StateFlags &= ~kStateToolChosen;
  w->InsertType = Type_Spiral;
  w->ClickState = 0;
}

void BackspaceCommand(HWND view, EntityRecord** slot, pl3::Point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !BackspaceKind(w->editorKind)) return;
  EntityRecord* pending = slot ? *slot : nullptr;
  // A selection being edited never reaches the undo branch: whatever is not handled here, such as
  // a track held by a part other than 1 or 2, falls through to the beep at the end.
  if (w->EditMode == Mode_EditSelection) {
    const SelectionInfo* first = FirstPrimary(w->SelectionList);
    if (first && CountSelections(w->SelectionList, 1) == 1) {
      const std::uint16_t type = ItemTypeCode(SelectionItem(*first));
      const std::uint16_t code = first->grabbedPart;
      if (type == Type_Track && (code == 1 || code == 2)) {
        RipUpSelectedTrack(const_cast<SelectionInfo*>(first));
        return;
      }
      if (IsPolygonLike(type) && (code == 4 || code == 5)) {
        DeleteVertex();
        return;
      }
    }
  } else if (pending && pending->header.recordType == Type_Track &&
             (w->EditMode == kModeDrawTrack || w->EditMode == kModeContinueTrack)) {
    // Erased while the record still has its old shape; after RipUpTrack the old ghost could no
    // longer be matched.
    GhostCurrentMode(view);
    RipUpTrack(pending);
    GhostCurrentMode(view);
    return;
  } else if (pending && IsPolygonLike(pending->header.recordType) && w->EditMode == kModeDrawPolygon) {
    // Planes, cutouts, keepouts and outlines are drawn as polygons too.
    DeleteVertex();
    return;
  } else if (!w->SelectionList && !pending) {
    // Both the selection and the pending record must be empty, so Backspace cannot undo a stored
    // step while something is in hand.
    UndoWithWaitCursor(view, *w);
    return;
  }
  MessageBeep(MB_ICONEXCLAMATION);
}

void ReturnSelectionToStart(HWND view) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || (w->EditMode != Mode_EditSelection && w->EditMode != Mode_AddNewPad)) return;
  if (!w->OriginalBlockOrigin) return;
  const pl3::Point start = *w->OriginalBlockOrigin;
  if (start.x == w->BlockOrigin.x && start.y == w->BlockOrigin.y) return;
  const std::uint8_t assist = w->AngleAssist;
  // Angle assist stays off through the move and both ghost drawings and is restored last; an early
  // return added in between must restore it too.
  w->AngleAssist = 0;
  ToggleSelectionAndRatsnest(view, *w);
  // Subtracting as unsigned wraps where signed subtraction could overflow, which is undefined.
  // From a block origin of 4000 back to a start of 1000, the wrapped difference converts to -3000.
  const std::int32_t dx = static_cast<std::int32_t>(static_cast<std::uint32_t>(start.x) -
                                                    static_cast<std::uint32_t>(w->BlockOrigin.x));
  const std::int32_t dy = static_cast<std::int32_t>(static_cast<std::uint32_t>(start.y) -
                                                    static_cast<std::uint32_t>(w->BlockOrigin.y));
  MoveSelectionArray(w->SelectionList, dx, dy);
  // Once the origin equals the start, a repeated call stops at the comparison above and moves
  // nothing.
  w->BlockOrigin = start;
  UpdateMovingPoints();
  ToggleSelectionAndRatsnest(view, *w);
  w->AngleAssist = assist;
}

int RotateSelection(HWND view, const pl3::Transform& transform) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  // Refused before any ghost is touched, so the picture stays as it is.
  switch (SelectionEditCode(w->SelectionList)) {
    case 4: case 5: case 8: case 9: case 10:
      MessageBeep(0);
      return 0;
    default:
      break;
  }
  const SelectionInfo* first = FirstPrimary(w->SelectionList);
  if (first && CountSelections(w->SelectionList, 0) == 1 &&
      ItemTypeCode(SelectionItem(*first)) == Type_AttributeLocator) {
    const Tower* item = SelectionItem(*first);
    auto* locator = static_cast<LocatorPayload*>(static_cast<void*>(EntityPayload(TowerEntity(item))));
    // Only an exact match with the four terms of R90 gives 1; any other transform passes 0. The
    // transform's offset plays no part.
    const bool clockwise = transform.a == pl3::R90.a && transform.b == pl3::R90.b && transform.c == pl3::R90.c &&
                           transform.d == pl3::R90.d;
    GhostSelectionAndMode(view, w->PendingRecord);
    // Edits the entity's payload in place, so the ghost has to be erased beforehand with the old
    // text direction.
    RotateLocatorText(locator, clockwise ? 1 : 0);
    GhostSelectionAndMode(view, w->PendingRecord);
    return 1;
  }
  ToggleSelectionAndRatsnest(view, *w);
  TransformSelectionArray(&transform);
  // Runs after the transform and before the redraw, so the second drawing works from updated
  // points.
  UpdateMovingPoints();
  ToggleSelectionAndRatsnest(view, *w);
  return 1;
}
