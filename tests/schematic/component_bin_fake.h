// A recording fake of what the definition loading tells the Component Bin
// pane (schematic/component_bin_seams.h): "add NAME" and "remove NAME" by
// the definition's record 214.
#pragma once
#include <string>
#include <vector>

namespace schematictest {

std::vector<std::string>& BinCalls();

}  // namespace schematictest
