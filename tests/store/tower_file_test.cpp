/*
 * Checks saving trees of the store to tower files and loading them back, from disk and from
 * memory. Trees are built with inserts and saved, and the bytes are then checked at fixed offsets,
 * altered or loaded again; other files are written record by record. A file is an 8-byte header
 * (entity count, top code) and then, depth first, one record per node: a 12-byte head (number,
 * identifier, node size), the 20-byte node header and the payload. Refusals are judged by store
 * snapshots. A successful load replaces the global repoint table, so comparisons after one set the
 * table aside.
 */
#include "store/tower_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/responder.h"
#include "tests/store/loaded_tree_digest.h"
#include "tests/store/store_snapshot.h"
#include "tests/store/tower_test_support.h"
#include "tests/support/test_paths.h"

namespace {

using towertest::GroupCodes;
using towertest::InsertTagged;
using towertest::NewTopLevelEntity;
using towertest::TagOf;

// Copied with memcpy because an offset into a string need not be aligned for a u32. The caller
// must leave 4 bytes after the offset: nothing is checked here.
std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}
void PutU32(std::string& bytes, std::size_t offset, std::uint32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }

// A payload of `size` bytes holding a u32 value at `offset`.
std::vector<std::uint8_t> PayloadWith(std::uint32_t size, std::uint32_t offset, std::uint32_t value) {
  // Needs offset + 4 <= size, or the copy runs past the vector. PayloadWith(96, 88, x) sets bytes
  // 88 to 91 and leaves the others 0.
  std::vector<std::uint8_t> payload(size, 0);
  std::memcpy(payload.data() + offset, &value, 4);
  return payload;
}

// The Tower only leads to the new entity and is released here. The entity belongs to the store and
// outlives it, so the pointer stays good until the entity is deleted or the store is reset.
Entity* InsertPayload(const Tower* parent, std::uint16_t code, const std::vector<std::uint8_t>& payload) {
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(payload.size()), code, payload.data());
  Entity* e = TowerEntity(t);
  ReleaseTower(&t);
  return e;
}

// The offset counts from the start of the payload, not of the node.
std::uint32_t FieldOf(const Entity* e, std::uint32_t offset) {
  std::uint32_t v = 0;
  std::memcpy(&v, EntityPayload(e) + offset, 4);
  return v;
}

// The newest child of a code under an entity.
Entity* NewestChild(const Entity* parent, std::uint16_t code) {
  // A new entity is linked in front of its group, so the group's first child is the newest and
  // next leads to older ones. Tests use this to tell entities of the same code apart.
  for (NodeRef g = parent->firstChild; g; g = NodeAt<TypeGroup>(g)->next)
    if (NodeAt<TypeGroup>(g)->typeCode == code) return NodeAt<Entity>(NodeAt<TypeGroup>(g)->firstChild);
  return nullptr;
}

class TowerFileTest : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    dir = pl3test::MakeTempDir("towerfile");
  }
  std::string PathOf(const std::string& name) const { return dir + "/" + name; }

  // Saves and returns the file's bytes.
  std::string Save(const Tower* t, const std::string& name) {
    // EXPECT rather than ASSERT, which cannot stand in a function that returns a value. After a
    // failed save the test therefore goes on with whatever bytes the file has.
    EXPECT_EQ(SaveDOSFile(t, PathOf(name).c_str()), 1);
    return pl3test::ReadFileBytes(PathOf(name));
  }
  // Loads bytes from memory as a new top-level entity; null when refused.
  Tower* LoadTop(const std::string& bytes) {
    // The Tower starts on no entity, so the load goes to the top level, under the code in the
    // file's header. A refusal releases it here; after a success the caller has to.
    Tower* t = NewTower(0);
    if (LoadDOSFileFromMemory(bytes.data(), bytes.size(), t)) return t;
    ReleaseTower(&t);
    return nullptr;
  }

  std::string dir;
};

// The smallest file: 8 bytes of header, 12 of record head and 20 of node header make 40. The first
// record starts at 8, so its raw node starts at 20.
TEST_F(TowerFileTest, EmptyEntityWritesAFortyByteFile) {
  Tower* top = NewTopLevelEntity(700);
  const std::string bytes = Save(top, "empty.twr");
  ASSERT_EQ(bytes.size(), 40u);
  EXPECT_EQ(U32At(bytes, 0), 1u) << "entity count";
  EXPECT_EQ(U32At(bytes, 4), 700u) << "top code";
  EXPECT_EQ(U32At(bytes, 8), 1u) << "entity number";
  EXPECT_NE(U32At(bytes, 12), 0u) << "identifier";
  EXPECT_EQ(U32At(bytes, 16), 20u) << "node size";
  EXPECT_EQ(bytes[20], 0) << "flags";
  // The first u32 of a node holds the flags in its low 16 bits and the type code in the high 16,
  // so a shift by 16 leaves the code alone.
  EXPECT_EQ(U32At(bytes, 20) >> 16, 700u) << "type code in the raw node";
  ReleaseTower(&top);
}

TEST_F(TowerFileTest, OneChildWritesEntityGroupAndChild) {
  Tower* top = NewTopLevelEntity(700);
  InsertTagged(top, 5, 99);
  const std::string bytes = Save(top, "child.twr");
  // Only entities are counted: the file has three records, but the group between the two entities
  // adds nothing to the count.
  EXPECT_EQ(U32At(bytes, 0), 2u);
  // Records: the entity (number 1), a TypeGroup (number 0, size 20), the child (number 2).
  EXPECT_EQ(U32At(bytes, 8), 1u);
  // The first child lies 16 bytes into the node, after flags and code, next, previous and payload
  // size: 20 + 16 = 36 in the file.
  EXPECT_NE(U32At(bytes, 20 + 16), 0u) << "the entity's first child is set";
  // The top record ends at 8 + 12 + 20 = 40, where the group's begins. The group's ends at 40 + 32
  // = 72, where the child's begins, and the child's 12 + 36 bytes end the file at 120.
  const std::size_t group = 8 + 12 + 20;
  EXPECT_EQ(U32At(bytes, group), 0u);
  EXPECT_EQ(U32At(bytes, group + 8), 20u);
  EXPECT_EQ(bytes[group + 12] & 1, 1) << "TypeGroup flag";
  const std::size_t child = group + 12 + 20;
  EXPECT_EQ(U32At(bytes, child), 2u);
  EXPECT_EQ(U32At(bytes, child + 8), 20u + 16u);
  EXPECT_EQ(U32At(bytes, child + 12 + 20), 99u) << "payload";
  EXPECT_EQ(bytes.size(), child + 12 + 36);
  ReleaseTower(&top);
}

