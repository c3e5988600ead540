/*
 * Builds and stores vias and holes, refusing a position where another hole or pad has exactly the
 * same centre. Routing goes through InsertViaAtPoint, which builds a via from the window's size
 * table and layers, tests the point and stores the result as its own undo step. The placing tools
 * go through StoreViaOrHole, which stores the record already in hand. Both share IsHoleOnPad,
 * which must run before the insertion, since a stored item could otherwise match itself.
 */
#include "edit/via_insertion.h"

#include <cstring>

#include "draw/display_list.h"
#include "edit/drawn_item_accepts.h"
#include "edit/insertion.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/display_list_seams.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/pad_stacks.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

// Compares centres for equality only, so overlapping holes with different centres do not match. A
// null list counts as empty.
bool DisplayedHoleAt(const DisplayList* list, pl3::Point centre) {
  for (const DisplayNode* n = list ? list->lists[DisplayList_Holes] : nullptr; n; n = n->next) {
    const auto* item = reinterpret_cast<const HoleItem*>(n->item);
    if (item && item->record.hole.centreX == centre.x && item->record.hole.centreY == centre.y) return true;
  }
  return false;
}

// Walks the holes first and the pads only if no hole matched. Selected items are passed over, so
// an item being moved does not block its own position.
bool DesignHoleOrPadAt(const Tower* design, pl3::Point centre) {
  bool found = false;
  Tower* holes = GetChildTower(design, Type_Hole);
  while (!found && holes) {
    const Entity* e = FindNextEntity(holes);
    if (!e) break;
    if (e->payloadSize < sizeof(pl3::HoleLayout) || (e->flags & kEntitySelected)) continue;
    pl3::HoleLayout h;
    std::memcpy(&h, EntityPayload(e), sizeof h);
    found = h.centreX == centre.x && h.centreY == centre.y;
  }
  // Released here because the loop can end with the Tower still held, after a match or when no
  // entity is left.
  ReleaseTower(&holes);
  Tower* pads = found ? nullptr : GetChildTower(design, Type_PadStackInstanceHier);
  while (!found && pads) {
    const Entity* e = FindNextEntity(pads);
    if (!e) break;
    if (e->flags & kEntitySelected) continue;
    pl3::Point at{};
    found = GetPadCentre(pads, &at) && at.x == centre.x && at.y == centre.y;
  }
  ReleaseTower(&pads);
  return found;
}

}  // namespace

int IsHoleOnPad(const HolePayload* hole) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !hole) return 0;
  const pl3::Point centre{hole->hole.centreX, hole->hole.centreY};
  if (w->editorKind == kEditorPcb) return DisplayedHoleAt(static_cast<const DisplayList*>(w->Display), centre);
  return w->design && DesignHoleOrPadAt(w->design, centre);
}

const HolePayload* HoleRecordOf(const Tower* hole) {
  const Entity* e = TowerEntity(hole);
  return e && e->payloadSize >= sizeof(HolePayload) ? reinterpret_cast<const HolePayload*>(EntityPayload(e)) : nullptr;
}

std::uint16_t RoutingViaLayerFlag(std::uint32_t layer) {
  return (layer >= 1 && layer <= 32) || layer >= 38 ? 1 : 0;
}

bool MakeRoutingVia(const CurrentWindowData& w, pl3::Point point, HolePayload* via) {
  // Checked before the output is touched: on false the caller's record is left as it was.
  if (!w.sizeTable || (*w.sizeTable)[SizeKind_Vias].entries.empty()) return false;
  *via = HolePayload{};
  via->hole.head.layer = w.TopLayer;
  via->hole.head.sizeFlags = kSizeByIndex;
  via->hole.head.sizeIndex = (*w.sizeTable)[SizeKind_Vias].defaultIndex;
  via->hole.head.transform = pl3::kIdentityTransform;
  via->hole.style = w.BottomLayer;
  via->hole.flags = kHoleIsVia | kHoleQuartered;
  via->hole.centreX = point.x;
  via->hole.centreY = point.y;
  via->word68 = 1;
  // The map holds one 16-bit value per layer, so layer 33 lies 66 bytes past the table's start.
  // The values are copied as bytes into the payload.
  for (std::uint32_t layer = 0; layer < kLayerCount; ++layer) {
    const std::uint16_t v = RoutingViaLayerFlag(layer);
    std::memcpy(reinterpret_cast<std::uint8_t*>(via) + kHoleLayerTableOffset + 2 * layer, &v, sizeof v);
  }
  // Needs sizeFlags and sizeIndex already set, as they name the table entry to resolve.
  ResolveEntitySizesIn(w.sizeTable, via, Type_Hole);
  return true;
}

Tower* InsertViaAtPoint(pl3::Point point) {
  CurrentWindowData* w = ActiveWindowData;
  HolePayload via;
  // The record is uninitialised until MakeRoutingVia returns true, so nothing may read it earlier.
  if (!w || !w->design || !MakeRoutingVia(*w, point, &via)) return nullptr;
  if (IsHoleOnPad(&via)) return nullptr;
  Tower* stored = InsertEntity(w->design, sizeof via, Type_Hole, &via);
  if (!stored) return nullptr;
  // The undo entry refers to the stored entity, so it can only be recorded after the insertion; a
  // failed insertion returns above with no step closed.
  RecordUndoInsert(NodeRefOf(TowerEntity(stored)), w->UndoStep);
  CloseUndoStep(*w, "Insert Via");
  RecordDesignChange();
  PutEntityOnDisplayList(w->Display, stored);
  return stored;
}

int StoreViaOrHole(EntityRecord** pendingSlot) {
  CurrentWindowData* w = ActiveWindowData;
  EntityRecord* r = pendingSlot ? *pendingSlot : nullptr;
  // With a window but no record the tool is still finished; a record of another type stays
  // pending. Both return 0.
  if (!w || !r || r->header.recordType != Type_Hole) {
    if (w && !r) FinishAcceptedItem(static_cast<HWND>(w->Window), pendingSlot);
    return 0;
  }
  ResolveEntitySizes(r->payload, Type_Hole);
  auto& hole = r->as<HolePayload>();
  // A refusal leaves the record pending, so the user can move it and try again.
  if (!(hole.hole.head.sizeFlags & kSizeByIndex) || IsHoleOnPad(&hole)) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  Tower* stored = InsertEntityWithUndo(r, w->design);
  // Only the handle is given up; the stored item stays in the design.
  ReleaseTower(&stored);
  if (w->sizeTable) {
    // The hole is a reference into the pending record, so its flags and size index are read before
    // FinishAcceptedItem receives the slot.
    const std::uint32_t list = (hole.hole.flags & kHoleIsVia) ? SizeKind_Vias : SizeKind_Holes;
    (*w->sizeTable)[list].defaultIndex = hole.hole.head.sizeIndex;
  }
  FinishAcceptedItem(static_cast<HWND>(w->Window), pendingSlot);
  return 1;
}
