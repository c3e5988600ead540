/*
 * Drives the container explorer through its own windows and messages. The fixture writes a small
 * container into a temporary folder, and Explore() runs the explorer over it; an idle hook plays
 * the user inside that call and leaves what it saw in captured locals, which are mostly checked
 * after the explorer has ended. If the hook neither chooses nor closes, the run ends as cancelled.
 * Answers to message boxes and file dialogs are queued before they are needed and the texts are
 * recorded. Tests that change the container open it again to check what was really stored.
 */
#include "library/file_explorer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/explorer_internal.h"
#include "platform/commctrl.h"
#include "platform/dialog_hooks.h"
#include "platform/image_files.h"
#include "platform/kernel_files.h"
#include "platform/registry.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "store/scratch_entity.h"
#include "store/tower.h"
#include "tests/support/png_bytes.h"
#include "tests/support/test_paths.h"

namespace {

// An item is an entry named "name?type" with its streams below it. Writing the "data" stream is
// enough to create one here, with no separate call for the directory.
void PutItem(NetfsTreeNode& root, const std::string& path, std::size_t dataBytes) {
  const std::string data(dataBytes, 'x');
  ASSERT_TRUE(NetfsTreePutContent(root, path + "\\data", data.data(), data.size()));
}

// A record stream holding one record of the code.
std::vector<std::uint8_t> RecordStream(std::uint16_t code, const void* payload, std::uint32_t size) {
  // A record is inserted below a parent, so a scratch entity serves as one. The stream is written
  // out before the record's Tower is released and the scratch entity deleted; the returned bytes
  // depend on neither.
  Tower* scratch = NewScratchEntity();
  Tower* record = InsertEntity(scratch, size, code, payload);
  std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(record));
  ReleaseTower(&record);
  DeleteTopLevelEntity(&scratch);
  return stream;
}

// The path names the stream itself, below an item, and its content is one record with the code
// given. Readers must ask for the same code, as the description panel test shows.
void PutRecord(NetfsTreeNode& root, const std::string& path, std::uint16_t code, const void* payload,
               std::uint32_t size) {
  const std::vector<std::uint8_t> stream = RecordStream(code, payload, size);
  ASSERT_TRUE(NetfsTreePutContent(root, path, stream.data(), stream.size()));
}

// Completion info: {u16 type, u32 failure bits, u32 enable mask, u32}.
void PutCompletion(NetfsTreeNode& root, const std::string& item, std::uint32_t failures, std::uint32_t mask) {
  std::uint8_t info[16] = {};
  // The two 32-bit words sit at offsets 4 and 8, since the 16-bit type before them is padded to
  // four bytes. The type and the last word stay zero.
  std::memcpy(info + 4, &failures, 4);
  std::memcpy(info + 8, &mask, 4);
  PutRecord(root, item + "\\completioninfo", 212, info, sizeof info);
}

// Administrator with `password`; items of several types, a plain file, a
// folder with items whose names differ only in their numbers.
std::string WriteFixture(const std::string& dir, const std::string& password = "") {
  // The password belongs to the one user the tree is made for. The empty default matches what
  // Explore() passes, so those runs open without a log-on dialog.
  NetfsTreeNode root = NetfsNewTreeForUser("Administrator", password);
  PutItem(root, "\\Board?pcb", 3000);
  PutItem(root, "\\Amp?schematic", 10);
  // Compared character by character R10 would come before R2; the sort tests rely on this pair to
  // tell natural order from plain order.
  PutItem(root, "\\Lib\\R10?pcbsymbol", 500);
  PutItem(root, "\\Lib\\R2?pcbsymbol", 500);
  PutItem(root, "\\Lib\\Pad?padstack", 40);
  EXPECT_TRUE(NetfsTreeMakeDirectory(root, "\\Lib\\Old"));
  EXPECT_TRUE(NetfsTreePutContent(root, "\\readme?dosfile", "hello", 5));
  // The 21 bytes are the 20 characters and the NUL, which lets the description be read back as a C
  // string.
  PutRecord(root, "\\Board?pcb\\description", 121, "Main amplifier board", 21);
  // A picture of 4 by 2 pixels with three 8-bit channels: 4 * 2 * 3 = 24 sample bytes.
  const std::vector<std::uint8_t> png = pl3test::MakePngBytes(4, 2, 8, 2, std::vector<std::uint8_t>(24, 200));
  PutRecord(root, "\\Board?pcb\\bitmap", 201, png.data(), static_cast<std::uint32_t>(png.size()));
  PutCompletion(root, "\\Board?pcb", 0x10, 0x01);  // a failure the mask does not enable
  // Here 0x11 & 0x01 leaves a bit, so the failure counts, while Board's 0x10 & 0x01 is 0. That
  // gives the two items different check states.
  PutCompletion(root, "\\Amp?schematic", 0x11, 0x01);
  const ByteBuffer image = NetfsBuildImage(root);
  const std::string path = dir + "/Design.p3p";
  pl3test::WriteFileBytes(path, std::string(image.begin(), image.end()));
  return path;
}

// The row goes in the message's wParam and the column in iSubItem. The buffer limits a text to 259
// characters and the NUL.
std::string CellText(HWND list, int index, int column) {
  char text[260] = {};
  LVITEM item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return text;
}

// Texts come in the order the rows are shown, so the result doubles as a check of the sorting.
std::vector<std::string> Column(HWND list, int column) {
  std::vector<std::string> texts;
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) texts.push_back(CellText(list, i, column));
  return texts;
}

