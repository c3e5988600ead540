// The built-in commands: what registration makes of them, and their handlers
// through the owners' recording fakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/builtin_commands.h"
#include "app/command_table.h"
#include "app/configuration_options.h"
#include "app/frame_menus.h"
#include "app/core_utilities.h"
#include "app/settings_block.h"
#include "app/start_values.h"
#include "draw/display_list.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/grid_sets.h"
#include "objects/size_text.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "scripting/script_list.h"
#include "store/tower.h"
#include "tests/app/pending_fakes.h"
#include "tests/support/test_paths.h"

namespace {

std::vector<std::string> g_messages;  // "frame|window message wParam"

// Both windows of the fixture use this procedure, and the handle tells them apart. Only commands
// and wheel turns are noted, with the whole wParam, so the high word counts in the comparison.
LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND || m == WM_MOUSEWHEEL)
    g_messages.push_back(std::string(h == FrameWindow ? "frame " : "window ") +
                         (m == WM_COMMAND ? "command " : "wheel ") + std::to_string(w));
  return DefWindowProc(h, m, w, l);
}

// Gives all records of a name, as one command may be registered once for each context and mode.
// The pointers lead into the live table and are meant for use before it is built again.
std::vector<const CommandRecord*> Records(const char* name) {
  std::vector<const CommandRecord*> out;
  for (std::uint32_t i = 0; i < LiveCommandTable.count; ++i)
    if (!std::strcmp(LiveCommandTable.records[i].name, name)) out.push_back(&LiveCommandTable.records[i]);
  return out;
}

// Sets up a frame window and an editing window that record what they are sent, and makes data_ the
// active window's data. Handlers are then run on it by name, or through the table after
// RegisterCommands.
class Builtin : public ::testing::Test {
 protected:
  void SetUp() override {
    g_messages.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = &RecordingProc;
    wc.lpszClassName = "Recording";
    RegisterClass(&wc);
    FrameWindow = CreateWindowEx(0, "Recording", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                 nullptr);
    window_ = CreateWindowEx(0, "Recording", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                             nullptr);
    ActiveWindowData = &data_;
    DirectoryBuffer(ConfigurationFolder)[0] = 0;  // no bindings file
  }
  void TearDown() override {
    // data_ is part of the fixture and goes with it, so the global pointer must not outlive the
    // test.
    ActiveWindowData = nullptr;
    DestroyWindow(window_);
    DestroyWindow(FrameWindow);
    FrameWindow = nullptr;
    FreeScriptList();
  }
  // Calls the handler straight away, without the command table or a key, so RegisterCommands is
  // not needed first. The kind and mode it sets stay in data_ afterwards, where a handler may
  // change them.
  std::uint32_t Run(const char* name, std::uint32_t kind, std::uint32_t mode, std::uint32_t parameter = 0) {
    data_.editorKind = kind;
    data_.EditMode = static_cast<std::uint8_t>(mode);
    BuiltinHandler handler = FindBuiltinCommandHandler(name);
    EXPECT_NE(handler, nullptr) << name;
    // 99 is none of the results the tests expect, so an unknown name also fails the caller's
    // comparison and does not crash.
    return handler ? handler(window_, nullptr, nullptr, parameter) : 99;
  }
  HWND window_ = nullptr;
  CurrentWindowData data_{};
};

