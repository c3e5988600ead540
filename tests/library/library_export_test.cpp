// Library items made from a design: the seeded size texts, the export of a
// board's symbols into a library (read back by another process, stopped by
// Cancel, refused by a read-only library or a project), and "edit.export"
// opening the symbols behind a board's selection, the pad stack behind a PCB
// symbol's pad and the shape a pad stack places in their editors, from
// which they are saved into a library and open again as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "edit/edit_modes.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "edit/saved_state.h"
#include "library/library_export.h"
#include "objects/layer_sets.h"
#include "objects/layer_table.h"
#include "library/library_export_handlers.h"
#include "library/library_window.h"
#include "library/pad_stack_window.h"
#include "library/shape_window.h"
#include "app/frame_operation_seams.h"
#include "app/library_window_seams.h"
#include "store/filing_seams.h"
#include "objects/placed_item_records.h"
#include "objects/size_table.h"
#include "objects/size_text.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/netfs_format.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/library/library_frame.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {

Tower* MakeTopLevel(std::uint16_t code) {
  Tower* t = NewTower(0);
  LastLevel(t).typeCode = code;
  InsertAtLastLevel(t, 0);
  return t;
}

// The terminating zero is stored too, so the payload can be read back as a C string.
void PutText(const Tower* item, std::uint16_t code, const std::string& text) {
  Tower* t = InsertEntity(item, static_cast<std::uint32_t>(text.size() + 1), code, text.c_str());
  ReleaseTower(&t);
}

std::size_t CountChildren(const Tower* t, std::uint16_t code) {
  std::size_t n = 0;
  Tower* c = GetChildTower(t, code);
  while (c && FindNextEntity(c)) ++n;
  ReleaseTower(&c);
  return n;
}

