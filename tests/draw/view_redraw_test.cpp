#include "draw/view_redraw.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "draw/item_search_seams.h"
#include "draw/layer_drawing.h"
#include "draw/marker_list.h"
#include "edit/window_data.h"
#include "objects/info_boxes.h"
#include "objects/pad_stacks.h"
#include "objects/walker.h"
#include "store/node_pool.h"
#include "tests/draw/view_fixture.h"

namespace {

using viewtest::kBackground;
using viewtest::kStale;
using viewtest::W;

class ViewRedraw : public viewtest::ViewTest {};

struct RectCase {
  const char* name;
  pl3::Box box;  // world
  int clipToClient;
  bool render;   // RenderViewRect instead of RedrawViewRect
  RECT touched;  // inclusive pixels rendered; right < 0 for none
};

TEST_F(ViewRedraw, RendersTheBoxFromItsFirstCornerToOnePastItsSecondWithinPlaneAndClient) {
  const RectCase cases[] = {
      {"inside", {W(20), W(10), W(30), W(20)}, 1, false, {20, 10, 31, 21}},
      {"left of and above the view", {-W(5), -W(3), W(10), W(8)}, 1, false, {0, 0, 11, 9}},
      {"past the client, clipped", {W(100), W(80), W(300), W(300)}, 1, false, {100, 80, 120, 90}},
      {"past the plane, unclipped", {W(100), W(80), W(400), W(400)}, 0, true, {100, 80, 255, 255}},
      {"right of the client", {W(130), W(10), W(140), W(20)}, 1, false, {0, 0, -1, -1}},
      {"below the client, unclipped", {W(10), W(95), W(20), W(99)}, 0, true, {0, 0, -1, -1}},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(kStale);
    if (c.render)
      RenderViewRect(view, &c.box, c.clipToClient);
    else
      RedrawViewRect(view, &c.box, c.clipToClient);
    const RECT got = Touched();
    if (c.touched.right < 0) {
      EXPECT_LT(got.right, 0);
      continue;
    }
    EXPECT_EQ(got.left, c.touched.left);
    EXPECT_EQ(got.top, c.touched.top);
    EXPECT_EQ(got.right, c.touched.right);
    EXPECT_EQ(got.bottom, c.touched.bottom);
    EXPECT_EQ(PlaneAt(c.touched.left, c.touched.top), kBackground);
    EXPECT_EQ(PlaneAt(c.touched.right, c.touched.bottom), kBackground);
  }
}

TEST_F(ViewRedraw, PaintsTheListedItemsInTheBoxColourisesAndInvalidatesOnlyTheRectangle) {
  TrackBetween(5, 40, 60, 40);
  ValidateRect(view, nullptr);
  const std::uint32_t before = RedrawCount;
  const pl3::Box box{W(10), W(30), W(20), W(50)};
  RedrawViewRect(view, &box, 1);
  EXPECT_EQ(RedrawCount, before + 1);
  EXPECT_EQ(PlaneAt(15, 40), kBackground | displaytest::kTopBit);
  EXPECT_EQ(PlaneAt(15, 35), kBackground);
  EXPECT_EQ(PlaneAt(30, 40), kStale) << "the track outside the box is not drawn";
  EXPECT_EQ(ColourAt(15, 40), colours[kBackground | displaytest::kTopBit]);
  EXPECT_EQ(ColourAt(30, 40), kStale) << "colours outside the rectangle stay";
  EXPECT_EQ(window->ViewFlags & kViewRegionRender, 0u);
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(view, &update, FALSE));
  EXPECT_EQ(update.left, 10);
  EXPECT_EQ(update.top, 30);
  EXPECT_LE(update.right, 22);
  EXPECT_GE(update.right, 20);
}

TEST_F(ViewRedraw, StripRenderNeitherColourisesNorInvalidates) {
  TrackBetween(5, 40, 60, 40);
  ValidateRect(view, nullptr);
  const pl3::Box box{W(10), W(30), W(20), W(50)};
  RenderViewRect(view, &box, 0);
  EXPECT_EQ(PlaneAt(15, 40), kBackground | displaytest::kTopBit);
  EXPECT_EQ(ColourAt(15, 40), kStale);
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(view, &update, FALSE));
}

