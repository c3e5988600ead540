#include "library/project_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "app/document_information_seams.h"
#include "app/document_open.h"
#include "app/pane_clients.h"
#include "app/frame_hub_seams.h"
#include "app/open_requests.h"
#include "app/registry_values.h"
#include "library/item_stream_records.h"
#include "library/library_window.h"
#include "library/project_tree_internal.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/resource_images.h"
#include "platform/resources.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "store/scratch_entity.h"
#include "store/tower.h"
#include "tests/support/png_bytes.h"
#include "tests/support/test_paths.h"

namespace {

void PutItem(NetfsTreeNode& root, const std::string& path) {
  ASSERT_TRUE(NetfsTreePutContent(root, path + "\\data", "xxxx", 4));
}

void PutRecord(NetfsTreeNode& root, const std::string& path, std::uint16_t code, const void* payload,
               std::uint32_t size) {
  Tower* scratch = NewScratchEntity();
  Tower* record = InsertEntity(scratch, size, code, payload);
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(record));
  ReleaseTower(&record);
  DeleteTopLevelEntity(&scratch);
  ASSERT_TRUE(NetfsTreePutContent(root, path, stream.data(), stream.size()));
}

// Items of several types at the top and in a folder, an empty folder, and the
// store's own "system" entries at the root.
void FillFixture(NetfsTreeNode& root) {
  PutItem(root, "\\Board?pcb");
  PutItem(root, "\\Amp?schematic");
  PutItem(root, "\\Lib\\R10?pcbsymbol");
  PutItem(root, "\\Lib\\R2?pcbsymbol");
  PutItem(root, "\\Lib\\Pad?padstack");
  ASSERT_TRUE(NetfsTreeMakeDirectory(root, "\\Lib\\Old"));
  PutRecord(root, "\\Board?pcb\\description", 121, "Main board", 11);
}

std::string WriteContainer(const std::string& dir, const std::string& name, NetfsTreeNode root) {
  const ByteBuffer image = NetfsBuildImage(root);
  const std::string path = dir + "/" + name;
  pl3test::WriteFileBytes(path, std::string(image.begin(), image.end()));
  return path;
}

// What the frame saw of an open command while it ran.
struct OpenSeen {
  UINT command = 0;
  std::uint8_t flags = 0;
  std::string container, item;
};
std::vector<OpenSeen> gOpens;
std::vector<WPARAM> gPaneKeys;  // 1028 as the pane hears it
HWND gMadeWindow = nullptr;     // what the frame answers an open command with

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 4) {
    gPaneKeys.push_back(wParam);
    return 0;
  }
  if (message == WM_COMMAND) {
    gOpens.push_back({static_cast<UINT>(LOWORD(wParam)), OpenRequestFlags,
                      PendingContainerPath ? PendingContainerPath : "", PendingItemPath ? PendingItemPath : ""});
    return reinterpret_cast<LRESULT>(gMadeWindow);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// What an editor view was handed by a drop.
struct DropSeen {
  std::string item, container;
  int x = 0, y = 0;
};
std::vector<DropSeen> gDrops;

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 3) {
    const auto* drop = reinterpret_cast<const LibraryItemDrop*>(wParam);
    gDrops.push_back({drop->itemPath, drop->containerFile, drop->x, drop->y});
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterTestClass(const char* name, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

std::vector<std::string> BoxTexts() {
  std::vector<std::string> texts;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    if (r.kind == pl3::ResponderKind::MessageBox) texts.push_back(r.text);
  return texts;
}

std::string ItemText(HWND tree, HTREEITEM item) {
  char text[260] = {};
  TVITEM tv{};
  tv.mask = TVIF_TEXT | TVIF_HANDLE;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = sizeof text;
  TreeView_GetItem(tree, &tv);
  return text;
}

int ItemImage(HWND tree, HTREEITEM item) {
  TVITEM tv{};
  tv.mask = TVIF_IMAGE | TVIF_HANDLE;
  tv.hItem = item;
  TreeView_GetItem(tree, &tv);
  return tv.iImage;
}

bool HasChildrenFlag(HWND tree, HTREEITEM item) {
  TVITEM tv{};
  tv.mask = TVIF_CHILDREN | TVIF_HANDLE;
  tv.hItem = item;
  TreeView_GetItem(tree, &tv);
  return tv.cChildren != 0;
}

std::vector<std::string> ChildTexts(HWND tree, HTREEITEM parent) {
  std::vector<std::string> texts;
  for (HTREEITEM c = TreeView_GetChild(tree, parent); c; c = TreeView_GetNextSibling(tree, c))
    texts.push_back(ItemText(tree, c));
  return texts;
}

class ProjectTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
    pl3::ClearResponderRecords();
    gOpens.clear();
    gDrops.clear();
    gPaneKeys.clear();
    gMadeWindow = nullptr;
    dir = pl3test::MakeTempDir("project_tree");
    NetfsTreeNode root = NetfsNewTreeForUser("Administrator", "");
    FillFixture(root);
    path = WriteContainer(dir, "Design.p3p", std::move(root));
    RegisterTestClass("ProjectTreeTestFrame", &FrameProc);
    FrameWindow = CreateWindowExA(0, "ProjectTreeTestFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                  400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    window = CreateProjectWindow();
    ASSERT_NE(window, nullptr);
    MoveWindow(window, 0, 0, 280, 380, TRUE);
    ShowWindow(window, SW_SHOW);
    tree = ProjectTreeView();
    ASSERT_NE(tree, nullptr);
  }
  void TearDown() override {
    if (window) DestroyWindow(window);
    if (FrameWindow) DestroyWindow(FrameWindow);
    FrameWindow = nullptr;
    ShutdownFilingSystem();
    NetFS_CloseAll();
  }

  HTREEITEM AddFixture(int expand = 1) {
    container = FilingSystem_OpenContainer(path.c_str(), "Administrator", "");
    EXPECT_NE(container, nullptr);
    int found = -1;
    HTREEITEM root = AddFileToWorkspace(container, &found, expand);
    EXPECT_EQ(found, 0);
    return root;
  }

  HTREEITEM Item(HTREEITEM root, const char* itemPath) {
    (void)root;
    return SelectTreeItemForPath(container, itemPath);
  }

  std::string dir, path;
  HWND window = nullptr, tree = nullptr;
  ContainerRecord* container = nullptr;
};

TEST(ProjectTreeImages, ImageByTypeOrExtensionIgnoringCase) {
  const struct {
    const char* type;
    int image;
  } cases[] = {{"pcb", 0},           {"schematic", 1},      {".p3p", 4},        {"shape", 5},
               {"padstack", 6},      {"pcbsymbol", 7},      {"SchematicSymbol", 8}, {"PACKAGE", 9},
               {"functiontable", 10}, {".P3L", 11},         {"dosfile", 0},     {"", 0},
               {"Schematic", 1},     {"pcbsymbols", 0}};
  for (const auto& c : cases) EXPECT_EQ(TreeImageForType(c.type), c.image) << c.type;
  EXPECT_EQ(TreeImageForType(nullptr), 0);
}

TEST(ProjectTreeImages, EveryTreeIconIsInTheProgramsResources) {
  // A missing one would show the stand-in icon in its row.
  for (int id : {162, 1044, 1128, 1127, 1067, 163, 1021, 164, 1041, 1043, 1042, 1068})
    for (int size : {16, 32}) {
      HANDLE icon = LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(id), IMAGE_ICON, size, size, 0);
      EXPECT_NE(icon, nullptr) << id << " at " << size;
      if (icon) DestroyIcon(static_cast<HICON>(icon));
    }
}

