/*
 * Checks the lookups over imported symbol records and user attributes, on entities built by hand
 * under a fresh top-level entity. Each test inserts its records through the fixture's helpers,
 * calls a lookup, and compares either the entity found or the text returned. Towers that a test
 * opens are released before it ends, and TearDown then deletes the top entity with what was put
 * under it.
 */
#include "objects/attribute_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../store/tower_test_support.h"
#include "edit/status_seams.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

class ImportedSymbols : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    top = towertest::NewTopLevelEntity(Type_PCB);
  }
  void TearDown() override {
    DeleteEntity(top);
    ReleaseTower(&top);
  }
  Tower* Child(const Tower* parent, std::uint16_t code, const void* data = nullptr, std::uint32_t size = 0) {
    return InsertEntity(parent, size, code, data);
  }
  // The size comes from the caller instead of strlen, so that a test can store text with a NUL
  // inside it or with no terminator at all.
  void Text(const Tower* parent, std::uint16_t code, const char* text, std::uint32_t size) {
    Tower* t = InsertEntity(parent, size, code, text);
    ReleaseTower(&t);
  }
  // GetUserAttributeText hands over a heap string, which is copied and freed here. A null result
  // would show as "(null)", which no case expects: a failed lookup gives a placeholder text
  // instead.
  std::string UserText(const char* name) {
    char* text = GetUserAttributeText(top, name);
    std::string out = text ? text : "(null)";
    std::free(text);
    return out;
  }
  Tower* top = nullptr;
};

TEST_F(ImportedSymbols, FindImportedSymbolByDesignator) {
  Tower* group = Child(top, Type_NetHierGroup);
  Tower* u1 = Child(group, Type_ImportedSymbol);
  Text(u1, Type_ImportedDesignator, "U1", 3);
  Tower* r2 = Child(group, Type_ImportedSymbol);
  Text(r2, Type_ImportedDesignator, "R2", 3);
  Tower* found = FindImportedSymbol(group, "R2");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(TowerEntity(found), TowerEntity(r2));
  ReleaseTower(&found);
  EXPECT_EQ(FindImportedSymbol(group, "r2"), nullptr) << "letter case counts";
  found = FindImportedSymbol(group, "U1");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(TowerEntity(found), TowerEntity(u1));
  ReleaseTower(&found);
  // "U11" begins with the stored "U1", so this fails if only a prefix is compared.
  EXPECT_EQ(FindImportedSymbol(group, "U11"), nullptr);
  for (Tower** t : {&u1, &r2, &group}) ReleaseTower(t);
}

TEST_F(ImportedSymbols, UserAttributeTextAndItsPlaceholders) {
  const auto attribute = [&](std::uint32_t kind, const char* text, std::uint32_t size) {
    const std::uint32_t record[4] = {kind, 0, 0, 1};
    Tower* a = Child(top, Type_Attribute, record, sizeof record);
    if (text) Text(a, 11005, text, size);
    ReleaseTower(&a);
  };
  // Name and value share one payload: 5 + 1 + 3 + 1 = 10 bytes with both NULs. The literal is
  // split because "\010" would be read as a single octal escape.
  attribute(14, "VALUE\0" "10k", 10);
  attribute(3, "PART\0" "wrong kind", 16);
  attribute(14, "NAME_FILLS_ALL_", 16);  // the name's NUL ends the record: no value part
  struct Case {
    const char* name;
    const char* expected;
  };
  // Names compare exactly; a name without a value part has no value to give.
  for (const Case c : {Case{"VALUE", "10k"}, Case{"value", "??value??"}, Case{"PART", "??PART??"}, Case{"", "????"},
                       Case{"NAME_FILLS_ALL_", "??NAME_FILLS_ALL_??"}}) {
    EXPECT_EQ(UserText(c.name), c.expected) << c.name;
  }
}

}  // namespace

namespace {

// A component's attribute values: "Designator" is the designator itself,
// any other name the value of the attribute of exactly that name; a value
// stored without its terminator counts as absent.
TEST_F(ImportedSymbols, ImportedSymbolValueByAttributeName) {
  Tower* group = Child(top, Type_NetHierGroup);
  Tower* u1 = Child(group, Type_ImportedSymbol);
  Text(u1, Type_ImportedDesignator, "U1", 3);
  Tower* list = Child(u1, 289);
  // Only the value's size is passed in, so the name is stored with its terminator while the value
  // may lack one.
  const auto entry = [&](const char* name, const char* value, std::uint32_t valueSize) {
    Tower* e = Child(list, 290);
    Text(e, 291, name, static_cast<std::uint32_t>(std::strlen(name) + 1));
    Text(e, 292, value, valueSize);
    ReleaseTower(&e);
  };
  entry("VALUE", "10k", 4);
  entry("NAME", "RES", 4);
  // Payloads are kept in 16-byte steps, padded with zeros: only a text filling
  // its step has no terminator.
  entry("BROKEN", "0123456789abcdef", 16);
  // The returned text is not freed, unlike that of GetUserAttributeText.
  const auto value = [&](const char* name) {
    const char* v = GetImportedSymbolValue(u1, name);
    return std::string(v ? v : "(null)");
  };
  EXPECT_EQ(value("Designator"), "U1");
  EXPECT_EQ(value("VALUE"), "10k");
  EXPECT_EQ(value("NAME"), "RES");
  EXPECT_EQ(value("name"), "(null)") << "names compare exactly";
  EXPECT_EQ(value("BROKEN"), "(null)");
  EXPECT_EQ(value("FOOTPRINT"), "(null)");
  EXPECT_EQ(GetImportedSymbolValue(nullptr, "NAME"), nullptr);
  for (Tower** t : {&list, &u1, &group}) ReleaseTower(t);
}

}  // namespace
