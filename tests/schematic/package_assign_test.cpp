// The Package Symbol tools: what the pop-ups offer (and grey), what their
// commands do, the click's target, packaging after a paste from the
// package-name attribute, and "Package All" by the DEFAULT_PACKAGE attribute.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/frame_operation_seams.h"
#include "edit/clipboard_seams.h"
#include "objects/graphic_records.h"
#include "platform/kernel_files.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "schematic/auto_package.h"
#include "schematic/schematic_window_seams.h"
#include "schematic/package_menu.h"
#include "schematic/package_tool.h"
#include "store/document_titles.h"
#include "tests/schematic/package_assign_fixture.h"
#include "tests/schematic/package_manager_fake.h"

namespace {

using packagetest::AddPackage;
using packagetest::DualInverterPins;
using packagetest::PackagingFixture;
using packagetest::PinSpec;
using schematictest::Ref;

// One menu item as the user sees it.
struct Item {
  // Text is read into a 256-byte buffer by Items, so a longer label would arrive cut off.
  std::string text;
  // GetMenuItemID reports -1 for an item that opens a submenu, so the tests compare this value on
  // plain items and look into submenus for the rest.
  UINT id;
  bool grayed;
  bool popup;
  bool separator;
};

// Items are read by position, not by command id, because separators and submenus have no id of
// their own to look them up by. The result keeps the menu's order, so an index into the vector is
// also the position to give GetSubMenu.
std::vector<Item> Items(HMENU menu) {
  std::vector<Item> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[256] = {};
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    items.push_back({text, GetMenuItemID(menu, i), (state & MF_GRAYED) != 0, GetSubMenu(menu, i) != nullptr,
                     (state & MF_SEPARATOR) != 0});
  }
  return items;
}

// Reduces a menu level to its labels, with "-" for a separator, so that order, count and wording
// can be checked in one comparison. Greying and ids are lost here; tests that need them call Items
// as well. Submenus are not entered.
std::vector<std::string> Texts(HMENU menu) {
  std::vector<std::string> texts;
  for (const Item& i : Items(menu)) texts.push_back(i.separator ? "-" : i.text);
  return texts;
}

using Texts_ = std::vector<std::string>;

// Splits the pop-up into its two halves: the entries collected for a symbol, and the menu built
// from them. A command id has meaning only together with the entries it was numbered in, so each
// test hands RunPackageMenuCommand the same entries object that Menu filled.
class PackageMenu : public PackagingFixture {
 protected:
  // The pop-up of the symbol, kept until the test ends.
  HMENU Menu(const Tower* symbol, bool inGate, PackageMenuEntries* entries) {
    // The entries must be collected first, as the menu is built from them alone. The caller owns
    // the entries, while the fixture keeps the menu handle. A second call in the same test
    // overwrites menu_, so the earlier menu has to be destroyed before that.
    CollectPackageMenuEntries(symbol, inGate, entries);
    menu_ = BuildPackageMenu(*entries);
    return menu_;
  }
  void TearDown() override {
    // Destroying the menu also destroys its submenus, so the handles got from GetSubMenu need no
    // cleanup of their own. The check covers tests that never build a menu and the one that resets
    // menu_ itself.
    if (menu_) DestroyMenu(menu_);
    // The fake's call counter outlives the fixture object. Without this reset, a test that expects
    // zero manager calls would depend on which tests ran before it.
    packagefake::ManagerCalls() = 0;
    PackagingFixture::TearDown();
  }
  HMENU menu_ = nullptr;
};

// With nothing to offer, both lists still show a greyed line in place of their entries. The "New
// from loaded definition" item itself stays enabled so that it can be opened, and the greyed line
// sits one level down. The five positions are: placeholder, separator, submenu, load, manager.
TEST_F(PackageMenu, WithoutDefinitionsOnlyTheFixedItemsAreLive) {
  Tower* symbol = PlaceInverter();
  PackageMenuEntries entries;
  HMENU menu = Menu(symbol, false, &entries);
  const std::vector<Item> items = Items(menu);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].text, "No free packages");
  EXPECT_TRUE(items[0].grayed);
  EXPECT_TRUE(items[1].separator);
  EXPECT_EQ(items[2].text, "New from loaded definition");
  EXPECT_TRUE(items[2].popup);
  EXPECT_FALSE(items[2].grayed);
  const std::vector<Item> loaded = Items(GetSubMenu(menu, 2));
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].text, "No compatible definitions");
  EXPECT_TRUE(loaded[0].grayed);
  EXPECT_EQ(items[3].text, "Load new definition...");
  EXPECT_EQ(items[3].id, kLoadPackageDefinitionCommand);
  EXPECT_FALSE(items[3].grayed);
  EXPECT_EQ(items[4].text, "Open package manager...");
  EXPECT_EQ(items[4].id, kOpenPackageManagerCommand);
  EXPECT_FALSE(items[4].grayed);
  ReleaseTower(&symbol);
}

// Sets up one instance for each reason to be listed or left out: U1 is empty, U2 has both gates
// taken, U3 has one gate left, and R1 belongs to a definition that does not fit. U1 also carries a
// value, which the menu appends in brackets.
TEST_F(PackageMenu, OffersTheFittingDefinitionsAndTheirInstancesWithFreeGates) {
  Tower* dual = AddPackage(schematic_, "DUAL", DualInverterPins());
  Tower* resistor = AddPackage(schematic_, "RES", {{"P", nullptr, "1"}, {"Q", nullptr, "2"}});
  Tower* u1 = Instance(dual, "U1");
  packagetest::AddAttribute(u1, LocatorKind_Value, "74HC04");
  Tower* u2 = Instance(dual, "U2", {"A", "B"});  // full
  Tower* u3 = Instance(dual, "U3", {"B"});       // A still free
  Tower* r1 = Instance(resistor, "R1");
  Tower* symbol = PlaceInverter();
  PackageMenuEntries entries;
  HMENU menu = Menu(symbol, false, &entries);
  // Instances run newest first, as the store keeps them.
  EXPECT_EQ(Texts(menu), (Texts_{"U3 - DUAL", "U1 - DUAL (74HC04)", "-", "New from loaded definition",
                                 "Load new definition...", "Open package manager..."}));
  const std::vector<Item> items = Items(menu);
  // Ids of the free packages start at 3 and follow the order of the menu: U3 is 3 and U1 is 4.
  EXPECT_EQ(items[0].id, 3u);
  EXPECT_EQ(items[1].id, 4u);
  EXPECT_FALSE(items[0].grayed || items[1].grayed);
  const std::vector<Item> loaded = Items(GetSubMenu(menu, 3));
  ASSERT_EQ(loaded.size(), 1u) << "the resistor does not fit an inverter";
  EXPECT_EQ(loaded[0].text, "DUAL");
  // Two free packages take 3 and 4, id 5 is skipped, and the first definition gets 6. In general
  // the first definition has the id 4 plus the number of free choices, which is where the literal
  // ids in the tests below come from.
  EXPECT_EQ(loaded[0].id, 2u + 4u) << "definitions count on from the free packages with a gap of one";
  EXPECT_FALSE(loaded[0].grayed);
  for (Tower** t : {&dual, &resistor, &u1, &u2, &u3, &r1, &symbol}) ReleaseTower(t);
}

