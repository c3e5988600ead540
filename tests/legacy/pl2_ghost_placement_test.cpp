// Placement of components as ghost symbols: the object referring to the
// ghost definition of the component's symbol number.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "geometry/transform.h"
#include "objects/type_codes.h"
#include "tests/legacy/pl2_symbol_fixture.h"

namespace pl2symboltest {

using InfoWords = std::array<std::uint32_t, 2>;  // the 164: definition, flags

// Builds ghost definitions by hand in a design, hands decoded component records to
// PlaceGhostSymbol and checks the object that comes back. GhostDefinition stores the zero-based
// index as an Xref, and Component gives the one-based symbol number that has to find it. The
// definitions must exist before the placement, because the object stores a node reference to one
// of them.
class GhostPlacement : public SymbolTest {
 protected:
  // A ghost definition (162) with its Xref holding the index.
  Tower* GhostDefinition(std::uint32_t index) {
    Tower* definition = Own(InsertEmptyEntity(design, Type_Pl2SymbolDefinition));
    Add(definition, Type_Xref, index);
    return definition;
  }
  static Pl2Component Component(std::uint16_t symbol, std::uint8_t placement, std::uint8_t flags) {
    Pl2Component c;
    c.x = 40;
    c.y = 30;
    c.symbol = symbol;
    c.placement = placement;
    c.designatorFlags = flags;
    c.designatorX = 5;
    c.designatorY = 2;
    c.designatorAttributes = 1;
    c.designatorLayer = 9;
    std::snprintf(c.designator, sizeof c.designator, "%s", "IC4");
    c.hasFields = true;
    return c;
  }
};

TEST_F(GhostPlacement, TheObjectRefersToTheDefinitionOfItsNumber) {
  GhostDefinition(0);
  Tower* second = GhostDefinition(1);
  // Number 2 stands for index 1, so the second definition is the one referred to. Placement 5
  // yields one quarter turn plus the mirror, and flags 3 set both the shown bit and bit 1.
  Tower* object = Own(PlaceGhostSymbol(design, Component(2, 5, 3)));
  ASSERT_NE(object, nullptr);
  const auto info = Of(object, Type_Pl2SymbolInfo).back().as<InfoWords>();
  EXPECT_EQ(info[0], NodeRefOf(TowerEntity(second)));
  EXPECT_EQ(info[1], 2u) << "mirrored";
  const auto t = Of(object, Type_Transform).back().as<pl3::Transform>();
  EXPECT_EQ(t.tx, 0);
  EXPECT_EQ(t.ty, 0);
  std::int32_t x = 1000, y = 0;
  pl3::TransformVector(&t, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, -1000) << "one quarter turn (x, y) -> (y, -x), then the mirror";
  const pl3::Point origin = OriginOf(object);
  EXPECT_EQ(origin.x, kOriginX + 40 * 76200);
  EXPECT_EQ(origin.y, kOriginY - 30 * 76200);
  EXPECT_TRUE(TowerEntity(object)->flags & 0x1000) << "designator flag bit 1 hides the symbol's own items";
  const std::vector<Stored> texts = Of(object, Type_Text);
  ASSERT_EQ(texts.size(), 1u);
  const auto text = texts[0].as<TextPayload>();
  EXPECT_EQ(text.head.layer, 33);
  // The text's offset is relative to the symbol; its y is negated because file y grows upwards.
  EXPECT_EQ(text.textTransform.tx, Pl2Length(5));
  EXPECT_EQ(text.textTransform.ty, -Pl2Length(2));
}

TEST_F(GhostPlacement, AHiddenDesignatorMakesNoTextAndAMissingDefinitionNoObject) {
  GhostDefinition(0);
  Tower* object = Own(PlaceGhostSymbol(design, Component(1, 0, 0)));
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(Of(object, Type_Text).empty());
  EXPECT_FALSE(TowerEntity(object)->flags & 0x1000);
  EXPECT_EQ(Of(object, Type_Pl2SymbolInfo).back().as<InfoWords>()[1], 0u);
  // Index 2 has no definition and number 0 names none, so both calls return null. The count below
  // shows that neither left a half-made object in the design.
  EXPECT_EQ(PlaceGhostSymbol(design, Component(3, 0, 1)), nullptr);
  EXPECT_EQ(PlaceGhostSymbol(design, Component(0, 0, 1)), nullptr);
  EXPECT_EQ(Of(design, Type_Pl2Symbol).size(), 1u);
}

}  // namespace pl2symboltest
