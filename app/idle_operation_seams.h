// What the frame's idle-operation starter asks of the editing engine, which
// will define it; until then the program links the stand-in of
// pending/idle_operation_seams_pending.cpp and tests link fakes.
#pragma once
#include "platform/win_types.h"

// Starts an editor operation of the kind in the window when possible (the
// engine sets the edit mode); 1 on success.
int StartOperation(HWND window, int kind);
