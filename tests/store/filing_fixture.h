// A container of boards for the filing tests: a PCB item stream whose symbol
// instance info refers to a pad-stack definition, the standard users, and a
// fixture with the store started and the container written.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"
#include "tests/support/test_paths.h"

namespace filingtest {

using towertest::Words;

constexpr std::uint16_t kPadStackDef = 105;
constexpr std::uint16_t kInstanceInfo = 113;

inline int CountChildren(const Tower* t) {
  int n = 0;
  for (NodeRef g = TowerEntity(t)->firstChild; g; g = NodeAt<TypeGroup>(g)->next)
    for (NodeRef c = NodeAt<TypeGroup>(g)->firstChild; c; c = NodeAt<Entity>(c)->next) ++n;
  return n;
}

// A PCB whose symbol instance info refers to a pad-stack definition, with an
// identity record and a tag that tells versions apart.
inline std::vector<std::uint8_t> PcbStream(std::uint32_t tag, std::uint16_t selectedFlags = 0, int consoleLines = 0) {
  Tower* scratch = towertest::NewTopLevelEntity(790);
  Tower* pcb = InsertEntity(scratch, 4, kItemPcb, &tag);
  for (int i = 0; i < consoleLines; ++i) towertest::InsertTagged(pcb, kRecordConsoleLog, 0xC0 + i);
  Entity* def = towertest::InsertTagged(pcb, kPadStackDef, 0xD0);
  Tower* info = InsertEntity(pcb, 8, kInstanceInfo, Words({0x11, NodeRefOf(def)}).data());
  TowerEntity(info)->flags = selectedFlags;
  const std::uint32_t identity[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  Tower* id = InsertEntity(pcb, sizeof identity, kRecordIdInfo, identity);
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(pcb));
  ReleaseTower(&id);
  ReleaseTower(&info);
  DeleteEntity(pcb);
  ReleaseTower(&pcb);
  ReleaseTower(&scratch);
  return stream;
}

// Administrator (no password) may do all; guest may read; "nobody" may do nothing.
inline NetfsTreeNode StandardTree() {
  return NetfsNewTree({MakeUserRecord(1, "Administrator", ""), MakeUserRecord(2, "guest", ""),
                       MakeUserRecord(3, "nobody", "")},
                      {MakePermissionRecord(1, 0xF, "\\"), MakePermissionRecord(2, kRightRead, "\\")});
}

inline std::string WriteTree(const std::string& path, const NetfsTreeNode& tree) {
  const ByteBuffer image = NetfsBuildImage(tree);
  pl3test::WriteFileBytes(path, std::string(image.begin(), image.end()));
  return path;
}

inline void PutStream(NetfsTreeNode& tree, const std::string& dataPath, const std::vector<std::uint8_t>& stream) {
  ASSERT_TRUE(NetfsTreePutContent(tree, dataPath, stream.data(), stream.size()));
}

class FilingTest : public testing::Test {
 protected:
  void SetUp() override {
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
    parent = towertest::NewTopLevelEntity(800);
    dir = pl3test::MakeTempDir("filing");
    NetfsTreeNode tree = StandardTree();
    PutStream(tree, "\\Designs\\Amp?pcb\\data", PcbStream(1));
    PutStream(tree, "\\Designs\\Broken?pcb\\data", {9, 0, 0, 0, 0x04});
    ASSERT_TRUE(NetfsTreePutContent(tree, "\\Lib\\R1?pcbsymbol\\linkfile", "x", 1));
    ASSERT_TRUE(NetfsTreeMakeDirectory(tree, "\\Plain\\Sub\\"));
    path = WriteTree(dir + "/Board.p3p", tree);
  }
  void TearDown() override {
    ReleaseTower(&parent);
    ShutdownFilingSystem();
  }
  ContainerRecord* OpenAs(const char* user) { return FilingSystem_OpenContainer(path.c_str(), user, ""); }

  Tower* parent = nullptr;
  std::string dir;
  std::string path;
};

}  // namespace filingtest
