// Stored references followed through the index of children (store/
// child_references.h) give what a search of the parent's children gave, on
// generated boards with pads in placed symbols: for references that name a
// child, one that names nothing, one of another level or another design, and
// after inserts, deletes, undo, redo and a reload, against the search the
// index replaced (tests/store/child_reference_scan.h).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/display_list_seams.h"
#include "objects/io_ports.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/undo_seams.h"
#include "pcb/board_generator.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/tower.h"
#include "tests/pcb/pcb_window_fixture.h"
#include "tests/store/child_reference_scan.h"

namespace {

using pcbtest::PcbWindowTest;

using childscan::Bytes;
using childscan::ChildRefs;
using childscan::ScanChild;
using childscan::ScanChildOfCode;

// A new Tower on every child of the code under the parent.
std::vector<Tower*> Children(const Tower* parent, std::uint16_t code) {
  std::vector<Tower*> found;
  Tower* t = GetChildTower(parent, code);
  while (t && FindNextEntity(t)) {
    Tower* one = DuplicateTower(t);
    MarkTowerPathPositioned(one);
    LastLevel(one).flags = kLevelLast | kLevelPositioned;
    found.push_back(one);
  }
  ReleaseTower(&t);
  return found;
}

constexpr std::uint16_t kCodes[] = {Type_Track, Type_SymbolDefinition, Type_PadStackInstanceInfo};

class ReferenceIndexTest : public PcbWindowTest {
 protected:
  void SetUp() override {
    PcbWindowTest::SetUp();
    other = NewBoard("2");
    ASSERT_NE(other, nullptr);
    GenerateInto(other, 32, 16);
    board = NewBoard("4");
    ASSERT_NE(board, nullptr);
    GenerateInto(board, 96, 24);
  }
  void TearDown() override {
    for (Tower*& t : held) ReleaseTower(&t);
    PcbWindowTest::TearDown();
  }
  void GenerateInto(HWND window, std::uint64_t tracks, std::uint64_t pads) {
    BoardRequest request;
    request.tracks = tracks;
    request.vias = tracks / 8;
    request.pads = pads;
    request.planes = 2;
    request.layers = 4;
    request.seed = pads;
    std::string error;
    ASSERT_TRUE(GenerateBoardItems(*Block(window), request, &error)) << error;
  }
  const Tower* Design(HWND window) { return Block(window)->design; }
  Tower* Keep(Tower* t) {
    held.push_back(t);
    return t;
  }

  // The parents asked about: both designs, every symbol definition and every
  // placed symbol of each.
  std::vector<const Tower*> Parents() {
    std::vector<const Tower*> parents;
    for (HWND w : {board, other}) {
      parents.push_back(Design(w));
      for (std::uint16_t code : {Type_SymbolDefinition, Type_SymbolInstance})
        for (Tower* t : Children(Design(w), code)) parents.push_back(Keep(t));
    }
    return parents;
  }
  // The references asked about: every child of every parent, every
  // reference a placed symbol or a pad holds, grandchildren, references
  // collected before the last change (`seen`), and ones that name no entity.
  std::vector<std::uint32_t> References(const std::vector<const Tower*>& parents) {
    std::vector<std::uint32_t> refs = seen;
    for (const Tower* p : parents) {
      int k = 0;
      for (std::uint32_t r : ChildRefs(p)) {
        refs.push_back(r);
        if (k++ % 8) continue;
        refs.push_back(r + 16);  // inside the node, no node of its own
        Tower* child = ScanChild(p, r);
        for (std::uint32_t g : ChildRefs(child)) refs.push_back(g);  // a level too deep
        if (child) refs.push_back(LastLevel(child).group);           // a group, not an entity
        ReleaseTower(&child);
      }
      if (const std::uint8_t* info = ChildPayloadOfAtLeast(p, Type_SymbolInstanceInfo, 8))
        refs.push_back(ReadU32(info, 4));
      for (Tower* hier : Children(p, Type_PadStackInstanceHier)) {
        if (const std::uint8_t* info = ChildPayloadOfAtLeast(hier, Type_PadStackInfo, 12))
          refs.push_back(ReadU32(info, 8));
        ReleaseTower(&hier);
      }
    }
    refs.push_back(0);
    refs.push_back(0xFFFFFFF0u);
    return refs;
  }

