/*
 * Exercises the drawing of board and schematic entities into an in-memory plane of pixel words,
 * where bits stand for layers. A typical test builds a Window, which publishes itself through the
 * global ActiveWindowData, then a Plane, sets TypeDrawOptions or view flags, calls Draw with a
 * bare payload and reads pixels back. The colour and layer mask tests need no Plane and check the
 * fill value or mask directly. Drawers belonging to other modules are replaced by fakes, some of
 * which log to g_calls. Much of the state is global, so the Window constructor resets the fakes
 * and its destructor withdraws the pointers it lent out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "../store/tower_test_support.h"
#include "draw/display_builders.h"
#include "draw/display_list_seams.h"
#include "draw/draw_seams.h"
#include "draw/entity_drawing.h"
#include "draw/ghost_seams.h"
#include "draw/layer_drawing.h"
#include "draw/raster_callbacks.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "geometry/raster_state.h"
#include "geometry/rasterise.h"
#include "objects/graphic_records.h"
#include "objects/plane_clearances.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "store/tower.h"
#include "tests/geometry/raster_fixture.h"

// Recording fakes of the drawers owned above: the wire drawer, the plane
// boxes and the ghosts (the centroid's plane drawing among them).
namespace {
// Log of the recording fakes in call order. Tests compare it whole, so both an extra call and a
// changed order make them fail.
std::vector<std::string> g_calls;
int g_planeBoxes = 1;  // 1: every layer has a plane everywhere; 0: none has one
}  // namespace

// Puts the type and pass into the text, so a test can prove that both reached the wire drawer
// unchanged.
void DrawWireEntity(const void*, std::uint16_t type, const pl3::Transform*, int pass) {
  g_calls.push_back("wire " + std::to_string(type) + " pass " + std::to_string(pass));
}
// The box is filled in even when the result is 0, so a caller can tell "no plane" only from the
// return value.
int GetLayerPlaneBox(std::uint8_t, pl3::Box* box) {
  *box = pl3::Box{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  return g_planeBoxes;
}
// Tells two uses apart by the device context: null logs the drawing into the plane, non-null logs
// a ghost.
void DrawCentroid(void* dc, const void*, const pl3::Transform*) {
  g_calls.push_back(dc ? "centroid ghost" : "centroid");
}
// These four leave no trace in g_calls, so a test cannot tell from the log whether they were
// called.
void GhostDatumEntity(void*, const void*) {}
void GhostDimensioner(void*, const void*) {}
void GhostAngleDimensioner(void*, const void*) {}
void DrawRatsnestLines(void*) {}

namespace {

using geomtest::Plane;
using geomtest::PixelSet;
using pl3::g_raster;

// One separate bit per layer, so a pixel word shows which layers were written or cut: 0x3 is top
// and bottom together.
constexpr std::uint32_t kTopBit = 0x1;
constexpr std::uint32_t kBottomBit = 0x2;
constexpr std::uint32_t kUnusedBit = 0x4;
constexpr std::uint8_t kUnusedLayer = 5;

// A PCB window with the top and bottom copper layers in use, each the
// other's opposite, and an unused inner layer 5, showing a design whose
// plane clearance table the tests fill.
struct Window {
  // The block and the design live as long as the Window. ActiveWindowData points straight at this
  // member, so the object must outlive all drawing done in a test.
  CurrentWindowData block{kEditorPcb};
  Tower* design = towertest::NewTopLevelEntity(Type_PCB);
  Window() {
    // Fills in the three layer fields the tests depend on: whether the layer is in use, its bit in
    // the plane, and the layer that takes its place when seen from the other side.
    auto set = [&](std::uint8_t layer, std::uint32_t flags, std::uint32_t bit, std::uint8_t opposite) {
      LayerRecord& r = block.layerTable.layers[layer];
      r.flags = flags;
      r.planeBit = bit;
      r.oppositeLayer = opposite;
    };
    // Runs before the three calls below, which overwrite it for their own layers. Swapped round,
    // it would wipe out the top and bottom pairing and the other-side tests would fail.
    for (auto& r : block.layerTable.layers) r.oppositeLayer = kNoOppositeLayer;
    set(Layer_Top, kLayerPresent | kLayerVisible, kTopBit, Layer_Bottom);
    set(Layer_Bottom, kLayerPresent | kLayerVisible, kBottomBit, Layer_Top);
    set(kUnusedLayer, 0, kUnusedBit, kNoOppositeLayer);
    block.Zoom = 1;
    block.design = design;
    ActiveWindowData = &block;
    // Both globals outlive a test. One test sets g_planeBoxes to 0, and without this reset the
    // clearance tests after it would find no planes.
    g_calls.clear();
    g_planeBoxes = 1;
  }
  // The global pointers are cleared before the design is deleted, so nothing can reach the block
  // or an entity through them while these go away.
  ~Window() {
    ActiveWindowData = nullptr;
    pl3::g_raster.currentEntity = nullptr;
    DeleteEntity(design);
    ReleaseTower(&design);
  }
  // The design's clearance table: one entry per (layer, clearance).
  void Clearances(std::vector<std::pair<std::uint8_t, std::int32_t>> entries) {
    // A single block holds the header and then the entries back to back. With two entries, the
    // second starts at the header size plus one entry size, which is the offset computed in the
    // loop.
    std::vector<std::uint8_t> bytes(sizeof(PlaneClearanceTable) + entries.size() * sizeof(PlaneClearanceEntry));
    PlaneClearanceTable head{0, static_cast<std::uint32_t>(entries.size())};
    std::memcpy(bytes.data(), &head, sizeof head);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      PlaneClearanceEntry e{entries[i].first, {}, entries[i].second};
      std::memcpy(bytes.data() + sizeof head + i * sizeof e, &e, sizeof e);
    }
    // Only the handle is given up here. The clearance tests rely on the table still hanging from
    // the design when they draw later.
    Tower* t = InsertEntity(design, static_cast<std::uint32_t>(bytes.size()), kTypePlaneClearanceTable, bytes.data());
    ReleaseTower(&t);
  }
};

// Coordinates are design units. In the plane's default view, coordinate n falls on pixel n - 1,
// which is why a track at y = 21 is checked in row 20.
pl3::TrackLayout Track(std::uint8_t layer, int x1, int y1, int x2, int y2, int width) {
  return MakeTrackRecord(layer, {x1, y1}, {x2, y2}, width);
}

// The last layer of the span travels in head.spare. size1 is the outer size and size2 the inner
// one, and the centre (21, 21) falls on pixel (20, 20), where the hole tests look.
pl3::HoleLayout Hole(std::uint8_t first, std::uint8_t last, int size1, int size2) {
  pl3::HoleLayout h{};
  h.head.layer = first;
  h.head.spare = last;
  h.head.transform = pl3::kIdentityTransform;
  h.size1 = size1;
  h.size2 = size2;
  h.centreX = 21;
  h.centreY = 21;
  return h;
}

// Passes the identity transform, so any shift or turn seen in the plane comes from the payload's
// own transform or from window state.
void Draw(const void* payload, std::uint16_t type, int pass = kDrawPassNormal) {
  DrawEntityByType(payload, type, &pl3::kIdentityTransform, pass);
}

// Counts pixels by word value and skips zero words. A result of size 1 therefore means that all
// lit pixels carry the same word, not merely that something was drawn.
std::map<std::uint32_t, int> ValueCounts(Plane& plane) {
  std::map<std::uint32_t, int> counts;
  for (int y = 0; y < plane.height; ++y)
    for (int x = 0; x < plane.width; ++x)
      if (plane.At(x, y)) ++counts[plane.At(x, y)];
  return counts;
}

// Cuts can only be seen on bits already set, so the tests of clearing fill the plane first and
// then look for what went missing.
void FillPlane(Plane& plane, std::uint32_t value) { std::fill(plane.words.begin(), plane.words.end(), value); }

TEST(LayerColour, EffectiveLayerByOverrideSideAndKind) {
  struct Case {
    const char* name;
    std::uint32_t kind;
    std::uint32_t stateFlags;
    std::uint32_t viewFlags;
    // A legal member name: override is special only after a member function's declarator.
    std::uint8_t override;
    std::uint8_t layer;
    std::uint32_t expected;
  };
  // The order of the rules matters: the override replaces the layer first, then the other-side
  // view flips the result. With override Bottom seen from the other side, the answer is Top.
  // Schematic kinds skip both and use the layer number itself as the colour, so 7 gives 7.
  const Case cases[] = {
      {"own layer", kEditorPcb, 0, 0, 0, Layer_Top, kTopBit},
      {"other side", kEditorPcb, 0, kViewOtherSide, 0, Layer_Top, kBottomBit},
      {"override", kEditorPcb, kStateLayerOverride, 0, Layer_Bottom, Layer_Top, kBottomBit},
      {"override seen from the other side", kEditorPcb, kStateLayerOverride, kViewOtherSide, Layer_Bottom,
       Layer_Top, kTopBit},
      {"no opposite layer keeps its own", kEditorPcb, 0, kViewOtherSide, 0, kUnusedLayer, kUnusedBit},
      {"schematic colour class", kEditorSchematic, 0, kViewOtherSide, 0, 7, 7},
      {"symbol library colour class", kEditorSchematicSymbol, 0, 0, 0, 12, 12},
      {"single colour keeps the value", kEditorPcb, kStateSingleColour, 0, 0, Layer_Top, 0x820000},
  };
  for (const Case& c : cases) {
    // A fresh Window for each case keeps the flags of one from leaking into the next.
    Window w;
    w.block.editorKind = c.kind;
    w.block.StateFlags = c.stateFlags;
    w.block.ViewFlags = c.viewFlags;
    w.block.OverrideLayer = c.override;
    // A preset that matches none of the layer bits. It shows that the single colour case leaves
    // the value alone, while in the others it must be replaced.
    g_raster.fillValue = 0x820000;
    SetCurrentLayerColour(c.layer);
    EXPECT_EQ(g_raster.fillValue, c.expected) << c.name;
  }
}

// Walk action 27 first gives a graphic item its own layer's colour, as the
// view shows the layer; a placed symbol keeps the colour in force (its
// graphics colour themselves).
TEST(LayerColour, ThePassColourStepGivesAnEntityItsLayersColour) {
  Window w;
  pl3::TrackLayout track{};
  track.head.layer = Layer_Bottom;
  Tower* onBottom = InsertEntity(w.design, sizeof track, Type_Track, &track);
  Tower* symbol = InsertEntity(w.design, 0, Type_SymbolInstance, nullptr);
  const struct {
    const char* name;
    Tower* entity;
    std::uint32_t viewFlags;
    std::uint32_t expected;
  } cases[] = {
      {"its layer", onBottom, 0, kBottomBit},
      {"seen from the other side", onBottom, kViewOtherSide, kTopBit},
      {"a placed symbol", symbol, 0, 0x820000},
      {"no entity", nullptr, 0, 0x820000},
  };
  for (const auto& c : cases) {
    w.block.ViewFlags = c.viewFlags;
    // Set again for each case. Otherwise the placed symbol would still see kTopBit from the case
    // before it, and "keeps the colour in force" would not be tested.
    g_raster.fillValue = 0x820000;
    SetEntityPassColour(c.entity, &pl3::kIdentityTransform, 27);
    EXPECT_EQ(g_raster.fillValue, c.expected) << c.name;
  }
  ReleaseTower(&onBottom);
  ReleaseTower(&symbol);
}

// No Window is built here. With a null ActiveWindowData the fill value must stay as it was and the
// mask must be 0, without even background bits.
TEST(LayerColour, NoActiveWindowChangesNothing) {
  ActiveWindowData = nullptr;
  g_raster.fillValue = 0x1234;
  SetCurrentLayerColour(Layer_Top);
  EXPECT_EQ(g_raster.fillValue, 0x1234u);
  EXPECT_EQ(GetVisibleLayerMask(1, 32, 0), 0u);
}

TEST(LayerMask, UsedLayersAndBackground) {
  Window w;
  // The background value is part of the result even when no layer in the range is in use, as the
  // range 2 to 31 shows.
  w.block.BackgroundIndex = 0x100;
  EXPECT_EQ(GetVisibleLayerMask(1, 32, 0), 0x100u | kTopBit | kBottomBit);
  EXPECT_EQ(GetVisibleLayerMask(2, 31, 0), 0x100u);  // layer 5 is not used
  // Both ends of the range count: 32 to 32 still yields the bottom layer's bit.
  EXPECT_EQ(GetVisibleLayerMask(32, 32, 1), 0x100u | kBottomBit);
  // Starts with a foreign bit to show that AddLayerToMask adds to the mask instead of replacing
  // it, and that an unused layer adds nothing.
  std::uint32_t mask = 0x40;
  AddLayerToMask(mask, kUnusedLayer);
  EXPECT_EQ(mask, 0x40u);
  AddLayerToMask(mask, Layer_Bottom);
  EXPECT_EQ(mask, 0x40u | kBottomBit);
}

TEST(ImmediateDrawing, OtherSideViewPutsTopTrackInBottomPlane) {
  Window w;
  Plane plane(40, 40);
  auto track = Track(Layer_Top, 6, 21, 31, 21, 3);
  Draw(&track, 1);
  const auto own = ValueCounts(plane);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own.begin()->first, kTopBit);
  // The layer range follows the layer as shown, not the one stored in the track: after the flip
  // below, both ends name the bottom layer.
  EXPECT_EQ(RasterFirstLayer, Layer_Top);

  plane.Clear();
  w.block.ViewFlags = kViewOtherSide;
  Draw(&track, 1);
  const auto flipped = ValueCounts(plane);
  ASSERT_EQ(flipped.size(), 1u);
  EXPECT_EQ(flipped.begin()->first, kBottomBit);
  // The same number of pixels as before: the view changes the plane that is written, not the size
  // of the shape.
  EXPECT_EQ(flipped.begin()->second, own.begin()->second);
  EXPECT_EQ(RasterFirstLayer, Layer_Bottom);
  EXPECT_EQ(RasterLastLayer, Layer_Bottom);
}

TEST(ImmediateDrawing, OutlinedTracksVanishWhenZoomedOutPastTheLimit) {
  Window w;
  Plane plane(60, 60);
  auto track = Track(Layer_Top, 11, 31, 51, 31, 9);
  Draw(&track, 1);
  // The solid drawing serves as the upper bound. An outline has to light some pixels, but fewer
  // than this.
  const std::size_t solid = plane.Lit().size();
  ASSERT_GT(solid, 0u);

  // Only the options of type 1 are set, yet both types are expected to come out as outlines.
  for (std::uint16_t type : {std::uint16_t{1}, std::uint16_t{37}}) {
    TypeDrawOptions[1] |= kTypeDrawOutlines;
    w.block.Zoom = kOutlineTrackZoomLimit;
    plane.Clear();
    Draw(&track, type);
    const std::size_t outlined = plane.Lit().size();
    EXPECT_GT(outlined, 0u) << type;
    EXPECT_LT(outlined, solid) << type;
    // The mode is shared raster state. Left on, it would turn later solid tracks into outlines as
    // well.
    EXPECT_EQ(g_raster.trackOutlineMode, 0) << "outline mode put back";

    // The limit itself still draws. One step beyond it the track disappears altogether instead of
    // falling back to a solid one.
    w.block.Zoom = kOutlineTrackZoomLimit + 1;
    plane.Clear();
    Draw(&track, type);
    EXPECT_TRUE(plane.Lit().empty()) << type;
  }
}

TEST(ImmediateDrawing, HoleWithOnlyTheCrossOptionDrawsOnlyTheCross) {
  Window w;
  Plane plane(40, 40);
  TypeDrawOptions[7] = kTypeDrawnByWalks | kTypeDrawCross;
  auto hole = Hole(Layer_Top, Layer_Bottom, 9, 5);
  Draw(&hole, 7);
  const PixelSet drawn = plane.Lit();
  const auto counts = ValueCounts(plane);
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts.begin()->first, kAllPlanes);

  plane.Clear();
  auto cross = hole;
  // Any non-zero value will do, because only the sets of lit positions are compared, not the words
  // in them.
  g_raster.fillValue = 1;
  pl3::DrawHoleCross(&cross, &pl3::kIdentityTransform);
  EXPECT_EQ(drawn, plane.Lit());
}

TEST(ImmediateDrawing, HolePadIsARingOrTheInnerDisc) {
  Window w;
  Plane plane(40, 40);
  TypeDrawOptions[7] = kTypeDrawPad;
  auto hole = Hole(Layer_Top, Layer_Bottom, 9, 5);
  Draw(&hole, 7);
  // With sizes 9 and 5 the ring lies between the outer and inner circles, so the centre pixel
  // tells a ring from a filled disc.
  const auto ring = plane.Lit();
  EXPECT_EQ(ValueCounts(plane).begin()->first, kTopBit);
  EXPECT_EQ(ring.count({20, 20}), 0u) << "a ring leaves its centre";

  plane.Clear();
  Draw(&hole, 7, kDrawPassSymbolInner);
  EXPECT_EQ(plane.At(20, 20), kAllPlanes) << "pass 25 fills the inner disc in all planes";

  plane.Clear();
  Draw(&hole, 7, kDrawPassSymbolEdit);
  EXPECT_TRUE(plane.Lit().count({20, 20}) == 0) << "pass 24 without the second-size flag draws the ring";
  // With this flag pass 24 fills the centre as pass 25 does, but in the layer's bits instead of
  // all planes.
  hole.flags = pl3::kHoleFromViaList;
  plane.Clear();
  Draw(&hole, 7, kDrawPassSymbolEdit);
  EXPECT_EQ(plane.At(20, 20), kTopBit) << "pass 24 keeps the layer bits";
}

TEST(ImmediateDrawing, HoleCutClearsOnlyTheUsedLayersOfItsSpan) {
  Window w;
  Plane plane(40, 40);
  // Four bits, four answers: the top bit is cut; the bottom lies outside the span; layer 5 lies
  // inside it but is not in use; 0x100 belongs to none of the window's layers. Only the first may
  // vanish.
  FillPlane(plane, kTopBit | kBottomBit | kUnusedBit | 0x100);
  TypeDrawOptions[7] = kTypeDrawCut;
  auto hole = Hole(Layer_Top, 20, 9, 5);  // spans 1 to 20: the bottom layer is outside
  Draw(&hole, 7);
  EXPECT_EQ(plane.At(20, 20), kBottomBit | kUnusedBit | 0x100);
  EXPECT_EQ(plane.At(0, 0), kTopBit | kBottomBit | kUnusedBit | 0x100);
  // A cut changes the raster operation for its own duration. If it stayed changed, the next entity
  // would clear bits instead of setting them.
  EXPECT_EQ(g_raster.rasterOp, pl3::kRasterOr);
}

TEST(ImmediateDrawing, CutsAndHollowsClearBits) {
  Window w;
  Plane plane(40, 40);
  auto track = Track(Layer_Top, 6, 21, 31, 21, 4);
  struct Case {
    std::uint16_t type;
    std::uint16_t options;
    std::uint32_t centre;  // the word at the track's middle afterwards
  };
  // Ten bits set. A cut of the top bit leaves 0x3FE, and the wider cut of type 11 clears the low
  // eight and leaves 0x300.
  const std::uint32_t start = 0x3FF;
  const Case cases[] = {
      {10, 0, start},                    // solid: ORs the top bit, already set
      {10, kTypeDrawCut, start & ~kTopBit},
      {11, kTypeDrawCut, start & ~0xFFu},
      {35, 0, start & ~kTopBit},         // always a cut
  };
  for (const Case& c : cases) {
    FillPlane(plane, start);
    TypeDrawOptions[c.type] = c.options;
    Draw(&track, c.type);
    EXPECT_EQ(plane.At(18, 20), c.centre) << c.type << " options " << c.options;
    // A pixel well away from the track, to show that the cut stays within the shape.
    EXPECT_EQ(plane.At(18, 35), start) << c.type;
    EXPECT_EQ(g_raster.rasterOp, pl3::kRasterOr) << c.type;
  }
}

TEST(ImmediateDrawing, ThinLinesUseAllPlanesExceptInTheSymbolPass) {
  Window w;
  Plane plane(40, 40);
  auto line = Track(Layer_Bottom, 6, 21, 31, 21, 7);
  Draw(&line, 23);
  auto counts = ValueCounts(plane);
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts.begin()->first, kAllPlanes);
  // The second member is the pixel's y, so a line drawn at its stored width of 7 would fail here
  // by lighting neighbouring rows.
  for (const auto& p : plane.Lit()) EXPECT_EQ(p.second, 20) << "one pixel wide, not the width of 7";
  plane.Clear();
  Draw(&line, 23, kDrawPassSymbolEdit);
  counts = ValueCounts(plane);
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts.begin()->first, kBottomBit);
}

TEST(ImmediateDrawing, BoardOutlineLineIsDashedInThePlane) {
  Window w;
  Plane plane(40, 10);
  auto line = Track(Layer_Top, 1, 6, 31, 6, 5);
  Draw(&line, 39);
  // Gathers the lit pixels from left to right. The line at y = 6 falls on row 5, and the pattern
  // is then checked by position within this list.
  std::vector<std::uint32_t> row;
  for (int x = 0; x < 40; ++x)
    if (plane.At(x, 5)) row.push_back(plane.At(x, 5));
  ASSERT_GE(row.size(), 12u);
  EXPECT_EQ(row[0], kOutlineDashStart);
  std::map<std::uint32_t, int> seen;
  for (std::uint32_t v : row) ++seen[v];
  EXPECT_TRUE(seen.count(kOutlineDashFirst));
  EXPECT_TRUE(seen.count(kOutlineDashSecond));
  // After the first colour change the two colours take turns every three pixels.
  std::size_t firstChange = 1;
  while (firstChange < row.size() && row[firstChange] == row[0]) ++firstChange;
  // Steps by one run at a time and compares it with the next. The condition i + 3 < size keeps the
  // second read in bounds and leaves an incomplete run at the end unchecked.
  for (std::size_t i = firstChange; i + 3 < row.size(); i += 3)
    EXPECT_NE(row[i], row[i + 3]) << "at " << i;
  // Row 5 holds every lit pixel of the plane, so the stored width of 5 was not used.
  EXPECT_EQ(plane.Lit().size(), row.size()) << "one pixel wide";
}

TEST(ImmediateDrawing, BoardOutlineArcIsDottedInThePlane) {
  Window w;
  Plane plane(60, 60);
  pl3::ArcLayout arc{};
  arc.head.layer = Layer_Top;
  arc.head.transform = pl3::kIdentityTransform;
  arc.radius = 20;
  arc.width = 5;
  arc.centreX = 31;
  arc.centreY = 31;
  // Start and end are offsets from the centre, not positions: 20 means x = 51 here. startY and
  // endY stay 0 from the initialisation.
  arc.startX = 20;  // a half circle from the right end through the bottom
  arc.endX = -20;
  Draw(&arc, 38);
  const auto counts = ValueCounts(plane);
  ASSERT_EQ(counts.size(), 2u) << "one pixel wide, in the two dash codes";
  EXPECT_TRUE(counts.count(kOutlineDashFirst));
  EXPECT_TRUE(counts.count(kOutlineDashSecond));
  for (const auto& [x, y] : plane.Lit()) {
    // Measured from 30.5 to allow for pixel rounding, with a tolerance of 1.5 that a stroke of the
    // stored width 5 would overstep.
    const double d = std::hypot(x - 30.5, y - 30.5);
    EXPECT_NEAR(d, 20, 1.5) << x << "," << y;
  }
  EXPECT_EQ(plane.At(30, 10), 0u) << "the upper half is not swept";
}

TEST(ImmediateDrawing, BoardOutlineInSymbolPassNeedsAUsedLayer) {
  Window w;
  Plane plane(40, 40);
  auto line = Track(Layer_Top, 6, 21, 31, 21, 0);
  Draw(&line, 39, kDrawPassSymbolEdit);
  EXPECT_FALSE(plane.Lit().empty());
  EXPECT_EQ(ValueCounts(plane).begin()->first, kAllPlanes);
  plane.Clear();
  // With neither copper layer in use no layer is left to show the outline, so the same call that
  // drew above must now draw nothing.
  w.block.layerTable.layers[Layer_Top].flags = 0;
  w.block.layerTable.layers[Layer_Bottom].flags = 0;
  Draw(&line, 39, kDrawPassSymbolEdit);
  EXPECT_TRUE(plane.Lit().empty());
}

TEST(ImmediateDrawing, ClearanceViewCutsTheGrownTrackFromItsLayer) {
  Window w;
  Plane plane(60, 60);
  auto track = Track(Layer_Top, 11, 31, 51, 31, 3);
  // The two clearances differ so the test can tell which one was applied. On top, half the width
  // of 3 plus 6 reaches about 7.5 rows: row 23 is cut and row 18 is not. On the bottom, with 0,
  // row 23 must survive.
  w.Clearances({{Layer_Top, 6}, {Layer_Bottom, 0}});
  TypeDrawOptions[1] |= kTypeDrawClearance;
  FillPlane(plane, kTopBit | kBottomBit);
  Draw(&track, 1);
  EXPECT_EQ(plane.At(30, 30), kBottomBit);
  EXPECT_EQ(plane.At(30, 30 - 7), kBottomBit) << "grown by the clearance";
  EXPECT_EQ(plane.At(30, 30 - 12), kTopBit | kBottomBit);
  EXPECT_EQ(g_raster.rasterOp, pl3::kRasterOr);

  // From the other side the cut goes into the bottom plane, at its clearance.
  w.block.ViewFlags = kViewOtherSide;
  FillPlane(plane, kTopBit | kBottomBit);
  Draw(&track, 1);
  EXPECT_EQ(plane.At(30, 30), kTopBit);
  EXPECT_EQ(plane.At(30, 30 - 7), kTopBit | kBottomBit);
}

TEST(ImmediateDrawing, TypesWithoutARowDrawNothing) {
  Window w;
  Plane plane(40, 40);
  auto track = Track(Layer_Top, 6, 21, 31, 21, 3);
  for (std::uint16_t type : {0, 12, 13, 25, 36, 48, 49 + 1, 300}) {
    Draw(&track, type);
    EXPECT_TRUE(plane.Lit().empty()) << type;
  }
  // Type 1 does have a row, so here the null payload and transform alone must stop the drawing.
  // The plane is still empty from the loop above.
  DrawEntityByType(nullptr, 1, nullptr, 0);
  EXPECT_TRUE(plane.Lit().empty());
}

TEST(ImmediateDrawing, DimensionersAndDatumsDrawThroughTheirOwnDrawers) {
  Window w;
  Plane plane(40, 40);
  plane.view.zoom = 100000;  // the 216,000-wide lines come out one or two pixels wide
  // Must follow each change of the zoom, since the raster code works from this factor and not from
  // the view's zoom.
  g_raster.viewFactor = pl3::ViewFactorForZoom(plane.view.zoom);
  DimensionerPayload d{};
  d.head.layer = Layer_Top;
  // At 100,000 units a pixel, A is at (6, 10), B at (30, 10) and C at (6, 25). The dimension line
  // runs at C's height, hence the check at (18, 25), and the extension line from B runs down
  // column 30.
  d.a = {600000, 1000000};
  d.b = {3000000, 1000000};
  d.c = {600000, 2500000};
  Draw(&d, Type_Dimensioner, 10);
  EXPECT_TRUE(plane.Lit().empty()) << "pass 10 draws the label alone";
  Draw(&d, Type_Dimensioner);
  EXPECT_EQ(plane.At(18, 25), kTopBit) << "the dimension line";
  EXPECT_EQ(plane.At(30, 18), kTopBit) << "the extension line from B";
  EXPECT_EQ(plane.At(18, 5), 0u);
  plane.Clear();
  Draw(&d, Type_AngleDimensioner);
  EXPECT_FALSE(plane.Lit().empty());

  plane.Clear();
  plane.view.zoom = 10000;  // a text size of 1: arms of 13 pixels
  g_raster.viewFactor = pl3::ViewFactorForZoom(plane.view.zoom);
  auto sizes = NewSizeTable();
  SizeEntry font{};
  font.flags = kSizeEntryOn;
  font.unit = kSizeUnitNone;
  font.value1 = 1;
  (*sizes)[SizeKind_Fonts].entries.push_back(font);
  w.block.sizeTable = sizes.get();
  // A zeroed buffer of the full datum room, edited in place through the reference below.
  std::vector<std::uint8_t> bytes(kDatumRoom, 0);
  auto& datum = *reinterpret_cast<DatumPayload*>(bytes.data());
  datum.head.sizeFlags = 1;
  datum.x = 205000;  // pixel (20, 25)
  datum.y = 255000;
  Draw(&datum, Type_Datum);
  // Ten pixels from the datum's position, well within an arm of 13.
  EXPECT_EQ(plane.At(20, 15), 0x820000u) << "the arm up, in the datum colour";
  EXPECT_EQ(plane.At(30, 25), 0x820000u) << "the arm to the right";
  // The table belongs to this test and is destroyed before the Window, so the block must not keep
  // pointing at it.
  w.block.sizeTable = nullptr;
}

TEST(ImmediateDrawing, BoxOutlineInAllPlanesOrSchematicClass) {
  Window w;
  Plane plane(40, 40);
  DrawBoxOutline({6, 6, 31, 21});
  auto counts = ValueCounts(plane);
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts.begin()->first, kAllPlanes);
  EXPECT_NE(plane.At(5, 12), 0u);
  EXPECT_NE(plane.At(29, 20), 0u);
  EXPECT_EQ(plane.At(15, 12), 0u) << "not filled";
  plane.Clear();
  // In a schematic window the word is a colour class, 25, instead of a mask of planes.
  w.block.editorKind = kEditorSchematic;
  DrawBoxOutline({6, 6, 31, 21});
  counts = ValueCounts(plane);
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts.begin()->first, 25u);
}

// A symbol (30) with its origin at x = 40 holding one item: the walk names
// the item as the entity being drawn.
struct MirroredSymbol {
  Tower* symbol;
  Tower* item = nullptr;
  MirroredSymbol(Window& w, const void* payload, std::uint32_t size, std::uint16_t type) {
    symbol = InsertEntity(w.design, 0, 30, nullptr);
    // Three integers with x first. Only x = 40 matters for the mirroring, which leaves y
    // unchanged.
    const std::int32_t origin[3] = {40, 0, 0};
    Tower* o = InsertEntity(symbol, sizeof origin, Type_Origin, origin);
    ReleaseTower(&o);
    item = InsertEntity(symbol, size, type, payload);
    // Draw hands over a bare payload that says nothing of its symbol. The current entity is what
    // ties it to the symbol and so to the origin.
    g_raster.currentEntity = item;
    // The destructor does not take this flag back. The test resets StateFlags itself before the
    // next case.
    w.block.StateFlags |= kStateSymbolMirrored;
  }
  // The current entity is cleared before the item's handle is released, so the raster state never
  // names an item this object no longer holds.
  ~MirroredSymbol() {
    g_raster.currentEntity = nullptr;
    ReleaseTower(&item);
    ReleaseTower(&symbol);
  }
};

// Searches the 3 by 3 pixels around the point, which allows rounding to move thin shapes by one
// pixel. Callers stay clear of the plane's edges.
bool LitNear(Plane& plane, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (plane.At(x + dx, y + dy)) return true;
  return false;
}

TEST(ImmediateDrawing, MirroredSymbolReflectsItsItemsAboutItsOrigin) {
  Window w;
  Plane plane(90, 40);
  auto track = Track(Layer_Top, 6, 21, 16, 21, 1);
  pl3::CircleLayout circle{};
  circle.head.layer = Layer_Top;
  circle.head.transform = pl3::kIdentityTransform;
  circle.size = 3;
  circle.centreX = 11;
  circle.centreY = 31;
  struct Case {
    const char* name;
    const void* payload;
    std::uint32_t size;
    std::uint16_t type;
    int y;
  };
  // Both shapes are centred on x = 11. Mirrored about 40 that becomes 69, which is pixel 68, so
  // the plane has to be wider than in most tests.
  for (const Case c : {Case{"track", &track, sizeof track, 1, 20}, Case{"circle", &circle, sizeof circle, 3, 30}}) {
    plane.Clear();
    Draw(c.payload, c.type);
    EXPECT_TRUE(LitNear(plane, 10, c.y)) << c.name << " unmirrored";
    plane.Clear();
    {
      MirroredSymbol symbol(w, c.payload, c.size, c.type);
      Draw(c.payload, c.type);
    }
    EXPECT_TRUE(LitNear(plane, 68, c.y)) << c.name << " at 2 x 40 - 11";
    EXPECT_FALSE(LitNear(plane, 10, c.y)) << c.name;
    w.block.StateFlags = 0;
  }
}

TEST(ImmediateDrawing, OwnTransformTurnsCirclesAboutItsTranslation) {
  Window w;
  Plane plane(60, 40);
  pl3::CircleLayout circle{};
  circle.head.layer = Layer_Top;
  // A half turn about (21, 21): the centre 10 to the right lands 10 to the left.
  circle.head.transform = {-pl3::kFixedOne, 0, 0, -pl3::kFixedOne, 21, 21};
  circle.size = 3;
  circle.centreX = 31;
  circle.centreY = 21;
  Draw(&circle, 3);
  // The translation is the point turned about, not a plain offset: 21 - (31 - 21) = 11, which is
  // pixel 10. Turning about zero and then adding 21 would give -10, outside the plane.
  EXPECT_TRUE(plane.At(10, 20));
  EXPECT_FALSE(LitNear(plane, 30, 20));
}

pl3::RectangleLayout Rectangle(std::uint8_t layer, Point a, Point b) {
  pl3::RectangleLayout r{};
  r.head.layer = layer;
  r.head.transform = pl3::kIdentityTransform;
  // The corners go round the edge in order, so consecutive ones share a side. The centre is stored
  // as well, because the rectangle's own transform turns about it.
  r.corners[0] = a;
  r.corners[1] = {b.x, a.y};
  r.corners[2] = b;
  r.corners[3] = {a.x, b.y};
  r.centreX = (a.x + b.x) / 2;
  r.centreY = (a.y + b.y) / 2;
  return r;
}

TEST(ImmediateDrawing, RectangleIsTurnedAboutItsCentreByItsOwnTransform) {
  Window w;
  Plane plane(50, 40);
  RectanglePayload rect{};
  rect.rect = Rectangle(Layer_Top, {11, 11}, {31, 21});  // 20 wide, 10 high, centre (21, 16)
  Draw(&rect, 6);
  EXPECT_TRUE(plane.At(13, 15));
  EXPECT_FALSE(plane.At(20, 24));
  plane.Clear();
  // The translation is zero, yet the rectangle must stay centred on (21, 16). It then spans x 16
  // to 26 and y 6 to 26, so pixel (20, 24) becomes lit and (13, 15) goes dark.
  rect.rect.head.transform = {0, pl3::kFixedOne, -pl3::kFixedOne, 0, 0, 0};  // a quarter turn
  Draw(&rect, 6);
  EXPECT_FALSE(plane.At(13, 15));
  EXPECT_TRUE(plane.At(20, 24)) << "now 10 wide and 20 high";
}

// A square polygon (11, 11) to (31, 31) with its two triangles stored.
std::vector<std::uint8_t> Square(std::uint8_t layer) {
  std::vector<std::uint8_t> bytes(kPolygonRoom, 0);
  auto* p = reinterpret_cast<pl3::PolygonLayout*>(bytes.data());
  p->head.layer = layer;
  p->head.transform = pl3::kIdentityTransform;
  p->count = 4;
  p->editIndex = 255;
  const Point points[4] = {{11, 11}, {31, 11}, {31, 31}, {11, 31}};
  std::memcpy(pl3::PolygonPoints(p), points, sizeof points);
  // Indexes into the points above. The two triangles share the diagonal from point 0 to point 2
  // and together cover the square.
  const std::uint8_t triangles[6] = {0, 1, 2, 0, 2, 3};
  std::memcpy(pl3::PolygonTriangles(p), triangles, sizeof triangles);
  return bytes;
}

TEST(ImmediateDrawing, PolygonsAreFilledAndKeepoutsOutlined) {
  Window w;
  Plane plane(50, 50);
  const auto square = Square(Layer_Top);
  struct Case {
    std::uint16_t type;
    bool filled;
  };
  for (const Case c : {Case{4, true}, Case{8, true}, Case{9, true}, Case{41, false}, Case{44, false}}) {
    plane.Clear();
    Draw(square.data(), c.type);
    // The middle pixel separates filled from outlined, and the edge check after it makes sure that
    // an outline was drawn at all.
    EXPECT_EQ(plane.At(20, 20) != 0, c.filled) << c.type;
    EXPECT_TRUE(LitNear(plane, 20, 10)) << c.type << " reaches its edge";
  }
}

TEST(ImmediateDrawing, ClearanceOfPolygonsRectanglesAndPlatedHolesOnly) {
  Window w;
  Plane plane(60, 60);
  w.Clearances({{Layer_Top, 4}});
  const std::uint32_t full = kTopBit | kBottomBit;
  // A polygon's clearance is its outline drawn with the clearance as pen
  // width: the band round each edge is cut, the inside kept.
  const auto square = Square(Layer_Top);
  TypeDrawOptions[4] = kTypeDrawClearance;
  FillPlane(plane, full);
  Draw(square.data(), 4);
  // The edge is in row 10 and a pen of 4 reaches about two rows to each side: row 12 is cut, while
  // rows 4 and 20 are out of reach.
  EXPECT_EQ(plane.At(20, 12), kBottomBit) << "near the edge";
  EXPECT_EQ(plane.At(20, 20), full) << "the inside";
  EXPECT_EQ(plane.At(20, 4), full) << "beyond the band";

  // A rectangle is grown by the clearance.
  RectanglePayload rect{};
  rect.rect = Rectangle(Layer_Top, {21, 21}, {41, 31});
  TypeDrawOptions[6] = kTypeDrawClearance;
  FillPlane(plane, full);
  Draw(&rect, 6);
  EXPECT_EQ(plane.At(30, 25), kBottomBit);
  // The rectangle starts at row 20 and grows by 4 to about row 16, so row 17 is cut and row 14 is
  // kept.
  EXPECT_EQ(plane.At(30, 17), kBottomBit) << "grown";
  EXPECT_EQ(plane.At(30, 14), full);

  // A hole that is not plated draws as a hole (its pad), plated ones cut.
  TypeDrawOptions[7] = kTypeDrawClearance | kTypeDrawPad;
  auto hole = Hole(Layer_Top, Layer_Top, 5, 3);
  plane.Clear();
  Draw(&hole, 7);
  EXPECT_FALSE(plane.Lit().empty()) << "a non-plated hole is drawn";
  // This flag makes the hole count as plated, and the same options now lead to a cut instead of a
  // pad.
  hole.flags = kHoleQuartered;
  FillPlane(plane, full);
  Draw(&hole, 7);
  EXPECT_EQ(plane.At(20, 20 - 7), kBottomBit) << "a plated hole cuts its size plus the clearance";
}

TEST(ImmediateDrawing, ClearanceIsDrawnOnlyWhereAPlaneIsUnlessARegionIsRendered) {
  Window w;
  Plane plane(60, 60);
  auto track = Track(Layer_Top, 11, 31, 51, 31, 3);
  TypeDrawOptions[1] = kTypeDrawClearance;
  g_planeBoxes = 0;
  FillPlane(plane, kTopBit);
  Draw(&track, 1);
  EXPECT_EQ(plane.At(30, 30), kTopBit) << "no plane on the layer: nothing cut";
  // The plane is not refilled, since the draw before left it untouched. The flag alone makes the
  // difference, with g_planeBoxes still 0.
  w.block.ViewFlags = kViewRegionRender;
  Draw(&track, 1);
  EXPECT_EQ(plane.At(30, 30), 0u) << "a region render cuts regardless";
}

TEST(ImmediateDrawing, CentroidsWiresAndBusesGoToTheirOwners) {
  Window w;
  Plane plane(20, 20);
  // Zeroed and as large as the largest payload, so one buffer can serve all three types.
  std::uint8_t payload[kLargestPayloadRoom] = {};
  Draw(payload, 18);
  EXPECT_TRUE(g_calls.empty()) << "no centroid marker in PCB windows";
  w.block.editorKind = kEditorPcbSymbol;
  Draw(payload, 18);
  Draw(payload, 28, kDrawPassSymbolEdit);
  Draw(payload, 29);
  // "centroid" without "ghost" also proves that the drawer got a null device context.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"centroid", "wire 28 pass 24", "wire 29 pass 0"}));
}

TEST(ImmediateDrawing, TrackItemIsDrawnSolidUnderThePlacement) {
  Window w;
  Plane plane(60, 40);
  TypeDrawOptions[1] |= kTypeDrawOutlines;  // solid whatever the track option
  auto track = Track(Layer_Bottom, 6, 11, 26, 11, 3);
  Tower* item = InsertEntity(w.design, sizeof track, Type_Track, &track);
  // Moves the track from (6..26, 11) to (26..46, 21). Pixel (35, 20) is on its new centre line,
  // where an outline would leave a gap, so it checks both position and solid fill. Pixel (15, 10)
  // is the old place and must stay empty.
  w.block.PlacementTransform.tx = 20;
  w.block.PlacementTransform.ty = 10;
  DrawTrackItem(item);
  ReleaseTower(&item);
  EXPECT_EQ(plane.At(35, 20), kBottomBit);
  EXPECT_EQ(plane.At(15, 10), 0u);
  EXPECT_EQ(pl3::CurrentDrawColour, kBottomBit) << "the layer's colour is the drawing colour";
}

}  // namespace
