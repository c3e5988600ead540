// The wire colour pop-up of the schematic's net commands: five owner-drawn
// items in the colours of the wire classes of the program's colour table,
// and the colour class written into the wires of a net.
#pragma once
#include <cstdint>

#include "platform/user.h"

struct NetItem;

constexpr std::uint32_t kFirstWireColourClass = 16;  // "Wire Colour 1" .. "Wire Colour 5" are 16 .. 20
constexpr int kWireColourCount = 5;

// What each owner-drawn item carries as its item data.
struct WireColourItem {
  COLORREF colour;  // from the colour table
  HFONT font;       // the system menu font
  char text[16];    // "Wire Colour n"
};

// A pop-up of the five items with the command ids *firstId .. *firstId + 4;
// *firstId is advanced by 5. The caller destroys the menu.
HMENU BuildWireColourMenu(UINT* firstId);
// The item data of the pop-up's item n (0 .. 4), refreshed from the table.
const WireColourItem* WireColourMenuItem(int n);
// The owner's answers for an item: its size (room for the swatch and the
// text in the item's font), and its drawing: the menu or selection
// background, a swatch of the colour, the text in that colour. Each returns
// 1 when the item is one of the pop-up's menu items, else 0 and does nothing
// (an owner answers its other owner-drawn items itself).
int MeasureWireColourItem(MEASUREITEMSTRUCT* item);
int DrawWireColourItem(const DRAWITEMSTRUCT* item);
// Writes the colour class into every wire of the item list; how many.
int SetWireItemsColour(const NetItem* items, std::uint32_t colourClass);
