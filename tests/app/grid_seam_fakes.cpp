/*
 * Stands in for the view and docking-pane services with bodies that either log the call or do
 * nothing. Redraws, toolbar updates and pane messages go into one text log in the order made, and
 * a pane message also goes into a second log with its full parameters. A registered reset hook
 * empties both logs together.
 */
#include "tests/app/grid_seam_fakes.h"

#include <cstring>

#include "edit/status_seams.h"
#include "objects/editor_seams.h"
#include "objects/view_seams.h"
#include "platform/reset_hooks.h"

namespace gridfakes {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
std::vector<PaneCall>& PaneCalls() {
  static std::vector<PaneCall> calls;
  return calls;
}

namespace {
void ResetFakes() {
  Calls().clear();
  PaneCalls().clear();
}
// Initialising this constant does the registration; the value itself is not read here.
const bool registered = pl3::RegisterGlobalReset(&ResetFakes);
}  // namespace

}  // namespace gridfakes

using gridfakes::Calls;

// The view services (objects/view_seams.h).
int IsItemAttachedToCursor() { return 0; }
void CentreViewOnPoint(void*, pl3::Point) {}
void RedrawView(void*) { Calls().push_back("redraw"); }
void RedrawViewRect(void*, const pl3::Box*, int) {}
void DoScroll(void*, std::uint32_t, std::uint32_t) {}
// No mode ghost is drawn here: the ghosts would link the whole engine.
void DrawModeGhost(void*, ModeGhost, const EntityRecord*) {}

// The docking panes (edit/status_seams.h).
LRESULT Docking_SendToPaneClient(std::uint32_t pane, UINT message, WPARAM wParam, LPARAM lParam) {
  Calls().push_back("pane " + std::to_string(pane) + " " + std::to_string(message));
  gridfakes::PaneCalls().push_back({pane, message, wParam, lParam});
  return 0;
}
void ComponentBinMarkPlaced(const Tower*) {}
void ComponentBinMarkUnplaced(const Tower*) {}
void ComponentBinAddSymbol(const Tower*, const Tower*, const char*) {}
// The name comes back unstepped, as a strdup copy that has to be released with free; null gives
// "".
char* StepFirstNameNumber(const char* text, int) { return strdup(text ? text : ""); }
void UpdateToolbarStates(std::uint32_t kind) { Calls().push_back("toolbar " + std::to_string(kind)); }
