#include "edit/picking.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "draw/raster_callbacks.h"
#include "edit/engine_seams.h"
#include "edit/object_select.h"
#include "edit/pick_action_seams.h"
#include "edit/pick_hits.h"
#include "edit/picked_delete.h"
#include "edit/placed_symbol_parts.h"
#include "edit/selection_engine_seams.h"
#include "edit/selection_filter_dialog.h"
#include "geometry/view_mapping.h"
#include "objects/builtin_fonts.h"
#include "objects/designators.h"
#include "objects/frame_seams.h"
#include "objects/graphic_records.h"
#include "objects/plane_clearances.h"
#include "platform/dialog_hooks.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "tests/draw/display_fixture.h"
#include "tests/geometry/raster_fixture.h"
#include "tests/edit/pick_window.h"
#include "tests/support/test_windows.h"

// The font-record table of geometry/glyph_fonts.h, whose type-code constants
// clash with objects/type_codes.h.
void SetFontRecord(std::uint32_t number, TowerNode* font);

// ---- What a pick hands its object to, recorded -------------------------------------------------------

namespace {

struct Handed {
  std::string what;
  const Entity* item;
  int flag;
  std::uint32_t optionWord = 0;  // the program's selection option word and count at the call
  std::uint32_t count = 0;
};
std::vector<Handed> gHanded;
int gSelectAnswer = 1;
int gPickDesignators = 0;

}  // namespace

int SelectObject(const Tower* item, std::uint8_t add) {
  gHanded.push_back({"select", TowerEntity(item), add, SelectionOptionWord, SelectionCount});
  return gSelectAnswer;
}
void CopyPickedItem(HWND, const Tower* item) { gHanded.push_back({"copy", TowerEntity(item), 0}); }
void CopyPickedItemStep(HWND, const Tower* item, int increment) {
  gHanded.push_back({"copy step", TowerEntity(item), increment});
}
void DeletePickedObject(const Tower* item) { gHanded.push_back({"delete", TowerEntity(item), 0}); }
int PickDesignatorsOfFixedSymbols() { return gPickDesignators; }

namespace {

using namespace displaytest;

constexpr std::int32_t kZoom = 1000;  // world units per pixel
constexpr std::uint16_t kFixed = 0x1000;

// A PCB window 200 x 120 pixels at 1000 world units per pixel, its display
// list painted for the pick.
class Picking : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    gHanded.clear();
    gSelectAnswer = 1;
    gPickDesignators = 0;
    std::strcpy(window->layerTable.layers[Layer_Top].name, "Top Copper");
    pick.Open(*window, kZoom, 200, 120, "PickingOwner");
    owner = pick.owner;
  }
  void TearDown() override {
    pick.Close();
    DisplayTest::TearDown();
  }
  Tower* PutTrack(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    Tower* t = Add(design, Type_Track, Track(Layer_Top, x1, y1, x2, y2, 2000));
    Put(t);
    return t;
  }
  Tower* PutPlane(bool fixed) {
    Tower* p = AddBytes(design, Type_Plane, Polygon(Layer_Top, {{10000, 10000}, {60000, 10000}, {60000, 60000},
                                                                {10000, 60000}}));
    if (fixed) TowerEntity(p)->flags |= kFixed;
    Put(p);
    return p;
  }
  // Clicks at the world point.
  int Click(std::int32_t x, std::int32_t y, int purpose) {
    ButtonRecord b{};
    b.MousePixel = {x / kZoom, y / kZoom};
    return PickObjectAtCursor(owner, &b, purpose);
  }
  // Chooses line `index` of the next choice menu, keeping its texts and ids.
  void ChooseLine(UINT index) { pick.ChooseLine(index); }

  edittest::PickWindow pick;
  HWND owner = nullptr;
  std::vector<std::string>& shown = pick.shown;
};

TEST_F(Picking, CrossingTracksOfferAChoiceMenuAndTheChosenOneIsSelected) {
  Tower* across = PutTrack(20000, 50000, 150000, 50000);
  Tower* down = PutTrack(80000, 10000, 80000, 100000);
  ChooseLine(1);
  EXPECT_EQ(Click(80000, 50000, kPickSelect), 1);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "2050 Track - Top Copper");
  EXPECT_EQ(shown[1], "2051 Track - Top Copper");
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].what, "select");
  EXPECT_EQ(gHanded[0].flag, 0);  // nothing was selected before
  ChooseLine(0);
  Click(80000, 50000, kPickSelect);
  ASSERT_EQ(gHanded.size(), 2u);
  // Each line stands for its own track.
  EXPECT_NE(gHanded[0].item, gHanded[1].item);
  for (const Handed& h : gHanded) EXPECT_TRUE(h.item == TowerEntity(across) || h.item == TowerEntity(down));
  EXPECT_EQ(window->StateFlags & kStatePickPurposes, 0u);
  EXPECT_EQ(CurrentHitList, nullptr);
}

