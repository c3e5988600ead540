// Grouping of touching import primitives: the three floods and the split of
// a pad's loose groups into pads of their own.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "legacy/import_primitives.h"
#include "legacy/pl2_reader.h"

namespace {

bool Joins(const ImportPrimitive& a, const ImportPrimitive& b) {
  if ((a.flags & kImportOnPadLayer) && (b.flags & kImportOnPadLayer) && a.layer != b.layer) return false;
  return ImportPrimitiveGap(a, b) == 0;
}

// Where each record lies: a grid of square cells over the records' boxes,
// so that a flood measures only the records whose boxes meet its own.
// Records touch only when their boxes meet (inclusive bounds), and two boxes
// that meet share a cell. A box over too many cells is kept aside and
// offered to every query; a record without a measurable box (a text) never
// touches anything.
class TouchIndex {
 public:
  explicit TouchIndex(const ImportPrimitiveArray& array) : boxes_(array.size()), measurable_(array.size()) {
    double total = 0;
    std::uint32_t counted = 0;
    for (std::size_t i = 0; i < array.size(); ++i) {
      const std::uint16_t k = array[i].kind;
      measurable_[i] = k == kImportLine || k == kImportCircle || k == kImportRectangle || k == kImportHole;
      if (!measurable_[i]) continue;
      ImportPrimitiveBox(array[i], &boxes_[i]);
      total += std::max(Span(boxes_[i].xmin, boxes_[i].xmax), Span(boxes_[i].ymin, boxes_[i].ymax));
      ++counted;
    }
    cell_ = counted ? std::max<std::int64_t>(1, static_cast<std::int64_t>(total / counted) + 1) : 1;
    for (std::uint32_t i = 0; i < array.size(); ++i) {
      if (!measurable_[i]) continue;
      const Cells c = CellsOf(boxes_[i]);
      if (c.count() > kMaxCellsPerBox) {
        oversize_.push_back(i);
        continue;
      }
      for (std::int64_t x = c.x0; x <= c.x1; ++x)
        for (std::int64_t y = c.y0; y <= c.y1; ++y) cells_[Key(x, y)].push_back(i);
    }
  }

