#include "store/item_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <signal.h>

#include "platform/long_work.h"
#include "platform/responder.h"
#include "platform/session_end.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/store/store_snapshot.h"
#include "tests/store/tower_test_support.h"

namespace {

using towertest::FirstOfCode;
using towertest::WordAt;
using towertest::Words;

using Bytes = std::vector<std::uint8_t>;

// Stream bytes written from the record tables, not through the writer.
struct StreamBytes {
  Bytes b;
  explicit StreamBytes(std::uint32_t count) { U32(count); }
  StreamBytes& U8(std::uint8_t v) {
    b.push_back(v);
    return *this;
  }
  StreamBytes& U16(std::uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
  StreamBytes& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  StreamBytes& Group(std::uint8_t f) { return U8(0x10 | f); }
  // An entity record: flag, [saved address], node flags, code, length, payload.
  StreamBytes& Entity(std::uint8_t f, std::uint32_t saved, std::uint16_t flags, std::uint16_t code, const Bytes& payload) {
    U8(f);
    if (f & 0x08) U32(saved);
    U16(flags).U16(code).U32(static_cast<std::uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return *this;
  }
};



class ItemStreamTest : public testing::Test {
 protected:
  void SetUp() override { parent = towertest::NewTopLevelEntity(700); }
  void TearDown() override { ReleaseTower(&parent); }
  Tower* Parse(const Bytes& s, std::string* error = nullptr) {
    return ParseRecordStream(s.data(), s.size(), parent, error);
  }
  Tower* parent = nullptr;
};

// A PCB with a pad-stack definition (105, saved at 0x2000) and two symbol
// instance infos (113) in one group: the first refers to the definition, the
// second to an address that is not in the stream.
StreamBytes HandBuiltStream() {
  StreamBytes s(4);
  s.Entity(0x0C, 0x1000, 0x0004, 102, {'a', 'b', 'c', 'd'});
  s.Group(0x04 | 0x01);  // code 105: read 7 bytes into the next record
  s.Entity(0x08, 0x2000, 0, 105, Bytes(8, 0));
  s.Group(0x04 | 0x02);  // code 113: read 3 bytes into the next record
  s.Entity(0x01, 0, 0x0060, 113, Words({7, 0x2000}));
  s.Entity(0x02, 0, 0, 113, Words({8, 0x9999}));
  return s;
}

}  // namespace

TEST_F(ItemStreamTest, HandBuiltStreamLoadsWithItsReferenceRePointed) {
  Tower* doc = Parse(HandBuiltStream().b);
  ASSERT_NE(doc, nullptr);
  const Entity* pcb = TowerEntity(doc);
  EXPECT_EQ(pcb->typeCode, 102);
  EXPECT_EQ(std::memcmp(EntityPayload(pcb), "abcd", 4), 0);
  EXPECT_EQ(pcb->flags, 0x0004);  // stored flags are kept as they were
  EXPECT_EQ(towertest::GroupCodes(pcb), (std::vector<std::uint16_t>{105, 113}));

  const Entity* def = FirstOfCode(pcb, 105);
  const Entity* first = FirstOfCode(pcb, 113);
  ASSERT_NE(first, nullptr);
  const Entity* second = NodeAt<Entity>(first->next);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->previous, NodeRefOf(first));
  EXPECT_EQ(WordAt(first, 0), 7u);
  EXPECT_EQ(WordAt(first, 4), NodeRefOf(def)) << "re-pointed to the loaded definition";
  EXPECT_EQ(first->flags, 0) << "bits 0x20 and 0x40 are cleared";
  EXPECT_EQ(WordAt(second, 4), 0u) << "an address not in the stream becomes 0";

