// The exchange of a placed symbol's definition: where the symbol and its
// texts stand afterwards, which instances and netlist mappings change with
// the answer to the question, the refusals, the pads and their nets; and the
// commands that lead to it (Update Definition, a dropped symbol).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "app/core_utilities.h"
#include "app/frame_operation_seams.h"
#include "draw/display_list.h"
#include "edit/placing_seams.h"
#include "edit/selection.h"
#include "edit/window_data.h"
#include "geometry/transform.h"
#include "objects/designators.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/symbol_instances.h"
#include "objects/type_codes.h"
#include "pcb/pcb_window_seams.h"
#include "pcb/ratsnest.h"
#include "pcb/symbol_definitions.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/document_filing.h"
#include "store/item_stream.h"
#include "store/netfs_writer.h"
#include "edit/symbol_by_name_seams.h"
#include "store/tower.h"
#include "tests/pcb/board_design_test.h"
#include "tests/pcb/netlist_records.h"
#include "tests/pcb/symbol_exchange_fakes.h"
#include "tests/store/filing_fixture.h"
#include "tests/support/test_windows.h"

namespace pl3 {
// Both operators sit in pl3, the namespace of Point, so that gtest finds them by argument lookup
// when it compares and prints points, also inside a std::vector<pl3::Point>.
bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
std::ostream& operator<<(std::ostream& os, const Point& p) { return os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace pl3

namespace {

using namespace netlisttest;

constexpr std::int32_t kOne = pl3::kFixedOne;
// The step from the old origin to the new one is (-300000 - 100000, 700000 - 50000) = (-400000,
// 650000). It differs in sign and size on the two axes, so a swapped axis or a wrong sign shows up
// in the position checks.
constexpr pl3::Point kOldOrigin{100000, 50000};
constexpr pl3::Point kNewOrigin{-300000, 700000};

// Takes the pointer by value, so the caller's variable still holds the old address afterwards and
// must not be used again. It suits results that are needed for one statement only.
void Drop(Tower* t) { ReleaseTower(&t); }
NodeRef EntityRef(const Tower* t) { return NodeRefOf(TowerEntity(t)); }

// Stores the raw bytes of the payload. An array binds by reference and keeps its type, so the
// std::int32_t[3] of an origin is stored as 12 bytes, not as the size of a pointer.
template <typename T>
void Put(const Tower* parent, std::uint16_t code, const T& payload) {
  Drop(InsertEntity(parent, sizeof payload, code, &payload));
}
// The stored length is strlen + 1, so the terminator is part of the record and readers may treat
// the payload as a C string.
void PutText(const Tower* parent, std::uint16_t code, const char* text) {
  Drop(InsertEntity(parent, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text));
}

// Only the turn or mirroring varies between tests; each placement has the same shift of (50000000,
// 60000000), far from the symbol's own coordinates, so that board and symbol positions cannot be
// mistaken for each other.
pl3::Transform Placement(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  return {a, b, c, d, 50000000, 60000000};
}

// A displayed copy (234 or 309) at (x, y) in the symbol's frame, with its box.
void AddCopy(const Tower* group, std::uint16_t code, pl3::Point at) {
  Tower* copy = InsertEmptyEntity(group, code);
  pl3::Transform t = pl3::kIdentityTransform;
  t.tx = at.x;
  t.ty = at.y;
  Put(copy, Type_Transform, t);
  // The box reaches 10 to each side and 20 up and down from the copy's own point: a copy at (1000,
  // 2000) gets 990..1010 by 1980..2020. Copies at different points therefore have different boxes.
  Put(copy, Type_BoundingBox, pl3::Box{at.x - 10, at.y - 20, at.x + 10, at.y + 20});
  Drop(copy);
}

// The fixture builds definitions, placed symbols, nets and netlist components in the base class's
// design, and has static readers that turn the stored records into plain values. A test takes
// these values before the exchange and compares them with the ones read afterwards.
class SymbolExchange : public pcbtest::BoardDesignTest {
 protected:
  void SetUp() override {
    BoardDesignTest::SetUp();
    // The console's lines are kept under the design itself, and the pane is hooked to the block,
    // so whatever the exchange logs can be read back by LogLines.
    pane.lines = InsertEmptyEntity(design, Type_ConsoleLines);
    block->Console = &pane;
  }
  void TearDown() override {
    // An exchange run through a command leaves a display list behind. It is freed and its pointer
    // cleared, and the tower of console lines is given back, before the base class takes down the
    // block and design they belong to.
    FreeDisplayList(static_cast<DisplayList*>(block->Display));
    block->Display = nullptr;
    ReleaseTower(&pane.lines);
    BoardDesignTest::TearDown();
  }

  // A definition of the named pads with its Origin, item path (20037) and
  // library name when given.
  Tower* Definition(std::initializer_list<const char*> pads, pl3::Point origin, const char* item = nullptr,
                    const char* library = nullptr) {
    Tower* d = Keep(AddDefinition(design, pads));
    const std::int32_t record[3] = {origin.x, origin.y, 0};
    Put(d, Type_Origin, record);
    if (item) PutText(d, 20037, item);
    if (library) PutText(d, Type_LibraryName, library);
    return d;
  }
  // A placed symbol with a designator shown twice and a "VALUE" attribute
  // shown once, at the placement.
  Tower* Place(const Tower* definition, const char* designator, const pl3::Transform& placed = Placement(kOne, 0, 0, kOne)) {
    // PlaceInstance has already made the transform record and the designator group. The transform
    // is overwritten in place, so the instance still has exactly one, and the copies are added to
    // the existing group.
    Tower* instance = Keep(PlaceInstance(design, definition, designator));
    std::memcpy(ChildPayloadOfAtLeast(instance, Type_Transform, sizeof placed), &placed, sizeof placed);
    Tower* group = NewestChildTower(instance, Type_Designator);
    // The three texts stand at different points off both axes, so a missed copy, a swapped axis or
    // a wrong turn changes the result of TextsOnBoard, which returns three points for such a
    // symbol.
    AddCopy(group, Type_DesignatorData, {1000, 2000});
    AddCopy(group, Type_DesignatorData, {-500, 4000});
    Drop(group);
    Tower* attribute = InsertEmptyEntity(instance, kTypeAttributeGroup);
    PutText(attribute, kTypeAttributeName, "VALUE");
    PutText(attribute, kTypeAttributeValue, "10k");
    AddCopy(attribute, kTypeAttributeLocatorGroup, {3000, -7000});
    Drop(attribute);
    return instance;
  }
  // A net with a node for each (designator, pin).
  void Net(const char* name, std::uint32_t id, std::vector<std::pair<const char*, const char*>> pins) {
    Tower* net = AddNet(design, name, id);
    std::uint32_t node = 0;
    // Node numbers start at 1 and follow the order of the list: {{"R1", "1"}, {"R2", "1"}, {"R3",
    // "1"}} gives R1 node 1, R2 node 2 and R3 node 3. The expected PadNets values rely on this.
    for (const auto& [designator, pin] : pins) Drop(AddSubNet(net, ++node, designator, pin));
    Drop(net);
  }
  Tower* Component(const char* designator, std::initializer_list<const char*> pins, const Tower* mapped) {
    Tower* symbol = Keep(AddImportedSymbol(design, designator, pins, 0));
    if (mapped) {
      // The payload is the 4-byte entity reference of the mapped definition. The temporary vector
      // lives until the end of the full statement, so its data is still valid during the call.
      // With a null mapped definition no mapping is made, and MappingOf answers "-".
      Tower* mapping = InsertEntity(symbol, 4, kTypeDefinitionMapping, std::vector<std::uint32_t>{EntityRef(mapped)}.data());
      PutText(mapping, Type_FileName, "Old");
      PutText(mapping, Type_LibraryName, "Old library");
      Drop(mapping);
    }
    return symbol;
  }

  static std::uint32_t DefinitionOf(const Tower* instance) {
    // The instance info starts with another 4-byte value; the reference of the definition follows
    // at byte 4. It compares directly with EntityRef of a definition.
    return ReadU32(ChildPayloadOfAtLeast(instance, Type_SymbolInstanceInfo, 8), 4);
  }
  // The mapping's reference, file name and library name, "-" when it has none.
  static std::string MappingOf(const Tower* component) {
    Tower* mapping = NewestChildTower(component, kTypeDefinitionMapping);
    if (!mapping) return "-";
    const char* file = GetNewestChildText(mapping, Type_FileName);
    const char* library = GetNewestChildText(mapping, Type_LibraryName);
    // Gives for instance "17 Old Old library" for a reference of 17, with "?" for a text that has
    // no record. The texts are copied into the string before the mapping's tower is released.
    std::string text = std::to_string(ReadU32(TowerPayload(mapping), 0)) + " " + (file ? file : "?") + " " +
                       (library ? library : "?");
    ReleaseTower(&mapping);
    return text;
  }
  static pl3::Transform PlacementOf(const Tower* instance) {
    pl3::Transform t;
    std::memcpy(&t, ChildPayloadOfAtLeast(instance, Type_Transform, sizeof t), sizeof t);
    return t;
  }
  // Where each displayed text of the instance stands on the board, and its
  // stored box in the symbol's frame.
  static std::vector<pl3::Point> TextsOnBoard(const Tower* instance) {
    const pl3::Transform placed = PlacementOf(instance);
    std::vector<pl3::Point> points;
    // Walks each group of one code and each copy inside it. The transform holds a, b, c, d in its
    // first 16 bytes, so the copy's position in the symbol's frame is read at bytes 16 and 20 and
    // then taken through the instance's placement.
    const auto collect = [&](std::uint16_t groupCode, std::uint16_t copyCode) {
      Tower* groups = GetChildTower(instance, groupCode);
      // FindNextEntity is called before the first read as well as between records, so the loop
      // body runs once per group and not at all when there is none.
      while (groups && FindNextEntity(groups)) {
        Tower* copies = GetChildTower(groups, copyCode);
        while (copies && FindNextEntity(copies)) {
          const std::uint8_t* t = ChildPayloadOfAtLeast(copies, Type_Transform, sizeof(pl3::Transform));
          std::int32_t x = ReadI32(t, 16), y = ReadI32(t, 20);
          pl3::TransformSignedPoint(&placed, x, y);
          points.push_back({x, y});
        }
        ReleaseTower(&copies);
      }
      ReleaseTower(&groups);
    };
    collect(Type_Designator, Type_DesignatorData);
    collect(kTypeAttributeGroup, kTypeAttributeLocatorGroup);
    return points;
  }
  static std::vector<pl3::Box> TextBoxes(const Tower* instance) {
    std::vector<pl3::Box> boxes;
    // Visits designators first and attributes second, as TextsOnBoard does, so lists taken before
    // and after an exchange can be compared index by index. The cast gives both elements of the
    // braced list the same type, which the loop needs to deduce it.
    for (std::uint16_t groupCode : {std::uint16_t{Type_Designator}, kTypeAttributeGroup}) {
      Tower* groups = GetChildTower(instance, groupCode);
      while (groups && FindNextEntity(groups)) {
        Tower* copies = GetChildTower(groups, groupCode == Type_Designator ? std::uint16_t{Type_DesignatorData}
                                                                            : kTypeAttributeLocatorGroup);
        while (copies && FindNextEntity(copies)) {
          pl3::Box b;
          std::memcpy(&b, ChildPayloadOfAtLeast(copies, Type_BoundingBox, sizeof b), sizeof b);
          boxes.push_back(b);
        }
        ReleaseTower(&copies);
      }
      ReleaseTower(&groups);
    }
    return boxes;
  }
  static pl3::Point OriginOnBoard(const Tower* instance) {
    pl3::Point p{0, 0};
    // A failed lookup is reported here. Without this check two failures would both leave (0, 0)
    // and the comparison of the origins would pass.
    EXPECT_TRUE(GetSymbolInstanceOrigin(instance, &p.x, &p.y));
    return p;
  }
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    Tower* all = GetChildTower(pane.lines, Type_ConsoleLine);
    while (all && FindNextEntity(all)) {
      const std::uint8_t* kind = ChildPayloadOfAtLeast(all, Type_ConsoleLineKind, 4);
      const std::uint8_t* flags = ChildPayloadOfAtLeast(all, Type_ConsoleLineFlags, 4);
      const char* text = GetNewestChildText(all, Type_ConsoleLineText);
      // One string per line in the form "kind/flags text", such as "6/1 Symbol Definitions were
      // not compatible". A missing kind or flags record counts as 0 and a missing text as empty.
      lines.push_back(std::to_string(kind ? ReadU32(kind, 0) : 0) + "/" + std::to_string(flags ? ReadU32(flags, 0) : 0) +
                      " " + (text ? text : ""));
    }
    ReleaseTower(&all);
    return lines;
  }
  std::vector<std::string> Questions() {
    std::vector<std::string> asked;
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      if (r.kind == pl3::ResponderKind::MessageBox) asked.push_back(r.caption + ": " + r.text);
    return asked;
  }

  ConsolePane pane{};
};

// ---- Where things stand -------------------------------------------------------------------

TEST_F(SymbolExchange, AMovedOriginKeepsTheSymbolAndItsTextsWhereTheyStoodWhateverThePlacement) {
  const struct {
    const char* what;
    pl3::Transform placed;
  } cases[] = {
      {"unturned", Placement(kOne, 0, 0, kOne)},
      {"a quarter turn", Placement(0, kOne, -kOne, 0)},
      {"three quarters", Placement(0, -kOne, kOne, 0)},
      {"a half turn", Placement(-kOne, 0, 0, -kOne)},
      {"mirrored", Placement(-kOne, 0, 0, kOne)},
  };
  // Each pass makes its own pair of definitions with a single instance, so the instances of
  // earlier passes do not count as users of this one and no question has to be answered.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tower* before = Definition({"1", "2"}, kOldOrigin);
    Tower* after = Definition({"1", "2"}, kNewOrigin);
    Tower* instance = Place(before, "R1", c.placed);
    // Read before the exchange, which rewrites these records in place. In the unturned case the
    // shift has to become (50400000, 59350000) and the copy at (1000, 2000) has to move to
    // (-399000, 652000); their sum is still (50001000, 60002000) on the board.
    const pl3::Point origin = OriginOnBoard(instance);
    const std::vector<pl3::Point> texts = TextsOnBoard(instance);
    std::vector<pl3::Box> boxes = TextBoxes(instance);

    ASSERT_EQ(ExchangeSymbolDefinition(design, before, after, instance), 1);
    EXPECT_EQ(DefinitionOf(instance), EntityRef(after));
    EXPECT_EQ(OriginOnBoard(instance), origin) << "the new origin stands where the old one stood";
    EXPECT_EQ(TextsOnBoard(instance), texts) << "every designator and attribute copy";
    // The boxes stay with their texts: moved in the symbol's frame by the
    // step between the origins.
    for (pl3::Box& b : boxes) {
      // The first designator box shows the step: xmin 990 becomes 990 - 400000 = -399010, and ymin
      // 1980 becomes 1980 + 650000 = 651980. The step is the same for each placement, because the
      // boxes are stored in the symbol's frame and not turned.
      b.xmin += kNewOrigin.x - kOldOrigin.x, b.xmax += kNewOrigin.x - kOldOrigin.x;
      b.ymin += kNewOrigin.y - kOldOrigin.y, b.ymax += kNewOrigin.y - kOldOrigin.y;
    }
    const std::vector<pl3::Box> moved = TextBoxes(instance);
    // Stops the test on a different count, since the loop below indexes both lists.
    ASSERT_EQ(moved.size(), boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(std::memcmp(&moved[i], &boxes[i], sizeof boxes[i]), 0);
    EXPECT_EQ(PlacementOf(instance).a, c.placed.a) << "the turn is kept";
  }
}

// ---- Which instances and mappings change ---------------------------------------------------

class ThreeInstances : public SymbolExchange {
 protected:
  // Puts R1, R2 and R3 on one definition, each with a netlist component mapped to it. More than
  // one instance is what makes the exchange ask its question.
  void SetUp() override {
    SymbolExchange::SetUp();
    before = Definition({"1", "2"}, kOldOrigin);
    // The pads carry the same names in the opposite order. The definitions stay compatible, but a
    // pad's index no longer leads to the same net, which shows whether the nets are assigned by
    // name or by index.
    after = Definition({"2", "1"}, kNewOrigin, "\\Parts\\R0805", "C:\\Libraries\\Parts.p3l");
    for (const char* d : {"R1", "R2", "R3"}) {
      instances[d] = Place(before, d);
      components[d] = Component(d, {"1", "2"}, before);
    }
    Net("A", 1, {{"R1", "1"}, {"R2", "1"}, {"R3", "1"}});
    Net("B", 2, {{"R1", "2"}, {"R2", "2"}, {"R3", "2"}});
    // Comes last, as it joins the pads of the placed symbols to nets and nodes that have to be
    // there already.
    for (const char* d : {"R1", "R2", "R3"}) AddSymbolNetMapping(design, instances[d]);
  }
  std::map<std::string, std::uint32_t> Definitions() {
    std::map<std::string, std::uint32_t> refs;
    for (auto& [d, instance] : instances) refs[d] = DefinitionOf(instance);
    return refs;
  }
  std::map<std::string, std::string> Mappings() {
    std::map<std::string, std::string> refs;
    for (auto& [d, component] : components) refs[d] = MappingOf(component);
    return refs;
  }
  std::string Old() { return std::to_string(EntityRef(before)) + " Old Old library"; }
  // The item path of the definition (20037) becomes the mapping's file name and its library name
  // the mapping's library name, both replacing the "Old" texts that Component wrote.
  std::string New() { return std::to_string(EntityRef(after)) + " \\Parts\\R0805 C:\\Libraries\\Parts.p3l"; }

  Tower* before = nullptr;
  Tower* after = nullptr;
  std::map<std::string, Tower*> instances;
  std::map<std::string, Tower*> components;
};

TEST_F(ThreeInstances, NoExchangesOnlyTheSelectedSymbolAndItsComponent) {
  // The answer is queued before the call, as the message box is shown and answered inside it.
  pl3::PushButtonAnswer(IDNO);
  ASSERT_EQ(ExchangeSymbolDefinition(design, before, after, instances["R2"]), 1);
  EXPECT_EQ(Questions(), std::vector<std::string>{"Pelmora3: Do you want to update all symbols of this type?"});
  // The mask leaves only the button bits, so the test does not depend on an icon or other flags of
  // the box.
  EXPECT_EQ(pl3::ResponderRecords()[0].flags & MB_TYPEMASK, MB_YESNOCANCEL);
  EXPECT_EQ(pl3::ResponderRecords()[0].owner, FrameWindow);
  const std::uint32_t o = EntityRef(before), n = EntityRef(after);
  EXPECT_EQ(Definitions(), (std::map<std::string, std::uint32_t>{{"R1", o}, {"R2", n}, {"R3", o}}));
  EXPECT_EQ(Mappings(), (std::map<std::string, std::string>{{"R1", Old()}, {"R2", New()}, {"R3", Old()}}));
  EXPECT_EQ(CountInstancesOfDefinition(design, before), 2u) << "the old definition is still placed";
  // The new pads take the nets of their names: the new definition's first
  // pad (Xref 1) is "2", on net B.
  using Nets = std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>>;
  // Each value is a pair of net and node. R2 is the second symbol listed in both nets, so it has
  // node 2 in each: pad 1, named "2", gets {2, 2} and pad 2, named "1", gets {1, 2}. R1 keeps its
  // old order with node 1.
  EXPECT_EQ(PadNets(instances["R2"]), (Nets{{1, {2, 2}}, {2, {1, 2}}}));
  EXPECT_EQ(PadNets(instances["R1"]), (Nets{{1, {1, 1}}, {2, {2, 1}}}));
  RatsnestState* nets = RatsnestOf(block.get());
  ASSERT_NE(nets, nullptr);
  // R2 has a pad on each net, so both nets are noted for the ratsnest, once each and in the order
  // of their ids. The size is asserted first because the entries are indexed afterwards.
  ASSERT_EQ(nets->changed.size(), 2u);
  EXPECT_EQ(nets->changed[0].netId, 1u);
  EXPECT_EQ(nets->changed[1].netId, 2u);
}

TEST_F(ThreeInstances, YesExchangesEverySymbolAndComponentOfTheDefinition) {
  pl3::PushButtonAnswer(IDYES);
  ASSERT_EQ(ExchangeSymbolDefinition(design, before, after, instances["R2"]), 1);
  const std::uint32_t n = EntityRef(after);
  EXPECT_EQ(Definitions(), (std::map<std::string, std::uint32_t>{{"R1", n}, {"R2", n}, {"R3", n}}));
  EXPECT_EQ(Mappings(), (std::map<std::string, std::string>{{"R1", New()}, {"R2", New()}, {"R3", New()}}));
  // CancelChangesNothing finds no such note after the same setup, so this one comes from the
  // exchange and not from building the board.
  EXPECT_NE(GetEntityData(design, kRecordModifiedNote), nullptr) << "the design is marked changed";
}

TEST_F(ThreeInstances, CancelChangesNothing) {
  pl3::PushButtonAnswer(IDCANCEL);
  const pl3::Transform placed = PlacementOf(instances["R2"]);
  const auto definitions = Definitions();
  const auto mappings = Mappings();
  EXPECT_EQ(ExchangeSymbolDefinition(design, before, after, instances["R2"]), 0);
  EXPECT_EQ(Definitions(), definitions);
  EXPECT_EQ(Mappings(), mappings);
  // The 24 bytes are the whole transform, six 32-bit values: the turn a, b, c, d and the shift tx,
  // ty.
  EXPECT_EQ(std::memcmp(&placed, ChildPayloadOfAtLeast(instances["R2"], Type_Transform, 24), 24), 0);
  EXPECT_EQ(GetEntityData(design, kRecordModifiedNote), nullptr);
}

TEST_F(ThreeInstances, IncompatiblePinsOnABoardWithNetsAreRefusedWithALogLine) {
  // Both definitions have two pads, so a comparison of the counts alone would let this through;
  // the name "3" without a partner is what makes them incompatible.
  Tower* other = Definition({"1", "3"}, kNewOrigin);
  const auto definitions = Definitions();
  const auto mappings = Mappings();
  EXPECT_EQ(ExchangeSymbolDefinition(design, before, other, instances["R1"]), 0);
  EXPECT_EQ(Definitions(), definitions);
  EXPECT_EQ(Mappings(), mappings);
  EXPECT_TRUE(Questions().empty()) << "refused before the question";
  EXPECT_EQ(LogLines(), std::vector<std::string>{"6/1 Symbol Definitions were not compatible"});
  // The same pair through the other entry point: it refuses as well, but the log keeps the single
  // line of the first call.
  EXPECT_EQ(ExchangeInstanceDefinition(design, before, other, instances["R1"]), 0);
  EXPECT_EQ(LogLines().size(), 1u) << "the netlist import's exchange refuses silently";
  EXPECT_EQ(Definitions(), definitions);
}

TEST_F(SymbolExchange, WithoutNetsAnyTwoSymbolsExchangeAndOneInstanceIsNotAsked) {
  Tower* before = Definition({"1", "2"}, kOldOrigin);
  // Neither the number nor the names of the pads agree with the old definition. That is accepted
  // here because the board has no net that a pad could lose.
  Tower* after = Definition({"A", "B", "C"}, kOldOrigin);
  Tower* instance = Place(before, "U1");
  // A netlist of components but no nets still lets them through.
  Component("U1", {"1", "2"}, before);
  ASSERT_EQ(ExchangeSymbolDefinition(design, before, after, instance), 1);
  EXPECT_TRUE(Questions().empty());
  EXPECT_EQ(PadNets(instance).size(), 3u) << "one placed pad per pad of the new definition";
  // Both refusals return 0 without a question. By now the instance uses the new definition, so
  // this call would exchange it for what it already has.
  EXPECT_EQ(ExchangeSymbolDefinition(design, after, after, instance), 0) << "a definition for itself";
  EXPECT_EQ(ExchangeSymbolDefinition(design, before, after, nullptr), 0);
}

TEST_F(SymbolExchange, ADefinitionWithoutItsItemTextsMapsWithEmptyTexts) {
  Tower* before = Definition({"1"}, kOldOrigin);
  Tower* after = Definition({"1"}, kNewOrigin);  // neither 20037 nor 219
  // A library text without its terminator reads as far as its record goes.
  const char unterminated[4] = {'L', 'i', 'b', 'X'};
  // Inserted directly, because PutText would add the terminator that this case has to lack.
  Drop(InsertEntity(after, 4, Type_LibraryName, unterminated));
  Tower* instance = Place(before, "R1");
  Tower* component = Component("R1", {"1"}, before);
  ASSERT_EQ(ExchangeSymbolDefinition(design, before, after, instance), 1);
  Tower* mapping = NewestChildTower(component, kTypeDefinitionMapping);
  ASSERT_NE(mapping, nullptr);
  // An empty text must be stored, not left out: EXPECT_STREQ does not take a null pointer for "".
  EXPECT_STREQ(GetNewestChildText(mapping, Type_FileName), "");
  const char* library = GetNewestChildText(mapping, Type_LibraryName);
  ASSERT_NE(library, nullptr);
  // Only the four stored characters are compared; what follows them in the result is left open.
  EXPECT_EQ(std::string(library).substr(0, 4), "LibX");
  ReleaseTower(&mapping);
}

TEST_F(SymbolExchange, TheNetlistImportsExchangeMovesOneSymbolAndLeavesNetsAndMappings) {
  Tower* before = Definition({"1"}, kOldOrigin);
  Tower* after = Definition({"1"}, kNewOrigin);
  Tower* named = Place(before, "R1", Placement(0, kOne, -kOne, 0));
  // A second user of the definition. ExchangeSymbolDefinition would ask about it, while
  // ExchangeInstanceDefinition has to leave it alone without a question.
  Tower* other = Place(before, "R2");
  Tower* component = Component("R1", {"1"}, before);
  Net("A", 1, {{"R1", "1"}});
  AddSymbolNetMapping(design, named);
  const std::string mapping = MappingOf(component);
  const pl3::Point origin = OriginOnBoard(named);
  const std::vector<pl3::Point> texts = TextsOnBoard(named);
  ASSERT_EQ(ExchangeInstanceDefinition(design, before, after, named), 1);
  EXPECT_TRUE(Questions().empty());
  EXPECT_EQ(DefinitionOf(named), EntityRef(after));
  EXPECT_EQ(DefinitionOf(other), EntityRef(before)) << "only the one instance";
  EXPECT_EQ(OriginOnBoard(named), origin);
  EXPECT_EQ(TextsOnBoard(named), texts);
  EXPECT_EQ(MappingOf(component), mapping);
  using Nets = std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>>;
  // The pad was mapped to net 1 before the exchange, so {0, 0} shows that the new pad starts
  // without net or node. A caller that wants the nets kept has to map them again afterwards.
  EXPECT_EQ(PadNets(named), (Nets{{1, {0, 0}}})) << "the caller maps the nets";

  // Without a designator the attribute texts are not moved.
  Tower* bare = Keep(PlaceInstance(design, before, nullptr));
  Tower* attribute = Keep(InsertEmptyEntity(bare, kTypeAttributeGroup));
  AddCopy(attribute, kTypeAttributeLocatorGroup, {3000, -7000});
  ASSERT_EQ(ExchangeInstanceDefinition(design, before, after, bare), 1);
  Tower* copy = NewestChildTower(attribute, kTypeAttributeLocatorGroup);
  // With the step between the origins applied, x would be 3000 - 400000 = -397000; it is still
  // 3000.
  EXPECT_EQ(ReadI32(ChildPayloadOfAtLeast(copy, Type_Transform, 24), 16), 3000);
  ReleaseTower(&copy);
}

// ---- A board linked to a schematic -----------------------------------------------------------

std::vector<std::uint8_t> BoardStream() {
  // The board is built under a scratch entity only to be written to a stream. The child's tower is
  // released first, then the scratch entity is deleted through its tower, and that tower is
  // released last.
  Tower* scratch = towertest::NewTopLevelEntity(790);
  Tower* board = InsertEmptyEntity(scratch, kItemPcb);
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(board));
  ReleaseTower(&board);
  DeleteEntity(scratch);
  ReleaseTower(&scratch);
  return stream;
}

class LinkedBoard : public filingtest::FilingTest {};

TEST_F(LinkedBoard, AnExchangeMarksABoardWithALinkFileOnce) {
  NetfsTreeNode tree = filingtest::StandardTree();
  filingtest::PutStream(tree, "\\Linked?pcb\\data", BoardStream());
  // The two items hold equal board data; the link file beside the first is the only difference
  // that can lead to a mark.
  ASSERT_TRUE(NetfsTreePutContent(tree, "\\Linked?pcb\\linkfile", "x", 1));
  filingtest::PutStream(tree, "\\Plain?pcb\\data", BoardStream());
  const std::string path = filingtest::WriteTree(dir + "/Linked.p3p", tree);
  ContainerRecord* record = FilingSystem_OpenContainer(path.c_str(), "Administrator", "");
  ASSERT_NE(record, nullptr);
  for (const char* item : {"\\Linked?pcb", "\\Plain?pcb"}) {
    SCOPED_TRACE(item);
    Tower* board = FilingSystem_OpenDocument(record, item, parent);
    ASSERT_NE(board, nullptr);
    CurrentWindowData window(kEditorPcb);
    window.design = board;
    // Points at a local of this loop pass, so it has to be set back to null before the window goes
    // out of scope.
    ActiveWindowData = &window;
    Tower* before = AddDefinition(board, {"1"});
    Tower* after = AddDefinition(board, {"1"});
    Tower* instance = PlaceInstance(board, before, "R1");
    ASSERT_EQ(ExchangeSymbolDefinition(board, before, after, instance), 1);
    // Exchanging there and back gives two successful exchanges on one board. The second must find
    // the existing 20038 mark and add no other, so the linked board ends with one and the plain
    // board with none.
    ASSERT_EQ(ExchangeSymbolDefinition(board, after, before, instance), 1);
    Tower* marks = GetChildTower(board, 20038);
    int count = 0;
    while (marks && FindNextEntity(marks)) ++count;
    ReleaseTower(&marks);
    EXPECT_EQ(count, std::strcmp(item, "\\Linked?pcb") == 0 ? 1 : 0);
    ActiveWindowData = nullptr;
    for (Tower** t : {&instance, &after, &before, &board}) ReleaseTower(t);
  }
}

// ---- Update Definition... and the frame's command ------------------------------------------

class UpdateDefinition : public SymbolExchange {
 protected:
  void SetUp() override {
    SymbolExchange::SetUp();
    window = MakeTestParentWindow("UpdateDefinitionBoard");
    block->Window = window;
    before = Definition({"1"}, kOldOrigin);
    after = Definition({"1"}, kNewOrigin);
    instance = Place(before, "R1");
  }
  void TearDown() override {
    DestroyWindow(window);
    SymbolExchange::TearDown();
  }
  // Selects an item as the user would, with a tower of its own in the selection record. The list
  // and the edit mode are both set so that a test can see the command clear them.
  void Select(const Tower* item) {
    SelectionInfo* record = NewSelectionInfo(&block->SelectionList);
    record->flags = 1;
    record->original = DuplicateTower(item);
    block->EditMode = 39;
  }
  HWND window = nullptr;
  Tower* before = nullptr;
  Tower* after = nullptr;
  Tower* instance = nullptr;
};

TEST_F(UpdateDefinition, TheSelectedSymbolTakesTheChosenDefinition) {
  // The chooser keeps this tower and hands out copies; the reset before the next test releases it.
  exchangetest::SymbolChooser().definition = DuplicateTower(after);
  Select(instance);
  EXPECT_EQ(RunBoardSymbolCommand(2482, window), 1);
  EXPECT_EQ(block->SelectionList, nullptr) << "the selection's operation has ended";
  EXPECT_EQ(block->EditMode, 0);
  EXPECT_EQ(exchangetest::SymbolChooser().calls, 1);
  EXPECT_EQ(exchangetest::SymbolChooser().owner, window);
  EXPECT_EQ(DefinitionOf(instance), EntityRef(after));
  EXPECT_NE(block->Display, nullptr) << "the display list was rebuilt";
  EXPECT_EQ(pl3::BeepCount(), 0);
}

TEST_F(UpdateDefinition, NothingChosenChangesNothingAndARefusalBeeps) {
  Select(instance);
  // Choosing nothing is a cancelled command, not an error: the command still counts as handled and
  // returns 1.
  EXPECT_EQ(RunBoardSymbolCommand(2482, window), 1);
  EXPECT_EQ(exchangetest::SymbolChooser().calls, 1);
  EXPECT_EQ(DefinitionOf(instance), EntityRef(before));
  EXPECT_EQ(pl3::BeepCount(), 0) << "nothing chosen: no beep";

  // The chooser hands back the symbol's own definition: refused.
  exchangetest::SymbolChooser().definition = DuplicateTower(before);
  UpdateSymbolDefinition(DuplicateTower(instance));
  EXPECT_EQ(pl3::BeepCount(), 1);
  EXPECT_EQ(DefinitionOf(instance), EntityRef(before));
}

TEST_F(UpdateDefinition, WithoutASelectedSymbolTheCommandBeepsAndAsksForNothing) {
  // There is a selection, but of a track. The command has to look at the type of the selected
  // item, not just at whether there is one.
  Tower* track = Keep(InsertEmptyEntity(design, Type_Track));
  Select(track);
  EXPECT_EQ(RunBoardSymbolCommand(2482, window), 0);
  EXPECT_EQ(RunBoardSymbolCommand(2482, window), 0);
  EXPECT_EQ(exchangetest::SymbolChooser().calls, 0);
  // One beep for each of the two calls above; the command below adds the third.
  EXPECT_EQ(pl3::BeepCount(), 2);
  // Export All Symbols belongs to the library editors, which beep until their classes are registered.
  EXPECT_EQ(RunBoardSymbolCommand(2535, window), 0);
  EXPECT_EQ(pl3::BeepCount(), 3);
  EXPECT_EQ(DefinitionOf(instance), EntityRef(before));
}

// ---- A PCB symbol dropped on a placed one -------------------------------------------------------

// A PCB symbol item of one pad "1": passed its check or not.
std::vector<std::uint8_t> SymbolStream(bool passed, pl3::Point origin) {
  Tower* scratch = towertest::NewTopLevelEntity(790);
  Tower* definition = AddDefinition(scratch, {"1"});
  const std::int32_t record[3] = {origin.x, origin.y, 0};
  Put(definition, Type_Origin, record);
  // The second field is 0 for a symbol that passed its check and 1 for one that failed; the loader
  // decides by this record whether the definition may stay.
  CompletionInfoRecord completion{Type_SymbolDefinition, passed ? 0u : 0x1u, 0, 0, 0};
  Put(definition, 212, completion);
  Tower* stack = InsertEmptyEntity(definition, Type_PadStackDefinition);  // used by no pad
  Tower* group = InsertEmptyEntity(definition, Type_Designator);
  Tower* copy = InsertEmptyEntity(group, Type_DesignatorData);
  // The load is expected to set kDesignatorLoadedMark in this record of each displayed copy, so
  // the symbol needs at least one copy for the test to look at.
  Put(copy, Type_DesignatorInfo, DesignatorInfo{});
  const std::vector<std::uint8_t> stream = WriteRecordStream(TowerEntity(definition));
  for (Tower** t : {&copy, &group, &stack, &definition}) ReleaseTower(t);
  DeleteEntity(scratch);
  ReleaseTower(&scratch);
  return stream;
}

// Writes a library file with one passed and one failed symbol, and places R1 with an older
// definition. The board therefore starts with one definition, the number the failing loads have to
// come back to.
class DroppedSymbol : public SymbolExchange {
 protected:
  void SetUp() override {
    SymbolExchange::SetUp();
    NetFS_Initialise();
    NetFS_SetRetryInterval(1);
    const std::string dir = pl3test::MakeTempDir("dropped");
    NetfsTreeNode tree = filingtest::StandardTree();
    filingtest::PutStream(tree, "\\Lib\\Good?pcbsymbol\\data", SymbolStream(true, kNewOrigin));
    filingtest::PutStream(tree, "\\Lib\\Failed?pcbsymbol\\data", SymbolStream(false, kNewOrigin));
    library = filingtest::WriteTree(dir + "/Parts.p3l", tree);
    before = Definition({"1"}, kOldOrigin);
    instance = Place(before, "R1");
  }
  void TearDown() override {
    SymbolExchange::TearDown();
    // Shut down last, in the reverse order of SetUp, when the board and its towers are gone.
    ShutdownFilingSystem();
  }
  int DefinitionCount() {
    int n = 0;
    Tower* all = GetChildTower(design, Type_SymbolDefinition);
    while (all && FindNextEntity(all)) ++n;
    ReleaseTower(&all);
    return n;
  }
  std::string library;
  Tower* before = nullptr;
  Tower* instance = nullptr;
};

TEST_F(DroppedSymbol, APassedSymbolIsPreparedAndTakesThePlacedSymbolsPlace) {
  const pl3::Point origin = OriginOnBoard(instance);
  LoadDroppedSymbolDefinition(DuplicateTower(instance), library.c_str(), "\\Lib\\Good?pcbsymbol");
  EXPECT_TRUE(Questions().empty());
  // The old definition stays on the board beside the loaded one, although its only instance has
  // moved to the new one.
  ASSERT_EQ(DefinitionCount(), 2);
  Tower* loaded = GetInstanceSymbolDef(instance);
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(EntityRef(loaded), EntityRef(before));
  // The dropped symbol has its origin at kNewOrigin and the old one at kOldOrigin, so this holds
  // only if the drop moves the placement as the plain exchange does.
  EXPECT_EQ(OriginOnBoard(instance), origin);
  Tower* stacks = OpenChildTower(loaded, Type_PadStackDefinition);
  EXPECT_EQ(stacks, nullptr) << "its unused pad stack was purged";
  ReleaseTower(&stacks);
  Tower* group = NewestChildTower(loaded, Type_Designator);
  Tower* copy = NewestChildTower(group, Type_DesignatorData);
  // The flags are the first 16 bits of the record. Comparing the masked value with the mark itself
  // ignores the other flags.
  EXPECT_EQ(ReadU16(ChildPayloadOfAtLeast(copy, Type_DesignatorInfo, 20), 0) & kDesignatorLoadedMark,
            kDesignatorLoadedMark);
  for (Tower** t : {&copy, &group, &loaded}) ReleaseTower(t);
  EXPECT_EQ(pl3::BeepCount(), 0);
}

TEST_F(DroppedSymbol, ASymbolThatFailedItsCheckIsToldAndRemoved) {
  LoadDroppedSymbolDefinition(DuplicateTower(instance), library.c_str(), "\\Lib\\Failed?pcbsymbol");
  EXPECT_EQ(Questions(), std::vector<std::string>{
                             "Load And Insert Symbol Definition: Symbol has not passed the Symbol DRC. Unable to "
                             "continue with load"});
  EXPECT_EQ(pl3::ResponderRecords()[0].owner, FrameWindow);
  EXPECT_EQ(DefinitionCount(), 1) << "the failed definition is gone again";
  EXPECT_EQ(DefinitionOf(instance), EntityRef(before));
}

TEST_F(DroppedSymbol, AnItemThatCannotBeLoadedChangesNothing) {
  // Three ways to fail: an item the library does not have, a library file that does not exist, and
  // null names. None of them shows a message box or leaves a definition behind.
  LoadDroppedSymbolDefinition(DuplicateTower(instance), library.c_str(), "\\Lib\\Missing?pcbsymbol");
  LoadDroppedSymbolDefinition(DuplicateTower(instance), (library + ".gone").c_str(), "\\Lib\\Good?pcbsymbol");
  LoadDroppedSymbolDefinition(DuplicateTower(instance), nullptr, nullptr);
  EXPECT_EQ(DefinitionCount(), 1);
  EXPECT_EQ(DefinitionOf(instance), EntityRef(before));
  EXPECT_TRUE(Questions().empty());
}

// A symbol placed by name is loaded from its library as a dropped one is:
// a passed definition joins the board, a failed or missing one does not.
TEST_F(DroppedSymbol, ASymbolLoadedByNameJoinsTheBoardOnlyWhenItPassedItsCheck) {
  Tower* loaded = LoadSymbolDefinitionByName(FrameWindow, library.c_str(), "\\Lib\\Good?pcbsymbol");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(TowerEntity(loaded)->typeCode, Type_SymbolDefinition);
  // The caller gets a tower of its own to release; the definition itself stays in the design, as
  // the count shows.
  ReleaseTower(&loaded);
  EXPECT_EQ(DefinitionCount(), 2);

  EXPECT_EQ(LoadSymbolDefinitionByName(FrameWindow, library.c_str(), "\\Lib\\Failed?pcbsymbol"), nullptr);
  EXPECT_EQ(LoadSymbolDefinitionByName(FrameWindow, library.c_str(), "\\Lib\\Missing?pcbsymbol"), nullptr);
  EXPECT_EQ(LoadSymbolDefinitionByName(FrameWindow, library.c_str(), ""), nullptr);
  // Still the placed definition and the one loaded above: the failed, the missing and the empty
  // item name have added nothing.
  EXPECT_EQ(DefinitionCount(), 2);
}

}  // namespace
