// "Export Package..." on a schematic symbol: a packaged symbol's package
// definition opens in a package window of its own (the window made through
// CreatePackageWindow, recorded here), an unpackaged one is told.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/application_globals.h"
#include "app/frame_hub_seams.h"
#include "app/open_requests.h"
#include "edit/edit_modes.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "library/library_export.h"
#include "objects/type_codes.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "schematic/package_records.h"
#include "store/document_filing.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/library/library_frame.h"

// ---- The package window, recorded ------------------------------------------------------

namespace {
// Reset for each test in SetUp. Handles in taken belong to the test from then on, as a real window
// would own its item.
struct PackageWindows {
  int calls = 0;
  std::vector<Tower*> taken;  // the items the windows were made for
  HWND window = nullptr;
};
PackageWindows gPackageWindows;
}  // namespace

// Defined outside the unnamed namespace so that it has external linkage and the export code's call
// links to it.
HWND CreatePackageWindow(HINSTANCE) {
  ++gPackageWindows.calls;
  // The call is counted before this check, so an attempt without a pending item shows up in calls
  // but adds nothing to taken.
  if (!(OpenRequestFlags & kOpenTakePendingItem) || !PendingItemTower) return nullptr;
  gPackageWindows.taken.push_back(PendingItemTower);
  // Clearing the global completes the hand-over: the item now has one owner, the taken list, and
  // TearDown deletes it from there.
  PendingItemTower = nullptr;
  return gPackageWindows.window;
}

namespace {

constexpr std::uint16_t kPlacedSymbol = 30;

Tower* MakeTopLevel(std::uint16_t code) {
  Tower* t = NewTower(0);
  LastLevel(t).typeCode = code;
  InsertAtLastLevel(t, 0);
  return t;
}

// The handle is released at once, while the stored word stays as a child of the owner.
void PutWord(const Tower* owner, std::uint16_t code, std::uint32_t word) {
  Tower* t = InsertEntity(owner, sizeof word, code, &word);
  ReleaseTower(&t);
}

// The records form a chain: a placed symbol refers to its package instance, and the instance
// refers to the package definition "DIP14" with three pins. A second symbol lacks the first link
// and so counts as unpackaged.
class ExportPackage : public testing::Test {
 public:
  void SetUp() override {
    frame = librarytest::OpenLibraryFrame();
    ASSERT_NE(frame, nullptr);
    savedProgramTower = ProgramTower;
    // A program tower is made when none exists. TearDown compares it with the saved one to decide
    // whether it has to be released.
    if (!ProgramTower) ProgramTower = MakeTopLevel(800);
    gPackageWindows = {};
    gPackageWindows.window = frame;  // any window stands for the one made
    pl3::ClearResponderRecords();
    schematic = MakeTopLevel(Type_Schematic);
    page = InsertEmptyEntity(schematic, Type_Page);
    definition = InsertEmptyEntity(schematic, Type_PackageDefinition);
    // Six bytes are the five letters of DIP14 and the terminating zero.
    Tower* name = InsertEntity(definition, 6, kRecordFileName, "DIP14");
    ReleaseTower(&name);
    for (int pin = 0; pin < 3; ++pin) {
      Tower* p = InsertEmptyEntity(definition, Type_PackagePin);
      ReleaseTower(&p);
    }
    Tower* instance = InsertEmptyEntity(schematic, Type_PackageInstance);
    PutWord(instance, Type_PackageDefinitionRef, NodeRefOf(TowerEntity(definition)));
    packaged = InsertEmptyEntity(page, kPlacedSymbol);
    PutWord(packaged, Type_SymbolPackageRef, NodeRefOf(TowerEntity(instance)));
    ReleaseTower(&instance);
    unpackaged = InsertEmptyEntity(page, kPlacedSymbol);
    block.design = page;
    block.EditMode = Mode_EditSelection;
    previous = ActiveWindowData;
    ActiveWindowData = &block;
  }
  void TearDown() override {
    // The global goes back first, so that it no longer points at this fixture's block while the
    // records behind it are taken apart. The selection and the child handles are released before
    // the schematic that holds their entities is deleted.
    ActiveWindowData = previous;
    librarytest::FreeTestSelection(block);
    for (Tower*& t : gPackageWindows.taken) {
      DeleteEntity(t);
      ReleaseTower(&t);
    }
    for (Tower** t : {&packaged, &unpackaged, &definition, &page}) ReleaseTower(t);
    DeleteEntity(schematic);
    ReleaseTower(&schematic);
    if (ProgramTower != savedProgramTower) ReleaseTower(&ProgramTower);
    ProgramTower = savedProgramTower;
    librarytest::CloseLibraryFrame(frame);
  }

