// The Swap Single Pins tool in a board window: Swap Single Pins arms it, and
// a click on a pad lists the pins of its component that the imported
// netlist's swap groups let it be exchanged with: a beep where there is no
// choice, a menu where there is. Choosing beeps and changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "edit/edit_modes.h"
#include "edit/engine_seams.h"
#include "edit/picking.h"
#include "edit/tool_commands.h"
#include "edit/window_data.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/type_codes.h"
#include "pcb/board_generator.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/pin_swap.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "store/item_stream.h"
#include "store/tower.h"
#include "tests/pcb/board_road_fixture.h"
#include "tests/pcb/netlist_records.h"

namespace {

struct Pad {
  const char* name;
  int x, y;  // grid steps from the symbol's origin
};

// One item of a menu as shown: its text, id, whether greyed or a separator,
// and the items of its submenu.
struct MenuLine {
  std::string text;
  UINT id = 0;
  bool greyed = false;
  bool separator = false;
  std::vector<MenuLine> sub;
};

std::vector<MenuLine> Lines(HMENU menu) {
  std::vector<MenuLine> lines;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    MenuLine line;
    char text[160] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    line.text = text;
    line.id = GetMenuItemID(menu, i);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    line.greyed = (state & MF_GRAYED) != 0;
    line.separator = (state & MF_SEPARATOR) != 0;
    if (HMENU sub = GetSubMenu(menu, i)) line.sub = Lines(sub);
    lines.push_back(line);
  }
  return lines;
}

class PinSwap : public pcbtest::BoardRoadTest {
 protected:
  void SetUp() override {
    BoardRoadTest::SetUp();
    SetPixelsPerStep(20);
  }
  // A placed component of pads with their names at grid points about `at`.
  void Component(const char* designator, int atX, int atY, std::initializer_list<Pad> pads) {
    Tower* definition = InsertEntity(b->design, 0, Type_SymbolDefinition, nullptr);
    Tower* stack = GeneratePadStack(definition, step / 4, step / 2);
    std::uint32_t xref = 0;
    for (const Pad& p : pads) {
      Tower* pad = GeneratePad(definition, stack, ++xref, {p.x * step, p.y * step});
      SetPadLabel(pad, p.name);
      ReleaseTower(&pad);
    }
    const pl3::Point at = World(atX, atY);
    Tower* instance = GeneratePlacedSymbol(b->design, definition, at.x, at.y, std::vector<GeneratedPin>(pads.size()));
    Tower* group = InsertEmptyEntity(instance, Type_Designator);
    Tower* text = InsertEntity(group, static_cast<std::uint32_t>(std::strlen(designator) + 1), Type_DesignatorString,
                               designator);
    for (Tower** t : {&text, &group, &instance, &stack, &definition}) ReleaseTower(t);
    b->Display = RebuildDisplayList(b->design, static_cast<DisplayList*>(b->Display));
    RedrawView(window);
  }
  // The component's Imported Symbol with its swap groups, each in its order;
  // the first group given comes first in store order.
  void SwapGroups(const char* designator, std::vector<std::vector<std::string>> groups) {
    Tower* symbol = netlisttest::AddImportedSymbol(b->design, designator, {}, 0);
    std::reverse(groups.begin(), groups.end());
    for (std::vector<std::string>& pins : groups) {
      Tower* group = InsertEmptyEntity(symbol, kTypeSwapGroup);
      std::reverse(pins.begin(), pins.end());
      for (const std::string& pin : pins) {
        Tower* t = InsertEntity(group, static_cast<std::uint32_t>(pin.size() + 1), kTypeSwapPinName, pin.c_str());
        ReleaseTower(&t);
      }
      ReleaseTower(&group);
    }
    ReleaseTower(&symbol);
  }
  // A placed pad (117) of the component, by its name.
  Tower* PlacedPad(const char* designator, const char* name) {
    Tower* found = nullptr;
    Tower* symbols = GetChildTower(b->design, Type_SymbolInstance);
    while (!found && symbols && FindNextEntity(symbols)) {
      Tower* symbol = DuplicateTower(symbols);
      LastLevel(symbol).flags = kLevelLast | kLevelPositioned;
      Tower* group = OpenChildTower(symbol, Type_Designator);
      Tower* text = group ? OpenChildTower(group, Type_DesignatorString) : nullptr;
      const bool mine = text && std::strcmp(reinterpret_cast<const char*>(TowerPayload(text)), designator) == 0;
      Tower* pads = mine ? GetChildTower(symbol, Type_PadStackInstanceInfo) : nullptr;
      while (!found && pads && FindNextEntity(pads)) {
        Tower* pad = DuplicateTower(pads);
        LastLevel(pad).flags = kLevelLast | kLevelPositioned;
        Tower* own = FindDefinitionPadStackInstance(pad, b->design);
        const char* label = own ? GetPadLabelName(own) : nullptr;
        if (label && std::strcmp(label, name) == 0) found = DuplicateTower(pad);
        ReleaseTower(&own);
        ReleaseTower(&pad);
      }
      for (Tower** t : {&pads, &text, &group, &symbol}) ReleaseTower(t);
    }
    ReleaseTower(&symbols);
    return Keep(found);
  }
  Tower* Keep(Tower* t) {
    kept.push_back(t);
    return t;
  }
  void TearDown() override {
    for (Tower*& t : kept) ReleaseTower(&t);
    BoardRoadTest::TearDown();
  }
  std::vector<std::string> Partners(const char* designator, const char* name, std::size_t* count = nullptr) {
    SwappablePins pins;
    const std::size_t n = GetSwappablePins(PlacedPad(designator, name), &pins);
    if (count) *count = n;
    std::vector<std::string> out(pins.partners.begin(), pins.partners.end());
    EXPECT_EQ(n, out.size());
    return out;
  }