// Gives the row of the first exact match in the name column, or -1. Rows move when the list is
// sorted, refilled or switched to another folder, so tests look the index up again right before
// they use it; the name must be in the folder now shown.
int IndexOf(HWND list, const std::string& name) {
  const std::vector<std::string> names = Column(list, 0);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// Used with LVM_SETITEMSTATE and item index -1, which applies the state to the whole list. The
// mask confines the change to the selection bit and leaves other states, such as the dimming, as
// they are.
const LVITEM kSelectAll = [] {
  LVITEM item{};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  return item;
}();

HWND ListOf(HWND explorer) { return GetDlgItem(explorer, kExplorerListId); }
// The Open or Save, Up, View and name controls are children of this row and not of the explorer
// window, so GetDlgItem has to be given the row to find them.
HWND ToolRowOf(HWND explorer) { return ExplorerStateOf(explorer)->request->toolRow; }

// The messages go straight to the window's procedure, past the message loop and its dialog key
// handling. The Escape test therefore builds a message of its own where that handling matters.
void SendKey(HWND window, UINT key) {
  SendMessageA(window, WM_KEYDOWN, key, 0);
  SendMessageA(window, WM_KEYUP, key, 0);
}

// Returns message box texts in the order shown, leaving out the file dialogs kept in the same
// records. The records pile up within a test until ClearResponderRecords() empties them.
std::vector<std::string> BoxTexts() {
  std::vector<std::string> texts;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    if (r.kind == pl3::ResponderKind::MessageBox) texts.push_back(r.text);
  return texts;
}

// Each test gets a container written anew, so deletions and renames in one cannot reach the next.
// Tests may point the container member at another file before calling Explore().
class FileExplorerTest : public testing::Test {
 protected:
  void SetUp() override {
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
    dir = pl3test::MakeTempDir("explorer");
    container = WriteFixture(dir);
  }
  // The filing layer goes down before the store beneath it, because its container records carry
  // store handles.
  void TearDown() override {
    ShutdownFilingSystem();
    NetFS_CloseAll();
  }

  // Runs the explorer over the fixture; `act` plays the user.
  ExplorerResult* Explore(int mode, const char* filter, std::function<void(HWND)> act) {
    // The hook has to be in place first: the next call returns after the explorer has ended, so
    // nothing outside it could act on the open window.
    SetExplorerIdleHook(std::move(act));
    return ExploreContainerFile(nullptr, container.c_str(), mode, "\\", filter, "Administrator", "");
  }

  std::string dir;
  std::string container;
};

// Results go back through FreeExplorerResult and not through delete; the alias ties the two
// together even when a test stops at a failed assertion.
struct ResultDeleter {
  void operator()(ExplorerResult* r) const { FreeExplorerResult(r); }
};
using Result = std::unique_ptr<ExplorerResult, ResultDeleter>;

// Units step by 1024. In KB and MB a value below 10 has two decimals, one below 100 has one and
// larger values none; the GB cases have one. The decimals are rounded, so 10239 bytes, 9.999 KB,
// print as "10.00KB", but the whole numbers are cut: 1024 * 1024 - 1 gives "1023KB" and not 1024.
TEST(FileExplorerFormat, FileSizes) {
  struct Case {
    std::uint64_t size;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {1023, "1023 bytes"},
      {1024, "1.00KB"},
      {10 * 1024 - 1, "10.00KB"},  // k = 9: two decimals of 9.999
      {10 * 1024, "10.0KB"},
      {99 * 1024 + 512, "99.5KB"},
      {100 * 1024, "100KB"},
      {1024 * 1024 - 1, "1023KB"},
      {1024 * 1024, "1.00MB"},
      {15 * 1024 * 1024 + 512 * 1024, "15.5MB"},
      {512ull * 1024 * 1024, "512MB"},
      {1024ull * 1024 * 1024, "1.0GB"},
      {3ull * 1024 * 1024 * 1024 + 512ull * 1024 * 1024, "3.5GB"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFileSize(c.size), c.text) << c.size;
}

// The filter is a list of type names separated by colons, where the last colon may be missing.
// Case does not matter, a null or empty filter lets everything through, and a name that is merely
// the beginning of a listed one, such as "schematic" of "schematicsymbol", is refused.
TEST(FileExplorerFormat, TypeFilterMatchesWholeNamesOnly) {
  struct Case {
    const char* filter;
    const char* type;
    bool passes;
  } cases[] = {
      {nullptr, "pcb", true},
      {"", "anything", true},
      {"pcb:", "pcb", true},
      {"pcb", "pcb", true},
      {"pcb:schematic:", "SCHEMATIC", true},
      {"pcbsymbol:", "pcb", false},
      {"pcb:", "pcbsymbol", false},
      {"schematicsymbol:package", "schematic", false},
      {"pcb:", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExplorerTypePasses(c.filter, c.type), c.passes) << (c.filter ? c.filter : "(null)") << " " << c.type;
}

TEST(FileExplorerFormat, PlacementIsRestoredOnlyOnTheScreen) {
  WINDOWPLACEMENT p{};
  // flags, length, max x y, min x y, bottom, top, left, right, show command
  ASSERT_TRUE(ParseExplorerPlacement("0 44 -1 -1 -1 -1 400 100 50 600 2", &p));
  // The rectangle's four numbers are not stored in RECT order: "400 100 50 600" is bottom 400, top
  // 100, left 50 and right 600.
  EXPECT_EQ(p.rcNormalPosition.left, 50);
  EXPECT_EQ(p.rcNormalPosition.top, 100);
  EXPECT_EQ(p.rcNormalPosition.right, 600);
  EXPECT_EQ(p.rcNormalPosition.bottom, 400);
  EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED)) << "a minimised window comes back maximised";
  ASSERT_TRUE(ParseExplorerPlacement("0 44 0 0 0 0 400 100 50 600 1", &p));
  EXPECT_EQ(p.showCmd, 1u);
  // Show command 0 would bring the window back hidden, so it is replaced by the normal one.
  ASSERT_TRUE(ParseExplorerPlacement("0 44 0 0 0 0 400 100 50 600 0", &p));
  EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_SHOWNORMAL)) << "never restored hidden";
  // The refused rectangles in turn have left -5, then bottom -1 with top -50, then right 99999.
  // The last text stops after eight of the eleven numbers.
  EXPECT_FALSE(ParseExplorerPlacement("0 44 0 0 0 0 400 100 -5 600 1", &p)) << "left of the screen";
  EXPECT_FALSE(ParseExplorerPlacement("0 44 0 0 0 0 -1 -50 50 600 1", &p)) << "above the screen";
  EXPECT_FALSE(ParseExplorerPlacement("0 44 0 0 0 0 400 100 50 99999 1", &p)) << "right of the screen";
  EXPECT_FALSE(ParseExplorerPlacement("0 44 0 0 0 0 400 100", &p)) << "too few numbers";
}

