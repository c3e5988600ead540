/*
 * Exercises the store's node pool through AllocNode and FreeNode, and reads PoolClass to see which
 * free list a chunk lands on and how the list changes. The pool is shared by the whole process, so
 * a test that needs an exact layout first drains the classes concerned, or releases the store and
 * starts it again afterwards. The later tests cover the root group, payload reuse, the memory
 * helpers and the error texts. Fatal errors are raised in child processes, and the last test takes
 * the application globals down and up again.
 */
#include "store/node_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "app/application_globals.h"
#include "platform/arena.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "store/tower_file.h"
#include "tests/store/tower_test_support.h"

namespace {

// Takes every free chunk of class k so that the class is empty.
void DrainClass(int k) {
  while (PoolClass(k).freeList) AllocNode(static_cast<std::uint32_t>(k) * 16u);
}

TEST(NodePool, RequestsFallInTheirSizeClasses) {
  struct Case {
    std::uint32_t size;
    int sizeClass;
  };
  // The class is the size rounded up to 16 and divided by 16, capped at 32. So 20 becomes 32 bytes
  // and class 2, 496 is the last size with a class of its own, and 500 rounds to 512 and joins the
  // mixed sizes of class 32.
  for (const Case& c : {Case{1, 1}, Case{16, 1}, Case{20, 2}, Case{32, 2}, Case{33, 3}, Case{496, 31},
                        Case{500, 32}, Case{512, 32}, Case{100000, 32}}) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(PoolClassOfSize(c.size), c.sizeClass);
    void* p = AllocNode(c.size);
    FreeNode(p, c.size);
    const PoolSizeClass& cls = PoolClass(c.sizeClass);
    ASSERT_EQ(cls.freeList, NodeRefOf(p)) << "a freed chunk heads its class";
    // The chunk records its rounded size, for example 48 for a request of 33. Class 32 needs this
    // because its chunks differ in length.
    EXPECT_EQ(NodeAt<FreeChunk>(cls.freeList)->size, RoundUp16(c.size));
  }
}

// Frees push onto the head of the list and requests pop from it. After a and then b are freed the
// list reads b, a, and the next two requests return them in that order.
TEST(NodePool, LastFreedIsFirstReused) {
  void* a = AllocNode(48);
  void* b = AllocNode(48);
  ASSERT_NE(a, b);
  FreeNode(a, 48);
  EXPECT_EQ(AllocNode(48), a);
  FreeNode(a, 48);
  FreeNode(b, 48);
  EXPECT_EQ(AllocNode(48), b);
  EXPECT_EQ(AllocNode(48), a);
}

TEST(NodePool, DoubleSizeClassDonatesItsUpperHalf) {
  // Both classes must start empty. A spare 48-byte chunk would answer the request without a split,
  // and a spare 96-byte chunk would leave class 6 stocked at the end.
  DrainClass(3);
  DrainClass(6);
  std::uint8_t* six = static_cast<std::uint8_t*>(AllocNode(96));
  FreeNode(six, 96);
  void* got = AllocNode(48);
  EXPECT_EQ(got, six);
  EXPECT_EQ(PoolClass(3).freeList, NodeRefOf(six + 48));
  EXPECT_EQ(PoolClass(3).freeCount, 1u);
  EXPECT_EQ(PoolClass(6).freeList, 0u);
}

TEST(NodePool, DonorWithRemainderClassInStockIsSplit) {
  // Class 3 and class 6 empty; class 8 can give 48 bytes leaving 80 for class
  // 5, which already holds a chunk.
  for (int k : {3, 5, 6, 8}) DrainClass(k);
  // The 128-byte chunk is split as 48 + 80. Its remainder starts at eight + 48 and goes in front
  // of the 80-byte chunk already held, which makes the count 2.
  std::uint8_t* eight = static_cast<std::uint8_t*>(AllocNode(128));
  void* five = AllocNode(80);
  FreeNode(eight, 128);
  FreeNode(five, 80);
  EXPECT_EQ(AllocNode(48), eight);
  EXPECT_EQ(PoolClass(5).freeList, NodeRefOf(eight + 48));
  EXPECT_EQ(PoolClass(5).freeCount, 2u);
}

