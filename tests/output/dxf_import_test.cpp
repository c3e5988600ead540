// The DXF import: group reading, the entities it turns into board outline
// lines and arcs, the y turn about the window origin, what it passes over,
// the real files of other programs, and the Insert DXF command's dialogs.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/consoles.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/entity_record.h"
#include "objects/graphic_records.h"
#include "objects/type_codes.h"
#include "output/dxf_import.h"
#include "platform/file_checks.h"
#include "platform/kernel_files.h"
#include "platform/long_work.h"
#include "platform/responder.h"
#include "platform/session_end.h"
#include "platform/user.h"
#include "store/text_reader.h"
#include "store/tower.h"
#include "tests/store/tower_test_support.h"
#include "tests/support/bad_files.h"
#include "tests/support/test_paths.h"

namespace {

// An origin well inside the world (0 to about 1.49 m each way).
constexpr std::int32_t kOx = 400000000, kOy = 600000000;
// The origin the real drawings land from: the world's middle, so that
// drawings reaching about 0.7 m from their own origin stay in it.
constexpr pl3::Point kDrawingOrigin{kDXFWorldHigh / 2, kDXFWorldHigh / 2};
constexpr std::int32_t MM = 1440000;

struct StoredLine {
  std::int32_t x1, y1, x2, y2, width;
  bool operator<(const StoredLine& o) const {
    return std::tie(x1, y1, x2, y2, width) < std::tie(o.x1, o.y1, o.x2, o.y2, o.width);
  }
  bool operator==(const StoredLine& o) const = default;
};
struct StoredArc {
  std::int32_t cx, cy, radius, sx, sy, ex, ey, width;
  bool operator==(const StoredArc& o) const = default;
};

// An import's result as the report reads it: what was made and skipped,
// where reading stopped or the file was cut short.
DXFImportResult Reported(std::uint32_t lines, std::uint32_t arcs, std::uint32_t skipped, std::uint32_t unreadableLine,
                         std::uint32_t cutShortLine, const char* cutShortSection) {
  DXFImportResult r;
  r.opened = true;
  r.lines = lines;
  r.arcs = arcs;
  r.skipped = skipped;
  r.unreadableLine = unreadableLine;
  r.cutShortLine = cutShortLine;
  r.cutShortSection = cutShortSection;
  return r;
}

// DXF text from code and value lines.
std::string Dxf(std::initializer_list<const char*> lines, const char* end = "\n") {
  std::string text;
  for (const char* line : lines) text += std::string(line) + end;
  return text;
}

class DxfImportTest : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    window = std::make_unique<CurrentWindowData>(kEditorPcbSymbol);
    window->CoordinateOrigin = {kOx, kOy};
    design = towertest::NewTopLevelEntity(Type_SymbolDefinition);
    window->design = design;
    consoleLines = InsertEmptyEntity(design, Type_ConsoleLines);
    pane.lines = consoleLines;
    window->Console = &pane;
    ActiveWindowData = window.get();
  }
  void TearDown() override {
    ActiveWindowData = nullptr;
    window->Console = nullptr;
    ReleaseTower(&consoleLines);
    ReleaseTower(&design);
  }

  // The document log's lines (text and flags), sorted.
  std::vector<std::pair<std::string, std::uint32_t>> LogLines() {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    Tower* t = GetChildTower(consoleLines, Type_ConsoleLine);
    while (t && FindNextEntity(t)) {
      const char* text = GetNewestChildText(t, Type_ConsoleLineText);
      Tower* flags = GetChildTower(t, Type_ConsoleLineFlags);
      std::uint32_t value = 0;
      if (flags && FindNextEntity(flags)) std::memcpy(&value, TowerPayload(flags), sizeof value);
      ReleaseTower(&flags);
      out.emplace_back(text ? text : "", value);
    }
    ReleaseTower(&t);
    std::sort(out.begin(), out.end());
    return out;
  }

  DXFImportResult Import(const std::string& text, pl3::Point origin = {kOx, kOy}) {
    TextReaderPtr reader = OpenTextReaderFromMemory(text.data(), text.size());
    return ImportDXF(design, origin, *reader);
  }

  std::vector<StoredLine> Lines() {
    std::vector<StoredLine> out;
    Tower* t = GetChildTower(design, Type_BoardOutlineLine);
    while (t && FindNextEntity(t)) {
      const auto& l = *reinterpret_cast<const LinePayload*>(TowerPayload(t));
      EXPECT_EQ(l.head.layer, 1);
      EXPECT_EQ(l.head.sizeFlags, kSizeCustom);
      out.push_back({l.x1, l.y1, l.x2, l.y2, l.width});
    }
    ReleaseTower(&t);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<StoredArc> Arcs() {
    std::vector<StoredArc> out;
    Tower* t = GetChildTower(design, Type_BoardOutlineArc);
    while (t && FindNextEntity(t)) {
      EXPECT_EQ(TowerEntity(t)->payloadSize, 128u);  // 116 bytes, rounded up by the pool
      const auto& a = *reinterpret_cast<const ArcPayload*>(TowerPayload(t));
      EXPECT_EQ(a.head.layer, 1);
      EXPECT_EQ(a.head.sizeFlags, kSizeCustom);
      out.push_back({a.centreX, a.centreY, a.radius, a.startX, a.startY, a.endX, a.endY, a.width});
    }
    ReleaseTower(&t);
    return out;
  }

  std::unique_ptr<CurrentWindowData> window;
  Tower* consoleLines = nullptr;
  ConsolePane pane{};
  Tower* design = nullptr;
};

// ---- Groups ----------------------------------------------------------------------

TEST(DxfGroups, CodesTakeTheirTypeAndValueKindFromTheTable) {
  struct Case { std::int64_t code; bool known; std::uint32_t type, kind; } cases[] = {
      {0, true, 1, DXFValue_Text},      {9, true, 1, DXFValue_Text},       {10, true, 2, DXFValue_Double},
      {59, true, 2, DXFValue_Double},   {60, true, 3, DXFValue_Integer},   {79, true, 3, DXFValue_Integer},
      {80, false, 0, 0},                {90, true, 4, DXFValue_Integer},   {100, true, 1, DXFValue_Text},
      {101, false, 0, 0},               {102, true, 1, DXFValue_Text},     {105, true, 1, DXFValue_Text},
      {140, true, 4, DXFValue_Integer}, {148, false, 0, 0},                {178, true, 3, DXFValue_Integer},
      {270, true, 5, DXFValue_Integer}, {289, true, 5, DXFValue_Integer},  {290, false, 0, 0},
      {305, true, 1, DXFValue_Text},    {310, true, 6, DXFValue_Text},     {320, true, 7, DXFValue_Text},
      {369, true, 8, DXFValue_Text},    {370, false, 0, 0},                {420, false, 0, 0},
      {999, true, 9, DXFValue_Text},    {1000, true, 1, DXFValue_Text},    {1010, true, 10, DXFValue_Double},
      {1059, true, 10, DXFValue_Double}, {1070, true, 3, DXFValue_Integer}, {1071, true, 4, DXFValue_Integer},
      {1072, false, 0, 0},              {-1, false, 0, 0}};
  for (const Case& c : cases) {
    std::uint32_t type = 0, kind = 0;
    EXPECT_EQ(DXFGroupTypeOf(c.code, type, kind), c.known) << c.code;
    if (!c.known) continue;
    EXPECT_EQ(type, c.type) << c.code;
    EXPECT_EQ(kind, c.kind) << c.code;
  }
}

TEST(DxfGroups, ValuesAreReadAfterBlanksAndSignUpToTheFirstOtherCharacter) {
  const std::string text = Dxf({"  10", " -1.5e2xyz", "70", "  +42abc", "90", "none", " 8", "Layer One", "420",
                                "16711680", "20", "", "0"});
  TextReaderPtr reader = OpenTextReaderFromMemory(text.data(), text.size());
  DXFGroup g;
  ASSERT_EQ(ReadDXFGroup(*reader, g), DXFRead_Group);
  EXPECT_EQ(g.code, 10u);
  EXPECT_EQ(g.kind, DXFValue_Double);
  EXPECT_DOUBLE_EQ(g.real, -150.0);
  ASSERT_EQ(ReadDXFGroup(*reader, g), DXFRead_Group);
  EXPECT_EQ(g.integer, 42);
  ASSERT_EQ(ReadDXFGroup(*reader, g), DXFRead_Group);
  EXPECT_EQ(g.integer, 0);  // no digit
  ASSERT_EQ(ReadDXFGroup(*reader, g), DXFRead_Group);
  EXPECT_EQ(g.text, "Layer One");
  EXPECT_TRUE(IsDXFText(g, "layer one"));
  EXPECT_FALSE(IsDXFText(g, "Layer"));
  ASSERT_EQ(ReadDXFGroup(*reader, g), DXFRead_UnknownCode);
  EXPECT_EQ(g.code, 420u);
  EXPECT_EQ(g.text, "16711680");
  ASSERT_EQ(ReadDXFGroup(*reader, g), DXFRead_Group);  // an empty value line is a value
  EXPECT_EQ(g.real, 0.0);
  EXPECT_TRUE(g.text.empty());  // the previous text was dropped
  EXPECT_EQ(ReadDXFGroup(*reader, g), DXFRead_End);  // a code without its value: the data ended in the group
  EXPECT_EQ(ReadDXFGroup(*reader, g), DXFRead_End);
}