TEST_F(ProjectTreeTest, AddingAContainerFillsItsRootFromTheDirectory) {
  HTREEITEM root = AddFixture();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(ItemText(tree, root), "Design.p3p");
  EXPECT_EQ(ItemImage(tree, root), 4);
  EXPECT_EQ(container->useCount, 1u);
  EXPECT_EQ(TreeView_GetSelection(tree), root);
  // Sorted, with the store's "system" entries left out and no streams shown.
  EXPECT_EQ(ChildTexts(tree, root), (std::vector<std::string>{"Amp", "Board", "Lib"}));
  HTREEITEM lib = Item(root, "\\Lib");
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(ItemImage(tree, lib), 2);
  EXPECT_EQ(ChildTexts(tree, lib), (std::vector<std::string>{"Old", "Pad", "R10", "R2"}));
  HTREEITEM r10 = Item(root, "\\lib\\r10?PCBSYMBOL");
  ASSERT_NE(r10, nullptr);
  EXPECT_EQ(ItemImage(tree, r10), 7);
  EXPECT_EQ(GetTreeItemPath(tree, r10), "\\Lib\\R10?pcbsymbol");
  EXPECT_EQ(GetTreeItemPath(tree, root), "");
  const TreeItemRecord* record = TreeItemRecordOf(tree, r10);
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->entryName, "R10?pcbsymbol");
  EXPECT_STREQ(record->displayName, "R10");
  EXPECT_EQ(record->container, container);
  EXPECT_EQ(record->flags, 1u);
  EXPECT_EQ(TreeItemRecordOf(tree, root)->entryName, nullptr);
  EXPECT_TRUE(HasChildrenFlag(tree, lib));
  EXPECT_EQ(TreeView_GetChild(tree, Item(root, "\\Board?pcb")), nullptr);

  // Adding it again finds the root and adds nothing.
  int found = 0;
  EXPECT_EQ(AddFileToWorkspace(container, &found, 0), root);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(container->useCount, 1u);
  EXPECT_EQ(TreeView_GetCount(tree), 8u);
}

