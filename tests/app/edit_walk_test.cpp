// The edit walk on a board: the program linked as it is shipped (its own
// definitions, no fakes) opens a four-layer board of real work (planes of
// two nets on the inner layers, parts on both sides turned 0, 45, 90 and 135
// degrees, a turned designator, tracks on every layer, vias, a text and a
// keepout: pl3_projectgen editwalk) and sends each command that acts on a
// design item, by its menu item and by its key, in every way an item is
// held (and a plated slot while it is drawn), each dialog answered OK and
// Cancel. Each step may change only what the command reaches; Undo gives
// the design back exactly and Redo the step again, under a caption; Cancel
// and Escape leave it as it was with nothing in hand and no box; a save and
// a reopen keep the step. The table of every step is printed; a step that
// finds a fault fails naming the command, the state and the first record
// that differs, unless the known faults below name it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/attribute_dialogs.h"
#include "app/cell_box_seams.h"
#include "app/document_open.h"
#include "app/open_requests.h"
#include "app/select_layer_dialog.h"
#include "edit/window_data.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "tests/app/edit_walk_support.h"
#include "tests/app/program_start_support.h"
#include "tests/support/test_paths.h"
#include "tools/projectgen/projectgen_boards.h"

namespace {

using namespace editwalk;

constexpr std::int32_t kThou = 36576;
constexpr const char* kItem = "\\Walk?pcb";

CurrentWindowData* BoardBlock(HWND view) {
  return reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(view, GWLP_USERDATA));
}

// The board's pixel of a point given in thou from the board's middle.
Spot PixelOf(HWND view, double xThou, double yThou) {
  const CurrentWindowData* w = BoardBlock(view);
  const double zoom = static_cast<double>(w->Zoom);
  const double x = projectgen::kCentreX + xThou * kThou, y = projectgen::kCentreY + yThou * kThou;
  return {static_cast<int>(x / zoom) - w->ViewOriginX, static_cast<int>(y / zoom) - w->ViewOriginY};
}

// A part of the board: its first pad (50 thou from its origin along its
// turn, the other way when on the bottom) is where it is touched; beside it
// is a point 55 thou off its row (or, where a neighbour stands there, 50
// thou beyond its end), inside the square round a turned part.
Target Part(HWND view, const char* designator, double x, double y, double degrees, bool bottom,
            bool besideAlong = false) {
  const double r = degrees * 3.14159265358979 / 180.0, c = std::cos(r), s = std::sin(r);
  // Pad 1 stands at -50 thou on the part's own row; the bottom's row runs
  // the other way (the part is mirrored across its origin).
  const double along = bottom ? 50 : -50, across = bottom ? -55 : 55;
  Target t;
  t.name = std::string(designator) + " " + std::to_string(static_cast<int>(degrees)) + (bottom ? " bottom" : " top");
  const double padX = x + along * c, padY = y - 50 * s;
  t.body = PixelOf(view, padX, padY);
  t.beside = besideAlong ? PixelOf(view, x + 2 * along * c, y - 100 * s) : PixelOf(view, x - 55 * s, y + across * c);
  // Its designator over its middle.
  t.pick = PixelOf(view, x, y);
  // A band meets whatever it touches: a small one over pad 1 takes the
  // part and no neighbour.
  t.bandFrom = PixelOf(view, padX - 12, padY - 12);
  t.bandTo = PixelOf(view, padX + 12, padY + 12);
  t.owns = {std::string("symbol ") + designator + " ", std::string("text ") + designator + " ",
            std::string("record 106 ") + designator + " ", "definition "};
  t.pickWord = designator;
  return t;
}

