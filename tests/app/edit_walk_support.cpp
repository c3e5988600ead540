// The edit walk's machinery (tests/app/edit_walk_support.h).
#include "tests/app/edit_walk_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_map>

#include <gtest/gtest.h>

#include "app/open_requests.h"
#include "app/owner_drawn_menus.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/designators.h"
#include "objects/locator_kinds.h"
#include "objects/pad_names.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "schematic/package_records.h"
#include "schematic/schematic_records.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/tower.h"
#include "tools/projectgen/design_listing.h"

namespace editwalk {

namespace {

// ---- Snapshots -------------------------------------------------------------------------------

// Records name others by node address (an arena offset), which a save and a
// reopen, or an Undo that brings an item back in a new node, give anew: a
// word of a payload that holds the address of a node of the design is
// written as what stands there (its kind and its own bytes, the words it
// names in turn written by kind alone), so that the same design reads the
// same wherever its nodes lie.
using Nodes = std::unordered_map<NodeRef, const Entity*>;

void CollectNodes(const Entity* e, Nodes* nodes) {
  (*nodes)[NodeRefOf(e)] = e;
  for (NodeRef g = e->firstChild; g; g = NodeAt<TypeGroup>(g)->next)
    for (NodeRef c = NodeAt<TypeGroup>(g)->firstChild; c; c = NodeAt<Entity>(c)->next)
      CollectNodes(NodeAt<Entity>(c), nodes);
}

// The payload's bytes as hex, its padding up to the stored size included,
// the words that name a node as above (`deep`: with the bytes of the node).
std::string Hex(const Entity* e, const Nodes& nodes, bool deep) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  const std::uint8_t* p = EntityPayload(e);
  out.reserve(e->payloadSize * 2);
  for (std::uint32_t i = 0; i < e->payloadSize; ++i) {
    if (i % 4 == 0 && i + 4 <= e->payloadSize) {
      NodeRef word = 0;
      std::memcpy(&word, p + i, 4);
      const auto named = word ? nodes.find(word) : nodes.end();
      if (named != nodes.end()) {
        out += "<" + std::to_string(named->second->typeCode) +
               (deep ? ":" + Hex(named->second, nodes, false) : std::string()) + ">";
        i += 3;
        continue;
      }
    }
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 15];
  }
  return out;
}

// The undo history, the saved view, the note that the design was modified,
// the console's lines and the records of this run (the window showing the
// document, the container it came from) are not the design.
bool LeftOut(std::uint16_t code) {
  const std::vector<std::uint16_t>& run = RecordsOfTheRun();
  return code == Type_UndoHistory || code == Type_DontReloadGroup || code == Type_ModifiedNote ||
         code == kRecordConsoleLog || std::find(run.begin(), run.end(), code) != run.end();
}

// An entity and all below it, the children sorted so that their order in
// the store does not count.
std::string Serialise(const Entity* e, const Nodes& nodes) {
  std::vector<std::string> children;
  for (NodeRef g = e->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
    const TypeGroup* group = NodeAt<TypeGroup>(g);
    if (LeftOut(group->typeCode)) continue;
    for (NodeRef c = group->firstChild; c; c = NodeAt<Entity>(c)->next)
      children.push_back(Serialise(NodeAt<Entity>(c), nodes));
  }
  std::sort(children.begin(), children.end());
  std::string out = std::to_string(e->typeCode) + ":" +
                    std::to_string(e->flags & ~(kEntityTransientBits | kNodeIsTypeGroup)) + ":" + Hex(e, nodes, true);
  if (!children.empty()) {
    out += "{";
    for (const std::string& c : children) out += c + ";";
    out += "}";
  }
  return out;
}

// The name a record line is known by: a placed symbol's designator, "-"
// for the rest.
std::string Tag(const Tower* item) {
  if (TowerEntity(item)->typeCode != Type_SymbolInstance) return "-";
  const char* text = GetInstanceDesignatorText(item);
  return text && *text ? text : "-";
}

// One "record <code> <tag> ..." line for each item directly under the
// design, the tag naming the item as `tag` gives it.
void AddRecordLines(const Tower* design, std::string (*tag)(const Tower*), Snapshot* lines) {
  const Entity* root = design ? TowerEntity(design) : nullptr;
  if (!root) return;
  Nodes nodes;
  CollectNodes(root, &nodes);
  for (NodeRef g = root->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
    const TypeGroup* group = NodeAt<TypeGroup>(g);
    if (LeftOut(group->typeCode)) continue;
    ForEachChildRecord(design, group->typeCode, [&](const Tower* item) {
      const Entity* e = TowerEntity(item);
      lines->push_back("record " + std::to_string(e->typeCode) + " " + tag(item) + " " + Serialise(e, nodes));
    });
  }
  std::sort(lines->begin(), lines->end());
}

