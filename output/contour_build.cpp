// The contour of a board: its drill groups in drilling order and its copper
// groups per side, computed once when a contour view opens.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "app/consoles.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "drc/drc_bins.h"
#include "edit/window_data.h"
#include "geometry/box_margins.h"
#include "objects/layer_sets.h"
#include "objects/layer_table.h"
#include "objects/type_codes.h"
#include "output/contour_state.h"
#include "output/copper_groups.h"
#include "output/drill_order.h"
#include "platform/long_work.h"
#include "platform/session_end.h"

namespace {

constexpr int kDrillOrderPasses = 10;
constexpr int kTopCopper = 1;
constexpr int kBottomCopper = 32;

pl3::LengthValue Mm(double value) { return {value, pl3::Unit_Millimetre}; }

// The index lives for one build: freed however the build ends.
struct DRCBinsOfBuild {
  DRCBinsOfBuild(const DisplayList* list, const LayerTable* table) {
    ClearDRCBins();
    BuildDRCBins(list, table);
  }
  ~DRCBinsOfBuild() { FreeDRCBins(); }
  DRCBinsOfBuild(const DRCBinsOfBuild&) = delete;
  DRCBinsOfBuild& operator=(const DRCBinsOfBuild&) = delete;
};

void SetToolDefaults(ContourState* state) {
  state->isolationBit = kDefaultIsolationBit;
  state->safeZ = Mm(10.0);
  state->safeFeedRate = Mm(1000.0);
  state->drillDepth = Mm(5.0);
  state->drillTools.clear();
}

// One node per hole and via of the top copper layer (a via's own drill item
// is the via itself, so it is taken once), grouped by radius in the order
// each radius is first met, each group with its drill tool.
void CollectDrillGroups(ContourState* state) {
  for (DRCCell* cell = DRCBins.layers[kTopCopper]; cell; cell = cell->next) {
    for (DRCMember* member = cell->first; member; member = member->next) {
      const DisplayItem* item = member->item;
      if (item->kind != Type_Hole && item->kind != Type_Via) continue;
      if (item->flags & kItemViaDrill) continue;
      const pl3::HoleLayout& hole = ItemAs<HoleItem>(item)->record.hole;
      const auto radius = static_cast<std::uint32_t>(hole.size1);
      auto node = std::make_unique<DrillNode>(
          DrillNode{0, hole.centreX, hole.centreY, radius, DrillBox(hole.centreX, hole.centreY, radius), nullptr});
      std::size_t group = 0;
      while (group < state->drillGroups.size() && state->drillGroups[group]->radius != radius) ++group;
      if (group == state->drillGroups.size()) {
        MillingTool tool = {MillingTool_Drill, {}, 0.0, {}, Mm(100.0)};
        WorldToLengthValue(2.0 * radius, &tool.diameter);
        state->drillTools.push_back(tool);
        state->drillGroups.push_back(nullptr);
        state->drillGroupCount = static_cast<std::uint32_t>(state->drillGroups.size());
      } else {
        node->index = state->drillGroups[group]->index + 1;
      }
      node->next = state->drillGroups[group];
      state->drillGroups[group] = node.release();
    }
  }
}

std::size_t DrillNodeCount(const DrillNode* head) {
  std::size_t n = 0;
  for (; head; head = head->next) ++n;
  return n;
}

// A build the session's end stopped holds nothing: the view is dropped.
bool Dropped(ContourState* state) {
  FreeContourGroups(state);
  return false;
}

}  // namespace

void WorldToLengthValue(double worldUnits, pl3::LengthValue* out) {
  const double mm = worldUnits / pl3::kUnitsPerMm;
  const double inch = worldUnits / pl3::kUnitsPerInch;
  const auto decimals = [](double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    const char* point = std::strchr(text, '.');
    int count = 0;
    if (point)
      for (const char* p = point + 1; *p >= '0' && *p <= '9'; ++p) ++count;
    return count;
  };
  if (decimals(inch) < decimals(mm))
    *out = {inch, pl3::Unit_Inch};
  else
    *out = {mm, pl3::Unit_Millimetre};
}

bool BuildContour(ContourState* state) {
  FreeContourGroups(state);
  try {
    auto table = std::make_unique<LayerTable>();
    BuildDefaultLayerTable(*table, kEditorPcb);
    SetToolDefaults(state);
    pl3::Box box = pl3::kEmptyBox;
    pl3::Box listBox;
    GetDisplayListBox(state->source, &listBox);
    pl3::UnionBox(&box, &listBox);

    DRCBinsOfBuild bins(state->source, table.get());
    CollectDrillGroups(state);
    for (int pass = 0; pass < kDrillOrderPasses; ++pass)
      for (DrillNode*& head : state->drillGroups) {
        head = OrderDrillGroup(head);
        if (!pl3::LongWorkTicks(DrillNodeCount(head))) return Dropped(state);
      }
    state->topGroups = BuildCopperGroups(kTopCopper, &box);
    if (!pl3::SessionEndRequested()) state->bottomGroups = BuildCopperGroups(kBottomCopper, &box);
    if (pl3::SessionEndRequested()) return Dropped(state);
    state->boardBox = box;
    return true;
  } catch (const std::bad_alloc&) {
    FreeContourGroups(state);
    AddContourConsoleLine(kConsoleIconError, 0, 0, "Not enough memory to build the contour of this board");
    return false;
  }
}
