#include "schematic/wire_colours.h"

#include <cstdio>

#include "objects/colours.h"
#include "platform/gdi.h"
#include "platform/menus.h"
#include "schematic/net_nodes.h"
#include "store/node_pool.h"

namespace {

WireColourItem g_items[kWireColourCount] = {};

COLORREF AsColorRef(std::uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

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
    AppendMenuA(menu, MF_OWNERDRAW, *firstId + n, reinterpret_cast<LPCSTR>(item));
  }
  *firstId += kWireColourCount;
  return menu;
}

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