std::vector<Target> Targets(HWND view) {
  std::vector<Target> targets = {Part(view, "R3", -200, 0, 45, false), Part(view, "R4", 0, 0, 90, false),
                                 Part(view, "C1", -150, 100, 0, true, true), Part(view, "C5", 200, 200, 135, true)};
  // C1 is a component of the netlist: its netlist record follows the part.
  targets[2].owns.push_back("record 130 ");
  // The top layer's VIN track from R1.2 (-100, -100) to the first via (-50,
  // -100); beside it is right of R1's outline (which runs to -62.5 and
  // -137.5: a press inside it is on R1's body). Each band touches its item
  // alone: the track's between the edge of R1's pad 2 (its land reaches
  // -80, its resist opening -77.5) and the via's land (-65), the via's on
  // the far side of its land from the tracks and right of R1's outline
  // (its line reaches -60), the text's over its first
  // letters (from off the text: a press on a text takes it), the keepout's
  // over its left edge.
  Target track{"VIN top track", PixelOf(view, -75, -100), PixelOf(view, -75, -100), PixelOf(view, -50, -130), PixelOf(view, -75, -108),
               PixelOf(view, -67, -92), {"record 1 - "}, "Track"};
  Target via{"via", PixelOf(view, -50, -100), PixelOf(view, -50, -100), PixelOf(view, -50, -140), PixelOf(view, -58, -124),
             PixelOf(view, -40, -110), {"record 7 - "}, "Via"};
  Target text{"text WALK", PixelOf(view, -240, -205), PixelOf(view, -240, -205), PixelOf(view, -240, -150), PixelOf(view, -270, -215),
              PixelOf(view, -235, -195), {"record 5 - "}, "Text"};
  Target keepout{"keepout", PixelOf(view, 200, -200), PixelOf(view, 200, -200), PixelOf(view, 180, -140), PixelOf(view, 185, -215),
                 PixelOf(view, 210, -190), {"record 41 - ", "record 42 - ", "record 43 - ", "record 49 - ", "keepout "}, "Keepout"};
  // A plated slot drawn in the empty board left of the planes, from
  // (-330, 40) down to (-330, 80) and on towards (-300, 80): its segments
  // stay on the plated slot layer (129), whatever a command does to it.
  Target slot{"plated slot drawn", PixelOf(view, -330, 40), PixelOf(view, -330, 80), PixelOf(view, -300, 80),
              {}, {}, {"record 46 - 46:0:81"}, "", 2607};
  targets.insert(targets.end(), {track, via, text, keepout, slot});
  return targets;
}

// F7's dialog with the part's value changed, as a designer types it into
// the "Value" row, and OK: the part and its netlist component both take it,
// and Undo must give back both as they were.
bool NewValueThenOk(HWND dialog) {
  HWND grid = GetDlgItem(dialog, kAttributeGrid);
  if (!grid) return false;
  const int rows = static_cast<int>(CellBoxGetSize(grid) >> 16);
  for (int row = 0; row < rows; ++row) {
    const char* name = CellBoxGetCellText(grid, 0, row);
    if (!name || !pl3::EqualsNoCase(name, "Value")) continue;
    CellBoxSetCellText(grid, 1, row, "330n");
    NMCELLBOX changed{{grid, static_cast<UINT_PTR>(kAttributeGrid), kCellChanged}, 1, row};
    SendMessageA(dialog, WM_NOTIFY, kAttributeGrid, reinterpret_cast<LPARAM>(&changed));
    pl3::ClickDialogButton(dialog, kAttributesOk);
    return true;
  }
  return false;
}

// "Select Layer" answered with the top copper layer (layer 1), as a
// designer gives its key.
bool TopLayerThenOk(HWND dialog) {
  HWND list = GetDlgItem(dialog, kSelectLayerList);
  if (!list) return false;
  const int rows = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    if (SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0) != 1) continue;
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    pl3::ClickDialogButton(dialog, IDOK);
    return true;
  }
  return false;
}

