/*
 * Runs the open commands by number through DoFrameCommand, and the file dialog through DoFileOpen,
 * against project files the tests write to a temporary folder. The answers of dialogs and the
 * chooser are set up first, because a command runs its dialogs to the end before it returns.
 * Window creation, the chooser and the import are fakes that note their calls in Recorded(), while
 * messages and file dialogs land in the responder's records. The tests then compare those records
 * with the recent list, the filing system's open containers and the globals that carry an open
 * request. Those globals outlive a test, so what a test sets by hand it also puts back.
 */
#include "app/document_open.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "app/core_utilities.h"
#include "app/frame_command_hub.h"
#include "app/owner_drawn_menus.h"
#include "app/pending_services.h"
#include "app/recent_projects.h"
#include "app/settings_block.h"
#include "draw/display_list.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "store/tower.h"
#include "tests/app/frame_hub_fakes.h"
#include "tests/app/frame_hub_test_windows.h"
#include "tests/support/test_paths.h"

using hubfakes::Recorded;

namespace {

// A host path in the program's form: "C:" and backslashes.
std::string ProgramForm(const std::string& host) {
  // Only the drive is put in front, so the host path has to be absolute: "/tmp/open/Board.p3p"
  // becomes "C:\tmp\open\Board.p3p".
  std::string path = "C:" + host;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// The data stream of a board item, with a description record of the tag
// when it is not 0.
std::vector<std::uint8_t> BoardStream(std::uint32_t descriptionTag = 0) {
  // The scratch tower exists only to give the board entity a place to be built in. Its level gets
  // a type code before the insert, and the board is then stored below it.
  Tower* scratch = NewTower(0);
  LastLevel(scratch).typeCode = 790;
  InsertAtLastLevel(scratch, 0);
  const std::uint32_t tag = 1;
  Tower* pcb = InsertEntity(scratch, sizeof tag, kItemPcb, &tag);
  if (descriptionTag) {
    Tower* description = InsertEntity(pcb, sizeof descriptionTag, 121, &descriptionTag);
    // This gives up the handle only. The record itself stays under the board and is written with
    // it into the stream.
    ReleaseTower(&description);
  }
  // The stream has to be taken while the entity still exists; the delete that follows uses the
  // handle, so the handle is released after it.
  std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(pcb));
  DeleteEntity(pcb);
  ReleaseTower(&pcb);
  ReleaseTower(&scratch);
  return stream;
}

// A record stream holding one record of the code with a tag.
std::vector<std::uint8_t> OneRecordStream(std::uint16_t code, std::uint32_t tag) {
  // Built in the same way as the board, but the caller picks the root's code. That lets a test put
  // a schematic or an unrelated record where a board's data is expected.
  Tower* scratch = NewTower(0);
  LastLevel(scratch).typeCode = 790;
  InsertAtLastLevel(scratch, 0);
  Tower* description = InsertEntity(scratch, sizeof tag, code, &tag);
  std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(description));
  DeleteEntity(description);
  ReleaseTower(&description);
  ReleaseTower(&scratch);
  return stream;
}

// The description stream of an item: a description record with a tag.
std::vector<std::uint8_t> DescriptionStream(std::uint32_t tag) { return OneRecordStream(121, tag); }

// A project holding the item "\Designs\Amp?pcb" with these data and
// description streams, written with the store's writer.
std::string WriteItemProject(const std::string& hostPath, const std::vector<std::uint8_t>& data,
                             const std::vector<std::uint8_t>& description) {
  // Both streams are put into the tree by path before the image is built, so the image holds the
  // finished item. The checks are EXPECT because a gtest ASSERT returns without a value and cannot
  // stand in a function that returns a string.
  NetfsTreeNode tree = NetfsNewTree({MakeUserRecord(1, "Administrator", "")}, {MakePermissionRecord(1, 0xF, "\\")});
  EXPECT_TRUE(NetfsTreePutContent(tree, "\\Designs\\Amp?pcb\\data", data.data(), data.size()));
  EXPECT_TRUE(NetfsTreePutContent(tree, "\\Designs\\Amp?pcb\\description", description.data(), description.size()));
  const ByteBuffer image = NetfsBuildImage(tree);
  // The string is made from the iterators, not from a C string, so zero bytes inside the image do
  // not end it early.
  pl3test::WriteFileBytes(hostPath, std::string(image.begin(), image.end()));
  return ProgramForm(hostPath);
}