// A pad of a footprint by its name ("pad <name>"), the rest "-".
std::string ItemTag(const Tower* item) {
  if (TowerEntity(item)->typeCode != Type_PadStackInstanceHier) return "-";
  const char* name = GetPadLabelName(item);
  return name && *name ? std::string("pad ") + name : "-";
}

}  // namespace

Snapshot SnapshotBoard(const Tower* design) {
  Snapshot lines = projectgen::BoardListing(design);
  AddRecordLines(design, &Tag, &lines);
  return lines;
}

Snapshot SnapshotItem(const Tower* item) {
  Snapshot lines;
  AddRecordLines(item, &ItemTag, &lines);
  return lines;
}

namespace {

// The designator a snapshot line of a schematic's item is known by: a
// placed symbol's or a package instance's, "-" for the rest.
std::string SchematicTag(const Tower* item) {
  std::string designator;
  const std::uint16_t code = TowerEntity(item)->typeCode;
  if (code == Type_PlacedSchematicSymbol) GetSymbolGateNames(item, &designator);
  if (code == Type_PackageInstance) {
    const char* text = GetAttributeValue(item, LocatorKind_DesignatorName);
    designator = text ? text : "";
  }
  return designator.empty() ? "-" : designator;
}

}  // namespace

Snapshot SnapshotSchematic(CurrentWindowData& block) {
  Tower* schematic = block.design ? SchematicOf(block.design) : nullptr;
  if (!schematic) return {};
  Snapshot lines = projectgen::SchematicListing(schematic, block);
  const Entity* root = TowerEntity(schematic);
  Nodes nodes;
  CollectNodes(root, &nodes);
  auto add = [&](const Tower* item, const std::string& where) {
    const Entity* e = TowerEntity(item);
    lines.push_back("record " + std::to_string(e->typeCode) + " " + SchematicTag(item) + where + " " +
                    Serialise(e, nodes));
  };
  for (NodeRef g = root->firstChild; g; g = NodeAt<TypeGroup>(g)->next) {
    const TypeGroup* group = NodeAt<TypeGroup>(g);
    if (LeftOut(group->typeCode)) continue;
    ForEachChildRecord(schematic, group->typeCode, [&](const Tower* item) {
      if (group->typeCode != Type_Page) return add(item, "");
      // A page by its items, so that a step on one item changes its lines
      // alone; the page's own bytes on a line of their own.
      const std::string page = " p" + std::to_string(GetPageNumber(item));
      const Entity* p = TowerEntity(item);
      lines.push_back("record page" + page + " " + Hex(p, nodes, true));
      for (NodeRef pg = p->firstChild; pg; pg = NodeAt<TypeGroup>(pg)->next) {
        const TypeGroup* kind = NodeAt<TypeGroup>(pg);
        if (LeftOut(kind->typeCode)) continue;
        ForEachChildRecord(item, kind->typeCode, [&](const Tower* child) { add(child, page); });
      }
    });
  }
  ReleaseTower(&schematic);
  std::sort(lines.begin(), lines.end());
  return lines;
}

Change Differences(const Snapshot& before, const Snapshot& after) {
  Change change;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(change.gone));
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(change.come));
  return change;
}

namespace {

std::string Short(const std::string& line) { return line.size() > 160 ? line.substr(0, 160) + "..." : line; }

}  // namespace

std::string FirstDifference(const Snapshot& before, const Snapshot& after) {
  const Change change = Differences(before, after);
  if (change.gone.empty() && change.come.empty()) return "";
  if (!change.gone.empty() && (change.come.empty() || change.gone.front() <= change.come.front()))
    return "- " + Short(change.gone.front());
  return "+ " + Short(change.come.front());
}

const char* ReachName(Reach reach) {
  switch (reach) {
    case Reach::Held: return "held items";
    case Reach::AtPointer: return "item at pointer";
    case Reach::DesignWide: return "design-wide";
    case Reach::None: return "none";
  }
  return "?";
}

const char* HoldName(Hold hold) {
  switch (hold) {
    case Hold::ClickBody: return "picked by click";
    case Hold::Band: return "picked by band";
    case Hold::PickMenu: return "picked from menu";
    case Hold::SpaceInHand: return "in hand (Space)";
    case Hold::TurnedInHand: return "in hand, turned";
    case Hold::FlippedInHand: return "in hand, flipped";
    case Hold::PointerOver: return "pointer over";
    case Hold::PointerBeside: return "pointer beside";
    case Hold::PointerEmpty: return "pointer on empty";
    case Hold::EditInHand: return "in hand (Edit)";
    case Hold::Drawing: return "being drawn";
  }
  return "?";
}

