// "Edit Milling Tool" (1376) and "Edit Drilling Tool" (1377): each edits the
// MillingTool its parameter points to, and only on OK. A field that does not
// read takes the focus and the dialog stays open.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "geometry/length_units.h"
#include "output/tools_pane.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/user.h"
#include "platform/user_constants.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kFieldStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The labels share the id -1 because no code looks them up. The combo box's height of 60 includes
// its dropped-down list.
const DialogControl kMillingToolControls[] = {
    {"STATIC", -1, "Type", 7, 9, 50, 8, SS_LEFT},
    {"COMBOBOX", kToolKindCombo, "", 62, 7, 100, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"STATIC", -1, "Diameter", 7, 27, 50, 8, SS_LEFT},
    {"EDIT", kToolDiameterField, "", 62, 25, 100, 12, kFieldStyle},
    {"STATIC", -1, "Angle", 7, 45, 50, 8, SS_LEFT},
    {"EDIT", kToolAngleField, "", 62, 43, 100, 12, kFieldStyle},
    {"STATIC", -1, "Feed Rate", 7, 63, 50, 8, SS_LEFT},
    {"EDIT", kToolFeedRateField, "", 62, 61, 100, 12, kFieldStyle},
    {"STATIC", -1, "Plunge Rate", 7, 81, 50, 8, SS_LEFT},
    {"EDIT", kToolPlungeRateField, "", 62, 79, 100, 12, kFieldStyle},
    {"BUTTON", IDOK, "OK", 30, 100, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 92, 100, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kMillingToolDlg{nullptr, kMillingToolDialog, "Edit Milling Tool", 0, 0, 170, 121, kDialogStyle,
                                     kMillingToolControls};

// The two fields reuse the ids of the milling dialog, so the same helpers show and read them in
// either dialog.
const DialogControl kDrillingToolControls[] = {
    {"STATIC", -1, "Diameter", 7, 9, 50, 8, SS_LEFT},
    {"EDIT", kToolDiameterField, "", 62, 7, 100, 12, kFieldStyle},
    {"STATIC", -1, "Plunge Rate", 7, 27, 50, 8, SS_LEFT},
    {"EDIT", kToolPlungeRateField, "", 62, 25, 100, 12, kFieldStyle},
    {"BUTTON", IDOK, "OK", 30, 46, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 92, 46, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kDrillingToolDlg{nullptr, kDrillingToolDialog, "Edit Drilling Tool", 0, 0, 170, 67,
                                      kDialogStyle, kDrillingToolControls};

// Registration runs during static initialisation, before a dialog can be opened by id. The second
// template is registered only if the first call returned true.
const bool kRegistered = pl3::RegisterDialogTemplate(&kMillingToolDlg) && pl3::RegisterDialogTemplate(&kDrillingToolDlg);

// Null until WM_INITDIALOG has stored the pointer.
MillingTool* ToolOf(HWND dialog) { return reinterpret_cast<MillingTool*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// The zeroed buffer makes an empty or absent field read as "". Text beyond 255 characters is cut
// off.
std::string FieldText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// On OK even an untouched field is parsed again from this text, so the formatter's output has to
// stay readable to ParseLengthWithUnits, and the tool keeps no more precision than the text shows.
void ShowLength(HWND dialog, int id, const pl3::LengthValue& length) {
  SetDlgItemTextA(dialog, id, pl3::FormatLengthWithUnits(length).c_str());
}

// Reads a length field; on failure the field takes the focus.
bool ReadLength(HWND dialog, int id, pl3::LengthValue* out) {
  // Parsed into locals first, so a failed read leaves *out as it was.
  double value = 0;
  std::uint32_t unit = 0;
  if (!pl3::ParseLengthWithUnits(FieldText(dialog, id), value, unit)) {
    SetFocus(GetDlgItem(dialog, id));
    return false;
  }
  *out = {value, unit};
  return true;
}

// Index 0 is the V Bit because InitMilling adds it first and the combo box is not sorted. No
// selection (CB_ERR, -1) counts as an end mill.
bool VBitChosen(HWND dialog) { return SendDlgItemMessageA(dialog, kToolKindCombo, CB_GETCURSEL, 0, 0) == 0; }

void InitMilling(HWND dialog, const MillingTool& tool) {
  HWND combo = GetDlgItem(dialog, kToolKindCombo);
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kMillingToolKindNames[MillingTool_VBit]));
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kMillingToolKindNames[MillingTool_EndMill]));
  const bool vBit = tool.kind == MillingTool_VBit;
  SendMessageA(combo, CB_SETCURSEL, vBit ? 0 : 1, 0);
  // The angle is filled in below even when its field is disabled, so choosing V Bit later reveals
  // the tool's stored value.
  EnableWindow(GetDlgItem(dialog, kToolAngleField), vBit);
  ShowLength(dialog, kToolDiameterField, tool.diameter);
  char angle[64];
  // %g keeps six significant digits: 30.0 shows as "30", and 22.12345 as "22.1235" or a
  // neighbouring rounding, which OK then reads back.
  std::snprintf(angle, sizeof angle, "%g", tool.angle);
  SetDlgItemTextA(dialog, kToolAngleField, angle);
  ShowLength(dialog, kToolFeedRateField, tool.feedRate);
  ShowLength(dialog, kToolPlungeRateField, tool.plungeRate);
}

// OK: diameter, the angle of a V Bit (not 0), plunge rate, feed rate, in
// that order; the tool changes only when all of them read.
bool AcceptMilling(HWND dialog, MillingTool* tool) {
  // Edits go to a copy, so a later field that fails cannot leave the tool half changed.
  MillingTool edited = *tool;
  if (!ReadLength(dialog, kToolDiameterField, &edited.diameter)) return false;
  const bool vBit = VBitChosen(dialog);
  if (vBit) {
    // atof gives 0 for text that does not start with a number, so "", "abc" and "0" are all turned
    // down by the one test, while "30 deg" reads as 30.
    edited.angle = std::atof(FieldText(dialog, kToolAngleField).c_str());
    if (edited.angle == 0) {
      SetFocus(GetDlgItem(dialog, kToolAngleField));
      return false;
    }
  }
  if (!ReadLength(dialog, kToolPlungeRateField, &edited.plungeRate)) return false;
  if (!ReadLength(dialog, kToolFeedRateField, &edited.feedRate)) return false;
  edited.kind = vBit ? MillingTool_VBit : MillingTool_EndMill;
  // An end mill is stored with angle 0 whatever the disabled field still shows: a 30 degree V Bit
  // switched to an end mill loses its 30.
  if (!vBit) edited.angle = 0;
  *tool = edited;
  return true;
}

// Kind, angle and feed rate have no field here and pass through the copy unchanged.
bool AcceptDrilling(HWND dialog, MillingTool* tool) {
  MillingTool edited = *tool;
  if (!ReadLength(dialog, kToolDiameterField, &edited.diameter)) return false;
  if (!ReadLength(dialog, kToolPlungeRateField, &edited.plungeRate)) return false;
  *tool = edited;
  return true;
}

void InitDrilling(HWND dialog, const MillingTool& tool) {
  ShowLength(dialog, kToolDiameterField, tool.diameter);
  ShowLength(dialog, kToolPlungeRateField, tool.plungeRate);
}

// The two dialogs differ in their fields alone: how they are shown and read.
INT_PTR ToolDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, void (*init)(HWND, const MillingTool&),
                   bool (*accept)(HWND, MillingTool*)) {
  switch (message) {
    case WM_INITDIALOG:
      // The pointer arrives only with this message, so it is kept in the dialog for the later OK.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      init(dialog, *reinterpret_cast<const MillingTool*>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        // Other notifications of the combo box are taken as handled without action. The drilling
        // dialog has no such control.
        case kToolKindCombo:
          // Only a V Bit has an angle.
          if (HIWORD(wParam) == CBN_SELCHANGE) EnableWindow(GetDlgItem(dialog, kToolAngleField), VBitChosen(dialog));
          return TRUE;
        case IDOK:
          // A false result means accept has already moved the focus to the field to correct, so
          // the dialog stays open.
          if (accept(dialog, ToolOf(dialog))) EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    // Closing the window counts as Cancel: the result is 0.
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

// Runs either dialog on a local copy and writes it back only for the result 1. Cancel gives 0 and
// a dialog that could not be created gives 0 or -1, so in those cases the caller's tool is
// untouched and 0 is returned.
int RunToolDialog(HWND owner, int id, DLGPROC proc, MillingTool* tool) {
  (void)kRegistered;
  if (!tool) return 0;
  MillingTool copy = *tool;
  // Passing the address of a local is sound because the modal call returns only after the dialog
  // has ended.
  if (DialogBoxParamA(nullptr, MAKEINTRESOURCE(id), owner, proc, reinterpret_cast<LPARAM>(&copy)) != 1) return 0;
  *tool = copy;
  return 1;
}

}  // namespace

// Binds the milling pair of functions to the shared procedure; the pair must match the template's
// fields.
INT_PTR CALLBACK MillingToolDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return ToolDialog(dialog, message, wParam, lParam, &InitMilling, &AcceptMilling);
}

INT_PTR CALLBACK DrillingToolDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return ToolDialog(dialog, message, wParam, lParam, &InitDrilling, &AcceptDrilling);
}

// The template id and the procedure must belong to the same dialog. Returns 1 when the tool was
// replaced, otherwise 0, also for a null tool.
int EditMillingTool(HWND owner, MillingTool* tool) {
  return RunToolDialog(owner, kMillingToolDialog, &MillingToolDlgProc, tool);
}
int EditDrillingTool(HWND owner, MillingTool* tool) {
  return RunToolDialog(owner, kDrillingToolDialog, &DrillingToolDlgProc, tool);
}
