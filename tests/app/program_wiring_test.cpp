// The program's own wiring, in process from WinMain as main starts it (no
// fakes): once the frame stands, every run-time table the program reads
// holds a function in each member, so that no step of the program is one
// only a test can reach; and the configuration's words reach the design
// objects.
//
// The hooks below are left empty on purpose: only tests (or diagnostics)
// set them, and the program runs its own road while they are empty.
//   - The dialog hooks (platform/dialog_hooks.h), the menu hook
//     (platform/menus.h SetMenuHook) and the explorer's idle hook
//     (library/file_explorer.h): a headless test's stand-in for the user at a
//     modal dialog, a menu or the explorer; on a display the user answers.
//   - AutocutClipper (pcb/autocut.h): empty means the clipper itself; tests
//     and the benchmark put in one that fails or records a chosen call.
//   - FrameReadyHook (app/win_main.h): main's start line; in-process tests
//     run their body there.
//   - The registry's value observer and the container store's trace sink
//     (SetRegistryValueObserverForTests, SetNetfsTraceSink): for tests and
//     diagnostics; nothing of the program reads what they report.
// These are state of an operation under way, not tables, and are empty while
// none is: FreeRubberBandListHandler (objects/design_walks.h, the list of a
// collection of attached items), PendingDescriptionSaver
// (app/document_information_seams.h, a description being typed in the
// project tree), the long-work hook (platform/long_work.h, a document being
// opened). Themes (ui/themed_drawing.h) and SpiceEntries
// (schematic/spice_start.h) are bound from libraries found at run time and
// stay empty, each entry tested before its call, where a library is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/configuration_options.h"
#include "app/win_main.h"
#include "edit/insert_pin_seams.h"
#include "edit/macro_block_seams.h"
#include "edit/net_edit_seams.h"
#include "edit/pad_stack_update.h"
#include "edit/status_bar.h"
#include "library/library_export_handlers.h"
#include "library/pad_matrix.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/walker.h"
#include "pcb/autocut.h"
#include "platform/user.h"
#include "schematic/graphic_net_name_dialog.h"
#include "schematic/package_menu.h"
#include "schematic/schematic_frame_handlers.h"
#include "schematic/symbol_loading.h"
#include "edit/box_walk_seams.h"
#include "tests/app/program_start_support.h"

