// The schematic's list dialogs driven as a user would: "Global Nets" with
// its "New" prompt, "Bill Of Materials", and "User Merged Nets" with its
// records and the parsing of an entry (the net-list prompt 1184 too).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../store/tower_test_support.h"
#include "objects/attribute_services.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "schematic/bom_fields_dialog.h"
#include "schematic/global_nets_dialog.h"
#include "schematic/net_merge_dialog.h"
#include "schematic/new_schematic.h"
#include "schematic/package_records.h"
#include "schematic/schematic_records.h"
#include "schematic_test_support.h"
#include "store/tower.h"

namespace {

// Checks that each list dialog shows what the schematic stores and writes back what the user
// leaves in it. A test first sets a hook for a dialog id, then calls the function that opens the
// dialog; the hook works the controls and has to close the dialog, since the call returns only
// after that. The call gives 1 after OK and 0 after Cancel, and the helpers then read the records
// stored under the schematic. Hooks capture nothing, so what they see leaves through static
// locals.
std::vector<std::string> ListItems(HWND dialog, int id) {
  std::vector<std::string> out;
  const LRESULT n = SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char text[256] = {};
    SendDlgItemMessage(dialog, id, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    out.push_back(text);
  }
  return out;
}

// The texts of the children of `code` under the first `listCode` of the
// schematic, in stored order (a walk meets the newest first).
std::vector<std::string> StoredNames(const Tower* schematic, std::uint16_t listCode, std::uint16_t code,
                                     std::uint32_t skip = 0) {
  // A list that is not stored gives an empty result, just as a stored list without children does.
  // `skip` is the number of bytes in front of the text and must not exceed the payload size.
  std::vector<std::string> out;
  Tower* list = OpenChildTower(schematic, listCode);
  Tower* t = list ? GetChildTower(list, code) : nullptr;
  while (t && FindNextEntity(t)) {
    const Entity* e = TowerEntity(t);
    const char* p = reinterpret_cast<const char*>(EntityPayload(e)) + skip;
    // Inserting at the front turns the walk back into stored order: GND, VCC is met and VCC, GND
    // comes out. strnlen keeps a text without a NUL inside its payload.
    out.insert(out.begin(), std::string(p, strnlen(p, e->payloadSize - skip)));
  }
  ReleaseTower(&t);
  ReleaseTower(&list);
  return out;
}

// Takes the first four bytes of each BOM field as its position, reversing the walk as StoredNames
// does, so entry i of both results belongs to the same field.
std::vector<std::uint32_t> StoredPositions(const Tower* schematic) {
  std::vector<std::uint32_t> out;
  Tower* list = OpenChildTower(schematic, Type_BomFieldList);
  Tower* t = list ? GetChildTower(list, Type_BomField) : nullptr;
  while (t && FindNextEntity(t)) out.insert(out.begin(), ReadU32(EntityPayload(TowerEntity(t)), 0));
  ReleaseTower(&t);
  ReleaseTower(&list);
  return out;
}

// Gives each test a schematic of its own. The global net tests store no names by hand: they count
// on CreateSchematicRecord to start the list with VCC and GND, in that order.
class SchematicListDialogs : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    schematic = CreateSchematicRecord(nullptr);
    // The records of shown boxes outlive a test, so they are emptied here and Boxes() reports this
    // test's alone.
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    // Hooks stay set after a test ends; left in place, one would drive a later test's dialog of
    // the same id.
    pl3::ClearDialogHooks();
    DeleteEntity(schematic);
    ReleaseTower(&schematic);
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const auto& r : pl3::ResponderRecords()) texts.push_back(r.caption + ": " + r.text);
    return texts;
  }
  std::vector<std::string> GlobalNets() { return StoredNames(schematic, Type_GlobalNetList, Type_GlobalNetName); }
  // A user attribute "name" NUL "value" on the item.
  static void UserAttribute(const Tower* item, const char* name) {
    // For "MPN" this makes five characters: M, P, N, NUL, x. InsertAttributeWithId gets a plain
    // char pointer without a length, so it can see just the name.
    std::string text = std::string(name) + '\0' + "x";
    Tower* a = InsertAttributeWithId(item, LocatorKind_User, text.c_str(), 0, 0);
    if (a) {
      Tower* v = NewestChildTower(a, Type_AttributeValue);
      // The stored text must carry both parts: rewrite it with its NUL.
      if (v) {
        DeleteEntity(v);
        ReleaseTower(&v);
      }
      // The size counts the closing NUL as well: 5 + 1 = 6 bytes for "MPN".
      Tower* nv = InsertEntity(a, static_cast<std::uint32_t>(text.size() + 1), Type_AttributeValue, text.c_str());
      ReleaseTower(&nv);
    }
    ReleaseTower(&a);
  }
  Tower* schematic = nullptr;
};

