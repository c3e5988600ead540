// The Find Symbol dialog over a board and a schematic, the searches and the
// centring behind it, and the probe's candidate choice.
#include "app/find_component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_seams.h"
#include "app/console_action_seams.h"
#include "edit/pick_hits.h"
#include "edit/picking.h"
#include "objects/item_helper_seams.h"
#include "objects/payload_access.h"
#include "platform/controls.h"
#include "platform/dialog_hooks.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "tests/app/find_component_fixture.h"

namespace {
// Filled by ShowSchematicPage below, which takes the place of the real page switch. It is a global
// that outlives each test, so FindSymbol::SetUp empties it.
std::vector<std::int32_t> gShownPages;
}  // namespace

// The schematic window's page switch, recorded.
int ShowSchematicPage(CurrentWindowData*, std::int32_t page) {
  gShownPages.push_back(page);
  return 1;
}

namespace {

using namespace findtest;

// The defaulted comparison lets a test check a whole vector at once: captions, texts, their number
// and their order.
struct Box {
  std::string caption, text;
  bool operator==(const Box&) const = default;
};
// Keeps just the message boxes from the responder's records, in the order they were shown, so
// other recorded kinds do not upset a comparison.
std::vector<Box> Boxes() {
  std::vector<Box> boxes;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    if (r.kind == pl3::ResponderKind::MessageBox) boxes.push_back({r.caption, r.text});
  return boxes;
}

class FindSymbol : public FindFixture {
 protected:
  void SetUp() override {
    FindFixture::SetUp();
    gShownPages.clear();
    pl3::ClearResponderRecords();
  }
  // The hook set by Run captures this, so it is cleared before the fixture it points to goes away.
  void TearDown() override {
    pl3::ClearDialogHooks();
    FindFixture::TearDown();
  }
  // Runs the dialog of the window's kind, typing each text in turn and
  // pressing Find after each (the last one is to close it); Cancel alone
  // without texts.
  INT_PTR Run(std::vector<std::string> texts) {
    // Set before DialogBoxParamA, which does not return until the dialog has ended; all typing and
    // clicking therefore happens in here. The texts are captured by value.
    pl3::SetDialogHook(kFindSymbolDialog, [this, texts](HWND dialog) {
      char caption[64] = {};
      GetWindowTextA(dialog, caption, sizeof caption);
      shownCaption = caption;
      // Read before anything is typed, so it tells where the dialog itself put the focus.
      focusOnField = GetFocus() == GetDlgItem(dialog, kFindSymbolField);
      limit = static_cast<int>(SendDlgItemMessageA(dialog, kFindSymbolField, EM_GETLIMITTEXT, 0, 0));
      for (const std::string& text : texts) {
        pl3::TypeDialogText(dialog, kFindSymbolField, text.c_str());
        pl3::ClickDialogButton(dialog, IDOK);
      }
      if (texts.empty()) pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    // The procedure follows editorKind, so MakeBoard or MakeSchematic has to run before this.
    const bool board = window->editorKind == kEditorPcb;
    return DialogBoxParamA(nullptr, MAKEINTRESOURCE(kFindSymbolDialog), view,
                           board ? &FindComponentDlgProc : &FindSchematicComponentDlgProc, 0);
  }
  std::string shownCaption;
  bool focusOnField = false;
  int limit = 0;
};

// R1 is stored in capitals and searched for as r1. R2 lies elsewhere, so centring on the wrong
// part would show in ExpectCentredOn.
TEST_F(FindSymbol, ALowerCaseDesignatorFindsThePlacedPartAndCentresOnIt) {
  MakeBoard();
  Place("R1", 5'000'000, 4'000'000);
  Place("R2", 9'000'000, 7'000'000);
  window->DisplayWord1 = 7;
  EXPECT_EQ(Run({"r1"}), 1);
  // The cursor move leaves snapping off and the display word as it was.
  EXPECT_EQ(window->ViewFlags & 0x2400u, 0x400u);
  EXPECT_EQ(window->DisplayWord1, 7u);
  EXPECT_EQ(shownCaption, "Find Symbol");
  EXPECT_TRUE(focusOnField);
  EXPECT_EQ(limit, kFindSymbolTextLimit);
  ExpectCentredOn({5'000'000, 4'000'000});
  EXPECT_TRUE(Boxes().empty());
}

// The texts go into one dialog in turn: q9x and the empty text each bring a message and leave it
// open, and r1 ends it with 1. The message says Q9X because the board search upper-cases the text
// it is given.
TEST_F(FindSymbol, MissingAndEmptyDesignatorsAreToldAndTheDialogStays) {
  MakeBoard();
  Place("R1", 5'000'000, 4'000'000);
  const pl3::Point before = window->Cursor;
  EXPECT_EQ(Run({"q9x", "", "r1"}), 1);
  const std::vector<Box> expected = {
      {"Find Component", "There is no component placed with designator Q9X"},
      {"Find Component", "You must enter a designator to search for."},
  };
  EXPECT_EQ(Boxes(), expected);
  EXPECT_NE(before.x, window->Cursor.x);
  ExpectCentredOn({5'000'000, 4'000'000});
}

TEST_F(FindSymbol, CancelShowsNothing) {
  MakeBoard();
  Place("R1", 5'000'000, 4'000'000);
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(window->Cursor.x, 0);
  EXPECT_TRUE(Boxes().empty());
}

// U10 is placed last of all, so a search that matched the beginning of a designator would stop
// there. The stored u1 must also match the typed U1, which needs the case of the stored text
// ignored too.
TEST_F(FindSymbol, OfTwoPartsWithOneDesignatorTheNewestIsShown) {
  MakeBoard();
  Place("U1", 2'000'000, 2'000'000);
  Place("u1", 8'000'000, 6'000'000);  // placed later, stored in lower case
  Place("U10", 3'000'000, 3'000'000);
  EXPECT_EQ(Run({"U1"}), 1);
  ExpectCentredOn({8'000'000, 6'000'000});
}

TEST_F(FindSymbol, TheBoardSearchUpperCasesOnlyLetters) {
  MakeBoard();
  Tower* placed = Place("AB-1_\xe9", 2'000'000, 2'000'000);
  // A writable array, not a literal, because the search upper-cases its argument in place.
  char text[] = "ab-1_\xe9";
  Tower* found = FindPlacedSymbolByDesignator(text);
  EXPECT_STREQ(text, "AB-1_\xe9");  // the accented letter is left as typed
  // Compared by entity, as the search hands back a Tower of its own, which the caller has to
  // release.
  EXPECT_EQ(TowerEntity(found), TowerEntity(placed));
  ReleaseTower(&found);
}

// The reference point of the definition is added to the symbol's position: 6,000,000 + 100,000 and
// 5,000,000 + 200,000 give the centre (6,100,000, 5,200,000). The failed search for zz9 switches
// no page, so page 2 is the single one recorded.
TEST_F(FindSymbol, TheSchematicSearchIgnoresCaseButRepeatsTheTextAsTyped) {
  MakeSchematic(2, 100'000, 200'000);
  SchematicSymbol(1, "C4", 1'000'000, 1'000'000);
  SchematicSymbol(2, "U7", 6'000'000, 5'000'000);
  EXPECT_EQ(Run({"zz9", "u7"}), 1);
  const std::vector<Box> expected = {{"Find Component", "There is no component placed with designator zz9"}};
  EXPECT_EQ(Boxes(), expected);
  EXPECT_EQ(gShownPages, std::vector<std::int32_t>{2});
  ExpectCentredOn({6'100'000, 5'200'000});  // the definition's reference point, placed
}

TEST_F(FindSymbol, OnlyTheDesignatorAttributeOfASchematicSymbolIsSearched) {
  MakeSchematic(1);
  Tower* symbol = SchematicSymbol(1, nullptr, 0, 0);
  PutAttribute(symbol, 14, "U3");  // a user attribute of the same text
  PutAttribute(symbol, 6, nullptr);  // a designator without its value
  // The symbol now holds the text under kind 14 and a kind 6 attribute with no value child.
  // Neither may match, and the missing value must be passed over.
  EXPECT_EQ(FindSchematicSymbolByDesignator("U3"), nullptr);
  Tower* named = SchematicSymbol(1, "U3", 0, 0);
  Tower* found = FindSchematicSymbolByDesignator("u3");
  EXPECT_EQ(TowerEntity(found), TowerEntity(named));
  ReleaseTower(&found);
}

// The window's design is a page after MakeSchematic, while Package stores its instance under the
// Schematic above it. The answer for the page therefore turns from 0 to 1 only if the search goes
// up the path. A board and null both give 0.
TEST_F(FindSymbol, PackagedSymbolsAreThoseOfTheSchematicOnTheDesignsPath) {
  MakeBoard();
  EXPECT_EQ(HasPackagedSymbols(board), 0);
  MakeSchematic(1);
  EXPECT_EQ(HasPackagedSymbols(window->design), 0);
  Package(SchematicSymbol(1, "U1", 0, 0), {"U1"});
  EXPECT_EQ(HasPackagedSymbols(window->design), 1);  // the page's Schematic
  EXPECT_EQ(HasPackagedSymbols(schematic), 1);
  EXPECT_EQ(HasPackagedSymbols(nullptr), 0);
}

// The pin's place is its origin in the definition moved by the symbol's transform: 5,000,000 -
// 30,000 and 5,000,000 + 40,000 give (4,970,000, 5,040,000). An unknown number must leave both the
// page and the cursor alone.
TEST_F(FindSymbol, APinIsFoundByItsNumberWithoutRegardToCase) {
  MakeSchematic(3);
  Tower* first = DefinitionPin(10'000, 20'000);
  Tower* second = DefinitionPin(-30'000, 40'000);
  Tower* symbol = SchematicSymbol(3, "U2", 5'000'000, 5'000'000);
  PlacedPin(symbol, first, "A1");
  PlacedPin(symbol, second, "b2");
  EXPECT_EQ(CentreOnSchematicPin(symbol, "Z9"), 0);
  EXPECT_TRUE(gShownPages.empty());
  EXPECT_EQ(window->Cursor.x, 0);
  EXPECT_EQ(CentreOnSchematicPin(symbol, "B2"), 1);
  EXPECT_EQ(gShownPages, std::vector<std::int32_t>{3});
  ExpectCentredOn({4'970'000, 5'040'000});
}

TEST_F(FindSymbol, ASymbolWhoseDefinitionIsGoneIsNotCentred) {
  MakeSchematic(1);
  Tower* symbol = SchematicSymbol(1, "U2", 5'000'000, 5'000'000);
  // The symbol's record still holds a reference to the deleted definition. Both functions must
  // notice this before they switch the page, hence the empty gShownPages.
  DeleteEntity(symbolDefinition);
  EXPECT_EQ(CentreOnSchematicSymbol(symbol), 0);
  EXPECT_EQ(CentreOnSchematicPin(symbol, "1"), 0);
  EXPECT_TRUE(gShownPages.empty());
}

// ---- The probe's choice -----------------------------------------------------

class ProbeChoice : public FindFixture {
 protected:
  void SetUp() override {
    FindFixture::SetUp();
    MakeSchematic(1);
    FrameWindow = view;
  }
  void TearDown() override {
    pl3::ClearMenuHook();
    // Tests that do not go through ChooseProbeCandidate still have their hits here. The list is
    // freed before the base fixture releases its Towers and deletes the schematic.
    CurrentHitList = FreeHitList(CurrentHitList);
    FrameWindow = nullptr;
    FindFixture::TearDown();
  }
  // A Tower on the symbol's 32 record.
  Tower* RecordOf(const Tower* symbol) { return Own(NewestChildTower(symbol, Type_SchematicSymbol)); }
  // Hits stay in the order they are added, and the menu ids and HitAt count from that order. The
  // result is stored back because the list starts as null.
  void Hit(const Tower* item) { CurrentHitList = AppendHit(CurrentHitList, item); }
  // Chooses line `index` of the next menu, keeping its ids and texts.
  void ChooseLine(int index) {
    // Each line is recorded as its id and text before any choice is made, so shown stays empty if
    // no menu opened.
    pl3::SetMenuHook([this, index](HMENU menu, HWND owner) {
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[80] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        shown.push_back(std::to_string(GetMenuItemID(menu, i)) + " " + text);
      }
      if (index < 0) return;  // nothing chosen
      RECT r{};
      ASSERT_TRUE(GetMenuItemRect(owner, menu, static_cast<UINT>(index), &r));
      // Clicks the middle of the line with injected mouse input, so the menu closes the way it
      // does for a user.
      const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      pl3::InjectMouseMove(p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, true, p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, false, p);
    });
  }
  std::vector<std::string> shown;
};

TEST_F(ProbeChoice, TwoHitsOnOneEntityAreOneCandidateWithoutAMenu) {
  Tower* record = RecordOf(SchematicSymbol(1, "U1", 0, 0));
  Hit(record);
  Hit(record);
  // Armed although no menu is expected: if one did open, its lines would land in shown and fail
  // the test.
  ChooseLine(0);
  Tower* taken = ChooseProbeCandidate(view);
  EXPECT_EQ(TowerEntity(taken), TowerEntity(record));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(CurrentHitList, nullptr);
  ReleaseTower(&taken);
}

TEST_F(ProbeChoice, MenuIdsFollowListPositionsAndTheChosenEntryIsTaken) {
  Tower* wire = Own(InsertEntity(pages[0], 4, Type_Wire, "\0\0\0"));
  Tower* u1 = RecordOf(SchematicSymbol(1, "U1", 0, 0));
  Tower* u2 = RecordOf(SchematicSymbol(1, "U2", 0, 0));
  Tower* bare = RecordOf(SchematicSymbol(1, nullptr, 0, 0));
  for (const Tower* t : {wire, u1, u2, bare}) Hit(t);
  ChooseLine(1);
  Tower* taken = ChooseProbeCandidate(view);
  const std::vector<std::string> expected = {"2051 U1", "2052 U2", "2053 Unpackaged Symbol"};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(TowerEntity(taken), TowerEntity(u2));
  EXPECT_EQ(CurrentHitList, nullptr);
  ReleaseTower(&taken);
}

TEST_F(ProbeChoice, NothingChosenTakesNothingAndFreesTheList) {
  Hit(RecordOf(SchematicSymbol(1, "U1", 0, 0)));
  Hit(RecordOf(SchematicSymbol(1, "U2", 0, 0)));
  ChooseLine(-1);
  EXPECT_EQ(ChooseProbeCandidate(view), nullptr);
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(CurrentHitList, nullptr);
}

// The locator under the symbol counts as the symbol's own record, while the one directly under the
// page stands for nothing. The loose one is hit first, so the search has to step over it.
TEST_F(ProbeChoice, ASymbolsLocatorStandsForTheSymbolInASchematicWindow) {
  Tower* symbol = SchematicSymbol(1, "U1", 0, 0);
  Tower* locator = Own(InsertEntity(symbol, 96, Type_AttributeLocator, std::vector<std::uint8_t>(96).data()));
  Tower* loose = Own(InsertEntity(pages[0], 96, Type_AttributeLocator, std::vector<std::uint8_t>(96).data()));
  Hit(loose);
  Hit(locator);
  window->editorKind = kEditorPcb;  // elsewhere a locator is no candidate
  EXPECT_EQ(CountProbeCandidates(CurrentHitList), 0);
  window->editorKind = kEditorSchematic;
  EXPECT_EQ(CountProbeCandidates(CurrentHitList), 1);
  EXPECT_EQ(TowerEntity(FirstProbeCandidate(CurrentHitList)), TowerEntity(RecordOf(symbol)));
  EXPECT_EQ(TowerEntity(HitAt(CurrentHitList, 0)), TowerEntity(loose));
}

// The first id means position 0. With one hit in the list, the id after it, the id before it and 0
// all lie outside and give null.
TEST_F(ProbeChoice, AChosenIdOutsideTheListTakesNothing) {
  Tower* u1 = RecordOf(SchematicSymbol(1, "U1", 0, 0));
  Hit(u1);
  Tower* taken = TakeChosenCandidate(CurrentHitList, kPickChoiceFirstId);
  EXPECT_EQ(TowerEntity(taken), TowerEntity(u1));
  ReleaseTower(&taken);
  EXPECT_EQ(TakeChosenCandidate(CurrentHitList, kPickChoiceFirstId + 1), nullptr);
  EXPECT_EQ(TakeChosenCandidate(CurrentHitList, kPickChoiceFirstId - 1), nullptr);
  EXPECT_EQ(TakeChosenCandidate(CurrentHitList, 0), nullptr);
}

}  // namespace
