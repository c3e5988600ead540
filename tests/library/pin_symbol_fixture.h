// A schematic symbol design (25) as the active window's, with pins,
// locators and a function table, for the pin and function table tests.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/attribute_values.h"
#include "edit/window_data.h"
#include "library/function_table.h"
#include "objects/attribute_services.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

namespace pintest {

constexpr std::int32_t kFineStep = 1828800;  // a twentieth of an inch
constexpr std::uint16_t kSymbolDesign = 25;    // a schematic symbol's design entity

class SymbolFixture : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    design = towertest::NewTopLevelEntity(kSymbolDesign);
    window = std::make_unique<CurrentWindowData>();
    window->design = design;
    window->Cursor = {3 * kFineStep + 100, 2 * kFineStep - 100};
    ActiveWindowData = window.get();
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    ReleaseTower(&window->TemporaryEntity);
    ActiveWindowData = nullptr;
    DeleteEntity(design);
    ReleaseTower(&design);
  }

  static void AddAttribute(const Tower* item, std::uint32_t kind, const char* value) {
    Tower* attribute = InsertAttributeWithId(item, kind, value, 0, 0);
    ReleaseTower(&attribute);
  }
  // A pin with its number, a function, a name and groups; placed pins get an Origin.
  Tower* AddPin(std::uint32_t number, const char* function, const char* name, std::vector<const char*> groups = {},
                bool placed = false, std::int32_t x = 0, std::int32_t y = 0) {
    Tower* pin = InsertEmptyEntity(design, Type_SymbolPin);
    Tower* xref = InsertEntity(pin, sizeof number, Type_Xref, &number);
    ReleaseTower(&xref);
    if (function) AddAttribute(pin, kFunctionNameKind, function);
    if (name) AddAttribute(pin, kPinNameKind, name);
    for (const char* group : groups) AddAttribute(pin, kGateNameKind, group);
    if (placed) {
      const std::int32_t origin[3] = {x, y, 0};
      Tower* o = InsertEntity(pin, sizeof origin, Type_Origin, origin);
      ReleaseTower(&o);
    }
    return pin;
  }
  void AddLocator(std::uint16_t kind, std::int32_t x, std::int32_t y) {
    LocatorPayload locator{};
    locator.kind = kind;
    locator.x = x;
    locator.y = y;
    Tower* t = InsertEntity(design, sizeof locator, Type_AttributeLocator, &locator);
    ReleaseTower(&t);
  }
  // The locators left, as "kind@x,y".
  std::vector<std::string> Locators() const {
    std::vector<std::string> out;
    Tower* t = GetChildTower(design, Type_AttributeLocator);
    while (t && FindNextEntity(t)) {
      const auto* l = reinterpret_cast<const LocatorPayload*>(TowerPayload(t));
      out.push_back(std::to_string(l->kind) + "@" + std::to_string(l->x) + "," + std::to_string(l->y));
    }
    ReleaseTower(&t);
    std::sort(out.begin(), out.end());
    return out;
  }
  void SetHighWaterMark(std::uint32_t value) {
    Tower* t = InsertEntity(design, sizeof value, Type_XrefHWM, &value);
    ReleaseTower(&t);
  }
  std::uint32_t HighWaterMark() const {
    Tower* t = GetChildTower(design, Type_XrefHWM);
    Entity* e = t ? FindNextEntity(t) : nullptr;
    const std::uint32_t value = e ? towertest::WordAt(e, 0) : 0;
    ReleaseTower(&t);
    return value;
  }
  // A Tower on the pin of that number (the caller releases it), or null.
  Tower* PinOfNumber(std::uint32_t number) const {
    Tower* pins = GetChildTower(design, Type_SymbolPin);
    while (pins && FindNextEntity(pins)) {
      std::uint32_t own = 0;
      if (GetPinNumber(pins, &own) && own == number) return DuplicateTower(pins);
    }
    ReleaseTower(&pins);
    return nullptr;
  }
  std::vector<std::uint32_t> PinNumbers() const {
    std::vector<std::uint32_t> numbers;
    Tower* pins = GetChildTower(design, Type_SymbolPin);
    while (pins && FindNextEntity(pins)) {
      std::uint32_t number = 0;
      if (GetPinNumber(pins, &number)) numbers.push_back(number);
    }
    ReleaseTower(&pins);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  }
  // The values of a pin's attributes of a kind, in store order.
  static std::vector<std::string> Values(const Tower* item, std::uint32_t kind) {
    std::vector<std::string> values;
    Tower* t = GetChildTower(item, Type_Attribute);
    while (t && FindNextEntity(t)) {
      std::string value;
      if (AttributeKindOf(t) == kind && ReadAttributeValue(t, &value)) values.push_back(value);
    }
    ReleaseTower(&t);
    return values;
  }
  Tower* MakeTable(std::vector<const char*> names) {
    Tower* table = GetOrCreateFunctionTable(design);
    for (const char* name : names) AddAttribute(table, kFunctionNameKind, name);
    return table;
  }
  std::vector<std::string> TableNames() const {
    Tower* table = FindFunctionTable(design);
    std::vector<std::string> names = FunctionNames(table);
    ReleaseTower(&table);
    std::sort(names.begin(), names.end());  // the store keeps the newest first
    return names;
  }

  Tower* design = nullptr;
  std::unique_ptr<CurrentWindowData> window;
};

}  // namespace pintest
