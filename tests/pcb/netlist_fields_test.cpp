// The netlist components' fields, the attribute values placed symbols take
// from them, and the designator list written from them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "edit/placing_seams.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/netlist_fields.h"
#include "pcb/pcb_command_seams.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "store/file_dialogs.h"
#include "store/tower.h"
#include "tests/pcb/board_design_test.h"
#include "tests/pcb/netlist_records.h"
#include "tests/support/test_paths.h"

namespace {

using Fields = std::vector<std::pair<const char*, const char*>>;

// Takes the handle by value, so the temporary an insert returns can be released in one expression.
// The caller's own variable isn't changed by the call and must not be used afterwards.
void Free(Tower* t) { ReleaseTower(&t); }

// The payload length counts the terminating zero, so the stored bytes can be read back as a C
// string. The handle of the new record is released at once, while the record stays under its
// parent. The text must not be null, since strlen reads it.
void AddTextRecord(const Tower* parent, std::uint16_t code, const char* text) {
  Free(InsertEntity(parent, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text));
}

// Copies the returned text into a string and frees the original. A null result turns into
// "(null)", so a test that expects "" also fails when the function gives no text at all.
std::string Field(const Tower* component, const char* name) {
  char* text = GetImportedSymbolField(component, name);
  std::string copy = text ? text : "(null)";
  std::free(text);
  return copy;
}

class NetlistFields : public pcbtest::BoardDesignTest {
 protected:
  // A component with its attributes, given in store order (the list keeps
  // the newest first, so they are inserted from the last).
  Tower* Component(const char* designator, Fields fields) {
    // The component gets no pins, since these tests read just its designator and attributes. The
    // attributes hang one level deeper: the 289 record holds a 290 for each one, with the name in
    // 291 and the value in 292.
    Tower* component = Keep(netlisttest::AddImportedSymbol(design, designator, {}, 0));
    Tower* list = InsertEmptyEntity(component, 289);
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
      Tower* entry = InsertEmptyEntity(list, 290);
      // A null name or value leaves its record out altogether. That is how the tests make a
      // nameless entry or an entry without a value, which differs from one with an empty text.
      if (it->first) AddTextRecord(entry, 291, it->first);
      if (it->second) AddTextRecord(entry, 292, it->second);
      Free(entry);
    }
    Free(list);
    return component;
  }
  // A placed symbol of a one-pad definition with its attributes (306).
  Tower* Placed(const char* designator, Fields attributes) {
    // Each placed symbol gets a definition of its own, so two symbols in one test don't share one.
    Tower* definition = Keep(netlisttest::AddDefinition(design, {"1"}));
    Tower* instance = Keep(netlisttest::PlaceInstance(design, definition, designator));
    // Unlike Component, this inserts in the order given, so Values reads the list back reversed:
    // VALUE, TOL, NOTE come back as NOTE, TOL, VALUE. The expected lists in the tests are written
    // in that reversed order.
    for (const auto& [name, value] : attributes) {
      Tower* group = InsertEmptyEntity(instance, kTypeAttributeGroup);
      AddTextRecord(group, kTypeAttributeName, name);
      AddTextRecord(group, kTypeAttributeValue, value);
      Free(group);
    }
    return instance;
  }
  // The attribute values of the instance, in store order.
  static Fields Values(const Tower* instance) {
    // The pairs hold the pointers GetNewestChildText gave, not copies. Compare them before the
    // instance's records are changed or deleted.
    Fields values;
    Tower* groups = GetChildTower(instance, kTypeAttributeGroup);
    while (groups && FindNextEntity(groups)) {
      LastLevel(groups).flags |= kLevelPositioned;
      values.emplace_back(GetNewestChildText(groups, kTypeAttributeName), GetNewestChildText(groups, kTypeAttributeValue));
    }
    ReleaseTower(&groups);
    return values;
  }
  static std::string User(const Tower* instance, const char* name) {
    char* text = GetUserAttributeText(instance, name);
    std::string copy = text ? text : "(null)";
    std::free(text);
    return copy;
  }
  // Calls visit on the value record of the instance's "TOL" attribute.
  template <typename Visit>
  static void ForTol(const Tower* instance, Visit visit) {
    // Hands visit the stored record itself, not a copy, so a test can set a flag on it and look
    // for that flag later. Groups without a name are passed over before strcmp sees them.
    Tower* groups = GetChildTower(instance, kTypeAttributeGroup);
    while (groups && FindNextEntity(groups)) {
      const char* name = GetNewestChildText(groups, kTypeAttributeName);
      if (!name || std::strcmp(name, "TOL") != 0) continue;
      Tower* value = NewestChildTower(groups, kTypeAttributeValue);
      if (value) visit(TowerEntity(value));
      ReleaseTower(&value);
    }
    ReleaseTower(&groups);
  }
  static int UserAttributes(const Tower* instance) {
    int n = 0;
    Tower* all = GetChildTower(instance, Type_Attribute);
    while (all && FindNextEntity(all)) ++n;
    ReleaseTower(&all);
    return n;
  }
};

