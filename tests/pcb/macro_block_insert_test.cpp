// Dialog 1209 "Insert Macro Block": the clean-up of blocks whose symbols lost
// their definitions, the list and rows, the checks of OK in their order,
// Delete, and Save... and Load... through a library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/placed_symbol_parts.h"
#include "edit/window_data.h"
#include "library/file_explorer.h"
#include "objects/designators.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "pcb/macro_blocks.h"
#include "pcb/symbol_definitions.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "store/container_store.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "store/scratch_entity.h"
#include "tests/pcb/macro_block_fixture.h"
#include "tests/pcb/netlist_records.h"
#include "tests/support/test_paths.h"

namespace {

using macrotest::MacroBlockTest;

// Global because the dialog hook in Run captures nothing; Run and TearDown both clear it so that
// no steps outlive the test they refer to.
std::function<void(HWND)> g_steps;

// The dialog's rows as "old=new:load".
std::vector<std::string> GridRows(HWND dialog) {
  // The third cell is the Load New Definition column; the tests expect "D" or nothing in it.
  std::vector<std::string> rows;
  for (const auto& row : cellboxtest::GridOf(GetDlgItem(dialog, kMacroBlockGrid)).rows)
    rows.push_back(row.cells[0] + "=" + row.cells[1] + ":" + row.cells[2]);
  return rows;
}

std::vector<std::string> ListedNames(HWND dialog) {
  std::vector<std::string> names;
  HWND list = GetDlgItem(dialog, kMacroBlockList);
  // On an error CB_GETCOUNT returns -1, and the loop then yields an empty list.
  const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[64] = {};
    SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    names.push_back(text);
  }
  return names;
}

// Edits column 1, the new designator, leaving the old one in column 0 as it was.
void SetNew(HWND dialog, int row, const char* text) {
  cellboxtest::EditCell(GetDlgItem(dialog, kMacroBlockGrid), 1, row, text);
}

// Runs dialog 1209 on a board with two placed symbols of one definition and a track. Tests make
// their blocks first, then pass Run the steps to carry out inside the dialog; a paste that Run
// started is still pending when it returns.
class InsertMacroBlockDialog : public MacroBlockTest {
 protected:
  void SetUp() override {
    MacroBlockTest::SetUp();
    definition = Definition({{0, 0}, {3657600, 0}}, {"1", "2"});
    r1 = Symbol(definition, 5000000, 6000000, "R1");
    r2 = Symbol(definition, 9000000, 6000000, "R2");
    track = TrackAt(1000000, 1000000, 8000000, 1000000);
  }
  void TearDown() override {
    g_steps = nullptr;
    // A pending paste is cancelled while the window and design still exist, before the base class
    // takes them down.
    if (window->EditMode == Mode_PlaceMacroBlock) CancelCurrentOperation(nullptr, window.get());
    MacroBlockTest::TearDown();
  }
  // Runs dialog 1209 with the steps; 1 when a paste started.
  int Run(std::function<void(HWND)> steps) {
    g_steps = std::move(steps);
    pl3::SetDialogHook(kInsertMacroBlockDialog, [](HWND dialog) {
      if (g_steps) g_steps(dialog);
    });
    // Cleared for each run, so Boxes() afterwards holds the messages of this run alone, not those
    // from making the block.
    pl3::ClearResponderRecords();
    const int started = InsertMacroBlock(nullptr);
    g_steps = nullptr;
    return started;
  }
  Tower* MakeAmp() { return MakeBlock({track, r1, r2}, "Amp"); }
  // The value goes into the definition field of the symbol's info record, whatever the name
  // suggests; tests use it to point a block symbol at nothing or at a wrong record.
  void WriteU32At(const Tower* blockSymbol, std::uint32_t value) {
    Tower* info = Own(NewestChildTower(blockSymbol, kTypeMacroBlockSymbolInfo));
    WriteU32(static_cast<std::uint8_t*>(TowerPayload(info)), offsetof(MacroBlockSymbolInfo, definition), value);
  }
  // Symbols without a designator are passed over, and null is returned when none matches.
  Tower* SymbolOf(const Tower* block, const char* designator) {
    for (Tower* s : Children(block, kTypeMacroBlockSymbol))
      if (BlockSymbolDesignator(s) && std::strcmp(BlockSymbolDesignator(s), designator) == 0) return s;
    return nullptr;
  }

