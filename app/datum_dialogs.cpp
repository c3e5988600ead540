/*
 * Runs two small modal dialogs, one turning a typed position into a point and one editing a
 * datum's name and key stroke. Each pairs an initialise step that fills the fields with an accept
 * step that reads them back, and hands the pair to a shared OK/Cancel procedure. The caller's data
 * travels as the dialog parameter and is kept in DWLP_USER, where the accept step finds it. Goto
 * Point works on a temporary block and copies its result out after OK, while Edit Datum writes
 * straight into the caller's payload.
 */
#include "app/datum_dialogs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/configuration_options.h"
#include "app/core_utilities.h"
#include "app/key_fields.h"
#include "edit/window_data.h"
#include "objects/cursor_zoom.h"
#include "objects/datums.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/ok_cancel_dialog.h"

namespace {

constexpr int kXFieldId = 3179;
constexpr int kYFieldId = 3180;
constexpr int kXUnitsId = 3181;
constexpr int kYUnitsId = 3182;
constexpr int kNameFieldId = 414;
constexpr int kKeyFieldId = 3156;

// In inches these bounds are 5 and 50 (182880000 / 36576000 and 1828800000 / 36576000). The upper
// one still fits a signed 32-bit coordinate, which the cast in ReadCoordinate depends on.
constexpr std::int64_t kAreaLow = 182880000;
constexpr std::int64_t kAreaHigh = 1828800000;
constexpr std::uint32_t kImperialUnitsCode = 4;

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

const DialogControl kGotoPointControls[] = {
    {"STATIC", -1, "X position", 7, 9, 50, 10, SS_LEFT},
    {"EDIT", kXFieldId, "", 60, 7, 70, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"COMBOBOX", kXUnitsId, "", 135, 7, 60, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"STATIC", -1, "Y position", 7, 27, 50, 10, SS_LEFT},
    {"EDIT", kYFieldId, "", 60, 25, 70, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"COMBOBOX", kYUnitsId, "", 135, 25, 60, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 45, 46, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 105, 46, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kGotoPointDlg{nullptr, kGotoPointDialogId, "Goto Point", 0, 0, 202, 66, kDialogStyle,
                                   kGotoPointControls};
// Initialising this constant is what registers the template, so it has to stay although its value
// is not used.
const bool kGotoPointRegistered = pl3::RegisterDialogTemplate(&kGotoPointDlg);

const DialogControl kEditDatumControls[] = {
    {"STATIC", -1, "Name", 7, 9, 40, 10, SS_LEFT},
    {"EDIT", kNameFieldId, "", 50, 7, 120, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"STATIC", -1, "Key Stroke", 7, 27, 40, 10, SS_LEFT},
    {"EDIT", kKeyFieldId, "", 50, 25, 40, 12, WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 35, 46, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 95, 46, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kEditDatumDlg{nullptr, kEditDatumDialogId, "Edit Datum", 0, 0, 178, 66, kDialogStyle,
                                   kEditDatumControls};
const bool kEditDatumRegistered = pl3::RegisterDialogTemplate(&kEditDatumDlg);

// What Goto Point works on while it runs.
struct GotoPointBlock {
  pl3::Point origin;
  pl3::Point shown;
  std::uint32_t unit;
  pl3::Point result;
};

// A code above 3 counts as thou, so the table is not read past its end and the divisor in
// ShowLength is not 0.
std::int32_t UnitFactor(std::uint32_t unit) { return kGotoPointUnitFactors[unit < 4 ? unit : 0]; }

// A length in the unit with up to four decimals, trailing zeros cut.
void ShowLength(HWND dialog, int id, std::int64_t worldUnits, std::uint32_t unit) {
  char text[64];
  // Four decimals of a millimetre are steps of 144 world units, so a position shown and read back
  // unchanged can differ slightly from the original.
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(worldUnits) / UnitFactor(unit));
  // The format prints four decimals even for whole numbers, so the cut stops at the point:
  // "10.0000" becomes "10." and then "10", not "1".
  char* end = text + std::strlen(text);
  while (end > text && end[-1] == '0') *--end = '\0';
  if (end > text && end[-1] == '.') *--end = '\0';
  SetDlgItemText(dialog, id, text);
}

double ReadNumber(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  // Text that is no number, an empty field included, reads as 0, which ReadCoordinate turns into
  // the origin itself.
  return std::strtod(text, nullptr);
}

// The typed coordinate in world units, truncated; nullopt-like false when it
// lies outside the editable area (bounds included).
bool ReadCoordinate(HWND dialog, int fieldId, int unitsId, std::uint32_t unit, std::int32_t origin, int sign,
                    std::int32_t* out) {
  // The unit is taken from the combo box when OK is pressed, so changing it after typing gives the
  // same number a new meaning.
  const double factor = UnitFactor(GetUnitsComboSelection(dialog, unitsId, unit));
  // The sum is formed in double, so a huge entry cannot overflow before the range check. With an
  // origin of 914400000 and 1 inch typed, sign 1 gives 950976000 and sign -1 gives 877824000.
  const double value = std::trunc(origin + sign * ReadNumber(dialog, fieldId) * factor);
  // Written as a negated test so that NaN, which strtod can return for "nan", is refused too; the
  // cast below is reached by values in range.
  if (!(value >= kAreaLow && value <= kAreaHigh)) return false;
  *out = static_cast<std::int32_t>(value);
  return true;
}

void FocusField(HWND dialog, int id) {
  SetFocus(GetDlgItem(dialog, id));
  // Selecting the whole text lets the next keystroke replace the refused value.
  SendDlgItemMessage(dialog, id, EM_SETSEL, 0, -1);
}

// Reads X, then Y, and stores the result once both are accepted. A refused value leaves the dialog
// open with the block's result untouched and the focus on the field to correct.
void AcceptGotoPoint(HWND dialog) {
  auto* block = reinterpret_cast<GotoPointBlock*>(GetWindowLongPtr(dialog, DWLP_USER));
  if (!block) return;
  pl3::Point p{};
  if (!ReadCoordinate(dialog, kXFieldId, kXUnitsId, block->unit, block->origin.x, 1, &p.x)) {
    ShowMessageEx(dialog, "The X value you have given is outside the editable area.", "Goto Point",
                  MB_OK | MB_ICONEXCLAMATION);
    FocusField(dialog, kXFieldId);
    return;
  }
  // The display's Y axis runs the other way.
  if (!ReadCoordinate(dialog, kYFieldId, kYUnitsId, block->unit, block->origin.y, -1, &p.y)) {
    ShowMessageEx(dialog, "The Y value you have given is outside the editable area.", "Goto Point",
                  MB_OK | MB_ICONEXCLAMATION);
    FocusField(dialog, kYFieldId);
    return;
  }
  block->result = p;
  EndDialog(dialog, 1);
}

// The focus goes to the X field: FALSE keeps it there.
INT_PTR InitialiseGotoPoint(HWND dialog, LPARAM parameter) {
  SetWindowLongPtr(dialog, DWLP_USER, parameter);
  const auto& block = *reinterpret_cast<GotoPointBlock*>(parameter);
  // The subtraction is widened to 64 bits because the difference of two 32-bit coordinates may not
  // fit in 32.
  ShowLength(dialog, kXFieldId, std::int64_t{block.shown.x} - block.origin.x, block.unit);
  // Origin minus point, the reverse of X; it must mirror the -1 that AcceptGotoPoint passes for Y,
  // or an unedited field would come back on the other side of the origin.
  ShowLength(dialog, kYFieldId, std::int64_t{block.origin.y} - block.shown.y, block.unit);
  FillUnitsCombo(dialog, kXUnitsId, block.unit, 0);
  FillUnitsCombo(dialog, kYUnitsId, block.unit, 0);
  FocusField(dialog, kXFieldId);
  return FALSE;
}

constexpr pl3::OkCancelSteps kGotoPointSteps{&InitialiseGotoPoint, &AcceptGotoPoint};

// A dialog procedure has no parameter for the steps, so this thin wrapper supplies them.
INT_PTR CALLBACK GotoPointDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kGotoPointSteps, dialog, message, wParam, lParam);
}

void AcceptEditDatum(HWND dialog) {
  auto* datum = reinterpret_cast<DatumPayload*>(GetWindowLongPtr(dialog, DWLP_USER));
  if (!datum) return;
  std::string name(kDatumNameRoom, '\0');
  GetDlgItemText(dialog, kNameFieldId, name.data(), static_cast<int>(kDatumNameRoom));
  // The length stops one byte short of the room, which leaves a place for the terminator even when
  // the name fills the buffer.
  const std::size_t n = strnlen(name.data(), kDatumNameRoom - 1);
  std::memcpy(datum->name, name.data(), n);
  datum->name[n] = '\0';
  datum->keyStroke = GetDlgItemKeyChar(dialog, kKeyFieldId);
  EndDialog(dialog, 1);
}

INT_PTR InitialiseEditDatum(HWND dialog, LPARAM parameter) {
  SetWindowLongPtr(dialog, DWLP_USER, parameter);
  const auto& datum = *reinterpret_cast<const DatumPayload*>(parameter);
  const std::string name = DatumName(&datum);
  SetDlgItemText(dialog, kNameFieldId, name.c_str());
  // The limit acts on typing and keeps the entry within what AcceptEditDatum can store.
  SendDlgItemMessage(dialog, kNameFieldId, EM_LIMITTEXT, kDatumNameRoom - 1, 0);
  // The master datum is recognised by its name, so the name is locked while its key stroke stays
  // editable.
  if (name == kMasterDatumName) SendDlgItemMessage(dialog, kNameFieldId, EM_SETREADONLY, TRUE, 0);
  SetDlgItemKeyChar(dialog, kKeyFieldId, NormaliseDatumKeyStroke(datum.keyStroke));
  MakeKeyCharField(dialog, kKeyFieldId);
  return TRUE;
}

constexpr pl3::OkCancelSteps kEditDatumSteps{&InitialiseEditDatum, &AcceptEditDatum};

INT_PTR CALLBACK EditDatumDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kEditDatumSteps, dialog, message, wParam, lParam);
}

}  // namespace