  // Every reference under every parent, asked twice so that the second
  // answer comes from the index as the first left it: the same Tower as
  // the search, or null where the search found nothing. Returns the number
  // of references that resolved.
  int ExpectSameAnswers(const char* when) {
    const std::vector<const Tower*> parents = Parents();
    const std::vector<std::uint32_t> refs = References(parents);
    // The search's answers first, then the index's, asked twice.
    std::vector<std::string> scanned;
    for (const Tower* p : parents)
      for (std::uint32_t r : refs) {
        scanned.push_back(Bytes(ScanChild(p, r)));
        for (std::uint16_t code : kCodes) scanned.push_back(Bytes(ScanChildOfCode(p, code, r)));
      }
    int resolved = 0;
    for (int round = 0; round < 2; ++round) {
      std::size_t k = 0;
      for (const Tower* p : parents) {
        for (std::uint32_t r : refs) {
          resolved += round == 0 && scanned[k] != "null";
          EXPECT_EQ(Bytes(ResolveReferenceUnder(p, r)), scanned[k++]) << when << ": reference " << r;
          for (std::uint16_t code : kCodes)
            EXPECT_EQ(Bytes(FindChildByReference(p, code, r)), scanned[k++])
                << when << ": reference " << r << " of code " << code;
        }
      }
    }
    seen = refs;
    return resolved;
  }

  HWND board = nullptr;
  HWND other = nullptr;
  std::vector<Tower*> held;
  std::vector<std::uint32_t> seen;
};

TEST_F(ReferenceIndexTest, ResolvesAsTheSearchDidThroughInsertDeleteUndoRedoAndReload) {
  CurrentWindowData* w = Block(board);
  ASSERT_EQ(ActiveWindowData, w);
  const int first = ExpectSameAnswers("as generated");
  EXPECT_GT(first, 200) << "the table holds the children of both designs and of their symbols";

  // A placed pad finds its definition's pad stack instance, and a placed
  // symbol its definition, through the index.
  std::vector<Tower*> placed = Children(w->design, Type_SymbolInstance);
  ASSERT_FALSE(placed.empty());
  Tower* definition = GetInstanceSymbolDef(placed[0]);
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(TowerEntity(definition)->typeCode, Type_SymbolDefinition);
  std::vector<Tower*> pads = Children(placed[0], Type_PadStackInstanceInfo);
  ASSERT_EQ(pads.size(), 8u);
  Tower* hier = FindDefinitionPadStackInstance(pads[0], w->design);
  ASSERT_NE(hier, nullptr);
  EXPECT_EQ(TowerEntity(hier)->typeCode, Type_PadStackInstanceHier);
  EXPECT_EQ(hier->levels[hier->lastLevel - 1].entity, LastLevel(definition).entity);
  ReleaseTower(&hier);
  ReleaseTower(&definition);
  for (Tower*& t : pads) ReleaseTower(&t);

  // A track deleted as the delete command does: its reference now names
  // nothing, and the chunk it leaves is taken by a new track under a symbol
  // definition, another parent.
  std::vector<Tower*> tracks = Children(w->design, Type_Track);
  ASSERT_GT(tracks.size(), 2u);
  const std::uint32_t deleted = LastLevel(tracks[0]).entity;
  const std::uint32_t size = TowerEntity(tracks[0])->payloadSize;
  std::vector<std::uint8_t> payload(TowerPayload(tracks[0]), TowerPayload(tracks[0]) + size);
  Tower* entry = RecordUndoRemove(tracks[0], w->UndoStep);
  ReleaseTower(&entry);
  RemoveFromDisplayList(w->Display, tracks[0]);
  EXPECT_NE(Bytes(ResolveReferenceUnder(w->design, deleted)), "null") << "still there, and met by the index";
  DeleteEntity(tracks[0]);
  EXPECT_EQ(Bytes(ResolveReferenceUnder(w->design, deleted)), "null");
  CloseUndoStep(*w, "Delete");
  ExpectSameAnswers("after a delete");

  std::vector<Tower*> definitions = Children(w->design, Type_SymbolDefinition);
  std::vector<Tower*> otherDefinitions = Children(Design(other), Type_SymbolDefinition);
  ASSERT_FALSE(definitions.empty());
  ASSERT_FALSE(otherDefinitions.empty());
  Tower* moved = InsertEntity(definitions[0], size, Type_Track, payload.data());
  const std::uint32_t movedRef = LastLevel(moved).entity;
  EXPECT_EQ(Bytes(ResolveReferenceUnder(w->design, movedRef)), "null") << "a child of the definition, not the design";
  EXPECT_NE(Bytes(ResolveReferenceUnder(definitions[0], movedRef)), "null");
  EXPECT_EQ(Bytes(ResolveReferenceUnder(otherDefinitions[0], movedRef)), "null");
  ExpectSameAnswers("after an insert into another parent");

  // An insert as the commands record it, then undo and redo of both steps.
  Tower* inserted = InsertEntity(w->design, size, Type_Track, payload.data());
  const std::uint32_t insertedRef = LastLevel(inserted).entity;
  PutEntityOnDisplayList(w->Display, inserted);
  RecordUndoInsert(insertedRef, w->UndoStep);
  CloseUndoStep(*w, "Insert");
  EXPECT_NE(Bytes(ResolveReferenceUnder(w->design, insertedRef)), "null");
  ExpectSameAnswers("after an insert");
  UndoLastStep();
  EXPECT_EQ(Bytes(ResolveReferenceUnder(w->design, insertedRef)), "null") << "the undone insert is gone";
  ExpectSameAnswers("after undoing the insert");
  UndoLastStep();
  ExpectSameAnswers("after undoing the delete");
  RedoNextStep();
  ExpectSameAnswers("after redoing the delete");
  RedoNextStep();
  ExpectSameAnswers("after redoing the insert");

  // The board reloaded beside itself from its item stream, as an open
  // does: the loaded copy's references name its own children, the old
  // ones stay refused there.
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(w->design), RecordsOfTheRun());
  Tower* root = NewTower(0);
  LastLevel(root).typeCode = 800;
  InsertAtLastLevel(root, 0);
  std::string error;
  Tower* loaded = ParseRecordStream(stream.data(), stream.size(), root, &error);
  ASSERT_NE(loaded, nullptr) << error;
  Keep(loaded);
  std::vector<Tower*> loadedPlaced = Children(loaded, Type_SymbolInstance);
  ASSERT_EQ(loadedPlaced.size(), placed.size());
  Tower* loadedDefinition = ResolveReferenceUnder(
      loaded, ReadU32(ChildPayloadOfAtLeast(loadedPlaced[0], Type_SymbolInstanceInfo, 8), 4));
  EXPECT_NE(Bytes(loadedDefinition), "null") << "a loaded placed symbol names the loaded definition";
  for (std::uint32_t r : ChildRefs(w->design)) {
    EXPECT_EQ(Bytes(ResolveReferenceUnder(loaded, r)), "null") << "a reference of the first design";
    EXPECT_EQ(Bytes(ResolveReferenceUnder(loaded, r)), Bytes(ScanChild(loaded, r)));
  }
  for (std::uint32_t r : ChildRefs(loaded))
    EXPECT_EQ(Bytes(ResolveReferenceUnder(loaded, r)), Bytes(ScanChild(loaded, r)));
  DeleteEntity(loaded);
  ExpectSameAnswers("after the reloaded copy is deleted");

