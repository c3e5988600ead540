// Autocut on generated boards (tracks, vias, pads in placed symbols, planes
// on the top and bottom layers) at fixed seeds: each stage stores the same
// records in the same order as the run recorded before the copper index was
// searched through buckets and the display list was no longer rebuilt whole
// between the passes (counts, a hash of the records in store order and one
// of the same shapes in a fixed order).
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "draw/display_list.h"
#include "drc/drc_bins.h"
#include "pcb/board_generator.h"
#include "pcb/pcb_command_seams.h"
#include "tests/pcb/autocut_fixture.h"

namespace autocuttest {
namespace {

// What a stage stored: the number of marked cut-outs and linked cuts, a hash
// of the records in store order and one of the same records in a fixed order
// (each cut-out's outline from its least point, then the records sorted).
struct CutRecords {
  std::size_t cutouts = 0;
  std::size_t linkedCuts = 0;
  std::uint64_t inOrder = 0;
  std::uint64_t asShapes = 0;
  bool operator==(const CutRecords&) const = default;
};

std::uint64_t Fnv(std::uint64_t h, std::int64_t v) {
  for (int k = 0; k < 8; ++k) {
    h ^= static_cast<std::uint64_t>(v >> (8 * k)) & 0xff;
    h *= 1099511628211ull;
  }
  return h;
}
constexpr std::uint64_t kFnvStart = 14695981039346656037ull;

std::vector<std::int64_t> Words(const StoredItem& item, bool fixedStart) {
  std::vector<std::int64_t> words{item.code, item.marked, item.width, item.sizeFlags};
  std::size_t start = 0;
  if (fixedStart)
    for (std::size_t k = 1; k < item.points.size(); ++k)
      if (std::pair(item.points[k].y, item.points[k].x) < std::pair(item.points[start].y, item.points[start].x))
        start = k;
  for (std::size_t k = 0; k < item.points.size(); ++k) {
    const pl3::Point& p = item.points[(start + k) % item.points.size()];
    words.push_back(p.x);
    words.push_back(p.y);
  }
  return words;
}

class AutocutScale : public AutocutTest {
 protected:
  // A generated board of about `items` items: tracks (80%) and pads in rows
  // of eight (10%) on the top and bottom layers, planes over both, and vias
  // (10%) scattered over the same square.
  void Generate(std::uint64_t items, std::uint64_t seed) {
    BoardRequest request;
    request.layers = 2;
    request.tracks = items * 8 / 10;
    request.pads = items / 10;
    request.planes = 2;
    request.seed = seed;
    std::string error;
    ASSERT_TRUE(GenerateBoardItems(*window, request, &error)) << error;
    Rebuild();
    pl3::Box square = pl3::kEmptyBox;
    for (const DisplayNode* n = List()->lists[DisplayList_Planes]; n; n = n->next)
      if (n->item && n->item->kind == Type_Plane) square = n->item->box;
    ASSERT_LT(square.xmin, square.xmax);
    std::uint64_t state = seed * 6364136223846793005ull + 1442695040888963407ull;
    const auto below = [&](std::int64_t range) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<std::int32_t>((state >> 33) % static_cast<std::uint64_t>(range));
    };
    const std::int64_t width = std::int64_t{square.xmax} - square.xmin, height = std::int64_t{square.ymax} - square.ymin;
    for (std::uint64_t k = 0; k < items / 10; ++k)
      PutVia(square.xmin + below(width), square.ymin + below(height), 6 * T, 12 * T);
    Rebuild();
  }

  CutRecords Records() {
    CutRecords r;
    std::vector<std::vector<std::int64_t>> shapes;
    r.inOrder = kFnvStart;
    for (std::uint16_t code : {Type_PlaneCutout, Type_LinkedCut}) {
      for (const StoredItem& item : StoredOf(code)) {
        if (!item.marked) continue;
        (code == Type_PlaneCutout ? r.cutouts : r.linkedCuts)++;
        for (std::int64_t w : Words(item, false)) r.inOrder = Fnv(r.inOrder, w);
        shapes.push_back(Words(item, code == Type_PlaneCutout));
      }
    }
    std::sort(shapes.begin(), shapes.end());
    r.asShapes = kFnvStart;
    for (const auto& shape : shapes)
      for (std::int64_t w : shape) r.asShapes = Fnv(r.asShapes, w);
    return r;
  }