TEST(NodePool, NextClassGivesBackItsLastSixteenBytes) {
  // Nothing fits from the small classes or class 32 but class n + 1.
  ReleaseTowerStore();
  void* whole = AllocNode(kPoolBlockUsable);  // takes the block whole
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(PoolClass(kPoolLargeClass).freeList, 0u);
  std::uint8_t* four = static_cast<std::uint8_t*>(whole);
  FreeNode(four, 64);  // a class-4 chunk carved from it, for the test
  // The 64-byte chunk serves 48 bytes from its start, and the 16 bytes left over become the head
  // of class 1.
  EXPECT_EQ(AllocNode(48), four);
  EXPECT_EQ(PoolClass(1).freeList, NodeRefOf(four + 48));
  ReleaseTowerStore();
  InitTowerStore();
}

// Taking the head of class 32 and then chunks from the middle of its list
// keeps the list whole, whatever link the new head still holds.
TEST(NodePool, LargeChunksUnlinkFromAnyPlaceOfTheList) {
  std::uint8_t* x = static_cast<std::uint8_t*>(AllocNode(2048));
  std::uint8_t* y = static_cast<std::uint8_t*>(AllocNode(1024));
  std::uint8_t* z = static_cast<std::uint8_t*>(AllocNode(512));
  std::uint8_t* w = static_cast<std::uint8_t*>(AllocNode(608));
  const NodeRef rest = PoolClass(kPoolLargeClass).freeList;  // the block's untouched remainder
  FreeNode(x, 2048);
  FreeNode(y, 1024);
  FreeNode(z, 512);  // class 32: z, y, x, the remainder
  // Taking z makes y the head. The 2048-byte request must then pass over y, which is too short,
  // and unlink x from between y and the remainder.
  EXPECT_EQ(AllocNode(512), z);
  EXPECT_EQ(AllocNode(2048), x) << "the chunk of that size, past y";
  EXPECT_EQ(AllocNode(1024), y) << "the head since z was taken";
  FreeNode(y, 1024);
  FreeNode(w, 608);  // w, y, the remainder
  EXPECT_EQ(AllocNode(1024), y);
  EXPECT_EQ(AllocNode(608), w);
  EXPECT_EQ(PoolClass(kPoolLargeClass).freeList, rest);
  EXPECT_EQ(NodeAt<FreeChunk>(rest)->next, 0u);
  // Each free goes to the head, so the list ends up in the reverse of this order, with the
  // untouched remainder last.
  for (auto [p, n] : {std::pair{x, 2048u}, {y, 1024u}, {z, 512u}, {w, 608u}}) FreeNode(p, n);
  std::vector<NodeRef> order;
  for (NodeRef r = PoolClass(kPoolLargeClass).freeList; r; r = NodeAt<FreeChunk>(r)->next) order.push_back(r);
  EXPECT_EQ(order, (std::vector<NodeRef>{NodeRefOf(w), NodeRefOf(z), NodeRefOf(y), NodeRefOf(x), rest}));
  EXPECT_EQ(PoolClass(kPoolLargeClass).freeCount, 5u);
}

TEST(NodePool, LargeRequestTakesTheSmallestChunkThatFits) {
  std::uint8_t* small = static_cast<std::uint8_t*>(AllocNode(1024));
  std::uint8_t* big = static_cast<std::uint8_t*>(AllocNode(4096));
  AllocNode(16);  // keeps both apart from the block's remainder
  FreeNode(small, 1024);
  FreeNode(big, 4096);  // heads class 32 and would fit first
  // The request rounds to 1008, so the 1024-byte chunk fits with 16 bytes to spare. Taking the
  // first fit would have cut up the 4096-byte chunk instead.
  EXPECT_EQ(AllocNode(1000), small);
  EXPECT_EQ(PoolClass(kPoolLargeClass).freeList, NodeRefOf(big)) << "the bigger chunk stays whole";
  EXPECT_EQ(AllocNode(4096), big);
}

