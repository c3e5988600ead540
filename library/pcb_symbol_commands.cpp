// The PCB symbol editor's own commands: pads and their names, the designator
// and attribute locators, the item check and its options (dialog 157), the
// mechanical/electrical switch, and the inactive redraw.
#include <cstdint>

#include "app/attribute_dialogs.h"
#include "app/command_seams.h"
#include "app/configuration_options.h"
#include "app/core_utilities.h"
#include "app/document_information.h"
#include "app/editor_window_services.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/select_designator_dialog.h"
#include "app/text_edit_command.h"
#include "edit/centroids.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/library_check.h"
#include "edit/library_check_seams.h"
#include "edit/object_select.h"
#include "edit/symbol_insertion.h"
#include "edit/window_data.h"
#include "library/library_item_save.h"
#include "library/pad_matrix.h"
#include "library/pcb_symbol_window.h"
#include "objects/design_walks.h"
#include "objects/designators.h"
#include "objects/editor_seams.h"
#include "objects/new_documents.h"
#include "objects/options_menu_seams.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/mdi.h"
#include "platform/ok_cancel_dialog.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

// Bit 0 of the symbol's options word, set for a mechanical symbol and clear for an electrical one.
// The two switches below change this bit alone and carry the others over: 4 becomes 5 going
// mechanical, and 5 becomes 4 going back.
constexpr std::uint32_t kMechanicalBit = 0x1;

void Cancel(HWND window, CurrentWindowData& b) { CancelCurrentOperation(window, &b); }

// ---- Queries of the symbol ---------------------------------------------------------

// 1 when some pad-stack instance of the symbol carries a name (Label Hier 142).
bool HasPadLabels(const Tower* symbol) {
  bool found = false;
  Tower* pads = GetChildTower(symbol, Type_PadStackInstanceHier);
  // The test of found comes first, so the walk stops on the first named pad without stepping past
  // it. A symbol without pads gives false.
  while (!found && pads && FindNextEntity(pads)) {
    LastLevel(pads).flags |= kLevelPositioned;
    found = GetEntityData(pads, Type_LabelHier) != nullptr;
  }
  ReleaseTower(&pads);
  return found;
}

// One arc or one line of outline is enough. SwitchToElectrical refuses on it.
bool HasBoardOutline(const Tower* symbol) {
  return GetEntityData(symbol, Type_BoardOutlineArc) || GetEntityData(symbol, Type_BoardOutlineLine);
}

// ---- The mechanical/electrical switch (2011, 2047) ------------------------------------

void StoreSymbolOptions(const Tower* symbol, std::uint32_t options) {
  // The old record goes first, so that the symbol ends up with a single options record instead of
  // a second one beside it.
  DeleteChildEntities(symbol, Type_SymbolOptions);
  Tower* record = InsertEntity(symbol, sizeof options, Type_SymbolOptions, &options);
  ReleaseTower(&record);
  ChangeMenu(1);
  // This comes after the insert because the check mark shows the options word just stored.
  UpdateSymbolTypeMenuCheck();
}

// Named pads and a placed designator belong to electrical symbols, so either one refuses the
// switch with a message and leaves the options as they were.
void SwitchToMechanical(HWND window, CurrentWindowData& b) {
  const std::uint32_t options = GetSymbolOptions(b.design);
  // Cancelling comes before the tests below. A first designator placement that is cancelled here
  // leaves a group without a copy, which HasDesignatorLocator counts as none, so it does not block
  // the switch.
  Cancel(window, b);
  // An already mechanical symbol stores nothing and records no change, though the operation in
  // progress has been cancelled by now.
  if (options & kMechanicalBit) return;
  constexpr char kCaption[] = "Change to mechanical symbol";
  if (HasPadLabels(b.design)) {
    ShowMessage(window, "Electrical pads have already been defined - cannot change to mechanical symbol.", kCaption);
    return;
  }
  if (HasDesignatorLocator(b.design)) {
    ShowMessage(window, "Designator has already been defined - cannot change to mechanical symbol.", kCaption);
    return;
  }
  StoreSymbolOptions(b.design, options | kMechanicalBit);
  RecordDesignChange();
}

// The reverse of SwitchToMechanical, with the board outline as the one thing that refuses it.
void SwitchToElectrical(HWND window, CurrentWindowData& b) {
  const std::uint32_t options = GetSymbolOptions(b.design);
  Cancel(window, b);
  if (!(options & kMechanicalBit)) return;
  if (HasBoardOutline(b.design)) {
    ShowMessage(window, "Board Outline objects already been defined - cannot change to electrical symbol.",
                "Change to electrical symbol");
    return;
  }
  StoreSymbolOptions(b.design, options & ~kMechanicalBit);
  RecordDesignChange();
}

// ---- Locators ------------------------------------------------------------------------

