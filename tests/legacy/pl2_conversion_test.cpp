// The conversions of an earlier-generation board into a PCB window's design:
// size entries, tracks, texts, vias and free pads, planes and the view fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "edit/window_data.h"
#include "legacy/pl2_conversion.h"
#include "legacy/pl2_reader.h"
#include "legacy/pl2_sizes.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "store/tower.h"
#include "tests/draw/display_fixture.h"
#include "tests/legacy/pl2_writer.h"
#include "tests/objects/locator_font.h"
#include "tests/support/test_windows.h"

namespace pl2conversiontest {

// The origin is far from zero and differs on each axis, so a missing or swapped offset shows in
// the results. File units are 76200 design units each and the file's y is subtracted: file (10,
// 20) lands at (100762000, 198476000).
constexpr std::int32_t kOriginX = 100000000, kOriginY = 200000000;

// Holds a copy of the payload bytes, so a test can still read it after the tower it came from is
// released.
struct Child {
  std::uint16_t code;
  std::vector<std::uint8_t> payload;
  // The cast is unchecked: T must be the payload type that belongs to code, and the reference
  // lives only as long as this Child.
  template <typename T>
  const T& as() const { return *reinterpret_cast<const T*>(payload.data()); }
};

class Pl2Conversion : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // The base SetUp has to run first, because window is used here. release() hands the table to
    // the window as a raw pointer, which TearDown frees before the base class tears down.
    window->sizeTable = NewSizeTable().release();
    window->CoordinateOrigin = {kOriginX, kOriginY};
  }
  void TearDown() override {
    window->sizeTable = FreeSizeTable(window->sizeTable);
    DisplayTest::TearDown();
  }
  void Load(const pl2test::PcbFile& file) {
    // Each load starts from a fresh context. The buffer must be filled before the header is
    // parsed, and the Convert calls then read from this same context.
    context = std::make_unique<Pl2ImportContext>();
    context->buffer = file.Write();
    ASSERT_EQ(ParsePl2Header(context.get()), Pl2Read_Ok);
  }
  // The design's children (or another tower's) in store order: ascending
  // codes, each newest first.
  std::vector<Child> Children(const Tower* parent = nullptr) {
    std::vector<Child> out;
    Tower* all = GetAllChildrenTower(parent ? parent : design);
    while (all && FindNextEntity(all)) {
      const TowerLevel& level = LastLevel(all);
      const Entity* e = LevelEntity(level);
      const std::uint8_t* p = EntityPayload(e);
      // The payload is copied while the tower still stands on this entity; p is not used after the
      // tower moves on.
      out.push_back({level.typeCode, std::vector<std::uint8_t>(p, p + e->payloadSize)});
    }
    ReleaseTower(&all);
    return out;
  }
  // The children of one code in the order they were stored.
  std::vector<Child> OfCode(std::uint16_t code, const Tower* parent = nullptr) {
    std::vector<Child> out;
    // Inserting at the front reverses the newest-first order of Children, so index 0 is the entity
    // stored first. The tests rely on this to match results with the file's entries.
    for (Child& c : Children(parent))
      if (c.code == code) out.insert(out.begin(), std::move(c));
    return out;
  }
  SizeList& List(std::uint32_t kind) { return (*window->sizeTable)[kind]; }

  std::unique_ptr<Pl2ImportContext> context;
};

// ---- Sizes ----------------------------------------------------------------------------

