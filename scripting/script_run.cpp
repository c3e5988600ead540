#include "scripting/script_run.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/script_seams.h"
#include "edit/window_data.h"
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "objects/view_seams.h"
#include "platform/file_checks.h"
#include "platform/kernel_files.h"
#include "platform/user.h"
#include "scripting/script_module.h"
#include "scripting/script_watchdog.h"

void* AllocateForScript(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
  auto* memory = static_cast<ScriptMemory*>(data);
  if (newSize == 0) {
    std::free(block);
    memory->used -= oldSize;
    return nullptr;
  }
  // The growth against the room left, so that a huge request cannot wrap
  // the sum around (what is used never passes the limit).
  if (newSize > oldSize && newSize - oldSize > kScriptMemoryLimit - memory->used) return nullptr;
  void* grown = std::realloc(block, newSize);
  if (!grown) return nullptr;
  memory->used = memory->used - oldSize + newSize;
  return grown;
}

namespace {

int RefuseOsExit(lua_State* L) { return luaL_error(L, "%s", kOsExitText); }

// A path in the program's own form: a drive and a colon, or a leading
// backslash ("C:\\home\\ann\\bom.csv", as browseforfile and splitpath give).
bool IsProgramPath(const char* text) {
  const bool drive = ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')) && text[1] == ':';
  return drive || text[0] == '\\';
}

// The file functions take paths in the program's form as well as the
// host's: the first `paths` string arguments in the program's form are
// turned into host paths before the library's own function runs.
int CallWithHostPaths(lua_State* L) {
  const int paths = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
  for (int i = 1; i <= paths && i <= lua_gettop(L); ++i) {
    if (lua_type(L, i) != LUA_TSTRING || !IsProgramPath(lua_tostring(L, i))) continue;
    lua_pushstring(L, pl3::HostPath(lua_tostring(L, i)).c_str());
    lua_replace(L, i);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

void TakeProgramPaths(lua_State* L, const char* library, const char* name, int paths) {
  lua_getglobal(L, library);
  lua_getfield(L, -1, name);
  lua_pushinteger(L, paths);
  lua_pushcclosure(L, &CallWithHostPaths, 2);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

// The libraries in their order, each opened through lua_call; os.exit would
// end the whole program without asking to save, so scripts get a refusal.
int OpenLibraries(lua_State* L) {
  for (lua_CFunction open : {&luaopen_base, &luaopen_string, &luaopen_table, &luaopen_math, &luaopen_io,
                             &luaopen_os}) {
    lua_pushcfunction(L, open);
    lua_call(L, 0, 0);
  }
  lua_getglobal(L, "os");
  lua_pushstring(L, "exit");
  lua_pushcfunction(L, &RefuseOsExit);
  lua_rawset(L, -3);
  lua_settop(L, 0);
  for (const char* name : {"open", "lines", "input", "output"}) TakeProgramPaths(L, "io", name, 1);
  TakeProgramPaths(L, "os", "remove", 1);
  TakeProgramPaths(L, "os", "rename", 2);
  OpenScriptModule(L);
  lua_settop(L, 0);
  return 0;
}

// The script file onto the stack as a chunk, as the interpreter's own
// loader would put it there, but read at most kScriptMaxFileBytes: a device
// or a FIFO would be read for ever or waited on, so it is refused with the
// file and the reason. A missing file keeps the interpreter's own message.
int LoadScript(lua_State* L, const char* path) {
  const std::string host = pl3::HostPath(path);
  std::string bytes;
  const pl3::FileCheck check = pl3::ReadRegularFile(path, kScriptMaxFileBytes, bytes);
  if (check.problem == pl3::FileProblem::kMissing) return luaL_loadfile(L, host.c_str());
  if (!check) {
    lua_pushstring(L, pl3::FileRefusal(path, check).c_str());
    return LUA_ERRFILE;
  }
  // A first line starting with '#' (an interpreter line) is skipped, its
  // line end kept so that line numbers in messages stay the file's.
  if (!bytes.empty() && bytes[0] == '#') bytes.erase(0, std::min(bytes.find('\n'), bytes.size()));
  return luaL_loadbuffer(L, bytes.data(), bytes.size(), ("@" + host).c_str());
}

void Run(lua_State* L, const char* path) {
  if (lua_cpcall(L, &OpenLibraries, nullptr) != 0) {
    WriteScriptError(L);
    return;
  }
  ScriptWatchdog watchdog(L);
  if (LoadScript(L, path ? path : "") != 0) {
    WriteScriptError(L);
    return;
  }
  lua_pushcfunction(L, &ScriptWriteConsole);
  lua_setglobal(L, "print");
  // A script that ran out of memory (a huge string) says so as any error does.
  const int status = lua_pcall(L, 0, LUA_MULTRET, 0);
  if (status == LUA_ERRRUN || status == LUA_ERRMEM) {
    WriteScriptError(L);
    RedrawScriptDesign();
  }
}

}  // namespace

void RunScript(const char* path) {
  ScriptMemory memory;
  lua_State* L = lua_newstate(&AllocateForScript, &memory);
  if (L) {
    Run(L, path);
    // Every Graphic and Package still alive releases its Towers here.
    lua_close(L);
  }
  if (!ActiveWindowData || !ActiveWindowData->Window) return;
  RedrawView(ActiveWindowData->Window);
  InvalidateRect(static_cast<HWND>(ActiveWindowData->Window), nullptr, FALSE);
}
