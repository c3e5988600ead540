// The menu walk: the program linked as it is shipped (its own definitions, no
// recording fakes) opens each kind of document and each view (a board's 3D
// and contour views, a SPICE plot), walks every item of the frame's menu bar
// through its pop-ups and sends each as a click would. Each
// item acts (the document, the window's state or the menus changed), opens
// a dialog or window (closed again), refuses (a beep), or shows nothing.
// No item may refuse unless menu_walk_known_refusals.h names it; the table of
// every item is printed. The view commands whose state can be read back are
// checked for what they act on, not only for a change (kViewEffects).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/owner_drawn_menus.h"
#include "app/win_main.h"
#include "edit/engine_seams.h"
#include "edit/window_data.h"
#include "library/package_editor.h"
#include "objects/datums.h"
#include "objects/graphic_records.h"
#include "output/view3d.h"
#include "pcb/netlist_import.h"
#include "pcb/new_pcb_dialog.h"
#include "platform/dialog_hooks.h"
#include "platform/kernel_files.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "schematic/spice_window_seams.h"
#include "store/filing_seams.h"
#include "store/tower.h"
#include "tests/app/menu_walk_known_refusals.h"
#include "tests/app/program_start_support.h"

namespace {

// Items the walk does not send, with why.
struct Skipped {
  unsigned id;
  const char* why;
};
constexpr Skipped kSkipped[] = {
    {283, "Exit ends the program under the walk"},
    {327, "Close is sent last, on its own: it takes the walked document away"},
};

struct DocumentKind {
  const char* name;
  UINT newCommand;       // File, New ...; 0 for the frame with no document
  UINT viewCommand = 0;  // the command that opens a view of the new document
  bool spicePlot = false;  // a plot window, as the simulator opens one
};
constexpr DocumentKind kKinds[] = {
    {"no document", 0},      {"PCB", 284},          {"schematic", 285},
    {"PCB symbol", 292},     {"pad stack", 293},    {"shape", 294},
    {"schematic symbol", 2282}, {"schematic package", 2326},
    {"3D view", 284, 2571},  {"contour view", 284, 2690}, {"SPICE plot view", 0, 0, true},
};

struct Item {
  std::string path;
  UINT id;
  bool greyed;
};

enum class Outcome { Acts, Dialog, Refuses, Quiet, Greyed, Skipped };
const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::Acts: return "acts";
    case Outcome::Dialog: return "dialog";
    case Outcome::Refuses: return "REFUSES";
    case Outcome::Quiet: return "quiet";
    case Outcome::Greyed: return "greyed";
    case Outcome::Skipped: return "skipped";
  }
  return "?";
}

// The program from WinMain to its exit, the body run once the frame stands.
void RunProgram(std::function<void(HWND)> body) { EXPECT_TRUE(pl3test::RunProgramWith(std::move(body), 8)); }

HWND ActiveChild() { return reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)); }

std::vector<HWND> Children() {
  std::vector<HWND> out;
  for (HWND c = MDIClientWindow ? GetWindow(MDIClientWindow, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT))
    out.push_back(c);
  return out;
}

BOOL CollectTopLevel(HWND window, LPARAM list) {
  if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> out;
  EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&out));
  return out;
}

std::string ItemText(HMENU menu, int position) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA | MIIM_FTYPE;
  if (GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info) && (info.fType & MFT_OWNERDRAW)) {
    const auto* record = reinterpret_cast<const OwnerDrawnMenuRecord*>(info.dwItemData);
    if (record && record->text) return record->text;
  }
  char text[128] = "";
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

void CollectItems(HMENU menu, const std::string& path, int depth, std::vector<Item>* out) {
  for (int i = 0; menu && depth < 8 && i < GetMenuItemCount(menu); ++i) {
    const std::string here = path + (path.empty() ? "" : " > ") + ItemText(menu, i);
    if (HMENU sub = GetSubMenu(menu, i)) {
      CollectItems(sub, here, depth + 1, out);
      continue;
    }
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) continue;
    const UINT id = GetMenuItemID(menu, i);
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    out->push_back({here, id, (state & (MF_GRAYED | MF_DISABLED)) != 0});
  }
}

// The check and grey marks of every item of the bar.
std::string MenuMarks(HMENU menu, int depth = 0) {
  std::string marks;
  for (int i = 0; menu && depth < 8 && i < GetMenuItemCount(menu); ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      marks += "(" + MenuMarks(sub, depth + 1) + ")";
      continue;
    }
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    marks += std::to_string(GetMenuItemID(menu, i)) + ":" + std::to_string(state & (MF_CHECKED | MF_GRAYED)) + ",";
  }
  return marks;
}

