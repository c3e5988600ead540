/*
 * Follows touching copper from pads that carry a net, spreads that net over the copper and records
 * which of the net's nodes the copper joins. Each walk over layers 1 and 32 starts floods at
 * unvisited pads; FloodCopper then calls EnterConnection for the items it enters and
 * TouchConnection for the items they touch, and both share one ConnectionFlood. Joins and thermal
 * break flags go into NetNodeTable, so BuildNetNodeTable has to run before a flood and flattening
 * has to come before the table is freed. Nothing here clears the visited marks, so earlier marks
 * keep pads from starting a flood.
 */
#include "drc/connection_check.h"

#include <cstdio>
#include <unordered_map>

#include "app/check_progress.h"
#include "app/consoles.h"
#include "draw/display_list.h"
#include "drc/copper_flood.h"
#include "drc/drc_bins.h"
#include "drc/drc_markers.h"
#include "drc/drc_options.h"
#include "drc/drc_progress_dialog.h"
#include "drc/net_names.h"
#include "edit/window_data.h"
#include "objects/console_seams.h"
#include "objects/info_boxes.h"
#include "objects/net_ids.h"
#include "objects/payload_access.h"
#include "objects/type_codes.h"
#include "platform/reset_hooks.h"
#include "platform/user.h"
#include "store/tower.h"
#include "store/tower_queries.h"

namespace {

// The option under which copper may join a pad without a net: no violation,
// and the net is carried across.
constexpr std::uint16_t kOptionIgnoreUnnamedPads = 1016;

// The node table of the run (module state), keyed by net number, so that a
// net number beyond the count of nets (numbers are handed out afresh, and
// nets are dropped) still finds its entry.
std::unordered_map<std::uint32_t, NetNodeEntry> NetNodeTable;
[[maybe_unused]] const bool g_registered = pl3::RegisterGlobalReset([] { NetNodeTable.clear(); });

// What one flood carries.
struct ConnectionFlood {
  FloodContext* context;
  int* result;
  std::uint32_t runIndex;
  const Tower* design;
  bool carryAcrossUnnamed;
  HWND dialog;  // the run's progress dialog, or none
};

// Marks the violation where a person sees it: an info box of kind 1 over the
// two items and a console line of kind 1 with both entities attached.
void ReportViolation(const ConnectionFlood& flood, const DisplayItem* a, const DisplayItem* b, const char* marker,
                     const char* text) {
  *flood.result = 0;
  // The text goes in as an argument because net names in it may contain percent signs.
  if (flood.dialog) SendReportLine(flood.dialog, "%s", text);
  const DisplayItem* both[] = {a, b};
  MarkCheckFinding(marker, both, 2, ViolationMidpoint(both, 2), kFailureAtPosition, text);
}

bool EnterConnection(DRCMember* m, void* context) {
  auto* flood = static_cast<ConnectionFlood*>(context);
  const FloodContext& ctx = *flood->context;
  const DisplayItem* item = m->item;
  m->runIndex = flood->runIndex;
  if (item->flags & kItemKeepout) return false;
  // Noted before the text outline and non-plated test, so a thermal break with those flags still
  // marks its node. The size test guards against a node number beyond the net's list.
  if (item->kind == Type_ThermalBreak && ctx.net) {
    NetNodeEntry* entry = FindNetNodeEntry(ctx.net);
    if (entry && ctx.node < entry->nodeFlags.size()) entry->nodeFlags[ctx.node] |= 1;
  }
  if (item->flags & (kItemTextOutline | kItemNonPlated)) return false;
  // Pads are left alone: their stored net is what TouchConnection compares with the flood's, and
  // overwriting it would hide a conflict.
  if (!IsPadItem(item) && item->entity) SetEntityNetIds(item->entity, kNetIdFirst | kNetIdSecond, ctx.net, ctx.node);
  return true;
}

void TouchConnection(DRCMember* m, DRCMember* x, void* context) {
  auto* flood = static_cast<ConnectionFlood*>(context);
  FloodContext& ctx = *flood->context;
  if (!IsPadItem(x->item)) return;
  std::uint32_t padNet = 0, padNode = 0;
  GetItemNetNode(x->item, &padNet, &padNode);
  char text[600];
  // Four cases follow: the same net joins the two nodes, no net on either side is an unknown
  // connection, two different nets conflict, and a net on just one side is carried across or
  // reported as extra.
  if (padNet == ctx.net && padNet != 0) {
    NetNodeEntry* entry = FindNetNodeEntry(padNet);
    if (entry && UniteNodes(entry->list, ctx.node, padNode)) entry->changed = 1;
  } else if (padNet == ctx.net) {
    const Tower* a = m->item->entity;
    const Tower* b = x->item->entity;
    const bool sameEntity = a && b && TowerEntity(a) == TowerEntity(b);
    if (!flood->carryAcrossUnnamed && !sameEntity)
      ReportViolation(*flood, m->item, x->item, "Unknown Connection", "Unknown connection");
  } else if (padNet != 0 && ctx.net != 0) {
    // Two names cut to 280 characters plus 17 of fixed text and the terminator need 578 bytes,
    // which fits the 600 of text.
    std::snprintf(text, sizeof text, "Net conflict (%.280s, %.280s)", GetNetNameOrUnknown(ctx.net),
                  GetNetNameOrUnknown(padNet));
    ReportViolation(*flood, m->item, x->item, "Net Conflict", text);
  } else if (flood->carryAcrossUnnamed) {
    // The pad keeps its stored net; the check's own item takes the flood's
    // (the clearance check reads it there), or an unnamed flood takes the pad's.
    if (ctx.net == 0) {
      // Writes through to the caller's context, so the rest of the flood carries the pad's net.
      // The walks in this file start only from a non-zero net; this serves a FloodConnection call
      // given net 0.
      ctx = {padNet, padNode};
    } else {
      // PrepareDRCItems leaves these values on a pad without a net while option 1016 is on, so
      // this check has to run before the clearance check that uses them.
      x->item->work[0] = ctx.net;
      x->item->work[1] = ctx.node;
    }
  } else {
    std::snprintf(text, sizeof text, "Extra connection on %.560s", GetNetNameOrUnknown(ctx.net ? ctx.net : padNet));
    ReportViolation(*flood, m->item, x->item, "Extra Connection", text);
  }
}

}  // namespace

