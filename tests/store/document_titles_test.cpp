/*
 * Checks the titles of document windows, the choosers that pick an item from a container, and the
 * messages that reach windows when an item changes. The fixture starts the store, creates a client
 * window and makes a parent entity; documents are built by hand under that parent or loaded from a
 * container that WriteContainer puts on disk. What the browser, the explorer and the windows'
 * designs answer is scripted in filingfakes::Recorded(), and what the windows hear lands in
 * gHeard.
 */
#include "store/document_titles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/filing_settings.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "store/tower.h"
#include "tests/store/filing_seam_fakes.h"
#include "tests/store/tower_test_support.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {

struct Heard {
  HWND window;
  UINT message;
};
// Global because a window procedure is handed no test object. SetUp empties it, so messages of one
// test do not count in the next.
std::vector<Heard> gHeard;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  // Creation and activation send messages too; keeping only these two lets the notification test
  // compare exact counts.
  if (m == WM_USER + 2 || m == WM_USER + 100) gHeard.push_back({hwnd, m});
  return DefWindowProcA(hwnd, m, w, l);
}

// Registering a name that is already taken fails and leaves the first class as it is, so SetUp can
// call this before every test.
void Register(const char* name) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &RecordingProc;
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

// Holds 511 characters and the ending zero; a longer title would come back cut.
std::string TitleOf(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Replaces rather than adds: older children of the code go first, so a later lookup finds this
// value. The value is stored as raw bytes, so T has to be a plain type such as a handle or an
// integer. Releasing the Tower leaves the new entity in the tree.
template <typename T>
void Put(const Tower* t, std::uint16_t code, const T& value) {
  DeleteChildEntities(t, code);
  Tower* r = InsertEntity(t, sizeof value, code, &value);
  ReleaseTower(&r);
}
void PutText(const Tower* t, std::uint16_t code, const std::string& text) {
  DeleteChildEntities(t, code);
  // The ending zero is stored as well: "Scratch board" takes 14 bytes.
  Tower* r = InsertEntity(t, static_cast<std::uint32_t>(text.size() + 1), code, text.c_str());
  ReleaseTower(&r);
}

class TitlesTest : public testing::Test {
 protected:
  void SetUp() override {
    gHeard.clear();
    // The classes have to exist before a window is created from them. PCB_CHILD and
    // Schematic_Child are the two that count as document windows.
    for (const char* c : {"PCB_CHILD", "Schematic_Child", "OTHER_CHILD", "MDICLIENT_TEST"}) Register(c);
    client = CreateWindowExA(0, "MDICLIENT_TEST", "", 0, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    // CountDocumentWindows is given no window, so it depends on this global naming the test's
    // client.
    MDIClientWindow = client;
    parent = towertest::NewTopLevelEntity(810);
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
  }
  void TearDown() override {
    ReleaseTower(&parent);
    MDIClientWindow = nullptr;
    ShutdownFilingSystem();
  }
  HWND Child(const char* className) {
    return CreateWindowExA(0, className, "", WS_CHILD, 0, 0, 100, 100, client, nullptr, nullptr, nullptr);
  }
  // A document of `code` under the parent whose window is `window`.
  Tower* Document(std::uint16_t code, HWND window) {
    // The caller releases the returned Tower. No payload is needed, since the title comes from the
    // type code and the child records.
    Tower* d = InsertEntity(parent, 0, code, nullptr);
    Put(d, kRecordDocumentWindow, window);
    return d;
  }
  HWND client = nullptr;
  Tower* parent = nullptr;
};

// Builds a user and permission tree, adds one record stream per item and writes the image of the
// whole tree to disk. User 1 gets all four low permission bits on the root and user 2 only
// reading, which is why a guest's documents open for viewing.
std::string WriteContainer(const std::string& path, const std::vector<std::pair<std::string, std::uint16_t>>& items) {
  NetfsTreeNode tree = NetfsNewTree({MakeUserRecord(1, "Administrator", ""), MakeUserRecord(2, "guest", "")},
                                    {MakePermissionRecord(1, 0xF, "\\"), MakePermissionRecord(2, kRightRead, "\\")});
  Tower* scratch = towertest::NewTopLevelEntity(811);
  for (const auto& [itemPath, code] : items) {
    Tower* doc = InsertEntity(scratch, 4, code, "doc");
    const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(doc));
    // The stream lies one level below the item: "\Amp?pcb" is stored as "\Amp?pcb\data".
    NetfsTreePutContent(tree, itemPath + "\\data", stream.data(), stream.size());
    // The entity is deleted through its Tower, so this has to come before the Tower is released.
    DeleteEntity(doc);
    ReleaseTower(&doc);
  }
  ReleaseTower(&scratch);
  const ByteBuffer image = NetfsBuildImage(tree);
  // The iterator pair carries zero bytes across, where a C string would end at the first one.
  pl3test::WriteFileBytes(path, std::string(image.begin(), image.end()));
  return path;
}

}  // namespace

