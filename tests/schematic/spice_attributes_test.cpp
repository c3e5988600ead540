// The SPICE attribute descriptions read from "spiceattributes.xml", and the
// SPICE dialogs driven as a user would: "Configure Spice", "Edit Spice
// Attributes" with its chosen branches, "Edit Spice Information" with its
// gate editor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../store/tower_test_support.h"
#include "app/cell_box_seams.h"
#include "objects/payload_access.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "schematic/new_schematic.h"
#include "schematic/package_records.h"
#include "schematic/spice_attributes.h"
#include "schematic/spice_dialogs.h"
#include "schematic_fixture_records.h"
#include "schematic_test_support.h"
#include "store/tower.h"
#include "ui/cell_box.h"

namespace {

// Feeds SPICE attribute descriptions to the parser and plays a user in the SPICE dialogs. The
// parser tests pass this text, or small odd ones, and walk the linked lists that come back. The
// dialog tests parse it into the global SpiceAttributeTypes, build a small schematic, install a
// hook that acts inside the dialog, run the dialog's entry function and read the stored records
// back. The hooks capture nothing, so what they see leaves them through static variables. The text
// mixes usable options with an unknown option type and elements of other names, which must drop
// out.
const char kDescriptions[] = R"(<?xml version="1.0"?>
<spiceattributes>
  <type name="resistor" displayname="Resistor" generator="R">
    <option name="value" type="string" default="1k"/>
    <option name="material" type="list" default="film">
      <option name="carbon" type="listoption" generator="RC">
        <option name="grade" type="list">
          <option name="x" type="listoption">
            <option name="tolerance" type="string" default="5%"/>
          </option>
          <option name="y" type="listoption"/>
        </option>
      </option>
      <option name="film" type="listoption">
        <option name="tempco" type="string" default="50"/>
      </option>
    </option>
    <option name="odd" type="number" default="9">
      <option name="hidden" type="string"/>
    </option>
    <note name="skipped" type="string"/>
    <option name="comment" type="string"/>
  </type>
  <other name="ignored"/>
  <type name="capacitor" displayname="Capacitor">
    <option name="value" type="string" default="1u"/>
  </type>
</spiceattributes>
)";

// The length is passed along, so the parser gets the text without its terminator. A list that
// comes back belongs to the caller, who ends it with FreeSpiceAttributeTypes.
SpiceAttributeType* Parse(const std::string& text) { return ParseSpiceAttributes(text.data(), text.size()); }

// Follows the sibling links only, not the children. A null name is written as "(null)" because
// building a std::string from a null pointer is undefined.
std::vector<std::string> Names(const SpiceOption* o) {
  std::vector<std::string> out;
  for (; o; o = o->next) out.push_back(o->name ? o->name : "(null)");
  return out;
}

// Looks among the siblings of one level, case counting, and passes over options without a name.
// Null means that no sibling has the name.
const SpiceOption* Named(const SpiceOption* o, const char* name) {
  for (; o; o = o->next)
    if (o->name && std::strcmp(o->name, name) == 0) return o;
  return nullptr;
}

// Counts levels, 0 for an empty list. For the resistor above: material 1, carbon 2, grade 3, x 4,
// tolerance 5. It recurses once per level, so it relies on the parser's bound to keep the tree
// shallow.
int Depth(const SpiceOption* o) {
  int deepest = 0;
  for (; o; o = o->next) deepest = std::max(deepest, 1 + Depth(o->children));
  return deepest;
}