void BuildNetNodeTable() {
  NetNodeTable.clear();
  const CurrentWindowData* w = ActiveWindowData;
  Tower* nets = w && w->design ? GetAllNetsTower(w->design) : nullptr;
  while (nets && FindNextEntity(nets)) {
    const std::uint8_t* info = ChildPayloadOfAtLeast(nets, Type_NetInfo, 4);
    if (!info) continue;
    const std::uint32_t number = ReadU32(info, 0);
    // When two nets share a number, the first one found keeps the entry.
    if (NetNodeTable.count(number)) continue;
    NetNodeEntry entry;
    // A net whose list cannot be had gets no entry; FindNetNodeEntry then returns null and the
    // flood skips its node records.
    if (!EnsureSubNetList(nets, &entry.list)) continue;
    // Nodes count from 1, so a list of 5 needs indexes 0 to 5, and index 0 is not used by the
    // propagation.
    entry.nodeFlags.assign(entry.list.count + 1, 0);
    NetNodeTable.emplace(number, std::move(entry));
  }
  ReleaseTower(&nets);
}

void FreeNetNodeTable() { NetNodeTable.clear(); }

// The pointer holds until the table is cleared; adding other nets does not move an entry.
NetNodeEntry* FindNetNodeEntry(std::uint32_t net) {
  const auto found = NetNodeTable.find(net);
  return found == NetNodeTable.end() ? nullptr : &found->second;
}

