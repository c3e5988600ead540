// The trace length report on boards in a window under the user's hand: pads
// of placed symbols in four shapes, tracks, vias and copper polygons on the
// display list; the report run at the cursor, by the Trace Length tool's
// click and by the "tools.tracelength" command; its lines read back from the
// window's log. The stack-up's layer separations are answered here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/command_operations.h"
#include "app/command_seams.h"
#include "app/consoles.h"
#include "app/frame_hub_seams.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "edit/edit_modes.h"
#include "edit/picking_tools.h"
#include "edit/window_data.h"
#include "objects/display_list_seams.h"
#include "objects/graphic_records.h"
#include "objects/pad_names.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/placed_item_records.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/board_generator.h"
#include "pcb/net_highlight.h"
#include "pcb/pcb_command_seams.h"
#include "pcb/trace_length.h"
#include "platform/user.h"
#include "store/tower.h"
#include "tests/draw/display_fixture.h"
#include "tests/pcb/board_road_fixture.h"
#include "tests/pcb/netlist_records.h"

namespace {

// The stack-up's answer for any two different layers, and the pairs asked.
double g_separation = 0;
std::vector<std::pair<std::uint32_t, std::uint32_t>> g_asked;

}  // namespace

double LayerSeparation(const LayerStackup*, std::uint32_t a, std::uint32_t b) {
  g_asked.emplace_back(a, b);
  return a == b ? 0.0 : g_separation;
}

namespace {

constexpr double kInch = 36576000.0;
constexpr double kMillimetre = 1440000.0;

enum class Shape { Bar, Circle, Polygon, Rectangle, CircleAndFlat };
const char* NameOf(Shape s) {
  switch (s) {
    case Shape::Bar: return "bar";
    case Shape::Circle: return "circle";
    case Shape::Polygon: return "polygon";
    case Shape::Rectangle: return "rectangle";
    case Shape::CircleAndFlat: return "circle and flat polygon";
  }
  return "";
}

struct LogLine {
  std::uint32_t kind = 0, flags = 0;
  std::int32_t x = 0, y = 0;
  std::string text;
};

class TraceLengthReport : public pcbtest::BoardRoadTest {
 protected:
  void SetUp() override {
    BoardRoadTest::SetUp();
    if (HasFatalFailure()) return;
    design = b->design;
    g_separation = 0;
    g_asked.clear();
    // The pad shapes are a grid step across: the clicks' snap keeps to them.
    size = step;
    halfWidth = step / 10;
    // The window's own first line ("Diagram started.") is not the report's.
    firstLine = AllLines().size();
  }
  void TearDown() override {
    for (Tower*& t : held) ReleaseTower(&t);
    BoardRoadTest::TearDown();
  }

  Tower* Hold(Tower* t) {
    held.push_back(t);
    return t;
  }
  template <typename T>
  void Add(const Tower* parent, std::uint16_t code, const T& payload) {
    Tower* t = InsertEntity(parent, sizeof payload, code, &payload);
    ReleaseTower(&t);
  }

  // The shape's copper record about the origin, `size` across its half.
  void AddShape(const Tower* shape, Shape kind, std::uint8_t layer) {
    switch (kind) {
      case Shape::Bar:  // a track-shaped pad along x, its half width size / 2
        Add(shape, Type_Track, MakeTrackRecord(layer, {-size, 0}, {size, 0}, size / 2));
        return;
      case Shape::CircleAndFlat: {  // a circle, and a polygon of two points beside it
        const std::vector<std::uint8_t> p = displaytest::Polygon(layer, {{-size, size / 2}, {size, size / 2}});
        Tower* t = InsertEntity(shape, static_cast<std::uint32_t>(p.size()), Type_Polygon, p.data());
        ReleaseTower(&t);
        [[fallthrough]];
      }
      case Shape::Circle: {
        CirclePayload c{};
        c.head.layer = layer;
        c.head.transform = pl3::kIdentityTransform;
        c.size = size;
        Add(shape, Type_Circle, c);
        return;
      }
      case Shape::Polygon: {
        const std::vector<std::uint8_t> p =
            displaytest::Polygon(layer, {{-size, -size}, {size, -size}, {size, size}, {-size, size}});
        Tower* t = InsertEntity(shape, static_cast<std::uint32_t>(p.size()), Type_Polygon, p.data());
        ReleaseTower(&t);
        return;
      }
      case Shape::Rectangle: {
        RectanglePayload r{};
        r.rect.head.layer = layer;
        r.rect.head.transform = pl3::kIdentityTransform;
        r.rect.corners[0] = {-size, -size};
        r.rect.corners[1] = {size, -size};
        r.rect.corners[2] = {size, size};
        r.rect.corners[3] = {-size, size};
        Add(shape, Type_Rectangle, r);
        return;
      }
    }
  }