// A symbol whose pins name no gate stands for the whole package: an
// instance another such symbol is packaged into is not free for it, while
// an instance no symbol uses is.
TEST_F(PackageMenu, AnInstanceAnotherWholeSymbolUsesIsNotOffered) {
  // Neither the package pins nor the symbol pins name a gate here, so an instance is either wholly
  // used or wholly free.
  Tower* resistor = AddPackage(schematic_, "RES", {{"P", nullptr, "1"}, {"Q", nullptr, "2"}});
  Tower* definition = AddDefinition({{"P", nullptr}, {"Q", nullptr}});
  Tower* r1 = Instance(resistor, "R1");
  Tower* r2 = Instance(resistor, "R2");
  Tower* placed = Place(definition);
  const SymbolPackageRefRecord link{Ref(r1)};
  // The link is written straight onto the placed symbol instead of going through a packaging call.
  // R1 itself gets no mark, so it can be left out of the menu only by looking at which symbols
  // refer to it.
  Tower* record = InsertEntity(placed, sizeof link, Type_SymbolPackageRef, &link);
  Tower* symbol = Place(definition);
  PackageMenuEntries entries;
  HMENU menu = Menu(symbol, false, &entries);
  EXPECT_EQ(Texts(menu), (Texts_{"R2 - RES", "-", "New from loaded definition", "Load new definition...",
                                 "Open package manager..."}));
  // Removing the link record is all it takes to free R1. Entries are a snapshot, so the change is
  // read through a second collection and not through the entries gathered above.
  DeleteEntity(record);
  PackageMenuEntries freed;
  CollectPackageMenuEntries(symbol, false, &freed);
  EXPECT_EQ(freed.freePackages.size(), 2u) << "R1 is free once no symbol uses it";
  for (Tower** t : {&resistor, &definition, &r1, &r2, &placed, &record, &symbol}) ReleaseTower(t);
}

// With inGate set, each instance and each definition becomes a submenu of gate choices, and the
// choices carry the ids. U1 offers B alone because A is in use, whereas the definition offers both
// gates, since a new instance starts with none taken.
TEST_F(PackageMenu, InGateEveryInstanceAndDefinitionListsItsFreeGateChoices) {
  Tower* dual = AddPackage(schematic_, "DUAL", DualInverterPins());
  Tower* u1 = Instance(dual, "U1", {"A"});
  Tower* symbol = PlaceInverter();
  PackageMenuEntries entries;
  HMENU menu = Menu(symbol, true, &entries);
  const std::vector<Item> items = Items(menu);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].text, "U1 - DUAL");
  EXPECT_TRUE(items[0].popup);
  EXPECT_EQ(Texts(GetSubMenu(menu, 0)), (Texts_{"B"})) << "gate A of U1 is taken";
  // U1's single choice takes id 3, id 4 is the gap, and the definition's choices A and B get 5 and
  // 6. The numbering counts gate choices here, not instances.
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), 3u);
  HMENU loaded = GetSubMenu(menu, 2);
  ASSERT_EQ(Texts(loaded), (Texts_{"DUAL"}));
  HMENU dualChoices = GetSubMenu(loaded, 0);
  ASSERT_NE(dualChoices, nullptr);
  EXPECT_EQ(Texts(dualChoices), (Texts_{"A", "B"}));
  EXPECT_EQ(GetMenuItemID(dualChoices, 0), 5u);
  EXPECT_EQ(GetMenuItemID(dualChoices, 1), 6u);
  for (Tower** t : {&dual, &u1, &symbol}) ReleaseTower(t);
}

// A symbol that covers two gates needs two different package gates at once, so each choice is an
// ordered pair. Two package gates give two orders, "A B" and "B A"; a pair such as "A A" is not
// offered.
TEST_F(PackageMenu, InGateChoicesJoinTheGateNamesOfATwoGateSymbol) {
  Tower* dual = AddPackage(schematic_, "DUAL", DualInverterPins());
  Tower* definition = AddDefinition({{"IN", "X"}, {"OUT", "X"}, {"IN", "Y"}, {"OUT", "Y"}});
  Tower* symbol = Place(definition);
  PackageMenuEntries entries;
  HMENU menu = Menu(symbol, true, &entries);
  // No instance exists, so position 0 is the greyed placeholder, 1 the separator and 2 the
  // definitions submenu. Its item 0 is DUAL, whose own submenu holds the pairs.
  EXPECT_EQ(Texts(GetSubMenu(GetSubMenu(menu, 2), 0)), (Texts_{"A B", "B A"}));
  for (Tower** t : {&dual, &definition, &symbol}) ReleaseTower(t);
}

TEST_F(PackageMenu, ChoosingAFreePackagePackagesIntoIt) {
  Tower* dual = AddPackage(schematic_, "DUAL", DualInverterPins());
  Tower* u1 = Instance(dual, "U1");
  Tower* u3 = Instance(dual, "U3", {"B"});
  Tower* symbol = PlaceInverter();
  PackageMenuEntries entries;
  Menu(symbol, false, &entries);
  // U3 was created last and is therefore listed first with id 3, so id 4 means U1. Choosing the
  // second entry shows that the id is mapped back to its own instance and not simply to the first
  // free one.
  EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, 4), 1);
  EXPECT_EQ(PackagedInto(symbol), "U1");
  EXPECT_EQ(CountOf(schematic_, Type_PackageInstance), 2) << "no instance was added";
  for (Tower** t : {&dual, &u1, &u3, &symbol}) ReleaseTower(t);
}

// Runs the same command twice on the same entries. The cancelled run returns 0 and leaves the
// symbol unpackaged, and the confirmed run returns 1, so a refusal leaves the entries and the
// instance fit for another try.
TEST_F(PackageMenu, TheInheritSettingDecidesWhetherTheUserIsAsked) {
  Tower* dual = AddPackage(schematic_, "DUAL", DualInverterPins());
  Tower* u1 = Instance(dual, "U1");
  Tower* symbol = PlaceInverter();
  settings_.AutoInheritMode = 0;  // strict: the instance's NAME is missing on the symbol
  PackageMenuEntries entries;
  Menu(symbol, false, &entries);
  // Answers are queued before the command runs, because the message box is answered from this
  // queue while RunPackageMenuCommand is still executing.
  pl3::PushButtonAnswer(IDCANCEL);
  EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, 3), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_NE(pl3::ResponderRecords()[0].text.find("Package Attribute NAME"), std::string::npos);
  EXPECT_FALSE(IsSymbolPackaged(symbol));
  pl3::PushButtonAnswer(IDYES);
  EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, 3), 1);
  EXPECT_EQ(PackagedInto(symbol), "U1");
  for (Tower** t : {&dual, &u1, &symbol}) ReleaseTower(t);
}

