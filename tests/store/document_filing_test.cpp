/*
 * Runs the store's filing functions against container files on disk and checks both what they
 * return and what they leave behind. The usual path is to open a container as a ContainerRecord,
 * open or load an item from it as a Tower below a parent, then release the tower, close the file
 * and close the container. The record's entries and useCount show what is still open. The last
 * error, the responder messages and FilingAlreadyOpen are state shared between calls, so the tests
 * read them straight after the call they belong to. The name and path tests need no container.
 */
#include "store/document_filing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/core_utilities.h"
#include "platform/kernel_files.h"
#include "platform/registry.h"
#include "platform/responder.h"
#include "store/filing_settings.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "store/tower.h"
#include "tests/store/filing_fixture.h"
#include "tests/store/filing_seam_fakes.h"
#include "tests/store/store_snapshot.h"
#include "tests/store/tower_test_support.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {

using towertest::FirstOfCode;
using towertest::WordAt;
using towertest::Words;

using filingtest::CountChildren;
using filingtest::FilingTest;
using filingtest::PcbStream;
using filingtest::PutStream;
using filingtest::StandardTree;
using filingtest::WriteTree;
using filingtest::kInstanceInfo;
using filingtest::kPadStackDef;

}  // namespace

TEST(FilingNames, ItemTypes) {
  EXPECT_EQ(ItemTypeCodeFromName("PCB"), kItemPcb);
  EXPECT_EQ(ItemTypeCodeFromName("SchematicSymbol"), kItemSchematicSymbol);
  EXPECT_EQ(ItemTypeCodeFromName("package"), kItemPackage);
  // The two directions are not symmetrical: code 121 gives the name "description", but that name
  // gives 0, the same answer as for a name that does not exist. A caller therefore cannot turn a
  // name from ItemTypeName back into a code in general.
  EXPECT_EQ(ItemTypeCodeFromName("description"), 0) << "only the editor types are known by name";
  EXPECT_EQ(ItemTypeCodeFromName("bogus"), 0);
  EXPECT_STREQ(ItemTypeName(121), "description");
  EXPECT_STREQ(ItemTypeName(8100), "3d view");
  EXPECT_STREQ(ItemTypeName(4242), "unknown");
}

TEST_F(FilingTest, OpenDocumentLoadsWithReferencesRePointedAndPathRecords) {
  ContainerRecord* record = OpenAs("Administrator");
  ASSERT_NE(record, nullptr);
  Tower* doc = FilingSystem_OpenDocument(record, "\\Designs\\Amp?pcb", parent);
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(FilingAlreadyOpen());
  const Entity* pcb = TowerEntity(doc);
  EXPECT_EQ(pcb->typeCode, kItemPcb);
  // References inside a stored item have to name the nodes of the loaded copy. Word 4 of the
  // instance record is compared with the reference of the pad stack definition that this load
  // created.
  EXPECT_EQ(WordAt(FirstOfCode(pcb, kInstanceInfo), 4), NodeRefOf(FirstOfCode(pcb, kPadStackDef)));
  EXPECT_EQ(DocumentText(doc, kRecordItemPath), "\\Designs\\Amp");
  EXPECT_EQ(DocumentText(doc, kRecordFileName), "Amp");
  EXPECT_EQ(DocumentText(doc, kRecordLibraryName), NetFS_FullPath(path.c_str()));
  ContainerRecord* named = nullptr;
  // The payload holds the record's pointer itself, not a copy of the record. Copying its bytes out
  // avoids assuming that the payload is aligned for a pointer.
  std::memcpy(&named, GetEntityData(doc, kRecordContainerRecord), sizeof named);
  EXPECT_EQ(named, record);
  // These counts are exact so that the second open below can show it did no work: conversions must
  // still be 1 after it.
  EXPECT_EQ(filingfakes::Recorded().conversions, 1);
  EXPECT_EQ(filingfakes::Recorded().fontRemaps, 1);
  EXPECT_EQ(filingfakes::Recorded().undoClears, 1) << "a loaded design's history names nodes of another run";
  ASSERT_EQ(record->entries.size(), 1u);
  EXPECT_EQ(record->entries[0].access, kAccessEditing);
  EXPECT_EQ(record->useCount, 1u);
  // Starting at -1 makes sure the 0 checked below was written by the look-up and was not there
  // already.
  int index = -1;
  EXPECT_EQ(FindDocumentOpenFile(doc, &index), record);
  EXPECT_EQ(index, 0);

  // Opening it again hands back the same document and asks the store nothing.
  Tower* again = FilingSystem_OpenDocument(record, "\\DESIGNS\\amp?PCB", parent);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(FilingAlreadyOpen());
  EXPECT_EQ(TowerEntity(again), pcb);
  EXPECT_EQ(record->entries.size(), 1u);
  EXPECT_EQ(filingfakes::Recorded().conversions, 1);
  // The second open gave its own handle to the same entity. Releasing it leaves the document in
  // place, and the first handle is released separately at the end.
  ReleaseTower(&again);

  // The document was opened by its item path but is closed by the path of its data file; both lead
  // to the same entry. Closing the file empties the record but does not remove it, which is why
  // the container is closed as a separate step.
  FilingSystem_CloseFile(record, "\\Designs\\Amp?pcb\\data");
  EXPECT_EQ(record->useCount, 0u);
  EXPECT_TRUE(record->entries.empty());
  FilingSystem_CloseContainer(record);
  EXPECT_TRUE(FilingContainerRecords().empty());
  ReleaseTower(&doc);
}

