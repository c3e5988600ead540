#include "draw/marker_list.h"

#include <vector>

#include "draw/display_builders.h"
#include "geometry/types.h"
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

void DrawListed(int mode, bool selected) {
  if (!DrawnMode(mode)) return;
  for (const ListedMarker& m : g_markers)
    if (((m.flags & kListedMarkerSelected) != 0) == selected)
      DrawMarkerEntity(m.marker, &pl3::kIdentityTransform, kMarkerDrawCode);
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
