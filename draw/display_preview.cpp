// A display list drawn small with GDI, scaled into a frame: the previews of
// macro blocks and of the Component Bin's entries.
#include "draw/display_preview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "draw/display_list.h"
#include "objects/type_codes.h"
#include "platform/frame_drawing.h"
#include "platform/gdi.h"

namespace {

// The lists a preview draws: holes, planes, cut-outs and the general one.
constexpr DisplayListIndex kPreviewLists[] = {DisplayList_Holes, DisplayList_Planes, DisplayList_Cutouts,
                                              DisplayList_General};
// The margin the fitted drawing keeps from the frame, in pixels, in all.
constexpr double kPreviewMargin = 10;

// The upper limit PreviewMapping::Length puts on a scaled pen width, so that a huge record width
// or scale cannot ask GDI for an enormous pen.
constexpr int kWidestPen = 1024;

// A box is empty when its limits are the wrong way round on either axis. One of zero width or
// height, as a level line may have, still counts as an extent.
bool IsEmptyExtent(const pl3::Box& b) { return b.xmin > b.xmax || b.ymin > b.ymax; }

// World to the preview's pixels.
class PreviewMapping {
 public:
  // The frame's corner and the pixel offset are folded into one base point, so Map only subtracts
  // the origin, scales and adds. World y is not flipped: a larger y lands further down the frame.
  PreviewMapping(pl3::Point origin, const RECT& rect, pl3::Point offset, double scale)
      : origin_(origin), left_(rect.left + offset.x), top_(rect.top + offset.y), scale_(scale) {}
  // World coordinates taken wide: a record's centre and radius may together
  // leave the 32-bit range.
  POINT Map(std::int64_t x, std::int64_t y) const {
    // The subtraction is made in double, since two 32-bit coordinates far apart would overflow an
    // integer difference.
    return {Pixel(left_, (static_cast<double>(x) - origin_.x) * scale_),
            Pixel(top_, (static_cast<double>(y) - origin_.y) * scale_)};
  }
  // A pen width in pixels: at least one, and never wider than a preview.
  int Length(double world) const { return std::clamp(Pixel(0, world * scale_), 1, kWidestPen); }

 private:
  // Rounds to the nearest pixel with halves going up on both sides of zero (2.5 gives 3, -2.5
  // gives -2), so shapes do not shift by a pixel where they cross the origin.
  static int Pixel(int base, double d) {
    const double v = base + std::floor(d + 0.5);
    // Clamped before the cast, because converting a double outside the range of int is undefined.
    // A million pixels lies far outside a frame yet leaves room for the + 1 added to box edges
    // later.
    return static_cast<int>(std::clamp(v, -1.0e6, 1.0e6));
  }
  pl3::Point origin_;
  int left_, top_;
  double scale_;
};

// A pen and a brush of one colour selected for the length of a scope.
class ItemPaint {
 public:
  ItemPaint(HDC dc, COLORREF colour, int width)
      : dc_(dc), pen_(CreatePen(PS_SOLID, width, colour)), brush_(CreateSolidBrush(colour)) {
    // SelectObject returns what was selected before; the destructor needs both handles to leave
    // the context as it was.
    oldPen_ = SelectObject(dc_, pen_);
    oldBrush_ = SelectObject(dc_, brush_);
  }
  // The old objects go back first: GDI does not delete a pen or brush that is still selected in a
  // context, and one pair is made for each item drawn.
  ~ItemPaint() {
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, oldBrush_);
    DeleteObject(pen_);
    DeleteObject(brush_);
  }
  // A copy would delete the same two handles a second time.
  ItemPaint(const ItemPaint&) = delete;
  ItemPaint& operator=(const ItemPaint&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  HPEN oldPen_ = nullptr;
  HBRUSH oldBrush_ = nullptr;
};

void DrawLine(HDC dc, const PreviewMapping& m, const LineItem& line) {
  // The record holds half the stroke width. Doubling it as a double avoids integer overflow for
  // very wide records.
  const ItemPaint paint(dc, ColourToRGB(line.currentColour), m.Length(2.0 * line.record.width));
  const POINT a = m.Map(line.record.x1, line.record.y1);
  const POINT b = m.Map(line.record.x2, line.record.y2);
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, b.y);
}

