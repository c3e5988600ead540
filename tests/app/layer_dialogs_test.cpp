/*
 * Drives the layer dialogs without a user and checks what they show and what they store. A test
 * that opens a dialog first registers a hook under the dialog's name. The Run call then opens the
 * dialog, and the hook reads its controls, types, picks and clicks a button, after which the test
 * examines the returned value and the SelectLayerBlock. OK gives 1, Cancel 0. The hooks capture
 * nothing, so what passes between a hook and its test goes through static variables. The later
 * tests go through the command numbers instead and look at the window's own layer table.
 */
#include "app/layer_dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_operation_seams.h"
#include "app/key_fields.h"
#include "edit/window_data.h"
#include "objects/layer_sets.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "platform/user_constants.h"

namespace {

// The buffer starts zeroed, so a control that yields no text reads as an empty string. Texts
// longer than 255 characters would be cut.
std::string LayerFieldText(HWND dialog, int id) {
  char buffer[256] = {};
  GetDlgItemText(dialog, id, buffer, sizeof buffer);
  return buffer;
}

// Layers 0 "Top Silk" (silkscreen), 1 "Top" and 2 "Bottom" (copper, linked),
// 3 "Inner" (copper, in use but neither active nor enabled), 4 "Paste" (not
// in use). Keys: Top 'T', Bottom 'B'.
std::unique_ptr<SelectLayerBlock> FourLayers() {
  auto block = std::make_unique<SelectLayerBlock>();
  LayerTable table{};
  // The flag values decide which lists a layer appears in. Bit 0x2 is missing from Paste alone,
  // and Paste is the one layer Configure Layers leaves out. Inner has only that bit, so it is
  // listed there but is not offered as a next layer. A layer without a partner links to itself, as
  // 0, 3 and 4 do.
  const struct {
    const char* name;
    std::uint16_t kind;
    std::uint32_t flags;
    std::uint8_t letter;
    std::uint8_t next;
  } rows[] = {{"Top Silk", 1, 0xB, 0, 0},
              {"Top", 2, 0xB, 'T', 2},
              {"Bottom", 2, 0xB, 'B', 1},
              {"Inner", 2, 0x2, 0, 3},
              {"Paste", 3, 0x9, 'P', 4}};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    LayerRecord& r = table.layers[i];
    std::snprintf(r.name, sizeof r.name, "%s", rows[i].name);
    r.kind = rows[i].kind;
    r.flags = rows[i].flags;
    r.letter = rows[i].letter;
    r.nextLayer = rows[i].next;
    // Gives each layer a different colour bit, so a test can tell whose colour a dialog shows:
    // layer 2 gets 1 << 2 = 4, which is the item data expected for the selected row of the colour
    // combo.
    r.planeBit = 1u << i;
  }
  // The third argument becomes the chosen layer, so a test that does not set chosenLayer itself
  // starts on Top.
  PrepareSelectLayerBlock(block.get(), table, 1, 0);
  return block;
}

// The open dialog keeps a pointer to its block in its user data. Reading it from a hook shows the
// state between two edits, before the outer dialog has ended. Call it only while the dialog
// exists.
SelectLayerBlock* DialogBlock(HWND dialog) {
  return reinterpret_cast<SelectLayerBlock*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
}

