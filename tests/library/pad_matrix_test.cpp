// The Pad Matrix: where the pads of a grid and of rows go, their order and
// turn, the limits that keep a typed matrix placeable, and dialog 1173 driven
// through its controls over a library container holding pad stacks.
#include "library/pad_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "objects/window_state.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/document_titles.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "store/scratch_entity.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"
#include "tests/support/test_paths.h"

namespace {

// The cursor and coordinate origin of these tests. In millimetres it is 1005840000 / 1440000 =
// 698.5, so a 1 mm grid counted from 0 would pass half a millimetre beside it; the window's
// coordinate origin has to be put here for the snap to land on it.
constexpr std::int32_t kCentre = 1005840000;
constexpr double kMm = 1440000.0;

// One placed pad as the store holds it: the pad-stack info (the record is
// packed: its transform is copied out before use) and whether the instance
// carries a label.
struct PlacedPad {
  PadStackInfoRecord info;
  pl3::Transform transform;
  bool labelled;
};

// A position as x and y.
using XY = std::pair<std::int32_t, std::int32_t>;

// The origin of the pad stack moved by the pad's transform: where the pad is.
XY Position(const PlacedPad& pad, pl3::Point origin) {
  std::int32_t x = origin.x, y = origin.y;
  pl3::TransformPoint(&pad.transform, x, y);
  return {x, y};
}

// A quarter turn that carries +x into +y and +y into -x: b takes x into the new y, c takes y into
// the new x. The terms are fixed-point integers, so an exact comparison is enough. tx and ty are
// left out because they hold the placement.
bool Turned(const pl3::Transform& t) { return t.a == 0 && t.b == pl3::kFixedOne && t.c == -pl3::kFixedOne && t.d == 0; }
bool Straight(const pl3::Transform& t) { return t.a == pl3::kFixedOne && t.b == 0 && t.c == 0 && t.d == pl3::kFixedOne; }

class PadMatrixTest : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    window = std::make_unique<CurrentWindowData>(kEditorPcbSymbol);
    design = towertest::NewTopLevelEntity(Type_SymbolDefinition);
    window->design = design;
    window->Cursor = {kCentre, kCentre};
    // A library editor measures from the middle of the area: its 1 mm grid
    // (the window's default set) runs through kCentre.
    window->CoordinateOrigin = {kCentre, kCentre};
    ActiveWindowData = window.get();
    pl3::ClearResponderRecords();
  }
  // ActiveWindowData is cleared while the block still exists, since the unique_ptr frees it after
  // this has run. The pad stack's handle goes before the design that contains it, and the design's
  // own handle is released after DeleteEntity has used it. Tests that load their stack through the
  // dialog leave padStack null.
  void TearDown() override {
    pl3::ClearDialogHooks();
    ActiveWindowData = nullptr;
    FreeGridInfo(window->Grids);  // made by the matrix's snap to the grid
    window->Grids = nullptr;
    ReleaseTower(&padStack);
    DeleteEntity(design);
    ReleaseTower(&design);
  }

  // A pad-stack definition under the design with its origin at `origin`.
  Tower* MakePadStack(pl3::Point origin) {
    // The caller gets the fixture's own handle and must not release it. There is room for one
    // stack per test: a second call would overwrite the handle.
    padStack = InsertEntity(design, 0, Type_PadStackDefinition, nullptr);
    Tower* o = InsertEntity(padStack, sizeof origin, Type_Origin, &origin);
    ReleaseTower(&o);
    return padStack;
  }

  // The design's pads in the order they were placed (cross-reference order).
  std::vector<PlacedPad> Pads() const {
    std::vector<PlacedPad> pads;
    Tower* walk = GetChildTower(design, Type_PadStackInstanceHier);
    while (walk && FindNextEntity(walk)) {
      Tower* info = NewestChildTower(walk, Type_PadStackInfo);
      Tower* label = NewestChildTower(walk, Type_LabelHier);
      // Value-initialised, so a pad without an info record shows up as zeros, with xref 0 and a
      // zero matrix that is neither Straight nor Turned.
      PlacedPad pad{};
      if (info) std::memcpy(&pad.info, EntityPayload(TowerEntity(info)), sizeof pad.info);
      std::memcpy(&pad.transform, &pad.info.transform, sizeof pad.transform);
      pad.labelled = label != nullptr;
      pads.push_back(pad);
      ReleaseTower(&info);
      ReleaseTower(&label);
    }
    ReleaseTower(&walk);
    // Placement order is recovered from the cross-reference numbers, which rise with each pad
    // placed; the store's own child order is not relied on.
    std::sort(pads.begin(), pads.end(), [](const PlacedPad& a, const PlacedPad& b) { return a.info.xref < b.info.xref; });
    return pads;
  }
  std::vector<XY> Positions(pl3::Point origin) const {
    std::vector<XY> out;
    for (const PlacedPad& p : Pads()) out.push_back(Position(p, origin));
    return out;
  }

  std::unique_ptr<CurrentWindowData> window;
  Tower* design = nullptr;
  Tower* padStack = nullptr;
};