TEST_F(FilingTest, LoadItemKeepsTheEditingEntryAndItsLock) {
  ContainerRecord* record = OpenAs("Administrator");
  Tower* doc = FilingSystem_OpenDocument(record, "\\Designs\\Amp?pcb", parent);
  ASSERT_NE(doc, nullptr);
  // The item is loaded below another top-level entity, so the result can be told apart from the
  // document already open for editing below parent.
  Tower* other = towertest::NewTopLevelEntity(801);
  Tower* item = FilingSystem_LoadItem(record, "\\Designs\\Amp?pcb\\data", other);
  ASSERT_NE(item, nullptr);
  EXPECT_NE(TowerEntity(item), TowerEntity(doc));
  // LoadItem needs the file only while it reads. It must give back just its own use: the editing
  // entry still points at the first document, and useCount is 1, neither 2 nor 0.
  ASSERT_EQ(record->entries.size(), 1u);
  EXPECT_EQ(TowerEntity(record->entries[0].document), TowerEntity(doc));
  EXPECT_EQ(record->useCount, 1u);
  // Asking NetFS directly for the same lock goes past the record's own bookkeeping and shows that
  // the lock itself survived, not only the entry that describes it.
  EXPECT_EQ(NetFS_OpenFile(record->handle, "\\Designs\\Amp?pcb\\data", kLockEditing), 0);
  EXPECT_EQ(NetFS_GetLastError(), 9u) << "the edit lock is still held";
  ReleaseTower(&item);
  ReleaseTower(&other);
  ReleaseTower(&doc);
}

TEST_F(FilingTest, AccessMessagesAndViewingOnly) {
  ContainerRecord* record = OpenAs("guest");
  ASSERT_NE(record, nullptr);
  // Too few rights for editing is not a failure here: the file is opened at index 0 with viewing
  // access and the user is told. The save that follows is what gets refused, with error 7.
  EXPECT_EQ(FilingSystem_OpenFileForEditing(record, "\\Designs\\Amp?pcb\\data"), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text,
            "You do not have sufficient access rights to open the file for editing, opening for viewing only.");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Pelmora3");
  EXPECT_EQ(record->entries[0].access, kAccessViewing);
  EXPECT_EQ(FilingSystem_SaveDocument(record, "\\Designs\\Amp?pcb\\data", parent), 0);
  EXPECT_EQ(NetFS_GetLastError(), 7u);
  FilingSystem_CloseFile(record, "\\Designs\\Amp?pcb\\data");
  FilingSystem_CloseContainer(record);

  // Each check expects exactly one message, so the messages of the previous step have to be
  // cleared first.
  pl3::ClearResponderRecords();
  record = OpenAs("nobody");
  ASSERT_NE(record, nullptr);
  // A user who may not even view gets -1 and no entry, so there is nothing to close afterwards.
  EXPECT_EQ(FilingSystem_OpenFileForEditing(record, "\\Designs\\Amp?pcb\\data"), -1);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "You do not have sufficient access rights.");
  EXPECT_TRUE(record->entries.empty());

  // A read failure other than rights: the error message, then viewing only.
  pl3::ClearResponderRecords();
  // Disconnecting the handle while the record stays makes the next read fail with error 14, a
  // cause other than rights. The entries were empty before this call, so entry 0 checked below
  // comes from it.
  NetFS_Disconnect(record->handle);
  EXPECT_EQ(FilingSystem_OpenFileForEditing(record, "\\Designs\\Amp?pcb\\data"), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "FilingSystem_OpenFileForEditing - Read - Error (14)");
  EXPECT_EQ(record->entries[0].access, kAccessViewing);
}

