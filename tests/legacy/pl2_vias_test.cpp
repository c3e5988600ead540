// Vias and free pads of an earlier-generation board, the discrete objects of
// a pad, and the planes and view fit that close an import.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "draw/display_paint.h"
#include "edit/window_data.h"
#include "legacy/pl2_conversion.h"
#include "legacy/pl2_reader.h"
#include "objects/payload_access.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "platform/win32.h"
#include "store/tower.h"
#include "tests/draw/display_fixture.h"
#include "tests/legacy/console_lines.h"
#include "tests/legacy/pl2_writer.h"
#include "tests/support/test_windows.h"

namespace pl2viastest {

// The tests write board files with a few pad entries, convert their vias under one of three modes
// and compare the entities and console lines that appear in the design. Convert makes a fresh
// import context each time, but the design and the window's size table live for the whole test, so
// results add up until child entities are deleted. Further tests call MakeDiscretePadObjects
// directly to check layers, mask copies and transforms. The last group adds a real window and
// checks the planes and the zoom that finish an import.
constexpr std::int32_t kOriginX = 100000000, kOriginY = 200000000;

// A copy of one entity's bytes. What as() returns refers into payload, so the Stored it came from
// has to stay alive while the reference is used; the tests therefore keep the vectors in named
// locals.
struct Stored {
  std::uint16_t code;
  std::vector<std::uint8_t> payload;
  int references;  // console-line references is not counted here
  template <typename T>
  const T& as() const { return *reinterpret_cast<const T*>(payload.data()); }
};

using pl2test::LogLine;

class Pl2Vias : public pl2test::ImportWindowTest {
 protected:
  Pl2Vias() : ImportWindowTest({kOriginX, kOriginY}) {}
  // Returns void because ASSERT_EQ can only be used in functions that do. The header must be
  // parsed before the vias are converted, as the context starts out with nothing but the raw
  // bytes.
  void Convert(const pl2test::PcbFile& file, std::uint32_t mode) {
    context = std::make_unique<Pl2ImportContext>();
    context->buffer = file.Write();
    ASSERT_EQ(ParsePl2Header(context.get()), Pl2Read_Ok);
    ConvertPl2Vias(context.get(), mode);
  }
  // The entities of one code under the parent (the design by default), oldest first.
  std::vector<Stored> Of(std::uint16_t code, const Tower* parent = nullptr) {
    std::vector<Stored> out;
    Tower* all = GetChildTower(parent ? parent : design, code);
    while (all && FindNextEntity(all)) {
      const Entity* e = LevelEntity(LastLevel(all));
      const std::uint8_t* p = EntityPayload(e);
      // The walk meets the newest entity first, so inserting at the front turns the result round
      // to oldest first.
      out.insert(out.begin(), {code, std::vector<std::uint8_t>(p, p + e->payloadSize), 0});
    }
    ReleaseTower(&all);
    return out;
  }
  // Byte 0 of these payloads is the layer. The list keeps the order of creation and is not sorted,
  // so comparisons with it also check the order in which objects were made.
  std::vector<std::uint8_t> Layers(std::uint16_t code) {
    std::vector<std::uint8_t> layers;
    for (const Stored& s : Of(code)) layers.push_back(s.payload[0]);
    return layers;
  }
  static std::vector<std::uint8_t> Range(std::uint8_t from, std::uint8_t to) {
    std::vector<std::uint8_t> v;
    // Both ends are included. The counter is wider than the layer type, so an upper end of 255
    // would still finish the loop.
    for (std::uint32_t l = from; l <= to; ++l) v.push_back(static_cast<std::uint8_t>(l));
    return v;
  }

