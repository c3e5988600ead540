// Place From Schematic in a board window: the designator of the package
// instance behind a schematic symbol leads to the mapped PCB symbol, which
// then hangs on the cursor and is placed with that designator; every way it
// can fail says why, or beeps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/symbol_by_name.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/imported_netlist.h"
#include "pcb/pcb_command_seams.h"
#include "objects/walker.h"
#include "edit/picking.h"
#include "pcb/ratsnest.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/pcb/board_road_fixture.h"
#include "tests/pcb/netlist_records.h"

namespace {

using namespace netlisttest;

// Drives Place From Schematic and its sibling commands on a board window. The fixture builds a
// symbol definition and a schematic; each test then adds imported netlist entries that map
// designators to that definition, and SchematicSymbol supplies the drawing passed as the hit.
// Outcomes are read from the window's edit mode, selection, cursor and temporary entity, and from
// the recorded message boxes and beeps. Those records pile up across calls, so tests clear the
// boxes or compare beep counts before and after.
constexpr std::uint16_t kPlacedSchematicSymbol = 30;
constexpr std::uint16_t kPackageInstance = 11008;
constexpr std::uint16_t kSymbolPackageLink = 11015;

void Unhold(Tower* t) { ReleaseTower(&t); }

class PlaceFromSchematicTest : public pcbtest::BoardRoadTest {
 protected:
  void SetUp() override {
    BoardRoadTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the lines below would go on to use a window that may not exist.
    if (HasFatalFailure()) return;
    design = b->design;
    definition = AddDefinition(design, {"1", "2"});
    const std::int32_t origin[3] = {0, 0, 0};
    Unhold(InsertEntity(definition, sizeof origin, Type_Origin, origin));
    schematic = InsertEmptyEntity(design, Type_Schematic);
    // Boxes recorded before this point would otherwise count against tests that expect none.
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    // The design handle is missing from this list because it is borrowed from the window block,
    // not owned by the fixture.
    for (Tower** t : {&definition, &schematic, &symbolDrawing}) ReleaseTower(t);
    BoardRoadTest::TearDown();
  }
  // The value an imported symbol stores as its mapping. The tests pass 0 in its place for a symbol
  // that has no mapping.
  std::uint32_t DefinitionRef() const { return NodeRefOf(TowerEntity(definition)); }
  // A schematic symbol whose package instance carries the designator (none
  // when null); with link false the symbol names no package instance. The
  // hit is the symbol's drawing.
  void SchematicSymbol(const char* designator, bool link = true) {
    Tower* package = InsertEmptyEntity(schematic, kPackageInstance);
    // Kind 2 marks the designator. Kind 6 goes in first with the value "other", so a lookup that
    // took the first attribute whatever its kind would get the wrong text. With a null designator
    // the kinds are 6 and 5, and neither may be accepted.
    const std::uint32_t kinds[] = {6, designator ? 2u : 5u};
    for (std::uint32_t kind : kinds) {
      Tower* attribute = InsertEntity(package, sizeof kind, Type_Attribute, &kind);
      const char* value = kind == 2 ? designator : "other";
      // The size includes the terminating zero, so "U1" is stored as 3 bytes.
      Unhold(InsertEntity(attribute, static_cast<std::uint32_t>(std::strlen(value) + 1), Type_AttributeValue, value));
      ReleaseTower(&attribute);
    }
    Tower* symbol = InsertEmptyEntity(schematic, kPlacedSchematicSymbol);
    const std::uint32_t ref = NodeRefOf(TowerEntity(package));
    if (link) Unhold(InsertEntity(symbol, sizeof ref, kSymbolPackageLink, &ref));
    // A test may call this several times, so the handle of the previous drawing is given back
    // before it is overwritten. The entities of the earlier symbol are not deleted.
    ReleaseTower(&symbolDrawing);
    symbolDrawing = InsertEmptyEntity(symbol, Type_SchematicSymbol);
    ReleaseTower(&symbol);
    ReleaseTower(&package);
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> shown;
    for (const auto& r : pl3::ResponderRecords()) shown.push_back(r.caption + ": " + r.text);
    return shown;
  }
  // Gives an empty string both when there is no temporary entity and when it is of another type.
  // The length is capped at the payload size, so a payload without a terminating zero is not read
  // past its end.
  std::string PendingDesignator() const {
    const Entity* e = TowerEntity(b->TemporaryEntity);
    if (!e || e->typeCode != kTypePendingDesignator) return "";
    return std::string(reinterpret_cast<const char*>(EntityPayload(e)), strnlen(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize));
  }

