/*
 * Checks the texts the status bar shows for cursor, layer, selection and mode, and the pure number
 * formatters beneath them. The fixture makes a real status control and an active window's data,
 * and fills function hooks that stand between the formatter and the engine. A test sets fields of
 * that data, then either asks a formatter directly for its text or updates the bar and reads the
 * parts back from the control. The unit code, the active window pointer and the hooks are globals,
 * so a test depends on what SetUp puts in them.
 */
#include <gtest/gtest.h>

#include "objects/editor_seams.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "edit/edit_modes.h"
#include "edit/status_bar.h"
#include "edit/tool_commands.h"
#include "edit/status_seams.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/grid_sets.h"
#include "objects/size_table.h"
#include "objects/attribute_services.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/commctrl.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/support/test_windows.h"

// The frame's status bar is a real control made by the test; the panes and
// the netlist values are recorded or answered here.
namespace {
// Set by SetUp and handed to the code under test through FrameStatusBar, so it must hold a live
// control before a test updates the bar.
HWND gStatusBar = nullptr;
struct PaneCall {
  std::uint32_t pane;
  UINT message;
  WPARAM wParam;
};
std::vector<PaneCall> gPaneCalls;
}  // namespace

// These definitions sit outside the unnamed namespace because the status bar code links to them by
// name; with internal linkage they would not satisfy its calls.
HWND FrameStatusBar() { return gStatusBar; }
// Records the call in place of passing it on. The last argument is dropped, so a test can check
// the pane, message and wParam but not the lParam.
LRESULT Docking_SendToPaneClient(std::uint32_t pane, UINT message, WPARAM wParam, LPARAM) {
  gPaneCalls.push_back({pane, message, wParam});
  return 0;
}
// The view never scrolls or centres here: faked so that the status texts do
// not link the scrolling code and the mouse handling behind it.
void DoScroll(void*, std::uint32_t, std::uint32_t) {}
void CentreViewOnPoint(void*, pl3::Point) {}
// No mode ghost is drawn here: the ghosts would link the whole engine.
void DrawModeGhost(void*, ModeGhost, const EntityRecord*) {}
const char* GetImportedSymbolValue(const Tower*, const char* name) {
  if (std::strcmp(name, "NAME") == 0) return "NE555";
  return nullptr;  // no VALUE
}

