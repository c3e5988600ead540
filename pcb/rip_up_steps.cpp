// The steps both rip-ups share: the design's vias, the track joined at a
// point, the clean-up of a via left without purpose, and taking up the end
// of the next segment of a selected run.
#include <cstdlib>
#include <cstring>

#include "draw/grids.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "objects/dimensioner_seams.h"
#include "objects/editor_seams.h"
#include "objects/engine_item_seams.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/undo_edits.h"
#include "objects/undo_seams.h"
#include "objects/view_seams.h"
#include "pcb/rip_up.h"
#include "store/tower.h"

namespace {

// The track's record when the stored payload holds one, else false.
bool ReadTrack(const Entity* e, LinePayload* line) {
  const std::uint8_t* p = PayloadOfAtLeast(const_cast<Entity*>(e), sizeof(LinePayload));
  if (!p) return false;
  std::memcpy(line, p, sizeof *line);
  return true;
}

bool IsWorkingCopy(const Entity* e) { return (e->flags & kEntityWorkingCopy) != 0; }

// A Tower standing on the entity the search has just found.
Tower* PositionedCopy(const Tower* search) {
  Tower* copy = DuplicateTower(search);
  LastLevel(copy).flags = kLevelLast | kLevelPositioned;
  MarkTowerPathPositioned(copy);
  return copy;
}

void WriteEnd(LinePayload* line, std::uint16_t end, pl3::Point at) {
  if (end == kGrabFirstEnd) {
    line->x1 = at.x;
    line->y1 = at.y;
  } else {
    line->x2 = at.x;
    line->y2 = at.y;
  }
}

// Where the user holds the selected track: its held end as the drag has put
// it; else the cursor, snapped as the drag snaps it.
pl3::Point HeldPoint(const CurrentWindowData& w, const SelectionInfo& s) {
  LinePayload line;
  if (ReadTrack(TowerEntity(s.workingCopy), &line))
    return s.grabbedPart == kGrabFirstEnd ? pl3::Point{line.x1, line.y1} : pl3::Point{line.x2, line.y2};
  pl3::Point at = w.Cursor;
  if (IsItemAttachedToCursor())
    SnapPointFine(&at);
  else
    SnapPoint(&at);
  return at;
}

}  // namespace

ViaListEntry* CollectVias(const Tower* design) {
  ViaListEntry* head = nullptr;
  ViaListEntry** tail = &head;
  Tower* holes = design ? GetChildTower(design, Type_Hole) : nullptr;
  while (holes) {
    Entity* e = FindNextEntity(holes);
    if (!e) break;
    const std::uint8_t* p = PayloadOfAtLeast(e, sizeof(pl3::HoleLayout));
    if (!p) continue;
    pl3::HoleLayout hole;
    std::memcpy(&hole, p, sizeof hole);
    if (!(hole.flags & kHoleIsVia)) continue;
    *tail = new ViaListEntry{hole.centreX, hole.centreY, e, nullptr};
    tail = &(*tail)->next;
  }
  ReleaseTower(&holes);
  return head;
}

void FreeViaList(ViaListEntry* list) {
  while (list) {
    ViaListEntry* next = list->next;
    delete list;
    list = next;
  }
}

ViaListEntry* FindViaAt(ViaListEntry* list, std::int32_t x, std::int32_t y) {
  for (ViaListEntry* v = list; v; v = v->next)
    if (v->x == x && v->y == y && v->via) return v;
  return nullptr;
}

std::uint32_t CountTrackEndsAt(const Tower* design, std::int32_t x, std::int32_t y) {
  std::uint32_t ends = 0;
  Tower* tracks = design ? GetChildTower(design, Type_Track) : nullptr;
  while (tracks) {
    const Entity* e = FindNextEntity(tracks);
    if (!e) break;
    LinePayload line;
    if (IsWorkingCopy(e) || !ReadTrack(e, &line)) continue;
    ends += (line.x1 == x && line.y1 == y) + (line.x2 == x && line.y2 == y);
  }
  ReleaseTower(&tracks);
  return ends;
}

