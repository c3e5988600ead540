// The pins of a net that its copper leaves apart from the net's first group.
#include <algorithm>
#include <vector>

#include "app/consoles.h"
#include "drc/drc_markers.h"
#include "drc/net_connectivity.h"
#include "edit/window_data.h"
#include "objects/designators.h"
#include "objects/pad_stacks.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "store/tower.h"

namespace {

constexpr std::uint32_t kUnroutedPinFlags = 260;   // information with a board position
constexpr std::uint32_t kUnplacedPinFlags = 4;

// Logs the pin of every Sub Net Hier of the net whose node number is node.
void ReportPinsOfNode(const Tower* net, std::uint32_t node) {
  const Tower* design = ActiveWindowData ? ActiveWindowData->design : nullptr;
  Tower* hiers = GetChildTower(net, Type_SubNetHier);
  while (hiers && FindNextEntity(hiers)) {
    const std::uint8_t* xref = ChildPayloadOfAtLeast(hiers, Type_Xref, 4);
    if (!xref || ReadU32(xref, 0) != node) continue;
    Tower* pin = OpenChildTower(hiers, Type_ImportedNetNodeHier);
    const char* designator = pin ? GetNewestChildText(pin, Type_ImportedDesignator) : nullptr;
    const char* padName = pin ? GetNewestChildText(pin, Type_ImportedPadName) : nullptr;
    if (designator && padName) {
      pl3::Point at{};
      if (FindPinPosition(design, designator, padName, &at)) {
        AddConsoleMessage(ActiveConsolePane(), kConsoleDRC, at.x, at.y, 0, kUnroutedPinFlags,
                          "Component \"%s\" Pin \"%s\" has not been routed.", designator, padName);
      } else {
        AddConsoleMessage(ActiveConsolePane(), kConsoleDRC, 0, 0, 0, kUnplacedPinFlags,
                          "Component \"%s\" Pin \"%s\" has not been routed. (Symbol has not been placed)",
                          designator, padName);
      }
    }
    ReleaseTower(&pin);
  }
  ReleaseTower(&hiers);
}

}  // namespace

int ReportUnroutedPins(const Tower* net) {
  SubNetList list;
  if (!ReadSubNetList(net, &list)) return -1;
  // Roots rather than the stored parents, so that a list not yet flattened
  // gives each group once.
  std::vector<std::uint32_t> roots;
  roots.reserve(list.count);
  for (std::uint32_t i = 1; i <= list.count; ++i) roots.push_back(FindSubNetRoot(list, i));
  std::sort(roots.begin(), roots.end());
  int extra = 0;
  for (std::size_t k = 1; k < roots.size(); ++k) {
    if (roots[k] == roots[k - 1]) continue;
    ++extra;
    ReportPinsOfNode(net, roots[k]);
  }
  return extra;
}
