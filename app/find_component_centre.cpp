// Showing what Find Component found: the point of a placed symbol, of a
// schematic symbol or of one of its pins, brought under the editing cursor
// in the middle of the active view (the schematic window switched to the
// symbol's page first).
#include <cstring>

#include "app/console_action_seams.h"
#include "app/find_component.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/attribute_services.h"
#include "objects/cursor_zoom.h"
#include "objects/designators.h"
#include "objects/engine_item_seams.h"
#include "objects/io_ports.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "platform/text_case.h"
#include "platform/user.h"
#include "store/document_titles.h"
#include "store/filing_seams.h"
#include "store/tower.h"

namespace {

constexpr std::uint16_t kTypeSchematicSymbolDefinition = 25;
constexpr std::uint16_t kTypePlacedSymbolPin = 33;
constexpr std::uint16_t kTypePlacedPinLink = 11002;       // {definition pin, its Xref}
constexpr std::uint16_t kTypeDefinitionReference = 11028;  // a definition's reference point {x, y}
constexpr std::uint32_t kAttributePinNumber = 1;
constexpr std::uint32_t kSymbolRecordDefinitionWord = 4;  // byte offset in the 32 record

// The window flags the cursor move sets around its mouse-move pass: snapping
// stays off, and the pass takes the cursor as it is.
constexpr std::uint32_t kViewSnapOff = 0x400;
constexpr std::uint32_t kViewRawPoint = 0x2000;
constexpr std::uint32_t kDisplayFlagBit1 = 0x2;

bool ReadTransform(const Tower* item, pl3::Transform* t) {
  const std::uint8_t* p = ChildPayloadOfAtLeast(item, Type_Transform, sizeof(pl3::Transform));
  if (!p) return false;
  std::memcpy(t, p, sizeof *t);
  return true;
}

// The point mapped through the item's own Transform (unmoved without one).
pl3::Point Placed(const Tower* item, std::int32_t x, std::int32_t y) {
  pl3::Transform t;
  if (ReadTransform(item, &t)) pl3::TransformSignedPoint(&t, x, y);
  return {x, y};
}

bool ReadPoint(const Tower* item, std::uint16_t code, pl3::Point* p) {
  const std::uint8_t* r = ChildPayloadOfAtLeast(item, code, 2 * sizeof(std::int32_t));
  if (!r) return false;
  *p = {ReadI32(r, 0), ReadI32(r, 4)};
  return true;
}

// The definition (25) a schematic symbol's 32 record names, under its Schematic.
Tower* SymbolDefinition(const Tower* symbol) {
  const std::uint8_t* record = ChildPayloadOfAtLeast(symbol, Type_SchematicSymbol, 2 * sizeof(std::uint32_t));
  if (!record) return nullptr;
  Tower* schematic = SchematicOfDesign(symbol);
  if (!schematic && ActiveWindowData) schematic = SchematicOfDesign(ActiveWindowData->design);
  Tower* definition = FindChildByReference(schematic, kTypeSchematicSymbolDefinition,
                                           ReadU32(record, kSymbolRecordDefinitionWord));
  ReleaseTower(&schematic);
  return definition;
}

// Switches the schematic window to the page the symbol stands on.
void ShowPageOf(const Tower* symbol) {
  Tower* page = GetEnclosingTower(symbol, Type_Page);
  const std::uint8_t* number = ChildPayloadOfAtLeast(page, kRecordPageNumber, sizeof(std::uint32_t));
  if (number && ActiveWindowData) ShowSchematicPage(ActiveWindowData, ReadI32(number, 0));
  ReleaseTower(&page);
}

bool PinNumberIs(const Tower* pin, const char* text) {
  bool found = false;
  Tower* attributes = GetChildTower(pin, Type_Attribute);
  while (!found && attributes && FindNextEntity(attributes)) {
    const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(attributes), sizeof(std::uint32_t));
    if (!p || ReadU32(p, 0) != kAttributePinNumber) continue;
    const char* value = GetNewestChildText(attributes, Type_AttributeValue);
    found = value && pl3::EqualsNoCase(value, text);
  }
  ReleaseTower(&attributes);
  return found;
}

// The Origin of the definition pin that the placed pin's link names.
bool DefinitionPinOrigin(const Tower* pin, const Tower* definition, pl3::Point* origin) {
  const std::uint8_t* link = ChildPayloadOfAtLeast(pin, kTypePlacedPinLink, 2 * sizeof(std::uint32_t));
  Tower* definitionPin = link ? FindChildByReference(definition, Type_SymbolPin, ReadU32(link, 0)) : nullptr;
  const bool found = definitionPin && ReadPoint(definitionPin, Type_Origin, origin);
  ReleaseTower(&definitionPin);
  return found;
}

}  // namespace

void ShowPointInActiveView(pl3::Point point) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w) return;
  HWND view = MDIClientWindow ? reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)) : nullptr;
  if (!view) view = static_cast<HWND>(w->Window);
  w->ViewFlags |= kViewSnapOff;
  MoveCursorToPoint(view, point);
  const std::uint32_t savedDisplay = w->DisplayWord1;
  w->DisplayWord1 &= ~kDisplayFlagBit1;
  w->ViewFlags |= kViewRawPoint;
  DoMouseMove(view, &w->Button, &w->PendingRecord, 1);
  w->ViewFlags &= ~kViewRawPoint;
  w->ViewFlags |= kViewSnapOff;
  w->DisplayWord1 = savedDisplay;
  CentreViewOnPoint(view, point);
}

int CentreOnSymbolInstance(const Tower* instance) {
  if (!TowerEntity(instance)) return 0;
  pl3::Point at{};
  // The instance's own origin when it carries one, else its definition's,
  // else where its placement puts the definition's (0, 0).
  if (ReadPoint(instance, Type_Origin, &at)) {
    at = Placed(instance, at.x, at.y);
  } else if (!GetSymbolInstanceOrigin(instance, &at.x, &at.y)) {
    at = Placed(instance, 0, 0);
  }
  ShowPointInActiveView(at);
  return 1;
}

int CentreOnSchematicSymbol(const Tower* symbol) {
  Tower* definition = SymbolDefinition(symbol);
  pl3::Point at{};
  const bool found = definition && ReadPoint(definition, kTypeDefinitionReference, &at);
  ReleaseTower(&definition);
  if (!found) return 0;
  ShowPageOf(symbol);
  ShowPointInActiveView(Placed(symbol, at.x, at.y));
  return 1;
}

int CentreOnSchematicPin(const Tower* symbol, const char* pinNumber) {
  if (!pinNumber || !TowerEntity(symbol)) return 0;
  Tower* definition = SymbolDefinition(symbol);
  pl3::Point at{};
  bool found = false;
  Tower* pins = definition ? GetChildTower(symbol, kTypePlacedSymbolPin) : nullptr;
  while (!found && pins && FindNextEntity(pins))
    found = PinNumberIs(pins, pinNumber) && DefinitionPinOrigin(pins, definition, &at);
  ReleaseTower(&pins);
  ReleaseTower(&definition);
  if (!found) return 0;
  ShowPageOf(symbol);
  ShowPointInActiveView(Placed(symbol, at.x, at.y));
  return 1;
}
