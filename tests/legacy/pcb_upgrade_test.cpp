// The PCB's upgrade steps: the dialog and the old-file box, options, nets
// and planes, font sizes, the instances the netlist lists and imported names.
#include <gtest/gtest.h>

#include "legacy/layout_upgrade.h"
#include "legacy/pcb_upgrade_steps.h"
#include "edit/saved_state.h"
#include "objects/graphic_records.h"
#include "objects/layer_table.h"
#include "objects/size_files.h"
#include "objects/size_table.h"
#include "objects/size_text.h"
#include "objects/version_records.h"
#include "objects/net_ids.h"
#include "pcb/netlist_fields.h"
#include "platform/user.h"
#include "tests/legacy/upgrade_fixture.h"

namespace upgradetest {
namespace {

// Must match the title the upgrade gives its dialog, as the window is looked up by this text
// alone.
constexpr char kDialogCaption[] = "Please wait, updating diagram...";

// Whether the upgrade's dialog and its progress control stood while the box showed.
bool g_dialogWithProgress = false;
// Looks for the dialog at the moment the message box is asked for, since it is gone by the time
// ConvertPl2ProjectTree returns, and then passes the call to RecordBox so that Boxes() still gets
// the text.
int RecordBoxAndDialog(HWND owner, const char* text, const char* caption, UINT type) {
  HWND dialog = FindWindowA(nullptr, kDialogCaption);
  g_dialogWithProgress = dialog && GetDlgItem(dialog, kLayoutUpgradeProgressId);
  return RecordBox(owner, text, caption, type);
}

class PcbUpgrade : public UpgradeTest {
 protected:
  Tower* Pcb(std::uint32_t version) {
    Tower* pcb = Item(Type_PCB);
    // Zero means no version record at all, which the upgrade treats as the first version.
    if (version) SetVersion(pcb, version);
    return pcb;
  }
  // A Net with its Net Info holding the id (none when id is 0xFFFFFFFF).
  void AddNet(const Tower* group, std::uint32_t id) {
    Tower* net = Add(group, Type_Net);
    if (id != 0xFFFFFFFFu) AddRecord(net, Type_NetInfo, Words({id, 0}));
    ReleaseTower(&net);
  }
  void AddPlane(const Tower* pcb, std::uint32_t netId) {
    std::vector<std::uint8_t> plane = Zeros(68);
    std::memcpy(plane.data() + 8, &netId, 4);
    AddRecord(pcb, Type_Plane, plane);
  }
  // An instance with a Designator String, or without a Designator (null).
  void AddInstance(const Tower* pcb, const char* designator) {
    Tower* instance = Add(pcb, Type_SymbolInstance);
    // Version 4 is where an instance's own steps end, so what happens to it in these tests comes
    // from the board's steps.
    AddVersionRecord(instance, 4);
    if (designator) {
      Tower* group = Add(instance, Type_Designator);
      AddRecord(group, Type_DesignatorString, Text(designator));
      ReleaseTower(&group);
    }
    ReleaseTower(&instance);
  }
  void AddImported(const Tower* group, const char* designator) {
    Tower* symbol = Add(group, Type_ImportedSymbol);
    AddRecord(symbol, Type_ImportedDesignator, Text(designator));
    ReleaseTower(&symbol);
  }
  // Newest first, with a dash for an instance without a Designator, so an expected list checks
  // both who is left and in what order.
  std::vector<std::string> Designators(const Tower* pcb) {
    std::vector<std::string> out;
    for (int i = 0; i < Count(pcb, Type_SymbolInstance); ++i) {
      OwnedTower instance = ChildTower(pcb, Type_SymbolInstance, i);
      OwnedTower designator = ChildTower(instance.get(), Type_Designator);
      out.push_back(designator ? TextOf(Child(designator.get(), Type_DesignatorString)) : "-");
    }
    return out;
  }
};

TEST_F(PcbUpgrade, AVersionOneBoardShowsTheBoxUnderTheDialogAndStillEndsCurrent) {
  pl3::SetMessageBoxBackend(&RecordBoxAndDialog);
  // The flag outlives a test, so it is cleared here to make sure that this run sets it.
  g_dialogWithProgress = false;
  Tower* pcb = Pcb(0);
  ConvertPl2ProjectTree(pcb);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Pelmora3|File is too old to import"});
  EXPECT_TRUE(g_dialogWithProgress);
  EXPECT_EQ(FindWindowA(nullptr, kDialogCaption), nullptr) << "the dialog goes with the last step";
  EXPECT_EQ(Version(pcb), 36u);
}

// The value 9 would move down on an old board, so the equal dump and the empty box list together
// show that a current board passes through no step.
TEST_F(PcbUpgrade, ACurrentBoardShowsNothing) {
  pl3::SetMessageBoxBackend(&RecordBoxAndDialog);
  Tower* pcb = Pcb(36);
  AddRecord(pcb, 1010, Words({9}));
  const std::string before = Dump(pcb);
  ConvertPl2ProjectTree(pcb);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Dump(pcb), before);
}

TEST_F(PcbUpgrade, ThePlaneCheckResolutionMovesDownByThree) {
  // The new value is the old one less three but at least 1: 5 gives 2, 4 gives 1, and 0 gives 1
  // without wrapping below zero. The largest value shows that the number is taken as unsigned.
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 1}, {3, 1}, {4, 1}, {5, 2}, {10, 7}, {0xFFFFFFFF, 0xFFFFFFFC}};
  for (auto [before, after] : cases) {
    SCOPED_TRACE(before);
    Tower* pcb = Pcb(4);
    AddRecord(pcb, 1010, Words({before}));
    ConvertPl2ProjectTree(pcb);
    EXPECT_EQ(Word(Child(pcb, 1010), 0), after);
  }
  Tower* later = Pcb(5);
  AddRecord(later, 1010, Words({10}));
  ConvertPl2ProjectTree(later);
  EXPECT_EQ(Word(Child(later, 1010), 0), 10u) << "a board past step 4 keeps its value";
}

