/*
 * Drives the editors' insertion tools against a real but unshown window and an empty in-memory
 * design, then reads back what was stored. Some tests go through the mouse handlers with Click and
 * MoveTo; others call a BeginInsert function, adjust the pending record by hand and call the
 * matching accept function. Both ways share one CurrentWindowData, whose PendingRecord, EditMode
 * and InsertionTypeCode carry a tool from step to step. Results are checked as raw payload copies
 * taken from the design's child lists, and refusals by a rise in the beep count with the record
 * still in hand.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "edit/drawn_item_accepts.h"
#include "edit/edit_modes.h"
#include "edit/insertion.h"
#include "edit/key_command_seams.h"
#include "edit/mouse_road.h"
#include "edit/plane_update_seams.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/item_sides.h"
#include "objects/layer_table.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "objects/polygon_entry_seams.h"
#include "objects/view_seams.h"
#include "platform/dialog_hooks.h"
#include "platform/dynlib.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "objects/window_state.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

// The PCB editor's plane update after a committed track, recorded.
namespace {
struct PlaneUpdate {
  std::uint8_t layer;
  // Held by value, so the entry stays readable after the caller has freed its own box.
  pl3::Box box;
};
// The plane test expects exactly one entry after one commit, so leftovers from an earlier test
// would break it; ResetPlaneUpdates is registered to empty the list.
std::vector<PlaneUpdate> gPlaneUpdates;
void ResetPlaneUpdates() { gPlaneUpdates.clear(); }
// The constant exists for its initialiser, which registers the reset during static initialisation,
// before any test body runs.
const bool gPlaneUpdatesRegistered = pl3::RegisterGlobalReset(&ResetPlaneUpdates);
}  // namespace
// Stands outside the unnamed namespace to have external linkage, so the editor's call links to
// this recorder. A null box is recorded as a default Box and does not crash the test.
void UpdatePlanesAfterTrack(std::uint8_t layer, pl3::Box* box) {
  gPlaneUpdates.push_back({layer, box ? *box : pl3::Box{}});
}

namespace {

// One inch in design units, which makes a millimetre 1,440,000 units and the common width 365760 a
// hundredth of an inch. A 32-bit coordinate holds a little over 58 inches, so keep test positions
// below that.
constexpr std::int32_t kInch = 36576000;

// Builds a size entry that is switched on. Only the Vias list passes a second value; the other
// lists leave it 0.
SizeEntry Size(std::int32_t v1, std::int32_t v2 = 0) {
  SizeEntry e{};
  e.flags = kSizeEntryOn;
  e.value1 = v1;
  e.value2 = v2;
  return e;
}

// An active PCB window over an empty design, with real layers and sizes.
class InsertionTest : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "InsertionTest";
    // Runs again for every SetUp. From the second time on the registration fails because the class
    // name is taken, and the result is ignored because the first registration still serves
    // CreateWindowA.
    RegisterClassA(&wc);
    hwnd = CreateWindowA("InsertionTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                         nullptr);
    w = std::make_unique<CurrentWindowData>(kEditorPcb);
    InitialiseLayerTable(w->layerTable);
    SetCopperLayers(w->layerTable);
    // Layers 1 and 2 are the pair the tests route on and change between.
    for (int layer = 1; layer <= 2; ++layer) w->layerTable.layers[layer].flags |= kLayerSelectable;
    // The Lines default is index 1 on purpose: a tool that takes the default gets 365760, and one
    // that takes the first entry gets 182880, so the tests can tell them apart.
    sizes = NewSizeTable();
    (*sizes)[SizeKind_Lines].entries = {Size(182880), Size(365760)};
    (*sizes)[SizeKind_Lines].defaultIndex = 1;
    (*sizes)[SizeKind_Holes].entries = {Size(500000)};
    (*sizes)[SizeKind_Vias].entries = {Size(600000, 1200000)};
    (*sizes)[SizeKind_Circles].entries = {Size(700000)};
    // Only borrowed: the fixture's unique_ptr owns the table, and TearDown clears this pointer
    // again.
    w->sizeTable = sizes.get();
    w->Window = hwnd;
    w->Zoom = 1000;
    w->RoutingLayer = 1;
    w->AngleAssist = 0;
    design = towertest::NewTopLevelEntity(Type_PCB);
    w->design = design;
    // Calls such as SetPolygon receive only the record and yet clear w->PendingRecord, so the
    // window data must be published here before any tool runs.
    ActiveWindowData = w.get();
  }
  // Leaves the fixture ready for another SetUp, because the auto-via test calls this pair in the
  // middle of its body. Many tests end with a record still pending; it is a plain owning pointer
  // and has to be deleted here.
  void TearDown() override {
    delete w->PendingRecord;
    w->PendingRecord = nullptr;
    FreeGridInfo(w->Grids);
    w->Grids = nullptr;
    w->sizeTable = nullptr;
    ActiveWindowData = nullptr;
    // Deletes the entity while the handle is still held, then gives up the handle; the two calls
    // cannot be swapped.
    DeleteEntity(design);
    ReleaseTower(&design);
    DestroyWindow(hwnd);
  }

  // The stored children of a code, oldest first.
  std::vector<std::vector<std::uint8_t>> Children(std::uint16_t code) {
    // Walks the design's type groups and, inside each group with the wanted code, its linked
    // entities. The payloads are copied, so the result stays valid through later edits. A code
    // with no group gives an empty vector.
    std::vector<std::vector<std::uint8_t>> found;
    const Entity* d = TowerEntity(design);
    for (NodeRef g = d->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
      if (NodeAt<TypeGroup>(g)->typeCode != code) continue;
      for (NodeRef e = NodeAt<TypeGroup>(g)->firstChild; e; e = NodeAt<Entity>(e)->next) {
        const Entity* ent = NodeAt<Entity>(e);
        // The lists run from newest to oldest, so inserting at the front turns them round:
        // tracks[0] is the first segment stored and tracks[1] the second.
        found.emplace(found.begin(), EntityPayload(ent), EntityPayload(ent) + ent->payloadSize);
      }
    }
    return found;
  }
  template <typename T>
  static T As(const std::vector<std::uint8_t>& bytes) {
    // Zeroes the value first and copies no more than both sides hold. A short payload leaves the
    // remaining fields zero, and a longer one, such as a polygon with its points, is cut to the
    // head. T has to be trivially copyable.
    T v{};
    std::memcpy(&v, bytes.data(), std::min(sizeof v, bytes.size()));
    return v;
  }
  // The handlers get no coordinates and read w->Cursor, so it must be set first. They may also
  // write it back: after a click the cursor can hold the snapped point instead of the given one.
  void Click(pl3::Point at) {
    w->Cursor = at;
    DoLButtonUp(hwnd, &w->Button, &w->PendingRecord);
  }
  // Runs the move handler, which drags the live point of the record in hand and stores nothing.
  void MoveTo(pl3::Point at) {
    w->Cursor = at;
    DoMouseMove(hwnd, &w->Button, &w->PendingRecord, 1);
  }
  // A pending track from a to b on the routing layer.
  EntityRecord* PendingTrack(pl3::Point a, pl3::Point b, std::uint8_t state = 0) {
    // BeginInsertLine starts the track at the cursor, so the cursor has to be placed before it
    // runs.
    w->Cursor = a;
    BeginInsertLine({hwnd, nullptr}, &w->PendingRecord, &w->Button, state);
    auto& l = w->PendingRecord->as<LinePayload>();
    // Overwrites both ends, so the test gets exactly a and b whatever snapping the begin step did.
    l.x1 = a.x, l.y1 = a.y, l.x2 = b.x, l.y2 = b.y;
    return w->PendingRecord;
  }

  HWND hwnd = nullptr;
  std::unique_ptr<CurrentWindowData> w;
  // Declared after w and therefore destroyed before it, which is one reason TearDown clears
  // w->sizeTable first.
  std::unique_ptr<SizeTable> sizes;
  Tower* design = nullptr;
};

TEST_F(InsertionTest, LineToolPlacesATrackFromClickToClick) {
  w->EditMode = Mode_StartInsert;
  w->InsertType = 1;
  // Clicks 1000 units off the grid, so that the test fails if the handler does not snap.
  Click({10 * kInch + 1000, 10 * kInch});
  const pl3::Point start = w->Cursor;  // snapped by the handler
  // Snapping a point that already lies on the grid must not move it, which proves the start is on
  // the grid without the test knowing the spacing.
  pl3::Point resnapped = start;
  SnapXY(&resnapped.x, &resnapped.y, 0);
  EXPECT_EQ(resnapped.x, start.x) << "on the grid";
  EXPECT_NE(start.x, 10 * kInch + 1000);
  ASSERT_EQ(w->EditMode, Mode_AddNewTrack);
  EXPECT_EQ(w->InsertionTypeCode, Type_Track);
  ASSERT_NE(w->PendingRecord, nullptr);
  EXPECT_EQ(w->PendingRecord->header.recordType, Type_Track);
  EXPECT_EQ(StoredRecordLength(*w->PendingRecord), 68u);
  // This reference stays valid through the whole test because the line tool keeps the same record
  // for the next segment; the last check reads the moved start through it.
  const auto& l = w->PendingRecord->as<LinePayload>();
  EXPECT_EQ(l.x1, start.x);
  EXPECT_EQ(l.y1, start.y);
  EXPECT_EQ(l.head.sizeIndex, 1u);
  EXPECT_EQ(l.width, 365760);

  const pl3::Point end{20 * kInch, 10 * kInch};
  MoveTo(end);
  EXPECT_EQ(l.x2, end.x);
  Click(end);
  const auto tracks = Children(Type_Track);
  ASSERT_EQ(tracks.size(), 1u);
  const auto stored = As<LinePayload>(tracks[0]);
  EXPECT_EQ(stored.x1, start.x);
  EXPECT_EQ(stored.x2, end.x);
  EXPECT_EQ(stored.y2, end.y);
  EXPECT_EQ(stored.head.layer, 1);
  EXPECT_EQ(w->EditMode, Mode_AddNewTrack) << "the chain goes on";
  EXPECT_EQ(l.x1, end.x) << "the next segment starts at the end";
}

struct Variant {
  std::uint8_t insertType;
  std::uint8_t state;
  std::uint16_t insertionCode;
  int layer;  // -1: the routing layer
};

TEST_F(InsertionTest, LineVariantsTakeTheirStateLayerAndInsertionType) {
  // The insertion code equals the insert type except for type 11, which becomes a plain track with
  // code 1 on layer 1. Type 46 is the other row with a fixed layer, 129. The nonzero states are
  // single bits.
  const Variant cases[] = {{1, 0, 1, -1},      {10, 4, 10, -1},    {35, 8, 35, -1},  {37, 16, 37, -1},
                           {39, 32, 39, -1},   {46, 64, 46, 129},  {11, 0, 1, 1}};
  for (const Variant& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.insertType));
    w->InsertType = c.insertType;
    // Uses 2 rather than the fixture's 1, so that layer 1 for type 11 can only be the forced
    // layer.
    w->RoutingLayer = 2;
    ASSERT_EQ(BeginGraphicInsertion(hwnd, &w->Button, &w->PendingRecord), 1);
    ASSERT_NE(w->PendingRecord, nullptr);
    EXPECT_EQ(w->PendingRecord->header.state, c.state);
    EXPECT_EQ(w->InsertionTypeCode, c.insertionCode);
    EXPECT_EQ(w->PendingRecord->head().layer, c.layer < 0 ? 2 : c.layer);
    // Beginning a line already sets LastTrackLayer, also when the tool forces the layer. A test
    // that needs another previous layer has to write it after the begin call.
    EXPECT_EQ(w->LastTrackLayer, w->PendingRecord->head().layer);
  }
  w->editorKind = kEditorPcbSymbol;
  w->InsertType = 47;
  ASSERT_EQ(BeginGraphicInsertion(hwnd, &w->Button, &w->PendingRecord), 1);
  EXPECT_EQ(w->PendingRecord->head().layer, 130);
}

// The editor kind and the insert type are looked up together: type 23 returns 0 and leaves no
// record in a PCB window, and the same type returns 1 in a shape window.
TEST_F(InsertionTest, UnlistedKindAndTypeDoNothing) {
  w->InsertType = 23;  // thin lines belong to shapes
  EXPECT_EQ(BeginGraphicInsertion(hwnd, &w->Button, &w->PendingRecord), 0);
  EXPECT_EQ(w->PendingRecord, nullptr);
  w->editorKind = kEditorShape;
  EXPECT_EQ(BeginGraphicInsertion(hwnd, &w->Button, &w->PendingRecord), 1);
  ASSERT_NE(w->PendingRecord, nullptr);
  EXPECT_EQ(w->PendingRecord->header.recordType, Type_ThinLine);
  // The first Lines entry, not the default 365760 that a track takes.
  EXPECT_EQ(w->PendingRecord->as<ThinLinePayload>().line.width, 182880);
  EXPECT_EQ(w->EditMode, Mode_AddNewThinLine);
}

TEST_F(InsertionTest, HolesAndViasCarryTheirLayerTables) {
  w->TopLayer = 1;
  w->BottomLayer = 2;
  BeginInsertVia({hwnd, nullptr}, &w->PendingRecord, &w->Button);
  EntityRecord* via = w->PendingRecord;
  ASSERT_NE(via, nullptr);
  EXPECT_EQ(via->header.recordType, Type_Hole);
  EXPECT_EQ(via->as<HolePayload>().hole.style, 2);
  EXPECT_EQ(via->as<HolePayload>().hole.flags, kHoleIsVia | kHoleQuartered);
  EXPECT_EQ(w->EditMode, Mode_AddNewVia);
  EXPECT_EQ(w->InsertionTypeCode, Type_Hole);
  // Reads the 16-bit flag of a layer from the table inside the payload; layer 73 lies 146 bytes
  // in. It goes through w->PendingRecord on each call, so it sees the new record after the next
  // begin call, when the via pointer must no longer be used.
  const auto flagAt = [&](std::uint32_t layer) {
    std::uint16_t v = 0;
    std::memcpy(&v, w->PendingRecord->payload + kHoleLayerTableOffset + 2 * layer, 2);
    return v;
  };
  // Neighbours such as 0 and 1, 32 and 33, 72 and 73 or 128 and 129 sit on either side of a
  // change, so a range that is off by one layer fails.
  const std::pair<std::uint32_t, std::uint16_t> viaTable[] = {{0, 0}, {1, 1}, {32, 1}, {33, 0}, {72, 0},
                                                             {73, 1}, {128, 1}, {129, 0}, {130, 0}, {255, 1}};
  for (auto [layer, flag] : viaTable) EXPECT_EQ(flagAt(layer), flag) << "via layer " << layer;

  ProgramOptionWord |= kOptionNonPlatedHoles;
  BeginInsertHole({hwnd, nullptr}, &w->PendingRecord, &w->Button);
  EXPECT_EQ(w->PendingRecord->as<HolePayload>().hole.flags, 0) << "non-plated, not a via";
  // Differs from a via at the edges: layer 129 is on here and off for a via.
  const std::pair<std::uint32_t, std::uint16_t> holeTable[] = {{0, 0}, {33, 0}, {34, 1}, {36, 0},
                                                              {37, 0}, {38, 1}, {129, 1}};
  for (auto [layer, flag] : holeTable) EXPECT_EQ(flagAt(layer), flag) << "hole layer " << layer;
  // The option word is global. Zeroing it sets up the plated case and also keeps the non-plated
  // bit from reaching later tests.
  ProgramOptionWord = 0;
  BeginInsertHole({hwnd, nullptr}, &w->PendingRecord, &w->Button);
  EXPECT_EQ(w->PendingRecord->as<HolePayload>().hole.flags, kHoleQuartered) << "plated";
}

TEST_F(InsertionTest, ZeroLengthPlainTrackBeepsAndStaysPending) {
  const pl3::Point p{10 * kInch, 10 * kInch};
  EntityRecord* r = PendingTrack(p, p);
  // The beep count is a running total, so tests take it just before the call and compare the
  // difference.
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(AcceptTrackSegment(&w->PendingRecord), nullptr);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(w->PendingRecord, r);
  EXPECT_TRUE(Children(Type_Track).empty());
}

// A second segment on another copper layer, as the line tool leaves it.
struct ViaCase {
  const char* name;
  // Whether kViewTrackCommitted is set before the accept call, as it is after an earlier segment
  // of the chain.
  bool earlierSegment;
  std::uint8_t state;
  bool viaStands;
  bool viaSizes;
  // Holes expected in the design afterwards, including one the test placed itself. That is why the
  // row with a standing via expects 1 and not 2.
  std::size_t vias;
};

// Each later row changes one condition of the first, which alone gets a new via. A via needs an
// earlier segment, a plain track state, a via size to use and no via already standing at the start
// point.
TEST_F(InsertionTest, AutoViaAtACopperLayerChange) {
  const ViaCase cases[] = {{"layer change", true, 0, false, true, 1},
                           {"first segment", false, 0, false, true, 0},
                           {"thermal break", true, 4, false, true, 0},
                           {"plated slot", true, 64, false, true, 0},
                           {"via already there", true, 0, true, true, 1},
                           {"no via sizes", true, 0, false, false, 0}};
  const pl3::Point a{10 * kInch, 10 * kInch}, b{20 * kInch, 10 * kInch};
  for (const ViaCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives every row a fresh design and new window data. SetUp replaces w and sizes, so no
    // pointer into them may be kept from one pass to the next, and changes to the size lists must
    // come after it.
    TearDown();
    SetUp();
    if (!c.viaSizes) (*sizes)[SizeKind_Vias].entries.clear();
    w->CurrentViaSize = 5;  // past the list: the last size is taken
    if (c.viaStands) {
      HolePayload v{};
      v.hole.flags = kHoleIsVia;
      v.hole.centreX = a.x;
      v.hole.centreY = a.y;
      // The insert call returns a handle of its own. Releasing it leaves the via standing in the
      // design, where the accept step has to find it.
      Tower* t = InsertEntity(design, sizeof v, Type_Hole, &v);
      ReleaseTower(&t);
    }
    w->RoutingLayer = 2;
    PendingTrack(a, b, c.state);
    // Must follow PendingTrack, since beginning the line has just set this to layer 2 and there
    // would be no layer change left to see.
    w->LastTrackLayer = 1;
    if (c.earlierSegment) w->ViewFlags |= kViewTrackCommitted;
    pl3::Box* box = AcceptTrackSegment(&w->PendingRecord);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Children(Type_Hole).size(), c.vias);
    // Skips the row whose only hole is the test's own, as that one says nothing about a new via.
    // The 1200000 below is the second value of the single Vias entry, which index 5 falls back to.
    if (c.vias && !c.viaStands) {
      const auto via = As<HolePayload>(Children(Type_Hole)[0]);
      EXPECT_EQ(via.hole.centreX, a.x);
      EXPECT_EQ(via.hole.centreY, a.y);
      EXPECT_LE(box->xmin, a.x - 1200000) << "the box takes the via";
    }
    // The accept functions hand over a box that the caller owns and frees with std::free.
    std::free(box);
    // A plain segment records its layer and sets the committed flag even when no via was added, so
    // the next segment compares against layer 2.
    if (c.state == 0) {
      EXPECT_TRUE(w->ViewFlags & kViewTrackCommitted);
      EXPECT_EQ(w->LastTrackLayer, 2);
    }
  }
}

// Each committed segment hands its layer and the box it returns to the plane
// update, in PCB windows only.
TEST_F(InsertionTest, ACommittedTrackUpdatesThePlanesOfItsLayer) {
  const pl3::Point a{10 * kInch, 10 * kInch}, c{11 * kInch, 10 * kInch};
  w->RoutingLayer = 2;
  PendingTrack(a, c);
  pl3::Box* box = AcceptTrackSegment(&w->PendingRecord);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(gPlaneUpdates.size(), 1u);
  EXPECT_EQ(gPlaneUpdates[0].layer, 2);
  EXPECT_EQ(gPlaneUpdates[0].box.xmin, box->xmin);
  EXPECT_EQ(gPlaneUpdates[0].box.xmax, box->xmax);
  EXPECT_LE(box->xmin, a.x);
  EXPECT_GE(box->xmax, c.x);
  std::free(box);

  w->editorKind = kEditorPcbSymbol;  // a symbol editor has no planes
  // A segment of real length, since one of zero length would be refused and prove nothing about
  // planes.
  PendingTrack(a, {a.x, a.y + kInch});
  std::free(AcceptTrackSegment(&w->PendingRecord));
  EXPECT_EQ(gPlaneUpdates.size(), 1u);
}

TEST_F(InsertionTest, FortyFiveDegreeAssistCommitsOneLegAndAlternates) {
  w->AngleAssist = 2;
  const pl3::Point a{10 * kInch, 10 * kInch};
  EntityRecord* r = PendingTrack(a, {a.x + 3000000, a.y + 1000000});
  // Set after the begin call and read by the accept step: bit 2 clear means the straight leg comes
  // first, set means the diagonal one.
  r->header.headerLayer = 0;  // straight leg first
  pl3::Box* box = AcceptTrackSegment(&w->PendingRecord);
  std::free(box);
  auto tracks = Children(Type_Track);
  ASSERT_EQ(tracks.size(), 1u);
  auto leg = As<LinePayload>(tracks[0]);
  // The straight leg takes the difference of the two distances, 3000000 - 1000000 = 2000000, and
  // leaves a diagonal of 1000000 each way for the next click.
  EXPECT_EQ(leg.x2, a.x + 2000000);
  EXPECT_EQ(leg.y2, a.y);
  const auto& l = r->as<LinePayload>();
  EXPECT_EQ(l.x1, a.x + 2000000) << "the track goes on from the corner";
  EXPECT_EQ(l.y1, a.y);
  EXPECT_EQ(r->header.headerLayer & 2, 2) << "the diagonal leg comes first next time";

  // Next click, from the corner, down and right again: the diagonal first.
  auto& m = r->as<LinePayload>();
  // Starts from the corner at a.x + 2000000. The diagonal leg covers the shorter distance, 1000000
  // on both axes, and so ends at a.x + 3000000 and a.y + 1000000.
  m.x2 = m.x1 + 3000000;
  m.y2 = m.y1 + 1000000;
  r->header.headerLayer = 2;
  box = AcceptTrackSegment(&w->PendingRecord);
  std::free(box);
  tracks = Children(Type_Track);
  ASSERT_EQ(tracks.size(), 2u);
  leg = As<LinePayload>(tracks[1]);
  EXPECT_EQ(leg.x2, a.x + 3000000);
  EXPECT_EQ(leg.y2, a.y + 1000000);
}

TEST_F(InsertionTest, OrthogonalAssistTurnsByTheDirectionBit) {
  w->AngleAssist = 1;
  const pl3::Point a{10 * kInch, 10 * kInch};
  EntityRecord* r = PendingTrack(a, {a.x + 3000000, a.y + 1000000});
  r->header.headerLayer = 1;  // vertical first
  std::free(AcceptTrackSegment(&w->PendingRecord));
  // Vertical first means that x stays and y takes the full 1000000. Using at() makes an empty
  // result throw instead of reading past the end.
  const auto leg = As<LinePayload>(Children(Type_Track).at(0));
  EXPECT_EQ(leg.x2, a.x);
  EXPECT_EQ(leg.y2, a.y + 1000000);
  EXPECT_EQ(r->header.headerLayer & 1, 0) << "the bit toggles";
}

// A text is drawn through the translation of its own transform: the click
// that begins it, each move and the click that puts it down place it there.
TEST_F(InsertionTest, ATextIsPlacedByItsOwnTransformWhereItIsClicked) {
  (*sizes)[SizeKind_Fonts].entries = {Size(365760)};
  HMODULE richEdit = LoadLibrary("riched20.dll");  // the dialog's text box, as the program loads it
  // Presses OK as soon as the dialog is up, so BeginInsertText can return without a user. The hook
  // has to be set before that call and is cleared straight after it.
  pl3::SetDialogHook("StringDialogEx", [](HWND dialog) { pl3::ClickDialogButton(dialog, IDOK); });
  const pl3::Point first{10 * kInch, 10 * kInch}, second{15 * kInch, 5 * kInch};
  w->Cursor = first;
  BeginInsertText({hwnd, nullptr}, &w->PendingRecord, &w->Button);
  pl3::ClearDialogHooks();
  ASSERT_NE(w->PendingRecord, nullptr);
  EXPECT_EQ(w->EditMode, Mode_AddNewString);
  const auto& pending = w->PendingRecord->as<TextPayload>();
  EXPECT_EQ(pending.textTransform.tx, first.x);
  EXPECT_EQ(pending.textTransform.ty, first.y);
  MoveTo(second);
  EXPECT_EQ(pending.textTransform.tx, second.x);
  EXPECT_EQ(pending.textTransform.ty, second.y);
  EXPECT_EQ(pending.head.transform.tx, 0) << "the head's transform is not the text's place";
  Click(second);
  const auto texts = Children(Type_Text);
  ASSERT_EQ(texts.size(), 1u);
  const auto stored = As<TextPayload>(texts[0]);
  EXPECT_EQ(stored.textTransform.tx, second.x);
  EXPECT_EQ(stored.textTransform.ty, second.y);
  FreeLibrary(richEdit);
}

TEST_F(InsertionTest, GraphicRecordStoresOrRefuses) {
  w->Cursor = {10 * kInch, 10 * kInch};
  BeginInsertCircle({hwnd, nullptr}, &w->PendingRecord, &w->Button);
  ASSERT_NE(w->PendingRecord, nullptr);
  EXPECT_EQ(w->EditMode, Mode_AddNewCircle);
  w->PendingRecord->as<CirclePayload>().size = 0;
  // Clears kSizeByIndex with any other size flag, so that the zero size is the record's own and
  // not an index into the size table.
  w->PendingRecord->head().sizeFlags = 0;
  const int beeps = pl3::BeepCount();
  // A refusal returns 0, beeps once and leaves both the record and the mode as they were. Success
  // returns 1, stores the circle, clears the pending pointer and sets the mode to 0.
  EXPECT_EQ(AcceptGraphicRecord(hwnd, &w->PendingRecord), 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  ASSERT_NE(w->PendingRecord, nullptr);
  EXPECT_EQ(w->EditMode, Mode_AddNewCircle);

  w->PendingRecord->as<CirclePayload>().size = 400000;
  w->EditMode = 17;
  EXPECT_EQ(AcceptGraphicRecord(hwnd, &w->PendingRecord), 1);
  EXPECT_EQ(w->PendingRecord, nullptr);
  EXPECT_EQ(w->EditMode, 0);
  const auto circles = Children(Type_Circle);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(As<CirclePayload>(circles[0]).size, 400000);
  EXPECT_EQ(As<CirclePayload>(circles[0]).centreX, 10 * kInch);
}

}  // namespace

namespace {

TEST_F(InsertionTest, ArcToolDrawsAnArcByItsClicks) {
  // Points on both the inch and the millimetre grids, so that snapping keeps them.
  const std::int32_t r = 5 * kInch;
  w->EditMode = Mode_StartInsert;
  w->InsertType = 2;
  // Works in multiples of 5 inches because these are whole millimetres: 5 inches are 127 mm and 10
  // inches 254 mm.
  const pl3::Point centre{10 * kInch, 10 * kInch};
  Click(centre);
  ASSERT_EQ(w->EditMode, Mode_SetArcRadius);
  Click(centre);
  EXPECT_EQ(w->EditMode, Mode_SetArcRadius) << "a start on the centre is refused";
  MoveTo({centre.x + r, centre.y});
  Click({centre.x + r, centre.y});
  ASSERT_EQ(w->EditMode, Mode_SetArcAngle);
  // Ends straight along y at twice the radius. Only the direction counts, so the offset (0, 10
  // inches) is stored as (0, 5 inches).
  MoveTo({centre.x, centre.y + 2 * r});
  Click({centre.x, centre.y + 2 * r});
  EXPECT_EQ(w->EditMode, 0);
  EXPECT_EQ(w->PendingRecord, nullptr);
  const auto arcs = Children(Type_Arc);
  ASSERT_EQ(arcs.size(), 1u);
  const auto a = As<ArcPayload>(arcs[0]);
  EXPECT_EQ(a.centreX, centre.x);
  EXPECT_EQ(a.radius, r);
  // Start and end are stored as offsets from the centre, hence r and not centre.x + r.
  EXPECT_EQ(a.startX, r);
  EXPECT_EQ(a.endX, 0);
  EXPECT_EQ(a.endY, r) << "the end scaled to the radius";
}

TEST_F(InsertionTest, CircleOfRadiusZeroStaysInHand) {
  w->Cursor = {10 * kInch, 10 * kInch};
  BeginInsertCircle({hwnd, nullptr}, &w->PendingRecord, &w->Button);
  w->PendingRecord->as<CirclePayload>().size = 0;
  w->EditMode = Mode_AddNewCircleRadius;
  // The cursor never leaves the centre in this test, so the click judges the size held in the
  // record: 0 is refused, and 300000 is accepted at the same spot.
  Click(w->Cursor);
  EXPECT_EQ(w->EditMode, Mode_AddNewCircleRadius);
  ASSERT_NE(w->PendingRecord, nullptr);
  EXPECT_TRUE(Children(Type_Circle).empty());
  w->PendingRecord->as<CirclePayload>().size = 300000;
  Click(w->Cursor);
  EXPECT_EQ(w->EditMode, 0);
  EXPECT_EQ(w->PendingRecord, nullptr);
  EXPECT_EQ(Children(Type_Circle).size(), 1u);
}

// A polygon in hand with its points; the last is the closing point.
EntityRecord* PendingPolygon(CurrentWindowData& w, const std::vector<pl3::Point>& points, std::uint8_t state = 0) {
  // The window data owns its pending record through a plain pointer, so the old one is deleted
  // before it is replaced.
  delete w.PendingRecord;
  w.PendingRecord = NewEntityRecord().release();
  w.PendingRecord->header.recordType = Type_Polygon;
  w.PendingRecord->header.state = state;
  auto& p = w.PendingRecord->as<PolygonHead>();
  p.head.layer = 1;
  // The count includes the closing point and is a single byte, so a list may hold at most 255
  // points.
  p.count = static_cast<std::uint8_t>(points.size());
  std::memcpy(pl3::PolygonPoints(&p), points.data(), points.size() * sizeof(pl3::Point));
  return w.PendingRecord;
}

TEST_F(InsertionTest, PolygonsAreStoredWithTheirTriangles) {
  const std::int32_t o = 10 * kInch;
  PendingPolygon(*w, {{o, o}, {o + 400, o}, {o + 400, o + 300}, {o + 200, o + 500}, {o, o + 300}, {o, o}});
  // On success SetPolygon drops the closing point, stores the polygon, clears the pending record
  // and returns a box to free. The six points given here are stored as five.
  pl3::Box* box = SetPolygon(w->PendingRecord);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->xmin, o - 365760) << "grown by the plane clearance";
  std::free(box);
  EXPECT_EQ(w->PendingRecord, nullptr);
  const auto polygons = Children(Type_Polygon);
  ASSERT_EQ(polygons.size(), 1u);
  // A head of 68 bytes, 8 bytes for each point and 3 index bytes for each of n - 2 triangles: 68 +
  // 40 + 9 = 117. In general 68 + 8n + 3(n - 2) is 11n + 62.
  EXPECT_EQ(PolygonEntitySize(polygons[0].data()), 117u) << "5 points: 11 x 5 + 62";
  EXPECT_GE(polygons[0].size(), 117u);
  const auto stored = As<PolygonHead>(polygons[0]);
  EXPECT_EQ(stored.count, 5);
  // Three triangles of indices below 5 follow the points.
  for (std::size_t i = 68 + 40; i < 117; ++i) EXPECT_LT(polygons[0][i], 5) << i;

  // A plane cutout keeps its own node type.
  PendingPolygon(*w, {{o, o}, {o + 400, o}, {o + 400, o + 300}, {o, o}}, kStatePlaneCutout);
  std::free(SetPolygon(w->PendingRecord));
  EXPECT_EQ(Children(Type_PlaneCutout).size(), 1u);
}

// The node type of a stored polygon record comes from its kind bits, the
// keepout bit first, then the cutout bit, then the plane bit.
TEST_F(InsertionTest, PolygonRecordNodeTypeFollowsItsKindBits) {
  const std::int32_t o = 10 * kInch;
  struct Case {
    std::uint16_t recordType;
    std::uint8_t state;
    std::uint16_t node;
  };
  // The rows with several bits fix the order of precedence: plane with cutout gives a cutout, and
  // all three bits give a keepout. With the keepout bit set the node takes the record's own type,
  // as the last two rows show.
  const Case cases[] = {
      {Type_Polygon, 0, Type_Polygon},
      {Type_Polygon, kStatePlane, Type_Plane},
      {Type_Polygon, kStatePlaneCutout, Type_PlaneCutout},
      {Type_Polygon, kStatePlane | kStatePlaneCutout, Type_PlaneCutout},
      {Type_PolygonKeepout, kStateKeepout | kStatePlaneCutout | kStatePlane, Type_PolygonKeepout},
      {Type_ComponentPlacementOutline, kStateKeepout, Type_ComponentPlacementOutline},
  };
  for (const Case& c : cases) {
    // Four corners without a closing point, since InsertPolygonRecord is called directly and
    // SetPolygon, which drops that point, is not involved.
    EntityRecord* r = PendingPolygon(*w, {{o, o}, {o + 400, o}, {o + 400, o + 300}, {o, o + 300}}, c.state);
    r->header.recordType = c.recordType;
    // Returns a handle that the caller must release. The record itself stays with w, and the next
    // PendingPolygon deletes it.
    Tower* stored = InsertPolygonRecord(r, design);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(TowerEntity(stored)->typeCode, c.node) << "state " << int(c.state);
    ReleaseTower(&stored);
  }
}

TEST_F(InsertionTest, CrossingPolygonKeepsAllItsPoints) {
  const std::int32_t o = 10 * kInch;
  // The first edge climbs from (0, 0) to (400, 400) and the third runs from (400, 0) to (0, 400),
  // taken from o, so they cross at (200, 200).
  EntityRecord* r = PendingPolygon(*w, {{o, o}, {o + 400, o + 400}, {o + 400, o}, {o, o + 400}, {o, o}});
  EXPECT_EQ(SetPolygon(r), nullptr);
  // After a refusal the same record is still in hand, closing point included, so drawing can go on
  // from it.
  EXPECT_EQ(w->PendingRecord, r);
  EXPECT_EQ(r->as<PolygonHead>().count, 5);
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords().back().text, "You cannot enter a polygon that contains intersections");
  EXPECT_EQ(pl3::ResponderRecords().back().caption, "SetPolygon");
  EXPECT_TRUE(Children(Type_Polygon).empty());
  // Three points, but the last repeats the first, which leaves two corners.
  PendingPolygon(*w, {{o, o}, {o + 400, o}, {o, o}});
  EXPECT_EQ(SetPolygon(w->PendingRecord), nullptr) << "fewer than three corners";
}

TEST_F(InsertionTest, ReversingThePolygonInHandKeepsTheLivePointLast) {
  EntityRecord* r = PendingPolygon(*w, {{1, 1}, {2, 2}, {3, 3}, {9, 9}});
  // Only the points before the last are turned round: 1, 2, 3, 9 becomes 3, 2, 1, 9. The last one
  // follows the cursor and has to remain last.
  ReversePolygonInHand(hwnd, r);
  const pl3::Point* p = pl3::PolygonPoints(&r->as<PolygonHead>());
  EXPECT_EQ(p[0].x, 3);
  EXPECT_EQ(p[2].x, 1);
  EXPECT_EQ(p[3].x, 9);
}

TEST_F(InsertionTest, ThinLinesGoOnFromTheirEnd) {
  w->editorKind = kEditorShape;
  w->Cursor = {10 * kInch, 10 * kInch};
  BeginInsertThinLine({hwnd, nullptr}, &w->PendingRecord, &w->Button);
  auto& l = w->PendingRecord->as<ThinLinePayload>().line;
  const int beeps = pl3::BeepCount();
  // Right after the begin call both ends lie on the cursor, so this segment has no length and is
  // refused.
  EXPECT_EQ(AcceptThinLineSegment(&w->PendingRecord), nullptr);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  l.x2 = l.x1 + 1000000;
  pl3::Box* box = AcceptThinLineSegment(&w->PendingRecord);
  ASSERT_NE(box, nullptr);
  // The commit has already moved x1 to the end, so the old start has to be worked back from x2.
  EXPECT_LE(box->xmin, l.x2 - 1000000);
  std::free(box);
  EXPECT_EQ(l.x1, l.x2) << "the next segment starts at the end";
  EXPECT_EQ(Children(Type_ThinLine).size(), 1u);
  EXPECT_EQ(w->EditMode, Mode_AddNewThinLine);
}

TEST_F(InsertionTest, CentroidNeedsADirection) {
  w->Cursor = {10 * kInch, 10 * kInch};
  BeginInsertCentroid({hwnd, nullptr}, &w->PendingRecord, &w->Button);
  const int beeps = pl3::BeepCount();
  AcceptCentroid(&w->PendingRecord);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  ASSERT_NE(w->PendingRecord, nullptr);
  w->PendingRecord->as<CentroidPayload>().direction = {100, 0};
  AcceptCentroid(&w->PendingRecord);
  const auto centroids = Children(Type_Centroid);
  ASSERT_EQ(centroids.size(), 1u);
  // A quarter turn has off-diagonal terms of size one, so 1 << 24 is unity in this matrix. The
  // direction is 100 units long, which shows that its length does not scale the transform.
  EXPECT_EQ(As<CentroidPayload>(centroids[0]).head.transform.b, 1 << 24) << "a clockwise quarter turn";
  EXPECT_EQ(w->EditMode, 0);
}

}  // namespace

namespace {

TEST_F(InsertionTest, SpiralToolTakesCentreStartPitchAndEndThenStoresTheSpiral) {
  const pl3::Point centre{10 * kInch, 10 * kInch};
  w->Cursor = {centre.x + 1000, centre.y};
  // Snaps the centre and writes the snapped point back to w->Cursor, which the checks below
  // compare with.
  ASSERT_EQ(BeginInsertSpiral(hwnd, &w->PendingRecord, &w->Button), 1);
  ASSERT_NE(w->PendingRecord, nullptr);
  EXPECT_EQ(w->EditMode, Mode_AddNewSpiral);
  EXPECT_EQ(w->InsertionTypeCode, Type_Spiral);
  {
    const auto& s = w->PendingRecord->as<SpiralPayload>();
    EXPECT_EQ(s.head.layer, 1);  // layer 0 is not enabled: the first enabled layer
    EXPECT_EQ(s.head.sizeFlags, kSizeByIndex);
    EXPECT_EQ(s.head.sizeIndex, 1u);  // the Lines list's default
    EXPECT_EQ(s.centre.x, w->Cursor.x);  // the snapped cursor
    EXPECT_NE(s.centre.x, centre.x + 1000);
  }
  // Moving follows with the centre; each click fixes one value. The points
  // are taken on the grid, as the steps snap them.
  const auto snapped = [](pl3::Point p) {
    SnapXY(&p.x, &p.y, 0);
    return p;
  };
  MoveTo(centre);
  EXPECT_EQ(w->PendingRecord->as<SpiralPayload>().centre.x, snapped(centre).x);
  Click(centre);
  EXPECT_EQ(w->EditMode, Mode_SetSpiralStartPoint);
  const pl3::Point start = snapped({centre.x - kInch / 10, centre.y});
  MoveTo(start);
  EXPECT_EQ(w->PendingRecord->as<SpiralPayload>().start.x, start.x);
  Click(start);
  EXPECT_EQ(w->EditMode, Mode_SetSpiralPitch);
  const pl3::Point pitchPoint = snapped({start.x, start.y - kInch / 10});
  // The pitch is the vertical distance from the start point to the cursor, about a tenth of an
  // inch here. It is worked out from the snapped points so that it matches on whichever grid is
  // set.
  const std::int32_t pitch = start.y - pitchPoint.y;
  MoveTo(pitchPoint);
  EXPECT_EQ(w->PendingRecord->as<SpiralPayload>().pitch, pitch);
  Click(pitchPoint);
  EXPECT_EQ(w->EditMode, Mode_SetSpiralEndPoint);
  // The extra 7 units put the end off the grid, so a tool that snapped it would fail the checks.
  const pl3::Point end{centre.x + kInch / 2 + 7, centre.y};
  MoveTo(end);
  EXPECT_EQ(w->PendingRecord->as<SpiralPayload>().end.x, end.x);  // the end is not snapped
  Click(end);
  EXPECT_EQ(w->EditMode, Mode_Idle);
  EXPECT_EQ(w->PendingRecord, nullptr);
  const auto stored = Children(Type_Spiral);
  ASSERT_EQ(stored.size(), 1u);
  const auto s = As<SpiralPayload>(stored[0]);
  EXPECT_EQ(s.centre.x, snapped(centre).x);
  EXPECT_EQ(s.start.x, start.x);
  EXPECT_EQ(s.pitch, pitch);
  EXPECT_EQ(s.end.x, end.x);
}

// The last click stores the spiral only once it sweeps past its start
// quadrant, judged on the spiral as its ghost shows it: an end inside the
// first turn beeps and keeps the spiral in hand; an end on the centre stands
// for the end five pitches out, and is stored as clicked.
TEST_F(InsertionTest, SpiralEndIsAcceptedOnlyPastTheStartQuadrant) {
  const auto snapped = [](pl3::Point p) {
    SnapXY(&p.x, &p.y, 0);
    return p;
  };
  const pl3::Point centre = snapped({10 * kInch, 10 * kInch});
  w->Cursor = centre;
  ASSERT_EQ(BeginInsertSpiral(hwnd, &w->PendingRecord, &w->Button), 1);
  Click(centre);
  const pl3::Point start = snapped({centre.x - kInch / 10, centre.y});
  MoveTo(start);
  Click(start);
  const pl3::Point pitchPoint = snapped({start.x, start.y - kInch / 10});
  MoveTo(pitchPoint);
  Click(pitchPoint);
  ASSERT_EQ(w->EditMode, Mode_SetSpiralEndPoint);

  // About 0.071 inch from the centre, nearer than the start point at 0.1 inch, so the spiral has
  // not got past its first turn.
  const pl3::Point inside{centre.x + kInch / 20, centre.y - kInch / 20};
  MoveTo(inside);
  const int beeps = pl3::BeepCount();
  Click(inside);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(w->EditMode, Mode_SetSpiralEndPoint);
  ASSERT_NE(w->PendingRecord, nullptr);
  EXPECT_TRUE(Children(Type_Spiral).empty());

  MoveTo(centre);
  Click(centre);
  // Still the one beep of the refused click: the end on the centre is accepted at once, and the
  // checks below show it stored at the centre and not at the point that stood for it.
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(w->EditMode, Mode_Idle);
  EXPECT_EQ(w->InsertionTypeCode, 0);
  const auto stored = Children(Type_Spiral);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(As<SpiralPayload>(stored[0]).end.x, centre.x);
  EXPECT_EQ(As<SpiralPayload>(stored[0]).end.y, centre.y);
}

}  // namespace
