// The pin and function table dialogs that the schematic symbol window opens
// (Edit Pin Table 2026, Edit Function Table 470), defined with the dialogs
// themselves (library/pin_dialogs.h); until they land the program links
// pending/pin_dialog_seams_pending.cpp.
#pragma once
#include "platform/win_types.h"

struct Tower;

// The Pin Editor over the design's pins: -1 after OK or closing, 0 after
// Cancel, 1 when a pin placement was begun from it (edit mode 51).
int RunPinEditor(HWND owner, const Tower* design);
// The Function Table Editor over the design; 1 when it closes.
int RunFunctionTableEditor(HWND owner, const Tower* design);