TEST(SpiceAttributeFile, TypesRunAgainstTheFileOptionsWithIt) {
  SpiceAttributeType* types = Parse(kDescriptions);
  ASSERT_NE(types, nullptr);
  ASSERT_NE(types->next, nullptr);
  // The capacitor comes last in the text but first in the list, while the options further down
  // keep the order of the text.
  EXPECT_STREQ(types->name, "capacitor");
  EXPECT_STREQ(types->next->name, "resistor");
  EXPECT_EQ(types->next->next, nullptr) << "only \"type\" elements make types";
  const SpiceAttributeType* resistor = types->next;
  EXPECT_STREQ(resistor->displayName, "Resistor");
  EXPECT_STREQ(resistor->generator, "R");
  EXPECT_STREQ(resistor->rootKey, "resistor");
  // The unknown type goes with its child; the "note" element is no option.
  EXPECT_EQ(Names(resistor->options), (std::vector<std::string>{"value", "material", "comment"}));
  const SpiceOption* material = Named(resistor->options, "material");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->kind, kSpiceOptionList);
  // A list's value starts as its default, and both name the entry "film", not its position.
  EXPECT_STREQ(material->value, "film");
  EXPECT_STREQ(material->defaultValue, "film");
  EXPECT_EQ(Named(resistor->options, "comment")->value, nullptr) << "no default gives no value";
  EXPECT_EQ(material->next->previous, material);
  EXPECT_EQ(Names(material->children), (std::vector<std::string>{"carbon", "film"}));
  const SpiceOption* carbon = material->children;
  EXPECT_EQ(carbon->kind, kSpiceOptionListEntry);
  // A key is the type's root key, then "_" and the name of each list entry on the way down. The
  // lists themselves add nothing: x lies under "grade", yet its key is resistor_carbon_x.
  EXPECT_STREQ(carbon->key, "resistor_carbon");
  EXPECT_STREQ(carbon->generator, "RC");
  const SpiceOption* x = carbon->children->children;
  ASSERT_NE(x, nullptr);
  EXPECT_STREQ(x->key, "resistor_carbon_x");
  EXPECT_STREQ(x->children->value, "5%");
  EXPECT_STREQ(material->children->next->key, "resistor_film");
  // Frees the whole chain from its head. The pointers taken above (resistor, material, carbon, x)
  // point into it and must not be used after this.
  FreeSpiceAttributeTypes(types);
}

TEST(SpiceAttributeFile, ReadsTheFileFromDisk) {
  const std::string path = testing::TempDir() + "spiceattributes.xml";
  // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before it is loaded.
  std::ofstream(path) << kDescriptions;
  SpiceAttributeType* types = LoadSpiceAttributes(path.c_str());
  ASSERT_NE(types, nullptr);
  EXPECT_STREQ(types->name, "capacitor");
  FreeSpiceAttributeTypes(types);
  std::remove(path.c_str());
  EXPECT_EQ(LoadSpiceAttributes(path.c_str()), nullptr) << "a missing file is an empty list";
  EXPECT_EQ(LoadSpiceAttributes(nullptr), nullptr);
}

