// The walk and version loop of the upgrade on load, and the steps of the
// library items and placed symbols.
#include <gtest/gtest.h>

#include "edit/saved_state.h"
#include "legacy/layout_upgrade.h"
#include "legacy/upgrade_steps.h"
#include "objects/item_helpers.h"
#include "objects/pad_stacks.h"
#include "objects/version_records.h"
#include "store/filing_seams.h"
#include "tests/legacy/upgrade_fixture.h"

namespace upgradetest {
namespace {

constexpr std::uint16_t kKinds[] = {25, 30, 11006, 106, 109, 115, 105, 103, 102};

// Starting without a version record means starting from version one. The count shows that the item
// ends with a single record, not one per step.
TEST_F(UpgradeTest, AnItemWithoutAVersionEndsAtItsKindsFinalVersion) {
  for (std::uint16_t code : kKinds) {
    SCOPED_TRACE(code);
    Tower* item = Item(code);
    ConvertPl2ProjectTree(item);
    EXPECT_EQ(Count(item, Type_DesignVersion), 1);
    EXPECT_EQ(Version(item), FinalLayoutVersion(code));
  }
}

// Puts in records that an older item would have rewritten, so an equal dump shows that the steps
// were not run, not merely that they found nothing to do.
TEST_F(UpgradeTest, AnItemAtItsFinalVersionIsLeftByteForByte) {
  for (std::uint16_t code : kKinds) {
    SCOPED_TRACE(code);
    Tower* item = Item(code);
    SetVersion(item, FinalLayoutVersion(code));
    AddRecord(item, Type_LibraryName, Text("old.lib"));  // what an upgrade would rename
    Tower* designator = Add(item, Type_Designator);
    Tower* data = Add(designator, Type_DesignatorData);
    AddRecord(data, Type_DesignatorInfo, Words({1, 2, 3, 4}));
    ReleaseTower(&data);
    ReleaseTower(&designator);
    const std::string before = Dump(item);
    ConvertPl2ProjectTree(item);
    EXPECT_EQ(Dump(item), before);
  }
  EXPECT_TRUE(Boxes().empty());
}

// A version record that is present but unusable is not the same as a missing one: 99 is past the
// last step and an empty record gives no number, so in both cases the library name and the stored
// image stay.
TEST_F(UpgradeTest, VersionsAboveTheFinalOneAndShortVersionRecordsRunNothing) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> version;
  };
  const Case cases[] = {{"above final", Words({99})}, {"no number", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tower* item = Item(Type_ShapeDefinition);
    AddRecord(item, Type_DesignVersion, c.version);
    AddRecord(item, Type_LibraryName, Text("old.lib"));
    AddRecord(item, Type_StoredJpegImage, Words({1}));
    const std::string before = Dump(item);
    ConvertPl2ProjectTree(item);
    EXPECT_EQ(Dump(item), before);
  }
}

// The cases cover an extension in capitals, a name that already ends in p3l, a name with an
// earlier dot, and an extension followed by a path part, which is kept behind the new extension.
TEST_F(UpgradeTest, LibraryNamesOfEveryItemKindEndInTheContainerExtension) {
  struct Case {
    std::uint16_t code;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {25, "parts.lib", "parts.p3l"},       {109, "shapes.lib", "shapes.p3l"}, {115, "pads.LIB", "pads.p3l"},
      {105, "a.lib", "a.p3l"},              {102, "board.lib", "board.p3l"},   {109, "a.p3l", "a.p3l"},
      {105, "my.library.lib", "my.library.p3l"}, {109, "x.lib\\part", "x.p3l\\part"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " in " + std::to_string(c.code));
    Tower* item = Item(c.code);
    if (c.code == Type_PCB) SetVersion(item, 14);  // the PCB steps before 14 are tested elsewhere
    AddRecord(item, Type_LibraryName, Text(c.before));
    ConvertPl2ProjectTree(item);
    EXPECT_EQ(TextOf(Child(item, Type_LibraryName)), c.after);
  }
}

// The sixteen bytes hold no zero, so there is no end of text to measure from and the rename must
// not touch them. Comparing five characters is enough to tell a.lib from a.p3l.
TEST_F(UpgradeTest, ALibraryNameWithoutItsTerminatorIsLeftAlone) {
  Tower* item = Item(Type_ShapeDefinition);
  AddRecord(item, Type_LibraryName, {'a', '.', 'l', 'i', 'b', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'});
  ConvertPl2ProjectTree(item);
  EXPECT_EQ(TextOf(Child(item, Type_LibraryName)).substr(0, 5), "a.lib");
}

// An attribute's value is renamed when the attribute is of kind 14 and named Footprint. MODEL
// fails on the name and the last one, of kind 10, on the kind, so both keep their .lib.
TEST_F(UpgradeTest, APackagesFootprintValueIsRenamedAndOtherAttributesAreNot) {
  Tower* package = Item(kPackageDefinitionCode);
  auto user = [&](const std::string& name, const std::string& value, std::uint32_t kind) {
    Tower* attribute = Add(package, Type_Attribute, Words({kind, 0, 0, 1}));
    // One record holds name and value as two zero-ended strings in a row, which is why the value
    // is read back from one byte past the name's length.
    std::vector<std::uint8_t> text = Text(name);
    const std::vector<std::uint8_t> v = Text(value);
    text.insert(text.end(), v.begin(), v.end());
    AddRecord(attribute, Type_AttributeValue, text);
    ReleaseTower(&attribute);
  };
  user("Footprint", "smd.lib", 14);  // newest: read first
  user("MODEL", "x.lib", 14);
  user("FOOTPRINT", "y.lib", 10);    // not a user attribute
  AddRecord(package, Type_StoredPngImage, Words({1}));
  ConvertPl2ProjectTree(package);
  std::vector<std::string> values;
  for (int i = 0; i < 3; ++i) {
    OwnedTower attribute = ChildTower(package, Type_Attribute, i);
    const Entity* v = Child(attribute.get(), Type_AttributeValue);
    values.push_back(std::string(reinterpret_cast<const char*>(EntityPayload(v)) + TextOf(v).size() + 1));
  }
  // Child 0 is the attribute added last, so the values come back in reverse order of adding.
  EXPECT_EQ(values, (std::vector<std::string>{"y.lib", "x.lib", "smd.p3l"}));
  EXPECT_EQ(Count(package, Type_StoredPngImage), 0);
}

// The same symbol with an empty group is upgraded twice, once standing alone and once inside a
// schematic; the size table is added in the first case and left out in the second.
TEST_F(UpgradeTest, ASchematicSymbolGetsTheWindowsSizeTableOnlyOutsideASchematic) {
  Tower* own = Item(kSchematicSymbolCode);
  AddRecord(own, Type_DontReloadGroup);
  Tower* schematic = Item(Type_Schematic);
  SetVersion(schematic, 17);
  Tower* inside = Add(schematic, kSchematicSymbolCode);
  AddRecord(inside, Type_DontReloadGroup);
  ReleaseTower(&inside);
  ConvertPl2ProjectTree(own);
  ConvertPl2ProjectTree(schematic);
  OwnedTower ownGroup = ChildTower(own, Type_DontReloadGroup);
  EXPECT_EQ(Count(ownGroup.get(), Type_SizeTableRecord), 1);
  OwnedTower symbol = ChildTower(schematic, kSchematicSymbolCode);
  // Version 8 shows that the walk did reach the inner symbol, so its missing size table is a
  // choice and not an item passed over.
  EXPECT_EQ(Version(symbol.get()), 8u);
  OwnedTower insideGroup = ChildTower(symbol.get(), Type_DontReloadGroup);
  EXPECT_EQ(Count(insideGroup.get(), Type_SizeTableRecord), 0);
}

TEST_F(UpgradeTest, AnItemsOwnStoredSizesAreKept) {
  Tower* shape = Item(Type_ShapeDefinition);
  Tower* group = Add(shape, Type_DontReloadGroup);
  AddRecord(group, Type_SizeTableRecord, Text("its own"));
  ReleaseTower(&group);
  ConvertPl2ProjectTree(shape);
  OwnedTower kept = ChildTower(shape, Type_DontReloadGroup);
  EXPECT_EQ(Count(kept.get(), Type_SizeTableRecord), 1);
  EXPECT_EQ(TextOf(Child(kept.get(), Type_SizeTableRecord)), "its own");
}

TEST_F(UpgradeTest, LocatorsOfSchematicSymbolsGetThreeInTheirLastWord) {
  for (std::uint16_t code : {kSchematicSymbolCode, kPlacedSchematicSymbolCode}) {
    SCOPED_TRACE(code);
    Tower* symbol = Item(code);
    AddRecord(symbol, Type_AttributeLocator, Zeros(96));
    AddRecord(symbol, Type_AttributeLocator, Zeros(48));  // short: never written
    ConvertPl2ProjectTree(symbol);
    // Index 1 is the 96-byte locator, since it was added first. Its last word starts at 92 and
    // becomes 3; the 48-byte one ends before that offset and keeps its size and its last word.
    EXPECT_EQ(Word(Child(symbol, Type_AttributeLocator, 1), 92), 3u);
    EXPECT_EQ(Child(symbol, Type_AttributeLocator, 0)->payloadSize, 48u);
    EXPECT_EQ(Word(Child(symbol, Type_AttributeLocator, 0), 44), 0u);
  }
}

// A PCB at its final version holding a definition with two pads and an
// instance of it at version 1.
struct PlacedBoard {
  // The caller releases definition and instance; pcb is the tower that was passed in. padRef is
  // the node reference of the pad with xref 12, the value a grown pad record with that xref has to
  // hold.
  Tower* pcb;
  Tower* definition;
  Tower* instance;
  NodeRef padRef = 0;
};

PlacedBoard MakePlacedBoard(Tower* pcb) {
  PlacedBoard b{pcb, nullptr, nullptr};
  // The board is already current, yet the walk still goes down to the instance, which gets no
  // version record here and so counts as version 1.
  SetVersion(pcb, 36);
  b.definition = Add(pcb, Type_SymbolDefinition);
  SetVersion(b.definition, 14);
  for (std::uint32_t xref : {11u, 12u}) {
    Tower* pad = Add(b.definition, Type_PadStackInstanceHier);
    AddRecord(pad, Type_PadStackInfo, Words({0, xref, 0, 0}));
    if (xref == 12) b.padRef = NodeRefOf(TowerEntity(pad));
    ReleaseTower(&pad);
  }
  b.instance = Add(pcb, Type_SymbolInstance);
  AddRecord(b.instance, Type_SymbolInstanceInfo, Words({0, NodeRefOf(TowerEntity(b.definition)), 0, 0}));
  return b;
}

// Bytes 16 and 271 carry marks. 271 is the last byte of the old form, so the two show that growing
// the record keeps the old content up to its end.
std::vector<std::uint8_t> OldPadInfo(std::uint8_t flags, std::uint32_t xref) {
  std::vector<std::uint8_t> p = Zeros(272);
  p[0] = flags;
  std::memcpy(p.data() + 4, &xref, 4);
  p[16] = 'P';
  p[271] = 0x5A;
  return p;
}

// Reading back runs against the order of adding: index 0 is the short record, 1 the one with its
// reference set, 2 the one with xref 12 and 3 the one with xref 99.
TEST_F(UpgradeTest, PadInstanceInfosGrowByTheirDefinitionsPadReference) {
  PlacedBoard b = MakePlacedBoard(Item(Type_PCB));
  AddRecord(b.instance, Type_PadStackInstanceInfo, OldPadInfo(0, 99));                        // no such pad
  AddRecord(b.instance, Type_PadStackInstanceInfo, OldPadInfo(0, 12));
  AddRecord(b.instance, Type_PadStackInstanceInfo, OldPadInfo(kPadInstanceReferenceSet, 11));
  AddRecord(b.instance, Type_PadStackInstanceInfo, Zeros(100));                               // short
  ConvertPl2ProjectTree(b.pcb);
  EXPECT_EQ(Version(b.instance), 4u);
  const Entity* shortOne = Child(b.instance, Type_PadStackInstanceInfo, 0);
  // The 100 bytes read back as 112, so a stored payload can be larger than was asked for; the
  // grown records are therefore checked for at least 276 bytes, not for an exact size.
  EXPECT_EQ(shortOne->payloadSize, 112u);
  const Entity* alreadySet = Child(b.instance, Type_PadStackInstanceInfo, 1);
  EXPECT_EQ(alreadySet->payloadSize, 272u) << "a record with its reference stays as it was";
  const Entity* found = Child(b.instance, Type_PadStackInstanceInfo, 2);
  ASSERT_GE(found->payloadSize, 276u);
  EXPECT_EQ(Word(found, 272), b.padRef);
  EXPECT_EQ(EntityPayload(found)[0] & 4, 4);
  EXPECT_EQ(EntityPayload(found)[16], 'P');
  EXPECT_EQ(EntityPayload(found)[271], 0x5A);
  const Entity* missing = Child(b.instance, Type_PadStackInstanceInfo, 3);
  ASSERT_GE(missing->payloadSize, 276u);
  // Xref 99 matches neither pad, yet the record grows all the same, with the bit of value 4 set
  // and 0 as its reference.
  EXPECT_EQ(Word(missing, 272), 0u);
  EXPECT_EQ(EntityPayload(missing)[0] & 4, 4);
  ReleaseTower(&b.definition);
  ReleaseTower(&b.instance);
}

// The definition starts at 9 and the instance with no version; both must pass through the step
// that adds a fifth word to the designator info and sets the locator info's fifth word to 3.
TEST_F(UpgradeTest, DesignatorInfosWidenAndLocatorInfosGetThree) {
  for (std::uint16_t code : {Type_SymbolInstance, Type_SymbolDefinition}) {
    SCOPED_TRACE(code);
    Tower* item = Item(code);
    if (code == Type_SymbolDefinition) SetVersion(item, 9);
    Tower* designator = Add(item, Type_Designator);
    Tower* data = Add(designator, Type_DesignatorData);
    AddRecord(data, Type_DesignatorInfo, Words({0x11, 0x22, 0x33, 0x44}));
    Tower* group = Add(item, 306);
    Tower* copy = Add(group, 309);
    AddRecord(copy, kTypeAttributeLocatorInfo, Words({7, 7, 7, 7, 7}));
    ConvertPl2ProjectTree(item);
    const Entity* info = Child(data, Type_DesignatorInfo);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Count(data, Type_DesignatorInfo), 1);
    EXPECT_EQ(Word(info, 0), 0x11u);
    EXPECT_EQ(Word(info, 12), 0x44u);
    EXPECT_EQ(Word(info, 16), 3u);
    EXPECT_EQ(Word(Child(copy, kTypeAttributeLocatorInfo), 16), 3u);
    EXPECT_EQ(Word(Child(copy, kTypeAttributeLocatorInfo), 12), 7u);
    for (Tower* t : {designator, data, group, copy}) ReleaseTower(&t);
  }
}

// Each outline gets 1 in its first byte, and a dimensioner of 140 bytes gets 3 in its last word,
// at 136. The 96-byte dimensioner ends before that offset and is left as it is.
TEST_F(UpgradeTest, SymbolDefinitionOutlinesAndDimensionersTakeTheirNewFields) {
  Tower* definition = Item(Type_SymbolDefinition);
  SetVersion(definition, 11);
  AddRecord(definition, Type_ComponentPlacementOutline, Zeros(68));
  AddRecord(definition, Type_ComponentBodyOutline, Zeros(68));
  AddRecord(definition, Type_Dimensioner, Zeros(140));
  AddRecord(definition, Type_AngleDimensioner, Zeros(140));
  AddRecord(definition, Type_Dimensioner, Zeros(96));  // short: never written
  ConvertPl2ProjectTree(definition);
  EXPECT_EQ(EntityPayload(Child(definition, Type_ComponentPlacementOutline))[0], 1);
  EXPECT_EQ(EntityPayload(Child(definition, Type_ComponentBodyOutline))[0], 1);
  EXPECT_EQ(Word(Child(definition, Type_Dimensioner, 1), 136), 3u);
  EXPECT_EQ(Word(Child(definition, Type_AngleDimensioner), 136), 3u);
  EXPECT_EQ(Child(definition, Type_Dimensioner, 0)->payloadSize, 96u);
}

// Two bits are added to the mask, 0x03000000, and the ones already set stay: 0x00000808 becomes
// 0x03000808.
TEST_F(UpgradeTest, APadStacksWarningMaskGetsTheNewCheckBits) {
  Tower* stack = Item(Type_PadStackDefinition);
  SetVersion(stack, 2);
  AddRecord(stack, Type_CompletionMaskA, Words({0x00000808}));
  Tower* bare = Item(Type_PadStackDefinition);
  SetVersion(bare, 2);
  ConvertPl2ProjectTree(stack);
  ConvertPl2ProjectTree(bare);
  EXPECT_EQ(Word(Child(stack, Type_CompletionMaskA), 0), 0x03000808u);
  EXPECT_EQ(Count(bare, Type_CompletionMaskA), 0) << "a missing mask is not made";
}

// Runs three kinds of item through the walk twice. A step that acted again, by renaming, rewriting
// a word or growing a record, would show in the second dump.
TEST_F(UpgradeTest, ASecondWalkChangesNothing) {
  PlacedBoard b = MakePlacedBoard(Item(Type_PCB));
  AddRecord(b.instance, Type_PadStackInstanceInfo, OldPadInfo(0, 12));
  Tower* shape = Item(Type_ShapeDefinition);
  AddRecord(shape, Type_LibraryName, Text("a.lib"));
  Tower* symbol = Item(kSchematicSymbolCode);
  AddRecord(symbol, Type_AttributeLocator, Zeros(96));
  for (Tower* item : {b.pcb, shape, symbol}) {
    ConvertPl2ProjectTree(item);
    const std::string once = Dump(item);
    ConvertPl2ProjectTree(item);
    EXPECT_EQ(Dump(item), once);
  }
  ReleaseTower(&b.definition);
  ReleaseTower(&b.instance);
}

// The pad record with xref 12 would grow on an older instance, so an equal dump of the whole board
// shows that the version record holds the pad step back.
TEST_F(UpgradeTest, ASymbolInstanceMadeNowIsLeftAlone) {
  PlacedBoard b = MakePlacedBoard(Item(Type_PCB));
  AddVersionRecord(b.instance, kSymbolInstanceVersion);
  AddRecord(b.instance, Type_PadStackInstanceInfo, OldPadInfo(0, 12));
  const std::string before = Dump(b.pcb);
  ConvertPl2ProjectTree(b.pcb);
  EXPECT_EQ(Dump(b.pcb), before);
  ReleaseTower(&b.definition);
  ReleaseTower(&b.instance);
}

TEST_F(UpgradeTest, AnOldSymbolInstanceAmongCurrentOnesIsStillUpgraded) {
  // Placed symbols at their version are passed over without a look at each;
  // one without its version, or with a short record, must still be reached.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> version;  // of the second instance; empty: none
    // Tells the two uses of an empty version apart: no record at all, or a record without a
    // number. The first is upgraded from the start, the second is left alone.
    bool hasRecord;
    std::uint32_t expected;
  };
  const Case cases[] = {{"no version", {}, false, kSymbolInstanceVersion},
                        {"version 1", Words({1}), true, kSymbolInstanceVersion},
                        {"record without its number (left as it was)", {}, true, 0xDEADBEEFu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tower* pcb = Item(Type_PCB);
    SetVersion(pcb, 36);
    Tower* current[2] = {Add(pcb, Type_SymbolInstance), Add(pcb, Type_SymbolInstance)};
    Tower* old = Add(pcb, Type_SymbolInstance);
    for (Tower* t : current) AddVersionRecord(t, kSymbolInstanceVersion);
    if (c.hasRecord) AddRecord(old, Type_DesignVersion, c.version);
    ConvertPl2ProjectTree(pcb);
    EXPECT_EQ(Count(old, Type_DesignVersion), 1);
    EXPECT_EQ(Version(old), c.expected);
    for (Tower* t : current) {
      EXPECT_EQ(Count(t, Type_DesignVersion), 1);
      EXPECT_EQ(Version(t), kSymbolInstanceVersion);
      ReleaseTower(&t);
    }
    ReleaseTower(&old);
  }
}

// Every record a step reads or rewrites, stored without a payload.
void AddEmptyRecords(const Tower* item) {
  // These codes go straight under the item whatever its kind is, so a step that looks for one
  // finds the record there but no bytes to read.
  for (std::uint16_t code : {20, 21, 22, 7, 8, 34, 44, 45, 113, 117, 219, 232, 1010, 1013, 10315}) AddRecord(item, code);
  Tower* designator = Add(item, Type_Designator);
  Tower* data = Add(designator, Type_DesignatorData);
  AddRecord(data, Type_DesignatorInfo);
  Tower* group = Add(item, 306);
  Tower* copy = Add(group, 309);
  AddRecord(copy, kTypeAttributeLocatorInfo);
  Tower* attribute = Add(item, Type_Attribute);
  AddRecord(attribute, Type_AttributeValue);
  Tower* reload = Add(item, Type_DontReloadGroup);
  for (std::uint16_t code : std::initializer_list<std::uint16_t>{Type_WindowInfo, Type_FontSizes, 284, Type_SizeTableRecord})
    AddRecord(reload, code);
  Tower* state = Add(reload, Type_SavedState);
  AddRecord(state, 20007);
  AddRecord(state, 20051);
  Tower* netlist = Add(item, Type_NetHierGroup);
  Tower* net = Add(netlist, Type_Net);
  AddRecord(net, Type_NetInfo);
  Tower* rules = Add(netlist, Type_DRCRulesInfoHier);
  AddRecord(rules, Type_Xref);
  Tower* imported = Add(netlist, Type_ImportedSymbol);
  AddRecord(imported, Type_ImportedSymbolName);
  AddRecord(imported, 282);
  Tower* page = Add(item, Type_Page);
  AddRecord(page, Type_AttributeLocator);
  Tower* placed = Add(page, kPlacedSchematicSymbolCode);
  AddRecord(placed, Type_SchematicSymbol);
  for (Tower* t : {designator, data, group, copy, attribute, reload, state, netlist, net, rules, imported, page, placed})
    ReleaseTower(&t);
}

// A record can exist with no bytes, so a step has to check the size before it reads or writes.
// Such records are passed over while the version still climbs to its final value.
TEST_F(UpgradeTest, RecordsWithoutTheirPayloadAreLeftAsTheyAre) {
  for (std::uint16_t code : kKinds) {
    SCOPED_TRACE(code);
    Tower* item = Item(code);
    AddEmptyRecords(item);
    ConvertPl2ProjectTree(item);
    EXPECT_EQ(Version(item), FinalLayoutVersion(code));
    for (std::uint16_t empty : {20, 21, 22, 44, 45, 117, 10315}) {
      // The record is looked up first because a step may have removed it; what is left must still
      // be empty.
      if (const Entity* e = Child(item, empty)) {
        EXPECT_EQ(e->payloadSize, 0u) << empty;
      }
    }
    OwnedTower designator = ChildTower(item, Type_Designator);
    OwnedTower data = ChildTower(designator.get(), Type_DesignatorData);
    EXPECT_EQ(Child(data.get(), Type_DesignatorInfo)->payloadSize, 0u);
  }
}

// The nested instance has no version and would be upgraded under a board. The dump stays equal, so
// the walk does not go down into a kind it does not know; a null item is accepted too.
TEST_F(UpgradeTest, TheWalkIgnoresItemsItDoesNotKnowAndEmptyTowers) {
  Tower* other = Item(Type_Project);
  Tower* nested = Add(other, Type_SymbolInstance);
  ReleaseTower(&nested);
  const std::string before = Dump(other);
  ConvertPl2ProjectTree(other);
  ConvertPl2ProjectTree(nullptr);
  EXPECT_EQ(Dump(other), before);
}

}  // namespace
}  // namespace upgradetest
