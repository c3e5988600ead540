// The script runner: one script file run in a fresh Lua state. Declared for
// the command table in app/script_seams.h; a file of its own, since the
// command table's tests fake it.
#pragma once
#include <cstddef>

// The memory one run may take; an allocation past it fails as Lua's "not
// enough memory" error, which ends the script like any other.
inline constexpr std::size_t kScriptMemoryLimit = 256u << 20;
