// The docking panes' side of the toolbars' menu: its "Windows" submenu lists
// every generic pane in creation order, checked while the pane is shown, and
// choosing one closes a shown pane or brings a hidden one back floating; a
// floating pane sent behind the frame by a new document comes forward.
#include "ui/docking_panes.h"
#include "ui/toolbar_seams.h"

namespace {

DockingPane* PaneAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= Docking.panes.size()) return nullptr;
  return Docking.panes[static_cast<std::size_t>(index)];
}

}  // namespace

bool Docking_PaneMenuItem(int index, const char** caption, bool* shown) {
  const DockingPane* pane = PaneAt(index);
  if (!pane) return false;
  if (caption) *caption = pane->caption ? pane->caption : "";
  if (shown) *shown = pane->state != kPaneHidden;
  return true;
}

void Docking_TogglePaneShown(int index) {
  DockingPane* pane = PaneAt(index);
  if (!pane) return;
  // A pane sent behind the frame (it may be wholly hidden there) comes
  // forward at the first choice; a pane kept on top is closed.
  if (pane->state == kPaneHidden)
    Docking_ShowPaneFloating(pane);
  else if (!Docking_BringFloatingPaneForward(pane))
    Docking_ClosePane(pane);
}