  // The document hangs under the parent and is found by a search.
  Tower* found = GetChildTower(parent, 102);
  EXPECT_EQ(FindNextEntity(found), pcb);
  ReleaseTower(&found);
  ReleaseTower(&doc);
}

TEST_F(ItemStreamTest, ReferenceConditionsByType) {
  StreamBytes s(6);
  s.Entity(0x04, 0, 0, 102, {});
  s.Group(0x05);
  s.Entity(0x08, 0x50, 0, 20, Bytes(10, 0x11));  // short locator payload, padded to 96
  s.Group(0x07);
  s.Entity(0x00, 0, 0, 117, [] {  // byte 0 without 0x04: word 272 untouched
    Bytes p(276, 0);
    p[272] = 0x50;
    return p;
  }());
  s.Group(0x07);
  s.Entity(0x00, 0, 0, 283, Words({0xFFFFFFFF}));  // stays all ones
  s.Group(0x07);
  s.Entity(0x00, 0, 0, 323, Words({0, 0, 0, 0, 0, 0, 0, 0x50}));  // word at 28
  s.Group(0x06);
  s.Entity(0x00, 0, 0, 11015, Words({0x50}));
  Tower* doc = Parse(s.b);
  ASSERT_NE(doc, nullptr);
  const Entity* pcb = TowerEntity(doc);
  const Entity* locator = FirstOfCode(pcb, 20);
  EXPECT_EQ(locator->payloadSize, 96u) << "the node holds its working size";
  EXPECT_EQ(EntityPayload(locator)[9], 0x11);
  for (std::uint32_t i = 10; i < 96; ++i) ASSERT_EQ(EntityPayload(locator)[i], 0) << i;
  EXPECT_EQ(WordAt(FirstOfCode(pcb, 117), 272), 0x50u);
  EXPECT_EQ(WordAt(FirstOfCode(pcb, 283), 0), 0xFFFFFFFFu);
  EXPECT_EQ(WordAt(FirstOfCode(pcb, 323), 28), NodeRefOf(locator));
  EXPECT_EQ(WordAt(FirstOfCode(pcb, 11015), 0), NodeRefOf(locator));
  ReleaseTower(&doc);
}

TEST_F(ItemStreamTest, EmptyStreamInsertsNothing) {
  EXPECT_EQ(Parse(StreamBytes(0).b), nullptr);
  EXPECT_EQ(TowerEntity(parent)->firstChild, 0u);
}

TEST_F(ItemStreamTest, RepointTableOperations) {
  RepointTable* table = CreateRepointTable(2);
  AddRepointEntry(table, 30, 300);
  AddRepointEntry(table, 10, 100);
  AddRepointEntry(table, 20, 200);  // full: shown and dropped
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Repoint table creation overrun!");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Pelmora3");
  EXPECT_EQ(FindRepointedNode(table, 10, true), 100u);
  EXPECT_EQ(FindRepointedNode(table, 30, true), 300u);
  EXPECT_EQ(FindRepointedNode(table, 20, true), 0u);
  EXPECT_EQ(FindRepointedNode(table, 20, false), 20u);
  EXPECT_EQ(FindRepointedNode(table, 0, false), 0u);
  FreeRepointTable(table);
}

