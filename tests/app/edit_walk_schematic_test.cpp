// The edit walk on a schematic: the program linked as it is shipped opens
// the README's first schematic grown to three pages (pl3_projectgen
// walkschematic: R1, R2 and C1 wired and named, R9 a quarter turn beside a
// mirrored R10, a capacitor left unpackaged, a bus pair whose D0 and D1 are
// named on pages 1 and 2, loose ends on page 3) and sends each command that
// acts on a schematic item, by its menu item and by its key, in every way an
// item is held, each dialog and pop-up answered OK and Cancel. Each step may
// change only what the command reaches (symbols, wires, net names, package
// instances and definitions, symbol definitions); Undo gives the design back
// exactly and Redo the step again, under a caption; Cancel and Escape leave
// it as it was with nothing in hand and no box; a save and a reopen keep the
// step. The table of every step is printed; a step that finds a fault fails
// naming the command, the state and the first record that differs, unless
// the known faults below name it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/document_open.h"
#include "app/open_requests.h"
#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "schematic/package_records.h"
#include "schematic/schematic_records.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "tests/app/edit_walk_support.h"
#include "tests/app/program_start_support.h"
#include "tests/support/test_paths.h"

namespace {

using namespace editwalk;

constexpr const char* kItem = "\\Walk?schematic";
constexpr double kStep = 1828800;      // 1/20 inch, the grid the parts stand on
constexpr double kBodyHalf = 720000;   // half a resistor body's height
constexpr double kPlateFromMiddle = 360000;  // a capacitor's plates either side of its middle

World Plus(World at, double dxSteps, double dySteps) { return {at.x + dxSteps * kStep, at.y + dySteps * kStep}; }

// The pin ends the listing gives a symbol of page 1 ("-" the unpackaged one).
std::vector<World> PinEnds(const Snapshot& lines, const std::string& designator) {
  std::vector<World> ends;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string word, name, number;
    double x = 0, y = 0;
    if (in >> word >> name >> number >> x >> y && word == "pin" && name == designator) ends.push_back({x, y});
  }
  return ends;
}

// A symbol of page 1: touched on its body (a resistor's long side, a
// capacitor's first plate, found from its pin ends whatever its turn or
// mirror), beside it at a point given in steps from its middle, banded by a
// box round its pins, and owning its lines and records, its package
// instance's and, when `wired`, those of the wires and net names that follow
// it.
Target Symbol(HWND view, const Snapshot& lines, const std::string& designator, bool capacitor, World besideSteps,
              bool wired) {
  Target t;
  t.name = designator == "-" ? "unpackaged CAP" : designator;
  const std::vector<World> ends = PinEnds(lines, designator);
  if (ends.size() != 2) return t;  // no pixels: the state is not reached and says so
  const World middle{(ends[0].x + ends[1].x) / 2, (ends[0].y + ends[1].y) / 2};
  const double length = std::hypot(ends[1].x - ends[0].x, ends[1].y - ends[0].y);
  const World along{(ends[1].x - ends[0].x) / length, (ends[1].y - ends[0].y) / length};
  const World body = capacitor ? World{middle.x - along.x * kPlateFromMiddle, middle.y - along.y * kPlateFromMiddle}
                               : World{middle.x + along.y * kBodyHalf, middle.y - along.x * kBodyHalf};
  t.body = PixelOf(view, body);
  // Where its pin end meets a wire, or its designator over its body.
  t.pick = PixelOf(view, ends[1]);
  t.beside = PixelOf(view, Plus(middle, besideSteps.x, besideSteps.y));
  t.bandFrom = PixelOf(view, {std::min(ends[0].x, ends[1].x) - 0.6 * kStep, std::min(ends[0].y, ends[1].y) - 2.6 * kStep});
  t.bandTo = PixelOf(view, {std::max(ends[0].x, ends[1].x) + 0.6 * kStep, std::max(ends[0].y, ends[1].y) + 2.6 * kStep});
  const std::string d = designator + " ";
  t.owns = {"symbol " + d, "text " + d, "pin " + d, "instance " + d, "gate " + d, "package ", "definition ",
            "record " + std::to_string(Type_PlacedSchematicSymbol) + " " + d,
            "record " + std::to_string(Type_PackageInstance) + " " + d,
            "record " + std::to_string(Type_PackageDefinition) + " "};
  if (wired)
    for (const char* more : {"wire ", "label ", "labeltext "}) t.owns.push_back(more);
  if (wired)
    for (const std::uint16_t code : {Type_Wire, Type_AttributeLocator, Type_Attribute})
      t.owns.push_back("record " + std::to_string(code) + " - ");
  t.pickWord = designator == "-" ? "Symbol" : designator;
  return t;
}