  // The records whose boxes meet record i's, in ascending order.
  std::vector<std::uint32_t> Candidates(std::uint32_t i) const {
    std::vector<std::uint32_t> out;
    if (!measurable_[i]) return out;
    const pl3::Box& b = boxes_[i];
    const Cells c = CellsOf(b);
    auto offer = [&](std::uint32_t j) {
      const pl3::Box& o = boxes_[j];
      if (o.xmin <= b.xmax && o.xmax >= b.xmin && o.ymin <= b.ymax && o.ymax >= b.ymin) out.push_back(j);
    };
    if (c.count() > kMaxCellsPerBox) {
      for (std::uint32_t j = 0; j < boxes_.size(); ++j)
        if (measurable_[j]) offer(j);
      return out;
    }
    for (std::int64_t x = c.x0; x <= c.x1; ++x)
      for (std::int64_t y = c.y0; y <= c.y1; ++y) {
        const auto found = cells_.find(Key(x, y));
        if (found == cells_.end()) continue;
        for (std::uint32_t j : found->second) offer(j);
      }
    for (std::uint32_t j : oversize_) offer(j);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

 private:
  static constexpr std::int64_t kMaxCellsPerBox = 64;
  struct Cells {
    std::int64_t x0, y0, x1, y1;
    std::int64_t count() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
  };
  static double Span(std::int32_t a, std::int32_t b) { return static_cast<double>(b) - static_cast<double>(a); }
  static std::int64_t Floor(std::int64_t v, std::int64_t d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }
  Cells CellsOf(const pl3::Box& b) const {
    return {Floor(b.xmin, cell_), Floor(b.ymin, cell_), Floor(b.xmax, cell_), Floor(b.ymax, cell_)};
  }
  static std::uint64_t Key(std::int64_t x, std::int64_t y) {
    return (static_cast<std::uint64_t>(x) << 32) ^ static_cast<std::uint32_t>(y);
  }

  std::vector<pl3::Box> boxes_;
  std::vector<bool> measurable_;
  std::int64_t cell_ = 1;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
  std::vector<std::uint32_t> oversize_;
};

// Visits, depth first and in the order a recursion over the whole array
// would, every unvisited record that touches the chain from the seed; `copy`
// gives the reached record what it takes from the one it was reached from.
// The frames live on the heap, so a long chain cannot exhaust the call stack.
template <typename Copy>
void Flood(ImportPrimitiveArray& array, const TouchIndex& index, std::uint32_t seed, Copy copy) {
  if (seed >= array.size()) return;
  struct Frame {
    std::uint32_t from;
    std::vector<std::uint32_t> candidates;
    std::size_t next;
  };
  std::vector<Frame> frames;
  frames.push_back({seed, index.Candidates(seed), 0});
  while (!frames.empty()) {
    Frame& f = frames.back();
    std::uint32_t reached = 0;
    bool found = false;
    while (f.next < f.candidates.size()) {
      const std::uint32_t b = f.candidates[f.next++];
      if (array[b].visited || !Joins(array[f.from], array[b])) continue;
      reached = b;
      found = true;
      break;
    }
    if (!found) {
      frames.pop_back();
      continue;
    }
    array[reached].visited = 1;
    copy(array[f.from], array[reached]);
    frames.push_back({reached, index.Candidates(reached), 0});
  }
}

// Gives the records of each run of one pad id that lie outside the run's
// reference group a pad of their own; returns the largest group id so used.
template <typename Reference>
std::uint32_t SplitRuns(ImportPrimitiveArray& array, Reference reference) {
  std::uint32_t used = 0;
  for (std::size_t start = 0; start < array.size();) {
    std::size_t end = start + 1;
    while (end < array.size() && array[end].padId == array[start].padId) ++end;
    const std::uint32_t keep = reference(start, end);
    for (std::size_t i = start; i < end; ++i) {
      if (array[i].groupId == keep) continue;
      array[i].padId = array[i].groupId + ImportPadCounter;
      array[i].nameIndex = -1;
      used = std::max(used, array[i].groupId);
    }
    start = end;
  }
  return used;
}

void CopyGroup(const ImportPrimitive& a, ImportPrimitive& b) { b.groupId = a.groupId; }

// A stable sort that moves each 2 KB record at most once: the order is
// found over indices, then the records are moved into it in place, cycle by
// cycle through one spare record.
template <typename Less>
void SortRecords(ImportPrimitiveArray& array, Less less) {
  const auto n = static_cast<std::uint32_t>(array.size());
  std::vector<std::uint32_t> from(n);  // from[j]: the record that goes to position j
  for (std::uint32_t i = 0; i < n; ++i) from[i] = i;
  std::stable_sort(from.begin(), from.end(), [&](std::uint32_t a, std::uint32_t b) { return less(array[a], array[b]); });
  std::vector<bool> placed(n, false);
  auto spare = std::make_unique<ImportPrimitive>();
  for (std::uint32_t i = 0; i < n; ++i) {
    if (placed[i] || from[i] == i) continue;
    *spare = array[i];
    std::uint32_t j = i;
    while (from[j] != i) {
      array[j] = array[from[j]];
      placed[j] = true;
      j = from[j];
    }
    array[j] = *spare;
    placed[j] = true;
  }
}

}  // namespace

void FloodGroupId(ImportPrimitiveArray& array, std::uint32_t seed) { Flood(array, TouchIndex(array), seed, CopyGroup); }

void FloodPadId(ImportPrimitiveArray& array, std::uint32_t seed) {
  Flood(array, TouchIndex(array), seed, [](const ImportPrimitive& a, ImportPrimitive& b) { b.padId = a.padId; });
}

void FloodPadIdAndName(ImportPrimitiveArray& array, std::uint32_t seed, std::int32_t nameIndex) {
  Flood(array, TouchIndex(array), seed, [nameIndex](const ImportPrimitive& a, ImportPrimitive& b) {
    b.padId = a.padId;
    b.nameIndex = nameIndex;
  });
}

void GroupTouchingPrimitives(ImportPrimitiveArray& array, std::uint32_t choice) {
  for (ImportPrimitive& p : array) p.visited = 0;
  const TouchIndex index(array);
  std::uint32_t nextGroup = 1;
  for (std::uint32_t i = 0; i < array.size(); ++i) {
    if (array[i].visited) continue;
    array[i].groupId = nextGroup++;
    Flood(array, index, i, CopyGroup);
  }
  SortRecords(array, ImportByPadThenGroup);

  if (choice & kChoiceThroughHoleSplit) {
    // The pad's main part is the group of its first hole.
    const std::uint32_t used = SplitRuns(array, [&](std::size_t start, std::size_t end) {
      for (std::size_t i = start; i < end; ++i)
        if (array[i].kind == kImportHole) return array[i].groupId;
      return array[start].groupId;
    });
    ImportPadCounter += used;
  }
  if (choice & kChoiceSurfaceMountSplit) {
    // The pad's main part is its first group without a hole.
    const std::uint32_t used = SplitRuns(array, [&](std::size_t start, std::size_t end) {
      for (std::size_t i = start; i < end; ++i) {
        const std::uint32_t group = array[i].groupId;
        bool holed = false;
        for (std::size_t j = start; j < end; ++j) holed = holed || (array[j].groupId == group && array[j].kind == kImportHole);
        if (!holed) return group;
      }
      return array[start].groupId;
    });
    ImportPadCounter += used;
  }
  SortRecords(array, ImportByPadCopperThenValues);
}

namespace {

// The copper record of a holed pad (kImportPadCopper) with the pad id, or null.
const ImportPrimitive* PadCopper(const ImportPrimitiveArray& array, std::uint32_t padId) {
  for (const ImportPrimitive& p : array)
    if (p.padId == padId && (p.flags & kImportPadCopper) && p.kind != kImportHole) return &p;
  return nullptr;
}

// One pass: moves the unnamed records that leave, as the choice describes.
void MoveUnnamed(Pl2ImportContext* context, NodeRef owner, ImportPrimitiveArray& array) {
  auto give = [&](ImportPrimitive p, std::uint32_t layer, std::uint8_t flags) {
    p.layer = layer;
    p.flags = flags;
    context->discretePads.push_back(Pl2DiscretePad{p, owner});
  };
  std::vector<bool> leaves(array.size(), false);
  for (std::size_t i = 0; i < array.size(); ++i) {
    const ImportPrimitive& p = array[i];
    if (p.nameIndex != -1) continue;
    const ImportPrimitive* copper = p.kind == kImportHole ? PadCopper(array, p.padId) : nullptr;
    if (p.kind == kImportHole) {
      const bool surfaceMount = copper && (copper->flags & kImportOnPadLayer);
      std::uint8_t flags = 10;
      if (surfaceMount) flags = copper->layer == 0 ? 2 : copper->layer == 7 ? 8 : 0;
      const auto& h = p.as<HolePayload>().hole;
      const std::int32_t ring = copper && copper->kind == kImportCircle ? copper->as<CirclePayload>().size : h.size1;
      ImportPrimitive plated =
          MakeImportPlatedHole(h.centreX, h.centreY, h.size1, ring, p.value1, p.value2, flags, p.value3);
      plated.padId = p.padId;
      plated.groupId = p.groupId;
      give(plated, copper ? copper->layer : 0, flags);
      leaves[i] = true;
    } else if ((p.flags & kImportPadCopper) && p.kind != kImportCircle) {
      if (p.flags & kImportOnPadLayer) {
        give(p, p.layer, p.flags);
        if (p.layer == 0 || p.layer == 7) {
          give(p, p.layer, p.flags | kImportResistCopy);
          give(p, p.layer, p.flags | kImportPlaced);
        }
      } else {
        for (std::uint32_t code = 0; code < 8; ++code) give(p, code, p.flags | kImportOnPadLayer);
        give(p, 0, p.flags | kImportOnPadLayer | kImportResistCopy);
        give(p, 7, p.flags | kImportOnPadLayer | kImportResistCopy);
      }
      leaves[i] = true;
    } else if (p.kind == kImportLine) {
      give(p, p.layer, p.flags);
      leaves[i] = true;
    }
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < array.size(); ++i)
    if (!leaves[i]) array[kept++] = array[i];
  array.resize(kept);
}

}  // namespace

void MoveUnreferencedPads(Pl2ImportContext* context, NodeRef owner, ImportPrimitiveArray& array,
                          std::uint32_t choice) {
  if (!(choice & kChoiceUnreferencedAsVias)) return;
  MoveUnnamed(context, owner, array);
  GroupTouchingPrimitives(array, choice);
  MoveUnnamed(context, owner, array);
}