// U1 has both gates taken, so there are no free packages and the definition's id is 3 + 0 + 1 = 4.
// The new instance becomes U2 because U1 is already used as a designator, which brings the
// instance count to two.
TEST_F(PackageMenu, ChoosingADefinitionMakesANewInstance) {
  Tower* dual = AddPackage(schematic_, "DUAL", DualInverterPins());
  Tower* u1 = Instance(dual, "U1", {"A", "B"});
  Tower* symbol = PlaceInverter();
  PackageMenuEntries entries;
  Menu(symbol, false, &entries);
  ASSERT_TRUE(entries.freePackages.empty());
  EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, 4), 1);
  EXPECT_EQ(PackagedInto(symbol), "U2");
  EXPECT_EQ(CountOf(schematic_, Type_PackageInstance), 2);
  for (Tower** t : {&dual, &u1, &symbol}) ReleaseTower(t);
}

// Choosing a definition creates the instance before the user is asked about the attributes, so a
// cancel has to remove it again. Both menu forms are tried, and the final run checks that the name
// U1 was given back too.
TEST_F(PackageMenu, ANewInstanceTheSymbolDidNotGoIntoIsDeletedAgain) {
  Tower* dual = AddPackage(schematic_, "DUAL", DualInverterPins());
  Tower* symbol = PlaceInverter();
  settings_.AutoInheritMode = 0;  // strict: the user is asked about NAME
  for (const bool inGate : {false, true}) {
    PackageMenuEntries entries;
    Menu(symbol, inGate, &entries);
    ASSERT_EQ(entries.definitions.size(), 1u);
    pl3::PushButtonAnswer(IDCANCEL);
    // The id comes from firstCommand and not from a literal, so the same line serves the plain
    // menu, where it stands for the definition, and the gate menu, where it stands for the
    // definition's first gate choice.
    EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, entries.definitions[0].firstCommand), 0);
    EXPECT_FALSE(IsSymbolPackaged(symbol));
    EXPECT_EQ(CountOf(schematic_, Type_PackageInstance), 0) << (inGate ? "in gate" : "plain");
    // Menu would overwrite the handle in the next round, and TearDown destroys just the last one
    // kept. Setting menu_ to null keeps TearDown from destroying the same menu twice if the test
    // ends before another is built.
    DestroyMenu(menu_);
    menu_ = nullptr;
  }
  PackageMenuEntries entries;
  Menu(symbol, false, &entries);
  pl3::PushButtonAnswer(IDYES);
  EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, entries.definitions[0].firstCommand), 1);
  EXPECT_EQ(PackagedInto(symbol), "U1") << "the cancelled packagings used up no designator";
  for (Tower** t : {&dual, &symbol}) ReleaseTower(t);
}

// With no instance in the schematic the definition's choices start at id 4, which is gate A, so 5
// is gate B. Taking the second gate tells a real choice apart from a fallback to the first free
// gate.
TEST_F(PackageMenu, InGateChoiceGivesTheSymbolThatGate) {
  Tower* dual = AddPackage(schematic_, "DUAL", DualInverterPins());
  Tower* symbol = PlaceInverter();
  PackageMenuEntries entries;
  Menu(symbol, true, &entries);
  // The definition's second choice: gate B of a new instance.
  EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, 5), 1);
  EXPECT_EQ(PackagedInto(symbol), "U1");
  EXPECT_EQ(GetSymbolGateNames(symbol, nullptr), (std::vector<std::string>{"B"}));
  for (Tower** t : {&dual, &symbol}) ReleaseTower(t);
}

// A return value of 0 means that nothing was packaged, whether the menu was dismissed (0), the id
// is unknown (99) or the package manager was opened. The manager case differs in its side effect
// alone, which the fake counts.
TEST_F(PackageMenu, CancelAndTheManagerLeaveTheSymbolUnpackaged) {
  Tower* dual = AddPackage(schematic_, "DUAL", DualInverterPins());
  Tower* symbol = PlaceInverter();
  PackageMenuEntries entries;
  Menu(symbol, false, &entries);
  EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, 0), 0);
  EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, 99), 0) << "an id no entry has";
  EXPECT_EQ(packagefake::ManagerCalls(), 0);
  EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, kOpenPackageManagerCommand), 0);
  EXPECT_EQ(packagefake::ManagerCalls(), 1);
  EXPECT_FALSE(IsSymbolPackaged(symbol));
  EXPECT_EQ(CountOf(schematic_, Type_PackageInstance), 0);
  for (Tower** t : {&dual, &symbol}) ReleaseTower(t);
}

// ---- Load new definition... ----------------------------------------------------------

Tower* gChosenPackage = nullptr;
// Stands in for the dialog that picks a package from a library. It hands over the handle in
// gChosenPackage and clears the variable, so each choice is good for one call and a further call
// without a new choice acts like a cancelled dialog. The package handle then belongs to the
// receiver, which is why the tests do not release it.
StoreItemChoice* ChooseFake(HWND, const char* filter, int, const Tower*) {
  EXPECT_STREQ(filter, "package");
  if (!gChosenPackage) return nullptr;
  auto* choice = new StoreItemChoice;
  choice->document = gChosenPackage;
  gChosenPackage = nullptr;
  return choice;
}

class LoadNewDefinition : public PackageMenu {
 protected:
  // The chooser is a global function pointer, so replacing it affects the whole process until
  // TearDown puts the real one back.
  void SetUp() override {
    PackageMenu::SetUp();
    PackageDefinitionChooser = &ChooseFake;
  }
  void TearDown() override {
    // The real chooser is restored before the base class cleans up. If the fake stayed in place,
    // later tests in this process would get it instead of the real dialog function.
    PackageDefinitionChooser = &ChooseAndOpenStoreItem;
    PackageMenu::TearDown();
  }
};

// The entries are left empty on purpose: this command has a fixed id and takes its package from
// the chooser, so it needs no collected menu. With a compatible package it creates the instance
// and packages the symbol without showing a box.
TEST_F(LoadNewDefinition, ACompletePackageGetsANewInstance) {
  gChosenPackage = AddPackage(schematic_, "DUAL", DualInverterPins());
  Tower* symbol = PlaceInverter();
  PackageMenuEntries entries;
  EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, kLoadPackageDefinitionCommand), 1);
  EXPECT_EQ(PackagedInto(symbol), "U1");
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  ReleaseTower(&symbol);
}

