// The 3D scene of a board: outline vertices pooled within their tolerances,
// arcs cut into chords, open or branched outlines refused, the polygon
// normalised and cut into pieces that cover the board, the two sides'
// tiles coloured by layer, and a record per placed symbol with its
// rotation, side, model name and body outline heights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "draw/display_paint.h"
#include "edit/angle_entry.h"
#include "geometry/length_units.h"
#include "objects/attribute_services.h"
#include "objects/graphic_records.h"
#include "objects/payload_access.h"
#include "output/scene3d.h"
#include "pcb/board_generator.h"
#include "platform/dialog_hooks.h"
#include "platform/image_files.h"
#include "platform/responder.h"
#include "tests/draw/display_fixture.h"
#include "tests/support/session_end_at_tick.h"

namespace {

using namespace displaytest;

// Design units to the millimetre. An inch is thus 36576000 units, and 100 thou are 3657600.
constexpr std::int32_t kMm = 1440000;
// The board's corner is kept away from the origin, so a position wrongly left in design
// coordinates differs from one measured from the board's edge.
constexpr std::int32_t kLeft = 10 * kMm, kBottom = 20 * kMm;

// ---- Pooling and chords ------------------------------------------------------------------------

TEST(PoolOutlineVertex, JoinsWithinTheTolerancesAndTakesTheVertexCoordinates) {
  struct Case {
    std::int32_t dx, dy;
    bool joins;
  };
  // The limits are 1000 units in x and 100 in y, both inclusive and in either direction. An offset
  // of (1000, 100) joins, while 1001 in x or 101 in y alone is enough to make a new vertex.
  const Case cases[] = {{800, 50, true},  {1000, 100, true}, {-1000, -100, true}, {0, 200, false},
                        {1001, 0, false}, {0, 101, false},   {0, -101, false}};
  for (const Case& c : cases) {
    std::vector<OutlineVertex> vertices;
    std::int32_t x0 = 5000000, y0 = 7000000;
    EXPECT_EQ(PoolOutlineVertex(vertices, x0, y0), 0u);
    std::int32_t x = x0 + c.dx, y = y0 + c.dy;
    const std::uint32_t index = PoolOutlineVertex(vertices, x, y);
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    if (c.joins) {
      EXPECT_EQ(index, 0u);
      EXPECT_EQ(vertices.size(), 1u);
      EXPECT_EQ(vertices[0].uses, 2u);
      // On a join the caller's coordinates are overwritten with those of the pooled vertex, so
      // line ends that nearly meet become exactly equal. A new vertex leaves them alone.
      EXPECT_EQ(x, x0);
      EXPECT_EQ(y, y0);
    } else {
      EXPECT_EQ(index, 1u);
      EXPECT_EQ(vertices.size(), 2u);
      EXPECT_EQ(vertices[0].uses, 1u);
      EXPECT_EQ(x, x0 + c.dx);
    }
  }
}

TEST(ArcChordCount, IsTheLengthInMillimetresHeldTo10To250PlusTwo) {
  struct Case {
    double sweep, radiusMm;
    std::uint32_t chords;
  };
  const double perMm = 180.0 / 3.14159265358979323846;  // the sweep of 1 mm at radius 1 mm
  // An arc's length in millimetres is cut to a whole number, held between 10 and 250, and 2 is
  // added. 5 mm gives 10 + 2 = 12, 1000 mm gives 252, and 20.7 mm gives 20 + 2 = 22. A quarter
  // turn at 20 mm is 31.4 mm long, so 33. A radius of 0 has no length and still gets 12.
  const Case cases[] = {{5 * perMm, 1, 12}, {1000 * perMm, 1, 252}, {20.7 * perMm, 1, 22},
                        {90, 20, 33},       {360, 0, 12}};
  for (const Case& c : cases)
    EXPECT_EQ(ArcChordCount(c.sweep, c.radiusMm * kMm), c.chords) << c.sweep << " degrees, " << c.radiusMm << " mm";
}

// The centre comes first, then the point. The result is in degrees from 0 up towards 360: a point
// straight below gives 270, not -90.
TEST(AngleAboutCentre, RunsCounterClockwiseFromTheXAxis) {
  EXPECT_DOUBLE_EQ(AngleAboutCentre(10, 10, 20, 10), 0.0);
  EXPECT_DOUBLE_EQ(AngleAboutCentre(10, 10, 10, 20), 90.0);
  EXPECT_DOUBLE_EQ(AngleAboutCentre(10, 10, 0, 10), 180.0);
  EXPECT_DOUBLE_EQ(AngleAboutCentre(10, 10, 10, 0), 270.0);
}

TEST(BoardImageColour, SilkscreenOverCopperOverResistOverBareBoard) {
  constexpr std::uint32_t S = 0x8, C = 0x1, R = 0x10;
  struct Case {
    std::uint32_t value, colour;
  };
  // The bits are tested in order of precedence. The silkscreen bit wins over everything else, as
  // 0xFFFFFF shows. R on its own changes nothing, but together with C it turns 0x29B404 into
  // 0xFFC705. An unrelated bit such as 0x2 leaves the bare board, and 0x1000000, which lies beyond
  // the low 24 bits, gives black.
  const Case cases[] = {{0, 0x196106},          {R, 0x196106},          {C, 0x29B404},
                        {C | R, 0xFFC705},      {S, 0xFFE93A},          {S | C | R, 0xFFE93A},
                        {0x2, 0x196106},        {0x1000000, 0x000000},  {0xFFFFFF, 0xFFE93A}};
  for (const Case& c : cases) EXPECT_EQ(BoardImageColour(c.value, S, C, R), c.colour) << std::hex << c.value;
}

// ---- Area tests and reversals ------------------------------------------------------------------

std::vector<std::uint8_t> WidePolygon(const std::vector<pl3::Point>& points) {
  // Lays out a board polygon by hand: the header, then m points of 8 bytes, then m - 2 triangles
  // of three 32-bit point indices. The triangles therefore start 8 * m bytes after the points. The
  // points must form a shape that a fan from the first one can fill.
  const auto m = static_cast<std::uint32_t>(points.size());
  std::vector<std::uint8_t> record(BoardPolygonSize(m), 0);
  record[0] = 32;
  WriteU32(record.data(), kBoardPolygonCount, m);
  for (std::uint32_t i = 0; i < m; ++i) {
    WriteI32(record.data(), kBoardPolygonPoints + 8 * i, points[i].x);
    WriteI32(record.data(), kBoardPolygonPoints + 8 * i + 4, points[i].y);
  }
  // Written as t + 2 < m because m is unsigned: m - 2 would wrap round for fewer than two points.
  // Four points give the triangles (0 1 2) and (0 2 3).
  for (std::uint32_t t = 0; t + 2 < m; ++t) {  // a fan from point 0
    WriteU32(record.data(), kBoardPolygonPoints + 8 * m + 12 * t, 0);
    WriteU32(record.data(), kBoardPolygonPoints + 8 * m + 12 * t + 4, t + 1);
    WriteU32(record.data(), kBoardPolygonPoints + 8 * m + 12 * t + 8, t + 2);
  }
  return record;
}

pl3::Point WidePoint(const std::vector<std::uint8_t>& record, std::uint32_t i) {
  return {ReadI32(record.data(), kBoardPolygonPoints + 8 * i), ReadI32(record.data(), kBoardPolygonPoints + 8 * i + 4)};
}

TEST(BoardPolygonReversal, KeepsTheFirstPointAndRenumbersTheTriangles) {
  std::vector<std::uint8_t> polygon = WidePolygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}});  // clockwise
  EXPECT_EQ(BoardPolygonAreaNegative(polygon.data()), 1);
  // Point 0 stays and the others swap ends, so (0,10), (10,10), (10,0) become (10,0), (10,10),
  // (0,10). The 1 asks for the triangle indices to follow: index i turns into 4 - i, except that 0
  // stays 0.
  ReverseBoardPolygon(polygon.data(), 1);
  EXPECT_EQ(BoardPolygonAreaNegative(polygon.data()), 0);
  EXPECT_EQ(WidePoint(polygon, 0).x, 0);
  EXPECT_EQ(WidePoint(polygon, 1).x, 10);
  EXPECT_EQ(WidePoint(polygon, 1).y, 0);
  EXPECT_EQ(WidePoint(polygon, 3).y, 10);
  EXPECT_EQ(WidePoint(polygon, 3).x, 0);
  // Fan (0 1 2), (0 2 3) becomes (0 3 2), (0 2 1): the same triangles.
  const std::uint32_t expected[] = {0, 3, 2, 0, 2, 1};
  // The 32 is four points of 8 bytes, which is where the triangle indices begin.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ReadU32(polygon.data(), kBoardPolygonPoints + 32 + 4 * k), expected[k]);
  std::vector<std::uint8_t> plain = WidePolygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  // With 0 the points are reversed while the indices keep their old values, so the triangles no
  // longer describe the same corners. The second index of the first triangle is still 1.
  ReverseBoardPolygon(plain.data(), 0);
  EXPECT_EQ(ReadU32(plain.data(), kBoardPolygonPoints + 32 + 4), 1u) << "no renumbering asked";
}

