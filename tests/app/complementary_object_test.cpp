// Find Complimentary Object from what the probe picked: a schematic symbol
// to its placed part, a placed pad to its schematic pin, and the beeps and
// messages where there is no counterpart. The probe itself is the test's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/console_action_seams.h"
#include "app/find_component.h"
#include "objects/item_helper_seams.h"
#include "objects/payload_access.h"
#include "platform/controls.h"
#include "platform/responder.h"
#include "tests/app/find_component_fixture.h"

namespace {
std::vector<std::int32_t> gShownPages;
Tower* gPicked = nullptr;  // what the probe hands over (a copy each time)
int gPicks = 0;
}  // namespace

int ShowSchematicPage(CurrentWindowData*, std::int32_t page) {
  gShownPages.push_back(page);
  return 1;
}
Tower* PickProbeCandidate(HWND, pl3::Point) {
  ++gPicks;
  return gPicked ? DuplicateTower(gPicked) : nullptr;
}

namespace {

using namespace findtest;

std::vector<std::string> BoxTexts() {
  std::vector<std::string> texts;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    if (r.kind == pl3::ResponderKind::MessageBox) texts.push_back(r.caption + ": " + r.text);
  return texts;
}

class Complementary : public FindFixture {
 protected:
  void SetUp() override {
    FindFixture::SetUp();
    gShownPages.clear();
    gPicked = nullptr;
    gPicks = 0;
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    gPicked = nullptr;
    FindFixture::TearDown();
  }
  int Probe() { return FindComplementaryObject(view, 0, 0); }
  Tower* RecordOf(const Tower* symbol) { return Own(NewestChildTower(symbol, Type_SchematicSymbol)); }