// Every damage loads nothing and leaves the parent as it was.
TEST_F(ItemStreamTest, DamagedStreamsLoadNothing) {
  const Bytes good = HandBuiltStream().b;
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    std::string error;
    EXPECT_EQ(Parse(Bytes(good.begin(), good.begin() + cut), &error), nullptr) << cut;
    EXPECT_NE(error, "") << cut;
    ASSERT_EQ(TowerEntity(parent)->firstChild, 0u) << cut;
  }
  struct Case {
    const char* what;
    Bytes stream;
  } cases[] = {
      {"length past the end", StreamBytes(1).U8(0).U16(0).U16(102).U32(0x7FFFFFFF).b},
      {"group at the top", StreamBytes(1).Group(0).Entity(0, 0, 0, 102, {}).b},
      {"entity where a group belongs", StreamBytes(2).Entity(0x04, 0, 0, 102, {}).Entity(0, 0, 0, 5, {}).b},
      {"entity of another code in a group",
       StreamBytes(3).Entity(0x04, 0, 0, 102, {}).Group(0x04).Entity(0x01, 0, 0, 5, {}).Entity(0x02, 0, 0, 6, {}).b},
      {"groups out of order",
       StreamBytes(3)
           .Entity(0x04, 0, 0, 102, {})
           .Group(0x05)
           .Entity(0, 0, 0, 9, {})
           .Group(0x06)
           .Entity(0, 0, 0, 5, {})
           .b},
      {"two items at the top", StreamBytes(2).Entity(0x01, 0, 0, 102, {}).Entity(0x02, 0, 0, 102, {}).b},
      {"huge count, few records", StreamBytes(0xFFFFFFFF).Entity(0x04, 0, 0, 102, {}).b},
      {"group without its child list", StreamBytes(2).Entity(0x04, 0, 0, 102, {}).Group(0).Entity(0, 0, 0, 5, {}).b},
      {"group whose items the count cuts off",
       StreamBytes(2)
           .Entity(0x04, 0, 0, 102, {})
           .Group(0x05)
           .Entity(0, 0, 0, 5, {})
           .Group(0x06)
           .Entity(0, 0, 0, 9, {})
           .b},
      {"later record not linked",
       StreamBytes(3).Entity(0x04, 0, 0, 102, {}).Group(0x04).Entity(0x01, 0, 0, 5, {}).Entity(0, 0, 0, 5, {}).b},
      {"later group not linked",
       StreamBytes(3)
           .Entity(0x04, 0, 0, 102, {})
           .Group(0x05)
           .Entity(0, 0, 0, 5, {})
           .Group(0x04)
           .Entity(0, 0, 0, 9, {})
           .b},
      {"records flagged past the count",
       StreamBytes(2).Entity(0x04, 0, 0, 102, {}).Group(0x04).Entity(0x01, 0, 0, 5, {}).Entity(0x02, 0, 0, 5, {}).b},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::uint64_t freeBefore = towertest::PoolFreeBytes();
    EXPECT_EQ(Parse(c.stream, &error), nullptr) << c.what;
    EXPECT_NE(error.find("damaged item stream"), std::string::npos) << c.what;
    ASSERT_EQ(TowerEntity(parent)->firstChild, 0u) << c.what;
    EXPECT_EQ(towertest::PoolFreeBytes(), freeBefore) << c.what << ": every node goes back to the pool";
  }
  // Nesting deeper than the store allows.
  StreamBytes deep(200);
  for (int i = 0; i < 100; ++i) deep.Entity(0x04, 0, 0, 50, {}).Group(0x04);
  EXPECT_EQ(Parse(deep.b), nullptr);
  EXPECT_EQ(TowerEntity(parent)->firstChild, 0u);
}

// An item with a chain of `levels` entities below it, each the only child
// of the one above.
Bytes ChainStream(int levels) {
  StreamBytes s(static_cast<std::uint32_t>(levels) + 1);
  s.Entity(levels ? 0x04 : 0, 0, 0, 102, {});
  for (int i = 1; i <= levels; ++i) s.Group(0x04).Entity(i < levels ? 0x04 : 0, 0, 0, 50, {});
  return s.b;
}

// A Tower standing `depth` levels below the top level, on a chain of new
// entities under a new top-level entity.
Tower* TowerAtDepth(int depth) {
  Tower* t = towertest::NewTopLevelEntity(701);
  for (int i = 0; i < depth; ++i) {
    Tower* deeper = InsertEmptyEntity(t, 50);
    ReleaseTower(&t);
    t = deeper;
  }
  return t;
}

// A PCB item holding one record of the code with the payload.
Bytes OneRecordUnderAPcb(std::uint16_t code, const Bytes& payload) {
  return StreamBytes(2).Entity(0x04, 0, 0, 102, {}).Group(0x04).Entity(0, 0, 0, code, payload).b;
}