  // The selection receives a duplicate handle, so freeing it leaves the fixture's own handle
  // valid.
  void Select(const Tower* item) { librarytest::AddTestSelection(block, DuplicateTower(item)); }
  void Deselect() { librarytest::FreeTestSelection(block); }

  HWND frame = nullptr;
  Tower* savedProgramTower = nullptr;
  Tower* schematic = nullptr;
  Tower* page = nullptr;
  Tower* definition = nullptr;
  Tower* packaged = nullptr;
  Tower* unpackaged = nullptr;
  CurrentWindowData block{kEditorSchematic};
  CurrentWindowData* previous = nullptr;
};

// What the responder was shown, for a failure's message.
std::string Shown() {
  std::string text;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) text += r.caption + ": " + r.text + "\n";
  return text;
}

// A child handle starts before the first match, so each successful step counts one child and an
// owner without any gives 0.
std::size_t CountChildren(const Tower* t, std::uint16_t code) {
  std::size_t n = 0;
  Tower* c = GetChildTower(t, code);
  while (c && FindNextEntity(c)) ++n;
  ReleaseTower(&c);
  return n;
}

TEST_F(ExportPackage, APackagedSymbolOpensACopyOfItsPackageDefinitionInAPackageWindow) {
  Select(packaged);
  EXPECT_EQ(OpenPackageOfSymbol(frame), 1);
  ASSERT_EQ(gPackageWindows.calls, 1);
  ASSERT_EQ(gPackageWindows.taken.size(), 1u);
  const Tower* opened = gPackageWindows.taken[0];
  EXPECT_EQ(TowerEntity(opened)->typeCode, Type_PackageDefinition);
  // The window must get a separate entity, because it can edit or delete what it takes without
  // touching the schematic's definition.
  EXPECT_NE(TowerEntity(opened), TowerEntity(definition)) << "the window takes a copy of its own";
  EXPECT_EQ(DocumentText(opened, kRecordFileName), "DIP14");
  EXPECT_EQ(CountChildren(opened, Type_PackagePin), 3u);
  // The schematic keeps its definition.
  EXPECT_EQ(CountChildren(schematic, Type_PackageDefinition), 1u);
  EXPECT_TRUE(pl3::ResponderRecords().empty()) << Shown();
}

TEST_F(ExportPackage, AnUnpackagedSymbolIsToldAndNothingOpens) {
  Select(unpackaged);
  EXPECT_EQ(OpenPackageOfSymbol(frame), 0);
  EXPECT_EQ(gPackageWindows.calls, 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u) << Shown();
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "This symbol has not been packaged yet.");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
}

TEST_F(ExportPackage, OnlyOneSelectedSymbolInEditSelectionOpensItsPackage) {
  // The rows break one condition each: two symbols selected, one symbol in the wrong mode, and
  // nothing selected. All of them return 0 without a window or a message.
  const struct {
    int selected;       // both symbols when 2
    std::uint8_t mode;  // the window's edit mode
  } cases[] = {{2, Mode_EditSelection}, {1, 0}, {0, Mode_EditSelection}};
  for (const auto& c : cases) {
    // The rows share one fixture, so the previous row's selection has to go first.
    Deselect();
    if (c.selected >= 1) Select(packaged);
    if (c.selected == 2) Select(unpackaged);
    block.EditMode = c.mode;
    EXPECT_EQ(OpenPackageOfSymbol(frame), 0) << c.selected << " selected, mode " << int(c.mode);
  }
  EXPECT_EQ(gPackageWindows.calls, 0);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

}  // namespace