// The count 6 is 2 columns times 3 pads. An origin away from 0 makes the test notice a transform
// that puts the stack's zero point, rather than its origin, on the pad position: for the first pad
// tx has to be left - 250000.
TEST_F(PadMatrixTest, GridIsPlacedColumnByColumnCentredOnTheCursor) {
  const pl3::Point origin{250000, -90000};
  MakePadStack(origin);
  PadMatrixLayout m;
  m.columnTotal = 3;
  m.totalColumns = 2;
  m.padPitch = 2.54 * kMm;
  m.columnPitch = 10 * kMm;
  ASSERT_EQ(PlacePadMatrix(design, padStack, m, {kCentre, kCentre}), 6);
  // Columns 10 mm apart either side of the cursor, pads 2.54 mm apart down each.
  const std::int32_t left = kCentre - 7200000, right = kCentre + 7200000;
  // y grows downwards, so the top pad has the smaller value. The three pads lie at -1, 0 and +1
  // pitches of 2.54 * 1440000 = 3657600, the two columns at half of 14400000 either side.
  const std::int32_t up = kCentre - 3657600, down = kCentre + 3657600;
  EXPECT_EQ(Positions(origin), (std::vector<XY>{
                                   {left, up}, {left, kCentre}, {left, down}, {right, up}, {right, kCentre}, {right, down}}));
  for (const PlacedPad& p : Pads()) {
    EXPECT_TRUE(Straight(p.transform)) << "grid pads are not turned";
    EXPECT_FALSE(p.labelled) << "pads are placed without a name";
    EXPECT_EQ(p.info.flags, 0);
    EXPECT_EQ(p.info.definition, NodeRefOf(TowerEntity(padStack)));
  }
}

// One pad in each of two columns plus two rows of two gives 6. The grid pads sit 4 mm / 2 =
// 2880000 left and right. In the rows padPitch runs along x, so 1 mm / 2 = 720000, and rowPitch
// separates the rows, 5 mm / 2 = 3600000. The expected list goes through the row positions from
// left to right and takes the upper row before the lower at each.
TEST_F(PadMatrixTest, RowsComeAfterTheGridTurnedAboutTheirOwnPosition) {
  const pl3::Point origin{300000, 120000};
  MakePadStack(origin);
  PadMatrixLayout m;
  m.columnTotal = 1;
  m.totalColumns = 2;
  m.columnPitch = 4 * kMm;
  m.rowTotal = 2;
  m.padPitch = 1 * kMm;
  m.rowPitch = 5 * kMm;
  ASSERT_EQ(PlacePadMatrix(design, padStack, m, {kCentre, kCentre}), 6);
  const std::vector<PlacedPad> pads = Pads();
  EXPECT_EQ(Positions(origin),
            (std::vector<XY>{{kCentre - 2880000, kCentre},
                                     {kCentre + 2880000, kCentre},
                                     {kCentre - 720000, kCentre - 3600000},
                                     {kCentre - 720000, kCentre + 3600000},
                                     {kCentre + 720000, kCentre - 3600000},
                                     {kCentre + 720000, kCentre + 3600000}}));
  for (std::size_t i = 0; i < pads.size(); ++i) {
    if (i < 2) {
      EXPECT_TRUE(Straight(pads[i].transform)) << i;
      continue;
    }
    EXPECT_TRUE(Turned(pads[i].transform)) << i;
    // A point 1000 right of the origin lands 1000 along y from the pad after the quarter turn.
    std::int32_t x = origin.x + 1000, y = origin.y;
    // The point starts beside the stack's origin, so its offset shows the direction of the turn:
    // the opposite turn would give at.second - 1000, and no turn at all would move x instead.
    pl3::TransformPoint(&pads[i].transform, x, y);
    const XY at = Position(pads[i], origin);
    EXPECT_EQ(x, at.first) << i;
    EXPECT_EQ(y, at.second + 1000) << i;
  }
}