// Each command, its reach held and with nothing held, and the targets it is
// walked on.
std::vector<Command> BoardCommands() {
  const char* parts[] = {"R3 45 top", "R4 90 top", "C1 0 bottom", "C5 135 bottom"};
  const char *track = "VIN top track", *via = "via", *text = "text WALK", *keepout = "keepout";
  return {
      Acts({"Rotate Clockwise", 2005, {190}, Reach::Held, Reach::None, {parts[0], parts[1], parts[2], parts[3], text}}),
      Acts({"Rotate Anticlockwise", 2006, {188}, Reach::Held, Reach::None, {parts[0], parts[3]}}),
      // Flip Direction reverses a track's or an arc's run; a part keeps its side.
      {"Flip Direction", 297, {70}, Reach::Held, Reach::None, {parts[0], parts[1], parts[2], parts[3], track}},
      // Space with an item in hand turns it over or takes it to the next
      // layer (at rest it picks).
      {"Next Layer", 428, {32}, Reach::Held, Reach::None, {parts[0], parts[1], parts[2], parts[3], track},
       false, true, true},
      {"Rotate (Set Angle)", 2041, {191}, Reach::Held, Reach::None, {parts[0], parts[2]}},
      {"Delete", 427, {46}, Reach::Held, Reach::AtPointer, {parts[0], parts[1], parts[2], parts[3], track, via, text, keepout},
       true, false, false, nullptr, true, nullptr, true},
      // The Edit menu's Delete: with nothing held it arms the pick, and the
      // click that follows deletes what it lands on.
      {"Delete (Edit menu)", 2258, {}, Reach::Held, Reach::AtPointer, {parts[0], track, keepout}, true, false, false,
       nullptr, true, nullptr, true},
      // The Edit menu's Edit on what is held leaves it in hand as it is.
      {"Edit", 2256, {}, Reach::Held, Reach::None, {parts[0], track}},
      {"Edit Size", 2029, {87}, Reach::Held, Reach::None, {track, via, text}},
      // The Options menus' size steps; Home and End at rest are the
      // ratsnest keys.
      {"Next Size", 430, {107}, Reach::Held, Reach::None, {track, text}},
      {"Previous Size", 431, {109}, Reach::Held, Reach::None, {text}},
      {"First Size", 2027, {36}, Reach::Held, Reach::None, {via}, false, false, true},
      {"Last Size", 2028, {35}, Reach::Held, Reach::None, {track}, false, false, true},
      {"Set Layer", 2032, {76}, Reach::Held, Reach::None, {parts[3], track, text, keepout, "plated slot drawn"}, false,
       false, true},
      // Set Layer while a slot is drawn, a copper layer asked for should a
      // dialog ask: the slot stays on its drill layer.
      {"Set Layer (top layer)", 0, {76}, Reach::Held, Reach::None, {"plated slot drawn"}, false, false, true, nullptr,
       false, nullptr, false, &TopLayerThenOk, {Hold::Drawing}},
      {"Toggle Designator", 2003, {16, 68}, Reach::Held, Reach::None, {parts[1], parts[2]}},
      // Fix Symbol sets the fixed flag at once and ends what is in hand.
      {"Fix Symbol", 2042, {}, Reach::Held, Reach::None, {parts[0], parts[2]}, true, false, true, nullptr, false,
       nullptr, true},
      // M (Move) takes the selection up again by its origin; at rest M is
      // nothing on a board.
      {"Move", 426, {77}, Reach::Held, Reach::None, {parts[1], track, text}, false, false, true},
      // The Options menu's Copy (Insert in hand) puts a copy down and keeps
      // the original in hand.
      {"Copy (Options)", 429, {45}, Reach::DesignWide, Reach::None, {parts[0], via}, false, false, true},
      {"Angle Assist", 295, {65}, Reach::None, Reach::None, {track}, false, false, true},
      {"Insert Via", 2432, {}, Reach::Held, Reach::None, {track}, false, false, true, nullptr, false,
       "record 7 - "},
      // X at rest is Insert Text.
      Acts({"Horizontal Alignment", 443, {88}, Reach::Held, Reach::None, {text}, false, false, true}),
      Acts({"Vertical Alignment", 444, {89}, Reach::Held, Reach::None, {text}, false, false, false}),
      Acts({"Mirror Text", 2040, {16, 77}, Reach::Held, Reach::None, {text}, false, false, false}),
      Acts({"Wiring Keepout", 2653, {}, Reach::Held, Reach::None, {keepout}, false, false, true}),
      Acts({"Via Keepout", 2654, {}, Reach::Held, Reach::None, {keepout}, false, false, true}),
      Acts({"Placement Keepout", 2652, {}, Reach::Held, Reach::None, {keepout}, false, false, true}),
      {"Keepout", 2649, {}, Reach::Held, Reach::None, {keepout}, false, false, true},
      {"Toggle Add/Move Vertex", 2004, {}, Reach::Held, Reach::None, {keepout}, false, false, true},
      {"Accept Polygon", 436, {}, Reach::Held, Reach::None, {keepout}, false, false, true},
      {"Remove Vertex", 422, {}, Reach::Held, Reach::None, {keepout}, false, false, true},
      {"Accept", 425, {13}, Reach::Held, Reach::None, {parts[0], track, keepout}, true, false, true},
      {"Cancel", 424, {27}, Reach::None, Reach::None, {parts[0], track}, false, false, true},
      {"Edit Symbol Attributes", 2438, {118}, Reach::Held, Reach::AtPointer, {parts[0], parts[2]}},
      // F7 over a part of the netlist, its value changed in the dialog (with
      // a part held F7 opens nothing; its search at rest is walked above).
      {"Edit Symbol Attributes (value)", 0, {118}, Reach::Held, Reach::AtPointer, {parts[2]}, false, false, false,
       nullptr, false, nullptr, false, &NewValueThenOk, {Hold::PointerOver}},
      {"Rip-up Track", 2447, {8}, Reach::Held, Reach::AtPointer, {track}, true},
      {"Cut", 0, {17, 88}, Reach::Held, Reach::None, {parts[0], track}, true},
      {"Copy", 2257, {17, 67}, Reach::None, Reach::None, {parts[0]}, true},
  };
}

