// The pre-routes of a placed symbol: a Pre Route record for each connection
// of the netlist between two of its own pins.
#include <algorithm>
#include <vector>

#include "drc/net_connectivity.h"
#include "edit/placing_seams.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/ratsnest.h"
#include "pcb/ratsnest_work.h"
#include "store/tower.h"
#include "store/tower_queries.h"

// Works in two passes. The first gathers the symbol's pins that have a net, with their pad
// centres. The second walks every net's connections and inserts a record under the symbol when
// both end nodes are among those pins. With pins at nodes 1 and 3 of net 5, connection 1-3 gives a
// record, while 1-7, with node 7 on another symbol, gives none.
void AddPreRoutes(const Tower* design, const Tower* symbol) {
  if (!design || !TowerEntity(symbol)) return;
  struct Pin {
    std::uint32_t net, node;
    pl3::Point at;  // in the symbol's own frame, which places the record
    bool operator<(const Pin& o) const { return net != o.net ? net < o.net : node < o.node; }
  };
  std::vector<Pin> pins;
  Tower* all = GetChildTower(symbol, Type_PadStackInstanceInfo);
  while (all && FindNextEntity(all)) {
    std::uint32_t node = 0;
    const std::uint32_t net = PinNet(all, &node);
    if (!net) continue;
    Tower* pad = FindDefinitionPadStackInstance(all, design);
    pl3::Point at{0, 0};
    // A pin whose definition pad isn't found keeps (0, 0) and still takes part.
    if (pad) GetPadCentre(pad, &at);
    ReleaseTower(&pad);
    pins.push_back({net, node, at});
  }
  ReleaseTower(&all);
  if (pins.empty()) return;
  std::sort(pins.begin(), pins.end());
  // Relies on the sort above. The key's position stays empty because the ordering compares only
  // net and node.
  const auto find = [&](std::uint32_t net, std::uint32_t node) -> const Pin* {
    const Pin key{net, node, {}};
    const auto it = std::lower_bound(pins.begin(), pins.end(), key);
    return it != pins.end() && it->net == net && it->node == node ? &*it : nullptr;
  };
  Tower* nets = GetAllNetsTower(design);
  while (nets && FindNextEntity(nets)) {
    const std::uint8_t* info = ChildPayloadOfAtLeast(nets, Type_NetInfo, 8);
    if (!info) continue;
    const std::uint32_t netId = ReadU32(info, 0);
    Tower* connections = GetChildTower(nets, kTypeNetConnection);
    while (connections && FindNextEntity(connections)) {
      const std::uint8_t* c = PayloadOfAtLeast(TowerEntity(connections), 8);
      const Pin* a = c ? find(netId, ReadU32(c, 0)) : nullptr;
      const Pin* b = c ? find(netId, ReadU32(c, 4)) : nullptr;
      // A payload too short for two node ids leaves both ends null, so it is passed over here too.
      if (!a || !b) continue;
      std::int32_t record[16] = {};
      // The two ends fill the last four of the sixteen words, and the twelve before them stay
      // zero.
      record[12] = a->at.x, record[13] = a->at.y, record[14] = b->at.x, record[15] = b->at.y;
      Tower* route = InsertEntity(symbol, sizeof record, Type_PreRoute, record);
      ReleaseTower(&route);
    }
    ReleaseTower(&connections);
  }
  ReleaseTower(&nets);
}

// A symbol just placed gets the pre-routes between its own pins.
void AddInstanceToRatsnest(const Tower* design, const Tower* instance) { AddPreRoutes(design, instance); }
