/*
 * Tests how symbols, shapes, pad stacks, designator copies and pad names are placed, modified and
 * replaced in a design held in the entity store. The netlist functions are replaced by ones that
 * read the globals below, and a dialog hook plays back queued designator texts. The fixture
 * supplies a small symbol definition, a console and a new undo step; a test then calls
 * InsertSymbol directly or sets window->Selection and commits it. Results are read back from child
 * entities, console lines, undo captions and the returned boxes. Dialog answers have to be queued
 * before the insertion that asks for them.
 */
#include "edit/symbol_insertion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/consoles.h"
#include "edit/attribute_choice.h"
#include "edit/edit_modes.h"
#include "edit/insertion_array.h"
#include "edit/placed_symbol_parts.h"
#include "edit/placing_seams.h"
#include "edit/status_seams.h"
#include "edit/undo_history.h"
#include "draw/grids.h"
#include "geometry/transform.h"
#include "objects/designators.h"
#include "objects/grid_sets.h"
#include "objects/item_helpers.h"
#include "objects/pad_names.h"
#include "objects/placed_item_records.h"
#include "objects/symbol_instances.h"
#include "objects/window_state.h"
#include "platform/dialog_hooks.h"
#include "platform/user.h"
#include "tests/draw/display_fixture.h"

// The netlist as these tests set it: the designators it imported and the
// values of the imported symbols' attributes.
namespace {
std::vector<std::string> g_imported;
std::map<std::string, std::string> g_values;
std::vector<std::string> g_copied;
}  // namespace
// The comparison is exact and minds case, so "u5" would not match an imported "U5".
int IsDesignatorImported(const char* designator) {
  for (const std::string& d : g_imported)
    if (d == designator) return 1;
  return 0;
}
// The program's font table (its header's type codes clash with the store's).
void SetFontRecord(std::uint32_t number, TowerNode* font);
// Ignores both towers; the tests look only at how many calls were recorded.
void CopyImportedAttributes(const Tower*, const Tower*) { g_copied.push_back("copied"); }
// Null means that the netlist has no such attribute, which differs from an empty value. The
// returned pointer belongs to the string in g_values and holds until that entry is changed or
// cleared.
const char* GetImportedSymbolValue(const Tower*, const char* name) {
  const auto found = g_values.find(name);
  return found == g_values.end() ? nullptr : found->second.c_str();
}

namespace {

using displaytest::Track;

constexpr std::uint16_t kTypeSymbolOptions = 10318;

NodeRef RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }
// The payload written for Type_Origin. The last 16-bit field fills the struct to 12 bytes, so no
// unset padding reaches the store.
struct Origin {
  std::int32_t x, y;
  std::uint16_t flags, pad;
};

// Collects the children of one type. The tower t is a cursor that FindNextEntity moves from match
// to match, so each match is duplicated before the cursor goes on. The caller owns the duplicates;
// Kids is the variant that releases them by itself.
std::vector<Tower*> ChildTowers(const Tower* parent, std::uint16_t code) {
  std::vector<Tower*> out;
  Tower* t = GetChildTower(parent, code);
  while (t && FindNextEntity(t)) out.push_back(DuplicateTower(t));
  ReleaseTower(&t);
  return out;
}
// A text that is not there reads as an empty string, so a comparison fails cleanly instead of
// building a string from null.
std::string Text(const Tower* parent, std::uint16_t code) {
  const char* text = GetNewestChildText(parent, code);
  return text ? text : "";
}

class SymbolInsertion : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    RegisterInsertionWalkHandlers();
    // These globals outlive a test, so designators and values left by the one before would
    // otherwise count as imported here.
    g_imported.clear();
    g_values.clear();
    g_copied.clear();
    definition = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
    // The box reaches 1000 units to each side of 0,0. Later box checks rest on this: the symbol
    // moved to x 3000 must report an xmin of 2000.
    Add(definition, Type_BoundingBox, pl3::Box{-1000, -1000, 1000, 1000});
    Add(definition, Type_Origin, Origin{0, 0, 0, 0});
    Add(definition, Type_Track, Track(Layer_Top, -1000, 0, 1000, 0, 0));
    lines = Own(InsertEmptyEntity(design, Type_ConsoleLines));
    pane.lines = lines;
    window->Console = &pane;
    window->TopLayer = Layer_Top;
    window->BottomLayer = Layer_Bottom;
    // A step number of its own keeps the captions that a test looks up by step apart from those of
    // earlier tests.
    window->UndoStep = NewUndoStepNumber();
    window->ViewFlags |= kViewSnapOff;  // points are taken as given
    pl3::ClearResponderRecords();
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    // The handles collected by Kids refer to entities of the design, so they are released before
    // the base class tears down.
    for (Tower*& t : found) ReleaseTower(&t);
    FreeInsertionArray(*window);
    ReleaseTower(&window->Selection);
    ReleaseTower(&window->TemporaryEntity);
    FreeGridInfo(window->Grids);
    window->Grids = nullptr;
    // The pane is a member of this fixture and goes away with it, so the window must not keep
    // pointing at it.
    window->Console = nullptr;
    DisplayTest::TearDown();
  }
  // Returns the children of one type and keeps their handles in found, so a test can use the
  // result without releasing it. The newest child comes first, so at(0) is the one added last.
  std::vector<Tower*> Kids(const Tower* parent, std::uint16_t code) {
    std::vector<Tower*> kids = ChildTowers(parent, code);
    found.insert(found.end(), kids.begin(), kids.end());
    return kids;
  }
  std::vector<std::string> ConsoleTexts() {
    std::vector<std::string> texts;
    for (Tower* line : Kids(lines, Type_ConsoleLine)) texts.push_back(Text(line, Type_ConsoleLineText));
    return texts;
  }
  // A placed symbol already carrying the designator.
  void PlaceExisting(const char* designator) {
    // Only the instance and its designator group are made, without a transform or a link to a
    // definition; that is enough for the designator to count as used.
    Tower* placed = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
    Tower* group = Own(InsertEmptyEntity(placed, Type_Designator));
    SetDesignatorText(group, designator);
  }
  Tower* definition = nullptr;
  Tower* lines = nullptr;
  ConsolePane pane{};
  std::vector<Tower*> found;
};