// Page 1's items the walk acts on, placed as pl3_projectgen walkschematic
// writes them (in steps of 1/20 inch from the page's middle: R1 from -8 to
// -2 and R2 from 2 to 8 on row -4, C1 from -3 to 3 on row 4, R9 down from
// (12, 0), R10 from 20 back to 14 on row 0, the unpackaged capacitor from -3
// to 3 on row 9; the VIN wire from R1 to R2 on row -4, named at 0).
std::vector<Target> Targets(HWND view, const Snapshot& lines) {
  std::vector<Target> targets = {
      Symbol(view, lines, "R1", false, {-4, -1.5}, true),
      Symbol(view, lines, "C1", true, {-4, -1.5}, true),
      // Below R9's far end, clear of its texts either side.
      Symbol(view, lines, "R9", false, {0, 4.5}, false),
      // Right of R10's pin 1 end, away from R9.
      Symbol(view, lines, "R10", false, {4.5, 0}, false),
      // Right of its pin 2 end: left of it stands R3's designator.
      Symbol(view, lines, "-", true, {4.5, 0}, false),
  };
  // F4 on a packaged part takes its package: its lines then name it "-".
  Target unpackaged = targets[0];
  unpackaged.name = "R1 (unpackaged by F4)";
  for (const std::string more : {"symbol - ", "text - ", "pin - "}) unpackaged.owns.push_back(more);
  unpackaged.owns.push_back("record " + std::to_string(Type_PlacedSchematicSymbol) + " - ");
  targets.push_back(unpackaged);
  // Edit, Copy puts a copy down where the part stands: the copy is the
  // next free designator of its kind.
  Target copied = targets[2];
  copied.name = "R9 (copied as R11)";
  for (const std::string more : {"symbol R11 ", "text R11 ", "pin R11 ", "instance R11 ", "gate R11 "})
    copied.owns.push_back(more);
  for (const std::uint16_t code : {Type_PlacedSchematicSymbol, Type_PackageInstance})
    copied.owns.push_back("record " + std::to_string(code) + " R11 ");
  // The copy's texts take attribute ids of their own.
  copied.owns.push_back("record " + std::to_string(Type_AttributeIdHWM) + " ");
  targets.push_back(copied);
  const World middle{1005840000, 1005840000};
  const std::string wire = std::to_string(Type_Wire), locator = std::to_string(Type_AttributeLocator),
                    attribute = std::to_string(Type_Attribute);
  Target vin{"VIN wire", PixelOf(view, Plus(middle, -1, -4)), PixelOf(view, Plus(middle, 0, -4)),
             PixelOf(view, Plus(middle, -1, -5.5)), PixelOf(view, Plus(middle, -1.5, -4.6)),
             PixelOf(view, Plus(middle, -0.5, -3.4)), {"wire ", "label ", "labeltext ", "record " + wire + " - ",
             "record " + locator + " - ", "record " + attribute + " - "}, "Wire"};
  // The net name's text stands a step right of and above its point.
  Target name{"VIN name", PixelOf(view, Plus(middle, 1.6, -5.3)), PixelOf(view, Plus(middle, 0, -4)),
              PixelOf(view, Plus(middle, 1.5, -8)), PixelOf(view, Plus(middle, 0.6, -6.2)),
              PixelOf(view, Plus(middle, 3.6, -4.6)),
              {"label ", "labeltext ", "record " + locator + " - ", "record " + attribute + " - "}, "Net"};
  targets.insert(targets.end(), {vin, name});
  return targets;
}

