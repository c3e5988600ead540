/*
 * Changes nets, nodes and designators in the stored netlist, where a connection is recorded twice:
 * under its net with designator and pad name, and under its imported symbol with net name and pad
 * name. Placed pins and pad items refer to nets and nodes by number, so removing a node or net
 * ends in a pass over both. The larger operations use the smaller: RemoveSymbolFromNetlist calls
 * RemoveNodeFromNet, which calls DeleteNet when too few nodes remain, which calls RenumberNetId.
 * Children are collected as separate Towers first, so a loop may delete the records it visits.
 */
#include "pcb/netlist_edits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "draw/display_list.h"
#include "drc/net_connectivity.h"
#include "edit/undo_history.h"
#include "edit/window_data.h"
#include "objects/attribute_services.h"
#include "objects/console_seams.h"
#include "objects/designators.h"
#include "objects/net_ids.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "pcb/net_editing_seams.h"
#include "pcb/net_info.h"
#include "platform/text_case.h"
#include "store/tower.h"

namespace {


// Overwrites the last level's flags instead of adding to them, so no other flag from the walk
// stays in the copy.
Tower* Positioned(Tower* t) {
  if (t) LastLevel(t).flags = kLevelLast | kLevelPositioned;
  return t;
}

// Every child of the code under the parent, newest first, each a Tower of its
// own: the caller may delete them as it goes.
std::vector<OwnedTower> Children(const Tower* parent, std::uint16_t code) {
  // A null parent gives an empty vector; RemoveNodeFromNet and NewNetName rely on this when the
  // net or the netlist was not found.
  std::vector<OwnedTower> out;
  Tower* it = parent ? GetChildTower(parent, code) : nullptr;
  while (it && FindNextEntity(it)) out.emplace_back(Positioned(DuplicateTower(it)));
  ReleaseTower(&it);
  return out;
}

// The pointer leads into the stored text, so a caller that goes on to delete or replace that
// record must copy the text first, as DeleteNet does.
const char* Text(const Tower* parent, std::uint16_t code) { return GetNewestChildText(parent, code); }

// Replaces the newest text of the code under the parent.
void ReplaceText(const Tower* parent, std::uint16_t code, const char* text) {
  // The old records go before the new text is read, so the text must not point into one of them.
  DeleteChildEntities(parent, code);
  Tower* t = InsertEntity(parent, static_cast<std::uint32_t>(std::strlen(text) + 1), code, text);
  ReleaseTower(&t);
}

void ReplaceWord(const Tower* parent, std::uint16_t code, std::uint32_t value) {
  DeleteChildEntities(parent, code);
  Tower* t = InsertEntity(parent, 4, code, &value);
  ReleaseTower(&t);
}

// Designators match without regard to case, while net and pad names go through SameText and must
// match exactly: "r1" finds "R1", but "gnd" does not find "GND". A null on either side never
// matches, not even another null.
bool SameDesignator(const char* a, const char* b) { return a && b && pl3::EqualsNoCase(a, b); }
bool SameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// A node {designator, pad name} (254) under the parent.
void InsertNode(const Tower* parent, std::uint16_t firstCode, const char* first, const char* padName) {
  Tower* node = InsertEmptyEntity(parent, Type_ImportedNetNodeHier);
  if (!node) return;
  // The first text depends on the parent: the designator for a node under a net, the net name for
  // a node under an imported symbol. The pad name is the second in both.
  Tower* a = InsertEntity(node, static_cast<std::uint32_t>(std::strlen(first) + 1), firstCode, first);
  Tower* b = InsertEntity(node, static_cast<std::uint32_t>(std::strlen(padName) + 1), Type_ImportedPadName, padName);
  ReleaseTower(&a);
  ReleaseTower(&b);
  ReleaseTower(&node);
}

// The list starts with the node count, followed by one entry for each index from 0 to the count.
// It must not be empty, since groups[0] is also written as the net's Type_SubNetXrefHWM word.
void WriteGroups(const Tower* net, const std::vector<std::uint32_t>& groups) {
  DeleteChildEntities(net, Type_SubNetList);
  Tower* t = InsertEntity(net, static_cast<std::uint32_t>(groups.size() * 4), Type_SubNetList, groups.data());
  ReleaseTower(&t);
  ReplaceWord(net, Type_SubNetXrefHWM, groups[0]);
}

// The identity groups of `count` nodes.
std::vector<std::uint32_t> IdentityGroups(std::uint32_t count) {
  // Two more than the count: one place for the count itself and one for index 0. Three nodes give
  // {3, 0, 1, 2, 3}, where each node names itself as its group.
  std::vector<std::uint32_t> groups(static_cast<std::size_t>(count) + 2);
  groups[0] = count;
  for (std::uint32_t k = 0; k <= count; ++k) groups[k + 1] = k;
  return groups;
}

// The Xref of a node record is its node id within the net, as AddNodeToNet writes it; 0 means the
// record has none.
std::uint32_t XrefOf(const Tower* hier) {
  const std::uint8_t* x = ChildPayloadOfAtLeast(hier, Type_Xref, 4);
  return x ? ReadU32(x, 0) : 0;
}

DisplayList* ActiveDisplay() {
  return ActiveWindowData ? static_cast<DisplayList*>(ActiveWindowData->Display) : nullptr;
}

// Calls visit(pin) for every placed pin (117) of every symbol instance.
template <typename Visit>
void ForEachPin(const Tower* design, Visit visit) {
  // The pins of an instance are collected before the first is visited, so visit may rewrite a pin
  // without disturbing the walk.
  for (const OwnedTower& instance : Children(design, Type_SymbolInstance))
    for (const OwnedTower& pin : Children(instance.get(), Type_PadStackInstanceInfo)) visit(pin.get());
}

template <typename Visit>
void ForEachPadItem(Visit visit) {
  DisplayList* list = ActiveDisplay();
  if (!list) return;
  for (DisplayNode* n = list->lists[DisplayList_PinLabels]; n; n = n->next)
    if (n->item && n->item->kind == Type_PadStackInstanceInfo) visit(ItemAs<PinLabelItem>(n->item));
}

}  // namespace

