// What the pin tool's click (and the frame's Insert Pin command) calls in the
// schematic symbol library editor, which lies above the editing engine and
// the frame. The dialog is the frame's (app/insert_pin_dialog.cpp); placing a
// pin belongs to the library editor (library/pin_placement*.cpp). Tests link
// fakes.
#pragma once
#include "geometry/types.h"
#include "platform/win_types.h"

struct Tower;

// Whether the symbol has a pin that is not placed yet.
int HasUnplacedPins(const Tower* symbol);
// Runs the "Insert Pin" dialog (1041) over the symbol's unplaced pins and
// returns its result.
int RunInsertPinDialog(HWND owner, const Tower* symbol);
// Places the schematic library pin at the cursor of the window; 1 on success.
int PlacePinAtCursor(HWND window, const pl3::Point* cursor, const Tower* pin);

// The new pin on the cursor (edit mode 51, the pin's Tower in the window's
// TemporaryEntity). The library editor fills the table when the placement
// begins, so that the engine links nothing of it; an empty slot is passed
// over (no ghost, and the click leaves the pin's origin as it stands).
struct PinPlacementHandlers {
  // Draws the square at the pin's origin in XOR; drawing it again erases it.
  void (*ghost)(HDC dc, const Tower* pin) = nullptr;
  // The cursor moved: the square goes, the origin moves to the cursor
  // (fine-snapped) and the square is drawn there.
  void (*move)(HDC dc, const Tower* pin, pl3::Point cursor) = nullptr;
  // The click put the pin down at its origin.
  void (*accept)(HWND window, const Tower* pin) = nullptr;
};
// The one table (edit/pin_placing.cpp).
extern PinPlacementHandlers PinPlacement;
