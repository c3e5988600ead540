// What the frame's via options ask of the via dialogs: "Edit Via" (1335),
// the first and last layer of a via. Until the via dialogs land the program
// links a refusing stand-in (pending/via_span_seams_pending.cpp).
#pragma once
#include <cstdint>

#include "platform/win_types.h"

// Runs "Edit Via" on the pair {first layer, last layer}; 1 on OK with the
// pair written, 0 on Cancel with the pair untouched.
int ShowEditViaDlg(HWND owner, std::uint8_t* pair);
