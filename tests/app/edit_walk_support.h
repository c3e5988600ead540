// The edit walk's machinery: a design's records as text, the difference of
// two such snapshots, the table of what each command may change (its
// reach) and the runner that takes each command, in each way an item can be
// held, through the program as a designer does, checking what it changed,
// its Undo and Redo, its Cancel and Escape, and a save and a reopen.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"

struct CurrentWindowData;
struct Tower;

namespace editwalk {

// A design as sorted lines: the listing a designer reads
// (tools/projectgen/design_listing.h), then one "record" line for each item
// directly under the design, its own bytes and all below it, so that a
// change the listing does not show is still seen. The undo history and the
// saved view are left out: they are not the design.
using Snapshot = std::vector<std::string>;
Snapshot SnapshotBoard(const Tower* design);
// A schematic the same way, from the window showing one of its pages: its
// listing, then one "record" line for each item on each page (a placed
// symbol's tagged by its designator, "record <code> <designator> p<page>
// ..."), each package instance (tagged by its designator), definition and
// other item under the schematic itself.
Snapshot SnapshotSchematic(CurrentWindowData& block);
// A library item (a footprint, a schematic symbol, a package) the same way:
// one "record <code> <tag> ..." line for each item directly under it, a pad
// tagged "pad <name>" by its name, the rest "-".
Snapshot SnapshotItem(const Tower* item);

// The lines only the one side holds, each counted as often as it stands.
struct Change {
  std::vector<std::string> gone;  // in the first, not in the second
  std::vector<std::string> come;  // in the second, not in the first
};
Change Differences(const Snapshot& before, const Snapshot& after);
// The first line that differs, "- <line>" (before only) or "+ <line>"
// (after only), cut to a readable length; empty when they are the same.
std::string FirstDifference(const Snapshot& before, const Snapshot& after);

// What a command may change.
enum class Reach {
  Held,        // the items held
  AtPointer,   // the item its search takes at the pointer
  DesignWide,  // anything: a command on the whole design
  None,        // nothing
};
const char* ReachName(Reach reach);

// The ways an item is held when the command comes.
enum class Hold {
  ClickBody,      // picked by a click on its drawing
  Band,           // picked by a band dragged round it
  PickMenu,       // picked from the menu of what lies under the pointer
  SpaceInHand,    // in hand after Space (Select) over it
  TurnedInHand,   // in hand after Space and a turn
  FlippedInHand,  // in hand after Space and a flip (Space again)
  PointerOver,    // nothing held, the pointer over it
  PointerBeside,  // nothing held, the pointer a little beside it
  PointerEmpty,   // nothing held, the pointer over empty board
  EditInHand,     // in hand after the Edit menu's Edit and a click on it
  Drawing,        // a new one being drawn from the Insert menu, its first segment put down (targets with an insert item)
};
const char* HoldName(Hold hold);
bool Holds(Hold hold);

// A pixel of the view's client area.
struct Spot {
  int x = 0, y = 0;
};

// The window block of a document's view, and the pixel of the view's
// client area that shows a point of the design's world.
CurrentWindowData* ViewBlock(HWND view);
struct World {
  double x = 0, y = 0;
};
Spot PixelOf(HWND view, World at);

// The walk's hands, as a designer's reach the view: the pointer moved to a
// pixel of the view's client area, a left click there, and keys pressed
// (modifiers held, the last key's down message to the view).
void MouseTo(HWND view, Spot s);
void Button(HWND view, Spot s, bool down);
void Click(HWND view, Spot s);
void Press(HWND view, const std::vector<std::uint16_t>& keys);
// Whether the view holds anything: a tool armed or an item picked.
bool InHand(HWND view);

// An item the walk acts on: where it is drawn and which lines of a snapshot
// are its own.
struct Target {
  std::string name;
  Spot body;                        // a pixel on its drawing
  Spot pick;                        // a pixel where it lies with another item (the pick menu)
  Spot beside;                      // a pixel near it where nothing is drawn
  Spot bandFrom, bandTo;            // a band that takes it alone
  std::vector<std::string> owns;    // the beginnings of its snapshot lines
  std::string pickWord;             // a word of its line in the pick menu
  // The Insert menu's item that draws a new one from `body` past `pick` to
  // `beside`: such a target is walked only while drawn (0: an item of the design).
  UINT insertItem = 0;
};
bool Owns(const Target& target, const std::string& line);

// A command: by its menu item and by its keys (Ctrl 17 and Shift 16 first).
struct Command {
  const char* name;
  UINT menuId;                      // 0: the walk has no menu road for it
  std::vector<std::uint16_t> keys;  // empty: no key road
  Reach heldReach;                  // what it changes with the item held
  Reach idleReach;                  // what it changes with nothing held
  std::vector<const char*> targets; // the targets it acts on, by name
  bool actsAtOnce = false;          // it puts its step down itself: Escape after it gives nothing back
  bool flips = false;               // it turns a part over
  bool heldOnly = false;            // walked only with its item held (its key means another command at rest)
  // A pop-up menu the command opens: answered with OK by its line holding
  // this word ("" its first line), with Cancel by Escape. Null: none.
  const char* popupChoice = nullptr;
  // A Yes/No box the command asks before it acts: answered Yes with OK, No
  // with Cancel.
  bool confirms = false;
  const char* adds = nullptr;       // the beginning of the lines of an item it puts down beside its target (a via)
  bool acts = false;                // with its item held and answered OK it changes the design: doing nothing is a fault
  // Answered OK, a dialog is first changed as a designer edits it and
  // answered by this (true); a dialog it does not know (false) is answered
  // OK as it stands. Null: every dialog answered OK as it stands.
  bool (*editsThenOk)(HWND dialog) = nullptr;
  std::vector<Hold> onlyIn{};       // walked only in these states (empty: in every state)
};

// The command marked as one that changes its item held and answered OK:
// doing nothing then is a fault.
inline Command Acts(Command c) {
  c.acts = true;
  return c;
}

// Rows the walk meets a known fault on: the command and the target ("*"
// any), the states (none: any) and the beginning of what the walk finds
// there, with the fault, so that the walk passes until the mend lands (the
// walk then says the fault is no longer met: take it out).
// A row the program does by design is entered the same way, its reason as the fault.
struct KnownFault {
  const char* command;
  const char* target;
  std::vector<Hold> states;
  const char* finding;
  const char* fault;
  bool asDesigned = false;
};

// One step of the walk and what it found ("ok", or what is wrong).
struct Row {
  std::string command, road, target, state, answer, result;
  bool ok = true;
  const KnownFault* known = nullptr;
};

// The document the runner walks, as the test opens it.
struct Document {
  HWND frame = nullptr;
  HWND view = nullptr;
  Spot empty;                              // a pixel over the design where nothing is drawn
  std::function<Snapshot()> snapshot;      // the open design's records
  std::function<void()> reload;            // the design as first opened, nothing in hand
  std::function<Snapshot()> saveReopen;    // saved, closed, opened again: its records
  Snapshot pristine;                       // the records as first opened
  // The keys that turn and that flip an item held: on a board Space with a
  // part in hand turns it over (Next Layer); a schematic mirrors a symbol
  // with Shift+M.
  std::vector<std::uint16_t> turnKeys{190};
  std::vector<std::uint16_t> flipKeys{32};
};

// Walks every command over every target it names in every state, by menu
// and by key, each dialog answered once OK and once Cancel. Rows of known
// faults are marked; the rest must be ok.
std::vector<Row> Walk(Document& document, const std::vector<Command>& commands, const std::vector<Target>& targets,
                      const std::vector<Hold>& states, const std::vector<KnownFault>& known);
// The table, one row a line: command | road | target | state | answer | result.
void PrintRows(const std::vector<Row>& rows);

// ---- What the walk tests share ----------------------------------------------------------------

// The commands walked: all, or those PL3_EDIT_WALK_COMMAND names (a part of
// their name), for a developer following one command.
std::vector<Command> CommandsToWalk(std::vector<Command> commands);
// The known faults, then the rows done by design.
std::vector<KnownFault> KnownRows(const std::vector<KnownFault>& faults, const std::vector<KnownFault>& asDesigned);
// The document opened from a working copy of `pristine` (`working`, copied
// anew at each reload; after a save, a file named after it with a number
// added, for the saved one stays open in the program) as File Open opens
// the project's item, its window
// restored: `d.view`, `d.reload` and `d.saveReopen` set; `records` reads the
// open design from the window. The caller checks `d.view`.
void OpenForWalk(Document& d, HWND frame, const std::string& pristine, const std::string& working, const char* item,
                 std::uint16_t type, std::function<Snapshot(HWND view)> records);
// Closed as the user closes it, unsaved changes not kept.
void CloseView(HWND view);
// Each row ok or known, with what it found; and, when the whole walk ran,
// each known row still met (a row whose mend landed is to be taken out).
void ExpectRows(const std::vector<Row>& rows, const std::vector<KnownFault>& known);

}  // namespace editwalk
