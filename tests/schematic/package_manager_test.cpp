// The package manager (dialog 1040) driven as a user would, the report of
// unused instances, and "Update Package" with its dialog 1375: refusals,
// which instances are re-pointed and which attributes follow.
#include "schematic/package_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/start_values.h"
#include "edit/undo_history.h"
#include "edit/undo_replay_handlers.h"
#include "net_fixture.h"
#include "platform/controls.h"
#include "schematic/package_manager_seams.h"
#include "schematic/package_menu.h"
#include "schematic/package_update.h"
#include "schematic/package_values.h"
#include "schematic/pin_swap_seams.h"
#include "schematic/schematic_net_commands.h"
#include "store/document_filing.h"
#include "store/document_titles.h"
#include "tests/schematic/package_assign_fixture.h"
#include "ui/cell_box.h"

// The pin-swap dialog, recorded: the designator of each instance it was opened on.
std::vector<std::string>& SwapDialogCalls() {
  // One list serves the whole run, so entries outlive a test; the fixture's SetUp clears it.
  static std::vector<std::string> calls;
  return calls;
}
// Takes the dialog's place for this test program: nothing opens, and the caller sees IDOK at once.
// An instance without a designator is still recorded, as an empty string, so no call goes
// unnoticed.
int ShowSwapPinsDialog(HWND, const Tower* instance) {
  const char* designator = GetAttributeValue(instance, LocatorKind_DesignatorName);
  SwapDialogCalls().push_back(designator ? designator : "");
  return IDOK;
}

namespace {

using packagetest::AddAttribute;
using packagetest::AddPackage;
using packagetest::DualInverterPins;
using packagetest::PinSpec;

// One row of the grid as the user sees it.
using Row = std::vector<std::string>;
// The designator and the value of each placed symbol.
using Gates = std::vector<std::pair<std::string, std::string>>;

std::vector<Row> GridRows(HWND dialog) {
  // The dialog must still be open, because the texts are read from its grid control. Tests
  // therefore call this inside the dialog hook and keep the copied rows for checks afterwards.
  HWND grid = GetDlgItem(dialog, kPackageGrid);
  std::vector<Row> rows;
  // The size packs two numbers in one value, with the row count in the upper 16 bits. Cell reads
  // take the column before the row.
  const int count = static_cast<int>(CellBoxGetSize(grid) >> 16);
  for (int row = 0; row < count; ++row) {
    Row r;
    for (int column = 0; column < 4; ++column) r.push_back(CellBoxGetCellText(grid, column, row));
    rows.push_back(r);
  }
  return rows;
}

// The designators of the instances under the schematic, oldest first.
std::vector<std::string> Designators(const Tower* schematic) {
  std::vector<std::string> out;
  ForEachChildRecord(schematic, Type_PackageInstance, [&](const Tower* instance) {
    const char* d = GetAttributeValue(instance, LocatorKind_DesignatorName);
    // The walk meets the newest child first, so inserting at the front turns the list round: U1
    // made before U2 comes out as U1, U2.
    out.insert(out.begin(), d ? d : "");
  });
  return out;
}

// Reads the definitions in the same turned order as Designators. A definition without a "NAME"
// gives an empty string rather than being skipped, so a leftover copy still shows up in a
// comparison.
std::vector<std::string> PackageNames(const Tower* schematic) {
  std::vector<std::string> out;
  ForEachChildRecord(schematic, Type_PackageDefinition, [&](const Tower* package) {
    const char* n = GetUserAttributeValue(package, "NAME");
    out.insert(out.begin(), n ? n : "");
  });
  return out;
}

std::string Value(const Tower* item, const char* name) {
  const char* v = GetUserAttributeValue(item, name);
  return v ? v : "<none>";
}

// The package item choosers: one hands back a package of the schematic as
// the chosen item, one counts its calls and chooses nothing.
const Tower* gChosen = nullptr;
// Set gChosen before the update runs. The choice carries a duplicate tower, since the one in
// gChosen stays in the fixture's held list and is released there.
StoreItemChoice* ChooseHeldPackage(HWND, const char*, int, const Tower*) {
  auto* c = new StoreItemChoice;
  c->document = DuplicateTower(gChosen);
  return c;
}
int gChooserCalls = 0;
// A null result stands for a chooser closed without a choice, so an update that reaches it ends
// without a replacement.
StoreItemChoice* CountChooserCalls(HWND, const char*, int, const Tower*) {
  ++gChooserCalls;
  return nullptr;
}

using packagetest::LibraryPackage;

// Fixture for the manager and update tests. Package and OldDual fill the schematic, a dialog hook
// plays the user, and the readers GateValues, Definition and InstanceNamed look at the records
// afterwards. Towers obtained on the way go into held_, so test bodies can use them freely; Afresh
// gives each round of a table-driven test a new schematic.
class PackageManager : public packagetest::PackagingFixture {
 protected:
  void SetUp() override {
    PackagingFixture::SetUp();
    RegisterCellBoxClass(nullptr);
    // The log and the list of swap calls are shared by all tests of the program, so entries of an
    // earlier test would spoil the counts.
    nettest::Logged().clear();
    SwapDialogCalls().clear();
    // The chooser is a global function pointer that some tests replace; TearDown puts this value
    // back so that the replacement does not leak into the next test.
    savedChooser_ = PackageDefinitionChooser;
  }
  void TearDown() override {
    PackageDefinitionChooser = savedChooser_;
    // Held towers refer to entities in the schematic, so they are let go before the base fixture
    // takes its own state down.
    ReleaseHeld();
    PackagingFixture::TearDown();
  }
  // Takes over the release of the tower and returns the same pointer for use. A held tower must
  // not be released by the test as well, and it is valid only until ReleaseHeld runs.
  Tower* Hold(Tower* t) {
    held_.push_back(t);
    return t;
  }
  void ReleaseHeld() {
    // The reference matters: ReleaseTower receives the address of the stored entry, not of a loop
    // copy.
    for (Tower*& t : held_) ReleaseTower(&t);
    held_.clear();
  }
  // A new empty schematic in place of the test's.
  void Afresh() {
    // The held towers go first, then the schematic entity, then the fixture's own towers to it and
    // its page. Pointers a test got earlier from Package, OldDual or InstanceNamed are no longer
    // usable after this, so each round fetches its own.
    ReleaseHeld();
    DeleteEntity(schematic_);
    ReleaseTower(&schematic_);
    ReleaseTower(&page_);
    schematic_ = schematictest::NewActiveSchematic(&w_, &page_);
  }
  // A package of the schematic named `name`, with a placed symbol carrying
  // gate A of an instance per designator in `used` and an idle instance per
  // designator in `idle`.
  Tower* Package(const char* name, std::vector<const char*> used, std::vector<const char*> idle) {
    // The returned definition is held by the fixture. Instances are created in argument order,
    // used ones before idle ones, which fixes the order Designators reports.
    Tower* package = Hold(AddPackage(schematic_, name, DualInverterPins()));
    for (const char* designator : used) {
      Tower* symbol = Hold(PlaceInverter());
      Tower* instance = Hold(Instance(package, designator));
      // Only this packaging step separates a used instance from an idle one; the idle ones below
      // get no symbol at all.
      EXPECT_TRUE(UpdateSymbolDesignator(symbol, package, instance, kMergeLenient)) << designator;
    }
    for (const char* designator : idle) Hold(Instance(package, designator));
    return package;
  }
  // Looks the instance up anew on each call, so it also finds the current one after an undo or an
  // update. Every call adds a tower to the held list.
  Tower* InstanceNamed(const char* designator) { return Hold(FindPackageInstanceByName(schematic_, designator)); }

