// "Edit Via" (dialog 1335): the copper layers a via spans, chosen from the
// active window's copper layers in use.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/user.h"

constexpr int kEditViaDialogId = 1335;
constexpr int kEditViaFromCombo = 3597;
constexpr int kEditViaToCombo = 3598;

// A via's span: two layer numbers, the upper layer first.
struct ViaLayerPair {
  std::uint8_t from;
  std::uint8_t to;
};
static_assert(sizeof(ViaLayerPair) == 2);

// Both combos list the copper layers in use, in layer order, each item's
// data its layer number; OK is enabled only while the From layer's number is
// below the To layer's. The block is a ViaLayerPair, written on OK.
INT_PTR CALLBACK EditViaLayersDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog on the pair; 1 after OK (the pair then changed), else 0.
int ShowEditViaDlg(HWND owner, ViaLayerPair* pair);
// The name of a layer of the active window's table ("" for none), cut to
// `size` - 1 characters.
void GetActiveLayerName(char* text, std::size_t size, std::uint8_t layer);
