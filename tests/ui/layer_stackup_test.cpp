// The layer stack-up of a board: the default for each copper count, its
// validity, the thickness between copper layers, and the records it is
// stored as, sound or damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "objects/layer_sets.h"
#include "objects/new_documents.h"
#include "objects/type_codes.h"
#include "pcb/pcb_command_seams.h"
#include "store/node_pool.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"
#include "ui/layer_stackup.h"

namespace {

// Stack-ups arrive as raw pointers that the caller owns and must hand to std::free, so the
// unique_ptr needs this deleter in place of the usual delete.
struct Free {
  void operator()(LayerStackup* s) const { std::free(s); }
};
using Stackup = std::unique_ptr<LayerStackup, Free>;

// The digit of a core tells which faces carry copper: 0 none, 1 the top, 2 the bottom, 3 both (1 +
// 2). Cores with one digit bit fewer give one copper layer fewer.
constexpr std::uint32_t C0 = Stackup_Core, C1 = Stackup_CoreTopCopper, C2 = Stackup_CoreBottomCopper,
                        C3 = Stackup_CoreBothCopper, F = Stackup_Foil, P = Stackup_Prepreg;
// Thickness results are in units of which 1,440,000 make a millimetre: a core of 1.06 mm comes out
// as 1,526,400.
constexpr double kMillimetre = 1'440'000.0;

// A null stack-up gives the same empty list as one without entries, so a test that must tell the
// two apart has to check the pointer itself.
std::vector<std::uint32_t> Types(const LayerStackup* s) {
  std::vector<std::uint32_t> types;
  for (std::uint32_t i = 0; s && i < s->count; ++i) types.push_back(s->entries[i].type);
  return types;
}

// Entries of the types given, each with the default lengths of its kind.
Stackup Make(const std::vector<std::uint32_t>& types) {
  std::vector<StackupEntry> entries;
  for (std::uint32_t type : types) {
    // The entry starts as a bare core without copper and with a null name; the lines below change
    // just what its type needs.
    StackupEntry e{type, kStackupCoreHeight, kStackupNoLength, kStackupNoLength, nullptr};
    // A foil's thickness lies in the material field, not in a copper field, so code that looks for
    // copper in the two copper lengths alone would miss it.
    if (type == F) e.material = kStackupCopperHeight;
    if (type == P) e.material = kStackupPrepregHeight;
    // C3 passes this test and the next one, and so ends up with both copper lengths.
    if (type == C1 || type == C3) e.topCopper = kStackupCopperHeight;
    if (type == C2 || type == C3) e.bottomCopper = kStackupCopperHeight;
    entries.push_back(e);
  }
  // The vector dies when this function returns, so the stack-up has to hold its own entries. An
  // empty type list passes a count of 0.
  return Stackup(NewLayerStackup(static_cast<std::uint32_t>(entries.size()), entries.data()));
}

// A core with copper on both faces brings two copper layers, so an odd count above 1 gets a foil
// and a prepreg on top: 5 is one foil plus two cores. A count of 1 gets the same single core as 2.
TEST(LayerStackup, TheDefaultForEachCopperCount) {
  struct Case {
    std::uint32_t copper;
    std::vector<std::uint32_t> types;
  };
  for (const Case& c : {Case{1, {C3}}, Case{2, {C3}}, Case{3, {F, P, C3}}, Case{4, {C3, P, C3}},
                        Case{5, {F, P, C3, P, C3}}, Case{6, {C3, P, C3, P, C3}}}) {
    Stackup s(BuildDefaultLayerStackup(nullptr, c.copper));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Types(s.get()), c.types) << c.copper;
    EXPECT_TRUE(IsLayerStackupValid(s.get())) << c.copper;
    // The lengths are compared exactly, without a tolerance, so the defaults must be stored as
    // these very millimetre values and not converted from another unit. The unit is checked on
    // absent copper too.
    for (std::uint32_t i = 0; i < s->count; ++i) {
      const StackupEntry& e = s->entries[i];
      EXPECT_STREQ(e.name, "") << c.copper;
      for (const pl3::LengthValue* l : {&e.material, &e.topCopper, &e.bottomCopper})
        EXPECT_EQ(l->unit, pl3::Unit_Millimetre) << c.copper;
      const double material = e.type == F ? 0.035 : e.type == P ? 0.1 : 1.06;
      EXPECT_EQ(e.material.value, material) << c.copper << " entry " << i;
      EXPECT_EQ(e.topCopper.value, e.type == C3 ? 0.035 : 0.0) << c.copper << " entry " << i;
      EXPECT_EQ(e.bottomCopper.value, e.type == C3 ? 0.035 : 0.0) << c.copper << " entry " << i;
    }
  }
}

