#include "geometry/pot2.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "platform/reset_hooks.h"
#include "store/seams.h"

namespace pl3 {
namespace {

double Diff(std::int32_t a, std::int32_t b) {
  return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)));
}

double Cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

// 1 when the turn at the leftmost point is not clockwise.
int Orientation(std::uint32_t n, const Point* p) {
  std::uint32_t m = 0;
  std::uint32_t best = 0x7FFFFFFF;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (static_cast<std::uint32_t>(p[i].x) < best) {
      best = static_cast<std::uint32_t>(p[i].x);
      m = i;
    }
  }
  const Point& prev = p[m == 0 ? n - 1 : m - 1];
  const Point& next = p[m + 1 == n ? 0 : m + 1];
  const Point& pm = p[m];
  const double c = Diff(next.x, pm.x) * Diff(prev.y, pm.y) - Diff(next.y, pm.y) * Diff(prev.x, pm.x);
  return c < 0 ? 0 : 1;
}

// The box of a segment with its coordinates taken as unsigned, as the crossing
// test takes them: segments whose boxes do not meet cannot cross.
struct UBox {
  std::uint32_t x0, y0, x1, y1;
};

UBox BoxOf(const Point& a, const Point& b) {
  const auto ax = static_cast<std::uint32_t>(a.x), ay = static_cast<std::uint32_t>(a.y);
  const auto bx = static_cast<std::uint32_t>(b.x), by = static_cast<std::uint32_t>(b.y);
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// The shortest-valid-diagonal split, without its cubic table.
//
// The plain method fills a table of every valid diagonal's squared length,
// then splits each index list at its smallest entry (ties: the first pair in
// index order). Validity depends on the outline alone, and a sub-list's
// smallest entry is never smaller than its parent's, so the diagonal every
// list splits at is the first one, in the order (length, smaller index,
// larger index), that is valid and crosses no diagonal chosen before it.
// Walking the candidates in that order and keeping each valid one that
// lands inside a single unsplit list therefore builds the same split tree;
// a list where none lands is split at (0, 2) over and over, as the plain
// method does when it finds no entry. Candidates are gathered in bands of
// length, each from the lists left unsplit by the bands before it (on a large
// outline through a grid of the points, each point looking only at those
// within the band's reach), and ordered lazily (by buckets of length, each
// sorted when reached, after the candidates whose ends no longer share a list
// have left it); the walk stops when every list is a triangle, and the
// crossing test against the outline tests exactly only the edges whose boxes
// meet the diagonal's (on a large outline, found through a grid of the edges).

struct Candidate {
  double key;  // squared length
  std::uint32_t i, j;
};

bool Before(const Candidate& x, const Candidate& y) {
  if (x.key != y.key) return x.key < y.key;
  if (x.i != y.i) return x.i < y.i;
  return x.j < y.j;
}

constexpr std::uint32_t kUnsplit = 0xFFFFFFFFu;

// A list of the split tree: unsplit, or split at indices a < b into the
// first sub-list (child) and the second (child + 1).
struct Node {
  std::uint32_t a = kUnsplit, b = 0, child = 0;
};

// The crossing test, coordinates taken as unsigned. The products need 66
// bits in general (in double precision they would round, and segments whose
// boxes lie apart could be reported as meeting); `Wide` may be 64 bits when
// every coordinate difference is below 2^31.
template <typename Wide>
int SegmentsMeet(Point a, Point b, Point c, Point d) {
  auto u = [](std::int32_t v) { return static_cast<std::int64_t>(static_cast<std::uint32_t>(v)); };
  const std::int64_t abx = u(b.x) - u(a.x), aby = u(b.y) - u(a.y);
  const std::int64_t cdx = u(d.x) - u(c.x), cdy = u(d.y) - u(c.y);
  const std::int64_t acx = u(c.x) - u(a.x), acy = u(c.y) - u(a.y);
  const Wide D = Wide{cdx} * aby - Wide{cdy} * abx;
  if (D == 0) return 0;
  const Wide s = Wide{acy} * abx - Wide{acx} * aby;
  const Wide t = Wide{acy} * cdx - Wide{acx} * cdy;
  if (D > 0) return (s >= 0 && s <= D && t >= 0 && t <= D) ? 1 : 0;
  return (s <= 0 && s >= D && t <= 0 && t >= D) ? 1 : 0;
}

// The outline's edge boxes, one array per side, in the unsigned coordinates
// the crossing test uses, shifted by 2^31 so that signed comparisons order
// them: the box test then runs over every edge at once in vector registers.
struct EdgeBoxes {
  std::vector<std::int32_t> x0, y0, x1, y1;  // edge k runs from point k to point k - 1
  std::vector<std::uint8_t> meets;            // per edge, padded to whole words
  bool narrow = false;                        // every coordinate difference below 2^31
};

std::int32_t Ordered(std::uint32_t v) { return static_cast<std::int32_t>(v ^ 0x80000000u); }

void BuildEdgeBoxes(std::uint32_t n, const Point* p, EdgeBoxes& e) {
  e.x0.resize(n);
  e.y0.resize(n);
  e.x1.resize(n);
  e.y1.resize(n);
  e.meets.assign((n + 7) / 8 * 8, 0);
  for (std::uint32_t k = 0; k < n; ++k) {
    const UBox b = BoxOf(p[k], p[k == 0 ? n - 1 : k - 1]);
    e.x0[k] = Ordered(b.x0);
    e.y0[k] = Ordered(b.y0);
    e.x1[k] = Ordered(b.x1);
    e.y1[k] = Ordered(b.y1);
  }
  const std::int64_t width =
      std::int64_t{*std::max_element(e.x1.begin(), e.x1.end())} - *std::min_element(e.x0.begin(), e.x0.end());
  const std::int64_t height =
      std::int64_t{*std::max_element(e.y1.begin(), e.y1.end())} - *std::min_element(e.y0.begin(), e.y0.end());
  e.narrow = width < (std::int64_t{1} << 31) && height < (std::int64_t{1} << 31);
}

// The crossing test of diagonal i-j and edge k, as narrow as the outline allows.
bool Crosses(std::uint32_t n, const Point* p, const EdgeBoxes& e, std::uint32_t i, std::uint32_t j, std::uint32_t k) {
  const Point& a = p[j];
  const Point& b = p[i];
  const Point& c = p[k];
  const Point& d = p[k == 0 ? n - 1 : k - 1];
  return (e.narrow ? SegmentsMeet<std::int64_t>(a, b, c, d) : SegmentsMeet<__int128>(a, b, c, d)) != 0;
}

// Square cells over a box of coordinates, numbered row by row. A cell's
// column only grows with the coordinate, so two boxes that meet share a cell.
struct Cells {
  std::int64_t x0 = 0, y0 = 0;
  double perUnit = 1;
  std::int64_t cols = 1, rows = 1;

  // Cells of about `side` units, but never many more than `most` of them.
  void Cover(std::int64_t minX, std::int64_t minY, std::int64_t maxX, std::int64_t maxY, double side, double most) {
    x0 = minX;
    y0 = minY;
    const double w = static_cast<double>(maxX - minX) + 1, h = static_cast<double>(maxY - minY) + 1;
    side = std::max(side, 1.0);
    const double count = (w / side) * (h / side);
    if (count > most) side *= std::sqrt(count / most);
    perUnit = 1 / side;
    cols = static_cast<std::int64_t>(static_cast<double>(maxX - minX) * perUnit) + 1;
    rows = static_cast<std::int64_t>(static_cast<double>(maxY - minY) * perUnit) + 1;
  }
  static std::int64_t Clamp(double at, std::int64_t count) {
    if (!(at > 0)) return 0;
    return at >= static_cast<double>(count - 1) ? count - 1 : static_cast<std::int64_t>(at);
  }
  std::int64_t Col(std::int64_t x) const { return Clamp(static_cast<double>(x - x0) * perUnit, cols); }
  std::int64_t Row(std::int64_t y) const { return Clamp(static_cast<double>(y - y0) * perUnit, rows); }
  std::size_t Count() const { return static_cast<std::size_t>(cols * rows); }
};

// The outline's edges filed by the cells their boxes meet (in the unsigned
// coordinates of the crossing test), each entry with its edge's box, so that
// a short diagonal is tested against the edges near it only. An edge filed
// in two cells the diagonal meets is tested twice, to the same result. Not
// used when the edges would fill too many cells (long edges over fine cells).
struct EdgeGrid {
  Cells cells;
  bool usable = false;
  std::vector<std::uint32_t> start;  // per cell into the entries, one more at the end
  std::vector<std::uint32_t> edge;
  std::vector<std::int32_t> x0, y0, x1, y1;  // per entry: its edge's box, as in EdgeBoxes
  std::vector<std::int32_t> col, row;         // per point: its cell
};

// The most cells a diagonal's box may meet for the grid to be worth walking.
constexpr std::int64_t kMostCellsPerTest = 16;

// An edge's cells: first and last column, first and last row.
std::array<std::int32_t, 4> SpanOf(const EdgeGrid& g, std::uint32_t n, std::uint32_t k) {
  const std::uint32_t m = k == 0 ? n - 1 : k - 1;
  return {std::min(g.col[k], g.col[m]), std::max(g.col[k], g.col[m]), std::min(g.row[k], g.row[m]),
          std::max(g.row[k], g.row[m])};
}

void BuildEdgeGrid(std::uint32_t n, const Point* p, double side, const EdgeBoxes& e, EdgeGrid& g) {
  std::int32_t minX = e.x0[0], minY = e.y0[0], maxX = e.x1[0], maxY = e.y1[0];
  for (std::uint32_t k = 1; k < n; ++k) {
    minX = std::min(minX, e.x0[k]);
    minY = std::min(minY, e.y0[k]);
    maxX = std::max(maxX, e.x1[k]);
    maxY = std::max(maxY, e.y1[k]);
  }
  g.cells.Cover(minX, minY, maxX, maxY, side, 2.0 * n);
  const Cells& c = g.cells;
  // A box's cells are those of its corners: the cell of a coordinate only
  // grows with it.
  g.col.resize(n);
  g.row.resize(n);
  for (std::uint32_t k = 0; k < n; ++k) {
    g.col[k] = static_cast<std::int32_t>(c.Col(Ordered(static_cast<std::uint32_t>(p[k].x))));
    g.row[k] = static_cast<std::int32_t>(c.Row(Ordered(static_cast<std::uint32_t>(p[k].y))));
  }
  g.start.assign(c.Count() + 1, 0);
  g.usable = false;
  std::size_t filed = 0;
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::array<std::int32_t, 4> s = SpanOf(g, n, k);
    filed += static_cast<std::size_t>((s[1] - s[0] + 1) * (s[3] - s[2] + 1));
    if (filed > 8 * static_cast<std::size_t>(n)) return;
    for (std::int64_t r = s[2]; r <= s[3]; ++r)
      for (std::int64_t col = s[0]; col <= s[1]; ++col) ++g.start[static_cast<std::size_t>(r * c.cols + col) + 1];
  }
  for (std::size_t k = 1; k < g.start.size(); ++k) g.start[k] += g.start[k - 1];
  g.edge.resize(filed);
  g.x0.resize(filed);
  g.y0.resize(filed);
  g.x1.resize(filed);
  g.y1.resize(filed);
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::array<std::int32_t, 4> s = SpanOf(g, n, k);
    for (std::int64_t r = s[2]; r <= s[3]; ++r) {
      for (std::int64_t col = s[0]; col <= s[1]; ++col) {
        const std::uint32_t at = g.start[static_cast<std::size_t>(r * c.cols + col)]++;
        g.edge[at] = k;
        g.x0[at] = e.x0[k];
        g.y0[at] = e.y0[k];
        g.x1[at] = e.x1[k];
        g.y1[at] = e.y1[k];
      }
    }
  }
  // Filing moved each cell's start up to the next cell's.
  for (std::size_t k = g.start.size() - 1; k > 0; --k) g.start[k] = g.start[k - 1];
  g.start[0] = 0;
  g.usable = true;
}