// With a row pitch of 0 both rows would fall on the same line, so one row is placed: 3 pads, not
// 6. They stand 1.27 * 1440000 = 1828800 apart, the middle one on the cursor.
TEST_F(PadMatrixTest, RowPitchZeroPutsOnePadPerRowOnTheCursorLine) {
  MakePadStack({0, 0});
  PadMatrixLayout m;
  m.rowTotal = 3;
  m.padPitch = 1.27 * kMm;
  ASSERT_EQ(PlacePadMatrix(design, padStack, m, {kCentre, kCentre}), 3);
  EXPECT_EQ(Positions({0, 0}), (std::vector<XY>{
                                   {kCentre - 1828800, kCentre}, {kCentre, kCentre}, {kCentre + 1828800, kCentre}}));
}

TEST_F(PadMatrixTest, PositionsTruncateTowardZero) {
  MakePadStack({0, 0});
  PadMatrixLayout m;
  m.columnTotal = 2;
  m.totalColumns = 1;
  m.padPitch = 3.0;  // half a unit either side of the cursor
  // The cursor is 0 here so that one position is negative. There truncation and rounding down
  // part: -1.5 truncates to -1 but would floor to -2. The pads end up 2 units apart though the
  // pitch is 3.
  ASSERT_EQ(PlacePadMatrix(design, padStack, m, {0, 0}), 2);
  EXPECT_EQ(Positions({0, 0}), (std::vector<XY>{{0, -1}, {0, 1}})) << "-1.5 gives -1, 1.5 gives 1";
}

// Ties the computed transforms to the inserted ones, bit by bit and in the same order. The count
// is 4 * 2 grid pads plus 2 * 3 row pads = 14.
TEST_F(PadMatrixTest, TransformsMatchWhatIsPlaced) {
  const pl3::Point origin{17, -23};
  MakePadStack(origin);
  PadMatrixLayout m;
  m.columnTotal = 4;
  m.totalColumns = 2;
  m.rowTotal = 3;
  m.padPitch = 0.5 * kMm;
  m.columnPitch = 3 * kMm;
  m.rowPitch = 2 * kMm;
  const std::vector<pl3::Transform> expected = PadMatrixTransforms(m, {kCentre, kCentre}, origin);
  ASSERT_EQ(expected.size(), PadMatrixPadCount(m));
  ASSERT_EQ(PlacePadMatrix(design, padStack, m, {kCentre, kCentre}), 14);
  const std::vector<PlacedPad> pads = Pads();
  ASSERT_EQ(pads.size(), expected.size());
  for (std::size_t i = 0; i < pads.size(); ++i)
    EXPECT_EQ(std::memcmp(&pads[i].info.transform, &expected[i], sizeof expected[i]), 0) << i;
}