// A file that cannot be opened reads as an empty string, as the iterators then meet at once.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(pl3::HostPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a process that has never seen the export finds in the library file:
// for each name, 1 when "\name?pcbsymbol\data" loads as a symbol definition
// of that name carrying its seeded sizes. The child's exit status is the
// count of those found.
int ItemsFoundByAnotherProcess(const std::string& library, const std::vector<std::string>& names) {
  // The child can report back only through its exit status, which suits the short name lists used
  // here: the status carries eight bits, so counts above 255 would wrap.
  const pid_t child = fork();
  if (child == 0) {
    const std::string bytes = ReadBytes(library);
    NetfsVolume volume = NetfsVolumeFromMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    std::string error;
    int found = 0;
    // A library that does not open leaves the count at 0, the same as one that holds none of the
    // names.
    if (NetfsOpenVolume(volume, &error)) {
      Tower* parent = MakeTopLevel(800);
      for (const std::string& name : names) {
        ByteBuffer content;
        // For DIP8 the path becomes "\DIP8?pcbsymbol\data": the name, the item type after the
        // question mark, then the data stream.
        if (NetfsReadFileContent(volume, "\\" + name + "?pcbsymbol\\data", content, &error) != NetfsResult::Ok)
          continue;
        Tower* item = ParseRecordStream(content.data(), content.size(), parent);
        if (item && TowerEntity(item)->typeCode == Type_SymbolDefinition &&
            DocumentText(item, kRecordFileName) == name) {
          // The seeded sizes sit in a group below the symbol, and exactly one size table is
          // required there for the item to count.
          Tower* windowData = OpenChildTower(item, Type_DontReloadGroup);
          if (windowData && CountChildren(windowData, Type_SizeTableRecord) == 1) ++found;
          ReleaseTower(&windowData);
        }
        ReleaseTower(&item);
      }
    }
    // _exit ends the child without running exit handlers or flushing inherited stream buffers, and
    // keeps it from returning into the test run as a second copy.
    _exit(found);
  }
  int status = 0;
  // A failed fork, a failed wait or a crashed child gives -1, which cannot be mistaken for a
  // count.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Other kinds of responder records are left out, so a test can expect no messages even when
// something else was recorded.
std::vector<std::string> MessageTexts() {
  std::vector<std::string> texts;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    if (r.kind == pl3::ResponderKind::MessageBox) texts.push_back(r.text);
  return texts;
}

// Designs listed in the vector are deleted in TearDown, before the program tower and the frame go.
// A test that adds one must not delete it as well.
class LibraryExportTest : public testing::Test {
 public:
  void SetUp() override {
    frame = librarytest::OpenLibraryFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(RegisterSymbolWindowClass(nullptr), 0);
    savedProgramTower = ProgramTower;
    if (!ProgramTower) ProgramTower = MakeTopLevel(800);
    dir = pl3test::MakeTempDir("library_export");
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    // Taken by reference because ReleaseTower is given the address of the stored handle itself.
    for (Tower*& t : designs) {
      DeleteEntity(t);
      ReleaseTower(&t);
    }
    if (ProgramTower != savedProgramTower) ReleaseTower(&ProgramTower);
    ProgramTower = savedProgramTower;
    librarytest::CloseLibraryFrame(frame);
  }

  // A board holding symbol definitions of these names, each with an outline.
  Tower* Board(const std::vector<std::string>& names) {
    Tower* board = MakeTopLevel(Type_PCB);
    for (const std::string& name : names) {
      Tower* definition = InsertEmptyEntity(board, Type_SymbolDefinition);
      PutText(definition, kRecordFileName, name);
      const std::int32_t origin[3] = {0, 0, 0};
      Tower* o = InsertEntity(definition, sizeof origin, Type_Origin, origin);
      ReleaseTower(&o);
      ReleaseTower(&definition);
    }
    // The fixture keeps ownership, and callers borrow the returned handle.
    designs.push_back(board);
    return board;
  }

  HWND frame = nullptr;
  Tower* savedProgramTower = nullptr;
  std::string dir;
  std::vector<Tower*> designs;
};

TEST(LibraryExportName, TakesTheLibraryExtensionWhenItLacksIt) {
  // The extension check ignores case and keeps the spelling chosen, so ".P3L" stays. A different
  // extension is kept and extended: "parts.lib" becomes "parts.lib.p3l".
  const struct {
    const char* chosen;
    const char* taken;
  } cases[] = {
      {"/tmp/parts", "/tmp/parts.p3l"},
      {"/tmp/parts.p3l", "/tmp/parts.p3l"},
      {"/tmp/parts.P3L", "/tmp/parts.P3L"},
      {"/tmp/parts.lib", "/tmp/parts.lib.p3l"},
      {"abc", "abc"},  // three characters or fewer stay as they are
  };
  for (const auto& c : cases) EXPECT_EQ(ExportLibraryName(c.chosen), c.taken) << c.chosen;
}

TEST_F(LibraryExportTest, SeededSizeTextsStartAsEachItemTypeHasThem) {
  // Each row gives the start of the text and the number of entries one size kind must have after
  // parsing, so both the wording and the parsed content are covered.
  const struct {
    std::uint16_t type;
    const char* start;
    std::uint32_t kind;
    std::uint32_t entries;  // in that kind's list
  } cases[] = {
      {kItemSchematicSymbol,
       "[Lines]\r\n\"0.200\"\t\t\t\t\"mm\"\t\"\"\t\"D\"\t\"Symbol Outline\"\r\n"
       "\"0.300\"\t\t\t\t\"mm\"\t\"\"\t\"Y\"\t\"\"\r\n",
       SizeKind_Circles, 30},
      {kItemShape, "[Lines]\r\n\"0.200\"\t\t\t\t\"mm\"\t\"\"\t\"D\"\t\"\"\r\n", SizeKind_Rectangles, 29},
      {kItemPadStack, "[Holes]\r\n\"0.200\"\t\t\t\t\"mm\"\t\"\"\t\"D\"\t\"\"\r\n\"0.300\"", SizeKind_Holes, 33},
      {kItemPcbSymbol, "[Lines]\r\n\"0.200\"\t\t\"mm\"\t\"\"\t\"D\"\t\"Symbol Outline\"\r\n", SizeKind_Lines, 12},
  };
  for (const auto& c : cases) {
    Tower* item = MakeTopLevel(c.type);
    Tower* windowData = SeedDefaultSizes(item);
    ASSERT_NE(windowData, nullptr);
    const auto* text = static_cast<const char*>(GetEntityData(windowData, Type_SizeTableRecord));
    ASSERT_NE(text, nullptr) << c.type;
    EXPECT_EQ(std::string(text).substr(0, std::strlen(c.start)), c.start) << c.type;
    // The seeded text is parsed back, which shows that what was stored is readable and not merely
    // equal to a constant.
    const std::unique_ptr<SizeTable> table = ParseSizeText(text, std::strlen(text));
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)[c.kind].count(), c.entries) << c.type;
    EXPECT_EQ(std::string(text), DefaultItemSizeText(c.type));
    ReleaseTower(&windowData);
    DeleteEntity(item);
    ReleaseTower(&item);
  }
  EXPECT_TRUE(MessageTexts().empty());

  // A type without a size text: told, and the record stays without text.
  Tower* board = MakeTopLevel(Type_PCB);
  Tower* windowData = SeedDefaultSizes(board);
  ASSERT_NE(windowData, nullptr);
  // The group is still returned for a type without sizes, so the caller has a handle to release
  // even though the message was shown.
  EXPECT_EQ(GetEntityData(windowData, Type_SizeTableRecord), nullptr);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Unable to save default sizes"});
  ReleaseTower(&windowData);
  DeleteEntity(board);
  ReleaseTower(&board);
}

