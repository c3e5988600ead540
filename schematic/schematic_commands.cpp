// The command function of a schematic window (DoSchematicCommand): the
// schematic menus' commands that the frame hands to the active window.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_seams.h"
#include "app/command_refusals.h"
#include "app/core_utilities.h"
#include "app/document_information.h"
#include "app/console_action_seams.h"
#include "app/attribute_dialogs.h"
#include "app/enter_text_dialog.h"
#include "app/editor_window_services.h"
#include "app/frame_window.h"
#include "app/pcb_window_seams.h"
#include "app/locator_commands.h"
#include "app/text_edit_command.h"
#include "edit/engine_seams.h"
#include "edit/io_port_type.h"
#include "edit/mouse_road.h"
#include "edit/selection.h"
#include "edit/width_stepping.h"
#include "edit/window_data.h"
#include "objects/attribute_locators.h"
#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "objects/editor_input.h"
#include "objects/editor_seams.h"
#include "objects/graphic_records.h"
#include "objects/io_ports.h"
#include "objects/selection_seams.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "objects/view_seams.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "schematic/auto_package.h"
#include "schematic/package_manager_seams.h"
#include "schematic/package_records.h"
#include "schematic/schematic_net_commands.h"
#include "schematic/schematic_pages.h"
#include "schematic/schematic_save.h"
#include "schematic/schematic_window.h"
#include "schematic/schematic_window_seams.h"
#include "store/document_titles.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

constexpr char kCaption[] = "Pelmora3";
constexpr std::uint8_t kModeAddNewString = 28;
constexpr std::uint8_t kModeEditSelection = 39;
constexpr std::uint32_t kLocatorNetName = 3;
constexpr std::uint32_t kLocatorGraphicNetName = 13;
constexpr std::uint32_t kLocatorDisplayGlobalNets = 17;
constexpr std::uint16_t kRecordLocatorText = 11029;
constexpr std::uint16_t kTypePlacedSymbol = 30;

void Beep() { MessageBeep(MB_ICONEXCLAMATION); }

struct Context {
  HWND window;
  CurrentWindowData* block;
  Tower* schematic;  // released by the caller
};

// Shows page n, redrawing the view; beeps when there is no such page.
void GotoPage(const Context& c, std::int32_t number) {
  if (!ShowSchematicPage(c.block, number)) {
    Beep();
    return;
  }
  RedrawView(c.window);
}

// ---- Pages --------------------------------------------------------------------------

// A new page after the last, holding the current view, shown.
Tower* AddPage(const Context& c) {
  Tower* page = NewPage(c.schematic);
  if (!page) return nullptr;
  SavePageView(*c.block, page);
  return page;
}

void NewPageCommand(const Context& c) {
  Tower* page = AddPage(c);
  if (!page) return;
  const std::int32_t number = PageNumberOf(page);
  ReleaseTower(&page);
  ShowSchematicPage(c.block, number);
  RedrawView(c.window);
  RecordDesignChange();
}

// "Information...": the schematic's title, description, pages and date; a
// title or description changed through OK marks the schematic changed.
void ShowSchematicInformation(const Context& c) {
  Tower* copy = DuplicateTower(c.schematic);
  GetInfoDlg(c.window, copy, kInfoSchematic, 0);
  ReleaseTower(&copy);
}

void CopyPageCommand(const Context& c) {
  Tower* old = DuplicateTower(c.block->design);
  Tower* page = AddPage(c);
  if (!page) {
    ReleaseTower(&old);
    return;
  }
  if (!CopyPageContents(page, old)) {
    // Nothing could be copied: no empty page is left behind.
    DeleteEntity(page);
    SetPageCounter(c.schematic, PageCounterOf(c.schematic) - 1);
    ReleaseTower(&page);
    ReleaseTower(&old);
    return;
  }
  const std::int32_t number = PageNumberOf(page);
  ReleaseTower(&page);
  ReleaseTower(&old);
  ShowSchematicPage(c.block, number);
  // The copies were unpackaged, each keeping its package reference: they
  // are packaged anew, into instances of their own.
  AutoPackagePage(c.block->design);
  RedrawView(c.window);
  RecordDesignChange();
}

