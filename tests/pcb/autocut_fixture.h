// A board window for the Autocut tests: the rule checker's copper fixture
// (a PCB window with its display list and builders for tracks, vias,
// rectangles and polygons) with a log pane, planes and cut-outs as stored
// records, and readers of what Autocut stored.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "draw/display_paint.h"
#include "objects/payload_access.h"
#include "pcb/autocut.h"
#include "tests/drc/drc_fixture.h"
#include "tests/support/console_texts.h"

namespace autocuttest {

// The clipper stand-in's count of calls, and the call (1 the first) that
// fails for want of memory; 0 for none.
extern long ClipCalls;
extern long FailAtCall;

constexpr std::int32_t T = 36576;         // one thou
constexpr std::int32_t C = 10 * T;        // the plane clearance of a board without a table
constexpr double G = 10.0 * T;            // the gap the dialog starts with
constexpr pl3::Point O{3000 * T, 3000 * T};  // the middle of the tests' copper

inline pl3::Point At(std::int32_t dx, std::int32_t dy) { return {O.x + dx, O.y + dy}; }

// A stored polygon-like record as Autocut's readers see it.
struct StoredItem {
  std::uint16_t code = 0;
  bool marked = false;
  std::vector<pl3::Point> points;  // cut-outs; linked cuts: their two ends
  std::int32_t width = 0;          // linked cuts
  std::uint16_t sizeFlags = 0;
  pl3::Box box{};                  // cut-outs: the stored box
};

class AutocutTest : public drctest::DrcTest {
 protected:
  void SetUp() override {
    DrcTest::SetUp();
    pane.lines = InsertEmptyEntity(design, Type_ConsoleLines);
    window->Console = &pane;
  }
  void TearDown() override {
    window->Console = nullptr;
    ReleaseTower(&pane.lines);
    DrcTest::TearDown();
  }

  // A polygon record of the points with its box and fan triangles.
  static std::vector<std::uint8_t> Outline(std::uint8_t layer, const std::vector<pl3::Point>& points) {
    std::vector<std::uint8_t> bytes = displaytest::Polygon(layer, points);
    auto* p = reinterpret_cast<pl3::PolygonLayout*>(bytes.data());
    pl3::Box box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const pl3::Point& q : points)
      box = {std::min(box.xmin, q.x), std::min(box.ymin, q.y), std::max(box.xmax, q.x), std::max(box.ymax, q.y)};
    p->extra[0] = {box.xmin, box.ymin};
    p->extra[1] = {box.xmax, box.ymax};
    return bytes;
  }
  static std::vector<pl3::Point> Square(pl3::Point low, pl3::Point high) {
    return {low, {high.x, low.y}, high, {low.x, high.y}};
  }
  // A stored record of the code (the list rebuilt after by the caller).
  Tower* Store(std::uint16_t code, std::uint8_t layer, const std::vector<pl3::Point>& points, bool marked = false) {
    Tower* t = AddBytes(design, code, Outline(layer, points));
    if (marked) TowerEntity(t)->flags |= kAutocutMark;
    return t;
  }
  // A plane over the square about O reaching `half` each way, on the list.
  void PlaneAboutMiddle(std::uint8_t layer = 1, std::int32_t half = 2000 * T) {
    Store(Type_Plane, layer, Square(At(-half, -half), At(half, half)));
    Rebuild();
  }
  void Rebuild() { window->Display = RebuildDisplayList(design, List()); }

  std::vector<StoredItem> StoredOf(std::uint16_t code) {
    std::vector<StoredItem> out;
    Tower* t = GetChildTower(design, code);
    while (t && FindNextEntity(t)) {
      Entity* e = TowerEntity(t);
      StoredItem item;
      item.code = code;
      item.marked = (e->flags & kAutocutMark) != 0;
      const std::uint8_t* p = EntityPayload(e);
      if (code == Type_LinkedCut || code == Type_Track) {
        const auto& line = *reinterpret_cast<const pl3::TrackLayout*>(p);
        item.points = {{line.x1, line.y1}, {line.x2, line.y2}};
        item.width = line.width;
        item.sizeFlags = line.head.sizeFlags;
      } else {
        const auto* polygon = reinterpret_cast<const pl3::PolygonLayout*>(p);
        item.points.assign(pl3::PolygonPoints(polygon), pl3::PolygonPoints(polygon) + polygon->count);
        item.box = {polygon->extra[0].x, polygon->extra[0].y, polygon->extra[1].x, polygon->extra[1].y};
      }
      out.push_back(item);
    }
    ReleaseTower(&t);
    return out;
  }
  std::vector<StoredItem> Cutouts() { return StoredOf(Type_PlaneCutout); }
  std::vector<StoredItem> LinkedCuts() { return StoredOf(Type_LinkedCut); }
  int MarkedCount() {
    int n = 0;
    for (std::uint16_t code : {Type_PlaneCutout, Type_LinkedCut})
      for (const StoredItem& s : StoredOf(code)) n += s.marked;
    return n;
  }

  // The design's log lines, oldest first.
  std::vector<std::string> LogLines() { return pl3test::ConsoleTexts(&pane); }

  // Runs the passes with the dialog's lengths.
  void Run(pl3::LengthValue gap = {10, pl3::Unit_Thou}, pl3::LengthValue island = {5, pl3::Unit_Thou}) {
    AutocutParameters parameters;
    parameters.MinimumGap = gap;
    parameters.MinimumIslandArea = island;
    PerformAutocut(parameters);
  }

  ConsolePane pane{};
};

}  // namespace autocuttest
