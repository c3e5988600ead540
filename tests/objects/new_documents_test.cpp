/*
 * Creates boards, pad stacks, symbols and shapes with the real creation code and checks the window
 * block and the design that result. The neighbouring functions are defined here as fakes, and
 * several write their name, with the values they saw, into a shared list, so a test can compare
 * the order of calls. A test builds an information block, hands it to a create function, inspects
 * the window block returned and then closes it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "objects/layer_table.h"
#include "objects/new_documents.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "platform/reset_hooks.h"
#include "store/node_pool.h"
#include "store/tower.h"

// The neighbours a new document calls, recorded in order.
namespace {
// Written by the fakes below and cleared by ResetCalls, which is registered as a global reset hook
// while the program's statics are set up.
std::vector<std::string> gCalls;
std::uint32_t gStackupLayers = 0;
void ResetCalls() {
  gCalls.clear();
  gStackupLayers = 0;
}
const bool gRegistered = pl3::RegisterGlobalReset(&ResetCalls);
}  // namespace

// These fakes stand outside the unnamed namespace because the creation code links against them by
// name.
void* CopyDefaultGridList() { return nullptr; }
void* RetrieveGridInfo(const Tower*) { return nullptr; }
void FreeGridInfo(void*) {}
// Recording the extents at the moment of the call shows that they were set before the view was
// centred. The result packs two 32-bit values: 77 in the low half becomes the x origin, and
// 0xFFFFFF00 in the high half reads as -256 for y.
std::uint64_t GetCentredViewOrigin(void*, std::uint32_t) {
  gCalls.push_back("centre " + std::to_string(GlobalExtentsBox.xmin) + " " + std::to_string(GlobalExtentsBox.xmax));
  return (std::uint64_t{0xFFFFFF00u} << 32) | 77u;
}
// Snaps to a 1,000,000-unit grid.
void SnapXY(std::int32_t* x, std::int32_t* y, int) {
  *x = *x / 1000000 * 1000000;
  *y = *y / 1000000 * 1000000;
}
void SaveShowInitialiseWindow(const NewObjectInfo* info) { gCalls.push_back("show " + std::to_string(info->showAgain)); }
void CreateDefaultBoardSetup(const Tower*) { gCalls.push_back("board setup"); }
// The layer count is kept for the test, and the null result means that creation has to go on
// without a stackup.
LayerStackup* BuildDefaultLayerStackup(const Tower*, std::uint32_t layers) {
  gCalls.push_back("stackup");
  gStackupLayers = layers;
  return nullptr;
}
void WriteDefaultDRCOptions(const Tower*) { gCalls.push_back("drc options"); }
void CreateDefaultDRCRules(const Tower*) { gCalls.push_back("drc rules"); }

namespace {

// The block and its description come from the C heap, and the tests pass them to a create function
// without freeing them afterwards. A null description stays null, since strdup must not be given
// one.
NewObjectInfo* Info(const char* description, std::uint32_t layers) {
  auto* info = static_cast<NewObjectInfo*>(std::calloc(1, sizeof(NewObjectInfo)));
  info->description = description ? strdup(description) : nullptr;
  info->layerCount = layers;
  info->showAgain = 1;
  return info;
}

// Walks the groups at the root and counts the children of those with the given code. A next link
// of zero ends either chain.
int TopLevelCount(std::uint16_t code) {
  int n = 0;
  for (const TowerNode* g = RootGroup(); g; g = g->next ? NodeAt<TowerNode>(g->next) : nullptr)
    if (g->typeCode == code)
      for (NodeRef e = g->firstChild; e; e = NodeAt<TowerNode>(e)->next) ++n;
  return n;
}

const std::uint8_t* Record(const Tower* design, std::uint16_t code) { return static_cast<const std::uint8_t*>(GetEntityData(design, code)); }

// A design without a version record gives 0, which matches none of the versions expected here.
std::uint32_t Version(const Tower* design) {
  std::uint32_t v = 0;
  if (const std::uint8_t* r = Record(design, Type_DesignVersion)) std::memcpy(&v, r, 4);
  return v;
}

// The window data goes first, while the design tower in the block is still held; the block itself
// is deleted last.
void Close(CurrentWindowData* block) {
  FreeWindowData(*block);
  ReleaseTower(&block->design);
  delete block;
}

class NewDocuments : public testing::Test {
 protected:
  void SetUp() override { ActiveWindowData = &active_; }
  CurrentWindowData active_{};
  int window_ = 0;
};

TEST_F(NewDocuments, FourLayerBoard) {
  const std::uint32_t board[6] = {256032000, 256032000, 1463040000, 1463040000, 4, 1};
  std::memcpy(NewBoardDefaults, board, sizeof board);
  CurrentWindowData* block = CreatePCBData(&window_, Info("my board", 4));
  ASSERT_NE(block, nullptr);
  const LayerTable& t = block->layerTable;
  EXPECT_EQ(t.copperCount, 4u);
  std::string letters;
  // Layer numbers start at 1. The bottom copper is number 32 whatever the layer count, so a
  // four-layer board uses 1, 2, 3 and 32, lettered in that order.
  for (int n = 1; n <= 32; ++n)
    if (t.layers[n].flags & kLayerPresent) letters += static_cast<char>(t.layers[n].letter);
  EXPECT_EQ(letters, "1234") << "copper 1, 2, 3 and 32";
  EXPECT_TRUE(t.layers[32].flags & kLayerPresent);
  EXPECT_EQ(Version(block->design), 36u);
  ASSERT_NE(Record(block->design, Type_Description), nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(Record(block->design, Type_Description)), "my board");
  EXPECT_NE(Record(block->design, Type_Date), nullptr);
  EXPECT_NE(Record(block->design, Type_DontReloadGroup), nullptr);
  EXPECT_EQ(gStackupLayers, 4u);
  EXPECT_EQ(NewBoardDefaults[4], 4u);
  // The right extent is the board's left edge plus its width: 256,032,000 + 1,463,040,000 =
  // 1,719,072,000. The board setup and stackup come before the view is centred, and the design
  // rules after it.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"board setup", "stackup", "centre 256032000 1719072000", "drc options",
                                              "drc rules"}));
  EXPECT_EQ(block->ViewOriginX, 77);
  EXPECT_EQ(block->ViewOriginY, -256);
  EXPECT_EQ(block->CurrentLayer, 1);
  EXPECT_EQ(block->RoutingLayer, 1) << "new tracks go on the top copper layer";
  EXPECT_EQ(block->TopLayer, 1);
  EXPECT_EQ(block->BottomLayer, 32);
  // This setting lands in the window that was active when the board was made, not in the new
  // block.
  EXPECT_EQ(active_.AngleAssist, 1);
  EXPECT_EQ(block->editorKind, kEditorPcb);
  Close(block);
}

// The next-layer step on the layer tables new boards get. Every board's top
// copper links to layer 2 ("Inner Layer 1"): on two layers the step goes
// from the top copper to the bottom and back, on four through the two inner
// layers; other kinds go round their own links, and a kind filter stops only
// at its own layers.
TEST_F(NewDocuments, NextLayerStepsOnTheBoardsLayers) {
  const std::uint32_t board[6] = {256032000, 256032000, 1463040000, 1463040000, 2, 1};
  std::memcpy(NewBoardDefaults, board, sizeof board);
  const struct {
    std::uint32_t layers;
    std::uint8_t from;
    std::uint32_t kind;
    std::uint8_t to;
  } steps[] = {
      {2, 1, 0, 32},  {2, 32, 0, 1},  {2, 1, LayerKind_Copper, 32}, {2, 0, 0, 33},  {2, 33, 0, 0},
      {2, 40, 0, 41}, {2, 34, 0, 34}, {2, 0, LayerKind_Copper, 0},   {4, 1, 0, 2},   {4, 2, 0, 3},
      {4, 3, 0, 32},  {4, 32, 0, 1},  {4, 2, LayerKind_Copper, 3},   {4, 33, 0, 0},
  };
  for (const std::uint32_t layers : {2u, 4u}) {
    CurrentWindowData* block = CreatePCBData(&window_, Info("steps", layers));
    ASSERT_NE(block, nullptr);
    const LayerTable& t = block->layerTable;
    // The link is the same on two layers as on four. On a two-layer board the step must therefore
    // pass over layer 2 and carry on to 32.
    EXPECT_EQ(t.layers[1].nextLayer, 2) << "the top copper's own link";
    for (const auto& s : steps) {
      if (s.layers != layers) continue;
      // Kind 0 applies no filter. A step that finds no other layer to stop at returns where it
      // began, as from 34 to 34, or from 0 when copper is asked for on a ring without copper.
      EXPECT_EQ(NextSelectableLayer(t, s.from, s.kind), s.to)
          << layers << " layers, from " << int{s.from} << ", kind " << s.kind;
    }
    Close(block);
  }
}

TEST_F(NewDocuments, BoardWithoutInformationLeavesNoDesign) {
  // The count before and after shows that a refused creation leaves no empty board behind in the
  // store.
  const int before = TopLevelCount(Type_PCB);
  EXPECT_EQ(CreatePCBData(&window_, nullptr), nullptr);
  EXPECT_EQ(TopLevelCount(Type_PCB), before);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(NewDocuments, LibraryItemsByKind) {
  struct Case {
    CurrentWindowData* (*create)(void*, NewObjectInfo*);
    std::uint32_t kind;
    std::uint16_t design;
    std::uint32_t version;
    std::uint8_t bottom;
  };
  const Case cases[] = {
      {&CreatePadStackData, kEditorPadStack, Type_PadStackDefinition, 7, 32},
      {&CreateSymbolData, kEditorPcbSymbol, Type_SymbolDefinition, 14, 32},
      {&CreateShapeData, kEditorShape, Type_ShapeDefinition, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Each pass needs an empty call list and fresh globals, and the active window has to be set
    // again after the reset.
    pl3::ResetGlobalStateForTests();
    ActiveWindowData = &active_;
    // Odd extents are planted so that the recorded centre call proves the create function replaced
    // them.
    GlobalExtentsBox = {1, 2, 3, 4};
    CurrentWindowData* block = c.create(&window_, Info("", 0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->editorKind, c.kind);
    EXPECT_EQ(TowerEntity(block->design)->typeCode, c.design);
    EXPECT_EQ(Version(block->design), c.version);
    EXPECT_EQ(Record(block->design, Type_Description), nullptr) << "an empty description is not stored";
    EXPECT_EQ(block->BottomLayer, c.bottom);
    EXPECT_EQ(block->RoutingLayer, 1);
    // The middle of the extents is (182,880,000 + 1,828,800,000) / 2 = 1,005,840,000, and the snap
    // to 1,000,000 units brings it down to 1,005,000,000.
    EXPECT_EQ(block->Cursor.x, 1005000000);
    EXPECT_EQ(block->Cursor.y, 1005000000);
    EXPECT_EQ(block->CoordinateOrigin.x, block->Cursor.x) << "the origin stands where the view starts";
    EXPECT_EQ(block->CoordinateOrigin.y, block->Cursor.y);
    // Library items take none of the board steps: no setup, stackup or design rules are recorded.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"show 1", "centre 182880000 1828800000"}));
    if (c.kind == kEditorShape) {
      EXPECT_EQ(block->layerTable.layers[1].flags, 15u);
    } else {
      EXPECT_STREQ(block->layerTable.layers[2].name, "Inner Layer");
    }
    Close(block);
  }
}

}  // namespace
