// Backups of changed documents: what one holds and how it reads back, which
// changes are written and how many are kept, what saving and closing do to
// them, the runs a later start finds, the files it refuses, and the
// temporary copies of read-only projects that stopped runs leave.
#include "store/document_backups.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/kernel_files.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/filing_settings.h"
#include "tests/store/filing_fixture.h"
#include "tests/store/filing_seam_fakes.h"
#include "tests/support/child_process.h"
#include "tests/support/test_windows.h"

namespace {

namespace fs = std::filesystem;
using filingtest::PcbStream;
using filingtest::PutStream;
using filingtest::StandardTree;
using filingtest::WriteTree;

constexpr std::uint16_t kChange = 300;  // a record the user added

// Each test starts with a backup session already running below the fixture's folder. The session
// gets no window and no callback, so no timer takes part and a backup is written only where a test
// calls WriteDocumentBackup itself.
class BackupTest : public filingtest::FilingTest {
 protected:
  void SetUp() override {
    FilingTest::SetUp();
    backups = dir + "/backups";
    ASSERT_TRUE(StartBackupSession(backups, nullptr, nullptr));
  }
  void TearDown() override {
    // The document goes before the session that backed it up, and both go before the base fixture
    // is torn down. A test that opens no board leaves doc null, so this line also runs on a null
    // handle.
    ReleaseTower(&doc);
    EndBackupSession(false);
    FilingTest::TearDown();
  }
  // Opens the board of the container for editing.
  Tower* OpenBoard() {
    ContainerRecord* record = OpenAs("Administrator");
    return record ? FilingSystem_OpenDocument(record, "\\Designs\\Amp?pcb", parent) : nullptr;
  }
  // A change the user made: a record and the modified mark.
  static void Change(const Tower* document, std::uint32_t tag) {
    // Each change drops the old note and puts in a fresh one, so a document carries a single note
    // however often it is changed. The tag lets a test tell afterwards which changes a backup or a
    // saved file holds.
    towertest::InsertTagged(document, kChange, tag);
    DeleteChildEntities(document, kRecordModifiedNote);
    Tower* note = InsertEmptyEntity(document, kRecordModifiedNote);
    // This gives back the handle only. The note itself stays in the document, which is what makes
    // the document count as having unsaved changes.
    ReleaseTower(&note);
  }
  // The tags come back with the latest insertion first: a document given 0xAB and then 0xCD yields
  // {0xCD, 0xAB}. Expected lists in the tests have to be written in that order.
  static std::vector<std::uint32_t> Changes(const Tower* document) {
    Tower* search = GetChildTower(document, kChange);
    std::vector<std::uint32_t> tags = towertest::DrainTags(search);
    ReleaseTower(&search);
    return tags;
  }
  // The backups of doc that the session still keeps, oldest first: back() is the newest, and a
  // test that compares with newest-first lists must reverse the result.
  std::vector<std::string> Files() { return DocumentBackupFiles(doc); }
  // The board opened, changed (tag) and backed up: its backup as read back.
  BackupFile BackedUpBoard(std::uint32_t tag) {
    // The board stays open in doc, so a test can go on using it or must close it itself. Failures
    // are reported with EXPECT because ASSERT cannot be used in a function that returns a value; a
    // board that does not open gives an empty BackupFile.
    BackupFile backup;
    doc = OpenBoard();
    EXPECT_NE(doc, nullptr);
    if (!doc) return backup;
    Change(doc, tag);
    std::string error;
    EXPECT_TRUE(WriteDocumentBackup(doc, "Amp", &error)) << error;
    EXPECT_TRUE(ReadBackupFile(Files().at(0), backup, &error)) << error;
    return backup;
  }
  // Backup paths are in the program's own form, so they pass through here before std::filesystem
  // or the byte readers use them. Comparing an unconverted path with a host path would fail even
  // for the same file.
  static std::string Host(const std::string& path) { return pl3::HostPath(path); }

