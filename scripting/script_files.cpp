// The file functions of the io and os libraries as scripts see them: paths
// in the program's form or the host's, and only regular files. A device, a
// pipe or the terminal could keep a read (or an open) waiting inside the C
// library for ever, out of reach of the watchdog's hook; the check comes
// before the library's own function opens anything.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "lauxlib.h"
#include "lualib.h"
#include "platform/kernel_files.h"
#include "platform/shell_execute.h"
#include "scripting/script_guards.h"
#include "scripting/script_watchdog.h"

namespace {

// What a wrapped function does with the file its first argument names.
enum PathCheck : int {
  kNoCheck = 0,   // os.remove, os.rename: nothing is opened
  kReads = 1,     // io.lines, io.input
  kByMode = 2,    // io.open: reads when its mode has "r" or "+"
  kWrites = 3,    // io.output
};

// The wrapped function (upvalue 1) called with the arguments; its results.
int CallWrapped(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

bool ModeReads(const char* mode) {
  for (const char* c = mode; *c; ++c)
    if (*c == 'r' || *c == '+') return true;
  return false;
}

// The first `paths` string arguments in the program's form become host
// paths; then the file of the first is checked, and the library's own
// function (upvalue 1) runs. io.open answers a refusal as it answers any
// failure to open (nil and the message); the others raise it.
int CallWithHostPaths(lua_State* L) {
  const int paths = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
  const int check = static_cast<int>(lua_tointeger(L, lua_upvalueindex(3)));
  for (int i = 1; i <= paths && i <= lua_gettop(L); ++i) {
    if (lua_type(L, i) != LUA_TSTRING || !IsProgramPath(lua_tostring(L, i))) continue;
    lua_pushstring(L, pl3::HostPath(lua_tostring(L, i)).c_str());
    lua_replace(L, i);
  }
  if (check != kNoCheck && lua_type(L, 1) == LUA_TSTRING) {
    const bool reads = check == kReads || (check == kByMode && ModeReads(luaL_optstring(L, 2, "r")));
    const std::string refusal = ScriptFileRefusal(lua_tostring(L, 1), reads);
    if (!refusal.empty() && check == kByMode) {
      lua_pushnil(L);
      lua_pushstring(L, refusal.c_str());
      return 2;
    }
    if (!refusal.empty()) return luaL_error(L, "%s", refusal.c_str());
  }
  return CallWrapped(L);
}

// Replaces `table`[`name`] (the table on top of the stack) by `wrapper`
// with the original function as its first upvalue and the integers after it.
void Wrap(lua_State* L, const char* name, lua_CFunction wrapper, std::initializer_list<int> values) {
  lua_getfield(L, -1, name);
  for (int value : values) lua_pushinteger(L, value);
  lua_pushcclosure(L, wrapper, 1 + static_cast<int>(values.size()));
  lua_setfield(L, -2, name);
}

// True when the value at the index is the file handle of the standard input.
bool IsStandardInput(lua_State* L, int index) {
  auto* file = static_cast<FILE**>(luaL_checkudata(L, index, LUA_FILEHANDLE));
  return file && *file == stdin;
}

// io.read, and io.lines without a file name: the default input file, which
// is the standard input until io.input names another, may not be it.
// Upvalue 2 is io.input; upvalue 3 is 1 for io.lines.
int ReadDefaultInput(lua_State* L) {
  const bool lines = lua_tointeger(L, lua_upvalueindex(3)) != 0;
  if (!lines || lua_isnoneornil(L, 1)) {
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_call(L, 0, 1);
    const bool standard = IsStandardInput(L, -1);
    lua_pop(L, 1);
    if (standard) return luaL_error(L, "%s", kStandardInputText);
  }
  return CallWrapped(L);
}

// file:read and file:lines: not on the standard input's handle.
int ReadFileMethod(lua_State* L) {
  if (IsStandardInput(L, 1)) return luaL_error(L, "%s", kStandardInputText);
  return CallWrapped(L);
}

int RefusePopen(lua_State* L) { return luaL_error(L, "%s", kPopenText); }

// os.execute, bounded by the time the script has left: a command still
// running then is killed and the script stopped with the time-up line. While
// it waits the watchdog goes on, so that Stop (or the session's end) kills
// the command and stops the script as well.
int ExecuteWithinScriptTime(lua_State* L) {
  const char* command = luaL_optstring(L, 1, nullptr);
  if (!command) {
    lua_pushinteger(L, 1);  // a shell is there
    return 1;
  }
  pl3::CommandEnd end = pl3::CommandEnd::Finished;
  const int status = pl3::RunShellCommandWithin(command, ScriptTimeLeftMs(), &end, &KeepScriptWaiting);
  if (end == pl3::CommandEnd::TimedOut) StopScriptForTime(L);
  if (end == pl3::CommandEnd::Stopped) RaiseScriptStop(L);
  lua_pushinteger(L, status);
  return 1;
}

// The file handles' metatable kept out of the scripts' hands. Its __gc
// closes a handle that is collected, and Lua runs a finaliser with the hooks
// off: a script that could put a loop of its own there (through getmetatable
// on a handle, or through the handle's __index, which the library points at
// the metatable itself) would hold the program where neither Stop nor the
// time limit reaches it. The methods move to a table of their own, which
// holds no metamethod, and getmetatable answers kLockedMetatableText.
void LockFileHandleMetatable(lua_State* L) {
  luaL_getmetatable(L, LUA_FILEHANDLE);
  const int meta = lua_gettop(L);
  lua_newtable(L);
  const int methods = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, meta) != 0) {
    const bool metamethod = lua_type(L, -2) == LUA_TSTRING && std::string_view(lua_tostring(L, -2)).starts_with("__");
    if (metamethod) {
      lua_pop(L, 1);
      continue;
    }
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, methods);
  }
  lua_setfield(L, meta, "__index");
  lua_pushstring(L, kLockedMetatableText);
  lua_setfield(L, meta, "__metatable");
  lua_pop(L, 1);
}

}  // namespace