// Shown from the pane menu, the pane floats at the size it answers: the
// tree's open rows whole (8 to 24 a page, the widest label inside the tree)
// over the description box and the preview, and never narrower than 200.
TEST_F(ProjectTreeTest, TheFitSizeShowsTheOpenRowsWhole) {
  auto answer = [&] {
    SIZE fit{};
    EXPECT_EQ(SendMessageA(window, kPaneFitSizeMessage, 0, reinterpret_cast<LPARAM>(&fit)), 1);
    MoveWindow(window, 0, 0, fit.cx, fit.cy, TRUE);
    return fit;
  };
  EXPECT_EQ(answer().cx, 200) << "an empty tree";
  EXPECT_EQ(SendMessageA(tree, TVM_GETVISIBLECOUNT, 0, 0), kPaneFitRowsLeast);
  HTREEITEM root = AddFixture();
  for (const bool open : {false, true}) {
    TreeView_Expand(tree, Item(root, "\\Lib"), open ? TVE_EXPAND : TVE_COLLAPSE);
    answer();
    int rows = 0, widest = 0;
    for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextItem(tree, item, TVGN_NEXTVISIBLE)) {
      RECT label{};
      std::memcpy(&label, &item, sizeof item);
      ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
      widest = std::max(widest, static_cast<int>(label.right));
      ++rows;
    }
    SCOPED_TRACE(rows);
    EXPECT_EQ(rows, open ? 8 : 4);
    EXPECT_EQ(SendMessageA(tree, TVM_GETVISIBLECOUNT, 0, 0), kPaneFitRowsLeast);
    RECT client{};
    GetClientRect(tree, &client);
    EXPECT_LE(widest, client.right);
  }
  // A long name widens the tree past the least width.
  TVINSERTSTRUCT insert{};
  insert.hParent = root;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  char text[] = "A board named at great length, longer than the pane is wide";
  insert.item.pszText = text;
  HTREEITEM wide = TreeView_InsertItem(tree, &insert);
  ASSERT_NE(wide, nullptr);
  const SIZE fit = answer();
  RECT label{};
  std::memcpy(&label, &wide, sizeof wide);
  ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
  RECT client{};
  GetClientRect(tree, &client);
  EXPECT_GT(fit.cx, 200);
  EXPECT_LE(label.right, client.right);
  EXPECT_GT(label.right, client.right - 40);
  TreeView_DeleteItem(tree, wide);
}

TEST_F(ProjectTreeTest, ClearingTheTreeReleasesTheContainer) {
  AddFixture();
  ASSERT_EQ(FilingContainerRecords().size(), 1u);
  ClearProjectTree();
  EXPECT_EQ(TreeView_GetCount(tree), 0u);
  EXPECT_TRUE(FilingContainerRecords().empty());
}

TEST_F(ProjectTreeTest, FramesAddingAnItemSelectsIt) {
  AddFileToWorkspace(path.c_str(), "Lib\\Pad", "padstack");
  HTREEITEM selected = TreeView_GetSelection(tree);
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(GetTreeItemPath(tree, selected), "\\Lib\\Pad?padstack");
  ASSERT_EQ(FilingContainerRecords().size(), 1u);
  EXPECT_EQ(FilingContainerRecords()[0]->useCount, 1u);
}

TEST_F(ProjectTreeTest, RootItemsRefuseLabelEditing) {
  HTREEITEM root = AddFixture();
  SetFocus(tree);
  EXPECT_EQ(TreeView_EditLabel(tree, root), nullptr);
  HWND edit = TreeView_EditLabel(tree, Item(root, "\\Amp?schematic"));
  EXPECT_NE(edit, nullptr);
  SendMessageA(tree, TVM_ENDEDITLABELNOW, TRUE, 0);
}

TEST_F(ProjectTreeTest, RenameKeepsTheTypeAndUpdatesTheRecord) {
  HTREEITEM root = AddFixture();
  HTREEITEM amp = Item(root, "\\Amp?schematic");
  ASSERT_TRUE(RenameTreeItem(tree, amp, "Amplifier"));
  EXPECT_STREQ(TreeItemRecordOf(tree, amp)->entryName, "Amplifier?schematic");
  EXPECT_EQ(ItemText(tree, amp), "Amplifier");
  EXPECT_TRUE(NetFS_GetEntry(container->handle, "\\Amplifier?schematic").has_value());
  HTREEITEM lib = Item(root, "\\Lib");
  ASSERT_TRUE(RenameTreeItem(tree, lib, "Parts"));
  EXPECT_STREQ(TreeItemRecordOf(tree, lib)->entryName, "Parts");
  EXPECT_EQ(GetTreeItemPath(tree, Item(root, "\\Parts\\R10?pcbsymbol")), "\\Parts\\R10?pcbsymbol");
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(ProjectTreeTest, RenameRefusalsShowTheirMessagesAndChangeNothing) {
  HTREEITEM root = AddFixture();
  HTREEITEM amp = Item(root, "\\Amp?schematic");
  HTREEITEM board = Item(root, "\\Board?pcb");
  // A name with a forbidden character.
  EXPECT_FALSE(RenameTreeItem(tree, amp, "a:b"));
  // A name already taken.
  HTREEITEM r10 = Item(root, "\\Lib\\R10?pcbsymbol");
  EXPECT_FALSE(RenameTreeItem(tree, r10, "r2"));
  EXPECT_STREQ(TreeItemRecordOf(tree, r10)->entryName, "R10?pcbsymbol");
  // An open item.
  ASSERT_TRUE(NetFS_OpenFile(container->handle, "\\Board?pcb\\data", kLockEditing));
  EXPECT_FALSE(RenameTreeItem(tree, board, "Main"));
  NetFS_CloseFile(container->handle, "\\Board?pcb\\data");
  // An entry gone behind the tree's back.
  ASSERT_TRUE(NetFS_Rename(container->handle, "\\Amp?schematic", "Other?schematic"));
  EXPECT_FALSE(RenameTreeItem(tree, amp, "Third"));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            "A filename cannot contain any of the following characters:\r\n\t\\/:*?<>|",
                            "Target filename already exists", "Source file is open, you cannot rename open files",
                            "Source file could not be found"}));
  EXPECT_STREQ(TreeItemRecordOf(tree, amp)->entryName, "Amp?schematic");
  EXPECT_STREQ(TreeItemRecordOf(tree, board)->entryName, "Board?pcb");
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) {
    EXPECT_EQ(r.caption, "Pelmora3");
    EXPECT_EQ(r.flags & MB_ICONMASK, MB_ICONEXCLAMATION);
  }
}