TEST(LayerStackup, CopperMustLieAtTheTopAndTheBottomAndCoresMayNotTouch) {
  struct Case {
    std::vector<std::uint32_t> types;
    bool valid;
  };
  // {C1, C2} has copper on both outer faces and fails because two cores touch; the six-entry case
  // hides such a pair, C3 next to C0, in the middle. {C3, P} fails because a prepreg ends the
  // stack. A foil alone passes, being the top and the bottom at once, and a bare core is fine
  // inside.
  for (const Case& c : {Case{{}, false},
                        Case{{P, C3}, false},
                        Case{{C0, P, C3}, false},
                        Case{{C2, P, C3}, false},
                        Case{{C3, P, C0}, false},
                        Case{{C3, P, C1}, false},
                        Case{{C3, P}, false},
                        Case{{C3, C3}, false},
                        Case{{C1, C2}, false},
                        Case{{F, P, C3, C0, P, C2}, false},
                        Case{{C3}, true},
                        Case{{F}, true},
                        Case{{C1, P, C2}, true},
                        Case{{F, P, C0, P, F}, true},
                        Case{{C3, P, C3, P, C2}, true}}) {
    // The cases have no names, so a failure prints the type list as numbers.
    EXPECT_EQ(IsLayerStackupValid(Make(c.types).get()), c.valid) << ::testing::PrintToString(c.types);
  }
  // Null is refused just like an empty stack-up, so a caller may ask without checking first.
  EXPECT_FALSE(IsLayerStackupValid(nullptr));
}

// Four layers: 1.06 + 0.035 + 0.1 + 0.035 + 1.06 = 2.29 mm from top to
// bottom, and the core alone from layer 1 to layer 2. A core's bottom copper
// counts only with its material: from layer 3 to the bottom of four layers
// the first core's bottom copper, below layer 2, stays out.
TEST(LayerStackup, ThicknessBetweenCopperLayers) {
  struct Case {
    std::vector<std::uint32_t> types;
    // The two layers between which to measure; 32 is the bottom and stands for the layer numbered
    // by the copper count.
    std::uint32_t copper, a, b;
    double millimetres;
  };
  // The copper of the two end layers stays out and the copper between them counts. In the
  // six-layer case that is three cores, two prepregs and four inner copper faces: 3.18 + 0.2 +
  // 0.14 = 3.52 mm. The order of the two layers makes no difference, and a layer measured against
  // itself gives 0. {C2} has a single copper layer, so nothing lies between layers 2 and 3.
  for (const Case& c : {Case{{C3, P, C3}, 4, 1, 32, 2.29},
                        Case{{C3, P, C3}, 4, 32, 1, 2.29},
                        Case{{C3, P, C3}, 4, 1, 2, 1.06},
                        Case{{C3, P, C3}, 4, 2, 3, 0.1},
                        Case{{C3, P, C3}, 4, 3, 32, 1.06},
                        Case{{C3, P, C3}, 4, 1, 1, 0.0},
                        Case{{F, P, C3}, 3, 1, 32, 0.1 + 0.035 + 1.06},
                        Case{{F, P, C2}, 3, 1, 32, 0.1 + 1.06 + 0.035},
                        Case{{C2}, 3, 2, 3, 0.0},
                        Case{{C1, P, C2}, 2, 1, 32, 0.1 + 1.06},
                        Case{{C3, P, C3, P, C3}, 6, 1, 32, 3 * 1.06 + 2 * 0.1 + 4 * 0.035},
                        Case{{}, 4, 1, 32, 0.0}}) {
    Stackup s(Make(c.types));
    // The sums are floating point, so they may differ by one unit, which is less than a millionth
    // of a millimetre.
    EXPECT_NEAR(StackupThicknessFor(s.get(), c.a, c.b, c.copper), c.millimetres * kMillimetre, 1.0)
        << ::testing::PrintToString(c.types) << " " << c.a << "-" << c.b;
  }
  EXPECT_EQ(StackupThicknessFor(nullptr, 1, 32, 4), 0.0);
}

