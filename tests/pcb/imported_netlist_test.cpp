// The pads of a placed symbol take their nets from the imported netlist: by
// designator and pin name, the first sub net in store order, reports for
// broken records, and net ids from the window's counter.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/settings_block.h"
#include "edit/placing_seams.h"
#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/imported_netlist.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "tests/pcb/board_design_test.h"
#include "tests/pcb/netlist_records.h"
#include "tests/store/tower_test_support.h"

namespace {

using namespace netlisttest;
using PadMap = std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>>;

// ReleaseTower wants the address of a handle, which the result of a call does not have. Passing it
// by value here gives it one, so records that a test never touches again can be built and let go
// in one statement.
void Release(Tower* t) { ReleaseTower(&t); }

// Each test builds a small netlist and a placed instance in the base fixture's design, runs the
// mapping, then compares the pads and the exact list of reports. The fixture owns the settings
// block, while the global Settings merely points at it between SetUp and TearDown.
class ImportedNetlist : public pcbtest::BoardDesignTest {
 protected:
  void SetUp() override {
    BoardDesignTest::SetUp();
    // Internal reports are shown, so that the test sees each one.
    settings = std::make_unique<SettingsBlock>();
    settings->errorMask = 1;
    Settings = settings.get();
    // Reports() returns everything the responder has recorded, so anything left from before the
    // test would break the exact comparisons.
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    // The block itself is freed with the fixture object, after TearDown has run, so the global
    // must let go of it first or it would be left dangling.
    Settings = nullptr;
    BoardDesignTest::TearDown();
  }
  // The reports shown, as "caption: text".
  static std::vector<std::string> Reports() {
    std::vector<std::string> shown;
    for (const auto& r : pl3::ResponderRecords()) shown.push_back(r.caption + ": " + r.text);
    return shown;
  }
  // Reads the id from the first four bytes of the net's info record. A missing record, or one
  // shorter than eight bytes, gives 0, the same result as a stored id of 0.
  std::uint32_t NetIdOf(const Tower* net) {
    const std::uint8_t* info = ChildPayloadOfAtLeast(net, Type_NetInfo, 8);
    return info ? ReadU32(info, 0) : 0;
  }