// Each damaged stream is refused with what is wrong and leaves the store
// exactly as it was: no node kept, no group left under the parent, nothing
// moved. A count above the records the stream's flags hold and a reference
// to a node the stream does not hold load, the reference made 0.
TEST_F(ItemStreamTest, DamagedStreamsAreRefusedWithTheirReasonAndTheStoreExactlyAsItWas) {
  const Bytes good = HandBuiltStream().b;
  const auto cut = [&good](std::size_t size) { return Bytes(good.begin(), good.begin() + static_cast<long>(size)); };
  Bytes smallCount = good;
  smallCount[0] = 3;
  Bytes bigCount = good;
  bigCount[0] = 200;
  StreamBytes nowhere(2);
  nowhere.Entity(0x04, 0, 0, 102, {}).Group(0x04).Entity(0, 0, 0, 113, Words({7, 0x7777}));
  struct Case {
    const char* what;
    Bytes stream;
    const char* error;  // null: the stream loads
    bool refersNowhere = false;
  };
  const Case cases[] = {
      {"no count", cut(3), "damaged item stream: it has no record count"},
      {"cut after the count", cut(4), "damaged item stream: it ends before its count of records"},
      {"cut in a record's head", cut(4 + 7), "damaged item stream: it ends inside a record"},
      {"cut in a payload", cut(4 + 13 + 2), "damaged item stream: a payload runs past its end"},
      {"cut before the last record", cut(good.size() - 17),
       "damaged item stream: it ends before its count of records"},
      {"cut in the last payload", cut(good.size() - 1), "damaged item stream: a payload runs past its end"},
      {"a count below its records", smallCount, "damaged item stream: its records run on past its count"},
      {"a record longer than the stream", StreamBytes(1).U8(0).U16(0).U16(102).U32(1000).U32(7).b,
       "damaged item stream: a payload runs past its end"},
      {"nesting past the limit", ChainStream(32), "damaged item stream: its lists nest deeper than the store allows"},
      {"nesting to the limit", ChainStream(31), nullptr},
      {"a reference past its payload", OneRecordUnderAPcb(113, Bytes(7, 0)),
       "damaged item stream: a reference lies past its record's payload"},
      {"a conditional reference past its payload", OneRecordUnderAPcb(323, Words({0, 0, 0, 0, 0, 0})),
       "damaged item stream: a reference lies past its record's payload"},
      {"a reference at the start of an empty payload", OneRecordUnderAPcb(11002, {}),
       "damaged item stream: a reference lies past its record's payload"},
      {"a pad-stack instance whose flag names a reference it has no room for", OneRecordUnderAPcb(117, Bytes(272, 4)),
       "damaged item stream: a reference lies past its record's payload"},
      {"a pad-stack instance holding no reference, short", OneRecordUnderAPcb(117, Bytes(40, 0)), nullptr},
      {"a locator shorter than its reference, padded", OneRecordUnderAPcb(20, Bytes(10, 1)), nullptr},
      {"a count above its records", bigCount, nullptr},
      {"a reference to nowhere", nowhere.b, nullptr, true},
  };
  Tower* other = InsertEntity(parent, 4, 102, "old");  // a document already there
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const storetest::StoreSnapshot before = storetest::StoreSnapshot::Take();
    std::string error;
    Tower* doc = Parse(c.stream, &error);
    if (c.error) {
      EXPECT_EQ(doc, nullptr);
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(storetest::SnapshotDifference(before, storetest::StoreSnapshot::Take()), "");
      continue;
    }
    ASSERT_NE(doc, nullptr) << error;
    if (c.refersNowhere) {
      ASSERT_NE(FirstOfCode(TowerEntity(doc), 113), nullptr);
      EXPECT_EQ(WordAt(FirstOfCode(TowerEntity(doc), 113), 4), 0u);
    }
    DeleteEntity(doc);
    ReleaseTower(&doc);
    EXPECT_EQ(storetest::SnapshotDifference(before, storetest::StoreSnapshot::Take()), "");
  }
  ReleaseTower(&other);
}

