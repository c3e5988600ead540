// Dialog 1050 "Global Nets": the names of the schematic's global nets (its
// 11017 list of 11018 texts), which net building joins across pages. OK
// writes the list box back in its order; Cancel writes nothing.
#pragma once
#include "platform/win_types.h"

struct Tower;

constexpr int kGlobalNetListDialogId = 1050;
constexpr int kGlobalNetNewDialogId = 1051;
constexpr int kGlobalNetListBox = 3158;
constexpr int kGlobalNetNewButton = 3159;
constexpr int kGlobalNetDeleteButton = 471;
constexpr int kGlobalNetNameEdit = 3109;

// Runs the dialog on the schematic; 1 after OK, 0 after Cancel or close.
int EditGlobalNetList(HWND owner, const Tower* schematic);
