// Pin swaps on the real grid: the Swap Multiple Pins dialog over a package
// instance, the single-pin swap click, the pre-route edit, and the net name
// a locator shows at a point of a page.
#include "schematic/pin_swaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cell_box_seams.h"
#include "edit/picking_tool_seams.h"
#include "net_fixture.h"
#include "platform/dialog_hooks.h"
#include "platform/menus.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "schematic/package_records.h"
#include "schematic/pin_swap_seams.h"
#include "schematic/schematic_frame_handlers.h"
#include "ui/cell_box.h"

namespace {

using nettest::PinShape;
using schematictest::Ref;

// A package pin: its number, function and gate.
struct PackagePin {
  const char* number;
  // The function and the gate may each be null, and Definition then leaves that attribute off the
  // pin; the number is written without a check, so it needs a real string.
  const char* function;
  const char* gate;
};

// A grid row as "old | new", a fixed cell marked with a leading "#".
using GridRows = std::vector<std::string>;

// Fixture of all the tests here. It builds a package in three layers: Definition lists the pins,
// Instance refers to a definition and names the gates in use, and Gate places a symbol of the
// instance on a page. Numbers then reads the symbol back, so a test judges a swap by what was
// stored, not by what the dialog showed.
class PinSwaps : public nettest::NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    // The dialog's grid is a cell box control, and Windows normally refuses to create a dialog
    // whose template names an unregistered window class, so this comes before any dialog is shown.
    RegisterCellBoxClass(nullptr);
    pl3::ClearResponderRecords();
    // The handler table is global, so it is copied before the three entries are replaced and put
    // back in TearDown. That also lets a test clear an entry without affecting the next one.
    savedHandlers = SchematicHandlers;
    SchematicHandlers.pinSwapAtClick = &SwapPinAtClick;
    SchematicHandlers.modifyPreRoutes = &ModifyPreRoutesAt;
    SchematicHandlers.locatorNetName = &FindLocatorNetName;
  }
  void TearDown() override {
    SchematicHandlers = savedHandlers;
    pl3::ClearDialogHooks();
    pl3::ClearMenuHook();
    pl3::ClearResponderRecords();
    NetFixture::TearDown();
  }

  Tower* Definition(const std::vector<PackagePin>& pins) {
    Tower* package = Hold(InsertEmptyEntity(schematic, Type_PackageDefinition));
    for (const PackagePin& p : pins) {
      Tower* pin = InsertEmptyEntity(package, Type_PackagePin);
      Attribute(pin, LocatorKind_PinNumber, p.number, 0);
      // A pin given no function gets no attribute at all, which differs from one holding an empty
      // text; the "pins without functions" case relies on this.
      if (p.function) Attribute(pin, LocatorKind_FunctionName, p.function, 0);
      if (p.gate) Attribute(pin, LocatorKind_GateName, p.gate, 0);
      ReleaseTower(&pin);
    }
    return package;
  }
  // An instance of the definition carrying the gates.
  Tower* Instance(const char* designator, const Tower* definition, const std::vector<const char*>& gates) {
    Tower* instance = Package(designator);
    // The instance holds only a reference to the definition, so several instances can share one,
    // as U1 and U2 do in the pre-route test.
    const PackageDefinitionRefRecord ref{Ref(definition)};
    Tower* r = InsertEntity(instance, sizeof ref, Type_PackageDefinitionRef, &ref);
    ReleaseTower(&r);
    for (const char* gate : gates) {
      // The gate name is the whole payload, stored with its terminating zero: "A" takes 2 bytes.
      Tower* g = InsertEntity(instance, static_cast<std::uint32_t>(std::strlen(gate) + 1), Type_GateInUse, gate);
      ReleaseTower(&g);
    }
    return instance;
  }
  // A symbol of the instance whose pins, 1,000,000 units apart along x,
  // carry the numbers.
  const Tower* Gate(const Tower* page, const Tower* instance, const std::vector<const char*>& numbers) {
    std::vector<PinShape> pins;
    // The first number lands at x = 0, the second at 1,000,000 and the third at 2,000,000, all at
    // y = 0. The click tests aim at these points, so a change of spacing must be made there too.
    std::int32_t x = 0;
    for (const char* n : numbers) {
      pins.push_back({x, 0, n});
      x += 1'000'000;
    }
    return Symbol(page, pins, instance);
  }
  // The Pin Numbers of the symbol's placed pins in the order they were placed.
  static std::vector<std::string> Numbers(const Tower* symbol) {
    std::vector<std::string> out;
    ForEachChildRecord(symbol, Type_PlacedSymbolPin, [&](const Tower* pin) {
      const char* v = GetAttributeValue(pin, LocatorKind_PinNumber);
      // Each pin is put in front of those already read, which turns the walk's order round and
      // gives the order of placing. A pin without the attribute still takes a place, so positions
      // in the result stay comparable.
      out.insert(out.begin(), v ? v : "(none)");
    });
    return out;
  }
  static HWND Grid(HWND dialog) { return GetDlgItem(dialog, kSwapPinsGrid); }
  // The size comes packed in one value with the row count above the low 16 bits; heading rows are
  // counted too.
  static int Rows(HWND dialog) { return static_cast<int>(CellBoxGetSize(Grid(dialog)) >> 16); }
  static std::string Cell(HWND dialog, int column, int row) {
    const char* t = CellBoxGetCellText(Grid(dialog), column, row);
    return t ? t : "(null)";
  }
  static GridRows ReadGrid(HWND dialog) {
    GridRows rows;
    // A heading row uses both columns as well, the gate in column 0 and the function in column 1,
    // so it reads as Gate "A" | Function "IN" in the expected rows.
    for (int r = 0; r < Rows(dialog); ++r) rows.push_back(Cell(dialog, 0, r) + " | " + Cell(dialog, 1, r));
    return rows;
  }
  int Messages(const char* text) {
    int n = 0;
    // Text and caption must both match exactly. The count covers everything since the records were
    // last cleared, so a test with several cases clears them between cases.
    for (const auto& r : pl3::ResponderRecords())
      n += r.kind == pl3::ResponderKind::MessageBox && r.text == text && r.caption == "Pelmora3";
    return n;
  }

  SchematicFrameHandlers savedHandlers{};
};