// Compares by content, with the pointers on the left and owned strings on the right. A null name
// or value on the left equals nothing, so a missing record fails the test. The tests wrap it in
// EXPECT_TRUE because EXPECT_EQ would not find an operator for std types declared in this
// namespace.
bool operator==(const Fields& a, const std::vector<std::pair<std::string, std::string>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!a[i].first || !a[i].second || b[i].first != a[i].first || b[i].second != a[i].second) return false;
  return true;
}

TEST_F(NetlistFields, AFieldIsTheDesignatorOrTheAttributeOfExactlyThatName) {
  // The attribute named DESIGNATOR is there to lose: asking for that name gives the component's
  // own designator, U1. VALUE and Value are two separate fields.
  Tower* u1 = Component("U1", {{"VALUE", "10k"}, {"Value", "ten"}, {"DESIGNATOR", "not this"}, {"EMPTY", nullptr}});
  EXPECT_EQ(Field(u1, "DESIGNATOR"), "U1");
  EXPECT_EQ(Field(u1, "VALUE"), "10k");
  EXPECT_EQ(Field(u1, "Value"), "ten");
  EXPECT_EQ(Field(u1, "value"), "") << "names compare exactly";
  EXPECT_EQ(Field(u1, "FOOTPRINT"), "") << "an absent field";
  EXPECT_EQ(Field(u1, "EMPTY"), "") << "an entry without its value";
  EXPECT_EQ(Field(nullptr, "VALUE"), "");
}

TEST_F(NetlistFields, PlacedSymbolsTakeTheImportedAttributesAsUserAttributes) {
  // The nameless entry can't become a user attribute, so the count below is 2, not 3.
  Tower* u1 = Component("U1", {{"VALUE", "10k"}, {"MAKER", "Acme"}, {nullptr, "nameless"}});
  Tower* instance = Placed("U1", {});
  // Differs from the netlist's VALUE in case alone. Were it kept beside the new one, the count
  // would be 3.
  Free(SetUserAttribute(instance, "value", "old"));
  CopyImportedAttributes(u1, instance);
  EXPECT_EQ(User(instance, "VALUE"), "10k") << "the same name, in any case, is replaced";
  EXPECT_EQ(User(instance, "MAKER"), "Acme");
  EXPECT_EQ(UserAttributes(instance), 2);
  CopyImportedAttributes(nullptr, instance);
  EXPECT_EQ(UserAttributes(instance), 2);
}

TEST_F(NetlistFields, AttributeValuesFollowTheNetlistWhereTheyDiffer) {
  // One attribute for each outcome: VALUE differs from the placed 10k, TOL is equal, and NOTE,
  // which the symbol has, is absent here.
  Component("U1", {{"VALUE", "22k"}, {"TOL", "1%"}});
  Tower* u1 = Placed("U1", {{"VALUE", "10k"}, {"TOL", "1%"}, {"NOTE", "hand made"}});
  Tower* u2 = Placed("U2", {{"VALUE", "10k"}});  // not in the netlist
  Tower* bare = Placed(nullptr, {{"VALUE", "10k"}});
  // TOL's value record is marked: an equal value is left as it is.
  constexpr std::uint16_t kMark = 0x1000;
  // The mark sits on the value record itself, so it would be lost if the update replaced that
  // record with a new one of the same text.
  ForTol(u1, [&](Entity* value) { value->flags |= kMark; });

  UpdateInstanceAttributesFromNetlist(design);
  // NOTE is emptied although it was typed by hand, because the component has no such field.
  // RefreshSymbolsFromNetlist, tested further down, keeps such a value instead.
  const std::vector<std::pair<std::string, std::string>> u1Values = {
      {"NOTE", ""}, {"TOL", "1%"}, {"VALUE", "22k"}};
  EXPECT_TRUE(Values(u1) == u1Values) << "the netlist's value, and an absent field read as empty";
  const std::vector<std::pair<std::string, std::string>> kept = {{"VALUE", "10k"}};
  EXPECT_TRUE(Values(u2) == kept);
  EXPECT_TRUE(Values(bare) == kept);
  // Starts false, so the test also fails when the TOL attribute has gone.
  bool same = false;
  ForTol(u1, [&](Entity* value) { same = (value->flags & kMark) != 0; });
  EXPECT_TRUE(same) << "an equal value is not rewritten";
}

