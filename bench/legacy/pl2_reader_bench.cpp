// The earlier-generation import on a generated board of 20,000 polyline
// points, 5,000 pads and vias and 500 texts, and the grouping of touching
// import primitives.
//
//   ReadAndConvert   reads the file (ParsePl2Header) and converts its tracks,
//                    vias and texts into a fresh design, against a plain loop
//                    that decodes the same 5- and 6-byte entries into a
//                    vector of structs. The ratio is what the conversion
//                    costs over the bare decoding.
//   GroupTouching    GroupTouchingPrimitives over 5,000 primitives against a
//                    union-find over the same touching pairs (found with a
//                    sweep over the primitives' boxes, measured with the same
//                    gap); both must give the same groups. Goal: within 3 times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <random>
#include <vector>

#include "edit/window_data.h"
#include "legacy/import_primitives.h"
#include "legacy/pl2_conversion.h"
#include "legacy/pl2_reader.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "store/tower.h"
#include "tests/legacy/pl2_writer.h"
#include "tests/legacy/scratch_pcb.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The fixed seed makes each call build the same board, so the timings of different runs compare.
// Coordinates run from 0 to 7999 and fit their 16 bits.
pl2test::Bytes GeneratedBoard() {
  std::mt19937 random(7);
  auto coordinate = [&] { return static_cast<std::uint16_t>(random() % 8000); };
  pl2test::PcbFile file;
  for (int i = 0; i < 16; ++i) {
    // Each hole size stays 6 below the pad size of the same index: 8 and 2 at index 0, 23 and 17
    // at index 15. The size index drawn below is taken modulo 16 to stay inside these tables.
    file.viaPads[i] = static_cast<std::uint8_t>(8 + i);
    file.viaHoles[i] = static_cast<std::uint8_t>(2 + i);
  }
  for (int line = 0; line < 2000; ++line) {
    std::vector<pl2test::PolyPoint> points;
    // The braces evaluate their random() calls from left to right, so the seed fixes which value
    // lands in which field. As plain function arguments their order would be open.
    for (int k = 0; k < 10; ++k)
      points.push_back({coordinate(), coordinate(), static_cast<std::uint8_t>(random() % 8),
                        static_cast<std::uint8_t>(random() % 10), false});
    file.polylines.push_back(points);
  }
  for (int i = 0; i < 5000; ++i) {
    const std::uint16_t x = coordinate(), y = coordinate();
    const std::uint32_t size = random() % 16, layer = random() % 8;
    switch (i % 4) {
      case 0: file.pads.push_back(pl2test::Via(x, y, layer, size, 1, false)); break;
      case 1: file.pads.push_back(pl2test::FreePad(x, y, layer, size, true, false)); break;
      case 2: file.pads.push_back(pl2test::FreePad(x, y, layer, size, false, false)); break;
      default: file.pads.push_back(pl2test::Via(x, y, layer, size, 2, false)); break;  // a via object
    }
  }
  for (int i = 0; i < 500; ++i)
    file.texts.push_back({coordinate(), coordinate(), static_cast<std::uint8_t>(random() % 10), "TEXT" + std::to_string(i),
                          static_cast<std::uint8_t>(random() % 8), static_cast<std::uint8_t>(random() % 4), false});
  return file.Write();
}

// Serves for polyline points and pad entries alike, since both are two 16-bit words followed by
// one byte.
struct DecodedPoint {
  std::uint16_t x, y;
  std::uint8_t attributes;
};
struct DecodedText {
  std::uint16_t w0, w1;
  std::uint8_t length, attributes;
};

