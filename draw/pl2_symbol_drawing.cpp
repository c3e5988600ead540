/*
 * Draws symbols and item groups into a context, or ghosts them, for the active window. Both ways
 * share one walk over a group's children, which hands graphics and holes to a callback and enters
 * a pad group with the layer set worked out from its pad info. For a placed symbol the transform
 * and definition are found first, then the symbol's own children are walked and after them the
 * definition's. The window's view flags, walk flags and drawing layer carry state into the nested
 * calls, so they are changed just around those calls and then put back.
 */
#include "draw/pl2_symbol_drawing.h"

#include <cstring>

#include "draw/display_list_seams.h"
#include "draw/layer_drawing.h"
#include "draw/walk_actions.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "geometry/transform.h"
#include "objects/editor_seams.h"
#include "objects/entity_record.h"
#include "objects/io_ports.h"
#include "objects/payload_access.h"
#include "objects/pl2_ghost_records.h"
#include "objects/symbol_seams.h"
#include "objects/type_codes.h"
#include "objects/layer_sets.h"
#include "store/tower.h"

// A pad without the surface-mount flag gets 34, 35, 32 and the copper layers below the last: with
// 4 copper layers the set is 34, 35, 32, 1, 2, 3. A surface-mount pad gets three layers chosen by
// the low three bits of the code: 0 gives 1, 34, 36 and 7 gives 32, 35, 37. Only the surface-mount
// set is mirrored when flipped.
Pl2LayerSet GetPl2PadLayerSet(std::uint32_t padFlags, std::uint32_t layerCode, bool flipped, bool shapeWindow,
                              std::uint32_t copperLayers) {
  Pl2LayerSet set;
  auto add = [&](std::uint8_t layer) {
    // A full set ignores further layers instead of writing past the array.
    if (set.count < sizeof set.layers) set.layers[set.count++] = layer;
  };
  if (!(padFlags & kPl2PadSurfaceMount)) {
    add(34);
    add(35);
    add(32);
    // Written as layer + 1 so that a copper count of 0 adds nothing; copperLayers - 1 would wrap
    // round.
    for (std::uint32_t layer = 1; layer + 1 <= copperLayers && layer < 32; ++layer) add(static_cast<std::uint8_t>(layer));
  } else {
    const bool bottom = (layerCode & 7) == 7;
    add(bottom ? 32 : static_cast<std::uint8_t>((layerCode & 7) + 1));
    add(bottom ? 35 : 34);
    add(bottom ? 37 : 36);
    if (flipped)
      for (std::uint32_t i = 0; i < set.count; ++i) set.layers[i] = GetMirrorLayer(set.layers[i]);
  }
  // Done last so that it replaces whatever was chosen or mirrored above; the count stays.
  if (shapeWindow)
    for (std::uint32_t i = 0; i < set.count; ++i) set.layers[i] = 1;
  return set;
}

// Gives the layer for items outside a pad group; inside one, the pad's set is used and the item's
// own layer byte is not read.
std::uint8_t Pl2ItemLayer(std::uint8_t layerByte, bool shapeWindow) {
  if (shapeWindow) return 1;
  if (layerByte == 8) return 32;
  if (layerByte == 9) return 33;
  return layerByte;
}