// The layer index of each row of a layer list.
std::vector<int> ListedLayers(HWND dialog, int list) {
  // Rows are identified by their item data and not by their position, because a layer left out of
  // the list shifts the rows after it. The result keeps the order of the list.
  std::vector<int> layers;
  const auto n = static_cast<int>(SendDlgItemMessage(dialog, list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    layers.push_back(static_cast<int>(SendDlgItemMessage(dialog, list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  return layers;
}

// Turns a layer index into the row that list box messages need; -1 means the layer is not listed.
int RowOfLayer(HWND dialog, int layer) {
  const std::vector<int> layers = ListedLayers(dialog, kLayerTableList);
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i] == layer) return static_cast<int>(i);
  return -1;
}

// Sends the character straight to the control's window procedure, so neither focus nor a message
// loop is needed, and the field has already handled the key when the call returns.
void TypeIntoKeyField(HWND dialog, char c) { SendMessage(GetDlgItem(dialog, kLayerKeyField), WM_CHAR, c, 0); }

class LayerDialogs : public testing::Test {
 protected:
  // Message boxes are recorded instead of answered by a user. Starting from an empty record lets a
  // test count its own boxes, and clearing the hooks afterwards keeps a hook of one test from
  // acting on a dialog of the next.
  void SetUp() override { pl3::ClearResponderRecords(); }
  void TearDown() override { pl3::ClearDialogHooks(); }
};

TEST_F(LayerDialogs, KeyFieldsTakeLettersAndDigitsButNeverTheClipboardKeys) {
  struct Case {
    std::vector<int> keys;  // characters, or -VK_DELETE for the Delete key
    const char* shown;
  };
  const Case cases[] = {{{'a'}, "'A'"},       {{'7'}, "'7'"},       {{'a', 'c'}, "'A'"},   {{'a', 'C'}, "'A'"},
                        {{'a', 'v'}, "'A'"},  {{'a', 'X'}, "'A'"},  {{'a', '#'}, "'A'"},   {{'a', ' '}, "' '"},
                        {{'a', -VK_DELETE}, "none"}};
  // Static, because a lambda that captures nothing can still use static locals. They outlive the
  // test body, hence the clear before the loop.
  static std::vector<std::string> shown;
  static const Case* current = nullptr;
  shown.clear();
  for (const Case& c : cases) {
    current = &c;
    auto block = FourLayers();
    block->chosenLayer = 0;  // no key: the field starts at "none"
    pl3::SetDialogHook("LAYEROPTIONSDLG", [](HWND d) {
      EXPECT_EQ(LayerFieldText(d, kLayerKeyField), "none");
      HWND field = GetDlgItem(d, kLayerKeyField);
      for (int key : current->keys) {
        // The sign tells the two messages apart. VK_DELETE is 46, which is also the character code
        // of a full stop, so sending it as WM_CHAR would type a character. Stored as -46 it goes
        // out as a key-down message with 46 instead. The other keys are positive and arrive as
        // characters.
        if (key < 0)
          SendMessage(field, WM_KEYDOWN, static_cast<WPARAM>(-key), 0);
        else
          SendMessage(field, WM_CHAR, static_cast<WPARAM>(key), 0);
      }
      shown.push_back(LayerFieldText(d, kLayerKeyField));
      pl3::ClickDialogButton(d, IDCANCEL);
    });
    EXPECT_EQ(RunLayerOptionsDialog(nullptr, block.get()), 0);
    // A refused key must leave the earlier one standing: 'a' followed by 'c' still shows 'A',
    // whereas 'a' followed by a space shows the space. The case number is the distance of the
    // current case from the start of the array.
    EXPECT_EQ(shown.back(), c.shown) << "case " << (&c - cases);
  }
}

TEST_F(LayerDialogs, EditLayerShowsTheRecordAndOkStoresItsFields) {
  auto block = FourLayers();
  block->chosenLayer = 2;
  static std::vector<std::string> partners;
  static std::string kind, name;
  static bool partnerEnabled = false;
  pl3::SetDialogHook("LAYEROPTIONSDLG", [](HWND d) {
    kind = LayerFieldText(d, kLayerKindText);
    name = LayerFieldText(d, kLayerNameField);
    partnerEnabled = IsWindowEnabled(GetDlgItem(d, kNextLayerCombo)) != FALSE;
    const auto n = static_cast<int>(SendDlgItemMessage(d, kNextLayerCombo, CB_GETCOUNT, 0, 0));
    // Collects the offered partners by text. Three records are copper, but Inner is not enabled,
    // so only Top and Bottom are expected, and the layer being edited is itself among them.
    for (int i = 0; i < n; ++i) {
      char text[128] = {};
      SendDlgItemMessage(d, kNextLayerCombo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      partners.push_back(text);
    }
    EXPECT_EQ(IsDlgButtonChecked(d, kLayerActiveCheck), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(SendDlgItemMessage(d, kLayerColourCombo, CB_GETCOUNT, 0, 0), 16);
    EXPECT_EQ(SendDlgItemMessage(d, kLayerColourCombo, CB_GETITEMDATA,
                                 static_cast<WPARAM>(SendDlgItemMessage(d, kLayerColourCombo, CB_GETCURSEL, 0, 0)), 0),
              4) << "the record's colour bit is selected";
    // Each edit differs from the stored value, so a field that OK failed to write would show. The
    // 100 characters must shrink to 63 plus the terminator, colour row 9 must become bit 1 << 9 in
    // place of 4, and choosing Bottom must turn the link from 1 into 2, a link to itself.
    pl3::TypeDialogText(d, kLayerNameField, std::string(100, 'n').c_str());
    pl3::SetDialogCheck(d, kLayerActiveCheck, false);
    pl3::PickDialogListItem(d, kLayerColourCombo, 9);
    pl3::PickDialogListText(d, kNextLayerCombo, "Bottom");
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(RunLayerOptionsDialog(nullptr, block.get()), 1);
  EXPECT_EQ(kind, "Copper");
  EXPECT_EQ(name, "Bottom");
  EXPECT_TRUE(partnerEnabled);
  EXPECT_EQ(partners, (std::vector<std::string>{"Top", "Bottom"})) << "enabled records of the kind only";
  const LayerRecord& r = block->table.layers[2];
  EXPECT_EQ(std::string(r.name), std::string(63, 'n')) << "cut to 63 characters";
  EXPECT_EQ(r.name[63], 0);
  EXPECT_EQ(r.planeBit, 1u << 9);
  EXPECT_EQ(r.nextLayer, 2);
  EXPECT_EQ(r.flags & kLayerVisible, 0u);
  EXPECT_EQ(r.letter, 'B') << "the key field was left alone";
}

TEST_F(LayerDialogs, AKeyGivenToOneLayerIsTakenFromTheOtherAndNoneKeepsTheOldKey) {
  auto block = FourLayers();
  block->chosenLayer = 2;  // Bottom, key 'B'
  pl3::SetDialogHook("LAYEROPTIONSDLG", [](HWND d) {
    // The lower-case letter is stored as 'T', the key Top already holds. A key may belong to one
    // layer only, so OK has to change two records: Bottom gains it and Top drops to 0.
    TypeIntoKeyField(d, 't');
    pl3::ClickDialogButton(d, IDOK);
  });
  ASSERT_EQ(RunLayerOptionsDialog(nullptr, block.get()), 1);
  EXPECT_EQ(block->table.layers[2].letter, 'T');
  EXPECT_EQ(block->table.layers[1].letter, 0) << "Top gave up its key";
  block->chosenLayer = 4;  // Paste, key 'P'
  // Registering under the same name replaces the hook above. The field does show "none" after
  // Delete, yet OK with that text leaves the stored 'P' in place, so emptying the field is no way
  // to remove a key.
  pl3::SetDialogHook("LAYEROPTIONSDLG", [](HWND d) {
    SendMessage(GetDlgItem(d, kLayerKeyField), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(LayerFieldText(d, kLayerKeyField), "none");
    pl3::ClickDialogButton(d, IDOK);
  });
  ASSERT_EQ(RunLayerOptionsDialog(nullptr, block.get()), 1);
  EXPECT_EQ(block->table.layers[4].letter, 'P');
}

// On a board of two copper layers the inner layers are not the board's: the
// "Next" column names the layer a next-layer step reaches.
TEST_F(LayerDialogs, TheNextColumnShowsTheLayerAStepReachesOnTheBoard) {
  LayerTable table{};
  BuildDefaultLayerTable(table, kEditorPcb);
  ApplyCopperLayerCount(table, 2);
  // A result of -1 means that the row has no partner to show. Inner layer 2 gives that on a board
  // of two copper layers, and a layer linked to itself, such as the top solder resist, gives its
  // own index.
  const struct {
    std::size_t layer;
    int next;
  } rows[] = {{Layer_Top, Layer_Bottom}, {Layer_Bottom, Layer_Top}, {Layer_TopSilkscreen, Layer_BottomSilkscreen},
              {Layer_TopSolderResist, Layer_TopSolderResist}, {Layer_PlatedSlot, -1}, {2, -1}};
  for (const auto& row : rows) EXPECT_EQ(LayerRowPartner(table, row.layer), row.next) << "layer " << row.layer;
  // The same table is changed from two copper layers to four, without being rebuilt. The inner
  // layers 2 and 3 now belong to the board, so the step from the top stops at 2 and the one from 3
  // reaches the bottom.
  ApplyCopperLayerCount(table, 4);
  EXPECT_EQ(LayerRowPartner(table, Layer_Top), 2);
  EXPECT_EQ(LayerRowPartner(table, 3), Layer_Bottom);
}

// Edit Layer on the top copper: what "Next Layer:" shows on opening, and the
// top's link after OK, on a board of the given copper layer count whose top
// copper links to `link` (-1: as a new board's does), the partner chosen by
// name first (none: left as it opened).
struct PartnerEdit {
  std::string shown;
  std::uint8_t link;
};
// Read by EditTopLayerPartner on each call, so a test that fills it must empty it again before it
// ends, or later calls would also run with those layers switched off.
std::vector<std::uint8_t> gSwitchedOff;  // layers Edit Layer finds not selectable
PartnerEdit EditTopLayerPartner(std::uint32_t layers, const char* choose, int link = -1) {
  LayerTable table{};
  BuildDefaultLayerTable(table, kEditorPcb);
  ApplyCopperLayerCount(table, layers);
  // The link and the switched-off flags are set after the copper layer count and before the block
  // is prepared, so the dialog opens on the finished table. The local table is not touched
  // afterwards and serves as the state before the edit.
  if (link >= 0) table.layers[Layer_Top].nextLayer = static_cast<std::uint8_t>(link);
  for (std::uint8_t off : gSwitchedOff) table.layers[off].flags &= ~kLayerSelectable;
  auto block = std::make_unique<SelectLayerBlock>();
  PrepareSelectLayerBlock(block.get(), table, Layer_Top, 0);
  static std::string shown, chosen;
  shown.clear();
  chosen = choose ? choose : "";
  pl3::SetDialogHook("LAYEROPTIONSDLG", [](HWND d) {
    char text[128] = {};
    const LRESULT at = SendDlgItemMessage(d, kNextLayerCombo, CB_GETCURSEL, 0, 0);
    // With no selection the index is negative, and the text stays empty instead of being fetched
    // for a row that does not exist.
    if (at >= 0)
      SendDlgItemMessage(d, kNextLayerCombo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    shown = text;
    if (!chosen.empty()) pl3::PickDialogListText(d, kNextLayerCombo, chosen.c_str());
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(RunLayerOptionsDialog(nullptr, block.get()), 1);
  // Comparing the whole table is stricter than checking the link: OK on an untouched dialog may
  // not alter a single byte of any layer.
  if (!choose) {
    LayerTable unchanged = table;
    EXPECT_EQ(std::memcmp(&unchanged, &block->table, sizeof unchanged), 0) << "OK on an unchanged dialog";
  }
  return {shown, block->table.layers[Layer_Top].nextLayer};
}

// The top copper links to "Inner Layer 1" on every board: a board of two
// layers shows the bottom layer a step reaches, and OK leaves the link to
// the inner layer, so that one added later is not skipped; a partner the
// user chooses is stored.
TEST_F(LayerDialogs, EditLayerAcceptedUnchangedKeepsTheNextLayerLink) {
  // The shown partner and the stored link differ here on purpose. The combo shows "Bottom Layer"
  // because the step passes over the inner layers, while the link stays 2. Writing the shown
  // selection back on OK would lose it.
  PartnerEdit two = EditTopLayerPartner(2, nullptr);
  EXPECT_EQ(two.shown, "Bottom Layer");
  EXPECT_EQ(two.link, 2) << "still \"Inner Layer 1\"";
  PartnerEdit four = EditTopLayerPartner(4, nullptr);
  EXPECT_EQ(four.shown, "Inner Layer 1");
  EXPECT_EQ(four.link, 2);
  EXPECT_EQ(EditTopLayerPartner(4, "Bottom Layer").link, Layer_Bottom);
  EXPECT_EQ(EditTopLayerPartner(2, "Top Layer").link, Layer_Top);
}

// A link the user set earlier, to a layer the board has though a new board's
// top links elsewhere: "Next Layer:" shows that layer, whatever the layers'
// order, and OK keeps it; another chosen is stored.
TEST_F(LayerDialogs, EditLayerShowsTheStoredLinkWhereItDiffersFromANewBoards) {
  const struct {
    std::uint32_t layers;
    std::uint8_t link;
    const char* name;
  } cases[] = {{4, Layer_Bottom, "Bottom Layer"}, {4, 3, "Inner Layer 2"}, {6, 4, "Inner Layer 3"},
               {4, Layer_Top, "Top Layer"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.layers) + " layers, the top linked to " + c.name);
    // Each case runs twice from the same starting link. The first run leaves the combo alone and
    // must keep the link; the second picks "Inner Layer 1" and must store 2, which none of the
    // cases starts with.
    const PartnerEdit kept = EditTopLayerPartner(c.layers, nullptr, c.link);
    EXPECT_EQ(kept.shown, c.name);
    EXPECT_EQ(kept.link, c.link);
    EXPECT_EQ(EditTopLayerPartner(c.layers, "Inner Layer 1", c.link).link, 2);
  }
}

// The linked layer switched off (not listed, so that a next-layer step
// passes over it to the layer it links to in turn): "Next Layer:" shows
// the layer the step reaches, not a neighbour by number nor the bottom,
// and OK leaves the link as it was.
TEST_F(LayerDialogs, EditLayerShowsWhereTheStepGoesPastASwitchedOffLink) {
  // A link of -1 keeps the new board's link to layer 2. In the third case 2 and 3 are off, so the
  // step goes 2, 3, 4 and shows "Inner Layer 3", while 2 stays stored. In the last, the link 4 and
  // then 5 are off, which leads to the bottom layer with 4 kept.
  const struct {
    std::uint32_t layers;
    int link;
    std::vector<std::uint8_t> off;
    const char* shown;
    std::uint8_t stored;
  } cases[] = {{4, -1, {2}, "Inner Layer 2", 2},
               {6, -1, {2}, "Inner Layer 2", 2},
               {6, -1, {2, 3}, "Inner Layer 3", 2},
               {6, 3, {3}, "Inner Layer 3", 3},
               {6, 4, {4, 5}, "Bottom Layer", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.layers) + " layers, " + std::to_string(c.off.size()) + " off, shows " + c.shown);
    gSwitchedOff = c.off;
    const PartnerEdit kept = EditTopLayerPartner(c.layers, nullptr, c.link);
    EXPECT_EQ(kept.shown, c.shown);
    EXPECT_EQ(kept.link, c.stored);
  }
  // The checks in the loop do not end the test when they fail, so this line is reached and the
  // list does not leak into later tests.
  gSwitchedOff.clear();
}

TEST_F(LayerDialogs, EditLayerOfALayerNotEnabledDisablesTheNextLayerAndCancelChangesNothing) {
  auto block = FourLayers();
  block->chosenLayer = 3;
  // A copy of the whole block, so the comparison at the end also covers the chosen layer and not
  // just the table. The name and the key typed in the hook must both be gone after Cancel.
  const auto before = std::make_unique<SelectLayerBlock>(*block);
  // Starts as true so that the later check for false depends on the hook having run and found the
  // combo disabled.
  static bool partnerEnabled = true;
  pl3::SetDialogHook("LAYEROPTIONSDLG", [](HWND d) {
    partnerEnabled = IsWindowEnabled(GetDlgItem(d, kNextLayerCombo)) != FALSE;
    pl3::TypeDialogText(d, kLayerNameField, "Renamed");
    TypeIntoKeyField(d, 'q');
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(RunLayerOptionsDialog(nullptr, block.get()), 0);
  EXPECT_FALSE(partnerEnabled);
  EXPECT_EQ(std::memcmp(before.get(), block.get(), sizeof *block), 0);
}

TEST_F(LayerDialogs, ConfigureLayersListsEveryLayerInUseAndKeepsAnEditOnlyWhenEditLayerEndsWithOk) {
  auto block = FourLayers();
  static std::vector<int> rows;
  pl3::SetDialogHook("ADVANCEDLAYERDLG", [](HWND d) {
    rows = ListedLayers(d, kLayerTableList);
    // The click opens Edit Layer inside this hook and returns once that dialog has ended, so the
    // checks below see its result. The first edit is cancelled and the second accepted, with the
    // selection moved to Inner in between.
    pl3::ClickDialogButton(d, kEditLayerButton);  // Top's row is selected as the chosen layer
    pl3::PickDialogListItem(d, kLayerTableList, RowOfLayer(d, 3));
    pl3::ClickDialogButton(d, kEditLayerButton);
    EXPECT_STREQ(DialogBlock(d)->table.layers[3].name, "Inner Two");
    EXPECT_STREQ(DialogBlock(d)->table.layers[1].name, "Top") << "Cancel in Edit Layer kept the list";
    pl3::ClickDialogButton(d, IDOK);
  });
  static int edits = 0;
  edits = 0;
  pl3::SetDialogHook("LAYEROPTIONSDLG", [](HWND d) {
    // One hook serves both edits and tells them apart by the counter: the first types "Top Two"
    // and cancels, the second types "Inner Two" and accepts. The counter is reset before the run
    // because a static is initialised only once.
    pl3::TypeDialogText(d, kLayerNameField, ++edits == 1 ? "Top Two" : "Inner Two");
    pl3::ClickDialogButton(d, edits == 1 ? IDCANCEL : IDOK);
  });
  EXPECT_EQ(RunAdvancedLayerDialog(nullptr, block.get()), 1);
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3})) << "every record in use, active or not";
  EXPECT_EQ(edits, 2);
  EXPECT_STREQ(block->table.layers[3].name, "Inner Two");
  EXPECT_EQ(block->chosenLayer, 3) << "the selected row's layer is chosen";
}

TEST_F(LayerDialogs, ConfigureLayersAsksForARowAndTypedKeysSelectTheirLayer) {
  auto block = FourLayers();
  // No listed row carries layer 9, so the Edit button has nothing to work on and must answer with
  // a message box instead of opening Edit Layer.
  block->chosenLayer = 9;  // no row selected
  static int selectedAfterKey = -1;
  pl3::SetDialogHook("ADVANCEDLAYERDLG", [](HWND d) {
    pl3::ClickDialogButton(d, kEditLayerButton);
    SendMessage(GetDlgItem(d, kLayerTableList), WM_CHAR, 'b', 0);
    selectedAfterKey = static_cast<int>(SendDlgItemMessage(d, kLayerTableList, LB_GETCURSEL, 0, 0));
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(RunAdvancedLayerDialog(nullptr, block.get()), 0);
  // Must stop the test on failure, since the lines after it index the first record.
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "No layers are selected");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Edit Layer");
  EXPECT_EQ(selectedAfterKey, 2) << "Bottom's row";
}

TEST_F(LayerDialogs, MissingBlocksAreReportedByName) {
  const struct {
    int (*run)(HWND, SelectLayerBlock*);
    const char* message;
  } cases[] = {{&RunAdvancedLayerDialog, "AdvancedLayerDlg called without LParam"},
               {&RunLayerOptionsDialog, "LayerOptionsDlg called without LParam"},
               {&RunLayerColourDialog, "LayerColourDlg called without LParam"},
               {&RunSubLayerOptionsDialog, "LayerOptionsDlg called without LParam"},
               {&RunColourOptionsDialog, "LayerOptionsDlg called without LParam"}};
  for (const auto& c : cases) {
    pl3::ClearResponderRecords();
    // The five functions share one signature, so a table can call them alike. A null block gives
    // the same 0 as Cancel, and the recorded box is what tells the two apart.
    EXPECT_EQ(c.run(nullptr, nullptr), 0);
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
    EXPECT_EQ(pl3::ResponderRecords()[0].text, c.message);
    EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
  }
}

TEST_F(LayerDialogs, ShapeColoursHaveTheirOwnColumnsAndEditorsThatStoreLess) {
  auto block = FourLayers();
  static std::vector<std::string> titles;
  pl3::SetDialogHook("LAYERCOLOURDLG", [](HWND d) {
    HWND header = GetDlgItem(d, kLayerTableHeader);
    const auto n = static_cast<int>(SendMessage(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[32] = {};
      // The header fills in only what the mask asks for, and writes the text into the buffer
      // supplied here, so the mask, the pointer and the size must be set before the message is
      // sent.
      HDITEM item{};
      item.mask = HDI_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessage(header, HDM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      titles.push_back(text);
    }
    pl3::PickDialogListItem(d, kLayerTableList, RowOfLayer(d, 2));
    pl3::ClickDialogButton(d, kEditLayerButton);
    pl3::ClickDialogButton(d, IDOK);
  });
  pl3::SetDialogHook("SUBLAYEROPTIONSDLG", [](HWND d) {
    // This editor has no next-layer combo, which matches the missing "Next" column in the list
    // that opens it. It does have a key field, and the typed 'k' must be stored as 'K'.
    EXPECT_EQ(GetDlgItem(d, kNextLayerCombo), nullptr);
    pl3::TypeDialogText(d, kLayerNameField, "Outline");
    TypeIntoKeyField(d, 'k');
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(RunLayerColourDialog(nullptr, block.get()), 1);
  EXPECT_EQ(titles, (std::vector<std::string>{"Name", "Colour", "Active", "Key"}));
  EXPECT_STREQ(block->table.layers[2].name, "Outline");
  EXPECT_EQ(block->table.layers[2].letter, 'K');

  // Edit Shape Colour: the name and the colour, nothing else.
  block->chosenLayer = 1;
  pl3::SetDialogHook("COLOUROPTIONSDLG", [](HWND d) {
    EXPECT_EQ(GetDlgItem(d, kLayerKeyField), nullptr);
    pl3::TypeDialogText(d, kLayerNameField, "Fill");
    pl3::PickDialogListItem(d, kLayerColourCombo, 15);
    pl3::ClickDialogButton(d, IDOK);
  });
  // A copy taken before the dialog runs, whereas r below refers to the live record. Only the name
  // and the colour may differ: row 15 gives 1 << 15 = 0x8000, and flags, key and link must match
  // the copy.
  const LayerRecord before = block->table.layers[1];
  EXPECT_EQ(RunColourOptionsDialog(nullptr, block.get()), 1);
  const LayerRecord& r = block->table.layers[1];
  EXPECT_STREQ(r.name, "Fill");
  EXPECT_EQ(r.planeBit, 0x8000u);
  EXPECT_EQ(r.flags, before.flags);
  EXPECT_EQ(r.letter, before.letter);
  EXPECT_EQ(r.nextLayer, before.nextLayer);
}

// The Layer command on a window: Configure Layers on a copy of its table.
class LayerCommand : public LayerDialogs {
 protected:
  void SetUp() override {
    LayerDialogs::SetUp();
    window = std::make_unique<CurrentWindowData>(kEditorPcb);
    // The table is copied out of a temporary block, which lives until the end of this statement.
    window->layerTable = FourLayers()->table;
    window->CurrentLayer = 1;
    ActiveWindowData = window.get();
    // A plain window is enough here, because the layers come from ActiveWindowData and the tests
    // only need a valid handle to pass to the command.
    view = CreateWindowA("STATIC", "view", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(view);
    // ActiveWindowData does not own the window data. It is cleared here because the fixture's
    // unique_ptr frees the object after TearDown, which would leave the global dangling.
    ActiveWindowData = nullptr;
    LayerDialogs::TearDown();
  }
  static void RenameTopThen(int button) {
    static int ending = IDOK;
    // Assigned apart from its initialiser, which runs only on the first call. Without this line a
    // second call with another button would still end the dialog the first way.
    ending = button;
    pl3::SetDialogHook("LAYEROPTIONSDLG", [](HWND d) {
      pl3::TypeDialogText(d, kLayerNameField, "Component Side");
      pl3::ClickDialogButton(d, IDOK);
    });
    pl3::SetDialogHook("ADVANCEDLAYERDLG", [](HWND d) {
      pl3::ClickDialogButton(d, kEditLayerButton);  // the current layer's row
      EXPECT_STREQ(DialogBlock(d)->table.layers[1].name, "Component Side");
      pl3::ClickDialogButton(d, ending);
    });
  }
  std::unique_ptr<CurrentWindowData> window;
  HWND view = nullptr;
};

TEST_F(LayerCommand, CancelInConfigureLayersAfterAnEditLayerOkLeavesTheWindowsLayers) {
  // Edit Layer ends with OK in both runs, and the hook sees the new name in the dialog's block
  // each time. Only the button of the outer dialog decides whether the name reaches the window's
  // table. The two runs also show that commands 302 and 2260 lead to the same dialog.
  RenameTopThen(IDCANCEL);
  EXPECT_EQ(RunLayerDialogCommand(302, view), 0);
  EXPECT_STREQ(window->layerTable.layers[1].name, "Top");
  RenameTopThen(IDOK);
  EXPECT_EQ(RunLayerDialogCommand(2260, view), 1);
  EXPECT_STREQ(window->layerTable.layers[1].name, "Component Side");
  EXPECT_EQ(window->CurrentLayer, 1);
}

TEST_F(LayerCommand, ShapeColourEditsTheCurrentLayersColour) {
  window->CurrentLayer = 2;
  pl3::SetDialogHook("COLOUROPTIONSDLG", [](HWND d) {
    pl3::PickDialogListItem(d, kLayerColourCombo, 3);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(RunLayerDialogCommand(2255, view), 1);
  // Colour row 3 is stored as 1 << 3 = 8, replacing the 4 that layer 2 started with.
  EXPECT_EQ(window->layerTable.layers[2].planeBit, 8u);
  EXPECT_EQ(RunLayerDialogCommand(302, nullptr), 0) << "nothing without a window";
}

}  // namespace
