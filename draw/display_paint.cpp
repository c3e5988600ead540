/*
 * Paints a PCB window's display list into the raster and keeps the items' colours in step with
 * layers and highlighting. A paint walks the lists in a fixed order and picks a painter by item
 * kind, steering it through the shared raster state, so each pass depends on the operation and
 * fill value set before it. Planes are filled first, clearances are then cut out of them, and
 * copper is ORed on top. The plain paint instead names each item's entity before drawing, so that
 * a hit can be traced to it. A rebuild frees the old list and fills a new one by a walk over the
 * design.
 */
#include "draw/display_paint.h"
#include "draw/plane_copper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "draw/display_builders.h"
#include "draw/display_list_seams.h"
#include "draw/display_painters.h"
#include "draw/entity_drawing.h"
#include "draw/layer_drawing.h"
#include "draw/raster_callbacks.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "geometry/raster_state.h"
#include "geometry/rasterise.h"
#include "objects/design_helpers.h"
#include "objects/drc_seams.h"
#include "objects/tower_validity.h"
#include "objects/editor_seams.h"
#include "objects/item_helpers.h"
#include "objects/payload_access.h"
#include "objects/plane_clearances.h"
#include "objects/type_codes.h"
#include "objects/walker.h"
#include "platform/reset_hooks.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"
#include "store/tower_queries.h"

// These three let a partial paint run the planes, datums or markers pass, which it otherwise
// skips; a full paint does not need them.
std::uint8_t RepaintPlanes = 0;
std::uint8_t RepaintDatums = 0;
std::uint8_t RepaintMarkers = 0;
// RenderPlaneClearances sets 1 while it draws the net's planes, 2 while it cuts copper out of
// them, and 0 when it is done.
std::uint8_t PlaneCutStage = 0;
// The item, list head and node the plain paint is drawing. They are set before each item is
// painted and cleared after the walk, so they do not outlive the list they point into.
DisplayItem* PaintedItem = nullptr;
DisplayNode* PaintedListHead = nullptr;
DisplayNode* PaintedNode = nullptr;

