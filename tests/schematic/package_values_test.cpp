// One value per part: a packaged symbol's own user attributes kept in step
// with its package instance's, through the edits of either, Undo and Redo,
// copies and the opening of a schematic saved with stale copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "../store/tower_test_support.h"
#include "app/frame_operation_seams.h"
#include "edit/clipboard_seams.h"
#include "edit/undo_history.h"
#include "edit/undo_replay_handlers.h"
#include "edit/window_data.h"
#include "objects/undo_seams.h"
#include "platform/responder.h"
#include "schematic/package_attributes.h"
#include "schematic/package_values.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_records.h"
#include "schematic_test_support.h"
#include "store/tower.h"

namespace {

using schematictest::Ref;
using Values = std::map<std::string, std::string>;

Values ValuesOf(const Tower* item) {
  Values values;
  for (const auto& [name, value] : ReadUserAttributes(item)) values[name] = value;
  return values;
}

void Set(const Tower* item, const char* name, const char* value) {
  Tower* a = SetUserAttribute(item, name, value);
  ReleaseTower(&a);
}

// Takes the user attribute of the name away from the item.
void Remove(const Tower* item, const std::string& name) {
  Values kept = ValuesOf(item);
  kept.erase(name);
  DeleteAttributesOfKind(item, LocatorKind_User);
  for (const auto& [n, v] : kept) Set(item, n.c_str(), v.c_str());
}

class PackageValues : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    pl3::ClearResponderRecords();
    schematic_ = schematictest::NewActiveSchematic(&w_, &page_);
    w_.UndoStep = NewUndoStepNumber();
    page2_ = NewPage(schematic_);
    UndoReplayHooks.itemReplaced = &PackagedSymbolReplaced;
    instance_ = InsertEmptyEntity(schematic_, Type_PackageInstance);
    Set(instance_, "VALUE", "220n");
    Set(instance_, "NAME", "CAP");
  }
  void TearDown() override {
    UndoReplayHooks.itemReplaced = nullptr;
    ActiveWindowData = nullptr;
    for (Tower** t : {&instance_, &page_, &page2_}) ReleaseTower(t);
    DeleteEntity(schematic_);
    ReleaseTower(&schematic_);
  }
  // A symbol on the page that is a gate of the instance, holding the values.
  Tower* Gate(const Tower* page, Values values) {
    Tower* symbol = InsertEmptyEntity(page, Type_PlacedSchematicSymbol);
    const std::uint32_t link = Ref(instance_);
    Tower* r = InsertEntity(symbol, sizeof link, Type_SymbolPackageRef, &link);
    ReleaseTower(&r);
    for (const auto& [name, value] : values) Set(symbol, name.c_str(), value.c_str());
    return symbol;
  }
  // The page's symbol (the only one), as it now stands.
  static Tower* OnlySymbol(const Tower* page) { return NewestChildTower(page, Type_PlacedSchematicSymbol); }
  // The values of the page's packaged symbol, as it now stands.
  static Values GateValues(const Tower* page) {
    Values values;
    ForEachChildRecord(page, Type_PlacedSchematicSymbol, [&](const Tower* symbol) {
      if (IsSymbolPackaged(symbol)) values = ValuesOf(symbol);
    });
    return values;
  }
  static std::size_t Entries(const Tower* page) {
    Tower* history = NewestChildTower(page, Type_UndoHistory);
    const std::size_t n = history ? schematictest::CountChildren(history, Type_UndoEntry) : 0;
    ReleaseTower(&history);
    return n;
  }
  Values SymbolValues(const Tower* page) {
    Tower* symbol = OnlySymbol(page);
    Values values = ValuesOf(symbol);
    ReleaseTower(&symbol);
    return values;
  }

  Tower* schematic_ = nullptr;
  Tower* page_ = nullptr;
  Tower* page2_ = nullptr;
  Tower* instance_ = nullptr;
  CurrentWindowData w_{};
};

const Values kOld{{"VALUE", "220n"}, {"NAME", "CAP"}};
const Values kNew{{"VALUE", "330n"}, {"NAME", "CAP"}};