// A design with references inside and outside its own sub-tree.
struct ReferenceFixture {
  Tower* outside = nullptr;
  Tower* design = nullptr;
  Entity* definition = nullptr;
  Entity* target = nullptr;

  // The order of the inserts decides what NewestChild finds after a load. Of each pair the later
  // one is newer: for 113 the reference to the outside, for 20 the locator that marks the target,
  // for 117 the instance with its bit set.
  ReferenceFixture() {
    outside = NewTopLevelEntity(601);
    // It has the same code as the design's definition but stands under another top-level entity,
    // so a save of the design does not write it.
    Entity* stranger = InsertTagged(outside, 105, 1);
    design = NewTopLevelEntity(600);
    definition = InsertTagged(design, 105, 2);
    target = InsertTagged(design, 40, 3);
    // Symbol instance infos: one refers inside, one outside.
    InsertPayload(design, 113, PayloadWith(16, 4, NodeRefOf(definition)));
    InsertPayload(design, 113, PayloadWith(16, 4, NodeRefOf(stranger)));
    // An attribute locator with no marked entity, one marking the target.
    InsertPayload(design, 20, PayloadWith(96, 88, 0));
    InsertPayload(design, 20, PayloadWith(96, 88, NodeRefOf(target)));
    // A mapping that holds "none", a pad-stack instance without its bit.
    InsertPayload(design, 283, PayloadWith(16, 0, 0xFFFFFFFF));
    InsertPayload(design, 117, PayloadWith(288, 272, 12345));
    std::vector<std::uint8_t> withBit = PayloadWith(288, 272, NodeRefOf(target));
    // Bit 0x04 of the first payload byte makes the u32 at 272 a reference. Without it, as in the
    // instance before, 12345 is a plain number that a load must pass through.
    withBit[0] = 0x04;
    InsertPayload(design, 117, withBit);
  }
  // Only the Towers go; the entities of 600 and 601 stay in the store.
  ~ReferenceFixture() {
    ReleaseTower(&design);
    ReleaseTower(&outside);
  }
};

TEST_F(TowerFileTest, LoadRepointsReferencesInsideAndClearsThoseOutside) {
  ReferenceFixture f;
  const std::string bytes = Save(f.design, "design.twr");
  Tower* loaded = LoadTop(bytes);
  ASSERT_NE(loaded, nullptr);
  Entity* design = TowerEntity(loaded);
  // The saved design still stands in the store. Without this check the lookups below could pass on
  // the original nodes instead of the loaded ones.
  ASSERT_NE(design, TowerEntity(f.design));
  Entity* newDefinition = NewestChild(design, 105);
  Entity* newTarget = NewestChild(design, 40);
  ASSERT_NE(newDefinition, nullptr);
  EXPECT_EQ(TagOf(newDefinition), 2u);

  Entity* outsideInfo = NewestChild(design, 113);
  // The first of the two 113 entities inserted, so the older one, is the one that refers to the
  // definition inside the design.
  Entity* insideInfo = NodeAt<Entity>(outsideInfo->next);
  EXPECT_EQ(FieldOf(insideInfo, 4), NodeRefOf(newDefinition)) << "refers to the new copy";
  EXPECT_EQ(FieldOf(outsideInfo, 4), 0u) << "a definition outside the file becomes null";

  Entity* marking = NewestChild(design, 20);
  EXPECT_EQ(FieldOf(marking, 88), NodeRefOf(newTarget));
  EXPECT_EQ(FieldOf(NodeAt<Entity>(marking->next), 88), 0u) << "a locator marking nothing keeps 0";
  EXPECT_EQ(FieldOf(NewestChild(design, 283), 0), 0xFFFFFFFFu);
  Entity* padWithBit = NewestChild(design, 117);
  EXPECT_EQ(FieldOf(padWithBit, 272), NodeRefOf(newTarget));
  EXPECT_EQ(FieldOf(NodeAt<Entity>(padWithBit->next), 272), 12345u) << "not a reference without bit 2";
  ReleaseTower(&loaded);
}

// Equal bytes include identifiers and links, so these may not depend on where nodes lie: the
// loaded copy and its source are both in the store and so at different places.
TEST_F(TowerFileTest, SecondSaveOfALoadedTreeGivesIdenticalBytes) {
  ReferenceFixture f;
  const std::string first = Save(f.design, "first.twr");
  EXPECT_EQ(Save(f.design, "again.twr"), first) << "saving the same tree twice numbers it the same";
  Tower* loaded = LoadTop(first);
  ASSERT_NE(loaded, nullptr);
  // The outside reference was written as 0 already, so nothing differs.
  EXPECT_EQ(Save(loaded, "second.twr"), first);
  ReleaseTower(&loaded);
}

TEST_F(TowerFileTest, LoadingTwiceMakesTwoEntitiesTheSecondNewest) {
  Tower* top = NewTopLevelEntity(702);
  InsertTagged(top, 5, 1);
  const std::string bytes = Save(top, "twice.twr");
  // The original goes before the loads, so both entities found in the group of 702 come from the
  // file.
  DeleteEntity(top);
  ReleaseTower(&top);

  Tower* first = NewTower(0);
  ASSERT_EQ(LoadDOSFile(PathOf("twice.twr").c_str(), first), first);
  Tower* second = NewTower(0);
  ASSERT_EQ(LoadDOSFile(PathOf("twice.twr").c_str(), second), second);
  EXPECT_EQ(LastLevel(second).typeCode, 702);
  const TypeGroup* group = NodeAt<TypeGroup>(LastLevel(second).group);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->firstChild, LastLevel(second).entity);
  EXPECT_EQ(NodeAt<Entity>(group->firstChild)->next, LastLevel(first).entity);
  EXPECT_EQ(NodeAt<Entity>(LastLevel(first).entity)->previous, LastLevel(second).entity);
  for (Tower** t : {&first, &second}) {
    Tower* child = OpenChildTower(*t, 5);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(TagOf(TowerEntity(child)), 1u);
    ReleaseTower(&child);
    ReleaseTower(t);
  }
}

TEST_F(TowerFileTest, LoadUnderAnEntityAddsItAsTheNewestChildOfItsCode) {
  Tower* source = NewTopLevelEntity(703);
  InsertTagged(source, 9, 1);
  const std::string bytes = Save(source, "sub.twr");
  Tower* parent = NewTopLevelEntity(704);
  Entity* older = InsertTagged(parent, 703, 0);
  // This Tower stands one level below the parent with code 0 and no entity. The load fills in that
  // level rather than adding one, so lastLevel is 1 afterwards and the code is the 703 of the
  // file's header.
  Tower* place = GetChildTower(parent, 0);
  ASSERT_EQ(LoadDOSFileFromMemory(bytes.data(), bytes.size(), place), place);
  EXPECT_EQ(place->lastLevel, 1);
  EXPECT_EQ(LastLevel(place).typeCode, 703);
  EXPECT_EQ(TowerEntity(place)->next, NodeRefOf(older));
  EXPECT_EQ(GroupCodes(TowerEntity(parent)), (std::vector<std::uint16_t>{703}));
  for (Tower** t : {&source, &parent, &place}) ReleaseTower(t);
}