namespace {

using pl3::g_raster;

// Initialised for the side effect of registering the reset. A global added above needs a line here
// too, or it keeps its value through a global reset.
[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset([] {
  RepaintPlanes = RepaintDatums = RepaintMarkers = 0;
  PlaneCutStage = 0;
  PaintedItem = nullptr;
  PaintedListHead = nullptr;
  PaintedNode = nullptr;
});

constexpr std::uint32_t kStateDisplayListBuild = 0x80;   // StateFlags bit 7
constexpr std::uint32_t kDrillValue = 0xFF000000u;
constexpr std::uint32_t kPreRouteFirst = 0x810000;
constexpr std::uint32_t kPreRouteSecond = 0x830000;
constexpr std::uint32_t kPinLabelZoomUnit = 1000;
constexpr std::uint32_t kMaxPinLabelZoomIndex = 8;
constexpr std::uint32_t kNetShownFlag = 0x10;

bool IsPcbWindow() { return ActiveWindowData && ActiveWindowData->editorKind == kEditorPcb; }
// Dereferences without a test; the public paints get past IsPcbWindow before they reach it.
CurrentWindowData& Window() { return *ActiveWindowData; }

bool IsViaDrill(const DisplayItem* item) { return (item->flags & kItemViaDrill) != 0; }

// Reads the flag from the design entity, not from the item's colours. An item for which no entity
// is found counts as not highlighted.
bool EntityHighlighted(const DisplayItem* item) {
  const Entity* e = TowerEntity(item->entity);
  return e && (e->flags & kEntityHighlighted);
}

// What a paint changes, put back when it ends; the plane's context goes too.
struct RasterSave {
  RasterStateSave state;
  // The destructor's body runs before its member is destroyed, so the plane context goes first and
  // the saved raster state is dealt with after it.
  ~RasterSave() { ReleasePlaneDC(); }
};

// Both layer group sets of one paint, freed when it ends.
struct PaintGroups {
  PaintLayerGroups inner;
  PaintLayerGroups outline;
  explicit PaintGroups(int allLayers)
      : inner(BuildPaintLayerGroups(allLayers)), outline(BuildOutlineLayerGroups(allLayers)) {}
  ~PaintGroups() {
    FreePaintLayerGroups(inner);
    FreePaintLayerGroups(outline);
  }
  // The destructor frees both sets, so a copy would free them a second time.
  PaintGroups(const PaintGroups&) = delete;
  PaintGroups& operator=(const PaintGroups&) = delete;
};

// The next pointer is read after the visit, so a visit must not free the node it is called for.
// The list itself is not tested for null here.
template <typename Visit>
void ForEachItem(const DisplayList* list, DisplayListIndex index, Visit visit) {
  for (DisplayNode* n = list->lists[index]; n; n = n->next)
    if (n->item) visit(n->item);
}

// Opens the design's planes just to learn whether there are some, and gives the reference back at
// once. No design counts as no planes.
bool DesignHasPlane(const Tower* design) {
  Tower* planes = design ? OpenChildTower(design, Type_Plane) : nullptr;
  const bool has = planes != nullptr;
  ReleaseTower(&planes);
  return has;
}

// Step 3 of the full paint: the cuts of every copper item out of the planes.
void ClearItem(const DisplayItem* item, const PaintGroups& groups, bool outlineClearance) {
  switch (item->kind) {
    case 1: case 37: ClearTrackItem(item, groups.inner); break;
    case 2: ClearArcItem(item, groups.inner); break;
    case 3: ClearCircleItem(item, groups.inner); break;
    case 4: ClearPolygonItem(item, groups.inner); break;
    case 6: ClearRectangleItem(item, groups.inner); break;
    case 7: if (!IsViaDrill(item)) ClearHoleItem(item); break;
    // Kinds 9 and 35 go through the ordinary painters: the caller has set the clear operation, so
    // drawing them takes bits away instead of adding them.
    case 9: PaintPolygonItem(item); break;
    case 17: ClearViaItem(item); break;
    case 35: PaintTrackItem(item); break;
    // Outline arcs and lines cut the planes only with the board outline clearance option on, and
    // they use the layer groups built for outlines.
    case 38: if (outlineClearance) ClearOutlineArcItem(item, groups.outline); break;
    case 39: if (outlineClearance) ClearOutlineLineItem(item, groups.outline); break;
    case 40: ClearGlyphItem(item); break;
    case 46: case 47: ClearSlotItem(item); break;
    default: break;
  }
}

// A star earth track: once in the kernel's second track mode, once as an outline.
void PaintStarEarthTrack(const DisplayItem* item) {
  g_raster.trackHighlightMode = 1;
  PaintTrackItem(item);
  // Each mode goes back to 0 straight after its draw, because the raster state is shared and the
  // next track would otherwise be drawn in that mode too.
  g_raster.trackHighlightMode = 0;
  g_raster.trackOutlineMode = 1;
  PaintTrackItem(item);
  g_raster.trackOutlineMode = 0;
}

// Step 4 of the full paint.
void PaintCopperItem(const DisplayItem* item) {
  const PcbPaintOptions& options = Window().PaintOptions;
  // Kind 7 has no case here: such holes get their look from the drill and drill mark passes.
  // Component outlines of kinds 44 and 45 each depend on their own option.
  switch (item->kind) {
    case 1: case 10: PaintTrackItem(item); break;
    case 2: PaintArcItem(item); break;
    case 3: PaintCircleItem(item); break;
    case 4: PaintPolygonItem(item); break;
    case 6: PaintRectangleItem(item); break;
    case 17: PaintViaItem(item); break;
    case 37: PaintStarEarthTrack(item); break;
    case 38: PaintOutlineArcItem(item); break;
    case 39: PaintOutlineLineItem(item); break;
    case 40: PaintGlyphItem(item); break;
    case 41: case 42: case 43: case 49: PaintKeepoutItem(item); break;
    case 44: if (options.PlacementOutlines) PaintComponentOutline(item); break;
    case 45: if (options.BodyOutlines) PaintComponentOutline(item); break;
    default: break;
  }
}

// Planes of the planes list within the box, filled or outlined; returns how many.
int PaintPlanes(const pl3::Box* box, const DisplayList* list) {
  int painted = 0;
  const bool outlines = (Window().StateFlags & kStatePlaneOutlines) != 0;
  ForEachItem(list, DisplayList_Planes, [&](const DisplayItem* item) {
    if (item->kind != Type_Plane || !ItemMeetsBox(box, item->box) || !IsItemVisible(item, 0)) return;
    if (outlines) {
      PaintPolygonOutline(item);
    } else {
      PaintPolygonItem(item);
      // Only filled planes are counted. When planes are shown as outlines the result is 0, and the
      // callers then skip the clearing pass, since there is no fill to cut.
      ++painted;
    }
  });
  return painted;
}

void ClearPlaneItems(const pl3::Box* box, const DisplayList* list, const PaintGroups& groups) {
  const bool outlineClearance = IsDRCOptionOn(Window().design, kBoardOutlineClearanceOption) != 0;
  g_raster.rasterOp = pl3::kRasterClearBits;
  for (DisplayListIndex index : {DisplayList_Cutouts, DisplayList_General, DisplayList_Holes, DisplayList_Slots}) {
    ForEachItem(list, index, [&](const DisplayItem* item) {
      // Tests the clearance box, not the item's own box, since a cut can reach further than the
      // copper. An item that ends at x = 990 with a clearance box reaching 1010 still has to cut a
      // repaint box that starts at 1000.
      if (ItemMeetsBox(box, item->clearanceBox) && IsItemVisible(item, 1)) ClearItem(item, groups, outlineClearance);
    });
  }
  // The copper passes that follow add bits and need the OR operation back; left in clear mode,
  // they would erase what they should draw.
  g_raster.rasterOp = pl3::kRasterOr;
}

void PaintDrills(const pl3::Box* box, const DisplayList* list, std::uint32_t drillMask) {
  ForEachItem(list, DisplayList_Holes, [&](const DisplayItem* item) {
    if ((item->kind == 7 || item->kind == 17) && !IsViaDrill(item) && ItemMeetsBox(box, item->box)) DrillHoleItem(item);
  });
  ForEachItem(list, DisplayList_Slots, [&](const DisplayItem* item) {
    if (!ItemMeetsBox(box, item->box)) return;
    // A slot is drawn with the clear operation and the drill mask as its fill, which takes just
    // the mask's bits out of the picture. Operation and fill are put back for the next item.
    const std::uint8_t op = g_raster.rasterOp;
    const std::uint32_t fill = g_raster.fillValue;
    g_raster.rasterOp = pl3::kRasterClearBits;
    g_raster.fillValue = drillMask;
    // The drawing call gets a copy, so the record held in the list stays as it is.
    pl3::TrackLayout copy = ItemAs<LineItem>(item)->record;
    pl3::TransformAndDrawSlot(&copy, &pl3::kIdentityTransform);
    g_raster.rasterOp = op;
    g_raster.fillValue = fill;
  });
}

void PaintDrillMarks(const pl3::Box* box, const DisplayList* list, std::uint32_t copperMask, bool drillMarks) {
  ForEachItem(list, DisplayList_Holes, [&](const DisplayItem* item) {
    if (!ItemMeetsBox(box, item->box) || IsViaDrill(item)) return;
    if (item->kind == 7) {
      // Holes flagged kItemNonPlated get a cross and a ring whether or not drill marks are on;
      // other holes get just the cross, and that only with the option.
      if (item->flags & kItemNonPlated) {
        PaintHoleCross(item);
        PaintHoleRing(item);
      } else if (drillMarks) {
        PaintHoleCross(item);
      }
    } else if (item->kind == 17 && drillMarks) {
      PaintHoleCross(item);
    }
  });
  ForEachItem(list, DisplayList_Slots, [&](const DisplayItem* item) {
    if (!ItemMeetsBox(box, item->box)) return;
    // Slot outlines do not depend on the drill marks option; the marks inside them do.
    PaintSlotOutline(item, copperMask);
    if (drillMarks) PaintSlotDrillMarks(item);
  });
}

void PaintPreRoutes(const pl3::Box* box, const DisplayList* list) {
  ForEachItem(list, DisplayList_PreRoutes, [&](const DisplayItem* item) {
    if (!ItemMeetsBox(box, item->box)) return;
    const PreRouteItem& p = *ItemAs<PreRouteItem>(item);
    // Fill value and dash colours are set again for every line, so no line depends on what the one
    // before it left behind.
    g_raster.fillValue = kPreRouteFirst;
    StartDashedLine(kPreRouteFirst, kPreRouteSecond);
    pl3::DrawPatternedWorldLine(p.from.x, p.from.y, p.to.x, p.to.y);
  });
}

// Datums and markers carry polygons and glyphs of their texts besides their own kinds.
void PaintDatums(const pl3::Box* box, const DisplayList* list) {
  ForEachItem(list, DisplayList_Datums, [&](const DisplayItem* item) {
    if (!ItemMeetsBox(box, item->box)) return;
    if (item->kind == 4) PaintPolygonItem(item);
    if (item->kind == Type_Datum) PaintDatumItem(item);
    if (item->kind == kGlyphItemKind) PaintGlyphItem(item);
  });
}

void PaintMarkers(const pl3::Box* box, const DisplayList* list) {
  ForEachItem(list, DisplayList_Markers, [&](const DisplayItem* item) {
    if (!ItemMeetsBox(box, item->box)) return;
    // Lines in this list bypass PaintTrackItem: the raw record is drawn in the item's current
    // colour, and the fill value is put back afterwards.
    if (item->kind == 1) {
      const std::uint32_t fill = g_raster.fillValue;
      g_raster.fillValue = ItemAs<LineItem>(item)->currentColour;
      pl3::TrackLayout copy = ItemAs<LineItem>(item)->record;
      pl3::TransformAndDrawLine(&copy, &pl3::kIdentityTransform);
      g_raster.fillValue = fill;
    }
    if (item->kind == 4) PaintPolygonItem(item);
    if (item->kind == kGlyphItemKind) PaintGlyphItem(item);
  });
}

bool PinLabelsShown(const CurrentWindowData& w) {
  const PcbPaintOptions& o = w.PaintOptions;
  // Either of the two low option bits is enough to ask for labels; the zoom then decides.
  if (!(o.PinLabelOptions & 0x3)) return false;
  // The limit doubles with each index step: index 3 gives 1000 << 3 = 8000, so a Zoom of 8000
  // still shows labels and 8001 does not. The index is capped at 8, which makes 256000 the highest
  // limit.
  const std::uint64_t limit = std::uint64_t{kPinLabelZoomUnit} << std::min(o.PinLabelZoomIndex, kMaxPinLabelZoomIndex);
  return w.Zoom <= limit;
}

}  // namespace

// ---- Tests ----------------------------------------------------------------------------------

bool ItemMeetsBox(const pl3::Box* box, const pl3::Box& item) {
  // No box means no restriction, so every item meets it.
  if (!box) return true;
  // Coordinates are compared as unsigned, so -1 ranks as the largest value, 4294967295. The
  // comparisons are strict and touching edges count: a box ending at x = 100 meets an item
  // starting at 100, but not one starting at 101.
  const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  return !(u(box->ymax) < u(item.ymin) || u(box->ymin) > u(item.ymax) || u(box->xmin) > u(item.xmax) ||
           u(box->xmax) < u(item.xmin));
}

int BoxesOverlap(const pl3::Box* a, const pl3::Box* b) {
  // A missing box on either side counts as an overlap.
  if (!a || !b) return 1;
  return ItemMeetsBox(a, *b) ? 1 : 0;
}

int IsItemVisible(const DisplayItem* item, int clearancePass) {
  // These flags and the hole, via and outline kinds are settled before the window or layer is
  // looked at, so such items count as visible even in single-layer view.
  if (item->flags & (kItemAllInnerLayers | kItemDatum)) return 1;
  if (item->kind == 7 || item->kind == 17 || item->kind == 38 || item->kind == 39) return 1;
  const CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  // Single-layer view overrides the visibility flags: an item on that layer shows even if the
  // layer is switched off, and one on another layer does not.
  if (w->SingleLayer >= 0) return item->layer == w->SingleLayer ? 1 : 0;
  if (!(w->layerTable.layers[item->layer].flags & kLayerVisible)) return item->layer >= 255 ? 1 : 0;
  // Silkscreen items are drawn, but in the clearance pass they count as hidden and so cut nothing
  // out of the planes.
  if (clearancePass && (item->layer == Layer_TopSilkscreen || item->layer == Layer_BottomSilkscreen)) return 0;
  return 1;
}

// ---- The full paint --------------------------------------------------------------------------------

void RenderDisplayList(const pl3::Box* box, DisplayList* list, int partial) {
  // A partial paint skips segment ends, cutout outlines, drills and pin labels, and does planes,
  // datums and markers only when their repaint flag is set. A null box paints without a limit.
  if (!IsPcbWindow() || !list) return;
  CurrentWindowData& w = Window();
  const RasterSave save;
  g_raster.rasterOp = pl3::kRasterOr;
  const std::uint32_t copperMask = GetVisibleLayerMask(1, 32, 0);
  std::uint32_t drillMask = GetVisibleLayerMask(1, 32, 1);
  // The silkscreens join the mask so that a slot is cleared out of them as well as out of the
  // copper.
  AddLayerToMask(drillMask, Layer_TopSilkscreen);
  AddLayerToMask(drillMask, Layer_BottomSilkscreen);
  const PaintGroups groups(0);
  // When this is set, planes, cutout outlines, drill marks, datums, pin labels and markers are
  // left out, and step 4 keeps just the items whose entity carries the highlight flag.
  const bool onlyHighlighted = w.ShowOnlyHighlighted != 0;
  const PcbPaintOptions& options = w.PaintOptions;

  // 2, 3: planes, and the copper cut out of them.
  if ((!partial || RepaintPlanes) && !onlyHighlighted && DesignHasPlane(w.design)) {
    // The cuts must come after the fill and before step 4; made later, they would also take away
    // copper already drawn there.
    if (PaintPlanes(box, list) > 0) ClearPlaneItems(box, list, groups);
  }
  // 4: the copper and graphics.
  for (DisplayListIndex index : {DisplayList_Holes, DisplayList_General}) {
    ForEachItem(list, index, [&](const DisplayItem* item) {
      if (!ItemMeetsBox(box, item->box) || !IsItemVisible(item, 0)) return;
      if (onlyHighlighted && !EntityHighlighted(item)) return;
      PaintCopperItem(item);
    });
  }
  // 5: segment ends.
  if (options.SegmentEnds && !partial) {
    ForEachItem(list, DisplayList_General, [&](const DisplayItem* item) {
      // Tracks that belong to a symbol get no end marks.
      if (item->kind == 1 && ItemMeetsBox(box, item->box) && IsItemVisible(item, 0) && !(item->flags & kItemInSymbol)) {
        PaintTrackEndMarks(item);
      }
    });
  }
  // 6: cutout outlines and drills.
  if (!partial) {
    if (!onlyHighlighted && options.CutoutOutlines) {
      ForEachItem(list, DisplayList_Cutouts, [&](const DisplayItem* item) {
        if (!ItemMeetsBox(box, item->box)) return;
        if (item->kind == 9) PaintCutoutCorners(item);
        if (item->kind == 35) PaintLinkedCutOutline(item);
      });
    }
    // Drilling has to follow the copper pass: copper ORed in afterwards would fill the slots
    // again.
    PaintDrills(box, list, drillMask);
  }
  // 7: drill marks.
  if (!onlyHighlighted && (!partial || options.DrillMarks)) PaintDrillMarks(box, list, copperMask, options.DrillMarks != 0);
  // 8: datums.
  if ((!partial || RepaintDatums) && !onlyHighlighted) PaintDatums(box, list);
  // 9: the nets flagged for display.
  if (!options.HideFlaggedNets) DrawFlaggedNets(w.design, box);
  // 10: pre-routes.
  PaintPreRoutes(box, list);
  // 11: pin labels.
  if (!partial && !onlyHighlighted && PinLabelsShown(w)) PaintPinLabels(box, list);
  // 12: markers.
  if ((!partial || RepaintMarkers) && !onlyHighlighted) PaintMarkers(box, list);
}

// ---- The plain paint ---------------------------------------------------------------------------------

namespace {

void PaintItem(const DisplayItem* item, std::uint32_t copperMask) {
  const bool outlines = (Window().StateFlags & kStatePlaneOutlines) != 0;
  switch (item->kind) {
    case 1: case 10: case 35: case 37: case 39: PaintTrackItem(item); break;
    case 2: case 38: PaintArcItem(item); break;
    case 3: PaintCircleItem(item); break;
    case 4: PaintPolygonItem(item); break;
    case 6: PaintRectangleItem(item); break;
    case 7:
      // A hole flagged as a via's drill is not drawn on its own; the same test keeps it out of the
      // other passes over holes.
      if (!IsViaDrill(item)) {
        PaintHoleRing(item);
        PaintHoleCross(item);
      }
      break;
    case 8: case 9: case 41: case 42: case 43: case 44: case 45: case 49:
      // The plane outline setting also decides how keepouts, cutouts and component outlines are
      // drawn here, not just planes.
      if (outlines) {
        PaintPolygonOutline(item);
      } else {
        PaintPolygonItem(item);
      }
      break;
    case 17: PaintViaItem(item); break;
    case 34: PaintDatumItem(item); break;
    case 40: PaintGlyphItem(item); break;
    case 46: case 47: PaintSlotItem(item, copperMask); break;
    default: break;
  }
}

// The Tower a hit on the item reports.
Tower* ReportedEntity(const DisplayItem* item, Tower** cut) {
  *cut = nullptr;
  // An owner comes first, then the placed symbol for a pad, then the item's own entity.
  if (item->owner) return item->owner;
  const bool padItem = item->entity && LastLevel(item->entity).typeCode == Type_PadStackInstanceInfo;
  // During a list build, or with kStateNoPadInstance set, a pad is reported as itself. Otherwise
  // its symbol is looked up, and when that is returned, cut holds a reference which the caller
  // must release.
  if (padItem && !(Window().StateFlags & (kStateDisplayListBuild | kStateNoPadInstance))) {
    *cut = GetAncestorTower(item->entity, Type_SymbolInstance);
    if (LastLevel(*cut).typeCode == Type_SymbolInstance) return *cut;
    ReleaseTower(cut);
  }
  return item->entity;
}

}  // namespace

void PaintDisplayList(const pl3::Box* box, DisplayList* list) {
  if (!IsPcbWindow() || !list) return;
  CurrentWindowData& w = Window();
  const std::uint32_t copperMask = GetVisibleLayerMask(1, 32, 0);
  // In these states the walk stops after holes, slots and general items, the first three entries
  // of the order below, so this array must not be reordered lightly.
  const bool firstThreeOnly = (w.StateFlags & (kStateDisplayListBuild | kStateNoPadInstance)) != 0;
  const DisplayListIndex order[] = {DisplayList_Holes,   DisplayList_Slots,  DisplayList_General, DisplayList_Planes,
                                    DisplayList_Cutouts, DisplayList_Datums, DisplayList_Markers};
  const pl3::TowerRef callers = g_raster.currentEntity;
  bool stale = false;
  TowerValidityCache valid;
  const bool withoutPlanes = ArePlanesLeftOut() != 0;
  for (int k = 0; k < (firstThreeOnly ? 3 : 7); ++k) {
    if (withoutPlanes && order[k] == DisplayList_Planes) continue;
    DisplayNode* head = list->lists[order[k]];
    for (DisplayNode* node = head; node; node = node->next) {
      DisplayItem* item = node->item;
      if (!item) continue;
      if (w.ShowOnlyHighlighted && !EntityHighlighted(item)) continue;
      if (!ItemMeetsBox(box, item->box) || !IsItemVisible(item, 0)) continue;
      // An item whose entity has left the design is skipped and noted. The list cannot be rebuilt
      // here, because that would free the nodes this loop is standing on.
      if (!item->entity || !IsTowerValidIn(item->entity, valid)) {
        stale = true;
        continue;
      }
      PaintedItem = item;
      PaintedListHead = head;
      PaintedNode = node;
      Tower* cut = nullptr;
      // Entity, pending flag and area context must be in place before PaintItem, because it is the
      // drawing that produces the hits.
      g_raster.currentEntity = ReportedEntity(item, &cut);
      g_raster.pickPending = 1;
      pl3::SetAreaPickContext(item, head, node);
      PaintItem(item, copperMask);
      // Released only after the draw, since currentEntity may name this very symbol while the item
      // is painted.
      ReleaseTower(&cut);
    }
  }
  g_raster.currentEntity = callers;
  PaintedItem = nullptr;
  PaintedListHead = nullptr;
  PaintedNode = nullptr;
  // Clears the pick context before a rebuild can free the item and nodes it names.
  pl3::SetAreaPickContext(nullptr, nullptr, nullptr);
  if (!stale) return;
  // Rebuilt once the walk is over; what a pick listed no longer names an item.
  pl3::ForgetPickedItems();
  // The rebuild frees the window's old list, which may be the one passed in. After a paint that
  // met stale items, a caller must take the list from the window again. A list that is not the
  // window's own is left alone.
  if (w.Display == list || !w.Display) w.Display = RebuildDisplayList(w.design, static_cast<DisplayList*>(w.Display));
  MessageBox(nullptr,
             "Congratulations, you have found a bug in the drawing of this board.\n"
             "Please report the last few operations you performed.",
             "Bug!", MB_OK | MB_ICONEXCLAMATION);
}

// ---- The board image and plane cutting -------------------------------------------------------------------

void RenderBoardImage(const pl3::Box* box, DisplayList* list) {
  if (!IsPcbWindow() || !list) return;
  CurrentWindowData& w = Window();
  const RasterSave save;
  g_raster.rasterOp = pl3::kRasterOr;
  const PaintGroups groups(0);
  if (DesignHasPlane(w.design) && PaintPlanes(box, list) > 0) ClearPlaneItems(box, list, groups);
  auto drawn = [&](const DisplayItem* item) {
    if (item->flags & (kItemAllInnerLayers | kItemDatum)) return true;
    if (item->kind == 7 || item->kind == 17 || item->kind == 38 || item->kind == 39) return true;
    // Unlike IsItemVisible, this lets items on layer 255 through before the single-layer test, so
    // they appear in a single-layer image too.
    if (item->layer == 255) return true;
    if (w.SingleLayer >= 0) return item->layer == w.SingleLayer;
    return (w.layerTable.layers[item->layer].flags & kLayerVisible) != 0;
  };
  for (DisplayListIndex index : {DisplayList_Holes, DisplayList_General}) {
    ForEachItem(list, index, [&](const DisplayItem* item) {
      // The copper and graphics as the full paint draws them, without
      // board outline lines, keepouts and component outlines.
      if (ItemMeetsBox(box, item->box) && drawn(item) && item->kind <= kGlyphItemKind && item->kind != 39) {
        PaintCopperItem(item);
      }
    });
  }
  for (DisplayListIndex index : {DisplayList_Holes, DisplayList_Slots}) {
    ForEachItem(list, index, [&](const DisplayItem* item) {
      if (!ItemMeetsBox(box, item->box) || IsViaDrill(item)) return;
      const std::uint8_t op = g_raster.rasterOp;
      const std::uint32_t fill = g_raster.fillValue;
      g_raster.rasterOp = pl3::kRasterOr;
      // Drills are marked here, not cut out: the OR sets the top eight bits and keeps the rest, so
      // a value of 0x00000012 becomes 0xFF000012.
      g_raster.fillValue = kDrillValue;
      if (item->kind == 7 || item->kind == 17) {
        pl3::HoleLayout copy = ItemAs<HoleItem>(item)->record.hole;
        pl3::FillHoleOuter(&copy, &pl3::kIdentityTransform);
      } else if (item->kind == 46 || item->kind == 47) {
        pl3::TrackLayout copy = ItemAs<LineItem>(item)->record;
        pl3::TransformAndDrawSlot(&copy, &pl3::kIdentityTransform);
      }
      g_raster.rasterOp = op;
      g_raster.fillValue = fill;
    });
  }
}

void RenderPlaneClearances(const pl3::Box* box, DisplayList* list, std::uint32_t netId) {
  if (!IsPcbWindow() || !list) return;
  const RasterSave save;
  g_raster.rasterOp = pl3::kRasterOr;
  PlaneCutStage = 1;
  PaintLayerGroups groups = BuildPaintLayerGroups(1);
  auto inItsLayer = [](const DisplayItem* item, void (*paint)(const DisplayItem*)) {
    // Narrows the raster's layer range to the item's own layer, so that a painter shared with the
    // other paints works on that layer alone.
    RasterFirstLayer = RasterLastLayer = item->layer;
    paint(item);
  };
  ForEachItem(list, DisplayList_Planes, [&](const DisplayItem* item) {
    if (item->kind != Type_Plane || !ItemMeetsBox(box, item->box) || !IsItemVisible(item, 0)) return;
    // Only planes whose first net id is the one asked for are filled; what the second stage leaves
    // of them is the result.
    if (PolygonItemRecord(ItemAs<PolygonItem>(item))->head.netIds[0] == netId) inItsLayer(item, &PaintPolygonItem);
  });
  PlaneCutStage = 2;
  // From here on drawing removes bits, so the same item painters now cut the net's planes.
  g_raster.rasterOp = pl3::kRasterClearBits;
  for (DisplayListIndex index : {DisplayList_Cutouts, DisplayList_General, DisplayList_Holes}) {
    ForEachItem(list, index, [&](const DisplayItem* item) {
      if (!ItemMeetsBox(box, item->clearanceBox) || !IsItemVisible(item, 1)) return;
      switch (item->kind) {
        case 1: ClearTrackByLayer(item, groups); break;
        case 2: ClearArcByLayer(item, groups); break;
        case 3: ClearCircleByLayer(item, groups); break;
        case 4: ClearPolygonByLayer(item, groups); break;
        case 6: ClearRectangleByLayer(item, groups); break;
        case 7: case 17: if (!IsViaDrill(item)) ClearHoleByLayer(item); break;
        case 9: inItsLayer(item, &PaintPolygonItem); break;
        case 35: inItsLayer(item, &PaintTrackItem); break;
        case 40: inItsLayer(item, &ClearGlyphItem); break;
        default: break;
      }
    });
  }
  // The groups are freed and the stage reset by hand, so a return added between the start and here
  // would leak the groups and leave PlaneCutStage set.
  FreePaintLayerGroups(groups);
  PlaneCutStage = 0;
}

// ---- Rebuilding and recolouring -----------------------------------------------------------------------------

namespace {

bool ClearsHighlightOf(std::uint16_t code) {
  switch (code) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 10: case 19: case 37: case 38: case 39: case 46: case 47:
      return true;
    default:
      return false;
  }
}

void ClearHighlightFlags(const Tower* design) {
  Tower* children = GetAllChildrenTower(design);
  while (Entity* e = children ? FindNextEntity(children) : nullptr) {
    if (ClearsHighlightOf(e->typeCode)) {
      e->flags &= static_cast<std::uint16_t>(~kEntityHighlighted);
    } else if (e->typeCode == Type_SymbolInstance) {
      // A symbol's pads are a level below the design's children, so each symbol instance needs an
      // inner walk of its own, released before the next child.
      Tower* pads = GetChildTower(children, Type_PadStackInstanceInfo);
      while (Entity* pad = pads ? FindNextEntity(pads) : nullptr) {
        pad->flags &= static_cast<std::uint16_t>(~kEntityHighlighted);
      }
      ReleaseTower(&pads);
    } else {
      // Types without a highlight to clear are passed over as a whole instead of entity by entity.
      SkipToNextType(children);
    }
  }
  ReleaseTower(&children);
}

}  // namespace

