// The Lua module "pl" as the scripting folder's files share it: the state a
// run opens, the two object types Graphic and Package with the handles their
// userdata hold, the console text of script values, and the tables of the
// module's functions and the types' methods.
//
// Lua is the C++ build of 5.1: an error raised in a function below (an
// argument error, luaL_error) unwinds the program's frames as an exception,
// so every Tower these functions hold is released by its owner's destructor
// or by the userdata's __gc, never jumped over.
#pragma once
#include <cstdint>
#include <string>

#include "lauxlib.h"
#include "lua.h"

struct Tower;

// A Graphic: one Tower on an entity of the active design, owned.
struct GraphicHandle {
  Tower* entity;
};
// A Package: the Tower of a package instance (11008), then the Tower of the
// package definition it refers to; both owned.
struct PackageHandle {
  Tower* instance;
  Tower* definition;
};

inline constexpr const char* kGraphicTypeName = "Graphic";
inline constexpr const char* kPackageTypeName = "Package";
// The message a script stopped from the "Script running" box ends with.
inline constexpr const char* kScriptStoppedText = "script stopped by the user";
// The flags word of a script's error line in the console.
inline constexpr std::uint32_t kScriptErrorLineFlags = 2;
inline constexpr const char* kOsExitText = "os.exit is not available in scripts";
inline constexpr const char* kNewproxyText = "newproxy is not available in scripts";

// Registers "pl" (18 functions and pi = 3.14), Graphic and Package; returns 1.
int OpenScriptModule(lua_State* L);
// Creates the global methods table `name`, the registry metatable `name`
// holding the metamethods, and sets the metatable's __index and __metatable
// to the methods table; leaves the methods table on the stack.
void RegisterScriptType(lua_State* L, const char* name, const luaL_Reg* methods, const luaL_Reg* metamethods);

// The values of the stack run together: booleans "true"/"false", strings and
// numbers their text, anything else nothing. `contributed` tells whether any
// value added a piece (an empty string does).
std::string ScriptValuesText(lua_State* L, bool* contributed);
// The stack's values as one console line of kind 6, flagged 2 (an error).
void WriteScriptError(lua_State* L);
// A text of the runner's own as that error line (nothing taken from the state).
void WriteScriptErrorText(const char* text);
// pl.writeconsole, also the scripts' `print`: the same line, flags 0.
int ScriptWriteConsole(lua_State* L);

// New objects owning the Towers given (null stays null). The userdata is
// made before it takes ownership, so a failed allocation never loses them.
void PushGraphic(lua_State* L, Tower* entity);
void PushPackage(lua_State* L, Tower* instance, Tower* definition);
// The handle at the index, or an argument error.
GraphicHandle* CheckGraphic(lua_State* L, int index);
PackageHandle* CheckPackage(lua_State* L, int index);
// The handle when the value at the index is a Graphic, else null.
GraphicHandle* ToGraphic(lua_State* L, int index);

// pl.redraw: the active window's display list rebuilt and its view redrawn.
void RedrawScriptDesign();

// The Towers held by script objects and iterator states: each taken with
// HoldScriptTower and given back with DropScriptTower. 0 once a run's state
// is closed; tests and the fuzz target check it.
Tower* HoldScriptTower(Tower* t);
void DropScriptTower(Tower** t);
std::int64_t ScriptTowersHeld();

// The module's functions (script_functions.cpp) and the types' methods
// (script_properties.cpp), each ended by {null, null}.
extern const luaL_Reg kScriptModuleFunctions[];
extern const luaL_Reg kGraphicMethods[];
extern const luaL_Reg kPackageMethods[];

// The iterators behind pl.allgraphics and pl.allpackages (script_iterators.cpp).
int ScriptAllGraphics(lua_State* L);
int ScriptAllPackages(lua_State* L);