  Tower* definition = nullptr;
  Tower* r1 = nullptr;
  Tower* r2 = nullptr;
  Tower* track = nullptr;
};

// Three ways of losing a definition in one block, each of which must remove the symbol and log one
// line, beside a whole symbol that must survive.
TEST_F(InsertMacroBlockDialog, SymbolsWhoseDefinitionIsGoneLeaveTheirBlocksWithALogLineEach) {
  Tower* r3 = Symbol(definition, 1000000, 9000000, "R3");
  Tower* r4 = Symbol(definition, 1000000, 9500000, "R4");
  Tower* block = MakeBlock({r1, r2, r3, r4}, "Amp");
  ASSERT_NE(block, nullptr);
  // R1's definition was deleted; R2's record is cut short; R3 names a record
  // that is no definition; R4 is whole.
  WriteU32At(SymbolOf(block, "R1"), 0);
  Tower* r2Symbol = SymbolOf(block, "R2");
  DeleteChildEntities(r2Symbol, kTypeMacroBlockSymbolInfo);
  // Half of the 80 bytes a full info record takes, so no definition can be read from it.
  const std::uint8_t shortInfo[40] = {};
  Own(InsertEntity(r2Symbol, sizeof shortInfo, kTypeMacroBlockSymbolInfo, shortInfo));
  // The block's origin record does exist, so the reference resolves; the symbol has to be dropped
  // because of the type it finds there.
  WriteU32At(SymbolOf(block, "R3"), NodeRefOf(TowerEntity(Own(NewestChildTower(block, kTypeMacroBlockOrigin)))));
  static std::vector<std::string> rows;
  rows.clear();
  EXPECT_EQ(Run([](HWND dialog) {
              rows = GridRows(dialog);
              pl3::ClickDialogButton(dialog, kMacroBlockCancel);
            }),
            0);
  EXPECT_EQ(rows, std::vector<std::string>{"R4=R4:D"});
  ASSERT_EQ(Count(block, kTypeMacroBlockSymbol), 1);
  std::vector<std::string> lines = LogLines();
  // Sorted so that the order in which the symbols were removed does not matter.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"Component R1 has been removed from macro block Amp",
                                             "Component R2 has been removed from macro block Amp",
                                             "Component R3 has been removed from macro block Amp"}));
  // The next opening finds nothing more to remove.
  Run([](HWND dialog) { pl3::ClickDialogButton(dialog, kMacroBlockCancel); });
  // LogLines returns the whole log, so still three means the second opening added nothing.
  EXPECT_EQ(LogLines().size(), 3u);
}

TEST_F(InsertMacroBlockDialog, ADeletedDefinitionTakesItsBlockSymbolsWithIt) {
  Tower* other = Definition({{0, 0}}, {"1"});
  Tower* c1 = Symbol(other, 1000000, 9000000, "C1");
  Tower* block = MakeBlock({r1, c1}, "Amp");
  ASSERT_NE(block, nullptr);
  // C1 was the one placed symbol of its definition. Once it is gone the definition counts as
  // unused and is deleted, although the block still refers to it; opening the dialog then cleans
  // up the block.
  DeleteEntity(c1);
  DeleteUnusedSymbolDefinitions(design);
  // The other definition stays because R1 and R2 are still placed.
  EXPECT_EQ(Count(design, Type_SymbolDefinition), 1);
  Run([](HWND dialog) { pl3::ClickDialogButton(dialog, kMacroBlockCancel); });
  EXPECT_EQ(LogLines(), std::vector<std::string>{"Component C1 has been removed from macro block Amp"});
  EXPECT_EQ(Count(block, kTypeMacroBlockSymbol), 1);
}