TEST(DxfGroups, ACodeLineWithoutANumberIsUnreadable) {
  const std::string text = Dxf({"LINE", "10"});
  TextReaderPtr reader = OpenTextReaderFromMemory(text.data(), text.size());
  DXFGroup g;
  EXPECT_EQ(ReadDXFGroup(*reader, g), DXFRead_Unreadable);
  EXPECT_EQ(g.linesRead, 1u);
}

TEST(DxfGroups, HugeAndNonNumericDoublesStayOutOfRange) {
  const std::string text = Dxf({"10", "1e999", "10", "nan", "10", "inf", "10", ".5"});
  TextReaderPtr reader = OpenTextReaderFromMemory(text.data(), text.size());
  DXFGroup g;
  ASSERT_EQ(ReadDXFGroup(*reader, g), DXFRead_Group);
  EXPECT_TRUE(std::isinf(g.real));
  ASSERT_EQ(ReadDXFGroup(*reader, g), DXFRead_Group);
  EXPECT_EQ(g.real, 0.0);
  ASSERT_EQ(ReadDXFGroup(*reader, g), DXFRead_Group);
  EXPECT_EQ(g.real, 0.0);
  ASSERT_EQ(ReadDXFGroup(*reader, g), DXFRead_Group);
  EXPECT_EQ(g.real, 0.5);
}

TEST(DxfGroups, IntPowerSquaresRepeatedly) {
  struct Case { double base; int exponent; double expected; } cases[] = {
      {3.0, 2, 9.0}, {2.0, 10, 1024.0}, {-2.0, 3, -8.0}, {5.0, 0, 1.0}, {2.0, -2, 0.25}, {1.5, 1, 1.5}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(IntPower(c.base, c.exponent), c.expected) << c.base << "^" << c.exponent;
}

// ---- Entities --------------------------------------------------------------------

TEST_F(DxfImportTest, ALineLandsAboutTheOriginWithYTurned) {
  const DXFImportResult r = Import(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "10", "0", "20", "0",
                                        "11", "10", "21", "0", "0", "LINE", "10", "0", "20", "0", "11", "0", "21",
                                        "5", "0", "ENDSEC", "0", "EOF"}));
  EXPECT_TRUE(r.opened);
  EXPECT_EQ(r.lines, 2u);
  const std::vector<StoredLine> expected = {{kOx, kOy, kOx, kOy - 5 * MM, 1}, {kOx, kOy, kOx + 10 * MM, kOy, 1}};
  EXPECT_EQ(Lines(), expected);
}

TEST_F(DxfImportTest, KeywordsAreAcceptedInAnyCase) {
  Import(Dxf({"0", "section", "2", "entities", "0", "line", "10", "1", "20", "2", "11", "3", "21", "4", "0",
              "endsec", "0", "eof"}));
  const std::vector<StoredLine> expected = {{kOx + MM, kOy - 2 * MM, kOx + 3 * MM, kOy - 4 * MM, 1}};
  EXPECT_EQ(Lines(), expected);
}

TEST_F(DxfImportTest, EntitiesOutsideTheEntitiesSectionMakeNothing) {
  const DXFImportResult r = Import(Dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "0", "LINE", "10", "0", "20",
                                        "0", "11", "1", "21", "1", "0", "CIRCLE", "40", "1", "0", "ENDBLK", "0",
                                        "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "LINE", "10",
                                        "0", "11", "1", "0", "EOF"}));
  EXPECT_EQ(r.lines + r.arcs, 0u);
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(Arcs().empty());
}

TEST_F(DxfImportTest, AClosedLightweightPolylineReturnsToItsFirstVertex) {
  const DXFImportResult r = Import(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "90", "4", "70", "1",
                                        "43", "0.0", "10", "0", "20", "0", "10", "2", "20", "0", "10", "2", "20",
                                        "1", "10", "0", "20", "1", "0", "ENDSEC"}));
  EXPECT_EQ(r.lines, 4u);
  std::vector<StoredLine> expected = {{kOx, kOy, kOx + 2 * MM, kOy, 288000},
                                      {kOx + 2 * MM, kOy, kOx + 2 * MM, kOy - MM, 288000},
                                      {kOx + 2 * MM, kOy - MM, kOx, kOy - MM, 288000},
                                      {kOx, kOy - MM, kOx, kOy, 288000}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Lines(), expected);
}

TEST_F(DxfImportTest, VerticesBeyondTheAnnouncedCountOrBeforeItAreKept) {
  // 90 says 2 but four vertices follow; a second polyline has its vertex before 90.
  const DXFImportResult r = Import(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "90", "2", "10", "0",
                                        "20", "0", "10", "1", "20", "0", "10", "2", "20", "0", "10", "3", "20", "0",
                                        "0", "LWPOLYLINE", "10", "5", "20", "5", "90", "999999999", "10", "6", "20",
                                        "5", "0", "ENDSEC"}));
  EXPECT_EQ(r.lines, 4u);
  const std::vector<StoredLine> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (StoredLine{kOx, kOy, kOx + MM, kOy, 288000}));
  EXPECT_EQ(lines[2], (StoredLine{kOx + 2 * MM, kOy, kOx + 3 * MM, kOy, 288000}));
  EXPECT_EQ(lines[3], (StoredLine{kOx + 5 * MM, kOy - 5 * MM, kOx + 6 * MM, kOy - 5 * MM, 288000}));
}

TEST_F(DxfImportTest, BulgeOneGivesAHalfCircleOfHalfTheChord) {
  const DXFImportResult r = Import(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "90", "2", "10", "0",
                                        "20", "0", "42", "1", "10", "10", "20", "0", "0", "ENDSEC"}));
  EXPECT_EQ(r.arcs, 1u);
  EXPECT_EQ(r.lines, 0u);
  const std::vector<StoredArc> arcs = Arcs();
  ASSERT_EQ(arcs.size(), 1u);
  const StoredArc& a = arcs[0];
  EXPECT_EQ(a.radius, 5 * MM);
  EXPECT_EQ(a.width, 288000);
  EXPECT_EQ(a.cx, kOx + 5 * MM);
  EXPECT_NEAR(a.cy, kOy, 1);
  // A positive bulge runs anticlockwise in the drawing: after the y turn the
  // ends are exchanged, so the arc starts at the second vertex.
  // The centre's y truncates a hair below the chord: the vectors tilt by a unit or two.
  EXPECT_NEAR(a.sx, 5 * MM, 2);
  EXPECT_NEAR(a.sy, 0, 3);
  EXPECT_NEAR(a.ex, -5 * MM, 2);
  EXPECT_NEAR(a.ey, 0, 3);
}

TEST_F(DxfImportTest, ANegativeBulgeKeepsItsEndsAndFindsItsCentreOnTheOtherSide) {
  // Bulge -0.5 from (0, 0) to (8, 0): h = 4, s = -2, r = (16 + 4) / -4 = -5,
  // t = tan(2 atan(-0.5)) = -4/3: the centre is (4, 0) + (0, 8) / (-8/3) = (4, -3).
  Import(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "10", "0", "20", "0", "42", "-0.5", "10", "8",
              "20", "0", "0", "ENDSEC"}));
  const std::vector<StoredArc> arcs = Arcs();
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0].radius, 5 * MM);
  EXPECT_NEAR(arcs[0].cx, kOx + 4 * MM, 1);
  EXPECT_NEAR(arcs[0].cy, kOy + 3 * MM, 1);
  EXPECT_NEAR(arcs[0].sx, -4 * MM, 2);  // from the centre to the first vertex
  EXPECT_NEAR(arcs[0].sy, -3 * MM, 2);
  EXPECT_NEAR(arcs[0].ex, 4 * MM, 2);
  EXPECT_NEAR(arcs[0].ey, -3 * MM, 2);
}

TEST_F(DxfImportTest, ABulgeBetweenCoincidentVerticesDrawsNothing) {
  const DXFImportResult r = Import(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "10", "1", "20", "1",
                                        "42", "0.7", "10", "1", "20", "1", "10", "2", "20", "1", "0", "ENDSEC"}));
  EXPECT_EQ(r.arcs, 0u);
  EXPECT_EQ(r.lines, 1u);
  EXPECT_EQ(r.skipped, 0u);
}

