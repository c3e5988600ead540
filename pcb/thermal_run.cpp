// The run of Auto Thermal Break after its dialog: the check, the planes of
// each chosen net as pixels, and the prongs of each node group of the net.
#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>

#include "app/core_utilities.h"
#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "draw/display_paint.h"
#include "drc/clearance_check.h"
#include "drc/drc_bins.h"
#include "drc/net_connectivity.h"
#include "drc/net_names.h"
#include "drc/primitive_gap.h"
#include "edit/window_data.h"
#include "objects/design_walks.h"
#include "objects/display_list_seams.h"
#include "objects/entity_record.h"
#include "objects/info_boxes.h"
#include "objects/item_sides.h"
#include "objects/plane_clearances.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "objects/view_seams.h"
#include "pcb/layer_counts.h"
#include "pcb/ratsnest.h"
#include "pcb/thermal_breaks.h"
#include "pcb/thermal_clearance.h"
#include "platform/long_work.h"
#include "platform/session_end.h"
#include "platform/responder.h"
#include "platform/user.h"
#include "store/tower.h"

namespace {

constexpr std::uint8_t kStateThermalBreak = 0x4;  // a track record stored as a Thermal Break
constexpr std::uint32_t kMarkerKind = 1;

struct ThermalRun {
  CurrentWindowData* w = nullptr;
  const Tower* design = nullptr;
  DisplayList* list = nullptr;
  ProngRules rules;
  std::int32_t clearance[33] = {};
  std::vector<std::uint8_t> innerLayers;
  ThermalRaster raster;
  std::uint32_t widthIndex = 0;
  std::int32_t halfWidth = 0;
  std::uint32_t threshold = 1;
  std::vector<ThermalNetGroups> groups;
  bool placed = false;  // prongs stored since the copper index was built
};

// The line size of the index, the first one for an index past the list
// (none: 0); the index actually used goes back in *index.
std::int32_t LineHalfWidth(const CurrentWindowData& w, std::uint32_t* index) {
  const SizeList* lines = w.sizeTable ? &(*w.sizeTable)[SizeKind_Lines] : nullptr;
  if (!lines || lines->count() == 0) {
    *index = 0;
    return 0;
  }
  if (*index >= lines->count()) *index = 0;
  return lines->entries[*index].value1;
}

bool CountsForGroups(std::uint16_t kind) {
  switch (kind) {
    case Type_Track: case Type_Arc: case Type_Circle: case Type_Polygon: case Type_Rectangle: case Type_Via:
      return true;
    default:
      return false;
  }
}

// The items of the general and then the holes list that may take part in a
// node group of the net (pads' copper and vias of the net), each under the
// group its node lies in, in list order.
std::vector<std::vector<const DisplayItem*>> ItemsByGroup(const ThermalRun& run, std::uint32_t net) {
  const std::vector<std::uint32_t>& root = run.groups[net].root;
  std::vector<std::vector<const DisplayItem*>> byGroup(root.size());
  for (DisplayListIndex index : {DisplayList_General, DisplayList_Holes}) {
    for (const DisplayNode* n = run.list->lists[index]; n; n = n->next) {
      const DisplayItem* item = n->item;
      if (!item || !item->entity || !CountsForGroups(item->kind)) continue;
      std::uint32_t itemNet = 0, node = 0;
      GetItemNetNode(item, &itemNet, &node);
      if (itemNet == net && node > 0 && node < root.size()) byGroup[root[node]].push_back(item);
    }
  }
  return byGroup;
}

std::uint64_t Bit(int layer) { return std::uint64_t{1} << layer; }

// How an item reaches the planes of its net (whose layers are the bits of
// `planeLayers`): 1 not a pad (no thermals), 3 a pad on a layer that holds a
// plane of the net, 4 a pad on none.
int PlaneAccessCode(const ThermalRun& run, const DisplayItem* item, std::uint64_t planeLayers) {
  if (!IsPadItem(item)) return 1;
  if (item->flags & kItemAllInnerLayers) {
    for (std::uint8_t layer : run.innerLayers)
      if (planeLayers & Bit(layer)) return 3;
    return 4;
  }
  return item->layer >= 1 && item->layer <= 32 && (planeLayers & Bit(item->layer)) ? 3 : 4;
}

// A pad of a node group, by its first item, and its best access code over
// all its items.
struct GroupPad {
  const DisplayItem* item = nullptr;
  int code = 4;
};

// The pads among the group's items, each once, in list order.
std::vector<GroupPad> PadsOfGroup(const ThermalRun& run, const std::vector<const DisplayItem*>& items,
                                  std::uint64_t planeLayers) {
  std::vector<GroupPad> pads;
  for (const DisplayItem* item : items) {
    const int code = PlaneAccessCode(run, item, planeLayers);
    if (code != 3 && code != 4) continue;
    auto same = std::find_if(pads.begin(), pads.end(),
                             [&](const GroupPad& p) { return TowerEntity(p.item->entity) == TowerEntity(item->entity); });
    if (same == pads.end()) {
      pads.push_back({item, code});
    } else if (code == 3) {
      same->code = 3;
    }
  }
  return pads;
}

ThermalObject& ObjectOf(std::vector<ThermalObject>& objects, const DisplayItem* item) {
  for (ThermalObject& o : objects)
    if (o.entity && TowerEntity(o.entity) == TowerEntity(item->entity)) return o;
  if (objects.size() == objects.capacity()) objects.reserve(objects.size() + 50);
  objects.emplace_back();
  objects.back().entity = item->entity;
  objects.back().item = item;
  return objects.back();
}

void AddLayerEntry(ThermalObject& object, int layer, const DisplayItem* item) {
  if (layer < 1 || layer > 32) return;
  ThermalLayerEntry& entry = object.layers[layer];
  entry.layer = static_cast<std::uint8_t>(layer);
  std::int32_t x = 0, y = 0;
  std::uint32_t radius = 0;
  if (item->kind == Type_Circle) {
    const pl3::CircleLayout& c = ItemAs<CircleItem>(item)->record;
    x = c.centreX;
    y = c.centreY;
    radius = static_cast<std::uint32_t>(c.size);
  } else if (item->kind == Type_Via) {
    GetItemRound(item, &x, &y, &radius);
  } else {
    ++entry.otherCount;
    return;
  }
  if (entry.roundCount < 255) ++entry.roundCount;
  entry.x = x;
  entry.y = y;
  entry.radius = static_cast<std::int32_t>(std::min<std::uint32_t>(radius, 0x7FFFFFFF));
}

// The layers a via stands on among top, the inner layers and bottom.
void AddViaEntries(const ThermalRun& run, ThermalObject& object, const DisplayItem* item) {
  std::uint8_t low = 1, high = 32;
  GetHoleLayerSpan(ItemAs<HoleItem>(item)->record.hole, &low, &high);
  const auto add = [&](std::uint8_t layer) {
    if (layer >= low && layer <= high) AddLayerEntry(object, layer, item);
  };
  add(1);
  for (std::uint8_t layer : run.innerLayers) add(layer);
  add(32);
}

void MarkNoAccess(const ThermalRun& run, const pl3::Box& box) {
  if (Tower* marker = CreateInfoBox(run.design, "No Access To Plane", kMarkerKind)) {
    AddInfoBoxBoxCentre(marker, &box);
    PlaceCheckMarkerLabel(marker);
    ReleaseTower(&marker);
  }
}

// A prong as a display item the gap measures take: a thermal break track.
LineItem ProngItem(const Prong& prong) {
  LineItem item{};
  item.head.kind = Type_ThermalBreak;
  item.head.layer = prong.layer;
  item.head.box = prong.box;
  item.head.checkClass = 1;
  item.record = MakeTrackRecord(prong.layer, prong.from, prong.to, prong.halfWidth);
  return item;
}

// How the directions tried about one candidate fared: landing on plane
// copper, and landing and keeping every clearance.
struct ProngTally {
  int tried = 0;
  int landed = 0;
  int allowed = 0;
};

// Chooses the prongs of one candidate layer (their number goes into the
// entry) and counts the directions tried.
ProngTally PlaceThermalProngs(const ThermalRun& run, ThermalLayerEntry& entry, std::uint32_t net) {
  bool allowed[kProngAngles] = {};
  ProngTally tally;
  for (int k = 0; k < kProngAngles; k += run.rules.acceptable) {
    const Prong prong = MakeProng(entry, run.clearance[entry.layer], run.halfWidth, k);
    ++tally.tried;
    if (CountPlanePixels(run.raster, prong.layer, prong.box) < run.threshold) continue;
    ++tally.landed;
    const LineItem item = ProngItem(prong);
    allowed[k] = KeepsClearanceInBins(&item.head, net) != 0;
    tally.allowed += allowed[k];
  }
  entry.prongCount = static_cast<std::uint8_t>(ChooseProngAngles(allowed, run.rules, entry.angles));
  return tally;
}

void StoreProng(ThermalRun& run, const Prong& prong, std::uint32_t net, std::uint32_t group) {
  std::unique_ptr<EntityRecord> record = NewEntityRecord();
  InitialiseEntityRecord(record.get(), Type_Track, &run.w->BaseTransform, prong.layer);
  record->header.state = kStateThermalBreak;
  pl3::TrackLayout track = MakeTrackRecord(prong.layer, prong.from, prong.to, prong.halfWidth);
  track.head.netIds[0] = net;
  track.head.netIds[1] = group;
  track.head.sizeFlags |= kSizeByIndex;
  track.head.sizeIndex = run.widthIndex;
  std::memcpy(record->payload, &track, sizeof track);
  Tower* stored = StoreGraphicRecord(run.design, record.get(), 0);
  if (!stored) return;
  TowerEntity(stored)->flags |= kEntityAutoThermal;
  PutEntityOnDisplayList(run.list, stored);
  ReleaseTower(&stored);
  run.placed = true;
}

// Why an object (a pad) of a group that got no prongs anywhere got none: from
// its candidates and the best tally of their directions.
ThermalSkipNote FailedObjectNote(const ThermalRun& run, const ThermalObject& object, const ProngTally& best) {
  ThermalSkipNote note;
  note.needed = run.rules.minimumProngs;
  note.fit = best.allowed;
  note.tried = best.tried;
  if (object.candidates.empty()) {
    note.why = ThermalSkip::NotRound;
  } else if (best.landed == 0) {
    note.why = ThermalSkip::NotReached;
  } else {
    note.why = ThermalSkip::TooFewProngs;
  }
  return note;
}

const ThermalObject* FindObject(const std::vector<ThermalObject>& objects, const DisplayItem* item) {
  for (const ThermalObject& o : objects)
    if (TowerEntity(o.entity) == TowerEntity(item->entity)) return &o;
  return nullptr;
}

// The log's lines for the pads of a group left without prongs: with `best`,
// each pad on a plane layer that is not it is joined to it by copper;
// without, every pad is named with the reason it got none.
void LogGroupPads(const ThermalRun& run, std::uint32_t net, const std::vector<const DisplayItem*>& items,
                  const std::vector<ThermalObject>& objects, const std::vector<ProngTally>& tallies,
                  const ThermalObject* best) {
  for (const GroupPad& pad : PadsOfGroup(run, items, run.raster.netLayers)) {
    const ThermalObject* object = pad.code == 3 ? FindObject(objects, pad.item) : nullptr;
    ThermalSkipNote note;
    if (best) {
      if (pad.code != 3 || object == best) continue;
      note.why = best->item->kind == Type_Via ? ThermalSkip::JoinedToVia : ThermalSkip::JoinedToPad;
      note.other = best->item;
    } else if (!object) {
      note.why = ThermalSkip::NoPlaneLayer;
    } else {
      note = FailedObjectNote(run, *object, tallies[static_cast<std::size_t>(object - objects.data())]);
    }
    LogPadWithoutThermal(pad.item, net, note);
  }
}

// The thermal breaks of one node group of the net, whose items (in list
// order) are given; the pads left without them are named in the log.
void PlaceThermalsForGroup(ThermalRun& run, std::uint32_t net, std::uint32_t group,
                           const std::vector<const DisplayItem*>& items) {
  std::vector<ThermalObject> objects;
  objects.reserve(50);
  const pl3::Box* lastSeen = nullptr;
  for (const DisplayItem* item : items) {
    if (item->kind == Type_Via) {
      AddViaEntries(run, ObjectOf(objects, item), item);
      continue;
    }
    const int code = PlaneAccessCode(run, item, run.raster.netLayers);
    if (code != 3 && code != 4) continue;
    lastSeen = &item->box;
    if (code != 3) continue;
    ThermalObject& object = ObjectOf(objects, item);
    if (item->flags & kItemAllInnerLayers) {
      for (std::uint8_t layer : run.innerLayers) AddLayerEntry(object, layer, item);
    } else {
      AddLayerEntry(object, item->layer, item);
    }
  }
  if (objects.empty()) {
    if (lastSeen) MarkNoAccess(run, *lastSeen);
    LogGroupPads(run, net, items, objects, {}, nullptr);
    return;
  }
  ThermalObject* best = nullptr;
  int bestCount = 0;
  std::vector<ProngTally> tallies(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    ThermalObject& object = objects[i];
    int count = 0;
    for (int layer = 1; layer <= 32; ++layer) {
      const ThermalLayerEntry& e = object.layers[layer];
      if (e.roundCount != 1 || e.otherCount != 0 || !(run.raster.netLayers & Bit(layer))) continue;
      object.candidates.push_back(static_cast<std::uint8_t>(layer));
      const ProngTally tally = PlaceThermalProngs(run, object.layers[layer], net);
      count += object.layers[layer].prongCount;
      ProngTally& kept = tallies[i];
      if (std::tie(tally.allowed, tally.landed, tally.tried) > std::tie(kept.allowed, kept.landed, kept.tried)) kept = tally;
    }
    if (count > bestCount) {
      bestCount = count;
      best = &object;
    }
  }
  LogGroupPads(run, net, items, objects, tallies, best);
  if (!best) {
    MarkNoAccess(run, objects.front().item->box);
    return;
  }
  for (std::uint8_t layer : best->candidates) {
    const ThermalLayerEntry& entry = best->layers[layer];
    for (int i = 0; i < entry.prongCount; ++i)
      StoreProng(run, MakeProng(entry, run.clearance[layer], run.halfWidth, entry.angles[i]), net, group);
  }
}

// The index again with the prongs stored so far, which are given the net
// and class the rules read.
void RebuildIndex(const ThermalRun& run) {
  FreeDRCBins();
  ClearDRCBins();
  BuildDRCBins(run.list, &run.w->layerTable);
  PrepareDRCItems();
}

// A group that reaches the plane through a thermal break already: each of
// its pads on a plane layer is named in the log, as it gets none now.
void LogJoinedGroup(const ThermalRun& run, std::uint32_t net, const std::vector<const DisplayItem*>& items) {
  ThermalSkipNote note;
  note.why = ThermalSkip::JoinedBefore;
  for (const GroupPad& pad : PadsOfGroup(run, items, PlaneLayersOfNet(run.list, net)))
    if (pad.code == 3) LogPadWithoutThermal(pad.item, net, note);
}

// Every chosen net: its planes drawn once, then each of its node groups not
// yet done (nor reached through a thermal break already, whose pads are only
// named in the log). Each group is long work; false when the session ended
// part-way: the run stops after the group it was at, whose breaks are whole
// (a later run leaves the groups that have them).
bool PlaceChosenNets(ThermalRun& run, const ThermalDialogBlock& block, HWND progress) {
  for (std::uint32_t net = 1; net <= block.netCount && net < block.nets.size(); ++net) {
    if (pl3::SessionEndRequested()) return false;
    if (!block.nets[net].selected || net >= run.groups.size()) continue;
    ThermalNetGroups& groups = run.groups[net];
    const char* name = GetNetNameFromId(net);
    ShowThermalProgress(progress, name ? name : "", 0, 0);
    if (run.placed) {
      RebuildIndex(run);
      run.placed = false;
    }
    bool drawn = false;
    std::vector<std::vector<const DisplayItem*>> items;
    const auto count = static_cast<std::uint32_t>(groups.root.empty() ? 0 : groups.root.size() - 1);
    for (std::uint32_t node = 1; node <= count; ++node) {
      ShowThermalProgress(progress, nullptr, node, count);
      const std::uint32_t group = groups.root[node];
      if (group == 0 || group > count || (groups.flags[group] & 2)) continue;
      if (items.empty()) items = ItemsByGroup(run, net);
      if (groups.flags[group] & 1) {
        LogJoinedGroup(run, net, items[group]);
      } else {
        if (!drawn) {
          RasterisePlanesOfNet(run.raster, run.list, net);
          drawn = true;
        }
        PlaceThermalsForGroup(run, net, group, items[group]);
      }
      groups.flags[group] |= 2;
      if (!pl3::LongWorkTick() || pl3::SessionEndRequested()) return false;
    }
  }
  return true;
}

// Disables the frame for the length of a run, so that nothing but paints and
// the progress reach the program while its messages are pumped.
class FrameHeld {
 public:
  FrameHeld() : frame_(FrameWindow), enabled_(frame_ && IsWindowEnabled(frame_)) {
    if (enabled_) EnableWindow(frame_, FALSE);
  }
  ~FrameHeld() {
    if (enabled_) EnableWindow(frame_, TRUE);
  }
  FrameHeld(const FrameHeld&) = delete;
  FrameHeld& operator=(const FrameHeld&) = delete;