TEST_F(ViewRedraw, NullBoxAndRedrawViewRedrawTheWholeClientAndEndSingleColourMode) {
  window->StateFlags |= kStateSingleColour;
  RedrawViewRect(view, nullptr, 1);
  EXPECT_EQ(window->StateFlags & kStateSingleColour, 0u);
  const RECT got = Touched();
  EXPECT_EQ(got.left, 0);
  EXPECT_EQ(got.top, 0);
  EXPECT_GE(got.right, client.right - 1);
  EXPECT_GE(got.bottom, client.bottom - 1);
  EXPECT_LE(got.right, client.right + 1);
  EXPECT_EQ(PlaneAt(client.right - 1, client.bottom - 1), kBackground);
}

// Package and 3D views are never rendered; a PCB view is not while its
// renders are held (the window being made), and is once released.
TEST_F(ViewRedraw, PackageThreeDAndHeldViewsAreLeftAlone) {
  const pl3::Box box{W(10), W(10), W(20), W(20)};
  struct Case {
    std::uint32_t kind;
    bool held;
  };
  for (const Case c : {Case{kEditorPackage, false}, Case{kEditorThreeD, false}, Case{kEditorThreeDOther, false},
                       Case{kEditorPcb, true}}) {
    SCOPED_TRACE(c.kind);
    window->editorKind = c.kind;
    if (c.held) HoldViewRenders(view);
    const std::uint32_t before = RedrawCount;
    RedrawViewRect(view, &box, 1);
    RenderViewRect(view, &box, 1);
    RedrawView(view);
    EXPECT_LT(Touched().right, 0);
    EXPECT_EQ(RedrawCount, before);
    if (!c.held) continue;
    ReleaseViewRenders();
    RedrawView(view);
    EXPECT_EQ(RedrawCount, before + 1);
    EXPECT_GE(Touched().right, client.right - 1);
  }
}

TEST_F(ViewRedraw, InnerPlaneMaskIsTheBackgroundWithTheUsedInnerLayers) {
  const pl3::Box box{W(10), W(10), W(20), W(20)};
  RedrawViewRect(view, &box, 1);
  EXPECT_EQ(InnerPlaneMask, kBackground | displaytest::kInnerBit);
}

TEST_F(ViewRedraw, AWindowThatIsNotTheActiveOneIsNotDrawn) {
  const pl3::Box box{W(10), W(10), W(20), W(20)};
  RedrawViewRect(reinterpret_cast<void*>(0x1234), &box, 1);
  EXPECT_LT(Touched().right, 0);
}

// A marker with its one point at view pixel (x, y); its label lies an
// eighth of an inch away, far off the view, so only its leader shows.
Tower* MarkerAt(const Tower* design, int x, int y) {
  Tower* marker = CreateInfoBox(design, "Fault", 1);
  AddInfoBoxPoint(marker, W(x), W(y));
  PlaceInfoBoxLabel(marker);
  return marker;
}

// A redraw of a window that draws by walking its design puts the markers it
// meets on the marker list and draws them after its last pass, in all planes.
// Removing a check's markers redraws the view once, over the area all of
// them covered: a redraw for each made a second check cost four times the
// first. Nothing removed, or removed without undisplaying, redraws nothing.
TEST_F(ViewRedraw, RemovingManyMarkersRedrawsTheViewOnce) {
  for (int k = 0; k < 60; ++k) {
    Tower* marker = CreateInfoBox(design, "Too close", k % 2 ? 1 : 3);
    AddInfoBoxPoint(marker, W(5 + k), W(5 + k % 7));
    PlaceInfoBoxLabel(marker);
    ReleaseTower(&marker);
  }
  const std::uint32_t before = RedrawCount;
  EXPECT_EQ(RemoveInfoBoxes(design, 1, 1), 30);
  EXPECT_EQ(RedrawCount, before + 1);
  EXPECT_EQ(RemoveInfoBoxes(design, 1, 1), 0);
  EXPECT_EQ(RedrawCount, before + 1) << "nothing removed, nothing redrawn";
  EXPECT_EQ(RemoveInfoBoxes(design, 0, 0), 30);
  EXPECT_EQ(RedrawCount, before + 1) << "taken off without redrawing when asked";
}