TEST_F(DxfImportTest, AnArcHasItsEndsExchanged) {
  const DXFImportResult r = Import(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ARC", "10", "2", "20", "3", "40",
                                        "10", "50", "0", "51", "90", "0", "ENDSEC"}));
  EXPECT_EQ(r.arcs, 1u);
  const std::vector<StoredArc> arcs = Arcs();
  ASSERT_EQ(arcs.size(), 1u);
  // The drawing's end at 90 degrees lies above the centre, so below it on the board.
  EXPECT_EQ(arcs[0], (StoredArc{kOx + 2 * MM, kOy - 3 * MM, 10 * MM, 0, -10 * MM, 10 * MM, 0, 1}));
}

TEST_F(DxfImportTest, ACircleIsAFullArc) {
  Import(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "CIRCLE", "10", "-1", "20", "1", "40", "2.5", "0", "ENDSEC"}));
  const std::vector<StoredArc> arcs = Arcs();
  ASSERT_EQ(arcs.size(), 1u);
  const std::int32_t r = 2 * MM + MM / 2;
  EXPECT_EQ(arcs[0], (StoredArc{kOx - MM, kOy - MM, r, r, 0, r, 0, 1}));
}

TEST_F(DxfImportTest, APolylineJoinsItsVerticesAndLeavesTheSeqendPending) {
  const DXFImportResult r = Import(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "POLYLINE", "66", "1", "10", "0",
                                        "20", "0", "0", "VERTEX", "10", "0", "20", "0", "0", "VERTEX", "10", "1",
                                        "20", "0", "42", "1", "0", "VERTEX", "10", "1", "20", "1", "0", "SEQEND",
                                        "0", "LINE", "10", "7", "20", "7", "11", "8", "21", "7", "0", "POLYLINE",
                                        "0", "LINE", "11", "1", "0", "ENDSEC"}));
  EXPECT_EQ(r.lines, 4u);
  std::vector<StoredLine> expected = {{kOx, kOy, kOx + MM, kOy, 1},
                                      {kOx + MM, kOy, kOx + MM, kOy - MM, 1},
                                      {kOx + 7 * MM, kOy - 7 * MM, kOx + 8 * MM, kOy - 7 * MM, 1},
                                      {kOx, kOy, kOx + MM, kOy, 1}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Lines(), expected);
}

TEST_F(DxfImportTest, AFileEndingMidEntityKeepsWhatWasMade) {
  const DXFImportResult r = Import(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "11", "1", "0", "CIRCLE",
                                        "40", "1", "0", "LINE", "10", "5"}));
  EXPECT_EQ(r.lines, 1u);
  EXPECT_EQ(r.arcs, 1u);
  EXPECT_EQ(r.unreadableLine, 0u);
  EXPECT_EQ(r.cutShortLine, 16u);  // its last line: the section never ended
  EXPECT_EQ(r.cutShortSection, "ENTITIES");
  EXPECT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Arcs().size(), 1u);
}

// Where the data ends tells whether the file was cut short: anywhere before
// the EOF group that closes a DXF file it was, inside a section or after one.
TEST_F(DxfImportTest, DataEndingInsideASectionIsCutShort) {
  struct Case {
    const char* what;
    std::string text;
    std::uint32_t line;
    const char* section;
    bool empty = false;  // no group at all: named as empty, not as cut short
  };
  const Case cases[] = {
      {"whole, with EOF", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "11", "1", "0", "ENDSEC", "0", "EOF"}), 0,
       ""},
      {"cut after the last ENDSEC, before EOF",
       Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "11", "1", "0", "ENDSEC"}), 10, ""},
      {"cut inside the EOF group", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "EO"}), 8, ""},
      {"whole, EOF without a line end", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF", 0, ""},
      {"whole, EOF padded with blanks", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\n EOF \t\n", 0, ""},
      {"whole, Ctrl+Z right after EOF", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\x1A", 0, ""},
      {"whole, blanks and Ctrl+Z after EOF", "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF  \x1A", 0, ""},
      {"whole, Ctrl+Z on a line of its own", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n\x1A", 0, ""},
      {"cut, Ctrl+Z inside the EOF group", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEO\x1A", 8, ""},
      {"cut before a value", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10"}), 7, "ENTITIES"},
      {"cut in a code line of blanks", "0\nSECTION\n2\nENTITIES\n  ", 5, "ENTITIES"},
      {"cut at a group's end in ENTITIES", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "11", "1"}), 8,
       "ENTITIES"},
      {"cut in the HEADER", Dxf({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1014"}), 8, "HEADER"},
      {"cut after SECTION", Dxf({"0", "SECTION"}), 2, "(unnamed)"},
      {"an entity after the last ENDSEC", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "LINE"}), 8, ""},
      {"a blank line alone", "\n", 0, "", true},
      {"no data", "", 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DXFImportResult r = Import(c.text);
    EXPECT_EQ(r.cutShortLine, c.line);
    EXPECT_EQ(r.cutShortSection, c.section);
    EXPECT_EQ(r.empty, c.empty);
  }
}

// A file saved as UTF-8 by an editor opens with a byte-order mark: it is
// passed over, and the file reads as it would without it. Anywhere else the
// same bytes are no code.
TEST_F(DxfImportTest, AByteOrderMarkBeforeTheFirstCodeIsPassedOver) {
  const std::string body = Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "11", "1", "0", "ENDSEC", "0", "EOF"});
  const DXFImportResult r = Import("\xEF\xBB\xBF" + body);
  EXPECT_EQ(r.lines, 1u);
  EXPECT_EQ(r.unreadableLine, 0u);
  EXPECT_EQ(r.cutShortLine, 0u);
  const DXFImportResult twice = Import("\xEF\xBB\xBF\xEF\xBB\xBF" + body);
  EXPECT_EQ(twice.lines, 0u);
  EXPECT_EQ(twice.unreadableLine, 1u);
}

// The session's end (SIGTERM) while a large file is imported: the import
// stops at its next tick and takes out what it had stored, so that the
// board the backups keep is the board as it was before the import.
TEST_F(DxfImportTest, AnImportTheSessionsEndStopsLeavesTheDesignAsItWas) {
  ASSERT_TRUE(AddDXFLine(design, 1, 2, 3, 4, 5, 1));  // the board's own outline
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 3000; ++i) text += "0\nLINE\n10\n" + std::to_string(i % 1000) + "\n20\n0\n11\n1\n21\n1\n";
  text += "0\nENDSEC\n0\nEOF\n";
  int calls = 0;
  const pl3::LongWorkHook before = pl3::SetLongWorkHook({[](void* heard, std::size_t, std::size_t) {
    if (++*static_cast<int*>(heard) == 5) raise(SIGTERM);
  }, &calls});
  pl3::CloseWindowOnSignals(reinterpret_cast<HWND>(1));  // no window to post to
  const DXFImportResult r = Import(text);
  pl3::CloseWindowOnSignals(nullptr);
  pl3::SetLongWorkHook(before);
  EXPECT_EQ(calls, 5) << "it stopped at the first tick after the signal";
  EXPECT_TRUE(r.sessionEnded);
  EXPECT_EQ(r.lines, 0u);
  EXPECT_EQ(Lines(), (std::vector<StoredLine>{{1, 2, 3, 4, 5}})) << "only the board's own outline is left";

  const DXFImportResult whole = Import(text);
  EXPECT_FALSE(whole.sessionEnded);
  EXPECT_EQ(whole.lines, 3000u);
  EXPECT_EQ(Lines().size(), 3001u);
}

// The same end met far into a larger file, when tens of thousands of lines
// are already stored: every one of them is taken out again.
TEST_F(DxfImportTest, AnImportStoppedFarIntoALargeFileTakesOutEveryLineItStored) {
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 60000; ++i)
    text += "0\nLINE\n10\n" + std::to_string(i % 1000) + "\n20\n" + std::to_string(i / 1000) + "\n11\n1\n21\n1\n";
  text += "0\nENDSEC\n0\nEOF\n";
  for (const int heardAt : {2, 40, 100, 200}) {
    SCOPED_TRACE(heardAt);
    ASSERT_TRUE(AddDXFLine(design, 1, 2, 3, 4, 5, 1));  // the board's own outline
    struct Heard {
      int calls = 0;
      int at = 0;
    } heard{0, heardAt};
    const pl3::LongWorkHook before = pl3::SetLongWorkHook({[](void* context, std::size_t, std::size_t) {
      auto* h = static_cast<Heard*>(context);
      if (++h->calls == h->at) raise(SIGTERM);
    }, &heard});
    pl3::CloseWindowOnSignals(reinterpret_cast<HWND>(1));  // no window to post to
    const DXFImportResult r = Import(text);
    pl3::CloseWindowOnSignals(nullptr);
    pl3::SetLongWorkHook(before);
    EXPECT_TRUE(r.sessionEnded);
    EXPECT_EQ(Lines().size(), 1u) << "only the board's own outline is left";
    EXPECT_EQ(Lines().front(), (StoredLine{1, 2, 3, 4, 5}));
    for (Tower* t = GetChildTower(design, Type_BoardOutlineLine); t; ReleaseTower(&t))
      if (FindNextEntity(t)) DeleteEntity(t);
  }
}

