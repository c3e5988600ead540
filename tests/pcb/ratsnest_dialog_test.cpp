// Dialog 1152 driven as a user drives it: the settings it stores, the shown
// state it gives each net, and "Reset routes".
#include <gtest/gtest.h>

#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/ratsnest.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "tests/pcb/ratsnest_fixture.h"

namespace {

constexpr int kShowCrosses = 3316, kColoured = 3317, kLayerStyles = 3318, kNodeLimit = 3319, kPinLimit = 3320,
              kSymbolLimit = 3321, kMultiple = 3324, kReset = 3325, kList = 281, kShowButton = 337, kHideButton = 339;

// Each test hands Run a hook that works the controls and ends the dialog itself, by OK, Cancel or
// WM_CLOSE. The hook captures the test's locals by reference, and they are checked once Run has
// returned.
class RatsNestDialog : public ratstest::RatsnestTest {
 protected:
  void SetUp() override {
    RatsnestTest::SetUp();
    single = Definition({{0, 0}});
  }
  // Runs the dialog with the hook acting in it.
  void Run(pl3::DialogHook hook) {
    // The hook has to be set before the dialog opens, since it is what drives it.
    pl3::SetDialogHook(kRatsNestDialog, std::move(hook));
    RatsNestConfig(nullptr);
  }
  // A design counts as changed once it has a modified note among its children.
  bool Changed() {
    Tower* note = OpenChildTower(design, Type_ModifiedNote);
    const bool changed = note != nullptr;
    ReleaseTower(&note);
    return changed;
  }
  // The net's flags are the second word of its Net Info payload, at byte 4.
  static std::uint32_t Flags(const Tower* net) { return ReadU32(ChildPayloadOfAtLeast(net, Type_NetInfo, 8), 4); }
  Tower* single = nullptr;
};

TEST_F(RatsNestDialog, OkStoresTheButtonsAndEachLimitThatIsANumber) {
  // In order: the flags, then the node, pin and symbol limits.
  const std::uint32_t start[4] = {3, 100, 250, 5};
  std::copy(start, start + 4, window->RatsnestDisplay);
  bool greyed = false;
  Run([&](HWND d) {
    EXPECT_EQ(GetDlgItemInt(d, kPinLimit, nullptr, FALSE), 250u);
    pl3::SetDialogCheck(d, kShowCrosses, false);
    greyed = !IsWindowEnabled(GetDlgItem(d, kColoured)) && !IsWindowEnabled(GetDlgItem(d, kLayerStyles));
    pl3::SetDialogCheck(d, kMultiple, true);
    pl3::TypeDialogText(d, kNodeLimit, "lots");
    pl3::TypeDialogText(d, kPinLimit, "42");
    // Of the three texts only "42" is stored. "lots" and "-3" are not accepted as limits, so the
    // node limit stays 100 and the symbol limit 5.
    pl3::TypeDialogText(d, kSymbolLimit, "-3");
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_TRUE(greyed) << "clearing Show crosses greys both cross styles";
  // Coloured crosses stays ticked (greyed, still stored); the layer styles were off.
  EXPECT_EQ(window->RatsnestDisplay[kRatsFlags], kRatsColouredCrosses | kRatsMultipleLines);
  EXPECT_EQ(window->RatsnestDisplay[kRatsNodeLimit], 100u);
  EXPECT_EQ(window->RatsnestDisplay[kRatsPinLimit], 42u);
  EXPECT_EQ(window->RatsnestDisplay[kRatsSymbolLimit], 5u);
  EXPECT_TRUE(Changed());
}

// The expected 3 and 250 are the settings the window starts with, and no modified note may appear
// either.
TEST_F(RatsNestDialog, CancelChangesNothing) {
  Run([&](HWND d) {
    pl3::SetDialogCheck(d, kMultiple, true);
    pl3::TypeDialogText(d, kPinLimit, "7");
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(window->RatsnestDisplay[kRatsFlags], 3u);
  EXPECT_EQ(window->RatsnestDisplay[kRatsPinLimit], 250u);
  EXPECT_FALSE(Changed());
}

TEST_F(RatsNestDialog, ShowAndHideSetTheNetsAndAPartlyHiddenNetKeepsItsLines) {
  Tower* partly = Net(1, "N1", 3);
  Tower* hidden = Net(2, "N2", 2, 0);
  Tower* shown = Net(10, "N10", 2);
  for (std::uint32_t n : {1u, 2u, 3u}) Place(single, static_cast<std::int32_t>(n) * 100000, 0, {{1, n}});
  for (std::uint32_t n : {1u, 2u}) Place(single, static_cast<std::int32_t>(n) * 100000, 500000, {{2, n}});
  for (std::uint32_t n : {1u, 2u}) Place(single, static_cast<std::int32_t>(n) * 100000, 900000, {{10, n}});
  RebuildNetMembers();
  // This is the first line record of N1, whose shown bit is set. A shown net with hidden lines is
  // the partly hidden state that the dialog must leave as it is.
  auto* first = reinterpret_cast<RatsNestInfo*>(ChildPayloadOfAtLeast(partly, Type_RatsNestInfo, 40));
  first->a.flags |= kRatsEndHidden;
  HideAllRatsnests();  // every line of the others hidden too
  // Sets N10's shown bit and clears the hidden bits that HideAllRatsnests has just put on its
  // line, so N10 enters the dialog plainly shown.
  ShowNetRatsnest(10, 1);
  std::vector<std::string> names;
  Run([&](HWND d) {
    HWND list = GetDlgItem(d, kList);
    for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
      char text[32] = {};
      SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      names.push_back(text);
    }
    // N2 (hidden) is shown, N10 (shown) hidden; N1 is left alone.
    SendMessageA(list, LB_SETSEL, TRUE, 1);
    pl3::ClickDialogButton(d, kShowButton);
    // An index of -1 clears the whole selection; without this N2 would still be selected and be
    // hidden together with N10.
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    SendMessageA(list, LB_SETSEL, TRUE, 2);
    pl3::ClickDialogButton(d, kHideButton);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(names, (std::vector<std::string>{"N1", "N2", "N10"})) << "natural order";
  EXPECT_EQ(Flags(hidden) & kNetRatsnestShown, kNetRatsnestShown);
  EXPECT_EQ(Lines(hidden)[0].a.flags, 0u);
  EXPECT_EQ(Flags(shown) & kNetRatsnestShown, 0u);
  // Hiding a net clears only its shown bit; the line's own flags stay 0.
  EXPECT_EQ(Lines(shown)[0].a.flags, 0u);
  EXPECT_EQ(Flags(partly) & kNetRatsnestShown, kNetRatsnestShown);
  for (const RatsNestInfo& l : Lines(partly)) EXPECT_EQ(l.a.flags, kRatsEndHidden) << "state 3 keeps its hidden lines";
}

// Net makes the net shown by default, so the first double click hides it. The dialog is then
// opened afresh, so the second one toggles the state stored in the net.
TEST_F(RatsNestDialog, ADoubleClickTogglesShownAndHidden) {
  Tower* net = Net(1, "N1", 2);
  Run([&](HWND d) {
    pl3::DoubleClickDialogListItem(d, kList, 0);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(Flags(net) & kNetRatsnestShown, 0u);
  Run([&](HWND d) {
    pl3::DoubleClickDialogListItem(d, kList, 0);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(Flags(net) & kNetRatsnestShown, kNetRatsnestShown);
}

TEST_F(RatsNestDialog, ResetRoutesRegroupsFromCopperRebuildsAtOnceAndClosingThenEndsWithOk) {
  // Net 1's stored groups say its pads are joined, but no copper joins
  // them; net 2's pads are joined by a track its stored groups do not know.
  Tower* stale = Net(1, "N1", 2);
  Tower* routed = Net(2, "N2", 2);
  Place(single, 0, 0, {{1, 1}});
  Place(single, 300000, 0, {{1, 2}});
  Place(single, 0, 600000, {{2, 1}});
  Place(single, 300000, 600000, {{2, 2}});
  Put(Add(design, Type_Track, displaytest::Track(Layer_Top, 0, 600000, 300000, 600000, 20000)));
  // The entry for node 0 comes first, so {0, 1, 1} puts nodes 1 and 2 both in group 1.
  Groups(stale, {0, 1, 1});
  RebuildNetMembers();
  // An ordinary rebuild goes by the stored groups: it gives net 1 no line, and net 2 one although
  // the track joins its pads. The reset must turn both results round.
  ASSERT_TRUE(Lines(stale).empty());
  ASSERT_EQ(Lines(routed).size(), 1u);
  // A left-over count of moving symbols, which the reset is expected to clear.
  RatsnestOf(window.get())->movingSymbols = 3;
  bool cancelGreyed = false;
  Run([&](HWND d) {
    pl3::TypeDialogText(d, kPinLimit, "9");
    pl3::ClickDialogButton(d, kReset);
    cancelGreyed = !IsWindowEnabled(GetDlgItem(d, IDCANCEL));
    // Cancel is greyed after a reset, so the dialog is closed by its window. That marks the design
    // as changed but does not store the typed pin limit of 9.
    SendMessageA(d, WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(cancelGreyed);
  EXPECT_EQ(window->Ratsnest.state->movingSymbols, 0u);
  EXPECT_EQ(Lines(stale).size(), 1u) << "the pads no copper joins get their line";
  EXPECT_TRUE(Lines(routed).empty()) << "the pads the track joins need none";
  EXPECT_TRUE(Changed()) << "closing after a reset ends with OK";
  EXPECT_EQ(window->RatsnestDisplay[kRatsPinLimit], 250u) << "closing stores no setting";
}

TEST_F(RatsNestDialog, ADesignWithoutANetlistShowsAnEmptyList) {
  // Starts at -1 so that a count of 0 proves the hook ran and the list was really asked.
  int count = -1;
  std::uint32_t symbolLimit = 0;
  Run([&](HWND d) {
    count = static_cast<int>(SendMessageA(GetDlgItem(d, kList), LB_GETCOUNT, 0, 0));
    symbolLimit = GetDlgItemInt(d, kSymbolLimit, nullptr, FALSE);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(count, 0);
  EXPECT_EQ(symbolLimit, 5u);
}

}  // namespace