  std::unique_ptr<Pl2ImportContext> context;
};

// Pad codes are 10 to 25 and hole codes 0 to 15, so size index 13 means pad code 23 and hole code
// 13. Keeping them ten apart makes a mix-up of the two tables visible.
pl2test::PcbFile WithSizes() {
  pl2test::PcbFile file;
  for (int i = 0; i < 16; ++i) {
    file.viaPads[i] = static_cast<std::uint8_t>(10 + i);
    file.viaHoles[i] = static_cast<std::uint8_t>(i);
  }
  return file;
}

TEST_F(Pl2Vias, SixteenViaSizesAreNamedAndAPlainViaIsOnePlatedHoleInEveryMode) {
  for (std::uint32_t mode : {kPl2ModeGeneratedSymbols, kPl2ModeGhostSymbols, kPl2ModeSymbolFlags}) {
    pl2test::PcbFile file = WithSizes();
    file.pads = {pl2test::Via(40, 50, 0, 13, 1, false)};
    Convert(file, mode);
  }
  const SizeList& vias = (*window->sizeTable)[SizeKind_Vias];
  // Each of the three conversions appends its own 16 sizes to the same table: 3 x 16 = 48. Nothing
  // is merged, even though the sizes are equal.
  ASSERT_EQ(vias.count(), 48u);
  EXPECT_STREQ(vias.entries[0].name, "PL2 Size 1");
  EXPECT_STREQ(vias.entries[15].name, "PL2 Size 16");
  // value1 comes from the hole code and value2 from the pad code, both halved, since the table
  // holds radii.
  EXPECT_EQ(vias.entries[13].value1, static_cast<std::int32_t>(Pl2CodeToThou(13) * 36576 / 2));
  EXPECT_EQ(vias.entries[13].value2, static_cast<std::int32_t>(Pl2CodeToThou(23) * 36576 / 2));
  const std::vector<Stored> holes = Of(Type_Hole);
  ASSERT_EQ(holes.size(), 3u);
  for (const Stored& s : holes) {
    const auto& h = s.as<HolePayload>().hole;
    EXPECT_EQ(h.flags, 12);
    // One file step is 76,200 world units, so 40 steps lie 3,048,000 right of the origin. The y is
    // subtracted because it runs the other way in the file.
    EXPECT_EQ(h.centreX, kOriginX + 40 * 76200);
    EXPECT_EQ(h.centreY, kOriginY - 50 * 76200);
    EXPECT_EQ(h.size1, Pl2Radius(13)) << "the drill: hole code of size index 13";
    EXPECT_EQ(h.size2, Pl2Radius(23)) << "the ring: pad code of size index 13";
  }
  EXPECT_TRUE(Of(Type_Circle).empty());
  EXPECT_TRUE(Of(Type_Pl2Symbol).empty());
  EXPECT_TRUE(Lines().empty());
}

TEST_F(Pl2Vias, UnsupportedAndSurfaceMountViasSayWhyOnTheConsole) {
  struct ViaCase {
    std::uint32_t type;
    bool surfaceMount;
    std::string text;
  };
  const ViaCase cases[] = {
      {1, true, "Via is surface mount and may require the manual addition of plane connections."},
      {2, false, "Unsupported via type (2) has been imported as discrete objects."},
      {11, true,
       "Unsupported via type (11) has been imported as discrete objects. (Via is also surface mount and may require "
       "the manual addition of plane connections)."},
  };
  pl2test::PcbFile file = WithSizes();
  for (const ViaCase& c : cases) file.pads.push_back(pl2test::Via(10, 10, 0, 0, c.type, c.surfaceMount));
  Convert(file, kPl2ModeGeneratedSymbols);
  const std::vector<LogLine> lines = Lines();
  // One line per via, in file order, however many objects the via was turned into.
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].kind, 2u);
    EXPECT_EQ(lines[i].text, cases[i].text);
  }
  // Each copper object of a via carries its line: type 1 surface mount is a
  // circle on the top layer; type 2 a square on all 32 copper layers; type 11
  // a rectangle and a circle on the top layer.
  EXPECT_EQ(lines[0].references, 1);
  EXPECT_EQ(lines[1].references, 32);
  EXPECT_EQ(lines[2].references, 2);
  EXPECT_EQ(Of(Type_Hole).size(), 1u) << "only the type 1 via has a hole";
}