bool Holds(Hold hold) { return hold != Hold::PointerOver && hold != Hold::PointerBeside && hold != Hold::PointerEmpty; }

bool Owns(const Target& target, const std::string& line) {
  return std::any_of(target.owns.begin(), target.owns.end(),
                     [&](const std::string& own) { return line.compare(0, own.size(), own) == 0; });
}

// ---- The runner ------------------------------------------------------------------------------

namespace {

CurrentWindowData* Block(HWND view) {
  return reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(view, GWLP_USERDATA));
}

}  // namespace

CurrentWindowData* ViewBlock(HWND view) { return Block(view); }

Spot PixelOf(HWND view, World at) {
  const CurrentWindowData* w = Block(view);
  const double zoom = static_cast<double>(w->Zoom);
  return {static_cast<int>(std::lround(at.x / zoom)) - w->ViewOriginX,
          static_cast<int>(std::lround(at.y / zoom)) - w->ViewOriginY};
}

bool InHand(HWND view) {
  const CurrentWindowData* w = Block(view);
  return w && (w->EditMode != Mode_Idle || w->SelectionList);
}

void MouseTo(HWND view, Spot s) {
  POINT at{s.x, s.y};
  ClientToScreen(view, &at);
  pl3::InjectMouseMove(at);
  pl3::PumpMessages();
}

void Button(HWND view, Spot s, bool down) {
  POINT at{s.x, s.y};
  ClientToScreen(view, &at);
  pl3::InjectMouseButton(pl3::MouseButton::Left, down, at);
  pl3::PumpMessages();
}

void Click(HWND view, Spot s) {
  MouseTo(view, s);
  Button(view, s, true);
  Button(view, s, false);
}

// The keys as the keyboard gives them: modifiers held, the key's down
// message to the view, the modifiers let go.
void Press(HWND view, const std::vector<std::uint16_t>& keys) {
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) pl3::InjectKey(keys[i], true);
  pl3::PumpMessages();
  SendMessageA(view, WM_KEYDOWN, keys.back(), 0);
  pl3::PumpMessages();
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) pl3::InjectKey(keys[i], false);
  pl3::PumpMessages();
}

namespace {

constexpr std::uint16_t kSpace = 32, kEnter = 13, kEscape = 27;
constexpr UINT kUndoItem = 2271, kRedoItem = 2273;
constexpr UINT kEditItem = 2256;
// The frame the walk's document stands in: the Edit menu's items go to it.
HWND gFrame = nullptr;
// A plane's lines in a snapshot (the listing has none of its own).
constexpr const char* kPlaneLines = "record 8 - ";

std::string MenuItemText(HMENU menu, UINT id) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA | MIIM_FTYPE;
  if (GetMenuItemInfoA(menu, id, FALSE, &info) && (info.fType & MFT_OWNERDRAW)) {
    const auto* record = reinterpret_cast<const OwnerDrawnMenuRecord*>(info.dwItemData);
    if (record && record->text) return record->text;
  }
  char text[256] = "";
  GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND);
  return text;
}

// The Edit menu's Undo item as a designer reads it: its text, and "(grey)"
// when it cannot be chosen.
std::string UndoItem(HWND frame) {
  HMENU menu = GetMenu(frame);
  const UINT state = GetMenuState(menu, kUndoItem, MF_BYCOMMAND);
  return MenuItemText(menu, kUndoItem) + ((state & (MF_GRAYED | MF_DISABLED)) ? " (grey)" : "");
}

// Every dialog of the step answered OK or Cancel, its caption kept.
std::string gDialogs;
void AnswerDialogs(bool ok, bool (*editsThenOk)(HWND dialog)) {
  gDialogs.clear();
  pl3::SetFallbackDialogHook([ok, editsThenOk](HWND dialog) {
    char caption[128] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    gDialogs += std::string(gDialogs.empty() ? "" : ", ") + "\"" + caption + "\"";
    if (ok && editsThenOk && editsThenOk(dialog)) {
      gDialogs += " edited";
      return;
    }
    pl3::ClickDialogButton(dialog, ok ? IDOK : IDCANCEL);
  });
}