TEST_F(FilingTest, DamagedItemLeavesNoOpenFile) {
  ContainerRecord* record = OpenAs("Administrator");
  EXPECT_EQ(FilingSystem_OpenDocument(record, "\\Designs\\Broken?pcb", parent), nullptr);
  EXPECT_EQ(NetFS_GetLastError(), 13u);
  EXPECT_TRUE(record->entries.empty());
  EXPECT_EQ(record->useCount, 0u);
  // A first child of 0 means that no partly loaded document was left linked below the parent.
  EXPECT_EQ(TowerEntity(parent)->firstChild, 0u);
  EXPECT_EQ(FilingSystem_LoadItem(record, "\\Designs\\Missing?pcb\\data", parent), nullptr);
  EXPECT_EQ(record->useCount, 0u);

  // An entry that was open before the failed load keeps its place and lock.
  ASSERT_EQ(FilingSystem_OpenFileForEditing(record, "\\Designs\\Broken?pcb\\data"), 0);
  EXPECT_EQ(FilingSystem_OpenDocument(record, "\\Designs\\Broken?pcb", parent), nullptr);
  EXPECT_EQ(NetFS_GetLastError(), 13u);
  ASSERT_EQ(record->entries.size(), 1u);
  EXPECT_EQ(record->entries[0].access, kAccessEditing);
  EXPECT_EQ(record->useCount, 1u);
  EXPECT_EQ(NetFS_OpenFile(record->handle, "\\Designs\\Broken?pcb\\data", kLockEditing), 0);
  EXPECT_EQ(NetFS_GetLastError(), 9u) << "the edit lock is still held";
}

// An item stream with a chain of `levels` entities below its PCB.
std::vector<std::uint8_t> ChainedPcbStream(int levels) {
  // Numbers are written low byte first. Two levels give a count of 3, the PCB with flag 0x04, then
  // 0x14 and an entity with flag 0x04, then 0x14 and a last entity with flag 0. That is 4 + 9 + 2
  // * 10 = 33 bytes. The flag is 0x04 only on entities that have another below them, and the
  // payload lengths are 0, so depth is the only unusual thing about the stream.
  std::vector<std::uint8_t> b;
  const auto u32 = [&b](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto entity = [&b, &u32](std::uint8_t flag, std::uint16_t code) {
    b.insert(b.end(), {flag, 0, 0, static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8)});
    u32(0);
  };
  u32(static_cast<std::uint32_t>(levels) + 1);
  entity(levels ? 0x04 : 0, kItemPcb);
  for (int i = 1; i <= levels; ++i) {
    b.push_back(0x14);
    entity(i < levels ? 0x04 : 0, 50);
  }
  return b;
}