// The points filed by cell (in their own signed coordinates), for finding
// the short diagonals of a band without looking at every pair. Not used when
// the outline spans 2^31 units or more, where a difference of coordinates
// wraps and points far apart may count as near.
struct PointGrid {
  Cells cells;
  bool usable = false;
  double side = 1;
  std::size_t filled = 1;            // cells holding a point
  std::vector<std::uint32_t> start;   // per cell, one more at the end
  std::vector<std::uint32_t> index;   // each cell's points from the last down
  std::vector<std::uint32_t> cellOf;  // per point
  std::vector<double> xs, ys;  // exact: the coordinates fit in 32 bits
};

void BuildPointGrid(std::uint32_t n, const Point* p, double side, PointGrid& g) {
  std::int64_t minX = p[0].x, minY = p[0].y, maxX = p[0].x, maxY = p[0].y;
  for (std::uint32_t k = 1; k < n; ++k) {
    minX = std::min<std::int64_t>(minX, p[k].x);
    minY = std::min<std::int64_t>(minY, p[k].y);
    maxX = std::max<std::int64_t>(maxX, p[k].x);
    maxY = std::max<std::int64_t>(maxY, p[k].y);
  }
  g.usable = maxX - minX < (std::int64_t{1} << 31) && maxY - minY < (std::int64_t{1} << 31);
  if (!g.usable) return;
  g.cells.Cover(minX, minY, maxX, maxY, side, 2.0 * n);
  g.side = 1 / g.cells.perUnit;
  const Cells& c = g.cells;
  g.start.assign(c.Count() + 1, 0);
  g.cellOf.resize(n);
  for (std::uint32_t k = 0; k < n; ++k) {
    g.cellOf[k] = static_cast<std::uint32_t>(c.Row(p[k].y) * c.cols + c.Col(p[k].x));
    ++g.start[g.cellOf[k] + 1];
  }
  g.filled = 0;
  for (std::size_t k = 1; k < g.start.size(); ++k) {
    g.filled += g.start[k] != 0;
    g.start[k] += g.start[k - 1];
  }
  g.index.resize(n);
  g.xs.resize(n);
  g.ys.resize(n);
  for (std::uint32_t k = n; k-- > 0;) {
    const std::uint32_t at = g.start[g.cellOf[k]]++;
    g.index[at] = k;
    g.xs[at] = p[k].x;
    g.ys[at] = p[k].y;
  }
  for (std::size_t k = g.start.size() - 1; k > 0; --k) g.start[k] = g.start[k - 1];
  g.start[0] = 0;
}

