// Placement of components as generated symbols: the transform about the
// centre, designators, pad references, undesignated components, pin-label
// boxes and the discrete objects a definition leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/transform.h"
#include "objects/designators.h"
#include "objects/info_boxes.h"
#include "objects/pad_stacks.h"
#include "objects/placed_item_records.h"
#include "objects/size_table.h"
#include "platform/responder.h"
#include "tests/legacy/pl2_symbol_fixture.h"

namespace pl2symboltest {

// Builds small board files, converts their symbol definitions and places components from them,
// then checks the instance, the design and the messages that result. ConvertAll has to run before
// Place: it fills context->generatedSymbols, and a component picks its definition from there by a
// number counted from 1, so symbol 1 is generatedSymbols[0]. The tests set netCount on the shared
// context between the two steps, because it decides whether a component without a designator is
// placed whole or loses its pads to the design. Responder records outlive a single test, so SetUp
// clears them before each one.
class Placement : public SymbolTest {
 protected:
  void SetUp() override {
    SymbolTest::SetUp();
    pl3::ClearResponderRecords();
  }
  // Converts the file's definitions, as the driver does before placing.
  void ConvertAll(const pl2test::PcbFile& file) {
    Load(file);
    for (std::uint32_t n = 0; n < context->symbolCount; ++n) Own(ConvertPl2SymbolDefinition(context.get(), n, design));
  }
  static Pl2Component Component(std::uint16_t x, std::uint16_t y, std::uint16_t symbol, const char* designator,
                                std::uint8_t placement = 0) {
    Pl2Component c;
    c.x = x;
    c.y = y;
    c.symbol = symbol;
    c.placement = placement;
    std::snprintf(c.designator, sizeof c.designator, "%s", designator);
    c.hasFields = designator[0] != 0;
    c.designatorFlags = 1;
    return c;
  }
  Tower* Place(const Pl2Component& c) { return Own(PlaceGeneratedSymbol(context.get(), c)); }
  static pl2test::PcbFile PadSymbol() {
    pl2test::PcbFile file;
    file.symbols = {{"TWO", SymbolBody({{{-20, 0, 1, 0}, {20, 0, 1, 0}}}, {Pin("1", "", -10, 0, 1), Pin("2", "", 10, 0, 2)},
                                       {ThroughPad(-10, 0), ThroughPad(10, 0)})}};
    return file;
  }
};

// A placement code holds quarter turns in its low two bits and the mirror in bit 2. Turning or
// mirroring negates an axis, which sends the centre C to -C, and adding S, twice C, brings it
// back. For placement 2, tx is at.x - C + S = at.x + C, so a point at x = C maps to -C + at.x + C
// = at.x.
TEST_F(Placement, TheCentreLandsOnTheComponentWithTwiceItOnTurnedAxes) {
  ConvertAll(PadSymbol());
  // The file's y axis runs opposite to the design's, so y is subtracted from the origin while x is
  // added.
  const pl3::Point at = {kOriginX + 100 * 76200, kOriginY - 200 * 76200};
  const std::int64_t S = 2011680000;
  struct Case {
    std::uint8_t placement;
    std::int64_t addX, addY;
    bool mirrored;
  } cases[] = {{0, 0, 0, false}, {1, 0, S, false}, {2, S, S, false}, {3, S, 0, false},
               {4, S, 0, true},  {5, S, S, true},  {6, 0, S, true},  {7, 0, 0, true}};
  for (const Case& c : cases) {
    Tower* instance = Place(Component(100, 200, 1, "R1", c.placement));
    ASSERT_NE(instance, nullptr);
    const auto t = Of(instance, Type_Transform).back().as<pl3::Transform>();
    EXPECT_EQ(t.tx, static_cast<std::int32_t>(at.x - C + c.addX)) << "placement " << int{c.placement};
    EXPECT_EQ(t.ty, static_cast<std::int32_t>(at.y - C + c.addY)) << "placement " << int{c.placement};
    // The centre must reach the component's position under each of the eight codes, whatever
    // offset the table expects.
    std::int32_t x = C, y = C;
    pl3::TransformPoint(&t, x, y);
    EXPECT_EQ(x, at.x);
    EXPECT_EQ(y, at.y);
    // A point right of the centre: turned a quarter (x, y) -> (y, -x), mirrored after.
    std::int32_t px = C + 1000, py = C;
    pl3::TransformPoint(&t, px, py);
    const std::int32_t turns = c.placement & 3;
    std::int32_t ex = turns == 0 ? 1000 : turns == 2 ? -1000 : 0, ey = turns == 1 ? -1000 : turns == 3 ? 1000 : 0;
    // The mirror comes after the turn and negates x alone. Placement 6 turns 1000 to -1000 and
    // mirrors it back to 1000, while placements 5 and 7 keep the y of their turn.
    if (c.mirrored) ex = -ex;
    EXPECT_EQ(px - at.x, ex) << "placement " << int{c.placement};
    EXPECT_EQ(py - at.y, ey) << "placement " << int{c.placement};
    const auto info = Of(instance, Type_SymbolInstanceInfo).back().as<SymbolInstanceInfo>();
    EXPECT_EQ(info.flags, c.mirrored ? 2u : 0u);
    // The instance refers to the converted definition's tower and not to a copy made for this
    // component.
    EXPECT_EQ(info.definition, NodeRefOf(TowerEntity(context->generatedSymbols[0].tower.get())));
  }
}

TEST_F(Placement, ADesignatedComponentCarriesItsDesignatorAndOnePinPerPad) {
  ConvertAll(PadSymbol());
  struct Case {
    std::uint8_t flags, layer, attributes;
    // The second case clears the designator flag, which adds 0x40 to the display value, and uses
    // file layer 9, which is stored as program layer 33.
    std::uint16_t display;
    std::uint8_t storedLayer;
  } cases[] = {{1, 0, 2, 4, 0}, {0, 9, 5, 0x44, 33}};
  for (const Case& c : cases) {
    Pl2Component component = Component(50, 60, 1, "U7");
    component.designatorFlags = c.flags;
    component.designatorLayer = c.layer;
    component.designatorAttributes = c.attributes;
    component.designatorX = 8;
    component.designatorY = 4;
    Tower* instance = Place(component);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(Of(instance, Type_DesignVersion).back().as<std::uint32_t>(), 4u);
    const std::vector<Tower*> groups = Children(instance, Type_Designator);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(TextOf(groups[0], Type_DesignatorString), "U7");
    const std::vector<Tower*> copies = Children(groups[0], Type_DesignatorData);
    ASSERT_EQ(copies.size(), 1u);
    const auto info = Of(copies[0], Type_DesignatorInfo).back().as<DesignatorInfo>();
    EXPECT_EQ(info.display, c.display);
    EXPECT_EQ(info.layer, c.storedLayer);
    EXPECT_EQ(info.flags, 1);
    EXPECT_EQ(info.font, 3u);
    const SizeList& fonts = (*window->sizeTable)[SizeKind_Fonts];
    // Stops the test before an index outside the font table is used to read entries on the next
    // line.
    ASSERT_LT(info.sizeIndex, fonts.count());
    // The low three bits of the attributes select the size, counted from 1 in the name: attributes
    // 2 gives "PL2 Size 3" and 5 gives "PL2 Size 6".
    EXPECT_EQ(std::string(fonts.entries[info.sizeIndex].name), "PL2 Size " + std::to_string((c.attributes & 7) + 1));
    // One 117 per pad, carrying the pads' Xref numbers.
    const std::vector<Stored> pins = Of(instance, Type_PadStackInstanceInfo);
    ASSERT_EQ(pins.size(), 2u);
    // Two pads of one component must not share a number, or references to them could not be told
    // apart.
    EXPECT_NE(pins[0].as<PadStackInstanceInfo>().xref, pins[1].as<PadStackInstanceInfo>().xref);
  }
}

TEST_F(Placement, AnUndesignatedComponentOnANetlistLeavesItsPadsAsDiscreteObjects) {
  // Pads alone: a round and a square through pad.
  pl2test::PcbFile file;
  BodyPad square = ThroughPad(10, 0);
  square.attributes = 3;
  file.symbols = {{"PADS", SymbolBody({}, {}, {ThroughPad(-10, 0), square})}};
  ConvertAll(file);
  // Any count above zero makes the board one with nets; the value 3 has no further role here.
  context->netCount = 3;
  EXPECT_EQ(Place(Component(100, 100, 1, "")), nullptr) << "pads alone give no instance";
  EXPECT_TRUE(Of(design, Type_SymbolInstance).empty());
  const Tower* definition = context->generatedSymbols[0].tower.get();
  // The pads are taken out of the shared definition itself, so a later placement of the same
  // symbol no longer finds them there.
  EXPECT_TRUE(Of(definition, Type_PadStackDefinition).empty());
  EXPECT_TRUE(Of(definition, Type_PadStackInstanceHier).empty());
  EXPECT_EQ(Of(design, Type_Hole).size(), 2u) << "one plated hole per through pad";
  const std::vector<LogLine> lines = Lines();
  // One message covers the whole component, not one per pad, and it is located at the component's
  // position.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Undesignated symbol, pads have been imported as discrete objects.");
  EXPECT_EQ(lines[0].x, kOriginX + 100 * 76200);
  EXPECT_GT(lines[0].references, 0);
}

TEST_F(Placement, UndesignatedGraphicsStayAMechanicalSymbolAndWithoutNetsEverythingIsPlaced) {
  pl2test::PcbFile file = PadSymbol();
  ConvertAll(file);
  // With no nets an undesignated component is placed whole.
  context->netCount = 0;
  // The whole placement has to come first, since placing with nets can change the definition that
  // both placements share. Lines() is also read before the second placement, so the empty log
  // speaks for this one alone.
  Tower* whole = Place(Component(10, 10, 1, ""));
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(Of(whole, Type_Designator).empty());
  EXPECT_EQ(Of(whole, Type_PadStackInstanceInfo).size(), 2u);
  EXPECT_TRUE(Lines().empty());
  // With nets its graphics stay as a mechanical symbol.
  context->netCount = 1;
  Tower* mechanical = Place(Component(10, 10, 1, ""));
  ASSERT_NE(mechanical, nullptr);
  // Bit 0 of the definition's options is what marks the symbol as mechanical; the mark sits on the
  // definition, not on the instance.
  EXPECT_EQ(Of(context->generatedSymbols[0].tower.get(), Type_SymbolOptions).back().as<std::uint32_t>() & 1u, 1u);
}

// With one definition loaded, 2 is past the end and 0 is below the first number. Each failed call
// leaves one responder record, hence two in total.
TEST_F(Placement, AMissingDefinitionSaysSoAndPlacesNothing) {
  ConvertAll(PadSymbol());
  EXPECT_EQ(Place(Component(1, 1, 2, "R9")), nullptr);
  EXPECT_EQ(Place(Component(1, 1, 0, "R9")), nullptr);
  const auto& boxes = pl3::ResponderRecords();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "ERROR!");
  EXPECT_EQ(boxes[0].caption, "Eek");
  EXPECT_TRUE(Of(design, Type_SymbolInstance).empty());
}