TEST_F(TowerFileTest, SavingLeavesTheStateBitsOut) {
  // A load keeps 0x04 (StoredReferencesAreKeyedBySavedAddresses), and 0x04
  // also marks items that a later load deletes: no saved file may carry it.
  Tower* top = NewTopLevelEntity(705);
  Entity* child = InsertTagged(top, 5, 1);
  // Set straight on the live node, so it is the save that has to drop the state bits. 0x0100 is
  // the one bit here that is not state and must come through.
  child->flags = kEntitySelected | kEntitySelectedPart | kEntityHighlighted | 0x0100;
  const std::string bytes = Save(top, "flags.twr");
  Tower* loaded = LoadTop(bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(NewestChild(TowerEntity(loaded), 5)->flags, 0x0100) << "other bits are kept";
  ReleaseTower(&loaded);
  ReleaseTower(&top);
}

TEST_F(TowerFileTest, RepointTableIsSizedInStepsOf1024) {
  struct Case {
    std::uint32_t children;
    std::uint32_t capacity;
  };
  // The table gets (entities / 1024 + 1) * 1024 entries, with the top counted. 998 children make
  // 999 entities and 1024 entries; 1023 children make 1024 entities, which would fill 1024 entries
  // to the last, so there are 2048.
  for (const Case& c : {Case{0, 1024}, Case{998, 1024}, Case{1023, 2048}}) {
    SCOPED_TRACE(c.children);
    Tower* top = NewTopLevelEntity(706);
    for (std::uint32_t i = 0; i < c.children; ++i) InsertTagged(top, 5, i);
    Tower* loaded = LoadTop(Save(top, "table.twr"));
    ASSERT_NE(loaded, nullptr);
    const FileRepointTable* table = CurrentFileRepointTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, c.children + 1);
    EXPECT_EQ(table->capacity, c.capacity);
    EXPECT_LT(table->count, table->capacity) << "one free entry always remains";
    ReleaseTower(&loaded);
    ReleaseTower(&top);
  }
  // The table of the last load outlives both the load and the Towers released above; it goes away
  // only when freed.
  FreeFileRepointTable();
  EXPECT_EQ(CurrentFileRepointTable(), nullptr);
}

// What a refused load must leave: every node as it was, no chunk kept, the
// same repoint table.
using storetest::StoreSnapshot;
using storetest::SnapshotDifference;

// Cuts the file at each length from 0 to one byte short, so reading stops once at every byte of
// every record.
TEST_F(TowerFileTest, EveryTruncationIsRefusedWithoutDamage) {
  ReferenceFixture f;
  const std::string bytes = Save(f.design, "whole.twr");
  Tower* keep = LoadTop(bytes);  // leaves a repoint table that must survive
  ASSERT_NE(keep, nullptr);
  const StoreSnapshot before = StoreSnapshot::Take();
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    Tower* t = NewTower(0);
    // A copy of the Tower's level from before the load: a refusal that returned null but had
    // already written a code, group or entity into the Tower would show in the comparison.
    const TowerLevel level = LastLevel(t);
    ASSERT_EQ(LoadDOSFileFromMemory(bytes.data(), size, t), nullptr) << size;
    EXPECT_EQ(std::memcmp(&LastLevel(t), &level, sizeof level), 0);
    ReleaseTower(&t);
    // ASSERT stops at the first damage. The snapshot is taken once for the whole loop, so after
    // one change to the store each longer cut would fail as well and hide where it began.
    ASSERT_TRUE(StoreSnapshot::Take() == before) << "damage after a cut at " << size;
  }
  const std::string path = PathOf("cut.twr");
  // The disk reader gets one cut, five bytes into the end of the last record's payload.
  pl3test::WriteFileBytes(path, bytes.substr(0, bytes.size() - 5));
  Tower* t = NewTower(0);
  EXPECT_EQ(LoadDOSFile(path.c_str(), t), nullptr);
  ReleaseTower(&t);
  EXPECT_TRUE(StoreSnapshot::Take() == before);
  ReleaseTower(&keep);
}

TEST_F(TowerFileTest, InconsistentFilesAreRefusedWithoutDamage) {
  Tower* top = NewTopLevelEntity(707);
  // The literal is 15 letters and its closing zero, 16 bytes in all. The offsets below count on
  // that: mid's record takes 12 + 20 + 16 = 48 bytes, from 72 to 120.
  Tower* mid = InsertEntity(top, 16, 5, "abcdefghijklmno");
  InsertTagged(mid, 8, 1);
  InsertTagged(top, 9, 2);
  const std::string good = Save(top, "good.twr");
  // Record offsets: top entity at 8, its group (5) at 40, mid at 72, mid's
  // group (8) at 120, its child at 152, the group 9 at 200, its child at 232.
  ASSERT_EQ(good.size(), 232u + 12 + 36);
  struct Mutation {
    const char* what;
    std::size_t offset;
    std::uint32_t value;
  };
  // Each case overwrites one u32. In a record the number is at 0, the node size at 8 and the node
  // at 12; in the node, flags and code are at 0, next at 4, payload size at 12 and first child at
  // 16. So 72 + 12 + 12 is mid's payload size, and 48 there no longer agrees with its node size of
  // 36. In the values for flags and code, 0x00050001 is code 5 with the group flag and 0x00050000
  // is code 5 without it.
  const Mutation mutations[] = {
      {"node size beyond the end", 72 + 8, 5000},
      {"node size beyond a pool block", 72 + 8, 0x7FFFFFFF},
      {"node size below a header", 72 + 8, 12},
      {"payload size not the node size", 72 + 12 + 12, 48},
      {"group with an entity number", 40, 3},
      {"entity without a number", 72, 0},
      {"group with a payload", 40 + 12 + 12, 16},
      {"group without children", 40 + 12 + 16, 0},
      {"entity where a group belongs", 40 + 12, 0x00050000},
      {"group where an entity belongs", 72 + 12, 0x00050001},
      {"entity of another code in a group", 152 + 12, 0x00090000},
      {"groups out of order", 200 + 12, 0x00040001},
      {"top with a next sibling", 8 + 12 + 4, 1},
      {"code beyond 16 bits", 4, 0x10000 + 707},
  };
  const StoreSnapshot before = StoreSnapshot::Take();
  for (const Mutation& m : mutations) {
    SCOPED_TRACE(m.what);
    std::string bad = good;
    // The last case matters for its low bits: 0x10000 + 707 would pass as the good code 707 if the
    // reader kept only 16 of them.
    PutU32(bad, m.offset, m.value);
    Tower* t = LoadTop(bad);
    EXPECT_EQ(t, nullptr);
    ReleaseTower(&t);
    EXPECT_TRUE(StoreSnapshot::Take() == before);
  }
  // The unchanged bytes have to load, or the refusals above would say nothing about the single
  // values altered.
  Tower* fine = LoadTop(good);
  EXPECT_NE(fine, nullptr) << "the unchanged file loads";
  for (Tower** t : {&fine, &mid, &top}) ReleaseTower(t);
}

