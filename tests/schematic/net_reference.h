// A plain union-find description of a schematic's nets, to hold the net
// check run against. It reads the same page items (BuildNetItemList) and
// joins two items when they touch as the run's trace says, without any
// visiting order: one union-find per page. Names follow the run's rules: a
// label names the net it touches, nets of one name on a page are one, nets of
// a bus an IO port touches and nets with a named IO port join the nets of
// their name on other pages, as do nets of a global net name; unnamed nets of
// at most one pin are dropped. What it leaves out: shared-gate pins and
// package global nets, net merge lists, and which of two labels differing
// only in case a net takes its name from.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Tower;
struct SchematicNetList;

namespace netbench {

// One net: its pins as {designator, pin}, sorted, without repeats.
using NetPins = std::vector<std::pair<std::string, std::string>>;
// Nets as sets, comparable whatever order they were made in: named nets as
// {name, pins} sorted by name then pins; unnamed ones as their pin sets, sorted.
struct NetSets {
  std::vector<std::pair<std::string, NetPins>> named;
  std::vector<NetPins> unnamed;
  int conflicts = 0;  // nets whose labels give different names
  bool operator==(const NetSets& other) const { return named == other.named && unnamed == other.unnamed; }
};
// The nets the run kept (automatically named ones unnamed).
NetSets NetSetsOfList(const SchematicNetList& list);
// The reference's nets of every page of the schematic.
NetSets ReferenceNetSets(const Tower* schematic);
// The unnamed nets of the page's pins in the order the run traces them, with
// no index: from each pin not yet reached, in list order, depth-first, every
// touching item (buses aside) found by a walk over the whole list. Each net's
// members in the order they were met, repeats dropped; nets of one pin left out.
std::vector<std::vector<std::pair<std::string, std::string>>> TracedUnnamedNets(const Tower* page);
// The pins of the named net, empty when there is none (or several).
NetPins NamedNet(const NetSets& sets, const std::string& name);

}  // namespace netbench
