// Whether a locator of a plain kind names itself in its ghost while the
// selection is edited (edit mode 39): only when it is the one item moved.
// A block of many items is ghosted without a kind name on each of its
// locators, which would hide the block under its own labels. Kept in a file
// of its own so that tests answering for it link their own; the primary
// records are counted here, as the list's flags say, because the file of
// CountSelections would bring the selection engine into every program that
// ghosts a locator.
#include "edit/window_data.h"
#include "objects/attribute_locators.h"

int EditSelectionTestPasses() {
  const CurrentWindowData* w = ActiveWindowData;
  int primaries = 0;
  for (const SelectionInfo* s = w ? w->SelectionList : nullptr; s && primaries < 2; s = s->next)
    if (s->flags & kSelectionPrimary) ++primaries;
  return primaries == 1 ? 1 : 0;
}
