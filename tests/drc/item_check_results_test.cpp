// The "DRC Results" list of a check word, read from the real dialog, and
// "Perform DRC" of a pad-stack editor storing its word in the item.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/command_seams.h"
#include "app/configuration_options.h"
#include "drc/item_check_results.h"
#include "edit/item_boxes.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/user.h"
#include "tests/drc/item_check_fixture.h"

namespace {

using displaytest::Hole;
using drctest::M;

struct Shown {
  std::string caption, first, second;
  std::vector<std::string> lines;
  LRESULT extent = 0;
};

std::string ItemText(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// Reads the dialog when it opens and presses the button.
void ReadResults(Shown* shown, int button) {
  pl3::SetDialogHook("SaveDRCInfoDlg", [shown, button](HWND dialog) {
    char caption[64] = {};
    GetWindowText(dialog, caption, sizeof caption);
    shown->caption = caption;
    shown->first = ItemText(dialog, kItemCheckFirstText);
    shown->second = ItemText(dialog, kItemCheckSecondText);
    const LRESULT n = SendDlgItemMessage(dialog, kItemCheckResultList, LB_GETCOUNT, 0, 0);
    for (LRESULT k = 0; k < n; ++k) {
      char line[256] = {};
      SendDlgItemMessage(dialog, kItemCheckResultList, LB_GETTEXT, static_cast<WPARAM>(k),
                         reinterpret_cast<LPARAM>(line));
      shown->lines.push_back(line);
    }
    shown->extent = SendDlgItemMessage(dialog, kItemCheckResultList, LB_GETHORIZONTALEXTENT, 0, 0);
    pl3::ClickDialogButton(dialog, button);
  });
}

class ItemCheckResults : public itemtest::ItemCheckTest {
 protected:
  void SetUp() override {
    itemtest::ItemCheckTest::SetUp();
    kept[0] = ItemCheckErrorMask;
    kept[1] = ItemCheckWarningMask;
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    ItemCheckErrorMask = kept[0];
    ItemCheckWarningMask = kept[1];
    itemtest::ItemCheckTest::TearDown();
  }
  std::uint32_t kept[2]{};
};

TEST_F(ItemCheckResults, EachBitIsListedByItsSeverity) {
  struct Case {
    const char* what;
    std::uint32_t bits, errors, warnings;
    std::vector<std::string> lines;
  };
  const std::string contact = "Contact between pads";
  const Case cases[] = {
      {"a warning", 0x4, 0x0, 0x4, {"Warning \t- " + contact}},
      {"neither mask", 0x4, 0x0, 0x0, {"DRC Passed"}},
      {"error before warning", 0x4, 0x4, 0x4, {"Error \t- " + contact}},
      {"bit 0 whatever the masks", 0x1, 0x0, 0x1, {"Error \t- Not all copper is connected"}},
      {"no failures", 0x0, 0xFFFFFFFF, 0xFFFFFFFF, {"DRC Passed"}},
      {"in bit order", 0x2000000 | 0x200 | 0x8, 0x0, 0x2000008,
       {"Warning \t- The defined origin is outside the bounds of the copper", "Error \t- No copper has been defined",
        "Warning \t- Padstack is missing a paste mask layer"}},
      {"bits past the table", 0x80000000, 0xFFFFFFFF, 0xFFFFFFFF, {"DRC Passed"}},
  };
  for (const Case& c : cases) {
    Shown shown;
    ReadResults(&shown, IDOK);
    EXPECT_EQ(ShowDRCFailures(c.bits, c.errors, c.warnings), 1) << c.what;
    EXPECT_EQ(shown.lines, c.lines) << c.what;
    EXPECT_EQ(shown.caption, "DRC Results");
    // The failure heading stands over failures only: a pass is not reported
    // as a failure.
    const bool passed = c.lines == std::vector<std::string>{"DRC Passed"};
    EXPECT_EQ(shown.first, passed ? "" : "The DRC was failed on the following points:") << c.what;
    EXPECT_EQ(shown.second, "");
    std::size_t longest = 0;
    for (const std::string& l : c.lines) longest = std::max(longest, l.size());
    EXPECT_GE(shown.extent, static_cast<LRESULT>(longest)) << c.what << ": the extent takes in the longest line";
  }
}

TEST_F(ItemCheckResults, CancelGivesZeroAndAMissingBlockIsReported) {
  Shown shown;
  ReadResults(&shown, IDCANCEL);
  EXPECT_EQ(ShowDRCFailures(0x1, 0, 0), 0);
  pl3::ClearDialogHooks();
  pl3::ClearResponderRecords();
  EXPECT_EQ(DialogBoxParam(nullptr, "SaveDRCInfoDlg", nullptr, &ItemCheckResultDlgProc, 0), 0);
  std::vector<std::string> boxes;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords()) boxes.push_back(r.caption + ": " + r.text);
  EXPECT_EQ(boxes, std::vector<std::string>{"Error: SaveDRCInfoDlg called without LParam"});
}

TEST_F(ItemCheckResults, PerformDRCInThePadStackEditorStoresTheWordAndListsIt) {
  UseItem(Type_PadStackDefinition, kEditorPadStack);
  window->KindOptions = &window->SurfaceMount;
  window->SurfaceMount = 0;
  ItemCheckErrorMask = 0x00A18064;
  ItemCheckWarningMask = 0x031E0808;
  Store(design, Type_Origin, OriginRecord{0, 0, 0});
  AddLayers(design, {{1}, {2}, {32}, {34}}, 1000);
  Store(design, Type_Hole, Hole(0, 0, 300, 300, 0));
  Shown shown;
  ReadResults(&shown, IDOK);
  EXPECT_EQ(ShowDocumentDRCFailures(nullptr, design), 1);
  const std::uint8_t* p = ChildPayloadOfAtLeast(design, Type_CompletionInfo, sizeof(CompletionInfoRecord));
  ASSERT_NE(p, nullptr);
  CompletionInfoRecord r;
  std::memcpy(&r, p, sizeof r);
  EXPECT_EQ(+r.itemType, Type_PadStackDefinition);
  // Copper on three layers that no plated hole joins (bit 0), the origin at
  // the pads' centre, off the top and bottom edges (bit 10), resist on one
  // side only (bit 24).
  EXPECT_EQ(+r.failureBits, 0x1u | 0x400u | 0x1000000u);
  EXPECT_EQ(+r.errorMask, 0x00A18064u);
  EXPECT_EQ(+r.warningMask, 0x031E0808u);
  EXPECT_NE(std::find(shown.lines.begin(), shown.lines.end(), "Warning \t- Padstack is missing a solder resist layer"),
            shown.lines.end());
  EXPECT_EQ(IsItemComplete(design), (r.failureBits & (r.errorMask | 0x69F793)) == 0 ? 1 : 0);
}

// A sound item's check, from its editor's "Perform DRC" and from the record
// it is stored with, shows "DRC Passed" without the failure heading; one
// that fails shows the heading over its failures.
TEST_F(ItemCheckResults, APassIsShownWithoutTheFailureHeading) {
  UseItem(Type_ShapeDefinition, kEditorShape);
  ItemCheckErrorMask = 0x00A18064;
  ItemCheckWarningMask = 0x031E0808;
  Store(design, Type_Origin, OriginRecord{M, M, 0});
  window->CoordinateOrigin = {M, M};
  Store(design, Type_Rectangle, drctest::Rectangle(1, M - 1000, M - 1000, M + 1000, M + 1000));
  Shown shown;
  ReadResults(&shown, IDOK);
  EXPECT_EQ(ShowDocumentDRCFailures(nullptr, design), 1);
  EXPECT_EQ(shown.lines, std::vector<std::string>{"DRC Passed"});
  EXPECT_EQ(shown.first, "");

  // A second shape apart from the first: the shape fails.
  Store(design, Type_Circle, drctest::Circle(1, M + 9000, M, 500));
  shown = Shown{};
  EXPECT_EQ(ShowDocumentDRCFailures(nullptr, design), 1);
  EXPECT_EQ(shown.lines, std::vector<std::string>{"Error \t- Not all shapes are connected"});
  EXPECT_EQ(shown.first, "The DRC was failed on the following points:");
  shown = Shown{};
  EXPECT_EQ(ShowRecordedCheckFailures(design), 1);
  EXPECT_EQ(shown.first, "The DRC was failed on the following points:");
}

// A check whose record differs from the stored one marks the item changed,
// so that closing asks to keep it; the same record again changes nothing.
TEST_F(ItemCheckResults, ACheckThatChangesTheRecordMarksTheItemChanged) {
  UseItem(Type_PadStackDefinition, kEditorPadStack);
  window->KindOptions = &window->SurfaceMount;
  window->SurfaceMount = 1;
  Store(design, Type_Origin, OriginRecord{0, 0, 0});
  AddLayers(design, {{1}, {34}}, 1000);
  const auto changed = [this] { return GetEntityData(design, Type_ModifiedNote) != nullptr; };
  const auto checkOnce = [this] {
    Shown shown;
    ReadResults(&shown, IDOK);
    ShowDocumentDRCFailures(nullptr, design);
    pl3::ClearDialogHooks();
  };
  struct Step {
    const char* what;
    bool addPaste;
    bool changedAfter;
  };
  for (const Step& step : {Step{"the first check records", false, true}, Step{"the same result again", false, false},
                           Step{"a paste layer clears bit 25", true, true}}) {
    SCOPED_TRACE(step.what);
    DeleteChildEntities(design, Type_ModifiedNote);
    if (step.addPaste) AddLayers(design, {{36}}, 1000);
    checkOnce();
    EXPECT_EQ(changed(), step.changedAfter);
  }
}

}  // namespace
