// Whether a locator of a plain kind names itself in its ghost while the
// selection is edited (edit mode 39): only when it is the one item moved.
// A block of many items is ghosted without a kind name on each of its
// locators, which would hide the block under its own labels. Kept in a file
// of its own so that tests answering for it link their own.
#include "edit/window_data.h"
#include "objects/attribute_locators.h"
#include "objects/selection_seams.h"

int EditSelectionTestPasses() {
  const CurrentWindowData* w = ActiveWindowData;
  return w && CountSelections(w->SelectionList, 1) == 1 ? 1 : 0;
}