DisplayList* RebuildDisplayList(const Tower* design, DisplayList* old) {
  // The caller's list is replaced by the result, here by none.
  if (!IsPcbWindow()) {
    FreeDisplayList(old);
    return nullptr;
  }
  CurrentWindowData& w = Window();
  LoadPadResistOptions(design);
  w.CursorHandle = LoadCursor(nullptr, IDC_WAIT);
  SetCursor(static_cast<HCURSOR>(w.CursorHandle));
  if (design) ClearHighlightFlags(design);
  // Cleared before the state flags are saved below, so the restore at the end does not bring it
  // back.
  w.StateFlags &= ~kStateSingleColour;
  FreeDisplayList(old);
  DisplayList* list = NewDisplayList();

  DisplayList* const savedList = CurrentDisplayList;
  const Tower* const savedEntity = CurrentDisplayEntity;
  const std::uint32_t savedView = w.ViewFlags, savedState = w.StateFlags;
  std::uint16_t savedTypes[kWalkTypeCount];
  // The whole table is saved, because the fill below and the hole entry after it change it for
  // this walk only.
  std::memcpy(savedTypes, WalkTypeFlags, sizeof savedTypes);
  CurrentDisplayList = list;
  CurrentDisplayEntity = nullptr;
  w.ViewFlags |= kViewRegionRender;
  // While this bit is set, hits on pads report the pad itself and the plain paint stops after its
  // first three lists.
  w.StateFlags |= kStateDisplayListBuild;
  FillNetFlagTable(1);
  // Must come after FillNetFlagTable, which would otherwise overwrite the entry.
  WalkTypeFlags[Type_Hole] = 7;
  if (design && list) {
    const pl3::Transform placement = w.BaseTransform;
    // Every item asks for its layer's clearance: the table is found once.
    const PlaneClearanceScope clearances(design);
    const NetNameScope netNames(design);
    // Action 37 sends what the walk meets to CurrentDisplayList, which is why that pointer is
    // switched to the new list first. Without a design the walk is left out and the new list is
    // returned empty.
    PerformTowerAction(&placement, design, nullptr, 0, 37, 0);
  }
  std::memcpy(WalkTypeFlags, savedTypes, sizeof savedTypes);
  SetEditCursor(0);
  CurrentDisplayList = savedList;
  CurrentDisplayEntity = savedEntity;
  // Both flag words are put back whole, so a flag changed during the walk is lost.
  w.ViewFlags = savedView;
  w.StateFlags = savedState;
  return list;
}