  Tower* design = nullptr;
  Tower* definition = nullptr;
  Tower* schematic = nullptr;
  Tower* symbolDrawing = nullptr;
};

TEST_F(PlaceFromSchematicTest, TheMappedDefinitionHangsOnTheCursorAndIsPlacedWithTheDesignator) {
  Unhold(AddImportedSymbol(design, "U1", {"1"}, DefinitionRef()));
  SchematicSymbol("U1");

  // Two lookups meet here: the drawing leads through its symbol and the package link to "U1", and
  // "U1" leads through the imported netlist to the definition.
  PlaceFromSchematicHit(window, symbolDrawing);

  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(b->EditMode, Mode_NewSymbol);
  EXPECT_EQ(b->InsertType, 4);
  EXPECT_EQ(TowerEntity(b->Selection), TowerEntity(definition)) << "the definition itself is placed, not a copy";
  EXPECT_EQ(PendingDesignator(), "U1");

  Click(2, 2);
  Settle();
  Tower* placed = FindPlacedSymbol(design, "U1");
  ASSERT_NE(placed, nullptr) << "placed under the designator, without asking for one";
  ReleaseTower(&placed);
  // Checked again after the click, since a prompt for a designator would only appear while
  // placing.
  EXPECT_TRUE(Boxes().empty());
}

// The symbol on the cursor pulls rubber-band lines from its netted pins from
// the start, before it is placed.
TEST_F(PlaceFromSchematicTest, TheSymbolOnTheCursorStartsTheRubberBandOfItsNettedPins) {
  Tower* net = AddNet(design, "SIG", 5);
  // Net 5 joins pin 2 of U1 to pin 1 of R9. Pin 1 of U1 is on no net, so of the two pads on the
  // cursor one is expected to move a line, and it carries net id 5.
  Unhold(AddSubNet(net, 1, "U1", "2"));
  Unhold(AddSubNet(net, 2, "R9", "1"));
  ReleaseTower(&net);
  Unhold(AddImportedSymbol(design, "U1", {"1", "2"}, DefinitionRef()));
  SchematicSymbol("U1");

  PlaceFromSchematicHit(window, symbolDrawing);

  const RatsnestState* s = RatsnestOf(b);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->movingSymbols, 1u);
  ASSERT_EQ(s->moving.size(), 1u) << "pad 2 alone is on a net";
  EXPECT_EQ(s->moving[0].netId, 5u);
}

TEST_F(PlaceFromSchematicTest, ASymbolAlreadyPlacedIsShownInsteadEvenInAnotherCase) {
  Unhold(AddImportedSymbol(design, "U1", {"1"}, DefinitionRef()));
  Tower* instance = PlaceInstance(design, definition, "U1");
  pl3::Transform at = pl3::kIdentityTransform;
  // The x and y differ, so a cursor set with the two swapped would fail the checks below.
  at.tx = World(6, 4).x;
  at.ty = World(6, 4).y;
  Unhold(InsertEntity(instance, sizeof at, Type_Transform, &at));
  ReleaseTower(&instance);
  // The package says "u1" while the netlist and the placed instance say "U1", so the match must
  // ignore case.
  SchematicSymbol("u1");

  PlaceFromSchematicHit(window, symbolDrawing);

  EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: Symbol has already been placed."});
  EXPECT_EQ(b->Cursor.x, World(6, 4).x);
  EXPECT_EQ(b->Cursor.y, World(6, 4).y);
  EXPECT_EQ(b->EditMode, 0);
}

TEST_F(PlaceFromSchematicTest, ADesignatorThatCannotBePlacedSaysWhy) {
  struct Case {
    const char* name;
    bool netlist;
    const char* imported;
    bool mapped;
    const char* box;
  };
  // Each row gets one step further than the row before: no netlist at all, then a netlist that
  // lacks U1, then an entry for U1 whose definition reference is 0.
  const Case cases[] = {
      {"no netlist", false, nullptr, false, "Error: No nets have been imported."},
      {"not in the netlist", true, "R1", true, "Error: Cannot find symbol"},
      {"not mapped", true, "U1", false, "Error: Symbol has not been mapped."},
  };
  for (const Case& c : cases) {
    // Drops what the previous row imported, so the box shown depends on this row's netlist alone.
    DeleteChildEntities(design, Type_NetHierGroup);
    if (c.netlist) Unhold(AddImportedSymbol(design, c.imported, {"1"}, c.mapped ? DefinitionRef() : 0));
    SchematicSymbol("U1");
    pl3::ClearResponderRecords();

    PlaceFromSchematicHit(window, symbolDrawing);

    EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.name;
    EXPECT_EQ(b->EditMode, 0) << c.name;
    EXPECT_EQ(b->TemporaryEntity, nullptr) << c.name;
  }
}

TEST_F(PlaceFromSchematicTest, WithoutAPackageDesignatorItBeepsAndStops) {
  Unhold(AddImportedSymbol(design, "U1", {"1"}, DefinitionRef()));
  struct Case {
    const char* name;
    const char* designator;
    bool link;
  };
  for (const Case& c : {Case{"package without a designator", nullptr, true},
                        Case{"symbol without a package", "U1", false}}) {
    SchematicSymbol(c.designator, c.link);
    const int beeps = pl3::BeepCount();
    PlaceFromSchematicHit(window, symbolDrawing);
    EXPECT_EQ(pl3::BeepCount(), beeps + 1) << c.name;
    EXPECT_TRUE(Boxes().empty()) << c.name;
    EXPECT_EQ(b->EditMode, 0) << c.name;
  }
  // A hit outside any schematic symbol.
  const int beeps = pl3::BeepCount();
  // The definition hangs directly under the design, so no schematic symbol is found above it.
  PlaceFromSchematicHit(window, definition);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
}

