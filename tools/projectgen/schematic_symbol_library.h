// pl3_projectgen schsymbol <library.p3l> <item>: a library holding one
// checked schematic symbol, for the window check that places it.
#pragma once

namespace projectgen {

// A new library holding the item: a schematic symbol whose body is a square
// of half an inch about its origin (27.5 inches on both axes) with one pin
// at its left side, its check passed. 0, or 1 after a message.
int WriteSchematicSymbolLibrary(const char* file, const char* item);

}  // namespace projectgen
