// The commits of single records: one click of the track tool, and the
// store of a finished single-record item.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "draw/ghost_seams.h"
#include "edit/engine_seams.h"
#include "geometry/assist_corner.h"
#include "edit/insertion.h"
#include "edit/plane_update_seams.h"
#include "edit/window_data.h"
#include "objects/command_workers.h"
#include "objects/design_walks.h"
#include "objects/display_list_seams.h"
#include "objects/editor_seams.h"
#include "objects/graphic_boxes.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/item_sides.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "objects/view_seams.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

// Drops the two low bits of a record's state, so states that differ only there count as one kind:
// 0x05 and 0x06 both give 0x04.
constexpr std::uint8_t kStoredKindBits = 0xFC;
// The mode that moves a new item without replacing one.
constexpr std::uint8_t kModeMoveNewItem = 17;

// The stored type the track tool boxes a record as.
std::uint16_t TrackBoxType(std::uint8_t state) {
  // Thermal breaks, linked cuts, star earth tracks and board outlines also take the default and
  // are boxed as plain tracks; only the two slots have a box type of their own.
  switch (state & kStoredKindBits) {
    case kStatePlatedSlot: return Type_PlatedSlot;
    case kStateNonPlatedSlot: return Type_NonPlatedSlot;
    default: return Type_Track;
  }
}

// The kinds that get past the zero-length beep in AcceptTrackSegment. InsertLineSegment still
// stores no leg of zero length for them.
bool IsListedVariant(std::uint8_t kindBits) {
  switch (kindBits) {
    case kStateThermalBreak: case kStateLinkedCut: case kStateStarEarth: case kStateBoardOutline:
    case kStatePlatedSlot: case kStateNonPlatedSlot:
      return true;
    default:
      return false;
  }
}

// Allocated with calloc: an empty box of zeros that must be given back with free, not delete. Null
// when memory runs out.
pl3::Box* NewBox() { return static_cast<pl3::Box*>(std::calloc(1, sizeof(pl3::Box))); }

// The subtraction runs in 64 bits, so a large `by` cannot wrap before the clamp. With `by` 250,
// xmin 100 becomes 0 rather than -150, and xmax 1000 becomes 1250.
void Grow(pl3::Box& box, std::int64_t by) {
  box.xmin = static_cast<std::int32_t>(std::max<std::int64_t>(0, box.xmin - by));
  box.ymin = static_cast<std::int32_t>(std::max<std::int64_t>(0, box.ymin - by));
  box.xmax = static_cast<std::int32_t>(box.xmax + by);
  box.ymax = static_cast<std::int32_t>(box.ymax + by);
}

bool IsCopper(const CurrentWindowData& w, std::uint8_t layer) {
  return (w.layerTable.layers[layer].flags & kLayerCopperBit) != 0;
}


// The via at a track's layer change, when the window places one there.
void PlaceJointVia(CurrentWindowData& w, const LinePayload& line, pl3::Box& box) {
  // The record's start is the joint with the previous leg. A via needs an earlier committed leg,
  // automatic vias switched on, a real change of layer, copper on both sides and no via there yet.
  const bool wanted = (w.ViewFlags & kViewTrackCommitted) && w.AutoVia && w.LastTrackLayer != w.RoutingLayer &&
                      IsCopper(w, w.LastTrackLayer) && IsCopper(w, w.RoutingLayer) &&
                      !ViaExistsAt(line.x1, line.y1);
  const std::uint32_t count = w.sizeTable ? (*w.sizeTable)[SizeKind_Vias].count() : 0;
  // Without via sizes there is no via to place.
  if (!wanted || count == 0) return;
  // A current size beyond the table falls back to the last entry: index 7 with 4 sizes gives 3.
  // The test for zero above keeps count - 1 from wrapping.
  const std::uint32_t index = std::min(w.CurrentViaSize, count - 1);
  Tower* via = InsertViaAt(w.design, line.x1, line.y1, index);
  if (!via) return;
  RecordUndoInsert(NodeRefOf(TowerEntity(via)), w.UndoStep);
  ReleaseTower(&via);
  // The caller's box is widened in place, so the area it reports takes in the via as well as the
  // track.
  Grow(box, (*w.sizeTable)[SizeKind_Vias].entries[index].value2);
}