  for (auto* list : {&placed, &tracks, &definitions, &otherDefinitions, &loadedPlaced})
    for (Tower*& t : *list) ReleaseTower(&t);
  ReleaseTower(&moved);
  ReleaseTower(&inserted);
  DeleteEntity(root);
  ReleaseTower(&root);
}

// A placed pad's definition is a symbol definition of the design: a placed
// symbol whose reference names another child that holds a pad of the same
// Xref (a pad stack definition given one here) finds no pad, however the
// design's other children lie in the store's index.
TEST_F(ReferenceIndexTest, APlacedPadFindsItsPadOnlyInASymbolDefinition) {
  CurrentWindowData* w = Block(board);
  std::vector<Tower*> placed = Children(w->design, Type_SymbolInstance);
  ASSERT_FALSE(placed.empty());
  std::vector<Tower*> pads = Children(placed[0], Type_PadStackInstanceInfo);
  ASSERT_FALSE(pads.empty());
  Tower* hier = FindDefinitionPadStackInstance(pads[0], w->design);
  ASSERT_NE(hier, nullptr) << "through its symbol definition";
  const std::uint32_t xref = ReadU32(ChildPayloadOfAtLeast(hier, Type_PadStackInfo, 8), 4);
  ReleaseTower(&hier);

  Tower* stranger = InsertEntity(w->design, 0, Type_PadStackDefinition, nullptr);
  Tower* pad = InsertEntity(stranger, 0, Type_PadStackInstanceHier, nullptr);
  std::uint8_t padInfo[36] = {};
  std::memcpy(padInfo + 4, &xref, 4);
  Tower* info = InsertEntity(pad, sizeof padInfo, Type_PadStackInfo, padInfo);
  std::uint8_t* symbolInfo = ChildPayloadOfAtLeast(placed[0], Type_SymbolInstanceInfo, 8);
  ASSERT_NE(symbolInfo, nullptr);
  const std::uint32_t definition = ReadU32(symbolInfo, 4);
  WriteU32(symbolInfo, 4, LastLevel(stranger).entity);
  EXPECT_NE(Bytes(ResolveReferenceUnder(w->design, LastLevel(stranger).entity)), "null") << "a child of the design";
  EXPECT_EQ(Bytes(FindDefinitionPadStackInstance(pads[0], w->design)), "null");
  WriteU32(symbolInfo, 4, definition);
  EXPECT_NE(Bytes(FindDefinitionPadStackInstance(pads[0], w->design)), "null");

  for (Tower* t : {info, pad}) ReleaseTower(&t);
  DeleteEntity(stranger);
  ReleaseTower(&stranger);
  for (auto* list : {&placed, &pads})
    for (Tower*& t : *list) ReleaseTower(&t);
}

}  // namespace