TEST_F(Builtin, RegistrationGroupsKindsModesAndKeys) {
  RegisterCommands();
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < LiveCommandTable.count; ++i) names.push_back(LiveCommandTable.records[i].name);
  std::sort(names.begin(), names.end());
  // unique drops only equal neighbours, so the names must be sorted first. What is counted is
  // names, not records.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  EXPECT_EQ(names.size(), 215u);

  // Mask 55: context bits 1, 2, 4, 16 and 32.
  auto arc = Records("insert.arc.centre");
  ASSERT_EQ(arc.size(), 5u);
  std::uint32_t bits = 0;
  for (const CommandRecord* r : arc) {
    // Five records whose bits add up to 55 fit one record for each of the five contexts, all
    // carrying the same full mask.
    bits |= r->contextBit;
    EXPECT_EQ(r->kindMask, 55u);
  }
  EXPECT_EQ(bits, 55u);

  // One registration per mode group: insert.via idle, 104 and 1.
  std::vector<std::int32_t> viaModes;
  for (const CommandRecord* r : Records("insert.via")) {
    viaModes.push_back(r->toolMode);
    EXPECT_STREQ(r->keyText, "V");
  }
  // Sorted so that the test does not depend on the order in which the modes were registered.
  std::sort(viaModes.begin(), viaModes.end());
  EXPECT_EQ(viaModes, (std::vector<std::int32_t>{0, 1, 104}));
  auto attributes = Records("edit.editsymbolattributes");
  ASSERT_EQ(attributes.size(), 3u);  // schematic in 39; PCB and schematic idle

  auto datum = Records("tools.gotodatum");
  ASSERT_EQ(datum.size(), 1u);
  EXPECT_EQ(datum[0]->contextBit, 1u);
  // The two names share one handler, and only the parameter, 1 or 0, tells it which of them was
  // asked for.
  EXPECT_EQ(Records("tools.dalvery")[0]->userParameter, 1u);
  EXPECT_EQ(Records("tools.modifydatasheet")[0]->userParameter, 0u);
  EXPECT_EQ(Records("tools.modifydatasheet")[0]->handler, Records("tools.dalvery")[0]->handler);

  for (int level = 1; level <= 10; ++level) {
    auto zoom = Records(("tools.zoomlevel." + std::to_string(level)).c_str());
    ASSERT_EQ(zoom.size(), 6u) << level;
    // The parameter runs from 0x30 for level 1 to 0x39 for level 10, while the key is the digit
    // itself: level 1 is on 0x31 and level 10 on 0x30, the "0" key.
    EXPECT_EQ(zoom[0]->userParameter, static_cast<std::uint32_t>(0x30 + level - 1));
    EXPECT_EQ(zoom[0]->keyCodes[0], level == 10 ? 0x30 : 0x30 + level);
    EXPECT_EQ(zoom[0]->toolMode, kToolModeAny);
    EXPECT_EQ(std::string(zoom[0]->caption), "Zoom To Level " + std::to_string(level));
  }
  EXPECT_STREQ(GetCommandKeyText(32, 2257), "Ctrl+C");
  // The same key text belongs to two command numbers in context 1.
  EXPECT_STREQ(GetCommandKeyText(1, 2432), "V");
  EXPECT_STREQ(GetCommandKeyText(1, 457), "V");
}

TEST_F(Builtin, ScriptsBecomeCommands) {
  const std::string install = pl3test::MakeTempDir("install");
  const std::string pcb = install + "/Scripts/pcb";
  const std::string sch = install + "/Scripts/schematic";
  std::filesystem::create_directories(pcb + "/sub folder");
  std::filesystem::create_directories(sch);
  pl3test::WriteFileBytes(pcb + "/my test", "");
  pl3test::WriteFileBytes(sch + "/bom.lua", "");
  SettingsBlock block{};
  // The block borrows the characters of install, which therefore has to live until the list is
  // built. Settings is set back to null before the local block goes away.
  block.InstallPath = const_cast<char*>(install.c_str());
  Settings = &block;
  BuildScriptList();
  Settings = nullptr;
  ASSERT_EQ(ScriptEntryCount, 2u);  // the sub-folder is not a script
  // The schematic script comes first, so entry 1 below is the PCB one.
  EXPECT_EQ(ScriptEntries[0].editor, 2u);
  EXPECT_STREQ(ScriptEntries[1].fileName, "my test");
  // The stored path uses backslashes below the install folder, although the files were made with
  // forward slashes.
  EXPECT_EQ(std::string(ScriptEntries[1].path), install + "\\Scripts\\pcb\\my test");

  // Has to follow BuildScriptList, since the script commands are made from its entries.
  RegisterCommands();
  // The space in "my test" becomes an underscore in the command name, while the caption keeps it.
  // The dot of "bom.lua" stays as it is.
  auto mine = Records("script.run.PCB.my_test");
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_STREQ(mine[0]->caption, "Run PCB Script \"my test\"");
  EXPECT_EQ(mine[0]->contextBit, 1u);
  EXPECT_EQ(mine[0]->toolMode, kToolModeIdle);
  auto bom = Records("script.run.Schematic.bom.lua");
  ASSERT_EQ(bom.size(), 1u);
  EXPECT_EQ(bom[0]->contextBit, 32u);
  // The record's parameter is handed back to the handler, which finds its script by it: the
  // recorded path must be that of entry 1.
  EXPECT_EQ(mine[0]->handler(window_, nullptr, nullptr, mine[0]->userParameter), 1u);
  EXPECT_EQ(pendingfakes::Recorded().scriptsRun, (std::vector<std::string>{ScriptEntries[1].path}));
}

