#include "scripting/script_run.h"

#include <cstdlib>

#include "app/auto_backup.h"
#include "app/script_seams.h"
#include "edit/window_data.h"
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "objects/view_seams.h"
#include "platform/user.h"
#include "scripting/script_guards.h"
#include "scripting/script_module.h"
#include "scripting/script_patterns.h"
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

int RefuseNewproxy(lua_State* L) { return luaL_error(L, "%s", kNewproxyText); }

// The libraries in their order, each opened through lua_call; os.exit would
// end the whole program without asking to save, so scripts get a refusal.
// So does newproxy, the one way a script could set a finaliser of its own:
// Lua runs finalisers with the hooks off, so one that loops would hold the
// program where the watchdog cannot reach it. The pattern functions of the
// string library are replaced by ones whose matcher calls the watchdog's
// check as it goes (a search can backtrack for minutes inside one call).
// Then the loaders and the file functions get their guards.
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
  lua_pushcfunction(L, &RefuseNewproxy);
  lua_setglobal(L, "newproxy");
  OpenScriptPatterns(L);
  GuardScriptLoaders(L);
  GuardScriptFiles(L);
  OpenScriptModule(L);
  lua_settop(L, 0);
  return 0;
}

// An error raised with a value that has no text of its own (error({}),
// error(nil)) still gets its line: the value is named by its type.
void NameErrorValue(lua_State* L) {
  const int type = lua_type(L, -1);
  if (type == LUA_TSTRING || type == LUA_TNUMBER || type == LUA_TBOOLEAN) return;
  lua_pushfstring(L, "(error object is a %s value)", lua_typename(L, type));
  lua_replace(L, -2);
}

void Run(lua_State* L, const char* path) {
  if (lua_cpcall(L, &OpenLibraries, nullptr) != 0) {
    WriteScriptError(L);
    return;
  }
  ScriptWatchdog watchdog(L);
  if (LoadScriptFile(L, path) != 0) {
    WriteScriptError(L);
    return;
  }
  lua_pushcfunction(L, &ScriptWriteConsole);
  lua_setglobal(L, "print");
  // A script that ran out of memory (a huge string) says so as any error does.
  const int status = lua_pcall(L, 0, LUA_MULTRET, 0);
  if (const char* stopped = ScriptStopLine()) {
    WriteScriptErrorText(stopped);
    RedrawScriptDesign();
  } else if (status == LUA_ERRRUN || status == LUA_ERRMEM) {
    NameErrorValue(L);
    WriteScriptError(L);
    RedrawScriptDesign();
  }
}

}  // namespace

void RunScript(const char* path) {
  // A script could still hold the program inside one long call of a
  // library where no hook runs and nothing else does: the user's work goes
  // to backups first, so that the session's end finds it safe whatever the
  // script does next.
  const pl3::WorkBackedUpGuard backedUp(BackupChangedDocumentsNow());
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
