// A recording stand-in for the insertion of a dropped schematic symbol
// (schematic/schematic_window_seams.h), linked by the schematic window tests
// in place of the program's insertion.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace schematictest {

struct DroppedSymbolCall {
  void* window;
  std::uint32_t definition;  // the node reference of the definition handed over
  int dontReloadChildren;    // children its record 242 still had
  int result;
};
// The calls so far, and what the next calls answer (1: an insertion began).
std::vector<DroppedSymbolCall>& DroppedSymbolCalls();
int& DroppedSymbolAnswer();

}  // namespace schematictest