TEST_F(FileExplorerTest, ListsTheTopFolderWithTypesAndDimsWhatTheFilterRefuses) {
  std::vector<std::string> names, types;
  std::vector<bool> cut;
  std::string title;
  Result r(Explore(1, "pcb:", [&](HWND explorer) {
    HWND list = ListOf(explorer);
    EXPECT_EQ(GetFocus(), list);
    names = Column(list, 0);
    types = Column(list, 2);
    // Dimming is the list view's cut state. It is read row by row, so the flags line up with the
    // names.
    for (std::size_t i = 0; i < names.size(); ++i)
      cut.push_back(SendMessageA(list, LVM_GETITEMSTATE, i, LVIS_CUT) & LVIS_CUT);
    char text[512] = {};
    GetWindowTextA(explorer, text, sizeof text);
    title = text;
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(ToolRowOf(explorer), kExplorerNameId))) << "no name box when opening";
  }));
  // System files are never listed; names in natural order.
  EXPECT_EQ(names, (std::vector<std::string>{"Amp", "Board", "Lib", "readme"}));
  // The shown type is a readable name for the part after the question mark: "dosfile" appears as
  // "User File", and an entry without a type as "File Folder".
  EXPECT_EQ(types, (std::vector<std::string>{"Schematic", "PCB", "File Folder", "User File"}));
  // With the filter "pcb:" Amp and readme are dimmed and Board is not. Lib is a folder and stays
  // normal although it has no matching type.
  EXPECT_EQ(cut, (std::vector<bool>{true, false, false, true})) << "folders are never dimmed";
  EXPECT_EQ(title.rfind("Exploring ", 0), 0u);
  EXPECT_NE(title.find("Design.p3p"), std::string::npos);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, kExplorerCancelled) << "left open, the window is closed";
  EXPECT_EQ(r->itemPath, nullptr);
}

TEST_F(FileExplorerTest, SortsByEachColumnAndTogglesTheDirection) {
  std::vector<std::vector<std::string>> orders;
  std::vector<std::string> sizes;
  Result r(Explore(1, nullptr, [&](HWND explorer) {
    HWND list = ListOf(explorer);
    ExplorerState* state = ExplorerStateOf(explorer);
    // Entering a folder refills the same list window, so the handle taken above remains good while
    // earlier row indexes do not.
    ExplorerEnterFolder(state, *ExplorerEntryAt(state, IndexOf(list, "Lib")));
    orders.push_back(Column(list, 0));
    ExplorerColumnClick(state, 0);  // name again: descending
    orders.push_back(Column(list, 0));
    sizes = Column(list, 1);  // fetches the sizes of the items' data
    // A different column starts ascending, although the name column had just been turned to
    // descending.
    ExplorerColumnClick(state, 1);  // size, ascending
    orders.push_back(Column(list, 0));
    ExplorerColumnClick(state, 2);  // type, ascending
    orders.push_back(Column(list, 0));
  }));
  EXPECT_EQ(orders[0], (std::vector<std::string>{"Old", "Pad", "R2", "R10"}));
  EXPECT_EQ(orders[1], (std::vector<std::string>{"R10", "R2", "Pad", "Old"}));
  // Descending order: R10, R2, Pad, Old. The data streams hold 500, 500, 40
  // bytes and their stored headers.
  EXPECT_EQ(sizes[0], sizes[1]);
  EXPECT_EQ(sizes[3], "");
  // The folder's size word is 0; equal sizes in natural name order.
  EXPECT_EQ(orders[2], (std::vector<std::string>{"Old", "Pad", "R2", "R10"}));
  // The expected order fits a case-sensitive comparison of the shown names: the capital C in "PCB
  // Symbol" comes before the small a in "Padstack". R2 and R10 share a type and fall back to
  // natural name order.
  EXPECT_EQ(orders[3], (std::vector<std::string>{"Old", "R2", "R10", "Pad"})) << "File Folder, PCB Symbol, Padstack";
}

TEST_F(FileExplorerTest, DoubleClickEntersFoldersAndChoosesItems) {
  Result r(Explore(1, "pcbsymbol:", [&](HWND explorer) {
    HWND list = ListOf(explorer);
    ASSERT_TRUE(pl3::DoubleClickDialogListViewItem(explorer, kExplorerListId, IndexOf(list, "Lib")));
    EXPECT_EQ(ExplorerStateOf(explorer)->folder, "\\Lib\\");
    // The row is looked up in the refilled list, since R2 is not there until Lib has been entered.
    ASSERT_TRUE(pl3::DoubleClickDialogListViewItem(explorer, kExplorerListId, IndexOf(list, "R2")));
  }));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, kExplorerChosen);
  ASSERT_NE(r->itemPath, nullptr);
  // The chosen path is the folder, the name and the type joined as stored, so it can be used to
  // address the item's streams.
  EXPECT_EQ(std::string(r->itemPath), "\\Lib\\R2?pcbsymbol");
  EXPECT_NE(std::string(r->containerPath).find("Design.p3p"), std::string::npos);
  EXPECT_TRUE(FilingContainerRecords().empty()) << "the container is closed afterwards";
}

TEST_F(FileExplorerTest, EnterOpensTheSelectedItemAndRefusesFilteredTypes) {
  Result r(Explore(1, "pcb:", [&](HWND explorer) {
    HWND list = ListOf(explorer);
    ASSERT_TRUE(pl3::PickDialogListViewText(explorer, kExplorerListId, "Amp"));
    // The filter dims a schematic but leaves it selectable, so the refusal has to happen here: a
    // message box, and the explorer stays open for another choice.
    SendKey(list, VK_RETURN);
    EXPECT_TRUE(IsWindow(explorer)) << "a schematic cannot be chosen";
    ASSERT_TRUE(pl3::PickDialogListViewText(explorer, kExplorerListId, "Board"));
    SendKey(list, VK_RETURN);
  }));
  ASSERT_TRUE(r);
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Selection of this type of file is not permitted, please select a different file."}));
  EXPECT_EQ(r->status, kExplorerChosen);
  EXPECT_EQ(std::string(r->itemPath), "\\Board?pcb");
}

TEST_F(FileExplorerTest, OpenWithoutExactlyOneSelectionBeeps) {
  Result r(Explore(1, nullptr, [&](HWND explorer) {
    // Nothing has been selected yet. The count is compared with its value just before the click,
    // so earlier beeps do not matter.
    const int beeps = pl3::BeepCount();
    ASSERT_TRUE(pl3::ClickDialogButton(ToolRowOf(explorer), kExplorerOkId));
    EXPECT_EQ(pl3::BeepCount(), beeps + 1);
    EXPECT_TRUE(IsWindow(explorer));
  }));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, kExplorerCancelled);
}

