/*
 * Paints display lists into a small in-memory plane of 32-bit words and reads single pixels back
 * to check which layer bits or colour words they hold. A typical test adds entities to the design,
 * puts them on the window's list, calls one of the render functions and samples world points,
 * which the fixture maps to pixels through the window's view. The raster state is global (view,
 * scale factor, clip, span target), so the fixture and the tests set it before painting and put it
 * back afterwards. The picking tests take the same painting path with the span target switched, so
 * that painting collects entities instead of pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "draw/display_painters.h"
#include "draw/raster_callbacks.h"
#include "geometry/record_view.h"
#include "geometry/view_mapping.h"
#include "objects/item_helpers.h"
#include "objects/display_list_seams.h"
#include "objects/plane_clearances.h"
#include "objects/real_size.h"
#include "objects/size_table.h"
#include "tests/draw/display_fixture.h"
#include "tests/geometry/raster_fixture.h"

namespace {

using namespace displaytest;
using pl3::g_raster;

constexpr std::int32_t kZoom = 1000;  // world units per pixel

// A 200 x 120 pixel plane under the window's view at 1000 units per pixel.
class DisplayPaint : public DisplayTest {
 protected:
  // The base set-up has to come first, because window is used straight after it. Zoom and
  // viewFactor describe the same scale to different readers, so a test that moves to another scale
  // for its pixel positions has to change both, as the repaint test does.
  void SetUp() override {
    DisplayTest::SetUp();
    window->Zoom = kZoom;
    plane = std::make_unique<geomtest::Plane>(200, 120);
    g_raster.view = &window->View;
    g_raster.viewFactor = pl3::ViewFactorForZoom(kZoom);
  }
  // The global view pointer is cleared before the base tears down, so g_raster does not go on
  // pointing into the fixture's window.
  void TearDown() override {
    g_raster.view = nullptr;
    plane.reset();
    DisplayTest::TearDown();
  }
  // The plane word at world point (x, y).
  std::uint32_t At(std::int32_t x, std::int32_t y) {
    // WorldToView changes x and y in place, so the next line already works in pixels: world
    // (100000, 60000) is read at pixel (100, 60).
    pl3::WorldToView(x, y);
    return plane->At(x, y);
  }
  // Tallies the non-zero words only, so an empty map means that nothing at all was painted.
  std::map<std::uint32_t, int> Counts() {
    std::map<std::uint32_t, int> counts;
    for (int y = 0; y < plane->height; ++y)
      for (int x = 0; x < plane->width; ++x)
        if (plane->At(x, y)) ++counts[plane->At(x, y)];
    return counts;
  }
  void SetClearance(std::uint8_t layer, std::int32_t clearance) {
    // Header and entry lie together in one struct because they are stored as a single payload, the
    // entry directly after the header.
    struct {
      PlaneClearanceTable head{0, 1};
      PlaneClearanceEntry entry{};
    } table;
    table.entry.layer = layer;
    table.entry.clearance = clearance;
    Add(design, kTypePlaneClearanceTable, table);
  }
  // At 1000 units per pixel the corners fall on pixels 0 to 199 across and 0 to 119 down, so this
  // plane covers the whole raster and a zero word inside it means something was cut away.
  Tower* AddPlane(std::uint8_t layer) {
    return AddBytes(design, Type_Plane,
                    Polygon(layer, {{0, 0}, {199000, 0}, {199000, 119000}, {0, 119000}}));
  }
  std::unique_ptr<geomtest::Plane> plane;
};

// The track reaches 3000 to each side of its centre line and the clearance adds 6000, so the void
// ends 9000 from y = 60000. The samples at 66000 and 54000 lie 6000 off and must read 0, while
// 75000 lies 15000 off and must show the plane. Track and plane share kTopBit, so only the void
// between them tells them apart.
TEST_F(DisplayPaint, PlaneShowsAVoidOfWidthPlusClearanceWithTheTrackOverIt) {
  SetClearance(Layer_Top, 6000);
  Put(AddPlane(Layer_Top));
  Put(Add(design, Type_Track, Track(Layer_Top, 40000, 60000, 160000, 60000, 3000)));
  RenderDisplayList(nullptr, List(), 0);
  EXPECT_EQ(At(100000, 60000), kTopBit);   // the track
  EXPECT_EQ(At(100000, 66000), 0u);        // in the void: beyond the width, within the clearance
  EXPECT_EQ(At(100000, 54000), 0u);
  EXPECT_EQ(At(100000, 75000), kTopBit);   // the plane again
  EXPECT_EQ(At(20000, 60000), kTopBit);
  // Cutting the void needs something other than OR, so this checks that the paint leaves the
  // global raster operation at OR for whoever draws next.
  EXPECT_EQ(g_raster.rasterOp, pl3::kRasterOr);
}

// A track whose width comes from the size table, as Edit Size leaves it,
// widened over a plane of its own layer and over one of the other side: its
// copper is drawn over the plane's cut-away, the cut-away only round it.
TEST_F(DisplayPaint, ATrackWidenedBySizeIndexIsDrawnOverThePlanesCutAway) {
  auto sizes = NewSizeTable();
  SizeEntry thin{};
  thin.flags = kSizeEntryOn;
  thin.value1 = 2000;
  SizeEntry wide = thin;
  wide.value1 = 12000;  // the half width
  (*sizes)[SizeKind_Lines].entries = {thin, wide};
  window->sizeTable = sizes.get();
  for (const std::uint8_t planeLayer : {Layer_Top, Layer_Bottom}) {
    SCOPED_TRACE(planeLayer == Layer_Top ? "plane on the track's layer" : "plane on the other side");
    // Bits of different layers are combined in the word. A top track cuts nothing out of a bottom
    // plane, so there the copper reads as both bits and the ring round it still holds the bottom
    // bit.
    const std::uint32_t copper = planeLayer == Layer_Top ? kTopBit : kTopBit | kBottomBit;
    const std::uint32_t cutAway = planeLayer == Layer_Top ? 0u : kBottomBit;
    std::fill(plane->words.begin(), plane->words.end(), 0u);
    SetClearance(planeLayer, 6000);
    Tower* board = AddPlane(planeLayer);
    Put(board);
    // The track's own width is 0 and its size comes from index 1, which is 12000. The samples lie
    // 10000 off the centre line (copper), 15000 off (between 12000 and 12000 + 6000) and 25000 off
    // (past the clearance).
    pl3::TrackLayout track = Track(Layer_Top, 40000, 60000, 160000, 60000, 0);
    track.head.sizeFlags = kSizeByIndex;
    track.head.sizeIndex = 1;
    Tower* widened = Add(design, Type_Track, track);
    Put(widened);
    RenderDisplayList(nullptr, List(), 0);
    EXPECT_EQ(At(100000, 60000), copper) << "the middle";
    EXPECT_EQ(At(100000, 70000), copper) << "within the half width";
    EXPECT_EQ(At(100000, 75000), cutAway) << "beyond it, within the clearance";
    EXPECT_EQ(At(100000, 85000), planeLayer == Layer_Top ? kTopBit : kBottomBit) << "the plane";
    // Both items leave the list so that the pass for the other layer starts without this pass's
    // plane and track.
    RemoveFromDisplayList(List(), widened);
    RemoveFromDisplayList(List(), board);
  }
  // The table belongs to the local variable sizes, so the window must let go of it before the test
  // returns.
  window->sizeTable = nullptr;
}

// The same widened track in every direction, at several zooms, painted whole
// and then again region by region as the view redraw, scrolling and a window
// uncovered repaint it (the region cleared, the clip on it, the box the
// region's world box): every pixel well inside the track shows its copper,
// every pixel well inside the clearance ring the cut-away, every pixel well
// beyond it the plane.
TEST_F(DisplayPaint, AWidenedTrackKeepsItsCopperOverThePlaneInEveryDirectionAndRepaint) {
  auto sizes = NewSizeTable();
  SizeEntry wide{};
  wide.flags = kSizeEntryOn;
  wide.value1 = 12000;  // the half width
  (*sizes)[SizeKind_Lines].entries = {wide, wide};
  window->sizeTable = sizes.get();
  pl3::SetRealSizeResolver(&ReturnRealSize);  // as the program sets it up
  constexpr std::int32_t kClearance = 9000;
  SetClearance(Layer_Top, kClearance);
  const int w = plane->width, h = plane->height;
  struct Region {
    const char* name;
    int x0, y0, x1, y1;
  };
  // Bounds are inclusive pixels. On the 200 x 120 plane the middle strip is rows 56 to 64, the
  // small box is columns 94 to 106 by rows 54 to 66, and the side strip is rows 63 to 66, which
  // misses the centre row 60 of a horizontal track.
  const Region regions[] = {
      {"the left half", 0, 0, w / 2 - 1, h - 1},
      {"a strip across the middle", 0, h / 2 - 4, w - 1, h / 2 + 4},
      {"a small box on the track", w / 2 - 6, h / 2 - 6, w / 2 + 6, h / 2 + 6},
      {"a strip along the track's side, off its centre line", 0, h / 2 + 3, w - 1, h / 2 + 6},
      {"the right edge strip scrolled in", w - 17, 0, w - 1, h - 1},
  };
  // World sizes stay fixed while the scale changes, so the 12000 half width is 20, 12 and 8 pixels
  // at the three zooms, and the 9000 clearance is 15, 9 and 6 pixels more.
  for (const std::int32_t zoom : {600, 1000, 1500}) {
    window->Zoom = zoom;
    g_raster.viewFactor = pl3::ViewFactorForZoom(zoom);
    // AddPlane's corners suit 1000 units per pixel only, so the polygon is built again from the
    // zoom to cover the raster at every scale.
    Tower* board = AddBytes(design, Type_Plane,
                            Polygon(Layer_Top, {{0, 0}, {w * zoom, 0}, {w * zoom, h * zoom}, {0, h * zoom}}));
    Put(board);
    // Directions from 180 degrees on repeat the earlier lines with the end points swapped, which
    // also tests that the order of the ends does not matter.
    for (int degrees = 0; degrees < 360; degrees += 15) {
      const double a = degrees * 3.14159265358979 / 180, cx = w * zoom / 2.0, cy = h * zoom / 2.0;
      // The track runs 50 pixels each way from the centre, so even a vertical one has both ends on
      // the raster, at about rows 10 and 110.
      const double reach = 50.0 * zoom;
      const pl3::Point p1{static_cast<std::int32_t>(cx - reach * std::cos(a)), static_cast<std::int32_t>(cy - reach * std::sin(a))};
      const pl3::Point p2{static_cast<std::int32_t>(cx + reach * std::cos(a)), static_cast<std::int32_t>(cy + reach * std::sin(a))};
      pl3::TrackLayout track = Track(Layer_Top, p1.x, p1.y, p2.x, p2.y, 0);
      track.head.sizeFlags = kSizeByIndex;
      track.head.sizeIndex = 1;
      Tower* widened = Add(design, Type_Track, track);
      Put(widened);
      // Distance in world units from a pixel's centre to the track's centre line.
      const auto distance = [&](int px, int py) {
        const double x = (px + 0.5) * zoom, y = (py + 0.5) * zoom;
        const double dx = p2.x - p1.x, dy = p2.y - p1.y;
        // The projection is clamped to the segment, so beyond an end the distance is taken to the
        // end point and the round caps are judged by the same limits as the sides.
        const double t = std::clamp(((x - p1.x) * dx + (y - p1.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(x - (p1.x + t * dx), y - (p1.y + t * dy));
      };
      // Pixels within 1.5 pixels of an edge are not judged, as rounding may put them on either
      // side. At zoom 1000 copper is required below 10500, the cut-away between 13500 and 19500,
      // and the plane beyond 22500.
      const double slack = 1.5 * zoom;
      // Wrong pixels are counted and compared once per kind, so a broken direction gives three
      // messages at most instead of one for each pixel.
      const auto check = [&](const Region& r, const char* road) {
        int copper = 0, cut = 0, planeBack = 0;
        for (int py = r.y0; py <= r.y1; ++py)
          for (int px = r.x0; px <= r.x1; ++px) {
            const double d = distance(px, py);
            const std::uint32_t word = plane->At(px, py);
            if (d < wide.value1 - slack && word != kTopBit) ++copper;
            if (d > wide.value1 + slack && d < wide.value1 + kClearance - slack && word != 0) ++cut;
            if (d > wide.value1 + kClearance + slack && word != kTopBit) ++planeBack;
          }
        EXPECT_EQ(copper, 0) << road << ": pixels without copper inside the track at zoom " << zoom << ", " << degrees
                             << " degrees";
        EXPECT_EQ(cut, 0) << road << ": pixels not cut away round the track at zoom " << zoom << ", " << degrees
                          << " degrees";
        EXPECT_EQ(planeBack, 0) << road << ": plane pixels missing beyond the clearance at zoom " << zoom << ", "
                                << degrees << " degrees";
      };
      std::fill(plane->words.begin(), plane->words.end(), 0u);
      RenderDisplayList(nullptr, List(), 0);
      check({"", 0, 0, w - 1, h - 1}, "the whole view");
      for (const Region& r : regions) {
        pl3::ViewClip clip{r.x0, r.y0, r.x1, r.y1, w, h};
        pl3::ViewClip* const saved = g_raster.clip;
        g_raster.clip = &clip;
        // The first paint left correct words here. Unless they are cleared, a repaint that draws
        // too little would still pass on the old pixels.
        for (int py = r.y0; py <= r.y1; ++py)
          for (int px = r.x0; px <= r.x1; ++px) plane->At(px, py) = 0;
        // Region bounds are inclusive but the box runs to the far edge of the last pixel, hence
        // the + 1: at zoom 1000 columns 94 to 106 become 94000 to 107000.
        const pl3::Box box{r.x0 * zoom, r.y0 * zoom, (r.x1 + 1) * zoom, (r.y1 + 1) * zoom};
        RenderDisplayList(&box, List(), 0);
        // The clip is a local of this loop pass, so the global pointer must be put back before it
        // goes out of scope.
        g_raster.clip = saved;
        check(r, r.name);
      }
      RemoveFromDisplayList(List(), widened);
    }
    RemoveFromDisplayList(List(), board);
  }
  // The resolver is global and would otherwise stay set for the tests that run after this one.
  pl3::SetRealSizeResolver(nullptr);
  window->sizeTable = nullptr;
}

// A board outline clears the plane round it by the layer's clearance only
// while "Board outlines use layer clearance" (option 1017) is on: on by
// default, off once its record holds 1.
TEST_F(DisplayPaint, BoardOutlineClearsThePlaneOnlyWhileItsOptionIsOn) {
  SetClearance(Layer_Top, 6000);
  // The outline reaches 1000 to each side and the clearance adds 6000, so the plane is cut up to
  // 7000 from the line. The sample at 63000 is 3000 off, clear of the outline itself but inside
  // the cut, and 80000 is 20000 off.
  Put(AddPlane(Layer_Top));
  Put(Add(design, Type_BoardOutlineLine, Track(Layer_Top, 40000, 60000, 160000, 60000, 1000)));
  RenderDisplayList(nullptr, List(), 0);
  EXPECT_EQ(At(100000, 63000), 0u);  // within the clearance of the outline
  EXPECT_EQ(At(100000, 80000), kTopBit);
  // The value 3 must switch the option off just as 1 does. The items are not put on the list again
  // between paints, so the option has to take effect while painting.
  for (std::uint32_t value : {1u, 3u}) {
    Add(design, 1017, value);
    std::fill(plane->words.begin(), plane->words.end(), 0u);
    RenderDisplayList(nullptr, List(), 0);
    EXPECT_EQ(At(100000, 63000), kTopBit) << "option 1017 holding " << value;
  }
}

// Track and plane share one layer bit, so only a void could make a difference between them. The
// point at 66000 is 6000 off the centre line, past the 3000 the track covers, so it shows the
// plane itself.
TEST_F(DisplayPaint, SilkscreenCutsNoPlaneClearance) {
  Put(AddPlane(Layer_TopSilkscreen));
  Put(Add(design, Type_Track, Track(Layer_TopSilkscreen, 40000, 60000, 160000, 60000, 3000)));
  RenderDisplayList(nullptr, List(), 0);
  EXPECT_EQ(At(100000, 60000), kTopSilkBit);
  EXPECT_EQ(At(100000, 66000), kTopSilkBit);  // no void beside it
}

TEST_F(DisplayPaint, HighlightedOnlyPaintsHighlightedItemsInTheirSavedColours) {
  Put(AddPlane(Layer_Bottom));
  Tower* lit = Add(design, Type_Track, Track(Layer_Top, 40000, 30000, 160000, 30000, 3000));
  Tower* dark = Add(design, Type_Track, Track(Layer_Top, 40000, 90000, 160000, 90000, 3000));
  Put(lit);
  Put(dark);
  // The flag on the entity and the colours in its items are separate state. The flag is set by
  // hand here and HighlightEntityItems then changes the items; UnhighlightNetItems below has to
  // undo both.
  TowerEntity(lit)->flags |= kEntityHighlighted;
  HighlightEntityItems(List(), lit);
  // Highlighted: the current colour is the highlight.
  const DisplayItem* item = Items(DisplayList_General)[1];
  EXPECT_EQ(ItemAs<LineItem>(item)->currentColour, kHighlightColour);

  // In this mode the highlighted track is drawn in its saved layer colour and not in the highlight
  // colour, while the other track and the bottom plane stay off the raster altogether.
  window->ShowOnlyHighlighted = 1;
  RenderDisplayList(nullptr, List(), 0);
  EXPECT_EQ(At(100000, 30000), kTopBit);  // saved colour
  EXPECT_EQ(At(100000, 90000), 0u);       // not highlighted
  EXPECT_EQ(At(20000, 60000), 0u);        // no planes

  plane->Clear();
  window->ShowOnlyHighlighted = 0;
  RenderDisplayList(nullptr, List(), 0);
  EXPECT_EQ(At(100000, 30000), kHighlightColour | kBottomBit);  // over the bottom plane

  UnhighlightNetItems(List());
  EXPECT_FALSE(TowerEntity(lit)->flags & kEntityHighlighted);
  EXPECT_EQ(ItemAs<LineItem>(item)->currentColour, kTopBit);
}

// The drill has to come after the land, since it clears what the land has just filled. The samples
// lie at the centre (inside the 5000 drill), 12000 away (inside the 20000 land) and 30000 away
// (outside both).
TEST_F(DisplayPaint, ViaIsFilledThenDrilled) {
  PadResistOptions = 0;  // untented: the via's land opens both solder resists
  Put(Add(design, Type_Hole, Hole(100000, 60000, 5000, 20000, kHolePlated | kHoleVia)));
  RenderDisplayList(nullptr, List(), 0);
  const std::uint32_t land = kTopBit | kInnerBit | kBottomBit | kTopResistBit | kBottomResistBit;
  EXPECT_EQ(At(100000, 60000), 0u);      // drilled
  EXPECT_EQ(At(100000, 60000 + 12000), land);
  EXPECT_EQ(At(100000, 60000 + 30000), 0u);
}

TEST_F(DisplayPaint, PartialPaintLeavesOutDrillsAndMarks) {
  Put(Add(design, Type_Hole, Hole(100000, 60000, 5000, 20000, kHolePlated | kHoleVia)));
  // The last argument of 1 asks for a partial paint. The land is still filled, so the centre keeps
  // the land's bits that a full paint would have drilled away.
  RenderDisplayList(nullptr, List(), 1);
  EXPECT_NE(At(100000, 60000), 0u);  // not drilled
}

// A keepout is drawn in a colour word of its own, 0x830000, although its polygon names the top
// layer. The hatched paint is compared with the outline's pixel count, so the check does not
// depend on the spacing of the hatch.
TEST_F(DisplayPaint, KeepoutIsAnOutlineOrAHatchInItsColourWord) {
  Put(AddBytes(design, Type_PolygonViaKeepout,
               Polygon(Layer_Top, {{20000, 20000}, {180000, 20000}, {180000, 100000}, {20000, 100000}})));
  RenderDisplayList(nullptr, List(), 0);
  EXPECT_EQ(At(100000, 20000), 0x830000u);  // on the outline
  EXPECT_EQ(At(20000, 60000), 0x830000u);
  EXPECT_EQ(At(100000, 60000), 0u);          // inside, not filled
  const int outline = Counts()[0x830000];

  plane->Clear();
  window->PaintOptions.HatchKeepouts = 1;
  RenderDisplayList(nullptr, List(), 0);
  const auto counts = Counts();
  // A single distinct word means that the hatch uses the same colour as the outline. It also has
  // to hold before the map's first element is read.
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts.begin()->first, 0x830000u);
  EXPECT_GT(counts.begin()->second, outline);  // the cross hatch fills the inside
}

TEST_F(DisplayPaint, DatumArrowsPointLeftAndDownForUpperRight) {
  window->Zoom = 131072;  // S is the text size in pixels
  DatumItem d{};
  d.head.kind = Type_Datum;
  d.textSize = 24;
  // The datum is placed at pixel (100, 60), and the painter is called directly on a local item
  // without any display list.
  d.x = 100 * 131072;
  d.y = 60 * 131072;
  // Repaints the datum with the flag on or off and counts its pixels more than 10 rows or columns
  // away from the datum point, which leaves out whatever is drawn close round it. A pixel may
  // count twice: (120, 40) is both above and to the right.
  auto lit = [&](bool upperRight) {
    std::fill(plane->words.begin(), plane->words.end(), 0u);
    d.upperRight = upperRight ? 1 : 0;
    PaintDatumItem(&d.head);
    int above = 0, below = 0, left = 0, right = 0;
    for (int y = 0; y < plane->height; ++y)
      for (int x = 0; x < plane->width; ++x) {
        if (plane->At(x, y) != 0x820000u) continue;
        above += y < 50;
        below += y > 70;
        left += x < 90;
        right += x > 110;
      }
    return std::array<int, 4>{above, below, left, right};
  };
  const auto normal = lit(false);
  EXPECT_GT(normal[0], 10);
  EXPECT_GT(normal[3], 10);
  EXPECT_EQ(normal[1], 0);
  EXPECT_EQ(normal[2], 0);
  const auto flipped = lit(true);
  EXPECT_GT(flipped[1], 10);
  EXPECT_GT(flipped[2], 10);
  EXPECT_EQ(flipped[0], 0);
  EXPECT_EQ(flipped[3], 0);
}

// A pin label item over a pad 160 x 80 pixels at the plane's centre.
PinLabelItem* NewLabel(const char* net) {
  // calloc leaves each field not set below at zero. The net name is a separate block with room for
  // its terminating zero.
  auto* item = static_cast<PinLabelItem*>(std::calloc(1, sizeof(PinLabelItem)));
  item->head.kind = Type_PadStackInstanceInfo;
  item->head.box = {20000, 20000, 180000, 100000};
  item->origin = {100000, 60000};
  item->side = 4;
  item->netName = static_cast<char*>(std::malloc(std::strlen(net) + 1));
  std::strcpy(item->netName, net);
  return item;
}

class PinLabels : public DisplayPaint {
 protected:
  int LabelPixels() {
    int n = 0;
    for (int y = 0; y < plane->height; ++y)
      for (int x = 0; x < plane->width; ++x) n += plane->At(x, y) == kHighlightColour;
    return n;
  }
  // NewDisplayNode returns the slot for the item's address, so the label goes on the list
  // directly, with no pad or symbol behind it in the design.
  void Label(const char* net) { *NewDisplayNode(List(), Type_PadStackInstanceInfo) = &NewLabel(net)->head; }
};

TEST_F(PinLabels, ShownOnlyUpToTheZoomOfTheIndex) {
  Label("GND");
  // Index 0 allows labels up to 1000 units per pixel and index 1 up to 2000. With the zoom held at
  // 2000, only the index decides whether the label appears.
  window->PaintOptions.PinLabelOptions = 1;
  window->PaintOptions.PinLabelZoomIndex = 0;
  window->Zoom = 2000;  // coarser than 1000: no labels
  RenderDisplayList(nullptr, List(), 0);
  EXPECT_EQ(LabelPixels(), 0);
  window->PaintOptions.PinLabelZoomIndex = 1;  // up to 2000
  RenderDisplayList(nullptr, List(), 0);
  EXPECT_GT(LabelPixels(), 0);
  plane->Clear();
  RenderDisplayList(nullptr, List(), 1);  // a partial paint shows none
  EXPECT_EQ(LabelPixels(), 0);
}

TEST_F(PinLabels, NetNamesBeginningN0AreHiddenWithBitTwo) {
  Label("N012");
  window->PaintOptions.PinLabelOptions = 1;
  RenderDisplayList(nullptr, List(), 0);
  EXPECT_GT(LabelPixels(), 0);
  plane->Clear();
  // Bit 1 alone shows the label for N012. Adding 4 hides it by its name, although labels as such
  // are still switched on.
  window->PaintOptions.PinLabelOptions = 1 | 4;
  RenderDisplayList(nullptr, List(), 0);
  EXPECT_EQ(LabelPixels(), 0);
}

// A label that does not fit is dropped whole. LabelPixels sees only the highlight colour, so
// Counts is checked as well to catch a box drawn in another one.
TEST_F(PinLabels, LabelThatDoesNotFitItsPadIsNotDrawn) {
  Label("GND");
  window->PaintOptions.PinLabelOptions = 1;
  window->PaintOptions.LabelMargin = 70;  // twice the margin alone exceeds the pad's 160 pixels
  RenderDisplayList(nullptr, List(), 0);
  EXPECT_EQ(LabelPixels(), 0);
  EXPECT_TRUE(Counts().empty());  // not even its box
}

// ---- Picking -------------------------------------------------------------------------------------------------

TEST_F(DisplayPaint, HorizontalPickListsAnEntityOnceWhateverItsItems) {
  SpiralPayload s{};
  s.head.layer = Layer_Top;
  s.head.transform = pl3::kIdentityTransform;
  s.width = 1000;
  s.centre = {100000, 60000};
  s.start = {90000, 60000};
  s.end = {130000, 60001};
  s.pitch = 8000;
  Tower* spiral = Add(design, Type_Spiral, s);
  Put(spiral);
  Put(Add(design, Type_Track, Track(Layer_Top, 20000, 20000, 60000, 20000, 2000)));
  // More than three items for two entities shows that the spiral was split into several. Without
  // that, the single pick entry expected below would prove nothing.
  ASSERT_GT(Items(DisplayList_General).size(), 3u);
  pl3::BeginAreaPick({0, 0, 199, 119});
  // With this target, painting adds entities to the pick list and leaves the raster alone. It is
  // global, so it goes back to the plane directly after the paint.
  g_raster.spanTarget = pl3::kTargetAreaPick;
  PaintDisplayList(nullptr, List());
  g_raster.spanTarget = pl3::kTargetPlane;
  EXPECT_EQ(pl3::CountListNodes(pl3::PickList()), 2u);
  bool sawSpiral = false;
  for (const pl3::PickListNode* n = pl3::PickList(); n; n = n->next) {
    // Entities are compared, not Tower pointers, since a pick node need not hold the very tower
    // the test created.
    sawSpiral = sawSpiral || TowerEntity(n->entity) == TowerEntity(spiral);
    EXPECT_NE(n->context[0], nullptr);  // the item
    EXPECT_NE(n->context[2], nullptr);  // its node
  }
  EXPECT_TRUE(sawSpiral);
  pl3::FreePickList();
}

TEST_F(DisplayPaint, StaleItemIsRebuiltOnceAfterThePaint) {
  Tower* gone = Add(design, Type_Track, Track(Layer_Top, 20000, 20000, 60000, 20000, 2000));
  Tower* kept = Add(design, Type_Track, Track(Layer_Top, 20000, 80000, 60000, 80000, 2000));
  Put(gone);
  Put(kept);
  DeleteEntity(gone);  // deleted without taking it off the list
  // Earlier message boxes are dropped so that the count below covers this paint alone.
  pl3::ClearResponderRecords();
  pl3::BeginAreaPick({0, 0, 199, 119});
  g_raster.spanTarget = pl3::kTargetAreaPick;
  PaintDisplayList(nullptr, List());
  g_raster.spanTarget = pl3::kTargetPlane;
  const auto& boxes = pl3::ResponderRecords();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Bug!");
  // MB_ICONEXCLAMATION consists of two bits that other icons use singly, so the masked value is
  // compared with the whole constant; a non-zero test would accept the error icon too.
  EXPECT_EQ(boxes[0].flags & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
  // The window's list was replaced by one built from the design.
  EXPECT_EQ(Items(DisplayList_General).size(), 1u);
  ASSERT_EQ(pl3::CountListNodes(pl3::PickList()), 1u);
  // The pick was recorded before the list was replaced, so an item pointer in it would point into
  // the old list. It has to be null, while the picked entity itself stays listed.
  EXPECT_EQ(pl3::PickList()->context[0], nullptr);  // names no item of the old list
  pl3::FreePickList();
}

TEST_F(DisplayPaint, RecolourTakesTheLayersColoursAgain) {
  Put(Add(design, Type_Track, Track(Layer_Top, 20000, 20000, 60000, 20000, 2000)));
  Put(Add(design, Type_Hole, Hole(100000, 60000, 5000, 20000, kHolePlated)));
  // Editing the layer table does not reach the items, which carry their own copies of the colours.
  // RecolourDisplayList must work them out again: the top bit becomes 0x100, and the hidden top
  // resist drops out of the hole's word while the bottom resist stays.
  window->layerTable.layers[Layer_Top].planeBit = 0x100;
  window->layerTable.layers[Layer_TopSolderResist].flags &= ~kLayerVisible;
  RecolourDisplayList(List());
  EXPECT_EQ(ItemAs<LineItem>(Items(DisplayList_General)[0])->savedColour, 0x100u);
  const HoleItem& h = *ItemAs<HoleItem>(Items(DisplayList_Holes)[0]);
  EXPECT_EQ(h.currentColourA, 0x100u | kInnerBit | kBottomBit | kBottomResistBit);
  EXPECT_EQ(h.groups[0].colourBits, 0x100u | kInnerBit | kBottomBit);
}

TEST_F(DisplayPaint, BoardImageCutsHolesWithTheDrillValue) {
  SetClearance(Layer_Top, 6000);
  Put(AddPlane(Layer_Top));
  Put(Add(design, Type_Hole, Hole(100000, 60000, 5000, 20000, kHolePlated)));
  RenderBoardImage(nullptr, List());
  EXPECT_EQ(At(100000, 60000), 0xFF000000u);       // the drill, over the void the hole cut
  // This point is outside the 5000 drill but inside the void, and it reads 0, so the board image
  // draws no land there.
  EXPECT_EQ(At(100000, 60000 + 10000), 0u);        // the plane's clearance around the hole
  EXPECT_EQ(At(20000, 20000), kTopBit);
}

TEST_F(DisplayPaint, PlaneCuttingFillsOnlyTheNetsPlanesAndCutsThemLayerByLayer) {
  SetClearance(Layer_Top, 6000);
  auto plane7 = Polygon(Layer_Top, {{0, 0}, {99000, 0}, {99000, 119000}, {0, 119000}});
  auto plane8 = Polygon(Layer_Bottom, {{100000, 0}, {199000, 0}, {199000, 119000}, {100000, 119000}});
  // The net ids are written into the payload bytes before insertion, so the planes are stored with
  // nets 7 and 8 already in place.
  reinterpret_cast<pl3::PolygonLayout*>(plane7.data())->head.netIds[0] = 7;
  reinterpret_cast<pl3::PolygonLayout*>(plane8.data())->head.netIds[0] = 8;
  Put(AddBytes(design, Type_Plane, plane7));
  Put(AddBytes(design, Type_Plane, plane8));
  Put(Add(design, Type_Track, Track(Layer_Top, 20000, 60000, 80000, 60000, 3000)));
  // Only clearances are rendered, so the middle of the track reads 0 where a normal paint shows
  // copper. The void ends 9000 from the centre line, and the sample 20000 away still shows net 7's
  // plane.
  RenderPlaneClearances(nullptr, List(), 7);
  EXPECT_EQ(PlaneCutStage, 0);
  EXPECT_EQ(At(50000, 20000), kTopBit);   // net 7's plane
  EXPECT_EQ(At(150000, 20000), 0u);       // net 8's plane is not filled
  EXPECT_EQ(At(50000, 60000), 0u);        // the track is cut out of it
  EXPECT_EQ(At(50000, 60000 + 20000), kTopBit);
}

TEST_F(DisplayPaint, ViaLookUpSeesTheListsVias) {
  Put(Add(design, Type_Hole, Hole(100000, 60000, 5000, 20000, kHolePlated | kHoleVia)));
  // With the design's hole gone, a hit can come only from the list. The match is exact, so a point
  // one unit away finds nothing.
  DeleteChildEntities(design, Type_Hole);  // only the list still has it
  EXPECT_EQ(ViaExistsAt(100000, 60000), 1);
  EXPECT_EQ(ViaExistsAt(100000, 60001), 0);
}

// Boxes include their edges, so sharing just the corner (20, 20) counts as overlap, while a start
// at 21 after an end at 20 does not. A null second box overlaps everything, in line with the
// paints above that pass a null box to draw the whole list.
TEST_F(DisplayPaint, BoxesOverlapCountsTouchingEdges) {
  const pl3::Box a{10, 10, 20, 20};
  const pl3::Box touching{20, 20, 30, 30}, apart{21, 10, 30, 20};
  EXPECT_EQ(BoxesOverlap(&a, &touching), 1);
  EXPECT_EQ(BoxesOverlap(&a, &apart), 0);
  EXPECT_EQ(BoxesOverlap(&a, nullptr), 1);
}

}  // namespace
