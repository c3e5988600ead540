// Saving a library item window into a library container: the item reread from
// the container holds the records saved, a failed write shows its reason and
// keeps the item changed, and closing a changed item asks first.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "app/document_save.h"
#include "app/frame_menus.h"
#include "app/frame_window.h"
#include "app/settings_block.h"
#include "app/start_values.h"
#include "edit/saved_state.h"
#include "edit/window_data.h"
#include "library/library_item_save.h"
#include "objects/new_documents.h"
#include "objects/window_state.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/item_stream.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/support/test_paths.h"
#include "tests/library/library_frame.h"

namespace {

namespace fs = std::filesystem;

// An item saved with this kind as "Resistor" is read back under "\Resistor?shape\data".
constexpr LibraryItemKind kShapeKind{kItemShape, "Save Shape As", "Enter shape name", "Shape"};

// Adds nothing to the default MDI handling, so the tests call the save and close functions
// directly with the block instead of sending commands.
LRESULT CALLBACK ItemChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefMDIChildProcA(window, message, wParam, lParam);
}

// Gives each test a plain MDI child and a shape block made by hand. A test changes the block,
// saves it, and compares the record stream in memory with the one read back from the container.
class LibraryItemSaveTest : public testing::Test {
 protected:
  void SetUp() override {
    frame = librarytest::OpenLibraryFrame();
    ASSERT_NE(frame, nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = ItemChildProc;
    wc.lpszClassName = "LibrarySaveTestChild";
    RegisterClassA(&wc);
    MDICREATESTRUCTA mcs{};
    mcs.szClass = "LibrarySaveTestChild";
    mcs.szTitle = "Shape";
    mcs.x = mcs.y = 0;
    mcs.cx = 400;
    mcs.cy = 300;
    window = reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    ASSERT_NE(window, nullptr);
    NewObjectInfo* info = static_cast<NewObjectInfo*>(std::calloc(1, sizeof(NewObjectInfo)));
    block = CreateShapeData(window, info);
    ASSERT_NE(block, nullptr);
    // The returned tower is only a handle on the new record: releasing it leaves the record in the
    // design. Change relies on the same.
    Tower* t = InsertEntity(block->design, sizeof window, kRecordDocumentWindow, &window);
    ReleaseTower(&t);
    dir = pl3test::MakeTempDir("library_save");
  }
  void TearDown() override {
    // The window procedure frees no block, so it is done here; the block is null if SetUp stopped
    // before making it.
    if (block) {
      FreeWindowData(*block);
      delete block;
    }
    DestroyWindow(window);
    librarytest::CloseLibraryFrame(frame);
    UnregisterClassA("LibrarySaveTestChild", nullptr);
  }
  // A change the user made: a line record and the modified mark.
  void Change(std::int32_t x) {
    // Different x values give different records: Change(100) stores {100, 0, 1100, 2000, 7}, so
    // the tests can tell one saved state from the next.
    const std::int32_t line[5] = {x, 0, x + 1000, 2000, 7};
    Tower* t = InsertEntity(block->design, sizeof line, Type_ThinLine, line);
    ReleaseTower(&t);
    // The mark is added only if absent, so two changes in a row leave one mark; after a save has
    // cleared it, the next change adds it again.
    if (!GetEntityData(block->design, kRecordModifiedNote)) {
      t = InsertEmptyEntity(block->design, kRecordModifiedNote);
      ReleaseTower(&t);
    }
  }
  bool Changed() const { return LibraryItemChanged(*block); }
  int SaveAs(const std::string& file, const char* name) {
    // The answers must be in place first, because the dialogs open inside the save call. The
    // result is 1 for a save and 0 for a failure.
    librarytest::AnswerSaveAs(file, name);
    return SaveLibraryItemWindowAs(window, *block, kShapeKind);
  }
  // The item's records as written, without those of this run.
  static std::vector<std::uint8_t> Records(const Tower* design) {
    // With the records of the run left out, a design in memory and one loaded from a file can be
    // compared byte for byte.
    return WriteRecordStream(TowerEntity(design), RecordsOfTheRun());
  }
  // The item read back from the library file by a container opened anew.
  static std::vector<std::uint8_t> StoredRecords(const std::string& file, const char* item) {
    ContainerRecord* record = FilingSystem_OpenContainer(file.c_str(), "Administrator", "");
    // A library that won't open and an item that won't load both give an empty vector, so a caller
    // should rule out empty before trusting a comparison.
    if (!record) return {};
    Tower* parent = NewTower(0);
    LastLevel(parent).typeCode = 800;
    InsertAtLastLevel(parent, 0);
    Tower* design = FilingSystem_LoadItem(record, item, parent);
    std::vector<std::uint8_t> bytes;
    if (design) bytes = Records(design);
    // The bytes are already taken, so the loaded copy can go; it is deleted before the parent it
    // was loaded under.
    if (design) DeleteEntity(design);
    ReleaseTower(&design);
    DeleteEntity(parent);
    ReleaseTower(&parent);
    FilingSystem_CloseContainer(record);
    return bytes;
  }
  // Searches everything recorded since the last ClearResponderRecords, so a test clears the
  // records before the step it checks.
  bool Shown(const std::string& words) const {
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      if (r.text.find(words) != std::string::npos) return true;
    return false;
  }

  HWND frame = nullptr;
  HWND window = nullptr;
  CurrentWindowData* block = nullptr;
  std::string dir;
};

TEST_F(LibraryItemSaveTest, SavedIntoANewLibraryTheItemReadsBackWithTheSameRecords) {
  Change(100);
  Change(5000);
  const std::string file = dir + "/Parts.p3l";
  pl3::ClearResponderRecords();
  ASSERT_EQ(SaveAs(file, "Resistor"), 1);
  EXPECT_FALSE(Changed()) << "a save clears the modified mark";
  // The save dialog offered libraries.
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords().front().kind, pl3::ResponderKind::SaveFile);
  EXPECT_EQ(pl3::ResponderRecords().front().text, "PL3 Libraries (*.P3L)|*.P3L");
  // The view state went into 242 before the write.
  Tower* group = OpenChildTower(block->design, Type_DontReloadGroup);
  ASSERT_NE(group, nullptr);
  EXPECT_NE(GetEntityData(group, Type_SavedState), nullptr);
  ReleaseTower(&group);
  // Taken after the save, so the view state that the save added to the design is part of the
  // comparison.
  const std::vector<std::uint8_t> saved = Records(block->design);
  const std::vector<std::uint8_t> stored = StoredRecords(file, "\\Resistor?shape\\data");
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored, saved);

  // A later change saved by Save goes to the same item, without a dialog.
  Change(9000);
  pl3::ClearResponderRecords();
  ASSERT_EQ(SaveLibraryItemWindow(window, *block, kShapeKind), 1);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  EXPECT_EQ(StoredRecords(file, "\\Resistor?shape\\data"), Records(block->design));
  // Shows that the third line really altered the stream; otherwise the equality above could hold
  // with the first save's bytes still in the file.
  EXPECT_NE(StoredRecords(file, "\\Resistor?shape\\data"), stored);
}