TEST_F(FileExplorerTest, UpInTheTopFolderGoesBackOnlyWhenTheCallerAllowsIt) {
  Result r(Explore(1, nullptr, [&](HWND explorer) {
    ExplorerState* state = ExplorerStateOf(explorer);
    ExplorerEnterFolder(state, *ExplorerEntryAt(state, IndexOf(ListOf(explorer), "Lib")));
    // The first step up leaves Lib for the top folder; the Up button pressed there then ends the
    // explorer and hands back to the choice of files.
    SendKey(ListOf(explorer), VK_BACK);
    EXPECT_EQ(state->folder, "\\");
    ASSERT_TRUE(pl3::ClickDialogButton(ToolRowOf(explorer), kExplorerUpId));
  }));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, kExplorerBackToFiles);
  EXPECT_EQ(r->itemPath, nullptr);

  // At 0 the caller has no file choice to return to, so Up in the top folder is disabled and has
  // no effect.
  ExplorerMode = 0;
  bool upEnabled = true;
  Result again(Explore(1, nullptr, [&](HWND explorer) {
    upEnabled = IsWindowEnabled(GetDlgItem(ToolRowOf(explorer), kExplorerUpId));
    // Called directly, because a disabled button would not pass the click on; the function itself
    // must refuse as well.
    ExplorerGoUp(ExplorerStateOf(explorer));
    EXPECT_TRUE(IsWindow(explorer));
  }));
  EXPECT_FALSE(upEnabled);
  EXPECT_EQ(again->status, kExplorerCancelled);
}

// Escape ends the explorer as closing it does, from the list and from the
// tool row alike, whatever is selected: nothing is chosen.
TEST_F(FileExplorerTest, EscapeEndsTheExplorerWithNothingChosen) {
  struct EscapeCase {
    const char* where;
    int mode;
    std::function<HWND(HWND)> target;
  };
  // The name box case runs in mode 2, because the box is disabled when opening in mode 1.
  const std::vector<EscapeCase> cases = {
      {"the list", 1, [](HWND explorer) { return ListOf(explorer); }},
      {"the name box", 2, [](HWND explorer) { return GetDlgItem(ToolRowOf(explorer), kExplorerNameId); }},
      {"the Open button", 1, [](HWND explorer) { return GetDlgItem(ToolRowOf(explorer), kExplorerOkId); }},
  };
  for (const EscapeCase& c : cases) {
    bool stayedWhileEditing = false, closedByEscape = false;
    Result r(Explore(c.mode, nullptr, [&](HWND explorer) {
      HWND list = ListOf(explorer);
      // Escape while a new folder's name is typed drops the name only.
      ASSERT_TRUE(CreateExplorerFolder(ExplorerStateOf(explorer)));
      SendKey(list, VK_ESCAPE);
      // Messages still queued by the key are handled before the check, so a close that was merely
      // posted would be noticed here.
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      stayedWhileEditing = IsWindow(explorer) != FALSE;
      // If the list still has a name editor open, it gets the Escape itself, so the second half
      // starts without one.
      HWND edit = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETEDITCONTROL, 0, 0));
      if (edit) SendKey(edit, VK_ESCAPE);
      // A valid item is selected on purpose: Escape must still return no path, whereas Enter would
      // choose it.
      ASSERT_TRUE(pl3::PickDialogListViewText(explorer, kExplorerListId, "Board"));
      HWND target = c.target(explorer);
      ASSERT_NE(target, nullptr) << c.where;
      SetFocus(target);
      // As the explorer's own loop hands the key on.
      MSG escape{target, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
      // The tool row's dialog handling sees the key first, and it is dispatched normally when that
      // does not take it. Sending it straight to the target would skip this step.
      if (!IsDialogMessageA(ToolRowOf(explorer), &escape)) DispatchMessageA(&escape);
      while (IsWindow(explorer) && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      closedByEscape = !IsWindow(explorer);
    }));
    EXPECT_TRUE(stayedWhileEditing) << c.where;
    EXPECT_TRUE(closedByEscape) << c.where;
    ASSERT_TRUE(r) << c.where;
    EXPECT_EQ(r->status, kExplorerCancelled) << c.where;
    EXPECT_EQ(r->itemPath, nullptr) << c.where;
  }
}

TEST_F(FileExplorerTest, SaveModesCheckTheTypedName) {
  int beepsForEmpty = 0;
  Result r(Explore(3, nullptr, [&](HWND explorer) {
    HWND row = ToolRowOf(explorer);
    char caption[32] = {};
    GetDlgItemTextA(row, kExplorerOkId, caption, sizeof caption);
    EXPECT_STREQ(caption, "Save");
    // No name has been typed at this point, so Save answers with a beep and no message box.
    const int beeps = pl3::BeepCount();
    ASSERT_TRUE(pl3::ClickDialogButton(row, kExplorerOkId));
    beepsForEmpty = pl3::BeepCount() - beeps;
    // The question mark separates name and type in a stored path, so a typed name may not contain
    // one. The explorer shows the message and stays open.
    ASSERT_TRUE(pl3::TypeDialogText(row, kExplorerNameId, "a?b"));
    ASSERT_TRUE(pl3::ClickDialogButton(row, kExplorerOkId));
    EXPECT_TRUE(IsWindow(explorer));
    ExplorerState* state = ExplorerStateOf(explorer);
    ExplorerEnterFolder(state, *ExplorerEntryAt(state, IndexOf(ListOf(explorer), "Lib")));
    ASSERT_TRUE(pl3::TypeDialogText(row, kExplorerNameId, "NewBoard"));
    // Enter in the list accepts the typed name just as the Save button would.
    SendKey(ListOf(explorer), VK_RETURN);
  }));
  EXPECT_EQ(beepsForEmpty, 1);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            "A filename cannot contain any of the following characters:\r\n\t\\/:*?<>|"}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, kExplorerChosen);
  // The folder entered last is put before the typed name. No "?type" is added, unlike the path of
  // an item picked when opening.
  EXPECT_EQ(std::string(r->itemPath), "\\Lib\\NewBoard");
}

