// Drawing a plot the binding copied from the simulator, and its view:
// resizing, zooming about a point and resetting to the whole data.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/gdi.h"
#include "schematic/spice_binding.h"

namespace {

// Room for the value labels left of and below the plot area.
constexpr int kMarginLeft = 64;
constexpr int kMarginBottom = 28;
constexpr int kMarginTop = 12;
constexpr int kMarginRight = 16;
// Blank pixels kept between two values along the time axis.
constexpr int kLabelGap = 8;
// Far-off points are pulled in to keep the drawing's coordinates sane.
constexpr double kCoordinateLimit = 1.0e6;

constexpr COLORREF kTraceColours[] = {RGB(0, 0, 255), RGB(220, 0, 0), RGB(0, 150, 0),
                                      RGB(200, 0, 200), RGB(0, 160, 160), RGB(160, 110, 0)};
constexpr COLORREF kGridColour = RGB(215, 215, 215);
constexpr COLORREF kAxisColour = RGB(0, 0, 0);

SpiceViewport* View(void* viewport) { return static_cast<SpiceViewport*>(viewport); }

// A round step (1, 2 or 5 times a power of ten) that cuts the range into
// about eight parts.
double GridStep(double range) {
  // A zero, negative or NaN range has no usable logarithm, so the step falls back to 1.
  if (!(range > 0) || !std::isfinite(range)) return 1;
  const double raw = range / 8;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double fraction = raw / magnitude;
  // Range 10: raw 1.25, magnitude 1, fraction 1.25, so the step is 1 and makes ten parts. Range
  // 0.03: raw 0.00375, magnitude 0.001, fraction 3.75, so the step is 0.005 and makes six.
  const double step = fraction < 1.5 ? 1 : fraction < 3.5 ? 2 : fraction < 7.5 ? 5 : 10;
  return step * magnitude;
}

// The range of values, widened when it is a single value.
void Extent(const std::vector<double>& values, double* low, double* high) {
  *low = INFINITY, *high = -INFINITY;
  for (double v : values) {
    // One NaN or infinite sample would otherwise spoil the range for all the others.
    if (!std::isfinite(v)) continue;
    *low = std::min(*low, v);
    *high = std::max(*high, v);
  }
  // Still crossed means no finite value was seen, as with an empty list; the range becomes 0 to 1.
  if (*low > *high) *low = 0, *high = 1;
  // The test is relative to the values' size. A constant 5 becomes 4.5 to 5.5, and a constant 0
  // becomes -1 to 1, so the range never stays at zero width for MappingOf to divide by.
  if (*high - *low <= std::fabs(*high) * 1e-12) {
    const double pad = *high != 0 ? std::fabs(*high) * 0.1 : 1;
    *low -= pad, *high += pad;
  }
}

// Ties the plot area's pixels to values: `left` and `bottom` are the values at the area's left and
// bottom edges, the scales are pixels per unit.
struct Mapping {
  RECT area;
  double xScale, yScale;
  double left, bottom;
};

// Divides by both ranges, so neither may be zero; Extent and Zoom keep them apart. A window 880
// wide has an area from 64 to 864, and a range of 0 to 0.004 then gives 200000 pixels per unit.
Mapping MappingOf(const SpiceViewport& view) {
  Mapping m{};
  pl3::SpicePlotArea(view, &m.area.left, &m.area.top, &m.area.right, &m.area.bottom);
  m.left = view.left;
  m.bottom = view.bottom;
  m.xScale = (m.area.right - m.area.left) / (view.right - view.left);
  m.yScale = (m.area.bottom - m.area.top) / (view.top - view.bottom);
  return m;
}

int Clamp(double v) { return static_cast<int>(std::lround(std::clamp(v, -kCoordinateLimit, kCoordinateLimit))); }
int ToX(const Mapping& m, double x) { return Clamp(m.area.left + (x - m.left) * m.xScale); }
// Subtracted because client y grows downwards while values grow upwards.
int ToY(const Mapping& m, double y) { return Clamp(m.area.bottom - (y - m.bottom) * m.yScale); }

// Leaves the text colour and the transparent background set in the DC; DrawAxes relies on both for
// the scale's name.
void DrawGrid(HDC dc, const SpiceViewport& view, const Mapping& m) {
  HPEN grid = CreatePen(PS_SOLID, 1, kGridColour);
  HPEN old = SelectObject(dc, grid);
  SetTextColor(dc, kAxisColour);
  SetBkMode(dc, TRANSPARENT);
  char label[40];
  const double xStep = GridStep(view.right - view.left);
  // A narrow plot has more grid lines than room for their values side by
  // side: a value that would run into the one before it is left out.
  int labelsEnd = INT_MIN;
  // Starts at the first multiple of the step inside the view. The small slack keeps a line that
  // belongs on the right edge when repeated adding has drifted a little past it.
  for (double x = std::ceil(view.left / xStep) * xStep; x <= view.right + xStep * 1e-9; x += xStep) {
    const int px = ToX(m, x);
    MoveToEx(dc, px, m.area.top, nullptr);
    LineTo(dc, px, m.area.bottom);
    // Adding steps across zero can leave a tiny remainder, which would be printed as something
    // like 1e-17 instead of 0.
    const int n = std::snprintf(label, sizeof label, "%g", std::fabs(x) < xStep * 1e-9 ? 0.0 : x);
    SIZE extent{6 * n, 14};
    GetTextExtentPoint32A(dc, label, n, &extent);
    const int labelLeft = px - extent.cx / 2;
    if (labelLeft < labelsEnd) continue;
    TextOutA(dc, labelLeft, m.area.bottom + 4, label, n);
    labelsEnd = labelLeft + extent.cx + kLabelGap;
  }
  const double yStep = GridStep(view.top - view.bottom);
  for (double y = std::ceil(view.bottom / yStep) * yStep; y <= view.top + yStep * 1e-9; y += yStep) {
    const int py = ToY(m, y);
    MoveToEx(dc, m.area.left, py, nullptr);
    LineTo(dc, m.area.right, py);
    const int n = std::snprintf(label, sizeof label, "%g", std::fabs(y) < yStep * 1e-9 ? 0.0 : y);
    TextOutA(dc, 4, py - 7, label, n);
  }
  // The pen is taken out of the DC first, because GDI does not delete a selected object properly.
  SelectObject(dc, old);
  DeleteObject(grid);
}

void DrawAxes(HDC dc, const SpiceViewport& view, const Mapping& m) {
  HPEN axis = CreatePen(PS_SOLID, 1, kAxisColour);
  HPEN old = SelectObject(dc, axis);
  const POINT frame[] = {{m.area.left, m.area.top},
                         {m.area.right, m.area.top},
                         {m.area.right, m.area.bottom},
                         {m.area.left, m.area.bottom},
                         {m.area.left, m.area.top}};
  Polyline(dc, frame, 5);
  SelectObject(dc, old);
  DeleteObject(axis);
  // The scale's name under the axis, the traces' names above the area.
  TextOutA(dc, m.area.right - 8 * static_cast<int>(view.scaleName.size()), m.area.bottom + 14, view.scaleName.c_str(),
           static_cast<int>(view.scaleName.size()));
  int x = m.area.left + 4;
  // Colours repeat from the seventh trace on. DrawTraces picks them by the same index, so a name
  // matches its line. Names advance by an estimated 8 pixels a character plus two blanks, 48 for
  // "v(1)".
  for (size_t i = 0; i < view.traces.size(); ++i) {
    const std::string& name = view.traces[i].name;
    SetTextColor(dc, kTraceColours[i % std::size(kTraceColours)]);
    TextOutA(dc, x, 0, name.c_str(), static_cast<int>(name.size()));
    x += 8 * static_cast<int>(name.size() + 2);
  }
}

void DrawTraces(HDC dc, const SpiceViewport& view, const Mapping& m) {
  // Saved so that the clip to the inside of the frame ends with the traces; DrawAxes writes its
  // names outside that area.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, m.area.left + 1, m.area.top + 1, m.area.right, m.area.bottom);
  std::vector<POINT> points;
  for (size_t i = 0; i < view.traces.size(); ++i) {
    const SpiceTrace& trace = view.traces[i];
    // A trace and the scale may differ in length; points without a partner are not drawn.
    const size_t count = std::min(trace.values.size(), view.scale.size());
    points.resize(count);
    for (size_t k = 0; k < count; ++k) points[k] = {ToX(m, view.scale[k]), ToY(m, trace.values[k])};
    HPEN pen = CreatePen(PS_SOLID, 1, kTraceColours[i % std::size(kTraceColours)]);
    HPEN old = SelectObject(dc, pen);
    Polyline(dc, points.data(), static_cast<int>(count));
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  RestoreDC(dc, saved);
}

// Halves (factor 0.5) or doubles (2) both ranges about the client point.
void Zoom(void* viewport, const POINT* at, double factor) {
  SpiceViewport* view = View(viewport);
  if (!view) return;
  const Mapping m = MappingOf(*view);
  double x = (view->left + view->right) / 2, y = (view->bottom + view->top) / 2;
  if (at) {
    // With the mouse over a margin, the zoom is about the nearest edge of the plot area.
    const int px = std::clamp(static_cast<int>(at->x), static_cast<int>(m.area.left), static_cast<int>(m.area.right));
    const int py = std::clamp(static_cast<int>(at->y), static_cast<int>(m.area.top), static_cast<int>(m.area.bottom));
    x = view->left + (px - m.area.left) / m.xScale;
    y = view->bottom + (m.area.bottom - py) / m.yScale;
  }
  // The value under the mouse keeps its place. For 0 to 10 zoomed about 2, factor 0.5 gives 1 to 6
  // and factor 2 gives -2 to 18; 2 lies a fifth of the way along each time.
  const double left = x - (x - view->left) * factor, right = x + (view->right - x) * factor;
  const double bottom = y - (y - view->bottom) * factor, top = y + (view->top - y) * factor;
  // Not past what a double can tell apart.
  if (right - left <= std::fabs(x) * 1e-12 || top - bottom <= std::fabs(y) * 1e-12) return;
  view->left = left, view->right = right, view->bottom = bottom, view->top = top;
}

}  // namespace

void Spice_Redraw(HDC dc, void* viewport) {
  SpiceViewport* view = View(viewport);
  if (!dc || !view) return;
  RECT client{0, 0, view->width, view->height};
  FillRect(dc, &client, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const Mapping m = MappingOf(*view);
  if (m.area.right <= m.area.left || m.area.bottom <= m.area.top) return;
  // Grid first, so the traces lie over it, and the frame last, over the ends of both. DrawAxes
  // also needs the text settings DrawGrid makes.
  DrawGrid(dc, *view, m);
  DrawTraces(dc, *view, m);
  DrawAxes(dc, *view, m);
}

void Spice_Resize(const RECT* client, void* viewport) {
  SpiceViewport* view = View(viewport);
  if (!client || !view) return;
  // Only the size changes; the value ranges stay, so the same data is stretched to the new area at
  // the next redraw.
  view->width = std::max(0, static_cast<int>(client->right - client->left));
  view->height = std::max(0, static_cast<int>(client->bottom - client->top));
}

void Spice_ZoomIn(void* viewport, const POINT* at) { Zoom(viewport, at, 0.5); }
void Spice_ZoomOut(void* viewport, const POINT* at) { Zoom(viewport, at, 2.0); }

void Spice_ResetView(void* viewport) {
  SpiceViewport* view = View(viewport);
  if (!view) return;
  Extent(view->scale, &view->left, &view->right);
  // The traces share a single vertical axis, so its range is taken over all their values together.
  // The 5% added at each end turns 0 to 10 into -0.5 to 10.5; the horizontal range gets no such
  // margin.
  std::vector<double> all;
  for (const SpiceTrace& trace : view->traces) all.insert(all.end(), trace.values.begin(), trace.values.end());
  double low = 0, high = 1;
  Extent(all, &low, &high);
  const double pad = (high - low) * 0.05;
  view->bottom = low - pad, view->top = high + pad;
}

namespace pl3 {

// However small the window, the area stays at least one pixel each way: width 0 gives 64 to 65.
// Zoom divides by scales made from it, which must not be zero.
void SpicePlotArea(const SpiceViewport& view, int* left, int* top, int* right, int* bottom) {
  *left = kMarginLeft;
  *top = kMarginTop;
  *right = std::max(kMarginLeft + 1, view.width - kMarginRight);
  *bottom = std::max(kMarginTop + 1, view.height - kMarginBottom);
}

}  // namespace pl3