  void RunManager(std::function<void(HWND)> hook) {
    // The hook has to be in place before the manager opens, because ShowPackageManager returns
    // only when the dialog has ended. The hook must therefore cause that end, and it may capture
    // the test's locals by reference.
    pl3::SetDialogHook(kPackageManagerDialogId, [hook](HWND d) { hook(d); });
    ShowPackageManager(nullptr);
  }

  // A library file of the packages; its path in the program's form.
  std::string Library(const std::vector<LibraryPackage>& packages) { return packagetest::WritePackageLibrary(packages); }

  // Two instances U1 and U2 of "DUAL" with a "VALUE" of "old" and "TOL" of
  // "5%"; the old definition.
  Tower* OldDual() {
    Tower* package = Package("DUAL", {"U1", "U2"}, {});
    for (const char* name : {"VALUE", "TOL"}) {
      // The first letter picks the value: "VALUE" gets "old" and "TOL" gets "5%". Both go on the
      // definition; of the two, just "VALUE" is copied to the instances below. There is no "MPN"
      // here, so a replacement with one brings something new.
      Tower* a = SetUserAttribute(package, name, name[0] == 'V' ? "old" : "5%");
      ReleaseTower(&a);
    }
    for (const char* d : {"U1", "U2"}) {
      Tower* a = SetUserAttribute(InstanceNamed(d), "VALUE", "old");
      ReleaseTower(&a);
      // Runs after the instance has its value, so that the placed symbols start out holding "old"
      // too and a later change can be seen on them.
      SymbolsTakePackageValues(InstanceNamed(d), {}, FollowMode::Unrecorded);  // as the packager leaves them
    }
    return package;
  }
  // The "VALUE" each placed symbol of the page holds of its own, by the
  // designator of its instance, its gates in the page's order.
  Gates GateValues() {
    Gates values;
    ForEachChildRecord(page_, Type_PlacedSchematicSymbol, [&](const Tower* symbol) {
      // The lookup returns a tower that is released in this same step. The designator text is
      // copied into the pair first, as it belongs to the instance's record. A symbol without an
      // instance appears as "-".
      Tower* instance = FindSymbolPackageInstance(symbol, schematic_);
      const char* designator = instance ? GetAttributeValue(instance, LocatorKind_DesignatorName) : nullptr;
      values.emplace_back(designator ? designator : "-", Value(symbol, "VALUE"));
      ReleaseTower(&instance);
    });
    // Sorting pairs orders them by designator text and then by value, so the expected lists do not
    // depend on the order of the page walk.
    std::sort(values.begin(), values.end());
    return values;
  }
  std::string Definition(const char* designator) {
    Tower* package = GetPackageDefinition(InstanceNamed(designator));
    // The suffix tells apart two definitions of the same name: "DUAL2" is a copy without an "MPN",
    // "DUAL2+MPN" one that has it.
    const std::string name = Value(package, "NAME") + (package && GetUserAttributeValue(package, "MPN") ? "+MPN" : "");
    ReleaseTower(&package);
    return name;
  }