TEST_F(Picking, ConnectedTracksAreOfferedOnceToASelectButBothToADelete) {
  PutTrack(20000, 50000, 80000, 50000);
  PutTrack(80000, 50000, 150000, 50000);  // shares the end under the click
  EXPECT_EQ(Click(80000, 50000, kPickSelect), 1);  // one run: selected at once, no menu
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].what, "select");

  gHanded.clear();
  ChooseLine(0);
  Click(80000, 50000, kPickDelete);
  EXPECT_EQ(shown.size(), 2u);
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].what, "delete");
}

TEST_F(Picking, TheMenuPurposeDecidesWhatTheChosenLineDoes) {
  Tower* across = PutTrack(20000, 50000, 150000, 50000);
  PutTrack(80000, 10000, 80000, 100000);
  const struct {
    int purpose;
    const char* what;
  } cases[] = {{kPickDelete, "delete"}, {kPickCopy, "copy"}, {kPickSelectAlso, "select"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gHanded.clear();
    ChooseLine(0);
    Click(80000, 50000, c.purpose);
    ASSERT_EQ(gHanded.size(), 1u);
    EXPECT_EQ(gHanded[0].what, c.what);
    EXPECT_EQ(window->StateFlags & kStatePickPurposes, 0u);
  }
  (void)across;
}

TEST_F(Picking, OneHitIsActedOnWithoutAMenu) {
  Tower* track = PutTrack(20000, 50000, 150000, 50000);
  pl3::SetMenuHook([](HMENU, HWND) { ADD_FAILURE() << "no menu for one hit"; });
  Click(60000, 50000, kPickDelete);
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].what, "delete");
  EXPECT_EQ(gHanded[0].item, TowerEntity(track));
}

TEST_F(Picking, TheEditToolPicksTheObjectUnderTheCursorToBeEdited) {
  Tower* track = PutTrack(20000, 50000, 150000, 50000);
  ButtonRecord b{};
  b.MousePixel = {60, 50};
  EditAtCursor(owner, &b);
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].what, "select");
  EXPECT_EQ(gHanded[0].item, TowerEntity(track));
  EXPECT_EQ(gHanded[0].flag, 0) << "taken as the selection, not added to it";
  gHanded.clear();
  b.MousePixel = {190, 110};
  EditAtCursor(owner, &b);
  EXPECT_TRUE(gHanded.empty()) << "nothing under the cursor: nothing to edit";
}

TEST_F(Picking, AFoundMarkLeftOnAnObjectDoesNotHideItFromTheClick) {
  PutTrack(20000, 50000, 150000, 50000);
  Tower* marked = PutTrack(80000, 10000, 80000, 100000);
  TowerEntity(marked)->flags |= pl3::kEntityPicked;  // as a design may be stored
  ChooseLine(1);
  EXPECT_EQ(Click(80000, 50000, kPickSelect), 1);
  EXPECT_EQ(shown.size(), 2u) << "both tracks offered";
  ChooseLine(0);
  Click(80000, 50000, kPickSelect);
  ASSERT_EQ(gHanded.size(), 2u);
  EXPECT_TRUE(gHanded[0].item == TowerEntity(marked) || gHanded[1].item == TowerEntity(marked));
  EXPECT_EQ(TowerEntity(marked)->flags & pl3::kEntityPicked, 0);
}

TEST_F(Picking, AFixedPlaneIsNotOfferedAndTheNearestSearchRefusesIt) {
  PutPlane(true);
  pl3::SetMenuHook([](HMENU, HWND) { ADD_FAILURE() << "nothing to choose"; });
  EXPECT_EQ(Click(30000, 30000, kPickSelect), 0);
  EXPECT_TRUE(gHanded.empty());
}

TEST_F(Picking, AnUnfixedPlaneIsSelected) {
  Tower* p = PutPlane(false);
  EXPECT_EQ(Click(30000, 30000, kPickSelect), 1);
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].item, TowerEntity(p));
}

