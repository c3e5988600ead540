// The board's symbol definitions: which are in use (placed, mapped, kept by
// the undo history), whether two carry the same pins, designator order, and
// sub-tree copies with their references re-pointed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/pad_names.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "pcb/symbol_definitions.h"
#include "store/item_stream.h"
#include "store/tower.h"
#include "tests/pcb/board_design_test.h"
#include "tests/pcb/netlist_records.h"
#include "tests/store/tower_test_support.h"

namespace {

using namespace netlisttest;

// Takes the Tower by value, so one fresh from an insert can be released without a variable. A
// caller's own variable is not cleared and must not be used afterwards.
void Release(Tower* t) { ReleaseTower(&t); }
// The reference of the entity the Tower stands on. Tests take it before a deletion, since
// afterwards only the number may still be compared. The Tower must stand on an entity.
NodeRef RefOf(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

// Each test builds definitions, placed instances and netlist symbols in the fixture's design,
// calls the function under test, then looks the result up again by reference.
class SymbolDefinitions : public pcbtest::BoardDesignTest {
 protected:
  // Adds a definition with one pad per label, where nullptr means a pad without a label. With
  // options 0 no options record is stored at all, so such a definition is electrical by absence of
  // the record.
  Tower* Definition(std::initializer_list<const char*> pads, std::uint32_t options = 0) {
    Tower* d = Keep(AddDefinition(design, pads));
    if (options) Release(InsertEntity(d, sizeof options, 10318, &options));
    return d;
  }
  // The references of the design's definitions.
  std::vector<NodeRef> Definitions() {
    std::vector<NodeRef> refs;
    // A missing child group gives a null Tower, which must not be walked; the list then stays
    // empty. The first FindNextEntity moves onto the first entity, so nothing is skipped.
    Tower* all = GetChildTower(design, Type_SymbolDefinition);
    while (Entity* e = all ? FindNextEntity(all) : nullptr) refs.push_back(NodeRefOf(e));
    ReleaseTower(&all);
    return refs;
  }
  // Compares references only and never reads through the one asked for, so it may be called for a
  // definition that has already been deleted.
  bool Has(NodeRef ref) {
    const auto refs = Definitions();
    return std::find(refs.begin(), refs.end(), ref) != refs.end();
  }
  // The mapping references of the netlist's imported symbols.
  std::vector<std::uint32_t> Mappings() {
    std::vector<std::uint32_t> refs;
    Tower* netlist = NetHierGroup(design);
    // Two nested walks: the outer one steps through the imported symbols, the inner one through
    // the mappings of the symbol it stands on. Zero and invalid references are listed too, which
    // lets a test see that they were dropped.
    Tower* symbols = GetChildTower(netlist, Type_ImportedSymbol);
    while (symbols && FindNextEntity(symbols)) {
      // Opened anew for each symbol, because the children belong to the entity the outer walk
      // stands on at that moment, and released before that walk moves on.
      Tower* m = GetChildTower(symbols, kTypeDefinitionMapping);
      while (Entity* e = m ? FindNextEntity(m) : nullptr) refs.push_back(ReadU32(EntityPayload(e), 0));
      ReleaseTower(&m);
    }
    ReleaseTower(&symbols);
    ReleaseTower(&netlist);
    return refs;
  }

};

// The options are weighed before the pads: two mechanical symbols match with one pad against
// three, while a mechanical and an electrical one differ although both have just pad "1". Between
// electrical ones each name must occur equally often.
TEST_F(SymbolDefinitions, SamePadLabelsComparesThePinsAsMultisets) {
  constexpr std::uint32_t kMechanical = 1;
  struct Case {
    const char* what;
    std::initializer_list<const char*> a;
    std::uint32_t aOptions;
    std::initializer_list<const char*> b;
    std::uint32_t bOptions;
    int same;
  };
  // The lists inside each Case refer to arrays that live as long as this table because they are
  // initialised in place. A Case filled from a temporary list would be left pointing at a dead
  // array.
  const Case cases[] = {
      {"two mechanical symbols", {"1"}, kMechanical, {"1", "2", "3"}, kMechanical, 1},
      {"mechanical with electrical", {"1"}, kMechanical, {"1"}, 0, 0},
      {"electrical with mechanical", {"1"}, 0, {"1"}, kMechanical, 0},
      {"the same names in another order", {"1", "2", "2"}, 0, {"2", "1", "2"}, 0, 1},
      {"a name twice against two names", {"1", "2"}, 0, {"1", "1"}, 0, 0},
      {"more pads on one side", {"1", "2"}, 0, {"1", "2", "3"}, 0, 0},
      {"an unlabelled pad with an unlabelled pad", {"1", nullptr}, 0, {nullptr, "1"}, 0, 1},
      {"an unlabelled pad against a labelled one", {"1", nullptr}, 0, {"1", "2"}, 0, 0},
      {"names compared exactly", {"a"}, 0, {"A"}, 0, 0},
      {"no pads on either side", {}, 0, {}, 0, 1},
  };
  for (const Case& c : cases) {
    Tower* a = Definition(c.a, c.aOptions);
    Tower* b = Definition(c.b, c.bOptions);
    EXPECT_EQ(SamePadLabels(a, b), c.same) << c.what;
    // The result must not depend on the order of the arguments. A check that only looks for each
    // label of one side on the other would accept {"1", "1"} within {"1", "2"} and refuse the
    // reverse.
    EXPECT_EQ(SamePadLabels(b, a), c.same) << c.what << ", turned round";
  }
}

// Plain text order would put R10 before R2; here the trailing digits compare as a number. R
// without a number comes before R1, and U3A ends in a letter, so it has no trailing number.
TEST_F(SymbolDefinitions, DesignatorsOrderByTextThenTrailingNumber) {
  std::vector<std::string> names = {"R10", "R1", "C1", "R2", "U3A", "R"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CompareDesignatorNames(a.c_str(), b.c_str()) < 0; });
  EXPECT_EQ(names, (std::vector<std::string>{"C1", "R", "R1", "R2", "R10", "U3A"}));
  // Leading zeros carry no weight: both have the text R and the number 2.
  EXPECT_EQ(CompareDesignatorNames("R02", "R2"), 0);
  // The digits exceed what 64 bits can hold, yet the order must stand: the text parts R and S
  // differ and decide before the numbers matter.
  EXPECT_LT(CompareDesignatorNames("R99999999999999999999999", "S1"), 0);
  EXPECT_GT(CompareDesignatorNames("r1", "R1"), 0) << "the text part compares in byte order";
}

// Spare pads do no harm: pins 1 and 3 fit on pads 1, 2 and 3. Pin 4 finds no pad and refuses the
// whole component, a component without pins fits by having nothing to miss, and no definition at
// all is refused.
TEST_F(SymbolDefinitions, AssigningNeedsAPadForEveryPinOfTheComponent) {
  Tower* definition = Definition({"1", "2", "3"});
  Tower* fits = Keep(AddImportedSymbol(design, "U1", {"1", "3"}, 0));
  Tower* short_ = Keep(AddImportedSymbol(design, "U2", {"1", "4"}, 0));
  Tower* none = Keep(AddImportedSymbol(design, "U3", {}, 0));
  EXPECT_EQ(VerifySymbolCanBeAssigned(definition, fits), 1);
  EXPECT_EQ(VerifySymbolCanBeAssigned(definition, short_), 0);
  EXPECT_EQ(VerifySymbolCanBeAssigned(definition, none), 1);
  EXPECT_EQ(VerifySymbolCanBeAssigned(nullptr, fits), 0);
}

// Looser than SamePadLabels, which holds "a" and "A" apart. The b3 symbol shows that ignoring case
// does not let a different name through.
TEST_F(SymbolDefinitions, PadNamesOfTheComponentMatchWithoutCase) {
  Tower* definition = Definition({"A1", "b2"});
  EXPECT_EQ(VerifySymbolCanBeAssigned(definition, Keep(AddImportedSymbol(design, "U1", {"a1", "B2"}, 0))), 1);
  EXPECT_EQ(VerifySymbolCanBeAssigned(definition, Keep(AddImportedSymbol(design, "U2", {"a1", "b3"}, 0))), 0);
}

// The cross-reference number of the placed pin a Tower stands on, or 0.
std::uint32_t PinXref(const Tower* pin) {
  // The type and size are checked before bytes 4 to 7 are read, so a null Tower or one on another
  // kind of entity gives 0. The pads here are numbered from 1, so 0 cannot be mistaken for a pin.
  const Entity* e = pin ? TowerEntity(pin) : nullptr;
  return e && e->typeCode == Type_PadStackInstanceInfo && e->payloadSize >= 8 ? ReadU32(EntityPayload(e), 4) : 0;
}

TEST_F(SymbolDefinitions, EveryPadOfANameYieldsItsPlacedPinOnceThenNothing) {
  // Pads 1 to 5 by cross-reference number; "gnd" twice in other cases.
  Tower* definition = Definition({"GND", "2", "gnd", "4", nullptr});
  Tower* instance = Keep(PlaceInstance(design, definition, "U1"));
  std::vector<std::uint32_t> found;
  // The walk's place between calls. It starts null, is set while more pads may follow, and is
  // cleared at the end: calls 0 and 1 yield pins 1 and 3, call 2 yields none.
  Tower* resume = nullptr;
  for (int k = 0; k < 3; ++k) {
    Tower* pin = FindInstancePinForPadName(instance, "Gnd", &resume);
    found.push_back(PinXref(pin));
    EXPECT_EQ(resume != nullptr, k < 2) << "call " << k;
    ReleaseTower(&pin);
  }
  EXPECT_EQ(found[2], 0u) << "the walk ends with no pin and the variable cleared";
  // Only the two found pins are sorted, since their order is not being tested. The 0 must stay
  // last, because it belongs to the final call.
  std::sort(found.begin(), found.begin() + 2);
  EXPECT_EQ(found, (std::vector<std::uint32_t>{1, 3, 0}));
  // A cleared variable starts the walk again.
  Tower* restarted = FindInstancePinForPadName(instance, "GND", &resume);
  EXPECT_NE(PinXref(restarted), 0u);
  ReleaseTower(&restarted);
  // The restarted walk was left after its first pin, so the variable still holds a Tower that the
  // caller has to release.
  ReleaseTower(&resume);

  // Without a resume variable a single call gives the first match, enough for a name that occurs
  // once.
  Tower* pin = FindInstancePinForPadName(instance, "4", nullptr);
  EXPECT_EQ(PinXref(pin), 4u);
  ReleaseTower(&pin);
  EXPECT_EQ(FindInstancePinForPadName(instance, "6", nullptr), nullptr);
}

TEST_F(SymbolDefinitions, APadWithoutItsPlacedPinGivesNoPinButTheWalkGoesOn) {
  Tower* definition = Definition({"1", "1"});
  Tower* instance = Keep(PlaceInstance(design, definition, "U1"));
  // Both pads are named "1"; the placed pin of the second is removed, leaving a pad in the
  // definition with no counterpart in the instance.
  Tower* two = FindInstancePinByXref(instance, 2);
  ASSERT_NE(two, nullptr);
  DeleteEntity(two);
  ReleaseTower(&two);
  std::vector<std::uint32_t> found;
  Tower* resume = nullptr;
  for (int k = 0; k < 3; ++k) {
    Tower* pin = FindInstancePinForPadName(instance, "1", &resume);
    found.push_back(PinXref(pin));
    ReleaseTower(&pin);
  }
  // All three are sorted here, as the missing pin may turn up in the first or the second call. One
  // 0 is that pad, the other the end of the walk, so a caller must go by the resume variable and
  // not by a null pin.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::uint32_t>{0, 0, 1}));
  EXPECT_EQ(resume, nullptr);
}

TEST_F(SymbolDefinitions, PlacedPinsAreFoundByTheirNumber) {
  Tower* instance = Keep(PlaceInstance(design, Definition({"1", "2", "3"}), "U1"));
  for (std::uint32_t number : {1u, 2u, 3u}) {
    Tower* pin = FindInstancePinByXref(instance, number);
    EXPECT_EQ(PinXref(pin), number);
    ReleaseTower(&pin);
  }
  // A number past the last pad and a missing instance both give null.
  EXPECT_EQ(FindInstancePinByXref(instance, 4), nullptr);
  EXPECT_EQ(FindInstancePinByXref(nullptr, 1), nullptr);
}

// The two definitions hold the same pad, so instances must be counted by the definition they refer
// to: going by content would give 3 for each instead of 2 and 1.
TEST_F(SymbolDefinitions, PlacedDesignatorsAndInstancesAreCountedExactly) {
  Tower* a = Definition({"1"});
  Tower* b = Definition({"1"});
  Keep(PlaceInstance(design, a, "R1"));
  Keep(PlaceInstance(design, a, "R2"));
  Keep(PlaceInstance(design, b, "C1"));
  EXPECT_EQ(CountInstancesOfDefinition(design, a), 2u);
  EXPECT_EQ(CountInstancesOfDefinition(design, b), 1u);
  EXPECT_EQ(IsDesignatorPlaced(design, "R2"), 1);
  EXPECT_EQ(IsDesignatorPlaced(design, "R3"), 0);
}

TEST_F(SymbolDefinitions, UnusedDefinitionsGoAndEveryKindOfUseKeepsOne) {
  // Four definitions alike in content, so only what refers to each can decide whether it stays.
  Tower* placed = Definition({"1"});
  Tower* mapped = Definition({"1"});
  Tower* undone = Definition({"1"});
  Tower* unused = Definition({"1"});
  const NodeRef placedRef = RefOf(placed), mappedRef = RefOf(mapped), undoneRef = RefOf(undone),
                unusedRef = RefOf(unused);
  Keep(PlaceInstance(design, placed, "R1"));
  Release(AddImportedSymbol(design, "U1", {"1"}, mappedRef));
  // A removed symbol kept in the undo history still names its definition.
  Tower* history = Keep(InsertEmptyEntity(design, Type_UndoHistory));
  const std::uint32_t entry[2] = {1, 2};
  Tower* step = Keep(InsertEntity(history, sizeof entry, Type_UndoEntry, entry));
  const std::uint32_t item = 0x1234;
  Tower* saved = Keep(InsertEntity(step, sizeof item, Type_UndoItem, &item));
  Tower* copy = Keep(InsertEmptyEntity(saved, Type_SymbolInstance));
  // The second word of the record names the definition. It lies three levels below the history, so
  // the search for uses has to go down through entry and item to the saved symbol.
  const SymbolInstanceInfo info{0, undoneRef};
  Release(InsertEntity(copy, sizeof info, Type_SymbolInstanceInfo, &info));
  // A macro block symbol of the unused definition loses its reference.
  Tower* block = Keep(InsertEmptyEntity(design, 320));
  Tower* blockSymbol = Keep(InsertEmptyEntity(block, 322));
  // Only bytes 28 to 31 are filled, with the reference to the unused definition; the rest stays
  // zero.
  std::uint8_t record[80] = {};
  std::memcpy(record + 28, &unusedRef, 4);
  Tower* blockInfo = Keep(InsertEntity(blockSymbol, sizeof record, 323, record));

  // The call for a single definition must also respect a use: the placed one survives it before
  // the sweep over all of them runs.
  DeleteSymbolDefinitionIfUnused(design, placed);
  EXPECT_TRUE(Has(placedRef));
  DeleteUnusedSymbolDefinitions(design);
  EXPECT_TRUE(Has(placedRef));
  EXPECT_TRUE(Has(mappedRef));
  EXPECT_TRUE(Has(undoneRef));
  EXPECT_FALSE(Has(unusedRef));
  // A block symbol does not count as a use. Its definition goes, and the reference is zeroed so
  // that it does not point at a deleted node.
  EXPECT_EQ(ReadU32(TowerPayload(blockInfo), 28), 0u);
}

TEST_F(SymbolDefinitions, OneDefinitionGoesWhenNothingNamesIt) {
  Tower* lone = Definition({"1"});
  Tower* other = Definition({"1"});
  const NodeRef loneRef = RefOf(lone), otherRef = RefOf(other);
  // The other definition is just as unused but must stay, since this call deals with the one it is
  // given. A null definition is accepted and changes nothing.
  DeleteSymbolDefinitionIfUnused(design, lone);
  DeleteSymbolDefinitionIfUnused(design, nullptr);
  EXPECT_FALSE(Has(loneRef));
  EXPECT_TRUE(Has(otherRef));
}

TEST_F(SymbolDefinitions, DanglingMappingsAreDropped) {
  Tower* definition = Definition({"1"});
  Release(AddImportedSymbol(design, "U1", {"1"}, RefOf(definition)));
  Tower* zero = Keep(AddImportedSymbol(design, "U2", {"1"}, 0));
  // Three kinds of mapping: U1 names a live definition, U2 gets a zero reference by hand, and U3 a
  // number that belongs to no node. Only the first may remain.
  const std::uint32_t null = 0;
  Release(InsertEntity(zero, 4, kTypeDefinitionMapping, &null));
  Release(AddImportedSymbol(design, "U3", {"1"}, 0xFFFFFFFF));
  DropInvalidDefinitionLinks(design);
  EXPECT_EQ(Mappings(), std::vector<std::uint32_t>{RefOf(definition)});
}

TEST_F(SymbolDefinitions, LoadedDefinitionIsMarkedAndLosesUnusedPadStacks) {
  Tower* definition = Definition({"1"});
  Release(InsertEmptyEntity(definition, Type_PadStackDefinition));
  Tower* group = Keep(InsertEmptyEntity(definition, Type_Designator));
  Tower* copy = Keep(InsertEmptyEntity(group, Type_DesignatorData));
  DesignatorInfo info{};
  info.flags = 0x1;
  Tower* stored = Keep(InsertEntity(copy, sizeof info, Type_DesignatorInfo, &info));
  PrepareLoadedSymbolDefinition(definition);
  // The whole flags word is compared, so the test fails both when the mark is missing and when the
  // bit 0x1 set above is still there.
  EXPECT_EQ(ReadU16(TowerPayload(stored), 0), kDesignatorLoadedMark) << "marked, and its size no longer indexed";
  Tower* stacks = OpenChildTower(definition, Type_PadStackDefinition);
  EXPECT_EQ(stacks, nullptr) << "a pad stack no pad uses is deleted";
  ReleaseTower(&stacks);
}

// ---- The same footprint -----------------------------------------------------------------

// A pad of the definition on the stack, labelled.
void AddPadOn(const Tower* definition, std::uint32_t xref, const Tower* stack, const char* label) {
  Tower* pad = InsertEmptyEntity(definition, Type_PadStackInstanceHier);
  // Layout as written here: the cross-reference number at 4, the stack's reference at 8, the
  // transform from 12 to the end. The transform has to fit in those last 24 bytes.
  std::uint8_t info[36] = {};
  const std::uint32_t stackRef = NodeRefOf(TowerEntity(stack));
  std::memcpy(info + 4, &xref, 4);
  std::memcpy(info + 8, &stackRef, 4);
  std::memcpy(info + 12, &pl3::kIdentityTransform, sizeof(pl3::Transform));
  Release(InsertEntity(pad, sizeof info, Type_PadStackInfo, info));
  SetPadLabel(pad, label);
  Release(pad);
}
// The newest pad-stack definition (the one AddOnePadDefinition made, before any other).
Tower* FirstStack(const Tower* definition) { return OpenChildTower(definition, Type_PadStackDefinition); }
// A designator whose one copy carries the text and the flags and display word.
void AddDesignator(const Tower* definition, const char* text, std::uint16_t flags, std::uint16_t display) {
  Tower* group = InsertEmptyEntity(definition, Type_Designator);
  // The length counts the closing zero, so the stored text can be read back as a C string.
  Release(InsertEntity(group, static_cast<std::uint32_t>(std::strlen(text) + 1), Type_DesignatorString, text));
  Tower* copy = InsertEmptyEntity(group, Type_DesignatorData);
  DesignatorInfo info{};
  info.flags = flags;
  info.display = display;
  // The same in every designator made here, so a size never causes a difference between two
  // definitions.
  info.explicitSize = 8;
  Release(InsertEntity(copy, sizeof info, Type_DesignatorInfo, &info));
  Release(copy);
  Release(group);
}

// A footprint loaded from its library a second time is known by what it
// holds: what loading, placing and the board's own bookkeeping change in it
// does not count, what changes the footprint does.
TEST_F(SymbolDefinitions, TwoDefinitionsAreTheSameFootprintByWhatTheyHold) {
  // The change gets both definitions, as some cases need a record on each side. Its lambdas
  // capture nothing, which is what lets them convert to a plain function pointer.
  struct Case {
    const char* what;
    std::int32_t otherSize;  // the other's pad size (the first's is 1000)
    void (*change)(const Tower* first, const Tower* other);
    int same;
  };
  const Case cases[] = {
      {"loaded twice", 1000, [](const Tower*, const Tower*) {}, 1},
      {"a larger pad", 2000, [](const Tower*, const Tower*) {}, 0},
      {"one pad more", 1000,
       [](const Tower*, const Tower* other) {
         // The new pad shares the stack already there, so the two definitions differ in the number
         // of pads and not in their stacks.
         Tower* stack = FirstStack(other);
         AddPadOn(other, 2, stack, "2");
         Release(stack);
       },
       0},
      {"a pad stack no pad uses, which the window's loading deletes", 1000,
       [](const Tower*, const Tower* other) { Release(InsertEmptyEntity(other, Type_PadStackDefinition)); }, 1},
      {"where each came from, its identity, check, datums and what loading deletes", 1000,
       [](const Tower* first, const Tower* other) {
         Release(InsertEntity(first, 4, Type_FileName, "RES"));
         Release(InsertEntity(other, 6, Type_FileName, "R0805"));
         Release(InsertEntity(other, 9, Type_LibraryName, "C:\\a.p3l"));
         // One array serves as payload for several records, each taking only its first bytes. The
         // identity goes on one side only, so it cannot settle the comparison.
         const std::uint32_t id[13] = {7};
         Release(InsertEntity(other, sizeof id, Type_IDInfo, id));
         Release(InsertEntity(other, 16, Type_CompletionInfo, id));
         Release(InsertEmptyEntity(other, Type_Datum));
         Release(InsertEmptyEntity(other, Type_DontReloadGroup));
         Tower* stack = FirstStack(other);
         // This record lies inside a pad stack and not directly under the definition, so what does
         // not count has to be passed over at deeper levels as well.
         Release(InsertEntity(stack, 4, Type_RepointTableWas, id));
         Release(stack);
       },
       1},
      {"the designator marked as loaded and named by another placing", 1000,
       [](const Tower* first, const Tower* other) {
         // Neither the text, "R" against "R7", nor the loaded mark may count. The next case
         // changes only the display word, and that must count.
         AddDesignator(first, "R", 0, 0);
         AddDesignator(other, "R7", kDesignatorLoadedMark, 0);
       },
       1},
      {"the designator hidden", 1000,
       [](const Tower* first, const Tower* other) {
         AddDesignator(first, "R", 0, 0);
         AddDesignator(other, "R", 0, kDesignatorHidden);
       },
       0},
      // Two stacks of their own each, of other sizes: the first's pads
      // stand on them one way round, the other's the other way.
      {"pads on each other's stacks", 1000,
       [](const Tower* first, const Tower* other) {
         for (const Tower* d : {first, other}) {
           // Fetched before the second stack is inserted; a later call would give the new stack,
           // as the newest comes first.
           Tower* own = FirstStack(d);
           Tower* stack = InsertEmptyEntity(d, Type_PadStackDefinition);
           Release(InsertEntity(stack, sizeof(pl3::Box), Type_BoundingBox, &pl3::kEmptyBox));
           // In the first definition pad 2 stands on the new stack and pad 3 on the old one; in
           // the other it is the reverse. Pads and stacks taken separately look alike, so the
           // comparison must follow each pad to its stack.
           const bool swapped = d == other;
           AddPadOn(d, 2, swapped ? own : stack, "2");
           AddPadOn(d, 3, swapped ? stack : own, "3");
           Release(own);
           Release(stack);
         }
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tower* first = Keep(AddOnePadDefinition(design, 1000));
    Tower* other = Keep(AddOnePadDefinition(design, c.otherSize));
    c.change(first, other);
    EXPECT_EQ(SameDefinitionRecords(first, other), c.same);
    EXPECT_EQ(SameDefinitionRecords(other, first), c.same);
    // No case gives both sides an identity, so this function has to fall back on the records and
    // agree with the comparison above.
    EXPECT_EQ(SameSymbolDefinition(first, other), c.same) << "neither carries an identity of its own";
  }
}

// Two definitions that carry identities are told apart by them alone.
TEST_F(SymbolDefinitions, IdentitiesDecideWhenBothCarryOne) {
  // The pad sizes differ throughout, so a result of 1 between the two can only come from their
  // identities.
  Tower* first = Keep(AddOnePadDefinition(design, 1000));
  Tower* other = Keep(AddOnePadDefinition(design, 2000));
  const std::uint32_t one[13] = {1}, two[13] = {2};
  Release(InsertEntity(first, sizeof one, Type_IDInfo, one));
  EXPECT_EQ(SameSymbolDefinition(first, other), 0) << "one identity: what they hold decides";
  // The same identity on both sides now outweighs the different pads. Overwriting it in place with
  // another one turns the answer back to 0.
  Tower* id = Keep(InsertEntity(other, sizeof one, Type_IDInfo, one));
  EXPECT_EQ(SameSymbolDefinition(first, other), 1);
  std::memcpy(TowerPayload(id), two, sizeof two);
  EXPECT_EQ(SameSymbolDefinition(first, other), 0);
  EXPECT_EQ(SameSymbolDefinition(first, first), 1);
  EXPECT_EQ(SameSymbolDefinition(first, nullptr), 0);
}

TEST_F(SymbolDefinitions, SubtreeCopyKeepsOrderAndRepointsInnerReferences) {
  Tower* definition = Definition({"A", "B"});
  Tower* instance = Keep(PlaceInstance(design, definition, "R1"));
  // A copy of the instance together with its definition: the copy names the
  // copied definition, not the original.
  Tower* target = Keep(InsertEmptyEntity(design, 320));
  // Room for every entity of both trees, because one table records the copies of both.
  const std::uint32_t count = CountSubtree(definition) + CountSubtree(instance);
  EXPECT_EQ(CountSubtree(instance), 1u + 1 + 1 + 2 + 2) << "113, 208, two 117, the designator and its text";
  RepointTable* table = CreateRepointTable(count);
  // Both trees are copied with the same table before anything is re-pointed. The instance's
  // reference leads into the definition's tree, so it can only be translated once that copy is
  // recorded, and the table must live until then.
  Tower* definitionCopy = CopySubtree(target, definition, table);
  Tower* instanceCopy = CopySubtree(target, instance, table);
  RepointSubtree(instanceCopy, table);
  FreeRepointTable(table);

  // Asks for at least 8 bytes because the definition's reference is read from bytes 4 to 7.
  const std::uint8_t* info = ChildPayloadOfAtLeast(instanceCopy, Type_SymbolInstanceInfo, 8);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(ReadU32(info, 4), RefOf(definitionCopy));
  EXPECT_EQ(CountSubtree(definitionCopy), CountSubtree(definition));
  // The pads keep their store order.
  std::uint32_t n = 0;
  PadLabelEntry* labels = GetDefinitionPadLabels(definitionCopy, &n);
  std::uint32_t m = 0;
  PadLabelEntry* original = GetDefinitionPadLabels(definition, &m);
  // Checked before the entries are used: with fewer than two labels the indexing below would run
  // past the array.
  ASSERT_EQ(n, 2u);
  ASSERT_EQ(m, 2u);
  EXPECT_STREQ(labels[0].label, original[0].label);
  EXPECT_STREQ(labels[1].label, original[1].label);
  // Both label arrays belong to the caller and are given back with free, not delete.
  std::free(labels);
  std::free(original);
  // A reference out of the copied trees stays as it was.
  const std::uint8_t* originalInfo = ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, 8);
  // Re-pointing was asked for the copy alone, so the original instance must still name the
  // original definition.
  EXPECT_EQ(ReadU32(originalInfo, 4), RefOf(definition));
  ReleaseTower(&definitionCopy);
  ReleaseTower(&instanceCopy);
}

}  // namespace
