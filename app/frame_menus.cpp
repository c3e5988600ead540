/*
 * Builds the frame's menu bar for the kind of the active document and keeps its check marks and
 * greyed items in step with the program's state. ChangeMenu loads the pop-ups into a new bar,
 * installs it in place of the old one and then runs the updaters. The updaters find their bar
 * through the frame, so they must run after the installation. They read the active window's block,
 * the settings or the program-wide modes and write only menu state, so a command has to store its
 * new value before it calls one.
 */
#include "app/frame_menus.h"

#include <cstring>

#include "app/application_globals.h"
#include "app/command_table.h"
#include "app/configuration_options.h"
#include "app/core_utilities.h"
#include "app/owner_drawn_menus.h"
#include "app/pending_services.h"
#include "app/recent_projects.h"
#include "app/settings_block.h"
#include "objects/undo_seams.h"
#include "app/script_seams.h"
#include "app/startup_seams.h"
#include "app/ui_seams.h"
#include "edit/window_data.h"
#include "objects/item_helper_seams.h"
#include "objects/selection_menus.h"
#include "objects/symbol_instances.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/tower.h"

// SelectionMenu and MenuRedrawLock are defined with the Options menus
// (app/options_menus.cpp), which use them without the rest of the bar;
// IOPortUpdateMode in a file of its own, which the net-name option reads
// too (app/io_port_update_mode.cpp).
HMENU FrameMenuBar = nullptr;
// The pop-up passed to the MDI client, which lists the open child windows in it. It stays null
// without a document and for kinds that get no "&Window" pop-up.
HMENU WindowMenu = nullptr;
HMENU StoredPopups[2] = {nullptr, nullptr};
// 1 checks item 2407 and 0 checks 2408. AnnotationMode works the same way with 2435 and 2436.
std::int32_t RubberbandMode = 1;
std::int32_t AnnotationMode = 1;
std::uint8_t PickupDesignator = 0;
// Any count above 0 checks item 341 when the bar is built for the PCB symbol editor.
std::int32_t PadNamingCounter = 0;

namespace {

// By command, Windows also searches the nested pop-ups, so an item can be reached from the bar
// without knowing which pop-up holds it.
constexpr UINT kChecked = MF_BYCOMMAND | MF_CHECKED;
constexpr UINT kUnchecked = MF_BYCOMMAND | MF_UNCHECKED;

// Forgets the handles without destroying the menus, and puts the modes back to their starting
// values. SelectionMenu and MenuRedrawLock are reset here too, although they are defined
// elsewhere.
void ResetMenus() {
  FrameMenuBar = WindowMenu = SelectionMenu = nullptr;
  StoredPopups[0] = StoredPopups[1] = nullptr;
  RubberbandMode = AnnotationMode = 1;
  PickupDesignator = 0;
  PadNamingCounter = 0;
  MenuRedrawLock = 0;
}
// The variable exists for its initialiser, which registers the reset at program start.
const bool gRegistered = pl3::RegisterGlobalReset(&ResetMenus);

// The menu installed in the frame comes first; FrameMenuBar serves when there is no frame or the
// frame has no menu.
HMENU BarOf(HWND frame) {
  HMENU bar = frame ? GetMenu(frame) : nullptr;
  return bar ? bar : FrameMenuBar;
}

// An id that the bar does not contain is simply not found and nothing changes, which lets
// ChangeMenu run the updaters without regard to which pop-ups the kind has.
void Check(HWND frame, UINT id, bool on) { CheckMenuItem(BarOf(frame), id, on ? kChecked : kUnchecked); }
void Grey(HWND frame, UINT id) { EnableMenuItem(BarOf(frame), id, MF_BYCOMMAND | MF_GRAYED); }

// Three-state updaters: value 1 checks the first, 0 the second, any other neither.
void CheckPair(HWND frame, std::int64_t value, UINT first, UINT second) {
  Check(frame, first, value == 1);
  Check(frame, second, value == 0);
}

// DefaultWindowData stands in when no document is active, so it counts as no document here.
// Callers must handle the null.
CurrentWindowData* DocumentBlock() {
  return ActiveWindowData && ActiveWindowData != &DefaultWindowData ? ActiveWindowData : nullptr;
}

std::uint32_t ActiveKind() {
  CurrentWindowData* b = DocumentBlock();
  return b ? b->editorKind : 0;
}

bool DesignHas(std::uint16_t code) {
  CurrentWindowData* b = DocumentBlock();
  return b && b->design && GetEntityData(b->design, code) != nullptr;
}

// A null module means the program's own resources. A missing resource gives null, which
// AppendPopup skips.
HMENU Load(const char* name) { return LoadMenuA(nullptr, name); }

// Once appended, the pop-up belongs to the bar and is destroyed with it, so callers do not free it
// themselves.
void AppendPopup(HMENU bar, HMENU popup, const char* caption) {
  if (popup) AppendMenuA(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), caption);
}

