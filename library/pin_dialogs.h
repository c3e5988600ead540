// The dialogs over a schematic symbol's pins and function table, and the
// start of a pin's placement. The symbol window opens them (Edit Pin Table,
// Edit Function Table) with the edit mode at 89 while they run; the command
// table's "tools.openfunctioneditor" reaches the function table through
// OpenFunctionEditor (app/command_seams.h), and the Insert Pin dialog places
// its pin through PlacePinAtCursor (edit/insert_pin_seams.h).
#pragma once
#include <cstdint>

#include "edit/stacked_pin_seams.h"
#include "geometry/types.h"
#include "platform/user.h"

struct Tower;

// ---- Pin Editor (dialog 192) and Add New Pins (dialog 1053) --------------------------

constexpr int kPinEditorDialogId = 192;
constexpr int kPinEditorGrid = 3128;
constexpr int kPinEditorOk = 407;
constexpr int kPinEditorCancel = 408;
constexpr int kPinEditorApply = 480;
constexpr int kPinEditorAddPins = 406;
constexpr int kPinEditorDeletePin = 410;
// The grid's columns.
constexpr int kPinFunctionColumn = 0;
constexpr int kPinGroupColumn = 1;
constexpr int kPinNameColumn = 2;
constexpr int kPinPlacedColumn = 3;
// The remembered widths of the grid's columns.
constexpr int kPinEditorColumnSet = 30008;

constexpr int kAddPinsDialogId = 1053;
constexpr int kAddPinsCount = 3163;

// The Pin Editor over the design's pins: -1 after OK or closing, 0 after
// Cancel, 1 when a pin placement was begun from it (the window is then in
// edit mode 51).
int RunPinEditor(HWND owner, const Tower* design);
// "Add New Pins": the number typed, 0 when cancelled or not a number.
int AskNumberOfPins(HWND owner);

// ---- Function Table Editor (dialog 190), Edit Function Name (1170), New Function (1171) --

constexpr int kFunctionTableDialogId = 190;
constexpr int kFunctionList = 387;
constexpr int kFunctionNew = 3159;
constexpr int kFunctionEdit = 3177;
constexpr int kFunctionDelete = 471;
constexpr int kFunctionImport = 3117;
constexpr int kFunctionExport = 3118;
constexpr int kFunctionClose = 3044;

constexpr int kEditFunctionDialogId = 1170;
constexpr int kNewFunctionDialogId = 1171;
constexpr int kFunctionPrevious = 3389;
constexpr int kFunctionNewName = 3390;
constexpr int kFunctionAdd = 391;

// The Function Table Editor over the design (its table made when missing);
// 1 when it closes with the table's functions changed, 0 when they are as
// they were (only looked at, or the table just made empty).
int RunFunctionTableEditor(HWND owner, const Tower* design);
// The "in use" colour of a function that a pin carries, in the list.
constexpr std::uint32_t kFunctionInUseColour = 0x000000C0;  // dark red (COLORREF)

// ---- Pin placement ------------------------------------------------------

// Starts placing an unplaced pin of the active window at the point (fine
// snapped): its Origin added there, a copy of its Tower as the window's
// temporary entity, edit mode 51 and the origin ghost drawn. 0 when the pin
// already has an origin (or there is no active window), else 1.
int BeginPinPlacement(HWND window, const pl3::Point* point, const Tower* pin);
// The click put the pin down at its origin: the design is marked changed, the
// view redrawn and the pin labelled by the auto-label settings (AutoLabelPin).
void AcceptPinPlacement(HWND window, const Tower* pin);
// Hands the engine the placement's handlers (PinPlacement): when the
// schematic symbol window's class is registered.
void InstallPinPlacementHandlers();
// PinSharesPosition and SelectionHasStackedPin: edit/stacked_pin_seams.h.
