#include "pcb/imported_netlist.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

// The sub nets of the design's netlist by designator and pin, walked once,
// so that mapping every placed symbol does not walk every net per pin. A
// look-up reports the broken sub nets that a walk in store order would have
// passed before its answer, as the walk itself did.
class SubNetIndex {
 public:
  explicit SubNetIndex(const Tower* design) {
    Tower* nets = GetAllNetsTower(design);
    std::size_t ordinal = 0;
    while (nets && FindNextEntity(nets)) {
      LastLevel(nets).flags |= kLevelPositioned;
      Tower* subNets = GetChildTower(nets, Type_SubNetHier);
      while (subNets && FindNextEntity(subNets)) {
        LastLevel(subNets).flags |= kLevelPositioned;
        Add(subNets, ordinal++);
      }
      ReleaseTower(&subNets);
    }
    ReleaseTower(&nets);
  }
  ~SubNetIndex() {
    for (auto& entry : found_) ReleaseTower(&entry.second.subNet);
  }
  SubNetIndex(const SubNetIndex&) = delete;
  SubNetIndex& operator=(const SubNetIndex&) = delete;

  // A new Tower on the first sub net naming exactly this designator and pin, or null.
  Tower* Find(const char* designator, const char* pinName) const {
    if (!designator || !pinName) return nullptr;
    const auto hit = found_.find(Key(designator, pinName));
    const std::size_t end = hit == found_.end() ? SIZE_MAX : hit->second.ordinal;
    for (const Broken& b : broken_) {
      if (b.ordinal >= end) break;
      ReportSubNet(b.report);
    }
    return hit == found_.end() ? nullptr : DuplicateTower(hit->second.subNet);
  }

 private:
  struct Broken {
    std::size_t ordinal;
    const char* report;
  };
  struct Found {
    std::size_t ordinal;
    Tower* subNet;
  };
  // Texts hold no NUL, so the pair is kept apart by one.
  static std::string Key(const char* designator, const char* pinName) {
    std::string key(designator);
    key.push_back('\0');
    key.append(pinName);
    return key;
  }
  void Add(const Tower* subNet, std::size_t ordinal) {
    Tower* node = NewestChildTower(subNet, Type_ImportedNetNodeHier);
    if (!node) {
      broken_.push_back({ordinal, "No ImportedNetNodeHier under sub net"});
      return;
    }
    const char* designator = GetNewestChildText(node, Type_ImportedDesignator);
    const char* pinName = GetNewestChildText(node, Type_ImportedPadName);
    ReleaseTower(&node);
    if (!designator || !pinName) {
      broken_.push_back({ordinal, "Imported designator or pin name missing"});
      return;
    }
    auto [slot, added] = found_.try_emplace(Key(designator, pinName), Found{ordinal, nullptr});
    if (added) slot->second.subNet = PositionedCopy(subNet);
  }

  std::vector<Broken> broken_;  // in store order
  std::unordered_map<std::string, Found> found_;
};

// What mapping placed symbols looks up in the design's netlist. A pass over
// every placed symbol indexes the group's symbols once; a single symbol looks
// its one designator up directly. The sub nets are indexed when the first pin
// asks.
class NetlistLookup {
 public:
  NetlistLookup(const Tower* design, bool wholePass)
      : design_(design), group_(NewestChildTower(design, Type_NetHierGroup)) {
    if (wholePass) symbols_ = std::make_unique<ImportedSymbolIndex>(group_);
  }
  ~NetlistLookup() { ReleaseTower(&group_); }
  NetlistLookup(const NetlistLookup&) = delete;
  NetlistLookup& operator=(const NetlistLookup&) = delete;

  bool HasGroup() const { return group_ != nullptr; }
  // New Towers, or null.
  Tower* ImportedSymbol(const char* designator) const {
    return symbols_ ? symbols_->Find(designator) : FindImportedSymbol(group_, designator);
  }
  Tower* SubNet(const char* designator, const char* pinName) {
    if (!subNets_) subNets_ = std::make_unique<SubNetIndex>(design_);
    return subNets_->Find(designator, pinName);
  }

 private:
  const Tower* design_;
  Tower* group_;
  std::unique_ptr<ImportedSymbolIndex> symbols_;
  std::unique_ptr<SubNetIndex> subNets_;
};

