// The mouse road's calls into the placing tools (edit/engine_seams.h): the
// ghost updater of a mode, the commit of its click and the start of an
// insertion, each sent to the tool that owns the mode or the pending
// insertion type. A mode without a ghost of its own draws none; a commit
// the mode does not have is refused with a beep; an insertion type the
// window's kind does not place starts nothing.
#include <cstdlib>
#include <memory>

#include "edit/centroids.h"
#include "edit/drawn_items.h"
#include "edit/engine_seams.h"
#include "edit/frame_seams.h"
#include "edit/insert_pin_seams.h"
#include "edit/insertion.h"
#include "edit/insertion_array.h"
#include "edit/key_command_seams.h"
#include "edit/locator_insertion.h"
#include "edit/macro_block_seams.h"
#include "edit/measure_tool.h"
#include "edit/net_edit_seams.h"
#include "edit/nearest_pad.h"
#include "edit/pin_placing.h"
#include "edit/selection.h"
#include "edit/selection_actions.h"
#include "edit/status_bar.h"
#include "edit/symbol_insertion.h"
#include "edit/window_data.h"
#include "objects/attribute_locators.h"
#include "objects/cursor_zoom.h"
#include "objects/datums.h"
#include "objects/design_walks.h"
#include "objects/dimensioner_seams.h"
#include "objects/dimensioners.h"
#include "objects/editor_modes.h"
#include "objects/editor_seams.h"
#include "objects/locator_dispatch.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "objects/pad_names.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

bool IsDimensionerMode(std::uint8_t mode) { return mode >= kModeDimensionerA && mode <= kModeAngleLabel; }

// The modes that carry the selection array on the cursor.
bool IsSelectionArrayMode(std::uint8_t mode) {
  return mode == Mode_EditSelection || mode == Mode_AddNewPad || mode == Mode_AddNewSymbol;
}

constexpr std::uint8_t kInsertTypePin = 33;
constexpr int kPinListColumns = 30009;

// The pin tool's click: the Insert Pin dialog over the unplaced pins, or a
// message when every pin is placed.
void BeginPinInsertion(HWND window, CurrentWindowData& w) {
  if (!HasUnplacedPins(w.design)) {
    MessageBox(window, "Cannot insert pin - no unplaced pins exist.", "Error Inserting Pin", MB_OK);
    return;
  }
  RunInsertPinDialog(window, w.design);
  w.InsertType = kInsertTypePin;
  w.ClickState = 0;
  SaveColumnWidths(kPinListColumns);
}

constexpr std::uint8_t kModeAddNewLocator = 71;
constexpr std::uint8_t kModePositionLocator = 74;

// The click that fixes a new locator's point (71) and, for the kinds that
// carry a text, the one that fixes the text (74) and stores the locator.
void CommitLocatorClick(std::uint8_t mode, HWND window, ButtonRecord* button, EntityRecord** pendingSlot) {
  if (!pendingSlot || !*pendingSlot || !button) return;
  LocatorClickResult result = kLocatorClickInsert;
  if (mode == kModeAddNewLocator) result = AcceptLocatorClick(window, *pendingSlot, button->Cursor);
  if (result == kLocatorClickCancel) {
    CancelCurrentOperation(window, ActiveWindowData);
  } else if (result == kLocatorClickInsert) {
    std::unique_ptr<EntityRecord> record(*pendingSlot);
    *pendingSlot = nullptr;
    InsertLocator(record);
    *pendingSlot = record.release();  // what the insert left in hand, if anything
  }
}

bool IsSchematicKind(const CurrentWindowData& w) {
  return (w.editorKind & (kEditorSchematicSymbol | kEditorSchematic)) != 0;
}

// Dimensioners and spirals are drawn on boards and PCB symbols only.
bool IsPcbKind(const CurrentWindowData& w) { return (w.editorKind & (kEditorPcb | kEditorPcbSymbol)) != 0; }

constexpr std::uint8_t kModeNamePad = 31;
constexpr std::uint8_t kModeRemovePadName = 41;
constexpr std::uint8_t kModeStartInsert = 83;
constexpr std::uint8_t kNetEditType = 168;
constexpr int kNetEditAddFirst = 1, kNetEditAddNext = 2, kNetEditRemove = 3;

// The pad under the cursor that the naming hover highlighted loses its name
// (mode 41); the tool stays for the next pad.
void RemovePickedPadName(HWND window, CurrentWindowData& w) {
  if (!w.Selection) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  pl3::Box box{};
  const bool boxed = GetBox(w.Selection, &box) != 0;
  DeletePadLabel(w.Selection);
  RecordDesignChange();
  if (boxed)
    RedrawViewRect(window, &box, 1);
  else
    RedrawView(window);
}

