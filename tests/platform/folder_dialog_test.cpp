// The folder dialog driven by hooks over a temporary home, and the fixed
// icons of SHGetFileInfo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dialog_hooks.h"
#include "platform/folder_dialog.h"
#include "platform/kernel_files.h"
#include "platform/resource_images.h"
#include "platform/shell_info.h"
#include "tests/support/test_paths.h"

namespace {

// Drives the folder dialog over a temporary home and checks what it shows and returns, then checks
// the icons, names and types SHGetFileInfo gives. Each dialog test hands a hook to Browse, which
// registers it before opening the dialog; the hook reads the controls through the static helpers,
// then presses OK or Cancel so that the call can end. The item list that comes back is turned into
// a program path with backslashes, while the tree and messages use host paths with slashes. HOME
// and the dialog backend are shared by the whole process, so SetUp and TearDown set them around
// each test. The ShellInfo test needs neither.
class FolderDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("HOME");
    savedHome = old ? old : "";
    home = pl3test::MakeTempDir("folder_dialog") + "/home";
    // Boards and Libs are what the tree should list under home; Old lies one level deeper, for a
    // nested pick. The dot folder and the text file are there to be left out.
    std::filesystem::create_directories(home + "/Boards");
    std::filesystem::create_directories(home + "/Libs/Old");
    std::filesystem::create_directories(home + "/.hidden");
    std::ofstream(home + "/notes.txt") << "x";
    setenv("HOME", home.c_str(), 1);
    // TearDown clears the backend, so each test has to install it again before its first Browse.
    pl3::SetFolderDialogBackend(&pl3::RunFolderDialog);
  }
  void TearDown() override {
    pl3::SetFolderDialogBackend(nullptr);
    setenv("HOME", savedHome.c_str(), 1);
  }

  // Runs the dialog with `hook`; the chosen program path, "" when cancelled.
  std::string Browse(UINT flags, const std::function<void(HWND)>& hook, std::string* displayName = nullptr) {
    // The hook has to be registered first: SHBrowseForFolder returns only once the dialog is
    // closed, and the hook is what closes it.
    pl3::SetDialogHookByCaption("Browse For Folder", hook);
    char name[MAX_PATH] = "";
    BROWSEINFO bi{};
    bi.lpszTitle = "Pick the board folder";
    bi.ulFlags = flags;
    bi.pszDisplayName = name;
    PIDLIST_ABSOLUTE list = SHBrowseForFolder(&bi);
    // Copied before the check for a cancelled dialog, so the caller's string is set either way.
    if (displayName) *displayName = name;
    if (!list) return "";
    char path[MAX_PATH] = "";
    EXPECT_TRUE(SHGetPathFromIDList(list, path));
    // The item list belongs to the caller and is freed once its path has been copied out.
    CoTaskMemFree(list);
    return path;
  }
  // Text of the selected tree item. The tree copies it into the local buffer, whose size bounds
  // the copy.
  static std::string SelectedText(HWND dialog) {
    HWND tree = GetDlgItem(dialog, pl3::kFolderDialogTree);
    char text[MAX_PATH] = "";
    TVITEM it{};
    it.mask = TVIF_TEXT;
    it.hItem = TreeView_GetSelection(tree);
    it.pszText = text;
    it.cchTextMax = sizeof text;
    TreeView_GetItem(tree, &it);
    return text;
  }
  // Texts of the direct children only, in the tree's sibling order; grandchildren such as Old are
  // not visited. An item without children gives an empty vector.
  static std::vector<std::string> ChildTexts(HWND tree, HTREEITEM item) {
    std::vector<std::string> out;
    for (HTREEITEM c = TreeView_GetChild(tree, item); c; c = TreeView_GetNextSibling(tree, c)) {
      char text[MAX_PATH] = "";
      TVITEM it{};
      it.mask = TVIF_TEXT;
      it.hItem = c;
      it.pszText = text;
      it.cchTextMax = sizeof text;
      TreeView_GetItem(tree, &it);
      out.push_back(text);
    }
    return out;
  }

  std::string savedHome;
  std::string home;
};

