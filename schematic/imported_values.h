// Look-ups of the imported netlist (the Net Hier Group 130 of a design) by a
// component's designator. GetImportedValueByDesignator, the active design's
// value of a named attribute, is declared in edit/attribute_choice.h.
#pragma once

struct Tower;

// The attribute group (289) of the design's imported symbol with the
// designator (compared exactly), or null. The caller releases it.
Tower* FindImportedSymbolAttributes(const Tower* design, const char* designator);
// The imported symbol (243) of the designator in the design's Net Hier Group,
// or in that of the schematic above a page; null when none. The caller
// releases it.
Tower* FindDesignImportedSymbol(const Tower* design, const char* designator);