namespace {

bool InShapeWindow(const CurrentWindowData& w) { return w.editorKind == kEditorShape; }

// Whether an item on the layer is drawn in this pass.
bool DrawsOn(const CurrentWindowData& w, std::uint8_t layer, std::uint8_t action) {
  // These two actions compare with the window's current layer and need it present in the layer
  // table; they do not ask whether it is enabled.
  if (action == kDrawCurrentLayerOnly || action == kDrawCurrentLayerOnly2)
    return layer == w.CurrentLayer && (w.layerTable.layers[layer].flags & kLayerPresent);
  return IsLayerEnabled(layer, action) != 0;
}

// One item drawn with the layer as the window's drawing layer.
void DrawOn(CurrentWindowData& w, Tower* item, std::uint8_t layer, void* dc, const pl3::Transform* t,
            std::uint8_t action) {
  // Both values are put back after the item, since the next layer or item starts from the same
  // window state. The pad-stack flag is set for items outside a pad group too, as they also come
  // through here.
  const std::uint32_t savedWalk = w.WalkFlags;
  const std::uint8_t savedLayer = w.DrawingLayer;
  w.WalkFlags |= kWalkInPadStack;
  w.DrawingLayer = layer;
  std::int32_t result = 0;
  DrawWalkedEntity(t, item, dc, 0, action, &result);
  w.WalkFlags = savedWalk;
  w.DrawingLayer = savedLayer;
}

Pl2LayerSet PadSetOf(const CurrentWindowData& w, const Tower* group) {
  // A group without pad info counts as flags 0 and code 0, which gives the set of a pad that is
  // not surface-mount.
  const std::uint8_t* info = ChildPayloadOfAtLeast(group, Type_Pl2PadInfo, kPl2PadInfoSize);
  return GetPl2PadLayerSet(info ? ReadU32(info, 0) : 0, info ? ReadU32(info, 4) : 0,
                           (w.ViewFlags & kViewOtherSide) != 0, InShapeWindow(w), CountPresentCopperLayers(w.layerTable));
}

// The walk both drawers share: every child in store order, a pad group's
// children with its layer set, a hole once; `item` is called for the
// graphics and holes with the set of the pad they are in (null outside one).
template <typename ItemAction, typename PadAction>
void WalkItems(CurrentWindowData& w, const Tower* group, const Pl2LayerSet* pad, const ItemAction& item,
               const PadAction& padGroup) {
  Tower* children = GetAllChildrenTower(group);
  while (Entity* e = children ? FindNextEntity(children) : nullptr) {
    switch (e->typeCode) {
      case Type_Track: case Type_Circle: case Type_Text: case Type_Rectangle: case Type_Hole: {
        // The callback gets a handle to this one child, released straight after it, so it must not
        // keep the handle.
        Tower* one = EntityToTower(children, e, children->lastLevel);
        // Items with an empty payload are skipped because the callbacks read the layer from its
        // first byte.
        if (e->payloadSize) item(one, e, pad);
        ReleaseTower(&one);
        break;
      }
      case Type_Pl2PadGroup: {
        Tower* inner = EntityToTower(children, e, children->lastLevel);
        // The group's own set replaces any set passed in, so a nested pad group follows its own
        // pad info.
        const Pl2LayerSet set = PadSetOf(w, inner);
        padGroup(inner, set);
        ReleaseTower(&inner);
        break;
      }
      default:
        SkipToNextType(children);
        break;
    }
  }
  ReleaseTower(&children);
}

void DrawItems(CurrentWindowData& w, const Tower* group, void* dc, const pl3::Transform* t, std::uint8_t action,
               const Pl2LayerSet* pad) {
  const auto item = [&](Tower* one, const Entity* e, const Pl2LayerSet* set) {
    // A hole is drawn once with no layer test, even inside a pad whose set holds several layers.
    if (e->typeCode == Type_Hole) {
      std::int32_t result = 0;
      DrawWalkedEntity(t, one, dc, 0, action, &result);
    } else if (set) {
      for (std::uint32_t i = 0; i < set->count; ++i)
        if (DrawsOn(w, set->layers[i], action)) DrawOn(w, one, set->layers[i], dc, t, action);
    } else {
      // Outside a pad the item is drawn at most once, on the layer its payload's first byte gives.
      const std::uint8_t layer = Pl2ItemLayer(EntityPayload(e)[0], InShapeWindow(w));
      if (DrawsOn(w, layer, action)) DrawOn(w, one, layer, dc, t, action);
    }
  };
  const auto padGroup = [&](const Tower* inner, const Pl2LayerSet& set) {
    // A window drawing every layer at once fills with the pad's layers together.
    const std::uint32_t savedFill = pl3::g_raster.fillValue;
    if (w.ViewFlags & kViewSingleInnerLayer) {
      std::uint32_t mask = 0;
      // Each layer is asked for as a span of one, so a layer the window does not use adds no plane
      // bit of its own.
      for (std::uint32_t i = 0; i < set.count; ++i) mask |= GetVisibleLayerMask(set.layers[i], set.layers[i], 0);
      pl3::g_raster.fillValue = mask;
    }
    DrawItems(w, inner, dc, t, action, &set);
    // Restored so that the items after this pad group do not fill with its mask.
    pl3::g_raster.fillValue = savedFill;
  };
  WalkItems(w, group, pad, item, padGroup);
}

void GhostItems(CurrentWindowData& w, void* dc, const Tower* group, const pl3::Transform* t, const Pl2LayerSet* pad) {
  const auto item = [&](Tower*, const Entity* e, const Pl2LayerSet* set) {
    bool shown = e->typeCode == Type_Hole;
    if (set) {
      // One enabled layer is enough and ends the search: a pad item is ghosted once, not once per
      // layer as when drawn.
      for (std::uint32_t i = 0; i < set->count && !shown; ++i) shown = IsLayerEnabled(set->layers[i], 0) != 0;
    } else if (!shown) {
      std::uint8_t layer = Pl2ItemLayer(EntityPayload(e)[0], InShapeWindow(w));
      // Pad sets already took the view's side into account in PadSetOf, so the mirroring here is
      // for items outside a pad.
      if (w.ViewFlags & kViewOtherSide) layer = GetMirrorLayer(layer);
      shown = IsLayerEnabled(layer, 0) != 0;
    }
    if (shown) GhostEntityData(dc, e->typeCode, EntityPayload(e), 0, t);
  };
  const auto padGroup = [&](const Tower* inner, const Pl2LayerSet& set) { GhostItems(w, dc, inner, t, &set); };
  WalkItems(w, group, pad, item, padGroup);
}

// The transform a placed ghost symbol draws under (its own, the mirror of
// its info, its origin, then the caller's) and the definition it shows.
struct Pl2Placement {
  pl3::Transform t = pl3::kIdentityTransform;
  bool mirrored = false;
  // The caller of PlacementOf must release it; null when the symbol names no definition or there
  // is no design to look in.
  Tower* definition = nullptr;  // owned
};

// Missing child records leave their step out, so a bare symbol starts from the identity. The
// origin is added after the mirror and is therefore not mirrored by it: with no transform of its
// own and none from the caller, a mirrored symbol with origin (500, 0) puts a point at x = 20 at
// 480.
Pl2Placement PlacementOf(const Tower* symbol, const pl3::Transform* caller) {
  Pl2Placement p;
  if (const std::uint8_t* own = ChildPayloadOfAtLeast(symbol, Type_Transform, sizeof(pl3::Transform)))
    std::memcpy(&p.t, own, sizeof p.t);
  const std::uint8_t* info = ChildPayloadOfAtLeast(symbol, Type_Pl2SymbolInfo, kPl2SymbolInfoSize);
  if (info && (ReadU32(info, 4) & kPl2SymbolMirrored)) {
    static constexpr pl3::Transform kMirror = {-pl3::kFixedOne, 0, 0, pl3::kFixedOne, 0, 0};
    pl3::ComposeTransform(&p.t, &kMirror);
    p.mirrored = true;
  }
  if (const std::uint8_t* origin = ChildPayloadOfAtLeast(symbol, Type_Origin, 8)) {
    p.t.tx += ReadI32(origin, 0);
    p.t.ty += ReadI32(origin, 4);
  }
  if (caller) pl3::ComposeTransform(&p.t, caller);
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  if (info && design && ReadU32(info, 0))
    p.definition = FindChildByReference(design, Type_Pl2SymbolDefinition, ReadU32(info, 0));
  return p;
}

}  // namespace

