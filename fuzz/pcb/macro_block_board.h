// The board the macro block fuzz target loads its items into, and its seed
// writer builds them on: a headless PCB window block over an empty design
// with copper and silkscreen layers, a display list, and one symbol
// definition of the PCB symbol item the seeds' block symbols name.
#pragma once
#include "pcb/macro_blocks.h"

struct CurrentWindowData;
struct Tower;

// The item path and library the definition came from.
constexpr char kFuzzSymbolItem[] = "\\Parts\\R0805";
constexpr char kFuzzSymbolLibrary[] = "C:\\Libraries\\Parts.p3l";

// Starts the store and the walker once; a new active block over a new board,
// or null.
CurrentWindowData* NewMacroBlockBoard();
// A new Tower on the board's one definition.
Tower* BoardDefinition(const CurrentWindowData& block);
// The block's design and display list go; the block is no longer active.
void FreeMacroBlockBoard(CurrentWindowData* block);