std::uint32_t GetInnerLayersColour() {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w) return 0;
  // Starts from the background index and ORs in the bit of each shown layer from 2 to 31. With a
  // background of 0 and two shown layers whose bits are 0x2 and 0x4, the result is 0x6.
  auto value = static_cast<std::uint32_t>(w->BackgroundIndex);
  for (std::uint8_t layer = 2; layer <= 31; ++layer) {
    const bool shown = w->SingleLayer >= 0 ? w->SingleLayer == layer
                                           : (w->layerTable.layers[layer].flags & kLayerVisible) != 0;
    if (shown) value |= w->layerTable.layers[layer].planeBit;
  }
  return value;
}

namespace {

void RecolourHole(HoleItem& h) {
  std::uint8_t low = 0, high = 0;
  GetHoleLayerSpan(h.record.hole, &low, &high);
  const bool via = (h.record.hole.flags & kHoleVia) != 0;
  // Saved and current colours are set alike, so recolouring a highlighted hole also takes its
  // highlight away.
  h.savedColourA = h.currentColourA = via ? GetViaDrillColour(h.record, 0) : GetLayerSpanColour(low, high, 0);
  h.savedColourB = h.currentColourB = via ? GetViaDrillColour(h.record, 1) : GetLayerSpanColour(low, high, 1);
  // A via's drill keeps its groups as they are. For other holes the item owns the array, so the
  // old one is freed before a new one is built for the layer span.
  if (h.head.flags & kItemViaDrill) return;
  std::free(h.groups);
  h.groups = BuildItemLayerGroups(low, high, &h.groupCount);
}

void RecolourItems(DisplayNode* head) {
  const CurrentWindowData& w = Window();
  for (DisplayNode* n = head; n; n = n->next) {
    DisplayItem* item = n->item;
    // Items with a fixed colour, of kind 0 or of a kind above 37 keep the colours they have.
    if (!item || (item->flags & kItemFixedColour) || item->kind == 0 || item->kind > 37) continue;
    if (item->kind == 7 || item->kind == 17) {
      RecolourHole(*ItemAs<HoleItem>(item));
      continue;
    }
    const std::uint32_t colour =
        (item->flags & kItemAllInnerLayers) ? GetInnerLayersColour() : w.layerTable.layers[item->layer].planeBit;
    std::uint32_t* saved = nullptr;
    std::uint32_t* current = nullptr;
    // Both colours are written, so a later unhighlight returns to the new layer colour and not to
    // the old one.
    if (ItemColourPair(item, &saved, &current)) *saved = *current = colour;
  }
}

bool HighlightsKind(std::uint16_t kind) {
  switch (kind) {
    case 1: case 10: case 35: case 37: case 2: case 19: case 3: case 4: case 8: case 9: case 6: case 7: case 17:
      return true;
    default:
      return false;
  }
}

// Goes through holes and general items only, the same two lists that UnhighlightNetItems restores.
// Keep them in step, or a highlight could not be taken back.
template <typename Match>
void HighlightMatching(DisplayList* list, Match match) {
  if (!list) return;
  for (DisplayListIndex index : {DisplayList_Holes, DisplayList_General}) {
    for (DisplayNode* n = list->lists[index]; n; n = n->next) {
      if (n->item && match(n->item)) HighlightDisplayItem(n->item);
    }
  }
}

}  // namespace