// Takes the title from its plainest form upwards: the type alone, the change mark, a name, and
// last the container with the item's path, which wins over the name.
TEST_F(TitlesTest, NewPcbThenModified) {
  HWND window = Child("PCB_CHILD");
  Tower* doc = Document(kItemPcb, window);
  UpdateDocumentWindowTitle(doc);
  EXPECT_EQ(TitleOf(window), "New pcb");
  // The record's presence counts, not its value: a stored 0 still brings the star.
  Put(doc, kRecordModifiedNote, std::uint32_t{0});
  UpdateDocumentWindowTitle(doc);
  EXPECT_EQ(TitleOf(window), "New pcb *");
  EXPECT_EQ(filingfakes::Recorded().tabCaptionUpdates, (std::vector<HWND>{window, window}));

  PutText(doc, kRecordName, "Scratch board");
  // DocumentWindowTitle only makes the text. It adds no tab caption update, so the count further
  // down is still 2.
  EXPECT_EQ(DocumentWindowTitle(doc), "Scratch board *");
  PutText(doc, kRecordItemPath, "\\Designs\\Amp");
  PutText(doc, kRecordLibraryName, "\\work\\Board.p3p");
  // The container's name and the item's place in it read as a path does.
  EXPECT_EQ(DocumentWindowTitle(doc), "Board.p3p/Designs/Amp *");

  // Without a window record nothing happens.
  Tower* orphan = InsertEntity(parent, 0, kItemShape, nullptr);
  UpdateDocumentWindowTitle(orphan);
  EXPECT_EQ(filingfakes::Recorded().tabCaptionUpdates.size(), 2u);
  ReleaseTower(&orphan);
  ReleaseTower(&doc);
}

// The marks have a fixed order: page, change star, recovered, read only. The type after the
// question mark does not show in the title.
TEST_F(TitlesTest, SchematicFromAReadOnlyContainerTakesEveryMarkInOrder) {
  const std::string dir = pl3test::MakeTempDir("titles");
  const std::string path = WriteContainer(dir + "/Proj.p3p", {{"\\Sheets\\Main?schematic", kItemSchematic}});
  // With no write permission left, opening the container works on a temporary copy, as the flag
  // asserted below shows.
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  ContainerRecord* record = FilingSystem_OpenContainer(path.c_str(), "Administrator", "");
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(record->flags & kContainerTemporaryCopy);
  Tower* doc = FilingSystem_OpenDocument(record, "\\Sheets\\Main?schematic", parent);
  ASSERT_NE(doc, nullptr);

  HWND window = Child("Schematic_Child");
  Put(doc, kRecordDocumentWindow, window);
  // The title shows one less than this counter: 4 gives the 3 after the slash, and the page's own
  // 2 stands before it.
  Put(doc, kRecordPageNumber, std::uint32_t{4});  // the page counter: three pages
  Tower* page = InsertEntity(doc, 0, kItemSchematicPage, nullptr);
  Put(page, kRecordPageNumber, std::uint32_t{2});
  // The page number follows what the window shows, so the window's design has to be the page and
  // not the document.
  filingfakes::Recorded().windowDesigns[window] = page;
  Put(doc, kRecordModifiedNote, std::uint32_t{0});
  Put(doc, kRecordRecovered, std::uint32_t{0});
  UpdateDocumentWindowTitle(doc);
  // The title names the original file, not some name of its temporary copy.
  EXPECT_EQ(TitleOf(window), "Proj.p3p/Sheets/Main Page 2/3 * (Recovered) (Read Only)");

  // The read-only warning, once per call.
  WarnReadOnlyDuplicate(doc);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text,
            "The original file was read only, this file is a temporary duplicate file which has been opened and "
            "cannot be saved.");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Pelmora3");
  // The mask drops the button bits, so only the icon is compared.
  EXPECT_EQ(pl3::ResponderRecords()[0].flags & MB_ICONMASK, MB_ICONEXCLAMATION);
  Tower* plain = Document(kItemPcb, window);
  // This document comes from no temporary copy, so no second message is added.
  WarnReadOnlyDuplicate(plain);
  EXPECT_EQ(pl3::ResponderRecords().size(), 1u);
  ReleaseTower(&plain);
  ReleaseTower(&page);
  ReleaseTower(&doc);
}

TEST_F(TitlesTest, DocumentWindowsOfTheClient) {
  HWND pcb = Child("PCB_CHILD");
  Child("Schematic_Child");
  Child("OTHER_CHILD");
  EXPECT_EQ(IsDocumentWindowClass(pcb), 1);
  EXPECT_EQ(IsDocumentWindowClass(client), 0);
  EXPECT_EQ(CountDocumentWindows(), 2);
}