// A damaged item opened for editing, loaded, or reloaded over its open
// document is refused with what is wrong with its stream, and the store is
// exactly as it was: nothing of the new document stays, no open file of it
// stays, and a reloaded document stays as it was.
TEST_F(FilingTest, DamagedItemsAreRefusedWithTheirReasonAndTheStoreExactlyAsItWas) {
  const std::vector<std::uint8_t> good = PcbStream(1);
  const auto cut = [&good](std::size_t size) { return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(size)); };
  std::vector<std::uint8_t> smallCount = good;
  // The count is stored low byte first at the start of the stream, so changing byte 0 lowers it
  // while the records themselves stay intact.
  smallCount[0] = 2;
  std::vector<std::uint8_t> longer = good;
  ASSERT_EQ(longer[4] & 0x08, 0) << "the PCB record carries no saved address: its length is at byte 9";
  // Byte 11 is the third byte of the length that starts at byte 9, so a 1 there stands for 65536.
  longer[11] = 1;  // 64 KB more than the stream holds
  struct Case {
    const char* what;
    std::vector<std::uint8_t> stream;
    const char* reason;
  };
  const Case cases[] = {
      {"cut after the count", cut(4), "it ends before its count of records"},
      {"cut in the last payload", cut(good.size() - 1), "a payload runs past its end"},
      {"a count below its records", smallCount, "its records run on past its count"},
      {"a record longer than the stream", longer, "a payload runs past its end"},
      {"nesting past the limit", ChainedPcbStream(32), "its lists nest deeper than the store allows"},
  };
  ContainerRecord* record = OpenAs("Administrator");
  ASSERT_NE(record, nullptr);
  // This document stays open through the whole loop as entry 0, which is the index the reload uses
  // for each case.
  Tower* open = FilingSystem_OpenDocument(record, "\\Designs\\Amp?pcb", parent);
  ASSERT_NE(open, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // For the first case this gives "damaged (the item's data cannot be read: damaged item stream:
    // it ends before its count of records)".
    const std::string expected = std::string("damaged (the item's data cannot be read: damaged item stream: ") + c.reason + ")";
    ASSERT_EQ(NetFS_WriteFile(record->handle, "\\Designs\\Bad?pcb\\data", c.stream.data(),
                              static_cast<std::uint32_t>(c.stream.size())), 1);
    // The same bytes also replace the file of the open document. The document in memory is still
    // good, so the reload is the first call to meet the damage.
    ASSERT_EQ(NetFS_WriteFile(record->handle, "\\Designs\\Amp?pcb\\data", c.stream.data(),
                              static_cast<std::uint32_t>(c.stream.size())), 1);
    // The snapshot is taken after both writes and before the first refused call, so a difference
    // can only come from the three calls below it.
    const storetest::StoreSnapshot before = storetest::StoreSnapshot::Take();
    EXPECT_EQ(FilingSystem_OpenDocument(record, "\\Designs\\Bad?pcb", parent), nullptr);
    EXPECT_EQ(NetFS_GetLastError(), 13u);
    EXPECT_EQ(NetFS_GetLastErrorText(), expected);
    EXPECT_EQ(FilingSystem_LoadItem(record, "\\Designs\\Bad?pcb\\data", parent), nullptr);
    EXPECT_EQ(NetFS_GetLastErrorText(), expected);
    EXPECT_EQ(FilingSystem_ReloadDocument(record, 0), nullptr);
    EXPECT_EQ(NetFS_GetLastErrorText(), expected);
    // One comparison covers the open, the load and the reload together. An empty text means that
    // the two snapshots do not differ.
    EXPECT_EQ(storetest::SnapshotDifference(before, storetest::StoreSnapshot::Take()), "");
    ASSERT_EQ(record->entries.size(), 1u) << "only the open document's file";
    EXPECT_EQ(TowerEntity(record->entries[0].document), TowerEntity(open));
    EXPECT_EQ(record->useCount, 1u);
  }
  ReleaseTower(&open);
  FilingSystem_CloseFile(record, "\\Designs\\Amp?pcb\\data");
  FilingSystem_CloseContainer(record);
}