// A seeded view state shows the kind's layers: an item kept with it opens
// with its pads and outlines drawn, not with every layer hidden.
TEST_F(LibraryExportTest, SeededViewStateShowsTheKindsLayers) {
  for (std::uint32_t kind : {kEditorPcbSymbol, kEditorSchematicSymbol, kEditorPadStack, kEditorShape}) {
    // The item is a shape for all kinds but the PCB symbol, since the view state is chosen by the
    // kind passed in and not by the item's own type.
    Tower* item = MakeTopLevel(kind == kEditorPcbSymbol ? kItemPcbSymbol : kItemShape);
    Tower* windowData = SeedDefaultSizes(item);
    SeedDefaultViewState(nullptr, windowData, kind);
    // The state is read into new window data, so the layers and zoom checked below come from the
    // record.
    CurrentWindowData opened(kind);
    ASSERT_EQ(ReadSavedState(windowData, opened), 1) << kind;
    LayerTable expected{};
    BuildDefaultLayerTable(expected, kind);
    // The whole table is compared byte by byte, hence the zero-initialised expected table: fields
    // the builder leaves alone have a known value on that side.
    EXPECT_EQ(std::memcmp(&opened.layerTable, &expected, sizeof expected), 0) << kind;
    if (kind == kEditorPcbSymbol) {
      EXPECT_NE(opened.layerTable.layers[Layer_Top].flags & kLayerVisible, 0u);
      EXPECT_NE(opened.layerTable.layers[Layer_TopSilkscreen].flags & kLayerVisible, 0u);
    }
    EXPECT_EQ(opened.Zoom, 16000);
    ReleaseTower(&windowData);
    DeleteEntity(item);
    ReleaseTower(&item);
  }
}

TEST_F(LibraryExportTest, ThreeSymbolsExportedIntoANewLibraryAreItemsThereForAnotherProcess) {
  const std::vector<std::string> names = {"DIP8", "SO14", "R0805"};
  Tower* board = Board(names);
  const std::string chosen = dir + "/parts";  // without its extension
  // The path is queued before the export starts, since the export asks for it and takes the answer
  // during the call.
  pl3::PushPathAnswer(chosen);
  EXPECT_EQ(ExportSymbolsToLibrary(board), 3);
  EXPECT_TRUE(MessageTexts().empty());
  // Nothing may be left under the name as typed: the library exists only with its extension added.
  EXPECT_FALSE(fs::exists(pl3::HostPath(chosen)));
  ASSERT_TRUE(fs::exists(pl3::HostPath(chosen + ".p3l")));
  EXPECT_EQ(ItemsFoundByAnotherProcess(chosen + ".p3l", names), 3);

  // The board's own definitions are as they were: no seeded record left,
  // their names in place, the progress dialog gone.
  Tower* definitions = GetChildTower(board, Type_SymbolDefinition);
  std::vector<std::string> left;
  while (FindNextEntity(definitions)) {
    // Sizes are seeded for the exported items, but the group holding them must not remain in the
    // board's own definitions.
    EXPECT_EQ(CountChildren(definitions, Type_DontReloadGroup), 0u);
    left.push_back(DocumentText(definitions, kRecordFileName));
  }
  ReleaseTower(&definitions);
  EXPECT_EQ(left.size(), 3u);
  EXPECT_EQ(FindWindowA(nullptr, "Exporting Symbols"), nullptr);
}