// One pin of the imported symbol: the sub net it names, its marks cleared,
// and the pads of that name joined to its net.
void MapImportedPin(NetlistLookup& netlist, const Tower* instance, const Tower* definition,
                    const char* designator, const Tower* pin) {
  const char* pinName = GetNewestChildText(pin, Type_ImportedPadName);
  if (!pinName) {
    ReportMapping("No PinName under Imported Symbol");
    return;
  }
  Tower* subNet = netlist.SubNet(designator, pinName);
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

// AddSymbolNetMapping through the look-ups of the pass.
void MapInstanceNets(NetlistLookup& netlist, const Tower* instance) {
  if (!TowerEntity(instance)) return;
  ClearPadNets(instance);
  const char* designator = GetInstanceDesignatorText(instance);
  if (!designator) return;
  if (!netlist.HasGroup()) {
    ReportMapping("No NetHier");
    return;
  }
  Tower* imported = netlist.ImportedSymbol(designator);
  if (!imported) {
    ReportMapping("Unable to locate imported symbol");
    return;
  }
  Tower* definition = GetInstanceSymbolDef(instance);
  Tower* pins = GetChildTower(imported, Type_ImportedNetNodeHier);
  while (pins && FindNextEntity(pins)) {
    LastLevel(pins).flags |= kLevelPositioned;
    MapImportedPin(netlist, instance, definition, designator, pins);
  }
  ReleaseTower(&pins);
  ReleaseTower(&definition);
  ReleaseTower(&imported);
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

ImportedSymbolIndex::ImportedSymbolIndex(const Tower* group) {
  Tower* symbols = group ? GetChildTower(group, Type_ImportedSymbol) : nullptr;
  while (symbols && FindNextEntity(symbols)) {
    const char* designator = GetNewestChildText(symbols, Type_ImportedDesignator);
    if (!designator) continue;
    auto [slot, added] = symbols_.try_emplace(designator, nullptr);
    if (added) slot->second = PositionedCopy(symbols);
  }
  ReleaseTower(&symbols);
}

ImportedSymbolIndex::~ImportedSymbolIndex() {
  for (auto& entry : symbols_) ReleaseTower(&entry.second);
}

Tower* ImportedSymbolIndex::Find(const char* designator) const {
  const auto hit = designator ? symbols_.find(designator) : symbols_.end();
  return hit == symbols_.end() ? nullptr : DuplicateTower(hit->second);
}

Tower* SubNetFromPinName(const Tower* design, const char* designator, const char* pinName) {
  if (!designator || !pinName) return nullptr;
  return SubNetIndex(design).Find(designator, pinName);
}

void AddSymbolNetMapping(const Tower* design, const Tower* instance) {
  NetlistLookup netlist(design, false);
  MapInstanceNets(netlist, instance);
}

void AddAllSymbolNetMappings(const Tower* design) {
  NetlistLookup netlist(design, true);
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  while (instances && FindNextEntity(instances)) {
    LastLevel(instances).flags |= kLevelPositioned;
    MapInstanceNets(netlist, instances);
  }
  ReleaseTower(&instances);
}

void ShowPlacedSymbol(HWND window, const Tower* instance) {
  MoveCursorToPoint(window, InstancePosition(instance));
  CentreViewOnPoint(window, InstancePosition(instance));
}

std::uint8_t* FindMappedDefinition(HWND window, const char* designator) {
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  if (!design || !designator) return nullptr;
  if (!IsDesignatorUnused(designator, design)) {
    ShowMessage(window, "Symbol has already been placed.", "Error");
    if (Tower* placed = FindPlacedSymbol(design, designator)) {
      ShowPlacedSymbol(window, placed);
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
  PlaceMappedSymbol(window, std::string(found).c_str());
}

int PlaceMappedSymbol(HWND window, const char* designator) {
  const std::uint8_t* mapping = FindMappedDefinition(window, designator);
  CurrentWindowData* w = ActiveWindowData;
  if (!mapping || !w) return 0;
  Tower* definition = ChildByReference(w->design, Type_SymbolDefinition, ReadU32(mapping, 0));
  if (!definition) return 0;
  const int started = StartSymbolPlacement(window, definition, designator);
  ReleaseTower(&definition);
  if (started) EnterSymbolPlacingMode(*w);
  return started;
}