// The designator dialog answers, one per showing: a text to type (OK) or
// null (Cancel). Each showing's offered text is kept.
std::vector<const char*> g_answers;
std::vector<std::string> g_offered;
void AnswerDesignatorDialogs(std::vector<const char*> answers) {
  // Only pointers are kept, so the texts must live until the insertion is over, as string literals
  // do.
  g_answers = std::move(answers);
  g_offered.clear();
  // The hook captures nothing and works through the two globals, which is how answers reach it and
  // offered texts come back.
  pl3::SetDialogHook("EnterTextDlg", [](HWND dialog) {
    char buffer[256] = {};
    GetWindowText(dialog, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Insert Symbol");
    GetDlgItemText(dialog, 72, buffer, sizeof buffer);
    g_offered.push_back(buffer);
    // The offered text has just been added, so the first showing has index 0 and takes the first
    // answer.
    const std::size_t n = g_offered.size() - 1;
    // A showing beyond the queued answers counts as Cancel, so an insertion that asks more often
    // than expected still comes to an end and the surplus shows up in g_offered.
    const char* answer = n < g_answers.size() ? g_answers[n] : nullptr;
    if (answer) {
      pl3::TypeDialogText(dialog, 72, answer);
      pl3::ClickDialogButton(dialog, IDOK);
    } else {
      pl3::ClickDialogButton(dialog, IDCANCEL);
    }
  });
}

TEST_F(SymbolInsertion, OptionsBitZeroPlacesNoDesignatorAttributesOrNetlistEntry) {
  // The value 1 sets bit 0 of the options, which turns off the designator, the attributes and the
  // netlist entry together. The queued "R9" must stay unused: an empty g_offered proves that no
  // dialog came up.
  Add(definition, kTypeSymbolOptions, std::uint32_t{1});
  AnswerDesignatorDialogs({"R9"});
  Tower* placed = Own(InsertSymbol({5000, 6000}, definition));
  ASSERT_NE(placed, nullptr);
  EXPECT_TRUE(g_offered.empty());
  EXPECT_TRUE(Kids(placed, Type_Designator).empty());
  EXPECT_TRUE(Kids(placed, kTypeAttributeGroup).empty());
  EXPECT_TRUE(Kids(design, Type_NetHierGroup).empty());
  const auto* info = static_cast<const SymbolInstanceInfo*>(GetEntityData(placed, Type_SymbolInstanceInfo));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->definition, RefOf(definition));
  const auto* t = static_cast<const pl3::Transform*>(GetEntityData(placed, Type_Transform));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tx, 5000);
  EXPECT_EQ(t->ty, 6000);
}

TEST_F(SymbolInsertion, AUsedDesignatorIsLoggedAndAskedAgainAndTheNewOneEntersTheNetlist) {
  PlaceExisting("R1");
  // With R1 placed, the dialog first offers R2. The typed "r1" clashes with R1 although the case
  // differs, which costs one beep and one console line; the second showing then accepts "R7".
  AnswerDesignatorDialogs({"r1", "R7"});
  const int beeps = pl3::BeepCount();
  Tower* placed = Own(InsertSymbol({0, 0}, definition));
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(g_offered, (std::vector<std::string>{"R2", "r1"}));  // asked again with the same text
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  Tower* group = Kids(placed, Type_Designator).at(0);
  EXPECT_EQ(std::string(GetDesignatorText(group)), "R7");
  const std::vector<std::string> console = ConsoleTexts();
  ASSERT_EQ(console.size(), 2u);
  EXPECT_EQ(console[1], "Designator \"r1\" is already in use.");  // newest first
  EXPECT_EQ(console[0], "\"R7\" has been added to the diagram.");

  Tower* netHier = Kids(design, Type_NetHierGroup).at(0);
  Tower* imported = Kids(netHier, Type_ImportedSymbol).at(0);
  EXPECT_EQ(Text(imported, Type_ImportedDesignator), "R7");
  // The child with code 283 holds the definition's 32-bit reference as its payload and the file
  // and library names as children. Both names read "Unknown" here because the definition carries
  // neither.
  Tower* link = Kids(imported, 283).at(0);
  EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(TowerPayload(link)), RefOf(definition));
  EXPECT_EQ(Text(link, Type_FileName), "Unknown");
  EXPECT_EQ(Text(link, Type_LibraryName), "Unknown");
}

TEST_F(SymbolInsertion, CancelTakesTheNextFreeDesPrefixAndAnImportedDesignatorAddsNoEntry) {
  // DES1 to DES3 are free, yet DES5 is expected: the number follows the one in use instead of
  // filling a gap. Being on the imported list does not make DES5 count as used; it only means that
  // no netlist entry is added for it.
  PlaceExisting("DES4");
  g_imported = {"DES5"};
  AnswerDesignatorDialogs({nullptr});
  Tower* placed = Own(InsertSymbol({0, 0}, definition));
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(std::string(GetDesignatorText(Kids(placed, Type_Designator).at(0))), "DES5");
  EXPECT_TRUE(Kids(design, Type_NetHierGroup).empty());
  EXPECT_TRUE(ConsoleTexts().empty());
}

TEST_F(SymbolInsertion, TheDefinitionsDesignatorNamesThePrefixAndTakesTheNewText) {
  Tower* own = Own(InsertEmptyEntity(definition, Type_Designator));
  // The prefix U comes from this text. Since U3 is also placed below, the dialog has to offer U4,
  // and the accepted text is written back to the definition's own designator.
  SetDesignatorText(own, "U3");
  Add(definition, Type_FileName, std::array<char, 5>{'D', 'I', 'P', '8', 0});
  PlaceExisting("U3");
  AnswerDesignatorDialogs({"U4"});
  Tower* placed = Own(InsertSymbol({0, 0}, definition));
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(g_offered.at(0), "U4");
  EXPECT_EQ(std::string(GetDesignatorText(own)), "U4");
  Tower* link = Kids(Kids(Kids(design, Type_NetHierGroup).at(0), Type_ImportedSymbol).at(0), 283).at(0);
  EXPECT_EQ(Text(link, Type_FileName), "DIP8");
  EXPECT_EQ(Text(link, Type_LibraryName), "Unknown");
}