// Layouts that cannot be placed are refused whole: nothing is inserted.
TEST_F(PadMatrixTest, LayoutsBeyondTheLimitsPlaceNothing) {
  MakePadStack({0, 0});
  struct Case {
    const char* what;
    PadMatrixLayout layout;
  };
  // The values are columnTotal, totalColumns, rowTotal, padPitch, columnPitch and rowPitch. 400 *
  // 400 is 160000 pads, above 100000. Three columns 1.5e9 apart put the right one at 2505840000,
  // past the 2147483647 of a 32-bit coordinate. A NaN compares false with everything, so a check
  // that asks only whether a limit is exceeded would let it through.
  const Case cases[] = {
      {"too many pads", {400, 400, 0, kMm, kMm, 0}},
      {"columns past the coordinate range", {2, 3, 0, kMm, 1.5e9, 0}},
      {"a column past the coordinate range", {30000, 1, 0, 36576000.0, 0, 0}},
      {"row pitch past the range", {0, 0, 2, kMm, 0, 1e10}},
      {"a column pitch that is no number", {2, 2, 0, kMm, std::nan(""), 0}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(PadMatrixFits(c.layout, {kCentre, kCentre})) << c.what;
    EXPECT_EQ(PlacePadMatrix(design, padStack, c.layout, {kCentre, kCentre}), 0) << c.what;
    EXPECT_TRUE(PadMatrixTransforms(c.layout, {kCentre, kCentre}, {0, 0}).empty()) << c.what;
  }
  EXPECT_TRUE(Pads().empty());
  // 100 * 1000 = 100000 pads, so the limit is inclusive. The 1000 columns at 1 mm reach 499.5 mm =
  // 719280000 either side of kCentre, at most 1725120000, so the coordinate range is no obstacle.
  const PadMatrixLayout largest{100, 1000, 0, kMm, kMm, 0};
  EXPECT_TRUE(PadMatrixFits(largest, {kCentre, kCentre})) << "exactly the most pads a matrix holds";
}

// ---- The dialog ----------------------------------------------------------------------

// Pad stacks in a library: "Good" has passed its check, "Bad" has not.
std::vector<std::uint8_t> PadStackStream(pl3::Point origin, std::uint32_t failures) {
  // Builds the stack in a scratch entity, writes its records to bytes and deletes the entity
  // again, so the design under test holds no definition before the dialog loads one. The stream
  // starts at the pad entity, which keeps the scratch parent out of it.
  Tower* scratch = NewScratchEntity();
  Tower* pad = InsertEntity(scratch, 0, Type_PadStackDefinition, nullptr);
  Tower* o = InsertEntity(pad, sizeof origin, Type_Origin, &origin);
  CompletionInfoRecord completion{};
  completion.itemType = Type_PadStackDefinition;
  completion.failureBits = failures;
  Tower* c = InsertEntity(pad, sizeof completion, Type_CompletionInfo, &completion);
  const std::uint32_t view = 7;
  Tower* v = InsertEntity(pad, sizeof view, Type_DontReloadGroup, &view);
  std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(pad));
  ReleaseTower(&v);
  ReleaseTower(&c);
  ReleaseTower(&o);
  ReleaseTower(&pad);
  DeleteTopLevelEntity(&scratch);
  return stream;
}

constexpr pl3::Point kLibraryOrigin{5000, 7000};
std::string g_container;
std::string g_chosen;  // the item name the fake chooser hands back, "" for none
int g_chooserCalls = 0;

// Takes the place of the library chooser behind ChoosePadMatrixItem. It counts its calls and
// checks that pad stacks are asked for, then returns a new choice that the test does not free: it
// is the dialog's from then on.
StoreItemChoice* FakeChooser(HWND, const char* filter, int, int, const char*) {
  ++g_chooserCalls;
  EXPECT_STREQ(filter, "padstack");
  if (g_chosen.empty()) return nullptr;
  auto* choice = new StoreItemChoice;
  choice->containerPath = pl3::ProgramPath(g_container);  // the chooser hands back the program's form
  choice->name = g_chosen;
  choice->type = "padstack";
  return choice;
}