// A folder that does not exist counts as an empty one, and the count is 0 afterwards.
TEST_F(Builtin, MissingScriptFolderGivesNoScripts) {
  SettingsBlock block{};
  block.InstallPath = const_cast<char*>("/no/such/folder");
  Settings = &block;
  BuildScriptList();
  Settings = nullptr;
  EXPECT_EQ(ScriptEntryCount, 0u);
}

// Every road of every handler that hands work on by name finds its row:
// no command can fall through to a catch-all.
TEST_F(Builtin, EveryHandlerStepHasItsRow) { EXPECT_EQ(CommandStepsWithoutRow(), std::vector<std::string>{}); }

// One call of a handler and all it may leave behind. The result and the messages are separate
// checks, as a handler can send a command and still return 0.
struct HandlerCase {
  const char* name;
  std::uint32_t kind;
  std::uint32_t mode;
  std::uint32_t result;
  std::vector<std::string> messages;  // sent, in order
  int cancels;                        // CancelCurrentOperation calls
  const char* box;                    // "caption: text" of a shown box, or ""
};

// What the handlers decide before any owner acts: the kinds and modes they
// serve, the menu commands they resend and the refusals they show, on a
// window that holds nothing.
TEST_F(Builtin, HandlersServeTheirKindsResendAndRefuse) {
  // The numbers are whole wParams: 65536 is a wheel turn of 1 in the high word, and 67555 is
  // command 2019 with 1 in the high word, as an accelerator sends it. Some names come more than
  // once to show that the kind decides: edit.setlargestwidth sends 2028 for kind 8 and 2318 for
  // kind 32.
  const HandlerCase cases[] = {
      {"tools.zoomin", 256, 0, 0, {"window wheel 65536"}, 0, ""},
      {"tools.zoomout", 256, 0, 0, {"window wheel 0"}, 0, ""},
      {"tools.dolinkaction", 32, 0, 1, {}, 0, ""},
      {"tools.dolinkaction", 4, 0, 0, {}, 0, ""},
      {"insert.namedioport", 1, 0, 0, {}, 0, ""},
      {"edit.mirror", 16, 39, 0, {}, 0, ""},
      {"edit.mirror", 32, 39, 0, {}, 0, ""},  // no schematic symbol selected
      {"edit.flipdirection", 32, 5, 0, {"frame command 297"}, 0, ""},
      {"edit.flipdirection", 1, 5, 1, {"frame command 297"}, 0, ""},
      {"edit.flipdirection", 1, 39, 1, {}, 0, ""},  // no one item with a direction
      {"edit.acceptpolygonpoint", 1, 13, 0, {}, 0, ""},  // no polygon in hand
      {"edit.acceptpolygon", 1, 13, 0, {}, 0, ""},
      {"edit.cancel", 1, 13, 1, {}, 1, ""},
      {"edit.cancel", 256, 13, 1, {}, 1, ""},
      {"edit.cyclelineassist", 1, 104, 1, {"frame command 295"}, 0, ""},
      {"edit.cyclelineassist", 1, 83, 0, {}, 0, ""},
      {"tools.fixallplanes", 1, 0, 1, {"frame command 67555"}, 0, ""},
      {"tools.fixallplanes", 32, 0, 0, {}, 0, ""},
      {"tools.selectgrid", 2, 0, 1, {"frame command 298"}, 0, ""},
      {"tools.save", 64, 7, 1, {"window command 286"}, 0, ""},
      {"edit.setlargestwidth", 8, 7, 1, {"frame command 2028"}, 0, ""},
      {"edit.setlargestwidth", 32, 7, 1, {"frame command 2318"}, 0, ""},
      {"tools.increasewidth", 16, 7, 1, {"frame command 2315"}, 0, ""},
      {"tools.gotonextdrcerror", 2, 0, 1, {"frame command 2405"}, 0, ""},
      {"tools.toggleplanes", 1, 0, 1, {"window command 2022"}, 1, ""},
      {"tools.performdrc", 1, 0, 1, {"window command 441"}, 0, ""},
      {"tools.gotoorigin", 2, 7, 1, {"frame command 266"}, 0, ""},
      {"tools.togglecursor", 1, 0, 1, {"frame command 2016"}, 0, ""},
      {"tools.gotofirstpage", 32, 0, 1, {"window command 4002"}, 0, ""},
      {"edit.loadnewshape", 8, 0, 0, {}, 0, ""},
      {"tools.increasewidth", 8, 7, 0, {}, 0, ""},  // nothing with a width in hand
      {"edit.string", 1, 39, 0, {}, 0, ""},
      {"edit.designator", 1, 39, 0, {}, 0, ""},
      {"edit.setcentroidangle", 4, 7, 0, {}, 0, ""},
      {"edit.insert", 1, 7, 0, {}, 0, ""},
      {"edit.insert", 1, 39, 1, {"frame command 429"}, 0, ""},
      {"tools.findsymbol", 1, 0, 1, {}, 0, "Find Symbol: No symbols have been placed"},
      {"tools.runsimulation", 32, 0, 1, {}, 0, "Pelmora3: You must configure spice before running a simulation."},
      {"edit.incrementpadname", 4, 32, 1, {}, 0, ""},  // no pad being named
      {"tools.dalvery", 4, 0, 0, {}, 0, ""},
      {"insert.line", 8, 0, 0, {}, 0, ""},
  };
  for (const HandlerCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.kind) + " mode " + std::to_string(c.mode));
    // The cases share one fixture, so each recorder is emptied first; otherwise the messages and
    // boxes of the case before would be counted again.
    pendingfakes::Recorded().operations.clear();
    g_messages.clear();
    pl3::ClearResponderRecords();
    EXPECT_EQ(Run(c.name, c.kind, c.mode), c.result);
    EXPECT_EQ(g_messages, c.messages);
    const auto& cancels = pendingfakes::Recorded().operations;
    // Only cancels are counted here. Other recorded operations do not fail the case.
    EXPECT_EQ(std::count(cancels.begin(), cancels.end(), "CancelCurrentOperation"), c.cancels);
    EXPECT_EQ(ViewDCCount, 0u);  // every view context taken is given back
    const auto& boxes = pl3::ResponderRecords();
    // An empty text in the table means that no box at all may appear.
    if (*c.box) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption + ": " + boxes[0].text, c.box);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
}