TEST_F(Picking, AClickNextToATrackFindsItByTheApertureButADeleteDoesNot) {
  PickDistance = 40;
  Tower* track = PutTrack(20000, 50000, 150000, 50000);
  EXPECT_EQ(Click(60000, 60000, kPickSelect), 1);  // ten pixels off: outside the click's square
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].item, TowerEntity(track));
  gHanded.clear();
  Click(60000, 60000, kPickDelete);
  EXPECT_TRUE(gHanded.empty());
}

// A track across the middle of the plane. The layer's plane clearance is 8
// pixels: the view shows the plane cut away about 2 + 8 pixels either side of
// the track's centre line, the track (2 pixels each side) drawn in that void.
class TrackOnPlane : public Picking {
 protected:
  void SetUp() override {
    Picking::SetUp();
    PickDistance = 8;  // the search's box stays clear of the origin
    std::strcpy(window->layerTable.layers[Layer_Bottom].name, "Bottom Copper");
    struct {
      PlaneClearanceTable head;
      PlaneClearanceEntry entry;
    } table{{0, 1}, {Layer_Top, {}, 8000}};
    Add(design, kTypePlaneClearanceTable, table);
    plane = PutPlane(false);
    track = PutTrack(15000, 35000, 55000, 35000);
  }
  Tower* plane = nullptr;
  Tower* track = nullptr;
};

TEST_F(TrackOnPlane, AClickOnTheTrackPicksTheTrackTheViewShowsThePlaneCutAwayThere) {
  pl3::SetMenuHook([](HMENU, HWND) { ADD_FAILURE() << "no plane copper is drawn under the click"; });
  EXPECT_EQ(Click(30000, 35000, kPickSelect), 1);
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].item, TowerEntity(track));
}

TEST_F(TrackOnPlane, AClickInTheVoidBesideTheTrackPicksTheTrackNeverThePlane) {
  pl3::SetMenuHook([](HMENU, HWND) { ADD_FAILURE() << "the plane is not under the click"; });
  // Six pixels below the centre line: off the track's pixels, in the void.
  EXPECT_EQ(Click(30000, 41000, kPickSelect), 1);
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].item, TowerEntity(track));
  // The delete click there deletes nothing: the nearest search is no delete's.
  gHanded.clear();
  Click(30000, 41000, kPickDelete);
  EXPECT_TRUE(gHanded.empty()) << "the plane is not deleted";
}

TEST_F(TrackOnPlane, ATrackOnAnotherLayerOverThePlaneIsOfferedFirstThenThePlane) {
  // The bottom layer's track cuts nothing from the top layer's plane.
  Tower* below = Add(design, Type_Track, Track(Layer_Bottom, 30000, 15000, 30000, 55000, 2000));
  Put(below);
  ChooseLine(0);
  EXPECT_EQ(Click(30000, 20000, kPickSelect), 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"2050 Track - Bottom Copper", "2051 Plane - Top Copper"}));
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].item, TowerEntity(below));
}

TEST_F(TrackOnPlane, AClickOnThePlanesCopperPicksThePlane) {
  // Twelve pixels above the track, clear of its void.
  EXPECT_EQ(Click(30000, 23000, kPickSelect), 1);
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].item, TowerEntity(plane));
  gHanded.clear();
  Click(30000, 23000, kPickDelete);
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].what, "delete");
  EXPECT_EQ(gHanded[0].item, TowerEntity(plane));
}

// A placed part over the plane: its body 20 x 8 pixels about (35, 35), its
// outline's top edge the only line of it the view draws. Between its edges
// the view shows the plane's copper, which the pick finds.
class PartOnPlane : public Picking {
 protected:
  void SetUp() override {
    Picking::SetUp();
    plane = PutPlane(false);
    definition = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
    Add(definition, Type_BoundingBox, pl3::Box{-10000, -4000, 10000, 4000});
    Add(definition, Type_Track, Track(Layer_TopSilkscreen, -10000, -4000, 10000, -4000, 500));
    part = Place(35000, 35000);
  }
  Tower* Place(std::int32_t x, std::int32_t y) {
    Tower* instance = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
    const std::uint32_t info[2] = {0, NodeRefOf(TowerEntity(definition))};
    Add(instance, Type_SymbolInstanceInfo, info);
    pl3::Transform at = pl3::kIdentityTransform;
    at.tx = x;
    at.ty = y;
    Add(instance, Type_Transform, at);
    Put(instance);
    return instance;
  }
  Tower* definition = nullptr;
  Tower* plane = nullptr;
  Tower* part = nullptr;
};