int FindJoinedTrack(const Tower* design, pl3::Point at, std::uint8_t layer, int viaAtPoint, int skipSelected,
                    JoinedTrack* found) {
  Tower* tracks = design ? GetChildTower(design, Type_Track) : nullptr;
  int result = 0;
  while (tracks && !result) {
    const Entity* e = FindNextEntity(tracks);
    if (!e) break;
    LinePayload line;
    if (IsWorkingCopy(e) || !ReadTrack(e, &line)) continue;
    if (skipSelected && (e->flags & kEntitySelected)) continue;
    if (line.head.layer != layer && !viaAtPoint) continue;
    const bool first = line.x1 == at.x && line.y1 == at.y;
    const bool second = line.x2 == at.x && line.y2 == at.y;
    if (!first && !second) continue;
    found->track = PositionedCopy(tracks);
    found->end = first ? kGrabFirstEnd : kGrabSecondEnd;
    found->layer = line.head.layer;
    found->farEnd = first ? pl3::Point{line.x2, line.y2} : pl3::Point{line.x1, line.y1};
    result = 1;
  }
  ReleaseTower(&tracks);
  return result;
}

void RemoveUnusedVia(const Tower* design, ViaListEntry* vias, std::int32_t x, std::int32_t y, pl3::Box* box) {
  *box = {x, y, x, y};
  ViaListEntry* via = FindViaAt(vias, x, y);
  const CurrentWindowData* w = ActiveWindowData;
  if (!via || !w || CountTrackEndsAt(design, x, y) >= kViaKeptAtEnds) return;
  Tower* doomed = EntityToTower(design, via->via, -1);
  pl3::Box area{};
  if (GetBox(doomed, &area)) pl3::UnionBox(box, &area);
  RemoveWithUndo(*w, &doomed, 1);
  ReleaseTower(&doomed);
  via->via = nullptr;
}

void PickUpTrackEnd(HWND view, SelectionInfo* selection, const Tower* track, std::uint16_t end, pl3::Box* box) {
  CurrentWindowData* w = ActiveWindowData;
  LinePayload line;
  if (!w || !selection || !TowerEntity(track) || !ReadTrack(TowerEntity(track), &line)) return;
  const pl3::Point at = HeldPoint(*w, *selection);
  pl3::Box area{};
  if (GetBox(track, &area)) pl3::UnionBox(box, &area);

  // The held segment goes, as Delete Selection takes it: its removal
  // recorded, then its working copy and original deleted.
  if (Tower* entry = RecordUndoRemove(selection->original, w->UndoStep)) FreeTower(entry);
  if (pl3::Box* gone = ApplySelectionInfo(selection, kApplyDelete)) {
    pl3::UnionBox(box, gone);
    std::free(gone);
  }
  RemoveSelectionInfo(&w->SelectionList, selection);

  // The next segment's end takes the held end's place and follows the mouse
  // from there: its working copy holds the end there, its stored record
  // keeps the joint until the edit is accepted. A track carries no pins, so
  // no moving points of the ratsnest come with it.
  const pl3::Point joint = end == kGrabFirstEnd ? pl3::Point{line.x1, line.y1} : pl3::Point{line.x2, line.y2};
  SelectionInfo* held = AddGraphicToSelection(&w->SelectionList, track, end, &pl3::kIdentityTransform, at.x, at.y);
  if (held) {
    held->flags |= kSelectionPrimary;
    if (std::uint8_t* copy = PayloadOfAtLeast(TowerEntity(held->workingCopy), sizeof(LinePayload))) {
      LinePayload moved;
      std::memcpy(&moved, copy, sizeof moved);
      WriteEnd(&moved, end, at);
      std::memcpy(copy, &moved, sizeof moved);
    }
    w->RoutingLayer = line.head.layer;
  }
  // Moves go on from the block origin as they did; Revert takes the end back to the joint.
  if (!w->OriginalBlockOrigin) w->OriginalBlockOrigin = static_cast<pl3::Point*>(std::malloc(sizeof(pl3::Point)));
  if (w->OriginalBlockOrigin)
    *w->OriginalBlockOrigin = {w->BlockOrigin.x + (joint.x - at.x), w->BlockOrigin.y + (joint.y - at.y)};
  pl3::ExtendBoxByPoint(box, at.x, at.y);
  RedrawViewRect(view, box, 1);
}
