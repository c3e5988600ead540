// The "LAYERSTACKUP" control: the stack-up it is given and gives back, its
// entry pop-up with the changes each command makes and the validity it
// reports, and the "Set Layer Properties" dialog with the lengths it takes.
#include "ui/layer_stackup_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/gdi.h"
#include "platform/menus.h"
#include "platform/user_constants.h"

namespace {

// Stack-ups are given back with std::free, as Show does too, so the smart pointer needs this in
// place of its default delete.
struct Free {
  void operator()(LayerStackup* s) const { std::free(s); }
};
using Stackup = std::unique_ptr<LayerStackup, Free>;

constexpr std::uint32_t C3 = Stackup_CoreBothCopper, P = Stackup_Prepreg, F = Stackup_Foil;

// One item for each kLayerStackupChanged the parent got: 1 for a valid stack-up, 0 for one that is
// not. The number of items matters as well, since an action that changes nothing must add none.
std::vector<WPARAM> gValidity;

LRESULT CALLBACK StackupParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kLayerStackupChanged) gValidity.push_back(wParam);
  return DefWindowProc(window, message, wParam, lParam);
}

// Copies the types out from the top entry down, so the result may outlive the stack-up, as in
// Types(Held().get()), where the copy is freed at the end of the expression. Null gives an empty
// list.
std::vector<std::uint32_t> Types(const LayerStackup* s) {
  std::vector<std::uint32_t> types;
  for (std::uint32_t i = 0; s && i < s->count; ++i) types.push_back(s->entries[i].type);
  return types;
}

class StackupControl : public testing::Test {
 protected:
  HWND parent = nullptr;
  HWND control = nullptr;
  // Filled by the menu hook while the pop-up is open, so it stays empty if none opened.
  std::vector<std::string> menuLines;
  void SetUp() override {
    gValidity.clear();
    ASSERT_NE(RegisterLayerStackupClass(nullptr), 0);
    WNDCLASS wc{};
    wc.lpfnWndProc = &StackupParentProc;
    wc.lpszClassName = "StackupControlTestParent";
    RegisterClass(&wc);
    parent = CreateWindowEx(0, "StackupControlTestParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, nullptr,
                            nullptr, nullptr, nullptr);
    // For a child window the menu argument carries its id. SetLayerStackupControl finds the
    // control by the parent and this same 7.
    control = CreateWindowEx(0, kLayerStackupClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, parent,
                             reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    Show(BuildDefaultLayerStackup(nullptr, 4));  // core, prepreg, core
  }
  // The hooks capture the fixture and locals of the test, so they must be gone before a later test
  // opens a menu or a dialog.
  void TearDown() override {
    pl3::ClearMenuHook();
    pl3::ClearDialogHooks();
    DestroyWindow(parent);
  }
  // Takes over `stackup` and frees it once it is handed on, which works because the control keeps
  // a copy of its own. A caller that still needs its stack-up calls SetLayerStackupControl
  // directly.
  void Show(LayerStackup* stackup) {
    SetLayerStackupControl(parent, 7, stackup);
    std::free(stackup);
  }
  // The caller owns what kLayerStackupGet returns, and the smart pointer frees it. It is a
  // snapshot: a later change in the control does not show in it, so tests ask again after each
  // command.
  Stackup Held() { return Stackup(reinterpret_cast<LayerStackup*>(SendMessage(control, kLayerStackupGet, 0, 0))); }
  // The middle of entry `index`'s band, in the control's client area.
  int EntryMiddle(int index) {
    Stackup s = Held();
    int y = kStackupTopMargin;
    // Adds up the bands above the entry, then half of its own. In the default stack-up entry 1 is
    // a prepreg of 15 below a core of 30, so its middle is the top margin + 30 + 7. The index must
    // be below the count and the control not scrolled.
    for (int i = 0; i < index; ++i) y += StackupBandHeight(s->entries[i].type);
    return y + StackupBandHeight(s->entries[index].type) / 2;
  }
  // Right-clicks at y and picks the pop-up's line of that text (none: Escape).
  void ChooseAt(int y, const std::string& choice) {
    menuLines.clear();
    // Set before the click, because the pop-up runs a message loop of its own and the hook is the
    // way to act while it is open. `choice` is captured by value as the hook stays installed after
    // this method returns.
    pl3::SetMenuHook([this, choice](HMENU menu, HWND owner) {
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        menuLines.push_back(text);
      }
      const auto line = std::find(menuLines.begin(), menuLines.end(), choice);
      // An empty choice matches none of the commands, so the lines are recorded and Escape closes
      // the pop-up. Without it the menu would go on waiting for input.
      if (line == menuLines.end()) {
        pl3::InjectKeyStroke(VK_ESCAPE);
        return;
      }
      RECT r{};
      // The rectangle comes in screen coordinates, which the injected mouse input takes as well,
      // so its middle needs no conversion.
      ASSERT_TRUE(GetMenuItemRect(owner, menu, static_cast<UINT>(line - menuLines.begin()), &r));
      const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      pl3::InjectMouseMove(p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, true, p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, false, p);
    });
    POINT at{200, y};
    ClientToScreen(control, &at);
    pl3::InjectMouseMove(at);
    pl3::InjectMouseButton(pl3::MouseButton::Right, true, at);
    pl3::InjectMouseButton(pl3::MouseButton::Right, false, at);
    // The click, the pop-up and a dialog opened by the command all run within this call. When it
    // returns, the change is made and the parent has been told.
    pl3::PumpMessages();
  }
  // The dialog, when it opens, is handed to `act`.
  void OnDialog(std::function<void(HWND)> act) { pl3::SetDialogHook(kLayerPropertiesDialog, std::move(act)); }
};

