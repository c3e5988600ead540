/*
 * Exercises the pin and net-name commands on small schematics built through the NetFixture
 * helpers. Most tests place symbols on pages, some of them tied to packages, call one command and
 * then read the pin numbers or the returned record back. The text rules are tested as plain
 * functions first and then once more through their dialogs. A dialog test has to install its hook
 * before the Ask call, because the hook does the typing and clicking while that call runs. Beeps
 * and responder records outlive a single call, so tests compare against an earlier count or clear
 * the records first.
 */
#include "schematic/pin_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/symbol_attribute_commands.h"
#include "geometry/types.h"
#include "net_fixture.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"

namespace {

using nettest::PinShape;

// The Pin Numbers of the symbol's placed pins, in the order they were placed
// (the store walks newest first).
std::vector<std::string> PinNumbers(const Tower* symbol) {
  // Each value goes in at the front, which turns the newest-first walk back into placing order. A
  // pin without a number still takes a slot, as "(none)", so positions keep matching the pin list
  // given to Symbol.
  std::vector<std::string> out;
  ForEachChildRecord(symbol, Type_PlacedSymbolPin, [&](const Tower* pin) {
    const char* v = GetAttributeValue(pin, LocatorKind_PinNumber);
    out.insert(out.begin(), v ? v : "(none)");
  });
  return out;
}

// A pure shift: everything but tx and ty stays as in the identity, so a pin at (a, b) lands at (a
// + x, b + y) unless the symbol is mirrored.
pl3::Transform Moved(std::int32_t x, std::int32_t y) {
  pl3::Transform t = pl3::kIdentityTransform;
  t.tx = x;
  t.ty = y;
  return t;
}

// Adds dialog clean-up and a text form of FindNearestPin to the net fixture, so that the tests can
// compare a hit with a plain string.
class PinCommands : public nettest::NetFixture {
 protected:
  // Hooks are dropped before the base tears down its data; one left behind could answer a dialog
  // opened by a later test.
  void TearDown() override {
    pl3::ClearDialogHooks();
    NetFixture::TearDown();
  }
  // The symbol FindNearestPin reports at (x, y) and the pin number; "" when none.
  std::string Nearest(const Tower* page, std::int32_t x, std::int32_t y, const Tower** symbol = nullptr) {
    NearestPin found;
    // An empty result means no pin in reach, while "(none)" means a pin was found that carries no
    // number. Keeping the two apart lets a test tell a miss from an unnumbered pin.
    if (!FindNearestPin(page, x, y, &found)) return "";
    EXPECT_NE(found.symbol, nullptr);
    // The caller of FindNearestPin has to let go of the symbol it reports. It is either handed to
    // Hold, when the test wants to look at it, or released here.
    if (symbol) *symbol = Hold(found.symbol);
    else ReleaseTower(&found.symbol);
    return found.number ? found.number : "(none)";
  }
};

// ---- FindNearestPin ---------------------------------------------------------------------

TEST_F(PinCommands, NearestPinWithinTheLimitAndNotBeyond) {
  Tower* page = Page();
  constexpr std::int32_t kInch = 36'576'000;
  // Pins at (10", 10") and (10" + 0.2", 10"), a symbol moved to (10", 10").
  Symbol(page, {{0, 0, "1"}, {kInch / 5, 0, "2"}}, nullptr, false, Moved(10 * kInch, 10 * kInch));
  // Offsets are taken from pin 1. In the row with kInch / 5 - 1'000'000, the point is 6,315,200
  // units from pin 1 and 1,000,000 from pin 2, so only pin 2 is within the limit of 1,828,800.
  struct Case {
    std::int32_t dx, dy;
    const char* expected;
  } cases[] = {
      {0, 0, "1"},
      {kInch / 5, 0, "2"},
      {kNearestPinLimit, 0, "1"},         // exactly 0.05"
      {0, -kNearestPinLimit, "1"},
      {kNearestPinLimit, 1, "1"},         // 1,828,800.0000003 truncates to the limit
      {-kNearestPinLimit - 1, 0, ""},     // one unit beyond
      {-kInch * 6 / 100, 0, ""},          // 0.06" from every pin
      {kInch / 5 - 1'000'000, 0, "2"},     // nearer the second pin
      {1'000'000, 0, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    EXPECT_EQ(Nearest(page, 10 * kInch + c.dx, 10 * kInch + c.dy), c.expected);
  }
}

TEST_F(PinCommands, NearestPinFollowsMirrorAndTransformAndKeepsTheFirstOnATie) {
  Tower* page = Page();
  const Tower* mirrored =
      Symbol(page, {{1'000'000, 0, "M"}, {3'000'000, 0, "N"}}, nullptr, true, Moved(5'000'000, 0));
  // Mirrored about the middle of its pins, the two change places: M stands at
  // 5,000,000 + 3,000,000, N at 5,000,000 + 1,000,000.
  const Tower* found = nullptr;
  EXPECT_EQ(Nearest(page, 8'000'000, 0, &found), "M");
  EXPECT_EQ(TowerEntity(found), TowerEntity(mirrored));
  EXPECT_EQ(Nearest(page, 6'000'000, 0), "N");
  // N at 6,000,000 is the closer pin, yet 2,000,000 units away, which is more than the limit of
  // 1,828,800.
  EXPECT_EQ(Nearest(page, 4'000'000, 0), "");
  // Two symbols with a pin on the same point: the first in the walk stays.
  Tower* other = Page();
  Symbol(other, {{0, 0, "A"}}, nullptr);
  // D is 3,000,000 units off and out of reach, so the tie is between A, B and C alone. B is placed
  // before D because the check below takes element 0 of PinNumbers as the pin on the shared point.
  Symbol(other, {{0, 0, "B"}, {3'000'000, 0, "D"}}, nullptr);
  Symbol(other, {{0, 0, "C"}}, nullptr);
  std::string expected;
  // The expected pin comes from the same kind of page walk instead of a fixed letter, so the check
  // holds whatever order the store walks in.
  ForEachChildRecord(other, Type_PlacedSchematicSymbol, [&](const Tower* s) {
    if (expected.empty()) expected = PinNumbers(s)[0];
  });
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(Nearest(other, 10, 10), expected) << "the first symbol the page walk meets";
  // A pin without a number is still found, with a null number.
  EXPECT_EQ(Nearest(Page(), 0, 0), "");
  Tower* lone = Page();
  Symbol(lone, {{0, 0, nullptr}}, nullptr);
  EXPECT_EQ(Nearest(lone, 0, 0), "(none)");
}

// ---- Pin numbers --------------------------------------------------------------------------

TEST_F(PinCommands, SwapFindsThePinsOnEveryPageOfTheInstanceOnly) {
  Tower* u1 = Package("U1");
  Tower* u2 = Package("U2");
  Tower* one = Page();
  Tower* two = Page();
  const Tower* gateA = Symbol(one, {{0, 0, "1"}, {100, 0, "3"}}, u1);
  const Tower* gateB = Symbol(two, {{0, 0, "5"}, {100, 0, "a7"}}, u1);
  const Tower* stranger = Symbol(one, {{0, 0, "5"}, {100, 0, "3"}}, u2);

  Tower* pin = FindPlacedPinByNumber(schematic, u1, "A7");
  ASSERT_NE(pin, nullptr) << "numbers compare without letter case";
  EXPECT_STREQ(GetAttributeValue(pin, LocatorKind_PinNumber), "a7");
  ReleaseTower(&pin);
  // Number 1 does exist in the schematic, but only on a symbol of U1, so the search must be bound
  // to the package passed in.
  EXPECT_EQ(FindPlacedPinByNumber(schematic, u2, "1"), nullptr);

  const int beeps = pl3::BeepCount();
  // The two pins sit on different pages. Both must be found before either is changed: turning 3
  // into 5 and then 5 into 3 would leave both pins at 3.
  EXPECT_EQ(SwapPinNumbers(u1, "3", "5"), 1);
  EXPECT_EQ(pl3::BeepCount(), beeps);
  EXPECT_EQ(PinNumbers(gateA), (std::vector<std::string>{"1", "5"}));
  EXPECT_EQ(PinNumbers(gateB), (std::vector<std::string>{"3", "a7"}));
  EXPECT_EQ(PinNumbers(stranger), (std::vector<std::string>{"5", "3"})) << "another package is left alone";
}

TEST_F(PinCommands, SwapWithAMissingNumberBeepsAndChangesNothing) {
  Tower* u1 = Package("U1");
  Tower* page = Page();
  const Tower* gate = Symbol(page, {{0, 0, "3"}, {100, 0, "4"}}, u1);
  Tower* u2 = Package("U2");
  Symbol(page, {{0, 0, "5"}}, u2);  // 5 exists, but not on U1
  // The pair 3 and 5 is tried both ways round, so a swap that renames the first pin before looking
  // for the second would be caught by the unchanged list.
  for (auto [a, b] : {std::pair{"3", "5"}, std::pair{"5", "3"}, std::pair{"", "4"}}) {
    const int beeps = pl3::BeepCount();
    EXPECT_EQ(SwapPinNumbers(u1, a, b), 0);
    EXPECT_EQ(pl3::BeepCount(), beeps + 1);
    EXPECT_EQ(pl3::LastBeepType(), static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(PinNumbers(gate), (std::vector<std::string>{"3", "4"}));
  }
}

TEST_F(PinCommands, ReplacePinNumberChangesEveryEqualValueOfTheSymbol) {
  Tower* page = Page();
  const Tower* symbol = Symbol(page, {{0, 0, "1"}, {100, 0, "2"}, {200, 0, "1"}, {300, 0, "10"}}, nullptr);
  const Tower* other = Symbol(page, {{0, 0, "1"}}, nullptr);
  // Whole values are compared, so 10 stays although it begins with 1. The result is the number of
  // pins changed, here the first and third.
  EXPECT_EQ(ReplacePinNumber(symbol, "1", "9"), 2);
  EXPECT_EQ(PinNumbers(symbol), (std::vector<std::string>{"9", "2", "9", "10"}));
  EXPECT_EQ(PinNumbers(other), (std::vector<std::string>{"1"}));
  EXPECT_EQ(ReplacePinNumber(symbol, "7", "8"), 0);
}

// ---- Pin names --------------------------------------------------------------------------

TEST(PinNames, OnlyAReorderingOfTheSameNamesPasses) {
  // A comma and an equals sign both separate names, and letter case counts, unlike in the pin
  // number search. The row "IN,,OUT" has three parts against two but gets the message about a
  // valid name, so the empty-name check comes before the count check.
  struct Case {
    const char* oldText;
    const char* newText;
    const char* refusal;  // null: accepted
    int same;             // SameNameSet
  } cases[] = {
      {"IN,OUT", "OUT,IN", nullptr, 1},
      {"IN,OUT", "IN,OUT", nullptr, 1},
      {"IN=OUT", "OUT,IN", nullptr, 1},
      {"A,B,C", "C=A,B", nullptr, 1},
      {"IN,OUT", "IN,EN", "You cannot change the names of the pin", 0},
      {"IN,OUT", "in,OUT", "You cannot change the names of the pin", 0},
      {"IN,OUT", "IN", "You cannot change the number of names on a pin.", 0},
      {"IN", "IN,OUT", "You cannot change the number of names on a pin.", 0},
      {"IN,OUT", "", "You must enter a valid pin name", 0},
      {"IN,OUT", "IN,", "You must enter a valid pin name", 0},
      {"IN,OUT", "IN,,OUT", "You must enter a valid pin name", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.oldText) + " -> " + c.newText);
    const char* refusal = CheckPinNameChange(c.oldText, c.newText);
    if (c.refusal) EXPECT_STREQ(refusal, c.refusal);
    else EXPECT_EQ(refusal, nullptr) << refusal;
    EXPECT_EQ(SameNameSet(c.oldText, c.newText), c.same);
  }
}

TEST_F(PinCommands, PinNameDialogKeepsRefusalsOpenAndTakesAReordering) {
  pl3::ClearResponderRecords();
  // The hook lambda captures nothing, so the text it reads has to be passed out through a static
  // variable.
  static std::string shown;
  pl3::SetDialogHook(kPinNameDialogId, [](HWND dialog) {
    char text[64] = {};
    GetDlgItemText(dialog, kNameListEditId, text, sizeof text);
    shown = text;
    pl3::TypeDialogText(dialog, kNameListEditId, "IN,EN");
    pl3::ClickDialogButton(dialog, IDOK);
    // This second entry can only be typed because the refused OK left the dialog open.
    pl3::TypeDialogText(dialog, kNameListEditId, "OUT,IN");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  char text[kNameListTextSize] = "IN,OUT";
  EXPECT_EQ(AskPinNames(nullptr, text), 1);
  EXPECT_EQ(shown, "IN,OUT");
  EXPECT_STREQ(text, "OUT,IN");
  // One record for two OK clicks shows that the first was refused and the second passed silently.
  // The ASSERT also guards the index 0 below.
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "You cannot change the names of the pin");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Pelmora3");

  pl3::SetDialogHook(kPinNameDialogId, [](HWND dialog) {
    pl3::TypeDialogText(dialog, kNameListEditId, "X,Y");
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  // The buffer is both input and output: it still holds the reordering accepted above, and Cancel
  // must return 0 without writing X,Y into it.
  EXPECT_EQ(AskPinNames(nullptr, text), 0);
  EXPECT_STREQ(text, "OUT,IN");
}

// ---- Names of nets to merge -------------------------------------------------------------------

TEST(MergeNetNames, PartsWordsAndRefusals) {
  // Line breaks separate names as commas do, and only the first word of a part is kept, so "VCC
  // extra" gives VCC. An empty part is skipped, as in "A,,B", but a part made only of spaces or
  // tabs is refused. That refusal wins over the count: ", ," has no usable name and still reports
  // a blank one.
  struct Case {
    const char* text;
    const char* refusal;
    std::vector<std::string> names;
  } cases[] = {
      {"VCC, +5V", nullptr, {"VCC", "+5V"}},
      {"VCC,GND,AGND", nullptr, {"VCC", "GND", "AGND"}},
      {"VCC\r\nGND", nullptr, {"VCC", "GND"}},
      {"  VCC extra\t,\tGND  ", nullptr, {"VCC", "GND"}},
      {"A,,B", nullptr, {"A", "B"}},
      {"", "You must enter names of nets to merge", {}},
      {"VCC,", "You must have at least 2 nets to merge", {}},
      {",", "You must have at least 2 nets to merge", {}},
      {"VCC", "You must have at least 2 nets to merge", {}},
      {", ,", "You have entered a blank netname", {}},
      {"VCC,  ,GND", "You have entered a blank netname", {}},
      {"VCC,GND,\t", "You have entered a blank netname", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The list starts with an entry so that both outcomes show: success must replace it, not
    // append to it, and a refusal must leave it.
    std::vector<std::string> names{"old"};
    const char* refusal = ParseMergeNetNames(c.text, &names);
    if (c.refusal) {
      EXPECT_STREQ(refusal, c.refusal);
      EXPECT_EQ(names, std::vector<std::string>{"old"}) << "a refusal leaves the list";
    } else {
      EXPECT_EQ(refusal, nullptr) << refusal;
      EXPECT_EQ(names, c.names);
    }
  }
}

TEST_F(PinCommands, MergeDialogOffersTheJoinedNamesAndReplacesThemOnOk) {
  pl3::ClearResponderRecords();
  static std::string shown, caption;
  pl3::SetDialogHook(kMergeNetsDialogId, [](HWND dialog) {
    char text[64] = {};
    GetDlgItemText(dialog, kNameListEditId, text, sizeof text);
    shown = text;
    GetWindowText(dialog, text, sizeof text);
    caption = text;
    // The trailing comma leaves one name, which is refused with the dialog still open, so the next
    // entry goes into the same dialog.
    pl3::TypeDialogText(dialog, kNameListEditId, "VCC,");
    pl3::ClickDialogButton(dialog, IDOK);
    pl3::TypeDialogText(dialog, kNameListEditId, "VCC, +5V");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  std::vector<std::string> names{"A", "B"};
  EXPECT_EQ(AskMergeNetNames(nullptr, "Edit Merge", &names), 1);
  EXPECT_EQ(shown, "A,B");
  EXPECT_EQ(caption, "Edit Merge");
  EXPECT_EQ(names, (std::vector<std::string>{"VCC", "+5V"}));
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "You must have at least 2 nets to merge");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Pelmora3");
}

TEST_F(PinCommands, MergeDialogCutsALongListAtItsBound) {
  static std::size_t shownLength;
  pl3::SetDialogHook(kMergeNetsDialogId, [](HWND dialog) {
    // The buffer is larger than the 3,199 joined bytes, so the shortened length measured here
    // comes from the dialog text and not from this read.
    std::vector<char> text(4096, '\0');
    GetDlgItemText(dialog, kNameListEditId, text.data(), static_cast<int>(text.size()));
    shownLength = std::strlen(text.data());
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  std::vector<std::string> names;
  // Each name has 7 characters, so 400 names make 2,800 bytes, and the 399 commas between them
  // bring the total to 3,199.
  for (int i = 0; i < 400; ++i) names.push_back("NET" + std::to_string(1000 + i));  // 3,199 bytes joined
  const std::vector<std::string> before = names;
  EXPECT_EQ(AskMergeNetNames(nullptr, "Edit", &names), 0);
  EXPECT_EQ(shownLength, kNameListTextSize - 1);
  EXPECT_EQ(names, before) << "Cancel keeps the list";
}

// ---- The package checks of the attribute clicks -------------------------------------------------

TEST_F(PinCommands, PackageClicksRefuseUnpackagedSymbolsAndPackagesWithoutPins) {
  Tower* page = Page();
  const Tower* loose = Symbol(page, {{0, 0, "1"}}, nullptr);
  Tower* bare = Package("U1");
  const Tower* onBare = Symbol(page, {{0, 0, "1"}}, bare);
  Tower* pinned = Package("U2");
  // A single package pin record is all that sets this package apart from the bare one, and it is
  // what the needsGlobalNets check accepts. Only the handle is released; the record stays in the
  // package.
  Tower* packagePin = InsertEmptyEntity(pinned, Type_PackagePin);
  ReleaseTower(&packagePin);
  const Tower* onPinned = Symbol(page, {{0, 0, "1"}}, pinned);
  struct Case {
    const Tower* symbol;
    bool needsGlobalNets;
    const Tower* expected;  // null: refused with the message
    const char* message;
  } cases[] = {
      {loose, false, nullptr, "This symbol has not been packaged yet."},
      {loose, true, nullptr, "This symbol has not been packaged yet."},
      {onBare, true, nullptr, "No global nets exist for this package."},
      {onBare, false, bare, nullptr},
      {onPinned, true, pinned, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message ? c.message : "accepted");
    // Cleared for each row, so the size checks below count only the messages of this one call.
    pl3::ClearResponderRecords();
    Tower* package = CheckedPackageOfSymbol(c.symbol, schematic, c.needsGlobalNets);
    if (c.expected) {
      ASSERT_NE(package, nullptr);
      // Compared by entity, since the returned Tower is a handle of its own that this loop
      // releases and need not be the same pointer as the one from Package.
      EXPECT_EQ(TowerEntity(package), TowerEntity(c.expected));
      EXPECT_TRUE(pl3::ResponderRecords().empty());
    } else {
      EXPECT_EQ(package, nullptr);
      ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
      EXPECT_EQ(pl3::ResponderRecords()[0].text, c.message);
      EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Error");
    }
    // Reached by the refused rows as well, where package is null.
    ReleaseTower(&package);
  }
}

}  // namespace