TEST_F(ProjectTreeTest, NewFolderTakesTheFirstFreeNameAndLandsInTheContainer) {
  HTREEITEM root = AddFixture();
  HTREEITEM lib = Item(root, "\\Lib");
  HTREEITEM first = CreateTreeFolder(tree, root);
  HTREEITEM second = CreateTreeFolder(tree, root);
  HTREEITEM inner = CreateTreeFolder(tree, lib);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(ItemText(tree, first), "New Folder");
  EXPECT_EQ(ItemText(tree, second), "New Folder (1)");
  EXPECT_EQ(ItemImage(tree, first), 2);
  EXPECT_EQ(GetTreeItemPath(tree, inner), "\\Lib\\New Folder");
  EXPECT_EQ(ChildTexts(tree, root), (std::vector<std::string>{"Amp", "Board", "Lib", "New Folder", "New Folder (1)"}));
  EXPECT_TRUE(BoxTexts().empty());
  // A new process sees the folders.
  ClearProjectTree();
  NetFSHandle* again = NetFS_OpenContainer(path.c_str(), "Administrator", "");
  ASSERT_NE(again, nullptr);
  for (const char* folder : {"\\New Folder", "\\New Folder (1)", "\\Lib\\New Folder"}) {
    const auto entry = NetFS_GetEntry(again, folder);
    ASSERT_TRUE(entry) << folder;
    EXPECT_EQ(entry->flags & kDirectoryFlag, kDirectoryFlag) << folder;
  }
  NetFS_CloseContainer(again);
}

TEST_F(ProjectTreeTest, NewFolderWithEveryNameTakenSaysSoAndAddsNothing) {
  NetfsTreeNode full = NetfsNewTreeForUser("Administrator", "");
  ASSERT_TRUE(NetfsTreeMakeDirectory(full, "\\New Folder"));
  for (int n = 1; n <= 100; ++n)
    ASSERT_TRUE(NetfsTreeMakeDirectory(full, "\\New Folder (" + std::to_string(n) + ")"));
  path = WriteContainer(dir, "Full.p3p", std::move(full));
  HTREEITEM root = AddFixture();
  const UINT before = TreeView_GetCount(tree);
  EXPECT_EQ(CreateTreeFolder(tree, root), nullptr);
  EXPECT_EQ(TreeView_GetCount(tree), before);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Unable to create a directory named New Folder (1..100)\n"}));
}

TEST_F(ProjectTreeTest, WithoutRightsNewFolderAndRenameAreRefused) {
  // Rights below "\\Lib" only: nothing may be made or renamed at the top.
  NetfsTreeNode readOnly = NetfsNewTree({MakeUserRecord(1, "Administrator", "")},
                                        {MakePermissionRecord(1, kRightRead | kRightWrite | kRightCreate, "\\Lib")});
  PutItem(readOnly, "\\Board?pcb");
  path = WriteContainer(dir, "ReadOnly.p3p", std::move(readOnly));
  HTREEITEM root = AddFixture();
  EXPECT_EQ(CreateTreeFolder(tree, root), nullptr);
  EXPECT_FALSE(RenameTreeItem(tree, Item(root, "\\Board?pcb"), "Main"));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"You do not have sufficent access rights to create a folder",
                                                  "You do not have sufficent access rights to create a folder"}));
  EXPECT_EQ(ChildTexts(tree, root), (std::vector<std::string>{"Board"}));
}

TEST_F(ProjectTreeTest, DoubleClickOpensThroughTheFrameWithTheFlagsSetThenCleared) {
  HTREEITEM root = AddFixture();
  const struct {
    const char* item;
    UINT command;
  } cases[] = {{"\\Amp?schematic", 282}, {"\\Board?pcb", 280}, {"\\Lib\\Pad?padstack", 464}};
  for (const auto& c : cases) {
    gOpens.clear();
    TreeView_SelectItem(tree, Item(root, c.item));
    NMHDR click{tree, 0, NM_DBLCLK};
    SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    ASSERT_EQ(gOpens.size(), 1u) << c.item;
    EXPECT_EQ(gOpens[0].command, c.command);
    EXPECT_EQ(gOpens[0].flags & (kOpenTakePendingItem | kOpenNamedOrImport),
              kOpenTakePendingItem | kOpenNamedOrImport);
    EXPECT_EQ(gOpens[0].container, container->handle->fullPath);
    EXPECT_EQ(gOpens[0].item, c.item);
    EXPECT_EQ(OpenRequestFlags & (kOpenTakePendingItem | kOpenNamedOrImport), 0);
    EXPECT_EQ(PendingContainerPath, nullptr);
    EXPECT_EQ(PendingItemPath, nullptr);
  }
  // Folders and roots open nothing.
  gOpens.clear();
  for (const char* item : {"\\Lib", ""}) {
    TreeView_SelectItem(tree, Item(root, item));
    NMHDR click{tree, 0, NM_DBLCLK};
    SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
  }
  EXPECT_TRUE(gOpens.empty());
}

