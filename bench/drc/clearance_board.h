// The generated board of the clearance benchmarks: 10,000 copper items on 4
// layers (tracks, arcs, vias, pads, drill holes, board outline lines and
// triangulated polygons) on 300 nets, and the design whose rules they are
// held to: the default rules, a net group "Power" (N1, N2) kept 12 thou from
// everything, and U1's pads 6 thou. Shared by bench/drc/clearance_bench.cpp
// and bench/drc/drc_run_bench.cpp, so that both measure the same board.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "drc/clearance_geometry.h"
#include "drc/drc_rule_lookup.h"
#include "drc/drc_rules.h"
#include "drc/object_gaps.h"
#include "edit/window_data.h"
#include "geometry/arcs.h"
#include "geometry/graphic_layouts.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/node_pool.h"
#include "store/tower.h"

namespace clearanceboard {

// Coordinates are integers at 36,576 units to the thou, so a millimetre is 36,576 / 0.0254 =
// 1,440,000 units. The whole board is 216,000,000 units wide, which leaves room in 32 bits for
// sums of two coordinates.
constexpr std::int32_t kMm = 1'440'000;
constexpr std::int32_t kBoard = 150 * kMm;
constexpr int kLayers = 4;
constexpr int kNets = 300;

// Round stands for whatever has a circular outline here: vias, pads and drill holes, told apart by
// the object class in the item's rule.
enum class Kind { Track, Arc, Round, Polygon };

struct Item {
  Kind kind;
  int layer;  // 1 to 4; 0 for every layer (vias, through pads, holes, outline)
  std::size_t index;  // into the board's array of its kind
  pl3::Box box;
  DRCRuleItem rule;
};

struct Round {
  std::int32_t x, y;
  std::uint32_t r;
};

struct Board {
  std::vector<pl3::TrackLayout> tracks;
  std::vector<pl3::ArcLayout> arcs;
  std::vector<Round> rounds;
  std::vector<std::vector<std::uint8_t>> polygons;  // whole polygon records
  std::vector<Item> items;
  // Indexed by layer number directly, so entry 0 stays empty. The values are positions in items,
  // in ascending order.
  std::vector<int> layerItems[kLayers + 1];
};

// The result points into the board's own bytes, so the board must outlive it and its polygon must
// stay unchanged meanwhile.
inline PolygonRecord Polygon(const Board& b, const Item& it) {
  const std::vector<std::uint8_t>& record = b.polygons[it.index];
  return {reinterpret_cast<const pl3::PolygonLayout*>(record.data()), static_cast<std::uint32_t>(record.size())};
}

// ---- Generation ------------------------------------------------------------------------

struct Generator {
  // The fixed seed repeats the same board from run to run of one build. Adding, dropping or moving
  // a draw changes the items generated after it.
  std::mt19937 random{63};
  Board board;

  std::int32_t Uniform(std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(random); }
  // Both ends of the range are included, so some items get net 0, which is none of the nets 1 to
  // 300 that RuleDesign creates.
  DRCRuleItem Rule(std::uint32_t objectClass, std::uint32_t symbol = 0) {
    return {static_cast<std::uint32_t>(Uniform(0, kNets)), symbol, objectClass};
  }
  void Add(Kind kind, int layer, std::size_t index, pl3::Box box, DRCRuleItem rule) {
    board.items.push_back({kind, layer, index, box, rule});
  }