TEST_F(FileExplorerTest, TabWalksTheToolRowAndBackToTheList) {
  Result r(Explore(2, nullptr, [&](HWND explorer) {
    HWND list = ListOf(explorer), row = ToolRowOf(explorer);
    // The keys after this one go to whatever has the focus by then, and the focus is checked after
    // each step. Mode 2 is needed for the name box to take part in the round.
    SendKey(list, VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(row, kExplorerNameId));
    SendKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(row, kExplorerOkId));
    SendKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(row, kExplorerViewId));
    SendKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), list);
  }));
}

TEST_F(FileExplorerTest, RenameKeepsTheTypeAndReportsTheStoresRefusals) {
  std::vector<std::string> after;
  Result r(Explore(1, nullptr, [&](HWND explorer) {
    ExplorerState* state = ExplorerStateOf(explorer);
    HWND list = ListOf(explorer);
    // The slash is refused before anything changes, so the next line still finds the entry under
    // its old name.
    EXPECT_FALSE(ExplorerRenameEntry(state, IndexOf(list, "Board"), "Bo/ard"));
    ASSERT_TRUE(ExplorerRenameEntry(state, IndexOf(list, "Board"), "Main"));
    // The list is refilled before reading it, which also moves the entry: Main sorts after Lib
    // where Board stood before it.
    RefreshExplorerList(state, true);
    after = Column(list, 0);
  }));
  EXPECT_EQ(after, (std::vector<std::string>{"Amp", "Lib", "Main", "readme"}));
  EXPECT_EQ(BoxTexts()[0], "A filename cannot contain any of the following characters:\r\n\t\\/:*?<>|");
  // Opening the container again checks the stored entry rather than the explorer's own listing.
  ContainerRecord* record = FilingSystem_OpenContainer(container.c_str(), "Administrator", "");
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(NetFS_GetEntry(record->handle, "\\Main?pcb\\data")) << "the type stays with the new name";
  FilingSystem_CloseContainer(record);
}

TEST_F(FileExplorerTest, RenameOntoAnExistingNameIsRefused) {
  Result r(Explore(1, nullptr, [&](HWND explorer) {
    ExplorerState* state = ExplorerStateOf(explorer);
    ExplorerEnterFolder(state, *ExplorerEntryAt(state, IndexOf(ListOf(explorer), "Lib")));
    // "r10" collides with the existing R10 of the same type, so names that differ only in case
    // count as the same.
    EXPECT_FALSE(ExplorerRenameEntry(state, IndexOf(ListOf(explorer), "R2"), "r10"));
  }));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Target filename already exists"}));
}

TEST_F(FileExplorerTest, NewFolderTakesTheFirstFreeNameAndLandsInTheContainer) {
  std::vector<std::string> listed;
  bool first = false, second = false;
  Result r(Explore(1, nullptr, [&](HWND explorer) {
    first = CreateExplorerFolder(ExplorerStateOf(explorer));
    // A new folder opens for editing its name. Escape ends the editing and keeps the default name,
    // so the second call finds "New Folder" taken and moves on to "New Folder (1)".
    SendKey(ListOf(explorer), VK_ESCAPE);
    second = CreateExplorerFolder(ExplorerStateOf(explorer));
    SendKey(ListOf(explorer), VK_ESCAPE);
    listed = Column(ListOf(explorer), 0);
  }));
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "New Folder"), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "New Folder (1)"), listed.end());
  NetFSHandle* again = NetFS_OpenContainer(container.c_str(), "Administrator", "");
  ASSERT_NE(again, nullptr);
  for (const char* folder : {"\\New Folder", "\\New Folder (1)"}) {
    const auto entry = NetFS_GetEntry(again, folder);
    ASSERT_TRUE(entry) << folder;
    // Masking leaves the directory bits for the comparison; other flags of the entry do not
    // matter.
    EXPECT_EQ(entry->flags & kDirectoryFlag, kDirectoryFlag) << folder;
  }
  NetFS_CloseContainer(again);
}

TEST_F(FileExplorerTest, DeleteAsksFirstAndRemovesTheEntryFromListAndContainer) {
  std::vector<std::string> afterNo, afterYes, afterSort;
  Result r(Explore(1, nullptr, [&](HWND explorer) {
    HWND list = ListOf(explorer);
    ASSERT_TRUE(pl3::PickDialogListViewText(explorer, kExplorerListId, "Board"));
    // The answer has to be queued before the key is sent, because the question is asked and
    // answered inside SendKey.
    pl3::PushButtonAnswer(IDNO);
    SendKey(list, VK_DELETE);
    afterNo = Column(list, 0);
    pl3::PushButtonAnswer(IDYES);
    SendKey(list, VK_DELETE);
    afterYes = Column(list, 0);
    // Name is already the sort column, so the click reverses the order. Board would come back here
    // if the deletion had removed the row but not the entry in the kept listing.
    ExplorerColumnClick(ExplorerStateOf(explorer), 0);  // refills from the kept listing
    afterSort = Column(list, 0);
  }));
  // The question names the item that goes, and that the container stays.
  const std::string ask =
      "Do you really want to delete this file?\r\n\r\nThe PCB \"Board\" goes; the rest of its library or project stays.";
  // The question appears twice, first answered No and then Yes, and just the second removes
  // anything.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{ask, ask}));
  EXPECT_EQ(afterNo, (std::vector<std::string>{"Amp", "Board", "Lib", "readme"}));
  EXPECT_EQ(afterYes, (std::vector<std::string>{"Amp", "Lib", "readme"}));
  EXPECT_EQ(afterSort, (std::vector<std::string>{"readme", "Lib", "Amp"}));
  ContainerRecord* record = FilingSystem_OpenContainer(container.c_str(), "Administrator", "");
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(NetFS_GetEntry(record->handle, "\\Board?pcb\\data"));
  EXPECT_TRUE(NetFS_GetEntry(record->handle, "\\Amp?schematic\\data"));
  FilingSystem_CloseContainer(record);
}