void DrawArc(HDC dc, const PreviewMapping& m, const ArcItem& arc) {
  const pl3::ArcLayout& r = arc.record;
  const ItemPaint paint(dc, ColourToRGB(arc.currentColour), m.Length(2.0 * r.width));
  const std::int64_t x = r.centreX, y = r.centreY, radius = r.radius;
  const POINT low = m.Map(x - radius, y - radius);
  const POINT high = m.Map(x + radius, y + radius);
  // The start and end are stored as vectors from the centre, so the centre is added before
  // mapping. GDI uses these two points only for their direction from the middle of the box.
  const POINT start = m.Map(x + r.startX, y + r.startY);
  const POINT end = m.Map(x + r.endX, y + r.endY);
  // GDI leaves out the right and bottom edges of a bounding box, hence the extra pixel on each.
  Arc(dc, low.x, low.y, high.x + 1, high.y + 1, start.x, start.y, end.x, end.y);
}

// The colour fills the disc and also draws its one-pixel rim. With the added pixel, a radius that
// scales down to nothing still leaves a box one pixel wide.
void DrawDisc(HDC dc, const PreviewMapping& m, std::uint32_t colour, std::int64_t x, std::int64_t y,
              std::int64_t radius) {
  const ItemPaint paint(dc, ColourToRGB(colour), 1);
  const POINT low = m.Map(x - radius, y - radius);
  const POINT high = m.Map(x + radius, y + radius);
  Ellipse(dc, low.x, low.y, high.x + 1, high.y + 1);
}

// A corner in 64 bits, since a centre plus its corner vector may leave the 32-bit range.
struct WidePoint {
  std::int64_t x, y;
};

// Works for any point type with x and y, which lets stored polygon points and WidePoint corners
// share it. Fewer than three points enclose no area and draw nothing; Polygon joins the last point
// to the first by itself.
template <typename P>
void DrawFilled(HDC dc, const PreviewMapping& m, std::uint32_t colour, const P* points, int count) {
  if (count < 3) return;
  std::vector<POINT> mapped;
  mapped.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) mapped.push_back(m.Map(points[i].x, points[i].y));
  const ItemPaint paint(dc, ColourToRGB(colour), 1);
  Polygon(dc, mapped.data(), count);
}

// The kind decides which item type the pointer is read as, so a kind may only be added to a case
// whose item layout it really has. Other kinds are passed over.
void DrawItem(HDC dc, const PreviewMapping& m, const DisplayItem* item) {
  switch (item->kind) {
    case Type_Track: case Type_ThermalBreak: case Type_LinkedCut:
      DrawLine(dc, m, *ItemAs<LineItem>(item));
      return;
    case Type_Arc:
      DrawArc(dc, m, *ItemAs<ArcItem>(item));
      return;
    case Type_Circle: {
      const auto& c = *ItemAs<CircleItem>(item);
      DrawDisc(dc, m, c.currentColour, c.record.centreX, c.record.centreY, c.record.size);
      return;
    }
    case Type_Hole: case Type_Via: {
      const auto& h = *ItemAs<HoleItem>(item);
      DrawDisc(dc, m, h.currentColourA, h.record.hole.centreX, h.record.hole.centreY, h.record.hole.size1);
      return;
    }
    case Type_Rectangle: {
      // u and v are the vectors from the centre to two neighbouring corners, and their negatives
      // give the opposite two. Centre (100,100) with u (30,20) and v (-30,20) gives (130,120),
      // (70,120), (70,80), (130,80), in order round the outline.
      const auto& r = *ItemAs<RectangleItem>(item);
      const std::int64_t cx = r.centre.x, cy = r.centre.y;
      const WidePoint corners[4] = {
          {cx + r.u.x, cy + r.u.y}, {cx + r.v.x, cy + r.v.y}, {cx - r.u.x, cy - r.u.y}, {cx - r.v.x, cy - r.v.y}};
      DrawFilled(dc, m, r.currentColour, corners, 4);
      return;
    }
    case Type_Polygon: case Type_Plane: case Type_PlaneCutout: case 41: case 42: case 43: case 44: case 45:
    case 49: {
      const auto* polygon = ItemAs<PolygonItem>(item);
      const pl3::PolygonLayout* record = PolygonItemRecord(polygon);
      DrawFilled(dc, m, polygon->currentColour, pl3::PolygonPoints(record), record->count);
      return;
    }
    default:
      return;
  }
}

}  // namespace

