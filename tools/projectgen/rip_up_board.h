// pl3_projectgen ripup <file.p3p> <item>
//
// A project holding one board for the rip-up screen check: on the top
// layer a lone track to draw on from, and a run of two tracks to take back
// from its end; a placed symbol U1 of three pads "1", "2" and "3" in a row,
// whose Imported Symbol in the netlist holds the swap group {1, 2, 3}.
// Prints "view <zoom> <origin x> <origin y>", the tracks ("track ..." lines:
// the lone one, then the run in order) and "pad U1 <name> <x> <y>" for each
// pad. Every point lies on the 1 mm grid a new board snaps to.
#pragma once

namespace projectgen {

int WriteRipUpBoard(const char* file, const char* item);

}  // namespace projectgen