// The pick menu answered with the line naming the target (its first line
// when none does); its lines kept.
std::string gPickLines;
void ChooseFromPickMenu(const std::string& word) {
  gPickLines.clear();
  pl3::SetMenuHook([word](HMENU menu, HWND owner) {
    int chosen = 0;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      const std::string text = MenuItemText(menu, GetMenuItemID(menu, i));
      gPickLines += (gPickLines.empty() ? "" : " / ") + text;
      if (!word.empty() && text.find(word) != std::string::npos && chosen == 0) chosen = i;
    }
    RECT r{};
    if (!GetMenuItemRect(owner, menu, static_cast<UINT>(chosen), &r)) return;
    const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    pl3::InjectMouseMove(p);
    pl3::InjectMouseButton(pl3::MouseButton::Left, true, p);
    pl3::InjectMouseButton(pl3::MouseButton::Left, false, p);
  });
}

// Puts the target in the state; false (with why) when the program would
// not take it so.
bool Prepare(const Document& d, const Target& t, Hold hold, std::string* why) {
  HWND view = d.view;
  const Spot empty = d.empty;
  // Where several items lie under the pointer the pick menu offers them:
  // the target is chosen from it.
  ChooseFromPickMenu(t.pickWord);
  switch (hold) {
    case Hold::ClickBody: Click(view, t.body); break;
    case Hold::Band:
      MouseTo(view, t.bandFrom);
      Button(view, t.bandFrom, true);
      for (int k = 1; k <= 4; ++k)
        MouseTo(view, {t.bandFrom.x + (t.bandTo.x - t.bandFrom.x) * k / 4,
                       t.bandFrom.y + (t.bandTo.y - t.bandFrom.y) * k / 4});
      Button(view, t.bandTo, false);
      break;
    case Hold::PickMenu:
      MouseTo(view, t.pick);
      Press(view, {kSpace});
      if (gPickLines.empty()) {
        *why = "no pick menu offered";
        pl3::ClearMenuHook();
        return false;
      }
      break;
    case Hold::SpaceInHand:
    case Hold::TurnedInHand:
    case Hold::FlippedInHand:
      MouseTo(view, t.body);
      Press(view, {kSpace});
      if (hold == Hold::TurnedInHand) Press(view, d.turnKeys);
      if (hold == Hold::FlippedInHand) Press(view, d.flipKeys);
      break;
    case Hold::PointerOver: MouseTo(view, t.body); break;
    case Hold::PointerBeside: MouseTo(view, t.beside); break;
    case Hold::PointerEmpty: MouseTo(view, empty); break;
    case Hold::Drawing:
      // The tool from the Insert menu, a first segment put down and the
      // mouse gone on to where the next one turns.
      MouseTo(view, t.body);
      SendMessageA(gFrame, WM_COMMAND, t.insertItem, 0);
      pl3::PumpMessages();
      Click(view, t.body);
      Click(view, t.pick);
      MouseTo(view, t.beside);
      break;
    case Hold::EditInHand:
      // The Edit menu's Edit arms the pick; the click on the item takes it.
      MouseTo(view, t.body);
      SendMessageA(gFrame, WM_COMMAND, kEditItem, 0);
      pl3::PumpMessages();
      Click(view, t.body);
      break;
  }
  pl3::ClearMenuHook();
  if (Holds(hold) && !InHand(view)) {
    *why = "nothing was taken";
    return false;
  }
  if (!Holds(hold) && InHand(view)) {
    *why = "something was taken by the pointer alone";
    return false;
  }
  return true;
}

// Ends what the step left in hand: put down (Enter, then a click where the
// pointer stands) or given up (Escape). True when nothing stays in hand.
bool Finish(HWND view, bool putDown) {
  for (int k = 0; k < 3 && InHand(view); ++k) {
    if (!putDown) {
      Press(view, {kEscape});
      continue;
    }
    if (k == 0) {
      Press(view, {kEnter});
      continue;
    }
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(view, &at);
    Click(view, {at.x, at.y});
  }
  return !InHand(view);
}

// The boxes of the step that say an error (a question is not one).
std::string ErrorBoxes() {
  std::string boxes;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    if ((r.flags & 0xF0) == MB_ICONERROR)
      boxes += std::string(boxes.empty() ? "" : ", ") + "\"" + r.caption + ": " + r.text.substr(0, 80) + "\"";
  return boxes;
}

// Whether only what the reach allows changed: every line gone is the
// target's, every line come is of the target's kinds and no more of them
// than it had. Empty when so, else the first line out of reach.
// The line that names what changed best: a part's or a record's before a
// definition's count.
std::string Telling(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (line.compare(0, 11, "definition ") != 0) return Short(line);
  return Short(lines.front());
}

