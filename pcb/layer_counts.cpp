/*
 * Answers which layers are copper, which carry planes and how far a design reaches. The layer
 * queries read the active window's block, while plane boxes are written to the block
 * PlaneTableOwner picks, which can be another window's. LayerHasPlane reads the stored table, so
 * it reflects the last rebuild and not later edits. Boxes grow from kEmptyPlaneExtent by unsigned
 * comparison, and a box still equal to that value means nothing was added.
 */
#include "pcb/layer_counts.h"

#include <cstdlib>

#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "geometry/transform.h"
#include "objects/dimensioner_seams.h"
#include "objects/layer_sets.h"
#include "objects/type_codes.h"
#include "platform/mdi.h"
#include "platform/user.h"
#include "store/filing_seams.h"
#include "store/tower.h"

// While this names a window with a block, rebuilt plane boxes go to that window instead of the
// active one.
HWND InactiveRedrawWindow = nullptr;

namespace {

// Unsigned comparisons of world coordinates, as every stored box is kept.
std::uint32_t U(std::int32_t v) { return static_cast<std::uint32_t>(v); }

bool SameBox(const pl3::Box& a, const pl3::Box& b) {
  return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
}

// Unsigned order puts negative values above all positive ones: widening a box whose xmin is 100 by
// a point at x = -16 leaves xmin alone and raises xmax.
void WidenUnsigned(pl3::Box& box, const pl3::Box& by) {
  if (U(by.xmin) < U(box.xmin)) box.xmin = by.xmin;
  if (U(by.ymin) < U(box.ymin)) box.ymin = by.ymin;
  if (U(by.xmax) > U(box.xmax)) box.xmax = by.xmax;
  if (U(by.ymax) > U(box.ymax)) box.ymax = by.ymax;
}

CurrentWindowData* BlockOfWindow(HWND window) {
  // Null for a null window and also for one whose user data hasn't been set.
  return window ? reinterpret_cast<CurrentWindowData*>(GetWindowLongPtr(window, GWLP_USERDATA)) : nullptr;
}

// The block whose plane table the plane drawing keeps: the window being
// drawn, else the active document window.
CurrentWindowData* PlaneTableOwner() {
  if (CurrentWindowData* b = BlockOfWindow(InactiveRedrawWindow)) return b;
  // Without an MDI client there is no active document to ask, and UpdateWindowPlaneExtents then
  // does nothing.
  if (!MDIClientWindow) return nullptr;
  return BlockOfWindow(reinterpret_cast<HWND>(SendMessageA(MDIClientWindow, WM_MDIGETACTIVE, 0, 0)));
}

// Types whose boxes make up the design's extent.
bool CountsForExtent(std::uint16_t code) {
  // Designators needn't be listed here, as UniteChildBoxes takes them in whatever this returns.
  return (code >= 1 && code <= 11) || (code >= 37 && code <= 39) || (code >= 41 && code <= 46) || code == 49 ||
         code == Type_SymbolInstance || code == Type_Shape;
}

pl3::Box TransformedBox(const pl3::Box& box, const pl3::Transform& t) {
  pl3::Box out = kEmptyPlaneExtent;
  // All four corners are needed because a transform can swap the extremes: under x' = 100 - x, a
  // box from 10 to 30 runs from 70 to 90, with its old left edge on the right.
  const pl3::Point corners[4] = {{box.xmin, box.ymin}, {box.xmax, box.ymin}, {box.xmin, box.ymax}, {box.xmax, box.ymax}};
  for (pl3::Point p : corners) {
    TransformSignedPoint(&t, p.x, p.y);
    WidenUnsigned(out, {p.x, p.y, p.x, p.y});
  }
  return out;
}

}  // namespace

std::uint32_t CountCopperLayersOf(const LayerTable& table) { return CountPresentCopperLayers(table); }

std::uint32_t CountCopperLayers() { return ActiveWindowData ? CountCopperLayersOf(ActiveWindowData->layerTable) : 0; }

