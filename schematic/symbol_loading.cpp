#include "schematic/symbol_loading.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/command_seams.h"
#include "draw/grids.h"
#include "edit/engine_seams.h"
#include "edit/object_select.h"
#include "edit/placed_symbol_parts.h"
#include "edit/selection.h"
#include "edit/insertion_array.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/design_walks.h"
#include "objects/editor_input.h"
#include "objects/entity_copy.h"
#include "objects/graphic_records.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/version_records.h"
#include "objects/view_seams.h"
#include "objects/window_state.h"
#include "platform/reset_hooks.h"
#include "schematic/component_bin_seams.h"
#include "schematic/package_attributes.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_records.h"
#include "store/document_titles.h"
#include "store/seams.h"
#include "store/tower.h"

SchematicSymbolChooser SymbolDefinitionChooser = &ChooseAndOpenStoreItem;

namespace {

const bool kResetRegistered = pl3::RegisterGlobalReset([] { SymbolDefinitionChooser = &ChooseAndOpenStoreItem; });

// 27.5 inches in world units: where a definition without an origin keeps it.
constexpr std::int32_t kDefaultOrigin = 1005840000;
constexpr std::uint16_t kTypeWindowData = 242;
constexpr std::uint8_t kModeAddNewSymbol = 70;
constexpr const char* kNetNameGraphicRefusal =
    "You cannot place net name graphics as symbols, use Insert Graphic Net Name instead.";

std::uint32_t Ref(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

// The anchor of a stored attribute locator; false when the record is too short.
bool LocatorAnchor(const Tower* locator, pl3::Point* at) {
  const std::uint8_t* p = PayloadOfAtLeast(TowerEntity(locator), offsetof(LocatorPayload, textX));
  if (!p) return false;
  at->x = static_cast<std::int32_t>(ReadU32(p, offsetof(LocatorPayload, x)));
  at->y = static_cast<std::int32_t>(ReadU32(p, offsetof(LocatorPayload, y)));
  return true;
}

void CopyUnder(const Tower* parent, const Tower* source) {
  Tower* copy = CopyAndInsertEntity(parent, source, &pl3::kIdentityTransform);
  ReleaseTower(&copy);
}

// The serial number of the next placed symbol: the counter's value, which
// then goes up by one (-1 when the schematic has no counter yet).
std::uint32_t TakeSerial(const Tower* schematic) {
  if (std::uint8_t* counter = ChildPayloadOfAtLeast(schematic, Type_SymbolSerialCounter, 4)) {
    const std::uint32_t serial = ReadU32(counter, 0);
    WriteU32(counter, 0, serial + 1);
    return serial;
  }
  const std::uint32_t next = 0;
  Tower* stored = schematic ? InsertEntity(schematic, sizeof next, Type_SymbolSerialCounter, &next) : nullptr;
  ReleaseTower(&stored);
  return 0xFFFFFFFFu;
}

std::uint32_t SymbolFlags(const Tower* definition) {
  const std::uint8_t* visibility = ChildPayloadOfAtLeast(definition, Type_PinNumberVisibility, 1);
  return visibility && (visibility[0] & 0x1) ? kSymbolPinNumbersHidden : 0u;
}

// One placed pin (33) for a definition pin: its link, then the Pin Number
// locators at its origin and, when the pin has a name, the Pin Name locators
// there with a kind-4 attribute of that name.
void AddPlacedPin(const Tower* symbol, const Tower* definition, const Tower* definitionPin) {
  Tower* pin = InsertEmptyEntity(symbol, Type_PlacedSymbolPin);
  if (!pin) return;
  const std::uint8_t* xref = ChildPayloadOfAtLeast(definitionPin, Type_Xref, 4);
  const PlacedPinLinkRecord link{Ref(definitionPin), xref ? ReadU32(xref, 0) : 0u};
  Tower* stored = InsertEntity(pin, sizeof link, Type_PlacedPinLink, &link);
  ReleaseTower(&stored);

  const std::uint8_t* origin = ChildPayloadOfAtLeast(definitionPin, Type_Origin, 8);
  if (origin) {
    const pl3::Point at{static_cast<std::int32_t>(ReadU32(origin, 0)), static_cast<std::int32_t>(ReadU32(origin, 4))};
    const char* pinName = GetAttributeValue(definitionPin, LocatorKind_PinName);
    const std::string name = pinName ? pinName : "";
    ForEachChildRecord(definition, Type_AttributeLocator, [&](const Tower* locator) {
      pl3::Point anchor{};
      if (!LocatorAnchor(locator, &anchor) || anchor.x != at.x || anchor.y != at.y) return;
      const std::uint32_t kind = GetLocatorKind(locator);
      if (kind == LocatorKind_PinNumber) {
        CopyUnder(pin, locator);
      } else if (kind == LocatorKind_PinName && pinName) {
        CopyUnder(pin, locator);
        Tower* attribute = InsertAttributeWithId(pin, LocatorKind_PinName, name.c_str(), 0, 0);
        ReleaseTower(&attribute);
      }
    });
  }
  ReleaseTower(&pin);
}

bool IsCopiedSymbolLocator(std::uint32_t kind) {
  return kind == LocatorKind_Designator || kind == LocatorKind_Value || kind == LocatorKind_User ||
         kind == LocatorKind_DisplayGlobalNets;
}

// The definitions under the Schematic, by reference.
std::vector<std::uint32_t> DefinitionRefs(const Tower* schematic) {
  std::vector<std::uint32_t> refs;
  ForEachChildRecord(schematic, Type_SchematicSymbolDefinition, [&](const Tower* d) { refs.push_back(Ref(d)); });
  return refs;
}

bool Contains(const std::vector<std::uint32_t>& refs, std::uint32_t ref) {
  for (std::uint32_t r : refs)
    if (r == ref) return true;
  return false;
}

}  // namespace

Tower* ChooseSymbolDefinition(HWND owner, const Tower* schematic) {
  (void)kResetRegistered;
  if (!TowerEntity(schematic)) return nullptr;
  const std::vector<std::uint32_t> before = DefinitionRefs(schematic);
  StoreItemChoice* choice = SymbolDefinitionChooser(owner, "schematicsymbol", 1, schematic);
  Tower* definition = choice ? choice->document : nullptr;
  if (choice) choice->document = nullptr;
  FreeStoreItemChoice(choice);
  if (!TowerEntity(definition)) {
    ReleaseTower(&definition);
    return nullptr;
  }
  const bool wasOpen = Contains(before, Ref(definition));
  const bool graphic = IsNetNameGraphicSymbol(definition);
  if (graphic || !IsItemComplete(definition)) {
    ShowMessage(owner,
                graphic ? kNetNameGraphicRefusal
                        : "Schematic Symbol has not passed the Schematic Symbol DRC. Unable to continue with load",
                kLoadSymbolCaption);
    // The refusal's reasons: the failures its last check put on record.
    if (!graphic) ShowRecordedCheckFailures(definition);
    // A definition this pick loaded leaves the schematic again.
    if (!wasOpen) DeleteEntity(definition);
    ReleaseTower(&definition);
    return nullptr;
  }
  FreezeTowerSizes(definition);
  DeleteChildEntities(definition, kTypeWindowData);
  ComponentBinAddDefinition(definition);
  return definition;
}

void FindOrCreateSymbolOrigin(const Tower* definition, std::int32_t* x, std::int32_t* y) {
  std::uint8_t* origin = ChildPayloadOfAtLeast(definition, Type_SymbolOrigin, 8);
  if (!origin) {
    const std::int32_t record[3] = {kDefaultOrigin, kDefaultOrigin, 0};
    Tower* stored = InsertEntity(definition, sizeof record, Type_SymbolOrigin, record);
    ReleaseTower(&stored);
    *x = kDefaultOrigin;
    *y = kDefaultOrigin;
    return;
  }
  std::int32_t ox = static_cast<std::int32_t>(ReadU32(origin, 0));
  std::int32_t oy = static_cast<std::int32_t>(ReadU32(origin, 4));
  SnapXYAbout(&ox, &oy, kDefaultOrigin, kDefaultOrigin);
  WriteU32(origin, 0, static_cast<std::uint32_t>(ox));
  WriteU32(origin, 4, static_cast<std::uint32_t>(oy));
  *x = ox;
  *y = oy;
}

Tower* BuildPlacedSymbol(const Tower* schematic, const Tower* page, const Tower* definition) {
  if (!TowerEntity(page) || !TowerEntity(definition)) return nullptr;
  Tower* symbol = InsertEmptyEntity(page, Type_PlacedSchematicSymbol);
  if (!symbol) return nullptr;
  AddVersionRecord(symbol, kPlacedSymbolVersion);
  const SchematicSymbolRecord record{SymbolFlags(definition), Ref(definition), TakeSerial(schematic)};
  Tower* stored = InsertEntity(symbol, sizeof record, Type_SchematicSymbol, &record);
  ReleaseTower(&stored);
  stored = InsertEntity(symbol, sizeof pl3::kIdentityTransform, Type_Transform, &pl3::kIdentityTransform);
  ReleaseTower(&stored);
  ForEachChildRecord(definition, Type_SymbolPin, [&](const Tower* pin) { AddPlacedPin(symbol, definition, pin); });
  ForEachChildRecord(definition, Type_AttributeLocator, [&](const Tower* locator) {
    if (IsCopiedSymbolLocator(GetLocatorKind(locator))) CopyUnder(symbol, locator);
  });
  for (const auto& [name, value] : ReadUserAttributes(definition)) {
    Tower* set = SetUserAttribute(symbol, name.c_str(), value.c_str());
    ReleaseTower(&set);
  }
  return symbol;
}

int LoadAndInsertSymbol(HWND window, const Tower* page, const Tower* definition) {
  CurrentWindowData* w = ActiveWindowData;
  Tower* schematic = SchematicOf(page);
  if (!w || !schematic) {
    ReleaseTower(&schematic);
    return 0;
  }
  Tower* held = definition ? DuplicateTower(definition) : ChooseSymbolDefinition(window, schematic);
  // The chooser's windows may have made another block and view current.
  ActiveWindowData = w;
  UpdateViewGlobals();
  if (!TowerEntity(held)) {
    ReleaseTower(&held);
    ReleaseTower(&schematic);
    return 0;
  }
  if (IsNetNameGraphicSymbol(held)) {
    ShowMessage(window, kNetNameGraphicRefusal, kLoadSymbolCaption);
    ReleaseTower(&held);
    ReleaseTower(&schematic);
    return 0;
  }
  Tower* symbol = BuildPlacedSymbol(schematic, page, held);
  ReleaseTower(&schematic);
  if (!symbol) {
    ReleaseTower(&held);
    return 0;
  }
  pl3::Point origin{};
  FindOrCreateSymbolOrigin(held, &origin.x, &origin.y);
  ReleaseTower(&held);

  RedrawView(window);
  w->EditMode = kModeAddNewSymbol;
  // The selection builds the symbol's ghost copy about the block origin when
  // the window has one; the one the last placement left is no reference for
  // this symbol, whose ghost is held at its own origin (set below).
  w->BlockOrigin = {};
  if (!SelectObject(symbol, 0)) {
    DeleteEntity(symbol);
    ReleaseTower(&symbol);
    w->EditMode = 0;
    return 0;
  }
  UpdateAfterSelectionChange(window, nullptr, 0);
  // The selection update names Edit Selection; the symbol is still being
  // added. Selecting resets the insertion transform, so the ghost and the
  // transform that holds the symbol's origin on the cursor come after it.
  w->EditMode = kModeAddNewSymbol;
  FillInsertionArray(symbol, &pl3::kIdentityTransform, 1, nullptr);
  w->InsertionTransform = pl3::kIdentityTransform;
  w->InsertionTransform.tx = -origin.x;
  w->InsertionTransform.ty = -origin.y;
  w->InsertionOrigin = origin;
  w->RoutingLayer = w->TopLayer;
  // The selection moves by the cursor's offset from the block origin: held
  // at the definition's origin, the symbol's origin follows the cursor.
  for (SelectionInfo* s = w->SelectionList; s; s = s->next) s->grabPoint = s->currentPoint = origin;
  w->BlockOrigin = origin;
  if (w->OriginalBlockOrigin) *w->OriginalBlockOrigin = origin;
  RedrawView(window);
  ReleaseTower(&symbol);
  DeleteSelectionOriginals();
  GhostSelectionAndMode(window, nullptr);
  return 1;
}
