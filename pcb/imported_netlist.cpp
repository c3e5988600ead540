#include "pcb/imported_netlist.h"

#include <cstring>
#include <string>

#include "app/core_utilities.h"
#include "edit/placing_seams.h"
#include "edit/symbol_by_name.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/cursor_zoom.h"
#include "objects/designators.h"
#include "objects/editor_seams.h"
#include "objects/locator_dispatch.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/net_info.h"
#include "pcb/ratsnest.h"
#include "pcb/symbol_mapping.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/seams.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

constexpr std::uint32_t kInternalError = 1;
// An Imported Symbol's mapping: its first word references the Symbol
// Definition the component is placed with.
constexpr std::uint16_t kTypeSymbolMapping = 283;
// Place From Schematic: the placed schematic symbol record, the attribute
// kind of a package instance's designator, the new-symbol cursor, the
// insertion type and the menus of a symbol being placed.
constexpr std::uint16_t kTypePlacedSchematicSymbol = 30;
constexpr std::uint16_t kTypePackageInstance = 11008;
constexpr std::uint16_t kTypeSymbolPackageLink = 11015;
constexpr std::uint32_t kAttributeDesignatorName = 2;
// Marks of a Sub Net Hier node that a mapping clears (found and searched).
constexpr std::uint16_t kSubNetMarks = 0x04 | 0x20;

void ReportSubNet(const char* text) { ShowAndLogError(FrameWindow, text, "SubNetFromPinName", kInternalError); }
void ReportMapping(const char* text) { ShowAndLogError(FrameWindow, text, "AddSymbolNetMapping", kInternalError); }

// A Tower positioned on the entity a search handle has just found.
Tower* PositionedCopy(const Tower* search) {
  Tower* copy = DuplicateTower(search);
  LastLevel(copy).flags = kLevelLast | kLevelPositioned;
  MarkTowerPathPositioned(copy);
  return copy;
}

const char* DesignatorOfInstance(const Tower* instance) {
  Tower* group = NewestChildTower(instance, Type_Designator);
  const char* text = group ? GetDesignatorText(group) : nullptr;
  ReleaseTower(&group);
  return text;
}

void ClearPadNets(const Tower* instance) {
  Tower* pads = GetChildTower(instance, Type_PadStackInstanceInfo);
  while (pads) {
    Entity* e = FindNextEntity(pads);
    if (!e) break;
    if (std::uint8_t* p = PayloadOfAtLeast(e, offsetof(PadStackInstanceInfo, netIds) + 8)) {
      WriteU32(p, offsetof(PadStackInstanceInfo, netIds), 0);
      WriteU32(p, offsetof(PadStackInstanceInfo, netIds) + 4, 0);
    }
  }
  ReleaseTower(&pads);
}

// The instance's placed pad (117) whose Xref is the definition pad's.
std::uint8_t* PlacedPadOfXref(const Tower* instance, std::uint32_t xref) {
  Tower* pads = GetChildTower(instance, Type_PadStackInstanceInfo);
  std::uint8_t* found = nullptr;
  while (!found && pads) {
    Entity* e = FindNextEntity(pads);
    if (!e) break;
    std::uint8_t* p = PayloadOfAtLeast(e, offsetof(PadStackInstanceInfo, netIds) + 8);
    if (p && ReadU32(p, offsetof(PadStackInstanceInfo, xref)) == xref) found = p;
  }
  ReleaseTower(&pads);
  return found;
}

// Gives every placed pad whose definition pad carries the pin's name the net
// and node of the sub net.
void AssignPinPads(const Tower* instance, const Tower* definition, const char* pinName, std::uint32_t netId,
                   std::uint32_t nodeId) {
  Tower* pads = GetChildTower(definition, Type_PadStackInstanceHier);
  while (pads && FindNextEntity(pads)) {
    LastLevel(pads).flags |= kLevelPositioned;
    const char* label = GetPadLabelName(pads);
    const std::uint8_t* padInfo = ChildPayloadOfAtLeast(pads, Type_PadStackInfo, 8);
    if (!label || !padInfo || std::strcmp(label, pinName) != 0) continue;
    if (std::uint8_t* placed = PlacedPadOfXref(instance, ReadU32(padInfo, 4))) {
      WriteU32(placed, offsetof(PadStackInstanceInfo, netIds), netId);
      WriteU32(placed, offsetof(PadStackInstanceInfo, netIds) + 4, nodeId);
    }
  }
  ReleaseTower(&pads);
}

