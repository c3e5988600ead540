// What the editing engine asks of the schematic symbol library editor before
// it accepts a moved selection: whether a selected pin would stand on another
// pin. Defined in library/stacked_pins.cpp.
#pragma once

struct SelectionInfo;
struct Tower;

// True when another pin of the pin's design, not marked selected, has an
// origin equal to this pin's.
bool PinSharesPosition(const Tower* pin);
// True when any selected item whose working copy is a pin stands on another pin.
bool SelectionHasStackedPin(const SelectionInfo* list);