TEST_F(FileExplorerTest, DeleteReportsOpenAndLinkedEntriesTogetherAndOtherErrorsByNumber) {
  NetFSHandle* setup = NetFS_OpenContainer(container.c_str(), "Administrator", "");
  ASSERT_NE(setup, nullptr);
  // A "linkfile" stream is what makes Amp count as linked. The handle is closed before the
  // explorer opens the container itself.
  ASSERT_EQ(NetFS_WriteFile(setup, "\\Amp?schematic\\linkfile", "l", 1), 1);
  NetFS_CloseContainer(setup);
  std::vector<std::string> after;
  Result r(Explore(1, nullptr, [&](HWND explorer) {
    HWND list = ListOf(explorer);
    NetFSHandle* handle = ExplorerHandle(ExplorerStateOf(explorer));
    // Board's data is held open through the explorer's own handle during the deletion, which is
    // enough to block it.
    ASSERT_EQ(NetFS_OpenFile(handle, "\\Board?pcb\\data", kLockEditing), 1);
    ASSERT_EQ(NetFS_DeleteEntry(handle, "\\readme?dosfile"), 1);  // gone behind the list's back
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&kSelectAll));
    // One answer covers the whole selection: a single question lists all four names.
    pl3::PushButtonAnswer(IDYES);
    SendKey(list, VK_DELETE);
    after = Column(list, 0);
    NetFS_CloseFile(handle, "\\Board?pcb\\data");
  }));
  // The unexpected error on readme gets a box of its own, while the open Board and the linked Amp
  // share one message that comes last.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            "Do you really want to delete these files?\r\n\r\n\"Amp\", \"Board\", \"Lib\", \"readme\" go; "
                            "the rest of the library or project stays.",
                            "Unable to delete readme (error 3)",
                            "Some files/directories could not be deleted because they are open or contain linked files"}));
  // Lib alone could be deleted. readme stays in the list although it is gone from the container,
  // because its deletion was reported as failed.
  EXPECT_EQ(after, (std::vector<std::string>{"Amp", "Board", "readme"}));
  ContainerRecord* record = FilingSystem_OpenContainer(container.c_str(), "Administrator", "");
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(NetFS_GetEntry(record->handle, "\\Lib")) << "the folder went with everything below it";
  EXPECT_TRUE(NetFS_GetEntry(record->handle, "\\Board?pcb\\data"));
  EXPECT_TRUE(NetFS_GetEntry(record->handle, "\\Amp?schematic\\data"));
  FilingSystem_CloseContainer(record);
}

TEST_F(FileExplorerTest, AResultPathThatDoesNotFitIsRefusedWithABeep) {
  // The result buffer holds 4,095 characters and the NUL.
  const std::string name = "Board";
  // With a buffer of 4096 and the 5 letters of "Board" the folder gets 4096 - 3 - 5 = 4088 letters
  // and two backslashes, 4090 in all. Adding "Board" makes 4095, the most that fits beside the
  // NUL; "Boards" makes 4096 and is refused.
  const std::string longest = "\\" + std::string(kExplorerPathSize - 3 - name.size(), 'd') + "\\";
  ASSERT_EQ((longest + name).size(), kExplorerPathSize - 1);
  int savedBeeps = -1;
  Result saved(Explore(2, nullptr, [&](HWND explorer) {
    ExplorerState* state = ExplorerStateOf(explorer);
    HWND row = ToolRowOf(explorer);
    ASSERT_TRUE(pl3::TypeDialogText(row, kExplorerNameId, (name + "s").c_str()));
    // No such folder exists. Setting it in the state is enough, since what is tested is how the
    // path is put together and not a listing.
    state->folder = longest;
    const int beeps = pl3::BeepCount();
    ASSERT_TRUE(pl3::ClickDialogButton(row, kExplorerOkId));
    savedBeeps = pl3::BeepCount() - beeps;
    ASSERT_TRUE(IsWindow(explorer)) << "nothing is returned";
    EXPECT_STREQ(state->request->resultPath, "");
    ASSERT_TRUE(pl3::TypeDialogText(row, kExplorerNameId, name.c_str()));
    ASSERT_TRUE(pl3::ClickDialogButton(row, kExplorerOkId));
  }));
  EXPECT_EQ(savedBeeps, 1);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, kExplorerChosen);
  EXPECT_EQ(std::string(saved->itemPath), longest + name);

  int openBeeps = -1;
  Result opened(Explore(1, nullptr, [&](HWND explorer) {
    ExplorerState* state = ExplorerStateOf(explorer);
    ASSERT_TRUE(pl3::PickDialogListViewText(explorer, kExplorerListId, "Board"));
    // When opening, the type is part of the path: 4090 + 9 characters are 4099, over the 4095 that
    // fit, although the bare name would fit.
    state->folder = longest;  // "Board?pcb" no longer fits
    const int beeps = pl3::BeepCount();
    SendKey(ListOf(explorer), VK_RETURN);
    openBeeps = pl3::BeepCount() - beeps;
    EXPECT_TRUE(IsWindow(explorer));
    EXPECT_STREQ(state->request->resultPath, "");
  }));
  EXPECT_EQ(openBeeps, 1);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->status, kExplorerCancelled);
}

TEST_F(FileExplorerTest, ItemStreamsFeedTheDescriptionPanel) {
  std::string description, none;
  // The states the checks return here are 1, 0 and -1, so a -2 left at the end shows that the hook
  // did not get that far.
  int boardCheck = -2, ampCheck = -2, folderCheck = -2;
  Result r(Explore(1, nullptr, [&](HWND explorer) {
    ExplorerState* state = ExplorerStateOf(explorer);
    HWND list = ListOf(explorer);
    // This refers to an entry of the explorer's listing, so it is used before anything refills the
    // list.
    const DirectoryEntry& board = *ExplorerEntryAt(state, IndexOf(list, "Board"));
    const auto text = ReadExplorerItemRecord(state, board, "description", 121);
    description = std::string(reinterpret_cast<const char*>(text.data()));
    // The stream exists but holds a record of code 121. A mismatch gives empty bytes, the same
    // answer as a missing stream.
    EXPECT_TRUE(ReadExplorerItemRecord(state, board, "description", 212).empty()) << "another record code";
    EXPECT_TRUE(ReadExplorerItemRecord(state, board, "linkfile", 20039).empty()) << "no such stream";
    const auto preview = ReadExplorerItemRecord(state, board, "bitmap", 201);
    pl3::DecodedPng image;
    EXPECT_TRUE(pl3::DecodeImageBytes(preview.data(), preview.size(), image)) << "the bytes stay whole";
    boardCheck = ExplorerCheckState(state, board);
    ampCheck = ExplorerCheckState(state, *ExplorerEntryAt(state, IndexOf(list, "Amp")));
    folderCheck = ExplorerCheckState(state, *ExplorerEntryAt(state, IndexOf(list, "Lib")));
    // Painting with one, none and several selected reads the same streams.
    ASSERT_TRUE(pl3::PickDialogListViewText(explorer, kExplorerListId, "Board"));
    // Paints at once; otherwise the painting could wait until the selection has changed again, and
    // this state would go undrawn.
    UpdateWindow(explorer);
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&kSelectAll));
    UpdateWindow(explorer);
  }));
  EXPECT_EQ(description, "Main amplifier board");
  // Board's failure is masked out (0x10 & 0x01 = 0), which gives 1; Amp's is not (0x11 & 0x01 =
  // 1), which gives 0. A folder has no completion info and gives -1.
  EXPECT_EQ(boardCheck, 1);
  EXPECT_EQ(ampCheck, 0);
  EXPECT_EQ(folderCheck, -1);
}

