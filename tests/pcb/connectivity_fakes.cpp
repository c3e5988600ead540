// Stand-ins of the rule checker's net connectivity for the ratsnest's tests
// until its owner lands: the Sub Net list read and made as the checker
// stores it, and the reset that puts every node in a group of its own.
#include "drc/net_connectivity.h"
#include "objects/design_walks.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/tower.h"
#include "store/tower_queries.h"

int g_initNetConnectivityCalls = 0;

int ReadSubNetList(const Tower* net, SubNetList* list) {
  Tower* t = OpenChildTower(net, Type_SubNetList);
  Entity* e = TowerEntity(t);
  ReleaseTower(&t);
  std::uint8_t* p = PayloadOfAtLeast(e, 4);
  if (!p || (std::uint64_t{ReadU32(p, 0)} + 2) * 4 > e->payloadSize) return 0;
  list->count = ReadU32(p, 0);
  list->parent = reinterpret_cast<std::uint32_t*>(p + 4);
  for (std::uint32_t k = 0; k <= list->count; ++k) {
    if (list->parent[k] > list->count) return 0;
  }
  return 1;
}

int EnsureSubNetList(const Tower* net, SubNetList* list) {
  if (ReadSubNetList(net, list)) return 1;
  Tower* made = CreateSubNetList(net);
  ReleaseTower(&made);
  return ReadSubNetList(net, list);
}

std::uint32_t FindSubNetRoot(const SubNetList& list, std::uint32_t i) {
  for (std::uint32_t steps = 0; i <= list.count && list.parent[i] != i && steps <= list.count; ++steps) i = list.parent[i];
  return i;
}

void InitNetConnectivity(const Tower* design) {
  ++g_initNetConnectivityCalls;
  Tower* nets = GetAllNetsTower(design);
  while (nets && FindNextEntity(nets)) {
    DeleteChildEntities(nets, Type_RatsNestInfo);
    DeleteChildEntities(nets, Type_SubNetList);
    Tower* made = CreateSubNetList(nets);
    ReleaseTower(&made);
  }
  ReleaseTower(&nets);
}

int CountUnroutedConnections(const Tower* net) {
  SubNetList list;
  if (!ReadSubNetList(net, &list)) return -1;
  int groups = 0;
  for (std::uint32_t k = 1; k <= list.count; ++k) groups += FindSubNetRoot(list, k) == k;
  return groups - 1;
}