// A digest of the document's own records (each child of the design: type,
// flags, size and payload bytes).
std::uint64_t DesignDigest(const Tower* design) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  Tower* all = design ? GetAllChildrenTower(design) : nullptr;
  while (all && FindNextEntity(all)) {
    const Entity* e = TowerEntity(all);
    mix(e->typeCode);
    mix(static_cast<std::uint64_t>(e->flags & ~kEntityTransientBits));
    mix(e->payloadSize);
    const std::uint8_t* p = EntityPayload(e);
    for (std::uint32_t i = 0; i < e->payloadSize && i < 4096; ++i) mix(p[i]);
  }
  ReleaseTower(&all);
  return h;
}

// What a user could see change: the window's state, the document, the
// menus, the windows and their titles.
std::string StateOf(HWND frame) {
  std::string s;
  char title[256] = "";
  GetWindowTextA(frame, title, sizeof title);
  s += title;
  for (HWND c : Children()) {
    GetWindowTextA(c, title, sizeof title);
    s += std::string("|") + title;
  }
  if (const CurrentWindowData* w = ActiveWindowData) {
    s += "|mode " + std::to_string(w->EditMode) + " layer " + std::to_string(w->CurrentLayer) + " zoom " +
         std::to_string(w->Zoom) + " origin " + std::to_string(w->ViewOriginX) + "," +
         std::to_string(w->ViewOriginY) + " cursor " + std::to_string(w->Cursor.x) + "," +
         std::to_string(w->Cursor.y) + " design " + std::to_string(DesignDigest(w->design));
  }
  s += "|" + MenuMarks(GetMenu(frame));
  return s;
}

// ---- What the view commands act on ----------------------------------------------------

// A coordinate origin no command chooses, put in place before a command that
// must leave it (or replace it).
constexpr pl3::Point kStrayOrigin{300000000, 300000000};
// Goto Origin's origin and the cursor it starts from: inside the drawing
// area (5 to 50 inches) and on the inch and millimetre grids alike (5 inch
// steps), so that the cursor can stand at the origin whatever the grid.
constexpr pl3::Point kGridOrigin{365760000, 365760000};
constexpr pl3::Point kGridCursor{548640000, 548640000};

