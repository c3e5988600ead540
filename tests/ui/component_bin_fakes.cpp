/*
 * Takes the place of the two editor functions that a drop calls, and notes the entities behind the
 * handles, so that a test can compare them whichever handle was passed.
 */
#include "tests/ui/component_bin_fakes.h"

#include "store/tower.h"
#include "ui/bin_editor_seams.h"

namespace bintest {

std::vector<DropCall>& DropCalls() {
  // One list for the whole run, so a fixture has to clear it first.
  static std::vector<DropCall> calls;
  return calls;
}
int InsertionResult = 1;

}  // namespace bintest

int PlaceComponentFromBin(HWND window, const BinPlacement* placement) {
  bintest::DropCalls().push_back({"board", window, placement && placement->designator ? placement->designator : "",
                                  placement ? TowerEntity(placement->definition) : nullptr,
                                  placement ? TowerEntity(placement->netlistRecord) : nullptr, nullptr});
  return 1;
}

int LoadAndInsertSymbol(HWND window, const Tower* page, const Tower* definition) {
  bintest::DropCalls().push_back({"schematic", window, "", TowerEntity(definition), nullptr, TowerEntity(page)});
  return bintest::InsertionResult;
}
