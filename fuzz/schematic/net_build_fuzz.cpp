// The net-building steps over decoded pages: the input's first byte picks
// the road. Road 0 decodes up to four pages of wires, buses, labels, ports
// and packaged symbols whose pins carry pin-label texts, on a small grid
// (zero-length wires, wires on top of each other and buses without members
// come naturally), then builds each page's net items and connection points,
// runs the bus and orphan checks, gives every pin's members to one net with
// its pre-route pairs, floods the wires from each pin, refreshes the IO-port
// texts and runs the net-list checks, then the whole check run (headless,
// the page counter maybe wrong). Road 1 hands the rest of the bytes to the
// pin-label splitter as one text, and its lines to the IO-port range text.
// Every input must end without a crash, a leak or a read past its
// records.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "fuzz/fuzz_input.h"
#include "objects/attribute_services.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "schematic/connection_points.h"
#include "schematic/io_ports.h"
#include "schematic/net_build.h"
#include "schematic/net_generate.h"
#include "schematic/net_nodes.h"
#include "schematic/package_records.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_pages.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

constexpr int kMostPages = 4;
constexpr int kMostItems = 48;
constexpr std::int32_t kGrid = 100;

std::int32_t Coordinate(FuzzInput& in) { return static_cast<std::int32_t>(in.Byte() % 16) * kGrid; }

std::string Text(FuzzInput& in) {
  std::string text;
  for (std::uint8_t n = in.Byte() % 12; n > 0; --n) {
    static const char kAlphabet[] = "12=,a~ =,,9";
    text.push_back(kAlphabet[in.Byte() % (sizeof kAlphabet - 1)]);
  }
  return text;
}

void Release(Tower* t) { ReleaseTower(&t); }

// A packaged symbol with a definition of `pins` pins at grid origins.
void AddSymbol(FuzzInput& in, const Tower* schematic, const Tower* page) {
  Tower* definition = InsertEmptyEntity(schematic, Type_SchematicSymbolDefinition);
  const int pins = in.Byte() % 4;
  std::vector<std::uint32_t> refs;
  for (int i = 0; i < pins; ++i) {
    Tower* p = InsertEmptyEntity(definition, Type_SymbolPin);
    const std::int32_t origin[2] = {Coordinate(in), Coordinate(in)};
    if (in.Byte() % 8) Release(InsertEntity(p, sizeof origin, Type_Origin, origin));
    refs.push_back(NodeRefOf(TowerEntity(p)));
    ReleaseTower(&p);
  }
  Tower* instance = InsertEmptyEntity(schematic, Type_PackageInstance);
  const std::string designator = "U" + std::to_string(in.Byte() % 4);
  Release(InsertAttributeWithId(instance, kAttributeDesignatorName, designator.c_str(), 0, 0));
  Tower* symbol = InsertEmptyEntity(page, Type_PlacedSchematicSymbol);
  const SchematicSymbolRecord record{static_cast<std::uint32_t>(in.Byte() & 1), NodeRefOf(TowerEntity(definition)), 0};
  Release(InsertEntity(symbol, sizeof record, Type_SchematicSymbol, &record));
  if (in.Byte() % 4) {
    const SymbolPackageRefRecord link{NodeRefOf(TowerEntity(instance))};
    Release(InsertEntity(symbol, sizeof link, Type_SymbolPackageRef, &link));
  }
  for (std::uint32_t ref : refs) {
    Tower* placed = InsertEmptyEntity(symbol, Type_PlacedSymbolPin);
    const PlacedPinLinkRecord link{ref, 0};
    Release(InsertEntity(placed, sizeof link, Type_PlacedPinLink, &link));
    const std::string label = Text(in);
    Release(InsertAttributeWithId(placed, LocatorKind_PinNumber, label.c_str(), 0, 0));
    ReleaseTower(&placed);
  }
  ReleaseTower(&symbol);
  ReleaseTower(&instance);
  ReleaseTower(&definition);
}

void AddItem(FuzzInput& in, const Tower* schematic, const Tower* page) {
  const std::uint8_t kind = in.Byte() % 5;
  if (kind <= 1) {
    LinePayload l{};
    l.x1 = Coordinate(in), l.y1 = Coordinate(in);
    // Mostly straight, as drawn; sometimes slanted or of no length.
    const std::uint8_t shape = in.Byte() % 4;
    l.x2 = shape == 1 ? l.x1 : Coordinate(in);
    l.y2 = shape == 0 ? l.y1 : Coordinate(in);
    Release(InsertEntity(page, sizeof l, kind ? Type_Bus : Type_Wire, &l));
  } else if (kind <= 3) {
    static const std::uint16_t kKinds[] = {LocatorKind_NetName, LocatorKind_IOPort, LocatorKind_GraphicNetName,
                                           LocatorKind_NamedIOPort, LocatorKind_Value};
    LocatorPayload l{};
    l.kind = kKinds[in.Byte() % 5];
    l.x = Coordinate(in), l.y = Coordinate(in);
    l.attributeId = in.Byte() % 4;
    if (l.attributeId && in.Byte() % 2) {
      const std::string name = Text(in);
      Release(InsertAttributeWithId(page, LocatorKind_NetName, name.c_str(), 0, l.attributeId));
    }
    Release(InsertEntity(page, sizeof l, Type_AttributeLocator, &l));
  } else {
    AddSymbol(in, schematic, page);
  }
}