namespace {

// Each table holds function pointers alone (NetEditHandlers its operation
// too): a member added to a table changes its size, and the test asks for
// it to be listed below.
constexpr std::size_t kPointer = sizeof(void (*)());
static_assert(sizeof(StatusBarSources) == 11 * kPointer);
static_assert(sizeof(WalkHandlerTable) == 20 * kPointer);
static_assert(sizeof(PinPlacementHandlers) == 3 * kPointer);
static_assert(sizeof(MacroBlockPasteHandlers) == 5 * kPointer);
static_assert(sizeof(NetEditHandlers) == 5 * kPointer);
static_assert(sizeof(SchematicFrameHandlers) == 8 * kPointer);
static_assert(sizeof(LibraryExportHandlerTable) == 2 * kPointer);

struct Slot {
  std::string name;
  bool set;
};
#define PL3_SLOT(member) Slot{#member, (member) != nullptr}

std::vector<Slot> ProgramSlots() {
  return {
      // The status bar's sources (edit/status_bar.h).
      PL3_SLOT(StatusSources.readSelection), PL3_SLOT(StatusSources.readSymbol),
      PL3_SLOT(StatusSources.readPl2Symbol), PL3_SLOT(StatusSources.shapeName),
      PL3_SLOT(StatusSources.readPendingTextSize), PL3_SLOT(StatusSources.pendingImportedSize),
      PL3_SLOT(StatusSources.grabbedLocatorKind), PL3_SLOT(StatusSources.readMeasurement),
      PL3_SLOT(StatusSources.readArcRadius), PL3_SLOT(StatusSources.netEditText),
      PL3_SLOT(StatusSources.readCornerRadius),
      // The walk's handlers (objects/walker.h); extendBoxByEntity and
      // testBoundingBox are listed apart below.
      PL3_SLOT(WalkHandlers.drawWalkedEntity), PL3_SLOT(WalkHandlers.addEntityToInsertion),
      PL3_SLOT(WalkHandlers.changeWalkedLayer), PL3_SLOT(WalkHandlers.deleteWalkedEntity),
      PL3_SLOT(WalkHandlers.resolveItemSizes), PL3_SLOT(WalkHandlers.measureClosestEntity),
      PL3_SLOT(WalkHandlers.addAttachedWiresToSelection), PL3_SLOT(WalkHandlers.collectRubberbandEntity),
      PL3_SLOT(WalkHandlers.walkContainerEntity), PL3_SLOT(WalkHandlers.drawPl2Symbol),
      PL3_SLOT(WalkHandlers.symbolInstanceInfo), PL3_SLOT(WalkHandlers.padStackInfo),
      PL3_SLOT(WalkHandlers.padStackLayer), PL3_SLOT(WalkHandlers.padStackInstanceInfo),
      PL3_SLOT(WalkHandlers.isLocatorShown), PL3_SLOT(WalkHandlers.offsetEntity),
      PL3_SLOT(WalkHandlers.freeWindowBlockList), PL3_SLOT(WalkHandlers.snapXY),
      // The tools' handlers of the editing engine.
      PL3_SLOT(PinPlacement.ghost), PL3_SLOT(PinPlacement.move), PL3_SLOT(PinPlacement.accept),
      PL3_SLOT(MacroBlockPaste.ghost), PL3_SLOT(MacroBlockPaste.mouseMove), PL3_SLOT(MacroBlockPaste.place),
      PL3_SLOT(MacroBlockPaste.cancel), PL3_SLOT(MacroBlockPaste.rotate),
      PL3_SLOT(NetEditTool.ghost), PL3_SLOT(NetEditTool.mouseMove), PL3_SLOT(NetEditTool.accept),
      PL3_SLOT(NetEditTool.begin),
      // The frame's handlers of the schematic and the library export.
      PL3_SLOT(SchematicHandlers.editorCommand), PL3_SLOT(SchematicHandlers.generateNetlist),
      PL3_SLOT(SchematicHandlers.drawExtraItems), PL3_SLOT(SchematicHandlers.showNetAtCursor),
      PL3_SLOT(SchematicHandlers.netNameAtPoint), PL3_SLOT(SchematicHandlers.pinSwapAtClick),
      PL3_SLOT(SchematicHandlers.modifyPreRoutes), PL3_SLOT(SchematicHandlers.locatorNetName),
      PL3_SLOT(LibraryExportHandlers.editorCommand), PL3_SLOT(LibraryExportHandlers.exportAllSymbols),
      // The choosers of library items.
      PL3_SLOT(ChoosePadStackItem), PL3_SLOT(ChoosePadMatrixItem), PL3_SLOT(GraphicNetNameChooser),
      PL3_SLOT(PackageDefinitionChooser), PL3_SLOT(SymbolDefinitionChooser),
      // The info boxes' pass of the box walk.
      PL3_SLOT(BoxWalkInfoBoxPass),
  };
}

TEST(ProgramWiring, EveryTableTheProgramReadsIsFilledAtStart) {
  EXPECT_TRUE(pl3test::RunProgramWith([](HWND) {
    for (const Slot& slot : ProgramSlots()) EXPECT_TRUE(slot.set) << slot.name << " is left empty";
    // Action 6 (extend a box) is walked by the nearest-pad search alone,
    // which puts its own handler and box test in for that one walk; every
    // other walk lets the raster clip what lies outside its box.
    EXPECT_EQ(WalkHandlers.extendBoxByEntity, nullptr);
    EXPECT_EQ(WalkHandlers.testBoundingBox, nullptr);
    EXPECT_EQ(AutocutClipper, nullptr) << "the clipper itself";
  }));
}

// The configuration's default item class (record 10311) left at 255 becomes
// 6 once an item is made, and is saved so.
TEST(ProgramWiring, ANewItemSetsTheUnsetItemClassOfTheConfiguration) {
  ASSERT_TRUE(pl3test::StartOnce());
  // A run that leaves the class unset: the exit saves it.
  EXPECT_TRUE(pl3test::RunProgramWith([](HWND) { DefaultItemClass = 255; }));
  std::uint32_t read = 0, afterItem = 0;
  EXPECT_TRUE(pl3test::RunProgramWith([&read, &afterItem](HWND) {
    read = DefaultItemClass;
    InitialiseEntityRecord(NewEntityRecord().get(), 1, nullptr, 1);
    afterItem = DefaultItemClass;
  }));
  EXPECT_EQ(read, 255u) << "the configuration kept the class";
  EXPECT_EQ(afterItem, 6u);
  std::uint32_t next = 0;
  EXPECT_TRUE(pl3test::RunProgramWith([&next](HWND) { next = DefaultItemClass; }));
  EXPECT_EQ(next, 6u) << "the changed class was saved with the configuration";
}

}  // namespace