// Newest first, old net 7 becomes 1, 3 becomes 2, the net without info takes no number, and 9
// becomes 3. Planes are moved by the same mapping from old to new ids, and an id found in no net
// becomes 0.
TEST_F(PcbUpgrade, NetsAreNumberedFromOneInWalkOrderAndPlanesFollowThem) {
  Tower* pcb = Pcb(10);
  Tower* group = Add(pcb, Type_NetHierGroup);
  AddNet(group, 9);           // oldest: walked last
  AddNet(group, 0xFFFFFFFF);  // no Net Info: passed over
  AddNet(group, 3);
  AddNet(group, 7);           // newest: walked first
  AddPlane(pcb, 3);
  AddPlane(pcb, 42);          // belonged to no net
  AddPlane(pcb, 0);
  ConvertPl2ProjectTree(pcb);
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < Count(group, Type_Net); ++i) {
    OwnedTower net = ChildTower(group, Type_Net, i);
    // A missing Net Info reads as 0xDEADBEEF, which marks the place of the net that was passed
    // over.
    ids.push_back(Word(Child(net.get(), Type_NetInfo), 0));
    if (Child(net.get(), Type_NetInfo)) {
      EXPECT_EQ(Count(net.get(), Type_SubNetList), 1);
    }
  }
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2, 0xDEADBEEF, 3}));
  EXPECT_EQ(Word(Child(pcb, Type_Plane, 0), 8), 0u);
  EXPECT_EQ(Word(Child(pcb, Type_Plane, 1), 8), 0u) << "a plane on an unknown net has none";
  EXPECT_EQ(Word(Child(pcb, Type_Plane, 2), 8), 2u) << "the plane on old net 3 follows it";
  // The board is set as the block's design for the time of the lookup by id and taken out again
  // before the test ends.
  block.design = pcb;
  OwnedTower plane = ChildTower(pcb, Type_Plane, 2);
  Tower* first = GetNetTower(plane.get(), 1);
  ASSERT_NE(first, nullptr);
  OwnedTower newest = ChildTower(group, Type_Net, 0);
  EXPECT_EQ(TowerEntity(first), TowerEntity(newest.get()));
  ReleaseTower(&first);
  block.design = nullptr;
  ReleaseTower(&group);
}