// The outline test of a diagonal from i to j: it may meet no edge that has
// neither i nor j as an end point. The boxes sort out the few edges worth the
// exact test.
bool CrossesNoEdge(std::uint32_t n, const Point* p, EdgeBoxes& e, EdgeGrid& g, std::uint32_t i, std::uint32_t j) {
  const UBox d = BoxOf(p[j], p[i]);
  const std::int32_t dx0 = Ordered(d.x0), dy0 = Ordered(d.y0), dx1 = Ordered(d.x1), dy1 = Ordered(d.y1);
  const std::int32_t *x0 = e.x0.data(), *y0 = e.y0.data(), *x1 = e.x1.data(), *y1 = e.y1.data();
  if (g.usable) {
    const Cells& c = g.cells;
    const std::int64_t c0 = std::min(g.col[i], g.col[j]), c1 = std::max(g.col[i], g.col[j]);
    const std::int64_t r0 = std::min(g.row[i], g.row[j]), r1 = std::max(g.row[i], g.row[j]);
    if ((c1 - c0 + 1) * (r1 - r0 + 1) <= kMostCellsPerTest) {
      const std::uint32_t i1 = i + 1 == n ? 0 : i + 1, j1 = j + 1 == n ? 0 : j + 1;
      for (std::int64_t r = r0; r <= r1; ++r) {
        const auto row = static_cast<std::size_t>(r * c.cols);
        for (std::uint32_t at = g.start[row + static_cast<std::size_t>(c0)],
                           end = g.start[row + static_cast<std::size_t>(c1) + 1];
             at < end; ++at) {
          // The boxes meet when all four differences are at least 0: one
          // branch, rarely taken, on the sign of their union.
          const std::int64_t apart = (std::int64_t{dx1} - g.x0[at]) | (std::int64_t{g.x1[at]} - dx0) |
                                     (std::int64_t{dy1} - g.y0[at]) | (std::int64_t{g.y1[at]} - dy0);
          if (apart < 0) continue;
          const std::uint32_t k = g.edge[at];
          if (k == i || k == i1 || k == j || k == j1) continue;
          if (Crosses(n, p, e, i, j, k)) return false;
        }
      }
      return true;
    }
  }
  std::uint8_t* const meets = e.meets.data();
  for (std::uint32_t k = 0; k < n; ++k)
    meets[k] = static_cast<std::uint8_t>((x0[k] <= dx1) & (dx0 <= x1[k]) & (y0[k] <= dy1) & (dy0 <= y1[k]));
  // The edges ending at i or j.
  meets[i] = meets[i + 1 == n ? 0 : i + 1] = 0;
  meets[j] = meets[j + 1 == n ? 0 : j + 1] = 0;
  static_assert(std::endian::native == std::endian::little, "a word's lowest byte is its first edge");
  for (std::uint32_t w = 0; w < n; w += 8) {
    std::uint64_t word;
    std::memcpy(&word, meets + w, sizeof word);
    for (; word; word &= word - 1) {
      const std::uint32_t k = w + static_cast<std::uint32_t>(__builtin_ctzll(word)) / 8;
      if (Crosses(n, p, e, i, j, k)) return false;
    }
  }
  return true;
}