  // A symbol definition of one pad (Xref 1, labelled unless `label` is null)
  // whose stack draws the shape on each of the layers.
  Tower* PadDefinition(Shape kind, std::initializer_list<std::uint8_t> layers, const char* label = "1") {
    Tower* definition = Hold(InsertEntity(design, 0, Type_SymbolDefinition, nullptr));
    Tower* stack = InsertEntity(definition, 0, Type_PadStackDefinition, nullptr);
    std::uint8_t stackInfo[28] = {};
    std::memcpy(stackInfo + 4, &pl3::kIdentityTransform, sizeof(pl3::Transform));
    Add(stack, Type_PadStackDefinitionInfo, stackInfo);
    const std::int32_t origin[3] = {0, 0, 0};
    Add(stack, Type_Origin, origin);
    Add(stack, Type_BoundingBox, pl3::Box{-size, -size, size, size});
    // A shape for each layer, its copper on that layer.
    for (std::uint8_t layer : layers) {
      Tower* shape = InsertEntity(stack, 0, Type_ShapeDefinition, nullptr);
      AddShape(shape, kind, layer);
      std::uint8_t entry[44] = {};
      entry[4] = layer;
      const std::uint32_t shapeRef = NodeRefOf(TowerEntity(shape));
      std::memcpy(entry + 8, &shapeRef, 4);
      std::memcpy(entry + 20, &pl3::kIdentityTransform, sizeof(pl3::Transform));
      Add(stack, Type_PadStackLayerInfo, entry);
      ReleaseTower(&shape);
    }
    // A pad on several layers is plated through: its drill joins them.
    if (layers.size() > 1) {
      HolePayload drill{};
      drill.hole = displaytest::Hole(0, 0, size / 4, size / 4, kHolePlated, 1, 32).hole;
      Add(stack, Type_Hole, drill);
    }
    Tower* pad = GeneratePad(definition, stack, 1, {0, 0});
    if (label) SetPadLabel(pad, label);
    for (Tower** t : {&pad, &stack}) ReleaseTower(t);
    return definition;
  }

  // A placed symbol of the definition at `at` whose pad is node `node` of
  // net `net`, with its designator unless null; put on the display list.
  Tower* Place(const Tower* definition, pl3::Point at, const char* designator, std::uint32_t net = 1,
               std::uint32_t node = 1) {
    Tower* instance = Hold(InsertEntity(design, 0, Type_SymbolInstance, nullptr));
    const SymbolInstanceInfo info{0, NodeRefOf(TowerEntity(definition))};
    Add(instance, Type_SymbolInstanceInfo, info);
    pl3::Transform placed = pl3::kIdentityTransform;
    placed.tx = at.x;
    placed.ty = at.y;
    Add(instance, Type_Transform, placed);
    if (designator) {
      Tower* group = InsertEntity(instance, 0, Type_Designator, nullptr);
      Tower* text = InsertEntity(group, static_cast<std::uint32_t>(std::strlen(designator) + 1),
                                 Type_DesignatorString, designator);
      ReleaseTower(&text);
      ReleaseTower(&group);
    }
    PadStackInstanceInfo pin{};
    pin.xref = 1;
    pin.netIds[0] = net;
    pin.netIds[1] = node;
    Add(instance, Type_PadStackInstanceInfo, pin);
    PutEntityOnDisplayList(b->Display, instance);
    return instance;
  }
  Tower* Pad(Shape kind, pl3::Point at, const char* designator, std::initializer_list<std::uint8_t> layers = {1}) {
    return Place(PadDefinition(kind, layers), at, designator);
  }

