// The schematic's draw mode while the box search walks a page (4 while a
// box is searched, 0 after) and its draw state: the mode that was in force
// when the current search began. A search started while another is under
// way (a hit test from inside a page's drawing) sees the outer search's 4
// and leaves the page's extra items (junctions and the like) to the outer
// one, which draws them once; a search on its own sees 0 and draws them.
// Ending a search puts the outer search's mode back.
#include <cstddef>
#include <cstdint>

#include "edit/box_walk_seams.h"
#include "platform/reset_hooks.h"

namespace {

constexpr std::size_t kDepth = 8;  // deeper searches share the last slot
std::uint32_t g_mode = 0;
std::uint32_t g_outer[kDepth] = {};
std::size_t g_depth = 0;

[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset([] {
  g_mode = 0;
  g_depth = 0;
});

std::size_t Slot(std::size_t depth) { return depth < kDepth ? depth : kDepth - 1; }

}  // namespace

void SetSchematicDrawMode(std::uint32_t mode) {
  if (mode != 0) {
    g_outer[Slot(g_depth)] = g_mode;
    ++g_depth;
    g_mode = mode;
  } else if (g_depth > 0) {
    --g_depth;
    g_mode = g_outer[Slot(g_depth)];
  } else {
    g_mode = 0;
  }
}

std::uint32_t SchematicDrawState() { return g_depth > 0 ? g_outer[Slot(g_depth - 1)] : g_mode; }
