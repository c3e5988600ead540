// The loaders scripts reach: the runner's own load of the script file and
// the base library's loadstring, load, loadfile and dofile. Lua 5.1 runs a
// chunk whose first byte is the escape of "\x1bLua" as bytecode, unverified;
// every loader here looks at that byte first and refuses such a chunk.
#include <cstdio>
#include <fstream>
#include <string>

#include "lauxlib.h"
#include "platform/kernel_files.h"
#include "scripting/script_guards.h"

namespace {

constexpr char kBytecodeMark = '\x1b';  // the first byte of LUA_SIGNATURE

bool IsPrecompiled(const char* bytes, std::size_t size) { return size > 0 && bytes[0] == kBytecodeMark; }

// Lua's answer from a load: the chunk, or nil and the message.
int LoadAnswer(lua_State* L, int status) {
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// The path of loadfile and dofile: the program's form turned into the
// host's; none at all would read the standard input, which is refused.
const char* LoaderPath(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  if (!path) luaL_error(L, "%s", kStandardInputText);
  return path;
}

// The whole file, no more than kScriptFileLimit bytes; false when it cannot
// be read (the message pushed).
bool ReadScriptText(lua_State* L, const std::string& hostPath, std::string& text) {
  const std::string refusal = ScriptFileRefusal(hostPath, true);
  if (!refusal.empty()) {
    lua_pushstring(L, refusal.c_str());
    return false;
  }
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) {
    lua_pushfstring(L, "cannot open %s", hostPath.c_str());
    return false;
  }
  // The file may have grown since it was looked at: the limit holds anyway.
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kScriptFileLimit) {
      lua_pushfstring(L, "%s: %s", hostPath.c_str(), kFileTooLargeText);
      return false;
    }
  }
  return true;
}

// loadstring (text [, chunk name]).
int GuardedLoadString(lua_State* L) {
  std::size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  const char* name = luaL_optstring(L, 2, text);
  if (IsPrecompiled(text, size)) {
    lua_pushstring(L, kPrecompiledChunkText);
    return LoadAnswer(L, LUA_ERRSYNTAX);
  }
  return LoadAnswer(L, luaL_loadbuffer(L, text, size, name));
}

// load (function [, chunk name]): the pieces the function gives, streamed
// to the parser as the library's own reader does; the first piece decides.
struct PieceReader {
  bool first = true;
  bool precompiled = false;
};

const char* ReadPiece(lua_State* L, void* data, std::size_t* size) {
  auto* reader = static_cast<PieceReader*>(data);
  *size = 0;
  // The parser asks again after an end: it stays the end.
  if (reader->precompiled) return nullptr;
  luaL_checkstack(L, 2, "too many nested functions");
  lua_pushvalue(L, 1);
  lua_call(L, 0, 1);
  if (lua_isnil(L, -1)) return nullptr;
  if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
  lua_replace(L, 3);  // kept in the reserved slot while the parser reads it
  const char* piece = lua_tolstring(L, 3, size);
  const bool first = reader->first;
  reader->first = false;
  if (first && IsPrecompiled(piece, *size)) {
    reader->precompiled = true;
    *size = 0;
    return nullptr;
  }
  return piece;
}

int GuardedLoad(lua_State* L) {
  const char* name = luaL_optstring(L, 2, "=(load)");
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 3);  // the function, the name, and the slot that holds the piece being read
  PieceReader reader;
  const int status = lua_load(L, &ReadPiece, &reader, name);
  if (status == 0 && reader.precompiled) {
    lua_pop(L, 1);
    lua_pushstring(L, kPrecompiledChunkText);
    return LoadAnswer(L, LUA_ERRSYNTAX);
  }
  return LoadAnswer(L, status);
}

int GuardedLoadFile(lua_State* L) { return LoadAnswer(L, LoadScriptFile(L, LoaderPath(L))); }

int GuardedDoFile(lua_State* L) {
  const char* path = LoaderPath(L);
  const int before = lua_gettop(L);
  if (LoadScriptFile(L, path) != 0) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - before;
}

}  // namespace

int LoadScriptFile(lua_State* L, const char* path) {
  const std::string host = pl3::HostPath(path ? path : "");
  std::string text;
  if (!ReadScriptText(L, host, text)) return LUA_ERRFILE;
  // A first line starting with "#" (a shell's "#!") is skipped; its line
  // end stays, so that line numbers keep counting from the file's first.
  std::size_t body = 0;
  if (!text.empty() && text[0] == '#') {
    const std::size_t end = text.find('\n');
    text.erase(0, end == std::string::npos ? text.size() : end);
    body = text.empty() ? 0 : 1;
  }
  if (IsPrecompiled(text.data() + body, text.size() - body)) {
    lua_pushfstring(L, "%s: %s", host.c_str(), kPrecompiledChunkText);
    return LUA_ERRSYNTAX;
  }
  const std::string chunkName = "@" + host;
  return luaL_loadbuffer(L, text.data(), text.size(), chunkName.c_str());
}

void GuardScriptLoaders(lua_State* L) {
  const luaL_Reg loaders[] = {{"loadstring", &GuardedLoadString},
                              {"load", &GuardedLoad},
                              {"loadfile", &GuardedLoadFile},
                              {"dofile", &GuardedDoFile}};
  for (const luaL_Reg& loader : loaders) {
    lua_pushcfunction(L, loader.func);
    lua_setglobal(L, loader.name);
  }
}