TEST_F(NetlistFields, EachAttributeTakesItsFieldFromTheNewestComponentOfTheDesignator) {
  // Inserted first, so this is the older U1. Its TOL of 1% must not fill in for the newer
  // component's TOL, which has no value.
  Component("U1", {{"VALUE", "older"}, {"TOL", "1%"}});
  Component("U1", {{nullptr, "nameless"}, {"VALUE", "22k"}, {"TOL", nullptr}, {"VALUE", "second"}});
  Tower* u1 = Placed("U1", {{"VALUE", "10k"}, {"Designator", "x"}, {"DESIGNATOR", "x"}, {"TOL", "5%"}, {"PART", "p"}});
  UpdateInstanceAttributesFromNetlist(design);
  // Read against the newer U1: PART is absent and gives "", TOL has no value and gives "",
  // DESIGNATOR gives U1, Designator differs in case and gives "", and VALUE takes 22k, the first
  // of the two entries.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"PART", ""}, {"TOL", ""}, {"DESIGNATOR", "U1"}, {"Designator", ""}, {"VALUE", "22k"}};
  EXPECT_TRUE(Values(u1) == expected)
      << "the newest component, its first attribute of the exact name, an entry without a value read as empty";
}

TEST_F(NetlistFields, AnImportRefreshesValuesAndUserAttributesOfPlacedSymbols) {
  Component("U1", {{"VALUE", "22k"}, {"MAKER", "Acme"}});
  // On an import the attribute named Designator does take U1 despite its case, where the update in
  // the test above leaves it empty.
  Tower* u1 = Placed("U1", {{"VALUE", "10k"}, {"Designator", "old"}, {"NOTE", "hand made"}});
  Free(SetUserAttribute(u1, "STALE", "x"));
  // No shown attributes: its own attributes follow the netlist all the same.
  Tower* plain = Placed("U1", {});
  Free(SetUserAttribute(plain, "STALE", "x"));
  // No component is called U9, so neither its shown value nor its user attribute may change.
  Tower* gone = Placed("U9", {{"VALUE", "10k"}});
  Free(SetUserAttribute(gone, "STALE", "x"));

  RefreshSymbolsFromNetlist(design, nullptr);
  const std::vector<std::pair<std::string, std::string>> u1Values = {
      {"NOTE", "hand made"}, {"Designator", "U1"}, {"VALUE", "22k"}};
  EXPECT_TRUE(Values(u1) == u1Values) << "a name the component lacks keeps its value";
  // The component has no STALE, so after the import the name no longer reads as "x" but as the
  // name itself between question marks.
  EXPECT_EQ(User(u1, "STALE"), "??STALE??");
  EXPECT_EQ(User(u1, "MAKER"), "Acme");
  EXPECT_EQ(User(plain, "STALE"), "??STALE??");
  EXPECT_EQ(User(plain, "VALUE"), "22k");
  EXPECT_EQ(User(gone, "STALE"), "x");
  const std::vector<std::pair<std::string, std::string>> kept = {{"VALUE", "10k"}};
  EXPECT_TRUE(Values(gone) == kept);
}

// ---- The designator list ----------------------------------------------------------------

