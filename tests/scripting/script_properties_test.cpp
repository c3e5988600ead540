// getproperties and setproperties of graphics and packages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "objects/attribute_services.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "schematic/package_records.h"
#include "schematic/schematic_records.h"
#include "scripting/script_module.h"
#include "scripting/script_properties.h"
#include "tests/scripting/script_fixture.h"
#include "tests/store/tower_test_support.h"

namespace {

// Builds a small design in memory, runs Lua scripts against it, and checks what getproperties
// reports, what setproperties writes into the stored records and which error line a refused value
// leaves. A script test adds its graphics or packages first, then calls Run, then reads the
// printed lines through Texts or Lines, which pile up over the runs of one test. The later
// fixtures turn the window into a schematic page to test packages, and the dialog tests set a hook
// or queue an answer before Run, because dialogs are answered while the script is running. Type
// names and unit choice are also tested by direct calls.
class ScriptProperties : public scripttest::ScriptBoard {
 protected:
  // The properties of the design's only graphic, as "key=value" texts in
  // the order the script lists the keys.
  std::string PropertiesOfFirst(const std::string& keys) {
    // The count taken before the run lets the return line tell new output from old, so an earlier
    // case's text cannot pass as this one's.
    const std::size_t before = Lines().size();
    // tostring turns a missing property into "nil", so absence can be compared like a value. Each
    // pair ends in a space, which is why the expected texts do too.
    Run("local p = pl.allgraphics()():getproperties()\nlocal out = ''\n"
        "for _, k in ipairs({" + keys + "}) do out = out .. k .. '=' .. tostring(p[k]) .. ' ' end\nprint(out)");
    const std::vector<std::string> texts = Texts();
    return texts.size() > before ? texts.back() : "<no line>";
  }
  // Fetched again after each script run instead of being held, since it picks the newest
  // designator data child. The reference points into that child's payload and is not a copy.
  const DesignatorInfo& InfoOf(const Tower* symbol) {
    Tower* group = DesignatorOf(symbol);
    Tower* copy = Keep(NewestChildTower(group, Type_DesignatorData));
    return *reinterpret_cast<const DesignatorInfo*>(ChildPayloadOfAtLeast(copy, Type_DesignatorInfo, 20));
  }
};

TEST_F(ScriptProperties, SizesAreReportedInTheUnitTheyReadShortestIn) {
  struct Case {
    const char* what;
    std::function<void(ScriptProperties&)> add;
    const char* keys;
    const char* expected;
  };
  // Tracks and holes store half of the reported size, rectangles the full size: a track of 182880
  // reads as 10 thou, while 365760 is 10 thou as a length. The unit is shared by a record's sizes,
  // so the via's 365760 reads as copper diameter 20 in the same thou. An index past the list is
  // still reported, but its width and unit are nil.
  const Case cases[] = {
      {"fixed 10-thou track", [](ScriptProperties& t) { t.AddTrack(182880); }, "'type','width','sizeunits','sizetype'",
       "type=line width=10 sizeunits=thou sizetype=fixed "},
      {"fixed 1-mm track", [](ScriptProperties& t) { t.AddTrack(720000); }, "'width','sizeunits'",
       "width=1 sizeunits=mm "},
      {"indexed 0.25-mm track",
       [](ScriptProperties& t) { t.AddTrack(5, 1, t.AddLineSize(0.25, 2)); },
       "'width','sizeunits','sizetype','sizeindex'", "width=0.25 sizeunits=mm sizetype=indexed sizeindex=0 "},
      {"index past the list", [](ScriptProperties& t) { t.AddTrack(5, 1, 7); }, "'width','sizeunits','sizeindex'",
       "width=nil sizeunits=nil sizeindex=7 "},
      {"fixed 2 by 1 mm rectangle", [](ScriptProperties& t) { t.AddRectangle(2880000, 1440000); },
       "'type','width','length','sizeunits'", "type=rectangle width=2 length=1 sizeunits=mm "},
      {"via", [](ScriptProperties& t) { t.AddHole(182880, 365760, true); },
       "'type','holediameter','copperdiameter','sizeunits'",
       "type=via holediameter=10 copperdiameter=20 sizeunits=thou "},
      {"hole", [](ScriptProperties& t) { t.AddHole(720000, 365760, false); },
       "'type','holediameter','copperdiameter','sizeunits'",
       "type=hole holediameter=1 copperdiameter=nil sizeunits=mm "},
      {"thermal break", [](ScriptProperties& t) { t.AddTrack(182880, 2, 0, Type_ThermalBreak); }, "'type','layer'",
       "type=thermalbreak layer=Top Layer "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // PropertiesOfFirst reads only the first graphic, so the one from the previous case has to go
    // before the next is added.
    scripttest::ClearDesign(*this);
    c.add(*this);
    EXPECT_EQ(PropertiesOfFirst(c.keys), c.expected);
  }
}

TEST_F(ScriptProperties, AnIndexedRectangleTakesBothValuesOfItsEntryInTheEntrysUnit) {
  SizeEntry entry{};
  entry.flags = kSizeEntryOn;
  // Unit 2 is millimetres, in which 1440000 is one: the two values below read as 3 and 0.5.
  entry.unit = 2;
  entry.value1 = 3 * 1440000;
  entry.value2 = 1440000 / 2;
  (*block->sizeTable)[SizeKind_Rectangles].entries.push_back(entry);
  // The third argument marks the size as indexed and the fourth picks entry 0, so the rectangle's
  // own 10 by 10 must not show in the result.
  AddRectangle(10, 10, 1, 0);
  EXPECT_EQ(PropertiesOfFirst("'width','length','sizeunits'"), "width=3 length=0.5 sizeunits=mm ");
}

TEST_F(ScriptProperties, TypeTextsAndArcsOrPolygonsAsUnknown) {
  std::uint8_t hole[68] = {};
  EXPECT_STREQ(GraphicTypeName(Type_Hole, hole, sizeof hole), "hole");
  // A hole and a via share Type_Hole; the value at byte 49 of the payload tells them apart.
  // Type_Via itself reads as "unknown" below.
  hole[49] = 8;
  EXPECT_STREQ(GraphicTypeName(Type_Hole, hole, sizeof hole), "via");
  EXPECT_STREQ(GraphicTypeName(Type_Arc, nullptr, 0), "unknown");
  EXPECT_STREQ(GraphicTypeName(Type_Polygon, nullptr, 0), "unknown");
  EXPECT_STREQ(GraphicTypeName(Type_Via, nullptr, 0), "unknown");
  EXPECT_STREQ(GraphicTypeName(kTypeAttributeGroup, nullptr, 0), "attributelocator");
  EXPECT_STREQ(GraphicTypeName(30, nullptr, 0), "schematicsymbol");
  AddSymbol();
  // The script's print puts nothing between its arguments, so each pair comes out as
  // "type=symbol". Lua's pairs has no fixed order, hence the sort before comparing.
  Run("local s = pl.getsymbol('R1'):getproperties()\nfor k, v in pairs(s) do print(k, '=', v) end");
  std::vector<std::string> texts = Texts();
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"designator=R1", "type=symbol"}));
}