// Large chunks freed and taken in a shuffled order, from the exact-size lists
// and from the list of the biggest ones alike: no chunk is ever handed out
// while another live chunk overlaps it, and every live chunk frees once.
TEST(NodePool, ShuffledLargeTrafficNeverHandsOutAChunkTwice) {
  // Maps each live chunk's address to its rounded length. Since the map is sorted and its chunks
  // do not overlap, checking a new chunk against its two neighbours is enough.
  std::map<std::uintptr_t, std::uint32_t> live;
  // The fixed seed makes every run use the same sequence, so a failure can be repeated.
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  const auto take = [&](std::uint32_t size) {
    const auto at = reinterpret_cast<std::uintptr_t>(AllocNode(size));
    const std::uint32_t bytes = (size + 15u) & ~15u;
    // This finds the first live chunk at or after the new address. If the same address were handed
    // out twice, it would find that very chunk and the check below would fail.
    auto after = live.lower_bound(at);
    ASSERT_TRUE(after == live.end() || at + bytes <= after->first) << "overlaps the chunk after it";
    if (after != live.begin()) {
      const auto before = std::prev(after);
      ASSERT_LE(before->first + before->second, at) << "overlaps the chunk before it";
    }
    live[at] = bytes;
  };
  // Small draws run from 512 to 1520 in steps of 16, and large ones from 16384 to 36383, so both
  // kinds of class 32 list see traffic.
  const auto size = [&] { return next() % 4 ? 512 + 16 * (next() % 64) : 16384 + next() % 20000; };
  for (int i = 0; i < 1500; ++i) take(size());
  for (int round = 0; round < 40; ++round) {
    // The addresses are copied out because the loop below erases from the map while it walks them.
    std::vector<std::uintptr_t> order;
    for (const auto& [at, bytes] : live) order.push_back(at);
    for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[next() % i]);
    // Half of the shuffled chunks, 750 of 1500, are freed in each round, and new requests then
    // bring the count back to 1500.
    order.resize(order.size() / 2);
    for (std::uintptr_t at : order) {
      ASSERT_TRUE(FreeNode(reinterpret_cast<void*>(at), live[at]));
      live.erase(at);
    }
    while (live.size() < 1500) take(size());
  }
  for (const auto& [at, bytes] : live) EXPECT_TRUE(FreeNode(reinterpret_cast<void*>(at), bytes));
}

// An editing session frees and takes the same mix of sizes again and again:
// the pool reuses the chunks it freed and asks the system for nothing more.
TEST(NodePool, RepeatedEditsOfOneMixReuseTheFreedMemory) {
  std::vector<std::uint32_t> sizes;
  for (std::uint32_t i = 0; i < 20000; ++i) {
    // The product wraps at 32 bits and its top four bits pick the kind. For i = 1 that is 9,
    // giving 121 bytes; for i = 2 it is 3, giving 52 bytes.
    const std::uint32_t kind = (i * 2654435761u) >> 28;  // 0..15, scattered
    sizes.push_back(kind < 8 ? 20 + 16 * (i % 5) : kind < 13 ? 120 + i % 300 : kind < 15 ? 620 + i % 400 : 2020 + i % 6000);
  }
  std::vector<void*> slots(sizes.size());
  const auto round = [&] {
    for (std::size_t i = 0; i < sizes.size(); ++i) slots[i] = AllocNode(sizes[i]);
    for (std::size_t i = 0; i < sizes.size(); i += 2) FreeNode(slots[i], sizes[i]);
    for (std::size_t i = 0; i < sizes.size(); i += 2) slots[i] = AllocNode(sizes[i]);
    // Everything is returned in reverse order, so each round starts with no chunk of this mix in
    // use.
    for (std::size_t i = sizes.size(); i-- > 0;) ASSERT_TRUE(FreeNode(slots[i], sizes[i]));
  };
  // The first round may grow the pool to its peak need, so the committed size is read only after
  // it.
  round();
  const std::size_t committed = pl3::ArenaCommittedBytes();
  for (int r = 0; r < 30; ++r) round();
  EXPECT_EQ(pl3::ArenaCommittedBytes(), committed);
}