// The session's end once the file is read, while Insert DXF records its undo
// step (a large import's step takes a while): the step and the pieces are
// taken back, no box is shown, and the history is as before the import.
TEST_F(DxfImportTest, TheSessionsEndWhileTheImportsStepIsRecordedTakesTheImportBack) {
  window->UndoStep = NewUndoStepNumber();
  EntityRecord track;
  std::memset(static_cast<void*>(&track), 0, sizeof track);
  InitialiseEntityRecord(&track, Type_Track, &pl3::kIdentityTransform, 1);
  Tower* before = InsertEntityWithUndo(&track, design);
  ReleaseTower(&before);
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 3000; ++i) text += "0\nLINE\n10\n" + std::to_string(i % 1000) + "\n20\n0\n11\n1\n21\n1\n";
  text += "0\nENDSEC\n0\nEOF\n";
  const std::string path = pl3test::MakeTempDir("dxf_ended") + "/large.dxf";
  pl3test::WriteFileBytes(path, text);
  // The signal comes at the first tick that finds every line stored.
  struct Watch {
    decltype(this) test;
    bool sent;
  } watch{this, false};
  const pl3::LongWorkHook hook = pl3::SetLongWorkHook({[](void* context, std::size_t, std::size_t) {
    auto* w = static_cast<Watch*>(context);
    if (!w->sent && w->test->Lines().size() == 3000u) {
      w->sent = true;
      raise(SIGTERM);
    }
  }, &watch});
  pl3::ClearResponderRecords();
  pl3::PushPathAnswer(path);
  pl3::CloseWindowOnSignals(reinterpret_cast<HWND>(1));  // no window to post to
  const int imported = ImportDXFCommand(nullptr);
  pl3::CloseWindowOnSignals(nullptr);
  pl3::SetLongWorkHook(hook);
  ASSERT_TRUE(watch.sent) << "the signal never came";
  EXPECT_EQ(imported, 0);
  EXPECT_TRUE(Lines().empty()) << "the import was left in the design";
  EXPECT_TRUE(LogLines().empty());
  for (const auto& record : pl3::ResponderRecords()) EXPECT_NE(record.kind, pl3::ResponderKind::MessageBox);
  // The history is as before: Undo takes the track, and nothing is left to redo.
  EXPECT_EQ(GetNextRedoStep(), -1);
  EXPECT_EQ(CountUndoStepEntries(0), 1u);
  UndoLastStep();
  Tower* tracks = GetChildTower(design, Type_Track);
  EXPECT_FALSE(tracks && FindNextEntity(tracks)) << "Undo did not take the track drawn before the import";
  ReleaseTower(&tracks);
  EXPECT_EQ(GetNextRedoStep(), static_cast<std::int64_t>(window->UndoStep - 1));
}

// A code whose value line the data no longer holds ends the file inside that
// group: cut short, at the code's line. A code line without a number with
// more lines after it is unreadable.
TEST_F(DxfImportTest, AMissingValueLineAtTheEndIsReportedWithItsLine) {
  const DXFImportResult r = Import(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "11", "1", "0", "LINE", "10"}));
  EXPECT_EQ(r.lines, 1u);
  EXPECT_EQ(r.unreadableLine, 0u);
  EXPECT_EQ(r.cutShortLine, 11u);
  EXPECT_EQ(r.cutShortSection, "ENTITIES");
  const DXFImportResult bad = Import(Dxf({"0", "SECTION", "2", "ENTITIES", "x", "LINE", "0", "ENDSEC", "0", "EOF"}));
  EXPECT_EQ(bad.unreadableLine, 5u);
  EXPECT_EQ(bad.cutShortLine, 0u);
}

TEST_F(DxfImportTest, CodesOfNewerWritersArePassedOver) {
  const DXFImportResult r = Import(Dxf({"0", "SECTION", "2", "HEADER", "9", "$CELWEIGHT", "370", "-1", "9",
                                        "$X", "420", "255", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES", "0",
                                        "LINE", "370", "25", "420", "16711680", "440", "33554432", "10", "1", "11",
                                        "2", "0", "ENDSEC", "0", "EOF"}));
  EXPECT_EQ(r.lines, 1u);
  EXPECT_EQ(r.unreadableLine, 0u);
  const std::vector<StoredLine> expected = {{kOx + MM, kOy, kOx + 2 * MM, kOy, 1}};
  EXPECT_EQ(Lines(), expected);
}

TEST_F(DxfImportTest, ALayerNamedLikeAnEntityDoesNotStartOne) {
  const DXFImportResult r = Import(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "TEXT", "8", "LINE", "10", "1", "1",
                                        "CIRCLE", "0", "ENDSEC"}));
  EXPECT_EQ(r.lines + r.arcs, 0u);
}

TEST_F(DxfImportTest, PiecesPastTheWorldRangeAreSkippedAndCounted) {
  // 1,500 mm is 2.16e9 world units; the rest lie in range.
  const DXFImportResult r = Import(Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "1500", "11", "1",
                                        "0", "LINE", "10", "nan", "11", "1", "0", "LINE", "10", "1", "11", "2", "0",
                                        "CIRCLE", "10", "1490", "40", "20", "0", "CIRCLE", "40", "-3", "0", "ARC",
                                        "40", "1e300", "0", "LWPOLYLINE", "10", "0", "42", "1e308", "10", "1", "0",
                                        "ENDSEC"}));
  EXPECT_EQ(r.lines, 2u);  // the "nan" text reads as 0
  EXPECT_EQ(r.arcs, 0u);
  EXPECT_EQ(r.skipped, 5u);
}

// Each kind of entity lands where the origin maps it; from an origin that
// puts pieces past the world's edge (a new window's (0, 0), where DXF's
// upward y runs below 0) those are not stored, wrapped or otherwise: each is
// counted and its entity named.
TEST_F(DxfImportTest, EveryKindLandsFromTheOriginOrIsNamedOutsideTheWorld) {
  const std::string drawing = Dxf({"0", "SECTION", "2", "ENTITIES",                                       // 1-4
                                   "0", "LINE", "10", "0", "20", "0", "11", "20", "21", "0",               // 5-14
                                   "0", "POLYLINE", "0", "VERTEX", "10", "0", "20", "0",                   // 15-22
                                   "0", "VERTEX", "10", "5", "20", "0", "0", "VERTEX", "10", "5", "20", "5",  // 23-34
                                   "0", "SEQEND",                                                         // 35-36
                                   "0", "CIRCLE", "10", "5", "20", "5", "40", "2",                         // 37-44
                                   "0", "ARC", "10", "0", "20", "0", "40", "10", "50", "0", "51", "90",    // 45-56
                                   "0", "LWPOLYLINE", "90", "2", "70", "1", "10", "0", "20", "0", "42", "1",  // 57-68
                                   "10", "4", "20", "0", "42", "1",                                       // 69-74
                                   "0", "ENDSEC", "0", "EOF"});
  using Named = std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t>>;
  struct Case {
    pl3::Point origin;
    std::uint32_t lines, arcs, outside;
    Named named;
  };
  const Case cases[] = {
      {{kOx, kOy}, 3, 4, 0, {}},
      // y = 0 is the world's edge: the pieces along it land, those above it
      // (in DXF's sense) would lie below 0.
      {{0, 0}, 2, 1, 4, {{"POLYLINE", 16, 1}, {"CIRCLE", 38, 1}, {"ARC", 46, 1}, {"LWPOLYLINE", 58, 1}}},
      {{kDXFWorldHigh, kDXFWorldHigh}, 0, 0, 7,
       {{"LINE", 6, 1}, {"POLYLINE", 16, 2}, {"CIRCLE", 38, 1}, {"ARC", 46, 1}, {"LWPOLYLINE", 58, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.origin.x) + ", " + std::to_string(c.origin.y));
    ReleaseTower(&design);
    design = towertest::NewTopLevelEntity(Type_SymbolDefinition);
    const DXFImportResult r = Import(drawing, c.origin);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.arcs, c.arcs);
    EXPECT_EQ(r.skipped, c.outside);
    EXPECT_EQ(r.outside, c.outside);
    EXPECT_EQ(Lines().size(), c.lines);
    EXPECT_EQ(Arcs().size(), c.arcs);
    for (const StoredLine& l : Lines())
      for (std::int32_t v : {l.x1, l.y1, l.x2, l.y2}) EXPECT_GE(v, 0);
    ASSERT_EQ(r.skippedEntities.size(), c.named.size());
    for (std::size_t i = 0; i < c.named.size(); ++i) {
      EXPECT_EQ(r.skippedEntities[i].name, std::get<0>(c.named[i]));
      EXPECT_EQ(r.skippedEntities[i].line, std::get<1>(c.named[i]));
      EXPECT_EQ(r.skippedEntities[i].pieces, std::get<2>(c.named[i]));
      EXPECT_EQ(r.skippedEntities[i].reason, DXFSkip_OutsideWorld);
    }
  }
  // Inside, each piece is where the origin maps it (y turned).
  ReleaseTower(&design);
  design = towertest::NewTopLevelEntity(Type_SymbolDefinition);
  Import(drawing);
  const std::vector<StoredLine> lines = {{kOx, kOy, kOx + 5 * MM, kOy, 1},
                                         {kOx, kOy, kOx + 20 * MM, kOy, 1},
                                         {kOx + 5 * MM, kOy, kOx + 5 * MM, kOy - 5 * MM, 1}};
  EXPECT_EQ(Lines(), lines);
  std::vector<std::pair<std::int32_t, std::int32_t>> centres;
  for (const StoredArc& a : Arcs()) centres.emplace_back(a.cx, a.cy);
  std::sort(centres.begin(), centres.end());
  // A bulge's centre is worked out through a tangent: a unit off at most.
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
      {kOx, kOy}, {kOx + 2 * MM, kOy}, {kOx + 2 * MM, kOy}, {kOx + 5 * MM, kOy - 5 * MM}};
  ASSERT_EQ(centres.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(centres[i].first, expected[i].first, 1) << i;
    EXPECT_NEAR(centres[i].second, expected[i].second, 1) << i;
  }
}