  // The width field takes half the track's breadth, and the box grows by that same half on each
  // side of the two end points. The end points may come in any order.
  void Track(int layer, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t half,
             DRCRuleItem rule) {
    pl3::TrackLayout t{};
    t.width = half;
    t.x1 = x1, t.y1 = y1, t.x2 = x2, t.y2 = y2;
    board.tracks.push_back(t);
    Add(Kind::Track, layer, board.tracks.size() - 1,
        {std::min(x1, x2) - half, std::min(y1, y2) - half, std::max(x1, x2) + half, std::max(y1, y2) + half}, rule);
  }
  void Arc(int layer) {
    pl3::ArcLayout a{};
    a.width = Uniform(72'000, 180'000);
    a.radius = Uniform(kMm, 6 * kMm);
    a.centreX = Uniform(8 * kMm, kBoard - 8 * kMm);
    a.centreY = Uniform(8 * kMm, kBoard - 8 * kMm);
    // The sweep stops at 300 degrees, so an arc is never a full circle and its two ends stay
    // apart.
    const double start = Uniform(0, 359) * M_PI / 180, sweep = Uniform(30, 300) * M_PI / 180;
    // Start and end are offsets from the centre, not board coordinates.
    a.startX = static_cast<std::int32_t>(std::lround(a.radius * std::cos(start)));
    a.startY = static_cast<std::int32_t>(std::lround(a.radius * std::sin(start)));
    a.endX = static_cast<std::int32_t>(std::lround(a.radius * std::cos(start + sweep)));
    a.endY = static_cast<std::int32_t>(std::lround(a.radius * std::sin(start + sweep)));
    pl3::PrepareArcEnds(&a);
    board.arcs.push_back(a);
    // The box encloses the full circle, whatever part the arc sweeps, so it can be larger than the
    // copper. The reach is at most 6 mm + 0.125 mm, less than the 8 mm kept between centre and
    // board edge.
    const std::int32_t reach = a.radius + a.width;
    Add(Kind::Arc, layer, board.arcs.size() - 1,
        {a.centreX - reach, a.centreY - reach, a.centreX + reach, a.centreY + reach}, Rule(DRCClass_Copper));
  }
  void RoundItem(int layer, std::uint32_t radius, DRCRuleItem rule) {
    const Round r{Uniform(2 * kMm, kBoard - 2 * kMm), Uniform(2 * kMm, kBoard - 2 * kMm), radius};
    board.rounds.push_back(r);
    // Signed on purpose: subtracting the unsigned radius from a coordinate would turn the result
    // unsigned.
    const std::int32_t k = static_cast<std::int32_t>(radius);
    Add(Kind::Round, layer, board.rounds.size() - 1, {r.x - k, r.y - k, r.x + k, r.y + k}, rule);
  }
  // A convex polygon of n points around a centre, fanned into triangles.
  void PolygonItem(int layer) {
    const int n = Uniform(4, 8);
    const std::int32_t cx = Uniform(5 * kMm, kBoard - 5 * kMm), cy = Uniform(5 * kMm, kBoard - 5 * kMm);
    const std::int32_t radius = Uniform(kMm, 4 * kMm);
    // One block holds the header, the points and three index bytes for each of the n - 2
    // triangles: 8 points need 6 triangles, 18 bytes. The vector starts zeroed, so header fields
    // not set below are 0.
    std::vector<std::uint8_t> record(sizeof(pl3::PolygonLayout) + n * sizeof(pl3::Point) + 3 * (n - 2));
    auto* p = reinterpret_cast<pl3::PolygonLayout*>(record.data());
    // Set before the point and triangle helpers are called, since they receive nothing but the
    // record pointer.
    p->count = static_cast<std::uint8_t>(n);
    // Starting from the centre does not widen the box, because the centre lies inside the polygon.
    pl3::Box box{cx, cy, cx, cy};
    const double turn = Uniform(0, 359) * M_PI / 180;
    for (int k = 0; k < n; ++k) {
      const double a = turn + 2 * M_PI * k / n;
      const pl3::Point q{cx + static_cast<std::int32_t>(radius * std::cos(a)), cy + static_cast<std::int32_t>(radius * std::sin(a))};
      pl3::PolygonPoints(p)[k] = q;
      box = {std::min(box.xmin, q.x), std::min(box.ymin, q.y), std::max(box.xmax, q.x), std::max(box.ymax, q.y)};
    }
    // Each triangle shares point 0: five points give (0,1,2), (0,2,3) and (0,3,4).
    for (int k = 0; k + 2 < n; ++k) {
      std::uint8_t* t = pl3::PolygonTriangles(p) + 3 * k;
      t[0] = 0, t[1] = static_cast<std::uint8_t>(k + 1), t[2] = static_cast<std::uint8_t>(k + 2);
    }
    board.polygons.push_back(std::move(record));
    Add(Kind::Polygon, layer, board.polygons.size() - 1, box, Rule(DRCClass_Copper));
  }