std::string OutOfReach(const Change& change, const Target* target, Reach reach, const char* adds = nullptr) {
  if (reach == Reach::DesignWide) return "";
  if (reach == Reach::None || !target) {
    if (!change.gone.empty()) return "changed with nothing to act on: - " + Telling(change.gone);
    if (!change.come.empty()) return "changed with nothing to act on: + " + Telling(change.come);
    return "";
  }
  // An item the command puts down beside its target is new: it may come, never go.
  const auto added = [adds](const std::string& line) {
    return adds && line.compare(0, std::strlen(adds), adds) == 0;
  };
  for (const std::string& line : change.gone)
    if (!Owns(*target, line)) return "changed beyond its reach: - " + Short(line);
  for (const std::string& line : change.come)
    if (!Owns(*target, line) && !added(line)) return "changed beyond its reach: + " + Short(line);
  return "";
}

// The side (the last word of its "symbol" line) a part of the target
// stands on in the snapshot; empty when it holds none. A target may own the
// lines of more than one part (a part unpackaged is listed by "-", as every
// other unpackaged part is): the part the step changed is the one whose line
// the other snapshot lacks, and only when none changed is the first taken.
std::string SideOf(const Snapshot& lines, const Target& t, const Snapshot& other) {
  std::string first;
  for (const std::string& line : lines) {
    if (line.compare(0, 7, "symbol ") != 0 || !Owns(t, line)) continue;
    const std::string side = line.substr(line.rfind(' ') + 1);
    if (!std::binary_search(other.begin(), other.end(), line)) return side;
    if (first.empty()) first = side;
  }
  return first;
}

const KnownFault* KnownFor(const std::vector<KnownFault>& known, const Row& row, Hold hold) {
  for (const KnownFault& k : known) {
    const bool anyState = k.states.empty() || std::find(k.states.begin(), k.states.end(), hold) != k.states.end();
    const bool command = std::strcmp(k.command, "*") == 0 || row.command == k.command;
    const bool target = std::strcmp(k.target, "*") == 0 || row.target == k.target;
    if (command && target && anyState && !row.ok && row.result.compare(0, std::strlen(k.finding), k.finding) == 0)
      return &k;
  }
  return nullptr;
}

// The item the command should change in this state: the held target, the
// target at the pointer, or none.
Reach ReachIn(const Command& c, Hold hold) {
  // A part turned or flipped in hand is put down so by the walk's Enter
  // after the command: that change is the state's own, whatever the command.
  if (hold == Hold::TurnedInHand || hold == Hold::FlippedInHand)
    return c.heldReach == Reach::None ? Reach::Held : c.heldReach;
  if (Holds(hold)) return c.heldReach;
  if (hold == Hold::PointerOver) return c.idleReach;
  // Beside an item or over empty board, a search at the pointer takes nothing.
  return c.idleReach == Reach::DesignWide ? Reach::DesignWide : Reach::None;
}

