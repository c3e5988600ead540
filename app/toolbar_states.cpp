// The frame's call for new toolbar button states reaches the toolbars once
// they exist; before that (and in programs without them) it does nothing.
#include "app/ui_seams.h"

namespace {
void (*gToolbarStates)(std::uint32_t kind) = nullptr;
}  // namespace

void SetToolbarStatesHandler(void (*handler)(std::uint32_t kind)) { gToolbarStates = handler; }

void UpdateToolbarStates(std::uint32_t kind) {
  if (gToolbarStates) gToolbarStates(kind);
}