// The unsplit lists as bit sets of their indices, for each index the
// indices it may share an unsplit list with (a diagonal crosses none chosen
// so far exactly when its two ends share a list), and for each index the
// lists holding it.
struct Lists {
  std::size_t words = 1;
  std::vector<std::uint64_t> shared;   // per index
  std::vector<std::uint64_t> members;  // per unsplit list
  std::vector<std::uint64_t> holders;  // per index: bits over the unsplit lists
  std::vector<std::uint32_t> node;     // the split tree's node of each unsplit list
  std::vector<std::uint64_t> mask;     // scratch: one set

  std::uint64_t* Shared(std::uint32_t v) { return shared.data() + v * words; }
  std::uint64_t* Members(std::size_t list) { return members.data() + list * words; }
  std::uint64_t* Holders(std::uint32_t v) { return holders.data() + v * words; }
  static bool Has(const std::uint64_t* set, std::size_t v) { return (set[v / 64] >> (v % 64)) & 1; }
  static void Add(std::uint64_t* set, std::size_t v) { set[v / 64] |= std::uint64_t{1} << (v % 64); }
  static void Remove(std::uint64_t* set, std::size_t v) { set[v / 64] &= ~(std::uint64_t{1} << (v % 64)); }
  // Without branches: in a walk most pairs fail, in no pattern.
  bool ShareList(std::uint32_t i, std::uint32_t j) { return Has(Shared(i), j) & Has(Shared(j), i); }

  // One list of every index: there are never more lists than indices.
  void Start(std::uint32_t n) {
    words = (n + 63) / 64;
    members.reserve(static_cast<std::size_t>(n) * words);
    members.assign(words, ~std::uint64_t{0});
    if (n % 64) members.back() = (std::uint64_t{1} << (n % 64)) - 1;
    shared.resize(static_cast<std::size_t>(n) * words);
    for (std::uint32_t v = 0; v < n; ++v) std::copy(members.begin(), members.end(), Shared(v));
    holders.assign(static_cast<std::size_t>(n) * words, 0);
    for (std::uint32_t v = 0; v < n; ++v) Holders(v)[0] = 1;
    node.reserve(n);
    node.assign(1, 0);
    mask.resize(words);
  }

  // The one list holding both i and j (they share one).
  std::size_t ListOf(std::uint32_t i, std::uint32_t j) {
    const std::uint64_t *a = Holders(i), *b = Holders(j);
    std::size_t k = 0;
    while ((a[k] & b[k]) == 0) ++k;
    return k * 64 + static_cast<std::size_t>(__builtin_ctzll(a[k] & b[k]));
  }

  // Splits the list holding i < j into the indices outside (i, j), the first
  // sub-list (tree node `firstNode`), and those inside [i, j], the second
  // (`firstNode` + 1). The smaller side becomes a new list, so that each
  // index moves between lists only as often as its side halves. Returns the
  // old list's tree node.
  std::uint32_t Split(std::uint32_t i, std::uint32_t j, std::uint32_t firstNode) {
    const std::size_t at = ListOf(i, j);
    const std::uint32_t treeNode = node[at];
    const std::size_t added = members.size() / words;
    members.resize(members.size() + words);
    std::uint64_t* const outside = Members(at);
    std::uint64_t* const inside = Members(added);
    for (std::size_t k = 0; k < words; ++k) {
      // Bits i to j of this word.
      const std::size_t lo = k * 64;
      std::uint64_t range = 0;
      if (j >= lo && i < lo + 64) {
        const std::uint32_t from = i > lo ? static_cast<std::uint32_t>(i - lo) : 0;
        const std::uint32_t to = j < lo + 63 ? static_cast<std::uint32_t>(j - lo) : 63;
        range = (to == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << to) - 1) & ~((std::uint64_t{1} << from) - 1);
      }
      inside[k] = outside[k] & range;
      outside[k] &= ~range;
    }
    Add(outside, i);
    Add(outside, j);
    node[at] = firstNode;
    node.push_back(firstNode + 1);
    // The indices of the smaller side stop sharing with the other side (the
    // two ends stay on both). Two indices now apart were on different sides
    // of some split, so one of them forgot the other: a pair shares a list
    // exactly when each still has the other.
    std::size_t outsideCount = 0, insideCount = 0;
    for (std::size_t k = 0; k < words; ++k) {
      outsideCount += static_cast<std::size_t>(__builtin_popcountll(outside[k]));
      insideCount += static_cast<std::size_t>(__builtin_popcountll(inside[k]));
    }
    if (insideCount <= outsideCount) {
      Forget(inside, outside, i, j);
    } else {
      Forget(outside, inside, i, j);
      std::swap_ranges(outside, outside + words, inside);
      std::swap(node[at], node[added]);
    }
    // The new list's indices: held by it, and no longer by the old one
    // unless they are the diagonal's ends.
    for (std::size_t k = 0; k < words; ++k) {
      for (std::uint64_t bits = inside[k]; bits != 0; bits &= bits - 1) {
        const auto v = static_cast<std::uint32_t>(k * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)));
        std::uint64_t* const held = Holders(v);
        Add(held, added);
        if (v != i && v != j) Remove(held, at);
      }
    }
    return treeNode;
  }

  // Appends the indices of unsplit list `list`, ascending.
  void AppendMembers(std::size_t list, std::vector<std::uint32_t>& out) {
    const std::uint64_t* const set = Members(list);
    for (std::size_t k = 0; k < words; ++k)
      for (std::uint64_t bits = set[k]; bits != 0; bits &= bits - 1)
        out.push_back(static_cast<std::uint32_t>(k * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))));
  }

  void Forget(const std::uint64_t* side, const std::uint64_t* other, std::uint32_t i, std::uint32_t j) {
    std::copy(other, other + words, mask.begin());
    Remove(mask.data(), i);
    Remove(mask.data(), j);
    for (std::size_t k = 0; k < words; ++k) {
      for (std::uint64_t bits = side[k]; bits != 0; bits &= bits - 1) {
        const auto v = static_cast<std::uint32_t>(k * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)));
        if (v == i || v == j) continue;
        std::uint64_t* const s = Shared(v);
        for (std::size_t m = 0; m < words; ++m) s[m] &= ~mask[m];
      }
    }
  }
};