// ---- The grid -----------------------------------------------------------------------------

TEST_F(PinSwaps, GridListsEachSharedFunctionOfTheGatesInUse) {
  const struct {
    const char* what;
    std::vector<PackagePin> pins;
    std::vector<const char*> inUse;
    GridRows expected;
    std::string title;
  } cases[] = {
      {"a gate of four pins, two sharing a function",
       {{"1", "IN", "A"}, {"2", "in", "A"}, {"3", "OUT", "A"}, {"4", "EN", "A"}},
       {"A"},
       {"Gate \"A\" | Function \"IN\"", "1 | 1", "2 | 2"},
       "Swap Multiple Pins On U1"},
      {"numbers in natural order, one group per gate function, unused gates left out",
       {{"10", "D", "A"}, {"9", "D", "A"}, {"11", "Q", "A"}, {"12", "Q", "A"}, {"5", "D", "B"}, {"6", "D", "B"},
        {"7", "D", "C"}, {"8", "D", "C"}},
       {"A", "C"},
       {"Gate \"A\" | Function \"D\"", "9 | 9", "10 | 10", "Gate \"A\" | Function \"Q\"", "11 | 11", "12 | 12",
        "Gate \"C\" | Function \"D\"", "7 | 7", "8 | 8"},
       "Swap Multiple Pins On U1"},
      {"a package naming one pin twice lists it once",
       {{"1", "IN", "A"}, {"1", "IN", "A"}, {"2", "IN", "A"}},
       {"A"},
       {"Gate \"A\" | Function \"IN\"", "1 | 1", "2 | 2"},
       "Swap Multiple Pins On U1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tower* page = Page();
    const Tower* definition = Definition(c.pins);
    const Tower* instance = Instance("U1", definition, c.inUse);
    std::vector<const char*> numbers;
    // Every pin of the definition is placed, those of unused gates and repeated numbers included,
    // so whatever is absent from the grid was left out by the dialog and not by the test's symbol.
    for (const PackagePin& p : c.pins) numbers.push_back(p.number);
    Gate(page, instance, numbers);
    GridRows shown;
    std::string title;
    std::vector<std::uint32_t> fixed;
    // The hook acts as the user while ShowSwapPinsDialog is still running. It copies the rows and
    // title out first, because the window is gone once Cancel has been handled, and the checks
    // follow after the call returns.
    pl3::SetDialogHook(kSwapPinsDialogId, [&](HWND dialog) {
      shown = ReadGrid(dialog);
      char text[100] = {};
      GetWindowTextA(dialog, text, sizeof text);
      title = text;
      pl3::ClickDialogButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(ShowSwapPinsDialog(nullptr, instance), 0) << "Cancel";
    EXPECT_EQ(shown, c.expected);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(Messages("No swappable pins on package!"), 0);
  }
}

TEST_F(PinSwaps, RowsCarryTheirGroupsAndPlacedPins) {
  Tower* page = Page();
  const Tower* definition =
      Definition({{"1", "IN", "A"}, {"2", "IN", "A"}, {"3", "OUT", "A"}, {"4", "OUT", "A"}, {"5", "EN", "A"}});
  const Tower* instance = Instance("U7", definition, {"A"});
  Gate(page, instance, {"1", "2", "3", "4", "5"});
  // A bare dialog of the template, the grid filled directly.
  HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCE(kSwapPinsDialogId), nullptr,
                                   [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(dialog, nullptr);
  std::vector<std::string> seen;
  {
    // The rows live in their own scope and end before the dialog is destroyed; what the checks
    // need is kept in seen as copied text, written as group:row:number.
    PinSwapRows rows;
    EXPECT_EQ(FillPinSwapGrid(dialog, instance, &rows), 1);
    for (const PinSwapRow& r : rows.rows)
      seen.push_back(std::to_string(r.group) + ":" + std::to_string(r.row) + ":" +
                     (r.pin ? GetAttributeValue(r.pin, LocatorKind_PinNumber) : "(none)"));
  }
  // Two groups of one heading and two pins make 2 * 3 = 6 rows. Pin 5 is the only one with EN, so
  // it forms no group and gets no row.
  EXPECT_EQ(Rows(dialog), 6);
  DestroyWindow(dialog);
  // Rows 0 and 3 are the headings.
  EXPECT_EQ(seen, (std::vector<std::string>{"0:1:1", "0:2:2", "1:4:3", "1:5:4"}));
}

TEST_F(PinSwaps, NoGroupsSaysSoAndEndsWithZero) {
  const struct {
    const char* what;
    std::vector<PackagePin> pins;
    std::vector<const char*> inUse;
  } cases[] = {
      {"every function once", {{"1", "IN", "A"}, {"2", "OUT", "A"}}, {"A"}},
      {"the shared function is on a gate not in use", {{"1", "IN", "A"}, {"2", "IN", "A"}}, {"B"}},
      {"pins without functions", {{"1", nullptr, "A"}, {"2", nullptr, "A"}}, {"A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the messages of earlier cases would add up, and the expected count of 1 would
    // hold for the first case only.
    pl3::ClearResponderRecords();
    Tower* page = Page();
    const Tower* instance = Instance("U2", Definition(c.pins), c.inUse);
    Gate(page, instance, {"1", "2"});
    bool hooked = false;
    pl3::SetDialogHook(kSwapPinsDialogId, [&](HWND dialog) {
      // If the dialog did reach the user, the hook would note it and press OK, so the test would
      // fail on the flag instead of waiting for input.
      hooked = true;
      pl3::ClickDialogButton(dialog, kSwapPinsOk);
    });
    EXPECT_EQ(ShowSwapPinsDialog(nullptr, instance), 0);
    EXPECT_EQ(Messages("No swappable pins on package!"), 1);
    EXPECT_FALSE(hooked) << "the dialog ends before anyone can use it";
  }
  // A package reference that points at nothing is no package.
  pl3::ClearResponderRecords();
  // This package is made without a definition reference or any gate in use, so there is nothing to
  // look pins up in.
  const Tower* stray = Package("U9");
  EXPECT_EQ(ShowSwapPinsDialog(nullptr, stray), 0);
  EXPECT_EQ(Messages("No swappable pins on package!"), 1);
}

TEST_F(PinSwaps, DuplicatedNewNumbersAreRefusedAndTheDialogStays) {
  // The two gates stand on different pages, so the accepted swap has to reach symbols of the
  // instance beyond a single page.
  Tower* one = Page();
  Tower* two = Page();
  const Tower* definition = Definition(
      {{"1", "IN", "A"}, {"2", "IN", "A"}, {"3", "OUT", "A"}, {"4", "IN", "B"}, {"5", "IN", "B"}, {"6", "IN", "B"}});
  const Tower* instance = Instance("U3", definition, {"A", "B"});
  const Tower* gateA = Gate(one, instance, {"1", "2", "3"});
  const Tower* gateB = Gate(two, instance, {"4", "5", "6"});
  // Rows: 0 heading A, 1 "1", 2 "2", 3 heading B, 4 "4", 5 "5", 6 "6".
  int refusedAt = -1;
  int stillOpen = 0;
  pl3::SetDialogHook(kSwapPinsDialogId, [&](HWND dialog) {
    HWND grid = Grid(dialog);
    // Group A becomes a proper exchange of 1 and 2, while group B's new numbers become 4, 6, 6.
    // Only B is wrong, which shows that one bad group holds back the whole dialog.
    CellBoxSetCellText(grid, kNewPinColumn, 1, "2");
    CellBoxSetCellText(grid, kNewPinColumn, 2, "1");
    CellBoxSetCellText(grid, kNewPinColumn, 5, "6");  // 6 twice: 5 is no longer anyone's new number
    pl3::ClickDialogButton(dialog, kSwapPinsOk);
    // The current cell is packed as the row above the low 16 bits and the column below. It is read
    // here, inside the hook, because the grid does not outlive the dialog.
    refusedAt = CellBoxGetCurrentCell(grid);
    stillOpen = IsWindow(dialog) && Messages("Unreferenced pin") == 1;
    EXPECT_EQ(Numbers(gateA), (std::vector<std::string>{"1", "2", "3"})) << "nothing written";
    // Row 6 takes the 5 that was missing, so group B's new numbers are 4, 6, 5, a full
    // rearrangement of its old ones, and the second OK is accepted.
    CellBoxSetCellText(grid, kNewPinColumn, 6, "5");
    pl3::ClickDialogButton(dialog, kSwapPinsOk);
  });
  EXPECT_EQ(ShowSwapPinsDialog(nullptr, instance), IDOK);
  EXPECT_TRUE(stillOpen);
  // Row 5 is marked, not row 6 where the second 6 stands: the check looks for an old number
  // missing from the new ones, not for a new number that repeats.
  EXPECT_EQ(refusedAt, (5 << 16) | kOldPinColumn) << "the row whose old number nobody took";
  EXPECT_EQ(Messages("Unreferenced pin"), 1);
  EXPECT_EQ(Numbers(gateA), (std::vector<std::string>{"2", "1", "3"}));
  EXPECT_EQ(Numbers(gateB), (std::vector<std::string>{"4", "6", "5"}));
}

TEST_F(PinSwaps, ANewNumberIsCheckedWithinItsOwnGroupOnly) {
  Tower* page = Page();
  const Tower* definition = Definition({{"1", "IN", "A"}, {"2", "IN", "A"}, {"3", "OE", "A"}, {"4", "OE", "A"}});
  const Tower* instance = Instance("U4", definition, {"A"});
  const Tower* gate = Gate(page, instance, {"1", "2", "3", "4"});
  pl3::SetDialogHook(kSwapPinsDialogId, [&](HWND dialog) {
    // 3 and 4 swapped into the IN group: every number is somebody's, but not in its group.
    CellBoxSetCellText(Grid(dialog), kNewPinColumn, 1, "3");
    CellBoxSetCellText(Grid(dialog), kNewPinColumn, 2, "4");
    // Rows 4 and 5 are pins 3 and 4, since row 3 is the second heading. Over the whole grid the
    // new numbers are 3, 4, 1, 2 with no repeat, so a check across all groups would pass; within
    // the first group old number 1 is not among 3 and 4, and row 1 is refused.
    CellBoxSetCellText(Grid(dialog), kNewPinColumn, 4, "1");
    CellBoxSetCellText(Grid(dialog), kNewPinColumn, 5, "2");
    pl3::ClickDialogButton(dialog, kSwapPinsOk);
    EXPECT_EQ(CellBoxGetCurrentCell(Grid(dialog)), (1 << 16) | kOldPinColumn);
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(ShowSwapPinsDialog(nullptr, instance), 0);
  EXPECT_EQ(Messages("Unreferenced pin"), 1);
  EXPECT_EQ(Numbers(gate), (std::vector<std::string>{"1", "2", "3", "4"}));
}

// ---- The single-pin swap click ---------------------------------------------------------------

class PinSwapClicks : public PinSwaps {
 protected:
  void SetUp() override {
    PinSwaps::SetUp();
    page = Page();
    // The clicks find their pins on the page set here as the window's design, so a symbol meant to
    // be clicked goes on this page; symbols on other pages show what a click leaves alone or
    // reaches through the instance.
    window.design = page;
    view = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(view);
    PinSwaps::TearDown();
  }
  // The point is given directly in world units, so no zoom or scrolling of the view comes into it.
  void Click(std::int32_t x, std::int32_t y) {
    ButtonRecord button{};
    button.MouseWorld = {x, y};
    SchematicPinSwapAtCursor(view, &button);
  }
  // Chooses item `index` of the next pop-up, keeping its texts.
  void ChooseItem(UINT index) {
    // The menu is worked through real mouse input, not by returning a choice, so the program's own
    // pop-up handling runs. The texts are appended to offered, which is not emptied between menus.
    pl3::SetMenuHook([this, index](HMENU menu, HWND owner) {
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[40]{};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        offered.push_back(text);
      }
      RECT r{};
      // The assertion leaves only the hook, not the test: if the item has no rectangle nothing is
      // clicked, and the failure is still recorded.
      ASSERT_TRUE(GetMenuItemRect(owner, menu, index, &r));
      const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      pl3::InjectMouseMove(p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, true, p);
      pl3::InjectMouseButton(pl3::MouseButton::Left, false, p);
    });
  }
  Tower* page = nullptr;
  HWND view = nullptr;
  std::vector<std::string> offered;
};

TEST_F(PinSwapClicks, ASwapIsSilentAndAMissBeeps) {
  const Tower* definition = Definition({{"1", "IN", "A"}, {"2", "IN", "A"}, {"3", "OUT", "A"}});
  const Tower* instance = Instance("U1", definition, {"A"});
  const Tower* gate = Gate(page, instance, {"1", "2", "3"});
  // Pin 1 has pin 2 as its only partner and pin 2 has pin 1, so both swaps must go through without
  // a choice; a menu that did appear would fail the test.
  pl3::SetMenuHook([](HMENU, HWND) { ADD_FAILURE() << "one candidate needs no menu"; });

  // The beep count runs on over the program, so the checks compare against this starting value and
  // not against zero.
  int beeps = pl3::BeepCount();
  Click(100, 50);  // near the first pin
  EXPECT_EQ(Numbers(gate), (std::vector<std::string>{"2", "1", "3"}));
  EXPECT_EQ(pl3::BeepCount(), beeps) << "a successful swap makes no sound";

  Click(1'000'000, 0);  // the second pin, now "1", swaps back
  EXPECT_EQ(Numbers(gate), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(pl3::BeepCount(), beeps);

  Click(500'000, 5'000'000);  // nowhere near a pin
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(pl3::LastBeepType(), static_cast<UINT>(MB_ICONEXCLAMATION));

  Click(2'000'000, 0);  // "3" has no partner: nothing happens
  EXPECT_EQ(Numbers(gate), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(PinSwapClicks, SeveralCandidatesAreOfferedInAPopUp) {
  // The numbers tell the orders apart: as defined they are 10 then 2, and sorted as text also 10
  // then 2, so only natural order gives 2 then 10. Pin 3 differs by function and pin 4 by gate,
  // and neither may be offered.
  const Tower* definition =
      Definition({{"1", "IN", "A"}, {"10", "IN", "A"}, {"2", "IN", "A"}, {"3", "OUT", "A"}, {"4", "IN", "B"}});
  const Tower* instance = Instance("U1", definition, {"A", "B"});
  const Tower* gate = Gate(page, instance, {"1", "10", "2", "3"});
  const Tower* other = Gate(Page(), instance, {"4"});
  // Item 1 is the second entry, "10". The clicked pin held 1 and takes 10, and the pin that held
  // 10 takes 1 in exchange.
  ChooseItem(1);
  Click(0, 0);
  EXPECT_EQ(offered, (std::vector<std::string>{"2", "10"})) << "same gate and function, natural order";
  EXPECT_EQ(Numbers(gate), (std::vector<std::string>{"10", "1", "2", "3"}));
  EXPECT_EQ(Numbers(other), (std::vector<std::string>{"4"}));

  // A pop-up dismissed changes nothing.
  pl3::SetMenuHook([](HMENU, HWND) {});
  Click(0, 0);
  EXPECT_EQ(Numbers(gate), (std::vector<std::string>{"10", "1", "2", "3"}));
}

TEST_F(PinSwapClicks, AnUnpackagedSymbolIsLeftAlone) {
  // The null instance leaves the symbol without a package. A pin is hit, so unlike a click on
  // empty paper this makes no beep, and the numbers stay.
  const Tower* loose = Symbol(page, {{0, 0, "1"}, {1'000'000, 0, "2"}}, nullptr);
  const int beeps = pl3::BeepCount();
  Click(0, 0);
  EXPECT_EQ(Numbers(loose), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(pl3::BeepCount(), beeps);
}

// ---- Pre-routes -------------------------------------------------------------------------------

TEST_F(PinSwapClicks, PreRoutesOfAnExpressionGoToEverySymbolOfTheInstance) {
  const Tower* definition = Definition({{"7", "VCC", "A"}});
  const Tower* u1 = Instance("U1", definition, {"A", "B"});
  const Tower* u2 = Instance("U2", definition, {"A"});
  // Two symbols of U1 on separate pages and one of U2 all carry the same text, so only the
  // instance can decide which of them change.
  const Tower* first = Gate(page, u1, {"7=14", "1"});
  const Tower* second = Gate(Page(), u1, {"7=14"});
  const Tower* stranger = Gate(Page(), u2, {"7=14"});
  std::string offeredText;
  pl3::SetDialogHook(kPreRoutesDialogId, [&](HWND dialog) {
    char text[100] = {};
    // The edit is read before anything is typed, which catches the text the dialog offers for the
    // pin.
    GetDlgItemTextA(dialog, kPreRoutesEdit, text, sizeof text);
    offeredText = text;
    pl3::TypeDialogText(dialog, kPreRoutesEdit, "7,8=14");
    pl3::ClickDialogButton(dialog, IDOK);
  });
  // The record is all zeros, so its world point is 0, 0, where the pin with "7=14" stands.
  ButtonRecord button{};
  ModifyPreRoutes(view, &button);
  EXPECT_EQ(offeredText, "7=14");
  EXPECT_EQ(Numbers(first), (std::vector<std::string>{"7,8=14", "1"}));
  EXPECT_EQ(Numbers(second), (std::vector<std::string>{"7,8=14"}));
  EXPECT_EQ(Numbers(stranger), (std::vector<std::string>{"7=14"})) << "another instance keeps its text";

  // Cancel changes nothing.
  pl3::SetDialogHook(kPreRoutesDialogId, [&](HWND dialog) {
    pl3::TypeDialogText(dialog, kPreRoutesEdit, "1=2");
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(ModifyPreRoutesAt(view, {0, 0}), 0);
  EXPECT_EQ(Numbers(first), (std::vector<std::string>{"7,8=14", "1"}));
}

TEST_F(PinSwapClicks, APlainPinCannotTakePreRoutes) {
  const Tower* u1 = Instance("U1", Definition({{"1", "IN", "A"}}), {"A"});
  const Tower* gate = Gate(page, u1, {"7=14", "1"});
  pl3::SetDialogHook(kPreRoutesDialogId, [](HWND dialog) {
    ADD_FAILURE() << "no dialog for a plain pin";
    // Should the dialog appear after all, it is cancelled so that the test fails instead of
    // hanging.
    pl3::ClickDialogButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(ModifyPreRoutesAt(view, {1'000'000, 0}), 0);
  // An assertion that stops the test, because the next line takes the last record and that is
  // undefined when there is none.
  ASSERT_EQ(Messages("You cannot modify pre-routes of single (named) pins"), 1);
  // The icon is a value of several bits shared with other icons, so the masked flags are compared
  // with the whole value; a test for nonzero would also accept the question or stop icon.
  EXPECT_EQ(pl3::ResponderRecords().back().flags & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(Numbers(gate), (std::vector<std::string>{"7=14", "1"}));
  // Nowhere near a pin: nothing at all.
  EXPECT_EQ(ModifyPreRoutesAt(view, {500'000, 5'000'000}), 0);
  EXPECT_EQ(pl3::ResponderRecords().size(), 1u);
}

// ---- The net name at a point ------------------------------------------------------------------

class LocatorNetName : public PinSwaps {
 protected:
  // A name consists of two records tied by one id: the attribute holds the text and the locator
  // puts it at a point. Each call takes a fresh id, starting at 101, so two names on one wire stay
  // separate.
  void Name(const Tower* page, std::int32_t x, std::int32_t y, const char* text) {
    Attribute(page, LocatorKind_NetName, text, ++nextId);
    Locator(page, LocatorKind_NetName, x, y, nextId);
  }
  std::uint32_t nextId = 100;
};

TEST_F(LocatorNetName, OneNameConflictOrNone) {
  Tower* page = Page();
  // A wire named CLK.
  Segment(page, Type_Wire, 0, 0, 1000, 0);
  Name(page, 500, 0, "CLK");
  // Two names on one wire.
  Segment(page, Type_Wire, 0, 1000, 1000, 1000);
  // Both points lie on the wire from 0 to 1000 at y = 1000, so asking anywhere along it, as at
  // 500, finds two different names and gives "Conflict!".
  Name(page, 200, 1000, "A");
  Name(page, 800, 1000, "B");
  // A wire with no name.
  Segment(page, Type_Wire, 0, 2000, 1000, 2000);
  // Two wires joined at a corner, the name on the second; the same name twice
  // in another case is still one name.
  Segment(page, Type_Wire, 2000, 0, 2000, 1000);
  Segment(page, Type_Wire, 2000, 1000, 3000, 1000);
  Name(page, 2500, 1000, "data");
  // The two spellings count as one name, and the answer expected at 2000, 0 is "data", the
  // spelling placed first.
  Name(page, 2800, 1000, "DATA");
  // A wire that reaches a named wire only across a bus gets no name from it.
  Segment(page, Type_Bus, 4000, 0, 4000, 2000);
  Segment(page, Type_Wire, 3500, 1000, 4000, 1000);
  // Both wires end on the bus at the same point, 4000, 1000. Even so, asking at 3500 gives "None"
  // and only the wire carrying the name answers "BUS0".
  Segment(page, Type_Wire, 4000, 1000, 4500, 1000);
  Name(page, 4400, 1000, "BUS0");
  // A packaged pin at the end of a named wire, and a wire from the same pin.
  const Tower* u1 = Package("U1");
  Symbol(page, {{6000, 0, "1"}}, u1);
  Segment(page, Type_Wire, 5000, 0, 6000, 0);
  Name(page, 5500, 0, "RESET");
  // This wire has no name of its own; asked at its far end, 6000, 500, it answers "RESET", taken
  // over from the first wire where both meet the pin.
  Segment(page, Type_Wire, 6000, 0, 6000, 500);

  const struct {
    std::int32_t x, y;
    const char* name;
  } cases[] = {
      {1000, 0, "CLK"},       {0, 0, "CLK"},           {500, 1000, "Conflict!"}, {700, 2000, "None"},
      {2000, 0, "data"},      {3500, 1000, "None"},    {4500, 1000, "BUS0"},      {6000, 500, "RESET"},
      {6000, 0, "RESET"},     {9000, 9000, "None"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(schematictest::Take(GetLocatorNetName(page, c.x, c.y)), c.name) << c.x << ", " << c.y;
  }
  // Asked of the Schematic, which is no page, and with no schematic window class.
  EXPECT_EQ(schematictest::Take(GetLocatorNetName(schematic, 1000, 0)), "None");
  // The same point answered "CLK" in the loop above, so "None" comes from the empty handler alone.
  // TearDown puts the saved table back.
  SchematicHandlers.locatorNetName = nullptr;
  EXPECT_EQ(schematictest::Take(GetLocatorNetName(page, 1000, 0)), "None");
}

}  // namespace