TEST(BodyOutlineReversal, WorksOnByteIndices) {
  // Five points this time, so index i turns into 5 - i: the fan (0 1 2), (0 2 3), (0 3 4) becomes
  // (0 4 3), (0 3 2), (0 2 1). The last point, (5, -5), moves to place 1. The area test answers 1
  // for the clockwise order and 0 after the reversal.
  std::vector<std::uint8_t> outline = Polygon(Layer_TopSilkscreen, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, -5}});
  EXPECT_EQ(BodyOutlineAreaNegative(outline.data()), 1);
  ReverseBodyOutline(outline.data(), 1);
  EXPECT_EQ(BodyOutlineAreaNegative(outline.data()), 0);
  const auto* p = reinterpret_cast<pl3::PolygonLayout*>(outline.data());
  EXPECT_EQ(pl3::PolygonPoints(p)[1].x, 5);
  EXPECT_EQ(pl3::PolygonPoints(p)[1].y, -5);
  const std::uint8_t expected[] = {0, 4, 3, 0, 3, 2, 0, 2, 1};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(pl3::PolygonTriangles(p)[k], expected[k]);
}

// ---- The fixture: a PCB window with its display list ---------------------------------------------

class Scene3DTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // The scene is an entity of its own beside the design. The build reads the design and stores
    // its results as children of this one.
    scene = Own(towertest::NewTopLevelEntity(Type_View3D));
  }
  void TearDown() override {
    pl3::ClearDialogHooks();
    // Taken down in the reverse order of SetUp: the scene goes before the base fixture does.
    DeleteEntity(scene);
    DisplayTest::TearDown();
  }
  void OutlineLine(pl3::Point a, pl3::Point b) {
    // The line has to be stored in the design and put on the display list as well, because the
    // outline is built from both the design and the list.
    Put(Add(design, Type_BoardOutlineLine, Track(Layer_TopSilkscreen, a.x, a.y, b.x, b.y, 0)));
  }
  // The start and end points are offsets from the centre, not positions on the board. Equal
  // offsets mean a full circle.
  void OutlineArc(pl3::Point centre, pl3::Point start, pl3::Point end, std::int32_t radius) {
    pl3::ArcLayout arc{};
    arc.head.layer = Layer_TopSilkscreen;
    arc.head.transform = pl3::kIdentityTransform;
    arc.radius = radius;
    arc.startX = start.x;
    arc.startY = start.y;
    arc.endX = end.x;
    arc.endY = end.y;
    arc.centreX = centre.x;
    arc.centreY = centre.y;
    Put(Add(design, Type_BoardOutlineArc, arc));
  }
  // A w x h mm rectangle from (kLeft, kBottom), its sides as outline lines.
  void Rectangle(double wMm, double hMm) {
    const std::int32_t r = kLeft + static_cast<std::int32_t>(wMm * kMm);
    const std::int32_t t = kBottom + static_cast<std::int32_t>(hMm * kMm);
    OutlineLine({kLeft, kBottom}, {r, kBottom});
    OutlineLine({r, kBottom}, {r, t});
    OutlineLine({r, t}, {kLeft, t});
    OutlineLine({kLeft, t}, {kLeft, kBottom});
  }
  // Gives 0 when no polygon could be built. The builder stores its polygon as an entity, so it is
  // deleted once the count has been read, and the tower that pointed to it is released separately.
  std::uint32_t PolygonPointCount() {
    Tower* polygon = BuildBoardOutlinePolygon(design, List());
    if (!polygon) return 0;
    const std::uint32_t m = ReadU32(TowerPayload(polygon), kBoardPolygonCount);
    DeleteEntity(polygon);
    ReleaseTower(&polygon);
    return m;
  }
  // The vertex lists of every child of the code under the scene.
  std::vector<std::pair<std::uint32_t, std::vector<Scene3DVertex>>> VertexLists(std::uint16_t code) {
    std::vector<std::pair<std::uint32_t, std::vector<Scene3DVertex>>> out;
    Tower* t = GetChildTower(scene, code);
    while (t) {
      const Entity* e = FindNextEntity(t);
      if (!e) break;
      // The word kept beside the vertices. For a board piece it is the number of the tile that
      // covers the piece.
      std::uint32_t word = 0;
      std::vector<Scene3DVertex> v;
      EXPECT_TRUE(ReadScene3DVertices(e, &word, &v));
      out.emplace_back(word, v);
    }
    ReleaseTower(&t);
    return out;
  }
  std::map<std::uint32_t, std::vector<std::uint8_t>> Tiles() {
    std::map<std::uint32_t, std::vector<std::uint8_t>> out;
    Tower* set = GetChildTower(scene, Type_Scene3DImageSet);
    // A child tower has to step onto an entity before that entity's own children can be reached,
    // hence the FindNextEntity here. The first image set alone is read.
    Tower* tiles = set && FindNextEntity(set) ? GetChildTower(set, Type_Scene3DImageTile) : nullptr;
    while (tiles && FindNextEntity(tiles)) {
      const std::uint8_t* info = ChildPayloadOfAtLeast(tiles, Type_Scene3DTileInfo, sizeof(Scene3DTileInfo));
      const std::uint8_t* png = ChildPayloadOfAtLeast(tiles, Type_Scene3DTileImage, 1);
      if (!info || !png) continue;
      // In the tile's info, the word at byte 0 is its index and the word at byte 8 the length of
      // its PNG. Keying by index puts the tiles in order whatever order they were stored in.
      out[ReadU32(info, 0)] = std::vector<std::uint8_t>(png, png + ReadU32(info, 8));
    }
    ReleaseTower(&tiles);
    ReleaseTower(&set);
    return out;
  }

  Tower* scene = nullptr;
};

