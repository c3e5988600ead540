#include "net_bench_schematic.h"

#include <string>
#include <vector>

#include "geometry/transform.h"
#include "objects/attribute_services.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "schematic/package_records.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

namespace netbench {
namespace {

constexpr std::int32_t kMil = 36576;
constexpr int kPinsPerSymbol = 4;
// Symbol origins: columns 1,000 mil apart from x 1,000, rows 1,500 apart from y 2,000.
constexpr std::int32_t kColumnStep = 1000, kRowStep = 1500, kLeft = 1000, kTop = 2000;
constexpr std::int32_t kBusX = 500, kBusTop = 1000;
// The definition's pins: 1 top left, 2 top right, 3 bottom left, 4 bottom right.
constexpr std::int32_t kPinX[kPinsPerSymbol] = {0, 400, 0, 400};
constexpr std::int32_t kPinY[kPinsPerSymbol] = {0, 0, 200, 200};

struct Maker {
  const Tower* schematic;
  Shape shape;
  Counts counts;
  std::uint32_t definition = 0;
  std::uint32_t definitionPins[kPinsPerSymbol] = {};
  std::uint32_t nextLabelId = 1;
  int nextDesignator = 1;
};

// The prefix and the number ("U12"), appended rather than added, which
// GCC 12 warns about wrongly in an optimised build.
std::string Numbered(const char* prefix, int number) {
  std::string s = prefix;
  s += std::to_string(number);
  return s;
}

template <typename T>
void Add(const Tower* parent, std::uint16_t code, const T& payload) {
  Tower* t = InsertEntity(parent, sizeof payload, code, &payload);
  ReleaseTower(&t);
}

void AddAttribute(const Tower* owner, std::uint32_t kind, const char* value, std::uint32_t id) {
  Tower* a = InsertAttributeWithId(owner, kind, value, 0, id);
  ReleaseTower(&a);
}

void MakeDefinition(Maker& m) {
  Tower* definition = InsertEmptyEntity(m.schematic, Type_SchematicSymbolDefinition);
  m.definition = NodeRefOf(TowerEntity(definition));
  for (int p = 0; p < kPinsPerSymbol; ++p) {
    Tower* pin = InsertEmptyEntity(definition, Type_SymbolPin);
    const std::int32_t origin[2] = {kPinX[p] * kMil, kPinY[p] * kMil};
    Add(pin, Type_Origin, origin);
    m.definitionPins[p] = NodeRefOf(TowerEntity(pin));
    ReleaseTower(&pin);
  }
  ReleaseTower(&definition);
}

// A packaged symbol at (x, y) mil with its package instance (a gate in use,
// so that the package counts as used) and pin numbers "1" to "4", pin 2
// standing for package pins 2 and 5 on every seventh symbol.
void AddSymbol(Maker& m, const Tower* page, std::int32_t x, std::int32_t y) {
  const int number = m.nextDesignator++;
  const std::string designator = Numbered("U", number);
  Tower* instance = InsertEmptyEntity(m.schematic, Type_PackageInstance);
  AddAttribute(instance, kAttributeDesignatorName, designator.c_str(), 0);
  Tower* gate = InsertEntity(instance, 2, Type_GateInUse, "A");
  ReleaseTower(&gate);
  const SymbolPackageRefRecord link{NodeRefOf(TowerEntity(instance))};
  ReleaseTower(&instance);

  Tower* symbol = InsertEmptyEntity(page, Type_PlacedSchematicSymbol);
  Add(symbol, Type_SchematicSymbol, SchematicSymbolRecord{0, m.definition, static_cast<std::uint32_t>(number)});
  pl3::Transform t = pl3::kIdentityTransform;
  t.tx = x * kMil;
  t.ty = y * kMil;
  Add(symbol, Type_Transform, t);
  Add(symbol, Type_SymbolPackageRef, link);
  for (int p = 0; p < kPinsPerSymbol; ++p) {
    Tower* placed = InsertEmptyEntity(symbol, Type_PlacedSymbolPin);
    Add(placed, Type_PlacedPinLink, PlacedPinLinkRecord{m.definitionPins[p], 0});
    const std::string pinNumber = p == 1 && number % 7 == 0 ? "2,5" : std::to_string(p + 1);
    AddAttribute(placed, LocatorKind_PinNumber, pinNumber.c_str(), 0);
    ReleaseTower(&placed);
    ++m.counts.pins;
  }
  ReleaseTower(&symbol);
}

void AddSegment(Maker& m, const Tower* page, std::uint16_t code, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                std::int32_t y2) {
  LinePayload l{};
  l.width = 2 * kMil;
  l.x1 = x1 * kMil, l.y1 = y1 * kMil, l.x2 = x2 * kMil, l.y2 = y2 * kMil;
  Add(page, code, l);
  ++(code == Type_Bus ? m.counts.buses : m.counts.wires);
}

// A wire through the points, one segment between each two.
void AddWire(Maker& m, const Tower* page, std::initializer_list<std::pair<std::int32_t, std::int32_t>> points) {
  const std::pair<std::int32_t, std::int32_t>* last = nullptr;
  for (const auto& p : points) {
    if (last) AddSegment(m, page, Type_Wire, last->first, last->second, p.first, p.second);
    last = &p;
  }
}

// A locator of the kind at (x, y) mil; with a text, the page's Attribute it shows.
void AddLocator(Maker& m, const Tower* page, std::uint16_t kind, std::int32_t x, std::int32_t y, const std::string& text) {
  LocatorPayload l{};
  l.kind = kind;
  l.x = x * kMil, l.y = y * kMil;
  if (!text.empty()) {
    l.attributeId = m.nextLabelId++;
    AddAttribute(page, kind, text.c_str(), l.attributeId);
  }
  Add(page, Type_AttributeLocator, l);
  ++(kind == LocatorKind_NetName ? m.counts.labels : m.counts.ports);
}

std::string Name(const char* prefix, int a, int b, int c = -1) {
  std::string s = Numbered(prefix, a);
  s += '_';
  s += std::to_string(b);
  if (c < 0) return s;
  s += '_';
  s += std::to_string(c);
  return s;
}

void FillPage(Maker& m, const Tower* page, int p) {
  const int columns = m.shape.columns, rows = m.shape.rows;
  const auto cx = [](int c) { return kLeft + c * kColumnStep; };
  const auto cy = [](int r) { return kTop + r * kRowStep; };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) AddSymbol(m, page, cx(c), cy(r));