// Get Symbol (Shift + K): an unplaced component of the netlist hangs on the
// cursor under its designator; once placed, asking again selects it and puts
// the cursor on it; a designator of neither says why.
TEST_F(PlaceFromSchematicTest, GetSymbolPlacesTheNetlistsSymbolThenFindsThePlacedOne) {
  Unhold(AddImportedSymbol(design, "U1", {"1"}, DefinitionRef()));

  ASSERT_EQ(GetSymbolByDesignator(window, design, "U1"), 1);
  EXPECT_EQ(b->EditMode, Mode_NewSymbol);
  EXPECT_EQ(PendingDesignator(), "U1");
  Click(6, 4);
  Settle();
  Tower* placed = FindPlacedSymbol(design, "U1");
  ASSERT_NE(placed, nullptr);
  // The selection and cursor are moved off the placed symbol first, so the checks after the second
  // call can pass only through what that call does.
  ClearSelection();
  b->Cursor = World(1, 1);

  EXPECT_EQ(GetSymbolByDesignator(window, design, "u1"), 1);
  EXPECT_EQ(b->Cursor.x, World(6, 4).x);
  EXPECT_EQ(b->Cursor.y, World(6, 4).y);
  ASSERT_NE(b->SelectionList, nullptr);
  // Two handles may refer to one entity, so the entities are compared and not the handles.
  EXPECT_EQ(TowerEntity(b->SelectionList->original), TowerEntity(placed));
  EXPECT_TRUE(Boxes().empty());
  ReleaseTower(&placed);

  pl3::ClearResponderRecords();
  EXPECT_EQ(GetSymbolByDesignator(window, design, "R7"), 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: Cannot find symbol"});
  EXPECT_EQ(GetSymbolByDesignator(window, design, ""), 0);
}

TEST_F(PlaceFromSchematicTest, AMechanicalSymbolHangsOnTheCursorWithoutADesignator) {
  // The definition is handed over directly, so neither a schematic hit nor a netlist entry is
  // needed.
  BeginPlaceMechanicalSymbol(window, definition);
  EXPECT_EQ(b->EditMode, Mode_NewSymbol);
  EXPECT_EQ(TowerEntity(b->Selection), TowerEntity(definition));
  EXPECT_EQ(PendingDesignator(), "");
}

// A symbol dropped on a board finds what is drawn under the drop point, as a
// click there would.
TEST_F(PlaceFromSchematicTest, TheDropPointFindsWhatIsDrawnUnderIt) {
  StoreTrack(2, 2, 8, 2);
  Settle();
  Tower* hits[8] = {};
  // The track runs from (2, 2) to (8, 2), so (5, 2) is its midpoint, while (5, 6) further down
  // lies four units off it.
  ASSERT_EQ(CollectHitsAtWorldPoint(World(5, 2), hits, 8), 1);
  EXPECT_EQ(TowerEntity(hits[0])->typeCode, Type_Track);
  // The hits come back as handles that the caller must release.
  ReleaseTower(&hits[0]);
  EXPECT_EQ(CollectHitsAtWorldPoint(World(5, 6), hits, 8), 0);
  // The same point gave one hit above, so the 0 comes from the capacity and not from an empty
  // spot.
  EXPECT_EQ(CollectHitsAtWorldPoint(World(5, 2), hits, 0), 0) << "no room, nothing stored";
}

TEST_F(PlaceFromSchematicTest, NothingUnderTheCursorBeeps) {
  const int beeps = pl3::BeepCount();
  // Unlike the tests that pass a hit directly, this goes through the command's own search under
  // the cursor. The fixture has drawn nothing there, so it must stop before any lookup.
  PlaceFromSchematic(window, &b->Button);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(b->EditMode, 0);
}

}  // namespace

namespace {

TEST_F(PlaceFromSchematicTest, CancellingThePlacementLeavesNoPendingDesignator) {
  Unhold(AddImportedSymbol(design, "U1", {"1"}, DefinitionRef()));
  SchematicSymbol("U1");
  PlaceFromSchematicHit(window, symbolDrawing);
  // Fatal on purpose: without a pending designator to begin with, the checks after the cancel
  // would prove nothing.
  ASSERT_EQ(PendingDesignator(), "U1");

  CancelCurrentOperation(window, b);

  EXPECT_EQ(b->EditMode, 0);
  EXPECT_EQ(b->TemporaryEntity, nullptr);
  // Clearing the window's pointer is not enough; the designator entity must also be gone from the
  // design, or it would stay behind in the stored board.
  EXPECT_EQ(GetEntityData(design, kTypePendingDesignator), nullptr);
  Tower* placed = FindPlacedSymbol(design, "U1");
  EXPECT_EQ(placed, nullptr);
  ReleaseTower(&placed);
}

}  // namespace