// The one redraw covers every removed marker: none stays painted. The
// points lie on a line rising to the right, so that no marker's box (from
// its point down and right to its label) holds another's point.
TEST_F(ViewRedraw, RemovingMarkersLeavesNoneOfThemPainted) {
  const pl3::Point points[] = {{80, 10}, {45, 45}, {10, 80}};
  for (const pl3::Point p : points) {
    Tower* marker = MarkerAt(design, p.x, p.y);
    ReleaseTower(&marker);
  }
  RedrawView(view);
  for (const pl3::Point p : points) ASSERT_NE(PlaneAt(p.x, p.y), kBackground) << p.x << "," << p.y << " drawn";
  EXPECT_EQ(RemoveInfoBoxes(design, 0, 1), 3);
  for (const pl3::Point p : points) EXPECT_EQ(PlaneAt(p.x, p.y), kBackground) << p.x << "," << p.y << " left painted";
}

TEST_F(ViewRedraw, MarkersMetByARedrawAreDrawnFromTheMarkerListAfterIt) {
  window->editorKind = kEditorShape;
  Tower* marker = MarkerAt(design, 10, 60);
  ReleaseTower(&marker);
  RedrawView(view);
  EXPECT_EQ(PlaneAt(10, 60), 0xFFFFu);
  EXPECT_EQ(ListedMarkerCount(), 0u);
}