// The range is checked before the table is read. A copper layer that isn't marked present gives 0.
int IsCopperLayer(std::uint32_t index) {
  if (!ActiveWindowData || index >= kLayerCount) return 0;
  const LayerRecord& r = ActiveWindowData->layerTable.layers[index];
  return r.kind == LayerKind_Copper && (r.flags & kLayerPresent) ? 1 : 0;
}

void BuildPlaneExtents(const Tower* design, PlaneExtents& table) {
  // Every layer is reset first, so boxes of deleted planes don't linger and layers without planes
  // keep the value LayerHasPlane looks for.
  for (pl3::Box& box : table) box = kEmptyPlaneExtent;
  Tower* planes = design ? GetChildTower(design, Type_Plane) : nullptr;
  while (planes && FindNextEntity(planes)) {
    const Entity* e = TowerEntity(planes);
    if (e->payloadSize < sizeof(pl3::PolygonLayout)) continue;  // too short to hold its box
    const auto* p = reinterpret_cast<const pl3::PolygonLayout*>(EntityPayload(e));
    // The polygon's first two extra points hold its box, lower corner first, so its vertices
    // aren't walked.
    const pl3::Box stored{p->extra[0].x, p->extra[0].y, p->extra[1].x, p->extra[1].y};
    WidenUnsigned(table[p->head.layer], stored);
  }
  ReleaseTower(&planes);
}

void UpdateWindowPlaneExtents(const Tower* design) {
  if (CurrentWindowData* b = PlaneTableOwner()) BuildPlaneExtents(design, b->Pcb.LayerExtents);
}

int LayerHasPlane(std::uint32_t layer) {
  if (!ActiveWindowData || layer >= kLayerCount) return 0;
  return SameBox(ActiveWindowData->Pcb.LayerExtents[layer], kEmptyPlaneExtent) ? 0 : 1;
}

// Returns kEmptyPlaneExtent when the design is null or no child counts. Children without a box are
// passed over.
pl3::Box UniteChildBoxes(const Tower* design, bool (*counts)(std::uint16_t code)) {
  pl3::Box extent = kEmptyPlaneExtent;
  Tower* children = design ? GetAllChildrenTower(design) : nullptr;
  while (children && FindNextEntity(children)) {
    const std::uint16_t code = TowerEntity(children)->typeCode;
    const bool designator = code == Type_Designator;
    if (!designator && !counts(code)) {
      // Whether a child counts depends on its type alone, so one refusal skips the rest of that
      // type.
      SkipToNextType(children);
      continue;
    }
    pl3::Box box;
    if (!GetBox(children, &box)) continue;
    // Designator boxes are taken through the active window's placement transform before they join
    // the others; without an active window they are used as stored.
    if (designator && ActiveWindowData) box = TransformedBox(box, ActiveWindowData->PlacementTransform);
    WidenUnsigned(extent, box);
  }
  ReleaseTower(&children);
  return extent;
}

// The caller owns the result and must release it with std::free; null means the allocation failed.
pl3::Box* GetDesignExtentWithin(const Tower* design, const pl3::Box& limit) {
  auto* result = static_cast<pl3::Box*>(std::malloc(sizeof(pl3::Box)));
  if (!result) return nullptr;
  pl3::Box extent = UniteChildBoxes(design, CountsForExtent);
  // Each edge is pulled in to the limit on its own: an extent of 50 to 900 within 100 to 800
  // becomes 100 to 800, and one of 200 to 300 is unchanged.
  if (U(extent.xmin) < U(limit.xmin)) extent.xmin = limit.xmin;
  if (U(extent.ymin) < U(limit.ymin)) extent.ymin = limit.ymin;
  if (U(extent.xmax) > U(limit.xmax)) extent.xmax = limit.xmax;
  if (U(extent.ymax) > U(limit.ymax)) extent.ymax = limit.ymax;
  *result = extent;
  return result;
}

// The sum is unsigned and wraps: 0 gives 3, and 0xFFFFFFFE gives 1.
std::uint32_t LayerOffsetPlusThree(std::uint32_t value) { return value + 3; }