// The session's end (SIGTERM) while a large item loads: the load stops at
// its next tick and is taken back whole, as a damaged one is, so that the
// program gets back to its loop, where the backups are written.
TEST_F(ItemStreamTest, ALoadTheSessionsEndStopsIsTakenBackWhole) {
  StreamBytes s(1 + 5000);
  s.Entity(0x04, 0, 0, 102, {});
  s.Group(0x04);
  for (int i = 0; i < 5000; ++i) s.Entity(i ? 0x02 | (i < 4999 ? 0x01 : 0) : 0x01, 0, 0, 5, Words({7}));
  Tower* whole = Parse(s.b);
  ASSERT_NE(whole, nullptr) << "the stream is sound";
  DeleteEntity(whole);
  ReleaseTower(&whole);

  // The signal comes while the records are read.
  int calls = 0;
  const pl3::LongWorkHook before = pl3::SetLongWorkHook({[](void* heard, std::size_t, std::size_t) {
    if (++*static_cast<int*>(heard) == 2) raise(SIGTERM);
  }, &calls});
  pl3::CloseWindowOnSignals(reinterpret_cast<HWND>(1));  // no window to post to
  const storetest::StoreSnapshot snapshot = storetest::StoreSnapshot::Take();
  std::string error;
  Tower* stopped = Parse(s.b, &error);
  const bool ending = pl3::SessionEndRequested();
  pl3::CloseWindowOnSignals(nullptr);
  pl3::SetLongWorkHook(before);
  EXPECT_TRUE(ending);
  EXPECT_EQ(calls, 2) << "it stopped at the first tick after the signal";
  EXPECT_EQ(stopped, nullptr);
  EXPECT_EQ(error, "damaged item stream: the session ended before it was read");
  EXPECT_EQ(storetest::SnapshotDifference(snapshot, storetest::StoreSnapshot::Take()), "");

  // The signal comes once every record is read, while their references are
  // set (the work's share then counts records, not bytes): taken back too.
  const pl3::LongWorkHook saved = pl3::SetLongWorkHook({[](void*, std::size_t, std::size_t total) {
    if (total == 5001) raise(SIGTERM);
  }, nullptr});
  pl3::CloseWindowOnSignals(reinterpret_cast<HWND>(1));
  error.clear();
  Tower* late = Parse(s.b, &error);
  const bool ended = pl3::SessionEndRequested();
  pl3::CloseWindowOnSignals(nullptr);
  pl3::SetLongWorkHook(saved);
  EXPECT_TRUE(ended) << "the references were set as long work";
  EXPECT_EQ(late, nullptr);
  EXPECT_EQ(error, "damaged item stream: the session ended before it was read");
  EXPECT_EQ(storetest::SnapshotDifference(snapshot, storetest::StoreSnapshot::Take()), "");
}

// How deep a stream may nest depends on where it is loaded: no entity may
// lie deeper than a Tower reaches. Under a parent at the deepest level the
// item itself has no room: the stream is refused, not the program ended.
TEST_F(ItemStreamTest, NestingIsBoundByTheParentsDepth) {
  for (int depth : {0, 10, 30, 31, kTowerMaxLevels - 1}) {
    SCOPED_TRACE(depth);
    Tower* deepParent = TowerAtDepth(depth);
    const int room = kTowerMaxLevels - 2 - depth;  // entity levels below the item
    const storetest::StoreSnapshot before = storetest::StoreSnapshot::Take();
    std::string error;
    if (room >= 0) {
      const Bytes fits = ChainStream(room);
      Tower* doc = ParseRecordStream(fits.data(), fits.size(), deepParent, &error);
      ASSERT_NE(doc, nullptr) << error;
      DeleteEntity(doc);
      ReleaseTower(&doc);
    }
    const Bytes tooDeep = ChainStream(room + 1);
    EXPECT_EQ(ParseRecordStream(tooDeep.data(), tooDeep.size(), deepParent, &error), nullptr);
    EXPECT_EQ(error, "damaged item stream: its lists nest deeper than the store allows");
    EXPECT_EQ(storetest::SnapshotDifference(before, storetest::StoreSnapshot::Take()), "");
    ReleaseTower(&deepParent);
  }
}

