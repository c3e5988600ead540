/*
 * Checks the wire colour menu from building through measuring and drawing, and then the assignment
 * of a colour class to net items. Menu items carry a pointer to a WireColourItem as their item
 * data, and the measure and draw handlers recognise their own items by it. The colours come from
 * the shared NamedColours table, so a test that changes the table restores the defaults.
 */
#include "schematic/wire_colours.h"

#include <gtest/gtest.h>

#include "net_fixture.h"
#include "objects/colours.h"
#include "platform/gdi.h"
#include "platform/menus.h"
#include "schematic/net_nodes.h"

namespace {

class WireColours : public nettest::NetFixture {};

TEST_F(WireColours, MenuHasFiveOwnerDrawnItemsInTheTableColours) {
  SetDefaultNamedColours();
  // The table keeps red in the high byte, the reverse of a COLORREF: 0x123456 has to come out as
  // RGB(0x12, 0x34, 0x56).
  NamedColours.entries[18].colour = 0x123456;
  // The id is read and advanced: five items take 100 to 104, and 105 is left for the next user.
  UINT id = 100;
  HMENU menu = BuildWireColourMenu(&id);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(id, 105u);
  ASSERT_EQ(GetMenuItemCount(menu), 5);
  const COLORREF expected[5] = {RGB(0xFF, 0, 0), RGB(0x80, 0, 0x80), RGB(0x12, 0x34, 0x56), RGB(0x80, 0x80, 0x80),
                                RGB(0xFF, 0x8A, 0)};
  for (int n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(GetMenuItemID(menu, n), 100u + n);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA | MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoA(menu, n, TRUE, &info));
    EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
    const auto* item = reinterpret_cast<const WireColourItem*>(info.dwItemData);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->colour, expected[n]);
    EXPECT_EQ(std::string(item->text), "Wire Colour " + std::to_string(n + 1));
    EXPECT_NE(item->font, nullptr);
  }
  DestroyMenu(menu);
  SetDefaultNamedColours();
}

TEST_F(WireColours, ItemsMeasureTheirTextAndDrawASwatchOfTheirColour) {
  SetDefaultNamedColours();
  const WireColourItem* item = WireColourMenuItem(4);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(WireColourMenuItem(5), nullptr);
  // Another owner-drawn item of the same owner is left to the owner.
  const WireColourItem copy = *item;
  MEASUREITEMSTRUCT foreign{ODT_MENU, 0, 1, 0, 0, reinterpret_cast<ULONG_PTR>(&copy)};
  EXPECT_EQ(MeasureWireColourItem(&foreign), 0);
  EXPECT_EQ(foreign.itemWidth, 0u);
  // Here the item data is right but the control type is not, and both have to match.
  MEASUREITEMSTRUCT notMenu{ODT_LISTBOX, 0, 1, 0, 0, reinterpret_cast<ULONG_PTR>(item)};
  EXPECT_EQ(MeasureWireColourItem(&notMenu), 0);
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_MENU;
  measure.itemData = reinterpret_cast<ULONG_PTR>(item);
  EXPECT_EQ(MeasureWireColourItem(&measure), 1);
  EXPECT_GT(measure.itemWidth, 20u + 8u) << "the swatch and some text";
  EXPECT_GT(measure.itemHeight, 4u);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 120, 20);
  // The old bitmap is selected back before the deletes, since a bitmap must not be deleted while
  // it is selected into a device context.
  HBITMAP old = SelectObject(dc, bitmap);
  for (UINT state : {0u, static_cast<UINT>(ODS_SELECTED)}) {
    SCOPED_TRACE(state);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = state;
    draw.hDC = dc;
    draw.rcItem = RECT{0, 0, 120, 20};
    draw.itemData = reinterpret_cast<ULONG_PTR>(item);
    EXPECT_EQ(DrawWireColourItem(&draw), 1);
    // Point (10, 10) lies in the swatch, which keeps its colour when selected. The corner (0, 0)
    // lies outside it and follows the selection.
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0xFF, 0x8A, 0)) << "the swatch";
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(state ? COLOR_HIGHLIGHT : COLOR_MENU)) << "the background";
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(WireColours, OnlyTheWiresOfTheListTakeTheClass) {
  Tower* page = Page();
  Segment(page, Type_Wire, 0, 0, 100, 0);
  Segment(page, Type_Bus, 0, 10, 100, 10);
  Segment(page, Type_Wire, 100, 0, 100, 100);
  NetItem* items = BuildNetItemList(page, 0);
  // The result counts the changed wires: two of the three segments on the page, as the bus is not
  // one of them.
  EXPECT_EQ(SetWireItemsColour(items, 18), 2);
  FreeNetItems(items);
  std::vector<std::pair<std::uint16_t, int>> seen;
  // Reading by type code puts both wires before the bus, although the bus was inserted between
  // them. The class is the first payload byte.
  for (std::uint16_t code : {Type_Wire, Type_Bus})
    ForEachChildRecord(page, code, [&](const Tower* t) { seen.emplace_back(code, EntityPayload(TowerEntity(t))[0]); });
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint16_t, int>>{{Type_Wire, 18}, {Type_Wire, 18}, {Type_Bus, 0}}));
}

}  // namespace