// Two lines into a new PCB symbol, whose origin is (0, 0): the first lies
// along the world's edge and lands; the second would run below it and is
// not stored; the box and the log name it and say why.
TEST_F(DxfImportTest, PiecesOutsideTheWorldAreNamedInTheBoxAndTheLog) {
  window->CoordinateOrigin = {0, 0};
  const std::string path = pl3test::MakeTempDir("dxf_outside") + "/two.dxf";
  pl3test::WriteFileBytes(path, Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "10", "0", "20", "0",
                                     "11", "20", "21", "0", "0", "LINE", "8", "0", "10", "20", "20", "0", "11", "20",
                                     "21", "10", "0", "ENDSEC", "0", "EOF"}));
  pl3::ClearResponderRecords();
  pl3::PushPathAnswer(path);
  EXPECT_EQ(ImportDXFCommand(nullptr), 1);
  const std::vector<StoredLine> landed = {{0, 0, 20 * MM, 0, 1}};
  EXPECT_EQ(Lines(), landed);
  const std::string said =
      "The DXF file \"" + path + "\" has 1 piece that was not imported: 1 lies outside the world from the window's "
      "coordinate origin (the world runs from 0 to 1491.31 mm on each axis; the origin stands at 0, 0 mm). Not "
      "imported: the LINE of line 18. 1 line and 0 arcs were imported from it.";
  const auto& records = pl3::ResponderRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].caption, "Insert DXF");
  EXPECT_EQ(records[1].text, said);
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_EQ(LogLines()[0], std::make_pair(said, kConsoleIconWarning));
}

// Insert DXF is one undo step: Undo takes away exactly what it stored and
// leaves the edit before it; Redo brings it all back.
TEST_F(DxfImportTest, AnImportIsOneUndoStep) {
  window->UndoStep = NewUndoStepNumber();
  EntityRecord track;
  std::memset(static_cast<void*>(&track), 0, sizeof track);
  InitialiseEntityRecord(&track, Type_Track, &pl3::kIdentityTransform, 1);
  Tower* before = InsertEntityWithUndo(&track, design);
  ReleaseTower(&before);
  const std::string path = pl3test::MakeTempDir("dxf_undo") + "/outline.dxf";
  pl3test::WriteFileBytes(path, Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "11", "1", "0", "ARC", "40", "3",
                                     "51", "90", "0", "LWPOLYLINE", "10", "0", "10", "1", "10", "2", "0", "ENDSEC",
                                     "0", "EOF"}));
  pl3::PushPathAnswer(path);
  EXPECT_EQ(ImportDXFCommand(nullptr), 1);
  auto count = [&](std::uint16_t code) {
    std::size_t n = 0;
    Tower* t = GetChildTower(design, code);
    while (t && FindNextEntity(t)) ++n;
    ReleaseTower(&t);
    return n;
  };
  ASSERT_EQ(Lines().size(), 3u);
  ASSERT_EQ(Arcs().size(), 1u);
  EXPECT_EQ(count(Type_Track), 1u);
  const std::vector<StoredLine> lines = Lines();
  Tower* caption = FindUndoStepCaption(window->UndoStep - 1);
  ASSERT_NE(caption, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(TowerPayload(caption)), "Insert DXF");
  ReleaseTower(&caption);
  UndoLastStep();
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(Arcs().empty());
  EXPECT_EQ(count(Type_Track), 1u);  // the edit before the import stays
  RedoNextStep();
  EXPECT_EQ(Lines(), lines);
  EXPECT_EQ(Arcs().size(), 1u);
  EXPECT_EQ(count(Type_Track), 1u);
  UndoLastStep();
  UndoLastStep();
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(count(Type_Track), 0u);
}

// An import undone, then another Insert DXF: one that stores something is a
// new change and drops the undone import (Redo has nothing left), one whose
// every piece lies outside the world changed nothing, so the history stays
// as it was and Redo brings back the undone import, whole.
TEST_F(DxfImportTest, AnImportOfNothingLeavesTheHistoryAsItWas) {
  window->CoordinateOrigin = {0, 0};
  const std::string folder = pl3test::MakeTempDir("dxf_redo");
  const std::string first = folder + "/first.dxf", inside = folder + "/inside.dxf", outside = folder + "/outside.dxf";
  pl3test::WriteFileBytes(first, Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "11", "1", "0", "LINE", "10",
                                      "1", "11", "2", "0", "ENDSEC", "0", "EOF"}));
  pl3test::WriteFileBytes(inside, Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "5", "11", "6", "0",
                                       "ENDSEC", "0", "EOF"}));
  // Below the origin once the y axis is turned: outside the world, which
  // starts at the origin.
  pl3test::WriteFileBytes(outside, Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "21", "10", "0", "ENDSEC",
                                        "0", "EOF"}));
  const struct {
    const std::string& second;
    int imported;
    bool redoLeft;
  } cases[] = {{inside, 1, false}, {outside, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    window->UndoStep = NewUndoStepNumber();
    pl3::PushPathAnswer(first);
    ASSERT_EQ(ImportDXFCommand(nullptr), 1);
    const std::vector<StoredLine> imported = Lines();
    ASSERT_EQ(imported.size(), 2u);
    UndoLastStep();
    ASSERT_TRUE(Lines().empty());
    const std::int64_t redo = GetNextRedoStep();
    ASSERT_NE(redo, -1);
    pl3::PushPathAnswer(c.second);
    EXPECT_EQ(ImportDXFCommand(nullptr), c.imported);
    EXPECT_EQ(GetNextRedoStep(), c.redoLeft ? redo : -1);
    if (!c.redoLeft) {
      // The second import is what Undo takes; the first cannot come back.
      UndoLastStep();
      RedoNextStep();
      EXPECT_EQ(Lines().size(), 1u);
      UndoLastStep();
      continue;
    }
    EXPECT_TRUE(Lines().empty());
    RedoNextStep();
    EXPECT_EQ(Lines(), imported);
    EXPECT_EQ(GetNextRedoStep(), -1);
    UndoLastStep();
  }
}

TEST_F(DxfImportTest, TheMessagesSayWhatWasSkippedAndWhereReadingStopped) {
  const char* path = "/home/ann/board.dxf";
  pl3::ClearResponderRecords();
  ReportDXFImport(nullptr, path, Reported(3, 0, 0, 0, 0, ""));
  EXPECT_TRUE(pl3::ResponderRecords().empty());
  EXPECT_TRUE(LogLines().empty());
  ReportDXFImport(nullptr, path, Reported(3, 0, 8, 41, 0, ""));
  ReportDXFImport(nullptr, path, Reported(3, 2, 0, 0, 57, "ENTITIES"));
  const auto& records = pl3::ResponderRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text,
            "The DXF file \"/home/ann/board.dxf\" has 8 pieces that were not imported: 8 have no radius. 3 lines "
            "and 0 arcs were imported from it.");
  const std::string stopped =
      "The DXF file \"/home/ann/board.dxf\" could not be read past line 41; 3 lines and 0 arcs were imported "
      "from it.";
  const std::string cut =
      "The DXF file \"/home/ann/board.dxf\" ends at line 57, inside its ENTITIES section: it looks cut short. 3 "
      "lines and 2 arcs were imported from it.";
  EXPECT_EQ(records[1].text, stopped);
  EXPECT_EQ(records[2].text, cut);
  // Each is a warning in the document's log too.
  std::vector<std::pair<std::string, std::uint32_t>> expected = {
      {records[0].text, kConsoleIconWarning}, {stopped, kConsoleIconWarning}, {cut, kConsoleIconWarning}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(LogLines(), expected);
}