  Tower* Put(std::uint16_t code, const void* payload, std::uint32_t bytes) {
    Tower* t = Hold(InsertEntity(design, bytes, code, payload));
    PutEntityOnDisplayList(b->Display, t);
    return t;
  }
  Tower* Track(pl3::Point a, pl3::Point c, std::uint8_t layer = 1) {
    const pl3::TrackLayout t = MakeTrackRecord(layer, a, c, halfWidth);
    return Put(Type_Track, &t, sizeof t);
  }
  Tower* Via(pl3::Point at, std::uint8_t first = 1, std::uint8_t last = 32) {
    HolePayload via{};
    via.hole = displaytest::Hole(at.x, at.y, size / 4, size / 2, kHoleIsVia | kHolePlated, first, last).hole;
    return Put(Type_Hole, &via, sizeof via);
  }
  Tower* CopperPolygon(std::vector<pl3::Point> points, std::uint8_t layer = 1) {
    const std::vector<std::uint8_t> p = displaytest::Polygon(layer, std::move(points));
    return Put(Type_Polygon, p.data(), static_cast<std::uint32_t>(p.size()));
  }
  void NameNet(std::uint32_t id, const char* name) { Hold(netlisttest::AddNet(design, name, id)); }

  // The report with the cursor at a world point, as the command runs it.
  void ReportAt(pl3::Point p) {
    b->Cursor = p;
    ReportTraceLengths();
  }

