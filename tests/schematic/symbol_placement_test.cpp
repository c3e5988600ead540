/*
 * Tests the schematic code that numbers packages, matches gates, merges attributes between a
 * placed symbol and its package, and decides which locators are shown. The tests share one
 * fixture, which builds an active schematic with one page and hands out helpers that insert
 * package instances, pins and placed symbols as entities in the store. Several functions under
 * test take no schematic argument, so they depend on the active schematic made in setup. Dialogs
 * run without a user: a test installs a hook under the dialog's name, the hook types and clicks,
 * and the test then checks the result, the beep count and the recorded message boxes. Entity
 * handles returned by the helpers belong to the caller and have to be released.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../store/tower_test_support.h"
#include "schematic_test_support.h"
#include "app/frame_operation_seams.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "schematic/designators.h"
#include "schematic/gate_lists.h"
#include "schematic/inheritance_dialog.h"
#include "schematic/locator_visibility.h"
#include "schematic/package_attributes.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

using schematictest::Ref;
using schematictest::Take;
// Takes the addresses of the handles because ReleaseTower works on the caller's variable, not on a
// copy of it.
void Release(std::initializer_list<Tower**> towers) {
  for (Tower** t : towers) ReleaseTower(t);
}

// Fixture for the whole suite. It holds handles to the schematic and its page for the length of
// one test, so test bodies release only the handles they obtain themselves.
class SymbolPlacement : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    // Some tests assert the exact number of message boxes, so records left by earlier tests have
    // to go before the body runs.
    pl3::ClearResponderRecords();
    schematic_ = schematictest::NewActiveSchematic(&w_, &page_);
  }
  void TearDown() override {
    // Hooks often capture locals of the test body by reference. Those locals are gone by now, so
    // no hook may stay installed for a later test to run.
    pl3::ClearDialogHooks();
    // The window data is a member of this fixture and dies with it, so the global must not keep
    // pointing at it.
    ActiveWindowData = nullptr;
    ReleaseTower(&page_);
    // Deleting removes the entity from the store and needs a valid handle, so it comes before the
    // release of that handle.
    DeleteEntity(schematic_);
    ReleaseTower(&schematic_);
    pl3::ClearResponderRecords();
  }
  // The new instance gets its designator as an attribute, which is what the search for used
  // numbers finds. Only the attribute's handle is released here; the instance's handle goes to the
  // caller.
  Tower* Instance(const char* designator) {
    Tower* instance = InsertEmptyEntity(schematic_, Type_PackageInstance);
    Tower* a = InsertAttribute(instance, LocatorKind_DesignatorName, designator, 1);
    ReleaseTower(&a);
    return instance;
  }
  // A pin (of `code`) under the owner with a function name and gate names.
  static void Pin(const Tower* owner, std::uint16_t code, const char* function, std::vector<const char*> gates) {
    Tower* pin = InsertEmptyEntity(owner, code);
    // A null function leaves the attribute out altogether, which differs from an empty function
    // name. The gate list test uses this for a pin that must not be counted.
    if (function) {
      Tower* f = InsertAttribute(pin, LocatorKind_FunctionName, function, 0);
      ReleaseTower(&f);
    }
    // One attribute is added per gate, so a pin given A and B belongs to both gates.
    for (const char* gate : gates) {
      Tower* g = InsertAttribute(pin, LocatorKind_GateName, gate, 0);
      ReleaseTower(&g);
    }
    ReleaseTower(&pin);
  }
  // A placed symbol on the page naming the definition; packaged to the instance when given.
  Tower* Placed(const Tower* definition, const Tower* instance) {
    Tower* symbol = InsertEmptyEntity(page_, Type_PlacedSchematicSymbol);
    // The middle field refers to the definition; 0 stands for a symbol without one, which is
    // enough for tests that look only at attributes or pins.
    const SchematicSymbolRecord record{0, definition ? Ref(definition) : 0, 0};
    Tower* r = InsertEntity(symbol, sizeof record, Type_SchematicSymbol, &record);
    ReleaseTower(&r);
    // A symbol counts as packaged only through this child record. Without it, lookups that go
    // through the package find nothing, as the locator test shows for loose symbols.
    if (instance) {
      const std::uint32_t link = Ref(instance);
      r = InsertEntity(symbol, sizeof link, Type_SymbolPackageRef, &link);
      ReleaseTower(&r);
    }
    return symbol;
  }
  Tower* schematic_ = nullptr;
  Tower* page_ = nullptr;
  // Kept as a member, not a local of SetUp, because the active window has to stay valid for the
  // whole test body.
  CurrentWindowData w_{};
};

// ---- Designators -----------------------------------------------------------------------

TEST_F(SymbolPlacement, NextFreeDesignatorTakesTheFirstGap) {
  Tower* u1 = Instance("U1");
  Tower* u3 = Instance("u3");  // designators compare without case
  Tower* r1 = Instance("R1");
  struct Case {
    const char* prefix;
    const char* expected;
  };
  // With U1, u3 and R1 present, U gives U2 because 2 is the first gap, R gives R2 after the only
  // R, and C starts at 1. An empty prefix gives a bare number and is not blocked by U1 or R1.
  for (const Case c : {Case{"U", "U2"}, Case{"R", "R2"}, Case{"C", "C1"}, Case{"", "1"}}) {
    EXPECT_EQ(Take(NextFreeDesignator(c.prefix)), c.expected) << c.prefix;
  }
  // Filling the gap leaves 1, 2 and 3 in use, so the next answer has to skip past u3 to U4.
  Tower* u2 = Instance("U2");
  EXPECT_EQ(Take(NextFreeDesignator("U")), "U4");
  Release({&u1, &u2, &u3, &r1});
}

TEST_F(SymbolPlacement, SplitDesignatorSeparatesTheTrailingNumber) {
  struct Case {
    const char* text;
    int result;
    std::string prefix;
    int number;
  };
  const Case cases[] = {
      {"U12", 1, "U", 12}, {"R1A", 0, "R1A", 0}, {"IC007", 1, "IC", 7}, {"42", 1, "", 42}, {"", 0, "", 0},
      {"X99999999999999", 1, "X", 2147483647},  // too long a number is held at the largest
  };
  for (const Case& c : cases) {
    // Both outputs start with values that no case expects, so a call that fails without writing
    // them is noticed. On a result of 0 the prefix must still receive the whole text and the
    // number 0, as for R1A.
    std::string prefix = "junk";
    int number = -1;
    EXPECT_EQ(SplitDesignator(c.text, &prefix, &number), c.result) << c.text;
    EXPECT_EQ(prefix, c.prefix) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
  }
}

TEST_F(SymbolPlacement, DesignatorDialogRefusesAUsedNumberAndBeepsWithoutOne) {
  Tower* u1 = Instance("U1");
  Tower* u2 = Instance("U2");
  std::string shownPrefix;
  // The beep counter is compared with its value before the dialog, since nothing here resets it to
  // zero.
  int beepsBefore = pl3::BeepCount();
  int beepsAtEmpty = 0;
  // The hook plays three attempts in one run of the dialog: an empty number, a used one and a free
  // one. Only the last may close it, because each later step needs the dialog still open.
  pl3::SetDialogHook("DESIGNATORDLG", [&](HWND dialog) {
    char text[32] = {};
    GetDlgItemText(dialog, kDesignatorPrefixId, text, sizeof text);
    shownPrefix = text;
    pl3::TypeDialogText(dialog, kDesignatorNumberId, "");
    pl3::ClickDialogButton(dialog, IDOK);
    // Read right after the first attempt, so that a beep from the later attempts cannot be
    // mistaken for the one expected on empty input.
    beepsAtEmpty = pl3::BeepCount();
    pl3::TypeDialogText(dialog, kDesignatorNumberId, "2");
    pl3::ClickDialogButton(dialog, IDOK);  // U2 is taken: the dialog stays
    pl3::TypeDialogText(dialog, kDesignatorNumberId, "7");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(Take(AskDesignator(nullptr, "U1")), "U7");
  EXPECT_EQ(shownPrefix, "U");
  EXPECT_EQ(beepsAtEmpty, beepsBefore + 1);
  // One record proves that the empty number only beeped and that the message box came from U2
  // alone.
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "The designator U2 is in use, try another designator");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Pelmora3");

  // Installing a hook under the same name replaces the former one. Cancelling must give null, not
  // the designator passed in.
  pl3::SetDialogHook("DESIGNATORDLG", [](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  EXPECT_EQ(AskDesignator(nullptr, "U1"), nullptr);
  Release({&u1, &u2});
}

// ---- Gates ---------------------------------------------------------------------------

GateEntry* Gate(const char* name, std::vector<const char*> functions) {
  // The zeroed memory matters: the function list has to start out null for AppendString, and the
  // gate has to end its own list. Name and entry are both heap memory that FreeGateList takes
  // over.
  auto* gate = static_cast<GateEntry*>(std::calloc(1, sizeof(GateEntry)));
  gate->name = strdup(name);
  for (const char* f : functions) gate->functions = AppendString(gate->functions, f);
  return gate;
}

TEST_F(SymbolPlacement, GatesMatchOnEqualMultisetsOfFunctions) {
  struct Case {
    std::vector<const char*> first;
    std::vector<const char*> second;
    int match;
  };
  // The order of functions is ignored but their counts are not. Both directions of unequal length
  // are tried, and IN IN OUT against IN OUT OUT has equal length and the same names, so only
  // counting tells them apart. Case matters, and two gates without functions match.
  const Case cases[] = {
      {{"IN", "IN", "OUT"}, {"IN", "OUT", "IN"}, 1},
      {{"IN", "OUT"}, {"IN", "IN", "OUT"}, 0},
      {{"IN", "IN", "OUT"}, {"IN", "OUT"}, 0},
      {{"IN", "IN", "OUT"}, {"IN", "OUT", "OUT"}, 0},
      {{"A"}, {"a"}, 0},
      {{}, {}, 1},
  };
  for (const Case& c : cases) {
    GateEntry* a = Gate("A", c.first);
    GateEntry* b = Gate("B", c.second);
    EXPECT_EQ(GatesMatch(a, b), c.match) << c.first.size() << "/" << c.second.size();
    EXPECT_EQ(GatesMatch(a, b), c.match) << "the marks of a former match are cleared first";
    FreeGateList(a);
    FreeGateList(b);
  }
}

TEST_F(SymbolPlacement, GateListsOfASymbolAndAPackageMatchGateByGate) {
  // A symbol of one NAND gate: two inputs and an output, its gate named A.
  Tower* definition = InsertEmptyEntity(schematic_, Type_SchematicSymbolDefinition);
  // The pins go in as IN, OUT, IN so that the sorted result checked below, IN, IN, OUT, cannot
  // come from insertion order.
  Pin(definition, Type_SymbolPin, "IN", {"A"});
  Pin(definition, Type_SymbolPin, "OUT", {"A"});
  Pin(definition, Type_SymbolPin, "IN", {"A"});
  Pin(definition, Type_SymbolPin, nullptr, {"A"});  // no function: left out
  // Its package: gates A and B, and a supply pin shared by both.
  Tower* package = InsertEmptyEntity(schematic_, Type_PackageDefinition);
  // Gate B is inserted before A, so finding A at the head later shows that the entries were
  // sorted.
  for (const char* gate : {"B", "A"}) {
    Pin(package, Type_PackagePin, "IN", {gate});
    Pin(package, Type_PackagePin, "IN", {gate});
    Pin(package, Type_PackagePin, "OUT", {gate});
  }
  // The shared pin adds PWR to both gates. Gate A of the package then has four functions against
  // the symbol's three, which is why the match below must fail.
  Pin(package, Type_PackagePin, "PWR", {"A", "B"});
  Tower* symbol = Placed(definition, nullptr);

  // Sorting returns the new head, since the first entry may change. The result has to replace the
  // list that was passed in.
  GateEntry* symbolGates = SortGateEntries(BuildSymbolGateList(symbol));
  GateEntry* packageGates = SortGateEntries(BuildPackageGateList(package));
  // These are hard assertions because the next lines follow the pointers; a plain expectation
  // would go on into a null dereference.
  ASSERT_NE(symbolGates, nullptr);
  EXPECT_STREQ(symbolGates->name, "A");
  EXPECT_EQ(symbolGates->next, nullptr);
  std::vector<std::string> functions;
  for (StringEntry* e = symbolGates->functions; e; e = e->next) functions.emplace_back(e->text);
  EXPECT_EQ(functions, (std::vector<std::string>{"IN", "IN", "OUT"}));
  ASSERT_NE(packageGates, nullptr);
  ASSERT_NE(packageGates->next, nullptr);
  EXPECT_STREQ(packageGates->name, "A");
  EXPECT_STREQ(packageGates->next->name, "B");
  EXPECT_EQ(GatesMatch(symbolGates, packageGates), 0) << "the package's gate A also has the shared supply pin";

  // Gate B is copied before it is removed from the list, and the copy is read afterwards, so it
  // must not share memory with the removed entry.
  GateEntry* copy = CopyGate(packageGates->next);
  packageGates = RemoveGate(packageGates, packageGates->next);
  EXPECT_EQ(packageGates->next, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->name, "B");
  FreeGateList(copy);
  FreeGateList(symbolGates);
  FreeGateList(packageGates);
  Release({&definition, &package, &symbol});
}

TEST_F(SymbolPlacement, StringListsCountSortAndCopy) {
  StringEntry* list = nullptr;
  // Adding a text that is already listed raises its count instead of making a second entry: five
  // calls leave three entries, with OUT counted three times.
  for (const char* t : {"OUT", "IN", "OUT", "EN", "OUT"}) list = NewCountedString(list, t);
  list = SortStringList(list);
  std::vector<std::pair<std::string, std::uint32_t>> seen;
  for (StringEntry* e = list; e; e = e->next) seen.emplace_back(e->text, e->count);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::uint32_t>>{{"EN", 1}, {"IN", 1}, {"OUT", 3}}));
  StringEntry* copy = CopyStringList(list);
  // The original is freed before the copy is read, which shows that the copy owns its texts. The
  // counts have to be carried over too.
  FreeStringList(list);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->next->next->text, "OUT");
  EXPECT_EQ(copy->next->next->count, 3u);
  FreeStringList(copy);

  NamePairMap* map = AddNamePair(nullptr, "U1", "1", "A");
  map = AddNamePair(map, "U2", "3", "C");
  // The key U1 exists already, so this pair joins its entry and the entry's count becomes 2. No
  // new head is made, and U2 stays first.
  map = AddNamePair(map, "U1", "2", "B");
  EXPECT_STREQ(map->key, "U2") << "a new key goes to the head";
  ASSERT_STREQ(map->next->key, "U1");
  EXPECT_EQ(map->next->count, 2u);
  EXPECT_EQ(IsNameInPairs("2", map->next->pairs, map->next->count), 1);
  EXPECT_EQ(IsNameInPairs("B", map->next->pairs, map->next->count), 0) << "only first texts count";
  FreeNamePairMap(map);
}

TEST_F(SymbolPlacement, GatesInUsePinNumbersAndGlobalNets) {
  Tower* instance = Instance("U1");
  for (const char* gate : {"A", "C"}) {
    // The size includes the terminating zero, because the entity's data is the gate name itself,
    // stored as a C string.
    Tower* g = InsertEntity(instance, static_cast<std::uint32_t>(std::strlen(gate) + 1), Type_GateInUse, gate);
    ReleaseTower(&g);
  }
  EXPECT_EQ(IsGateUnused(instance, "A"), 0);
  EXPECT_EQ(IsGateUnused(instance, "B"), 1);
  // Without an instance no gate can be in use, so null answers 1.
  EXPECT_EQ(IsGateUnused(nullptr, "A"), 1);

  Tower* symbol = Placed(nullptr, nullptr);
  // The element type is written out because a braced list mixing text and nullptr has no common
  // type to deduce.
  for (const char* number : std::vector<const char*>{"1", nullptr, "14"}) {  // placed in this order
    Tower* pin = InsertEmptyEntity(symbol, Type_PlacedSymbolPin);
    if (number) {
      Tower* a = InsertAttribute(pin, LocatorKind_PinNumber, number, 0);
      ReleaseTower(&a);
    }
    ReleaseTower(&pin);
  }
  EXPECT_EQ(IsPinNumberFree(symbol, "14"), 0);
  EXPECT_EQ(IsPinNumberFree(symbol, "2"), 1);
  // Pins are indexed from 0 in the order they were placed: 0 has number 1, 1 has no number, 2 has
  // number 14. Index 3 is past the end and gives 0, the same answer as for a numbered pin.
  EXPECT_EQ(PinIndexUnnumbered(symbol, 0), 0);
  EXPECT_EQ(PinIndexUnnumbered(symbol, 1), 1);
  EXPECT_EQ(PinIndexUnnumbered(symbol, 2), 0);
  EXPECT_EQ(PinIndexUnnumbered(symbol, 3), 0) << "no such pin";

  Tower* nets = InsertEmptyEntity(schematic_, Type_GlobalNetList);
  for (const char* net : {"VCC", "GND"}) {
    Tower* n = AddGlobalNetName(nets, net, 1);
    ASSERT_NE(n, nullptr);
    // The value passed as the last argument is stored in a child record of the name entity, so it
    // is read back from there.
    EXPECT_EQ(*static_cast<std::uint32_t*>(GetEntityData(n, Type_GlobalNetValue)), 1u);
    ReleaseTower(&n);
  }
  EXPECT_EQ(IsGlobalNetName(schematic_, "GND"), 1);
  EXPECT_EQ(IsGlobalNetName(schematic_, "VDD"), 0);
  // Null is accepted in place of a schematic and means that no name is global.
  EXPECT_EQ(IsGlobalNetName(nullptr, "GND"), 0);
  Release({&instance, &symbol, &nets});
}

// ---- Package attributes -------------------------------------------------------------

void User(const Tower* item, const char* name, const char* value) {
  // SetUserAttribute hands back a handle to the attribute; the tests need only the stored value,
  // so the handle is released at once.
  Tower* a = SetUserAttribute(item, name, value);
  ReleaseTower(&a);
}

TEST_F(SymbolPlacement, InheritanceListsDecideWhatIsCopied) {
  // The first two lists name attributes to hold back, not to pass on. The type of the item asked
  // about picks the list: NOTE is refused for the symbol but allowed for the instance, and
  // footprint is refused for the instance.
  WriteInheritList(schematic_, Type_SymbolInheritList, {"NOTE"});
  WriteInheritList(schematic_, Type_PackageInheritList, {"footprint"});
  WriteInheritList(schematic_, Type_StrictAttributeList, {"VALUE"});
  EXPECT_EQ(ReadInheritList(schematic_, Type_SymbolInheritList), std::vector<std::string>{"NOTE"});
  Tower* instance = Instance("U1");
  Tower* symbol = Placed(nullptr, instance);
  EXPECT_EQ(IsAttributeInheritable(symbol, "NOTE"), 0);
  EXPECT_EQ(IsAttributeInheritable(instance, "NOTE"), 1);
  EXPECT_EQ(IsAttributeInheritable(instance, "footprint"), 0);
  // No schematic is passed here, so the strict list has to be found through the active one.
  EXPECT_EQ(IsStrictAttribute("VALUE"), 1);
  EXPECT_EQ(IsStrictAttribute("NOTE"), 0);

  User(symbol, "VALUE", "10k");
  User(symbol, "NOTE", "hand made");
  User(instance, "VALUE", "1k");
  // The destination comes first and the source second. The symbol's 10k overwrites the package's
  // 1k, while NOTE is held back by the symbol list.
  CopyUserAttributes(instance, symbol);
  EXPECT_EQ(Take(GetUserAttributeText(instance, "VALUE")), "10k");
  // Reading an attribute that does not exist gives its name between double question marks, so this
  // text means that nothing was copied.
  EXPECT_EQ(Take(GetUserAttributeText(instance, "NOTE")), "??NOTE??") << "NOTE stays with the symbol";
  Release({&instance, &symbol});
}

TEST_F(SymbolPlacement, AttributeValuesDifferLeniently) {
  struct Case {
    const char* first;
    const char* second;
    std::uint32_t options;
    int differ;
  };
  // Without options this is an exact, case-sensitive comparison. With the lenient option an empty
  // value on either side, or one starting with a question mark, counts as not set and so differs
  // from nothing: ?10k agrees with 22k, while 10k and 22k still differ.
  const Case cases[] = {
      {"10k", "10k", 0, 0}, {"10k", "10K", 0, 1}, {"", "10k", 0, 1}, {"?", "10k", 0, 1},
      {"", "10k", kMergeLenient, 0}, {"10k", "", kMergeLenient, 0}, {"?10k", "22k", kMergeLenient, 0},
      {"10k", "22k", kMergeLenient, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(AttributeValuesDiffer(c.first, c.second, c.options), c.differ) << c.first << "/" << c.second;
}

TEST_F(SymbolPlacement, MergeListsTheDifferencesAndFollowsTheAnswer) {
  struct Case {
    std::uint32_t options;
    int answer;  // 0: no box expected
    int result;
    std::string packageValue;
    std::string symbolMaker;
  };
  // Yes copies the symbol's value into the package, No keeps 1k but still succeeds, and Cancel
  // returns 0 with nothing changed. Assuming yes gives the result of Yes without a box; never
  // asking gives the result of Cancel.
  const Case cases[] = {
      {0, IDYES, 1, "10k", "??MAKER??"},
      {0, IDNO, 1, "1k", "??MAKER??"},
      {0, IDCANCEL, 0, "1k", "??MAKER??"},
      {kMergeLenient, IDNO, 1, "1k", "Acme"},  // the package's attributes come into the symbol
      {kMergeAssumeYes, 0, 1, "10k", "??MAKER??"},
      {kMergeNeverAsk, 0, 0, "1k", "??MAKER??"},
  };
  for (const Case& c : cases) {
    pl3::ClearResponderRecords();
    Tower* instance = Instance("U1");
    Tower* symbol = Placed(nullptr, instance);
    User(symbol, "VALUE", "10k");
    User(symbol, "TOL", "5%");
    User(instance, "VALUE", "1k");
    User(instance, "MAKER", "Acme");
    // The answer is queued before the call because the message box is answered inside it. Nothing
    // is queued for the cases that must not ask.
    if (c.answer) pl3::PushButtonAnswer(c.answer);
    EXPECT_EQ(MergeSymbolAndPackageAttributes(symbol, instance, c.options), c.result) << c.options;
    EXPECT_EQ(Take(GetUserAttributeText(instance, "VALUE")), c.packageValue) << c.options;
    EXPECT_EQ(Take(GetUserAttributeText(symbol, "MAKER")), c.symbolMaker) << c.options;
    ASSERT_EQ(pl3::ResponderRecords().size(), c.answer ? 1u : 0u) << c.options;
    if (c.answer) {
      const std::string& text = pl3::ResponderRecords()[0].text;
      EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Pelmora3");
      // A result of 0 from rfind with start position 0 means that the text begins with this
      // sentence.
      EXPECT_EQ(text.rfind("The requested package has the following differences:\n\n", 0), 0u) << text;
      EXPECT_NE(text.find("Symbol Attribute VALUE - Symbol=\"10k\", Package=\"1k\""), std::string::npos) << text;
      // Lenient merging lists only attributes present on both sides with different values. TOL,
      // which only the symbol has, and MAKER, which only the package has, must then be missing
      // from the text.
      const bool lenient = c.options & kMergeLenient;
      EXPECT_EQ(text.find("Symbol Attribute TOL, with value \"5%\"does not exist in package.") != std::string::npos,
                !lenient)
          << text;
      EXPECT_EQ(text.find("Package Attribute MAKER, does not exist in symbol.") != std::string::npos, !lenient) << text;
      EXPECT_NE(text.find("\n\nWould you like the package to inherit these attributes from the symbol?"),
                std::string::npos);
    }
    // Each round makes U1 and its symbol again, so both are deleted from the store here; releasing
    // the handles alone would leave them in the schematic.
    DeleteEntity(symbol);
    DeleteEntity(instance);
    Release({&instance, &symbol});
  }
}

TEST_F(SymbolPlacement, MergeWithoutDifferencesCopiesOnlyWhenLenient) {
  Tower* instance = Instance("U1");
  Tower* symbol = Placed(nullptr, instance);
  User(symbol, "VALUE", "10k");
  User(instance, "VALUE", "");  // empty: no difference when lenient
  User(instance, "MAKER", "Acme");
  WriteInheritList(schematic_, Type_StrictAttributeList, {});
  // The empty VALUE in the package and the extra MAKER are no differences when lenient, so no box
  // appears and no answer is queued. MAKER is still copied into the symbol, as after a No in the
  // lenient case above.
  EXPECT_EQ(MergeSymbolAndPackageAttributes(symbol, instance, kMergeLenient), 1);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  EXPECT_EQ(Take(GetUserAttributeText(symbol, "MAKER")), "Acme");
  Release({&instance, &symbol});
}

TEST_F(SymbolPlacement, InheritanceDialogEditsTheThreeLists) {
  WriteInheritList(schematic_, Type_SymbolInheritList, {"default_package", "NAME"});
  WriteInheritList(schematic_, Type_PackageInheritList, {"footprint", "NAME"});
  int nameDialogs = 0;
  int beepsAtEmpty = 0;
  // Installed before the main dialog is shown, because the click on the add button there opens
  // this name dialog while the outer hook is still running.
  pl3::SetDialogHook("INHERITNAMEDLG", [&](HWND dialog) {
    ++nameDialogs;
    const int before = pl3::BeepCount();
    pl3::ClickDialogButton(dialog, IDOK);  // empty: beeps and stays
    // The difference is taken inside the hook, so beeps from the outer dialog are left out.
    beepsAtEmpty = pl3::BeepCount() - before;
    pl3::TypeDialogText(dialog, kInheritNameEdit, "VALUE");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  std::vector<std::string> shownSymbolNames;
  pl3::SetDialogHook("ATTRIBUTEINHERITDLG", [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, kSymbolNamesList);
    const auto count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
      char text[64] = {};
      SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      shownSymbolNames.emplace_back(text);
    }
    // This click returns only after the nested dialog has closed with VALUE entered, so the delete
    // that follows works on a settled dialog.
    pl3::ClickDialogButton(dialog, kAddStrictName);
    pl3::PickDialogListText(dialog, kPackageNamesList, "NAME");
    pl3::ClickDialogButton(dialog, kDeletePackageName);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EXPECT_EQ(ShowAttributeInheritanceDialog(nullptr, schematic_), 1);
  EXPECT_EQ(nameDialogs, 1);
  EXPECT_EQ(beepsAtEmpty, 1);
  // Both the shown and the stored names are sorted before comparing, so the test does not rely on
  // the order of the list box. Capital letters sort first, hence NAME before default_package.
  std::sort(shownSymbolNames.begin(), shownSymbolNames.end());
  EXPECT_EQ(shownSymbolNames, (std::vector<std::string>{"NAME", "default_package"}));
  EXPECT_EQ(ReadInheritList(schematic_, Type_StrictAttributeList), std::vector<std::string>{"VALUE"});
  EXPECT_EQ(ReadInheritList(schematic_, Type_PackageInheritList), std::vector<std::string>{"footprint"});
  std::vector<std::string> symbolNames = ReadInheritList(schematic_, Type_SymbolInheritList);
  std::sort(symbolNames.begin(), symbolNames.end());
  // The symbol list was shown but not edited, so saving must write back the same names.
  EXPECT_EQ(symbolNames, shownSymbolNames);

  // The deletion is made in the dialog but then cancelled. The stored list must still hold VALUE,
  // so edits may reach the store only on OK.
  pl3::SetDialogHook("ATTRIBUTEINHERITDLG", [](HWND dialog) {
    pl3::PickDialogListText(dialog, kStrictNamesList, "VALUE");
    pl3::ClickDialogButton(dialog, kDeleteStrictName);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(ShowAttributeInheritanceDialog(nullptr, schematic_), 0);
  EXPECT_EQ(ReadInheritList(schematic_, Type_StrictAttributeList), std::vector<std::string>{"VALUE"}) << "kept";
}

// ---- Locators a schematic window shows ----------------------------------------------

Tower* Locator(const Tower* owner, std::uint16_t kind, std::uint32_t id) {
  // The record is zeroed first, so the fields not set here have defined contents when its bytes
  // are stored.
  LocatorPayload record{};
  record.kind = kind;
  record.attributeId = id;
  return InsertEntity(owner, sizeof record, Type_AttributeLocator, &record);
}

TEST_F(SymbolPlacement, LocatorsAreShownWhereTheyHaveSomethingToShow) {
  Tower* instance = Instance("U1");
  Tower* packaged = Placed(nullptr, instance);
  Tower* loose = Placed(nullptr, nullptr);
  Tower* a = InsertAttribute(packaged, LocatorKind_PinNumber, "3", 0);
  ReleaseTower(&a);
  // The explicit id 5 is what the Name cases refer to: a locator with id 5 finds this attribute,
  // one with id 6 finds nothing and stays hidden.
  a = InsertAttributeWithId(loose, LocatorKind_Name, "X", 0, 5);
  ReleaseTower(&a);
  User(instance, "VALUE", "10k");
  User(loose, "MPN", "BC547");
  struct Case {
    const Tower* owner;
    std::uint16_t kind;
    std::uint32_t id;
    const char* userName;  // an 11020 record
    int shown;
  };
  // Each row pairs an owner with a locator kind. The packaged symbol shows designator and value
  // through U1, and the loose one hides both. User names compare with case, so MPN is found and
  // mpn is not, except on the page, where the name need not exist.
  const Case cases[] = {
      {packaged, LocatorKind_PinNumber, 0, nullptr, 1},
      {loose, LocatorKind_PinNumber, 0, nullptr, 0},
      {packaged, LocatorKind_PinName, 0, nullptr, 0},
      {packaged, LocatorKind_Designator, 0, nullptr, 1},
      {loose, LocatorKind_Designator, 0, nullptr, 0},
      {packaged, LocatorKind_Value, 0, nullptr, 1},  // through its package
      {loose, LocatorKind_Value, 0, nullptr, 0},
      {loose, LocatorKind_GraphicNetName, 0, nullptr, 1},
      {loose, LocatorKind_User, 0, "MPN", 1},
      {loose, LocatorKind_User, 0, "mpn", 0},
      {loose, LocatorKind_User, 0, nullptr, 0},
      {page_, LocatorKind_User, 0, "ANY", 1},  // page texts always show
      {loose, LocatorKind_DisplayGlobalNets, 0, nullptr, 0},
      {loose, LocatorKind_Name, 5, nullptr, 1},
      {loose, LocatorKind_Name, 6, nullptr, 0},
      {loose, 40, 5, nullptr, 1},  // beyond the kinds: the attribute decides
  };
  for (const Case& c : cases) {
    Tower* l = Locator(c.owner, c.kind, c.id);
    if (c.userName) {
      Tower* n = InsertEntity(l, static_cast<std::uint32_t>(std::strlen(c.userName) + 1), Type_UserAttributeName,
                              c.userName);
      ReleaseTower(&n);
    }
    EXPECT_EQ(IsSchematicLocatorShown(l), c.shown) << c.kind << " " << (c.userName ? c.userName : "");
    // This global overrides every rule above, so even the hidden rows must now be shown. It is set
    // back at once, and a plain expectation between the two lines cannot leave the loop early with
    // the override still on.
    ShowAllLocators = 1;
    EXPECT_EQ(IsSchematicLocatorShown(l), 1);
    ShowAllLocators = 0;
    DeleteEntity(l);
    ReleaseTower(&l);
  }
  // Display Global Nets: shown for a package with package pins, or with its own net text.
  Tower* l = Locator(packaged, LocatorKind_DisplayGlobalNets, 0);
  EXPECT_EQ(IsSchematicLocatorShown(l), 0);
  // The same locator is asked again after the pin is added, so the answer has to come from the
  // current state of the package.
  Tower* pin = InsertEmptyEntity(instance, Type_PackagePin);
  EXPECT_EQ(IsSchematicLocatorShown(l), 1);
  Tower* own = Locator(loose, LocatorKind_DisplayGlobalNets, 0);
  // The size 4 covers the three letters and the terminating zero. This symbol has no package, so
  // only the locator's own text can make it show.
  Tower* text = InsertEntity(own, 4, Type_GlobalNetListName, "GND");
  EXPECT_EQ(IsSchematicLocatorShown(own), 1);
  Release({&instance, &packaged, &loose, &l, &pin, &own, &text});
}

}  // namespace
