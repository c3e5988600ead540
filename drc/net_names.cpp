/*
 * Translates between net numbers and net names by walking the nets in order until one matches.
 * Nothing is cached, so each call costs a scan. Both look-ups by number share FindNetName and
 * differ only in the tower they hand it, which they open and release themselves.
 */
#include "drc/net_names.h"

#include <cstring>

#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/seams.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

// The name of the first net of the walk whose Net Info number is netNumber;
// nets without a Net Info or a Net Name are passed over.
const char* FindNetName(Tower* nets, std::uint32_t netNumber) {
  while (nets && FindNextEntity(nets)) {
    const std::uint8_t* info = ChildPayloadOfAtLeast(nets, Type_NetInfo, 4);
    if (!info || ReadU32(info, 0) != netNumber) continue;
    // A match without a name does not end the walk, so a later net with the same number can still
    // supply one.
    if (const char* name = GetNewestChildText(nets, Type_NetName)) return name;
  }
  return nullptr;
}

}  // namespace

const char* GetNetNameFromId(std::uint32_t netNumber) {
  const CurrentWindowData* w = ActiveWindowData;
  Tower* nets = w && w->design ? GetAllNetsTower(w->design) : nullptr;
  const char* name = FindNetName(nets, netNumber);
  ReleaseTower(&nets);
  return name;
}

// Never returns null, so the result can go straight into a format or a string.
const char* GetNetNameOrUnknown(std::uint32_t netNumber) {
  const char* name = GetNetNameFromId(netNumber);
  return name ? name : "Unknown net";
}

const char* GetNetNameFromIdInTower(std::uint32_t netNumber, const Tower* parent) {
  Tower* nets = parent ? GetChildTower(parent, Type_Net) : nullptr;
  const char* name = FindNetName(nets, netNumber);
  ReleaseTower(&nets);
  return name;
}

std::uint32_t GetNetIdFromName(const char* name, const Tower* parent) {
  if (!name || !parent) return 0;
  Tower* nets = GetChildTower(parent, Type_Net);
  std::uint32_t id = 0;
  while (nets && FindNextEntity(nets)) {
    const char* text = GetNewestChildText(nets, Type_NetName);
    if (!text || std::strcmp(text, name) != 0) continue;
    const std::uint32_t* info = GetNetInfo(nets);
    // The first equal name ends the search even if its number comes out as 0.
    id = info ? info[0] : 0;
    break;
  }
  ReleaseTower(&nets);
  return id;
}