namespace {

std::string Inches(std::int32_t v) {
  char b[kLengthTextSize];
  FormatInches(b, v);
  return b;
}
std::string Millimetres(std::int32_t v) {
  char b[kLengthTextSize];
  FormatMillimetres(b, v);
  return b;
}

// Lengths are integers with 36576000 to the inch and 1440000 to the millimetre. The last inch
// digit is therefore 3657.6 units and the last millimetre digit 14400, which puts the rounding
// limits at 1828.8 and 7200. Negative values round by magnitude, so -1829 mirrors 1829.
TEST(StatusFormatting, InchesAndMillimetresRoundHalfUpAndPad) {
  EXPECT_EQ(Inches(-18288), "-0.0005");
  EXPECT_EQ(Inches(0), "0.0000");
  EXPECT_EQ(Inches(43891), "0.0012");
  // Builds one digit per term: 1 inch, 2 tenths, 3 hundredths, 4 thousandths and 5
  // ten-thousandths. The last step is really 3657.6 units, so 3658 is the nearest whole number and
  // the surplus of 2 units must vanish in rounding.
  EXPECT_EQ(Inches(36576000 + 2 * 3657600 + 3 * 365760 + 4 * 36576 + 5 * 3658), "1.2345");
  EXPECT_EQ(Inches(1828), "0.0000");  // 0.4998 tenths
  EXPECT_EQ(Inches(1829), "0.0001");  // 0.5001 tenths: half up
  EXPECT_EQ(Inches(-1829), "-0.0001");
  EXPECT_EQ(Inches(-36576000), "-1.0000");
  EXPECT_EQ(Millimetres(0), "0.00");
  EXPECT_EQ(Millimetres(72000), "0.05");
  EXPECT_EQ(Millimetres(7199), "0.00");
  EXPECT_EQ(Millimetres(7200), "0.01");
  EXPECT_EQ(Millimetres(-1440000), "-1.00");
  // The magnitude of this value does not fit in 32 bits, so the sign cannot be taken off with a
  // plain 32-bit negation. 2147483648 / 1440000 is 1491.308.
  EXPECT_EQ(Millimetres(INT32_MIN), "-1491.31");
}

// The last argument picks the unit: 0 for thou, 1 for inches, 2 for millimetres. Only zeros after
// the decimal point may go, so 14400000 gives "10" and not "1", while 4572 / 36576 gives "0.125".
TEST(StatusFormatting, SizeValuesLoseTrailingZeros) {
  char b[48];
  EXPECT_EQ(*FormatSizeValue(b, 14400000, 2), '0');
  EXPECT_STREQ(b, "10");
  FormatSizeValue(b, 3600000, 2);
  EXPECT_STREQ(b, "2.5");
  FormatSizeValue(b, 4572, 0);
  EXPECT_STREQ(b, "0.125");
  // The result points at the last character written, not at the terminator, so for a one-digit
  // text it equals the start of the buffer.
  const char* last = FormatSizeValue(b, 36576000, 1);
  EXPECT_STREQ(b, "1");
  EXPECT_EQ(last, b);
}

// An active window with a status bar, a size table and a selection source.
class StatusBarTest : public ::testing::Test {
 protected:
  HWND parent = nullptr;
  CurrentWindowData block{kEditorPcb};
  // The fixture owns the table and the window data only borrows the raw pointer, so a test may
  // clear block.sizeTable without freeing anything.
  std::unique_ptr<SizeTable> sizes = NewSizeTable();
  std::vector<SelectionInfo> records;
  // Static because the hooks below are lambdas without captures, which cannot reach the members of
  // a fixture object. SetUp empties both vectors so that nothing carries over from the previous
  // test.
  static inline std::vector<StatusItem> items;
  static inline std::vector<StatusSymbol> symbols;

