// The console lines of the pins a net's copper leaves apart.
#include <algorithm>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "drc/net_connectivity.h"
#include "edit/window_data.h"
#include "objects/console_seams.h"
#include "objects/designators.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kPinLineWithPosition = 260;  // information at a board position
constexpr std::uint32_t kPinLineUnplaced = 4;

std::string TextOf(const Tower* t, std::uint16_t code) {
  const char* text = t ? GetNewestChildText(t, code) : nullptr;
  return text ? text : "";
}

void ReportPin(std::uint32_t net, std::uint32_t node, const Tower* hier) {
  Tower* imported = NewestChildTower(hier, Type_ImportedNetNodeHier);
  const std::string designator = TextOf(imported, Type_ImportedDesignator);
  const std::string pad = TextOf(imported, Type_ImportedPadName);
  ReleaseTower(&imported);
  const CurrentWindowData* w = ActiveWindowData;
  auto* pane = w ? static_cast<ConsolePane*>(w->Console) : nullptr;
  // The placed pad that carries the net and the node is the pin on the board.
  const std::uint32_t ids[2] = {net, node};
  std::int32_t x = 0, y = 0;
  if (GetPadPositionByNetIds(ids, &x, &y)) {
    AddConsoleMessage(pane, kConsoleDRC, x, y, 0, kPinLineWithPosition, "Component \"%s\" Pin \"%s\" has not been routed.",
                      designator.c_str(), pad.c_str());
  } else {
    AddConsoleMessage(pane, kConsoleDRC, 0, 0, 0, kPinLineUnplaced,
                      "Component \"%s\" Pin \"%s\" has not been routed. (Symbol has not been placed)",
                      designator.c_str(), pad.c_str());
  }
}

}  // namespace

int ReportUnroutedPins(const Tower* net) {
  SubNetList list;
  if (!ReadSubNetList(net, &list)) return -1;
  if (list.count <= 1) return 0;
  std::vector<std::uint32_t> parents(list.parent + 1, list.parent + list.count + 1);
  std::sort(parents.begin(), parents.end());
  const std::uint8_t* info = ChildPayloadOfAtLeast(net, Type_NetInfo, 4);
  const std::uint32_t number = info ? ReadU32(info, 0) : 0;
  int groups = 0;
  for (std::size_t k = 1; k < parents.size(); ++k) {
    if (parents[k] == parents[k - 1]) continue;
    ++groups;
    const std::uint32_t value = parents[k];
    Tower* nodes = GetChildTower(net, Type_SubNetHier);
    while (nodes && FindNextEntity(nodes)) {
      const std::uint8_t* xref = ChildPayloadOfAtLeast(nodes, Type_Xref, 4);
      if (xref && ReadU32(xref, 0) == value) ReportPin(number, value, nodes);
    }
    ReleaseTower(&nodes);
  }
  return groups;
}