TEST_F(LoadNewDefinition, AnIncompletePackageIsRefusedAndDeleted) {
  // The last argument makes a package that the command turns away as not having passed DRC.
  // AddPackage has already put the definition into the schematic, so the count of 0 further down
  // shows that the command removed it again.
  gChosenPackage = AddPackage(schematic_, "DUAL", DualInverterPins(), false);
  Tower* symbol = PlaceInverter();
  PackageMenuEntries entries;
  EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, kLoadPackageDefinitionCommand), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Package has not passed DRC.  Unable to package symbol");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Package Symbol");
  EXPECT_EQ(CountOf(schematic_, Type_PackageDefinition), 0);
  EXPECT_FALSE(IsSymbolPackaged(symbol));
  ReleaseTower(&symbol);
}

// Here the package is complete but has pins P and Q, which the inverter cannot be matched to. The
// instance has to exist before the fit is tried, so a failure must take it away again, and its
// designator with it.
TEST_F(LoadNewDefinition, APackageTheSymbolDoesNotFitIsReported) {
  gChosenPackage = AddPackage(schematic_, "RES", {{"P", nullptr, "1"}, {"Q", nullptr, "2"}});
  Tower* symbol = PlaceInverter();
  PackageMenuEntries entries;
  EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, kLoadPackageDefinitionCommand), 0);
  // Looks at the last record and does not demand exactly one, so the test holds even if another
  // box is shown before the final message.
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords().back().text, "Unable to package symbol, check package is compatible with symbol");
  EXPECT_EQ(pl3::ResponderRecords().back().caption, "Packager Error");
  EXPECT_FALSE(IsSymbolPackaged(symbol));
  EXPECT_EQ(CountOf(schematic_, Type_PackageInstance), 0) << "the refused instance is not left behind";
  // The refusal used up no designator: the next packaging takes U1.
  gChosenPackage = AddPackage(schematic_, "DUAL", DualInverterPins());
  EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, kLoadPackageDefinitionCommand), 1);
  EXPECT_EQ(PackagedInto(symbol), "U1");
  ReleaseTower(&symbol);
}

// A part taken out of its package with the tool and packaged with a changed
// definition keeps its designator, and its old instance does not stay
// behind.
TEST_F(LoadNewDefinition, APartBroughtUpToANewPackageKeepsItsDesignator) {
  // Two definitions with the same name and pins are used, so a part moved from one to the other
  // can be told apart only by the identity of the definition, never by the text "DUAL".
  Tower* old = AddPackage(schematic_, "DUAL", DualInverterPins());
  Tower* u1 = Instance(old, "U1");
  Tower* symbol = PlaceInverter();
  // Packages the symbol into U1 directly, then takes it out with the tool as a user would. U1 now
  // stands empty in the schematic, and the symbol must still lead back to it for the name to be
  // reused.
  ASSERT_EQ(UpdateSymbolDesignator(symbol, old, u1, kMergeLenient), 1);
  PackageOrUnpackageSymbol(nullptr, symbol, false);
  ASSERT_FALSE(IsSymbolPackaged(symbol));
  Tower* changed = AddPackage(schematic_, "DUAL", DualInverterPins());
  // The chooser's handle is given away to the command, so a duplicate is passed on and the test
  // keeps its own handle on the changed definition for the comparison below.
  gChosenPackage = DuplicateTower(changed);
  PackageMenuEntries entries;
  EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, kLoadPackageDefinitionCommand), 1);
  EXPECT_EQ(PackagedInto(symbol), "U1");
  EXPECT_EQ(CountOf(schematic_, Type_PackageInstance), 1) << "the old U1 is not left behind";
  // The lookup can yield null if the packaging above failed. The guards then turn that into a
  // failed expectation instead of a crash.
  Tower* instance = FindSymbolPackageInstance(symbol, schematic_);
  Tower* definition = instance ? GetPackageDefinition(instance) : nullptr;
  EXPECT_TRUE(definition && NodeRefOf(TowerEntity(definition)) == NodeRefOf(TowerEntity(changed)))
      << "U1 stands on the changed package";
  for (Tower** t : {&old, &u1, &symbol, &changed, &instance, &definition}) ReleaseTower(t);
}

// While another symbol stands in the old instance (put there before the part
// left it, or after), that one keeps the name and the new instance takes
// the next.
TEST_F(LoadNewDefinition, AnOldInstanceStillInUseKeepsItsName) {
  // Both orders are needed because the old instance is in use either way, but in one case it was
  // shared when the symbol left and in the other it was empty for a moment. DUAL has two gates, so
  // symbol and partner fit into U1 together in the first round.
  for (const bool partnerFirst : {true, false}) {
    Tower* old = AddPackage(schematic_, "DUAL", DualInverterPins());
    Tower* u1 = Instance(old, "U1");
    Tower* symbol = PlaceInverter();
    Tower* partner = PlaceInverter();
    ASSERT_EQ(UpdateSymbolDesignator(symbol, old, u1, kMergeLenient), 1);
    if (partnerFirst) {
      ASSERT_EQ(UpdateSymbolDesignator(partner, old, u1, kMergeLenient), 1);
    }
    PackageOrUnpackageSymbol(nullptr, symbol, false);
    if (!partnerFirst) {
      ASSERT_EQ(UpdateSymbolDesignator(partner, old, u1, kMergeLenient), 1);
    }
    gChosenPackage = AddPackage(schematic_, "DUAL", DualInverterPins());
    PackageMenuEntries entries;
    // U1 cannot be renamed or removed while the partner is in it, so the new instance has to take
    // the next designator, U2. That leaves two instances, against one in the test above.
    EXPECT_EQ(RunPackageMenuCommand(nullptr, symbol, entries, kLoadPackageDefinitionCommand), 1);
    EXPECT_EQ(PackagedInto(symbol), "U2") << partnerFirst;
    EXPECT_EQ(PackagedInto(partner), "U1") << partnerFirst;
    EXPECT_EQ(CountOf(schematic_, Type_PackageInstance), 2) << partnerFirst;
    // Both symbols leave their packages and the instances go before the next round.
    UnpackageSymbol(symbol);
    UnpackageSymbol(partner);
    // The expected names and the count of 2 assume a start without instances. Definitions and
    // symbols from the first round stay in the schematic, but the second round works through its
    // own handles and does not count them.
    DeleteChildEntities(schematic_, Type_PackageInstance);
    for (Tower** t : {&old, &u1, &symbol, &partner}) ReleaseTower(t);
  }
}

// ---- The click -----------------------------------------------------------------------

class PackageClick : public PackagingFixture {};

