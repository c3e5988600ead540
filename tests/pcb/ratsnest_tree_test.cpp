// The spanning tree of a large net from the Delaunay pairs alone, against
// the all-pairs walk it stands in for: on random points (some already joined
// in groups, some on a line, some on a grid where many pairs are equally
// long) the lines join the same groups, are as many and as long in all;
// where no two pairs are equally long they are the very same lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "geometry/point_distance.h"
#include "pcb/ratsnest_work.h"

namespace {

struct WalkPoint {
  std::uint32_t label;
  std::int32_t x;
  std::int32_t y;
};

using Lines = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

Lines AllPairs(const std::vector<TreeSite>& sites, std::int32_t joins) {
  std::vector<WalkPoint> points;
  for (const TreeSite& s : sites) points.push_back({s.label, s.x, s.y});
  std::vector<RatsEdge> edges;
  MakeSortedPairs(points.data(), static_cast<std::uint32_t>(points.size()), &edges);
  Lines lines;
  WalkPairs(points.data(), static_cast<std::uint32_t>(points.size()), edges, joins,
            [&](std::uint32_t i, std::uint32_t j) { lines.emplace_back(i, j); });
  return lines;
}

Lines Delaunay(const std::vector<TreeSite>& sites, std::int32_t joins) {
  std::vector<RatsEdge> edges;
  MakeTreeCandidatePairs(sites, &edges);
  EXPECT_LE(edges.size(), 3 * sites.size()) << "about three pairs a point";
  Lines lines;
  JoinTreeGroups(sites, edges, joins, [&](std::uint32_t i, std::uint32_t j) { lines.emplace_back(i, j); });
  return lines;
}

double Length(const std::vector<TreeSite>& sites, const Lines& lines) {
  double sum = 0;
  for (const auto& [i, j] : lines) sum += std::sqrt(SquaredWorldDistance(sites[i].x, sites[i].y, sites[j].x, sites[j].y));
  return sum;
}

// The groups the points end in when the lines join them to their labels'.
std::vector<std::uint32_t> Joined(const std::vector<TreeSite>& sites, const Lines& lines) {
  std::vector<std::uint32_t> group(sites.size());
  for (std::size_t k = 0; k < sites.size(); ++k) group[k] = sites[k].label;
  for (const auto& [i, j] : lines) {
    const std::uint32_t from = group[i], to = group[j];
    for (std::uint32_t& g : group)
      if (g == from) g = to;
  }
  std::set<std::uint32_t> distinct(group.begin(), group.end());
  return {distinct.begin(), distinct.end()};
}

// How many joins the walk needs: one less than the groups.
std::int32_t JoinsNeeded(const std::vector<TreeSite>& sites) {
  std::set<std::uint32_t> labels;
  for (const TreeSite& s : sites) labels.insert(s.label);
  return static_cast<std::int32_t>(labels.size()) - 1;
}

struct Random {
  std::uint64_t state;
  std::uint32_t Below(std::uint32_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>((state >> 33) % n);
  }
};

TEST(RatsnestTree, TheDelaunayPairsGiveTheTreeOfAllPairs) {
  struct Case {
    const char* what;
    int points;
    int groups;       // points share labels 0 .. groups-1 beyond their own
    int shape;        // 0 scattered, 1 on a line, 2 on a grid, 3 scattered with repeated places
    bool exact;       // no two pairs equally long: the same lines
  } cases[] = {
      {"scattered, each its own group", 400, 0, 0, true},
      {"scattered, many already joined", 500, 40, 0, true},
      {"on a line", 120, 0, 1, false},
      {"on a grid", 225, 10, 2, false},
      {"repeated places", 300, 5, 3, false},
      {"coordinates past the signed range", 200, 0, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Random r{static_cast<std::uint64_t>(c.points * 31 + c.shape)};
    std::vector<TreeSite> sites;
    for (int k = 0; k < c.points; ++k) {
      std::int32_t x = 0, y = 0;
      switch (c.shape) {
        case 1: x = 1000000 + k * 36576; y = 5000000; break;
        case 2: x = 1000000 + (k % 15) * 3657600; y = 1000000 + (k / 15) * 3657600; break;
        case 3: x = 1000000 + static_cast<std::int32_t>(r.Below(40)) * 500000; y = 1000000 + static_cast<std::int32_t>(r.Below(40)) * 500000; break;
        case 4: x = static_cast<std::int32_t>(0x7FF00000u + r.Below(0x200000u)); y = static_cast<std::int32_t>(r.Below(100000000)); break;
        default: x = static_cast<std::int32_t>(r.Below(700000000)); y = static_cast<std::int32_t>(r.Below(700000000)); break;
      }
      const std::uint32_t own = 1000 + static_cast<std::uint32_t>(k);
      const std::uint32_t label = c.groups && r.Below(3) == 0 ? r.Below(static_cast<std::uint32_t>(c.groups)) : own;
      sites.push_back({x, y, label});
    }
    const std::int32_t joins = JoinsNeeded(sites);
    const Lines all = AllPairs(sites, joins), fast = Delaunay(sites, joins);
    EXPECT_EQ(fast.size(), all.size());
    EXPECT_EQ(static_cast<std::int32_t>(fast.size()), joins) << "every group joined";
    EXPECT_EQ(Joined(sites, fast).size(), 1u);
    EXPECT_NEAR(Length(sites, fast), Length(sites, all), 1e-6 * Length(sites, all));
    for (const auto& [i, j] : fast) EXPECT_LT(i, j) << "end A is the earlier point";
    if (c.exact) {
      Lines a = all, b = fast;
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      EXPECT_TRUE(a == b);
    }
  }
}

TEST(RatsnestTree, NoJoinNeededOrTooFewPointsMakesNoLine) {
  const std::vector<TreeSite> joined{{0, 0, 7}, {10, 0, 7}, {20, 0, 7}};
  EXPECT_TRUE(Delaunay(joined, 0).empty());
  std::vector<RatsEdge> edges;
  MakeTreeCandidatePairs({{5, 5, 1}}, &edges);
  EXPECT_TRUE(edges.empty());
  MakeTreeCandidatePairs({}, &edges);
  EXPECT_TRUE(edges.empty());
}

}  // namespace