// Needed when layer colours or visibility have changed, because the items hold copies of the
// colours worked out from the layer table.
void RecolourDisplayList(DisplayList* list) {
  if (!IsPcbWindow() || !list) return;
  for (DisplayListIndex index : {DisplayList_Holes, DisplayList_General, DisplayList_Cutouts, DisplayList_Planes}) {
    RecolourItems(list->lists[index]);
  }
}

void HighlightDisplayItem(DisplayItem* item) {
  if (!item || !HighlightsKind(item->kind)) return;
  if (item->kind == 7 || item->kind == 17) {
    HoleItem& h = *ItemAs<HoleItem>(item);
    // Only the current colours change. The saved ones must stay untouched, as unhighlighting
    // copies them back.
    h.currentColourA = h.currentColourB = kHighlightColour;
    return;
  }
  std::uint32_t* saved = nullptr;
  std::uint32_t* current = nullptr;
  if (ItemColourPair(item, &saved, &current)) *current = kHighlightColour;
}

void HighlightEntityItems(DisplayList* list, const Tower* entity) {
  const Entity* target = TowerEntity(entity);
  if (!target) return;
  // Compares the entities the Towers lead to, not the Tower pointers, so every item made from the
  // same entity is found, whichever Tower it holds.
  HighlightMatching(list, [&](const DisplayItem* item) { return TowerEntity(item->entity) == target; });
}