TEST(SpiceAttributeFile, BadTextGivesAnEmptyListSilently) {
  // Messages left by an earlier test would otherwise count against the check at the end that
  // nothing was reported.
  pl3::ClearResponderRecords();
  const char* const cases[] = {
      "<other><type name=\"r\"/></other>",            // another root
      "<spiceattributes><type name=\"r\">",           // cut short
      "not xml at all",                               //
      "",                                             //
      "<SpiceAttributes><type name=\"r\"/></SpiceAttributes>",  // the root's case counts
  };
  for (const char* text : cases) EXPECT_EQ(Parse(text), nullptr) << text;
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST(SpiceAttributeFile, MissingNamesAndDuplicateKeysAreKept) {
  SpiceAttributeType* types = Parse(
      "<spiceattributes><type><option type=\"list\"><option type=\"listoption\"/>"
      "<option name=\"a\" type=\"listoption\"/><option name=\"a\" type=\"listoption\"/></option></type>"
      "<type name=\"d\"/><type name=\"d\"/></spiceattributes>");
  ASSERT_NE(types, nullptr);
  // The types come out in reverse, so the two "d" types stand first and the nameless one, first in
  // the text, is third.
  const SpiceAttributeType* nameless = types->next->next;
  ASSERT_NE(nameless, nullptr);
  EXPECT_EQ(nameless->name, nullptr);
  EXPECT_STREQ(nameless->rootKey, "");
  const SpiceOption* entries = nameless->options->children;
  // An empty root key, the "_" and an empty entry name leave just "_". The two entries named "a"
  // then share the key "_a", and neither is dropped.
  EXPECT_STREQ(entries->key, "_");
  EXPECT_STREQ(entries->next->key, "_a");
  EXPECT_STREQ(entries->next->next->key, "_a");
  EXPECT_EQ(FindSpiceAttributeType(types, "D"), types) << "names compare without case; the first found wins";
  FreeSpiceAttributeTypes(types);
}

TEST(SpiceAttributeFile, DeepNestingIsCutAtTheBound) {
  std::string text = "<spiceattributes><type name=\"r\">";
  const int levels = 20000;
  // Each round opens a list and an entry inside it, so 20000 rounds nest 40000 options. The parser
  // has to accept the text and keep only the upper levels.
  for (int i = 0; i < levels; ++i) text += "<option name=\"l\" type=\"list\"><option name=\"e\" type=\"listoption\">";
  for (int i = 0; i < levels; ++i) text += "</option></option>";
  text += "</type></spiceattributes>";
  SpiceAttributeType* types = Parse(text);
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(Depth(types->options), kMaxSpiceOptionDepth);
  FreeSpiceAttributeTypes(types);
}

// ---- Dialogs ------------------------------------------------------------------------------

std::vector<std::string> ChildTexts(const Tower* parent, std::uint16_t code) {
  std::vector<std::string> out;
  // The loop calls FindNextEntity before it reads anything, so the tower starts out ahead of the
  // first child. The walk meets the latest child first, and putting each text in at the front
  // restores the stored order.
  Tower* t = parent ? GetChildTower(parent, code) : nullptr;
  while (t && FindNextEntity(t)) out.insert(out.begin(), EntityText(t));
  ReleaseTower(&t);
  return out;
}

int CountChildren(const Tower* parent, std::uint16_t code) {
  int n = 0;
  // A null parent counts as having no children, so the result is then 0.
  Tower* t = parent ? GetChildTower(parent, code) : nullptr;
  while (t && FindNextEntity(t)) ++n;
  ReleaseTower(&t);
  return n;
}

// The stored values of a set as "name=value", in stored order.
std::vector<std::string> StoredValues(const Tower* set) {
  std::vector<std::string> out;
  Tower* t = set ? GetChildTower(set, Type_SpiceValue) : nullptr;
  while (t && FindNextEntity(t))
    out.insert(out.begin(), ReadChildText(t, Type_SpiceValueName) + "=" + ReadChildText(t, Type_SpiceValueText));
  ReleaseTower(&t);
  return out;
}

// One grid line: column 0 is the name, column 1 the value. The defaulted comparison lets a test
// compare a whole grid in one expectation.
struct Row {
  std::string name, value;
  bool operator==(const Row&) const = default;
};
std::vector<Row> GridRows(HWND dialog) {
  HWND grid = GetDlgItem(dialog, kSpiceGrid);
  std::vector<Row> rows;
  // The row count sits above the low 16 bits: a size of 0x00040002 gives 4 rows.
  const int n = static_cast<int>(CellBoxGetSize(grid) >> 16);
  for (int r = 0; r < n; ++r) rows.push_back({CellBoxGetCellText(grid, 0, r), CellBoxGetCellText(grid, 1, r)});
  return rows;
}

// The place is looked up anew for each choice because a choice changes the rows: once material is
// "carbon", row 2 holds "grade" where "tempco" stood. Returns -1 when no row has the name.
int RowNamed(HWND dialog, const char* name) {
  const std::vector<Row> rows = GridRows(dialog);
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (rows[r].name == name) return static_cast<int>(r);
  return -1;
}

// What a user's choice in a value cell does: the text changes, the dialog hears 20003.
void ChooseValue(HWND dialog, const char* name, const char* text) {
  const int row = RowNamed(dialog, name);
  // A failed ASSERT leaves only this helper. The hook that called it goes on, so it still reaches
  // its closing button and the dialog ends.
  ASSERT_GE(row, 0) << name;
  HWND grid = GetDlgItem(dialog, kSpiceGrid);
  CellBoxSetCellText(grid, 1, row, text);
  NMCELLBOX note{{grid, static_cast<UINT_PTR>(kSpiceGrid), kCellChanged}, 1, row};
  // SendMessage returns only after the dialog has handled the note, so the caller can read the
  // rebuilt rows on its next line.
  SendMessageA(dialog, WM_NOTIFY, kSpiceGrid, reinterpret_cast<LPARAM>(&note));
}

// Builds a schematic with a package, an instance "R1" that refers to it, a gate "A" in use on that
// instance and a symbol that refers to the gate. From the symbol the dialogs can thus reach the
// gate's name, and through the instance the package's SPICE gates. The package starts without
// SPICE information; a test adds it with Gates. The four towers stay open for the whole test and
// are released in TearDown.
class SpiceDialogs : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    RegisterCellBoxClass(nullptr);
    SpiceAttributeTypes = Parse(kDescriptions);
    schematic = CreateSchematicRecord(nullptr);
    package = InsertEntity(schematic, 4, Type_PackageDefinition, "PKG");
    // The size counts the terminator: "R1" takes 3 bytes, as "PKG" takes 4 and "A" takes 2.
    instance = InsertEntity(schematic, 3, Type_PackageInstance, "R1");
    const PackageDefinitionRefRecord link{NodeRefOf(TowerEntity(package))};
    schematictest::AddRecord(instance, Type_PackageDefinitionRef, link);
    Tower* gate = InsertEntity(instance, 2, Type_GateInUse, "A");
    symbol = InsertEmptyEntity(schematic, 30);
    const SymbolGateRecord gateLink{NodeRefOf(TowerEntity(gate))};
    schematictest::AddRecord(symbol, Type_SymbolGateRecord, gateLink);
    // Only the handle is given up. The gate stays in the schematic, where the symbol's record
    // refers to it.
    ReleaseTower(&gate);
    // Comes last, so that nothing reported while the schematic is built counts in a test.
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    FreeSpiceAttributeTypes(SpiceAttributeTypes);
    // The global must not keep pointing at the freed list.
    SpiceAttributeTypes = nullptr;
    ReleaseTower(&symbol);
    ReleaseTower(&instance);
    ReleaseTower(&package);
    // The handles on entities inside the schematic are released first, then the schematic is
    // deleted with its contents, and its own handle goes last.
    DeleteEntity(schematic);
    ReleaseTower(&schematic);
  }
  // The package's SPICE information: one gate per {name, type}.
  void Gates(std::vector<std::pair<const char*, const char*>> gates) {
    std::vector<SpiceGateRecord> records;
    for (auto [name, type] : gates) {
      // Value-initialised, so the fields a test does not name are empty strings.
      SpiceGateRecord r{};
      r[kSpiceGateName] = name;
      r[kSpiceComponentType] = type;
      records.push_back(r);
    }
    WriteSpiceGates(package, records);
  }
  // Returns a tower standing on the matching set, which the caller must release. When the walk
  // ends without a match the tower is released here and null is returned.
  Tower* Set(const char* gate) {
    Tower* t = GetChildTower(instance, Type_SpiceSet);
    while (t && FindNextEntity(t))
      if (ReadChildText(t, Type_SpiceSetGate) == gate) return t;
    ReleaseTower(&t);
    return nullptr;
  }
  Tower* schematic = nullptr;
  Tower* package = nullptr;
  Tower* instance = nullptr;
  Tower* symbol = nullptr;
};

