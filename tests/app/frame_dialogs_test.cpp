/*
 * Drives the dialogs of a PCB window's frame commands and checks what each leaves behind: paint
 * options, tenting bits, layer spans, datum names and a command number. The fixture builds a fresh
 * board and active window for each test, and its helpers put entities on the board and into the
 * selection list. A test first sets a hook that types and clicks inside the dialog, then runs the
 * command, then reads the window or the store. The hooks capture nothing, so values pass to and
 * from them through static variables. The dialog for a via's span is replaced by a function that
 * answers from shared state.
 */
#include "app/frame_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_hub_seams.h"
#include "app/frame_operation_seams.h"
#include "app/edit_via_dialog.h"
#include "edit/window_data.h"
#include "objects/datums.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"

namespace {

// "Edit Via" answers for the via dialogs here: it records the pair it was
// shown and, unless told to cancel, gives back the span set below.
struct EditViaAnswer {
  int calls = 0;
  std::uint8_t shown[2] = {};
  std::uint8_t answer[2] = {3, 7};
  int result = 1;
};
// One answer is shared by the replacement dialog and the tests; SetUp resets it, so the call count
// starts at zero in each test.
EditViaAnswer& EditVia() {
  static EditViaAnswer answer;
  return answer;
}

}  // namespace

// Defined outside the unnamed namespace so that it has external linkage and the commands under
// test link to it. Only the first two bytes of the pair are read and written, and any result other
// than 1 leaves them as they came.
int ShowEditViaDlg(HWND, ViaLayerPair* pair) {
  EditViaAnswer& a = EditVia();
  ++a.calls;
  std::memcpy(a.shown, pair, 2);
  if (a.result == 1) std::memcpy(pair, a.answer, 2);
  return a.result;
}

