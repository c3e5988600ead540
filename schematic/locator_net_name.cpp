// The net name at a point of a page, as a net-name locator placed there shows
// it: the wires, pins and labels at the point, and what wires join to them.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text_case.h"
#include "schematic/io_ports.h"
#include "schematic/net_build.h"
#include "schematic/net_nodes.h"
#include "schematic/pin_swaps.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace {

char* HeapText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

bool IsNamingLabel(const NetItem* item) {
  return item->kind == kNetItemNetName || item->kind == kNetItemNamedIoPort;
}

// Buses carry bus names and IO ports only a page's crossing: neither joins
// the net a point lies on.
bool Follows(const NetItem* item) { return item->kind != kNetItemBus && item->kind != kNetItemIoPort; }

bool AtPoint(const NetItem* item, std::int32_t x, std::int32_t y) {
  if (!Follows(item)) return false;
  if (item->kind == kNetItemWire) return PointOnNetSegment(item, x, y) == 1;
  if (item->kind == kNetItemPin) return PinOf(item)->x == x && PinOf(item)->y == y;
  return LabelOf(item)->x == x && LabelOf(item)->y == y;
}

void AddName(std::vector<std::string>* names, const std::string& name) {
  if (name.empty()) return;
  for (const std::string& known : *names)
    if (pl3::EqualsNoCase(known, name)) return;
  names->push_back(name);
}

// Marks and gathers everything joined to the seeds, on an explicit stack.
std::vector<std::string> NamesJoinedTo(NetItem* items, std::vector<const NetItem*> stack) {
  std::vector<std::string> names;
  for (const NetItem* seed : stack)
    if (IsNamingLabel(seed)) AddName(&names, LabelOf(seed)->text);
  while (!stack.empty()) {
    const NetItem* item = stack.back();
    stack.pop_back();
    for (NetItem* other = items; other; other = other->next) {
      if (other->visited || !Follows(other) || !NetItemsInContact(item, other)) continue;
      // Two wires meeting on a bus are joined by the bus's ripper, not each other.
      if (item->kind == kNetItemWire && other->kind == kNetItemWire && WireEndOnBus(item, other, items)) continue;
      other->visited = 1;
      if (IsNamingLabel(other)) AddName(&names, LabelOf(other)->text);
      stack.push_back(other);
    }
  }
  return names;
}

}  // namespace

char* FindLocatorNetName(const Tower* design, std::int32_t x, std::int32_t y) {
  Tower* page = design ? SelfOrAncestor(design, Type_Page) : nullptr;
  NetItem* items = page ? BuildNetItemList(page, 1) : nullptr;
  ReleaseTower(&page);
  std::vector<const NetItem*> seeds;
  for (NetItem* item = items; item; item = item->next) {
    if (!AtPoint(item, x, y)) continue;
    item->visited = 1;
    seeds.push_back(item);
  }
  const std::vector<std::string> names = NamesJoinedTo(items, std::move(seeds));
  FreeNetItems(items);
  if (names.empty()) return HeapText("None");
  return HeapText(names.size() == 1 ? names.front() : "Conflict!");
}
