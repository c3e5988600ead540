// Dialog 1153 "Auto Thermal Break": the prong angles, the minimum angle and
// number of prongs, the prong width and the nets to place thermal breaks on.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "drc/net_names.h"
#include "edit/status_bar.h"
#include "edit/window_data.h"
#include "objects/size_table.h"
#include "pcb/thermal_breaks.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/user.h"

namespace {

// Shows the thermal settings and the nets with planes, and writes them back on Run. The caller's
// block travels in as the dialog parameter and is kept in the window's user data, where the
// command handler finds it again. Opening ticks the buttons from a checked copy of the settings,
// adjusts which are enabled, then fills the width and net lists. Until Run the choices live only
// in the controls, so leaving any other way needs no undo.
enum : int {
  kAcceptable15 = 3326,
  kAcceptable45 = 3327,
  kAcceptable90 = 3328,
  kPreferred15 = 3329,
  kPreferred45 = 3330,
  kPreferred90 = 3331,
  kMinimum45 = 3332,
  kMinimum60 = 3333,
  kMinimum75 = 3334,
  kMinimum90 = 3335,
  kProngs2 = 3336,
  kProngs3 = 3337,
  kProngs4 = 3338,
  kWidthCombo = 3342,
  kNetList = 281,
  kRun = 3343,
};

constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
// WS_GROUP on the first button starts a new radio group. Without it, ticking a button would also
// clear the ticks of the group before it.
constexpr DWORD kFirstRadio = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
const DialogControl kControls[] = {
    {"BUTTON", -1, "Acceptable prong angles", 6, 4, 110, 50, BS_GROUPBOX},
    {"BUTTON", kAcceptable15, "15 \xB0", 12, 15, 60, 10, kFirstRadio},
    {"BUTTON", kAcceptable45, "45 \xB0", 12, 27, 60, 10, kRadio},
    {"BUTTON", kAcceptable90, "90 \xB0", 12, 39, 60, 10, kRadio},
    {"BUTTON", -1, "Preferred prong angles", 122, 4, 110, 50, BS_GROUPBOX},
    {"BUTTON", kPreferred15, "15 \xB0", 128, 15, 60, 10, kFirstRadio},
    {"BUTTON", kPreferred45, "45 \xB0", 128, 27, 60, 10, kRadio},
    {"BUTTON", kPreferred90, "90 \xB0", 128, 39, 60, 10, kRadio},
    {"BUTTON", -1, "Minimum angle between prongs", 6, 58, 110, 62, BS_GROUPBOX},
    {"BUTTON", kMinimum45, "45 \xB0", 12, 69, 60, 10, kFirstRadio},
    {"BUTTON", kMinimum60, "60 \xB0", 12, 81, 60, 10, kRadio},
    {"BUTTON", kMinimum75, "75 \xB0", 12, 93, 60, 10, kRadio},
    {"BUTTON", kMinimum90, "90 \xB0", 12, 105, 60, 10, kRadio},
    {"BUTTON", -1, "Minimum number of prongs", 122, 58, 110, 50, BS_GROUPBOX},
    {"BUTTON", kProngs2, "2", 128, 69, 40, 10, kFirstRadio},
    {"BUTTON", kProngs3, "3", 128, 81, 40, 10, kRadio},
    {"BUTTON", kProngs4, "4", 128, 93, 40, 10, kRadio},
    {"STATIC", -1, "Prong width", 6, 126, 60, 10, SS_LEFT},
    {"COMBOBOX", kWidthCombo, "", 6, 137, 226, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP},
    {"STATIC", -1, "Nets", 240, 4, 60, 10, SS_LEFT},
    {"LISTBOX", kNetList, "", 240, 15, 110, 140,
     LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP},
    {"BUTTON", kRun, "Run", 116, 162, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", IDCANCEL, "Cancel", 190, 162, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
const DialogTemplate kTemplate{nullptr, kAutoThermalDialogId, "Auto Thermal Break", 0, 0, 356, 182,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kControls};
// Registered during static initialisation, so the template can be found by its id before the
// dialog is first opened.
const bool kRegistered = pl3::RegisterDialogTemplate(&kTemplate);

// A radio group: its buttons and the setting value of each.
struct RadioChoice {
  int id;
  // Steps of 15 degrees for the three angle groups, a plain count for the prongs.
  std::uint32_t value;
};
constexpr RadioChoice kAcceptable[] = {{kAcceptable15, 1}, {kAcceptable45, 3}, {kAcceptable90, 6}};
constexpr RadioChoice kPreferred[] = {{kPreferred15, 1}, {kPreferred45, 3}, {kPreferred90, 6}};
// For example 60 degrees is stored as 4, since 4 x 15 = 60.
constexpr RadioChoice kMinimum[] = {{kMinimum45, 3}, {kMinimum60, 4}, {kMinimum75, 5}, {kMinimum90, 6}};
constexpr RadioChoice kProngs[] = {{kProngs2, 2}, {kProngs3, 3}, {kProngs4, 4}};

template <std::size_t N>
void CheckValue(HWND dialog, const RadioChoice (&group)[N], std::uint32_t value) {
  // Every button is set, because CheckDlgButton does not clear the others of its group. A value
  // the group lacks leaves none ticked.
  for (const RadioChoice& c : group) CheckDlgButton(dialog, c.id, c.value == value ? BST_CHECKED : BST_UNCHECKED);
}

// The value of the ticked button, or the fallback when none is ticked.
template <std::size_t N>
std::uint32_t CheckedValue(HWND dialog, const RadioChoice (&group)[N], std::uint32_t fallback) {
  for (const RadioChoice& c : group)
    if (IsDlgButtonChecked(dialog, c.id) == BST_CHECKED) return c.value;
  return fallback;
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

ThermalDialogBlock* BlockOf(HWND dialog) {
  // Null until WM_INITDIALOG has stored the block, so the command handler tests it before running.
  return reinterpret_cast<ThermalDialogBlock*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// "name (value unit)", or "value unit" for an entry without a name; line
// sizes are kept halved.
std::string WidthText(const SizeEntry& entry) {
  char value[48];
  // Doubled in 64 bits and then capped: a stored 1,200,000,000 would become 2,400,000,000, past
  // the 32-bit range, and is formatted as 2,147,483,647.
  FormatSizeValue(value, static_cast<std::int32_t>(std::min<std::int64_t>(2 * std::int64_t{entry.value1}, 0x7FFFFFFF)),
                  entry.unit);
  // A unit code of 4 or more shows no unit text instead of reading past the names.
  const char* unit = entry.unit < 4 ? SizeUnitNames[entry.unit] : "";
  // The search stops at the field's size, so a name that fills it without a closing zero is still
  // read correctly.
  const std::string name(entry.name, std::find(entry.name, entry.name + kSizeNameSize, '\0'));
  char text[160];
  if (name.empty())
    std::snprintf(text, sizeof text, "%s %s", value, unit);
  else
    std::snprintf(text, sizeof text, "%s (%s %s)", name.c_str(), value, unit);
  return text;
}

void FillWidths(HWND dialog, const ThermalDialogBlock& block) {
  HWND combo = GetDlgItem(dialog, kWidthCombo);
  const SizeTable* table = block.window ? block.window->sizeTable : nullptr;
  if (!table) return;
  const SizeList& lines = (*table)[SizeKind_Lines];
  for (std::uint32_t i = 0; i < lines.count(); ++i) {
    const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WidthText(lines.entries[i]).c_str()));
    // The item carries its index in the size table, which is what Run stores. A failed add returns
    // a negative value and is left without data.
    if (at >= 0) SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
  }
  // An index past the list (a board from a file) shows the first size.
  const std::uint32_t stored = block.settings->widthIndex;
  // With 5 sizes, a stored index of 7 selects entry 0. With an empty list nothing gets selected,
  // and Run then leaves the stored index alone.
  SendMessageA(combo, CB_SETCURSEL, stored < lines.count() ? stored : 0, 0);
}

void FillNets(HWND dialog, const ThermalDialogBlock& block) {
  HWND list = GetDlgItem(dialog, kNetList);
  for (std::uint32_t net = 1; net <= block.netCount && net < block.nets.size(); ++net) {
    // Nets without a plane are left out, so list positions differ from net ids; the id goes along
    // as item data.
    if (!block.nets[net].hasPlane) continue;
    const char* name = GetNetNameFromId(net);
    const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name ? name : ""));
    if (at < 0) continue;
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(net));
    // Each listed net starts selected, so running at once covers all of them.
    SendMessageA(list, LB_SETSEL, TRUE, at);
  }
}