// Checks the store's shape below an entity: its groups strictly ascending,
// never empty, doubly linked, holding entities of their own code. Returns the
// number of entities below it.
std::size_t ExpectWellFormed(const Entity* e) {
  std::size_t entities = 0;
  NodeRef previousGroup = 0;
  for (NodeRef g = e->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
    const TypeGroup* group = NodeAt<TypeGroup>(g);
    EXPECT_TRUE(group->flags & kNodeIsTypeGroup);
    EXPECT_EQ(group->previous, previousGroup);
    if (previousGroup) {
      EXPECT_LT(NodeAt<TypeGroup>(previousGroup)->typeCode, group->typeCode);
    }
    EXPECT_NE(group->firstChild, 0u) << "empty group of code " << group->typeCode;
    NodeRef previous = 0;
    for (NodeRef c = group->firstChild; c; c = NodeAt<Entity>(c)->next) {
      const Entity* child = NodeAt<Entity>(c);
      EXPECT_FALSE(child->flags & kNodeIsTypeGroup);
      EXPECT_EQ(child->typeCode, group->typeCode);
      EXPECT_EQ(child->previous, previous);
      previous = c;
      entities += 1 + ExpectWellFormed(child);
    }
    previousGroup = g;
  }
  return entities;
}

// Whatever a stream's flags say, a load either builds a tree in the store's
// shape that gives every node back when deleted, or refuses and changes
// nothing. Every flag bit of every byte of a written stream is flipped.
TEST_F(ItemStreamTest, AnyLoadKeepsTheStoresShape) {
  Tower* pcb = InsertEntity(parent, 4, 102, "pcb");
  towertest::InsertTagged(pcb, 1, 0x31);
  towertest::InsertTagged(pcb, 1, 0x32);
  towertest::InsertTagged(pcb, 105, 0xD0);
  Tower* instance = InsertEntity(pcb, 8, 113, Words({0x11, 0}).data());
  towertest::InsertTagged(instance, 600, 0x22);
  towertest::InsertTagged(instance, 600, 0x23);
  const Bytes good = WriteRecordStream(TowerEntity(pcb));
  ReleaseTower(&instance);
  DeleteEntity(pcb);
  ReleaseTower(&pcb);

  int loaded = 0, refused = 0;
  for (std::size_t at = 4; at < good.size(); ++at) {
    for (std::uint8_t bit : {0x01, 0x02, 0x04, 0x10}) {
      Bytes stream = good;
      stream[at] ^= bit;
      const std::uint64_t freeBefore = towertest::PoolFreeBytes();
      Tower* copy = Parse(stream);
      if (copy) {
        ++loaded;
        ExpectWellFormed(TowerEntity(copy));
        DeleteEntity(copy);
        ReleaseTower(&copy);
      } else {
        ++refused;
      }
      ASSERT_EQ(TowerEntity(parent)->firstChild, 0u) << at << " " << int{bit};
      ASSERT_EQ(towertest::PoolFreeBytes(), freeBefore) << "byte " << at << " bit " << int{bit};
    }
  }
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
  // The unchanged stream loads whole.
  Tower* copy = Parse(good);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ExpectWellFormed(TowerEntity(copy)), 6u);
  DeleteEntity(copy);
  ReleaseTower(&copy);
}

