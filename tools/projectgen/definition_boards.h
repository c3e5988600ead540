// pl3_projectgen definitions <board.p3p> <item> <library.p3l> <symbol> [taller]
//
// A project holding one board item whose two placed symbols R1 and R2 (a
// small round pad "1" under a silkscreen bar) are joined by the net "SIG" of
// an imported netlist, besides a definition that nothing uses and netlist
// mappings that name nothing; and a library holding the PCB symbol item
// <symbol>: one wide pad "1" inside a silkscreen box, its origin at the pad
// but away from its own zero, passed its check. Prints "view <zoom> <origin
// x> <origin y>", "pad <designator> <x> <y>" for each placed pad and
// "box <x1> <y1> <x2> <y2>", the library symbol's box about its origin.
// With "taller" the library's symbol is as it stands after a librarian's
// change: its box reaches twice as far above the pad.
#pragma once

int WriteDefinitionBoards(const char* boardFile, const char* item, const char* libraryFile, const char* symbol,
                          bool taller = false);
