// Ending Edit Selection: the checks before an action, accept (the copies
// replace the originals) and releasing the secondary records. Cancel is in
// edit/selection_cancel.cpp, a file of its own (tests fake it), and the steps
// both take in edit/selection_ending.cpp.
#include <cstdlib>
#include <cstring>

#include "edit/engine_seams.h"
#include "edit/item_boxes.h"
#include "edit/placing_seams.h"
#include "edit/polygon_points.h"
#include "edit/ratsnest_seams.h"
#include "edit/selection.h"
#include "edit/selection_actions.h"
#include "edit/selection_boxes.h"
#include "edit/selection_ending.h"
#include "edit/selection_engine_seams.h"
#include "edit/selection_services.h"
#include "edit/window_data.h"
#include "objects/attribute_locators.h"
#include "objects/attribute_services.h"
#include "objects/editor_input.h"
#include "objects/editor_seams.h"
#include "objects/entity_copy.h"
#include "objects/frame_seams.h"
#include "objects/graphic_records.h"
#include "objects/locator_dispatch.h"
#include "objects/selection_seams.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

// Ends a selection edit, either wholly by committing every record or in part by letting secondary
// records go. AcceptSelectionArray hands the window's list to CommitSelectionEdits and redraws
// from the box it gets back. The release functions share ReleaseSecondaries, which walks the
// active window's list and spares primary records and those its predicate keeps.
// ReleaseSecondarySelections and ReleaseSecondariesButRidingNetNames also set the menus again from
// the list that is left; the other two return only the box.
bool IsPrimary(const SelectionInfo* s) { return (s->flags & kSelectionPrimary) != 0; }

}  // namespace

void AcceptSelectionArray(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  BeginSelectionEnding(window, *w);
  pl3::Box* box = CommitSelectionEdits(&w->SelectionList);
  w->SelectionList = nullptr;
  FreeSelectionBlockOrigin(*w, "AcceptSelectionArray");
  if (w->editorKind == kEditorSchematic && NetNameUpdateOption()) UpdateNetNameLocators(w->design, 0);
  ClearToolMode(window);
  // The moved symbols' old ratsnest lines go and their new ones come.
  UpdateChangedNetMembers(box);
  TakePendingFullRedraw(*w, box);
  // Tested only after the two calls that are handed the box, so that anything they change in it
  // counts here.
  if (!IsEmptySelectionBox(*box)) RedrawViewRect(window, box, 1);
  std::free(box);
  if (w->editorKind == kEditorSchematic) AutoPackageSymbols();
}

namespace {
using KeepRecord = bool (*)(const SelectionInfo*);
// A track, or a schematic's wire or bus, held by a moved symbol's pin, or a
// net name riding such a wire.
bool KeepTrack(const SelectionInfo* s) {
  const std::uint16_t type = SelectionItemType(s);
  return type == Type_Track || type == Type_Wire || type == Type_Bus || IsRidingNetName(s);
}

// A null keep releases every secondary record. The result is the union of the released boxes, or
// kSelectionEmptyBox when there is no window or nothing was released.
pl3::Box ReleaseSecondaries(KeepRecord keep) {
  pl3::Box box = kSelectionEmptyBox;
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return box;
  for (SelectionInfo* s = w->SelectionList; s;) {
    if (IsPrimary(s) || (keep && keep(s))) {
      s = s->next;
      continue;
    }
    // The release comes before the removal because it works on the record that RemoveSelectionInfo
    // frees. It may return null, and a box it does return is freed here once merged.
    if (pl3::Box* part = ApplySelectionInfo(s, kApplyRelease)) {
      UnionSelectionBox(&box, *part);
      std::free(part);
    }
    // The record is gone after this call, so the walk goes on from the returned follower instead
    // of reading s->next. Passing the address of the window's list lets the head itself be
    // removed.
    s = RemoveSelectionInfo(&w->SelectionList, s);
  }
  return box;
}
}  // namespace

pl3::Box ReleaseSecondarySelections() {
  pl3::Box box = ReleaseSecondaries(nullptr);
  // The head is read after the release, since the record that was first may have been freed.
  const SelectionInfo* list = ActiveWindowData ? ActiveWindowData->SelectionList : nullptr;
  SetSelectionAndOptionsMenus(list ? GetSelectionListMenuKind(list) : 0);
  return box;
}

pl3::Box ReleaseSecondaryNonTracks() { return ReleaseSecondaries(&KeepTrack); }

// Outside the symbol editor the answer is false for every record, so
// ReleaseSecondariesButPinLabels then releases all secondaries. The payload size is checked before
// the cast to LocatorPayload.
bool IsPinLabelRecord(const SelectionInfo* s) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kEditorSchematicSymbol || !s || IsPrimary(s)) return false;
  const Entity* e = TowerEntity(s->workingCopy);
  if (!e || e->typeCode != Type_AttributeLocator || e->payloadSize < sizeof(LocatorPayload)) return false;
  const std::uint16_t kind = reinterpret_cast<const LocatorPayload*>(EntityPayload(e))->kind;
  return kind == kLocatorPinNumber || kind == kLocatorPinName;
}

pl3::Box ReleaseSecondariesButPinLabels() { return ReleaseSecondaries(&IsPinLabelRecord); }

pl3::Box ReleaseSecondariesButRidingNetNames() {
  pl3::Box box = ReleaseSecondaries(&IsRidingNetName);
  const SelectionInfo* list = ActiveWindowData ? ActiveWindowData->SelectionList : nullptr;
  SetSelectionAndOptionsMenus(list ? GetSelectionListMenuKind(list) : 0);
  return box;
}

namespace {
void RedrawReleased(HWND window, const pl3::Box& box) {
  if (!IsEmptySelectionBox(box)) RedrawViewRect(window, &box, 1);
  // Runs even when the box is empty; the null rectangle marks the whole client area, and FALSE
  // leaves the background unerased.
  InvalidateRect(window, nullptr, FALSE);
}
}  // namespace

void ReleaseSecondarySelectionsAndRedraw(HWND window) { RedrawReleased(window, ReleaseSecondarySelections()); }
void ReleaseSecondaryNonTracksAndRedraw(HWND window) { RedrawReleased(window, ReleaseSecondaryNonTracks()); }
