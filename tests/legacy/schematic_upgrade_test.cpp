// The schematic's upgrade steps and the clean-up of every load.
#include <gtest/gtest.h>

#include <algorithm>

#include "legacy/layout_upgrade.h"
#include "legacy/upgrade_steps.h"
#include "schematic/schematic_records.h"
#include "tests/legacy/upgrade_fixture.h"

namespace upgradetest {
namespace {

class SchematicUpgrade : public UpgradeTest {
 protected:
  // The version set here decides which upgrade steps run, so each test picks one that lies before
  // the step it examines.
  Tower* Schematic(std::uint32_t version) {
    Tower* schematic = Item(Type_Schematic);
    SetVersion(schematic, version);
    return schematic;
  }
  // An Attribute of the kind with a value text ("name" NUL "value" for users).
  static void AddAttribute(const Tower* parent, std::uint32_t kind, const std::vector<std::uint8_t>& value) {
    // The first word is the kind, which Values reads back to filter on; the text itself sits in a
    // child record.
    Tower* attribute = Add(parent, Type_Attribute, Words({kind, 0, 0, 5}));
    AddRecord(attribute, Type_AttributeValue, value);
    ReleaseTower(&attribute);
  }
  // Text ends each string with a NUL, so joining the two gives the name, a separator and the value
  // without further work.
  static std::vector<std::uint8_t> UserText(const std::string& name, const std::string& value) {
    std::vector<std::uint8_t> t = Text(name);
    const std::vector<std::uint8_t> v = Text(value);
    t.insert(t.end(), v.begin(), v.end());
    return t;
  }
  // The value texts of the item's Attributes of the kind, in store order.
  static std::vector<std::string> Values(const Tower* item, std::uint32_t kind) {
    std::vector<std::string> out;
    for (int i = 0; i < Count(item, Type_Attribute); ++i) {
      OwnedTower attribute = ChildTower(item, Type_Attribute, i);
      if (Word(TowerEntity(attribute.get()), 0) != kind) continue;
      const Entity* value = Child(attribute.get(), Type_AttributeValue);
      std::string text = TextOf(value);
      // TextOf stops at the first NUL, so the value starts one byte after the name. For "NAME"
      // that is offset 5, and the result reads "NAME=from package". The record must exist and its
      // value must end in a NUL.
      if (kind == LocatorKind_User)
        text += "=" + std::string(reinterpret_cast<const char*>(EntityPayload(value)) + text.size() + 1);
      out.push_back(text);
    }
    return out;
  }
};

TEST_F(SchematicUpgrade, ACurrentSchematicGetsOnlyTheCleanUpOfEveryLoad) {
  Tower* schematic = Schematic(17);
  Tower* page = Add(schematic, Type_Page);
  // Version 17 is past the tilde step, so this name must come through unchanged, whereas record
  // 20038 on the same page is removed on every load.
  AddAttribute(page, LocatorKind_NetName, Text("R1~~"));  // a step the schematic has passed
  AddRecord(page, 20038, Words({1}));
  Tower* package = Add(schematic, Type_PackageDefinition);
  AddAttribute(package, LocatorKind_User, UserText("NAME", "from package"));
  Tower* instance = Add(schematic, Type_PackageInstance);
  AddRecord(instance, Type_PackageDefinitionRef, Words({NodeRefOf(TowerEntity(package))}));
  // The lower-case "name" must still be matched with the package's "NAME": the package's attribute
  // replaces it, spelling included, and MPN is left alone.
  AddAttribute(instance, LocatorKind_User, UserText("name", "its own"));
  AddAttribute(instance, LocatorKind_User, UserText("MPN", "123"));
  Tower* plain = Add(schematic, Type_PackageInstance);
  AddRecord(plain, Type_PackageDefinitionRef, Words({NodeRefOf(TowerEntity(package))}));
  AddAttribute(plain, LocatorKind_User, UserText("MPN", "456"));
  ConvertPl2ProjectTree(schematic);
  EXPECT_EQ(Count(page, 20038), 0);
  EXPECT_EQ(Values(page, LocatorKind_NetName), std::vector<std::string>{"R1~~"});
  std::vector<std::string> values = Values(instance, LocatorKind_User);
  // Sorted so that the check doesn't depend on where the replaced attribute ends up among the
  // others.
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<std::string>{"MPN=123", "NAME=from package"}));
  EXPECT_EQ(Values(plain, LocatorKind_User), std::vector<std::string>{"MPN=456"}) << "no NAME: nothing copied";
  EXPECT_EQ(Version(schematic), 17u);
  for (Tower* t : {page, package, instance, plain}) ReleaseTower(&t);
}