// Takes the transform as given, without looking for a placement or definition, and starts outside
// any pad.
void DrawPl2SymbolItems(const Tower* group, void* drawContext, std::uint8_t action, const pl3::Transform* transform) {
  if (CurrentWindowData* w = ActiveWindowData; w && group) DrawItems(*w, group, drawContext, transform, action, nullptr);
}

void GhostPl2SymbolItems(void* drawContext, const Tower* group, const pl3::Transform* transform) {
  if (CurrentWindowData* w = ActiveWindowData; w && group) GhostItems(*w, drawContext, group, transform, nullptr);
}

std::int32_t DrawPl2Symbol(const Tower* symbol, void* param, const pl3::Transform* transform, std::uint8_t action) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !symbol) return 0;
  const std::uint32_t savedView = w->ViewFlags;
  Pl2Placement p = PlacementOf(symbol, transform);
  // Toggled rather than set, so a mirrored symbol in a view of the other side is treated as seen
  // from the near side. It must come before the walk, because the pad sets are worked out from
  // this flag.
  if (p.mirrored) w->ViewFlags ^= kViewOtherSide;
  DrawItems(*w, symbol, param, &p.t, action, nullptr);
  // Drawn second under the same transform, so the definition's items land over the symbol's own.
  if (p.definition) DrawItems(*w, p.definition, param, &p.t, action, nullptr);
  ReleaseTower(&p.definition);
  w->ViewFlags = savedView;
  // Reports that the symbol was handled, even if no item was on an enabled layer; 0 means no
  // active window or no symbol.
  return 1;
}

void GhostPl2Symbol(void* selection, const Tower* symbol, const pl3::Transform* transform) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !symbol) return;
  const std::uint32_t savedView = w->ViewFlags;
  Pl2Placement p = PlacementOf(symbol, transform);
  // The same toggle as when drawing, so that the ghost tests the layers of the mirrored side; the
  // flags are put back at the end.
  if (p.mirrored) w->ViewFlags ^= kViewOtherSide;
  GhostItems(*w, selection, symbol, &p.t, nullptr);
  if (p.definition) GhostItems(*w, selection, p.definition, &p.t, nullptr);
  ReleaseTower(&p.definition);
  w->ViewFlags = savedView;
}
