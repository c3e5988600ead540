// What the selection asks of the code built above and beside it: the ghost
// copies of selected symbols and pads (the insertion array's), the
// schematic's packaging, and the size and colour choosers of the Options menu (defined in ui/).
// Declared here, defined by their owners (edit/instance_ghosts.cpp,
// schematic/auto_package_seam.cpp, ui/selection_choices.cpp); tests link
// recording fakes.
#pragma once
#include <cstdint>

#include "geometry/types.h"
#include "platform/win_types.h"

struct Tower;
struct SelectionInfo;

// ---- The insertion array ----------------------------------------------------
// The ghost copy of a symbol instance, schematic symbol or pad stack through
// which its selection ghost is drawn (a new Tower), or null; its Offset from
// the window's block origin is the point the instance is placed at (a
// schematic symbol's, the selection record's grab point). Defined with the
// insertion array (edit/instance_ghosts.cpp).
Tower* BuildInstanceGhost(const Tower* instance, const SelectionInfo* selection);
// Deletes a ghost copy and clears the variable.
void FreeInstanceGhost(Tower** ghost);
// XOR-draws the record's instance ghost (its copyInstanceInfo) at the point.
void GhostInstanceSelection(HDC dc, const SelectionInfo* record, pl3::Point at);

// The PCB editor's manual-placement state is objects/options_menu_seams.h.

// ---- The schematic editor ---------------------------------------------------
// Packages the unpackaged symbols of the active schematic.
void AutoPackageSymbols();

// ---- The choosers of the Options menu's Set Size and Set Colour ---------------
// "Select Size" over the list of the size kind, preset with *index: 1 with
// the chosen entry in *index, 0 when cancelled (ui/selection_choices.cpp).
int ChooseSelectionSize(HWND owner, std::uint32_t kind, std::uint32_t* index);
// "Select Colour" preset with *index: 1 with the chosen entry, 0 when cancelled.
int ChooseSelectionColour(HWND owner, std::uint32_t* index);

// ---- Settings -------------------------------------------------------------------
// The number of primary items from which a delete asks first (setting 10307, 0 never).
extern std::uint32_t DeleteConfirmCount;