const std::vector<Hold> kStates = {Hold::ClickBody,     Hold::Band,          Hold::PickMenu,    Hold::SpaceInHand,
                                   Hold::EditInHand,    Hold::TurnedInHand,  Hold::FlippedInHand, Hold::PointerOver,
                                   Hold::PointerBeside, Hold::PointerEmpty, Hold::Drawing};

const std::vector<Hold> kInHand = {Hold::ClickBody,    Hold::Band,         Hold::PickMenu,     Hold::SpaceInHand,
                                   Hold::EditInHand,   Hold::TurnedInHand, Hold::FlippedInHand};

// Rows the walk meets a fault on that is being mended elsewhere: each is
// switched off here when its mend lands (the walk says which no longer fail).
// None stands open.
const std::vector<KnownFault> kKnownFaults = {
    // Found by the walk, not yet mended. Since a plane a band takes is put
    // down as it stood, these bands change nothing at all: the commands
    // below do nothing to the parts or the text a band took with the planes.
    {"Fix Symbol", "R3 45 top", {Hold::Band}, "did nothing to what it acts on",
     "Fix Symbol from the menu on a part a band took with planes fixes nothing"},
    {"Fix Symbol", "C1 0 bottom", {Hold::Band}, "did nothing to what it acts on",
     "Fix Symbol from the menu on a part a band took with planes fixes nothing"},
    {"Horizontal Alignment", "text WALK", {Hold::Band}, "did nothing to what it acts on",
     "the alignment keys on a text a band took with planes leave it as it was"},
    {"Vertical Alignment", "text WALK", {Hold::Band}, "did nothing to what it acts on",
     "the alignment keys on a text a band took with planes leave it as it was"},
    {"Mirror Text", "text WALK", {Hold::Band}, "did nothing to what it acts on",
     "Mirror Text on a text a band took with planes leaves it as it was"},
};