// Texts that fill their payloads with no terminating NUL are read within
// them: a prepared designator and a file name keep their characters, a
// definition's designator that cannot be read names no prefix.
TEST_F(SymbolInsertion, TextsFillingTheirPayloadsAreReadWithinThem) {
  const auto unterminated = [](const char* text) {
    std::array<char, 16> bytes{};  // a payload's whole size
    // Copies exactly 16 bytes, so the literal must have at least 16 characters. The three used
    // here have exactly 16, which leaves their NUL out of the payload.
    std::memcpy(bytes.data(), text, bytes.size());
    return bytes;
  };
  Tower* own = Own(InsertEmptyEntity(definition, Type_Designator));
  Add(own, Type_DesignatorString, unterminated("U123456789012345"));
  Add(definition, Type_FileName, unterminated("ABCDEFGHIJKLMNOP"));
  AnswerDesignatorDialogs({"R4"});
  Tower* asked = Own(InsertSymbol({0, 0}, definition));
  ASSERT_NE(asked, nullptr);
  // The definition's designator starts with U but has no end within its payload, so its prefix is
  // not used and numbering starts at R1.
  EXPECT_EQ(g_offered.at(0), "R1") << "the default prefix";
  Tower* link = Kids(Kids(Kids(design, Type_NetHierGroup).at(0), Type_ImportedSymbol).at(0), 283).at(0);
  const Entity* file = TowerEntity(Kids(link, Type_FileName).at(0));
  // Building the string reads up to a NUL, so this check also needs the stored copy of the file
  // name to have gained a terminator that its source does not have.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(EntityPayload(file))), "ABCDEFGHIJKLMNOP");

  const auto prepared = unterminated("U567890123456789");
  // The prepared text makes this second insertion go through without a dialog; the size of 16
  // again leaves no room for a NUL.
  window->TemporaryEntity = InsertEntity(design, 16, Type_DesignatorString, prepared.data());
  Tower* placed = Own(InsertSymbol({0, 0}, definition));
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(std::string(GetDesignatorText(Kids(placed, Type_Designator).at(0))), "U567890123456789");
}

TEST_F(SymbolInsertion, WithoutShownCopiesOneDefaultCopyIsMadeAndTheGroupBoxCoversTheBody) {
  AnswerDesignatorDialogs({"R5"});
  Tower* placed = Own(InsertSymbol({0, 0}, definition));
  Tower* group = Kids(placed, Type_Designator).at(0);
  const std::vector<Tower*> copies = Kids(group, Type_DesignatorData);
  // The definition has no designator copy to take over, so one is made with default settings: size
  // 8, font 3 and no flags.
  ASSERT_EQ(copies.size(), 1u);
  const auto* info = static_cast<const DesignatorInfo*>(GetEntityData(copies[0], Type_DesignatorInfo));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->flags, 0);
  EXPECT_EQ(info->explicitSize, 8);
  EXPECT_EQ(info->font, 3u);
  const auto* box = static_cast<const pl3::Box*>(GetEntityData(group, Type_BoundingBox));
  ASSERT_NE(box, nullptr);
  // The group box has to hold the symbol's body as well as the text, and the text may reach beyond
  // the body. The checks therefore ask for at least the body's extent and not for an exact box.
  EXPECT_LE(box->xmin, -1000);
  EXPECT_LE(box->ymin, -1000);
  EXPECT_GE(box->xmax, 1000);
  EXPECT_GE(box->ymax, 1000);
  ASSERT_NE(GetEntityData(copies[0], Type_Offset), nullptr);
}

// A footprint drawn about an origin away from 0,0: its default designator
// copy stands on that origin, and so on the placed part.
TEST_F(SymbolInsertion, TheDefaultCopyStandsAtTheDefinitionsOrigin) {
  // The symbol itself goes to 0,0, so the copy's tx of 700000 and ty of -300000 can come only from
  // this origin and not from the placement point.
  SetTowerOrigin(definition, 700000, -300000);
  AnswerDesignatorDialogs({"R6"});
  Tower* placed = Own(InsertSymbol({0, 0}, definition));
  Tower* group = Kids(placed, Type_Designator).at(0);
  const std::vector<Tower*> copies = Kids(group, Type_DesignatorData);
  ASSERT_EQ(copies.size(), 1u);
  const auto* t = static_cast<const pl3::Transform*>(GetEntityData(copies[0], Type_Transform));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tx, 700000);
  EXPECT_EQ(t->ty, -300000);
  EXPECT_EQ(t->a, pl3::kIdentityTransform.a);
  EXPECT_EQ(t->d, pl3::kIdentityTransform.d);
}

TEST_F(SymbolInsertion, ThePreparedDesignatorIsTakenUnaskedWithTheImportedAttributes) {
  // U5 is listed as imported and also has its netlist entry below, so the insertion must use that
  // entry; the count at the end is still one.
  g_imported = {"U5"};
  g_values = {{"VALUE", "10k"}};
  Tower* netHier = Own(InsertEmptyEntity(design, Type_NetHierGroup));
  Tower* imported = Own(InsertEmptyEntity(netHier, Type_ImportedSymbol));
  Add(imported, Type_ImportedDesignator, std::array<char, 3>{'U', '5', 0});
  // The definition shows VALUE once and NAME (which has no value) once.
  for (const char* name : {"VALUE", "NAME"}) {
    Tower* group = Own(InsertEmptyEntity(definition, kTypeAttributeGroup));
    Own(InsertEntity(group, static_cast<std::uint32_t>(std::strlen(name) + 1), kTypeAttributeName, name));
    Tower* shown = Own(InsertEmptyEntity(group, kTypeAttributeLocatorGroup));
    Add(shown, Type_Transform, pl3::kIdentityTransform);
    // The locator needs both a transform and this info record to stand for a shown copy of the
    // attribute.
    DesignatorInfo info{};
    info.explicitSize = 8;
    Add(shown, kTypeAttributeLocatorInfo, info);
  }
  // The three bytes are "U5" and its NUL. The insertion uses this node up: it clears the window's
  // pointer and deletes the node from the design, so the next symbol does not get the same
  // designator.
  window->TemporaryEntity = InsertEntity(design, 3, Type_DesignatorString, "U5");
  AnswerDesignatorDialogs({"X1"});
  Tower* placed = Own(InsertSymbol({0, 0}, definition));
  ASSERT_NE(placed, nullptr);
  EXPECT_TRUE(g_offered.empty());
  EXPECT_EQ(window->TemporaryEntity, nullptr);
  EXPECT_TRUE(Kids(design, Type_DesignatorString).empty());  // the prepared node is gone
  EXPECT_EQ(std::string(GetDesignatorText(Kids(placed, Type_Designator).at(0))), "U5");
  EXPECT_EQ(g_copied.size(), 1u);
  const std::vector<Tower*> groups = Kids(placed, kTypeAttributeGroup);
  // Only VALUE has an entry in g_values. The lookup returns null for NAME, so its group is not
  // carried over to the placed symbol.
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(Text(groups[0], kTypeAttributeName), "VALUE");
  EXPECT_EQ(Text(groups[0], kTypeAttributeValue), "10k");
  EXPECT_EQ(Kids(groups[0], kTypeAttributeLocatorGroup).size(), 1u);
  EXPECT_NE(GetEntityData(groups[0], Type_BoundingBox), nullptr);
  EXPECT_EQ(Kids(netHier, Type_ImportedSymbol).size(), 1u);
}