  // The window's log since the test began, in line order.
  std::vector<LogLine> Lines() const {
    std::vector<LogLine> all = AllLines();
    return std::vector<LogLine>(all.begin() + static_cast<std::ptrdiff_t>(std::min(firstLine, all.size())), all.end());
  }
  std::vector<LogLine> AllLines() const {
    std::vector<LogLine> lines;
    const auto* pane = static_cast<const ConsolePane*>(b->Console);
    Tower* all = pane && pane->lines ? GetChildTower(pane->lines, Type_ConsoleLine) : nullptr;
    std::vector<std::pair<std::uint32_t, LogLine>> numbered;
    while (all && FindNextEntity(all)) {
      LastLevel(all).flags |= kLevelPositioned;
      LogLine line;
      const auto word = [&](std::uint16_t code, std::uint32_t at = 0) {
        const std::uint8_t* p = ChildPayloadOfAtLeast(all, code, at + 4);
        return p ? ReadU32(p, at) : 0u;
      };
      line.kind = word(Type_ConsoleLineKind);
      line.flags = word(Type_ConsoleLineFlags);
      line.x = static_cast<std::int32_t>(word(Type_ConsoleLinePoint, 0));
      line.y = static_cast<std::int32_t>(word(Type_ConsoleLinePoint, 4));
      Tower* text = OpenChildTower(all, Type_ConsoleLineText);
      if (const Entity* e = TowerEntity(text))
        line.text.assign(reinterpret_cast<const char*>(EntityPayload(e)), strnlen(reinterpret_cast<const char*>(EntityPayload(e)), e->payloadSize));
      ReleaseTower(&text);
      numbered.emplace_back(word(Type_ConsoleLineNumber), line);
    }
    ReleaseTower(&all);
    std::sort(numbered.begin(), numbered.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
    for (auto& [number, line] : numbered) lines.push_back(line);
    return lines;
  }
  // The lines logged since `before` lines.
  std::vector<LogLine> NewLines(std::size_t before) const {
    std::vector<LogLine> all = Lines();
    return std::vector<LogLine>(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
  }
  // The line about the designator's pad, or null.
  static const LogLine* LineTo(const std::vector<LogLine>& lines, const std::string& designator) {
    for (const LogLine& l : lines)
      if (l.text.rfind("    to \"" + designator + "\"", 0) == 0) return &l;
    return nullptr;
  }
  // The text of the line to the designator's pad, "" when there is none.
  static std::string TextTo(const std::vector<LogLine>& lines, const std::string& designator) {
    const LogLine* line = LineTo(lines, designator);
    return line ? line->text : "";
  }
  // The line a route of that length gives.
  static std::string RouteLine(const std::string& designator, double length, const char* pin = "1") {
    char text[256];
    std::snprintf(text, sizeof text, "    to \"%s\" pin \"%s\" (%g inch / %g mm)", designator.c_str(), pin,
                  length / kInch, length / kMillimetre);
    return text;
  }
  bool AnyItemLit() const {
    const auto* list = static_cast<const DisplayList*>(b->Display);
    for (const DisplayNode* head : list->lists) {
      for (const DisplayNode* n = head; n; n = n->next) {
        std::uint32_t* saved = nullptr;
        std::uint32_t* current = nullptr;
        if (n->item && ItemColourPair(n->item, &saved, &current) && *current == kHighlightColour) return true;
        const Entity* e = n->item ? TowerEntity(n->item->entity) : nullptr;
        if (e && (e->flags & kEntityHighlighted)) return true;
      }
    }
    return false;
  }

  Tower* design = nullptr;
  std::int32_t size = 0;
  std::int32_t halfWidth = 0;
  std::size_t firstLine = 0;
  std::vector<Tower*> held;
};

double Hypot(double a, double b) { return std::sqrt(a * a + b * b); }

// ---- Lengths ------------------------------------------------------------------------------------------

TEST_F(TraceLengthReport, ATrackBetweenTwoPadsCountsItselfOutsideThemAndTheStepsToTheirCentres) {
  NameNet(1, "SIG");
  // Each shape on a board part of its own: pads 12 steps apart down the
  // view, the track from half a pad off each centre.
  int column = 0;
  for (Shape shape : {Shape::Bar, Shape::Circle, Shape::Polygon, Shape::Rectangle, Shape::CircleAndFlat}) {
    SCOPED_TRACE(NameOf(shape));
    const std::string first = std::string("A") + std::to_string(column), second = std::string("B") + std::to_string(column);
    const pl3::Point p = World(column * 8, 0), q = World(column * 8, 12);
    ++column;
    Pad(shape, p, first.c_str());
    Pad(shape, q, second.c_str());
    const std::int32_t off = size / 2;
    Track({p.x + off, p.y}, {q.x + off, q.y});
    // Where the track leaves a pad, and the step from there to its centre.
    double inside = 0, stepIn = 0;
    switch (shape) {
      case Shape::Bar:  // through the long edge, the half width out
        inside = size / 2.0;
        stepIn = Hypot(off, size / 2.0);
        break;
      case Shape::Circle:
      case Shape::CircleAndFlat:
        inside = std::sqrt(double(size) * size - double(off) * off);
        stepIn = size;
        break;
      case Shape::Polygon:
      case Shape::Rectangle:
        inside = size;
        stepIn = Hypot(off, size);
        break;
    }
    const double expected = (q.y - p.y) - 2 * inside + 2 * stepIn;

    const std::size_t before = Lines().size();
    ReportAt(p);
    const std::vector<LogLine> lines = NewLines(before);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Trace lengths from \"" + first + "\" pin \"1\". (Net \"SIG\")");
    EXPECT_EQ(lines[0].x, p.x);
    EXPECT_EQ(lines[0].y, p.y);
    for (const LogLine& l : lines) {
      EXPECT_EQ(l.kind, 6u);
      EXPECT_EQ(l.flags, 260u);
    }
    const LogLine* to = LineTo(lines, second);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(to->text, RouteLine(second, expected));
    EXPECT_EQ(to->x, q.x);
    EXPECT_EQ(to->y, q.y);
  }
  EXPECT_TRUE(g_asked.empty());
}

TEST_F(TraceLengthReport, ARouteThroughAViaAddsTheSeparationOfItsLayers) {
  g_separation = 2500000;
  const pl3::Point a = World(0, 0), via = World(10, 0), c = World(10, 10);
  Pad(Shape::Circle, a, "U1", {1});
  Pad(Shape::Circle, c, "U2", {32});  // a pad on the bottom side
  Track(a, via, 1);
  Via(via);
  Track(via, c, 32);

  ReportAt(a);

  const std::vector<LogLine> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Trace lengths from \"U1\" pin \"1\".");  // net 1 has no name here
  // The plane: the track lengths less the pad and via radii, plus the steps
  // to the centres, which give the radii back: centre to centre.
  EXPECT_EQ(TextTo(lines, "U2"), RouteLine("U2", 20.0 * step + 2500000));
  EXPECT_EQ(g_asked, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 32}}));
}

TEST_F(TraceLengthReport, OfTwoRoutesTheShorterInThePlaneWinsEvenWhenItsLayerChangesMakeItLonger) {
  g_separation = 100.0 * step;
  const pl3::Point a = World(0, 0), c = World(20, 0);
  Pad(Shape::Circle, a, "U1");
  Pad(Shape::Circle, c, "U2");
  // Straight across on the bottom layer between two vias: 20 steps.
  const pl3::Point v1 = World(5, 0), v2 = World(15, 0);
  Track(a, v1, 1);
  Via(v1);
  Track(v1, v2, 32);
  Via(v2);
  Track(v2, c, 1);
  // Round about on the top layer: 6 + 20 + 6 steps.
  const pl3::Point up1 = World(0, -6), up2 = World(20, -6);
  Track(a, up1);
  Track(up1, up2);
  Track(up2, c);

  ReportAt(a);

  EXPECT_EQ(TextTo(Lines(), "U2"), RouteLine("U2", 20.0 * step + 2 * 100.0 * step));
  EXPECT_EQ(g_asked.size(), 2u);
}

