// The edit walk in the library editors: the program linked as it is shipped
// makes a footprint in the PCB symbol editor as a designer does (two pads
// put down by "Insert", "Pad..." from a library's pad stack and named by
// "N", an outline line, an arc and a text, each by its Insert menu item and
// clicks), saves it into the library and opens it again; then each command
// that acts on an item of the editor, by its menu item and by its key, in
// every way an item is held, each dialog answered OK and Cancel. Each step
// may change only what the command reaches; Undo gives the item back exactly
// and Redo the step again, under a caption; Cancel and Escape leave it as it
// was with nothing in hand and no box; a save and a reopen keep the step.
// The table of every step is printed; a step that finds a fault fails naming
// the command, the state and the first record that differs, unless the
// known faults below name it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/small_dialogs.h"
#include "edit/pad_naming.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "library/file_explorer.h"
#include "objects/graphic_records.h"
#include "objects/pad_stacks.h"
#include "objects/pad_names.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "schematic/schematic_records.h"
#include "store/document_filing.h"
#include "tests/app/edit_walk_support.h"
#include "tests/app/program_start_support.h"
#include "tests/support/test_paths.h"

namespace {

using namespace editwalk;

constexpr double kMm = 1440000;
constexpr const char* kFootprintItem = "\\Walk?pcbsymbol";
constexpr UINT kNewPcbSymbol = 292, kSaveCommand = 286;
constexpr UINT kInsertPad = 200, kInsertLine = 251, kInsertArc = 254, kInsertString = 265;
constexpr int kStringTextId = 13;
constexpr int kEnterTextId = 72;
constexpr std::uint16_t kEscapeKey = 27, kEnterKey = 13, kZoomOutKey = 85, kNameKey = 78;

HWND TopChild() { return reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)); }

// The world point in the middle of the view's client area.
World MiddleOf(HWND view) {
  const CurrentWindowData* w = ViewBlock(view);
  RECT client{};
  GetClientRect(view, &client);
  const double zoom = static_cast<double>(w->Zoom);
  return {(client.right / 2 + w->ViewOriginX) * zoom, (client.bottom / 2 + w->ViewOriginY) * zoom};
}

World Plus(World at, double dxMm, double dyMm) { return {at.x + dxMm * kMm, at.y + dyMm * kMm}; }

// Ends what a tool left armed, as Escape does.
void EndTool(HWND view) {
  for (int k = 0; k < 3 && InHand(view); ++k) Press(view, {kEscapeKey});
}

// The frame's command, as its menu item sends it.
void Menu(HWND frame, UINT id) {
  SendMessageA(frame, WM_COMMAND, id, 0);
  pl3::PumpMessages();
}

// The records of a kind directly under the item.
int Count(const Tower* item, std::uint16_t code) {
  int n = 0;
  ForEachChildRecord(item, code, [&n](const Tower*) { ++n; });
  return n;
}

// ---- The footprint made in its editor ---------------------------------------------------------

// A new PCB symbol, its description typed in the new-object dialog.
HWND NewFootprint(HWND frame) {
  pl3::SetDialogHook(kNewObjectInfoDialogId, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kDescriptionEdit, "Walk footprint");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Menu(frame, kNewPcbSymbol);
  pl3::ClearDialogHooks();
  HWND view = TopChild();
  if (!view) return nullptr;
  SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(view), 0);
  SetFocus(view);
  pl3::PumpMessages();
  return view;
}

// "Insert", "Pad...": the library's pad stack "Round" chosen in the file
// dialog and the explorer, put down by a click.
void InsertPad(HWND frame, HWND view, const std::string& library, Spot at) {
  pl3::PushPathAnswer(pl3::ProgramPath(library));
  SetExplorerIdleHook([](HWND explorer) {
    pl3::PickDialogListViewText(explorer, kExplorerListId, "Round");
    pl3::ClickDialogButton(ExplorerStateOf(explorer)->request->toolRow, kExplorerOkId);
  });
  MouseTo(view, at);
  Menu(frame, kInsertPad);
  SetExplorerIdleHook(nullptr);
  Click(view, at);
  EndTool(view);
}

