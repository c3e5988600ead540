/*
 * Runs three modal dialogs: the automatic via, the mouse buttons and the status bar's units. Each
 * template is registered by a static initialiser and later opened by name through RunDialog, which
 * hands the caller's block to the dialog procedure as lParam. The procedure adopts that block at
 * WM_INITDIALOG, fills the controls from it and writes back to it on OK. The mouse dialog also
 * writes when it switches buttons, so ConfigureMouse gives it a copy and takes the copy over after
 * OK.
 */
#include "app/settings_dialogs.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/configuration_options.h"
#include "app/core_utilities.h"
#include "app/dialog_fields.h"
#include "app/size_dialog_seams.h"
#include "edit/mouse_road.h"
#include "geometry/length_units.h"
#include "objects/active_window.h"
#include "objects/design_walks.h"
#include "objects/size_table.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/ok_cancel_dialog.h"
#include "platform/reset_hooks.h"
#include "platform/user_constants.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
// WS_GROUP starts a new radio group; checking an automatic radio button clears the others up to
// the next control with that style.
constexpr DWORD kFirstRadio = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;

// ---- Config Auto Via ----------------------------------------------------------------

constexpr DialogControl kConfigureViaControls[] = {
    {"BUTTON", -1, "Via Size", 7, 7, 226, 34, BS_GROUPBOX},
    {"STATIC", kAutoViaSizeText, "", 14, 20, 150, 12, SS_LEFT | SS_SUNKEN},
    {"BUTTON", kAutoViaChange, "Change via...", 170, 19, 56, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", kAutoViaCheck, "Auto Via", 14, 48, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", IDOK, "OK", 122, 66, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 182, 66, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kConfigureViaDlg{kConfigureViaDialogName, 0, "Config Auto Via", 0, 0, 240, 86, kDialogStyle,
                                      kConfigureViaControls};
// The variable exists for its initialiser, which registers the template that ConfigureViaDlg opens
// by name.
const bool kConfigureViaRegistered = pl3::RegisterDialogTemplate(&kConfigureViaDlg);

// The dialog's own choice of via until OK, beside the block.
constexpr char kChosenViaProperty[] = "ChosenViaSize";

// Indexed by the unit code of a size entry, in step with pl3::WorldUnitsPerUnit: 0 is Thou and 3
// is cm.
const char* const kViaUnitNames[] = {"Thou", "Inch", "mm", "cm"};

const SizeList* ViaList() {
  const SizeTable* table = ActiveSizeTable();
  return table ? &(*table)[SizeKind_Vias] : nullptr;
}

// Gives 0 without an active size table, so each index test against it fails and no entry is
// touched.
std::uint32_t ViaCount() {
  const SizeList* list = ViaList();
  return list ? list->count() : 0;
}

// Keeps the index itself in the window property, not a pointer, so there is nothing to free. Index
// 0 is stored as a null handle, which GetProp also returns for a missing property; ChosenVia reads
// 0 in both cases.
void ShowChosenVia(HWND dialog, std::uint32_t index) {
  SetProp(dialog, kChosenViaProperty, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(index)));
  char text[256];
  FormatAutoViaText(text, sizeof text, index);
  SetDlgItemText(dialog, kAutoViaSizeText, text);
}

std::uint32_t ChosenVia(HWND dialog) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(GetProp(dialog, kChosenViaProperty)));
}

void ChangeVia(HWND dialog) {
  std::uint32_t index = ChosenVia(dialog);
  // The picker works on a local index, so a cancelled choice or one past the end of the list
  // leaves the shown via in place.
  if (ShowSelectSizeDialog(dialog, SizeKind_Vias, &index) && index < ViaCount()) ShowChosenVia(dialog, index);
}

// ---- Configure Mouse ----------------------------------------------------------------