TEST_F(StackupControl, GivesBackADeepCopyOfWhatItWasGiven) {
  StackupEntry entries[2] = {{C3, {1.5, pl3::Unit_Millimetre}, {1, pl3::Unit_Thou}, {2, pl3::Unit_Thou}, "FR4"},
                             {F, {0.035, pl3::Unit_Millimetre}, {}, {}, "foil"}};
  Stackup given(NewLayerStackup(2, entries));
  // Not passed through Show, which would free it: `given` is compared with the copy below.
  SetLayerStackupControl(parent, 7, given.get());
  Stackup back = Held();
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back.get(), given.get());
  EXPECT_TRUE(LayerStackupsEqual(back.get(), given.get()));
  EXPECT_NE(back->entries[0].name, given->entries[0].name) << "names copied";
  EXPECT_TRUE(gValidity.empty()) << "being given a stack-up is no change by the user";
  // A fixed 103 plus the bands: 30 each for the core and the foil here, 163 in all. The default
  // stack-up below has a prepreg of 15 between two cores, so 178.
  EXPECT_EQ(StackupDrawingHeight(given.get()), 103 + 30 + 30);
  Stackup def(BuildDefaultLayerStackup(nullptr, 4));
  EXPECT_EQ(StackupDrawingHeight(def.get()), 103 + 30 + 15 + 30);
}

TEST_F(StackupControl, ThePopUpOffersItsFourCommandsOnAnEntryOnly) {
  ChooseAt(EntryMiddle(1), "");
  EXPECT_EQ(menuLines, (std::vector<std::string>{"Set Properties...", "Delete", "Insert Above...", "Insert Below..."}));
  // Ten pixels above the first band there is no entry, so no pop-up may open and menuLines keeps
  // the empty state that ChooseAt gave it.
  ChooseAt(kStackupTopMargin - 10, "");
  EXPECT_TRUE(menuLines.empty()) << "no entry above the first";
  EXPECT_TRUE(gValidity.empty());
}