TEST_F(ProjectTreeTest, ADragReleasedOverAnEditorViewHandsItTheDropRecord) {
  HTREEITEM root = AddFixture();
  RegisterTestClass("PCB_CHILD", &ViewProc);
  RegisterTestClass("ProjectTreeTestOther", &ViewProc);
  HWND view = CreateWindowExA(0, "PCB_CHILD", "board", WS_POPUP | WS_VISIBLE, 400, 50, 200, 150, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  HWND other = CreateWindowExA(0, "ProjectTreeTestOther", "other", WS_POPUP | WS_VISIBLE, 400, 300, 200, 150,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  auto dragTo = [&](POINT screen) {
    NMTREEVIEW begin{};
    begin.hdr = {tree, 0, TVN_BEGINDRAG};
    begin.itemNew.hItem = Item(root, "\\Lib\\Pad?padstack");
    SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&begin));
    POINT client = screen;
    ScreenToClient(window, &client);
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
  };
  POINT inView{450, 80};
  POINT viewOrigin{0, 0};
  ClientToScreen(view, &viewOrigin);
  dragTo(inView);
  ASSERT_EQ(gDrops.size(), 1u);
  EXPECT_EQ(gDrops[0].item, "\\Lib\\Pad?padstack");
  EXPECT_EQ(gDrops[0].container, container->handle->fullPath);
  EXPECT_EQ(gDrops[0].x, inView.x - viewOrigin.x);
  EXPECT_EQ(gDrops[0].y, inView.y - viewOrigin.y);
  EXPECT_FALSE(gProjectTree.dragging);
  // Over a window of another kind, and over nothing: no drop.
  dragTo(POINT{450, 350});
  dragTo(POINT{900, 900});
  EXPECT_EQ(gDrops.size(), 1u);
  DestroyWindow(view);
  DestroyWindow(other);
}

TEST_F(ProjectTreeTest, DescriptionIsShownAndWrittenBack) {
  HTREEITEM root = AddFixture();
  HWND box = gProjectTree.description;
  ASSERT_NE(box, nullptr);
  HTREEITEM board = Item(root, "\\Board?pcb");
  char text[64] = {};
  GetWindowTextA(box, text, sizeof text);
  EXPECT_STREQ(text, "Main board");
  EXPECT_TRUE(IsWindowEnabled(box));
  // The user types in the box and leaves it.
  SetFocus(box);
  SetWindowTextA(box, "Revised board");
  SetFocus(tree);
  const std::vector<std::uint8_t> stored =
      ReadItemStreamRecord(container->handle, "\\Board?pcb\\description", 121);
  EXPECT_STREQ(reinterpret_cast<const char*>(stored.data()), "Revised board");
  // A folder has no description: the box is empty and closed to typing.
  TreeView_SelectItem(tree, Item(root, "\\Lib"));
  EXPECT_EQ(GetWindowTextLengthA(box), 0);
  EXPECT_FALSE(IsWindowEnabled(box));
  // Another item with no description, then back.
  TreeView_SelectItem(tree, Item(root, "\\Amp?schematic"));
  GetWindowTextA(box, text, sizeof text);
  EXPECT_STREQ(text, "");
  TreeView_SelectItem(tree, board);
  GetWindowTextA(box, text, sizeof text);
  EXPECT_STREQ(text, "Revised board");
  // An unchanged text is not written again: the stream is left as it is.
  SetFocus(box);
  ASSERT_TRUE(NetFS_WriteFile(container->handle, "\\Board?pcb\\description", "raw", 3));
  SetFocus(tree);
  EXPECT_TRUE(ReadItemStreamRecord(container->handle, "\\Board?pcb\\description", 121).empty());
}

TEST_F(ProjectTreeTest, AnEditUnderWayIsWrittenWhenTheInformationDialogAsks) {
  HTREEITEM root = AddFixture();
  ASSERT_NE(Item(root, "\\Board?pcb"), nullptr);
  HWND box = gProjectTree.description;
  auto stored = [&] {
    const std::vector<std::uint8_t> bytes = ReadItemStreamRecord(container->handle, "\\Board?pcb\\description", 121);
    return bytes.empty() ? std::string() : std::string(reinterpret_cast<const char*>(bytes.data()));
  };
  ASSERT_EQ(PendingDescriptionSaver, &SaveTreeDescriptionUnderWay);
  // Not in the box: nothing is pending, nothing is written.
  SetFocus(tree);
  ASSERT_TRUE(NetFS_WriteFile(container->handle, "\\Board?pcb\\description", "raw", 3));
  SaveItemDescription();
  EXPECT_EQ(stored(), "");
  ASSERT_TRUE(WriteItemStreamRecord(container->handle, "\\Board?pcb\\description", 121, "Main board", 11));
  // Typing, and the dialog opens while the box still has the focus.
  SetFocus(box);
  SetWindowTextA(box, "First edit");
  SaveItemDescription();
  EXPECT_EQ(stored(), "First edit");
  EXPECT_EQ(GetFocus(), box);
  // Typing goes on and the box is left: the later text is written too.
  SetWindowTextA(box, "Second edit");
  SetFocus(tree);
  EXPECT_EQ(stored(), "Second edit");
}

TEST_F(ProjectTreeTest, RemovingTheLastRootEmptiesAndDisablesTheDescription) {
  HTREEITEM root = AddFixture();
  TreeView_SelectItem(tree, Item(root, "\\Board?pcb"));
  RunProjectTreeCommand(window, 2468, Item(root, "\\Lib\\R10?pcbsymbol"));
  EXPECT_EQ(TreeView_GetCount(tree), 0u);
  EXPECT_FALSE(IsWindowEnabled(gProjectTree.description));
  EXPECT_EQ(GetWindowTextLengthA(gProjectTree.description), 0);
  EXPECT_TRUE(FilingContainerRecords().empty());
}

