// pl3_projectgen padlibrary <library.p3l> <item>: a library holding one
// checked pad stack for the Pad Matrix window check.
#pragma once

namespace projectgen {

// A new library holding the item: a round through-hole pad stack of
// 0.8 mm radius on the top and bottom copper, its check passed. 0, or 1
// after a message.
int WritePadLibrary(const char* file, const char* item);

}  // namespace projectgen
