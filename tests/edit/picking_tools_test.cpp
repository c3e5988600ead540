/*
 * Tests the tools that act on whatever is under the cursor: how they are armed, which function a
 * click reaches, and how they start from a mode number. The functions the tools call are defined
 * here as recorders that append a line to one shared log, so no design is edited. Each test gets a
 * new PCB window, published through ActiveWindowData, and an empty log. It then calls an arming
 * function, RunPickingTool or StartOperation and compares the window's mode, its click state and
 * the log. Tests that loop over cases must reset the log and the mode themselves, because the
 * fixture does so once per test.
 */
#include "edit/picking_tools.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "edit/corner_command.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/picking_tool_seams.h"
#include "edit/symbol_fixing.h"
#include "edit/track_tools.h"
#include "edit/window_data.h"
#include "objects/editor_seams.h"

// ---- The tools' own work, recorded --------------------------------------------------------------------

namespace {
// Holds the calls in the order they were made, so comparing the whole vector checks order and
// absence as well as presence.
std::vector<std::string> gCalls;
void Note(const std::string& call) { gCalls.push_back(call); }
}  // namespace

// These recorders stand outside the unnamed namespace because the tool code links to them by their
// external names. Linking the real functions as well would define them twice.
void SetEditCursor(std::uint32_t kind) { Note("cursor " + std::to_string(kind)); }
void DrawCrosshair(HWND, const CrosshairRecord*) { Note("crosshair"); }
void CopyAtCursor(HWND, ButtonRecord*) { Note("CopyAtCursor"); }
// Modes 84 and 102 both end here, so the log alone cannot tell one packaging tool from the other.
void PackageSymbolAtCursor(HWND, ButtonRecord*, EntityRecord**) { Note("PackageSymbolAtCursor"); }
void PlaceFromSchematic(HWND, ButtonRecord*) { Note("PlaceFromSchematic"); }
void FixClosestSymbol(HWND, ButtonRecord*) { Note("FixClosestSymbol"); }
void UnfixClosestSymbol(HWND, ButtonRecord*) { Note("UnfixClosestSymbol"); }
void JoinLines(HWND) { Note("JoinLines"); }
void SplitLine(HWND) { Note("SplitLine"); }
void InsertTrackFromPad(HWND, ButtonRecord*, EntityRecord**) { Note("InsertTrackFromPad"); }
void ContinueTrack(HWND, ButtonRecord*, EntityRecord**) { Note("ContinueTrack"); }
void DoCornerCommand(HWND) { Note("DoCornerCommand"); }
void CheckSelectedNet(HWND, ButtonRecord*) { Note("CheckSelectedNet"); }
void FindComplementaryAtCursor(HWND, EntityRecord**, ButtonRecord*) { Note("FindComplementaryAtCursor"); }
// The flag is part of the entry because the show and hide tools share this function: 1 for mode
// 92, 0 for mode 93.
void ShowHideRatsnestNode(HWND, ButtonRecord*, int show) { Note("ShowHideRatsnestNode " + std::to_string(show)); }
void ShowHideRatsnestBySymbol(HWND, ButtonRecord*, int show) {
  Note("ShowHideRatsnestBySymbol " + std::to_string(show));
}
void PinSwapAtCursor(HWND, ButtonRecord*) { Note("PinSwapAtCursor"); }
void SchematicPinSwapAtCursor(HWND, ButtonRecord*) { Note("SchematicPinSwapAtCursor"); }
void EditSymbolInstanceAttributes(HWND, ButtonRecord*) { Note("EditSymbolInstanceAttributes"); }
void EditPackageInstanceAttributes(HWND, ButtonRecord*) { Note("EditPackageInstanceAttributes"); }
void EditPackageGlobalNets(HWND, ButtonRecord*) { Note("EditPackageGlobalNets"); }
void ModifyPreRoutes(HWND, ButtonRecord*) { Note("ModifyPreRoutes"); }
void TogglePlaneFlag() { Note("TogglePlaneFlag"); }
// Logs the coordinates so that a test can check which point was handed over, not just that the
// call came.
int ShowObjectInformationAt(HWND, pl3::Point p) {
  Note("ShowObjectInformationAt " + std::to_string(p.x) + " " + std::to_string(p.y));
  return 1;
}

namespace {

class PickingTools : public testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    window = std::make_unique<CurrentWindowData>(kEditorPcb);
    ActiveWindowData = window.get();
  }
  // Runs before the fixture's members are destroyed, so the global never points at a freed window.
  void TearDown() override { ActiveWindowData = nullptr; }
  std::unique_ptr<CurrentWindowData> window;
};

