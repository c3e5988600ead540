/*
 * Exercises the records under a Schematic against a real store: page numbering and reuse, lookup
 * by reference, copying pin numbers from definitions to placed pins, pruning package definitions,
 * and attributes with their locators. The fixture makes one Schematic with its page counter at 1
 * and puts it behind the active window's data, where the reference lookup starts. Each test builds
 * its records through the insert helpers, runs one operation, then reads the store back by payload
 * or by node reference. Towers are cursors that must be released apart from the entities they
 * stand on, so releasing one leaves its record in the store.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "../store/tower_test_support.h"
#include "schematic_test_support.h"
#include "edit/window_data.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "schematic/schematic_attributes.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

using schematictest::Ref;
using schematictest::Take;


// The returned tower stands on the new record and the caller must release it; PutWord is the form
// for callers that need only the stored word.
Tower* InsertWord(const Tower* parent, std::uint16_t code, std::uint32_t word) {
  return InsertEntity(parent, sizeof word, code, &word);
}
void PutWord(const Tower* parent, std::uint16_t code, std::uint32_t word) {
  Tower* t = InsertWord(parent, code, word);
  ReleaseTower(&t);
}

// SchematicStateFlags and ActiveWindowData are globals that outlive a test, so TearDown puts both
// back; a reuse flag left set would make NewPage in the next test insert nothing.
class SchematicRecords : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    pl3::ClearResponderRecords();
    schematic_ = towertest::NewTopLevelEntity(Type_Schematic);
    // NewPage takes its number from this counter and then raises it, so the first page made in a
    // test is page 1 and the counter then reads 2.
    PutWord(schematic_, Type_PageNumber, 1);
    w_.design = schematic_;
    ActiveWindowData = &w_;
  }
  void TearDown() override {
    ActiveWindowData = nullptr;
    SchematicStateFlags = 0;
    // The entity goes first, because the tower is what names it; once the tower is released
    // nothing here could reach the record.
    DeleteEntity(schematic_);
    ReleaseTower(&schematic_);
    pl3::ClearResponderRecords();
  }
  // A definition (25) with one pin (26) whose Xref is `xref`; *pin receives the pin's reference.
  Tower* Definition(std::uint32_t xref, std::uint32_t* pin) {
    // The caller owns the returned definition tower. The pin is handed back as a node reference,
    // which stays usable after its own tower is released.
    Tower* definition = InsertEmptyEntity(schematic_, Type_SchematicSymbolDefinition);
    Tower* p = InsertEmptyEntity(definition, Type_SymbolPin);
    PutWord(p, Type_Xref, xref);
    *pin = Ref(p);
    ReleaseTower(&p);
    return definition;
  }
  // A placed symbol on the page naming the definition, with one placed pin linked to `pin`.
  Tower* Placed(const Tower* page, const Tower* definition, std::uint32_t pin) {
    Tower* symbol = InsertEmptyEntity(page, Type_PlacedSchematicSymbol);
    const SchematicSymbolRecord record{0, Ref(definition), 0};
    Tower* r = InsertEntity(symbol, sizeof record, Type_SchematicSymbol, &record);
    ReleaseTower(&r);
    Tower* placedPin = InsertEmptyEntity(symbol, Type_PlacedSymbolPin);
    // The first word names the definition pin and the second, at offset 4, is the number that
    // PinXref reads. It starts at 0, so a copied 42 stands out from a link left alone.
    const PlacedPinLinkRecord link{pin, 0};
    Tower* l = InsertEntity(placedPin, sizeof link, Type_PlacedPinLink, &link);
    ReleaseTower(&l);
    ReleaseTower(&placedPin);
    return symbol;
  }
  // Gives 0xFFFFFFFF when the pin has no link of at least 8 bytes, which keeps a lost record apart
  // from an untouched 0. Only the symbol's first pin is read, enough for symbols built with one
  // pin.
  static std::uint32_t PinXref(const Tower* symbol) {
    Tower* pin = GetChildTower(symbol, Type_PlacedSymbolPin);
    // GetChildTower only sets up the search; this step puts the tower on the pin before its
    // children are read.
    FindNextEntity(pin);
    const std::uint8_t* link = ChildPayloadOfAtLeast(pin, Type_PlacedPinLink, 8);
    const std::uint32_t xref = link ? ReadU32(link, 4) : 0xFFFFFFFF;
    ReleaseTower(&pin);
    return xref;
  }
  Tower* schematic_ = nullptr;
  CurrentWindowData w_{};
};

TEST_F(SchematicRecords, NewPageNumbersFromTheCounterAndFindPageFindsThem) {
  for (std::uint32_t expected = 1; expected <= 3; ++expected) {
    Tower* page = NewPage(schematic_);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TowerEntity(page)->typeCode, Type_Page);
    EXPECT_EQ(GetPageNumber(page), expected);
    EXPECT_EQ(GetPageCounter(schematic_), expected + 1) << "the counter is one past the last page";
    ReleaseTower(&page);
  }
  struct Case {
    std::uint32_t number;
    bool found;
  };
  // Both ends are probed: 0 lies below the first page, and 4 is the counter's value after three
  // pages, a number that no page has yet.
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, true}, Case{4, false}}) {
    Tower* page = FindPage(schematic_, c.number);
    EXPECT_EQ(page != nullptr, c.found) << c.number;
    if (page) {
      EXPECT_EQ(GetPageNumber(page), c.number);
    }
    ReleaseTower(&page);
  }
}

TEST_F(SchematicRecords, NewPageHandsBackTheLastPageWhenAskedToReuse) {
  SchematicStateFlags = kSchematicReuseLastPage;
  EXPECT_EQ(NewPage(schematic_), nullptr) << "no page to reuse";
  EXPECT_EQ(GetPageCounter(schematic_), 1u);
  SchematicStateFlags = 0;
  Tower* first = NewPage(schematic_);
  Tower* second = NewPage(schematic_);
  // With the flag set NewPage gives back the page made last and leaves the counter at 3, where a
  // real third page would have raised it to 4.
  SchematicStateFlags = kSchematicReuseLastPage;
  Tower* again = NewPage(schematic_);
  ASSERT_NE(again, nullptr);
  // Two towers can stand on one entity, so the references are compared and not the tower pointers.
  EXPECT_EQ(Ref(again), Ref(second));
  EXPECT_EQ(GetPageCounter(schematic_), 3u) << "nothing inserted";
  Tower* pages = GetChildTower(schematic_, Type_Page);
  int count = 0;
  while (FindNextEntity(pages)) ++count;
  EXPECT_EQ(count, 2);
  for (Tower** t : {&first, &second, &again, &pages}) ReleaseTower(t);
}

TEST_F(SchematicRecords, FindSchematicRecordFollowsAReferenceUnderTheSchematic) {
  Tower* page = NewPage(schematic_);
  w_.design = page;  // the window shows a page; its Schematic is above it
  std::uint32_t pin = 0;
  Tower* definition = Definition(5, &pin);
  Tower* found = FindSchematicRecord(Ref(definition));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(Ref(found), Ref(definition));
  ReleaseTower(&found);
  // The lookup takes direct children of the Schematic only. Neither this miss nor reference 0 is
  // reported, as the empty responder list below confirms.
  EXPECT_EQ(FindSchematicRecord(pin), nullptr) << "a pin lies below a definition, not under the Schematic";
  EXPECT_EQ(FindSchematicRecord(0), nullptr);
  EXPECT_TRUE(pl3::ResponderRecords().empty());

  // Under a board there is no Schematic to search from, and that case alone is reported. The list
  // was empty just before, so the count of 1 belongs to this call.
  Tower* board = towertest::NewTopLevelEntity(Type_PCB);
  w_.design = board;
  EXPECT_EQ(FindSchematicRecord(Ref(definition)), nullptr);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Unable to find schematic tower");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
  DeleteEntity(board);
  for (Tower** t : {&board, &definition, &page}) ReleaseTower(t);
}

TEST_F(SchematicRecords, RefreshPlacedPinXrefsCopiesTheDefinitionPinsNumbers) {
  std::uint32_t pin = 0;
  Tower* definition = Definition(42, &pin);
  Tower* page1 = NewPage(schematic_);
  Tower* page2 = NewPage(schematic_);
  Tower* a = Placed(page1, definition, pin);
  Tower* b = Placed(page2, definition, pin);
  Tower* stray = Placed(page2, definition, 0x7FFF0);  // names no definition pin
  // A symbol whose 32 record is short (payloads come in 16-byte steps: an
  // empty one) names no definition at all.
  Tower* shortSymbol = InsertEmptyEntity(page2, Type_PlacedSchematicSymbol);
  Tower* r = InsertEmptyEntity(shortSymbol, Type_SchematicSymbol);
  Tower* p = InsertEmptyEntity(shortSymbol, Type_PlacedSymbolPin);
  // The link names a real definition pin, so only the symbol's lack of a definition can stop the
  // copy. The 3 differs from both 0 and 42, which tells a skipped pin from one that was cleared or
  // filled.
  const PlacedPinLinkRecord link{pin, 3};
  Tower* l = InsertEntity(p, sizeof link, Type_PlacedPinLink, &link);

  RefreshPlacedPinXrefs(schematic_);
  EXPECT_EQ(PinXref(a), 42u);
  EXPECT_EQ(PinXref(b), 42u);
  EXPECT_EQ(PinXref(stray), 0u) << "left as it was";
  EXPECT_EQ(PinXref(shortSymbol), 3u) << "left as it was";
  for (Tower** t : {&definition, &page1, &page2, &a, &b, &stray, &shortSymbol, &r, &p, &l}) ReleaseTower(t);
}

TEST_F(SchematicRecords, RemoveUnusedPackageDefinitionsKeepsTheNamedOnes) {
  Tower* used = InsertEmptyEntity(schematic_, Type_PackageDefinition);
  Tower* unused1 = InsertEmptyEntity(schematic_, Type_PackageDefinition);
  Tower* unused2 = InsertEmptyEntity(schematic_, Type_PackageDefinition);
  // The reference is taken while the tower is held. The towers are released before the removal
  // runs, so none is left standing on a definition that it deletes, and the check compares plain
  // numbers.
  const std::uint32_t keptRef = Ref(used);
  for (int i = 0; i < 2; ++i) {  // two instances of one package
    Tower* instance = InsertEmptyEntity(schematic_, Type_PackageInstance);
    PutWord(instance, Type_PackageDefinitionRef, keptRef);
    ReleaseTower(&instance);
  }
  Tower* orphan = InsertEmptyEntity(schematic_, Type_PackageInstance);  // names nothing
  ReleaseTower(&orphan);
  for (Tower** t : {&used, &unused1, &unused2}) ReleaseTower(t);

  RemoveUnusedPackageDefinitions(schematic_);
  Tower* left = GetChildTower(schematic_, Type_PackageDefinition);
  std::set<std::uint32_t> refs;
  while (FindNextEntity(left)) refs.insert(Ref(left));
  ReleaseTower(&left);
  EXPECT_EQ(refs, std::set<std::uint32_t>{keptRef});
}

// ---- Attributes ------------------------------------------------------------------

std::uint32_t AttributeId(const Tower* a) { return ReadU32(TowerPayload(a), 12); }

// Only the kind and the id are set and the rest of the payload stays zero; these two are what tie
// a locator to an attribute of the same owner.
Tower* Locator(const Tower* owner, std::uint16_t kind, std::uint32_t id) {
  LocatorPayload record{};
  record.kind = kind;
  record.attributeId = id;
  return InsertEntity(owner, sizeof record, Type_AttributeLocator, &record);
}

TEST_F(SchematicRecords, RenumberedCopyOfAPageSharesNoIdsAndItsLocatorsFollow) {
  // Two pages holding the same symbol with the same attribute ids, as after a page copy.
  Tower* pages[2] = {NewPage(schematic_), NewPage(schematic_)};
  for (Tower* page : pages) {
    Tower* symbol = InsertEmptyEntity(page, Type_PlacedSchematicSymbol);
    Tower* designator = InsertAttributeWithId(symbol, LocatorKind_Designator, "U1", 0, 7);
    Tower* value = InsertAttributeWithId(symbol, LocatorKind_Value, "10k", 0, 8);
    Tower* plain = InsertAttribute(symbol, LocatorKind_PinName, "A", 0);  // no id: stays 0
    Tower* l1 = Locator(symbol, LocatorKind_Designator, 7);
    Tower* l2 = Locator(symbol, LocatorKind_Value, 8);
    Tower* title = InsertAttributeWithId(page, LocatorKind_User, "T", 0, 9);
    Tower* l3 = Locator(page, LocatorKind_User, 9);
    for (Tower** t : {&symbol, &designator, &value, &plain, &l1, &l2, &title, &l3}) ReleaseTower(t);
  }
  // The counter holds the highest id in use, here 9, so the next ids given out are 10, 11 and 12.
  PutWord(schematic_, Type_AttributeIdHWM, 9);

  RenumberAttributeIds(pages[1]);

  std::multiset<std::uint32_t> ids;
  int checkedLocators = 0;
  // Counts what one owner holds, and is run for the pages and again for their symbols because a
  // locator is resolved among its own owner's attributes. A failed ASSERT in here leaves the
  // lambda only, not the test.
  auto collect = [&](const Tower* owner) {
    Tower* a = GetChildTower(owner, Type_Attribute);
    while (FindNextEntity(a)) {
      // Attributes without an id hold 0 on both pages, so counting them would look like a shared
      // id.
      if (AttributeId(a)) ids.insert(AttributeId(a));
    }
    ReleaseTower(&a);
    Tower* l = GetChildTower(owner, Type_AttributeLocator);
    while (FindNextEntity(l)) {
      Tower* shown = FindLocatorAttribute(l);
      ASSERT_NE(shown, nullptr) << "every locator finds an attribute of its own owner";
      EXPECT_EQ(ReadU32(TowerPayload(shown), 0), GetLocatorKind(l));
      ReleaseTower(&shown);
      ++checkedLocators;
    }
    ReleaseTower(&l);
  };
  for (Tower* page : pages) {
    collect(page);
    Tower* s = GetChildTower(page, Type_PlacedSchematicSymbol);
    while (FindNextEntity(s)) collect(s);
    ReleaseTower(&s);
  }
  // Each page gives two ids on its symbol and one of its own, 3 + 3 = 6. The first page keeps 7, 8
  // and 9 and the second takes three new ones; which attribute gets which is left open.
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_EQ(std::set<std::uint32_t>(ids.begin(), ids.end()).size(), ids.size()) << "no id is shared";
  EXPECT_EQ(ids.count(10) + ids.count(11) + ids.count(12), 3u) << "fresh ids from the counter";
  EXPECT_EQ(checkedLocators, 6);
  for (Tower*& page : pages) ReleaseTower(&page);
}

TEST_F(SchematicRecords, UserAttributeTextLooksUpTheExactNameWithAValue) {
  Tower* item = InsertEmptyEntity(schematic_, Type_PlacedSchematicSymbol);
  std::uint32_t length = 0;
  char* joined = JoinNameValuePair("REV", "B", &length);
  // Three letters of name, one of value and three bytes more make 7. The six bytes compared next
  // are both strings with their terminators.
  EXPECT_EQ(length, 3u + 1u + 3u);
  EXPECT_EQ(std::memcmp(joined, "REV\0B\0", 6), 0);
  // REV = B first, then an empty REV: the newer, empty one is met first.
  const AttributePayload record{LocatorKind_User, 0, 0, 0};
  // Newer attributes are met first in a search, so the insertion order decides that the lookup has
  // to step over the empty REV to reach B.
  for (const char* value : {"B", ""}) {
    char* text = JoinNameValuePair("REV", value, &length);
    Tower* a = InsertEntity(item, sizeof record, Type_Attribute, &record);
    Tower* v = InsertEntity(a, length, Type_AttributeValue, text);
    std::free(text);
    ReleaseTower(&v);
    ReleaseTower(&a);
  }
  std::free(joined);
  ASSERT_EQ(std::string(GetAttributeValue(item, LocatorKind_User)), "REV") << "the empty one is newest";

  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"REV", "B"},           // the empty REV is passed over
      {"Rev", "??Rev??"},     // names compare exactly
      {"DATE", "??DATE??"},   // missing
      {"", "????"},           // an empty name
      {nullptr, "??User??"},  // no name
  };
  // Take frees the heap text that the lookup returns. A name that finds no value comes back
  // between question marks, and a null name reads as User.
  for (const Case& c : cases) EXPECT_EQ(Take(GetUserAttributeText(item, c.name)), c.expected) << (c.name ? c.name : "null");
  EXPECT_EQ(HasUserAttributeValue(item, "REV"), 1);
  EXPECT_EQ(HasUserAttributeValue(item, "rev"), 0);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  ReleaseTower(&item);
}

TEST_F(SchematicRecords, UserAttributeWithoutItsTextIsReportedAndDeleted) {
  Tower* item = InsertEmptyEntity(schematic_, Type_PlacedSchematicSymbol);
  const AttributePayload record{LocatorKind_User, 0, 0, 0};
  // An attribute record with no value child under it. The valid MPN attribute is inserted
  // afterwards, so the two stand side by side on one item.
  Tower* broken = InsertEntity(item, sizeof record, Type_Attribute, &record);
  ReleaseTower(&broken);
  Tower* good = SetUserAttribute(item, "MPN", "BC547");
  ReleaseTower(&good);

  EXPECT_EQ(Take(GetUserAttributeText(item, "MPN")), "BC547");
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "User attribute without data");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
  Tower* attributes = GetChildTower(item, Type_Attribute);
  int left = 0;
  while (FindNextEntity(attributes)) ++left;
  ReleaseTower(&attributes);
  EXPECT_EQ(left, 1) << "the broken attribute is gone";
  EXPECT_EQ(Take(GetUserAttributeText(item, "MPN")), "BC547");
  // Deleting the broken record is what keeps the message from coming back: the second lookup finds
  // one attribute, and the count stays at 1.
  EXPECT_EQ(pl3::ResponderRecords().size(), 1u) << "reported once";
  ReleaseTower(&item);
}

TEST_F(SchematicRecords, AttributesOfAKindAreFoundTestedAndDeleted) {
  Tower* item = InsertEmptyEntity(schematic_, Type_PlacedSchematicSymbol);
  for (const char* pin : {"1", "2"}) {
    Tower* a = InsertAttribute(item, LocatorKind_PinNumber, pin, 0);
    ReleaseTower(&a);
  }
  // The designator has id 4, so the locator with id 5 agrees in kind alone and must find nothing,
  // while the one with id 4 finds it.
  Tower* d = InsertAttributeWithId(item, LocatorKind_Designator, "U1", 1, 4);
  Tower* wrongId = Locator(item, LocatorKind_Designator, 5);
  ReleaseTower(&d);
  EXPECT_EQ(HasAttributeOfKind(item, LocatorKind_PinNumber), 1);
  EXPECT_EQ(FindOwnerAttributeOfKindAndId(wrongId, LocatorKind_Designator), nullptr) << "the id must match too";
  Tower* rightId = Locator(item, LocatorKind_Designator, 4);
  Tower* found = FindOwnerAttributeOfKindAndId(rightId, LocatorKind_Designator);
  EXPECT_NE(found, nullptr);
  ReleaseTower(&found);
  LocatorPayload* located = FindLocatorOfKind(item, LocatorKind_Designator);
  ASSERT_NE(located, nullptr);
  EXPECT_EQ(GetRecordLocatorKind(located), LocatorKind_Designator);
  EXPECT_EQ(FindLocatorOfKind(item, LocatorKind_Value), nullptr);

  // The result says whether something was deleted, not how many: two pin numbers go and it is 1,
  // and a second call with none left gives 0.
  EXPECT_EQ(DeleteAttributesOfKind(item, LocatorKind_PinNumber), 1);
  EXPECT_EQ(HasAttributeOfKind(item, LocatorKind_PinNumber), 0) << "both went";
  EXPECT_EQ(DeleteAttributesOfKind(item, LocatorKind_PinNumber), 0);
  EXPECT_STREQ(GetAttributeValue(item, LocatorKind_Designator), "U1");
  for (Tower** t : {&item, &wrongId, &rightId}) ReleaseTower(t);
}

}  // namespace