// Layer 32 stands for the active window's last copper layer, and the trace
// length's measure is the same thickness.
TEST(LayerStackup, TheBottomLayerIsTheActiveWindowsLastCopperLayer) {
  CurrentWindowData window(kEditorPcb);
  BuildDefaultLayerTable(window.layerTable, kEditorPcb);
  // With four copper layers set here, layer 32 means layer 4 in the calls below, which take no
  // copper count of their own.
  ApplyCopperLayerCount(window.layerTable, 4);
  // The global is about to point at a local window, so the old value has to come back before this
  // function returns. The checks in between are EXPECTs, which carry on after a failure; an ASSERT
  // would leave early and skip the restore.
  CurrentWindowData* before = ActiveWindowData;
  ActiveWindowData = &window;
  Stackup s(BuildDefaultLayerStackup(nullptr, 4));
  // 2.29 mm times 1,440,000 is 3,297,600; the next line measures the first core alone, 1.06 mm.
  EXPECT_NEAR(GetStackupThickness(s.get(), 1, 32), 3'297'600.0, 1.0);
  EXPECT_NEAR(GetStackupThickness(s.get(), 1, 2), 1'526'400.0, 1.0);
  EXPECT_NEAR(LayerSeparation(s.get(), 32, 1), 3'297'600.0, 1.0);
  EXPECT_EQ(LayerSeparation(nullptr, 1, 32), 0.0);
  ActiveWindowData = before;
}

// A unit index outside the table is millimetres, in the thickness as
// anywhere else.
TEST(LayerStackup, AnUnknownUnitIsMillimetres) {
  Stackup s(Make({C3}));
  // The unit is spoilt in memory, past any check made on reading a record, so the thickness
  // calculation itself has to cope with it.
  s->entries[0].material.unit = 77;
  EXPECT_NEAR(StackupThicknessFor(s.get(), 1, 2, 2), 1.06 * kMillimetre, 1.0);
  // Index 4 is already outside the table and becomes millimetres, while a known unit passes
  // through unchanged.
  EXPECT_EQ(SoundLength({2.0, 4}).unit, pl3::Unit_Millimetre);
  EXPECT_EQ(SoundLength({2.0, pl3::Unit_Inch}).unit, pl3::Unit_Inch);
}

// Gives each test a fresh store with one top-level board entity, under which the stack-up records
// are written and read.
class StoredStackup : public ::testing::Test {
 protected:
  void SetUp() override {
    InitTowerStore();
    design = towertest::NewTopLevelEntity(Type_PCB);
  }
  void TearDown() override {
    // A test may have left this pointing at a window on its own stack, which is gone by now, so it
    // is cleared before the design is deleted.
    ActiveWindowData = nullptr;
    DeleteEntity(design);
    ReleaseTower(&design);
  }
  // Counts the stack-up roots below the design, not their entries, so 2 would mean that a store
  // added a root instead of replacing the old one. A design without children of this type counts
  // as 0.
  int StackupRecords() const {
    Tower* roots = GetChildTower(design, Type_LayerStackup);
    int count = 0;
    while (roots && FindNextEntity(roots)) ++count;
    ReleaseTower(&roots);
    return count;
  }
  Tower* design = nullptr;
};

