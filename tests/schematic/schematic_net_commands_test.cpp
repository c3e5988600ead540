// Package checks of net building (global nets of package pins, unused
// instances) and the copy of a page.
#include "schematic/schematic_net_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "net_fixture.h"
#include "edit/saved_state.h"
#include "objects/info_boxes.h"
#include "platform/responder.h"
#include "schematic/package_records.h"
#include "schematic/schematic_window_seams.h"

namespace {

using nettest::Logged;
using nettest::NetFixture;
using nettest::Reported;

// Tests what net building checks about packages and what copying a page carries over. The set-up
// stores a global net list with VCC and GND; tests then add package instances that refer to a
// definition, and symbols that refer to an instance and perhaps to one of its gates. The checks
// answer by their return value, by lines in the report and by log entries, read through Reported()
// and Logged(). The copy tests compare the records under the new page with those under the old
// one, which has to stay as it was.
class PackageChecks : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    Tower* list = InsertEmptyEntity(schematic, Type_GlobalNetList);
    for (const char* name : {"VCC", "GND"}) {
      Tower* t = InsertEntity(list, static_cast<std::uint32_t>(std::strlen(name) + 1), Type_GlobalNetName, name);
      ReleaseTower(&t);
    }
    ReleaseTower(&list);
  }
  // A package definition with pins {number, global net or null}, and an
  // instance of it.
  Tower* PackageWithPins(const char* designator, const std::vector<std::pair<const char*, const char*>>& pins) {
    Tower* definition = Hold(InsertEmptyEntity(schematic, Type_PackageDefinition));
    for (const auto& [number, net] : pins) {
      Tower* pin = InsertEmptyEntity(definition, Type_PackagePin);
      Attribute(pin, LocatorKind_PinNumber, number, 0);
      // A null net leaves the attribute out altogether, a different case from a pin that names
      // "@NC".
      if (net) Attribute(pin, LocatorKind_GlobalNet, net, 0);
      ReleaseTower(&pin);
    }
    Tower* instance = Package(designator);
    const PackageDefinitionRefRecord ref{schematictest::Ref(definition)};
    Tower* r = InsertEntity(instance, sizeof ref, Type_PackageDefinitionRef, &ref);
    ReleaseTower(&r);
    return instance;
  }
  // Gives the symbol a gate of the instance.
  void UseGate(const Tower* symbol, const Tower* instance, const char* gate) {
    // The gate has to be stored before the symbol's record, which holds a reference to it. A gate
    // in use is thus two records, one under the instance and one under the symbol.
    Tower* g = InsertEntity(instance, static_cast<std::uint32_t>(std::strlen(gate) + 1), Type_GateInUse, gate);
    const SymbolGateRecord record{schematictest::Ref(g)};
    Tower* r = InsertEntity(symbol, sizeof record, Type_SymbolGateRecord, &record);
    ReleaseTower(&r);
    ReleaseTower(&g);
  }
};

TEST_F(PackageChecks, GlobalNetsOfPackagePins) {
  PackageWithPins("U1", {{"7", "VCC"}, {"14", "GND"}, {"3", nullptr}, {"9", "@NC"}});
  PackageWithPins("U2", {{"1", "VPP"}, {"2", "VCC"}});
  SchematicNetList list;
  // Not a real window, just a value that is not null; the lines meant for it are read back through
  // Reported().
  HWND report = reinterpret_cast<HWND>(0x10);
  // VPP fails the check, yet U2's pin 2 on VCC is still collected below: a missing net does not
  // stop the walk over the pins.
  EXPECT_EQ(CheckPackageGlobalNets(report, &list, schematic), 0);
  EXPECT_EQ(Reported(), std::vector<std::string>{
                            "Package U2 contains a global net VPP which is not defined in the global nets list."});
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].kind, 5u);
  EXPECT_EQ(Logged()[0].flags, 1u);
  // The log words this differently from the report line, with the names in quotes and "list of
  // global nets".
  EXPECT_EQ(Logged()[0].text, "Package \"U2\" contains a global net \"VPP\" which is not defined in list of global nets.");
  // The defined nets got their pins; "@NC" and the pin without a net none.
  SchematicNet* vcc = FindNetByName(&list, "VCC");
  SchematicNet* gnd = FindNetByName(&list, "GND");
  ASSERT_TRUE(vcc && gnd);
  std::vector<std::string> vccPins;
  for (const auto& m : vcc->members) vccPins.push_back(m.designator + "." + m.pin);
  // Sorted because the order of a net's members is not what is tested.
  std::sort(vccPins.begin(), vccPins.end());
  EXPECT_EQ(vccPins, (std::vector<std::string>{"U1.7", "U2.2"}));
  ASSERT_EQ(gnd->members.size(), 1u);
  EXPECT_EQ(gnd->members[0].pin, "14");
  EXPECT_EQ(FindNetByName(&list, "@NC"), nullptr);
  EXPECT_EQ(FindNetByName(&list, "VPP"), nullptr);
  FreeSchematicNetList(&list);
}