// The plain loop: every 5-byte point and pad entry and every 6-byte text
// entry decoded into structs.
std::size_t DecodeEntries(const pl2test::Bytes& b, std::vector<DecodedPoint>& points, std::vector<DecodedPoint>& pads,
                          std::vector<DecodedText>& texts) {
  // Low byte first, put together byte by byte, because the 5-byte entries put many words at odd
  // offsets.
  auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); };
  const std::size_t polylines = u16(4), padCount = u16(6), textCount = u16(8), components = u16(10);
  std::size_t pointCount = 0;
  // One byte per polyline, from offset 16 on, holds its number of points. The sum is needed
  // because the point entries carry no count of their own in the header fields read above.
  for (std::size_t i = 0; i < polylines; ++i) pointCount += b[16 + i];
  // The sections follow each other without gaps, so each start depends on the counts before it.
  // With 2,000 polylines, 5,000 pads, 500 texts and no components, the pads start at 2016, the
  // texts at 27016 and the points at 30016.
  const std::size_t padsAt = 16 + polylines, textsAt = padsAt + 5 * padCount;
  const std::size_t pointsAt = textsAt + 6 * textCount + 8 * components;
  for (std::size_t i = 0; i < padCount; ++i)
    pads.push_back({u16(padsAt + 5 * i), u16(padsAt + 5 * i + 2), b[padsAt + 5 * i + 4]});
  for (std::size_t i = 0; i < textCount; ++i)
    texts.push_back({u16(textsAt + 6 * i), u16(textsAt + 6 * i + 2), b[textsAt + 6 * i + 4], b[textsAt + 6 * i + 5]});
  for (std::size_t i = 0; i < pointCount; ++i)
    points.push_back({u16(pointsAt + 5 * i), u16(pointsAt + 5 * i + 2), b[pointsAt + 5 * i + 4]});
  return points.size() + pads.size() + texts.size();
}

void ReadAndConvert(benchmark::State& state) {
  const pl2test::Bytes file = GeneratedBoard();
  double convert = 0, decode = 0;
  std::size_t entities = 0, decoded = 0;
  for (auto _ : state) {
    for (int rep = 0; rep < 3; ++rep) {
      // Made anew for each repetition, so that the entity count covers one conversion. It has to
      // exist before the converters run: they are handed only the context, yet their results are
      // counted in its design. Its setup and the copy of the file stay outside the clock.
      pl2test::ScratchPcb scratch;
      Pl2ImportContext context;
      context.buffer = file;
      const auto start = Clock::now();
      // Parsing comes first because the converters work from the context it fills. A failed parse
      // aborts, as a time for a partly read board would mean nothing.
      if (ParsePl2Header(&context) != Pl2Read_Ok) std::abort();
      ConvertPl2Tracks(&context);
      ConvertPl2Vias(&context, kPl2ModeGhostSymbols);
      ConvertPl2Texts(&context);
      convert += Seconds(Clock::now() - start);
      entities += pl2test::CountTopLevelEntities(scratch.block.design);

      std::vector<DecodedPoint> points, pads;
      std::vector<DecodedText> texts;
      // Reserved before the clock starts, so that the plain loop is not charged for growing its
      // vectors.
      points.reserve(20000);
      pads.reserve(5000);
      texts.reserve(500);
      const auto plain = Clock::now();
      decoded += DecodeEntries(file, points, pads, texts);
      benchmark::DoNotOptimize(points.data());
      decode += Seconds(Clock::now() - plain);
    }
  }
  benchmark::DoNotOptimize(entities);
  std::printf("read and convert: %.2f ms, plain decoding %.3f ms, ratio %.0f; %zu entities from %zu entries\n",
              1000 * convert / 3, 1000 * decode / 3, convert / decode, entities / 3, decoded / 3);
}

// ---- Grouping -------------------------------------------------------------------------

ImportPrimitiveArray GeneratedPrimitives() {
  std::mt19937 random(11);
  ImportPrimitiveArray a;
  a.reserve(5000);
  const std::int32_t area = 60000000;
  // The loop watches the size instead of counting calls, because one pad shape may become several
  // records. The last shape can overshoot 5,000, and the resize below cuts the surplus.
  while (a.size() < 5000) {
    const std::int32_t x = static_cast<std::int32_t>(random() % area) + 1000000;
    const std::int32_t y = static_cast<std::int32_t>(random() % area) + 1000000;
    // Ranges from 100,000 to 499,999. With centres no lower than 1,000,000, a shape reaching r to
    // either side keeps positive coordinates.
    const std::int32_t r = 100000 + static_cast<std::int32_t>(random() % 400000);
    ExpandPadShape(a, random() % 14, x, y, r, r / 2, random() % 8, (random() % 3 == 0) ? kImportOnPadLayer : 0, 0,
                   0, 0);
  }
  a.resize(5000);
  return a;
}

// Disjoint sets over the indices 0 to n - 1. A root is its own parent, and at the start every
// index is one.
struct UnionFind {
  std::vector<std::uint32_t> parent;
  explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0u); }
  // Halves the path while climbing: in the chain 3, 2, 1, 0 a search from 3 hangs 3 under 1, moves
  // to 1 and then reaches 0. Roots never change here, so Join may run its two searches in either
  // order.
  std::uint32_t Find(std::uint32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  // Joining two members of one set only points its root at itself again, so repeated pairs do no
  // harm.
  void Join(std::uint32_t a, std::uint32_t b) { parent[Find(a)] = Find(b); }
};

