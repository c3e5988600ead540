// The command function of a schematic symbol window (SchematicSymbolCommand):
// the symbol's type, its pin-number visibility, the pin and function table
// dialogs, the locator commands, the symbol origin and saving.
#include <cstring>

#include "app/attribute_dialogs.h"
#include "app/command_seams.h"
#include "app/document_information.h"
#include "app/editor_window_services.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/library_window_seams.h"
#include "app/locator_commands.h"
#include "app/pcb_window_seams.h"
#include "app/size_dialog_seams.h"
#include "app/text_edit_command.h"
#include "draw/view_redraw.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/mouse_road.h"
#include "edit/undo_history.h"
#include "edit/width_stepping.h"
#include "edit/window_data.h"
#include "library/library_item_save.h"
#include "library/pin_dialogs.h"
#include "library/schematic_symbol_window.h"
#include "objects/attribute_locators.h"
#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "objects/editor_seams.h"
#include "objects/locator_dispatch.h"
#include "objects/new_documents.h"
#include "objects/selection_menus.h"
#include "objects/standard_sizes.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

constexpr char kErrorCaption[] = "Error";
constexpr std::uint8_t kModeNewPin = 51;

struct Context {
  HWND window;
  CurrentWindowData* block;
  const Tower* design;
};

bool DesignHasChild(const Tower* design, std::uint16_t code) { return GetEntityData(design, code) != nullptr; }

// Whether the design holds an attribute locator of the kind.
bool HasLocatorOfKind(const Tower* design, std::uint16_t kind) {
  bool found = false;
  Tower* locators = GetChildTower(design, Type_AttributeLocator);
  while (!found && locators && FindNextEntity(locators)) {
    const Entity* e = TowerEntity(locators);
    found = e->payloadSize >= sizeof(LocatorPayload) &&
            reinterpret_cast<const LocatorPayload*>(EntityPayload(e))->kind == kind;
  }
  ReleaseTower(&locators);
  return found;
}

void SetMarker(const Tower* design, std::uint16_t add, std::uint16_t remove) {
  DeleteChildEntities(design, remove);
  if (add && !DesignHasChild(design, add)) {
    Tower* t = InsertEmptyEntity(design, add);
    ReleaseTower(&t);
  }
}

// After a change of the symbol's type: the insert menu follows it, its check
// marks too, and the undo history cannot cross it.
void TypeChanged(const Context& c) {
  ClearUndoHistory(c.design);
  ChangeMenu(1);
  if (FrameWindow) UpdateLibrarySymbolTypeMenu(FrameWindow);
  RecordDesignChange();
}

// A refusal of a type change, or null when the change may go ahead.
const char* TypeRefusal(const Tower* design, bool checkNetNames) {
  if (DesignHasChild(design, Type_SymbolPin)) return "Pins have already been defined.";
  if (HasLocatorOfKind(design, kLocatorDisplayGlobalNets)) return "Global Nets can only be displayed on electrical symbols.";
  if (checkNetNames && HasLocatorOfKind(design, kLocatorDisplayNetName))
    return "Net name attributes can only be displayed on net name graphic symbols.";
  return nullptr;
}