// The pads banded and named "1", "2" left to right by "N" (Name Selected
// Pads), then put down.
void NamePads(HWND view, Spot from, Spot to) {
  MouseTo(view, from);
  Button(view, from, true);
  for (int k = 1; k <= 4; ++k) MouseTo(view, {from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4});
  Button(view, to, false);
  pl3::SetDialogHook(kNamePadsDialog, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kFirstPadNameEdit, "1");
    pl3::TypeDialogText(dialog, kSecondPadNameEdit, "2");
    pl3::SetDialogCheck(dialog, kOrderRowsDown, true);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Press(view, {kNameKey});
  pl3::ClearDialogHooks();
  Press(view, {kEnterKey});
  EndTool(view);
}

// A tool of the Insert menu, then a click at each point.
void Draw(HWND frame, HWND view, UINT tool, const std::vector<Spot>& clicks) {
  MouseTo(view, clicks.front());
  Menu(frame, tool);
  for (const Spot& s : clicks) Click(view, s);
  EndTool(view);
}

// "Insert", "String": the text typed in its dialog, put down by a click.
void InsertText(HWND frame, HWND view, Spot at) {
  pl3::SetDialogHook("StringDialogEx", [](HWND dialog) {
    pl3::TypeDialogText(dialog, kStringTextId, "WALK");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  MouseTo(view, at);
  Menu(frame, kInsertString);
  Click(view, at);
  pl3::ClearDialogHooks();
  EndTool(view);
}

// "File", "Save" of an item never saved: the library chosen in the file
// dialog and the item's name typed.
void SaveInto(HWND frame, const std::string& library, const char* name) {
  static std::string typed;
  typed = name;
  pl3::PushPathAnswer(pl3::ProgramPath(library));
  pl3::SetDialogHook("EnterTextDlg", [](HWND dialog) {
    pl3::TypeDialogText(dialog, kEnterTextId, typed.c_str());
    pl3::ClickDialogButton(dialog, IDOK);
  });
  Menu(frame, kSaveCommand);
  pl3::ClearDialogHooks();
}

// The footprint drawn round the middle of a new symbol's view: pads at
// -2 mm and +2 mm on its row, named "1" and "2", a line 2 mm above them, a
// half circle of 3 mm radius below, a text 4 mm above. False (with why) when
// the editor did not keep one of them.
bool MakeFootprint(HWND frame, const std::string& library, std::string* why) {
  HWND view = NewFootprint(frame);
  if (!view) return *why = "no PCB symbol window", false;
  // Zoomed out once about the middle, so that the items drawn there stand
  // well inside the view.
  MouseTo(view, PixelOf(view, MiddleOf(view)));
  Press(view, {kZoomOutKey});
  const World middle = MiddleOf(view);
  InsertPad(frame, view, library, PixelOf(view, Plus(middle, -2, 0)));
  InsertPad(frame, view, library, PixelOf(view, Plus(middle, 2, 0)));
  NamePads(view, PixelOf(view, Plus(middle, -2.9, -0.9)), PixelOf(view, Plus(middle, 2.9, 0.9)));
  Draw(frame, view, kInsertLine, {PixelOf(view, Plus(middle, -3, -2)), PixelOf(view, Plus(middle, 3, -2))});
  Draw(frame, view, kInsertArc,
       {PixelOf(view, Plus(middle, 0, 1.5)), PixelOf(view, Plus(middle, 3, 1.5)),
        PixelOf(view, Plus(middle, -3, 1.5))});
  InsertText(frame, view, PixelOf(view, Plus(middle, 0, -4)));
  const Tower* item = ViewBlock(view)->design;
  const int pads = Count(item, Type_PadStackInstanceHier), lines = Count(item, Type_Track),
            arcs = Count(item, Type_Arc), texts = Count(item, Type_Text);
  std::printf("footprint made: %d pads, %d lines, %d arcs, %d texts\n", pads, lines, arcs, texts);
  // Zoomed out about the middle, so that the view saved with the item
  // shows it whole with room round it.
  MouseTo(view, PixelOf(view, middle));
  Press(view, {kZoomOutKey});
  SaveInto(frame, library, "Walk");
  CloseView(view);
  if (pads != 2 || lines != 1 || arcs != 1 || texts != 1)
    return *why = "the editor kept " + std::to_string(pads) + " pads, " + std::to_string(lines) + " lines, " +
                  std::to_string(arcs) + " arcs, " + std::to_string(texts) + " texts",
           false;
  return true;
}

// The middle between the footprint's pads.
World PadsMiddle(const Tower* item) {
  World sum;
  int n = 0;
  ForEachChildRecord(item, Type_PadStackInstanceHier, [&](const Tower* pad) {
    pl3::Point at{};
    GetPadCentre(pad, &at);
    sum = {sum.x + at.x, sum.y + at.y};
    ++n;
  });
  return n ? World{sum.x / n, sum.y / n} : sum;
}

// ---- The footprint's targets ------------------------------------------------------------------

template <typename Layout>
Layout Read(const Tower* record) {
  Layout out{};
  const Entity* e = TowerEntity(record);
  if (e && e->payloadSize >= sizeof out) std::memcpy(&out, EntityPayload(e), sizeof out);
  return out;
}

// A target round a world point: its body there, beside it `besideMm` off,
// a band of 0.4 mm each way round the point.
Target Around(HWND view, const std::string& name, World at, World besideMm, std::vector<std::string> owns,
              const char* pickWord) {
  Target t;
  t.name = name;
  t.body = t.pick = PixelOf(view, at);
  t.beside = PixelOf(view, Plus(at, besideMm.x, besideMm.y));
  t.bandFrom = PixelOf(view, Plus(at, -0.4, -0.4));
  t.bandTo = PixelOf(view, Plus(at, 0.4, 0.4));
  t.owns = std::move(owns);
  t.pickWord = pickWord;
  return t;
}

std::vector<Target> FootprintTargets(HWND view) {
  const Tower* item = ViewBlock(view)->design;
  std::vector<Target> targets;
  // The pads by their names: "1" left, "2" right.
  ForEachChildRecord(item, Type_PadStackInstanceHier, [&](const Tower* pad) {
    pl3::Point at{};
    GetPadCentre(pad, &at);
    const char* name = GetPadLabelName(pad);
    const std::string n = name ? name : "";
    targets.push_back(Around(view, "pad " + n, {static_cast<double>(at.x), static_cast<double>(at.y)}, {0, 1.4},
                             {"record " + std::to_string(Type_PadStackInstanceHier) + " pad " + n + " "}, "Pad"));
  });
  ForEachChildRecord(item, Type_Track, [&](const Tower* line) {
    const auto l = Read<pl3::TrackLayout>(line);
    // A third of the way along: the middle is over the arc's centre.
    const World at{l.x1 + (l.x2 - l.x1) / 3.0, l.y1 + (l.y2 - l.y1) / 3.0};
    targets.push_back(Around(view, "line", at, {0, -1}, {"record " + std::to_string(Type_Track) + " - "}, "Line"));
  });
  ForEachChildRecord(item, Type_Arc, [&](const Tower* arc) {
    const auto a = Read<pl3::ArcLayout>(arc);
    // Its point half way round from its start.
    const double s = std::atan2(a.startY, a.startX), e = std::atan2(a.endY, a.endX);
    double sweep = e - s;
    while (sweep <= 0) sweep += 2 * M_PI;
    const double mid = s + sweep / 2;
    const World at{a.centreX + a.radius * std::cos(mid), a.centreY + a.radius * std::sin(mid)};
    targets.push_back(Around(view, "arc", at, {std::cos(mid) * 1.2, std::sin(mid) * 1.2},
                             {"record " + std::to_string(Type_Arc) + " - "}, "Arc"));
  });
  ForEachChildRecord(item, Type_Text, [&](const Tower* text) {
    const auto t = Read<TextPayload>(text).textTransform;
    const World at{static_cast<double>(t.tx), static_cast<double>(t.ty)};
    Target w = Around(view, "text WALK", Plus(at, 0.3, -0.3), {0, -1.5},
                      {"record " + std::to_string(Type_Text) + " - "}, "Text");
    // A band round the whole text, from off it.
    w.bandFrom = PixelOf(view, Plus(at, -1, -3.5));
    w.bandTo = PixelOf(view, Plus(at, 15, 0.8));
    targets.push_back(w);
  });
  for (const Target& t : targets)
    std::printf("target %s at %d,%d beside %d,%d\n", t.name.c_str(), t.body.x, t.body.y, t.beside.x, t.beside.y);
  return targets;
}

// Each command, its reach held and with nothing held, and the targets it is
// walked on.
std::vector<Command> FootprintCommands() {
  const char *padL = "pad 1", *padR = "pad 2", *line = "line", *arc = "arc", *text = "text WALK";
  return {
      Acts({"Rotate Clockwise", 2005, {190}, Reach::Held, Reach::None, {padL, line, arc, text}}),
      Acts({"Rotate Anticlockwise", 2006, {188}, Reach::Held, Reach::None, {padR, text}}),
      {"Rotate (Set Angle)", 2041, {191}, Reach::Held, Reach::None, {padL, text}},
      {"Flip Direction", 297, {70}, Reach::Held, Reach::None, {line, arc}, false, false, true},
      // Space with an item in hand takes it to the next layer (at rest it picks).
      {"Flip Layer", 428, {32}, Reach::Held, Reach::None, {padL, line, text}, false, false, true},
      {"Set Layer", 2032, {76}, Reach::Held, Reach::None, {line, arc, text}, false, false, true},
      Acts({"Delete", 427, {46}, Reach::Held, Reach::AtPointer, {padL, padR, line, arc, text}, true}),
      Acts({"Delete (Edit menu)", 2258, {}, Reach::Held, Reach::AtPointer, {padR, line}, true}),
      {"Edit", 2256, {}, Reach::Held, Reach::None, {padL, line}},
      {"Edit Size", 2029, {87}, Reach::Held, Reach::None, {line, arc, text}, false, false, true},
      {"Next Size", 430, {107}, Reach::Held, Reach::None, {line, text}, false, false, true},
      {"Previous Size", 431, {109}, Reach::Held, Reach::None, {arc}, false, false, true},
      {"First Size", 2027, {36}, Reach::Held, Reach::None, {line}, false, false, true},
      {"Last Size", 2028, {35}, Reach::Held, Reach::None, {text}, false, false, true},
      {"Move", 426, {77}, Reach::Held, Reach::None, {padR, line, text}, false, false, true},
      // The Options menu's Copy (Insert in hand) puts a copy down and keeps
      // the original in hand.
      {"Copy (Options)", 429, {45}, Reach::DesignWide, Reach::None, {padL, arc}, false, false, true},
      {"Angle Assist", 295, {65}, Reach::None, Reach::None, {line}, false, false, true},
      {"Edit Text", 432, {84}, Reach::Held, Reach::None, {text}, false, false, true},
      Acts({"Horizontal Alignment", 443, {88}, Reach::Held, Reach::None, {text}, false, false, true}),
      Acts({"Vertical Alignment", 444, {89}, Reach::Held, Reach::None, {text}, false, false, true}),
      Acts({"Mirror Text", 2040, {16, 77}, Reach::Held, Reach::None, {text}, false, false, true}),
      {"Name Selected Pads", 462, {78}, Reach::Held, Reach::None, {padL}, false, false, true},
      {"Un-name Selected Pads", 439, {82}, Reach::Held, Reach::None, {padR}, false, false, true},
      {"Accept", 425, {13}, Reach::Held, Reach::None, {padL, line}, true, false, true},
      {"Cancel", 424, {27}, Reach::None, Reach::None, {padR, arc}, false, false, true},
      {"Query Object", 448, {81}, Reach::None, Reach::None, {padL}},
      {"Cut", 0, {17, 88}, Reach::Held, Reach::None, {padL, text}, true},
      {"Copy", 2257, {17, 67}, Reach::None, Reach::None, {padR}, true},
  };
}

const std::vector<Hold> kStates = {Hold::ClickBody,     Hold::Band,          Hold::PickMenu,    Hold::SpaceInHand,
                                   Hold::EditInHand,    Hold::TurnedInHand,  Hold::FlippedInHand, Hold::PointerOver,
                                   Hold::PointerBeside, Hold::PointerEmpty};

// Rows the walk meets a fault on, not yet mended: each is switched off here
// when its mend lands (the walk says which no longer fail).
constexpr const char* kPadRenumbered =
    "a pad picked is put down with a new cross-reference number (a placed part's pins name their pads by it), "
    "and the footprint's high-water mark of those numbers moves on at each pick, Escape and Undo included";
const std::vector<KnownFault> kFootprintFaults = {
    {"*", "*", {}, "changed beyond its reach: - record 225 ", kPadRenumbered},
    {"*", "*", {}, "changed by Cancel/Escape: - record 225 ", kPadRenumbered},
    {"*", "*", {}, "changed with nothing to act on: - record 225 ", kPadRenumbered},
    {"*", "*", {}, "Undo does not give back the design: - record 225 ", kPadRenumbered},
    {"*", "*", {}, "changed with nothing to act on: - record 141 pad ", kPadRenumbered},
    {"*", "*", {}, "changed by Cancel/Escape: - record 141 pad ", kPadRenumbered},
    {"*", "text WALK", {Hold::Band}, "state not reached: nothing was taken",
     "a band drawn round a footprint's text takes nothing (a click on it takes it)"},
    {"Delete", "text WALK", {Hold::PointerOver}, "Undo does not give back the design: - record 5 ",
     "Delete with the pointer over a footprint's text says \"Unknown type to copy (211)\" and its Undo does not "
     "bring the text back"},
};

// Rows the walk would call a fault that the program does by design, with the reason.
constexpr const char* kBoxAtSave =
    "a footprint is saved with the box of its lines and pads measured anew: the reopened item holds the box of "
    "what it holds now";
const std::vector<KnownFault> kFootprintAsDesigned = {
    {"*", "*", {}, "the saved design reopens otherwise: + record 200 ", kBoxAtSave, true},
    {"*", "*", {}, "the saved design reopens otherwise: - record 200 ", kBoxAtSave, true},
    {"Query Object", "*", {Hold::PointerOver}, "still in hand",
     "the menu item arms the Query tool, which stays armed after each item's dialog until Escape: the walk's "
     "put-down click meets the armed tool",
     true},
};

class LibraryEditWalk : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new std::string(pl3test::MakeTempDir("librarywalk"));
    library = new std::string(*dir + "/Made.p3l");
    ready = pl3test::GenerateProject(PL3_PROJECTGEN, "padlibrary", *library, "Round") && pl3test::StartOnce();
  }
  void SetUp() override { ASSERT_TRUE(ready) << "the walk's pad library could not be written"; }

  static inline std::string* dir = nullptr;
  static inline std::string* library = nullptr;
  static inline bool ready = false;
};