TEST_F(StackupControl, DeleteRemovesTheEntryUnderThePointerAndReportsValidity) {
  ChooseAt(EntryMiddle(1), "Delete");
  EXPECT_EQ(Types(Held().get()), (std::vector<std::uint32_t>{C3, C3}));
  EXPECT_EQ(gValidity, (std::vector<WPARAM>{0})) << "two cores touch";
  // EntryMiddle reads the stack-up again, so entry 1 is now the second core, with its middle 45
  // below the top margin. Deleting it leaves a single core, which is valid.
  ChooseAt(EntryMiddle(1), "Delete");
  EXPECT_EQ(Types(Held().get()), (std::vector<std::uint32_t>{C3}));
  EXPECT_EQ(gValidity, (std::vector<WPARAM>{0, 1}));
  ChooseAt(EntryMiddle(0), "Delete");
  EXPECT_EQ(Types(Held().get()), (std::vector<std::uint32_t>{C3})) << "the last entry stays";
  EXPECT_EQ(gValidity.size(), 2u) << "nothing changed, nothing reported";
}

TEST_F(StackupControl, InsertPutsANewCoreAboveOrBelowAfterOk) {
  std::vector<std::string> shown;
  // Runs with the dialog open. It reads the proposed heights first, as picking another type could
  // alter the fields, then turns the new core into a prepreg and accepts it.
  OnDialog([&](HWND dialog) {
    char text[64] = {};
    GetDlgItemText(dialog, kMaterialHeightField, text, sizeof text);
    shown.push_back(text);
    GetDlgItemText(dialog, kTopCopperHeightField, text, sizeof text);
    shown.push_back(text);
    // The type list is picked from by type value, so its items must stay in the order of the type
    // constants.
    pl3::PickDialogListItem(dialog, kLayerTypeField, P);
    pl3::ClickDialogButton(dialog, IDOK);
  });
  ChooseAt(EntryMiddle(0), "Insert Above...");
  EXPECT_EQ(shown, (std::vector<std::string>{"1.06 mm", "0.035 mm"})) << "a new entry is a core with copper";
  EXPECT_EQ(Types(Held().get()), (std::vector<std::uint32_t>{P, C3, P, C3}));
  EXPECT_EQ(gValidity, (std::vector<WPARAM>{0})) << "a prepreg on top";
  // Replaces the hook above. OK without an edit inserts the proposed core as it is, below the last
  // entry.
  OnDialog([&](HWND dialog) { pl3::ClickDialogButton(dialog, IDOK); });
  ChooseAt(EntryMiddle(3), "Insert Below...");
  EXPECT_EQ(Types(Held().get()), (std::vector<std::uint32_t>{P, C3, P, C3, C3}));
  OnDialog([&](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  ChooseAt(EntryMiddle(0), "Insert Below...");
  EXPECT_EQ(Held()->count, 5u) << "Cancel inserts nothing";
  // Two inserts went through and each was reported; the cancelled one added no report.
  EXPECT_EQ(gValidity.size(), 2u);
}

TEST_F(StackupControl, SetPropertiesEditsTheEntry) {
  OnDialog([&](HWND dialog) {
    pl3::PickDialogListItem(dialog, kLayerTypeField, Stackup_CoreBottomCopper);
    // Typed after the type is picked, so the fields enabled are those of the new type: a core with
    // copper at the bottom has that height but no top one.
    pl3::TypeDialogText(dialog, kMaterialHeightField, "2 mm");
    pl3::TypeDialogText(dialog, kBottomCopperHeightField, "1.5 thou");
    pl3::TypeDialogText(dialog, kLayerDetailsField, "lower core");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  ChooseAt(EntryMiddle(2), "Set Properties...");
  Stackup s = Held();
  // Refers into the copy held by `s`, which therefore has to live as long as `e` is used.
  const StackupEntry& e = s->entries[2];
  EXPECT_EQ(e.type, Stackup_CoreBottomCopper);
  EXPECT_EQ(e.material.value, 2.0);
  // The length is kept as typed, number and unit, and not converted: 1.5 thou stays 1.5 with
  // Unit_Thou though the other heights are in millimetres.
  EXPECT_EQ(e.bottomCopper.value, 1.5);
  EXPECT_EQ(e.bottomCopper.unit, pl3::Unit_Thou);
  EXPECT_STREQ(e.name, "lower core");
  EXPECT_EQ(gValidity, (std::vector<WPARAM>{1}));
}

// The copper heights a type has are the fields the dialog enables.
TEST_F(StackupControl, TheDialogEnablesTheHeightsOfTheType) {
  struct Seen {
    bool top, bottom;
  };
  std::vector<Seen> seen;
  OnDialog([&](HWND dialog) {
    // Goes through all types in one opening, so the fields must follow each new pick and not just
    // the type that the dialog opened with.
    for (std::uint32_t type = 0; type < kStackupTypeCount; ++type) {
      pl3::PickDialogListItem(dialog, kLayerTypeField, static_cast<int>(type));
      seen.push_back({IsWindowEnabled(GetDlgItem(dialog, kTopCopperHeightField)) != FALSE,
                      IsWindowEnabled(GetDlgItem(dialog, kBottomCopperHeightField)) != FALSE});
    }
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EditedStackupEntry entry{{C3, kStackupCoreHeight, kStackupCopperHeight, kStackupCopperHeight, nullptr}, ""};
  EXPECT_EQ(ShowLayerPropertiesDialog(parent, &entry), 0);
  // Asserted and not just expected, because the loop below indexes `seen` by type.
  ASSERT_EQ(seen.size(), kStackupTypeCount);
  // Indexed by type value: types 1 and 3 have a top copper, 2 and 3 a bottom one, and 0, 4 and 5
  // have neither.
  const bool top[] = {false, true, false, true, false, false};
  const bool bottom[] = {false, false, true, true, false, false};
  for (std::uint32_t type = 0; type < kStackupTypeCount; ++type) {
    EXPECT_EQ(seen[type].top, top[type]) << type;
    EXPECT_EQ(seen[type].bottom, bottom[type]) << type;
  }
}

// A typed height that is no length, negative or huge keeps OK disabled, and
// OK pressed anyway beeps and keeps the dialog open; a disabled field's text
// does not matter.
TEST_F(StackupControl, TheDialogRefusesLengthsThatAreNoLayerHeight) {
  struct Case {
    int field;
    const char* text;
    bool taken;
  };
  // The cases put the upper limit between 100 mm, which is taken, and 1000 mm, which is not. An
  // empty height is refused too.
  const Case cases[] = {
      {kMaterialHeightField, "abc", false},       {kMaterialHeightField, "-1 mm", false},
      {kMaterialHeightField, "1e9 mm", false},    {kMaterialHeightField, "99999999999999999999 mm", false},
      {kMaterialHeightField, "1000 mm", false},   {kMaterialHeightField, "", false},
      {kMaterialHeightField, "0.8 mm", true},     {kMaterialHeightField, "12 thou", true},
      {kMaterialHeightField, "100 mm", true},     {kTopCopperHeightField, "bad", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool okEnabled = false, stillOpen = false;
    int beeps = 0;
    OnDialog([&](HWND dialog) {
      pl3::TypeDialogText(dialog, c.field, c.text);
      okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
      const int before = pl3::BeepCount();
      // Sent straight to the dialog, so it arrives even while the OK button is disabled and the
      // dialog's own check has to refuse it. Being sent and not posted, it has been handled when
      // the next line counts the beeps.
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
      beeps = pl3::BeepCount() - before;
      stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
      // A refused OK leaves the dialog open, and ShowLayerPropertiesDialog does not return until
      // it closes, so Cancel ends it. That gives the result 0 expected below.
      if (stillOpen) pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    EditedStackupEntry entry{{C3, kStackupCoreHeight, kStackupCopperHeight, kStackupCopperHeight, nullptr}, ""};
    const int result = ShowLayerPropertiesDialog(parent, &entry);
    EXPECT_EQ(okEnabled, c.taken);
    EXPECT_EQ(result, c.taken ? 1 : 0);
    EXPECT_EQ(beeps, c.taken ? 0 : 1);
    if (!c.taken) {
      EXPECT_EQ(entry.entry.material.value, 1.06) << "the entry is left alone";
    }
  }
  // A prepreg has no top copper: whatever its field holds, OK takes it.
  OnDialog([&](HWND dialog) {
    // The type is picked before the bad text is typed, so the top copper field is already out of
    // use when its text changes.
    pl3::PickDialogListItem(dialog, kLayerTypeField, P);
    pl3::TypeDialogText(dialog, kTopCopperHeightField, "bad");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  EditedStackupEntry entry{{C3, kStackupCoreHeight, kStackupCopperHeight, kStackupCopperHeight, nullptr}, ""};
  EXPECT_EQ(ShowLayerPropertiesDialog(parent, &entry), 1);
  EXPECT_EQ(entry.entry.type, P);
}

// The bands are drawn in order: the first core's top copper, its core, the
// prepreg below it; the pointer highlights the entry under it.
TEST_F(StackupControl, DrawsTheEntriesInTheirBands) {
  UpdateWindow(control);
  pl3::PumpMessages();
  HDC dc = GetDC(control);
  // The offsets follow the default bands: the first core fills 0 to 30 below the margin, with its
  // copper at the very top, the prepreg 30 to 45 and the second core 45 to 75. The last probe, at
  // 85, is past them all.
  const COLORREF topCopper = GetPixel(dc, 150, kStackupTopMargin + 1);
  const COLORREF core = GetPixel(dc, 150, kStackupTopMargin + 15);
  const COLORREF prepreg = GetPixel(dc, 150, kStackupTopMargin + 30 + 7);
  const COLORREF below = GetPixel(dc, 150, kStackupTopMargin + 30 + 15 + 30 + 10);
  EXPECT_NE(topCopper, core);
  EXPECT_NE(core, prepreg);
  EXPECT_NE(prepreg, topCopper);
  EXPECT_EQ(GetPixel(dc, 150, kStackupTopMargin + 30 + 15 + 15), core) << "the second core";
  EXPECT_EQ(below, GetSysColor(COLOR_BTNFACE)) << "nothing below the last entry";
  // The highlight is looked for here and not at 150, because the picture keeps its colours when
  // its entry is hovered.
  const int edge = 400 - GetSystemMetrics(SM_CXVSCROLL) - 3;  // inside the band, right of every label
  const COLORREF margin = GetPixel(dc, edge, kStackupTopMargin + 30 + 7);
  ReleaseDC(control, dc);
  POINT at{250, kStackupTopMargin + 30 + 7};
  ClientToScreen(control, &at);
  pl3::InjectMouseMove(at);
  // The pump delivers the mouse move, which marks the entry as hovered; UpdateWindow then paints
  // at once what that made invalid. The pixels are read after both, through a DC taken anew.
  pl3::PumpMessages();
  UpdateWindow(control);
  dc = GetDC(control);
  EXPECT_NE(GetPixel(dc, edge, kStackupTopMargin + 30 + 7), margin)
      << "the hovered prepreg is highlighted";
  EXPECT_EQ(GetPixel(dc, 150, kStackupTopMargin + 30 + 7), prepreg) << "its picture stays";
  ReleaseDC(control, dc);
  // Outside the control's 400 by 300 but given in the parent's coordinates, so the pointer leaves
  // the control altogether and does not just move to another entry.
  POINT away{450, 350};
  ClientToScreen(parent, &away);
  pl3::InjectMouseMove(away);
  pl3::PumpMessages();
  UpdateWindow(control);
  dc = GetDC(control);
  EXPECT_EQ(GetPixel(dc, edge, kStackupTopMargin + 30 + 7), margin) << "the light goes out when the pointer leaves";
  ReleaseDC(control, dc);
}

}  // namespace