// The writer's stream reloads as the same tree, references re-pointed to the
// new nodes, and items the user had selected or highlighted are kept.
TEST_F(ItemStreamTest, WrittenStreamReloadsAsTheSameTree) {
  Tower* pcb = InsertEntity(parent, 4, 102, "pcb");
  Entity* def = towertest::InsertTagged(pcb, 105, 0xD0);
  Tower* instance = InsertEntity(pcb, 8, 113, Words({0x11, NodeRefOf(def)}).data());
  towertest::InsertTagged(instance, 600, 0x22);
  Entity* selected = towertest::InsertTagged(pcb, 1, 0x33);
  selected->flags = kEntitySelected | kEntitySelectedPart | kEntityHighlighted | 0x0100;
  TowerEntity(instance)->flags = kEntitySelected;
  const Bytes stream = WriteRecordStream(TowerEntity(pcb));

  std::uint32_t count;
  std::memcpy(&count, stream.data(), 4);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(stream[4], 0x04) << "the top record: children, no saved address";

  Tower* other = towertest::NewTopLevelEntity(701);
  Tower* copy = ParseRecordStream(stream.data(), stream.size(), other);
  ASSERT_NE(copy, nullptr);
  const Entity* c = TowerEntity(copy);
  EXPECT_EQ(towertest::GroupCodes(c), (std::vector<std::uint16_t>{1, 105, 113}));
  const Entity* cDef = FirstOfCode(c, 105);
  const Entity* cInstance = FirstOfCode(c, 113);
  EXPECT_NE(cDef, def);
  EXPECT_EQ(WordAt(cInstance, 4), NodeRefOf(cDef));
  EXPECT_EQ(towertest::TagOf(FirstOfCode(cInstance, 600)), 0x22u);
  EXPECT_EQ(FirstOfCode(c, 1)->flags, 0x0100) << "selection and highlight bits are not saved";
  EXPECT_EQ(cInstance->flags, 0);
  // The source design keeps its state.
  EXPECT_EQ(selected->flags & kEntitySelected, kEntitySelected);
  // Writing the copy gives the same bytes but for the addresses.
  EXPECT_EQ(WriteRecordStream(c).size(), stream.size());

  ReleaseTower(&copy);
  ReleaseTower(&other);
  ReleaseTower(&instance);
  ReleaseTower(&pcb);
}

// The writer's bytes, record by record: a referenced node carries its
// address, groups in ascending code order with their list flags, a skipped
// top-level group left out.
TEST_F(ItemStreamTest, WrittenBytesFollowTheRecordTables) {
  Tower* pcb = InsertEntity(parent, 4, 102, "pcb");
  Tower* def = InsertEntity(pcb, 8, 105, Words({1, 2}).data());
  const NodeRef defRef = NodeRefOf(TowerEntity(def));
  Tower* first = InsertEntity(pcb, 8, 113, Words({7, defRef}).data());
  Tower* second = InsertEntity(pcb, 8, 113, Words({8, 0}).data());
  Tower* skipped = InsertEntity(pcb, 2, 600, "s");
  const Bytes stream = WriteRecordStream(TowerEntity(pcb), {600});

  // The store keeps payloads in whole 16-byte units.
  auto stored = [](Bytes b) {
    b.resize(16, 0);
    return b;
  };
  StreamBytes expected(4);
  expected.Entity(0x04, 0, 0, 102, stored({'p', 'c', 'b', 0}));
  expected.Group(0x04 | 0x01);
  expected.Entity(0x08, defRef, 0, 105, stored(Words({1, 2})));
  expected.Group(0x04 | 0x02);
  expected.Entity(0x01, 0, 0, 113, stored(Words({8, 0})));  // newest first
  expected.Entity(0x02, 0, 0, 113, stored(Words({7, defRef})));
  EXPECT_EQ(stream, expected.b);

  for (Tower* t : {def, first, second, skipped}) ReleaseTower(&t);
  DeleteEntity(pcb);
  ReleaseTower(&pcb);
}

// Entities named to be left out (a selection's working copies) are written
// as though they were not there, wherever they stand: the stream is the one
// of the tree without them, with the list flags of what is left joined up and
// a group that loses its only entity gone.
TEST_F(ItemStreamTest, EntitiesLeftOutAreWrittenAsIfTheyWereNotThere) {
  Tower* pcb = InsertEntity(parent, 4, 102, "pcb");
  Entity* def = towertest::InsertTagged(pcb, 105, 0xD0);
  Tower* older = InsertEntity(pcb, 8, 113, Words({1, NodeRefOf(def)}).data());
  Tower* copy = InsertEntity(pcb, 8, 113, Words({2, NodeRefOf(def)}).data());
  Tower* newer = InsertEntity(pcb, 8, 113, Words({3, 0}).data());
  towertest::InsertTagged(copy, 600, 0x22);
  Entity* inner = towertest::InsertTagged(older, 600, 0x23);
  towertest::InsertTagged(older, 600, 0x24);
  Entity* track = towertest::InsertTagged(pcb, 1, 0x31);
  const Bytes withoutThem =
      WriteRecordStream(TowerEntity(pcb), {}, {NodeRefOf(TowerEntity(copy)), NodeRefOf(track), NodeRefOf(inner)});

  Tower* gone = EntityToTower(pcb, track, -1);
  DeleteEntity(gone);
  ReleaseTower(&gone);
  gone = EntityToTower(older, inner, -1);
  DeleteEntity(gone);
  ReleaseTower(&gone);
  DeleteEntity(copy);
  ReleaseTower(&copy);
  EXPECT_EQ(withoutThem, WriteRecordStream(TowerEntity(pcb)));

  Tower* loaded = Parse(withoutThem);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(ExpectWellFormed(TowerEntity(loaded)), 4u) << "the definition, two instances and the tag left";
  EXPECT_EQ(towertest::GroupCodes(TowerEntity(loaded)), (std::vector<std::uint16_t>{105, 113}));
  DeleteEntity(loaded);
  ReleaseTower(&loaded);
  for (Tower* t : {older, newer}) ReleaseTower(&t);
  DeleteEntity(pcb);
  ReleaseTower(&pcb);
}

