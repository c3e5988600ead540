// The move of an old window block into the Saved State node.
#include <gtest/gtest.h>

#include "edit/saved_state.h"
#include "legacy/layout_upgrade.h"
#include "objects/layer_table.h"
#include "tests/legacy/upgrade_fixture.h"

namespace upgradetest {
namespace {

// A block whose every 32-bit word differs from the others: byte i holds the
// low bytes of i / 4 and a tag of its place in the word.
std::vector<std::uint8_t> DistinctBlock(std::uint32_t size) {
  std::vector<std::uint8_t> block(size);
  // Bytes 0 and 1 of a word hold its index, so byte 1200 is 44 and byte 1201 is 1, which read
  // together give word 300. The largest block here has 8117 words, which fits in those 16 bits, so
  // a record copied from a wrong word offset can't match by chance.
  for (std::uint32_t i = 0; i < size; ++i)
    block[i] = static_cast<std::uint8_t>(i % 4 == 0 ? (i / 4) : i % 4 == 1 ? (i / 1024) : (i * 7 + 1));
  return block;
}

// A null entity gives an empty vector, so a record that was not written shows up as a failed
// comparison instead of a crash.
std::vector<std::uint8_t> Payload(const Entity* e) {
  if (!e) return {};
  return std::vector<std::uint8_t>(EntityPayload(e), EntityPayload(e) + e->payloadSize);
}

// The range must lie inside the block, as nothing checks it here. The furthest one used ends at
// 28244 + 4096 = 32340, within the 32468 bytes of a Pcb block.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& b, std::uint32_t offset, std::uint32_t size) {
  return std::vector<std::uint8_t>(b.begin() + offset, b.begin() + offset + size);
}

// The first `size` bytes of the record (its stored payload is rounded up).
std::vector<std::uint8_t> Head(const Entity* e, std::uint32_t size) {
  // Only surplus bytes are cut off. A payload shorter than `size` stays short and so fails the
  // comparison with its slice, while the 5-byte record 20019 is compared on its 5 bytes alone.
  std::vector<std::uint8_t> p = Payload(e);
  if (p.size() > size) p.resize(size);
  return p;
}

struct Copy {
  std::uint16_t code;
  std::uint32_t size;
  std::uint32_t offset;
};
// Records that are plain byte copies, with offsets counted in the old block. The surface, the
// layers and the ghost colour are rearranged or widened on the way and have checks of their own.
const Copy kCommon[] = {
    {20001, 4, 4},         {20002, 64, 8},        {20003, 24, 72},       {20004, 4, 96},    {20006, 24, 132},
    {20009, 4, 23756},     {20010, 12, 23760},    {20011, 4, 23772},     {20012, 4, 23776}, {20013, 4, 23780},
    {20014, 4, 23784},     {20015, 8, 23788},     {20016, 4, 23796},     {20017, 4, 23800}, {20018, 4, 23804},
    {20019, 5, 23816},     {20021, 1, 23835},     {20023, 8, 28072},     {20024, 1, 28084}, {20025, 1, 28085},
    {20026, 16, 28112},    {20027, 8, 28132},
};

class SavedStateUpgrade : public UpgradeTest {
 protected:
  // Converts a fresh distinct block into an empty group and returns the resulting node, null when
  // none was written. `used` receives the block, so that the caller can compare records with their
  // source bytes.
  OwnedTower Convert(SavedStateKind kind, std::uint32_t size, std::vector<std::uint8_t>* used = nullptr) {
    Tower* item = Item(Type_PCB);
    Tower* group = Add(item, Type_DontReloadGroup);
    const std::vector<std::uint8_t> block = DistinctBlock(size);
    if (used) *used = block;
    converted = ConvertSavedState(group, block.data(), size, kind);
    OwnedTower state = ChildTower(group, Type_SavedState);
    ReleaseTower(&group);
    return state;
  }
  // The result of the latest Convert call, kept here because Convert itself returns the node.
  bool converted = false;
};

TEST_F(SavedStateUpgrade, EachRecordComesFromItsOffset) {
  std::vector<std::uint8_t> block;
  OwnedTower state = Convert(SavedStateKind::Shape, 28340, &block);
  ASSERT_TRUE(converted);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(Word(Child(state.get(), SavedVersion), 0), ReadU32(block.data(), 0));
  for (const Copy& c : kCommon) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Head(Child(state.get(), c.code), c.size), Slice(block, c.offset, c.size));
  }
  const Entity* ghost = Child(state.get(), SavedGhostColour);
  EXPECT_EQ(Word(ghost, 0), block[23860]) << "the one byte widened to a word";
  // These codes belong to the Pcb, SymbolDefinition and PadStack kinds, so a Shape block must not
  // produce them.
  for (std::uint16_t code : {20050, 20051, 20052, 20060, 20070}) EXPECT_EQ(Child(state.get(), code), nullptr) << code;
}

TEST_F(SavedStateUpgrade, TheSurfaceRecordLeavesWordThreeZero) {
  std::vector<std::uint8_t> block;
  OwnedTower state = Convert(SavedStateKind::Shape, 28340, &block);
  const Entity* surface = Child(state.get(), SavedSurface);
  ASSERT_NE(surface, nullptr);
  // Source offset of each target word. The 0 at index 3 only holds the place: that word has no
  // source, and word 4 goes on at 112, directly after word 2's 108.
  const std::uint32_t from[8] = {100, 104, 108, 0, 112, 116, 120, 124};
  for (std::uint32_t w = 0; w < 8; ++w)
    EXPECT_EQ(Word(surface, w * 4), w == 3 ? 0u : ReadU32(block.data(), from[w])) << "word " << w;
}

