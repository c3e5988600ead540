/*
 * Checks the geometry that follows the cursor while an item is being drawn or dragged. DragStep
 * writes the cursor, snapped where the mode calls for it, into the fields of a pending record;
 * AcceptArcStep ends one step of the arc tools and moves the window to the next mode, or beeps and
 * stays. UpdateDrawnItemGhost runs the same kind of step for a whole pending record, and
 * DragViewFormChanged decides whether a change would be visible. OffsetEntity, the direction
 * transforms and DeleteGraphic are tested on their own. The code under test reads the active
 * window's flags, zoom and grid, so each test sets these first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "edit/drag_geometry.h"
#include "edit/drawn_items.h"
#include "edit/edit_modes.h"
#include "edit/insertion.h"
#include "edit/window_data.h"
#include "objects/editor_seams.h"
#include "objects/grid_sets.h"
#include "objects/graphic_records.h"
#include "objects/item_helper_seams.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "objects/window_state.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "tests/store/tower_test_support.h"

namespace {

using pl3::Point;

// A bit of the window's view flags; tests that need the grid clear it again.
constexpr std::uint32_t kSnapOff = 0x400;

// Every test gets a fresh PCB window and one pending record, which starts as an arc and is given
// another type where needed.
class DragGeometryTest : public testing::Test {
 protected:
  void SetUp() override {
    towertest::EnsureStoreStarted();
    w = std::make_unique<CurrentWindowData>(kEditorPcb);
    w->ViewFlags |= kSnapOff;  // points stay where they are put
    ActiveWindowData = w.get();
    record = NewEntityRecord();
    record->header.recordType = Type_Arc;
  }
  void TearDown() override {
    // Whatever grid set the window holds at this point is freed here, so a test that installs its
    // own must put the first one back.
    FreeGridInfo(w->Grids);
    // The global only borrows the window, which is destroyed together with the fixture.
    ActiveWindowData = nullptr;
  }
  // Views the payload as an arc whatever the record's type says, so a write through it on another
  // type lands in that type's fields.
  pl3::ArcLayout& Arc() { return record->as<ArcPayload>(); }
  void Cursor(Point p) { w->Cursor = p; }

  std::unique_ptr<CurrentWindowData> w;
  std::unique_ptr<EntityRecord> record;
};

TEST_F(DragGeometryTest, ThreePointArcWithTheCursorOnTheChordCentresOnItsMidpoint) {
  // The chord is 2,000,001 long, an odd length: the centre is rounded to 2,000,000, which leaves
  // the ends at -1,000,000 and +1,000,001 from it. The radius is the shorter of the two distances.
  ArcToolFirstPoint = {1000000, 5000000};
  ArcToolSecondPoint = {3000001, 5000000};
  Cursor({2500000, 5000000});
  ASSERT_EQ(DragStep(Mode_SetArcCentre, nullptr, record.get(), &w->Button), 1);
  EXPECT_EQ(Arc().centreX, 2000000) << "the integer midpoint";
  EXPECT_EQ(Arc().centreY, 5000000);
  EXPECT_EQ(Arc().radius, 1000000);
  EXPECT_EQ(ArcToolRadius, 1000000);
  EXPECT_EQ(Arc().startX, -1000000);
  EXPECT_EQ(Arc().endX, 1000001);

  // Off the chord: the centre lies on the bisector, level with the cursor.
  ArcToolSecondPoint = {3000000, 5000000};
  // Only the cursor's height counts here: the bisector runs at x = 2,000,000, and the centre
  // (2,000,000, 6,000,000) is 1,000,000 from the chord both across and down, giving a radius of
  // 1,414,213.
  Cursor({1200000, 6000000});
  DragStep(Mode_SetArcCentre, nullptr, record.get(), &w->Button);
  EXPECT_EQ(Arc().centreX, 2000000);
  EXPECT_EQ(Arc().centreY, 6000000);
  EXPECT_EQ(Arc().radius, static_cast<std::int32_t>(std::sqrt(2.0) * 1000000));
}

TEST_F(DragGeometryTest, DiameterArcCentresBetweenItsEnds) {
  // The two points are the ends of a diameter: from x = 1,000,000 to 3,000,000 the centre is
  // 2,000,000 and the radius half the distance.
  ArcToolFirstPoint = {1000000, 1000000};
  Cursor({3000000, 1000000});
  DragStep(Mode_SetArcEndPoint, nullptr, record.get(), &w->Button);
  EXPECT_EQ(Arc().centreX, 2000000);
  EXPECT_EQ(Arc().radius, 1000000);
  EXPECT_EQ(ArcToolSecondPoint.x, 3000000);
  // With both ends on one point the drag still runs and gives radius 0; the refusal comes only
  // when the step is accepted.
  Cursor(ArcToolFirstPoint);
  DragStep(Mode_SetArcEndPoint, nullptr, record.get(), &w->Button);
  EXPECT_EQ(Arc().radius, 0);
  // DragStep takes its mode as an argument, but accepting a step changes the window's mode, so
  // that has to be set for the test to see it stay.
  w->EditMode = Mode_SetArcEndPoint;
  const int beeps = pl3::BeepCount();
  AcceptArcStep(Mode_SetArcEndPoint, nullptr, record.get(), &w->Button);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1) << "the second point on the centre is refused";
  EXPECT_EQ(w->EditMode, Mode_SetArcEndPoint);
}

TEST_F(DragGeometryTest, ArcStartOnItsCentreBeepsAndElseTheAngleStepBegins) {
  w->EditMode = Mode_SetArcRadius;
  Arc().centreX = Arc().centreY = 4000000;
  // A start on the centre has neither radius nor direction, so the step cannot be accepted and the
  // mode stays.
  Cursor({4000000, 4000000});
  const int beeps = pl3::BeepCount();
  AcceptArcStep(Mode_SetArcRadius, nullptr, record.get(), &w->Button);
  EXPECT_EQ(pl3::BeepCount(), beeps + 1);
  EXPECT_EQ(w->EditMode, Mode_SetArcRadius);

  // The cursor is 1,000,000 above the centre: the start offset is (0, -1,000,000), and a quarter
  // turn on puts the end at (1,000,000, 0).
  Cursor({4000000, 3000000});
  DragStep(Mode_SetArcRadius, nullptr, record.get(), &w->Button);
  EXPECT_EQ(Arc().radius, 1000000);
  EXPECT_EQ(Arc().endX, 1000000) << "a quarter turn from the start";
  // Accepting folds the end back onto the start, so that the angle step begins with an empty sweep
  // and opens it from there.
  AcceptArcStep(Mode_SetArcRadius, nullptr, record.get(), &w->Button);
  EXPECT_EQ(w->EditMode, Mode_SetArcAngle);
  EXPECT_EQ(Arc().startY, -1000000);
  EXPECT_EQ(Arc().endY, -1000000) << "a zero sweep";

  // The angle step: the end follows the cursor's direction at the radius; on
  // the centre it keeps the start's direction.
  Cursor({9000000, 4000000});
  DragStep(Mode_SetArcAngle, nullptr, record.get(), &w->Button);
  EXPECT_EQ(Arc().endX, 1000000);
  EXPECT_EQ(Arc().endY, 0);
  Cursor({4000000, 4000000});
  DragStep(Mode_SetArcAngle, nullptr, record.get(), &w->Button);
  EXPECT_EQ(Arc().endX, 0);
  EXPECT_EQ(Arc().endY, -1000000);
}

TEST_F(DragGeometryTest, CornerDragMovesTheNamedCornerOfTheBox) {
  // From the box (100, 200)-(300, 400), the cursor at (50, 60).
  struct Case {
    // Corner 0 is the whole first point and 2 the whole second. Corner 1 takes x from the first
    // and y from the second point, and 3 takes y from the first and x from the second.
    std::uint32_t corner;
    Point first, second;
  };
  const Case cases[] = {
      {0, {50, 60}, {300, 400}},
      {1, {50, 200}, {300, 60}},
      {2, {100, 200}, {50, 60}},
      {3, {100, 60}, {50, 400}},
      {4, {100, 200}, {300, 400}},  // no such corner: nothing moves
  };
  for (const Case& c : cases) {
    record->header.recordType = Type_Rectangle;
    auto& r = record->as<RectanglePayload>();
    // The box is written anew for each case because the drag changes it in place.
    r.rect.corners[0] = {100, 200};
    r.rect.corners[1] = {300, 400};
    r.draggedCorner = c.corner;
    Cursor({50, 60});
    // The step reports 1 even for the corner number that moves nothing.
    ASSERT_EQ(DragStep(16, nullptr, record.get(), &w->Button), 1);
    EXPECT_EQ(r.rect.corners[0].x, c.first.x) << "corner " << c.corner;
    EXPECT_EQ(r.rect.corners[0].y, c.first.y) << "corner " << c.corner;
    EXPECT_EQ(r.rect.corners[1].x, c.second.x) << "corner " << c.corner;
    // The points are not put back in order: dragging corner 1 leaves y running from 200 to 60.
    EXPECT_EQ(r.rect.corners[1].y, c.second.y) << "corner " << c.corner;
  }
}

TEST_F(DragGeometryTest, ClampedMovesStopAtTheDesignAreaWithTheWidth) {
  LinePayload l{};
  l.width = 1000000;
  l.x1 = 1700000000, l.y1 = 300000000;
  l.x2 = 1800000000, l.y2 = 200000000;
  // The full move would take x2 to 2,300,000,000, more than a 32-bit coordinate holds. It is cut
  // to 27,800,000 in x and -16,120,000 in y, the same for both ends, so the line keeps its shape
  // and its width still fits inside the area.
  OffsetEntity(&l, Type_Track, 500000000, -500000000, 1);
  EXPECT_EQ(l.x2 + l.width, 1828800000);
  EXPECT_EQ(l.x1, 1728800000 - 1000000);
  EXPECT_EQ(l.y2 - l.width, 182880000);
  // The line already touches the edge, so even 7 units more would be held back if the flag were
  // set.
  OffsetEntity(&l, Type_Track, 7, 9, 0);
  EXPECT_EQ(l.x2 + l.width, 1828800007) << "without the clamp flag";
  // This switch is global and overrides the flag in the call; it is cleared again below, before
  // the next clamped move.
  NoClampMoves = 1;
  OffsetEntity(&l, Type_Track, 10, 0, 1);
  EXPECT_EQ(l.x2 + l.width, 1828800017) << "the global switch lifts the clamp";

  // A spiral is bounded by its outer radius (here 9,000) plus its width about
  // the centre, whatever its stored end point.
  NoClampMoves = 0;
  SpiralPayload s{};
  s.width = 50;
  s.pitch = 4000;
  // The centre starts 20,000 inside the edge and needs 9,050, which leaves 10,950 of the 100,000
  // asked for. Measured by the stored end, 13,000 out, it would get just 6,950.
  s.centre = {1828800000 - 20000, 1000000000};
  s.start = {s.centre.x - 1000, s.centre.y};
  s.end = {s.centre.x + 13000, s.centre.y};
  OffsetEntity(&s, Type_Spiral, 100000, 0, 1);
  EXPECT_EQ(s.centre.x + 9050, 1828800000);
  EXPECT_EQ(s.start.x, s.centre.x - 1000);
  EXPECT_EQ(s.end.x, s.centre.x + 13000);

  // A hole reaches its first size (a radius) round its centre.
  pl3::HoleLayout hole{};
  hole.size1 = 400000;
  hole.size2 = 200000;
  hole.centreX = 1800000000, hole.centreY = 200000000;
  // Both axes are cut short: x gains 28,400,000 and y loses 16,720,000, so that the 400,000 radius
  // touches the edge each way. The smaller second size plays no part.
  OffsetEntity(&hole, Type_Hole, 90000000, -90000000, 1);
  EXPECT_EQ(hole.centreX + hole.size1, 1828800000);
  EXPECT_EQ(hole.centreY - hole.size1, 182880000);

  // A text moves by its own transform's translation, where it is drawn; its
  // turn and the graphic head stay as they were.
  TextPayload text{};
  // A quarter turn with a translation: the turn must survive the move, so b is checked along with
  // tx and ty.
  text.textTransform = {0, pl3::kFixedOne, -pl3::kFixedOne, 0, 400000000, 500000000};
  text.head.transform = pl3::kIdentityTransform;
  OffsetEntity(&text, Type_Text, 30000, -20000, 1);
  EXPECT_EQ(text.textTransform.tx, 400030000);
  EXPECT_EQ(text.textTransform.ty, 499980000);
  EXPECT_EQ(text.textTransform.b, pl3::kFixedOne);
  EXPECT_EQ(text.head.transform.tx, 0) << "the head's transform does not place a text";
  // The move would end at 100,030,000, below the lower edge of the area. The text's own point is
  // held at the edge, with no allowance for a width.
  OffsetEntity(&text, Type_Text, -300000000, 0, 1);
  EXPECT_EQ(text.textTransform.tx, 182880000) << "held inside the design area";

  // A polygon's box moves with its points.
  auto p = NewEntityRecord();
  auto& poly = p->as<PolygonHead>();
  // The points follow the head in the payload, and the box is kept apart in extra, so a move has
  // to change both.
  poly.count = 2;
  pl3::PolygonPoints(&poly)[1] = {5, 6};
  poly.extra[1] = {5, 6};
  // The clamp is off because these small coordinates lie far outside the design area and would be
  // pulled to its edge.
  OffsetEntity(&poly, Type_Polygon, 100, 200, 0);
  EXPECT_EQ(pl3::PolygonPoints(&poly)[1].y, 206);
  EXPECT_EQ(poly.extra[1].x, 105);
}

TEST_F(DragGeometryTest, DirectionTransforms) {
  struct Case {
    Point direction;
    pl3::Transform expected;
  };
  // Matrix entries are fixed point with 24 fraction bits, so one is 16,777,216 and the cosine of
  // 45 degrees becomes 11,863,283.
  const double c45 = std::cos(M_PI / 4) * 16777216.0;
  // The cast drops the fraction towards zero, so the positive and negative entries have the same
  // size.
  const auto f = [](double v) { return static_cast<std::int32_t>(v); };
  const Case cases[] = {
      {{0, 5}, kHalfTurn},
      {{0, 0}, kHalfTurn},
      {{0, -5}, pl3::kIdentityTransform},
      {{5, 0}, kClockwiseQuarterTurn},
      {{-5, 0}, kAnticlockwiseQuarterTurn},
      {{3, -3}, {f(c45), f(c45), f(-c45), f(c45), 0, 0}},
  };
  // Up, which is negative y, is the direction of no turn. A zero direction has no angle and gets
  // the same half turn as straight down. Only the four turning entries are compared.
  for (const Case& c : cases) {
    pl3::Transform t{};
    MakeDirectionTransform(&t, c.direction, 0.0);
    EXPECT_EQ(t.a, c.expected.a) << c.direction.x << "," << c.direction.y;
    EXPECT_EQ(t.b, c.expected.b) << c.direction.x << "," << c.direction.y;
    EXPECT_EQ(t.c, c.expected.c) << c.direction.x << "," << c.direction.y;
    EXPECT_EQ(t.d, c.expected.d) << c.direction.x << "," << c.direction.y;
  }
}

// The drag step of each mode on a 1/20 inch grid: what the cursor sets, and
// whether it is snapped first.
TEST_F(DragGeometryTest, EachModeSetsItsFieldsFromTheCursor) {
  constexpr std::int32_t G = 1828800;  // 1/20 inch
  // This set belongs to the test: it is freed at the end and the window's own set put back, which
  // the tear-down then frees.
  GridSet* set = BuildDefaultGridSet();
  set->flags = kGridSnap;
  set->current.kind = kGridCartesian;
  set->current.unit = kGridUnitInch;
  set->current.x = {1, 20, 1, 1, 1};
  set->current.y = {1, 20, 1, 1, 1};
  void* defaults = w->Grids;
  w->Grids = set;
  w->ViewFlags &= ~kSnapOff;
  // With the origin at zero the grid lines fall on whole multiples of G, so the expected values
  // can be written that way.
  w->CoordinateOrigin = {0, 0};
  w->Zoom = 36576;
  // The view globals are worked out from the window, so they have to be refreshed after the zoom
  // changes.
  UpdateViewGlobals();
  const Point centre{100 * G, 100 * G};
  const Point off{centre.x + 7 * G + 900, centre.y - 3 * G - 800};  // snaps to (+7G, -3G)
  const Point snapped{centre.x + 7 * G, centre.y - 3 * G};
  // Reads a 32-bit word at a byte offset, which lets one table check fields of quite different
  // record types.
  const auto word = [&](std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, record->payload + offset, 4);
    return v;
  };
  struct Case {
    std::uint8_t mode;
    std::uint16_t type;
    Point cursor;
    std::vector<std::pair<std::size_t, std::int32_t>> expected;  // payload word offset, value
  };
  // x and y lie next to each other, so an offset plus 4 names the y of the same point.
  const std::size_t arcStart = offsetof(pl3::ArcLayout, startX), arcEnd = offsetof(pl3::ArcLayout, endX);
  const std::size_t arcRadius = offsetof(pl3::ArcLayout, radius);
  const std::size_t holeCentre = offsetof(pl3::HoleLayout, centreX), holeSize = offsetof(pl3::HoleLayout, size1);
  const std::size_t circleCentre = offsetof(pl3::CircleLayout, centreX);
  const std::size_t textAt = offsetof(TextPayload, textTransform) + offsetof(pl3::Transform, tx);
  const std::size_t corner1 = offsetof(pl3::RectangleLayout, corners) + sizeof(Point);
  const std::size_t rectCentre = offsetof(pl3::RectangleLayout, centreX);
  const std::size_t vertex2 = sizeof(PolygonHead) + 2 * sizeof(Point);
  // In the first arc case the cursor snaps to (7G, -3G) from the centre. A quarter turn maps (x,
  // y) to (-y, x), which gives the end (3G, 7G), and the radius is the root of 58 times G, about
  // 13,927,726.
  const Case cases[] = {
      // New arc: the start on the snapped cursor, the end a quarter turn on.
      {Mode_SetArcRadius, Type_Arc, off,
       {{arcStart, 7 * G}, {arcStart + 4, -3 * G}, {arcEnd, 3 * G}, {arcEnd + 4, 7 * G},
        {arcRadius, static_cast<std::int32_t>(std::sqrt(49.0 * G * G + 9.0 * G * G))}}},
      {Mode_AddNewThinArc, Type_Arc, off, {{arcStart, 7 * G}, {arcEnd, 3 * G}}},
      // The radius from the unsnapped cursor, then snapped as a length: 0.57G
      // becomes G, where the snapped cursor (on the centre) would give 0.
      {Mode_EditArcRadius, Type_Arc, {centre.x + 4 * G / 10, centre.y + 4 * G / 10}, {{arcRadius, G}}},
      // Mode 9 moves the start, at the radius (10G), onto the grid.
      {9, Type_Arc, {centre.x, centre.y + 50 * G + 300}, {{arcStart, 0}, {arcStart + 4, 10 * G}, {arcEnd, 10 * G}}},
      {Mode_AddNewCircleRadius, Type_Circle, {centre.x + 4 * G / 10, centre.y + 4 * G / 10},
       {{offsetof(pl3::CircleLayout, size), G}}},
      {Mode_AddNewViaB, Type_Hole, {centre.x + 4 * G / 10, centre.y + 4 * G / 10}, {{holeSize, G}}},
      {Mode_AddNewVia, Type_Hole, off, {{holeCentre, snapped.x}, {holeCentre + 4, snapped.y}}},
      {21, Type_Hole, off, {{holeCentre, snapped.x}, {holeCentre + 4, snapped.y}}},
      {Mode_AddNewCircle, Type_Circle, off, {{circleCentre, snapped.x}, {circleCentre + 4, snapped.y}}},
      {Mode_AddNewPolygon, Type_Polygon, off, {{vertex2, snapped.x}, {vertex2 + 4, snapped.y}}},
      {Mode_EditPolygon, Type_Polygon, off, {{vertex2, snapped.x}, {vertex2 + 4, snapped.y}}},
      {Mode_AddNewRectangleB, Type_Rectangle, off, {{corner1, snapped.x}, {corner1 + 4, snapped.y}}},
      {Mode_AddNewRectangle, Type_Rectangle, off, {{rectCentre, snapped.x}, {rectCentre + 4, snapped.y}}},
      // Text: the cursor less the grab offset (2G + 5, G + 7), then snapped.
      {Mode_AddNewString, Type_Text, off, {{textAt, snapped.x - 2 * G}, {textAt + 4, snapped.y - G}}},
      {7, Type_Track, off, {{offsetof(LinePayload, x1), snapped.x}, {offsetof(LinePayload, y1), snapped.y}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    *record = EntityRecord{};
    // The record has just been emptied, so no field of the previous case can pass for a result of
    // this one.
    record->header.recordType = c.type;
    auto& a = Arc();
    a.centreX = centre.x, a.centreY = centre.y;  // also the circle's size and centre words, unused below
    // The arc starts as a quarter of radius 10G, so the mode that keeps the radius can be told
    // from those that take it from the cursor.
    if (c.type == Type_Arc) {
      a.radius = 10 * G;
      a.startX = 0, a.startY = -10 * G;
      a.endX = 10 * G, a.endY = 0;
    }
    if (c.type == Type_Circle) {
      auto& circle = record->as<CirclePayload>();
      circle.centreX = centre.x, circle.centreY = centre.y;
    }
    // The centre has to be in place first, since the size step measures the cursor's distance from
    // it.
    if (c.type == Type_Hole) {
      auto& h = record->as<HolePayload>().hole;
      h.centreX = centre.x, h.centreY = centre.y;
    }
    if (c.type == Type_Polygon) {
      // The polygon cases expect the cursor in the point at index 2, so these two bytes and
      // vertex2 have to be changed together.
      record->payload[48] = 3;
      record->payload[49] = 2;
    }
    // For the text case the cursor stands at (7G + 900, -3G - 800) from the centre; less this
    // offset it is (5G + 895, -4G - 807), which snaps to (5G, -4G). The 5 and 7 spare units show
    // that the offset is taken off before the snap.
    w->CursorOffset = {2 * G + 5, G + 7};
    Cursor(c.cursor);
    ASSERT_EQ(DragStep(c.mode, nullptr, record.get(), &w->Button), 1);
    for (const auto& [offset, value] : c.expected) EXPECT_EQ(word(offset), value) << "word at " << offset;
  }

  // The track end is left unsnapped while bit 13 of the view flags is set.
  *record = EntityRecord{};
  record->header.recordType = Type_Track;
  w->ViewFlags |= 0x2000;
  Cursor(off);
  DragStep(7, nullptr, record.get(), &w->Button);
  EXPECT_EQ(record->as<LinePayload>().x1, off.x);
  EXPECT_EQ(record->as<LinePayload>().y1, off.y);
  w->ViewFlags &= ~0x2000u;

  // The order matters to the tear-down: it frees whatever the window holds, so the freed set must
  // not stay there.
  std::free(w->Grids);
  w->Grids = defaults;
}

// The ghost is replaced only when the view would show the change: a move
// inside one pixel keeps it.
TEST_F(DragGeometryTest, OnlyAVisibleChangeRedrawsTheGhost) {
  w->Zoom = 36576;  // a thou per pixel
  UpdateViewGlobals();
  constexpr std::int32_t kPixel = 36576;
  // Starting mid-pixel leaves 18,288 units on either side, so the small changes of 50 to 100
  // cannot cross into the next pixel by chance.
  constexpr std::int32_t kHalf = kPixel / 2;  // values sit mid-pixel
  const Point base{1000 * kPixel + kHalf, 2000 * kPixel + kHalf};
  struct Case {
    const char* name;
    std::uint8_t mode;
    std::uint16_t type;
    std::size_t offset;  // the word changed
    std::int32_t by;
    bool changed;
  };
  const Case cases[] = {
      {"radius inside a pixel", Mode_EditArcRadius, Type_Arc, offsetof(pl3::ArcLayout, radius), 100, false},
      {"radius by three pixels", Mode_EditArcRadius, Type_Arc, offsetof(pl3::ArcLayout, radius), 3 * kPixel, true},
      {"circle centre inside a pixel", Mode_AddNewCircle, Type_Circle, offsetof(pl3::CircleLayout, centreX), 50, false},
      {"circle centre by a pixel", Mode_AddNewCircle, Type_Circle, offsetof(pl3::CircleLayout, centreX), kPixel, true},
      {"circle size by a pixel", Mode_AddNewCircleRadius, Type_Circle, offsetof(pl3::CircleLayout, size), kPixel,
       true},
      {"track end inside a pixel", 7, Type_Track, offsetof(LinePayload, y1), 70, false},
      {"track end by two pixels", 7, Type_Track, offsetof(LinePayload, y1), 2 * kPixel, true},
      {"arc end turned a hair", Mode_SetArcAngle, Type_Arc, offsetof(pl3::ArcLayout, endY), 30, false},
      {"arc end turned a quarter", Mode_SetArcAngle, Type_Arc, offsetof(pl3::ArcLayout, endY), 100 * kPixel, true},
      {"arc width by a pixel", Mode_SetArcAngle, Type_Arc, offsetof(pl3::ArcLayout, width), 2 * kPixel, true},
  };
  for (const Case& c : cases) {
    EntityRecord before{};
    before.header.recordType = c.type;
    auto& a = before.as<ArcPayload>();
    a.width = 10 * kPixel + kHalf;
    a.radius = 100 * kPixel + kHalf;
    a.startX = 0, a.startY = -100 * kPixel;
    // The offset (60, 80) pixels has length 100, in keeping with the radius.
    a.endX = 60 * kPixel, a.endY = 80 * kPixel;  // off the octant boundaries
    a.centreX = base.x, a.centreY = base.y;
    if (c.type == Type_Track) {
      auto& l = before.as<LinePayload>();
      l.x1 = base.x, l.y1 = base.y;
    }
    // The two records differ in just one word, so the answer depends on that field alone.
    EntityRecord after = before;
    std::int32_t v;
    std::memcpy(&v, after.payload + c.offset, 4);
    v += c.by;
    std::memcpy(after.payload + c.offset, &v, 4);
    EXPECT_EQ(DragViewFormChanged(c.mode, before, after), c.changed) << c.name;
  }
}

TEST_F(DragGeometryTest, DeleteGraphicFreesOrComplains) {
  // Ownership leaves the smart pointer here, as DeleteGraphic frees the record itself and clears
  // the pointer it is given.
  EntityRecord* r = NewEntityRecord().release();
  DeleteGraphic(&r);
  EXPECT_EQ(r, nullptr);
  // The pointer is null by now: the second call frees nothing and reports the error through the
  // responder.
  DeleteGraphic(&r);
  // The list must not be empty before its last entry is read, so the test stops here if nothing
  // was reported.
  ASSERT_FALSE(pl3::ResponderRecords().empty());
  EXPECT_EQ(pl3::ResponderRecords().back().text, "Error : Attempt to delete non-existent graphic.");
  EXPECT_EQ(pl3::ResponderRecords().back().caption, "Delete Graphic Error.");
}

}  // namespace

namespace {

// A pending record of the type with points at known places, dragged whole
// in mode 17: every point moves by the step of its reference point.
TEST_F(DragGeometryTest, PendingRecordMovesWholeByItsReferencePoint) {
  // The reference is the point that takes the cursor: a track's second end, a polygon's first
  // point, a rectangle's centre. The other pair shows that the remaining points move along; where
  // both offsets are equal there is no second pair to check.
  struct Case {
    std::uint16_t type;
    std::uint32_t checkedOffset;  // a coordinate pair that must move with the reference
    std::uint32_t referenceOffset;
  };
  const Case cases[] = {
      {Type_Track, offsetof(LinePayload, x1), offsetof(LinePayload, x2)},
      {Type_BoardOutlineLine, offsetof(LinePayload, x1), offsetof(LinePayload, x2)},
      {Type_Arc, offsetof(pl3::ArcLayout, centreX), offsetof(pl3::ArcLayout, centreX)},
      {Type_Circle, offsetof(pl3::CircleLayout, centreX), offsetof(pl3::CircleLayout, centreX)},
      {Type_Polygon, sizeof(PolygonHead) + 8, sizeof(PolygonHead)},
      {Type_Text, offsetof(TextPayload, textTransform) + offsetof(pl3::Transform, tx),
       offsetof(TextPayload, textTransform) + offsetof(pl3::Transform, tx)},
      {Type_Rectangle, offsetof(pl3::RectangleLayout, corners), offsetof(pl3::RectangleLayout, centreX)},
      {Type_Hole, offsetof(pl3::HoleLayout, centreX), offsetof(pl3::HoleLayout, centreX)},
  };
  w->Zoom = 1000;
  UpdateViewGlobals();
  w->EditMode = 17;
  for (const Case& c : cases) {
    record->header.recordType = c.type;
    std::memset(record->payload, 0, 128);
    if (c.type == Type_Polygon) record->payload[48] = 3;
    // Both coordinates of the reference sit mid-pixel at a zoom of 1,000, so the first move of 300
    // and -200 stays inside the pixel.
    const Point reference{400000500, 500000500}, other{410000000, 520000000};
    std::memcpy(record->payload + c.checkedOffset, &other, sizeof other);
    // The reference is written last, so where the two offsets are the same its value is the one
    // that stays.
    std::memcpy(record->payload + c.referenceOffset, &reference, sizeof reference);
    // The ghost update takes the address of a record pointer, so a plain pointer is needed; the
    // fixture still owns the record.
    EntityRecord* slot = record.get();
    Cursor({reference.x + 300, reference.y - 200});
    UpdateDrawnItemGhost(GhostKind::PolygonEdge, nullptr, &w->Button, &slot);
    Point moved;
    std::memcpy(&moved, record->payload + c.referenceOffset, sizeof moved);
    EXPECT_EQ(moved.x, reference.x) << "type " << c.type << ": a move inside one pixel changes nothing";
    // A move of 30 pixels across and 20 up is clearly visible, so this time the record is changed.
    Cursor({reference.x + 30000, reference.y - 20000});
    ASSERT_EQ(UpdateDrawnItemGhost(GhostKind::PolygonEdge, nullptr, &w->Button, &slot), 1);
    std::memcpy(&moved, record->payload + c.referenceOffset, sizeof moved);
    EXPECT_EQ(moved.x, reference.x + 30000) << "type " << c.type << ": the reference takes the cursor";
    EXPECT_EQ(moved.y, reference.y - 20000) << "type " << c.type;
    if (c.checkedOffset == c.referenceOffset) continue;
    std::memcpy(&moved, record->payload + c.checkedOffset, sizeof moved);
    EXPECT_EQ(moved.x, other.x + 30000) << "type " << c.type << ": the rest follows";
    EXPECT_EQ(moved.y, other.y - 20000) << "type " << c.type;
  }
  // Other types are not dragged, and other modes of the kind are not this step's.
  record->header.recordType = Type_Spiral;
  std::memset(record->payload, 0, 128);
  EntityRecord* slot = record.get();
  UpdateDrawnItemGhost(GhostKind::PolygonEdge, nullptr, &w->Button, &slot);
  // The cursor still stands far from zero, so a spiral dragged by mistake would show up in these
  // bytes.
  for (int i = 0; i < 128; ++i) EXPECT_EQ(record->payload[i], 0) << "byte " << i;
  // Mode 4 drags a pending record only while the window has a selection, and here it has none.
  w->EditMode = 4;
  EXPECT_EQ(UpdateDrawnItemGhost(GhostKind::PolygonEdge, nullptr, &w->Button, &slot), 0);
}

// The second end of a track in hand takes the cursor on the grid: a track
// carries nothing on the cursor, so an insertion array left over from a
// placement does not make it snap finely; with the raw-point flag it takes
// the cursor as it is.
TEST_F(DragGeometryTest, TrackSecondEndFollowsTheCursorOnTheGrid) {
  w->ViewFlags &= ~kSnapOff;
  w->EditMode = Mode_AddNewTrack;
  w->InsertionCount = 2;  // stale: no item rides on the cursor in this mode
  record->header.recordType = Type_Track;
  std::memset(record->payload, 0, 128);
  auto& line = record->as<LinePayload>();
  // Both ends start on one point, so a change to the first end cannot be mistaken for the second
  // following the cursor.
  line.x1 = line.x2 = 300000000;
  line.y1 = line.y2 = 300000000;
  const Point cursor{301234567, 302345678};
  // The expected points come from the snap functions themselves, so the test does not depend on
  // the spacing of the window's default grid.
  Point grid = cursor, fine = cursor;
  SnapXY(&grid.x, &grid.y, 0);
  SnapXYFine(&fine.x, &fine.y);
  // If both snaps gave the same x, the checks below would pass whichever one the drag used.
  ASSERT_NE(grid.x, fine.x) << "the cursor must tell the two snaps apart";
  EntityRecord* slot = record.get();
  Cursor(cursor);
  ASSERT_EQ(UpdateDrawnItemGhost(GhostKind::RubberBandLine, nullptr, &w->Button, &slot), 1);
  EXPECT_EQ(line.x2, grid.x);
  EXPECT_EQ(line.y2, grid.y);
  EXPECT_EQ(line.x1, 300000000) << "the first end stays";

  // This flag wins over the grid, which is still switched on.
  w->ViewFlags |= 0x2000;
  ASSERT_EQ(UpdateDrawnItemGhost(GhostKind::RubberBandLine, nullptr, &w->Button, &slot), 1);
  EXPECT_EQ(line.x2, cursor.x);
  EXPECT_EQ(line.y2, cursor.y);
}

// The same drag runs in mode 4 while a picked item is held, and not without one.
TEST_F(DragGeometryTest, PendingRecordIsDraggedWhileASelectionIsHeld) {
  w->Zoom = 1000;
  UpdateViewGlobals();
  w->EditMode = 4;
  record->header.recordType = Type_Circle;
  std::memset(record->payload, 0, 128);
  const Point centre{400000000, 500000000};
  std::memcpy(record->payload + offsetof(pl3::CircleLayout, centreX), &centre, sizeof centre);
  EntityRecord* slot = record.get();
  // At this zoom the cursor is 40 pixels across and 10 down from the centre, so a record that
  // stays put was not merely below the visible step.
  Cursor({centre.x + 40000, centre.y + 10000});
  EXPECT_EQ(UpdateDrawnItemGhost(GhostKind::PolygonEdge, nullptr, &w->Button, &slot), 0);
  Point at;
  std::memcpy(&at, record->payload + offsetof(pl3::CircleLayout, centreX), sizeof at);
  EXPECT_EQ(at.x, centre.x) << "no selection: the record stays";
  EXPECT_EQ(at.y, centre.y);
  // A zeroed tower is enough, as the drag here needs a selection to be present and moves the
  // pending record, not the tower.
  Tower picked{};
  w->Selection = &picked;
  EXPECT_EQ(UpdateDrawnItemGhost(GhostKind::PolygonEdge, nullptr, &w->Button, &slot), 1);
  std::memcpy(&at, record->payload + offsetof(pl3::CircleLayout, centreX), sizeof at);
  // The tower lives on this test's stack and the window outlives it, so the pointer is cleared
  // before the test ends.
  w->Selection = nullptr;
  EXPECT_EQ(at.x, centre.x + 40000) << "the centre takes the cursor";
  EXPECT_EQ(at.y, centre.y + 10000);
}

}  // namespace
