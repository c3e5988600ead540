// The walk over touching copper in the copper index: from one member to every
// member that touches it (a gap of 0), then (unless told to stay on one
// layer) to the same item on its other layers, depth first in the order a
// recursive walk would take. The frames live on the heap, so a flood over a
// large board cannot exhaust the stack.
#pragma once

struct DRCMember;

struct CopperFloodHooks {
  // Called when the walk enters a member (already marked visited); false
  // stops the walk from spreading beyond it.
  bool (*enter)(DRCMember* member, void* context) = nullptr;
  // Called for a touching member x of m just before the walk enters it.
  void (*touch)(DRCMember* m, DRCMember* x, void* context) = nullptr;
  void* context = nullptr;
  // False: the walk stays on the start's layer and does not go on to the
  // same item's members on other layers.
  bool followRings = true;
};

// Floods from start, which must not be visited yet.
void FloodCopper(DRCMember* start, const CopperFloodHooks& hooks);
