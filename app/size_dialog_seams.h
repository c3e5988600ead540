// The size configuration sheet, which the dialogs layer (ui/) builds, as the
// application layer reaches it: the "Configure Sizes" button of the Invalid
// Size notice opens it; and the size chooser that "Config Auto Via" opens.
// Defined in ui/size_dialogs.cpp.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

// Runs the "Configure Sizes" sheet on the active window's size table; 0 and
// nothing shown for an editor kind without size lists.
int ShowConfigureSizesDialog(HWND frame);
// "Select Size" over the active window's list of that size kind, *index
// selected when shown: 1 with the chosen entry's index in *index, 0 when
// cancelled or without a size table.
int ShowSelectSizeDialog(HWND owner, std::uint32_t kind, std::uint32_t* index);