TEST_F(PartOnPlane, AClickOnThePartsBodyPicksThePartToSelectOrDeleteNotThePlane) {
  pl3::SetMenuHook([](HMENU, HWND) { ADD_FAILURE() << "the part alone is offered"; });
  const struct {
    int purpose;
    const char* what;
  } cases[] = {{kPickSelect, "select"}, {kPickSelectAlso, "select"}, {kPickDelete, "delete"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gHanded.clear();
    Click(35000, 36000, c.purpose);
    ASSERT_EQ(gHanded.size(), 1u);
    EXPECT_EQ(gHanded[0].what, c.what);
    EXPECT_EQ(gHanded[0].item, TowerEntity(part));
  }
}

TEST_F(PartOnPlane, AClickOnThePlaneOutsideThePartsBodyPicksThePlane) {
  // A pixel past the body's right edge, and one below it.
  for (const pl3::Point at : {pl3::Point{46000, 35000}, pl3::Point{35000, 40000}}) {
    gHanded.clear();
    EXPECT_EQ(Click(at.x, at.y, kPickSelect), 1);
    ASSERT_EQ(gHanded.size(), 1u);
    EXPECT_EQ(gHanded[0].item, TowerEntity(plane)) << at.x << "," << at.y;
  }
}

TEST_F(PartOnPlane, TwoPartsWhoseBodiesOverlapAreOfferedInAMenuAndASelectedOneIsNot) {
  Tower* other = Place(40000, 37000);
  for (UINT line : {0u, 1u}) {
    ChooseLine(line);
    EXPECT_EQ(Click(38000, 36000, kPickSelect), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"2050 Symbol [] - Top Copper", "2051 Symbol [] - Top Copper"}));
  }
  ASSERT_EQ(gHanded.size(), 2u);
  EXPECT_NE(gHanded[0].item, gHanded[1].item);
  for (const Handed& h : gHanded) EXPECT_TRUE(h.item == TowerEntity(part) || h.item == TowerEntity(other));
  // A part in the selection is the moving one: the click finds the other.
  gHanded.clear();
  TowerEntity(part)->flags |= kEntitySelected;
  EXPECT_EQ(Click(38000, 36000, kPickSelect), 1);
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].item, TowerEntity(other));
}

// A click on the part's outline, inside its body, over the plane: the part
// hit by its outline is offered once, not again for its body; with another
// part whose body holds the point, the menu offers each part once; for a
// select and for a delete alike.
TEST_F(PartOnPlane, APartHitByItsOutlineInsideItsBodyIsOfferedOnce) {
  // The outline's top edge, 4 pixels above the part's middle.
  const pl3::Point edge{35000, 31000};
  const struct {
    int purpose;
    const char* what;
  } cases[] = {{kPickSelect, "select"}, {kPickDelete, "delete"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shown.clear();
    pl3::SetMenuHook([](HMENU, HWND) { ADD_FAILURE() << "the part alone stands there: no menu"; });
    gHanded.clear();
    Click(edge.x, edge.y, c.purpose);
    EXPECT_EQ(shown, std::vector<std::string>{});
    ASSERT_EQ(gHanded.size(), 1u);
    EXPECT_EQ(gHanded[0].what, c.what);
    EXPECT_EQ(gHanded[0].item, TowerEntity(part));
  }

  // Another part whose body lies under the click, its outline 6 pixels above it.
  Tower* other = Place(40000, 29000);
  for (const auto& c : cases) {
    for (UINT line : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << c.what << ", line " << line);
      gHanded.clear();
      ChooseLine(line);
      Click(edge.x, edge.y, c.purpose);
      EXPECT_EQ(shown, (std::vector<std::string>{"2050 Symbol [] - Top Copper", "2051 Symbol [] - Top Copper"}));
      ASSERT_EQ(gHanded.size(), 1u);
      EXPECT_EQ(gHanded[0].what, c.what);
      EXPECT_TRUE(gHanded[0].item == TowerEntity(part) || gHanded[0].item == TowerEntity(other));
    }
  }
}