// Both boards get the same four instances. With a netlist that lists R1, the instances R2 and r1
// are removed and the one without a Designator stays; without a netlist there is nothing to
// compare with, and all four stay.
TEST_F(PcbUpgrade, InstancesTheNetlistDoesNotListGoOnlyWhenThereIsANetlist) {
  Tower* listed = Pcb(16);
  Tower* group = Add(listed, Type_NetHierGroup);
  AddImported(group, "R1");
  ReleaseTower(&group);
  Tower* unlisted = Pcb(16);
  for (Tower* pcb : {listed, unlisted}) {
    AddInstance(pcb, "R1");
    AddInstance(pcb, nullptr);
    AddInstance(pcb, "R2");
    AddInstance(pcb, "r1");  // designators compare exactly
    ConvertPl2ProjectTree(pcb);
  }
  EXPECT_EQ(Designators(listed), (std::vector<std::string>{"-", "R1"}));
  EXPECT_EQ(Designators(unlisted), (std::vector<std::string>{"r1", "R2", "-", "R1"}));
}

// A Font Sizes record with the entries named, and a 284 whose first `used`
// slots hold 0, 1, ... and the rest -1.
struct FontRecords {
  std::vector<std::uint8_t> fonts;
  std::vector<std::uint8_t> order;
};
FontRecords MakeFonts(const std::vector<std::string>& names, std::uint32_t freeSlots) {
  FontRecords r;
  // Two header words come first: a marker, 0xAB, that must survive the step, and the entry count.
  // Entries of 100 bytes follow, with the name at 20.
  r.fonts = Words({0xAB, static_cast<std::uint32_t>(names.size())});
  for (const std::string& name : names) {
    std::vector<std::uint8_t> entry = Zeros(100);
    entry[0] = 9;
    // At most 79 characters, so that the entry's last byte stays zero and ends the name.
    std::memcpy(entry.data() + 20, name.data(), std::min<std::size_t>(name.size(), 79));
    r.fonts.insert(r.fonts.end(), entry.begin(), entry.end());
  }
  // The order record is 6144 bytes: 256 slots of four bytes start at 5120 and fill it to the end.
  // With 254 free slots, slots 0 and 1 hold 0 and 1 and the rest hold 0xFFFFFFFF.
  r.order = Zeros(6144);
  for (std::uint32_t i = 0; i < 256; ++i) {
    const std::uint32_t v = i < 256 - freeSlots ? i : 0xFFFFFFFFu;
    std::memcpy(r.order.data() + 5120 + i * 4, &v, 4);
  }
  return r;
}