INT_PTR Initialise(HWND dialog, LPARAM parameter) {
  auto* block = reinterpret_cast<ThermalDialogBlock*>(parameter);
  if (!block || !block->settings) {
    MessageBox(dialog, "AutoThermalDlgProc called without LParam", "Error", MB_OK);
    // Ending with 0 looks like Cancel to the caller, so no run follows.
    EndDialog(dialog, 0);
    return TRUE;
  }
  SetWindowLongPtrA(dialog, DWLP_USER, parameter);
  // The checked values are a copy; merely opening the dialog does not correct the stored record.
  const ThermalSettings s = CheckedThermalSettings(*block->settings);
  CheckValue(dialog, kAcceptable, s.acceptableStep);
  CheckValue(dialog, kPreferred, s.preferredStep);
  CheckValue(dialog, kMinimum, s.minimumAngle);
  CheckValue(dialog, kProngs, s.minimumProngs);
  // Must follow the ticks above, which it reads and may change: a stored acceptable 90 with
  // preferred 45 is shown as preferred 90.
  UpdateThermalDialogEnables(dialog);
  FillWidths(dialog, *block);
  FillNets(dialog, *block);
  return TRUE;
}

// Writes straight into the stored settings record through the block, then marks the nets and
// closes. Disabled buttons are read like enabled ones, so the ticks forced by the enabling rules
// are what gets stored.
void Run(HWND dialog, ThermalDialogBlock& block) {
  const ThermalSettings& d = kDefaultThermalSettings;
  ThermalSettings& s = *block.settings;
  s.acceptableStep = CheckedValue(dialog, kAcceptable, d.acceptableStep);
  s.preferredStep = CheckedValue(dialog, kPreferred, d.preferredStep);
  s.minimumAngle = CheckedValue(dialog, kMinimum, d.minimumAngle);
  s.minimumProngs = CheckedValue(dialog, kProngs, d.minimumProngs);
  HWND combo = GetDlgItem(dialog, kWidthCombo);
  const LRESULT width = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // No selection gives a negative position, and the earlier width index stays.
  if (width >= 0) s.widthIndex = static_cast<std::uint32_t>(SendMessageA(combo, CB_GETITEMDATA, width, 0));
  HWND list = GetDlgItem(dialog, kNetList);
  // Cleared first, so that only nets selected in the list now remain marked.
  for (ThermalNetChoice& c : block.nets) c.selected = 0;
  const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // LB_GETSEL gives a positive value for a selected row, 0 for an unselected one and a negative
    // one on error.
    if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
    const auto net = static_cast<std::uint32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    if (net < block.nets.size()) block.nets[net].selected = 1;
  }
  // Ends with IDOK even when no net is selected.
  EndDialog(dialog, IDOK);
}

}  // namespace