TEST_F(Pl2Conversion, SizeEntriesAreAppendedWithTheirHalfSizesInThou) {
  EXPECT_EQ(Pl2CodeToThou(0), 2u);
  EXPECT_EQ(Pl2CodeToThou(1), 6u);
  EXPECT_EQ(Pl2CodeToThou(2), 10u);
  EXPECT_EQ(Pl2CodeToThou(3), 15u);
  // The append returns the new entry's index. The first argument is a size code, not a width: code
  // 3 means 15 thou, stored as the half size 15 * 36576 / 2 = 274320.
  EXPECT_EQ(AppendLineSize(3, "PL2 Size 1"), 0u);
  EXPECT_EQ(AppendLineSize(1, "PL2 Size 2"), 1u);
  const SizeEntry& line = List(SizeKind_Lines).entries[0];
  EXPECT_EQ(line.index, 0u);
  EXPECT_EQ(line.value1, 15 * 36576 / 2);
  EXPECT_EQ(line.flags, 1u);
  EXPECT_EQ(line.unit, 0);
  EXPECT_EQ(line.key, 0);
  EXPECT_STREQ(line.name, "PL2 Size 1");
  // Both via values go through the same code table and are halved: code 0 gives 2 thou and 36576,
  // code 2 gives 10 thou and 182880.
  EXPECT_EQ(AppendViaSize(0, 2, "PL2 Size 1"), 0u);
  const SizeEntry& via = List(SizeKind_Vias).entries[0];
  EXPECT_EQ(via.value1, 2 * 36576 / 2);
  EXPECT_EQ(via.value2, 10 * 36576 / 2);
  EXPECT_EQ(List(SizeKind_Lines).defaultIndex, 0u);
}

TEST_F(Pl2Conversion, TextSizesAreFoundByNameAndIndex8AppendsNothing) {
  const std::int32_t heights[8] = {12, 21, 30, 36, 54, 72, 108, 144};
  for (std::uint32_t i = 0; i < 8; ++i) {
    char name[32];
    // Names count from 1 while size indexes count from 0, so index 5 is "PL2 Size 6".
    FormatPl2SizeName(name, i + 1);
    EXPECT_EQ(AppendTextSize(i, name), i);
    EXPECT_EQ(List(SizeKind_Fonts).entries[i].value1, heights[i]);
  }
  // The 0 returned here is also a valid index, so only the count on the next line shows that
  // nothing was added.
  EXPECT_EQ(AppendTextSize(8, "PL2 Size 9"), 0u);
  EXPECT_EQ(List(SizeKind_Fonts).count(), 8u);
  List(SizeKind_Fonts).entries[5].value1 = 999;  // another height: the name still finds it
  EXPECT_EQ(FindOrAppendTextSize(2, "PL2 Size 6"), 5u);
  // With no entry of that exact name, one is appended at index 8 and takes its height from the
  // size index passed in: index 2 gives 30.
  EXPECT_EQ(FindOrAppendTextSize(2, "pl2 size 6"), 8u) << "names compare case-sensitively";
  EXPECT_EQ(List(SizeKind_Fonts).entries[8].value1, 30);
}

TEST_F(Pl2Conversion, EachImportAddsEightLinesWhileFontsKeepOnePerName) {
  pl2test::PcbFile file;
  Load(file);
  // Track sizes are appended on every pass without a search by name, so the second pass fills
  // entries 8 to 15 with the same eight names. Text sizes are looked up first and reused.
  for (int pass = 0; pass < 2; ++pass) {
    ConvertPl2Tracks(context.get());
    ConvertPl2Texts(context.get());
  }
  EXPECT_EQ(List(SizeKind_Lines).count(), 16u);
  EXPECT_EQ(List(SizeKind_Fonts).count(), 8u);
  EXPECT_STREQ(List(SizeKind_Lines).entries[8].name, "PL2 Size 1");
  EXPECT_STREQ(List(SizeKind_Lines).entries[15].name, "PL2 Size 8");
}

// ---- Tracks ---------------------------------------------------------------------------