namespace {

constexpr std::int32_t kViaAt = 400'000'000;

// An active PCB window over an empty board.
class FrameDialogs : public testing::Test {
 protected:
  // The store must run before the board is made, and the board must exist before the window that
  // shows it. One test also calls this directly to start again with an empty board.
  void SetUp() override {
    towertest::EnsureStoreStarted();
    // Messages recorded by an earlier test would upset the checks that expect exactly one.
    pl3::ClearResponderRecords();
    EditVia() = EditViaAnswer{};
    design = towertest::NewTopLevelEntity(Type_PCB);
    window = std::make_unique<CurrentWindowData>(kEditorPcb, design);
    // Layers 1 and 32 are the outer pair that the span dialog is expected to show for a default
    // through via.
    window->TopLayer = 1;
    window->BottomLayer = 32;
    ActiveWindowData = window.get();
    view = CreateWindowA("STATIC", "view", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    window->Window = view;
  }
  // The selection entries give up their hold on stored entities before the board itself is
  // deleted. A record still pending belongs to the window and is deleted here; deleting null does
  // nothing.
  void TearDown() override {
    pl3::ClearDialogHooks();
    while (SelectionInfo* s = window->SelectionList) {
      window->SelectionList = s->next;
      ReleaseTower(&s->original);
      delete s;
    }
    delete window->PendingRecord;
    DestroyWindow(view);
    ActiveWindowData = nullptr;
    DeleteEntity(design);
    ReleaseTower(&design);
  }

  // A stored via with its tenting bits, selected (new records at the head).
  Tower* SelectVia(std::uint32_t resist, std::uint8_t first = 1, std::uint8_t last = 32) {
    // The first two payload bytes hold the first and last layer, which is why the span tests read
    // payload bytes 0 and 1. The tenting bits go into word72.
    HolePayload via{};
    via.hole.head.layer = first;
    via.hole.head.spare = last;
    via.hole.flags = kHoleIsVia;
    via.hole.centreX = via.hole.centreY = kViaAt;
    via.word72 = resist;
    return Select(InsertEntity(design, sizeof via, Type_Hole, &via));
  }
  // Puts the item at the head of the list, so the item selected last is the first one a command
  // meets. The entry takes over the tower, and TearDown releases it; callers must not release it
  // themselves.
  Tower* Select(Tower* item) {
    auto* s = new SelectionInfo{};
    s->flags = kSelectionPrimary;
    s->original = item;
    s->next = window->SelectionList;
    if (s->next) s->next->prev = s;
    window->SelectionList = s;
    return item;
  }
  // Reads the stored payload afresh on each call, so it shows what a command wrote.
  static std::uint32_t Resist(const Tower* via) {
    return reinterpret_cast<const HolePayload*>(TowerPayload(via))->word72;
  }

  Tower* design = nullptr;
  std::unique_ptr<CurrentWindowData> window;
  HWND view = nullptr;
};

// ---- Names in pads ------------------------------------------------------------------------

TEST_F(FrameDialogs, NamesInPadsShowsTheOptionsAndOkStoresThemWithTheDistanceClamped) {
  window->PaintOptions.PinLabelOptions = 0x1 | 0x8;  // net names, hide unconnected, in the layer colour
  window->PaintOptions.PinLabelZoomIndex = 5;
  window->PaintOptions.LabelMargin = 12;
  struct Case {
    const char* distance;
    std::uint32_t stored;
  };
  // The distance is held within 0 to 50: 70 is stored as 50, -4 as 0, and 33 passes unchanged.
  for (const Case c : {Case{"70", 50}, Case{"-4", 0}, Case{"33", 33}}) {
    static const char* typed = nullptr;
    typed = c.distance;
    pl3::SetDialogHook(kNamesInPadsDialogId, [](HWND d) {
      EXPECT_EQ(SendDlgItemMessage(d, kNamesZoomTrackbar, TBM_GETRANGEMIN, 0, 0), 1);
      EXPECT_EQ(SendDlgItemMessage(d, kNamesZoomTrackbar, TBM_GETRANGEMAX, 0, 0), 7);
      EXPECT_EQ(IsDlgButtonChecked(d, kShowNetNamesCheck), static_cast<UINT>(BST_CHECKED));
      EXPECT_EQ(IsDlgButtonChecked(d, kShowPinNamesCheck), static_cast<UINT>(BST_UNCHECKED));
      EXPECT_EQ(IsDlgButtonChecked(d, kHideUnconnectedCheck), static_cast<UINT>(BST_CHECKED));
      // This box works the other way round from the bit: it is ticked while 0x10 is clear, and
      // unticking it sets 0x10.
      EXPECT_EQ(IsDlgButtonChecked(d, kLayerColourNamesCheck), static_cast<UINT>(BST_CHECKED)) << "bit 4 clear";
      pl3::TypeDialogText(d, kNamesDistanceField, typed);
      pl3::ClickDialogButton(d, IDOK);
    });
    EXPECT_EQ(RunFrameDialogCommand(2426, view), 1);
    EXPECT_EQ(window->PaintOptions.LabelMargin, c.stored) << c.distance;
  }
  // Pressing OK without touching the boxes or the slider must write back the same values: 0x1 |
  // 0x8 is 0x9.
  EXPECT_EQ(window->PaintOptions.PinLabelOptions, 0x9u);
  EXPECT_EQ(window->PaintOptions.PinLabelZoomIndex, 5u);

  // Bits 0x1 and 0x8 are still set from before, the two new ticks add 0x2 and 0x4, and the cleared
  // box adds 0x10, so all five bits end up set.
  pl3::SetDialogHook(kNamesInPadsDialogId, [](HWND d) {
    pl3::SetDialogCheck(d, kShowPinNamesCheck, true);
    pl3::SetDialogCheck(d, kHideN0NetsCheck, true);
    pl3::SetDialogCheck(d, kLayerColourNamesCheck, false);
    SendDlgItemMessage(d, kNamesZoomTrackbar, TBM_SETPOS, TRUE, 7);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(RunFrameDialogCommand(2426, view), 1);
  EXPECT_EQ(window->PaintOptions.PinLabelOptions, 0x1u | 0x2 | 0x4 | 0x8 | 0x10);
  EXPECT_EQ(window->PaintOptions.PinLabelZoomIndex, 7u);
}

// The dialog procedure edits the block passed as its parameter, and only on OK. Its own results, 0
// and -1, differ from those of the command, which returns 1 when the options were stored and 0 on
// Cancel.
TEST_F(FrameDialogs, NamesInPadsEndsWithZeroOnOkAndMinusOneOnCancel) {
  NamesInPadsBlock block{0x3, 2, 10};
  pl3::SetDialogHook(kNamesInPadsDialogId, [](HWND d) {
    pl3::SetDialogCheck(d, kShowNetNamesCheck, false);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(kNamesInPadsDialogId), nullptr, &NamesInPadsDlgProc,
                           reinterpret_cast<LPARAM>(&block)),
            -1);
  EXPECT_EQ(block.flags, 0x3u) << "Cancel keeps the block";
  pl3::SetDialogHook(kNamesInPadsDialogId, [](HWND d) { pl3::ClickDialogButton(d, IDOK); });
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(kNamesInPadsDialogId), nullptr, &NamesInPadsDlgProc,
                           reinterpret_cast<LPARAM>(&block)),
            0);
  EXPECT_EQ(block.flags, 0x3u);
  EXPECT_EQ(block.zoomLevel, 2u);
  EXPECT_EQ(block.distance, 10u);
  // Sets the option and keeps the same value for the comparison after Cancel.
  const std::uint32_t before = window->PaintOptions.PinLabelOptions = 0x2;
  pl3::SetDialogHook(kNamesInPadsDialogId, [](HWND d) {
    pl3::SetDialogCheck(d, kShowNetNamesCheck, true);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(RunFrameDialogCommand(2426, view), 0);
  EXPECT_EQ(window->PaintOptions.PinLabelOptions, before);
}

// ---- Via resist ---------------------------------------------------------------------------

TEST_F(FrameDialogs, TheSelectionsTentingStateTakesTheCommonestSettingAndMarksMixedSides) {
  struct Case {
    std::vector<std::uint32_t> vias;
    std::uint32_t word;
  };
  // Bits 0x1 and 0x2 mean always and never on top, 0x4 and 0x8 the same at the bottom, and no bit
  // means global. Each side is counted by itself. In the last case the bottom has never twice,
  // always once and global once, so never wins and the side is mixed, while the top is global
  // throughout and gets no mark.
  const Case cases[] = {
      {{}, 0},
      {{0x1, 0x1, 0x2}, 0x1 | kViaTopMixed},                 // two always, one never on top
      {{0x1, 0x2}, 0x1 | kViaTopMixed},                      // a tie goes to always
      {{0x2, 0x0}, 0x2 | kViaTopMixed},                      // then to never
      {{0x0, 0x0, 0x2}, kViaTopMixed},                       // global wins
      {{0x4 | 0x2, 0x4 | 0x2}, 0x6},                         // one setting per side: nothing mixed
      {{0x8, 0x4, 0x0, 0x8}, 0x8 | kViaBottomMixed},
  };
  for (const Case& c : cases) {
    // Each case needs an empty selection, so the fixture is taken down and built again; the final
    // TearDown then matches the last SetUp made here.
    TearDown();
    SetUp();
    for (std::uint32_t bits : c.vias) SelectVia(bits);
    if (c.vias.empty()) {
      EXPECT_EQ(GetSelectionViaResistState(), 0u);
      continue;
    }
    EXPECT_EQ(GetSelectionViaResistState(), c.word) << "case " << (&c - cases);
  }
}

// The look is a sum: 1 for checked and 2 for pushed. Only the button of the winning setting gets
// either, so with a mixed top set to always, the top's global button gives 0. The other side is
// judged apart, and an id that belongs to no setting, such as 1, also gives 0.
TEST_F(FrameDialogs, ButtonsLookCheckedForTheSettingAndPushedWhileTheSideIsMixed) {
  struct Case {
    std::uint32_t word;
    int id;
    int look;
  };
  const Case cases[] = {
      {0x1 | kViaTopMixed, kViaTopAlways, 3}, {0x1 | kViaTopMixed, kViaTopGlobal, 0},
      {0x1 | kViaTopMixed, kViaBottomGlobal, 1}, {0x0, kViaTopGlobal, 1},
      {0x2, kViaTopNever, 1},                 {0x8 | kViaBottomMixed, kViaBottomNever, 3},
      {0x8 | kViaBottomMixed, kViaTopGlobal, 1}, {0x4, kViaBottomAlways, 1},
      {0x4, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ViaResistButtonLook(c.word, c.id), c.look) << "case " << (&c - cases);
}

// On top there are two always and one never; at the bottom one never, one global and one always, a
// tie that goes to always. Choosing a bottom setting settles that side for every via, while the
// untouched mixed top is left as each via had it: 0x9 becomes 0x5, 0x1 becomes 0x5 and 0x6 stays
// 0x6.
TEST_F(FrameDialogs, ViaResistOpensOnTheMixedSelectionAndOkWithTheMixedSideLeavesEachViasTop) {
  Tower* a = SelectVia(0x1 | 0x8);
  Tower* b = SelectVia(0x1);
  Tower* c = SelectVia(0x2 | 0x4);
  static std::uint32_t opened = 0;
  pl3::SetDialogHook(kViaResistDialogId, [](HWND d) {
    // The dialog keeps its working word behind its user data; it is copied before the clicks
    // change it.
    opened = *reinterpret_cast<std::uint32_t*>(GetWindowLongPtr(d, GWLP_USERDATA));
    pl3::ClickDialogButton(d, kViaBottomAlways);  // only the bottom side is chosen
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(RunSelectNetCommand(2427, view), 1);
  EXPECT_EQ(opened, 0x1u | 0x4 | kViaTopMixed | kViaBottomMixed) << "one of each at the bottom: always";
  EXPECT_EQ(ViaResistButtonLook(opened, kViaTopAlways), 3) << "\"Always Tented\" checked and pushed";
  EXPECT_EQ(Resist(a), 0x1u | 0x4);
  EXPECT_EQ(Resist(b), 0x1u | 0x4);
  EXPECT_EQ(Resist(c), 0x2u | 0x4);

  // A choice for the top side replaces every via's top too; Cancel nothing.
  pl3::SetDialogHook(kViaResistDialogId, [](HWND d) {
    pl3::ClickDialogButton(d, kViaTopNever);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(RunSelectNetCommand(2427, view), 1);
  EXPECT_EQ(Resist(a), 0x2u | 0x4);
  EXPECT_EQ(Resist(b), 0x2u | 0x4);
  pl3::SetDialogHook(kViaResistDialogId, [](HWND d) {
    pl3::ClickDialogButton(d, kViaTopGlobal);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  RunSelectNetCommand(2427, view);
  EXPECT_EQ(Resist(a), 0x2u | 0x4);
}

// With nothing selected the command writes to the via being placed if there is one, and otherwise
// to the window's default via. The two are never written together.
TEST_F(FrameDialogs, ViaResistWithoutASelectionEditsTheViaBeingPlacedOrTheDefaultVia) {
  pl3::SetDialogHook(kViaResistDialogId, [](HWND d) {
    pl3::ClickDialogButton(d, kViaTopAlways);
    pl3::ClickDialogButton(d, kViaBottomNever);
    pl3::ClickDialogButton(d, IDOK);
  });
  RunSelectNetCommand(2427, view);
  EXPECT_EQ(window->DefaultViaResist, 0x1u | 0x8);

  // The window owns the pending record once it is assigned below, and TearDown deletes it.
  EntityRecord* placing = NewEntityRecord().release();
  InitialiseEntityRecord(placing, Type_Hole, &pl3::kIdentityTransform, 1);
  placing->as<HolePayload>().hole.flags = kHoleIsVia;
  placing->as<HolePayload>().word72 = 0x100;  // bits above the tenting stay
  window->PendingRecord = placing;
  // Starts at a value the dialog would not show, so the later check for 0 also proves that the
  // hook ran.
  static std::uint32_t opened = 99;
  pl3::SetDialogHook(kViaResistDialogId, [](HWND d) {
    opened = *reinterpret_cast<std::uint32_t*>(GetWindowLongPtr(d, GWLP_USERDATA));
    pl3::ClickDialogButton(d, kViaTopNever);
    pl3::ClickDialogButton(d, IDOK);
  });
  RunSelectNetCommand(2427, view);
  // The 0x100 bit is kept out of the word the dialog edits, yet it survives in the record, which
  // ends as 0x102.
  EXPECT_EQ(opened, 0u);
  EXPECT_EQ(placing->as<HolePayload>().word72, 0x100u | 0x2);
  EXPECT_EQ(window->DefaultViaResist, 0x1u | 0x8) << "the default via is not the one being placed";
}

TEST_F(FrameDialogs, TentingIsWrittenOnlyIntoVias) {
  const std::uint8_t track[96] = {};
  Select(InsertEntity(design, sizeof track, Type_Track, track));
  Tower* via = SelectVia(0x0);
  pl3::SetDialogHook(kViaResistDialogId, [](HWND d) {
    pl3::ClickDialogButton(d, kViaTopAlways);
    pl3::ClickDialogButton(d, IDOK);
  });
  RunSelectNetCommand(2427, view);
  EXPECT_EQ(Resist(via), 0x1u);
  // The track was selected before the via, so it is the second entry in the list.
  const std::uint8_t* stored = TowerPayload(window->SelectionList->next->original);
  EXPECT_TRUE(std::all_of(stored, stored + sizeof track, [](std::uint8_t b) { return b == 0; }));
}

// ---- Blind and buried vias ----------------------------------------------------------------

TEST_F(FrameDialogs, BlindBuriedSpanComesFromTheFirstSelectedViaAndGoesToEverySelectedVia) {
  const std::uint8_t track[96] = {};
  // Selected in this order, the list runs track, a, b. The track at the head is passed over, so
  // the span shown is that of a: 2 to 5.
  Tower* b = SelectVia(0, 1, 32);
  Tower* a = SelectVia(0, 2, 5);  // the first in the list
  Select(InsertEntity(design, sizeof track, Type_Track, track));
  EXPECT_EQ(RunFrameDialogCommand(2603, view), 1);
  ASSERT_EQ(EditVia().calls, 1);
  EXPECT_EQ(EditVia().shown[0], 2);
  EXPECT_EQ(EditVia().shown[1], 5);
  for (const Tower* via : {a, b}) {
    EXPECT_EQ(TowerPayload(via)[0], 3);
    EXPECT_EQ(TowerPayload(via)[1], 7);
  }
  // With result 0 the replacement dialog hands the pair back unchanged, and the vias must keep the
  // 3 to 7 span from the first run.
  EditVia().result = 0;
  EditVia().answer[0] = 9;
  RunFrameDialogCommand(2603, view);
  EXPECT_EQ(TowerPayload(a)[0], 3) << "Cancel";
}

// The span given back goes into the window's default via. Once something is selected the default
// is no longer the target, so a lone track means the dialog is not opened and the call count stays
// at 1.
TEST_F(FrameDialogs, BlindBuriedSpanWithoutASelectionEditsTheDefaultViaAndASelectionWithoutViasNothing) {
  RunFrameDialogCommand(2603, view);
  EXPECT_EQ(EditVia().shown[0], 1) << "a through via shows the board's outer layers";
  EXPECT_EQ(EditVia().shown[1], 32);
  EXPECT_EQ(window->DefaultViaSpan[0], 3);
  EXPECT_EQ(window->DefaultViaSpan[1], 7);
  const std::uint8_t track[96] = {};
  Select(InsertEntity(design, sizeof track, Type_Track, track));
  RunFrameDialogCommand(2603, view);
  EXPECT_EQ(EditVia().calls, 1) << "no via selected: no dialog";
}

// ---- Datums -------------------------------------------------------------------------------

class DatumEditing : public FrameDialogs {
 protected:
  // The base SetUp comes first because the datums are created on its board. Enumeration gives the
  // newest record first, so the names start out as TWO, ONE.
  void SetUp() override {
    FrameDialogs::SetUp();
    CreateDatum(design, "ONE", 300'000'000, 300'000'000, 0);
    CreateDatum(design, "TWO", 320'000'000, 300'000'000, 0);
  }
  // Walks the board's datums and stops at the first match. The caller owns the tower returned and
  // must release it or hand it to Select; without a match it is released here and null comes back.
  Tower* Datum(const char* name) {
    Tower* all = GetChildTower(design, Type_Datum);
    while (Entity* e = FindNextEntity(all)) {
      if (DatumName(reinterpret_cast<DatumPayload*>(EntityPayload(e))) != name) continue;
      // Marks the last level as positioned, so the tower stands for the datum found and not for a
      // walk still under way.
      LastLevel(all).flags = kLevelLast | kLevelPositioned;
      return all;
    }
    ReleaseTower(&all);
    return nullptr;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    Tower* all = GetChildTower(design, Type_Datum);
    while (Entity* e = FindNextEntity(all)) names.push_back(DatumName(reinterpret_cast<DatumPayload*>(EntityPayload(e))));
    ReleaseTower(&all);
    return names;
  }
  // Renames nothing itself: it only sets the hook that types the name and presses OK when the next
  // edit opens the dialog.
  static void Rename(const char* name) {
    // Static because the hook reads it after this function has returned.
    static std::string typed;
    typed = name;
    pl3::SetDialogHook(1059, [](HWND d) {
      pl3::TypeDialogText(d, 414, typed.c_str());
      pl3::ClickDialogButton(d, IDOK);
    });
  }
};

// A refused name gives null, one message and an unchanged board. An accepted one stores a new
// record, which moves to the front of the enumeration, so TWO, ONE becomes THREE, TWO. The tower
// returned is a separate one, and the caller releases both.
TEST_F(DatumEditing, RenamingToAnotherDatumsNameIsRefusedAndAFreeNameReplacesTheRecord) {
  Tower* one = Datum("ONE");
  ASSERT_NE(one, nullptr);
  Rename("TWO");
  EXPECT_EQ(EditDatum(view, one), nullptr);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "A datum of this name already exists.");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Edit Datum");
  EXPECT_EQ(Names(), (std::vector<std::string>{"TWO", "ONE"}));
  Rename("THREE");
  Tower* fresh = EditDatum(view, one);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Names(), (std::vector<std::string>{"THREE", "TWO"}));
  const auto* d = reinterpret_cast<const DatumPayload*>(TowerPayload(fresh));
  EXPECT_EQ(d->x, 300'000'000) << "the rest of the record is kept";
  ReleaseTower(&fresh);
  ReleaseTower(&one);
}

TEST_F(DatumEditing, TheSelectedDatumIsEditedByTheCommandAndTheDatumBeingPlacedStaysUnstored) {
  Select(Datum("TWO"));
  Rename("FOUR");
  EXPECT_EQ(RunFrameDialogCommand(2430, view), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"FOUR", "ONE"}));

  // The selection is still there, but a pending datum takes precedence over it. Its name is
  // checked against the stored datums as well, so ONE is refused.
  EntityRecord* placing = NewEntityRecord().release();
  InitialiseEntityRecord(placing, Type_Datum, &pl3::kIdentityTransform, 0);
  std::strcpy(placing->as<DatumPayload>().name, "NEW");
  placing->as<DatumPayload>().x = 7;
  window->PendingRecord = placing;
  Rename("ONE");
  EXPECT_EQ(RunFrameDialogCommand(2430, view), 0) << "a name in use";
  EXPECT_EQ(window->PendingRecord, placing);
  Rename("FIVE");
  EXPECT_EQ(RunFrameDialogCommand(2430, view), 1);
  // Read through the window because a successful edit is not required to keep the same record
  // object.
  EXPECT_EQ(DatumName(&window->PendingRecord->as<DatumPayload>()), "FIVE");
  EXPECT_EQ(window->PendingRecord->as<DatumPayload>().x, 7);
  EXPECT_EQ(Names(), (std::vector<std::string>{"FOUR", "ONE"})) << "nothing stored";
}

// The edit works on a copy that the caller then owns; Cancel gives null, and the record passed in
// keeps its name either way.
TEST_F(DatumEditing, EditNewDatumHandsBackACopyOrNothing) {
  auto record = NewEntityRecord();
  InitialiseEntityRecord(record.get(), Type_Datum, &pl3::kIdentityTransform, 0);
  std::strcpy(record->as<DatumPayload>().name, "SIX");
  pl3::SetDialogHook(1059, [](HWND d) { pl3::ClickDialogButton(d, IDCANCEL); });
  EXPECT_EQ(EditNewDatum(view, record.get()), nullptr);
  Rename("SEVEN");
  std::unique_ptr<EntityRecord> copy = EditNewDatum(view, record.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(DatumName(&copy->as<DatumPayload>()), "SEVEN");
  EXPECT_EQ(DatumName(&record->as<DatumPayload>()), "SIX") << "the record given is not changed";
}

// ---- Import of an earlier-generation board -------------------------------------------------

TEST_F(FrameDialogs, ImportPl2PcbStartsWithGeneratedSymbolsAndHandsBackTheChosenCommand) {
  struct Case {
    int button;  // 0: leave the default; -1: Cancel
    UINT command;
  };
  for (const Case c : {Case{0, 4012}, Case{kImportWithGhostSymbols, 2411}, Case{kImportWithSymbolFlags, 2014},
                       Case{-1, 0}}) {
    static int button = 0;
    button = c.button;
    pl3::SetDialogHook(kImportPl2PcbDialogId, [](HWND d) {
      // Holds in every round, so a choice made in an earlier dialog does not carry over into the
      // next.
      EXPECT_EQ(IsDlgButtonChecked(d, kImportWithGeneratedSymbols), static_cast<UINT>(BST_CHECKED));
      if (button > 0) pl3::SetDialogCheck(d, button, true);
      pl3::ClickDialogButton(d, button < 0 ? IDCANCEL : IDOK);
    });
    EXPECT_EQ(ShowImportPl2PcbDialog(nullptr), c.command);
  }
}

}  // namespace