// The handle is cleared after the destruction, so a second call on the same variable does nothing.
void DestroyStored(HMENU* menu) {
  if (*menu) DestroyOwnerDrawnMenu(*menu);
  *menu = nullptr;
}

// Null means that the kind has no "&Config" pop-up, as for the package editor and kinds 256 and
// 257.
const char* ConfigMenuOf(std::uint32_t kind) {
  switch (kind) {
    case kEditorPcb: return "PCB_CONFIG_MENU";
    case kEditorShape: return "SHAPE_CONFIG_MENU";
    case kEditorPcbSymbol: return "SYMBOL_CONFIG_MENU";
    case kEditorPadStack: return "PAD_STACK_CONFIG_MENU";
    case kEditorSchematicSymbol: return "LIBRARY_CONFIG_MENU";
    case kEditorSchematic: return "SCHEMATIC_CONFIG_MENU";
    default: return nullptr;
  }
}

// Bit 0 of the symbol options marks a mechanical symbol. Without a document or design the answer
// is false, which selects the ordinary menus.
bool MechanicalSymbol() {
  CurrentWindowData* b = DocumentBlock();
  return b && b->design && (GetSymbolOptions(b->design) & 1);
}

// The kind's own pop-ups, in order.
void AppendKindPopups(HMENU bar, std::uint32_t kind, HWND frame) {
  CurrentWindowData* b = DocumentBlock();
  switch (kind) {
    case kEditorPcb: {
      AppendPopup(bar, Load("PCB_MENU"), "PC&B");
      AppendPopup(bar, Load("PCB_INSERT_MENU"), "&Insert");
      AppendPopup(bar, Load("PCB_TOOL_MENU"), "&Tools");
      AppendPopup(bar, Load("PCB_SYMBOL_MENU"), "&Symbols");
      AppendPopup(bar, Load("PCB_PLANE_MENU"), "P&lanes");
      AppendPopup(bar, Load("PCB_DRC_MENU"), "&DRC");
      // The net menu is filled before it is attached, and only if its resource was loaded.
      HMENU nets = Load("PCB_NET_MENU");
      if (nets) BuildImportNetMenu(nets);
      AppendPopup(bar, nets, "&Nets");
      // The pop-ups are already attached at this point, so searching the bar by command reaches
      // their items. Moved above the appends, these calls would find nothing.
      if (!b || !HasNetHierGroup(b->design)) EnableMenuItem(bar, 2010, MF_BYCOMMAND | MF_GRAYED);
      // The item shows the opposite of the state bit: it is checked while kStatePlaneOutlines is
      // clear, and unchecked when there is no block.
      CheckMenuItem(bar, 2022, b && !(b->StateFlags & kStatePlaneOutlines) ? kChecked : kUnchecked);
      CheckMenuItem(bar, 2683, b && b->CutMarkersVisible ? kChecked : kUnchecked);
      EnableMenuItem(bar, 2498, MF_BYCOMMAND | MF_GRAYED);
      break;
    }
    case kEditorShape:
      AppendPopup(bar, Load("SHAPE_MENU"), "&Shape");
      AppendPopup(bar, Load("SHAPE_INSERT_MENU"), "&Insert");
      AppendPopup(bar, Load("SHAPE_TOOL_MENU"), "&Tools");
      AppendPopup(bar, Load("SHAPE_DRC_MENU"), "&DRC");
      break;
    case kEditorPcbSymbol: {
      const bool mechanical = MechanicalSymbol();
      AppendPopup(bar, Load("SYMBOL_MENU"), "&Symbol");
      AppendPopup(bar, Load(mechanical ? "SYMBOL_MECHANICAL_INSERT_MENU" : "SYMBOL_INSERT_MENU"), "&Insert");
      AppendPopup(bar, Load(mechanical ? "SYMBOL_MECHANICAL_TOOL_MENU" : "SYMBOL_TOOL_MENU"), "&Tools");
      AppendPopup(bar, Load("SYMBOL_DRC_MENU"), "&DRC");
      break;
    }
    case kEditorPadStack:
      AppendPopup(bar, Load("PAD_STACK_MENU"), "Pad &Stack");
      AppendPopup(bar, Load(b && b->SurfaceMount ? "PAD_STACK_SM_INSERT_MENU" : "PAD_STACK_INSERT_MENU"), "&Insert");
      AppendPopup(bar, Load("PAD_STACK_TOOL_MENU"), "&Tools");
      AppendPopup(bar, Load("PAD_STACK_DRC_MENU"), "&DRC");
      break;
    case kEditorSchematicSymbol: {
      // Record 11022 takes precedence over 11032, so a design holding both gets the special insert
      // menu. Both cases share the special tool menu. UpdateLibrarySymbolTypeMenu uses the same
      // precedence, and the two must agree.
      const bool special = DesignHas(11022);
      const bool netName = !special && DesignHas(11032);
      AppendPopup(bar, Load("LIBRARY_MENU"), "&Symbol");
      AppendPopup(bar,
                  Load(special ? "LIBRARY_SPECIAL_INSERT_MENU"
                               : netName ? "LIBRARY_NETNAMEGRAPHIC_INSERT_MENU" : "LIBRARY_INSERT_MENU"),
                  "&Insert");
      AppendPopup(bar, Load(special || netName ? "LIBRARY_SPECIAL_TOOL_MENU" : "LIBRARY_TOOL_MENU"), "&Tools");
      break;
    }
    case kEditorSchematic: {
      AppendPopup(bar, Load("SCHEMATIC_MENU"), "&Schematic");
      AppendPopup(bar, Load("SCHEMATIC_INSERT_MENU"), "&Insert");
      HMENU tools = Load("SCHEMATIC_TOOL_MENU");
      // Greyed on the pop-up itself before it is attached, hence the test for a failed load.
      if (tools) EnableMenuItem(tools, 2498, MF_BYCOMMAND | MF_GRAYED);
      AppendPopup(bar, tools, "&Tools");
      AppendPopup(bar, Load("SCHEMATIC_SYMBOL_MENU"), "&Symbols");
      break;
    }
    case kEditorPackage:
      AppendPopup(bar, Load("PACKAGE_MENU"), "&Package");
      AppendPopup(bar, Load("PACKAGE_TOOL_MENU"), "&Tools");
      break;
    // Kinds 256 and 257 get this single pop-up of their own; ChangeMenu adds no Edit, View or
    // Window pop-up for them.
    case 256:
      AppendPopup(bar, Load("3D_TOOL_MENU"), "&Tools");
      break;
    case 257:
      AppendPopup(bar, Load("CONTOUR_TOOL_MENU"), "&Tools");
      break;
    default:
      break;
  }
  (void)frame;
}