// Half the sum of the cross products of neighbouring vertices, with the last one joined to the
// first by the modulo. The absolute value makes the result the same for either turning direction.
double ShoelaceArea(const std::vector<Scene3DVertex>& v) {
  double sum = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Scene3DVertex& a = v[i];
    const Scene3DVertex& b = v[(i + 1) % v.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return std::fabs(sum) / 2;
}

// ---- The outline polygon ------------------------------------------------------------------------

TEST_F(Scene3DTest, RectangleWithEndsWithinTheTolerancesCloses) {
  OutlineLine({0, 0}, {10 * kMm, 0});
  // This line starts 800 units to the right of the previous end and 50 above it, inside the limits
  // of 1000 and 100. The two ends become one vertex and the ring has four points, not five.
  OutlineLine({10 * kMm + 800, 50}, {10 * kMm, 5 * kMm});
  OutlineLine({10 * kMm, 5 * kMm}, {0, 5 * kMm});
  OutlineLine({0, 5 * kMm}, {0, 0});
  EXPECT_EQ(PolygonPointCount(), 4u);
}

TEST_F(Scene3DTest, OpenBranchedOrMissingOutlinesGiveNoPolygon) {
  // With nothing drawn there is no ring to close. The second half then draws four sides whose
  // lower right ends lie 200 units apart, twice the limit in y, which leaves two vertices with a
  // single use.
  EXPECT_EQ(PolygonPointCount(), 0u) << "no outline";
  OutlineLine({0, 0}, {10 * kMm, 0});
  OutlineLine({10 * kMm, 200}, {10 * kMm, 5 * kMm});  // 200 units off in y: not joined
  OutlineLine({10 * kMm, 5 * kMm}, {0, 5 * kMm});
  OutlineLine({0, 5 * kMm}, {0, 0});
  EXPECT_EQ(PolygonPointCount(), 0u) << "open";
}

TEST_F(Scene3DTest, BranchedOutlineGivesNoPolygon) {
  Rectangle(10, 5);
  // The lower left corner now has three lines and the far end of the new one has a single line. A
  // ring needs exactly two at each vertex.
  OutlineLine({kLeft, kBottom}, {kLeft + 3 * kMm, kBottom + 3 * kMm});
  EXPECT_EQ(PolygonPointCount(), 0u);
}

TEST_F(Scene3DTest, OneArcBackToItsStartIsARingOfChords) {
  // Radius 10 mm: 62.8 mm round, so 62 + 2 chords.
  OutlineArc({50 * kMm, 50 * kMm}, {10 * kMm, 0}, {10 * kMm, 0}, 10 * kMm);
  Tower* polygon = BuildBoardOutlinePolygon(design, List());
  ASSERT_NE(polygon, nullptr);
  const std::uint8_t* p = TowerPayload(polygon);
  const std::uint32_t m = ReadU32(p, kBoardPolygonCount);
  // The end of the last chord falls on the start of the first, so 64 chords give 64 points and not
  // 65.
  EXPECT_EQ(m, 64u);
  for (std::uint32_t i = 0; i < m; ++i) {
    const double x = ReadI32(p, kBoardPolygonPoints + 8 * i) - 50.0 * kMm;
    const double y = ReadI32(p, kBoardPolygonPoints + 8 * i + 4) - 50.0 * kMm;
    // The points are stored in whole units, so the distance from the centre may be off by the
    // rounding; 2 units are allowed.
    EXPECT_NEAR(std::hypot(x, y), 10.0 * kMm, 2.0) << i;
  }
  EXPECT_EQ(p[0], 32);
  DeleteEntity(polygon);
  ReleaseTower(&polygon);
}

TEST_F(Scene3DTest, ArcCornerJoinsItsLinesThroughItsChords) {
  // A 10 x 10 mm square whose upper right corner is a quarter circle of 2 mm
  // (3.14 mm long: 10 + 2 chords), drawn from its top end clockwise.
  const std::int32_t s = 10 * kMm, r = 2 * kMm;
  OutlineLine({0, 0}, {s, 0});
  OutlineLine({s, 0}, {s, s - r});
  // The arc runs from (8, 10) to (10, 8) mm, against the direction of the lines before and after
  // it. The ring is still found, because ends are matched by position and not by which end was
  // drawn first.
  OutlineArc({s - r, s - r}, {0, r}, {r, 0}, r);
  OutlineLine({s - r, s}, {0, s});
  OutlineLine({0, s}, {0, 0});
  // The five ends are (0, 0), (10, 0), (10, 8), (8, 10) and (0, 10) mm. Twelve chords have eleven
  // points between them, so the ring has 16.
  EXPECT_EQ(PolygonPointCount(), 5u + 11u) << "five ends and the chords' eleven inner points";
}

// ---- The board in the scene ------------------------------------------------------------------------

TEST_F(Scene3DTest, BoardIsNormalisedAndItsPiecesCoverItOnce) {
  // The longer side is scaled to run from -1 to 1 about the board's centre, and the shorter one
  // keeps the proportion. 100 mm become 2, so 50 mm become 1 and y runs from -0.5 to 0.5.
  Rectangle(100, 50);
  Tower* polygon = BuildBoardOutlinePolygon(design, List());
  ASSERT_NE(polygon, nullptr);
  ASSERT_EQ(AddBoardToScene(scene, TowerPayload(polygon)), 1);
  // The scene holds its own outline and pieces by now, so the polygon they were made from can go
  // before they are checked.
  DeleteEntity(polygon);
  ReleaseTower(&polygon);

  const auto outlines = VertexLists(Type_Scene3DBoardOutline);
  ASSERT_EQ(outlines.size(), 1u);
  // A set, because neither the starting corner nor the direction of the outline matters here.
  std::set<std::pair<double, double>> corners;
  for (const Scene3DVertex& v : outlines[0].second) corners.insert({v.x, v.y});
  EXPECT_EQ(corners, (std::set<std::pair<double, double>>{{-1, -0.5}, {-1, 0.5}, {1, -0.5}, {1, 0.5}}));

  const auto pieces = VertexLists(Type_Scene3DBoardPiece);
  double area = 0;
  std::set<std::uint32_t> cells;
  for (const auto& [tile, vertices] : pieces) {
    // The pieces carry numbers from a 4 x 4 grid, 0 to 15. Each cell is 0.5 wide and 0.25 high in
    // scene units.
    ASSERT_LT(tile, 16u);
    cells.insert(tile);
    area += ShoelaceArea(vertices);
    for (const Scene3DVertex& v : vertices) {
      // Tile c + 4r covers x from -1 + c/2 and y (flipped) from 0.5 - r/4.
      const double c = tile % 4, r = tile / 4;
      // The coordinate u runs from 0 to 1 across a cell, while v covers 0.5 to 1. In tile 5 (c =
      // 1, r = 1) the cell starts at x = -0.5 and y = 0.25, so the vertex (0, 0.25) has u = 1 and
      // v = 1, and a vertex at y = 0 has v = 0.5.
      EXPECT_NEAR(v.u, (v.x - (-1 + c / 2)) / 0.5, 1e-9);
      EXPECT_NEAR(v.v, 1 - ((0.5 - v.y) - r / 4) / 0.25 * 0.5, 1e-9);
      EXPECT_GE(v.v, 0.5 - 1e-9) << "a wide board uses the upper half of each tile image";
    }
  }
  EXPECT_EQ(cells.size(), 16u);
  // The board measures 2 by 1 in scene units. Pieces that overlapped would add up to more, and a
  // gap between them to less.
  EXPECT_NEAR(area, 2.0, 1e-9);
}

TEST_F(Scene3DTest, CrossingPolygonAddsNothing) {
  // The sides from point 0 to 1 and from point 2 to 3 cross at (5, 5) mm. Such a polygon has to be
  // refused before anything is stored, so the scene is checked for both the outline and the
  // pieces.
  std::vector<std::uint8_t> bowtie = WidePolygon({{0, 0}, {10 * kMm, 10 * kMm}, {10 * kMm, 0}, {0, 10 * kMm}});
  EXPECT_EQ(AddBoardToScene(scene, bowtie.data()), 0);
  EXPECT_TRUE(VertexLists(Type_Scene3DBoardOutline).empty());
  EXPECT_TRUE(VertexLists(Type_Scene3DBoardPiece).empty());
}

// ---- The whole build -----------------------------------------------------------------------------

// The pixel (x, y from the top) of a tile as (r, g, b).
std::vector<int> TilePixel(const std::vector<std::uint8_t>& png, int x, int y) {
  // A PNG that cannot be decoded gives an empty vector, which fails the comparison with a colour
  // instead of reading outside the pixels.
  pl3::DecodedPng out;
  if (!pl3::DecodePngBytes(png.data(), png.size(), out)) return {};
  // The decoded rows run from the bottom up, so y is turned round to count from the top. A pixel
  // is four bytes in the order blue, green, red, alpha.
  const std::size_t i = 4 * (static_cast<std::size_t>(out.height - 1 - y) * out.width + x);
  return {out.bgra[i + 2], out.bgra[i + 1], out.bgra[i]};
}

TEST_F(Scene3DTest, HundredByFiftyBoardGivesItsHeaderAndTiles) {
  Rectangle(100, 50);
  // Top copper tracks 10 mm in, 5 and 15 mm up, and a silkscreen line 30 mm in.
  Put(Add(design, Type_Track, Track(Layer_Top, kLeft + 9 * kMm, kBottom + 15 * kMm, kLeft + 11 * kMm, kBottom + 15 * kMm, kMm / 2)));
  // The middle of this track is 10 mm in and 5 mm up. At 20.48 pixels a millimetre that is column
  // 205 and row 102, the pixel read below.
  Put(Add(design, Type_Track, Track(Layer_Top, kLeft + 9 * kMm, kBottom + 5 * kMm, kLeft + 11 * kMm, kBottom + 5 * kMm, kMm / 2)));
  Put(Add(design, Type_Track,
          Track(Layer_TopSilkscreen, kLeft + 29 * kMm, kBottom + 5 * kMm, kLeft + 31 * kMm, kBottom + 5 * kMm, kMm / 2)));
  BuildScene3D(design, scene);

  Scene3DHeader h;
  ASSERT_TRUE(ReadScene3DHeader(scene, &h));
  EXPECT_EQ(h.one, 1u);
  // 100 mm at 20.48 pixels each make 2048, and the 50 mm side makes half of that. The header's 4
  // is the number of tiles along one side of the grid, not their total.
  EXPECT_EQ(h.imageWidth, 2048u);
  EXPECT_EQ(h.imageHeight, 1024u);
  EXPECT_EQ(h.tiles, 4u);
  EXPECT_DOUBLE_EQ(h.widthMm, 100.0);
  EXPECT_DOUBLE_EQ(h.heightMm, 50.0);
  // This board has no setup record, so its thickness is the default.
  EXPECT_DOUBLE_EQ(h.thicknessMm, 1.6);
  EXPECT_EQ(h.scale, 0.0);

  const auto tiles = Tiles();
  // Sixteen tiles for each side of the board: the top side has 0 to 15 and the bottom side 16 to
  // 31.
  ASSERT_EQ(tiles.size(), 32u);
  EXPECT_EQ(tiles.begin()->first, 0u);
  EXPECT_EQ(tiles.rbegin()->first, 31u);
  // 20.48 pixels a mm; tile 0 starts at the board's lower left corner, rows
  // counted from the top of the PNG are view rows.
  EXPECT_EQ(TilePixel(tiles.at(0), 205, 102), (std::vector<int>{41, 180, 4})) << "copper under resist";
  // 30 mm in is column 614 of the whole image. Tile 1 starts at column 512, which leaves column
  // 102.
  EXPECT_EQ(TilePixel(tiles.at(1), 614 - 512, 102), (std::vector<int>{255, 233, 58})) << "silkscreen";
  EXPECT_EQ(TilePixel(tiles.at(0), 100, 300), (std::vector<int>{25, 97, 6})) << "bare board";
  EXPECT_EQ(TilePixel(tiles.at(16), 205, 102), (std::vector<int>{25, 97, 6})) << "the bottom side has no copper there";
  // Rows advance by 256 pixels while each tile is 512 tall: the track 15 mm
  // up is in row 307 of tile 0 and row 51 of tile 4, which starts 12.5 mm up.
  EXPECT_EQ(TilePixel(tiles.at(0), 205, 307), (std::vector<int>{41, 180, 4}));
  EXPECT_EQ(TilePixel(tiles.at(4), 205, 51), (std::vector<int>{41, 180, 4}));
  // Row 102 of tile 4 lies 17.5 mm up, where nothing is drawn. Had tile 4 started at the board's
  // edge like tile 0, the track 5 mm up would show here.
  EXPECT_EQ(TilePixel(tiles.at(4), 205, 102), (std::vector<int>{25, 97, 6}));

  EXPECT_EQ(VertexLists(Type_Scene3DBoardOutline).size(), 1u);
  EXPECT_FALSE(VertexLists(Type_Scene3DBoardPiece).empty());
  // The board's layers are as they were.
  EXPECT_TRUE(window->layerTable.layers[Layer_Bottom].flags & kLayerVisible);
  EXPECT_TRUE(window->layerTable.layers[2].flags & kLayerVisible);
}

// The session's end (SIGTERM) heard after the first tile: the build stops
// there and says so, with no header for a view to open on and the board's
// layers as they were.
TEST_F(Scene3DTest, TheSessionsEndStopsTheBuildAfterTheTileItWasAt) {
  Rectangle(100, 50);
  Put(Add(design, Type_Track, Track(Layer_Top, kLeft + 9 * kMm, kBottom + 15 * kMm, kLeft + 11 * kMm, kBottom + 15 * kMm, kMm / 2)));
  {
    // Lives in a block of its own, so it is in force for this one build and gone before the scene
    // is examined.
    pl3test::SessionEndAtTick end;
    EXPECT_FALSE(BuildScene3D(design, scene));
    // A count above 1 would mean that the build went on to a further tick after it had been told
    // to stop.
    EXPECT_EQ(end.calls, 1);
  }
  EXPECT_EQ(Tiles().size(), 1u) << "tiles were rendered after the session's end";
  Scene3DHeader h;
  EXPECT_FALSE(ReadScene3DHeader(scene, &h));
  EXPECT_TRUE(window->layerTable.layers[Layer_Bottom].flags & kLayerVisible);
  EXPECT_TRUE(window->layerTable.layers[2].flags & kLayerVisible);
}

TEST_F(Scene3DTest, EmptyBoardSaysNothingToOutputForEachSideAndStoresNoTile) {
  // Cleared so that the count below covers this build alone.
  pl3::ClearResponderRecords();
  BuildScene3D(design, scene);
  int shown = 0;
  for (const pl3::ResponderRecord& r : pl3::ResponderRecords())
    shown += r.kind == pl3::ResponderKind::MessageBox && r.text == "Nothing to output" && r.caption == "BMP Output";
  // One message for the top side and one for the bottom. The build still finishes and writes its
  // header, with an image size of 0 by 0 for a reader to recognise.
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(Tiles().empty());
  Scene3DHeader h;
  ASSERT_TRUE(ReadScene3DHeader(scene, &h));
  EXPECT_EQ(h.imageWidth, 0u);
  EXPECT_EQ(h.imageHeight, 0u);
  EXPECT_TRUE(VertexLists(Type_Scene3DBoardOutline).empty());
}

TEST_F(Scene3DTest, BoardSetupThicknessIsUsed) {
  Rectangle(20, 20);
  // The thickness lies two levels down: an entity with code 13200 under the design, and a 13203
  // child holding the value.
  Tower* setup = Own(InsertEntity(design, 0, 13200, nullptr));
  const std::uint8_t value[16] = {};
  Tower* v = Own(InsertEntity(setup, sizeof value, 13203, value));
  const double inch = 0.0625;
  // The payload starts with the number as an 8-byte double, followed at byte 8 by its unit. 0.0625
  // inch times 25.4 is 1.5875 mm, so the header shows that the unit was applied.
  std::memcpy(TowerPayload(v), &inch, 8);
  WriteU32(TowerPayload(v), 8, pl3::Unit_Inch);
  BuildScene3D(design, scene);
  Scene3DHeader h;
  ASSERT_TRUE(ReadScene3DHeader(scene, &h));
  EXPECT_DOUBLE_EQ(h.thicknessMm, 1.5875);
}

// ---- Components ------------------------------------------------------------------------------------

class Scene3DComponents : public Scene3DTest {
 protected:
  void SetUp() override {
    Scene3DTest::SetUp();
    // The components need a board, since their positions are measured from its edges.
    Rectangle(100, 50);
    definition = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
    const std::int32_t origin[3] = {0, 0, 0};
    Add(definition, Type_Origin, origin);
    // A clockwise 2 x 1 mm body outline, height 1000 units.
    std::vector<std::uint8_t> body = Polygon(Layer_TopSilkscreen, {{0, 0}, {0, kMm}, {2 * kMm, kMm}, {2 * kMm, 0}});
    WriteU32(body.data(), kBodyOutlineHeight, 1000);
    AddBytes(definition, Type_ComponentBodyOutline, body);
  }
  // Adds an instance that points to the shared definition, but does not put it on the display
  // list. A test that wants body outlines has to call Put itself; the placement and the model name
  // come without it. In the flags, 2 puts the symbol on the other side of the board.
  Tower* Place(const pl3::Transform& t, std::uint32_t flags) {
    Tower* instance = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
    const std::uint32_t info[2] = {flags, NodeRefOf(TowerEntity(definition))};
    Add(instance, Type_SymbolInstanceInfo, info);
    Add(instance, Type_Transform, t);
    return instance;
  }
  struct Component {
    Scene3DPlacement placement{};
    std::string model;
    std::vector<std::vector<std::uint8_t>> outlines;
  };
  // Copies each component out of the scene in stored order, so the result stays usable after the
  // scene's children are deleted. A component without a name record gets an empty model name.
  std::vector<Component> Components() {
    std::vector<Component> out;
    Tower* c = GetChildTower(scene, Type_Scene3DComponent);
    while (c && FindNextEntity(c)) {
      Component k;
      const std::uint8_t* p = ChildPayloadOfAtLeast(c, Type_Scene3DPlacement, sizeof(Scene3DPlacement));
      if (p) std::memcpy(&k.placement, p, sizeof k.placement);
      if (const auto* name = reinterpret_cast<const char*>(ChildPayloadOfAtLeast(c, Type_Scene3DModelName, 1)))
        k.model = name;
      Tower* o = GetChildTower(c, Type_ComponentBodyOutline);
      while (o) {
        const Entity* e = FindNextEntity(o);
        if (!e) break;
        const std::uint8_t* q = EntityPayload(e);
        // The record's length is worked out from the outline itself, and the whole of it is kept
        // so that later checks can compare raw bytes.
        k.outlines.emplace_back(q, q + PolygonEntitySize(q));
      }
      ReleaseTower(&o);
      out.push_back(k);
    }
    ReleaseTower(&c);
    return out;
  }
  Tower* definition = nullptr;
};

pl3::Transform At(double degrees, bool mirrored, std::int32_t x, std::int32_t y) {
  pl3::Transform t{};
  // The rotation fills the matrix first. Negating a and c, the two factors of x, then has the
  // effect of flipping x before the turn. The position is set last and is not affected by either.
  MakeRotationTransform(degrees, &t);
  if (mirrored) {  // mirrored about the y axis first
    t.a = -t.a;
    t.c = -t.c;
  }
  t.tx = x;
  t.ty = y;
  return t;
}

TEST_F(Scene3DComponents, RotationSideAndPositionFollowThePlacement) {
  struct Case {
    double degrees;
    bool mirrored;
    std::uint32_t flags;
    double rotation;
    std::uint32_t side;
  };
  // On the near side a quarter turn stays 90, but a mirrored one reads as 270. Flag 2 alone has
  // the same effect on the angle and also changes the side from 1 to 32. Angles of 0 and 180 are
  // their own opposites, so they come out unchanged.
  const Case cases[] = {{0, false, 0, 0, 1},   {90, false, 0, 90, 1},   {90, true, 0, 270, 1},
                        {90, false, 2, 270, 32}, {0, false, 2, 0, 32}, {180, true, 2, 180, 32}};
  for (const Case& c : cases) {
    // The scene is used again for each case, and the component of the case before would be counted
    // along with the new one.
    DeleteChildEntities(scene, Type_Scene3DComponent);
    DeleteChildEntities(scene, Type_Scene3DHeader);
    Tower* instance = Place(At(c.degrees, c.mirrored, kLeft + 30 * kMm, kBottom + 10 * kMm), c.flags);
    BuildScene3D(design, scene);
    const auto components = Components();
    ASSERT_EQ(components.size(), 1u);
    SCOPED_TRACE(testing::Message() << c.degrees << (c.mirrored ? " mirrored" : "") << " flags " << c.flags);
    EXPECT_NEAR(components[0].placement.rotation, c.rotation, 1e-6);
    EXPECT_EQ(components[0].placement.side, c.side);
    // Positions are in millimetres from the board's upper left corner. The symbol is 10 mm above
    // the lower edge of a 50 mm board, so its y is 40.
    EXPECT_NEAR(components[0].placement.x, 30.0, 1e-5);
    EXPECT_NEAR(components[0].placement.y, 40.0, 1e-5) << "measured down from the top";
    EXPECT_EQ(components[0].placement.displayList, 0xFFFFFFFFu);
    DeleteEntity(instance);
  }
}

TEST_F(Scene3DComponents, ModelNameComesFromTheInstanceElseTheDefinition) {
  Tower* plain = Place(At(0, false, kLeft, kBottom), 0);
  BuildScene3D(design, scene);
  ASSERT_EQ(Components().size(), 1u);
  EXPECT_EQ(Components()[0].model, "") << "no attribute: no name record";
  DeleteChildEntities(scene, Type_Scene3DComponent);

  // Setting an attribute returns a tower on it, which the caller has to release even when it is
  // not used.
  Tower* a = SetUserAttribute(definition, "3DMODEL", "dip8.ac");
  ReleaseTower(&a);
  BuildScene3D(design, scene);
  EXPECT_EQ(Components()[0].model, "dip8.ac");
  DeleteChildEntities(scene, Type_Scene3DComponent);

  // The definition still says dip8.ac at this point, so the last build shows that the instance's
  // own name takes precedence.
  a = SetUserAttribute(plain, "3DMODEL", "Own.ac");
  ReleaseTower(&a);
  BuildScene3D(design, scene);
  EXPECT_EQ(Components()[0].model, "Own.ac");
}

TEST_F(Scene3DComponents, BodyOutlinesAreShiftedTurnedAndGivenTheirHeight) {
  struct Case {
    const char* idfHeight;
    std::uint32_t height;
  };
  // The attribute is a number with a unit. 2.5 mm times 1440000 is 3600000, and 100 thou and 0.1
  // inch are the same 2.54 mm, so 3657600. With no attribute, or with a text that holds no number,
  // the height stored in the outline, 1000, is kept.
  const Case cases[] = {{nullptr, 1000}, {"2.5 mm", 3600000}, {"100 thou", 3657600}, {"0.1 inch", 3657600},
                        {"1 cm", 14400000}, {"tall", 1000}};
  for (const Case& c : cases) {
    DeleteChildEntities(scene, Type_Scene3DComponent);
    Tower* instance = Place(At(0, false, kLeft + 30 * kMm, kBottom + 10 * kMm), 0);
    if (c.idfHeight) {
      Tower* a = SetUserAttribute(instance, "IDFHeight", c.idfHeight);
      ReleaseTower(&a);
    }
    // Rebuild the list so that it holds the new instance's outline.
    FreeDisplayList(List());
    window->Display = NewDisplayList();
    // The new list starts empty, so the board's sides are drawn again. The lines of earlier cases
    // were on the freed list and do not double the outline.
    Rectangle(100, 50);
    Put(instance);
    BuildScene3D(design, scene);
    const auto components = Components();
    ASSERT_EQ(components.size(), 1u);
    SCOPED_TRACE(c.idfHeight ? c.idfHeight : "(none)");
    ASSERT_EQ(components[0].outlines.size(), 1u);
    const std::vector<std::uint8_t>& o = components[0].outlines[0];
    EXPECT_EQ(ReadU32(o.data(), kBodyOutlineHeight), c.height);
    EXPECT_EQ(BodyOutlineAreaNegative(o.data()), 0) << "clockwise on the board, so counter-clockwise once flipped";
    std::set<std::pair<std::int32_t, std::int32_t>> points;
    // The point count is the byte at 48, and the points start at byte 68, x before y, 8 bytes
    // apart.
    for (int i = 0; i < o[48]; ++i) points.insert({ReadI32(o.data(), 68 + 8 * i), ReadI32(o.data(), 72 + 8 * i)});
    // The body's corners are 0 or 2 mm across and 0 or 1 mm up from the symbol at (30, 10) mm.
    // Measured down from the top of a 50 mm board, the heights 10 and 11 mm become 40 and 39.
    EXPECT_EQ(points, (std::set<std::pair<std::int32_t, std::int32_t>>{
                          {30 * kMm, 40 * kMm}, {30 * kMm, 39 * kMm}, {32 * kMm, 39 * kMm}, {32 * kMm, 40 * kMm}}));
    DeleteEntity(instance);
  }
}

}  // namespace