  for (int r = 0; r < rows; ++r) {
    const std::int32_t y = cy(r);
    // Pin 2 to the next symbol's pin 1, bent in two on odd columns; every
    // fifth named on its first segment.
    for (int c = 0; c + 1 < columns; ++c) {
      const std::int32_t x = cx(c);
      if (c % 2) AddWire(m, page, {{x + 400, y}, {x + 700, y}, {x + 1000, y}});
      else AddWire(m, page, {{x + 400, y}, {x + 1000, y}});
      if (c % 5 == 2) AddLocator(m, page, LocatorKind_NetName, x + 550, y, Name("R", p, r, c));
    }
    // The first pin on the bus, named D0, D0, D1, D1, ...
    AddWire(m, page, {{kBusX, y}, {cx(0), y}});
    AddLocator(m, page, LocatorKind_NetName, kBusX + 200, y, Numbered("D", r / 2));
    // The last pin on a named port: CLK on every page, the others on two.
    const std::int32_t right = cx(columns - 1) + 400;
    AddWire(m, page, {{right, y}, {right + 400, y}});
    AddLocator(m, page, LocatorKind_NamedIOPort, right + 400, y, r == 0 ? "CLK" : Name("S", (p + 1) / 2, r));
  }
  // Pin 4 to pin 3 of the symbol below in every third column, around the
  // symbol and across the row wires below (no contact); some named.
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c < columns; c += 3) {
      const std::int32_t x = cx(c), y = cy(r);
      AddWire(m, page, {{x + 400, y + 200}, {x + 400, y + 1300}, {x - 100, y + 1300}, {x - 100, y + 1700}, {x, y + 1700}});
      if (r % 4 == 1 && c % 4 == 0) AddLocator(m, page, LocatorKind_NetName, x + 150, y + 1300, Name("C", p, r, c));
    }
  }
  // In the columns after those, pins 3 and 4 together on even rows; on odd
  // rows two columns on, pin 3 named "@NC" where it stands.
  for (int r = 0; r < rows; ++r) {
    for (int c = 1; c < columns; c += 3) {
      const std::int32_t x = cx(c), y = cy(r);
      if (r % 2 == 0) AddWire(m, page, {{x, y + 200}, {x + 400, y + 200}});
      else if (c + 1 < columns) AddLocator(m, page, LocatorKind_NetName, cx(c + 1), y + 200, "@NC");
    }
  }
  // The bottom row's pins 4 in pairs under the symbols, every fourth pair
  // with a stub from the middle of the wire (a T) to a point where two wires
  // part for pins 1 and 2 of a symbol of its own; every other stub named.
  const std::int32_t bottom = cy(rows - 1);
  for (int c = 0; c + 1 < columns; c += 2) {
    const std::int32_t x = cx(c);
    AddWire(m, page, {{x + 400, bottom + 200}, {x + 400, bottom + 400}, {x + 1400, bottom + 400}, {x + 1400, bottom + 200}});
    if (c % 8 != 0) continue;
    const std::int32_t jx = x + 900, jy = bottom + 600;
    AddWire(m, page, {{jx, bottom + 400}, {jx, jy}});
    AddWire(m, page, {{jx, jy}, {jx - 200, jy}, {jx - 200, jy + 100}});
    AddWire(m, page, {{jx, jy}, {jx + 200, jy}, {jx + 200, jy + 100}});
    AddSymbol(m, page, jx - 200, jy + 100);
    if (c % 16 == 0) AddLocator(m, page, LocatorKind_NetName, jx, bottom + 500, Name("B", p, c));
  }
  // The bus in two touching segments, an IO port at its top.
  const std::int32_t middle = cy(rows / 2) - 700, end = cy(rows - 1) + 500;
  AddSegment(m, page, Type_Bus, kBusX, kBusTop, kBusX, middle);
  AddSegment(m, page, Type_Bus, kBusX, middle, kBusX, end);
  AddLocator(m, page, LocatorKind_IOPort, kBusX, kBusTop, "");
}

}  // namespace

Tower* MakeNetBenchSchematic(const Shape& shape, Counts* counts) {
  towertest::EnsureStoreStarted();
  Tower* schematic = towertest::NewTopLevelEntity(Type_Schematic);
  const std::uint32_t one = 1;
  Add(schematic, Type_PageNumber, one);
  Maker m{schematic, shape, {}};
  MakeDefinition(m);
  for (int p = 1; p <= shape.pages; ++p) {
    Tower* page = NewPage(schematic);
    FillPage(m, page, p);
    ReleaseTower(&page);
  }
  if (counts) *counts = m.counts;
  return schematic;
}

}  // namespace netbench