bool IsEditorKind(std::uint32_t kind, std::initializer_list<std::uint32_t> kinds) {
  for (std::uint32_t k : kinds)
    if (kind == k) return true;
  return false;
}

}  // namespace

// The frame's Edit menu takes its Undo and Redo items from the active
// design's history.
void UpdateUndoMenu(HWND) { UpdateUndoMenu(); }

// The argument is a request: it is dropped when no real document is active. The new bar is filled
// while still detached, so the frame keeps its old menu until step 6.
void ChangeMenu(int hasDocument) {
  HWND frame = FrameWindow;
  // 1. The bar and its "&File" pop-up.
  DestroyStored(&WindowMenu);
  HMENU bar = CreateMenu();
  HMENU file = Load("FILE_MENU");
  DestroyStored(&StoredPopups[0]);
  if (file) {
    BuildBomMenu(file);
    AppendPopup(bar, file, "&File");
    BuildMRUMenu(file);
  }
  // 2. The configuration pop-up of the kind.
  if (!DocumentBlock()) hasDocument = 0;
  // Without a document the kind is 0 whatever the active block says, and no pop-up of an editor
  // kind is added.
  const std::uint32_t kind = hasDocument ? ActiveKind() : 0;
  if (hasDocument) {
    // For a kind with a configuration menu, item 304 is enabled on a board and greyed on the
    // others.
    if (const char* config = ConfigMenuOf(kind)) {
      HMENU popup = Load(config);
      if (popup)
        EnableMenuItem(popup, 304, MF_BYCOMMAND | (kind == kEditorPcb ? MF_ENABLED : MF_GRAYED));
      AppendPopup(bar, popup, "&Config");
    }
  } else {
    UpdateToolbarStates(0);
  }
  // 3. Close, the edit pop-up, and the items that need a document.
  if (file) EnableMenuItem(file, 327, MF_BYCOMMAND | (hasDocument ? MF_ENABLED : MF_GRAYED));
  if (hasDocument) {
    if (IsEditorKind(kind, {kEditorPcb, kEditorShape, kEditorPcbSymbol, kEditorSchematicSymbol, kEditorSchematic}))
      AppendPopup(bar, Load("EDIT_MENU"), "&Edit");
    else if (kind == kEditorPadStack)
      AppendPopup(bar, Load("PAD_STACK_EDIT_MENU"), "&Edit");
  } else if (file) {
    // These File items are greyed along with Close (327) when there is no document.
    for (UINT id : {286u, 334u, 4004u, 336u}) EnableMenuItem(file, id, MF_BYCOMMAND | MF_GRAYED);
  }
  // 4. The kind's pop-ups, "&View" and "&Window".
  DestroyStored(&StoredPopups[1]);
  if (hasDocument) {
    AppendKindPopups(bar, kind, frame);
    // The package editor gets "&Window" without "&View". For other kinds outside the list
    // WindowMenu keeps the null set at the start.
    if (IsEditorKind(kind, {kEditorPcb, kEditorShape, kEditorPcbSymbol, kEditorPadStack, kEditorSchematicSymbol,
                            kEditorSchematic})) {
      AppendPopup(bar, Load("VIEW_MENU"), "&View");
      WindowMenu = Load("WINDOW_MENU");
      AppendPopup(bar, WindowMenu, "&Window");
    } else if (kind == kEditorPackage) {
      WindowMenu = Load("WINDOW_MENU");
      AppendPopup(bar, WindowMenu, "&Window");
    }
  }
  // 5. "&Help".
  HMENU help = Load("HELP_MENU");
  // A failure is reported but does not stop the rebuild; AppendPopup leaves out a help menu that
  // did not load.
  if (!bar) ShowMessage(frame, "No hMenu", "ChangeMenu");
  if (!help) ShowMessage(frame, "No hTempMenu", "ChangeMenu");
  AppendPopup(bar, help, "&Help");
  // 6. The new bar replaces the old one.
  HMENU old = FrameMenuBar;
  // In an MDI frame the client has to install the bar, because it also takes over the pop-up for
  // its window list. SetMenu serves when there is no client window.
  if (MDIClientWindow && IsWindow(MDIClientWindow))
    SendMessageA(MDIClientWindow, WM_MDISETMENU, reinterpret_cast<WPARAM>(bar), reinterpret_cast<LPARAM>(WindowMenu));
  else if (frame)
    SetMenu(frame, bar);
  FrameMenuBar = bar;
  // The old bar is destroyed after the new one has been installed, so the frame is not left
  // pointing at a destroyed menu.
  if (old && old != bar) DestroyOwnerDrawnMenu(old);
  if (RightButtonMenu) DestroyOwnerDrawnMenu(RightButtonMenu);
  RightButtonMenu = nullptr;
  // The handle is cleared even when the destruction fails; the failure is only reported.
  if (SelectionMenu && !DestroyOwnerDrawnMenu(SelectionMenu))
    ShowMessage(frame, "Unable to destroy selection menu", "FrameWndProc");
  SelectionMenu = nullptr;
  // 7. Check marks and greyed items.
  if (hasDocument) {
    // The updaters resolve the bar with GetMenu, so marks set before step 6 would land on the old
    // bar.
    switch (kind) {
      case kEditorPcb: GreyUnlinkPCBMenu(frame); break;
      case kEditorPcbSymbol:
        Check(frame, 341, PadNamingCounter > 0);
        UpdateSymbolTypeMenu(frame);
        break;
      case kEditorPadStack: UpdatePadStackTypeMenu(frame); break;
      case kEditorSchematicSymbol:
        UpdateLibrarySymbolTypeMenu(frame);
        UpdatePinNumbersMenu(frame);
        break;
      case kEditorSchematic: GreyLinkSchematicMenu(frame); break;
      default: break;
    }
    if (!DesignHas(10454)) Grey(frame, 2475);
    if (IsEditorKind(kind, {kEditorPcb, kEditorShape, kEditorPcbSymbol, kEditorPadStack, kEditorSchematic})) {
      CurrentWindowData* b = DocumentBlock();
      const std::uint16_t root = b && b->design && TowerEntity(b->design) ? TowerEntity(b->design)->typeCode : 0;
      const std::uint16_t held = ProgramClipboardRootType();
      // The item needs clipboard content whose root type matches the design's. The test for 0
      // matters because root is also 0 when there is no design: with nothing held, 0 == 0 would
      // otherwise enable it.
      EnableMenuItem(BarOf(frame), 2270, MF_BYCOMMAND | (held != 0 && held == root ? MF_ENABLED : MF_GRAYED));
    }
    UpdateUndoMenu(frame);
    UpdateCursorMenu(frame);
    UpdateChevronsMenu(frame);
    UpdateHatchKeepoutsMenu(frame);
    UpdateUnitsMenu(frame);
    UpdateIOPortMenu(frame);
    UpdateHoleMarkersMenu(frame);
    UpdateRubberbandMenu(frame);
    UpdateAnnotationMenu(frame);
    UpdatePickupDesignatorMenu(frame);
    UpdateAutoInheritMenu(frame);
    UpdateAutoAnnotateMenu(frame);
    UpdateWidowsMenu(frame);
    UpdateNetEditMenu(frame);
    UpdateOutlinesMenu(frame);
    UpdateView3DModeMenu(frame);
  }
  // 8. Redraw.
  if (frame) {
    // Passing null to LockWindowUpdate ends the lock, so both calls must see the same
    // MenuRedrawLock value.
    if (MenuRedrawLock) LockWindowUpdate(frame);
    DrawMenuBar(frame);
    if (MenuRedrawLock) LockWindowUpdate(nullptr);
  }
  // 9, 10.
  if (hasDocument) UpdateSelectionMenuForMode();
  // Done last, when the pop-ups are attached and their check marks and greyed items are set.
  MakeMenuOwnerDrawn(bar, 1, 1);
}