// ---- Shared look-ups ----------------------------------------------------------------------------

Tower* OpenNetlist(const Tower* design) { return design ? NewestChildTower(design, Type_NetHierGroup) : nullptr; }

Tower* FindNetByName(const Tower* netlist, const char* name) {
  if (!netlist || !name) return nullptr;
  // The match leaves the vector through release(), so the caller owns it and must pass it to
  // ReleaseTower.
  for (OwnedTower& net : Children(netlist, Type_Net))
    if (SameText(Text(net.get(), Type_NetName), name)) return net.release();
  return nullptr;
}

const char* NetNameOfNet(const Tower* net) { return Text(net, Type_NetName); }

std::uint32_t CountNets(const Tower* netlist) {
  std::uint32_t n = 0;
  Tower* it = netlist ? GetChildTower(netlist, Type_Net) : nullptr;
  while (it && FindNextEntity(it)) ++n;
  ReleaseTower(&it);
  return n;
}

void SetPadItemNet(PinLabelItem* pad, std::uint32_t netId, std::uint32_t nodeId, const char* netName) {
  if (!pad) return;
  pad->pinWords[0] = netId;
  pad->pinWords[1] = nodeId;
  // The item owns its name. The old one is freed before the new one is copied, so netName must not
  // be the item's own string.
  std::free(pad->netName);
  pad->netName = netName ? strdup(netName) : nullptr;
}

void SetPinNet(const Tower* pin, std::uint32_t netId, std::uint32_t nodeId) {
  SetEntityNetIds(pin, kNetIdFirst | kNetIdSecond | kNetIdPadWrite, netId, nodeId);
}

// ---- Names and new nets -------------------------------------------------------------------------

char* NewNetName() {
  // Views into the stored names (the store is not changed meanwhile); a view
  // compares as unsigned bytes: the byte order of the names.
  std::vector<std::string_view> names;
  Tower* netlist = ActiveWindowData ? OpenNetlist(ActiveWindowData->design) : nullptr;
  for (const OwnedTower& net : Children(netlist, Type_Net))
    if (const char* name = NetNameOfNet(net.get())) names.emplace_back(name);
  ReleaseTower(&netlist);
  std::sort(names.begin(), names.end());
  char candidate[32];
  // Gaps are filled: with N000001 and N000003 present the result is N000002. Without a netlist the
  // list of names is empty and the result is N000001.
  for (std::uint32_t i = 1;; ++i) {
    std::snprintf(candidate, sizeof candidate, "N%.6u", i);
    if (!std::binary_search(names.begin(), names.end(), std::string_view(candidate))) break;
  }
  return strdup(candidate);
}