// The datum step needs an entry named Datum Size. It takes one that is there, or appends one if
// the list has fewer than 256 entries and the order has a free slot; otherwise the count, the
// order and the datums stay as they were.
TEST_F(PcbUpgrade, DatumsGetTheDatumFontSize) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::uint32_t freeSlots;
    std::uint32_t index;      // the datums' size index; 0xFFFFFFFF: the step is skipped
    std::uint32_t count;      // the entry count after the step
  };
  std::vector<std::string> full(256, "F");
  std::vector<std::string> withDatum = {"A", "Datum Size", "B"};
  const Case cases[] = {
      {"appended", {"A", "B"}, 254, 2, 3},
      {"reused", withDatum, 0, 1, 3},
      {"full", full, 10, 0xFFFFFFFF, 256},
      {"no free slot", {"A"}, 0, 0xFFFFFFFF, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tower* pcb = Pcb(15);
    Tower* group = Add(pcb, Type_DontReloadGroup);
    const FontRecords r = MakeFonts(c.names, c.freeSlots);
    AddRecord(group, Type_FontSizes, r.fonts);
    AddRecord(group, kTypeFontSizeOrder, r.order);
    AddRecord(pcb, Type_Datum, Zeros(68));
    ConvertPl2ProjectTree(pcb);
    const Entity* fonts = Child(group, Type_FontSizes);
    const Entity* order = Child(group, kTypeFontSizeOrder);
    const Entity* datum = Child(pcb, Type_Datum);
    EXPECT_EQ(Count(group, Type_FontSizes), 1);
    EXPECT_EQ(Word(fonts, 4), c.count);
    if (c.index == 0xFFFFFFFF) {
      EXPECT_EQ(std::vector<std::uint8_t>(EntityPayload(order), EntityPayload(order) + 6144), r.order);
      EXPECT_EQ(Word(datum, 0), 0u);
      EXPECT_EQ(Word(datum, 4), 0u);
    } else {
      // 25608 is 8 header bytes and 256 entries of 100, so the rewritten record has room for a
      // full list whatever its count. Entry 2, for example, starts at byte 208.
      EXPECT_GE(fonts->payloadSize, 25608u);
      EXPECT_EQ(Word(fonts, 0), 0xABu);
      const std::uint8_t* entry = EntityPayload(fonts) + 8 + c.index * 100;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry + 20)), "Datum Size");
      // A larger count than names given means that the entry is new, so its fields are checked and
      // its index must stand in the first free slot: with 254 free that is slot 2.
      if (c.names.size() < c.count) {
        EXPECT_EQ(ReadU32(entry, 0), 5u);
        EXPECT_EQ(ReadU32(entry, 8), 255u);
        EXPECT_EQ(ReadU32(entry, 12), 16u);
        EXPECT_EQ(ReadU32(entry, 16), 16u);
        EXPECT_EQ(Word(order, 5120 + (256 - c.freeSlots) * 4), c.index) << "the first free slot";
      }
      // The last slot shows that just one free slot was used up: it is still free in the appended
      // case, and still holds 255 where the order was full.
      EXPECT_EQ(Word(order, 5120 + 255 * 4), c.freeSlots > 1 ? 0xFFFFFFFFu : 255u);
      EXPECT_EQ(ReadU16(EntityPayload(datum), 2) & kSizeByIndex, kSizeByIndex);
      EXPECT_EQ(Word(datum, 4), c.index);
    }
    ReleaseTower(&group);
  }
}

TEST_F(PcbUpgrade, AnEmptyFontSizesRecordTakesTheDatumSizeAsItsOnlyEntry) {
  Tower* pcb = Pcb(15);
  Tower* group = Add(pcb, Type_DontReloadGroup);
  // There is no header here and so no count to read; the record must be taken as a list of zero
  // entries, and the new font gets index 0.
  AddRecord(group, Type_FontSizes, {});
  AddRecord(group, kTypeFontSizeOrder, MakeFonts({}, 256).order);
  AddRecord(pcb, Type_Datum, Zeros(68));
  ConvertPl2ProjectTree(pcb);
  const Entity* fonts = Child(group, Type_FontSizes);
  ASSERT_NE(fonts, nullptr);
  EXPECT_GE(fonts->payloadSize, 25608u);
  EXPECT_EQ(Word(fonts, 4), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(EntityPayload(fonts) + 8 + 20)), "Datum Size");
  EXPECT_EQ(Word(Child(pcb, Type_Datum), 4), 0u);
  ReleaseTower(&group);
}