// The pad name being moved (42) is put down where its ghost stands: the pad
// keeps its name at the new place and the tool ends. The window's pad-name
// text, which the naming tools step on, is left as it was.
void PutDownMovedPadName(HWND window, CurrentWindowData& w) {
  if (!w.PadLabelInHand || !w.Selection) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  GhostCurrentMode(window);
  char* naming = w.PadNameText;
  w.PadNameText = nullptr;
  AcceptPadName(window, nullptr);
  std::free(w.PadNameText);
  w.PadNameText = naming;
  ReleaseTower(&w.TemporaryEntity);  // the old label, replaced
  ReleaseTower(&w.Selection);
  RecordDesignChange();
  ClearToolMode(window);
}

// The net-editing tool's click on its own record (mode 111, and the
// accept of a drag in mode 83 while the tool's record is in hand).
bool AcceptNetEditClick(HWND window, EntityRecord** pendingSlot) {
  EntityRecord* record = pendingSlot ? *pendingSlot : nullptr;
  if (!record || record->header.recordType != kNetEditType || !NetEditTool.accept) return false;
  HDC dc = GetDC(window);
  NetEditTool.accept(dc, record);
  ReleaseDC(window, dc);
  return true;
}

// A click the tool last ran with restarts it: an add starts again from its
// first pin; a removal is not restarted by a plain click.
void RestartNetEdit(CurrentWindowData& w, ButtonRecord* button) {
  if (w.editorKind != kEditorPcb || !w.NetEditingEnabled || !NetEditTool.begin || !button) return;
  const int operation = NetEditTool.operation == kNetEditAddNext ? kNetEditAddFirst : NetEditTool.operation;
  if (operation <= 0 || operation == kNetEditRemove) return;
  NetEditTool.begin(button, operation);
}

}  // namespace

void UpdateModeGhost(GhostKind kind, HDC dc, ButtonRecord* button, EntityRecord** pendingSlot) {
  EntityRecord* pending = pendingSlot ? *pendingSlot : nullptr;
  switch (kind) {
    case GhostKind::Dimensioner:
      if (button) MoveDimensionerInsertion(dc, pending, button->Cursor);
      return;
    case GhostKind::MeasuringLine:
      if (button && ActiveWindowData)
        MeasureDragStep(static_cast<HWND>(ActiveWindowData->Window), dc, pending, button->Cursor);
      return;
    case GhostKind::Datum:
      if (button) MoveDatumGhost(dc, pending, button->Cursor);
      return;
    case GhostKind::InsertionArray:
      if (button) MoveInsertionGhost(dc, button->Cursor);
      return;
    case GhostKind::SelectionMove:
      if (button && ActiveWindowData)
        MoveSelectionToPoint(static_cast<HWND>(ActiveWindowData->Window), ActiveWindowData->SelectionList,
                             button->Cursor, 1);
      return;
    case GhostKind::OriginMarker:
      if (button && ActiveWindowData) {
        // The marker the origin tools move rides on the window's anchor point.
        CurrentWindowData& w = *ActiveWindowData;
        MarkerDrag drag{w.AnchorPoint, button->Cursor};
        DragOriginMarker(w.Window, drag);
        w.AnchorPoint = drag.marker;
      }
      return;
    case GhostKind::Locator:
      // The new locator's point (71) or its text (74) follows the cursor.
      if (button && ActiveWindowData && pending) {
        void* view = ActiveWindowData->Window;
        if (ActiveWindowData->EditMode == kModePositionLocator)
          DragLocatorText(view, pending, button->Cursor);
        else
          MoveNewLocator(view, pending, button->Cursor);
      }
      return;
    case GhostKind::PadNamePicking:
      if (ActiveWindowData) DoNamePins(static_cast<HWND>(ActiveWindowData->Window), button);
      return;
    case GhostKind::NetEditing:
      if (button && pending && NetEditTool.mouseMove) NetEditTool.mouseMove(dc, pending, button->Cursor);
      return;
    case GhostKind::MacroBlock:
      if (button && pending && MacroBlockPaste.mouseMove) MacroBlockPaste.mouseMove(dc, pending, button->Cursor);
      return;
    case GhostKind::TemporaryEntity:
      // The new pin's square, or the designator or attribute copy being placed.
      if (button && ActiveWindowData) {
        if (ActiveWindowData->EditMode == Mode_NewPin)
          MoveNewPin(dc, button->Cursor);
        else
          DragPlacedCopy(*ActiveWindowData, button->Cursor);
      }
      return;
    case GhostKind::PadNameMoving:
      // The name in hand follows the cursor (its place is what the click
      // keeps): its ghost is erased, moved and drawn again.
      if (button && ActiveWindowData && ActiveWindowData->PadLabelInHand) {
        PadLabelHead* label = ActiveWindowData->PadLabelInHand;
        GhostPadLabel(dc, label);
        MoveLabelToMouse(label, button->Cursor);
        GhostPadLabel(dc, label);
      }
      return;
    case GhostKind::Centroid:
      if (button && ActiveWindowData) UpdateCentroidGhost(ActiveWindowData->EditMode, dc, pending, button->Cursor);
      return;
    default:
      // A mode whose tool draws no ghost of its own leaves the view alone.
      UpdateDrawnItemGhost(kind, dc, button, pendingSlot);
      return;
  }
}

