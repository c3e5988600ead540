#include "drc/drc_bins.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>

#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "geometry/box_margins.h"
#include "objects/layer_sets.h"
#include "objects/layer_table.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"

DRCObjectIndex DRCBins{};

namespace {

// ---- The grid behind AppendNearDRCMembers ------------------------------------------------------
// Each layer's members in the order a walk of its cells meets them (their
// rank), entered by rank into the square buckets their item boxes cover;
// a member covering many buckets (a plane, a board edge) or whose box is
// odd is kept apart and tried for every question.
struct LayerGrid {
  bool made = false;
  std::vector<DRCMember*> members;  // by rank
  std::vector<DRCCell*> cells;      // each member's cell, by rank
  std::vector<pl3::Box> boxes;      // each member's item box, by rank: read without following pointers
  std::vector<std::uint32_t> apart;  // ranks of the members kept apart, ascending
  std::vector<std::uint32_t> start;  // bucket b holds entries[start[b] .. start[b + 1])
  std::vector<std::uint32_t> entries;
  std::int64_t x0 = 0, y0 = 0, stepX = 1, stepY = 1;
  std::int64_t columns = 0, rows = 0;
  std::vector<std::uint8_t> seen;  // scratch of a question: 1 for a rank taken
  std::vector<std::uint32_t> taken, ranks;  // scratch of a question, kept for the next
};
LayerGrid g_grids[kDRCLayerHeads];

// Members and cells are made by the hundred thousand for a large board and
// all freed together: they come from blocks, so that a build asks the
// allocator a few hundred times rather than once an item (in a program that
// has not yet grown its heap, each of those asks touches fresh memory).
template <typename T>
class BlockPool {
 public:
  T* New(const T& value) {
    if (used_ == kBlock) {
      blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
      used_ = 0;
    }
    T* made = &blocks_.back()[used_++];
    *made = value;
    return made;
  }
  void FreeAll() {
    blocks_.clear();
    used_ = kBlock;
  }

