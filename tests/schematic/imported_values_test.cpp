/*
 * Checks that an imported value is found by designator and attribute name, whether the window
 * shows the schematic or one of its pages. The values are read through the window's design, while
 * the search for a symbol's attribute list takes the design as an argument. Each test therefore
 * sets window.design before it asks for a value.
 */
#include "schematic/imported_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "edit/attribute_choice.h"
#include "imported_symbol_records.h"
#include "net_fixture.h"

namespace {

class ImportedValues : public nettest::NetFixture {
 protected:
  // An imported symbol with its designator and attribute entries under the group.
  Tower* Imported(const Tower* group, const char* designator,
                  std::initializer_list<std::pair<const char*, const char*>> entries) {
    // The helper returns a list that its caller must release; Hold takes it over, so the tests do
    // not release it themselves.
    return Hold(importedtest::InsertImportedSymbol(group, designator, entries));
  }
  static std::string Value(const char* designator, const char* name) {
    const char* v = GetImportedValueByDesignator(designator, name);
    return v ? v : "(null)";
  }
};

TEST_F(ImportedValues, ValuesByDesignatorFromThePageOrTheSchematic) {
  Tower* group = Hold(InsertEmptyEntity(schematic, Type_NetHierGroup));
  Imported(group, "U1", {{"VALUE", "74HC00"}, {"Datasheet", "hc00.pdf"}});
  const Tower* r1List = Imported(group, "R1", {{"VALUE", "10k"}});
  Tower* page = Page();
  for (const Tower* design : {static_cast<const Tower*>(schematic), static_cast<const Tower*>(page)}) {
    // The value lookup has no design parameter, so the design under test is switched here.
    window.design = const_cast<Tower*>(design);
    struct Case {
      const char* designator;
      const char* name;
      const char* expected;
    } cases[] = {
        {"U1", "Datasheet", "hc00.pdf"}, {"U1", "VALUE", "74HC00"}, {"R1", "VALUE", "10k"},
        {"R1", "Designator", "R1"},      {"R1", "Datasheet", "(null)"}, {"u1", "VALUE", "(null)"},
        {"U2", "Designator", "(null)"},  {"U1", "value", "(null)"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.designator) + "." + c.name);
      EXPECT_EQ(Value(c.designator, c.name), c.expected);
    }
    Tower* found = FindImportedSymbolAttributes(design, "R1");
    ASSERT_NE(found, nullptr);
    // The entity found is the attribute list (289), not the symbol above it.
    EXPECT_EQ(TowerEntity(found), TowerEntity(r1List));
    ReleaseTower(&found);
    EXPECT_EQ(FindImportedSymbolAttributes(design, "R2"), nullptr);
  }
  // With no active window there is no design to search, even though the records still exist.
  ActiveWindowData = nullptr;
  EXPECT_EQ(Value("U1", "VALUE"), "(null)");
}

// Neither the schematic nor its page has a Net Hier Group here. Even "Designator" then gives null,
// and so does a null design.
TEST_F(ImportedValues, NoNetlistNoValue) {
  window.design = Page();
  EXPECT_EQ(Value("U1", "Designator"), "(null)");
  EXPECT_EQ(FindImportedSymbolAttributes(schematic, "U1"), nullptr);
  EXPECT_EQ(FindImportedSymbolAttributes(nullptr, "U1"), nullptr);
}

}  // namespace
