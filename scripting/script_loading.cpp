// The loaders scripts reach: the runner's own load of the script file and
// the base library's loadstring, load, loadfile and dofile. Lua 5.1 runs a
// chunk whose first byte is an escape (that of "\x1bLua") as bytecode, unverified;
// so every chunk goes to the parser through one reader here, which looks at
// the first bytes it hands over and refuses such a chunk before the parser
// sees it.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "lauxlib.h"
#include "platform/kernel_files.h"
#include "scripting/script_guards.h"

namespace {

constexpr char kBytecodeMark = '\x1b';  // the first byte of LUA_SIGNATURE

// Where a chunk's bytes come from.
enum class ChunkFrom : std::uint8_t {
  kText,    // all of it at once: a string, or a file read beforehand
  kPieces,  // piece by piece, from a function of the script's
};

struct ChunkSource {
  ChunkFrom from = ChunkFrom::kText;
  const char* text = nullptr;  // kText: the chunk
  std::size_t size = 0;
  std::size_t markAt = 0;      // where in the first bytes a precompiled chunk has its mark
  int function = 0;            // kPieces: the function's place on the stack
  const char* label = nullptr; // what the refusal names (a file's path), or null
  std::uint32_t asked = 0;     // how often the parser has asked for bytes
};

[[noreturn]] void RefusePrecompiled(lua_State* L, const ChunkSource& source) {
  if (source.label)
    lua_pushfstring(L, "%s: %s", source.label, kPrecompiledChunkText);
  else
    lua_pushstring(L, kPrecompiledChunkText);
  lua_error(L);
  std::abort();  // lua_error does not return
}

// The function's next piece. The parser reads it after this returns, so
// the string stays in the registry under the source's address until the
// next piece takes its place (or the load ends): a load made inside the
// function has a key of its own.
const char* NextPiece(lua_State* L, ChunkSource& source, std::size_t& size) {
  // The parser keeps what it builds on the stack: room is made for the
  // key, the function and its answer.
  if (!lua_checkstack(L, 3)) luaL_error(L, "no room on the stack to read the chunk's next piece");
  lua_pushlightuserdata(L, &source);
  lua_pushvalue(L, source.function);
  lua_call(L, 0, 1);
  switch (lua_type(L, -1)) {
    case LUA_TNIL:  // no value, or nil: the chunk ends
      lua_pop(L, 2);
      return nullptr;
    case LUA_TSTRING:
    case LUA_TNUMBER: {
      const char* bytes = lua_tolstring(L, -1, &size);
      lua_rawset(L, LUA_REGISTRYINDEX);
      return bytes;
    }
    default:
      luaL_error(L, "reader function must return a string");
      return nullptr;
  }
}

// The lua_Reader of every load. An empty piece, like none, ends the chunk.
const char* NextChunkBytes(lua_State* L, void* data, std::size_t* size) {
  auto& source = *static_cast<ChunkSource*>(data);
  const char* bytes = nullptr;
  *size = 0;
  ++source.asked;
  switch (source.from) {
    case ChunkFrom::kText:
      if (source.asked == 1) {
        bytes = source.text;
        *size = source.size;
      }
      break;
    case ChunkFrom::kPieces:
      bytes = NextPiece(L, source, *size);
      break;
  }
  // The parser tells bytecode from source by the stream's first byte alone.
  if (source.asked == 1 && bytes && *size > source.markAt && bytes[source.markAt] == kBytecodeMark)
    RefusePrecompiled(L, source);
  return bytes;
}

// Pushes the chunk and returns 0, or pushes the message and returns the
// failure's status.
int LoadChunk(lua_State* L, ChunkSource& source, const char* name) {
  const int status = lua_load(L, &NextChunkBytes, &source, name);
  if (source.from == ChunkFrom::kPieces) {
    lua_pushlightuserdata(L, &source);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  return status;
}

ChunkSource TextSource(const char* text, std::size_t size) {
  ChunkSource source;
  source.text = text;
  source.size = size;
  return source;
}

// What a loader gives the script: the chunk, or nil and the message.
int ChunkOrNil(lua_State* L, int status) {
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_pushvalue(L, -2);
  return 2;
}

// The path of loadfile and dofile: the program's form turned into the
// host's; none at all would read the standard input, which is refused.
const char* LoaderPath(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  if (!path) luaL_error(L, "%s", kStandardInputText);
  return path;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file, no more than kScriptFileLimit bytes; false when it cannot
// be read, with the message pushed (where the file cannot be opened or
// read, in the words of the library's own file loader).
bool ReadScriptText(lua_State* L, const std::string& hostPath, std::string& text) {
  const std::string refusal = ScriptFileRefusal(hostPath, true);
  if (!refusal.empty()) {
    lua_pushstring(L, refusal.c_str());
    return false;
  }
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(hostPath.c_str(), "rb"));
  if (!file) {
    lua_pushfstring(L, "cannot open %s: %s", hostPath.c_str(), std::strerror(errno));
    return false;
  }
  // The file may have grown since it was looked at: the limit holds anyway.
  char buffer[1 << 16];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get())) {
    text.append(buffer, got);
    if (text.size() > kScriptFileLimit) {
      lua_pushfstring(L, "%s: %s", hostPath.c_str(), kFileTooLargeText);
      return false;
    }
  }
  if (std::ferror(file.get())) {
    lua_pushfstring(L, "cannot read %s: %s", hostPath.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// loadstring (text [, chunk name]): the name is the text itself by default.
int GuardedLoadString(lua_State* L) {
  std::size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  const char* name = luaL_optstring(L, 2, text);
  ChunkSource source = TextSource(text, size);
  return ChunkOrNil(L, LoadChunk(L, source, name));
}

// load (function [, chunk name]). The name is looked at first, as the
// library does, so that a call wrong in both arguments gets its message.
int GuardedLoad(lua_State* L) {
  const char* name = luaL_optstring(L, 2, "=(load)");
  luaL_checktype(L, 1, LUA_TFUNCTION);
  ChunkSource source;
  source.from = ChunkFrom::kPieces;
  source.function = 1;
  return ChunkOrNil(L, LoadChunk(L, source, name));
}

int GuardedLoadFile(lua_State* L) { return ChunkOrNil(L, LoadScriptFile(L, LoaderPath(L))); }

// dofile (path): the chunk's results, all of them; a failure to load is
// raised as the chunk's own errors are.
int GuardedDoFile(lua_State* L) {
  const char* path = LoaderPath(L);
  lua_settop(L, 1);
  if (LoadScriptFile(L, path) != 0) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

}  // namespace

int LoadScriptFile(lua_State* L, const char* path) {
  const std::string host = pl3::HostPath(path ? path : "");
  std::string text;
  if (!ReadScriptText(L, host, text)) return LUA_ERRFILE;
  ChunkSource source;
  source.label = host.c_str();
  // A first line starting with "#" (a shell's "#!") is left out; its line
  // end stays, so that line numbers keep counting from the file's first,
  // and the mark of a precompiled chunk is looked for behind it.
  if (!text.empty() && text[0] == '#') {
    const std::size_t end = text.find('\n');
    text.erase(0, end == std::string::npos ? text.size() : end);
    source.markAt = text.empty() ? 0 : 1;
  }
  source.text = text.data();
  source.size = text.size();
  const std::string chunkName = "@" + host;
  return LoadChunk(L, source, chunkName.c_str());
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