TEST_F(Builtin, NetEditingOffBeepsOnceAndStartsNoTool) {
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(Run("tools.removenetnode", 1, 0), 1u);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  // Run set the mode to 0 before the call, so a 0 here means that the handler did not switch to a
  // tool.
  EXPECT_EQ(data_.EditMode, 0);
}

// The pad-name steps of a PCB symbol: the suffix counts on, and a name that
// cannot step is refused with its notice.
TEST_F(Builtin, PadNameStepsAndRefusals) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;
    const char* box;
  };
  // The digits at the end are counted as a number, so the name may change length: "R9" becomes
  // "R10" and "A10" becomes "A9". "Z" has no number to step and "P0" cannot go below 0, so both
  // stay and a warning is shown.
  const Case cases[] = {
      {"edit.incrementpadname", "R9", "R10", ""},
      {"edit.decrementpadname", "A10", "A9", ""},
      {"edit.incrementpadname", "Z", "Z", "Warning: Can't increment pad name"},
      {"edit.decrementpadname", "P0", "P0", "Warning: Can't decrement pad name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.before);
    pl3::ClearResponderRecords();
    // The name must be on the heap because the handler may put another string in its place, and
    // whichever is there at the end is freed below.
    data_.PadNameText = strdup(c.before);
    EXPECT_EQ(Run(c.name, 4, 42), 1u);
    EXPECT_STREQ(data_.PadNameText, c.after);
    const auto& boxes = pl3::ResponderRecords();
    ASSERT_EQ(boxes.size(), *c.box ? 1u : 0u);
    if (*c.box) { EXPECT_EQ(boxes[0].caption + ": " + boxes[0].text, c.box); }
    std::free(data_.PadNameText);
    // Keeps data_ from holding a freed pointer in the next round and in TearDown.
    data_.PadNameText = nullptr;
  }
}

