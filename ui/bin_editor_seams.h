// What the Component Bin pane (ui/component_bin.cpp) asks of the editors it
// serves. The PCB editor answers the first three (pcb/bin_placement.cpp,
// pcb/definition_usage.cpp, pcb/netlist_fields.cpp), the schematic editor the
// last (schematic/symbol_loading.cpp, declared there too); the bin's tests
// answer the first and the last with recording fakes
// (tests/ui/component_bin_fakes.cpp).
#pragma once
#include "platform/win_types.h"

struct Tower;

// A netlist component dropped from the bin on a board: its designator, the
// Symbol Definition its netlist record maps it to, and that netlist record
// (the Imported Symbol, 243).
struct BinPlacement {
  const char* designator;
  const Tower* definition;
  const Tower* netlistRecord;
};
// Places the component in the PCB window: the definition follows the cursor
// under the component's designator until a click puts it down; 1 when placing
// began.
int PlaceComponentFromBin(HWND window, const BinPlacement* placement);
// 1 when a placed symbol of the design carries that designator, else 0.
int IsDesignatorPlaced(const Tower* design, const char* designator);
// A new heap copy (std::free) of a component's field: "DESIGNATOR", "VALUE",
// "NAME"; "" when absent.
char* GetImportedSymbolField(const Tower* importedSymbol, const char* name);
// Builds a placed symbol of the definition on the page and begins its
// insertion at the cursor (edit mode 70); 1 when it began.
int LoadAndInsertSymbol(HWND window, const Tower* page, const Tower* definition);
