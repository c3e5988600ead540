// RebuildSelectionMenu (edit/engine_seams.h), in a file of its own: tests of
// the mouse road record the call instead.
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "objects/editor_input.h"
#include "objects/editor_seams.h"

// The Selection and Options menus of what the window now holds: the kind of
// its selection, or none.
void RebuildSelectionMenu(HWND) {
  const CurrentWindowData* w = ActiveWindowData;
  const SelectionInfo* list = w ? w->SelectionList : nullptr;
  SetSelectionAndOptionsMenus(list ? GetSelectionListMenuKind(list) : 0);
}