// The blocks and symbols are made in an order that matches neither sorted list, so that an
// unsorted dialog would fail.
TEST_F(InsertMacroBlockDialog, BlocksAreListedByNameAndTheirSymbolsByDesignator) {
  Tower* r10 = Symbol(definition, 1000000, 9000000, "R10");
  Tower* c1 = Symbol(definition, 1000000, 9500000, "C1");
  ASSERT_NE(MakeBlock({track}, "Zeta"), nullptr);
  ASSERT_NE(MakeBlock({r10, r2, c1, track}, "Amp"), nullptr);
  static std::vector<std::string> names, rows, zetaRows, titles;
  static std::vector<std::int32_t> widths;
  static bool okEnabled = false;
  Run([](HWND dialog) {
    names = ListedNames(dialog);
    rows = GridRows(dialog);
    const cellboxtest::FakeGrid& grid = cellboxtest::GridOf(GetDlgItem(dialog, kMacroBlockGrid));
    titles = grid.titles;
    widths = grid.widths;
    okEnabled = IsWindowEnabled(GetDlgItem(dialog, kMacroBlockOk)) != FALSE;
    pl3::PickDialogListText(dialog, kMacroBlockList, "Zeta");
    zetaRows = GridRows(dialog);
    pl3::ClickDialogButton(dialog, kMacroBlockCancel);
  });
  EXPECT_EQ(names, (std::vector<std::string>{"Amp", "Zeta"}));
  // Numbers in designators are compared by value: R2 comes before R10, where plain text order
  // would put R10 first.
  EXPECT_EQ(rows, (std::vector<std::string>{"C1=C1:D", "R2=R2:D", "R10=R10:D"}));
  // Zeta holds just the track, so picking it must clear the rows that Amp left behind.
  EXPECT_TRUE(zetaRows.empty());
  EXPECT_EQ(titles, (std::vector<std::string>{"Old Designator", "New Designator", "Load New Definition"}));
  EXPECT_EQ(widths, (std::vector<std::int32_t>{200, 200, 120}));
  EXPECT_TRUE(okEnabled);
}

TEST_F(InsertMacroBlockDialog, WithoutBlocksOnlyLoadAndCancelAreOffered) {
  // Each flag starts as the opposite of what is expected, so a dialog that did not open fails the
  // test.
  static bool ok = true, save = true, del = true, load = false;
  Run([](HWND dialog) {
    ok = IsWindowEnabled(GetDlgItem(dialog, kMacroBlockOk)) != FALSE;
    save = IsWindowEnabled(GetDlgItem(dialog, kMacroBlockSave)) != FALSE;
    del = IsWindowEnabled(GetDlgItem(dialog, kMacroBlockDelete)) != FALSE;
    load = IsWindowEnabled(GetDlgItem(dialog, kMacroBlockLoad)) != FALSE;
    pl3::ClickDialogButton(dialog, kMacroBlockCancel);
  });
  EXPECT_FALSE(ok);
  EXPECT_FALSE(save);
  EXPECT_FALSE(del);
  EXPECT_TRUE(load);
}

// The cases run one after another on the same board, so what one arranges is still there for the
// next. Several inputs break more than one rule, and the expected box shows which check comes
// first.
TEST_F(InsertMacroBlockDialog, OkChecksTheRowsInOrder) {
  ASSERT_NE(MakeAmp(), nullptr);
  Tower* r3 = Symbol(definition, 1000000, 9000000, "R3");
  (void)r3;
  // One pass through the dialog: the new names for its two rows, a preparation step, the answers
  // queued for message boxes, and the boxes and outcome expected.
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    std::function<void()> arrange;
    std::vector<int> answers;
    std::vector<std::string> boxes;
    bool started;
  };
  const std::vector<Case> cases = {
      {"twice the same designator", "R5", "R5", [] {}, {}, {"All designators must be unique"}, false},
      {"a placed designator", "R3", "R6", [] {}, {}, {"At least one designated symbol is already placed"}, false},
      {"net editing off", "R5", "R6", [this] { window->NetEditingEnabled = 0; }, {},
       {"Designator does not exist!"}, false},
      {"net editing on, No", "R5", "R6", [this] { window->NetEditingEnabled = 1; }, {IDNO},
       {"At least one designator is not in the netlist, do you want to create new symbols?"}, false},
      {"net editing on, Yes", "R5", "R6", [this] { window->NetEditingEnabled = 1; }, {IDYES},
       {"At least one designator is not in the netlist, do you want to create new symbols?"}, true},
      {"a pin the definition lacks", "R5", "R6",
       [this] {
         // R6 is not in the netlist either and net editing is off, yet the expected message is the
         // one about R5's pins.
         window->NetEditingEnabled = 0;
         // The definition has pads 1 and 2, so pin 3 has nowhere to go. This R5 stays in the
         // netlist, which is why the last case uses other names.
         Own(netlisttest::AddImportedSymbol(design, "R5", {"1", "3"}, 0));
       },
       {}, {"At least one designated symbol isn't compatible with its definition"}, false},
      {"both in the netlist and fitting", "R6", "R7",
       [this] {
         Own(netlisttest::AddImportedSymbol(design, "R6", {"1", "2"}, 0));
         // R7 has pin 2 alone and still fits: the definition must offer every pin the netlist
         // names, but may have more pads than that.
         Own(netlisttest::AddImportedSymbol(design, "R7", {"2"}, 0));
       },
       {}, {}, true},
  };
  for (const Case& c : cases) {
    c.arrange();
    // Answers are queued before the dialog opens and taken when a question appears.
    for (int answer : c.answers) pl3::PushButtonAnswer(answer);
    static const Case* current = nullptr;
    static int currentRow = -1;
    // A static is initialised once, not on every pass of the loop, so the case and the row are
    // assigned afresh here.
    current = &c;
    currentRow = -1;
    const int started = Run([](HWND dialog) {
      SetNew(dialog, 0, current->first);
      SetNew(dialog, 1, current->second);
      pl3::ClickDialogButton(dialog, kMacroBlockOk);
      // An accepted OK has already closed the dialog, so its grid and Cancel button must not be
      // used any more.
      if (current->started) return;  // ended by OK
      currentRow = cellboxtest::GridOf(GetDlgItem(dialog, kMacroBlockGrid)).currentRow;
      pl3::ClickDialogButton(dialog, kMacroBlockCancel);
    });
    EXPECT_EQ(Boxes(), c.boxes) << c.name;
    EXPECT_EQ(started == 1, c.started) << c.name;
    if (!c.started) {
      // A refusal has to place the grid on some row; -1 would mean it was left untouched.
      EXPECT_GE(currentRow, 0) << c.name;
    }
    // Ends the paste, so that the next case opens the dialog with no operation pending.
    if (started) CancelCurrentOperation(nullptr, window.get());
  }
}

