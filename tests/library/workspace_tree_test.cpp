// Saving the project tree to a workspace file and loading it back: the roots
// in tree order with the items that were expanded, and the roots whose
// container is missing or will not open left out whole.
#include "library/workspace_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "app/ui_seams.h"
#include "library/project_tree.h"
#include "library/project_tree_internal.h"
#include "platform/responder.h"
#include "platform/commctrl.h"
#include "platform/file_checks.h"
#include "platform/kernel_files.h"
#include "platform/resources.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/netfs_writer.h"
#include "tests/support/bad_files.h"
#include "tests/support/test_paths.h"

namespace {

std::string WriteContainer(const std::string& dir, const std::string& name, const std::vector<std::string>& items,
                           const char* password = "") {
  NetfsTreeNode root = NetfsNewTreeForUser("Administrator", password);
  for (const std::string& item : items) EXPECT_TRUE(NetfsTreePutContent(root, item + "\\data", "data", 4));
  const ByteBuffer image = NetfsBuildImage(root);
  const std::string path = dir + "/" + name;
  pl3test::WriteFileBytes(path, std::string(image.begin(), image.end()));
  return path;
}

// The item's shown name, as its record keeps it.
std::string ItemText(HWND tree, HTREEITEM item) {
  const TreeItemRecord* record = TreeItemRecordOf(tree, item);
  return record && record->displayName ? record->displayName : "";
}

bool Expanded(HWND tree, HTREEITEM item) {
  TVITEM tv{};
  tv.mask = TVIF_STATE;
  tv.hItem = item;
  tv.stateMask = TVIS_EXPANDED;
  TreeView_GetItem(tree, &tv);
  return (tv.state & TVIS_EXPANDED) != 0;
}

std::vector<std::string> RootTexts(HWND tree) {
  std::vector<std::string> texts;
  for (HTREEITEM r = TreeView_GetRoot(tree); r; r = TreeView_GetNextSibling(tree, r)) texts.push_back(ItemText(tree, r));
  return texts;
}

// Every expanded item's path below a root, the root as "".
void CollectExpanded(HWND tree, HTREEITEM item, std::vector<std::string>* out) {
  if (Expanded(tree, item)) out->push_back(GetTreeItemPath(tree, item));
  for (HTREEITEM c = TreeView_GetChild(tree, item); c; c = TreeView_GetNextSibling(tree, c)) CollectExpanded(tree, c, out);
}

std::vector<WorkspaceRoot> ReadWorkspace(const std::string& path) {
  const std::string bytes = pl3test::ReadFileBytes(path);
  return ParseWorkspace(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void WriteWorkspace(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  pl3test::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

class WorkspaceTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
    dir = pl3test::MakeTempDir("workspace_tree");
    alpha = WriteContainer(dir, "Alpha.p3p", {"\\Board?pcb", "\\Lib\\Sub\\R1?pcbsymbol", "\\Lib\\Pad?padstack"});
    beta = WriteContainer(dir, "Beta.p3l", {"\\Parts\\C1?pcbsymbol", "\\Top?shape"});
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "WorkspaceTreeTestFrame";
    RegisterClassA(&wc);
    FrameWindow = CreateWindowExA(0, "WorkspaceTreeTestFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                  400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(RegisterProjectWindowClass(GetModuleHandleA(nullptr)) || ProjectTreeView() == nullptr);
    window = CreateProjectWindow();
    ASSERT_NE(window, nullptr);
    tree = ProjectTreeView();
    ASSERT_NE(tree, nullptr);
  }
  void TearDown() override {
    ClearProjectTree();
    if (window) DestroyWindow(window);
    if (FrameWindow) DestroyWindow(FrameWindow);
    FrameWindow = nullptr;
    ShutdownFilingSystem();
    NetFS_CloseAll();
  }

  HTREEITEM Add(const std::string& path) {
    ContainerRecord* container = FilingSystem_OpenContainer(path.c_str(), "Administrator", "");
    EXPECT_NE(container, nullptr);
    int found = -1;
    return AddFileToWorkspace(container, &found, 0);
  }
  HTREEITEM Child(HTREEITEM parent, const char* text) {
    for (HTREEITEM c = TreeView_GetChild(tree, parent); c; c = TreeView_GetNextSibling(tree, c))
      if (ItemText(tree, c) == text) return c;
    ADD_FAILURE() << "no item " << text;
    return nullptr;
  }
  std::vector<std::string> ExpandedBelow(const char* rootText) {
    std::vector<std::string> paths;
    for (HTREEITEM r = TreeView_GetRoot(tree); r; r = TreeView_GetNextSibling(tree, r))
      if (ItemText(tree, r) == rootText) CollectExpanded(tree, r, &paths);
    return paths;
  }

  std::string dir, alpha, beta;
  HWND window = nullptr, tree = nullptr;
};

TEST_F(WorkspaceTreeTest, TwoRootsWithANestedFolderExpandedComeBackAsTheyWere) {
  HTREEITEM b = Add(beta);
  HTREEITEM a = Add(alpha);
  ASSERT_TRUE(a && b);
  // Alpha: the root, its folder and the folder inside it; Beta only its folder
  // (its root stays collapsed).
  HTREEITEM lib = Child(a, "Lib");
  HTREEITEM sub = Child(lib, "Sub");
  TreeView_Expand(tree, a, TVE_EXPAND);
  TreeView_Expand(tree, lib, TVE_EXPAND);
  TreeView_Expand(tree, sub, TVE_EXPAND);
  TreeView_Expand(tree, Child(b, "Parts"), TVE_EXPAND);
  const std::string file = dir + "/saved.p3w";
  SaveWorkspace(tree, file.c_str());

  const std::vector<WorkspaceRoot> saved = ReadWorkspace(file);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].path, NetFS_FullPath(alpha.c_str()));
  EXPECT_EQ(saved[0].expanded, (std::vector<std::string>{"", "\\Lib", "\\Lib\\Sub"}));
  EXPECT_EQ(saved[1].path, NetFS_FullPath(beta.c_str()));
  EXPECT_EQ(saved[1].expanded, (std::vector<std::string>{"\\Parts"}));

  ClearProjectTree();
  ASSERT_EQ(TreeView_GetRoot(tree), nullptr);
  LoadWorkspace(tree, file.c_str());
  EXPECT_EQ(RootTexts(tree), (std::vector<std::string>{"Alpha.p3p", "Beta.p3l"}));
  EXPECT_EQ(ExpandedBelow("Alpha.p3p"), (std::vector<std::string>{"", "\\Lib", "\\Lib\\Sub"}));
  EXPECT_EQ(ExpandedBelow("Beta.p3l"), (std::vector<std::string>{"\\Parts"}));
}

// A workspace that cannot be written says which file and why, and the one
// saved before stays whole: the folder is gone, or the file beside it that
// the new one is written to first cannot be made.
TEST_F(WorkspaceTreeTest, AWorkspaceThatCannotBeWrittenSaysWhichAndWhyAndKeepsTheOldOne) {
  ASSERT_NE(Add(alpha), nullptr);
  struct Case {
    const char* what;
    std::string file;
    bool blockTheNewFile;
  };
  const Case cases[] = {
      {"the folder is gone", dir + "/no such folder/default.p3w", false},
      {"the new file cannot be made", dir + "/kept.p3w", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> before = FormatWorkspace({{"C:\\earlier.p3p", {""}}});
    if (c.blockTheNewFile) {
      WriteWorkspace(c.file, before);
      std::filesystem::create_directory(c.file + ".saving");
    }
    pl3::ClearResponderRecords();
    SaveWorkspace(tree, c.file.c_str());
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
    const pl3::ResponderRecord& told = pl3::ResponderRecords()[0];
    EXPECT_EQ(told.caption, "Pelmora3");
    const std::string named = "Unable to create file\n" + pl3::DisplayPath(c.file) + ": ";
    EXPECT_EQ(told.text.rfind(named, 0), 0u) << told.text;
    EXPECT_GT(told.text.size(), named.size() + 10) << "a reason follows";
    if (c.blockTheNewFile) {
      EXPECT_EQ(pl3test::ReadFileBytes(c.file), std::string(before.begin(), before.end()));
    } else {
      EXPECT_NE(told.text.find("its folder is gone"), std::string::npos) << told.text;
    }
  }
  pl3::ClearResponderRecords();
  const std::string written = dir + "/written.p3w";
  SaveWorkspace(tree, written.c_str());
  EXPECT_TRUE(pl3::ResponderRecords().empty()) << "a file written says nothing";
  EXPECT_EQ(ReadWorkspace(written).size(), 1u);
}

// "Save workspace..." and "Load workspace..." of the tree's menu ask for the
// file; loading empties the tree first.
TEST_F(WorkspaceTreeTest, TheMenusSaveAndLoadWorkspaceAskForTheFile) {
  HTREEITEM a = Add(alpha);
  ASSERT_NE(a, nullptr);
  TreeView_Expand(tree, Child(a, "Lib"), TVE_EXPAND);
  const std::string file = dir + "/chosen.p3w";
  pl3::PushPathAnswer(file);
  RunProjectTreeCommand(window, 2473, a);
  const std::vector<WorkspaceRoot> saved = ReadWorkspace(file);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].expanded, (std::vector<std::string>{"\\Lib"}));

