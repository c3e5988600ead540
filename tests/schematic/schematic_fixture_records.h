// Records the schematic tests, the page benchmark and the schematic fuzz
// seeds build their fixtures from: a payload stored under a parent, a pin's
// Origin, a line (a definition's body line, a wire or a bus) as the wire
// tool stores one, a placed symbol with its placed pins, and a Pin Number
// locator.
#pragma once
#include <cstdint>

#include "geometry/types.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/item_sides.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace schematictest {

// The Origin (112) of a definition pin.
struct PinOrigin {
  std::int32_t x, y;
  std::uint16_t flags, pad;
};

template <typename T>
void AddRecord(const Tower* parent, std::uint16_t code, const T& payload) {
  Tower* t = InsertEntity(parent, sizeof payload, code, &payload);
  ReleaseTower(&t);
}

// A line of the type from `from` to `to`, `width` wide, in the colour
// (GetTypeColour(type) as the wire tool gives it), stored under the parent.
inline void AddLine(const Tower* parent, std::uint16_t type, pl3::Point from, pl3::Point to, std::int32_t width,
                    std::uint32_t colour) {
  EntityRecord record{};
  InitialiseEntityRecord(&record, type, &pl3::kIdentityTransform, static_cast<std::uint8_t>(colour));
  auto& l = record.as<LinePayload>();
  l.width = width;
  l.x1 = from.x;
  l.y1 = from.y;
  l.x2 = to.x;
  l.y2 = to.y;
  Tower* stored = StoreGraphicRecord(parent, &record, 0);
  ReleaseTower(&stored);
}

// A placed schematic symbol (30) of the definition on the page at `at`, with
// a placed pin (33) per definition pin linked to it by reference and Xref;
// `each(placedPin, origin)` follows each placed pin, `origin` the definition
// pin's Origin or null. The caller releases the symbol.
template <typename Each>
Tower* PlaceSymbolWithPins(const Tower* page, const Tower* definition, pl3::Point at, Each each) {
  Tower* symbol = InsertEmptyEntity(page, Type_PlacedSchematicSymbol);
  AddRecord(symbol, Type_SchematicSymbol, SchematicSymbolRecord{0, NodeRefOf(TowerEntity(definition)), 0});
  pl3::Transform t = pl3::kIdentityTransform;
  t.tx = at.x;
  t.ty = at.y;
  AddRecord(symbol, Type_Transform, t);
  Tower* pins = GetChildTower(definition, Type_SymbolPin);
  while (pins && FindNextEntity(pins)) {
    const auto* origin = reinterpret_cast<const PinOrigin*>(ChildPayloadOfAtLeast(pins, Type_Origin, sizeof(PinOrigin)));
    const std::uint8_t* xref = ChildPayloadOfAtLeast(pins, Type_Xref, 4);
    Tower* placed = InsertEmptyEntity(symbol, Type_PlacedSymbolPin);
    AddRecord(placed, Type_PlacedPinLink, PlacedPinLinkRecord{NodeRefOf(TowerEntity(pins)), xref ? ReadU32(xref, 0) : 0u});
    each(static_cast<const Tower*>(placed), origin);
    ReleaseTower(&placed);
  }
  ReleaseTower(&pins);
  return symbol;
}

// A Pin Number locator under the placed pin, anchored at the pin end `at`
// with its text at (textX, at.y), stored as the locator tool stores one: the
// window's first font size, a new schematic's locator colour.
inline void AddPinNumberLocator(const Tower* placedPin, pl3::Point at, std::int32_t textX) {
  EntityRecord record{};
  InitialiseEntityRecord(&record, Type_AttributeLocator, &pl3::kIdentityTransform, 6);
  auto& l = record.as<LocatorPayload>();
  l.kind = LocatorKind_PinNumber;
  l.x = at.x;
  l.y = at.y;
  l.textX = textX;
  l.textY = at.y;
  l.head.sizeFlags = kSizeByIndex;
  l.head.sizeIndex = 0;
  Tower* stored = StoreGraphicRecord(placedPin, &record, 0);
  ReleaseTower(&stored);
}

}  // namespace schematictest
