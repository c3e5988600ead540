/*
 * Describes the nets of a schematic as sorted pin sets, so that two descriptions can be compared
 * with no regard to order. ReferenceNetSets takes the pages one at a time: PageNets joins touching
 * items with a union-find, names the resulting sets and marks those that reach other pages, and a
 * last pass joins the marked nets by name. NetSetsOfList brings a finished net list into the same
 * form. TracedUnnamedNets walks depth-first instead and keeps the order in which pins are met.
 */
#include "net_reference.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "platform/text_case.h"
#include "schematic/gate_lists.h"
#include "schematic/net_build.h"
#include "schematic/net_nodes.h"
#include "schematic/schematic_records.h"
#include "store/tower.h"

namespace netbench {
namespace {

// A set is known by its root slot, and Join hangs a's root under b's, so a root may change with a
// later Join. Use Find results as indexes only once the joining is done.
struct UnionFind {
  std::vector<std::uint32_t> parent;
  explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0u); }
  // Shortens the path while climbing: with 0→1→2→3, Find(0) points 0 at 2, steps to 2 and then to
  // the root 3.
  std::uint32_t Find(std::uint32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void Join(std::uint32_t a, std::uint32_t b) { parent[Find(a)] = Find(b); }
};

std::uint64_t Key(std::int32_t x, std::int32_t y) {
  // The casts to unsigned keep a negative y from sign-extending over x's half: (0, -1) gives
  // 0x00000000FFFFFFFF.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
}

bool IsLabel(const NetItem* i) {
  return i->kind == kNetItemNetName || i->kind == kNetItemIoPort || i->kind == kNetItemNamedIoPort;
}
// A plain IO port has a position like the other labels but gives its net no name.
bool NamesNet(const NetItem* i) { return i->kind == kNetItemNetName || i->kind == kNetItemNamedIoPort; }

// A named net of a page, or a net met on several pages.
struct Net {
  std::string name;
  bool io = false;
  std::set<std::pair<std::string, std::string>> pins;
};

// The package pins a pin item stands for, in its text's order: the text
// itself when it holds no "," or "=", else its entries.
std::vector<std::string> PinEntries(const PinItemData& pin) {
  if (pin.pinText.find_first_of(",=") == std::string::npos) return {pin.pinText};
  return SplitPinLabel(pin.pinText.c_str());
}

void AddPins(const PinItemData& pin, std::set<std::pair<std::string, std::string>>& pins) {
  for (const std::string& entry : PinEntries(pin)) pins.emplace(pin.designator, entry);
}

// A straight segment's span along its line.
struct Span {
  // Both ends are inclusive and from <= to, whichever way the wire was drawn.
  std::int32_t from, to;
  std::uint32_t slot;
};

// The items (buses aside) of a page joined wherever they touch.
struct PageUnion {
  // An item's index here is its slot in `sets`. The pointers are borrowed from the page's list,
  // which must outlive this struct.
  std::vector<const NetItem*> items;
  std::vector<const NetItem*> buses;
  UnionFind sets{0};
};

PageUnion JoinTouchingItems(const NetItem* list) {
  PageUnion u;
  for (const NetItem* i = list; i; i = i->next) (i->kind == kNetItemBus ? u.buses : u.items).push_back(i);
  u.sets = UnionFind(u.items.size());
  // Everything standing on one point touches: pins, labels, ports, wire ends.
  std::unordered_map<std::uint64_t, std::uint32_t> firstAt;
  std::unordered_map<std::int32_t, std::vector<Span>> horizontal, vertical;
  const auto at = [&](std::uint32_t slot, std::int32_t x, std::int32_t y) {
    // The first item on a point stays its representative and later ones join it, so no pairwise
    // comparison is needed.
    auto [found, isNew] = firstAt.emplace(Key(x, y), slot);
    if (!isNew) u.sets.Join(slot, found->second);
  };
  for (std::uint32_t slot = 0; slot < u.items.size(); ++slot) {
    const NetItem* i = u.items[slot];
    if (i->kind == kNetItemPin) {
      at(slot, PinOf(i)->x, PinOf(i)->y);
    } else if (IsLabel(i)) {
      at(slot, LabelOf(i)->x, LabelOf(i)->y);
    } else if (i->kind == kNetItemWire) {
      const NetSegmentData& w = *SegmentOf(i);
      at(slot, w.x1, w.y1);
      at(slot, w.x2, w.y2);
      // A zero-length wire counts as horizontal. A slanted wire goes into neither map, so it can
      // be joined only at its ends.
      if (w.y1 == w.y2) horizontal[w.y1].push_back({std::min(w.x1, w.x2), std::max(w.x1, w.x2), slot});
      else if (w.x1 == w.x2) vertical[w.x1].push_back({std::min(w.y1, w.y2), std::max(w.y1, w.y2), slot});
    }
  }
  // Wire ends and net-name labels also touch a straight wire anywhere along it.
  const auto along = [&](std::uint32_t slot, std::int32_t x, std::int32_t y) {
    if (auto h = horizontal.find(y); h != horizontal.end())
      for (const Span& s : h->second)
        if (x >= s.from && x <= s.to) u.sets.Join(slot, s.slot);
    if (auto v = vertical.find(x); v != vertical.end())
      for (const Span& s : v->second)
        if (y >= s.from && y <= s.to) u.sets.Join(slot, s.slot);
  };
  // Needs a second pass because a label or wire may come before the wire it touches in the list.
  // Only wire ends and net names are tried, so wires that merely cross stay apart, as does a pin
  // on a wire's middle. A wire also finds its own span, and joining a set to itself changes
  // nothing.
  for (std::uint32_t slot = 0; slot < u.items.size(); ++slot) {
    const NetItem* i = u.items[slot];
    if (i->kind == kNetItemNetName) {
      along(slot, LabelOf(i)->x, LabelOf(i)->y);
    } else if (i->kind == kNetItemWire) {
      along(slot, SegmentOf(i)->x1, SegmentOf(i)->y1);
      along(slot, SegmentOf(i)->x2, SegmentOf(i)->y2);
    }
  }
  return u;
}

// The lower-cased names of nets a bus carries to other pages: the names of
// the nets met on a group of touching buses an IO port stands on.
std::unordered_set<std::string> PortedBusNames(PageUnion& u, const std::vector<std::string>& setNames) {
  UnionFind groups(u.buses.size());
  for (std::uint32_t a = 0; a < u.buses.size(); ++a)
    for (std::uint32_t b = a + 1; b < u.buses.size(); ++b)
      if (ItemsTouch(u.buses[a], u.buses[b])) groups.Join(a, b);
  std::unordered_set<std::uint32_t> ported;
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> wiresOf;  // group -> wire slots on it
  // The groups are final by now, so their roots can serve as keys.
  for (std::uint32_t b = 0; b < u.buses.size(); ++b) {
    for (std::uint32_t slot = 0; slot < u.items.size(); ++slot) {
      const NetItem* i = u.items[slot];
      if ((i->kind == kNetItemIoPort || i->kind == kNetItemNamedIoPort) &&
          PointOnNetSegment(u.buses[b], LabelOf(i)->x, LabelOf(i)->y))
        ported.insert(groups.Find(b));
      if (i->kind == kNetItemWire && ItemsTouch(u.buses[b], i)) wiresOf[groups.Find(b)].push_back(slot);
    }
  }
  std::unordered_set<std::string> names;
  for (const auto& [group, wires] : wiresOf) {
    if (!ported.count(group)) continue;
    // Names are stored at set roots, hence the Find. A wire listed twice, for touching two buses
    // of the group, adds its name once.
    for (std::uint32_t slot : wires)
      if (const std::string& name = setNames[u.sets.Find(slot)]; !name.empty()) names.insert(pl3::LowerCopy(name));
  }
  return names;
}

// A std::set iterates in order and without repeats, which is what NetPins promises.
NetPins Sorted(const std::set<std::pair<std::string, std::string>>& pins) { return NetPins(pins.begin(), pins.end()); }

// One page: its unnamed nets of two pins or more go to `unnamed`, its named
// nets (one per name) to `named`.
void PageNets(const NetItem* list, std::vector<Net>& named, std::vector<NetPins>& unnamed, int& conflicts) {
  PageUnion u = JoinTouchingItems(list);
  const std::size_t n = u.items.size();
  // Each set's name (its first label in item order), pins, port flag.
  std::vector<std::string> setNames(n);
  // Indexed by slot, but filled and read at the root of each set.
  std::vector<bool> hasPin(n), io(n), conflicted(n);
  std::vector<std::set<std::pair<std::string, std::string>>> pins(n);
  for (std::uint32_t slot = 0; slot < n; ++slot) {
    const NetItem* i = u.items[slot];
    const std::uint32_t set = u.sets.Find(slot);
    if (i->kind == kNetItemPin) {
      hasPin[set] = true;
      AddPins(*PinOf(i), pins[set]);
    }
    // Set before the text check below, so a named port with empty text still marks its net.
    if (i->kind == kNetItemNamedIoPort) io[set] = true;
    if (!NamesNet(i) || LabelOf(i)->text.empty()) continue;
    // The first label wins. A later "clk" agrees with "CLK", while "D0" on the same set is a
    // conflict.
    if (setNames[set].empty()) setNames[set] = LabelOf(i)->text;
    else if (!pl3::EqualsNoCase(setNames[set], LabelOf(i)->text)) conflicted[set] = true;
  }
  // Must follow the loop above, which fills in the names it looks up.
  const std::unordered_set<std::string> ported = PortedBusNames(u, setNames);
  std::map<std::string, Net> byName;
  for (std::uint32_t set = 0; set < n; ++set) {
    // Visits each set once, at its root. Sets without a pin are no nets, and their conflicts go
    // uncounted.
    if (u.sets.Find(set) != set || !hasPin[set]) continue;
    conflicts += conflicted[set] ? 1 : 0;
    if (setNames[set].empty()) {
      // Counts distinct {designator, pin} pairs, so the same pin drawn twice does not make a net.
      if (pins[set].size() > 1) unnamed.push_back(Sorted(pins[set]));
      continue;
    }
    Net& net = byName[setNames[set]];
    net.name = setNames[set];
    // One port or ported bus is enough to mark every set of this name on the page.
    net.io = net.io || io[set] || ported.count(pl3::LowerCopy(setNames[set]));
    net.pins.insert(pins[set].begin(), pins[set].end());
  }
  for (auto& [name, net] : byName) named.push_back(std::move(net));
}

}  // namespace

