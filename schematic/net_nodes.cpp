/*
 * Turns the records of a schematic page into a linked list of items, and pin texts into net
 * members. BuildNetItemList walks the page's children once and passes those it knows to helpers
 * that prepend items or return the head unchanged, so an unusable record leaves the list as it
 * was. An item's kind decides the type behind its data pointer, and FreeNetItems relies on that
 * pairing. Pin items can then go to AddPinNetMembers, which splits their text with SplitPinLabel
 * and PinLabelPairs. Towers opened during the walk are released here, while the returned list is
 * the caller's to free.
 */
#include "schematic/net_nodes.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "geometry/transform.h"
#include "objects/attribute_services.h"
#include "objects/graphic_records.h"
#include "objects/io_ports.h"
#include "objects/locator_kinds.h"
#include "objects/payload_access.h"
#include "objects/symbol_mirror.h"
#include "platform/text_case.h"
#include "schematic/gate_lists.h"
#include "schematic/net_build.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

bool PlacedPinPoint(const Tower* symbol, const Tower* definition, const Tower* placedPin, std::int32_t* x,
                    std::int32_t* y) {
  const std::uint8_t* link = ChildPayloadOfAtLeast(placedPin, Type_PlacedPinLink, sizeof(PlacedPinLinkRecord));
  if (!link) return false;
  Tower* pin = FindChildByReference(definition, Type_SymbolPin, ReadU32(link, 0));
  const std::uint8_t* origin = pin ? ChildPayloadOfAtLeast(pin, Type_Origin, 8) : nullptr;
  std::int32_t px = origin ? ReadI32(origin, 0) : 0, py = origin ? ReadI32(origin, 4) : 0;
  // The coordinates are copied out before the pin is released; after this, origin is only tested
  // for null and must not be read through.
  ReleaseTower(&pin);
  if (!origin) return false;
  const pl3::Point end = PlacedSymbolPoint(symbol, {px, py});
  *x = end.x;
  *y = end.y;
  return true;
}