// Renews the shortcut texts on the existing bar, so a change of keys does not need a full
// ChangeMenu.
void RefreshMenuKeyTexts(HWND frame) {
  RefreshCommandKeyTexts();
  RefreshOwnerDrawnShortcuts(BarOf(frame));
  if (frame) DrawMenuBar(frame);
}

// Prefers the bar installed in the frame to the remembered one. FrameMenuBar is cleared only if it
// is the bar destroyed here.
void DestroyFrameMenus() {
  HMENU bar = FrameWindow ? GetMenu(FrameWindow) : FrameMenuBar;
  if (!bar) bar = FrameMenuBar;
  // Positions count from 0, so 3 is the fourth pop-up.
  if (HMENU fourth = bar ? GetSubMenu(bar, 3) : nullptr) DestroyOwnerDrawnMenu(fourth);
  for (HMENU& stored : StoredPopups)
    if (IsMenu(stored)) DestroyStored(&stored);
  if (bar) DestroyOwnerDrawnMenu(bar);
  if (FrameWindow && GetMenu(FrameWindow) == bar) SetMenu(FrameWindow, nullptr);
  if (bar == FrameMenuBar) FrameMenuBar = nullptr;
  WindowMenu = nullptr;
}

// ---- Updaters -------------------------------------------------------------------------------

