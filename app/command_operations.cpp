#include "app/command_operations.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/about_box.h"
#include "app/command_seams.h"
#include "app/core_utilities.h"
#include "app/datum_dialogs.h"
#include "app/edit_mode_options.h"
#include "app/frame_command_hub.h"
#include "app/frame_editing_commands.h"
#include "app/frame_hub_seams.h"
#include "app/frame_menus.h"
#include "app/frame_operation_seams.h"
#include "app/linked_editor.h"
#include "edit/insert_pin_seams.h"
#include "edit/item_key_commands.h"
#include "edit/locator_insertion.h"
#include "app/ui_seams.h"
#include "edit/width_stepping.h"
#include "draw/display_paint.h"
#include "edit/centroids.h"
#include "edit/clipboard.h"
#include "edit/corner_command.h"
#include "edit/io_port_type.h"
#include "edit/cursor_keys.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/key_command_seams.h"
#include "edit/layer_commands.h"
#include "edit/mouse_road.h"
#include "edit/picking.h"
#include "edit/picking_tool_seams.h"
#include "edit/picking_tools.h"
#include "edit/selection.h"
#include "edit/selection_actions.h"
#include "edit/selection_engine_seams.h"
#include "edit/status_seams.h"
#include "edit/symbol_fixing.h"
#include "edit/tool_commands.h"
#include "edit/track_tools.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/command_workers.h"
#include "objects/console_seams.h"
#include "objects/cursor_zoom.h"
#include "objects/datums.h"
#include "objects/design_helpers.h"
#include "objects/design_walks.h"
#include "objects/editor_input.h"
#include "objects/editor_seams.h"
#include "objects/graphic_records.h"
#include "objects/grid_sets.h"
#include "objects/indexed_sizes.h"
#include "objects/info_boxes.h"
#include "objects/item_picking.h"
#include "objects/options_menu_seams.h"
#include "objects/pad_names.h"
#include "objects/polygon_entry.h"
#include "objects/selection_seams.h"
#include "objects/standard_sizes.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/session_end.h"
#include "platform/user.h"
#include "platform/user_constants.h"
#include "store/tower.h"

