// Create Macro Block and dialog 1208, the block preview, and the placed
// symbol built from a block symbol.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/display_list.h"
#include "edit/placed_symbol_parts.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "objects/designators.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "pcb/macro_blocks.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "store/document_filing.h"
#include "tests/pcb/macro_block_fixture.h"
#include "tests/pcb/netlist_records.h"
#include "tests/platform/gdi_canvas.h"

namespace {

using macrotest::MacroBlockTest;

// The tests use this path as text: the definition carries it, and the block symbol built from a
// placed symbol must repeat it.
constexpr char kLibrary[] = "C:\\libs\\parts.p3l";

std::string Text(const Tower* parent, std::uint16_t code) { return PlacedChildText(parent, code); }

// A function that returns a value cannot use ASSERT_, so a failed read is reported and the test
// carries on with the zero-initialised record.
MacroBlockSymbolInfo InfoOf(const Tower* blockSymbol) {
  MacroBlockSymbolInfo info{};
  EXPECT_TRUE(ReadBlockSymbolInfo(blockSymbol, &info));
  return info;
}

// Both symbols share one definition and one x, so their y, 600000 or 9000000, tells which of them
// a block's record came from. Each test gets a fresh set, since SetUp runs before every test.
class MacroBlockCreation : public MacroBlockTest {
 protected:
  void SetUp() override {
    MacroBlockTest::SetUp();
    definition = Definition({{0, 0}, {3657600, 0}}, {"1", "2"}, "\\Parts\\R0805", kLibrary);
    r1 = Symbol(definition, 500000, 600000, "R1");
    r2 = Symbol(definition, 500000, 9000000, "R2");
    track = TrackAt(0, 0, 7315200, 0);
  }
  Tower* definition = nullptr;
  Tower* r1 = nullptr;
  Tower* r2 = nullptr;
  Tower* track = nullptr;
};

// Checks the whole path from selection to stored block: the origin, the graphics, then the
// symbol's records. The rename of R1 to R7 must reach the block's copy and leave the placed symbol
// alone.
TEST_F(MacroBlockCreation, TheSelectionBecomesANamedBlockOfExplicitSizesAndSymbolRecords) {
  Tower* block = MakeBlock({track, r1}, "Amp", {{"R1", "R7"}});
  ASSERT_NE(block, nullptr);
  const std::uint8_t* origin = ChildPayloadOfAtLeast(block, kTypeMacroBlockOrigin, sizeof(MacroBlockOrigin));
  ASSERT_NE(origin, nullptr);
  // Select sets BlockOrigin to {1000, 2000} and OriginalBlockOrigin to {900, 1900}; the record
  // must hold the two points in that order, four bytes a coordinate.
  EXPECT_EQ(ReadI32(origin, 0), 1000);
  EXPECT_EQ(ReadI32(origin, 4), 2000);
  EXPECT_EQ(ReadI32(origin, 8), 900);
  EXPECT_EQ(ReadI32(origin, 12), 1900);
  EXPECT_EQ(MacroBlockName(block), "Amp");

  // The track: the same record but for its size, which no longer follows the size table.
  std::vector<Tower*> tracks = Children(block, Type_Track);
  ASSERT_EQ(tracks.size(), 1u);
  // Copied by value, so that the size flags can be changed below without touching the record in
  // the design.
  auto copied = *reinterpret_cast<const pl3::TrackLayout*>(TowerPayload(tracks[0]));
  auto original = *reinterpret_cast<const pl3::TrackLayout*>(TowerPayload(track));
  EXPECT_EQ(copied.head.sizeFlags & kSizeByIndex, 0);
  EXPECT_EQ(copied.head.sizeFlags & kSizeCustom, kSizeCustom);
  // With the one expected difference levelled out, the rest must match byte for byte; the index
  // printed on failure is the offset of the differing byte.
  copied.head.sizeFlags = original.head.sizeFlags;
  for (std::size_t i = 0; i < sizeof copied; ++i)
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&copied)[i], reinterpret_cast<const std::uint8_t*>(&original)[i]) << i;

  // The symbol: its placement, info, designator copy, names and attributes.
  std::vector<Tower*> symbols = Children(block, kTypeMacroBlockSymbol);
  ASSERT_EQ(symbols.size(), 1u);
  const Entity* infoNode = TowerEntity(Children(symbols[0], kTypeMacroBlockSymbolInfo).at(0));
  // The stored size is pinned apart from the values: a field added to the record fails here even
  // when every check below still holds.
  EXPECT_EQ(infoNode->payloadSize, 80u);
  const MacroBlockSymbolInfo info = InfoOf(symbols[0]);
  EXPECT_EQ(info.transform.tx, 500000);
  EXPECT_EQ(info.transform.ty, 600000);
  EXPECT_EQ(info.definition, NodeRefOf(TowerEntity(definition)));
  // The offset Symbol gives the designator's shown copy. Symbol also sets kDesignatorSizeIndexed
  // on that copy, so the cleared flag on the next line shows that the size was made explicit, as
  // it was for the track.
  EXPECT_EQ(info.designatorTransform.ty, -2880000);
  EXPECT_EQ(info.designatorInfo.flags & kDesignatorSizeIndexed, 0);
  EXPECT_EQ(info.designatorInfo.layer, Layer_TopSilkscreen);
  EXPECT_EQ(info.zero, 0u);
  EXPECT_STREQ(BlockSymbolDesignator(symbols[0]), "R7");
  EXPECT_EQ(Text(symbols[0], kTypeMacroBlockItemPath), "\\Parts\\R0805");
  EXPECT_EQ(Text(symbols[0], Type_LibraryName), kLibrary);
  std::vector<Tower*> attributes = Children(symbols[0], kTypeAttributeGroup);
  ASSERT_EQ(attributes.size(), 1u);
  EXPECT_EQ(Text(attributes[0], kTypeAttributeName), "VALUE");
  EXPECT_EQ(Text(attributes[0], kTypeAttributeValue), "1k");
  EXPECT_EQ(Count(attributes[0], kTypeAttributeLocatorGroup), 1);

  // The operation ended: the selection is put back as it was.
  EXPECT_EQ(window->SelectionList, nullptr);
  // Select left 39 here before the dialog opened, so 0 shows that the creation itself ended the
  // operation.
  EXPECT_EQ(window->EditMode, 0);
  // The block takes copies: the one track and both placed symbols are still in the design.
  EXPECT_EQ(Count(design, Type_Track), 1);
  EXPECT_EQ(Count(design, Type_SymbolInstance), 2);
  EXPECT_EQ(GetNewestChildText(Children(r1, Type_Designator).at(0), Type_DesignatorString), std::string("R1"));
}

