// Dialog 1378 "Auto Cut": the minimum gap and the minimum island area of an
// Autocut run, each a length with its unit ("10 thou"). OK stays greyed
// while either field does not read as a length.
#include <string>

#include "geometry/length_units.h"
#include "pcb/autocut.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/responder.h"
#include "platform/user.h"

namespace {

constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// Only the controls the code addresses have an id of their own; the labels share -1. Tab follows
// the order of this table, so the gap field comes first.
const DialogControl kControls[] = {
    {"STATIC", -1, "Minimum Gap:", 8, 10, 76, 10, SS_LEFT},
    {"EDIT", kAutoCutGapField, "", 88, 8, 84, 12, kEdit | WS_GROUP},
    {"STATIC", -1, "Minimum Island Area:", 8, 28, 76, 10, SS_LEFT},
    {"EDIT", kAutoCutIslandField, "", 88, 26, 84, 12, kEdit},
    {"BUTTON", IDOK, "OK", 36, 50, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", IDCANCEL, "Cancel", 94, 50, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kAutoCutDialog, "Auto Cut", 0, 0, 180, 72,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
// The bool exists only so that its initialiser runs the registration during static initialisation.
[[maybe_unused]] const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// Null until Initialise has stored the pointer, so callers must check it.
AutocutParameters* BlockOf(HWND dialog) {
  return reinterpret_cast<AutocutParameters*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

// Reads the field as a length; the length is written only when it parses.
bool ReadField(HWND dialog, int id, pl3::LengthValue* length) {
  // At most 127 characters and the terminator are read; an empty field leaves an empty string for
  // the parser to judge.
  char text[128] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  double value = 0;
  std::uint32_t unit = 0;
  if (!pl3::ParseLengthWithUnits(text, value, unit)) return false;
  // A null length only asks whether the field reads, as Command does while the user types.
  if (length) *length = {value, unit};
  return true;
}

void EnableOk(HWND dialog, const AutocutParameters& block) {
  EnableWindow(GetDlgItem(dialog, IDOK), block.GapValid && block.IslandValid ? TRUE : FALSE);
}

INT_PTR Initialise(HWND dialog, LPARAM parameter) {
  auto* block = reinterpret_cast<AutocutParameters*>(parameter);
  if (!block) {
    MessageBox(dialog, "AutoCutDlg called without LParam", "Error", MB_OK);
    EndDialog(dialog, 0);
    return TRUE;
  }
  // This must come before the texts are set: filling an edit control sends WM_COMMAND back here at
  // once, and Command finds the block through this pointer.
  SetWindowLongPtrA(dialog, GWLP_USERDATA, parameter);
  SetDlgItemTextA(dialog, kAutoCutGapField, pl3::FormatLengthWithUnits(block->MinimumGap).c_str());
  SetDlgItemTextA(dialog, kAutoCutIslandField, pl3::FormatLengthWithUnits(block->MinimumIslandArea).c_str());
  // Both fields now hold text made by the formatter, so they count as valid without being parsed
  // again.
  block->GapValid = 1;
  block->IslandValid = 1;
  EnableOk(dialog, *block);
  return TRUE;
}

INT_PTR Command(HWND dialog, WPARAM wParam) {
  AutocutParameters* block = BlockOf(dialog);
  if (!block) return FALSE;
  // The notification code in the high word is not looked at: any notification from a field rereads
  // it.
  switch (LOWORD(wParam)) {
    case kAutoCutGapField:
      block->GapValid = ReadField(dialog, kAutoCutGapField, nullptr) ? 1 : 0;
      EnableOk(dialog, *block);
      return TRUE;
    case kAutoCutIslandField:
      block->IslandValid = ReadField(dialog, kAutoCutIslandField, nullptr) ? 1 : 0;
      EnableOk(dialog, *block);
      return TRUE;
    case IDOK: {
      // Enter reaches OK even while it is greyed: both fields must still read.
      AutocutParameters read = *block;
      // Both fields are read into a copy, so a good gap beside an unreadable island area changes
      // nothing and the dialog stays open.
      if (!ReadField(dialog, kAutoCutGapField, &read.MinimumGap) ||
          !ReadField(dialog, kAutoCutIslandField, &read.MinimumIslandArea))
        return TRUE;
      *block = read;
      EndDialog(dialog, 1);
      return TRUE;
    }
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK AutoCutDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return Initialise(dialog, lParam);
    case WM_COMMAND: return Command(dialog, wParam);
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

int AskAutocutParameters(HWND owner, AutocutParameters* parameters) {
  if (!parameters) return 0;
  // The dialog works on a copy, since its validity flags change during editing; the caller's block
  // is written only after OK.
  AutocutParameters edited = *parameters;
  // Cancel and closing give 0 and a dialog that fails to open gives -1, so only 1 counts as
  // accepted.
  if (DialogBoxParamA(nullptr, MAKEINTRESOURCE(kAutoCutDialog), owner, &AutoCutDlg,
                      reinterpret_cast<LPARAM>(&edited)) != 1)
    return 0;
  *parameters = edited;
  return 1;
}