// A part as "Place" puts it down, over a plane on the other side: the
// library's two-pad footprint (its body 0.175 by 0.075 inch) and its
// designator "R1" drawn in the program's own font over the middle of the
// body, where the click between its pads falls. The view is the README's
// board at zoom level 7 (128,000 world units a pixel) or one step in.
class DesignatedPartOnPlane : public DisplayTest {
 protected:
  static constexpr std::int32_t kReadmeZoom = 128000;
  static constexpr pl3::Point kAt{12800000, 7680000};
  void SetUp() override {
    DisplayTest::SetUp();
    gHanded.clear();
    gSelectAnswer = 1;
    std::strcpy(window->layerTable.layers[Layer_Top].name, "Top Layer");
    std::strcpy(window->layerTable.layers[Layer_Bottom].name, "Bottom Layer");
    std::strcpy(window->layerTable.layers[Layer_TopSilkscreen].name, "Top Silkscreen");
    fonts = towertest::NewTopLevelEntity(305);
    LoadBuiltInFonts(fonts);
    plane = AddBytes(design, Type_Plane, Polygon(Layer_Bottom, {{2000000, 2000000}, {30000000, 2000000},
                                                                {30000000, 14000000}, {2000000, 14000000}}));
    Put(plane);
    Tower* definition = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
    Add(definition, Type_BoundingBox, pl3::Box{-3200400, -1371600, 3200400, 1371600});
    part = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
    const std::uint32_t info[2] = {0, NodeRefOf(TowerEntity(definition))};
    Add(part, Type_SymbolInstanceInfo, info);
    pl3::Transform at = pl3::kIdentityTransform;
    at.tx = kAt.x;
    at.ty = kAt.y;
    Add(part, Type_Transform, at);
    Tower* group = Own(InsertEmptyEntity(part, Type_Designator));
    AddPlacedText(group, Type_DesignatorString, "R1");
    DesignatorInfo shown{};
    shown.layer = Layer_TopSilkscreen;
    shown.explicitSize = 8;
    shown.font = 3;
    AddShownCopyRecords(group, Type_DesignatorData, Type_DesignatorInfo, &pl3::kIdentityTransform, &shown);
    Put(part);
  }
  void TearDown() override {
    pick.Close();
    SetFontRecord(2, nullptr);
    SetFontRecord(3, nullptr);
    DeleteEntity(fonts);
    ReleaseTower(&fonts);
    DisplayTest::TearDown();
  }
  // The designator's glyphs as listed: the box round them.
  pl3::Box DesignatorInk() {
    pl3::Box ink{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const DisplayItem* item : Items(DisplayList_General)) {
      if (!item->owner) continue;
      ink = {std::min(ink.xmin, item->box.xmin), std::min(ink.ymin, item->box.ymin),
             std::max(ink.xmax, item->box.xmax), std::max(ink.ymax, item->box.ymax)};
    }
    return ink;
  }
  // A select click at the world point with the view at the zoom.
  int ClickAt(std::int32_t zoom, pl3::Point world) {
    if (!pick.owner) pick.Open(*window, zoom, 400, 240, "DesignatedPartOwner");
    window->Zoom = zoom;
    UpdateViewGlobals();
    ButtonRecord b{};
    b.MousePixel = {world.x / zoom, world.y / zoom};
    return PickObjectAtCursor(pick.owner, &b, kPickSelect);
  }

  Tower* fonts = nullptr;
  Tower* plane = nullptr;
  Tower* part = nullptr;
  edittest::PickWindow pick;
};

TEST_F(DesignatedPartOnPlane, EveryClickOnTheBodyOffersThePartAtTheReadmesZoomAndOneStepIn) {
  const pl3::Box ink = DesignatorInk();
  ASSERT_LT(ink.xmin, ink.xmax) << "the designator is not drawn";
  // A row of clicks across the body through the designator's middle, a
  // pixel apart, at each zoom: each picks the part at once or opens a menu
  // that offers it (its line then takes it), and none offers the plane.
  const std::int32_t y = (ink.ymin + ink.ymax) / 2;
  int designatorOffered = 0;
  for (const std::int32_t zoom : {kReadmeZoom, kReadmeZoom / 2}) {
    for (std::int32_t x = kAt.x - 3000000; x <= kAt.x + 3000000; x += zoom) {
      SCOPED_TRACE(std::to_string(zoom) + " world units a pixel, x " + std::to_string(x));
      std::vector<std::string> lines;
      pl3::SetMenuHook([&lines](HMENU menu, HWND shownOwner) {
        int partLine = -1;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
          char text[120]{};
          GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
          lines.push_back(text);
          if (lines.back() == "Symbol [R1] - Top Layer") partLine = i;
        }
        POINT p{1, 1};
        RECT r{};
        if (partLine >= 0 && GetMenuItemRect(shownOwner, menu, static_cast<UINT>(partLine), &r))
          p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        pl3::InjectMouseMove(p);
        pl3::InjectMouseButton(pl3::MouseButton::Left, true, p);
        pl3::InjectMouseButton(pl3::MouseButton::Left, false, p);
      });
      gHanded.clear();
      EXPECT_EQ(ClickAt(zoom, {x, y}), 1);
      ASSERT_EQ(gHanded.size(), 1u);
      EXPECT_EQ(gHanded[0].item, TowerEntity(part));
      for (const std::string& line : lines) EXPECT_EQ(line.find("Plane"), std::string::npos) << line;
      if (std::find(lines.begin(), lines.end(), "Designator - Top Silkscreen") != lines.end()) ++designatorOffered;
    }
  }
  pl3::ClearMenuHook();
  // The designator lies under some of the clicks: they offer it beside the part.
  EXPECT_GT(designatorOffered, 0);
}