  // A host path. Each session makes its own folder below it, so several sessions in one test can
  // share it and still keep their files apart.
  std::string backups;
  Tower* doc = nullptr;
};

TEST_F(BackupTest, ABackupHoldsTheChangedDocumentBesideTheUsersFileAndReadsBackWhole) {
  const std::string before = pl3test::ReadFileBytes(path);
  doc = OpenBoard();
  ASSERT_NE(doc, nullptr);
  Change(doc, 0xAB);
  std::string error;
  ASSERT_TRUE(WriteDocumentBackup(doc, "Board.p3p\\Designs\\Amp", &error)) << error;
  ASSERT_EQ(Files().size(), 1u);
  const std::string file = Files()[0];
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with":
  // the backup lies in the session's folder, and that folder lies below backups.
  EXPECT_EQ(file.rfind(BackupSessionFolder(), 0), 0u) << file;
  EXPECT_EQ(Host(BackupSessionFolder()).rfind(backups + "/", 0), 0u) << "a run's folder below the backups folder";
  EXPECT_EQ(pl3test::ReadFileBytes(path), before) << "the user's own file is never touched";

  BackupFile backup;
  ASSERT_TRUE(ReadBackupFile(file, backup, &error)) << error;
  EXPECT_STREQ(backup.origin.containerPath, NetFS_FullPath(path.c_str()).c_str());
  EXPECT_STREQ(backup.origin.itemPath, "\\Designs\\Amp?pcb");
  EXPECT_STREQ(backup.origin.title, "Board.p3p\\Designs\\Amp");
  EXPECT_EQ(backup.origin.itemType, kItemPcb);
  EXPECT_TRUE(BackupNewerThanDocument(backup.origin));
  // The name is built from the container's path and the item's path, not from the title. The type
  // suffix is dropped on the way: "\\Designs\\Amp?pcb" contributes "\\Designs\\Amp".
  EXPECT_EQ(BackupDocumentName(backup.origin), NetFS_FullPath(path.c_str()) + "\\Designs\\Amp");

  Tower* recovered = LoadBackupDocument(backup, parent, &error);
  ASSERT_NE(recovered, nullptr) << error;
  EXPECT_EQ(Changes(recovered), std::vector<std::uint32_t>{0xAB});
  // The tag read here is the one on the document's own entity, while Changes lists only child
  // records. Together they show that the backup holds the document as well as what was added to
  // it.
  EXPECT_EQ(towertest::TagOf(TowerEntity(recovered)), 1u);
  EXPECT_NE(GetEntityData(recovered, kRecordRecovered), nullptr) << "marked recovered";
  EXPECT_NE(GetEntityData(recovered, kRecordModifiedNote), nullptr) << "and changed against its file";
  // Entries that tie a document to an open container or to a window mean something only in the run
  // that made them. A recovered document must come back without them and be attached anew.
  EXPECT_EQ(GetEntityData(recovered, kRecordContainerRecord), nullptr) << "a record of the run that wrote it";
  EXPECT_EQ(GetEntityData(recovered, kRecordDocumentWindow), nullptr);
  // LoadBackupDocument puts the document below parent, so it has to be deleted there as well as
  // have its handle released. Releasing alone would leave it in the store.
  DeleteEntity(recovered);
  ReleaseTower(&recovered);
}

// A selection's working copies stand in the document while an edit is in
// hand; the backup leaves them out, so that a recovered board holds no half
// paste. Once the edit is put down the next backup holds the item.
TEST_F(BackupTest, WorkingCopiesOfTheEditInHandStayOutOfTheBackup) {
  doc = OpenBoard();
  ASSERT_NE(doc, nullptr);
  Change(doc, 0xAB);
  Entity* copy = towertest::InsertTagged(doc, kChange, 0xCD);
  std::string error;
  // The last argument lists the entities to leave out of the file; the document itself keeps them.
  // The next call passes no list and no Change comes between the two, yet it must write again,
  // because a backup that left something out does not count as holding the present state.
  ASSERT_TRUE(WriteDocumentBackup(doc, "Amp", &error, {NodeRefOf(copy)})) << error;
  ASSERT_TRUE(WriteDocumentBackup(doc, "Amp", &error)) << error;
  ASSERT_EQ(Files().size(), 2u) << "the put-down item is a change no backup held";
  std::vector<std::vector<std::uint32_t>> held;
  for (const std::string& file : Files()) {
    BackupFile backup;
    ASSERT_TRUE(ReadBackupFile(file, backup, &error)) << error;
    Tower* recovered = LoadBackupDocument(backup, parent, &error);
    ASSERT_NE(recovered, nullptr) << error;
    held.push_back(Changes(recovered));
    DeleteEntity(recovered);
    ReleaseTower(&recovered);
  }
  // Files runs oldest first, so the backup without the working copy is compared first, then the
  // one that holds both items.
  EXPECT_EQ(held, (std::vector<std::vector<std::uint32_t>>{{0xAB}, {0xCD, 0xAB}}));
}

// NumberOfBackups as set, and how many backups of one document stay.
struct KeptCase {
  int setting;
  // How many of the test's six backups should remain. Settings below 1 still keep one, so a
  // changed document is never left without its newest backup.
  std::size_t kept;
};
// GoogleTest finds this by its name and argument types and uses it to describe the parameter in
// its output; without it the struct would be shown as raw bytes.
void PrintTo(const KeptCase& c, std::ostream* os) { *os << "NumberOfBackups " << c.setting << " keeps " << c.kept; }
class BackupsKept : public BackupTest, public testing::WithParamInterface<KeptCase> {};

TEST_P(BackupsKept, OnlyChangesNoBackupHoldsAreWrittenAndTheNewestAreKept) {
  SetNumberOfBackups(GetParam().setting);
  doc = OpenBoard();
  ASSERT_NE(doc, nullptr);
  std::string error;
  // Having nothing to write counts as success: the call returns true and the list stays empty.
  // Callers cannot take true to mean that a file was made.
  ASSERT_TRUE(WriteDocumentBackup(doc, "Amp", &error));
  EXPECT_TRUE(Files().empty()) << "a document without unsaved changes needs none";
  Change(doc, 1);
  ASSERT_TRUE(WriteDocumentBackup(doc, "Amp", &error));
  const std::vector<std::string> first = Files();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_TRUE(WriteDocumentBackup(doc, "Amp", &error));
  EXPECT_EQ(Files(), first) << "nothing new since the last backup";
  // With the one for tag 1 this makes six backups. At a setting of 4 those for tags 3 to 6 remain;
  // at 1, 0 and -3 only the one for tag 6 does. The first file is therefore gone in every case.
  for (std::uint32_t tag = 2; tag <= 6; ++tag) {
    Change(doc, tag);
    ASSERT_TRUE(WriteDocumentBackup(doc, "Amp", &error));
  }
  const std::vector<std::string> files = Files();
  ASSERT_EQ(files.size(), GetParam().kept);
  for (const std::string& gone : first) EXPECT_FALSE(fs::exists(Host(gone)));
  // The folder is counted apart from Files, so a backup dropped from the list but left on disk
  // would be noticed. Only .p3b entries count, as the folder may hold other things.
  std::size_t onDisk = 0;
  for (const auto& entry : fs::directory_iterator(Host(BackupSessionFolder())))
    onDisk += entry.path().extension() == ".p3b";
  EXPECT_EQ(onDisk, GetParam().kept);
  // The newest holds every change.
  BackupFile newest;
  ASSERT_TRUE(ReadBackupFile(files.back(), newest, &error)) << error;
  Tower* recovered = LoadBackupDocument(newest, parent, &error);
  ASSERT_NE(recovered, nullptr) << error;
  EXPECT_EQ(Changes(recovered).size(), 6u);
  DeleteEntity(recovered);
  ReleaseTower(&recovered);
}

INSTANTIATE_TEST_SUITE_P(Settings, BackupsKept,
                         testing::Values(KeptCase{4, 4}, KeptCase{1, 1}, KeptCase{0, 1}, KeptCase{-3, 1}));

TEST_F(BackupTest, SavingClearsTheBackupsAndClosingTakesThemUnlessTheSessionEnded) {
  doc = OpenBoard();
  ASSERT_NE(doc, nullptr);
  std::string error;
  Change(doc, 1);
  ASSERT_TRUE(WriteDocumentBackup(doc, "Amp", &error));
  const std::string first = Files().at(0);
  ContainerRecord* record = OpenAs("Administrator");
  ASSERT_EQ(FilingSystem_SaveDocument(record, "\\Designs\\Amp?pcb\\data", doc), 1);
  EXPECT_TRUE(Files().empty());
  EXPECT_FALSE(fs::exists(Host(first)));
  DeleteChildEntities(doc, kRecordModifiedNote);

  Change(doc, 2);
  ASSERT_TRUE(WriteDocumentBackup(doc, "Amp", &error));
  ASSERT_EQ(Files().size(), 1u) << "a change after the save is backed up again";
  const std::string second = Files()[0];
  // The same call has two outcomes. Here the session is still running, so forgetting a document
  // deletes its backups; after MarkSessionEnded, further down, it leaves them on disk. The mark
  // must therefore be set before the documents close.
  ForgetDocumentBackups(doc);
  EXPECT_FALSE(fs::exists(Host(second))) << "closed unsaved: given up";

  Change(doc, 3);
  ASSERT_TRUE(WriteDocumentBackup(doc, "Amp", &error));
  const std::string third = Files().at(0);
  MarkSessionEnded();
  EXPECT_TRUE(SessionEnded());
  ForgetDocumentBackups(doc);
  EXPECT_TRUE(fs::exists(Host(third))) << "at the session's end the work stays in its backup";
  // The path is taken while this session still runs, since BackupSessionFolder names another
  // folder once the next session has started.
  const std::string folder = Host(BackupSessionFolder());
  // Passing true keeps the folder and its backups for a later start, and ending the session also
  // clears the ended mark. Passing false, as below, removes the folder of the session being ended
  // and no other.
  EndBackupSession(true);
  EXPECT_TRUE(fs::exists(Host(third)));
  EXPECT_FALSE(SessionEnded());
  ASSERT_TRUE(StartBackupSession(backups, nullptr, nullptr));
  EndBackupSession(false);
  EXPECT_TRUE(fs::exists(folder)) << "another run's folder is not this run's to remove";
  EXPECT_FALSE(fs::exists(Host(BackupSessionFolder())));
}

TEST_F(BackupTest, AStartFindsStoppedRunsByDocumentNewestFirstButNeverARunningOne) {
  doc = OpenBoard();
  ASSERT_NE(doc, nullptr);
  // This board was never opened from a container, so its backups carry an empty container path.
  // They must still form a group of their own and not mix with those of the board from the file.
  Tower* other = towertest::NewTopLevelEntity(kItemPcb);
  std::string error;
  for (std::uint32_t tag = 1; tag <= 3; ++tag) {
    Change(doc, tag);
    Change(other, tag);
    ASSERT_TRUE(WriteDocumentBackup(doc, "Amp", &error));
    ASSERT_TRUE(WriteDocumentBackup(other, "New PCB", &error, {}, 3));  // the Window menu's third
  }
  // Everything to compare with later is noted before the session ends, because the next session
  // has a folder of its own. The list is turned round since TakeAbandonedBackups gives the newest
  // first.
  std::vector<std::string> mine = Files();
  std::reverse(mine.begin(), mine.end());
  const std::string stoppedRun = BackupSessionFolder();
  EXPECT_TRUE(TakeAbandonedBackups(backups).empty()) << "the running session is nobody's to take";
  MarkSessionEnded();
  EndBackupSession(true);

  ASSERT_TRUE(StartBackupSession(backups, nullptr, nullptr));
  std::vector<AbandonedBackups> runs = TakeAbandonedBackups(backups);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].claim.Folder(), stoppedRun);
  ASSERT_EQ(runs[0].documents.size(), 2u);
  EXPECT_EQ(runs[0].documents[0], mine) << "the board's backups, newest first";
  EXPECT_EQ(runs[0].documents[1].size(), 3u);
  BackupFile neverSaved;
  ASSERT_TRUE(ReadBackupFile(runs[0].documents[1][0], neverSaved, &error)) << error;
  EXPECT_STREQ(neverSaved.origin.containerPath, "");
  EXPECT_EQ(BackupDocumentName(neverSaved.origin), "New PCB");
  EXPECT_EQ(neverSaved.origin.windowNumber, 3) << "which of the new boards it was";
  EXPECT_TRUE(BackupNewerThanDocument(neverSaved.origin)) << "a document never saved";
  EXPECT_TRUE(TakeAbandonedBackups(backups).empty()) << "taken by this start";

  // A folder that still holds a backup is left for the next start; an empty one goes.
  for (std::size_t i = 1; i < runs[0].documents[0].size(); ++i) DeleteFile(runs[0].documents[0][i].c_str());
  for (const std::string& f : runs[0].documents[1]) DeleteFile(f.c_str());
  // Finishing also gives up the claim on a folder that stays: a second take found nothing while
  // the run was claimed, but the take after this call finds the folder again, although the old
  // list still exists at that moment.
  FinishAbandonedBackups(runs[0]);
  EXPECT_TRUE(fs::exists(Host(stoppedRun)));
  runs = TakeAbandonedBackups(backups);
  ASSERT_EQ(runs.size(), 1u);
  DeleteFile(runs[0].documents.at(0).at(0).c_str());
  FinishAbandonedBackups(runs[0]);
  EXPECT_FALSE(fs::exists(Host(stoppedRun)));
  DeleteEntity(other);
  ReleaseTower(&other);
}