// One pin of the imported symbol: the sub net it names, its marks cleared,
// and the pads of that name joined to its net.
void MapImportedPin(const Tower* design, const Tower* instance, const Tower* definition, const char* designator,
                    const Tower* pin) {
  const char* pinName = GetNewestChildText(pin, Type_ImportedPadName);
  if (!pinName) {
    ReportMapping("No PinName under Imported Symbol");
    return;
  }
  Tower* subNet = SubNetFromPinName(design, designator, pinName);
  if (!subNet) {
    ReportMapping("Couldn't find sub net");
    return;
  }
  TowerEntity(subNet)->flags &= static_cast<std::uint16_t>(~kSubNetMarks);
  if (const std::uint32_t* xref = GetSubNetXref(subNet); xref && definition) {
    Tower* net = DuplicateTowerToLevel(subNet, static_cast<std::uint8_t>(subNet->lastLevel - 1));
    const std::uint32_t* info = GetNetInfo(net);
    if (info) AssignPinPads(instance, definition, pinName, info[0], *xref);
    ReleaseTower(&net);
  }
  ReleaseTower(&subNet);
}

// The entity of `code` directly under the parent whose node reference is ref.
Tower* ChildByReference(const Tower* parent, std::uint16_t code, std::uint32_t ref) {
  Tower* found = ResolveReferenceUnder(parent, ref);
  if (TowerEntity(found) && TowerEntity(found)->typeCode != code) ReleaseTower(&found);
  return found;
}

// The designator of the package instance a schematic symbol's link names:
// the value of the instance's last Designator Name attribute, or null.
const char* PackageDesignatorOfSymbol(const Tower* symbol) {
  const std::uint8_t* link = ChildPayloadOfAtLeast(symbol, kTypeSymbolPackageLink, 4);
  if (!link) return nullptr;
  Tower* schematic = GetAncestorTower(symbol, Type_Schematic);
  Tower* package = TowerEntity(schematic) && TowerEntity(schematic)->typeCode == Type_Schematic
                       ? ChildByReference(schematic, kTypePackageInstance, ReadU32(link, 0))
                       : nullptr;
  ReleaseTower(&schematic);
  const char* designator = nullptr;
  Tower* attributes = package ? GetChildTower(package, Type_Attribute) : nullptr;
  while (attributes && FindNextEntity(attributes)) {
    LastLevel(attributes).flags |= kLevelPositioned;
    if (GetAttributeKind(attributes) != kAttributeDesignatorName) continue;
    designator = GetNewestChildText(attributes, Type_AttributeValue);
  }
  ReleaseTower(&attributes);
  ReleaseTower(&package);
  return designator;
}

// Where a placed symbol stands: its definition's origin through its placement,
// or the placement's own translation when the definition keeps no origin.
pl3::Point InstancePosition(const Tower* instance) {
  pl3::Point at{};
  if (GetSymbolInstanceOrigin(instance, &at.x, &at.y)) return at;
  if (const std::uint8_t* t = ChildPayloadOfAtLeast(instance, Type_Transform, sizeof(pl3::Transform))) {
    at = {ReadI32(t, offsetof(pl3::Transform, tx)), ReadI32(t, offsetof(pl3::Transform, ty))};
  }
  return at;
}

}  // namespace

std::uint32_t* GetSubNetXref(const Tower* subNetHier) {
  return reinterpret_cast<std::uint32_t*>(ChildPayloadOfAtLeast(subNetHier, Type_Xref, 4));
}

Tower* SubNetFromPinName(const Tower* design, const char* designator, const char* pinName) {
  if (!designator || !pinName) return nullptr;
  Tower* nets = GetAllNetsTower(design);
  Tower* found = nullptr;
  while (!found && nets && FindNextEntity(nets)) {
    LastLevel(nets).flags |= kLevelPositioned;
    Tower* subNets = GetChildTower(nets, Type_SubNetHier);
    while (!found && subNets && FindNextEntity(subNets)) {
      LastLevel(subNets).flags |= kLevelPositioned;
      Tower* node = NewestChildTower(subNets, Type_ImportedNetNodeHier);
      if (!node) {
        ReportSubNet("No ImportedNetNodeHier under sub net");
        continue;
      }
      const char* nodeDesignator = GetNewestChildText(node, Type_ImportedDesignator);
      const char* nodePin = GetNewestChildText(node, Type_ImportedPadName);
      ReleaseTower(&node);
      if (!nodeDesignator || !nodePin) {
        ReportSubNet("Imported designator or pin name missing");
        continue;
      }
      if (std::strcmp(nodeDesignator, designator) == 0 && std::strcmp(nodePin, pinName) == 0) {
        found = PositionedCopy(subNets);
      }
    }
    ReleaseTower(&subNets);
  }
  ReleaseTower(&nets);
  return found;
}