TEST_F(InsertMacroBlockDialog, AcceptedRowsRenameThePastedSymbols) {
  ASSERT_NE(MakeAmp(), nullptr);
  window->NetEditingEnabled = 1;
  // Neither name is in the netlist, so OK asks whether to create new symbols; the answer is queued
  // in advance.
  pl3::PushButtonAnswer(IDYES);
  ASSERT_EQ(Run([](HWND dialog) {
              SetNew(dialog, 0, "R21");
              SetNew(dialog, 1, "R22");
              pl3::ClickDialogButton(dialog, kMacroBlockOk);
            }),
            1);
  // Run only starts the paste. This commit places the symbols in the design, so the designators
  // can be read after it and not before.
  CommitModeItem(Mode_PlaceMacroBlock, nullptr, &window->Button, &window->PendingRecord);
  std::vector<std::string> designators;
  for (Tower* instance : Children(design, Type_SymbolInstance)) {
    Tower* group = Own(NewestChildTower(instance, Type_Designator));
    // A symbol without a designator adds an empty text, so it shows up as a difference below
    // instead of going missing.
    designators.push_back(group && GetDesignatorText(group) ? GetDesignatorText(group) : "");
  }
  std::sort(designators.begin(), designators.end());
  // The names the block stores, R1 and R2, belong to the originals still on the board; the pasted
  // pair must carry the new ones.
  EXPECT_EQ(designators, (std::vector<std::string>{"R1", "R2", "R21", "R22"}));
}

TEST_F(InsertMacroBlockDialog, DeleteAsksFirst) {
  // Bus is made first, but the list is sorted, so Amp is the block shown when the dialog opens and
  // the one that Delete removes.
  ASSERT_NE(MakeBlock({track}, "Bus"), nullptr);
  ASSERT_NE(MakeAmp(), nullptr);
  static std::vector<std::string> afterNo, afterYes, rowsAfterYes;
  Run([](HWND dialog) {
    pl3::ClickDialogButton(dialog, kMacroBlockDelete);  // the default answer: No
    afterNo = ListedNames(dialog);
    // The queued answer serves one question. The first Delete had none queued and so got the
    // default.
    pl3::PushButtonAnswer(IDYES);
    pl3::ClickDialogButton(dialog, kMacroBlockDelete);
    afterYes = ListedNames(dialog);
    rowsAfterYes = GridRows(dialog);
    pl3::ClickDialogButton(dialog, kMacroBlockCancel);
  });
  EXPECT_EQ(afterNo, (std::vector<std::string>{"Amp", "Bus"}));
  EXPECT_EQ(afterYes, std::vector<std::string>{"Bus"});
  EXPECT_TRUE(rowsAfterYes.empty()) << "Bus, shown now, has no symbols";
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Are you sure you want to delete this macro block?",
                                                "Are you sure you want to delete this macro block?"}));
  ASSERT_EQ(Count(design, kTypeMacroBlock), 1);
  EXPECT_EQ(MacroBlockName(Children(design, kTypeMacroBlock).at(0)), "Bus");
}