TEST_F(LibraryEditWalk, EveryCommandOnAFootprintChangesOnlyWhatItReachesAndUndoesExactly) {
  std::vector<Row> rows;
  const std::vector<KnownFault> known = KnownRows(kFootprintFaults, kFootprintAsDesigned);
  const std::string made = *library, pristine = *dir + "/Footprint.p3l", working = *dir + "/FootprintWalk.p3l";
  EXPECT_TRUE(pl3test::RunProgramWith([&](HWND frame) {
    std::string why;
    ASSERT_TRUE(MakeFootprint(frame, made, &why)) << why;
    std::filesystem::copy_file(made, pristine, std::filesystem::copy_options::overwrite_existing);
    Document d;
    OpenForWalk(d, frame, pristine, working, kFootprintItem, kItemPcbSymbol, [](HWND view) {
      const CurrentWindowData* w = ViewBlock(view);
      return w ? SnapshotItem(w->design) : Snapshot{};
    });
    ASSERT_NE(d.view, nullptr) << "the saved footprint did not open";
    d.pristine = d.snapshot();
    ASSERT_FALSE(d.pristine.empty());
    // Well above the footprint, clear of all its items.
    d.empty = PixelOf(d.view, Plus(PadsMiddle(ViewBlock(d.view)->design), 0, -7));
    RECT client{};
    GetClientRect(d.view, &client);
    std::printf("view %ldx%ld, empty at %d,%d\n", static_cast<long>(client.right), static_cast<long>(client.bottom),
                d.empty.x, d.empty.y);
    const std::vector<Target> targets = FootprintTargets(d.view);
    ASSERT_EQ(targets.size(), 5u) << "the reopened footprint lacks an item";
    rows = Walk(d, CommandsToWalk(FootprintCommands()), targets, kStates, known);
    CloseView(d.view);
  }));
  PrintRows(rows);
  ExpectRows(rows, known);
}

}  // namespace