namespace {

// The new item takes over data, which must be of the type that FreeNetItems deletes for this kind.
NetItem* Prepend(NetItem* head, std::uint32_t kind, void* data) { return new NetItem{kind, 0, data, head}; }

// Releases the Tower it is given, so callers can pass a search result straight in; null gives an
// empty text.
std::string AttributeText(Tower* attribute) {
  std::string text;
  if (attribute) GetAttributeValueText(attribute, &text);
  ReleaseTower(&attribute);
  return text;
}

// A label or port locator of the page as an item; null for other kinds.
NetItem* LocatorItem(const Tower* page, const Tower* locator, NetItem* head) {
  const Entity* e = TowerEntity(locator);
  if (e->payloadSize < sizeof(LocatorPayload)) return head;
  LocatorPayload l{};
  std::memcpy(&l, EntityPayload(e), sizeof l);
  switch (l.kind) {
    case LocatorKind_NetName:
    case LocatorKind_GraphicNetName:
      // Graphic net names are stored under the plain net-name kind too, so users of the list
      // handle one kind of label.
      return Prepend(head, kNetItemNetName,
                     new NetLabelData{l.x, l.y, AttributeText(FindOwnerAttributeOfKindAndId(locator, LocatorKind_NetName))});
    case LocatorKind_IOPort:
      return Prepend(head, kNetItemIoPort, new NetLabelData{l.x, l.y, {}});
    case LocatorKind_NamedIOPort:
      return Prepend(head, kNetItemNamedIoPort,
                     new NetLabelData{l.x, l.y, l.attributeId ? AttributeText(FindAttributeById(page, l.attributeId)) : ""});
    default:
      return head;
  }
}

// The record code doubles as the item kind, so the codes passed in must equal kNetItemWire and
// kNetItemBus; otherwise IsSegmentItem and FreeNetItems would not recognise the item.
NetItem* SegmentItem(const Tower* segment, std::uint16_t code, NetItem* head) {
  const Entity* e = TowerEntity(segment);
  if (e->payloadSize < sizeof(LinePayload)) return head;
  LinePayload l{};
  std::memcpy(&l, EntityPayload(e), sizeof l);
  return Prepend(head, code, new NetSegmentData{NodeRefOf(e), l.x1, l.y1, l.x2, l.y2});
}

// The designators of the Schematic's package instances by node, read on the
// first packaged symbol of a page: one walk over the instances instead of a
// search of them for every symbol.
struct Designators {
  bool read = false;
  std::unordered_map<std::uint32_t, std::string> byInstance;
};

const std::string* DesignatorOf(const Tower* symbol, Designators& designators) {
  if (!designators.read) {
    // Set before the walk, so a schematic without instances is not searched again for the next
    // symbol.
    designators.read = true;
    Tower* schematic = SchematicOf(symbol);
    Tower* instances = schematic ? GetChildTower(schematic, Type_PackageInstance) : nullptr;
    while (instances && FindNextEntity(instances)) {
      const char* name = GetAttributeValue(instances, kAttributeDesignatorName);
      // An instance without a designator is kept as an empty text, which tells it apart from an
      // unknown instance, for which null is returned below.
      designators.byInstance.emplace(NodeRefOf(TowerEntity(instances)), name ? name : "");
    }
    ReleaseTower(&instances);
    ReleaseTower(&schematic);
  }
  const auto found = designators.byInstance.find(ReadChildReference(symbol, Type_SymbolPackageRef));
  // The pointer leads into the map, so it holds only while the Designators object lives; the map
  // is filled once and not changed afterwards.
  return found == designators.byInstance.end() ? nullptr : &found->second;
}

NetItem* SymbolPinItems(const Tower* symbol, Designators& designators, NetItem* head) {
  Tower* definition = GetSymbolDefinition(symbol);
  // The tests run in this order because the later ones need a definition, and the designators are
  // read only once a symbol passes them all.
  const bool noPins = !definition || IsPinlessSymbolDefinition(definition) || !IsSymbolPackaged(symbol);
  const std::string* designator = noPins ? nullptr : DesignatorOf(symbol, designators);
  if (designator) {
    Tower* pins = GetChildTower(symbol, Type_PlacedSymbolPin);
    while (pins && FindNextEntity(pins)) {
      std::int32_t x = 0, y = 0;
      if (!PlacedPinPoint(symbol, definition, pins, &x, &y)) continue;
      const char* number = GetAttributeValue(pins, LocatorKind_PinNumber);
      head = Prepend(head, kNetItemPin,
                     new PinItemData{NodeRefOf(TowerEntity(symbol)), NodeRefOf(TowerEntity(pins)), x, y, *designator,
                                     number ? number : "", -1});
    }
    ReleaseTower(&pins);
  }
  ReleaseTower(&definition);
  return head;
}

bool IsSeparator(char c) { return c == ',' || c == '='; }

}  // namespace

int IsPinlessSymbolDefinition(const Tower* definition) {
  // Either marker child is enough, whichever kind it is.
  for (std::uint16_t code : {Type_SpecialFunctionSymbol, Type_NetNameGraphicSymbol}) {
    Tower* marker = NewestChildTower(definition, code);
    const bool found = marker != nullptr;
    ReleaseTower(&marker);
    if (found) return 1;
  }
  return 0;
}

NetItem* BuildNetItemList(const Tower* page, int pinsWanted) {
  NetItem* head = nullptr;
  Tower* children = page && TowerEntity(page) ? GetAllChildrenTower(page) : nullptr;
  bool symbolsDone = false;
  Designators designators;
  while (children && FindNextEntity(children)) {
    const std::uint16_t code = TowerEntity(children)->typeCode;
    if (code == Type_AttributeLocator) {
      head = LocatorItem(page, children, head);
    } else if (code == Type_Wire || code == Type_Bus) {
      head = SegmentItem(children, code, head);
    } else if (code == Type_PlacedSchematicSymbol && !symbolsDone) {
      // Without pins wanted, the first symbol sets the flag and later ones fall through the test
      // above; wires and labels are still collected.
      if (!pinsWanted) symbolsDone = true;
      else head = SymbolPinItems(children, designators, head);
    }
  }
  ReleaseTower(&children);
  return head;
}

void FreeNetItems(NetItem* items) {
  while (items) {
    NetItem* next = items->next;
    // The data pointer is untyped, so it must be cast back by kind for the right destructor to
    // free the strings inside.
    switch (items->kind) {
      case kNetItemNetName:
      case kNetItemIoPort:
      case kNetItemNamedIoPort: delete LabelOf(items); break;
      case kNetItemWire:
      case kNetItemBus: delete SegmentOf(items); break;
      case kNetItemPin: delete PinOf(items); break;
      default: break;
    }
    delete items;
    items = next;
  }
}