// ---- Save... and Load... ---------------------------------------------------------------------------

class MacroBlockLibrary : public InsertMacroBlockDialog {
 protected:
  void SetUp() override {
    // The container store must be running before the library is built, and it is shut down in
    // TearDown after the base class has finished with the design.
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
    InsertMacroBlockDialog::SetUp();
    folder = pl3test::MakeTempDir("macro_blocks");
    library = folder + "/Blocks.p3l";
    NetfsTreeNode root = NetfsNewTreeForUser("Administrator", "");
    // The PCB symbol the block's symbols came from, for Load New Definition.
    Tower* item = Own(InsertEmptyEntity(design, kTypeMacroBlock));  // a scratch parent inside the design
    // The definition is copied under a temporary block and the copy is written out as a record
    // stream, the form in which the library keeps an item.
    std::vector<Tower*> copies;
    CopyMacroBlockItems({definition}, item, {}, &copies);
    const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(copies.at(0)));
    // The handles are released before the temporary block is deleted along with the copies in it.
    // Removing that block here also keeps it out of the block counts in the tests.
    for (Tower*& t : copies) ReleaseTower(&t);
    DeleteEntity(item);
    // The path is the default item of Definition followed by the entry's suffix, so a symbol that
    // names \Parts\R0805 finds this item.
    EXPECT_TRUE(NetfsTreePutContent(root, "\\Parts\\R0805?pcbsymbol\\data", stream.data(), stream.size()));
    const ByteBuffer image = NetfsBuildImage(root);
    pl3test::WriteFileBytes(library, std::string(image.begin(), image.end()));
    // Added once the file exists, and after the copy was made, so the item in the library carries
    // no library name itself.
    AddPlacedText(definition, kRecordLibraryName, library);
  }
  void TearDown() override {
    SetExplorerIdleHook(nullptr);
    InsertMacroBlockDialog::TearDown();
    ShutdownFilingSystem();
    NetFS_CloseAll();
  }
  // The explorer, in save mode, takes the name; in open mode, the item of it.
  void SaveAs(const char* name) {
    // Answers the prompt for the library file; the explorer then opens on it, and the idle hook
    // works its controls.
    pl3::PushPathAnswer(library);
    const std::string text = name;
    SetExplorerIdleHook([text](HWND explorer) {
      HWND row = ExplorerStateOf(explorer)->request->toolRow;
      pl3::TypeDialogText(row, kExplorerNameId, text.c_str());
      pl3::ClickDialogButton(row, kExplorerOkId);
    });
  }
  // Must be called before each load, as the queued path is used up by one prompt.
  void Choose(const char* name) {
    pl3::PushPathAnswer(library);
    const std::string text = name;
    SetExplorerIdleHook([text](HWND explorer) {
      pl3::PickDialogListViewText(explorer, kExplorerListId, text.c_str());
      pl3::ClickDialogButton(ExplorerStateOf(explorer)->request->toolRow, kExplorerOkId);
    });
  }
  // The container store closed and started again, as by a new run.
  void Restart() {
    // Closing the store means a later load has to read what was really written to the library, not
    // what is still held open. The retry interval is set again after the new start.
    ShutdownFilingSystem();
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
  }
  // A second, empty board as the window's design.
  Tower* SecondBoard() {
    Tower* second = Own(towertest::NewTopLevelEntity(Type_PCB));
    // Tests that switch boards put the first design back at their end, because the fixture's
    // teardown works on the window's design.
    window->design = second;
    return second;
  }

  std::string folder;
  std::string library;
};