  void BuildIndex() {
    ClearDRCBins();
    BuildDRCBins(List(), &window->layerTable);
  }
};

void Print(const char* stage, const CutRecords& r) {
  std::printf("%s {%zu, %zu, 0x%" PRIx64 "ull, 0x%" PRIx64 "ull}\n", stage, r.cutouts, r.linkedCuts, r.inOrder,
              r.asShapes);
}

struct ScaleCase {
  std::uint64_t items;
  std::uint64_t seed;
  CutRecords afterGapsAndMerge;  // in store order
  CutRecords afterIslands;       // as shapes
  CutRecords afterRun;           // as shapes: PerformAutocut whole
};

// Recorded from the run that walked every cell of a layer for every item.
const ScaleCase kCases[] = {
    {600,
     3,
     {127, 0, 0x1b10464dfa626aa5ull, 0xf8429b25467a4e65ull},
     {135, 42, 0xbbe20b1959dbdd43ull, 0x20162d3d232377d3ull},
     {127, 42, 0x7e293655a2402b59ull, 0x9fadb98e0243ea85ull}},
    {1500,
     8,
     {299, 0, 0xd1c18e66d63c12cfull, 0x30728f44cf473fa7ull},
     {340, 251, 0xb7e70a40f4821f68ull, 0x3c34adf2518e288cull},
     {315, 251, 0xa3c78f57e4cf3897ull, 0x4a54b0cd92938097ull}},
    {1500,
     21,
     {302, 0, 0xae09961eb536b0b8ull, 0xe44e0bdb53e9f120ull},
     {336, 164, 0x7244710dd0bdbcddull, 0x3acecadd0202badull},
     {315, 164, 0xa576fcbf231f92ceull, 0xeb6d8e41d3ab5c46ull}},
};
void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.items << " items, seed " << c.seed; }

class AutocutScaleCases : public AutocutScale, public testing::WithParamInterface<ScaleCase> {};

TEST_P(AutocutScaleCases, GeneratedBoardsGetTheCutsRecordedBefore) {
  const ScaleCase& c = GetParam();
  {
    Generate(c.items, c.seed);
    if (HasFatalFailure()) return;
    const double gap = 10.0 * T, area = 5.0 * T;

    BuildIndex();
    CutNarrowGaps(gap);
    FreeDRCBins();
    Rebuild();
    MergeCutouts();
    Rebuild();
    const CutRecords afterGaps = Records();
    Print("gaps", afterGaps);
    EXPECT_GT(afterGaps.cutouts, 10u);
    EXPECT_EQ(afterGaps.cutouts, c.afterGapsAndMerge.cutouts);
    EXPECT_EQ(afterGaps.inOrder, c.afterGapsAndMerge.inOrder);

    BuildIndex();
    CutSmallIslands(area);
    FreeDRCBins();
    Rebuild();
    const CutRecords afterIslands = Records();
    Print("islands", afterIslands);
    EXPECT_GT(afterIslands.linkedCuts, 0u);
    EXPECT_EQ(afterIslands.cutouts, c.afterIslands.cutouts);
    EXPECT_EQ(afterIslands.linkedCuts, c.afterIslands.linkedCuts);
    EXPECT_EQ(afterIslands.asShapes, c.afterIslands.asShapes);
    EXPECT_EQ(afterIslands.inOrder, c.afterIslands.inOrder);

    RemoveAutoCuts(design);
    EXPECT_EQ(Records(), (CutRecords{0, 0, kFnvStart, kFnvStart}));
    Run();
    const CutRecords afterRun = Records();
    Print("run", afterRun);
    EXPECT_EQ(afterRun.cutouts, c.afterRun.cutouts);
    EXPECT_EQ(afterRun.linkedCuts, c.afterRun.linkedCuts);
    EXPECT_EQ(afterRun.asShapes, c.afterRun.asShapes);
    EXPECT_EQ(afterRun.inOrder, c.afterRun.inOrder);
    EXPECT_TRUE(LogLines().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, AutocutScaleCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScaleCase>& info) {
                           return std::to_string(info.param.items) + "ItemsSeed" + std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace autocuttest
