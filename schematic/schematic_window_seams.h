// What the schematic window's commands ask of the parts of the schematic
// editor that are not built yet: the symbol chooser and its insertion, the
// page copy, the schematic's dialogs. Each owner defines its
// functions; until it lands the program links the stand-ins of
// pending/schematic_window_seams_pending.cpp, which beep and change nothing.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

struct CurrentWindowData;
struct Tower;

// "Symbol..." (2274): the Component Bin dialog (1061) when the schematic
// holds a symbol definition that is not a net-name graphic, and the chosen
// symbol's insertion on the current page; the menu kind to set (12, or 34
// for a special-function or net-name graphic symbol), 0 when nothing began.
std::uint32_t ChooseAndInsertSchematicSymbol(HWND window, CurrentWindowData& block);
// Copies every item of the old page into the new one, leaving copied
// symbols unpackaged; 1 when copied.
int CopyPageContents(const Tower* newPage, const Tower* oldPage);
// Packages the unpackaged symbols that carry a package-name attribute.
void AutoPackageSchematicSymbols(const Tower* schematic);
// Dialogs of the schematic: "Information" ("GetSchematicInfoDlg"), 1050
// "Global Nets", 1190 "Attribute Control", the net merge list.
void ShowSchematicInformation(HWND window, const Tower* schematic);
void ShowGlobalNetsDialog(HWND window, const Tower* schematic);
void ShowAttributeControlDialog(HWND window, const Tower* schematic);
void ShowNetMergeListDialog(HWND window, const Tower* schematic);
// Run script number `index` of the script menu.
void RunListedScript(std::uint32_t index);
