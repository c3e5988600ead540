// The buckets that find the cells of a layer near a box (autocut_items.h):
// the gap pass and the merge look up each item's neighbours through them,
// which keeps both passes linear in the board rather than walking every cell
// of the layer for every item.
#include <algorithm>
#include <cmath>

#include "drc/drc_bins.h"
#include "pcb/autocut_items.h"

namespace autocut {

namespace {

// A box as the index compares it (each bound read unsigned), or false when
// its bounds are the wrong way round that way.
struct Span {
  double xmin, ymin, xmax, ymax;
};
bool SpanOf(const pl3::Box& box, double margin, Span* span) {
  *span = {U(box.xmin) - margin, U(box.ymin) - margin, U(box.xmax) + margin, U(box.ymax) + margin};
  return span->xmin <= span->xmax && span->ymin <= span->ymax;
}

}  // namespace

LayerCells::LayerCells(DRCCell* first) {
  for (DRCCell* c = first; c; c = c->next) cells_.push_back(c);
  seen_.assign(cells_.size(), 0);
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0, area = 0;
  bool any = false;
  for (const DRCCell* c : cells_) {
    Span s;
    if (!SpanOf(c->box, 0, &s)) continue;
    xmin = any ? std::min(xmin, s.xmin) : s.xmin;
    ymin = any ? std::min(ymin, s.ymin) : s.ymin;
    xmax = any ? std::max(xmax, s.xmax) : s.xmax;
    ymax = any ? std::max(ymax, s.ymax) : s.ymax;
    area += (s.xmax - s.xmin + 1) * (s.ymax - s.ymin + 1);
    any = true;
  }
  if (!any) {
    for (std::uint32_t k = 0; k < cells_.size(); ++k) odd_.push_back(k);
    return;
  }
  // Buckets about the size of the cells' mean box, and about as many buckets
  // as cells.
  const double n = static_cast<double>(cells_.size());
  const double span = std::max(xmax - xmin + 1, ymax - ymin + 1);
  size_ = std::max({std::sqrt(area / n), span / 4096, 1.0});
  x0_ = xmin;
  y0_ = ymin;
  columns_ = static_cast<std::int64_t>((xmax - xmin) / size_) + 1;
  rows_ = static_cast<std::int64_t>((ymax - ymin) / size_) + 1;
  while (columns_ * rows_ > 4 * static_cast<std::int64_t>(cells_.size()) + 64) {
    size_ *= 2;
    columns_ = static_cast<std::int64_t>((xmax - xmin) / size_) + 1;
    rows_ = static_cast<std::int64_t>((ymax - ymin) / size_) + 1;
  }
  buckets_.resize(static_cast<std::size_t>(columns_ * rows_));
  for (std::uint32_t k = 0; k < cells_.size(); ++k) {
    Span s;
    if (!SpanOf(cells_[k]->box, 0, &s)) {
      odd_.push_back(k);
      continue;
    }
    const auto c0 = static_cast<std::int64_t>((s.xmin - x0_) / size_), c1 = static_cast<std::int64_t>((s.xmax - x0_) / size_);
    const auto r0 = static_cast<std::int64_t>((s.ymin - y0_) / size_), r1 = static_cast<std::int64_t>((s.ymax - y0_) / size_);
    for (std::int64_t r = r0; r <= r1; ++r)
      for (std::int64_t c = c0; c <= c1; ++c) buckets_[static_cast<std::size_t>(r * columns_ + c)].push_back(k);
  }
}

void LayerCells::Near(const pl3::Box& box, std::int32_t margin, std::vector<DRCCell*>* out) const {
  out->clear();
  std::vector<std::uint32_t> found(odd_);
  // Both boxes grow by the margin, so the query reaches twice as far.
  Span s;
  if (!SpanOf(box, 2.0 * margin, &s)) {
    // A box the wrong way round: every cell is tried, as the list walk does.
    found.clear();
    for (std::uint32_t k = 0; k < cells_.size(); ++k) found.push_back(k);
  } else if (columns_ > 0) {
    const auto clampColumn = [&](double v) {
      return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((v - x0_) / size_)), 0, columns_ - 1);
    };
    const auto clampRow = [&](double v) {
      return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((v - y0_) / size_)), 0, rows_ - 1);
    };
    const std::int64_t c0 = clampColumn(s.xmin), c1 = clampColumn(s.xmax);
    const std::int64_t r0 = clampRow(s.ymin), r1 = clampRow(s.ymax);
    if (++query_ == 0) {
      std::fill(seen_.begin(), seen_.end(), 0);
      query_ = 1;
    }
    for (std::int64_t r = r0; r <= r1; ++r)
      for (std::int64_t c = c0; c <= c1; ++c)
        for (std::uint32_t k : buckets_[static_cast<std::size_t>(r * columns_ + c)])
          if (seen_[k] != query_) {
            seen_[k] = query_;
            found.push_back(k);
          }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
  }
  for (std::uint32_t k : found)
    if (BoxesOverlapWithMargin(box, cells_[k]->box, margin)) out->push_back(cells_[k]);
}

}  // namespace autocut