class DesignatorList : public NetlistFields {
 protected:
  void SetUp() override {
    NetlistFields::SetUp();
    dir = pl3test::MakeTempDir("designators");
    output = dir + "/list.txt";
  }
  static std::string Read(const std::string& path) {
    // Read as binary, so line ends are compared byte for byte. A file that doesn't exist reads as
    // an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The answer must be queued before the list is written, since the save dialog takes it while
  // WriteDesignatorList runs.
  void Write(const std::string& answer) {
    pl3::PushPathAnswer(pl3::ProgramPath(answer));
    WriteDesignatorList(design);
  }
  const pl3::ResponderRecord* SaveDialog() {
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      if (r.kind == pl3::ResponderKind::SaveFile) return &r;
    return nullptr;
  }
  std::string dir;
  std::string output;
};

TEST_F(DesignatorList, EveryComponentARowAndEveryAttributeAColumnInOrderOfFirstAppearance) {
  // The store yields the newest component first: U2 is made last.
  Component("U1", {{"VALUE", "10k"}, {"NAME", "R"}});
  // Gives the columns NAME, Value and NOTE. The attribute called DESIGNATOR adds none, the second
  // NAME is ignored in favour of "C", and VALUE from U1 becomes a column apart from Value. The
  // quote in 1"n is expected unchanged, not doubled.
  Component("U2", {{"NAME", "C"}, {"Value", "1\"n"}, {"DESIGNATOR", "x"}, {"NOTE", "a,b"}, {"NAME", "again"}});
  Write(output);
  EXPECT_EQ(Read(output),
            "\"DESIGNATOR\",\"NAME\",\"Value\",\"NOTE\",\"VALUE\"\n"
            "\"U2\",\"C\",\"1\"n\",\"a,b\",\"\"\n"
            "\"U1\",\"R\",\"\",\"\",\"10k\"\n");
}

TEST_F(DesignatorList, ComponentsWithoutAttributesGiveOneColumn) {
  Component("R1", {});
  Component("R2", {});
  Write(output);
  EXPECT_EQ(Read(output), "\"DESIGNATOR\"\n\"R2\"\n\"R1\"\n");
}

TEST_F(DesignatorList, TheDialogProposesTheDesignsNameAsATextFile) {
  // The slash, question mark and backslash are each expected as an underscore in the proposed
  // name, a_b_c_d.TXT.
  AddTextRecord(design, Type_FileName, "a/b?c\\d");
  Component("R1", {});
  DialogStartFolders().outputPath = "C:\\out";
  // The dialog is cancelled, so the test can look at what it proposed while no file is written.
  pl3::PushCancelAnswer();
  WriteDesignatorList(design);
  const pl3::ResponderRecord* dialog = SaveDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->caption, "Select Text Output File");
  EXPECT_EQ(dialog->text, "Text File (*.TXT)|*.TXT");
  EXPECT_EQ(dialog->initial, "C:\\out|a_b_c_d.TXT");
  EXPECT_EQ(SharedOpenFileName.lpstrDefExt, std::string("TXT"));
  EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(DesignatorList, WithoutANetlistNothingIsAsked) {
  // Both a design without components and a null design return before a dialog or a message box is
  // shown.
  WriteDesignatorList(design);
  WriteDesignatorList(nullptr);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(DesignatorList, AFileThatCannotBeMadeIsToldAndAnOldOneIsReplaced) {
  Component("R1", {});
  Write(dir + "/no such folder/list.txt");
  // The save dialog is the first record and the message box the second.
  ASSERT_EQ(pl3::ResponderRecords().size(), 2u);
  const pl3::ResponderRecord& told = pl3::ResponderRecords()[1];
  EXPECT_EQ(told.kind, pl3::ResponderKind::MessageBox);
  // Just the start of the message is compared. What follows the path is left open and printed on
  // failure.
  EXPECT_EQ(told.text.rfind("Unable to create " + pl3::DisplayPath(pl3::ProgramPath(dir + "/no such folder/list.txt")), 0),
            0u)
      << told.text;

  // The old text is longer than the new list, so bytes left behind by a write without truncation
  // would show in the comparison.
  pl3test::WriteFileBytes(output, "an older list that is longer than the new one\n");
  Write(output);
  EXPECT_EQ(Read(output), "\"DESIGNATOR\"\n\"R1\"\n");
}

}  // namespace