struct Corner {
  double epx, epy, enx, eny;  // to the previous and to the next point
  bool convex;
};

// No pair's squared length in doubles reaches this (both differences are
// below 2^33 in magnitude).
constexpr double kLongest = 1.0e20;

// Outlines of this many points and more use the grids: below it looking at
// every pair and every edge costs less than filing them.
constexpr std::uint32_t kGridFrom = 96;
// The first band in mean squared edges, without the grids and with them.
constexpr double kFirstBand = 4, kFirstNearBand = 1;
// The cells of the point grid and of the edge grid, in square roots of the
// first band.
constexpr double kPointCell = 1, kEdgeCell = 2;
// What one point looked at through the grid costs against one pair of a list.
constexpr double kNearCost = 2;

struct Workspace {
  // Written before read: left uninitialised, and kept for the next outline.
  std::unique_ptr<Candidate[]> candidates;
  std::unique_ptr<Candidate[]> ordered;
  std::size_t candidatesRoom = 0, orderedRoom = 0;
  std::vector<std::uint32_t> bucketOf;
  std::vector<std::uint32_t> bucketStart;
  EdgeBoxes edges;
  EdgeGrid edgeGrid;
  PointGrid pointGrid;
  std::vector<std::uint8_t> inBand;   // scratch: the points of the band's lists
  std::vector<std::uint32_t> filed;   // scratch: per cell, the points filed so far
  std::vector<Node> nodes;
  Lists open;
  std::vector<std::uint32_t> stack;   // tree nodes still to emit
  std::vector<std::uint32_t> leafOf;  // per tree node: its unsplit list, when it is a leaf
  std::vector<std::uint32_t> scratch;
  std::vector<Corner> corners;
  std::vector<std::int32_t> xs, ys;  // the points of the band's lists, in list order
  std::vector<std::uint8_t> passes;  // scratch: which pairs from one point are kept
  std::vector<double> keys;          // scratch: the squared lengths from one point
  std::vector<std::uint32_t> members;      // the current band's lists, one after another
  std::vector<std::uint32_t> memberStart;  // where each list starts in `members`
};

// Room for `need` entries of which the first `keep` are kept.
void Reserve(std::unique_ptr<Candidate[]>& array, std::size_t& room, std::size_t need, std::size_t keep = 0) {
  if (need <= room) return;
  need = std::max(need, room + room / 2);
  auto larger = std::make_unique_for_overwrite<Candidate[]>(need);
  std::copy(array.get(), array.get() + keep, larger.get());
  array = std::move(larger);
  room = need;
}

// The outline seen from each point: the two edges leaving it and whether the
// turn there is convex, for the angle test of the diagonals that start there.
void PrepareCorners(std::uint32_t n, const Point* p, int flag, Workspace& w) {
  w.corners.resize(n);
  const bool f = flag != 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Point& pi = p[i];
    const Point& prev = p[i == 0 ? n - 1 : i - 1];
    const Point& next = p[i + 1 == n ? 0 : i + 1];
    Corner& c = w.corners[i];
    c.epx = Diff(prev.x, pi.x);
    c.epy = Diff(prev.y, pi.y);
    c.enx = Diff(next.x, pi.x);
    c.eny = Diff(next.y, pi.y);
    c.convex = (Cross(c.enx, c.eny, c.epx, c.epy) >= 0) == f;
  }
}

// The candidates of one band of squared length (above `lo`, at most `hi`):
// the diagonals between two points of one unsplit list that pass the angle
// test at their smaller end, spread into buckets of squared length (a
// counting sort); each bucket is sorted only when the walk reaches it. A
// pair whose ends share no list now never will again, and a pair adjacent
// in its list is an outline edge or a diagonal already chosen (in an earlier
// band, so no longer than `lo`), so only the other pairs of each list are
// looked at.