 private:
  HWND frame_;
  bool enabled_;
};

bool PrepareRun(ThermalRun& run, const ThermalDialogBlock& block) {
  run.w = ActiveWindowData;
  if (!run.w || run.w->editorKind != kEditorPcb || !run.w->design || !run.w->Display || !block.settings) return false;
  run.design = run.w->design;
  run.list = static_cast<DisplayList*>(run.w->Display);
  const ThermalSettings settings = CheckedThermalSettings(*block.settings);
  run.rules = {static_cast<int>(settings.acceptableStep), static_cast<int>(settings.preferredStep),
               static_cast<int>(settings.minimumAngle), static_cast<int>(settings.minimumProngs)};
  run.widthIndex = settings.widthIndex;
  const std::uint32_t copper = CountCopperLayers();
  for (std::uint32_t layer = 2; layer + 1 <= copper && layer <= 31; ++layer)
    run.innerLayers.push_back(static_cast<std::uint8_t>(layer));
  for (int layer = 1; layer <= 32; ++layer)
    run.clearance[layer] = GetPlaneClearance(run.design, static_cast<std::uint8_t>(layer));
  pl3::Box extent{};
  GetDisplayListBox(run.list, &extent);
  if (!PrepareThermalRaster(run.raster, extent, ThermalRasterResolution(run.design))) return false;
  run.groups.resize(block.netCount + 1);
  return true;
}

}  // namespace

int RunAutoThermalBreak(HWND window, const ThermalDialogBlock& block) {
  ThermalRun run;
  if (!PrepareRun(run, block)) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  int finished = 0;
  bool stopped = false;
  {
    const FrameHeld held;
    HWND progress = OpenThermalProgress(FrameWindow);
    if (CheckBoardForThermals(run.design, &run.groups)) {
      const ThermalRulesHeld rules(run.design);
      run.halfWidth = LineHalfWidth(*run.w, &run.widthIndex);
      run.threshold = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(run.halfWidth) / run.raster.resolution);
      stopped = !PlaceChosenNets(run, block, progress);
      finished = 1;
    }
    CloseThermalProgress(progress);
  }
  run.raster = ThermalRaster{};
  FreeDRCBins();
  RebuildNetMembers();
  RecordDesignChange();
  // The session is ending: what was placed is kept for the backup, which the
  // program's loop writes; nothing is drawn or asked.
  if (stopped) return 0;
  if (!finished) {
    RedrawView(window);
    ShowMessage(window, "Cannot auto place thermal breaks, design rule violations are present", "Pelmora3");
    return 0;
  }
  RedrawView(window);
  return 1;
}
