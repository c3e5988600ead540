// The attribute-inheritance dialog ("ATTRIBUTEINHERITDLG"): the Schematic's
// three name lists in three list boxes, the strict names (12055, control
// 3437), the names a placed symbol does not pass on (12058, 3146) and those
// a package does not pass on (12057, 3147), each with an Add button that asks
// for a name ("INHERITNAMEDLG", up to 4,096 bytes; an empty entry beeps) and
// a Delete button for the selected name. OK replaces the three lists.
#pragma once
#include "platform/user.h"

struct Tower;

constexpr int kStrictNamesList = 3437;
constexpr int kSymbolNamesList = 3146;
constexpr int kPackageNamesList = 3147;
constexpr int kAddStrictName = 3438;
constexpr int kAddSymbolName = 3148;
constexpr int kAddPackageName = 3149;
constexpr int kDeleteStrictName = 3439;
constexpr int kDeleteSymbolName = 3150;
constexpr int kDeletePackageName = 3151;
constexpr int kInheritNameEdit = 3152;
constexpr int kInheritNameSize = 4096;

// 1 when the user pressed OK (the lists were replaced), else 0.
int ShowAttributeInheritanceDialog(HWND owner, const Tower* schematic);