// 2328 and 2449: the symbol becomes a special function symbol (11022) or a
// net name graphic (11032); only a net name graphic may show net names.
void MakeSymbolType(const Context& c, std::uint16_t marker) {
  CancelCurrentOperation(c.window, c.block);
  const bool special = marker == kTypeSpecialFunctionSymbol;
  if (const char* refusal = TypeRefusal(c.design, special)) {
    MessageBox(c.window, refusal, kErrorCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (DesignHasChild(c.design, marker)) return;
  SetMarker(c.design, marker, special ? kTypeNetNameGraphicSymbol : kTypeSpecialFunctionSymbol);
  TypeChanged(c);
}

void MakeElectrical(const Context& c) {
  CancelCurrentOperation(c.window, c.block);
  if (HasLocatorOfKind(c.design, kLocatorDisplayNetName)) {
    MessageBox(c.window, "Net name locators are only valid types as part of special function symbols.", kErrorCaption,
               MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Only a special function symbol turns back into a component here; a net
  // name graphic goes by way of "Special function symbol".
  if (!DesignHasChild(c.design, kTypeSpecialFunctionSymbol)) return;
  SetMarker(c.design, 0, kTypeSpecialFunctionSymbol);
  SetMarker(c.design, 0, kTypeNetNameGraphicSymbol);
  TypeChanged(c);
}

// 2508 / 2509: bit 0 of 11037 cleared (numbers visible) or set (hidden).
void SetPinNumbersHidden(const Context& c, bool hidden) {
  Tower* record = OpenChildTower(c.design, kTypePinNumberVisibility);
  if (!record) {
    const std::uint32_t flags = hidden ? 1 : 0;
    record = InsertEntity(c.design, sizeof flags, kTypePinNumberVisibility, &flags);
  } else if (TowerEntity(record)->payloadSize >= sizeof(std::uint32_t)) {
    std::uint32_t flags = 0;
    std::memcpy(&flags, TowerPayload(record), sizeof flags);
    flags = hidden ? (flags | 1u) : (flags & ~1u);
    std::memcpy(TowerPayload(record), &flags, sizeof flags);
  }
  ReleaseTower(&record);
  ChangeMenu(1);
  RecordDesignChange();
}

// 470 and 2026: a modal library dialog runs with edit mode 89.
void EditFunctionTable(const Context& c) {
  CancelCurrentOperation(c.window, c.block);
  c.block->EditMode = Mode_ModalLibraryDialog;
  if (RunFunctionTableEditor(c.window, c.design)) RecordDesignChange();
  c.block->EditMode = 0;
}

void EditPinTable(const Context& c) {
  CancelCurrentOperation(c.window, c.block);
  c.block->EditMode = Mode_ModalLibraryDialog;
  const int result = RunPinEditor(c.window, c.design);
  if (result) {
    RedrawView(c.window);
    RecordDesignChange();
  }
  // A placement begun from the dialog keeps its pin on the cursor.
  if (result != 1 || c.block->EditMode != kModeNewPin) c.block->EditMode = 0;
}

void ShowSymbolInformation(const Context& c) {
  CancelCurrentOperation(c.window, c.block);
  Tower* copy = DuplicateTower(c.design);
  GetInfoDlg(c.window, copy, kInfoSchematicSymbol, 0);
  ReleaseTower(&copy);
}

void EditSymbolAttributes(const Context& c) {
  CancelCurrentOperation(c.window, c.block);
  if (ShowEditAttributesDialog(c.window, c.design, "Edit Symbol Attributes")) {
    RecordDesignChange();
    RedrawView(c.window);
  }
}

void RunRow(const Context& c, UINT id) {
  CurrentWindowData& b = *c.block;
  if (RunSharedEditingCommand(c.window, b, id)) return;
  switch (id) {
    case 470: EditFunctionTable(c); return;
    case 2026: EditPinTable(c); return;
    case 2311: CancelCurrentOperation(c.window, c.block); return;
    case 2328: MakeSymbolType(c, kTypeSpecialFunctionSymbol); return;
    case 2335:
      CancelCurrentOperation(c.window, c.block);
      ShowConfigureSizesDialog(FrameWindow);
      return;
    case 2338: ShowSymbolInformation(c); return;
    case 2340: EditSymbolAttributes(c); return;
    case 2347: MakeElectrical(c); return;
    case 2409: SetToStandardSizes(c.design); return;
    case 2449: MakeSymbolType(c, kTypeNetNameGraphicSymbol); return;
    case 2508: SetPinNumbersHidden(c, false); return;
    case 2509: SetPinNumbersHidden(c, true); return;
    default: return;
  }
}

}  // namespace

LRESULT SchematicSymbolCommand(HWND window, WPARAM wParam, LPARAM) {
  const UINT id = LOWORD(wParam);
  switch (id) {
    case 286: SaveSchematicSymbolWindow(window); return 0;
    case 334: SaveSchematicSymbolWindowAs(window); return 0;
    case 4004: SaveAllPCBWindows(); return 0;
    default: break;
  }
  CurrentWindowData* block = SchematicSymbolWindowData(window);
  if (!block || !block->design) return 0;
  RunRow(Context{window, block, block->design}, id);
  return 0;
}