TEST_F(Pl2Conversion, PolylinesBecomeTracksOfTheirPointsAttributes) {
  pl2test::PcbFile file;
  file.trackCodes[2] = 3;
  file.trackCodes[5] = 1;
  // A segment takes its size index, layer and thermal flag from the point it starts at, so the
  // last point's attributes go unused. The first polyline gives size 2 on layer 1, then size 5 on
  // layer 8; its closing 7 and 3 appear nowhere. In the third, the zero-length first segment is
  // dropped along with its layer 9, the next becomes a track on layer 1, and the flagged point
  // starts a thermal break.
  file.polylines = {
      {{10, 20, 2, 1}, {30, 20, 5, 8}, {30, 40, 7, 3}},  // two tracks: width of points 1 and 2
      {{99, 99, 0, 1}},                                  // one point: nothing
      {{50, 50, 0, 9}, {50, 50, 0, 1}, {60, 50, 1, 2, true}, {70, 50}},  // coincident, then a thermal
  };
  Load(file);
  ConvertPl2Tracks(context.get());
  const std::vector<Child> tracks = OfCode(Type_Track);
  const std::vector<Child> thermals = OfCode(Type_ThermalBreak);
  ASSERT_EQ(tracks.size(), 3u);
  ASSERT_EQ(thermals.size(), 1u);
  const auto& t0 = tracks[0].as<LinePayload>();
  EXPECT_EQ(t0.x1, kOriginX + 10 * 76200);
  EXPECT_EQ(t0.y1, kOriginY - 20 * 76200);
  EXPECT_EQ(t0.x2, kOriginX + 30 * 76200);
  EXPECT_EQ(t0.head.layer, 1);
  EXPECT_EQ(t0.head.sizeFlags, kSizeByIndex);
  EXPECT_EQ(t0.head.sizeIndex, 2u);
  // The size index selects track code 3, set above, which is 15 thou; the track stores half of
  // that.
  EXPECT_EQ(t0.width, 15 * 36576 / 2);
  const auto& t1 = tracks[1].as<LinePayload>();
  EXPECT_EQ(t1.head.layer, 32) << "file layer 8 is the bottom layer";
  EXPECT_EQ(t1.head.sizeIndex, 5u);
  EXPECT_EQ(t1.y2, kOriginY - 40 * 76200);
  // The third polyline starts at (50, 50): the one-point polyline used one point.
  const auto& t2 = tracks[2].as<LinePayload>();
  EXPECT_EQ(t2.x1, kOriginX + 50 * 76200);
  EXPECT_EQ(t2.x2, kOriginX + 60 * 76200);
  EXPECT_EQ(t2.head.layer, 1);
  const auto& thermal = thermals[0].as<LinePayload>();
  // The thermal break runs from the flagged point to the next one, on the flagged point's layer.
  EXPECT_EQ(thermal.x1, kOriginX + 60 * 76200);
  EXPECT_EQ(thermal.x2, kOriginX + 70 * 76200);
  EXPECT_EQ(thermal.head.layer, 2);
}

// ---- Texts ----------------------------------------------------------------------------

class Pl2Texts : public Pl2Conversion {
 protected:
  locatorfont::Font font;  // every character 4,096,000 font units wide
  // Integer division drops the fraction: 4096000 / 1250 gives 3276. It is the first character's
  // width at size index 0, and the larger sizes below are whole multiples of it.
  static constexpr std::int32_t kWidth = 4096000 / 1250;
};