// Every pair of each list, each test in one pass without branches: few pairs
// pass, and those are picked out of the pass flags eight at a time.
std::size_t GatherPairs(const Point* p, int flag, double lo, double hi, Workspace& w, Candidate* out) {
  const bool f = flag != 0;
  std::size_t kept = 0;
  w.keys.resize(std::max<std::size_t>(w.keys.size(), w.members.size()));
  w.xs.resize(w.members.size());
  w.ys.resize(w.members.size());
  for (std::size_t k = 0; k < w.members.size(); ++k) {
    w.xs[k] = p[w.members[k]].x;
    w.ys[k] = p[w.members[k]].y;
  }
  double* __restrict const keys = w.keys.data();
  w.passes.resize(w.members.size() + 16);
  std::uint8_t* __restrict const passes = w.passes.data();
  for (std::size_t l = 0; l + 1 < w.memberStart.size(); ++l) {
    const std::uint32_t* const m = w.members.data() + w.memberStart[l];
    const std::int32_t* const xs = w.xs.data() + w.memberStart[l];
    const std::int32_t* const ys = w.ys.data() + w.memberStart[l];
    const std::uint32_t count = w.memberStart[l + 1] - w.memberStart[l];
    for (std::uint32_t a = 0; a + 2 < count; ++a) {
      const std::int32_t xi = xs[a], yi = ys[a];
      const std::uint32_t last = a == 0 ? count - 2 : count - 1;
      const Corner& c = w.corners[m[a]];
      if (c.convex) {
        for (std::size_t b = a + 2, end = std::size_t{last} + 1; b < end; ++b) {
          const double dx = Diff(xs[b], xi), dy = Diff(ys[b], yi);
          const double key = dx * dx + dy * dy;
          keys[b] = key;
          passes[b] = static_cast<std::uint8_t>(((Cross(c.epx, c.epy, dx, dy) >= 0) != f) &
                                                ((Cross(c.enx, c.eny, dx, dy) >= 0) == f) & (key > lo) & (key <= hi));
        }
      } else {
        for (std::size_t b = a + 2, end = std::size_t{last} + 1; b < end; ++b) {
          const double dx = Diff(xs[b], xi), dy = Diff(ys[b], yi);
          const double key = dx * dx + dy * dy;
          keys[b] = key;
          passes[b] = static_cast<std::uint8_t>((((Cross(c.epx, c.epy, dx, dy) >= 0) != f) |
                                                 ((Cross(c.enx, c.eny, dx, dy) >= 0) == f)) &
                                                (key > lo) & (key <= hi));
        }
      }
      std::memset(passes + last + 1, 0, 8);
      for (std::uint32_t b = a + 2; b <= last; b += 8) {
        std::uint64_t word;
        std::memcpy(&word, passes + b, sizeof word);
        for (; word; word &= word - 1) {
          const std::uint32_t at = b + static_cast<std::uint32_t>(__builtin_ctzll(word)) / 8;
          out[kept++] = {keys[at], m[a], m[at]};
        }
      }
    }
  }
  return kept;
}

// The same candidates found through the point grid: each point of the
// band's lists looks only at the points of the cells within reach of the
// band's longest diagonal.
std::size_t GatherNear(std::uint32_t n, const Point* p, int flag, double lo, double hi, Workspace& w) {
  const bool f = flag != 0;
  const PointGrid& g = w.pointGrid;
  const Cells& cells = g.cells;
  const auto reach = static_cast<std::int64_t>(std::ceil(std::sqrt(hi))) + 1;
  // The points are taken from the last down, each point i looking at the
  // points from i + 2 on: those already filed, the first ones of each cell.
  w.filed.assign(cells.Count(), 0);
  std::uint32_t* const filed = w.filed.data();
  std::size_t kept = 0;
  for (std::uint32_t i = n - 2; i-- > 0;) {
    ++filed[g.cellOf[i + 2]];
    if (!w.inBand[i]) continue;
    // Each point looked at is written, kept or not: room grows with the
    // candidates found, never to every pair of a large outline.
    Reserve(w.candidates, w.candidatesRoom, kept + n + 1, kept);
    Candidate* const out = w.candidates.get();
    const std::uint32_t last = i == 0 ? n - 2 : n - 1;
    const Corner& c = w.corners[i];
    const bool reflex = !c.convex;
    const double xi = p[i].x, yi = p[i].y;
    const std::int64_t c0 = cells.Col(std::int64_t{p[i].x} - reach), c1 = cells.Col(std::int64_t{p[i].x} + reach);
    const std::int64_t r0 = cells.Row(std::int64_t{p[i].y} - reach), r1 = cells.Row(std::int64_t{p[i].y} + reach);
    for (std::int64_t r = r0; r <= r1; ++r) {
      const auto row = static_cast<std::size_t>(r * cells.cols);
      for (std::size_t cell = row + static_cast<std::size_t>(c0), to = row + static_cast<std::size_t>(c1); cell <= to;
           ++cell) {
        for (std::uint32_t at = g.start[cell], end = at + filed[cell]; at < end; ++at) {
          const std::uint32_t j = g.index[at];
          // Below 2^31 apart: the difference is exact, and the one Diff gives.
          const double dx = g.xs[at] - xi, dy = g.ys[at] - yi;
          const double key = dx * dx + dy * dy;
          const bool a = (Cross(c.epx, c.epy, dx, dy) >= 0) != f, b = (Cross(c.enx, c.eny, dx, dy) >= 0) == f;
          out[kept] = {key, i, j};
          kept += static_cast<std::size_t>((j <= last) & (key > lo) & (key <= hi) & ((a & b) | (reflex & (a | b))) &
                                           w.open.ShareList(i, j));
        }
      }
    }
  }
  return kept;
}

// Whether the grid finds a band's candidates with less work than looking at
// every pair of its lists.
bool NearIsCheaper(std::uint32_t n, double hi, std::size_t pairs, Workspace& w) {
  const PointGrid& g = w.pointGrid;
  if (!g.usable || !(hi < 1e18)) return false;
  w.inBand.assign(n, 0);
  for (const std::uint32_t v : w.members) w.inBand[v] = 1;
  std::size_t points = 0;
  for (const std::uint8_t in : w.inBand) points += in;
  const double across = 2 * (std::sqrt(hi) + 1) / g.side + 2;
  const double cells =
      std::min(across, static_cast<double>(g.cells.cols)) * std::min(across, static_cast<double>(g.cells.rows));
  const double seen = std::min(static_cast<double>(n), static_cast<double>(n) * cells / static_cast<double>(g.filled));
  return kNearCost * static_cast<double>(points) * seen < static_cast<double>(pairs);
}