// Each command, its reach held and with nothing held, and the targets it is
// walked on.
std::vector<Command> SchematicCommands() {
  const char* parts[] = {"R1", "C1", "R9", "R10", "unpackaged CAP"};
  Command f4{"Package Symbol", 2351, {115}, Reach::AtPointer, Reach::AtPointer, {"R1 (unpackaged by F4)", parts[4]},
             true};
  f4.popupChoice = "";
  return {
      {"Move Selection", 426, {77}, Reach::Held, Reach::AtPointer, {parts[0], parts[2], "VIN wire", "VIN name"}},
      {"Rotate Clockwise", 2005, {190}, Reach::Held, Reach::None, {parts[0], parts[3], parts[4]}},
      {"Rotate Anticlockwise", 2006, {188}, Reach::Held, Reach::None, {parts[1], parts[2]}},
      {"Mirror", 2354, {16, 77}, Reach::Held, Reach::AtPointer, {parts[0], parts[2], parts[3]}, false, true},
      {"Delete", 427, {46}, Reach::Held, Reach::AtPointer, {parts[0], parts[2], parts[3], parts[4], "VIN wire", "VIN name"},
       true},
      {"Edit Symbol Attributes", 2438, {118}, Reach::Held, Reach::AtPointer, {parts[1], parts[2], parts[3], parts[4]}},
      {"Edit Package Attributes", 2439, {119}, Reach::Held, Reach::AtPointer, {parts[1], parts[2]}},
      {"Edit Package Global Nets", 2441, {16, 118}, Reach::Held, Reach::AtPointer, {parts[3]}},
      {"Query Object", 448, {81}, Reach::None, Reach::None, {parts[2], "VIN wire"}},
      f4,
      // At rest T is Insert Line.
      {"Edit Attribute", 2355, {84}, Reach::Held, Reach::AtPointer, {"VIN name"}, false, false, true},
      {"Cycle Type", 2322, {70}, Reach::Held, Reach::AtPointer, {"VIN wire"}},
      // Ctrl+C copies to the clipboard; the Edit menu's Copy places a copy
      // (at rest it picks the part to copy at the next click).
      {"Copy", 0, {17, 67}, Reach::None, Reach::None, {parts[2]}, true},
      {"Edit, Copy", 2257, {}, Reach::Held, Reach::AtPointer, {"R9 (copied as R11)"}},
  };
}

// The page commands and Paste act on the schematic, not on an item: walked
// with a part picked and with nothing held.
std::vector<Command> PageCommands() {
  Command remove{"Delete Page", 2341, {}, Reach::DesignWide, Reach::DesignWide, {"R9"}, true};
  remove.confirms = true;
  return {
      {"New Page", 2289, {17, 33}, Reach::DesignWide, Reach::DesignWide, {"R9"}, true},
      {"Copy Page", 2366, {}, Reach::DesignWide, Reach::DesignWide, {"R9"}, true},
      remove,
      {"Move Page Down", 2343, {16, 34}, Reach::DesignWide, Reach::DesignWide, {"R9"}, true},
      // The clipboard holds what the Copy rows copied last.
      {"Paste", 2270, {17, 86}, Reach::DesignWide, Reach::DesignWide, {"R9"}},
  };
}
const std::vector<Hold> kPageStates = {Hold::ClickBody, Hold::PointerEmpty};

const std::vector<Hold> kStates = {Hold::ClickBody,     Hold::Band,          Hold::PickMenu,
                                   Hold::SpaceInHand,   Hold::TurnedInHand,  Hold::FlippedInHand,
                                   Hold::PointerOver,   Hold::PointerBeside, Hold::PointerEmpty};

// Rows the walk meets a fault on, not yet mended: each is switched off here
// when its mend lands (the walk says which no longer fail).
const std::vector<KnownFault> kKnownFaults = {
};

// Rows the walk would call a fault that the program does by design, with the reason.
constexpr const char* kArmsTool =
    "the menu item arms its picking tool (a part held is let go as it was), which stays armed after each part "
    "until Escape: the walk's put-down click meets the armed tool";