// Follows a block out to the library and into an empty board: its graphics, origin and symbols
// must arrive, and its definition must become the new board's own.
TEST_F(MacroBlockLibrary, ASavedBlockLoadsIntoAnotherBoardWithItsDefinitions) {
  Tower* block = MakeAmp();
  ASSERT_NE(block, nullptr);
  SaveAs("Amp");
  ASSERT_EQ(SaveMacroBlock(nullptr, design, block), 1);
  Restart();
  EXPECT_TRUE(ContainerEntryExists(library.c_str(), "\\Amp?macroblock\\data"));

  Tower* second = SecondBoard();
  Choose("Amp");
  // Starts as true, so the false expected below has to come from the load.
  bool existing = true;
  Tower* loaded = Own(LoadMacroBlock(nullptr, second, &existing));
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(existing);
  EXPECT_EQ(Count(second, kTypeMacroBlock), 1);
  EXPECT_EQ(MacroBlockName(loaded), "Amp");
  EXPECT_EQ(Count(loaded, Type_Track), 1);
  ASSERT_EQ(Count(loaded, kTypeMacroBlockSymbol), 2);
  ASSERT_EQ(Count(second, Type_SymbolDefinition), 1);
  Tower* copied = Children(second, Type_SymbolDefinition).at(0);
  EXPECT_EQ(Count(copied, Type_PadStackInstanceHier), 2);
  // Equal node counts show that the definition came across with everything beneath it, not just
  // its pads.
  EXPECT_EQ(CountSubtree(copied), CountSubtree(definition));
  for (Tower* symbol : Children(loaded, kTypeMacroBlockSymbol)) {
    Tower* named = Own(BlockSymbolDefinition(second, symbol));
    ASSERT_NE(named, nullptr);
    // Entities are compared, not Towers, since two Towers can refer to the same entity. Both
    // symbols must point at the one definition copied into this board.
    EXPECT_EQ(TowerEntity(named), TowerEntity(copied));
  }
  const std::uint8_t* a = ChildPayloadOfAtLeast(block, kTypeMacroBlockOrigin, 16);
  const std::uint8_t* b = ChildPayloadOfAtLeast(loaded, kTypeMacroBlockOrigin, 16);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(std::memcmp(a, b, 16), 0);

  // The same item again: the design's definition serves.
  Choose("Amp");
  Tower* again = Own(LoadMacroBlock(nullptr, second, &existing));
  ASSERT_NE(again, nullptr);
  // Loading again adds a second block but no second definition, as the one from the first load is
  // reused.
  EXPECT_EQ(Count(second, kTypeMacroBlock), 2);
  EXPECT_EQ(Count(second, Type_SymbolDefinition), 1);
  window->design = design;
}

TEST_F(MacroBlockLibrary, SavingOverAnItemAsksFirst) {
  Tower* block = MakeAmp();
  SaveAs("Amp");
  ASSERT_EQ(SaveMacroBlock(nullptr, design, block), 1);
  // The item stays Amp in the library while the block's own name changes, so the name read back
  // later tells which version the item holds.
  SetMacroBlockName(block, "Renamed");
  SaveAs("Amp");  // the question's default answer: No
  EXPECT_EQ(SaveMacroBlock(nullptr, design, block), 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"A file with this name already exists, do you want to overwrite it?"});
  SaveAs("Amp");
  pl3::PushButtonAnswer(IDYES);
  EXPECT_EQ(SaveMacroBlock(nullptr, design, block), 1);
  Restart();
  Tower* second = SecondBoard();
  Choose("Amp");
  bool existing = false;
  Tower* loaded = Own(LoadMacroBlock(nullptr, second, &existing));
  ASSERT_NE(loaded, nullptr);
  // The overwritten item was read, so the save answered with Yes did replace the first one.
  EXPECT_EQ(MacroBlockName(loaded), "Renamed");
  window->design = design;
}

TEST_F(MacroBlockLibrary, LoadNewDefinitionIsOfferedWhereThePcbSymbolFitsTheNetlist) {
  Tower* block = MakeAmp();
  ASSERT_NE(block, nullptr);
  // R2 now needs a pin that the library's symbol lacks, so its row must not offer the new
  // definition. R1 is not in the netlist and its row does offer it.
  Own(netlisttest::AddImportedSymbol(design, "R2", {"1", "9"}, 0));  // the library's R0805 lacks pin 9
  static std::vector<std::string> rows;
  Run([](HWND dialog) {
    rows = GridRows(dialog);
    pl3::ClickDialogButton(dialog, kMacroBlockCancel);
  });
  EXPECT_EQ(rows, (std::vector<std::string>{"R1=R1:", "R2=R2:D"}));
}