// ---- Global Nets ---------------------------------------------------------------------

TEST_F(SchematicListDialogs, GlobalNetsShowsTheStoredNamesInOrder) {
  static std::vector<std::string> shown;
  shown.clear();
  pl3::SetDialogHook(kGlobalNetListDialogId, [](HWND d) {
    shown = ListItems(d, kGlobalNetListBox);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(EditGlobalNetList(nullptr, schematic), 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"VCC", "GND"}));
}

TEST_F(SchematicListDialogs, GlobalNetsOkAfterDeletingEveryNameLeavesTheListEmpty) {
  pl3::SetDialogHook(kGlobalNetListDialogId, [](HWND d) {
    // Delete works on the selection, so item 0 is picked afresh each round; VCC and GND make two
    // rounds.
    while (SendDlgItemMessage(d, kGlobalNetListBox, LB_GETCOUNT, 0, 0) > 0) {
      ASSERT_TRUE(pl3::PickDialogListItem(d, kGlobalNetListBox, 0));
      pl3::ClickDialogButton(d, kGlobalNetDeleteButton);
    }
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(EditGlobalNetList(nullptr, schematic), 1);
  Tower* list = OpenChildTower(schematic, Type_GlobalNetList);
  ASSERT_NE(list, nullptr) << "the list record itself stays";
  ReleaseTower(&list);
  EXPECT_TRUE(GlobalNets().empty());
}

TEST_F(SchematicListDialogs, GlobalNetsNewAddsAndOkWritesInListOrder) {
  // Set before the list dialog opens, because the New button brings up this prompt from inside the
  // other hook. The list goes from VCC, GND to GND, and then to GND, VDD_3V3 as the new name joins
  // at the end.
  pl3::SetDialogHook(kGlobalNetNewDialogId, [](HWND d) {
    pl3::TypeDialogText(d, kGlobalNetNameEdit, "VDD_3V3");
    pl3::ClickDialogButton(d, IDOK);
  });
  pl3::SetDialogHook(kGlobalNetListDialogId, [](HWND d) {
    pl3::PickDialogListItem(d, kGlobalNetListBox, 0);  // VCC
    pl3::ClickDialogButton(d, kGlobalNetDeleteButton);
    pl3::ClickDialogButton(d, kGlobalNetNewButton);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(EditGlobalNetList(nullptr, schematic), 1);
  EXPECT_EQ(GlobalNets(), (std::vector<std::string>{"GND", "VDD_3V3"}));
}

TEST_F(SchematicListDialogs, GlobalNetsCancelAndDeleteWithoutSelectionChangeNothing) {
  pl3::SetDialogHook(kGlobalNetNewDialogId, [](HWND d) {
    pl3::TypeDialogText(d, kGlobalNetNameEdit, "X");
    pl3::ClickDialogButton(d, IDOK);
  });
  pl3::SetDialogHook(kGlobalNetListDialogId, [](HWND d) {
    pl3::ClickDialogButton(d, kGlobalNetDeleteButton);  // nothing selected
    EXPECT_EQ(ListItems(d, kGlobalNetListBox).size(), 2u);
    pl3::ClickDialogButton(d, kGlobalNetNewButton);
    // X was accepted by its own prompt, but nothing reaches the store before the list dialog's OK,
    // so this Cancel drops it.
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(EditGlobalNetList(nullptr, schematic), 0);
  EXPECT_EQ(GlobalNets(), (std::vector<std::string>{"VCC", "GND"}));
}

TEST_F(SchematicListDialogs, NewPromptBeepsOnAnEmptyNameAndCancelAddsNothing) {
  static int beepsAtEmpty;
  static UINT beepType;
  static bool stayedOpen;
  pl3::SetDialogHook(kGlobalNetNewDialogId, [](HWND d) {
    // The beep count is a running total, so the difference is what this one click caused.
    const int before = pl3::BeepCount();
    pl3::ClickDialogButton(d, IDOK);  // empty
    beepsAtEmpty = pl3::BeepCount() - before;
    beepType = pl3::LastBeepType();
    stayedOpen = IsWindow(d);
    pl3::TypeDialogText(d, kGlobalNetNameEdit, "IGNORED");
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  pl3::SetDialogHook(kGlobalNetListDialogId, [](HWND d) {
    pl3::ClickDialogButton(d, kGlobalNetNewButton);
    // OK and not Cancel: the list is written back, so IGNORED would show up in the store if the
    // prompt's Cancel had added it.
    pl3::ClickDialogButton(d, IDOK);
  });
  EditGlobalNetList(nullptr, schematic);
  EXPECT_EQ(beepsAtEmpty, 1);
  EXPECT_EQ(beepType, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(GlobalNets(), (std::vector<std::string>{"VCC", "GND"}));
}

// ---- Bill Of Materials ------------------------------------------------------------

class BomFields : public SchematicListDialogs {
 protected:
  void SetUp() override {
    SchematicListDialogs::SetUp();
    // A package with "MPN" and "Tolerance", and its instance with "mpn" and "Supplier".
    Tower* package = InsertEmptyEntity(schematic, Type_PackageDefinition);
    UserAttribute(package, "MPN");
    UserAttribute(package, "Tolerance");
    Tower* instance = InsertEmptyEntity(schematic, Type_PackageInstance);
    const PackageDefinitionRefRecord ref{NodeRefOf(TowerEntity(package))};
    Tower* r = InsertEntity(instance, sizeof ref, Type_PackageDefinitionRef, &ref);
    ReleaseTower(&r);
    UserAttribute(instance, "mpn");
    UserAttribute(instance, "Supplier");
    ReleaseTower(&instance);
    ReleaseTower(&package);
  }
  // Skips the four-byte position in front of each field's name, the part StoredPositions reads.
  std::vector<std::string> Fields() { return StoredNames(schematic, Type_BomFieldList, Type_BomField, 4); }
};

TEST_F(BomFields, AvailableFieldsAreUpperCasedOnceEach) {
  static std::vector<std::string> available, output;
  pl3::SetDialogHook(kBomFieldsDialogId, [](HWND d) {
    available = ListItems(d, kBomAvailableList);
    output = ListItems(d, kBomOutputList);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(ChooseBomFields(nullptr, schematic), 0);
  // DESIGNATOR and VALUE lead though no attribute has those names. The package's MPN and TOLERANCE
  // follow, then the instance's SUPPLIER; its "mpn" differs from MPN in case alone and so adds
  // nothing.
  EXPECT_EQ(available, (std::vector<std::string>{"DESIGNATOR", "VALUE", "MPN", "TOLERANCE", "SUPPLIER"}));
  EXPECT_TRUE(output.empty());
  Tower* list = OpenChildTower(schematic, Type_BomFieldList);
  EXPECT_EQ(list, nullptr) << "Cancel writes nothing";
  ReleaseTower(&list);
}

TEST_F(BomFields, ExportWithoutFieldsRefusesAndStaysOpen) {
  static bool open;
  pl3::SetDialogHook(kBomFieldsDialogId, [](HWND d) {
    pl3::ClickDialogButton(d, IDOK);
    open = IsWindow(d);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(ChooseBomFields(nullptr, schematic), 0);
  EXPECT_TRUE(open);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"BOM Export: You must have at least one field"}));
}

TEST_F(BomFields, MovesKeepOrderAndExportWritesPositions) {
  pl3::SetDialogHook(kBomFieldsDialogId, [](HWND d) {
    // Select SUPPLIER and DESIGNATOR together: ">" appends them in list order.
    HWND available = GetDlgItem(d, kBomAvailableList);
    // The available list is DESIGNATOR 0, VALUE 1, MPN 2, TOLERANCE 3, SUPPLIER 4. Selecting 4
    // before 0 shows that the order of selecting does not decide the order of the output.
    SendMessageA(available, LB_SETSEL, TRUE, 4);
    SendMessageA(available, LB_SETSEL, TRUE, 0);
    pl3::ClickDialogButton(d, kBomAddButton);
    EXPECT_EQ(ListItems(d, kBomOutputList), (std::vector<std::string>{"DESIGNATOR", "SUPPLIER"}));
    EXPECT_EQ(ListItems(d, kBomAvailableList), (std::vector<std::string>{"VALUE", "MPN", "TOLERANCE"}));
    // A double click on MPN acts as ">".
    pl3::DoubleClickDialogListItem(d, kBomAvailableList, 1);
    // "<" takes SUPPLIER back to the end of the available list.
    pl3::PickDialogListItem(d, kBomOutputList, 1);
    // The output held DESIGNATOR, SUPPLIER, MPN, so index 1 is SUPPLIER; MPN then closes the gap.
    pl3::ClickDialogButton(d, kBomRemoveButton);
    EXPECT_EQ(ListItems(d, kBomAvailableList), (std::vector<std::string>{"VALUE", "TOLERANCE", "SUPPLIER"}));
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(ChooseBomFields(nullptr, schematic), 1);
  EXPECT_EQ(Fields(), (std::vector<std::string>{"DESIGNATOR", "MPN"}));
  // MPN stood third in the output for a while, yet is stored with position 1: the numbers run
  // without a gap.
  EXPECT_EQ(StoredPositions(schematic), (std::vector<std::uint32_t>{0, 1}));
}

TEST_F(BomFields, ReopeningShowsTheExportedFieldsInTheirOrder) {
  pl3::SetDialogHook(kBomFieldsDialogId, [](HWND d) {
    pl3::ClickDialogButton(d, kBomAddAllButton);
    // Reverse two: VALUE back and forth puts it last.
    pl3::PickDialogListItem(d, kBomOutputList, 1);
    pl3::ClickDialogButton(d, kBomRemoveButton);
    // VALUE is now the sole available field, hence index 0, and the double click puts it behind
    // SUPPLIER.
    pl3::DoubleClickDialogListItem(d, kBomAvailableList, 0);
    pl3::ClickDialogButton(d, IDOK);
  });
  ASSERT_EQ(ChooseBomFields(nullptr, schematic), 1);
  const std::vector<std::string> order{"DESIGNATOR", "MPN", "TOLERANCE", "SUPPLIER", "VALUE"};
  EXPECT_EQ(Fields(), order);
  static std::vector<std::string> output, available;
  pl3::SetDialogHook(kBomFieldsDialogId, [](HWND d) {
    output = ListItems(d, kBomOutputList);
    available = ListItems(d, kBomAvailableList);
    pl3::ClickDialogButton(d, kBomRemoveAllButton);
    EXPECT_EQ(ListItems(d, kBomOutputList).size(), 0u);
    EXPECT_EQ(ListItems(d, kBomAvailableList).size(), 5u);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(ChooseBomFields(nullptr, schematic), 0);
  EXPECT_EQ(output, order);
  EXPECT_TRUE(available.empty());
  EXPECT_EQ(Fields(), order) << "Cancel keeps the stored list";
}

// ---- User Merged Nets ------------------------------------------------------------

constexpr int kNetListPrompt = 1184;
constexpr int kNetListEdit = 1032;

class NetMergeList : public SchematicListDialogs {
 protected:
  // Counts the list records themselves, since ReadNetMergeList gives an empty result also when no
  // list is stored.
  int MergeLists() { return schematictest::CountChildren(schematic, Type_NetMergeList); }
};

TEST_F(NetMergeList, RecordsRoundTripInOrder) {
  const std::vector<NetMergeGroup> groups{{"VCC", "+5V", "VDD"}, {"GND", "AGND"}};
  WriteNetMergeList(schematic, groups);
  EXPECT_EQ(ReadNetMergeList(schematic), groups);
  // Writing replaces what was stored, so an empty set of groups has to take the earlier list away,
  // not leave it or add a second.
  WriteNetMergeList(schematic, {});
  EXPECT_EQ(MergeLists(), 0) << "no groups: no 11034";
  EXPECT_TRUE(ReadNetMergeList(schematic).empty());
}

TEST_F(NetMergeList, ParsingEntries) {
  // Commas and line breaks part the entries, and an entry ends at its first blank, so "+5V extra"
  // gives +5V. Two commas in a row are passed over, but an entry of nothing except blanks or tabs
  // is refused. That is why "A,,B" gives two names while "A, \t ,B" fails, and why "" and "  " get
  // different messages. "VCC," leaves a single name, one short of a merge.
  const struct {
    const char* text;
    std::vector<std::string> names;  // empty: refused with `message`
    const char* message;
  } cases[] = {
      {"VCC, +5V", {"VCC", "+5V"}, nullptr},
      {"VCC,+5V extra\r\nVDD", {"VCC", "+5V", "VDD"}, nullptr},
      {"A,,B", {"A", "B"}, nullptr},
      {"VCC,", {}, "Pelmora3: You must have at least 2 nets to merge"},
      {", ,", {}, "Pelmora3: You have entered a blank netname"},
      {"A, \t ,B", {}, "Pelmora3: You have entered a blank netname"},
      {"", {}, "Pelmora3: You must enter names of nets to merge"},
      {"  ", {}, "Pelmora3: You have entered a blank netname"},
  };
  for (const auto& c : cases) {
    pl3::ClearResponderRecords();
    // A name put in beforehand shows both outcomes: a refusal must leave it there, and success
    // must replace it, not add to it.
    NetMergeGroup names{"untouched"};
    const int ok = ParseNetMergeText(nullptr, c.text, &names);
    if (c.message) {
      EXPECT_EQ(ok, 0) << c.text;
      EXPECT_EQ(names, NetMergeGroup{"untouched"}) << c.text;
      EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << c.text;
    } else {
      EXPECT_EQ(ok, 1) << c.text;
      EXPECT_EQ(names, c.names) << c.text;
      EXPECT_TRUE(Boxes().empty()) << c.text;
    }
  }
}

TEST_F(NetMergeList, NewEntryRefusedUntilValidThenWritten) {
  static int prompts;
  prompts = 0;
  pl3::SetDialogHook(kNetListPrompt, [](HWND d) {
    ++prompts;
    char caption[64] = {};
    GetWindowTextA(d, caption, sizeof caption);
    EXPECT_STREQ(caption, "New Net Merge");
    // The refused "VCC," makes the prompt come up again, which runs this hook a second time. The
    // count picks the text, and the second one has to be valid or the prompt would keep returning.
    pl3::TypeDialogText(d, kNetListEdit, prompts == 1 ? "VCC," : "VCC, +5V");
    pl3::ClickDialogButton(d, IDOK);
  });
  static bool editEnabledBefore, editEnabledAfter;
  pl3::SetDialogHook(kNetMergeListDialogId, [](HWND d) {
    editEnabledBefore = IsWindowEnabled(GetDlgItem(d, kNetMergeEdit));
    pl3::ClickDialogButton(d, kNetMergeNew);
    editEnabledAfter = IsWindowEnabled(GetDlgItem(d, kNetMergeEdit));
    EXPECT_EQ(SendDlgItemMessage(d, kNetMergeList, LB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessage(d, kNetMergeList, LB_GETCURSEL, 0, 0), 0);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(EditNetMergeList(nullptr, schematic), 1);
  EXPECT_EQ(prompts, 2);
  EXPECT_FALSE(editEnabledBefore);
  EXPECT_TRUE(editEnabledAfter);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Pelmora3: You must have at least 2 nets to merge"});
  EXPECT_EQ(ReadNetMergeList(schematic), (std::vector<NetMergeGroup>{{"VCC", "+5V"}}));
}

TEST_F(NetMergeList, EditOffersTheGroupAndDeleteKeepsTheRest) {
  WriteNetMergeList(schematic, {{"A", "B"}, {"C", "D"}, {"E", "F"}});
  static std::string offered;
  pl3::SetDialogHook(kNetListPrompt, [](HWND d) {
    char text[256] = {};
    GetDlgItemText(d, kNetListEdit, text, sizeof text);
    offered = text;
    pl3::TypeDialogText(d, kNetListEdit, "E, F, G");
    pl3::ClickDialogButton(d, IDOK);
  });
  pl3::SetDialogHook(kNetMergeListDialogId, [](HWND d) {
    pl3::PickDialogListItem(d, kNetMergeList, 1);
    pl3::ClickDialogButton(d, kNetMergeDelete);  // C, D goes; E, F moves up
    // The selection stays at index 1, where E, F now stands, so Edit needs no new pick.
    EXPECT_EQ(SendDlgItemMessage(d, kNetMergeList, LB_GETCURSEL, 0, 0), 1);
    pl3::ClickDialogButton(d, kNetMergeEdit);  // edits E, F
    pl3::PickDialogListItem(d, kNetMergeList, 1);
    pl3::ClickDialogButton(d, kNetMergeDelete);  // the last one: selection moves back
    EXPECT_EQ(SendDlgItemMessage(d, kNetMergeList, LB_GETCURSEL, 0, 0), 0);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(EditNetMergeList(nullptr, schematic), 1);
  // Edit offers the names joined by a comma without a space. The edited group is deleted
  // afterwards, so this text is the one proof that Edit opened on E, F and not on another group.
  EXPECT_EQ(offered, "E,F");
  EXPECT_EQ(ReadNetMergeList(schematic), (std::vector<NetMergeGroup>{{"A", "B"}}));
}

TEST_F(NetMergeList, DeletingTheOnlyGroupRemovesTheListAndCancelKeepsIt) {
  WriteNetMergeList(schematic, {{"A", "B"}});
  pl3::SetDialogHook(kNetMergeListDialogId, [](HWND d) {
    // Nothing is picked first: the test relies on the dialog opening with its only group selected.
    pl3::ClickDialogButton(d, kNetMergeDelete);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kNetMergeDelete)));
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(EditNetMergeList(nullptr, schematic), 0);
  EXPECT_EQ(MergeLists(), 1);
  pl3::SetDialogHook(kNetMergeListDialogId, [](HWND d) {
    pl3::ClickDialogButton(d, kNetMergeDelete);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(EditNetMergeList(nullptr, schematic), 1);
  // Unlike the global nets, whose empty list record stays, a merge list without groups is removed.
  EXPECT_EQ(MergeLists(), 0);
}

}  // namespace