// Checks which hits lead to a symbol. A hit on the symbol record or on a locator below a placed
// symbol yields the symbol record; hitting the placed symbol itself is refused, as are a wire and
// a locator that belongs to the page.
TEST_F(PackageClick, TheHitDecidesWhatIsPackaged) {
  Tower* symbol = PlaceInverter();
  Tower* record = GetChildTower(symbol, Type_SchematicSymbol);
  // Steps the handle onto the first symbol record, so that TowerEntity has a definite record to
  // compare in the table below.
  ASSERT_TRUE(record && FindNextEntity(record));
  const LocatorPayload blank{};
  Tower* locator = InsertEntity(symbol, sizeof blank, Type_AttributeLocator, &blank);
  Tower* bare = InsertEmptyEntity(page_, Type_PlacedSchematicSymbol);  // no symbol record
  Tower* bareLocator = InsertEntity(bare, sizeof blank, Type_AttributeLocator, &blank);
  Tower* pageLocator = InsertEntity(page_, sizeof blank, Type_AttributeLocator, &blank);
  Tower* wire = InsertEmptyEntity(page_, Type_Wire);
  struct Case {
    const char* what;
    const Tower* hit;
    const Tower* target;  // null: refused
    // Tells one refusal from the others: it is 1 just for a locator whose placed symbol has no
    // symbol record, and 0 for the accepted hits and the remaining refusals.
    int plainBeep;
  };
  const Case cases[] = {
      {"the symbol record", record, record, 0},
      {"a locator of the symbol", locator, record, 0},
      {"a locator of a symbol without its record", bareLocator, nullptr, 1},
      {"a locator on the page", pageLocator, nullptr, 0},
      {"a wire", wire, nullptr, 0},
      {"the symbol itself", symbol, nullptr, 0},
      {"nothing", nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    // No case expects -1, so this start value proves that the function writes the flag on each
    // path, including the one for a null hit.
    int plainBeep = -1;
    Tower* target = PackageTargetOfHit(c.hit, &plainBeep);
    if (c.target) {
      ASSERT_NE(target, nullptr) << c.what;
      // The function returns a handle of its own, so the underlying entities are compared and not
      // the pointers. The returned handle is released at the end of each round.
      EXPECT_EQ(TowerEntity(target), TowerEntity(c.target)) << c.what;
    } else {
      EXPECT_EQ(target, nullptr) << c.what;
    }
    EXPECT_EQ(plainBeep, c.plainBeep) << c.what;
    ReleaseTower(&target);
  }
  for (Tower** t : {&symbol, &record, &locator, &bare, &bareLocator, &pageLocator, &wire}) ReleaseTower(t);
}

TEST_F(PackageClick, APackagedSymbolIsUnpackagedWithoutAMenu) {
  Tower* dual = AddPackage(schematic_, "DUAL", DualInverterPins());
  Tower* u1 = Instance(dual, "U1");
  Tower* symbol = PlaceInverter();
  ASSERT_EQ(UpdateSymbolDesignator(symbol, dual, u1, kMergeLenient), 1);
  ASSERT_TRUE(IsSymbolPackaged(symbol));
  // A menu would wait for the user; the headless loop would hand back 0.
  PackageOrUnpackageSymbol(nullptr, symbol, false);
  EXPECT_FALSE(IsSymbolPackaged(symbol));
  // Used gates are stored as child records of the instance, so a count of zero there means that
  // unpackaging cleared both sides, the symbol's link and the instance's gate.
  EXPECT_EQ(CountOf(u1, Type_GateInUse), 0) << "its gate is free again";
  for (Tower** t : {&dual, &u1, &symbol}) ReleaseTower(t);
}

// ---- Packaging after a paste -----------------------------------------------------------

class AutoPackage : public PackagingFixture {
 protected:
  // A pasted symbol carrying the package-name attribute text.
  Tower* Pasted(const std::string& attribute) {
    Tower* symbol = PlaceInverter();
    packagetest::AddAttribute(symbol, kAttributePackageName, attribute.c_str());
    return symbol;
  }
};

// With AutoAnnotateSymbols at 0 the function returns before it loads or removes anything. The
// return value tells whether the feature ran, not whether a symbol was packaged: the skipped
// symbols further down still give 1.
TEST_F(AutoPackage, OffItReturnsZeroAndKeepsTheAttributes) {
  const std::string library = WriteLibrary({{"DUAL", DualInverterPins()}});
  settings_.AutoAnnotateSymbols = 0;
  Tower* symbol = Pasted(library + "\\DUAL\aU5\tA\a");
  EXPECT_EQ(AutoPackagePage(page_), 0);
  EXPECT_TRUE(HasAttributeOfKind(symbol, kAttributePackageName));
  EXPECT_FALSE(IsSymbolPackaged(symbol));
  EXPECT_EQ(CountOf(schematic_, Type_PackageDefinition), 0) << "nothing was loaded";
  ReleaseTower(&symbol);
}

// The old name U5 serves to group pasted symbols and is not carried over: both end in a new
// instance called U1. The second symbol spells it "u5", so the grouping ignores case. The first
// has an extra field after its gates, which does not disturb the result.
TEST_F(AutoPackage, TwoSymbolsOfOneInstanceNameEndInOneInstance) {
  const std::string library = WriteLibrary({{"DUAL", DualInverterPins()}});
  Tower* first = Pasted(library + "\\DUAL\aU5\tA\a1\tVCC\a");
  Tower* second = Pasted(library + "\\DUAL\au5\tB\a");
  EXPECT_EQ(AutoPackagePage(page_), 1);
  EXPECT_EQ(CountOf(schematic_, Type_PackageDefinition), 1) << "the package was loaded once";
  EXPECT_EQ(CountOf(schematic_, Type_PackageInstance), 1);
  EXPECT_EQ(PackagedInto(first), "U1");
  EXPECT_EQ(PackagedInto(second), "U1");
  EXPECT_EQ(GetSymbolGateNames(first, nullptr), (std::vector<std::string>{"A"}));
  EXPECT_EQ(GetSymbolGateNames(second, nullptr), (std::vector<std::string>{"B"}));
  EXPECT_FALSE(HasAttributeOfKind(first, kAttributePackageName));
  EXPECT_FALSE(HasAttributeOfKind(second, kAttributePackageName));
  for (Tower** t : {&first, &second}) ReleaseTower(t);
}

// All three symbols name U5, but gate A can be given out once per instance, so the second A opens
// another instance. The third finds gate B free in both, and the test accepts either one because
// the choice is not part of the contract.
TEST_F(AutoPackage, OneGatePastedTwiceGoesIntoTwoInstances) {
  const std::string library = WriteLibrary({{"DUAL", DualInverterPins()}});
  Tower* first = Pasted(library + "\\DUAL\aU5\tA\a");
  Tower* second = Pasted(library + "\\DUAL\aU5\tA\a");
  Tower* third = Pasted(library + "\\DUAL\aU5\tB\a");
  EXPECT_EQ(AutoPackagePage(page_), 1);
  EXPECT_EQ(CountOf(schematic_, Type_PackageInstance), 2);
  EXPECT_NE(PackagedInto(first), PackagedInto(second));
  EXPECT_TRUE(PackagedInto(third) == PackagedInto(first) || PackagedInto(third) == PackagedInto(second))
      << "B joins one of the two";
  for (const Tower* s : {first, second}) EXPECT_EQ(GetSymbolGateNames(s, nullptr), (std::vector<std::string>{"A"}));
  for (Tower** t : {&first, &second, &third}) ReleaseTower(t);
}

// Without a gate name there is nothing to say that two symbols shared a package, so they are kept
// apart although DUAL has two gates and could hold both.
TEST_F(AutoPackage, WithoutGatesEachSymbolGetsAnInstanceOfItsOwn) {
  const std::string library = WriteLibrary({{"DUAL", DualInverterPins()}});
  Tower* first = Pasted(library + "\\DUAL\aU5\a");
  Tower* second = Pasted(library + "\\DUAL\aU5\a");
  EXPECT_EQ(AutoPackagePage(page_), 1);
  EXPECT_EQ(CountOf(schematic_, Type_PackageInstance), 2);
  EXPECT_NE(PackagedInto(first), "");
  EXPECT_NE(PackagedInto(second), "");
  EXPECT_NE(PackagedInto(first), PackagedInto(second));
  for (Tower** t : {&first, &second}) ReleaseTower(t);
}

// Each case fails at a different step: opening the library, finding the package, fitting it, or
// reading the text at all. The attribute is removed in each case, so a later run will not try the
// same symbol again.
TEST_F(AutoPackage, WhatCannotBeFoundOrFittedIsSkippedAndTheAttributeStillGoes) {
  const std::string library = WriteLibrary({{"DUAL", DualInverterPins()}, {"RES", {{"P", nullptr, "1"}}}});
  struct Case {
    const char* what;
    std::string attribute;
  };
  const Case cases[] = {
      {"no such library", "C:\\no\\such\\parts.p3l\\DUAL\aU5\tA\a"},
      {"no such package", library + "\\QUAD\aU5\tA\a"},
      {"a package the symbol does not fit", library + "\\RES\aR1\a"},
      {"an empty text", ""},
      {"only separators", "\a\t\a\t\t\a"},
  };
  for (const Case& c : cases) {
    Tower* symbol = Pasted(c.attribute);
    EXPECT_EQ(AutoPackagePage(page_), 1) << c.what;
    EXPECT_FALSE(IsSymbolPackaged(symbol)) << c.what;
    EXPECT_FALSE(HasAttributeOfKind(symbol, kAttributePackageName)) << c.what;
    EXPECT_EQ(CountOf(schematic_, Type_PackageInstance), 0) << c.what;
    EXPECT_EQ(CountOf(schematic_, Type_PackageDefinition), 0) << c.what << ": a misfit is deleted again";
    // Takes the symbol off the page so that the next case runs on its own symbol alone.
    DeleteEntity(symbol);
    ReleaseTower(&symbol);
  }
}

TEST_F(AutoPackage, PackagedAndSpecialSymbolsAreLeftAlone) {
  const std::string library = WriteLibrary({{"DUAL", DualInverterPins()}});
  Tower* special = Pasted(library + "\\DUAL\aU5\tA\a");
  Tower* definition = GetSymbolDefinition(special);
  ASSERT_NE(definition, nullptr);
  // The marker goes on the definition and not on the placed symbol, and the check must therefore
  // follow the symbol to its definition. The attribute names a package that would otherwise fit,
  // so the marker is the one reason for leaving the symbol unpackaged.
  Tower* marker = InsertEmptyEntity(definition, Type_SpecialFunctionSymbol);
  EXPECT_EQ(AutoPackagePage(page_), 1);
  EXPECT_FALSE(IsSymbolPackaged(special));
  EXPECT_FALSE(HasAttributeOfKind(special, kAttributePackageName)) << "every kind-18 attribute of the page goes";
  for (Tower** t : {&special, &definition, &marker}) ReleaseTower(t);
}

// Packaging removes the attribute from the original, so the one found on the copy was written by
// CopyPageContents from the original's package. Gate B is used because a copy that fell back to
// the first free gate would end up with A and be noticed.
TEST_F(AutoPackage, ACopiedPageIsPackagedAnewAndTheOriginalKeepsItsInstance) {
  const std::string library = WriteLibrary({{"DUAL", DualInverterPins()}});
  Tower* original = Pasted(library + "\\DUAL\aU5\tB\a");
  ASSERT_EQ(AutoPackagePage(page_), 1);
  ASSERT_EQ(PackagedInto(original), "U1");
  Tower* second = NewPage(schematic_);
  ASSERT_EQ(CopyPageContents(second, page_), 1);
  Tower* copy = OpenChildTower(second, Type_PlacedSchematicSymbol);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(IsSymbolPackaged(copy));
  EXPECT_TRUE(HasAttributeOfKind(copy, kAttributePackageName)) << "the copy remembers its package";
  EXPECT_FALSE(HasAttributeOfKind(original, kAttributePackageName));
  EXPECT_EQ(AutoPackagePage(second), 1);
  EXPECT_NE(PackagedInto(copy), "");
  // The copy remembers U1 and gate B, but B of U1 is still held by the original. It therefore
  // needs a second instance to keep the same gate, and the original must not be moved to make
  // room.
  EXPECT_NE(PackagedInto(copy), "U1") << "an instance of its own";
  EXPECT_EQ(GetSymbolGateNames(copy, nullptr), (std::vector<std::string>{"B"})) << "the same gate";
  EXPECT_EQ(PackagedInto(original), "U1");
  EXPECT_EQ(GetSymbolGateNames(original, nullptr), (std::vector<std::string>{"B"}));
  EXPECT_EQ(CountOf(schematic_, Type_PackageInstance), 2);
  EXPECT_FALSE(HasAttributeOfKind(copy, kAttributePackageName));
  for (Tower** t : {&original, &copy, &second}) ReleaseTower(t);
}

// A copy names the package its original was packaged from: packaged anew,
// it takes the definition the schematic holds, however the path of that
// definition's library is spelled, and no second definition is loaded.
TEST_F(AutoPackage, ACopyIsPackagedIntoTheDefinitionTheSchematicHolds) {
  const std::string library = WriteLibrary({{"DUAL", DualInverterPins()}});
  Tower* original = Pasted(library + "\\DUAL\aU5\tB\a");
  ASSERT_EQ(AutoPackagePage(page_), 1);
  ASSERT_EQ(CountOf(schematic_, Type_PackageDefinition), 1);
  Tower* definition = OpenChildTower(schematic_, Type_PackageDefinition);
  const std::size_t slash = library.rfind('\\');
  // Rewrites the stored path so that it differs as text but names the same file: "dir\parts.p3l"
  // becomes "dir\.\parts.p3l". A plain string comparison would miss the match and load the
  // definition a second time.
  SetDocumentItemPath(definition, (library.substr(0, slash) + "\\.\\" + library.substr(slash + 1)).c_str(),
                      "\\DUAL?package\\data");
  Tower* second = NewPage(schematic_);
  ASSERT_EQ(CopyPageContents(second, page_), 1);
  Tower* copy = OpenChildTower(second, Type_PlacedSchematicSymbol);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(AutoPackagePage(second), 1);
  EXPECT_NE(PackagedInto(copy), "");
  EXPECT_EQ(CountOf(schematic_, Type_PackageDefinition), 1) << "the copy used the definition held";
  Tower* instance = FindSymbolPackageInstance(copy, schematic_);
  Tower* used = instance ? GetPackageDefinition(instance) : nullptr;
  // Compares entities because a second definition loaded from the same library would have the same
  // name and pins.
  EXPECT_TRUE(used && TowerEntity(used) == TowerEntity(definition));
  for (Tower** t : {&original, &definition, &second, &copy, &instance, &used}) ReleaseTower(t);
}

// ---- Package All --------------------------------------------------------------------

class PackageAll : public PackagingFixture {
 protected:
  // Returns the symbol it was given so that it can wrap a Place call. The handle of the new
  // attribute is released at once; the attribute itself stays on the symbol.
  Tower* WithDefault(Tower* symbol, const std::string& value) {
    Tower* a = SetUserAttribute(symbol, kDefaultPackageAttribute, value.c_str());
    ReleaseTower(&a);
    return symbol;
  }
};

// Works across pages: two of the three symbols are on the second page but share instances with the
// first. Each symbol's pins name gate A, yet two symbols fit into one DUAL, so a gate name in the
// symbol groups its pins and does not tie it to the package gate of that name.
TEST_F(PackageAll, SymbolsOnEveryPageFillTheFirstInstanceThatTakesThem) {
  const std::string library = WriteLibrary({{"DUAL", DualInverterPins()}});
  Tower* page2 = NewPage(schematic_);
  Tower* definition = AddDefinition({{"IN", "A"}, {"OUT", "A"}});
  Tower* first = WithDefault(Place(definition), library + "\\DUAL");
  Tower* second = WithDefault(Place(definition, page2), library + "\\DUAL");
  Tower* third = WithDefault(Place(definition, page2), library + "\\DUAL");
  Tower* plain = Place(definition);
  EXPECT_EQ(PackageSymbolsFromAttribute(schematic_, kDefaultPackageAttribute), 1);
  EXPECT_EQ(CountOf(schematic_, Type_PackageDefinition), 1);
  EXPECT_EQ(CountOf(schematic_, Type_PackageInstance), 2) << "two gates a package: three symbols take two";
  int inU1 = 0;
  for (const Tower* s : {first, second, third}) {
    EXPECT_TRUE(IsSymbolPackaged(s));
    // Adds 1 for each symbol found in U1. Three symbols in packages of two gates make 2 + 1, and
    // which symbol ends up alone is left open.
    inU1 += PackagedInto(s) == "U1";
  }
  EXPECT_EQ(inU1, 2);
  EXPECT_FALSE(IsSymbolPackaged(plain));
  for (Tower** t : {&page2, &definition, &first, &second, &third, &plain}) ReleaseTower(t);
}

// A package that loads but does not fit, a name the library lacks, and a text that is no path each
// leave their symbol as it was. The call still returns 1, so its result must not be read as a
// count of symbols packaged.
TEST_F(PackageAll, AMisfitOrAMissingPackageChangesNothing) {
  const std::string library = WriteLibrary({{"RES", {{"P", nullptr, "1"}, {"Q", nullptr, "2"}}}});
  Tower* misfit = WithDefault(PlaceInverter(), library + "\\RES");
  Tower* missing = WithDefault(PlaceInverter(), library + "\\NOPE");
  Tower* nowhere = WithDefault(PlaceInverter(), "not a path");
  EXPECT_EQ(PackageSymbolsFromAttribute(schematic_, kDefaultPackageAttribute), 1);
  for (const Tower* s : {misfit, missing, nowhere}) EXPECT_FALSE(IsSymbolPackaged(s));
  EXPECT_EQ(CountOf(schematic_, Type_PackageDefinition), 0) << "the misfit was deleted again";
  EXPECT_EQ(CountOf(schematic_, Type_PackageInstance), 0);
  for (Tower** t : {&misfit, &missing, &nowhere}) ReleaseTower(t);
}

// Each symbol left unpackaged is named, page by page, with why: the
// designer learns what the command needs instead of seeing nothing happen.
TEST_F(PackageAll, EachSymbolLeftIsNamedWithWhy) {
  const std::string library = WriteLibrary({{"RES", {{"P", nullptr, "1"}, {"Q", nullptr, "2"}}}});
  Tower* page2 = NewPage(schematic_);
  Tower* inverter = AddDefinition({{"IN", "A"}, {"OUT", "A"}});
  // The size 4 covers the three letters of "INV" and the terminating zero. This is the name that
  // the messages quote.
  Tower* name = InsertEntity(inverter, 4, Type_FileName, "INV");
  ReleaseTower(&name);
  struct Case {
    const char* value;  // null: no attribute
    const Tower* page;
    // Each outcome occurs once in the table, which lets the check below find a miss by its outcome
    // alone, whatever order the list has within a page.
    PackageAllOutcome why;
    std::string text;
  };
  const std::string shown = pl3::DisplayPath(library);
  const Case cases[] = {
      {nullptr, page2, PackageAllOutcome::NoAttribute,
       "\"INV\" on page 2 was not packaged: it has no DEFAULT_PACKAGE attribute."},
      {"not a path", page_, PackageAllOutcome::NoLibraryFile,
       "\"INV\" on page 1 was not packaged: its DEFAULT_PACKAGE \"not a path\" names no library file."},
      {"\\NOPE", page_, PackageAllOutcome::NoPackage,
       "\"INV\" on page 1 was not packaged: the library \"" + shown + "\" has no package \"NOPE\"."},
      {"\\RES", page_, PackageAllOutcome::DoesNotFit,
       "\"INV\" on page 1 was not packaged: the package \"RES\" of \"" + shown + "\" does not fit it."},
  };
  std::vector<Tower*> symbols;
  for (const Case& c : cases) {
    Tower* symbol = Place(inverter, c.page);
    // A value that starts with a backslash is a package name and gets the library path in front;
    // "not a path" is used as it stands. A null value leaves the symbol without the attribute.
    if (c.value) WithDefault(symbol, c.value[0] == '\\' ? library + c.value : std::string(c.value));
    symbols.push_back(symbol);
  }
  // Counts the symbols that Package All would consider, including the one without an attribute,
  // and so matches the number of misses when none can be packaged.
  EXPECT_EQ(CountPackageableSymbols(schematic_), 4);
  std::vector<PackageAllMiss> left;
  EXPECT_EQ(PackageSymbolsFromAttribute(schematic_, kDefaultPackageAttribute, &left), 1);
  ASSERT_EQ(left.size(), 4u);
  // The symbol on page 2 is placed first, so finding it last shows that the list follows the pages
  // and not the order of placement.
  EXPECT_EQ(left.back().page, 2u) << "page by page";
  for (const Case& c : cases) {
    const auto found = std::find_if(left.begin(), left.end(), [&](const PackageAllMiss& m) { return m.why == c.why; });
    ASSERT_NE(found, left.end()) << c.text;
    EXPECT_EQ(PackageAllMissText(*found, kDefaultPackageAttribute), c.text);
  }
  // Iterates by reference because ReleaseTower takes the address of the handle, and so works on
  // the vector's own element instead of a copy.
  for (Tower*& s : symbols) {
    EXPECT_FALSE(IsSymbolPackaged(s));
    ReleaseTower(&s);
  }
  for (Tower** t : {&page2, &inverter}) ReleaseTower(t);
}

// The attribute a designer adds by F7 is found in whatever case its name was
// typed, and its library named as the host writes paths ("/" between the
// folders, the file and the package).
TEST_F(PackageAll, TheAttributeIsFoundInAnyCaseWithAHostPath) {
  const std::string library = WriteLibrary({{"DUAL", DualInverterPins()}});
  Tower* symbol = PlaceInverter();
  // Both departures are tried at once: the name in mixed case, and the path in its display form
  // with "/" before the package name. The path must be turned back into the real file before the
  // library can be opened.
  Tower* a = SetUserAttribute(symbol, "Default_package", (pl3::DisplayPath(library) + "/DUAL").c_str());
  ReleaseTower(&a);
  std::vector<PackageAllMiss> left;
  EXPECT_EQ(PackageSymbolsFromAttribute(schematic_, kDefaultPackageAttribute, &left), 1);
  EXPECT_TRUE(left.empty());
  EXPECT_EQ(PackagedInto(symbol), "U1");
  ReleaseTower(&symbol);
}

// The command says what it did when it did nothing: a box naming the
// symbols left and what the attribute must hold, or that every symbol is
// packaged already; a run that packaged some shows no box.
TEST_F(PackageAll, ACommandThatPackagesNothingSaysWhy) {
  const std::string library = WriteLibrary({{"DUAL", DualInverterPins()}});
  // Collects the texts of the "Package All" boxes and then clears the records, so each call
  // reports just the boxes shown since the previous call. Boxes with other captions are dropped,
  // and so cleared unseen.
  const auto boxes = [] {
    std::vector<std::string> out;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      if (r.kind == pl3::ResponderKind::MessageBox && r.caption == "Package All") out.push_back(r.caption + ": " + r.text);
    pl3::ClearResponderRecords();
    return out;
  };
  Tower* bare = PlaceInverter();
  EXPECT_EQ(RunPackageAllCommand(2404, nullptr), 1);
  std::vector<std::string> shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Package All: No symbol was packaged."), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("on page 1 was not packaged: it has no DEFAULT_PACKAGE attribute."), std::string::npos)
      << shown[0];
  EXPECT_NE(shown[0].find("names a library package: the library file, then the package's name"), std::string::npos)
      << shown[0];

  // The bare symbol still has no attribute in this second run. It is missed again, but because the
  // named one is packaged no box appears.
  Tower* named = WithDefault(PlaceInverter(), library + "\\DUAL");
  EXPECT_EQ(RunPackageAllCommand(2404, nullptr), 1);
  EXPECT_TRUE(boxes().empty()) << "one was packaged: the other is left to the log";
  EXPECT_TRUE(IsSymbolPackaged(named));

  // Giving the bare symbol its attribute lets the third run package the last one left. The fourth
  // run then has nothing to do, which gets a different message from a run in which symbols were
  // missed.
  WithDefault(bare, library + "\\DUAL");
  EXPECT_EQ(RunPackageAllCommand(2404, nullptr), 1);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(RunPackageAllCommand(2404, nullptr), 1);
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "Package All: Every symbol is packaged already: there is nothing for Package All to do."}));
  for (Tower** t : {&bare, &named}) ReleaseTower(t);
}