TEST_F(TraceLengthReport, APadJoinedOnlyThroughAPolygonHasNoCompleteRoute) {
  const pl3::Point a = World(0, 0), c = World(10, 0), d = World(0, 10);
  Pad(Shape::Circle, a, "U1");
  Pad(Shape::Circle, c, "U2");
  Pad(Shape::Circle, d, "U3");
  Track(a, c);
  // A copper area under the track's middle, and a stub from it to U3.
  CopperPolygon({World(4, -2), World(6, -2), World(6, 7), World(4, 7)});
  Track(World(5, 6), d);

  ReportAt(a);

  const std::vector<LogLine> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(TextTo(lines, "U2"), RouteLine("U2", 10.0 * step));
  const LogLine* u3 = LineTo(lines, "U3");
  ASSERT_NE(u3, nullptr);
  EXPECT_EQ(u3->text, "    to \"U3\" pin \"1\" (no complete route found.)");
  EXPECT_EQ(u3->x, d.x);
  EXPECT_EQ(u3->y, d.y);
}

TEST_F(TraceLengthReport, TracksCrossingOnTheSameLayerCarryTheRoute) {
  const pl3::Point a = World(0, 0), c = World(10, 10);
  Pad(Shape::Circle, a, "U1");
  Pad(Shape::Circle, c, "U2");
  // a runs right past x = 10; c's track runs up past y = 0: they cross at (10, 0).
  Track(a, World(14, 0));
  Track(c, World(10, -4));

  ReportAt(a);
  EXPECT_EQ(TextTo(Lines(), "U2"), RouteLine("U2", 20.0 * step));
}

TEST_F(TraceLengthReport, ThroughHolePadsAndReversedViasJoinTheirLayers) {
  g_separation = 1000;
  // A through-hole pad between a top and a bottom track, and a via whose
  // first layer is stored after its last.
  const pl3::Point a = World(0, 0), mid = World(8, 0), via = World(16, 0), c = World(24, 0);
  Pad(Shape::Circle, a, "U1");
  Pad(Shape::Circle, mid, "U2", {1, 32});
  Pad(Shape::Circle, c, "U3");
  Track(a, mid, 1);
  Track(mid, via, 32);
  Via(via, 32, 1);
  Track(via, c, 1);
  Track(World(30, 0), World(30, 0));  // a track of no length on its own

  ReportAt(a);

  const std::vector<LogLine> lines = Lines();
  EXPECT_EQ(TextTo(lines, "U2"), RouteLine("U2", 8.0 * step));
  EXPECT_EQ(TextTo(lines, "U3"), RouteLine("U3", 24.0 * step + 2000));

  // From the through-hole pad itself (its drill is what the click meets
  // first): both sides.
  ReportAt(mid);
  const std::vector<LogLine> fromMid = NewLines(lines.size());
  ASSERT_EQ(fromMid.size(), 3u);
  EXPECT_EQ(fromMid[0].text, "Trace lengths from \"U2\" pin \"1\".");
  EXPECT_EQ(TextTo(fromMid, "U1"), RouteLine("U1", 8.0 * step));
  EXPECT_EQ(TextTo(fromMid, "U3"), RouteLine("U3", 16.0 * step + 1000));
}

TEST_F(TraceLengthReport, ARouteThroughAPadGoesThroughItsCentre) {
  // Two tracks meet inside the pad U2, half its size from its centre: the
  // pieces inside are no part of a route, which goes to the centre and out.
  const pl3::Point a = World(-10, 0), mid = World(0, 0), c = World(10, 0);
  Pad(Shape::Circle, a, "U1");
  Pad(Shape::Rectangle, mid, "U2");
  Pad(Shape::Circle, c, "U3");
  const pl3::Point inside{mid.x, mid.y - size / 2};
  Track(a, inside);
  Track(inside, c);

  ReportAt(a);

  // Each track crosses U2's side edge 0.45 of a size above the centre line:
  // from U1's centre to there, then the step to U2's centre, and the same
  // out to U3.
  const double s = size;
  const double toEdge = s * std::sqrt(81 + 0.45 * 0.45), edgeToCentre = s * std::sqrt(1 + 0.45 * 0.45);
  const std::vector<LogLine> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(TextTo(lines, "U2"), RouteLine("U2", toEdge + edgeToCentre));
  EXPECT_EQ(TextTo(lines, "U3"), RouteLine("U3", 2 * toEdge + 2 * edgeToCentre));
}

