// A board's netlist from bytes: the stream of a board (its Net Hier Group,
// symbol definitions and placed symbols) is opened in a headless PCB window,
// its ratsnest is rebuilt, every placed symbol's pads are mapped from the
// netlist and every net found in it is highlighted by its id, then the window
// is closed. Nets and sub
// nets missing their records, Sub Net lists that run past their payload or
// name nodes above their count, pads naming nets that do not exist and
// copper joining several nets must neither crash nor be read past. Seeds:
// the committed corpus and the boards written by netlist_fuzz_seeds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "edit/placing_seams.h"
#include "edit/window_data.h"
#include "fuzz/pcb/board_stream_window.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/net_highlight.h"
#include "pcb/ratsnest.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

constexpr std::size_t kLargestInput = 1 << 18;
// Bounds the work of one input.
constexpr std::size_t kMostNets = 64;
constexpr std::size_t kMostInstances = 64;

// The instances and the net ids of the design, bounded.
std::vector<Tower*> Instances(const Tower* design) {
  std::vector<Tower*> found;
  Tower* t = GetChildTower(design, Type_SymbolInstance);
  while (t && found.size() < kMostInstances && FindNextEntity(t)) {
    LastLevel(t).flags |= kLevelPositioned;
    found.push_back(DuplicateTower(t));
  }
  ReleaseTower(&t);
  return found;
}

std::vector<std::uint32_t> NetIds(const Tower* design) {
  std::vector<std::uint32_t> ids;
  Tower* nets = GetAllNetsTower(design);
  while (nets && ids.size() < kMostNets && FindNextEntity(nets)) {
    LastLevel(nets).flags |= kLevelPositioned;
    if (const std::uint8_t* info = ChildPayloadOfAtLeast(nets, Type_NetInfo, 4)) ids.push_back(ReadU32(info, 0));
  }
  ReleaseTower(&nets);
  return ids;
}

void Exercise(HWND window) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  RebuildNetMembers();
  for (Tower* instance : Instances(w->design)) {
    AddSymbolNetMapping(w->design, instance);
    ReleaseTower(&instance);
  }
  for (std::uint32_t id : NetIds(w->design)) HighlightNetById(id);
  ClearHighlights(window);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) return -1;
  OpenBoardStreamInWindow(data, size, &Exercise);
  return 0;
}