void RunPage(const Tower* schematic, const Tower* page, SchematicNetList& list, std::uint32_t owner) {
  CheckBusContacts(nullptr, schematic, page);
  DrawConnectionMarks(nullptr, page, 0);
  NetItem* items = BuildNetItemList(page, 1);
  std::vector<FloodSegment> wires, buses;
  for (const NetItem* i = items; i; i = i->next) {
    if (!IsSegmentItem(i)) continue;
    const NetSegmentData& s = *SegmentOf(i);
    (i->kind == kNetItemBus ? buses : wires).push_back({s.x1, s.y1, s.x2, s.y2, 0});
    for (const NetItem* j = items; j; j = j->next) {
      ItemsTouch(i, j);
      ItemEndOnWire(i, j);
      WireEndOnBus(i, j, items);
    }
  }
  for (const NetItem* i = items; i; i = i->next) {
    if (i->kind != kNetItemPin) continue;
    SchematicNet* net = NewAutoNamedNet(owner, &list);
    AddPinNetMembers(page, net, i, &list.preRoutes);
    FloodConnectSegments(PinOf(i)->x, PinOf(i)->y, wires.data(), static_cast<std::uint32_t>(wires.size()),
                         buses.data(), static_cast<std::uint32_t>(buses.size()));
  }
  for (const NetItem* i = items; i; i = i->next) {
    if (i->kind != kNetItemNetName && i->kind != kNetItemNamedIoPort) continue;
    SchematicNet* net = NewNamedNet(&list, LabelOf(i)->text.c_str());
    if (i->kind == kNetItemNamedIoPort) net->flags |= kNetIoPort;
    net->owner = owner;
  }
  FreeNetItems(items);
  // The IO-port locators' texts from the walks over the page.
  UpdateNetNameLocators(page, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!RootGroup()) InitTowerStore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in{data, size};
  if (in.Byte() % 2) {
    const std::string text(reinterpret_cast<const char*>(in.data), in.size);
    PinItemData pin{0, 0, 0, 0, "U1", text.c_str(), -1};
    NetItem item{kNetItemPin, 0, &pin, nullptr};
    SchematicNetList list;
    AddPinNetMembers(nullptr, NewAutoNamedNet(0, &list), &item, &list.preRoutes);
    AddGlobalNetPinMembers(&list, "VCC", "U1", text.c_str());
    NamedNumberSet* sets = nullptr;
    for (std::size_t i = 0; i < in.size && i < 64; ++i) sets = AddToNamedIntSet(sets, "D", in.data[i] % 16);
    FreeNamedNumberSets(sets);
    FreeSchematicNetList(&list);
    // The same bytes as IO-port names, one a line, made into range text.
    IoPortNameCollection names;
    for (std::size_t start = 0; start <= text.size();) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      names.names.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    std::free(FormatNetNameRanges(&names));
    return 0;
  }
  Tower* schematic = NewTower(0);
  LastLevel(schematic).typeCode = Type_Schematic;
  InsertAtLastLevel(schematic, 0);
  const std::uint32_t one = 1;
  Release(InsertEntity(schematic, sizeof one, Type_PageNumber, &one));
  CurrentWindowData window{};
  window.design = schematic;
  window.WidowsCheck = in.Byte() & 1;
  ActiveWindowData = &window;
  const int pages = 1 + in.Byte() % kMostPages;
  SchematicNetList list;
  for (int p = 0; p < pages; ++p) {
    Tower* page = NewPage(schematic);
    for (int n = in.Byte() % kMostItems; page && n > 0 && in.size > 0; --n) AddItem(in, schematic, page);
    if (page) RunPage(schematic, page, list, static_cast<std::uint32_t>(p));
    ReleaseTower(&page);
  }
  CheckAllSymbolsPackaged(schematic);
  ReportNetNameConflicts(nullptr, &list);
  ReportUnmatchedPorts(nullptr, &list);
  MergeIoPortNets(&list);
  MergeSameNamedNets(&list);
  ReportDuplicateNets(&list);
  ApplyNetMerges(nullptr, schematic, &list);
  RemoveDuplicateMembers(&list);
  CheckCommonPins(nullptr, &list);
  CheckOneNodeNets(nullptr, &list);
  DropSharedPinSingletons(schematic, &list);
  ReportWidows(nullptr, &list);
  RenumberAutoNets(&list);
  PruneGoesNowhereMarkers(schematic);
  NumberDrcMarkers(schematic);
  FreeSchematicNetList(&list);
  // The whole run over the same pages, headless; the page counter may say
  // fewer or more pages than there are.
  if (in.size > 0 && in.Byte() % 4 == 0) SetPageCounter(schematic, static_cast<std::int32_t>(in.Byte() % (kMostPages + 3)));
  RunNetChecks(schematic, kNetCheckMode, nullptr, nullptr, nullptr);
  ActiveWindowData = nullptr;
  DeleteEntity(schematic);
  ReleaseTower(&schematic);
  return 0;
}