  // Call it once for each Generator: the board is moved out at the end. The argument is the symbol
  // id given to the first eight pads. The counts add up to 4 + 4,496 + 1,000 + 1,500 + 1,500 + 500
  // + 1,000 = 10,000 items.
  Board Make(std::uint32_t u1) {
    const std::int32_t edge = kMm;
    // The first corner is repeated as the fifth, so that the fourth line closes the outline.
    const std::int32_t corners[5][2] = {{edge, edge}, {kBoard - edge, edge}, {kBoard - edge, kBoard - edge}, {edge, kBoard - edge}, {edge, edge}};
    for (int k = 0; k < 4; ++k)
      Track(0, corners[k][0], corners[k][1], corners[k + 1][0], corners[k + 1][1], 0, {0, 0, DRCClass_BoardOutline});
    for (int k = 0; k < 4496; ++k) {
      const std::int32_t x = Uniform(3 * kMm, kBoard - 3 * kMm), y = Uniform(3 * kMm, kBoard - 3 * kMm);
      std::int32_t dx = Uniform(-6 * kMm, 6 * kMm), dy = Uniform(-6 * kMm, 6 * kMm);
      // A third of the tracks run horizontally, a third vertically and the rest at any angle.
      if (k % 3 == 0) dy = 0;
      if (k % 3 == 1) dx = 0;
      // A start 3 mm from the edge with a step of -6 mm would end at -3 mm, so the end is clamped
      // to 0. Such a track still crosses the outline, which lies 1 mm inside.
      Track(1 + k % kLayers, x, y, std::clamp(x + dx, 0, kBoard), std::clamp(y + dy, 0, kBoard), Uniform(72'000, 216'000),
            Rule(DRCClass_Copper));
    }
    for (int k = 0; k < 1000; ++k) Arc(1 + k % kLayers);
    for (int k = 0; k < 1500; ++k) RoundItem(0, Uniform(216'000, 432'000), Rule(DRCClass_Via));
    for (int k = 0; k < 1500; ++k) {
      // Later pads share a symbol in fours: 8 to 11 get 100,002, and 12 to 15 get 100,003.
      const std::uint32_t symbol = k < 8 ? u1 : 100'000 + k / 4;
      // Odd pads go through every layer. Even ones alternate between layer 4 (k = 0, 4, 8) and
      // layer 1 (k = 2, 6, 10), so each group of four has two through pads and one on each outer
      // layer.
      if (k % 2) RoundItem(0, Uniform(360'000, 720'000), Rule(DRCClass_PlatedPad, symbol));
      else RoundItem(k % 4 ? 1 : kLayers, Uniform(288'000, 576'000), Rule(DRCClass_SurfaceMountPad, symbol));
    }
    for (int k = 0; k < 500; ++k) RoundItem(0, Uniform(216'000, 576'000), Rule(DRCClass_NonPlatedHole));
    for (int k = 0; k < 1000; ++k) PolygonItem(1 + k % kLayers);
    // Runs last, once items is complete. An item on layer 0 is listed under all four layers.
    for (std::size_t i = 0; i < board.items.size(); ++i)
      for (int layer = 1; layer <= kLayers; ++layer)
        if (board.items[i].layer == 0 || board.items[i].layer == layer) board.layerItems[layer].push_back(static_cast<int>(i));
    return std::move(board);
  }
};

// The design whose rules the lookup compiles: the default rules, a net group
// "Power" (N1, N2) kept 12 thou from everything, and U1's pads 6 thou.
struct RuleDesign {
  CurrentWindowData window{kEditorPcb};
  Tower* design = nullptr;
  std::uint32_t u1 = 0;