TEST_F(PackageAll, APackageTheSchematicHadStaysWhenItDoesNotFit) {
  const std::string library = WriteLibrary({{"RES", {{"P", nullptr, "1"}, {"Q", nullptr, "2"}}}});
  // Loaded once already for another symbol: found again, not deleted.
  const std::string item = PackageItemPath("\\RES");
  // Loads the definition ahead of the command, under the same library and item path that the
  // attribute leads to, so the command finds it instead of loading it.
  Tower* loaded = FilingSystem_OpenAndLoad(library.c_str(), item.c_str(), schematic_);
  ASSERT_NE(loaded, nullptr);
  Tower* r1 = Instance(loaded, "R1");
  Tower* misfit = WithDefault(PlaceInverter(), library + "\\RES");
  EXPECT_EQ(PackageSymbolsFromAttribute(schematic_, kDefaultPackageAttribute), 1);
  // The counterpart of the misfit that is deleted again: the command removes a definition it
  // loaded itself, but one that was there before has to stay, since instances such as R1 may stand
  // on it.
  EXPECT_EQ(CountOf(schematic_, Type_PackageDefinition), 1);
  EXPECT_FALSE(IsSymbolPackaged(misfit));
  for (Tower** t : {&loaded, &r1, &misfit}) ReleaseTower(t);
}