// Brings the preferred and minimum groups in line with the ticked acceptable angle. Earlier ticks
// are not remembered: going from acceptable 15 to 90 and then to 45 leaves both groups at 90,
// though the other choices are enabled again. With no acceptable button ticked it behaves as for
// 45.
void UpdateThermalDialogEnables(HWND dialog) {
  const bool any = Checked(dialog, kAcceptable15);
  const bool only90 = !any && Checked(dialog, kAcceptable90);
  if (only90) {
    CheckValue(dialog, kPreferred, 6);
    CheckValue(dialog, kMinimum, 6);
  } else if (!any && Checked(dialog, kPreferred15)) {
    // Moved before the button is disabled below, or a disabled choice would stay ticked and be
    // stored by Run.
    CheckValue(dialog, kPreferred, 3);
  }
  Enable(dialog, kPreferred15, any);
  Enable(dialog, kPreferred45, !only90);
  Enable(dialog, kPreferred90, true);
  // The 90 degree button stays enabled in every case, as it is the one ticked when the rest are
  // disabled.
  for (const RadioChoice& c : kMinimum) Enable(dialog, c.id, !only90 || c.id == kMinimum90);
}

INT_PTR CALLBACK AutoThermalDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)kRegistered;
  switch (message) {
    case WM_INITDIALOG:
      return Initialise(dialog, lParam);
    case WM_COMMAND: {
      ThermalDialogBlock* block = BlockOf(dialog);
      switch (LOWORD(wParam)) {
        // Only the acceptable group affects the other buttons; clicks in the other groups need no
        // handling, as auto radio buttons move their own tick.
        case kAcceptable15: case kAcceptable45: case kAcceptable90:
          UpdateThermalDialogEnables(dialog);
          return TRUE;
        // IDOK is taken like the Run button, whose own id is different.
        case kRun: case IDOK:
          if (block) Run(dialog, *block);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    }
    // Closing the window gives the same 0 as Cancel, which the caller tells apart from IDOK.
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}
