// Rectangles, regions and pixel spans.
#include <algorithm>
#include <cstring>

#include "platform/gdi_internal.h"

namespace pl3::gdi {
namespace {

// Compares the rectangles from `first` to the end of `rects`, so `first` has to be the start of
// the last band. Only left and right are looked at; AddBand checks the vertical fit itself.
bool SameIntervals(const std::vector<RECT>& rects, std::size_t first, const std::vector<Interval>& iv) {
  // Equal counts here are what keep rects[first + i] in range in the loop below.
  if (rects.size() - first != iv.size()) return false;
  for (std::size_t i = 0; i < iv.size(); ++i) {
    if (rects[first + i].left != iv[i].x0 || rects[first + i].right != iv[i].x1) return false;
  }
  return true;
}

// Appends bands, merging a band into the one above when they touch and hold
// the same intervals, which keeps regions canonical.
struct RegionBuilder {
  Region region;
  // Index of the last band's first rectangle. An index stays valid when push_back reallocates the
  // vector, which a pointer or iterator would not.
  std::size_t lastBand = 0;
  // Needed because 0 is also a real band start; without it the first call would read from an empty
  // vector.
  bool haveBand = false;

  // Bands must arrive from top to bottom with sorted, disjoint intervals. For example, {2,8} for
  // rows 0 to 5 and then {2,8} for rows 5 to 9 ends as the single rectangle 2,0,8,9. An empty band
  // is skipped, and the gap it leaves stops the next band from merging, since its top no longer
  // meets the last bottom.
  void AddBand(int top, int bottom, const std::vector<Interval>& iv) {
    if (iv.empty() || bottom <= top) return;
    auto& rects = region.rects;
    if (haveBand && rects[lastBand].bottom == top && SameIntervals(rects, lastBand, iv)) {
      // The last band runs to the end of the vector, and its rectangles share one bottom, so they
      // all have to grow together.
      for (std::size_t i = lastBand; i < rects.size(); ++i) rects[i].bottom = bottom;
      return;
    }
    lastBand = rects.size();
    haveBand = true;
    for (const Interval& i : iv) rects.push_back(RECT{i.x0, top, i.x1, bottom});
  }
};

// The intervals of the band of `r` that holds row y; `cursor` walks forward.
void BandAt(const Region& r, int y, std::size_t& cursor, std::vector<Interval>& out) {
  out.clear();
  const auto& rects = r.rects;
  while (cursor < rects.size() && rects[cursor].bottom <= y) ++cursor;
  // The scan uses its own index and leaves `cursor` at the band, because the next y asked for may
  // still fall inside the same rectangles. Rows must not decrease from call to call, as the cursor
  // does not go back.
  for (std::size_t i = cursor; i < rects.size() && rects[i].top <= y; ++i) {
    if (rects[i].bottom > y) out.push_back(Interval{rects[i].left, rects[i].right});
  }
}

// `k` is the caller's cursor and only moves forward, so x must not decrease between calls on one
// list. Intervals are half-open: {4,6} covers 4 and 5, and at x = 6 it is skipped.
bool Covered(const std::vector<Interval>& iv, std::size_t& k, int x) {
  while (k < iv.size() && iv[k].x1 <= x) ++k;
  return k < iv.size() && iv[k].x0 <= x;
}

// Cuts the row at every edge of both inputs. Inside one segment membership cannot change, so
// testing its left end decides the whole segment. With a = {0,10}, b = {4,6} and kDiff the edges
// are 0, 4, 6, 10, and the result is {0,4} and {6,10}.
void CombineIntervals(const std::vector<Interval>& a, const std::vector<Interval>& b, RegionOp op,
                      std::vector<Interval>& out) {
  out.clear();
  std::vector<int> xs;
  xs.reserve(2 * (a.size() + b.size()));
  for (const Interval& i : a) xs.insert(xs.end(), {i.x0, i.x1});
  for (const Interval& i : b) xs.insert(xs.end(), {i.x0, i.x1});
  std::sort(xs.begin(), xs.end());
  // Edges shared by both inputs would otherwise form segments of zero width.
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::size_t ka = 0, kb = 0;
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    const bool inA = Covered(a, ka, xs[i]);
    const bool inB = Covered(b, kb, xs[i]);
    bool in = false;
    switch (op) {
      case RegionOp::kAnd: in = inA && inB; break;
      case RegionOp::kOr: in = inA || inB; break;
      case RegionOp::kXor: in = inA != inB; break;
      case RegionOp::kDiff: in = inA && !inB; break;
    }
    if (!in) continue;
    // Joins a segment to the one it touches, so kOr of {0,5} and {5,9} gives {0,9}. SameIntervals
    // depends on this: the same pixels must produce the same list in every band.
    if (!out.empty() && out.back().x1 == xs[i]) {
      out.back().x1 = xs[i + 1];
    } else {
      out.push_back(Interval{xs[i], xs[i + 1]});
    }
  }
}

}  // namespace