TEST_F(LibraryItemSaveTest, SaveAsToAMissingFolderShowsWhyAndKeepsTheItemChanged) {
  Change(100);
  pl3::ClearResponderRecords();
  // The folder "gone" is never made, so the library file can't be created there.
  EXPECT_EQ(SaveAs(dir + "/gone/Parts.p3l", "Resistor"), 0);
  EXPECT_TRUE(Changed());
  EXPECT_TRUE(Shown("Unable to create file"));
}

TEST_F(LibraryItemSaveTest, SaveIntoALibraryWhoseFolderWentShowsWhyAndKeepsTheItemChanged) {
  fs::create_directories(dir + "/sub");
  const std::string file = dir + "/sub/Parts.p3l";
  Change(100);
  ASSERT_EQ(SaveAs(file, "Resistor"), 1);
  // The first save tied the item to this library, so the plain Save below goes back to the same
  // path without asking for one, and finds the folder missing.
  fs::remove_all(dir + "/sub");
  Change(200);
  pl3::ClearResponderRecords();
  EXPECT_EQ(SaveLibraryItemWindow(window, *block, kShapeKind), 0);
  EXPECT_TRUE(Changed()) << "the item keeps its unsaved changes";
  EXPECT_TRUE(Shown("Unable to save")) ;
  EXPECT_TRUE(Shown("its folder is gone"));
}

TEST_F(LibraryItemSaveTest, ClosingAChangedItemAsksAndCancelKeepsIt) {
  // Unchanged: nothing asked.
  pl3::ClearResponderRecords();
  EXPECT_EQ(ConfirmLibraryItemClose(window, *block, kShapeKind), 1);
  EXPECT_TRUE(pl3::ResponderRecords().empty());

  Change(100);
  struct Case {
    int answer;
    int mayClose;
    bool changedAfter;
  };
  // Both cases run on the same changed item, so their order is free. No allows the close yet
  // leaves the mark in place, which is why the Yes step further down still has something to save.
  for (const Case c : {Case{IDCANCEL, 0, true}, Case{IDNO, 1, true}}) {
    pl3::ClearResponderRecords();
    pl3::PushButtonAnswer(c.answer);
    EXPECT_EQ(ConfirmLibraryItemClose(window, *block, kShapeKind), c.mayClose) << c.answer;
    // Exactly one record means that the question was asked and no save dialog followed.
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(pl3::ResponderRecords()[0].text.rfind("Save changes to ", 0), 0u) << pl3::ResponderRecords()[0].text;
    EXPECT_EQ(Changed(), c.changedAfter);
  }
  // Yes saves (here through Save As, the item having no library yet).
  const std::string file = dir + "/Parts.p3l";
  static std::string typed = "Cap";
  // One answer for each step of the close: Yes to the question, the path for the file dialog, then
  // the hook for the name.
  pl3::PushButtonAnswer(IDYES);
  pl3::PushPathAnswer(file);
  pl3::SetDialogHook("EnterTextDlg", [](HWND dialog) {
    pl3::TypeDialogText(dialog, 72, typed.c_str());
    pl3::ClickDialogButton(dialog, IDOK);
  });
  // Here 1 means that the save went through as well; the cleared mark and the stored records below
  // confirm it.
  EXPECT_EQ(ConfirmLibraryItemClose(window, *block, kShapeKind), 1);
  EXPECT_FALSE(Changed());
  EXPECT_EQ(StoredRecords(file, "\\Cap?shape\\data"), Records(block->design));
}

}  // namespace
