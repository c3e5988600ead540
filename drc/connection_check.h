// The connection check: floods the board's copper from every pad that
// carries a net, gives the copper it reaches that net, joins the net's nodes
// that the copper connects, and reports copper that joins pads of different
// nets or pads without a net ("Net Conflict", "Extra Connection", "Unknown
// Connection" markers, console lines of kind 1). Works over the copper index
// (drc/drc_bins.h) that the caller has built for the active window.
#pragma once
#include <cstdint>
#include <vector>

#include "drc/net_connectivity.h"

struct DRCMember;

// One entry of the per-net node table of a check run.
struct NetNodeEntry {
  std::uint32_t changed = 0;            // a flood joined nodes of the net
  SubNetList list;                      // into the stored Sub Net list
  std::vector<std::uint8_t> nodeFlags;  // n + 1 bytes; bit 0: reached through a thermal break
};

// The net and node a flood carries.
struct FloodContext {
  std::uint32_t net = 0;
  std::uint32_t node = 0;
};

// Fills the node table from the active design's nets (a missing or damaged
// Sub Net list becomes the identity), and frees it.
void BuildNetNodeTable();
void FreeNetNodeTable();
// The table's entry of a net number, or null.
NetNodeEntry* FindNetNodeEntry(std::uint32_t net);
// Every net's list flattened (each node pointing at its root).
void FlattenAllSubNets();
// Node flags spread through each net's groups: a group's root takes the
// flags of its nodes, then every node takes its root's.
void PropagateNodeFlags();

// Floods from the member with the context (which a pad without a net may
// change for the rest of the flood); a violation clears *result.
void FloodConnection(DRCMember* member, FloodContext* context, int* result, std::uint32_t runIndex);
// Floods from every pad of layers 1 and 32 not yet visited whose net is
// netNumber (every pad with a net when everyNet is set) into the node table
// already built; 1 when no conflict was found, else 0.
int FloodPadConnections(std::uint32_t netNumber, int everyNet);
// The check over the pads of layers 1 and 32 whose net is netNumber, with
// its own node table: 1 when no conflict was found, else 0.
int CheckNetConnections(std::uint32_t netNumber);
