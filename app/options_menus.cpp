// The frame's "&Options" and "&Selection" pop-ups: rebuilt at bar position 3
// whenever the selection, the item in hand or the edit mode changes
// (SetSelectionAndOptionsMenus, declared in objects/editor_seams.h).
#include "app/options_menus.h"

#include <cstring>

#include "app/core_utilities.h"
#include "app/frame_menus.h"
#include "app/pending_services.h"
#include "edit/edit_modes.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/editor_seams.h"
#include "objects/graphic_records.h"
#include "objects/item_helper_seams.h"
#include "objects/item_helpers.h"
#include "objects/options_menu_seams.h"
#include "objects/type_codes.h"
#include "platform/menus.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr UINT kRotateItems[] = {2005, 2006, 2041};
constexpr UINT kSizeItems[] = {430, 431, 2027, 2028, 2029};
// Contains kDelete, so enabling this group enables Delete as well.
constexpr UINT kEditItems[] = {427, 426, 429, 2004};
constexpr UINT kExportItems[] = {2382, 2383, 2674};
// SetKindSpecificStates maps type codes to these same ids; a new keepout item has to be added in
// both places.
constexpr UINT kKeepoutItems[] = {2649, 2653, 2654, 2652};
constexpr UINT kDelete = 427, kSetLayer = 2032, kChangeName = 2355, kRipUpTrack = 2447, kFixed = 2391;
constexpr UINT kAngleAssist = 295, kFlipDirection = 297;

void Report(const char* text, const char* caption) {
  MessageBox(nullptr, text, caption, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
}

// EnableMenuItem by command also searches nested pop-ups and does nothing for an id the menu
// lacks. One group can therefore be applied to any of the loaded menus without checking which
// items it has.
template <std::size_t N>
void SetItems(HMENU menu, const UINT (&ids)[N], bool enabled) {
  for (UINT id : ids) EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}
void SetItem(HMENU menu, UINT id, bool enabled) { EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)); }

bool IsSchematic(std::uint32_t editor) { return editor == kEditorSchematic || editor == kEditorSchematicSymbol; }

// Null without a selection, so callers test the result before reading it.
const Entity* HeadEntity(const CurrentWindowData& w) {
  return w.SelectionList ? TowerEntity(w.SelectionList->workingCopy) : nullptr;
}

// The type and payload size are tested before the flags byte is read, so a shorter payload is
// never read past its end.
bool EntityIsVia(const Entity* e) {
  return e && e->typeCode == Type_Hole && e->payloadSize >= sizeof(pl3::HoleLayout) &&
         (EntityPayload(e)[offsetof(pl3::HoleLayout, flags)] & kHoleIsVia);
}

// The selection's head, or the item being placed, carries the via flag.
bool ItemInHandIsVia(const CurrentWindowData& w) {
  // A selection takes precedence over the pending record. The pending record is read as a hole
  // without a look at its type, so this is meant for kind 6 only, where OptionsMenuName calls it.
  if (w.SelectionList) return EntityIsVia(HeadEntity(w));
  return w.PendingRecord && (w.PendingRecord->as<pl3::HoleLayout>().flags & kHoleIsVia);
}

bool EverySelectedIsVia(const CurrentWindowData& w) {
  // An empty selection answers false rather than vacuously true, so kind 21 falls back to the
  // default menu instead of the via one.
  if (!w.SelectionList) return false;
  for (const SelectionInfo* s = w.SelectionList; s; s = s->next)
    if (!EntityIsVia(TowerEntity(s->workingCopy))) return false;
  return true;
}

// Three forms of one menu: for the shape editor, the schematic editors and the rest.
const char* ByEditor(std::uint32_t editor, const char* shape, const char* schematic, const char* other) {
  if (editor == kEditorShape) return shape;
  if (IsSchematic(editor)) return schematic;
  return other;
}