TEST_F(TowerFileTest, TreesDeeperThanATowerReachesAreRefused) {
  Tower* top = NewTopLevelEntity(709);
  // The loop releases each Tower that it steps down from. Starting on a duplicate keeps top alive
  // for the save and the release at the end.
  Tower* level = DuplicateTower(top);
  for (int depth = 1; depth <= 32; ++depth) {
    // The top is level 0, so 32 steps fill levels 1 to 32, the deepest that a Tower reaches.
    Tower* deeper = InsertEntity(level, 0, 5, nullptr);
    ReleaseTower(&level);
    level = deeper;
  }
  ReleaseTower(&level);
  const std::string bytes = Save(top, "deep.twr");
  Tower* atTop = LoadTop(bytes);
  EXPECT_NE(atTop, nullptr) << "32 levels below the top level fit";
  ReleaseTower(&atTop);
  Tower* parent = NewTopLevelEntity(710);
  Tower* place = GetChildTower(parent, 0);
  const StoreSnapshot before = StoreSnapshot::Take();
  // Under a parent the file's top entity would stand at level 1 and its deepest at 33, so the same
  // bytes that loaded at the top level are refused here. The limit therefore depends on the place
  // of loading, not on the file alone.
  EXPECT_EQ(LoadDOSFileFromMemory(bytes.data(), bytes.size(), place), nullptr) << "one level deeper does not";
  EXPECT_TRUE(StoreSnapshot::Take() == before);
  for (Tower** t : {&top, &parent, &place}) ReleaseTower(t);
}

// A tree 33 entity levels deep below its top: one more than a top-level
// entity may hold.
Tower* TooDeepTree() {
  Tower* top = NewTopLevelEntity(714);
  Tower* level = DuplicateTower(top);
  for (int depth = 1; depth <= 32; ++depth) {
    Tower* deeper = InsertEntity(level, 0, 5, nullptr);
    ReleaseTower(&level);
    level = deeper;
  }
  // The 33rd level cannot be inserted through a Tower: it is linked by hand.
  Entity* deepest = TowerEntity(level);
  // Both nodes are bare headers, set whole by the two assignments below. The group needs its flag
  // and a child, or the saved file could be refused for those instead of for its depth.
  auto* group = static_cast<TypeGroup*>(AllocNode(kTowerNodeHeaderSize));
  auto* child = static_cast<Entity*>(AllocNode(kTowerNodeHeaderSize));
  *group = TowerNode{kNodeIsTypeGroup, 6, 0, 0, 0, NodeRefOf(child)};
  *child = TowerNode{0, 6, 0, 0, 0, 0};
  deepest->firstChild = NodeRefOf(group);
  ReleaseTower(&level);
  return top;
}

// Every reader of tower files (memory and disk) meets each damaged file the
// same way: refused, with what is wrong, and the store exactly as it was
// (every node, every chunk, the repoint table of the last load). Damage the
// format tolerates (a count that is not the number of entities, a
// reference to a node the file does not hold) loads, and the loaded tree,
// deleted, leaves the store as it was but for its repoint table.
TEST_F(TowerFileTest, DamagedFilesAreRefusedWithTheirReasonAndTheStoreExactlyAsItWas) {
  Tower* top = NewTopLevelEntity(707);
  Tower* mid = InsertEntity(top, 16, 5, "abcdefghijklmno");
  InsertTagged(mid, 8, 1);
  InsertPayload(top, 113, PayloadWith(16, 4, NodeRefOf(TowerEntity(mid))));
  ReleaseTower(&mid);
  const std::string good = Save(top, "good.twr");
  DeleteEntity(top);
  ReleaseTower(&top);
  // Records: top entity at 8, its group 5 at 40, mid at 72, mid's group 8 at
  // 120, its child at 152, the group 113 at 200, its child at 232.
  ASSERT_EQ(good.size(), 232u + 12 + 36);
  // In the file a reference holds the identifier of the record it names, so the field of the 113
  // entity carries this value and not mid's place in the store. Adding 1000 to it gives the
  // reference that leads to no record.
  const std::uint32_t midId = U32At(good, 72 + 4);
  Tower* deepTop = TooDeepTree();
  const std::string deep = Save(deepTop, "deep.twr");
  DeleteEntity(deepTop);
  ReleaseTower(&deepTop);

  const auto with = [&good](std::size_t offset, std::uint32_t value) {
    std::string bytes = good;
    PutU32(bytes, offset, value);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;  // null: the file loads
    bool refersNowhere = false;
  };
  // The cuts tell two reasons apart. At 72 + 7 the 12-byte head itself is incomplete, so the file
  // ends too early; at 72 + 12 + 24 the head is whole and asks for a node of 36 bytes where 24 are
  // left. The cut at 232 falls exactly between two records, yet the file is incomplete, since the
  // group before it still names a child.
  const Case cases[] = {
      {"empty", "", "it is shorter than its header"},
      {"cut in the header", good.substr(0, 6), "it is shorter than its header"},
      {"cut after the header", good.substr(0, 8), "it ends before its last record"},
      {"cut in a record's head", good.substr(0, 72 + 7), "it ends before its last record"},
      {"cut in a payload", good.substr(0, 72 + 12 + 24), "a record is longer than the file"},
      {"cut before the last record", good.substr(0, 232), "it ends before its last record"},
      {"cut in the last payload", good.substr(0, good.size() - 1), "a record is longer than the file"},
      {"a record longer than the file", with(72 + 8, 5000), "a record is longer than the file"},
      {"a record shorter than a node", with(72 + 8, 12), "a record is shorter than a node"},
      {"a group where an entity belongs", with(72 + 12, 0x00050001), "a group stands where an entity belongs"},
      {"an empty group", with(40 + 12 + 16, 0), "a group holds no entities"},
      {"a code past 16 bits", with(4, 0x10000 + 707), "its header names no type code"},
      {"nesting past the limit", deep, "it nests deeper than the store allows"},
      {"a bad count", with(0, 0xFFFFFFFF), nullptr},
      {"a count of none", with(0, 0), nullptr},
      {"a reference to nowhere", with(232 + 12 + 20 + 4, midId + 1000), nullptr, true},
  };
  Tower* keep = LoadTop(good);  // leaves a repoint table that a refusal keeps
  ASSERT_NE(keep, nullptr);
  const std::string path = PathOf("damaged.twr");
  for (bool fromDisk : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(fromDisk ? "disk: " : "memory: ") + c.what);
      // Taken anew for each case, because a file that loads replaces the repoint table and the
      // next refusal has to keep that newer one.
      const StoreSnapshot before = StoreSnapshot::Take();
      Tower* t = NewTower(0);
      std::string reason;
      Tower* loaded = nullptr;
      if (fromDisk) {
        pl3test::WriteFileBytes(path, c.bytes);
        loaded = LoadDOSFile(path.c_str(), t, &reason);
      } else {
        loaded = LoadDOSFileFromMemory(c.bytes.data(), c.bytes.size(), t, &reason);
      }
      if (c.reason) {
        EXPECT_EQ(loaded, nullptr);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(TowerEntity(t), nullptr) << "the Tower stands on nothing";
        ReleaseTower(&t);
        EXPECT_EQ(SnapshotDifference(before, StoreSnapshot::Take()), "");
        continue;
      }
      ASSERT_EQ(loaded, t);
      const Entity* info = NewestChild(TowerEntity(t), 113);
      ASSERT_NE(info, nullptr);
      // The reference to mid must lead to the loaded copy of mid, the one child of code 5. The
      // altered identifier matches no record, and its field must become 0.
      EXPECT_EQ(FieldOf(info, 4), c.refersNowhere ? 0u : NodeRefOf(NewestChild(TowerEntity(t), 5)));
      EXPECT_LT(CurrentFileRepointTable()->capacity, 0xFFFFFFFFu / 8) << "a bad count only sizes the table";
      DeleteEntity(t);
      ReleaseTower(&t);
      StoreSnapshot after = StoreSnapshot::Take();
      // Put back in the snapshot only; the store keeps the new table. A load that succeeds is
      // meant to replace it, so it is left out of the comparison and all the rest must be equal.
      after.repointTable = before.repointTable;
      after.repointCount = before.repointCount;
      EXPECT_EQ(SnapshotDifference(before, after), "");
    }
  }
  Tower* t = NewTower(0);
  std::string reason;
  EXPECT_EQ(LoadDOSFile(PathOf("absent.twr").c_str(), t, &reason), nullptr);
  EXPECT_EQ(reason, "it cannot be opened");
  for (Tower** k : {&t, &keep}) ReleaseTower(k);
}