// A Font Sizes entry of an earlier release: kind 5, key, unit none, size.
std::vector<std::uint8_t> OldFontEntry(const char* name, std::uint32_t points, char key = 0) {
  // The key goes through an unsigned byte, so a character above 127 would not turn into a huge
  // word by sign extension.
  std::vector<std::uint8_t> entry = Words({5, static_cast<std::uint8_t>(key), 255, points, points});
  // Growing to 100 bytes fills with zeros, which also ends the name copied in below without its
  // terminator.
  entry.resize(100, 0);
  std::memcpy(entry.data() + 20, name, std::strlen(name));
  return entry;
}

// A text on a font size: indexed or given outright.
void AddText(const Tower* parent, std::uint32_t index, bool indexed = true) {
  // Bytes 2 and 3 hold the flags and bytes 4 to 7 the size index; without kSizeByIndex the upgrade
  // must leave that number alone.
  std::vector<std::uint8_t> text = Zeros(100);
  const std::uint16_t flags = indexed ? kSizeByIndex : 0;
  std::memcpy(text.data() + 2, &flags, 2);
  std::memcpy(text.data() + 4, &index, 4);
  AddRecord(parent, Type_Text, text);
}

std::vector<std::uint32_t> TextIndices(const Tower* parent) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < Count(parent, Type_Text); ++i) {
    OwnedTower text = ChildTower(parent, Type_Text, i);
    out.push_back(ReadU32(EntityPayload(TowerEntity(text.get())), 4));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A font that is off or has a unit gets an extra word, so a plain name and size in an expected
// list also states that the font is on and has no unit.
std::vector<std::string> FontList(const SizeTable& table) {
  std::vector<std::string> out;
  for (const SizeEntry& e : table[SizeKind_Fonts].entries)
    out.push_back(std::string(e.name) + " " + std::to_string(e.value1) + (e.key ? std::string(" ") + char(e.key) : "") +
                  (e.flags & kSizeEntryOn ? "" : " off") + (e.unit == kSizeUnitNone ? "" : " unit?"));
  return out;
}

// A board of an earlier release keeps its font sizes in a Font Sizes record
// (239) shown in the order of its order record (284). Brought up to date, its
// size record (288) lists the fonts the order names, in slot order, with the
// Datum Size the upgrade adds, and every text follows its font there. A text
// on a font the order does not name takes the first font, with the message.
TEST_F(PcbUpgrade, OldFontSizesBecomeTheFontsOfTheSizeRecord) {
  for (const bool withWindow : {true, false}) {
    SCOPED_TRACE(withWindow ? "the window's sizes" : "no window: the built-in board sizes");
    Boxes().clear();
    // The window's size lists are the base in the first round; with no window the built-in ones
    // are, which shows in the 36 line sizes below.
    ActiveWindowData = withWindow ? &block : nullptr;
    Tower* pcb = Pcb(15);
    Tower* group = Add(pcb, Type_DontReloadGroup);
    std::vector<std::uint8_t> fonts = Words({0, 4});
    for (const auto& e : {OldFontEntry("Small", 8), OldFontEntry("Designator", 32, 'D'), OldFontEntry("Unlisted", 12),
                          OldFontEntry("Board \"Label\"", 64)})
      fonts.insert(fonts.end(), e.begin(), e.end());
    // Filled with 0xFF, so the slots not set below are free. The upgrade's Datum Size takes slot
    // 4, the first of them.
    std::vector<std::uint8_t> order(6144, 0xFF);
    const std::uint32_t slots[] = {3, 0, 3, 1};  // a repeated slot shows its entry once
    std::memcpy(order.data() + 5120, slots, sizeof slots);
    AddRecord(group, Type_FontSizes, fonts);
    AddRecord(group, kTypeFontSizeOrder, order);
    AddText(pcb, 1);
    AddText(pcb, 3);
    AddText(pcb, 7, false);  // a size given outright stays
    Tower* instance = Add(pcb, Type_SymbolInstance);
    AddVersionRecord(instance, 4);
    AddText(instance, 0);
    AddRecord(pcb, Type_Datum, Zeros(68));
    ConvertPl2ProjectTree(pcb);

    const std::unique_ptr<SizeTable> table = LoadStoredSizeTable(group);
    ASSERT_NE(table, nullptr);
    // Slots 3, 0, 3, 1 give Board Label, Small and Designator, and the added Datum Size comes
    // last. The quotes in the old name are gone, and Unlisted has no slot and is left out.
    EXPECT_EQ(FontList(*table),
              (std::vector<std::string>{"Board Label 64", "Small 8", "Designator 32 D", "Datum Size 16"}));
    EXPECT_EQ((*table)[SizeKind_Lines].count(), withWindow ? 0u : 36u) << "the other lists are the base's";
    EXPECT_EQ((*table)[SizeKind_Dots].count(), 2u);
    // Indices move from the old record to the new list: 1 to 2, 3 to 0 and, on the instance, 0 to
    // 1. The 7 is not an index and stays.
    EXPECT_EQ(TextIndices(pcb), (std::vector<std::uint32_t>{0, 2, 7}));
    EXPECT_EQ(TextIndices(instance), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(Word(Child(pcb, Type_Datum), 4), 3u);
    EXPECT_TRUE(Boxes().empty());
    ReleaseTower(&instance);
    ReleaseTower(&group);
  }
}

TEST_F(PcbUpgrade, ATextOnAnOldFontThatIsNotCarriedOverTakesTheFirstFont) {
  // From version 17 no Datum Size is added, which leaves Kept as the single font.
  Tower* pcb = Pcb(17);
  Tower* group = Add(pcb, Type_DontReloadGroup);
  std::vector<std::uint8_t> fonts = Words({0, 2});
  for (const auto& e : {OldFontEntry("Kept", 20), OldFontEntry("Unlisted", 12)})
    fonts.insert(fonts.end(), e.begin(), e.end());
  std::vector<std::uint8_t> order(6144, 0xFF);
  std::memset(order.data() + 5120, 0, 4);
  AddRecord(group, Type_FontSizes, fonts);
  AddRecord(group, kTypeFontSizeOrder, order);
  AddText(pcb, 1);
  AddText(pcb, 0);
  AddText(pcb, 40);  // past the old record's entries
  ConvertPl2ProjectTree(pcb);
  const std::unique_ptr<SizeTable> table = LoadStoredSizeTable(group);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(FontList(*table), std::vector<std::string>{"Kept 20"});
  EXPECT_EQ(TextIndices(pcb), (std::vector<std::uint32_t>{0, 0, 0}));
  // One message, though two texts were moved: index 1 has no slot and 40 lies past the two
  // entries.
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "Error|Problem importing old size, offending size has been moved to first size entry"});
  ReleaseTower(&group);
}