// One step: the state, the command by the road, its dialogs answered, what
// it left in hand put down or given up, and every check on the records.
Row Step(Document& d, const Command& c, bool byMenu, const Target& t, Hold hold, bool ok, bool* checkSaved) {
  Row row{c.name, byMenu ? "menu" : "key", t.name, HoldName(hold), ok ? "OK" : "Cancel/Esc", "ok"};
  auto fail = [&row](const std::string& why) {
    if (row.ok) row.result = why;
    row.ok = false;
  };
  // Each step starts on the board as first opened, nothing in hand: a step
  // that held an item may leave the window's state (a pick's last point, a
  // grab) where its records show nothing.
  static bool heldBefore = false;
  if (heldBefore || InHand(d.view) || d.snapshot() != d.pristine) d.reload();
  heldBefore = Holds(hold);
  // A tool the step before left armed (some tools stay armed after
  // their click) is ended, so that this step starts at rest.
  Finish(d.view, false);
  const Snapshot before = d.snapshot();
  const std::string undoBefore = UndoItem(d.frame);
  pl3::ClearResponderRecords();
  std::string why;
  if (!Prepare(d, t, hold, &why)) {
    Finish(d.view, false);
    // Where the target alone lies under the point, Space takes it without a
    // pick menu: that state cannot be had there, and the other holds walk it.
    if (hold == Hold::PickMenu && why == "no pick menu offered") {
      row.result = "not walked: " + why;
      return row;
    }
    fail("state not reached: " + why);
    if (std::getenv("PL3_EDIT_WALK_DEBUG")) {
      const CurrentWindowData* w = Block(d.view);
      RECT client{};
      GetClientRect(d.view, &client);
      std::printf("## %s | %s | %s: not reached, view %ldx%ld zoom %lld origin %d,%d\n", row.command.c_str(),
                  row.target.c_str(), row.state.c_str(), static_cast<long>(client.right),
                  static_cast<long>(client.bottom), w ? static_cast<long long>(w->Zoom) : 0LL,
                  w ? w->ViewOriginX : 0, w ? w->ViewOriginY : 0);
    }
    return row;
  }
  // Each segment of an item drawn is put down as a step of its own: Undo of
  // the command's step gives back the drawing as it stood before it.
  const Snapshot undoneTo = hold == Hold::Drawing ? d.snapshot() : before;
  AnswerDialogs(ok, c.editsThenOk);
  gPickLines.clear();
  if (c.popupChoice && ok) ChooseFromPickMenu(c.popupChoice);
  if (c.popupChoice && !ok)
    pl3::SetMenuHook([](HMENU menu, HWND owner) {
      for (int i = 0; i < GetMenuItemCount(menu); ++i)
        gPickLines += (gPickLines.empty() ? "" : " / ") + MenuItemText(menu, GetMenuItemID(menu, i));
      (void)owner;
      pl3::InjectKeyStroke(kEscape);
    });
  if (c.confirms) pl3::PushButtonAnswer(ok ? IDYES : IDNO);
  if (byMenu)
    SendMessageA(d.frame, WM_COMMAND, c.menuId, 0);
  else
    Press(d.view, c.keys);
  pl3::PumpMessages();
  pl3::ClearDialogHooks();
  pl3::ClearMenuHook();
  // The pop-up's lines stand in the answer as a dialog's caption does.
  const std::string popup = c.popupChoice ? gPickLines : std::string();
  if (!popup.empty()) gDialogs += std::string(gDialogs.empty() ? "" : ", ") + "[" + popup + "]";
  // The box asked, its answer taken; an answer it did not take is let go.
  if (c.confirms) {
    const bool asked = pl3::PendingAnswerCount() == 0;
    while (pl3::PendingAnswerCount()) MessageBox(nullptr, "", "", MB_YESNO);
    if (asked) gDialogs += std::string(gDialogs.empty() ? "" : ", ") + (ok ? "[Yes]" : "[No]");
  }
  // A drawing tool stays armed for the next one after Enter and a click:
  // Escape ends it, keeping what was put down.
  const bool putDown = Finish(d.view, ok) || (hold == Hold::Drawing && Finish(d.view, false));
  if (!gDialogs.empty()) row.answer += " " + gDialogs;
  const std::string boxes = ErrorBoxes();
  const std::vector<pl3::ResponderRecord> boxesSeen = pl3::ResponderRecords();
  pl3::ClearResponderRecords();
  if (!boxes.empty()) fail("an error box: " + boxes);
  if (!putDown) fail("still in hand after " + std::string(ok ? "Enter and a click" : "Escape"));
  const Snapshot after = d.snapshot();
  const Change change = Differences(before, after);
  // PL3_EDIT_WALK_DEBUG prints each step's changed lines, for a developer
  // following a finding.
  if (std::getenv("PL3_EDIT_WALK_DEBUG")) {
    std::printf("## %s | %s | %s | %s | %s\n", row.command.c_str(), row.road.c_str(), row.target.c_str(),
                row.state.c_str(), row.answer.c_str());
    for (const pl3::ResponderRecord& r : boxesSeen)
      std::printf("  box \"%s: %s\"\n", r.caption.c_str(), r.text.substr(0, 120).c_str());
    for (const std::string& l : change.gone) std::printf("  - %s\n", Short(l).c_str());
    for (const std::string& l : change.come) std::printf("  + %s\n", Short(l).c_str());
  }
  const bool changed = !change.gone.empty() || !change.come.empty();
  // Cancel and Escape leave the design as it was: a dialog's Cancel, and
  // Escape on what is held. A command that puts its step down at once, or
  // one of no dialog with nothing held, has done its step before the Escape.
  if (!ok) {
    // Escape keeps the segments of an item drawn that were put down: they
    // may come, as they stand after the command, nothing else.
    if (hold == Hold::Drawing && gDialogs.empty()) {
      const std::string out = OutOfReach(change, &t, Reach::Held);
      if (!out.empty()) fail(out);
    } else if (!gDialogs.empty() || (Holds(hold) && !c.actsAtOnce)) {
      if (changed) fail("changed by Cancel/Escape: " + FirstDifference(before, after));
    } else if (row.ok) {
      row.result = "ok (acts at once)";
    }
    return row;
  }
  const Reach reach = ReachIn(c, hold);
  // A band takes every unlocked plane it meets with the item: the planes
  // are held too.
  Target held = t;
  if (hold == Hold::Band) held.owns.push_back(kPlaneLines);
  const std::string out =
      OutOfReach(change, hold == Hold::PointerEmpty || hold == Hold::PointerBeside ? nullptr : &held, reach, c.adds);
  if (!out.empty()) fail(out);
  // A part flipped in hand stays flipped through whatever the command does
  // but flip it back.
  const std::string sideBefore = SideOf(before, t, after), sideAfter = SideOf(after, t, before);
  if (hold == Hold::FlippedInHand && !sideBefore.empty() && !sideAfter.empty() &&
      (sideAfter == sideBefore) != c.flips)
    fail("put down on side " + sideAfter + " after a flip in hand (it stood on side " + sideBefore + ")");
  const std::string undoAfter = UndoItem(d.frame);
  // A turn or a flip in hand may be what the command takes back.
  const bool ownChange = hold == Hold::TurnedInHand || hold == Hold::FlippedInHand;
  if (!changed && c.acts && Holds(hold) && !ownChange) fail("did nothing to what it acts on");
  if (!changed) {
    if (undoAfter != undoBefore) fail("a do-nothing Undo offered: \"" + undoAfter + "\"");
    row.result = row.ok ? "ok (no change)" : row.result;
    return row;
  }
  // Undo gives back the design before, Redo the design after; the caption
  // names the step.
  if (undoAfter == "Undo" || undoAfter.find("(grey)") != std::string::npos)
    fail("no Undo named for the step: \"" + undoAfter + "\"");
  SendMessageA(d.frame, WM_COMMAND, kUndoItem, 0);
  pl3::PumpMessages();
  const Snapshot undone = d.snapshot();
  if (undone != undoneTo) fail("Undo does not give back the design: " + FirstDifference(undoneTo, undone));
  SendMessageA(d.frame, WM_COMMAND, kRedoItem, 0);
  pl3::PumpMessages();
  const Snapshot redone = d.snapshot();
  if (redone != after) fail("Redo does not give the step again: " + FirstDifference(after, redone));
  if (*checkSaved && row.ok) {
    // A save and a reopen give the same records.
    *checkSaved = false;
    const Snapshot reopened = d.saveReopen();
    if (reopened != after) fail("the saved design reopens otherwise: " + FirstDifference(after, reopened));
    d.reload();
  }
  if (row.ok) row.result = "ok \"" + undoAfter + "\"";
  return row;
}

}  // namespace