namespace {

// ---- What the window holds ------------------------------------------------------------

ButtonRecord* Button(CurrentWindowData& w) { return &w.Button; }

// Edit modes and document kinds the handlers test that have no name elsewhere.
constexpr std::uint8_t kModePlacePadName = 32;
constexpr std::uint8_t kModeCentroidSelected = 18;  // a selected centroid is dragged

bool Has(const Tower* design, std::uint16_t code) { return design && GetEntityData(design, code) != nullptr; }

bool IsSelectionEdit(std::uint8_t mode) { return mode == Mode_EditSelection || mode == Mode_AddNewPad; }

bool IsPolygonLike(std::uint16_t type) {
  switch (type) {
    case 4: case 8: case 9: case 41: case 42: case 43: case 44: case 45: case 49: return true;
    default: return false;
  }
}

// The first primary record, when it is the only one.
const SelectionInfo* OnlySelection(const CurrentWindowData& w) {
  if (CountSelections(w.SelectionList, 1) != 1) return nullptr;
  return GetFirstPrimarySelection(w.SelectionList);
}

std::uint16_t OnlySelectedType(const CurrentWindowData& w) {
  const SelectionInfo* s = OnlySelection(w);
  return s ? SelectionItemType(s) : 0;
}

// Whether every primary record is of one of the types.
bool AllPrimariesOf(const CurrentWindowData& w, std::initializer_list<std::uint16_t> types) {
  bool any = false;
  for (const SelectionInfo* s = w.SelectionList; s; s = s->next) {
    if (!(s->flags & 1)) continue;
    const std::uint16_t type = SelectionItemType(s);
    bool listed = false;
    for (std::uint16_t t : types) listed = listed || t == type;
    if (!listed) return false;
    any = true;
  }
  return any;
}

std::uint16_t PendingType(const CurrentWindowData& w) {
  return w.PendingRecord ? w.PendingRecord->header.recordType : 0;
}

// A polygon-like item being entered, or the one selected item in Edit
// Selection.
bool IsPolygonInHand(const CurrentWindowData& w) {
  if ((w.EditMode == Mode_AddNewPolygon || w.EditMode == Mode_EditPolygon) && IsPolygonLike(PendingType(w)))
    return true;
  return w.EditMode == Mode_EditSelection && IsPolygonLike(OnlySelectedType(w));
}

// The locator kind of an attribute locator item or record payload.
std::uint16_t LocatorKindOf(const void* payload) {
  return payload ? static_cast<const LocatorPayload*>(payload)->kind : 0;
}
std::uint16_t SelectedLocatorKind(const CurrentWindowData& w) {
  const SelectionInfo* s = OnlySelection(w);
  if (!s || SelectionItemType(s) != Type_AttributeLocator) return 0;
  return LocatorKindOf(TowerPayload(SelectionItem(*s)));
}

pl3::Point Cursor(const CurrentWindowData& w) { return w.Cursor; }

// The mouse record of a step taken at the window's cursor.
MouseRecord CursorRecord(const CurrentWindowData& w) {
  MouseRecord record{};
  record.hasWorldPoint = 1;
  record.world = w.Cursor;
  return record;
}

void SendFrame(UINT id) { SendMessage(FrameWindow, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

// The frame's own step for a menu command, for the commands whose keys do
// the same.
void FrameEditing(HWND view, CurrentWindowData& w, UINT id) { RunFrameEditingCommand(FrameWindow, view, &w, id); }

void RebuildIfBoard(CurrentWindowData& w) {
  if (w.editorKind == kEditorPcb && w.design)
    w.Display = RebuildDisplayList(w.design, static_cast<DisplayList*>(w.Display));
}

// ---- The shapes of most operations ----------------------------------------------------

// The owner's function on the view, on the view at the window's cursor, on
// the view with the item in hand, or on the view once the current operation
// has ended.
template <auto Act>
std::uint32_t OnView(HWND view, CurrentWindowData&, std::uint32_t) {
  Act(view);
  return 1;
}
template <auto Act>
std::uint32_t AtCursor(HWND view, CurrentWindowData& w, std::uint32_t) {
  Act(view, Button(w));
  return 1;
}
template <auto Act>
std::uint32_t InHand(HWND view, CurrentWindowData& w, std::uint32_t) {
  Act(view, Button(w), &w.PendingRecord);
  return 1;
}
template <auto Act>
std::uint32_t AfterCancel(HWND view, CurrentWindowData& w, std::uint32_t) {
  CancelCurrentOperation(view, &w);
  Act(view);
  return 1;
}

// ---- Checks ------------------------------------------------------------------------------

bool NoCentroidYet(const CurrentWindowData& w) { return !Has(w.design, Type_Centroid); }
bool NoDesignatorYet(const CurrentWindowData& w) { return !Has(w.design, Type_Designator); }
bool UnplacedPinsExist(const CurrentWindowData& w) { return HasUnplacedPins(w.design) != 0; }
bool NoHoleYet(const CurrentWindowData& w) { return !Has(w.design, Type_Hole); }
bool NetEditingOn(const CurrentWindowData& w) { return w.NetEditingEnabled != 0; }
bool PadBeingNamed(const CurrentWindowData& w) {
  return (w.EditMode == kModePlacePadName || w.EditMode == Mode_MovePadName) && w.PadNameText;
}
bool SymbolsToFind(const CurrentWindowData& w) {
  if (w.editorKind == kEditorPcb) return Has(w.design, Type_SymbolInstance);
  return HasPackagedSymbols(w.design) != 0;
}
// The SPICE settings record of a schematic.
constexpr std::uint16_t kRecordSpiceSettings = 13204;
bool SpiceConfigured(const CurrentWindowData& w) { return Has(w.design, kRecordSpiceSettings); }
bool OneTextSelected(const CurrentWindowData& w) { return OnlySelectedType(w) == Type_Text; }
bool OneSymbolSelected(const CurrentWindowData& w) { return OnlySelectedType(w) == Type_SymbolInstance; }
// Edit Attribute: one net name, graphical net name, named IO port or global
// net locator.
bool OneNamedLocatorSelected(const CurrentWindowData& w) {
  switch (SelectedLocatorKind(w)) {
    case 3: case 13: case 15: case 17: return true;
    default: return false;
  }
}
// Set Centroid Angle: a centroid being placed, or the one item selected
// while a centroid is dragged.
bool CentroidInHand(const CurrentWindowData& w) {
  if (w.EditMode >= Mode_AddNewCentroid && w.EditMode <= Mode_AddNewCentroidB) return true;
  return w.EditMode == kModeCentroidSelected && CountSelections(w.SelectionList, 0) == 1;
}
// Goto First Page: nothing selected.
bool NothingSelected(const CurrentWindowData& w) { return w.SelectionList == nullptr; }
// Load New Layer Shape: the pad stack's layer-shape filter flag.
bool LayerShapeFilterOn(const CurrentWindowData& w) { return (w.ViewFlags & 4) != 0; }
bool PolygonInHand(const CurrentWindowData& w) { return IsPolygonInHand(w); }

struct CheckRow {
  std::string_view name;
  CommandCheck check;
};
constexpr CheckRow kChecks[] = {
    {"edit.cancel.polygon", &PolygonInHand},
    {"netediting", &NetEditingOn},
    {"insert.centroid", &NoCentroidYet},
    {"insert.pcbdesignatorlocator", &NoDesignatorYet},
    {"insert.pin", &UnplacedPinsExist},
    {"insert.platedhole", &NoHoleYet},
    {"tools.findsymbol", &SymbolsToFind},
    {"tools.runsimulation", &SpiceConfigured},
    {"edit.incrementpadname", &PadBeingNamed},
    {"edit.decrementpadname", &PadBeingNamed},
    {"edit.string", &OneTextSelected},
    {"edit.designator", &OneSymbolSelected},
    {"edit.attribute", &OneNamedLocatorSelected},
    {"edit.setcentroidangle", &CentroidInHand},
    {"tools.gotofirstpage", &NothingSelected},
    {"edit.loadnewshape", &LayerShapeFilterOn},
};

// ---- Insertion -----------------------------------------------------------------------

// The tools that begin their item at the cursor as soon as they are chosen.
bool BeginsAtOnce(std::string_view name) {
  for (std::string_view n : {"insert.circle", "insert.rectangle", "insert.text", "insert.via", "insert.nonplatedhole",
                             "insert.platedhole", "insert.centroid"})
    if (n == name) return true;
  return false;
}

bool IsLocatorTool(std::string_view name) {
  for (std::string_view n : {"insert.ioport", "insert.namedioport", "insert.netnamelocator", "insert.pinnamelocator",
                             "insert.pinnumberlocator", "insert.schematicdesignatorlocator", "insert.valuelocator"})
    if (n == name) return true;
  return false;
}

void BeginAtCursor(HWND view, CurrentWindowData& w) {
  HDC dc = GetViewDC(view);
  BeginInsertion(view, Button(w), &w.PendingRecord);
  ReleaseViewDC(view, dc);
}

std::uint32_t InsertDatum(HWND view, CurrentWindowData& w, std::uint32_t) {
  FrameEditing(view, w, 2378);
  return 1;
}

// The dimensioner tools: the current operation ends, and an idle window
// takes the dimensioner as its next insertion.
template <std::uint8_t Type>
std::uint32_t DimensionerTool(HWND view, CurrentWindowData& w, std::uint32_t) {
  CancelCurrentOperation(view, &w);
  if (w.EditMode == Mode_Idle) {
    w.InsertType = Type;
    w.ClickState = 0;
  }
  SetEditCursor(6);
  return 1;
}

std::uint32_t InsertDxf(HWND view, CurrentWindowData& w, std::uint32_t) {
  if (!ImportDXFCommand(view)) return 1;
  // The imported outline is a change like any other: the close asks to save
  // it, and the backups keep it.
  RecordDesignChange();
  // A session that ended meanwhile wants the backups, not a new view of
  // the board: the loop writes them once this returns.
  if (pl3::SessionEndRequested()) return 1;
  RebuildIfBoard(w);
  RedrawView(view);
  return 1;
}

// The operation behind a frame command whose owner is a dialog or editor
// above the frame; the view is redrawn when it ran.
template <UINT Id, bool Redraw>
std::uint32_t FrameOperation(HWND view, CurrentWindowData&, std::uint32_t) {
  if (PerformFrameCommandOperation(Id, view) && Redraw) RedrawView(view);
  return 1;
}

// Insert Vectorised Bitmap: the current operation ends, then the import of
// frame command 2658 runs on the window's design and the view is redrawn.
std::uint32_t InsertVectorisedBitmap(HWND view, CurrentWindowData& w, std::uint32_t) {
  CancelCurrentOperation(view, &w);
  if (PerformFrameCommandOperation(2658, view)) {
    RedrawView(view);
    InvalidateRect(view, nullptr, FALSE);
  }
  return 1;
}

std::uint32_t InsertMacroBlock(HWND view, CurrentWindowData& w, std::uint32_t) {
  CancelCurrentOperation(view, &w);
  RunMacroBlockCommand(2546, view);
  return 1;
}

// Insert Pin: the dialog over the unplaced pins, then the pin tool.
std::uint32_t InsertPin(HWND view, CurrentWindowData& w, std::uint32_t) {
  constexpr std::uint8_t kInsertTypePin = 33;
  RunInsertPinDialog(view, w.design);
  w.InsertType = kInsertTypePin;
  w.ClickState = 0;
  return 1;
}

std::uint32_t UserAttributeLocator(HWND view, CurrentWindowData& w, std::uint32_t) {
  CancelCurrentOperation(view, &w);
  if (AskAttributeLocatorName()) StartLocatorAt(view, w, 14, Cursor(w));
  return 1;
}

// V while a track is being added: the frame's Insert Via (2432) puts the
// via at the track's free end, or beeps when it places none.
std::uint32_t ViaAtTrackEnd(HWND, CurrentWindowData&, std::uint32_t) {
  SendFrame(2432);
  return 1;
}

// ---- Editing -------------------------------------------------------------------------

// A polygon point in hand that Enter puts in (Accept Polygon Point): a
// polygon being entered, or a point added to the one selected.
bool PolygonPointInHand(const CurrentWindowData& w) {
  if (w.EditMode == Mode_AddNewPolygon) return IsPolygonLike(PendingType(w));
  if (w.EditMode != Mode_EditSelection || !IsPolygonLike(OnlySelectedType(w))) return false;
  const std::uint16_t part = OnlySelection(w)->grabbedPart;
  return part == kGrabVertexAdd || part == kGrabVertexMove;
}

// Enter accepts the edit of the mode; a polygon point in hand is left to
// Accept Polygon Point, the record for the same key.
std::uint32_t Accept(HWND view, CurrentWindowData& w, std::uint32_t) {
  if (PolygonPointInHand(w)) return 0;
  AcceptCurrentEdit(view, Button(w), &w.PendingRecord);
  return 1;
}

// Esc on a polygon: one being entered is finished (cancelled below three
// points), the one selected is accepted; anything else is left to Cancel.
std::uint32_t AcceptPolygonKey(HWND view, CurrentWindowData& w, std::uint32_t) {
  if (!IsPolygonInHand(w)) return 0;
  if (w.EditMode == Mode_EditSelection) {
    AcceptCurrentEdit(view, Button(w), &w.PendingRecord);
  } else if (!PolygonEntryHasThreeCorners(w.PendingRecord)) {
    CancelCurrentOperation(view, &w);
  } else {
    AcceptPolygonEntry(view, w.PendingRecord);
  }
  return 1;
}

// Enter on a polygon point: a point of the polygon being entered, or of the
// one selected while a point is added, goes in through the frame's third
// polygon action (421); a moved point is accepted.
std::uint32_t AcceptPolygonPoint(HWND view, CurrentWindowData& w, std::uint32_t) {
  if (!PolygonPointInHand(w)) return 0;
  if (w.EditMode == Mode_EditSelection && OnlySelection(w)->grabbedPart == kGrabVertexMove)
    AcceptCurrentEdit(view, Button(w), &w.PendingRecord);
  else
    SendFrame(421);
  return 1;
}

// Angle assist: the line modes go through the frame's Angle Assist (295);
// Edit Selection of tracks steps its own assist.
std::uint32_t CycleLineAssist(HWND view, CurrentWindowData& w, std::uint32_t) {
  switch (w.EditMode) {
    case Mode_AddNewTrack: case Mode_AddNewWire: case Mode_AddNewBus: case Mode_ContinueTrack:
      SendFrame(295);
      return 1;
    case Mode_EditSelection:
      if (!AllPrimariesOf(w, {Type_Track})) return 0;
      CycleAngleAssist(view);
      return 1;
    default:
      return 0;
  }
}

std::uint32_t CycleIOPort(HWND view, CurrentWindowData& w, std::uint32_t) {
  auto isPort = [](std::uint16_t kind) { return kind == 9 || kind == 15; };
  if (w.EditMode == Mode_AddNewLocator && w.PendingRecord && PendingType(w) == Type_AttributeLocator &&
      isPort(w.PendingRecord->as<LocatorPayload>().kind)) {
    CycleIOPortType(view, nullptr);
    return 1;
  }
  if (w.EditMode != Mode_EditSelection || !isPort(SelectedLocatorKind(w))) return 0;
  CycleIOPortType(view, SelectionItem(*OnlySelection(w)));
  return 1;
}

// The pad-name suffix steps of a pad being named.
std::uint32_t IncrementPadName(HWND, CurrentWindowData& w, std::uint32_t) {
  return IncrementNameSuffix(&w.PadNameText, 1) ? 1 : 0;
}
std::uint32_t DecrementPadName(HWND, CurrentWindowData& w, std::uint32_t) {
  return DecrementNameSuffix(w.PadNameText) ? 1 : 0;
}

// The attribute editors: of the symbol at the cursor, or in Edit Selection
// of the selected symbol through the frame.
template <UINT SelectionId, void (*AtPoint)(HWND, ButtonRecord*)>
std::uint32_t SymbolAttributes(HWND view, CurrentWindowData& w, std::uint32_t) {
  if (w.EditMode == Mode_EditSelection) {
    if (w.editorKind != kEditorSchematic || OnlySelectedType(w) != Type_SchematicSymbol) return 0;
    SendFrame(SelectionId);
  } else {
    AtPoint(view, Button(w));
  }
  return 1;
}

// Edit Symbol Attributes at the cursor: a board's placed symbol, or a
// schematic's symbol instance.
void SymbolAttributesAtCursor(HWND view, ButtonRecord* click) {
  if (ActiveWindowData && ActiveWindowData->editorKind == kEditorPcb)
    EditBoardSymbolAttributes(view, click);
  else
    EditSymbolInstanceAttributes(view, click);
}

// Export Object: the selected object to its library editor.
std::uint32_t ExportObject(HWND view, CurrentWindowData&, std::uint32_t) {
  RunLibraryEditorCommand(2382, view);
  return 1;
}

std::uint32_t FindFlag(HWND view, CurrentWindowData& w, std::uint32_t) {
  if (w.EditMode == Mode_EditSelection && OnlySelectedType(w) != Type_SymbolInstance) return 0;
  FindSymbolFlags(view);
  return 1;
}

// Flip Direction: through the frame's Flip Direction (297); in Edit
// Selection only the one item of a kind that has a direction.
std::uint32_t FlipItemDirection(HWND, CurrentWindowData& w, std::uint32_t) {
  if (w.EditMode == Mode_EditSelection) {
    switch (OnlySelectedType(w)) {
      case 1: case 2: case 4: case 8: case 9: case 19: case 44: case 45: break;
      default: return 1;
    }
  }
  SendFrame(297);
  return 1;
}

// Insert: idle, the object at the cursor is picked to be inserted again;
// editing the selection, the frame copies it (429).
std::uint32_t InsertAgain(HWND view, CurrentWindowData& w, std::uint32_t) {
  if (w.EditMode == Mode_Idle) {
    PickObjectAtCursor(view, Button(w), kPickCopy);
    return 1;
  }
  if (!IsSelectionEdit(w.EditMode)) return 0;
  SendFrame(429);
  return 1;
}

// Mirror: the text being placed or the one selected text (the frame's Mirror
// Text); a schematic symbol's mirror flag: the selected one's, or with
// nothing in hand the one under the cursor's.
std::uint32_t Mirror(HWND view, CurrentWindowData& w, std::uint32_t) {
  if (w.editorKind == kEditorSchematic) {
    const bool mode = w.EditMode == Mode_EditSelection || w.EditMode == Mode_Idle;
    return mode && FlipSchematicSymbolFlag(2354, view) ? 1u : 0u;
  }
  if (w.EditMode == Mode_AddNewString || w.EditMode == Mode_EditString ||
      (w.EditMode == Mode_EditSelection && OnlySelectedType(w) == Type_Text)) {
    MirrorTextOption(2040, view);
    return 1;
  }
  return 0;
}

// Whether any primary record is of the type.
bool AnyPrimaryOf(const CurrentWindowData& w, std::uint16_t type) {
  for (const SelectionInfo* s = w.SelectionList; s; s = s->next)
    if ((s->flags & 1) && SelectionItemType(s) == type) return true;
  return false;
}

// Name Selected Pads and its twin: pads of an electrical symbol only. A
// rectangle round the pads takes the lines between them too: the pads among
// what it took are named (or lose their names), the rest is left as it is.
template <UINT Id>
std::uint32_t PadNames(HWND view, CurrentWindowData& w, std::uint32_t) {
  if (!AnyPrimaryOf(w, Type_PadStackInstanceHier) || IsNonElectricalSymbol(w.design)) return 0;
  FrameEditing(view, w, Id);
  return 1;
}

std::uint32_t AddPolygonPointToggle(HWND view, CurrentWindowData&, std::uint32_t) {
  return ToggleVertexGrab(2004, view) ? 1 : 0;
}

// Backspace while a polygon point is in hand: the frame's Remove Vertex (422).
std::uint32_t RemovePolygonPoint(HWND, CurrentWindowData& w, std::uint32_t) {
  const bool entering = w.EditMode == Mode_AddNewPolygon && IsPolygonLike(PendingType(w));
  const SelectionInfo* s = w.EditMode == Mode_EditSelection ? OnlySelection(w) : nullptr;
  const bool grabbed = s && IsPolygonLike(SelectionItemType(s)) &&
                       (s->grabbedPart == kGrabVertexMove || s->grabbedPart == kGrabVertexAdd);
  if (!entering && !grabbed) return 0;
  SendFrame(422);
  return 1;
}

// Backspace: the track run in hand is ripped up, or, with nothing in hand,
// the last step undone; anything else beeps.
std::uint32_t Backspace(HWND view, CurrentWindowData& w, std::uint32_t) {
  BackspaceCommand(view, &w.PendingRecord, Cursor(w));
  return 1;
}

template <UINT Id>
std::uint32_t FrameStep(HWND view, CurrentWindowData& w, std::uint32_t) {
  FrameEditing(view, w, Id);
  return 1;
}

// Rotate (Set Angle): the frame's typed-angle rotation (455) with its request.
std::uint32_t RotateSetAngle(HWND view, CurrentWindowData& w, std::uint32_t) {
  FreehandRotationRequest request{view, &w, w.PendingRecord};
  SendMessage(FrameWindow, WM_COMMAND, 455, reinterpret_cast<LPARAM>(&request));
  return 1;
}

std::uint32_t BlindBuriedOptions(HWND view, CurrentWindowData&, std::uint32_t) {
  RunFrameDialogCommand(2603, view);
  return 1;
}

// Set Block Origin: with a selection, the block origin follows the cursor.
std::uint32_t SetBlockOrigin(HWND view, CurrentWindowData& w, std::uint32_t) {
  if (!w.SelectionList) return 0;
  FrameEditing(view, w, 437);
  UpdateStatusBar(view);
  return 1;
}

std::uint32_t SetLayer(HWND view, CurrentWindowData& w, std::uint32_t) {
  SetCurrentItemLayer(view, &w.PendingRecord, Cursor(w));
  return 1;
}

// Set Plane Net: of the polygon being entered or the one selected plane,
// else of the plane at the cursor.
std::uint32_t SetPlaneNet(HWND view, CurrentWindowData& w, std::uint32_t) {
  const bool entering = w.EditMode == Mode_AddNewPolygon || w.EditMode == Mode_EditPolygon;
  if (entering || (w.EditMode == Mode_EditSelection && OnlySelectedType(w) == Type_Plane))
    RunPlaneNetCommand(2285, view);
  else
    SetPlaneNetAtPoint(view, Button(w));
  return 1;
}

// Toggle Secondaries: the frame's operation, which acts while the selection
// is edited only.
std::uint32_t ToggleSecondaries(HWND view, CurrentWindowData&, std::uint32_t) {
  return PerformFrameCommandOperation(438, view) ? 1 : 0;
}

// Cycle Alignment: texts being placed or selected through the frame's
// alignment commands.
template <UINT BoardId, UINT SchematicId>
std::uint32_t CycleAlignment(HWND, CurrentWindowData& w, std::uint32_t) {
  const std::uint8_t m = w.EditMode;
  if (w.editorKind == kEditorSchematic || w.editorKind == kEditorSchematicSymbol) {
    if (m != 28 && m != 29 && m != 39 && m != 71 && m != 74) return 0;
    SendFrame(SchematicId);
    return 1;
  }
  const bool textMode = m == 28 || m == 29 || m == 32 || m == 33 || m == 42 || m == 78 || m == 82 || m == 110;
  if (!textMode && !(m == Mode_EditSelection && AllPrimariesOf(w, {5, 21, 22, 233}))) return 0;
  SendFrame(BoardId);
  return 1;
}

// The width steps of a pad stack: a hole or slot, or a layer shape, in hand
// or the one selected.
template <void (*Step)(HWND, CurrentWindowData*)>
std::uint32_t PadStackWidth(HWND view, CurrentWindowData& w, std::uint32_t) {
  const std::uint16_t type = w.PendingRecord ? PendingType(w) : OnlySelectedType(w);
  if (type != Type_Hole && type != Type_PlatedSlot && type < 64) return 0;
  Step(view, &w);
  return 1;
}

std::uint32_t EditSize(HWND view, CurrentWindowData& w, std::uint32_t) {
  SetCurrentItemSize(view, nullptr, &w);
  return 1;
}

// ---- Tools, views and navigation --------------------------------------------------

// The net editing tools (the option is checked by the handler first).
template <int Operation>
std::uint32_t NetEdit(HWND view, CurrentWindowData& w, std::uint32_t) {
  SelectNetEditTool();
  BeginNetEdit(Button(w), Operation);
  UpdateStatusBar(view);
  return 1;
}

// The trace length report at the cursor of a board, once the current
// operation has ended.
std::uint32_t TraceLengths(HWND view, CurrentWindowData& w, std::uint32_t) {
  if (w.editorKind != kEditorPcb) return 0;
  CancelCurrentOperation(view, &w);
  ReportTraceLengths();
  return 1;
}

std::uint32_t CentreOnCursor(HWND view, CurrentWindowData&, std::uint32_t) {
  GhostCurrentMode(view);
  CentreViewOnCursor(view);
  GhostCurrentMode(view);
  return 1;
}

// The Schematic whose page a schematic window shows: its check and its
// simulation are the whole schematic's, every page of it, as the menu's
// commands run them; the window's design is only the page on show.
class WindowSchematic {
 public:
  explicit WindowSchematic(const CurrentWindowData& w)
      : tower_(w.design ? GetAncestorTower(w.design, Type_Schematic) : nullptr) {
    if (tower_ && LastLevel(tower_).typeCode != Type_Schematic) ReleaseTower(&tower_);
  }
  ~WindowSchematic() { ReleaseTower(&tower_); }
  WindowSchematic(const WindowSchematic&) = delete;
  WindowSchematic& operator=(const WindowSchematic&) = delete;
  const Tower* get() const { return tower_; }

 private:
  Tower* tower_;
};

std::uint32_t Simulation(HWND view, CurrentWindowData& w, std::uint32_t) {
  const WindowSchematic schematic(w);
  if (schematic.get()) ConfigureSimulation(view, schematic.get());
  return 1;
}

std::uint32_t RunSimulation(HWND, CurrentWindowData& w, std::uint32_t) {
  constexpr std::uint32_t kSimulationMode = 3;
  const WindowSchematic schematic(w);
  if (schematic.get()) GenerateNetlist(schematic.get(), kSimulationMode);
  return 1;
}

template <int Purpose>
std::uint32_t CopyAtCursorStepping(HWND view, CurrentWindowData& w, std::uint32_t) {
  PickObjectAtCursor(view, Button(w), Purpose);
  return 1;
}

// The datasheet commands: the "Datasheet" attribute of the symbol nearest the
// cursor, to the launch (1) or the modify (0) export. A symbol without one
// loads no library.
std::uint32_t Datasheet(HWND, CurrentWindowData& w, std::uint32_t parameter) {
  Tower* symbol = FindClosestSymbol(w.Cursor.x, w.Cursor.y, 1);
  if (!symbol) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 1;
  }
  if (const char* datasheet = DatasheetValueOf(w, symbol)) RunDatasheetLauncher(datasheet, parameter);
  ReleaseTower(&symbol);
  return 1;
}

std::uint32_t FindComplementary(HWND view, CurrentWindowData& w, std::uint32_t) {
  FindComplementaryAtCursor(view, &w.PendingRecord, Button(w));
  return 1;
}

std::uint32_t FindSymbol(HWND view, CurrentWindowData& w, std::uint32_t) {
  if (w.editorKind == kEditorPcb)
    ShowFindComponentDialog(view);
  else
    ShowFindSchematicComponentDialog(view);
  return 1;
}

std::uint32_t RefreshScreen(HWND view, CurrentWindowData& w, std::uint32_t) {
  RebuildIfBoard(w);
  RedrawView(view);
  return 1;
}

std::uint32_t GotoCentroid(HWND view, CurrentWindowData& w, std::uint32_t) {
  const auto* centroid = static_cast<const CentroidPayload*>(GetEntityData(w.design, Type_Centroid));
  if (!centroid) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 1;
  }
  MoveCursorToPoint(view, centroid->position);
  return 1;
}

// Next and Previous DRC Error, through the frame's operation (a schematic
// steps through its own check results).
template <UINT Id>
std::uint32_t StepDrcError(HWND view, CurrentWindowData&, std::uint32_t) {
  PerformFrameCommandOperation(Id, view);
  return 1;
}

std::uint32_t GotoOrigin(HWND view, CurrentWindowData&, std::uint32_t) {
  SendFrame(266);
  UpdateStatusBar(view);
  return 1;
}

// Goto Pad Centre: 0 when there is no pad centre near the cursor (the
// handler beeps).
std::uint32_t GotoPadCentreHere(HWND view, CurrentWindowData& w, std::uint32_t) {
  return GotoPadCentre(view, Button(w)) ? 1 : 0;
}

// Show and Hide All Ratsnests: the design is changed and redrawn when the
// ratsnest took the command.
template <UINT Id>
std::uint32_t AllRatsnests(HWND view, CurrentWindowData& w, std::uint32_t) {
  CancelCurrentOperation(view, &w);
  if (!RunRatsnestCommand(Id, view)) return 1;
  RecordDesignChange();
  RedrawView(view);
  return 1;
}

template <int Show>
std::uint32_t RatsnestBySymbol(HWND view, CurrentWindowData& w, std::uint32_t) {
  ShowHideRatsnestBySymbol(view, Button(w), Show);
  return 1;
}
template <int Show>
std::uint32_t RatsnestNode(HWND view, CurrentWindowData& w, std::uint32_t) {
  ShowHideRatsnestNode(view, Button(w), Show);
  return 1;
}

template <int Net>
std::uint32_t HighlightNet(HWND view, CurrentWindowData&, std::uint32_t) {
  HighlightNetAtCursor(view, Net);
  return 1;
}
std::uint32_t HighlightSchematicNet(HWND, CurrentWindowData&, std::uint32_t) {
  ShowSchematicNetAtCursor();
  return 1;
}

// The measuring tape starts at the cursor, its read-out shown.
std::uint32_t Measure(HWND view, CurrentWindowData& w, std::uint32_t) {
  SetMeasureTool(view);
  BeginMeasure(view, Button(w));
  ShowMeasuringTooltip(view);
  return 1;
}

template <std::uint32_t Key>
std::uint32_t MoveCursor(HWND view, CurrentWindowData& w, std::uint32_t) {
  MoveCursorByKey(view, Key, Button(w), &w.PendingRecord);
  return 1;
}

// Perform DRC of the library items and the schematic (a board resends 441).
std::uint32_t PerformDrc(HWND view, CurrentWindowData& w, std::uint32_t) {
  switch (w.editorKind) {
    case kEditorShape:
    case kEditorPadStack:
      ShowDocumentDRCFailures(view, w.design);
      return 1;
    case kEditorPcbSymbol:
      if (PerformSymbolDRC(view, w.design)) ShowMessage(view, "Symbol passed DRC", "Perform DRC");
      return 1;
    case kEditorSchematic: {
      // As "Perform DRC..." does: the run's markers drawn on the page shown.
      const WindowSchematic schematic(w);
      if (schematic.get()) GenerateNetlist(schematic.get(), 0);
      RedrawView(view);
      return 1;
    }
    default:
      return 0;
  }
}

std::uint32_t Query(HWND view, CurrentWindowData& w, std::uint32_t) {
  ShowObjectInformationAt(view, w.Cursor);
  return 1;
}

std::uint32_t RemoveAllInfoBoxes(HWND view, CurrentWindowData& w, std::uint32_t) {
  if (w.design) RemoveInfoBoxes(w.design, 0, 1);
  RebuildIfBoard(w);
  RedrawView(view);
  return 1;
}

// The board's schematic, or the schematic's board, to the front.
std::uint32_t LinkedEditor(HWND, CurrentWindowData& w, std::uint32_t) {
  ActivateLinkedEditor(FrameWindow, w);
  return 1;
}

std::uint32_t Select(HWND view, CurrentWindowData& w, std::uint32_t) {
  DoSelect(view, Button(w), &w.PendingRecord);
  RedrawView(view);
  return 1;
}

// Set Origin at the cursor; a 3D view centres itself on the board point there.
std::uint32_t SetOrigin(HWND view, CurrentWindowData& w, std::uint32_t) {
  if (w.editorKind == kEditorView3D) {
    SetView3DOrigin(view);
    return 1;
  }
  SetCoordinateOrigin(view, CursorRecord(w));
  UpdateStatusBar(view);
  return 1;
}

std::uint32_t SetToCorvaneStandard(HWND, CurrentWindowData& w, std::uint32_t) {
  SetToStandardSizes(w.design);
  return 1;
}

std::uint32_t ShowHelpFile(HWND, CurrentWindowData&, std::uint32_t) {
  ShowHelp();
  return 1;
}

std::uint32_t ShowOnlyHighlighted(HWND view, CurrentWindowData& w, std::uint32_t) {
  w.ShowOnlyHighlighted = w.ShowOnlyHighlighted ? 0 : 1;
  RedrawView(view);
  return 1;
}

// The component outline displays of a board: the option, its menu tick and
// the view follow.
template <std::uint32_t PcbPaintOptions::*Option>
std::uint32_t ToggleOutlines(HWND view, CurrentWindowData& w, std::uint32_t) {
  w.PaintOptions.*Option = w.PaintOptions.*Option ? 0 : 1;
  UpdateOutlinesMenu(FrameWindow);
  RedrawView(view);
  return 1;
}

// Toggle Cursor Style: the frame's cursor command of the other style.
std::uint32_t ToggleCursor(HWND, CurrentWindowData& w, std::uint32_t) {
  SendFrame(w.CursorStyle == 1 ? 2016 : 2015);
  return 1;
}

// The mouse locks: one axis at a time, and the cursor put on its point.
template <std::uint8_t Lock, std::uint8_t Other>
std::uint32_t ToggleMouseLock(HWND view, CurrentWindowData& w, std::uint32_t) {
  w.AxisLock = static_cast<std::uint8_t>((w.AxisLock & ~Other) ^ Lock);
  MoveCursorToPoint(view, w.Cursor);
  return 1;
}

std::uint32_t ToggleGrid(HWND view, CurrentWindowData& w, std::uint32_t) {
  GridSet* grids = WindowGridSet(w);
  if (!grids) return 1;
  grids->flags ^= kGridDisplayed;
  UpdateToolbarStates(w.editorKind);
  RedrawView(view);
  return 1;
}

std::uint32_t ToggleLineChevrons(HWND view, CurrentWindowData& w, std::uint32_t) {
  w.ChevronDisplay = w.ChevronDisplay == 1 ? 0 : 1;
  UpdateChevronsMenu(FrameWindow);
  RedrawView(view);
  return 1;
}

std::uint32_t ToggleRubberbanding(HWND, CurrentWindowData&, std::uint32_t) {
  RubberbandMode = RubberbandMode == 1 ? 0 : 1;
  UpdateRubberbandMenu(FrameWindow);
  return 1;
}

// Toggle Units: the ghost, which may show lengths, is drawn again in the new
// units; the frame's units menu follows.
std::uint32_t ToggleUnits(HWND view, CurrentWindowData&, std::uint32_t) {
  GhostCurrentMode(view);
  ToggleStatusUnits();
  UpdateUnitsMenu(FrameWindow);
  GhostCurrentMode(view);
  return 1;
}

std::uint32_t Undo(HWND view, CurrentWindowData& w, std::uint32_t) { return Backspace(view, w, 0); }

std::uint32_t UpdateIOPorts(HWND view, CurrentWindowData& w, std::uint32_t) {
  if (UpdateNetNameLocators(w.design)) RedrawView(view);
  return 1;
}

std::uint32_t View3D(HWND view, CurrentWindowData& w, std::uint32_t) {
  CancelCurrentOperation(view, &w);
  RunOutputCommand(2571, view);
  return 1;
}

template <bool In>
std::uint32_t Zoom(HWND view, CurrentWindowData& w, std::uint32_t) {
  In ? ZoomInAtPoint(view, CursorRecord(w)) : ZoomOutAtPoint(view, CursorRecord(w));
  return 1;
}

struct OperationRow {
  std::string_view name;
  CommandOperation run;
};
constexpr OperationRow kOperations[] = {
    // Insertion.
    {"insert.autoplacecentroid", &OnView<&AutoPlaceCentroid>},
    {"insert.datum", &InsertDatum},
    {"insert.dimensioner.angle", &DimensionerTool<Type_AngleDimensioner>},
    {"insert.dimensioner.delta", &DimensionerTool<Type_Dimensioner>},
    {"insert.dxf", &InsertDxf},
    {"insert.insertvectorisedbitmap", &InsertVectorisedBitmap},
    {"insert.linefromend", &InHand<&ContinueTrack>},
    {"insert.linefrompadcentre", &InHand<&InsertTrackFromPad>},
    {"insert.macroblock", &InsertMacroBlock},
    {"insert.pad", &OnView<&BeginPadInsertion>},
    {"insert.pcbdesignatorlocator", &AfterCancel<&BeginDesignatorLocatorPlacement>},
    {"insert.pin", &InsertPin},
    {"insert.schematicsymbolorigin", &OnView<&SetSchematicSymbolOrigin>},
    {"insert.userattributelocator", &UserAttributeLocator},
    {"insert.via.trackend", &ViaAtTrackEnd},
    // Editing.
    {"edit.accept", &Accept},
    {"edit.acceptoriginal", &Accept},
    {"edit.acceptpolygon", &AcceptPolygonKey},
    {"edit.acceptpolygonpoint", &AcceptPolygonPoint},
    {"edit.acceptpolygonpoint.measure", &AtCursor<&BeginMeasure>},
    {"edit.breakline", &AfterCancel<&SplitLine>},
    {"edit.copy", &OnView<&CopySelectionToClipboard>},
    {"edit.cut", &OnView<&CutSelectionToClipboard>},
    {"edit.cyclecolour", &FrameOperation<2360, false>},
    {"edit.cyclelayer", &InHand<&NextLayerCommand>},
    {"edit.cyclelineassist", &CycleLineAssist},
    {"edit.cycletypes", &CycleIOPort},
    {"edit.decrementpadname", &DecrementPadName},
    {"edit.delete", &InHand<&DoDelete>},
    {"edit.editpackageattributes", &SymbolAttributes<2337, &EditPackageInstanceAttributes>},
    {"edit.editspiceattributes", &OnView<&EditSpiceAttributes>},
    {"edit.editsymbolattributes", &SymbolAttributes<2336, &SymbolAttributesAtCursor>},
    {"edit.export", &ExportObject},
    {"edit.findflag", &FindFlag},
    {"edit.flipdirection", &FlipItemDirection},
    {"edit.incrementpadname", &IncrementPadName},
    {"edit.insert", &InsertAgain},
    {"edit.mirror", &Mirror},
    {"edit.nameselectedpads", &PadNames<498>},
    {"edit.packageglobalnets", &SymbolAttributes<2356, &EditPackageGlobalNets>},
    {"edit.paste", &AfterCancel<&PasteFromClipboard>},
    {"edit.polygonaddpoint", &AddPolygonPointToggle},
    {"edit.removepolygonpoint", &RemovePolygonPoint},
    {"edit.ripuptrack", &Backspace},
    {"edit.rotateanticlockwise", &FrameStep<2006>},
    {"edit.rotateclockwise", &FrameStep<2005>},
    {"edit.rotatesetangle", &RotateSetAngle},
    {"edit.setblindburiedoptions", &BlindBuriedOptions},
    {"edit.setblockorigin", &SetBlockOrigin},
    {"edit.setcolour", &FrameOperation<2362, false>},
    {"edit.setlayer", &SetLayer},
    {"edit.setplanenet", &SetPlaneNet},
    {"edit.toggledesignator", &OnView<&ToggleDesignatorVisibility>},
    {"edit.togglesecondaries", &ToggleSecondaries},
    {"edit.togglexalignment", &CycleAlignment<443, 2320>},
    {"edit.toggleyalignment", &CycleAlignment<444, 2321>},
    {"edit.unnameselectedpads", &PadNames<439>},
    {"edit.width", &EditSize},
    // Tools, views and navigation.
    {"tools.activatelinkededitor", &LinkedEditor},
    {"tools.addnetnode", &NetEdit<1>},
    {"tools.centreoncursor", &CentreOnCursor},
    {"tools.clearhighlights", &FrameStep<450>},
    {"tools.configuresimulation", &Simulation},
    {"tools.convertindexedsizes", &FrameStep<2656>},
    {"tools.copyanddecrement", &CopyAtCursorStepping<kPickCopyDown>},
    {"tools.copyandincrement", &CopyAtCursorStepping<kPickCopyUp>},
    {"tools.dalvery", &Datasheet},
    {"tools.dodrconnect", &AtCursor<&CheckSelectedNet>},
    {"tools.findcomplimentaryobject", &FindComplementary},
    {"tools.findsymbol", &FindSymbol},
    {"tools.fixclosestsymbol", &AtCursor<&FixClosestSymbol>},
    {"tools.forcescreenrefresh", &RefreshScreen},
    {"tools.gotocentroid", &GotoCentroid},
    {"tools.gotodatum", &OnView<&ShowGotoDatumDialog>},
    {"tools.gotonextdrcerror", &StepDrcError<2405>},
    {"tools.gotoorigin", &GotoOrigin},
    {"tools.gotopadcentre", &GotoPadCentreHere},
    {"tools.gotopoint", &OnView<&ShowGotoPointDialog>},
    {"tools.gotopreviousdrcerror", &StepDrcError<2406>},
    {"tools.decreasewidth", &PadStackWidth<&DecreaseWidth>},
    {"tools.increasewidth", &PadStackWidth<&IncreaseWidth>},
    {"tools.hideallratsnest", &AllRatsnests<2554>},
    {"tools.hideratsnestbysymbol", &RatsnestBySymbol<0>},
    {"tools.hideratsnestnode", &RatsnestNode<0>},
    {"tools.highlightcopper", &OnView<&HighlightCopperAtCursor>},
    {"tools.highlightdestination", &HighlightNet<0>},
    {"tools.highlightnet", &HighlightNet<1>},
    {"tools.highlightschematicnet", &HighlightSchematicNet},
    {"tools.joinlines", &AfterCancel<&JoinLines>},
    {"tools.measure", &Measure},
    {"tools.movecursordown", &MoveCursor<VK_DOWN>},
    {"tools.movecursorleft", &MoveCursor<VK_LEFT>},
    {"tools.movecursorright", &MoveCursor<VK_RIGHT>},
    {"tools.movecursorup", &MoveCursor<VK_UP>},
    {"tools.openfunctioneditor", &OnView<&OpenFunctionEditor>},
    {"tools.package", &InHand<&PackageSymbolAtCursor>},
    {"tools.packageingate", &InHand<&PackageSymbolAtCursor>},
    {"tools.performdrc", &PerformDrc},
    {"tools.placefromschematic", &AtCursor<&PlaceFromSchematic>},
    {"tools.query", &Query},
    {"tools.redo", &FrameStep<2273>},
    {"tools.removeallinfoboxes", &RemoveAllInfoBoxes},
    {"tools.removenetnode", &NetEdit<3>},
    {"tools.renamenetnode", &NetEdit<4>},
    {"tools.resetorigin", &FrameStep<461>},
    {"tools.runsimulation", &RunSimulation},
    {"tools.select", &Select},
    {"tools.setorigin", &SetOrigin},
    {"tools.settocorvanestandard", &SetToCorvaneStandard},
    {"tools.showallratsnest", &AllRatsnests<2553>},
    {"tools.showhelp", &ShowHelpFile},
    {"tools.showonlyhighlighted", &ShowOnlyHighlighted},
    {"tools.showratsnestbysymbol", &RatsnestBySymbol<1>},
    {"tools.showratsnestnode", &RatsnestNode<1>},
    {"tools.togglebodyoutlines", &ToggleOutlines<&PcbPaintOptions::BodyOutlines>},
    {"tools.togglecursor", &ToggleCursor},
    {"tools.togglecursorlockx", &ToggleMouseLock<1, 2>},
    {"tools.togglecursorlocky", &ToggleMouseLock<2, 1>},
    {"tools.togglegrid", &ToggleGrid},
    {"tools.togglelinechevrons", &ToggleLineChevrons},
    {"tools.toggleplacementoutlines", &ToggleOutlines<&PcbPaintOptions::PlacementOutlines>},
    {"tools.toggleradius", &OnView<&DoCornerCommand>},
    {"tools.togglerubberbanding", &ToggleRubberbanding},
    {"tools.togglestatusunits", &ToggleUnits},
    {"tools.tracelength", &TraceLengths},
    {"tools.undo", &Undo},
    {"tools.unfixclosestsymbol", &AtCursor<&UnfixClosestSymbol>},
    {"tools.updateioports", &UpdateIOPorts},
    {"tools.viewpcb3d", &View3D},
    {"tools.zoomin", &Zoom<true>},
    {"tools.zoomout", &Zoom<false>},
};

}  // namespace