void CollectBand(std::uint32_t n, const Point* p, int flag, double lo, double hi, Workspace& w) {
  std::size_t most = 0;
  const std::size_t lists = w.open.node.size();
  w.members.clear();
  w.memberStart.assign(1, 0);
  for (std::size_t l = 0; l < lists; ++l) {
    const std::size_t before = w.members.size();
    w.open.AppendMembers(l, w.members);
    const std::size_t count = w.members.size() - before;
    if (count < 4) {
      w.members.resize(before);
      continue;
    }
    most += count * (count - 3) / 2;
    w.memberStart.push_back(static_cast<std::uint32_t>(w.members.size()));
  }
  std::size_t kept;
  if (NearIsCheaper(n, hi, most, w)) {
    kept = GatherNear(n, p, flag, lo, hi, w);
  } else {
    Reserve(w.candidates, w.candidatesRoom, most + 1);  // every pair is written, kept or not
    kept = GatherPairs(p, flag, lo, hi, w, w.candidates.get());
  }
  Candidate* const out = w.candidates.get();
  double longest = lo;
  for (std::size_t k = 0; k < kept; ++k) longest = std::max(longest, out[k].key);
  const std::size_t buckets = kept / 8 + 1;
  const double scale = longest > lo ? static_cast<double>(buckets) / (longest - lo) : 0;
  w.bucketOf.resize(kept);
  w.bucketStart.assign(buckets + 1, 0);
  std::uint32_t* const count = w.bucketStart.data() + 1;
  for (std::size_t k = 0; k < kept; ++k) {
    const auto bucket =
        static_cast<std::uint32_t>(std::min<double>((out[k].key - lo) * scale, static_cast<double>(buckets - 1)));
    w.bucketOf[k] = bucket;
    ++count[bucket];
  }
  for (std::size_t b = 1; b <= buckets; ++b) w.bucketStart[b] += w.bucketStart[b - 1];
  Reserve(w.ordered, w.orderedRoom, kept + 1);
  std::vector<std::uint32_t>& fill = w.scratch;
  fill.assign(w.bucketStart.begin(), w.bucketStart.end() - 1);
  for (std::size_t k = 0; k < kept; ++k) w.ordered[fill[w.bucketOf[k]]++] = out[k];
}

// Sorts one bucket; most hold a handful of candidates.
void SortBucket(Candidate* first, Candidate* last) {
  if (last - first > 16) {
    std::sort(first, last, Before);
    return;
  }
  for (Candidate* c = first + 1; c < last; ++c) {
    const Candidate held = *c;
    Candidate* to = c;
    for (; to > first && Before(held, to[-1]); --to) *to = to[-1];
    *to = held;
  }
}

// Walks one band's candidates in order, splitting at each valid one whose
// ends still share a list.
void WalkBand(std::uint32_t n, const Point* p, Workspace& w, std::uint32_t& splits) {
  for (std::size_t b = 0; b + 1 < w.bucketStart.size() && splits + 3 < n; ++b) {
    Candidate* first = w.ordered.get() + w.bucketStart[b];
    Candidate* last = w.ordered.get() + w.bucketStart[b + 1];
    // Lists only ever split: a candidate whose ends share no list now never
    // will again, so it leaves the bucket before the sort.
    Candidate* kept = first;
    for (const Candidate* c = first; c != last; ++c) {
      *kept = *c;
      kept += w.open.ShareList(c->i, c->j);
    }
    last = kept;
    SortBucket(first, last);
    for (Candidate* c = first; c != last && splits + 3 < n; ++c) {
      if (!w.open.ShareList(c->i, c->j) || !CrossesNoEdge(n, p, w.edges, w.edgeGrid, c->i, c->j)) continue;
      const auto child = static_cast<std::uint32_t>(w.nodes.size());
      w.nodes[w.open.Split(c->i, c->j, child)] = {c->i, c->j, child};
      w.nodes.emplace_back();
      w.nodes.emplace_back();
      ++splits;
    }
  }
}

// Builds the split tree. All the memory the triangulation needs is taken
// here, so a shortage is met before any triangle is written.
//
// The candidates are taken in bands of squared length, each band four times
// the one before, starting at four times the mean squared edge (once the
// mean squared edge for an outline large enough for the grids, which find a
// band's short diagonals without looking at every pair): most short
// diagonals cut off one point each, so a band's lists are already smaller
// than the last's, and the long diagonals of the first lists are never
// looked at once every list is a triangle.
void Plan(std::uint32_t n, const Point* p, Workspace& w) {
  w.nodes.reserve(2 * static_cast<std::size_t>(n));
  const int flag = Orientation(n, p);
  PrepareCorners(n, p, flag, w);
  BuildEdgeBoxes(n, p, w.edges);
  w.scratch.resize(std::max<std::size_t>(w.scratch.size(), n));
  w.nodes.clear();
  w.nodes.emplace_back();
  w.open.Start(n);
  double edges = 0;
  for (std::uint32_t k = 0; k < n; ++k) {
    const Corner& c = w.corners[k];
    edges += c.enx * c.enx + c.eny * c.eny;
  }
  // With the grids the first band is narrower: they look only at points
  // within its reach, and most splits of a large outline are short.
  double hi = (n >= kGridFrom ? kFirstNearBand : kFirstBand) * edges / n;
  if (!(hi > 0)) hi = 1;
  w.pointGrid.usable = w.edgeGrid.usable = false;
  if (n >= kGridFrom) {
    BuildPointGrid(n, p, kPointCell * std::sqrt(hi), w.pointGrid);
    BuildEdgeGrid(n, p, kEdgeCell * std::sqrt(hi), w.edges, w.edgeGrid);
  }
  double lo = -1;  // below every squared length
  std::uint32_t splits = 0;
  while (splits + 3 < n) {
    const bool lastBand = !(hi < kLongest);
    CollectBand(n, p, flag, lo, lastBand ? std::numeric_limits<double>::infinity() : hi, w);
    WalkBand(n, p, w, splits);
    if (lastBand) break;
    lo = hi;
    hi *= 4;
  }
}