// A definition survives if a placed symbol refers to it or if it carries a special-function or
// net-name record. Only `unused` has neither; its library name does not save it.
TEST_F(SchematicUpgrade, UnusedOrdinarySymbolDefinitionsAreDeleted) {
  Tower* schematic = Schematic(4);
  Tower* used = Add(schematic, kSchematicSymbolCode);
  Tower* unused = Add(schematic, kSchematicSymbolCode);
  AddRecord(unused, Type_LibraryName, Text("unused"));
  Tower* special = Add(schematic, kSchematicSymbolCode);
  AddRecord(special, Type_SpecialFunctionSymbol, Words({1}));
  Tower* netName = Add(schematic, kSchematicSymbolCode);
  AddRecord(netName, Type_NetNameGraphicSymbol, Words({1}));
  Tower* page = Add(schematic, Type_Page);
  Tower* placed = Add(page, kPlacedSchematicSymbolCode);
  // The second word is the reference to the definition, and this is what makes `used` count as
  // used.
  AddRecord(placed, Type_SchematicSymbol, Words({0, NodeRefOf(TowerEntity(used)), 1}));
  // Taken before the upgrade, so that the loop below can tell by address that the surviving
  // definitions are the same entities. With a count of three, all of them among these, `unused`
  // must be the one that went.
  const Entity* kept[] = {TowerEntity(used), TowerEntity(special), TowerEntity(netName)};
  ConvertPl2ProjectTree(schematic);
  EXPECT_EQ(Count(schematic, kSchematicSymbolCode), 3);
  for (int i = 0; i < 3; ++i) {
    const Entity* e = Child(schematic, kSchematicSymbolCode, i);
    EXPECT_NE(std::find(std::begin(kept), std::end(kept), e), std::end(kept));
  }
  for (Tower* t : {used, unused, special, netName, page, placed}) ReleaseTower(&t);
}

TEST_F(SchematicUpgrade, TrailingTildesOfNetNamesGoButTheFirstCharacterStays) {
  Tower* schematic = Schematic(10);
  Tower* page = Add(schematic, Type_Page);
  // Only tildes at the end go, and never the first character: "A~B~" becomes "A~B", while "~" and
  // "~~~" both end as "~".
  for (const char* text : {"R1~~", "~", "~~~", "A~B~", "plain"}) AddAttribute(page, LocatorKind_NetName, Text(text));
  // A user attribute is no net name, so the tildes in its name and value both stay.
  AddAttribute(page, LocatorKind_User, UserText("X~", "y~"));
  // This value has no terminating NUL, unlike those made by Text, and must come back unchanged
  // although it ends in tildes.
  AddAttribute(page, LocatorKind_NetName, {'N', '~', '~', '~', '~', '~', '~', '~', '~', '~', '~', '~', '~', '~', '~', '~'});
  ConvertPl2ProjectTree(schematic);
  std::vector<std::string> values = Values(page, LocatorKind_NetName);
  // Attributes read back newest first, so the list is the reverse of the order in which they were
  // added.
  EXPECT_EQ(values, (std::vector<std::string>{std::string("N~~~~~~~~~~~~~~~"), "plain", "A~B", "~", "~", "R1"}));
  EXPECT_EQ(Values(page, LocatorKind_User), std::vector<std::string>{"X~=y~"});
  ReleaseTower(&page);
}

// The old endings ".prj" and ".lib" become ".p3p" and ".p3l" at three depths: on the schematic
// itself, on a symbol placed on a page, and in the value of a user attribute, whose name is kept.
TEST_F(SchematicUpgrade, ProjectAndLibraryReferencesAreRenamedThroughout) {
  Tower* schematic = Schematic(8);
  AddRecord(schematic, Type_LibraryName, Text("design.prj"));
  Tower* page = Add(schematic, Type_Page);
  Tower* placed = Add(page, kPlacedSchematicSymbolCode);
  AddRecord(placed, Type_LibraryName, Text("parts.lib"));
  Tower* instance = Add(schematic, Type_PackageInstance);
  AddAttribute(instance, LocatorKind_User, UserText("FOOTPRINT", "pcb.lib"));
  ConvertPl2ProjectTree(schematic);
  EXPECT_EQ(TextOf(Child(schematic, Type_LibraryName)), "design.p3p");
  EXPECT_EQ(TextOf(Child(placed, Type_LibraryName)), "parts.p3l");
  EXPECT_EQ(Values(instance, LocatorKind_User), std::vector<std::string>{"FOOTPRINT=pcb.p3l"});
  for (Tower* t : {page, placed, instance}) ReleaseTower(&t);
}

TEST_F(SchematicUpgrade, TheInheritListsAreWrittenAndPageLocatorsGetThree) {
  Tower* schematic = Schematic(15);
  Tower* page = Add(schematic, Type_Page);
  // All zero beforehand, so the 3 found later at offset 92, the last word of the 96 bytes, can
  // only come from the upgrade.
  AddRecord(page, Type_AttributeLocator, Zeros(96));
  ConvertPl2ProjectTree(schematic);
  struct Case {
    std::uint16_t code;
    std::vector<std::string> names;
  };
  // Both lists start with NAME and differ in the second entry. The names are compared in stored
  // order, so swapping them would fail as well.
  for (const Case& c : {Case{Type_SymbolInheritList, {"NAME", "default_package"}},
                        Case{Type_PackageInheritList, {"NAME", "footprint"}}}) {
    SCOPED_TRACE(c.code);
    OwnedTower list = ChildTower(schematic, c.code);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < Count(list.get(), Type_InheritName); ++i) {
      const Entity* name = Child(list.get(), Type_InheritName, i);
      names.push_back(TextOf(name));
      // The payload must have room for the NUL after the text, which the next check then reads at
      // that position.
      EXPECT_EQ(name->payloadSize >= names.back().size() + 1, true);
      EXPECT_EQ(EntityPayload(name)[names.back().size()], 0) << "stored with its NUL";
    }
    EXPECT_EQ(names, c.names);
  }
  EXPECT_EQ(Word(Child(page, Type_AttributeLocator), 92), 3u);
  ReleaseTower(&page);
}

}  // namespace
}  // namespace upgradetest