// Both cases end with one size record that is not built from the old fonts: a record already
// stored is kept, and an order of 6000 bytes, short of 6144, makes the upgrade store the window's
// sizes. The text keeps index 5 either way.
TEST_F(PcbUpgrade, AShortOrderRecordOrAStoredSizeRecordLeavesTheOldFontsAlone) {
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "a size record already stored" : "an order record cut short");
    Tower* pcb = Pcb(17);
    Tower* group = Add(pcb, Type_DontReloadGroup);
    std::vector<std::uint8_t> fonts = Words({0, 1});
    const std::vector<std::uint8_t> entry = OldFontEntry("Old", 20);
    fonts.insert(fonts.end(), entry.begin(), entry.end());
    AddRecord(group, Type_FontSizes, fonts);
    AddRecord(group, kTypeFontSizeOrder, std::vector<std::uint8_t>(stored ? 6144 : 6000, 0));
    const std::string mine = "[Fonts]\r\n\"10\"\t\"\"\t\"Y\"\t\"Mine\"\r\n";
    if (stored) StoreSizeTable(group, *ParseSizeText(mine.c_str(), mine.size()));
    AddText(pcb, 5);
    ConvertPl2ProjectTree(pcb);
    const std::unique_ptr<SizeTable> table = LoadStoredSizeTable(group);
    ASSERT_NE(table, nullptr) << "the window's sizes are stored";
    EXPECT_EQ(FontList(*table), stored ? std::vector<std::string>{"Mine 10"} : std::vector<std::string>{});
    EXPECT_EQ(Count(group, Type_SizeTableRecord), 1);
    EXPECT_EQ(TextIndices(pcb), std::vector<std::uint32_t>{5});
    ReleaseTower(&group);
  }
}