NetSets ReferenceNetSets(const Tower* schematic) {
  NetSets sets;
  std::vector<Net> named;
  const std::uint32_t counter = GetPageCounter(schematic);
  // Page numbers run from 1 to counter - 1, and numbers without a page are skipped.
  for (std::uint32_t number = 1; number < counter; ++number) {
    Tower* page = FindPage(schematic, number);
    if (!page) continue;
    NetItem* items = BuildNetItemList(page, 1);
    PageNets(items, named, sets.unnamed, sets.conflicts);
    // The nets hold copies of the texts, so the items can go before the next page is read.
    FreeNetItems(items);
    ReleaseTower(&page);
  }
  // Port nets of one name are one net, and so are all nets of a global net name.
  std::map<std::string, Net> joined;
  for (Net& net : named) {
    const bool global = IsGlobalNetName(schematic, net.name.c_str()) != 0;
    // A net local to its page keeps its own entry, so one name may appear several times in
    // `named`, once for each such page.
    if (!net.io && !global) {
      sets.named.emplace_back(net.name, Sorted(net.pins));
      continue;
    }
    Net& into = joined[net.name];
    into.name = net.name;
    into.pins.insert(net.pins.begin(), net.pins.end());
  }
  for (const auto& [name, net] : joined) sets.named.emplace_back(name, Sorted(net.pins));
  std::sort(sets.named.begin(), sets.named.end());
  std::sort(sets.unnamed.begin(), sets.unnamed.end());
  return sets;
}

