// A view window over a board of placed symbols, and a schematic of pages,
// symbols, pins and package instances, built record by record in the tower
// store for the Find Component tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "geometry/view_mapping.h"
#include "objects/attribute_services.h"
#include "objects/type_codes.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"
#include "tests/support/test_windows.h"

namespace findtest {

constexpr std::uint16_t kSchematicSymbolDefinition = 25;
constexpr std::uint16_t kSchematicSymbolHier = 30;
constexpr std::uint16_t kPlacedSymbolPin = 33;
constexpr std::uint16_t kPageNumber = 11001;
constexpr std::uint16_t kPlacedPinLink = 11002;
constexpr std::uint16_t kPackageInstance = 11008;
constexpr std::uint16_t kSymbolPackageRef = 11015;
constexpr std::uint16_t kDefinitionReference = 11028;

inline std::uint32_t RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

template <typename T>
void Put(const Tower* parent, std::uint16_t code, const T& payload) {
  Tower* t = InsertEntity(parent, sizeof payload, code, &payload);
  ReleaseTower(&t);
}
inline void PutText(const Tower* parent, std::uint16_t code, const char* text) {
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
  ReleaseTower(&t);
}
inline pl3::Transform Shift(std::int32_t x, std::int32_t y) {
  pl3::Transform t = pl3::kIdentityTransform;
  t.tx = x;
  t.ty = y;
  return t;
}
// An Attribute of the kind with its value text.
inline void PutAttribute(const Tower* parent, std::uint32_t kind, const char* value) {
  const AttributePayload a{kind, 0, 0, 0};
  Tower* t = InsertEntity(parent, sizeof a, Type_Attribute, &a);
  if (value) PutText(t, Type_AttributeValue, value);
  ReleaseTower(&t);
}

class FindFixture : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    view = MakeTestParentWindow("FindComponentView");
    ASSERT_NE(view, nullptr);
    window = std::make_unique<CurrentWindowData>();
    window->Zoom = 1000;
    window->Window = view;
    ActiveWindowData = window.get();
  }
  void TearDown() override {
    ActiveWindowData = nullptr;
    for (Tower*& t : owned) ReleaseTower(&t);
    for (Tower** top : {&board, &schematic}) {
      if (*top) DeleteEntity(*top);
      ReleaseTower(top);
    }
    DestroyWindow(view);
  }
  Tower* Own(Tower* t) {
    owned.push_back(t);
    return t;
  }

  // ---- The board ----
  void MakeBoard() {
    board = towertest::NewTopLevelEntity(Type_PCB);
    window->editorKind = kEditorPcb;
    window->design = board;
    definition = Own(InsertEntity(board, 8, Type_SymbolDefinition, std::vector<std::uint8_t>(8).data()));
    const std::int32_t origin[3] = {0, 0, 0};
    Put(definition, Type_Origin, origin);
  }
  // A placed symbol at (x, y) whose designator string is stored as given.
  Tower* Place(const char* designator, std::int32_t x, std::int32_t y) {
    Tower* instance = Own(InsertEntity(board, 4, Type_SymbolInstance, "\0\0\0"));
    const std::uint32_t info[2] = {0, RefOf(definition)};
    Put(instance, Type_SymbolInstanceInfo, info);
    Put(instance, Type_Transform, Shift(x, y));
    Tower* group = InsertEmptyEntity(instance, Type_Designator);
    PutText(group, Type_DesignatorString, designator);
    ReleaseTower(&group);
    return instance;
  }

  // ---- The schematic ----
  // A Schematic with one symbol definition (reference point (rx, ry), pins
  // whose Origins are given) and `pages` pages numbered 1, 2, ...; the
  // window shows the first page.
  void MakeSchematic(int pages, std::int32_t rx = 0, std::int32_t ry = 0) {
    schematic = towertest::NewTopLevelEntity(Type_Schematic);
    symbolDefinition = Own(InsertEntity(schematic, 4, kSchematicSymbolDefinition, "DEF"));
    const std::int32_t reference[3] = {rx, ry, 0};
    Put(symbolDefinition, kDefinitionReference, reference);
    for (int n = 1; n <= pages; ++n) {
      Tower* page = Own(InsertEntity(schematic, 4, Type_Page, "\0\0\0"));
      Put(page, kPageNumber, static_cast<std::uint32_t>(n));
      this->pages.insert(this->pages.begin(), page);  // newest first
    }
    window->editorKind = kEditorSchematic;
    window->design = pages ? this->pages.back() : schematic;
  }
  // A pin of the definition at (x, y).
  Tower* DefinitionPin(std::int32_t x, std::int32_t y) {
    Tower* pin = Own(InsertEntity(symbolDefinition, 4, Type_SymbolPin, "PIN"));
    const std::int32_t origin[3] = {x, y, 0};
    Put(pin, Type_Origin, origin);
    return pin;
  }
  // A symbol on page `page` (1 = the first made) placed at (x, y), with a
  // Designator attribute unless null.
  Tower* SchematicSymbol(int page, const char* designator, std::int32_t x, std::int32_t y) {
    const Tower* on = pages[pages.size() - static_cast<std::size_t>(page)];
    Tower* symbol = Own(InsertEmptyEntity(on, kSchematicSymbolHier));
    const std::uint32_t record[2] = {0, RefOf(symbolDefinition)};
    Put(symbol, Type_SchematicSymbol, record);
    Put(symbol, Type_Transform, Shift(x, y));
    if (designator) PutAttribute(symbol, 6, designator);
    return symbol;
  }
  // A placed pin of the symbol standing for the definition pin, numbered.
  void PlacedPin(const Tower* symbol, const Tower* definitionPin, const char* number) {
    Tower* pin = InsertEmptyEntity(symbol, kPlacedSymbolPin);
    const std::uint32_t link[2] = {RefOf(definitionPin), 0};
    Put(pin, kPlacedPinLink, link);
    if (number) PutAttribute(pin, 1, number);
    ReleaseTower(&pin);
  }
  // A package instance with the Designator Names given (none: no name), and
  // the symbol's link to it.
  Tower* Package(const Tower* symbol, std::vector<const char*> names) {
    Tower* instance = Own(InsertEntity(schematic, 4, kPackageInstance, "PKG"));
    for (const char* name : names) PutAttribute(instance, 2, name);
    Put(symbol, kSymbolPackageRef, RefOf(instance));
    return instance;
  }

  // Where the point lies in the view, in client pixels.
  POINT PixelOf(pl3::Point p) {
    UpdateViewGlobals();
    std::int32_t x = p.x, y = p.y;
    pl3::WorldToView(x, y);
    return {x, y};
  }
  // The view shows the point in its middle, under the editing cursor.
  void ExpectCentredOn(pl3::Point p) {
    EXPECT_EQ(window->Cursor.x, p.x);
    EXPECT_EQ(window->Cursor.y, p.y);
    RECT client{};
    GetClientRect(view, &client);
    const POINT at = PixelOf(p);
    EXPECT_NEAR(at.x, client.right / 2, 1);
    EXPECT_NEAR(at.y, client.bottom / 2, 1);
  }

  HWND view = nullptr;
  std::unique_ptr<CurrentWindowData> window;
  Tower* board = nullptr;
  Tower* definition = nullptr;
  Tower* schematic = nullptr;
  Tower* symbolDefinition = nullptr;
  std::vector<Tower*> pages;  // newest first, as the tower keeps them
  std::vector<Tower*> owned;
};

}  // namespace findtest