struct ToolCase {
  void (*arm)(HWND);
  std::uint8_t mode;
  // The one other mode from which the tool may also be armed.
  std::uint8_t partner;  // 0: idle only
  std::uint32_t cursor;
};

// Partners need not be mutual: 53 and 54 name each other, but 91 and 96 both name 52, whose own
// partner is 44.
const ToolCase kTools[] = {
    {&SetHighlightNetTool, 62, 63, 24},       {&SetHighlightDestinationTool, 63, 62, 24},
    {&SetTraceLengthTool, 114, 0, 24},        {&SetJoinTool, 53, 54, 20},
    {&SetBreakTool, 54, 53, 21},              {&SetRadiusCornerTool, 112, 0, 41},
    {&SetAssignPlaneNetTool, 73, 0, 9},       {&SetCheckRouteTool, 72, 0, 18},
    {&SetCopyTool, 57, 0, 6},                 {&SetCentreOnPadTool, 55, 0, 22},
    {&SetPackageSymbolTool, 84, 0, 26},       {&SetPackageInGateTool, 102, 0, 26},
    {&SetPlaceFromSchematicTool, 90, 0, 31},  {&SetTrackFromPadTool, 91, 52, 7},
    {&SetTrackFromEndTool, 96, 52, 7},        {&SetShowNetByNodeTool, 92, 0, 32},
    {&SetHideNetByNodeTool, 93, 0, 33},       {&SetShowNetBySymbolTool, 94, 0, 32},
    {&SetHideNetBySymbolTool, 95, 0, 33},     {&SetFixSymbolTool, 44, 52, 5},
    {&SetUnfixSymbolTool, 52, 44, 19},        {&SetFindComplementaryTool, 88, 0, 30},
};

TEST_F(PickingTools, EachToolArmsItsModeAndCursorFromIdleOrItsPartner) {
  for (const ToolCase& c : kTools) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // For the join tool this tries 0 and then 54; both must end in mode 53 with cursor 20.
    for (std::uint8_t from : {std::uint8_t{0}, c.partner}) {
      gCalls.clear();
      window->EditMode = from;
      window->ClickState = 0;
      c.arm(nullptr);
      EXPECT_EQ(window->EditMode, c.mode);
      // Stops the test here on an empty log, since calling back() on an empty vector is undefined.
      ASSERT_FALSE(gCalls.empty());
      // Looks at the last entry only, because a tool may record other work before its cursor, as
      // the centre-on-pad tool does.
      EXPECT_EQ(gCalls.back(), "cursor " + std::to_string(c.cursor));
      EXPECT_EQ(window->ClickState, c.mode == Mode_PlaceFromSchematic ? 5u : 0u);
      // Without a partner the second value is 0 again and would only repeat the idle case.
      if (!c.partner) break;
    }
    // Another mode is left alone.
    gCalls.clear();
    window->EditMode = Mode_EditSelection;
    c.arm(nullptr);
    EXPECT_EQ(window->EditMode, Mode_EditSelection);
    // rfind with position 0 is a prefix test. Other entries are allowed, since the copy and
    // package tools act at once in an active mode.
    for (const std::string& call : gCalls) EXPECT_EQ(call.rfind("cursor", 0), std::string::npos) << call;
  }
}

TEST_F(PickingTools, CentreOnPadErasesTheCrosshairFirst) {
  SetCentreOnPadTool(nullptr);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"crosshair", "cursor 22"}));
}

