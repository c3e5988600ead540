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
