// What the editing commands (the width steps, the item key commands and the
// pin tool) ask of the application frame (app/), which lies above the
// editing engine: the Select Layer and Invalid Size dialogs, a message box,
// the program key's values and the remembered column widths. Declared here
// and defined by the frame (the message box, registry and column width
// routines are declared for the frame's own callers in app/core_utilities.h,
// app/registry_values.h and app/start_values.h); tests link the frame.
#pragma once
#include <cstddef>
#include <cstdint>

#include "objects/layer_table.h"
#include "platform/registry.h"
#include "platform/user.h"

// ---- "SELECTLAYERDLG" (app/select_layer_dialog.cpp) ----------------------------------------

// The parameter block of the layer dialogs.
struct SelectLayerBlock {
  std::uint8_t options;      // bit 0: OK needs no selected row
  std::uint8_t spare1[3];
  std::uint8_t chosenLayer;  // in: the current layer; out: the chosen one
  std::uint8_t spare5;
  std::uint16_t mode;        // the layer kind the list is limited to; 0 for any
  LayerTable table;          // the copy the dialog works on
};
static_assert(sizeof(SelectLayerBlock) == 24592);
static_assert(offsetof(SelectLayerBlock, mode) == 6);
static_assert(offsetof(SelectLayerBlock, table) == 8);

// Fills the block from the window's table; the mode word as given.
void PrepareSelectLayerBlock(SelectLayerBlock* block, const LayerTable& table, std::uint8_t current,
                             std::uint16_t mode);
// Runs the dialog; 1 on OK (the block's chosen layer set), 0 on Cancel.
int ShowSelectLayerDialog(HWND owner, SelectLayerBlock* block);

// ---- "Invalid Size", dialog 1004 (app/invalid_size_dialog.cpp) ------------------------------

// The bit of the "Flags" DWORD under "Initialisation" that stops the notice.
constexpr std::uint32_t kInvalidSizeNoticeOff = 0x1;

// The dialog's parameter block.
struct InvalidSizeBlock {
  const char* caption;
  const char* text;
  std::uint32_t flagBit;  // set in "Flags" when the check box is ticked at OK
};

// Runs the dialog over the owner.
INT_PTR ShowInvalidSizeDialog(HWND owner, const InvalidSizeBlock& block);

// ---- Message boxes, the program key and column widths ------------------------------------------

// A message box with the caller's flags; the button pressed.
int ShowMessageEx(HWND owner, const char* text, const char* caption, UINT flags);
// A 4-byte REG_DWORD of an open key, or `fallback` for anything else.
DWORD ReadRegistryDword(HKEY key, const char* name, DWORD fallback);
// Writes the remembered column widths of a list kind under "Initialisation".
void SaveColumnWidths(int listKind);