TEST_F(BackupTest, ABackupIsNewerThanItsDocumentUntilTheFileIsSavedAgain) {
  const BackupFile backup = BackedUpBoard(1);
  EXPECT_TRUE(BackupNewerThanDocument(backup.origin));
  // The file written after the backup (by a save of another run, say).
  fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(5));
  EXPECT_FALSE(BackupNewerThanDocument(backup.origin));
  BackupOrigin gone = backup.origin;
  std::snprintf(gone.containerPath, sizeof gone.containerPath, "%s", (dir + "/Gone.p3p").c_str());
  EXPECT_TRUE(BackupNewerThanDocument(gone)) << "a file that is gone holds nothing";
}

TEST_F(BackupTest, ARecoveredDocumentIsTiedToItsItemSoThatSaveWritesItThere) {
  const BackupFile backup = BackedUpBoard(0x5A);
  std::string error;
  // The run ends: the document and its item close.
  ContainerRecord* record = OpenAs("Administrator");
  // The item is closed and the old document deleted, as at the end of a run. Otherwise the item
  // would still be open for the old document when the recovered one is attached to it.
  FilingSystem_CloseFile(record, "\\Designs\\Amp?pcb\\data");
  DeleteEntity(doc);
  ReleaseTower(&doc);

  // The recovered document takes over doc, so TearDown releases it like one opened in the usual
  // way.
  doc = LoadBackupDocument(backup, parent, &error);
  ASSERT_NE(doc, nullptr) << error;
  AttachRecoveredDocument(doc, backup.origin);
  int index = -1;
  ASSERT_EQ(FindDocumentOpenFile(doc, &index), record);
  // Attaching must open the item for editing, not just find it. If no index were filled in, the -1
  // would become a huge unsigned value and at() would throw instead of reading a wrong entry.
  EXPECT_EQ(record->entries.at(static_cast<std::size_t>(index)).access, kAccessEditing);
  ASSERT_EQ(FilingSystem_SaveDocument(record, "\\Designs\\Amp?pcb\\data", doc), 1);
  // The container now holds the change.
  const std::string image = pl3test::ReadFileBytes(path);
  NetfsVolume v = NetfsVolumeFromMemory(reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
  ByteBuffer content;
  ASSERT_TRUE(NetfsOpenVolume(v, &error));
  ASSERT_EQ(NetfsReadFileContent(v, "\\Designs\\Amp?pcb\\data", content, &error), NetfsResult::Ok);
  Tower* saved = ParseRecordStream(content.data(), content.size(), parent, &error);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(Changes(saved), std::vector<std::uint32_t>{0x5A});
  EXPECT_EQ(GetEntityData(saved, kRecordRecovered), nullptr) << "the mark belongs to the run";
  DeleteEntity(saved);
  ReleaseTower(&saved);
}

TEST_F(BackupTest, ARecoveredDocumentWhoseFileIsGoneOrWasATemporaryCopyStaysUntied) {
  const BackupFile backup = BackedUpBoard(1);
  std::string error;
  BackupOrigin copy = backup.origin;
  copy.flags = 1;  // the file was a temporary copy of a read-only project
  BackupOrigin gone = backup.origin;
  std::snprintf(gone.containerPath, sizeof gone.containerPath, "%s", (dir + "/Gone.p3p").c_str());
  // The two origins fail for different reasons: the first names a file that still exists but
  // carries the flag, the second has no flag but names a missing file. Either one alone must keep
  // the document from being tied to a container.
  for (const BackupOrigin& origin : {copy, gone}) {
    Tower* recovered = LoadBackupDocument(backup, parent, &error);
    ASSERT_NE(recovered, nullptr);
    AttachRecoveredDocument(recovered, origin);
    EXPECT_EQ(FindDocumentOpenFile(recovered, nullptr), nullptr);
    EXPECT_EQ(GetEntityData(recovered, kRecordContainerRecord), nullptr);
    DeleteEntity(recovered);
    ReleaseTower(&recovered);
  }
}

// Files that are no backups of ours, or damaged ones: each is refused with a
// reason, loads nothing, and stays as it was.
TEST_F(BackupTest, DamagedOrForeignBackupsAreRefusedWithAReasonAndLeftAsTheyAre) {
  const BackupFile backup = BackedUpBoard(1);
  const std::string good = pl3test::ReadFileBytes(Host(Files().at(0)));

  // Builds a well-formed container image around the given origin and document stream. A case made
  // with it can thus be refused only for what those two hold, not for a broken container.
  auto imageWith = [&](const BackupOrigin& origin, const std::vector<std::uint8_t>& stream) {
    NetfsTreeNode tree = NetfsNewTreeForUser("Administrator", "");
    NetfsTreePutContent(tree, kBackupOriginPath, &origin, sizeof origin);
    NetfsTreePutContent(tree, "\\document?pcb\\data", stream.data(), stream.size());
    const ByteBuffer image = NetfsBuildImage(tree);
    return std::string(image.begin(), image.end());
  };
  BackupOrigin foreign = backup.origin;
  foreign.magic[0] = 'X';
  BackupOrigin unterminated = backup.origin;
  // Filling the whole array leaves no terminating zero, so a reader that took the title for a C
  // string would run past its end.
  std::memset(unterminated.title, 'A', sizeof unterminated.title);
  BackupOrigin wrongKind = backup.origin;
  wrongKind.itemType = kItemSchematic;
  std::string flipped = good;
  // The first 8192 bytes stay as they were; from there every seventh byte is changed, at 8192,
  // 8199, 8206 and so on. The length stays the same, so the size alone does not give the damage
  // away.
  for (std::size_t i = 4096 * 2; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  NetfsTreeNode project = StandardTree();
  // A sound project with a real board in it. It opens as a container but is no backup, so a valid
  // image alone must not be enough.
  PutStream(project, "\\Designs\\Amp?pcb\\data", PcbStream(1));
  const ByteBuffer projectImage = NetfsBuildImage(project);

  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "Recover me, please.\n"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"project", std::string(projectImage.begin(), projectImage.end())},
      {"foreign", imageWith(foreign, {1, 2, 3})},
      {"unterminated", imageWith(unterminated, {1, 2, 3})},
      {"stream", imageWith(backup.origin, {9, 0, 0, 0, 0x04, 1, 2})},
      {"kind", imageWith(wrongKind, backup.stream)},
      {"flipped", flipped},
  };
  pl3::ClearResponderRecords();
  const int before = filingtest::CountChildren(parent);
  for (const auto& c : cases) {
    const std::string file = dir + "/" + c.name + ".p3b";
    pl3test::WriteFileBytes(file, c.bytes);
    BackupFile read;
    std::string reason;
    Tower* loaded = nullptr;
    // Either step may refuse a file: reading, or loading the document from what was read. Both
    // write to the same reason, so the checks below hold whichever one stopped it.
    if (ReadBackupFile(file, read, &reason)) loaded = LoadBackupDocument(read, parent, &reason);
    EXPECT_EQ(loaded, nullptr) << c.name;
    EXPECT_FALSE(reason.empty()) << c.name;
    EXPECT_EQ(pl3test::ReadFileBytes(file), c.bytes) << c.name << " is left as it was";
    if (loaded) {
      DeleteEntity(loaded);
      ReleaseTower(&loaded);
    }
  }
  EXPECT_EQ(filingtest::CountChildren(parent), before) << "nothing of a refused file stays in the store";
}