TEST_F(SymbolInsertion, ASymbolCommitIsOneUndoStepAndAPadStackWritesNone) {
  AnswerDesignatorDialogs({"R1"});
  window->Selection = DuplicateTower(definition);
  // The number is kept before the commit because the commit moves the window on to a new step, and
  // the caption is filed under the old one.
  const std::uint32_t step = window->UndoStep;
  EXPECT_EQ(AcceptInsertion({100, 200}), nullptr);  // a symbol redraws through the display list
  Tower* caption = Own(FindUndoStepCaption(step));
  ASSERT_NE(caption, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(TowerPayload(caption)), "Insert symbol");
  EXPECT_EQ(CountUndoStepEntries(0), 2u) << "the symbol and the component it brought into the netlist";
  EXPECT_NE(window->UndoStep, step);
  EXPECT_EQ(Kids(design, Type_SymbolInstance).size(), 1u);
  Tower* netHier = Kids(design, Type_NetHierGroup).at(0);
  EXPECT_EQ(Kids(netHier, Type_ImportedSymbol).size(), 1u);
  UndoLastStep();
  EXPECT_TRUE(Kids(design, Type_SymbolInstance).empty());
  EXPECT_TRUE(Kids(netHier, Type_ImportedSymbol).empty()) << "Undo takes the component back with the symbol";
  // Redo must bring back both entities, so the netlist entry follows the symbol in both
  // directions.
  RedoNextStep();
  EXPECT_EQ(Kids(design, Type_SymbolInstance).size(), 1u);
  EXPECT_EQ(Kids(netHier, Type_ImportedSymbol).size(), 1u);

  Tower* stack = Own(InsertEntity(definition, 0, Type_PadStackDefinition, nullptr));
  Add(stack, Type_BoundingBox, pl3::Box{-10, -10, 10, 10});
  // The window owns its Selection handle, so the old one is released before the pointer is
  // replaced.
  ReleaseTower(&window->Selection);
  window->Selection = DuplicateTower(stack);
  window->ViewFlags |= kViewDrawOtherSide;
  window->InsertionTransform = pl3::kIdentityTransform;
  // Counted before the pad stack goes in and compared afterwards, since a pad stack adds no undo
  // entry, unlike the symbol above.
  const std::uint32_t entries = CountUndoStepEntries(0);
  pl3::Box* box = AcceptInsertion({1000, 2000});
  ASSERT_NE(box, nullptr);
  // The stack's box of 10 units to each side, moved to 1000,2000, runs from 990 to 1010 in x and
  // from 1990 to 2010 in y.
  EXPECT_EQ(box->xmin, 990);
  EXPECT_EQ(box->ymax, 2010);
  // The returned box is the caller's to free, and it comes from the C allocator, so delete would
  // be wrong here.
  std::free(box);
  EXPECT_EQ(CountUndoStepEntries(0), entries);
  const auto* info = static_cast<const PadStackInfoRecord*>(GetEntityData(design, Type_PadStackInfo));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->flags & kPadStackOtherSide, kPadStackOtherSide);
  EXPECT_EQ(info->definition, RefOf(stack));
  EXPECT_EQ(info->transform.tx, 1000);
  // The record was given a cross-reference number during placement; its value does not matter as
  // long as it is not zero.
  EXPECT_NE(info->xref, 0u);
}

TEST_F(SymbolInsertion, AShapeIsOneUndoStepWithItsLinkOnTheRoutingLayer) {
  Tower* shape = Own(InsertEntity(design, 0, Type_ShapeDefinition, nullptr));
  Add(shape, Type_BoundingBox, pl3::Box{0, 0, 100, 50});
  window->Selection = DuplicateTower(shape);
  // The shape definition names no layer, so the layer in the placed link can come only from this
  // window setting.
  window->RoutingLayer = Layer_Bottom;
  const std::uint32_t step = window->UndoStep;
  pl3::Box* box = AcceptInsertion({1000, 1000});
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->xmin, 1000);
  EXPECT_EQ(box->xmax, 1100);
  std::free(box);
  Tower* caption = Own(FindUndoStepCaption(step));
  ASSERT_NE(caption, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(TowerPayload(caption)), "Insert shape");
  Tower* placed = Kids(design, Type_Shape).at(0);
  const auto* link = static_cast<const ShapeLinkRecord*>(GetEntityData(placed, Type_ShapeInfo));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->shape, RefOf(shape));
  EXPECT_EQ(link->layer, Layer_Bottom);
}

TEST_F(SymbolInsertion, AnythingElseIsRefusedWithItsMessage) {
  // A track is a valid entity but not something that can be inserted. Selecting one shows that the
  // refusal reports its message through the responder and adds nothing to the design.
  window->Selection = DuplicateTower(Add(design, Type_Track, Track(Layer_Top, 0, 0, 1, 1, 0)));
  EXPECT_EQ(AcceptInsertion({0, 0}), nullptr);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Unknown type for insertion");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "AcceptInsertion");
  EXPECT_EQ(Kids(design, Type_Track).size(), 1u);  // the held one only
  EXPECT_TRUE(Kids(design, Type_SymbolInstance).empty());
}

