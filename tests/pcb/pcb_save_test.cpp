/*
 * Exercises how board windows are saved, reopened and backed up. Most tests make a board in an MDI
 * child, change it, save it by dialog or in place, then compare the container's bytes, the
 * reopened design, the title, the tab and the boxes shown. Answers to dialogs are queued before
 * the call that raises the box, and what was asked is read afterwards from the responder records.
 * The later tests run the timed backups, ending one run and starting the next inside the same
 * process. Program-wide state such as the active window data and the open request carries the work
 * between calls, so helpers that set it restore or clear it before they return.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/auto_backup.h"
#include "app/core_utilities.h"
#include "app/document_open.h"
#include "app/frame_command_hub.h"
#include "app/frame_window.h"
#include "app/application_globals.h"
#include "app/open_requests.h"
#include "app/pcb_window_seams.h"
#include "app/recent_projects.h"
#include "app/ui_seams.h"
#include "draw/display_list.h"
#include "draw/grid_files.h"
#include "draw/view_redraw.h"
#include "edit/edit_modes.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "objects/colours.h"
#include "objects/datums.h"
#include "objects/engine_item_seams.h"
#include "objects/design_walks.h"
#include "objects/file_paths.h"
#include "objects/graphic_records.h"
#include "objects/grid_sets.h"
#include "objects/size_text.h"
#include "objects/type_codes.h"
#include "store/tower_file.h"
#include "pcb/board_generator.h"
#include "pcb/pcb_save.h"
#include "pcb/pcb_window.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_backups.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/filing_settings.h"
#include "store/item_stream.h"
#include "store/netfs_format.h"
#include "store/tower.h"
#include "tests/pcb/pcb_window_fixture.h"
#include "tests/support/file_replacements.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using pcbtest::PcbWindowTest;

// The data stream of an item called Main, which is the name SaveAs types unless told otherwise. A
// test that saves under another name has to spell its own path, as SavingOverAnotherItemAsksFirst
// does for Other.
constexpr char kItemData[] = "\\Main?pcb\\data";

// Gives the save tests, and the read-only and backup fixtures derived from it, two ways to judge a
// save: reading the container's streams straight from the file's bytes, and opening the item again
// in a new window.
class PcbSaveTest : public PcbWindowTest {
 protected:
  // The grid list is freed after the base tear-down, so it still stands while that runs.
  void TearDown() override {
    PcbWindowTest::TearDown();
    FreeGridList();
  }
  // Save As through the dialogs: the file chosen and the item name typed.
  // `then` answers the next box after the file dialog (0 for none).
  int SaveAs(HWND window, const std::string& file, const char* name = "Main", int then = 0) {
    // The hook runs later, inside SavePCBWindowAs. A static string can be read by a lambda that
    // captures nothing, and it stays valid even if the hook is still set when this function has
    // returned.
    static std::string typed;
    typed = name;
    pl3::PushPathAnswer(file);
    // The queue serves the boxes that come up by themselves, while the name dialog is answered by
    // its hook. So with IDNO in `then`, the file is chosen, the name typed, and No goes to the
    // question about replacing an item.
    if (then) pl3::PushButtonAnswer(then);
    pl3::SetDialogHook("EnterTextDlg", [](HWND dialog) {
      pl3::TypeDialogText(dialog, 72, typed.c_str());
      pl3::ClickDialogButton(dialog, IDOK);
    });
    return SavePCBWindowAs(window);
  }
  // A change the user made: a datum, and the modified mark.
  void Change(HWND window, const char* datum) {
    CurrentWindowData* b = Block(window);
    ASSERT_NE(CreateDatum(b->design, datum, 1000000, 2000000, 0), nullptr);
    // RecordDesignChange takes no argument and so works on the active window's data. Pointing that
    // at `window` for the one call lets a test mark a board that is not in front, as the Save All
    // test does with several boards. The assertion above returns before the swap, so a failure
    // there leaves nothing to restore.
    CurrentWindowData* active = ActiveWindowData;
    ActiveWindowData = b;
    RecordDesignChange();
    ActiveWindowData = active;
  }
  // The mark is a record in the design and not a flag in the window: present means changed, absent
  // means saved.
  static bool Modified(const CurrentWindowData* b) { return GetEntityData(b->design, kRecordModifiedNote) != nullptr; }
  // A file's content, read from the container file by our reader alone.
  static std::string StoredBytes(const std::string& file, const char* path) {
    // The whole file is read into memory first and `image` stays in scope until the content is
    // out, because the volume is built over its bytes. A file that cannot be opened or a path that
    // is not there gives "", the same as an empty stream, so a test comparing two results should
    // first rule out empty ones.
    const std::string image = pl3test::ReadFileBytes(file);
    NetfsVolume v = NetfsVolumeFromMemory(reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
    ByteBuffer content;
    if (!NetfsOpenVolume(v, nullptr) || NetfsReadFileContent(v, path, content, nullptr) != NetfsResult::Ok) return "";
    return std::string(content.begin(), content.end());
  }
  // The text of the description record an item's description stream holds,
  // read as the record stream it is; "" when it holds none.
  static std::string StoredDescription(const std::string& file, const char* path = "\\Main?pcb\\description") {
    const std::string bytes = StoredBytes(file, path);
    // The parser needs a parent to hang the record on, so a throwaway level is made for it, of the
    // same type code that Reopen uses as parent for a document.
    Tower* scratch = NewTower(0);
    LastLevel(scratch).typeCode = 800;
    InsertAtLastLevel(scratch, 0);
    Tower* read = ParseRecordStream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), scratch);
    std::string text;
    // A stream whose first record is of another type gives "". The text is measured with strnlen
    // up to the payload size, so a description stored without its closing zero is not read past
    // its end.
    if (read && TowerEntity(read)->typeCode == Type_Description)
      text.assign(reinterpret_cast<const char*>(TowerPayload(read)), strnlen(reinterpret_cast<const char*>(TowerPayload(read)), TowerEntity(read)->payloadSize));
    // Each entity is deleted through its tower before that tower is released, and the record read
    // goes before the scratch level it hangs under.
    if (read) DeleteEntity(read);
    ReleaseTower(&read);
    DeleteEntity(scratch);
    ReleaseTower(&scratch);
    return text;
  }
  // Opens the item through the frame's open command, as a recent entry or a
  // named file does; the window made, or null.
  HWND OpenByCommand(const std::string& file, const char* item = "\\Main?pcb") {
    // The command is told what to open through globals and not by its arguments. The two path
    // pointers borrow from this function's parameters, so they must be cleared before it returns,
    // or a later command would follow them to strings that are gone. The flags are added to what
    // is set but wiped whole afterwards.
    OpenRequestFlags |= kOpenTakePendingItem | kOpenNamedOrImport;
    PendingContainerPath = file.c_str();
    PendingItemPath = item;
    HWND made = nullptr;
    RunDocumentCommand(frame, nullptr, 280, nullptr, &made);
    OpenRequestFlags = 0;
    PendingContainerPath = nullptr;
    PendingItemPath = nullptr;
    return made;
  }
  // Opens the item for editing in a new window as the frame's open command does.
  HWND Reopen(const std::string& file) {
    // Does in steps what OpenByCommand leaves to the frame: it opens the container, reads the item
    // into a tower and hands that tower over, so no program tower is needed. Null comes back if
    // the container, the item or the window fails.
    ContainerRecord* record = FilingSystem_OpenContainer(file.c_str(), "Administrator", "");
    if (!record) return nullptr;
    Tower* parent = NewTower(0);
    LastLevel(parent).typeCode = 800;
    InsertAtLastLevel(parent, 0);
    Tower* design = FilingSystem_OpenDocument(record, "\\Main?pcb", parent);
    ReleaseTower(&parent);
    if (!design) return nullptr;
    PendingItemTower = design;
    // Only the take-pending flag is set, since the design is already loaded and there is no name
    // left to resolve.
    OpenRequestFlags = kOpenTakePendingItem;
    HWND window = CreatePCBWindow(nullptr);
    OpenRequestFlags = 0;
    PendingItemTower = nullptr;
    // Once a window is made, the design is left to it. Without one nobody else holds the tower, so
    // it is released here.
    if (!window) ReleaseTower(&design);
    return window;
  }
};

// Save writes the project file once, the item's data and its description
// together: both reach the file in that one replacement.
TEST_F(PcbSaveTest, SaveReplacesTheProjectFileOnceWithDataAndDescription) {
  HWND window = NewBoard("4", "Main board");
  const std::string file = dir + "/Once.p3p";
  ASSERT_EQ(SaveAs(window, file), 1);
  Change(window, "DatumOfTheSecondSave");
  const Tower* design = Block(window)->design;
  // The old description goes first so that the design holds exactly one. The new one is stored
  // with its closing zero: "Second board" is 12 characters, so 13 bytes.
  DeleteChildEntities(design, Type_Description);
  const char described[] = "Second board";
  Tower* description = InsertEntity(design, sizeof described, Type_Description, described);
  ReleaseTower(&description);

  // Watching begins after the first Save As, so creating the file is not counted. The count runs
  // on through the test: 1 after the second save, 2 after the third.
  pl3test::FileReplacements replaced(dir);
  ASSERT_TRUE(replaced.Watching());
  ASSERT_EQ(SavePCBWindow(window), 1);
  EXPECT_EQ(replaced.RenamesOnto("Once.p3p"), 1) << "one write of the whole file";
  EXPECT_NE(StoredBytes(file, kItemData).find("DatumOfTheSecondSave"), std::string::npos);
  EXPECT_EQ(StoredDescription(file), "Second board");

  // A board without a description writes its data alone, and the one the
  // item had stays.
  DeleteChildEntities(design, Type_Description);
  Change(window, "DatumOfTheThirdSave");
  ASSERT_EQ(SavePCBWindow(window), 1);
  EXPECT_EQ(replaced.RenamesOnto("Once.p3p"), 2);
  EXPECT_NE(StoredBytes(file, kItemData).find("DatumOfTheThirdSave"), std::string::npos);
  EXPECT_EQ(StoredDescription(file), "Second board");
}

// Opening a board shows, maximises and activates its window: the view is
// rendered once for all of that, and the first paint shows that render.
TEST_F(PcbSaveTest, AnOpenRendersTheViewOnceAndItsFirstPaintShowsIt) {
  RegisterProgramWalkHandlers();
  // The program's layer colours, which the view is coloured with.
  if (!LayerColourMix) LayerColourMix = BuildDefaultLayerColourMix();
  // Tests that open through the frame's command set up a program tower first, whereas Reopen
  // brings a parent of its own.
  ProgramTower = NewTower(0);
  LastLevel(ProgramTower).typeCode = 211;
  InsertAtLastLevel(ProgramTower, 0);
  HWND window = NewBoard("4");
  BoardRequest request;
  request.tracks = 1'000;
  request.vias = 100;
  request.layers = 4;
  request.seed = 5;
  std::string error;
  ASSERT_TRUE(GenerateBoardItems(*Block(window), request, &error)) << error;
  // The view saved with the board shows all of its items.
  CurrentWindowData* made = Block(window);
  // The generator adds items to the design, so the display list is rebuilt before the loop below
  // reads item boxes from it. The old list is handed in and the returned one kept in its place.
  made->Display = RebuildDisplayList(made->design, static_cast<DisplayList*>(made->Display));
  // The box starts inside out, so the first track met sets all four sides. If no track is listed,
  // xmin stays above xmax and the assertion after the loop fails. Vias are passed over and do not
  // widen the box.
  pl3::Box all{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const DisplayNode* head : static_cast<const DisplayList*>(made->Display)->lists)
    for (const DisplayNode* node = head; node; node = node->next) {
      if (node->item->kind != Type_Track) continue;
      all = {std::min(all.xmin, node->item->box.xmin), std::min(all.ymin, node->item->box.ymin),
             std::max(all.xmax, node->item->box.xmax), std::max(all.ymax, node->item->box.ymax)};
    }
  ASSERT_LT(all.xmin, all.xmax);
  // Zoom serves here as board units per pixel, chosen so that the longer side spans about 400
  // pixels. A side of 1,000,000 units gives 2500 + 1 = 2501, which is just under 400 pixels. The
  // added 1 also keeps the zoom from being 0 for a tiny board, which the divisions below could not
  // take.
  made->Zoom = static_cast<std::uint32_t>(std::max(all.xmax - all.xmin, all.ymax - all.ymin) / 400 + 1);
  // The origin is kept in pixels, hence the division by the zoom. The cast back to signed matters:
  // dividing a negative xmin by an unsigned zoom would first turn it into a huge positive number.
  made->ViewOriginX = all.xmin / static_cast<std::int32_t>(made->Zoom);
  made->ViewOriginY = all.ymin / static_cast<std::int32_t>(made->Zoom);
  const std::string file = dir + "/Opened.p3p";
  ASSERT_EQ(SaveAs(window, file), 1);
  SendMessageA(window, WM_CLOSE, 0, 0);
  ASSERT_FALSE(IsWindow(window));

  // The first round opens the file with no other board about, the second over an empty one. The
  // opened window is destroyed at the end of each round, so the second loads the file afresh.
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "the only window" : "opened over another board");
    if (!first) NewBoard("4");
    // The counter runs through the whole program, so the checks look at how far it moved from
    // here.
    const std::uint32_t before = RedrawCount;
    HWND opened = OpenByCommand(file);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(RedrawCount - before, 1u) << "whole-view renders before the first paint";
    // UpdateWindow forces the paint and the pump delivers whatever messages are left. If the paint
    // rendered again instead of copying, the difference would now be 2.
    UpdateWindow(opened);
    pl3::PumpMessages();
    EXPECT_EQ(RedrawCount - before, 1u) << "the paint copies the render";

    // What the window shows is what was rendered, and that is the board.
    const CurrentWindowData* b = Block(opened);
    RECT client{};
    GetClientRect(opened, &client);
    const pl3::PixelSurface* s = pl3::WindowSurface(opened);
    ASSERT_NE(s, nullptr);
    // The window's surface is addressed from the frame's top left corner, so a client pixel needs
    // the offset between the two. With the client at screen (110, 160) and the frame at (100,
    // 100), client pixel (0, 0) lies at column 10, row 60 of the surface.
    POINT corner{0, 0};
    ClientToScreen(opened, &corner);
    RECT top{};
    GetWindowRect(frame, &top);
    // The compared area is cut to what the client, the rest of the surface and the rendered buffer
    // have in common, so the indexes below stay inside both pixel arrays.
    const int width = std::min<int>({client.right, s->width - (corner.x - top.left), static_cast<int>(b->Surface.width)});
    const int height = std::min<int>({client.bottom, s->height - (corner.y - top.top), static_cast<int>(b->Surface.height)});
    ASSERT_GT(width, 100);
    ASSERT_GT(height, 100);
    // The first pixel of the buffer's last row is the view's top left corner, and its colour is
    // taken for the background. In a buffer of 800 by 600 that is index 599 * 800 = 479,200. The
    // mask drops the top byte, so that only the colour is compared.
    const std::uint32_t background = b->Surface.colourBuffer[(b->Surface.height - 1) * b->Surface.width] & 0xFFFFFFu;
    int drawn = 0, unlike = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The colour buffer's rows run bottom-up.
        const std::size_t row = b->Surface.height - 1 - static_cast<std::size_t>(y);
        const std::uint32_t rendered = b->Surface.colourBuffer[row * b->Surface.width + x] & 0xFFFFFFu;
        const std::uint32_t shown = s->pixels[static_cast<std::size_t>(corner.y - top.top + y) * s->stride +
                                              static_cast<std::size_t>(corner.x - top.left + x)] & 0xFFFFFFu;
        drawn += rendered != background;
        unlike += rendered != shown;
      }
    // Both limits are one per cent of the area. For 800 by 600 pixels, more than 4,800 must differ
    // from the background and fewer than 4,800 may differ between render and window, so an empty
    // view cannot pass by merely matching itself.
    EXPECT_GT(drawn, width * height / 100) << "the board's items are in the render";
    EXPECT_LT(unlike, width * height / 100) << "the window shows the render";
    SendMessageA(MDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(opened), 0);
  }
  DeleteEntity(ProgramTower);
  ReleaseTower(&ProgramTower);
}

TEST_F(PcbSaveTest, ANewBoardSavedAndReopenedHasItsItemsViewAndGrids) {
  HWND window = NewBoard("4", "Main board");
  CurrentWindowData* b = Block(window);
  Change(window, "D1");
  // The view's values are odd ones that a fresh window is unlikely to have by itself, and one is
  // negative to show that the sign survives. They are written straight into the block, so the save
  // has to collect them from there.
  b->Zoom = 12345;
  b->ViewOriginX = 77;
  b->ViewOriginY = -88;
  auto* grids = static_cast<GridSet*>(b->Grids);
  ASSERT_NE(grids, nullptr);
  grids->current.unit = 3;
  const std::string file = dir + "/Saved.p3p";
  ASSERT_EQ(SaveAs(window, file), 1);
  EXPECT_FALSE(Modified(b)) << "a save clears the modified mark";
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  EXPECT_EQ(std::string(title).find('*'), std::string::npos) << title;
  EXPECT_NE(std::string(title).find("Main"), std::string::npos) << title;
  EXPECT_FALSE(StoredBytes(file, kItemData).empty());
  EXPECT_EQ(StoredDescription(file), "Main board");
  // The recently-used entry names the container and the item, so that it opens again.
  EXPECT_EQ(std::string(RecentEntry(0)), NetFS_FullPath(file.c_str()) + "\\Main?pcb");
  // An entry is the container's full path with the item's path straight after it, so a reader must
  // find where the file name ends. For an entry ending in Saved.p3p\\Main?pcb the rest is
  // \\Main?pcb. The found record is freed by its own function, after `rest` has been read.
  FoundFilePath* found = FindFilePathInText(RecentEntry(0));
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->rest, "\\Main?pcb");
  FreeFoundFilePath(found);

  ASSERT_NE(b->sizeTable, nullptr);
  // The size table is kept as text before the window closes, because `b` is not read after that.
  // The same text is made from the reopened board and the two compared.
  const std::string sizes = WriteSizeText(*b->sizeTable);
  SendMessageA(window, WM_CLOSE, 0, 0);
  ASSERT_FALSE(IsWindow(window));
  // Records are emptied and the beeps counted just before reopening, so that a complaint seen
  // below can only come from the load.
  pl3::ClearResponderRecords();
  const int beeps = pl3::BeepCount();
  HWND again = Reopen(file);
  ASSERT_NE(again, nullptr);
  CurrentWindowData* r = Block(again);
  // The size lists came back with the view, without a complaint or a beep.
  EXPECT_TRUE(pl3::ResponderRecords().empty()) << pl3::ResponderRecords().front().text;
  EXPECT_EQ(pl3::BeepCount(), beeps);
  ASSERT_NE(r->sizeTable, nullptr);
  EXPECT_EQ(WriteSizeText(*r->sizeTable), sizes);
  const DatumPayload* d1 = FindDatumByName(r->design, "D1");
  ASSERT_NE(d1, nullptr);
  EXPECT_EQ(d1->x, 1000000);
  // This test makes no MASTER datum; it is there from the new board and must come back with the
  // rest.
  EXPECT_NE(FindDatumByName(r->design, "MASTER"), nullptr);
  EXPECT_EQ(r->Zoom, 12345u);
  EXPECT_EQ(r->ViewOriginX, 77);
  EXPECT_EQ(r->ViewOriginY, -88);
  ASSERT_NE(r->Grids, nullptr);
  EXPECT_EQ(static_cast<GridSet*>(r->Grids)->current.unit, 3u);
  EXPECT_FALSE(Modified(r));
  EXPECT_EQ(DocumentText(r->design, Type_Description), "Main board");
  // Saved records of the window and its container never come back from the file.
  HWND stored = nullptr;
  // The record holds a window handle as raw bytes. The design was saved while the first window had
  // it, so the value has to be the new window's and not one carried over in the file.
  std::memcpy(&stored, GetEntityData(r->design, kRecordDocumentWindow), sizeof stored);
  EXPECT_EQ(stored, again);
}

TEST_F(PcbSaveTest, ABoardSavedAndOpenedAgainKeepsItsDescription) {
  ProgramTower = NewTower(0);
  LastLevel(ProgramTower).typeCode = 211;
  InsertAtLastLevel(ProgramTower, 0);
  HWND window = NewBoard("4", "Main board");
  const std::string file = dir + "/Described.p3p";
  ASSERT_EQ(SaveAs(window, file), 1);
  SendMessageA(window, WM_CLOSE, 0, 0);
  ASSERT_FALSE(IsWindow(window));
  pl3::ClearResponderRecords();
  HWND again = OpenByCommand(file);
  ASSERT_NE(again, nullptr);
  CurrentWindowData* r = Block(again);
  EXPECT_EQ(DocumentText(r->design, Type_Description), "Main board");
  // OpenChildTower stands on the first child or gives null, so it can be asked for data at once.
  Tower* description = OpenChildTower(r->design, Type_Description);
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(GetEntityData(description, kRecordItemPath), nullptr) << "the path records the read adds are dropped";
  ReleaseTower(&description);
  EXPECT_TRUE(pl3::ResponderRecords().empty()) << pl3::ResponderRecords().front().text;

  // Saved in place and opened again, it is the one description still.
  ASSERT_EQ(SavePCBWindow(again), 1);
  SendMessageA(again, WM_CLOSE, 0, 0);
  ASSERT_FALSE(IsWindow(again));
  again = OpenByCommand(file);
  ASSERT_NE(again, nullptr);
  // GetChildTower stands before the first child, so the first FindNextEntity reaches it and the
  // loop counts them all. A count of 2 would mean that opening had added the stored description to
  // one already in the design.
  Tower* all = GetChildTower(Block(again)->design, Type_Description);
  int count = 0;
  while (all && FindNextEntity(all)) ++count;
  ReleaseTower(&all);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(DocumentText(Block(again)->design, Type_Description), "Main board");
  SendMessageA(again, WM_CLOSE, 0, 0);
  DeleteEntity(ProgramTower);
  ReleaseTower(&ProgramTower);
}

TEST_F(PcbSaveTest, AnOpenedBoardKeepsItsMasterDatumAndDropsItsStoredNetPoints) {
  HWND window = NewBoard();
  CurrentWindowData* b = Block(window);
  // MASTER moved by the user, and a net whose sub-net keeps stored points.
  const DatumPayload* master = FindDatumByName(b->design, "MASTER");
  ASSERT_NE(master, nullptr);
  // The lookup gives a read-only view into the design itself, so writing through it moves the
  // datum in place. No modified mark is set, and Save As writes the board all the same.
  const_cast<DatumPayload*>(master)->x = 5000000;
  Tower* net = InsertEmptyEntity(b->design, Type_Net);
  Tower* hier = InsertEmptyEntity(net, Type_SubNetHier);
  // The points lists hang under the sub-net, which hangs under the net. Releasing a tower gives up
  // only the hold on the entity, which stays in the design and goes into the file.
  for (int i = 0; i < 2; ++i) {
    Tower* points = InsertEmptyEntity(hier, Type_SubNetPointsListInfo);
    ReleaseTower(&points);
  }
  ReleaseTower(&hier);
  ReleaseTower(&net);
  const std::string file = dir + "/Opened.p3p";
  ASSERT_EQ(SaveAs(window, file), 1);
  SendMessageA(window, WM_CLOSE, 0, 0);

  HWND again = Reopen(file);
  ASSERT_NE(again, nullptr);
  const Tower* design = Block(again)->design;
  // The two checks catch different mistakes. Had opening added a fresh MASTER beside the stored
  // one, the count would be 2; had it replaced the stored one, x would not be 5000000.
  int masters = 0;
  Tower* datums = GetChildTower(design, Type_Datum);
  while (datums && FindNextEntity(datums))
    if (DatumName(reinterpret_cast<const DatumPayload*>(TowerPayload(datums))) == "MASTER") ++masters;
  ReleaseTower(&datums);
  EXPECT_EQ(masters, 1);
  EXPECT_EQ(FindDatumByName(design, "MASTER")->x, 5000000);
  // The net and its sub-net must still be there, since only the points lists below them are
  // dropped.
  Tower* nets = OpenChildTower(design, Type_Net);
  ASSERT_NE(nets, nullptr);
  Tower* hiers = OpenChildTower(nets, Type_SubNetHier);
  ASSERT_NE(hiers, nullptr);
  EXPECT_EQ(GetEntityData(hiers, Type_SubNetPointsListInfo), nullptr) << "the ratsnest rebuilds them";
  ReleaseTower(&hiers);
  ReleaseTower(&nets);
}

TEST_F(PcbSaveTest, SaveAsRenamesTheWindowsTabAtOnce) {
  // The tab of the board's window is found through the window's own design.
  AttachTabBar(MDIClientWindow);
  HWND window = NewBoard();
  TabStrip* tabs = MDITabStrip(MDIClientWindow);
  ASSERT_NE(tabs, nullptr);
  ASSERT_NE(tabs->first, nullptr);
  EXPECT_STREQ(tabs->first->text, "New PCB");
  ASSERT_EQ(SaveAs(window, dir + "/Tabs.p3p", "Main"), 1);
  char caption[512] = {};
  // The expected text is formed from the design, so the test holds the tab to the same source as
  // the rest of the program. The check that it differs from "New PCB" keeps the comparison from
  // passing when neither has changed.
  FormTabCaption(Block(window)->design, caption, sizeof caption);
  EXPECT_STRNE(caption, "New PCB");
  EXPECT_STREQ(tabs->first->text, caption);
}

TEST_F(PcbSaveTest, TwoUnchangedSavesWriteTheSameItemBytesAndSaveReachesTheSameItem) {
  HWND window = NewBoard();
  Change(window, "D1");
  const std::string file = dir + "/Twice.p3p";
  ASSERT_EQ(SaveAs(window, file), 1);
  const std::string first = StoredBytes(file, kItemData);
  // StoredBytes gives "" on failure, and two failures would compare equal, so the first result
  // must hold something.
  ASSERT_FALSE(first.empty());
  const std::size_t dialogs = pl3::ResponderRecords().size();
  // Messages in between change nothing that is saved.
  SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(33, 44));
  ASSERT_EQ(SavePCBWindow(window), 1);
  EXPECT_EQ(pl3::ResponderRecords().size(), dialogs) << "Save of a named board asks nothing";
  // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print both binary streams
  // on a failure.
  EXPECT_TRUE(StoredBytes(file, kItemData) == first) << "the second save changed the item's bytes";
  // A further change reaches the file through 286 sent to the window.
  Change(window, "D2");
  SendMessageA(window, WM_COMMAND, 286, 0);
  EXPECT_FALSE(StoredBytes(file, kItemData) == first);
  EXPECT_FALSE(Modified(Block(window)));
}

// The tracks and vias of a board, or of a window's display list, as sorted
// tuples of what is drawn: layer, ends (or centre) and width (or land).
using Drawn = std::vector<std::array<std::int32_t, 6>>;

// Walks two levels, the type groups under the design and the entities in them, and does not go
// into an entity's own children. The result is sorted, so two designs, or a design and a display
// list, compare equal whatever order they keep their items in.
Drawn DrawnOfDesign(const Tower* design) {
  Drawn out;
  for (NodeRef g = TowerEntity(design)->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
    for (NodeRef e = NodeAt<TypeGroup>(g)->firstChild; e; e = NodeAt<Entity>(e)->next) {
      const Entity* entity = NodeAt<Entity>(e);
      // A record shorter than its layout is passed over, which then shows as a missing tuple. The
      // payload is copied out and not cast, so its alignment in the node does not matter.
      if (entity->typeCode == Type_Track && entity->payloadSize >= sizeof(pl3::TrackLayout)) {
        pl3::TrackLayout t;
        std::memcpy(&t, EntityPayload(entity), sizeof t);
        out.push_back({t.head.layer, t.x1, t.y1, t.x2, t.y2, t.width});
      } else if (entity->typeCode == Type_Hole && entity->payloadSize >= sizeof(pl3::HoleLayout)) {
        pl3::HoleLayout h;
        std::memcpy(&h, EntityPayload(entity), sizeof h);
        // A hole has no second end, so its centre fills both pairs, and -1 stands where a track
        // has its layer. One centred at (500, 700) with a size2 of 60 becomes {-1, 500, 700, 500,
        // 700, 60}.
        out.push_back({-1, h.centreX, h.centreY, h.centreX, h.centreY, h.size2});
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Gives the same tuples as DrawnOfDesign, but from the items the window draws. The display list is
// an array of linked lists, walked one after another, and sorting removes the order that this
// gives.
Drawn DrawnOfDisplayList(const DisplayList* list) {
  Drawn out;
  for (const DisplayNode* head : list->lists) {
    for (const DisplayNode* n = head; n; n = n->next) {
      if (n->item->kind == Type_Track) {
        const pl3::TrackLayout& t = ItemAs<LineItem>(n->item)->record;
        out.push_back({t.head.layer, t.x1, t.y1, t.x2, t.y2, t.width});
      } else if (n->item->kind == Type_Via) {
        // What the design keeps as a Type_Hole entity is a Type_Via item here. Both carry the same
        // hole layout, so the tuples match field for field as long as the board's holes are all
        // vias.
        const pl3::HoleLayout& h = ItemAs<HoleItem>(n->item)->record.hole;
        out.push_back({-1, h.centreX, h.centreY, h.centreX, h.centreY, h.size2});
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A generated board with placed pads, planes and vias, written as a tower
// file and loaded back, is the board again node for node: written once
// more it gives the very same bytes (references inside the board re-pointed
// to the loaded nodes, those outside it null both times).
TEST_F(PcbSaveTest, AGeneratedBoardLoadsFromATowerFileNodeForNode) {
  RegisterProgramWalkHandlers();
  HWND window = NewBoard("4");
  ASSERT_NE(window, nullptr);
  BoardRequest request;
  request.tracks = 2'000;
  request.vias = 250;
  request.pads = 240;
  request.planes = 2;
  request.layers = 4;
  request.seed = 5;
  std::string error;
  ASSERT_TRUE(GenerateBoardItems(*Block(window), request, &error)) << error;
  const std::string file = dir + "/board.twr";
  ASSERT_EQ(SaveDOSFile(Block(window)->design, file.c_str()), 1);
  const std::string bytes = pl3test::ReadFileBytes(file);
  // A floor on the size, so that two nearly empty files cannot pass for a true round trip.
  ASSERT_GT(bytes.size(), 200'000u);
  Tower* loaded = NewTower(0);
  // The loader fills the tower it is given and returns that same one when it succeeds.
  ASSERT_EQ(LoadDOSFile(file.c_str(), loaded), loaded);
  ASSERT_EQ(SaveDOSFile(loaded, (dir + "/again.twr").c_str()), 1);
  EXPECT_TRUE(pl3test::ReadFileBytes(dir + "/again.twr") == bytes);
  DeleteEntity(loaded);
  ReleaseTower(&loaded);
  SendMessageA(window, WM_CLOSE, 0, 0);
}

// A generated board of 100,000 tracks and 1,000 vias opens in its window
// with every one of them on the display list, and what was saved and opened
// again is what was generated.
TEST_F(PcbSaveTest, AGeneratedLargeBoardOpensWithEveryItemListedAndSavesThemAll) {
  RegisterProgramWalkHandlers();
  HWND window = NewBoard("4");
  ASSERT_NE(window, nullptr);
  BoardRequest request;
  request.tracks = 100'000;
  request.vias = 1'000;
  request.layers = 4;
  request.seed = 11;
  std::string error;
  ASSERT_TRUE(GenerateBoardItems(*Block(window), request, &error)) << error;
  const Drawn generated = DrawnOfDesign(Block(window)->design);
  // 100,000 tracks and 1,000 vias make 101,000 tuples. Checking this first ensures that the
  // comparisons below are against a full board and not an empty result.
  ASSERT_EQ(generated.size(), 101'000u);
  const std::string file = dir + "/Large.p3p";
  ASSERT_EQ(SaveAs(window, file), 1);
  SendMessageA(window, WM_CLOSE, 0, 0);
  ASSERT_FALSE(IsWindow(window));

  HWND again = Reopen(file);
  ASSERT_NE(again, nullptr);
  const auto* list = static_cast<const DisplayList*>(Block(again)->Display);
  ASSERT_NE(list, nullptr);
  // A plain true or false keeps a failure from printing lists of 101,000 entries.
  EXPECT_TRUE(DrawnOfDisplayList(list) == generated) << "every track and via is on the list, as generated";
  EXPECT_TRUE(DrawnOfDesign(Block(again)->design) == generated);
  // Saved from the opened window and opened once more, nothing is lost.
  ASSERT_EQ(SavePCBWindow(again), 1);
  SendMessageA(again, WM_CLOSE, 0, 0);
  ASSERT_FALSE(IsWindow(again));
  HWND third = Reopen(file);
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(DrawnOfDisplayList(static_cast<const DisplayList*>(Block(third)->Display)) == generated);
}

TEST_F(PcbSaveTest, AFailedSaveTellsWhyKeepsTheMarkAndTheOldFile) {
  HWND window = NewBoard();
  Change(window, "D1");
  const std::string file = dir + "/Kept.p3p";
  ASSERT_EQ(SaveAs(window, file), 1);
  const std::string before = pl3test::ReadFileBytes(file);
  Change(window, "D2");
  // The safe writer cannot make its ".saving" file beside the container.
  fs::create_directories(file + ".saving");
  EXPECT_EQ(SavePCBWindow(window), 0);
  fs::remove_all(file + ".saving");
  EXPECT_TRUE(Modified(Block(window)));
  EXPECT_EQ(pl3test::ReadFileBytes(file), before);
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  const pl3::ResponderRecord& told = pl3::ResponderRecords().back();
  EXPECT_EQ(told.caption, "Pelmora3");
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // that the text begins with these words.
  EXPECT_EQ(told.text.rfind("Unable to save ", 0), 0u) << told.text;
  EXPECT_NE(told.text.find("could not be written"), std::string::npos) << told.text;
}

// Saves again into a file or folder made read-only after the first save:
// the save names the reason, keeps the mark and the old bytes, and the board
// saves once the file may be written again.
class PcbReadOnlySave : public PcbSaveTest {
 protected:
  // Expects a window already saved to `file`, with `before` read after that save and the file or
  // its folder locked by the caller. It leaves the D2 change unsaved, so the caller can unlock and
  // save the same window again.
  void ExpectRefused(HWND window, const std::string& file, const std::string& before) {
    Change(window, "D2");
    EXPECT_EQ(SavePCBWindow(window), 0);
    EXPECT_TRUE(Modified(Block(window)));
    EXPECT_EQ(pl3test::ReadFileBytes(file), before);
    ASSERT_FALSE(pl3::ResponderRecords().empty());
    const pl3::ResponderRecord& told = pl3::ResponderRecords().back();
    EXPECT_EQ(told.caption, "Pelmora3");
    EXPECT_EQ(told.text.rfind("Unable to save ", 0), 0u) << told.text;
    EXPECT_NE(told.text.find("read only"), std::string::npos) << told.text;
    // A second line names the file as a person writes its path, and why.
    const std::string line = "\n" + pl3::DisplayPath(pl3::ProgramPath(file)) + ": permission denied";
    EXPECT_NE(told.text.find(line), std::string::npos) << told.text;
  }
};

TEST_F(PcbReadOnlySave, AReadOnlyFolderNamesItsReasonAndKeepsTheOldFile) {
  const std::string folder = dir + "/Locked";
  fs::create_directories(folder);
  const std::string file = folder + "/Kept.p3p";
  HWND window = NewBoard();
  Change(window, "D1");
  ASSERT_EQ(SaveAs(window, file), 1);
  const std::string before = pl3test::ReadFileBytes(file);
  // The folder can still be listed and entered, but nothing new can be made in it, so the writer
  // cannot put its temporary file beside the container.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  // Root is not held back by permission bits, so a trial file shows whether the lock works for
  // this user. If it does not, the folder is made writable again before skipping, as a skip leaves
  // the function at once.
  std::FILE* probe = std::fopen((folder + "/probe").c_str(), "w");
  if (probe) {
    std::fclose(probe);
    fs::remove(folder + "/probe");
    fs::permissions(folder, fs::perms::owner_all);
    GTEST_SKIP() << "this user writes into read-only folders (root): the read-only file test covers the refusal";
  }
  ExpectRefused(window, file, before);
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(SavePCBWindow(window), 1);
  EXPECT_FALSE(Modified(Block(window)));
}

TEST_F(PcbReadOnlySave, AReadOnlyFileNamesItsReasonAndKeepsTheOldFile) {
  const std::string file = dir + "/Locked.p3p";
  HWND window = NewBoard();
  Change(window, "D1");
  ASSERT_EQ(SaveAs(window, file), 1);
  const std::string before = pl3test::ReadFileBytes(file);
  // The folder stays writable here, so the refusal has to come from the file's own attribute and
  // not from a failure to create something beside it.
  ASSERT_TRUE(SetFileAttributes(file.c_str(), FILE_ATTRIBUTE_READONLY));
  ExpectRefused(window, file, before);
  ASSERT_TRUE(SetFileAttributes(file.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(SavePCBWindow(window), 1) << "the container stayed readable and saves again";
  EXPECT_FALSE(Modified(Block(window)));
  EXPECT_NE(pl3test::ReadFileBytes(file), before);
}

TEST(PcbSaveFailureText, NamesTheSystemsReasonForAFileThatCouldNotBeWritten) {
  struct Case {
    std::uint32_t store, system;
    const char* words;
  };
  // The store's result is weighed first: for an item open for editing elsewhere the system's error
  // plays no part, even when it says that the disk is full. With no reply from the store the
  // system's code picks the words, 0 gives the general sentence, and a code without words of its
  // own is shown by number.
  const Case cases[] = {
      {kNetfsNoReply, ERROR_ACCESS_DENIED, "read only"},
      {kNetfsNoReply, ERROR_DISK_FULL, "the disk is full"},
      {kNetfsNoReply, ERROR_PATH_NOT_FOUND, "its folder is gone"},
      {kNetfsNoReply, 0, "could not be written"},
      {kNetfsNoReply, 9999, "system error 9999"},
      {kNetfsOpenForEditing, ERROR_DISK_FULL, "open for editing elsewhere"},
  };
  for (const Case& c : cases)
    EXPECT_NE(SaveFailureText(c.store, c.system).find(c.words), std::string::npos)
        << c.store << "/" << c.system << ": " << SaveFailureText(c.store, c.system);
}

TEST_F(PcbSaveTest, SaveOfANewBoardAsksForAFileAndACancelKeepsTheMark) {
  HWND window = NewBoard();
  Change(window, "D1");
  // A board never saved has no file to go to, so Save raises the file dialog, and this answer
  // waits for it.
  pl3::PushCancelAnswer();
  EXPECT_EQ(SavePCBWindow(window), 0);
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  const pl3::ResponderRecord& asked = pl3::ResponderRecords().back();
  EXPECT_EQ(asked.kind, pl3::ResponderKind::SaveFile);
  EXPECT_EQ(asked.text, "PL3 Projects (*.P3P)|*.P3P");
  // An existing project only takes the item in: the file is never replaced.
  EXPECT_FALSE(asked.flags & OFN_OVERWRITEPROMPT);
  EXPECT_TRUE(Modified(Block(window)));
}

TEST_F(PcbSaveTest, SavingOverAnotherItemAsksFirst) {
  HWND first = NewBoard();
  Change(first, "D1");
  const std::string file = dir + "/Two.p3p";
  ASSERT_EQ(SaveAs(first, file), 1);
  const std::string stored = StoredBytes(file, kItemData);
  HWND second = NewBoard();
  Change(second, "OTHER");
  // The question can only come once the name is typed, because only then is it known that the
  // project already holds such an item. No makes the whole save return 0 and leaves the first
  // board's bytes as they were.
  EXPECT_EQ(SaveAs(second, file, "Main", IDNO), 0);
  EXPECT_EQ(pl3::ResponderRecords().back().text, "Main already exists. Do you want to replace it?");
  EXPECT_TRUE(StoredBytes(file, kItemData) == stored);
  EXPECT_TRUE(Modified(Block(second)));
  // Another name goes in beside it.
  ASSERT_EQ(SaveAs(second, file, "Other"), 1);
  EXPECT_FALSE(StoredBytes(file, "\\Other?pcb\\data").empty());
  EXPECT_TRUE(StoredBytes(file, kItemData) == stored);
}

// The window's title and its tab follow Save As at once, the title naming the
// project as a person writes a path.
TEST_F(PcbSaveTest, SaveAsRenamesTheWindowAndItsTabAtOnce) {
  AttachTabBar(MDIClientWindow);
  HWND window = NewBoard();
  // Tabs are looked up by their window and not by position. A missing tab gives a text that no
  // caption equals, so the comparison fails with something readable.
  auto tabText = [&] {
    for (TabStripTab* t = MDITabStrip(MDIClientWindow)->first; t; t = t->next)
      if (t->key == window) return std::string(t->text);
    return std::string("<no tab>");
  };
  auto title = [&] {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return std::string(text);
  };
  EXPECT_EQ(tabText(), "New PCB");
  Change(window, "D1");
  ASSERT_EQ(SaveAs(window, dir + "/Tabbed.p3p", "Main"), 1);
  EXPECT_EQ(tabText(), "Main");
  // The title is the project's file name and the item's name joined by a slash; the type part
  // after the question mark in the stored path is not shown.
  EXPECT_EQ(title(), "Tabbed.p3p/Main");
  // Saving into a second project moves the window over to it, so both texts must follow again and
  // not stay with the first file.
  ASSERT_EQ(SaveAs(window, dir + "/Other.p3p", "Second"), 1);
  EXPECT_EQ(tabText(), "Second");
  EXPECT_EQ(title(), "Other.p3p/Second");
}

TEST_F(PcbSaveTest, CloseAsksAboutChangesAndCancelStopsCloseAll) {
  HWND window = NewBoard();
  Change(window, "D1");
  const std::string file = dir + "/Close.p3p";
  ASSERT_EQ(SaveAs(window, file), 1);
  Change(window, "D2");

  // Command 291 closes the windows one by one, and a cancelled question makes it return 0 with the
  // board still open.
  pl3::PushButtonAnswer(IDCANCEL);
  EXPECT_EQ(DoFrameCommand(frame, 291, 0, nullptr), 0) << "Close All stops";
  ASSERT_TRUE(IsWindow(window));
  const pl3::ResponderRecord& asked = pl3::ResponderRecords().back();
  char caption[256] = {};
  FormTabCaption(Block(window)->design, caption, sizeof caption);
  EXPECT_EQ(asked.text, std::string("Save changes to ") + caption + "?");
  EXPECT_EQ(asked.caption, "Pelmora3");
  EXPECT_EQ(asked.flags & MB_TYPEMASK, MB_YESNOCANCEL);

  pl3::PushButtonAnswer(IDYES);
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window)) << "Yes saves, then closes";
  // Reopening from the file tells the two answers apart: D2 is there because Yes saved it, and D3
  // is missing further down because No did not.
  HWND again = Reopen(file);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(FindDatumByName(Block(again)->design, "D2"), nullptr);

  Change(again, "D3");
  pl3::PushButtonAnswer(IDNO);
  SendMessageA(again, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(again)) << "No closes without saving";
  HWND third = Reopen(file);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(FindDatumByName(Block(third)->design, "D3"), nullptr);
  // A reopened board saves into its item without asking where.
  Change(third, "D4");
  // The count is taken after the change and before the save, so any box that the save raised would
  // show as a difference.
  const std::size_t boxes = pl3::ResponderRecords().size();
  ASSERT_EQ(SavePCBWindow(third), 1);
  EXPECT_EQ(pl3::ResponderRecords().size(), boxes);

  // An unchanged board closes unasked.
  const std::size_t shown = pl3::ResponderRecords().size();
  SendMessageA(third, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(third));
  EXPECT_EQ(pl3::ResponderRecords().size(), shown);
}

TEST_F(PcbSaveTest, AYesWhoseSaveIsCancelledKeepsTheWindow) {
  HWND window = NewBoard();
  Change(window, "D1");
  // Answers are used in the order the boxes come: Yes to the question about changes, then the
  // cancel for the file dialog that Yes leads to. Since the save did not happen, the close is
  // given up as well.
  pl3::PushButtonAnswer(IDYES);
  pl3::PushCancelAnswer();  // the Save As dialog of a board never saved
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(Modified(Block(window)));
}

TEST_F(PcbSaveTest, SaveAllSavesEveryChangedBoardInChildOrder) {
  HWND a = NewBoard();
  Change(a, "A1");
  ASSERT_EQ(SaveAs(a, dir + "/A.p3p"), 1);
  HWND b = NewBoard();
  Change(b, "B1");
  ASSERT_EQ(SaveAs(b, dir + "/B.p3p"), 1);
  // This board has neither a change nor a file. If Save All took it in, a file dialog would appear
  // and the count of records would grow.
  HWND unchanged = NewBoard();
  Change(a, "A2");
  Change(b, "B2");
  const std::size_t shown = pl3::ResponderRecords().size();
  EXPECT_EQ(SaveAllPCBWindows(), 1);
  EXPECT_EQ(pl3::ResponderRecords().size(), shown) << "the unchanged new board is not asked about";
  EXPECT_FALSE(Modified(Block(a)));
  EXPECT_FALSE(Modified(Block(b)));
  EXPECT_FALSE(Modified(Block(unchanged)));

  // A cancel stops the run: the later board keeps its mark.
  Change(unchanged, "N1");
  Change(a, "A3");
  // Board `a` has a file and saves without a box, so the cancel can only be met by the file dialog
  // of the new board, which has none.
  pl3::PushCancelAnswer();
  EXPECT_EQ(SaveAllPCBWindows(), 0);
  EXPECT_TRUE(Modified(Block(unchanged)));
}

}  // namespace

// ---- Backups: no work lost when the program is stopped -----------------------------------

namespace {

// Plays out several program runs in one process. NextStart begins a run and deals with the backups
// that earlier ones left, EndSession stops it with changed boards still open, and the backups on
// disk are all that passes from one to the next.
class BoardBackupTest : public PcbSaveTest {
 protected:
  void SetUp() override {
    PcbSaveTest::SetUp();
    ProgramTower = NewTower(0);
    LastLevel(ProgramTower).typeCode = 211;
    InsertAtLastLevel(ProgramTower, 0);
    // The interval of five minutes matches the clock steps of 5 * 60000 milliseconds in the timer
    // test, and the two backups kept per board match its count after several changes.
    SetAutoBackup(true, 5);
    SetNumberOfBackups(2);
  }
  // The base closes down first while backups and the program tower still stand; the tower goes
  // last.
  void TearDown() override {
    PcbSaveTest::TearDown();
    StopAutoBackup();
    ReleaseTower(&ProgramTower);
  }
  // Listed with the newest last, which the timer test relies on when it reads the final entry.
  std::vector<std::string> BackupsOf(HWND window) { return DocumentBackupFiles(Block(window)->design); }
  // Another start: the backups stopped runs left are offered.
  void NextStart() { StartAutoBackup(frame); }
  // The session ends as at SIGTERM: every changed board in a backup, the
  // loop told to quit (the test takes the quit), and closing asks nothing.
  void EndSession() {
    EndSessionWithBackups();
    MSG quit;
    // The quit message has to be taken out of the queue, or the next message loop in the test
    // would find it and stop. The expectation also proves that it was posted.
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    const std::size_t shown = pl3::ResponderRecords().size();
    std::vector<HWND> children;
    // The handles are collected before any window is closed, because closing one takes it out of
    // the very chain that GetWindow is following.
    for (HWND c = GetWindow(MDIClientWindow, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    for (HWND child : children) SendMessageA(child, WM_CLOSE, 0, 0);
    EXPECT_EQ(pl3::ResponderRecords().size(), shown) << "no question when the session ends";
    EXPECT_EQ(ChildCount(), 0) << "every board closed";
    StopAutoBackup();
  }
  static std::string Title(HWND window) {
    char title[512] = {};
    GetWindowTextA(window, title, sizeof title);
    return title;
  }
  // A changed board saved in `file` with D1, then D2 drawn and not saved.
  HWND SavedBoardWithAChange(const std::string& file) {
    HWND window = NewBoard();
    Change(window, "D1");
    EXPECT_EQ(SaveAs(window, file), 1);
    Change(window, "D2");
    return window;
  }
  // The folders of stopped runs and of this one.
  std::size_t RunFolders() {
    std::size_t n = 0;
    // The folder's name is turned into a host path before the file system library sees it. A
    // folder that does not exist yet counts as no runs, and plain files in it are not counted.
    const fs::path folder = pl3::HostPath(BackupsFolder());
    if (fs::exists(folder))
      for (const auto& entry : fs::directory_iterator(folder)) n += entry.is_directory();
    return n;
  }
};

TEST_F(BoardBackupTest, TheTimerBacksUpChangedBoardsOnlyAndKeepsTheNewest) {
  NextStart();
  HWND changed = NewBoard();
  HWND unchanged = NewBoard();
  Change(changed, "D1");
  // One millisecond short of the interval, 299,999, nothing may be written; the single step after
  // it reaches 300,000. The clock only moves when told to, and the pump is needed to deliver the
  // timer that has come due.
  pl3::AdvanceTestClock(5 * 60000 - 1);
  pl3::PumpMessages();
  EXPECT_TRUE(BackupsOf(changed).empty()) << "not before the interval";
  pl3::AdvanceTestClock(1);
  pl3::PumpMessages();
  ASSERT_EQ(BackupsOf(changed).size(), 1u);
  EXPECT_TRUE(BackupsOf(unchanged).empty());
  // An hour is twelve intervals, and none of them may add a file for a board that has not changed
  // since its last backup.
  pl3::AdvanceTestClock(60 * 60000);
  pl3::PumpMessages();
  EXPECT_EQ(BackupsOf(changed).size(), 1u) << "no change, no new backup";
  // Each change gets an interval of its own, so with the one for D1 four backups are written and
  // the limit leaves two.
  for (const char* datum : {"D2", "D3", "D4"}) {
    Change(changed, datum);
    pl3::AdvanceTestClock(5 * 60000);
    pl3::PumpMessages();
  }
  const std::vector<std::string> kept = BackupsOf(changed);
  ASSERT_EQ(kept.size(), 2u) << "NumberOfBackups of them";
  // The newest holds the board as it stands, with its view.
  Block(changed)->Zoom = 4321;
  Change(changed, "D5");
  pl3::AdvanceTestClock(5 * 60000);
  pl3::PumpMessages();
  BackupFile newest;
  std::string error;
  // Reading is done in two steps: the file is first taken apart into a BackupFile, then its
  // document is built under the program tower. The loaded design belongs to the test, which
  // deletes it.
  ASSERT_TRUE(ReadBackupFile(BackupsOf(changed).back(), newest, &error)) << error;
  Tower* loaded = LoadBackupDocument(newest, ProgramTower, &error);
  ASSERT_NE(loaded, nullptr) << error;
  for (const char* datum : {"D1", "D5"}) EXPECT_NE(FindDatumByName(loaded, datum), nullptr) << datum;
  DeleteEntity(loaded);
  ReleaseTower(&loaded);
  // Saving clears them.
  ASSERT_EQ(SaveAs(changed, dir + "/Timed.p3p"), 1);
  EXPECT_TRUE(BackupsOf(changed).empty());
  // These names were listed before the backup for D5, which had already pushed one of them out
  // under the limit of two. The save has to clear what was left.
  for (const std::string& file : kept) EXPECT_FALSE(fs::exists(pl3::HostPath(file)));
}

TEST_F(BoardBackupTest, ABoardRecoveredAfterTheSessionEndedHasEveryChangeAndSavesIntoItsItem) {
  AttachTabBar(MDIClientWindow);
  NextStart();
  const std::string file = dir + "/Recover.p3p";
  HWND window = SavedBoardWithAChange(file);
  const std::string saved = pl3test::ReadFileBytes(file);
  EndSession();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(pl3test::ReadFileBytes(file), saved) << "the user's file is as saved";
  ASSERT_EQ(RunFolders(), 1u) << "the stopped run's backups stay";

  pl3::ClearResponderRecords();
  // The question is raised inside NextStart, so its answer must be waiting before the call.
  pl3::PushButtonAnswer(IDYES);
  NextStart();
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords()[0].text,
            "Recover the unsaved changes of " + pl3::DisplayPath(NetFS_FullPath(file.c_str())) + "/Main?");
  EXPECT_EQ(pl3::ResponderRecords()[0].flags & MB_TYPEMASK, MB_YESNOCANCEL);
  ASSERT_EQ(ChildCount(), 1);
  HWND recovered = ActiveChild();
  EXPECT_NE(Title(recovered).find("(Recovered)"), std::string::npos) << Title(recovered);
  EXPECT_NE(Title(recovered).find('*'), std::string::npos) << "changed against its file: " << Title(recovered);
  // The tab, the title a maximised board shows, says so too.
  TabStrip* tabs = MDITabStrip(MDIClientWindow);
  TabStripTab* tab = tabs ? TabStrip_FindByKey(tabs, recovered) : nullptr;
  ASSERT_NE(tab, nullptr);
  char caption[512] = {};
  // FormTabCaption gives the plain caption without the recovered note, so the same text serves
  // twice: with the note added now, and by itself after the save. The tab pointer is also used
  // again then, so the save has to change the text of this same tab.
  FormTabCaption(Block(recovered)->design, caption, sizeof caption);
  EXPECT_EQ(std::string(tab->text), std::string(caption) + " (Recovered)");
  for (const char* datum : {"D1", "D2"})
    EXPECT_NE(FindDatumByName(Block(recovered)->design, datum), nullptr) << datum;
  EXPECT_EQ(BackupsOf(recovered).size(), 1u) << "its backup moved to this run";
  EXPECT_EQ(RunFolders(), 1u) << "the stopped run's folder is gone, this run's stands";

  // Save writes into the item it came from, without asking where, and clears the backup.
  const std::string backup = BackupsOf(recovered).at(0);
  const std::size_t shown = pl3::ResponderRecords().size();
  ASSERT_EQ(SavePCBWindow(recovered), 1);
  EXPECT_EQ(pl3::ResponderRecords().size(), shown);
  EXPECT_FALSE(fs::exists(pl3::HostPath(backup)));
  // Saved, it is no longer a recovered document: its title and its tab say
  // what any saved board's say.
  EXPECT_EQ(Title(recovered).find("(Recovered)"), std::string::npos) << Title(recovered);
  EXPECT_EQ(Title(recovered).find('*'), std::string::npos) << Title(recovered);
  EXPECT_EQ(std::string(tab->text), std::string(caption));
  SendMessageA(recovered, WM_CLOSE, 0, 0);
  HWND again = Reopen(file);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(FindDatumByName(Block(again)->design, "D2"), nullptr);
}

// The datums of a design.
std::size_t DatumCount(const Tower* design) {
  // Counts the datums of the design whatever their flags, MASTER and working copies included. The
  // callers compare two counts and do not rely on a fixed number.
  std::size_t n = 0;
  Tower* datums = GetChildTower(design, Type_Datum);
  while (datums && FindNextEntity(datums)) ++n;
  ReleaseTower(&datums);
  return n;
}

// A move and a paste in hand when the session ends: their working copies
// stand in the design beside the originals, and stay out of the backup, so
// that the recovered board holds each item once and nothing half pasted.
TEST_F(BoardBackupTest, AnEditInHandWhenTheSessionEndsStaysOutOfTheRecoveredBoard) {
  NextStart();
  const std::string file = dir + "/InHand.p3p";
  HWND window = SavedBoardWithAChange(file);
  CurrentWindowData* b = Block(window);
  const std::size_t datums = DatumCount(b->design);
  // The active data is pointed at this board while the edit is set up, as in Change, and put back
  // before the session ends.
  CurrentWindowData* active = ActiveWindowData;
  ActiveWindowData = b;
  // The first datum is taken as the one being moved. Adding it to the selection puts a working
  // copy beside it in the design while the original stays.
  Tower* moved = GetChildTower(b->design, Type_Datum);
  ASSERT_NE(FindNextEntity(moved), nullptr);
  ASSERT_NE(AddGraphicToSelection(&b->SelectionList, moved, kGrabWhole, &pl3::kIdentityTransform, 0, 0), nullptr);
  ReleaseTower(&moved);
  // The paste is put together by hand: a new datum flagged as a selected working copy and hung on
  // a selection entry of its own. Unlike the move it has no original, so leaving out its copy must
  // leave nothing of it.
  Entity* pasted = CreateDatum(b->design, "P1", 3000000, 2000000, 0);
  ASSERT_NE(pasted, nullptr);
  pasted->flags |= kEntitySelected | kEntityWorkingCopy;
  SelectionInfo* paste = NewSelectionInfo(&b->SelectionList);
  paste->workingCopy = EntityToTower(b->design, pasted, -1);
  paste->flags = kSelectionPrimary;
  StartBlockMove(b->SelectionList);
  b->EditMode = Mode_EditSelection;
  ActiveWindowData = active;
  // With MASTER, D1 and D2 alone there would be 3 datums before the edit, 5 during it, and 3 again
  // in the recovered board.
  ASSERT_EQ(DatumCount(b->design), datums + 2) << "the moved datum's copy and the pasted one stand in the design";
  EndSession();

  pl3::ClearResponderRecords();
  pl3::PushButtonAnswer(IDYES);
  NextStart();
  ASSERT_EQ(ChildCount(), 1);
  const Tower* recovered = Block(ActiveChild())->design;
  // An equal count alone could hide one datum lost and one wrongly kept, so the pasted name and
  // the two drawn ones are looked up as well.
  EXPECT_EQ(DatumCount(recovered), datums);
  EXPECT_EQ(FindDatumByName(recovered, "P1"), nullptr);
  for (const char* datum : {"D1", "D2"}) EXPECT_NE(FindDatumByName(recovered, datum), nullptr) << datum;
}

TEST_F(BoardBackupTest, NoRemovesTheBackupsCancelKeepsThemForTheNextStart) {
  NextStart();
  const std::string file = dir + "/Answers.p3p";
  SavedBoardWithAChange(file);
  EndSession();

  // Cancel neither loads nor removes anything: no board opens, and the stopped run's folder stays
  // beside the one just started.
  pl3::PushButtonAnswer(IDCANCEL);
  NextStart();
  EXPECT_EQ(ChildCount(), 0);
  EXPECT_EQ(RunFolders(), 2u) << "kept for later, beside this run's";
  StopAutoBackup();

  pl3::ClearResponderRecords();
  pl3::PushButtonAnswer(IDNO);
  NextStart();
  // Exactly one question means that the run in between, which had no boards and made no backups,
  // offers nothing of its own.
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u) << "asked again";
  EXPECT_EQ(ChildCount(), 0);
  EXPECT_EQ(RunFolders(), 1u) << "declined: gone";
  StopAutoBackup();
  pl3::ClearResponderRecords();
  NextStart();
  EXPECT_TRUE(pl3::ResponderRecords().empty()) << "nothing more to offer";
}

TEST_F(BoardBackupTest, ABoardSavedAfterItsBackupIsNotOfferedAndItsBackupGoes) {
  NextStart();
  const std::string file = dir + "/Later.p3p";
  SavedBoardWithAChange(file);
  EndSession();
  // The file's time is set five seconds ahead, so it is later than the backup's however coarsely
  // the file system keeps times. The backup then counts as overtaken by a save, and no answer is
  // queued because no question may come.
  fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(5));
  pl3::ClearResponderRecords();
  NextStart();
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  EXPECT_EQ(ChildCount(), 0);
  // The one folder left is this run's own.
  EXPECT_EQ(RunFolders(), 1u);
}

TEST_F(BoardBackupTest, ADamagedBackupIsRefusedWithAMessageAndLeftInPlace) {
  NextStart();
  HWND window = NewBoard();
  Change(window, "D1");
  // The folder's name is asked for while its run is still going, because the test needs it after
  // the session has ended.
  const std::string folder = BackupSessionFolder();
  EndSession();
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(pl3::HostPath(folder)))
    if (entry.path().extension() == ".p3b") files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  std::string bytes = pl3test::ReadFileBytes(files[0]);
  // Cutting the last 4096 bytes leaves a file that begins properly but is incomplete. The backup
  // must be longer than that, as the subtraction is unsigned and would wrap around.
  bytes.resize(bytes.size() - 4096);
  pl3test::WriteFileBytes(files[0], bytes);

  pl3::ClearResponderRecords();
  NextStart();
  // No answer was queued, since this is a message and not a question. There is one record, so the
  // damaged backup is reported without also being offered for recovery.
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  const std::string& text = pl3::ResponderRecords()[0].text;
  EXPECT_EQ(text.rfind("The backup " + files[0] + " cannot be read: ", 0), 0u) << text;
  EXPECT_NE(text.find("It is left where it is."), std::string::npos) << text;
  EXPECT_EQ(ChildCount(), 0) << "nothing loaded";
  // The comparison is with the shortened bytes, so the file was neither repaired, rewritten nor
  // removed.
  EXPECT_EQ(pl3test::ReadFileBytes(files[0]), bytes) << "left as it was";
}

}  // namespace