bool IsProgramPath(const char* text) {
  const bool drive = ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')) && text[1] == ':';
  return drive || text[0] == '\\';
}

std::string ScriptFileRefusal(const std::string& hostPath, bool reads) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(hostPath, error);
  // Nothing there, or nothing to be learnt: the open itself answers.
  if (error || status.type() == fs::file_type::not_found) return {};
  if (status.type() != fs::file_type::regular) return hostPath + ": " + kNotRegularFileText;
  if (reads) {
    const std::uintmax_t size = fs::file_size(hostPath, error);
    if (!error && size > kScriptFileLimit) return hostPath + ": " + kFileTooLargeText;
  }
  return {};
}

void GuardScriptFiles(lua_State* L) {
  lua_getglobal(L, "io");
  lua_getfield(L, -1, "input");  // the library's own, for the reads below
  const int input = lua_gettop(L);
  for (const char* name : {"read", "lines"}) {
    lua_getfield(L, -2, name);
    lua_pushvalue(L, input);
    lua_pushinteger(L, name[0] == 'l' ? 1 : 0);
    lua_pushcclosure(L, &ReadDefaultInput, 3);
    lua_setfield(L, -3, name);
  }
  lua_pop(L, 1);
  Wrap(L, "open", &CallWithHostPaths, {1, kByMode});
  Wrap(L, "lines", &CallWithHostPaths, {1, kReads});
  Wrap(L, "input", &CallWithHostPaths, {1, kReads});
  Wrap(L, "output", &CallWithHostPaths, {1, kWrites});
  lua_pushcfunction(L, &RefusePopen);
  lua_setfield(L, -2, "popen");
  lua_pop(L, 1);

  luaL_getmetatable(L, LUA_FILEHANDLE);
  Wrap(L, "read", &ReadFileMethod, {});
  Wrap(L, "lines", &ReadFileMethod, {});
  lua_pop(L, 1);

  lua_getglobal(L, "os");
  Wrap(L, "remove", &CallWithHostPaths, {1, kNoCheck});
  Wrap(L, "rename", &CallWithHostPaths, {2, kNoCheck});
  lua_pushcfunction(L, &ExecuteWithinScriptTime);
  lua_setfield(L, -2, "execute");
  lua_pop(L, 1);

  LockFileHandleMetatable(L);
}