// ---- The command ----------------------------------------------------------------

TEST_F(DxfImportTest, TheCommandAsksForTheFileAndImportsIt) {
  const std::string folder = pl3test::MakeTempDir("dxf_command");
  const std::string path = folder + "/board.dxf";
  pl3test::WriteFileBytes(path, Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "11", "1", "0", "ENDSEC"}));
  pl3::ClearResponderRecords();
  pl3::PushPathAnswer(path);
  EXPECT_EQ(ImportDXFCommand(nullptr), 1);
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  const pl3::ResponderRecord& dialog = pl3::ResponderRecords()[0];
  EXPECT_EQ(dialog.kind, pl3::ResponderKind::OpenFile);
  EXPECT_EQ(dialog.caption, "Select DXF File");
  EXPECT_EQ(dialog.text, "DXF (R14) File (*.DXF)|*.DXF");
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(DxfImportTest, AFileThatDoesNotExistIsReported) {
  const std::string path = pl3test::MakeTempDir("dxf_missing") + "/gone.dxf";
  pl3::ClearResponderRecords();
  pl3::PushPathAnswer(pl3::ProgramPath(path));  // the program's form; the box shows the host's
  EXPECT_EQ(ImportDXFCommand(nullptr), 0);
  const auto& records = pl3::ResponderRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].caption, "Open DXF Error");
  EXPECT_EQ(records[1].text, "File \"" + path + "\" does not exist.");
}

// A giant file is refused unread, with its size, in a box and the log: a
// 3 GB drawing was once read whole (3.6 GB resident, past five minutes).
// Paths that are no file say what they are. Sparse files cost no disk.
TEST_F(DxfImportTest, AFileTooLargeOrNoFileIsRefusedUnreadWithItsReason) {
  const pl3test::HangGuard guard;
  const std::string folder = pl3test::MakeTempDir("dxf_giant");
  struct Case {
    std::string path;
    std::string reason;
  };
  std::vector<Case> cases;
  for (const std::uint64_t size : {std::uint64_t{3} << 30, kDXFMaxFileBytes + 1}) {
    const std::string path = folder + "/giant-" + std::to_string(size) + ".dxf";
    pl3test::WriteFileBytes(path, Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "11", "1", "0", "ENDSEC"}));
    std::filesystem::resize_file(path, size);
    cases.push_back({path, pl3::FileProblemText({pl3::FileProblem::kTooLarge, size, kDXFMaxFileBytes})});
  }
  for (const pl3test::BadFile& bad : pl3test::MakeBadFiles("dxf-bad", kDXFMaxFileBytes + 1))
    cases.push_back({bad.path, pl3::FileProblemText({bad.problem, kDXFMaxFileBytes + 1, kDXFMaxFileBytes})});
  ASSERT_EQ(cases[0].reason, "it is larger than 256 MB (3 GB)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    pl3::ClearResponderRecords();
    const std::size_t logged = LogLines().size();
    const DXFImportResult result = ImportDXF(design, {0, 0}, pl3::ProgramPath(c.path).c_str());
    EXPECT_EQ(result.refusal, c.reason);
    EXPECT_EQ(result.lines + result.arcs, 0u);
    ReportDXFImport(nullptr, pl3::ProgramPath(c.path).c_str(), result);
    const std::string said = "The DXF file \"" + c.path + "\" cannot be read: " + c.reason + ".";
    ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
    EXPECT_EQ(pl3::ResponderRecords()[0].text, said);
    const auto log = LogLines();
    ASSERT_EQ(log.size(), logged + 1);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const auto& line) {
      return line.first == said && line.second == kConsoleIconWarning;
    }));
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_F(DxfImportTest, TheCommandDoesNothingWhenCancelled) {
  pl3::ClearResponderRecords();
  pl3::PushCancelAnswer();
  EXPECT_EQ(ImportDXFCommand(nullptr), 0);
  EXPECT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_TRUE(Lines().empty());
}

// ---- Real files ------------------------------------------------------------------

// What the ENTITIES section of a file should give, worked out from its groups
// the simple way: one line per LINE, one arc per ARC or CIRCLE, a line per
// VERTEX after a POLYLINE's first, and per LWPOLYLINE piece a line or (with a
// bulge) an arc; with the ends of each piece for the range check.
struct Expected {
  std::uint32_t lines = 0, arcs = 0;
};

Expected CountEntities(const std::string& text) {
  std::vector<std::pair<int, std::string>> groups;
  std::size_t at = 0;
  auto nextLine = [&](std::string& line) {
    if (at >= text.size()) return false;
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    return true;
  };
  std::string code, value;
  while (nextLine(code) && nextLine(value)) groups.emplace_back(std::stoi(code), value);
  auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    return s;
  };
  Expected e;
  bool inEntities = false;
  std::string entity;
  std::uint32_t vertices = 0;   // of the POLYLINE or LWPOLYLINE being read
  std::vector<double> bulges;   // LWPOLYLINE
  std::vector<std::pair<double, double>> points;
  bool closed = false;
  auto finish = [&] {
    if (entity == "LINE") ++e.lines;
    if (entity == "ARC" || entity == "CIRCLE") ++e.arcs;
    if (entity == "LWPOLYLINE") {
      if (closed && !points.empty()) {
        points.push_back(points.front());
        bulges.push_back(bulges.front());
      }
      for (std::size_t i = 1; i < points.size(); ++i) {
        if (bulges[i - 1] == 0) {
          ++e.lines;
        } else if (points[i - 1] != points[i]) {
          ++e.arcs;
        }
      }
    }
  };
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const int c = groups[i].first;
    const std::string v = trim(groups[i].second);
    if (c == 0) {
      if (inEntities) finish();
      entity.clear();
      if (v == "SECTION" && i + 1 < groups.size()) {
        inEntities = trim(groups[i + 1].second) == "ENTITIES";
      } else if (v == "ENDSEC") {
        inEntities = false;
      } else if (inEntities) {
        entity = v;
        if (v == "POLYLINE") vertices = 0;
        if (v == "VERTEX" && vertices++ > 0) ++e.lines;
        if (v == "LWPOLYLINE") {
          points.clear();
          bulges.clear();
          closed = false;
        }
      }
      continue;
    }
    if (entity != "LWPOLYLINE") continue;
    if (c == 10) {
      points.emplace_back(std::stod(v), 0.0);
      bulges.push_back(0.0);
    }
    if (c == 20) points.back().second = std::stod(v);
    if (c == 42) bulges.back() = std::stod(v);
    if (c == 70) closed = (std::stoi(v) & 1) != 0;
  }
  return e;
}