// Walks the split tree depth first, the first sub-list before the second,
// and hands each triangle to `emit` in list order. The tree's leaves are the
// lists left unsplit: a list of three is a triangle; a longer one had no
// valid diagonal and splits at positions (0, 2) until three remain.
template <typename Emit>
void EmitTriangles(Workspace& w, Emit emit) {
  w.leafOf.resize(w.nodes.size());
  for (std::size_t l = 0; l < w.open.node.size(); ++l) w.leafOf[w.open.node[l]] = static_cast<std::uint32_t>(l);
  std::vector<std::uint32_t>& stack = w.stack;
  std::vector<std::uint32_t>& list = w.scratch;
  stack.assign(1, 0);
  while (!stack.empty()) {
    const Node& node = w.nodes[stack.back()];
    const std::uint32_t at = stack.back();
    stack.pop_back();
    if (node.a != kUnsplit) {
      stack.push_back(node.child + 1);
      stack.push_back(node.child);
      continue;
    }
    list.clear();
    w.open.AppendMembers(w.leafOf[at], list);
    for (auto k = static_cast<std::uint32_t>(list.size() - 2); k >= 1; --k) emit(list[0], list[k], list[k + 1]);
  }
}

// The working memory, kept from one outline to the next: outlines are
// triangulated one at a time, on the user-interface thread.
Workspace g_workspace;
void ResetPot2Globals() { g_workspace = Workspace{}; }
[[maybe_unused]] const bool g_registered = RegisterGlobalReset(&ResetPot2Globals);

// Gives back the memory of an unusually large outline.
void TrimWorkspace() {
  if (g_workspace.candidatesRoom > (1u << 20)) g_workspace = Workspace{};
}

// Plans the triangulation; false (after telling the user) when the memory
// for it cannot be had. Ending the program would lose the user's work for
// one outline.
bool PlanOrReport(std::uint32_t n, const Point* p, Workspace& w) {
  try {
    Plan(n, p, w);
    return true;
  } catch (const std::bad_alloc&) {
    w = Workspace{};
    ShowMessage(nullptr, "Failed to allocate memory in pot2", "Pot Memory Error");
    return false;
  }
}

}  // namespace

int SegmentsIntersect(Point a, Point b, Point c, Point d) { return SegmentsMeet<__int128>(a, b, c, d); }

int TriangulatePolygon(int count, const Point* points, std::uint8_t* triangles) {
  if (count < 3 || count > 255) return 0;
  const auto n = static_cast<std::uint32_t>(count);
  Workspace& w = g_workspace;
  if (!PlanOrReport(n, points, w)) return 0;
  int written = 0;
  EmitTriangles(w, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    triangles[0] = static_cast<std::uint8_t>(a);
    triangles[1] = static_cast<std::uint8_t>(b);
    triangles[2] = static_cast<std::uint8_t>(c);
    triangles += 3;
    ++written;
  });
  TrimWorkspace();
  return written;
}

std::uint32_t TriangulatePolygonWide(std::uint32_t count, const Point* points, std::uint32_t* triangles) {
  if (count < 3) return 0;
  Workspace& w = g_workspace;
  if (!PlanOrReport(count, points, w)) return 0;
  std::uint32_t written = 0;
  EmitTriangles(w, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    triangles[0] = a;
    triangles[1] = b;
    triangles[2] = c;
    triangles += 3;
    ++written;
  });
  TrimWorkspace();
  return written;
}

int TriangulatePolygonRecord(PolygonLayout* polygon) {
  return TriangulatePolygon(polygon->count, PolygonPoints(polygon), PolygonTriangles(polygon));
}

int TriangulateEntityRecord(std::uint8_t* record) {
  return TriangulatePolygon(record[76], reinterpret_cast<const Point*>(record + 96), record + 2136);
}

std::uint32_t TriangulateWidePolygonRecord(std::uint8_t* record) {
  std::uint32_t n;
  std::memcpy(&n, record + 48, sizeof n);
  const Point* points = reinterpret_cast<const Point*>(record + 76);
  return TriangulatePolygonWide(n, points, reinterpret_cast<std::uint32_t*>(record + 76 + 8 * static_cast<std::size_t>(n)));
}

}  // namespace pl3

namespace pl3 {
int IsCollinearPolygonPoint(const PolygonLayout* polygon, std::uint32_t index, std::uint32_t count) {
  if (count < 3 || index >= count) return 0;
  const Point* p = PolygonPoints(polygon);
  const Point& prev = p[(index + count - 1) % count];
  const Point& here = p[index];
  const Point& next = p[(index + 1) % count];
  // Differences reach 2^32 and their products 2^64: work in 128 bits.
  __int128 ax = std::int64_t{here.x} - prev.x, ay = std::int64_t{here.y} - prev.y;
  __int128 bx = std::int64_t{next.x} - here.x, by = std::int64_t{next.y} - here.y;
  return ax * by - ay * bx == 0;
}
}  // namespace pl3
