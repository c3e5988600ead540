// Children found by reference through the index give what the search gave
// (tests/store/child_reference_scan.h), Tower for Tower, on a small tree
// asked before and after each change: an insert, a delete whose chunk a child
// of another parent takes, a tower file spliced in, an item stream loaded.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "store/child_references.h"
#include "store/item_stream.h"
#include "store/tower.h"
#include "store/tower_file.h"
#include "tests/store/child_reference_scan.h"
#include "tests/store/tower_test_support.h"

namespace {

using childscan::Bytes;
using childscan::ChildRefs;
using towertest::InsertTagged;
using towertest::NewTopLevelEntity;

class ChildReferencesTest : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    for (Tower** p : {&a, &b}) {
      *p = NewTopLevelEntity(900);
      for (std::uint32_t k = 0; k < 12; ++k) InsertTagged(*p, static_cast<std::uint16_t>(3 + 2 * (k % 3)), k);
    }
    Tower* first = GetAllChildrenTower(a);
    FindNextEntity(first);
    LastLevel(first).flags = kLevelLast | kLevelPositioned;
    InsertTagged(first, 4, 99);  // a grandchild of a
    ReleaseTower(&first);
  }
  void TearDown() override {
    for (Tower** p : {&a, &b}) {
      DeleteEntity(*p);
      ReleaseTower(p);
    }
  }

  // Every child of both parents, their children, their groups, places
  // inside nodes, references kept from before the last change, and none.
  std::vector<std::uint32_t> References() {
    std::vector<std::uint32_t> refs = seen;
    for (const Tower* p : {a, b}) {
      for (std::uint32_t r : ChildRefs(p)) {
        Tower* child = childscan::ScanChild(p, r);
        for (std::uint32_t g : ChildRefs(child)) refs.push_back(g);
        refs.insert(refs.end(), {r, r + 16, LastLevel(child).group});
        ReleaseTower(&child);
      }
    }
    refs.insert(refs.end(), {0u, 0xFFFFFFF0u});
    return refs;
  }
  // Each reference under each parent (any code, and each code), twice.
  void ExpectSameAnswers(const char* when) {
    const std::vector<std::uint32_t> refs = References();
    for (int round = 0; round < 2; ++round)
      for (const Tower* p : {a, b})
        for (std::uint32_t r : refs) {
          EXPECT_EQ(Bytes(ChildTowerByReference(p, r)), Bytes(childscan::ScanChild(p, r))) << when << " " << r;
          for (std::uint16_t code : std::initializer_list<std::uint16_t>{3, 4, 5, 7, 703})
            EXPECT_EQ(Bytes(ChildTowerByReference(p, code, r)), Bytes(childscan::ScanChildOfCode(p, code, r)))
                << when << " " << r << " code " << code;
        }
    seen = refs;
  }

  Tower* a = nullptr;
  Tower* b = nullptr;
  std::vector<std::uint32_t> seen;
};

TEST_F(ChildReferencesTest, AnswersAsTheSearchBeforeAndAfterEveryChange) {
  ExpectSameAnswers("as built");
  EXPECT_NE(Bytes(ChildTowerByReference(a, ChildRefs(a)[5])), "null");
  EXPECT_EQ(Bytes(ChildTowerByReference(b, ChildRefs(a)[5])), "null") << "a child of the other parent";

  Entity* added = InsertTagged(a, 5, 50);
  EXPECT_NE(Bytes(ChildTowerByReference(a, NodeRefOf(added))), "null") << "an insert after the index was filled";
  ExpectSameAnswers("after an insert");

  // A child of a deleted, its chunk taken by a new child of b.
  Tower* doomed = childscan::ScanChild(a, ChildRefs(a)[3]);
  const std::uint32_t gone = LastLevel(doomed).entity;
  DeleteEntity(doomed);
  ReleaseTower(&doomed);
  EXPECT_EQ(Bytes(ChildTowerByReference(a, gone)), "null") << "a deleted child";
  Entity* reused = InsertTagged(b, 7, 70);
  ASSERT_EQ(NodeRefOf(reused), gone) << "the pool hands the freed chunk out again";
  EXPECT_EQ(Bytes(ChildTowerByReference(a, gone)), "null") << "now a child of the other parent";
  EXPECT_NE(Bytes(ChildTowerByReference(b, gone)), "null");
  ExpectSameAnswers("after a delete and a reuse");

  // A tower file spliced in under a, its top in the group of the code the
  // place names; and an item stream of b loaded under a.
  Tower* source = NewTopLevelEntity(703);
  InsertTagged(source, 9, 1);
  const std::string path = testing::TempDir() + "child_references.twr";
  ASSERT_EQ(SaveDOSFile(source, path.c_str()), 1);
  DeleteEntity(source);
  ReleaseTower(&source);
  Tower* place = GetChildTower(a, 703);
  ASSERT_NE(LoadDOSFile(path.c_str(), place), nullptr);
  EXPECT_NE(Bytes(ChildTowerByReference(a, 703, LastLevel(place).entity)), "null");
  ReleaseTower(&place);
  ExpectSameAnswers("after a tower file load");
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(b));
  Tower* copy = ParseRecordStream(stream.data(), stream.size(), a);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(Bytes(ChildTowerByReference(a, LastLevel(copy).entity)), "null");
  ExpectSameAnswers("after an item stream load");
  ReleaseTower(&copy);
}

TEST_F(ChildReferencesTest, ThePathAboveMustStandOnEntitiesWithChildren) {
  const std::uint32_t child = ChildRefs(a)[0];
  EXPECT_EQ(Bytes(ChildTowerByReference(nullptr, child)), "null");
  Tower* broken = DuplicateTower(a);
  LastLevel(broken).entity = 0;
  EXPECT_EQ(Bytes(ChildTowerByReference(broken, child)), Bytes(childscan::ScanChildOfCode(broken, 3, child)));
  EXPECT_EQ(Bytes(ChildTowerByReference(broken, child)), "null");
  ReleaseTower(&broken);
  // A parent without children answers nothing, whatever it is asked.
  Tower* empty = NewTopLevelEntity(901);
  EXPECT_EQ(Bytes(ChildTowerByReference(empty, child)), "null");
  DeleteEntity(empty);
  ReleaseTower(&empty);
}

}  // namespace