void EditDesignatorCopy(HWND window, CurrentWindowData& b) {
  // The result is either one of two marker values or a Tower pointer carried in an INT_PTR. Both
  // markers must be ruled out before the cast below; after it, this function owns the Tower and
  // releases it on each path.
  const INT_PTR chosen = ShowSelectDesignatorDlg(window, b.design);
  if (chosen == kNoDesignatorChosen) {
    ShowMessage(window, "No designators have been placed", "Edit Designator");
    return;
  }
  if (chosen == kDesignatorChoiceCancelled) return;
  Tower* source = reinterpret_cast<Tower*>(chosen);
  Tower* copy = AddDesignatorData(b.design, source, 0);
  if (!copy) {
    ReleaseTower(&source);
    return;
  }
  // The cursor is the fallback anchor when the source has no transform, or one too short to read.
  // Otherwise x and y come from byte offsets 16 and 20 and are read as signed, so 0xFFFFFFFF means
  // -1.
  pl3::Point anchor = b.Cursor;
  if (const std::uint8_t* t = ChildPayloadOfAtLeast(source, Type_Transform, sizeof(pl3::Transform)))
    anchor = {static_cast<std::int32_t>(ReadU32(t, 16)), static_cast<std::int32_t>(ReadU32(t, 20))};
  // The flag is written into the source's own entity, so it must be set while the source Tower is
  // still held.
  TowerEntity(source)->flags |= kEntitySelected;
  ReleaseTower(&source);
  // The block takes the copy over as its TemporaryEntity, so it must not be released here.
  BeginSymbolCopyPlacing(window, b, copy, anchor, Mode_PlaceDesignator, 13);
}

void InsertAttributeLocator(HWND window, CurrentWindowData& b) {
  Cancel(window, b);
  // A null record starts no placement. Unlike the designator, no test for an existing locator is
  // made.
  if (Tower* display = BuildDesignatorTextRecord(b.design, nullptr, 1))
    BeginSymbolCopyPlacing(window, b, display, b.Cursor, Mode_PlaceAttributeLocator, 42);
}

// ---- The check (235) -----------------------------------------------------------------

void PerformSymbolCheck(HWND window, CurrentWindowData& b) {
  Cancel(window, b);
  ClearHighlightFlags(b.design);
  const std::uint32_t failures = PerformLibraryItemDRC(b.design, 1);
  const std::uint32_t errorMask = ItemCheckErrorMask;
  const std::uint32_t warningMask = ItemCheckWarningMask;
  // A failure bit counts when it is in either mask or in the fixed set. Bit 0x1 is in the fixed
  // set and fails under whatever masks; 0x4 is not, so with both masks clear of it the symbol
  // still passes.
  if (failures & (errorMask | warningMask | kSymbolAlwaysFailing)) {
    ShowDRCFailures(failures, errorMask, warningMask);
    RedrawView(window);
    return;
  }
  MessageBox(window, "Symbol passed DRC", "Perform DRC", MB_OK | MB_ICONINFORMATION);
  // Markers are removed on a pass only; the failing path has returned above and keeps them.
  DeleteChildEntities(b.design, kSymbolCheckMarker);
  RedrawView(window);
}

// ---- Dialog 157 ----------------------------------------------------------------------

constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;
// WS_GROUP on the first button of each row makes its three radio buttons exclude one another.
// Without it a choice in one row would clear the choice in another. The one on OK ends the last
// row's group.
const DialogControl kSymbolDRCControls[] = {
    {"BUTTON", -1, "Symbol DRC Options", 7, 7, 290, 70, BS_GROUPBOX},
    {"STATIC", -1, "Surface mount and through hole pads", 14, 22, 130, 10, SS_LEFT},
    {"BUTTON", 600, "Ignore", 150, 21, 44, 10, kRadio | WS_GROUP},
    {"BUTTON", 601, "Warning", 196, 21, 48, 10, kRadio},
    {"BUTTON", 602, "Error", 246, 21, 40, 10, kRadio},
    {"STATIC", -1, "Surface mount on both sides", 14, 38, 130, 10, SS_LEFT},
    {"BUTTON", 603, "Ignore", 150, 37, 44, 10, kRadio | WS_GROUP},
    {"BUTTON", 604, "Warning", 196, 37, 48, 10, kRadio},
    {"BUTTON", 605, "Error", 246, 37, 40, 10, kRadio},
    {"STATIC", -1, "Origin outside symbol boundary", 14, 54, 130, 10, SS_LEFT},
    {"BUTTON", 609, "Ignore", 150, 53, 44, 10, kRadio | WS_GROUP},
    {"BUTTON", 610, "Warning", 196, 53, 48, 10, kRadio},
    {"BUTTON", 611, "Error", 246, 53, 40, 10, kRadio},
    {"BUTTON", IDOK, "OK", 190, 84, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", IDCANCEL, "Cancel", 246, 84, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kSymbolDRCDlg{nullptr,  kSymbolDRCOptionsDialogId, "Symbol", 0, 0, 304, 106,
                                   DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kSymbolDRCControls};
// Registration runs during static initialisation, so the template is known by the time command 516
// opens the dialog by its id.
const bool kSymbolDRCDlgRegistered = pl3::RegisterDialogTemplate(&kSymbolDRCDlg);

INT_PTR ShowCheckChoices(HWND dialog, LPARAM) {
  LoadSymbolDRCOptions(dialog);
  return TRUE;
}

// The buttons are read before the dialog ends. A design change is recorded even when the choices
// are the same as before.
void AcceptCheckChoices(HWND dialog) {
  SaveSymbolDRCOptions(dialog);
  RecordDesignChange();
  EndDialog(dialog, 1);
}

// Closing by the title bar ends with 0, as Cancel does, and saves nothing.
INT_PTR CloseCheckChoices(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_CLOSE) return FALSE;
  EndDialog(dialog, 0);
  return TRUE;
}