char* NewNet(std::uint32_t* netId) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !w->design) return nullptr;
  Tower* netlist = OpenNetlist(w->design);
  if (!netlist) netlist = InsertEmptyEntity(w->design, Type_NetHierGroup);
  if (!netlist) return nullptr;
  char* name = NewNetName();
  // Counted before the net is inserted, so four existing nets give the new one id 5 and the ids
  // stay dense. Counting afterwards would skip a number.
  const std::uint32_t info[2] = {CountNets(netlist) + 1, 0};
  Tower* net = InsertEmptyEntity(netlist, Type_Net);
  if (net) {
    Tower* a = InsertEntity(net, sizeof info, Type_NetInfo, info);
    Tower* b = InsertEntity(net, static_cast<std::uint32_t>(std::strlen(name) + 1), Type_NetName, name);
    ReleaseTower(&a);
    ReleaseTower(&b);
  }
  ReleaseTower(&net);
  ReleaseTower(&netlist);
  if (netId) *netId = info[0];
  return name;
}

// ---- Nodes --------------------------------------------------------------------------------------

std::uint32_t AddNodeToNet(const char* netName, const char* designator, const char* padName) {
  const CurrentWindowData* w = ActiveWindowData;
  if (!w || !designator || !padName) return 0;
  Tower* netlist = OpenNetlist(w->design);
  Tower* net = FindNetByName(netlist, netName);
  if (!net) {
    ReleaseTower(&netlist);
    return 0;
  }
  // A damaged or missing list starts again from the net's nodes, each its own group.
  SubNetList list;
  std::vector<std::uint32_t> groups;
  // The copy takes count + 1 entries because the list has one for index 0 before those of the
  // nodes.
  if (EnsureSubNetList(net, &list)) {
    groups.push_back(list.count);
    groups.insert(groups.end(), list.parent, list.parent + list.count + 1);
  } else {
    groups = IdentityGroups(static_cast<std::uint32_t>(Children(net, Type_SubNetHier).size()));
  }
  // The new node starts as a group of its own, and the old groups stay. For example {2, 0, 1, 1},
  // with nodes 1 and 2 in one group, becomes {3, 0, 1, 1, 3}.
  const std::uint32_t node = groups[0] + 1;
  groups[0] = node;
  groups.push_back(node);
  WriteGroups(net, groups);

  if (Tower* hier = InsertEmptyEntity(net, Type_SubNetHier)) {
    InsertNode(hier, Type_ImportedDesignator, designator, padName);
    // Ties the record to its entry in the group list; RemoveNodeFromNet later reads the node id
    // from here.
    Tower* xref = InsertEntity(hier, 4, Type_Xref, &node);
    ReleaseTower(&xref);
    ReleaseTower(&hier);
  }
  Tower* symbol = FindImportedSymbol(netlist, designator);
  if (!symbol) {
    symbol = InsertEmptyEntity(netlist, Type_ImportedSymbol);
    if (symbol) {
      Tower* d = InsertEntity(symbol, static_cast<std::uint32_t>(std::strlen(designator) + 1), Type_ImportedDesignator,
                              designator);
      ReleaseTower(&d);
    }
  }
  // The symbol's side of the connection: the same pad, but with the net name where the net's own
  // node has the designator.
  if (symbol) InsertNode(symbol, Type_NetName, netName, padName);
  ReleaseTower(&symbol);
  ReleaseTower(&net);
  ReleaseTower(&netlist);
  return node;
}