void HighlightItemsOfNode(DisplayList* list, const TowerNode* node) {
  if (!node) return;
  HighlightMatching(list, [&](const DisplayItem* item) { return TowerEntity(item->entity) == node; });
}

void UnhighlightNetItems(DisplayList* list) {
  // The window's flag is cleared even if there is no list to restore.
  if (ActiveWindowData) ActiveWindowData->StateFlags &= ~kStateNetItemsHighlighted;
  if (!list) return;
  for (DisplayListIndex index : {DisplayList_Holes, DisplayList_General}) {
    for (DisplayNode* n = list->lists[index]; n; n = n->next) {
      DisplayItem* item = n->item;
      if (!item) continue;
      // Comes before the kind test, so the design entity loses its flag even when the item's kind
      // has no highlight colour to restore.
      if (Entity* e = TowerEntity(item->entity)) e->flags &= static_cast<std::uint16_t>(~kEntityHighlighted);
      if (!HighlightsKind(item->kind) || item->kind == 38) continue;
      if (item->kind == 7 || item->kind == 17) {
        HoleItem& h = *ItemAs<HoleItem>(item);
        h.currentColourA = h.savedColourA;
        h.currentColourB = h.savedColourB;
        continue;
      }
      std::uint32_t* saved = nullptr;
      std::uint32_t* current = nullptr;
      if (ItemColourPair(item, &saved, &current)) *current = *saved;
    }
  }
}

