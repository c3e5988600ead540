// pl3_projectgen padlibrary <library.p3l> <item> and pads <library.p3l> <item>:
// a library holding one checked pad stack for the Pad Matrix window check,
// and the pads of a PCB symbol saved into a library, read back by our reader.
#pragma once

namespace projectgen {

// A new library holding the item: a round through-hole pad stack of
// 0.8 mm radius on the top and bottom copper, its check passed. 0, or 1
// after a message.
int WritePadLibrary(const char* file, const char* item);
// Prints "pads <count>" for the PCB symbol item of the library, then
// "pad <x> <y>" for each pad's placement in world units. 0, or 1 after a
// message.
int ListSymbolPads(const char* file, const char* item);

}  // namespace projectgen