class PadMatrixDialogTest : public PadMatrixTest {
 protected:
  // The base set-up comes first, for the store and the design. In a tree path the type follows the
  // item name after a question mark and the content lies under data; g_chosen holds just path and
  // name, as the choice carries its type separately.
  void SetUp() override {
    PadMatrixTest::SetUp();
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
    NetfsTreeNode root = NetfsNewTreeForUser("Administrator", "");
    const std::vector<std::uint8_t> good = PadStackStream(kLibraryOrigin, 0);
    const std::vector<std::uint8_t> bad = PadStackStream(kLibraryOrigin, 0x10);
    ASSERT_TRUE(NetfsTreePutContent(root, "\\Pads\\Good?padstack\\data", good.data(), good.size()));
    ASSERT_TRUE(NetfsTreePutContent(root, "\\Pads\\Bad?padstack\\data", bad.data(), bad.size()));
    const ByteBuffer image = NetfsBuildImage(root);
    g_container = pl3test::MakeTempDir("padmatrix") + "/Pads.p3l";
    pl3test::WriteFileBytes(g_container, std::string(image.begin(), image.end()));
    g_chosen = "\\Pads\\Good";
    g_chooserCalls = 0;
    ChoosePadMatrixItem = &FakeChooser;
  }
  void TearDown() override {
    ChoosePadMatrixItem = &ChooseStoreItem;
    ShutdownFilingSystem();
    NetFS_CloseAll();
    PadMatrixTest::TearDown();
  }

  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      if (r.kind == pl3::ResponderKind::MessageBox) out.push_back(r.text);
    return out;
  }
  int LoadedPadStacks() const {
    int n = 0;
    Tower* walk = GetChildTower(design, Type_PadStackDefinition);
    while (walk && FindNextEntity(walk)) ++n;
    ReleaseTower(&walk);
    return n;
  }
};

// The fields a user fills in, in the units of the Units list index.
struct Entry {
  // Index 0 is millimetres; the pitch limits test gives the others as 14400000, 36576 and 36576000
  // internal units: a centimetre, a thousandth of an inch and an inch. Mind the order of the
  // fields when reading an initialiser: {0, "2.54", "3", "10", "2", "", ""} is 3 pads a column
  // 2.54 mm apart and 2 columns 10 mm apart.
  int unit = 0;
  const char* padPitch = "";
  const char* columnTotal = "";
  const char* columnPitch = "";
  const char* totalColumns = "";
  const char* rowTotal = "";
  const char* rowPitch = "";
  bool choose = true;
};

void Fill(HWND dialog, const Entry& e) {
  if (e.choose) {
    EXPECT_TRUE(pl3::ClickDialogButton(dialog, kPadMatrixChoose));
  }
  EXPECT_TRUE(pl3::PickDialogListItem(dialog, kPadMatrixUnits, e.unit));
  pl3::TypeDialogText(dialog, kPadMatrixPadPitch, e.padPitch);
  pl3::TypeDialogText(dialog, kPadMatrixColumnTotal, e.columnTotal);
  pl3::TypeDialogText(dialog, kPadMatrixColumnPitch, e.columnPitch);
  pl3::TypeDialogText(dialog, kPadMatrixTotalColumns, e.totalColumns);
  pl3::TypeDialogText(dialog, kPadMatrixRowTotal, e.rowTotal);
  pl3::TypeDialogText(dialog, kPadMatrixRowPitch, e.rowPitch);
}

// A dialog hook is handed the window and nothing else, and RunPadMatrixDialog returns when the
// dialog has gone. The entry therefore goes in, and what was seen comes out, through these
// variables.
Entry g_entry;
HWND g_focusAfterOk = nullptr;
HWND g_expectedFocus = nullptr;
int g_focusId = 0;
bool g_openAfterOk = false;

// Fills the fields, presses OK, notes whether the dialog stayed open and
// where the focus went, then cancels it when it did stay.
void FillAndPressOk(HWND dialog) {
  Fill(dialog, g_entry);
  pl3::ClickDialogButton(dialog, kPadMatrixOk);
  g_openAfterOk = IsWindow(dialog) && IsWindowVisible(dialog);
  g_focusAfterOk = GetFocus();
  g_expectedFocus = g_focusId ? GetDlgItem(dialog, g_focusId) : nullptr;
  // Without this the dialog would go on waiting and RunPadMatrixDialog would not return.
  if (g_openAfterOk) pl3::ClickDialogButton(dialog, IDCANCEL);
}