// ---- Boxes, nets and look-ups ----------------------------------------------------------------------------------

void GetDisplayListBox(const DisplayList* list, pl3::Box* box) {
  *box = pl3::Box{-1, -1, 0, 0};
  // The start box is inside out: as unsigned, -1 is the largest value, so the first real box
  // replaces both minima. Boxes spanning 100 to 200 and 50 to 150 give 50 to 200. With nothing to
  // add, the box stays at -1, -1, 0, 0.
  if (!list) return;
  const auto below = [](std::int32_t a, std::int32_t b) { return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b); };
  for (DisplayListIndex index : {DisplayList_Holes, DisplayList_Planes, DisplayList_Cutouts, DisplayList_General,
                                 DisplayList_Markers, DisplayList_PreRoutes, DisplayList_Slots}) {
    ForEachItem(list, index, [&](const DisplayItem* item) {
      const pl3::Box& b = item->box;
      // An all-zero box is taken as no extent; counting it would drag both minima down to 0.
      if (b.xmin == 0 && b.ymin == 0 && b.xmax == 0 && b.ymax == 0) return;
      if (below(b.xmin, box->xmin)) box->xmin = b.xmin;
      if (below(b.ymin, box->ymin)) box->ymin = b.ymin;
      if (below(box->xmax, b.xmax)) box->xmax = b.xmax;
      if (below(box->ymax, b.ymax)) box->ymax = b.ymax;
    });
  }
}