TEST_F(FolderDialogTest, StartsAtHomeShowsOnlyFoldersAndReturnsThePickedOne) {
  const std::string homePath = pl3::ProgramPath(home);
  std::string display;
  const std::string chosen = Browse(0, [&](HWND dialog) {
    char title[64] = "";
    GetDlgItemTextA(dialog, pl3::kFolderDialogTitle, title, sizeof title);
    EXPECT_STREQ(title, "Pick the board folder");
    // Without BIF_EDITBOX in the flags the edit control must not be visible.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, pl3::kFolderDialogEdit)));
    EXPECT_EQ(SelectedText(dialog), "home");
    HWND tree = GetDlgItem(dialog, pl3::kFolderDialogTree);
    TreeView_Expand(tree, TreeView_GetSelection(tree), TVE_EXPAND);
    // The exact comparison checks the order too, and fails if .hidden, notes.txt or the nested Old
    // turns up among the children.
    EXPECT_EQ(ChildTexts(tree, TreeView_GetSelection(tree)), (std::vector<std::string>{"Boards", "Libs"}));
    // The tree reads as a person writes the path: its root is "/".
    ASSERT_TRUE(pl3::PickDialogTreeItem(dialog, pl3::kFolderDialogTree, (home + "/libs/Old").c_str()));
    // A failed pick must leave the selection alone: OK is pressed right after it, and the result
    // is still Libs\Old. The pick before it spelled the folder "libs", yet the result has the
    // spelling on disk.
    EXPECT_FALSE(pl3::PickDialogTreeItem(dialog, pl3::kFolderDialogTree, (home + "/Missing").c_str()));
    pl3::ClickDialogButton(dialog, IDOK);
  }, &display);
  EXPECT_EQ(chosen, homePath + "\\Libs\\Old");
  EXPECT_EQ(display, "Old");
}