TEST_F(PadMatrixDialogTest, OpensWithMillimetresAndPlacesTheChosenPadStackAtTheCursor) {
  static std::string shown, units;
  static int modeWhileOpen = -1;
  static LRESULT unitCount = 0;
  pl3::SetDialogHook(kPadMatrixDialog, [](HWND dialog) {
    char text[256] = {};
    GetDlgItemText(dialog, kPadMatrixUnits, text, sizeof text);
    units = text;
    unitCount = SendDlgItemMessage(dialog, kPadMatrixUnits, CB_GETCOUNT, 0, 0);
    modeWhileOpen = ActiveWindowData->EditMode;
    g_entry = Entry{0, "2.54", "3", "10", "2", "", ""};
    Fill(dialog, g_entry);
    GetDlgItemText(dialog, kPadMatrixPadStackText, text, sizeof text);
    shown = text;
    pl3::ClickDialogButton(dialog, kPadMatrixOk);
  });
  EXPECT_EQ(RunPadMatrixDialog(nullptr), 1);
  EXPECT_EQ(units, "Millimetre");
  EXPECT_EQ(unitCount, 4);
  EXPECT_EQ(modeWhileOpen, 89);
  EXPECT_EQ(window->EditMode, 0) << "the edit mode is left at 0";
  EXPECT_EQ(shown, g_container + "/Pads/Good") << "as a person writes the path";
  EXPECT_EQ(g_chooserCalls, 1);
  EXPECT_TRUE(Boxes().empty());
  const std::int32_t left = kCentre - 7200000, right = kCentre + 7200000;
  const std::int32_t up = kCentre - 3657600, down = kCentre + 3657600;
  EXPECT_EQ(Positions(kLibraryOrigin), (std::vector<XY>{
                                           {left, up}, {left, kCentre}, {left, down}, {right, up}, {right, kCentre}, {right, down}}));
  // The loaded pad stack is the definition the pads name, without its saved window data.
  ASSERT_EQ(LoadedPadStacks(), 1);
  Tower* loaded = GetChildTower(design, Type_PadStackDefinition);
  ASSERT_TRUE(loaded && FindNextEntity(loaded));
  for (const PlacedPad& p : Pads()) EXPECT_EQ(p.info.definition, NodeRefOf(TowerEntity(loaded)));
  Tower* view = NewestChildTower(loaded, Type_DontReloadGroup);
  EXPECT_EQ(view, nullptr) << "the pad stack's window data is dropped";
  ReleaseTower(&view);
  ReleaseTower(&loaded);
}

// The dialog runs with the window idle, whose cursor is the mouse's world
// point: up to a pixel beside the grid point aimed at. The matrix is centred
// on that grid point, so its pads stand at exact pitches from it.
TEST_F(PadMatrixDialogTest, TheMatrixIsCentredOnTheGridPointNearestTheCursor) {
  struct Case {
    pl3::Point cursor;
    const char* what;
  };
  const Case cases[] = {
      {{kCentre + 7000, kCentre - 9000}, "a pixel right of and above the grid point"},
      {{kCentre - 16000, kCentre + 700000}, "just under half a millimetre below it"},
      {{kCentre, kCentre}, "on it"},
  };
  for (const Case& c : cases) {
    // The offsets stay below half a grid step, 720000 units: 7000, 9000, 16000 and 700000. Each
    // cursor therefore snaps back to kCentre, and the expected positions are the same in each
    // case.
    window->Cursor = c.cursor;
    pl3::SetDialogHook(kPadMatrixDialog, [](HWND dialog) {
      Fill(dialog, Entry{0, "2.54", "3", "10", "2", "", ""});
      pl3::ClickDialogButton(dialog, kPadMatrixOk);
    });
    EXPECT_EQ(RunPadMatrixDialog(nullptr), 1) << c.what;
    const std::int32_t left = kCentre - 7200000, right = kCentre + 7200000;
    const std::int32_t up = kCentre - 3657600, down = kCentre + 3657600;
    // This case's six pads are the last placed.
    const std::vector<XY> all = Positions(kLibraryOrigin);
    // Pads of the earlier cases stay in the design, so there are 6, 12 and 18. The size is
    // asserted first because end() - 6 on a shorter list would be undefined.
    ASSERT_GE(all.size(), 6u) << c.what;
    EXPECT_EQ(std::vector<XY>(all.end() - 6, all.end()),
              (std::vector<XY>{{left, up}, {left, kCentre}, {left, down}, {right, up}, {right, kCentre}, {right, down}}))
        << c.what;
  }
}

