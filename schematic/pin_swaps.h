// Pin swaps of packaged symbols: the "Swap Multiple Pins" grid of a package
// instance (dialog 1157, opened by ShowSwapPinsDialog of
// schematic/pin_swap_seams.h), the single-pin swap click, the pre-route edit
// of a pin whose number is an expression ("1,2=3"), and the net name a
// net-name locator shows at a point of a page.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/types.h"
#include "platform/user.h"

struct Tower;

constexpr int kSwapPinsDialogId = 1157;
constexpr int kSwapPinsGrid = 281;
constexpr int kSwapPinsOk = 3357;
constexpr int kPreRoutesDialogId = 1167;
constexpr int kPreRoutesEdit = 3177;
constexpr std::size_t kPreRoutesTextSize = 1024;

// The grid's columns.
constexpr int kOldPinColumn = 0;
constexpr int kNewPinColumn = 1;

// One pin row of the swap grid: its group (one per gate function with two or
// more pins), its grid row and the instance's placed pin (33) carrying the
// row's number (held; released with the list).
struct PinSwapRow {
  std::uint32_t group;
  std::uint32_t row;
  Tower* pin;
};
struct PinSwapRows {
  std::vector<PinSwapRow> rows;
  PinSwapRows() = default;
  PinSwapRows(const PinSwapRows&) = delete;
  PinSwapRows& operator=(const PinSwapRows&) = delete;
  ~PinSwapRows();
};

// Fills grid 281 of the dialog for the package instance: columns "Old Pin
// Number" (fixed) and "New Pin Number" (text), the title "Swap Multiple Pins
// On <designator>", and for each gate the instance carries, each function
// that two or more of the gate's placed pins share, a fixed heading row
// (Gate "g", Function "f") and one row per pin, numbers in natural order.
// 1 when at least one row was made, else 0.
int FillPinSwapGrid(HWND dialog, const Tower* packageInstance, PinSwapRows* result);

// The dialog procedure of 1157 (parameter: the package instance). OK checks
// that in every group each old number is some row's new number (else
// "Unreferenced pin", the dialog stays), then writes the new numbers.
INT_PTR CALLBACK SwapPinsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Swaps the number of the symbol's pin with another pin of the same gate and
// function of its package: at once with one candidate, through a pop-up of
// the candidates with several; none (or an unpackaged symbol) does nothing.
// 1 when numbers were swapped (the view is then redrawn).
int SwapPinNumber(HWND view, const Tower* symbol, const char* pinNumber);

// The single-pin swap click at a world point of the active window's page: the
// nearest pin within kNearestPinLimit is swapped; a miss beeps (exclamation),
// a swap is silent. 1 when swapped.
int SwapPinAtClick(HWND view, pl3::Point point);

// The pre-route edit at a pin: a pin number holding "," or "=" opens dialog
// 1167 "Modify Pre-Routes", whose text replaces it on every symbol of the
// package instance on every page; any other number is refused with "You
// cannot modify pre-routes of single (named) pins". No pin there: nothing.
// 1 when a new text was applied.
int ModifyPreRoutesAt(HWND view, pl3::Point point);

// The net name at a point of a page (or of anything under a page): the wires,
// pins and labels at the point and those joined to them by wires; the one
// name found, "Conflict!" when different names meet, "None" with none (and
// off a page). A heap text, the caller frees it.
char* FindLocatorNetName(const Tower* design, std::int32_t x, std::int32_t y);
