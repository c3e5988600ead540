// Painting the contour view: each side into its own memory context, then the
// two combined. Pixel coordinates are worked out in doubles and held within
// the platform's +-2^27 before they become ints, so that no zoom makes them
// overflow.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "draw/gdi_shapes.h"
#include "drc/drc_bins.h"
#include "geometry/length_units.h"
#include "output/contour_view.h"
#include "platform/gdi.h"
#include "platform/user.h"

namespace {

constexpr double kCoordinateLimit = 134217728.0;  // 2^27
// A thousandth of an inch, at 36576000 world units to the inch.
constexpr std::int32_t kOverlapMargin = 36576;
constexpr COLORREF kTopColour = RGB(255, 0, 0);
constexpr COLORREF kBottomColour = RGB(0, 0, 255);
constexpr COLORREF kTraceColour = RGB(0, 0, 255);
constexpr COLORREF kIsolationColour = RGB(0, 255, 0);
constexpr double kArrowLength = 720000.0;  // 0.5 mm
constexpr double kDegreesToRadians = 0.017453292519943295;

// The self-comparison catches NaN, which clamp would pass through and whose conversion to int is
// undefined. The cast drops the fraction towards zero, so 29.26 gives 29 and -0.7 gives 0.
int ToPixel(double v) {
  if (!(v == v)) return 0;  // not a number
  return static_cast<int>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
}

// The stored word -1 reads as 4294967295.0, not -1.0, which matches the unsigned comparison of the
// boxes.
double Unsigned(std::int32_t v) { return static_cast<double>(static_cast<std::uint32_t>(v)); }

// A world coordinate from a double in range of the unsigned 32-bit words the
// view reads: the box is compared as unsigned, so it is wrapped as one.
std::int32_t WorldWord(double v) {
  if (!(v == v)) return 0;
  // Converting a double outside the 32-bit range is undefined, so it is clamped first.
  // 3000000000.0 then wraps to the word -1294967296, which Unsigned reads back as 3000000000.
  const double clamped = std::clamp(v, 0.0, 4294967295.0);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(clamped));
}

// The count starts at 0, so until the layers are set up all of them are hidden. The test also
// keeps the index within the array.
bool Visible(const ContourState* state, std::uint32_t layer) {
  return layer < state->layerCount && state->layers[layer].visible != 0;
}

// Selects a new pen or brush and, when the scope ends, puts back what it
// replaced and deletes it.
template <typename Handle>
struct SelectedObject {
  HDC dc;
  Handle object;
  Handle replaced;
  // A null handle, from a failed creation, selects nothing, and the destructor then leaves the
  // context alone.
  SelectedObject(HDC d, Handle o) : dc(d), object(o), replaced(o ? SelectObject(d, o) : Handle{}) {}
  ~SelectedObject() {
    if (!object) return;
    // The old object goes back first, because GDI objects must not be deleted while selected into
    // a context.
    SelectObject(dc, replaced);
    DeleteObject(object);
  }
  // A copy would restore and delete the same handle a second time.
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
};

}  // namespace

ContourMapping ContourMappingOf(const ContourState& state) {
  // Half the isolation cut's width, in pixels, becomes an offset that leaves room for a cut
  // centred on the box's left or top edge. A gap of 292608 units at scale 0.0001 is 29.26 pixels,
  // an offset of 14.63.
  const double gap = pl3::LengthToWorldUnits(state.isolationGap);
  return {Unsigned(state.boardBox.xmin), Unsigned(state.boardBox.ymin), state.scale,     gap * state.scale / 2.0,
          static_cast<double>(state.scrollX), static_cast<double>(state.scrollY)};
}