TEST_F(FilingTest, ReadOnlyContainersOpenThroughTheirOwnTemporaryCopies) {
  // A second read-only file of the same name, in another folder, with other content.
  const std::string otherDir = pl3test::MakeTempDir("filing-other");
  // Both files are called Board.p3p and hold an item of the same path. Only the tag differs, 1 in
  // the fixture's file and 2 here, so a mix-up between the two copies would show in the loaded
  // documents.
  NetfsTreeNode tree = StandardTree();
  PutStream(tree, "\\Designs\\Amp?pcb\\data", PcbStream(2));
  const std::string otherPath = WriteTree(otherDir + "/Board.p3p", tree);
  for (const std::string& p : {path, otherPath})
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

  ContainerRecord* first = OpenAs("Administrator");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->flags & kContainerTemporaryCopy, kContainerTemporaryCopy);
  // The path is kept as a string of its own because it is needed after the container, and its
  // handle, are closed.
  const std::string copy = first->handle->fullPath;
  EXPECT_NE(copy, NetFS_FullPath(path.c_str()));
  EXPECT_TRUE(fs::exists(pl3::HostPath(copy)));
  EXPECT_EQ(fs::path(pl3::HostPath(copy)).filename(), "Board.p3p") << "the copy keeps the file's name";
  // Opening the same file again does not add to a count that closes must match: the single
  // CloseContainer further down is enough to remove the copy.
  EXPECT_EQ(OpenAs("Administrator"), first) << "one record and one copy";

  ContainerRecord* second = FilingSystem_OpenContainer(otherPath.c_str(), "Administrator", "");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  Tower* a = FilingSystem_OpenDocument(first, "\\Designs\\Amp?pcb", parent);
  Tower* b = FilingSystem_OpenDocument(second, "\\Designs\\Amp?pcb", parent);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(towertest::TagOf(TowerEntity(a)), 1u);
  EXPECT_EQ(towertest::TagOf(TowerEntity(b)), 2u) << "each file's own documents";
  EXPECT_EQ(FilingSystem_SaveDocument(first, "\\Designs\\Amp?pcb\\data", a), 0) << "a temporary copy is not saved";

  // Both copies keep the name Board.p3p, so they need separate folders. This is also why closing
  // the first container can delete its whole folder without touching the second copy.
  EXPECT_NE(second->handle->fullPath, copy);
  const std::string secondCopy = pl3::HostPath(second->handle->fullPath);
  EXPECT_EQ(fs::path(secondCopy).filename(), "Board.p3p");

  FilingSystem_CloseFile(first, "\\Designs\\Amp?pcb\\data");
  FilingSystem_CloseContainer(first);
  EXPECT_FALSE(fs::exists(pl3::HostPath(copy)));
  EXPECT_FALSE(fs::exists(fs::path(pl3::HostPath(copy)).parent_path())) << "nor its folder";
  EXPECT_TRUE(fs::exists(secondCopy));
  EXPECT_TRUE(fs::exists(path));
  ReleaseTower(&a);
  ReleaseTower(&b);
}

TEST_F(FilingTest, LoadingATwinReturnsTheLoadedDocument) {
  ContainerRecord* record = OpenAs("Administrator");
  Tower* first = FilingSystem_LoadDocument(record, "\\Designs\\Amp?pcb\\data", parent);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(FilingAlreadyOpen());
  // The path differs from the first only in case. The caller gets a second handle to the first
  // document, so both handles have to be released.
  Tower* second = FilingSystem_LoadDocument(record, "\\designs\\amp?pcb\\data", parent);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(FilingAlreadyOpen());
  EXPECT_EQ(TowerEntity(second), TowerEntity(first));
  EXPECT_EQ(CountChildren(parent), 1) << "the new copy is discarded";
  ReleaseTower(&first);
  ReleaseTower(&second);
}