// What is stored reads back entry by entry, names and lengths included; a
// second store replaces the first.
TEST_F(StoredStackup, StoreAndReadBack) {
  // Given a design, the builder also stores what it builds. The returned copy is not needed here
  // and is freed at once; the stored six-layer default is what the next store has to replace.
  std::free(BuildDefaultLayerStackup(design, 6));
  // Each material has a different unit, so a reader that converted lengths or assumed millimetres
  // would be noticed.
  StackupEntry entries[3] = {
      {C1, {1.5, pl3::Unit_Millimetre}, {2.0, pl3::Unit_Thou}, {0.0, pl3::Unit_Millimetre}, "FR4"},
      {P, {0.25, pl3::Unit_Centimetre}, {}, {}, ""},
      {F, {0.035, pl3::Unit_Inch}, {}, {}, "outer foil"},
  };
  Stackup mine(NewLayerStackup(3, entries));
  StoreLayerStackup(design, mine.get());
  Stackup read(GetLayerStackup(design));
  EXPECT_TRUE(LayerStackupsEqual(read.get(), mine.get()));
  // These checks do not lean on LayerStackupsEqual, which could pass wrongly if it overlooked a
  // name or a unit.
  ASSERT_EQ(read->count, 3u);
  EXPECT_STREQ(read->entries[2].name, "outer foil");
  EXPECT_EQ(read->entries[0].topCopper.unit, pl3::Unit_Thou);
  EXPECT_EQ(StackupRecords(), 1);
  // Storing nothing keeps what is there.
  StoreLayerStackup(design, nullptr);
  // Read afresh after the null store, to show that null neither deletes nor empties the record.
  Stackup kept(GetLayerStackup(design));
  EXPECT_TRUE(LayerStackupsEqual(kept.get(), mine.get()));
}

// Asking for the stack-up of a design without one stores the default for the
// active window's copper layers, so a second question reads it back.
TEST_F(StoredStackup, ADesignWithoutOneGetsTheDefaultStored) {
  // The window is tied to the design and has four copper layers, which decides the default: core,
  // prepreg, core.
  CurrentWindowData window(kEditorPcb, design);
  BuildDefaultLayerTable(window.layerTable, kEditorPcb);
  ApplyCopperLayerCount(window.layerTable, 4);
  ActiveWindowData = &window;
  EXPECT_EQ(StackupRecords(), 0);
  Stackup first(GetLayerStackup(design));
  EXPECT_EQ(Types(first.get()), (std::vector<std::uint32_t>{C3, P, C3}));
  EXPECT_EQ(StackupRecords(), 1);
  // With six layers a newly built default would have five entries instead of three, so equality
  // below shows that the stored one was read.
  ApplyCopperLayerCount(window.layerTable, 6);
  Stackup second(GetLayerStackup(design));
  EXPECT_TRUE(LayerStackupsEqual(first.get(), second.get()));
}

// ---- Damaged records ------------------------------------------------------------------------

// One entry record written field by field; a field left null is not written.
struct RawEntry {
  // Index and type are pointers because 0 is a real index and could not also mean that the record
  // is absent.
  const std::uint32_t* index;
  const std::uint32_t* type;
  std::vector<std::uint8_t> material;  // empty: not written
  std::vector<std::uint8_t> name;      // empty: not written
  bool topCopper = true;
  bool emptyMaterial = false;  // a material record with no payload at all
};

// Packs a length as its stored record without checking it, so that negative values, NaN and
// unknown units can reach the reader.
std::vector<std::uint8_t> LengthBytes(double value, std::uint32_t unit) {
  const StoredLength l{value, unit, 0};
  std::vector<std::uint8_t> bytes(sizeof l);
  std::memcpy(bytes.data(), &l, sizeof l);
  return bytes;
}

// Releasing the handle does not remove the entity; it stays below its parent. Note that
// InsertEntity takes the size before the type code.
void InsertBytes(const Tower* parent, std::uint16_t code, const void* data, std::size_t size) {
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(size), code, data);
  ReleaseTower(&t);
}