TEST_F(ScriptProperties, DesignatorsReportTheirTextLayerAndVisibility) {
  AddSymbol(true);
  // The iterator gives the symbol first and its designator second, so the first it() result is
  // thrown away.
  Run("local it = pl.allgraphics()\nit()\nlocal p = it():getproperties()\n"
      "print(p.type, ' ', p.string, ' ', p.layer, ' ', p.visible, ' ', p.surfacemount, ' ', p.size, ' ', p.sizeunits)");
  // On the other side the top silkscreen (0) reads as the bottom one (33).
  EXPECT_EQ(Texts(), (std::vector<std::string>{"designator R1 33 yes no 16 font"}));
}

TEST_F(ScriptProperties, SettingTheLayerOfADesignatorToAnInnerLayerRaisesTheMessage) {
  AddSymbol();
  // The size type change goes through without a line. The layer change then raises an error that
  // ends the script, so 'not here' is not printed and one line is left. The key is written 'Layer'
  // but matched as 'layer'.
  Run("local it = pl.allgraphics()\nit()\nlocal d = it()\n"
      "d:setproperties({sizetype = 'indexed'})\nd:setproperties({Layer = 'Inner Layer 3'})\nprint('not here')");
  const std::vector<scripttest::Line> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("incorrect 'layer' value for graphic type 'designator'"), std::string::npos)
      << lines[0].text;
  EXPECT_EQ(lines[0].flags, kScriptErrorLineFlags);
}

