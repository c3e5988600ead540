// The program's stand-in for the package side of the net check run
// (schematic/package_net_seams.h): no global nets are added and no instance
// is reported unused.
#include "schematic/package_net_seams.h"

int CheckPackageGlobalNets(HWND, SchematicNetList*, const Tower*) { return 1; }
int ReportUnusedPackages(const Tower*) { return 0; }