// A project holding the board "\Designs\Amp" with its description; the
// board's data may hold a description of its own.
std::string WriteProject(const std::string& hostPath, const std::vector<std::uint8_t>& description = DescriptionStream(0xDE5C),
                         std::uint32_t dataDescriptionTag = 0) {
  // The two sources of a description can carry different tags, for example 0xDE5C in the
  // description stream and 0xDA7A inside the data. The tag found on the opened board then tells
  // which source won.
  return WriteItemProject(hostPath, BoardStream(dataDescriptionTag), description);
}

// Adds a top-level tower, a running filing system and one ready project, Board.p3p, to the window
// fixture. Every test starts with that project on disk and not yet opened.
class DocumentOpen : public hubtest::HubWindows {
 protected:
  void SetUp() override {
    HubWindows::SetUp();
    // Opened documents hang on the program's top-level tower.
    ProgramTower = NewTower(0);
    LastLevel(ProgramTower).typeCode = 211;
    InsertAtLastLevel(ProgramTower, 0);
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
    dir = pl3test::MakeTempDir("open");
    project = WriteProject(dir + "/Board.p3p");
  }
  void TearDown() override {
    // The windows go first, while the tower their documents hang on still exists, and the filing
    // system is shut down before that tower is deleted. DeleteEntity needs the handle, so
    // ReleaseTower comes last.
    HubWindows::TearDown();
    ShutdownFilingSystem();
    DeleteEntity(ProgramTower);
    ReleaseTower(&ProgramTower);
  }
  int Children() const {
    // GW_CHILD gives the first window directly below the MDI client and GW_HWNDNEXT its next
    // sibling, so windows nested deeper are not counted.
    int n = 0;
    for (HWND w = GetWindow(MDIClientWindow, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) ++n;
    return n;
  }
  std::vector<const pl3::ResponderRecord*> FileDialogs() const {
    // The pointers lead into the responder's own list. They are good only until
    // ClearResponderRecords, so a test asks again after clearing.
    std::vector<const pl3::ResponderRecord*> dialogs;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      if (r.kind == pl3::ResponderKind::OpenFile) dialogs.push_back(&r);
    return dialogs;
  }
  // Open General... with the path chosen in the dialog.
  void OpenGeneral(const std::string& chosen) {
    // The answer is queued before the command, which would otherwise find none when its dialog
    // comes up.
    pl3::PushPathAnswer(chosen);
    DoFrameCommand(frame, 2487, 0, nullptr);
  }

  std::string dir;
  std::string project;
};

// No OLD.PCB is ever written to the folder, so the path's ending alone picks the import. The
// capitals here and the lower case in the cancelled import show that the ending is matched in
// either case.
TEST_F(DocumentOpen, AnOldBoardInCapitalsTakesTheImportRoad) {
  Recorded().importCommand = 4012;
  block->editorKind = kEditorPcb;
  OpenGeneral(ProgramForm(dir + "/OLD.PCB"));
  EXPECT_NE(block->Display, nullptr) << "the imported board's display list is built";
  // The list is freed and the field set to null together, so that nothing later reaches a freed
  // list through the window's data.
  FreeDisplayList(static_cast<DisplayList*>(block->Display));
  block->Display = nullptr;
  const auto dialogs = FileDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
  // record's text may go on after the filters.
  EXPECT_EQ(dialogs[0]->text.rfind("All Files (*.P3P, *.P3L, *.PCB)|*.P3P;*.P3L;*.PCB|PL3 Files (*.P3P, *.P3L)|*.P3P;*.P3l|"
                                   "PL3 Projects (*.P3P)|*.P3P|PL3 Libraries (*.P3L)|*.P3L|PL2 PCB (*.PCB)|*.PCB",
                                   0),
            0u)
      << dialogs[0]->text;
  ASSERT_EQ(Recorded().createFlags.size(), 1u);
  EXPECT_EQ(Recorded().createFlags[0], kOpenNamedOrImport) << "an empty board for the import";
  EXPECT_EQ(Recorded().imports, std::vector<std::string>{ProgramForm(dir + "/OLD.PCB") + "|4012"});
  EXPECT_EQ(OpenRequestFlags, 0);
  EXPECT_EQ(PendingContainerPath, nullptr);
}

TEST_F(DocumentOpen, ACancelledImportDialogImportsNothing) {
  // With 0 the import dialog counts as cancelled. The dialog being the one recorded call shows
  // that it is asked before a window is made, so a cancel leaves no empty board behind.
  Recorded().importCommand = 0;
  OpenGeneral(ProgramForm(dir + "/old.pcb"));
  EXPECT_EQ(Recorded().calls, std::vector<std::string>{"ShowImportPl2PcbDialog"});
  EXPECT_TRUE(Recorded().imports.empty());
  EXPECT_EQ(OpenRequestFlags, 0);
}

TEST_F(DocumentOpen, ABoardPickedInAProjectOpensInItsWindowAndHeadsTheRecentList) {
  Recorded().chooserItem = "\\Designs\\Amp?pcb";
  // The callback captures nothing, so it reports through statics. Their starting values, 0 and
  // true, are the failing ones: a callback that never runs or finds no description cannot pass the
  // checks below.
  static std::uint32_t descriptionTag = 0;
  static bool pathRecords = true;
  Recorded().onCreate = [] {
    // The description has to be looked at while the window is being created, because
    // PendingItemTower is null again once the command is over.
    const void* tag = GetEntityData(PendingItemTower, 121);
    if (!tag) return;
    std::memcpy(&descriptionTag, tag, sizeof descriptionTag);
    Tower* description = OpenChildTower(PendingItemTower, 121);
    pathRecords = GetEntityData(description, kRecordFileName) || GetEntityData(description, kRecordItemPath);
    ReleaseTower(&description);
  };
  OpenGeneral(project);
  EXPECT_EQ(descriptionTag, 0xDE5Cu) << "the description is read from its stream";
  EXPECT_FALSE(pathRecords) << "without the path records the read adds";
  ASSERT_EQ(Recorded().chooserTypes.size(), 1u);
  EXPECT_EQ(Recorded().chooserTypes[0], "pcb:schematic:shape:padstack:pcbsymbol:schematicsymbol:package");
  EXPECT_EQ(Recorded().chooserContainers[0], project);
  ASSERT_EQ(Recorded().createFlags.size(), 1u);
  // Both bits are expected together: the window is told to take the item already loaded into
  // PendingItemTower, and to open it as a named one.
  EXPECT_EQ(Recorded().createFlags[0], kOpenTakePendingItem | kOpenNamedOrImport);
  EXPECT_EQ(Recorded().createTypes[0], kItemPcb) << "the window takes the board";
  ASSERT_NE(Recorded().taken, nullptr);
  ASSERT_NE(TowerEntity(Recorded().taken), nullptr) << "the board stays the window's after the command";
  EXPECT_EQ(TowerEntity(Recorded().taken)->typeCode, kItemPcb);
  // The order counts here: the item is chosen and its file added to the workspace before the
  // window exists, and the connectivity and after-load steps need the window.
  EXPECT_EQ(Recorded().calls, (std::vector<std::string>{"ChooseContainerItem", "AddFileToWorkspace", "CreatePCBWindow",
                                                        "PrepareDesignConnectivity", "PcbWindowAfterLoad"}));
  EXPECT_EQ(Children(), 1);
  EXPECT_EQ(OpenRequestFlags, 0) << "both bits are cleared after the open command";
  EXPECT_EQ(PendingItemTower, nullptr);
  // A recent entry is the container's path with the item's path directly behind it, as in
  // "C:\tmp\Board.p3p\Designs\Amp?pcb". The two last-path settings keep the container alone.
  EXPECT_EQ(std::string(RecentEntry(0)), project + "\\Designs\\Amp?pcb");
  EXPECT_EQ(std::string(LastContainerPath(kLastPcbOrSchematic)), project);
  EXPECT_EQ(std::string(LastGeneralOpenPath()), project);
}

// Each project carries the tag 0xDA7A in the board's data and varies the separate description
// stream. A stream that reads back as a whole description record gives 0xDE5C; a stream of another
// kind or a cut one leaves 0xDA7A in place.
TEST_F(DocumentOpen, TheDescriptionIsReplacedOnlyByOneReadFromItsStream) {
  const std::string raw = "Old raw text";
  const std::vector<std::uint8_t> good = DescriptionStream(0xDE5C);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> stream;
    std::uint32_t want;
  } cases[] = {
      {"a description record", good, 0xDE5C},
      {"raw text", std::vector<std::uint8_t>(raw.begin(), raw.end() + 1), 0xDA7A},
      {"another record", OneRecordStream(611, 0x5E), 0xDA7A},
      {"a cut stream", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2), 0xDA7A},
  };
  static std::vector<std::uint32_t> tags;
  Recorded().onCreate = [] {
    tags.clear();
    // All description records are gathered, not just the first. The comparison with a list of one
    // tag therefore also fails if the new description is added beside the old one instead of
    // replacing it.
    Tower* all = GetChildTower(PendingItemTower, 121);
    while (Entity* e = all ? FindNextEntity(all) : nullptr) {
      std::uint32_t tag = 0;
      std::memcpy(&tag, EntityPayload(e), sizeof tag);
      tags.push_back(tag);
    }
    ReleaseTower(&all);
  };
  int n = 0;
  for (const Case& k : cases) {
    // Every case gets a file of its own. The board of the case before is still open, and opening
    // the same item again would only activate its window without calling onCreate.
    const std::string path = WriteProject(dir + "/Described" + std::to_string(++n) + ".p3p", k.stream, 0xDA7A);
    // A tag of 0 matches no case, so a case in which no window is created fails instead of passing
    // on the tags of the one before.
    tags = {0};
    Recorded().chooserItem = "\\Designs\\Amp?pcb";
    OpenGeneral(path);
    EXPECT_EQ(tags, std::vector<std::uint32_t>{k.want}) << k.what;
  }
}

