// An old board written into a project and opened through document filing:
// upgraded on the first open, saved, and left as it is by the next open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "legacy/upgrade_steps.h"
#include "store/filing_seams.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "tests/legacy/upgrade_fixture.h"
#include "tests/store/filing_fixture.h"

namespace upgradetest {
namespace {

// Code under which the upgraded rules are counted and dumped. OldBoardStream writes no record with
// it, so whatever turns up under 7000 came from the upgrade.
constexpr std::uint16_t kRuleSet = 7000;
// The document is opened by the item path, while its bytes are stored, saved and closed under the
// data path one level below.
constexpr char kItem[] = "\\Designs\\Old?pcb";
constexpr char kData[] = "\\Designs\\Old?pcb\\data";

// A board of the first layout: two nets, a plane on each and one on a net
// that is gone, a netlist symbol with its old name record, an instance, the
// old plane-check option and a library reference.
std::vector<std::uint8_t> OldBoardStream() {
  // The board gets no version record, so the upgrade takes it from its first version and runs the
  // whole chain of steps.
  Tower* pcb = NewItem(Type_PCB);
  Tower* group = Add(pcb, Type_NetHierGroup);
  // Order matters: children are walked newest first, so 40, added after 12, becomes net 1 and 12
  // becomes net 2.
  for (std::uint32_t id : {12u, 40u}) {
    Tower* net = Add(group, Type_Net);
    AddRecord(net, Type_NetInfo, Words({id, 0}));
    AddRecord(net, Type_NetName, Text(id == 12 ? "GND" : "VCC"));
    ReleaseTower(&net);
  }
  Tower* symbol = Add(group, Type_ImportedSymbol);
  AddRecord(symbol, Type_ImportedDesignator, Text("R1"));
  AddRecord(symbol, Type_ImportedSymbolName, Text("RES"));
  for (std::uint32_t id : {12u, 40u, 77u}) {
    // Bytes 8 to 11 of a plane hold its net id; 77 matches neither net, so that plane must end
    // with 0.
    std::vector<std::uint8_t> plane = Zeros(68);
    std::memcpy(plane.data() + 8, &id, 4);
    AddRecord(pcb, Type_Plane, plane);
  }
  Tower* instance = Add(pcb, Type_SymbolInstance);
  Tower* designator = Add(instance, Type_Designator);
  AddRecord(designator, Type_DesignatorString, Text("R1"));
  AddRecord(pcb, 1010, Words({7}));
  AddRecord(pcb, Type_LibraryName, Text("board.lib"));
  // The bytes are taken while the board still stands; then the child handles are released, the
  // board is deleted and its own handle goes last.
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(pcb));
  for (Tower* t : {group, symbol, instance, designator}) ReleaseTower(&t);
  DeleteEntity(pcb);
  ReleaseTower(&pcb);
  return stream;
}

// The parts of a board the upgrade settles: its netlist, planes and rules.
std::string Settled(const Tower* pcb) {
  // Children are written out by index, so a changed order shows as well as a changed value when
  // two opens are compared.
  std::string out = "version " + std::to_string(Version(pcb)) + "\n";
  for (std::uint16_t code : std::initializer_list<std::uint16_t>{Type_NetHierGroup, Type_Plane, kRuleSet, Type_SymbolInstance}) {
    for (int i = 0; i < Count(pcb, code); ++i) {
      OwnedTower child = ChildTower(pcb, code, i);
      const Entity* e = TowerEntity(child.get());
      // The length is passed because payloads are binary: a zero byte would otherwise end the
      // string early.
      out += std::to_string(code) + ":" + std::string(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize);
      out += "{" + Dump(child.get()) + "}\n";
    }
  }
  return out;
}

class UpgradeThroughFiling : public UpgradeTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, and the hook must be in place before a
    // document is opened, since the upgrade runs through it.
    UpgradeTest::SetUp();
    SetLoadedItemUpgrade(&ConvertPl2ProjectTree);  // as the program does at start-up
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
    parent = NewItem(800);
    NetfsTreeNode tree = filingtest::StandardTree();
    filingtest::PutStream(tree, kData, OldBoardStream());
    path = filingtest::WriteTree(pl3test::MakeTempDir("upgrade") + "/Old.p3p", tree);
  }
  void TearDown() override {
    SetLoadedItemUpgrade(nullptr);
    DeleteEntity(parent);
    ReleaseTower(&parent);
    ShutdownFilingSystem();
    UpgradeTest::TearDown();
  }
  Tower* parent = nullptr;
  std::string path;
};

TEST_F(UpgradeThroughFiling, AnOldBoardIsUpgradedOnceAndSavedAsTheUpgradeLeftIt) {
  ContainerRecord* record = FilingSystem_OpenContainer(path.c_str(), "Administrator", "");
  ASSERT_NE(record, nullptr);
  Tower* first = FilingSystem_OpenDocument(record, kItem, parent);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Pelmora3|File is too old to import"});
  EXPECT_EQ(Version(first), 36u);
  EXPECT_EQ(Word(Child(first, 1010), 0), 4u);
  OwnedTower group = ChildTower(first, Type_NetHierGroup);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Word(Child(ChildTower(group.get(), Type_Net, 0).get(), Type_NetInfo), 0), 1u);
  EXPECT_EQ(Word(Child(ChildTower(group.get(), Type_Net, 1).get(), Type_NetInfo), 0), 2u);
  // Planes newest first: on the gone net, on 40 (walked first), on 12.
  EXPECT_EQ(Word(Child(first, Type_Plane, 0), 8), 0u);
  EXPECT_EQ(Word(Child(first, Type_Plane, 1), 8), 1u);
  EXPECT_EQ(Word(Child(first, Type_Plane, 2), 8), 2u);
  EXPECT_GE(Count(first, kRuleSet), 1) << "the earlier rules became rule records";
  EXPECT_EQ(Count(first, Type_SymbolInstance), 1) << "R1 is listed by the netlist";
  // With the variable set, the upgraded and the old board are also written to that folder, each
  // behind one zero byte; without it the test checks the same things and writes neither file.
  if (const char* dir = std::getenv("PL3_UPGRADE_SEED_DIR")) {
    const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(first));
    std::ofstream(std::string(dir) + "/upgraded_pcb", std::ios::binary)
        .put(0)
        .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    const std::vector<std::uint8_t> old = OldBoardStream();
    std::ofstream(std::string(dir) + "/old_pcb", std::ios::binary)
        .put(0)
        .write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(old.size()));
  }
  // Taken before the save, so it describes the board in memory as the upgrade left it.
  const std::string settled = Settled(first);
  ASSERT_EQ(FilingSystem_SaveDocument(record, kData, first), 1);
  FilingSystem_CloseFile(record, kData);
  // The first open left its message in the list, which would spoil the check that the second shows
  // none.
  Boxes().clear();
  Tower* second = FilingSystem_OpenDocument(record, kItem, parent);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(Boxes().empty()) << "a saved board is current";
  EXPECT_EQ(Settled(second), settled);
  ReleaseTower(&first);
  ReleaseTower(&second);
  FilingSystem_CloseContainer(record);
}

}  // namespace
}  // namespace upgradetest