// Writes the records directly instead of through StoreLayerStackup, so that the count, the indices
// and the fields may contradict one another. No bottom copper is written, so a reader has to
// supply that length itself.
void WriteRaw(const Tower* design, std::uint32_t count, const std::vector<RawEntry>& raw) {
  Tower* root = InsertEmptyEntity(design, Type_LayerStackup);
  InsertBytes(root, Type_StackupCount, &count, sizeof count);
  for (const RawEntry& r : raw) {
    Tower* entry = InsertEmptyEntity(root, Type_StackupEntry);
    if (r.index) InsertBytes(entry, Type_StackupIndex, r.index, sizeof *r.index);
    if (r.type) InsertBytes(entry, Type_StackupType, r.type, sizeof *r.type);
    if (!r.material.empty() || r.emptyMaterial)
      InsertBytes(entry, Type_StackupMaterial, r.material.data(), r.material.size());
    if (r.topCopper) {
      const std::vector<std::uint8_t> top = LengthBytes(0.5, pl3::Unit_Millimetre);
      InsertBytes(entry, Type_StackupTopCopper, top.data(), top.size());
    }
    if (!r.name.empty()) InsertBytes(entry, Type_StackupName, r.name.data(), r.name.size());
    ReleaseTower(&entry);
  }
  ReleaseTower(&root);
}

// Without the NUL the payload ends at the last letter, and the reader has to find the end from the
// record's size.
std::vector<std::uint8_t> Text(const char* s, bool withNul = true) {
  std::vector<std::uint8_t> bytes(s, s + std::strlen(s));
  if (withNul) bytes.push_back(0);
  return bytes;
}

// The entry records decide, not the stored count: a count of 5 with two records gives two entries,
// and a count of 1 with three gives three. Entries are put in the order of their indices, and one
// without a usable index or type is dropped and the gap closed: with index 0 of unknown type, the
// foil at index 1 becomes entry 0.
TEST_F(StoredStackup, DamagedRecordsReadWhatIsSound) {
  static const std::uint32_t i0 = 0, i1 = 1, i2 = 2, i7 = 7, tC = C3, tP = P, tF = F, tBad = 9;
  const auto mm = [](double v) { return LengthBytes(v, pl3::Unit_Millimetre); };
  struct Case {
    const char* what;
    std::uint32_t count;
    std::vector<RawEntry> raw;
    std::vector<std::uint32_t> types;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"count larger than the records", 5, {{&i0, &tC, mm(1), Text("a")}, {&i1, &tP, mm(1), Text("b")}}, {C3, P}, {"a", "b"}},
      {"count smaller than the records",
       1,
       {{&i1, &tP, mm(1), Text("b")}, {&i0, &tC, mm(1), Text("a")}, {&i2, &tF, mm(1), Text("c")}},
       {C3, P, F},
       {"a", "b", "c"}},
      {"index out of range", 2, {{&i0, &tC, mm(1), Text("a")}, {&i7, &tP, mm(1), Text("b")}}, {C3}, {"a"}},
      {"index repeated", 2, {{&i0, &tC, mm(1), Text("a")}, {&i0, &tF, mm(1), Text("b")}}, {}, {}},
      {"no index", 2, {{nullptr, &tC, mm(1), Text("a")}, {&i0, &tF, mm(1), Text("b")}}, {F}, {"b"}},
      {"unknown type", 2, {{&i0, &tBad, mm(1), Text("a")}, {&i1, &tF, mm(1), Text("b")}}, {F}, {"b"}},
      {"no type", 1, {{&i0, nullptr, mm(1), Text("a")}}, {}, {}},
      {"name without NUL", 1, {{&i0, &tC, mm(1), Text("abc", false)}}, {C3}, {"abc"}},
      {"no name", 1, {{&i0, &tC, mm(1), {}}}, {C3}, {""}},
      {"no records", 0, {}, {}, {}},
  };
  for (const Case& c : cases) {
    // The design outlives the loop's rounds, so the previous case's root has to go first or the
    // reader might find that one.
    DeleteChildEntities(design, Type_LayerStackup);
    WriteRaw(design, c.count, c.raw);
    Stackup s(GetLayerStackup(design));
    // Types would turn null into an empty list and let the cases that expect no entries pass.
    ASSERT_NE(s, nullptr) << c.what;
    if (std::string(c.what) == "index repeated") {
      // Of the two entries claiming index 0 the first one met is kept.
      ASSERT_EQ(s->count, 1u) << c.what;
      // Which record is met first depends on the order the store keeps, not on the order of
      // writing, so the expected name is looked up in the store. Each tower has to be moved to its
      // first entity before the children of that entity can be asked for.
      Tower* root = GetChildTower(design, Type_LayerStackup);
      FindNextEntity(root);
      Tower* entries = GetChildTower(root, Type_StackupEntry);
      FindNextEntity(entries);
      Tower* name = GetChildTower(entries, Type_StackupName);
      const Entity* first = FindNextEntity(name);
      ASSERT_NE(first, nullptr);
      EXPECT_STREQ(s->entries[0].name, reinterpret_cast<const char*>(EntityPayload(first)));
      ReleaseTower(&name);
      ReleaseTower(&entries);
      ReleaseTower(&root);
      // The lists of this case are empty placeholders and must not reach the comparisons below.
      continue;
    }
    EXPECT_EQ(Types(s.get()), c.types) << c.what;
    std::vector<std::string> names;
    // Building a std::string from null is undefined, so an entry without a name record has to read
    // as an empty string.
    for (std::uint32_t i = 0; i < s->count; ++i) names.emplace_back(s->entries[i].name);
    EXPECT_EQ(names, c.names) << c.what;
    // The damaged stack-up stays as it was: reading it stored no default.
    EXPECT_EQ(StackupRecords(), 1) << c.what;
  }
}

