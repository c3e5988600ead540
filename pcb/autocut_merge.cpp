// Autocut's merge: the marked cut-outs of each layer that touch or overlap,
// gathered through the copper index into groups and unioned, then stored
// again as one cut-out per outer contour. Cut-outs drawn by hand carry no
// mark: they neither merge nor go.
#include <utility>
#include <vector>

#include "draw/display_list.h"
#include "drc/drc_bins.h"
#include "drc/primitive_gap.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "objects/design_walks.h"
#include "objects/type_codes.h"
#include "pcb/autocut.h"
#include "pcb/autocut_items.h"
#include "store/tower.h"

namespace {

bool Marked(const DisplayItem* item) {
  const Entity* e = TowerEntity(item->entity);
  return e && (e->flags & kAutocutMark);
}

// Unions the member's points into the last group, or into a further group on
// the same layer when the last one would grow too long.
void AddToGroup(const DRCMember* member, std::vector<CutoutGroup>* groups) {
  std::vector<pl3::ClipVertex> points;
  for (const pl3::Point& p : autocut::PolygonPointsOf(member->item))
    points.push_back({autocut::U(p.x), autocut::U(p.y)});
  if (AddPointsToClipPolygon(&groups->back().polygon, points.data(), points.size()) || AutocutOutOfMemory) return;
  groups->push_back({{}, member->layer});
  AddPointsToClipPolygon(&groups->back().polygon, points.data(), points.size());
}

// One member being visited: the cells of the layer that meet its box, in
// list order, and where its search of them has reached.
struct Visit {
  DRCMember* member;
  std::vector<DRCCell*> cells;
  std::size_t cell;
  DRCMember* next;
};

}  // namespace

void MergeTouchingCutouts(DRCMember* start, DRCCell* layerCells, std::vector<CutoutGroup>* groups) {
  const autocut::LayerCells cells(layerCells);
  MergeTouchingCutouts(start, cells, groups);
}

void MergeTouchingCutouts(DRCMember* start, const autocut::LayerCells& cells, std::vector<CutoutGroup>* groups) {
  // Depth first, as a recursion into each touching member in index order
  // would go, with the visits held on the heap.
  std::vector<Visit> stack;
  const auto enter = [&](DRCMember* member) {
    AddToGroup(member, groups);
    member->visited = 1;
    Visit v{member, {}, 0, nullptr};
    cells.Near(member->item->box, 0, &v.cells);
    if (!v.cells.empty()) v.next = v.cells[0]->first;
    stack.push_back(std::move(v));
  };
  enter(start);
  while (!stack.empty() && AutocutGoesOn()) {
    Visit& v = stack.back();
    DRCMember* touching = nullptr;
    while (v.cell < v.cells.size() && !touching) {
      if (!v.next) {
        ++v.cell;
        v.next = v.cell < v.cells.size() ? v.cells[v.cell]->first : nullptr;
        continue;
      }
      DRCMember* candidate = v.next;
      v.next = candidate->next;
      if (!candidate->visited && BoxesOverlapWithMargin(v.member->item->box, candidate->item->box, 0) &&
          GetPrimitiveGap(v.member->item, candidate->item) == 0)
        touching = candidate;
    }
    if (touching)
      enter(touching);
    else
      stack.pop_back();
  }
}

void MergeCutouts() {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return;
  ClearDRCBins();
  BuildPlaneCutoutBins(static_cast<const DisplayList*>(w->Display), &w->layerTable);
  std::vector<CutoutGroup> groups;
  for (int layer = 1; layer <= 32 && !AutocutOutOfMemory; ++layer) {
    // Cut-outs drawn by hand count as visited: nothing merges with them.
    for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next)
      for (DRCMember* m = cell->first; m; m = m->next)
        if (!Marked(m->item)) m->visited = 1;
    const autocut::LayerCells cells(DRCBins.layers[layer]);
    for (DRCCell* cell = DRCBins.layers[layer]; cell && !AutocutOutOfMemory; cell = cell->next) {
      for (DRCMember* m = cell->first; m && !AutocutOutOfMemory; m = m->next) {
        if (m->visited) continue;
        groups.push_back({{}, static_cast<std::uint8_t>(layer)});
        MergeTouchingCutouts(m, cells, &groups);
      }
    }
  }
  FreeDRCBins();
  if (AutocutOutOfMemory) return;
  DeleteMarkedChildren(w->design, Type_PlaneCutout, kAutocutMark);
  for (const CutoutGroup& group : groups) {
    for (const pl3::ClipContour& contour : group.polygon.contours) {
      if (contour.hole) continue;
      if (contour.points.size() >= kAutocutVertexLimit) {
        pl3::DebugTrace("\ngot polygon with %d vertices\n", static_cast<int>(contour.points.size()));
        continue;
      }
      InsertAutoCutout(contour, group.layer);
    }
  }
}