// Rows the walk would call a fault that the program does by design, with the reason.
const std::vector<KnownFault> kAsDesigned = {
    // The menu item is not the key: F7 opens the dialog of the symbol at the
    // pointer at once, while the menu item arms the Edit Symbol Attributes
    // tool (a part held is let go as it was); each click on a part then
    // opens its dialog, and the tool stays armed, like the other picking
    // tools that do not end themselves, until Escape. The walk's put-down
    // click meets the armed tool.
    {"Edit Symbol Attributes", "*", {Hold::ClickBody, Hold::SpaceInHand, Hold::PointerOver}, "still in hand",
     "the menu item arms the Edit Symbol Attributes tool, which stays armed after each part's dialog until Escape",
     true},
    // Cancel in Select Layer leaves the keepout as it was, but a keepout held
    // is a polygon edited, and Escape then reaches Accept Polygon (Cancel
    // gives the key up to it), which puts down the corner the pick took to
    // the pointer.
    {"*", "keepout", kInHand, "changed by Cancel/Escape",
     "Escape on a keepout held accepts the polygon edit, as the key table gives it", true},
    // Toggle Add/Move Vertex makes each click and Enter add a corner; only
    // Escape (Accept Polygon) ends the edit.
    {"Toggle Add/Move Vertex", "keepout", kInHand, "still in hand after Enter and a click",
     "in add-corner mode Enter and a click add corners; Escape accepts the polygon", true},
    // Fix Symbol sets the part's fixed flag and ends the operation: it is
    // kept out of the undo history, and a turn or a flip in hand is given up.
    {"Fix Symbol", "*", {}, "no Undo named for the step",
     "Fix Symbol sets the fixed flag outside the undo history by design", true},
    {"Fix Symbol", "*", {Hold::FlippedInHand}, "put down on side",
     "Fix Symbol ends the operation, giving up the flip in hand", true},
    {"Cancel", "*", {Hold::FlippedInHand}, "put down on side", "Cancel gives up the flip in hand", true},
};

class EditWalk : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new std::string(pl3test::MakeTempDir("editwalk"));
    pristine = new std::string(*dir + "/Pristine.p3p");
    working = new std::string(*dir + "/Walk.p3p");
    ready = pl3test::GenerateProject(PL3_PROJECTGEN, "editwalk", *pristine, "Walk") && pl3test::StartOnce();
  }
  void SetUp() override { ASSERT_TRUE(ready) << "the walk's board could not be written"; }

  static inline std::string* dir = nullptr;
  static inline std::string* pristine = nullptr;
  static inline std::string* working = nullptr;
  static inline bool ready = false;
};

TEST_F(EditWalk, EveryCommandOnABoardChangesOnlyWhatItReachesAndUndoesExactly) {
  std::vector<Row> rows;
  const std::vector<KnownFault> known = KnownRows(kKnownFaults, kAsDesigned);
  const std::string pristineFile = *pristine, workingFile = *working;
  EXPECT_TRUE(pl3test::RunProgramWith([&](HWND frame) {
    Document d;
    OpenForWalk(d, frame, pristineFile, workingFile, kItem, kItemPcb, [](HWND view) {
      const CurrentWindowData* w = BoardBlock(view);
      return w ? SnapshotBoard(w->design) : Snapshot{};
    });
    ASSERT_NE(d.view, nullptr) << "the board did not open";
    d.pristine = d.snapshot();
    // Left of the planes, level with the parts.
    d.empty = PixelOf(d.view, -330, 0);
    RECT client{};
    GetClientRect(d.view, &client);
    const Spot middle = PixelOf(d.view, 0, 0);
    std::printf("view %ldx%ld, the board's middle at %d,%d, empty at %d,%d\n", static_cast<long>(client.right),
                static_cast<long>(client.bottom), middle.x, middle.y, d.empty.x, d.empty.y);
    ASSERT_FALSE(d.pristine.empty());
    rows = Walk(d, CommandsToWalk(BoardCommands()), Targets(d.view), kStates, known);
    CloseView(d.view);
  }));
  PrintRows(rows);
  ExpectRows(rows, known);
}

}  // namespace