TEST_F(SpiceDialogs, ConfigureSpiceShowsAndReplacesTheOneConfiguration) {
  // A hook is a lambda without captures, so it can reach only static variables. They outlive the
  // test, hence the clear on the next line.
  static std::vector<std::string> shown;
  shown.clear();
  const std::pair<const char*, const char*> entries[] = {{".tran 1u 1m", "v(2)"}, {"op", ""}};
  // Two rounds: the first finds both fields empty and types the first pair, the second must find
  // that pair shown and replaces it.
  for (auto [analysis, plot] : entries) {
    static const char* typedAnalysis;
    static const char* typedPlot;
    typedAnalysis = analysis;
    typedPlot = plot;
    pl3::SetDialogHook(kConfigureSpiceDialogId, [](HWND d) {
      char a[64] = {}, p[64] = {};
      GetDlgItemText(d, kSpiceAnalysisEdit, a, sizeof a);
      GetDlgItemText(d, kSpicePlotEdit, p, sizeof p);
      shown.push_back(std::string(a) + "|" + p);
      pl3::TypeDialogText(d, kSpiceAnalysisEdit, typedAnalysis);
      pl3::TypeDialogText(d, kSpicePlotEdit, typedPlot);
      pl3::ClickDialogButton(d, IDOK);
    });
    EXPECT_EQ(ConfigureSpice(nullptr, schematic), 1);
    // Still 1 after the second round: the configuration is replaced, not added to.
    EXPECT_EQ(CountChildren(schematic, Type_SpiceConfiguration), 1);
    Tower* c = OpenChildTower(schematic, Type_SpiceConfiguration);
    EXPECT_EQ(ChildTexts(c, Type_SpiceAnalysisOption), std::vector<std::string>{analysis});
    // In the second round the plot is empty, and it is still stored, as one child with an empty
    // text.
    EXPECT_EQ(ChildTexts(c, Type_SpicePlotOption), std::vector<std::string>{plot});
    ReleaseTower(&c);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"|", ".tran 1u 1m|v(2)"}));
  pl3::SetDialogHook(kConfigureSpiceDialogId, [](HWND d) {
    pl3::TypeDialogText(d, kSpiceAnalysisEdit, "lost");
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(ConfigureSpice(nullptr, schematic), 0);
  Tower* c = OpenChildTower(schematic, Type_SpiceConfiguration);
  EXPECT_EQ(ChildTexts(c, Type_SpiceAnalysisOption), std::vector<std::string>{"op"});
  ReleaseTower(&c);
}

TEST_F(SpiceDialogs, EditSpiceAttributesStoresTheChosenBranchAndItsKey) {
  // The gate in use is "A". It is second here, in lower case, with its type in upper case, so the
  // match has to pass over "B" and ignore case in both names.
  Gates({{"B", "capacitor"}, {"a", "RESISTOR"}});
  static std::vector<std::vector<Row>> seen;
  static bool applyAtStart;
  seen.clear();
  pl3::SetDialogHook(kSpiceAttributesDialogId, [](HWND d) {
    // Read before any choice is made: Apply starts disabled, and the check further down finds it
    // enabled after the choices.
    applyAtStart = IsWindowEnabled(GetDlgItem(d, kSpiceApply)) != FALSE;
    seen.push_back(GridRows(d));
    ChooseValue(d, "material", "carbon");
    seen.push_back(GridRows(d));
    ChooseValue(d, "grade", "x");
    seen.push_back(GridRows(d));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kSpiceApply)));
    ChooseValue(d, "value", "2k2");
    pl3::ClickDialogButton(d, kSpiceOk);
  });
  EXPECT_EQ(RunSymbolSpiceAttributes(nullptr, instance, symbol), 1);
  EXPECT_FALSE(applyAtStart);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], (std::vector<Row>{{"value", "1k"}, {"material", "film"}, {"tempco", "50"}, {"comment", ""}}));
  // The branch under "film" went and the one under "carbon" took its place in the middle of the
  // grid. "grade" has no default, so its value is empty.
  EXPECT_EQ(seen[1], (std::vector<Row>{{"value", "1k"}, {"material", "carbon"}, {"grade", ""}, {"comment", ""}}));
  EXPECT_EQ(seen[2],
            (std::vector<Row>{{"value", "1k"}, {"material", "carbon"}, {"grade", "x"}, {"tolerance", "5%"}, {"comment", ""}}));
  EXPECT_EQ(CountChildren(instance, Type_SpiceSet), 1);
  Tower* set = OpenChildTower(instance, Type_SpiceSet);
  EXPECT_EQ(ReadChildText(set, Type_SpiceSetGate), "A");
  // Only the rows of the chosen branch are stored, in grid order, so "tempco" is absent. A row
  // without a value is stored too, as an empty text.
  EXPECT_EQ(StoredValues(set), (std::vector<std::string>{"value=2k2", "material=carbon", "grade=x", "tolerance=5%", "comment="}));
  // The stored key is that of the deepest entry chosen: carbon gives resistor_carbon, then x under
  // it gives resistor_carbon_x.
  EXPECT_EQ(ChildTexts(set, Type_SpiceSetGenerator), std::vector<std::string>{"resistor_carbon_x"});
  ReleaseTower(&set);

  // Opened again: the stored values come back; a cancel keeps them.
  pl3::SetDialogHook(kSpiceAttributesDialogId, [](HWND d) {
    seen.push_back(GridRows(d));
    ChooseValue(d, "material", "film");
    pl3::ClickDialogButton(d, kSpiceCancel);
  });
  EXPECT_EQ(EditSymbolSpiceAttributes(nullptr, instance, symbol), 0);
  // The hook took these rows before it chose "film", so they show what was stored.
  EXPECT_EQ(seen.back(),
            (std::vector<Row>{{"value", "2k2"}, {"material", "carbon"}, {"grade", "x"}, {"tolerance", "5%"}, {"comment", ""}}));
  set = OpenChildTower(instance, Type_SpiceSet);
  EXPECT_EQ(ChildTexts(set, Type_SpiceSetGenerator), std::vector<std::string>{"resistor_carbon_x"});
  ReleaseTower(&set);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(SpiceDialogs, EditSpiceAttributesDoesNothingWithoutItsDescription) {
  static int opened;
  opened = 0;
  pl3::SetDialogHook(kSpiceAttributesDialogId, [](HWND d) {
    ++opened;
    pl3::ClickDialogButton(d, kSpiceOk);
  });
  // No 8000; the gate not in it; a type not described.
  EXPECT_EQ(RunSymbolSpiceAttributes(nullptr, instance, symbol), 0);
  Gates({{"B", "resistor"}});
  EXPECT_EQ(RunSymbolSpiceAttributes(nullptr, instance, symbol), 0);
  Gates({{"A", "diode"}});
  EXPECT_EQ(RunSymbolSpiceAttributes(nullptr, instance, symbol), 0);
  // Shows that the zeros above came from a refusal before the dialog opened, not from a dialog
  // that was cancelled.
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(CountChildren(instance, Type_SpiceSet), 0);
}