// For example, ",1,,2=3," gives "1", "2" and "3". Null text gives no entries.
std::vector<std::string> SplitPinLabel(const char* text) {
  std::vector<std::string> entries;
  const std::string_view s = text ? text : "";
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsSeparator(s[i])) ++i;
    std::size_t end = i;
    while (end < s.size() && !IsSeparator(s[end])) ++end;
    // Trailing separators leave end equal to i at the end of the text, and then nothing is added.
    if (end > i) entries.emplace_back(s.substr(i, end - i));
    i = end;
  }
  return entries;
}

// "1,2=3" gives the pair (2, 3), and "1=2=3" gives (1, 2) and (2, 3), since a middle name serves
// both signs. Unlike SplitPinLabel, a side may be empty: "=3" gives an empty first name.
std::vector<std::pair<std::string, std::string>> PinLabelPairs(const char* text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const std::string_view s = text ? text : "";
  for (std::size_t at = 0; at < s.size(); ++at) {
    if (s[at] != '=') continue;
    std::size_t begin = at;
    while (begin > 0 && !IsSeparator(s[begin - 1])) --begin;
    std::size_t end = at + 1;
    while (end < s.size() && !IsSeparator(s[end])) ++end;
    pairs.emplace_back(std::string(s.substr(begin, at - begin)), std::string(s.substr(at + 1, end - at - 1)));
  }
  return pairs;
}

void AddPinNetMembers(const Tower* page, SchematicNet* net, const NetItem* pinItem, NamePairMap** preRoutes) {
  if (!net || !pinItem || pinItem->kind != kNetItemPin) return;
  const PinItemData& pin = *PinOf(pinItem);
  // A text without separators bypasses the split, so a pin with no number still gives one member
  // with an empty pin name.
  const bool plain = pin.pinText.find_first_of(",=") == std::string::npos;
  const std::vector<std::string> entries = plain ? std::vector<std::string>{pin.pinText} : SplitPinLabel(pin.pinText.c_str());
  for (const std::string& entry : entries) {
    SchematicNetMember m;
    m.designator = pin.designator;
    m.pin = entry;
    m.value1 = pin.pin;
    // Each member gets its own duplicate of the page Tower, independent of the caller's.
    m.page.reset(page ? DuplicateTower(page) : nullptr);
    m.x = pin.x;
    m.y = pin.y;
    net->members.push_back(std::move(m));
  }
  if (!preRoutes) return;
  for (const auto& [first, second] : PinLabelPairs(pin.pinText.c_str()))
    *preRoutes = AddNamePair(*preRoutes, pin.designator.c_str(), first.c_str(), second.c_str());
}

void AddGlobalNetPinMembers(SchematicNetList* list, const char* netName, const char* designator,
                            const char* pinList) {
  if (!list) return;
  for (const std::string& entry : SplitPinLabel(pinList)) {
    // Looked up inside the loop so that an empty pin list creates no net; later entries find the
    // net the first one made.
    SchematicNet* net = FindNetByName(list, netName ? netName : "");
    if (!net) net = NewNamedNet(list, netName ? netName : "");
    SchematicNetMember m;
    m.designator = designator ? designator : "";
    m.pin = entry;
    net->members.push_back(std::move(m));
  }
}

NamedNumberSet* AddToNamedIntSet(NamedNumberSet* list, const char* name, std::int32_t number) {
  const std::string_view wanted = name ? name : "";
  for (NamedNumberSet* g = list; g; g = g->next) {
    if (!pl3::EqualsNoCase(g->name, wanted)) continue;
    auto at = std::lower_bound(g->numbers.begin(), g->numbers.end(), number);
    // A repeated number moves on to the next group of the name. Adding 3, 1 and 3 under "A" gives
    // {3}, then {1, 3}, then a new group {3} at the head.
    if (at != g->numbers.end() && *at == number) continue;
    // Inserting at the lower bound keeps the numbers ascending, which the search above depends on.
    g->numbers.insert(at, number);
    return list;
  }
  return new NamedNumberSet{std::string(wanted), {number}, list};
}

void FreeNamedNumberSets(NamedNumberSet* list) {
  while (list) {
    NamedNumberSet* next = list->next;
    delete list;
    list = next;
  }
}
