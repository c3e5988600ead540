// A schematic in the store for the net tests: pages, wires, buses, labels,
// ports and placed symbols with their definitions and packages, made record
// by record; and what the checks sent to the log and the report window.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../store/tower_test_support.h"
#include "edit/window_data.h"
#include "geometry/types.h"
#include "objects/attribute_services.h"
#include "objects/graphic_records.h"
#include "objects/info_boxes.h"
#include "objects/type_codes.h"
#include "schematic/net_build.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_records.h"
#include "schematic_test_support.h"
#include "store/tower.h"

namespace nettest {

// What the fakes of tests/schematic/net_check_fakes.cpp recorded.
struct LogLine {
  std::uint32_t kind;
  std::int32_t x, y, page;
  std::uint32_t flags;
  std::string text;
};
std::vector<LogLine>& Logged();
std::vector<std::string>& Reported();

// A member of the net (the page duplicated).
inline void AddMember(SchematicNet* net, const char* designator, const char* pin, const Tower* page = nullptr,
               std::int32_t x = 0, std::int32_t y = 0) {
  SchematicNetMember m;
  m.designator = designator;
  m.pin = pin;
  m.page.reset(page ? DuplicateTower(page) : nullptr);
  m.x = x;
  m.y = y;
  net->members.push_back(std::move(m));
}
// The names of the list's nets, head first.
inline std::vector<std::string> Names(const SchematicNetList& list) {
  std::vector<std::string> out;
  for (const SchematicNet* n = list.first; n; n = n->next) out.push_back(n->name);
  return out;
}

struct PinShape {
  std::int32_t x, y;      // the definition pin's Origin
  const char* number;     // the placed pin's Pin Number; null for none
  bool origin = true;
};

class NetFixture : public testing::Test {

 public:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    schematic = towertest::NewTopLevelEntity(Type_Schematic);
    std::uint32_t one = 1;
    Tower* counter = InsertEntity(schematic, sizeof one, Type_PageNumber, &one);
    ReleaseTower(&counter);
    window.design = schematic;
    window.Console = nullptr;
    ActiveWindowData = &window;
    Logged().clear();
    Reported().clear();
  }
  void TearDown() override {
    for (Tower*& t : held) ReleaseTower(&t);
    ActiveWindowData = nullptr;
    DeleteEntity(schematic);
    ReleaseTower(&schematic);
  }
  // Keeps t until the test ends and hands it back.
  Tower* Hold(Tower* t) {
    held.push_back(t);
    return t;
  }
  Tower* Page() { return Hold(NewPage(schematic)); }
  void Segment(const Tower* page, std::uint16_t code, std::int32_t x1, std::int32_t y1, std::int32_t x2,
               std::int32_t y2) {
    LinePayload l{};
    l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
    Tower* t = InsertEntity(page, sizeof l, code, &l);
    ReleaseTower(&t);
  }
  void Locator(const Tower* page, std::uint16_t kind, std::int32_t x, std::int32_t y, std::uint32_t attributeId) {
    LocatorPayload l{};
    l.kind = kind;
    l.attributeId = attributeId;
    l.x = x, l.y = y;
    Tower* t = InsertEntity(page, sizeof l, Type_AttributeLocator, &l);
    ReleaseTower(&t);
  }
  void Attribute(const Tower* owner, std::uint32_t kind, const char* value, std::uint32_t id) {
    Tower* a = InsertAttributeWithId(owner, kind, value, 0, id);
    ReleaseTower(&a);
  }
  // A package instance with its designator.
  Tower* Package(const char* designator) {
    Tower* instance = Hold(InsertEmptyEntity(schematic, Type_PackageInstance));
    Attribute(instance, kAttributeDesignatorName, designator, 0);
    return instance;
  }
  // A definition with the pins, and a symbol on the page placed from it by
  // the transform; packaged when `package` is given. `marker` (11022 or
  // 11032) makes it a special-function or net-name graphic symbol.
  Tower* Symbol(const Tower* page, const std::vector<PinShape>& pins, const Tower* package, bool mirrored = false,
                pl3::Transform t = pl3::kIdentityTransform, std::uint16_t marker = 0) {
    Tower* definition = InsertEmptyEntity(schematic, Type_SchematicSymbolDefinition);
    if (marker) {
      Tower* m = InsertEmptyEntity(definition, marker);
      ReleaseTower(&m);
    }
    std::vector<std::uint32_t> pinRefs;
    for (const PinShape& shape : pins) {
      Tower* p = InsertEmptyEntity(definition, Type_SymbolPin);
      if (shape.origin) {
        const std::int32_t origin[2] = {shape.x, shape.y};
        Tower* o = InsertEntity(p, sizeof origin, Type_Origin, origin);
        ReleaseTower(&o);
      }
      pinRefs.push_back(schematictest::Ref(p));
      ReleaseTower(&p);
    }
    Tower* symbol = Hold(InsertEmptyEntity(page, Type_PlacedSchematicSymbol));
    const SchematicSymbolRecord record{mirrored ? kSymbolMirrored : 0u, schematictest::Ref(definition), 0};
    Tower* r = InsertEntity(symbol, sizeof record, Type_SchematicSymbol, &record);
    ReleaseTower(&r);
    Tower* tr = InsertEntity(symbol, sizeof t, Type_Transform, &t);
    ReleaseTower(&tr);
    if (package) {
      const SymbolPackageRefRecord link{schematictest::Ref(package)};
      Tower* l = InsertEntity(symbol, sizeof link, Type_SymbolPackageRef, &link);
      ReleaseTower(&l);
    }
    for (std::size_t i = 0; i < pins.size(); ++i) {
      Tower* placed = InsertEmptyEntity(symbol, Type_PlacedSymbolPin);
      const PlacedPinLinkRecord link{pinRefs[i], 0};
      Tower* l = InsertEntity(placed, sizeof link, Type_PlacedPinLink, &link);
      ReleaseTower(&l);
      if (pins[i].number) Attribute(placed, LocatorKind_PinNumber, pins[i].number, 0);
      ReleaseTower(&placed);
    }
    ReleaseTower(&definition);
    return symbol;
  }
  // The info boxes of a container: text and first point.
  struct Marker {
    std::string text;
    pl3::Point at;
    std::uint32_t number;  // its record 287, 0 when none
  };
  static std::vector<Marker> Markers(const Tower* container) {
    std::vector<Marker> out;
    Tower* boxes = GetChildTower(container, Type_InfoBoxHier);
    while (boxes && FindNextEntity(boxes)) {
      pl3::Point p{};
      GetInfoBoxPoints(boxes, &p, 1);
      std::uint32_t number = 0;
      Tower* n = GetChildTower(boxes, 287);
      if (n && FindNextEntity(n) && TowerEntity(n)->payloadSize >= 4)
        std::memcpy(&number, EntityPayload(TowerEntity(n)), 4);
      ReleaseTower(&n);
      out.push_back({InfoBoxText(boxes), p, number});
    }
    ReleaseTower(&boxes);
    return out;
  }

  Tower* schematic = nullptr;
  CurrentWindowData window{};
  std::vector<Tower*> held;
};

}  // namespace nettest
