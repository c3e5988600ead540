// Hand-made contour states for the contour view's tests: square copper
// groups, drill lists and the two side bitmaps, without a board behind them.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "geometry/box_margins.h"
#include "output/contour_state.h"
#include "output/contour_view.h"
#include "platform/gdi.h"

namespace contourtest {

// A square contour of the given corner and side, world units.
inline ClipPolygon Square(double x, double y, double side) {
  ClipPolygon p;
  p.contours.push_back({{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, false});
  return p;
}

// A group at the head of `next`, its box from its copper.
inline CopperGroup* Group(ClipPolygon copper, CopperGroup* next = nullptr, ClipPolygon path = {}) {
  auto* g = new CopperGroup{std::move(copper), std::move(path), pl3::kEmptyBox, next};
  for (const pl3::ClipContour& c : g->copper.contours)
    for (const pl3::ClipVertex& v : c.points)
      pl3::ExtendBoxByPoint(&g->box, static_cast<std::int32_t>(v.x), static_cast<std::int32_t>(v.y));
  return g;
}

struct Drill {
  std::int32_t x, y;
};
// A drill list in the given order, each of radius r.
inline DrillNode* Drills(std::initializer_list<Drill> drills, std::uint32_t r) {
  DrillNode* head = nullptr;
  DrillNode** tail = &head;
  std::uint32_t index = 0;
  for (const Drill& d : drills) {
    // The box wraps as the board's 32-bit words do.
    auto at = [](std::int32_t v, std::int64_t by) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v + by)); };
    *tail = new DrillNode{index++, d.x, d.y, r, {at(d.x, -std::int64_t{r}), at(d.y, -std::int64_t{r}), at(d.x, r), at(d.y, r)},
                          nullptr};
    tail = &(*tail)->next;
  }
  return head;
}

// Adds a drill group with a Drill tool of that diameter in millimetres.
inline void AddDrillGroup(ContourState& state, DrillNode* nodes, double diameterMm) {
  state.drillGroups.push_back(nodes);
  state.drillTools.push_back(
      {MillingTool_Drill, {diameterMm, pl3::Unit_Millimetre}, 0.0, {0, 2}, {100.0, pl3::Unit_Millimetre}});
  state.drillGroupCount = static_cast<std::uint32_t>(state.drillGroups.size());
}

// Every layer listed and shown, the background filled, 1 pixel per
// `unitsPerPixel` world units from the origin, no gap and no scroll.
inline void ShowAll(ContourState& state, double unitsPerPixel) {
  for (std::uint32_t i = 0; i < kContourLayerCount; ++i) state.layers[i] = {kContourLayerNames[i], 1};
  state.layerCount = kContourLayerCount;
  state.boardBox = {0, 0, 100000000, 100000000};
  state.scale = 1.0 / unitsPerPixel;
  state.isolationGap = {0.0, pl3::Unit_Thou};
  state.viewFlags[0] = 0;
  state.viewFlags[1] = state.viewFlags[2] = state.viewFlags[3] = 1;
}

// The two side bitmaps of the given size, on memory contexts.
inline void MakeSides(ContourState& state, int width, int height) {
  HDC screen = GetDC(nullptr);
  for (int side = 0; side < 2; ++side) {
    state.sideDC[side] = CreateCompatibleDC(screen);
    state.sideBitmap[side] = CreateCompatibleBitmap(screen, width, height);
    state.oldBitmap[side] = static_cast<HBITMAP>(SelectObject(state.sideDC[side], state.sideBitmap[side]));
  }
  ReleaseDC(nullptr, screen);
}

inline void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// The pixels of the rectangle that are not the colour.
inline int CountOther(HDC dc, const RECT& rect, COLORREF colour) {
  int n = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) n += GetPixel(dc, x, y) != colour;
  return n;
}
inline int CountColour(HDC dc, const RECT& rect, COLORREF colour) {
  int n = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) n += GetPixel(dc, x, y) == colour;
  return n;
}

}  // namespace contourtest
