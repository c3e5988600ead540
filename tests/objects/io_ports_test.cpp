/*
 * Checks how an IO port gets its quarter turn, its type and its link to wires, and how a symbol is
 * recognised by the marker in its definition. The first tests call the helpers on plain values.
 * The fixture tests build a small design in the store, run a helper and compare what it returned
 * or wrote into the caller's payload. The symbol tests follow a reference from a placed symbol's
 * record to a definition, which depends both on the symbol's parents and on the design the window
 * shows.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects/io_ports.h"
#include "objects/locator_dispatch.h"
#include "objects/payload_access.h"
#include "store/seams.h"
#include "walk_fixture.h"

namespace {

using walktest::Insert;

// Compares the rotation with the four quarter turns in order, so R0 to R270 give 0 to 3. Any other
// rotation gives -1, which matches no expected index and so fails the test.
int TurnIndex(const pl3::Transform& t) {
  const pl3::Transform* turns[] = {&pl3::R0, &pl3::R90, &pl3::R180, &pl3::R270};
  for (int i = 0; i < 4; ++i)
    if (SameRotation(t, *turns[i])) return i;
  return -1;
}

// The cases sit on both sides of each limit: 45 to 135 gives R0, 136 to 224 gives R90, 225 to 315
// gives R180, and 316 through 0 to 44 gives R270.
TEST(IOPorts, RotationByWireAngle) {
  struct Case { int degrees, turn; };
  for (auto c : {Case{44, 3}, Case{45, 0}, Case{90, 0}, Case{135, 0}, Case{136, 1}, Case{224, 1}, Case{225, 2},
                 Case{315, 2}, Case{316, 3}, Case{0, 3}}) {
    EXPECT_EQ(TurnIndex(IOPortRotationForAngle(c.degrees)), c.turn) << c.degrees;
  }
}

TEST(IOPorts, PortTypeCyclesAndPointTurn) {
  LocatorPayload p{};
  std::vector<std::uint32_t> seen;
  for (int i = 0; i < 4; ++i) {
    StepIOPortType(&p);
    seen.push_back(p.portType);
  }
  // The type starts at 0, so the third step wraps back to 0 and the fourth repeats the first.
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 0, 1}));
  p.portType = 0x47;  // a damaged type comes back into the cycle; other bits stay
  StepIOPortType(&p);
  // 0x47 is 0x44 plus 3 in the low two bits; the step turns that 3 into 0 and keeps 0x44.
  EXPECT_EQ(p.portType, 0x44u);
  p.portType = 0x102;
  StepIOPortType(&p);
  EXPECT_EQ(p.portType, 0x100u);

  // The transform's tx and ty are the centre of the turn. The point lies (100, 0) from it, R90
  // makes that (0, 100), and the result is (1000, 2100).
  pl3::Transform t = pl3::R90;
  t.tx = 1000;
  t.ty = 2000;
  std::int32_t x = 1100, y = 2000;
  RotateXYAboutOrigin(&x, &y, t);
  EXPECT_EQ(x, 1000);
  EXPECT_EQ(y, 2100);
  // Without a rotation the point stays put: tx is only a centre and is not added to x.
  pl3::Transform moved = pl3::kIdentityTransform;
  moved.tx = 5;
  x = 7, y = 9;
  RotateXYAboutOrigin(&x, &y, moved);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 9);
}

class IOPortFit : public walktest::WalkTest {
 protected:
  // Stores one line with its two ends at bytes 52 to 67. The type code is a parameter, so wires
  // and buses share the layout.
  void Wire(std::uint16_t code, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    std::vector<std::uint8_t> w(72, 0);
    WriteI32(w.data(), 52, x1);
    WriteI32(w.data(), 56, y1);
    WriteI32(w.data(), 60, x2);
    WriteI32(w.data(), 64, y2);
    Insert(design, code, w);
  }
};

TEST_F(IOPortFit, FollowsTheOneWireEndingAtThePoint) {
  LocatorPayload port{};
  port.kind = kLocatorIOPort;
  port.x = 1000;
  port.y = 1000;
  // Starting from R180 makes the expected R0 a visible change.
  port.head.transform = pl3::R180;
  Wire(Type_Wire, 0, 0, 1000, 1000);  // arrives at 45 degrees
  // Neither end touches the port, so this wire must not count as a second one.
  Wire(Type_Wire, 5000, 5000, 6000, 6000);
  ASSERT_EQ(FitIOPortToWires(&port, design), 1);
  EXPECT_EQ(TurnIndex(port.head.transform), 0);

  LocatorPayload other = port;
  other.x = 2000, other.y = 0;
  // The run is (-1000, 966), about 135.99 degrees. Rounded to 136 it falls just past the R0 range,
  // so R90 is expected.
  Wire(Type_Bus, 2000 + 1000, -966, 2000, 0);  // towards the point at 136 degrees (rounded)
  ASSERT_EQ(FitIOPortToWires(&other, design), 1);
  EXPECT_EQ(TurnIndex(other.head.transform), 1);

  // A second end at the first point: the rotation stays.
  Wire(Type_Bus, 1000, 1000, 1000, 0);
  // Set back to R180, so that index 2 below can only mean the call wrote no rotation.
  port.head.transform = pl3::R180;
  EXPECT_EQ(FitIOPortToWires(&port, design), 0);
  EXPECT_EQ(TurnIndex(port.head.transform), 2);
  // No end at all.
  LocatorPayload lonely = port;
  lonely.x = 99;
  EXPECT_EQ(FitIOPortToWires(&lonely, design), 0);
}

TEST_F(IOPortFit, SymbolMarkersThroughDefinitionsAndRecords) {
  // Three definitions of type 25 that differ only in their marker child: one of each kind and one
  // with none.
  Tower* special = InsertEntity(design, 8, 25, std::vector<std::uint8_t>(8).data());
  Insert(special, kTypeSpecialFunctionMarker, 1);
  Tower* graphic = InsertEntity(design, 8, 25, std::vector<std::uint8_t>(8).data());
  Insert(graphic, kTypeNetNameGraphicMarker, 1);
  Tower* plain = InsertEntity(design, 8, 25, std::vector<std::uint8_t>(8).data());

  // Places a symbol of type 30 whose record names its definition by a node reference at byte 4.
  // The ref argument counts only when the definition is null.
  auto placed = [&](const Tower* definition, std::uint32_t ref) {
    Tower* symbol = InsertEntity(design, 8, 30, std::vector<std::uint8_t>(8).data());
    std::vector<std::uint8_t> record(12, 0);
    WriteU32(record.data(), 4, definition ? NodeRefOf(TowerEntity(definition)) : ref);
    Insert(symbol, Type_SchematicSymbol, record);
    return symbol;
  };
  Tower* usesSpecial = placed(special, 0);
  Tower* usesGraphic = placed(graphic, 0);
  Tower* dangling = placed(nullptr, 0x12345670);

  EXPECT_EQ(IsSpecialFunctionSymbol(special), 1);
  EXPECT_EQ(IsNetNameGraphicSymbol(special), 0);
  EXPECT_EQ(IsNetNameGraphicSymbol(graphic), 1);
  EXPECT_EQ(IsSpecialFunctionSymbol(plain), 0);
  EXPECT_EQ(IsSpecialFunctionSymbol(usesSpecial), 1);
  EXPECT_EQ(IsNetNameGraphicSymbol(usesSpecial), 0);
  EXPECT_EQ(IsNetNameGraphicSymbol(usesGraphic), 1);
  // The checks also accept a tower standing on the record inside the symbol. The child tower must
  // first be advanced onto that record.
  Tower* record = GetChildTower(usesGraphic, Type_SchematicSymbol);
  ASSERT_TRUE(FindNextEntity(record));
  EXPECT_EQ(IsNetNameGraphicSymbol(record), 1);
  // A reference to nothing in the design, and an entity of another type.
  EXPECT_EQ(IsSpecialFunctionSymbol(dangling), 0);
  // The marker alone is not enough: under a track it gives 0.
  Entity* track = Insert(design, Type_Track, 3);
  Tower* t = TowerOn(track);
  Insert(t, kTypeSpecialFunctionMarker, 1);
  EXPECT_EQ(IsSpecialFunctionSymbol(t), 0);
  for (Tower** x : {&record, &t, &usesSpecial, &usesGraphic, &dangling, &special, &graphic, &plain}) ReleaseTower(x);
}

// A schematic window shows a Page (104); the definitions its symbols name
// lie under the Schematic (103) above it.
TEST_F(IOPortFit, SymbolMarkersOfAPagesSymbolsComeFromTheSchematicAbove) {
  // This is a top-level entity of its own, outside the fixture's design, so the test has to delete
  // it itself.
  Tower* schematic = towertest::NewTopLevelEntity(Type_Schematic);
  Tower* page = InsertEntity(schematic, 8, Type_Page, std::vector<std::uint8_t>(8).data());
  Tower* special = InsertEntity(schematic, 8, 25, std::vector<std::uint8_t>(8).data());
  Insert(special, kTypeSpecialFunctionMarker, 1);
  Tower* graphic = InsertEntity(schematic, 8, 25, std::vector<std::uint8_t>(8).data());
  Insert(graphic, kTypeNetNameGraphicMarker, 1);
  // A definition left under the page is none of the schematic's.
  Tower* stray = InsertEntity(page, 8, 25, std::vector<std::uint8_t>(8).data());
  Insert(stray, kTypeSpecialFunctionMarker, 1);
  auto placed = [&](const Tower* parent, const Tower* definition) {
    Tower* symbol = InsertEntity(parent, 8, 30, std::vector<std::uint8_t>(8).data());
    std::vector<std::uint8_t> record(12, 0);
    WriteU32(record.data(), 4, NodeRefOf(TowerEntity(definition)));
    Insert(symbol, Type_SchematicSymbol, record);
    return symbol;
  };
  Tower* usesSpecial = placed(page, special);
  Tower* usesGraphic = placed(page, graphic);
  Tower* usesStray = placed(page, stray);
  // A symbol outside any schematic (a copy held aside) reads the window's.
  Tower* aside = placed(design, graphic);
  window->design = page;
  struct Case {
    const Tower* symbol;
    const Tower* definition;
    int special, graphic;
  } cases[] = {{usesSpecial, special, 1, 0}, {usesGraphic, graphic, 0, 1}, {usesStray, nullptr, 0, 0},
               {aside, graphic, 0, 1}};
  for (const Case& c : cases) {
    // The caller owns the returned tower and releases it. For usesStray no definition is expected,
    // even though the stray one exists and carries a marker.
    Tower* found = ReferencedSymbolDefinition(c.symbol);
    EXPECT_EQ(TowerEntity(found), c.definition ? TowerEntity(c.definition) : nullptr);
    ReleaseTower(&found);
    EXPECT_EQ(IsSpecialFunctionSymbol(c.symbol), c.special);
    EXPECT_EQ(IsNetNameGraphicSymbol(c.symbol), c.graphic);
  }
  // The window showing the Schematic itself finds them too.
  window->design = schematic;
  EXPECT_EQ(IsSpecialFunctionSymbol(usesSpecial), 1);
  // This also takes the window off the schematic before the schematic is deleted below.
  window->design = design;
  EXPECT_EQ(IsNetNameGraphicSymbol(usesGraphic), 1) << "a page's symbol reads its own schematic";
  EXPECT_EQ(IsNetNameGraphicSymbol(aside), 0) << "no schematic to read from";
  DeleteEntity(schematic);
  for (Tower** x : {&usesSpecial, &usesGraphic, &usesStray, &aside, &special, &graphic, &stray, &page, &schematic})
    ReleaseTower(x);
}

}  // namespace
