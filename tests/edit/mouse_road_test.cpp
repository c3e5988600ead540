/*
 * Drives real window messages through the mouse routing of an editor window and checks which tool
 * each press, move, release, timer tick or scroll reaches. Fakes defined at global scope replace
 * the tools, views and frame services at link time and append their names to gCalls, so the tests
 * count calls instead of examining edits. The outcome depends on the active block's EditMode,
 * ClickState, DragFlags and ButtonFlags, which a press sets up and the matching release uses and
 * clears. Messages are sent synchronously, while the hold timer needs the test clock advanced and
 * the queue pumped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "app/editor_window_services.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "objects/editor_seams.h"
#include "edit/mouse_road.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "objects/graphic_records.h"
#include "objects/polygon_entry.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/scroll.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/app/pending_fakes.h"

// Recording fakes of the tools, the views and the frame services.
namespace {
std::vector<std::string> gCalls;
// One entry per ghost update, kept in step with gGhostAssist: index n in both describes the same
// call.
std::vector<GhostKind> gGhosts;
std::vector<std::uint8_t> gGhostAssist;  // AngleAssist seen by each ghost update
std::vector<int> gPrintZoneEnables;
std::vector<std::uint8_t> gModes;         // the mode handed to the mode-keyed seams
int gTextOffers = 0;  // what a press over the view finds: 0 no text, else the offers of a click
void ResetFakes() {
  gTextOffers = 0;
  gCalls.clear();
  gGhosts.clear();
  gGhostAssist.clear();
  gPrintZoneEnables.clear();
  gModes.clear();
}
// Registered during static initialisation, so the platform's global reset clears these records
// too; tests that loop over cases clear them themselves.
const bool gRegistered = pl3::RegisterGlobalReset(&ResetFakes);
void Note(const char* name) { gCalls.emplace_back(name); }
// Calls are matched by their text. A misspelt name counts 0, so an expectation of zero calls would
// pass without proving anything.
int Count(const char* name) { return static_cast<int>(std::count(gCalls.begin(), gCalls.end(), name)); }
}  // namespace

// AngleAssist is copied at the moment of the call because the road may switch it off just for the
// ghost and restore it before returning.
void UpdateModeGhost(GhostKind kind, HDC, ButtonRecord*, EntityRecord**) {
  gGhosts.push_back(kind);
  gGhostAssist.push_back(ActiveWindowData->AngleAssist);
}
void CommitModeItem(std::uint8_t mode, HWND, ButtonRecord*, EntityRecord**) {
  Note("CommitModeItem");
  gModes.push_back(mode);
}
void RunPickingTool(std::uint8_t mode, HWND, ButtonRecord*, EntityRecord**) {
  Note("RunPickingTool");
  gModes.push_back(mode);
}
// A press over a text: as the program takes one, the text offered alone is
// taken (Edit Selection) and carried, and several leave the choice to their
// menu.
bool TakeTextAtPress(HWND, ButtonRecord*) {
  // False lets the press go on to start a rubber band. True claims the press: with one offer the
  // block is switched to carrying the text from the current cursor, with several only the claim is
  // made and the mode stays as it was.
  if (gTextOffers == 0) return false;
  Note("TakeTextAtPress");
  if (gTextOffers == 1) {
    ActiveWindowData->EditMode = Mode_EditSelection;
    ActiveWindowData->DragFlags |= kDragCarriesPick;
    ActiveWindowData->DragStart = ActiveWindowData->Cursor;
  }
  return true;
}
void RunHighlightTool(std::uint8_t mode, HWND, ButtonRecord*) {
  Note("RunHighlightTool");
  gModes.push_back(mode);
}
void ShowSchematicNetAtCursor() { Note("ShowSchematicNetAtCursor"); }
void SetPlaneNetAtPoint(HWND, ButtonRecord*) { Note("SetPlaneNetAtPoint"); }
int AcceptGraphicRecord(HWND, EntityRecord**) {
  Note("AcceptGraphicRecord");
  return 1;
}
void GhostCurrentMode(HWND) { Note("GhostCurrentMode"); }
void CentreViewOnCursor(HWND) { Note("CentreViewOnCursor"); }
void ClearToolMode(HWND) { Note("ClearToolMode"); }
void ClearSelectionArray(HWND) { Note("ClearSelectionArray"); }
void DoSelect(HWND, ButtonRecord*, EntityRecord**) { Note("DoSelect"); }
void BeginInsertion(HWND, ButtonRecord*, EntityRecord**) { Note("BeginInsertion"); }
void DoDelete(HWND, ButtonRecord*, EntityRecord**) { Note("DoDelete"); }
void SetPolygonPoint(void* dc, EntityRecord* polygon) {
  // Notes the call only when both arguments are given, so a count of 1 also proves that a device
  // context and the pending polygon were passed.
  if (dc && polygon) Note("SetPolygonPoint");
}
void AddPolygonPointCommand(HWND) { Note("AddPolygonPointCommand"); }
int AcceptPolygonEntry(HWND, EntityRecord*) {
  Note("AcceptPolygonEntry");
  return 1;
}
void CopyAtCursor(HWND, ButtonRecord*) { Note("CopyAtCursor"); }
void PackageSymbolAtCursor(HWND, ButtonRecord*, EntityRecord**) { Note("PackageSymbolAtCursor"); }
void PlaceFromSchematic(HWND, ButtonRecord*) { Note("PlaceFromSchematic"); }
void EditAtCursor(HWND, ButtonRecord*) { Note("EditAtCursor"); }
// Zero reports that no pad was found, which makes the centre-on-pad tool beep.
int GotoPadCentre(HWND, ButtonRecord*) {
  Note("GotoPadCentre");
  return 0;
}
void SetEditCursor(std::uint32_t) { Note("SetEditCursor"); }
void MoveCrosshair(HWND, CrosshairRecord*, std::int32_t, std::int32_t) {}
void RebuildSelectionMenu(HWND) { Note("RebuildSelectionMenu"); }
void BeginMeasure(HWND, ButtonRecord*) { Note("BeginMeasure"); }
void ShowMeasuringTooltip(HWND) { Note("ShowMeasuringTooltip"); }
void SetMeasureTool(HWND) { Note("SetMeasureTool"); }
void EnablePrintZoneCommand(int enable) { gPrintZoneEnables.push_back(enable); }
void WriteEngineConsoleLine(const char*) {}
std::uint32_t CurrentCrosshairSetting() { return 0; }

// Snapping leaves the coordinates alone, so the tests can expect the exact product of origin plus
// pixel and zoom.
void SnapXY(std::int32_t*, std::int32_t*, int) {}
void SnapXYFine(std::int32_t*, std::int32_t*) {}
int IsItemAttachedToCursor() { return 0; }
void SetCursorToPoint(void*, pl3::Point) {}
void CentreViewOnPoint(void*, pl3::Point) { Note("CentreViewOnPoint"); }
int UpdateStatusBar(void*) { return 0; }
void RedrawView(void*) { Note("RedrawView"); }
void RedrawViewRect(void*, const pl3::Box*, int) {}
void DoScroll(void*, std::uint32_t, std::uint32_t) { Note("DoScroll"); }

namespace {

// Pixel 100 is therefore world (200,000 + 100) x 1,000 = 200,100,000, and one pixel is 1,000 world
// units.
constexpr std::int32_t kOrigin = 200000;  // view pixels: world = (origin + pixel) * zoom
constexpr std::uint32_t kZoom = 1000;

// A non-zero result from the router means the message was handled; the rest gets the default
// treatment.
LRESULT CALLBACK EditorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (RouteEditorMouseMessage(hwnd, message, wParam, lParam)) return 0;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}
// The hold timer's ticks are delivered to the frame, not to the editor, so the frame must hand
// them on or the hold menu would not open.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kButtonHoldTimer) {
    OnButtonHoldTimer();
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Global because the static senders and the plain function run while the hold menu is open have no
// fixture object to ask.
HWND gEditor = nullptr;

// A frame and an editor window whose active block maps client pixel p to
// world (200,000 + p) x 1,000.
class MouseRoad : public testing::Test {
 protected:
  // Runs for every test, so the classes may exist already; the registration results are not
  // checked and the assertion on the editor window catches a real failure. The editor is a
  // borderless child of 400 x 300, which makes its client area the same size, as the zoom test
  // relies on.
  void SetUp() override {
    WNDCLASSA frame{};
    frame.lpfnWndProc = &FrameProc;
    frame.lpszClassName = "MouseRoadFrame";
    RegisterClassA(&frame);
    WNDCLASSA editor{};
    editor.lpfnWndProc = &EditorProc;
    editor.lpszClassName = "MouseRoadEditor";
    RegisterClassA(&editor);
    FrameWindow = CreateWindowExA(0, "MouseRoadFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 500, nullptr, nullptr,
                                  nullptr, nullptr);
    gEditor = CreateWindowExA(0, "MouseRoadEditor", "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, FrameWindow, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(gEditor, nullptr);
    block_ = std::make_unique<CurrentWindowData>(kEditorPcb);
    block_->Window = gEditor;
    block_->Zoom = kZoom;
    block_->ViewOriginX = block_->ViewOriginY = kOrigin;
    block_->MouseWorld = block_->Cursor = {kOrigin * 1000, kOrigin * 1000};
    block_->DisplayedCursor = block_->Cursor;
    ActiveWindowData = block_.get();
  }
  // Destroying the windows sends messages to their procedures, so the active block is cleared only
  // afterwards. The block itself is freed later with the fixture.
  void TearDown() override {
    if (design_) DeleteEntity(design_);
    ReleaseTower(&design_);
    DestroyWindow(gEditor);
    DestroyWindow(FrameWindow);
    FrameWindow = nullptr;
    ActiveWindowData = nullptr;
    pl3::g_raster.view = nullptr;
  }
  // SendMessage returns after the window procedure has run, so a test can check the result on the
  // next line without pumping.
  static void Send(UINT message, int x, int y) { SendMessageA(gEditor, message, 0, MAKEPOINTLPARAM(x, y)); }
  // A left press at one point and its release at another, moving between.
  static void Drag(int x0, int y0, int x1, int y1) {
    Send(WM_MOUSEMOVE, x0, y0);
    Send(WM_LBUTTONDOWN, x0, y0);
    Send(WM_MOUSEMOVE, x1, y1);
    Send(WM_LBUTTONUP, x1, y1);
  }
  // The fixture owns the design tower and deletes it in TearDown; the block merely points at it.
  Tower* MakeDesign() {
    design_ = NewTower(0);
    LastLevel(design_).typeCode = Type_PCB;
    InsertAtLastLevel(design_, 0);
    block_->design = design_;
    return design_;
  }

  std::unique_ptr<CurrentWindowData> block_;
  Tower* design_ = nullptr;
};

TEST(ButtonActions, ReadTimeRuleMapsOnlyTheRefusedCodes) {
  for (std::uint32_t code = 0; code <= 9; ++code) {
    ButtonActionSet set{code, code, code, 250};
    ApplyButtonActionRule(set);
    // Code 7 is refused in both places: {7, 7, 7} becomes idle 3, other modes 2 and polygon modes
    // 7, since the polygon code is not restricted.
    const std::uint32_t idle = (code == 2 || code == 4 || code == 7) ? 3 : code;
    const std::uint32_t other = (code == 5 || code == 6 || code == 7) ? 2 : code;
    EXPECT_EQ(set.idle, idle) << code;
    EXPECT_EQ(set.otherModes, other) << code;
    EXPECT_EQ(set.polygonModes, code);
  }
  // The default actions, which the tests below depend on: for instance a right click centres the
  // view when idle, cancels in other modes and finishes a polygon in polygon modes.
  EXPECT_EQ(LeftButtonActions.idle, 5u);
  EXPECT_EQ(LeftButtonActions.otherModes, 4u);
  EXPECT_EQ(LeftButtonActions.polygonModes, 8u);
  EXPECT_EQ(RightButtonActions.idle, 1u);
  EXPECT_EQ(RightButtonActions.otherModes, 2u);
  EXPECT_EQ(RightButtonActions.polygonModes, 9u);
  EXPECT_EQ(RightButtonActions.holdTime, 250u);
}

TEST(EditModes, NamesAndStatusTexts) {
  ASSERT_NE(FindEditMode(Mode_StartInsert), nullptr);
  EXPECT_STREQ(FindEditMode(83)->name, "Mode_StartInsert");
  // A mode can have a name without a status text, so callers have to allow for null here as well
  // as for a mode that is not found at all.
  EXPECT_EQ(FindEditMode(83)->statusText, nullptr);
  EXPECT_STREQ(FindEditMode(88)->statusText, "Find Complimentary");
  EXPECT_STREQ(FindEditMode(61)->statusText, "Add New Centroid");
  EXPECT_EQ(FindEditMode(4), nullptr);
  EXPECT_EQ(FindEditMode(89), nullptr);
}

TEST_F(MouseRoad, ReleaseWithoutPressIsIgnored) {
  Send(WM_LBUTTONUP, 10, 10);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(MouseRoad, PressWithTheDropMessageWaitingIsIgnored) {
  // Posted, so it is still waiting in the queue when the press, which is sent, arrives. The press
  // must then leave no drag behind, and the release finds nothing to end.
  PostMessageA(gEditor, kDropButtonPressMessage, 0, 0);
  Send(WM_LBUTTONDOWN, 10, 10);
  EXPECT_EQ(ButtonDownFlag, 0);
  EXPECT_EQ(block_->DragFlags & kDragActive, 0);
  Send(WM_LBUTTONUP, 10, 10);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(MouseRoad, SmallDragIsAClickAndALargerOneSelectsByRectangle) {
  block_->ClickState = 0;
  // The limit is inclusive: 6 pixels are 6,000 world units, exactly 6 x Zoom, and count as a
  // click. At 7 pixels the same gesture becomes a selection rectangle and first clears the
  // selection array.
  Drag(100, 100, 106, 100);  // 6 pixels = 6 x Zoom: still a click
  EXPECT_EQ(Count("BeginInsertion"), 1);
  EXPECT_EQ(Count("DoSelect"), 0);
  EXPECT_EQ(block_->DragFlags & (kDragActive | kDragPrintZone), 0);
  gCalls.clear();
  Drag(100, 100, 107, 100);
  EXPECT_EQ(Count("BeginInsertion"), 0);
  EXPECT_EQ(Count("DoSelect"), 1);
  EXPECT_EQ(Count("ClearSelectionArray"), 1);
}

// A press on a text is the text's: the release puts the text down where the
// hand carried it, leaves it in hand after a click, and after a menu of
// several leaves the choice to the menu. Elsewhere a press starts the
// rubber band as before.
TEST_F(MouseRoad, APressOnATextTakesItAndItsReleasePutsItDownWhereCarried) {
  const struct {
    const char* what;
    std::uint8_t mode;
    int offers;
    int moved;
    int picks, rubberBands, commits;
  } cases[] = {{"a text carried", Mode_Idle, 1, 20, 1, 0, 1},
               {"a text clicked", Mode_Idle, 1, 0, 1, 0, 0},
               {"a text carried with Edit armed", Mode_Edit, 1, 20, 1, 0, 1},
               {"a text under something else: the menu", Mode_Idle, 2, 20, 1, 0, 0},
               {"no text: the rubber band", Mode_Idle, 0, 20, 0, 1, 0}};
  for (const auto& c : cases) {
    ResetFakes();
    gTextOffers = c.offers;
    block_->EditMode = c.mode;
    // Cleared by hand so that no flag from the previous case decides this one.
    block_->DragFlags = 0;
    Drag(100, 100, 100 + c.moved, 100);
    EXPECT_EQ(Count("TakeTextAtPress"), c.picks) << c.what;
    EXPECT_EQ(Count("DoSelect"), c.rubberBands) << c.what;
    EXPECT_EQ(Count("CommitModeItem"), c.commits) << c.what;
    if (c.commits) {
      // The press changed the mode to Edit Selection, so the release commits under that mode
      // whatever the case started with, Mode_Edit included.
      EXPECT_EQ(gModes.back(), Mode_EditSelection) << c.what;
    }
    // The carry flag must go in every case, or a later release would be taken for the end of a
    // carried text.
    EXPECT_EQ(block_->DragFlags & kDragCarriesPick, 0) << c.what;
  }
}

TEST_F(MouseRoad, ClickStateChoosesWhatAnIdleClickDoes) {
  const struct {
    std::uint32_t clickState;
    const char* call;
  } cases[] = {{0, "BeginInsertion"}, {1, "DoSelect"}, {3, "CopyAtCursor"}, {4, "PackageSymbolAtCursor"},
               {5, "PlaceFromSchematic"}};
  // The press and release share one point, so this is a plain click in idle mode and ClickState
  // alone picks the tool. Inserting is the one choice that also sets the edit cursor.
  for (const auto& c : cases) {
    gCalls.clear();
    block_->ClickState = c.clickState;
    Drag(50, 50, 50, 50);
    EXPECT_EQ(Count(c.call), 1) << c.clickState;
    EXPECT_EQ(Count("SetEditCursor"), c.clickState == 0 ? 1 : 0) << c.clickState;
  }
}

TEST_F(MouseRoad, RightClickBeforeTheHoldTimeCentresTheView) {
  Send(WM_RBUTTONDOWN, 20, 20);
  EXPECT_EQ(block_->ButtonFlags & kButtonHoldTimerRuns, kButtonHoldTimerRuns);
  // 200 ms is short of the 250 ms hold time, so the release comes first and must stop the timer;
  // advancing by another 500 ms afterwards proves that no menu opens late.
  pl3::AdvanceTestClock(200);
  pl3::PumpMessages();
  Send(WM_RBUTTONUP, 20, 20);
  EXPECT_EQ(Count("CentreViewOnCursor"), 1);
  EXPECT_EQ(Count("GhostCurrentMode"), 2);  // erased before, drawn again after
  EXPECT_EQ(block_->ButtonFlags, 0);
  pl3::AdvanceTestClock(500);
  pl3::PumpMessages();
  EXPECT_EQ(pendingfakes::Recorded().Count("ShowHoldMenu"), 0);
}

// Runs from inside the fake menu, as messages do when a menu pumps its own loop. The release that
// arrives here belongs to the held press and must not centre the view.
void ReleaseWhileMenuIsOpen() {
  EXPECT_EQ(ActiveWindowData->ButtonFlags & kButtonHoldMenuOpen, kButtonHoldMenuOpen);
  SendMessageA(gEditor, WM_RBUTTONUP, 0, 0);
  // A second press inside the menu cannot start another timer.
  SendMessageA(gEditor, WM_RBUTTONDOWN, 0, 0);
  EXPECT_EQ(ActiveWindowData->ButtonFlags & kButtonHoldTimerRuns, 0);
}

TEST_F(MouseRoad, RightButtonHeldOpensTheHoldMenuAndItsReleaseDoesNothing) {
  // Screen position and message point differ on purpose. The cursor moves away during the hold and
  // must return to where it stood at the press, (30, 40), not to the (20, 20) of the message.
  SetCursorPos(30, 40);
  Send(WM_RBUTTONDOWN, 20, 20);
  SetCursorPos(200, 220);
  pendingfakes::Recorded().duringHoldMenu = &ReleaseWhileMenuIsOpen;
  // Just past the 250 ms hold time, so the tick is due when the messages are pumped.
  pl3::AdvanceTestClock(260);
  pl3::PumpMessages();
  EXPECT_EQ(pendingfakes::Recorded().Count("ShowHoldMenu"), 1);
  EXPECT_EQ(Count("CentreViewOnCursor"), 0);
  EXPECT_EQ(block_->ButtonFlags, 0);
  POINT at{};
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 30);  // back where the button was pressed
  EXPECT_EQ(at.y, 40);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(MouseRoad, HoldMenuThatCannotShowSaysSo) {
  // A zero result means that the menu could not be shown, which is reported in a message box.
  pendingfakes::Recorded().holdMenuResult = 0;
  Send(WM_RBUTTONDOWN, 20, 20);
  pl3::AdvanceTestClock(300);
  pl3::PumpMessages();
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Menu Failed");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "DoRButtonMenu");
}

TEST_F(MouseRoad, RightReleaseActsByMode) {
  // One mode for each of the three right button actions. The call name is compared for mode 0
  // alone; the cancel is read from the recorded operations and mode 13 from the commit.
  const struct {
    std::uint8_t mode;
    const char* call;
  } cases[] = {{0, "CentreViewOnCursor"}, {1, "CancelCurrentOperation"}, {13, "AcceptCurrentEdit"}};
  for (const auto& c : cases) {
    gCalls.clear();
    pendingfakes::Recorded() = pendingfakes::Calls{};
    block_->EditMode = c.mode;
    Send(WM_RBUTTONDOWN, 20, 20);
    Send(WM_RBUTTONUP, 20, 20);
    if (c.mode == 1) {
      EXPECT_EQ(pendingfakes::Recorded().operations.size(), 1u);
    } else if (c.mode == 13) {
      // Polygon action with no pending record: accept, which the tool commits.
      EXPECT_EQ(Count("CommitModeItem"), 1);
    } else {
      EXPECT_EQ(Count(c.call), 1);
    }
  }
}

// A band being dragged ends with nothing taken when the designer gives up
// on it before letting go: by a right press (its release does nothing
// more), or by the cancel (Escape). The left release that follows neither
// selects by the band nor clicks where it is let go.
TEST_F(MouseRoad, ABandEndedBeforeItsReleaseTakesNothing) {
  const struct {
    const char* what;
    bool rightPress;
  } cases[] = {{"a right press", true}, {"the cancel", false}};
  for (const auto& c : cases) {
    ResetFakes();
    pendingfakes::Recorded() = pendingfakes::Calls{};
    // With ClickState 1 both a band and a click would end in DoSelect, so a count of zero rules
    // out both at the late release.
    block_->ClickState = 1;
    Send(WM_MOUSEMOVE, 100, 100);
    Send(WM_LBUTTONDOWN, 100, 100);
    Send(WM_MOUSEMOVE, 180, 160);
    ASSERT_EQ(block_->DragFlags & kDragActive, kDragActive) << c.what;
    if (c.rightPress) {
      // The right press finds a band and ends it, so it must start neither a hold timer nor a
      // centring at its release.
      Send(WM_RBUTTONDOWN, 180, 160);
      Send(WM_RBUTTONUP, 180, 160);
    } else {
      EXPECT_TRUE(DropDragBand(gEditor, *block_)) << c.what;
    }
    EXPECT_EQ(block_->DragFlags & kDragActive, 0) << c.what;
    Send(WM_MOUSEMOVE, 200, 170);
    Send(WM_LBUTTONUP, 200, 170);
    EXPECT_EQ(Count("DoSelect"), 0) << c.what << ": the band selected at its release";
    EXPECT_EQ(Count("CentreViewOnCursor"), 0) << c.what << ": the right click centred the view";
    EXPECT_EQ(block_->ButtonFlags, 0) << c.what;
    // Well past the hold time, to show that no timer was left running by the right press.
    pl3::AdvanceTestClock(500);
    pl3::PumpMessages();
    EXPECT_EQ(pendingfakes::Recorded().Count("ShowHoldMenu"), 0) << c.what;
    // The next drag is a band as ever.
    Drag(100, 100, 180, 160);
    EXPECT_EQ(Count("DoSelect"), 1) << c.what;
  }
  EXPECT_FALSE(DropDragBand(gEditor, *block_)) << "no band, nothing to end";
}

TEST_F(MouseRoad, AcceptInIdleDoesNothing) {
  block_->ClickState = 1;
  // Tried both directly and through the action code: with no operation in progress neither may
  // commit, cancel or fall back to the idle click.
  AcceptCurrentEdit(gEditor, &block_->Button, &block_->PendingRecord);
  PerformMouseAction(Action_Accept, gEditor, &block_->Button, &block_->PendingRecord);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_TRUE(pendingfakes::Recorded().operations.empty());
}

TEST_F(MouseRoad, AcceptRowsReachTheirHandlers) {
  const struct {
    std::uint8_t mode;
    const char* call;
  } cases[] = {{1, "CommitModeItem"},    {24, "CommitModeItem"}, {113, "CommitModeItem"},
               {37, "CentreViewOnPoint"}, {6, "AcceptGraphicRecord"}, {47, "AcceptGraphicRecord"}};
  // Commits pass the mode on, since CommitModeItem is shared by many modes and chooses by that
  // argument; the other rows go to handlers of their own.
  for (const auto& c : cases) {
    gCalls.clear();
    gModes.clear();
    block_->EditMode = c.mode;
    AcceptCurrentEdit(gEditor, &block_->Button, &block_->PendingRecord);
    EXPECT_EQ(Count(c.call), 1) << int{c.mode};
    if (std::string(c.call) == "CommitModeItem") {
      EXPECT_EQ(gModes.at(0), c.mode);
    }
  }
}

// A moved pin put down on another pin of the symbol is refused with a beep;
// put down elsewhere it is committed.
TEST_F(MouseRoad, AMovedPinOnAnotherPinIsNotAccepted) {
  Tower* symbol = NewTower(0);
  LastLevel(symbol).typeCode = 25;
  InsertAtLastLevel(symbol, 0);
  // Makes a pin under the symbol with an origin child holding its position. The pin's tower goes
  // to the caller, while the origin's is released at once.
  const auto pinAt = [&](std::int32_t x) {
    Tower* pin = InsertEmptyEntity(symbol, Type_SymbolPin);
    const std::int32_t origin[3] = {x, 0, 0};
    Tower* o = InsertEntity(pin, sizeof origin, Type_Origin, origin);
    ReleaseTower(&o);
    return pin;
  };
  Tower* standing = pinAt(100);
  Tower* moved = pinAt(100);
  SelectionInfo selected{};
  // The selection borrows the moved pin's tower, and the accept step compares that pin's origin
  // with the other pins of the symbol. Both start at x = 100, so the first accept is refused.
  selected.workingCopy = moved;
  block_->SelectionList = &selected;
  block_->EditMode = Mode_EditSelection;
  gCalls.clear();
  const int beeps = pl3::BeepCount();
  AcceptCurrentEdit(gEditor, &block_->Button, &block_->PendingRecord);
  EXPECT_EQ(Count("CommitModeItem"), 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  // A refusal keeps the mode, so the pin stays in hand and can be put down somewhere else.
  EXPECT_EQ(block_->EditMode, Mode_EditSelection);
  const std::int32_t elsewhere[3] = {300, 0, 0};
  // The old origin is removed before the new one goes in, so the pin has a single position, now
  // 300 and clear of the standing pin.
  DeleteChildEntities(moved, Type_Origin);
  Tower* o = InsertEntity(moved, sizeof elsewhere, Type_Origin, elsewhere);
  ReleaseTower(&o);
  AcceptCurrentEdit(gEditor, &block_->Button, &block_->PendingRecord);
  EXPECT_EQ(Count("CommitModeItem"), 1);
  // The selection is a local, so the block lets go of it before the pins and the symbol are
  // released.
  block_->SelectionList = nullptr;
  ReleaseTower(&standing);
  ReleaseTower(&moved);
  DeleteEntity(symbol);
  ReleaseTower(&symbol);
}

TEST_F(MouseRoad, StartInsertDragMeasuresAndClickInserts) {
  block_->EditMode = Mode_StartInsert;
  block_->ClickState = 0;
  // Fifty pixels would be far over the click limit, but without a rectangle there is nothing to
  // measure, so the release still inserts.
  Drag(100, 100, 100, 150);  // a press in an armed mode starts no rectangle
  EXPECT_EQ(Count("BeginMeasure"), 0);
  EXPECT_EQ(Count("BeginInsertion"), 1);
  gCalls.clear();
  // The rectangle the tolerance looks at is the one left by an idle press.
  block_->EditMode = Mode_Idle;
  Send(WM_MOUSEMOVE, 100, 100);
  Send(WM_LBUTTONDOWN, 100, 100);
  // The mode changes between press and release: the idle press started a rectangle, and its 50
  // pixels exceed the limit of 6, so the release starts measuring instead of inserting.
  block_->EditMode = Mode_StartInsert;
  Send(WM_MOUSEMOVE, 100, 150);
  Send(WM_LBUTTONUP, 100, 150);
  EXPECT_EQ(Count("BeginMeasure"), 1);
  EXPECT_EQ(Count("ShowMeasuringTooltip"), 1);
  EXPECT_EQ(Count("SetMeasureTool"), 1);
  EXPECT_EQ(Count("BeginInsertion"), 0);
}

TEST_F(MouseRoad, PrintZoneOfZeroWidthIsCleared) {
  Tower* design = MakeDesign();
  const pl3::Box old{1, 2, 3, 4};
  Tower* t = InsertEntity(design, sizeof old, kPrintZoneRecord, &old);
  ReleaseTower(&t);
  block_->EditMode = Mode_SetPrintZone;
  // The height is 50 pixels but the width 0, and one empty side is enough: the corners become -1,
  // the stored record is deleted and the print zone command is disabled.
  Drag(100, 100, 100, 150);
  EXPECT_EQ(block_->PrintZone.xmin, -1);
  EXPECT_EQ(block_->PrintZone.ymin, -1);
  EXPECT_EQ(block_->PrintZone.xmax, -1);
  EXPECT_EQ(block_->PrintZone.ymax, -1);
  EXPECT_EQ(GetEntityData(design, kPrintZoneRecord), nullptr);
  EXPECT_EQ(gPrintZoneEnables, std::vector<int>{0});
  EXPECT_EQ(pendingfakes::Recorded().operations.size(), 1u);  // the tool ends
}

TEST_F(MouseRoad, PrintZoneDragStoresOrderedCorners) {
  Tower* design = MakeDesign();
  block_->EditMode = Mode_SetPrintZone;
  // Dragged up and to the left, so the start holds the larger values; they must be sorted before
  // storing, giving x from 200,100,000 to 200,150,000.
  Drag(150, 160, 100, 120);
  const auto* zone = static_cast<const pl3::Box*>(GetEntityData(design, kPrintZoneRecord));
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->xmin, (kOrigin + 100) * 1000);
  EXPECT_EQ(zone->ymin, (kOrigin + 120) * 1000);
  EXPECT_EQ(zone->xmax, (kOrigin + 150) * 1000);
  EXPECT_EQ(zone->ymax, (kOrigin + 160) * 1000);
  EXPECT_EQ(block_->PrintZone.xmin, zone->xmin);
  EXPECT_EQ(gPrintZoneEnables, std::vector<int>{1});
  // Counts the stored records, as a design should hold a single print zone.
  Tower* child = GetChildTower(design, kPrintZoneRecord);
  int n = 0;
  while (FindNextEntity(child)) ++n;
  ReleaseTower(&child);
  EXPECT_EQ(n, 1);
}

TEST_F(MouseRoad, ZoomToRectangleIsTruncatedAndHeldInItsLimits) {
  RECT client{};
  GetClientRect(gEditor, &client);
  ASSERT_EQ(client.right, 400);
  // The zoom is the larger of width / 400 and height / 300, held between 500 and 1,024,000. In the
  // last row 1,600,000,000 / 400 = 4,000,000 is cut to the upper limit; in the third 100 / 400
  // truncates to 0 and is raised to the lower one.
  const struct {
    pl3::Point start, current;
    std::uint32_t zoom;
  } cases[] = {
      {{300000000, 300000000}, {300799999, 300100000}, 1999},  // width rules: 799,999 / 400, truncated
      {{300000000, 300000000}, {300100000, 300600000}, 2000},  // height rules: 600,000 / 300
      {{300000000, 300000000}, {300000100, 300000000}, 500},   // nearly nothing: the closest zoom
      {{200000000, 200000000}, {1800000000, 200000000}, 1024000},
  };
  for (const auto& c : cases) {
    block_->DragStart = c.start;
    block_->DragCurrent = c.current;
    ZoomToDragRectangle(gEditor);
    EXPECT_EQ(block_->Zoom, c.zoom);
    // The raster's factor is derived from the zoom, so it has to be refreshed with it; at zoom 500
    // it is 8,589,934.
    EXPECT_EQ(pl3::g_raster.viewFactor, 4294967295u / c.zoom);
    // The cursor goes to the middle of the rectangle. The sum is taken in 64 bits because two
    // world coordinates together can exceed 32.
    EXPECT_EQ(block_->Cursor.x, static_cast<std::int32_t>((std::int64_t{c.start.x} + c.current.x) / 2));
  }
}

TEST_F(MouseRoad, MouseMoveUpdatesTheModesGhost) {
  block_->EditMode = Mode_AddNewTrack;
  Send(WM_MOUSEMOVE, 10, 10);
  ASSERT_EQ(gGhosts.size(), 1u);
  EXPECT_EQ(gGhosts[0], GhostKind::RubberBandLine);
  EXPECT_EQ(gGhostAssist[0], 2);
  EXPECT_EQ(block_->Cursor.x, (kOrigin + 10) * 1000);

  block_->EditMode = Mode_NewSymbol;  // angle assist off while the insertion ghost draws
  Send(WM_MOUSEMOVE, 12, 10);
  ASSERT_EQ(gGhosts.size(), 2u);
  EXPECT_EQ(gGhosts[1], GhostKind::InsertionArray);
  EXPECT_EQ(gGhostAssist[1], 0);
  // Switched off for the ghost alone: the fake saw 0, and the window's setting is back at 2 after
  // the move.
  EXPECT_EQ(block_->AngleAssist, 2);

  block_->EditMode = Mode_EditSelection;  // the selection follows only a moved cursor
  // Same pixel as the move before, so the cursor has not changed and no third ghost is recorded;
  // one pixel further it is.
  Send(WM_MOUSEMOVE, 12, 10);
  EXPECT_EQ(gGhosts.size(), 2u);
  Send(WM_MOUSEMOVE, 13, 10);
  EXPECT_EQ(gGhosts.size(), 3u);

  SuppressGhostUpdates = 1;
  Send(WM_MOUSEMOVE, 20, 10);
  EXPECT_EQ(gGhosts.size(), 3u);
  // The depth must be balanced again after the moves, including the one whose ghost was
  // suppressed.
  EXPECT_EQ(DrawingDepth, 0);
}

TEST(GhostTable, ModesReachTheirUpdaters) {
  const struct {
    std::uint8_t mode;
    GhostKind kind;
  } cases[] = {{4, GhostKind::PolygonEdge},    {17, GhostKind::PolygonEdge},   {9, GhostKind::DragShape},
               {23, GhostKind::DragShape},     {7, GhostKind::DragStep},       {27, GhostKind::InsertionArray},
               {42, GhostKind::PadNameMoving}, {110, GhostKind::TemporaryEntity}, {85, GhostKind::OriginMarker},
               {70, GhostKind::SelectionMove}, {60, GhostKind::Centroid},      {67, GhostKind::Spiral},
               {74, GhostKind::Locator},       {82, GhostKind::Dimensioner},   {86, GhostKind::Datum},
               {87, GhostKind::MeasuringLine}, {111, GhostKind::NetEditing},   {113, GhostKind::MacroBlock},
               {0, GhostKind::None},           {83, GhostKind::None},          {105, GhostKind::None}};
  // Several modes share an updater, such as 4 and 17 for a polygon edge, and modes with nothing to
  // draw give None.
  for (const auto& c : cases) EXPECT_EQ(GhostKindOfMode(c.mode), c.kind) << int{c.mode};
}

TEST_F(MouseRoad, ActionCodesAboveNineBeginAnInsertion) {
  const struct {
    std::uint32_t action;
    const char* call;
  } cases[] = {{10, "BeginInsertion"}, {200, "BeginInsertion"}, {7, "DoDelete"}, {8, "SetPolygonPoint"}};
  // Action 8 needs a pending record, since the SetPolygonPoint fake ignores a null polygon.
  auto record = NewEntityRecord();
  record->header.recordType = 4;
  EntityRecord* pending = record.get();
  for (const auto& c : cases) {
    gCalls.clear();
    PerformMouseAction(c.action, gEditor, &block_->Button, &pending);
    EXPECT_EQ(Count(c.call), 1) << c.action;
  }
  // Action 8 adds the cursor to the polygon being entered, or in Edit
  // Selection to the selected polygon.
  gCalls.clear();
  block_->EditMode = Mode_EditSelection;
  PerformMouseAction(Action_AddPolygonPoint, gEditor, &block_->Button, &pending);
  EXPECT_EQ(Count("AddPolygonPointCommand"), 1);
  EXPECT_EQ(Count("SetPolygonPoint"), 0);
}

// The count holds the corners and the point that follows the mouse.
TEST_F(MouseRoad, FinishingAPolygonNeedsThreeCorners) {
  auto record = NewEntityRecord();
  record->header.recordType = 4;
  EntityRecord* pending = record.get();
  block_->EditMode = Mode_AddNewPolygon;
  // Two corners and the moving point. The mouse action cancels such an entry, while a count of 4,
  // three real corners, is accepted.
  record->as<PolygonHead>().count = 3;
  PerformMouseAction(Action_FinishPolygon, gEditor, &block_->Button, &pending);
  EXPECT_EQ(pendingfakes::Recorded().operations.size(), 1u);
  EXPECT_EQ(Count("AcceptPolygonEntry"), 0);
  record->as<PolygonHead>().count = 4;
  PerformMouseAction(Action_FinishPolygon, gEditor, &block_->Button, &pending);
  EXPECT_EQ(Count("AcceptPolygonEntry"), 1);
  // The Accept Polygon command: the same finish for every polygon-like
  // entry (keepouts and outlines too), or a cancel for other items.
  int finished = 1;
  for (const std::uint16_t type : {4, 8, 9, 41, 45, 49}) {
    record->header.recordType = type;
    // The fake accept leaves the record in place, so one record can be offered again under each
    // type code and finished rises by one per round.
    FinishOrCancel(gEditor, &block_->Button, &pending);
    EXPECT_EQ(Count("AcceptPolygonEntry"), ++finished) << type;
  }
  record->header.recordType = 1;
  FinishOrCancel(gEditor, &block_->Button, &pending);
  EXPECT_EQ(Count("AcceptPolygonEntry"), finished);
  EXPECT_EQ(pendingfakes::Recorded().operations.size(), 2u);
  // Two corners: the command hands the entry on, to be refused with its
  // message and go on; one corner: cancelled.
  record->header.recordType = 4;
  record->as<PolygonHead>().count = 3;
  // Differs from the mouse action above: at a count of 3 the command passes the entry on and the
  // number of cancels stays at 2.
  FinishOrCancel(gEditor, &block_->Button, &pending);
  EXPECT_EQ(Count("AcceptPolygonEntry"), ++finished);
  EXPECT_EQ(pendingfakes::Recorded().operations.size(), 2u);
  record->as<PolygonHead>().count = 2;
  FinishOrCancel(gEditor, &block_->Button, &pending);
  EXPECT_EQ(Count("AcceptPolygonEntry"), finished);
  EXPECT_EQ(pendingfakes::Recorded().operations.size(), 3u);
}

TEST_F(MouseRoad, PickingAndHighlightToolsGetTheClick) {
  const struct {
    std::uint8_t mode;
    const char* call;
    // True for tools that serve one click and then clear their mode; the others stay armed for the
    // next click.
    bool endsTool;
  } cases[] = {{53, "RunPickingTool", false},   {73, "SetPlaneNetAtPoint", true}, {58, "DoDelete", true},
               {57, "CopyAtCursor", true},      {56, "EditAtCursor", true},   {62, "RunHighlightTool", false},
               {114, "RunHighlightTool", false}, {31, "CommitModeItem", false}};
  for (const auto& c : cases) {
    gCalls.clear();
    block_->EditMode = c.mode;
    Drag(40, 40, 40, 40);
    EXPECT_EQ(Count(c.call), 1) << int{c.mode};
    EXPECT_EQ(Count("ClearToolMode"), c.endsTool ? 1 : 0) << int{c.mode};
  }
  // Outside PCB windows the net highlight is the schematic's.
  const std::uint32_t kind = block_->editorKind;
  for (const std::uint32_t k : {kEditorPcb, kEditorSchematic}) {
    gCalls.clear();
    // The same mode goes to different handlers by editor kind, and the fixture's own kind is put
    // back after the loop.
    block_->editorKind = k;
    block_->EditMode = Mode_HighlightNet;
    Drag(40, 40, 40, 40);
    EXPECT_EQ(Count("RunHighlightTool"), k == kEditorPcb ? 1 : 0) << k;
    EXPECT_EQ(Count("ShowSchematicNetAtCursor"), k == kEditorPcb ? 0 : 1) << k;
  }
  block_->editorKind = kind;
  gCalls.clear();
  block_->EditMode = Mode_CentreOnPad;  // no pad there: a beep
  const int beeps = pl3::BeepCount();
  Drag(40, 40, 40, 40);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
}

TEST_F(MouseRoad, ScrollAndMiddleButtonAreRouted) {
  // Sent without the helper because the scroll code travels in wParam, which Send fixes at 0.
  SendMessageA(gEditor, WM_VSCROLL, SB_LINEDOWN, 0);
  Send(WM_MBUTTONUP, 5, 5);
  EXPECT_EQ(Count("DoScroll"), 1);
  EXPECT_EQ(Count("CentreViewOnCursor"), 1);
}

}  // namespace

namespace {

TEST_F(MouseRoad, CursorWorldPositionKeepsALockedAxis) {
  POINT screen{30, 40};
  // The function reads the system cursor, which is in screen coordinates, so the wanted client
  // point is converted first.
  ClientToScreen(gEditor, &screen);
  SetCursorPos(screen.x, screen.y);
  GetCursorWorldPosition(gEditor);
  EXPECT_EQ(block_->MousePixel.x, 30);
  EXPECT_EQ(block_->MouseWorld.x, (kOrigin + 30) * 1000);
  EXPECT_EQ(block_->Cursor.y, (kOrigin + 40) * 1000);

  block_->AxisLock = 1;  // x locked: only y follows
  screen = {70, 90};
  ClientToScreen(gEditor, &screen);
  SetCursorPos(screen.x, screen.y);
  GetCursorWorldPosition(gEditor);
  // The locked axis is held in the pixel position as well as in the world point: x stays at 30
  // although the cursor is now at 70, while y moves to 90.
  EXPECT_EQ(block_->MousePixel.x, 30);
  EXPECT_EQ(block_->Cursor.x, (kOrigin + 30) * 1000);
  EXPECT_EQ(block_->Cursor.y, (kOrigin + 90) * 1000);

  // Beyond 32 bits the world point keeps its low word.
  block_->AxisLock = 0;
  // The cursor is still at pixel 70, so x is 5,000,070 x 1,000 = 5,000,070,000; less 4,294,967,296
  // that leaves 705,102,704.
  block_->ViewOriginX = 5000000;
  GetCursorWorldPosition(gEditor);
  const std::uint64_t product = std::uint64_t{5000070} * 1000;
  EXPECT_EQ(block_->Cursor.x, static_cast<std::int32_t>(static_cast<std::uint32_t>(product)));
}

TEST(Entropy, EveryMessageChangesThePool) {
  std::uint32_t before[8];
  std::memcpy(before, EntropyPool, sizeof before);
  AddEntropyFromMessage(WM_MOUSEMOVE, 0x00100020, 0);
  EXPECT_NE(std::memcmp(before, EntropyPool, sizeof before), 0);
  std::memcpy(before, EntropyPool, sizeof before);
  // The identical message again: the pool has to change from its previous state too, not settle on
  // a value set by the message alone.
  AddEntropyFromMessage(WM_MOUSEMOVE, 0x00100020, 0);
  EXPECT_NE(std::memcmp(before, EntropyPool, sizeof before), 0);
}

}  // namespace