// Picks the menu resource from the kind, refined by the editor and, for a few kinds, by the item
// in hand. Kind 2, for instance, gives SHAPE_OPTIONS_MENU_ARC in the shape editor,
// SCHEMATIC_OPTIONS_MENU_ARC in both schematic editors and OPTIONS_MENU_ARC elsewhere. A null
// result means the bar gets no Options pop-up.
const char* OptionsMenuName(std::uint32_t kind, const CurrentWindowData& w) {
  const std::uint32_t editor = w.editorKind;
  switch (kind) {
    case 1:
      if (editor == kEditorShape) return "SHAPE_OPTIONS_MENU_LINE";
      if (IsSchematic(editor)) return "SCHEMATIC_OPTIONS_MENU_LINE";
      return "OPTIONS_MENU_LINE";
    case 2: return ByEditor(editor, "SHAPE_OPTIONS_MENU_ARC", "SCHEMATIC_OPTIONS_MENU_ARC", "OPTIONS_MENU_ARC");
    case 3: return ByEditor(editor, "SHAPE_OPTIONS_MENU_CIRCLE", "SCHEMATIC_OPTIONS_MENU_CIRCLE", "OPTIONS_MENU_CIRCLE");
    case 4:
    case 45:
      return ByEditor(editor, "SHAPE_OPTIONS_MENU_POLYGON", "SCHEMATIC_OPTIONS_MENU_POLYGON", "OPTIONS_MENU_POLYGON");
    case 5:
      return ByEditor(editor, "SHAPE_OPTIONS_MENU_RECTANGLE", "SCHEMATIC_OPTIONS_MENU_RECTANGLE", "OPTIONS_MENU_RECTANGLE");
    case 6: return ItemInHandIsVia(w) ? "OPTIONS_MENU_VIA" : "OPTIONS_MENU_HOLE";
    case 7: return "OPTIONS_MENU_POLY_PLANE";
    case 8: return "OPTIONS_MENU_POLYGON";
    case 9: return IsSchematic(editor) ? "SCHEMATIC_OPTIONS_MENU_STRING" : "OPTIONS_MENU_STRING";
    case 11: return IsNonElectricalSymbol(w.design) ? "OPTIONS_MENU_MECHANICAL_PAD_STACK" : "OPTIONS_MENU_PAD_STACK";
    case 12:
      // The schematic test comes first, so manual placement matters only outside those editors.
      if (IsSchematic(editor)) return "SCHEMATIC_OPTIONS_MENU_SYMBOL";
      return IsManualPlacementState(&w) ? "OPTIONS_MENU_MANUAL_SYMBOL" : "OPTIONS_MENU_SYMBOL";
    case 13: return editor == kEditorPcbSymbol ? "SYMBOL_OPTIONS_MENU_DESIGNATOR" : "OPTIONS_MENU_DESIGNATOR";
    case 14: return "OPTIONS_MENU_SHAPE";
    case 15: return "OPTIONS_MENU_MECH";
    case 16: return "OPTIONS_MENU_NEW_SYMBOL";
    case 17: return "OPTIONS_MENU_CENTROID";
    case 18: return "OPTIONS_MENU_SPIRAL";
    case 19: return "OPTIONS_MENU_DIMENSIONER";
    case 20: return "OPTIONS_MENU_ANGLE_DIMENSIONER";
    case 21:
      if (editor == kEditorShape) return "SHAPE_OPTIONS_MENU_DEFAULT";
      if (IsSchematic(editor)) return "SCHEMATIC_OPTIONS_MENU_DEFAULT";
      return EverySelectedIsVia(w) ? "OPTIONS_MENU_DEFAULT_VIA" : "OPTIONS_MENU_DEFAULT";
    case 22: return "OPTIONS_MENU_ATTRIBUTE_PIN_NAME";
    case 23: return "OPTIONS_MENU_ATTRIBUTE_PIN_NUMBER";
    case 24: return "OPTIONS_MENU_ATTRIBUTE_DESIGNATOR";
    case 25: return "OPTIONS_MENU_ATTRIBUTE_IO_PORT";
    case 26: return "OPTIONS_MENU_ATTRIBUTE_VALUE";
    case 27: return "OPTIONS_MENU_ATTRIBUTE_NET_NAME";
    case 28: return "OPTIONS_MENU_ATTRIBUTE_USER";
    case 29: return "OPTIONS_MENU_ATTRIBUTE_GRAPHIC_NET_NAME";
    case 30: return "OPTIONS_MENU_ATTRIBUTE_DEFAULT";
    case 31: return "OPTIONS_MENU_THIN_LINE";
    case 32: return "OPTIONS_MENU_THIN_ARC";
    case 33: return "OPTIONS_MENU_ATTRIBUTE_NAMED_IO_PORT";
    case 34: return "SCHEMATIC_OPTIONS_MENU_SPECIAL_SYMBOL";
    case 35: return "SCHEMATIC_OPTIONS_MENU_WIRE";
    case 36: return "SCHEMATIC_OPTIONS_MENU_BUS";
    case 37: return "OPTIONS_MENU_DATUM";
    case 38:
      return editor == kEditorSchematicSymbol ? "LIBRARY_OPTIONS_MENU_ATTRIBUTE_GLOBAL_NET"
                                              : "OPTIONS_MENU_ATTRIBUTE_GLOBAL_NET";
    case 39: return "OPTIONS_MENU_ATTRIBUTE_DISPLAY_NET_NAME";
    case 40: return "OPTIONS_MENU_PL2_SYMBOL";
    case 41: return "OPTIONS_MENU_PL2_DESIGNATOR";
    case 42: return editor == kEditorPcbSymbol ? "SYMBOL_OPTIONS_MENU_PCB_ATTRIBUTE" : "OPTIONS_MENU_PCB_ATTRIBUTE";
    case 43: return "OPTIONS_MENU_POLY_KEEPOUT";
    case 44: return "OPTIONS_MENU_BODY_OUTLINE";
    default: return nullptr;  // 0, 10 and kinds outside 1 to 45
  }
}