// The result stays an unclamped double, so callers can still take midpoints and directions from
// far-off points before ToPixel limits them.
double ContourPixelX(const ContourMapping& map, double worldX) {
  return (worldX - map.x1) * map.scale + map.half - map.scrollX;
}
double ContourPixelY(const ContourMapping& map, double worldY) {
  return (worldY - map.y1) * map.scale + map.half - map.scrollY;
}
POINT ContourPixel(const ContourMapping& map, double worldX, double worldY) {
  return POINT{ToPixel(ContourPixelX(map, worldX)), ToPixel(ContourPixelY(map, worldY))};
}

// Turns the scroll position and client size back into world units; the scale must be positive.
// With xmin 1000000, scrollX 50 and scale 0.001 the left edge is 1050000, and a client 800 pixels
// wide ends at 1850000.
pl3::Box ContourVisibleBox(const ContourState& state, const RECT& client) {
  const double x1 = std::trunc(Unsigned(state.boardBox.xmin) + state.scrollX / state.scale);
  const double y1 = std::trunc(Unsigned(state.boardBox.ymin) + state.scrollY / state.scale);
  return {WorldWord(x1), WorldWord(y1), WorldWord(x1 + client.right / state.scale),
          WorldWord(y1 + client.bottom / state.scale)};
}

// Degrees from 0 to 360, counterclockwise as seen with pixel y growing downwards. The arc cosine
// covers half a turn, so a segment with growing y is mirrored: (0,0) to (0,10) gives 270.
// Coinciding points give 0.
double SegmentAngle(double x1, double y1, double x2, double y2) {
  const double length = std::hypot(x2 - x1, y2 - y1);
  if (length == 0.0) return 0.0;
  // Rounding can push the quotient just past 1, where acos would return NaN.
  double angle = std::acos(std::clamp((x2 - x1) / length, -1.0, 1.0));
  if (y1 < y2) angle = 6.283185307 - angle;
  return angle * 57.29577951471995;
}

void DrawPathArrow(HDC dc, double x1, double y1, double x2, double y2, double scale) {
  // Ends that fall on the same pixel leave no direction worth marking.
  if (ToPixel(x1) == ToPixel(x2) && ToPixel(y1) == ToPixel(y2)) return;
  const double length = kArrowLength * scale;
  const double mx = (x1 + x2) / 2.0;
  const double my = (y1 + y2) / 2.0;
  // Turns the angle back to the sense of pixel coordinates: a segment straight down has
  // SegmentAngle 270, hence 90 here, whose sine is +1, downwards.
  const double a = 360.0 - SegmentAngle(x1, y1, x2, y2);
  const double left = std::fmod(a + 315.0, 360.0) * kDegreesToRadians;
  const double right = std::fmod(a + 45.0, 360.0) * kDegreesToRadians;
  POINT previous{};
  MoveToEx(dc, ToPixel(mx + length * std::cos(left)), ToPixel(my + length * std::sin(left)), &previous);
  LineTo(dc, ToPixel(mx), ToPixel(my));
  LineTo(dc, ToPixel(mx + length * std::cos(right)), ToPixel(my + length * std::sin(right)));
  // The current position is put back because DrawDrills continues its LineTo chain after the
  // arrow.
  MoveToEx(dc, previous.x, previous.y, nullptr);
}

void DrawPolygonOutlines(HDC dc, const ClipPolygon& polygon, const ContourMapping& map) {
  for (const pl3::ClipContour& contour : polygon.contours) {
    const std::size_t n = contour.points.size();
    if (!n) continue;
    const POINT first = ContourPixel(map, contour.points[0].x, contour.points[0].y);
    MoveToEx(dc, first.x, first.y, nullptr);
    // Running to n with k % n returns to vertex 0 and closes the contour.
    for (std::size_t k = 1; k <= n; ++k) {
      const pl3::ClipVertex& v = contour.points[k % n];
      const POINT p = ContourPixel(map, v.x, v.y);
      LineTo(dc, p.x, p.y);
    }
  }
}