void CommitModeItem(std::uint8_t mode, HWND window, ButtonRecord* button, EntityRecord** pendingSlot) {
  if (IsDimensionerMode(mode)) {
    ClickDimensionerInsertion(window, pendingSlot);
  } else if (mode == Mode_Measure) {
    MeasureAcceptStep(window, pendingSlot ? *pendingSlot : nullptr);
  } else if (mode == kModePlacingDatum) {
    InsertDatum(pendingSlot);
  } else if (mode == kModeAddNewLocator || mode == kModePositionLocator) {
    CommitLocatorClick(mode, window, button, pendingSlot);
  } else if (mode == Mode_EditNet || mode == kModeStartInsert) {
    // Mode 83 comes here for a dragged accept only: the net-editing tool's step.
    if (!AcceptNetEditClick(window, pendingSlot) && mode == kModeStartInsert) MessageBeep(MB_ICONEXCLAMATION);
  } else if (mode == kModeNamePad) {
    AcceptPadName(window, pendingSlot);
  } else if (mode == kModeRemovePadName) {
    if (ActiveWindowData) RemovePickedPadName(window, *ActiveWindowData);
  } else if (mode == Mode_MovePadName) {
    if (ActiveWindowData) PutDownMovedPadName(window, *ActiveWindowData);
  } else if (mode == Mode_PlaceDesignator || mode == Mode_PlaceAttributeLocator) {
    if (ActiveWindowData) CommitPlacedCopy(window, *ActiveWindowData);
  } else if (mode == Mode_AddNewCentroid) {
    FixCentroidPosition(window, pendingSlot ? *pendingSlot : nullptr);
  } else if (mode == Mode_PlaceMacroBlock) {
    if (pendingSlot && *pendingSlot && MacroBlockPaste.place) MacroBlockPaste.place(window, *pendingSlot);
  } else if (mode == Mode_NewPin) {
    CommitNewPin(window);
  } else if (mode == Mode_SetBlockOrigin) {
    if (button) AcceptBlockOrigin(window, button->Cursor);
  } else if (IsSelectionArrayMode(mode)) {
    // The click puts the selection down where it is; a selection the action
    // refuses stays in hand. What is put down is a change of the design: it
    // asks to be saved, and the next backup holds it.
    if (ValidateSelectionForAction(kSelectionAccept, 0)) {
      AcceptSelectionArray(window);
      SetSelectionAndOptionsMenus(0);
      RecordDesignChange();
    }
  } else if (!CommitInsertionMode(window, mode, button ? button->Cursor : pl3::Point{}) &&
             !CommitDrawnItem(mode, window, button, pendingSlot)) {
    // The mode has no commit of its own (the origin tools' click is their
    // window's): nothing is changed.
    MessageBeep(MB_ICONEXCLAMATION);
  }
}

namespace {

void StartInsertionOfType(HWND window, ButtonRecord* button, EntityRecord** pendingSlot) {
  CurrentWindowData* w = ActiveWindowData;
  const pl3::Point cursor = button ? button->Cursor : pl3::Point{};
  switch (w ? w->InsertType : 0) {
    case Type_Dimensioner:
      if (IsPcbKind(*w)) BeginInsertDimensioner(window, pendingSlot, cursor);
      return;
    case Type_AngleDimensioner:
      if (IsPcbKind(*w)) BeginInsertAngleDimensioner(window, pendingSlot, cursor);
      return;
    case Type_Spiral:
      // The armed Spiral tool, and Insert Spiral, begin here.
      if (IsPcbKind(*w) && button) BeginInsertSpiral(window, pendingSlot, button);
      return;
    case Type_Datum: StartNewDatum(window, pendingSlot, cursor); return;
    case Type_AttributeLocator:
      if (IsSchematicKind(*w)) BeginLocatorInsertion(window, cursor);
      return;
    case kInsertTypePin:
      if (IsSchematicKind(*w)) BeginPinInsertion(window, *w);
      return;
    case Type_Wire:
      if (w->editorKind == kEditorSchematic) BeginInsertWire(window, pendingSlot, button);
      return;
    case Type_Bus:
      if (w->editorKind == kEditorSchematic) BeginInsertBus(window, pendingSlot, button);
      return;
    case kNetEditType:
      RestartNetEdit(*w, button);
      return;
    default:
      // An insertion type the window's kind does not place starts nothing.
      BeginGraphicInsertion(window, button, pendingSlot);
      return;
  }
}

}  // namespace

void BeginInsertion(HWND window, ButtonRecord* button, EntityRecord** pendingSlot) {
  StartInsertionOfType(window, button, pendingSlot);
  // The click that began the item cancelled the armed tool first, which left
  // the bar naming nothing: it names the item now in hand and its step at
  // once, not only after the mouse next moves.
  UpdateStatusBar(window);
}
