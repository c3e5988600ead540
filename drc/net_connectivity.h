// Net connectivity: each net's Sub Net list, a union-find forest over the
// net's nodes that says which of its pins copper (or a connection record)
// already joins, and the copper flood that merges them. The ratsnest draws a
// line only between nodes of different groups; the routing checks count the
// groups.
//
// Sub Net lists come from files: a list whose count runs past its payload,
// or whose parent entries name a node above the count, is treated as missing
// and never read past.
#pragma once
#include <cstdint>

#include "geometry/types.h"

struct Tower;
struct DisplayItem;

constexpr std::uint16_t kTypeNetConnection = 12054;  // {u32 node, u32 node} under a Net

// A checked view of a stored Sub Net list: n nodes, parent[0..n].
struct SubNetList {
  std::uint32_t count = 0;
  std::uint32_t* parent = nullptr;  // into the stored payload
};

// Reads the newest Sub Net list of the net; 1 when one is stored and sound.
int ReadSubNetList(const Tower* net, SubNetList* list);
// The net's sound Sub Net list, a damaged one replaced (and a missing one
// created) by the identity over the net's nodes; 0 when none could be made.
int EnsureSubNetList(const Tower* net, SubNetList* list);

// The root of node i, the path left as it was.
std::uint32_t FindSubNetRoot(const SubNetList& list, std::uint32_t i);
// Every node from n down to 1 points straight at its root.
void FlattenSubNets(SubNetList& list);
// Joins the groups of nodes i and j: the smaller root becomes the root of
// both, both paths are compressed; 1 when they were apart. Nodes outside the
// list are ignored (0).
int UniteNodes(SubNetList& list, std::uint32_t i, std::uint32_t j);

// For every net of the design: drops its Rats Nest Info lines, resets its
// Sub Net list to single-node groups (creating a missing one) and joins the
// two nodes of each of its connection records.
void InitNetConnectivity(const Tower* design);
// The same for the one net of the active design whose number is netNumber.
void InitNetConnectivityOfNet(std::uint32_t netNumber);
// Joins the groups of the net's pins that the active window's copper
// connects, flooding from each pad of the net whose box meets the box (the
// whole board for null); net number 0 does so for every net (after
// InitNetConnectivity this recomputes all groups from copper). Builds and
// frees the copper index. Returns the number of joins made, -1 when the net
// or the display list is missing.
int UpdateNetConnectivity(std::uint32_t netNumber, const pl3::Box* box);

// The net's separate connection groups minus one: 0 for a single node,
// -1 without a (sound) Sub Net list.
int CountUnroutedConnections(const Tower* net);
// 1 when CountUnroutedConnections is 0.
int IsNetFullyRouted(const Tower* net);
// Logs (kind 1) the pin that stands for each of the net's connection groups
// but the one of its lowest node: at the pin's board position, or "(Symbol
// has not been placed)" without one. Returns the number of those groups:
// 0 for a single node, -1 without a (sound) Sub Net list.
int ReportUnroutedPins(const Tower* net);

// 1 when the item is part of a placed pad.
int IsPadItem(const DisplayItem* item);
// The net and node of a copper item: a pad's are those of its placed pad,
// any other item's those of its entity. 0 when the item carries none.
void GetItemNetNode(const DisplayItem* item, std::uint32_t* net, std::uint32_t* node);

// HasNetHierGroup (app/startup_seams.h): 1 when the design has a netlist.
// PrepareDesignConnectivity (app/frame_hub_seams.h, drc/design_connectivity.cpp):
// gives every net of a loaded board a sound Sub Net list, creating missing
// ones and replacing damaged ones by single-node groups; sound lists keep
// their groups.