  // A board inside the schematic's tree (so that the Schematic lies on its
  // path) with one placed part whose pad 7 is named `padName`.
  Tower* BoardPad(const char* designator, const char* padName) {
    Tower* inner = Own(InsertEntity(schematic, 0, Type_PCB, nullptr));
    window->editorKind = kEditorPcb;
    window->design = inner;
    Tower* symbolDef = Own(InsertEntity(inner, 8, Type_SymbolDefinition, std::vector<std::uint8_t>(8).data()));
    Tower* pad = Own(InsertEmptyEntity(symbolDef, Type_PadStackInstanceHier));
    std::uint8_t info[36] = {};
    info[4] = 7;  // the pad's xref
    Put(pad, Type_PadStackInfo, info);
    if (padName) {
      Tower* labels = InsertEmptyEntity(pad, Type_LabelHier);
      std::vector<std::uint8_t> label(56 + std::strlen(padName) + 1, 0);
      std::memcpy(label.data() + 56, padName, std::strlen(padName));
      Tower* l = InsertEntity(labels, static_cast<std::uint32_t>(label.size()), Type_Label, label.data());
      ReleaseTower(&l);
      ReleaseTower(&labels);
    }
    Tower* instance = Own(InsertEntity(inner, 4, Type_SymbolInstance, "\0\0\0"));
    const std::uint32_t symbolInfo[2] = {0, RefOf(symbolDef)};
    Put(instance, Type_SymbolInstanceInfo, symbolInfo);
    if (designator) {
      Tower* group = InsertEmptyEntity(instance, Type_Designator);
      PutText(group, Type_DesignatorString, designator);
      ReleaseTower(&group);
    }
    std::vector<std::uint8_t> placedPad(276, 0);
    placedPad[4] = 7;
    return Own(InsertEntity(instance, static_cast<std::uint32_t>(placedPad.size()), Type_PadStackInstanceInfo,
                            placedPad.data()));
  }
};

TEST_F(Complementary, ASchematicSymbolShowsThePlacedPartOfItsPackage) {
  MakeSchematic(1);
  Tower* symbol = SchematicSymbol(1, "U1", 0, 0);
  Package(symbol, {"R5", "r7"});  // the last name in tower order (the oldest) counts
  gPicked = RecordOf(symbol);
  MakeBoard();
  Place("R7", 2'000'000, 2'000'000);
  Place("R5", 6'000'000, 3'000'000);
  EXPECT_EQ(Probe(), 1);
  ExpectCentredOn({6'000'000, 3'000'000});
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Complementary, APackageNotPlacedIsToldInCapitals) {
  MakeSchematic(1);
  Tower* symbol = SchematicSymbol(1, "U1", 0, 0);
  Package(symbol, {"r9"});
  gPicked = RecordOf(symbol);
  MakeBoard();
  Place("R5", 2'000'000, 2'000'000);
  EXPECT_EQ(Probe(), 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Find Component: There is no component placed with designator R9"});
  EXPECT_EQ(window->Cursor.x, 0);
}

// Without a package, or a package without a Designator Name, there is no
// designator to search for: nothing is searched, shown or told.
TEST_F(Complementary, ASymbolWithoutAPackageDesignatorOnlyBeeps) {
  MakeSchematic(1);
  Tower* unpackaged = SchematicSymbol(1, "U1", 0, 0);
  Tower* unnamed = SchematicSymbol(1, "U2", 0, 0);
  Package(unnamed, {});
  Tower* valueless = SchematicSymbol(1, "U3", 0, 0);
  Package(valueless, {nullptr});
  MakeBoard();
  Place("", 2'000'000, 2'000'000);  // a part whose designator is empty
  for (const Tower* symbol : {unpackaged, unnamed, valueless}) {
    gPicked = RecordOf(symbol);
    EXPECT_EQ(Probe(), 0);
  }
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(window->Cursor.x, 0);
}

TEST_F(Complementary, NothingUnderTheCursorOrAnotherKindShowsNothing) {
  MakeSchematic(1);
  EXPECT_EQ(Probe(), 0);
  gPicked = Own(InsertEntity(pages[0], 4, Type_Wire, "\0\0\0"));
  EXPECT_EQ(Probe(), 0);
  EXPECT_EQ(gPicks, 2);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Complementary, APadShowsItsPinOnThePageOfItsPackagedSymbol) {
  MakeSchematic(3);
  Tower* definitionPin = DefinitionPin(10'000, -20'000);
  Tower* other = SchematicSymbol(1, "U4", 1'000'000, 1'000'000);  // packaged as U4, without the pin
  Package(other, {"U4"});
  PlacedPin(other, definitionPin, "B1");
  Tower* symbol = SchematicSymbol(2, "X", 7'000'000, 4'000'000);
  Package(symbol, {"u4"});
  PlacedPin(symbol, definitionPin, "a1");
  gPicked = BoardPad("U4", "A1");
  EXPECT_EQ(Probe(), 1);
  EXPECT_EQ(gShownPages, std::vector<std::int32_t>{2});
  ExpectCentredOn({7'010'000, 3'980'000});
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Complementary, APadWithoutAPackagedPinFallsBackToTheSymbolOfItsDesignator) {
  MakeSchematic(2);
  Tower* definitionPin = DefinitionPin(0, 0);
  Tower* symbol = SchematicSymbol(2, "U4", 3'000'000, 3'000'000);  // not packaged
  PlacedPin(symbol, definitionPin, "A1");
  gPicked = BoardPad("U4", "A1");
  EXPECT_EQ(Probe(), 1);
  ExpectCentredOn({3'000'000, 3'000'000});
  gPicked = BoardPad("U5", "A1");
  EXPECT_EQ(Probe(), 0);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"Find Component: There is no component placed with designator U5 with pin A1"});
}

TEST_F(Complementary, APadWithoutANameOrADesignatorOnlyBeeps) {
  MakeSchematic(1);
  Tower* definitionPin = DefinitionPin(0, 0);
  PlacedPin(SchematicSymbol(1, "U4", 3'000'000, 3'000'000), definitionPin, "A1");
  gPicked = BoardPad("U4", nullptr);
  EXPECT_EQ(Probe(), 0);
  gPicked = BoardPad(nullptr, "A1");
  EXPECT_EQ(Probe(), 0);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_TRUE(gShownPages.empty());
}

}  // namespace
