// Dialog MAPSYMBOLDEFDLG "Symbol Mapping": the netlist's components with
// their mappings; "Map Symbol" (or a double click on an unmapped one) gives
// the selected component a footprint.
#include "app/core_utilities.h"
#include "app/start_values.h"
#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/symbol_mapping.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

// Runs the modal list of components and passes the chosen one to MapSelectedComponent.
// MapSymbolDefinitions checks that a netlist is there and hands the dialog a block with the design
// and the filter; the handlers get that block back from the window's user data. The dialog
// procedure offers each message to the shared list code first and deals itself with what that
// leaves over.
const DialogControl kControls[] = {
    {"LISTBOX", kComponentListId, "", 7, 7, 286, 140,
     LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP},
    {"BUTTON", kMapSymbolButtonId, "Map Symbol", 7, 154, 60, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Close", 233, 154, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{kSymbolMappingDialogName, 0, "Symbol Mapping", 0, 0, 300, 175,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
// Registered during static initialisation, so the template is known by name before the dialog can
// be opened.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

SymbolMappingBlock* BlockOf(HWND dialog) {
  return reinterpret_cast<SymbolMappingBlock*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

INT_PTR Initialise(HWND dialog, LPARAM parameter) {
  if (!AttachDialogBlock(dialog, parameter, "MapSymbolDefDlgProc")) return TRUE;
  auto* block = reinterpret_cast<SymbolMappingBlock*>(parameter);
  SetUpComponentList(dialog, block->design, block->unplacedOnly);
  HWND list = GetDlgItem(dialog, kComponentListId);
  // The first row is selected so that the button has a component to work on at once; an empty list
  // keeps no selection.
  if (SendMessageA(list, LB_GETCOUNT, 0, 0) > 0) SendMessageA(list, LB_SETCURSEL, 0, 0);
  SetFocus(list);
  // FALSE tells Windows that the focus was set here; TRUE would move it to the default control.
  return FALSE;
}

INT_PTR Command(HWND dialog, WPARAM wParam) {
  SymbolMappingBlock* block = BlockOf(dialog);
  if (!block) return FALSE;
  switch (LOWORD(wParam)) {
    case kComponentListId:
      if (HIWORD(wParam) == LBN_DBLCLK) {
        const int index = static_cast<int>(SendMessageA(GetDlgItem(dialog, kComponentListId), LB_GETCURSEL, 0, 0));
        const ComponentListItem* item = ComponentAt(dialog, index);
        // A double click leaves a component that already has a definition alone, while the button
        // makes no such test here.
        if (item && !item->definition) MapSelectedComponent(dialog, block->design);
      }
      return TRUE;
    case kMapSymbolButtonId: MapSelectedComponent(dialog, block->design); return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK MapSymbolDefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  // When the list code takes a message, its own result is returned and the switch below does not
  // see it.
  if (HandleSymbolListMessage(dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: return Initialise(dialog, lParam);
    case WM_NOTIFY: return OnComponentHeaderNotify(dialog, reinterpret_cast<const NMHDR*>(lParam)) ? TRUE : FALSE;
    case WM_COMMAND: return Command(dialog, wParam);
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    case WM_DESTROY:
      // The list box still exists during WM_DESTROY, since a window's children are destroyed after
      // it gets this message, so its entries can still be reached.
      FreeListEntries(dialog, kComponentListId);
      SaveColumnWidths(kComponentColumnSet);
      return FALSE;
    default: return FALSE;
  }
}

void MapSymbolDefinitions(HWND window) {
  (void)kRegistered;
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  if (!design) return;
  Tower* netlist = NewestChildTower(design, Type_NetHierGroup);
  const bool imported = netlist != nullptr;
  // Only the netlist's presence matters, so its Tower is released before either way out.
  ReleaseTower(&netlist);
  if (!imported) {
    ShowMessage(window, "No nets have been imported yet", "Assign Symbols");
    return;
  }
  // The menu's mapping lists what is still to be placed, as the question of
  // mapping a whole type says.
  SymbolMappingBlock block{design, true};
  // The block may live on the stack because the call returns only after the dialog has ended.
  DialogBoxParamA(nullptr, kSymbolMappingDialogName, window, &MapSymbolDefDlgProc, reinterpret_cast<LPARAM>(&block));
}