TEST_F(FolderDialogTest, TheEditBoxNamesAFolderAndAMissingOneIsRefused) {
  const std::string homePath = pl3::ProgramPath(home);
  struct Case {
    const char* typed;
    std::string expected;
  } cases[] = {
      {"Boards", homePath + "\\Boards"},
      {"libs\\old", homePath + "\\Libs\\Old"},
      {"", homePath},
      // A full path in either form.
      {"", homePath + "\\Libs"},
      {"", homePath + "\\Libs"},
  };
  // The cases hold bare pointers, and these two paths are known only at run time, so they are
  // filled in here. Both strings must outlive the loop that reads them through c_str().
  const std::string typedHost = home + "/Libs", typedProgram = homePath + "\\Libs";
  cases[3].typed = typedHost.c_str();
  cases[4].typed = typedProgram.c_str();
  for (const Case& c : cases) {
    // Relative names are resolved against home, the folder selected at the start, and letter case
    // is ignored: "libs\old" comes back as home's \Libs\Old.
    const std::string chosen = Browse(BIF_EDITBOX, [&](HWND dialog) {
      char shown[MAX_PATH] = "";
      GetDlgItemTextA(dialog, pl3::kFolderDialogEdit, shown, sizeof shown);
      EXPECT_STREQ(shown, "home");
      pl3::TypeDialogText(dialog, pl3::kFolderDialogEdit, c.typed);
      pl3::ClickDialogButton(dialog, IDOK);
    });
    EXPECT_EQ(chosen, c.expected) << c.typed;
  }
  // A folder that does not exist: a message, the dialog stays; then cancelled.
  pl3::ClearResponderRecords();
  bool stillOpen = false;
  const std::string chosen = Browse(BIF_EDITBOX, [&](HWND dialog) {
    pl3::TypeDialogText(dialog, pl3::kFolderDialogEdit, "Nope");
    pl3::ClickDialogButton(dialog, IDOK);
    // Read between the two clicks, since Cancel closes the dialog and would hide whether OK had
    // left it open.
    stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(chosen, "");
  const auto& records = pl3::ResponderRecords();
  // Guards the indexing below. The message comes first, because it is recorded while the dialog is
  // still open; the dialog's own record comes last, with result 0 for the cancel.
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[0].kind, pl3::ResponderKind::MessageBox);
  EXPECT_EQ(records[0].text, "The folder \"" + home + "/Nope\" does not exist.") << "the path as a person writes it";
  EXPECT_EQ(records.back().kind, pl3::ResponderKind::BrowseFolder);
  EXPECT_EQ(records.back().result, 0);
}

TEST_F(FolderDialogTest, AMissingHomeStartsAtTheRoot) {
  // Replaces the value SetUp gave HOME, for this test only; TearDown sets it again.
  setenv("HOME", (home + "/gone").c_str(), 1);
  const std::string chosen = Browse(0, [&](HWND dialog) {
    EXPECT_EQ(SelectedText(dialog), "/");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(chosen, "C:\\");
}

TEST(ShellInfo, FoldersAndFilesGetTheirFixedIconsNamesAndTypes) {
  const std::string dir = pl3test::MakeTempDir("shell_info");
  std::filesystem::create_directories(dir + "/Boards");
  std::ofstream(dir + "/board.p3p") << "x";
  const std::string folder = pl3::ProgramPath(dir + "/Boards");
  const std::string file = pl3::ProgramPath(dir + "/board.p3p");
  // A path with the attributes and flags to ask with, then the icon index, display name and type
  // name expected. The last case names a path that does not exist: SHGFI_USEFILEATTRIBUTES makes
  // the given attributes decide, so it still counts as a folder.
  struct Case {
    std::string path;
    DWORD attributes;
    UINT flags;
    int icon;
    const char* name;
    const char* type;
  } cases[] = {
      {folder, 0, SHGFI_SMALLICON, kShellIconFolder, "Boards", "File Folder"},
      {folder, 0, SHGFI_SMALLICON | SHGFI_OPENICON, kShellIconOpenFolder, "Boards", "File Folder"},
      {file, 0, SHGFI_LARGEICON, kShellIconFile, "board.p3p", "P3P File"},
      {"C:\\nowhere\\x", FILE_ATTRIBUTE_DIRECTORY, SHGFI_USEFILEATTRIBUTES, kShellIconFolder, "x", "File Folder"},
  };
  for (const Case& c : cases) {
    SHFILEINFO info{};
    // With SHGFI_SYSICONINDEX the return value is the image list itself, and iIcon is an index
    // into it. The list is shared and is not destroyed here, unlike hIcon, which the caller owns.
    const DWORD_PTR list = SHGetFileInfo(c.path.c_str(), c.attributes, &info, sizeof info,
                                         c.flags | SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_DISPLAYNAME | SHGFI_TYPENAME);
    ASSERT_NE(list, 0u) << c.path;
    EXPECT_EQ(info.iIcon, c.icon) << c.path;
    EXPECT_STREQ(info.szDisplayName, c.name);
    EXPECT_STREQ(info.szTypeName, c.type);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(list), &cx, &cy);
    // SHGFI_LARGEICON is zero and cannot be tested as a bit, so a missing SHGFI_SMALLICON means
    // large. The last case gives no size and so expects 32.
    EXPECT_EQ(cx, (c.flags & SHGFI_SMALLICON) ? 16 : 32);
    EXPECT_EQ(ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(list)), 3);
    pl3::IconPixels pixels{};
    ASSERT_TRUE(pl3::GetIconPixels(info.hIcon, &pixels));
    EXPECT_EQ(pixels.width, cx);
    DestroyIcon(info.hIcon);
  }
  // The closed and open folders are different pictures.
  SHFILEINFO closed{}, open{};
  SHGetFileInfo(folder.c_str(), 0, &closed, sizeof closed, SHGFI_ICON | SHGFI_SMALLICON);
  SHGetFileInfo(folder.c_str(), 0, &open, sizeof open, SHGFI_ICON | SHGFI_SMALLICON | SHGFI_OPENICON);
  pl3::IconPixels a{}, b{};
  ASSERT_TRUE(pl3::GetIconPixels(closed.hIcon, &a));
  ASSERT_TRUE(pl3::GetIconPixels(open.hIcon, &b));
  // Small icons are 16 by 16, so 256 pixels are compared, while both icons still exist.
  EXPECT_FALSE(std::equal(a.pixels, a.pixels + 16 * 16, b.pixels));
  DestroyIcon(closed.hIcon);
  DestroyIcon(open.hIcon);

  SHFILEINFO info{};
  EXPECT_EQ(SHGetFileInfo(folder.c_str(), 0, &info, sizeof info - 1, SHGFI_ICON), 0u) << "a wrong size";
  // Without SHGFI_USEFILEATTRIBUTES the path has to exist, unlike the last case in the table
  // above.
  EXPECT_EQ(SHGetFileInfo("C:\\no\\such\\thing", 0, &info, sizeof info, SHGFI_ICON), 0u);
  EXPECT_EQ(SHGetFileInfo(nullptr, 0, &info, sizeof info, SHGFI_ICON), 0u);
}

}  // namespace
