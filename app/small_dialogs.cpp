/*
 * Runs three small modal dialogs from control tables built in code and registered during static
 * initialisation. Each dialog hands a set of steps to the shared OK/Cancel procedure: one fills
 * the controls, one accepts them, and the body height adds one that watches the typing. The
 * description and the height travel as a block pointer through the dialog's parameter into
 * DWLP_USER, while the corner radius works straight on configuration values. An accept step ends
 * its dialog with 1; when a radius or height is refused it just returns, so the dialog stays open
 * and nothing is stored.
 */
#include "app/small_dialogs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "app/configuration_options.h"
#include "app/dialog_routines.h"
#include "geometry/length_units.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/ok_cancel_dialog.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

const DialogControl kDescriptionControls[] = {
    {"STATIC", -1, "Description", 7, 7, 200, 10, SS_LEFT},
    {"EDIT", kDescriptionEdit, "", 7, 19, 220, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kShowDescriptionCheck, "Show this window when creating new objects", 7, 37, 220, 10,
     BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 60, 54, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 124, 54, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kDescriptionDlg{nullptr, kNewObjectInfoDialogId, "New Object", 0, 0, 234, 74, kDialogStyle,
                                     kDescriptionControls};

// WS_GROUP on "Thou" starts the radio group and WS_GROUP on OK ends it, so the two unit buttons
// exclude each other and the arrow keys stay between them.
const DialogControl kCornerRadiusControls[] = {
    {"STATIC", -1, "Radius", 7, 9, 30, 10, SS_LEFT},
    {"EDIT", kCornerRadiusEdit, "", 40, 7, 70, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", kCornerRadiusThou, "Thou", 118, 4, 40, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", kCornerRadiusMillimetre, "mm", 118, 16, 40, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", IDOK, "OK", 30, 34, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", IDCANCEL, "Cancel", 90, 34, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kCornerRadiusDlg{nullptr, kCornerRadiusDialogId, "Set Corner Radius", 0, 0, 170, 54,
                                      kDialogStyle, kCornerRadiusControls};

const DialogControl kBodyHeightControls[] = {
    {"STATIC", -1, "Height", 7, 9, 30, 10, SS_LEFT},
    {"EDIT", kBodyHeightEdit, "", 40, 7, 110, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 30, 28, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 90, 28, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kBodyHeightDlg{nullptr, kBodyHeightDialogId, "Edit Body Height", 0, 0, 160, 48, kDialogStyle,
                                    kBodyHeightControls};

// Stands below the templates because initialisation within one file runs from top to bottom. The
// && chain stops at the first registration that fails.
const bool kRegistered = pl3::RegisterDialogTemplate(&kDescriptionDlg) &&
                         pl3::RegisterDialogTemplate(&kCornerRadiusDlg) &&
                         pl3::RegisterDialogTemplate(&kBodyHeightDlg);

template <typename Block>
Block* BlockOf(HWND dialog) {
  // The cast is unchecked: Block must be the type whose address was given to DialogBoxParamA for
  // this dialog.
  return reinterpret_cast<Block*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// A dialog opened without its block says so and ends with 0.
bool KeepBlock(HWND dialog, LPARAM parameter, const char* name) {
  // The pointer has to be kept at initialisation, since later messages such as WM_COMMAND do not
  // carry it; BlockOf reads it back.
  if (parameter) {
    SetWindowLongPtrA(dialog, DWLP_USER, parameter);
    return true;
  }
  MessageBox(dialog, (std::string(name) + " called without LParam").c_str(), "Error", MB_OK);
  EndDialog(dialog, 0);
  return false;
}

void FocusAll(HWND dialog, int id) {
  SetFocus(GetDlgItem(dialog, id));
  // Selecting from 0 to -1 marks the whole text, so the first key typed replaces the old value.
  SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1);
}

// A value in world units that fits a 32-bit length, rounded; false when it does not.
bool ToWorldUnits(double value, double factor, std::int32_t* out) {
  const double units = std::round(value * factor);
  // Written as !(units >= 0) so that a NaN is refused along with negative values. The upper bound
  // has to be tested before the cast, which is undefined for a double outside the 32-bit range; in
  // millimetres the limit lies near 1491.3.
  if (!(units >= 0) || units > std::numeric_limits<std::int32_t>::max()) return false;
  *out = static_cast<std::int32_t>(units);
  return true;
}

// ---- New object description ---------------------------------------------------------

INT_PTR InitialiseDescription(HWND dialog, LPARAM parameter) {
  // KeepBlock has already ended the dialog here, so no control is filled.
  if (!KeepBlock(dialog, parameter, "DescriptionDialogProc")) return TRUE;
  const auto* record = reinterpret_cast<const DescriptionRecord*>(parameter);
  SetWindowTextA(dialog, record->caption ? record->caption : "");
  // The box starts checked at each opening; an earlier choice is not looked up here.
  CheckDlgButton(dialog, kShowDescriptionCheck, BST_CHECKED);
  SetFocus(GetDlgItem(dialog, kDescriptionEdit));
  // For WM_INITDIALOG, FALSE says that the focus is already placed; TRUE would let the dialog
  // manager move it.
  return FALSE;
}

void AcceptDescription(HWND dialog) {
  auto* record = BlockOf<DescriptionRecord>(dialog);
  HWND edit = GetDlgItem(dialog, kDescriptionEdit);
  // For a single-line edit this is the length of the whole text. At 0 the block below is skipped
  // and record->text stays null, which is how an empty description is reported.
  const auto length = static_cast<int>(SendMessageA(edit, EM_LINELENGTH, 0, 0));
  if (length > 0) {
    char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (text) {
      // EM_GETLINE takes the buffer's size in its first word.
      const std::size_t room = static_cast<std::size_t>(length) + 1;
      // A length of at least 1 makes room at least 2, just enough for the size word written next.
      std::memset(text, 0, room);
      *reinterpret_cast<WORD*>(text) = static_cast<WORD>(room > 0xFFFF ? 0xFFFF : room);
      const auto copied = static_cast<std::size_t>(SendMessageA(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(text)));
      // EM_GETLINE adds no terminator, so it is placed after the characters copied: for "Relay",
      // room is 6, copied is 5 and text[5] becomes 0. The bound keeps the write inside the buffer.
      text[copied < room ? copied : room - 1] = '\0';
      std::free(record->text);
      record->text = text;
    }
  }
  record->show = IsDlgButtonChecked(dialog, kShowDescriptionCheck) == BST_CHECKED ? 1 : 0;
  EndDialog(dialog, 1);
}

constexpr pl3::OkCancelSteps kDescriptionSteps{&InitialiseDescription, &AcceptDescription};

// ---- Corner radius ------------------------------------------------------------------

constexpr double kThouUnits = 36576.0;
// Both factors share one scale: a thou is 0.0254 mm, and 0.0254 * 1440000 = 36576.
constexpr double kMillimetreUnits = 1440000.0;

INT_PTR InitialiseCornerRadius(HWND dialog, LPARAM) {
  char text[64];
  FormatCornerRadius(CornerRadius(), CornerRadiusUnit(), text, sizeof text);
  SetDlgItemTextA(dialog, kCornerRadiusEdit, text);
  // A unit other than 2 counts as thou, matching the choice in CornerRadiusInUnit.
  CheckRadioButton(dialog, kCornerRadiusThou, kCornerRadiusMillimetre,
                   CornerRadiusUnit() == 2 ? kCornerRadiusMillimetre : kCornerRadiusThou);
  FocusAll(dialog, kCornerRadiusEdit);
  return FALSE;
}

void AcceptCornerRadius(HWND dialog) {
  char text[64] = {};
  GetDlgItemTextA(dialog, kCornerRadiusEdit, text, sizeof text);
  // atof reads the leading number and ignores what follows, so a unit typed after it has no
  // effect; the radio button alone decides. Switching the button does not convert the number: 10
  // shown as thou becomes 10 mm.
  const double value = std::atof(text);
  const bool millimetres = IsDlgButtonChecked(dialog, kCornerRadiusMillimetre) == BST_CHECKED;
  std::int32_t radius = 0;
  // 0 (text that is no number too) keeps the dialog open, as does a radius
  // below 0 or past the largest length.
  if (value == 0 || !ToWorldUnits(value, millimetres ? kMillimetreUnits : kThouUnits, &radius)) return;
  // Radius and unit are stored together, and only after the checks. Typing 2.5 with "mm" chosen
  // stores 3600000 and unit 2.
  CornerRadius() = radius;
  CornerRadiusUnit() = millimetres ? 2 : 0;
  EndDialog(dialog, 1);
}

constexpr pl3::OkCancelSteps kCornerRadiusSteps{&InitialiseCornerRadius, &AcceptCornerRadius};

// ---- Body height --------------------------------------------------------------------

const char* const kBodyUnitWords[pl3::LengthUnitCount] = {"Thou", "Inch", "mm", "cm"};

// The length typed, in world units; false when the text is no length.
bool TypedHeight(HWND dialog, std::int32_t* height) {
  char text[128] = {};
  GetDlgItemTextA(dialog, kBodyHeightEdit, text, sizeof text);
  double value = 0;
  std::uint32_t unit = 0;
  // The unit indexes WorldUnitsPerUnit next, so it must be below LengthUnitCount. Unlike the
  // corner radius, a height of 0 is accepted.
  if (!pl3::ParseLengthWithUnits(text, value, unit) || unit >= pl3::LengthUnitCount) return false;
  return ToWorldUnits(value, static_cast<double>(pl3::WorldUnitsPerUnit[unit]), height);
}

INT_PTR InitialiseBodyHeight(HWND dialog, LPARAM parameter) {
  if (!KeepBlock(dialog, parameter, "BodyHeightDialogProc")) return TRUE;
  double value = 0;
  std::uint32_t unit = 0;
  ChooseDisplayUnit(*reinterpret_cast<const std::int32_t*>(parameter), &value, &unit);
  char text[96];
  // kBodyUnitWords is indexed by the unit code, so its words must keep the order of those codes;
  // the result is parsed again by TypedHeight.
  std::snprintf(text, sizeof text, "%g %s", value, kBodyUnitWords[unit]);
  SetDlgItemTextA(dialog, kBodyHeightEdit, text);
  FocusAll(dialog, kBodyHeightEdit);
  return FALSE;
}

void AcceptBodyHeight(HWND dialog) {
  std::int32_t height = 0;
  // The text is parsed again instead of relying on the state of the OK button; the caller's height
  // changes only after this succeeds.
  if (!TypedHeight(dialog, &height)) return;
  *BlockOf<std::int32_t>(dialog) = height;
  EndDialog(dialog, 1);
}

INT_PTR BodyHeightChange(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || LOWORD(wParam) != kBodyHeightEdit || HIWORD(wParam) != EN_CHANGE) return FALSE;
  std::int32_t height = 0;
  // The parsed height is dropped, as only success matters here. Setting the text during
  // initialisation also raises EN_CHANGE, so the button's state is right from the start.
  EnableWindow(GetDlgItem(dialog, IDOK), TypedHeight(dialog, &height));
  return TRUE;
}

constexpr pl3::OkCancelSteps kBodyHeightSteps{&InitialiseBodyHeight, &AcceptBodyHeight, &BodyHeightChange};

}  // namespace

// ---- New object description ---------------------------------------------------------

INT_PTR CALLBACK DescriptionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kDescriptionSteps, dialog, message, wParam, lParam);
}

void FreeDescriptionRecord(DescriptionRecord* record) {
  if (!record) return;
  // The caption belongs to the caller and is left alone. The text must come from malloc, as in
  // AcceptDescription.
  std::free(record->text);
  std::free(record);
}

DescriptionRecord* ShowNewObjectInfoDialog(HWND owner, const char* caption) {
  (void)kRegistered;
  // calloc leaves text null, so the first free in AcceptDescription and a release after Cancel
  // both work without a description.
  auto* record = static_cast<DescriptionRecord*>(std::calloc(1, sizeof(DescriptionRecord)));
  if (!record) return nullptr;
  record->caption = caption;
  // Results other than 1, which include Cancel and a dialog that could not be created, release the
  // record here; the caller owns it only after OK.
  if (DialogBoxParamA(nullptr, MAKEINTRESOURCE(kNewObjectInfoDialogId), owner, &DescriptionDialogProc,
                      reinterpret_cast<LPARAM>(record)) != 1) {
    FreeDescriptionRecord(record);
    return nullptr;
  }
  return record;
}

// ---- Corner radius ------------------------------------------------------------------

std::int32_t& CornerRadius() { return EditingLength10328; }
std::uint32_t& CornerRadiusUnit() { return EditingOption10329; }

double CornerRadiusInUnit(std::int32_t radius, std::uint32_t unit) {
  // The multipliers are the reciprocals of kMillimetreUnits and kThouUnits: 3600000 in unit 2
  // gives 2.5. They must change together with those constants.
  const float value = unit == 2 ? static_cast<float>(radius) * 6.9444445e-7f : static_cast<float>(radius) * 2.7340333e-5f;
  return static_cast<double>(value);
}

void FormatCornerRadius(std::int32_t radius, std::uint32_t unit, char* text, std::size_t size) {
  if (!text || !size) return;
  std::snprintf(text, size, "%.4f", CornerRadiusInUnit(radius, unit));
  // Without a point the zeros may belong to the whole number: a 4-byte buffer cuts "100.0000" to
  // "100", which the loop below would shorten to "1".
  if (!std::strchr(text, '.')) return;
  std::size_t end = std::strlen(text);
  while (end > 0 && text[end - 1] == '0') --end;
  // The point goes only after the zeros: 914400 in thou prints "25.0000", then "25.", then "25",
  // while "2.5000" stops at "2.5".
  if (end > 0 && text[end - 1] == '.') --end;
  text[end] = '\0';
}

INT_PTR CALLBACK CornerRadiusDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return pl3::OkCancelDialogProc(kCornerRadiusSteps, dialog, message, wParam, lParam);
}

INT_PTR ShowCornerRadiusDialog(HWND owner) {
  (void)kRegistered;
  // The parameter is 0 because InitialiseCornerRadius reads the configuration values and needs no
  // block.
  return DialogBoxParamA(nullptr, MAKEINTRESOURCE(kCornerRadiusDialogId), owner, &CornerRadiusDialogProc, 0);
}

// ---- Body height --------------------------------------------------------------------

INT_PTR CALLBACK BodyHeightDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Notifications of the edit field go straight to the change step; the remaining messages take
  // the shared procedure.
  if (message == WM_COMMAND && LOWORD(wParam) == kBodyHeightEdit)
    return BodyHeightChange(dialog, message, wParam, lParam);
  return pl3::OkCancelDialogProc(kBodyHeightSteps, dialog, message, wParam, lParam);
}

INT_PTR ShowBodyHeightDialog(std::int32_t* height) {
  (void)kRegistered;
  // The caller's height is both the starting value and the result, so it must stay valid until the
  // dialog closes; Cancel leaves it as it was.
  return DialogBoxParamA(nullptr, MAKEINTRESOURCE(kBodyHeightDialogId), nullptr, &BodyHeightDialogProc,
                         reinterpret_cast<LPARAM>(height));
}