// Name and value records turn into NAME and VALUE attributes and are removed. The symbol with a
// 289 record, even an empty one, counts as having its list, so its name record is not converted.
TEST_F(PcbUpgrade, ImportedNamesAndValuesBecomeImportedAttributes) {
  Tower* pcb = Pcb(22);
  Tower* group = Add(pcb, Type_NetHierGroup);
  Tower* both = Add(group, Type_ImportedSymbol);
  AddRecord(both, Type_ImportedSymbolName, Text("74HC00"));
  AddRecord(both, kTypeImportedValue, Text("10k"));
  Tower* listed = Add(group, Type_ImportedSymbol);
  AddRecord(listed, 289);
  AddRecord(listed, Type_ImportedSymbolName, Text("kept"));
  ConvertPl2ProjectTree(pcb);
  std::vector<std::string> attributes;
  for (const ImportedAttribute& a : GetImportedAttributes(both)) attributes.push_back(std::string(a.name) + "=" + a.value);
  EXPECT_EQ(attributes, (std::vector<std::string>{"NAME=74HC00", "VALUE=10k"}));
  EXPECT_EQ(Count(both, Type_ImportedSymbolName) + Count(both, kTypeImportedValue), 0);
  EXPECT_EQ(Count(listed, Type_ImportedSymbolName), 1) << "a symbol with a list keeps its records";
  for (Tower* t : {group, both, listed}) ReleaseTower(&t);
}

// There is no netlist to begin with: the step makes the group and puts in one imported symbol for
// each instance that has a designator, so the instance without one adds nothing. The option record
// itself is removed.
TEST_F(PcbUpgrade, AnOldNetOptionGivesEveryDesignatorAnImportedSymbol) {
  Tower* pcb = Pcb(24);
  AddRecord(pcb, kTypeOldNetOption, Words({1}));
  AddInstance(pcb, "U1");
  AddInstance(pcb, nullptr);
  AddInstance(pcb, "U2");
  ConvertPl2ProjectTree(pcb);
  EXPECT_EQ(Count(pcb, kTypeOldNetOption), 0);
  OwnedTower group = ChildTower(pcb, Type_NetHierGroup);
  ASSERT_NE(group, nullptr);
  std::vector<std::string> designators;
  for (int i = 0; i < Count(group.get(), Type_ImportedSymbol); ++i) {
    OwnedTower symbol = ChildTower(group.get(), Type_ImportedSymbol, i);
    designators.push_back(TextOf(Child(symbol.get(), Type_ImportedDesignator)));
  }
  std::sort(designators.begin(), designators.end());
  EXPECT_EQ(designators, (std::vector<std::string>{"U1", "U2"}));
}

// The size index is at 4 and the via flag in byte 49; byte 72 starts as 0xFF so that its clearing
// can be seen.
std::vector<std::uint8_t> Hole(bool via, std::uint32_t sizeIndex) {
  std::vector<std::uint8_t> hole = Zeros(604);
  std::memcpy(hole.data() + 4, &sizeIndex, 4);
  hole[49] = via ? kHoleIsVia : 0;
  hole[72] = 0xFF;
  return hole;
}

