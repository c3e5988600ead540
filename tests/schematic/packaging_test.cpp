/*
 * Tests how placed schematic symbols are tied to package instances, against a real store holding
 * one Schematic with one page. A typical test builds a symbol definition, a placed symbol and a
 * package, makes an instance of the package, links the symbol to it and then reads back the gates
 * in use, the pin numbers and the designator. The later tests cover the package-name attribute,
 * user attributes and the attribute text file. Dialogs and messages are answered by hooks or
 * queued answers and checked through the responder records. Each tower a helper hands out is a
 * handle the test must release, while the entities themselves stay under the Schematic until the
 * fixture deletes it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../store/tower_test_support.h"
#include "schematic_fixture_records.h"
#include "schematic_test_support.h"
#include "app/settings_block.h"
#include "edit/clipboard_seams.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/io_ports.h"
#include "objects/payload_access.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "schematic/gate_lists.h"
#include "schematic/package_attributes.h"
#include "schematic/package_records.h"
#include "edit/picked_delete_seams.h"
#include "schematic/packaging.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

using schematictest::AddRecord;
using schematictest::PinOrigin;
using schematictest::Ref;

// Takes the addresses of the caller's handles. Releasing a handle does not delete its entity, so
// packages and symbols released here still exist under the Schematic.
void Release(std::initializer_list<Tower**> towers) {
  for (Tower** t : towers) ReleaseTower(t);
}

// InsertAttribute hands back a handle to the new attribute. It is released at once, and the
// attribute stays under the item.
void Attribute(const Tower* item, std::uint32_t kind, const char* value) {
  Tower* a = InsertAttribute(item, kind, value, 0);
  ReleaseTower(&a);
}

// Calling this again with the same name replaces the value, which tests use to reset an attribute
// between steps.
void User(const Tower* item, const char* name, const char* value) {
  Tower* a = SetUserAttribute(item, name, value);
  ReleaseTower(&a);
}

// Copies the texts, so the caller can free the list and still compare the result.
std::vector<std::string> Texts(const StringEntry* list) {
  std::vector<std::string> texts;
  for (const StringEntry* e = list; e; e = e->next) texts.emplace_back(e->text);
  return texts;
}

// The texts of the children of `code` under t, oldest first.
std::vector<std::string> ChildTexts(const Tower* t, std::uint16_t code) {
  std::vector<std::string> texts;
  Tower* children = GetChildTower(t, code);
  while (children && FindNextEntity(children)) {
    const Entity* e = TowerEntity(children);
    const auto* p = reinterpret_cast<const char*>(EntityPayload(e));
    // The payload length bounds the read, since a stored text need not end with a NUL inside its
    // payload.
    texts.emplace_back(p, strnlen(p, e->payloadSize));
  }
  ReleaseTower(&children);
  // The walk meets the newest child first, so the list is turned round. Linking gate A and then
  // gate B therefore reads back as A, B.
  std::reverse(texts.begin(), texts.end());
  return texts;
}

// A tower from GetChildTower stands before the first child, so the first FindNextEntity call moves
// onto it and no child is missed by counting after the call.
int CountChildren(const Tower* t, std::uint16_t code) {
  int count = 0;
  Tower* children = GetChildTower(t, code);
  while (children && FindNextEntity(children)) ++count;
  ReleaseTower(&children);
  return count;
}

// A null function writes no function name, and each entry in gates writes one gate name attribute,
// so an empty list leaves the pin without a gate. The strings are borrowed and must outlive the
// call that builds the definition.
struct DefinitionPin {
  const char* function;
  std::vector<const char*> gates;
  std::int32_t x = 0, y = 0;
};

// A pin with a function belongs to a gate, one with a net is a global-net pin, and one with
// neither is a no-connect pin. The number is an owned string because NandPackagePins computes it,
// while the other texts are borrowed.
struct PackagePin {
  std::string number;
  const char* function;
  std::vector<const char*> gates;
  const char* net = nullptr;
};

// Copying this struct copies the raw handle without taking a second hold on it. The copy kept in
// definitions_ is the one that gets released.
struct Definition {
  Tower* tower = nullptr;
  std::vector<std::uint32_t> pins;  // in the order given
};

// Gives each test a Schematic with one page and points the program's global window and settings at
// the fixture's own members. Tests change settings_ or w_ directly and the code under test sees
// the change at once.
class Packaging : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    // Tests compare the number of responder records with exact values, so messages left by an
    // earlier test must not be counted.
    pl3::ClearResponderRecords();
    schematic_ = towertest::NewTopLevelEntity(Type_Schematic);
    const std::uint32_t one = 1;
    AddRecord(schematic_, Type_PageNumber, one);
    page_ = NewPage(schematic_);
    w_.editorKind = kEditorSchematic;
    w_.design = page_;
    ActiveWindowData = &w_;
    // With automatic annotation on, NewPackageInstance picks a name itself. With it off it opens a
    // name dialog, which one test switches to on purpose.
    settings_.AutoAnnotateSymbols = 1;
    Settings = &settings_;
    // The names a new schematic keeps from passing between symbol and package.
    WriteInheritList(schematic_, Type_SymbolInheritList, {"default_package", "NAME"});
    WriteInheritList(schematic_, Type_PackageInheritList, {"footprint", "NAME"});
  }
  void TearDown() override {
    // Hooks capture local variables of the test by reference, so they have to go before another
    // test could open the same dialog.
    pl3::ClearDialogHooks();
    // Both globals point at members of this fixture, which is destroyed after the test, so they
    // must not outlive it.
    Settings = nullptr;
    ActiveWindowData = nullptr;
    for (Definition& d : definitions_) ReleaseTower(&d.tower);
    ReleaseTower(&page_);
    // Deletes through the handle first and releases the handle afterwards. Tests release their own
    // handles but mostly leave their packages and symbols for this deletion.
    DeleteEntity(schematic_);
    ReleaseTower(&schematic_);
    pl3::ClearResponderRecords();
  }

  // A symbol definition (25) under the Schematic with the pins.
  const Definition& MakeDefinition(const std::vector<DefinitionPin>& pins) {
    Definition d;
    d.tower = InsertEmptyEntity(schematic_, Type_SchematicSymbolDefinition);
    for (const DefinitionPin& p : pins) {
      Tower* pin = InsertEmptyEntity(d.tower, Type_SymbolPin);
      if (p.function) Attribute(pin, LocatorKind_FunctionName, p.function);
      for (const char* gate : p.gates) Attribute(pin, LocatorKind_GateName, gate);
      AddRecord(pin, Type_Origin, PinOrigin{p.x, p.y, 0, 0});
      // The references are kept in the order the pins were given, so a test can say "pin 0"
      // without depending on the order in which the store walks children.
      d.pins.push_back(Ref(pin));
      ReleaseTower(&pin);
    }
    definitions_.push_back(d);
    // The reference points into a vector that may move its elements when it grows, so it holds
    // only until the next MakeDefinition call. Tests that keep it call MakeDefinition once. Others
    // pass the result straight to Place.
    return definitions_.back();
  }
  // A placed symbol on the page with one placed pin per definition pin.
  Tower* Place(const Definition& d) {
    Tower* symbol = InsertEmptyEntity(page_, Type_PlacedSchematicSymbol);
    // The placed symbol names its definition by reference. Function and gate names live on the
    // definition's pins and are not copied to the placed ones.
    AddRecord(symbol, Type_SchematicSymbol, SchematicSymbolRecord{0, Ref(d.tower), 0});
    for (std::uint32_t pinRef : d.pins) {
      Tower* pin = InsertEmptyEntity(symbol, Type_PlacedSymbolPin);
      // This link from placed pin to definition pin is what PinNumber uses to find the pin for a
      // given index.
      AddRecord(pin, Type_PlacedPinLink, PlacedPinLinkRecord{pinRef, 0});
      ReleaseTower(&pin);
    }
    return symbol;
  }
  // A package definition (11006) under the Schematic.
  Tower* MakePackage(const char* prefix, const std::vector<PackagePin>& pins) {
    Tower* package = InsertEmptyEntity(schematic_, Type_PackageDefinition);
    // The package keeps its designator prefix under the same attribute kind in which an instance
    // keeps its full name: prefix IC here leads to instances IC1 and IC2.
    Tower* a = InsertAttribute(package, kAttributeDesignatorName, prefix, 1);
    ReleaseTower(&a);
    // Every package gets this NAME, so a test can check that a new instance took it over.
    User(package, "NAME", "PKG");
    for (const PackagePin& p : pins) {
      Tower* pin = InsertEmptyEntity(package, Type_PackagePin);
      Attribute(pin, LocatorKind_PinNumber, p.number.c_str());
      if (p.function) Attribute(pin, LocatorKind_FunctionName, p.function);
      for (const char* gate : p.gates) Attribute(pin, LocatorKind_GateName, gate);
      if (p.net) Attribute(pin, LocatorKind_GlobalNet, p.net);
      ReleaseTower(&pin);
    }
    return package;
  }
  // The Pin Number of the symbol's placed pin linked to definition pin `index`.
  std::string PinNumber(const Tower* symbol, const Definition& d, std::size_t index) {
    // Three results can be told apart: "-" when no placed pin is linked to the definition pin, an
    // empty text when the pin has no number, and otherwise the number.
    std::string number = "-";
    Tower* pins = GetChildTower(symbol, Type_PlacedSymbolPin);
    while (pins && FindNextEntity(pins)) {
      // Asks for a payload of at least 8 bytes and gets null when there is none, so a pin without
      // a full link record is passed over. The definition pin's reference is at offset 0.
      const std::uint8_t* link = ChildPayloadOfAtLeast(pins, Type_PlacedPinLink, 8);
      if (link && ReadU32(link, 0) == d.pins[index]) {
        const char* text = GetAttributeValue(pins, LocatorKind_PinNumber);
        number = text ? text : "";
      }
    }
    ReleaseTower(&pins);
    return number;
  }
  // Results follow the definition's pin order, not the numbers: "2", "1", "3" means definition pin
  // 0 has number 2.
  std::vector<std::string> PinNumbers(const Tower* symbol, const Definition& d) {
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < d.pins.size(); ++i) numbers.push_back(PinNumber(symbol, d, i));
    return numbers;
  }
  // Gives "(none)" for a missing attribute, so that it cannot be mistaken for an empty designator.
  static std::string Designator(const Tower* symbol) {
    const char* text = GetAttributeValue(symbol, LocatorKind_Designator);
    return text ? text : "(none)";
  }

  Tower* schematic_ = nullptr;
  Tower* page_ = nullptr;
  // Value-initialised, so fields SetUp does not assign start as zero.
  CurrentWindowData w_{};
  SettingsBlock settings_{};
  std::vector<Definition> definitions_;
};

// A two-input gate: IN, IN, OUT.
std::vector<DefinitionPin> NandPins(const char* gate) {
  // Both inputs have the same function and gate, so only their origins, y 0 and y 100, decide
  // which of them gets which package pin.
  return {{"IN", {gate}, 0, 0}, {"IN", {gate}, 0, 100}, {"OUT", {gate}, 300, 50}};
}
// Package pins of the gate numbered from `first`.
std::vector<PackagePin> NandPackagePins(const char* gate, int first) {
  // With first = 4 this gives pin 4 IN, pin 5 IN and pin 6 OUT, so two gates made with 1 and 4 do
  // not share a number.
  return {{std::to_string(first), "IN", {gate}},
          {std::to_string(first + 1), "IN", {gate}},
          {std::to_string(first + 2), "OUT", {gate}}};
}

// ---- Package pins ------------------------------------------------------------------

TEST_F(Packaging, PackagePinsCompareByNumberFunctionGateAndNet) {
  // The first package is the old side and the second the new one. An extra pin is tried on both
  // sides, because a comparison that walked just one table would miss it on the other.
  struct Case {
    const char* what;
    std::vector<PackagePin> first;
    std::vector<PackagePin> second;
    int compatible;
  };
  // Holds two pins of gate A and one global-net pin. Most cases change one property of this set,
  // so a failure points at the property that was not compared.
  const std::vector<PackagePin> base = {{"1", "IN", {"A"}}, {"2", "OUT", {"A"}}, {"3", nullptr, {}, "GND"}};
  const Case cases[] = {
      {"same pins", base, base, 1},
      {"another record order", base, {{"3", nullptr, {}, "GND"}, {"2", "OUT", {"A"}}, {"1", "IN", {"A"}}}, 1},
      {"an extra pin on the new side", base,
       {{"1", "IN", {"A"}}, {"2", "OUT", {"A"}}, {"3", nullptr, {}, "GND"}, {"4", "IN", {"B"}}}, 0},
      {"an extra pin on the old side", {{"1", "IN", {"A"}}, {"2", "OUT", {"A"}}, {"3", nullptr, {}, "GND"}, {"4", "IN", {"B"}}},
       base, 0},
      {"another gate name", base, {{"1", "IN", {"B"}}, {"2", "OUT", {"A"}}, {"3", nullptr, {}, "GND"}}, 0},
      {"another function", base, {{"1", "EN", {"A"}}, {"2", "OUT", {"A"}}, {"3", nullptr, {}, "GND"}}, 0},
      {"another net", base, {{"1", "IN", {"A"}}, {"2", "OUT", {"A"}}, {"3", nullptr, {}, "VCC"}}, 0},
      {"a net on another number", base, {{"1", "IN", {"A"}}, {"2", "OUT", {"A"}}, {"5", nullptr, {}, "GND"}}, 0},
      {"a function pin against a net pin", base, {{"1", "IN", {"A"}}, {"2", "OUT", {"A"}}, {"3", "GND", {"A"}}}, 0},
      {"numbers swapped", base, {{"2", "IN", {"A"}}, {"1", "OUT", {"A"}}, {"3", nullptr, {}, "GND"}}, 0},
      {"a no-connect pin on both sides", {{"1", "IN", {"A"}}, {"4", nullptr, {}}},
       {{"1", "IN", {"A"}}, {"4", nullptr, {}}}, 1},
      {"a no-connect pin against a net pin", {{"1", "IN", {"A"}}, {"4", nullptr, {}}},
       {{"1", "IN", {"A"}}, {"4", nullptr, {}, "GND"}}, 0},
      {"a no-connect pin against a function pin", {{"1", "IN", {"A"}}, {"4", nullptr, {}}},
       {{"1", "IN", {"A"}}, {"4", "OUT", {"A"}}}, 0},
      {"a no-connect pin on another number", {{"1", "IN", {"A"}}, {"4", nullptr, {}}},
       {{"1", "IN", {"A"}}, {"5", nullptr, {}}}, 0},
  };
  for (const Case& c : cases) {
    Tower* a = MakePackage("U", c.first);
    Tower* b = MakePackage("U", c.second);
    // The answer is an int and is compared with exactly 0 or 1. The case text is printed on
    // failure, as all cases run through this one line.
    EXPECT_EQ(ArePackagePinsCompatible(a, b), c.compatible) << c.what;
    // Removes both packages so that they do not pile up under the Schematic. The handles still
    // need releasing after the deletion.
    DeleteEntity(a);
    DeleteEntity(b);
    Release({&a, &b});
  }
  // A null package is accepted and gives an empty table.
  const std::vector<PackagePinEntry> table = ReadPackagePinTable(nullptr);
  EXPECT_TRUE(table.empty());
}

// A pin can carry several gate names but a table row has room for one, so the first one written is
// kept. Properties a pin lacks come back as empty texts.
TEST_F(Packaging, PinTableReadsPinsInRecordOrder) {
  Tower* package = MakePackage("U", {{"1", "IN", {"A", "B"}}, {"2", nullptr, {}, "VCC"}});
  const std::vector<PackagePinEntry> table = ReadPackagePinTable(package);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].number, "1");
  EXPECT_EQ(table[0].function, "IN");
  EXPECT_EQ(table[0].gate, "A") << "the first gate name";
  EXPECT_EQ(table[1].globalNet, "VCC");
  EXPECT_EQ(table[1].gate, "");
  ReleaseTower(&package);
}

TEST_F(Packaging, FreeGatesCountTheGatesNoSymbolCarries) {
  // Pins 1 to 3 belong to gate A and 4 to 6 to gate B. Seven pins in all still make two gates,
  // because gates are counted by distinct name.
  std::vector<PackagePin> pins = NandPackagePins("A", 1);
  for (const PackagePin& p : NandPackagePins("B", 4)) pins.push_back(p);
  pins.push_back({"7", "PWR", {"A", "B"}});  // shared by both gates: no third gate
  Tower* package = MakePackage("U", pins);
  Tower* instance = InsertPackageInstance(package, "U1");
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(CountUnplacedPackageGates(instance, package), 2);
  struct Step {
    const char* gate;
    int free;
  };
  // The count follows names, not records. Z is no gate of this package and leaves the count at 1,
  // and a second record for B does not take it below 0.
  for (const Step& s : {Step{"A", 1}, Step{"Z", 1}, Step{"B", 0}, Step{"B", 0}}) {
    // The length includes the closing NUL, so "A" is stored as 2 bytes.
    Tower* g = InsertEntity(instance, static_cast<std::uint32_t>(std::strlen(s.gate) + 1), Type_GateInUse, s.gate);
    ReleaseTower(&g);
    EXPECT_EQ(CountUnplacedPackageGates(instance, package), s.free) << "after " << s.gate;
  }
  // Without an instance nothing can be in use, so both gates count as free.
  EXPECT_EQ(CountUnplacedPackageGates(nullptr, package), 2);
  Release({&package, &instance});
}

TEST_F(Packaging, PinNetsChangeOnlyGlobalNetPins) {
  Tower* package = MakePackage("U", {{"1", nullptr, {}, "GND"}, {"2", "IN", {"A"}}, {"3", nullptr, {}, "VCC"}});
  // Entries are pushed at the head, so the finished map reads 1 to AGND, 2 to X, 1 to DUP. The
  // lookup takes the first entry for a pin, which makes AGND win over the older DUP.
  PinNetPair* map = PushPinNetPair(nullptr, "1", "DUP");
  map = PushPinNetPair(map, "2", "X");
  map = PushPinNetPair(map, "1", "AGND");  // at the head: the first entry for pin 1
  SetPinNetsFromMap(package, map);
  // The map is freed before the table is read, so the pins must hold their own copies of the net
  // names.
  FreePinNetMap(map);
  const std::vector<PackagePinEntry> table = ReadPackagePinTable(package);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].globalNet, "AGND");
  EXPECT_EQ(table[1].globalNet, "") << "a pin without a global net gets none";
  EXPECT_EQ(table[1].function, "IN");
  EXPECT_EQ(table[2].globalNet, "VCC");
  Tower* pins = GetChildTower(package, Type_PackagePin);
  // Counts every global-net attribute on all pins. The table shows one net per pin, so a second
  // attribute added beside the old one would not be noticed there.
  int globalNets = 0;
  while (pins && FindNextEntity(pins)) globalNets += static_cast<int>(ReadAttributeTexts(pins, LocatorKind_GlobalNet).size());
  ReleaseTower(&pins);
  EXPECT_EQ(globalNets, 2) << "the value text is replaced, no attribute is added";
  ReleaseTower(&package);
}

// ---- Package instances -------------------------------------------------------------

TEST_F(Packaging, NewInstancesTakeTheNextFreeDesignatorAndCopyTheirPackage) {
  // Pin 1 has a function and pins 2 and 3 have global nets, so a copy of the pins can be checked
  // for leaving out the function pin.
  Tower* package = MakePackage("IC", {{"1", "IN", {"A"}}, {"2", nullptr, {}, "VCC"}, {"3", nullptr, {}, "GND"}});
  User(package, "VALUE", "74HC00");
  Tower* first = NewPackageInstance(package);
  Tower* second = NewPackageInstance(package);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(GetAttributeValue(first, kAttributeDesignatorName), "IC1");
  EXPECT_STREQ(GetAttributeValue(second, kAttributeDesignatorName), "IC2");
  // The instance refers to its definition by reference. GetPackageDefinition follows that
  // reference back and returns a handle of its own, which is released at the end.
  EXPECT_EQ(ReadChildReference(first, Type_PackageDefinitionRef), Ref(package));
  Tower* definition = GetPackageDefinition(first);
  EXPECT_EQ(Ref(definition), Ref(package));
  EXPECT_STREQ(GetUserAttributeValue(first, "VALUE"), "74HC00");
  EXPECT_STREQ(GetUserAttributeValue(first, "NAME"), "PKG");
  // Two of the three pins are copied, in their record order, and they keep their numbers: VCC on
  // pin 2 and GND on pin 3.
  const std::vector<PackagePinEntry> copied = ReadPackagePinTable(first);
  ASSERT_EQ(copied.size(), 2u) << "only the global-net pins are copied";
  EXPECT_EQ(copied[0].globalNet, "VCC");
  EXPECT_EQ(copied[1].globalNet, "GND");
  EXPECT_EQ(copied[1].number, "3");

  Tower* found = FindPackageInstanceByName(schematic_, "ic2");
  EXPECT_EQ(Ref(found), Ref(second)) << "names compare without case";
  EXPECT_EQ(FindPackageInstanceByName(schematic_, "IC3"), nullptr);
  Release({&package, &first, &second, &definition, &found});
}

// Covers the three ways out of the name dialog: OK with a name, Cancel, and OK with an empty name.
// The last two must leave no instance behind.
TEST_F(Packaging, WithoutAutomaticAnnotationTheUserNamesTheInstance) {
  settings_.AutoAnnotateSymbols = 0;
  Tower* package = MakePackage("R", {{"1", "A", {}}, {"2", "B", {}}});
  struct Case {
    const char* typed;  // null: Cancel
    const char* made;   // null: nothing made
  };
  const Case cases[] = {{"R17", "R17"}, {nullptr, nullptr}, {"", nullptr}};
  for (const Case& c : cases) {
    std::string shown;
    // Runs while NewPackageInstance has its dialog open. It captures the current case by
    // reference, so it is set again for each case.
    pl3::SetDialogHook(kPackageNameDialogId, [&](HWND dialog) {
      char text[64] = {};
      GetDlgItemText(dialog, kPackageNameField, text, sizeof text);
      shown = text;
      char caption[64] = {};
      GetWindowText(dialog, caption, sizeof caption);
      EXPECT_STREQ(caption, "Enter Package Name");
      if (!c.typed) {
        pl3::ClickDialogButton(dialog, IDCANCEL);
        return;
      }
      pl3::TypeDialogText(dialog, kPackageNameField, c.typed);
      pl3::ClickDialogButton(dialog, IDOK);
    });
    // Counted before the call, since the R17 instance from the first case is still under the
    // Schematic in the later ones.
    const int before = CountChildren(schematic_, Type_PackageInstance);
    Tower* instance = NewPackageInstance(package);
    // Also proves that the dialog opened, because shown stays empty unless the hook ran.
    EXPECT_EQ(shown, "R") << "the dialog starts from the prefix";
    if (c.made) {
      ASSERT_NE(instance, nullptr);
      EXPECT_STREQ(GetAttributeValue(instance, kAttributeDesignatorName), c.made);
    } else {
      EXPECT_EQ(instance, nullptr);
      EXPECT_EQ(CountChildren(schematic_, Type_PackageInstance), before);
    }
    ReleaseTower(&instance);
  }
  ReleaseTower(&package);
}

// ---- Gates -------------------------------------------------------------------------

TEST_F(Packaging, CompatibilityNeedsAPackageGatePerSymbolGate) {
  struct Case {
    const char* what;
    std::vector<DefinitionPin> symbol;
    std::vector<PackagePin> package;
    int compatible;
  };
  // Two gates with the same functions, A and B. Each needs a package gate of its own, so a check
  // that let both fit the same package gate would wrongly pass the second case.
  std::vector<DefinitionPin> twoGates = NandPins("A");
  for (const DefinitionPin& p : NandPins("B")) twoGates.push_back(p);
  std::vector<PackagePin> twoPackageGates = NandPackagePins("X", 1);
  for (const PackagePin& p : NandPackagePins("Y", 4)) twoPackageGates.push_back(p);
  // Gate names on the symbol and the package differ on purpose, as matching goes by pin functions.
  // In the last case the symbol's pin has a gate name but no function, so there is no gate to
  // match and the symbol fits.
  const Case cases[] = {
      {"one gate, one fitting package gate", NandPins("A"), NandPackagePins("Q", 1), 1},
      {"two identical gates, one package gate", twoGates, NandPackagePins("Q", 1), 0},
      {"two identical gates, two package gates", twoGates, twoPackageGates, 1},
      {"a gate with a missing function", {{"IN", {"A"}}, {"EN", {"A"}}}, NandPackagePins("Q", 1), 0},
      {"no gates at all", {{nullptr, {"A"}}}, NandPackagePins("Q", 1), 1},
  };
  for (const Case& c : cases) {
    Tower* symbol = Place(MakeDefinition(c.symbol));
    Tower* package = MakePackage("U", c.package);
    EXPECT_EQ(IsSymbolCompatibleWithPackage(symbol, package), c.compatible) << c.what;
    Release({&symbol, &package});
  }
}

TEST_F(Packaging, GateAssignmentsListEveryOrderedChoiceOfFreeGates) {
  // The symbol has two equal gates and the package three that fit them. Three ways to fill the
  // first times two for the second gives the six choices expected below.
  std::vector<DefinitionPin> twoGates = NandPins("A");
  for (const DefinitionPin& p : NandPins("B")) twoGates.push_back(p);
  Tower* symbol = Place(MakeDefinition(twoGates));
  // The three gates reuse pin numbers 1 to 3. That does no harm here, as the choices depend on
  // gate names and functions.
  std::vector<PackagePin> pins;
  for (const char* gate : {"G3", "G1", "G2"})  // sorted before use
    for (const PackagePin& p : NandPackagePins(gate, 1)) pins.push_back(p);
  pins.push_back({"99", "EN", {"G4"}});  // a gate that fits nothing
  Tower* package = MakePackage("U", pins);

  // Copies the choices into plain vectors and frees the list, so the cases below can compare whole
  // results. Each inner vector lists package gates in the order of the symbol's gates.
  auto choices = [&](const Tower* instance) {
    std::vector<std::vector<std::string>> out;
    GateChoice* list = ListGateAssignments(symbol, package, instance);
    for (GateChoice* c = list; c; c = c->next) {
      out.push_back(Texts(c->gates));
      EXPECT_EQ(c->zero, 0u);
    }
    FreeGateChoices(list);
    return out;
  };
  using Choices = std::vector<std::vector<std::string>>;
  EXPECT_EQ(choices(nullptr),
            (Choices{{"G1", "G2"}, {"G1", "G3"}, {"G2", "G1"}, {"G2", "G3"}, {"G3", "G1"}, {"G3", "G2"}}));
  Tower* instance = InsertPackageInstance(package, "U1");
  // The length 3 is the two characters of "G2" and the closing NUL.
  Tower* g = InsertEntity(instance, 3, Type_GateInUse, "G2");
  ReleaseTower(&g);
  // With G2 taken, G1 and G3 remain, which gives two ordered choices instead of six.
  EXPECT_EQ(choices(instance), (Choices{{"G1", "G3"}, {"G3", "G1"}})) << "a gate in use is not offered";
  g = InsertEntity(instance, 3, Type_GateInUse, "G1");
  ReleaseTower(&g);
  EXPECT_EQ(choices(instance), Choices{}) << "one free gate cannot take two symbol gates";

  Tower* gateless = Place(MakeDefinition({{nullptr, {}}}));
  // A symbol without gates gives a null list, not a list holding one empty choice.
  EXPECT_EQ(ListGateAssignments(gateless, package, nullptr), nullptr);
  Release({&symbol, &package, &instance, &gateless});
}

TEST_F(Packaging, ProblemsNameEachUnmatchedGate) {
  // Gate A lacks EN on the package; gate B has its functions but one pin more.
  std::vector<DefinitionPin> pins = {{"IN", {"A"}}, {"EN", {"A"}}, {"CLK", {"A"}}};
  for (const DefinitionPin& p : NandPins("B")) pins.push_back(p);
  pins.push_back({"OUT", {"B"}});
  Tower* symbol = Place(MakeDefinition(pins));
  Tower* package = MakePackage("U", NandPackagePins("P", 1));
  std::string problems;
  // Starts as a pointer that is not null, so the check below shows that a failed match really sets
  // the output to null.
  StringEntry* gates = reinterpret_cast<StringEntry*>(1);
  // Gate A has IN, EN and CLK, and EN and CLK are both missing from gate P. Gate B has four pins
  // against P's three. Matching goes on after the first reason, so all three end up in the text.
  EXPECT_EQ(MatchSymbolToPackageGates(symbol, package, nullptr, &gates, &problems), 0);
  EXPECT_EQ(gates, nullptr);
  EXPECT_EQ(problems,
            "The symbol could not be packaged for the following reasons:\n\n"
            "Could not find matching function EN on package.\n"
            "Could not find matching function CLK on package.\n"
            "Gate B on symbol has different number of pins from package.\n");

  // With show at 0 the result comes back silently. With 1 the same text that
  // MatchSymbolToPackageGates builds appears in one error message.
  EXPECT_EQ(ShowPackagingProblems(symbol, package, nullptr, 0, nullptr), 0);
  EXPECT_TRUE(pl3::ResponderRecords().empty()) << "nothing shown without show";
  EXPECT_EQ(ShowPackagingProblems(symbol, package, nullptr, 1, nullptr), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
  EXPECT_EQ(pl3::ResponderRecords()[0].text, problems);

  // A fitting symbol gets the package gates in its own gate order.
  Tower* fits = Place(MakeDefinition(NandPins("A")));
  Tower* twoGates = MakePackage("U", [] {
    std::vector<PackagePin> p = NandPackagePins("P", 1);
    for (const PackagePin& q : NandPackagePins("Q", 4)) p.push_back(q);
    return p;
  }());
  Tower* instance = InsertPackageInstance(twoGates, "U1");
  Tower* g = InsertEntity(instance, 2, Type_GateInUse, "P");
  ReleaseTower(&g);
  // The symbol's gate would fit P as well as Q, so getting Q depends on the instance being passed.
  // On success the caller owns the gate list and frees it.
  EXPECT_EQ(ShowPackagingProblems(fits, twoGates, instance, 1, &gates), 1);
  EXPECT_EQ(Texts(gates), std::vector<std::string>{"Q"}) << "P is in use";
  FreeStringList(gates);
  Release({&symbol, &package, &fits, &twoGates, &instance});
}

TEST_F(Packaging, TheProblemTextStopsAtEightKilobytes) {
  std::vector<DefinitionPin> pins;
  std::vector<std::string> names;
  // All names are made before any pointer to them is taken, because the pins borrow c_str() and a
  // growing vector could move the strings.
  for (int i = 0; i < 400; ++i) names.push_back("MISSING_FUNCTION_" + std::to_string(i));
  for (const std::string& n : names) pins.push_back({n.c_str(), {"A"}});
  Tower* symbol = Place(MakeDefinition(pins));
  Tower* package = MakePackage("U", NandPackagePins("P", 1));
  std::string problems;
  // A reason here is 64 to 66 characters long, so 400 of them come to over 26,000 characters, far
  // past the limit.
  EXPECT_EQ(MatchSymbolToPackageGates(symbol, package, nullptr, nullptr, &problems), 0);
  EXPECT_LT(problems.size(), kPackagingMessageLimit);
  // Since a reason is at most 66 characters, stopping at the first one that does not fit leaves
  // less than 100 characters unused. A larger gap would mean the text stopped too early.
  EXPECT_GT(problems.size(), kPackagingMessageLimit - 100) << "reasons are added up to the limit";
  EXPECT_EQ(problems.back(), '\n') << "only whole reasons are added";
  Release({&symbol, &package});
}

// ---- The package link ---------------------------------------------------------------

TEST_F(Packaging, UpdateLinksTheSymbolNumbersItsPinsAndNamesIt) {
  // The package has two like gates, A on pins 1 to 3 and B on pins 4 to 6, and one ground pin
  // outside both. Three symbols compete for the two gates.
  const Definition& nand = MakeDefinition(NandPins("A"));
  std::vector<PackagePin> pins = NandPackagePins("A", 1);
  for (const PackagePin& p : NandPackagePins("B", 4)) pins.push_back(p);
  pins.push_back({"7", nullptr, {}, "GND"});
  Tower* package = MakePackage("U", pins);
  Tower* instance = InsertPackageInstance(package, "U1");
  Tower* first = Place(nand);
  Tower* second = Place(nand);
  Tower* third = Place(nand);

  ASSERT_EQ(UpdateSymbolDesignator(first, package, instance, 0), 1);
  // The link is kept in two places: the symbol refers to the instance, and the instance lists the
  // gate as in use. The symbol's gate record joins the two, so all three have to change together.
  EXPECT_EQ(ReadChildReference(first, Type_SymbolPackageRef), Ref(instance));
  EXPECT_EQ(ChildTexts(instance, Type_GateInUse), std::vector<std::string>{"A"});
  ASSERT_EQ(CountChildren(first, Type_SymbolGateRecord), 1);
  Tower* gateInUse = FindChildByReference(instance, Type_GateInUse, ReadChildReference(first, Type_SymbolGateRecord));
  EXPECT_NE(gateInUse, nullptr) << "the gate record names the instance's gate-in-use record";
  ReleaseTower(&gateInUse);
  // Within the gate, pins sorted by origin x then y, both descending: OUT at
  // x 300, then the IN at y 100, then the IN at y 0.
  EXPECT_EQ(PinNumbers(first, nand), (std::vector<std::string>{"2", "1", "3"}));
  // The gate letter is added because the symbol carries one of the package's two gates.
  EXPECT_EQ(Designator(first), "U1A");

  ASSERT_EQ(UpdateSymbolDesignator(second, package, instance, 0), 1);
  EXPECT_EQ(ChildTexts(instance, Type_GateInUse), (std::vector<std::string>{"A", "B"}));
  // The symbol's own gate is called A, but the first free package gate is now B, so it is numbered
  // from B's pins 4 to 6 in the same order as before.
  EXPECT_EQ(PinNumbers(second, nand), (std::vector<std::string>{"5", "4", "6"}));
  EXPECT_EQ(Designator(second), "U1B");

  // A refused link must leave the symbol without a reference to the instance. It shows one
  // message, and that is the only one recorded, so the two successful links showed none.
  EXPECT_EQ(UpdateSymbolDesignator(third, package, instance, 0), 0) << "no free gate is left";
  EXPECT_FALSE(IsSymbolPackaged(third));
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
  Release({&package, &instance, &first, &second, &third});
}

TEST_F(Packaging, PinsOfOneFunctionTakeNumbersRightToLeftThenBottomToTop) {
  // Three inputs of one gate: origin x descending, then y descending. The
  // sheet's y grows downwards, so of two pins one above the other the lower
  // one takes the package's first pin of the function.
  const Definition& d = MakeDefinition({{"IN", {"A"}, 0, 0}, {"IN", {"A"}, 200, 0}, {"IN", {"A"}, 200, 100}});
  Tower* package = MakePackage("U", {{"1", "IN", {"A"}}, {"2", "IN", {"A"}}, {"3", "IN", {"A"}}});
  Tower* instance = InsertPackageInstance(package, "U1");
  Tower* symbol = Place(d);
  ASSERT_EQ(UpdateSymbolDesignator(symbol, package, instance, 0), 1);
  // The pin at (200, 100) comes first and gets 1, the one at (200, 0) gets 2 and the one at (0, 0)
  // gets 3. Listed in definition order that reads 3, 2, 1.
  EXPECT_EQ(PinNumbers(symbol, d), (std::vector<std::string>{"3", "2", "1"}));
  Release({&package, &instance, &symbol});
}

TEST_F(Packaging, ASymbolCarryingEveryGateShowsTheBareDesignator) {
  // Neither side has gate names here. Pins are still numbered, by function alone: A gets 1 and B
  // gets 2.
  const Definition& resistor = MakeDefinition({{"A", {}, 0, 0}, {"B", {}, 100, 0}});
  Tower* package = MakePackage("R", {{"1", "A", {}}, {"2", "B", {}}});
  Tower* instance = InsertPackageInstance(package, "R4");
  Tower* symbol = Place(resistor);
  // An unnumbered designator already on the symbol must be replaced. Adding R4 beside it would
  // leave two designator attributes, which the size check below would catch.
  Tower* old = InsertAttributeWithId(symbol, LocatorKind_Designator, "R?", 0, 0);
  ReleaseTower(&old);
  ASSERT_EQ(UpdateSymbolDesignator(symbol, package, instance, 0), 1);
  EXPECT_EQ(PinNumbers(symbol, resistor), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Designator(symbol), "R4");
  EXPECT_EQ(ReadAttributeTexts(symbol, LocatorKind_Designator).size(), 1u) << "the old designator goes";
  Release({&package, &instance, &symbol});
}

TEST_F(Packaging, SetTakesTheChosenGatesAndRefusesOnesInUse) {
  const Definition& nand = MakeDefinition(NandPins("A"));
  std::vector<PackagePin> pins = NandPackagePins("A", 1);
  for (const PackagePin& p : NandPackagePins("B", 4)) pins.push_back(p);
  Tower* package = MakePackage("U", pins);
  // Two pasted symbols naming one instance: the second finds the first's instance.
  Tower* first = Place(nand);
  Tower* second = Place(nand);
  Tower* made = InsertPackageInstance(package, "U5");
  // The lists stay with the caller: gateB is passed twice and both are freed at the end, so
  // SetSymbolDesignator must neither free nor keep them.
  StringEntry* gateB = AppendString(nullptr, "B");
  StringEntry* gateA = AppendString(nullptr, "A");
  ASSERT_EQ(SetSymbolDesignator(first, package, made, 5, gateB), 1);
  Tower* found = FindPackageInstanceByName(schematic_, "U5");
  ASSERT_EQ(Ref(found), Ref(made));
  // The gate is refused although gate A is still free, as the call takes just the gates it was
  // given and does not look for another.
  EXPECT_EQ(SetSymbolDesignator(second, package, found, 5, gateB), 0) << "gate B is carried already";
  EXPECT_FALSE(IsSymbolPackaged(second));
  ASSERT_EQ(SetSymbolDesignator(second, package, found, 5, gateA), 1);
  EXPECT_EQ(CountChildren(schematic_, Type_PackageInstance), 1);
  // Gates are listed in the order they were taken, so B, linked first, comes before A.
  EXPECT_EQ(ChildTexts(made, Type_GateInUse), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(PinNumbers(first, nand), (std::vector<std::string>{"5", "4", "6"}));
  EXPECT_EQ(Designator(first), "U5B");
  EXPECT_EQ(Designator(second), "U5A");

  Tower* third = Place(nand);
  // A symbol can thus be packaged and still carry no gate. Its pins then have no numbers, because
  // numbers come from the gates' package pins.
  ASSERT_EQ(SetSymbolDesignator(third, package, found, 5, nullptr), 1) << "an empty list links without gates";
  EXPECT_EQ(CountChildren(third, Type_SymbolGateRecord), 0);
  EXPECT_EQ(PinNumbers(third, nand), (std::vector<std::string>{"", "", ""}));
  FreeStringList(gateA);
  FreeStringList(gateB);
  Release({&package, &first, &second, &third, &made, &found});
}

TEST_F(Packaging, APinSharedWithAnotherGateKeepsItsWrittenText) {
  const Definition& nand = MakeDefinition(NandPins("A"));
  Tower* package = MakePackage("U", NandPackagePins("A", 1));
  Tower* instance = InsertPackageInstance(package, "U1");
  Tower* other = Place(nand);
  Tower* symbol = Place(nand);
  // The other symbol of the instance wrote the set {3, 8} as "8=3".
  Tower* pin = GetChildTower(other, Type_PlacedSymbolPin);
  ASSERT_TRUE(pin && FindNextEntity(pin));
  LastLevel(pin).flags = kLevelLast | kLevelPositioned;
  Attribute(pin, LocatorKind_PinNumber, "8=3");
  ReleaseTower(&pin);
  const std::uint32_t link = Ref(instance);
  // Linked by writing the record directly, so no pins get numbered and "8=3" is the one pin text
  // among the instance's symbols.
  AddRecord(other, Type_SymbolPackageRef, link);

  Tower* definitionPin = FindChildByReference(nand.tower, Type_SymbolPin, nand.pins[0]);
  // The numbers 3 and 8 are compared as a set, so "3,8" matches the "8=3" already written and that
  // spelling is used again.
  AssignPinNumber(symbol, instance, definitionPin, "3,8");
  EXPECT_EQ(PinNumber(symbol, nand, 0), "8=3");
  Tower* secondPin = FindChildByReference(nand.tower, Type_SymbolPin, nand.pins[1]);
  // No symbol of the instance has a text for the set {9}, so the number is written as given.
  AssignPinNumber(symbol, instance, secondPin, "9");
  EXPECT_EQ(PinNumber(symbol, nand, 1), "9");
  Release({&package, &instance, &other, &symbol, &definitionPin, &secondPin});
}

TEST_F(Packaging, UnpackagingFreesTheGatesAndDropsNumbersAndDesignator) {
  const Definition& nand = MakeDefinition(NandPins("A"));
  std::vector<PackagePin> pins = NandPackagePins("A", 1);
  for (const PackagePin& p : NandPackagePins("B", 4)) pins.push_back(p);
  Tower* package = MakePackage("U", pins);
  Tower* instance = InsertPackageInstance(package, "U1");
  Tower* first = Place(nand);
  Tower* second = Place(nand);
  ASSERT_EQ(UpdateSymbolDesignator(first, package, instance, 0), 1);
  ASSERT_EQ(UpdateSymbolDesignator(second, package, instance, 0), 1);

  // The symbol's gate record tells which gate to free. Gate B belongs to the other symbol, whose
  // designator and numbers must come through unchanged.
  UnpackageSymbol(first);
  EXPECT_FALSE(IsSymbolPackaged(first));
  EXPECT_EQ(CountChildren(first, Type_SymbolGateRecord), 0);
  EXPECT_EQ(ChildTexts(instance, Type_GateInUse), std::vector<std::string>{"B"}) << "only its own gate is freed";
  // Empty texts, not "-": the placed pins and their links stay, and just the number attributes are
  // gone.
  EXPECT_EQ(PinNumbers(first, nand), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(Designator(first), "(none)");
  EXPECT_EQ(Designator(second), "U1B");
  EXPECT_EQ(PinNumbers(second, nand), (std::vector<std::string>{"5", "4", "6"}));
  EXPECT_EQ(CountUnplacedPackageGates(instance, package), 1);

  // With undo: the unpackaged symbol is left alone, the packaged one recorded and unpackaged.
  Tower* loose = Place(nand);
  // The text would vanish if the symbol were unpackaged regardless, so it shows that an unlinked
  // symbol is left as it was.
  Attribute(loose, LocatorKind_Designator, "KEEP");
  UnpackageSymbolWithUndo(loose);
  EXPECT_EQ(Designator(loose), "KEEP");
  // A step number has to be set before the change and the step closed after it, so that
  // UndoLastStep has a finished step to take back.
  w_.UndoStep = NewUndoStepNumber();
  UnpackageSymbolWithUndo(second);
  CloseUndoStep(w_, "Unpackage");
  EXPECT_FALSE(IsSymbolPackaged(second));
  EXPECT_TRUE(ChildTexts(instance, Type_GateInUse).empty());
  EXPECT_EQ(CountUndoStepEntries(0), 2u) << "the symbol is recorded, and the gate it frees";
  UndoLastStep();
  // Walks the page's symbols instead of using the old handle. The other two symbols stay unlinked,
  // so a count of 1 can come only from the one that was restored.
  Tower* restored = GetChildTower(page_, Type_PlacedSchematicSymbol);
  int packaged = 0;
  while (restored && FindNextEntity(restored)) packaged += IsSymbolPackaged(restored);
  ReleaseTower(&restored);
  EXPECT_EQ(packaged, 1) << "Undo gives the symbol its link back";
  Release({&package, &instance, &first, &second, &loose});
}

// A packaged symbol picked for deletion frees its gate before it goes; each
// Undo brings it back packaged with its gate in use again, the symbol naming
// that gate, and each Redo frees the gate again.
TEST_F(Packaging, DeletingAPackagedSymbolFreesItsGateAndUndoBringsItBack) {
  const Definition& nand = MakeDefinition(NandPins("A"));
  std::vector<PackagePin> pins = NandPackagePins("A", 1);
  for (const PackagePin& p : NandPackagePins("B", 4)) pins.push_back(p);
  Tower* package = MakePackage("U", pins);
  Tower* instance = InsertPackageInstance(package, "U1");
  Tower* symbol = Place(nand);
  ASSERT_EQ(UpdateSymbolDesignator(symbol, package, instance, 0), 1);
  ASSERT_EQ(ChildTexts(instance, Type_GateInUse), std::vector<std::string>{"A"});
  // The step begins after the symbol was linked, so undoing it takes back the deletion but not the
  // packaging.
  w_.UndoStep = NewUndoStepNumber();

  EXPECT_EQ(DeleteSchematicSymbolWithUndo(symbol), 1);
  CloseUndoStep(w_, "Delete symbol");
  EXPECT_EQ(CountChildren(page_, Type_PlacedSchematicSymbol), 0);
  EXPECT_TRUE(ChildTexts(instance, Type_GateInUse).empty()) << "the gate is free again";

  // Two rounds, because the first Undo and Redo could work while leaving entries that a second
  // pass cannot use. A stale gate reference, for instance, would show up as a missing gate name.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    UndoLastStep();
    EXPECT_EQ(ChildTexts(instance, Type_GateInUse), std::vector<std::string>{"A"}) << "Undo gives the gate back";
    Tower* restored = GetChildTower(page_, Type_PlacedSchematicSymbol);
    int packaged = 0, count = 0;
    std::vector<std::string> gates;
    std::string designator;
    while (restored && FindNextEntity(restored)) {
      ++count;
      packaged += IsSymbolPackaged(restored);
      // Looks the gate names up through the restored symbol, which checks that its gate record
      // still finds the instance's gate. The designator comes back as U1, without the gate letter.
      gates = GetSymbolGateNames(restored, &designator);
    }
    ReleaseTower(&restored);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(packaged, 1);
    EXPECT_EQ(gates, std::vector<std::string>{"A"}) << "the symbol names the gate given back";
    EXPECT_EQ(designator, "U1");
    RedoNextStep();
    EXPECT_EQ(CountChildren(page_, Type_PlacedSchematicSymbol), 0);
    EXPECT_TRUE(ChildTexts(instance, Type_GateInUse).empty()) << "Redo frees the gate again";
  }
  // The last round ended with a Redo, so this Undo puts the symbol back before the next check.
  UndoLastStep();
  EXPECT_EQ(DeleteSchematicSymbolWithUndo(instance), 0) << "only placed symbols";
  Release({&package, &instance, &symbol});
}

TEST_F(Packaging, UnpackagingACopyLeavesTheOriginalsGates) {
  const Definition& nand = MakeDefinition(NandPins("A"));
  Tower* package = MakePackage("U", NandPackagePins("A", 1));
  Tower* instance = InsertPackageInstance(package, "U1");
  Tower* symbol = Place(nand);
  ASSERT_EQ(UpdateSymbolDesignator(symbol, package, instance, 0), 1);
  // The copy sits on a page of its own outside the Schematic, so TearDown does not reach it and
  // the test deletes that page itself.
  Tower* copyParent = towertest::NewTopLevelEntity(Type_Page);
  Tower* copy = InsertEmptyEntity(copyParent, Type_PlacedSchematicSymbol);
  const std::uint32_t link = Ref(instance);
  AddRecord(copy, Type_SymbolPackageRef, link);
  DeleteChildEntities(copy, Type_SymbolGateRecord);  // as the clipboard does first
  // The copy refers to the instance but has no gate record. Unpackaging it therefore has no gate
  // to free, and gate A stays with the original symbol.
  UnpackageSymbol(copy);
  EXPECT_FALSE(IsSymbolPackaged(copy));
  EXPECT_EQ(ChildTexts(instance, Type_GateInUse), std::vector<std::string>{"A"});
  DeleteEntity(copyParent);
  Release({&package, &instance, &symbol, &copy, &copyParent});
}

// ---- The package-name attribute ----------------------------------------------------

TEST_F(Packaging, NextFieldKeepsEmptyFieldsAndReportsSeparators) {
  // N separators always give N + 1 fields, so "\t\t" has three empty fields and an empty text has
  // one.
  struct Case {
    std::string text;
    std::vector<std::string> fields;
    std::string separators;  // one per field, '0' for the end
  };
  const Case cases[] = {
      {"a\tb\ac", {"a", "b", "c"}, "\t\a0"},
      {"\t\t", {"", "", ""}, "\t\t0"},
      {"", {""}, "0"},
      {"abc\a", {"abc", ""}, "\a0"},
  };
  for (const Case& c : cases) {
    FieldCursor cursor;
    // Starts as a character that is neither a separator nor NUL, so a call that failed to set it
    // would show up in the separators.
    char found = 'x';
    std::vector<std::string> fields;
    std::string seps;
    // The first call passes the text and its length. Later calls pass null and go on from the
    // cursor.
    for (const char* f = NextField(&cursor, c.text.c_str(), c.text.size(), "\t\a", &found); f;
         f = NextField(&cursor, nullptr, 0, "\t\a", &found)) {
      fields.emplace_back(f);
      seps.push_back(found ? found : '0');
    }
    EXPECT_EQ(fields, c.fields) << c.text;
    EXPECT_EQ(seps, c.separators) << c.text;
    EXPECT_EQ(NextField(&cursor, nullptr, 0, "\t\a", &found), nullptr) << "stays done";
  }
}

// The default "(null)" tells an output that was set to null from one that holds an empty text.
struct Parsed {
  std::string path = "(null)", instance = "(null)";
  std::vector<std::string> gates;
  std::vector<std::pair<std::string, std::string>> pairs;
};

Parsed Parse(const std::vector<char>& bytes) {
  // The outputs start as pointers that are not null, so the parser has to set all three itself,
  // even when the text has no such part.
  char* path = reinterpret_cast<char*>(1);
  char* instance = reinterpret_cast<char*>(1);
  PinNetPair* pairs = reinterpret_cast<PinNetPair*>(1);
  StringEntry* gates = ParsePackageNameAttribute(bytes.data(), bytes.size(), &path, &instance, &pairs);
  Parsed p;
  if (path) p.path = path;
  if (instance) p.instance = instance;
  p.gates = Texts(gates);
  for (PinNetPair* q = pairs; q; q = q->next) p.pairs.emplace_back(q->pin, q->net);
  // The path and instance texts come from malloc, and std::free accepts null for an absent one.
  // The two lists each have their own function for freeing.
  std::free(path);
  std::free(instance);
  FreeStringList(gates);
  FreePinNetMap(pairs);
  return p;
}

// The vector holds exactly the characters and no closing NUL, unlike the string it comes from.
std::vector<char> Bytes(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }

TEST_F(Packaging, PackageNameAttributeGivesPathInstanceGatesAndPinNets) {
  // \a separates groups and \t the fields within one. Group 0 is the path, group 1 the instance
  // name and its gates, group 2 pin and net in turn. In group 2 here the second pin is empty, so
  // its GND gives no pair.
  const Parsed p = Parse(Bytes(std::string("lib\\pkg\aU5\tA\tB\a1\tVCC\t\tGND\a")));
  EXPECT_EQ(p.path, "lib\\pkg");
  EXPECT_EQ(p.instance, "U5");
  EXPECT_EQ(p.gates, (std::vector<std::string>{"B", "A"})) << "gates come out in reverse";
  EXPECT_EQ(p.pairs, (std::vector<std::pair<std::string, std::string>>{{"1", "VCC"}}));

  struct Case {
    const char* what;
    std::string text;
    Parsed expected;
  };
  // An instance that was never reached is null, as for "lib", while an empty second group gives an
  // empty text. In "p\aU\a7\aX" pin 7 is still waiting for a net when its group ends, and X from
  // the next group must not become that net.
  const Case cases[] = {
      {"what a copy records", "C:\\lib\\x.lib?pkg\aU3\tA\tC\t", {"C:\\lib\\x.lib?pkg", "U3", {"C", "A"}, {}}},
      {"the last field of group 0 counts", "one\ttwo\aU1", {"two", "U1", {}, {}}},
      {"empty groups", "\a\a\a", {"", "", {}, {}}},
      {"no separator at all", "lib", {"lib", "(null)", {}, {}}},
      {"empty gate fields are skipped", "p\aU2\t\tB\t\a", {"p", "U2", {"B"}, {}}},
      {"pairs come out newest first", "p\aU\a1\tA\t2\tB", {"p", "U", {}, {{"2", "B"}, {"1", "A"}}}},
      {"a pin without a net gives nothing", "p\aU\a1\t\t2", {"p", "U", {}, {}}},
      {"groups after the third are ignored", "p\aU\a1\tA\aZ\tQ\aW", {"p", "U", {}, {{"1", "A"}}}},
      {"the pair count restarts in each group", "p\aU\a7\aX", {"p", "U", {}, {}}},
  };
  for (const Case& c : cases) {
    const Parsed got = Parse(Bytes(c.text));
    EXPECT_EQ(got.path, c.expected.path) << c.what;
    EXPECT_EQ(got.instance, c.expected.instance) << c.what;
    EXPECT_EQ(got.gates, c.expected.gates) << c.what;
    EXPECT_EQ(got.pairs, c.expected.pairs) << c.what;
  }
}

TEST_F(Packaging, PackageNameAttributeIsReadWithinItsBytes) {
  // No NUL and no closing separator: the sanitizer catches a read past the end.
  const std::vector<char> bytes = Bytes("lib\aU9\tA");
  const Parsed p = Parse(bytes);
  EXPECT_EQ(p.instance, "U9");
  EXPECT_EQ(p.gates, std::vector<std::string>{"A"});
  // A NUL inside the payload ends the text there.
  std::vector<char> withNul = Bytes("lib\aU9");
  withNul.push_back('\0');
  // Everything after the NUL would parse as gate B and the pair 1 to X, so the empty results below
  // show that reading stopped there.
  for (char c : std::string("\tB\a1\tX")) withNul.push_back(c);
  const Parsed q = Parse(withNul);
  EXPECT_EQ(q.instance, "U9");
  EXPECT_TRUE(q.gates.empty());
  EXPECT_TRUE(q.pairs.empty());
  // Nothing at all.
  char* path = nullptr;
  // Null data gives no list and no path, whatever length is passed.
  EXPECT_EQ(ParsePackageNameAttribute(nullptr, 10, &path, nullptr, nullptr), nullptr);
  EXPECT_EQ(path, nullptr);
  path = nullptr;
  FreeStringList(ParsePackageNameAttribute("", 0, &path, nullptr, nullptr));
  EXPECT_STREQ(path, "") << "an empty text is one empty field";
  std::free(path);
}

// ---- User attributes ---------------------------------------------------------------

TEST_F(Packaging, UserAttributeValuesAndTheirDisplayTexts) {
  Tower* item = InsertEmptyEntity(page_, Type_PlacedSchematicSymbol);
  User(item, "VALUE", "10k");
  User(item, "EMPTY", "");
  const char* value = GetUserAttributeValue(item, "VALUE");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "10k");
  EXPECT_STREQ(GetUserAttributeValue(item, "EMPTY"), "");
  EXPECT_EQ(GetUserAttributeValue(item, "value"), nullptr) << "names compare exactly";
  EXPECT_EQ(GetUserAttributeValue(item, "NONE"), nullptr);
  // A stored value text without its NUL gives no value (payloads are kept in
  // 16-byte steps, so the text fills one).
  Tower* broken = InsertAttribute(item, LocatorKind_User, "", 0);
  // Removes the value written by InsertAttribute, so the unterminated one added below is the only
  // one to read.
  DeleteChildEntities(broken, Type_AttributeValue);
  // A value record holds the name, a NUL and then the value. Here BAD and its NUL take 4 bytes and
  // the x's fill the other 12, so no padding byte is left to end the value by chance.
  const char raw[16] = {'B', 'A', 'D', '\0', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  Tower* text = InsertEntity(broken, sizeof raw, Type_AttributeValue, raw);
  ReleaseTower(&text);
  EXPECT_EQ(GetUserAttributeValue(item, "BAD"), nullptr);

  User(schematic_, "TITLE", "Board");
  struct Case {
    const char* placing;
    const char* shown;
  };
  // With no attribute given, the name is looked up among the Schematic's user attributes, where
  // TITLE was just set. A name without a value is shown between question marks, and a null name
  // gives the general text.
  for (const Case& c : {Case{"TITLE", "Board"}, Case{"NONE", "??NONE??"}, Case{nullptr, "??User??"}})
    EXPECT_EQ(UserAttributeDisplayText(nullptr, c.placing), c.shown) << (c.placing ? c.placing : "null");
  // An attribute of another kind has no user name to show, so it gives the general text even
  // though its value is "x".
  Tower* notUser = InsertAttribute(item, LocatorKind_Value, "x", 0);
  EXPECT_EQ(UserAttributeDisplayText(notUser, nullptr), "??User??");
  Tower* emptyUser = SetUserAttribute(item, "EMPTY", "");
  EXPECT_EQ(UserAttributeDisplayText(emptyUser, nullptr), "??EMPTY??");
  Tower* full = SetUserAttribute(item, "VALUE", "4k7");
  EXPECT_EQ(UserAttributeDisplayText(full, nullptr), "4k7");
  Release({&item, &broken, &notUser, &emptyUser, &full});
}

TEST_F(Packaging, APackagedSymbolAsksItsInstanceForAttributeValues) {
  const Definition& nand = MakeDefinition(NandPins("A"));
  Tower* package = MakePackage("U", NandPackagePins("A", 1));
  Tower* instance = InsertPackageInstance(package, "U1");
  Tower* symbol = Place(nand);
  User(symbol, "PART", "own");
  // Before linking, the symbol's own value answers. After it the instance decides, even when its
  // value is empty and the symbol has one.
  EXPECT_EQ(HasPackageUserAttributeValue(symbol, "PART"), 1);
  ASSERT_EQ(SetSymbolDesignator(symbol, package, instance, 5, nullptr), 1);
  User(instance, "PART", "");
  User(instance, "MAKER", "Acme");
  // Written again after linking, so the symbol certainly has a value of its own when the
  // instance's empty one is expected to win.
  User(symbol, "PART", "own");
  EXPECT_EQ(HasPackageUserAttributeValue(symbol, "PART"), 0) << "the instance's value is empty";
  EXPECT_EQ(HasPackageUserAttributeValue(symbol, "MAKER"), 1);
  EXPECT_EQ(HasPackageUserAttributeValue(instance, "MAKER"), 1);
  Release({&package, &instance, &symbol});
}

TEST_F(Packaging, DeepRenumberingGivesEveryNestedAttributeAFreshId) {
  Tower* symbol = InsertEmptyEntity(page_, Type_PlacedSchematicSymbol);
  // Both attributes start with the same id under different parents, so a renumbering that stopped
  // at the symbol's own attributes would leave the nested one at 3.
  Tower* own = InsertAttributeWithId(symbol, LocatorKind_Designator, "U1", 0, 3);
  Tower* pin = InsertEmptyEntity(symbol, Type_PlacedSymbolPin);
  Tower* nested = InsertAttributeWithId(pin, LocatorKind_PinNumber, "1", 0, 3);
  // Reads the highest id handed out so far, or 0 if the Schematic has no counter yet. New ids must
  // lie above it, so they cannot meet one already in use.
  const std::uint8_t* counter = ChildPayloadOfAtLeast(schematic_, Type_AttributeIdHWM, 4);
  const std::uint32_t before = counter ? ReadU32(counter, 0) : 0;
  RenumberAttributeIdsDeep(symbol);
  const auto id = [](const Tower* a) { return reinterpret_cast<const AttributePayload*>(TowerPayload(a))->id; };
  EXPECT_NE(id(own), 3u);
  EXPECT_NE(id(nested), 3u);
  EXPECT_NE(id(own), id(nested));
  EXPECT_GT(id(own), before);
  EXPECT_GT(id(nested), before);
  Release({&symbol, &own, &pin, &nested});
}

TEST_F(Packaging, UnsetValuesAreAskedForAndWrittenOnOk) {
  Tower* symbol = InsertEmptyEntity(page_, Type_PlacedSchematicSymbol);
  // A value starting with "?" counts as unset, so VALUE and TOL are asked for and NOTE is not.
  User(symbol, "VALUE", "?R");
  User(symbol, "NOTE", "fine");
  User(symbol, "TOL", "?");
  std::vector<std::string> listed;
  pl3::SetDialogHook(kUnsetAttributesDialogId, [&](HWND dialog) {
    const int count = static_cast<int>(SendDlgItemMessage(dialog, kUnsetAttributeList, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[64] = {};
      SendDlgItemMessage(dialog, kUnsetAttributeList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      listed.emplace_back(text);
    }
    char value[64] = {};
    GetDlgItemText(dialog, kUnsetAttributeValue, value, sizeof value);
    EXPECT_STREQ(value, "?R") << "the first row is shown";
    pl3::TypeDialogText(dialog, kUnsetAttributeValue, "10k");
    // Moves to the second row before OK is pressed. The text typed for the first row must be kept
    // at that point, or just TOL would be written.
    pl3::PickDialogListItem(dialog, kUnsetAttributeList, 1);
    pl3::TypeDialogText(dialog, kUnsetAttributeValue, "5%");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  AskUnsetAttributeValues(symbol);
  EXPECT_EQ(listed, (std::vector<std::string>{"VALUE", "TOL"}));
  EXPECT_STREQ(GetUserAttributeValue(symbol, "VALUE"), "10k");
  EXPECT_STREQ(GetUserAttributeValue(symbol, "TOL"), "5%");
  EXPECT_STREQ(GetUserAttributeValue(symbol, "NOTE"), "fine");

  // Cancel writes nothing; with nothing unset no dialog opens.
  User(symbol, "VALUE", "?again");
  pl3::SetDialogHook(kUnsetAttributesDialogId, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kUnsetAttributeValue, "lost");
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  AskUnsetAttributeValues(symbol);
  EXPECT_STREQ(GetUserAttributeValue(symbol, "VALUE"), "?again");
  // VALUE no longer starts with "?" and TOL was filled in earlier, so nothing is left to ask for.
  User(symbol, "VALUE", "1k");
  bool opened = false;
  pl3::SetDialogHook(kUnsetAttributesDialogId, [&](HWND dialog) {
    opened = true;
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  AskUnsetAttributeValues(symbol);
  EXPECT_FALSE(opened);
  ReleaseTower(&symbol);
}

// ---- The attribute file ------------------------------------------------------------

TEST_F(Packaging, AttributeFileSetsValuesOfMatchingInstances) {
  Tower* package = MakePackage("U", {{"1", "A", {}}});
  Tower* u1 = InsertPackageInstance(package, "U1");
  Tower* u2 = InsertPackageInstance(package, "U2");
  Tower* u3 = InsertPackageInstance(package, "U3");
  User(u1, "NOTE", "keep");
  User(u2, "VALUE", "old");
  // The first line names the columns and each later one starts with a designator. Blank lines are
  // skipped, both kinds of line end are accepted, and cells past the last named column are ignored
  // with a beep.
  const std::string file =
      "Designator\tVALUE\tNOTE\r\n"
      "u1\t10k\t\r\n"
      "\r\n"
      "U2\t\tnew note\textra\tmore\n"
      "U9\t1\t2\n"
      "U3\tlast";
  const int beeps = pl3::BeepCount();
  // Counts the rows whose instance was found: U1, U2 and U3. U9 has no instance and adds nothing.
  EXPECT_EQ(ApplyPackageAttributeText(schematic_, file.data(), file.size()), 3);
  EXPECT_STREQ(GetUserAttributeValue(u1, "VALUE"), "10k") << "designators compare without case";
  EXPECT_STREQ(GetUserAttributeValue(u1, "NOTE"), "keep") << "an empty cell keeps the value";
  EXPECT_STREQ(GetUserAttributeValue(u2, "VALUE"), "old");
  EXPECT_STREQ(GetUserAttributeValue(u2, "NOTE"), "new note");
  EXPECT_EQ(GetUserAttributeValue(u2, "extra"), nullptr);
  EXPECT_STREQ(GetUserAttributeValue(u3, "VALUE"), "last") << "the last row needs no line end";
  EXPECT_EQ(pl3::BeepCount(), beeps + 1) << "one beep for the row with extra cells";
  Release({&package, &u1, &u2, &u3});
}

TEST_F(Packaging, AttributeFileCellsAreCutAndBadFilesChangeNothing) {
  Tower* package = MakePackage("U", {{"1", "A", {}}});
  Tower* u1 = InsertPackageInstance(package, "U1");
  const std::string longCell(2000, 'x');
  // The cell is longer than the limit. The row is still applied, and its value is cut to the
  // limit.
  const std::string file = "Designator\tVALUE\nU1\t" + longCell + "\n";
  EXPECT_EQ(ApplyPackageAttributeText(schematic_, file.data(), file.size()), 1);
  const char* value = GetUserAttributeValue(u1, "VALUE");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(std::strlen(value), kAttributeCellLimit);

  const std::string huge(10000, 'y');
  // Empty and header-only texts, rows of nothing but tabs, columns in another order, and names far
  // over the cell limit. None of them holds a usable cell for VALUE.
  const std::string bad[] = {"", "\t\t\t", "\r\n\r\n", "Designator\tVALUE\r\n", "\t\t\n\t\t\n",
                             "VALUE\tDesignator\nU1\t", huge + "\t" + huge + "\nU1\t" + huge};
  for (const std::string& text : bad) {
    // Set again before each text, so one text's effect cannot carry over into the next check.
    User(u1, "VALUE", "same");
    ApplyPackageAttributeText(schematic_, text.data(), text.size());
    EXPECT_STREQ(GetUserAttributeValue(u1, "VALUE"), "same") << text.substr(0, 40);
  }
  Release({&package, &u1});
}

TEST_F(Packaging, LoadingTheAttributeFileAsksForItAndReportsAFileItCannotOpen) {
  AddRecord(schematic_, Type_FileName, std::array<char, 8>{'a', '/', 'b', '?', 'c', '\\', 'd', '\0'});
  Tower* package = MakePackage("U", {{"1", "A", {}}});
  Tower* u1 = InsertPackageInstance(package, "U1");
  // Cancelling the file dialog returns 0 and shows no error, so the dialog itself is the one
  // record.
  pl3::PushCancelAnswer();
  EXPECT_EQ(LoadPackageAttributesFromFile(schematic_), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].kind, pl3::ResponderKind::OpenFile);
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Select Text Input File");
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Text File (*.TXT)|*.TXT");
  EXPECT_NE(pl3::ResponderRecords()[0].initial.find("a_b_c_d.TXT"), std::string::npos)
      << pl3::ResponderRecords()[0].initial;

  // Cleared so that the two records expected below are the file dialog and the error after it.
  pl3::ClearResponderRecords();
  const std::string missing = testing::TempDir() + "no_such_attributes.txt";
  pl3::PushPathAnswer(missing);
  EXPECT_EQ(LoadPackageAttributesFromFile(schematic_), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 2u);
  EXPECT_EQ(pl3::ResponderRecords()[1].text, "Couldn't open file for reading.");
  EXPECT_EQ(pl3::ResponderRecords()[1].caption, "Pelmora3");

  const std::string path = testing::TempDir() + "package_attributes.txt";
  // The temporary stream closes at the end of this statement, so the text is fully written before
  // the file is loaded.
  std::ofstream(path) << "Designator\tVALUE\nU1\t47n\n";
  pl3::PushPathAnswer(path);
  EXPECT_EQ(LoadPackageAttributesFromFile(schematic_), 1);
  EXPECT_STREQ(GetUserAttributeValue(u1, "VALUE"), "47n");
  std::remove(path.c_str());
  Release({&package, &u1});
}

}  // namespace