TEST_F(ScriptProperties, DesignatorsMoveToTheOtherSilkscreenAndHideOnNoInAnyCase) {
  Tower* symbol = AddSymbol();
  struct Step {
    const char* set;
    bool hidden;
  };
  // Only the whole word "no", in any case, hides the designator; "nope" shows it again. The steps
  // alternate, so each one has to change the state left by the one before.
  const Step steps[] = {{"visible = 'NO'", true}, {"visible = 'nope'", false}, {"VISIBLE = 'no'", true},
                        {"visible = 'yes'", false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.set);
    Run(std::string("local it = pl.allgraphics()\nit()\nit():setproperties({") + s.set + "})");
    EXPECT_EQ((InfoOf(symbol).display & kDesignatorHidden) != 0, s.hidden);
  }
  // The layer is found by its name without regard to case and stored as its number, 33.
  Run("local it = pl.allgraphics()\nit()\nit():setproperties({layer = 'bottom silkscreen'})");
  EXPECT_EQ(InfoOf(symbol).layer, 33);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ScriptProperties, ASizeIndexPastTheListChangesNothingAndRaisesNothing) {
  // Two entries give the valid indexes 0 and 1, so index 2 is the first one past the list.
  AddLineSize(10, 0);
  AddLineSize(20, 0);
  Tower* track = AddTrack(182880);
  // The pointer is taken once and read after later runs, so the checks rely on setproperties
  // writing into this same payload.
  const auto* line = reinterpret_cast<const LinePayload*>(TowerPayload(track));
  Run("pl.allgraphics()():setproperties({sizeindex = 2})\nprint('ok')");
  EXPECT_EQ(line->head.sizeIndex, 0u);
  // The fraction is cut off: 1.7 becomes 1. Rounding would give 2, which is past the list and
  // would leave the index at 0.
  Run("pl.allgraphics()():setproperties({sizeindex = 1.7})");
  EXPECT_EQ(line->head.sizeIndex, 1u);
  // The index waits: the record stays fixed until its size type changes.
  EXPECT_EQ(line->head.sizeFlags & 3, 2);
  Run("pl.allgraphics()():setproperties({sizetype = 'bogus'})");
  const std::vector<scripttest::Line> lines = Lines();
  // Two lines in all, "ok" and the size type error, show that both index changes raised nothing.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "ok");
  EXPECT_NE(lines[1].text.find("invalid 'sizetype' usage for graphic type 'line'"), std::string::npos);
}

TEST_F(ScriptProperties, TheFourMessagesNameTheGraphicsType) {
  AddTrack(1000);
  // A line has no font name or visibility, so those keys give the "usage" message. It does have a
  // layer, so there only the value is refused.
  const char* const sets[][2] = {
      {"fontname = 'Arial'", "invalid 'fontname' usage for graphic type 'line'"},
      {"layer = 'No Such Layer'", "incorrect 'layer' value for graphic type 'line'"},
      {"visible = 'no'", "invalid 'visible' usage for graphic type 'line'"},
  };
  for (const auto& s : sets) {
    Run(std::string("pl.allgraphics()():setproperties({") + s[0] + "})");
    ASSERT_FALSE(Lines().empty());
    EXPECT_NE(Lines().back().text.find(s[1]), std::string::npos) << Lines().back().text;
  }
}

TEST_F(ScriptProperties, TheBestUnitIsTheShortestTextTheEarlierUnitWinningATie) {
  struct Case {
    double length;
    double value;
    const char* unit;
  };
  // 360000 would be 0.25 mm or 0.025 cm, and the shorter text wins. Zero reads "0" in every unit,
  // so the tie goes to thou.
  const Case cases[] = {{365760, 10, "thou"}, {1440000, 1, "mm"},  {36576000, 1, "inch"},
                        {14400000, 1, "cm"},  {0, 0, "thou"},     {360000, 0.25, "mm"}};
  for (const Case& c : cases) {
    const BestLength best = FormatLengthBestUnit(c.length);
    EXPECT_DOUBLE_EQ(best.value, c.value) << c.length;
    EXPECT_STREQ(best.unit, c.unit) << c.length;
  }
}

