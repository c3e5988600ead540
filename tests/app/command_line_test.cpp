// The program started with a project on its command line, in process from
// WinMain as main starts it: the project's board opens in its window,
// whether the path comes in the program's form or the host's; a path that
// names nothing, or a file that is no project, is told with the path and the
// reason, and the frame stays up until it is closed; a project of several
// boards opens its explorer, and the board chosen there opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/settings_block.h"
#include "app/win_main.h"
#include "edit/window_data.h"
#include "library/file_explorer.h"
#include "library/project_tree.h"
#include "library/workspace_file.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/commctrl.h"
#include "platform/mdi.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/netfs_format.h"
#include "store/netfs_writer.h"
#include "store/tower.h"
#include "tests/app/program_start_support.h"
#include "tests/support/test_paths.h"

namespace {

// What the frame shows once its loop runs.
struct Seen {
  bool frame = false;
  int boards = 0;
  std::string title;
  int tracks = -1;
  std::vector<std::string> roots;  // the project tree's roots
  std::string workspace;           // the default workspace file
};
Seen gSeen;

void LookAtTheFrame(HWND frame, UINT, UINT_PTR id, DWORD) {
  KillTimer(frame, id);
  gSeen.frame = IsWindow(frame) != 0;
  HWND board = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0));
  for (HWND child = board; child; child = GetWindow(child, GW_HWNDNEXT)) ++gSeen.boards;
  if (board) {
    char title[512] = {};
    GetWindowTextA(board, title, sizeof title);
    gSeen.title = title;
    if (ActiveWindowData && ActiveWindowData->design) gSeen.tracks = pl3test::CountTracks(ActiveWindowData->design);
  }
  if (HWND tree = ProjectTreeView())
    for (HTREEITEM r = TreeView_GetRoot(tree); r; r = TreeView_GetNextSibling(tree, r))
      if (const TreeItemRecord* record = TreeItemRecordOf(tree, r)) gSeen.roots.push_back(record->displayName);
  gSeen.workspace = DefaultWorkspacePath();
  PostMessageA(frame, WM_CLOSE, 0, 0);
}

class CommandLine : public testing::Test {
 protected:
  void SetUp() override {
    dir = pl3test::MakeTempDir("command_line");
    project = dir + "/Board.p3p";
    ASSERT_TRUE(pl3test::GenerateProject(PL3_PROJECTGEN, "board", project, "Main --tracks 37 --vias 5"));
    ASSERT_TRUE(pl3test::StartOnce());  // writes the configuration a start looks for
  }
  // A start with `line` that looks at the frame once its loop runs.
  int Start(std::string line, const std::function<void()>& afterReset = {}) {
    pl3::ResetGlobalStateForTests();
    if (afterReset) afterReset();
    pl3::ClearResponderRecords();
    gSeen = Seen{};
    FrameReadyHook = [](HWND frame) { SetTimer(frame, 44, 10, &LookAtTheFrame); };
    return WinMain(nullptr, nullptr, line.data(), SW_SHOW);
  }
  // The boxes shown that say a file could not be opened.
  static std::vector<std::string> OpenFailures() {
    std::vector<std::string> texts;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      if (r.kind == pl3::ResponderKind::MessageBox && r.text.rfind("Unable to open file\n", 0) == 0)
        texts.push_back(r.text);
    return texts;
  }
  std::string dir;
  std::string project;
};

TEST_F(CommandLine, TheProjectsBoardOpensInItsWindowFromAProgramOrAHostPath) {
  // As main passes them: an absolute host path comes in program form, a
  // relative one as typed; WinMain may be given the host's form too.
  const std::string forms[] = {pl3::ProgramPath(project), project, "\"" + project + "\"",
                               std::filesystem::relative(project).string()};
  for (const std::string& line : forms) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Start(line), 0);
    EXPECT_TRUE(gSeen.frame);
    EXPECT_EQ(gSeen.boards, 1);
    EXPECT_NE(gSeen.title.find("Main"), std::string::npos) << gSeen.title;
    EXPECT_EQ(gSeen.tracks, 37);
    EXPECT_TRUE(OpenFailures().empty());
  }
}

// The project a start opened is in the project tree; closing the frame saves
// the tree to the default workspace, which the next start without a document
// loads back.
TEST_F(CommandLine, TheWorkspaceIsSavedAtExitAndLoadedByTheNextStart) {
  EXPECT_EQ(Start(pl3::ProgramPath(project)), 0);
  EXPECT_EQ(gSeen.roots, std::vector<std::string>{"Board.p3p"});
  ASSERT_FALSE(gSeen.workspace.empty());
  const std::string saved = pl3test::ReadFileBytes(pl3::HostPath(gSeen.workspace));
  const std::vector<WorkspaceRoot> roots =
      ParseWorkspace(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size());
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(pl3::HostPath(roots[0].path), std::filesystem::absolute(project).string());
  EXPECT_EQ(roots[0].expanded, std::vector<std::string>{""});

  EXPECT_EQ(Start(""), 0);
  EXPECT_EQ(gSeen.roots, std::vector<std::string>{"Board.p3p"});
  EXPECT_EQ(gSeen.boards, 0);
  std::filesystem::remove(pl3::HostPath(gSeen.workspace));
}

