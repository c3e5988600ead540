// "Configure Design Rules" (dialog 1155): the check switches, the plane
// check's resolution, the plane list, and "Edit Rules...".
#include "drc/design_rule_config.h"

#include <cstring>

#include "draw/display_paint.h"
#include "drc/drc_options.h"
#include "drc/rule_editor.h"
#include "drc/rule_editor_records.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/payload_access.h"
#include "objects/view_seams.h"
#include "pcb/pcb_command_seams.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "store/tower.h"

namespace {

// Builds, fills and stores one modal dialog over the active window's design. A static control
// table is registered at start-up, and ConfigureDesignRules later opens the dialog by its number.
// On opening, the design's option records are read into the boxes and slider; OnOk writes them
// back and closes with 1. The dialog procedure offers each message to the plane-list code before
// its own switch. Only a result of 1 makes the caller rebuild the display list, redraw and record
// the change.
constexpr DWORD kBox = BS_AUTOCHECKBOX | WS_TABSTOP;
// WS_GROUP on Thou opens the radio group and the same style on the hidden button closes it, so
// ticking Thou or mm clears only the other one.
const DialogControl kControls[] = {
    {"BUTTON", kCheckPlanesBox, "Check planes", 7, 7, 150, 10, kBox},
    {"BUTTON", kCheckClearancesBox, "Check clearances", 7, 19, 150, 10, kBox},
    {"BUTTON", kCheckPlacementBox, "Check placement conflicts", 7, 31, 150, 10, kBox},
    {"BUTTON", kCheckKeepoutBox, "Check Keepout conflicts", 7, 43, 150, 10, kBox},
    {"BUTTON", kAllowUnnamedPinsBox, "Allow connections to unnamed pins", 7, 55, 150, 10, kBox},
    {"BUTTON", kOutlineLayerClearanceBox, "Board outlines use layer clearance", 7, 67, 150, 10, kBox},
    {"STATIC", -1, "(Slower)", 7, 86, 40, 8, SS_LEFT},
    {"STATIC", -1, "(Faster)", 117, 86, 40, 8, SS_RIGHT},
    {TRACKBAR_CLASS, kResolutionSlider, "", 7, 96, 150, 16, TBS_AUTOTICKS | WS_TABSTOP},
    {"STATIC", -1, "1", 10, 114, 16, 8, SS_LEFT},
    {"STATIC", -1, "2", 36, 114, 16, 8, SS_LEFT},
    {"STATIC", -1, "0.5", 61, 114, 16, 8, SS_LEFT},
    {"STATIC", -1, "0.2", 86, 114, 16, 8, SS_LEFT},
    {"STATIC", -1, "0.1", 111, 114, 16, 8, SS_LEFT},
    {"STATIC", -1, "0.05", 136, 114, 20, 8, SS_LEFT},
    {"STATIC", -1, "(Approximate resolution in thou)", 7, 126, 150, 8, SS_CENTER},
    {"LISTBOX", kPlaneList, "", 170, 7, 150, 100, LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"EDIT", kPlaneClearanceEdit, "", 170, 112, 50, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kConfigureSetButton, "Set", 225, 111, 30, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kPlaneThouRadio, "Thou", 262, 113, 30, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", kPlaneMillimetreRadio, "mm", 293, 113, 27, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", kPlaneSetHidden, "Button1", 0, 0, 1, 1, BS_PUSHBUTTON | WS_GROUP},
    {"BUTTON", kConfigureEditRulesButton, "Edit Rules...", 7, 146, 70, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", kPlaneOkButton, "OK", 214, 146, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 270, 146, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kConfigureDesignRulesDialog, "Configure Design Rules", 0, 0, 327, 167,
                               DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
// Registration happens during static initialization; the template is defined above it because
// objects in one file are initialized in order.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// Off is stored as a record of its own with value 1, not as zero or as a missing record.
constexpr std::uint32_t kOn = 2, kOff = 1;

void OnInit(HWND dialog) {
  const Tower* design = ActiveDesignTower();
  for (const DRCOptionBox& option : kDRCOptionBoxes)
    CheckDlgButton(dialog, option.box, IsDRCOptionOn(design, option.optionCode) ? BST_CHECKED : BST_UNCHECKED);
  // A design with no resolution record, or one shorter than four bytes, opens with the slider at
  // 1.
  std::uint32_t position = 1;
  if (const std::uint8_t* stored = ChildPayloadOfAtLeast(design, kResolutionOption, sizeof position))
    std::memcpy(&position, stored, sizeof position);
  SendDlgItemMessageA(dialog, kResolutionSlider, TBM_SETRANGE, TRUE, MAKELONG(1, 6));
  // The trackbar clamps to its range: a stored 9 would show as 6, and OK would then store 6.
  SendDlgItemMessageA(dialog, kResolutionSlider, TBM_SETPOS, TRUE, static_cast<LPARAM>(position));
  SetUpPlaneList(dialog);
}

void OnOk(HWND dialog) {
  // Takes up text typed but not yet applied with Set, so it must come before the clearances are
  // stored. The result is ignored: a rejected entry such as 500 leaves the item's old value and OK
  // still goes through.
  ApplyPlaneClearanceText(dialog, static_cast<int>(SendDlgItemMessageA(dialog, kPlaneList, LB_GETCURSEL, 0, 0)));
  const Tower* design = ActiveDesignTower();
  for (const DRCOptionBox& option : kDRCOptionBoxes) {
    // Each box writes a record whether changed or not: Check planes ticked stores 2 under code
    // 1008, unticked stores 1.
    const std::uint32_t value = IsDlgButtonChecked(dialog, option.box) == BST_CHECKED ? kOn : kOff;
    ReplaceChildRecord(design, option.optionCode, &value, sizeof value);
  }
  // What is stored is the slider's position, not the resolution in thou.
  const auto position = static_cast<std::uint32_t>(SendDlgItemMessageA(dialog, kResolutionSlider, TBM_GETPOS, 0, 0));
  ReplaceChildRecord(design, kResolutionOption, &position, sizeof position);
  // Must run before EndDialog, while the list that owns the clearances still exists.
  StorePlaneClearances(dialog);
  EndDialog(dialog, 1);
}

}  // namespace

INT_PTR CALLBACK ConfigureDRCDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  // A message the plane list handles never reaches the switch below, and its own result is
  // returned.
  if (HandlePlaneListMessage(dialog, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: OnInit(dialog); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kConfigureSetButton:
          // Set re-enters this procedure as a click on the hidden button, which has no case here
          // and is left to the plane-list handler.
          SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kPlaneSetHidden, BN_CLICKED), 0);
          return TRUE;
        case kConfigureEditRulesButton:
          // The rules are stored when the editor closes with OK, whatever
          // becomes of this dialog: the design has changed.
          if (EditDRCRules(dialog)) RecordDesignChange();
          return TRUE;
        case IDOK:
        // The OK button carries its own id, 3357, so IDOK is accepted beside it.
        case kPlaneOkButton: OnOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

INT_PTR ConfigureDesignRules(HWND view) {
  CurrentWindowData* window = ActiveWindowData;
  // Without an active window or a design entity the answer is 0, the same as Cancel.
  if (!window || !TowerEntity(window->design)) return 0;
  const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCE(kConfigureDesignRulesDialog), view,
                                         &ConfigureDRCDlgProc, 0);
  // Cancel gives 0 and a dialog that could not be created gives -1; neither touches the display
  // list.
  if (result == 1) {
    // The returned list replaces the window's pointer before the redraw, so painting uses the
    // rebuilt one.
    window->Display = RebuildDisplayList(window->design, static_cast<DisplayList*>(window->Display));
    RedrawView(view);
    RecordDesignChange();
  }
  return result;
}

void ConfigureDRC(HWND window) { ConfigureDesignRules(window); }
