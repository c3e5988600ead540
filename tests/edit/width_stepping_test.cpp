/*
 * Drives the four width commands against a window block whose size table is parsed from a short
 * text, and checks which size index they leave behind. A test puts an item in hand or sets an edit
 * mode, calls a command with null arguments so that it works on ActiveWindowData, then reads the
 * item back. A dialog hook answers the size notice and records it in gNotice, while refusals are
 * read from the responder's records. The last test opens the notice dialog directly. Registry
 * flags and hook are set afresh before each test, because both outlast a single command.
 */
#include "edit/width_stepping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core_utilities.h"
#include "app/invalid_size_dialog.h"
#include "app/registry_values.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/editor_modes.h"
#include "objects/graphic_records.h"
#include "objects/size_text.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/app/pending_fakes.h"
#include "tests/app/size_command_fakes.h"

namespace {

// Lines: 0.1 on, 0.2 on (default), 0.3 off, 0.4 on, 0.5 off; Holes: 1, 2 on;
// Fonts: 8 on, 16 off, 32 on.
const char kSizes[] =
    "[Lines]\r\n"
    "\"0.1\" \"mm\" \"\" \"Y\" \"\"\r\n\"0.2\" \"mm\" \"\" \"D\" \"\"\r\n\"0.3\" \"mm\" \"\" \"N\" \"\"\r\n"
    "\"0.4\" \"mm\" \"\" \"Y\" \"\"\r\n\"0.5\" \"mm\" \"\" \"N\" \"\"\r\n"
    "[Holes]\r\n\"1\" \"mm\" \"\" \"Y\" \"\"\r\n\"2\" \"mm\" \"\" \"Y\" \"\"\r\n"
    "[Fonts]\r\n\"8\" \"\" \"Y\" \"\"\r\n\"16\" \"\" \"N\" \"\"\r\n\"32\" \"\" \"Y\" \"\"\r\n";

// What the dialog hooks saw. It lives at file scope because the hooks are lambdas without captures
// and can reach nothing in the fixture.
struct NoticeSeen {
  int shown = 0;
  std::string caption, text;
};
NoticeSeen gNotice;

// Owns the window block and the record in hand. The block refers to the record and to the size
// table by raw pointers, so TearDown has to settle both before the members are destroyed.
class WidthStepping : public testing::Test {
 protected:
  void SetUp() override {
    gNotice = {};
    SwitchNoticeOff(0);  // the registry file outlives a test
    // The length leaves out the literal's closing null. Ownership of the parsed table passes to
    // the raw pointer here and ends with FreeSizeTable in TearDown.
    window.sizeTable = ParseSizeText(kSizes, sizeof kSizes - 1).release();
    ActiveWindowData = &window;
    record = NewEntityRecord();
    pl3::SetDialogHook(kInvalidSizeDialogId, [](HWND dialog) {
      // One buffer serves both reads, as each is copied to gNotice before the next overwrites it.
      // At most 127 characters and a null fit.
      char buffer[128] = {};
      ++gNotice.shown;
      GetWindowTextA(dialog, buffer, sizeof buffer);
      gNotice.caption = buffer;
      GetDlgItemTextA(dialog, kInvalidSizeText, buffer, sizeof buffer);
      gNotice.text = buffer;
      // Closes the dialog from inside its own hook, so that the command under test can return
      // without a user.
      pl3::ClickDialogButton(dialog, IDOK);
    });
  }
  void TearDown() override {
    // Cleared first, so the block holds no pointer to the record once the fixture destroys it.
    window.PendingRecord = nullptr;
    window.sizeTable = FreeSizeTable(window.sizeTable);
    ReleaseTower(&window.TemporaryEntity);
    pl3::ClearDialogHooks();
  }
  // A track in hand (mode 1) at a size index, indexed or custom.
  void TrackInHand(std::uint32_t index, bool indexed = true, std::uint8_t state = 0) {
    record->header.recordType = Type_Track;
    record->header.state = state;
    // This flag is what makes the index count. Without it the index is still stored, but the size
    // is treated as custom.
    record->head().sizeFlags = indexed ? kSizeByIndex : 0;
    record->head().sizeIndex = index;
    window.PendingRecord = record.get();
    window.EditMode = 1;
  }
  // Writes the whole Flags value, not one bit. Bit 0 decides about the notice: 0 and 0x10 let it
  // appear, 0x11 suppresses it.
  static void SwitchNoticeOff(DWORD flags) {
    HKEY key = nullptr;
    ASSERT_EQ(CreateProgramRegistryKey(HKEY_CURRENT_USER, "Initialisation", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                       &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "Flags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags), sizeof flags);
    RegCloseKey(key);
  }
  CurrentWindowData window{kEditorPcb};
  std::unique_ptr<EntityRecord> record;
};

// The walk goes from 0.2 (index 1) over 0.3 to 0.4 (index 3), back to 1, then to the ends 0 and 3.
// Landing on 1 again shows that the default mark D counts as on.
TEST_F(WidthStepping, StepsThroughTheOnEntriesOnly) {
  TrackInHand(1);
  IncreaseWidth(nullptr, nullptr);
  EXPECT_EQ(record->head().sizeIndex, 3u);  // 0.3 is off
  DecreaseWidth(nullptr, nullptr);
  EXPECT_EQ(record->head().sizeIndex, 1u);
  MinimiseWidth(nullptr, nullptr);
  EXPECT_EQ(record->head().sizeIndex, 0u);
  MaximiseWidth(nullptr, nullptr);
  EXPECT_EQ(record->head().sizeIndex, 3u);  // 0.5 is off
  EXPECT_EQ(gNotice.shown, 0);
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

// A single step that finds no further entry leaves the index alone and shows the notice. A jump to
// an end that is already held is silent.
TEST_F(WidthStepping, AtTheEndTheNoticeNamesTheCommand) {
  TrackInHand(3);  // every entry after 0.4 is off
  IncreaseWidth(nullptr, nullptr);
  EXPECT_EQ(record->head().sizeIndex, 3u);
  EXPECT_EQ(gNotice.shown, 1);
  EXPECT_EQ(gNotice.caption, "Increase Width");
  EXPECT_EQ(gNotice.text, "Largest available size already selected");
  TrackInHand(0);
  DecreaseWidth(nullptr, nullptr);
  EXPECT_EQ(gNotice.shown, 2);
  EXPECT_EQ(gNotice.caption, "Decrease Width");
  EXPECT_EQ(gNotice.text, "Smallest available size already selected");
  // Maximising what is already the largest shows nothing.
  TrackInHand(3);
  MaximiseWidth(nullptr, nullptr);
  // Goes from 3 to 0, so neither this call nor the idle maximise before it adds to the two notices
  // counted so far.
  MinimiseWidth(nullptr, nullptr);
  EXPECT_EQ(record->head().sizeIndex, 0u);
  TrackInHand(0);
  MinimiseWidth(nullptr, nullptr);
  EXPECT_EQ(gNotice.shown, 2);
}

TEST_F(WidthStepping, WithTheNoticeSwitchedOffOnlyABeep) {
  SwitchNoticeOff(0x11);
  TrackInHand(3);
  // The counter may already be above zero, so only its growth is compared.
  const int beeps = pl3::BeepCount();
  IncreaseWidth(nullptr, nullptr);
  EXPECT_EQ(gNotice.shown, 0);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  SwitchNoticeOff(0x10);  // another bit set does not switch it off
  IncreaseWidth(nullptr, nullptr);
  EXPECT_EQ(gNotice.shown, 1);
}

TEST_F(WidthStepping, TickingTheBoxSwitchesFurtherNoticesOff) {
  // Starting from 0x4 shows that ticking the box adds bit 0 and keeps the other bits: 0x4 | 0x1 =
  // 0x5.
  SwitchNoticeOff(0x4);
  // Replaces the fixture's hook with one that ticks the box before pressing OK.
  pl3::SetDialogHook(kInvalidSizeDialogId, [](HWND dialog) {
    ++gNotice.shown;
    pl3::SetDialogCheck(dialog, kInvalidSizeNeverAgain, true);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  TrackInHand(3);
  IncreaseWidth(nullptr, nullptr);
  // The same blocked step again. Bit 0 is stored by now, so no dialog opens and the count stays at
  // one.
  IncreaseWidth(nullptr, nullptr);
  EXPECT_EQ(gNotice.shown, 1);
  EXPECT_EQ(GetRegistryDword("Initialisation\\Flags", 0), 0x5u);
}

TEST_F(WidthStepping, ACustomSizeIsRefusedWithTheCommandsMessage) {
  struct Case {
    void (*command)(HWND, CurrentWindowData*);
    const char* text;
    const char* caption;
  } cases[] = {
      {&IncreaseWidth, "Unable to increase size - custom size is selected", "IncreaseWidth"},
      {&DecreaseWidth, "Unable to decrease size - custom size is selected", "DecreaseWidth"},
      {&MaximiseWidth, "Unable to maximise size - custom size is selected", "DecreaseWidth"},
      {&MinimiseWidth, "Unable to minimise size - custom size is selected", "DecreaseWidth"},
  };
  for (const Case& c : cases) {
    // Emptied for each row, so that a single record means a single refusal by this command.
    pl3::ClearResponderRecords();
    TrackInHand(2, false);
    c.command(nullptr, nullptr);
    // Has to hold before element 0 is read, hence ASSERT and not EXPECT.
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u) << c.text;
    EXPECT_EQ(pl3::ResponderRecords()[0].text, c.text);
    EXPECT_EQ(pl3::ResponderRecords()[0].caption, c.caption);
    EXPECT_EQ(record->head().sizeIndex, 2u);
  }
  EXPECT_EQ(gNotice.shown, 0);
}

// The record's state picks the list or rules stepping out. The outline stays at index 1 although
// 0.4 is on further up; the slot moves from 0 to 1 in Holes.
TEST_F(WidthStepping, OutlinesKeepTheirSizeAndSlotsStepInHoles) {
  TrackInHand(1, true, kStateBoardOutline);
  IncreaseWidth(nullptr, nullptr);
  EXPECT_EQ(record->head().sizeIndex, 1u);
  TrackInHand(0, true, kStatePlatedSlot);
  IncreaseWidth(nullptr, nullptr);
  EXPECT_EQ(record->head().sizeIndex, 1u);
  IncreaseWidth(nullptr, nullptr);  // the Holes list has two entries
  // One notice in all, from the slot at the end of its list. The outline's step passed without
  // any.
  EXPECT_EQ(gNotice.shown, 1);
  // The record is still pending, but in this mode it is no target, so index 0 stays although entry
  // 1 is on.
  window.EditMode = Mode_Idle;
  record->head().sizeIndex = 0;
  IncreaseWidth(nullptr, nullptr);
  EXPECT_EQ(record->head().sizeIndex, 0u);
}

// In this mode the text steps through Fonts, from index 0 over 16 to index 2. The same step in
// Lines would have stopped at index 1.
TEST_F(WidthStepping, APadNameInHandStepsInFonts) {
  record->header.recordType = Type_Text;
  record->head().sizeFlags = kSizeByIndex;
  record->head().sizeIndex = 0;
  window.PendingRecord = record.get();
  window.EditMode = Mode_PlacePadName;
  IncreaseWidth(nullptr, nullptr);
  EXPECT_EQ(record->head().sizeIndex, 2u);  // 16 points is off
}

// A custom size stops a step: the user then chooses a size (action 2), and
// that answer counts. First and Last Size are actions 7 and 8 of their own.
TEST_F(WidthStepping, EditSelectionChoosesASizeAfterACustomStopAndGoesToTheEndsByTheirOwnActions) {
  window.EditMode = Mode_EditSelection;
  // The first action is answered with 2, the custom stop, and the second with 1, the end of the
  // list. The recorded codes are ten times the action: 20 is action 2, 70 is action 7 and 80 is
  // action 8.
  sizefakes::Recorded().selectionResults = {2, 1};
  IncreaseWidth(nullptr, nullptr);
  EXPECT_EQ(sizefakes::Recorded().validated, (std::vector<std::uint32_t>{0, 20}));
  EXPECT_EQ(sizefakes::Recorded().performed, (std::vector<std::uint32_t>{0, 20}));
  EXPECT_EQ(gNotice.shown, 1);  // the retry's "at the end" counts
  sizefakes::Recorded().validated.clear();
  sizefakes::Recorded().performed.clear();
  // With validation refusing, the command has to stop before it performs the action, so only the
  // first list gains an entry.
  sizefakes::Recorded().selectionValid = 0;
  MinimiseWidth(nullptr, nullptr);
  EXPECT_EQ(sizefakes::Recorded().validated, (std::vector<std::uint32_t>{70}));
  EXPECT_TRUE(sizefakes::Recorded().performed.empty());
  sizefakes::Recorded().validated.clear();
  sizefakes::Recorded().selectionValid = 1;
  MaximiseWidth(nullptr, nullptr);
  EXPECT_EQ(sizefakes::Recorded().performed, (std::vector<std::uint32_t>{80}));
}

TEST_F(WidthStepping, ADesignatorInHandStepsItsInfoOrAsksForASize) {
  DesignatorInfo designator{};
  designator.flags = kDesignatorSizeIndexed;
  designator.sizeIndex = 0;
  // The designator is stored as the payload of a tower's last level. Once it is the window's
  // TemporaryEntity, TearDown releases it.
  Tower* root = NewTower(0);
  LastLevel(root).typeCode = Type_DesignatorInfo;
  InsertAtLastLevel(root, sizeof designator);
  std::memcpy(EntityPayload(TowerEntity(root)), &designator, sizeof designator);
  window.TemporaryEntity = root;
  window.EditMode = Mode_PlaceDesignator;
  IncreaseWidth(nullptr, nullptr);
  DesignatorInfo after{};
  // Read back from the tower, since the command changes the stored bytes and not the local struct.
  std::memcpy(&after, EntityPayload(TowerEntity(root)), sizeof after);
  EXPECT_EQ(after.sizeIndex, 2u);
  EXPECT_EQ(sizefakes::Recorded().itemSizeChoices, 0);
  // With this bit set the command asks for a size instead of stepping, which the choice counter
  // shows by going from 0 to 1.
  after.display = 0x2;
  std::memcpy(EntityPayload(TowerEntity(root)), &after, sizeof after);
  IncreaseWidth(nullptr, nullptr);
  EXPECT_EQ(sizefakes::Recorded().itemSizeChoices, 1);
}

// A designator given in points steps from the font list's entry of that
// size, as the status bar names it ("Text Designator (8)"); a size the list
// does not hold, or one brought in with the item, is custom and refused.
TEST_F(WidthStepping, ADesignatorInPointsStepsFromTheListsEntryOfItsSize) {
  struct Case {
    std::uint16_t flags;
    std::int32_t points;
    std::uint32_t index;  // after Next Size
    bool refused;
  } cases[] = {
      {0, 8, 2, false},                   // 8 points: entry 0, the next on entry is 32
      {0, 32, 2, false},                  // the last on entry: the end is reached
      {0, 12, 0, true},                   // no entry of 12 points
      {kDesignatorSizeOwn, 8, 0, true},   // its own size, kept whatever the list holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    pl3::ClearResponderRecords();
    gNotice = {};
    DesignatorInfo designator{};
    designator.flags = c.flags;
    designator.explicitSize = c.points;
    Tower* root = NewTower(0);
    LastLevel(root).typeCode = Type_DesignatorInfo;
    InsertAtLastLevel(root, sizeof designator);
    std::memcpy(EntityPayload(TowerEntity(root)), &designator, sizeof designator);
    // Releases the previous row's tower, which would be lost if the pointer were simply
    // overwritten.
    ReleaseTower(&window.TemporaryEntity);
    window.TemporaryEntity = root;
    window.EditMode = Mode_PlaceDesignator;
    IncreaseWidth(nullptr, nullptr);
    DesignatorInfo after{};
    std::memcpy(&after, EntityPayload(TowerEntity(root)), sizeof after);
    std::vector<std::string> boxes;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) boxes.push_back(r.text);
    if (c.refused) {
      EXPECT_EQ(boxes, std::vector<std::string>{"Unable to increase size - custom size is selected"});
      EXPECT_EQ(after.flags, c.flags) << "left as it was";
    } else {
      EXPECT_TRUE(boxes.empty());
      // A match turns the size in points into an index, even where no step follows: 32 points is
      // entry 2, nothing on lies after it, and the designator ends up indexed at 2 with the notice
      // shown.
      EXPECT_TRUE(after.flags & kDesignatorSizeIndexed);
      EXPECT_EQ(after.sizeIndex, c.index);
      EXPECT_EQ(gNotice.shown, c.points == 32 ? 1 : 0) << "the end's notice";
    }
  }
}

// The Configure button cancels the current operation whatever the editor kind, but opens the size
// sheet only for kinds that have one. The dialog returns 1 either way.
TEST_F(WidthStepping, ConfigureSizesCancelsAndOpensTheSheetForKindsWithSizes) {
  pl3::SetDialogHook(kInvalidSizeDialogId, [](HWND dialog) { pl3::ClickDialogButton(dialog, kInvalidSizeConfigure); });
  const InvalidSizeBlock block{"Increase Width", "Largest available size already selected", 1};
  EXPECT_EQ(ShowInvalidSizeDialog(nullptr, block), 1);
  EXPECT_EQ(std::count(pendingfakes::Recorded().operations.begin(), pendingfakes::Recorded().operations.end(),
                       "CancelCurrentOperation"),
            1);
  EXPECT_EQ(sizefakes::Recorded().configureSizes, 1);
  window.editorKind = kEditorPackage;
  EXPECT_EQ(ShowInvalidSizeDialog(nullptr, block), 1);
  // The second cancel brings the total to two, while the sheet's count stays at the one from the
  // PCB editor.
  EXPECT_EQ(pendingfakes::Recorded().operations.size(), 2u);
  EXPECT_EQ(sizefakes::Recorded().configureSizes, 1);
}

}  // namespace