// The only primary record is a dimensioner that is not held by part 15.
bool OnlyPrimaryIsLooseDimensioner(const SelectionInfo* list) {
  // Remembers the first primary record and gives up at a second one. No primary at all also
  // answers false, and the size items then stay enabled.
  const SelectionInfo* only = nullptr;
  for (const SelectionInfo* s = list; s; s = s->next) {
    if (!(s->flags & kSelectionPrimary)) continue;
    if (only) return false;
    only = s;
  }
  const Entity* e = only ? TowerEntity(only->workingCopy) : nullptr;
  if (!e || (e->typeCode != Type_Dimensioner && e->typeCode != Type_AngleDimensioner)) return false;
  return only->grabbedPart != 15;
}

// Needs a non-empty selection, since the head is read at once; SetSelectionAndOptionsMenus checks
// that before calling.
void SetStatesWithSelection(HMENU menu, const CurrentWindowData& w) {
  const SelectionInfo* head = w.SelectionList;
  // The first branch leaves the size items as the resource loaded them, while the default branch
  // sets them either way.
  switch (head->grabbedPart) {
    case 4: case 5: case 8: case 9: case 10:
      SetItems(menu, kRotateItems, false);  // a vertex, radius or locator is being edited
      break;
    default:
      SetItems(menu, kRotateItems, true);
      SetItems(menu, kSizeItems, !OnlyPrimaryIsLooseDimensioner(head));
      break;
  }
  SetItems(menu, kEditItems, true);
  // Besides the edit mode, export needs the head record to have an original behind its working
  // copy.
  SetItems(menu, kExportItems, w.EditMode == Mode_EditSelection && head->original);
}