  std::unique_ptr<SettingsBlock> settings;
};

// A PadMap goes from pad number to net id and node. Pad numbers follow the order of the
// definition's names, so the fourth name, a second "1", is pad 4 and must get {4, 2} just like pad
// 1.
TEST_F(ImportedNetlist, PadsTakeTheNetAndNodeOfTheirPinNamedSubNet) {
  Tower* definition = Keep(AddDefinition(design, {"1", "2", "3", "1"}));
  Tower* gnd = Keep(AddNet(design, "GND", 4));
  Release(AddSubNet(gnd, 2, "U1", "1"));
  Release(AddSubNet(gnd, 1, "R1", "1"));
  Tower* vcc = Keep(AddNet(design, "VCC", 9));
  Release(AddSubNet(vcc, 3, "U1", "2"));
  Release(AddImportedSymbol(design, "U1", {"1", "2"}, 0));
  Tower* instance = Keep(PlaceInstance(design, definition, "U1"));
  // The stale 77s make the clearing visible: without them, {0, 0} on pad 3 could simply be the
  // value it started with.
  SetPadNets(instance, 77, 77);

  AddSymbolNetMapping(design, instance);

  // Both pads named "1" join GND as node 2; pad "3" has no pin and is cleared.
  EXPECT_EQ(PadNets(instance), (PadMap{{1, {4, 2}}, {2, {9, 3}}, {3, {0, 0}}, {4, {4, 2}}}));
  EXPECT_TRUE(Reports().empty());
}

TEST_F(ImportedNetlist, AnUnknownDesignatorClearsEveryPadAndIsReported) {
  Tower* definition = Keep(AddDefinition(design, {"1", "2"}));
  // The only imported symbol is R7, so the lookup for U1 fails although the design does hold a
  // symbol.
  Release(AddImportedSymbol(design, "R7", {"1"}, 0));
  Tower* instance = Keep(PlaceInstance(design, definition, "U1"));
  SetPadNets(instance, 5, 6);

  AddSymbolNetMapping(design, instance);

  EXPECT_EQ(PadNets(instance), (PadMap{{1, {0, 0}}, {2, {0, 0}}}));
  EXPECT_EQ(Reports(), std::vector<std::string>{"AddSymbolNetMapping: Unable to locate imported symbol"});
}

TEST_F(ImportedNetlist, InstancesWithoutDesignatorOrDesignsWithoutNetlistKeepNoNets) {
  Tower* definition = Keep(AddDefinition(design, {"1"}));
  Tower* unnamed = Keep(PlaceInstance(design, definition, nullptr));
  Tower* named = Keep(PlaceInstance(design, definition, "U1"));
  SetPadNets(unnamed, 5, 6);
  SetPadNets(named, 5, 6);

  // The unnamed instance goes first and its silence is checked at once, because the call for the
  // named one adds a report to the same list.
  AddSymbolNetMapping(design, unnamed);
  EXPECT_TRUE(Reports().empty()) << "an instance without designator is passed over silently";
  AddSymbolNetMapping(design, named);

  EXPECT_EQ(PadNets(unnamed), (PadMap{{1, {0, 0}}}));
  EXPECT_EQ(PadNets(named), (PadMap{{1, {0, 0}}}));
  EXPECT_EQ(Reports(), std::vector<std::string>{"AddSymbolNetMapping: No NetHier"});
}

TEST_F(ImportedNetlist, APinNamingAMissingPadChangesNothingSilently) {
  Tower* definition = Keep(AddDefinition(design, {"1"}));
  Tower* net = Keep(AddNet(design, "N1", 1));
  Release(AddSubNet(net, 1, "U1", "1"));
  // This sub net makes pin "9" resolvable, so the missing pad is the sole reason why nothing is
  // assigned for it.
  Release(AddSubNet(net, 2, "U1", "9"));
  Release(AddImportedSymbol(design, "U1", {"9", "1"}, 0));
  Tower* instance = Keep(PlaceInstance(design, definition, "U1"));

  AddSymbolNetMapping(design, instance);

  EXPECT_EQ(PadNets(instance), (PadMap{{1, {1, 1}}}));
  EXPECT_TRUE(Reports().empty());
}

TEST_F(ImportedNetlist, TheFirstNetInStoreOrderWinsForADuplicatedPin) {
  Tower* definition = Keep(AddDefinition(design, {"1"}));
  Tower* older = Keep(AddNet(design, "OLD", 1));
  Release(AddSubNet(older, 1, "U1", "1"));
  Tower* newer = Keep(AddNet(design, "NEW", 2));
  // The node numbers differ (1 in OLD, 5 in NEW), so the cross reference alone tells which net's
  // sub net was found.
  Release(AddSubNet(newer, 5, "U1", "1"));
  Release(AddImportedSymbol(design, "U1", {"1"}, 0));
  Tower* instance = Keep(PlaceInstance(design, definition, "U1"));

  Tower* found = SubNetFromPinName(design, "U1", "1");
  ASSERT_NE(found, nullptr);
  ASSERT_NE(GetSubNetXref(found), nullptr);
  EXPECT_EQ(*GetSubNetXref(found), 5u) << "the store yields the newest Net first";
  ReleaseTower(&found);
  AddSymbolNetMapping(design, instance);
  EXPECT_EQ(PadNets(instance), (PadMap{{1, {2, 5}}}));
}

TEST_F(ImportedNetlist, PinNamesAndDesignatorsCompareExactly) {
  Tower* net = Keep(AddNet(design, "N1", 1));
  Release(AddSubNet(net, 1, "U1", "A1"));
  // The near misses differ in the designator's case, in the pin's case and by a pin name that is
  // merely a prefix of "A1".
  for (auto [designator, pin] : {std::pair{"u1", "A1"}, std::pair{"U1", "a1"}, std::pair{"U1", "A"}}) {
    Tower* found = SubNetFromPinName(design, designator, pin);
    EXPECT_EQ(found, nullptr) << designator << "." << pin;
    ReleaseTower(&found);
  }
  Tower* found = SubNetFromPinName(design, "U1", "A1");
  EXPECT_NE(found, nullptr);
  ReleaseTower(&found);
}

TEST_F(ImportedNetlist, ANetWithoutNetInfoTakesTheWindowCountersNextId) {
  Tower* definition = Keep(AddDefinition(design, {"1", "2"}));
  Tower* net = Keep(AddNet(design, "N1", 0));
  Release(AddSubNet(net, 1, "U1", "1"));
  Release(AddSubNet(net, 2, "U1", "2"));
  Release(AddImportedSymbol(design, "U1", {"1", "2"}, 0));
  Tower* instance = Keep(PlaceInstance(design, definition, "U1"));
  // The first pad to join gives the net id 7 and moves the counter to 8; the second finds the id
  // already on the net. Taking an id per pad would leave the counter at 9.
  block->NextNetId = 7;

  AddSymbolNetMapping(design, instance);

  EXPECT_EQ(NetIdOf(net), 7u);
  EXPECT_EQ(PadNets(instance), (PadMap{{1, {7, 1}}, {2, {7, 2}}}));
  EXPECT_EQ(block->NextNetId, 8u) << "the id is taken once, when the first pad joins";
}

TEST_F(ImportedNetlist, BrokenRecordsAreReportedAndPassedOver) {
  Tower* definition = Keep(AddDefinition(design, {"1", "2"}));
  Tower* net = Keep(AddNet(design, "N1", 3));
  Release(AddSubNet(net, 4, "U1", "1"));    // found after the broken ones
  Release(AddSubNet(net, 5, "U1", nullptr));  // no pad name
  Release(AddSubNet(net, 6, nullptr, nullptr));  // no imported connection
  Tower* symbol = Keep(AddImportedSymbol(design, "U1", {"1", "2"}, 0));
  // A pin record without its pad name.
  Tower* bare = InsertEmptyEntity(symbol, Type_ImportedNetNodeHier);
  ReleaseTower(&bare);
  Tower* instance = Keep(PlaceInstance(design, definition, "U1"));

  // Each pin searches the sub nets afresh, newest first. Pin "2" passes nodes 6 and 5 with a
  // report each, then node 4, which belongs to pin "1", and ends without a match. Pin "1" reports
  // 6 and 5 again before it reaches 4. With the bare pin's own report that makes six.
  AddSymbolNetMapping(design, instance);

  EXPECT_EQ(PadNets(instance), (PadMap{{1, {3, 4}}, {2, {0, 0}}}));
  // The bare pin comes first (newest), then "2" (no sub net, the broken
  // ones reported on the way) and "1".
  EXPECT_EQ(Reports(), (std::vector<std::string>{
                           "AddSymbolNetMapping: No PinName under Imported Symbol",
                           "SubNetFromPinName: No ImportedNetNodeHier under sub net",
                           "SubNetFromPinName: Imported designator or pin name missing",
                           "AddSymbolNetMapping: Couldn't find sub net",
                           "SubNetFromPinName: No ImportedNetNodeHier under sub net",
                           "SubNetFromPinName: Imported designator or pin name missing",
                       }));
}

TEST_F(ImportedNetlist, MappingClearsTheFoundMarksOfTheSubNet) {
  Tower* definition = Keep(AddDefinition(design, {"1"}));
  Tower* net = Keep(AddNet(design, "N1", 1));
  Tower* sub = Keep(AddSubNet(net, 1, "U1", "1"));
  // Bits 0x24 are the marks that must go, while 0x40 is an unrelated bit that must survive.
  // Masking with 0x64 afterwards therefore has to leave exactly 0x40.
  TowerEntity(sub)->flags |= 0x24 | 0x40;
  Release(AddImportedSymbol(design, "U1", {"1"}, 0));
  Tower* instance = Keep(PlaceInstance(design, definition, "U1"));

  AddSymbolNetMapping(design, instance);

  EXPECT_EQ(TowerEntity(sub)->flags & 0x64, 0x40);
}

// Both instances share one definition, so their different nodes can come only from their own
// designators.
TEST_F(ImportedNetlist, AnImportMapsEveryPlacedInstance) {
  Tower* definition = Keep(AddDefinition(design, {"1"}));
  Tower* net = Keep(AddNet(design, "N1", 2));
  Release(AddSubNet(net, 1, "U1", "1"));
  Release(AddSubNet(net, 2, "U2", "1"));
  Release(AddImportedSymbol(design, "U1", {"1"}, 0));
  Release(AddImportedSymbol(design, "U2", {"1"}, 0));
  Tower* u1 = Keep(PlaceInstance(design, definition, "U1"));
  Tower* u2 = Keep(PlaceInstance(design, definition, "U2"));

  AddAllSymbolNetMappings(design);

  EXPECT_EQ(PadNets(u1), (PadMap{{1, {2, 1}}}));
  EXPECT_EQ(PadNets(u2), (PadMap{{1, {2, 2}}}));
}

TEST_F(ImportedNetlist, EveryInstanceIsMappedThroughTheNewestSymbolOfExactlyItsDesignator) {
  Tower* definition = Keep(AddDefinition(design, {"1", "2"}));
  Tower* net = Keep(AddNet(design, "N1", 3));
  Release(AddSubNet(net, 1, "U1", "1"));
  Release(AddSubNet(net, 2, "U1", "2"));
  // Together with the imported symbol "u2", this would give pad 1 of U2 the value {3, 4} if case
  // were ignored.
  Release(AddSubNet(net, 4, "u2", "1"));
  Release(AddImportedSymbol(design, "U1", {"1"}, 0));
  // It lists pin "2" alone, so pad 1 of U1 stays at {0, 0} even though a sub net for U1 pin "1"
  // exists: the pins of the two symbols are not merged.
  Release(AddImportedSymbol(design, "U1", {"2"}, 0));  // newer: this one counts
  Release(AddImportedSymbol(design, "u2", {"1"}, 0));
  Tower* u1 = Keep(PlaceInstance(design, definition, "U1"));
  Tower* u2 = Keep(PlaceInstance(design, definition, "U2"));
  SetPadNets(u2, 8, 8);
  // The second pass starts from the pads the first one left, so it also shows that mapping again
  // changes nothing. The 8s on u2 are there for the whole-board pass to clear.
  for (const bool wholeBoard : {true, false}) {
    SCOPED_TRACE(wholeBoard ? "whole board" : "one instance");
    // Both passes report the same failure for U2, so the list is emptied each time to expect
    // exactly one entry.
    pl3::ClearResponderRecords();
    if (wholeBoard) {
      AddAllSymbolNetMappings(design);
    } else {
      AddSymbolNetMapping(design, u1);
      AddSymbolNetMapping(design, u2);
    }
    EXPECT_EQ(PadNets(u1), (PadMap{{1, {0, 0}}, {2, {3, 2}}}));
    EXPECT_EQ(PadNets(u2), (PadMap{{1, {0, 0}}, {2, {0, 0}}})) << "u2 is not U2";
    EXPECT_EQ(Reports(), std::vector<std::string>{"AddSymbolNetMapping: Unable to locate imported symbol"});
  }
}

}  // namespace