void AddSymbolNetMapping(const Tower* design, const Tower* instance) {
  if (!TowerEntity(instance)) return;
  ClearPadNets(instance);
  const char* designator = DesignatorOfInstance(instance);
  if (!designator) return;
  Tower* netHier = NewestChildTower(design, Type_NetHierGroup);
  if (!netHier) {
    ReportMapping("No NetHier");
    return;
  }
  Tower* imported = FindImportedSymbol(netHier, designator);
  ReleaseTower(&netHier);
  if (!imported) {
    ReportMapping("Unable to locate imported symbol");
    return;
  }
  Tower* definition = GetInstanceSymbolDef(instance);
  Tower* pins = GetChildTower(imported, Type_ImportedNetNodeHier);
  while (pins && FindNextEntity(pins)) {
    LastLevel(pins).flags |= kLevelPositioned;
    MapImportedPin(design, instance, definition, designator, pins);
  }
  ReleaseTower(&pins);
  ReleaseTower(&definition);
  ReleaseTower(&imported);
}

void AddAllSymbolNetMappings(const Tower* design) {
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  while (instances && FindNextEntity(instances)) {
    LastLevel(instances).flags |= kLevelPositioned;
    AddSymbolNetMapping(design, instances);
  }
  ReleaseTower(&instances);
}

std::uint8_t* FindMappedDefinition(HWND window, const char* designator) {
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  if (!design || !designator) return nullptr;
  if (!IsDesignatorUnused(designator, design)) {
    ShowMessage(window, "Symbol has already been placed.", "Error");
    if (Tower* placed = FindPlacedSymbol(design, designator)) {
      MoveCursorToPoint(window, InstancePosition(placed));
      CentreViewOnPoint(window, InstancePosition(placed));
      ReleaseTower(&placed);
    }
    return nullptr;
  }
  Tower* netHier = NewestChildTower(design, Type_NetHierGroup);
  if (!netHier) {
    ShowMessage(window, "No nets have been imported.", "Error");
    return nullptr;
  }
  Tower* symbols = GetChildTower(netHier, Type_ImportedSymbol);
  ReleaseTower(&netHier);
  std::uint8_t* mapping = nullptr;
  bool found = false;
  while (!found && symbols && FindNextEntity(symbols)) {
    LastLevel(symbols).flags |= kLevelPositioned;
    const char* text = GetNewestChildText(symbols, Type_ImportedDesignator);
    if (!text || std::strcmp(text, designator) != 0) continue;
    found = true;
    mapping = ChildPayloadOfAtLeast(symbols, kTypeSymbolMapping, 4);
  }
  ReleaseTower(&symbols);
  if (!found) ShowMessage(window, "Cannot find symbol", "Error");
  else if (!mapping) ShowMessage(window, "Symbol has not been mapped.", "Error");
  return mapping;
}

void PlaceFromSchematicHit(HWND window, const Tower* hit) {
  Tower* symbol = hit ? GetAncestorTower(hit, kTypePlacedSchematicSymbol) : nullptr;
  const bool isSymbol = TowerEntity(symbol) && TowerEntity(symbol)->typeCode == kTypePlacedSchematicSymbol;
  const char* found = isSymbol ? PackageDesignatorOfSymbol(symbol) : nullptr;
  ReleaseTower(&symbol);
  // A package instance without a designator names nothing to place.
  if (!found || !*found) {
    MessageBeep(0);
    return;
  }
  const std::string designator(found);
  const std::uint8_t* mapping = FindMappedDefinition(window, designator.c_str());
  CurrentWindowData* w = ActiveWindowData;
  if (!mapping || !w) return;
  Tower* definition = ChildByReference(w->design, Type_SymbolDefinition, ReadU32(mapping, 0));
  if (!definition) return;
  const int started = StartSymbolPlacement(window, definition, designator.c_str());
  ReleaseTower(&definition);
  if (started) EnterSymbolPlacingMode(*w);
}
