// A small board from bytes, checked as the design rule check run checks it.
// The input: three nets, each a node-count byte (0 to 7 Sub Net Hier
// children); then records, each a selector byte and five more: bits 0-1 of
// the selector pick a track, a pad (a round land flagged as part of a placed
// pad), a via or a netlist record; the bytes give layer, position on a
// coarse grid, size, net and node. A netlist record puts its bytes, as a Sub
// Net list or a connection record, under one of the nets, so lists may be
// short, overlong or looped and nodes may lie beyond a net's count. The
// connectivity reset, the copper index, the connection check and the
// clearance check must never read past a record, and every net must end with
// a sound list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "draw/display_builders.h"
#include "draw/display_list.h"
#include "draw/walk_actions.h"
#include "drc/clearance_check.h"
#include "drc/connection_check.h"
#include "drc/design_rule_check.h"
#include "drc/drc_bins.h"
#include "drc/drc_rules.h"
#include "drc/net_connectivity.h"
#include "edit/window_data.h"
#include "geometry/graphic_layouts.h"
#include "objects/display_list_seams.h"
#include "objects/graphic_records.h"
#include "objects/pad_stacks.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

constexpr std::int32_t kStep = 100'000;  // about 2.7 thou: items meet, touch and come close
constexpr int kNets = 3;

void Release(Tower* t) { ReleaseTower(&t); }

void PutTrack(const Tower* design, DisplayList* list, const std::uint8_t* b) {
  pl3::TrackLayout t = MakeTrackRecord(b[0] % 3 == 2 ? 32 : 1 + b[0] % 3, {(b[1] & 15) * kStep, (b[1] >> 4) * kStep},
                                       {(b[2] & 15) * kStep, (b[2] >> 4) * kStep}, (b[3] & 7) * 20'000);
  t.head.netIds[0] = b[4] % (kNets + 2);
  t.head.netIds[1] = b[4] >> 4;
  Tower* e = InsertEntity(design, sizeof t, Type_Track, &t);
  PutEntityOnDisplayList(list, e);
  Release(e);
}

void PutRound(const Tower* design, DisplayList* list, const std::uint8_t* b, bool pad) {
  const std::uint32_t net = b[4] % (kNets + 2), node = b[4] >> 4;
  Tower* e = nullptr;
  if (pad) {
    pl3::CircleLayout c{};
    c.head.layer = b[0] & 1 ? 32 : 1;
    c.head.transform = pl3::kIdentityTransform;
    c.head.netIds[0] = net;
    c.head.netIds[1] = node;
    c.size = 10'000 + (b[3] & 15) * 20'000;
    c.centreX = (b[1] & 15) * kStep;
    c.centreY = (b[1] >> 4) * kStep;
    e = InsertEntity(design, sizeof c, Type_Circle, &c);
  } else {
    HolePayload h{};
    h.hole.head.layer = 1;
    h.hole.head.spare = static_cast<std::uint8_t>(b[0] & 1 ? 32 : 2);
    h.hole.head.transform = pl3::kIdentityTransform;
    h.hole.head.netIds[0] = net;
    h.hole.head.netIds[1] = node;
    h.hole.flags = kHolePlated | kHoleVia;
    h.hole.size1 = 10'000 + (b[3] & 7) * 10'000;
    h.hole.size2 = h.hole.size1 + 20'000;
    h.hole.centreX = (b[1] & 15) * kStep;
    h.hole.centreY = (b[1] >> 4) * kStep;
    e = InsertEntity(design, sizeof h, Type_Hole, &h);
  }
  PutEntityOnDisplayList(list, e);
  if (pad) {
    // The newest item is the pad's land.
    for (DisplayNode* n = list->lists[DisplayList_General]; n; n = n->next)
      if (n->item && TowerEntity(n->item->entity) == TowerEntity(e)) n->item->flags |= kItemPinPart;
  }
  Release(e);
}

void SetLayers(CurrentWindowData& block) {
  for (auto& r : block.layerTable.layers) r.oppositeLayer = kNoOppositeLayer;
  for (int layer : {1, 2, 32}) {
    LayerRecord& r = block.layerTable.layers[layer];
    r.flags = kLayerPresent | kLayerVisible;
    r.kind = LayerKind_Copper;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!RootGroup()) InitTowerStore();
  static const bool registered = [] {
    RegisterSymbolWalkHandlers();
    RegisterDrawWalkHandlers();
    return true;
  }();
  (void)registered;
  Tower* design = NewTower(0);
  LastLevel(design).typeCode = Type_PCB;
  InsertAtLastLevel(design, 0);
  CreateDefaultDRCRules(design);
  CurrentWindowData block{kEditorPcb};
  SetLayers(block);
  block.design = design;
  ActiveWindowData = &block;
  auto* list = NewDisplayList();
  block.Display = list;

  Tower* group = InsertEmptyEntity(design, Type_NetHierGroup);
  Tower* nets[kNets] = {};
  std::size_t at = 0;
  for (std::uint32_t k = 0; k < kNets; ++k) {
    nets[k] = InsertEmptyEntity(group, Type_Net);
    const std::uint32_t info[2] = {k + 1, 0x10};
    Release(InsertEntity(nets[k], sizeof info, Type_NetInfo, info));
    const std::uint32_t nodes = at < size ? data[at++] % 8 : 0;
    for (std::uint32_t n = 1; n <= nodes; ++n) {
      Tower* hier = InsertEmptyEntity(nets[k], Type_SubNetHier);
      Release(InsertEntity(hier, sizeof n, Type_Xref, &n));
      Release(hier);
    }
  }
  for (int records = 0; at + 6 <= size && records < 64; ++records, at += 6) {
    const std::uint8_t* b = data + at + 1;
    switch (data[at] & 3) {
      case 0: PutTrack(design, list, b); break;
      case 1: PutRound(design, list, b, true); break;
      case 2: PutRound(design, list, b, false); break;
      default: {
        const std::uint16_t code = data[at] & 4 ? kTypeNetConnection : Type_SubNetList;
        Release(InsertEntity(nets[(data[at] >> 3) % kNets], b[0] % 24, code, b + 1));
        break;
      }
    }
  }

  InitNetConnectivity(design);
  ClearDRCBins();
  BuildDRCBins(list, &block.layerTable);
  BuildNetNodeTable();
  ResetViolationMarkers();
  CheckConnections(nullptr, nullptr);
  PropagateNodeFlags();
  FreeNetNodeTable();
  CheckClearances(nullptr, nullptr);
  MarkUnroutedCopper(design, list);
  FreeDRCBins();
  for (Tower* net : nets) {
    SubNetList sound;
    if (!ReadSubNetList(net, &sound)) std::abort();
    if (CountUnroutedConnections(net) < 0) std::abort();
  }

  FreeDisplayList(list);
  ActiveWindowData = nullptr;
  for (Tower*& net : nets) ReleaseTower(&net);
  ReleaseTower(&group);
  DeleteEntity(design);
  ReleaseTower(&design);
  return 0;
}