TEST_F(SpiceDialogs, SetsOfGatesThatNoLongerExistAreLeftAlone) {
  Gates({{"A", "capacitor"}});
  // "Z" matches no gate of the instance and comes first, so finding the set for "A" means passing
  // over it.
  for (const char* gate : {"Z", "A"}) {
    Tower* set = InsertEmptyEntity(instance, Type_SpiceSet);
    Tower* name = InsertEntity(set, static_cast<std::uint32_t>(std::strlen(gate) + 1), Type_SpiceSetGate, gate);
    ReleaseTower(&name);
    if (gate[0] == 'A') {
      Tower* value = InsertEmptyEntity(set, Type_SpiceValue);
      Tower* n = InsertEntity(value, 6, Type_SpiceValueName, "VALUE");
      Tower* v = InsertEntity(value, 4, Type_SpiceValueText, "10n");
      ReleaseTower(&n);
      ReleaseTower(&v);
      ReleaseTower(&value);
    }
    ReleaseTower(&set);
  }
  static std::vector<Row> seen;
  pl3::SetDialogHook(kSpiceAttributesDialogId, [](HWND d) {
    seen = GridRows(d);
    pl3::ClickDialogButton(d, kSpiceOk);
  });
  EXPECT_EQ(RunSymbolSpiceAttributes(nullptr, instance, symbol), 1);
  EXPECT_EQ(seen, (std::vector<Row>{{"value", "10n"}})) << "stored names compare without case";
  EXPECT_EQ(CountChildren(instance, Type_SpiceSet), 2);
  Tower* z = Set("Z");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(CountChildren(z, Type_SpiceValue), 0);
  ReleaseTower(&z);
  Tower* a = Set("A");
  // The stored name was "VALUE". OK writes it again in the spelling of the description, with the
  // old value kept.
  EXPECT_EQ(StoredValues(a), std::vector<std::string>{"value=10n"});
  // The capacitor has no list to choose from, so the key is the type's root key alone.
  EXPECT_EQ(ChildTexts(a, Type_SpiceSetGenerator), std::vector<std::string>{"capacitor"});
  ReleaseTower(&a);
}