// Corners may come in either order. A rectangle without width or height gives a region with no
// rectangles, so no empty rectangle gets into the list.
Region Region::FromRect(int left, int top, int right, int bottom) {
  Region r;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (left < right && top < bottom) r.rects.push_back(RECT{left, top, right, bottom});
  return r;
}

// The top needs no update in the loop, because rectangles are kept in order of top and the first
// one already has the smallest.
RECT Region::Box() const {
  if (rects.empty()) return RECT{0, 0, 0, 0};
  RECT box = rects.front();
  for (const RECT& rc : rects) {
    box.left = std::min(box.left, rc.left);
    box.right = std::max(box.right, rc.right);
    box.bottom = std::max(box.bottom, rc.bottom);
  }
  return box;
}

// Counting rectangles is enough because equal neighbouring bands are merged; a plain rectangle is
// held as exactly one entry.
int Region::Kind() const {
  if (rects.empty()) return NULLREGION;
  return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Moving all rectangles by the same amount keeps their order and their touching edges, so the
// bands need no rebuilding.
void Region::Offset(int dx, int dy) {
  for (RECT& rc : rects) OffsetRect(&rc, dx, dy);
}

bool Region::Contains(int x, int y) const {
  for (const RECT& rc : rects) {
    // Rectangles are sorted by top, so none after this one can reach up to row y.
    if (rc.top > y) break;
    if (y < rc.bottom && x >= rc.left && x < rc.right) return true;
  }
  return false;
}

// Rectangles that merely share an edge do not count, since IntersectRect rejects an empty overlap;
// `tmp` is only there to receive it.
bool Region::Intersects(const RECT& area) const {
  RECT tmp;
  for (const RECT& rc : rects) {
    if (IntersectRect(&tmp, &rc, &area)) return true;
  }
  return false;
}

// Does for rows what CombineIntervals does for columns: between two neighbouring y edges no
// rectangle starts or ends, so the row at ys[i] stands for the whole band. The result is built
// apart from the inputs.
Region CombineRegions(const Region& a, const Region& b, RegionOp op) {
  std::vector<int> ys;
  // The casts give the braced list one element type, int, whatever type LONG is.
  for (const RECT& rc : a.rects) ys.insert(ys.end(), {static_cast<int>(rc.top), static_cast<int>(rc.bottom)});
  for (const RECT& rc : b.rects) ys.insert(ys.end(), {static_cast<int>(rc.top), static_cast<int>(rc.bottom)});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  RegionBuilder builder;
  std::vector<Interval> ia, ib, out;
  // One cursor per input. They can be carried from band to band because ys is ascending.
  std::size_t ca = 0, cb = 0;
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    BandAt(a, ys[i], ca, ia);
    BandAt(b, ys[i], cb, ib);
    CombineIntervals(ia, ib, op, out);
    builder.AddBand(ys[i], ys[i + 1], out);
  }
  return builder.region;
}