CurrentWindowData* WindowBlock(HWND window) {
  return reinterpret_cast<CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The state a view command acts on, put away from where the command leaves
// it before it is sent (`arrange`), and read back after (`unmet`: what is
// wrong, empty when the command did what it should).
struct ViewEffect {
  const char* kind;  // the walk's kind, or "2D" for every editor with the View menu
  UINT id;
  void (*arrange)(HWND view);
  std::string (*unmet)(HWND view);
};

std::string PointText(pl3::Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
bool Same(pl3::Point a, pl3::Point b) { return a.x == b.x && a.y == b.y; }

// 3D view: Reset Origin puts the view's pan back to 0 and leaves the
// coordinate origin of the window's block alone.
void PanAway(HWND view) {
  View3DState* s = View3DStateOf(view);
  if (!s) return;
  s->panX = 0.25;
  s->panY = -0.5;
  s->block.CoordinateOrigin = kStrayOrigin;
}
std::string PanNotReset(HWND view) {
  const View3DState* s = View3DStateOf(view);
  if (!s) return "no 3D view state";
  std::string wrong;
  if (s->panX != 0.0 || s->panY != 0.0)
    wrong += "the pan stayed " + std::to_string(s->panX) + "," + std::to_string(s->panY) + "; ";
  if (!Same(s->block.CoordinateOrigin, kStrayOrigin))
    wrong += "the coordinate origin moved to " + PointText(s->block.CoordinateOrigin) + "; ";
  return wrong;
}

// 3D view modes: each item's mode, arranged from another one.
template <std::uint32_t From>
void ModeFrom(HWND view) {
  if (View3DState* s = View3DStateOf(view)) s->mode = From;
}
template <std::uint32_t Mode>
std::string ModeNot(HWND view) {
  const View3DState* s = View3DStateOf(view);
  if (!s) return "no 3D view state";
  return s->mode == Mode ? "" : "the view mode is " + std::to_string(s->mode) + ", not " + std::to_string(Mode);
}

// Editors: Reset Origin takes a board's origin to its "MASTER" datum and
// any other editor's away from where it was put.
void OriginAway(HWND view) {
  if (CurrentWindowData* w = WindowBlock(view)) w->CoordinateOrigin = kStrayOrigin;
}
std::string OriginNotReset(HWND view) {
  const CurrentWindowData* w = WindowBlock(view);
  if (!w) return "no window state";
  if (w->editorKind == kEditorPcb) {
    const DatumPayload* master = FindDatumByName(w->design, kMasterDatumName);
    if (!master) return "the board has no MASTER datum";
    const pl3::Point at{master->x, master->y};
    if (Same(w->CoordinateOrigin, at)) return "";
    return "the origin is " + PointText(w->CoordinateOrigin) + ", not the MASTER datum " + PointText(at);
  }
  return !Same(w->CoordinateOrigin, kStrayOrigin) ? "" : "the origin stayed where it was put";
}

// Goto Origin: the cursor goes to the coordinate origin.
void CursorAway(HWND view) {
  if (CurrentWindowData* w = WindowBlock(view)) {
    w->CoordinateOrigin = kGridOrigin;
    w->Cursor = kGridCursor;
  }
}
std::string CursorNotAtOrigin(HWND view) {
  const CurrentWindowData* w = WindowBlock(view);
  if (!w) return "no window state";
  return Same(w->Cursor, w->CoordinateOrigin)
             ? ""
             : "the cursor is at " + PointText(w->Cursor) + ", the origin at " + PointText(w->CoordinateOrigin);
}

// Zoom, Unzoom, Pan and Set Origin: the edit mode each enters from idle.
void Idle(HWND) {}
template <std::uint8_t Mode>
std::string EditModeNot(HWND view) {
  const CurrentWindowData* w = WindowBlock(view);
  if (!w) return "no window state";
  return w->EditMode == Mode ? "" : "the edit mode is " + std::to_string(w->EditMode) + ", not " + std::to_string(Mode);
}

constexpr ViewEffect kViewEffects[] = {
    {"3D view", 461, &PanAway, &PanNotReset},
    {"3D view", 2619, &ModeFrom<View3D_Mixed>, &ModeNot<View3D_Symbols>},
    {"3D view", 2599, &ModeFrom<View3D_Mixed>, &ModeNot<View3D_IDF>},
    {"3D view", 2617, &ModeFrom<View3D_Symbols>, &ModeNot<View3D_Mixed>},
    {"3D view", 2621, &ModeFrom<View3D_Mixed>, &ModeNot<View3D_NoComponents>},
    {"2D", 461, &OriginAway, &OriginNotReset},
    {"2D", 266, &CursorAway, &CursorNotAtOrigin},
    {"2D", 259, &Idle, &EditModeNot<34>},
    {"2D", 260, &Idle, &EditModeNot<35>},
    {"2D", 261, &Idle, &EditModeNot<36>},
    {"2D", 262, &Idle, &EditModeNot<37>},
};

bool HasViewMenu(const std::string& kind) {
  for (const char* k : {"PCB", "schematic", "PCB symbol", "pad stack", "shape", "schematic symbol"})
    if (kind == k) return true;
  return false;
}
const ViewEffect* ViewEffectOf(const std::string& kind, UINT id) {
  for (const ViewEffect& e : kViewEffects)
    if (e.id == id && (kind == e.kind || (std::strcmp(e.kind, "2D") == 0 && HasViewMenu(kind)))) return &e;
  return nullptr;
}

const char* KnownRefusalReason(const std::string& kind, UINT id) {
  for (const menuwalk::KnownRefusal& r : menuwalk::kKnownRefusals)
    if (r.id == id && (std::strcmp(r.kind, "*") == 0 || kind == r.kind)) return r.reason;
  return nullptr;
}
const char* SkipReason(UINT id) {
  for (const Skipped& s : kSkipped)
    if (s.id == id) return s.why;
  return nullptr;
}

struct Row {
  std::string kind, path;
  UINT id;
  Outcome outcome;
  std::string detail;
  bool effectChecked = false;
  std::string effectUnmet;  // what a view command left undone (kViewEffects)
};

int gDialogs = 0;
std::string gDialogCaptions;

// Every dialog the walk meets: its caption noted, then Cancel (Escape).
void WatchDialogs() {
  pl3::SetFallbackDialogHook([](HWND dialog) {
    ++gDialogs;
    char caption[128] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    gDialogCaptions += std::string(gDialogCaptions.empty() ? "" : ", ") + "\"" + caption + "\"";
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
}

// Opens the kind's document: its set-up dialogs are answered OK (New PCB
// with two copper layers, New Package with a name, value, designator and
// three pins). Null for the frame alone.
HWND OpenDocument(HWND frame, const DocumentKind& kind) {
  if (!kind.newCommand) return nullptr;
  pl3::SetDialogHook(kNewPcbDialogId, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kNewPcbLayersId, "2");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  pl3::SetDialogHook(kPackageInfoDialogId, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kPackageInfoName, "DIL14");
    pl3::TypeDialogText(dialog, kPackageInfoValue, "74HC04");
    pl3::TypeDialogText(dialog, kPackageInfoDesignator, "U");
    pl3::TypeDialogText(dialog, kPackageInfoPins, "3");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  pl3::SetFallbackDialogHook([](HWND dialog) { pl3::ClickDialogButton(dialog, IDOK); });
  const std::size_t before = Children().size();
  SendMessageA(frame, WM_COMMAND, kind.newCommand, 0);
  pl3::PumpMessages();
  pl3::ClearDialogHooks();
  HWND child = ActiveChild();
  if (Children().size() <= before || !child) return nullptr;
  // Restored: a maximised child's system menu rides on the bar.
  SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
  SetFocus(child);
  return child;
}

const CurrentWindowData* BlockOf(HWND window) {
  return reinterpret_cast<const CurrentWindowData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The kind's view, walked in place of its document: the board's 3D or
// contour view opened by its command (the board stays open behind it), or a
// plot window. Null when none opened.
HWND OpenView(HWND frame, HWND document, const DocumentKind& kind) {
  const std::vector<HWND> before = Children();
  if (kind.spicePlot) {
    CreateSpicePlotWindow(ProgramInstance, nullptr, nullptr);
  } else {
    if (!document) return nullptr;
    SendMessageA(frame, WM_COMMAND, kind.viewCommand, 0);
  }
  pl3::PumpMessages();
  HWND view = ActiveChild();
  if (!view || std::find(before.begin(), before.end(), view) != before.end()) return nullptr;
  // The board the view was made from keeps the list it was made from.
  if (document) {
    EXPECT_NE(BlockOf(document)->Display, nullptr) << kind.name << ": the board lost its display list";
  }
  SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(view), 0);
  SetFocus(view);
  return view;
}

// Puts the walk back where it was: new windows and documents closed without
// saving, the document active and idle.
void Restore(HWND document, const std::vector<HWND>& children, const std::vector<HWND>& topLevel) {
  pl3::ClearDialogHooks();
  for (HWND c : Children()) {
    if (std::find(children.begin(), children.end(), c) != children.end()) continue;
    // Closed as the user closes it: its save question answered No.
    pl3::PushButtonAnswer(IDNO);
    SendMessageA(c, WM_CLOSE, 0, 0);
    pl3::PumpMessages();
  }
  // An answer no question took is drained, so that it answers nothing later.
  while (pl3::PendingAnswerCount()) MessageBox(nullptr, "", "", MB_YESNOCANCEL);
  for (HWND t : TopLevelWindows()) {
    if (std::find(topLevel.begin(), topLevel.end(), t) != topLevel.end()) continue;
    SendMessageA(t, WM_CLOSE, 0, 0);
    if (IsWindow(t) && IsWindowVisible(t)) ShowWindow(t, SW_HIDE);
  }
  if (document && IsWindow(document)) {
    if (ActiveChild() != document)
      SendMessageA(MDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(document), 0);
    SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(document), 0);
    if (ActiveWindowData) CancelCurrentOperation(document, ActiveWindowData);
    SetFocus(document);
  }
  pl3::PumpMessages();
}

Row Send(HWND frame, HWND document, const std::string& kind, const Item& item) {
  Row row{kind, item.path, item.id, Outcome::Quiet, "", false, ""};
  if (item.greyed) {
    row.outcome = Outcome::Greyed;
    return row;
  }
  if (const char* why = SkipReason(item.id)) {
    row.outcome = Outcome::Skipped;
    row.detail = why;
    return row;
  }
  const std::vector<HWND> children = Children(), topLevel = TopLevelWindows();
  const ViewEffect* effect = document ? ViewEffectOf(kind, item.id) : nullptr;
  if (effect) effect->arrange(document);
  const std::string before = StateOf(frame);
  const int beeps = pl3::BeepCount();
  pl3::ClearResponderRecords();
  gDialogs = 0;
  gDialogCaptions.clear();
  WatchDialogs();
  SendMessageA(frame, WM_COMMAND, item.id, 0);
  pl3::PumpMessages();
  const std::vector<HWND> childrenAfter = Children(), topLevelAfter = TopLevelWindows();
  const std::string after = StateOf(frame);
  if (effect) {
    row.effectChecked = true;
    row.effectUnmet = IsWindow(document) ? effect->unmet(document) : "the window closed";
  }
  std::string boxes;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    boxes += std::string(boxes.empty() ? "" : ", ") + "\"" + r.caption + ": " + r.text.substr(0, 60) + "\"";
  const bool newWindow = std::any_of(topLevelAfter.begin(), topLevelAfter.end(), [&](HWND t) {
    return std::find(topLevel.begin(), topLevel.end(), t) == topLevel.end();
  });
  if (pl3::BeepCount() > beeps) {
    row.outcome = Outcome::Refuses;
    row.detail = boxes;
  } else if (gDialogs || !boxes.empty() || newWindow) {
    row.outcome = Outcome::Dialog;
    row.detail = gDialogCaptions + (gDialogCaptions.empty() || boxes.empty() ? "" : ", ") + boxes;
    if (newWindow && row.detail.empty()) row.detail = "a window";
  } else if (after != before || childrenAfter != children) {
    row.outcome = Outcome::Acts;
  }
  Restore(document, children, topLevel);
  return row;
}

TEST(MenuWalk, EveryItemOfEveryDocumentKindActsOrOpensADialogOrIsAKnownRefusal) {
  std::vector<Row> rows;
  std::set<std::string> unopened;
  RunProgram([&](HWND frame) {
    // The centroid export, as the program finds it in its "Plugins" folder.
    ASSERT_NE(LoadPlugin(pl3::ProgramPath(PL3_PLUGIN_DIR "/torvex.plx").c_str()), nullptr);
    for (const DocumentKind& kind : kKinds) {
      HWND document = OpenDocument(frame, kind);
      if (kind.viewCommand || kind.spicePlot) document = OpenView(frame, document, kind);
      if ((kind.newCommand || kind.spicePlot) && !document) {
        unopened.insert(kind.name);
        continue;
      }
      std::vector<Item> items;
      CollectItems(GetMenu(frame), "", 0, &items);
      EXPECT_GT(items.size(), 10u) << kind.name;
      for (const Item& item : items) {
        SCOPED_TRACE(std::string(kind.name) + ": " + item.path);
        rows.push_back(Send(frame, document, kind.name, item));
        ASSERT_TRUE(IsWindow(frame));
        ASSERT_TRUE(!document || IsWindow(document)) << "the walked document closed";
      }
      if (!document) continue;
      // Close, last: the document goes (unsaved changes are not kept).
      pl3::PushButtonAnswer(IDNO);
      const std::size_t open = Children().size();
      SendMessageA(frame, WM_COMMAND, 327, 0);
      pl3::PumpMessages();
      while (pl3::PendingAnswerCount()) MessageBox(nullptr, "", "", MB_YESNOCANCEL);
      rows.push_back({kind.name, "&File > &Close", 327, Children().size() < open ? Outcome::Acts : Outcome::Quiet, "", false, ""});
      // Whatever else is still open goes too, so that each kind starts alone.
      Restore(nullptr, {}, TopLevelWindows());
    }
  });
  EXPECT_TRUE(unopened.empty()) << "kinds that did not open: " << *unopened.begin();

  std::printf("%-18s %-6s %-8s %-60s %s\n", "kind", "id", "outcome", "item", "detail");
  int refusals = 0;
  for (const Row& r : rows) {
    std::printf("%-18s %-6u %-8s %-60s %s\n", r.kind.c_str(), r.id, OutcomeName(r.outcome), r.path.c_str(),
                r.detail.c_str());
    if (r.outcome != Outcome::Refuses) continue;
    ++refusals;
    EXPECT_NE(KnownRefusalReason(r.kind, r.id), nullptr)
        << r.kind << ": " << r.path << " (" << r.id << ") refuses and is not a known refusal";
  }
  std::printf("%zu items, %d refusals\n", rows.size(), refusals);
  // The view commands did what they do to the state they act on; each row
  // of the table was met by the walk.
  for (const Row& r : rows)
    EXPECT_TRUE(r.effectUnmet.empty()) << r.kind << ": " << r.path << " (" << r.id << "): " << r.effectUnmet;
  for (const ViewEffect& e : kViewEffects) {
    const bool met = std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
      return r.effectChecked && r.id == e.id && (r.kind == e.kind || std::strcmp(e.kind, "2D") == 0);
    });
    EXPECT_TRUE(met) << e.kind << " " << e.id << ": the walk never sent it";
  }
  // Every row of the known list is still met somewhere: a row whose owner
  // landed is taken out of the list.
  for (const menuwalk::KnownRefusal& k : menuwalk::kKnownRefusals) {
    const bool met = std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
      return r.id == k.id && r.outcome == Outcome::Refuses && (std::strcmp(k.kind, "*") == 0 || r.kind == k.kind);
    });
    EXPECT_TRUE(met) << k.id << " (" << k.reason << ") no longer refuses: take it out of the known refusals";
  }
}

}  // namespace