TEST_F(SpiceDialogs, DeletingTheOnlyGateLeavesAnEmptyRecord) {
  Gates({{"A", "resistor"}});
  // The answers are used in the order pushed: the first Delete is refused, the second accepted.
  pl3::PushButtonAnswer(IDNO);
  pl3::PushButtonAnswer(IDYES);
  static int countAfterNo;
  pl3::SetDialogHook(kSpiceGateListDialogId, [](HWND d) {
    ASSERT_TRUE(pl3::PickDialogListViewItem(d, kSpiceGateList, 0));
    pl3::ClickDialogButton(d, kSpiceGateDelete);
    countAfterNo = static_cast<int>(SendDlgItemMessage(d, kSpiceGateList, LVM_GETITEMCOUNT, 0, 0));
    pl3::ClickDialogButton(d, kSpiceGateDelete);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(EditPackageSpiceGates(nullptr, package), 1);
  EXPECT_EQ(countAfterNo, 1);
  ASSERT_EQ(pl3::ResponderRecords().size(), 2u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Are you sure you want to remove this spice gate?");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Pelmora3");
  Tower* info = OpenChildTower(package, Type_PackageSpiceInfo);
  // The information record itself stays after its last gate is gone; only its list of gates is
  // empty.
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(CountChildren(info, Type_SpiceGate), 0);
  ReleaseTower(&info);
}

TEST_F(SpiceDialogs, NewAndEditWriteTheGateFieldsInRowOrder) {
  Gates({{"A", "resistor"}});
  static std::vector<std::string> typesOffered;
  static std::string shownGate;
  typesOffered.clear();
  // Serves both the New and the Edit run below. It notes what the dialog shows before it types
  // anything, so the second run reports the stored gate.
  pl3::SetDialogHook(kSpiceGateDialogId, [](HWND d) {
    char text[64] = {};
    GetDlgItemText(d, kSpiceGateNameEdit, text, sizeof text);
    shownGate = text;
    const LRESULT n = SendDlgItemMessage(d, kSpiceComponentTypeCombo, CB_GETCOUNT, 0, 0);
    typesOffered.clear();
    for (LRESULT i = 0; i < n; ++i) {
      char item[64] = {};
      SendDlgItemMessage(d, kSpiceComponentTypeCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
      typesOffered.push_back(item);
    }
    // The selected index is added after the names as text, so the last element is the selection
    // and not a type.
    typesOffered.push_back(std::to_string(SendDlgItemMessage(d, kSpiceComponentTypeCombo, CB_GETCURSEL, 0, 0)));
    pl3::TypeDialogText(d, kSpiceGateNameEdit, "B");
    HWND grid = GetDlgItem(d, kSpiceGrid);
    // The grid asks for the library before the name in both pairs, while the record keeps the name
    // first. Texts that all differ would show a mix-up in the check of gates[1].
    const char* values[] = {"1 2", "mlib", "mname", "slib", "sname"};
    for (int r = 0; r < 5; ++r) CellBoxSetCellText(grid, 1, r, values[r]);
    SendDlgItemMessage(d, kSpiceComponentTypeCombo, CB_SETCURSEL, 1, 0);
    pl3::ClickDialogButton(d, kSpiceOk);
  });
  pl3::SetDialogHook(kSpiceGateListDialogId, [](HWND d) {
    pl3::ClickDialogButton(d, kSpiceGateNew);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(EditPackageSpiceGates(nullptr, package), 1);
  EXPECT_EQ(shownGate, "");
  EXPECT_EQ(typesOffered, (std::vector<std::string>{"Capacitor", "Resistor", "0"}));
  std::vector<SpiceGateRecord> gates = ReadSpiceGates(package);
  ASSERT_EQ(gates.size(), 2u);
  EXPECT_EQ(gates[0][kSpiceGateName], "A");
  // The combo shows "Resistor", but the record gets the type's own name, "resistor".
  EXPECT_EQ(gates[1], (SpiceGateRecord{"B", "1 2", "mname", "mlib", "sname", "slib", "resistor", ""}));

  // Edit... on the second row: the record's type is selected; Cancel in the
  // list dialog writes nothing.
  pl3::SetDialogHook(kSpiceGateListDialogId, [](HWND d) {
    pl3::PickDialogListViewItem(d, kSpiceGateList, 1);
    pl3::ClickDialogButton(d, kSpiceGateEdit);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  // The gate dialog inside was closed with OK, yet the result is that of the list dialog, which
  // was cancelled.
  EXPECT_EQ(EditPackageSpiceGates(nullptr, package), 0);
  EXPECT_EQ(shownGate, "B");
  EXPECT_EQ(typesOffered.back(), "1");
  EXPECT_EQ(ReadSpiceGates(package)[1][kSpiceModelName], "mname");
}

}  // namespace