  Add(beta);
  ASSERT_EQ(RootTexts(tree).size(), 2u);
  pl3::PushPathAnswer(file);
  RunProjectTreeCommand(window, 2472, nullptr);
  EXPECT_EQ(RootTexts(tree), (std::vector<std::string>{"Alpha.p3p"})) << "the tree is emptied, then loaded";
  EXPECT_EQ(ExpandedBelow("Alpha.p3p"), (std::vector<std::string>{"\\Lib"}));
  EXPECT_TRUE(IsWindowEnabled(FrameWindow)) << "the frame is enabled again after the dialog";
}

// "Load workspace..." given a file that is no workspace (a library typed
// into the open dialog, a short file, a folder, a missing file) keeps the
// tree and says which file and why; nothing is loaded in its place.
TEST_F(WorkspaceTreeTest, LoadWorkspaceGivenNoWorkspaceKeepsTheTreeAndSaysWhy) {
  const std::string shortFile = dir + "/short.p3w";
  pl3test::WriteFileBytes(shortFile, "PL3WORK");
  const std::string folder = dir + "/folder.p3w";
  std::filesystem::create_directory(folder);
  const struct {
    std::string path;
    const char* why;
  } cases[] = {
      {beta, "is not a workspace file"},
      {shortFile, "is not a workspace file"},
      {folder, "cannot be read"},
      {dir + "/none.p3w", "cannot be read"},
  };
  for (const auto& c : cases) {
    ClearProjectTree();
    HTREEITEM a = Add(alpha);
    ASSERT_NE(a, nullptr);
    TreeView_Expand(tree, Child(a, "Lib"), TVE_EXPAND);
    pl3::ClearResponderRecords();
    pl3::PushPathAnswer(c.path);
    RunProjectTreeCommand(window, 2472, nullptr);
    EXPECT_EQ(RootTexts(tree), (std::vector<std::string>{"Alpha.p3p"})) << c.path;
    EXPECT_EQ(ExpandedBelow("Alpha.p3p"), (std::vector<std::string>{"\\Lib"})) << c.path;
    // The open dialog is recorded too; the boxes are captioned "Pelmora3".
    std::vector<std::string> boxes;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      if (r.caption == "Pelmora3") boxes.push_back(r.text);
    ASSERT_EQ(boxes.size(), 1u) << c.path;
    EXPECT_NE(boxes[0].find(pl3::DisplayPath(c.path)), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(c.why), std::string::npos) << boxes[0];
  }
}