TEST_F(FileExplorerTest, ViewMenuChangesTheListStyle) {
  Result r(Explore(1, nullptr, [&](HWND explorer) {
    ExplorerState* state = ExplorerStateOf(explorer);
    ExplorerSetView(state, kExplorerViewLargeIcons);
    // The view is held in the type bits of the window style, so the mask removes the unrelated
    // style bits before comparing.
    EXPECT_EQ(GetWindowLongPtrA(state->list, GWL_STYLE) & LVS_TYPEMASK, static_cast<LONG_PTR>(LVS_ICON));
    ExplorerSetView(state, kExplorerViewList);
    EXPECT_EQ(GetWindowLongPtrA(state->list, GWL_STYLE) & LVS_TYPEMASK, static_cast<LONG_PTR>(LVS_LIST));
    ExplorerSetView(state, kExplorerViewDetails);
    EXPECT_EQ(GetWindowLongPtrA(state->list, GWL_STYLE) & LVS_TYPEMASK, static_cast<LONG_PTR>(LVS_REPORT));
  }));
}

TEST_F(FileExplorerTest, PlacementIsSavedAndRestored) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Pelmora3\\Initialisation", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The call was needed to make sure the key exists; its handle has no further use.
  RegCloseKey(key);
  RECT first{};
  Result r(Explore(1, nullptr, [&](HWND explorer) {
    // The rectangle is read back after the move, so the second run is compared with the position
    // the window really took.
    MoveWindow(explorer, 40, 30, 500, 300, TRUE);
    GetWindowRect(explorer, &first);
  }));
  RECT second{};
  bool visible = false;
  Result again(Explore(1, nullptr, [&](HWND explorer) {
    GetWindowRect(explorer, &second);
    // A correct rectangle alone would not show that the restored window can be seen.
    visible = IsWindowVisible(explorer);
  }));
  EXPECT_TRUE(visible);
  EXPECT_EQ(second.left, first.left);
  EXPECT_EQ(second.top, first.top);
  EXPECT_EQ(second.right, first.right);
  EXPECT_EQ(second.bottom, first.bottom);
}

TEST_F(FileExplorerTest, LogOnAsksUntilTheNameAndPasswordFit) {
  // The container now needs "abc", while Explore() still passes an empty password, so the first
  // attempt fails and brings up the log-on dialog.
  container = WriteFixture(dir, "abc");
  std::vector<std::string> passwords{"wrong", "abc"};
  int asked = 0;
  std::string userShown;
  pl3::SetDialogHook(kLogOnDialogId, [&](HWND dialog) {
    char user[130] = {};
    GetDlgItemTextA(dialog, kLogOnUserId, user, sizeof user);
    userShown = user;
    // The first dialog gets "wrong" and the second "abc"; asked both picks the answer and counts
    // the dialogs.
    pl3::TypeDialogText(dialog, kLogOnPasswordId, passwords[static_cast<std::size_t>(asked++)].c_str());
    pl3::ClickDialogButton(dialog, IDOK);
  });
  bool explored = false;
  Result r(Explore(1, nullptr, [&](HWND) { explored = true; }));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(userShown, "Administrator");
  EXPECT_TRUE(explored);
  // Two attempts fail but one message appears: the empty password handed in by the caller leads to
  // the dialog without comment, and "wrong" is the first to be reported.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"The system could not log you onto the file, check your username "
                                                  "and password are correct."}))
      << "the message comes from the second failure on";
}