// Deletes the gate-in-use records that the page's packaged symbols hold in
// their package instances, so the instances no longer count those gates.
// Returns the references of those instances.
std::vector<std::uint32_t> UnpackagePageSymbols(const Tower* schematic, const Tower* page) {
  std::vector<std::uint32_t> instances;
  Tower* symbols = GetChildTower(page, kTypePlacedSymbol);
  while (symbols && FindNextEntity(symbols)) {
    Tower* instance = FindSymbolPackageInstance(symbols, schematic);
    if (TowerEntity(instance)) instances.push_back(NodeRefOf(TowerEntity(instance)));
    Tower* gates = instance ? GetChildTower(symbols, Type_SymbolGateRecord) : nullptr;
    while (gates && FindNextEntity(gates)) {
      const Entity* e = TowerEntity(gates);
      std::uint32_t reference = 0;
      if (e->payloadSize >= sizeof reference) std::memcpy(&reference, EntityPayload(e), sizeof reference);
      Tower* gate = reference ? FindChildByReference(instance, Type_GateInUse, reference) : nullptr;
      if (gate) DeleteEntity(gate);
      ReleaseTower(&gate);
    }
    ReleaseTower(&gates);
    ReleaseTower(&instance);
    DeleteChildEntities(symbols, Type_SymbolGateRecord);
    DeleteChildEntities(symbols, Type_SymbolPackageRef);
  }
  ReleaseTower(&symbols);
  return instances;
}

// The package instances that no placed symbol uses once a page has gone:
// its parts are gone with it, and no step gives them back, so an instance
// left behind would only be offered as a free part that does not exist.
// An instance a part elsewhere still uses stays, its gates freed.
void DeleteInstancesLeftUnused(const Tower* schematic, const std::vector<std::uint32_t>& instances) {
  for (std::uint32_t reference : instances) {
    Tower* instance = FindChildByReference(schematic, Type_PackageInstance, reference);
    if (instance && !IsPackageInstanceUsed(instance)) DeleteEntity(instance);
    ReleaseTower(&instance);
  }
}

void DeletePageCommand(const Context& c) {
  const std::int32_t counter = PageCounterOf(c.schematic);
  if (counter - 1 < 2) {
    ShowMessage(c.window, "You cannot delete the only page in a schematic.", kCaption);
    return;
  }
  if (MessageBox(c.window, "Are you sure you want to delete this page?", kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  const std::int32_t number = PageNumberOf(c.block->design);
  for (std::int32_t n = number + 1; n < counter; ++n) {
    Tower* later = FindPage(c.schematic, n);
    if (later) SetPageNumber(later, n - 1);
    ReleaseTower(&later);
  }
  const std::vector<std::uint32_t> instances = UnpackagePageSymbols(c.schematic, c.block->design);
  ClearSelectionArray(c.window);
  DeleteEntity(c.block->design);
  ReleaseTower(&c.block->design);
  DeleteInstancesLeftUnused(c.schematic, instances);
  SetPageCounter(c.schematic, counter - 1);
  const std::int32_t shown = number >= counter - 1 ? number - 1 : number;
  c.block->design = FindPage(c.schematic, shown);
  if (c.block->design) LoadPageView(*c.block, c.block->design);
  if (c.block == ActiveWindowData) {
    UpdateViewGlobals();
    UpdateUndoMenu();
  }
  UpdateDocumentWindowTitle(c.schematic);
  RedrawView(c.window);
  RecordDesignChange();
}

// Swaps the numbers of the shown page and its neighbour (step -1 or +1).
void MovePage(const Context& c, std::int32_t step) {
  const std::int32_t number = PageNumberOf(c.block->design);
  Tower* other = FindPage(c.schematic, number + step);
  if (!other || number + step < 1) {
    ReleaseTower(&other);
    Beep();
    return;
  }
  SetPageNumber(other, number);
  SetPageNumber(c.block->design, number + step);
  ReleaseTower(&other);
  UpdateDocumentWindowTitle(c.schematic);
  RecordDesignChange();
}

// ---- Repaint of an inactive window ---------------------------------------------------

void RepaintInactive(HWND window, LPARAM lParam) {
  const HWND active = MDIClientWindow ? reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0))
                                      : nullptr;
  if (active == window) return;
  CurrentWindowData* previous = ActiveWindowData;
  if (active) SendMessageA(active, WM_COMMAND, kSaveActiveStateCommand, reinterpret_cast<LPARAM>(previous));
  auto* block = reinterpret_cast<CurrentWindowData*>(lParam);
  if (!block) block = SchematicWindowData(window);
  ActiveWindowData = block;
  if (block) UpdateViewGlobals();
  RedrawView(window);
  ActiveWindowData = previous;
  if (active) SendMessageA(active, WM_COMMAND, kRestoreActiveStateCommand, reinterpret_cast<LPARAM>(previous));
}

