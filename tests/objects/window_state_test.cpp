/*
 * Checks how a window's data block is filled on opening, tied to a design, saved and restored
 * around drawing, and freed. The fixture owns the settings, the design and the block; a test first
 * sets size file paths and block fields, then calls Open, and may go on to attach the design. Much
 * of the outcome sits in globals such as Settings, ActiveWindowData, the raster state and the busy
 * counter, so tests set these before the call and inspect them after it. Messages are read back
 * from the responder's records, and grid sets are replaced by marker addresses.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings_block.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "objects/graphic_records.h"
#include "objects/layer_sets.h"
#include "objects/size_files.h"
#include "objects/size_text.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "platform/gdi.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "tests/support/test_paths.h"

// The drawing code's grid sets: each a distinct marker, each release recorded.
namespace {
// The two markers are told apart by address alone; their values are never read.
int gDefaultGrids = 0;
int gDesignGrids = 0;
std::vector<void*> gFreedGrids;
void ResetGridFakes() { gFreedGrids.clear(); }
// The bool exists so that the registration runs during static initialisation, before any test.
// Without the clearing, releases recorded by one test would still be in the list when another
// compares it whole.
const bool gRegistered = pl3::RegisterGlobalReset(&ResetGridFakes);
}  // namespace

// These three stand outside the unnamed namespace because they need external linkage: the window
// code's calls are linked to them by name.
void* CopyDefaultGridList() { return &gDefaultGrids; }
void* RetrieveGridInfo(const Tower*) { return &gDesignGrids; }
void FreeGridInfo(void* grids) {
  if (grids) gFreedGrids.push_back(grids);
}

namespace {

// Returns a tower the caller must release. The type code is written into the last level before the
// insert, so the inserted entity carries it.
Tower* NewDesign(std::uint16_t code) {
  Tower* t = NewTower(0);
  LastLevel(t).typeCode = code;
  InsertAtLastLevel(t, 0);
  return t;
}

// Steps a cursor through the children of one type until no next entity is found. A missing child
// tower counts as 0.
int CountChildren(const Tower* parent, std::uint16_t code) {
  Tower* child = GetChildTower(parent, code);
  int n = 0;
  while (child && FindNextEntity(child)) ++n;
  ReleaseTower(&child);
  return n;
}

// A settings block whose size files the test names; freed with the test.
class WindowState : public testing::Test {
 protected:
  void SetUp() override {
    // Zero-filled, so each size file path starts out null and a test sets just the one it needs.
    Settings = static_cast<SettingsBlock*>(std::calloc(1, sizeof(SettingsBlock)));
    dir_ = pl3test::MakeTempDir("window_state");
  }
  void TearDown() override {
    // The block goes before the design because it still points at it; it does not own the design,
    // which is released separately.
    FreeWindowData(block_);
    ReleaseTower(&design_);
    FreeSettings(Settings);
    Settings = nullptr;
  }
  // A size file with every list of the kind's built-in text except `dropped`.
  char* SizeFileWithout(std::uint32_t kind, std::uint32_t dropped) {
    // Parses the built-in text and writes it back list by list, skipping one, so the file differs
    // from the defaults in exactly that list. The path is returned as a malloc'd copy, ready to be
    // stored in the settings.
    const char* builtIn = DefaultSizeText(kind);
    auto table = ParseSizeText(builtIn, std::strlen(builtIn));
    std::string text;
    for (std::uint32_t k = 0; k < kSizeKindCount; ++k)
      if (k != dropped) WriteSizeSection(text, *table, k);
    const std::string path = dir_ + "/sizes" + std::to_string(kind) + ".p3s";
    pl3test::WriteFileBytes(path, text);
    return strdup(path.c_str());
  }
  // Settings and any block fields under test must be set before this call, since the
  // initialisation works on the block as it finds it.
  void Open(std::uint32_t kind) {
    design_ = NewDesign(Type_PCB);
    block_.editorKind = kind;
    block_.design = design_;
    InitialiseWindowData(&window_, block_);
  }
  std::string dir_;
  int window_ = 0;
  Tower* design_ = nullptr;
  CurrentWindowData block_{};
};

TEST_F(WindowState, StartValuesCopyTheActiveWindowAndMakeTheDontReloadGroup) {
  CurrentWindowData active{};
  active.CurrentLayer = 33;
  active.Zoom = 64000;
  ActiveWindowData = &active;
  // These fields get values unlike the expected start values, so a field the initialisation failed
  // to write would show up below: Version must go from 9 to 5, StateFlags from 0xFF to 0.
  block_.Version = 9;
  block_.EditMode = 12;
  block_.GhostColour = 0;
  block_.StateFlags = 0xFF;
  block_.DragFlags = 1;
  block_.HitMode = 0;
  Open(kEditorPcb);
  EXPECT_EQ(block_.Version, 5u);
  EXPECT_EQ(block_.EditMode, 0);
  EXPECT_EQ(block_.InsertType, 1);
  EXPECT_EQ(block_.AngleAssist, 2);
  EXPECT_EQ(block_.CurrentLayer, 33);
  EXPECT_EQ(block_.Zoom, 64000u);
  EXPECT_EQ(block_.StateFlags, 0u);
  EXPECT_EQ(block_.GhostColour, 0x800000u);
  EXPECT_EQ(block_.HitMode, 1u);
  EXPECT_EQ(block_.DragFlags, 2) << "the reset runs last";
  EXPECT_EQ(block_.RatsnestDisplay[0], 3u);
  EXPECT_EQ(block_.RatsnestDisplay[3], 5u);
  EXPECT_EQ(block_.Window, &window_);
  EXPECT_EQ(block_.Grids, &gDefaultGrids);
  EXPECT_EQ(block_.sizeTable, nullptr) << "no size file set";
  EXPECT_EQ(CountChildren(design_, Type_DontReloadGroup), 1);
  // A screen-sized surface, attached to the raster kernel.
  ASSERT_NE(block_.Surface.plane, nullptr);
  EXPECT_EQ(block_.Surface.width, static_cast<std::uint32_t>(GetSystemMetrics(SM_CXSCREEN)));
  // Pointer equality: the raster kernel draws into the block's own surface and clip, not into
  // copies.
  EXPECT_EQ(pl3::g_raster.plane, block_.Surface.plane);
  EXPECT_EQ(pl3::g_raster.clip, &block_.SurfaceClip);
  EXPECT_EQ(block_.SurfaceClip.width, static_cast<std::int32_t>(block_.Surface.width));
}

// Starts at -1, which no raised or idle counter gives, so a box that was never shown cannot pass
// for a count of 0 or 1.
int gBusyWhenBoxShown = -1;
int RecordBusyCount(HWND, const char*, const char*, UINT) {
  gBusyWhenBoxShown = ProgramBusyCount;
  return IDOK;
}

TEST_F(WindowState, SurfaceIsBuiltWithTheBusyCounterRaised) {
  // A screen too large for any surface: the window opens without one, and
  // the failure is reported while the counter is still raised.
  pl3::SetScreenSize(1 << 20, 1 << 20);
  pl3::SetMessageBoxBackend(&RecordBusyCount);
  // 2^20 by 2^20 pixels of four bytes each would take 4 TiB, so the allocation has to fail. The
  // counter goes from 0 to 1 for the build, is seen as 1 by the box, and is back at 0 on return.
  Open(kEditorPcb);
  pl3::SetMessageBoxBackend(nullptr);
  EXPECT_EQ(block_.Surface.plane, nullptr);
  EXPECT_EQ(gBusyWhenBoxShown, 1);
  EXPECT_EQ(ProgramBusyCount, 0);
  // A successful build lowers it again too.
  pl3::SetScreenSize(320, 200);
  // The block is still without a surface here, and attaching builds one at the new screen size.
  AttachTowerToWindowData(nullptr, block_, design_, 0);
  EXPECT_NE(block_.Surface.plane, nullptr);
  EXPECT_EQ(block_.Surface.width, 320u);
  EXPECT_EQ(ProgramBusyCount, 0);
  {
    // Scopes nest by counting: 0, 1, 2, and back to 0 as both destructors run. A plain flag would
    // be cleared by the inner one.
    const BusyScope outer;
    const BusyScope inner;
    EXPECT_EQ(ProgramBusyCount, 2);
  }
  EXPECT_EQ(ProgramBusyCount, 0);
}

TEST_F(WindowState, PadStackFileWithoutHolesTakesTheBuiltInHoles) {
  Settings->PadStackSizeFile = SizeFileWithout(kEditorPadStack, SizeKind_Holes);
  Open(kEditorPadStack);
  ASSERT_NE(block_.sizeTable, nullptr);
  const char* builtIn = DefaultSizeText(kEditorPadStack);
  auto expected = ParseSizeText(builtIn, std::strlen(builtIn));
  EXPECT_EQ((*block_.sizeTable)[SizeKind_Holes].count(), (*expected)[SizeKind_Holes].count());
  // Equal counts alone would also hold if both lists were empty.
  EXPECT_GT((*block_.sizeTable)[SizeKind_Holes].count(), 0u);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text,
            "Size file is not valid for this editor, file is missing the following: Holes, using internal default "
            "sizes instead.");
}

TEST_F(WindowState, SchematicNeverMissesItsDots) {
  Settings->SchematicSizeFile = SizeFileWithout(kEditorSchematic, SizeKind_Dots);
  Open(kEditorSchematic);
  ASSERT_NE(block_.sizeTable, nullptr);
  // The file lacks this list just as the pad stack file lacked its holes, yet two dots are present
  // and nothing is reported.
  EXPECT_EQ((*block_.sizeTable)[SizeKind_Dots].count(), 2u);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(WindowState, KindsWithoutSizesGetNoTable) {
  // The path names a file that is never created. The package window ignores it, while the PCB
  // window tries it and falls back.
  Settings->PCBSizeFile = strdup((dir_ + "/none.p3s").c_str());
  Open(kEditorPackage);
  EXPECT_EQ(block_.sizeTable, nullptr);
  EXPECT_EQ(block_.Surface.plane, nullptr) << "a package view draws through its own";
  // Open overwrites design_, so the first block and design must be freed by hand before the second
  // Open; TearDown then frees the second pair.
  FreeWindowData(block_);
  ReleaseTower(&design_);
  Open(kEditorPcb);
  ASSERT_NE(block_.sizeTable, nullptr) << "an unreadable file gives the built-in text";
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(WindowState, AttachWithoutStoredSizesKeepsTheTableAndSays) {
  Settings->PCBSizeFile = strdup((dir_ + "/none.p3s").c_str());
  Open(kEditorPcb);
  SizeTable* initial = block_.sizeTable;
  // The extra bit 4 shows that attaching clears the layer override alone and leaves other state
  // bits standing.
  block_.StateFlags = kStateLayerOverride | 4;
  block_.PendingClose = 1;
  AttachTowerToWindowData(nullptr, block_, design_, 0);
  EXPECT_EQ(block_.sizeTable, initial);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Could not load new size table!");
  EXPECT_EQ(block_.StateFlags, 4u);
  EXPECT_EQ(block_.PendingClose, 0);
  EXPECT_EQ(block_.ClickState, 1u);
  EXPECT_EQ(block_.Grids, &gDesignGrids);
  // The set copied on opening is released exactly once when the design's own set takes its place.
  EXPECT_EQ(gFreedGrids, std::vector<void*>{&gDefaultGrids});
}

TEST_F(WindowState, AttachTakesStoredSizesAndMaskRecords) {
  Settings->PCBSizeFile = strdup((dir_ + "/none.p3s").c_str());
  Open(kEditorPcb);
  Tower* group = GetChildTower(design_, Type_DontReloadGroup);
  // The cursor has to be moved onto the group entity before a record can be inserted under it.
  ASSERT_NE(FindNextEntity(group), nullptr);
  const char text[] = "[Lines]\r\n\"0.1\" \"mm\" \"\" \"Y\" \"stored\"\r\n";
  // sizeof counts the closing NUL, so the stored record holds a terminated string. Releasing the
  // handles afterwards leaves the record in the design, where attaching finds it.
  Tower* record = InsertEntity(group, sizeof text, Type_SizeTableRecord, text);
  ReleaseTower(&record);
  ReleaseTower(&group);
  const std::uint32_t whole[2] = {1, 0xABCD};
  Tower* a = InsertEntity(design_, sizeof whole, Type_CompletionMaskA, whole);
  ReleaseTower(&a);
  // A marker value: the design holds no record for the second word, so 99 must survive while the
  // first word takes 0xABCD from the record.
  CompletionMaskWords[1] = 99;

  AttachTowerToWindowData(nullptr, block_, design_, 0);
  ASSERT_NE(block_.sizeTable, nullptr);
  ASSERT_EQ((*block_.sizeTable)[SizeKind_Lines].count(), 1u);
  EXPECT_STREQ((*block_.sizeTable)[SizeKind_Lines].entries[0].name, "stored");
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  EXPECT_EQ(CompletionMaskWords[0], 0xABCDu);
  EXPECT_EQ(CompletionMaskWords[1], 99u) << "no 10316: the word stays";
}

// A PCB symbol saved when its built-in sizes had no fonts opens with the
// built-in fonts beside the lists it keeps: its designator can be sized.
TEST_F(WindowState, AttachFillsAListTheStoredSizesLack) {
  Settings->PCBSymbolSizeFile = strdup((dir_ + "/none.p3s").c_str());
  Open(kEditorPcbSymbol);
  Tower* group = GetChildTower(design_, Type_DontReloadGroup);
  ASSERT_NE(FindNextEntity(group), nullptr);
  const char text[] = "[Lines]\r\n\"0.1\" \"mm\" \"\" \"Y\" \"stored\"\r\n";
  Tower* record = InsertEntity(group, sizeof text, Type_SizeTableRecord, text);
  ReleaseTower(&record);
  ReleaseTower(&group);

  AttachTowerToWindowData(nullptr, block_, design_, 0);
  ASSERT_NE(block_.sizeTable, nullptr);
  const SizeTable& table = *block_.sizeTable;
  ASSERT_EQ(table[SizeKind_Lines].count(), 1u);
  EXPECT_STREQ(table[SizeKind_Lines].entries[0].name, "stored");
  EXPECT_EQ(table[SizeKind_Fonts].count(), 10u);
  // The default is an index into the same list, so it must point at a valid entry after the list
  // is filled in.
  EXPECT_EQ(table[SizeKind_Fonts].entries[table[SizeKind_Fonts].defaultIndex].value1, 16);
  EXPECT_TRUE(MissingSizeSections(table, kEditorPcbSymbol).empty());
  EXPECT_EQ(table[SizeKind_Vias].count(), 0u) << "a list the kind does not need is not added";
}

TEST_F(WindowState, AttachKeepingReadsNothing) {
  Open(kEditorPcb);
  // With the last argument 1, neither the default nor the design's grids are set, and the absent
  // stored sizes bring no message. The click state is still reset to 1.
  AttachTowerToWindowData(nullptr, block_, design_, 1);
  EXPECT_EQ(block_.Grids, nullptr);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  EXPECT_EQ(block_.ClickState, 1u);
}

TEST(DrawingState, RestoreGivesBackZoomOriginAndRasterWords) {
  CurrentWindowData active{};
  ActiveWindowData = &active;
  pl3::ViewClip clip{0, 0, 99, 49, 100, 50};
  pl3::g_raster.clip = &clip;
  active.Zoom = 32000;
  active.ViewOriginX = 11;
  active.ViewOriginY = -12;
  active.StateFlags = 5;
  // The factor is the zoom's reciprocal scaled to 32 bits: 4294967295 / 32000 gives 134217 in
  // integer division. It must be restored together with the zoom or the two would disagree.
  pl3::g_raster.viewFactor = 0xFFFFFFFFu / 32000;
  pl3::g_raster.fillValue = 0x40;
  CurrentDrawingColour = 0x123456;
  const DrawingState saved = SaveDrawingState();

  active.Zoom = 1000;
  active.ViewOriginX = active.ViewOriginY = 0;
  active.StateFlags = 0;
  // The clip is overwritten in place while the raster state keeps pointing at it, so the restore
  // has to bring back the contents, not just the pointer.
  clip = {0, 0, 9, 9, 10, 10};
  pl3::g_raster.viewFactor = 7;
  pl3::g_raster.fillValue = 0;
  CurrentDrawingColour = 0;
  RestoreDrawingState(saved);

  EXPECT_EQ(active.Zoom, 32000u);
  EXPECT_EQ(active.ViewOriginX, 11);
  EXPECT_EQ(active.ViewOriginY, -12);
  EXPECT_EQ(active.StateFlags, 5u);
  EXPECT_EQ(clip.xmax, 99);
  EXPECT_EQ(clip.ymax, 49);
  EXPECT_EQ(pl3::g_raster.viewFactor, 0xFFFFFFFFu / 32000);
  EXPECT_EQ(pl3::g_raster.fillValue, 0x40u);
  EXPECT_EQ(CurrentDrawingColour, 0x123456u);
  // The clip is a local, so the global pointer must not outlive the test.
  pl3::g_raster.clip = nullptr;
}

}  // namespace

namespace {

TEST(DrawingContext, RestoreGivesBackZoomOriginLayersAndSurface) {
  CurrentWindowData active{};
  BuildDefaultLayerTable(active.layerTable, kEditorPcb);
  ActiveWindowData = &active;
  active.Zoom = 16000;
  active.ViewOriginX = 5;
  active.ViewOriginY = 6;
  std::uint32_t plane[4] = {};
  pl3::g_raster.plane = plane;
  pl3::g_raster.width = 2;
  pl3::g_raster.height = 2;
  pl3::g_raster.viewFactor = 0xFFFFFFFFu / 16000;
  DrawingContext saved{};
  // Unlike the drawing state above, this context also covers the layer table and the surface's
  // plane and width, which are all changed before the restore.
  SaveDrawingContext(&saved);

  active.Zoom = 500;
  active.ViewOriginX = active.ViewOriginY = 0;
  active.layerTable.layers[1].flags = 0;
  std::strcpy(active.layerTable.layers[1].name, "changed");
  pl3::g_raster.plane = nullptr;
  pl3::g_raster.width = 640;
  pl3::g_raster.viewFactor = 1;
  RestoreDrawingContext(&saved);

  EXPECT_EQ(active.Zoom, 16000u);
  EXPECT_EQ(active.ViewOriginX, 5);
  EXPECT_EQ(active.ViewOriginY, 6);
  EXPECT_NE(active.layerTable.layers[1].flags, 0u);
  EXPECT_STREQ(active.layerTable.layers[1].name, "Top Layer");
  EXPECT_EQ(pl3::g_raster.plane, plane);
  EXPECT_EQ(pl3::g_raster.width, 2u);
  EXPECT_EQ(pl3::g_raster.viewFactor, 0xFFFFFFFFu / 16000);
  // The plane is a local array; the raster state is detached from it before it goes out of scope.
  pl3::g_raster.plane = nullptr;
  pl3::g_raster.width = pl3::g_raster.height = 0;
}

}  // namespace

// The item in hand and the selection's starting block origin go with the window.
TEST(WindowStateFree, TheItemInHandAndTheBlockOriginGoWithTheBlock) {
  CurrentWindowData block{};
  // release() hands the record to the block, which from then on is the one to free it.
  block.PendingRecord = NewEntityRecord().release();
  block.OriginalBlockOrigin = static_cast<pl3::Point*>(std::malloc(sizeof(pl3::Point)));
  FreeWindowData(block);
  EXPECT_EQ(block.PendingRecord, nullptr);
  EXPECT_EQ(block.OriginalBlockOrigin, nullptr);
  FreeWindowData(block);  // a second free finds nothing to free
}

TEST(WindowBlockList, FreesTheActiveWindowsBlocksOnly) {
  auto active = std::make_unique<CurrentWindowData>(kEditorPcb);
  auto other = std::make_unique<CurrentWindowData>(kEditorPcb);
  for (int i = 0; i < 3; ++i) active->BlockList[i] = std::malloc(16);
  // The count has to match the pointers stored by hand, as it tells how much of the list is in
  // use.
  active->BlockCount = 3;
  other->BlockList[0] = std::malloc(16);
  other->BlockCount = 1;
  ActiveWindowData = active.get();
  FreeWindowBlockList();  // the leak check sees any block left behind
  EXPECT_EQ(active->BlockCount, 0u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(active->BlockList[i], nullptr);
  EXPECT_EQ(other->BlockCount, 1u);
  ASSERT_NE(other->BlockList[0], nullptr);
  // A window torn down frees what is left in its list.
  FreeWindowData(*other);
  EXPECT_EQ(other->BlockCount, 0u);
  ActiveWindowData = nullptr;
  // With no active window the call must simply return.
  FreeWindowBlockList();
}