TEST_F(MacroBlockLibrary, ACheckedLoadNewDefinitionPlacesTheLibrarysDefinition) {
  ASSERT_NE(MakeAmp(), nullptr);
  window->NetEditingEnabled = 1;
  pl3::PushButtonAnswer(IDYES);
  ASSERT_EQ(Run([](HWND dialog) {
              SetNew(dialog, 0, "R31");
              SetNew(dialog, 1, "R32");
              // Column 2 of row 0 is the Load New Definition box; it is checked for R31 and left
              // alone for R32.
              cellboxtest::EditCell(GetDlgItem(dialog, kMacroBlockGrid), 2, 0, "X");
              pl3::ClickDialogButton(dialog, kMacroBlockOk);
            }),
            1);
  CommitModeItem(Mode_PlaceMacroBlock, nullptr, &window->Button, &window->PendingRecord);
  // R31 is placed with a fresh copy of the library's item, R32 with the block's own.
  ASSERT_EQ(Count(design, Type_SymbolDefinition), 2);
  ASSERT_EQ(Count(design, Type_SymbolInstance), 4);
  for (Tower* instance : Children(design, Type_SymbolInstance)) {
    Tower* group = Own(NewestChildTower(instance, Type_Designator));
    const std::string name = GetDesignatorText(group);
    Tower* used = Own(GetInstanceSymbolDef(instance));
    ASSERT_NE(used, nullptr);
    // The two sides must agree: every symbol except R31 uses the original definition, and R31 must
    // not.
    EXPECT_EQ(TowerEntity(used) == TowerEntity(definition), name != "R31") << name;
  }
}

TEST_F(MacroBlockLibrary, LoadCopiesOnlyWhatABlockHoldsAndDropsReferencesItCannotName) {
  // A loaded item built by hand: one good symbol, one naming a record that is
  // no definition, one naming nothing the item holds, and a stray record.
  Tower* scratch = NewScratchEntity();
  Tower* loaded = Own(InsertEmptyEntity(scratch, kTypeMacroBlock));
  AddPlacedText(loaded, kTypeMacroBlockName, "Odd");
  std::vector<Tower*> copies;
  // The item carries its definition as a child of the block, the form a saved block has before its
  // parts are sorted into a design.
  CopyMacroBlockItems({definition}, loaded, {}, &copies);
  Tower* own = copies.at(0);
  Own(own);
  AddPlacedText(loaded, Type_NetName, "stray");
  // Builds a block symbol by hand, so that its definition field can hold a reference the normal
  // creation would not produce.
  const auto symbolNaming = [&](const char* designator, std::uint32_t reference) {
    Tower* symbol = Own(InsertEmptyEntity(loaded, kTypeMacroBlockSymbol));
    MacroBlockSymbolInfo info{};
    info.transform = pl3::kIdentityTransform;
    info.designatorTransform = pl3::kIdentityTransform;
    info.definition = reference;
    AddPlacedRecord(symbol, kTypeMacroBlockSymbolInfo, info);
    AddPlacedText(symbol, Type_DesignatorString, designator);
  };
  symbolNaming("R1", NodeRefOf(TowerEntity(own)));
  // Names a record that exists inside the item but is the block's name, not a definition.
  symbolNaming("R2", NodeRefOf(TowerEntity(Own(NewestChildTower(loaded, kTypeMacroBlockName)))));
  symbolNaming("R3", 0x7FFFFFF0);
  Tower* block = Own(AddLoadedMacroBlock(design, loaded));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Count(block, Type_NetName), 0);
  // The definition belongs to the design, with the block's symbols referring to it, so none may
  // remain inside the block.
  EXPECT_EQ(Count(block, Type_SymbolDefinition), 0);
  // Loading brings all three symbols in; the clean-up the dialog also relies on then removes R2
  // and R3, whose references lead to no definition.
  EXPECT_EQ(DropOrphanedBlockSymbols(design, pane), 2);
  ASSERT_EQ(Count(block, kTypeMacroBlockSymbol), 1);
  Tower* kept = Children(block, kTypeMacroBlockSymbol).at(0);
  EXPECT_STREQ(BlockSymbolDesignator(kept), "R1");
  // The design's definition of the same item serves: no second copy.
  Tower* named = Own(BlockSymbolDefinition(design, kept));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(TowerEntity(named), TowerEntity(definition));
  DeleteTopLevelEntity(&scratch);
}

}  // namespace
