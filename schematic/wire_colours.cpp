/*
 * Builds a pop-up of wire colours, answers for the size and drawing of its items, and sets the
 * colour class of a net's wires. Each menu item carries the address of an entry in one static
 * array; the measuring and drawing functions recover the entry from that address and refuse other
 * items. Setting the class does not depend on the menu, only on the net's item list.
 */
#include "schematic/wire_colours.h"

#include <cstdio>
#include <cstring>

#include "objects/colours.h"
#include "platform/gdi.h"
#include "platform/menus.h"
#include "platform/user.h"
#include "schematic/net_nodes.h"
#include "store/node_pool.h"

namespace {

// Static because the menu holds bare pointers into it, which must stay valid as long as the menu
// does.
WireColourItem g_items[kWireColourCount] = {};
constexpr int kSwatchWidth = 16;
constexpr int kItemMargin = 2;

// The table keeps red in the high byte, COLORREF in the low one: 0xFF8000 becomes 0x0080FF.
COLORREF AsColorRef(std::uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The pop-up's item data, or null for any other item.
const WireColourItem* OwnItem(UINT type, ULONG_PTR data) {
  if (type != ODT_MENU) return nullptr;
  // Only addresses are compared; the data is never dereferenced, since another item's may be no
  // pointer at all.
  for (const WireColourItem& item : g_items)
    if (data == reinterpret_cast<ULONG_PTR>(&item)) return &item;
  return nullptr;
}

}  // namespace

// Refreshing changes the shared entry, so a menu already built draws in the new colour too.
const WireColourItem* WireColourMenuItem(int n) {
  if (n < 0 || n >= kWireColourCount) return nullptr;
  WireColourItem& item = g_items[n];
  item.colour = AsColorRef(NamedColours.entries[kFirstWireColourClass + n].colour);
  item.font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  std::snprintf(item.text, sizeof item.text, "Wire Colour %d", n + 1);
  return &item;
}

HMENU BuildWireColourMenu(UINT* firstId) {
  HMENU menu = CreatePopupMenu();
  if (!menu || !firstId) return menu;
  for (int n = 0; n < kWireColourCount; ++n) {
    const WireColourItem* item = WireColourMenuItem(n);
    // With MF_OWNERDRAW the last argument is stored as item data, not read as text.
    AppendMenuA(menu, MF_OWNERDRAW, *firstId + n, reinterpret_cast<LPCSTR>(item));
  }
  *firstId += kWireColourCount;
  return menu;
}

int MeasureWireColourItem(MEASUREITEMSTRUCT* item) {
  const WireColourItem* entry = item ? OwnItem(item->CtlType, item->itemData) : nullptr;
  if (!entry) return 0;
  HDC dc = GetDC(nullptr);
  HFONT old = SelectObject(dc, entry->font);
  SIZE size{};
  GetTextExtentPoint32A(dc, entry->text, static_cast<int>(std::strlen(entry->text)), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // A text 70 wide gives 16 + 4 + 70 = 90.
  item->itemWidth = static_cast<UINT>(kSwatchWidth + 2 * kItemMargin + size.cx);
  item->itemHeight = static_cast<UINT>(size.cy + 2 * kItemMargin);
  return 1;
}

int DrawWireColourItem(const DRAWITEMSTRUCT* item) {
  const WireColourItem* entry = item ? OwnItem(item->CtlType, item->itemData) : nullptr;
  if (!entry) return 0;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  RECT swatch{item->rcItem.left + kItemMargin, item->rcItem.top + kItemMargin,
              item->rcItem.left + kItemMargin + kSwatchWidth, item->rcItem.bottom - kItemMargin};
  HBRUSH brush = CreateSolidBrush(entry->colour);
  FillRect(item->hDC, &swatch, brush);
  DeleteObject(brush);
  HFONT old = SelectObject(item->hDC, entry->font);
  SetBkMode(item->hDC, TRANSPARENT);
  SetTextColor(item->hDC, entry->colour);
  RECT text = item->rcItem;
  // Starts 2 + 16 + 2 = 20 from the left edge, the same 20 that the measured width adds to the
  // text.
  text.left = swatch.right + kItemMargin;
  DrawTextA(item->hDC, entry->text, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(item->hDC, old);
  return 1;
}

// The count includes wires that already had the class. Items of other kinds, and wires without an
// entity or payload, are skipped.
int SetWireItemsColour(const NetItem* items, std::uint32_t colourClass) {
  int count = 0;
  for (const NetItem* item = items; item; item = item->next) {
    if (item->kind != kNetItemWire || !item->data) continue;
    Entity* wire = NodeAt<Entity>(SegmentOf(item)->entity);
    if (!wire || wire->payloadSize < 1) continue;
    EntityPayload(wire)[0] = static_cast<std::uint8_t>(colourClass);
    ++count;
  }
  return count;
}