// The description stream is a good one in both cases, so the refusal can rest only on the root
// record of the data. A schematic is named in words, while a code such as 611 is given as a
// number.
TEST_F(DocumentOpen, ABoardItemHoldingAnotherDesignIsRefusedByName) {
  struct Case {
    std::uint16_t root;
    const char* holds;
  } cases[] = {
      {kItemSchematic, "the item holds a schematic, not a PCB design"},
      {611, "the item holds records of type 611, not a PCB design"},
  };
  int n = 0;
  for (const Case& k : cases) {
    const std::string path =
        WriteItemProject(dir + "/Foreign" + std::to_string(++n) + ".p3p", OneRecordStream(k.root, 1), DescriptionStream(5));
    // Clearing per case keeps the count of one message below about this case alone.
    pl3::ClearResponderRecords();
    Recorded().chooserItem = "\\Designs\\Amp?pcb";
    OpenGeneral(path);
    EXPECT_TRUE(Recorded().createTypes.empty()) << k.holds << ": no window is made";
    EXPECT_EQ(Children(), 0);
    std::vector<std::string> texts;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      if (r.kind != pl3::ResponderKind::OpenFile) texts.push_back(r.text);
    ASSERT_EQ(texts.size(), 1u) << k.holds;
    EXPECT_NE(texts[0].find("Amp?pcb"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(k.holds), std::string::npos) << texts[0];
    EXPECT_STREQ(RecentEntry(0), "") << "a refused item is not remembered";
    EXPECT_EQ(GetEntityData(ProgramTower, k.root), nullptr) << "the loaded design is let go";
    // A refusal comes after the container was opened and the item loaded, so both have to be
    // undone. An open record left here would keep the refused file in use.
    EXPECT_TRUE(FilingContainerRecords().empty()) << "the item and its container are closed again";
  }
}

TEST_F(DocumentOpen, AnItemOpenedThroughATemporaryCopyIsNotRemembered) {
  // Only the write bits are taken away, so the file can still be read. The store then works on a
  // temporary copy, whose path would mean nothing in the recent list later.
  std::filesystem::permissions(dir + "/Board.p3p",
                               std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  Recorded().chooserItem = "\\Designs\\Amp?pcb";
  OpenGeneral(project);
  ASSERT_EQ(Recorded().createTypes.size(), 1u) << "the read-only project opens";
  EXPECT_STREQ(RecentEntry(0), "") << "the recent list names no temporary copy";
}

TEST_F(DocumentOpen, AnItemAlreadyOpenIsActivatedNotOpenedTwice) {
  Recorded().chooserItem = "\\Designs\\Amp?pcb";
  OpenGeneral(project);
  HWND board = ActiveChild();
  ASSERT_NE(board, nullptr);
  // A second child takes the activation away from the board. Without it the board would still be
  // active, and the test could not tell activating it from doing nothing.
  AddChild();
  ASSERT_NE(ActiveChild(), board);
  OpenGeneral(project);
  EXPECT_EQ(Children(), 2) << "no second window";
  EXPECT_EQ(Recorded().createFlags.size(), 1u);
  EXPECT_EQ(ActiveChild(), board);
  EXPECT_EQ(OpenRequestFlags, 0);
}

TEST_F(DocumentOpen, AChooserAnsweringTwoReopensTheDialogInTheSameFolder) {
  Recorded().chooserAgain = 2;
  // Two answers are queued because the dialog comes up twice: the first picks the project, the
  // chooser's 2 brings the dialog back, and the cancel ends the round.
  pl3::PushPathAnswer(project);
  pl3::PushCancelAnswer();
  DoFrameCommand(frame, 2487, 0, nullptr);
  auto dialogs = FileDialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  // The initial text is the folder, a bar and the file name. For "C:\tmp\open\Board.p3p" the
  // folder part is "C:\tmp\open\" with its last backslash, and the rest is "Board.p3p".
  EXPECT_EQ(dialogs[1]->initial.substr(0, dialogs[1]->initial.find('|')), project.substr(0, project.rfind('\\') + 1));
  EXPECT_EQ(dialogs[1]->initial.substr(dialogs[1]->initial.find('|') + 1), "Board.p3p");

  pl3::ClearResponderRecords();
  Recorded().chooserAgain = 0;
  OpenGeneral(project);
  EXPECT_EQ(FileDialogs().size(), 1u) << "another answer ends the command";
}

// A file that cannot be opened opens nothing and says which file and why:
// the path as a person writes it, then the reason.
TEST_F(DocumentOpen, ADamagedProjectOpensNothingAndSaysWhichFileAndWhy) {
  const std::string whole = pl3test::ReadFileBytes(dir + "/Board.p3p");
  // Where the board's data begins: the file cut just after it.
  NetfsVolume volume = NetfsVolumeFromMemory(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size());
  ResolvedEntry data;
  ASSERT_TRUE(NetfsOpenVolume(volume, nullptr));
  ASSERT_EQ(NetfsResolvePath(volume, "\\Designs\\Amp?pcb\\data", data, nullptr), NetfsResult::Ok);
  const std::uint32_t block = data.Entry().firstBlock;
  // Both block numbers count blocks, so they are added before the size turns them into a byte
  // offset. With an area starting at block 4, a first block of 3 lies 7 block sizes into the file.
  const std::size_t dataStart = (volume.header.blockAreaStart + std::size_t{block}) * kBlockSize;
  // Guards the cases below: cutting at dataStart + 1 has to give a file really shorter than the
  // whole one.
  ASSERT_LT(dataStart + 1, whole.size());
  std::string damaged = whole;
  // Four bytes are overwritten with four, so the file keeps its length and layout. The container
  // therefore still opens and the fault shows only when the item's data is read, with a raw length
  // of 0xFFFFFFFF.
  damaged.replace(dataStart, 4, 4, '\xFF');  // the board data's raw length
  struct Case {
    const char* name;
    std::string bytes;
    const char* item;    // what the line names after the file, the item when its container opened
    const char* reason;  // the start of it
  };
  const Case cases[] = {
      {"Junk.p3p", "not a container at all", "", "not a project container"},
      {"Empty.p3p", "", "", "the file is empty"},
      // Cut in half, and cut just inside the board's own data: refused at
      // open. The board's data damaged in place: the item read names it.
      {"Half.p3p", whole.substr(0, whole.size() / 2), "", "cut short (its blocks need "},
      {"Cut.p3p", whole.substr(0, dataStart + 1), "", "cut short (its blocks need "},
      {"Damaged.p3p", damaged, "/Designs/Amp", "damaged (the item's data cannot be expanded"},
      {"Gone.p3p", "-", "", "the file does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pl3::ClearResponderRecords();
    const std::string host = dir + "/" + c.name;
    // The bytes "-" mark a file that is not written at all, which differs from the empty file,
    // where a file of length 0 is made.
    if (c.bytes != "-") pl3test::WriteFileBytes(host, c.bytes);
    Recorded().chooserItem = "\\Designs\\Amp?pcb";
    // The count keeps running from case to case, so each case compares with the value just before
    // its own command.
    const int beeps = pl3::BeepCount();
    OpenGeneral(ProgramForm(host));
    EXPECT_TRUE(Recorded().createFlags.empty());
    EXPECT_EQ(Children(), 0);
    EXPECT_GT(pl3::BeepCount(), beeps);
    EXPECT_EQ(OpenRequestFlags, 0);
    ASSERT_FALSE(pl3::ResponderRecords().empty());
    const pl3::ResponderRecord& told = pl3::ResponderRecords().back();
    EXPECT_EQ(told.caption, "Pelmora3");
    // The message uses the host's form of the path, without "C:" and with forward slashes. The
    // item is named without its "?pcb" ending, and only where the container could be opened.
    const std::string head = "Unable to open file\n" + host + c.item + ": ";
    EXPECT_EQ(told.text.rfind(head + c.reason, 0), 0u) << told.text;
    EXPECT_TRUE(FilingContainerRecords().empty()) << "nothing of the file stays open";
  }
}

// An item opened again from its recently-used entry stays in the list once.
TEST_F(DocumentOpen, AnItemReopenedFromTheRecentListIsListedOnce) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  SetMenu(frame, bar);
  const std::string other = WriteProject(dir + "/Other.p3p");
  ASSERT_TRUE(AddToMRUList(project.c_str(), "\\Designs\\Amp", "pcb"));
  ASSERT_TRUE(AddToMRUList(other.c_str(), "\\Designs\\Amp", "pcb"));
  BuildMRUMenu(file);
  // The newest addition heads the list, so Other.p3p is entry 0 and Board.p3p entry 1. The
  // commands count up from 4008, which makes 4009 the second entry. Opening it moves Board.p3p to
  // the front and Other.p3p down, with no third entry.
  DoFrameCommand(frame, 4009, 0, nullptr);  // the second: Board.p3p
  ASSERT_EQ(Recorded().createFlags.size(), 1u);
  EXPECT_EQ(std::string(RecentEntry(0)), project + "\\Designs\\Amp?pcb");
  EXPECT_EQ(std::string(RecentEntry(1)), other + "\\Designs\\Amp?pcb");
  EXPECT_STREQ(RecentEntry(2), "");
  FreeOwnerDrawnMenu(file);
}

TEST_F(DocumentOpen, ARecentEntryOpensItsItemAndOneWithoutAPathIsRefused) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  SetMenu(frame, bar);
  // Gone.p3p is never written. It is added first and so ends up second in the list. Opening
  // Board.p3p by 4008 leaves the order alone, as that entry is at the head already, and 4009 still
  // means Gone.p3p.
  ASSERT_TRUE(AddToMRUList(ProgramForm(dir + "/Gone.p3p").c_str(), "\\Designs\\Amp", "pcb"));
  ASSERT_TRUE(AddToMRUList(project.c_str(), "\\Designs\\Amp", "pcb"));
  BuildMRUMenu(file);

  DoFrameCommand(frame, 4008, 0, nullptr);
  ASSERT_EQ(Recorded().createFlags.size(), 1u);
  EXPECT_EQ(Recorded().createTypes[0], kItemPcb);
  EXPECT_EQ(OpenRequestFlags, 0);

  DoFrameCommand(frame, 4009, 0, nullptr);
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords().back().text, "Unable to open file\n" + dir + "/Gone.p3p/Designs/Amp: no such file");
  EXPECT_EQ(pl3::ResponderRecords().back().caption, "Pelmora3");
  // The count is still the one from the first command, so the failed entry made no window.
  EXPECT_EQ(Recorded().createFlags.size(), 1u);
  FreeOwnerDrawnMenu(file);
}