std::uint32_t gShownButton = 0;
// gShownButton is 0 for the left and 1 for the right button. It outlives the dialog, which
// therefore opens again on the button shown last, until this reset runs.
void ResetShownButton() { gShownButton = 0; }
const bool kShownButtonReset = pl3::RegisterGlobalReset(&ResetShownButton);

// One action group: its radio buttons (id = first + action), the last id read
// back, and the action taken when none of those is checked.
struct ActionGroup {
  int first;
  int lastRead;
  std::uint32_t fallback;
  int word;
};
// The fallback stands for the action after the last id read: "New" is 6 in the idle group and
// "Accept Polygon" is 9 in the polygon group. The editing group has no radio button for its 6, so
// it is stored when nothing is checked there.
constexpr ActionGroup kActionGroups[] = {
    {kMouseIdleGroup, kMouseIdleGroup + 5, 6, kMouseIdleAction},
    {kMouseEditingGroup, kMouseEditingGroup + 5, 6, kMouseEditingAction},
    {kMousePolygonGroup, kMousePolygonGroup + 8, 9, kMousePolygonAction},
};

// Each radio id is its group's first id plus the stored action number, which is why the ids have
// gaps: "Select" is +3 and "Follow Last" +5. The hold field carries WS_GROUP to end the polygon
// group before it.
constexpr DialogControl kConfigureMouseControls[] = {
    {"STATIC", kMouseTitle, "Left Button", 7, 7, 120, 10, SS_LEFT},
    {"BUTTON", kMouseSwitch, "Right Button...", 200, 5, 70, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", -1, "Nothing Selected", 7, 24, 84, 86, BS_GROUPBOX},
    {"BUTTON", kMouseIdleGroup + 0, "None", 13, 36, 70, 10, kFirstRadio},
    {"BUTTON", kMouseIdleGroup + 1, "Pan", 13, 50, 70, 10, kRadio},
    {"BUTTON", kMouseIdleGroup + 3, "Select", 13, 64, 70, 10, kRadio},
    {"BUTTON", kMouseIdleGroup + 5, "Follow Last", 13, 78, 70, 10, kRadio},
    {"BUTTON", kMouseIdleGroup + 6, "New", 13, 92, 70, 10, kRadio},
    {"BUTTON", -1, "Editing", 97, 24, 84, 86, BS_GROUPBOX},
    {"BUTTON", kMouseEditingGroup + 0, "None", 103, 36, 70, 10, kFirstRadio},
    {"BUTTON", kMouseEditingGroup + 1, "Pan", 103, 50, 70, 10, kRadio},
    {"BUTTON", kMouseEditingGroup + 2, "Cancel", 103, 64, 70, 10, kRadio},
    {"BUTTON", kMouseEditingGroup + 3, "Select", 103, 78, 70, 10, kRadio},
    {"BUTTON", kMouseEditingGroup + 4, "Accept", 103, 92, 70, 10, kRadio},
    {"BUTTON", -1, "Editing Polygon", 187, 24, 84, 86, BS_GROUPBOX},
    {"BUTTON", kMousePolygonGroup + 0, "None", 193, 36, 74, 10, kFirstRadio},
    {"BUTTON", kMousePolygonGroup + 1, "Pan", 193, 50, 74, 10, kRadio},
    {"BUTTON", kMousePolygonGroup + 2, "Cancel", 193, 64, 74, 10, kRadio},
    {"BUTTON", kMousePolygonGroup + 8, "Accept Vertex", 193, 78, 74, 10, kRadio},
    {"BUTTON", kMousePolygonGroup + 9, "Accept Polygon", 193, 92, 74, 10, kRadio},
    {"STATIC", -1, "Menu Delay (msec)", 7, 120, 70, 10, SS_LEFT},
    {"EDIT", kMouseHoldField, "", 80, 118, 40, 12, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP},
    {"BUTTON", IDOK, "OK", 160, 138, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", IDCANCEL, "Cancel", 220, 138, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kConfigureMouseDlg{kConfigureMouseDialogName, 0, "Configure Mouse", 0, 0, 278, 160, kDialogStyle,
                                        kConfigureMouseControls};
const bool kConfigureMouseRegistered = pl3::RegisterDialogTemplate(&kConfigureMouseDlg);

// Loads the page of the button in gShownButton from the block. Edits still in the controls are
// overwritten, so StoreButton has to run first when they matter.
void ShowButton(HWND dialog, const MouseSettingsBlock& block) {
  const std::uint32_t* record = block.buttons[gShownButton];
  SetDlgItemText(dialog, kMouseTitle, gShownButton ? "Right Button" : "Left Button");
  SetDlgItemText(dialog, kMouseSwitch, gShownButton ? "Left Button..." : "Right Button...");
  SetDlgItemInt(dialog, kMouseHoldField, record[kMouseHoldTime], FALSE);
  EnableWindow(GetDlgItem(dialog, kMouseHoldField), (record[kMouseOptions] & kMouseHoldTimerUsed) != 0);
  for (const ActionGroup& g : kActionGroups) {
    // An action the group does not offer (a damaged configuration) checks nothing.
    const std::uint32_t action = record[g.word];
    // CheckDlgButton does not clear the other buttons of a group, so all ten ids are set one by
    // one. The groups' first ids must therefore lie at least ten apart, or one group would clear
    // another's check. The test for at most 9 comes before the cast, so a huge stored number
    // cannot turn into a negative offset.
    for (int id = g.first; id <= g.first + 9; ++id)
      CheckDlgButton(dialog, id, action <= 9 && id == g.first + static_cast<int>(action) ? BST_CHECKED : BST_UNCHECKED);
  }
}

// Writes the controls into the record of the button in gShownButton, and so must run before that
// variable changes.
void StoreButton(HWND dialog, MouseSettingsBlock& block) {
  std::uint32_t* record = block.buttons[gShownButton];
  BOOL number = FALSE;
  // An empty field or a number too large for the type also leaves the flag FALSE.
  const UINT hold = GetDlgItemInt(dialog, kMouseHoldField, &number, FALSE);
  // Text that is no number keeps the time the button had.
  if (number) record[kMouseHoldTime] = hold;
  // Tested after the merge, so a kept time that is too long is cut as well. Typing 2500 shows the
  // message and stores the limit; the switch or OK then goes on. The limit in the message is plain
  // text and must follow kLongestHoldTime.
  if (record[kMouseHoldTime] > kLongestHoldTime) {
    ShowMessage(dialog, "Maximum of 2000 msec for button timer", "Edit Mouse Button");
    record[kMouseHoldTime] = kLongestHoldTime;
  }
  for (const ActionGroup& g : kActionGroups) {
    // Set first and replaced when a checked button is found. "Select" in the idle group is +3 and
    // stores 3; "New" is +6, past the last id read, so the fallback 6 remains.
    record[g.word] = g.fallback;
    for (int id = g.first; id <= g.lastRead; ++id) {
      if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) {
        record[g.word] = static_cast<std::uint32_t>(id - g.first);
        break;
      }
    }
  }
}

void ApplyToEditors(const MouseSettingsBlock& block) {
  // Index 0 is left and 1 is right, the same order as the block's buttons and gShownButton.
  ButtonActionSet* sets[] = {&LeftButtonActions, &RightButtonActions};
  for (int b = 0; b < 2; ++b) {
    const std::uint32_t* r = block.buttons[b];
    *sets[b] = {r[kMouseIdleAction], r[kMouseEditingAction], r[kMousePolygonAction], r[kMouseHoldTime]};
  }
}

// ---- Status Bar Units ---------------------------------------------------------------

constexpr DialogControl kStatusBarUnitsControls[] = {
    {"BUTTON", kUnitsImperial, "Imperial", 14, 10, 60, 10, kFirstRadio},
    {"BUTTON", kUnitsMetric, "Metric", 14, 26, 60, 10, kRadio},
    {"BUTTON", IDOK, "OK", 90, 8, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", IDCANCEL, "Cancel", 90, 26, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kStatusBarUnitsDlg{kStatusBarUnitsDialogName, 0, "Status Bar Units", 0, 0, 150, 48, kDialogStyle,
                                        kStatusBarUnitsControls};
const bool kStatusBarUnitsRegistered = pl3::RegisterDialogTemplate(&kStatusBarUnitsDlg);

// A dialog that could not be created returns -1; comparing with 1 makes that count as cancelled,
// so callers change nothing.
int RunDialog(HWND owner, const char* name, DLGPROC procedure, void* block) {
  return DialogBoxParam(nullptr, name, owner, procedure, reinterpret_cast<LPARAM>(block)) == 1 ? 1 : 0;
}

}  // namespace

// ---- Config Auto Via ----------------------------------------------------------------

void FormatAutoViaText(char* text, std::size_t size, std::uint32_t index) {
  // From here on the buffer holds a terminated text, which stays empty without a size table or
  // with an index past its end.
  if (!text || !size) return;
  text[0] = '\0';
  const SizeList* list = ViaList();
  if (!list || index >= list->count()) return;
  const SizeEntry& e = list->entries[index];
  // The unit indexes two tables of four. A code of 4 or more gives the bare number, with factor 1
  // and no unit name.
  const bool known = e.unit < 4;
  const std::int64_t factor = known ? pl3::WorldUnitsPerUnit[e.unit] : 1;
  const char* unit = known ? kViaUnitNames[e.unit] : "";
  // Both results are heap strings freed below; a null one is printed as an empty text.
  char* hole = FormatTrimmedValue(e.value1, factor, 3, kLengthDoubled);
  char* land = FormatTrimmedValue(e.value2, factor, 3, kLengthDoubled);
  char name[kSizeNameSize] = {};
  // One byte less than the zeroed buffer is copied, so the name ends properly even when the entry
  // fills its whole field. A named via reads like "Small (28 Thou hole 50 Thou land)", an unnamed
  // one like "28 Thou hole 50 Thou land".
  std::memcpy(name, e.name, sizeof name - 1);
  if (name[0])
    std::snprintf(text, size, "%s (%s %s hole %s %s land)", name, hole ? hole : "", unit, land ? land : "", unit);
  else
    std::snprintf(text, size, "%s %s hole %s %s land", hole ? hole : "", unit, land ? land : "", unit);
  std::free(hole);
  std::free(land);
}

// The via being chosen lives in the window property and the check box in its control, so the
// caller's block stays untouched until OK. The window's close box arrives as IDCANCEL and takes
// the same path as Cancel.
INT_PTR CALLBACK ConfigureViaDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      if (!AdoptDialogBlock(dialog, lParam, "ConfigureViaDlg")) return TRUE;
      const auto& block = *reinterpret_cast<AutoViaBlock*>(lParam);
      // An index past the end of the active list is shown as via 0, and OK then stores that 0.
      ShowChosenVia(dialog, block.sizeIndex < ViaCount() ? block.sizeIndex : 0);
      CheckDlgButton(dialog, kAutoViaCheck, (block.options & kAutoViaOn) ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kAutoViaChange:
          ChangeVia(dialog);
          return TRUE;
        case IDOK:
          if (auto* block = DialogBlock<AutoViaBlock>(dialog)) {
            block->sizeIndex = ChosenVia(dialog);
            const bool on = IsDlgButtonChecked(dialog, kAutoViaCheck) == BST_CHECKED;
            // Changes the kAutoViaOn bit alone; the block's other option bits pass through.
            block->options = static_cast<std::uint8_t>(on ? block->options | kAutoViaOn : block->options & ~kAutoViaOn);
          }
          // A window must remove the properties it was given before it is destroyed, so both ways
          // out do this ahead of EndDialog.
          RemoveProp(dialog, kChosenViaProperty);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          RemoveProp(dialog, kChosenViaProperty);
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

int ConfigureViaDlg(HWND owner, AutoViaBlock* block) {
  (void)kConfigureViaRegistered;
  return RunDialog(owner, kConfigureViaDialogName, &ConfigureViaDlgProc, block);
}

// ---- Configure Mouse ----------------------------------------------------------------

std::uint32_t RememberedMouseButton() { return gShownButton; }

// Both buttons share one set of controls. The block holds the page that is not on show, and the
// controls hold the newest state of the one that is.
INT_PTR CALLBACK ConfigureMouseDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    if (AdoptDialogBlock(dialog, lParam, "ConfigureMouseDlg")) ShowButton(dialog, *reinterpret_cast<MouseSettingsBlock*>(lParam));
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  auto* block = DialogBlock<MouseSettingsBlock>(dialog);
  switch (LOWORD(wParam)) {
    case kMouseSwitch:
      if (block) {
        // The order matters: store under the old button, flip between 0 and 1, then load the new
        // one. Flipping first would write the left button's settings into the right button's
        // record.
        StoreButton(dialog, *block);
        gShownButton ^= 1;
        ShowButton(dialog, *block);
      }
      return TRUE;
    case IDOK:
      if (block) StoreButton(dialog, *block);
      EndDialog(dialog, 1);
      return TRUE;
    // Pages stored by an earlier switch stay in the block here; ConfigureMouse drops them by
    // discarding its copy.
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

// Returns 1 after OK. MouseButtonWords, the action sets of the editors and the recorded change are
// updated together then; on Cancel none of them is touched.
int ConfigureMouse() {
  (void)kConfigureMouseRegistered;
  (void)kShownButtonReset;
  MouseSettingsBlock copy{1, {}};
  std::memcpy(copy.buttons, MouseButtonWords, sizeof copy.buttons);
  if (!RunDialog(FrameWindow, kConfigureMouseDialogName, &ConfigureMouseDlgProc, &copy)) return 0;
  std::memcpy(MouseButtonWords, copy.buttons, sizeof copy.buttons);
  ApplyToEditors(copy);
  RecordDesignChange();
  return 1;
}

// ---- Status Bar Units ---------------------------------------------------------------

namespace {

// Any code other than kImperialDisplayUnits is shown as metric, so one of the two buttons is
// checked from the start.
INT_PTR InitialiseUnits(HWND dialog, LPARAM lParam) {
  if (!AdoptDialogBlock(dialog, lParam, "StatusBarUnitsDlg")) return TRUE;
  const int checked = *reinterpret_cast<std::uint32_t*>(lParam) == kImperialDisplayUnits ? kUnitsImperial : kUnitsMetric;
  CheckRadioButton(dialog, kUnitsImperial, kUnitsMetric, checked);
  SetFocus(GetDlgItem(dialog, checked));
  return FALSE;  // the focus is set
}

// Writes straight into the caller's variable; with no block the dialog still ends with 1.
void AcceptUnits(HWND dialog) {
  if (auto* units = DialogBlock<std::uint32_t>(dialog))
    *units = IsDlgButtonChecked(dialog, kUnitsImperial) == BST_CHECKED ? kImperialDisplayUnits : kMetricDisplayUnits;
  EndDialog(dialog, 1);
}

}  // namespace

// The two steps supply what is particular to this dialog; the message handling around them is left
// to pl3::OkCancelDialogProc.
INT_PTR CALLBACK StatusBarUnitsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr pl3::OkCancelSteps kSteps{&InitialiseUnits, &AcceptUnits};
  return pl3::OkCancelDialogProc(kSteps, dialog, message, wParam, lParam);
}

// The pointer must stay valid while the dialog runs, because AcceptUnits stores the new code
// through it.
int StatusBarUnitsDlg(HWND owner, std::uint32_t* units) {
  (void)kStatusBarUnitsRegistered;
  return RunDialog(owner, kStatusBarUnitsDialogName, &StatusBarUnitsDlgProc, units);
}