// The reference: pairs whose boxes meet (a sweep in x), joined when they touch.
std::vector<std::uint32_t> UnionFindGroups(const ImportPrimitiveArray& a) {
  std::vector<pl3::Box> boxes(a.size());
  std::vector<std::uint32_t> order(a.size());
  for (std::uint32_t i = 0; i < a.size(); ++i) ImportPrimitiveBox(a[i], &boxes[i]);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t p, std::uint32_t q) { return boxes[p].xmin < boxes[q].xmin; });
  UnionFind sets(a.size());
  // The order is by left edge, so the first box starting beyond the current right edge ends the
  // inner loop: all later ones start there or further right. With a right edge of 500, a box
  // starting at 500 is still tested and one at 501 stops the scan.
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size() && boxes[order[j]].xmin <= boxes[order[i]].xmax; ++j) {
      const ImportPrimitive& p = a[order[i]];
      const ImportPrimitive& q = a[order[j]];
      const pl3::Box& b = boxes[order[j]];
      const pl3::Box& c = boxes[order[i]];
      // Strict comparisons keep boxes that merely share an edge, which may still touch.
      if (b.ymin > c.ymax || b.ymax < c.ymin) continue;
      // Two records bound to different layers never join directly, but one without the flag can
      // touch both and so bring them into one group.
      if ((p.flags & kImportOnPadLayer) && (q.flags & kImportOnPadLayer) && p.layer != q.layer) continue;
      if (ImportPrimitiveGap(p, q) == 0) sets.Join(order[i], order[j]);
    }
  std::vector<std::uint32_t> roots(a.size());
  for (std::uint32_t i = 0; i < a.size(); ++i) roots[i] = sets.Find(i);
  return roots;
}

// True when both labelings split the records the same way.
bool SamePartition(const std::vector<std::uint32_t>& x, const std::vector<std::uint32_t>& y) {
  // Both directions are needed. Labels 1, 2 against 5, 5 pass the forward map, but the backward
  // map keeps 5 to 1 and refuses 2. The label values themselves need not agree.
  std::map<std::uint32_t, std::uint32_t> forward, backward;
  for (std::size_t i = 0; i < x.size(); ++i) {
    auto f = forward.emplace(x[i], y[i]);
    auto b = backward.emplace(y[i], x[i]);
    if (f.first->second != y[i] || b.first->second != x[i]) return false;
  }
  return true;
}

void GroupTouching(benchmark::State& state) {
  const ImportPrimitiveArray source = GeneratedPrimitives();
  double grouping = 0, reference = 0;
  std::size_t groups = 0;
  for (auto _ : state) {
    for (int rep = 0; rep < 3; ++rep) {
      // A fresh copy each time, because the grouping reorders the array and writes group ids into
      // it.
      ImportPrimitiveArray a = source;
      for (std::uint32_t i = 0; i < a.size(); ++i) a[i].value3 = i;  // to find each record after the sort
      const auto start = Clock::now();
      GroupTouchingPrimitives(a, 0);
      grouping += Seconds(Clock::now() - start);
      const auto plain = Clock::now();
      // Runs on the source, not the sorted copy, so roots are indexed by source position. The
      // value3 stamps bring the group ids back to the same positions for the comparison.
      const std::vector<std::uint32_t> roots = UnionFindGroups(source);
      reference += Seconds(Clock::now() - plain);
      std::vector<std::uint32_t> ours(a.size());
      for (const ImportPrimitive& p : a) ours[p.value3] = p.groupId;
      if (!SamePartition(ours, roots)) {
        std::fprintf(stderr, "the groups differ from the union-find's\n");
        std::abort();
      }
      // The largest id equals the number of groups only while ids run from 1 without gaps;
      // SamePartition would not notice a gap.
      groups = *std::max_element(ours.begin(), ours.end());
    }
  }
  std::printf("grouping 5,000 primitives: %.2f ms, union-find %.2f ms, ratio %.2f (goal within 3); %zu groups\n",
              1000 * grouping / 3, 1000 * reference / 3, grouping / reference, groups);
}

}  // namespace

// The printed averages divide by the 3 inner repetitions alone, so they hold only with a single
// iteration. Raising the count here means changing those divisors too.
BENCHMARK(ReadAndConvert)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GroupTouching)->Unit(benchmark::kMillisecond)->Iterations(1);