void FillPolygonContours(HDC dc, const ClipPolygon& polygon, const ContourMapping& map, std::vector<POINT>& buffer) {
  for (const pl3::ClipContour& contour : polygon.contours) {
    const std::size_t n = contour.points.size();
    if (!n) continue;
    // The buffer grows but never shrinks, so it may be longer than this contour; Polygon is
    // therefore given n, not the buffer's size.
    if (buffer.size() < n) buffer.resize(n);
    // Vertex 1 first and vertex 0 last, as the outline was handed over.
    for (std::size_t k = 1; k <= n; ++k) {
      const pl3::ClipVertex& v = contour.points[k % n];
      buffer[k - 1] = ContourPixel(map, v.x, v.y);
    }
    Polygon(dc, buffer.data(), static_cast<int>(n));
  }
}

void DrawContourSide(HDC dc, const ContourState* state, const RECT& rect, const CopperGroup* groups,
                     COLORREF sideColour, std::uint32_t backgroundLayer, std::uint32_t traceLayer,
                     std::uint32_t isolationLayer, std::uint32_t pathLayer) {
  const ContourMapping map = ContourMappingOf(*state);
  const pl3::Box shown = ContourVisibleBox(*state, rect);
  auto inView = [&](const CopperGroup* g) { return BoxesOverlapWithMargin(g->box, shown, kOverlapMargin) != 0; };
  SetROP2(dc, R2_MERGEPEN);
  if (state->viewFlags[2]) {
    // FillRect ignores the ROP2 mode and overwrites what the last paint left. A hidden copper
    // layer is filled black, which adds nothing when colours are later ORed.
    HBRUSH fill = CreateSolidBrush(Visible(state, backgroundLayer) ? sideColour : RGB(0, 0, 0));
    FillRect(dc, &rect, fill);
    DeleteObject(fill);
  }
  if (Visible(state, traceLayer)) {
    const SelectedObject brush(dc, CreateSolidBrush(kTraceColour));
    // Without an outline pen Polygon paints just the interior. The old pen is put back by hand,
    // since a stock object is not ours to delete.
    const HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
    // Merging ORs the brush with the background: blue over the top side's red gives magenta.
    SetROP2(dc, R2_MERGEPEN);
    std::vector<POINT> buffer;
    for (const CopperGroup* g = groups; g; g = g->next)
      if (inView(g)) FillPolygonContours(dc, g->copper, map, buffer);
    SelectObject(dc, pen);
  }
  if (Visible(state, isolationLayer)) {
    SetROP2(dc, R2_BLACK);
    // The cut's width in pixels; if it truncates to 0, the pen is still one pixel wide.
    const int width = ToPixel(pl3::LengthToWorldUnits(state->isolationGap) * state->scale);
    const SelectedObject pen(dc, CreatePen(PS_SOLID, width, kIsolationColour));
    for (const CopperGroup* g = groups; g; g = g->next)
      if (inView(g)) DrawPolygonOutlines(dc, g->isolationPath, map);
  }
  SetROP2(dc, R2_COPYPEN);
  if (Visible(state, pathLayer)) {
    // Dotted and dashed styles need a pen no wider than one pixel, hence the width 0 here and in
    // DrawDrills.
    const SelectedObject pen(dc, CreatePen(PS_DOT, 0, kTopColour));
    for (const CopperGroup* g = groups; g; g = g->next)
      if (inView(g)) DrawPolygonOutlines(dc, g->isolationPath, map);
  }
}

