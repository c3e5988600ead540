#include "draw/display_list.h"

#include <cstdio>
#include <cstdlib>

#include "draw/display_builders.h"
#include "draw/display_list_seams.h"
#include "draw/display_paint.h"
#include "draw/draw_flags.h"
#include "draw/layer_drawing.h"
#include "edit/window_data.h"
#include "geometry/raster_state.h"
#include "objects/dimensioners.h"
#include "objects/plane_clearances.h"
#include "objects/type_codes.h"
#include "platform/long_work.h"
#include "platform/responder.h"
#include "store/tower.h"

namespace {

bool PathHas(const Tower* t, std::uint16_t code) { return HasRecordType(t, code) != 0; }

}  // namespace

// ---- The dispatcher ---------------------------------------------------------------------------

namespace {

// The Tower the items of the current entity copy: the entity itself, or for
// what is drawn from a definition (whose path does not lead through the
// placed symbol) the placed pad or symbol the walk is in.
const Tower* ItemEntityTower(const Tower* current, std::uint16_t code) {
  if (DisplayPl2Symbol) return DisplayPl2Symbol;
  if (code == Type_SymbolInstance || PathHas(current, Type_SymbolInstance)) return current;
  const bool fromDefinition = PathHas(current, Type_SymbolDefinition) || PathHas(current, Type_ShapeDefinition) ||
                              PathHas(current, Type_PadStackDefinition);
  if (!fromDefinition) return current;
  if (DisplayPadInstance) return DisplayPadInstance;
  if (ActiveWindowData && ActiveWindowData->WalkParent) return ActiveWindowData->WalkParent;
  return current;
}

std::uint8_t RecordLayer(const void* record, std::uint32_t size) {
  return size >= 1 ? *static_cast<const std::uint8_t*>(record) : 0;
}

}  // namespace

namespace {

// The build of one entity as the dispatcher sets it up: the layer drawn on,
// the fill value of the record's layer, the plane clearance, and the entity
// and owner Towers the items copy.
DisplayBuild MakeDisplayBuild(std::uint8_t ownLayer, std::uint16_t code, const pl3::Transform* placement,
                              std::uint8_t action) {
  CurrentWindowData* w = ActiveWindowData;
  const std::uint8_t layer = EffectiveDrawLayer(*w, ownLayer);
  RasterFirstLayer = RasterLastLayer = layer;
  SetCurrentLayerColour(ownLayer);
  const Tower* current = CurrentDisplayEntity;
  const Tower* entity = ItemEntityTower(current, code);
  const Tower* owner = nullptr;
  if (IsInsideSymbol(entity) && code != Type_SymbolInstance &&
      (PathHas(current, Type_DesignatorData) || PathHas(current, 309))) {
    owner = current;
  }
  std::uint32_t pathFlags = GetDisplayItemFlags(current) | GetDisplayItemFlags(entity);
  // A pad stack's inner-layer shape, walked in one pass for all the inner
  // layers (objects/pad_stacks.cpp), is copper on every inner layer of the
  // board: the check, the thermals and the paint take it there, not on the
  // layer byte its shape was drawn on, nor on that layer's mirror under a
  // bottom part. It is coloured as the inner layers are.
  if (w->WalkFlags & kWalkInnerLayersOnePass) {
    pathFlags |= kItemAllInnerLayers;
    if (!(w->StateFlags & kStateSingleColour)) pl3::g_raster.fillValue = GetInnerLayersColour();
  }
  return DisplayBuild{CurrentDisplayList, entity, owner, pathFlags, layer,
                      GetPlaneClearance(w->design, layer), action, placement};
}

// Set while a preview is listed: the list is the preview's own, so any
// document window may build it.
bool g_previewBuild = false;
// DisplayBuildStopsAtSessionEnd: whether the build may stop, and whether it did.
bool g_buildStopsAtSessionEnd = false;
bool g_buildStopped = false;

bool CanBuild() {
  const CurrentWindowData* w = ActiveWindowData;
  return w && (w->editorKind == kEditorPcb || g_previewBuild) && CurrentDisplayList;
}

}  // namespace

void RunDisplayBuild(const Tower* entity, std::uint8_t layer, const pl3::Transform* transform, std::uint8_t action,
                     void (*body)(void* context), void* context) {
  if (!CanBuild() || !entity) return;
  const Tower* saved = CurrentDisplayEntity;
  CurrentDisplayEntity = entity;
  const DisplayBuild build =
      MakeDisplayBuild(layer, LastLevel(entity).typeCode, transform ? transform : &pl3::kIdentityTransform, action);
  {
    const DisplayBuildScope scope(&build);
    body(context);
  }
  CurrentDisplayEntity = saved;
}