// A window of the test's own that presses Cancel in "Exporting Symbols"
// when the message posted to it comes round, as a user's click would once
// the export lets its messages run.
constexpr UINT kPressCancel = WM_USER + 77;
LRESULT CALLBACK CancellerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kPressCancel) return DefWindowProcA(window, message, wParam, lParam);
  // If no dialog is up when the message arrives, nothing is clicked.
  if (HWND dialog = FindWindowA(nullptr, "Exporting Symbols")) pl3::ClickDialogButton(dialog, IDCANCEL);
  return 0;
}

TEST_F(LibraryExportTest, CancelStopsAfterTheSymbolBeingWrittenAndKeepsIt) {
  const std::vector<std::string> names = {"A1", "B2", "C3", "D4"};
  Tower* board = Board(names);
  const std::string library = dir + "/cancelled.p3l";
  pl3::PushPathAnswer(library);
  WNDCLASSA wc{};
  wc.lpfnWndProc = &CancellerProc;
  wc.lpszClassName = "ExportCanceller";
  RegisterClassA(&wc);
  HWND canceller = CreateWindowExA(0, "ExportCanceller", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(canceller, nullptr);
  // Posted, not sent: a sent message would run right here, before the dialog exists. The posted
  // one waits in the queue until the export processes messages, which is after its dialog has
  // opened.
  PostMessageA(canceller, kPressCancel, 0, 0);
  // One of the four is written: Cancel takes effect between symbols, so the one in progress is
  // completed and counted.
  EXPECT_EQ(ExportSymbolsToLibrary(board), 1);
  DestroyWindow(canceller);
  UnregisterClassA("ExportCanceller", nullptr);
  // The first definition listed is the newest one.
  EXPECT_EQ(ItemsFoundByAnotherProcess(library, {"D4"}), 1);
  EXPECT_EQ(ItemsFoundByAnotherProcess(library, {"A1", "B2", "C3"}), 0);
  EXPECT_EQ(FindWindowA(nullptr, "Exporting Symbols"), nullptr);
}

TEST_F(LibraryExportTest, AReadOnlyLibraryIsRefusedWithItsReasonAndLeftAsItWas) {
  const std::string library = dir + "/locked.p3l";
  pl3::PushPathAnswer(library);
  // A first export creates the library with OLD1, so there is real content to protect when the
  // file is made read only.
  ASSERT_EQ(ExportSymbolsToLibrary(Board({"OLD1"})), 1);
  const std::string before = ReadBytes(library);
  ASSERT_EQ(chmod(pl3::HostPath(library).c_str(), 0444), 0);

  pl3::ClearResponderRecords();
  pl3::PushPathAnswer(library);
  EXPECT_EQ(ExportSymbolsToLibrary(Board({"NEW1", "NEW2"})), 0);
  const std::vector<std::string> texts = MessageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("Unable to export"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("read only"), std::string::npos) << texts[0];
  EXPECT_EQ(ReadBytes(library), before);
  // Of the three names asked for, only the old one may be found. Together with the unchanged bytes
  // this shows that neither new symbol got in.
  EXPECT_EQ(ItemsFoundByAnotherProcess(library, {"OLD1", "NEW1", "NEW2"}), 1);
  chmod(pl3::HostPath(library).c_str(), 0644);
}

TEST_F(LibraryExportTest, AProjectOrAFileThatIsNoContainerIsToldAndNothingIsWritten) {
  // The project row names a file that does not exist, so the refusal must come from the name alone
  // and must not create it. The other row has the right extension but contents that are no
  // container.
  const struct {
    const char* file;
    const char* contents;  // null: no file
    const char* told;
  } cases[] = {
      {"board.p3p", nullptr, "project"},
      {"notes.p3l", "plain text, not a container", "Unable to open file"},
  };
  for (const auto& c : cases) {
    pl3::ClearResponderRecords();
    const std::string path = dir + "/" + c.file;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // next line reads the full contents.
    if (c.contents) std::ofstream(pl3::HostPath(path)) << c.contents;
    const std::string before = c.contents ? ReadBytes(path) : "";
    pl3::PushPathAnswer(path);
    EXPECT_EQ(ExportSymbolsToLibrary(Board({"X1"})), 0) << c.file;
    const std::vector<std::string> texts = MessageTexts();
    ASSERT_EQ(texts.size(), 1u) << c.file;
    EXPECT_NE(texts[0].find(c.told), std::string::npos) << texts[0];
    if (c.contents) EXPECT_EQ(ReadBytes(path), before);
    else EXPECT_FALSE(fs::exists(pl3::HostPath(path))) << c.file;
    // A refused name must not be extended and tried again, as "board.p3p.p3l" for instance.
    EXPECT_FALSE(fs::exists(pl3::HostPath(path + ".p3l"))) << c.file;
  }
}

TEST_F(LibraryExportTest, ExportOfThreeSelectedComponentsOpensThreeSymbolWindows) {
  Tower* board = Board({"Q1DEF", "Q2DEF", "Q3DEF"});
  CurrentWindowData block(kEditorPcb, board);
  block.EditMode = Mode_EditSelection;
  CurrentWindowData* previous = ActiveWindowData;
  ActiveWindowData = &block;
  // One placed instance per definition, each selected.
  Tower* definitions = GetChildTower(board, Type_SymbolDefinition);
  while (FindNextEntity(definitions)) {
    Tower* instance = InsertEmptyEntity(board, Type_SymbolInstance);
    // The instance points to its definition by node reference, the link the export follows from a
    // selected component to the symbol to open.
    const SymbolInstanceInfo info{0, NodeRefOf(TowerEntity(definitions))};
    Tower* t = InsertEntity(instance, sizeof info, Type_SymbolInstanceInfo, &info);
    ReleaseTower(&t);
    // The instance handle is passed on without a duplicate and not released here: the selection
    // holds it until FreeTestSelection.
    librarytest::AddTestSelection(block, instance);
  }
  ReleaseTower(&definitions);

  const int opened = RunLibraryEditorCommand(2382, frame);
  // Put back before the checks, so that a failing assertion cannot leave the global pointing at
  // the local block.
  ActiveWindowData = previous;
  EXPECT_EQ(opened, 3);
  // The streamed index is evaluated only on failure, when the list has at least one message, so
  // the empty list on success is not indexed.
  EXPECT_TRUE(MessageTexts().empty()) << MessageTexts()[0];
  std::vector<std::string> shown;
  // Walks the frame's MDI children from the top of the z-order, skipping those of other classes.
  for (HWND child = GetWindow(MDIClientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[32] = {};
    GetClassNameA(child, name, sizeof name);
    if (std::string(name) != "SYMBOL_CHILD") continue;
    auto* w = reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(child, GWLP_USERDATA));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->editorKind, kEditorPcbSymbol);
    EXPECT_EQ(TowerEntity(w->design)->typeCode, Type_SymbolDefinition);
    shown.push_back(DocumentText(w->design, kRecordFileName));
  }
  // The z-order depends on the order in which the windows opened, so the names are sorted before
  // comparing.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"Q1DEF", "Q2DEF", "Q3DEF"}));
  // The board keeps its definitions without the seeded records.
  Tower* left = GetChildTower(board, Type_SymbolDefinition);
  while (FindNextEntity(left)) EXPECT_EQ(CountChildren(left, Type_DontReloadGroup), 0u);
  ReleaseTower(&left);
  librarytest::FreeTestSelection(block);
  // The board belongs to the designs list and is deleted in TearDown, so the block lets go of its
  // pointer without releasing it.
  block.design = nullptr;
}

