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
#include "platform/win_types.h"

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
// change for the rest of the flood); a violation clears *result and, with a
// dialog, is listed there as a report line.
void FloodConnection(HWND dialog, DRCMember* member, FloodContext* context, int* result, std::uint32_t runIndex);
// The connection check of a run over the index and the node table the run
// has built: floods from every pad of layers 1 and 32 that carries a net,
// each flood with the next run index; with a dialog its progress bar 3344
// moves and the queue is pumped every 10 members, when the cancel flag is
// then set the check returns 0. Every net's groups end flattened. 1 when no
// conflict was found.
int CheckConnections(HWND dialog, const volatile std::uint32_t* cancelFlag);
// Floods from every pad of layers 1 and 32 not yet visited whose net is
// netNumber (every pad with a net when everyNet is set) into the node table
// already built; 1 when no conflict was found, else 0.
int FloodPadConnections(std::uint32_t netNumber, int everyNet);
// The check over the pads of layers 1 and 32 whose net is netNumber, with
// its own node table: 1 when no conflict was found, else 0.
int CheckNetConnections(std::uint32_t netNumber);
