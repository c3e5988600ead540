// What the net check run asks of the package side of the schematic: the
// global nets the packages' pins carry and the package instances no symbol
// uses. Until their owner lands the program's stand-in is
// pending/package_net_seams_pending.cpp.
#pragma once
#include "platform/win_types.h"

struct Tower;
struct SchematicNetList;

// Adds every package pin's global net to the list; reports a name missing
// from the schematic's global-net list. 1 when every name was defined.
int CheckPackageGlobalNets(HWND report, SchematicNetList* list, const Tower* schematic);
// Logs one line per package instance that no symbol uses; returns how many.
int ReportUnusedPackages(const Tower* schematic);
