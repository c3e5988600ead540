// What the schematic window's commands ask of the other parts of the
// schematic editor: the symbol chooser and its insertion, the page copy, the
// schematic's dialogs. Each owner defines its functions; tests link fakes.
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
// Dialogs of the schematic: 1050 "Global Nets", the net merge list.
void ShowGlobalNetsDialog(HWND window, const Tower* schematic);
void ShowNetMergeListDialog(HWND window, const Tower* schematic);
// Run script number `index` of the script menu.
void RunListedScript(std::uint32_t index);
