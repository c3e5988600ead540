// Highlight Net and Highlight Destination at the cursor, by what the board
// window is doing: idle, drawing a track, or dragging an end of one selected
// track. A file of its own, since the frame's tests answer this call
// themselves.
#include <cstring>
#include <vector>

#include "app/frame_hub_seams.h"
#include "draw/display_list.h"
#include "edit/edit_modes.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/display_list_seams.h"
#include "objects/editor_input.h"
#include "objects/item_sides.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/net_highlight.h"
#include "platform/mdi.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

// Edit Selection's grabbed end: sub-mode 1 drags the first end, 2 the second.
constexpr std::uint8_t kDraggingFirstEnd = 1;
constexpr std::uint8_t kDraggingSecondEnd = 2;


// The display items of the entity, over the list's kind lists.
std::vector<DisplayItem*> ItemsOf(DisplayList* list, const Tower* entity) {
  std::vector<DisplayItem*> items;
  const Entity* target = TowerEntity(entity);
  for (int k = 0; list && target && k < kDisplayListCount; ++k) {
    for (DisplayNode* n = list->lists[k]; n; n = n->next) {
      if (n->item && TowerEntity(n->item->entity) == target) items.push_back(n->item);
    }
  }
  return items;
}

// Highlights from an entity stored for the moment: it is shown on the list,
// taken as the picked copper, then taken off the list and deleted.
int HighlightFromTemporary(HWND window, CurrentWindowData& w, Tower* stored, int wholeNet) {
  if (!stored) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  PutEntityOnDisplayList(w.Display, stored);
  std::vector<DisplayItem*> items = ItemsOf(static_cast<DisplayList*>(w.Display), stored);
  if (items.size() > 1) items.erase(items.begin() + 1, items.end());  // the first alone
  const int changed = HighlightNetFromItem(window, items, wholeNet);
  RemoveFromDisplayList(w.Display, stored);
  DeleteEntity(stored);
  ReleaseTower(&stored);
  return changed;
}

// A zero-length track at the dragged end of the one selected track, stored
// in the design; null when the selection is not one track.
Tower* StoreDraggedEnd(const CurrentWindowData& w) {
  const SelectionInfo* only = w.SelectionList;
  if (!only || only->next || (w.SubMode != kDraggingFirstEnd && w.SubMode != kDraggingSecondEnd)) return nullptr;
  const Tower* track = SelectionItem(*only);
  const Entity* e = TowerEntity(track);
  const std::uint8_t* payload = e && e->typeCode == Type_Track ? PayloadOfAtLeast(const_cast<Entity*>(e), sizeof(pl3::TrackLayout)) : nullptr;
  if (!payload) return nullptr;
  pl3::TrackLayout end;
  std::memcpy(&end, payload, sizeof end);
  if (w.SubMode == kDraggingFirstEnd) {
    end.x2 = end.x1;
    end.y2 = end.y1;
  } else {
    end.x1 = end.x2;
    end.y1 = end.y2;
  }
  return InsertEntity(w.design, sizeof end, Type_Track, &end);
}

}  // namespace

int HighlightNetAtCursor(HWND window, int wholeNet) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return 0;
  int changed = 0;
  switch (w->EditMode) {
    case Mode_Idle:
      return HighlightNetUnderCursor(window, wholeNet);
    case Mode_AddNewTrack:
    case Mode_ContinueTrack:
      if (!w->PendingRecord) return 0;
      changed = HighlightFromTemporary(window, *w, StoreGraphicRecord(w->design, w->PendingRecord, 0), wholeNet);
      break;
    case Mode_EditSelection:
      changed = HighlightFromTemporary(window, *w, StoreDraggedEnd(*w), wholeNet);
      break;
    default:
      return 0;
  }
  RedrawActiveView();
  return changed;
}