 private:
  // Under the allocator's threshold for a mapping of its own, so that a
  // freed block is reused by the next build.
  static constexpr std::size_t kBlock = 64 * 1024 / sizeof(T);
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t used_ = kBlock;
};
BlockPool<DRCMember> g_members;
BlockPool<DRCCell> g_cells;
// Each layer's member count, for the grid's arrays.
std::uint32_t g_memberCounts[kDRCLayerHeads];

void ForgetGrids() {
  for (LayerGrid& g : g_grids) g = LayerGrid{};
}

[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset([] {
  FreeDRCBins();
  DRCBins.cellAreaLimit = 0;
});

std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// A box as the overlap test reads it: unsigned bounds, in 64 bits.
struct WideBox {
  std::int64_t xmin, ymin, xmax, ymax;
};
WideBox Wide(const pl3::Box& b) { return {U(b.xmin), U(b.ymin), U(b.xmax), U(b.ymax)}; }
bool Upright(const WideBox& b) { return b.xmin <= b.xmax && b.ymin <= b.ymax; }

// The buckets a wide box covers, clamped to the grid.
struct BucketSpan {
  std::int64_t c0, c1, r0, r1;
  std::int64_t Count() const { return (c1 - c0 + 1) * (r1 - r0 + 1); }
};
BucketSpan SpanOf(const LayerGrid& g, const WideBox& b) {
  const auto clamp = [](std::int64_t v, std::int64_t n) { return std::min(std::max<std::int64_t>(v, 0), n - 1); };
  return {clamp((b.xmin - g.x0) / g.stepX, g.columns), clamp((b.xmax - g.x0) / g.stepX, g.columns),
          clamp((b.ymin - g.y0) / g.stepY, g.rows), clamp((b.ymax - g.y0) / g.stepY, g.rows)};
}

// Beyond this many buckets a member is kept apart.
constexpr std::int64_t kMostBuckets = 16;

void MakeGrid(int layer, LayerGrid& g) {
  g = LayerGrid{};
  g.made = true;
  g.members.reserve(g_memberCounts[layer]);
  g.cells.reserve(g_memberCounts[layer]);
  g.boxes.reserve(g_memberCounts[layer]);
  for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next)
    for (DRCMember* m = cell->first; m; m = m->next) {
      g.members.push_back(m);
      g.cells.push_back(cell);
      g.boxes.push_back(m->item->box);
    }
  const std::size_t n = g.members.size();
  g.seen.assign(n, 0);
  WideBox bounds{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (const pl3::Box& box : g.boxes) {
    const WideBox b = Wide(box);
    if (!Upright(b)) continue;
    bounds = {std::min(bounds.xmin, b.xmin), std::min(bounds.ymin, b.ymin), std::max(bounds.xmax, b.xmax),
              std::max(bounds.ymax, b.ymax)};
  }
  const auto side = static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(n))));
  g.columns = g.rows = std::clamp<std::int64_t>(side, 1, 2048);
  if (Upright(bounds)) {
    g.x0 = bounds.xmin;
    g.y0 = bounds.ymin;
    g.stepX = (bounds.xmax - bounds.xmin) / g.columns + 1;
    g.stepY = (bounds.ymax - bounds.ymin) / g.rows + 1;
  }
  // Counted, then filled: each bucket's ranks ascend. A member's buckets are
  // worked out again for the fill rather than kept: on a large board the
  // kept spans would be megabytes of memory touched once.
  const auto bucketsOf = [&](std::size_t r, BucketSpan* span) {
    const WideBox b = Wide(g.boxes[r]);
    *span = SpanOf(g, b);
    return Upright(b) && span->Count() <= kMostBuckets;
  };
  g.start.assign(static_cast<std::size_t>(g.columns * g.rows) + 1, 0);
  BucketSpan span{};
  for (std::size_t r = 0; r < n; ++r) {
    if (!bucketsOf(r, &span)) {
      g.apart.push_back(static_cast<std::uint32_t>(r));
      continue;
    }
    for (std::int64_t row = span.r0; row <= span.r1; ++row)
      for (std::int64_t c = span.c0; c <= span.c1; ++c) ++g.start[static_cast<std::size_t>(row * g.columns + c + 1)];
  }
  for (std::size_t b = 1; b < g.start.size(); ++b) g.start[b] += g.start[b - 1];
  g.entries.resize(g.start.back());
  std::vector<std::uint32_t> fill(g.start.begin(), g.start.end() - 1);
  for (std::size_t r = 0; r < n; ++r) {
    if (!bucketsOf(r, &span)) continue;
    for (std::int64_t row = span.r0; row <= span.r1; ++row)
      for (std::int64_t c = span.c0; c <= span.c1; ++c)
        g.entries[fill[static_cast<std::size_t>(row * g.columns + c)]++] = static_cast<std::uint32_t>(r);
  }
}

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
  DRCMember* member = g_members.New(DRCMember{});
  member->layer = static_cast<std::uint8_t>(layer);
  member->item = item;
  ++g_memberCounts[layer];
  DRCCell* cell = DRCBins.layers[layer];
  while (cell && !CellMayGrow(*cell, item->box, DRCBins.cellAreaLimit)) cell = cell->next;
  if (cell) {
    member->next = cell->first;
    cell->first = member;
    pl3::UnionBox(&cell->box, &item->box);
  } else {
    cell = g_cells.New(DRCCell{item->box, member, DRCBins.layers[layer]});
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
    return {2, copper - 1, true};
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

// Enters the item on each layer of its range; its first member, or null
// when it stands on no layer in use.
DRCMember* AddItem(DisplayItem* item, const LayerTable* layers) {
  const LayerRange range = ItemLayerRange(item, layers);
  DRCMember* first = nullptr;
  DRCMember* last = nullptr;
  for (int layer = range.first < 1 ? 1 : range.first; layer <= range.last && layer <= 32; ++layer) {
    if (!LayerInUse(layers, layer)) continue;
    DRCMember* member = AddMember(layer, item);
    if (!first) first = member;
    if (!range.ring) continue;
    if (last) last->ring = member;
    last = member;
  }
  if (last && last != first) last->ring = first;
  return first;
}

// Two rings (a lone member being a ring of one) made one.
void JoinRings(DRCMember* a, DRCMember* b) {
  if (!a->ring) a->ring = a;
  if (!b->ring) b->ring = b;
  std::swap(a->ring, b->ring);
}

// The copper of one placed pad on every layer it stands on is one piece of
// copper (a through pad conducts from side to side, with a drill drawn in
// its stack or not): the members of all its items form one ring, so that a
// flood reaching it on one layer goes on from it on the others, into a
// thermal break or a track on an inner layer.
class PadRings {
 public:
  void Add(const DisplayItem* item, DRCMember* first) {
    if (!first || !(item->flags & kItemPinPart) || !item->entity) return;
    const auto [known, fresh] = pads_.emplace(TowerEntity(item->entity), first);
    if (!fresh) JoinRings(known->second, first);
  }

 private:
  std::unordered_map<const Entity*, DRCMember*> pads_;
};

}  // namespace