// A store notification as the store hands it on: the container's identity
// and handle, the kind, the path and, when renamed, the new path.
std::vector<std::uint8_t> Notification(const NetFSHandle* handle, std::uint32_t kind, const std::string& path,
                                       const std::string& newPath = {}) {
  std::vector<std::uint8_t> request(32 + kRequestPathSize + 256);
  std::memcpy(request.data() + 8, &handle->serverIdentity, sizeof(UUID));
  std::memcpy(request.data() + 24, &handle->handleNumber, 4);
  std::memcpy(request.data() + 28, &kind, 4);
  std::memcpy(request.data() + 32, path.data(), path.size());
  std::memcpy(request.data() + 32 + kRequestPathSize, newPath.data(), newPath.size());
  return request;
}

TEST_F(ProjectTreeTest, StoreNotificationsFollowTheContainer) {
  HTREEITEM root = AddFixture();
  ProjectTreeNotifyKind3(Notification(container->handle, 3, "\\Lib\\Fresh"));
  ProjectTreeNotifyKind3(Notification(container->handle, 3, "\\Lib\\Fresh"));
  EXPECT_EQ(ChildTexts(tree, Item(root, "\\Lib")), (std::vector<std::string>{"Fresh", "Old", "Pad", "R10", "R2"}));
  ProjectTreeNotifyKind1(Notification(container->handle, 1, "\\Board?pcb\\data"));
  EXPECT_EQ(TreeView_GetChild(tree, Item(root, "\\Board?pcb")), nullptr);
  ProjectTreeNotifyKind4(Notification(container->handle, 4, "\\lib\\pad?padstack", "\\Lib\\Via?padstack"));
  HTREEITEM via = Item(root, "\\Lib\\Via?padstack");
  ASSERT_NE(via, nullptr);
  EXPECT_EQ(ItemText(tree, via), "Via");
  HTREEITEM old = Item(root, "\\Lib\\Old");
  ProjectTreeNotifyKind3(Notification(container->handle, 3, "\\Lib\\Old\\Inner"));
  ASSERT_TRUE(HasChildrenFlag(tree, old));
  ProjectTreeNotifyKind2(Notification(container->handle, 2, "\\Lib\\Old\\Inner"));
  EXPECT_EQ(TreeView_GetChild(tree, old), nullptr);
  EXPECT_FALSE(HasChildrenFlag(tree, old));
  // Another container's handle changes nothing.
  NetFSHandle stranger = *container->handle;
  stranger.handleNumber += 7;
  ProjectTreeNotifyKind2(Notification(&stranger, 2, "\\Amp?schematic"));
  EXPECT_NE(Item(root, "\\Amp?schematic"), nullptr);
}

}  // namespace

namespace {

TEST_F(ProjectTreeTest, DeleteRemovesTheEntryFromTheContainerAndTheTree) {
  HTREEITEM root = AddFixture();
  HTREEITEM lib = Item(root, "\\Lib");
  // No: nothing changes.
  pl3::PushButtonAnswer(IDNO);
  RunProjectTreeCommand(window, 2469, Item(root, "\\Lib\\R10?pcbsymbol"));
  EXPECT_TRUE(NetFS_GetEntry(container->handle, "\\Lib\\R10?pcbsymbol").has_value());
  EXPECT_NE(Item(root, "\\Lib\\R10?pcbsymbol"), nullptr);
  // Yes, for every item of the folder in turn.
  for (const char* item : {"\\Lib\\R10?pcbsymbol", "\\Lib\\R2?pcbsymbol", "\\Lib\\Pad?padstack", "\\Lib\\Old"}) {
    pl3::PushButtonAnswer(IDYES);
    RunProjectTreeCommand(window, 2469, Item(root, item));
    EXPECT_FALSE(NetFS_GetEntry(container->handle, item).has_value()) << item;
    EXPECT_EQ(Item(root, item), nullptr) << item;
    EXPECT_EQ(HasChildrenFlag(tree, lib), std::string(item) != "\\Lib\\Old") << item;
  }
  EXPECT_TRUE(NetFS_GetEntry(container->handle, "\\Board?pcb").has_value());
  // A root is never deleted, only removed from the workspace.
  RunProjectTreeCommand(window, 2469, root);
  EXPECT_EQ(TreeView_GetRoot(tree), root);
  std::vector<std::string> questions;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) {
    questions.push_back(r.text);
    EXPECT_EQ(r.flags & MB_TYPEMASK, MB_YESNO);
  }
  // Each question names what goes; the container's file stays.
  const std::string ask = "Do you really want to delete the file?\r\n\r\n";
  const std::string rest = "\" goes; the rest of its library or project stays.";
  EXPECT_EQ(questions, (std::vector<std::string>{ask + "The PCB Symbol \"R10" + rest, ask + "The PCB Symbol \"R10" + rest,
                                                 ask + "The PCB Symbol \"R2" + rest, ask + "The Padstack \"Pad" + rest,
                                                 ask + "The folder \"Old\" goes with all it holds."}));
}

