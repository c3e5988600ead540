// Giving a plane its net: the one selected plane, the plane or cut-out being
// entered, or the plane under a click, each through dialog 1026.
#include <vector>

#include "app/plane_net_dialog.h"
#include "draw/display_list.h"
#include "drc/object_gaps.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/candidate_menu.h"
#include "objects/design_walks.h"
#include "objects/display_list_seams.h"
#include "objects/editor_seams.h"
#include "objects/graphic_records.h"
#include "objects/item_helper_seams.h"
#include "objects/payload_access.h"
#include "objects/selection_seams.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/net_highlight.h"
#include "pcb/thermal_breaks.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr std::uint8_t kModeEditSelection = 39;
constexpr std::uint8_t kModeAddNewPolygon = 13;
constexpr std::uint8_t kModeEditPolygon = 14;

// The head of a stored plane, or null when its payload is too short to hold one.
pl3::GraphicLayoutHead* PlaneHead(const Tower* t) {
  Entity* e = TowerEntity(t);
  if (!e || e->typeCode != Type_Plane) return nullptr;
  return reinterpret_cast<pl3::GraphicLayoutHead*>(PayloadOfAtLeast(e, sizeof(pl3::GraphicLayoutHead)));
}

// The only primary selection, when there is exactly one.
SelectionInfo* OnlyPrimary(const CurrentWindowData& w) {
  if (CountSelections(w.SelectionList, 1) != 1) return nullptr;
  for (SelectionInfo* s = w.SelectionList; s; s = s->next)
    if (s->flags & kSelectionPrimary) return s;
  return nullptr;
}

// The plane entity's display items take the new net: taken off the list and put on again.
void RelistPlane(CurrentWindowData& w, const Tower* plane) {
  if (!w.Display) return;
  RemoveFromDisplayList(w.Display, plane);
  PutEntityOnDisplayList(w.Display, plane);
}

// The plane items of the hits, one per entity, in hit order.
std::vector<const DisplayItem*> PlaneHits(const std::vector<DisplayItem*>& hits) {
  std::vector<const DisplayItem*> planes;
  for (const DisplayItem* item : hits) {
    if (item->kind != Type_Plane || !item->entity) continue;
    bool seen = false;
    for (const DisplayItem* p : planes) seen = seen || TowerEntity(p->entity) == TowerEntity(item->entity);
    if (!seen) planes.push_back(item);
  }
  return planes;
}

// The first plane of the list whose outline holds the point.
const DisplayItem* PlaneAround(const DisplayList* list, std::int32_t x, std::int32_t y) {
  for (const DisplayNode* n = list ? list->lists[DisplayList_Planes] : nullptr; n; n = n->next) {
    const DisplayItem* item = n->item;
    if (!item || item->kind != Type_Plane || !item->entity) continue;
    const pl3::Box& b = item->box;
    if (x < b.xmin || x > b.xmax || y < b.ymin || y > b.ymax) continue;
    const auto* polygon = ItemAs<PolygonItem>(item);
    if (PointInPolygon({PolygonItemRecord(polygon), polygon->recordSize}, x, y)) return item;
  }
  return nullptr;
}

// A pop-up at the mouse offering the planes; the chosen one, or null.
const DisplayItem* ChoosePlane(HWND window, const std::vector<const DisplayItem*>& planes) {
  std::vector<const Tower*> offered;
  for (const DisplayItem* item : planes) offered.push_back(item->entity);
  const int chosen = ChooseCandidate(window, offered);
  return chosen < 0 ? nullptr : planes[static_cast<std::size_t>(chosen)];
}

}  // namespace

int SetSelectedPlaneNet(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->EditMode != kModeEditSelection) return 0;
  SelectionInfo* s = OnlyPrimary(*w);
  pl3::GraphicLayoutHead* copy = s ? PlaneHead(s->workingCopy) : nullptr;
  pl3::GraphicLayoutHead* original = s ? PlaneHead(s->original) : nullptr;
  pl3::GraphicLayoutHead* shown = copy ? copy : original;
  if (!shown) return 0;
  std::uint32_t net = shown->netIds[0];
  const INT_PTR result = ShowAssignPlaneNetDialog(window, &net);
  if (result != 1) return 0;
  // The dialog may have let the store move: the heads are found again.
  copy = PlaneHead(s->workingCopy);
  original = PlaneHead(s->original);
  if (copy) copy->netIds[0] = net;
  if (original) original->netIds[0] = net;
  RecordDesignChange();
  return 1;
}

int SetInsertionPlaneNet(HWND window) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->PendingRecord) return 0;
  const bool entering = w->EditMode == kModeAddNewPolygon || w->EditMode == kModeEditPolygon;
  if (!entering || (w->InsertType != Type_Plane && w->InsertType != Type_PlaneCutout)) return 0;
  std::uint32_t net = w->PendingRecord->head().netIds[0];
  if (ShowAssignPlaneNetDialog(window, &net) != 1) return 0;
  if (ActiveWindowData && ActiveWindowData->PendingRecord) ActiveWindowData->PendingRecord->head().netIds[0] = net;
  return 1;
}

Tower* FindPlaneAtPoint(HWND window, std::int32_t x, std::int32_t y) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || w->editorKind != kEditorPcb || !w->Display) return nullptr;
  const std::vector<const DisplayItem*> planes = PlaneHits(DisplayHitsAt({x, y}));
  const DisplayItem* found = nullptr;
  if (planes.size() == 1) {
    found = planes.front();
  } else if (planes.size() > 1) {
    found = ChoosePlane(window, planes);
    if (!found) return nullptr;
  } else {
    found = PlaneAround(static_cast<const DisplayList*>(w->Display), x, y);
  }
  return found ? DuplicateTower(found->entity) : nullptr;
}

int AssignPlaneNetAtPoint(HWND window, std::int32_t x, std::int32_t y) {
  Tower* plane = FindPlaneAtPoint(window, x, y);
  const pl3::GraphicLayoutHead* head = PlaneHead(plane);
  if (!head) {
    ReleaseTower(&plane);
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  std::uint32_t net = head->netIds[0];
  const INT_PTR result = ShowAssignPlaneNetDialog(window, &net);
  pl3::GraphicLayoutHead* stored = result == 1 ? PlaneHead(plane) : nullptr;
  if (stored && stored->netIds[0] != net) {
    stored->netIds[0] = net;
    if (CurrentWindowData* w = ActiveWindowData) {
      RelistPlane(*w, plane);
      RedrawView(window);
    }
    RecordDesignChange();
  }
  ReleaseTower(&plane);
  return static_cast<int>(result);
}