std::vector<Row> Walk(Document& d, const std::vector<Command>& commands, const std::vector<Target>& targets,
                      const std::vector<Hold>& states, const std::vector<KnownFault>& known) {
  std::vector<Row> rows;
  gFrame = d.frame;
  for (const Command& c : commands) {
    bool checkSaved = true;
    for (const char* name : c.targets) {
      const auto t = std::find_if(targets.begin(), targets.end(), [&](const Target& x) { return x.name == name; });
      if (t == targets.end()) {
        rows.push_back({c.name, "-", name, "-", "-", "no such target", false, nullptr});
        continue;
      }
      for (Hold hold : states) {
        if (c.heldOnly && !Holds(hold)) continue;
        if (!c.onlyIn.empty() && std::find(c.onlyIn.begin(), c.onlyIn.end(), hold) == c.onlyIn.end()) continue;
        // An item drawn anew is walked while drawn; the design's own in every other state.
        if ((t->insertItem != 0) != (hold == Hold::Drawing)) continue;
        for (bool byMenu : {false, true}) {
          if (byMenu ? c.menuId == 0 : c.keys.empty()) continue;
          // The menu item reaches the key's handler: its road is walked in
          // one state of each kind (picked, in hand, nothing held).
          if (byMenu && !c.keys.empty() && hold != Hold::ClickBody && hold != Hold::SpaceInHand &&
              hold != Hold::PointerOver)
            continue;
          for (bool ok : {true, false}) {
            Row row = Step(d, c, byMenu, *t, hold, ok, &checkSaved);
            row.known = KnownFor(known, row, hold);
            rows.push_back(row);
            // Nothing held and no dialog: the Escape road gives nothing to check.
            if (ok && !Holds(hold) && row.answer == "OK") break;
          }
        }
      }
    }
  }
  return rows;
}