NetSets NetSetsOfList(const SchematicNetList& list) {
  NetSets sets;
  for (const SchematicNet* n = list.first; n; n = n->next) {
    std::set<std::pair<std::string, std::string>> pins;
    for (const SchematicNetMember& m : n->members) pins.emplace(m.designator, m.pin);
    // The generated name is dropped, since the reference has none to compare it with.
    if (n->flags & kNetAutoNamed) sets.unnamed.push_back(Sorted(pins));
    else sets.named.emplace_back(n->name, Sorted(pins));
    sets.conflicts += (n->flags & kNetNameConflict) ? 1 : 0;
  }
  std::sort(sets.named.begin(), sets.named.end());
  std::sort(sets.unnamed.begin(), sets.unnamed.end());
  return sets;
}

std::vector<NetPins> TracedUnnamedNets(const Tower* page) {
  NetItem* list = BuildNetItemList(page, 1);
  std::vector<NetItem*> items;
  for (NetItem* i = list; i; i = i->next)
    if (i->kind != kNetItemBus) items.push_back(i);
  std::vector<NetPins> nets;
  for (NetItem* pin : items) {
    if (pin->kind != kNetItemPin || pin->visited) continue;
    pin->visited = 1;
    std::vector<const NetItem*> met{pin};
    bool named = false;
    for (std::vector<NetItem*> stack{pin}; !stack.empty();) {
      const NetItem* at = stack.back();
      stack.pop_back();
      for (NetItem* i : items) {
        if (i->visited || !NetItemsTouch(at, i)) continue;
        // Marked when pushed, not when popped, so an item touched from two sides is met once.
        i->visited = 1;
        met.push_back(i);
        named = named || (NamesNet(i) && !LabelOf(i)->text.empty());
        stack.push_back(i);
      }
    }
    // Tested after the whole net is walked: stopping at the label would leave pins unvisited, and
    // they would start a net of their own.
    if (named) continue;
    NetPins members;
    // Filters repeats while `members` keeps the meeting order, which a set alone would lose.
    std::set<std::pair<std::string, std::string>> seen;
    for (const NetItem* i : met) {
      if (i->kind != kNetItemPin) continue;
      for (const std::string& entry : PinEntries(*PinOf(i)))
        if (seen.emplace(PinOf(i)->designator, entry).second) members.emplace_back(PinOf(i)->designator, entry);
    }
    if (members.size() > 1) nets.push_back(std::move(members));
  }
  FreeNetItems(list);
  return nets;
}

NetPins NamedNet(const NetSets& sets, const std::string& name) {
  const auto matches = [&name](const auto& net) { return net.first == name; };
  // With several nets of the name, returning the first would hide that they were not joined.
  if (std::count_if(sets.named.begin(), sets.named.end(), matches) != 1) return {};
  return std::find_if(sets.named.begin(), sets.named.end(), matches)->second;
}

}  // namespace netbench
