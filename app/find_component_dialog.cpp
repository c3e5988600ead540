// Dialog 1028 "Find Symbol": a designator asked for and the part that
// carries it brought into view, over the placed symbols of a board or the
// symbols of a schematic. The dialog stays open after each of its messages.
#include <cstdio>

#include "app/command_seams.h"
#include "app/find_component.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/user.h"
#include "store/seams.h"
#include "store/tower.h"

namespace {

constexpr const char* kCaption = "Find Component";

const DialogControl kControls[] = {
    {"STATIC", -1, "Find :", 7, 9, 24, 10, SS_LEFT},
    {"EDIT", kFindSymbolField, "", 34, 7, 110, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "Find", 22, 28, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 82, 28, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kFindSymbolDialog, "Find Symbol", 0, 0, 152, 48,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// The designator is searched on a board (placed symbols, the text
// upper-cased) or on a schematic (as typed).
INT_PTR FindDialog(HWND dialog, UINT message, WPARAM wParam, bool board) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(dialog, kFindSymbolField, EM_LIMITTEXT, kFindSymbolTextLimit, 0);
      SetFocus(GetDlgItem(dialog, kFindSymbolField));
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          char text[kFindSymbolTextLimit + 1] = {};
          GetDlgItemTextA(dialog, kFindSymbolField, text, sizeof text);
          if (!text[0]) {
            ShowMessage(dialog, "You must enter a designator to search for.", kCaption);
            return TRUE;
          }
          Tower* found = board ? FindPlacedSymbolByDesignator(text) : FindSchematicSymbolByDesignator(text);
          if (!found) {
            char line[sizeof text + 64];
            std::snprintf(line, sizeof line, "There is no component placed with designator %s", text);
            ShowMessage(dialog, line, kCaption);
            return TRUE;
          }
          if (board)
            CentreOnSymbolInstance(found);
          else
            CentreOnSchematicSymbol(found);
          ReleaseTower(&found);
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK FindComponentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return FindDialog(dialog, message, wParam, true);
}

INT_PTR CALLBACK FindSchematicComponentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return FindDialog(dialog, message, wParam, false);
}

void ShowFindSchematicComponentDialog(HWND window) {
  DialogBoxParamA(nullptr, MAKEINTRESOURCE(kFindSymbolDialog), window, &FindSchematicComponentDlgProc, 0);
}