TEST_F(Pl2Vias, InGhostModesAnOtherViaBecomesAnEarlierGenerationViaObject) {
  for (std::uint32_t mode : {kPl2ModeGhostSymbols, kPl2ModeSymbolFlags}) {
    // Clears the via left by the previous mode, so the lookup below can only find the one made in
    // this pass.
    DeleteChildEntities(design, Type_Pl2Symbol);
    pl2test::PcbFile file = WithSizes();
    file.pads = {pl2test::Via(30, 40, 5, 2, 2, true)};
    Convert(file, mode);
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Of(Type_Rectangle).empty()) << "nothing discrete under the design";
    Tower* via = GetChildTower(design, Type_Pl2Symbol);
    ASSERT_TRUE(via && FindNextEntity(via));
    // The tower now stands on the via and serves as the parent for the lookups that follow, as the
    // group's tower does further down.
    LastLevel(via).flags |= kLevelPositioned;
    const std::vector<Stored> info = Of(Type_Pl2SymbolInfo, via);
    ASSERT_EQ(info.size(), 1u);
    ASSERT_GE(info[0].payload.size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(info[0].payload.begin(), info[0].payload.begin() + 8),
              std::vector<std::uint8_t>(8, 0));
    ASSERT_EQ(Of(Type_Transform, via).size(), 1u);
    const std::vector<Stored> origin = Of(Type_Origin, via);
    ASSERT_EQ(origin.size(), 1u);
    EXPECT_EQ(origin[0].as<pl3::Point>().x, kOriginX + 30 * 76200);
    EXPECT_EQ(origin[0].as<pl3::Point>().y, kOriginY - 40 * 76200);
    Tower* group = GetChildTower(via, Type_Pl2PadGroup);
    ASSERT_TRUE(group && FindNextEntity(group));
    LastLevel(group).flags |= kLevelPositioned;
    const std::vector<Stored> padInfo = Of(Type_Pl2PadInfo, group);
    ASSERT_EQ(padInfo.size(), 1u);
    EXPECT_EQ(padInfo[0].as<std::uint32_t>(), 1u);
    // The second word keeps the via's layer code 5 as read from the file, while the square itself
    // is stored on layer 1.
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(padInfo[0].payload.data())[1], 5u);
    const std::vector<Stored> squares = Of(Type_Rectangle, group);
    ASSERT_EQ(squares.size(), 1u);
    const auto& r = squares[0].as<RectanglePayload>().rect;
    // Corners are relative to the via's own origin, not to the board, so the square is centred on
    // zero. Size index 2 selects pad code 12.
    EXPECT_EQ(r.corners[0].x, -Pl2Radius(12));
    EXPECT_EQ(r.corners[2].x, Pl2Radius(12));
    EXPECT_EQ(r.head.layer, 1);
    ReleaseTower(&group);
    ReleaseTower(&via);
  }
  // The same via in mode 4012 is discrete.
  DeleteChildEntities(design, Type_Pl2Symbol);
  pl2test::PcbFile file = WithSizes();
  file.pads = {pl2test::Via(30, 40, 5, 2, 2, true)};
  Convert(file, kPl2ModeGeneratedSymbols);
  EXPECT_TRUE(Of(Type_Pl2Symbol).empty());
  // Taken apart into discrete objects, the same via lands on a real board layer: code 5 becomes
  // layer 6.
  EXPECT_EQ(Layers(Type_Rectangle), std::vector<std::uint8_t>{6});
}