TEST_F(FileExplorerTest, CancelledLogOnReturnsWithoutAPath) {
  container = WriteFixture(dir, "abc");
  pl3::SetDialogHook(kLogOnDialogId, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  bool explored = false;
  Result r(Explore(1, nullptr, [&](HWND) { explored = true; }));
  ASSERT_TRUE(r);
  // The idle hook did not run, so the explorer window was not reached. The result is still an
  // object, with the cancelled status and no path.
  EXPECT_FALSE(explored);
  EXPECT_EQ(r->status, kExplorerCancelled);
  EXPECT_EQ(r->itemPath, nullptr);
  EXPECT_TRUE(FilingContainerRecords().empty());
}

// A file that is no container says so under the message, naming the file as
// a person writes its path and why it cannot be opened.
TEST_F(FileExplorerTest, OpeningErrorsAreShownAsMessages) {
  const std::string whole = pl3test::ReadFileBytes(container);
  NetfsVolume volume = NetfsVolumeFromMemory(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size());
  ResolvedEntry lib;
  ASSERT_TRUE(NetfsOpenVolume(volume, nullptr));
  ASSERT_EQ(NetfsResolvePath(volume, "\\Lib", lib, nullptr), NetfsResult::Ok);
  // The entry's block number counts from the start of the block area, so that start is added
  // before multiplying by the block size to get a byte offset in the file.
  const std::size_t libStart = (volume.header.blockAreaStart + std::size_t{lib.Entry().firstBlock}) * kBlockSize;
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;  // the start of it
  };
  const Case cases[] = {
      {"text.p3p", "not a container, just some text\n", "not a project container"},
      {"empty.p3p", "", "the file is empty"},
      {"cut.p3p", whole.substr(0, 6000), "damaged (its block table does not lie in the file)"},
      {"cut-in-folder.p3p", whole.substr(0, libStart + 10), "cut short (its blocks need "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case expects exactly one box, so the records of the case before have to go first.
    pl3::ClearResponderRecords();
    const std::string host = dir + "/" + c.name;
    pl3test::WriteFileBytes(host, c.bytes);
    // The explorer is given the program's form of the path, while the message is expected to show
    // the host's form.
    Result bad(ExploreContainerFile(nullptr, pl3::ProgramPath(host).c_str(), 1, "\\", nullptr, "Administrator", ""));
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, kExplorerCancelled);
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    const std::string head = "Unable to open file\n" + host + ": ";
    // A position of 0 means the message starts with the expected text; what follows may carry
    // details that are not fixed here.
    EXPECT_EQ(texts[0].rfind(head + c.reason, 0), 0u) << texts[0];
    EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Pelmora3");
    EXPECT_TRUE(FilingContainerRecords().empty());
  }
  // A folder whose stored header claims more than its blocks hold: the
  // container opens (every block it uses is there), the folder shows nothing
  // and says why. (A file cut inside a folder is refused at open, above.)
  pl3::ClearResponderRecords();
  container = dir + "/folder-damaged.p3p";
  std::string damaged = whole;
  // Four 0xFF bytes at offset 4 of the folder's first block make the length far larger than its
  // blocks can hold, without changing the file's size.
  damaged.replace(libStart, 4, 4, '\xFF');  // the folder's raw length
  pl3test::WriteFileBytes(container, damaged);
  Result damagedFolder(Explore(1, nullptr, [&](HWND explorer) {
    ASSERT_TRUE(pl3::DoubleClickDialogListViewItem(explorer, kExplorerListId, IndexOf(ListOf(explorer), "Lib")));
    // The -1 keeps a missing list from passing as an empty one.
    EXPECT_EQ(ListOf(explorer) ? SendMessageA(ListOf(explorer), LVM_GETITEMCOUNT, 0, 0) : -1, 0);
  }));
  ASSERT_EQ(BoxTexts().size(), 1u);
  // The message names the folder as a path below the container file, with forward slashes in place
  // of the store's backslashes.
  const std::string folderHead = "Unable to open file\n" + container + "/Lib/: damaged at block ";
  EXPECT_EQ(BoxTexts()[0].rfind(folderHead, 0), 0u) << BoxTexts()[0];

  pl3::ClearResponderRecords();
  NetFS_CloseAll();  // the store is gone: error 1, which no message names
  Result gone(ExploreContainerFile(nullptr, container.c_str(), 1, "\\", nullptr, "Administrator", ""));
  const std::vector<std::string> texts = BoxTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "An unknown error occurred while trying to open the file, try again later\n" + container +
                          ": the container store is not running");
}

TEST_F(FileExplorerTest, BrowseRefusesALibraryForAProjectSaveAndReopensAfterUp) {
  pl3test::WriteFileBytes(dir + "/Parts.p3l", "");
  // Answers are used in the order they are queued, so these lines follow the run: the library is
  // refused, its message is confirmed, the container is opened and left by Up, and the last path
  // leads to the save.
  pl3::PushPathAnswer(dir + "/Parts.p3l");  // refused in mode 3
  pl3::PushButtonAnswer(IDOK);
  pl3::PushPathAnswer(container);           // Up at the top: the dialog again
  pl3::PushPathAnswer(dir + "/Design");     // no extension: ".p3p"
  int runs = 0;
  // The hook runs once for each explorer window. The first run goes back up to the file dialog and
  // the second types a name and saves.
  SetExplorerIdleHook([&](HWND explorer) {
    if (runs++ == 0) {
      pl3::ClickDialogButton(ToolRowOf(explorer), kExplorerUpId);
      return;
    }
    pl3::TypeDialogText(ToolRowOf(explorer), kExplorerNameId, "Saved");
    pl3::ClickDialogButton(ToolRowOf(explorer), kExplorerOkId);
  });
  char path[kExplorerPathSize] = {};
  Result r(BrowseContainerFile(nullptr, 3, nullptr, path));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, kExplorerChosen);
  EXPECT_EQ(std::string(r->itemPath), "\\Saved");
  // The path buffer receives the file of the last choice, with the extension that was added to it.
  EXPECT_EQ(std::string(path), dir + "/Design.p3p");
  std::vector<pl3::ResponderRecord> dialogs;
  for (const pl3::ResponderRecord& rec : pl3::ResponderRecords())
    if (rec.kind == pl3::ResponderKind::OpenFile) dialogs.push_back(rec);
  // One file dialog belongs to each of the three queued paths, which shows that both the refusal
  // and the step up ask again.
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0].text, "PL3 Projects (*.P3P)|*.P3P") << "a project save offers projects only";
  EXPECT_NE(dialogs[2].initial.find("Design.p3p"), std::string::npos) << "the dialog opens again at the same file";
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"You cannot save this object to a library, please select a project"}));
}

TEST_F(FileExplorerTest, BrowseCancelReturnsNothingAndFiltersFollowTheMode) {
  pl3::PushCancelAnswer();
  // Cancelling the file dialog gives null, not a result with the cancelled status. A null output
  // path is accepted too.
  EXPECT_EQ(BrowseContainerFile(nullptr, 1, nullptr, nullptr), nullptr);
  pl3::PushCancelAnswer();
  EXPECT_EQ(BrowseContainerFile(nullptr, 2, nullptr, nullptr), nullptr);
  ASSERT_EQ(pl3::ResponderRecords().size(), 2u);
  // Opening in mode 1 puts the combined filter first, while mode 2 starts with the libraries; the
  // same three filters appear in both.
  EXPECT_EQ(pl3::ResponderRecords()[0].text,
            "PL3 Files (*.P3P, *.P3L)|*.P3P;*.P3L|PL3 Projects (*.P3P)|*.P3P|PL3 Libraries (*.P3L)|*.P3L");
  EXPECT_EQ(pl3::ResponderRecords()[1].text,
            "PL3 Libraries (*.P3L)|*.P3L|PL3 Projects (*.P3P)|*.P3P|PL3 Files (*.P3P, *.P3L)|*.P3P;*.P3L");
  // Both flags must be set; other flags are masked out and may vary.
  EXPECT_EQ(pl3::ResponderRecords()[0].flags & (OFN_EXPLORER | OFN_HIDEREADONLY), OFN_EXPLORER | OFN_HIDEREADONLY);
}

}  // namespace