TEST_F(MacroBlockCreation, RefusalsKeepTheDialogOpenAndCancelLeavesNoBlock) {
  // This first Amp is what the second attempt collides with. Clearing the records afterwards keeps
  // anything it showed out of Boxes().
  ASSERT_NE(MakeBlock({track}, "Amp"), nullptr);
  pl3::ClearResponderRecords();
  Select({track, r1, r2});
  static std::vector<std::string> rows;
  static int currentRow = -2, blocksMeanwhile = 0;
  // Statics keep their contents when the test is repeated in one process, and the hook appends to
  // this list.
  rows.clear();
  pl3::SetDialogHook(kNewMacroBlockDialog, [this](HWND dialog) {
    HWND grid = GetDlgItem(dialog, kMacroBlockGrid);
    for (const auto& row : cellboxtest::GridOf(grid).rows) rows.push_back(row.cells[0] + "=" + row.cells[1]);
    // Counted while the dialog is still open: two means the new block already exists beside Amp
    // before OK is accepted, so Cancel has to remove it again.
    blocksMeanwhile = Count(design, kTypeMacroBlock);
    pl3::ClickDialogButton(dialog, kMacroBlockOk);  // no name
    pl3::TypeDialogText(dialog, kMacroBlockNameField, "Amp");
    pl3::ClickDialogButton(dialog, kMacroBlockOk);  // taken
    pl3::TypeDialogText(dialog, kMacroBlockNameField, "Filter");
    // EditCell takes the column before the row: column 1 is the new designator, in rows 0 and 1.
    cellboxtest::EditCell(grid, 1, 0, "R5");
    cellboxtest::EditCell(grid, 1, 1, "R5");
    pl3::ClickDialogButton(dialog, kMacroBlockOk);  // twice R5
    // The refusal moves the grid to the offending row; of the two equal names it is the second,
    // row 1, that is expected.
    currentRow = cellboxtest::GridOf(grid).currentRow;
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  CreateMacroBlock(nullptr);
  EXPECT_EQ(blocksMeanwhile, 2);
  EXPECT_EQ(Count(design, kTypeMacroBlock), 1);
  // Three items are selected but the track has no designator, which leaves a row each for R1 and
  // R2.
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(currentRow, 1);
  // One box for each refused OK. That the second and third appear at all proves the dialog stayed
  // open after the one before.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"You must enter a name for the macro block",
                                                "A macro block already exists with this name",
                                                "All designators must be unique"}));
  EXPECT_EQ(window->SelectionList, nullptr);
}

