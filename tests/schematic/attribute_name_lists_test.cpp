/*
 * Checks how attribute names and values are gathered from schematic items, written out as a
 * tab-separated table and moved between list boxes. The pure text helpers are tested alone; the
 * remaining tests build packages and attributes in a store through the fixture. File prompts and
 * message boxes are answered and recorded by the responder. The list box test opens a small modal
 * dialog whose hook does the work, so the hook must be installed before the dialog is shown.
 */
#include "schematic/attribute_name_lists.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "net_fixture.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/dialogs.h"
#include "platform/responder.h"

namespace {

class AttributeNameLists : public nettest::NetFixture {
 protected:
  // Hooks are dropped before the base fixture takes the store down, so that none stays installed
  // for a later test.
  void TearDown() override {
    pl3::ClearDialogHooks();
    NetFixture::TearDown();
  }
  // SetUserAttribute returns a handle that the caller must release; the attribute itself stays on
  // the item.
  void User(const Tower* item, const char* name, const char* value) {
    Tower* a = SetUserAttribute(item, name, value);
    ReleaseTower(&a);
  }
  // The entry is allocated by NewOrderedName and released here with std::free. Its length counts
  // the order number and the terminator, so it serves directly as the payload size.
  void Ordered(const Tower* item, std::uint32_t order, const char* name) {
    std::uint32_t length = 0;
    char* entry = NewOrderedName(order, name, &length);
    Tower* t = InsertEntity(item, length, Type_BomField, entry);
    ReleaseTower(&t);
    std::free(entry);
  }
};

TEST(OrderedNames, EntryIsTheOrderThenTheTerminatedName) {
  std::uint32_t length = 0;
  char* entry = NewOrderedName(0x01020304, "Value", &length);
  ASSERT_NE(entry, nullptr);
  // Four bytes of order, five letters and the NUL make 10. The empty name below still takes 4 + 1
  // = 5.
  EXPECT_EQ(length, 10u);
  std::uint32_t order = 0;
  std::memcpy(&order, entry, 4);
  EXPECT_EQ(order, 0x01020304u);
  // Six characters are compared so that the terminator is checked along with the letters.
  EXPECT_EQ(std::string(entry + 4, 6), std::string("Value\0", 6));
  std::free(entry);
  entry = NewOrderedName(3, "", &length);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(entry[4], '\0');
  std::free(entry);
}

TEST(ListedNames, TrimmedWithAnUpperCaseFirstLetter) {
  for (auto [in, out] : {std::pair{"  value ", "Value"}, std::pair{"part number", "Part number"},
                         std::pair{"\tX\r\n", "X"}, std::pair{"", ""}, std::pair{"   ", ""}, std::pair{"9v", "9v"}})
    EXPECT_EQ(ListedName(in), out) << in;
}

TEST_F(AttributeNameLists, TableHasAColumnPerNameAndARowPerInstance) {
  Tower* u1 = Package("U1");
  Tower* u2 = Package("U2");
  Package("U3");
  User(u1, "VALUE", "10k");
  User(u2, "VALUE", "1k");
  User(u2, "FOOT", "0805");
  // Instances and names in the store's walk (newest first), each name once.
  EXPECT_EQ(PackageAttributeTable(schematic),
            "Designator\tFOOT\tVALUE\t\r\n"
            "U3\t\t\t\r\n"
            "U2\t0805\t1k\t\r\n"
            "U1\t\t10k\t\r\n");
}

TEST_F(AttributeNameLists, SaveWritesTheTableOrSaysItCannot) {
  Tower* u1 = Package("U1");
  User(u1, "VALUE", "10k");
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pl3_attribute_table";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "out.txt").string();
  pl3::ClearResponderRecords();
  // The answer must be queued before the save, which asks for the path while it runs.
  pl3::PushPathAnswer(path);
  EXPECT_EQ(SavePackageAttributesToFile(schematic), 1);
  // Binary mode keeps the carriage returns, so the comparison sees the exact bytes.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "Designator\tVALUE\t\r\nU1\t10k\t\r\n");
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Select Text Output File");

  // Clearing the records makes the indices below start again: 0 is the file prompt and 1 the error
  // message.
  pl3::ClearResponderRecords();
  pl3::PushPathAnswer((dir / "missing" / "folder" / "out.txt").string());
  EXPECT_EQ(SavePackageAttributesToFile(schematic), 0);
  ASSERT_EQ(pl3::ResponderRecords().size(), 2u);
  EXPECT_EQ(pl3::ResponderRecords()[1].text, "Unable to create file");
  EXPECT_EQ(pl3::ResponderRecords()[1].caption, "Pelmora3");

  // Cancelling the prompt gives the same result, 0, as a file that cannot be created.
  pl3::PushCancelAnswer();
  EXPECT_EQ(SavePackageAttributesToFile(schematic), 0);
  std::filesystem::remove_all(dir);
}

// Two list boxes in a dialog of the test's own.
constexpr int kListsDialogId = 30990;
constexpr int kSource = 101, kTarget = 102;
// Neither list has LBS_SORT, so the target shows names in the order in which they were added. The
// order check below depends on that.
const DialogControl kListControls[] = {
    {"LISTBOX", kSource, "", 7, 7, 80, 80, WS_BORDER | LBS_NOTIFY},
    {"LISTBOX", kTarget, "", 100, 7, 80, 80, WS_BORDER | LBS_NOTIFY},
};
const DialogTemplate kListsDialog{nullptr, kListsDialogId, "Lists", 0, 0, 200, 100,
                                  WS_POPUP | WS_CAPTION, kListControls};
// Registration happens during static initialisation, so the template is known before any test
// opens the dialog.
const bool kListsRegistered = pl3::RegisterDialogTemplate(&kListsDialog);

// Returns true for WM_INITDIALOG alone and leaves other messages to the default handling; the
// dialog is closed by the hook.
INT_PTR CALLBACK ListsProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

std::vector<std::string> Items(HWND dialog, int list) {
  std::vector<std::string> out;
  const LRESULT n = SendDlgItemMessage(dialog, list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    // LB_GETTEXT takes no buffer size, so items read here must be shorter than 128 characters.
    char text[128] = {};
    SendDlgItemMessage(dialog, list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out.push_back(text);
  }
  return out;
}

TEST_F(AttributeNameLists, NamesFillTheListOnceAndMoveInTheirOrder) {
  (void)kListsRegistered;
  // The hook captures nothing and reaches these through static storage, so item and fields have to
  // be set before the dialog opens.
  static const Tower* item;
  static const Tower* fields;
  static std::vector<std::string> filled, left, moved;
  Tower* u1 = Package("U1");
  User(u1, "value", "10k");
  User(u1, "  part ", "R");
  User(u1, "Value ", "dup");  // the same listed name
  item = u1;
  Tower* list = Hold(InsertEmptyEntity(schematic, Type_BomFieldList));
  Ordered(list, 0, "Part");  // the store walks these newest first: Missing, value, Part
  Ordered(list, 2, "value");
  Ordered(list, 1, "Missing");
  fields = list;
  pl3::SetDialogHook(kListsDialogId, [](HWND dialog) {
    FillUserAttributeNameList(dialog, kSource, item);
    // The lists are read inside the hook because their windows are gone once the dialog has ended.
    filled = Items(dialog, kSource);
    MoveListedNames(dialog, kSource, kTarget, fields);
    left = Items(dialog, kSource);
    moved = Items(dialog, kTarget);
    EndDialog(dialog, 1);
  });
  DialogBoxParam(nullptr, MAKEINTRESOURCE(kListsDialogId), nullptr, &ListsProc, 0);
  // Sorted because the order in which the source list is filled is not what is being checked.
  std::sort(filled.begin(), filled.end());
  EXPECT_EQ(filled, (std::vector<std::string>{"Part", "Value"}));
  EXPECT_TRUE(left.empty());
  // By order the fields are Part (0), Missing (1) and value (2). Missing is not in the source list
  // and is passed over; following the store's walk instead would put Value before Part.
  EXPECT_EQ(moved, (std::vector<std::string>{"Part", "Value"})) << "by ascending order";
}

}  // namespace