TEST_F(WorkspaceTreeTest, ListedPathsMatchIgnoringCase) {
  const std::string file = dir + "/cased.p3w";
  WriteWorkspace(file, FormatWorkspace({{alpha, {"\\LIB", "\\lib\\SUB", "\\Nowhere"}}}));
  LoadWorkspace(tree, file.c_str());
  EXPECT_EQ(ExpandedBelow("Alpha.p3p"), (std::vector<std::string>{"\\Lib", "\\Lib\\Sub"}));
}

// Host file names are case-sensitive: two containers whose names differ in
// case alone are two files, and each is a root of its own, loaded, shown
// and saved back; a spelling in other case of a file that alone exists
// still names it.
TEST_F(WorkspaceTreeTest, ContainersWhoseNamesDifferInCaseAloneAreTwoRoots) {
  const std::string lower = WriteContainer(dir, "alpha.p3p", {"\\Other?pcb"});
  std::string betaOtherCase = beta;
  betaOtherCase.replace(betaOtherCase.size() - 8, 4, "BETA");
  const std::string file = dir + "/cased_roots.p3w";
  WriteWorkspace(file, FormatWorkspace({{alpha, {""}}, {lower, {""}}, {beta, {}}, {betaOtherCase, {}}}));
  const std::vector<WorkspaceRoot> parsed = ReadWorkspace(file);
  ASSERT_EQ(parsed.size(), 3u);
  LoadWorkspace(tree, file.c_str());
  std::vector<std::string> texts = RootTexts(tree);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"Alpha.p3p", "Beta.p3l", "alpha.p3p"}));
  EXPECT_EQ(FilingContainerRecords().size(), 3u);
  for (HTREEITEM r = TreeView_GetRoot(tree); r; r = TreeView_GetNextSibling(tree, r)) {
    const HTREEITEM item = TreeView_GetChild(tree, r);
    if (ItemText(tree, r) == "alpha.p3p") {
      EXPECT_EQ(ItemText(tree, item), "Other") << "its own file's items";
    } else if (ItemText(tree, r) == "Alpha.p3p") {
      EXPECT_EQ(ItemText(tree, item), "Board");
    }
  }

  const std::string saved = dir + "/cased_saved.p3w";
  SaveWorkspace(tree, saved.c_str());
  std::vector<std::string> paths;
  for (const WorkspaceRoot& root : ReadWorkspace(saved)) paths.push_back(pl3::HostPath(root.path));
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{alpha, beta, lower}));
}

