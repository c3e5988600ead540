/*
 * Stands in for the bin pane's add and remove calls by appending one line for each to a single
 * static list, which keeps growing until a test clears it.
 */
#include "tests/schematic/component_bin_fake.h"

#include "edit/placed_symbol_parts.h"
#include "schematic/component_bin_seams.h"

namespace schematictest {

std::vector<std::string>& BinCalls() {
  static std::vector<std::string> calls;
  return calls;
}

}  // namespace schematictest

void ComponentBinAddDefinition(const Tower* definition) {
  schematictest::BinCalls().push_back("add " + PlacedChildText(definition, 214));
}
void ComponentBinRemoveDefinition(const Tower* definition) {
  schematictest::BinCalls().push_back("remove " + PlacedChildText(definition, 214));
}