TEST_F(Pl2Vias, FreePadsAreLinkedCutsSquaresAndLinePads) {
  pl2test::PcbFile file = WithSizes();
  // Gives size index 0 a pad code of 0, and the square checked below is still 38,100 to each side
  // of its centre instead of vanishing.
  file.viaPads[0] = 0;
  file.pads = {
      pl2test::FreePad(10, 10, 0, 0, true, false),   // square, pad code 0
      pl2test::FreePad(20, 10, 7, 1, false, false),  // round: a zero-length cut on the bottom
      pl2test::FreePad(30, 10, 2, 0, false, true),   // a line pad to the next entry
      pl2test::Via(35, 12, 0, 0, 0, false),          // (its end, whatever its bits)
      pl2test::FreePad(40, 10, 0, 0, false, false),
  };
  Convert(file, kPl2ModeGeneratedSymbols);
  const std::vector<Stored> squares = Of(Type_Polygon);
  ASSERT_EQ(squares.size(), 1u);
  const auto* polygon = &squares[0].as<pl3::PolygonLayout>();
  ASSERT_EQ(polygon->count, 4);
  const pl3::Point* p = pl3::PolygonPoints(polygon);
  const std::int32_t x = kOriginX + 10 * 76200, y = kOriginY - 10 * 76200;
  EXPECT_EQ(p[0].x, x - 38100);
  EXPECT_EQ(p[0].y, y - 38100);
  EXPECT_EQ(p[2].x, x + 38100);
  EXPECT_EQ(p[2].y, y + 38100);
  EXPECT_EQ(polygon->head.layer, 1);
  const std::vector<Stored> cuts = Of(Type_LinkedCut);
  // Five entries give one polygon and three cuts. Had the end entry been converted on its own as
  // well, it would have added an object of its own.
  ASSERT_EQ(cuts.size(), 3u) << "the line pad consumed its end entry";
  const auto& round = cuts[0].as<LinePayload>();
  EXPECT_EQ(round.head.layer, 32);
  EXPECT_EQ(round.x1, round.x2);
  // The cut has no length, so its width alone makes the round pad; size index 1 selects pad code
  // 11.
  EXPECT_EQ(round.width, Pl2Radius(11));
  const auto& line = cuts[1].as<LinePayload>();
  EXPECT_EQ(line.head.layer, 3);
  EXPECT_EQ(line.x1, kOriginX + 30 * 76200);
  // The far end comes from the position of the following entry, (35, 12), while layer and size
  // come from the line pad itself. Layer code 2 becomes layer 3.
  EXPECT_EQ(line.x2, kOriginX + 35 * 76200);
  EXPECT_EQ(line.y2, kOriginY - 12 * 76200);
  EXPECT_EQ(cuts[2].as<LinePayload>().x1, kOriginX + 40 * 76200);
  EXPECT_TRUE(Of(Type_Hole).empty());
}

TEST_F(Pl2Vias, SurfaceMountObjectsOfLayerCode7LandOnTheBottomOnly) {
  pl2test::PcbFile file = WithSizes();
  file.pads = {pl2test::Via(10, 10, 7, 0, 3, true)};
  Convert(file, kPl2ModeGeneratedSymbols);
  EXPECT_EQ(Layers(Type_Rectangle), std::vector<std::uint8_t>{32});
  // The hole is made for a surface-mount via of this type too; the flag limits only the copper.
  EXPECT_EQ(Of(Type_Hole).size(), 1u);
  // Both kinds have to go before the second conversion, which writes into the same design and
  // would otherwise be counted together with the first.
  DeleteChildEntities(design, Type_Rectangle);
  DeleteChildEntities(design, Type_Hole);
  file.pads = {pl2test::Via(10, 10, 7, 0, 3, false)};
  Convert(file, kPl2ModeGeneratedSymbols);
  EXPECT_EQ(Layers(Type_Rectangle), Range(1, 32)) << "a through pad spans every copper layer";
}