// 280 answers the window it made, not a bare 1; an item not found answers 0.
TEST_F(DocumentOpen, AnOpenCommandAnswersTheWindowItMade) {
  const std::string item = "\\Designs\\Amp?pcb";
  OpenRequestFlags = kOpenTakePendingItem | kOpenNamedOrImport;
  // The globals borrow the characters of these strings, which have to live until the command is
  // done.
  PendingContainerPath = project.c_str();
  PendingItemPath = item.c_str();
  const LRESULT answer = DoFrameCommand(frame, 280, 0, nullptr);
  ASSERT_NE(ActiveChild(), nullptr);
  EXPECT_EQ(answer, reinterpret_cast<LRESULT>(ActiveChild()));
  EXPECT_EQ(Children(), 1);

  const std::string missing = "\\Designs\\Nowhere?pcb";
  PendingItemPath = missing.c_str();
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(DoFrameCommand(frame, 280, 0, nullptr), 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(Children(), 1);
  // Reset by hand, because the strings behind these pointers end with the test while the globals
  // stay.
  OpenRequestFlags = 0;
  PendingContainerPath = nullptr;
  PendingItemPath = nullptr;
}

// A path the dialog's 2,048-byte buffer cannot hold is refused with the
// dialog's too-small error, whether it is the starting path or the one chosen;
// nothing is cut and nothing opens.
TEST_F(DocumentOpen, APathTooLongForTheDialogIsRefusedAsTooSmall) {
  // This comes to 3 + 2100 + 10 = 2113 characters, more than the buffer can take.
  const std::string longPath = "C:\\" + std::string(2100, 'd') + "\\Board.p3p";
  const int beeps = pl3::BeepCount();
  DoFileOpen(frame, longPath.c_str(), 1);
  EXPECT_TRUE(FileDialogs().empty()) << "no dialog over a cut path";
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  EXPECT_TRUE(IsWindowEnabled(frame));

  // Just fits: the dialog opens there.
  const std::string fits = "C:\\" + std::string(2047 - 3, 'e');
  pl3::PushCancelAnswer();
  DoFileOpen(frame, fits.c_str(), 1);
  EXPECT_EQ(FileDialogs().size(), 1u);

  // The chooser has an item ready, so a path that slipped through would open a board. An empty
  // chooser record thus proves that the path was stopped earlier.
  Recorded().chooserItem = "\\Designs\\Amp?pcb";
  OpenGeneral(longPath);
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  EXPECT_TRUE(Recorded().chooserContainers.empty()) << "the chosen path never reaches the chooser";
  EXPECT_EQ(Children(), 0);
  EXPECT_EQ(pl3::BeepCount(), beeps);
  EXPECT_TRUE(IsWindowEnabled(frame));
}

// An entry written at exit and read back at the next start still opens its
// item: the "C:" program path survives the round trip and is found again.
TEST_F(DocumentOpen, ARecentEntryReadBackFromTheSettingsOpensItsItem) {
  ASSERT_TRUE(AddToMRUList(project.c_str(), "\\Designs\\Amp", "pcb"));
  SaveMRUList();
  ClearMRUList();
  // The list has to be empty here, so that the entry found after LoadMRUList can only have come
  // from the settings.
  ASSERT_STREQ(RecentEntry(0), "");
  HKEY key = nullptr;
  ASSERT_EQ(OpenProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, KEY_READ, &key), 0);
  LoadMRUList(key);
  RegCloseKey(key);
  EXPECT_EQ(std::string(RecentEntry(0)), project + "\\Designs\\Amp?pcb");

  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  SetMenu(frame, bar);
  BuildMRUMenu(file);
  DoFrameCommand(frame, 4008, 0, nullptr);
  ASSERT_EQ(Recorded().createTypes.size(), 1u);
  EXPECT_EQ(Recorded().createTypes[0], kItemPcb);
  EXPECT_EQ(Children(), 1);
  FreeOwnerDrawnMenu(file);
}

}  // namespace