  // Towers to be released by ReleaseHeld, in TearDown or in Afresh.
  std::vector<Tower*> held_;
  PackageDefinitionChooserFn savedChooser_ = nullptr;
};

// ---- Packaging --------------------------------------------------------------------------

// A second gate packaged into an instance whose value differs from its own:
// answered Yes the instance takes the new gate's value and the gate already
// packaged follows; answered No the new gate takes the instance's. Either
// way every gate holds of its own the value it draws.
TEST_F(PackageManager, PackagingASecondGateLeavesBothHoldingTheInstancesValue) {
  struct Case {
    int answer;
    const char* value;
  };
  for (const Case& c : {Case{IDYES, "74HC14"}, Case{IDNO, "74HC04"}}) {
    Tower* package = Package("DUAL", {"U1"}, {});
    Tower* instance = InstanceNamed("U1");
    // The instance's value is set and passed on to its first gate before the second gate arrives,
    // so both sides of the conflict are known: 74HC04 in the instance, 74HC14 in the new gate.
    Hold(SetUserAttribute(instance, "VALUE", "74HC04"));
    SymbolsTakePackageValues(instance, {}, FollowMode::Unrecorded);
    ASSERT_EQ(GateValues(), (Gates{{"U1", "74HC04"}}));
    Tower* second = Hold(PlaceInverter());
    Hold(SetUserAttribute(second, "VALUE", "74HC14"));
    // The answer is queued ahead of the call because the question comes up inside
    // UpdateSymbolDesignator.
    pl3::PushButtonAnswer(c.answer);
    ASSERT_TRUE(UpdateSymbolDesignator(second, package, instance, 0)) << c.answer;
    EXPECT_EQ(Value(InstanceNamed("U1"), "VALUE"), c.value) << c.answer;
    // Both gates are compared, not just the new one. With Yes, the first gate has to change from
    // 74HC04 to 74HC14; with No, the second one has to give up its 74HC14.
    EXPECT_EQ(GateValues(), (Gates{{"U1", c.value}, {"U1", c.value}})) << c.answer;
    // Without a new schematic the next round would add a second "U1", and the lookup by name could
    // return the wrong one.
    Afresh();
  }
}

// ---- Unused instances --------------------------------------------------------------------

TEST_F(PackageManager, AnInstanceWithoutAGateInUseIsReportedOnce) {
  // U1 has only gate A in use and its other gate free, yet it counts as used: one gate is enough.
  // U2 has none, so it alone is counted and logged.
  Package("DUAL", {"U1"}, {"U2"});
  EXPECT_EQ(ReportUnusedPackages(schematic_), 1u);
  ASSERT_EQ(nettest::Logged().size(), 1u);
  EXPECT_EQ(nettest::Logged()[0].text, "Package \"U2\" is unused.");
  EXPECT_EQ(nettest::Logged()[0].kind, 5u);
}

// ---- The grid ------------------------------------------------------------------------------

TEST_F(PackageManager, RowsShowEachInstanceInDesignatorOrder) {
  // The designators are chosen to show that numbers count as numbers: U2 comes before U10, where a
  // plain text sort would put U10 first. R1 is created last and still has to come first.
  Package("DUAL", {"U10"}, {"U2"});
  Tower* nameless = Hold(InsertEmptyEntity(schematic_, Type_PackageDefinition));
  // A single pin on gate "A" gives the nameless definition exactly one gate, which is the "1" in
  // R1's row.
  Tower* pin = InsertEmptyEntity(nameless, Type_PackagePin);
  AddAttribute(pin, LocatorKind_GateName, "A");
  ReleaseTower(&pin);
  Hold(Instance(nameless, "R1"));
  Tower* value = SetUserAttribute(InstanceNamed("U2"), "VALUE", "74HC04");
  ReleaseTower(&value);
  std::vector<Row> shown;
  RunManager([&](HWND d) {
    shown = GridRows(d);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(shown, (std::vector<Row>{{"R1", "??NAME??", "1", ""},
                                     {"U2", "DUAL", "2", "74HC04"},
                                     {"U10", "DUAL", "1", ""}}));
}

TEST_F(PackageManager, OkWritesTheEditedValuesAndCancelDoesNot) {
  Package("DUAL", {"U1"}, {"U2"});
  // Cancel goes first because both rounds share one schematic; after an OK the stored "10k" would
  // hide whether Cancel had written anything.
  for (const int button : {IDCANCEL, IDOK}) {
    RunManager([&](HWND d) {
      // Column 3 is the value, and row 1 is U2, as the rows follow the designators.
      CellBoxSetCellText(GetDlgItem(d, kPackageGrid), 3, 1, "10k");
      pl3::ClickDialogButton(d, button);
    });
    EXPECT_EQ(Value(InstanceNamed("U2"), "VALUE"), button == IDOK ? "10k" : "<none>");
    EXPECT_EQ(Value(InstanceNamed("U1"), "VALUE"), "<none>") << "an unchanged row writes nothing";
  }
}

// A value typed into the value column reaches the symbols of its instance,
// which then hold what they draw (F7 shows and hands back their own), as one
// undo step of the shown page: Undo gives symbols and instance their old
// value, Redo the new one; the other instance's symbol is left alone.
TEST_F(PackageManager, TheValueColumnReachesTheSymbolsAsOneUndoStep) {
  // The step holds one entry, for the symbol, yet the instance's value must go back and forth with
  // it. This hook is what the replay calls for a replaced item, so it has to be set before Undo
  // and Redo run.
  UndoReplayHooks.itemReplaced = &PackagedSymbolReplaced;
  Package("DUAL", {"U1", "U2"}, {});
  // A fresh step number keeps the dialog's edit apart from whatever was done while the schematic
  // was being built.
  w_.UndoStep = NewUndoStepNumber();
  RunManager([&](HWND d) {
    CellBoxSetCellText(GetDlgItem(d, kPackageGrid), 3, 1, "4k7");
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(Value(InstanceNamed("U2"), "VALUE"), "4k7");
  EXPECT_EQ(GateValues(), (Gates{{"U1", "<none>"}, {"U2", "4k7"}}));
  EXPECT_EQ(CountUndoStepEntries(0), 1u) << "U2's symbol, recorded";
  UndoLastStep();
  EXPECT_EQ(GateValues(), (Gates{{"U1", "<none>"}, {"U2", "<none>"}}));
  EXPECT_EQ(Value(InstanceNamed("U2"), "VALUE"), "<none>");
  RedoNextStep();
  EXPECT_EQ(GateValues(), (Gates{{"U1", "<none>"}, {"U2", "4k7"}}));
  EXPECT_EQ(Value(InstanceNamed("U2"), "VALUE"), "4k7");
  // The hook is global and has to be cleared for the tests that follow. The checks above are all
  // EXPECT, which do not leave the function, so this line is reached even when one fails.
  UndoReplayHooks.itemReplaced = nullptr;
}

TEST_F(PackageManager, RemoveUnusedDeletesIdleInstancesAndTheDefinitionsLeftOver) {
  Package("DUAL", {"U1"}, {"U2"});
  // QUAD has nothing but an idle instance. Once U3 is removed no instance refers to QUAD, so its
  // definition must go too, while DUAL stays because U1 still uses it.
  Package("QUAD", {}, {"U3"});
  std::vector<Row> after;
  pl3::PushButtonAnswer(IDYES);
  RunManager([&](HWND d) {
    pl3::ClickDialogButton(d, kRemoveUnusedPackagesButton);
    // Read between the two clicks to show that the grid is refilled at once and not only when the
    // dialog is opened again.
    after = GridRows(d);
    pl3::ClickDialogButton(d, IDOK);
  });
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Are you sure you want to remove all unused packages?");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Pelmora3");
  EXPECT_EQ(after, (std::vector<Row>{{"U1", "DUAL", "1", ""}}));
  EXPECT_EQ(Designators(schematic_), (std::vector<std::string>{"U1"}));
  EXPECT_EQ(PackageNames(schematic_), (std::vector<std::string>{"DUAL"}));
}

TEST_F(PackageManager, RemoveUnusedAnsweredNoChangesNothing) {
  Package("DUAL", {"U1"}, {"U2"});
  // With No both the idle instance and its row must survive; the OK that follows must not carry
  // out the removal either.
  pl3::PushButtonAnswer(IDNO);
  RunManager([&](HWND d) {
    pl3::ClickDialogButton(d, kRemoveUnusedPackagesButton);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(Designators(schematic_), (std::vector<std::string>{"U1", "U2"}));
}

TEST_F(PackageManager, RemoveUnusedKeepsAnInstanceAGatelessSymbolLinksTo) {
  // Neither pin names a gate, so the instance cannot be recognised as used through gates. The
  // symbol's link record is the only sign of use.
  Tower* package = Hold(AddPackage(schematic_, "RES", {{"", nullptr, "1"}, {"", nullptr, "2"}}));
  Tower* instance = Hold(Instance(package, "R1"));
  Tower* symbol = Hold(PlaceInverter());
  // The link is written by hand, as a reference to the instance's node, instead of packaging the
  // symbol through UpdateSymbolDesignator as Package does.
  const SymbolPackageRefRecord link{NodeRefOf(TowerEntity(instance))};
  Tower* l = InsertEntity(symbol, sizeof link, Type_SymbolPackageRef, &link);
  ReleaseTower(&l);
  pl3::PushButtonAnswer(IDYES);
  RunManager([&](HWND d) {
    pl3::ClickDialogButton(d, kRemoveUnusedPackagesButton);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(Designators(schematic_), (std::vector<std::string>{"R1"}));
}

TEST_F(PackageManager, RemoveUnusedWithoutRowsBeepsAndAsksNothing) {
  // Compared as a difference, because the beep counter may already have risen in earlier tests.
  const int beeps = pl3::BeepCount();
  RunManager([&](HWND d) {
    pl3::ClickDialogButton(d, kRemoveUnusedPackagesButton);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(pl3::LastBeepType(), MB_ICONEXCLAMATION);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(PackageManager, LoadingAttributesShowsImportedOkAndEndsTheDialog) {
  Package("DUAL", {"U1"}, {});
  const std::string path = testing::TempDir() + "manager_attributes.txt";
  // The stream is a temporary and closes at the end of this statement, so the whole file is on
  // disk before the dialog reads it. Tabs separate the columns, and the first line names them.
  std::ofstream(path) << "Designator\tVALUE\nU1\t47n\n";
  pl3::PushPathAnswer(path);
  // Starts as true so that the test also fails if the hook never runs.
  bool stillOpen = true;
  RunManager([&](HWND d) {
    pl3::ClickDialogButton(d, kLoadPackageAttributesButton);
    // No OK or Cancel is clicked in this hook: the load itself has to end the dialog. IsWindow is
    // asked first because the handle may already be gone.
    stillOpen = IsWindow(d) && IsWindowVisible(d);
  });
  ASSERT_EQ(pl3::ResponderRecords().size(), 2u);
  EXPECT_EQ(pl3::ResponderRecords()[1].text, "Imported Ok.");
  EXPECT_EQ(pl3::ResponderRecords()[1].caption, "Pelmora3");
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(Value(InstanceNamed("U1"), "VALUE"), "47n");
  std::remove(path.c_str());
}

TEST_F(PackageManager, PinSwapOpensOnTheCurrentRowOnly) {
  Package("DUAL", {"U1"}, {"U2"});
  RunManager([&](HWND d) {
    // The first click comes before a cell is made current and must open nothing. The second, with
    // row 1 current, must open on U2, so exactly one call is recorded.
    pl3::ClickDialogButton(d, kMultiplePinSwapButton);
    CellBoxSetCurrentCell(GetDlgItem(d, kPackageGrid), 0, 1);
    pl3::ClickDialogButton(d, kMultiplePinSwapButton);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(SwapDialogCalls(), (std::vector<std::string>{"U2"}));
}

TEST_F(PackageManager, AReferenceToNothingShowsARowAndNoCrash) {
  Tower* instance = Hold(InsertEmptyEntity(schematic_, Type_PackageInstance));
  AddAttribute(instance, LocatorKind_DesignatorName, "U9");
  // The number refers to no entity in this schematic, so looking up the definition finds nothing.
  const PackageDefinitionRefRecord dangling{0x7ffffff0u};
  Tower* r = InsertEntity(instance, sizeof dangling, Type_PackageDefinitionRef, &dangling);
  ReleaseTower(&r);
  std::vector<Row> shown;
  pl3::PushButtonAnswer(IDYES);
  RunManager([&](HWND d) {
    shown = GridRows(d);
    pl3::ClickDialogButton(d, kRemoveUnusedPackagesButton);
    pl3::ClickDialogButton(d, IDOK);
  });
  // Without a definition the row falls back to the placeholder name and to 0 free gates. No gate
  // is in use, so the removal then treats the instance as unused and deletes it.
  EXPECT_EQ(shown, (std::vector<Row>{{"U9", "??NAME??", "0", ""}}));
  EXPECT_TRUE(Designators(schematic_).empty());
}

// ---- Update Package ---------------------------------------------------------------------

// Pin-incompatible replacements: one pin more, pins without a number (11007
// without kind 1), another gate on one pin.
TEST_F(PackageManager, AnIncompatibleReplacementIsRefusedAndItsCopyRemoved) {
  std::vector<PinSpec> more = DualInverterPins();
  // One pin is added to an otherwise equal list, so a check that merely looked for the old pins in
  // the new definition would wrongly accept it.
  more.push_back({"EN", "A", "5"});
  std::vector<PinSpec> unnumbered = DualInverterPins();
  for (PinSpec& p : unnumbered) p.number = nullptr;
  std::vector<PinSpec> regated = DualInverterPins();
  // Just one pin changes its gate; the pin count and the numbers stay equal, so the gate has to be
  // compared as well.
  regated[3].gate = "C";
  const std::vector<std::pair<const char*, std::vector<PinSpec>>> cases = {
      {"one pin more", more}, {"no pin numbers", unnumbered}, {"another gate", regated}};
  for (const auto& [what, pins] : cases) {
    Tower* old = OldDual();
    const std::string library = Library({{"DUAL2", pins, {}}});
    bool shown = false;
    // The dialog is expected to stay closed. Should it open, the hook ends it with OK and leaves a
    // mark, so the test fails instead of waiting for input.
    pl3::SetDialogHook(kUpdatePackageDialogId, [&](HWND d) {
      shown = true;
      pl3::ClickDialogButton(d, IDOK);
    });
    EXPECT_EQ(UpdatePackageInstances(schematic_, old, "U1", library.c_str(), "\\DUAL2?package"), 0) << what;
    EXPECT_FALSE(shown) << what;
    ASSERT_FALSE(pl3::ResponderRecords().empty()) << what;
    // The last record is checked because messages from earlier rounds may still be in the list.
    EXPECT_EQ(pl3::ResponderRecords().back().text, kUpdateOtherPinsText) << what;
    EXPECT_EQ(PackageNames(schematic_), (std::vector<std::string>{"DUAL"})) << what;
    EXPECT_EQ(Definition("U1"), "DUAL") << what;
    Afresh();
  }
}

TEST_F(PackageManager, AnIncompleteReplacementIsRefused) {
  Tower* old = OldDual();
  // The last argument makes this definition the incomplete one; its pins equal the old ones, so
  // the refusal cannot come from the pin comparison.
  Tower* incomplete = Hold(AddPackage(schematic_, "HALF", DualInverterPins(), false));
  gChosen = incomplete;
  PackageDefinitionChooser = &ChooseHeldPackage;
  // With neither a library nor an item path the replacement comes from the chooser, which hands
  // back the HALF package.
  EXPECT_EQ(UpdatePackageInstances(schematic_, old, "U1", nullptr, nullptr), 0);
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords().back().text, kUpdateIncompleteText);
  EXPECT_EQ(PackageNames(schematic_), (std::vector<std::string>{"DUAL"})) << "the chosen copy was removed";
  EXPECT_EQ(Definition("U1"), "DUAL");
}

// Which instances the three choices re-point, and the attributes that
// follow: "VALUE" only when ticked, "MPN" (new only) always.
TEST_F(PackageManager, TheChoiceOfComponentsAndAttributesDecidesWhatChanges) {
  struct Case {
    int radio;
    bool untickAttributes;
    bool toggleU2;  // a double click on U2 in the component list
    std::vector<std::string> definitions;  // of U1 and U2 afterwards
    std::string valueOfU1;
  };
  const std::vector<Case> cases = {
      {kUpdateThisComponentOnly, false, false, {"DUAL2+MPN", "DUAL"}, "new"},
      {kUpdateThisComponentOnly, true, false, {"DUAL2+MPN", "DUAL"}, "old"},
      {kUpdateAllComponents, false, false, {"DUAL2+MPN", "DUAL2+MPN"}, "new"},
      {kUpdateMultipleComponents, false, true, {"DUAL2+MPN", "DUAL"}, "new"},
  };
  const std::string library = Library({{"DUAL2", DualInverterPins(), {{"VALUE", "new"}, {"TOL", "1%"}, {"MPN", "SN74"}}}});
  for (const Case& c : cases) {
    Tower* old = OldDual();
    pl3::SetDialogHook(kUpdatePackageDialogId, [&](HWND d) {
      // The component list is usable only while the multiple choice is selected, so it must be
      // disabled before a radio button is set.
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kUpdateComponentList)));
      pl3::SetDialogCheck(d, c.radio, true);
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, kUpdateComponentList)) != 0, c.radio == kUpdateMultipleComponents);
      // Index 1 is U2. The list starts with the components ticked, so one double click takes U2
      // out: U1 moves to DUAL2 without being touched and U2 stays on DUAL.
      if (c.toggleU2) pl3::DoubleClickDialogListItem(d, kUpdateComponentList, 1);
      // Unticks the first three rows. "VALUE" then stays "old" in U1, while "MPN" must still
      // arrive, as the old definition does not have it.
      if (c.untickAttributes)
        for (int i = 0; i < 3; ++i) pl3::DoubleClickDialogListItem(d, kUpdateAttributeList, i);
      pl3::ClickDialogButton(d, IDOK);
    });
    EXPECT_EQ(UpdatePackageInstances(schematic_, old, "U1", library.c_str(), "\\DUAL2?package"), 1);
    EXPECT_EQ((std::vector<std::string>{Definition("U1"), Definition("U2")}), c.definitions) << c.radio;
    EXPECT_EQ(Value(InstanceNamed("U1"), "VALUE"), c.valueOfU1) << c.radio;
    EXPECT_EQ(Value(InstanceNamed("U1"), "MPN"), "SN74") << c.radio;
    // "MPN" follows the re-pointing: an instance left on DUAL must not receive it.
    EXPECT_EQ(Value(InstanceNamed("U2"), "MPN"), c.definitions[1] == "DUAL" ? "<none>" : "SN74") << c.radio;
    const std::string valueOfU2 = Value(InstanceNamed("U2"), "VALUE");
    EXPECT_EQ(GateValues(), (Gates{{"U1", c.valueOfU1}, {"U2", valueOfU2}}))
        << c.radio << ": each symbol holds the value its instance gives it";
    Afresh();
  }
}

// A library holding "DUAL2" with an identity, at a path of its own that a
// second writing replaces: the item as the library has it at each moment.
std::string WriteIdentifiedDual(const std::string& file, const char* mpn) {
  NetfsTreeNode tree = filingtest::StandardTree();
  // The package is built under a scratch entity of its own, so that writing the library leaves the
  // test's schematic alone.
  Tower* scratch = towertest::NewTopLevelEntity(790);
  Tower* package = AddPackage(scratch, "DUAL2", DualInverterPins());
  // Both writings of the file carry the same identity, so the changed item still counts as the one
  // the schematic already holds. That is the case the update has to see through.
  const std::uint8_t identity[kIdInfoBytes] = {7, 7, 7};
  Tower* id = InsertEntity(package, kIdInfoBytes, kRecordIdInfo, identity);
  ReleaseTower(&id);
  if (mpn) {
    Tower* a = SetUserAttribute(package, "MPN", mpn);
    ReleaseTower(&a);
  }
  // The records are turned into a stream while the package still exists; after that the tower is
  // released and the scratch entity deleted.
  filingtest::PutStream(tree, "\\DUAL2?package\\data", WriteRecordStream(TowerEntity(package)));
  ReleaseTower(&package);
  DeleteEntity(scratch);
  ReleaseTower(&scratch);
  // Gives the path the form the program uses: "/tmp/a/parts.p3l" becomes "C:\tmp\a\parts.p3l".
  std::string path = "C:" + filingtest::WriteTree(file, tree);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// The library's package changed after the schematic took it in: the update
// from its origin brings the change in, though the schematic's copy of the
// item is found first.
TEST_F(PackageManager, AnUpdateFromTheLibraryBringsInWhatChangedThereSince) {
  Tower* old = OldDual();
  const std::string file = pl3test::MakeTempDir("changed") + "/parts.p3l";
  const std::string library = WriteIdentifiedDual(file, nullptr);
  pl3::SetDialogHook(kUpdatePackageDialogId, [](HWND d) {
    pl3::ClickDialogButton(d, kUpdateAllComponents);
    pl3::ClickDialogButton(d, IDOK);
  });
  // The first update puts the item without an "MPN" into the schematic. An ASSERT is used because
  // the rest makes sense only from that state.
  ASSERT_EQ(UpdatePackageInstances(schematic_, old, "U1", library.c_str(), "\\DUAL2?package"), 1);
  ASSERT_EQ(Definition("U1"), "DUAL2");
  // The DUAL2 copy now in use is the old definition for the second update, since DUAL has already
  // been replaced.
  Tower* taken = Hold(GetPackageDefinition(InstanceNamed("U1")));
  // Overwrites the same file, now with an "MPN", so the library path from the first writing
  // remains valid.
  WriteIdentifiedDual(file, "SN74");
  EXPECT_EQ(UpdatePackageInstances(schematic_, taken, "U1", library.c_str(), "\\DUAL2?package"), 1);
  EXPECT_EQ(Definition("U1"), "DUAL2+MPN");
  EXPECT_EQ(Definition("U2"), "DUAL2+MPN");
  EXPECT_EQ(PackageNames(schematic_), (std::vector<std::string>{"DUAL2"}))
      << "each replaced copy is gone: DUAL, which the first update left unused, and the first DUAL2";
}

TEST_F(PackageManager, CancellingTheUpdateLeavesNoLoadedCopy) {
  Tower* old = OldDual();
  const std::string library = Library({{"DUAL2", DualInverterPins(), {}}});
  // By the time the dialog opens the item has already been loaded into the schematic, so Cancel
  // has to take that copy out again as well as leave U1 and U2 as they were.
  pl3::SetDialogHook(kUpdatePackageDialogId, [](HWND d) { pl3::ClickDialogButton(d, IDCANCEL); });
  EXPECT_EQ(UpdatePackageInstances(schematic_, old, "U1", library.c_str(), "\\DUAL2?package"), 0);
  EXPECT_EQ(PackageNames(schematic_), (std::vector<std::string>{"DUAL"}));
  EXPECT_EQ(Definition("U1"), "DUAL");
}

TEST_F(PackageManager, NewAttributesAreFlaggedWhenTheOldDefinitionLacksThem) {
  Tower* old = Hold(AddPackage(schematic_, "A", DualInverterPins()));
  Tower* replacement = Hold(AddPackage(schematic_, "B", DualInverterPins()));
  for (const char* name : {"MPN", "VALUE"}) {
    Tower* a = SetUserAttribute(replacement, name, "x");
    ReleaseTower(&a);
  }
  // Both definitions have "VALUE", but with different contents, "y" and "x". The flag stays 0: it
  // says whether the attribute is missing in the old definition, not whether it differs.
  Tower* a = SetUserAttribute(old, "VALUE", "y");
  ReleaseTower(&a);
  std::vector<std::string> flagged;
  for (const PackageUpdateAttribute& e : ListNewPackageAttributes(old, replacement))
    flagged.push_back(e.name + "=" + std::to_string(e.flag));
  // The order of the list is not under test, so it is sorted before comparing.
  std::sort(flagged.begin(), flagged.end());
  EXPECT_EQ(flagged, (std::vector<std::string>{"MPN=1", "NAME=0", "VALUE=0"}));
}

// From its origin: Yes loads the library's item, No asks the chooser, Cancel
// does neither.
TEST_F(PackageManager, UpdateFromOriginAsksWhereTheReplacementComesFrom) {
  // Another identity than the loaded copy's, as a library item changed since.
  const std::string library = Library({{"EDUAL", DualInverterPins(), {{"MPN", "SN74"}}}});
  PackageDefinitionChooser = &CountChooserCalls;
  for (const int answer : {IDCANCEL, IDNO, IDYES}) {
    Tower* old = OldDual();
    // The size counts the terminating zero, hence the 1 added to the length of the path.
    Tower* t = InsertEntity(old, static_cast<std::uint32_t>(library.size() + 1), kRecordLibraryName, library.c_str());
    ReleaseTower(&t);
    // Seven bytes: the backslash, five letters and the terminating zero.
    t = InsertEntity(old, 7, kRecordItemPath, "\\EDUAL");
    ReleaseTower(&t);
    // Either placed symbol will do, as U1 and U2 both use the old definition. Each tower is moved
    // onto its first matching child before use, and the update is given the symbol's link rather
    // than the instance.
    Tower* symbol = Hold(GetChildTower(page_, Type_PlacedSchematicSymbol));
    FindNextEntity(symbol);
    Tower* link = Hold(GetChildTower(symbol, Type_SymbolPackageRef));
    FindNextEntity(link);
    gChooserCalls = 0;
    // The question is looked for at index 0, so the records of the previous round have to go
    // first.
    pl3::ClearResponderRecords();
    pl3::PushButtonAnswer(answer);
    pl3::SetDialogHook(kUpdatePackageDialogId, [](HWND d) { pl3::ClickDialogButton(d, IDOK); });
    const int done = UpdatePackageFromOrigin(schematic_, link);
    ASSERT_FALSE(pl3::ResponderRecords().empty());
    EXPECT_EQ(pl3::ResponderRecords()[0].text, "Would you like to update this package from its original location?");
    EXPECT_EQ(gChooserCalls, answer == IDNO ? 1 : 0) << answer;
    // Only Yes ends in an update. No does reach the chooser, but that returns nothing, so the
    // result is 0 just as for Cancel.
    EXPECT_EQ(done, answer == IDYES ? 1 : 0) << answer;
    Afresh();
  }
}

TEST_F(PackageManager, UpdateOfALinkToNothingDoesNothing) {
  // The schematic does hold packages and instances, so the 0 below comes from the link matching
  // none of them and not from an empty schematic.
  OldDual();
  Tower* symbol = Hold(PlaceInverter());
  const SymbolPackageRefRecord dangling{0x7ffffff0u};
  Tower* link = Hold(InsertEntity(symbol, sizeof dangling, Type_SymbolPackageRef, &dangling));
  EXPECT_EQ(UpdatePackageFromOrigin(schematic_, link), 0);
  // The link is resolved before the user is asked, so no question may appear.
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

}  // namespace