TEST_F(MacroBlockCreation, ASelectionWithoutSymbolsAsksOnlyForTheName) {
  static std::vector<std::string> titles;
  static std::vector<std::int32_t> widths;
  // Starts at a value the test does not expect, so a hook that did not run cannot pass for an
  // empty grid.
  static std::size_t rowCount = 99;
  Select({track});
  pl3::SetDialogHook(kNewMacroBlockDialog, [](HWND dialog) {
    const cellboxtest::FakeGrid& grid = cellboxtest::GridOf(GetDlgItem(dialog, kMacroBlockGrid));
    titles = grid.titles;
    widths = grid.widths;
    rowCount = grid.rows.size();
    pl3::TypeDialogText(dialog, kMacroBlockNameField, "Bare");
    pl3::ClickDialogButton(dialog, kMacroBlockOk);
  });
  CreateMacroBlock(nullptr);
  EXPECT_EQ(rowCount, 0u);
  EXPECT_EQ(titles, (std::vector<std::string>{"Old Designator", "New Designator"}));
  EXPECT_EQ(widths, (std::vector<std::int32_t>{100, 100}));
  std::vector<Tower*> blocks = Children(design, kTypeMacroBlock);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(Count(blocks[0], kTypeMacroBlockSymbol), 0);
  EXPECT_EQ(Count(blocks[0], Type_Track), 1);
}

// Uniqueness is judged on the new names, not against the old ones: R1 and R2 change places, the
// new column still holds two different names, and no box may appear.
TEST_F(MacroBlockCreation, TwoSymbolsMayTradeTheirDesignators) {
  Tower* block = MakeBlock({r1, r2}, "Pair", {{"R1", "R2"}, {"R2", "R1"}});
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(Boxes().empty());
  std::vector<std::string> pairs;
  for (Tower* symbol : Children(block, kTypeMacroBlockSymbol))
    pairs.push_back(std::to_string(InfoOf(symbol).transform.ty) + "=" + BlockSymbolDesignator(symbol));
  // Sorted so that the test does not depend on the order in which the block stores its symbols.
  std::sort(pairs.begin(), pairs.end());
  EXPECT_EQ(pairs, (std::vector<std::string>{"600000=R2", "9000000=R1"}));
}

// ---- The preview --------------------------------------------------------------------------------

class BlockPreview : public MacroBlockTest {
 protected:
  void SetUp() override {
    MacroBlockTest::SetUp();
    // Every other entry stays 0, so whatever is not top copper is painted black and the pixel
    // checks can tell the two apart.
    colours.assign(0x10000, 0);
    colours[displaytest::kTopBit] = 0x00FF00;  // top copper drawn green (stored as BGR: the same)
    // The table pointer is global. It is saved here and put back in TearDown before the vector it
    // points to is destroyed, or later tests would read freed memory.
    savedTable = pl3::g_raster.colourTable1;
    pl3::g_raster.colourTable1 = colours.data();
  }
  void TearDown() override {
    pl3::g_raster.colourTable1 = savedTable;
    MacroBlockTest::TearDown();
  }
  std::vector<std::uint32_t> colours;
  const std::uint32_t* savedTable = nullptr;
};