  static void Text(const Tower* parent, std::uint16_t code, const std::string& text) {
    // The size counts the terminating zero.
    Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(text.size() + 1), code, text.c_str());
    ReleaseTower(&t);
  }
  // Builds the rule as an entity with its name, its clearance in board units, one named source and
  // an empty list of targets.
  static void Rule(const Tower* set, const char* name, DRCRule rule, std::uint32_t clearance, std::uint16_t code,
                   const char* sourceName) {
    Tower* r = InsertEntity(set, sizeof rule, Type_DRCRule, &rule);
    Text(r, Type_Name, name);
    Tower* c = InsertEntity(r, sizeof clearance, Type_DRCRuleClearance, &clearance);
    ReleaseTower(&c);
    Tower* sources = InsertEmptyEntity(r, Type_DRCRuleSources);
    Text(sources, code, sourceName);
    Tower* targets = InsertEmptyEntity(r, Type_DRCRuleTargets);
    for (Tower** t : {&sources, &targets, &r}) ReleaseTower(t);
  }

  RuleDesign() {
    if (!RootGroup()) InitTowerStore();
    design = NewTower(0);
    LastLevel(design).typeCode = Type_PCB;
    InsertAtLastLevel(design, 0);
    window.design = design;
    // The global points into this object, so it must stay where it is while in use, and only one
    // RuleDesign should live at a time: the destructor clears the pointer.
    ActiveWindowData = &window;
    Tower* netlist = InsertEmptyEntity(design, Type_NetHierGroup);
    for (std::uint32_t n = 1; n <= kNets; ++n) {
      Tower* net = InsertEmptyEntity(netlist, Type_Net);
      // The number matches the net that Generator::Rule draws for an item, which ties the items to
      // the names N1 to N300.
      const std::uint32_t info[2] = {n, 0};
      Tower* i = InsertEntity(net, sizeof info, Type_NetInfo, info);
      ReleaseTower(&i);
      Text(net, Type_NetName, std::string(1, 'N').append(std::to_string(n)));
      ReleaseTower(&net);
    }
    ReleaseTower(&netlist);
    Tower* symbol = InsertEmptyEntity(design, Type_SymbolInstance);
    Tower* designator = InsertEmptyEntity(symbol, Type_Designator);
    Text(designator, Type_DesignatorString, "U1");
    // Read while the symbol's tower is still held. Passed to Make, it marks the pads that the "U1
    // pads" rule applies to.
    u1 = LastLevel(symbol).entity;
    ReleaseTower(&designator);
    ReleaseTower(&symbol);

    // Must come before the next line, which fetches the rule set that the group and the two extra
    // rules are added to.
    CreateDefaultDRCRules(design);
    Tower* set = NewestChildTower(design, Type_DRCRuleSet);
    // The size 6 is the five letters and the terminating zero, so it has to change with the name.
    Tower* group = InsertEntity(set, 6, Type_DRCNetGroup, "Power");
    Text(group, Type_NetName, "N1");
    Text(group, Type_NetName, "N2");
    ReleaseTower(&group);
    // The first "Power" is the rule's own name; the last is its source and must match the net
    // group above. The clearance is 12 * 36,576 = 438,912 units.
    Rule(set, "Power", {0, kRuleDifferentNets, 1, kRuleUnitThou}, 12 * 36'576, Type_DRCRuleNet, "Power");
    Rule(set, "U1 pads", {0, kRuleDifferentNets, 1, kRuleUnitThou}, 6 * 36'576, Type_DRCRuleComponent, "U1");
    ReleaseTower(&set);
  }
  // The compiled rules and the global pointer go first, while the design still exists. The entity
  // is deleted through its tower, so the tower is released last.
  ~RuleDesign() {
    FreeCompiledDRCRules();
    ActiveWindowData = nullptr;
    DeleteEntity(design);
    ReleaseTower(&design);
  }
};

}  // namespace clearanceboard