// The packager sets the instance's value: the symbols of the instance carry
// it, the shown page's as one undo step, which Undo and Redo replay on the
// symbol and the instance alike; a page not shown keeps no step holding the
// old value.
TEST_F(PackageValues, AnInstanceEditReachesItsSymbolsAsOneStep) {
  Tower* here = Gate(page_, kOld);
  Tower* there = Gate(page2_, kOld);
  Tower* other = Gate(page_, {{"VALUE", "10k"}});  // of no instance
  DeleteChildEntities(other, Type_SymbolPackageRef);
  // A step of the second page's own, which holds the old value.
  {
    CurrentWindowData second{};
    second.editorKind = kEditorSchematic;
    second.design = page2_;
    ActiveWindowData = &second;
    Tower* entry = RecordUndoModify(there, Ref(there), second.UndoStep);
    ReleaseTower(&entry);
    CloseUndoStep(second, "Edit Selection");
    ActiveWindowData = &w_;
  }
  ASSERT_EQ(Entries(page2_), 1u);
  Set(instance_, "VALUE", "330n");
  EXPECT_EQ(SymbolsTakePackageValues(instance_, {}, FollowMode::Record), 1) << "the shown page's symbol only";
  CloseUndoStep(w_, "Edit package attributes");
  EXPECT_EQ(ValuesOf(here), kNew);
  EXPECT_EQ(ValuesOf(there), kNew);
  EXPECT_EQ(ValuesOf(other), (Values{{"VALUE", "10k"}}));
  EXPECT_EQ(Entries(page2_), 0u) << "the page not shown lost the step that held 220n";

  UndoLastStep();
  EXPECT_EQ(GateValues(page_), kOld);
  EXPECT_EQ(ValuesOf(instance_), kOld) << "Undo gave the instance its old value through its symbol";
  EXPECT_EQ(ValuesOf(there), kOld) << "the gate elsewhere follows the instance";
  RedoNextStep();
  EXPECT_EQ(GateValues(page_), kNew);
  EXPECT_EQ(ValuesOf(instance_), kNew);
  EXPECT_EQ(ValuesOf(there), kNew);
  for (Tower** t : {&here, &there, &other}) ReleaseTower(t);
}

// An edit of the symbol's own attributes (a changed value, a new attribute,
// one taken away) goes to the instance; Undo takes each back exactly, Redo
// does it again; a move of the symbol, undone, leaves the instance as it is.
TEST_F(PackageValues, ASymbolEditReachesTheInstanceAndUndoesExactly) {
  Tower* symbol = Gate(page_, kOld);
  Set(instance_, "FOOTPRINT", "0805");
  Set(symbol, "FOOTPRINT", "0805");
  const Values before = ValuesOf(instance_);
  Tower* copy = CopyAndInsertEntity(page_, symbol, nullptr);
  Tower* entry = RecordUndoModify(copy, Ref(symbol), w_.UndoStep);
  ReleaseTower(&entry);
  Set(symbol, "VALUE", "4k7");
  Set(symbol, "MPN", "X1");
  Remove(symbol, "FOOTPRINT");
  PackageTakesSymbolEdit(instance_, copy, symbol);
  CloseUndoStep(w_, "Edit symbol attributes");
  DeleteEntity(copy);
  ReleaseTower(&copy);
  const Values after{{"VALUE", "4k7"}, {"NAME", "CAP"}, {"MPN", "X1"}};
  EXPECT_EQ(ValuesOf(instance_), after);
  UndoLastStep();
  EXPECT_EQ(ValuesOf(instance_), before);
  EXPECT_EQ(SymbolValues(page_), before);
  RedoNextStep();
  EXPECT_EQ(ValuesOf(instance_), after);

  // A move: a new version with the same attributes.
  Tower* moved = OnlySymbol(page_);
  Tower* next = CopyAndInsertEntity(page_, moved, nullptr);
  entry = RecordUndoModify(moved, Ref(next), w_.UndoStep);
  ReleaseTower(&entry);
  DeleteEntity(moved);
  ReleaseTower(&moved);
  CloseUndoStep(w_, "Edit Selection");
  UndoLastStep();
  EXPECT_EQ(ValuesOf(instance_), after) << "a move undone changes no value";
  ReleaseTower(&next);
  ReleaseTower(&symbol);
}

// A schematic saved while a symbol kept an older value opens with the value
// it draws; a symbol's text that shows an attribute by its id goes on
// showing it; a name the instance does not pass on stays the symbol's own.
TEST_F(PackageValues, OpeningTakesTheDrawnValues) {
  Tower* symbol = Gate(page_, {{"COMMENT", "mine"}});
  std::uint32_t length = 0;
  char* text = JoinNameValuePair("VALUE", "100n", &length);
  const AttributePayload record{LocatorKind_User, 0, 0, 77};
  Tower* value = InsertEntity(symbol, sizeof record, Type_Attribute, &record);
  Tower* textRecord = InsertEntity(value, length, Type_AttributeValue, text);
  std::free(text);
  ReleaseTower(&textRecord);
  ReleaseTower(&value);
  Set(instance_, "COMMENT", "theirs");
  WriteInheritList(schematic_, Type_PackageInheritList, {"COMMENT"});
  TakePackageValuesOnOpen(schematic_);
  EXPECT_EQ(ValuesOf(symbol), (Values{{"VALUE", "220n"}, {"NAME", "CAP"}, {"COMMENT", "mine"}}));
  Tower* byId = FindAttributeById(symbol, 77);
  ASSERT_NE(byId, nullptr) << "the value keeps its attribute and id";
  ReleaseTower(&byId);
  ReleaseTower(&symbol);
}

// A copy carries the values its original draws, whatever the original kept.
TEST_F(PackageValues, ACopyCarriesTheDrawnValues) {
  Tower* symbol = Gate(page_, {{"VALUE", "100n"}});
  RecordPackageReference(symbol, nullptr, 0);
  EXPECT_EQ(ValuesOf(symbol), kOld);
  ReleaseTower(&symbol);
}

}  // namespace