// Drops empty spans, sorts by row and then by x0, and joins spans that overlap or touch. On one
// row, 5 to 9 and 0 to 5 become 0 to 9.
void NormalizeSpans(SpanList& spans) {
  std::erase_if(spans, [](const Span& s) { return s.x1 <= s.x0; });
  std::sort(spans.begin(), spans.end(), [](const Span& p, const Span& q) {
    return p.y != q.y ? p.y < q.y : p.x0 < q.x0;
  });
  // Counts the spans kept at the front of the same vector. It does not pass i, so no span is
  // overwritten before it has been read.
  std::size_t n = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (n > 0 && spans[n - 1].y == spans[i].y && spans[i].x0 <= spans[n - 1].x1) {
      spans[n - 1].x1 = std::max(spans[n - 1].x1, spans[i].x1);
    } else {
      spans[n++] = spans[i];
    }
  }
  spans.resize(n);
}

// Both lists must be sorted by row and x0, as NormalizeSpans leaves them. Taking 2 to 4 and 8 to
// 12 out of 0 to 10 yields 0 to 2 and 4 to 8.
SpanList SubtractSpans(const SpanList& a, const SpanList& b) {
  SpanList out;
  std::size_t j = 0;
  for (const Span& s : a) {
    while (j < b.size() && (b[j].y < s.y || (b[j].y == s.y && b[j].x1 <= s.x0))) ++j;
    int x = s.x0;
    // k runs ahead while j stays, because a span of b that reaches past s may also cut the next
    // span of a on this row.
    for (std::size_t k = j; k < b.size() && b[k].y == s.y && b[k].x0 < s.x1; ++k) {
      if (b[k].x0 > x) out.push_back(Span{s.y, x, b[k].x0});
      x = std::max(x, b[k].x1);
    }
    if (x < s.x1) out.push_back(Span{s.y, x, s.x1});
  }
  return out;
}

// Accepts spans in any order, with overlaps. A one-row band is added per y, and AddBand folds
// equal rows together, so the spans of a ten-row box end as one rectangle.
Region RegionFromSpans(SpanList spans) {
  NormalizeSpans(spans);
  RegionBuilder builder;
  std::vector<Interval> row;
  // No step in the loop header: the inner loop consumes the row, and takes at least the span that
  // set y.
  for (std::size_t i = 0; i < spans.size();) {
    const int y = spans[i].y;
    row.clear();
    for (; i < spans.size() && spans[i].y == y; ++i) row.push_back(Interval{spans[i].x0, spans[i].x1});
    builder.AddBand(y, y + 1, row);
  }
  return builder.region;
}

}  // namespace pl3::gdi

using pl3::gdi::Region;
using pl3::gdi::RegionObject;

// ---------------------------------------------------------------------------
// Rectangles