// A schematic page window with one package instance U1 whose definition
// carries VALUE = 10k.
class ScriptPackages : public scripttest::ScriptBoard {
 protected:
  void SetUp() override {
    // The base fixture has to run first, since block is changed below.
    ScriptBoard::SetUp();
    schematic = Keep(towertest::NewTopLevelEntity(Type_Schematic));
    Tower* page = Keep(InsertEmptyEntity(schematic, Type_Page));
    // These two assignments make the window a schematic one showing the new page, which the
    // package functions work on.
    block->editorKind = kEditorSchematic;
    block->design = page;
    definition = Keep(InsertEmptyEntity(schematic, Type_PackageDefinition));
    Keep(SetUserAttribute(definition, "VALUE", "10k"));
    Keep(SetUserAttribute(definition, "footprint", "0805"));
  }
  Tower* AddInstance(const char* name) {
    Tower* instance = Keep(InsertEmptyEntity(schematic, Type_PackageInstance));
    // The instance holds a reference to the definition's node, through which the script sees the
    // definition's attributes. The definition must therefore exist before an instance is added.
    const PackageDefinitionRefRecord ref{NodeRefOf(TowerEntity(definition))};
    Keep(InsertEntity(instance, sizeof ref, Type_PackageDefinitionRef, &ref));
    Keep(InsertAttributeWithId(instance, kAttributeDesignatorName, name, 0, 0));
    return instance;
  }
  Tower* schematic = nullptr;
  Tower* definition = nullptr;
};

TEST_F(ScriptPackages, AnInstancesAttributeOverridesTheDefinitionsOfTheSameName) {
  Tower* u1 = AddInstance("U1");
  // The name differs from the definition's "VALUE" only in case, and still replaces it: the script
  // sees a single "Value" of 22k beside the inherited "Footprint".
  Keep(SetUserAttribute(u1, "value", "22k"));
  // An unknown designator gives no result at all instead of nil, so select counts 0.
  Run("local p = pl.getpackage('U1'):getproperties()\nprint(p.designator)\n"
      "for k, v in pairs(p.attributes) do print(k, '=', v) end\nprint(tostring(pl.getpackage('U1')))\n"
      "print(select('#', pl.getpackage('U7')))");
  std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 5u);
  // Only the two attribute lines are sorted, as pairs may give them in either order; the other
  // lines have fixed places. The size check above keeps these iterators in range.
  std::sort(texts.begin() + 1, texts.begin() + 3);
  EXPECT_EQ(texts, (std::vector<std::string>{"U1", "Footprint=0805", "Value=22k", "package", "0"}));
}

TEST_F(ScriptPackages, AllPackagesRunsInNaturalDesignatorOrderAndWritesAttributes) {
  // Added out of order on purpose: plain text order would give U1, U10, U2, while natural order
  // puts U2 before U10.
  AddInstance("U10");
  AddInstance("U2");
  Tower* u1 = AddInstance("U1");
  // The key "attributes" is accepted in capitals, and the unknown key "other" is passed over
  // without an error line.
  Run("for p in pl.allpackages() do print(p:getproperties().designator) end\n"
      "pl.getpackage('U1'):setproperties({ATTRIBUTES = {Tolerance = '5%'}, other = 1})");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"U1", "U2", "U10"}));
  char* written = GetUserAttributeText(u1, "Tolerance");
  EXPECT_STREQ(written, "5%");
  // The text is a heap buffer owned by the caller. EXPECT_STREQ does not leave the test on
  // failure, so it is freed either way.
  std::free(written);
}

TEST_F(ScriptPackages, APackageWithoutUserAttributesHasNone) {
  // Inserted by hand because AddInstance would link the definition and bring in its attributes.
  // With none, the property is nil, not an empty table.
  Tower* bare = Keep(InsertEmptyEntity(schematic, Type_PackageInstance));
  Keep(InsertAttributeWithId(bare, kAttributeDesignatorName, "J1", 0, 0));
  Run("local p = pl.getpackage('J1'):getproperties()\nprint(p.designator, ' ', tostring(p.attributes))");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"J1 nil"}));
}

}  // namespace

