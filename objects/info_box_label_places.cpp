// The labels a container's info boxes show, by the cells of a coarse grid,
// for the markers of a check to find a place that covers none of them. The
// boxes are kept as values: a container that changed since they were taken
// costs at worst a label put lower than it needed, never a read of a record
// that is gone.
#include "objects/info_box_label_places.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "objects/info_boxes.h"
#include "objects/type_codes.h"
#include "platform/reset_hooks.h"
#include "store/tower.h"

namespace {

// A quarter inch: a label of a few words spans a handful of cells.
constexpr std::int64_t kCell = 9144000;
// How many labels a label may step past to find a clear place.
constexpr int kMostSteps = 8;

struct Places {
  const Entity* container = nullptr;  // compared only, never read
  bool fresh = false;
  std::unordered_map<std::uint64_t, std::vector<pl3::Box>> cells;
};
Places gPlaces;

[[maybe_unused]] const bool gLabelPlacesRegistered =
    pl3::RegisterGlobalReset([] { gPlaces = Places{}; });

std::int64_t CellOf(std::int32_t v) {
  const std::int64_t c = v;
  return c >= 0 ? c / kCell : (c - kCell + 1) / kCell;
}
std::uint64_t Key(std::int64_t cx, std::int64_t cy) {
  return (static_cast<std::uint64_t>(cx) << 32) ^ static_cast<std::uint32_t>(cy);
}

template <typename Visit>
bool ForCells(const pl3::Box& b, Visit visit) {
  for (std::int64_t cx = CellOf(b.xmin); cx <= CellOf(b.xmax); ++cx)
    for (std::int64_t cy = CellOf(b.ymin); cy <= CellOf(b.ymax); ++cy)
      if (visit(Key(cx, cy))) return true;
  return false;
}

void Keep(const pl3::Box& b) {
  ForCells(b, [&](std::uint64_t key) {
    gPlaces.cells[key].push_back(b);
    return false;
  });
}

bool Covers(const pl3::Box& a, const pl3::Box& b) {
  return a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
}

// A kept box the given one covers, or null.
const pl3::Box* Covered(const pl3::Box& b) {
  const pl3::Box* found = nullptr;
  ForCells(b, [&](std::uint64_t key) {
    const auto cell = gPlaces.cells.find(key);
    if (cell == gPlaces.cells.end()) return false;
    for (const pl3::Box& k : cell->second)
      if (Covers(b, k)) {
        found = &k;
        return true;
      }
    return false;
  });
  return found;
}

// The labels of the container's other info boxes, measured once.
void TakeLabelsOf(const Tower* container, const Tower* infoBox) {
  gPlaces = Places{};
  gPlaces.container = TowerEntity(container);
  gPlaces.fresh = true;
  const Entity* self = TowerEntity(infoBox);
  Tower* all = GetChildTower(container, Type_InfoBoxHier);
  while (all) {
    Entity* e = FindNextEntity(all);
    if (!e) break;
    if (e == self) continue;
    Tower* t = EntityToTower(container, e, -1);
    pl3::Box b{};
    if (t && GetInfoBoxLabelBox(InfoBoxLabel(t), &b)) Keep(b);
    ReleaseTower(&t);
  }
  ReleaseTower(&all);
}

pl3::Box Moved(const pl3::Box& b, std::int64_t dx, std::int64_t dy) {
  const auto at = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {at(b.xmin + dx), at(b.ymin + dy), at(b.xmax + dx), at(b.ymax + dy)};
}

// From the box moved by dy, how far along x it must go to cover no kept
// label: just past the one it covers, left or right, whichever is nearer,
// and on past the next ones that way. False when no clear place lies within
// a few labels.
bool SideStep(const pl3::Box& box, std::int64_t dy, std::int64_t* dx) {
  std::int64_t shift = 0;
  int way = 0;  // -1 left, 1 right: the way the first covered label sent it
  for (int k = 0; k <= kMostSteps; ++k) {
    const pl3::Box at = Moved(box, shift, dy);
    const pl3::Box* other = Covered(at);
    if (!other) {
      *dx = shift;
      return true;
    }
    const std::int64_t right = std::int64_t{other->xmax} - at.xmin, left = std::int64_t{other->xmin} - at.xmax;
    if (!way) way = -left < right ? -1 : 1;
    shift += way < 0 ? left : right;
  }
  return false;
}

}  // namespace

pl3::Point ClearLabelShift(const Tower* container, const Tower* infoBox, const pl3::Box& box, std::int32_t above) {
  if (!container || !gPlaces.fresh || gPlaces.container != TowerEntity(container)) TakeLabelsOf(container, infoBox);
  std::int64_t dx = 0, dy = 0;
  if (Covered(box)) {
    // Above the points, where their leaders run the other way; then beside
    // a label below or above.
    if (!Covered(Moved(box, 0, above))) {
      dy = above;
    } else if (!SideStep(box, 0, &dx)) {
      dx = 0;
      if (SideStep(box, above, &dx)) dy = above;
      else dx = 0;
    }
  }
  // Held within the range: a label at its end stays there.
  const pl3::Box taken = Moved(box, dx, dy);
  Keep(taken);
  return {static_cast<std::int32_t>(std::int64_t{taken.xmin} - box.xmin),
          static_cast<std::int32_t>(std::int64_t{taken.ymin} - box.ymin)};
}

void ForgetLabelPlaces() { gPlaces.fresh = false; }