// A chunk given back twice, or an address that is no chunk of the pool, is
// refused and leaves the free lists as they were: no chunk is ever handed out
// twice.
TEST(NodePool, DoubleFreesAndForeignAddressesAreRefused) {
  std::uint8_t* small = static_cast<std::uint8_t*>(AllocNode(48));
  std::uint8_t* large = static_cast<std::uint8_t*>(AllocNode(1024));
  std::uint8_t* live = static_cast<std::uint8_t*>(AllocNode(64));
  ASSERT_TRUE(FreeNode(small, 48));
  ASSERT_TRUE(FreeNode(large, 1024));
  std::uint64_t onTheStack[8] = {};
  auto* heap = new std::uint8_t[64];
  struct Case {
    const char* what;
    void* address;
    std::uint32_t size;
  };
  const NodeRef lastBlock = PoolBlockList();
  for (const Case& c : {Case{"small chunk freed twice", small, 48}, Case{"large chunk freed twice", large, 1024},
                        Case{"inside a live chunk", live + 8, 48},
                        Case{"a block's header", NodeAt<std::uint8_t>(lastBlock), 16},
                        Case{"past the block's end", live, kPoolBlockSize}, Case{"the stack", onTheStack, 48},
                        Case{"the heap", heap, 48}, Case{"the arena's unused first page", pl3::gArenaBase + 64, 48}}) {
    SCOPED_TRACE(c.what);
    // This is a copy, not a reference, so it keeps the list head and count from before the refused
    // call.
    const PoolSizeClass before = PoolClass(PoolClassOfSize(c.size));
    EXPECT_FALSE(FreeNode(c.address, c.size));
    EXPECT_EQ(PoolClass(PoolClassOfSize(c.size)).freeList, before.freeList);
    EXPECT_EQ(PoolClass(PoolClassOfSize(c.size)).freeCount, before.freeCount);
  }
  delete[] heap;
  // Had the second free been accepted, the chunk would be on its list twice, and the second
  // 48-byte request below would return small again.
  EXPECT_EQ(AllocNode(1024), large);
  EXPECT_EQ(AllocNode(48), small);
  void* next = AllocNode(48);
  EXPECT_NE(next, small) << "taken once, handed out once";
  EXPECT_NE(next, large);
  ASSERT_TRUE(FreeNode(live, 64));
  EXPECT_EQ(AllocNode(64), live) << "a refused free leaves the chunk usable by its owner";
}

TEST(NodePool, FirstAllocationTakesANewBlock) {
  ReleaseTowerStore();
  EXPECT_EQ(PoolBlockList(), 0u);
  void* first = AllocNode(20);
  ASSERT_NE(PoolBlockList(), 0u);
  // The first chunk of a new block begins directly after the block's header.
  EXPECT_EQ(NodeRefOf(first), PoolBlockList() + kPoolBlockHeaderSize);
  const PoolSizeClass& large = PoolClass(kPoolLargeClass);
  ASSERT_NE(large.freeList, 0u);
  // The 20-byte request takes 32 bytes of the 16777200 usable ones, and the remaining 16777168
  // form a single class 32 chunk.
  EXPECT_EQ(NodeAt<FreeChunk>(large.freeList)->size, 16777200u - 32u);
  EXPECT_EQ(large.freeCount, 1u);
  EXPECT_EQ(NodeAt<PoolBlock>(PoolBlockList())->blockSize, 16777216u);
  ReleaseTowerStore();
  InitTowerStore();
}

TEST(NodePool, StoreStartsWithTheRootGroupAndNullEntry) {
  const TypeGroup* root = RootGroup();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->flags, kNodeIsTypeGroup);
  EXPECT_EQ(root->typeCode, 0);
  EXPECT_EQ(root->next, 0u);
  EXPECT_EQ(root->previous, 0u);
  EXPECT_EQ(root->payloadSize, 0u);
  const Entity* entry = NodeAt<Entity>(root->firstChild);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->flags, 0);
  EXPECT_EQ(entry->typeCode, 0);
  EXPECT_EQ(entry->next | entry->previous | entry->firstChild | entry->payloadSize, 0u);
}

TEST(NodePool, ReusedChunkIsNotCleared) {
  Tower* top = NewTower(0);
  // Positions the tower on the root group's first child, which gives the inserts below their
  // place.
  LastLevel(top) = TowerLevel{kLevelPositioned | kLevelLast, 0, NodeRefOf(RootGroup()), RootGroup()->firstChild};
  std::uint8_t pattern[32];
  std::memset(pattern, 0xA5, sizeof pattern);
  Tower* first = InsertEntity(top, sizeof pattern, 900, pattern);
  Entity* old = TowerEntity(first);
  DeleteEntity(first);
  ReleaseTower(&first);
  // No data is passed here, so the payload still holds the bytes of the deleted entity. Callers
  // must fill such space themselves before reading it.
  Tower* second = InsertEntitySpace(top, sizeof pattern, 901);
  EXPECT_EQ(TowerEntity(second), old);
  EXPECT_EQ(std::memcmp(TowerPayload(second), pattern, sizeof pattern), 0);
  ReleaseTower(&second);
  ReleaseTower(&top);
}

