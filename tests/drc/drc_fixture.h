// A PCB window with a display list (the drawing tests' fixture) and builders
// for the copper the rule checker's tests put on it: tracks, arcs, circles,
// rectangles, polygons, holes and vias, each with a net and node, and pads
// (circles flagged as parts of a placed pad, as the display list marks them).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/display_list.h"
#include "drc/net_connectivity.h"
#include "tests/draw/display_fixture.h"

namespace drctest {

using displaytest::Hole;
using displaytest::Polygon;
using displaytest::Track;

constexpr std::int32_t M = 1000000;  // a base coordinate well inside the board

inline void SetNet(pl3::GraphicLayoutHead& head, std::uint32_t net, std::uint32_t node) {
  head.netIds[0] = net;
  head.netIds[1] = node;
}

inline pl3::ArcLayout Arc(std::uint8_t layer, std::int32_t cx, std::int32_t cy, std::int32_t radius,
                          std::int32_t width, pl3::Point start, pl3::Point end) {
  pl3::ArcLayout a{};
  a.head.layer = layer;
  a.head.transform = pl3::kIdentityTransform;
  a.width = width;
  a.radius = radius;
  a.startX = start.x;
  a.startY = start.y;
  a.endX = end.x;
  a.endY = end.y;
  a.centreX = cx;
  a.centreY = cy;
  return a;
}

inline pl3::CircleLayout Circle(std::uint8_t layer, std::int32_t cx, std::int32_t cy, std::int32_t radius) {
  pl3::CircleLayout c{};
  c.head.layer = layer;
  c.head.transform = pl3::kIdentityTransform;
  c.size = radius;
  c.centreX = cx;
  c.centreY = cy;
  return c;
}

// An axis-aligned rectangle from (x1, y1) to (x2, y2).
inline RectanglePayload Rectangle(std::uint8_t layer, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                  std::int32_t y2) {
  RectanglePayload r{};
  r.rect.head.layer = layer;
  r.rect.head.transform = pl3::kIdentityTransform;
  r.rect.corners[0] = {x1, y1};
  r.rect.corners[1] = {x2, y1};
  r.rect.corners[2] = {x2, y2};
  r.rect.corners[3] = {x1, y2};
  r.rect.centreX = (x1 + x2) / 2;
  r.rect.centreY = (y1 + y2) / 2;
  return r;
}

// A deterministic stream of numbers for the random boards of the tests.
struct Numbers {
  std::uint64_t state;
  std::uint32_t Below(std::uint32_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>((state >> 33) % n);
  }
};

class DrcTest : public displaytest::DisplayTest {
 protected:
  // Puts the entity on the display list and returns its newest item.
  DisplayItem* PutItem(Tower* entity) {
    Put(entity);
    DisplayItem* newest = nullptr;
    for (int k : {DisplayList_Holes, DisplayList_Planes, DisplayList_Cutouts, DisplayList_General}) {
      for (DisplayNode* n = List()->lists[k]; n; n = n->next)
        if (n->item && TowerEntity(n->item->entity) == TowerEntity(entity) && !(n->item->flags & kItemViaDrill)) {
          newest = n->item;
          break;
        }
      if (newest) break;
    }
    return newest;
  }
  template <typename T>
  DisplayItem* PutRecord(std::uint16_t code, const T& record) {
    return PutItem(Add(design, code, record));
  }
  DisplayItem* PutTrack(std::uint8_t layer, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                        std::int32_t width, std::uint32_t net = 0, std::uint32_t node = 0) {
    pl3::TrackLayout t = Track(layer, x1, y1, x2, y2, width);
    SetNet(t.head, net, node);
    return PutRecord(Type_Track, t);
  }
  DisplayItem* PutCircle(std::uint8_t layer, std::int32_t cx, std::int32_t cy, std::int32_t r) {
    return PutRecord(Type_Circle, Circle(layer, cx, cy, r));
  }
  // A pad of the net and node: a round land flagged as part of a placed pad.
  DisplayItem* PutPad(std::uint8_t layer, std::int32_t cx, std::int32_t cy, std::int32_t r, std::uint32_t net,
                      std::uint32_t node) {
    pl3::CircleLayout c = Circle(layer, cx, cy, r);
    SetNet(c.head, net, node);
    DisplayItem* item = PutRecord(Type_Circle, c);
    item->flags |= kItemPinPart;
    return item;
  }
  DisplayItem* PutVia(std::int32_t cx, std::int32_t cy, std::int32_t drill, std::int32_t land) {
    return PutRecord(Type_Hole, Hole(cx, cy, drill, land, kHolePlated | kHoleVia));
  }
  DisplayItem* PutPolygon(std::uint16_t code, std::uint8_t layer, std::vector<pl3::Point> points) {
    return PutItem(AddBytes(design, code, Polygon(layer, std::move(points))));
  }
};

// A board with a netlist: nets with numbers, names and nodes.
class NetlistTest : public DrcTest {
 protected:
  Tower* Group() {
    if (!group) group = Own(InsertEmptyEntity(design, Type_NetHierGroup));
    return group;
  }
  void AddText(const Tower* parent, std::uint16_t code, const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    AddBytes(parent, code, bytes);
  }
  void AddWords(const Tower* parent, std::uint16_t code, const std::vector<std::uint32_t>& words) {
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    AddBytes(parent, code, bytes);
  }
  // A net with its number, name and `nodes` Sub Net Hier children numbered
  // from 1; no Sub Net list unless one is added.
  Tower* AddNet(const char* name, std::uint32_t number, std::uint32_t nodes) {
    Tower* net = Own(InsertEmptyEntity(Group(), Type_Net));
    if (number) AddWords(net, Type_NetInfo, {number, 0x10});
    if (name) AddText(net, Type_NetName, name);
    for (std::uint32_t k = 1; k <= nodes; ++k) {
      Tower* hier = Own(InsertEmptyEntity(net, Type_SubNetHier));
      AddWords(hier, Type_Xref, {k});
    }
    return net;
  }
  std::vector<std::uint32_t> Parents(const Tower* net) {
    SubNetList list;
    if (!ReadSubNetList(net, &list)) return {};
    return std::vector<std::uint32_t>(list.parent, list.parent + list.count + 1);
  }
  std::uint32_t Count(const Tower* net, std::uint16_t code) {
    Tower* t = GetChildTower(net, code);
    std::uint32_t n = 0;
    while (t && FindNextEntity(t)) ++n;
    ReleaseTower(&t);
    return n;
  }

  Tower* group = nullptr;
};

}  // namespace drctest
