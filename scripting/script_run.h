// The script runner: one script file run in a fresh Lua state. Declared for
// the command table in app/script_seams.h; a file of its own, since the
// command table's tests fake it.
#pragma once
#include <cstddef>

// The memory one run may take; an allocation past it fails as Lua's "not
// enough memory" error, which ends the script like any other.
inline constexpr std::size_t kScriptMemoryLimit = 256u << 20;

// What one run's Lua state holds, in bytes.
struct ScriptMemory {
  std::size_t used = 0;
};
// The run's allocator (Lua's lua_Alloc, with a ScriptMemory as its data): a
// growth that would take `used` past kScriptMemoryLimit fails, however
// large the request.
void* AllocateForScript(void* data, void* block, std::size_t oldSize, std::size_t newSize);
