// Assign Plane Net: dialog 1026 and the three ways to a plane (the selected
// one, the one being entered, the one under a click).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame_operation_seams.h"
#include "app/plane_net_dialog.h"
#include "draw/display_list.h"
#include "edit/window_data.h"
#include "objects/entity_record.h"
#include "objects/payload_access.h"
#include "platform/controls.h"
#include "platform/responder.h"
#include "tests/pcb/thermal_fixture.h"
#include "tests/edit/pick_window.h"

namespace {

using namespace thermaltest;

// Exercises the plane net dialog and the commands that open it. A hook registered under the
// dialog's id plays the user, picking a list text and clicking a button, and the tests then read
// the net id from the caller's variable, the plane's payload, the pending record or the display
// item. The hook must be set before the command runs. Where no dialog may open, the hook itself
// reports a failure.
std::vector<std::string> ComboTexts(HWND d) {
  return ControlTexts(d, kPlaneNetCombo, CB_GETCOUNT, CB_GETLBTEXT, CB_GETLBTEXTLEN);
}

std::string Selected(HWND d) {
  HWND combo = GetDlgItem(d, kPlaneNetCombo);
  const auto at = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
  if (at < 0) return "(none selected)";
  return ComboTexts(d)[static_cast<std::size_t>(at)];
}

// A plane keeps its net in the first slot of the net ids at the head of its payload.
std::uint32_t NetOfPlane(const Tower* plane) {
  return reinterpret_cast<const pl3::GraphicLayoutHead*>(TowerPayload(plane))->netIds[0];
}

class PlaneNet : public ThermalTest {
 protected:
  void SetUp() override {
    ThermalTest::SetUp();
    // Ids and names are in different orders on purpose. Sorted by id the list would start with
    // N10, and sorted as plain text N10 would come before N2; only a comparison that reads the
    // digits as numbers gives N2, N10, VCC.
    Net(1, "N10", 1);
    Net(2, "VCC", 1);
    Net(3, "N2", 1);
  }
  // Runs the dialog on the id with the hook acting in it.
  INT_PTR Dialog(std::uint32_t* id, pl3::DialogHook hook) {
    // The hook has to be in place first, because the call below returns the dialog's result and so
    // comes back only once the hook has closed it.
    pl3::SetDialogHook(kAssignPlaneNetDialogId, std::move(hook));
    return ShowAssignPlaneNetDialog(nullptr, id);
  }
};

TEST_F(PlaneNet, TheDialogOffersNoneThenTheNetsByNameAndStoresThePick) {
  std::uint32_t id = 0;
  std::vector<std::string> offered;
  std::string shown;
  const INT_PTR result = Dialog(&id, [&](HWND d) {
    offered = ComboTexts(d);
    shown = Selected(d);
    pl3::PickDialogListText(d, kPlaneNetCombo, "VCC");
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(offered, (std::vector<std::string>{"<none>", "N2", "N10", "VCC"}));
  EXPECT_EQ(shown, "<none>");
  EXPECT_EQ(result, 1);
  // VCC stands at index 3 of the list but has net id 2, so this tells the stored id from the list
  // position.
  EXPECT_EQ(id, 2u);
}

// R1 ties with R1A and with R1B in the three-way comparison, yet R1A comes
// before R1B: the list must still come out in one order whatever the store's.
TEST_F(PlaneNet, NamesThatTieInTheNaturalComparisonStillSortInOneOrder) {
  // Added as R1B, R1, R1A, so a sort that left tied names in store order would not give the
  // expected list.
  Net(4, "R1B", 1);
  Net(5, "R1", 1);
  Net(6, "R1A", 1);
  std::uint32_t id = 0;
  std::vector<std::string> offered;
  Dialog(&id, [&](HWND d) {
    offered = ComboTexts(d);
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(offered, (std::vector<std::string>{"<none>", "N2", "N10", "R1", "R1A", "R1B", "VCC"}));
}

TEST_F(PlaneNet, TheDialogShowsTheNetItIsGivenAndCancelKeepsIt) {
  std::uint32_t id = 3;
  std::string shown;
  const INT_PTR result = Dialog(&id, [&](HWND d) {
    shown = Selected(d);
    // Another entry is picked before Cancel, so the unchanged id shows that a pick is written only
    // on OK.
    pl3::PickDialogListText(d, kPlaneNetCombo, "<none>");
    pl3::ClickDialogButton(d, IDCANCEL);
  });
  EXPECT_EQ(shown, "N2");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(id, 3u);
}

TEST_F(PlaneNet, OkWithNothingSelectedBeepsAndSelectsTheFirstEntry) {
  std::uint32_t id = 99;  // no net has it
  std::string before, after;
  bool stayed = false;
  const INT_PTR result = Dialog(&id, [&](HWND d) {
    before = Selected(d);
    pl3::ClickDialogButton(d, IDOK);
    stayed = IsWindow(d) != FALSE;
    after = Selected(d);
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(before, "(none selected)");
  EXPECT_TRUE(stayed);
  EXPECT_EQ(after, "<none>");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(id, 0u);
}

TEST_F(PlaneNet, TheDialogWithoutItsBlockSaysSo) {
  // The hook does nothing, so the dialog procedure has to end the dialog by itself; otherwise the
  // call below would not return.
  pl3::SetDialogHook(kAssignPlaneNetDialogId, [](HWND) {});
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(kAssignPlaneNetDialogId), nullptr, &AssignPlaneNetDlgProc, 0), 0);
  EXPECT_EQ(ratstest::g_messages, std::vector<std::string>{"Error: AssignPlaneNetDlgProc called without LParam"});
}

TEST_F(PlaneNet, TheSelectedPlaneTakesTheNet) {
  Tower* plane = PlaneAbout(Layer_Top, 100 * T, 0);
  Tower* copy = Own(GeneratePlane(design, Layer_Top, {C, C, C + T, C + T}, 0));
  SelectionInfo s{};
  s.flags = kSelectionPrimary;
  s.original = plane;
  // The selection carries both the stored plane and a working copy. Both must get the net, or the
  // two would disagree about it.
  s.workingCopy = copy;
  window->SelectionList = &s;
  window->EditMode = 39;
  pl3::SetDialogHook(kAssignPlaneNetDialogId, [](HWND d) {
    pl3::PickDialogListText(d, kPlaneNetCombo, "N10");
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(RunPlaneNetCommand(2285, reinterpret_cast<HWND>(1)), 1);
  EXPECT_EQ(NetOfPlane(plane), 1u);
  EXPECT_EQ(NetOfPlane(copy), 1u);
  // A selection that is no plane opens nothing.
  Tower* track = TrackOf(Layer_Top, {C, C}, {C + T, C}, T, 0);
  // The same selection block now points at a track and has no working copy, so the refusal rests
  // on the type of the selected entity.
  s.original = track;
  s.workingCopy = nullptr;
  pl3::SetDialogHook(kAssignPlaneNetDialogId, [](HWND) { ADD_FAILURE() << "no dialog for a track"; });
  EXPECT_EQ(SetSelectedPlaneNet(nullptr), 0);
  // The selection block lives on this test's stack, so the window must let go of it before the
  // test ends.
  window->SelectionList = nullptr;
}

TEST_F(PlaneNet, ThePlaneBeingEnteredTakesTheNet) {
  std::unique_ptr<EntityRecord> record = NewEntityRecord();
  InitialiseEntityRecord(record.get(), Type_Polygon, nullptr, Layer_Top);
  // The window only borrows the record, which the unique pointer owns. That is why the pointer is
  // cleared at the end of the test, before the record is destroyed.
  window->PendingRecord = record.get();
  window->EditMode = 13;
  window->InsertType = Type_Plane;
  pl3::SetDialogHook(kAssignPlaneNetDialogId, [](HWND d) {
    pl3::PickDialogListText(d, kPlaneNetCombo, "VCC");
    pl3::ClickDialogButton(d, IDOK);
  });
  EXPECT_EQ(RunPlaneNetCommand(2285, reinterpret_cast<HWND>(1)), 1);
  EXPECT_EQ(record->head().netIds[0], 2u);
  // A track being entered has no plane net.
  window->InsertType = Type_Track;
  EXPECT_EQ(SetInsertionPlaneNet(nullptr), 0);
  window->PendingRecord = nullptr;
}

TEST_F(PlaneNet, AClickInAPlaneSetsItsNetAndAClickOutsideFindsNone) {
  Tower* plane = PlaneAbout(Layer_Top, 100 * T, 0);
  pl3::SetDialogHook(kAssignPlaneNetDialogId, [](HWND d) {
    pl3::PickDialogListText(d, kPlaneNetCombo, "N2");
    pl3::ClickDialogButton(d, IDOK);
  });
  // The plane reaches 100 T from C, so an offset of 50 T across and 20 T down is inside it, and
  // the 150 T used below is outside.
  EXPECT_EQ(AssignPlaneNetAtPoint(nullptr, C + 50 * T, C - 20 * T), 1);
  EXPECT_EQ(NetOfPlane(plane), 3u);
  // The plane's display item took the net as well.
  ASSERT_EQ(Items(DisplayList_Planes).size(), 1u);
  // The display item has its own record, so the stored plane and the drawn one are checked
  // separately.
  EXPECT_EQ(PolygonItemRecord(ItemAs<PolygonItem>(Items(DisplayList_Planes)[0]))->head.netIds[0], 3u);
  pl3::SetDialogHook(kAssignPlaneNetDialogId, [](HWND) { ADD_FAILURE() << "no dialog without a plane"; });
  EXPECT_EQ(AssignPlaneNetAtPoint(nullptr, C + 150 * T, C), 0);
  Tower* none = FindPlaneAtPoint(nullptr, C + 150 * T, C);
  EXPECT_EQ(none, nullptr);
  ReleaseTower(&none);
}

// Planes overlapping at a click are offered in a pop-up of their
// descriptions; the line chosen gives its plane, a dismissed pop-up none.
TEST_F(PlaneNet, OverlappingPlanesAreOfferedInAPopUpOfTheirDescriptions) {
  Tower* top = PlaneAbout(Layer_Top, 100 * T, 1);
  Tower* bottom = PlaneAbout(Layer_Bottom, 100 * T, 2);
  edittest::PickWindow pick;
  pick.Open(*window, 10 * T, 200, 200, "PlaneChoiceOwner");
  const struct {
    UINT line;
    const Tower* plane;
  } cases[] = {{0, bottom}, {1, top}, {5, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    pick.ChooseLine(c.line);
    Tower* found = FindPlaneAtPoint(pick.owner, C + 50 * T, C - 20 * T);
    ASSERT_EQ(pick.shown.size(), 2u);
    // A search limited to position 0 tests for a prefix, so the rest of the description is free to
    // vary. The expected number rises by one per line, 2050 and then 2051.
    EXPECT_EQ(pick.shown[0].rfind("2050 Plane", 0), 0u) << pick.shown[0];
    EXPECT_EQ(pick.shown[1].rfind("2051 Plane", 0), 0u) << pick.shown[1];
    // Null stands for no plane on both sides, so the dismissed case goes through the same
    // comparison.
    EXPECT_EQ(found ? TowerEntity(found) : nullptr, c.plane ? TowerEntity(c.plane) : nullptr);
    ReleaseTower(&found);
  }
  pick.Close();
}

}  // namespace