  // The next menu is kept and answered with the keys (none: dismissed).
  void AnswerMenu(std::vector<int> keys) {
    menus = 0;
    pl3::SetMenuHook([this, keys](HMENU menu, HWND) {
      ++menus;
      shown = Lines(menu);
      for (int key : keys) pl3::InjectKeyStroke(key);
      if (keys.empty()) pl3::InjectKeyStroke(VK_ESCAPE);
    });
  }
  void NoMenu() {
    menus = 0;
    pl3::SetMenuHook([this](HMENU, HWND) {
      ++menus;
      pl3::InjectKeyStroke(VK_ESCAPE);
    });
  }
  // The tool's click at a grid point, with the beeps it made and their kind.
  int ClickTool(int x, int y) {
    const int beeps = pl3::BeepCount();
    MouseTo(x, y);
    Settle();
    PinSwapClick(window);
    return pl3::BeepCount() - beeps;
  }
  std::vector<std::uint8_t> Stream() const { return WriteRecordStream(TowerEntity(b->design)); }

  std::vector<Tower*> kept;
  std::vector<MenuLine> shown;
  int menus = 0;
};

// The partners come from the first group of exactly the pad's designator
// that names its pin, in group order, the pin itself left out.
TEST_F(PinSwap, SwappablePinsAreTheOthersOfTheFirstGroupNamingThePin) {
  Component("U1", 0, 0, {{"1", 0, 0}, {"2", 2, 0}, {"3", 4, 0}, {"4", 6, 0}});
  Component("U2", 0, 5, {{"1", 0, 0}});
  SwapGroups("u1", {{"1", "4"}});  // another designator: the case counts
  SwapGroups("U1", {{"2", "3"}, {"3", "1", "4"}, {"1", "2"}});
  EXPECT_EQ(Partners("U1", "1"), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(Partners("U1", "3"), (std::vector<std::string>{"2"}));
  EXPECT_EQ(Partners("U1", "4"), (std::vector<std::string>{"3", "1"}));
  EXPECT_TRUE(Partners("U2", "1").empty()) << "no Imported Symbol of U2";
  SwappablePins pins;
  GetSwappablePins(PlacedPad("U1", "2"), &pins);
  EXPECT_EQ(pins.designator, "U1");
  EXPECT_EQ(pins.pinName, "2");
}

// A pin-name record without its terminator within the record is no name:
// never read past, never matched.
TEST_F(PinSwap, APinNameWithoutItsTerminatorIsPassedOver) {
  Component("U1", 0, 0, {{"1", 0, 0}, {"2", 2, 0}});
  SwapGroups("U1", {{"1", "2"}});
  Tower* netlist = netlisttest::NetHierGroup(b->design);
  Tower* symbols = GetChildTower(netlist, Type_ImportedSymbol);
  ReleaseTower(&netlist);
  ASSERT_TRUE(symbols && FindNextEntity(symbols));
  LastLevel(symbols).flags |= kLevelPositioned;
  Tower* group = OpenChildTower(symbols, kTypeSwapGroup);
  const char unterminated[16] = {'3', '3', '3', '3', '3', '3', '3', '3', '3', '3', '3', '3', '3', '3', '3', '3'};
  Tower* bad = InsertEntity(group, sizeof unterminated, kTypeSwapPinName, unterminated);
  ASSERT_EQ(TowerEntity(bad)->payloadSize, 16u) << "a payload filled to its end";
  for (Tower** t : {&bad, &group, &symbols}) ReleaseTower(t);
  EXPECT_EQ(Partners("U1", "1"), (std::vector<std::string>{"2"}));
}

// One pad: no group, an exclamation beep; one partner, a plain beep; no menu
// for either.
TEST_F(PinSwap, OnePadWithoutAChoiceBeeps) {
  Component("U1", 0, 0, {{"1", 0, 0}, {"2", 4, 0}, {"3", 8, 0}});
  SwapGroups("U1", {{"1", "2"}});
  NoMenu();
  EXPECT_EQ(ClickTool(8, 0), 1) << "pin 3 is in no group";
  EXPECT_EQ(pl3::LastBeepType(), MB_ICONEXCLAMATION);
  EXPECT_EQ(ClickTool(0, 0), 1) << "pin 1 has one partner";
  EXPECT_EQ(pl3::LastBeepType(), 0u);
  EXPECT_EQ(ClickTool(0, 6), 1) << "no pad there";
  EXPECT_EQ(pl3::LastBeepType(), MB_ICONEXCLAMATION);
  EXPECT_EQ(menus, 0);
}

// One pad with two partners: the titled menu, greyed title and separator,
// the partners with ids 10 and 11. Choosing one beeps and leaves the design
// byte for byte as it was; dismissing it beeps not at all.
TEST_F(PinSwap, OnePadWithPartnersOffersThemAndChoosingChangesNothing) {
  Component("U7", 0, 0, {{"A1", 0, 0}, {"A2", 4, 0}, {"A3", 8, 0}});
  SwapGroups("U7", {{"A1", "A2", "A3"}});
  const std::vector<std::uint8_t> before = Stream();
  AnswerMenu({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
  EXPECT_EQ(ClickTool(4, 0), 1);
  EXPECT_EQ(pl3::LastBeepType(), 0u);
  ASSERT_EQ(menus, 1);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].text, "Swap pin A2 on U7 with...");
  EXPECT_TRUE(shown[0].greyed);
  EXPECT_TRUE(shown[1].separator);
  EXPECT_EQ(shown[2].text, "A1");
  EXPECT_EQ(shown[2].id, 10u);
  EXPECT_EQ(shown[3].text, "A3");
  EXPECT_EQ(shown[3].id, 11u);
  EXPECT_EQ(Stream(), before) << "the choice changes nothing";
  AnswerMenu({});
  EXPECT_EQ(ClickTool(4, 0), 0) << "a dismissed menu does not beep";
  EXPECT_EQ(CurrentHitList, nullptr) << "the click's hit list is freed";
}

// Several pads under the click: "Pin swapping", an item for a pad with one
// partner, a submenu for one with more, nothing for one without; the ids run
// from 10 across the whole menu. A pad in no group alone gives no menu.
TEST_F(PinSwap, SeveralPadsGiveOneMenuWithItemsAndSubmenus) {
  Component("R1", 0, 0, {{"1", 0, 0}, {"2", 6, 0}});
  Component("U3", 0, 0, {{"5", 0, 0}, {"6", 6, 2}, {"7", 6, 4}});
  Component("J9", 0, 0, {{"1", 0, 0}});
  SwapGroups("R1", {{"1", "2"}});
  SwapGroups("U3", {{"5", "6", "7"}});
  const std::vector<std::uint8_t> before = Stream();
  AnswerMenu({});
  EXPECT_EQ(ClickTool(0, 0), 0);
  ASSERT_EQ(menus, 1);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].text, "Pin swapping");
  EXPECT_TRUE(shown[0].greyed);
  EXPECT_TRUE(shown[1].separator);
  const MenuLine* item = nullptr;
  const MenuLine* sub = nullptr;
  for (std::size_t i = 2; i < 4; ++i) (shown[i].sub.empty() ? item : sub) = &shown[i];
  ASSERT_TRUE(item && sub);
  EXPECT_EQ(item->text, "Swap R1 pin 1 with pin 2");
  EXPECT_EQ(sub->text, "Swap U3 pin 5 with pin");
  ASSERT_EQ(sub->sub.size(), 2u);
  EXPECT_EQ(sub->sub[0].text, "6");
  EXPECT_EQ(sub->sub[1].text, "7");
  // Ids from 10 in menu order, into the submenu.
  std::vector<UINT> ids;
  for (std::size_t i = 2; i < 4; ++i) {
    if (shown[i].sub.empty()) ids.push_back(shown[i].id);
    for (const MenuLine& s : shown[i].sub) ids.push_back(s.id);
  }
  EXPECT_EQ(ids, (std::vector<UINT>{10, 11, 12}));
  // The submenu's last partner chosen with the keys: a plain beep, nothing changed.
  const int subAt = sub == &shown[2] ? 1 : 2;
  std::vector<int> keys(static_cast<std::size_t>(subAt) + 1, VK_DOWN);
  for (int k : {VK_RIGHT, VK_DOWN, VK_RETURN}) keys.push_back(k);
  AnswerMenu(keys);
  EXPECT_EQ(ClickTool(0, 0), 1);
  EXPECT_EQ(pl3::LastBeepType(), 0u);
  EXPECT_EQ(Stream(), before);
}