  void SetUp() override {
    parent = MakeTestParentWindow("StatusParent");
    gStatusBar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", parent, 1);
    ASSERT_NE(gStatusBar, nullptr);
    gPaneCalls.clear();
    items.clear();
    symbols.clear();
    // Tests change this global, so it is put back to millimetres here before each one.
    DisplayUnitsCode = 2;
    block.sizeTable = sizes.get();
    ActiveWindowData = &block;
    // A record carries no real entity: grabPoint.x holds the index of its item, as written by
    // Select.
    StatusSources.readSelection = [](const SelectionInfo* s, StatusItem* out) {
      *out = items[static_cast<std::size_t>(s->grabPoint.x)];
      return 1;
    };
    // The Tower pointer is really a one-based index into symbols and is never dereferenced here.
    // Counting from one keeps the first symbol from being a null pointer.
    StatusSources.readSymbol = [](const Tower* t, StatusSymbol* out) {
      *out = symbols[reinterpret_cast<std::uintptr_t>(t) - 1];
      return 1;
    };
  }
  void TearDown() override {
    // The size table and the selection records are declared after block and so are destroyed
    // before it. Clearing the pointers first keeps block from holding dangling ones.
    block.sizeTable = nullptr;
    block.SelectionList = nullptr;
    ActiveWindowData = nullptr;
    // Destroying the parent destroys the status bar too, since it is a child window; the global is
    // then cleared because its handle is dead.
    DestroyWindow(parent);
    gStatusBar = nullptr;
  }
  // Selection records for the items, given in the order they were selected:
  // the list holds the newest first, as the engine links them (each record
  // names its item by index).
  void Select(std::vector<StatusItem> selected) {
    items = std::move(selected);
    // The vector gets its full size before the loop takes addresses in it. Adding a record
    // afterwards could move the storage and break the next links and the list head.
    records.assign(items.size(), SelectionInfo{});
    for (std::size_t i = 0; i < records.size(); ++i) {
      records[i].grabPoint.x = static_cast<std::int32_t>(i);
      // For three items the links run 2, 1, 0, null, and the list starts at record 2.
      records[i].next = i > 0 ? &records[i - 1] : nullptr;
    }
    block.SelectionList = records.empty() ? nullptr : &records.back();
  }
  std::string Part(int part) {
    // SB_GETTEXT takes no buffer length, so the buffer has to be large enough for the longest text
    // the bar is given.
    char text[kStatusTextSize] = "";
    SendMessageA(gStatusBar, SB_GETTEXT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
    return text;
  }
  std::vector<int> Parts() {
    int edges[8] = {};
    // The message returns how many parts the bar has, which becomes the length of the result, so a
    // layout here must not exceed the eight edges provided.
    const auto n = static_cast<int>(SendMessageA(gStatusBar, SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges)));
    return std::vector<int>(edges, edges + n);
  }
  // Asks the formatter directly, so it needs neither a layout nor an update of the bar, unlike
  // Part, which reads what the control holds.
  std::string Selection() {
    char text[kStatusTextSize];
    SelectionText(block, text);
    return text;
  }
  std::string Mode() {
    char text[kStatusTextSize];
    ModeText(block, text);
    return text;
  }
  // Appends to the list for the kind, so the order of the calls fixes the indexes that items refer
  // to. Whether the values are halves or full sizes depends on the kind: line and hole widths are
  // doubled for display, rectangle sides are not.
  void AddSize(std::uint32_t kind, const char* name, std::int32_t v1, std::int32_t v2, std::uint8_t unit) {
    SizeEntry e{};
    e.unit = unit;
    e.value1 = v1;
    e.value2 = v2;
    SetSizeEntryName(e, name);
    (*sizes)[kind].entries.push_back(e);
  }
};

// Makes a primary item that takes its size from the table; tests alter the result for unsized,
// imported or locator items.
StatusItem Item(std::uint16_t type, std::uint32_t sizeIndex = 0, std::int32_t layer = -1) {
  StatusItem i{};
  i.type = type;
  i.sized = 1;
  i.sizeIndex = sizeIndex;
  i.layer = layer;
  i.primary = 1;
  return i;
}

// Part edges are right-hand positions in pixels, and -1 stretches the last part to the end of the
// bar. All the layouts are applied to one control in turn, so the last group also shows that the
// icon and extra parts of an earlier layout are removed.
TEST_F(StatusBarTest, PartsAndIconByKind) {
  for (const std::uint32_t kind : {1u, 2u, 4u, 8u}) {
    SetStatusBarLayout(kind);
    EXPECT_EQ(Parts(), (std::vector<int>{300, 450, 750, -1})) << kind;
    EXPECT_NE(SendMessageA(gStatusBar, SB_GETICON, 0, 0), 0) << kind;
  }
  for (const std::uint32_t kind : {16u, 32u}) {
    SetStatusBarLayout(kind);
    EXPECT_EQ(Parts(), (std::vector<int>{300, 700, -1})) << kind;
    EXPECT_NE(SendMessageA(gStatusBar, SB_GETICON, 0, 0), 0);
  }
  for (const std::uint32_t kind : {64u, 128u, 256u}) {  // package, 3D, contour views
    SetStatusBarLayout(kind);
    EXPECT_EQ(Parts(), std::vector<int>{-1});
    EXPECT_EQ(SendMessageA(gStatusBar, SB_GETICON, 0, 0), 0);
    EXPECT_EQ(Part(0), "");
  }
}

TEST_F(StatusBarTest, UpdateFillsThePartsAndTellsTheInfoPane) {
  SetStatusBarLayout(kEditorPcb);
  block.Grids = BuildDefaultGridSet();
  block.CoordinateOrigin = {1000000000, 1000000000};
  // The cursor lies 1 mm and 0.5 mm beyond the origin in stored units. The expected text has y as
  // -0.50, because the displayed y axis runs opposite to the stored one.
  block.DisplayedCursor = {1000000000 + 1440000, 1000000000 + 720000};
  block.AxisLock = 2;
  block.RoutingLayer = 3;
  block.layerTable.layers[3].flags = 2;
  std::strcpy(block.layerTable.layers[3].name, "Inner 1");
  block.EditMode = Mode_AddNewTrack;
  UpdateStatusBar(nullptr);
  EXPECT_EQ(Part(0), "1.00,-0.50L mm (1 mm)");
  EXPECT_EQ(Part(1), "Inner 1");
  EXPECT_EQ(Part(3), "Add New Track");
  // Must stop the test on failure, since the lines after it index the first recorded call.
  ASSERT_EQ(gPaneCalls.size(), 1u);
  EXPECT_EQ(gPaneCalls[0].pane, Pane_Info);
  EXPECT_EQ(gPaneCalls[0].message, 1030u);
  EXPECT_EQ(gPaneCalls[0].wParam, reinterpret_cast<WPARAM>(&block));

  // Imperial units; a layer not in use shows nothing; a schematic shows three parts.
  DisplayUnitsCode = 1;
  block.layerTable.layers[3].flags = 0;
  block.editorKind = kEditorSchematic;
  SetStatusBarLayout(kEditorSchematic);
  UpdateStatusBar(nullptr);
  EXPECT_EQ(Part(0), "0.0394,-0.0197L Inch (1 mm)");
  EXPECT_EQ(Part(2), "Add New Line");
  ShowLayerName(1);
  EXPECT_EQ(Part(1), "");

  // A polar grid names its step angle, ring spacing and unit.
  auto* set = static_cast<GridSet*>(block.Grids);
  // With the fraction style the step is a full turn divided by the value: 360 / 10 gives the 36
  // degrees expected below.
  GridEntry polar{};
  polar.kind = kGridPolar;
  polar.unit = kGridUnitMm;
  polar.ringSpacing = 2.0;
  polar.angleStyle = kAngleEveryFraction;
  polar.angleValue = 10.0;
  set->current = polar;
  ShowCursorPosition(0);
  // \xB0 is the degree sign in the Windows Western code page, a single byte, as the ANSI text
  // messages carry it. The comma after it also ends the hex escape.
  EXPECT_EQ(Part(0), "0.0394,-0.0197L Inch (36\xB0, 2 mm)");
  // TearDown does not release the grid set, so the test frees it and clears the pointer itself.
  std::free(block.Grids);
  block.Grids = nullptr;
}

// The sizes are added first because the items name them by index within their kind. The stored
// line value 182880 is 5 thou and shows as 10 Thou; the via's 864000 and 1440000 are 0.6 and 1 mm
// and show as 1.2 and 2 mm.
TEST_F(StatusBarTest, SizesAndSelections) {
  AddSize(SizeKind_Lines, "Signal", 182880, 0, 0);  // a half width of 5 thou
  AddSize(SizeKind_Lines, "", 360000, 0, 2);
  AddSize(SizeKind_Vias, "V1", 864000, 1440000, 2);  // 1.2 mm hole, 2 mm copper, held as halves
  AddSize(SizeKind_Rectangles, "", 36576000, 18288000, 1);
  AddSize(SizeKind_Fonts, "Big", 24, 0, kSizeUnitNone);
  block.EditMode = Mode_EditSelection;
  struct Case {
    std::vector<StatusItem> selected;
    std::string expected;
  };
  // Keeps size index 0, a valid entry, to show that the imported flag wins over the table.
  StatusItem imported = Item(1);
  imported.importedSize = 1;
  StatusItem locator = Item(20, 0);
  locator.locatorKind = 3;
  StatusItem unsized = Item(6);
  unsized.sized = 0;
  // Several items of one type share a plural name, and their size is added when it is common to
  // them: in brackets if the size has a name, bare if not. The two buses differ in size index, so
  // no size follows, and a track with a via falls back to "Items".
  const Case cases[] = {
      {{}, ""},
      {{Item(1, 0)}, "Track Signal (10 Thou)"},
      {{Item(2, 1)}, "Arced Track 0.5 mm"},
      {{imported}, "Track (Imported Size)"},
      {{Item(17, 0)}, "Via V1 (1.2 mm hole 2 mm copper)"},
      {{Item(6, 0)}, "Rectangle 1 Inch * 0.5 Inch"},
      {{Item(5, 0)}, "Text Big (24)"},
      {{locator}, "Net Name Big (24)"},
      {{Item(44)}, "Component Placement Outline"},
      {{Item(17, 0), Item(17, 0)}, "2 Vias Selected (V1 (1.2 mm hole 2 mm copper))"},
      {{Item(2, 1), Item(2, 1), Item(2, 1)}, "3 Arcs Selected 0.5 mm"},
      {{Item(29, 0), Item(29, 1)}, "2 Bus Selected"},
      {{Item(1, 0), Item(1, 0)}, "2 Tracks Selected (Signal (10 Thou))"},
      {{Item(21), Item(21)}, "2 Angle Dimensioner Selected"},
      {{Item(1, 0), Item(17, 0)}, "2 Items Selected"},
      {{Item(kStatusPin)}, "1 Pin Selected"},
      {{Item(kStatusPin), Item(kStatusPin)}, "2 Pins Selected"},
      {{Item(kStatusSchematicSymbol), Item(kStatusSchematicSymbol)}, "2 Schematic Symbols Selected"},
  };
  for (const Case& c : cases) {
    Select(c.selected);
    EXPECT_EQ(Selection(), c.expected);
  }
  // The same item type is called a line in a symbol editor and a track on a board.
  block.editorKind = kEditorSchematicSymbol;
  Select({Item(1, 1)});
  EXPECT_EQ(Selection(), "Line 0.5 mm");
  Select({unsized});
  // The trailing space is part of the expected text: the type name is written with its separator
  // and no size comes after it.
  EXPECT_EQ(Selection(), "Rectangle ");
}

TEST_F(StatusBarTest, SymbolsShowTheirDesignatorsAndNetlistValues) {
  block.EditMode = Mode_EditSelection;
  // The fields are the designator, the mechanical flag and the mirrored flag. An entry's place
  // here, counted from one, is the fake Tower value used for it below.
  symbols = {{"U1", 0, 0}, {"U2", 0, 1}, {"R7", 0, 0}, {"C3", 0, 0}, {"Q9", 0, 0}, {"M1", 1, 0}};
  std::vector<StatusItem> five;
  for (std::uintptr_t i = 1; i <= 5; ++i) {
    StatusItem s = Item(kStatusSymbolInstance);
    s.tower = reinterpret_cast<const Tower*>(i);
    five.push_back(s);
  }
  Select(five);
  // At most three designators are listed before the dots. They appear in the order of selection
  // although the list itself starts with the newest record, Q9.
  EXPECT_EQ(Selection(), "5 Symbols Selected (U1, U2, R7,...)");
  five.resize(3);
  Select(five);
  EXPECT_EQ(Selection(), "3 Symbols Selected (U1, U2, R7)");

  // One symbol: looked up in the netlist of the design.
  Tower* design = NewTower(0);
  LastLevel(design).typeCode = Type_PCB;
  InsertAtLastLevel(design, 0);
  Tower* group = InsertEmptyEntity(design, Type_NetHierGroup);
  block.design = design;
  // The netlist knows U1 and U2, not R7.
  for (const char* designator : {"U1", "U2"}) {
    Tower* symbol = InsertEntity(group, 0, Type_ImportedSymbol, nullptr);
    // The length includes the terminator, so the stored designator is a complete C string.
    Tower* name = InsertEntity(symbol, static_cast<std::uint32_t>(std::strlen(designator) + 1),
                               Type_ImportedDesignator, designator);
    // The handles returned by the inserts are released once the symbol is complete; the entities
    // stay in the design, where the lookup below finds them.
    ReleaseTower(&name);
    ReleaseTower(&symbol);
  }
  char text[kStatusTextSize];
  DescribeSymbolText(text, reinterpret_cast<const Tower*>(1), kStatusSymbolInstance);
  EXPECT_STREQ(text, "U1 (NE555, ??VALUE?" "?)");
  DescribeSymbolText(text, reinterpret_cast<const Tower*>(2), kStatusSymbolDefinition);
  EXPECT_STREQ(text, "U2 (NE555, ??VALUE??, Mirrored)");
  DescribeSymbolText(text, reinterpret_cast<const Tower*>(3), kStatusSymbolInstance);
  EXPECT_STREQ(text, "Unknown Symbol");
  // M1 is not in the netlist either, yet it is not reported as unknown, so the mechanical flag
  // takes precedence over a failed lookup.
  DescribeSymbolText(text, reinterpret_cast<const Tower*>(6), kStatusSymbolInstance);
  EXPECT_STREQ(text, "Mechanical Symbol");
  // U1 is in the netlist, but the type passed is not a symbol type, and that alone makes the
  // result unknown.
  DescribeSymbolText(text, reinterpret_cast<const Tower*>(1), Type_Track);
  EXPECT_STREQ(text, "Unknown Symbol");
  // Detached before the design is deleted, so that the window data never points at a deleted
  // entity.
  block.design = nullptr;
  ReleaseTower(&group);
  DeleteEntity(design);
  ReleaseTower(&design);
}

TEST_F(StatusBarTest, ModeTextFollowsItsRules) {
  auto pending = NewEntityRecord();
  struct Case {
    std::uint8_t mode;
    std::uint32_t kind;
    std::uint16_t recordType;  // 0: no pending record
    std::uint8_t state;
    std::uint8_t holeFlags;
    std::string expected;
  };
  // The text depends on the mode, the editor and the pending record together. For holes, flag 8
  // means a via and 4 a plated hole; a record with neither is unplated, whereas no record at all
  // gives the neutral "Add New Hole". Record type 45 names a body outline even with the keepout
  // state set.
  const Case cases[] = {
      {Mode_AddNewTrack, kEditorPcb, 1, 0, 0, "Add New Track"},
      {Mode_AddNewTrack, kEditorSchematic, 1, 0, 0, "Add New Line"},
      {Mode_ContinueTrack, kEditorPcb, 1, kStateThermalBreak, 0, "Add New Thermal Break"},
      {Mode_AddNewTrack, kEditorPcb, 1, kStateLinkedCut, 0, "Add New Linked Cut"},
      {Mode_AddNewPolygon, kEditorPcb, 4, 0, 0, "Add New Polygon"},
      {Mode_AddNewPolygon, kEditorPcb, 4, kStatePlaneCutout, 0, "Add New Poly Cut"},
      {Mode_AddNewPolygon, kEditorPcb, 4, kStatePlane, 0, "Add New Poly Plane"},
      {Mode_AddNewPolygon, kEditorPcb, 42, kStateKeepout, 0, "Add New Via Keepout Polygon"},
      {Mode_AddNewPolygon, kEditorPcb, 45, kStateKeepout, 0, "Add New Component Body Outline"},
      {Mode_AddNewVia, kEditorPcb, 7, 0, 8, "Add New Via"},
      {Mode_AddNewViaB, kEditorPcb, 7, 0, 4, "Add New Plated Through Hole"},
      {Mode_AddNewVia, kEditorPcb, 7, 0, 0, "Add New Unplated Hole"},
      {Mode_AddNewVia, kEditorPcb, 0, 0, 0, "Add New Hole"},
      {Mode_JoinTrack, kEditorPcb, 0, 0, 0, "Join Track"},
      {Mode_BreakTrack, kEditorSchematic, 0, 0, 0, "Break Line"},
      {Mode_SetPrintZone, kEditorPcb, 0, 0, 0, "Set starting position for print zone"},
      {Mode_ZoomIn, kEditorPcb, 0, 0, 0, "Zoom In"},
      {Mode_Idle, kEditorPcb, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    block.EditMode = c.mode;
    block.editorKind = c.kind;
    block.PendingRecord = nullptr;
    // One record is reused for the rows, so it is cleared first; otherwise the state or hole flags
    // of an earlier row could leak into a later text.
    if (c.recordType) {
      *pending = EntityRecord{};
      pending->header.recordType = c.recordType;
      pending->header.state = c.state;
      pending->as<HolePayload>().hole.flags = c.holeFlags;
      block.PendingRecord = pending.get();
    }
    EXPECT_EQ(Mode(), c.expected) << int{c.mode};
  }
  block.PendingRecord = nullptr;
  block.editorKind = kEditorPcb;

  // Edit Selection by the grabbed part, the assist and the record count.
  block.EditMode = Mode_EditSelection;
  Select({Item(1)});
  const std::pair<std::uint16_t, const char*> grabbed[] = {
      {0, "Edit Selection - Move Mode"}, {3, "Edit Selection - Edit Radius Mode"},
      {7, "EditSelection - Fixed"},      {15, "EditSelection - Edit Dimensioner Text"},
      {11, "EditSelection - Edit Net Name Locator"}, {1, "Edit Selection (45 Degree Assist)"}};
  // Gives the locator kind for grabbed part 11, and kind 3 is what puts "Net Name" in that text.
  StatusSources.grabbedLocatorKind = [](const SelectionInfo*) { return 3; };
  // Stays at 2 through the loop, yet only part 1 mentions the 45 degree assist: the other parts
  // have texts of their own that ignore it.
  block.SubMode = 2;
  for (const auto& [part, text] : grabbed) {
    records[0].grabbedPart = part;
    EXPECT_EQ(Mode(), text);
  }
  Select({Item(1), Item(1)});
  EXPECT_EQ(Mode(), "Edit Selection - Move Mode");
  records.back().grabbedPart = 4;  // the newest record heads the list
  block.SubMode = 1;
  EXPECT_EQ(Mode(), "Edit Selection (90 Degree Assist)");

  block.EditMode = Mode_AddNewLocator;
  block.InsertLocatorKind = 17;
  EXPECT_EQ(Mode(), "Add New Display Global Net Locator");
  block.EditMode = Mode_PositionLocator;
  block.InsertLocatorKind = 4;
  EXPECT_EQ(Mode(), "Position Pin Name Locator");

  DisplayUnitsCode = 0;
  block.EditMode = Mode_Measure;
  // The fields are the x and y differences, the distance and the angle in radians. The distance of
  // 2 inches deliberately does not match the differences, which shows that it is taken as given
  // and not worked out again; pi / 4 is shown as 45 degrees.
  StatusSources.readMeasurement = [](StatusMeasurement* m) {
    *m = {36576000, -18288, 36576000 * 2, 3.14159265358979 / 4};
    return 1;
  };
  EXPECT_EQ(Mode(), "Distance - 2.0000 Inch, Angle - 45.00 degrees");
  // In measure mode the selection text carries the differences instead, and y keeps its sign here,
  // unlike the cursor position.
  EXPECT_EQ(Selection(), "Difference : x - 1.0000 Inch, y - -0.0005 Inch");
  block.EditMode = Mode_SetPrintZone;
  block.DragFlags = kDragPrintZone;
  // The zone runs backwards in x, from one inch to zero, and forwards in y, and both sizes must
  // still come out positive.
  block.PrintZone = {36576000, 0, 0, 18288000};
  EXPECT_EQ(Mode(), "Set print zone (1.0000 Inch, 0.5000 Inch)");
  block.EditMode = Mode_RadiusCorner;
  // The radius is already in display units and the flag names the unit, so 0.25 is shown in
  // millimetres even though DisplayUnitsCode now selects inches.
  StatusSources.readCornerRadius = [](double* r, int* metric) {
    *r = 0.25;
    *metric = 1;
    return 1;
  };
  EXPECT_EQ(Mode(), "Radius Corner (0.25 mm)");
  block.ShowOnlyHighlighted = 1;
  EXPECT_EQ(Mode(), "Radius Corner (0.25 mm) (Viewing only highlighted)");
}

// With a track tool taken up and no track started yet (the tool armed, its
// first click to come) the status bar shows the width the track will get
// beside its layer; no other tool, and no other editor, shows anything.
TEST_F(StatusBarTest, AnArmedTrackToolShowsTheWidthOfItsTrack) {
  // 146304 / 36576 is 4 thou, shown doubled as 8 Thou; the Power entry is 10 thou and shows as 20.
  // The default index, not the order of entry, decides which one an armed tool uses.
  AddSize(SizeKind_Lines, "", 146304, 0, 0);  // a half width of 4 thou
  AddSize(SizeKind_Lines, "Power", 365760, 0, 0);
  (*sizes)[SizeKind_Lines].defaultIndex = 1;
  block.EditMode = Mode_StartInsert;
  struct Case {
    std::uint32_t kind;
    std::uint8_t insertType;
    const char* expected;
  };
  const Case cases[] = {
      {kEditorPcb, 1, "Track Power (20 Thou)"},
      {kEditorPcb, 2, "Arced Track Power (20 Thou)"},
      {kEditorPcb, 3, ""},  // a circle
      {kEditorPcb, 7, ""},  // a via
      {kEditorPcbSymbol, 1, ""},
      {kEditorSchematic, 1, ""},
  };
  for (const Case& c : cases) {
    block.editorKind = c.kind;
    block.InsertType = c.insertType;
    EXPECT_EQ(Selection(), c.expected) << c.kind << " / " << int{c.insertType};
  }
  // The last row left a schematic editor behind, which shows no width, so the board editor and
  // track type are set again before the bar is updated.
  block.editorKind = kEditorPcb;
  block.InsertType = 1;
  (*sizes)[SizeKind_Lines].defaultIndex = 0;
  SetStatusBarLayout(kEditorPcb);
  UpdateStatusBar(nullptr);
  EXPECT_EQ(Part(2), "Track 8 Thou") << "the current width, shown as the track being drawn shows it";
  // Taking the tool up shows it at once, before any mouse move.
  block.EditMode = Mode_Idle;
  UpdateStatusBar(nullptr);
  // Proves the part is empty first, so that the text read after arming can only have been put
  // there by ArmInsertTool itself; no update is called in between.
  ASSERT_EQ(Part(2), "");
  ASSERT_TRUE(ArmInsertTool(251));
  EXPECT_EQ(Part(2), "Track 8 Thou");
  block.EditMode = Mode_Idle;
  EXPECT_EQ(Selection(), "") << "no tool taken up";
  block.EditMode = Mode_StartInsert;
  block.sizeTable = nullptr;
  EXPECT_EQ(Selection(), "") << "a window without sizes has no width to show";
}

// With no record selected, the selection text describes what is about to be placed: the pending
// record's size, the pending text's size or a new pin.
TEST_F(StatusBarTest, PendingItemsAndTextSizes) {
  AddSize(SizeKind_Holes, "Drill", 720000, 0, 2);
  AddSize(SizeKind_Fonts, "", 12, 0, kSizeUnitNone);
  auto pending = NewEntityRecord();
  pending->header.recordType = 7;
  pending->head().sizeFlags = kSizeByIndex;
  block.PendingRecord = pending.get();
  block.EditMode = Mode_AddNewVia;
  EXPECT_EQ(Selection(), "Hole Drill (1 mm)");
  // The pending record still refers to the table, so the change of text shows that an imported
  // size takes precedence. 720000 is half a millimetre, hence the 1 mm above.
  StatusSources.pendingImportedSize = [](const CurrentWindowData&) { return 1; };
  EXPECT_EQ(Selection(), "Hole (Imported Size)");
  block.PendingRecord = nullptr;

  block.EditMode = Mode_PlaceDesignator;
  // Static so that the captureless hook can read it; the loop changes it before each call.
  static StatusTextSize size;
  StatusSources.readPendingTextSize = [](const CurrentWindowData&, StatusTextSize* out) {
    *out = size;
    return 1;
  };
  const std::pair<StatusTextSize, const char*> sizes[] = {
      {{StatusTextSizeKind::Custom, 0, 0}, "Custom Size"},
      {{StatusTextSizeKind::ImportedDesignator, 9, 0}, "Imported designator size - 9 points."},
      {{StatusTextSizeKind::ImportedText, 11, 0}, "Imported text size - 11 points."},
      {{StatusTextSizeKind::UserDefined, 0, 0}, "User Defined Size"},
      {{StatusTextSizeKind::Table, 0, 0}, "Text 12"},
  };
  for (const auto& [s, text] : sizes) {
    size = s;
    EXPECT_EQ(Selection(), text);
  }
  block.EditMode = Mode_NewPin;
  EXPECT_EQ(Selection(), "1 Pin Selected");
}

}  // namespace
