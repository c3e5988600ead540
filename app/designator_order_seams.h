// The order of designator names that the symbol dialogs share, defined with
// the board's symbol definitions (pcb/definition_usage.cpp) and reached by the
// frame's dialogs through this declaration.
#pragma once

// Orders names by their text part in byte order, then by the value of their
// trailing decimal number ("R2" before "R10"); <0, 0 or >0.
int CompareDesignatorNames(const char* a, const char* b);