void UpdateCursorMenu(HWND frame) {
  CurrentWindowData* b = DocumentBlock();
  // -1 stands for no document and leaves both items unchecked. The 64-bit type keeps it apart from
  // any 32-bit style value.
  CheckPair(frame, b ? static_cast<std::int64_t>(b->CursorStyle) : -1, 2015, 2016);
}

// Leaves the menu untouched outside a board window.
void UpdateHatchKeepoutsMenu(HWND frame) {
  CurrentWindowData* b = DocumentBlock();
  if (b && b->editorKind == kEditorPcb) Check(frame, 2623, b->PaintOptions.HatchKeepouts != 0);
}

void UpdateChevronsMenu(HWND frame) {
  CurrentWindowData* b = DocumentBlock();
  CheckPair(frame, b ? static_cast<std::int64_t>(b->ChevronDisplay) : -1, 2034, 2036);
}

void UpdateRubberbandMenu(HWND frame) { CheckPair(frame, RubberbandMode, 2407, 2408); }

void UpdateWidowsMenu(HWND frame) {
  CurrentWindowData* b = DocumentBlock();
  if (!b || b->editorKind != kEditorSchematic) return;
  // Exactly one of the two is checked, since any value other than 1 counts as off; CheckPair would
  // leave both clear for a value such as 2.
  Check(frame, 2501, b->WidowsCheck == 1);
  Check(frame, 2502, b->WidowsCheck != 1);
}

