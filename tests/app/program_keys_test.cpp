// The program's keys and menus on a real board, linked as the program is
// linked (its own definitions, no recording fakes): the frame is made by
// WinMain, a board by File, New PCB, keys go through the board window's
// procedure to the command table and menu commands to the frame; a click on
// the documents' tab bar takes the road of real input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/configuration_options.h"
#include "app/frame_menus.h"
#include "app/command_refusals.h"
#include "app/frame_operation_seams.h"
#include "app/object_information.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "geometry/graphic_layouts.h"
#include "draw/display_list.h"
#include "app/owner_drawn_menus.h"
#include "app/ui_seams.h"
#include "app/win_main.h"
#include "drc/drc_options.h"
#include "drc/drc_rules.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/status_seams.h"
#include "edit/window_data.h"
#include "objects/engine_item_seams.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/new_pcb_dialog.h"
#include "pcb/pcb_commands.h"
#include "pcb/pcb_command_seams.h"
#include "platform/dialog_hooks.h"
#include "platform/mdi.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/filing_seams.h"
#include "store/tower.h"
#include "tests/app/program_start_support.h"
#include "ui/layer_stackup.h"

namespace {

// The program from WinMain to its exit, the body run once the frame stands.
void RunProgram(std::function<void(HWND)> body) { EXPECT_TRUE(pl3test::RunProgramWith(std::move(body))); }

HWND ActiveChild() { return reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)); }

// File, New PCB with the copper layer count.
HWND NewBoard(HWND frame, const char* layers = "2") {
  static std::string count;
  count = layers;
  pl3::SetDialogHook(kNewPcbDialogId, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kNewPcbLayersId, count.c_str());
    pl3::ClickDialogButton(dialog, IDOK);
  });
  SendMessageA(frame, WM_COMMAND, 284, 0);
  HWND board = ActiveChild();
  // The board works restored: the menu bar of a maximised child carries the
  // child's system menu, which is the platform's to rebuild.
  if (board) SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(board), 0);
  SetFocus(board);
  return board;
}

void Hold(int vk, bool down) {
  pl3::InjectKey(vk, down);
  pl3::PumpMessages();
}

// Presses the key sequence in the view as the keyboard does: modifiers held,
// the key's down message to the window procedure, modifiers released.
void Press(HWND view, const std::vector<std::uint16_t>& codes) {
  for (std::size_t i = 0; i + 1 < codes.size(); ++i) Hold(codes[i], true);
  SendMessageA(view, WM_KEYDOWN, codes.back(), 0);
  for (std::size_t i = 0; i + 1 < codes.size(); ++i) Hold(codes[i], false);
}
void Press(HWND view, std::uint16_t key) { Press(view, std::vector<std::uint16_t>{key}); }

struct KeySequence {
  std::vector<std::uint16_t> codes;
  std::string text;
  bool operator<(const KeySequence& o) const { return codes < o.codes; }
};

// Every key sequence the table binds in a board window, with the commands
// bound to it.
std::vector<KeySequence> BoardKeys() {
  std::set<KeySequence> keys;
  for (std::uint32_t i = 0; i < LiveCommandTable.count; ++i) {
    const CommandRecord& r = LiveCommandTable.records[i];
    if (r.contextBit != 1 || !r.keyCount) continue;
    keys.insert({std::vector<std::uint16_t>(r.keyCodes, r.keyCodes + r.keyCount), r.keyText ? r.keyText : ""});
  }
  return {keys.begin(), keys.end()};
}

std::string CommandsOf(const KeySequence& key) {
  std::string names;
  for (std::uint32_t i = 0; i < LiveCommandTable.count; ++i) {
    const CommandRecord& r = LiveCommandTable.records[i];
    if (r.contextBit == 1 && r.keyCount == key.codes.size() &&
        std::equal(key.codes.begin(), key.codes.end(), r.keyCodes))
      names += std::string(" ") + r.name;
  }
  return names;
}