TEST_F(PickingTools, CopyAndPackageActAtOnceWhenAModeIsActive) {
  // A null call means that nothing may be logged; the join tool is the contrast to the three that
  // act.
  const struct {
    void (*arm)(HWND);
    const char* call;
  } cases[] = {{&SetCopyTool, "CopyAtCursor"},
               {&SetPackageSymbolTool, "PackageSymbolAtCursor"},
               {&SetPackageInGateTool, "PackageSymbolAtCursor"},
               {&SetJoinTool, nullptr}};
  for (const auto& c : cases) {
    gCalls.clear();
    window->EditMode = Mode_EditSelection;
    c.arm(nullptr);
    EXPECT_EQ(window->EditMode, Mode_EditSelection);
    EXPECT_EQ(gCalls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
  }
}

TEST_F(PickingTools, TheClickGoesToEachModesTool) {
  // The editor kind is part of the case because it can change the target: mode 97 has a different
  // pin swap for boards and schematics, and mode 88 does nothing in a PCB symbol window.
  const struct {
    std::uint8_t mode;
    std::uint32_t kind;
    const char* call;
  } cases[] = {
      {44, kEditorPcb, "FixClosestSymbol"},
      {52, kEditorPcb, "UnfixClosestSymbol"},
      {53, kEditorPcb, "JoinLines"},
      {54, kEditorPcb, "SplitLine"},
      {72, kEditorPcb, "CheckSelectedNet"},
      {84, kEditorSchematic, "PackageSymbolAtCursor"},
      {102, kEditorSchematic, "PackageSymbolAtCursor"},
      {88, kEditorPcb, "FindComplementaryAtCursor"},
      {88, kEditorSchematic, "FindComplementaryAtCursor"},
      {88, kEditorPcbSymbol, nullptr},
      {90, kEditorPcb, "PlaceFromSchematic"},
      {91, kEditorPcb, "InsertTrackFromPad"},
      {96, kEditorPcb, "ContinueTrack"},
      {92, kEditorPcb, "ShowHideRatsnestNode 1"},
      {93, kEditorPcb, "ShowHideRatsnestNode 0"},
      {94, kEditorPcb, "ShowHideRatsnestBySymbol 1"},
      {95, kEditorPcb, "ShowHideRatsnestBySymbol 0"},
      {97, kEditorPcb, "PinSwapAtCursor"},
      {97, kEditorSchematic, "SchematicPinSwapAtCursor"},
      {99, kEditorSchematic, "EditSymbolInstanceAttributes"},
      {100, kEditorSchematic, "EditPackageInstanceAttributes"},
      {101, kEditorSchematic, "EditPackageGlobalNets"},
      {106, kEditorPcb, "ModifyPreRoutes"},
      {112, kEditorPcb, "DoCornerCommand"},
      {47, kEditorPcb, "TogglePlaneFlag"},
      {'+', kEditorPcb, "ShowObjectInformationAt 70 90"},
      {'+', kEditorSchematic, "ShowObjectInformationAt 70 90"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    gCalls.clear();
    window->editorKind = c.kind;
    window->EditMode = c.mode;
    // The two coordinates differ, so swapping x and y would show in the log.
    window->Cursor = {70, 90};
    RunPickingTool(c.mode, nullptr, &window->Button, &window->PendingRecord);
    EXPECT_EQ(gCalls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
  }
}

TEST_F(PickingTools, AnOperationStartsByItsModeOnlyInAnIdleWindow) {
  EXPECT_EQ(StartOperation(nullptr, Mode_BreakTrack), 1);
  EXPECT_EQ(window->EditMode, Mode_BreakTrack);
  EXPECT_EQ(gCalls, std::vector<std::string>{"cursor 21"}) << "the tool's own cursor";
  gCalls.clear();
  // Stricter than arming directly: SetJoinTool accepts break mode as its partner, while
  // StartOperation demands idle.
  EXPECT_EQ(StartOperation(nullptr, Mode_JoinTrack), 0) << "a mode is active, even the tool's partner";
  EXPECT_EQ(window->EditMode, Mode_BreakTrack);
  EXPECT_TRUE(gCalls.empty());

  // The kind is an int, wider than the 8-bit mode. Mode_JoinTrack + 256 narrowed to eight bits
  // would become Mode_JoinTrack, so the range must be checked before narrowing.
  const struct {
    int kind;
    const char* why;
  } kRefused[] = {{Mode_AddNewTrack, "a placing mode is no operation to start"},
                  {0, "idle is no operation"},
                  {-5, "out of range"},
                  {Mode_JoinTrack + 256, "out of range, though its low byte names a tool"}};
  for (const auto& c : kRefused) {
    // Back to idle for each case, so that a refusal comes from the kind and not from an active
    // mode.
    window->EditMode = Mode_Idle;
    EXPECT_EQ(StartOperation(nullptr, c.kind), 0) << c.why;
    EXPECT_EQ(window->EditMode, Mode_Idle) << c.why;
  }
  window->EditMode = Mode_Idle;
  EXPECT_EQ(StartOperation(nullptr, Mode_PlaceFromSchematic), 1);
  EXPECT_EQ(window->ClickState, 5u) << "the tool's first click chooses the symbol";
  ActiveWindowData = nullptr;
  EXPECT_EQ(StartOperation(nullptr, Mode_BreakTrack), 0) << "no window";
}

}  // namespace
