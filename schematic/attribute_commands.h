// The schematic's attribute commands on the symbol under a click: its own
// attributes, its package instance's, and the global pin editor of its
// package. Each works on the placed symbol (30) under the click
// (FindSymbolUnderPointer); with none there it does nothing. The picking-tool clicks
// EditSymbolInstanceAttributes, EditPackageInstanceAttributes and
// EditPackageGlobalNets are declared in edit/picking_tool_seams.h.
#pragma once

#include "platform/win_types.h"

struct ButtonRecord;
struct Tower;

// The placed symbol (30) under the click, or null. The caller releases it.
Tower* PlacedSymbolAtClick(const ButtonRecord* click);
// Dialog 1045 "Global Pin Editor" on the package of the symbol under the
// click; EditGlobalPins first refuses a package without package pins ("No
// global nets exist for this package."). Both refuse an unpackaged symbol
// ("This symbol has not been packaged yet."), mark the design changed and
// redraw after an OK.
void EditGlobalPins(HWND window, ButtonRecord* click);
void EditGlobalPinsOfSymbol(HWND window, ButtonRecord* click);
// "Edit Spice Attributes" (dialog 1218) for the gate of the symbol under the
// click, on its package instance; the same refusal for an unpackaged symbol.
// An OK marks the design changed.
void EditPackageSpiceInformation(HWND window, ButtonRecord* click);
