// Backspace while a track is drawn: the segment the drawn track starts on
// goes, and drawing goes on from that segment's far end on its layer.
#include "edit/key_command_seams.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/graphic_records.h"
#include "objects/undo_edits.h"
#include "objects/undo_seams.h"
#include "objects/view_seams.h"
#include "pcb/rip_up.h"
#include "store/tower.h"

void RipUpTrack(EntityRecord* record) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design || !record) return;
  LinePayload& drawn = record->as<LinePayload>();
  const pl3::Point start{drawn.x1, drawn.y1};
  ViaListEntry* vias = CollectVias(w->design);
  JoinedTrack taken;
  if (!FindJoinedTrack(w->design, start, drawn.head.layer, FindViaAt(vias, start.x, start.y) != nullptr, 0, &taken)) {
    // Nothing is joined there: the design stays as it is.
    FreeViaList(vias);
    w->UndoStep = NewUndoStepNumber();
    return;
  }
  pl3::Box box{};
  RemoveUnusedVia(w->design, vias, start.x, start.y, &box);
  drawn.x1 = taken.farEnd.x;
  drawn.y1 = taken.farEnd.y;
  drawn.head.layer = taken.layer;
  RemoveWithUndo(*w, &taken.track, 1);
  ReleaseTower(&taken.track);
  RedrawView(w->Window);
  FreeViaList(vias);
  CloseUndoStep(*w, kRipUpCaption);
  // The next segment is drawn on the layer the drawing now starts on, and
  // without a via at its start.
  w->RoutingLayer = taken.layer;
  w->LastTrackLayer = taken.layer;
  RecordDesignChange();
}