// Commits the leg from the record's start to `to`; 1 when one was stored.
int InsertLeg(EntityRecord* record, pl3::Point to) {
  // Works on a copy because the record must keep its end at the cursor; only the stored leg stops
  // at `to`.
  auto leg = std::make_unique<EntityRecord>(*record);
  auto& l = leg->as<LinePayload>();
  l.x2 = to.x;
  l.y2 = to.y;
  return InsertLineSegment(leg.get());
}

void MoveStartTo(LinePayload& l, pl3::Point p) {
  l.x1 = p.x;
  l.y1 = p.y;
}

// The first leg to the corner the ghost showed; the record goes on from there.
void CommitOrthogonal(EntityRecord* record, std::uint8_t assist) {
  auto& l = record->as<LinePayload>();
  pl3::Point corner{};
  // Without a corner nothing is stored and the start stays. Otherwise only the leg up to the
  // corner is stored, and the stretch from there to the click stays in the record as the next leg.
  if (!pl3::AssistCorner({l.x1, l.y1}, {l.x2, l.y2}, assist, record->header.headerLayer, &corner)) return;
  InsertLeg(record, corner);
  MoveStartTo(l, corner);
}

void Commit45(EntityRecord* record, std::uint8_t assist) {
  auto& l = record->as<LinePayload>();
  pl3::Point corner{};
  if (!pl3::AssistCorner({l.x1, l.y1}, {l.x2, l.y2}, assist, record->header.headerLayer, &corner)) return;
  // InsertLeg gives 0 when the corner falls on the start point. The whole segment is then stored
  // in one piece and the start moves to its end.
  if (InsertLeg(record, corner)) {
    MoveStartTo(l, corner);
  } else if (InsertLineSegment(record)) {
    MoveStartTo(l, {l.x2, l.y2});
  } else {
    MessageBeep(MB_ICONEXCLAMATION);
  }
  // Flips bit 1 while AcceptTrackSegment flips bit 0 afterwards, so a value of 0 leaves the click
  // as 3 and the next diagonal click brings it back to 0.
  record->header.headerLayer ^= 2;
}

std::int64_t UnitFactor(std::uint8_t units) {
  switch (units) {
    case 1: return 36576000;
    case 2: return 1440000;
    case 3: return 14400000;
    default: return 36576;
  }
}

}  // namespace

int InsertLineSegment(EntityRecord* record) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !record) return 0;
  const auto& l = record->as<LinePayload>();
  // Commit45 relies on this 0 to tell that the corner gave no leg.
  if (l.x1 == l.x2 && l.y1 == l.y2) return 0;
  // Stored with the change notice: a PCB window lists the track at once.
  Tower* stored = InsertEntityWithUndo(record, w->design);
  ReleaseTower(&stored);
  return 1;
}