namespace {

class ScriptSchematicDialogs : public ScriptPackages {};
class ScriptBoardDialogs : public scripttest::ScriptBoard {};

// The texts of the dialog's "Available fields" list.
std::vector<std::string> AvailableBomFields(HWND dialog) {
  std::vector<std::string> out;
  const LRESULT n = SendDlgItemMessage(dialog, 3167, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char text[64] = {};
    SendDlgItemMessage(dialog, 3167, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out.emplace_back(text);
  }
  return out;
}

TEST_F(ScriptSchematicDialogs, BomFieldsComeBackFromTheDialogAsCapitalisedNamesByPosition) {
  Tower* set = Keep(InsertEmptyEntity(schematic, Type_BomFieldList));
  for (const auto& [position, name] : std::vector<std::pair<std::uint32_t, std::string>>{{0, "VALUE"}, {1, "foot"}}) {
    // A record is a four-byte position followed by the name and its ending zero, so "foot" takes 4
    // + 4 + 1 = 9 bytes.
    std::vector<std::uint8_t> record(4 + name.size() + 1);
    std::memcpy(record.data(), &position, 4);
    std::memcpy(record.data() + 4, name.c_str(), name.size() + 1);
    Keep(InsertEntity(set, static_cast<std::uint32_t>(record.size()), Type_BomField, record.data()));
  }
  int shown = 0;
  // The hook runs when the dialog appears and presses the button that ends it, so it must be set
  // before the script opens the dialog.
  pl3::SetDialogHook(1054, [&](HWND dialog) {
    ++shown;
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Run("local f = pl.getbomfields()\nprint(#f, ' ', f[1], ' ', f[2])");
  // This replaces the first hook, so shown stays at 1. Cancelling gives the script no value, not
  // an empty table.
  pl3::SetDialogHook(1054, [&](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  Run("print(select('#', pl.getbomfields()))");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"2 Value Foot", "0"}));
}

// Outside a schematic the dialog is still shown, with the two fixed fields,
// and the script gets nothing whichever way it ends.
TEST_F(ScriptBoardDialogs, BomFieldsOnABoardShowTheDialogAndGiveNothing) {
  // Being static, the list can be used in the hook without a capture.
  static std::vector<std::vector<std::string>> available;
  for (const int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    available.clear();
    pl3::SetDialogHook(1054, [button](HWND dialog) {
      // Read before ">>" is pressed, so the list is seen as the dialog first offers it.
      available.push_back(AvailableBomFields(dialog));
      if (button == IDOK) pl3::ClickDialogButton(dialog, 3171);  // ">>", so that Export ends the dialog
      pl3::ClickDialogButton(dialog, button);
    });
    Run("print(select('#', pl.getbomfields()))");
    EXPECT_EQ(available, (std::vector<std::vector<std::string>>{{"DESIGNATOR", "VALUE"}}));
  }
  EXPECT_EQ(Texts(), (std::vector<std::string>{"0", "0"}));
}

TEST_F(ScriptSchematicDialogs, BrowseForFileProposesASafeNameAndRemembersTheChoice) {
  const char name[] = "amp/v2?final";
  // The size includes the ending zero. The proposed name comes from this record, with "/" and "?"
  // each turned into "_".
  Keep(InsertEntity(schematic, sizeof name, Type_FileName, name));
  // Drops records from earlier use, so that the count of two below covers only this script's
  // dialogs.
  pl3::ClearResponderRecords();
  // Only one answer is queued: the first dialog takes it, and the second has none and gives the
  // script nothing.
  pl3::PushPathAnswer("C:\\boms\\out.csv");
  Run("local p = pl.browseforfile('Save BOM', 'Comma separated', 'csv')\n"
      "print(p.drive, '|', p.dir, '|', p.filename, '|', p.extension)\n"
      "print(select('#', pl.browseforfile('Again', 'Comma separated', 'csv')))");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"C:|\\boms\\|out|.csv", "0"}));
  const std::vector<pl3::ResponderRecord>& records = pl3::ResponderRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].caption, "Save BOM");
  // The filter is put together from the script's description and bare extension, "csv" becoming
  // "*.csv" in both halves.
  EXPECT_EQ(records[0].text, "Comma separated (*.csv)|*.csv");
  EXPECT_NE(records[0].initial.find("|amp_v2_final"), std::string::npos) << records[0].initial;
  // The second dialog starts where the first choice was made, with its name.
  EXPECT_EQ(records[1].initial, "C:\\boms\\|out");
}

}  // namespace
