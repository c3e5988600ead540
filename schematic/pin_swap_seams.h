// The "Swap Pins" dialog (1157) that the package manager's "Multiple Pin
// Swap..." opens for one package instance. Its owner is the pin-swap code
// (schematic/pin_swaps.cpp).
#pragma once
#include "platform/win_types.h"

struct Tower;

// Runs dialog 1157 over the owner for the package instance; the dialog's
// result (IDOK after swaps were made, 0 when nothing could be swapped).
int ShowSwapPinsDialog(HWND owner, const Tower* packageInstance);
