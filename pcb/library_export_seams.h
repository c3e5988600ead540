// What the board's symbol commands ask of the library editors. The program
// links library/export_all_symbols.cpp; tests link fakes.
#pragma once
#include "platform/win_types.h"

// "Export All Symbols..." (2535): every symbol definition of the window's
// design written out as a library item.
void ExportAllSymbols(HWND window);