BOOL SetRect(RECT* rc, int left, int top, int right, int bottom) {
  if (!rc) return FALSE;
  *rc = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(RECT* rc) { return SetRect(rc, 0, 0, 0, 0); }

BOOL CopyRect(RECT* dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

// A null pointer counts as empty, and so does a rectangle whose sides are crossed.
BOOL IsRectEmpty(const RECT* rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }

// Compares coordinates, not pixels, so two empty rectangles at different places are not equal.
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Right and bottom are outside: 0,0,10,10 holds (9,9) but not (10,10).
BOOL PtInRect(const RECT* rc, POINT pt) {
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

BOOL OffsetRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left += dx;
  rc->right += dx;
  rc->top += dy;
  rc->bottom += dy;
  return TRUE;
}

// Both sides move, so the width changes by twice dx. A negative dx can cross the sides: 0 to 10
// with dx = -6 becomes 6 to 4, which IsRectEmpty reports as empty.
BOOL InflateRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left -= dx;
  rc->right += dx;
  rc->top -= dy;
  rc->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Worked out in a local first, so `dst` may be the same rectangle as `a` or `b`.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

// Empty inputs are left out of the box; otherwise a rectangle of zeros would stretch the result to
// the origin. `dst` may be one of the inputs, since both are read before it is written.
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (ea) {
    *dst = *b;
  } else if (eb) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

// Cuts only where the remainder is still a rectangle. From 0,0,10,10, taking 0,0,10,4 leaves
// 0,4,10,10, while taking 3,3,5,5 leaves the whole of `a`.
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  RECT r = *a;
  RECT cut;
  if (IntersectRect(&cut, a, b)) {
    const bool fullWidth = cut.left <= a->left && cut.right >= a->right;
    const bool fullHeight = cut.top <= a->top && cut.bottom >= a->bottom;
    if (fullWidth && fullHeight) {
      r = RECT{0, 0, 0, 0};
    } else if (fullWidth && cut.top <= a->top) {
      r.top = cut.bottom;
    } else if (fullWidth && cut.bottom >= a->bottom) {
      r.bottom = cut.top;
    } else if (fullHeight && cut.left <= a->left) {
      r.left = cut.right;
    } else if (fullHeight && cut.right >= a->right) {
      r.right = cut.left;
    }
  }
  *dst = r;
  return !IsRectEmpty(dst);
}

// ---------------------------------------------------------------------------
// Region handles

namespace {

HRGN NewRegion(Region r) {
  auto* obj = new RegionObject;
  obj->region = std::move(r);
  pl3::gdi::Register(obj);
  return pl3::gdi::ToHandle<HRGN>(obj);
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return NewRegion(Region::FromRect(left, top, right, bottom));
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
  if (!rc) return nullptr;
  return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

// The corners are put in order here because the box goes straight to AddEllipseSpans, without the
// swap that FromRect does.
HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  pl3::gdi::SpanList spans;
  pl3::gdi::AddEllipseSpans(spans, left, top, right, bottom, RECT{left, top, right, bottom});
  return NewRegion(pl3::gdi::RegionFromSpans(std::move(spans)));
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
  if (!pts || count < 0) return nullptr;
  std::vector<double> xy;
  RECT bounds{0, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    xy.push_back(pts[i].x);
    xy.push_back(pts[i].y);
    // The vertex is boxed as one pixel because UnionRect ignores empty rectangles. Points (2,3)
    // and (8,3) give bounds of 2,3,9,4.
    RECT p{pts[i].x, pts[i].y, pts[i].x + 1, pts[i].y + 1};
    if (i == 0) {
      bounds = p;
    } else {
      UnionRect(&bounds, &bounds, &p);
    }
  }
  pl3::gdi::SpanList spans;
  // Fewer than three points enclose nothing; the caller still gets a handle, to an empty region.
  if (count >= 3) pl3::gdi::AddPolygonSpans(spans, xy.data(), &count, 1, fillMode == WINDING, bounds);
  return NewRegion(pl3::gdi::RegionFromSpans(std::move(spans)));
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  RegionObject* r = pl3::gdi::GetRegionObject(rgn);
  if (!r) return FALSE;
  r->region = Region::FromRect(left, top, right, bottom);
  return TRUE;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  RegionObject* d = pl3::gdi::GetRegionObject(dst);
  RegionObject* ra = pl3::gdi::GetRegionObject(a);
  if (!d || !ra) return ERROR;
  // Handled before `b` is looked up, so a copy works without a valid second source.
  if (mode == RGN_COPY) {
    d->region = ra->region;
    return d->region.Kind();
  }
  RegionObject* rb = pl3::gdi::GetRegionObject(b);
  if (!rb) return ERROR;
  pl3::gdi::RegionOp op;
  switch (mode) {
    case RGN_AND: op = pl3::gdi::RegionOp::kAnd; break;
    case RGN_OR: op = pl3::gdi::RegionOp::kOr; break;
    case RGN_XOR: op = pl3::gdi::RegionOp::kXor; break;
    case RGN_DIFF: op = pl3::gdi::RegionOp::kDiff; break;
    default: return ERROR;
  }
  // The combined region is complete before it is assigned, so `dst` may be the same handle as `a`
  // or `b`.
  d->region = pl3::gdi::CombineRegions(ra->region, rb->region, op);
  return d->region.Kind();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  RegionObject* r = pl3::gdi::GetRegionObject(rgn);
  if (!r) return ERROR;
  r->region.Offset(dx, dy);
  return r->region.Kind();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  RegionObject* r = pl3::gdi::GetRegionObject(rgn);
  return r && r->region.Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
  RegionObject* r = pl3::gdi::GetRegionObject(rgn);
  return r && rc && r->region.Intersects(*rc);
}

// Comparing the lists entry by entry is enough because regions are canonical: the same pixels are
// split into the same rectangles in the same order.
BOOL EqualRgn(HRGN a, HRGN b) {
  RegionObject* ra = pl3::gdi::GetRegionObject(a);
  RegionObject* rb = pl3::gdi::GetRegionObject(b);
  if (!ra || !rb || ra->region.rects.size() != rb->region.rects.size()) return FALSE;
  for (std::size_t i = 0; i < ra->region.rects.size(); ++i) {
    if (!EqualRect(&ra->region.rects[i], &rb->region.rects[i])) return FALSE;
  }
  return TRUE;
}

int GetRgnBox(HRGN rgn, RECT* out) {
  RegionObject* r = pl3::gdi::GetRegionObject(rgn);
  if (!r || !out) return ERROR;
  *out = r->region.Box();
  return r->region.Kind();
}

// With a null `out` the call only reports the size needed; a buffer that is too small gets 0 and
// is left untouched.
DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* out) {
  RegionObject* r = pl3::gdi::GetRegionObject(rgn);
  if (!r) return 0;
  const auto& rects = r->region.rects;
  const DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  if (!out) return needed;
  if (size < needed) return 0;
  out->rdh.dwSize = sizeof(RGNDATAHEADER);
  out->rdh.iType = RDH_RECTANGLES;
  out->rdh.nCount = static_cast<DWORD>(rects.size());
  out->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  out->rdh.rcBound = r->region.Box();
  if (!rects.empty()) std::memcpy(out->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return needed;
}

// ---------------------------------------------------------------------------
// Surface damage

namespace {

// Widened before the multiplication so that a large rectangle does not overflow int. Crossed sides
// count as 0, which lets Overlap return such a rectangle when two do not meet.
long long Area(const RECT& r) {
  return r.left < r.right && r.top < r.bottom ? static_cast<long long>(r.right - r.left) * (r.bottom - r.top) : 0;
}

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT Overlap(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

}  // namespace

void pl3::SurfaceDamage::Add(const RECT& added) {
  RECT r = added;
  // A rectangle that r joins without covering more pixels than the two
  // cover (one inside the other, the next run of the same rows) merges
  // with it, and the grown r is tried against the rest again.
  for (int i = 0; i < count;) {
    const RECT u = Union(rects[i], r);
    // 0,0,10,5 and 0,5,10,9 merge, as the union of 90 equals 50 + 40 - 0. 0,0,2,2 and 4,4,6,6 do
    // not: their union is 36 against 8.
    if (Area(u) <= Area(rects[i]) + Area(r) - Area(Overlap(rects[i], r))) {
      r = u;
      // The last entry fills the hole, so the list has no lasting order.
      rects[i] = rects[--count];
      i = 0;
    } else {
      ++i;
    }
  }
  // With the list full, r joins the entry whose box grows least. That frees one slot, which keeps
  // the append below within kMaxRects, at the cost of covering pixels that were not damaged.
  if (count == kMaxRects) {
    int best = 0;
    long long growth = -1;
    for (int i = 0; i < count; ++i) {
      const long long g = Area(Union(rects[i], r)) - Area(rects[i]);
      if (growth < 0 || g < growth) growth = g, best = i;
    }
    r = Union(rects[best], r);
    rects[best] = rects[--count];
  }
  rects[count++] = r;
}
