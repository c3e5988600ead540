// The attributes the netlist gives a placed symbol's component.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct Tower;

// The attributes (name, value) the netlist gives the component of a placed
// symbol's designator that the symbol does not carry itself (names compared
// without regard to case), each name once, in the netlist's order.
std::vector<std::pair<std::string, std::string>> NetlistAttributesNotOn(const Tower* instance);
// Undo or Redo puts the placed symbol `coming` in the place of `leaving`:
// each attribute of the netlist's component of its designator whose value
// the step changed on the symbol takes the value `coming` carries (names
// compared without regard to case), so that the component agrees with the
// symbol as it did after the edit and before it. A value the symbol does not
// carry, or carries unchanged, leaves the component alone. Anything but a
// board's placed symbol is passed over.
void ImportedSymbolFollowsReplay(const Tower* leaving, const Tower* coming);