TEST_F(PackageChecks, EveryNetDefinedPasses) {
  PackageWithPins("U1", {{"7", "VCC"}, {"9", "@NC"}});
  SchematicNetList list;
  EXPECT_EQ(CheckPackageGlobalNets(nullptr, &list, schematic), 1);
  EXPECT_TRUE(Reported().empty());
  EXPECT_TRUE(Logged().empty());
  FreeSchematicNetList(&list);
}

TEST_F(PackageChecks, UnusedInstancesAreReportedAndCounted) {
  Tower* page = Page();
  Tower* used = PackageWithPins("U1", {});
  PackageWithPins("U2", {});
  Tower* symbol = Symbol(page, {}, used);
  UseGate(symbol, used, "A");
  // U1 has a symbol with a gate and does not count; U2 has neither, so the result is 1 with a
  // single log entry.
  EXPECT_EQ(ReportUnusedPackages(schematic), 1u);
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].text, "Package \"U2\" is unused.");
  EXPECT_EQ(Logged()[0].kind, 5u);
}

TEST_F(PackageChecks, InstanceUsedOnlyWhenASymbolLinksToIt) {
  Page();
  Tower* second = Page();
  Tower* u1 = PackageWithPins("U1", {});
  Tower* u2 = PackageWithPins("U2", {});
  // The first page is left empty, so the search must go on past a page without symbols. No gate is
  // taken here: the symbol's link to the instance is enough to make it used.
  Symbol(second, {}, u2);
  Symbol(second, {}, nullptr);
  EXPECT_EQ(IsPackageInstanceUsed(u1), 0);
  EXPECT_EQ(IsPackageInstanceUsed(u2), 1);
  EXPECT_EQ(IsPackageInstanceUsed(nullptr), 0);
}

TEST_F(PackageChecks, CopiedPageHoldsUnpackagedCopiesAndTheOriginalKeepsItsGate) {
  Tower* page = Page();
  Tower* u1 = PackageWithPins("U1", {});
  Tower* symbol = Symbol(page, {{0, 0, "5"}}, u1);
  UseGate(symbol, u1, "A");
  Segment(page, Type_Wire, 0, 0, 100, 0);
  // What a page the program shows holds beside its items: its window data,
  // its view box and its undo history.
  for (std::uint16_t own : {std::uint16_t{Type_DontReloadGroup}, std::uint16_t{Type_UndoHistory}}) {
    Tower* t = InsertEmptyEntity(page, own);
    ReleaseTower(&t);
  }
  const pl3::Box view{1, 2, 3, 4};
  Tower* box = InsertEntity(page, sizeof view, Type_PrintZone, &view);
  ReleaseTower(&box);
  // A marker of the last check's run over the page.
  Tower* marker = CreateInfoBox(page, "Orphan", 1);
  AddInfoBoxPoint(marker, 100, 0);
  ReleaseTower(&marker);
  Tower* copy = Page();
  pl3::ClearResponderRecords();
  ASSERT_EQ(CopyPageContents(copy, page), 1);
  // gtest evaluates the streamed message only when the check fails, and then there is a record 0
  // to read.
  EXPECT_TRUE(pl3::ResponderRecords().empty()) << "no box: " << pl3::ResponderRecords()[0].text;
  for (std::uint16_t own : {std::uint16_t{Type_DontReloadGroup}, std::uint16_t{Type_UndoHistory}, Type_PrintZone})
    EXPECT_EQ(schematictest::CountChildren(copy, own), 0) << own << " is the old page's own";
  EXPECT_EQ(schematictest::CountChildren(copy, Type_PageNumber), 1) << "the new page keeps only its own number";
  // The new page was made second and keeps 2; the source's own number must not come along.
  EXPECT_EQ(GetPageNumber(copy), 2u);
  EXPECT_EQ(schematictest::CountChildren(copy, Type_Wire), 1);
  EXPECT_EQ(schematictest::CountChildren(copy, Type_InfoBoxHier), 0) << "the check's marker is its run's";
  EXPECT_EQ(schematictest::CountChildren(page, Type_InfoBoxHier), 1) << "the page checked keeps it";
  Tower* copied = OpenChildTower(copy, Type_PlacedSchematicSymbol);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(IsSymbolPackaged(copied), 0);
  EXPECT_EQ(schematictest::CountChildren(copied, Type_SymbolGateRecord), 0);
  Tower* pin = OpenChildTower(copied, Type_PlacedSymbolPin);
  EXPECT_EQ(GetAttributeValue(pin, LocatorKind_PinNumber), nullptr) << "pin numbers go with the package";
  ReleaseTower(&pin);
  ReleaseTower(&copied);
  EXPECT_EQ(IsSymbolPackaged(symbol), 1);
  // The copy goes without its gate record but must not free the gate, which still belongs to the
  // original symbol.
  EXPECT_EQ(schematictest::CountChildren(u1, Type_GateInUse), 1) << "the original's gate stays in use";
  // A null source page is refused with 0.
  EXPECT_EQ(CopyPageContents(copy, nullptr), 0);
}