// ---- What each purpose offers ----------------------------------------------------------------------

class PickOffers : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    gPickDesignators = 0;
  }
  void TearDown() override {
    hits = FreeHitList(hits);
    DisplayTest::TearDown();
  }
  Tower* Locator(const Tower* parent, std::uint16_t kind) {
    LocatorPayload p{};
    p.kind = kind;
    return Add(parent, Type_AttributeLocator, p);
  }
  // A placed symbol with one shown designator copy.
  Tower* Symbol(bool fixed, bool hidden) {
    std::uint8_t bytes[16]{};
    Tower* symbol = Add(design, Type_SymbolInstance, bytes);
    if (fixed) TowerEntity(symbol)->flags |= kFixed;
    Tower* group = Own(InsertEntity(symbol, 4, Type_Designator, bytes));
    designator = Own(InsertEntity(group, 4, Type_DesignatorData, bytes));
    DesignatorInfo info{};
    info.display = hidden ? kDesignatorHidden : 0;
    Add(designator, Type_DesignatorInfo, info);
    return symbol;
  }
  std::vector<const Entity*> Offer(HitEntry* (*offer)(HitEntry*, int*), std::vector<const Tower*> items) {
    HitEntry* list = nullptr;
    for (const Tower* t : items) list = AppendHit(list, t);
    int count = -1;
    hits = FreeHitList(hits);
    hits = offer(list, &count);
    std::vector<const Entity*> out;
    for (const HitEntry* h = hits; h; h = h->next) out.push_back(TowerEntity(h->item));
    EXPECT_EQ(count, static_cast<int>(out.size()));
    return out;
  }
  HitEntry* hits = nullptr;
  Tower* designator = nullptr;
};

TEST_F(PickOffers, AFixedSymbolIsOfferedThroughItsShownDesignatorOnlyWhenTheOptionIsOn) {
  Tower* fixed = Symbol(true, false);
  Tower* shownDesignator = designator;
  Tower* hiddenFixed = Symbol(true, true);
  Tower* loose = Symbol(false, false);
  EXPECT_EQ(Offer(&CountSelectableHits, {fixed, hiddenFixed, loose}), std::vector<const Entity*>{TowerEntity(loose)});
  gPickDesignators = 1;
  EXPECT_EQ(Offer(&CountSelectableHits, {fixed, hiddenFixed, loose}),
            (std::vector<const Entity*>{TowerEntity(shownDesignator), TowerEntity(loose)}));
}

TEST_F(PickOffers, APinLocatorStandsForItsSchematicSymbolOnce) {
  std::uint8_t bytes[16]{};
  Tower* symbol = Add(design, 30, bytes);
  Tower* pinName = Locator(symbol, 4);
  Tower* pinNumber = Locator(symbol, 1);
  Tower* value = Locator(symbol, 10);
  EXPECT_EQ(Offer(&CountSelectableHits, {pinName, pinNumber, value}),
            (std::vector<const Entity*>{TowerEntity(symbol), TowerEntity(value)}));
}

// In the symbol's own editor a pin's labels stand under the symbol
// definition, no placed symbol above them: each is offered itself.
TEST_F(PickOffers, APinLocatorOfTheSymbolBeingEditedIsOfferedItself) {
  Tower* pinName = Locator(design, 4);
  Tower* pinNumber = Locator(design, 1);
  EXPECT_EQ(Offer(&CountSelectableHits, {pinName, pinNumber}),
            (std::vector<const Entity*>{TowerEntity(pinName), TowerEntity(pinNumber)}));
}

