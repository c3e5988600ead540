// The attribute edits of a packaged symbol and of its package instance that
// the frame's commands make (app/frame_operation_seams.h), in a file of its
// own: the frame's tests fake them. One value per part: whichever of the two
// is edited, the other takes what changed, as one undo step.
#include <string>
#include <utility>
#include <vector>

#include "app/attribute_dialogs.h"
#include "app/frame_operation_seams.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/undo_seams.h"
#include "platform/text_case.h"
#include "schematic/package_attributes.h"
#include "schematic/package_values.h"
#include "store/tower.h"

void PackageTakesSymbolEdit(const Tower* package, const Tower* before, const Tower* symbol) {
  if (PackageTakesSymbolChanges(package, before, symbol))
    SymbolsTakePackageValues(package, {before, symbol}, FollowMode::Record);
}

int EditPackageAttributesWithUndo(HWND owner, const Tower* package, const char* caption) {
  if (!TowerEntity(package)) return 0;
  const auto was = ReadUserAttributes(package);
  // The instance's attributes as they were, kept beside it until the dialog
  // answers: an OK makes them what Undo gives back, the instance keeping its
  // node (the symbols link to it), its own attributes among them ("NAME"
  // too, which no symbol carries).
  Tower* before = KeepAttributesForUndo(package);
  const bool changed = ShowEditAttributesDialog(owner, package, caption) != 0;
  CurrentWindowData* w = ActiveWindowData;
  bool recorded = false;
  if (changed && before && w) {
    Tower* entry = RecordUndoAttributesEdited(before, NodeRefOf(TowerEntity(package)), w->UndoStep);
    recorded = entry != nullptr;
    ReleaseTower(&entry);
  }
  if (before) DeleteEntity(before);
  ReleaseTower(&before);
  if (!changed) return 0;
  RecordDesignChange();
  // The names the dialog took away go from the symbols too.
  std::vector<std::string> removed;
  const auto now = ReadUserAttributes(package);
  for (const auto& [name, value] : was) {
    bool kept = false;
    for (const auto& [other, otherValue] : now) kept = kept || pl3::EqualsNoCase(name, other);
    if (!kept && IsAttributeInheritable(package, name.c_str())) removed.push_back(name);
  }
  // Each symbol of the instance inherits its attributes; those of the page
  // shown are recorded first, so that Undo gives the old values back to the
  // symbols and, through them, to the instance.
  const int followed = SymbolsTakePackageValues(package, {}, FollowMode::Record, removed);
  if (w && (recorded || followed > 0)) CloseUndoStep(*w, "Edit package attributes");
  return 1;
}
