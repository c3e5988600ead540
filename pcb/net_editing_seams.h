// What the net-editing tool asks of the ratsnest, of the rule checker's net
// connectivity and of the component bin. Their owners define them; until
// they land the program links the stand-ins of
// pending/net_editing_seams_pending.cpp (no ratsnest is redrawn, no copper is
// flooded, the bin is left alone) and tests link recording fakes.
#pragma once
#include <cstdint>

#include "geometry/types.h"

// The ratsnest of one net brought up to date after its nodes changed: the
// changed-net list becomes just that net, the full-rebuild flag is cleared
// and the net's stored lines are rebuilt (UpdateChangedNetMembers).
void RebuildNetRatsnest(std::uint32_t netId);
// Sets (show non-zero) or clears the net's shown bit (0x10 of its Net Info)
// and makes every line of the net visible.
void ShowNetRatsnest(std::uint32_t netId, int show);

// Joins the groups of the net's pins that the active window's copper
// connects, flooding from each pad of the net whose box meets the box (the
// whole board for null); the number of joins, -1 when the net or the display
// list is missing.
int UpdateNetConnectivity(std::uint32_t netNumber, const pl3::Box* box);

// Takes the component of the designator out of the component bin pane.
void ComponentBinRemoveComponent(const char* designator);