DisplayBuildStopsAtSessionEnd::DisplayBuildStopsAtSessionEnd(bool stops) : saved_(g_buildStopsAtSessionEnd) {
  g_buildStopsAtSessionEnd = stops;
  g_buildStopped = false;
}

DisplayBuildStopsAtSessionEnd::~DisplayBuildStopsAtSessionEnd() {
  g_buildStopsAtSessionEnd = saved_;
  g_buildStopped = false;
}

void AddEntityToDisplayList(const void* record, std::uint32_t size, std::uint16_t code,
                            const pl3::Transform* transform, std::uint8_t action) {
  if (!CanBuild() || (g_buildStopsAtSessionEnd && g_buildStopped)) return;
  if (!pl3::LongWorkTick() && g_buildStopsAtSessionEnd) {
    g_buildStopped = true;
    return;
  }
  const pl3::Transform* placement = transform ? transform : &pl3::kIdentityTransform;
  const Tower* current = CurrentDisplayEntity;
  const DisplayBuild build = MakeDisplayBuild(RecordLayer(record, size), code, placement, action);
  const DisplayBuildScope scope(&build);

  switch (code) {
    case 1: case 10: case 35: case 37: case 39: case 46: case 47:
      if (size >= sizeof(pl3::TrackLayout)) AddLineFamilyToDisplayList(build, record, code);
      return;
    case 2: case 38:
      if (size >= sizeof(pl3::ArcLayout)) AddArcToDisplayList(build, record, code);
      return;
    case 3:
      if (size >= sizeof(pl3::CircleLayout)) AddCircleToDisplayList(build, record);
      return;
    case 4: case 8: case 9: case 41: case 42: case 43: case 44: case 45: case 49:
      AddPolygonToDisplayList(build, record, size, code);
      return;
    case 5:
      AddTextToDisplayList(build, record, size);
      return;
    case 6:
      if (size >= sizeof(pl3::RectangleLayout)) AddRectangleToDisplayList(build, record);
      return;
    case 7:
      if (size >= sizeof(pl3::HoleLayout)) AddHoleOrViaToDisplayList(build, record, size);
      return;
    case 19:
      AddSpiralToDisplayList(build, record);
      return;
    case 21: case 22:
      if (size >= sizeof(DimensionerPayload)) {
        const auto* d = static_cast<const DimensionerPayload*>(record);
        if (code == 21) {
          DrawAngleDimensioner(d, nullptr, 37, current);
        } else {
          DrawDimensioner(d, nullptr, 37, current);
        }
      }
      return;
    case 34:
      AddDatumToDisplayList(build, record, size);
      return;
    case 36:
      if (size >= 64) AddPreRouteToDisplayList(build, record);
      return;
    case Type_SymbolInstance:
      AddSymbolInstanceToDisplayList(build);
      return;
    case Type_Pl2Symbol:
      DrawPl2Symbol(current, nullptr, placement, 37);
      return;
    case Type_InfoBoxHier:
      AddMarkerToDisplayList(build);
      return;
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "Unknown DL(%d), please notify Corvane.", static_cast<int>(code));
      MessageBox(nullptr, text, "PL3", MB_OK);
      return;
    }
  }
}

DisplayList* ListDefinitionPreview(const Tower* definition, bool (*listed)(std::uint16_t code)) {
  CurrentWindowData* w = ActiveWindowData;
  if (!w || !definition || !TowerEntity(definition) || !listed) return nullptr;
  DisplayList* list = NewDisplayList();
  if (!list) return nullptr;
  // A definition's own coordinates lie about its origin, below zero too; the
  // list's boxes are unsigned, so the graphics are listed about the middle of
  // the world, turned as the current placement turns them.
  const pl3::Transform placement = w->BaseTransform;
  w->BaseTransform.tx = kPreviewWorldCentre;
  w->BaseTransform.ty = kPreviewWorldCentre;
  const bool savedPreview = g_previewBuild;
  g_previewBuild = true;
  DisplayList* const savedList = CurrentDisplayList;
  const Tower* const savedEntity = CurrentDisplayEntity;
  CurrentDisplayList = list;
  Tower* items = GetAllChildrenTower(definition);
  while (items) {
    const Entity* e = FindNextEntity(items);
    if (!e) break;
    if (!listed(e->typeCode)) continue;
    CurrentDisplayEntity = items;
    AddEntityToDisplayList(EntityPayload(e), e->payloadSize, e->typeCode, &w->BaseTransform, kDisplayListAction);
  }
  ReleaseTower(&items);
  CurrentDisplayList = savedList;
  CurrentDisplayEntity = savedEntity;
  g_previewBuild = savedPreview;
  w->BaseTransform = placement;
  return list;
}