// Each entry is refused with its message, the dialog stays open with the
// focus on the field to mend, and nothing is placed or loaded.
TEST_F(PadMatrixDialogTest, RefusedEntriesKeepTheDialogOpen) {
  struct Case {
    Entry entry;
    const char* message;
    int focus;
  };
  // The pitch limits are 0.1 mm = 144000 and 25.4 mm = 36576000 units. So 3 thousandths of an
  // inch, 109728, and 0.09 mm, 129600, are too small, and 1.001 inch, 36612576, is too large. 1000
  // * 1000 pads exceed 100000. In the last case the pad pitch of 1 cm is within the limits, but a
  // column pitch of 1e9 cm leaves the coordinate range.
  const Case cases[] = {
      {{0, "1", "", "", "1", "3", ""}, "Rows can only be used if Total Columns is 0 or 2", kPadMatrixTotalColumns},
      {{0, "1", "3", "", "3", "2", "2"}, "Rows can only be used if Total Columns is 0 or 2", kPadMatrixTotalColumns},
      {{0, "1", "3", "5", "2", "", "", false}, "You need to select a pad", kPadMatrixChoose},
      {{2, "3", "3", "100", "2", "", ""}, "You must enter a valid pad pitch", kPadMatrixPadPitch},
      {{0, "0.09", "3", "1", "2", "", ""}, "You must enter a valid pad pitch", kPadMatrixPadPitch},
      {{3, "1.001", "3", "1", "2", "", ""}, "You must enter a valid pad pitch", kPadMatrixPadPitch},
      {{0, "pitch", "3", "1", "2", "", ""}, "You must enter a valid pad pitch", kPadMatrixPadPitch},
      {{0, "1", "1000", "1", "1000", "", ""}, "A pad matrix can hold at most 100000 pads", kPadMatrixColumnTotal},
      {{1, "1", "2", "1e9", "3", "", ""}, "The pad matrix does not fit in the drawing", kPadMatrixColumnPitch},
  };
  pl3::SetDialogHook(kPadMatrixDialog, [](HWND dialog) { FillAndPressOk(dialog); });
  for (const Case& c : cases) {
    pl3::ClearResponderRecords();
    g_entry = c.entry;
    g_focusId = c.focus;
    EXPECT_EQ(RunPadMatrixDialog(nullptr), 0) << c.message;
    EXPECT_TRUE(g_openAfterOk) << c.message;
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
    ASSERT_FALSE(pl3::ResponderRecords().empty());
    EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Pelmora3");
    EXPECT_EQ(pl3::ResponderRecords()[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(g_focusAfterOk, g_expectedFocus) << c.message;
    EXPECT_TRUE(Pads().empty()) << c.message;
    EXPECT_EQ(LoadedPadStacks(), 0) << c.message;
  }
}

// The pitch limits hold inclusive in every unit.
TEST_F(PadMatrixDialogTest, PitchLimitsAreInclusive) {
  struct Case {
    int unit;
    const char* pitch;
    std::int32_t step;  // between the two pads of the column, in internal units
  };
  // 0.1 mm and 0.01 cm both give 144000, 1 inch and 25.4 mm both 36576000. In thousandths of an
  // inch 4 gives 146304, the smallest whole number above the lower limit, as 3 gives 109728.
  const Case cases[] = {{3, "1", 36576000}, {0, "0.1", 144000}, {1, "0.01", 144000}, {2, "4", 146304}, {0, "25.4", 36576000}};
  pl3::SetDialogHook(kPadMatrixDialog, [](HWND dialog) { FillAndPressOk(dialog); });
  for (const Case& c : cases) {
    pl3::ClearResponderRecords();
    g_entry = Entry{c.unit, c.pitch, "2", "0", "1", "", ""};
    g_focusId = 0;
    EXPECT_EQ(RunPadMatrixDialog(nullptr), 1) << c.pitch;
    EXPECT_FALSE(g_openAfterOk);
    EXPECT_TRUE(Boxes().empty()) << c.pitch;
    const std::vector<XY> at = Positions(kLibraryOrigin);
    ASSERT_EQ(at.size(), 2u) << c.pitch;
    EXPECT_EQ(at[1].second - at[0].second, c.step) << c.pitch;
    EXPECT_EQ(at[0].first, kCentre);
    // The next case expects exactly two pads, so this one's go first and then the definition they
    // name.
    DeleteChildEntities(design, Type_PadStackInstanceHier);
    DeleteChildEntities(design, Type_PadStackDefinition);
  }
}

TEST_F(PadMatrixDialogTest, NoColumnsAndNoRowsClosesWithoutPlacing) {
  pl3::SetDialogHook(kPadMatrixDialog, [](HWND dialog) { FillAndPressOk(dialog); });
  // 4 columns of 0 pads and rows of 0 make an empty matrix, even though a pitch and a column count
  // are filled in. No stack is chosen, which shows that the empty matrix is dealt with before the
  // stack is asked for.
  g_entry = Entry{0, "1", "0", "5", "4", "0", "", false};
  EXPECT_EQ(RunPadMatrixDialog(nullptr), 0);
  EXPECT_FALSE(g_openAfterOk);
  EXPECT_TRUE(Boxes().empty()) << "not even the missing pad stack is asked about";
  EXPECT_TRUE(Pads().empty());
}

// The stack has to be loaded before its completion record can be read, so the refusal has to
// delete it again; the count of 0 at the end shows that. Its box has no icon, unlike those for
// refused entries.
TEST_F(PadMatrixDialogTest, APadStackThatHasNotPassedItsCheckIsRefusedAndDropped) {
  g_chosen = "\\Pads\\Bad";
  g_entry = Entry{0, "1", "2", "1", "2", "", ""};
  g_focusId = kPadMatrixChoose;
  pl3::SetDialogHook(kPadMatrixDialog, [](HWND dialog) { FillAndPressOk(dialog); });
  EXPECT_EQ(RunPadMatrixDialog(nullptr), 0);
  EXPECT_TRUE(g_openAfterOk);
  ASSERT_EQ(Boxes(), std::vector<std::string>{"PadStack has not passed DRC."});
  EXPECT_EQ(pl3::ResponderRecords()[0].flags & MB_ICONMASK, 0u) << "no icon";
  EXPECT_EQ(g_focusAfterOk, g_expectedFocus);
  EXPECT_TRUE(Pads().empty());
  EXPECT_EQ(LoadedPadStacks(), 0) << "the loaded copy is deleted again";
}

TEST_F(PadMatrixDialogTest, APadStackThatCannotBeLoadedKeepsTheDialogOpen) {
  g_chosen = "\\Pads\\Missing";
  g_entry = Entry{0, "1", "2", "1", "2", "", ""};
  g_focusId = kPadMatrixChoose;
  pl3::SetDialogHook(kPadMatrixDialog, [](HWND dialog) { FillAndPressOk(dialog); });
  EXPECT_EQ(RunPadMatrixDialog(nullptr), 0);
  EXPECT_TRUE(g_openAfterOk);
  ASSERT_EQ(Boxes().size(), 1u) << "the reason is shown";
  // rfind with position 0 looks at the start only, so this is a test for the prefix.
  EXPECT_EQ(Boxes()[0].rfind("Unable to open file\n", 0), 0u) << Boxes()[0];
  EXPECT_NE(Boxes()[0].find("Missing"), std::string::npos) << "the item is named";
  EXPECT_EQ(g_focusAfterOk, g_expectedFocus);
  EXPECT_TRUE(Pads().empty());
  EXPECT_EQ(LoadedPadStacks(), 0);
}

TEST_F(PadMatrixDialogTest, CancelAndCloseEndWithNothingPlaced) {
  for (const UINT how : {static_cast<UINT>(IDCANCEL), static_cast<UINT>(WM_CLOSE)}) {
    // Static, so that the lambda can read it without a capture. It is assigned on its own line
    // because a static's initialiser runs once, and the second round needs WM_CLOSE.
    static UINT action;
    action = how;
    pl3::SetDialogHook(kPadMatrixDialog, [](HWND dialog) {
      Fill(dialog, Entry{0, "1", "2", "1", "2", "", ""});
      if (action == WM_CLOSE)
        SendMessage(dialog, WM_CLOSE, 0, 0);
      else
        pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(RunPadMatrixDialog(nullptr), 0);
    EXPECT_TRUE(Pads().empty());
    EXPECT_EQ(LoadedPadStacks(), 0);
    EXPECT_EQ(window->EditMode, 0);
  }
}

}  // namespace
