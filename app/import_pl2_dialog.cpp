// "Import PL2 PCB" (1166): how File Open brings in an earlier-generation
// board. Kept apart so that the frame's tests can answer for it.
#include "app/frame_dialogs.h"
#include "app/frame_hub_seams.h"
#include "platform/controls.h"
#include "platform/dialogs.h"

namespace {

// Ties a radio button to the command that the dialog hands back when that button is checked.
struct ImportChoice {
  int button;
  UINT command;
};
constexpr ImportChoice kChoices[] = {
    {kImportWithGeneratedSymbols, 4012}, {kImportWithGhostSymbols, 2411}, {kImportWithSymbolFlags, 2014}};

// WS_GROUP on the first radio button and on OK bounds the group, within which checking one button
// clears the others.
const DialogControl kControls[] = {
    {"BUTTON", kImportWithGeneratedSymbols, "With Generated PL3 Symbols", 12, 9, 140, 12,
     BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", kImportWithGhostSymbols, "With Ghost Symbols", 12, 25, 140, 12, BS_AUTORADIOBUTTON},
    {"BUTTON", kImportWithSymbolFlags, "With Symbol Flags", 12, 41, 140, 12, BS_AUTORADIOBUTTON},
    {"BUTTON", IDOK, "OK", 25, 62, 50, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 90, 62, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kImportPl2PcbDialogId, "Import PL2 PCB", 0, 0, 165, 82,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
// Registers the template during static initialisation, so that it can be found by its id when the
// dialog is opened.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

}  // namespace

INT_PTR CALLBACK ImportPL2PCBDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (!lParam) {
        MessageBox(dialog, "ImportPL2PCBDlg called without LParam", "Error", MB_OK);
        EndDialog(dialog, 0);
        return TRUE;
      }
      SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
      // Clears the buttons whose ids lie in this range and checks the first, so the three ids must
      // stay in sequence.
      CheckRadioButton(dialog, kImportWithGeneratedSymbols, kImportWithSymbolFlags, kImportWithGeneratedSymbols);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto* command = reinterpret_cast<UINT*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
        // Stores the checked button's command in the caller's variable: "With Ghost Symbols" gives
        // 2411. Cancel and closing leave it untouched.
        for (const ImportChoice& c : kChoices)
          if (command && IsDlgButtonChecked(dialog, c.button) == BST_CHECKED) *command = c.command;
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

UINT ShowImportPl2PcbDialog(HWND owner) {
  (void)kRegistered;
  UINT command = 0;
  // The dialog writes through a pointer to this local, which outlives it because the call is
  // modal. A result other than 1, be it Cancel or a failure to open, gives command 0.
  if (DialogBoxParam(nullptr, MAKEINTRESOURCE(kImportPl2PcbDialogId), owner, &ImportPL2PCBDlgProc,
                     reinterpret_cast<LPARAM>(&command)) != 1)
    return 0;
  return command;
}