TEST_F(PackageAll, TheCommandRunsOnTheActiveSchematicOnly) {
  const std::string library = WriteLibrary({{"DUAL", DualInverterPins()}});
  Tower* symbol = WithDefault(PlaceInverter(), library + "\\DUAL");
  w_.editorKind = kEditorPcb;
  // The beep counter runs on across calls, so the check is made against its value just before the
  // command.
  const int beeps = pl3::BeepCount();
  EXPECT_EQ(RunPackageAllCommand(2404, nullptr), 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_FALSE(IsSymbolPackaged(symbol));
  // Nothing but the editor kind changes between the two runs, so the success here shows that it
  // alone caused the refusal and that the refused run left the symbol ready to be packaged.
  w_.editorKind = kEditorSchematic;
  EXPECT_EQ(RunPackageAllCommand(2404, nullptr), 1);
  EXPECT_EQ(PackagedInto(symbol), "U1");
  ReleaseTower(&symbol);
}

// A leading backslash is added when it is missing and not doubled when it is there, folders inside
// the library are kept, and "?package" is appended as the item's type. Null is treated like an
// empty name and gives "\?package".
TEST(PackageItemPaths, TheNameBelowTheLibraryBecomesAPackageItem) {
  EXPECT_EQ(PackageItemPath("\\7400"), "\\7400?package");
  EXPECT_EQ(PackageItemPath("Logic\\7400"), "\\Logic\\7400?package");
  EXPECT_EQ(PackageItemPath(nullptr), "\\?package");
}

}  // namespace
