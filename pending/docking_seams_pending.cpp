// The program's stand-ins for the project window (app/ui_seams.h) and for what
// the editors ask of the component bin (edit/status_seams.h), until they land.
// The component bin does not change.
#include "app/ui_seams.h"
#include "edit/status_seams.h"
#include "platform/user.h"

HWND CreateProjectWindow() {
  return CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                         nullptr, nullptr, nullptr, nullptr);
}
void ClearProjectTree() {}
void LoadWorkspace(const char*) {}
void AddContainerToProjectTree(void*) {}
void SaveListViewColumnLayouts() {}

void ComponentBinMarkPlaced(const Tower*) {}
void ComponentBinMarkUnplaced(const Tower*) {}
void ComponentBinAddSymbol(const Tower*, const Tower*, const char*) {}