TEST_F(TraceLengthReport, APolygonOfTwoPointsInAPadIsNoOutline) {
  // A polygon of two points has no triangles: nothing cuts at it, it holds
  // nothing and no click lands in it; the pad's circle does the work.
  const pl3::Point a = World(0, 0), c = World(10, 0);
  Pad(Shape::Circle, a, "U1");
  Pad(Shape::CircleAndFlat, c, "U2");
  Track(a, c);

  ReportAt(a);
  ReportAt(c);

  const std::vector<LogLine> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].text, RouteLine("U2", 10.0 * step));
  EXPECT_EQ(lines[2].text, "Trace lengths from \"U2\" pin \"1\".");
  EXPECT_EQ(lines[3].text, RouteLine("U1", 10.0 * step));
}

// ---- Refusals -------------------------------------------------------------------------------------------

// A report from a point that gives it nothing to measure beeps, logs
// nothing and lights nothing: beside every pad (on a track, on nothing) and
// on a pad none of whose tracks is highlighted, which also clears the net
// highlight.
TEST_F(TraceLengthReport, ARefusedReportBeepsAndLogsNothing) {
  const pl3::Point a = World(0, 0), c = World(10, 0), lone = World(20, 0);
  Pad(Shape::Circle, a, "U1");
  Pad(Shape::Circle, c, "U2");
  Pad(Shape::Circle, lone, "U3");
  Track(a, c);
  struct Case {
    const char* what;
    pl3::Point at;
    bool clearsHighlight;
  };
  const Case cases[] = {
      {"on the track", World(5, 0), false},
      {"on nothing", World(5, 5), false},
      {"on a pad without tracks", lone, true},
  };
  for (const Case& k : cases) {
    const int beeps = pl3::BeepCount();
    ReportAt(k.at);
    EXPECT_EQ(pl3::BeepCount(), beeps + 1) << k.what;
    EXPECT_TRUE(Lines().empty()) << k.what;
    EXPECT_FALSE(AnyItemLit()) << k.what;
    if (k.clearsHighlight) {
      EXPECT_EQ(GetEntityData(design, kTypeNetHighlightEntry), nullptr) << k.what;
    }
  }
}

TEST_F(TraceLengthReport, AMissingDesignatorOrPinNameIsUnknown) {
  const pl3::Point a = World(0, 0), c = World(10, 0);
  Place(PadDefinition(Shape::Circle, {1}, nullptr), a, "U1");
  Place(PadDefinition(Shape::Circle, {1}), c, nullptr);
  Track(a, c);

  ReportAt(a);

  const std::vector<LogLine> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Trace lengths from \"U1\" pin \"UNKNOWN\".");
  EXPECT_EQ(lines[1].text.rfind("    to \"UNKNOWN\" pin \"1\" (", 0), 0u) << lines[1].text;
}

TEST_F(TraceLengthReport, AfterAReportTheHighlightColoursAreRestoredAndItsEntryStays) {
  NameNet(1, "SIG");
  const pl3::Point a = World(0, 0), c = World(10, 0);
  Pad(Shape::Bar, a, "U1");
  Pad(Shape::Bar, c, "U2");
  Track(a, c);
  ReportAt(a);
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_FALSE(AnyItemLit());
  EXPECT_NE(FindNetHighlight(1), nullptr);
  // Again at once: the same lines, not a highlight switched off.
  ReportAt(a);
  EXPECT_EQ(Lines().size(), 4u);
}

// ---- The two roads ------------------------------------------------------------------------------------

TEST_F(TraceLengthReport, TheTraceLengthToolReportsAtEachClickAndStaysArmed) {
  const pl3::Point a = World(0, 0), c = World(10, 0);
  Pad(Shape::Circle, a, "U1");
  Pad(Shape::Circle, c, "U2");
  Track(a, c);
  SetTraceLengthTool(window);
  ASSERT_EQ(b->EditMode, Mode_TraceLength);

  Click(0, 0);
  Settle();
  std::vector<LogLine> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Trace lengths from \"U1\" pin \"1\".");
  EXPECT_EQ(b->EditMode, Mode_TraceLength);

  Click(10, 0);
  Settle();
  lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].text, "Trace lengths from \"U2\" pin \"1\".");
  EXPECT_EQ(lines[3].text, RouteLine("U1", 10.0 * step));
  EXPECT_FALSE(AnyItemLit());
}