// The id of the first attribute of that kind under the owner, and the id
// its first locator of the kind shows; 0 when there is none.
std::uint32_t AttributeIdOf(const Tower* owner, std::uint32_t kind) {
  // 0 stands for no match, so an id looked up this way must not be 0 itself; the tests use 7 and
  // 9.
  std::uint32_t id = 0;
  Tower* a = GetChildTower(owner, Type_Attribute);
  while (a && FindNextEntity(a)) {
    const auto* p = reinterpret_cast<const AttributePayload*>(TowerPayload(a));
    if (p->kind == kind) {
      // The id is copied out before the tower is released, as the payload is reached through it.
      id = p->id;
      break;
    }
  }
  ReleaseTower(&a);
  return id;
}
std::uint32_t LocatorIdOf(const Tower* owner, std::uint16_t kind) {
  std::uint32_t id = 0;
  Tower* l = GetChildTower(owner, Type_AttributeLocator);
  while (l && FindNextEntity(l)) {
    const auto* p = reinterpret_cast<const LocatorPayload*>(TowerPayload(l));
    if (p->kind == kind) {
      id = p->attributeId;
      break;
    }
  }
  ReleaseTower(&l);
  return id;
}

// A copied page's attributes take fresh ids, unique in the schematic, and
// each copied locator shows its own copy's attribute; the original page
// keeps its ids.
TEST_F(PackageChecks, CopiedPageTakesFreshAttributeIds) {
  Tower* page = Page();
  Tower* symbol = Symbol(page, {}, nullptr);
  Attribute(symbol, LocatorKind_Value, "10k", 7);
  Locator(symbol, LocatorKind_Value, 0, 0, 7);
  Attribute(page, LocatorKind_NetName, "CLK", 9);
  Locator(page, LocatorKind_NetName, 50, 0, 9);
  // Ids 7 and 9 are taken, so the counter stands at 9 and ids given to the copy must lie above it.
  // The temporary array lives until the end of this statement, long enough for the call to read
  // it.
  Tower* counter = InsertEntity(schematic, sizeof(std::uint32_t), Type_AttributeIdHWM, std::array<std::uint32_t, 1>{9}.data());
  ReleaseTower(&counter);
  Tower* copy = Page();
  ASSERT_EQ(CopyPageContents(copy, page), 1);
  Tower* copied = OpenChildTower(copy, Type_PlacedSchematicSymbol);
  ASSERT_NE(copied, nullptr);
  const std::uint32_t value = AttributeIdOf(copied, LocatorKind_Value);
  const std::uint32_t net = AttributeIdOf(copy, LocatorKind_NetName);
  EXPECT_GT(value, 9u);
  EXPECT_GT(net, 9u);
  // The value and the net name are separate attributes, so they must not share a fresh id.
  EXPECT_NE(value, net);
  EXPECT_EQ(LocatorIdOf(copied, LocatorKind_Value), value) << "the copy's locator shows the copy's value";
  EXPECT_EQ(LocatorIdOf(copy, LocatorKind_NetName), net);
  EXPECT_STREQ(GetAttributeValue(copied, LocatorKind_Value), "10k");
  ReleaseTower(&copied);
  // Had the copy renumbered the source's records in place, 7 and 9 would be gone here.
  EXPECT_EQ(AttributeIdOf(symbol, LocatorKind_Value), 7u);
  EXPECT_EQ(LocatorIdOf(symbol, LocatorKind_Value), 7u);
  EXPECT_EQ(AttributeIdOf(page, LocatorKind_NetName), 9u);
  EXPECT_EQ(LocatorIdOf(page, LocatorKind_NetName), 9u);
}

}  // namespace