// ---- "edit.export" of pad stacks and shapes -------------------------------------------------

// The records of these codes under the item, each as its bytes, oldest first.
std::vector<std::string> RecordBytes(const Tower* item, std::uint16_t code) {
  std::vector<std::string> out;
  Tower* c = GetChildTower(item, code);
  while (c && FindNextEntity(c)) {
    const Entity* e = TowerEntity(c);
    // Children are listed newest first, so inserting at the front turns them round to oldest
    // first. The payload is copied by its size, as the records are binary and may contain zero
    // bytes.
    out.insert(out.begin(), std::string(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize));
  }
  ReleaseTower(&c);
  return out;
}

class ExportItemWindows : public LibraryExportTest {
 public:
  void SetUp() override {
    LibraryExportTest::SetUp();
    ASSERT_NE(RegisterShapeWindowClass(nullptr), 0);
    ASSERT_NE(RegisterPadStackWindowClass(nullptr), 0);
    previous = ActiveWindowData;
  }
  void TearDown() override {
    ActiveWindowData = previous;
    librarytest::FreeTestSelection(block);
    // The temporary entity is released before the base class deletes the designs, because in the
    // shape test it is a child of one of them. The design pointer is only cleared, as the list
    // owns it.
    ReleaseTower(&block.TemporaryEntity);
    block.design = nullptr;
    LibraryExportTest::TearDown();
    // The classes are unregistered last, after the base TearDown has closed the frame, because a
    // window class cannot be unregistered while windows of it exist.
    UnregisterClassA("SHAPE_CHILD", nullptr);
    UnregisterClassA("PAD_STACK_CHILD", nullptr);
  }