int RunGotoPointDialog(HWND owner, pl3::Point origin, pl3::Point shown, std::uint32_t unit, pl3::Point* result) {
  (void)kGotoPointRegistered;
  // The block lives on this stack frame; the pointer stays valid because DialogBoxParam returns
  // after the dialog has closed.
  GotoPointBlock block{origin, shown, unit, {}};
  const INT_PTR r = DialogBoxParam(nullptr, MAKEINTRESOURCE(kGotoPointDialogId), owner, &GotoPointDlgProc,
                                   reinterpret_cast<LPARAM>(&block));
  // Cancel and a dialog that could not be created both end here, leaving the caller's result as it
  // was.
  if (r != 1) return 0;
  if (result) *result = block.result;
  return 1;
}

void ShowGotoPointDialog(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  // The numbers index kGotoPointUnitFactors: 1 is inches, 2 millimetres.
  const std::uint32_t unit = DisplayUnitsCode == kImperialUnitsCode ? 1 : 2;
  pl3::Point point{};
  if (RunGotoPointDialog(window, w->CoordinateOrigin, w->Cursor, unit, &point)) MoveCursorToPoint(window, point);
}

int RunEditDatumDialog(HWND owner, DatumPayload* datum) {
  (void)kEditDatumRegistered;
  // Refused before the dialog opens because InitialiseEditDatum dereferences the parameter
  // unchecked.
  if (!datum) return 0;
  const INT_PTR r = DialogBoxParam(nullptr, MAKEINTRESOURCE(kEditDatumDialogId), owner, &EditDatumDlgProc,
                                   reinterpret_cast<LPARAM>(datum));
  return r == 1 ? 1 : 0;
}