TEST_F(TowerFileTest, NothingToSaveIsShown) {
  // Cleared first, so that the one record expected below can only come from this save.
  pl3::ClearResponderRecords();
  EXPECT_EQ(SaveDOSFile(nullptr, PathOf("none.twr").c_str()), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Nothing to save");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "SaveDOSFile");
  // The mask keeps the icon bits, so the message's other flags, such as its buttons, are not fixed
  // by this test.
  EXPECT_EQ(pl3::ResponderRecords()[0].flags & MB_ICONMASK, MB_ICONEXCLAMATION);

  Tower* empty = NewTower(0);
  EXPECT_EQ(SaveDOSFile(empty, PathOf("none.twr").c_str()), 0) << "a Tower on no entity saves nothing";
  // Both refused saves were given this name, so neither may have left even an empty file.
  EXPECT_FALSE(std::filesystem::exists(PathOf("none.twr")));
  ReleaseTower(&empty);
}

TEST_F(TowerFileTest, FailedSaveKeepsTheExistingFile) {
  Tower* top = NewTopLevelEntity(711);
  InsertTagged(top, 5, 1);
  const std::string path = PathOf("kept.twr");
  pl3test::WriteFileBytes(path, "what the user saved before");
  // The temporary file cannot be made: a folder stands in its place.
  std::filesystem::create_directory(path + ".saving");
  // The save goes through a file named after the target with .saving added. With a folder of that
  // name in the way it fails before the old file is touched.
  EXPECT_EQ(SaveDOSFile(top, path.c_str()), 0);
  EXPECT_EQ(pl3test::ReadFileBytes(path), "what the user saved before");
  std::filesystem::remove(path + ".saving");
  EXPECT_EQ(SaveDOSFile(top, PathOf("missing-folder/x.twr").c_str()), 0);
  // With the folder gone the same tree saves to the same path, which shows that the folder alone
  // stopped the first attempt. The new content replaces the old, and the temporary name is free
  // again.
  EXPECT_EQ(SaveDOSFile(top, path.c_str()), 1);
  EXPECT_NE(pl3test::ReadFileBytes(path), "what the user saved before");
  EXPECT_FALSE(std::filesystem::exists(path + ".saving"));
  ReleaseTower(&top);
}

TEST_F(TowerFileTest, MissingFileLoadsNothing) {
  Tower* t = NewTower(0);
  EXPECT_EQ(LoadDOSFile(PathOf("absent.twr").c_str(), t), nullptr);
  // A length of 10 is more than the 8-byte header, so it is the null pointer and not the length
  // that has to be noticed.
  EXPECT_EQ(LoadDOSFileFromMemory(nullptr, 10, t), nullptr);
  ReleaseTower(&t);
}

// Builds a tower file by hand, the way a file written with real node
// addresses looks: links and identifiers are arbitrary non-zero values.
struct FileBuilder {
  std::string bytes;
  void U32(std::uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
  FileBuilder(std::uint32_t count, std::uint32_t topCode) {
    U32(count);
    U32(topCode);
  }
  void Record(std::uint32_t number, std::uint32_t saved, std::uint16_t flags, std::uint16_t code, std::uint32_t next,
              std::uint32_t firstChild, const std::vector<std::uint8_t>& payload = {}) {
    // Groups take number 0 and flag 1, entities count from 1, and saved is the identifier that
    // links and references use. Both size fields come from the payload (16 bytes give a node size
    // of 36), so a record made here agrees with itself.
    U32(number);
    U32(saved);
    U32(20 + static_cast<std::uint32_t>(payload.size()));
    U32(flags | std::uint32_t{code} << 16);
    U32(next);
    U32(0xDEADBEEF);  // previous sibling: ignored on load
    U32(static_cast<std::uint32_t>(payload.size()));
    U32(firstChild);
    bytes.append(payload.begin(), payload.end());
  }
};

TEST_F(TowerFileTest, TheHeadersCodePlacesATopEntityThatKeepsItsOwnCode) {
  FileBuilder file(2, 612);
  file.Record(1, 0x10, 0, 611, 0, 0x20);
  file.Record(0, 0x20, 1, 5, 0, 0x30);
  file.Record(2, 0x30, 0, 5, 0, 0, PayloadWith(16, 0, 7));
  Tower* loaded = LoadTop(file.bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(LastLevel(loaded).typeCode, 612);
  Entity* top = TowerEntity(loaded);
  EXPECT_EQ(top->typeCode, 611) << "the entity keeps the code of its own record";
  EXPECT_EQ(NodeAt<TypeGroup>(LastLevel(loaded).group)->typeCode, 612) << "the header's code names its group";
  EXPECT_EQ(FieldOf(NewestChild(top, 5), 0), 7u);
  ReleaseTower(&loaded);

  // Re-pointing goes by the entity's own code, not the header's.
  FileBuilder locator(2, 611);
  // The field at 88 names 0x30, a record further on in the file, so it cannot be settled when this
  // record is read unless the later node's place is known. It is found through the record's code
  // 20, for the header says 611.
  locator.Record(1, 0x10, 0, 20, 0, 0x20, PayloadWith(96, 88, 0x30));
  locator.Record(0, 0x20, 1, 5, 0, 0x30);
  locator.Record(2, 0x30, 0, 5, 0, 0, PayloadWith(16, 0, 7));
  loaded = LoadTop(locator.bytes);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(FieldOf(TowerEntity(loaded), 88), NodeRefOf(NewestChild(TowerEntity(loaded), 5)));
  ReleaseTower(&loaded);
}

TEST_F(TowerFileTest, AHeaderNamingAnotherCodeLoadsAndSavesBackTheSameRecords) {
  ReferenceFixture f;
  const std::string saved = Save(f.design, "saved.twr");
  std::string other = saved;
  // The top code is the header's second u32. It goes from 600 to 601 while each record stays as it
  // was.
  PutU32(other, 4, U32At(saved, 4) + 1);
  Tower* loaded = LoadTop(other);
  ASSERT_NE(loaded, nullptr);
  // The records come back byte for byte; the header names the top node's
  // own code again.
  EXPECT_EQ(Save(loaded, "again.twr"), saved);
  ReleaseTower(&loaded);
}

// A file whose header names another code than its top entity's puts the
// entity in the header's group. Deleting it takes it out of that group,
// whether it is the group's newest or not, even when a group of its own code
// stands beside: nothing else is touched and nothing stays.
TEST_F(TowerFileTest, AnEntityLoadedUnderAnotherCodeIsDeletedWhole) {
  FileBuilder file(2, 612);
  file.Record(1, 0x10, 0, 611, 0, 0x20);
  file.Record(0, 0x20, 1, 5, 0, 0x30);
  file.Record(2, 0x30, 0, 5, 0, 0, PayloadWith(16, 0, 7));
  // This gives the store a group of 611, the code that the loaded entity carries itself. A
  // deletion that looked for the group by the entity's own code would come to this one instead of
  // 612.
  Tower* stranger = NewTopLevelEntity(611);
  Tower* placeholder = NewTopLevelEntity(0);  // a second entity of the RootGroup's code
  const StoreSnapshot before = StoreSnapshot::Take();
  for (bool newestFirst : {true, false}) {
    SCOPED_TRACE(newestFirst ? "newest first" : "oldest first");
    Tower* older = LoadTop(file.bytes);
    Tower* newer = LoadTop(file.bytes);
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    // The second load stands in front. Deleting newer first thus takes the group's first child
    // each time, while deleting older first takes an entity from behind another one.
    ASSERT_EQ(TowerEntity(newer)->next, LastLevel(older).entity);
    for (Tower** t : newestFirst ? std::vector<Tower**>{&newer, &older} : std::vector<Tower**>{&older, &newer}) {
      DeleteEntity(*t);
      ReleaseTower(t);
    }
    StoreSnapshot after = StoreSnapshot::Take();
    after.repointTable = before.repointTable;
    after.repointCount = before.repointCount;
    // The group of 612 has to go with its last entity; left empty it would show as one more
    // top-level code and one more node.
    EXPECT_EQ(SnapshotDifference(before, after), "");
  }
  // The same through a search Tower over the top level, as a walk finds it.
  Tower* loaded = LoadTop(file.bytes);
  // Releasing the Tower leaves the entity in the store. The deletion below then starts from a
  // Tower that a search has placed, not from the one the loader filled in.
  ReleaseTower(&loaded);
  Tower* search = NewTower(0);
  // The search goes by the code of the group, 612, and not by the 611 that the entity itself
  // carries. Both are set up before the first FindNextEntity.
  LastLevel(search).typeCode = 612;
  ResetTowerSearch(search, kSearchMatch);
  ASSERT_NE(FindNextEntity(search), nullptr);
  DeleteEntity(search);
  ReleaseTower(&search);
  StoreSnapshot after = StoreSnapshot::Take();
  after.repointTable = before.repointTable;
  after.repointCount = before.repointCount;
  EXPECT_EQ(SnapshotDifference(before, after), "");
  for (Tower** t : {&stranger, &placeholder}) ReleaseTower(t);
}

TEST_F(TowerFileTest, RepointTableCapacityFollowsTheHeadersCount) {
  // The count sizes the table even when the file holds fewer entities; only
  // a count far beyond what the bytes could hold is capped.
  struct Case {
    std::uint32_t count;
    std::uint32_t capacity;
  };
  // The rule is again (count / 1024 + 1) * 1024: a count of 5000 gives 4 + 1 = 5 steps, 5120
  // entries. For 0xFFFFFFFF the result is what a count of 1 << 20 would give, 1048576 + 1024.
  for (const Case& c : {Case{0, 1024}, Case{1000, 1024}, Case{1024, 2048}, Case{5000, 5120},
                        Case{0xFFFFFFFF, (1u << 20) + 1024}}) {
    SCOPED_TRACE(c.count);
    FileBuilder file(c.count, 613);
    // One record in each case, whatever the header says, so the number of entries used is 1
    // throughout.
    file.Record(1, 0x10, 0, 613, 0, 0);
    Tower* loaded = LoadTop(file.bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(CurrentFileRepointTable()->capacity, c.capacity);
    EXPECT_EQ(CurrentFileRepointTable()->count, 1u);
    ReleaseTower(&loaded);
  }
}

TEST_F(TowerFileTest, StoredReferencesAreKeyedBySavedAddresses) {
  FileBuilder file(5, 600);
  file.Record(1, 0x00A00010, 0, 600, 0, 0x00A00100);
  // Links are saved addresses here. The groups chain from 0x00A00100 to 0x00A00150 to 0x00A00200
  // through next, each names its first entity as first child, and its entities stand between it
  // and the next group. The order of records and the links have to agree.
  file.Record(0, 0x00A00100, 1, 20, 0x00A00150, 0x00A00110);
  file.Record(2, 0x00A00110, 0x64, 20, 0, 0, PayloadWith(96, 88, 0x00A00010));  // marks the top entity
  file.Record(0, 0x00A00150, 1, 105, 0x00A00200, 0x00A00300);
  file.Record(3, 0x00A00300, 0, 105, 0, 0, PayloadWith(16, 0, 2));
  file.Record(0, 0x00A00200, 1, 113, 0, 0x00A00400);
  file.Record(4, 0x00A00400, 0, 113, 0x00A00500, 0, PayloadWith(16, 4, 0x00A00300));  // the definition
  file.Record(5, 0x00A00500, 0, 113, 0, 0, PayloadWith(16, 4, 0x00BEEF00));  // nothing in the file
  Tower* loaded = LoadTop(file.bytes);
  ASSERT_NE(loaded, nullptr);
  Entity* top = TowerEntity(loaded);
  EXPECT_EQ(GroupCodes(top), (std::vector<std::uint16_t>{20, 105, 113}));
  Entity* locator = NewestChild(top, 20);
  EXPECT_EQ(FieldOf(locator, 88), NodeRefOf(top));
  // The record carried 0x64, which is 0x04, 0x20 and 0x40. Of these the load keeps 0x04 and drops
  // the other two.
  EXPECT_EQ(locator->flags, kEntitySelected) << "drawing state bits are cleared";
  Entity* definition = NewestChild(top, 105);
  Entity* newest = NewestChild(top, 113);
  EXPECT_EQ(FieldOf(newest, 4), NodeRefOf(definition)) << "the first record of a group is its newest entity";
  Entity* older = NodeAt<Entity>(newest->next);
  ASSERT_NE(older, nullptr);
  EXPECT_EQ(older->previous, NodeRefOf(newest));
  EXPECT_EQ(FieldOf(older, 4), 0u);
  // The table holds the five numbered entities; the three group records have number 0 and are not
  // in it.
  EXPECT_EQ(CurrentFileRepointTable()->count, 5u);
  ReleaseTower(&loaded);
}

TEST_F(TowerFileTest, EveryReferenceFieldIsRepointedOrCleared) {
  struct Case {
    std::uint16_t code;
    std::uint32_t payloadSize;
    std::uint32_t offset;
  };
  // Each row is a code, a payload size and the offset of the reference, which must fit with its 4
  // bytes: for 117 the field ends at 276 of 288. A code that gains a reference field needs a row
  // here too.
  const Case cases[] = {{20, 96, 88},   {32, 16, 4},    {113, 16, 4},   {111, 16, 8},
                        {116, 16, 8},   {117, 288, 272}, {164, 16, 0},   {283, 16, 0},
                        {11002, 16, 0}, {11010, 16, 0},  {11015, 16, 0}, {11016, 16, 0}};
  Tower* outside = NewTopLevelEntity(601);
  Entity* stranger = InsertTagged(outside, 40, 1);
  Tower* design = NewTopLevelEntity(600);
  InsertTagged(design, 40, 2);
  // Under each code: one entity that refers inside the file (newest) and one
  // that refers outside it.
  for (const Case& c : cases) {
    for (NodeRef ref : {NodeRefOf(stranger), LastLevel(design).entity}) {
      std::vector<std::uint8_t> payload = PayloadWith(c.payloadSize, c.offset, ref);
      // Without this bit the field of 117 would be a plain number and the outside value would not
      // be cleared.
      if (c.code == 117) payload[0] |= 0x04;
      InsertPayload(design, c.code, payload);
    }
  }
  // The conditional fields that are left alone: a zero marked entity or
  // record, a mapping to nothing.
  InsertPayload(design, 20, PayloadWith(96, 88, 0));
  InsertPayload(design, 164, PayloadWith(16, 0, 0));
  InsertPayload(design, 283, PayloadWith(16, 0, 0xFFFFFFFF));

  const std::string bytes = Save(design, "fields.twr");
  Tower* loaded = LoadTop(bytes);
  ASSERT_NE(loaded, nullptr);
  Entity* top = TowerEntity(loaded);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Entity* e = NewestChild(top, c.code);
    ASSERT_NE(e, nullptr);
    // For these three codes the entity inserted last, the one whose value is not a reference, is
    // the newest and stands in front of the pair. It is checked first, and then e moves on to the
    // pair.
    if (c.code == 20 || c.code == 164 || c.code == 283) {
      EXPECT_EQ(FieldOf(e, c.offset), c.code == 283 ? 0xFFFFFFFFu : 0u) << "left as it was";
      e = NodeAt<Entity>(e->next);
    }
    EXPECT_EQ(FieldOf(e, c.offset), NodeRefOf(top)) << "a reference inside the file";
    EXPECT_EQ(FieldOf(NodeAt<Entity>(e->next), c.offset), 0u) << "a reference outside the file";
  }
  for (Tower** t : {&loaded, &design, &outside}) ReleaseTower(t);
}

TEST_F(TowerFileTest, FilesLargerThanTheBuffersRoundTrip) {
  Tower* top = NewTopLevelEntity(712);
  // 80 payloads of 4000 bytes make 320000 bytes, spread over the codes 5, 6 and 7. Each payload
  // starts at another value (0, 7, 14 and so on), so one taken for another shows when the bytes
  // are compared.
  for (std::uint32_t i = 0; i < 80; ++i) {
    std::vector<std::uint8_t> payload(4000);
    for (std::size_t k = 0; k < payload.size(); ++k) payload[k] = static_cast<std::uint8_t>(i * 7 + k);
    InsertPayload(top, static_cast<std::uint16_t>(5 + i % 3), payload);
  }
  const std::string bytes = Save(top, "large.twr");
  // Guards the purpose of the test: if the buffer grows past the size of this file, it fails here
  // instead of passing without a single refill.
  ASSERT_GT(bytes.size(), kSerialiserReadBufferSize);
  Tower* fromFile = NewTower(0);
  ASSERT_EQ(LoadDOSFile(PathOf("large.twr").c_str(), fromFile), fromFile);
  EXPECT_EQ(Save(fromFile, "large-again.twr"), bytes);
  Tower* fromMemory = LoadTop(bytes);
  ASSERT_NE(fromMemory, nullptr);
  EXPECT_EQ(Save(fromMemory, "large-memory.twr"), bytes);
  for (Tower** t : {&fromFile, &fromMemory, &top}) ReleaseTower(t);
}

// A tree as designs hold them, the same for the same seed: entities of many
// codes, sizes from empty to larger than the read buffer, nested four deep,
// and every kind of stored reference, pointing inside the tree, outside it,
// or holding the values that are not references.
Tower* GeneratedTree(std::uint32_t seed, std::uint32_t entities, const Tower* outside) {
  // This generator gives the same numbers with every standard library, and they are used by
  // remainder, not through a distribution, whose results may differ. The recorded digests depend
  // on each draw: adding, dropping or reordering a call of random() makes another tree.
  std::mt19937 random(seed);
  const std::uint16_t referenceCodes[] = {20, 32, 113, 111, 116, 117, 164, 283, 11002, 11010, 11015, 11016};
  Tower* top = NewTopLevelEntity(static_cast<std::uint16_t>(700 + seed % 50));
  std::vector<Tower*> parents{top};
  // The nodes that a reference may name. The first lies outside the tree, so some references point
  // out of the file.
  std::vector<NodeRef> made{NodeRefOf(TowerEntity(outside))};
  for (std::uint32_t i = 0; i < entities; ++i) {
    const Tower* parent = parents[random() % parents.size()];
    const bool reference = random() % 4 == 0;
    const std::uint16_t code = reference ? referenceCodes[random() % std::size(referenceCodes)]
                                         : static_cast<std::uint16_t>(1 + random() % 60);
    // One draw in eight, on average, gives an empty payload; the others give 4 to 320 bytes in
    // steps of 4.
    std::uint32_t size = random() % 8 == 0 ? 0 : 4 * (1 + random() % 80);
    if (random() % 500 == 0) size = kSerialiserReadBufferSize + 4 * (random() % 1000);
    // The furthest reference field, that of 117, ends at 272 + 4 = 276. Without this minimum the
    // copy into the payload below could write past its end.
    if (reference) size = std::max<std::uint32_t>(size, 296);
    std::vector<std::uint8_t> payload(size);
    for (auto& b : payload) b = static_cast<std::uint8_t>(random());
    if (reference) {
      const int field = RepointFieldOffset(code);
      const std::uint32_t pick = static_cast<std::uint32_t>(random() % 8);
      // Out of eight values, one gives 0 and one 0xFFFFFFFF, the two that stand for no reference.
      // The other six name the outside entity or a node made earlier, never one still to come.
      std::uint32_t value = pick == 0 ? 0 : pick == 1 ? 0xFFFFFFFFu : made[random() % made.size()];
      std::memcpy(payload.data() + field, &value, 4);
      payload[0] = static_cast<std::uint8_t>(random() % 2 ? 0x04 : 0x00);
    }
    Tower* t = InsertEntity(parent, size, code, payload.data());
    made.push_back(NodeRefOf(TowerEntity(t)));
    // The two limits come first, so random() is drawn only for an entity that could become a
    // parent; another order of the conditions would change the tree. Parents reach level 3 at
    // most, which puts the deepest entity at level 4.
    if (parents.size() < 40 && t->lastLevel < 4 && random() % 10 == 0) parents.push_back(t);
    else ReleaseTower(&t);
  }
  // Starts at 1 because parents[0] is top, which goes to the caller and is the caller's to
  // release.
  for (std::size_t i = 1; i < parents.size(); ++i) ReleaseTower(&parents[i]);
  return top;
}

// The loaded tree, node for node, is what the loader gave before it was made
// faster: digests recorded from the earlier loader on fixed trees, loaded from
// a file and from memory into a fresh store (so the very same chunks), and
// the fixture of stored references.
TEST_F(TowerFileTest, LoadsGiveTheTreesRecordedFromTheEarlierLoader) {
  struct Case {
    std::uint32_t seed;
    std::uint32_t entities;
    std::uint64_t digest;
  };
  // The digests hold for exactly these seeds and entity counts. On a mismatch the value found is
  // printed in hexadecimal, while the table is in decimal.
  for (const Case& c : {Case{1, 50, 15864436978137020506ull}, Case{2, 3000, 14171735702136524732ull},
                        Case{3, 20000, 11176127676961315921ull}}) {
    SCOPED_TRACE(c.seed);
    // What follows the reset is part of what was recorded: another insert or load before the first
    // digest could move the loaded nodes to other chunks.
    pl3::ResetGlobalStateForTests();
    Tower* outside = NewTopLevelEntity(601);
    InsertTagged(outside, 5, 1);
    Tower* top = GeneratedTree(c.seed, c.entities, outside);
    const std::string bytes = Save(top, "generated.twr");
    Tower* fromFile = NewTower(0);
    ASSERT_EQ(LoadDOSFile(PathOf("generated.twr").c_str(), fromFile), fromFile);
    const std::uint64_t digest = storetest::LoadedTreeDigest(TowerEntity(fromFile), true);
    EXPECT_EQ(digest, c.digest) << std::hex << digest;
    EXPECT_EQ(CurrentFileRepointTable()->count, c.entities + 1) << "every entity of the file, the top too";
    // The trees from file and memory are both alive and so lie in different nodes. They are
    // compared with each other, by the digest without its second argument, and not with the
    // recorded value.
    Tower* fromMemory = LoadTop(bytes);
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_EQ(storetest::LoadedTreeDigest(TowerEntity(fromMemory)),
              storetest::LoadedTreeDigest(TowerEntity(fromFile)));
    for (Tower** t : {&fromMemory, &fromFile, &top, &outside}) ReleaseTower(t);
  }
  pl3::ResetGlobalStateForTests();
  ReferenceFixture f;
  Tower* loaded = LoadTop(Save(f.design, "fixture.twr"));
  ASSERT_NE(loaded, nullptr);
  const std::uint64_t digest = storetest::LoadedTreeDigest(TowerEntity(loaded), true);
  EXPECT_EQ(digest, 3932540582511631801ull) << std::hex << digest;
  ReleaseTower(&loaded);
}

// The lookup is asked directly, without the fixture, a store or a file. An offset of -1 means that
// the code holds no reference, while 0 is a real offset, the start of the payload.
TEST(TowerFileFields, ReferenceFieldsByTypeCode) {
  struct Case {
    std::uint16_t code;
    int offset;
  };
  for (const Case& c : {Case{20, 88}, Case{32, 4}, Case{113, 4}, Case{111, 8}, Case{116, 8}, Case{117, 272},
                        Case{164, 0}, Case{283, 0}, Case{11002, 0}, Case{11010, 0}, Case{11015, 0},
                        Case{11016, 0}, Case{106, -1}, Case{0, -1}}) {
    EXPECT_EQ(RepointFieldOffset(c.code), c.offset) << c.code;
  }
}

}  // namespace
