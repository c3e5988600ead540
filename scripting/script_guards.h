// What keeps a script from harming the program beyond its own run: only
// source text is loaded (a precompiled chunk could corrupt memory, since
// Lua 5.1 does not verify bytecode), files are opened only when they are
// regular files, those read no larger than kScriptFileLimit (a device or a
// pipe could be read for ever inside one C call, where the watchdog's hook
// never runs), and the standard input and io.popen are closed to scripts.
#pragma once
#include <cstdint>
#include <string>

#include "lua.h"

// The largest file a script may read: the script itself, loadfile and
// dofile, and io.open for reading, io.lines and io.input.
inline constexpr std::uint64_t kScriptFileLimit = 64u << 20;

inline constexpr const char* kPrecompiledChunkText =
    "a precompiled chunk is refused: scripts are loaded from their source text only";
inline constexpr const char* kNotRegularFileText = "not a regular file: scripts open regular files only";
inline constexpr const char* kFileTooLargeText = "larger than 64 MB, the most a script may read";
inline constexpr const char* kStandardInputText = "scripts cannot read the standard input";
inline constexpr const char* kPopenText = "io.popen is not available in scripts";
// What getmetatable answers for a file handle.
inline constexpr const char* kLockedMetatableText = "locked";

// Why a script may not open the file at the host path (reading it when
// `reads`), as "<path>: <reason>"; empty when it may. A path that names
// nothing may be opened: the open itself then fails or creates the file.
std::string ScriptFileRefusal(const std::string& hostPath, bool reads);

// Loads a script file (its path in the program's form or the host's) as
// luaL_loadfile does, a first line starting with "#" skipped: pushes the
// chunk and returns 0, or pushes the message and returns non-zero.
int LoadScriptFile(lua_State* L, const char* path);

// Replaces loadstring, load, loadfile and dofile of the base library by
// versions that refuse precompiled chunks. (require and the package library
// are not opened for scripts.)
void GuardScriptLoaders(lua_State* L);

// Wraps the io and os functions that take paths: program paths are turned
// into host paths and the files are checked (ScriptFileRefusal) before the
// library opens them; reads from the standard input are refused and
// io.popen is replaced by a refusal. The file handles' metatable, whose
// __gc runs with the hooks off, is out of the scripts' reach.
void GuardScriptFiles(lua_State* L);

// A path in the program's own form: a drive and a colon, or a leading
// backslash ("C:\\home\\ann\\bom.csv", as browseforfile and splitpath give).
bool IsProgramPath(const char* text);