constexpr pl3::OkCancelSteps kCheckSteps{&ShowCheckChoices, &AcceptCheckChoices, &CloseCheckChoices};

// ---- Other dialogs -------------------------------------------------------------------

void EditSymbolAttributes(HWND window, CurrentWindowData& b) {
  Cancel(window, b);
  if (!ShowEditAttributesDialog(window, b.design, "Edit Symbol Attributes")) return;
  RecordDesignChange();
  RedrawView(window);
}

// "&Information" on a copy of the design, so that the dialog's edits reach
// the design only through its own OK.
void ShowInformation(HWND window, CurrentWindowData& b) {
  // An operation in progress makes this command do nothing, where most others here cancel it.
  if (b.EditMode != Mode_Idle) return;
  Tower* copy = DuplicateTower(b.design);
  GetInfoDlg(window, copy, kInfoSymbol, 0);
  ReleaseTower(&copy);
}

void PadMatrix(HWND window, CurrentWindowData& b) {
  Cancel(window, b);
  // The frame takes no input while the dialog runs and must be enabled again afterwards, or it
  // would stay dead to the user.
  if (FrameWindow) EnableWindow(FrameWindow, FALSE);
  RunPadMatrixDialog(window);
  if (FrameWindow) EnableWindow(FrameWindow, TRUE);
}

}  // namespace

INT_PTR CALLBACK SymbolDRCOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)kSymbolDRCDlgRegistered;
  return pl3::OkCancelDialogProc(kCheckSteps, dialog, message, wParam, lParam);
}

void UpdateSymbolTypeMenuCheck() {
  if (FrameWindow) UpdateSymbolTypeMenu(FrameWindow);
}

int DoSymbolCommand(HWND window, UINT id, CurrentWindowData* block) {
  if (!block || !block->design) return 0;
  CurrentWindowData& b = *block;
  switch (id) {
    case 200:
    // The pad goes to ActiveWindowData, not to the block passed in, so this window's block must be
    // the active one.
    case 460: BeginPadInsertion(window); break;
    case 206: InsertSymbolDesignatorLocator(window, b); break;
    case 214:
      Cancel(window, b);
      b.EditMode = Mode_NamePad;
      // Set after Cancel, so that the cancelling acts on the old operation and not on this new
      // mode.
      break;
    case 227: EditDesignatorCopy(window, b); break;
    case 232:
      Cancel(window, b);
      b.EditMode = Mode_RemovePadName;
      break;
    case 235: PerformSymbolCheck(window, b); break;
    case 286: SavePCBSymbolWindow(window, 0); break;
    case 334: SavePCBSymbolWindow(window, 1); break;
    case 432: DoEditText(window, b, "Symbol Edit Text"); break;
    case 516:
      Cancel(window, b);
      // The mode keeps the window from counting as idle while the dialog is open; ShowInformation,
      // for one, then refuses. It returns to idle however the dialog closes, and the result is
      // ignored because OK has already saved the choices.
      b.EditMode = Mode_ModalLibraryDialog;
      DialogBoxParamA(nullptr, MAKEINTRESOURCE(kSymbolDRCOptionsDialogId), window, &SymbolDRCOptionsDlgProc, 0);
      b.EditMode = Mode_Idle;
      break;
    case 2009: ShowInformation(window, b); break;
    case 2011: SwitchToMechanical(window, b); break;
    case 2047: SwitchToElectrical(window, b); break;
    case 2262:
      Cancel(window, b);
      AutoPlaceCentroid(window);
      break;
    case 2340: EditSymbolAttributes(window, b); break;
    case 2492: PadMatrix(window, b); break;
    case 2504: InsertAttributeLocator(window, b); break;
    default: break;
  }
  return 0;
}