TEST_F(Pl2Vias, DiscreteObjectsOfOneLayerGetMaskCopiesWhenAsked) {
  struct MaskCase {
    std::uint32_t layerCode;
    bool mirror, masks;
    std::vector<std::uint8_t> layers;
  };
  // The outer layers get two extra copies, 36 and 34 on the top or 37 and 35 on the bottom, stored
  // after the copper. Mirroring turns code 0 into the bottom set. Inner code 3 yields only layer
  // 4, even with masks requested.
  const MaskCase cases[] = {
      {0, false, true, {1, 36, 34}},  {7, false, true, {32, 37, 35}}, {0, true, true, {32, 37, 35}},
      {3, false, true, {4}},          {0, false, false, {1}},
  };
  for (const MaskCase& c : cases) {
    // Without this the circles of earlier cases would show up in the layer list.
    DeleteChildEntities(design, Type_Circle);
    MakeDiscretePadObjects(nullptr, 5000000, 5000000, 38100, 0, c.layerCode, 0x40, c.mirror, pl3::kIdentityTransform,
                           c.masks);
    std::vector<std::uint8_t> layers = Layers(Type_Circle);
    EXPECT_EQ(layers, c.layers) << "layer code " << c.layerCode;
  }
}

TEST_F(Pl2Vias, DiscreteObjectsFollowTheTransform) {
  const pl3::Transform quarter = {0, pl3::kFixedOne, -pl3::kFixedOne, 0, 5000000, 0};  // (x, y) -> (-y, x) + (5e6, 0)
  MakeDiscretePadObjects(nullptr, 3000000, 2000000, 10000, 0, 0, 0x40 | 4, false, quarter, false);
  const std::vector<Stored> rects = Of(Type_Rectangle);
  ASSERT_EQ(rects.size(), 1u);
  pl3::Box box{};
  const auto& r = rects[0].as<RectanglePayload>().rect;
  // The box starts from a real corner, not from zero, which would otherwise stay in as a false
  // minimum. Taking the extremes of all corners avoids relying on their order after the turn.
  box = {r.corners[0].x, r.corners[0].y, r.corners[0].x, r.corners[0].y};
  for (const pl3::Point& c : r.corners) {
    box.xmin = std::min(box.xmin, c.x);
    box.xmax = std::max(box.xmax, c.x);
    box.ymin = std::min(box.ymin, c.y);
    box.ymax = std::max(box.ymax, c.y);
  }
  // Code 4 is tall (2r by 4r); turned a quarter it lies wide about (-2e6 + 5e6, 3e6).
  EXPECT_EQ(box.xmin, 3000000 - 20000);
  EXPECT_EQ(box.xmax, 3000000 + 20000);
  EXPECT_EQ(box.ymin, 3000000 - 10000);
  EXPECT_EQ(box.ymax, 3000000 + 10000);
}

// ---- Planes and the view fit ----------------------------------------------------------

class Pl2Fit : public Pl2Vias {
 protected:
  // The base has to run first, because it provides the window record that is filled in here. The
  // zoom of 1000 is a known start value by which later tests tell whether the view was changed.
  void SetUp() override {
    Pl2Vias::SetUp();
    view = MakeTestParentWindow("Pl2FitTestWindow");
    window->Window = view;
    window->Zoom = 1000;
    context = std::make_unique<Pl2ImportContext>();
  }
  void TearDown() override {
    // The handle is cleared before the window is destroyed, so the base teardown does not meet a
    // handle to a window that no longer exists.
    window->Window = nullptr;
    if (view) DestroyWindow(view);
    Pl2Vias::TearDown();
  }
  // Two tracks in an L from (10e6, 20e6): one runs 20e6 to the right, the other 30e6 up. Together
  // they give the design a box with area in both directions.
  void AddTracks() {
    const pl3::TrackLayout a = displaytest::Track(1, 10000000, 20000000, 30000000, 20000000, 100000);
    const pl3::TrackLayout b = displaytest::Track(1, 10000000, 20000000, 10000000, 50000000, 100000);
    Add(design, Type_Track, a);
    Add(design, Type_Track, b);
  }
  HWND view = nullptr;
};

