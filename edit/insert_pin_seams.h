// What the pin tool's click (and the frame's Insert Pin command) calls in the
// schematic symbol library editor, which lies above the editing engine and
// the frame. The dialog is the frame's (app/insert_pin_dialog.cpp); placing a
// pin belongs to the library editor, whose stand-in is
// pending/insert_pin_seams_pending.cpp until it lands. Tests link fakes.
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
