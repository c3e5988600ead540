// The program's stand-ins for the package manager and package update (schematic/package_manager_seams.h)
// until it lands: a beep, and nothing opens.
#include "schematic/package_manager_seams.h"

#include "platform/user.h"

void ShowPackageManager(HWND) { MessageBeep(0); }
void UpdatePackageCommand(HWND) { MessageBeep(0); }