// A length record shorter than a length (the store keeps payloads in steps of
// 16 bytes, so an empty one), missing, negative or not a number reads as
// 0.0 mm; an unknown unit as millimetres.
TEST_F(StoredStackup, DamagedLengthsReadAsMillimetres) {
  static const std::uint32_t i0 = 0, tC = C3;
  struct Case {
    std::vector<std::uint8_t> material;
    bool topCopper;
    pl3::LengthValue material_, top;
    bool emptyMaterial = false;
  };
  // A bad value loses its unit too: -2 inches reads as 0.0 mm. A bad unit leaves the value alone:
  // 2.0 with unit 12 reads as 2.0 mm. The two cases with empty bytes differ in the last flag: one
  // writes a material record without payload, the other writes none.
  for (const Case& c : {Case{LengthBytes(3.0, pl3::Unit_Inch), true, {3.0, pl3::Unit_Inch}, {0.5, pl3::Unit_Millimetre}},
                        Case{{}, true, {0.0, pl3::Unit_Millimetre}, {0.5, pl3::Unit_Millimetre}, true},
                        Case{LengthBytes(-2.0, pl3::Unit_Inch), true, {0.0, pl3::Unit_Millimetre}, {0.5, pl3::Unit_Millimetre}},
                        Case{LengthBytes(std::nan(""), pl3::Unit_Inch), true, {0.0, pl3::Unit_Millimetre}, {0.5, pl3::Unit_Millimetre}},
                        Case{{}, false, {0.0, pl3::Unit_Millimetre}, {0.0, pl3::Unit_Millimetre}},
                        Case{LengthBytes(2.0, 12), true, {2.0, pl3::Unit_Millimetre}, {0.5, pl3::Unit_Millimetre}}}) {
    DeleteChildEntities(design, Type_LayerStackup);
    WriteRaw(design, 1, {{&i0, &tC, c.material, Text("x"), c.topCopper, c.emptyMaterial}});
    Stackup s(GetLayerStackup(design));
    ASSERT_EQ(s->count, 1u);
    const StackupEntry& e = s->entries[0];
    EXPECT_EQ(e.material.value, c.material_.value);
    EXPECT_EQ(e.material.unit, c.material_.unit);
    // The top copper is judged by itself: damage to the material must not change its 0.5 mm.
    EXPECT_EQ(e.topCopper.value, c.top.value);
    EXPECT_EQ(e.topCopper.unit, c.top.unit);
    // WriteRaw leaves this record out, so each round also covers a missing length.
    EXPECT_EQ(e.bottomCopper.value, 0.0);
    EXPECT_EQ(e.bottomCopper.unit, pl3::Unit_Millimetre);
  }
}

}  // namespace