TEST_F(Pl2Texts, TextsMoveTheirOriginByTheFirstCharacterAndTheirTurn) {
  struct TurnCase {
    std::uint8_t turns, sizeIndex;
    bool mirror;
    std::int32_t dx, dy;
  };
  // The shift is one character width to the left, carried through the text's turn and mirror: turn
  // 0 gives -x, turn 1 +y, turn 2 +x, turn 3 -y, and mirroring flips the x shift. In these cases
  // the multiple equals the text height divided by 9 and truncated: 12 gives 1, 21 gives 2, 108
  // gives 12 and 144 gives 16.
  const TurnCase cases[] = {
      {0, 0, false, -kWidth, 0},     {0, 0, true, kWidth, 0},   {1, 0, false, 0, kWidth},
      {2, 1, false, 2 * kWidth, 0},  {2, 0, true, -kWidth, 0},  {3, 7, false, 0, -16 * kWidth},
      {0, 6, false, -12 * kWidth, 0},
  };
  pl2test::PcbFile file;
  for (const TurnCase& c : cases) file.texts.push_back({100, 200, 3, "Hi", c.sizeIndex, c.turns, c.mirror});
  // An empty text has no first character to measure, so its origin stays unshifted.
  file.texts.push_back({100, 200, 9, "", 0, 0, false});
  Load(file);
  ConvertPl2Texts(context.get());
  const std::vector<Child> texts = OfCode(Type_Text);
  ASSERT_EQ(texts.size(), std::size(cases) + 1);
  // Indexed by the file's turn count, which runs opposite to the transform names: one turn is R270
  // and three are R90.
  const pl3::Transform turns[4] = {pl3::R0, pl3::R270, pl3::R180, pl3::R90};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& t = texts[i].as<TextPayload>();
    const TurnCase& c = cases[i];
    EXPECT_EQ(t.textTransform.tx, kOriginX + 100 * 76200 + c.dx) << i;
    EXPECT_EQ(t.textTransform.ty, kOriginY - 200 * 76200 + c.dy) << i;
    pl3::Transform expected = turns[c.turns];
    // Mirroring negates a and c only; b and d keep the values of the plain turn.
    if (c.mirror) {
      expected.a = -expected.a;
      expected.c = -expected.c;
    }
    EXPECT_EQ(t.textTransform.a, expected.a) << i;
    EXPECT_EQ(t.textTransform.b, expected.b) << i;
    EXPECT_EQ(t.textTransform.c, expected.c) << i;
    EXPECT_EQ(t.textTransform.d, expected.d) << i;
    EXPECT_EQ(t.head.layer, 3);
    EXPECT_EQ(t.head.sizeFlags, kSizeByIndex);
    EXPECT_EQ(t.head.sizeIndex, c.sizeIndex);
    EXPECT_EQ(t.justification, 4u);
    std::uint32_t fontNumber = 0;
    // The number sits in a raw byte array, so it is copied out rather than read through a cast
    // pointer.
    std::memcpy(&fontNumber, t.bytes52, 4);
    EXPECT_EQ(fontNumber, 3u);
    EXPECT_STREQ(t.text, "Hi");
  }
  const auto& empty = texts.back().as<TextPayload>();
  EXPECT_EQ(empty.head.layer, 33) << "file layer 9 is the bottom silkscreen";
  EXPECT_EQ(empty.textTransform.tx, kOriginX + 100 * 76200);
}

TEST_F(Pl2Texts, TextCharactersFollowOneAnotherInEntryOrder) {
  pl2test::PcbFile file;
  // The lengths 3, 2 and 1 differ on purpose: each text must begin where the one before ended, so
  // a wrong advance would garble the second or third string.
  file.texts = {{1, 1, 0, "ABC"}, {2, 2, 1, "DE"}, {3, 3, 2, "F"}};
  Load(file);
  ConvertPl2Texts(context.get());
  const std::vector<Child> texts = OfCode(Type_Text);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_STREQ(texts[0].as<TextPayload>().text, "ABC");
  EXPECT_STREQ(texts[1].as<TextPayload>().text, "DE");
  EXPECT_STREQ(texts[2].as<TextPayload>().text, "F");
  EXPECT_EQ(texts[1].as<TextPayload>().head.layer, 1);
}

TEST_F(Pl2Texts, AGhostTextOfAnExplicitSizeIsCustom) {
  // Here the size is a plain value, not a table index, so the text is marked custom and keeps 777
  // as given. The position also comes back as passed, with neither the design origin nor a
  // character shift applied.
  Tower* t = MakeGhostText(design, 5000, 6000, 777, 1, "X", 1, false, 16, 0);
  ASSERT_NE(t, nullptr);
  const auto* text = reinterpret_cast<const TextPayload*>(TowerPayload(t));
  EXPECT_EQ(text->head.sizeFlags, kSizeCustom);
  EXPECT_EQ(text->size, 777);
  EXPECT_EQ(text->justification, 16u);
  EXPECT_EQ(text->textTransform.tx, 5000);
  EXPECT_EQ(text->textTransform.b, -pl3::kFixedOne);
  // The test owns the returned tower and releases it last, since text points into its payload.
  ReleaseTower(&t);
}

}  // namespace pl2conversiontest