void SetStatesWithoutSelection(HMENU menu, std::uint32_t kind, const CurrentWindowData& w) {
  // Modes 71 and 74 grey only the name change and leave the size items in their loaded state.
  switch (w.EditMode) {
    case 71: case 74: SetItem(menu, kChangeName, false); break;
    case 75: case 76: case 77: SetItems(menu, kSizeItems, false); break;
    default: SetItems(menu, kSizeItems, true); break;
  }
  // Three groups of kinds: 5, 9 and 11 get the edit items but no say on rotation, 12 to 16 and 42
  // keep both groups as loaded, and the rest get both enabled. Kind 2, for example, ends with edit
  // and rotate items enabled.
  switch (kind) {
    case 5: case 9: case 11:
      SetItems(menu, kEditItems, true);
      break;
    case 12: case 13: case 14: case 15: case 16: case 42:
      break;
    default:
      SetItems(menu, kEditItems, true);
      SetItems(menu, kRotateItems, true);
      break;
  }
  SetItem(menu, kAngleAssist, true);
  SetItem(menu, kFlipDirection, true);
  SetItems(menu, kExportItems, w.EditMode == Mode_AddNewShape || w.EditMode == Mode_PlaceShape);
}

// The Fixed item of a datum and the kind items of a keepout.
void SetKindSpecificStates(HMENU menu, std::uint32_t kind, const CurrentWindowData& w) {
  const Entity* head = HeadEntity(w);
  // Concerns lines only: the rip-up item is greyed in editors other than the PCB, shape and
  // schematic ones.
  if (kind == 1 && w.editorKind != kEditorPcb && w.editorKind != kEditorShape && !IsSchematic(w.editorKind))
    SetItem(menu, kRipUpTrack, false);
  if (kind == 37 && w.EditMode == Mode_EditSelection) {
    // A fixed datum shows a tick; one that is not fixed has the item greyed instead.
    if (head && (head->flags & kEntityFixed)) CheckMenuItem(menu, kFixed, MF_BYCOMMAND | MF_CHECKED);
    else SetItem(menu, kFixed, false);
  }
  if (kind == 43) {
    // While a new keepout is being placed its kind cannot be switched.
    if (w.PendingRecord && !w.SelectionList) SetItems(menu, kKeepoutItems, false);
    if (w.EditMode == Mode_EditSelection && head) {
      // Stays 0 for another type code, and as none of the four ids is 0 the loop below then clears
      // every tick. Setting all four each time leaves at most one ticked.
      UINT ticked = 0;
      switch (head->typeCode) {
        case Type_PolygonKeepout: ticked = 2649; break;
        case Type_PolygonViaKeepout: ticked = 2654; break;
        case Type_PolygonPlacementKeepout: ticked = 2652; break;
        case Type_PolygonWiringKeepout: ticked = 2653; break;
        default: break;
      }
      for (UINT id : kKeepoutItems) CheckMenuItem(menu, id, MF_BYCOMMAND | (id == ticked ? MF_CHECKED : MF_UNCHECKED));
    }
  }
}

// Null before the frame exists, which makes the rebuild a no-op.
HMENU Bar() { return FrameWindow ? GetMenu(FrameWindow) : nullptr; }

// Takes the pop-up out of the bar when it stands there; false when a pop-up
// that is still a menu could not be removed.
bool TakeOut(HMENU bar, HMENU popup) {
  if (!IsMenu(popup)) return true;  // it went with an earlier bar
  const int count = GetMenuItemCount(bar);
  // Searches by handle, not by the insertion position, because other pop-ups shift the index:
  // Options moves from 3 to 4 once Selection is inserted before it. RemoveMenu only detaches the
  // pop-up, so the caller still has to destroy it.
  for (int i = 0; i < count; ++i) {
    if (GetSubMenu(bar, i) == popup) return RemoveMenu(bar, static_cast<UINT>(i), MF_BYPOSITION) != FALSE;
  }
  return false;
}

}  // namespace