TEST_F(PcbUpgrade, HolesViasAndTheSavedLayerTableTakeTheLaterLayout) {
  Tower* pcb = Pcb(6);
  Tower* group = Add(pcb, Type_DontReloadGroup);
  Tower* state = Add(group, Type_SavedState);
  AddRecord(state, SavedLayers, Zeros(sizeof(LayerTable)));
  AddRecord(state, SavedPcbWords, Words({0, 9}));
  std::unique_ptr<SizeTable> sizes = NewSizeTable();
  // Two entries make 1 the last valid index, so the board's via on 5 has to come down to 1.
  for (int i = 0; i < 2; ++i) (*sizes)[SizeKind_Vias].entries.push_back(SizeEntry{});
  StoreSizeTable(group, *sizes);
  AddRecord(pcb, Type_Hole, Hole(false, 5));
  AddRecord(pcb, Type_Hole, Hole(true, 5));  // newest: read first
  Tower* definition = Add(pcb, Type_SymbolDefinition);
  SetVersion(definition, 14);
  AddRecord(definition, Type_Hole, Hole(true, 7));
  ConvertPl2ProjectTree(pcb);
  EXPECT_EQ(Word(Child(pcb, Type_Hole, 0), 4), 1u) << "a via past the Vias list takes its last entry";
  EXPECT_EQ(Word(Child(pcb, Type_Hole, 1), 4), 5u) << "a plain hole keeps its size";
  EXPECT_EQ(Word(Child(definition, Type_Hole), 4), 7u) << "only the board's own vias are clamped";
  for (const Entity* hole : {Child(pcb, Type_Hole, 0), Child(pcb, Type_Hole, 1), Child(definition, Type_Hole)})
    EXPECT_EQ(Word(hole, 72), 0u);
  EXPECT_EQ(Word(Child(state, SavedPcbWords), 4), 1u);
  const Entity* layers = Child(state, SavedLayers);
  ASSERT_NE(layers, nullptr);
  LayerTable table;
  std::memcpy(&table, EntityPayload(layers), sizeof table);
  EXPECT_TRUE(table.layers[Layer_TopSolderResist].flags & kLayerPresent) << "a plain hole shows the resist layers";
  EXPECT_TRUE(table.layers[Layer_BottomSolderResist].flags & kLayerPresent);
  EXPECT_EQ(table.layers[Layer_TopGlueMask].kind, LayerKind_GlueMask);
  EXPECT_STREQ(table.layers[Layer_BottomGlueMask].name, "Bottom Glue Mask");
  struct Slot {
    std::uint8_t layer;
    const char* name;
  };
  for (const Slot& slot : {Slot{Layer_PlatedSlot, "Plated Slot"}, Slot{Layer_NonPlatedSlot, "Non Plated Slot"}}) {
    SCOPED_TRACE(slot.name);
    EXPECT_EQ(table.layers[slot.layer].kind, LayerKind_Slot);
    EXPECT_EQ(table.layers[slot.layer].flags, 3u);
    EXPECT_STREQ(table.layers[slot.layer].name, slot.name);
    EXPECT_EQ(table.layers[slot.layer].nextLayer, slot.layer) << "a slot layer's ring is itself";
  }
  for (Tower* t : {group, state, definition}) ReleaseTower(&t);
}

TEST_F(PcbUpgrade, AnOldBoardUpgradedTwiceChangesNothingTheSecondTime) {
  Tower* pcb = Pcb(0);
  Tower* group = Add(pcb, Type_NetHierGroup);
  AddNet(group, 5);
  AddNet(group, 2);
  AddImported(group, "R1");
  ReleaseTower(&group);
  AddPlane(pcb, 5);
  AddInstance(pcb, "R1");
  // Makes a repeated step visible: the first run takes 6 to 3, and a second pass through the same
  // step would take it on to 1.
  AddRecord(pcb, 1010, Words({6}));
  ConvertPl2ProjectTree(pcb);
  const std::string once = Dump(pcb);
  // The first run showed the old-file message; clearing it lets the last check speak for the
  // second run alone.
  Boxes().clear();
  ConvertPl2ProjectTree(pcb);
  EXPECT_EQ(Dump(pcb), once);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace upgradetest
