/*
 * Asks the user for a rotation angle and converts between angles in degrees and fixed-point
 * transforms. ShowAngleDialog runs one of three dialogs on a copy of the caller's block:
 * FillAngleDialog loads the controls, and OK sends the typed text through ParseAngleText before
 * the result is stored. The caller's block changes only on an accepted angle, and
 * ResolveAngleTarget can then turn it into the final angle. The choice between combining and
 * overriding is remembered from one dialog to the next. The transform functions work without a
 * dialog, reading an angle out of a transform, building a rotation and splitting off a mirror.
 */
#include "edit/angle_entry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "geometry/transform.h"
#include "objects/item_sides.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"

// Shared by later dialogs until a global reset puts it back to override. ShowAngleDialog reads it
// before a dialog opens and writes it after OK.
std::int32_t RememberedAngleMode = kAngleOverride;

namespace {

// The fixed-point value of 1.0, which is 2 to the power 24: a cosine of 0.5 is stored as 8388608.
constexpr double kFixedScale = 16777216.0;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

void ResetAngleEntry() { RememberedAngleMode = kAngleOverride; }
const bool g_resetRegistered = pl3::RegisterGlobalReset(&ResetAngleEntry);

// A value as "%.2f" shows it, read back.
double RoundedToHundredths(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return std::strtod(text, nullptr);
}

// Leaves out letters and '+', so strtod in ParseAngleText never meets an exponent, a hexadecimal
// number, "inf" or "nan".
bool IsAngleCharacter(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ' '; }

// ---- The dialogs ---------------------------------------------------------------

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kEditStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

const DialogControl kAngleOnlyControls[] = {
    {"STATIC", -1, "New Angle", 7, 9, 50, 10, SS_LEFT},
    {"EDIT", kNewAngleEdit, "", 60, 7, 60, 12, kEditStyle},
    {"STATIC", -1, "degrees", 124, 9, 40, 10, SS_LEFT},
    {"BUTTON", IDOK, "OK", 30, 28, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 90, 28, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogControl kAngleControls[] = {
    {"STATIC", -1, "Current Angle", 7, 9, 50, 10, SS_LEFT},
    {"EDIT", kCurrentAngleEdit, "", 60, 7, 60, 12, kEditStyle | ES_READONLY},
    {"STATIC", -1, "New Angle", 7, 25, 50, 10, SS_LEFT},
    {"EDIT", kNewAngleEdit, "", 60, 23, 60, 12, kEditStyle},
    {"BUTTON", kCombineAngleRadio, "Combine with old angle", 7, 41, 110, 10, BS_AUTORADIOBUTTON | WS_GROUP},
    {"BUTTON", kOverrideAngleRadio, "Override old angle", 7, 53, 110, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", IDOK, "OK", 30, 70, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", IDCANCEL, "Cancel", 90, 70, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogControl kAngleMirrorControls[] = {
    {"STATIC", -1, "Current Angle", 7, 9, 50, 10, SS_LEFT},
    {"EDIT", kCurrentAngleEdit, "", 60, 7, 60, 12, kEditStyle | ES_READONLY},
    {"STATIC", -1, "New Angle", 7, 25, 50, 10, SS_LEFT},
    {"EDIT", kNewAngleEdit, "", 60, 23, 60, 12, kEditStyle},
    {"BUTTON", kCombineAngleRadio, "Combine with old angle", 7, 41, 110, 10, BS_AUTORADIOBUTTON | WS_GROUP},
    {"BUTTON", kOverrideAngleRadio, "Override old angle", 7, 53, 110, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", -1, "Mirror text", 7, 67, 110, 24, BS_GROUPBOX},
    {"BUTTON", kMirroredCheck, "Mirrored", 14, 77, 90, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP},
    {"BUTTON", IDOK, "OK", 30, 98, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", IDCANCEL, "Cancel", 90, 98, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kAngleOnlyDlg{nullptr, kAngleOnlyDialog, "Enter New Angle", 0, 0, 170, 48, kDialogStyle,
                                   kAngleOnlyControls};
const DialogTemplate kAngleDlg{nullptr, kAngleDialog, "Enter New Angle", 0, 0, 170, 90, kDialogStyle,
                               kAngleControls};
const DialogTemplate kAngleMirrorDlg{nullptr, kAngleMirrorDialog, "Enter New Angle", 0, 0, 170, 118, kDialogStyle,
                                     kAngleMirrorControls};
// Runs during static initialisation. The && stops at the first template that fails to register.
const bool kRegistered = pl3::RegisterDialogTemplate(&kAngleOnlyDlg) && pl3::RegisterDialogTemplate(&kAngleDlg) &&
                         pl3::RegisterDialogTemplate(&kAngleMirrorDlg);

AngleDialogBlock* BlockOf(HWND dialog) {
  return reinterpret_cast<AngleDialogBlock*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
}

// The angle-only dialog has no radio buttons, and this test is how the shared code recognises it.
bool HasModeButtons(HWND dialog) { return GetDlgItem(dialog, kCombineAngleRadio) != nullptr; }

void FillAngleDialog(HWND dialog, AngleDialogBlock& block) {
  const bool combine = HasModeButtons(dialog) && block.mode == kAngleCombine;
  if (HasModeButtons(dialog))
    CheckRadioButton(dialog, kCombineAngleRadio, kOverrideAngleRadio,
                     combine ? kCombineAngleRadio : kOverrideAngleRadio);
  // Rounded in the block as well as on screen, so the value later combined with or compared to the
  // new angle is the one the user saw.
  block.currentAngle = RoundedToHundredths(block.currentAngle);
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", block.currentAngle);
  SetDlgItemText(dialog, kCurrentAngleEdit, text);
  // Each starting text means no change: adding 0.00 when combining, or the current angle when
  // overriding.
  SetDlgItemText(dialog, kNewAngleEdit, combine ? "0.00" : text);
  if (GetDlgItem(dialog, kMirroredCheck)) CheckDlgButton(dialog, kMirroredCheck, block.mirrored ? BST_CHECKED : 0);
  HWND edit = GetDlgItem(dialog, kNewAngleEdit);
  SendMessage(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
}

std::string NewAngleText(HWND dialog) {
  HWND edit = GetDlgItem(dialog, kNewAngleEdit);
  // One extra character makes room for the terminating null GetWindowText writes. The text is then
  // cut at that null, as GetWindowTextLength may report more than the real length.
  std::string text(static_cast<std::size_t>(GetWindowTextLength(edit)) + 1, '\0');
  GetWindowText(edit, text.data(), static_cast<int>(text.size()));
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

void AcceptAngle(HWND dialog, AngleDialogBlock& block) {
  const std::string text = NewAngleText(dialog);
  int valid = 0;
  const double result = ParseAngleText(text.c_str(), &valid);
  // A refused text leaves the dialog open with the text selected for retyping, and the block is
  // not touched.
  if (!valid) {
    const std::string message =
        "The angle \"" + text + "\" is not valid. Please enter an angle between 0 and 360.";
    MessageBox(dialog, message.c_str(), "Enter Angle", MB_OK);
    HWND edit = GetDlgItem(dialog, kNewAngleEdit);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    return;
  }
  block.mode = HasModeButtons(dialog) && IsDlgButtonChecked(dialog, kCombineAngleRadio) == BST_CHECKED
                   ? kAngleCombine
                   : kAngleOverride;
  if (GetDlgItem(dialog, kMirroredCheck)) block.mirrored = IsDlgButtonChecked(dialog, kMirroredCheck) == BST_CHECKED;
  // Undoes the reversal in ParseAngleText. "90" parses to 270 and is stored as 90; "-90" parses to
  // 90 and is stored as 270, the same turn written as a positive angle.
  block.newAngle = 360.0 - result;
  EndDialog(dialog, 1);
}

}  // namespace

// Returns the angle measured the other way round, 360 minus the typed value, rounded to
// hundredths; a negative entry gives its size directly. So "90" gives 270 and "-90" gives 90. On
// failure the result is 0 with *valid 0, and since 0 can also be a real result, callers must test
// valid.
double ParseAngleText(const char* text, int* valid) {
  *valid = 0;
  if (!text) return 0.0;
  bool digit = false;
  bool negative = false;
  for (const char* p = text; *p; ++p) {
    if (!IsAngleCharacter(*p)) return 0.0;
    if (*p >= '0' && *p <= '9') digit = true;
    // A minus anywhere in the text makes the entry negative. Leading blanks and minus signs are
    // skipped below, so strtod sees an unsigned number and v cannot be negative.
    if (*p == '-') negative = true;
  }
  // A text without a digit would read as 0 and still turn the item.
  if (!digit) return 0.0;
  const char* rest = text;
  while (*rest == ' ' || *rest == '-') ++rest;
  double v = std::strtod(rest, nullptr);
  // Values above 360 are refused, while 360 itself is taken as 0.
  if (v > 360.0) return 0.0;
  if (v == 360.0) v = 0.0;
  *valid = 1;
  return RoundedToHundredths(negative ? v : 360.0 - v);
}

// Takes a and b as cosine and sine, matching MakeRotationTransform. At 225 degrees both are about
// -0.707: atan gives 45 and the negative x adds 180.
double GetTransformAngle(const pl3::Transform& t) {
  const double x = t.a / kFixedScale;
  const double y = t.b / kFixedScale;
  double radians = 0.0;
  if (std::fabs(x) >= 0.1) {
    if (std::fabs(y) >= 0.1) {
      radians = std::atan(y / x);
      if (x < 0) radians += std::numbers::pi;
    } else {
      // Near the horizontal axis the small sine fixes the angle more precisely than the cosine. At
      // 357 degrees asin gives -3, which the loop at the end lifts to 357.
      radians = std::asin(y);
      if (x < 0) radians = std::numbers::pi - radians;
    }
  } else {
    // Near the vertical axis the cosine is used, which also avoids dividing by an x close to 0. At
    // 270 degrees acos gives 90, and the negative y turns it into 360 - 90.
    radians = std::acos(x);
    if (y < 0) radians = 2 * std::numbers::pi - radians;
  }
  double degrees = radians * kDegreesPerRadian;
  while (degrees < 0) degrees += 360.0;
  return degrees;
}

void MakeRotationTransform(double degrees, pl3::Transform* out) {
  const double radians = degrees / kDegreesPerRadian;
  // The cast drops the fraction, so the tiny nonzero value std::cos gives for 90 degrees becomes
  // exactly 0.
  const auto cosine = static_cast<std::int32_t>(std::cos(radians) * kFixedScale);
  const auto sine = static_cast<std::int32_t>(std::sin(radians) * kFixedScale);
  *out = {cosine, sine, -sine, cosine, 0, 0};
}

int MakeAngleTransform(const pl3::Transform& transform, pl3::Transform* mirrorPart, pl3::Transform* rest) {
  *mirrorPart = pl3::kIdentityTransform;
  *rest = transform;
  // A mirrored Transform turns the plane over: its determinant is negative.
  // (The quotient a / d tells the same wherever d is not 0, but a part
  // mirrored and turned a quarter has d = 0 and must still count as mirrored.)
  const std::int64_t determinant =
      static_cast<std::int64_t>(transform.a) * transform.d - static_cast<std::int64_t>(transform.b) * transform.c;
  if (determinant >= 0) return 0;
  pl3::ComposeTransform(mirrorPart, &kMirrorTransform);
  pl3::ComposeTransform(rest, &kMirrorTransform);
  return 1;
}

// Returns false, leaving *target unset, when there is nothing to turn: a combined angle of 0, or
// an override equal to the current angle. Otherwise sums are brought below 360: 300 combined with
// 90 is 390 and gives 30.
bool ResolveAngleTarget(const AngleDialogBlock& block, double* target) {
  double angle = 0.0;
  if (block.mode == kAngleCombine) {
    if (block.newAngle == 0.0) return false;
    angle = block.currentAngle + block.newAngle;
  } else {
    if (block.newAngle == block.currentAngle) return false;
    angle = block.newAngle;
  }
  while (angle >= 360.0) angle -= 360.0;
  *target = angle;
  return true;
}

int AngleDialogFor(bool hasTransform, double currentAngle) {
  // With a current angle of 0, combining and overriding come to the same, so the mode buttons are
  // left out. The mirror dialog is not chosen here; a caller has to name it.
  return !hasTransform || currentAngle == 0.0 ? kAngleOnlyDialog : kAngleDialog;
}

INT_PTR CALLBACK AngleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
      FillAngleDialog(dialog, *reinterpret_cast<AngleDialogBlock*>(lParam));
      // FALSE keeps the focus FillAngleDialog has put on the new angle; TRUE would let the system
      // move it to the first tab stop.
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (AngleDialogBlock* block = BlockOf(dialog)) AcceptAngle(dialog, *block);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

int ShowAngleDialog(HWND owner, int dialogId, AngleDialogBlock* block) {
  (void)kRegistered;
  (void)g_resetRegistered;
  // Work is done on a copy because FillAngleDialog rounds the current angle even if the user then
  // cancels.
  AngleDialogBlock working = *block;
  working.mode = dialogId == kAngleOnlyDialog ? kAngleOverride : RememberedAngleMode;
  const INT_PTR result = DialogBoxParam(nullptr, MAKEINTRESOURCE(dialogId), owner, &AngleDlgProc,
                                        reinterpret_cast<LPARAM>(&working));
  // AcceptAngle ends the dialog with 1. Cancel and close give 0, and a dialog that could not be
  // created does not give 1 either, so each of these leaves the block and the remembered mode as
  // they were.
  if (result != 1) return 0;
  *block = working;
  RememberedAngleMode = working.mode;
  return 1;
}
