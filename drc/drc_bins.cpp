#include "drc/drc_bins.h"

#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "geometry/box_margins.h"
#include "objects/layer_sets.h"
#include "objects/layer_table.h"
#include "platform/reset_hooks.h"

DRCObjectIndex DRCBins{};

namespace {

[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset([] {
  FreeDRCBins();
  DRCBins.cellAreaLimit = 0;
});

std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }

bool LayerInUse(const LayerTable* layers, int layer) {
  return !layers || (layers->layers[layer].flags & kLayerPresent) != 0;
}

// The board's box area over 90: no cell grows past it. An empty list (whose
// box is the empty box) gives 0, so every item then makes its own cell.
double CellAreaLimit(const DisplayList* list) {
  pl3::Box box{};
  GetDisplayListBox(list, &box);
  if (U(box.xmin) > U(box.xmax) || U(box.ymin) > U(box.ymax)) return 0.0;
  const double width = static_cast<double>(U(box.xmax) - U(box.xmin));
  const double height = static_cast<double>(U(box.ymax) - U(box.ymin));
  return width * height / 90.0;
}

// Enters the item on one layer: into the first cell that may take it, or a
// new cell at the head of the layer's list.
DRCMember* AddMember(int layer, DisplayItem* item) {
  auto* member = new DRCMember{};
  member->layer = static_cast<std::uint8_t>(layer);
  member->item = item;
  DRCCell* cell = DRCBins.layers[layer];
  while (cell && !CellMayGrow(*cell, item->box, DRCBins.cellAreaLimit)) cell = cell->next;
  if (cell) {
    member->next = cell->first;
    cell->first = member;
    pl3::UnionBox(&cell->box, &item->box);
  } else {
    cell = new DRCCell{item->box, member, DRCBins.layers[layer]};
    DRCBins.layers[layer] = cell;
  }
  return member;
}

// The copper layers an item stands on, and whether its members form a ring.
struct LayerRange {
  int first = 0;
  int last = -1;
  bool ring = false;
};

LayerRange ItemLayerRange(const DisplayItem* item, const LayerTable* layers) {
  if (item->flags & kItemAllInnerLayers) {
    const int copper = layers ? static_cast<int>(CountPresentCopperLayers(*layers)) : 32;
    return {2, copper - 1, false};
  }
  switch (item->kind) {
    case 7:
    case 17: {
      const auto* hole = ItemAs<HoleItem>(item);
      std::uint8_t low = 0, high = 0;
      GetHoleLayerSpan(hole->record.hole, &low, &high);
      const bool plated = (hole->record.hole.flags & kHolePlated) != 0;
      const bool ring = item->kind == 17 || (item->flags & kItemPinPart) || plated;
      return {low, high, ring};
    }
    case 38:
    case 39:
    case 47:
      return {1, 32, false};
    case 46:
      return {1, 32, true};
    default:
      if (item->layer >= 1 && item->layer <= 32) return {item->layer, item->layer, false};
      return {};
  }
}

void AddItem(DisplayItem* item, const LayerTable* layers) {
  const LayerRange range = ItemLayerRange(item, layers);
  DRCMember* first = nullptr;
  DRCMember* last = nullptr;
  for (int layer = range.first < 1 ? 1 : range.first; layer <= range.last && layer <= 32; ++layer) {
    if (!LayerInUse(layers, layer)) continue;
    DRCMember* member = AddMember(layer, item);
    if (!range.ring) continue;
    if (last) last->ring = member;
    if (!first) first = member;
    last = member;
  }
  if (last && last != first) last->ring = first;
}

}  // namespace

void ClearDRCBins() {
  for (DRCCell*& head : DRCBins.layers) head = nullptr;
}

void BuildDRCBins(const DisplayList* list, const LayerTable* layers) {
  if (!list) return;
  DRCBins.cellAreaLimit = CellAreaLimit(list);
  for (DisplayListIndex index : {DisplayList_Holes, DisplayList_Planes, DisplayList_General}) {
    for (DisplayNode* n = list->lists[index]; n; n = n->next) {
      DisplayItem* item = n->item;
      if (!item || (item->flags & kItemPl2SymbolPart)) continue;
      AddItem(item, layers);
    }
  }
}

void BuildPlaneCutoutBins(const DisplayList* list, const LayerTable* layers) {
  if (!list) return;
  DRCBins.cellAreaLimit = CellAreaLimit(list);
  for (DisplayNode* n = list->lists[DisplayList_Cutouts]; n; n = n->next) {
    DisplayItem* item = n->item;
    if (!item || item->kind != 9 || item->layer < 1 || item->layer > 32) continue;
    if (LayerInUse(layers, item->layer)) AddMember(item->layer, item);
  }
}

void FreeDRCBins() {
  for (DRCCell*& head : DRCBins.layers) {
    while (DRCCell* cell = head) {
      head = cell->next;
      while (DRCMember* member = cell->first) {
        cell->first = member->next;
        delete member;
      }
      delete cell;
    }
  }
}

DRCMember* FindInDRCBins(const DisplayItem* item) {
  if (!item) return nullptr;
  for (int layer = 1; layer <= 32; ++layer) {
    for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next) {
      if (!BoxesOverlapWithMargin(cell->box, item->box, kDRCSearchMargin)) continue;
      for (DRCMember* m = cell->first; m; m = m->next)
        if (m->item == item) return m;
    }
  }
  return nullptr;
}

void ClearDRCVisitedMarks() {
  for (int layer = 1; layer <= 32; ++layer)
    for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next)
      for (DRCMember* m = cell->first; m; m = m->next) {
        m->visited = 0;
        m->secondFlag = 0;
        m->runIndex = 0;
      }
}

std::uint32_t CountDRCMembers(int layer) {
  if (layer < 1 || layer > 32) return 0;
  std::uint32_t count = 0;
  for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next)
    for (DRCMember* m = cell->first; m; m = m->next) ++count;
  return count;
}

int BoxesOverlapWithMargin(const pl3::Box& a, const pl3::Box& b, std::int32_t margin) {
  // Grown in 64 bits so that a box near either end of the range cannot wrap.
  const auto lo = [margin](std::int32_t v) { return static_cast<std::int64_t>(U(v)) - margin; };
  const auto hi = [margin](std::int32_t v) { return static_cast<std::int64_t>(U(v)) + margin; };
  return lo(a.xmin) <= hi(b.xmax) && hi(a.xmax) >= lo(b.xmin) && lo(a.ymin) <= hi(b.ymax) &&
                 hi(a.ymax) >= lo(b.ymin)
             ? 1
             : 0;
}

int CellMayGrow(const DRCCell& cell, const pl3::Box& itemBox, double areaLimit) {
  pl3::Box both = cell.box;
  pl3::UnionBox(&both, &itemBox);
  const double width = static_cast<double>(U(both.xmax)) - static_cast<double>(U(both.xmin));
  const double height = static_cast<double>(U(both.ymax)) - static_cast<double>(U(both.ymin));
  return width * height < areaLimit ? 1 : 0;
}

pl3::Point ViolationMidpoint(const DisplayItem* const* items, int count) {
  double x = 0, y = 0;
  for (int i = 0; i < count && items[i]; ++i) {
    const pl3::Box& b = items[i]->box;
    x += (static_cast<double>(b.xmin) + b.xmax) / 2;
    y += (static_cast<double>(b.ymin) + b.ymax) / 2;
    if (i > 0) {
      x /= 2;
      y /= 2;
    }
  }
  return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}