TEST_F(Placement, PinLabelsBecomeInfoBoxesAtTheMappedPoints) {
  pl2test::PcbFile file;
  file.symbols = {{"LBL", SymbolBody({}, {Pin("1", "GND", 10, 0, 1)}, {})}};
  ConvertAll(file);
  // Placement 2 is a half turn, so the pin at (10, 0) moves to (-10, 0) about the component: x
  // loses Pl2Length(10) and y stays level.
  Place(Component(100, 100, 1, "J1", 2));
  // The box is a child of the design, not of the placed instance.
  const std::vector<Tower*> boxes = Children(design, Type_InfoBoxHier);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(InfoBoxText(boxes[0]), "GND");
  EXPECT_EQ(InfoBoxKind(boxes[0]), 1u);
  pl3::Point point{};
  ASSERT_EQ(GetInfoBoxPoints(boxes[0], &point, 1), 1u);
  EXPECT_EQ(point.x, kOriginX + 100 * 76200 - Pl2Length(10)) << "turned half way";
  EXPECT_EQ(point.y, kOriginY - 100 * 76200);
}

TEST_F(Placement, InnerCopperOfADefinitionBecomesDiscreteObjectsWithOneLine) {
  pl2test::PcbFile file;
  // A copper line on file layer 3 (pad layer code 2, program layer 3), and
  // a through pad so the definition is electrical.
  file.symbols = {{"INNER", SymbolBody({{{0, 40, 1, 3}, {30, 40, 1, 3}}}, {Pin("1", "", 0, 0, 1)}, {ThroughPad(0, 0)})}};
  ConvertAll(file);
  // Placement 4 mirrors without turning. The line from (0, 40) to (30, 40) therefore runs from the
  // component's x towards smaller x, and its y of 40 is subtracted because the file's y axis is
  // reversed.
  Place(Component(10, 20, 1, "Q1", 4));
  const std::vector<Stored> tracks = Of(design, Type_Track);
  ASSERT_EQ(tracks.size(), 1u);
  const auto line = tracks[0].as<LinePayload>();
  EXPECT_EQ(line.head.layer, 3);
  const pl3::Point at = {kOriginX + 10 * 76200, kOriginY - 20 * 76200};
  EXPECT_EQ(line.x1, at.x) << "mirrored about the component";
  EXPECT_EQ(line.x2, at.x - Pl2Length(30));
  EXPECT_EQ(line.y1, at.y - Pl2Length(40));
  const std::vector<LogLine> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "\"Q1\" contained items which have been imported as discrete objects.");
  // One track left the definition, so the message carries one reference.
  EXPECT_EQ(lines[0].references, 1);
}

}  // namespace pl2symboltest