TEST_F(CommandLine, APathThatIsNoProjectIsToldAndTheFrameStaysUp) {
  const std::string junk = dir + "/Junk.p3p";
  pl3test::WriteFileBytes(junk, "this is no project, only words\n");
  const std::string empty = dir + "/Empty.p3p";
  pl3test::WriteFileBytes(empty, "");
  struct Case {
    std::string path;
    const char* reason;  // the start of the reason after the path
  };
  const Case cases[] = {
      {dir + "/Nowhere.p3p", "no such file"},
      {dir + "/missing folder/Board.p3p", "no such file"},
      {junk, ""},
      {empty, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Start(c.path), 0);
    EXPECT_TRUE(gSeen.frame) << "the frame stays up until it is closed";
    EXPECT_EQ(gSeen.boards, 0);
    const std::vector<std::string> failures = OpenFailures();
    ASSERT_EQ(failures.size(), 1u);
    const std::string head = "Unable to open file\n" + c.path + ": ";
    EXPECT_EQ(failures[0].rfind(head, 0), 0u) << failures[0];
    EXPECT_GT(failures[0].size(), head.size()) << "a reason follows the path";
    EXPECT_EQ(failures[0].find(c.reason, head.size()), head.size()) << failures[0];
  }
}

// Reads a file's bytes in one piece.
ByteBuffer ContainerImage(const std::string& path) {
  const std::string bytes = pl3test::ReadFileBytes(path);
  return ByteBuffer(bytes.begin(), bytes.end());
}

// A project of two generated boards, "Main" (37 tracks) and "Second" (12),
// made by moving the second project's board into the first.
std::string WriteTwoBoardProject(const std::string& dir) {
  const std::string first = dir + "/First.p3p", second = dir + "/Second.p3p";
  EXPECT_TRUE(pl3test::GenerateProject(PL3_PROJECTGEN, "board", first, "Main --tracks 37"));
  EXPECT_TRUE(pl3test::GenerateProject(PL3_PROJECTGEN, "board", second, "Second --tracks 12"));
  const ByteBuffer a = ContainerImage(first), b = ContainerImage(second);
  NetfsVolume into = NetfsVolumeFromMemory(a.data(), a.size()), from = NetfsVolumeFromMemory(b.data(), b.size());
  EXPECT_TRUE(NetfsOpenVolume(into, nullptr) && NetfsOpenVolume(from, nullptr));
  NetfsTreeNode tree;
  ByteBuffer board;
  EXPECT_EQ(NetfsLoadTree(into, tree, nullptr), NetfsResult::Ok);
  EXPECT_EQ(NetfsReadFileContent(from, "\\Second?pcb\\data", board, nullptr), NetfsResult::Ok);
  EXPECT_TRUE(NetfsTreePutContent(tree, "\\Second?pcb\\data", board.data(), board.size()));
  const ByteBuffer image = NetfsBuildImage(tree);
  const std::string both = dir + "/Both.p3p";
  pl3test::WriteFileBytes(both, std::string(image.begin(), image.end()));
  return both;
}

// The first column of the explorer's list.
std::vector<std::string> ListedNames(HWND explorer) {
  HWND list = GetDlgItem(explorer, kExplorerListId);
  std::vector<std::string> names;
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[260] = {};
    LVITEM item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    names.push_back(text);
  }
  return names;
}

TEST_F(CommandLine, AProjectOfSeveralBoardsOpensItsExplorerAndTheChosenBoard) {
  const std::string both = WriteTwoBoardProject(dir);
  std::vector<std::string> listed;
  int explorers = 0;
  const auto choose = [&](HWND explorer) {
    ++explorers;
    listed = ListedNames(explorer);
    const auto second = std::find(listed.begin(), listed.end(), "Second");
    ASSERT_NE(second, listed.end());
    ASSERT_TRUE(pl3::DoubleClickDialogListViewItem(explorer, kExplorerListId, static_cast<int>(second - listed.begin())));
  };
  EXPECT_EQ(Start(both, [&] { SetExplorerIdleHook(choose); }), 0);
  SetExplorerIdleHook(nullptr);
  EXPECT_EQ(explorers, 1);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "Main"), listed.end()) << "both boards are offered";
  EXPECT_TRUE(gSeen.frame);
  EXPECT_EQ(gSeen.boards, 1);
  EXPECT_NE(gSeen.title.find("Second"), std::string::npos) << gSeen.title;
  EXPECT_EQ(gSeen.tracks, 12);
  EXPECT_TRUE(OpenFailures().empty());
}

}  // namespace