// Runs in a fixed order: detach and destroy the old pop-ups, build Options, insert Selection
// before it, then redraw and convert. Without a bar it returns at once and even SelectionMenuKind
// keeps its value.
void SetSelectionAndOptionsMenus(std::uint32_t kind) {
  HMENU bar = Bar();
  if (!bar) return;
  // 1. The old pop-ups leave the bar.
  if (OptionsMenu && !TakeOut(bar, OptionsMenu)) Report("Failed to remove Options menu", "SetOptionsMenu");
  if (SelectionMenu) {
    if (!TakeOut(bar, SelectionMenu)) Report("Failed to remove selection menu", "SetSelectionMenu");
    // Destroyed only after leaving the bar, which would otherwise hold a dead submenu. The handle
    // is tested again because the pop-up may have gone with an earlier bar.
    if (IsMenu(SelectionMenu)) DestroyOwnerDrawnMenu(SelectionMenu);
    SelectionMenu = nullptr;
  }
  if (OptionsMenu && IsMenu(OptionsMenu)) DestroyOwnerDrawnMenu(OptionsMenu);
  OptionsMenu = nullptr;

  // 2, 3. The Options pop-up of the kind.
  SelectionMenuKind = kind;
  const CurrentWindowData* window = ActiveWindowData;
  // Without an active window the bar is left with neither pop-up, though the kind has been
  // recorded.
  if (window) {
    const CurrentWindowData& w = *window;
    const char* name = kind <= 45 ? OptionsMenuName(kind, w) : nullptr;
    if (HMENU popup = name ? LoadMenuA(nullptr, name) : nullptr) {
      if (!InsertMenuA(bar, 3, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&Options")) {
        Report("Failed to insert Options menu", "SetOptionsMenu");
        // Plain DestroyMenu is enough here: the new pop-up has not been through
        // MakeMenuOwnerDrawn, so its items hold no records.
        DestroyMenu(popup);
      } else {
        // Published only after the insertion succeeded, so the next call never looks for a pop-up
        // that did not reach the bar.
        OptionsMenu = popup;
        if (w.SelectionList) SetStatesWithSelection(popup, w);
        else SetStatesWithoutSelection(popup, kind, w);
        // The general states come first so that these narrower rules can override them. The Delete
        // and layer rules follow and have the last word.
        SetKindSpecificStates(popup, kind, w);
        if (TowerEntity(w.Selection)) SetItem(popup, kDelete, true);
        if (w.editorKind != kEditorPcb) SetItem(popup, kSetLayer, false);
      }
    }
    // 4. The Selection pop-up while the selection is edited, before Options.
    if (w.EditMode == Mode_EditSelection || w.EditMode == Mode_AddNewPad) {
      HMENU selection = LoadMenuA(nullptr, IsSchematic(w.editorKind) ? "SCHEMATIC_SELECTION_MENU" : "SELECTION_MENU");
      // Inserting at 3 pushes Options on to 4. If Options could not be loaded, Selection stands
      // there alone.
      if (selection && InsertMenuA(bar, 3, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(selection), "&Selection")) {
        SelectionMenu = selection;
      } else {
        // A failed load and a failed insertion both end here; only a loaded menu needs destroying.
        Report("Failed to insert Selection menu", "SetSelectionMenu");
        if (selection) DestroyMenu(selection);
      }
    }
  }
  // 5. Redraw the bar and make it owner-drawn.
  if (FrameWindow) {
    // The lock suppresses the frame's drawing while the bar is redrawn, and passing null releases
    // it. Both tests must see the same flag value, or the frame would stay locked.
    if (MenuRedrawLock) LockWindowUpdate(FrameWindow);
    DrawMenuBar(FrameWindow);
    if (MenuRedrawLock) LockWindowUpdate(nullptr);
  }
  // Covers the whole bar, but items that already have records keep them, so in effect the freshly
  // loaded pop-ups are converted. The bar's own items remain ordinary text.
  MakeMenuOwnerDrawn(bar, 1, 1);
}