void UpdateAnnotationMenu(HWND frame) { CheckPair(frame, AnnotationMode, 2435, 2436); }

void UpdateAutoInheritMenu(HWND frame) { Check(frame, 2494, Settings && Settings->AutoInheritMode == 1); }

void UpdateAutoAnnotateMenu(HWND frame) { Check(frame, 2672, Settings && Settings->AutoAnnotateSymbols == 1); }

void UpdatePickupDesignatorMenu(HWND frame) {
  CurrentWindowData* b = DocumentBlock();
  if (b && b->editorKind == kEditorPcb) Check(frame, 2437, PickupDesignator != 0);
}

void UpdateHoleMarkersMenu(HWND frame) {
  CurrentWindowData* b = DocumentBlock();
  // Without a document the markers count as off, so 2429 is checked.
  const bool on = b && b->HoleMarkers;
  Check(frame, 2428, on);
  Check(frame, 2429, !on);
}

void UpdateOutlinesMenu(HWND frame) {
  CurrentWindowData* b = DocumentBlock();
  Check(frame, 2614, b && b->PaintOptions.BodyOutlines);
  Check(frame, 2616, b && b->PaintOptions.PlacementOutlines);
}

void UpdateIOPortMenu(HWND frame) {
  // Any non-zero mode counts as on, so one of the two items is always marked.
  Check(frame, 2375, IOPortUpdateMode != 0);
  Check(frame, 2376, IOPortUpdateMode == 0);
}

void UpdatePadStackTypeMenu(HWND frame) {
  CurrentWindowData* b = DocumentBlock();
  // Bit 0 alone decides. Without a document 2046 is checked.
  const bool surface = b && (b->SurfaceMount & 1);
  Check(frame, 2045, surface);
  Check(frame, 2046, !surface);
}

void UpdateSymbolTypeMenu(HWND frame) {
  const bool mechanical = MechanicalSymbol();
  Check(frame, 2011, mechanical);
  Check(frame, 2047, !mechanical);
}

// The flags exclude each other, so exactly one of the three items is checked; 2347 covers a design
// with neither record.
void UpdateLibrarySymbolTypeMenu(HWND frame) {
  const bool special = DesignHas(11022);
  const bool netName = !special && DesignHas(11032);
  Check(frame, 2328, special);
  Check(frame, 2449, netName);
  Check(frame, 2347, !special && !netName);
}

void UpdatePinNumbersMenu(HWND frame) {
  CurrentWindowData* b = DocumentBlock();
  const auto* record = b && b->design ? static_cast<const std::uint8_t*>(GetEntityData(b->design, 11037)) : nullptr;
  // Bit 0 of the record's first byte hides the pin numbers. A design without the record counts as
  // showing them, which checks 2508.
  const bool hidden = record && (record[0] & 1);
  Check(frame, 2509, hidden);
  Check(frame, 2508, !hidden);
}

void GreyUnlinkPCBMenu(HWND frame) { Grey(frame, 2390); }

void GreyLinkSchematicMenu(HWND frame) {
  for (UINT id : {2389u, 2390u, 2537u}) Grey(frame, id);
}

void UpdateUnitsMenu(HWND frame) {
  const std::uint32_t units = DisplayUnitsCode;
  // The groups are 2, 3 and 5 for metric and 0, 1 and 4 for imperial. A code outside both leaves
  // the two items unchecked; command 2038 stores 5, which checks 2038 and clears 2039.
  const bool metric = units == 2 || units == 3 || units == 5;
  const bool imperial = units == 0 || units == 1 || units == 4;
  Check(frame, 2038, metric);
  Check(frame, 2039, imperial);
}