TEST_F(SymbolInsertion, AShapeOnTheInnerLayerEntryGetsPadKindThree) {
  Tower* shape = Own(InsertEntity(design, 0, Type_ShapeDefinition, nullptr));
  Add(shape, Type_BoundingBox, pl3::Box{0, 0, 100, 50});
  window->Selection = DuplicateTower(shape);
  // Set once before the loop; the check after the loop expects the insertion to have cleared this
  // flag.
  window->ViewFlags |= 0x4;
  // Layer 2 must give the inner pad kind, while 1 and 32 must give the plain one.
  for (const auto& [layer, kind] : {std::pair<std::uint8_t, std::uint8_t>{2, kPadKindInner}, {1, kPadKindPlain},
                                    {32, kPadKindPlain}}) {
    window->RoutingLayer = layer;
    // Read again in each pass so that the caption looked up belongs to this insertion and not to
    // an earlier one.
    const std::uint32_t step = window->UndoStep;
    pl3::Box* box = InsertNewPadLayer();
    ASSERT_NE(box, nullptr);
    std::free(box);
    // Entries from earlier passes stay in the design, but the newest child is read first, so this
    // is the entry just made.
    const auto* entry = static_cast<const PadStackLayerRecord*>(GetEntityData(design, Type_PadStackLayerInfo));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->layer, layer);
    EXPECT_EQ(entry->padKind, kind) << int(layer);
    EXPECT_EQ(entry->word, 1u);
    EXPECT_EQ(entry->shape, RefOf(shape));
    Tower* caption = Own(FindUndoStepCaption(step));
    ASSERT_NE(caption, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(TowerPayload(caption)), "Insert shape");
  }
  EXPECT_EQ(window->ViewFlags & 0x4, 0u);
}

TEST_F(SymbolInsertion, ModifyingAnInstanceWithoutInfoReportsAndClearsTheSelection) {
  Tower* placed = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
  // The instance has a transform but no SymbolInstanceInfo, so nothing leads to its definition.
  // The move must then stop before it writes: the transform still reads 0 at the end although the
  // point was 10,10.
  Add(placed, Type_Transform, pl3::kIdentityTransform);
  window->Selection = DuplicateTower(placed);
  EXPECT_EQ(ModifyInsertion({10, 10}), nullptr);
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].text, "Error in retrieving symbol data");
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Modify Insertion");
  EXPECT_EQ(window->Selection, nullptr);
  EXPECT_EQ(static_cast<const pl3::Transform*>(GetEntityData(placed, Type_Transform))->tx, 0);
}

TEST_F(SymbolInsertion, ModifyingAnInstanceMovesItAndTakesTheSide) {
  Tower* placed = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
  Add(placed, Type_SymbolInstanceInfo, SymbolInstanceInfo{0, RefOf(definition)});
  Add(placed, Type_Transform, pl3::kIdentityTransform);
  window->Selection = DuplicateTower(placed);
  window->ViewFlags |= kViewDrawOtherSide;
  pl3::Box* box = ModifyInsertion({3000, 4000});
  ASSERT_NE(box, nullptr);
  // The definition's xmin of -1000 moved by 3000 gives 2000, so the box is worked out from the
  // definition at the new place.
  EXPECT_EQ(box->xmin, 2000);
  std::free(box);
  // A symbol ends up with a single transform, whereas a placed shape keeps its old one behind the
  // new.
  EXPECT_EQ(Kids(placed, Type_Transform).size(), 1u);
  EXPECT_EQ(static_cast<const pl3::Transform*>(GetEntityData(placed, Type_Transform))->tx, 3000);
  const auto* info = static_cast<const SymbolInstanceInfo*>(GetEntityData(placed, Type_SymbolInstanceInfo));
  EXPECT_EQ(info->flags, kSymbolInstanceOtherSide);
  // Taking the other side changes the flags while the link to the definition has to survive.
  EXPECT_EQ(info->definition, RefOf(definition));
}

// A placed shape keeps its old records behind the new ones, which are read;
// a placed pad stack is changed in place. Both take the window's side or
// layer and return their box at the new place.
TEST_F(SymbolInsertion, ModifyingAShapeOrAPadStackMovesItToThePoint) {
  Tower* shape = Own(InsertEntity(design, 0, Type_ShapeDefinition, nullptr));
  Add(shape, Type_BoundingBox, pl3::Box{0, 0, 100, 50});
  Tower* placedShape = Own(InsertEmptyEntity(design, Type_Shape));
  Add(placedShape, Type_ShapeInfo, ShapeLinkRecord{RefOf(shape), 0, Layer_Top, {}});
  Add(placedShape, Type_Transform, pl3::kIdentityTransform);
  Add(placedShape, Type_BoundingBox, pl3::Box{0, 0, 100, 50});
  Tower* stack = Own(InsertEntity(design, 0, Type_PadStackDefinition, nullptr));
  Add(stack, Type_BoundingBox, pl3::Box{-10, -10, 10, 10});
  PadStackInfoRecord info{};
  info.flags = kPadStackOtherSide;
  info.xref = 7;
  info.definition = RefOf(stack);
  info.transform = pl3::kIdentityTransform;
  // The info record itself is the placed pad, so it goes directly under the design without a group
  // around it.
  Tower* placedPad = Add(design, Type_PadStackInfo, info);

  window->RoutingLayer = Layer_Bottom;
  window->Selection = DuplicateTower(placedShape);
  // Marks the shape as selected so that the check below can see the modification clear the flag.
  TowerEntity(placedShape)->flags |= kEntitySelected;
  pl3::Box* box = ModifyInsertion({3000, 4000});
  ASSERT_NE(box, nullptr);
  // The box from 0,0 to 100,50 moved to 3000,4000 starts at x 3000 and ends at y 4050.
  EXPECT_EQ(box->xmin, 3000);
  EXPECT_EQ(box->ymax, 4050);
  std::free(box);
  EXPECT_EQ(TowerEntity(placedShape)->flags & kEntitySelected, 0);
  // The old transform and the new one are both there; GetEntityData returns the newest, so the
  // next check reads the new place.
  EXPECT_EQ(Kids(placedShape, Type_Transform).size(), 2u);
  EXPECT_EQ(static_cast<const pl3::Transform*>(GetEntityData(placedShape, Type_Transform))->tx, 3000);
  EXPECT_EQ(static_cast<const pl3::Box*>(GetEntityData(placedShape, Type_BoundingBox))->xmin, 3000);
  EXPECT_EQ(static_cast<const ShapeLinkRecord*>(GetEntityData(placedShape, Type_ShapeInfo))->layer, Layer_Bottom);

  ReleaseTower(&window->Selection);
  window->Selection = DuplicateTower(placedPad);
  box = ModifyInsertion({500, 600});
  ASSERT_NE(box, nullptr);
  // The stack's box of 10 units to each side, moved to 500,600, gives 500 - 10 = 490 and 600 + 10
  // = 610.
  EXPECT_EQ(box->xmin, 490);
  EXPECT_EQ(box->ymax, 610);
  std::free(box);
  EXPECT_EQ(Kids(design, Type_PadStackInfo).size(), 1u);
  const auto* moved = static_cast<const PadStackInfoRecord*>(GetEntityData(design, Type_PadStackInfo));
  EXPECT_EQ(moved->transform.tx, 500);
  EXPECT_EQ(moved->flags & kPadStackOtherSide, 0) << "the window places it on the near side";
  // Changing the record in place must keep its cross-reference number, which was 7 before the
  // move.
  EXPECT_EQ(moved->xref, 7u);
}

