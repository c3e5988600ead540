/*
 * Registers the dialog's template during static initialisation and runs the dialog through one
 * procedure. Initialise gives each list line its record index as item data, and Accept reads that
 * index back from the selected line and ends the dialog with it. Nothing is kept between calls;
 * the list box holds the state.
 */
#include "legacy/select_symbol_dialog.h"

#include "legacy/pl2_reader.h"
#include "platform/controls.h"
#include "platform/dialogs.h"

const char kSelectSymbolDefinitionTemplate[] = "SELECTSYMBOLDEFINITIONDLG";

namespace {

const DialogControl kControls[] = {
    {"LISTBOX", kSelectSymbolDefinitionList, "", 7, 7, 120, 110, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 134, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 134, 25, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{kSelectSymbolDefinitionTemplate, 0, "Select Symbol Definition", 0, 0, 191, 124,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

BOOL Initialise(HWND dialog, LPARAM parameter) {
  const auto* context = reinterpret_cast<const Pl2ImportContext*>(parameter);
  HWND list = GetDlgItem(dialog, kSelectSymbolDefinitionList);
  // Both limits apply, so a symbol count above kPl2MaxSymbols still stops at that limit; a null
  // context leaves the list empty.
  for (std::uint32_t i = 0; context && i < context->symbolCount && i < kPl2MaxSymbols; ++i) {
    char name[kPl2SymbolNameSize + 1];
    GetPl2SymbolName(*context, i, name);
    const LRESULT line = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // A failed add returns a negative value, which must not be used as a line number.
    if (line >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(line), static_cast<LPARAM>(i));
  }
  SetFocus(list);
  // FALSE tells Windows to leave the focus where SetFocus put it.
  return FALSE;
}

void Accept(HWND dialog) {
  HWND list = GetDlgItem(dialog, kSelectSymbolDefinitionList);
  const LRESULT line = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (line < 0) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  EndDialog(dialog, SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
}

}  // namespace

INT_PTR CALLBACK SelectSymbolDefinitionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return Initialise(dialog, lParam);
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK ||
          (LOWORD(wParam) == kSelectSymbolDefinitionList && HIWORD(wParam) == LBN_DBLCLK)) {
        Accept(dialog);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        // Record indexes start at 0, so 0 is a real choice and -1 marks a cancel.
        EndDialog(dialog, -1);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, -1);
      return TRUE;
    default: return FALSE;
  }
}
