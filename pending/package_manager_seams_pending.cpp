// The program's stand-in for the package manager (schematic/package_manager_seams.h)
// until it lands: a beep, and nothing opens.
#include "schematic/package_manager_seams.h"

#include "platform/user.h"

void ShowPackageManager(HWND) { MessageBeep(0); }
