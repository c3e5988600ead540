// What the Options menu rebuild asks of the symbol editor and the PCB
// editor: whether the design is a non-electrical symbol (its pads are not
// named) and whether the window is in its manual-placement state (the PCB
// editor's pcb/manual_placement.cpp; the selection asks it too). Defined by
// those editors; tests link their own.
#pragma once

struct Tower;
struct CurrentWindowData;

// 1 for a non-electrical symbol design.
int IsNonElectricalSymbol(const Tower* design);
// 1 while the window places symbols by hand (its symbols may be copied and
// edited as parts): a PCB window whose nets may be edited by hand ("Allow net
// editing/Manual PCB"); 0 for any other window or none.
int IsManualPlacementState(const CurrentWindowData* window);