void ClearDRCBins() {
  ForgetGrids();
  for (DRCCell*& head : DRCBins.layers) head = nullptr;
  std::fill(std::begin(g_memberCounts), std::end(g_memberCounts), 0u);
}

void BuildDRCBins(const DisplayList* list, const LayerTable* layers) {
  ForgetGrids();
  if (!list) return;
  DRCBins.cellAreaLimit = CellAreaLimit(list);
  PadRings pads;
  for (DisplayListIndex index : {DisplayList_Holes, DisplayList_Planes, DisplayList_General}) {
    for (DisplayNode* n = list->lists[index]; n; n = n->next) {
      DisplayItem* item = n->item;
      if (!item || (item->flags & kItemPl2SymbolPart)) continue;
      pads.Add(item, AddItem(item, layers));
    }
  }
}

void BuildPlaneCutoutBins(const DisplayList* list, const LayerTable* layers) {
  ForgetGrids();
  if (!list) return;
  DRCBins.cellAreaLimit = CellAreaLimit(list);
  for (DisplayNode* n = list->lists[DisplayList_Cutouts]; n; n = n->next) {
    DisplayItem* item = n->item;
    if (!item || item->kind != 9 || item->layer < 1 || item->layer > 32) continue;
    if (LayerInUse(layers, item->layer)) AddMember(item->layer, item);
  }
}

void FreeDRCBins() {
  ClearDRCBins();
  // Every member and cell made since the last free, those a clear left
  // unreachable too.
  g_members.FreeAll();
  g_cells.FreeAll();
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

void AppendNearDRCMembers(int layer, const pl3::Box& box, std::vector<DRCMember*>* out) {
  AppendNearDRCMembers(layer, box, kDRCSearchMargin, out);
}

void AppendNearDRCMembers(int layer, const pl3::Box& box, std::int32_t margin, std::vector<DRCMember*>* out) {
  if (layer < 1 || layer > 32) return;
  LayerGrid& g = g_grids[layer];
  if (!g.made) MakeGrid(layer, g);
  const std::size_t n = g.members.size();
  margin = std::max(margin, 0);
  // The member's own box first: it rules out most, and the cell's box,
  // which covers it, seldom rules out one it let through.
  const auto near = [&](std::uint32_t r) {
    return BoxesOverlapWithMargin(g.boxes[r], box, margin) && BoxesOverlapWithMargin(g.cells[r]->box, box, margin);
  };
  // Two boxes each grown by the margin meet when one grown by twice the
  // margin meets the other.
  const WideBox b = Wide(box);
  const std::int64_t reach = 2 * std::int64_t{margin};
  const BucketSpan span = SpanOf(g, {b.xmin - reach, b.ymin - reach, b.xmax + reach, b.ymax + reach});
  std::size_t gathered = g.apart.size();
  if (Upright(b))
    for (std::int64_t row = span.r0; row <= span.r1 && gathered <= n; ++row)
      gathered += g.start[static_cast<std::size_t>(row * g.columns + span.c1 + 1)] -
                  g.start[static_cast<std::size_t>(row * g.columns + span.c0)];
  if (!Upright(b) || gathered > n / 2) {
    // A question about much of the layer: the walk itself is as quick.
    for (std::uint32_t r = 0; r < n; ++r)
      if (near(r)) out->push_back(g.members[r]);
    return;
  }
  // A member in several buckets is taken once; the marks are cleared after.
  std::vector<std::uint32_t>& taken = g.taken;
  std::vector<std::uint32_t>& ranks = g.ranks;
  taken.clear();
  ranks.clear();
  const auto take = [&](std::uint32_t r) {
    if (g.seen[r]) return;
    g.seen[r] = 1;
    taken.push_back(r);
    if (near(r)) ranks.push_back(r);
  };
  for (std::uint32_t r : g.apart) take(r);
  for (std::int64_t row = span.r0; row <= span.r1; ++row)
    for (std::size_t e = g.start[static_cast<std::size_t>(row * g.columns + span.c0)];
         e < g.start[static_cast<std::size_t>(row * g.columns + span.c1 + 1)]; ++e)
      take(g.entries[e]);
  for (std::uint32_t r : taken) g.seen[r] = 0;
  std::sort(ranks.begin(), ranks.end());
  for (std::uint32_t r : ranks) out->push_back(g.members[r]);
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
