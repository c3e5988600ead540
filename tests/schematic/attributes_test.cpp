/*
 * Checks attribute storage and lookup, and the services around it, against a small schematic built
 * afresh for every test. Raw payloads are written by hand where a test needs damaged, short or
 * unterminated records. Functions without an item parameter find the design through the global
 * ActiveWindowData, which the fixture points at its own window record. The dialog tests install a
 * hook that types and clicks, then call the function that opens the dialog and compare the
 * caller's buffer afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../store/tower_test_support.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/payload_access.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "schematic/connection_points.h"
#include "schematic/current_size.h"
#include "store/tower.h"

namespace {

// Takes ownership of a malloc'd string and frees it. Null becomes "(null)", so a missing text
// cannot pass for an empty one.
std::string Take(char* text) {
  std::string out = text ? text : "(null)";
  std::free(text);
  return out;
}

class Attributes : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    schematic_ = towertest::NewTopLevelEntity(Type_Schematic);
    // The window record must name the design before it is made active, since lookups such as
    // FindDesignAttributeById start from it.
    w_.design = schematic_;
    ActiveWindowData = &w_;
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    // Cleared before the schematic is deleted, so the global does not go on pointing at a window
    // whose design is gone.
    ActiveWindowData = nullptr;
    // DeleteEntity needs the handle, so ReleaseTower comes second.
    DeleteEntity(schematic_);
    ReleaseTower(&schematic_);
  }
  Tower* schematic_ = nullptr;
  CurrentWindowData w_{};
};

TEST_F(Attributes, InsertFindAndReadValues) {
  Tower* a = InsertAttributeWithId(schematic_, 3, "CLK", 0, 12);
  ASSERT_NE(a, nullptr);
  const std::uint8_t* p = TowerPayload(a);
  // The payload has the kind at byte 0, the fourth argument at byte 8 and the id at byte 12.
  EXPECT_EQ(ReadU32(p, 0), 3u);
  EXPECT_EQ(ReadU32(p, 8), 0u);
  EXPECT_EQ(ReadU32(p, 12), 12u);
  ReleaseTower(&a);
  a = InsertAttributeWithId(schematic_, 6, "U1", 0, 13);
  ReleaseTower(&a);

  Tower* found = FindAttributeById(schematic_, 13);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(ReadU32(TowerPayload(found), 0), 6u);
  ReleaseTower(&found);
  EXPECT_EQ(FindAttributeById(schematic_, 14), nullptr);
  // No item is passed: the search starts at the active window's design, here the same schematic.
  found = FindDesignAttributeById(12);
  ASSERT_NE(found, nullptr);
  ReleaseTower(&found);
  EXPECT_STREQ(GetAttributeValue(schematic_, 6), "U1");
  EXPECT_STREQ(GetAttributeValue(schematic_, 3), "CLK");
  // A kind that is not present gives null, not an empty text.
  EXPECT_EQ(GetAttributeValue(schematic_, 4), nullptr);
}

TEST_F(Attributes, UnterminatedValueIsNotHandedOut) {
  const AttributePayload record{6, 0, 0, 1};
  Tower* a = InsertEntity(schematic_, sizeof record, Type_Attribute, &record);
  // Payloads are kept in 16-byte steps: sixteen letters leave no room for a NUL.
  Tower* v = InsertEntity(a, 16, Type_AttributeValue, "ABCDEFGHIJKLMNOP");
  ReleaseTower(&v);
  ReleaseTower(&a);
  // Returning the pointer would let a caller read on past the payload, so a value without a NUL
  // counts as absent.
  EXPECT_EQ(GetAttributeValue(schematic_, 6), nullptr);
  // A short attribute record (a damaged file) is not an attribute of any kind.
  const std::uint32_t shortRecord[2] = {4, 0};
  a = InsertEntity(schematic_, sizeof shortRecord, Type_Attribute, shortRecord);
  ReleaseTower(&a);
  EXPECT_EQ(GetAttributeValue(schematic_, 4), nullptr);
}

TEST_F(Attributes, LocatorAttributeIsLookedUpOnItsOwner) {
  Tower* symbol = InsertEmptyEntity(schematic_, Type_SchematicSymbol);
  Tower* mine = InsertAttributeWithId(symbol, 3, "A", 0, 7);
  Tower* other = InsertAttributeWithId(schematic_, 3, "B", 0, 7);  // same id, another item
  // The lookup reads two fields of the locator: the attribute's kind as 16 bits at byte 48 and its
  // id as 32 bits at byte 56.
  std::uint8_t locator[96] = {};
  WriteU16(locator, 48, 3);
  WriteU32(locator, 56, 7);
  Tower* l = InsertEntity(symbol, sizeof locator, Type_AttributeLocator, locator);
  Tower* found = FindLocatorAttribute(l);
  ASSERT_NE(found, nullptr);
  // The found handle is a different one from mine, so the entities behind them are compared. The
  // decoy on the schematic has the same kind and id, and only the search on the locator's owner
  // tells them apart.
  EXPECT_EQ(TowerEntity(found), TowerEntity(mine));
  ReleaseTower(&found);
  found = FindOwnerAttributeOfKind(l, 3);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(TowerEntity(found), TowerEntity(mine));
  ReleaseTower(&found);
  EXPECT_EQ(FindOwnerAttributeOfKind(l, 6), nullptr);
  for (Tower** t : {&symbol, &mine, &other, &l}) ReleaseTower(t);
}

TEST_F(Attributes, AttributeIdsCountUpUnderTheSchematicOfAPage) {
  // The first id is 1. An id of 0 is what comes back when there is no active window, as the last
  // check shows.
  EXPECT_EQ(NewAttributeId(), 1u);
  EXPECT_EQ(NewAttributeId(), 2u);
  Tower* page = InsertEmptyEntity(schematic_, Type_Page);
  w_.design = page;
  EXPECT_EQ(NewAttributeId(), 3u);  // the page shares its Schematic's counter
  // The page must not get a counter of its own, or ids would repeat between pages of one
  // schematic.
  EXPECT_EQ(GetEntityData(page, Type_AttributeIdHWM), nullptr);
  const std::uint32_t* counter = static_cast<const std::uint32_t*>(GetEntityData(schematic_, Type_AttributeIdHWM));
  ASSERT_NE(counter, nullptr);
  // The stored number is the last id handed out, not the next one.
  EXPECT_EQ(*counter, 3u);
  ReleaseTower(&page);
  ActiveWindowData = nullptr;
  EXPECT_EQ(NewAttributeId(), 0u);
}

TEST_F(Attributes, SplitNameValuePairStaysInsideTheRecord) {
  struct Case {
    const char* bytes;
    std::uint32_t size;
    const char* name;
    const char* value;
  };
  // The literals are split after "\0" because "\010" would be read as a single octal character.
  // Size 10 is five letters, a NUL, "10k" and the literal's own NUL; size 9 leaves that last one
  // out, so the value is not accepted. With size 5 even the name lacks its NUL, and both parts
  // come back empty.
  for (const Case c : {Case{"VALUE\0" "10k", 10, "VALUE", "10k"}, Case{"VALUE\0", 6, "VALUE", ""},
                       Case{"VALUE\0" "10k", 9, "VALUE", ""},  // value without its NUL
                       Case{"VALUE", 5, "", ""}, Case{"", 0, "", ""}}) {
    // Starting from null shows that both pointers are set in every case, since a null pointer
    // would not compare equal to "".
    const char* name = nullptr;
    const char* value = nullptr;
    SplitNameValuePair(c.bytes, c.size, &name, &value);
    EXPECT_STREQ(name, c.name) << c.bytes << " " << c.size;
    EXPECT_STREQ(value, c.value) << c.bytes << " " << c.size;
  }
}

TEST_F(Attributes, SetUserAttributeReplacesOrInserts) {
  Tower* a = SetUserAttribute(schematic_, "VALUE", "10k");
  ReleaseTower(&a);
  a = SetUserAttribute(schematic_, "TOL", "5%");
  ReleaseTower(&a);
  a = SetUserAttribute(schematic_, "value", "22k");
  ReleaseTower(&a);
  EXPECT_EQ(Take(GetUserAttributeText(schematic_, "value")), "22k") << "VALUE, in any case, is replaced";
  EXPECT_EQ(Take(GetUserAttributeText(schematic_, "TOL")), "5%");
  int count = 0;
  // The handle starts ahead of the first child, so each successful step stands for one attribute.
  Tower* all = GetChildTower(schematic_, Type_Attribute);
  while (all && FindNextEntity(all)) ++count;
  ReleaseTower(&all);
  EXPECT_EQ(count, 2);
}

TEST_F(Attributes, CurrentSizeIndexIsClampedToTheList) {
  SizeTable table;
  SizeEntry entry{};
  for (int i = 0; i < 3; ++i) table[SizeKind_Fonts].entries.push_back(entry);
  table[SizeKind_Lines].entries.push_back(entry);
  w_.sizeTable = &table;
  // The record is an array of indices, and the slot depends on the item's type and, for locators,
  // on the kind.
  std::uint32_t* record = GetCurrentSizeRecord(schematic_);
  ASSERT_NE(record, nullptr);
  record[7] = 2;   // Pin Number
  record[4] = 9;   // Net Name, past the list
  record[2] = 1;   // every other locator kind
  record[0] = 5;   // wire, past the one Lines entry
  EXPECT_EQ(GetCurrentSizeIndex(Type_AttributeLocator, 1), 2u);
  // Index 9 is past the three Fonts entries and is pulled back to the last one, 2. In the same way
  // the wire's 5 becomes 0, as Lines has a single entry.
  EXPECT_EQ(GetCurrentSizeIndex(Type_AttributeLocator, 3), 2u);
  EXPECT_EQ(GetCurrentSizeIndex(Type_AttributeLocator, 12), 1u);
  EXPECT_EQ(GetCurrentSizeIndex(Type_Wire, 0), 0u);
  // The table is a local variable, while the window record lives on until the fixture is torn
  // down.
  w_.sizeTable = nullptr;
}

TEST_F(Attributes, GlobalNetListNameFallsBackToTheDefault) {
  EXPECT_EQ(Take(GetGlobalNetListName(nullptr)), "Global Net Names");
  EXPECT_EQ(Take(GetGlobalNetListName(schematic_)), "Global Net Names");
  // The payload is one byte, just the terminator: an empty name counts as no name.
  Tower* empty = InsertEntity(schematic_, 1, Type_GlobalNetListName, "");
  ReleaseTower(&empty);
  EXPECT_EQ(Take(GetGlobalNetListName(schematic_)), "Global Net Names");
  Tower* name = InsertEntity(schematic_, 4, Type_GlobalNetListName, "PWRX");  // unterminated
  ReleaseTower(&name);
  // The name is read up to the payload's size, so four letters without a NUL still come back
  // whole. It also wins over the empty name inserted before it.
  EXPECT_EQ(Take(GetGlobalNetListName(schematic_)), "PWRX");
}

TEST_F(Attributes, PageItemListCopiesEachItem) {
  // Eighteen 32-bit numbers make 72 bytes. The element at index 1 lies at byte 4 and the one at
  // index 4 at byte 16, which are the offsets read back below.
  const std::int32_t wire[18] = {0, 10, 20, 30, 40};
  Tower* t = InsertEntity(schematic_, sizeof wire, Type_Wire, wire);
  ReleaseTower(&t);
  t = InsertAttributeWithId(schematic_, 3, "X", 0, 1);
  ReleaseTower(&t);
  PageItem* list = BuildPageItemList(schematic_, 0);
  int wires = 0, attributes = 0;
  for (PageItem* n = list; n; n = n->next) {
    if (n->type == Type_Wire) {
      ++wires;
      // Not an equality, because payloads are kept in 16-byte steps and 72 bytes may be reported
      // as 80.
      EXPECT_GE(n->size, sizeof wire);
      EXPECT_EQ(ReadI32(n->payload, 4), 10);
      EXPECT_EQ(ReadI32(n->payload, 16), 40);
    }
    if (n->type == Type_Attribute) ++attributes;
  }
  EXPECT_EQ(wires, 1);
  EXPECT_EQ(attributes, 1);
  FreePageItemList(list);
  // Freeing an empty list must be harmless.
  FreePageItemList(nullptr);
}

TEST_F(Attributes, NetNameDialogOffersTheProposalAndReturnsTheEntry) {
  static std::string caption, offered;
  // The hook runs while ShowNetNameDialog is waiting and captures nothing, so it leaves what it
  // saw in the static strings.
  pl3::SetDialogHook(1030, [](HWND dialog) {
    char buffer[64] = {};
    GetWindowText(dialog, buffer, sizeof buffer);
    caption = buffer;
    GetDlgItemText(dialog, 1032, buffer, sizeof buffer);
    offered = buffer;
    pl3::TypeDialogText(dialog, 1032, "DATA7");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  // The buffer works both ways: its text is offered as the proposal and is overwritten with the
  // entry on OK.
  char buffer[kNetNameBufferSize] = "VCC";
  EXPECT_NE(ShowNetNameDialog(buffer), 0);
  EXPECT_STREQ(buffer, "DATA7");
  EXPECT_EQ(caption, "Net Name");
  EXPECT_EQ(offered, "VCC");

  pl3::SetDialogHook(1030, [](HWND dialog) {
    pl3::TypeDialogText(dialog, 1032, "LOST");
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  std::strcpy(buffer, "KEEP");
  EXPECT_EQ(ShowNetNameDialog(buffer), 0);
  // Cancel leaves the caller's text as it was, although something else had been typed.
  EXPECT_STREQ(buffer, "KEEP");
}

TEST_F(Attributes, NetNameDialogDropsTrailingTildesAndRefusesAnEmptyName) {
  pl3::ClearResponderRecords();
  pl3::SetDialogHook(1030, [](HWND dialog) {
    pl3::TypeDialogText(dialog, 1032, "~~~");
    pl3::ClickDialogButton(dialog, IDOK);  // refused: the dialog stays
    // The hook simply goes on after the refused click, because the dialog is still open. Had "~~~"
    // been accepted, this second entry would never take effect.
    pl3::TypeDialogText(dialog, 1032, "~D~0~~");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  char buffer[kNetNameBufferSize] = "VCC";
  EXPECT_NE(ShowNetNameDialog(buffer), 0);
  // Only the tildes at the end are dropped; those inside and at the start belong to the name.
  EXPECT_STREQ(buffer, "~D~0");
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "You must enter a net name");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
}

TEST_F(Attributes, NetListDialogCarriesItsCaptionAndTheSameRules) {
  pl3::ClearResponderRecords();
  static std::string caption, prompt, offered;
  pl3::SetDialogHook(1184, [](HWND dialog) {
    char text[64] = {};
    GetWindowText(dialog, text, sizeof text);
    caption = text;
    GetDlgItemText(dialog, 1031, text, sizeof text);
    prompt = text;
    GetDlgItemText(dialog, 1032, text, sizeof text);
    offered = text;
    pl3::TypeDialogText(dialog, 1032, "~");
    // A lone tilde is trimmed to nothing and refused, which accounts for the single record counted
    // below.
    pl3::ClickDialogButton(dialog, IDOK);
    pl3::TypeDialogText(dialog, 1032, "VCC, VDD~");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  char buffer[kNetNameBufferSize] = "VCC";
  // The caption comes from the caller here, whereas ShowNetNameDialog has a fixed one.
  EXPECT_EQ(AskNetList(nullptr, "New Net Merge", buffer), 1);
  EXPECT_STREQ(buffer, "VCC, VDD");
  EXPECT_EQ(caption, "New Net Merge");
  EXPECT_EQ(prompt, "Nets:");
  EXPECT_EQ(offered, "VCC");
  EXPECT_EQ(pl3::ResponderRecords().size(), 1u);
  pl3::SetDialogHook(1184, [](HWND dialog) {
    pl3::TypeDialogText(dialog, 1032, "LOST");
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(AskNetList(nullptr, "Edit Net Merge", buffer), 0);
  // After a cancel the buffer still holds the entry from the first dialog.
  EXPECT_STREQ(buffer, "VCC, VDD");
}

}  // namespace
