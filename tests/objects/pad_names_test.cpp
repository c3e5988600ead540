// Pad names: the Label record, names in sequence, suffix steps, duplicates,
// naming through the dialog, drawing, and symbols by designator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "geometry/raster_state.h"
#include "geometry/view_mapping.h"
#include "objects/attribute_services.h"
#include "objects/netlist_attributes.h"
#include "objects/pad_names.h"
#include "platform/dialog_hooks.h"
#include "platform/gdi.h"
#include "platform/responder.h"
#include "platform/surface.h"
#include "platform/user.h"
#include "symbol_fixture.h"

using namespace symboltest;

namespace {

// Gives each test a symbol definition and one pad stack whose box is 1,000 x 400 units; the
// drawing and hit tests depend on that size. Pads are added to the definition through NamedPad,
// and most tests then look only at their labels.
class PadNames : public SymbolFixture {
 protected:
  void SetUp() override {
    SymbolFixture::SetUp();
    MakeDefinition();
    stack = MakeStack(1, {0, 0, 1000, 400});
  }
  // The name text and the temporary entity can be left in the window by the naming dialog, so they
  // are let go before the base fixture takes the window down. Both may be null in tests that never
  // open the dialog.
  void TearDown() override {
    std::free(window->PadNameText);
    ReleaseTower(&window->TemporaryEntity);
    SymbolFixture::TearDown();
  }
  // The counter is raised before use, so the pads of a test get the numbers 1, 2, 3 and so on. A
  // null name makes a pad with no label at all, which is different from an empty label.
  Tower* NamedPad(const char* name) {
    Tower* pad = AddPad(stack, ++xref);
    if (name) SetPadLabel(pad, name);
    return pad;
  }
  // The name returned is a heap string owned by the caller, so it is copied and freed here. A null
  // result turns into a text that no expected name equals.
  std::string Next(const char* base) {
    char* name = GetNextPinName(definition, base);
    std::string out = name ? name : "(null)";
    std::free(name);
    return out;
  }
  Tower* stack = nullptr;
  std::uint32_t xref = 0;
};

TEST_F(PadNames, SetPadLabelStoresOneLabelWithTheOffset) {
  Tower* pad = NamedPad(nullptr);
  // Both getters answer null for a pad without a label, so callers have to test the result before
  // reading from it.
  EXPECT_EQ(GetPadLabelName(pad), nullptr);
  EXPECT_EQ(GetPadStackInstanceLabel(pad), nullptr);
  window->LabelLayer = 21;
  PadLabelOffset = {100, 200};
  SetPadLabel(pad, "A1");
  // Naming a pad again replaces its label. The count below would be 2 if the first Label Hier
  // stayed behind.
  SetPadLabel(pad, "GND");
  ASSERT_NE(GetPadLabelName(pad), nullptr);
  EXPECT_STREQ(GetPadLabelName(pad), "GND");
  Tower* hiers = GetChildTower(pad, Type_LabelHier);
  int count = 0;
  while (FindNextEntity(hiers)) ++count;
  ReleaseTower(&hiers);
  EXPECT_EQ(count, 1) << "every older Label Hier is gone";

  Tower* hier = ChildOn(pad, Type_LabelHier);
  Tower* label = ChildOn(hier, Type_Label);
  // The three letters of "GND" follow the head in the same payload, so the record takes at least
  // 57 + 3 = 60 bytes.
  EXPECT_EQ(TowerEntity(label)->payloadSize >= 57u + 3u, true);
  const auto* head = reinterpret_cast<const PadLabelHead*>(TowerPayload(label));
  EXPECT_EQ(head->flags, 1);
  EXPECT_EQ(head->layer, 21);
  EXPECT_EQ(head->font, 3u);
  EXPECT_EQ(head->transform.a, pl3::kIdentityTransform.a);
  // The global offset becomes the translation of the label's transform, and the layer comes from
  // the window's LabelLayer.
  EXPECT_EQ(head->transform.tx, 100);
  EXPECT_EQ(head->transform.ty, 200);
  EXPECT_EQ(head->last, 0u);

  DeletePadLabel(pad);
  EXPECT_EQ(GetPadLabelName(pad), nullptr);
}

TEST_F(PadNames, NextPinNameCountsUpFromTheMatchingPrefix) {
  EXPECT_EQ(Next("GND"), "GND1") << "no pads";
  NamedPad("A1");
  NamedPad("a7");
  NamedPad("B9");
  NamedPad(nullptr);
  // The result is one more than the highest number found behind the prefix. For "A" the pads A1
  // and a7 both count, since case is ignored, and 7 + 1 gives A8; B9 and the unnamed pad are
  // passed over.
  EXPECT_EQ(Next("A"), "A8");
  EXPECT_EQ(Next("A3"), "A8") << "the base's own digits do not count";
  EXPECT_EQ(Next("B"), "B10");
  EXPECT_EQ(Next("C"), "C1");
  NamedPad("1");
  NamedPad("2");
  // Taking the digits off "1" leaves nothing, so the names 1 and 2 count and give 3. The names A1,
  // a7 and B9 also begin with an empty prefix but must not count, as a letter follows it.
  EXPECT_EQ(Next("1"), "3") << "an empty prefix";
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(PadNames, TooHighAPinNumberStopsAt99998) {
  // The second number has 20 digits and does not fit in 32 bits; it has to end in the same report
  // and the same capped name, not in a small wrapped number.
  for (const char* high : {"P99999", "P12345678901234567890"}) {
    Tower* pad = NamedPad(high);
    pl3::ClearResponderRecords();
    EXPECT_EQ(Next("P"), "P99998") << high;
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
    EXPECT_EQ(pl3::ResponderRecords()[0].text, "Too high a Pin number");
    EXPECT_EQ(pl3::ResponderRecords()[0].caption, "GetNextPinName");
    // The pad is deleted so that the next name, and the check after the loop, meet no other high
    // number.
    DeleteEntity(pad);
  }
  NamedPad("P99998");
  pl3::ClearResponderRecords();
  // 99,998 is the highest number that can still be counted up; it gives 99,999 without a report.
  EXPECT_EQ(Next("P"), "P99999");
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(PadNames, AssignNextPinNameKeepsTheLabelPosition) {
  NamedPad("R4");
  PadLabelOffset = {7, 8};
  Tower* pad = NamedPad("R1");
  // The global offset is cleared after labelling, so the 7 and 8 found later can come only from
  // the pad's old label. The naming reads them back into PadLabelOffset before it writes the new
  // label, and leaves them there.
  PadLabelOffset = {0, 0};
  AssignNextPinName(pad);
  EXPECT_STREQ(GetPadLabelName(pad), "R5");
  EXPECT_EQ(PadLabelOffset.x, 7);
  EXPECT_EQ(PadLabelOffset.y, 8);
  const auto* head = reinterpret_cast<const PadLabelHead*>(GetPadStackInstanceLabel(pad));
  EXPECT_EQ(head->transform.tx, 7);
}

// A trailing number is stepped as a number, otherwise a trailing letter is stepped when letters
// are allowed. The ends of the range do not wrap: Z, z, A, a and R0 stay as they are and the call
// reports 0. Other last characters, such as a dash or an underscore, are left alone too.
TEST_F(PadNames, SuffixSteps) {
  struct Case {
    const char* name;
    int increment;  // 1 increment (letters allowed), 2 increment (no letters), 0 decrement
    int changed;
    const char* result;
  };
  const Case cases[] = {
      {"99", 1, 1, "100"},   {"R9", 1, 1, "R10"},   {"A09", 1, 1, "A10"}, {"R", 1, 1, "S"},
      {"r", 2, 0, "r"},      {"Z", 1, 0, "Z"},      {"z", 1, 0, "z"},     {"R-", 1, 0, "R-"},
      {"", 1, 0, ""},        {"R1", 0, 1, "R0"},    {"R10", 0, 1, "R9"},  {"R0", 0, 0, "R0"},
      {"b", 0, 1, "a"},      {"A", 0, 0, "A"},      {"a", 0, 0, "a"},     {"R_", 0, 0, "R_"},
      {"X99999999999999999999", 1, 1, "X18446744073709551615"},
  };
  for (const Case& c : cases) {
    // The increment may need a longer string, as from "99" to "100", so it takes the address of a
    // heap pointer and can replace it. The decrement works in the buffer it is given, since "R10"
    // to "R9" never grows. After either call the pointer in name is the one to free.
    char* name = static_cast<char*>(std::malloc(std::strlen(c.name) + 1));
    std::strcpy(name, c.name);
    // The value 1 allows letters to be stepped and 2 does not, which is why "r" with 2 stays
    // unchanged while "R" with 1 becomes "S".
    const int changed = c.increment ? IncrementNameSuffix(&name, c.increment == 1) : DecrementNameSuffix(name);
    EXPECT_EQ(changed, c.changed) << c.name;
    EXPECT_STREQ(name, c.result) << c.name;
    std::free(name);
  }
}

TEST_F(PadNames, DuplicatesIgnoreCase) {
  Tower* first = NamedPad("pin1");
  Tower* second = NamedPad("PIN1");
  Tower* third = NamedPad("PIN2");
  Tower* bare = NamedPad(nullptr);
  // Both holders of a shared name are reported, not just the later one. Unnamed pads never count
  // as duplicates of each other or of anything else.
  EXPECT_EQ(IsPadNameDuplicate(first), 1);
  EXPECT_EQ(IsPadNameDuplicate(second), 1);
  EXPECT_EQ(IsPadNameDuplicate(third), 0);
  EXPECT_EQ(IsPadNameDuplicate(bare), 0);

  SelectionInfo one{};
  one.original = second;
  SelectionInfo other{};
  other.original = stack;  // not a pad: left alone
  one.next = &other;
  // The list is walked through its next links, and the entry that is no pad must neither stop the
  // walk nor be changed. With the second label gone, the first pad's name is unique again.
  DeleteSelectedPadLabels(&one);
  EXPECT_EQ(GetPadLabelName(second), nullptr);
  EXPECT_EQ(IsPadNameDuplicate(first), 0);
}

// Picking a pad asks for a redraw only where its label is on the screen:
// the PCB-symbol editor showing labels, and a pad that has one.
TEST_F(PadNames, PickingALabelledPadRedrawsOnlyWhereLabelsAreShown) {
  Tower* named = NamedPad("7");
  Tower* bare = NamedPad(nullptr);
  // The rows after the first each change one thing: labels hidden, a pad without a label, or
  // another editor kind. A wrong answer therefore points at the condition that failed.
  const struct {
    std::uint32_t kind;
    std::uint8_t showLabels;
    Tower* pad;
    int redraw;
  } cases[] = {
      {kEditorPcbSymbol, 1, named, 1},
      {kEditorPcbSymbol, 0, named, 0},
      {kEditorPcbSymbol, 1, bare, 0},
      {kEditorPcb, 1, named, 0},
      {kEditorPadStack, 1, named, 0},
  };
  for (const auto& c : cases) {
    window->editorKind = c.kind;
    window->ShowLabels = c.showLabels;
    EXPECT_EQ(CheckPadLabelOnSelect(c.pad), c.redraw)
        << c.kind << " labels " << int(c.showLabels) << (c.pad == named ? " named" : " bare");
  }
  // Null is accepted and asks for no redraw.
  EXPECT_EQ(CheckPadLabelOnSelect(nullptr), 0);
}

TEST_F(PadNames, EditPadNameThroughTheDialog) {
  // The hook is a lambda without captures, so what it shows and what it answers pass through
  // statics. The answer and the confirm flag must be set before each EditPadName call, because the
  // dialog runs inside that call.
  static std::string shownCaption, shownText;
  static const char* answer;
  static int confirm;
  pl3::SetDialogHook("EnterTextDlg", [](HWND dialog) {
    char buffer[64] = {};
    GetWindowText(dialog, buffer, sizeof buffer);
    shownCaption = buffer;
    GetDlgItemText(dialog, 72, buffer, sizeof buffer);
    shownText = buffer;
    pl3::TypeDialogText(dialog, 72, answer);
    pl3::ClickDialogButton(dialog, confirm ? IDOK : IDCANCEL);
  });
  Tower* pad = NamedPad("A1");
  PadLabelHead* label = nullptr;

  // A cancelled dialog changes nothing: no temporary entity is made and the caller's label pointer
  // keeps its null, even though a new name was typed.
  confirm = 0;
  answer = "B2";
  EXPECT_EQ(EditPadName(pad, &label), 0);
  EXPECT_EQ(shownText, "A1") << "the pad's name is offered";
  EXPECT_EQ(shownCaption, "Edit Pad Name");
  EXPECT_EQ(window->TemporaryEntity, nullptr);
  EXPECT_EQ(label, nullptr);

  confirm = 1;
  answer = "";
  EXPECT_EQ(EditPadName(pad, &label), 0) << "an empty name is refused and the dialog cancelled";
  EXPECT_EQ(window->TemporaryEntity, nullptr);

  answer = "VCCAAAAAAAAAAAAAAAAAA";
  // This length is refused although OK is clicked, and the result is the same 0 as for a cancel.
  EXPECT_EQ(EditPadName(pad, &label), 0) << "21 characters: longer than a pad name may be";

  answer = "VCC";
  ASSERT_EQ(EditPadName(pad, &label), 1);
  ASSERT_NE(label, nullptr);
  // The text begins directly behind the head, in the same allocation, so a single free releases
  // both.
  EXPECT_STREQ(reinterpret_cast<const char*>(label + 1), "VCC");
  EXPECT_STREQ(window->PadNameText, "VCC");
  // A confirmed name does not end the edit: the window is put in mode 32 and holds the new Label
  // Hier as its temporary entity until EndPadNaming is called.
  EXPECT_EQ(window->EditMode, 32);
  ASSERT_NE(window->TemporaryEntity, nullptr);
  EXPECT_EQ(LastLevel(window->TemporaryEntity).typeCode, Type_LabelHier);
  EXPECT_TRUE(TowerEntity(window->TemporaryEntity)->flags & 0x04);
  std::free(label);

  static const Entity* finished;
  symbolfakes::Hook().finishPinPlacement = [](Tower* t) { finished = TowerEntity(t); };
  // The entity is noted before the call because EndPadNaming clears the window's temporary entity.
  // The hook must still receive that same entity, so it is handed over before the pointer is
  // dropped.
  const Entity* hier = TowerEntity(window->TemporaryEntity);
  EndPadNaming();
  EXPECT_EQ(finished, hier);
  EXPECT_EQ(window->TemporaryEntity, nullptr);
  EXPECT_EQ(window->EditMode, 0);
}

// The return value is 1 whether or not the name is drawn, so only the pixels tell the two cases
// apart. At zoom 10 the pad covers 100 x 40 pixels and the name fits; at zoom 100 it covers 10 x 4
// and the name is left out.
TEST_F(PadNames, DrawPadLabelOnlyWhenTheNameFits) {
  Tower* pad = NamedPad("WIDE");
  Tower* label = ChildOn(ChildOn(pad, Type_LabelHier), Type_Label);
  // The pad's box (1,000 x 400 world units) on a white surface, seen at a
  // zoom that makes it 100 x 40 pixels, then at ten times that.
  constexpr int kSide = 120;
  std::vector<std::uint32_t> pixels(kSide * kSide, 0xFFFFFF);
  pl3::PixelSurface surface{pixels.data(), kSide, kSide, kSide};
  HDC dc = pl3::CreateSurfaceDC(&surface, POINT{0, 0}, RECT{0, 0, kSide, kSide});
  pl3::ViewMapping view{0, 0, 10};
  pl3::g_raster.view = &view;
  struct Case {
    std::uint32_t zoom;
    bool drawn;
  };
  for (const Case c : {Case{10, true}, Case{100, false}}) {
    SCOPED_TRACE(c.zoom);
    std::fill(pixels.begin(), pixels.end(), 0xFFFFFFu);
    view.zoom = c.zoom;
    // The factor is derived from the zoom, so the two must be changed together or the box would be
    // scaled by the old zoom.
    pl3::g_raster.viewFactor = pl3::ViewFactorForZoom(c.zoom);
    EXPECT_EQ(DrawPadLabel(dc, label), 1);
    int red = 0, other = 0;
    for (std::uint32_t p : pixels) {
      // The surface holds pixels as 0xRRGGBB, so a red of 129 appears as 0x81 in the upper byte.
      // Pixels of any other colour are counted apart, which catches a frame or a filled
      // background.
      if (p == 0x810000u) ++red;
      else if (p != 0xFFFFFFu) ++other;
    }
    EXPECT_EQ(red > 0, c.drawn) << "the name in RGB(129, 0, 0)";
    if (!c.drawn) {
      EXPECT_EQ(other, 0) << "nothing at all";
    }
    // A transparent background: most of the surface stays white.
    EXPECT_LT(red + other, kSide * kSide / 10);
  }
  pl3::DeleteSurfaceDC(dc);
  // The view is a local of this test, so the global pointer must not outlive it.
  pl3::g_raster.view = nullptr;
}

// A pad whose left half lies beyond the view's left edge (its box starts
// below zero on the screen) still shows the visible half of its name.
TEST_F(PadNames, APadCutByTheViewsEdgeKeepsItsName) {
  Tower* pad = NamedPad("WIDE");
  Tower* label = ChildOn(ChildOn(pad, Type_LabelHier), Type_Label);
  constexpr int kSide = 120;
  std::vector<std::uint32_t> pixels(kSide * kSide, 0xFFFFFF);
  pl3::PixelSurface surface{pixels.data(), kSide, kSide, kSide};
  HDC dc = pl3::CreateSurfaceDC(&surface, POINT{0, 0}, RECT{0, 0, kSide, kSide});
  // The view starts 50 pixels to the right at zoom 10. The pad, 100 pixels wide, then runs from
  // -50 to 50 on the surface, and a fit test that looked at the visible part alone would find half
  // the room.
  pl3::ViewMapping view{50, 0, 10};
  pl3::g_raster.view = &view;
  pl3::g_raster.viewFactor = pl3::ViewFactorForZoom(10);
  EXPECT_EQ(DrawPadLabel(dc, label), 1);
  const auto red = std::count(pixels.begin(), pixels.end(), 0x810000u);
  EXPECT_GT(red, 0) << "the half of the name inside the view is drawn";
  pl3::DeleteSurfaceDC(dc);
  pl3::g_raster.view = nullptr;
}

// In a hit test of the view (no drawing context) the name's text box is run
// through the kernel: a click on the name's middle finds it, one beside the
// pad does not, nor one on a name too wide to be drawn.
TEST_F(PadNames, AClickOnADrawnNameHitsIt) {
  Tower* pad = NamedPad("WIDE");
  Tower* label = ChildOn(ChildOn(pad, Type_LabelHier), Type_Label);
  constexpr int kSide = 120;
  pl3::ViewMapping view{0, 0, 10};
  // The first four numbers are the inclusive corners, 0 to 119, and the last two are the size of
  // the view, 120 x 120.
  pl3::ViewClip clip{0, 0, kSide - 1, kSide - 1, kSide, kSide};
  pl3::g_raster.view = &view;
  pl3::g_raster.clip = &clip;
  pl3::g_raster.spanTarget = pl3::kTargetNearestHit;
  // The distance is compared squared, so 4 allows a click up to two pixels from the name.
  pl3::g_raster.maxDistanceSquared = 4;
  struct Case {
    std::uint32_t zoom;
    std::int32_t x, y;  // the click in view pixels
    bool hit;
  };
  // The pad's box is 100 x 40 pixels at zoom 10, its middle at (50, 20).
  for (const Case c : {Case{10, 50, 20, true}, Case{10, 5, 38, false}, Case{100, 5, 2, false}}) {
    SCOPED_TRACE(testing::Message() << c.zoom << " " << c.x << "," << c.y);
    view.zoom = c.zoom;
    pl3::g_raster.viewFactor = pl3::ViewFactorForZoom(c.zoom);
    pl3::g_raster.hitX = c.x;
    pl3::g_raster.hitY = c.y;
    // The best distance starts at the largest value so that the first candidate can beat it. Both
    // it and the found flag are set anew for each click, or an earlier hit would carry over.
    pl3::g_raster.bestDistanceSquared = UINT32_MAX;
    pl3::g_raster.hitFound = 0;
    EXPECT_EQ(DrawPadLabel(nullptr, label), 1);
    EXPECT_EQ(pl3::g_raster.hitFound != 0, c.hit);
  }
  // The raster state is global: the target goes back to the plane for later drawing, and the
  // pointers to this test's locals are taken out.
  pl3::g_raster.spanTarget = pl3::kTargetPlane;
  pl3::g_raster.hitFound = 0;
  pl3::g_raster.clip = nullptr;
  pl3::g_raster.view = nullptr;
}

TEST_F(PadNames, MoveLabelToMouseByViewPixels) {
  PadLabelHead* label = NewPadLabel("X");
  label->transform.tx = 1000;
  label->transform.ty = 1000;
  window->Zoom = 100;
  // At zoom 100 the label's 1,000 and the mouse's 1,050 and 1,099 all fall in view pixel 10, so
  // nothing moves. The next point, 1,150, falls in pixel 11, and the label then takes the full
  // coordinate, not the pixel's edge.
  MoveLabelToMouse(label, {1050, 1099});
  EXPECT_EQ(label->transform.tx, 1000) << "the same view pixel";
  MoveLabelToMouse(label, {1150, 1000});
  EXPECT_EQ(label->transform.tx, 1150);
  // The mouse point is snapped to the grid first.
  WalkHandlers.snapXY = [](std::int32_t* x, std::int32_t* y, int) {
    *x = *x / 1000 * 1000;
    *y = *y / 1000 * 1000;
  };
  MoveLabelToMouse(label, {5678, 1234});
  EXPECT_EQ(label->transform.tx, 5000);
  EXPECT_EQ(label->transform.ty, 1000);
  std::free(label);
}

// Adds the netlist side to the pad fixture: imported symbols with designators and attributes, kept
// in one group under the design, next to the symbols placed on the board. The tests link the two
// sides by designator.
class SymbolByDesignator : public PadNames {
 protected:
  // An imported symbol of the designator, mapped to the definition when `mapped`.
  Tower* Import(const char* designator, bool mapped) {
    // The group is made on first use, so a test that imports nothing has a design without a
    // netlist, which GetSymbol reports differently from a missing symbol.
    if (!group) group = Own(InsertEntity(design, 0, Type_NetHierGroup, nullptr));
    Tower* symbol = Own(InsertEntity(group, 0, Type_ImportedSymbol, nullptr));
    Tower* t = InsertEntity(symbol, static_cast<std::uint32_t>(std::strlen(designator) + 1), Type_ImportedDesignator,
                            designator);
    ReleaseTower(&t);
    // The mapping is a record holding a reference to the definition. Without it the symbol is
    // known but leads to no definition.
    if (mapped) Put(symbol, 283, RefOf(definition));
    return symbol;
  }
  // A placed symbol of the designator, the newest `instance`.
  Tower* PlaceNamed(const char* designator) {
    Place(0, 0);
    Tower* designatorGroup = Own(InsertEntity(instance, 0, Type_Designator, nullptr));
    Tower* t = InsertEntity(designatorGroup, static_cast<std::uint32_t>(std::strlen(designator) + 1),
                            Type_DesignatorString, designator);
    ReleaseTower(&t);
    return instance;
  }
  // An imported attribute (290) of the name and value in the list (289).
  Tower* AddImported(const Tower* list, const char* name, const char* value) {
    // Name and value are separate children of the attribute, each stored with its terminating
    // zero. The attribute's tower is kept by the fixture; the two child towers are released here.
    Tower* a = Own(InsertEntity(list, 0, 290, nullptr));
    Tower* n = InsertEntity(a, static_cast<std::uint32_t>(std::strlen(name) + 1), 291, name);
    Tower* v = InsertEntity(a, static_cast<std::uint32_t>(std::strlen(value) + 1), 292, value);
    ReleaseTower(&n);
    ReleaseTower(&v);
    return a;
  }
  void SetUser(const Tower* item, const char* name, const char* value) {
    Tower* user = SetUserAttribute(item, name, value);
    ReleaseTower(&user);
  }
  static std::string ImportedValue(const Tower* attribute) {
    const char* text = static_cast<const char*>(GetEntityData(attribute, 292));
    return text ? text : "(none)";
  }
  Tower* group = nullptr;
};

TEST_F(SymbolByDesignator, GetSymbolAndItsMessages) {
  // The designator must be a writable array, because a match rewrites it in place with the
  // netlist's spelling. The comparison ignores case, so the length stays the same.
  char designator[] = "u1";
  EXPECT_EQ(GetSymbol(nullptr, design, designator), nullptr);
  Import("U1", true);
  Import("R7", false);
  Tower* found = GetSymbol(nullptr, design, designator);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(TowerEntity(found), TowerEntity(definition));
  EXPECT_STREQ(designator, "U1") << "the netlist's case";
  ReleaseTower(&found);
  char unmapped[] = "r7";
  EXPECT_EQ(GetSymbol(nullptr, design, unmapped), nullptr);
  char missing[] = "C3";
  EXPECT_EQ(GetSymbol(nullptr, design, missing), nullptr);
  const auto& records = pl3::ResponderRecords();
  // Four lookups leave three reports: the successful one adds none. The order follows the calls,
  // from no netlist at all, through a symbol without a mapping, to an unknown designator.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text, "Error - no nets have been imported");
  EXPECT_EQ(records[1].text, "Error - symbol has not been mapped");
  EXPECT_EQ(records[2].text, "Error - could not find symbol");
  for (const auto& r : records) EXPECT_EQ(r.caption, "Get Symbol");
}

TEST_F(SymbolByDesignator, SyncReplacesValuesThatDiffer) {
  PlaceNamed("U1");
  Tower* imported = Import("U1", true);
  Tower* list = Own(InsertEntity(imported, 0, 289, nullptr));
  const auto addAttribute = [&](const char* name, const char* value) { return AddImported(list, name, value); };
  Tower* value = addAttribute("VALUE", "10k");
  Tower* same = addAttribute("TOL", "5%");
  Tower* missing = addAttribute("PART", "old");
  // The placed symbol's own user attributes.
  Tower* user = SetUserAttribute(instance, "VALUE", "22k");
  ReleaseTower(&user);
  user = SetUserAttribute(instance, "TOL", "5%");
  ReleaseTower(&user);
  // The attribute dialog writes a new name as "Name".
  Tower* named = addAttribute("NAME", "RES");
  user = SetUserAttribute(instance, "Name", "RES-0603");
  ReleaseTower(&user);
  // Values travel from the placed symbol to the imported one. VALUE differs, so 10k gives way to
  // the board's 22k, while TOL is equal on both sides and stays.
  SyncImportedSymbolAttributes(instance);
  EXPECT_STREQ(static_cast<const char*>(GetEntityData(value, 292)), "22k");
  EXPECT_STREQ(static_cast<const char*>(GetEntityData(same, 292)), "5%");
  EXPECT_STREQ(static_cast<const char*>(GetEntityData(named, 292)), "RES-0603") << "names compared without case";
  EXPECT_STREQ(static_cast<const char*>(GetEntityData(missing, 292)), "old")
      << "an attribute the symbol does not carry keeps the netlist's value";
}

// Undo or Redo of an attributes edit: the version of the symbol that comes
// back gives the netlist the values the step changed, and no others.
TEST_F(SymbolByDesignator, ReplayGivesTheNetlistTheValuesTheStepChanged) {
  Tower* leaving = Own(PlaceNamed("U1"));
  // The first symbol is already held through Own, so the member is cleared before PlaceNamed sets
  // it to the second version. Both versions carry the designator U1.
  instance = nullptr;
  Tower* coming = PlaceNamed("U1");
  Tower* list = Own(InsertEntity(Import("U1", true), 0, 289, nullptr));
  struct Row {
    const char* name;
    const char* netlist;  // the component's value before the replay
    const char* was;      // on the leaving version, null: not carried
    const char* comes;    // on the coming version
    const char* expected;
  };
  const Row rows[] = {
      {"VALUE", "22k", "22k", "10k", "10k"},  // the edit's change taken back
      {"TOL", "1%", "5%", "5%", "1%"},        // unchanged by the step: the netlist keeps its own
      {"PART", "old", "p2", nullptr, "old"},  // the coming version does not carry it
      {"NAME", "RES", nullptr, "RES-0603", "RES-0603"},  // a row the edit had taken away
      {"PITCH", "2", "2", "2", "2"},
  };
  std::vector<Tower*> imported;
  for (const Row& r : rows) {
    imported.push_back(AddImported(list, r.name, r.netlist));
    if (r.was) SetUser(leaving, r.name, r.was);
    if (r.comes) SetUser(coming, r.name, r.comes);
  }
  // The second argument here is the definition, which is not a placed symbol, so the netlist must
  // keep its values even though attributes differ.
  ImportedSymbolFollowsReplay(coming, definition);
  for (std::size_t i = 0; i < imported.size(); ++i)
    EXPECT_EQ(ImportedValue(imported[i]), rows[i].netlist) << rows[i].name << ": a definition is no placed symbol";
  // A value is passed on where the two versions differ and the coming one carries the name. TOL is
  // 5% on both, so the netlist's own 1% survives, although it equals neither version.
  ImportedSymbolFollowsReplay(leaving, coming);
  for (std::size_t i = 0; i < imported.size(); ++i) EXPECT_EQ(ImportedValue(imported[i]), rows[i].expected) << rows[i].name;
  // And back again (the step redone): the edit's value returns.
  ImportedSymbolFollowsReplay(coming, leaving);
  EXPECT_EQ(ImportedValue(imported[0]), "22k");
  EXPECT_EQ(ImportedValue(imported[1]), "1%");
}

// The attribute dialog lists what the netlist gives a part beside the part's
// own: the netlist's attributes the symbol lacks, each name once.
TEST_F(SymbolByDesignator, NetlistAttributesTheSymbolLacks) {
  Place(0, 0);
  EXPECT_TRUE(NetlistAttributesNotOn(instance).empty()) << "a symbol without a designator has no component";
  Tower* designatorGroup = Own(InsertEntity(instance, 0, Type_Designator, nullptr));
  Tower* t = InsertEntity(designatorGroup, 3, Type_DesignatorString, "U1");
  ReleaseTower(&t);
  // A designator alone is not enough: until an imported symbol of the same name exists the list is
  // empty, without an error.
  EXPECT_TRUE(NetlistAttributesNotOn(instance).empty()) << "no component of the designator";
  Tower* imported = Import("U1", true);
  Tower* list = Own(InsertEntity(imported, 0, 289, nullptr));
  for (const auto& [name, value] : {std::pair{"VALUE", "10k"}, std::pair{"NAME", "RES"}, std::pair{"TOL", "5%"},
                                    std::pair{"value", "11k"}})
    AddImported(list, name, value);
  Tower* user = SetUserAttribute(instance, "Tol", "1%");
  ReleaseTower(&user);
  auto missing = NetlistAttributesNotOn(instance);
  // Sorting makes the check independent of the order in which the names are returned. Capital
  // letters sort before small ones, and N before V, so NAME comes first whichever spelling of
  // VALUE was kept.
  std::sort(missing.begin(), missing.end());
  ASSERT_EQ(missing.size(), 2u) << "TOL is carried (in another case), VALUE named twice";
  EXPECT_EQ(missing[0].first, "NAME");
  EXPECT_EQ(missing[0].second, "RES");
  EXPECT_TRUE(missing[1].first == "VALUE" || missing[1].first == "value") << missing[1].first;
}

}  // namespace