TEST_F(ProjectTreeTest, DeleteRefusesOpenItemsAndLinkedOnes) {
  NetfsTreeNode linked = NetfsNewTreeForUser("Administrator", "");
  FillFixture(linked);
  PutItem(linked, "\\Parts\\Pad?padstack");
  ASSERT_TRUE(NetfsTreePutContent(linked, "\\Parts\\Pad?padstack\\linkfile", "x", 1));
  path = WriteContainer(dir, "Linked.p3p", std::move(linked));
  HTREEITEM root = AddFixture();
  ASSERT_TRUE(NetFS_OpenFile(container->handle, "\\Board?pcb\\data", kLockEditing));
  for (const char* item : {"\\Board?pcb", "\\Parts"}) {
    pl3::PushButtonAnswer(IDYES);
    RunProjectTreeCommand(window, 2469, Item(root, item));
    EXPECT_TRUE(NetFS_GetEntry(container->handle, item).has_value()) << item;
    EXPECT_NE(Item(root, item), nullptr) << item;
  }
  const std::string ask = "Do you really want to delete the file?\r\n\r\n";
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{ask + "The PCB \"Board\" goes; the rest of its library or project stays.",
                                                  "File is open, unable to delete",
                                                  ask + "The folder \"Parts\" goes with all it holds.",
                                                  "Linked objects below, unable to delete"}));
  NetFS_CloseFile(container->handle, "\\Board?pcb\\data");
}

TEST_F(ProjectTreeTest, FoldersShowTheOpenImageWhileExpanded) {
  HTREEITEM root = AddFixture();
  HTREEITEM lib = Item(root, "\\Lib");
  TreeView_Expand(tree, lib, TVE_EXPAND);
  EXPECT_EQ(ItemImage(tree, lib), 3);
  TreeView_Expand(tree, lib, TVE_COLLAPSE);
  EXPECT_EQ(ItemImage(tree, lib), 2);
  // Items and roots keep theirs.
  TreeView_Expand(tree, root, TVE_COLLAPSE);
  TreeView_Expand(tree, root, TVE_EXPAND);
  EXPECT_EQ(ItemImage(tree, root), 4);
}

TEST_F(ProjectTreeTest, InfoTipIsTheDisplayName) {
  HTREEITEM root = AddFixture();
  char text[64] = "unchanged";
  NMTVGETINFOTIP tip{};
  tip.hdr = {tree, 0, TVN_GETINFOTIP};
  tip.pszText = text;
  tip.cchTextMax = sizeof text;
  tip.hItem = Item(root, "\\Lib\\Pad?padstack");
  SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
  EXPECT_STREQ(text, "Pad");
  tip.hItem = root;
  SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
  EXPECT_STREQ(text, "Design.p3p");
}

TEST_F(ProjectTreeTest, TheOpenedWindowGetsTheFocusBackOnce) {
  HTREEITEM root = AddFixture();
  RegisterTestClass("ProjectTreeTestEditor", &ViewProc);
  gMadeWindow = CreateWindowExA(0, "ProjectTreeTestEditor", "editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200,
                                200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  TreeView_SelectItem(tree, Item(root, "\\Board?pcb"));
  NMHDR click{tree, 0, NM_DBLCLK};
  SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
  SetFocus(tree);
  NMHDR focus{tree, 0, NM_SETFOCUS};
  SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&focus));
  EXPECT_EQ(GetFocus(), gMadeWindow);
  SetFocus(tree);
  SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&focus));
  EXPECT_EQ(GetFocus(), tree);
  DestroyWindow(gMadeWindow);
}

TEST_F(ProjectTreeTest, EscapeInTheTreeGoesToThePane) {
  AddFixture();
  for (WORD key : {WORD{VK_RETURN}, WORD{VK_ESCAPE}}) {
    NMTVKEYDOWN down{};
    down.hdr = {tree, 0, TVN_KEYDOWN};
    down.wVKey = key;
    SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&down));
  }
  EXPECT_EQ(gPaneKeys, (std::vector<WPARAM>{27}));
}

// Right-clicks at the item (none: below the last) and reads the menu shown;
// chooses the line with `choose` when given.
std::vector<std::string> RightClick(HWND window, HWND tree, HTREEITEM item, UINT choose = 0) {
  RECT r{};
  POINT p{5, 370};
  if (item) {
    std::memcpy(&r, &item, sizeof item);  // the item rides in the rectangle it asks for
    SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  ClientToScreen(tree, &p);
  pl3::InjectMouseMove(p);
  std::vector<std::string> shown;
  pl3::SetMenuHook([&](HMENU menu, HWND owner) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char text[80]{};
      GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      if (*text) shown.push_back(text);
      if (choose && GetMenuItemID(menu, i) == choose) {
        RECT at{};
        ASSERT_TRUE(GetMenuItemRect(owner, menu, static_cast<UINT>(i), &at));
        const POINT c{(at.left + at.right) / 2, (at.top + at.bottom) / 2};
        pl3::InjectMouseMove(c);
        pl3::InjectMouseButton(pl3::MouseButton::Left, true, c);
        pl3::InjectMouseButton(pl3::MouseButton::Left, false, c);
      }
    }
  });
  NMHDR click{tree, 0, NM_RCLICK};
  SendMessageA(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
  pl3::ClearMenuHook();
  return shown;
}