void FlattenAllSubNets() {
  for (auto& [number, entry] : NetNodeTable) FlattenSubNets(entry.list);
}

void PropagateNodeFlags() {
  // Two passes are needed: with nodes 1 and 3 under root 2 and only node 3 flagged, a single pass
  // would handle node 1 before the flag reached the root.
  for (auto& [number, entry] : NetNodeTable) {
    std::vector<std::uint8_t>& flags = entry.nodeFlags;
    const SubNetList& list = entry.list;
    // Through the roots, so that a list not yet flattened spreads as well.
    for (std::uint32_t i = 1; i <= list.count; ++i) flags[FindSubNetRoot(list, i)] |= flags[i];
    for (std::uint32_t i = 1; i <= list.count; ++i) flags[i] |= flags[FindSubNetRoot(list, i)];
  }
}

void FloodConnection(HWND dialog, DRCMember* member, FloodContext* context, int* result, std::uint32_t runIndex) {
  const CurrentWindowData* w = ActiveWindowData;
  const Tower* design = w ? w->design : nullptr;
  ConnectionFlood flood{context, result, runIndex, design,
                        design && IsDRCOptionOn(design, kOptionIgnoreUnnamedPads) != 0, dialog};
  CopperFloodHooks hooks;
  hooks.enter = EnterConnection;
  hooks.touch = TouchConnection;
  hooks.context = &flood;
  FloodCopper(member, hooks);
}

// Pads without a net never start a flood, even with everyNet set, when netNumber is ignored. These
// floods have no dialog and all use run index 0.
int FloodPadConnections(std::uint32_t netNumber, int everyNet) {
  int result = 1;
  for (int layer : {1, 32}) {
    for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next) {
      for (DRCMember* m = cell->first; m; m = m->next) {
        if (m->visited || !IsPadItem(m->item)) continue;
        FloodContext context;
        GetItemNetNode(m->item, &context.net, &context.node);
        if (context.net == 0 || (!everyNet && context.net != netNumber)) continue;
        FloodConnection(nullptr, m, &context, &result, 0);
      }
    }
  }
  return result;
}

int CheckNetConnections(std::uint32_t netNumber) {
  BuildNetNodeTable();
  const int result = FloodPadConnections(netNumber, 0);
  // Has to come before the table is freed, because it finds the lists through the table's entries.
  FlattenAllSubNets();
  FreeNetNodeTable();
  return result;
}

int CheckConnections(HWND dialog, const volatile std::uint32_t* cancelFlag) {
  if (dialog) {
    // The range counts every member and not just pads, as walked does below, so the bar ends full.
    const std::uint32_t members = CountDRCMembers(1) + CountDRCMembers(32);
    SendMessageA(dialog, kProgressSetRange, kDRCConnectionsBar, static_cast<LPARAM>(members));
    PumpDialogMessages(dialog);
  }
  int result = 1;
  std::uint32_t runIndex = 0;
  std::uint32_t walked = 0;
  ProgressClock clock;
  for (int layer : {1, 32}) {
    for (DRCCell* cell = DRCBins.layers[layer]; cell; cell = cell->next) {
      for (DRCMember* m = cell->first; m; m = m->next) {
        if (!m->visited && IsPadItem(m->item)) {
          FloodContext context;
          GetItemNetNode(m->item, &context.net, &context.node);
          if (context.net != 0) FloodConnection(dialog, m, &context, &result, ++runIndex);
        }
        if (++walked % 10 != 0) continue;
        PumpWhenDue(dialog, clock, kDRCConnectionsBar, walked);
        // Read only at every tenth member. A cancelled run returns 0 like a failed one, skips the
        // flattening below and leaves the node table for the caller to free.
        if (cancelFlag && *cancelFlag) return 0;
      }
    }
  }
  FlattenAllSubNets();
  if (dialog) SendMessageA(dialog, kProgressSetPosition, kDRCConnectionsBar, static_cast<LPARAM>(walked));
  return result;
}
