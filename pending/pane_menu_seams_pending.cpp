// The program's stand-in for the docking panes' side of the toolbars' menu
// until the docking framework lists its panes: the "Windows" submenu stays
// empty.
#include "ui/toolbar_seams.h"

bool Docking_PaneMenuItem(int, const char**, bool*) { return false; }
void Docking_TogglePaneShown(int) {}
