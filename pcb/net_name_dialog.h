// Rename Net: dialog 1201 "Edit Net Name" over a copy of a net's name, and
// the rename itself carried into the imported symbols and the pad items.
#pragma once
#include <cstdint>

#include "platform/dialogs.h"

struct Tower;

constexpr int kEditNetNameDialogId = 1201;
constexpr int kNetNameFieldId = 3109;
// The longest name the dialog takes, in bytes.
constexpr int kNetNameLimit = 255;

// What the dialog edits: the name (changed in place on OK) and the netlist
// whose other nets' names it must not take.
struct NetNameEdit {
  char name[kNetNameLimit + 1];
  const Tower* netlist;
  const Tower* net;
};

// The dialog procedure: OK with the same text or Cancel ends with 0
// (unchanged); an empty text beeps and stays; a name another net has shows
// "That net name is already used" and selects the text again; any other text
// is stored and ends the dialog with IDOK.
INT_PTR CALLBACK EditNetNameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Renames the active design's net of that id through the dialog: its Net
// Name, the net names of its imported nodes and the names its pad items
// show; redraws the pads and marks the design changed. 1 when renamed.
int RenameNet(std::uint32_t netId);