int GetBoardOutlineBox(const DisplayList* list, pl3::Box* box) {
  *box = pl3::Box{-1, -1, 0, 0};
  // When 0 is returned, the box still holds its start value and is no real extent, so callers must
  // test the result first.
  int found = 0;
  if (!list) return 0;
  ForEachItem(list, DisplayList_General, [&](const DisplayItem* item) {
    if (item->kind != Type_BoardOutlineLine && item->kind != Type_BoardOutlineArc) return;
    found = 1;
    pl3::UnionBox(box, &item->box);
  });
  return found;
}

int DrawFlaggedNets(const Tower* design, const pl3::Box* box) {
  Tower* nets = design ? GetAllNetsTower(design) : nullptr;
  if (!nets) return 0;
  while (FindNextEntity(nets)) {
    // The flag word is read at offset 4 and fills bytes 4 to 7, hence the demand for at least 8
    // bytes; a net with a shorter record or none is skipped.
    const std::uint8_t* info = ChildPayloadOfAtLeast(nets, Type_NetInfo, 8);
    if (info && (ReadU32(info, 4) & kNetShownFlag)) DrawNetRatsnest(nets);
  }
  ReleaseTower(&nets);
  // Reports that the nets were walked, not that one of them was drawn; 0 means there was no design
  // or no nets to open.
  return 1;
}