// Without a pending item the open commands ask through the container browser:
// a board or schematic starts where the last board was opened from, and a
// board chosen there becomes the next start; a library item starts at the
// library folder.
TEST_F(DocumentOpen, TheOpenCommandsChooserStartsAtTheLastContainerOrTheLibrary) {
  Recorded().chooserItem = "\\Designs\\Amp?pcb";
  // Opening a board first is what sets the last container path; the assertion below makes sure the
  // loop has that starting point.
  OpenGeneral(project);
  ASSERT_EQ(std::string(LastContainerPath(kLastPcbOrSchematic)), project);
  pl3::ClearResponderRecords();

  for (UINT id : {280u, 282u}) {
    pl3::PushCancelAnswer();
    const int beeps = pl3::BeepCount();
    EXPECT_EQ(DoFrameCommand(frame, id, 0, nullptr), 0) << id;
    EXPECT_EQ(pl3::BeepCount(), beeps + 1) << "nothing chosen: " << id;
    auto dialogs = FileDialogs();
    ASSERT_EQ(dialogs.size(), 1u) << id;
    // The folder is expected without its last backslash here, unlike the folder of a dialog
    // brought back by the chooser's 2.
    EXPECT_EQ(dialogs[0]->initial.substr(0, dialogs[0]->initial.find('|')), project.substr(0, project.rfind('\\')))
        << id;
    EXPECT_EQ(dialogs[0]->initial.substr(dialogs[0]->initial.find('|') + 1), "Board.p3p") << id;
    pl3::ClearResponderRecords();
  }

  SettingsBlock block{};
  const std::string library = ProgramForm(dir);
  // The settings borrow both the local block and the string's characters. Settings is set back to
  // null right after the command, before either of them ends.
  block.LibraryPath = const_cast<char*>(library.c_str());
  Settings = &block;
  pl3::PushCancelAnswer();
  DoFrameCommand(frame, 464, 0, nullptr);
  Settings = nullptr;
  auto dialogs = FileDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->initial.substr(0, dialogs[0]->initial.find('|')), library);
  EXPECT_EQ(std::string(LastContainerPath(kLastPcbOrSchematic)), project) << "a cancelled choice changes nothing";
}