int RemoveNodeFromNet(const char* netName, const char* designator, const char* padName) {
  const CurrentWindowData* w = ActiveWindowData;
  Tower* netlist = w ? OpenNetlist(w->design) : nullptr;
  if (!netlist) return 1;
  Tower* net = FindNetByName(netlist, netName);
  std::uint32_t removed = 0;
  bool found = false;
  // With no net of that name the loop has nothing to visit, and the function returns 0 below.
  for (OwnedTower& hier : Children(net, Type_SubNetHier)) {
    Tower* node = NewestChildTower(hier.get(), Type_ImportedNetNodeHier);
    const bool match = SameDesignator(Text(node, Type_ImportedDesignator), designator) &&
                       SameText(Text(node, Type_ImportedPadName), padName);
    ReleaseTower(&node);
    if (!match) continue;
    // The id has to be read before the record is deleted; every renumbering step below compares
    // with it.
    removed = XrefOf(hier.get());
    found = true;
    Tower* gone = hier.release();
    DeleteEntity(gone);
    ReleaseTower(&gone);
    break;
  }
  if (!found) {
    ReleaseTower(&net);
    ReleaseTower(&netlist);
    return 0;
  }
  const std::uint32_t netId = GetEntityNetId(net, kNetIdFirst);
  // Collected again after the delete, so the size is the new node count.
  std::vector<OwnedTower> remaining = Children(net, Type_SubNetHier);
  // The groups the copper made are stale now: every node is its own group
  // until the copper is looked at again.
  WriteGroups(net, IdentityGroups(static_cast<std::uint32_t>(remaining.size())));
  if (Tower* symbol = FindImportedSymbol(netlist, designator)) {
    // One node alone is taken out, since the symbol can have other pads on the same net. The
    // symbol record itself stays, even without nodes.
    for (OwnedTower& node : Children(symbol, Type_ImportedNetNodeHier)) {
      if (!SameText(Text(node.get(), Type_NetName), netName) || !SameText(Text(node.get(), Type_ImportedPadName), padName))
        continue;
      Tower* gone = node.release();
      DeleteEntity(gone);
      ReleaseTower(&gone);
      break;
    }
    ReleaseTower(&symbol);
  }
  // Closes the gap in the node ids: when node 2 of 4 goes, 3 becomes 2 and 4 becomes 3. The pins
  // and pad items below follow the same rule, and those of the removed node lose their net.
  for (const OwnedTower& hier : remaining) {
    std::uint8_t* x = ChildPayloadOfAtLeast(hier.get(), Type_Xref, 4);
    if (x && ReadU32(x, 0) > removed) WriteU32(x, 0, ReadU32(x, 0) - 1);
  }
  ForEachPin(w->design, [&](const Tower* pin) {
    if (GetEntityNetId(pin, kNetIdFirst) != netId) return;
    const std::uint32_t node = GetEntityNetId(pin, kNetIdSecond);
    if (node == removed) SetPinNet(pin, 0, 0);
    else if (node > removed) SetPinNet(pin, netId, node - 1);
  });
  ForEachPadItem([&](PinLabelItem* pad) {
    if (pad->pinWords[0] != netId) return;
    if (pad->pinWords[1] == removed) SetPadItemNet(pad, 0, 0, nullptr);
    else if (pad->pinWords[1] > removed) --pad->pinWords[1];
  });
  int deleted = 0;
  // This must follow the passes over pins and pad items: DeleteNet may give netId to the net with
  // the highest id, whose pins those passes would then change by mistake.
  if (remaining.size() < 2) {
    DeleteNet(netlist, net);
    deleted = 1;
  }
  ReleaseTower(&net);
  ReleaseTower(&netlist);
  return deleted;
}

// ---- Nets ---------------------------------------------------------------------------------------

void RenumberNetId(std::uint32_t oldId, std::uint32_t newId) {
  const CurrentWindowData* w = ActiveWindowData;
  // Id 0 marks a pin without a net, so renumbering from it would put all unconnected pins on one
  // net.
  if (!w || oldId == 0) return;
  ForEachPin(w->design, [&](const Tower* pin) {
    if (GetEntityNetId(pin, kNetIdFirst) != oldId) return;
    // The mask leaves out kNetIdSecond, so the pin keeps its node id and the 0 is only a filler.
    // The pad items below likewise keep their node id and name.
    if (newId) SetEntityNetIds(pin, kNetIdFirst | kNetIdPadWrite, newId, 0);
    else SetPinNet(pin, 0, 0);
  });
  ForEachPadItem([&](PinLabelItem* pad) {
    if (pad->pinWords[0] != oldId) return;
    if (newId) pad->pinWords[0] = newId;
    else SetPadItemNet(pad, 0, 0, nullptr);
  });
}

void RemoveImportedNodesOfNet(const Tower* netlist, const char* netName) {
  if (!netName) return;
  for (const OwnedTower& symbol : Children(netlist, Type_ImportedSymbol)) {
    for (OwnedTower& node : Children(symbol.get(), Type_ImportedNetNodeHier)) {
      // The loop goes on after a match, since several pads of one symbol can be on the net.
      if (!SameText(Text(node.get(), Type_NetName), netName)) continue;
      Tower* gone = node.release();
      DeleteEntity(gone);
      ReleaseTower(&gone);
    }
  }
}

void RenameImportedNodesOfNet(const Tower* netlist, const char* oldName, const char* newName) {
  if (!oldName || !newName) return;
  // Copies, since a caller's pointer may lead into the name records that ReplaceText deletes.
  const std::string from(oldName), to(newName);
  for (const OwnedTower& symbol : Children(netlist, Type_ImportedSymbol))
    for (const OwnedTower& node : Children(symbol.get(), Type_ImportedNetNodeHier))
      if (SameText(Text(node.get(), Type_NetName), from.c_str())) ReplaceText(node.get(), Type_NetName, to.c_str());
}

