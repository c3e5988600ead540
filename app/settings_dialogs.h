// The small settings dialogs of the configuration menus: the automatic via
// of a board window ("CONFIGUREVIADLG"), the mouse buttons
// ("CONFIGUREMOUSEDLG") and the status bar's units ("STATUSBARUNITSDLG").
// Each edits its block only on OK and returns 1 then, 0 on Cancel; a
// procedure started without its block says "<Name> called without LParam"
// (caption "Error") and ends with 0.
#pragma once
#include <cstdint>

#include "platform/user.h"

constexpr char kConfigureViaDialogName[] = "CONFIGUREVIADLG";
constexpr char kConfigureMouseDialogName[] = "CONFIGUREMOUSEDLG";
constexpr char kStatusBarUnitsDialogName[] = "STATUSBARUNITSDLG";

// ---- Config Auto Via ----------------------------------------------------------------

constexpr int kAutoViaSizeText = 82;
constexpr int kAutoViaCheck = 65;
constexpr int kAutoViaChange = 44;
constexpr std::uint8_t kAutoViaOn = 0x1;

// A board window's two via settings: its options (bit 0: a track changing
// copper layer gets a via) and the index of the via size in the active
// window's "Vias" list.
struct AutoViaBlock {
  std::uint8_t options;
  std::uint32_t sizeIndex;
};

// The text field 82 shows for entry `index` of the active window's "Vias"
// list: "Via (20 thou hole 40 thou land)", or without a name "20 thou hole 40
// thou land"; hole and land are the entry's two values shown whole. Empty
// when there is no such entry. `text` holds `size` bytes.
void FormatAutoViaText(char* text, std::size_t size, std::uint32_t index);

INT_PTR CALLBACK ConfigureViaDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int ConfigureViaDlg(HWND owner, AutoViaBlock* block);

// ---- Configure Mouse ----------------------------------------------------------------

// One button's record: options (bit 1: the hold timer opens the menu), the
// click actions when nothing is selected, while editing and while editing a
// polygon, the hold time in milliseconds and a word the dialog keeps.
constexpr int kMouseOptions = 0;
constexpr int kMouseIdleAction = 1;
constexpr int kMouseEditingAction = 2;
constexpr int kMousePolygonAction = 3;
constexpr int kMouseHoldTime = 4;
constexpr std::uint32_t kMouseHoldTimerUsed = 0x2;
constexpr std::uint32_t kLongestHoldTime = 2000;

// The mouse settings: a leading word the dialog keeps, then the left and the
// right button.
struct MouseSettingsBlock {
  std::uint32_t word0;
  std::uint32_t buttons[2][6];
};
static_assert(sizeof(MouseSettingsBlock) == 13 * 4);

// Control ids: the button's title, the switch to the other button, the hold
// time, and the first radio button of each action group (the button of
// action a is first + a).
constexpr int kMouseTitle = 477;
constexpr int kMouseSwitch = 270;
constexpr int kMouseHoldField = 272;
constexpr int kMouseIdleGroup = 3010;
constexpr int kMouseEditingGroup = 3020;
constexpr int kMousePolygonGroup = 3030;

INT_PTR CALLBACK ConfigureMouseDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog over a copy of the program's mouse settings (the
// configuration's button words); on OK the copy is put back, the editors'
// button actions follow it and the change is recorded. 1 after OK.
int ConfigureMouse();
// The button the dialog shows first: the one shown last in this run (0 left).
std::uint32_t RememberedMouseButton();

// ---- Status Bar Units ---------------------------------------------------------------

constexpr int kUnitsImperial = 43;
constexpr int kUnitsMetric = 64;
constexpr std::uint32_t kImperialDisplayUnits = 4;
constexpr std::uint32_t kMetricDisplayUnits = 5;

// The block is the display unit code: OK stores 4 for "Imperial", else 5.
INT_PTR CALLBACK StatusBarUnitsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int StatusBarUnitsDlg(HWND owner, std::uint32_t* units);