TEST_F(BackupTest, AChangeArmsTheTimerForTheIntervalAndItFiresOnce) {
  // The fixture's session has no window or callback. It is ended first so that each case can start
  // one with its own settings.
  EndBackupSession(false);
  // A static can be used in the callback without being captured. It keeps its value between runs
  // of the test in one process, hence the separate reset.
  static int fired = 0;
  fired = 0;
  HWND window = MakeTestParentWindow("BackupTimerWindow");
  ASSERT_NE(window, nullptr);
  // Minutes: 3 as set, none taken as 1; switched off: never.
  const struct {
    bool enabled;
    unsigned interval;
    int minutes;
  } cases[] = {{true, 3, 3}, {true, 0, 1}, {false, 3, 0}};
  for (const auto& c : cases) {
    fired = 0;
    SetAutoBackup(c.enabled, c.interval);
    ASSERT_TRUE(StartBackupSession(backups, window, [] { ++fired; }));
    NoteDocumentChanged();
    // Two changes in a row must arm one timer, not two: the counts below expect a single call.
    NoteDocumentChanged();
    pl3::AdvanceTestClock(59000);
    pl3::PumpMessages();
    EXPECT_EQ(fired, 0);
    if (c.minutes) {
      // The clock stops one millisecond short of the interval. For 3 minutes that is 59000 +
      // 120999 = 179999 ms, for 1 minute 59000 + 999 = 59999 ms; the single millisecond that
      // follows must then bring the call.
      pl3::AdvanceTestClock(static_cast<std::uint32_t>(c.minutes) * 60000u - 59000u - 1u);
      pl3::PumpMessages();
      EXPECT_EQ(fired, 0) << c.minutes << " minutes not yet";
      pl3::AdvanceTestClock(1);
      pl3::PumpMessages();
      EXPECT_EQ(fired, 1) << c.minutes;
    }
    // A further hour without a change shows that the timer does not repeat, and that with backups
    // switched off none was armed at all.
    pl3::AdvanceTestClock(60 * 60000u);
    pl3::PumpMessages();
    EXPECT_EQ(fired, c.minutes ? 1 : 0) << "no change since: no more";
    EndBackupSession(false);
  }
  DestroyWindow(window);
  // TearDown ends a session, so one is started again to leave the fixture as it was.
  ASSERT_TRUE(StartBackupSession(backups, nullptr, nullptr));
}