const std::vector<Hold> kMenuStates = {Hold::ClickBody, Hold::SpaceInHand, Hold::PointerOver};
const std::vector<KnownFault> kAsDesigned = {
    {"Edit Symbol Attributes", "*", kMenuStates, "still in hand", kArmsTool, true},
    {"Edit Package Attributes", "*", kMenuStates, "still in hand", kArmsTool, true},
    {"Edit Package Global Nets", "*", kMenuStates, "still in hand", kArmsTool, true},
    {"Query Object", "*", kMenuStates, "still in hand", kArmsTool, true},
    // The band round the capacitor reaches R3's designator: a schematic's
    // search in a box reports the placed symbol whose drawing meets it, and
    // a symbol is no kind a band of several hits leaves out.
    {"*", "unpackaged CAP", {Hold::Band}, "changed beyond its reach: - pin R3",
     "text inside a symbol stands for the symbol: a band that reaches a part's designator takes the part", true},
    // Delete takes R3 out of its package first: the gate it held goes first.
    {"Delete", "unpackaged CAP", {Hold::Band}, "changed beyond its reach: - gate R3",
     "text inside a symbol stands for the symbol: a band that reaches a part's designator takes the part", true},
    // Packaging and unpackaging by F4 end by clearing the schematic's undo
    // history.
    {"Package Symbol", "R1 (unpackaged by F4)", {Hold::PointerOver}, "no Undo named for the step",
     "F4 unpackages the part under the pointer and clears the schematic's undo history, as the package tool does",
     true},
    {"Package Symbol", "R1 (unpackaged by F4)", {Hold::ClickBody, Hold::SpaceInHand}, "no Undo named for the step",
     "the menu item with a packaged part held unpackages it at once, as held and as picked, and clears the "
     "schematic's undo history, as the package tool does: put down where it was, nothing is left to undo",
     true},
    // The page commands change the pages, not a page's items: the history
    // (each page's own) keeps no step of them.
    {"New Page", "*", {}, "no Undo named for the step", "a new page is no undo step", true},
    {"Copy Page", "*", {}, "no Undo named for the step", "a copied page is no undo step", true},
    {"Delete Page", "*", {}, "no Undo named for the step", "a page deleted is no undo step", true},
    {"Move Page Down", "*", {}, "no Undo named for the step", "a page moved is no undo step", true},
    {"Edit, Copy", "*", {}, "no Undo named for the step",
     "the copy put down is annotated, packaged anew as Auto Annotate Copied Symbols asks, and packaging clears the "
     "schematic's undo history",
     true},
    {"Paste", "*", {}, "no Undo named for the step",
     "the part pasted is annotated, packaged anew as Auto Annotate Copied Symbols asks, and packaging clears the "
     "schematic's undo history",
     true},
};

class SchematicEditWalk : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new std::string(pl3test::MakeTempDir("schematicwalk"));
    pristine = new std::string(*dir + "/Pristine.p3p");
    working = new std::string(*dir + "/Walk.p3p");
    const std::string library = *dir + "/Parts.p3l";
    ready = pl3test::GenerateProject(PL3_PROJECTGEN, "parts", library, "") &&
            pl3test::GenerateProject(PL3_PROJECTGEN, "walkschematic", *pristine, "Walk '" + library + "'") &&
            pl3test::StartOnce();
  }
  void SetUp() override { ASSERT_TRUE(ready) << "the walk's schematic could not be written"; }

  static inline std::string* dir = nullptr;
  static inline std::string* pristine = nullptr;
  static inline std::string* working = nullptr;
  static inline bool ready = false;
};

TEST_F(SchematicEditWalk, EveryCommandOnASchematicChangesOnlyWhatItReachesAndUndoesExactly) {
  std::vector<Row> rows;
  const std::vector<KnownFault> known = KnownRows(kKnownFaults, kAsDesigned);
  const std::string pristineFile = *pristine, workingFile = *working;
  EXPECT_TRUE(pl3test::RunProgramWith([&](HWND frame) {
    Document d;
    d.flipKeys = {16, 77};
    OpenForWalk(d, frame, pristineFile, workingFile, kItem, kItemSchematic, [](HWND view) {
      CurrentWindowData* w = ViewBlock(view);
      return w ? SnapshotSchematic(*w) : Snapshot{};
    });
    ASSERT_NE(d.view, nullptr) << "the schematic did not open";
    d.pristine = d.snapshot();
    ASSERT_FALSE(d.pristine.empty());
    // Left of the circuit, above the bus.
    d.empty = PixelOf(d.view, Plus({1005840000, 1005840000}, -14, -8));
    RECT client{};
    GetClientRect(d.view, &client);
    std::printf("view %ldx%ld, empty at %d,%d\n", static_cast<long>(client.right), static_cast<long>(client.bottom),
                d.empty.x, d.empty.y);
    const std::vector<Target> targets = Targets(d.view, d.pristine);
    rows = Walk(d, CommandsToWalk(SchematicCommands()), targets, kStates, known);
    const std::vector<Row> pages = Walk(d, CommandsToWalk(PageCommands()), targets, kPageStates, known);
    rows.insert(rows.end(), pages.begin(), pages.end());
    CloseView(d.view);
  }));
  PrintRows(rows);
  ExpectRows(rows, known);
}

}  // namespace