bool InternalErrorShown() {
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    if (r.text.rfind("Internal Error", 0) == 0) return true;
  return false;
}

int CountOf(const Tower* design, std::uint16_t code) {
  int n = 0;
  Tower* t = GetChildTower(design, code);
  while (t && FindNextEntity(t)) ++n;
  ReleaseTower(&t);
  return n;
}

bool Modified(const Tower* design) { return GetEntityData(design, kRecordModifiedNote) != nullptr; }

// The pop-up of the frame's bar under its caption.
HMENU Popup(HWND frame, const char* caption) {
  HMENU bar = GetMenu(frame);
  for (int i = 0; bar && i < GetMenuItemCount(bar); ++i) {
    char text[64] = "";
    GetMenuStringA(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (std::strcmp(text, caption) == 0) return GetSubMenu(bar, i);
  }
  return nullptr;
}

// The id of the pop-up's item of that text (owner-drawn items keep their text
// in their record).
UINT ItemId(HMENU popup, const char* text) {
  for (int i = 0; popup && i < GetMenuItemCount(popup); ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA | MIIM_ID | MIIM_FTYPE;
    if (!GetMenuItemInfoA(popup, static_cast<UINT>(i), TRUE, &info)) continue;
    const auto* record = reinterpret_cast<const OwnerDrawnMenuRecord*>(info.dwItemData);
    if ((info.fType & MFT_OWNERDRAW) && record && record->text && std::strcmp(record->text, text) == 0)
      return info.wID;
  }
  return 0;
}

bool Checked(HWND frame, UINT id) { return (GetMenuState(GetMenu(frame), id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
bool Greyed(HWND frame, UINT id) { return (GetMenuState(GetMenu(frame), id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

// ---- A new board -----------------------------------------------------------------

// File, New PCB makes a board with its set-up, layer stack-up and design
// rules, and says nothing: no step the user did not ask for beeps.
TEST(ProgramKeys, ANewBoardHoldsItsRecordsAndDoesNotBeep) {
  RunProgram([](HWND frame) {
    const int beeps = pl3::BeepCount();
    ASSERT_NE(NewBoard(frame, "4"), nullptr);
    EXPECT_EQ(pl3::BeepCount(), beeps);
    const Tower* design = ActiveWindowData->design;

    Tower* setup = NewestChildTower(design, 13200);
    ASSERT_NE(setup, nullptr);
    const auto* value = reinterpret_cast<const BoardValue*>(ChildPayloadOfAtLeast(setup, 13203, sizeof(BoardValue)));
    ASSERT_NE(value, nullptr);
    const double thickness = value->thickness;
    EXPECT_EQ(thickness, 1.6);
    Tower* list = NewestChildTower(setup, 13201);
    const std::uint8_t* pair = ChildPayloadOfAtLeast(list, 13202, 2);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair[0], 1);
    EXPECT_EQ(pair[1], 32);
    ReleaseTower(&list);
    ReleaseTower(&setup);

    // Four copper layers: core, prepreg, core.
    Tower* stored = NewestChildTower(design, Type_LayerStackup);
    ASSERT_NE(stored, nullptr) << "a stack-up is stored";
    ReleaseTower(&stored);
    LayerStackup* stackup = GetLayerStackup(design);
    ASSERT_NE(stackup, nullptr);
    ASSERT_EQ(stackup->count, 3u);
    EXPECT_EQ(stackup->entries[0].type, Stackup_CoreBothCopper);
    EXPECT_EQ(stackup->entries[1].type, Stackup_Prepreg);
    EXPECT_EQ(stackup->entries[2].type, Stackup_CoreBothCopper);
    EXPECT_TRUE(IsLayerStackupValid(stackup));
    std::free(stackup);

    Tower* rules = NewestChildTower(design, Type_DRCRuleSet);
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(CountOf(rules, Type_DRCRule), 3);
    ReleaseTower(&rules);
    for (const DRCOptionEntry* e = DRCOptionTable; e->controlId; ++e)
      EXPECT_EQ(CountOf(design, e->optionCode), 1) << e->optionCode;
    EXPECT_EQ(IsDRCOptionOn(design, 1016), 0);
    EXPECT_EQ(IsDRCOptionOn(design, 1007), 1);
  });
}

// ---- Every key ---------------------------------------------------------------------

// Each default key of a board window, idle and with a tool armed, either acts
// or, for a command this system does not have, is refused with one beep; no
// key reaches a command without its operation.
TEST(ProgramKeys, EveryDefaultKeyActsOrRefusesWithOneBeep) {
  RunProgram([](HWND frame) {
    HWND view = NewBoard(frame);
    ASSERT_NE(view, nullptr);
    CurrentWindowData* w = ActiveWindowData;
    const std::vector<KeySequence> keys = BoardKeys();
    ASSERT_GT(keys.size(), 100u);
    for (const KeySequence& key : keys) {
      for (const bool tool : {false, true}) {
        SCOPED_TRACE(key.text + (tool ? " with a tool armed:" : " idle:") + CommandsOf(key));
        CancelCurrentOperation(view, w);
        if (tool) SendMessageA(frame, WM_COMMAND, 257, 0);  // Insert, Polygon
        ASSERT_EQ(w->EditMode, tool ? Mode_StartInsert : Mode_Idle);
        pl3::ClearResponderRecords();
        const int beeps = pl3::BeepCount();
        Press(view, key.codes);
        pl3::PumpMessages();
        EXPECT_LE(pl3::BeepCount() - beeps, 1);
        EXPECT_FALSE(InternalErrorShown());
        // Keys that size or switch windows leave the board as it was.
        if (ActiveChild() != view) SendMessageA(MDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view), 0);
        SendMessageA(MDIClientWindow, WM_MDIRESTORE, reinterpret_cast<WPARAM>(view), 0);
        w = ActiveWindowData;
      }
    }
    CancelCurrentOperation(view, w);
  });
}

// Esc while a polygon, a plane or a keepout is being entered finishes it: the
// item is stored and the window is idle again, without a beep.
TEST(ProgramKeys, EscapeFinishesAPolygonPlaneOrKeepoutBeingEntered) {
  RunProgram([](HWND frame) {
    HWND view = NewBoard(frame);
    ASSERT_NE(view, nullptr);
    CurrentWindowData* w = ActiveWindowData;
    struct Case {
      UINT tool;  // the Insert menu's command
      std::uint16_t type;
    };
    for (const Case& c : {Case{257, Type_Polygon}, Case{215, Type_Plane}, Case{2578, Type_PolygonKeepout}}) {
      SCOPED_TRACE(c.type);
      SendMessageA(frame, WM_COMMAND, c.tool, 0);
      const int beeps = pl3::BeepCount();
      Press(view, VK_RETURN);  // the first corner at the cursor
      ASSERT_EQ(w->EditMode, Mode_AddNewPolygon);
      for (std::uint16_t step : {VK_RIGHT, VK_DOWN}) {
        for (int i = 0; i < 3; ++i) Press(view, step);
        Press(view, VK_RETURN);
      }
      for (int i = 0; i < 3; ++i) Press(view, VK_LEFT);
      Press(view, VK_ESCAPE);
      EXPECT_EQ(w->EditMode, Mode_Idle);
      EXPECT_EQ(CountOf(w->design, c.type), 1);
      EXPECT_EQ(pl3::BeepCount(), beeps);
    }
  });
}

// T in Edit Selection with one text selected edits that text (432): its
// dialog opens, and nothing beeps.
TEST(ProgramKeys, TOnASelectedTextOpensTheEditTextDialog) {
  RunProgram([](HWND frame) {
    HWND view = NewBoard(frame);
    ASSERT_NE(view, nullptr);
    CurrentWindowData* w = ActiveWindowData;
    static int shown = 0;
    shown = 0;
    pl3::SetDialogHook("StringDialogEx", [](HWND dialog) {
      ++shown;
      pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    pl3::SetDialogHook("EnterTextDlg", [](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
    // One text selected, as a click in idle selects it.
    const std::string name = "R1";
    std::vector<std::uint8_t> payload(TextStoredSize(static_cast<std::uint32_t>(name.size())), 0);
    std::memcpy(payload.data() + offsetof(TextPayload, text), name.data(), name.size());
    Tower* text = InsertEntity(w->design, static_cast<std::uint32_t>(payload.size()), Type_Text, payload.data());
    ASSERT_NE(text, nullptr);
    SelectionInfo* record = AddGraphicToSelection(&w->SelectionList, text, 0, nullptr, w->Cursor.x, w->Cursor.y);
    ASSERT_NE(record, nullptr);
    record->flags |= kSelectionPrimary;
    ReleaseTower(&text);
    w->EditMode = Mode_EditSelection;
    const int beeps = pl3::BeepCount();
    Press(view, 'T');
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(pl3::BeepCount(), beeps);
    CancelCurrentOperation(view, w);
  });
}

// ---- Menus --------------------------------------------------------------------------

// Symbols, Fix All fixes the symbols and leaves the planes; Planes, Fix All
// fixes the planes. Both found by their place in the menus, as a click finds
// them.
TEST(ProgramKeys, FixAllOfEachMenuFixesItsOwnKind) {
  RunProgram([](HWND frame) {
    HWND view = NewBoard(frame);
    ASSERT_NE(view, nullptr);
    CurrentWindowData* w = ActiveWindowData;
    const UINT symbolsFixAll = ItemId(Popup(frame, "&Symbols"), "&Fix All");
    const UINT planesFixAll = ItemId(Popup(frame, "P&lanes"), "&Fix All");
    const UINT planesUnfixAll = ItemId(Popup(frame, "P&lanes"), "&Unfix All");
    ASSERT_NE(symbolsFixAll, 0u);
    ASSERT_NE(planesFixAll, 0u);
    std::vector<std::uint8_t> plane(PolygonStoredSize(3));
    Tower* t = InsertEntity(w->design, static_cast<std::uint32_t>(plane.size()), Type_Plane, plane.data());
    ASSERT_NE(t, nullptr);
    const Entity* stored = TowerEntity(t);
    SendMessageA(frame, WM_COMMAND, symbolsFixAll, 0);
    EXPECT_EQ(stored->flags & kEntityFixed, 0) << "Symbols, Fix All leaves the planes";
    SendMessageA(frame, WM_COMMAND, planesFixAll, 0);
    EXPECT_NE(stored->flags & kEntityFixed, 0);
    SendMessageA(frame, WM_COMMAND, planesUnfixAll, 0);
    EXPECT_EQ(stored->flags & kEntityFixed, 0);
    ReleaseTower(&t);
  });
}

// Nets, Net Editing, Enabled shows its check mark and the other net editing
// items follow it.
TEST(ProgramKeys, NetEditingEnabledShowsItsCheckMark) {
  RunProgram([](HWND frame) {
    ASSERT_NE(NewBoard(frame), nullptr);
    EXPECT_FALSE(Checked(frame, 2515));
    EXPECT_TRUE(Greyed(frame, 2511));
    SendMessageA(frame, WM_COMMAND, 2515, 0);
    EXPECT_EQ(ActiveWindowData->NetEditingEnabled, 1u);
    EXPECT_TRUE(Checked(frame, 2515));
    for (UINT id : {2511u, 2512u, 2513u, 2514u, 2516u}) EXPECT_FALSE(Greyed(frame, id)) << id;
    SendMessageA(frame, WM_COMMAND, 2515, 0);
    EXPECT_FALSE(Checked(frame, 2515));
    for (UINT id : {2511u, 2512u, 2513u, 2514u, 2516u}) EXPECT_TRUE(Greyed(frame, id)) << id;
  });
}

// The status-bar unit codes and the Units menu: 2, 3 and 5 are metric, 0, 1
// and 4 imperial, any other code neither; each menu item sets its family.
TEST(ProgramKeys, TheUnitsMenuShowsTheFamilyOfTheUnitCode) {
  RunProgram([](HWND frame) {
    ASSERT_NE(NewBoard(frame), nullptr);
    struct Case {
      std::uint32_t code;
      bool metric, imperial;
    };
    for (const Case& c : {Case{0, false, true}, Case{1, false, true}, Case{2, true, false}, Case{3, true, false},
                          Case{4, false, true}, Case{5, true, false}, Case{6, false, false}}) {
      DisplayUnitsCode = c.code;
      UpdateUnitsMenu(frame);
      EXPECT_EQ(Checked(frame, 2038), c.metric) << c.code;
      EXPECT_EQ(Checked(frame, 2039), c.imperial) << c.code;
    }
    SendMessageA(frame, WM_COMMAND, 2038, 0);
    EXPECT_EQ(DisplayUnitsCode, 5u);
    EXPECT_TRUE(Checked(frame, 2038));
    SendMessageA(frame, WM_COMMAND, 2039, 0);
    EXPECT_EQ(DisplayUnitsCode, 4u);
    EXPECT_TRUE(Checked(frame, 2039));
  });
}

// The board menu items of commands this system does not have refuse with one
// beep and leave the board unchanged, so that closing it asks nothing.
TEST(ProgramKeys, MenuItemsWithoutTheirOwnerBeepOnceAndChangeNothing) {
  RunProgram([](HWND frame) {
    ASSERT_NE(NewBoard(frame), nullptr);
    const Tower* design = ActiveWindowData->design;
    DeleteChildEntities(design, kRecordModifiedNote);
    for (UINT id : {236u, 446u, 2370u, 2678u, 2372u, 2601u, 2641u, 2536u, 336u, 338u, 2582u, 2583u, 2584u,
                    2661u, 2663u, 2664u, 2286u}) {
      const int beeps = pl3::BeepCount();
      SendMessageA(frame, WM_COMMAND, id, 0);
      EXPECT_EQ(pl3::BeepCount(), beeps + 1) << id;
      EXPECT_FALSE(Modified(design)) << id;
    }
    // The last, the linked schematic's renumbering, says why it refuses.
    char text[128] = {};
    ASSERT_NE(FrameStatusBar(), nullptr);
    SendMessageA(FrameStatusBar(), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, kNoLinkUpdateText);
  });
}

// The netlist exports, which have no writer, and the autorouter entries say
// why they do nothing, in one box each; Bill Of Materials sent by itself asks where to
// write the designator list, as its From PCB... entry does.
TEST(ProgramKeys, RefusedExportsAndTheAutorouterSayWhy) {
  RunProgram([](HWND frame) {
    ASSERT_NE(NewBoard(frame), nullptr);
    struct Case {
      UINT id;
      const char* caption;
      const char* text;
    };
    for (const Case& c : {Case{2370, "Export", ExportRefusalText(2370)},
                          Case{2678, "Export", ExportRefusalText(2678)}, Case{2582, "Autorouter", kNoAutorouterText},
                          Case{2664, "Autorouter", kNoAutorouterText}}) {
      pl3::ClearResponderRecords();
      SendMessageA(frame, WM_COMMAND, c.id, 0);
      ASSERT_EQ(pl3::ResponderRecords().size(), 1u) << c.id;
      EXPECT_EQ(pl3::ResponderRecords()[0].caption, c.caption) << c.id;
      ASSERT_NE(c.text, nullptr);
      EXPECT_EQ(pl3::ResponderRecords()[0].text, c.text) << c.id;
    }
    EXPECT_EQ(ExportRefusalText(2265), nullptr);
    EXPECT_EQ(ExportRefusalText(236), nullptr);
    // A netlist to list (an empty one).
    Tower* netlist = InsertEmptyEntity(ActiveWindowData->design, Type_NetHierGroup);
    ReleaseTower(&netlist);
    pl3::ClearResponderRecords();
    const int beeps = pl3::BeepCount();
    SendMessageA(frame, WM_COMMAND, 2371, 0);
    EXPECT_EQ(pl3::BeepCount(), beeps);
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
    EXPECT_EQ(pl3::ResponderRecords()[0].kind, pl3::ResponderKind::SaveFile);
  });
}

// The Query key ("Q") over a track opens the Info dialog with the track's net
// and layer lines.
TEST(ProgramKeys, QueryOverATrackOpensInfoWithItsNetAndLayer) {
  static std::string title;
  static std::vector<std::string> lines;
  RunProgram([](HWND frame) {
    HWND view = NewBoard(frame);
    ASSERT_NE(view, nullptr);
    CurrentWindowData* w = ActiveWindowData;
    ASSERT_NE(w, nullptr);
    // A track across client pixel (100, 100).
    const std::int32_t zoom = static_cast<std::int32_t>(w->Zoom);
    const std::int32_t x = (100 + w->ViewOriginX) * zoom, y = (100 + w->ViewOriginY) * zoom;
    pl3::TrackLayout track{};
    track.head.layer = Layer_Top;
    track.head.transform = pl3::kIdentityTransform;
    track.width = 3 * zoom;
    track.x1 = x - 40 * zoom;
    track.y1 = y;
    track.x2 = x + 40 * zoom;
    track.y2 = y;
    Tower* t = InsertEntity(w->design, sizeof track, Type_Track, &track);
    PutEntityOnDisplayList(static_cast<DisplayList*>(w->Display), t);
    ReleaseTower(&t);
    w->Cursor = {x, y};
    pl3::SetDialogHook(kInfoDialogId, [](HWND dialog) {
      char text[128] = {};
      GetWindowTextA(dialog, text, sizeof text);
      title = text;
      HWND list = GetDlgItem(dialog, kInfoList);
      for (int i = 0; i < static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); ++i) {
        char line[256] = {};
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
        lines.emplace_back(line);
      }
      pl3::ClickDialogButton(dialog, IDOK);
    });
    SetFocus(view);
    SendMessageA(view, WM_KEYDOWN, 'Q', 0);
  });
  EXPECT_EQ(title, "Query Track");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Net : (none)");
  EXPECT_EQ(lines[1].substr(0, 8), "Layer : ");
}

}  // namespace

// ---- The documents' tab bar --------------------------------------------------------------

// A click on a document's tab in the bar over the documents makes that
// document active and its tab the current one, through the same routing of
// input a real click takes.
TEST(ProgramTabs, AClickOnADocumentsTabActivatesThatDocument) {
  RunProgram([](HWND frame) {
    HWND first = NewBoard(frame);
    HWND second = NewBoard(frame);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(ActiveChild(), second);
    const auto* tabs = static_cast<const TabStrip*>(GetPropA(MDIClientWindow, "TabData"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count, 2);
    // The tabs take their places when the bar is drawn.
    RedrawWindow(MDIClientWindow, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    pl3::PumpMessages();
    const TabStripTab* tab = tabs->first;
    ASSERT_FALSE(IsRectEmpty(&tab->rect));
    ASSERT_EQ(tab->key, first);
    RECT window{};
    GetWindowRect(MDIClientWindow, &window);
    const POINT at{window.left + (tab->rect.left + tab->rect.right) / 2,
                   window.top + (tab->rect.top + tab->rect.bottom) / 2};
    ASSERT_EQ(WindowFromPoint(at), MDIClientWindow);
    pl3::InjectMouseMove(at);
    pl3::InjectMouseButton(pl3::MouseButton::Left, true, at);
    pl3::InjectMouseButton(pl3::MouseButton::Left, false, at);
    pl3::PumpMessages();
    EXPECT_EQ(ActiveChild(), first);
    EXPECT_EQ(tabs->current, tab);
  });
}