// The commands whose owners are built do their work here, not through the
// pending owners.
TEST_F(Builtin, StandardAndIndexedSizesAreDoneByTheirOwners) {
  Tower* design = NewTower(0);
  LastLevel(design).typeCode = 25;
  InsertAtLastLevel(design, 0);
  LocatorPayload locator{};
  locator.kind = 4;  // a pin name
  Tower* t = InsertEntity(design, sizeof locator, Type_AttributeLocator, &locator);
  // Points at the record inside the design, so it stays readable after its tower is released and
  // shows what the commands change.
  const auto* placed = reinterpret_cast<const LocatorPayload*>(TowerPayload(t));
  ReleaseTower(&t);
  LinePayload track{};
  track.head.sizeFlags = kSizeCustom;
  // The same width as the second line size below, 0.2 mm, which is why the conversion must end at
  // index 1.
  track.width = 144000;
  t = InsertEntity(design, sizeof track, Type_Track, &track);
  const auto* line = reinterpret_cast<const LinePayload*>(TowerPayload(t));
  ReleaseTower(&t);
  const char sizes[] = "[Lines]\r\n\"0.1\" \"mm\" \"\" \"Y\" \"\"\r\n\"0.2\" \"mm\" \"\" \"Y\" \"\"\r\n";
  // The length leaves out the closing null of the array. release() hands the table over as a plain
  // pointer, so the test has to free it with FreeSizeTable.
  data_.sizeTable = ParseSizeText(sizes, sizeof sizes - 1).release();
  data_.design = design;
  EXPECT_EQ(Run("tools.settocorvanestandard", 16, 0), 1u);
  EXPECT_EQ(placed->head.sizeFlags & kSizeByIndex, kSizeByIndex);
  ASSERT_EQ((*data_.sizeTable)[SizeKind_Fonts].count(), 1u);  // the pin name size was added
  EXPECT_STREQ((*data_.sizeTable)[SizeKind_Fonts].entries[0].name, "Standard Corvane Pin Name Size");
  EXPECT_EQ(Run("tools.convertindexedsizes", 1, 0), 1u);
  // Compared as a whole and not by one bit: the custom flag the track started with must be gone.
  EXPECT_EQ(line->head.sizeFlags, kSizeByIndex);
  EXPECT_EQ(line->head.sizeIndex, 1u);
  FreeDisplayList(static_cast<DisplayList*>(data_.Display));  // rebuilt for the board
  data_.Display = nullptr;
  // The window data lets go of the design before the design itself is released.
  data_.design = nullptr;
  data_.sizeTable = FreeSizeTable(data_.sizeTable);
  ReleaseTower(&design);
}

// An active PCB window over an empty board, for the commands the editing
// engine does itself.
class BuiltinOnBoard : public Builtin {
 protected:
  void SetUp() override {
    // The base goes first because it creates the window and makes data_ active; TearDown runs the
    // other way round and calls the base last.
    Builtin::SetUp();
    design_ = NewTower(0);
    LastLevel(design_).typeCode = Type_PCB;
    InsertAtLastLevel(design_, 0);
    data_.design = design_;
    data_.Window = window_;
    data_.Zoom = 1000;
  }
  void TearDown() override {
    // Deleting null does nothing, so this also suits tests that left no pending record.
    delete data_.PendingRecord;
    data_.PendingRecord = nullptr;
    std::free(data_.Grids);  // made on the first snap
    data_.Grids = nullptr;
    data_.sizeTable = nullptr;
    data_.design = nullptr;
    // The board is deleted while the tower still leads to it, and only then is the tower released.
    DeleteEntity(design_);
    ReleaseTower(&design_);
    Builtin::TearDown();
  }
  Tower* design_ = nullptr;
};

// The arrow keys step the cursor through the editing engine, not the
// pending owners.
TEST_F(BuiltinOnBoard, ArrowKeysMoveTheCursor) {
  const pl3::Point start{999'360'000, 999'360'000};  // on the default 1 mm grid
  struct Case {
    const char* name;
    bool horizontal;
    // The y axis grows downwards, so up is -1 and down is 1.
    int sign;
  };
  for (const Case& c : {Case{"tools.movecursorleft", true, -1}, Case{"tools.movecursorright", true, 1},
                        Case{"tools.movecursorup", false, -1}, Case{"tools.movecursordown", false, 1}}) {
    // Each direction starts from the same point, so the steps do not add up.
    data_.Cursor = start;
    EXPECT_EQ(Run(c.name, 1, 0), 1u) << c.name;
    // Widened to 64 bits before subtracting, so the difference cannot overflow.
    const std::int64_t moved = c.horizontal ? std::int64_t{data_.Cursor.x} - start.x
                                            : std::int64_t{data_.Cursor.y} - start.y;
    const std::int64_t still = c.horizontal ? data_.Cursor.y - start.y : data_.Cursor.x - start.x;
    // Checks the direction and leaves the step length open: a move to the left gives a negative
    // difference, and times -1 that is above 0.
    EXPECT_GT(moved * c.sign, 0) << c.name;
    EXPECT_EQ(still, 0) << c.name;
  }
  EXPECT_TRUE(pendingfakes::Recorded().operations.empty());
}

