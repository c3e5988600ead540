// A file of its own: the frame's tests record this call with a fake.
#include "app/frame_hub_seams.h"
#include "drc/net_connectivity.h"
#include "platform/long_work.h"
#include "store/tower.h"
#include "store/tower_queries.h"

void PrepareDesignConnectivity(Tower* design) {
  Tower* nets = design ? GetAllNetsTower(design) : nullptr;
  while (nets && FindNextEntity(nets)) {
    // The lists are found again wherever one is wanted: once the session
    // ends the rest are left for then.
    if (!pl3::LongWorkTick()) break;
    SubNetList list;
    EnsureSubNetList(nets, &list);
  }
  ReleaseTower(&nets);
}