// The largest payload the store holds is written and read back; one byte
// more is refused as damage.
TEST_F(ItemStreamTest, LargestPayloadRoundTrips) {
  const std::uint32_t largest = (kPoolBlockUsable - kTowerNodeHeaderSize) & ~15u;
  Bytes payload(largest, 0x5A);
  payload[largest - 1] = 0xA5;
  Tower* item = InsertEntity(parent, 4, 102, "item");
  Tower* big = InsertEntity(item, largest, 288, payload.data());
  const Bytes stream = WriteRecordStream(TowerEntity(item));
  ReleaseTower(&big);
  DeleteEntity(item);
  ReleaseTower(&item);

  Tower* copy = Parse(stream);
  ASSERT_NE(copy, nullptr);
  const Entity* record = FirstOfCode(TowerEntity(copy), 288);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->payloadSize, largest);
  EXPECT_EQ(EntityPayload(record)[largest - 1], 0xA5);
  DeleteEntity(copy);
  ReleaseTower(&copy);

  std::string error;
  EXPECT_EQ(Parse(StreamBytes(1).Entity(0, 0, 0, 102, Bytes(largest + 1, 0)).b, &error), nullptr);
  EXPECT_NE(error.find("larger than the store can hold"), std::string::npos) << error;
}

// Entities of the two codes with a larger working size stored shorter: each
// node holds its whole working size, the stored bytes first and zeros after,
// and deleting what was loaded gives back every byte it took.
TEST_F(ItemStreamTest, ShortPayloadsOfTheWideCodesTakeTheirWorkingSize) {
  for (std::uint16_t code : {std::uint16_t{20}, std::uint16_t{310}}) {
    SCOPED_TRACE(code);
    StreamBytes s(3);
    s.Entity(0x04, 0, 0, 104, {}).Group(0x04).Entity(0x01, 0, 0, code, {}).Entity(0x02, 0, 0, code, {7, 8, 9});
    const storetest::StoreSnapshot before = storetest::StoreSnapshot::Take();
    Tower* copy = Parse(s.b);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ExpectWellFormed(TowerEntity(copy)), 2u);
    const Entity* newest = NodeAt<Entity>(NodeAt<TypeGroup>(TowerEntity(copy)->firstChild)->firstChild);
    ASSERT_NE(newest, nullptr);
    const Entity* older = NodeAt<Entity>(newest->next);
    const std::uint32_t working = code == 20 ? 96 : 32;
    for (const Entity* e : {newest, older}) EXPECT_EQ(e->payloadSize, working);
    const std::uint8_t* payload = EntityPayload(older);
    EXPECT_EQ(Bytes(payload, payload + 4), (Bytes{7, 8, 9, 0}));
    EXPECT_EQ(Bytes(payload + 3, payload + working), Bytes(working - 3, 0));
    DeleteEntity(copy);
    ReleaseTower(&copy);
    EXPECT_EQ(storetest::SnapshotDifference(before, storetest::StoreSnapshot::Take()), "");
  }
}
