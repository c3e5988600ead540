// What the net check run asks of the package side of the schematic: the
// global nets the packages' pins carry and the package instances no symbol
// uses (defined in schematic/schematic_net_commands.cpp; the run's tests
// answer them themselves).
#pragma once
#include <cstdint>

#include "platform/win_types.h"

struct Tower;
struct SchematicNetList;

// For every package pin on a global net other than "@NC": an undefined net
// gives its report line and log line (kind 5, flags 1) and the result 0; a
// defined one gets the pin (with the instance's designator) as a member of
// that net of the list. 1 when every net was defined.
int CheckPackageGlobalNets(HWND report, SchematicNetList* list, const Tower* schematic);
// Logs "Package \"%s\" is unused." (kind 5) for every instance without a
// gate in use; returns how many.
std::uint32_t ReportUnusedPackages(const Tower* schematic);