// ---- Temporary copies of read-only projects ---------------------------------------------

std::string TemporaryFolder() {
  char temp[MAX_PATH + 1] = {};
  GetTempPath(sizeof temp, temp);
  return pl3::HostPath(temp);
}

// A child process that opens the read-only project through filing and waits.
pid_t OpenInChild(const std::string& project) {
  return pl3test::ForkWaitingChild(
      [&] { return FilingSystem_OpenContainer(project.c_str(), "Administrator", "") != nullptr; });
}

using TemporaryCopies = filingtest::FilingTest;

TEST_F(TemporaryCopies, AStoppedRunsCopyGoesAtTheNextStartAndARunningOnesStays) {
  // Write permission is taken from owner, group and others alike, since a project that cannot be
  // written is what makes filing work on a temporary copy.
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // The folder follows from the project's full path, so the child's copy and the one this process
  // makes later are looked for in the same place.
  const fs::path copyFolder =
      fs::path(pl3::HostPath(FilingTemporaryCopyPath(NetFS_FullPath(path.c_str())))).parent_path();
  // Another run with the read-only project open.
  const pid_t running = OpenInChild(path);
  ASSERT_GT(running, 0);
  ASSERT_TRUE(fs::exists(copyFolder / "Board.p3p"));
  RemoveAbandonedTemporaryCopies();
  EXPECT_TRUE(fs::exists(copyFolder / "Board.p3p")) << "a running process's copy stays";
  // SIGKILL cannot be caught, so the child gets no chance to remove its copy. Waiting for it makes
  // sure that the process is gone before the next sweep decides whether the copy still has an
  // owner.
  kill(running, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(running, &status, 0), running);
  EXPECT_TRUE(fs::exists(copyFolder)) << "a killed process leaves its copy behind";
  RemoveAbandonedTemporaryCopies();
  EXPECT_FALSE(fs::exists(copyFolder)) << "the next start removes it";

  // This run's own copy stays while it is open, and goes with its close.
  ContainerRecord* record = OpenAs("Administrator");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->flags & kContainerTemporaryCopy, kContainerTemporaryCopy);
  RemoveAbandonedTemporaryCopies();
  EXPECT_TRUE(fs::exists(copyFolder / "Board.p3p"));
  FilingSystem_CloseContainer(record);
  EXPECT_FALSE(fs::exists(copyFolder));

  // A copy folder without a mark goes; other folders of the temporary folder stay.
  const fs::path temp = TemporaryFolder();
  // The two folders differ only in the first part of their names, so that part must decide which
  // one is removed. The file inside shows that a folder goes with its contents.
  fs::create_directories(temp / "Pelmora3-0badf00d");
  std::ofstream(temp / "Pelmora3-0badf00d" / "Old.p3p") << "old";
  fs::create_directories(temp / "Other-0badf00d");
  RemoveAbandonedTemporaryCopies();
  EXPECT_FALSE(fs::exists(temp / "Pelmora3-0badf00d"));
  EXPECT_TRUE(fs::exists(temp / "Other-0badf00d"));
}

}  // namespace