TEST_F(BlockPreview, TheExtentIsScaledIntoTheFrameAndCentredOnTheOtherAxis) {
  // A horizontal track 1,000,000 long and 100,000 wide: extent 1,100,000 x 100,000.
  Put(Add(design, Type_Track, displaytest::Track(Layer_Top, 100000, 100000, 1100000, 100000, 50000)));
  const RECT frame{0, 0, 120, 60};
  const BlockPreviewFit fit = FitBlockPreview(List(), frame);
  // Five pixels stay free on each side: 110 / 1100000 = 0.0001 across and 50 / 100000 = 0.0005
  // down. The smaller scale wins, so the track fills the width.
  EXPECT_DOUBLE_EQ(fit.scale, 110.0 / 1100000);
  // The lower corner of the extent: the track starts at 100000 and reaches 50000 beyond its centre
  // line and its ends.
  EXPECT_EQ(fit.origin.x, 50000);
  EXPECT_EQ(fit.origin.y, 50000);
  EXPECT_EQ(fit.offset.x, 5);
  // At this scale the track is 100000 * 0.0001 = 10 pixels high, and (60 - 10) / 2 = 25 centres
  // it.
  EXPECT_EQ(fit.offset.y, 25);

  pl3test::Canvas canvas(120, 60);
  PaintBlockPreview(canvas.dc(), frame, List(), fit);
  EXPECT_EQ(canvas.At(60, 30) & 0xFFFFFF, 0x00FF00u);  // the track
  // Pixel 10 maps back to (10 - 5) / 0.0001 + 50000 = 100000, the track's own starting point.
  EXPECT_EQ(canvas.At(10, 30) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(canvas.At(60, 10) & 0xFFFFFF, 0u);  // the black frame around it
  EXPECT_EQ(canvas.At(60, 50) & 0xFFFFFF, 0u);
  EXPECT_NE(canvas.At(0, 0) & 0xFFFFFF, 0u);  // the sunken edge
}

TEST_F(BlockPreview, AnEmptyListDrawsOnlyTheFrame) {
  const RECT frame{0, 0, 40, 40};
  const BlockPreviewFit fit = FitBlockPreview(List(), frame);
  // Nothing has an extent to divide by, so the fit reports a scale of zero, and painting with it
  // must still work.
  EXPECT_EQ(fit.scale, 0);
  pl3test::Canvas canvas(40, 40);
  PaintBlockPreview(canvas.dc(), frame, List(), fit);
  EXPECT_EQ(canvas.At(20, 20) & 0xFFFFFF, 0u);
}

TEST_F(BlockPreview, ABlockPreviewShowsItsGraphicsAndSymbolsAndCountsDesignators) {
  Tower* definition = Definition({{0, 0}}, {"1"});
  Tower* r1 = Symbol(definition, 2000000, 100000, "R1");
  // Without a designator this symbol adds its pad to the preview but not to the count, hence one
  // designated symbol out of two.
  Tower* plain = Symbol(definition, 4000000, 100000, nullptr);
  Tower* block = MakeBlock({TrackAt(100000, 100000, 1000000, 100000), r1, plain}, "Three");
  ASSERT_NE(block, nullptr);
  int designated = -1;
  DisplayList* preview = BuildMacroBlockPreview(design, block, &designated);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(designated, 1);
  int tracks = 0;
  pl3::Box extent{1, 1, 0, 0};
  GetPreviewExtent(preview->lists[DisplayList_General], &extent);
  for (DisplayNode* n = preview->lists[DisplayList_General]; n; n = n->next) tracks += n->item->kind == Type_Track;
  EXPECT_EQ(tracks, 3);  // the block's track and the two pads' copper
  EXPECT_LE(extent.xmin, 100000 - 36576 / 2);
  // The far symbol lies at x 4000000, so reaching past it shows that placed symbols widen the
  // extent, not just the block's own graphics.
  EXPECT_GE(extent.xmax, 4000000 + 10000);
  // The preview list belongs to the caller, who has to free it.
  FreeDisplayList(preview);
  // The scratch copies are gone again.
  EXPECT_EQ(Count(design, Type_SymbolInstance), 2);
}

// ---- The placed symbol of a block symbol ---------------------------------------------------------

TEST_F(MacroBlockCreation, ABlockSymbolIsPlacedWithItsDesignatorAndTheNetlistsValues) {
  Tower* block = MakeBlock({r1}, "One");
  ASSERT_NE(block, nullptr);
  Tower* symbol = Children(block, kTypeMacroBlockSymbol).at(0);
  const MacroBlockSymbolInfo info = InfoOf(symbol);
  // Puts R9 into the netlist; the attributes of the placed symbol depend on finding its designator
  // there.
  Own(netlisttest::AddImportedSymbol(design, "R9", {"1", "2"}, 0));
  macrotest::g_netlistValue = "22k";

  Tower* placed = Own(InsertBlockSymbol(design, {100, 200}, "R9", info, symbol));
  ASSERT_NE(placed, nullptr);
  const std::uint8_t* version = ChildPayloadOfAtLeast(placed, Type_DesignVersion, 4);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(ReadU32(version, 0), kSymbolInstanceVersion);
  const std::uint8_t* own = ChildPayloadOfAtLeast(placed, Type_SymbolInstanceInfo, sizeof(SymbolInstanceInfo));
  EXPECT_EQ(ReadU32(own, 4), NodeRefOf(TowerEntity(definition)));
  const std::uint8_t* t = ChildPayloadOfAtLeast(placed, Type_Transform, sizeof(pl3::Transform));
  // The insertion point is added to the placement stored in the block: 500000 + 100 and 600000 +
  // 200.
  EXPECT_EQ(ReadI32(t, 16), 500100);
  EXPECT_EQ(ReadI32(t, 20), 600200);
  EXPECT_EQ(Count(placed, Type_PadStackInstanceInfo), 2);
  Tower* group = Children(placed, Type_Designator).at(0);
  EXPECT_STREQ(GetDesignatorText(group), "R9");
  Tower* copy = Children(group, Type_DesignatorData).at(0);
  const std::uint8_t* copyTransform = ChildPayloadOfAtLeast(copy, Type_Transform, sizeof(pl3::Transform));
  // The designator's offset is relative to its symbol, so the insertion point must not be added to
  // it a second time.
  EXPECT_EQ(ReadI32(copyTransform, 20), -2880000);
  EXPECT_NE(ChildPayloadOfAtLeast(copy, Type_DesignatorInfo, sizeof(DesignatorInfo)), nullptr);
  EXPECT_NE(ChildPayloadOfAtLeast(copy, Type_BoundingBox, sizeof(pl3::Box)), nullptr);
  const std::uint8_t* offset = ChildPayloadOfAtLeast(copy, Type_Offset, 8);
  ASSERT_NE(offset, nullptr);
  EXPECT_EQ(ReadI32(offset, 0), 0);
  std::vector<Tower*> attributes = Children(placed, kTypeAttributeGroup);
  ASSERT_EQ(attributes.size(), 1u);
  // The block symbol stores 1k, copied from the placed one; the netlist's value replaces it while
  // the shown copy is kept.
  EXPECT_EQ(Text(attributes[0], kTypeAttributeValue), "22k");
  EXPECT_EQ(Count(attributes[0], kTypeAttributeLocatorGroup), 1);

  // A designator the netlist lacks gets no attributes; none at all, no designator.
  Tower* unknown = Own(InsertBlockSymbol(design, {0, 0}, "R8", info, symbol));
  EXPECT_EQ(Count(unknown, kTypeAttributeGroup), 0);
  Tower* bare = Own(InsertBlockSymbol(design, {0, 0}, nullptr, info, symbol));
  EXPECT_EQ(Count(bare, Type_Designator), 0);
  // The pads come from the definition, so they are there whether or not the symbol has a
  // designator.
  EXPECT_EQ(Count(bare, Type_PadStackInstanceInfo), 2);
}

}  // namespace