// The zoom keys work about the cursor: a digit takes its level (0 is level
// 10), Z halves the units per pixel and U doubles them.
TEST_F(BuiltinOnBoard, ZoomKeysSetTheZoomAboutTheCursor) {
  // The digits are looked up by key in the live table, which must be filled first; the two
  // commands further down are run by name.
  RegisterCommands();
  data_.editorKind = 1;
  data_.Cursor = {999'360'000, 999'360'000};
  const std::uint16_t zero = '0', three = '3';
  EXPECT_EQ(RunMatchingCommand(KeyLookup{1, 0, 1, &three}, window_, &data_, &data_), 1u);
  // The two levels checked fit 1000 doubled once per level: level 3 gives 1000 x 8 = 8000, and
  // level 10 gives 1000 x 1024 = 1'024'000.
  EXPECT_EQ(data_.Zoom, 8000u);
  // The lookup is made for mode 39 this time, to show that the digits are not bound to the idle
  // mode.
  EXPECT_EQ(RunMatchingCommand(KeyLookup{1, 39, 1, &zero}, window_, &data_, &data_), 1u);
  EXPECT_EQ(data_.Zoom, 1'024'000u);
  EXPECT_EQ(Run("tools.zoomin", 1, 0), 1u);
  EXPECT_EQ(data_.Zoom, 512'000u);
  EXPECT_EQ(Run("tools.zoomout", 1, 7), 1u);
  EXPECT_EQ(data_.Zoom, 1'024'000u);
}

// The view toggles of the built-in commands change their word and nothing else.
TEST_F(BuiltinOnBoard, ViewTogglesFlipTheirWord) {
  struct Case {
    const char* name;
    // A function and not a stored value, because the word has to be read again after each press.
    std::function<std::uint32_t()> word;
  };
  const Case cases[] = {
      {"tools.togglecursorlockx", [this] { return std::uint32_t{data_.AxisLock}; }},
      {"tools.togglelinechevrons", [this] { return data_.ChevronDisplay; }},
      {"tools.showonlyhighlighted", [this] { return data_.ShowOnlyHighlighted; }},
      {"tools.togglebodyoutlines", [this] { return data_.PaintOptions.BodyOutlines; }},
      {"tools.toggleplacementoutlines", [this] { return data_.PaintOptions.PlacementOutlines; }},
      {"tools.togglegrid", [this] { return std::uint32_t{WindowGridSet(data_)->flags}; }},
      {"tools.togglerubberbanding", [] { return static_cast<std::uint32_t>(RubberbandMode); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t before = c.word();
    EXPECT_EQ(Run(c.name, 1, 0), 1u);
    const std::uint32_t after = c.word();
    EXPECT_NE(after, before);
    EXPECT_EQ(Run(c.name, 1, 0), 1u);
    EXPECT_EQ(c.word(), before) << "a second press gives the word back";
  }
  // The units change family: imperial (4) and metric (5) in turn.
  DisplayUnitsCode = 2;
  // It starts from 2, which is neither of the two codes: the first press gives 4, and from there
  // they take turns.
  for (std::uint32_t expected : {4u, 5u, 4u}) {
    EXPECT_EQ(Run("tools.togglestatusunits", 1, 0), 1u);
    EXPECT_EQ(DisplayUnitsCode, expected);
  }
  // The two mouse locks take turns.
  data_.AxisLock = 0;
  Run("tools.togglecursorlockx", 1, 0);
  // The second lock replaces the first: the word ends as 2 alone, with nothing left of the value
  // the x lock put there.
  Run("tools.togglecursorlocky", 1, 0);
  EXPECT_EQ(data_.AxisLock, 2);
}

// V while a track is being added asks the frame's Insert Via (2432), which
// puts the via at the track's free end, instead of starting the via tool.
TEST_F(BuiltinOnBoard, ViaKeyWhileRoutingIsTheFramesInsertVia) {
  EXPECT_EQ(Run("insert.via", 1, 104), 1u);
  // The whole list is compared, so the command must be sent once and nothing else with it.
  EXPECT_EQ(g_messages, std::vector<std::string>{"frame command 2432"});
  EXPECT_TRUE(pendingfakes::Recorded().operations.empty());
}

}  // namespace