// Replacing the shape of a pad-stack layer: one step "Edit shape"; option
// bit 0 drops the old entry, bit 1 the old shape unless another layer still
// uses it, and a dropped shape is no longer remembered.
TEST_F(SymbolInsertion, ReplacingALayersShapeIsOneStepAndDropsWhatTheOptionsSay) {
  struct Case {
    std::uint32_t options;
    bool shared;  // layer 6 uses the old shape too
    bool entryStays, shapeStays;
  };
  // Options 3 ask for both the old entry and the old shape to go. In the last case layer 6 still
  // uses the shape, so only the entry goes.
  const Case cases[] = {
      {0, false, true, true},
      {1, false, false, true},
      {3, false, false, false},
      {3, true, false, true},
  };
  const auto addEntry = [&](std::uint8_t layer, NodeRef shape) {
    PadStackLayerRecord e{};
    e.word = 1;
    e.layer = layer;
    e.padKind = kPadKindPlain;
    e.shape = shape;
    e.transform = pl3::kIdentityTransform;
    Tower* t = InsertEntity(design, sizeof e, Type_PadStackLayerInfo, &e);
    ReleaseTower(&t);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // Clears the entries of the case before, so a leftover entry for layer 6 cannot keep this
    // case's shape alive or upset the counts.
    DeleteChildEntities(design, Type_PadStackLayerInfo);
    Tower* oldShape = InsertEntity(design, 0, Type_ShapeDefinition, nullptr);
    // The reference is a plain value that stays usable after the handle is released, so the shape
    // can still be looked for once it may have been deleted.
    const NodeRef oldRef = RefOf(oldShape);
    ReleaseTower(&oldShape);
    Tower* newShape = Own(InsertEntity(design, 0, Type_ShapeDefinition, nullptr));
    Add(newShape, Type_BoundingBox, pl3::Box{0, 0, 100, 50});
    addEntry(5, oldRef);
    if (c.shared) addEntry(6, oldRef);
    ReleaseTower(&window->Selection);
    window->Selection = DuplicateTower(newShape);
    // Finds the old shape again by its reference, since its first handle is gone, and gives the
    // window a handle of its own to remember it by.
    for (Tower* d : Kids(design, Type_ShapeDefinition))
      if (RefOf(d) == oldRef) window->RememberedShape = DuplicateTower(d);
    ASSERT_NE(window->RememberedShape, nullptr);
    window->RoutingLayer = 5;
    window->Cursor = {1000, 2000};
    window->InsertionTransform = pl3::kIdentityTransform;
    window->ViewFlags |= 0x4;
    const std::uint32_t step = window->UndoStep;

    pl3::Box* box = EditPadLayerShape(5, c.options);
    ASSERT_NE(box, nullptr);
    // The new shape's box from 0,0 to 100,50 is placed at the cursor, 1000,2000, which gives an
    // xmin of 1000 and a ymax of 2050.
    EXPECT_EQ(box->xmin, 1000);
    EXPECT_EQ(box->ymax, 2050);
    std::free(box);
    EXPECT_EQ(window->ViewFlags & 0x4, 0u);
    Tower* caption = Own(FindUndoStepCaption(step));
    ASSERT_NE(caption, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(TowerPayload(caption)), "Edit shape");
    EXPECT_NE(window->UndoStep, step);

    int newEntries = 0, oldEntries = 0;
    for (Tower* e : Kids(design, Type_PadStackLayerInfo)) {
      const auto* r = reinterpret_cast<const PadStackLayerRecord*>(TowerPayload(e));
      // The shared case has an entry for layer 6 that also refers to the old shape; counting it
      // would make the dropped entry look as if it had stayed.
      if (r->layer != 5) continue;
      if (r->shape == RefOf(newShape)) {
        ++newEntries;
        EXPECT_EQ(r->transform.tx, 1000);
      }
      if (r->shape == oldRef) ++oldEntries;
    }
    EXPECT_EQ(newEntries, 1);
    EXPECT_EQ(oldEntries, c.entryStays ? 1 : 0);
    bool shapeThere = false;
    for (Tower* d : Kids(design, Type_ShapeDefinition)) shapeThere = shapeThere || RefOf(d) == oldRef;
    EXPECT_EQ(shapeThere, c.shapeStays);
    EXPECT_EQ(window->RememberedShape != nullptr, c.shapeStays);
    // In the cases where the shape stays, the window still holds a handle. It is released here
    // because the next pass overwrites the pointer.
    ReleaseTower(&window->RememberedShape);
  }
}