// Opening by path drops the console log lines saved with a document; a
// document that was already loaded keeps the lines it has gathered since.
TEST_F(FilingTest, OpenPathDropsTheSavedConsoleLog) {
  NetfsTreeNode tree = StandardTree();
  PutStream(tree, "\\Designs\\Logged?pcb\\data", PcbStream(3, 0, 2));
  const std::string logged = WriteTree(dir + "/Logged.p3p", tree);

  Tower* first = FilingSystem_OpenAndLoad(logged.c_str(), "\\Designs\\Logged?pcb", parent);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(FilingAlreadyOpen());
  EXPECT_EQ(GetEntityData(first, kRecordConsoleLog), nullptr);
  EXPECT_NE(FirstOfCode(TowerEntity(first), kPadStackDef), nullptr) << "nothing else goes";
  EXPECT_EQ(DocumentText(first, kRecordItemPath), "\\Designs\\Logged");

  // The tag 0xAB marks a line added after loading. If the second open dropped the log as the first
  // one did, this line would be lost from a document in use.
  towertest::InsertTagged(first, kRecordConsoleLog, 0xAB);
  Tower* again = FilingSystem_OpenAndLoad(logged.c_str(), "\\Designs\\Logged?pcb", parent);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(FilingAlreadyOpen());
  EXPECT_EQ(TowerEntity(again), TowerEntity(first));
  ASSERT_NE(GetEntityData(first, kRecordConsoleLog), nullptr);
  EXPECT_EQ(towertest::TagOf(FirstOfCode(TowerEntity(first), kRecordConsoleLog)), 0xABu);

  // An item loaded without the path open keeps what was saved with it.
  ContainerRecord* record = FilingSystem_OpenContainer(logged.c_str(), "Administrator", "");
  Tower* other = towertest::NewTopLevelEntity(804);
  Tower* plain = FilingSystem_LoadItem(record, "\\Designs\\Logged?pcb\\data", other);
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(GetEntityData(plain, kRecordConsoleLog), nullptr);
  for (Tower** t : {&plain, &other, &again, &first}) ReleaseTower(t);
}

// An identity record too short for its 13 words (a damaged file) identifies
// nothing: loading the item twice gives two documents.
TEST_F(FilingTest, ShortIdentityRecordMakesNoTwin) {
  // The stream is made from real entities: a PCB with an identity record whose payload is one
  // 4-byte tag instead of 13 words. It must be written before the PCB is deleted, and only the
  // bytes are used after that.
  Tower* scratch = towertest::NewTopLevelEntity(803);
  const std::uint32_t tag = 5;
  Tower* pcb = InsertEntity(scratch, 4, kItemPcb, &tag);
  Tower* id = InsertEntity(pcb, 4, kRecordIdInfo, &tag);
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(pcb));
  ReleaseTower(&id);
  DeleteEntity(pcb);
  ReleaseTower(&pcb);
  ReleaseTower(&scratch);
  NetfsTreeNode tree = StandardTree();
  PutStream(tree, "\\Designs\\Short?pcb\\data", stream);
  const std::string shortPath = WriteTree(dir + "/Short.p3p", tree);

  ContainerRecord* record = FilingSystem_OpenContainer(shortPath.c_str(), "Administrator", "");
  ASSERT_NE(record, nullptr);
  Tower* first = FilingSystem_LoadDocument(record, "\\Designs\\Short?pcb\\data", parent);
  Tower* second = FilingSystem_LoadDocument(record, "\\Designs\\Short?pcb\\data", parent);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // FilingAlreadyOpen speaks for the latest load, so this checks the second one: it was not taken
  // for a document already present.
  EXPECT_FALSE(FilingAlreadyOpen());
  EXPECT_NE(TowerEntity(second), TowerEntity(first));
  ReleaseTower(&first);
  ReleaseTower(&second);
}

