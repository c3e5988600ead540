// The netlist from copper: the PCB editor rebuilds the design's netlist from
// what its copper connects. Every group of two or more named pads joined by
// touching copper becomes a net, numbered from 1 in flood order (layer 1,
// then layer 32) and named "N%.6d" with its number unless the old netlist
// gives the group a name; pins whose net changes under a kept name are
// listed on the console. The old netlist is replaced whole and the undo
// history cleared.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/types.h"
#include "platform/win_types.h"

struct DisplayItem;
struct DRCMember;
struct Tower;

// One pad a flood numbered.
struct NewNetPad {
  std::uint32_t oldNet;       // 0 when the pad had none
  const DisplayItem* item;    // the pad's item; its entity is the placed pin
  std::uint32_t node;         // position in the group, from 1
};

// The pads of one flood, in the order it reached them.
struct NewNetGroup {
  std::uint32_t net = 0;
  std::vector<NewNetPad> pads;
};

// GenerateNetsFromCopper (pcb/pcb_command_seams.h): the whole rebuild for
// the active design, shown in the view.

// The flood of one group over the copper index: numbers each named pad it
// reaches that this run has not numbered yet (its pin takes the group's net
// and the pad's node).
void AssignPadNets(DRCMember* member, NewNetGroup* group);
// 1 when the item is part of a placed pad whose pad has a name (a Label Hier).
int IsNamedPad(const DisplayItem* item);
// The designator of the pad's symbol and the pad's name ("" when missing),
// and, when position is given, the pad's board position (0 without one).
int GetPadDescription(const DisplayItem* item, std::string* designator, std::string* padName, pl3::Point* position);
// 1 when a Net of the netlist group has the name, exactly.
int HasNetNamed(const Tower* netlistGroup, const char* name);