TEST_F(ProjectTreeTest, RightClickOffersTheMenuOfWhatIsHit) {
  HTREEITEM root = AddFixture(0);
  const std::vector<std::string> none = RightClick(window, tree, nullptr);
  EXPECT_EQ(none, (std::vector<std::string>{"Add project to workspace...", "Add library to workspace...",
                                            "Load workspace...", "Save workspace..."}));
  const std::vector<std::string> onRoot = RightClick(window, tree, root);
  ASSERT_FALSE(onRoot.empty());
  EXPECT_EQ(onRoot[0], "Create Folder");
  TreeView_Expand(tree, root, TVE_EXPAND);
  const std::vector<std::string> inner = RightClick(window, tree, Item(root, "\\Amp?schematic"));
  ASSERT_FALSE(inner.empty());
  EXPECT_EQ(inner[0], "Rename");
  // "Remove file from workspace" on an inner item takes its whole root away.
  RightClick(window, tree, Item(root, "\\Board?pcb"), 2468);
  EXPECT_EQ(TreeView_GetCount(tree), 0u);
  EXPECT_TRUE(FilingContainerRecords().empty());
}

TEST_F(ProjectTreeTest, TheBandBetweenTreeAndDescriptionIsDraggedAndRemembered) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\Pelmora3\\Initialisation", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  AddFixture();
  RECT client{};
  GetClientRect(window, &client);
  const int q = gProjectTree.quickViewSize;
  RECT treeRect{}, boxRect{};
  GetWindowRect(tree, &treeRect);
  GetWindowRect(gProjectTree.description, &boxRect);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&treeRect), 2);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&boxRect), 2);
  EXPECT_EQ(treeRect.top, 1);
  EXPECT_EQ(treeRect.bottom, client.bottom - q);
  EXPECT_EQ(boxRect.top, client.bottom - q + 6);
  EXPECT_EQ(boxRect.bottom, client.bottom - q + 106);
  EXPECT_EQ(TreePreviewArea(window).top, client.bottom - q + 112);
  // Drag the band 40 pixels up.
  const int band = client.bottom - q + 2;
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, band));
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, band - 40));
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(20, band - 40));
  EXPECT_EQ(gProjectTree.quickViewSize, q + 40);
  GetWindowRect(tree, &treeRect);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&treeRect), 2);
  EXPECT_EQ(treeRect.bottom, client.bottom - q - 40);
  EXPECT_EQ(GetRegistryDword("Initialisation\\QuickViewSize", 0), static_cast<DWORD>(q + 40));
  // A press away from the band moves nothing.
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 50));
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(20, 50));
  EXPECT_EQ(gProjectTree.quickViewSize, q + 40);
}

TEST(ProjectTreePreview, PictureIsScaledByOneFactorAndCentred) {
  const struct {
    int width, height;
    RECT expected;
  } cases[] = {
      {100, 50, {0, 25, 200, 125}},   // wide: the width decides
      {50, 100, {62, 0, 137, 150}},   // tall: the height decides
      {400, 300, {0, 0, 200, 150}},   // the same shape as the area
      {4, 2, {0, 25, 200, 125}},      // small pictures grow
  };
  const RECT area{0, 0, 200, 150};
  for (const auto& c : cases) {
    const RECT r = ScaledPreviewRect(area, c.width, c.height);
    EXPECT_EQ(r.left, c.expected.left) << c.width << "x" << c.height;
    EXPECT_EQ(r.top, c.expected.top) << c.width << "x" << c.height;
    EXPECT_EQ(r.right, c.expected.right) << c.width << "x" << c.height;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.width << "x" << c.height;
  }
}

}  // namespace

namespace {

// The pane's pixels as WM_PRINTCLIENT draws them.
struct Printed {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HBITMAP old = nullptr;
  explicit Printed(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    // White first, so that the black the pane paints is told from the bitmap's own.
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
  }
  ~Printed() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

TEST_F(ProjectTreeTest, PreviewShowsTheItemsBitmapScaledWithBlackAround) {
  NetfsTreeNode pictured = NetfsNewTreeForUser("Administrator", "");
  FillFixture(pictured);
  std::vector<std::uint8_t> rows;
  for (int i = 0; i < 8; ++i) rows.insert(rows.end(), {255, 0, 0});
  const std::vector<std::uint8_t> png = pl3test::MakePngBytes(4, 2, 8, 2, rows);
  PutRecord(pictured, "\\Board?pcb\\bitmap", 201, png.data(), static_cast<std::uint32_t>(png.size()));
  path = WriteContainer(dir, "Pictured.p3p", std::move(pictured));
  HTREEITEM root = AddFixture();
  TreeView_SelectItem(tree, Item(root, "\\Board?pcb"));
  const RECT area = TreePreviewArea(window);
  const RECT picture = ScaledPreviewRect(area, 4, 2);
  ASSERT_GT(picture.left, area.left + 2);
  {
    Printed shown(window);
    EXPECT_EQ(GetPixel(shown.dc, (picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2),
              RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(shown.dc, picture.left + 2, picture.bottom - 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(shown.dc, area.left + 1, (area.top + area.bottom) / 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(shown.dc, area.right - 2, (area.top + area.bottom) / 2), RGB(0, 0, 0));
  }
  // An item without a picture: the area is black.
  TreeView_SelectItem(tree, Item(root, "\\Amp?schematic"));
  Printed shown(window);
  EXPECT_EQ(GetPixel(shown.dc, (picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2), RGB(0, 0, 0));
}

}  // namespace