namespace {

// Every component record's bytes in order (placement, model name, body
// outlines), counted and hashed.
struct ComponentBytes {
  std::size_t components = 0;
  std::size_t outlines = 0;
  std::size_t bytes = 0;
  // The starting value of the hash. RecordedComponents folds the bytes in one after another, so
  // the same bytes in another order give a different result.
  std::uint64_t digest = 14695981039346656037ull;
};
// A template because the fixture's Component type is protected: a free function could not name it,
// but can have it deduced from the argument.
template <typename Component>
ComponentBytes RecordedComponents(const std::vector<Component>& components) {
  std::string bytes;
  ComponentBytes out;
  for (const Component& c : components) {
    bytes.append(reinterpret_cast<const char*>(&c.placement), sizeof c.placement);
    // The line breaks mark where the name and the component end, so text moved from one field to
    // the next would still change the hash. They count towards the number of bytes.
    bytes += c.model + '\n';
    for (const auto& o : c.outlines) {
      bytes.append(o.begin(), o.end());
      ++out.outlines;
    }
    bytes += '\n';
  }
  for (unsigned char ch : bytes) out.digest = (out.digest ^ ch) * 1099511628211ull;
  out.components = components.size();
  out.bytes = bytes.size();
  return out;
}

// Many placed symbols of two definitions (one with a clockwise outline, one
// with a counter-clockwise and a clockwise outline), turned, mirrored, on
// either side, some with their own height, and a body outline of the board's
// own that belongs to no symbol: every component record's bytes, in order,
// are those the build gave when it walked the whole list for each symbol.
TEST_F(Scene3DComponents, ManySymbolsGiveTheComponentsTheyGaveBefore) {
  Tower* second = Own(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
  const std::int32_t origin[3] = {0, 0, 0};
  Add(second, Type_Origin, origin);
  std::vector<std::uint8_t> ccw =
      Polygon(Layer_TopSilkscreen, {{0, 0}, {3 * kMm, 0}, {3 * kMm, 2 * kMm}, {kMm, 3 * kMm}, {0, 2 * kMm}});
  WriteU32(ccw.data(), kBodyOutlineHeight, 2000);
  AddBytes(second, Type_ComponentBodyOutline, ccw);
  std::vector<std::uint8_t> cw = Polygon(Layer_BottomSilkscreen, {{0, 0}, {0, kMm}, {kMm, kMm}, {kMm, 0}});
  WriteU32(cw.data(), kBodyOutlineHeight, 3000);
  AddBytes(second, Type_ComponentBodyOutline, cw);
  Put(AddBytes(design, Type_ComponentBodyOutline, cw));  // the board's own
  for (int k = 0; k < 24; ++k) {
    Tower* instance = Own(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
    // Every third symbol, starting with the first, is on the other side. Even ones use the first
    // definition and odd ones the second.
    const std::uint32_t info[2] = {k % 3 == 0 ? 2u : 0u, NodeRefOf(TowerEntity(k % 2 ? second : definition))};
    Add(instance, Type_SymbolInstanceInfo, info);
    Add(instance, Type_Transform, At(15.0 * k, k % 4 == 1, kLeft + (5 + 3 * k) * kMm, kBottom + (5 + k % 7) * kMm));
    // This picks symbols 2, 7, 12, 17 and 22. The odd ones, 7 and 17, get 1.5 mm and the others 40
    // thou.
    if (k % 5 == 2) {
      Tower* a = SetUserAttribute(instance, "IDFHeight", k % 2 ? "1.5 mm" : "40 thou");
      ReleaseTower(&a);
    }
    if (k % 6 != 5) Put(instance);  // a symbol not on the list has no outline
  }
  BuildScene3D(design, scene);
  const ComponentBytes recorded = RecordedComponents(Components());
  // Recorded from the build that walked the whole list for each symbol,
  // with each outline's stored box following its placed points.
  EXPECT_EQ(recorded.components, 24u);
  // Symbols 5, 11, 17 and 23 are not on the list, and all four use the second definition. The 12
  // even symbols give one outline each and the remaining 8 odd ones two each: 12 + 16 = 28. The
  // board's own outline is not among them.
  EXPECT_EQ(recorded.outlines, 28u);
  EXPECT_EQ(recorded.bytes, 4256u);
  EXPECT_EQ(recorded.digest, 11630246604738739031ull);
}

// A generated board (tracks, pads in placed symbols of several definitions,
// planes, nets) whose definitions carry body outlines of either turn and
// some of whose symbols ask for a height or a model: the components, and the
// pixels of every tile, are those the build gave before it read the symbols
// in one pass ahead of inserting them and encoded its tiles at zlib's
// fastest level.
TEST_F(Scene3DComponents, GeneratedBoardGivesTheSceneItGaveBefore) {
  BoardRequest request;
  request.layers = 2;
  request.tracks = 1600;
  request.pads = 200;
  request.symbols = 30;
  request.planes = 2;
  request.nets = 20;
  // The recorded numbers hold for this seed and these counts; changing any of them gives another
  // board.
  request.seed = 7;
  request.conflicts = true;  // the board this scene was recorded on: its copper scattered
  std::string error;
  ASSERT_TRUE(GenerateBoardItems(*window, request, &error)) << error;
  int k = 0;
  Tower* definitions = GetChildTower(design, Type_SymbolDefinition);
  while (definitions && FindNextEntity(definitions)) {
    // The half side runs through 1, 2 and 3 mm, so neighbouring definitions differ in size.
    const std::int32_t s = (1 + k % 3) * kMm;
    std::vector<pl3::Point> square{{-s, -s}, {-s, s}, {s, s}, {s, -s}};
    // The square is listed clockwise. Reversing the points after the first makes it
    // counter-clockwise for odd k, so the build meets both turns.
    if (k % 2) std::reverse(square.begin() + 1, square.end());
    std::vector<std::uint8_t> body = Polygon(k % 4 == 3 ? Layer_BottomSilkscreen : Layer_TopSilkscreen, square);
    WriteU32(body.data(), kBodyOutlineHeight, 1000u * (k + 1));
    AddBytes(definitions, Type_ComponentBodyOutline, body);
    if (k % 3 == 1) {
      Tower* a = SetUserAttribute(definitions, "3DMODEL", "part.ac");
      ReleaseTower(&a);
    }
    ++k;
  }
  ReleaseTower(&definitions);
  k = 0;
  Tower* instances = GetChildTower(design, Type_SymbolInstance);
  while (instances && FindNextEntity(instances)) {
    LastLevel(instances).flags |= kLevelPositioned;
    // The first rule wins where both apply: symbol 17 leaves 2 after division by 5 and 3 after
    // division by 7, and gets 1.5 mm.
    const char* height = k % 5 == 2 ? "1.5 mm" : k % 7 == 3 ? "40 thou" : nullptr;
    Tower* a = height ? SetUserAttribute(instances, "IDFHeight", height) : nullptr;
    ReleaseTower(&a);
    Tower* m = k % 9 == 4 ? SetUserAttribute(instances, "3DMODEL", "own.ac") : nullptr;
    ReleaseTower(&m);
    ++k;
  }
  ReleaseTower(&instances);
  DeleteChildEntities(design, Type_BoardOutlineLine);  // the images cover the generated square
  // The outlines and heights were added straight to the store, so the list has to be made anew
  // before the build can see them.
  window->Display = RebuildDisplayList(design, List());
  BuildScene3D(design, scene);

  const ComponentBytes recorded = RecordedComponents(Components());
  std::uint64_t pixels = 14695981039346656037ull;
  std::size_t tiles = 0, copper = 0;
  const auto stored = Tiles();
  ASSERT_FALSE(stored.empty());
  std::vector<std::uint8_t> altered = stored.begin()->second, kept;
  // One bit in the middle is flipped while the length stays the same, so the refusal has to come
  // from comparing the bytes.
  altered[altered.size() / 2] ^= 1;
  EXPECT_FALSE(TakeBuiltTilePixels(stored.begin()->first, altered.data(), static_cast<std::uint32_t>(altered.size()), &kept))
      << "bytes other than those stored get no kept pixels";
  // The tiles are numbered 0 to 31, so 99 has no pixels to give. These two refusals must leave the
  // kept pixels in place, since the loop below still takes those of the first tile.
  EXPECT_FALSE(TakeBuiltTilePixels(99, altered.data(), static_cast<std::uint32_t>(altered.size()), &kept));
  for (const auto& [index, png] : stored) {
    pl3::DecodedPng image;
    ASSERT_TRUE(pl3::DecodePngBytes(png.data(), png.size(), image)) << "tile " << index;
    ASSERT_EQ(image.width * image.height, 512 * 512);
    const auto length = static_cast<std::uint32_t>(png.size());
    // The build keeps the pixels it rendered so that a view need not decode the PNG again. A
    // matching call hands them over, after which the same call finds none.
    ASSERT_TRUE(TakeBuiltTilePixels(index, png.data(), length, &kept)) << "tile " << index;
    EXPECT_TRUE(kept == image.bgra) << "the kept pixels of tile " << index << " are those its PNG decodes to";
    EXPECT_FALSE(TakeBuiltTilePixels(index, png.data(), length, &kept)) << "taken once";
    // The index goes into the hash ahead of the pixels, so two tiles that changed places would be
    // noticed.
    pixels = (pixels ^ index) * 1099511628211ull;
    for (std::uint8_t b : image.bgra) pixels = (pixels ^ b) * 1099511628211ull;
    // The green byte is enough to tell copper: 180 belongs to 0x29B404 and 199 to 0xFFC705, while
    // the bare board has 97 and the silkscreen 233.
    for (std::size_t i = 0; i < image.bgra.size(); i += 4) copper += image.bgra[i + 1] == 180 || image.bgra[i + 1] == 199;
    ++tiles;
  }
  Scene3DHeader h;
  ASSERT_TRUE(ReadScene3DHeader(scene, &h));
  // Printed before the comparisons, so that the whole set of numbers is at hand when one of them
  // differs.
  std::printf("recorded scene: %zu components, %zu outlines, %zu bytes, digest %llu; %zu tiles %u x %u, %zu copper, pixels %llu\n",
              recorded.components, recorded.outlines, recorded.bytes, static_cast<unsigned long long>(recorded.digest),
              tiles, h.imageWidth, h.imageHeight, copper, static_cast<unsigned long long>(pixels));
  // Recorded from the build that looked each symbol's definition up between
  // inserts and encoded each tile at the library's default compression; each
  // outline's stored box follows its placed points.
  EXPECT_EQ(recorded.components, 30u);
  EXPECT_EQ(recorded.outlines, 30u);
  EXPECT_EQ(recorded.bytes, 4824u);
  EXPECT_EQ(recorded.digest, 16314775451431854693ull);
  EXPECT_EQ(tiles, 32u);
  EXPECT_EQ(h.imageWidth, 2032u);
  EXPECT_EQ(h.imageHeight, 2048u);
  EXPECT_EQ(copper, 5768731u);
  EXPECT_EQ(pixels, 6885016337867384700ull);
}

}  // namespace