void DeleteNet(const Tower* netlist, const Tower* net) {
  if (!netlist || !net) return;
  // Taken while the net still counts; as ids are dense, the count is also the highest id.
  const std::uint32_t last = CountNets(netlist);
  const std::uint32_t id = GetEntityNetId(net, kNetIdFirst);
  if (const char* name = NetNameOfNet(net)) {
    const std::string own(name);
    RemoveImportedNodesOfNet(netlist, own.c_str());
  }
  // The deleted net's pins must be cleared before the id is given away, or the pins that take it
  // over would be cleared too. Deleting net 2 of 5 sets the pins of net 2 to 0, then moves those
  // of net 5 to 2 and writes 2 into that net's Net Info. Deleting net 5 itself moves nothing.
  RenumberNetId(id, 0);
  if (id != last) {
    for (const OwnedTower& other : Children(netlist, Type_Net)) {
      if (TowerEntity(other.get()) == TowerEntity(net) || GetEntityNetId(other.get(), kNetIdFirst) != last) continue;
      RenumberNetId(last, id);
      if (std::uint32_t* info = GetNetInfo(other.get())) info[0] = id;
      break;
    }
  }
  // The delete works on a duplicate, so the caller's Tower is left alone and the caller still has
  // to release it.
  Tower* gone = DuplicateTower(net);
  DeleteEntity(Positioned(gone));
  ReleaseTower(&gone);
}

// ---- Designators --------------------------------------------------------------------------------

void RenameDesignatorInNetlist(const char* oldDesignator, const char* newDesignator) {
  const CurrentWindowData* w = ActiveWindowData;
  Tower* netlist = w ? OpenNetlist(w->design) : nullptr;
  if (!netlist || !oldDesignator || !newDesignator) {
    ReleaseTower(&netlist);
    return;
  }
  const std::string from(oldDesignator), to(newDesignator);
  // The comparison ignores case, but the new designator is written exactly as given.
  const auto rename = [&](const Tower* holder) {
    if (SameDesignator(Text(holder, Type_ImportedDesignator), from.c_str()))
      ReplaceText(holder, Type_ImportedDesignator, to.c_str());
  };
  for (const OwnedTower& net : Children(netlist, Type_Net))
    for (const OwnedTower& hier : Children(net.get(), Type_SubNetHier))
      for (const OwnedTower& node : Children(hier.get(), Type_ImportedNetNodeHier)) rename(node.get());
  // Only the symbol record itself holds a designator here; the nodes below it have a net name and
  // a pad name, so they need no visit.
  for (const OwnedTower& symbol : Children(netlist, Type_ImportedSymbol)) rename(symbol.get());
  ReleaseTower(&netlist);
}

void RemoveSymbolFromNetlist(const char* designator) {
  CurrentWindowData* w = ActiveWindowData;
  Tower* netlist = w ? OpenNetlist(w->design) : nullptr;
  Tower* symbol = netlist && designator ? FindImportedSymbol(netlist, designator) : nullptr;
  if (!symbol) {
    ReleaseTower(&netlist);
    return;
  }
  // The designator may be text of the very symbol being removed, so a copy is used from here on.
  const std::string own(designator);
  // The names are copied out first, because RemoveNodeFromNet deletes the node records they come
  // from, and a net it deletes takes its other imported nodes along.
  std::vector<std::pair<std::string, std::string>> nodes;
  for (const OwnedTower& node : Children(symbol, Type_ImportedNetNodeHier)) {
    const char* net = Text(node.get(), Type_NetName);
    const char* pad = Text(node.get(), Type_ImportedPadName);
    if (net && pad) nodes.emplace_back(net, pad);
  }
  ReleaseTower(&symbol);
  // A net may vanish before all its pairs are handled: if both pads of a two-node net are on this
  // symbol, the first call deletes the net and the second finds none and returns 0.
  for (const auto& [net, pad] : nodes) RemoveNodeFromNet(net.c_str(), own.c_str(), pad.c_str());
  ComponentBinRemoveComponent(own.c_str());
  AddConsoleMessage(static_cast<ConsolePane*>(w->Console), kNetChangeKind, 0, 0, 0, kLogNotice,
                    "\"%s\" deleted from the diagram.", own.c_str());
  // The first Tower on the symbol was released before the nodes were removed, so the record is
  // looked up again.
  if (Tower* gone = FindImportedSymbol(netlist, own.c_str())) {
    DeleteEntity(gone);
    ReleaseTower(&gone);
  }
  ReleaseTower(&netlist);
  ClearUndoHistory(w->design);
}