void PrintRows(const std::vector<Row>& rows) {
  std::printf("%-26s | %-4s | %-18s | %-18s | %-12s | %s\n", "command", "road", "target", "state", "answer",
              "result");
  for (const Row& r : rows)
    std::printf("%-26s | %-4s | %-18s | %-18s | %-12s | %s%s%s\n", r.command.c_str(), r.road.c_str(),
                r.target.c_str(), r.state.c_str(), r.answer.c_str(), r.ok ? "" : "FAULT: ", r.result.c_str(),
                r.known ? (std::string(r.known->asDesigned ? " [by design: " : " [known: ") + r.known->fault + "]").c_str()
                        : "");
}

// ---- What the walk tests share ----------------------------------------------------------------

std::vector<Command> CommandsToWalk(std::vector<Command> commands) {
  const char* only = std::getenv("PL3_EDIT_WALK_COMMAND");
  if (!only || !*only) return commands;
  std::erase_if(commands, [only](const Command& c) { return std::string(c.name).find(only) == std::string::npos; });
  return commands;
}

std::vector<KnownFault> KnownRows(const std::vector<KnownFault>& faults, const std::vector<KnownFault>& asDesigned) {
  std::vector<KnownFault> rows = faults;
  rows.insert(rows.end(), asDesigned.begin(), asDesigned.end());
  return rows;
}

namespace {

constexpr UINT kSaveItem = 286;

HWND ActiveChild() { return reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)); }

HWND OpenWorking(HWND frame, const std::string& file, const char* item, std::uint16_t type) {
  SendOpenCommand(frame, pl3::ProgramPath(file).c_str(), item, type);
  pl3::PumpMessages();
  HWND view = ActiveChild();
  // What the program said when the document did not open, for a developer
  // following a step that found no view.
  if (!view && std::getenv("PL3_EDIT_WALK_DEBUG"))
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      std::printf("## %s did not open: \"%s: %s\"\n", item, r.caption.c_str(), r.text.c_str());
  pl3::ClearResponderRecords();
  if (!view) return nullptr;
  SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(view), 0);
  SetFocus(view);
  pl3::PumpMessages();
  return view;
}

}  // namespace

void CloseView(HWND view) {
  pl3::PushButtonAnswer(IDNO);
  SendMessageA(view, WM_CLOSE, 0, 0);
  pl3::PumpMessages();
  while (pl3::PendingAnswerCount()) MessageBox(nullptr, "", "", MB_YESNOCANCEL);
}

void OpenForWalk(Document& d, HWND frame, const std::string& pristine, const std::string& working, const char* item,
                 std::uint16_t type, std::function<Snapshot(HWND view)> records) {
  d.frame = frame;
  // The working copy's file: a save gives the next open a file of a new
  // name, for the program keeps a container it opened (the project tree
  // holds it) and would read a file copied over it by its old index.
  auto generation = std::make_shared<int>(0);
  auto file = [working, generation] {
    if (*generation == 0) return working;
    const std::filesystem::path p(working);
    return (p.parent_path() / (p.stem().string() + "-" + std::to_string(*generation) + p.extension().string())).string();
  };
  auto open = [&d, frame, pristine, file, item, type] {
    std::filesystem::copy_file(pristine, file(), std::filesystem::copy_options::overwrite_existing);
    d.view = OpenWorking(frame, file(), item, type);
  };
  d.snapshot = [&d, records] { return d.view ? records(d.view) : Snapshot{}; };
  d.reload = [&d, open] {
    if (d.view && IsWindow(d.view)) CloseView(d.view);
    open();
  };
  d.saveReopen = [&d, frame, file, generation, item, type] {
    SendMessageA(frame, WM_COMMAND, kSaveItem, 0);
    pl3::PumpMessages();
    pl3::ClearResponderRecords();
    CloseView(d.view);
    d.view = OpenWorking(frame, file(), item, type);
    ++*generation;
    return d.snapshot();
  };
  open();
}

void ExpectRows(const std::vector<Row>& rows, const std::vector<KnownFault>& known) {
  for (const Row& r : rows)
    EXPECT_TRUE(r.ok || r.known) << r.command << " (" << r.road << "), " << r.target << ", " << r.state << ", "
                                 << r.answer << ": " << r.result;
  if (std::getenv("PL3_EDIT_WALK_COMMAND")) return;
  for (const KnownFault& k : known) {
    const bool met = std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.known == &k && !r.ok; });
    EXPECT_TRUE(met) << k.command << ", " << k.target << ": no longer meets \"" << k.fault
                     << "\": take it out of the known faults";
  }
}

}  // namespace editwalk