TEST_F(Pl2Fit, EachPlaneFlagAddsOnePlaneOverTheDesignAndTheViewFits) {
  AddTracks();
  // The index is a layer code: 0 gives layer 1, 3 gives layer 4 and 7 gives layer 32. They are set
  // out of order, yet the planes are expected in the order of the codes.
  context->planeLayers[0] = 1;
  context->planeLayers[7] = 1;
  context->planeLayers[3] = 1;
  pl3::Box box{};
  // The box is measured from a separate display list before any plane exists, so it depends on the
  // tracks alone and gives an independent expectation. The list is freed at once, as the fit
  // builds its own.
  DisplayList* rebuilt = RebuildDisplayList(design, nullptr);
  GetDisplayListBox(rebuilt, &box);
  FreeDisplayList(rebuilt);
  RECT client{};  // before the fit: centring may show scroll bars
  GetClientRect(view, &client);
  AddPlaneLayersAndFitView(context.get());
  const std::vector<Stored> planes = Of(Type_Plane);
  ASSERT_EQ(planes.size(), 3u);
  EXPECT_EQ(Layers(Type_Plane), (std::vector<std::uint8_t>{1, 4, 32}));
  for (const Stored& s : planes) {
    const auto* p = pl3::PolygonPoints(&s.as<pl3::PolygonLayout>());
    // Corners 0 and 2 are opposite each other, so together they fix the whole rectangle.
    EXPECT_EQ(p[0].x, box.xmin);
    EXPECT_EQ(p[0].y, box.ymin);
    EXPECT_EQ(p[2].x, box.xmax);
    EXPECT_EQ(p[2].y, box.ymax);
  }
  // Zoom is world units per pixel. The larger of the two ratios is needed, because the smaller
  // would push the other direction out of the window; the tolerance of 1 allows for zoom being a
  // whole number.
  const double rw = static_cast<double>(box.xmax - box.xmin) / client.right;
  const double rh = static_cast<double>(box.ymax - box.ymin) / client.bottom;
  EXPECT_NEAR(window->Zoom, std::max(rw, rh), 1.0);
  EXPECT_EQ(window->Cursor.x, (box.xmin + box.xmax) / 2);
  EXPECT_EQ(window->Cursor.y, (box.ymin + box.ymax) / 2);
}

TEST_F(Pl2Fit, WithoutPlaneFlagsNoPlaneIsMadeAndTheViewStillFits) {
  AddTracks();
  AddPlaneLayersAndFitView(context.get());
  EXPECT_TRUE(Of(Type_Plane).empty());
  // The start value of 1000 must have been replaced, which shows that fitting does not depend on a
  // plane flag being set.
  EXPECT_NE(window->Zoom, 1000u);
  EXPECT_NE(window->Display, nullptr);
}

TEST_F(Pl2Fit, AnEmptyDesignOrAWindowWithoutClientAreaKeepsTheView) {
  // A plane is requested, but an empty design has no box to cover, so none is made and zoom and
  // view origin stay as they were.
  context->planeLayers[0] = 1;
  window->ViewOriginX = 12;
  window->ViewOriginY = 34;
  AddPlaneLayersAndFitView(context.get());
  EXPECT_EQ(window->Zoom, 1000u);
  EXPECT_EQ(window->ViewOriginX, 12);
  EXPECT_EQ(window->ViewOriginY, 34);
  EXPECT_TRUE(Of(Type_Plane).empty());
  AddTracks();
  SetWindowPos(view, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
  RECT client{};
  GetClientRect(view, &client);
  // The system decides whether the window really shrinks to no client area, so the second half
  // runs only when it did. With a zero width or height there is no ratio to work out and the zoom
  // must stay at 1000.
  if (client.right <= 0 || client.bottom <= 0) {
    AddPlaneLayersAndFitView(context.get());
    EXPECT_EQ(window->Zoom, 1000u);
  }
}

}  // namespace pl2viastest