TEST_F(PinSwap, SeveralPadsWithoutPartnersBeepWithoutAMenu) {
  Component("R1", 0, 0, {{"1", 0, 0}});
  Component("R2", 0, 0, {{"1", 0, 0}, {"2", 4, 0}});
  SwapGroups("R2", {{"2", "3"}});  // R2's pin 1 is in no group
  NoMenu();
  EXPECT_EQ(ClickTool(0, 0), 1);
  EXPECT_EQ(pl3::LastBeepType(), MB_ICONEXCLAMATION);
  EXPECT_EQ(menus, 0);
}

// Swap Single Pins ends what runs and arms the tool; a click with the mouse
// on a pad then offers its partners.
TEST_F(PinSwap, SwapSinglePinsArmsTheToolAndAClickOnAPadOffersItsPartners) {
  Component("U1", 0, 0, {{"1", 0, 0}, {"2", 4, 0}, {"3", 8, 0}});
  SwapGroups("U1", {{"1", "2", "3"}});
  SetLineTool();
  Click(2, 6);
  Settle();
  ASSERT_EQ(b->EditMode, Mode_AddNewTrack);
  BeginPinSwap(window);
  EXPECT_EQ(b->EditMode, Mode_PinSwap);
  EXPECT_EQ(b->PendingRecord, nullptr) << "the track being drawn was dropped";
  AnswerMenu({});
  Click(8, 0);
  Settle();
  ASSERT_EQ(menus, 1);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].text, "Swap pin 3 on U1 with...");
  EXPECT_EQ(b->EditMode, Mode_PinSwap) << "the tool stays armed";
}

}  // namespace
