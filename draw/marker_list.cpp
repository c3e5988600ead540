#include "draw/marker_list.h"

#include <vector>

#include "draw/display_builders.h"
#include "draw/draw_seams.h"
#include "edit/window_data.h"
#include "geometry/types.h"
#include "objects/info_boxes.h"
#include "objects/pad_stacks.h"
#include "platform/reset_hooks.h"
#include "store/node_pool.h"
#include "store/tower.h"

namespace {

struct ListedMarker {
  Tower* marker;  // the list's own handle
  std::uint8_t flags;
};

std::vector<ListedMarker> g_markers;
int g_openSearches = 0;  // searches under way: one inside another shares the outer one's list

// The immediate drawing's own code, apart from the walk's passes.
constexpr std::uint8_t kMarkerDrawCode = 7;

void FreeMarkerList() {
  for (ListedMarker& m : g_markers) ReleaseTower(&m.marker);
  g_markers.clear();
}

[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset([] {
  FreeMarkerList();
  g_openSearches = 0;
});

bool DrawnMode(int mode) { return mode == 0 || mode == 24 || mode == 32 || mode == 33; }

// The net under the marker's first point; 0 for none, or a marker without points.
std::uint32_t NetAtMarker(const Tower* marker) {
  pl3::Point at{};
  return GetInfoBoxPoints(marker, &at, 1) ? GetNetAtPoint(at) : 0;
}

// A selected marker drawn while the board shows a net highlight is drawn as
// an item of the net at its point: the walk's highlight flag set and that
// net the walk's current one, as a highlighted item of the net would be.
void DrawSelectedMarker(const Tower* marker) {
  CurrentWindowData* w = ActiveWindowData;
  const std::uint32_t net = w && (w->StateFlags & kStateNetItemsHighlighted) ? NetAtMarker(marker) : 0;
  if (!net) {
    DrawMarkerEntity(marker, &pl3::kIdentityTransform, kMarkerDrawCode);
    return;
  }
  const std::uint32_t savedFlags = w->WalkFlags;
  const std::uint32_t savedNets[2] = {WalkNetIds[0], WalkNetIds[1]};
  w->WalkFlags |= kWalkHighlighting;
  WalkNetIds[0] = net;
  WalkNetIds[1] = 0;
  DrawMarkerEntity(marker, &pl3::kIdentityTransform, kMarkerDrawCode);
  w->WalkFlags = savedFlags;
  WalkNetIds[0] = savedNets[0];
  WalkNetIds[1] = savedNets[1];
}

void DrawListed(int mode, bool selected) {
  if (!DrawnMode(mode)) return;
  for (const ListedMarker& m : g_markers) {
    if (((m.flags & kListedMarkerSelected) != 0) != selected) continue;
    if (selected)
      DrawSelectedMarker(m.marker);
    else
      DrawMarkerEntity(m.marker, &pl3::kIdentityTransform, kMarkerDrawCode);
  }
}

}  // namespace

bool PutMarkerAside(const Tower* marker, std::uint8_t action, bool standardTransform) {
  const Entity* e = TowerEntity(marker);
  if (g_openSearches == 0 || !e || !standardTransform || !DrawnMode(action)) return false;
  Tower* kept = DuplicateTowerToLevel(marker, marker->lastLevel);
  if (!kept) return false;
  g_markers.push_back({kept, static_cast<std::uint8_t>((e->flags & kEntitySelected) ? kListedMarkerSelected : 0)});
  return true;
}

void DrawMarkerList(int mode) { DrawListed(mode, false); }
void DrawSelectedMarkerList(int mode) { DrawListed(mode, true); }

std::size_t ListedMarkerCount() { return g_markers.size(); }

void OpenMarkerList() { ++g_openSearches; }

void DrawAndEmptyMarkerList(int drawMode) {
  if (g_openSearches == 0 || --g_openSearches > 0) return;
  DrawMarkerList(drawMode);
  DrawSelectedMarkerList(drawMode);
  FreeMarkerList();
}
