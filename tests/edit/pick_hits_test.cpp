/*
 * Checks how objects under the cursor are described, listed, thinned and filtered. The fixture
 * builds a PCB design with a layer table and makes its window the active one, since the
 * descriptions depend on the window's editor kind and layer names. Items are inserted into the
 * design, gathered into a hit list with AppendHit, and then either turned into a popup menu or
 * reduced to one hit for each connected run. The selection filter is tested on single items,
 * without a hit list.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "edit/pick_hits.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/item_layers.h"
#include "objects/layer_table.h"
#include "objects/placed_item_records.h"
#include "objects/selection_seams.h"
#include "objects/type_codes.h"
#include "platform/menus.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

namespace {

// Every tower passed through Keep is released in TearDown, so tests must not release those
// themselves. The hit list is held in a member for the same reason: it is freed even when an
// ASSERT leaves a test early.
class PickHitsTest : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    window = std::make_unique<CurrentWindowData>();
    window->editorKind = kEditorPcb;
    InitialiseLayerTable(window->layerTable);
    SetCopperLayers(window->layerTable);
    design = towertest::NewTopLevelEntity(Type_PCB);
    window->design = design;
    ActiveWindowData = window.get();
  }
  void TearDown() override {
    // The hit list goes before the item towers, and the design's own tower is released last.
    hits = FreeHitList(hits);
    for (Tower*& t : items) ReleaseTower(&t);
    ActiveWindowData = nullptr;
    ReleaseTower(&design);
  }

  Tower* Keep(Tower* t) {
    items.push_back(t);
    return t;
  }
  // Wires and buses are stored with 72 bytes and the other kinds with 68. The layout is copied
  // into a zeroed 72-byte buffer, so the insert never reads past the source and any bytes after
  // the layout are zero.
  Tower* Line(std::uint16_t code, std::uint8_t layer, std::int32_t x1, std::int32_t y1, std::int32_t x2,
              std::int32_t y2) {
    pl3::TrackLayout l{};
    l.head.layer = layer;
    l.head.transform = pl3::kIdentityTransform;
    l.x1 = x1;
    l.y1 = y1;
    l.x2 = x2;
    l.y2 = y2;
    std::uint8_t bytes[72]{};
    std::memcpy(bytes, &l, sizeof l);
    return Keep(InsertEntity(design, code == Type_Wire || code == Type_Bus ? 72 : 68, code, bytes));
  }
  // Vias and plain holes share the type code Type_Hole; only the kHoleIsVia flag tells them apart.
  // The description and filter tests rely on that.
  Tower* Hole(bool via, std::int32_t x, std::int32_t y, std::uint8_t layer = 1) {
    HolePayload h{};
    h.hole.head.layer = layer;
    h.hole.head.transform = pl3::kIdentityTransform;
    h.hole.flags = via ? kHoleIsVia : 0;
    h.hole.centreX = x;
    h.hole.centreY = y;
    return Keep(InsertEntity(design, sizeof h, Type_Hole, &h));
  }
  Tower* Locator(std::uint16_t kind) {
    LocatorPayload p{};
    p.kind = kind;
    return Keep(InsertEntity(design, sizeof p, Type_AttributeLocator, &p));
  }
  // The returned text is heap memory that has to be freed here after copying. Null, meaning the
  // object has no line, becomes "(none)" so that the tables can compare plain strings.
  std::string Describe(const Tower* t) {
    char* text = DescribeObject(t);
    std::string s = text ? text : "(none)";
    std::free(text);
    return s;
  }

  std::unique_ptr<CurrentWindowData> window;
  Tower* design = nullptr;
  std::vector<Tower*> items;
  HitEntry* hits = nullptr;
};

TEST_F(PickHitsTest, DescriptionsNameTheKindAndTheFirstLayer) {
  SetLayerName(window->layerTable.layers[32], "Solder Side");
  struct Case {
    Tower* item;
    std::uint32_t editor;
    const char* text;
  };
  // The same stored item reads differently by editor: a track on layer 1 is "Track - Top Layer" in
  // the PCB editor but plain "Line" in the schematic, where no layer is named. An unknown type has
  // no line in the PCB editor and reads "Unknown" in the schematic.
  const Case cases[] = {
      {Line(Type_Track, 1, 0, 0, 10, 0), kEditorPcb, "Track - Top Layer"},
      {Line(Type_Track, 32, 0, 0, 10, 0), kEditorShape, "Line - Solder Side"},
      {Line(Type_Track, 1, 0, 0, 10, 0), kEditorSchematic, "Line"},
      {Line(Type_Wire, 1, 0, 0, 10, 0), kEditorSchematicSymbol, "Wire"},
      {Line(Type_PlatedSlot, 1, 0, 0, 10, 0), kEditorPcb, "Plated Slot - Top Layer"},
      {Hole(true, 5, 5), kEditorPcb, "Via"},
      {Hole(false, 5, 5), kEditorPcb, "Hole"},
      {Locator(3), kEditorSchematic, "Net Name"},
      {Locator(17), kEditorSchematic, "Global Net Locator"},
      {Locator(2), kEditorSchematic, "Attribute"},
      {Keep(InsertEntity(design, 4, 500, "abc")), kEditorPcb, "(none)"},
      {Keep(InsertEntity(design, 4, 500, "abc")), kEditorSchematic, "Unknown"},
      // Outside the schematic editors only the layered kinds, holes, vias,
      // centroids, labels and info boxes have a line.
      {Locator(3), kEditorPcb, "(none)"},
      {Keep(InsertEntity(design, 4, Type_Datum, "abc")), kEditorPcb, "(none)"},
      {Keep(InsertEntity(design, 4, Type_Datum, "abc")), kEditorSchematic, "Datum"},
      {Line(Type_Wire, 1, 0, 0, 10, 0), kEditorPcb, "(none)"},
      {Keep(InsertEntity(design, 4, Type_LabelHier, "abc")), kEditorPcb, "(none)"},
      {Keep(InsertEntity(design, 4, Type_Label, "abc")), kEditorPcbSymbol, "Label"},
      {Keep(InsertEntity(design, 4, Type_InfoBoxHier, "abc")), kEditorPcb, "Info Box"},
      {Keep(InsertEntity(design, 4, Type_Centroid, "abc")), kEditorPcb, "Centroid"},
  };
  for (const Case& c : cases) {
    window->editorKind = c.editor;
    EXPECT_EQ(Describe(c.item), c.text) << "type " << TowerEntity(c.item)->typeCode << " editor " << c.editor;
  }
}

TEST_F(PickHitsTest, APlacedSymbolShowsItsDesignatorInBrackets) {
  Tower* symbol = Keep(InsertEmptyEntity(design, Type_SymbolInstance));
  Tower* group = InsertEmptyEntity(symbol, Type_Designator);
  SetDesignatorText(group, "u7");
  ReleaseTower(&group);
  // The lower-case "u7" comes back as "U7". Searching backwards from position 0 makes this a
  // prefix test, so whatever follows the dash is left open.
  EXPECT_EQ(Describe(symbol).rfind("Symbol [U7] - ", 0), 0u) << Describe(symbol);
  window->editorKind = kEditorSchematic;
  EXPECT_EQ(Describe(symbol), "Symbol");
}

// A part's designator stored on the top silkscreen is drawn on the bottom
// silkscreen while the part lies on the bottom: its line names that layer.
TEST_F(PickHitsTest, ADesignatorNamesTheLayerItIsDrawnOnByItsPartsSide) {
  SetSilkscreenLayers(window->layerTable);
  InitialiseLayerPairs(window->layerTable);
  const struct {
    std::uint32_t flags;
    std::uint32_t editor;
    const char* text;
  } cases[] = {{0, kEditorPcb, "Designator - Top Silkscreen"},
               {kSymbolInstanceOtherSide, kEditorPcb, "Designator - Bottom Silkscreen"},
               {kSymbolInstanceOtherSide, kEditorPcbSymbol, "Designator - Top Silkscreen"}};
  // Each round builds symbol, designator group and designator data afresh. The stored layer is the
  // top silkscreen in all three, so a different text can only come from the symbol's side flag
  // together with the editor kind.
  for (const auto& c : cases) {
    window->editorKind = c.editor;
    Tower* symbol = Keep(InsertEmptyEntity(design, Type_SymbolInstance));
    const SymbolInstanceInfo info{c.flags, 0};
    Tower* stored = InsertEntity(symbol, sizeof info, Type_SymbolInstanceInfo, &info);
    ReleaseTower(&stored);
    Tower* group = InsertEmptyEntity(symbol, Type_Designator);
    SetDesignatorText(group, "R1");
    Tower* copy = Keep(InsertEmptyEntity(group, Type_DesignatorData));
    ReleaseTower(&group);
    DesignatorInfo shown{};
    shown.layer = Layer_TopSilkscreen;
    stored = InsertEntity(copy, sizeof shown, Type_DesignatorInfo, &shown);
    ReleaseTower(&stored);
    EXPECT_EQ(Describe(copy), c.text) << "side flags " << c.flags << " editor " << c.editor;
  }
}

TEST_F(PickHitsTest, TwoOverlappingTracksGiveTwoLinesFrom2050) {
  SetLayerName(window->layerTable.layers[2], "Ground");
  hits = AppendHit(hits, Line(Type_Track, 1, 0, 0, 100, 0));
  hits = AppendHit(hits, Line(Type_Track, 2, 0, 50, 100, 50));
  hits = AppendHit(hits, Keep(InsertEntity(design, 4, 500, "abc")));  // no line, but it keeps its id
  hits = AppendHit(hits, Hole(false, 9, 9));
  // Ids are 2050 plus the place in the hit list, not the place in the menu. The unknown item at
  // place 2 uses up 2052 without a line, so the hole at place 3 is the third line but has id 2053.
  HMENU menu = BuildPickChoiceMenu(hits);
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  char text[64];
  EXPECT_EQ(GetMenuItemID(menu, 0), 2050u);
  GetMenuStringA(menu, 2050, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Track - Top Layer");
  EXPECT_EQ(GetMenuItemID(menu, 1), 2051u);
  GetMenuStringA(menu, 2051, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Track - Ground");
  EXPECT_EQ(GetMenuItemID(menu, 2), 2053u);
  DestroyMenu(menu);
}

TEST_F(PickHitsTest, ConnectedRunsAreOfferedOnce) {
  // Tracks: 0 and 1 share an end, 2 meets 0 through a via of the list, 3 is apart.
  Tower* t0 = Line(Type_Track, 1, 0, 0, 100, 0);
  hits = AppendHit(hits, t0);
  hits = AppendHit(hits, Line(Type_Track, 2, 100, 0, 100, 100));
  hits = AppendHit(hits, Hole(true, 300, 0));
  // No end of this track touches the first one's; the point it shares is the via's centre at (300,
  // 0), and that is enough for it to be dropped.
  hits = AppendHit(hits, Line(Type_Track, 1, 300, 0, 300, 90));
  Tower* apart = Line(Type_Track, 1, 500, 500, 600, 600);
  hits = AppendHit(hits, apart);
  // Wires follow their own rule; a wire never thins a track.
  hits = AppendHit(hits, Line(Type_Wire, 0, 0, 0, 0, 100));
  hits = AppendHit(hits, Line(Type_Wire, 0, 0, 100, 0, 200));
  hits = RemoveDuplicateHits(hits);
  // Seven hits go in and three are dropped: the second and third tracks and the second wire. The
  // first hit of each run stays, and the survivors keep their order.
  ASSERT_EQ(CountHits(hits), 4);
  EXPECT_EQ(TowerEntity(HitAt(hits, 0)), TowerEntity(t0));
  EXPECT_EQ(TowerEntity(HitAt(hits, 1))->typeCode, Type_Hole);
  EXPECT_EQ(TowerEntity(HitAt(hits, 2)), TowerEntity(apart));
  EXPECT_EQ(TowerEntity(HitAt(hits, 3))->typeCode, Type_Wire);
  // An index just past the end gives null.
  EXPECT_EQ(HitAt(hits, 4), nullptr);
}

TEST_F(PickHitsTest, TheFilterTakesListedTypesOnListedLayers) {
  SelectionFilter filter;
  Tower* via = Hole(true, 0, 0);
  Tower* hole = Hole(false, 0, 0);
  Tower* topTrack = Line(Type_Track, 1, 0, 0, 1, 1);
  Tower* innerTrack = Line(Type_Track, 2, 0, 0, 1, 1);
  Tower* wire = Line(Type_Wire, 1, 0, 0, 1, 1);
  EXPECT_EQ(PassesSelectionFilter(filter, via), 0);  // an empty list passes nothing
  // No item here is stored with the code Type_Via, so the filter has to derive that type from the
  // hole's flag. The wire is on a listed layer and its type is listed, yet it must still be
  // refused.
  filter.types = {Type_Via, Type_Track, Type_Wire};
  filter.layers = {1};
  EXPECT_EQ(PassesSelectionFilter(filter, via), 1);
  EXPECT_EQ(PassesSelectionFilter(filter, hole), 0);  // "Vias" without "Non Plated Through Holes"
  EXPECT_EQ(PassesSelectionFilter(filter, topTrack), 1);
  EXPECT_EQ(PassesSelectionFilter(filter, innerTrack), 0);
  EXPECT_EQ(PassesSelectionFilter(filter, wire), 0);  // not a type the dialog offers
  // The reverse case: listing plain holes must not let a via through, although both carry the code
  // Type_Hole.
  filter.types = {Type_Hole};
  EXPECT_EQ(PassesSelectionFilter(filter, via), 0);
  EXPECT_EQ(PassesSelectionFilter(filter, hole), 1);
}

}  // namespace
