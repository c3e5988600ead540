#include "draw/view_redraw.h"

#include <gtest/gtest.h>

#include "draw/layer_drawing.h"
#include "draw/marker_list.h"
#include "edit/window_data.h"
#include "objects/info_boxes.h"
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

}  // namespace
