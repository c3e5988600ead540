// Dialog 1054 "Bill Of Materials": chooses and orders the fields a bill of
// materials exports, kept in the schematic's 11030 list of 11031 {position,
// name} records.
#pragma once
#include "platform/win_types.h"

struct Tower;

constexpr int kBomFieldsDialogId = 1054;
constexpr int kBomOutputList = 3166;
constexpr int kBomAvailableList = 3167;
constexpr int kBomAddButton = 3168;
constexpr int kBomRemoveButton = 3169;
constexpr int kBomRemoveAllButton = 3170;
constexpr int kBomAddAllButton = 3171;

// Runs the dialog on the schematic: 1 after "Export..." (the list written
// anew), 0 after Cancel or close (nothing written). A null schematic offers
// DESIGNATOR and VALUE alone and keeps no choice.
int ChooseBomFields(HWND owner, const Tower* schematic);
