// Package checks of net building and the page copy: the package pins on
// global nets that the schematic does not list, the package instances no
// symbol uses, and "Copy Page"'s copy of a page's items.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

struct SchematicNetList;
struct Tower;

// For every package pin on a global net other than "@NC": an undefined net
// gives its report line and log line (kind 5, flags 1) and the result 0; a
// defined one gets the pin (with the instance's designator) as a member of
// that net of the list. 1 when every net was defined.
int CheckPackageGlobalNets(HWND report, SchematicNetList* list, const Tower* schematic);
// 1 when a placed symbol on a page of the current schematic links to the
// instance.
int IsPackageInstanceUsed(const Tower* instance);
// Logs "Package \"%s\" is unused." (kind 5) for every instance without a
// gate in use; returns how many.
std::uint32_t ReportUnusedPackages(const Tower* schematic);