// The command "tools.tracelength": the report runs at once at the cursor,
// after the current operation (here the armed tool) has ended.
TEST_F(TraceLengthReport, TheCommandEndsTheOperationAndReportsAtTheCursor) {
  const pl3::Point a = World(0, 0), c = World(10, 0);
  Pad(Shape::Circle, a, "U1");
  Pad(Shape::Circle, c, "U2");
  Track(a, c);
  const CommandOperation command = FindCommandOperation("tools.tracelength");
  ASSERT_NE(command, nullptr);
  SetTraceLengthTool(window);
  b->Cursor = c;
  EXPECT_EQ(command(window, *b, 0), 1u);
  EXPECT_EQ(b->EditMode, Mode_Idle);
  const std::vector<LogLine> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Trace lengths from \"U2\" pin \"1\".");
  EXPECT_EQ(lines[1].text, RouteLine("U1", 10.0 * step));
}

// The frame's Tools, Trace Length (2625) arms the tool and measures nothing
// where the cursor stands (the hand has left the view for the menu); the
// click that follows takes the pad it lands on. With another tool in hand
// the menu leaves that tool alone.
TEST_F(TraceLengthReport, TheMenuArmsTheToolAndTheClickTakesThePad) {
  const pl3::Point a = World(0, 0), c = World(10, 0);
  Pad(Shape::Circle, a, "U1");
  Pad(Shape::Circle, c, "U2");
  Track(a, c);
  b->Cursor = c;
  EXPECT_EQ(PerformFrameCommandOperation(2625, window), 1);
  EXPECT_EQ(b->EditMode, Mode_TraceLength);
  EXPECT_TRUE(Lines().empty()) << "nothing is measured before the click";

  Click(0, 0);
  Settle();
  const std::vector<LogLine> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Trace lengths from \"U1\" pin \"1\".");
  EXPECT_EQ(lines[1].text, RouteLine("U2", 10.0 * step));
  EXPECT_EQ(b->EditMode, Mode_TraceLength);

  CancelCurrentOperation(window, b);
  SetHighlightNetTool(window);
  EXPECT_EQ(PerformFrameCommandOperation(2625, window), 1);
  EXPECT_EQ(b->EditMode, Mode_HighlightNet);
  EXPECT_EQ(Lines().size(), 2u);
  CancelCurrentOperation(window, b);
}

TEST_F(TraceLengthReport, EveryPadOfAGeneratedRoutedNetIsReached) {
  RoutedNet net;
  std::string error;
  ASSERT_TRUE(GenerateRoutedNet(*b, {30, 600, 7}, &net, &error)) << error;
  b->Display = RebuildDisplayList(design, static_cast<DisplayList*>(b->Display));
  EXPECT_EQ(net.segments, 600u);
  EXPECT_GT(net.vias, 0u);
  // The view shows the first pad, where the click picks.
  b->ViewOriginX = net.pads[0].x / static_cast<std::int32_t>(b->Zoom) - 50;
  b->ViewOriginY = net.pads[0].y / static_cast<std::int32_t>(b->Zoom) - 50;
  UpdateViewGlobals();

  ReportAt(net.pads[0]);

  const std::vector<LogLine> lines = Lines();
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[0].text, "Trace lengths from \"P1\" pin \"1\". (Net \"ROUTED\")");
  for (std::size_t k = 1; k < net.pads.size(); ++k) {
    const LogLine* line = LineTo(lines, "P" + std::to_string(k + 1));
    ASSERT_NE(line, nullptr) << k;
    EXPECT_EQ(line->text.find("no complete route"), std::string::npos) << line->text;
    // Along the copper no route is shorter than the straight line.
    double mm = 0;
    ASSERT_EQ(std::sscanf(line->text.c_str() + line->text.rfind('/'), "/ %lf mm", &mm), 1) << line->text;
    const double straight = Hypot(net.pads[k].x - net.pads[0].x, net.pads[k].y - net.pads[0].y);
    EXPECT_GE(mm * kMillimetre, straight * (1 - 1e-5)) << line->text;
    EXPECT_EQ(line->x, net.pads[k].x);
  }
}

}  // namespace