TEST_F(TitlesTest, ChoosersSplitTheItemAndRestoreTheActiveWindow) {
  HWND top = CreateWindowExA(0, "OTHER_CHILD", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetActiveWindow(top);
  auto& fake = filingfakes::Recorded();
  // The fake activates this window while it answers. Without it the active window would not change
  // and the checks for `top` would prove nothing.
  fake.browserWindow = CreateWindowExA(0, "OTHER_CHILD", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  fake.containerPath = "\\work\\Lib.p3l";
  fake.itemPath = "\\Parts\\R0805?pcbsymbol";
  // The item is split at the question mark into name and type. The last argument is the
  // ExplorerMode during the browse, which is back at 1 afterwards.
  StoreItemChoice* choice = ChooseStoreItem(nullptr, "*.p3l", 2, 5);
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->containerPath, "\\work\\Lib.p3l");
  EXPECT_EQ(choice->name, "\\Parts\\R0805");
  EXPECT_EQ(choice->type, "pcbsymbol");
  // Choosing alone loads nothing.
  EXPECT_EQ(choice->document, nullptr);
  EXPECT_EQ(fake.explorerModesSeen, std::vector<int>{5});
  EXPECT_EQ(ExplorerMode, 1);
  EXPECT_EQ(GetActiveWindow(), top);
  FreeStoreItemChoice(choice);
  FreeStoreItemChoice(nullptr);

  fake.itemPath.clear();  // cancelled
  EXPECT_EQ(ChooseStoreItem(nullptr, "*.p3l", 2, 3), nullptr);
  EXPECT_EQ(GetActiveWindow(), top);

  fake.itemPath = "\\a?shape";
  fake.status = 7;
  std::uint32_t status = 0;
  choice = ExploreStoreItem(nullptr, "\\work\\Lib.p3l", 1, 2, &status);
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(status, 7u);
  EXPECT_EQ(fake.explorerStarts, std::vector<std::string>{"\\work\\Lib.p3l|\\"});
  EXPECT_EQ(GetActiveWindow(), top);
  // The cancelled browse counts as well, hence the 3 in the middle.
  EXPECT_EQ(fake.explorerModesSeen, (std::vector<int>{5, 3, 2}));
  EXPECT_EQ(ExplorerMode, 1);
  FreeStoreItemChoice(choice);
}

// Sets two ways of opening side by side: loading closes the container again, while opening for
// editing keeps its record open and names it in the document.
TEST_F(TitlesTest, ChooseAndOpen) {
  const std::string dir = pl3test::MakeTempDir("choose");
  const std::string path = WriteContainer(dir + "/Lib.p3l", {{"\\Parts\\R1?shape", kItemShape}});
  auto& fake = filingfakes::Recorded();
  fake.containerPath = path;
  fake.itemPath = "\\Parts\\R1?shape";

  StoreItemChoice* loaded = ChooseAndOpenStoreItem(nullptr, "", 1, parent);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(TowerEntity(loaded->document)->typeCode, kItemShape);
  EXPECT_TRUE(FilingContainerRecords().empty()) << "loading keeps nothing open";
  FreeStoreItemChoice(loaded);

  StoreItemChoice* editing = ChooseAndOpenForEditing(nullptr, "", 1, parent);
  ASSERT_NE(editing, nullptr);
  ASSERT_NE(editing->record, nullptr);
  ContainerRecord* named = nullptr;
  std::memcpy(&named, GetEntityData(editing->document, kRecordContainerRecord), sizeof named);
  EXPECT_EQ(named, editing->record);
  EXPECT_EQ(editing->record->entries.size(), 1u);
  // Opening an item that is already open for editing gives the same entity, not a second copy.
  StoreItemChoice* again = OpenStoreItemChoice(editing->record, "\\Parts\\R1?shape", parent);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(TowerEntity(again->document), TowerEntity(editing->document));
  EXPECT_EQ(again->type, "shape");
  FreeStoreItemChoice(again);
  // Kept aside because the choice is freed next, while the container stays open.
  ContainerRecord* record = editing->record;
  FreeStoreItemChoice(editing);

  // The container exists but holds no such item, so the failure comes after the container is
  // found.
  fake.itemPath = "\\Parts\\Missing?shape";
  EXPECT_EQ(ChooseAndOpenStoreItem(nullptr, "", 1, parent), nullptr);
  // A failed open for editing leaves a record that was open before alone,
  // even with nothing in use, and closes one it opened itself.
  FilingSystem_CloseFile(record, "\\Parts\\R1?shape\\data");
  ASSERT_EQ(record->useCount, 0u);
  EXPECT_EQ(ChooseAndOpenForEditing(nullptr, "", 1, parent), nullptr);
  ASSERT_EQ(FilingContainerRecords(), std::vector<ContainerRecord*>{record});
  FilingSystem_CloseContainer(record);
  EXPECT_EQ(ChooseAndOpenForEditing(nullptr, "", 1, parent), nullptr);
  EXPECT_TRUE(FilingContainerRecords().empty());
}

// A window showing the changed item gets WM_USER + 2, and one linked to it by name gets WM_USER +
// 100. In both broadcasts of kind 1 the viewing window hears first.
TEST_F(TitlesTest, NotificationsReachViewersLinkedWindowsAndTheProjectTree) {
  const std::string dir = pl3test::MakeTempDir("notify");
  const std::string path = WriteContainer(dir + "/Proj.p3p", {{"\\Amp?schematic", kItemSchematic}, {"\\Amp?pcb", kItemPcb}});
  LoadLastDirectories("", "");
  // A guest opens the items for viewing only.
  ContainerRecord* record = FilingSystem_OpenContainer(path.c_str(), "guest", "");
  ASSERT_NE(record, nullptr);
  Tower* schematic = FilingSystem_OpenDocument(record, "\\Amp?schematic", parent);
  ASSERT_NE(schematic, nullptr);
  EXPECT_EQ(record->entries[0].access, kAccessViewing);
  Tower* pcb = FilingSystem_OpenDocument(record, "\\Amp?pcb", parent);
  ASSERT_NE(pcb, nullptr);
  HWND viewer = Child("Schematic_Child");
  HWND board = Child("PCB_CHILD");
  auto& fake = filingfakes::Recorded();
  fake.windowDesigns[viewer] = schematic;
  fake.windowDesigns[board] = pcb;
  // A linked name has no type, and its capitals differ from the item's, so the match below also
  // shows that case is ignored.
  fake.linkedItems[pcb] = "\\AMP";

  // Someone editing an item of the same path in another container is no
  // viewer: the window that edits the item itself does not hear of changes.
  const std::string other = WriteContainer(dir + "/Other.p3p", {{"\\Amp?schematic", kItemSchematic}});
  ContainerRecord* editing = FilingSystem_OpenContainer(other.c_str(), "Administrator", "");
  ASSERT_NE(editing, nullptr);
  Tower* edited = FilingSystem_OpenDocument(editing, "\\Amp?schematic", parent);
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(editing->entries[0].access, kAccessEditing);
  HWND editor = Child("Schematic_Child");
  fake.windowDesigns[editor] = edited;
  // A schematic page linked to the same name hears of its board, not of its schematic.
  HWND sheet = Child("Schematic_Child");
  Tower* page = Document(kItemSchematicPage, sheet);
  fake.windowDesigns[sheet] = page;
  fake.linkedItems[page] = "\\Amp";

  // Kind 1 names the changed item: the viewer of it and the board linked to it hear.
  const auto broadcast = [&](std::uint32_t kind, const std::string& item) {
    // The layout is 4 bytes of kind, the path and a zero that the filled vector already holds:
    // "\Amp?pcb" makes 4 + 8 + 1 = 13 bytes.
    std::vector<std::uint8_t> data(4 + item.size() + 1, 0);
    std::memcpy(data.data(), &kind, 4);
    std::memcpy(data.data() + 4, item.c_str(), item.size());
    NetFS_BroadcastNotification(record->handle, data.data(), static_cast<std::uint32_t>(data.size()));
  };
  broadcast(1, "\\amp?SCHEMATIC");
  ASSERT_EQ(gHeard.size(), 2u);
  EXPECT_EQ(gHeard[0].window, viewer);
  EXPECT_EQ(gHeard[0].message, WM_USER + 2u);
  EXPECT_EQ(gHeard[1].window, board);
  EXPECT_EQ(gHeard[1].message, WM_USER + 100u);
  gHeard.clear();
  broadcast(1, "\\Amp?pcb");  // the board views it; the page is linked to it
  ASSERT_EQ(gHeard.size(), 2u);
  EXPECT_EQ(gHeard[0].window, board);
  EXPECT_EQ(gHeard[0].message, WM_USER + 2u);
  EXPECT_EQ(gHeard[1].window, sheet);
  EXPECT_EQ(gHeard[1].message, WM_USER + 100u);
  // Kind 9 reaches no project tree handler. The two broadcasts of kind 1 above come first in the
  // list.
  for (std::uint32_t k : {2u, 3u, 4u, 9u}) broadcast(k, "\\amp?SCHEMATIC");
  EXPECT_EQ(fake.projectTreeKinds, (std::vector<int>{1, 1, 2, 3, 4}));
  ReleaseTower(&page);
  ReleaseTower(&edited);
  ReleaseTower(&pcb);
  ReleaseTower(&schematic);
}
