// The program's stand-ins for the workspace loading (app/ui_seams.h) and for what
// the editors ask of the component bin (edit/status_seams.h), until they land.
// The component bin does not change.
#include "app/ui_seams.h"
#include "edit/status_seams.h"
#include "platform/user.h"

void SaveListViewColumnLayouts() {}

void ComponentBinMarkPlaced(const Tower*) {}
void ComponentBinMarkUnplaced(const Tower*) {}
void ComponentBinAddSymbol(const Tower*, const Tower*, const char*) {}