TEST_F(ViewRedraw, TheMarkerListsDrawTheUnselectedAndTheSelectedMarkersApart) {
  window->editorKind = kEditorShape;
  Tower* plain = MarkerAt(design, 10, 60);
  Tower* selected = MarkerAt(design, 60, 10);
  TowerEntity(selected)->flags |= kEntitySelected;
  EXPECT_FALSE(PutMarkerAside(plain, 0, true)) << "no search has the list open";
  OpenMarkerList();
  EXPECT_TRUE(PutMarkerAside(plain, 0, true));
  EXPECT_TRUE(PutMarkerAside(selected, 24, true));
  EXPECT_FALSE(PutMarkerAside(plain, 27, true)) << "a walk action the list does not draw";
  EXPECT_FALSE(PutMarkerAside(plain, 0, false)) << "a marker under a placement";
  EXPECT_EQ(ListedMarkerCount(), 2u);
  struct Case {
    void (*draw)(int);
    int mode;
    bool plainShown, selectedShown;
  };
  const Case cases[] = {{&DrawMarkerList, 0, true, false},         {&DrawSelectedMarkerList, 24, false, true},
                        {&DrawMarkerList, 33, true, false},        {&DrawSelectedMarkerList, 32, false, true},
                        {&DrawMarkerList, 27, false, false},       {&DrawSelectedMarkerList, 37, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Fill(kStale);
    c.draw(c.mode);
    EXPECT_EQ(PlaneAt(10, 60) != kStale, c.plainShown);
    EXPECT_EQ(PlaneAt(60, 10) != kStale, c.selectedShown);
  }
  // The search's end draws both and empties the list.
  Fill(kStale);
  DrawAndEmptyMarkerList(0);
  EXPECT_NE(PlaneAt(10, 60), kStale);
  EXPECT_NE(PlaneAt(60, 10), kStale);
  EXPECT_EQ(ListedMarkerCount(), 0u);
  EXPECT_FALSE(PutMarkerAside(plain, 0, true)) << "closed again";
  ReleaseTower(&plain);
  ReleaseTower(&selected);
}

// A board showing a net highlight, searched box by box (as a pick or a
// preview walks it): a selected marker is drawn as a highlighted item of the
// net under its first point, found on the copper itself; every other marker,
// and every marker while no highlight shows, in all planes.
TEST_F(ViewRedraw, ASelectedMarkerOnCopperOfANetIsDrawnHighlightedWhileANetHighlightShows) {
  constexpr std::uint32_t kHighlight = 0x30000;
  HighlightFillColour = kHighlight;
  auto track = [&](int x1, int y1, int x2, int y2, std::uint32_t net) {
    pl3::TrackLayout t = displaytest::Track(Layer_Top, W(x1), W(y1), W(x2), W(y2), 2000);
    t.head.netIds[0] = net;
    Put(Add(design, Type_Track, t));
  };
  track(5, 20, 60, 20, 5);    // net 5
  track(5, 50, 60, 50, 0);    // copper of no net
  track(70, 10, 110, 50, 9);  // net 9, on the diagonal of its box
  // Markers, each at its points; the labels lie far off the view.
  auto marker = [&](std::initializer_list<pl3::Point> points, bool selected) {
    Tower* m = CreateInfoBox(design, "Fault", 1);
    for (const pl3::Point& p : points) AddInfoBoxPoint(m, W(p.x), W(p.y));
    PlaceInfoBoxLabel(m);
    if (selected) TowerEntity(m)->flags |= kEntitySelected;
    ReleaseTower(&m);
  };
  marker({{20, 20}}, true);             // on net 5
  marker({{40, 20}}, false);            // on net 5, not selected
  marker({{20, 50}}, true);             // on copper without a net
  marker({{100, 20}}, true);            // in the box of net 9's track, off the track
  marker({{90, 30}}, true);             // on net 9's track
  marker({{35, 70}, {50, 20}}, true);   // off copper; only its second point lies on net 5
  struct Shown {
    pl3::Point at;
    bool highlighted;
  };
  const Shown shown[] = {{{20, 20}, true},   {{40, 20}, false}, {{20, 50}, false},
                         {{100, 20}, false}, {{90, 30}, true},  {{35, 70}, false}};
  const pl3::Box all{0, 0, W(200), W(200)};
  pl3::ViewClip clip{0, 0, viewtest::kClientWidth - 1, viewtest::kClientHeight - 1, static_cast<std::int32_t>(viewtest::kPlaneSide),
                     static_cast<std::int32_t>(viewtest::kPlaneSide)};
  pl3::g_raster.clip = &clip;
  window->ViewFlags = kViewIncludeSelected;  // as a search near a point walks
  window->WalkFlags = 0x40000;                // a drawing flag that filters nothing
  WalkNetIds[0] = 77;
  // The look-up follows the board's net highlight alone: the other highlight
  // state (bit 1) colours highlighted items but gives markers no net.
  struct State {
    std::uint32_t flags;
    bool highlightShown;
  };
  for (const State state : {State{kStateNetItemsHighlighted, true}, State{0x2, false}, State{0, false}}) {
    SCOPED_TRACE(testing::Message() << "state flags " << std::hex << state.flags);
    const bool highlightShown = state.highlightShown;
    window->StateFlags = state.flags;
    Fill(0);
    FindItemsInBox(&all, design, &pl3::kIdentityTransform, 0);
    // The markers are drawn over what the walk drew, ORed into the plane: a
    // highlighted one over its top copper.
    for (const Shown& s : shown) {
      SCOPED_TRACE(testing::Message() << "marker at " << s.at.x << ", " << s.at.y);
      EXPECT_EQ(PlaneAt(s.at.x, s.at.y), highlightShown && s.highlighted ? kHighlight | displaytest::kTopBit : 0xFFFFu);
    }
    EXPECT_EQ(window->WalkFlags, 0x40000u) << "the walk flags come back after each marker";
    EXPECT_EQ(WalkNetIds[0], 77u);
  }
  HighlightFillColour = 0;
  WalkNetIds[0] = 0;
  pl3::g_raster.clip = &window->SurfaceClip;
}

}  // namespace