TEST_F(FilingTest, SavedSelectionSurvivesAReload) {
  ContainerRecord* record = OpenAs("Administrator");
  Tower* doc = FilingSystem_OpenDocument(record, "\\Designs\\Amp?pcb", parent);
  ASSERT_NE(doc, nullptr);
  // The value is never used as a window here. It only has to be recognisable when it is compared
  // after the reload.
  const HWND window = reinterpret_cast<HWND>(0x1234);
  Tower* w = InsertEntity(doc, sizeof window, kRecordDocumentWindow, &window);
  ReleaseTower(&w);
  // The user selects an item and saves.
  Entity* added = towertest::InsertTagged(doc, 7, 0x77);
  // The flag is set directly on the entity, so the save meets an item that is still selected. The
  // reload must neither leave it out nor treat it as deleted.
  added->flags |= kEntitySelected;
  ASSERT_EQ(FilingSystem_SaveDocument(record, "\\Designs\\Amp?pcb\\data", doc), 1) << NetFS_GetLastError();

  // A reload puts a new document in place of the old one below the same parent and points entry 0
  // at it. The old handle no longer leads to a document in the tree but still has to be released.
  Tower* fresh = FilingSystem_ReloadDocument(record, 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(FirstOfCode(TowerEntity(fresh), 7), nullptr) << "the selected item was saved and kept";
  EXPECT_TRUE(pl3::ResponderRecords().empty()) << "no items-deleted warning";
  HWND carried = nullptr;
  // The window is carried over from the old document in memory. It cannot come from the file, as
  // the fresh open further down finds no window record there.
  std::memcpy(&carried, GetEntityData(fresh, kRecordDocumentWindow), sizeof carried);
  EXPECT_EQ(carried, window);
  EXPECT_EQ(TowerEntity(record->entries[0].document), TowerEntity(fresh));
  EXPECT_EQ(CountChildren(parent), 1) << "the old document is gone";
  ReleaseTower(&fresh);
  ReleaseTower(&doc);
  FilingSystem_CloseFile(record, "\\Designs\\Amp?pcb\\data");
  FilingSystem_CloseContainer(record);

  // A fresh open of the saved file: the item is there, nothing is deleted.
  Tower* elsewhere = towertest::NewTopLevelEntity(802);
  Tower* reopened = FilingSystem_OpenAndLoad(path.c_str(), "\\Designs\\Amp?pcb", elsewhere);
  ASSERT_NE(reopened, nullptr);
  EXPECT_NE(FirstOfCode(TowerEntity(reopened), 7), nullptr);
  EXPECT_EQ(GetEntityData(reopened, kRecordDocumentWindow), nullptr) << "window handles are not saved";
  // OpenAndLoad opened the container itself, so it also closed it; the document it returned stays
  // usable without the record.
  EXPECT_TRUE(FilingContainerRecords().empty()) << "nothing of it stays open";
  ReleaseTower(&reopened);
  ReleaseTower(&elsewhere);
}

TEST_F(FilingTest, LinkFilesAndEntries) {
  ContainerRecord* record = OpenAs("Administrator");
  EXPECT_EQ(ContainsLinkFile(record->handle, "\\Lib\\R1?pcbsymbol"), 1);
  // The search goes below the folder it is given: \Lib counts because of the link file inside
  // R1?pcbsymbol.
  EXPECT_EQ(ContainsLinkFile(record->handle, "\\Lib"), 1);
  EXPECT_EQ(ContainsLinkFile(record->handle, "\\Designs"), 0);
  EXPECT_EQ(ContainsLinkFile(record->handle, "\\Plain"), 0);
  EXPECT_EQ(ContainsLinkFile(record->handle, "\\Nowhere"), 1) << "a folder that cannot be listed counts";
  EXPECT_EQ(FilingSystem_FileExists(record, "\\Designs\\Amp?pcb\\data"), 1);
  EXPECT_EQ(FilingSystem_FileExists(record, "\\Designs\\Nope?pcb\\data"), 0);
  // The record is closed first so that the look-ups by path must open the container themselves.
  // The empty list at the end then shows that they closed it again.
  FilingSystem_CloseContainer(record);
  EXPECT_EQ(ContainerEntryExists(path.c_str(), "\\Lib\\R1?pcbsymbol\\linkfile"), 1);
  EXPECT_EQ(ContainerEntryExists(path.c_str(), "\\Lib\\R2"), 0);
  EXPECT_TRUE(FilingContainerRecords().empty());
}

// A record that a caller opened and holds, with nothing open in it yet, is
// not closed under it by a look-up or a load of the same container.
TEST_F(FilingTest, RecordsHeldByOthersStayOpen) {
  ContainerRecord* held = OpenAs("Administrator");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(ContainerEntryExists(path.c_str(), "\\Lib\\R1?pcbsymbol\\linkfile"), 1);
  // The list must hold exactly this record: an empty list would mean the look-up closed it, and a
  // second record that it opened one and left it behind.
  ASSERT_EQ(FilingContainerRecords(), std::vector<ContainerRecord*>{held});
  Tower* doc = FilingSystem_OpenAndLoad(path.c_str(), "\\Designs\\Amp?pcb", parent);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(FilingContainerRecords(), std::vector<ContainerRecord*>{held});
  EXPECT_EQ(FilingSystem_FileExists(held, "\\Designs\\Amp?pcb\\data"), 1) << "still open and usable";
  FilingSystem_CloseContainer(held);
  EXPECT_TRUE(FilingContainerRecords().empty());
  ReleaseTower(&doc);
}

TEST_F(FilingTest, ShutdownClosesEverythingAndRemembersFolders) {
  HKEY key = nullptr;
  // Only the presence of the key matters to the test, so its handle is closed at once and not
  // used.
  ASSERT_EQ(CreateProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                     nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // With nothing remembered yet, the two arguments serve as defaults: the project folder takes the
  // first and the PCB folder the second.
  LoadLastDirectories("\\projects", "\\libraries");
  EXPECT_EQ(RememberedDirectoryPath(LastPCBDirectory), "\\libraries");
  // The function returns a reference, so this assignment changes the remembered folder itself, and
  // shutdown is what has to store it.
  RememberedDirectoryPath(LastGeneralDirectory) = "\\general";
  ASSERT_NE(OpenAs("Administrator"), nullptr);
  // A read-only container with an item still open: its copy goes too.
  NetfsTreeNode tree = StandardTree();
  PutStream(tree, "\\Designs\\Amp?pcb\\data", PcbStream(3));
  const std::string readOnly = WriteTree(dir + "/Frozen.p3p", tree);
  fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::remove);
  ContainerRecord* frozen = FilingSystem_OpenContainer(readOnly.c_str(), "Administrator", "");
  ASSERT_NE(frozen, nullptr);
  // The path of the copy is read before shutdown because the record and its handle do not last
  // beyond it.
  const std::string copy = pl3::HostPath(frozen->handle->fullPath);
  Tower* doc = FilingSystem_OpenDocument(frozen, "\\Designs\\Amp?pcb", parent);
  ASSERT_NE(doc, nullptr);
  ReleaseTower(&doc);
  ShutdownFilingSystem();
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(fs::exists(readOnly));
  EXPECT_TRUE(FilingContainerRecords().empty());
  EXPECT_FALSE(NetFS_IsInitialised());
  EXPECT_FALSE(fs::exists(dir + "/Board.tmp"));
  // The defaults differ from the first call on purpose. Getting \projects and not \p shows that
  // the stored value takes precedence over the default.
  LoadLastDirectories("\\p", "\\l");
  EXPECT_EQ(RememberedDirectoryPath(LastGeneralDirectory), "\\general") << "read back from the registry";
  EXPECT_EQ(RememberedDirectoryPath(LastProjectDirectory), "\\projects");
}

TEST(FilingPaths, RelativePathsAndSuffixes) {
  // The base matches whatever its case, and both separators after it are skipped, which leaves
  // amp\a.p3p. In the ProjectsOld case the 14 characters of the base match too, but the next one
  // is "O" and not a separator, so there is no result.
  EXPECT_EQ(GetRelativePath("\\Work\\Projects", "\\work\\projects\\\\amp\\a.p3p"), "amp\\a.p3p");
  EXPECT_EQ(GetRelativePath("\\Work\\Projects", "\\Other\\a.p3p"), std::nullopt);
  EXPECT_EQ(GetRelativePath("\\Work\\Projects", "\\Work\\ProjectsOld\\a.p3p"), std::nullopt)
      << "a longer folder name is not below the base";
  // A base that already ends in a separator gives the same kind of result, so callers need not
  // trim it.
  EXPECT_EQ(GetRelativePath("\\Work\\Projects\\", "\\Work\\Projects\\a.p3p"), "a.p3p");
  EXPECT_EQ(EndsWithNoCase("board.P3P", ".p3p"), 1);
  // The text must be longer than the suffix: a name that is nothing but its extension gives 0, and
  // so does "p3p", which has 3 characters against the suffix's 4.
  EXPECT_EQ(EndsWithNoCase(".p3p", ".P3P"), 0) << "equal to the suffix";
  EXPECT_EQ(EndsWithNoCase("p3p", ".p3p"), 0);
}