void DrawDrills(HDC dc, const ContourState* state, const RECT& rect) {
  const ContourMapping map = ContourMappingOf(*state);
  const pl3::Box shown = ContourVisibleBox(*state, rect);
  // The index i is used in both vectors, so the shorter one sets the limit.
  const std::size_t groups = std::min<std::size_t>(state->drillGroups.size(), state->drillTools.size());
  for (std::size_t i = 0; i < groups; ++i) {
    const DrillNode* head = state->drillGroups[i];
    // Set again for each group, because drawing the previous group's path leaves R2_COPYPEN
    // behind.
    SetROP2(dc, R2_BLACK);
    if (Visible(state, ContourLayer_Drills)) {
      const SelectedObject pen(dc, CreatePen(PS_SOLID, 0, RGB(255, 255, 255)));
      // The size comes from the group's tool, not from the node's radius, so the circles follow
      // the tool's diameter.
      const double radius = pl3::LengthToWorldUnits(state->drillTools[i].diameter) / 2.0;
      const int pixels = ToPixel(radius * state->scale);
      for (const DrillNode* node = head; node; node = node->next) {
        if (!BoxesOverlapWithMargin(node->box, shown, kOverlapMargin)) continue;
        const POINT c = ContourPixel(map, Unsigned(node->x), Unsigned(node->y));
        DrawCircle(dc, c.x, c.y, pixels);
      }
    }
    if (!Visible(state, ContourLayer_DrillPaths) || !head) continue;
    SetROP2(dc, R2_COPYPEN);
    const SelectedObject pen(dc, CreatePen(PS_DASH, 0, kTraceColour));
    if (!head->next) continue;  // one drill: no path
    double px = ContourPixelX(map, Unsigned(head->x));
    double py = ContourPixelY(map, Unsigned(head->y));
    MoveToEx(dc, ToPixel(px), ToPixel(py), nullptr);
    // The path is not tested against the visible box: a line between two drills outside the view
    // can still cross it.
    for (const DrillNode* node = head->next; node; node = node->next) {
      const double x = ContourPixelX(map, Unsigned(node->x));
      const double y = ContourPixelY(map, Unsigned(node->y));
      LineTo(dc, ToPixel(x), ToPixel(y));
      DrawPathArrow(dc, px, py, x, y, state->scale);
      px = x;
      py = y;
    }
    // The path closes on the first drill: A, B, C is drawn as A-B, B-C, C-A.
    const double fx = ContourPixelX(map, Unsigned(head->x));
    const double fy = ContourPixelY(map, Unsigned(head->y));
    DrawPathArrow(dc, px, py, fx, fy, state->scale);
    LineTo(dc, ToPixel(fx), ToPixel(fy));
  }
}

void ComposeContourSides(ContourState* state, const RECT& rect) {
  HDC top = state->sideDC[ContourSide_Top];
  HDC bottom = state->sideDC[ContourSide_Bottom];
  if (!top || !bottom) return;
  DrawContourSide(top, state, rect, state->topGroups, kTopColour, ContourLayer_TopCopper, ContourLayer_TraceTop,
                  ContourLayer_IsolationTop, ContourLayer_IsolationPathTop);
  DrawDrills(top, state, rect);
  DrawContourSide(bottom, state, rect, state->bottomGroups, kBottomColour, ContourLayer_BottomCopper,
                  ContourLayer_TraceBottom, ContourLayer_IsolationBottom, ContourLayer_IsolationPathBottom);
  // Drills go into both sides because the sides are ORed below: a hole stays black only where both
  // are black.
  DrawDrills(bottom, state, rect);
  // The combined picture replaces the bottom side in its own context, so that side has to be
  // redrawn before the next combination.
  BitBlt(bottom, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, top, rect.left, rect.top,
         SRCPAINT);
}

int PaintContourView(HWND window, ContourState* state) {
  PAINTSTRUCT ps{};
  // BeginPaint and EndPaint run even without a state; otherwise the window would stay invalid and
  // keep receiving paint messages.
  HDC dc = BeginPaint(window, &ps);
  RECT client{};
  GetClientRect(window, &client);
  if (state && state->sideDC[ContourSide_Bottom]) {
    ComposeContourSides(state, client);
    BitBlt(dc, 0, 0, client.right, client.bottom, state->sideDC[ContourSide_Bottom], 0, 0, SRCCOPY);
  }
  EndPaint(window, &ps);
  return 1;
}