// A designator copy put down at a new place: its old box and offset go and
// new ones are made, once each, and the copy is no longer selected.
TEST_F(SymbolInsertion, APlacedDesignatorCopyTakesANewBoxAndOffset) {
  Tower* placed = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
  Add(placed, Type_SymbolInstanceInfo, SymbolInstanceInfo{0, RefOf(definition)});
  Add(placed, Type_Transform, pl3::kIdentityTransform);
  Tower* group = Own(InsertEmptyEntity(placed, Type_Designator));
  SetDesignatorText(group, "R1");
  Tower* copy = Own(InsertEmptyEntity(group, Type_DesignatorData));
  Add(copy, Type_Transform, pl3::kIdentityTransform);
  DesignatorInfo info{};
  info.explicitSize = 640000;
  info.font = 3;
  Add(copy, Type_DesignatorInfo, info);
  // The box 1,2,3,4 and the offset 5,6 are easy to recognise, so the comparisons below fail if
  // either old record is still the one being read.
  Add(copy, Type_BoundingBox, pl3::Box{1, 2, 3, 4});
  Add(copy, Type_Offset, std::array<std::int32_t, 2>{5, 6});
  TowerEntity(copy)->flags |= kEntitySelected | kEntitySelectedPart;
  window->EditMode = Mode_PlaceDesignator;
  // The copy is moved by 500000 in x, and its new box and offset have to be worked out from this
  // transform instead of the identity it had.
  pl3::Transform at = pl3::kIdentityTransform;
  at.tx = 500000;
  AcceptDesignatorPlacement(nullptr, copy, &at);
  EXPECT_EQ(window->EditMode, Mode_Idle);
  EXPECT_EQ(TowerEntity(copy)->flags & (kEntitySelected | kEntitySelectedPart), 0);
  ASSERT_EQ(Kids(copy, Type_BoundingBox).size(), 1u);
  ASSERT_EQ(Kids(copy, Type_Offset).size(), 1u);
  const auto* box = static_cast<const pl3::Box*>(GetEntityData(copy, Type_BoundingBox));
  EXPECT_NE(std::make_tuple(box->xmin, box->ymin, box->xmax, box->ymax), std::make_tuple(1, 2, 3, 4));
  const auto* offset = static_cast<const std::int32_t*>(GetEntityData(copy, Type_Offset));
  EXPECT_NE(std::make_pair(offset[0], offset[1]), std::make_pair(5, 6));
  EXPECT_TRUE(pl3::ResponderRecords().empty());
}

TEST_F(SymbolInsertion, ANewDisplayWithoutFontSizesTakesTheExplicitSize) {
  window->Cursor = {7000, 8000};
  // The last argument of 0 builds the record without asking for a name; the test that passes 1
  // gets the dialog.
  Tower* shown = Own(BuildDesignatorTextRecord(definition, nullptr, 0));
  ASSERT_NE(shown, nullptr);
  const auto* info = static_cast<const DesignatorInfo*>(GetEntityData(shown, kTypeAttributeLocatorInfo));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->flags & kDesignatorSizeIndexed, 0);
  EXPECT_EQ(info->sizeIndex, 0u);
  EXPECT_EQ(info->explicitSize, CurrentTextExplicitSize);
  const auto* t = static_cast<const pl3::Transform*>(GetEntityData(shown, Type_Transform));
  // The definition is not placed anywhere, so the cursor position is stored as it is; on a placed
  // symbol it is converted first.
  EXPECT_EQ(t->tx, 7000);
  EXPECT_EQ(t->ty, 8000);
  EXPECT_NE(TowerEntity(shown)->flags & kEntitySelected, 0);
}

TEST_F(SymbolInsertion, ANewDisplayOnAPlacedSymbolIsShownAtTheCursor) {
  Tower* placed = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
  // A rotation together with an offset makes the symbol's own coordinates differ from the design's
  // in both position and direction, so storing the cursor unchanged would fail.
  pl3::Transform placement = pl3::R90;
  placement.tx = 100000;
  placement.ty = 200000;
  Add(placed, Type_Transform, placement);
  window->Cursor = {130000, 250000};
  Tower* shown = Own(BuildDesignatorTextRecord(placed, nullptr, 0));
  ASSERT_NE(shown, nullptr);
  pl3::Transform t = *static_cast<const pl3::Transform*>(GetEntityData(shown, Type_Transform));
  pl3::Point at{t.tx, t.ty};
  // Takes the stored point through the symbol's placement, writing the result back into at. The
  // cursor lies 30000,50000 from the placement, so the stored position must be that distance
  // turned back; one unit is allowed for rounding.
  pl3::TransformPoint(&placement, at.x, at.y);
  EXPECT_NEAR(at.x, 130000, 1);
  EXPECT_NEAR(at.y, 250000, 1);
}

TEST_F(SymbolInsertion, AnAskedDisplayWithNoNameChosenLeavesNothing) {
  Tower* placed = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
  // Cancelling the name dialog must return null and also leave no attribute group on the symbol,
  // which a later reader would find without a name.
  pl3::SetDialogHook(1186, [](HWND dialog) { pl3::ClickDialogButton(dialog, IDCANCEL); });
  EXPECT_EQ(BuildDesignatorTextRecord(placed, nullptr, 1), nullptr);
  EXPECT_TRUE(Kids(placed, kTypeAttributeGroup).empty());
}