void GetPreviewExtent(const DisplayNode* list, pl3::Box* box) {
  for (const DisplayNode* node = list; node; node = node->next) {
    const DisplayItem* item = node->item;
    if (!item || IsEmptyExtent(item->box)) continue;
    // The first real box replaces an empty one instead of widening it. Starting from {1,1,0,0}, an
    // item at xmin 500 would otherwise keep the minimum at 1 and stretch the extent towards the
    // world origin.
    if (IsEmptyExtent(*box)) {
      *box = item->box;
      continue;
    }
    box->xmin = std::min(box->xmin, item->box.xmin);
    box->ymin = std::min(box->ymin, item->box.ymin);
    box->xmax = std::max(box->xmax, item->box.xmax);
    box->ymax = std::max(box->ymax, item->box.ymax);
  }
}

BlockPreviewFit FitBlockPreview(const DisplayList* list, const RECT& frame) {
  // Returned unchanged when there is no list or nothing with an extent; its scale of 0 makes
  // DrawBlockPreview draw nothing.
  BlockPreviewFit fit;
  pl3::Box extent{1, 1, 0, 0};  // empty
  if (list)
    for (DisplayListIndex index : kPreviewLists) GetPreviewExtent(list->lists[index], &extent);
  if (IsEmptyExtent(extent)) return fit;
  const double width = frame.right - frame.left, height = frame.bottom - frame.top;
  // At least one world unit, so that a lone point or an upright line does not divide by zero
  // below.
  const double extentWidth = std::max(1.0, static_cast<double>(extent.xmax) - extent.xmin);
  const double extentHeight = std::max(1.0, static_cast<double>(extent.ymax) - extent.ymin);
  // A 210 by 110 frame and a 1000 by 1000 extent give min(0.2, 0.1) = 0.1, then offsets of 55 and
  // 5. A frame smaller than the margin gives 0, not a negative scale that would turn the drawing
  // over.
  fit.scale = std::max(0.0, std::min((width - kPreviewMargin) / extentWidth, (height - kPreviewMargin) / extentHeight));
  fit.origin = {extent.xmin, extent.ymin};
  fit.offset = {static_cast<std::int32_t>((width - extentWidth * fit.scale) / 2),
                static_cast<std::int32_t>((height - extentHeight * fit.scale) / 2)};
  return fit;
}

void DrawBlockPreview(HDC dc, pl3::Point origin, const RECT& rect, pl3::Point offset, double scale,
                      const DisplayList* list) {
  if (!dc || !list || scale <= 0) return;
  const PreviewMapping m(origin, rect, offset, scale);
  // The saved state includes the clip region, so RestoreDC also undoes the clipping to the frame.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  // The list order is the paint order: holes go down first and the general list last, over
  // everything else.
  for (DisplayListIndex index : kPreviewLists)
    for (const DisplayNode* node = list->lists[index]; node; node = node->next)
      if (node->item) DrawItem(dc, m, node->item);
  RestoreDC(dc, saved);
}

// The edge is drawn last so that it lies over items reaching the border. The copy is there because
// DrawEdge takes a rectangle it may change.
void PaintBlockPreview(HDC dc, const RECT& frame, const DisplayList* list, const BlockPreviewFit& fit) {
  RECT r = frame;
  FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DrawBlockPreview(dc, fit.origin, frame, fit.offset, fit.scale, list);
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
}