TEST_F(SavedStateUpgrade, LayerRecordsWidenFieldByField) {
  std::vector<std::uint8_t> block;
  OwnedTower state = Convert(SavedStateKind::Shape, 28340, &block);
  const Entity* layers = Child(state.get(), SavedLayers);
  ASSERT_NE(layers, nullptr);
  ASSERT_GE(layers->payloadSize, sizeof(LayerTable));
  const std::uint8_t* table = EntityPayload(layers);
  EXPECT_EQ(ReadU32(table, 0), ReadU32(block.data(), 172));
  EXPECT_EQ(ReadU32(table, 4), ReadU32(block.data(), 176));
  // The first two entries show a wrong stride at once, and 255 is the last one, where an error in
  // the stride would have added up most.
  for (std::uint32_t i : {0u, 1u, 37u, 128u, 255u}) {
    SCOPED_TRACE(i);
    // Entries grow from 92 to 96 bytes behind an 8-byte head. Entry 255 lies at 8 + 24480 = 24488
    // in the new table and at 180 + 23460 = 23640 in the old block.
    const std::uint8_t* now = table + 8 + i * 96;
    const std::uint8_t* old = block.data() + 180 + i * 92;
    EXPECT_EQ(ReadU32(now, 0), ReadU32(old, 0));
    EXPECT_EQ(ReadU16(now, 4), ReadU16(old, 4));
    EXPECT_EQ(now[6], old[6]);
    // The old byte 7 becomes a 32-bit word at 8, which moves the fields after it: 8 and 9 go to 12
    // and 13, and the 64 bytes at 10 go to 14.
    EXPECT_EQ(ReadU32(now, 8), old[7]);
    EXPECT_EQ(now[12], old[8]);
    EXPECT_EQ(now[13], old[9]);
    EXPECT_EQ(std::memcmp(now + 14, old + 10, 64), 0);
    // The old entry also has 18 bytes after its 64-byte field, from 74 to 91. They must not be
    // carried over into the new tail.
    EXPECT_EQ(std::vector<std::uint8_t>(now + 78, now + 96), Zeros(18)) << "the tail stays zero";
    EXPECT_EQ(now[7], 0);
    EXPECT_EQ(ReadU16(now, 10), 0);
  }
}

TEST_F(SavedStateUpgrade, EachKindAddsItsOwnRecords) {
  struct Case {
    SavedStateKind kind;
    std::uint32_t size;
    std::vector<Copy> records;
  };
  // Each size is the smallest its kind accepts. All three kinds keep their own data from offset
  // 28212, so only the kind tells how those bytes are to be read.
  const Case cases[] = {
      {SavedStateKind::Pcb, 32468, {{20050, 24, 28212}, {20051, 8, 28236}, {20052, 4096, 28244}}},
      {SavedStateKind::PadStack, 28368, {{20070, 28, 28212}}},
      {SavedStateKind::SymbolDefinition, 28368, {{20060, 28, 28212}}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> block;
    OwnedTower state = Convert(c.kind, c.size, &block);
    ASSERT_TRUE(converted);
    for (const Copy& r : c.records) {
      SCOPED_TRACE(r.code);
      EXPECT_EQ(Head(Child(state.get(), r.code), r.size), Slice(block, r.offset, r.size));
    }
    for (std::uint16_t code : {20050, 20051, 20052, 20060, 20070}) {
      bool own = false;
      for (const Copy& r : c.records) own = own || r.code == code;
      if (!own) {
        EXPECT_EQ(Child(state.get(), code), nullptr) << code << " belongs to another kind";
      }
    }
  }
}

TEST_F(SavedStateUpgrade, ABlockShorterThanItsKindConvertsNothing) {
  struct Case {
    SavedStateKind kind;
    std::uint32_t size;
  };
  // The limit depends on the kind: 32467 and 28367 are one byte short of theirs, and 28368 is
  // enough for a PadStack but not for a Pcb.
  for (const Case& c : {Case{SavedStateKind::Pcb, 32467}, Case{SavedStateKind::Pcb, 28368},
                        Case{SavedStateKind::PadStack, 28367}, Case{SavedStateKind::Shape, 100}}) {
    SCOPED_TRACE(c.size);
    OwnedTower state = Convert(c.kind, c.size);
    EXPECT_FALSE(converted);
    EXPECT_EQ(state, nullptr);
  }
}

TEST_F(SavedStateUpgrade, AnItemsWindowInfoIsReplacedUnlessItIsShort) {
  for (std::uint32_t size : {28340u, 2000u}) {
    SCOPED_TRACE(size);
    Tower* shape = Item(Type_ShapeDefinition);
    Tower* group = Add(shape, Type_DontReloadGroup);
    AddRecord(group, Type_WindowInfo, DistinctBlock(size));
    AddRecord(group, Type_SavedState);  // an old node goes when the block converts
    ConvertPl2ProjectTree(shape);
    const bool whole = size == 28340;
    EXPECT_EQ(Count(group, Type_WindowInfo), whole ? 0 : 1);
    // One node remains in both cases, either the new one or the empty old one. The layer record
    // checked below tells them apart.
    EXPECT_EQ(Count(group, Type_SavedState), 1);
    OwnedTower state = ChildTower(group, Type_SavedState);
    EXPECT_EQ(Child(state.get(), SavedLayers) != nullptr, whole);
    EXPECT_EQ(Version(shape), 6u);
    ReleaseTower(&group);
  }
}

}  // namespace
}  // namespace upgradetest