std::vector<std::string> SharedDxfFiles() {
  std::vector<std::string> files;
  const std::string shared = pl3test::SharedTestDataDir();
  if (shared.empty()) return files;
  for (const auto& entry : std::filesystem::directory_iterator(shared + "/dxf"))
    if (entry.path().extension() == ".dxf" || entry.path().extension() == ".DXF") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(DxfImportTest, RealFilesGiveTheLinesAndArcsOfTheirEntitiesSection) {
  const std::vector<std::string> files = SharedDxfFiles();
  if (files.empty()) GTEST_SKIP() << "../shared/testdata/dxf is absent: the real-file checks need it";
  std::uint32_t checked = 0;
  for (const std::string& path : files) {
    const std::string name = std::filesystem::path(path).filename();
    if (name.find("closed_polyline_with_bulge") != std::string::npos) continue;  // far off: below
    ReleaseTower(&design);
    design = towertest::NewTopLevelEntity(Type_SymbolDefinition);
    const Expected expected = CountEntities(pl3test::ReadFileBytes(path));
    const DXFImportResult r = ImportDXF(design, kDrawingOrigin, path.c_str());
    EXPECT_TRUE(r.opened) << name;
    EXPECT_EQ(r.unreadableLine, 0u) << name;
    EXPECT_EQ(r.cutShortLine, 0u) << name;
    // Every piece is made or, when it would leave the world (more than
    // 745 mm from the origin along an axis), skipped and counted.
    EXPECT_EQ(r.lines + r.arcs + r.skipped, expected.lines + expected.arcs) << name;
    EXPECT_EQ(Lines().size(), r.lines) << name;
    EXPECT_EQ(Arcs().size(), r.arcs) << name;
    for (const StoredLine& l : Lines())
      for (std::int32_t v : {l.x1, l.y1, l.x2, l.y2}) ASSERT_GE(v, 0) << name;
    // Two drawings reach past that: an 8 m sample and circles 1.9 m out.
    const bool farReaching = name == "dxfviewer__sample.dxf" || name == "ezdxf__issue1106.dxf";
    if (!farReaching) {
      EXPECT_EQ(r.skipped, 0u) << name;
      EXPECT_EQ(r.lines, expected.lines) << name;
      EXPECT_EQ(r.arcs, expected.arcs) << name;
    } else {
      EXPECT_GT(r.skipped, 0u) << name;
    }
    if (name == "ezdxf__small_r14.dxf") {
      EXPECT_EQ(r.lines + r.arcs, 0u);
    }
    if (name == "dxfviewer__Gear_Sample-iss4.DXF") {
      EXPECT_EQ(r.lines, 2852u - 255u);
    }
    ++checked;
  }
  EXPECT_GE(checked, 10u);
}

TEST_F(DxfImportTest, CrlfFilesImportLikeTheirLfCopies) {
  const std::vector<std::string> files = SharedDxfFiles();
  if (files.empty()) GTEST_SKIP() << "../shared/testdata/dxf is absent: the real-file checks need it";
  for (const char* name : {"librecad__hl_18.dxf", "dxfparser__extendeddata.dxf"}) {
    ReleaseTower(&design);
    design = towertest::NewTopLevelEntity(Type_SymbolDefinition);
    std::string crlf = pl3test::ReadFileBytes(pl3test::SharedTestDataDir() + "/dxf/" + name);
    ASSERT_NE(crlf.find("\r\n"), std::string::npos) << name;
    std::string lf;
    for (char c : crlf)
      if (c != '\r') lf += c;
    const DXFImportResult a = Import(crlf, kDrawingOrigin);
    const std::vector<StoredLine> linesA = Lines();
    const std::size_t arcsA = Arcs().size();
    ReleaseTower(&design);
    design = towertest::NewTopLevelEntity(Type_SymbolDefinition);
    const DXFImportResult b = Import(lf, kDrawingOrigin);
    EXPECT_GT(a.lines, 0u) << name;
    EXPECT_EQ(a.lines, b.lines) << name;
    EXPECT_EQ(a.arcs, b.arcs) << name;
    EXPECT_EQ(linesA, Lines()) << name;
    EXPECT_EQ(arcsA, Arcs().size()) << name;
  }
}

// A real drawing of 8 LINEs cut at run time after the group that ends its
// 4th (the 5th LINE's name, whose values are gone): the command imports the 4,
// and the box and the log say where the file ended and what was taken.
TEST_F(DxfImportTest, ARealFileCutInItsEntitiesSaysWhereItEndedAndWhatItTook) {
  const std::vector<std::string> files = SharedDxfFiles();
  if (files.empty()) GTEST_SKIP() << "../shared/testdata/dxf is absent: the real-file checks need it";
  const std::string whole = pl3test::ReadFileBytes(pl3test::SharedTestDataDir() + "/dxf/dxfparser__extendeddata.dxf");
  const std::size_t entities = whole.find("ENTITIES");
  ASSERT_NE(entities, std::string::npos);
  std::size_t at = entities;
  for (int i = 0; i < 5; ++i) at = whole.find("\nLINE\r\n", at + 1);
  ASSERT_NE(at, std::string::npos);
  const std::string part = whole.substr(0, at + 7);  // through the 5th "LINE" and its line end
  const std::string path = pl3test::MakeTempDir("dxf_cut") + "/cut.dxf";
  pl3test::WriteFileBytes(path, part);
  pl3::ClearResponderRecords();
  pl3::PushPathAnswer(path);
  EXPECT_EQ(ImportDXFCommand(nullptr), 1);
  EXPECT_EQ(Lines().size(), 4u);
  const auto lines = static_cast<std::uint32_t>(std::count(part.begin(), part.end(), '\n'));
  const std::string said = "The DXF file \"" + path + "\" ends at line " + std::to_string(lines) +
                           ", inside its ENTITIES section: it looks cut short. 4 lines and 0 arcs were imported "
                           "from it.";
  const auto& records = pl3::ResponderRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].text, said);
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_EQ(LogLines()[0].first, said);
}

// A file that is whole (it ends with its EOF group) but holds nothing the
// import takes says so, as an empty file does: in an "Insert DXF" box and as
// a warning in the document's log, both naming the file.
TEST_F(DxfImportTest, AWholeFileHoldingNothingToImportSaysSo) {
  const std::string folder = pl3test::MakeTempDir("dxf_nothing");
  struct Case {
    const char* name;
    std::string text;
  };
  std::vector<Case> cases = {
      {"only-eof.dxf", Dxf({"0", "EOF"})},
      {"header-only.dxf", Dxf({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1014", "0", "ENDSEC", "0", "EOF"})},
      {"empty-entities.dxf", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "EOF"})},
      {"text-only.dxf", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "TEXT", "10", "1", "20", "1", "1", "hello", "0",
                             "ENDSEC", "0", "EOF"})},
      {"lines-in-blocks.dxf", Dxf({"0", "SECTION", "2", "BLOCKS", "0", "LINE", "11", "1", "0", "ENDSEC", "0", "EOF"})},
  };
  const std::vector<std::string> shared = SharedDxfFiles();
  for (const std::string& path : shared)
    if (path.find("small_r14") != std::string::npos) cases.push_back({"", pl3test::ReadFileBytes(path)});
  for (const Case& c : cases) {
    const std::string path = folder + "/" + (*c.name ? c.name : "small_r14.dxf");
    SCOPED_TRACE(path);
    pl3test::WriteFileBytes(path, c.text);
    pl3::ClearResponderRecords();
    const std::size_t logged = LogLines().size();
    pl3::PushPathAnswer(path);
    EXPECT_EQ(ImportDXFCommand(nullptr), 0);
    const std::string said =
        "The DXF file \"" + path + "\" holds nothing to import: no lines, polylines, circles or arcs among its entities.";
    const auto& records = pl3::ResponderRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].kind, pl3::ResponderKind::MessageBox);
    EXPECT_EQ(records[1].caption, "Insert DXF");
    EXPECT_EQ(records[1].text, said);
    const auto log = LogLines();
    EXPECT_EQ(log.size(), logged + 1);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const auto& line) {
      return line.first == said && line.second == kConsoleIconWarning;
    }));
  }
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(Arcs().empty());
  // A file that made something, passed pieces over or was cut short says
  // nothing of the kind: only what the other messages say.
  pl3::ClearResponderRecords();
  ReportDXFImport(nullptr, "/home/ann/board.dxf", Reported(1, 0, 0, 0, 0, ""));
  ReportDXFImport(nullptr, "/home/ann/board.dxf", Reported(0, 0, 2, 0, 0, ""));
  ReportDXFImport(nullptr, "/home/ann/board.dxf", Reported(0, 0, 0, 0, 9, "ENTITIES"));
  ASSERT_EQ(pl3::ResponderRecords().size(), 2u);
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    EXPECT_EQ(r.text.find("nothing to import"), std::string::npos) << r.text;
}

// A whole file that holds something the import takes (lines alone, arcs
// alone, a circle alone) is imported through the command and never called
// empty; nor is one whose every piece lay past the world (it was read, and
// passed over pieces, which its own message names).
TEST_F(DxfImportTest, AWholeFileHoldingLinesOrArcsAloneIsImportedAndNotCalledEmpty) {
  const std::string folder = pl3test::MakeTempDir("dxf_something");
  const struct {
    const char* name;
    std::string text;
    std::size_t lines, arcs;
  } cases[] = {
      {"line.dxf", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "11", "1", "0", "ENDSEC", "0", "EOF"}), 1, 0},
      {"arc.dxf",
       Dxf({"0", "SECTION", "2", "ENTITIES", "0", "ARC", "10", "2", "20", "3", "40", "10", "50", "0", "51", "90", "0",
            "ENDSEC", "0", "EOF"}),
       0, 1},
      {"circles.dxf",
       Dxf({"0", "SECTION", "2", "ENTITIES", "0", "CIRCLE", "10", "-1", "20", "1", "40", "2.5", "0", "CIRCLE", "40", "1",
            "0", "ENDSEC", "0", "EOF"}),
       0, 2},
      {"far.dxf", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "CIRCLE", "10", "1490", "40", "20", "0", "ENDSEC", "0", "EOF"}),
       0, 0},
  };
  for (const auto& c : cases) {
    const std::string path = folder + "/" + c.name;
    SCOPED_TRACE(path);
    pl3test::WriteFileBytes(path, c.text);
    const std::size_t lines = Lines().size(), arcs = Arcs().size();
    pl3::ClearResponderRecords();
    pl3::PushPathAnswer(path);
    EXPECT_EQ(ImportDXFCommand(nullptr), c.lines + c.arcs > 0 ? 1 : 0);
    EXPECT_EQ(Lines().size(), lines + c.lines);
    EXPECT_EQ(Arcs().size(), arcs + c.arcs);
    for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
      EXPECT_EQ(r.text.find("nothing to import"), std::string::npos) << r.text;
    for (const auto& line : LogLines()) EXPECT_EQ(line.first.find("nothing to import"), std::string::npos) << line.first;
  }
}