TEST_F(SymbolInsertion, APadNameIsStoredRelativeToThePadsCentreAndTheNextNameProposed) {
  Tower* stack = Own(InsertEntity(definition, 0, Type_PadStackDefinition, nullptr));
  Add(stack, Type_BoundingBox, pl3::Box{-100, -100, 100, 100});
  Tower* pad = Own(InsertEmptyEntity(definition, Type_PadStackInstanceHier));
  PadStackInfoRecord info{};
  info.xref = 1;
  info.definition = RefOf(stack);
  info.transform = pl3::kIdentityTransform;
  info.transform.tx = 1000;
  info.transform.ty = 2000;
  Add(pad, Type_PadStackInfo, info);
  Tower* oldHier = Own(InsertEmptyEntity(pad, Type_LabelHier));
  PadLabelHead* old = NewPadLabel("X");
  // The extra two bytes are the letter X and its NUL, which follow the head. The head is freed
  // right after, so the store has to hold its own copy.
  Own(InsertEntity(oldHier, sizeof(PadLabelHead) + 2, Type_Label, old));
  std::free(old);

  window->Selection = DuplicateTower(pad);
  window->PadLabelInHand = NewPadLabel("A9");
  // The label is in hand at 1300,1900 and the pad's centre is at 1000,2000, so the stored position
  // must be 300,-100.
  window->PadLabelInHand->transform.tx = 1300;
  window->PadLabelInHand->transform.ty = 1900;
  window->EditMode = Mode_NamePad;
  // Accepting uses up the label in hand but stays in the naming mode, with A10 proposed after A9,
  // so the next pad can be named straight away.
  EXPECT_EQ(AcceptPadName(nullptr, nullptr), 0);
  EXPECT_EQ(window->EditMode, Mode_NamePad);
  EXPECT_EQ(window->PadLabelInHand, nullptr);
  ASSERT_NE(window->PadNameText, nullptr);
  EXPECT_STREQ(window->PadNameText, "A10");
  EXPECT_EQ(std::string(GetPadLabelName(pad)), "A9");
  const std::vector<Tower*> hiers = Kids(pad, Type_LabelHier);
  // The pad already had the label X. One group with one label shows that the new name replaced it
  // instead of joining it.
  ASSERT_EQ(hiers.size(), 1u);
  const std::vector<Tower*> labels = Kids(hiers[0], Type_Label);
  ASSERT_EQ(labels.size(), 1u);
  const auto* stored = reinterpret_cast<const PadLabelHead*>(TowerPayload(labels[0]));
  EXPECT_EQ(stored->transform.tx, 300);
  EXPECT_EQ(stored->transform.ty, -100);
  // The offset is also kept outside the pad, in a global that still holds it after the label has
  // been stored.
  EXPECT_EQ(PadLabelOffset.x, 300);
  EXPECT_EQ(PadLabelOffset.y, -100);
  std::free(window->PadNameText);
  // Cleared after the free so that nothing that runs later finds a pointer to released memory.
  window->PadNameText = nullptr;
}

}  // namespace

// Every shown copy a placed symbol takes from its definition has its font
// looked up: a font the program has stays, a number no font answers to
// becomes the default font. The size reading (flags, index, explicit size)
// is copied untouched.
TEST_F(SymbolInsertion, ShownCopiesKeepAKnownFontAndTakeTheDefaultForAnUnknownOne) {
  constexpr std::uint32_t kKnown = 7, kUnknown = 9, kUnknownAttribute = 11;
  Tower* font = Own(InsertEntity(design, 0, Type_Font, nullptr));
  SetFontRecord(kKnown, TowerEntity(font));
  // The font table belongs to the program and outlives this test's design. The destructor takes
  // the entry out again even when an ASSERT leaves the test early, so the table never points at a
  // deleted font.
  struct Restore {
    ~Restore() { SetFontRecord(kKnown, nullptr); }
  } restore;
  Tower* own = Own(InsertEmptyEntity(definition, Type_Designator));
  SetDesignatorText(own, "U1");
  // Different flags tell the two copies apart after placement, when their fonts can no longer do
  // so on their own.
  const std::uint16_t flags[2] = {kDesignatorSizeIndexed, 0x2};
  const std::uint32_t fonts[2] = {kKnown, kUnknown};
  for (int k = 0; k < 2; ++k) {
    Tower* copy = Own(InsertEmptyEntity(own, Type_DesignatorData));
    Add(copy, Type_Transform, pl3::kIdentityTransform);
    DesignatorInfo info{};
    info.flags = flags[k];
    info.explicitSize = 12;
    info.font = fonts[k];
    Add(copy, Type_DesignatorInfo, info);
  }
  g_values = {{"VALUE", "10k"}};
  Own(InsertEmptyEntity(design, Type_NetHierGroup));
  Tower* group = Own(InsertEmptyEntity(definition, kTypeAttributeGroup));
  Own(InsertEntity(group, 6, kTypeAttributeName, "VALUE"));
  Tower* shown = Own(InsertEmptyEntity(group, kTypeAttributeLocatorGroup));
  DesignatorInfo attribute{};
  attribute.explicitSize = 8;
  // No record is registered for font 11, so the shown attribute must also fall back to the
  // default, just as the designator copy with font 9 does.
  attribute.font = kUnknownAttribute;
  Add(shown, kTypeAttributeLocatorInfo, attribute);

  AnswerDesignatorDialogs({"U2"});
  Tower* placed = Own(InsertSymbol({0, 0}, definition));
  ASSERT_NE(placed, nullptr);
  const std::vector<Tower*> copies = Kids(Kids(placed, Type_Designator).at(0), Type_DesignatorData);
  ASSERT_EQ(copies.size(), 2u);
  std::vector<std::tuple<std::uint16_t, std::int32_t, std::uint32_t>> seen;
  for (Tower* copy : copies) {
    const auto* info = static_cast<const DesignatorInfo*>(GetEntityData(copy, Type_DesignatorInfo));
    ASSERT_NE(info, nullptr);
    seen.emplace_back(info->flags, info->explicitSize, info->font);
  }
  // Sorting makes the comparison independent of the order in which the copies come out of the
  // store. The flags come first in the tuple and so decide the order.
  std::sort(seen.begin(), seen.end());
  // Font 7 is registered and stays, while 9 turns into the default 3; flags and the explicit size
  // of 12 come through unchanged in both.
  const std::vector<std::tuple<std::uint16_t, std::int32_t, std::uint32_t>> expected = {
      {kDesignatorSizeIndexed, 12, kKnown}, {0x2, 12, 3}};
  EXPECT_EQ(seen, expected);
  const std::vector<Tower*> groups = Kids(placed, kTypeAttributeGroup);
  ASSERT_EQ(groups.size(), 1u);
  const auto* shownInfo = static_cast<const DesignatorInfo*>(
      GetEntityData(Kids(groups[0], kTypeAttributeLocatorGroup).at(0), kTypeAttributeLocatorInfo));
  ASSERT_NE(shownInfo, nullptr);
  EXPECT_EQ(shownInfo->font, 3u);
  EXPECT_EQ(shownInfo->explicitSize, 8);
}

// The result is 0 and not the default font's number 3, because without an info record there is
// nothing to look up or correct.
TEST(ResolveTextFont, ANullInfoIsLeftAlone) { EXPECT_EQ(ResolveTextFont(nullptr), 0u); }