TEST_F(PickOffers, AnEditPickLeavesOutWhatCannotBeCopied) {
  std::uint8_t bytes[96]{};
  Tower* datum = Add(design, Type_Datum, bytes);
  Tower* centroid = Add(design, Type_Centroid, bytes);
  Tower* pin = Add(design, Type_SymbolPin, bytes);
  Tower* pl2 = Add(design, 163, bytes);
  Tower* symbol = Symbol(false, false);
  Tower* track = Add(design, Type_Track, Track(Layer_Top, 0, 0, 10, 10, 1));
  EXPECT_EQ(Offer(&CountEditableHits, {datum, centroid, pin, pl2, symbol, track}),
            std::vector<const Entity*>{TowerEntity(track)});
  // A select pick offers them all.
  EXPECT_EQ(Offer(&CountSelectableHits, {datum, centroid, pin, pl2, symbol, track}).size(), 6u);
}

TEST_F(PickOffers, ACopyWithAStepOffersNetLocatorsOnly) {
  Tower* net = Locator(design, 3);
  Tower* graphical = Locator(design, 13);
  Tower* port = Locator(design, 15);
  Tower* value = Locator(design, 10);
  Tower* track = Add(design, Type_Track, Track(Layer_Top, 0, 0, 10, 10, 1));
  EXPECT_EQ(Offer(&CountNetLocatorHits, {net, value, graphical, track, port}),
            (std::vector<const Entity*>{TowerEntity(net), TowerEntity(graphical), TowerEntity(port)}));
}

// ---- Rectangle selection ---------------------------------------------------------------------------

TEST_F(Picking, ARectangleSelectsWhatItHoldsButAFixedPlane) {
  PutPlane(true);
  Tower* track = PutTrack(20000, 30000, 40000, 30000);
  PutTrack(150000, 100000, 180000, 100000);  // outside
  const RECT r{70, 70, 5, 5};                 // corners in any order
  EXPECT_EQ(SelectItemsInRectangle(&r), 1);
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].item, TowerEntity(track));
  EXPECT_EQ(gHanded[0].flag, 1);  // added to the selection
}

TEST_F(Picking, CtrlRectangleTakesOnlyTheKindsAndLayersTheDialogChose) {
  Tower* via = Add(design, Type_Hole, Hole(30000, 30000, 4000, 8000, kHoleIsVia | kHolePlated));
  Put(via);
  Put(Add(design, Type_Hole, Hole(50000, 30000, 4000, 8000, kHolePlated)));
  PutTrack(20000, 50000, 60000, 50000);
  pl3::SetDialogHook(kChooseItemsDialog, [](HWND dialog) {
    ASSERT_TRUE(pl3::ClickDialogButton(dialog, kChooseItemsFirstKind + 8));  // "Vias"
    ASSERT_TRUE(pl3::ClickDialogButton(dialog, IDOK));
  });
  SetFocus(owner);
  pl3::InjectKey(VK_CONTROL, true);
  pl3::PumpMessages();
  const RECT r{5, 5, 70, 70};
  EXPECT_EQ(SelectItemsInRectangle(&r), 1);
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].item, TowerEntity(via));
  EXPECT_TRUE(CurrentSelectionFilter.types.empty());  // the filter goes after the selection

  gHanded.clear();
  pl3::SetDialogHook(kChooseItemsDialog, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  EXPECT_EQ(SelectItemsInRectangle(&r), 0);
  EXPECT_TRUE(gHanded.empty());
  pl3::InjectKey(VK_CONTROL, false);
  pl3::PumpMessages();
}

TEST_F(Picking, TheDialogsLayerLinesChooseTheLayersOfTheFilter) {
  Tower* top = PutTrack(20000, 30000, 60000, 30000);
  Tower* bottom = Add(design, Type_Track, Track(Layer_Bottom, 20000, 50000, 60000, 50000, 2000));
  Put(bottom);
  // The list holds the used and shown layers in order: find the bottom layer's line.
  int bottomLine = 0;
  for (unsigned layer = 0; layer < Layer_Bottom; ++layer)
    bottomLine += (window->layerTable.layers[layer].flags & (kLayerPresent | kLayerVisible)) ==
                  (kLayerPresent | kLayerVisible);
  pl3::SetDialogHook(kChooseItemsDialog, [bottomLine](HWND dialog) {
    ASSERT_TRUE(pl3::ClickDialogButton(dialog, 1201));  // every kind
    ASSERT_TRUE(pl3::ClickDialogButton(dialog, 1205));  // no layer
    ASSERT_TRUE(pl3::DoubleClickDialogListItem(dialog, kChooseItemsLayerList, bottomLine));
    ASSERT_TRUE(pl3::ClickDialogButton(dialog, IDOK));
  });
  SetFocus(owner);
  pl3::InjectKey(VK_CONTROL, true);
  pl3::PumpMessages();
  const RECT r{5, 5, 70, 70};
  EXPECT_EQ(SelectItemsInRectangle(&r), 1);
  pl3::InjectKey(VK_CONTROL, false);
  pl3::PumpMessages();
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].item, TowerEntity(bottom));
  (void)top;
}