TEST(NodePool, MemFillWordWritesTheOddByteFirst) {
  struct Case {
    std::uint32_t count;
    std::vector<std::uint8_t> bytes;
  };
  // The low byte of 0x1234 comes first in each pair. An odd count writes one extra low byte in
  // front, so 3 gives 34, 34, 12.
  for (const Case& c : {Case{1, {0x34}}, Case{2, {0x34, 0x12}}, Case{3, {0x34, 0x34, 0x12}},
                        Case{7, {0x34, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12}}, Case{0, {}}}) {
    SCOPED_TRACE(c.count);
    std::vector<std::uint8_t> out(c.count + 1, 0xEE);
    MemFillWord(out.data(), 0x1234, c.count);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + c.count), c.bytes);
    EXPECT_EQ(out[c.count], 0xEE) << "nothing written past the count";
  }
}

TEST(NodePool, MemCopyCopiesCountBytes) {
  const char source[] = "abcdefghij";
  char dest[11] = "..........";
  // The source comes before the destination, the reverse of memcpy.
  MemCopy(source, dest, 7);
  EXPECT_STREQ(dest, "abcdefg...");
  EXPECT_EQ(TowerAllocatorInUse(), 1);
}

TEST(NodePool, ErrorTextsAreNumberedAsShown) {
  // The texts are compared whole, spelling included, so a change to a displayed message must be
  // made here too.
  EXPECT_STREQ(TowerErrorTextOf(0), "Not An Error!!!");
  EXPECT_STREQ(TowerErrorTextOf(3), "Hierachy Error");
  EXPECT_STREQ(TowerErrorTextOf(16), "Refresh Failure - Vertical");
  EXPECT_STREQ(TowerErrorTextOf(17), "Null Entry");
  EXPECT_STREQ(TowerErrorTextOf(18), "");
}

using NodePoolDeathTest = testing::Test;

// A death test's child process may start without the per-test reset; the
// fatal error box is echoed to stderr so that its text can be matched.
void StartStoreInChild() {
  towertest::EnsureStoreStarted();
  pl3::SetResponderEcho(true);
}

// The store must start before the limit is set, since starting takes a block itself. With the
// limit at what is already committed, a request for a whole block's usable space cannot be met by
// adding one. All this happens in the child, so the limit does not reach other tests.
TEST_F(NodePoolDeathTest, RefusedBlockIsOutOfMemory) {
  EXPECT_DEATH(
      {
        StartStoreInChild();
        pl3::ArenaSetCommitLimitForTests(pl3::ArenaCommittedBytes());
        AllocNode(kPoolBlockUsable);
      },
      "Internal Error Handler: A Fatal Error Has Occurred.\n Error Number : 7\nOut of Memory");
}

TEST_F(NodePoolDeathTest, DeleteErrorShowsItsText) {
  EXPECT_DEATH(
      {
        StartStoreInChild();
        RaiseTowerError(2);
      },
      "Internal Error Handler: A Fatal Error Has Occurred.\n Error Number : 2\nDelete Error");
}

}  // namespace

namespace {

TEST(ApplicationGlobals, StartAndTeardownBringTheStoreUpAndDown) {
  FreeApplicationGlobals();
  EXPECT_EQ(PoolBlockList(), 0u);
  EXPECT_EQ(CurrentFileRepointTable(), nullptr);
  // The baseline is read after the teardown, so the check below shows that starting commits
  // exactly one pool block.
  const std::size_t released = pl3::ArenaCommittedBytes();
  InitialiseApplication();
  ASSERT_NE(RootGroup(), nullptr);
  EXPECT_EQ(pl3::ArenaCommittedBytes(), released + kPoolBlockSize);
  Tower* t = towertest::NewTopLevelEntity(5);
  EXPECT_NE(TowerEntity(t), nullptr);
  ReleaseTower(&t);
  FreeApplicationGlobals();
}

}  // namespace
