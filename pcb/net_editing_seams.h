// What the net-editing tool asks of the ratsnest and of the component bin
// (the net connectivity it asks of is drc/net_connectivity.h). Their owners
// define them (the bin's sender is ui/component_bin_removal.cpp); tests link
// recording fakes.
#pragma once
#include <cstdint>

// The ratsnest of one net brought up to date after its nodes changed: the
// changed-net list becomes just that net, the full-rebuild flag is cleared
// and the net's stored lines are rebuilt (UpdateChangedNetMembers).
void RebuildNetRatsnest(std::uint32_t netId);
// Sets (show non-zero) or clears the net's shown bit (0x10 of its Net Info)
// and makes every line of the net visible.
void ShowNetRatsnest(std::uint32_t netId, int show);

// Takes the component of the designator out of the component bin pane.
void ComponentBinRemoveComponent(const char* designator);
