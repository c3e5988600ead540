// Package checks of net building and the page copy: the package pins on
// global nets that the schematic does not list, the package instances no
// symbol uses, and "Copy Page"'s copy of a page's items.
#pragma once
#include <cstdint>

#include "platform/win_types.h"
#include "schematic/package_net_seams.h"

struct SchematicNetList;
struct Tower;

// 1 when a placed symbol on a page of the current schematic links to the
// instance.
int IsPackageInstanceUsed(const Tower* instance);