  // The MDI children of the class.
  static std::vector<HWND> Windows(const char* className) {
    std::vector<HWND> found;
    for (HWND child = GetWindow(MDIClientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      char name[32] = {};
      GetClassNameA(child, name, sizeof name);
      if (std::string(name) == className) found.push_back(child);
    }
    return found;
  }
  // "edit.export" from the block, the one window of the class it opened
  // saved into the library as `name`, then the item opened again from there.
  HWND ExportSaveAndReopen(const char* className, const std::string& library, const char* name,
                           const char* itemPath, HWND (*make)(HINSTANCE)) {
    ActiveWindowData = &block;
    const int opened = RunLibraryEditorCommand(2382, frame);
    ActiveWindowData = previous;
    EXPECT_EQ(opened, 1);
    const std::vector<HWND> windows = Windows(className);
    // Guarded by hand because ASSERT macros return void and cannot be used in a function that
    // returns a window.
    if (windows.size() != 1) {
      ADD_FAILURE() << windows.size() << " windows of " << className;
      return nullptr;
    }
    // The answers are set up first: the command on the next line is sent, so the save dialog opens
    // and closes before SendMessage returns.
    librarytest::AnswerSaveAs(library, name);
    SendMessageA(windows[0], WM_COMMAND, 334, 0);
    pl3::ClearDialogHooks();
    EXPECT_TRUE(fs::exists(pl3::HostPath(library)));
    // Closed first, as the item is opened afresh from the library only then.
    const CurrentWindowData* shown = LibraryWindowData(windows[0]);
    // The saved window must no longer carry the modified note. This has to be read before the
    // window is destroyed, since its data goes with it.
    EXPECT_EQ(GetEntityData(shown->design, kRecordModifiedNote), nullptr) << "saved";
    SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(windows[0]), 0);
    SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(windows[0]), 0);
    return librarytest::OpenStoredItem(library, itemPath, make);
  }
  static const Tower* DesignOf(HWND window) { return window ? LibraryWindowData(window)->design : nullptr; }

  CurrentWindowData block{kEditorPcbSymbol};
  CurrentWindowData* previous = nullptr;
};

