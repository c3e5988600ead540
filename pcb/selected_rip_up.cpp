// Backspace while one end of a single selected track is dragged: the rip-up
// goes on at the segment's other end. A segment joined there is taken up by
// its end at that point instead of the held one; with none, the held segment
// is deleted and the edit ends.
#include <cstring>

#include "edit/engine_seams.h"
#include "edit/key_command_seams.h"
#include "edit/selection.h"
#include "edit/track_tools.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "objects/design_walks.h"
#include "objects/dimensioner_seams.h"
#include "objects/editor_seams.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/undo_edits.h"
#include "objects/undo_seams.h"
#include "pcb/rip_up.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

// The held segment's record as the user sees it (its working copy, else its
// stored item); false when the record is not one held track of the window.
bool ReadHeldTrack(const CurrentWindowData& w, const SelectionInfo* s, LinePayload* line) {
  if (!s || w.SelectionList != s || s->next || !TowerEntity(s->original)) return false;
  if (s->grabbedPart != kGrabFirstEnd && s->grabbedPart != kGrabSecondEnd) return false;
  for (const Tower* t : {s->workingCopy, s->original}) {
    Entity* e = TowerEntity(t);
    const std::uint8_t* p = e && e->typeCode == Type_Track ? PayloadOfAtLeast(e, sizeof(LinePayload)) : nullptr;
    if (!p) continue;
    std::memcpy(line, p, sizeof *line);
    return true;
  }
  return false;
}

void Finish(CurrentWindowData& w, ViaListEntry* vias) {
  FreeViaList(vias);
  CloseUndoStep(w, kRipUpCaption);
  RecordDesignChange();
}

}  // namespace

void RipUpSelectedTrack(SelectionInfo* selection) {
  CurrentWindowData* w = ActiveWindowData;
  LinePayload held;
  if (!w || !w->design || !ReadHeldTrack(*w, selection, &held)) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  HWND window = static_cast<HWND>(w->Window);
  const pl3::Point at = selection->grabbedPart == kGrabFirstEnd ? pl3::Point{held.x2, held.y2}
                                                                : pl3::Point{held.x1, held.y1};
  ViaListEntry* vias = CollectVias(w->design);
  JoinedTrack next;
  pl3::Box box{};
  if (FindJoinedTrack(w->design, at, held.head.layer, FindViaAt(vias, at.x, at.y) != nullptr, 1, &next)) {
    GhostCurrentMode(window);
    RemoveUnusedVia(w->design, vias, at.x, at.y, &box);
    PickUpTrackEnd(window, selection, next.track, next.end, &box);
    ReleaseTower(&next.track);
    GhostCurrentMode(window);
    Finish(*w, vias);
    return;
  }
  // The end of the run: the held segment itself goes and the edit ends.
  RemoveUnusedVia(w->design, vias, at.x, at.y, &box);
  Tower* segment = DuplicateTower(selection->original);
  CancelCurrentOperation(window, w);
  pl3::Box area{};
  if (GetBox(segment, &area)) pl3::UnionBox(&box, &area);
  RemoveWithUndo(*w, &segment, 1);
  ReleaseTower(&segment);
  RedrawViewRect(window, &box, 1);
  Finish(*w, vias);
}

void RipUpTrackAtCursor(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  Tower* track = w && w->design ? FindClosestTrack(w->Cursor.x, w->Cursor.y, 0) : nullptr;
  if (!track) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // The track alone goes, one undo step; the vias at its ends stay, as
  // other copper may still meet there.
  pl3::Box box{};
  GetBox(track, &box);
  RemoveWithUndo(*w, &track, 1);
  ReleaseTower(&track);
  RedrawViewRect(window, &box, 1);
  CloseUndoStep(*w, kRipUpCaption);
  RecordDesignChange();
}