CommandOperation FindCommandOperation(const char* name) {
  if (!name) return nullptr;
  for (const OperationRow& row : kOperations)
    if (row.name == name) return row.run;
  return nullptr;
}

CommandCheck FindCommandCheck(const char* name) {
  if (!name) return nullptr;
  for (const CheckRow& row : kChecks)
    if (row.name == name) return row.check;
  return nullptr;
}

std::uint32_t StartInsertTool(const char* name, std::uint32_t flag, HWND view, CurrentWindowData& w) {
  HDC dc = GetViewDC(view);
  CancelCurrentOperation(view, &w);
  const std::string_view command = name ? name : "";
  if (IsLocatorTool(command)) {
    StartLocatorAt(view, w, static_cast<std::uint16_t>(flag), Cursor(w));
  } else if (command == "insert.spiral") {
    SetSpiralTool();
    SetEditCursor(6);
    BeginAtCursor(view, w);
  } else if (command == "insert.wire") {
    SetWireTool();
    SetEditCursor(6);
    BeginInsertWire(view, &w.PendingRecord, Button(w));
  } else if (command == "insert.bus") {
    SetBusTool();
    SetEditCursor(6);
    BeginAtCursor(view, w);
  } else if (ArmInsertCommand(name, flag)) {
    SetEditCursor(6);
    if (BeginsAtOnce(command)) BeginAtCursor(view, w);
  } else {
    MessageBeep(0);
  }
  ReleaseViewDC(view, dc);
  return 1;
}