// ---- The Select click ---------------------------------------------------------------------------------

TEST_F(Picking, TheSelectClickTakesTheRectangleUnderTheOptionBitAndTheCursorItemWithout) {
  Tower* track = PutTrack(20000, 30000, 40000, 30000);
  SelectionOptionWord = 0x4;
  SelectionCount = 9;
  window->DragFlags = kDragActive;
  window->DragStart = {5000, 5000};
  window->DragCurrent = {70000, 70000};
  DoSelect(owner, nullptr, nullptr);
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].item, TowerEntity(track));
  EXPECT_EQ(gHanded[0].optionWord, 0x5u) << "bit 0 set while the rectangle selects";
  EXPECT_EQ(gHanded[0].count, 0u) << "the count cleared before";
  EXPECT_EQ(SelectionOptionWord, 0x4u) << "bit 0 cleared again, the other bits kept";
  EXPECT_EQ(window->ClickState, 1);

  // A drag inside the tolerance is a click: the item at the cursor, the word left alone.
  gHanded.clear();
  SelectionCount = 9;
  window->DragCurrent = {10000, 10000};
  window->Button.MousePixel = {30, 30};
  DoSelect(owner, nullptr, nullptr);
  ASSERT_EQ(gHanded.size(), 1u);
  EXPECT_EQ(gHanded[0].item, TowerEntity(track));
  EXPECT_EQ(gHanded[0].optionWord, 0x4u);
  EXPECT_EQ(SelectionCount, 9u);
  SelectionOptionWord = 0;
  SelectionCount = 0;
}

TEST_F(Picking, TheSelectClickAnnouncesTheChangeOnlyWhenThePickTookSomething) {
  PutTrack(20000, 30000, 40000, 30000);
  // The selection is empty after either pick (the fake select keeps none):
  // a pick that took the item, say deselecting the only selected one, ends
  // Edit Selection; a pick that took nothing leaves the mode alone.
  for (const int answer : {0, 1}) {
    SCOPED_TRACE(answer);
    gSelectAnswer = answer;
    window->EditMode = 39;
    window->Button.MousePixel = {30, 30};
    DoSelect(owner, nullptr, nullptr);
    ASSERT_EQ(gHanded.size(), 1u);
    EXPECT_EQ(window->EditMode, answer ? 0 : 39);
    gHanded.clear();
  }
}

TEST_F(Picking, ARectangleInEditSelectionShowsTheBlockOriginMarkerAgain) {
  PutTrack(20000, 30000, 40000, 30000);
  ShowWindow(owner, SW_SHOW);  // a hidden window has nothing to draw on
  HDC dc = GetDC(owner);
  // White pixels round the block origin at pixel (90, 80), on the window itself.
  auto markerPixels = [&] {
    int n = 0;
    for (int y = 50; y < 110; ++y)
      for (int x = 60; x < 120; ++x) n += GetPixel(dc, x, y) == RGB(255, 255, 255);
    return n;
  };
  for (const std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{39}, std::uint8_t{45}}) {
    // The window is painted black first, so that only a marker drawn now shows.
    RECT all{0, 0, 200, 120};
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    window->EditMode = mode;
    window->BlockOrigin = {90000, 80000};
    window->DragFlags = kDragActive;
    window->DragStart = {5000, 5000};
    window->DragCurrent = {70000, 70000};
    DoSelect(owner, nullptr, nullptr);
    if (mode == 39) EXPECT_GT(markerPixels(), 20) << "mode 39 draws the marker";
    else EXPECT_EQ(markerPixels(), 0) << "mode " << int(mode);
    std::free(window->OriginalBlockOrigin);
    window->OriginalBlockOrigin = nullptr;
  }
  ReleaseDC(owner, dc);
}

}  // namespace