TEST_F(DxfImportTest, TheFarOffDrawingIsSkippedWithTheMessage) {
  const std::vector<std::string> files = SharedDxfFiles();
  if (files.empty()) GTEST_SKIP() << "../shared/testdata/dxf is absent: the real-file checks need it";
  const std::string path = pl3test::SharedTestDataDir() + "/dxf/gdal__closed_polyline_with_bulge.dxf";
  pl3::ClearResponderRecords();
  pl3::PushPathAnswer(path);
  EXPECT_EQ(ImportDXFCommand(nullptr), 0);
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(Arcs().empty());
  const auto& records = pl3::ResponderRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].kind, pl3::ResponderKind::MessageBox);
  EXPECT_NE(records[1].text.find("has 8 pieces that were not imported: 8 lie outside the world"),
            std::string::npos)
      << records[1].text;
  EXPECT_NE(records[1].text.find("Not imported: the LWPOLYLINE of line "), std::string::npos) << records[1].text;
}

// The lines a reader of kept empty lines takes from the text: one per line
// feed, and one more for text after the last.
std::uint32_t LinesOf(const std::string& text) {
  const auto feeds = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n'));
  return feeds + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// Real drawings cut at a table of points: at every line end and inside lines
// (all of them for the two smallest files, spread over the others), just
// after the ENDSEC of the ENTITIES section, inside the EOF group. Every
// prefix that ends before the EOF group is whole says where it ended; one
// that keeps the whole EOF (the last line end gone or not) says nothing.
TEST_F(DxfImportTest, EveryPrefixOfARealFileThatEndsBeforeItsEofIsReportedCutShort) {
  const std::vector<std::string> files = SharedDxfFiles();
  if (files.empty()) GTEST_SKIP() << "../shared/testdata/dxf is absent: the real-file checks need it";
  const std::string dir = pl3test::SharedTestDataDir() + "/dxf/";
  for (const char* name : {"gdal__closed_polyline_with_bulge.dxf", "ezdxf__cc_dxflib.dxf", "ezdxf__issue1106.dxf",
                           "librecad__hl_18.dxf", "dxfparser__polylines.dxf", "ezdxf__small_r14.dxf"}) {
    const std::string whole = pl3test::ReadFileBytes(dir + name);
    const std::size_t eof = whole.rfind("EOF");
    ASSERT_NE(eof, std::string::npos) << name;
    const std::size_t eofEnd = eof + 3;
    // Every byte of a small file; else about 150 points inside lines and the
    // line end after each.
    std::vector<std::size_t> cuts;
    const std::size_t step = whole.size() < 6000 ? 1 : whole.size() / 150;
    for (std::size_t i = 0; i < whole.size(); i += step) {
      cuts.push_back(i);
      if (step > 1) cuts.push_back(whole.find('\n', i) + 1);
    }
    const std::size_t entities = whole.find("ENTITIES");
    const std::size_t endsec = whole.find("ENDSEC", entities);
    ASSERT_NE(endsec, std::string::npos) << name;
    for (std::size_t at : {endsec + 6, whole.find('\n', endsec) + 1, eof, eof + 1, eof + 2, eofEnd, whole.size()})
      cuts.push_back(at);
    for (std::size_t at : cuts) {
      const std::string part = whole.substr(0, at);
      SCOPED_TRACE(std::string(name) + " cut at byte " + std::to_string(at));
      ReleaseTower(&design);
      design = towertest::NewTopLevelEntity(Type_SymbolDefinition);
      const DXFImportResult r = Import(part);
      EXPECT_EQ(r.unreadableLine, 0u);
      if (part.find_first_not_of(" \t\r\n") == std::string::npos) {
        // Blanks before the first group's code: no data at all.
        EXPECT_TRUE(r.empty);
        EXPECT_EQ(r.cutShortLine, 0u);
      } else if (at < eofEnd) {
        EXPECT_EQ(r.cutShortLine, LinesOf(part));
      } else {
        EXPECT_EQ(r.cutShortLine, 0u);
        EXPECT_TRUE(r.cutShortSection.empty());
      }
      if (testing::Test::HasFailure()) return;  // one cut's trace is enough
    }
  }
}

// Past the last ENDSEC, a file without its EOF says so without naming a section.
TEST_F(DxfImportTest, AFileEndingAfterItsLastSectionSaysItHasNoEof) {
  pl3::ClearResponderRecords();
  DXFImportResult result;
  result.opened = true;
  result.lines = 1;
  result.arcs = 1;
  result.cutShortLine = 12;
  ReportDXFImport(nullptr, "/home/ann/board.dxf", result);
  const std::string said =
      "The DXF file \"/home/ann/board.dxf\" ends at line 12 without the EOF group that closes a DXF file: it looks "
      "cut short. 1 line and 1 arc were imported from it.";
  ASSERT_EQ(pl3::ResponderRecords().size(), 1u);
  EXPECT_EQ(pl3::ResponderRecords()[0].caption, "Insert DXF");
  EXPECT_EQ(pl3::ResponderRecords()[0].text, said);
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_EQ(LogLines()[0], std::make_pair(said, std::uint32_t{kConsoleIconWarning}));
}

// "Insert DXF" on a FIFO, a device or a folder refuses it at once in a box
// and the log, naming it and what it is, and waits on nothing; a file of no
// data (empty, blank lines, a byte-order mark alone) is named with what it
// holds. Nothing is imported.
TEST_F(DxfImportTest, TheCommandRefusesWhatIsNoFileAndNamesTheEmptyOne) {
  const pl3test::HangGuard guard;
  struct Case {
    std::string path;
    std::string said;
  };
  std::vector<Case> cases;
  // Each under a name with the extension the dialog would add: a link to it,
  // or the folder itself.
  const std::string folder = pl3test::MakeTempDir("dxf_command_bad");
  for (const pl3test::BadFile& bad : pl3test::MakeBadFiles("dxf-command-bad", 1)) {
    if (bad.problem == pl3::FileProblem::kTooLarge) continue;  // a size is no kind of file
    const std::string named = folder + "/" + std::to_string(cases.size()) + ".dxf";
    if (bad.problem == pl3::FileProblem::kFolder)
      std::filesystem::create_directory(named);
    else
      std::filesystem::create_symlink(bad.path, named);
    cases.push_back({named, "The DXF file \"" + named + "\" cannot be read: " +
                                pl3::FileProblemText({bad.problem, 0, 0}) + "."});
  }
  ASSERT_EQ(cases.size(), 3u);
  const struct {
    const char* name;
    const char* bytes;
    const char* said;
  } nothing[] = {
      {"empty", "", "is empty"},
      {"blank", "\n", "is empty"},
      {"blanks", " \r\n\t\r\n\x1A", "is empty"},
      {"mark", "\xEF\xBB\xBF", "holds only a byte-order mark"},
      {"mark-and-line", "\xEF\xBB\xBF\r\n", "holds only a byte-order mark"},
  };
  for (const auto& n : nothing) {
    const std::string file = folder + "/" + n.name + ".dxf";
    pl3test::WriteFileBytes(file, n.bytes);
    cases.push_back({file, "The DXF file \"" + file + "\" " + n.said + ": nothing was imported."});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    pl3::ClearResponderRecords();
    const std::size_t logged = LogLines().size();
    pl3::PushPathAnswer(pl3::ProgramPath(c.path));
    EXPECT_EQ(ImportDXFCommand(nullptr), 0);
    const auto& records = pl3::ResponderRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].kind, pl3::ResponderKind::MessageBox);
    EXPECT_EQ(records[1].caption, "Insert DXF");
    EXPECT_EQ(records[1].text, c.said);
    const auto log = LogLines();
    EXPECT_EQ(log.size(), logged + 1);
    EXPECT_TRUE(std::find(log.begin(), log.end(), std::make_pair(c.said, std::uint32_t{kConsoleIconWarning})) !=
                log.end());
  }
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(Arcs().empty());
}

}  // namespace