// Handles one click of the track tool. The record is neither deleted nor cleared from the slot:
// its start moves on and it serves as the next leg. The returned box comes from NewBox and passes
// to the caller; null means that nothing was stored.
pl3::Box* AcceptTrackSegment(EntityRecord** slot) {
  CurrentWindowData* w = ActiveWindowData;
  EntityRecord* record = slot ? *slot : nullptr;
  if (!w || !record) return nullptr;
  auto copy = std::make_unique<EntityRecord>(*record);
  auto& line = record->as<LinePayload>();
  const std::uint8_t kindBits = record->header.state & kStoredKindBits;
  // Taken before the commits below, which move the start point.
  const bool diagonal = line.x1 != line.x2 && line.y1 != line.y2;
  if (!IsListedVariant(kindBits) && line.x1 == line.x2 && line.y1 == line.y2) {
    MessageBeep(MB_ICONEXCLAMATION);
    return nullptr;
  }
  pl3::Box* box = NewBox();
  if (!box) return nullptr;
  GetGraphicBox(copy->payload, TrackBoxType(record->header.state), box);
  // A vertical segment sets 0 and a horizontal one 1, while a diagonal keeps the value left by the
  // click before. The flip further down then makes the next corner start from the other value.
  if (line.x1 == line.x2)
    record->header.headerLayer = 0;
  else if (line.y1 == line.y2)
    record->header.headerLayer = 1;
  // The via must come first: it compares LastTrackLayer with RoutingLayer, and the assignment
  // below makes them equal. On a first leg the committed flag is still clear, so no via is placed.
  if (w->editorKind == kEditorPcb && kindBits == 0) {
    PlaceJointVia(*w, line, *box);
    w->ViewFlags |= kViewTrackCommitted;
    w->LastTrackLayer = w->RoutingLayer;
  }
  if (diagonal && w->AngleAssist == 1) {
    CommitOrthogonal(record, w->AngleAssist);
  } else if (diagonal && w->AngleAssist >= 2) {
    Commit45(record, w->AngleAssist);
  } else {
    InsertLineSegment(record);
    MoveStartTo(line, {line.x2, line.y2});
  }
  record->header.headerLayer ^= 1;
  const QuasiTrackSettings quasi = GetQuasiTrackSettings();
  // Widened before the plane update so that the planes see the larger area. A gap of 2 with unit
  // code 2 adds 2880000 on each side.
  if (quasi.enabled) Grow(*box, static_cast<std::int64_t>(quasi.gap * static_cast<double>(UnitFactor(quasi.units))));
  if (w->editorKind == kEditorPcb) UpdatePlanesAfterTrack(record->head().layer, box);
  return box;
}

// Stores a finished item and ends the mode. A refused record returns 0 with the slot, the edit
// mode and the selection untouched, so the user can carry on with it.
int AcceptGraphicRecord(HWND window, EntityRecord** slot) {
  CurrentWindowData* w = ActiveWindowData;
  EntityRecord* record = slot ? *slot : nullptr;
  if (!w || !record) return 0;
  const std::uint16_t type = StoredCodeOfRecord(*record);
  switch (type) {
    case Type_Track: case Type_ThermalBreak: case Type_RoutedLine: case Type_StarEarthTrack:
    case Type_BoardOutlineLine: case Type_PlatedSlot: case Type_NonPlatedSlot: {
      const auto& l = record->as<LinePayload>();
      if (l.x1 == l.x2 && l.y1 == l.y2) {
        MessageBeep(0);
        return 0;
      }
      break;
    }
    case Type_Circle:
      if (record->as<CirclePayload>().size == 0) {
        MessageBeep(0);
        return 0;
      }
      break;
    case Type_Hole:
      if (record->as<HolePayload>().hole.size1 == 0) {
        MessageBeep(0);
        return 0;
      }
      break;
    default:
      break;
  }
  // In the other modes a selected item is replaced by the new one. Four payload bytes, 8 to 11,
  // carry over and must be read before the old entity is deleted; the display list likewise lets
  // go of it first.
  if (w->EditMode != kModeMoveNewItem && w->Selection) {
    std::memcpy(record->payload + 8, TowerPayload(w->Selection) + 8, 4);
    if (w->Display) RemoveFromDisplayList(w->Display, w->Selection);
    DeleteEntity(w->Selection);
    ReleaseTower(&w->Selection);
  }
  Tower* stored = StoreGraphicRecord(w->design, record, 1);
  // Stays all zeros when the store gave no Tower; otherwise it is measured from the stored
  // payload, not from the record.
  pl3::Box box{};
  if (stored) GetGraphicBox(TowerPayload(stored), type, &box);
  ReleaseTower(&stored);
  RecordDesignChange();
  RedrawViewRect(window, &box, 1);
  // The record must have been made with new. The slot is cleared right after, so the caller is not
  // left with a dangling pointer.
  delete record;
  *slot = nullptr;
  SetEditCursor(0);
  w->EditMode = 0;
  w->SubMode = 0;
  UpdateStatusBar(window);
  SetSelectionAndOptionsMenus(0);
  return 1;
}
