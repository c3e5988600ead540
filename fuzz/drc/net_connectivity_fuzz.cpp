// A board's netlist comes from its file. The input fills two nets: a first
// byte per net gives its node count (0 to 15 Sub Net Hier children), then
// records follow, each a selector byte (bit 0 the net; bits 1-2 Sub Net list,
// connection record or Rats Nest Info), a length byte and that many payload
// bytes, so lists may be short, overlong, looped or repeated. Resetting and
// counting must never read past a record, and afterwards every net must hold
// a sound list over its nodes whose count of unrouted connections is in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/frame_hub_seams.h"
#include "drc/net_connectivity.h"
#include "edit/window_data.h"
#include "objects/type_codes.h"
#include "store/tower.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!RootGroup()) InitTowerStore();
  Tower* design = NewTower(0);
  LastLevel(design).typeCode = Type_PCB;
  InsertAtLastLevel(design, 0);
  Tower* group = InsertEmptyEntity(design, Type_NetHierGroup);
  Tower* nets[2] = {};
  std::size_t at = 0;
  for (std::uint32_t k = 0; k < 2; ++k) {
    nets[k] = InsertEmptyEntity(group, Type_Net);
    const std::uint32_t info[2] = {k + 1, 0x10};
    Tower* t = InsertEntity(nets[k], sizeof info, Type_NetInfo, info);
    ReleaseTower(&t);
    const std::uint32_t nodes = at < size ? data[at++] % 16 : 0;
    for (std::uint32_t n = 1; n <= nodes; ++n) {
      Tower* hier = InsertEmptyEntity(nets[k], Type_SubNetHier);
      t = InsertEntity(hier, sizeof n, Type_Xref, &n);
      ReleaseTower(&t);
      ReleaseTower(&hier);
    }
  }
  while (at + 2 <= size) {
    const std::uint8_t selector = data[at];
    std::size_t length = data[at + 1];
    at += 2;
    if (length > size - at) length = size - at;
    constexpr std::uint16_t codes[] = {Type_SubNetList, kTypeNetConnection, Type_RatsNestInfo, Type_SubNetList};
    Tower* t = InsertEntity(nets[selector & 1], static_cast<std::uint32_t>(length), codes[(selector >> 1) & 3],
                            data + at);
    ReleaseTower(&t);
    at += length;
  }

  CurrentWindowData block;
  block.design = design;
  ActiveWindowData = &block;
  for (Tower* net : nets) CountUnroutedConnections(net);  // damaged lists count as missing
  PrepareDesignConnectivity(design);
  InitNetConnectivity(design);
  for (Tower* net : nets) {
    SubNetList list;
    if (!ReadSubNetList(net, &list)) std::abort();
    const int unrouted = CountUnroutedConnections(net);
    if (unrouted < 0 || (list.count > 0 && static_cast<std::uint32_t>(unrouted) >= list.count)) std::abort();
  }
  ActiveWindowData = nullptr;
  block.design = nullptr;

  for (Tower*& net : nets) ReleaseTower(&net);
  ReleaseTower(&group);
  DeleteEntity(design);
  ReleaseTower(&design);
  return 0;
}