TEST_F(WorkspaceTreeTest, ARootThatCannotBeOpenedIsSkippedWhileTheOthersLoad) {
  const std::string locked = WriteContainer(dir, "Locked.p3p", {"\\Board?pcb"}, "secret");
  const std::string notAContainer = dir + "/Plain.p3p";
  pl3test::WriteFileBytes(notAContainer, "not a container");
  const std::string file = dir + "/mixed.p3w";
  WriteWorkspace(file, FormatWorkspace({{dir + "/Gone.p3p", {""}},
                                        {alpha, {""}},
                                        {notAContainer, {""}},
                                        {locked, {""}},
                                        {beta, {}}}));
  LoadWorkspace(tree, file.c_str());
  EXPECT_EQ(RootTexts(tree), (std::vector<std::string>{"Alpha.p3p", "Beta.p3l"}));
  EXPECT_EQ(ExpandedBelow("Alpha.p3p"), std::vector<std::string>{""});
  EXPECT_TRUE(ExpandedBelow("Beta.p3l").empty());
  // The refused container is not left open behind the tree's back.
  EXPECT_EQ(FilingContainerRecords().size(), 2u);
}

// A workspace that names one container 20,000 times, in other letter case
// too, each time with another expanded item, opens it once: one root, with
// every item any of its entries listed expanded, and the other root in its
// place. (It once took 15.5 s, opening the container for every entry.)
TEST_F(WorkspaceTreeTest, AContainerNamedManyTimesOpensOnceWithEveryListedItemExpanded) {
  std::vector<WorkspaceRoot> roots;
  const char* items[] = {"", "\\Lib", "\\Lib\\Sub", "\\LIB\\sub"};
  for (int i = 0; i < 20000; ++i) {
    std::string path = alpha;
    if (i % 2) path.replace(path.size() - 9, 5, "ALPHA");
    roots.push_back({path, {items[i % 4]}});
    if (i == 3) roots.push_back({beta, {"\\Parts"}});
  }
  const std::string file = dir + "/many.p3w";
  WriteWorkspace(file, FormatWorkspace(roots));
  const auto start = std::chrono::steady_clock::now();
  LoadWorkspace(tree, file.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("a workspace naming one container 20,000 times loaded in %.3f s\n", seconds);
  EXPECT_EQ(RootTexts(tree), (std::vector<std::string>{"Alpha.p3p", "Beta.p3l"}));
  EXPECT_EQ(ExpandedBelow("Alpha.p3p"), (std::vector<std::string>{"", "\\Lib", "\\Lib\\Sub"}));
  EXPECT_EQ(ExpandedBelow("Beta.p3l"), std::vector<std::string>{"\\Parts"});
  EXPECT_EQ(FilingContainerRecords().size(), 2u);
  const std::vector<WorkspaceRoot> parsed = ReadWorkspace(file);
  ASSERT_EQ(parsed.size(), 2u) << "each container once";
  EXPECT_EQ(parsed[0].path, alpha);
  EXPECT_EQ(parsed[0].expanded, (std::vector<std::string>{"", "\\Lib", "\\Lib\\Sub"}));
  EXPECT_EQ(parsed[1].path, beta);
}

TEST_F(WorkspaceTreeTest, ALengthPastTheEndKeepsTheRootsBeforeIt) {
  std::vector<std::uint8_t> bytes = FormatWorkspace({{alpha, {""}}, {beta, {""}}});
  // Beta's path length, after the tag and Alpha's root, made to run past the
  // end of the file.
  const std::size_t betaLength = 13 + (4 + alpha.size() + 1) + 4 + (4 + 1);
  ASSERT_LT(betaLength + 4, bytes.size());
  bytes[betaLength] = 0xF0;
  bytes[betaLength + 1] = 0xFF;
  const std::string file = dir + "/cut.p3w";
  WriteWorkspace(file, bytes);
  LoadWorkspace(tree, file.c_str());
  EXPECT_EQ(RootTexts(tree), std::vector<std::string>{"Alpha.p3p"});
}

TEST_F(WorkspaceTreeTest, TheFramesFormsUseTheProjectTree) {
  Add(alpha);
  TreeView_Expand(tree, TreeView_GetRoot(tree), TVE_EXPAND);
  const std::string file = dir + "/frame.p3w";
  SaveWorkspace(file.c_str());
  ClearProjectTree();
  LoadWorkspace(file.c_str());
  EXPECT_EQ(RootTexts(tree), std::vector<std::string>{"Alpha.p3p"});
  EXPECT_EQ(ExpandedBelow("Alpha.p3p"), std::vector<std::string>{""});
}

// A workspace file past the bound is not read (a 3 GB one once took half a
// minute); a box names it and why, as for a path that is no file. A missing
// one (the first start) says nothing. Sparse files cost no disk.
TEST_F(WorkspaceTreeTest, AGiantWorkspaceOrOneThatIsNoFileIsRefusedWithItsReason) {
  const pl3test::HangGuard guard;
  Add(beta);
  struct Case {
    std::string path;
    std::string reason;
  };
  std::vector<Case> cases;
  const std::vector<std::uint8_t> bytes = FormatWorkspace({{alpha, {""}}});
  for (const std::uint64_t size : {std::uint64_t{3} << 30, kWorkspaceMaxFileBytes + 1}) {
    const std::string file = dir + "/giant-" + std::to_string(size) + ".p3w";
    WriteWorkspace(file, bytes);
    std::filesystem::resize_file(file, size);
    cases.push_back({file, pl3::FileProblemText({pl3::FileProblem::kTooLarge, size, kWorkspaceMaxFileBytes})});
  }
  for (const pl3test::BadFile& bad : pl3test::MakeBadFiles("workspace-bad", kWorkspaceMaxFileBytes + 1))
    cases.push_back({bad.path, pl3::FileProblemText({bad.problem, kWorkspaceMaxFileBytes + 1, kWorkspaceMaxFileBytes})});
  ASSERT_EQ(cases[0].reason, "it is larger than 16 MB (3 GB)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    pl3::ClearResponderRecords();
    LoadWorkspace(tree, c.path.c_str());
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
    EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Pelmora3");
    EXPECT_EQ(pl3::ResponderRecords()[0].text,
              c.path + " cannot be read: " + c.reason + ". The workspace will not be saved over it.");
    // The exit's save keeps what the user was told about, whatever it is
    // (a device is not offered: a fault here would replace it).
    if (c.path.rfind("/dev/", 0) == 0) continue;
    const std::filesystem::file_status kind = std::filesystem::symlink_status(c.path);
    const std::uintmax_t size =
        std::filesystem::is_regular_file(kind) ? std::filesystem::file_size(c.path) : std::uintmax_t{0};
    SaveWorkspace(tree, c.path.c_str());
    EXPECT_EQ(std::filesystem::symlink_status(c.path).type(), kind.type());
    if (std::filesystem::is_regular_file(kind)) {
      EXPECT_EQ(std::filesystem::file_size(c.path), size);
    }
  }
  pl3::ClearResponderRecords();
  LoadWorkspace(tree, (dir + "/none.p3w").c_str());
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  EXPECT_EQ(RootTexts(tree), std::vector<std::string>{"Beta.p3l"});
  // At the bound it is read (the zeros after the roots end the list).
  const std::string atBound = dir + "/at-bound.p3w";
  WriteWorkspace(atBound, bytes);
  std::filesystem::resize_file(atBound, kWorkspaceMaxFileBytes);
  LoadWorkspace(tree, atBound.c_str());
  EXPECT_EQ(RootTexts(tree), (std::vector<std::string>{"Alpha.p3p", "Beta.p3l"}));
}

TEST_F(WorkspaceTreeTest, AFileWithAnotherTagChangesNothing) {
  Add(beta);
  std::vector<std::uint8_t> bytes = FormatWorkspace({{alpha, {""}}});
  bytes[0] = 'X';
  const std::string file = dir + "/other.p3w";
  WriteWorkspace(file, bytes);
  LoadWorkspace(tree, file.c_str());
  LoadWorkspace(tree, (dir + "/none.p3w").c_str());
  EXPECT_EQ(RootTexts(tree), std::vector<std::string>{"Beta.p3l"});
}

}  // namespace