TEST_F(ExportItemWindows, APadStackExportedFromASymbolIsSavedIntoALibraryAndReopensAsItWas) {
  Tower* symbol = MakeTopLevel(Type_SymbolDefinition);
  designs.push_back(symbol);
  Tower* stack = InsertEmptyEntity(symbol, Type_PadStackDefinition);
  PutText(stack, kRecordFileName, "RND60");
  // Three records that differ in their layer number, so a lost, repeated or reordered record would
  // show in the comparison.
  for (std::uint8_t layer : {1, 2, 16}) {
    PadStackLayerRecord entry{};
    entry.word = 1;
    entry.layer = layer;
    entry.padKind = kPadKindPlain;
    entry.transform = pl3::kIdentityTransform;
    Tower* t = InsertEntity(stack, sizeof entry, Type_PadStackLayerInfo, &entry);
    ReleaseTower(&t);
  }
  Tower* pad = InsertEmptyEntity(symbol, Type_PadStackInstanceHier);
  PadStackInfoRecord info{};
  // The pad holds a reference to the stack and not a copy, and the export resolves it to find
  // which definition to open.
  info.definition = NodeRefOf(TowerEntity(stack));
  info.transform = pl3::kIdentityTransform;
  Tower* t = InsertEntity(pad, sizeof info, Type_PadStackInfo, &info);
  ReleaseTower(&t);
  block.design = symbol;
  block.EditMode = Mode_EditSelection;
  librarytest::AddTestSelection(block, pad);

  // Copied as bytes before the export, to be compared both with the reopened item and with the
  // symbol's own stack afterwards.
  const std::vector<std::string> layers = RecordBytes(stack, Type_PadStackLayerInfo);
  ASSERT_EQ(layers.size(), 3u);
  HWND again = ExportSaveAndReopen("PAD_STACK_CHILD", dir + "/stacks.p3l", "RND60", "\\RND60?padstack",
                                   &NewPadStackWindow);
  ASSERT_NE(again, nullptr) << "the item is in the library";
  EXPECT_EQ(TowerEntity(DesignOf(again))->typeCode, Type_PadStackDefinition);
  EXPECT_EQ(RecordBytes(DesignOf(again), Type_PadStackLayerInfo), layers);
  // The symbol's own pad stack is as it was: no seeded records left.
  EXPECT_EQ(CountChildren(stack, Type_DontReloadGroup), 0u);
  EXPECT_EQ(RecordBytes(stack, Type_PadStackLayerInfo), layers);
  // Releases only the handle. The stack itself goes when TearDown deletes the symbol above it.
  ReleaseTower(&stack);
}

TEST_F(ExportItemWindows, TheShapeAPadStackPlacesIsExportedSavedIntoALibraryAndReopensAsItWas) {
  Tower* stack = MakeTopLevel(Type_PadStackDefinition);
  designs.push_back(stack);
  Tower* shape = InsertEmptyEntity(stack, Type_ShapeDefinition);
  PutText(shape, kRecordFileName, "OBLONG");
  for (std::int32_t x : {0, 3000000}) {
    // The two lines run from (0, 0) to (1000000, 2000000) and from (3000000, 0) to (4000000,
    // 2000000), so their order can be checked after reopening.
    const std::int32_t line[5] = {x, 0, x + 1000000, 2000000, 7};
    Tower* l = InsertEntity(shape, sizeof line, Type_ThinLine, line);
    ReleaseTower(&l);
  }
  const std::vector<std::string> lines = RecordBytes(shape, Type_ThinLine);
  ASSERT_EQ(lines.size(), 2u);
  block.editorKind = kEditorPadStack;
  block.design = stack;
  // Nothing is selected here: in this mode the export takes the item from the block's temporary
  // entity.
  block.EditMode = Mode_PlaceShape;  // the shape being placed
  // The block takes over the shape handle, which is why the test does not release it and TearDown
  // does.
  block.TemporaryEntity = shape;
  HWND again = ExportSaveAndReopen("SHAPE_CHILD", dir + "/shapes.p3l", "OBLONG", "\\OBLONG?shape", &NewShapeWindow);
  ASSERT_NE(again, nullptr) << "the item is in the library";
  EXPECT_EQ(TowerEntity(DesignOf(again))->typeCode, Type_ShapeDefinition);
  EXPECT_EQ(RecordBytes(DesignOf(again), Type_ThinLine), lines);
  EXPECT_EQ(CountChildren(shape, Type_DontReloadGroup), 0u);
}

}  // namespace