void RestoreActiveState(HWND window, LPARAM lParam) {
  auto* block = reinterpret_cast<CurrentWindowData*>(lParam);
  if (!block) return;
  ActiveWindowData = block;
  UpdateViewGlobals();
  GetCursorWorldPosition(window);
  InvalidateRect(window, nullptr, FALSE);
}

// ---- Selections and pending records ---------------------------------------------------

bool SelectionIsLocators(CurrentWindowData& b) {
  return b.SelectionList && GetSelectionType(b.SelectionList) == Type_AttributeLocator;
}

bool IsNetNameKind(std::uint32_t kind) {
  return kind == kLocatorNetName || kind == kLocatorGraphicNetName || kind == kLocatorDisplayGlobalNets;
}

// Replaces the text record of `code` under t by the text.
void ReplaceText(const Tower* t, std::uint16_t code, const char* text) {
  DeleteChildEntities(t, code);
  Tower* fresh = InsertEntity(t, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
  ReleaseTower(&fresh);
}

void ChangeNetName(const Context& c) {
  CurrentWindowData& b = *c.block;
  constexpr char kChangeCaption[] = "Edit Net Name Text";
  if (b.EditMode == kEditModePlacingLocator && b.PendingRecord &&
      b.PendingRecord->header.recordType == Type_AttributeLocator &&
      IsNetNameKind(b.PendingRecord->as<LocatorPayload>().kind)) {
    ShowMessage(c.window, "You must place the net name before editing it's text", kChangeCaption);
    return;
  }
  if (b.EditMode != kModeEditSelection || !SelectionIsLocators(b)) return;
  const Tower* locator = OnlySelectedItem(b);
  const Entity* e = TowerEntity(locator);
  if (!e || e->payloadSize < sizeof(LocatorPayload)) return;
  LocatorPayload payload{};
  std::memcpy(&payload, EntityPayload(e), sizeof payload);
  if (!IsNetNameKind(payload.kind)) return;
  // A kind-17 locator carries its own text; the others show their attribute's value.
  Tower* holder = nullptr;
  std::uint16_t code = Type_AttributeValue;
  if (payload.kind == kLocatorDisplayGlobalNets) {
    holder = DuplicateTower(locator);
    code = kRecordLocatorText;
  } else {
    holder = FindLocatorAttribute(locator);
  }
  if (!holder) return;
  std::string current;
  if (Tower* text = OpenChildTower(holder, code)) {
    const Entity* t = TowerEntity(text);
    current.assign(reinterpret_cast<const char*>(EntityPayload(t)), strnlen(reinterpret_cast<const char*>(EntityPayload(t)), t->payloadSize));
    ReleaseTower(&text);
  }
  char* initial = DuplicateString(current.c_str());
  char* answer = ShowEnterTextDlg(kChangeCaption, "Enter net name", initial);
  // OK on the name as it stood changes nothing and offers no Undo.
  if (EnterTextDialogResult && answer && current != answer) {
    GhostSelectionInView(c.window, b);
    // The old text is kept for Undo in a step of its own: the attribute
    // stands on the page outside the selection, and a kind-17 locator's
    // working copy is what stays when the selection is put down.
    Tower* entry = RecordUndoModify(holder, NodeRefOf(TowerEntity(holder)), b.UndoStep);
    ReleaseTower(&entry);
    ReplaceText(holder, code, answer);
    CloseUndoStep(b, "Change Net Name");
    GhostSelectionInView(c.window, b);
    RecordDesignChange();
  }
  std::free(answer);
  ReleaseTower(&holder);
}

// ---- The rows -------------------------------------------------------------------------

void SymbolCommand(const Context& c) {
  CancelCurrentOperation(c.window, c.block);
  const std::uint32_t menuKind = ChooseAndInsertSchematicSymbol(c.window, *c.block);
  if (menuKind) SetSelectionAndOptionsMenus(menuKind);
}

void UpdateIoPorts(const Context& c) {
  CancelCurrentOperation(c.window, c.block);
  UpdateNetNameLocators(c.schematic);
  RedrawView(c.window);
}

void EditSchematicAttributes(const Context& c) {
  if (ShowEditAttributesDialog(c.window, c.schematic, "Edit Schematic Attributes")) RecordDesignChange();
  RedrawView(c.window);
}

void FindSymbol(const Context& c) {
  if (!HasPackagedSymbols(c.block->design)) {
    ShowMessage(c.window, "No symbols have been packaged", "Find Symbol");
    return;
  }
  ShowFindSchematicComponentDialog(c.window);
}

void RunRow(const Context& c, UINT id) {
  CurrentWindowData& b = *c.block;
  if (RunSharedEditingCommand(c.window, b, id)) return;
  switch (id) {
    case 2274: SymbolCommand(c); return;
    case 2289: NewPageCommand(c); return;
    case 2290:
      if (b.EditMode == 0) ShowSchematicInformation(c);
      return;
    case 2325: ShowPackageManager(c.window); return;
    case 2331: UpdateIoPorts(c); return;
    case 2339: EditSchematicAttributes(c); return;
    case 2341: DeletePageCommand(c); return;
    case 2342: MovePage(c, -1); return;
    case 2343: MovePage(c, +1); return;
    case 2344: GotoPage(c, PageNumberOf(b.design) + 1); return;
    case 2345: GotoPage(c, PageNumberOf(b.design) - 1); return;
    case 4002: GotoPage(c, 1); return;
    case 4003: GotoPage(c, PageCounterOf(c.schematic) - 1); return;
    case 2355: ChangeNetName(c); return;
    case 2358: ShowGlobalNetsDialog(c.window, c.schematic); return;
    case 2366: CopyPageCommand(c); return;
    case 2377:
      CancelCurrentOperation(c.window, c.block);
      GenerateNetlist(c.schematic, 0);
      RedrawView(c.window);
      return;
    case 2395: FindSymbol(c); return;
    case 2493: RefuseCommand(kNoAttributeControlText); return;
    case 2503: ShowNetMergeListDialog(c.window, c.schematic); return;
    case 2575: GenerateNetlist(c.schematic, 3); return;
    case 2576: ConfigureSimulation(c.window, c.schematic); return;
    default: return;
  }
}

}  // namespace

int DoSchematicCommand(HWND window, UINT id, LPARAM lParam) {
  if (id >= 21000 && id <= 21127) {
    RunListedScript(id - 21000);
    return 0;
  }
  switch (id) {
    case kRepaintInactiveCommand: RepaintInactive(window, lParam); return 0;
    case kRestoreActiveStateCommand: RestoreActiveState(window, lParam); return 0;
    case 286: SaveSchematicWindow(window); return 0;
    case 334: SaveSchematicWindowAs(window); return 0;
    case 4004: SaveAllPCBWindows(); return 0;
    default: break;
  }
  CurrentWindowData* block = SchematicWindowData(window);
  if (!block || !block->design) return 0;
  Context c{window, block, SchematicOfBlock(*block)};
  if (!c.schematic) return 0;
  RunRow(c, id);
  ReleaseTower(&c.schematic);
  return id == 2289 ? 1 : 0;
}
